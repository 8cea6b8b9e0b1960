/*
 * Loads a bitmap font description from an INI-style file and turns it into lookup tables. Load
 * resets every setting and reads three sections: [General] for the texture, spacing and underline,
 * [Charlist] for the glyphs and [KerningPairs]. It then passes the code-sorted glyph map to
 * buildTable. buildTable copies the glyphs into one vector and packs each glyph's kerning pairs
 * into a shared array padded to a power of two. It also fills a hashed pair index and 256-entry
 * glyph pages, and buildMeasures then derives per-character advances and an optional dense kerning
 * table. Each vector is filled to its final size before any pointer into it is taken.
 */
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <map>
#include <string>

#include "gfx/a_font.h"
#include "gfx/a_font_scanner.h"
#include "gfx/a_image.h"
#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_string.h"

namespace {

// The whole text is one hexadecimal number (a Charlist key).
bool parseHexKey(const std::string& text, uint32_t& code) {
    // Fails when anything but blanks follows the number, so a key such as "41 x" is refused
    // instead of being read as 0x41.
    aLineScanner scan(text);
    return scan.readHex(code) && scan.atEnd();
}

void logBadLine(const char* section, const std::string& key, const std::string& value, const char* path) {
    log_puts(("aFont. Bad line in [" + std::string(section) + "] of " + path + ", skipped: " + key + " = " + value)
                 .c_str());
}

// A float of the "General" section; a value that is no finite number is logged and gives the default.
float readGeneralFloat(const aOptionsFile& file, const char* key, float def, const char* path) {
    // Callers check hasKey first, so def here replaces only an infinite or NaN value.
    const float v = file.GetFloat(key, def);
    if (std::isfinite(v)) return v;
    log_puts(("aFont. Bad value of " + std::string(key) + " in " + path).c_str());
    return def;
}

}  // namespace

// ---- aFontDataLoader ----

namespace {
// The shared end-marker pair: glyphs without kerning point at it and padding places copy it, so a
// search can always read one entry and stop at KERNING_NONE.
const aFontKerningPair kNoPair{KERNING_NONE, 0.0f};
}  // namespace

// Returned for codes without a glyph; its pair pointer is set so kerning code can read it like any
// real glyph.
const aFontGlyph aFontDataLoader::s_noGlyph = [] {
    aFontGlyph glyph;
    glyph.kerningPairs = &kNoPair;
    return glyph;
}();

aFontDataLoader::aFontDataLoader() = default;

// The loader owns the texture it creates in Load.
aFontDataLoader::~aFontDataLoader() {
    delete texture;
}

// Every glyph page starts as this page, so a look-up of any code finds s_noGlyph and never a null
// pointer.
const std::array<const aFontGlyph*, aFontDataLoader::GLYPH_PAGE_SIZE> aFontDataLoader::s_emptyPage = [] {
    std::array<const aFontGlyph*, GLYPH_PAGE_SIZE> page{};
    page.fill(&s_noGlyph);
    return page;
}();

const std::array<aFontMeasure, aFontDataLoader::GLYPH_PAGE_SIZE> aFontDataLoader::s_noMeasures{};

// Puts every table back to the empty state, with all pages pointing at the shared blank pages and
// a pair index of two empty places. Load calls it before reading, so an empty or unreadable file
// still leaves a font with no glyphs that can be looked up.
void aFontDataLoader::clearTable() {
    m_pages.fill(s_emptyPage.data());
    m_measurePages.fill(s_noMeasures.data());
    m_measureStore.clear();
    m_flatCount = 0;
    m_pairTable.clear();
    m_pairCount = 0;
    m_pageStore.clear();
    m_glyphs.clear();
    m_kerning.clear();
    m_pairIndex.assign(2, aFontPairSlot{});
    m_pairShift = 63;
    m_loaded = true;
}

void aFontDataLoader::buildTable(const std::map<uint32_t, aFontGlyph>& glyphs) {
    clearTable();
    m_glyphs.reserve(glyphs.size());
    // Where each glyph's pairs start in m_kerning; pointers are set once the array is complete.
    std::vector<std::size_t> starts;
    starts.reserve(glyphs.size());
    std::vector<aFontKerningPair> pairs;
    for (const auto& [code, source] : glyphs) {
        aFontGlyph glyph = source;
        // Example: width 10, spaceBefore 1, spaceAfter 2 and charSpacing 0.5 give an advance of
        // 13.5.
        glyph.fullAdvance = static_cast<float>(glyph.width) + glyph.spaceBefore + glyph.spaceAfter + charSpacing;
        glyph.kerning = 0;
        // kerning 0 with kerningCount 1 points the glyph at kNoPair; a glyph with pairs overrides
        // both below.
        glyph.kerningCount = 1;
        std::size_t start = SIZE_MAX;  // the shared place without a pair

        // The pairs ending here whose first character a UTF-16 unit can be, in file order.
        pairs.clear();
        // kerningPairs is keyed by the second character and a multimap keeps equal keys in
        // insertion order, so these come in file order.
        const auto range = kerningPairs.equal_range(code);
        for (auto it = range.first; it != range.second; ++it) {
            // Pairs whose first character does not fit the glyph table are dropped here.
            if (it->second.first < GLYPH_TABLE_SIZE) pairs.push_back(it->second);
        }
        if (!pairs.empty()) {
            // Sorted by first character; of pairs with the same first character the first in the
            // file stays.
            std::stable_sort(pairs.begin(), pairs.end(),
                             [](const aFontKerningPair& a, const aFontKerningPair& b) { return a.first < b.first; });
            pairs.erase(std::unique(pairs.begin(), pairs.end(),
                                    [](const aFontKerningPair& a, const aFontKerningPair& b) {
                                        return a.first == b.first;
                                    }),
                        pairs.end());
            glyph.kerning = 1;
            // The count is rounded up to a power of two and the rest is padded with kNoPair. For
            // example, three pairs take four places, the last being the end marker, while four
            // pairs take four places with no marker, so readers also stop at kerningCount.
            glyph.kerningCount = static_cast<uint32_t>(std::bit_ceil(pairs.size()));
            start = m_kerning.size();
            m_kerning.insert(m_kerning.end(), pairs.begin(), pairs.end());
            m_kerning.resize(start + glyph.kerningCount, kNoPair);
        }
        starts.push_back(start);
        m_glyphs.push_back(glyph);
    }
    for (std::size_t i = 0; i < m_glyphs.size(); ++i) {
        // Pointers are set only now because m_kerning may reallocate while later glyphs append
        // their pairs.
        m_glyphs[i].kerningPairs = starts[i] == SIZE_MAX ? &kNoPair : m_kerning.data() + starts[i];
    }
    // The pair index: at least eight places per pair, so that few places are shared.
    std::size_t pairCount = 0;
    for (const aFontGlyph& glyph : m_glyphs) {
        if (glyph.kerning != 0) {
            for (uint32_t i = 0; i < glyph.kerningCount && glyph.kerningPairs[i].first != KERNING_NONE; ++i) {
                ++pairCount;
            }
        }
    }
    m_pairCount = pairCount;
    // bits is the least value from 1 with 2^bits at least 8 times the pairs. For example, 5 pairs
    // need 40, so bits is 6 and the index has 64 places; with no pairs it has 2.
    unsigned bits = 1;
    while ((std::size_t{1} << bits) < pairCount * 8) ++bits;
    m_pairShift = 64 - bits;
    m_pairIndex.assign(std::size_t{1} << bits, aFontPairSlot{});
    std::size_t g = 0;
    for (const auto& entry : glyphs) {
        const aFontGlyph& glyph = m_glyphs[g++];
        if (glyph.kerning == 0) continue;
        for (uint32_t i = 0; i < glyph.kerningCount && glyph.kerningPairs[i].first != KERNING_NONE; ++i) {
            const aFontKerningPair& pair = glyph.kerningPairs[i];
            // The key puts the first character in the high 16 bits and the second in the low 16,
            // e.g. pair 0x41, 0x56 gives 0x00410056.
            const uint32_t key = (pair.first << 16) | entry.first;
            aFontPairSlot& slot = m_pairIndex[kerningIndexPlace(key, m_pairShift)];
            // A place counts as free only while it holds the cleared slot. A second pair landing
            // on it marks it KERNING_SEARCH for good, since its key is then no longer
            // KERNING_NONE.
            if (slot.key == KERNING_NONE && slot.amount == 0.0f) {
                slot.key = key;
                slot.amount = pair.amount;
            } else {
                slot.key = KERNING_SEARCH;  // shared: the glyph's pairs are searched
                slot.amount = 0.0f;
            }
        }
    }
    // One page for every 256 code units that hold a glyph (the map is sorted by code).
    std::size_t pageCount = 0;
    // UINT32_MAX never equals a code's page, so the first glyph always opens a page; since the map
    // is sorted, each page is counted once.
    uint32_t lastPage = UINT32_MAX;
    for (const auto& entry : glyphs) {
        if (entry.first >> 8 != lastPage) {
            lastPage = entry.first >> 8;
            ++pageCount;
        }
    }
    // The store is sized before pointers into it are taken, and m_glyphs is already complete, so
    // &m_glyphs[i] stays valid.
    m_pageStore.assign(pageCount * GLYPH_PAGE_SIZE, &s_noGlyph);
    std::size_t i = 0;
    std::size_t page = 0;
    lastPage = UINT32_MAX;
    for (const auto& entry : glyphs) {
        if (entry.first >> 8 != lastPage) {
            lastPage = entry.first >> 8;
            m_pages[lastPage] = m_pageStore.data() + GLYPH_PAGE_SIZE * page++;
        }
        // i follows m_glyphs, which holds the glyphs in the same map order.
        m_pageStore[GLYPH_PAGE_SIZE * (page - 1) + (entry.first & 0xFF)] = &m_glyphs[i++];
    }
    buildMeasures(glyphs);
}

void aFontDataLoader::buildMeasures(const std::map<uint32_t, aFontGlyph>& glyphs) {
    // With an underline in use, the underscore gets no advance and no kerning column.
    const bool underscoreMarks = underlineDistance != 0.0f;
    // The first characters of pairs get a row each and the second characters a column each, in
    // code order; 0 stays for characters without pairs.
    std::map<uint32_t, uint32_t> rows;
    std::map<uint32_t, uint32_t> columns;
    std::size_t g = 0;
    for (const auto& [code, unused] : glyphs) {
        const aFontGlyph& glyph = m_glyphs[g++];
        if (glyph.kerning == 0 || (underscoreMarks && code == u'_')) continue;
        columns.emplace(code, 0);
        for (uint32_t i = 0; i < glyph.kerningCount && glyph.kerningPairs[i].first != KERNING_NONE; ++i) {
            rows.emplace(glyph.kerningPairs[i].first, 0);
        }
    }
    const std::size_t width = columns.size() + 1;
    // The dense table is built only when some pair exists and its size stays within
    // PAIR_TABLE_LIMIT; otherwise every row and column stays 0.
    const bool table = !columns.empty() && (rows.size() + 1) * width <= PAIR_TABLE_LIMIT;
    uint32_t n = 0;
    // A row number is stored premultiplied by the width, so a look-up is m_pairTable[row +
    // column], and index 0 is the empty row and column, left at 0. Example: two second characters
    // give width 3, and three first characters get rows 3, 6 and 9 in a 12-entry table.
    for (auto& entry : rows) entry.second = ++n * static_cast<uint32_t>(width);
    n = 0;
    for (auto& entry : columns) entry.second = ++n;
    if (table) {
        m_pairTable.assign((rows.size() + 1) * width, 0.0f);
        g = 0;
        for (const auto& entry : glyphs) {
            const aFontGlyph& glyph = m_glyphs[g++];
            const auto column = columns.find(entry.first);
            if (column == columns.end()) continue;
            for (uint32_t i = 0; i < glyph.kerningCount && glyph.kerningPairs[i].first != KERNING_NONE; ++i) {
                m_pairTable[rows.at(glyph.kerningPairs[i].first) + column->second] = glyph.kerningPairs[i].amount;
            }
        }
    }
    // One page for every 256 code units that hold a glyph or a pair's first character.
    std::array<bool, GLYPH_PAGE_COUNT> used{};
    for (const auto& entry : glyphs) used[entry.first >> 8] = true;
    // First characters of pairs need a measure entry for their row even when they have no glyph.
    for (const auto& entry : rows) used[entry.first >> 8] = true;
    // The low pages up to the last one used, one after the other at the start of the store: the
    // flat range, where a character needs no page look-up.
    std::size_t flatPages = 0;
    for (std::size_t p = 0; p < FLAT_PAGE_LIMIT; ++p) {
        if (used[p]) flatPages = p + 1;
    }
    // Example: codes in pages 0 and 4 give flatPages 5 when FLAT_PAGE_LIMIT exceeds 4. Pages 1 to
    // 3 then get blank storage so that every code below m_flatCount, here 5 × 256, indexes the
    // store directly.
    std::fill(used.begin(), used.begin() + static_cast<std::ptrdiff_t>(flatPages), true);
    m_flatCount = static_cast<uint32_t>(flatPages * GLYPH_PAGE_SIZE);
    std::size_t pageCount = 0;
    for (const bool u : used) pageCount += u ? 1 : 0;
    m_measureStore.assign(pageCount * GLYPH_PAGE_SIZE, aFontMeasure{});
    std::array<std::size_t, GLYPH_PAGE_COUNT> start{};  // where each used page starts in the store
    std::size_t page = 0;
    // Pages take places in increasing order, so the flat pages come first in the store.
    for (std::size_t p = 0; p < GLYPH_PAGE_COUNT; ++p) {
        if (!used[p]) continue;
        start[p] = GLYPH_PAGE_SIZE * page++;
        m_measurePages[p] = m_measureStore.data() + start[p];
    }
    const auto at = [this, &start](uint32_t code) -> aFontMeasure& {
        return m_measureStore[start[code >> 8] + (code & 0xFF)];
    };
    g = 0;
    for (const auto& entry : glyphs) {
        const aFontGlyph& glyph = m_glyphs[g++];
        at(entry.first).advance = underscoreMarks && entry.first == u'_' ? 0.0f : glyph.fullAdvance;
    }
    if (table) {
        for (const auto& [code, row] : rows) at(code).row = static_cast<uint16_t>(row);
        for (const auto& [code, column] : columns) at(code).column = static_cast<uint16_t>(column);
    }
}

// ---- aFontDataLoaderINI ----

aFontDataLoaderINI::aFontDataLoaderINI(const char* path) {
    Load(path);
}

aFontDataLoaderINI::~aFontDataLoaderINI() = default;

// Maps the file's format numbers to image format codes; any other value gives 0, which Load logs
// but still passes to the image.
int aFontDataLoaderINI::textureFormat(int32_t value) {
    switch (value) {
    case 565:
        return 23;  // R5G6B5
    case 1555:
        return 25;  // A1R5G5B5
    case 4444:
        return 26;  // A4R4G4B4
    case 8888:
        return 21;  // A8R8G8B8
    default:
        return 0;
    }
}

void aFontDataLoaderINI::Load(const char* path) {
    // A null path is read as an empty one.
    const char* p = path != nullptr ? path : "";
    // Every setting is reset first, so loading again keeps nothing from the previous file.
    delete texture;
    texture = nullptr;
    size = 1.0f;
    angle = 0.0f;
    color = 0xFFFFFFFF;
    nativeHeight = 0.0f;
    charSpacing = 0.0f;
    underlineDistance = 0.0f;
    underlineThickness = 1.0f;
    underlineColor = 0xFFFFFFFF;
    kerningPairs.clear();
    clearTable();

    aOptionsFile file(p);

    if (file.selectSection("General")) {
        const int format16 = textureFormat(file.getKeyInt("Format16"));
        const int format32 = textureFormat(file.getKeyInt("Format32"));
        if (format16 == 0 || format32 == 0) {
            log_printf("aFont. Unknown texture format: %s", p);
        }
        const std::string textureName = file.getKey("Texture");
        // A name that leaves the game's folders is refused (the file layer logs it) like a missing file.
        if (!textureName.empty() && file_isSafeDataPath(textureName.c_str())) {
            // The texture name is relative to the folder of the font file.
            texture = new aImage((file_folderOf(p) + textureName).c_str(), format16, format32);
        }
        // CharSpacing must be set before buildTable, which adds it into every advance.
        charSpacing = static_cast<float>(string_atof(file.getKey("CharSpacing").c_str()));
        if (!std::isfinite(charSpacing)) {
            log_puts((std::string("aFont. Bad value of CharSpacing in ") + p).c_str());
            charSpacing = 0.0f;
        }
        // The underline keys change their defaults only when present.
        if (file.hasKey("UnderlineDY")) {
            underlineDistance = readGeneralFloat(file, "UnderlineDY", 0.0f, p);
        }
        if (file.hasKey("UnderlineThickness")) {
            underlineThickness = readGeneralFloat(file, "UnderlineThickness", 1.0f, p);
        }
        if (file.hasKey("UnderlineColor")) {
            const std::string value = file.getKey("UnderlineColor");
            uint32_t argb = 0;
            aLineScanner scan(value);
            // A "0x" prefix is accepted and text after the hex number is not checked.
            if (scan.readHex(argb)) {
                underlineColor = argb;
            } else {
                logBadLine("General", "UnderlineColor", value, p);
            }
        }
    } else if (!file.sections().empty()) {
        log_puts((std::string("aFont. Cannot find section [General] in ") + p).c_str());
    }

    // Charlist: code = x y width height before after. A later line of a code replaces an earlier one.
    std::map<uint32_t, aFontGlyph> glyphs;
    if (file.selectSection("Charlist")) {
        for (bool more = file.firstKey(); more; more = file.nextKey()) {
            const std::string key = file.getKeyName();
            const std::string value = file.getKeyValue();
            uint32_t code = 0;
            aFontGlyph glyph;
            aLineScanner scan(value);
            // A line is refused when its key is not one whole hex number, a value is missing or
            // out of range, or the size is negative.
            if (!parseHexKey(key, code) || !scan.readShort(glyph.x) || !scan.readShort(glyph.y) ||
                !scan.readShort(glyph.width) || !scan.readShort(glyph.height) || !scan.readFloat(glyph.spaceBefore) ||
                !scan.readFloat(glyph.spaceAfter) || glyph.width < 0 || glyph.height < 0) {
                logBadLine("Charlist", key, value, p);
                continue;
            }
            // Codes past the glyph table are dropped without a log line.
            if (code >= GLYPH_TABLE_SIZE) continue;
            // Assigning by key lets a later line replace an earlier one.
            glyphs[code] = glyph;
        }
    }

    // KerningPairs: any key = first second amount. A pair needs a glyph for its second character.
    if (file.selectSection("KerningPairs")) {
        for (bool more = file.firstKey(); more; more = file.nextKey()) {
            const std::string value = file.getKeyValue();
            uint32_t first = 0;
            uint32_t second = 0;
            float amount = 0.0f;
            aLineScanner scan(value);
            // The key itself is read only for the log.
            if (!scan.readHex(first) || !scan.readHex(second) || !scan.readFloat(amount)) {
                logBadLine("KerningPairs", file.getKeyName(), value, p);
                continue;
            }
            // A pair whose second character has no glyph is dropped; its first character needs no
            // glyph.
            if (glyphs.find(second) == glyphs.end()) continue;
            kerningPairs.emplace(second, aFontKerningPair{first, amount});
        }
    }

    for (const auto& entry : glyphs) {
        // nativeHeight is the height of the tallest glyph, or 0 without glyphs.
        nativeHeight = std::max(nativeHeight, static_cast<float>(entry.second.height));
    }
    buildTable(glyphs);
}
