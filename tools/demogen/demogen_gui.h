#pragma once

#include <string>

#include "demogen_parts.h"

namespace demogen {

// Draws what the menus and the in-game dialogs of the layout show: the game panel's backdrop, the
// frames of the dialog windows and of the tip balloon, the buttons (with the glow the panel pulses), the two
// pictures of the end screen, and the small bitmap font "sys_s". `data` is the "GameData/" folder
// (with its separator); fonts are read from the output's font folder. False with a reason in the
// output's error when something failed.
bool generateGui(const std::string& data, Output& out);

}  // namespace demogen
