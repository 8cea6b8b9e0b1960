#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/a_log.h"
#include "geom/a_rect.h"
#include "util/a_root.h"

class aImage;
class aGDI;

// A kerning pair, filed under its second character.
struct aFontKerningPair {
    uint32_t first = 0;   // the character before
    float amount = 0.0f;  // native pixels added between the two (negative pulls them together)
};

// One character of a bitmap font: its rectangle in the texture and its spacing in native pixels.
struct aFontGlyph {
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    float spaceBefore = 0.0f;  // added before the glyph unless it starts the text
    float spaceAfter = 0.0f;   // added after the glyph unless it ends the text (when measuring)
    uint8_t kerning = 0;       // some kerning pair ends with this character
    // The pairs that end with this character, one per first character (the first in file order),
    // sorted by first character and padded to a power of two with places that never match (first
    // character KERNING_NONE, which sorts last). Glyphs without pairs share one such place.
    const aFontKerningPair* kerningPairs = nullptr;
    uint32_t kerningCount = 1;  // places, a power of two
    // width + space before + space after + the font's character spacing: a glyph inside a text.
    float fullAdvance = 0.0f;
};

// The first character of places without a pair: no UTF-16 unit has it.
inline constexpr uint32_t KERNING_NONE = 0xFFFFFFFFu;

// A place of the font's pair index: the pair (first << 16 | second) and its amount.
struct aFontPairSlot {
    uint32_t key = 0xFFFFFFFFu;
    float amount = 0.0f;
};
// The key of a place that several pairs hash to: the glyph's sorted pairs are searched instead.
inline constexpr uint32_t KERNING_SEARCH = 0xFFFFFFFEu;

// What measuring needs of one UTF-16 unit, in one place: its full advance (0 without a glyph) and
// where it stands in the font's pair table, as the first character of a pair (the offset of its row,
// 0: it starts none) and as the second (its column, 0: it ends none). Row 0 and column 0 hold 0.
struct aFontMeasure {
    float advance = 0.0f;
    uint16_t row = 0;
    uint16_t column = 0;
};

// Kerning pairs by the second character's code.
using aFontKerningMap = std::multimap<uint32_t, aFontKerningPair>;

// Reads a font description. The loader keeps the glyph table; the font points into it.
class aFontDataLoader : public aRoot {
public:
    static constexpr std::size_t GLYPH_TABLE_SIZE = 65536;
    // The table is kept in pages of 256 code units; pages without a glyph share one empty page.
    static constexpr std::size_t GLYPH_PAGE_SIZE = 256;
    static constexpr std::size_t GLYPH_PAGE_COUNT = GLYPH_TABLE_SIZE / GLYPH_PAGE_SIZE;

    aFontDataLoader();
    ~aFontDataLoader() override;
    aFontDataLoader(const aFontDataLoader&) = delete;
    aFontDataLoader& operator=(const aFontDataLoader&) = delete;

    virtual void Load(const char* path) = 0;

    // The texture the description names (created by the loader, handed over to the font).
    aImage* texture = nullptr;
    float size = 1.0f;
    float angle = 0.0f;
    uint32_t color = 0xFFFFFFFF;
    float nativeHeight = 0.0f;  // the tallest glyph
    float charSpacing = 0.0f;
    float underlineDistance = 0.0f;  // 0: '_' is an ordinary character
    float underlineThickness = 1.0f;
    uint32_t underlineColor = 0xFFFFFFFF;  // 0: the font colour
    aFontKerningMap kerningPairs;

    // 65536 entries indexed by UTF-16 code unit, as 256 pages: the glyph of c is
    // glyphTable()[c >> 8][c & 0xFF]. noGlyph() where the font has no glyph, so that a lookup
    // needs no test (it measures 0 and kerns with nothing). Null before the first load.
    const aFontGlyph* const* const* glyphTable() const { return m_loaded ? m_pages.data() : nullptr; }
    static const aFontGlyph* noGlyph() { return &s_noGlyph; }
    // Every pair of the font hashed by its two characters, one place per hash value, at least eight
    // places per pair: kerningIndex()[kerningIndexPlace(key, kerningIndexShift())].
    const aFontPairSlot* kerningIndex() const { return m_pairIndex.data(); }
    // The measure of every UTF-16 unit, paged like the glyph table. Where UnderlineDY makes '_' a
    // mark, '_' measures 0 and ends no pair (it still starts its pairs).
    const aFontMeasure* const* measureTable() const { return m_loaded ? m_measurePages.data() : nullptr; }
    // The measures of the UTF-16 units below flatMeasureCount() in one array (the first pages of the
    // measure table, up to the last one used below FLAT_PAGE_LIMIT).
    const aFontMeasure* flatMeasures() const { return m_measureStore.data(); }
    uint32_t flatMeasureCount() const { return m_flatCount; }
    static constexpr std::size_t FLAT_PAGE_LIMIT = 8;
    // Every pair's amount at (row of its first character + column of its second); null when the font
    // has no pairs, or so many first and second characters that the table would pass
    // PAIR_TABLE_LIMIT places (the pair index answers then).
    const float* pairTable() const { return m_pairTable.empty() ? nullptr : m_pairTable.data(); }
    static constexpr std::size_t PAIR_TABLE_LIMIT = 65536;
    unsigned kerningIndexShift() const { return m_pairShift; }
    static std::size_t kerningIndexPlace(uint32_t key, unsigned shift) {
        return static_cast<std::size_t>((uint64_t{key} * 0x9E3779B97F4A7C15ull) >> shift);
    }
    std::size_t glyphCount() const { return m_glyphs.size(); }
    // Pairs whose first character a UTF-16 unit can be (a pair given twice counts once).
    std::size_t pairCount() const { return m_pairCount; }

protected:
    // Fills the glyph table from code -> glyph, and the per-glyph kerning runs from kerningPairs.
    void buildTable(const std::map<uint32_t, aFontGlyph>& glyphs);
    void clearTable();
    // The measure pages and the pair table, from the glyph table and the pairs.
    void buildMeasures(const std::map<uint32_t, aFontGlyph>& glyphs);

    static const aFontGlyph s_noGlyph;
    static const std::array<const aFontGlyph*, GLYPH_PAGE_SIZE> s_emptyPage;
    std::array<const aFontGlyph* const*, GLYPH_PAGE_COUNT> m_pages{};
    std::vector<const aFontGlyph*> m_pageStore;  // the pages that hold a glyph, one after another
    bool m_loaded = false;
    std::vector<aFontGlyph> m_glyphs;
    std::vector<aFontKerningPair> m_kerning;  // each glyph's sorted pairs, one run after the other
    std::vector<aFontPairSlot> m_pairIndex;
    unsigned m_pairShift = 63;
    std::size_t m_pairCount = 0;
    std::array<const aFontMeasure*, GLYPH_PAGE_COUNT> m_measurePages{};
    std::vector<aFontMeasure> m_measureStore;  // the pages that hold a glyph or a pair's first character
    uint32_t m_flatCount = 0;
    std::vector<float> m_pairTable;
    static const std::array<aFontMeasure, GLYPH_PAGE_SIZE> s_noMeasures;
};

// The ".ini" description: section "General" (Format16, Format32, Texture, CharSpacing, UnderlineDY,
// UnderlineThickness, UnderlineColor), "Charlist" (hex code = x y width height before after) and
// "KerningPairs" (any key = first second amount, codes in hex).
class aFontDataLoaderINI : public aFontDataLoader {
public:
    explicit aFontDataLoaderINI(const char* path);
    ~aFontDataLoaderINI() override;

    void Load(const char* path) override;

    // The texture format of a "Format16"/"Format32" value; 0 for values outside the table.
    static int textureFormat(int32_t value);
};

// A bitmap font: glyphs cut from one texture, drawn scaled, turned and aligned. Text is UTF-16; each
// code unit indexes the glyph table (the units of a surrogate pair have no glyph).
class aFont {
public:
    // drawText flags.
    enum : uint32_t {
        CENTER_X = 1,
        RIGHT = 2,  // before CENTER_X
        CENTER_Y = 4,
        BOTTOM = 8,  // before CENTER_Y
        SNAP = 16,   // glyph positions on whole pixels
    };

    // Reads the description (".ini"); any other kind gives an empty font, which measures 0 and draws
    // nothing.
    explicit aFont(const char* path);
    ~aFont();
    aFont(const aFont&) = delete;
    aFont& operator=(const aFont&) = delete;

    // 0 or more: the scale itself; negative: the height in pixels (scale = -value / native height).
    // A scale that makes the tallest glyph higher than MAX_TEXT_HEIGHT pixels is cut to that height
    // (logged once per font); getSize still gives the value set.
    void setSize(float value);
    static constexpr float MAX_TEXT_HEIGHT = 4096.0f;
    float getSize() const { return m_size; }
    float getScale() const { return m_scale; }
    void setAngle(float radians);
    float getAngle() const { return m_angle; }
    void setColor(uint32_t argb) { m_color = argb; }
    uint32_t getColor() const { return m_color; }

    // Width and height in screen pixels.
    aVector2 getTextSize(std::u16string_view text) const;
    // x, y in back-buffer pixels: the top left of the text unless the flags say otherwise.
    void drawText(float x, float y, std::u16string_view text, uint32_t flags = 0) const;

    // The glyph's rectangle in the texture (all zero without a glyph); its space before and after
    // in native pixels (0 without a glyph).
    aRect getCharRect(uint32_t code) const;
    float getCharDX(uint32_t code) const;
    float getCharDY(uint32_t code) const;

    float getNativeHeight() const { return m_nativeHeight; }
    float getCharSpacing() const { return m_charSpacing; }
    float getUnderlineDistance() const { return m_underlineDistance; }
    float getUnderlineThickness() const { return m_underlineThickness; }
    uint32_t getUnderlineColor() const { return m_underlineColor; }
    const aFontKerningMap& getKerningPairs() const { return m_kerningPairs; }
    const aImage* getTexture() const { return m_texture; }
    // The glyph of a character, null without one.
    const aFontGlyph* getGlyph(uint32_t code) const {
        if (m_glyphs == nullptr || code >= aFontDataLoader::GLYPH_TABLE_SIZE) return nullptr;
        const aFontGlyph* glyph = lookup(m_glyphs, code);
        return glyph != aFontDataLoader::noGlyph() ? glyph : nullptr;
    }
    // The table entry of a UTF-16 code unit (below GLYPH_TABLE_SIZE).
    static const aFontGlyph* lookup(const aFontGlyph* const* const* table, uint32_t code) {
        return table[code >> 8][code & 0xFF];
    }

    // Glyph colour, set directly.
    uint32_t m_color = 0xFFFFFFFF;

private:
    void load(const char* path);
    // The amount of the pair (previous, glyph's character), 0 when there is none.
    static float kerningAmount(const aFontGlyph& glyph, uint32_t previous) {
        // Halving search for the last place whose first character is at most `previous`; each
        // step is a select, not a branch.
        const aFontKerningPair* base = glyph.kerningPairs;
        for (uint32_t half = glyph.kerningCount >> 1; half != 0; half >>= 1) {
            base = base[half].first <= previous ? base + half : base;
        }
        return base->first == previous ? base->amount : 0.0f;
    }
    // The same through the pair index: one look at the place the two characters hash to, which
    // holds the pair, or no pair of these two, or says that the glyph's pairs must be searched.
    float pairAmount(uint32_t previous, uint32_t code) const {
        const uint32_t key = (previous << 16) | code;
        const aFontPairSlot& slot = m_pairIndex[aFontDataLoader::kerningIndexPlace(key, m_pairShift)];
        if (slot.key == KERNING_SEARCH) [[unlikely]] {
            return kerningAmount(*lookup(m_glyphs, code), previous);
        }
        // The amount where the key matches, else 0 (an empty place holds 0 too); chosen by a mask,
        // not a branch, since the pairs of a text come without a pattern a branch could learn.
        const uint32_t keep = slot.key == key ? ~0u : 0u;
        return std::bit_cast<float>(std::bit_cast<uint32_t>(slot.amount) & keep);
    }
    template <bool Marks>
    float sumInner(const char16_t* chars, std::size_t count) const;
    template <bool Kerning>
    float sumInnerByTable(const char16_t* chars, std::size_t count) const;
    const aFontMeasure& measure(uint32_t c) const { return m_measures[c >> 8][c & 0xFF]; }
    bool isUnderscoreMark(char16_t c) const { return c == u'_' && m_underlineDistance != 0.0f; }
    // The glyph of a character that counts when measuring, or null.
    const aFontGlyph* countedGlyph(char16_t c, bool underscoreMarks) const {
        return underscoreMarks && c == u'_' ? nullptr : getGlyph(c);
    }

    std::unique_ptr<aFontDataLoader> m_loader;
    aImage* m_texture = nullptr;  // owned
    float m_size = 1.0f;
    float m_angle = 0.0f;
    float m_nativeHeight = 0.0f;
    float m_charSpacing = 0.0f;
    float m_scale = 1.0f;
    float m_underlineDistance = 0.0f;
    float m_underlineThickness = 1.0f;
    uint32_t m_underlineColor = 0xFFFFFFFF;
    const aFontGlyph* const* const* m_glyphs = nullptr;
    const aFontMeasure* const* m_measures = nullptr;
    const aFontMeasure* m_flatMeasures = nullptr;
    uint32_t m_flatCount = 0;
    const float* m_pairTable = nullptr;
    bool m_hasPairs = false;
    const aFontPairSlot* m_pairIndex = nullptr;
    unsigned m_pairShift = 63;
    aFontKerningMap m_kerningPairs;
    float m_cos = 1.0f;
    float m_sin = 0.0f;
    bool m_capLogged = false;  // a size too tall for a screen was logged
};

// The primitive drawer every font draws its underlines with: made with the first font, deleted with
// the last.
extern aGDI* g_fontGDI;
// Fonts alive.
extern int g_fontCount;
