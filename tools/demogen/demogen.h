#pragma once

#include <string>
#include <vector>

// The demo data generator: draws the demo's pictures, renders its bitmap fonts and writes its
// tones. Its output is fixed by its parameters (no time stamps, no randomness from outside), so
// running it again reproduces the committed files. The list files and the other text files of
// the demo are written by hand, except the font descriptions, which hold the glyph rectangles.
namespace demogen {

// Where Debian's fonts-dejavu-core puts the outline fonts.
inline constexpr char kDefaultFontFolder[] = "/usr/share/fonts/truetype/dejavu/";

// Writes every generated file below `root` (the folder that holds "GameData/"), making folders as
// needed, and appends the path of each file written to `written`. Fonts are read from
// `fontFolder` (with its separator). False with a reason in `error` when something failed.
bool generate(const std::string& root, const std::string& fontFolder, std::vector<std::string>& written,
              std::string& error);

}  // namespace demogen
