/*
 * Builds a bitmap text font on the render device. createTextFont escapes the requested family,
 * asks fontconfig for a matching file (falling back to bold sans-serif) and sizes the FreeType
 * face. FreeTypeFont::build then renders each wanted character once into a shelf-packed atlas
 * texture. After build the face and FreeType library are released, and the font keeps only the
 * atlas, per-glyph metrics and two lookup tables. measure sums advances, and draw emits one sprite
 * per visible glyph under temporarily forced device states. Characters without a glyph are shown
 * as '?'.
 */
#include "platform/pf_text_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Metrics of one rendered character in whole pixels, plus where its bitmap sits in the atlas.
struct Glyph {
    int16_t atlasX = 0, atlasY = 0;
    int16_t width = 0, height = 0;
    int16_t left = 0, top = 0;  // bitmap offset from the pen on the baseline
    int16_t advance = 0;
};

// Characters below this are looked up directly; a few punctuation marks above it by search.
constexpr char16_t kDirectRange = 0x0460;
// Code points at or above kDirectRange that also get glyphs. find scans this list linearly, and
// m_extra holds each one's glyph slot at the same position.
constexpr char16_t kExtraChars[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E,
                                    0x2022, 0x2026, 0x20AC, 0x2116, 0x2122};

// Printable ASCII, Latin-1 from U+00A0, and the Cyrillic range from U+0400 up to kDirectRange.
// Control characters and the gaps between these ranges get no glyph.
bool wanted(char16_t c) {
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF) || (c >= 0x400 && c < kDirectRange);
}

class FreeTypeFont : public TextFont {
public:
    // A -1 in m_index marks a character with no glyph.
    explicit FreeTypeFont(RenderDevice& device) : m_device(device) { m_index.fill(-1); }
    // The font owns the atlas and gives it back through the same device that created it.
    ~FreeTypeFont() override {
        if (m_atlas != nullptr) m_device.releaseTexture(m_atlas);
    }

    bool build(FT_Face face, bool embolden, std::string& reason);

    void draw(const char16_t* text, std::size_t length, int x, int y, int width, int height, uint32_t argb,
              bool centred) override;
    int measure(const char16_t* text, std::size_t length) const override;
    int lineHeight() const override { return m_lineHeight; }

private:
    // Codes below kDirectRange go through the direct table, and others through a linear search of
    // kExtraChars. Returns null when the face had no glyph for the character.
    const Glyph* find(char16_t c) const {
        if (c < kDirectRange) {
            return m_index[c] >= 0 ? &m_glyphs[static_cast<std::size_t>(m_index[c])] : nullptr;
        }
        for (std::size_t i = 0; i < std::size(kExtraChars); ++i) {
            if (kExtraChars[i] == c) return m_extra[i] >= 0 ? &m_glyphs[static_cast<std::size_t>(m_extra[i])] : nullptr;
        }
        return nullptr;
    }
    // Substitutes '?' for a missing character, and is still null if the face had no '?' either;
    // measure and draw skip such characters.
    const Glyph* glyphOf(char16_t c) const {
        const Glyph* g = find(c);
        return g ? g : find(u'?');
    }

    RenderDevice& m_device;
    Texture* m_atlas = nullptr;
    std::vector<Glyph> m_glyphs;
    // For each code below kDirectRange, the index of its glyph in m_glyphs, or -1.
    std::array<int16_t, kDirectRange> m_index;
    std::array<int16_t, std::size(kExtraChars)> m_extra{};
    // The ascender in whole pixels; draw places the baseline at y plus this value.
    int m_ascender = 0;
    int m_lineHeight = 0;
};

// Renders every wanted character, packs the bitmaps into shelves, writes and uploads the atlas,
// and records the face's line metrics. On any failure it sets reason and returns false; an atlas
// already made stays in m_atlas for the destructor to release.
bool FreeTypeFont::build(FT_Face face, bool embolden, std::string& reason) {
    // m_index is filled in the constructor, while m_extra is reset here so every extra slot starts
    // out missing.
    m_extra.fill(-1);
    std::vector<char16_t> chars;
    for (char16_t c = 0x20; c < kDirectRange; ++c) {
        if (wanted(c)) chars.push_back(c);
    }
    chars.insert(chars.end(), std::begin(kExtraChars), std::end(kExtraChars));

    struct Bitmap {
        char16_t c;
        Glyph glyph;
        std::vector<uint8_t> coverage;
    };
    std::vector<Bitmap> bitmaps;
    for (char16_t c : chars) {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        // Glyph index 0 means the face maps no glyph to the character. Such characters are
        // dropped, except space, which is loaded even then so that it still has an advance.
        if (index == 0 && c != u' ') continue;
        // A load or render failure drops only that character.
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
        // Synthetic bold is applied before rendering, so the bitmap and the advance both carry the
        // extra weight.
        if (embolden) FT_GlyphSlot_Embolden(face->glyph);
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        Bitmap b{c, {}, {}};
        b.glyph.width = static_cast<int16_t>(bm.width);
        b.glyph.height = static_cast<int16_t>(bm.rows);
        b.glyph.left = static_cast<int16_t>(face->glyph->bitmap_left);
        b.glyph.top = static_cast<int16_t>(face->glyph->bitmap_top);
        // The advance is in 26.6 fixed point; adding 32 before the shift rounds it to the nearest
        // pixel. For example, 600 (9.375 px) becomes 632 >> 6 = 9.
        b.glyph.advance = static_cast<int16_t>((face->glyph->advance.x + 32) >> 6);
        b.coverage.resize(static_cast<std::size_t>(bm.width) * bm.rows);
        for (unsigned row = 0; row < bm.rows; ++row) {
            // The pitch can differ from the width, so rows are copied one at a time into a tight
            // coverage buffer of width × rows bytes.
            const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
            std::copy(src, src + bm.width, b.coverage.begin() + static_cast<std::ptrdiff_t>(row * bm.width));
        }
        bitmaps.push_back(std::move(b));
    }
    if (bitmaps.empty()) {
        reason = "the face has no glyphs";
        return false;
    }

    // Shelves of glyphs, one pixel apart so that linear filtering never reaches a neighbour.
    int atlasWidth = 256, atlasHeight = 0;
    // Places glyphs left to right on shelves and opens a new shelf when the next glyph would pass
    // the right edge. If the result is taller than wide, packing is redone at double the width;
    // for example, a 256-wide pass that needs 600 rows is redone at 512.
    for (;;) {
        int x = 1, y = 1, shelf = 0;
        for (Bitmap& b : bitmaps) {
            // The extra 1 leaves a gap column after each glyph, and x starts at 1 for the gap
            // before the first glyph.
            if (x + b.glyph.width + 1 > atlasWidth) {
                x = 1;
                y += shelf + 1;
                shelf = 0;
            }
            b.glyph.atlasX = static_cast<int16_t>(x);
            b.glyph.atlasY = static_cast<int16_t>(y);
            x += b.glyph.width + 1;
            shelf = std::max(shelf, static_cast<int>(b.glyph.height));
        }
        // The height is the bottom of the last shelf plus one gap row.
        atlasHeight = y + shelf + 1;
        // At a width of 4096 the loop stops even if the atlas is still taller than it is wide.
        if (atlasHeight <= atlasWidth || atlasWidth >= 4096) break;
        atlasWidth *= 2;
    }
    m_atlas = m_device.createTexture(atlasWidth, atlasHeight, FORMAT_A8R8G8B8);
    if (m_atlas == nullptr) {
        reason = m_device.lastError();
        return false;
    }
    for (const Bitmap& b : bitmaps) {
        for (int row = 0; row < b.glyph.height; ++row) {
            // Each atlas pixel is 4 bytes, so the glyph's column offset is atlasX × 4 from the
            // start of its row.
            auto* dst = reinterpret_cast<uint8_t*>(m_atlas->row(b.glyph.atlasY + row)) + b.glyph.atlasX * 4;
            for (int col = 0; col < b.glyph.width; ++col) {
                const uint8_t a = b.coverage[static_cast<std::size_t>(row * b.glyph.width + col)];
                // The first three bytes of every pixel are white and only the fourth, the alpha,
                // carries the rendered coverage.
                dst[col * 4 + 0] = 0xFF;
                dst[col * 4 + 1] = 0xFF;
                dst[col * 4 + 2] = 0xFF;
                dst[col * 4 + 3] = a;
            }
        }
        // The slot is the glyph's index in m_glyphs. It is recorded before push_back, so the table
        // entry and the pushed glyph agree.
        const auto slot = static_cast<int16_t>(m_glyphs.size());
        if (b.c < kDirectRange) {
            m_index[b.c] = slot;
        } else {
            for (std::size_t i = 0; i < std::size(kExtraChars); ++i) {
                if (kExtraChars[i] == b.c) m_extra[i] = slot;
            }
        }
        m_glyphs.push_back(b.glyph);
    }
    // The whole atlas is uploaded once, after every glyph has been written.
    if (!m_device.uploadTexture(m_atlas, 0, 0, atlasWidth, atlasHeight)) {
        reason = m_device.lastError();
        return false;
    }
    // Face size metrics are also 26.6 fixed point and are rounded to the nearest pixel, like the
    // advances.
    m_ascender = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
    m_lineHeight = static_cast<int>((face->size->metrics.height + 32) >> 6);
    return true;
}

// Sums the advances, counting the '?' substitute where a glyph is missing and adding nothing when
// even '?' is absent. Kerning is not applied.
int FreeTypeFont::measure(const char16_t* text, std::size_t length) const {
    int width = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (const Glyph* g = glyphOf(text[i])) width += g->advance;
    }
    return width;
}

// The height argument is unused, and y is the top of the line, not the baseline.
void FreeTypeFont::draw(const char16_t* text, std::size_t length, int x, int y, int width, int, uint32_t argb,
                        bool centred) {
    if (text == nullptr || m_atlas == nullptr) return;
    // Draw wants blend 0, colour op 0 and filtering on. Each state is changed only if it differs,
    // and the restore below uses the same tests, so states that already matched are never touched.
    const int savedBlend = m_device.blend(), savedOp = m_device.colorOp();
    const bool savedFilter = m_device.filter();
    if (savedBlend != 0) m_device.setBlend(0);
    if (savedOp != 0) m_device.setColorOp(0);
    if (!savedFilter) m_device.setFilter(true);

    int pen = x;
    // Centres the text within width. For example, width 100 and text 60 wide start the pen at x +
    // 20; text wider than width starts left of x.
    if (centred) pen += (width - measure(text, length)) / 2;
    const int baseline = y + m_ascender;
    SpriteDraw s;
    s.color = argb;
    for (std::size_t i = 0; i < length; ++i) {
        const Glyph* g = glyphOf(text[i]);
        if (g == nullptr) continue;
        // Glyphs with an empty bitmap, such as space, draw nothing but still advance the pen.
        if (g->width > 0 && g->height > 0) {
            s.srcX = g->atlasX;
            s.srcY = g->atlasY;
            s.srcWidth = g->width;
            s.srcHeight = g->height;
            s.x = static_cast<float>(pen + g->left);
            // top is the distance from the baseline up to the bitmap's first row, so the sprite's
            // top edge is at baseline - top.
            s.y = static_cast<float>(baseline - g->top);
            m_device.drawSprite(m_atlas, s);
        }
        pen += g->advance;
    }

    if (savedBlend != 0) m_device.setBlend(savedBlend);
    if (savedOp != 0) m_device.setColorOp(savedOp);
    if (!savedFilter) m_device.setFilter(false);
}

// The file and face index fontconfig matches to the pattern; false when none.
bool matchFace(FcConfig* config, const char* pattern, const FontDesc& desc, bool withDesc, std::string& file,
               int& index) {
    if (config == nullptr) return false;
    // FcNameParse reads the string in fontconfig's name syntax, which is why createTextFont
    // escapes the family before passing it here.
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (p == nullptr) return false;
    if (withDesc) {
        // A weight of 0 means 400. The weight is clamped to 1..1000 and converted from the
        // OpenType scale to fontconfig's.
        FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(std::clamp(desc.weight == 0 ? 400 : desc.weight, 1, 1000)));
        if (desc.italic) FcPatternAddInteger(p, FC_SLANT, FC_SLANT_ITALIC);
    }
    // The pixel size uses the magnitude of the height whatever its sign.
    FcPatternAddDouble(p, FC_PIXEL_SIZE, std::abs(desc.height));
    // Config substitution and then default substitution fill in the pattern before matching.
    FcConfigSubstitute(config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, p, &result);
    bool found = false;
    if (match != nullptr) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
            file = reinterpret_cast<const char*>(path);
            index = 0;
            // The index stays 0 when the match carries no FC_INDEX.
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            found = true;
        }
        // The file path points into the match, so it has been copied into file before the match is
        // destroyed.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(p);
    return found;
}

}  // namespace

std::unique_ptr<TextFont> createTextFont(RenderDevice& device, const FontDesc& desc, std::string& reason) {
    // A height of 0 becomes 16 pixels. The sign only picks the sizing mode below, and magnitudes
    // above 256 are refused.
    const int pixels = std::abs(desc.height) > 0 ? std::abs(desc.height) : 16;
    if (pixels > 256) {
        reason = "height out of range";
        return nullptr;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        reason = "FreeType could not start";
        return nullptr;
    }
    // The family is taken as a name, never parsed for pattern syntax.
    std::string family;
    for (char c : desc.faceName) {
        // Escapes '-', ':', ',' and '\\' with a backslash. For example, "Foo-Bar" becomes
        // "Foo\-Bar", so fontconfig reads it as one family name and not as a name followed by a
        // size or properties.
        if (c == '-' || c == ':' || c == ',' || c == '\\') family.push_back('\\');
        family.push_back(c);
    }
    std::string file;
    int index = 0;
    FT_Face face = nullptr;
    // A configuration of our own for the look-up, given back at once.
    FcConfig* config = FcInitLoadConfigAndFonts();
    // An empty family goes straight to the fallback. The fallback match ignores the requested
    // weight and italic.
    if (!family.empty() && matchFace(config, family.c_str(), desc, true, file, index)) {
        FT_New_Face(library, file.c_str(), index, &face);
    }
    if (face == nullptr && matchFace(config, "sans-serif:bold", desc, false, file, index)) {
        FT_New_Face(library, file.c_str(), index, &face);
    }
    // The configuration is needed only for matching and is destroyed before any glyph work.
    if (config != nullptr) FcConfigDestroy(config);
    std::unique_ptr<FreeTypeFont> font;
    if (face == nullptr) {
        reason = "no font face found";
    } else {
        if (desc.height > 0) {
            // A positive height is the cell: ascender to descender.
            FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_CELL, 0, static_cast<FT_Long>(pixels) << 6, 0, 0};
            FT_Request_Size(face, &request);
        } else {
            // For zero or negative heights, the pixel size sets the em size.
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
        }
        // Synthetic bold is used only for weights of 600 and up, and only when the face is not
        // already bold.
        const bool embolden = desc.weight >= 600 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
        font = std::make_unique<FreeTypeFont>(device);
        // On failure build has already set reason, and null is returned.
        if (!font->build(face, embolden, reason)) font.reset();
        // The face is released whether or not build succeeded; the font keeps only the atlas and
        // metrics.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return font;
}

}  // namespace platform
