#pragma once

#include <string>
#include <vector>

#include "demogen_canvas.h"

// The demo data generator: draws the demo's pictures, renders its bitmap fonts, writes its tones,
// music, videos, comic pages, card and Flash movie. Its output is fixed by its parameters (no time
// stamps, no randomness from outside), so running it again reproduces the committed files. The
// text files of the demo are written by hand, except the font descriptions (which hold the glyph
// rectangles) and the lists of the generated sounds and music.
namespace demogen {

// Where Debian's fonts-dejavu-core puts the outline fonts.
inline constexpr char kDefaultFontFolder[] = "/usr/share/fonts/truetype/dejavu/";

// Writes every generated file below `root` (the folder that holds "GameData/"), making folders as
// needed, and appends the path of each file written to `written`. Fonts are read from
// `fontFolder` (with its separator). False with a reason in `error` when something failed.
bool generate(const std::string& root, const std::string& fontFolder, std::vector<std::string>& written,
              std::string& error);

// Writes the canvas as a JNG picture (a baseline JPEG of the given quality, 1 to 100, in JHDR,
// JDAT and IEND chunks; no alpha): the investigation cards' format. False with a reason in
// `error` when the file cannot be written.
bool writeJng(const std::string& path, const Canvas& canvas, int quality, std::string& error);

// The lines the help screen writes, top to bottom (an empty one is a ruled line left free).
const std::vector<std::u32string>& helpScreenLines();

}  // namespace demogen
