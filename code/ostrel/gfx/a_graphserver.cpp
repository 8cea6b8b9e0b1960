/*
 * Owns the render device, the window it draws into and the named fonts, and drives each frame. A
 * constructor registers the server with the application, opens the window and GL device if none is
 * given, then startDevice logs the adapter, picks full-screen modes, resets the device and builds
 * the fonts. Each frame runs beginScene, then drawing, then endScene, which draws the cursor and
 * fps text, takes any requested screenshot, presents and paces the loop. Mode changes and a lost
 * device go through resetDevice, which releases fonts (and textures through hooks), resets, and
 * builds them again. Cached blend, filter and viewport values mirror device state and skip
 * redundant calls.
 */
#include "gfx/a_graphserver.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_anim.h"
#include "gfx/a_bmp_writer.h"
#include "platform/pf_gl_device.h"
#include "platform/pf_recording_device.h"
#include "platform/pf_time.h"
#include "util/a_log.h"

namespace {

const char kDashLine[] = "-----------------------------------------------------------------";
// Key of the built-in font in m_fonts; it lives there like any other font so device resets remake
// it, and the destructor erases it by this key.
const char kSystemFont[] = "__system__";

// Written by startDevice from the device and read through graph_getVideoMemoryMB; it stays 0 until
// a device has started.
int g_videoMemoryMB = 0;

const char* yesNo(bool value) {
    return value ? "yes" : "no";
}

// The engine-drawn cursor: the application's cursor animation while the mouse is non-exclusive.
aAnim* engineCursor(aInputServer*& input) {
    // Without an application the out parameter is left as it was; callers use input only when a
    // cursor is returned, because it is set even when nullptr comes back.
    if (g_application == nullptr) return nullptr;
    input = g_application->getInputServer();
    aAnim* cursor = g_application->getCursorAnim();
    return input != nullptr && cursor != nullptr && input->isNonExclusive() ? cursor : nullptr;
}

}  // namespace

int graph_getVideoMemoryMB() {
    return g_videoMemoryMB;
}

void graph_releaseDirectDraw() {}

// No window is opened here, so getWindowRect later finds no frames and m_window stays null.
aGraphServer::aGraphServer()
    : aGraphServer(std::make_unique<platform::RecordingDevice>(1024, 768), 1024, 768, false, true, true) {}

aGraphServer::aGraphServer(uint16_t width, uint16_t height, bool fullScreen, bool hiColour, const char* title,
                           int iconId, bool vsync, bool multithreaded)
    : m_width(width), m_height(height), m_fullScreen(fullScreen), m_hiColour(hiColour), m_vSync(vsync) {
    (void)multithreaded;
    // The order matters: registerServer fills the viewport and client size that window placement
    // reads, openWindowAndDevice may throw through fail, and startDevice dereferences the device
    // it created.
    registerServer();
    openWindowAndDevice(title, iconId);
    startDevice();
}

aGraphServer::aGraphServer(std::unique_ptr<platform::RenderDevice> device, uint16_t width, uint16_t height,
                           bool fullScreen, bool hiColour, bool vsync)
    : m_device(std::move(device)),
      m_width(width),
      m_height(height),
      m_fullScreen(fullScreen),
      m_hiColour(hiColour),
      m_vSync(vsync) {
    registerServer();
    // With a supplied device there is no window; a windowed server only sizes its client area,
    // which getWindowRect writes into m_clientWidth and m_clientHeight.
    if (m_fullScreen) {
        m_clientWidth = m_width;
        m_clientHeight = m_height;
    } else {
        getWindowRect(m_width, m_height);
    }
    startDevice();
}

void aGraphServer::registerServer() {
    m_viewport.Set(0, 0, static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    m_clientWidth = m_width;
    m_clientHeight = m_height;
    m_fpsTimer.Reset();
    // Without an application the server still finishes construction; it is simply not reachable
    // through g_application.
    if (g_application == nullptr) {
        log_puts("aGraphServer. Error, aApplication object not created!");
        return;
    }
    g_application->setGraphServer(this);
}

void aGraphServer::releaseAll() {
    // Fonts go before the device because they are device objects; releaseFonts also nulls every
    // target pointer so no caller keeps a dangling font.
    releaseFonts();
    m_fonts.clear();
    m_systemFont = nullptr;
    m_device.reset();
    if (m_window != nullptr) {
        m_window->destroy();
        m_window = nullptr;
    }
    if (m_windowClass != nullptr) {
        platform::unregisterWindowClass(*m_windowClass);
        m_windowClass = nullptr;
    }
    m_ownWindow.reset();
    // Only cleared if the application still points at this server, so a newer server registered
    // later is left alone.
    if (g_application != nullptr && g_application->getGraphServer() == this) {
        g_application->setGraphServer(nullptr);
    }
}

void aGraphServer::fail(uint32_t code) {
    // Used from constructors: an object whose constructor throws never runs its destructor, so
    // everything acquired so far is released here before the code is thrown.
    releaseAll();
    throw code;
}

void aGraphServer::openWindowAndDevice(const char* title, int iconId) {
    platform::Window* window = nullptr;
    // With an application its window and window class are used; otherwise the server owns both and
    // destroys them itself.
    if (g_application != nullptr) {
        window = &g_application->getWindow();
        m_windowClass = &g_application->getWindowClass();
        m_windowClass->name = g_application->getName();
    } else {
        m_ownWindow = std::make_unique<platform::Window>();
        window = m_ownWindow.get();
        m_windowClass = &m_ownWindowClass;
        m_windowClass->name = "Unnamed";
    }
    m_windowClass->icon = iconId;
    platform::registerWindowClass(*m_windowClass);

    const std::string caption = title != nullptr ? std::string(title) : m_windowClass->name;
    bool opened = false;
    // If video cannot be initialised, opened stays false and the failure path below throws.
    if (platform::initVideo()) {
        if (m_fullScreen) {
            opened = window->create(*m_windowClass, caption.c_str(), 0, 0, m_width, m_height,
                                    platform::Window::OpenGL | platform::Window::FullScreen |
                                        platform::Window::Hidden);
            m_clientWidth = m_width;
            m_clientHeight = m_height;
        } else {
            // getWindowRect sets m_clientWidth and m_clientHeight, which create uses for the
            // client size; r supplies only the position.
            const aRect r = getWindowRect(m_width, m_height);
            opened = window->create(*m_windowClass, caption.c_str(), r.x, r.y, m_clientWidth, m_clientHeight,
                                    platform::Window::OpenGL | platform::Window::Hidden);
        }
    }
    // Stored before the check so that fail's releaseAll destroys the window even when creation
    // failed.
    m_window = window;
    if (!opened) {
        log_puts("aGraphServer. Error create D3D object");
        fail(A_ERROR_NO_DIRECT3D);
    }
    window->setPictureSize(m_width, m_height);
    window->show();
    // A refused full-screen request falls back to a window and clears m_fullScreen, so the
    // windowed placement below runs for it.
    if (m_fullScreen && !window->fullScreenGranted()) {
        log_puts("aGraphServer. Full screen not granted: the game stays in a window");
        window->setFullScreen(false);
        m_fullScreen = false;
    }
    if (!m_fullScreen) {
        // The frames are known once the window is shown: place it again with them.
        const aRect r = getWindowRect(m_width, m_height);
        int left = 0, top = 0, right = 0, bottom = 0;
        window->frameSizes(left, top, right, bottom);
        // r is the outer window rectangle; the client area starts inside it by the left and top
        // frame sizes.
        window->setClientRect(r.x + left, r.y + top, m_clientWidth, m_clientHeight);
    }

    platform::DeviceError error = platform::DeviceError::None;
    std::string reason;
    m_device = platform::createGlDevice(*window, m_width, m_height, error, reason);
    // createGlDevice reports why through error and reason. NoVideo maps to A_ERROR_NO_DIRECT3D, a
    // shader failure to A_ERROR_DRIVER_INTERNAL, anything else to A_ERROR_DEVICE_CREATION; fail
    // throws, so the first branch never falls through.
    if (!m_device) {
        if (error == platform::DeviceError::NoVideo) {
            log_puts("aGraphServer. Error create D3D object");
            fail(A_ERROR_NO_DIRECT3D);
        }
        log_printf("aGraphServer. Error create device object (%s)", reason.c_str());
        fail(error == platform::DeviceError::Shader ? A_ERROR_DRIVER_INTERNAL : A_ERROR_DEVICE_CREATION);
    }
}

void aGraphServer::startDevice() {
    // m_device must be non-null here; both constructors guarantee it or have already thrown.
    platform::RenderDevice& device = *m_device;
    g_videoMemoryMB = device.videoMemoryMB();

    log_puts(kDashLine);
    log_printf("Adapter: %s %d MB", device.adapterName().c_str(), graph_getVideoMemoryMB());
    unsigned version[4] = {0, 0, 0, 0};
    device.driverVersion(version);
    log_printf("Driver:  %s, version %u.%u.%u.%u", device.driverName().c_str(), version[0], version[1], version[2],
               version[3]);
    log_puts(kDashLine);

    if (!device.desktopMode(m_desktopMode)) {
        log_printf("aGraphServer. Get adapter mode failed (%s)", device.lastError());
    } else {
        logMode("Detected  windowed  mode:", m_desktopMode);
    }

    std::vector<platform::DisplayMode> modes;
    device.displayModes(modes);
    m_mode16 = -1;
    m_mode32 = -1;
    // For each of the two formats the mode of exactly the picture size with the highest refresh
    // rate wins, a later equal rate replacing an earlier one. Example: 1024x768 R5G6B5 modes at 60
    // Hz and 75 Hz leave m_mode16 at the 75 Hz index. Modes of other formats are logged but never
    // selected.
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const platform::DisplayMode& mode = modes[i];
        if (mode.width != m_width || mode.height != m_height) continue;
        logMode("Detected fullscreen mode:", mode);
        int* selected = mode.format == platform::FORMAT_R5G6B5     ? &m_mode16
                        : mode.format == platform::FORMAT_X8R8G8B8 ? &m_mode32
                                                                   : nullptr;
        if (selected != nullptr &&
            (*selected < 0 || mode.refreshRate >= modes[static_cast<std::size_t>(*selected)].refreshRate)) {
            *selected = static_cast<int>(i);
        }
    }
    if (m_mode16 < 0) {
        log_puts("aGraphServer. 16 bit fullscreen mode not found");
    } else {
        logMode("Selected fullscreen 16 bit mode:", modes[static_cast<std::size_t>(m_mode16)]);
    }
    if (m_mode32 < 0) {
        log_puts("aGraphServer. 32 bit fullscreen mode not found");
    } else {
        logMode("Selected fullscreen 32 bit mode:", modes[static_cast<std::size_t>(m_mode32)]);
    }

    log_printf("aGraphServer. Getting %s device capabilities", "HAL");
    logCaps();
    log_puts("aGraphServer: HARDWARE_VERTEXPROCESSING");

    fillPresentParams();
    // A failed reset is logged but not fatal; startup continues with whatever state the device is
    // in.
    if (!device.reset(m_presentParams)) {
        log_printf("aGraphServer. Device reset failed (%s)", device.lastError());
    }
    checkSwapInterval();
    readRefreshRate();
    createSpriteAndFonts();

    // The system font is registered last, through createFont like any other, so later resets
    // rebuild it with the rest.
    aFontDesc system;
    system.height = -15;
    system.weight = 700;
    system.faceName = "Arial";
    createFont(kSystemFont, system, &m_systemFont);
}

aGraphServer::~aGraphServer() {
    // Only the system font's record is erased; other records stay in the map, but their fonts are
    // released and their targets nulled.
    releaseFonts();
    m_fonts.erase(kSystemFont);
    m_device.reset();
    if (m_ownWindow) {
        m_ownWindow->destroy();
        platform::unregisterWindowClass(m_ownWindowClass);
    }
    if (g_application != nullptr && g_application->getGraphServer() == this) {
        g_application->setGraphServer(nullptr);
    }
    log_printf("aGraphServer. Average fps %4.1f", static_cast<double>(getAverageFps()));
}

void aGraphServer::logMode(const char* label, const platform::DisplayMode& mode) {
    log_printf("aGraphServer. %s %4ix%4i %3iHz %i", label, mode.width, mode.height, mode.refreshRate, mode.format);
}

void aGraphServer::logCaps() {
    // Most of these lines print fixed values; only the presentation intervals, texture size and
    // primitive count come from the device's caps, and without a device the defaults of DeviceCaps
    // are printed.
    const platform::DeviceCaps caps = m_device ? m_device->caps() : platform::DeviceCaps{};
    log_puts("");
    log_puts("----------------- Adapter capabilities --------------------------");
    log_printf("        Can render windowed: %s", yesNo(true));
    log_printf("        Can manage resource: %s", yesNo(true));
    log_printf("           Dynamic textures: %s", yesNo(true));
    log_printf("      No 2D During 3D Scene: %s", yesNo(false));
    log_printf("     Presentation intervals: %s", caps.swapControl ? "imm 1 " : "1 ");
    log_printf("  Separate texture memories: %s", yesNo(false));
    log_printf("  Texture non local vid mem: %s", yesNo(false));
    log_printf("      Texture system memory: %s", yesNo(false));
    log_printf("       Texture video memory: %s", yesNo(true));
    log_printf("      Source blend SRCALPHA: %s", yesNo(true));
    log_printf("     Dest blend INVSRCALPHA: %s", yesNo(true));
    log_printf("             Dest blend ONE: %s", yesNo(true));
    log_printf("           Max texture size: %ix%i", caps.maxTextureSize, caps.maxTextureSize);
    log_printf("   Max texture aspect ratio: %i", caps.maxTextureSize);
    log_printf("                 Power of 2: %s", yesNo(false));
    log_printf("                Square only: %s", yesNo(false));
    log_printf("               Alpha pixels: %s", yesNo(true));
    log_printf("        Max primitive count: %i", caps.maxPrimitiveCount);
    log_puts(kDashLine);
    log_puts("");
}

aRect aGraphServer::computeWindowRect(const aRect& workArea, int frameLeft, int frameTop, int frameRight,
                                      int frameBottom, int width, int height, int& clientWidth, int& clientHeight) {
    // room is the work area less the frames. The client size only shrinks, by the tighter of the
    // two ratios, and never grows. Example: an 800x600 work area with no frames and a 1024x768
    // picture gives scale min(600/768, 800/1024) = 0.78125 and a client of 800x600. A zero width
    // or height skips scaling.
    const int roomWidth = static_cast<int>(workArea.width) - (frameLeft + frameRight);
    const int roomHeight = static_cast<int>(workArea.height) - (frameTop + frameBottom);
    clientWidth = width;
    clientHeight = height;
    if (width > 0 && height > 0) {
        const float scale = std::min(static_cast<float>(roomHeight) / static_cast<float>(height),
                                     static_cast<float>(roomWidth) / static_cast<float>(width));
        if (scale < 1.0f) {
            clientWidth = std::max(0, static_cast<int>(scale * static_cast<float>(width)));
            clientHeight = std::max(0, static_cast<int>(scale * static_cast<float>(height)));
        }
    }
    const int windowWidth = clientWidth + frameLeft + frameRight;
    const int windowHeight = clientHeight + frameTop + frameBottom;
    // The window is centred in the work area; one larger than the work area gets a position left
    // of or above it.
    aRect r;
    r.Set(static_cast<int16_t>(workArea.x + (static_cast<int>(workArea.width) - windowWidth) / 2),
          static_cast<int16_t>(workArea.y + (static_cast<int>(workArea.height) - windowHeight) / 2),
          static_cast<uint16_t>(windowWidth), static_cast<uint16_t>(windowHeight));
    return r;
}

aRect aGraphServer::getWindowRect(int width, int height) {
    // g_desktopWorkArea with a zero size counts as not yet known.
    aRect workArea = g_desktopWorkArea;
    if (workArea.width == 0 || workArea.height == 0) {
        // Not read yet (no application): ask the display; none known keeps the size.
        int x = 0, y = 0, w = 0, h = 0;
        if (platform::isVideoUp() && platform::workArea(x, y, w, h)) {
            workArea.Set(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w),
                         static_cast<uint16_t>(h));
        } else {
            workArea.Set(0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
        }
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    // Without a window the frames count as zero, so the rectangle is just the client area.
    if (m_window != nullptr) m_window->frameSizes(left, top, right, bottom);
    // Writes m_clientWidth and m_clientHeight as a side effect; callers read them right after.
    return computeWindowRect(workArea, left, top, right, bottom, width, height, m_clientWidth, m_clientHeight);
}

void aGraphServer::fillPresentParams() {
    // Reset to defaults so nothing from the previous mode carries into the next reset.
    m_presentParams = {};
    m_presentParams.fullScreen = m_fullScreen;
    // Full screen waits for the display when vsync is on; in a window the frame loop paces
    // itself when vsync is on, so the device presents at once then, and waits when it is off.
    // Wherever the device presents at once the frame loop paces the frames.
    if (m_fullScreen) {
        m_presentParams.swapInterval = m_vSync ? 1 : 0;
    } else {
        m_presentParams.swapInterval = m_vSync ? 0 : 1;
    }
}

// Called after every device reset, since a new swap interval may be accepted or refused afresh.
void aGraphServer::checkSwapInterval() {
    const std::string& refusal = m_device->swapRefusal();
    // Without the wait the frames would follow each other as fast as they are drawn.
    m_swapIntervalRefused = !refusal.empty();
    // Only a refused non-zero interval means the display wait is lost; a refused 0 still leaves
    // the frame loop pacing as intended.
    m_displayWaitRefused = m_swapIntervalRefused && m_presentParams.swapInterval != 0;
    // The new parameters are measured anew.
    m_presentsDoNotWait = false;
    m_shortPresents = 0;
    m_lastPresentCount = 0;
    if (!refusal.empty() && !m_swapRefusalLogged) {
        log_printf("aGraphServer. Swap interval %d refused (%s)", m_presentParams.swapInterval, refusal.c_str());
        m_swapRefusalLogged = true;
    }
}

void aGraphServer::measurePresentWait() {
    // Measuring stops once presents are known not to wait, and is pointless when no wait was asked
    // for or it was refused.
    if (m_presentsDoNotWait || m_presentParams.swapInterval == 0 || m_displayWaitRefused) return;
    const uint64_t now = platform::counter();
    const uint64_t last = m_lastPresentCount;
    m_lastPresentCount = now;
    // The first present only records its time, and a counter that went backwards gives no usable
    // interval.
    if (last == 0 || now < last) return;
    // A present that waits for the display comes once per period; one that comes back within
    // half of it did not wait. An unknown rate is the frame loop's own.
    const uint32_t rate = m_refreshRate > 0 && m_refreshRate <= 1000 ? m_refreshRate : 100;
    const double seconds = static_cast<double>(now - last) / static_cast<double>(platform::counterFrequency());
    // Example: at 60 Hz the limit is 0.5/60 s, about 8.3 ms; a present 2 ms after the last counts,
    // one 16 ms after resets the run to 0. The unknown-rate default of 100 gives a 5 ms limit.
    // m_presentsDoNotWait then stays set until the next checkSwapInterval.
    m_shortPresents = seconds < 0.5 / static_cast<double>(rate) ? m_shortPresents + 1 : 0;
    if (m_shortPresents >= kShortPresentsToPace) {
        m_presentsDoNotWait = true;
        log_printf("aGraphServer. Presents do not wait for the display (%d in a row under %.1f ms): "
                   "the frame loop paces the frames",
                   m_shortPresents, 500.0 / static_cast<double>(rate));
    }
}

void aGraphServer::readRefreshRate() {
    platform::DisplayMode mode;
    if (m_device && m_device->currentMode(mode)) {
        // A negative rate is stored as 0; if the current mode cannot be read the old rate is kept.
        m_refreshRate = static_cast<uint32_t>(std::max(mode.refreshRate, 0));
    }
}

bool aGraphServer::beginScene() {
    // Returns false, so the caller skips drawing, when a scene is open, there is no device, the
    // device is lost or it needed a reset; only a driver internal error throws.
    if (m_inScene) {
        log_puts("aGraphServer::beginScene() - previous scene not finished");
        return false;
    }
    if (!m_device) return false;
    switch (m_device->testState()) {
        case platform::DeviceState::DriverInternalError:
            log_puts("aGraphServer::beginScene() - D3DERR_DRIVERINTERNALERROR");
            throw static_cast<uint32_t>(A_ERROR_DRIVER_INTERNAL);
        case platform::DeviceState::Lost:
            log_puts("aGraphServer::beginScene() - D3DERR_DEVICELOST");
            return false;
        case platform::DeviceState::NotReset:
            log_puts("aGraphServer::beginScene() - D3DERR_DEVICENOTRESET");
            // The reset happens here, yet this frame is still skipped; the next beginScene finds
            // the device usable.
            m_device->desktopMode(m_desktopMode);
            fillPresentParams();
            resetDevice();
            return false;
        case platform::DeviceState::Usable:
            break;
    }

    // A frame that is not cleared draws over the last one, which the device must then keep.
    m_device->keepPictureBetweenFrames(m_clearColor == 0);
    m_device->beginFrame();
    if (m_clearColor != 0) {
        // The whole picture is cleared before clipping to the viewport, so a smaller viewport left
        // from before still gets a full clear.
        m_device->setClip(0, 0, m_width, m_height);
        m_device->clear(m_clearColor);
    }
    m_device->setClip(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height);

    // The whole state: nothing carries over from the last frame.
    setColor(1.0f, 1.0f, 1.0f, 1.0f);
    m_device->setBlend(0);
    m_device->setColorOp(0);
    m_blendMode = 0;
    m_device->setFilter(true);
    m_filtering = true;

    m_inScene = true;
    return true;
}

// Calling this without beginScene only logs; the viewport and global colour are reset before the
// overlays so the cursor and fps text are drawn over the whole picture in plain white.
void aGraphServer::endScene() {
    if (!m_inScene) {
        log_puts("aGraphServer::endScene() - scene not started");
        return;
    }
    aRect whole;
    whole.Set(0, 0, static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    setViewport(whole);
    m_globalAlpha = m_globalRed = m_globalGreen = m_globalBlue = 255;

    // The engine-drawn mouse cursor at the mouse position less its hot spot.
    aInputServer* input = nullptr;
    if (aAnim* cursor = engineCursor(input)) {
        int x = 0;
        int y = 0;
        input->getMousePos(x, y);
        cursor->draw(aVector2{static_cast<float>(x - input->getHotSpotX()), static_cast<float>(y - input->getHotSpotY())},
                     0xFFFFFFFF, nullptr, 0.0f, nullptr);
    }

    if (m_systemFont != nullptr && m_showFps) {
        char text[32];
        // snprintf returns the length it wanted; the clamp keeps it within 0..31 so a failure or
        // truncation never reads past text, and each byte is widened to one char16_t.
        const int n = std::snprintf(text, sizeof text, "fps: %4.1f", static_cast<double>(m_fps));
        char16_t wide[32];
        const int length = std::clamp(n, 0, static_cast<int>(sizeof text) - 1);
        for (int i = 0; i < length; ++i) wide[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
        m_systemFont->draw(wide, static_cast<std::size_t>(length), m_fpsX, m_fpsY, 120, 20, 0xFFFFFFFF, false);
    }

    // The picture asked for is read before the present: afterwards the back buffer's pixels are
    // gone on many drivers.
    takePendingScreenshot();
    if (m_lockBackBuffer) m_device->finish();
    m_device->present();
    measurePresentWait();

    // Frame statistics.
    float t = m_fpsTimer.GetElapsedSec();
    if (m_firstFrame) {
        m_firstFrame = false;
        m_fpsTimer.Reset();
        t = 0.0f;
    } else {
        ++m_framesCounted;
        m_timeAccumulated += t - m_prevFrameTime;
        // Every 0.3 s the rate is frames over their summed frame times. Example: 20 frames over
        // 0.33 s gives about 60.6 fps, added to m_fpsSum as one sample.
        if (t - m_lastSampleTime > 0.3f) {
            if (m_timeAccumulated > 0.0f) {
                m_fps = static_cast<float>(m_framesCounted) / m_timeAccumulated;
                m_fpsSum += m_fps;
                ++m_fpsSamples;
            }
            m_framesCounted = 0;
            m_timeAccumulated = 0.0f;
            m_lastSampleTime = t;
        }
    }

    // Frame cap.
    if (m_fpsCap > 0) {
        // Example: a cap of 60 gives a period of about 16.67 ms; a frame that took 10 ms waits 6
        // ms (truncated from 6.67) and t moves on by 0.006 instead of reading the timer again.
        const float period = 1.0f / static_cast<float>(m_fpsCap);
        const float spent = t - m_prevFrameTime;
        if (spent < period) {
            const auto ms = static_cast<uint32_t>((period - spent) * 1000.0f);
            m_fpsTimer.Wait(ms);
            t += static_cast<float>(ms) / 1000.0f;
        }
    }

    // The cursor animation advances by the whole frame time, any cap wait included.
    if (aAnim* cursor = engineCursor(input)) {
        cursor->update(t - m_prevFrameTime);
    }

    // Each frame's time is measured from here, so frame statistics, the cap and the cursor all use
    // one consistent step.
    m_prevFrameTime = t;
    m_inScene = false;
}

// Bits 8-11 select the colour operation and bits 0-3 the blend. Only a part that changed and is in
// range reaches the device, but the whole word is stored. Example: from 0, word 0x201 sends
// setColorOp(2) and setBlend(1). Needs a device whenever a part changes.
void aGraphServer::setBlendMode(uint32_t word) {
    if (word == m_blendMode) return;
    const uint32_t op = (word >> 8) & 0xF;
    if (op != ((m_blendMode >> 8) & 0xF) && op <= 4) {
        m_device->setColorOp(static_cast<int>(op));
    }
    const uint32_t blend = word & 0xF;
    if (blend != (m_blendMode & 0xF) && blend <= 1) {
        m_device->setBlend(static_cast<int>(blend));
    }
    m_blendMode = word;
}

void aGraphServer::setFiltering(bool linear) {
    if (linear == m_filtering) return;
    m_filtering = linear;
    m_device->setFilter(linear);
}

void aGraphServer::setViewport(const aRect& rect) {
    m_viewport = rect;
    if (m_device) m_device->setClip(rect.x, rect.y, rect.width, rect.height);
}

void aGraphServer::setColor(float red, float green, float blue, float alpha) {
    // Inputs are taken as 0..1 and truncated: 0.5 gives 127. Nothing clamps values outside that
    // range.
    m_globalRed = static_cast<int>(red * 255.0f);
    m_globalGreen = static_cast<int>(green * 255.0f);
    m_globalBlue = static_cast<int>(blue * 255.0f);
    m_globalAlpha = static_cast<int>(alpha * 255.0f);
}

void aGraphServer::setFullScreen(bool fullScreen) {
    if (fullScreen == m_fullScreen) return;
    m_fullScreen = fullScreen;
    // Full screen uses the picture size as the client size; a refusal leaves the window mode in
    // place and falls into the windowed placement below.
    if (fullScreen) {
        m_clientWidth = m_width;
        m_clientHeight = m_height;
        if (m_window != nullptr && !m_window->setFullScreen(true)) {
            log_puts("aGraphServer. Full screen not granted: the game stays in a window");
            m_fullScreen = false;
        }
    } else if (m_window != nullptr) {
        m_window->setFullScreen(false);
    }
    if (!m_fullScreen) {
        const aRect r = getWindowRect(m_width, m_height);
        if (m_window != nullptr) {
            int left = 0, top = 0, right = 0, bottom = 0;
            m_window->frameSizes(left, top, right, bottom);
            m_window->setClientRect(r.x + left, r.y + top, m_clientWidth, m_clientHeight);
        }
    }
    if (m_window != nullptr) m_window->show();
    // Every switch ends in a device reset with parameters for the new mode.
    fillPresentParams();
    resetDevice();
}

void aGraphServer::setVideoMode(bool fullScreen, bool hiColour, bool vsync) {
    if (fullScreen == m_fullScreen && hiColour == m_hiColour && vsync == m_vSync) return;
    m_vSync = vsync;
    // A colour depth change is only flagged here; the textures are rebuilt by the reset that
    // setFullScreen runs.
    if (hiColour != m_hiColour) m_recreateTextures = true;
    m_hiColour = hiColour;
    // Always through the switch, so that the window and the device are rebuilt.
    m_fullScreen = !fullScreen;
    setFullScreen(fullScreen);
}

void aGraphServer::resetDevice() {
    if (!m_device) return;
    // Textures and fonts are let go before the reset and rebuilt after it; the texture hooks run
    // only when a rebuild was flagged.
    if (m_recreateTextures && m_textureHooks.release != nullptr) {
        m_textureHooks.release(m_textureHooks.user);
    }
    releaseFonts();

    if (!m_device->reset(m_presentParams)) {
        log_printf("aGraphServer. Device reset failed (%s)", m_device->lastError());
    }
    checkSwapInterval();

    aRect whole;
    whole.Set(0, 0, static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    setViewport(whole);
    // The picture is cleared to opaque black so no stale pixels show before the first new frame.
    m_device->clear(0xFF000000);

    createSpriteAndFonts();

    if (m_recreateTextures && m_textureHooks.recreateNext != nullptr) {
        const uint32_t start = platform::tickMs();
        bool loadingShown = false;
        // recreateNext is called until it returns false, one texture per call. After more than a
        // second, and only if the system font exists, one loading frame is shown.
        while (m_textureHooks.recreateNext(m_textureHooks.user)) {
            if (!loadingShown && platform::tickMs() - start > 1000 && m_systemFont != nullptr) {
                drawLoadingFrame();
                loadingShown = true;
            }
        }
    }
    // Cleared even when no hooks are set, so a later reset does not try again.
    m_recreateTextures = false;
    readRefreshRate();
}

void aGraphServer::drawLoadingFrame() {
    if (!m_device || m_systemFont == nullptr) return;
    // Drawn without beginScene, so none of the scene state, overlays or frame statistics apply; 7
    // is the length of kLoading without its terminator.
    m_device->beginFrame();
    static const char16_t kLoading[] = u"LOADING";
    m_systemFont->draw(kLoading, 7, 0, m_height / 2, m_width - 1, 20, 0xFFFFFFFF, true);
    m_device->present();
}

void aGraphServer::makeFont(const std::string& name, FontRecord& record) {
    // A failed creation leaves a null font; the target is updated either way, so it always shows
    // the current font or nullptr.
    record.font = m_device ? m_device->createFont(record.desc) : nullptr;
    if (!record.font) {
        log_printf("aGraphServer. Font '%s' creation failed (%s)", name.c_str(),
                   m_device ? m_device->lastError() : "no device");
    }
    if (record.target != nullptr) *record.target = record.font.get();
}

void aGraphServer::releaseFonts() {
    // The records keep their description and target, so createSpriteAndFonts can rebuild every
    // font after a reset.
    for (auto& [name, record] : m_fonts) {
        record.font.reset();
        if (record.target != nullptr) *record.target = nullptr;
    }
}

void aGraphServer::createSpriteAndFonts() {
    // The sprite path is part of the device; only the fonts are made again.
    for (auto& [name, record] : m_fonts) {
        makeFont(name, record);
    }
}

void aGraphServer::createFont(const char* name, const aFontDesc& desc, platform::TextFont** target) {
    // A null name becomes the empty key; a duplicate name is refused without touching the caller's
    // target.
    const std::string key = name != nullptr ? name : "";
    if (m_fonts.count(key) != 0) {
        log_printf("aGraphServer. Font with name '%s' already exists", key.c_str());
        return;
    }
    // The record is kept even if the font fails, so later resets try to create it again.
    FontRecord& record = m_fonts[key];
    record.desc = desc;
    record.target = target;
    makeFont(key, record);
}

void aGraphServer::deleteFont(const char* name) {
    // Removing the record also nulls its target, so the caller's pointer never outlives the font.
    const auto it = m_fonts.find(name != nullptr ? name : "");
    if (it == m_fonts.end()) {
        log_printf("aGraphServer::deleteFont. Font '%s' not exists", name != nullptr ? name : "");
        return;
    }
    it->second.font.reset();
    if (it->second.target != nullptr) *it->second.target = nullptr;
    m_fonts.erase(it);
}

void aGraphServer::requestScreenshot(const char* folder, const char* prefix) {
    m_screenshotFolder = folder != nullptr ? folder : "";
    m_screenshotPrefix = prefix != nullptr ? prefix : "";
    // The shot is taken by the next endScene; a second request before then replaces the folder and
    // prefix of the first.
    m_screenshotPending = true;
}

void aGraphServer::takePendingScreenshot() {
    if (!m_screenshotPending) return;
    m_screenshotPending = false;
    saveScreenshot(m_screenshotFolder.c_str(), m_screenshotPrefix.c_str());
}

bool aGraphServer::saveScreenshot(const char* folder, const char* prefix) {
    const std::string virtualFolder = folder != nullptr ? folder : "";
    std::string real = virtualFolder;
    // Through the application the folder is a virtual path made through the file server and turned
    // into a real one; without it the folder is used as given.
    if (g_application != nullptr) {
        aFileServer& files = g_application->getFileServer();
        if (!files.dirExists(virtualFolder.c_str())) files.makeDir(virtualFolder.c_str());
        real = files.manglePath(virtualFolder.c_str());
    } else {
        std::error_code ec;
        std::filesystem::create_directories(real, ec);
    }
    while (real.size() > 1 && real.back() == '/') real.pop_back();

    std::string fileName;
    // The first free number wins. Example: with prefix "shot" and shot000.bmp and shot001.bmp
    // present, the file is shot002.bmp; past 999 the number simply gets more digits.
    for (long long number = 0;; ++number) {
        char text[32];
        std::snprintf(text, sizeof text, "%03lld.bmp", number);
        fileName = real + "/" + (prefix != nullptr ? prefix : "") + text;
        std::error_code ec;
        if (!std::filesystem::exists(fileName, ec)) break;
    }

    // The back buffer holds the finished frame until the next one begins.
    std::vector<uint32_t> pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height));
    // Succeeds only with a device, a successful pixel read and a written file; the outcome is
    // logged either way.
    const bool ok = m_device && m_device->readPixels(0, 0, m_width, m_height, pixels.data()) &&
                    bmp_write24(fileName.c_str(), m_width, m_height, pixels.data());
    log_printf(ok ? "Screenshot saved: %s" : "Screenshot save failed: %s", fileName.c_str());
    return ok;
}
