#pragma once

#include <string>
#include <vector>

namespace demogen {

// Draws what the menus and the in-game dialogs of the layout show: the game panel's backdrop, the
// frames of the dialog windows and of the tip balloon, the buttons (with the glow the panel pulses), the two
// pictures of the end screen, and the small bitmap font "sys_s". `data` is the "GameData/" folder
// (with its separator), fonts are read from `fontFolder`. The paths written are appended to
// `written`; false with a reason in `error` when something failed.
bool generateGui(const std::string& data, const std::string& fontFolder, std::vector<std::string>& written,
                 std::string& error);

}  // namespace demogen
