#include <algorithm>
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
    aLineScanner scan(text);
    return scan.readHex(code) && scan.atEnd();
}

void logBadLine(const char* section, const std::string& key, const std::string& value, const char* path) {
    log_puts(("aFont. Bad line in [" + std::string(section) + "] of " + path + ", skipped: " + key + " = " + value)
                 .c_str());
}

// The folder part of a virtual path, with its separator (or its root's colon).
std::string folderOf(const char* path) {
    const std::string p = path;
    const std::size_t cut = p.find_last_of("/\\:");
    return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

// A float of the "General" section; a value that is no finite number is logged and gives the default.
float readGeneralFloat(const aOptionsFile& file, const char* key, float def, const char* path) {
    const float v = file.GetFloat(key, def);
    if (std::isfinite(v)) return v;
    log_puts(("aFont. Bad value of " + std::string(key) + " in " + path).c_str());
    return def;
}

}  // namespace

// ---- aFontDataLoader ----

namespace {
const aFontKerningPair kNoPair{KERNING_NONE, 0.0f};
}  // namespace

const aFontGlyph aFontDataLoader::s_noGlyph = [] {
    aFontGlyph glyph;
    glyph.kerningTable = &kNoPair;
    return glyph;
}();

aFontDataLoader::aFontDataLoader() = default;

aFontDataLoader::~aFontDataLoader() {
    delete texture;
}

const std::array<const aFontGlyph*, aFontDataLoader::GLYPH_PAGE_SIZE> aFontDataLoader::s_emptyPage = [] {
    std::array<const aFontGlyph*, GLYPH_PAGE_SIZE> page{};
    page.fill(&s_noGlyph);
    return page;
}();

void aFontDataLoader::clearTable() {
    m_pages.fill(s_emptyPage.data());
    m_pageStore.clear();
    m_glyphs.clear();
    m_kerning.clear();
    m_loaded = true;
}

void aFontDataLoader::buildTable(const std::map<uint32_t, aFontGlyph>& glyphs) {
    clearTable();
    const aFontKerningPair none{KERNING_NONE, 0.0f};
    m_glyphs.reserve(glyphs.size());
    // Where each glyph's table starts in m_kerning; pointers are set once the array is complete.
    std::vector<std::size_t> starts;
    starts.reserve(glyphs.size());
    std::vector<aFontKerningPair> pairs;
    std::vector<uint8_t> used;  // places taken
    std::vector<uint8_t> seen(kerningPairs.empty() ? 0 : GLYPH_TABLE_SIZE, 0);  // first characters of a glyph
    const auto fits = [&pairs, &used](uint32_t mask) {
        if (pairs.size() > mask + 1u) return false;
        used.assign(mask + 1u, 0);
        for (const aFontKerningPair& pair : pairs) {
            if (used[pair.first & mask] != 0) return false;
            used[pair.first & mask] = 1;
        }
        return true;
    };
    for (const auto& [code, source] : glyphs) {
        aFontGlyph glyph = source;
        glyph.fullAdvance = static_cast<float>(glyph.width) + glyph.spaceBefore + glyph.spaceAfter + charSpacing;
        glyph.kerning = 0;
        glyph.kerningMask = 0;
        std::size_t start = SIZE_MAX;  // the shared place without a pair

        // The pairs ending here, one per first character that a UTF-16 unit can be.
        pairs.clear();
        const auto range = kerningPairs.equal_range(code);
        for (auto it = range.first; it != range.second; ++it) {
            const aFontKerningPair& pair = it->second;
            if (pair.first >= GLYPH_TABLE_SIZE || seen[pair.first] != 0) continue;
            seen[pair.first] = 1;
            pairs.push_back(pair);
        }
        for (const aFontKerningPair& pair : pairs) seen[pair.first] = 0;
        if (!pairs.empty()) {
            glyph.kerning = 1;
            start = m_kerning.size();
            // The smallest table in which every first character has a place of its own (at the
            // latest one place per UTF-16 unit).
            uint32_t mask = 0;
            while (mask + 1 < pairs.size()) mask = mask * 2 + 1;
            while (mask < 0xFFFF && !fits(mask)) mask = mask * 2 + 1;
            glyph.kerningMask = mask;
            m_kerning.resize(m_kerning.size() + mask + 1, none);
            for (const aFontKerningPair& pair : pairs) m_kerning[start + (pair.first & mask)] = pair;
        }
        starts.push_back(start);
        m_glyphs.push_back(glyph);
    }
    for (std::size_t i = 0; i < m_glyphs.size(); ++i) {
        m_glyphs[i].kerningTable = starts[i] == SIZE_MAX ? &kNoPair : m_kerning.data() + starts[i];
    }
    // One page for every 256 code units that hold a glyph (the map is sorted by code).
    std::size_t pageCount = 0;
    uint32_t lastPage = UINT32_MAX;
    for (const auto& entry : glyphs) {
        if (entry.first >> 8 != lastPage) {
            lastPage = entry.first >> 8;
            ++pageCount;
        }
    }
    m_pageStore.assign(pageCount * GLYPH_PAGE_SIZE, &s_noGlyph);
    std::size_t i = 0;
    std::size_t page = 0;
    lastPage = UINT32_MAX;
    for (const auto& entry : glyphs) {
        if (entry.first >> 8 != lastPage) {
            lastPage = entry.first >> 8;
            m_pages[lastPage] = m_pageStore.data() + GLYPH_PAGE_SIZE * page++;
        }
        m_pageStore[GLYPH_PAGE_SIZE * (page - 1) + (entry.first & 0xFF)] = &m_glyphs[i++];
    }
}

// ---- aFontDataLoaderINI ----

aFontDataLoaderINI::aFontDataLoaderINI(const char* path) {
    Load(path);
}

aFontDataLoaderINI::~aFontDataLoaderINI() = default;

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
    const char* p = path != nullptr ? path : "";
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
            texture = new aImage((folderOf(p) + textureName).c_str(), format16, format32);
        }
        charSpacing = static_cast<float>(string_atof(file.getKey("CharSpacing").c_str()));
        if (!std::isfinite(charSpacing)) {
            log_puts((std::string("aFont. Bad value of CharSpacing in ") + p).c_str());
            charSpacing = 0.0f;
        }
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
            if (!parseHexKey(key, code) || !scan.readShort(glyph.x) || !scan.readShort(glyph.y) ||
                !scan.readShort(glyph.width) || !scan.readShort(glyph.height) || !scan.readFloat(glyph.spaceBefore) ||
                !scan.readFloat(glyph.spaceAfter) || glyph.width < 0 || glyph.height < 0) {
                logBadLine("Charlist", key, value, p);
                continue;
            }
            if (code >= GLYPH_TABLE_SIZE) continue;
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
            if (!scan.readHex(first) || !scan.readHex(second) || !scan.readFloat(amount)) {
                logBadLine("KerningPairs", file.getKeyName(), value, p);
                continue;
            }
            if (glyphs.find(second) == glyphs.end()) continue;
            kerningPairs.emplace(second, aFontKerningPair{first, amount});
        }
    }

    for (const auto& entry : glyphs) {
        nativeHeight = std::max(nativeHeight, static_cast<float>(entry.second.height));
    }
    buildTable(glyphs);
}
