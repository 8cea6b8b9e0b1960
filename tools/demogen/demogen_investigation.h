#pragma once

#include <string>
#include <vector>

namespace demogen {

// Draws the pictures and writes the sounds of the demo investigation "Demo": its rooms and
// close-ups, the global map, the cards board and the evidence box, the personages' portraits,
// icons and name plates, and the card picture. `data` is the "GameData/" folder (with its
// separator); each file written is appended to `written`. False with a reason in `error`.
bool generateInvestigation(const std::string& data, std::vector<std::string>& written, std::string& error);

}  // namespace demogen
