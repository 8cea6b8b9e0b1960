#pragma once

#include <memory>
#include <string>

#include "platform/pf_render_device.h"

namespace platform {

class Window;

enum class DeviceError {
    None,
    NoVideo,    // no video driver or no window
    NoContext,  // no OpenGL 3.3 core context or no off-screen back buffer
    Shader,     // the drawing program did not compile or link
};

// Asks for what the OpenGL device needs of a window (3.3 core, double-buffered, no depth buffer).
// Called before a window with OpenGL drawing is created. The GL library stays loaded from then on.
void prepareGlWindow();

// The OpenGL device on the window, drawing into a back buffer of width x height. Null with the
// error and its reason when it cannot be made; nothing made is left behind.
// For tests: from now on every device refuses every swap interval, as a driver without swap
// control does (false goes back to asking the driver).
void refuseSwapIntervalsForTests(bool refuse);

std::unique_ptr<RenderDevice> createGlDevice(Window& window, int width, int height, DeviceError& error,
                                             std::string& reason);

}  // namespace platform
