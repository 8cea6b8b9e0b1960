/*
 * Wraps FreeType behind FaceRenderer to turn single characters into 8-bit coverage bitmaps with
 * pixel metrics, and builds on that to measure and draw lines of text onto a Canvas and to bake a
 * bitmap font. open must succeed before render, ascender or descender are used. render reuses the
 * face's single glyph slot, so each Glyph is copied out before the next call. writeBitmapFont
 * renders every recipe character and sizes one line height from the font metrics and the ink. It
 * then packs the cells into rows, paints them into a white texture whose alpha is the coverage,
 * and writes that PNG and a description listing each cell.
 */
#include "demogen_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace demogen {

// Holds the FreeType handles: the library is created on the first open and kept across reopens,
// while the face is replaced on each open.
struct FaceRenderer::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

FaceRenderer::FaceRenderer() : m_impl(new Impl) {}

// Releases the face before the library that owns it.
FaceRenderer::~FaceRenderer() {
    if (m_impl->face != nullptr) FT_Done_Face(m_impl->face);
    if (m_impl->library != nullptr) FT_Done_FreeType(m_impl->library);
    delete m_impl;
}

bool FaceRenderer::open(const std::string& path, int pixelSize, std::string& error) {
    if (m_impl->library == nullptr && FT_Init_FreeType(&m_impl->library) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    // Opening again drops the previous face first, so one renderer holds at most one face.
    if (m_impl->face != nullptr) {
        FT_Done_Face(m_impl->face);
        m_impl->face = nullptr;
    }
    // Face index 0 takes the first face of the file; the handle is reset on failure so the
    // destructor does not free it.
    if (FT_New_Face(m_impl->library, path.c_str(), 0, &m_impl->face) != 0) {
        m_impl->face = nullptr;
        error = "cannot open the font " + path;
        return false;
    }
    if (FT_Set_Pixel_Sizes(m_impl->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        error = "cannot size the font " + path;
        return false;
    }
    return true;
}

bool FaceRenderer::render(char32_t code, Glyph& out, std::string& error) {
    FT_Face face = m_impl->face;
    // Without an open face the index stays 0, so render reports a missing glyph instead of
    // touching a null face.
    const FT_UInt index = face != nullptr ? FT_Get_Char_Index(face, code) : 0;
    char hex[16];
    // The code as U+ and at least four hex digits, used only in error messages; 'A' gives U+0041.
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
    if (index == 0) {
        error = std::string("the font has no glyph for ") + hex;
        return false;
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        error = std::string("cannot render ") + hex;
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only 8-bit grey bitmaps are copied; an empty bitmap, as for a space, passes whatever its
    // mode.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows != 0) {
        error = std::string("unexpected bitmap of ") + hex;
        return false;
    }
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    // The advance is 26.6 fixed point, and adding 32 before the shift rounds to the nearest pixel:
    // 450 becomes 482 >> 6 = 7.
    out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    out.coverage.assign(static_cast<std::size_t>(out.width) * out.rows, 0);
    for (int y = 0; y < out.rows; ++y) {
        // Rows are stepped by pitch, which can exceed the width, so the coverage ends up packed at
        // width bytes a row.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
    return true;
}

int FaceRenderer::ascender() const {
    // Adding 63 before the shift rounds up: an ascender of 700 (10.9 px) gives 11.
    return static_cast<int>((m_impl->face->size->metrics.ascender + 63) >> 6);
}

int FaceRenderer::descender() const {
    // FreeType's descender is negative, so it is negated first: -200 gives 263 >> 6 = 4 pixels.
    return static_cast<int>((-m_impl->face->size->metrics.descender + 63) >> 6);
}

int textWidth(FaceRenderer& face, const std::u32string& text) {
    int width = 0;
    FaceRenderer::Glyph g;
    std::string ignored;
    for (char32_t c : text) {
        // Characters the font cannot render add nothing to the width.
        if (face.render(c, g, ignored)) width += g.advance;
    }
    return width;
}

bool drawText(Canvas& canvas, FaceRenderer& face, const std::u32string& text, int x, int baseline, Rgba colour,
              std::string& error) {
    FaceRenderer::Glyph g;
    for (char32_t c : text) {
        // The first character that fails stops the drawing with its reason; the glyphs before it
        // stay drawn.
        if (!face.render(c, g, error)) return false;
        for (int y = 0; y < g.rows; ++y) {
            for (int xx = 0; xx < g.width; ++xx) {
                const uint8_t k = g.coverage[static_cast<std::size_t>(y) * g.width + xx];
                // Coverage becomes the blend weight; the bitmap's top row sits g.top rows above
                // the baseline.
                if (k != 0) canvas.blend(x + g.left + xx, baseline - g.top + y, colour, k / 255.0f);
            }
        }
        x += g.advance;
    }
    return true;
}

bool writeBitmapFont(const std::string& folder, const BitmapFontRecipe& recipe, std::vector<std::string>& written,
                     std::string& error) {
    FaceRenderer face;
    if (!face.open(recipe.fontFile, recipe.pixelSize, error)) return false;

    std::vector<FaceRenderer::Glyph> glyphs(recipe.characters.size());
    // The line starts from the font's metrics and grows to fit any glyph reaching higher or lower.
    int above = face.ascender();
    int below = face.descender();
    for (std::size_t i = 0; i < recipe.characters.size(); ++i) {
        if (!face.render(recipe.characters[i], glyphs[i], error)) return false;
        above = std::max(above, glyphs[i].top);
        below = std::max(below, glyphs[i].rows - glyphs[i].top);
    }
    // Every cell spans the line from its top to its bottom, so that glyphs drawn from the same pen
    // top share a baseline, and across the union of the advance and the ink: the space before is
    // the part of the cell left of the pen (0 or less) and the space after what the cell
    // overshoots the advance (0 or less), so that the pen still moves by the advance.
    const int lineHeight = above + below;
    constexpr int kGap = 2;  // transparent pixels between cells, so filtering never bleeds
    struct Cell {
        int x, y, width, before, after;
    };
    std::vector<Cell> cells(glyphs.size());
    int penX = kGap, penY = kGap;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const FaceRenderer::Glyph& g = glyphs[i];
        // Left 1, width 5, advance 7 give a cell 7 wide with before and after 0; left -1, width 8,
        // advance 7 give left -1, right 7, width 8, before -1, after 0.
        const int left = std::min(0, g.width > 0 ? g.left : 0);
        const int right = std::max(g.advance, g.width > 0 ? g.left + g.width : 0);
        const int width = right - left;
        // A cell that would run past the texture's width less the gap starts a new row, one line
        // and one gap lower.
        if (penX + width + kGap > recipe.textureWidth) {
            penX = kGap;
            penY += lineHeight + kGap;
        }
        cells[i] = {penX, penY, width, left, g.advance - right};
        penX += width + kGap;
    }
    const int textureHeight = (penY + lineHeight + kGap + 3) / 4 * 4;
    // White with zero alpha everywhere, so only the coverage written below shows.
    Canvas texture(recipe.textureWidth, textureHeight, {255, 255, 255, 0});
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const FaceRenderer::Glyph& g = glyphs[i];
        const Cell& cell = cells[i];
        for (int y = 0; y < g.rows; ++y) {
            for (int x = 0; x < g.width; ++x) {
                const uint8_t k = g.coverage[static_cast<std::size_t>(y) * g.width + x];
                // g.left - cell.before places the ink at its offset from the cell's left edge, and
                // above - g.top puts every baseline the same distance below its cell's top.
                texture.set(cell.x + (g.left - cell.before) + x, cell.y + above - g.top + y, {255, 255, 255, k});
            }
        }
    }
    const std::string png = folder + recipe.name + ".png";
    if (!writePng(png, texture, true, error)) return false;
    written.push_back(png);

    const std::string ini = folder + recipe.name + ".ini";
    std::ofstream out(ini, std::ios::binary);
    out << "; White glyphs, alpha is coverage; every cell is a full line of " << lineHeight
        << " pixels, baseline " << above << " pixels below its top.\n";
    out << "[General]\nFormat16=4444\nFormat32=8888\nTexture=" << recipe.name << ".png\nCharSpacing=0\n";
    out << "[Charlist]\n";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Cell& c = cells[i];
        char line[96];
        // Each entry is the character code in hex, then x, y, width, height, before and after; 'A'
        // in a cell at 2, 2 starts with 41=2 2.
        std::snprintf(line, sizeof line, "%X=%d %d %d %d %d %d\n", static_cast<unsigned>(recipe.characters[i]), c.x,
                      c.y, c.width, lineHeight, c.before, c.after);
        out << line;
    }
    out.close();
    // Checked after close so that a failed flush counts too; the PNG is already in written by
    // then.
    if (!out) {
        error = "cannot write " + ini;
        return false;
    }
    written.push_back(ini);
    return true;
}

}  // namespace demogen
