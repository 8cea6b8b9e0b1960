#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demogen_canvas.h"

namespace demogen {

// One outline font opened at one pixel size; glyphs come out as coverage bitmaps.
class FaceRenderer {
public:
    FaceRenderer();
    ~FaceRenderer();
    FaceRenderer(const FaceRenderer&) = delete;
    FaceRenderer& operator=(const FaceRenderer&) = delete;

    bool open(const std::string& path, int pixelSize, std::string& error);

    struct Glyph {
        int left = 0;     // from the pen to the bitmap's left edge
        int top = 0;      // from the baseline up to the bitmap's top row
        int width = 0;
        int rows = 0;
        int advance = 0;  // whole pixels
        std::vector<uint8_t> coverage;  // width × rows, 0..255
    };
    // False when the font has no glyph for the character.
    bool render(char32_t code, Glyph& out, std::string& error);

    int ascender() const;   // pixels above the baseline, rounded up
    int descender() const;  // pixels below the baseline, rounded up

private:
    struct Impl;
    Impl* m_impl;
};

// Width in pixels of a line of text (the sum of the advances).
int textWidth(FaceRenderer& face, const std::u32string& text);
// Lays a line of text over the canvas, the pen starting at x on the baseline y.
bool drawText(Canvas& canvas, FaceRenderer& face, const std::u32string& text, int x, int baseline, Rgba colour,
              std::string& error);

// A bitmap font for the engine: one texture of white glyphs whose alpha is the coverage, every
// glyph cell a full line high, and its description file.
struct BitmapFontRecipe {
    std::string fontFile;      // the outline font
    int pixelSize = 0;
    std::vector<char32_t> characters;
    int textureWidth = 0;
    std::string name;          // the description is name + ".ini", the texture name + ".png"
};

// Writes the texture and the description into the folder (with its separator). The paths of the
// files written are appended to `written`.
bool writeBitmapFont(const std::string& folder, const BitmapFontRecipe& recipe, std::vector<std::string>& written,
                     std::string& error);

}  // namespace demogen
