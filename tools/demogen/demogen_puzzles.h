#pragma once

#include <string>

#include "demogen_parts.h"

namespace demogen {

// Draws the pictures of the demo's puzzle gallery: its place on the global map and its hub room
// "PuzzleGallery" (the wall, the title plate, the notice card and the plaque every puzzle room
// hangs in), and each puzzle room's pictures and tones. `data` is the "GameData/" folder (with its separator). False with a reason in the
// output's error.
bool generatePuzzles(const std::string& data, Output& out);

}  // namespace demogen
