#pragma once

#include <string>

#include "demogen_parts.h"

namespace demogen {

// Draws the pictures and writes the sounds of the demo investigation "Demo": its rooms and
// close-ups, the global map, the cards board and the evidence box, the personages' portraits,
// icons and name plates, and the card picture. `data` is the "GameData/" folder (with its
// separator). False with a reason in the output's error.
bool generateInvestigation(const std::string& data, Output& out);

}  // namespace demogen
