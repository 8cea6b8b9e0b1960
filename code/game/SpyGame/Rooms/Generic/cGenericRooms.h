#pragma once

// What the rooms configured by "room_ext.ini" share: their sections read in file order, the mouse
// buttons of this frame, and log lines about their settings.

#include <string>
#include <string_view>

#include "a_application.h"
#include "a_input_server.h"
#include "util/a_options_file.h"

namespace genericrooms {

// The state (0 up, 1 released, 2 pressed, 3 held) of a mouse button this frame; 0 without input.
inline int ButtonState(int button) {
    const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    return input != nullptr ? input->getButtonState(button) : A_INPUT_UP;
}

inline bool ButtonPressed(int button) { return ButtonState(button) == A_INPUT_PRESSED; }

inline bool ButtonDown(int button) {
    const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    return input != nullptr && input->isMouseButtonDown(button);
}

// The mouse position in back-buffer pixels; false without input.
inline bool MousePos(int& x, int& y) {
    const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    if (input == nullptr) return false;
    input->getMousePos(x, y);
    return true;
}

// "<function>(). Room '<room>', <text>"; the text is written as it is.
void LogRoom(const char* function, const std::string& room, const std::string& text);

}  // namespace genericrooms
