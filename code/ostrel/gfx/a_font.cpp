#include "gfx/a_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/a_gdi.h"
#include "gfx/a_image.h"
#include "util/a_log.h"

aGDI* g_fontGDI = nullptr;
int g_fontCount = 0;

namespace {

// (int)(value + 0.5) as a 16-bit value, for values of any size.
float snapToPixel(float value) {
    if (!(value > -32768.0f)) return -32768.0f;
    if (value > 32767.0f) return 32767.0f;
    return static_cast<float>(static_cast<int16_t>(static_cast<int>(value + 0.5f)));
}

// The extension after the name's last '.', empty when it has none.
const char* extensionOf(const char* path) {
    const char* dot = std::strrchr(path, '.');
    if (dot == nullptr) return "";
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    if ((slash != nullptr && slash > dot) || (backslash != nullptr && backslash > dot)) return "";
    return dot + 1;
}

}  // namespace

aFont::aFont(const char* path) {
    load(path != nullptr ? path : "");
}

aFont::~aFont() {
    delete m_texture;
    m_texture = nullptr;
    m_loader.reset();
    if (--g_fontCount == 0) {
        delete g_fontGDI;
        g_fontGDI = nullptr;
    }
}

void aFont::load(const char* path) {
    if (g_fontCount++ == 0) {
        g_fontGDI = new aGDI();
    }
    if (std::strcmp(extensionOf(path), "ini") == 0) {
        m_loader = std::make_unique<aFontDataLoaderINI>(path);
    } else {
        log_printf("aFont. Unknown font description, the font stays empty: %s", path);
    }
    if (m_loader) {
        m_texture = m_loader->texture;
        m_loader->texture = nullptr;
        m_size = m_loader->size;
        m_angle = m_loader->angle;
        m_color = m_loader->color;
        m_nativeHeight = m_loader->nativeHeight;
        m_charSpacing = m_loader->charSpacing;
        m_underlineDistance = m_loader->underlineDistance;
        m_underlineThickness = m_loader->underlineThickness;
        m_underlineColor = m_loader->underlineColor;
        m_kerningPairs = m_loader->kerningPairs;
        m_glyphs = m_loader->glyphTable();
        m_measures = m_loader->measureTable();
        m_flatMeasures = m_loader->flatMeasures();
        m_flatCount = m_loader->flatMeasureCount();
        m_pairTable = m_loader->pairTable();
        m_hasPairs = m_loader->pairCount() != 0;
        m_pairIndex = m_loader->kerningIndex();
        m_pairShift = m_loader->kerningIndexShift();
    }
    setAngle(m_angle);
    setSize(m_size);
}

void aFont::setSize(float value) {
    m_size = value;
    if (!std::isfinite(value)) {
        log_puts("aFont::setSize. The size is no number: scale 0");
        m_scale = 0.0f;
        return;
    }
    if (value >= 0.0f) {
        m_scale = value;
    } else if (m_nativeHeight > 0.0f) {
        m_scale = -value / m_nativeHeight;
    } else {
        // A font without glyphs has no height to scale to.
        log_puts("aFont::setSize. The font has no glyphs: scale 0");
        m_scale = 0.0f;
        return;
    }
    // Text taller than any screen shows nothing more, and glyphs of astronomic size stall the
    // renderer: the scale stops where the tallest glyph is MAX_TEXT_HEIGHT pixels high. Callers set
    // the size before every drawing, so the font says it once.
    const float most = MAX_TEXT_HEIGHT / std::max(m_nativeHeight, 1.0f);
    if (m_scale > most) {
        if (!m_capLogged) {
            m_capLogged = true;
            log_printf("aFont::setSize. Size %g is taller than a screen: scale %g taken", static_cast<double>(value),
                       static_cast<double>(most));
        }
        m_scale = most;
    }
}

void aFont::setAngle(float radians) {
    m_angle = radians;
    m_cos = std::cos(radians);
    m_sin = std::sin(radians);
}

// The advances of chars[1 .. count - 2]: the full advance of every counted glyph and its kerning
// with the character before it (counted or not). With marks, '_' does not count. This one asks the
// pair index, for fonts whose pairs have no table.
template <bool Marks>
float aFont::sumInner(const char16_t* chars, std::size_t count) const {
    const auto advance = [this](uint32_t c, uint32_t before) {
        if (Marks && c == u'_') return 0.0f;
        // A character without glyph has the advance 0 and no pair.
        return measure(c).advance + pairAmount(before, c);
    };
    // Two sums, one for the odd and one for the even characters, so that neither waits on the other.
    float odd = 0.0f;
    float even = 0.0f;
    std::size_t i = 1;
    for (; i + 2 < count; i += 2) {
        const uint32_t a = chars[i];
        const uint32_t b = chars[i + 1];
        odd += advance(a, chars[i - 1]);
        even += advance(b, a);
    }
    if (i + 1 < count) odd += advance(chars[i], chars[i - 1]);
    return odd + even;
}

// The same from the measures alone: each character's row is carried to the next, whose column
// picks the pair's amount (row 0 and column 0 hold 0), so a character costs one look-up and one
// table place. Without pairs only the advances are summed. The sums are the ones sumInner makes.
// Two characters in the flat range (nearly every pair of a text) are looked up there, others
// through the pages.
template <bool Kerning>
float aFont::sumInnerByTable(const char16_t* chars, std::size_t count) const {
    const aFontMeasure* const flat = m_flatMeasures;
    const uint32_t flatCount = m_flatCount;
    const float* const pairs = m_pairTable;
    const auto find = [this, flat, flatCount](uint32_t c) -> const aFontMeasure& {
        return c < flatCount ? flat[c] : measure(c);
    };
    float odd = 0.0f;
    float even = 0.0f;
    uint32_t row = Kerning ? find(chars[0]).row : 0u;
    std::size_t i = 1;
    for (; i + 2 < count; i += 2) {
        const uint32_t a = chars[i];
        const uint32_t b = chars[i + 1];
        const aFontMeasure* ma;
        const aFontMeasure* mb;
        if ((a | b) < flatCount) [[likely]] {
            ma = flat + a;
            mb = flat + b;
        } else {
            ma = &measure(a);
            mb = &measure(b);
        }
        if constexpr (Kerning) {
            odd += ma->advance + pairs[row + ma->column];
            even += mb->advance + pairs[uint32_t{ma->row} + mb->column];
            row = mb->row;
        } else {
            odd += ma->advance;
            even += mb->advance;
        }
    }
    if (i + 1 < count) {
        const aFontMeasure& m = find(chars[i]);
        odd += Kerning ? m.advance + pairs[row + m.column] : m.advance;
    }
    return odd + even;
}

aVector2 aFont::getTextSize(std::u16string_view text) const {
    const std::size_t count = text.size();
    if (m_glyphs == nullptr || count == 0) return aVector2{0.0f, m_scale * m_nativeHeight};
    const bool marks = m_underlineDistance != 0.0f;
    const char16_t* chars = text.data();
    // The first character of the text adds no space before, the last one no space after and no
    // spacing.
    float sum = 0.0f;
    if (const aFontGlyph* glyph = countedGlyph(chars[0], marks)) {
        sum = static_cast<float>(glyph->width);
        if (count > 1) sum += glyph->spaceAfter + m_charSpacing;
    }
    if (m_pairTable != nullptr) {
        sum += sumInnerByTable<true>(chars, count);
    } else if (!m_hasPairs) {
        sum += sumInnerByTable<false>(chars, count);
    } else {
        sum += marks ? sumInner<true>(chars, count) : sumInner<false>(chars, count);
    }
    if (count > 1) {
        if (const aFontGlyph* glyph = countedGlyph(chars[count - 1], marks)) {
            sum += static_cast<float>(glyph->width) + glyph->spaceBefore +
                   pairAmount(chars[count - 2], chars[count - 1]);
        }
    }
    return aVector2{m_scale * sum, m_scale * m_nativeHeight};
}

void aFont::drawText(float x, float y, std::u16string_view text, uint32_t flags) const {
    if (m_glyphs == nullptr || m_scale == 0.0f || text.empty()) return;

    if ((flags & (CENTER_X | RIGHT | CENTER_Y | BOTTOM)) != 0) {
        const aVector2 size = getTextSize(text);
        if ((flags & RIGHT) != 0) {
            x -= m_cos * size.x;
            y += m_sin * size.x;
        } else if ((flags & CENTER_X) != 0) {
            x -= m_cos * size.x * 0.5f;
            y += m_sin * size.x * 0.5f;
        }
        if ((flags & BOTTOM) != 0) {
            x -= m_sin * size.y;
            y -= m_cos * size.y;
        } else if ((flags & CENTER_Y) != 0) {
            x -= m_sin * size.y * 0.5f;
            y -= m_cos * size.y * 0.5f;
        }
    }
    if (g_fontGDI != nullptr) {
        g_fontGDI->m_color = m_underlineColor != 0 ? m_underlineColor : m_color;
    }

    const aVector2 scale{m_scale, m_scale};
    const aVector2 origin{0.0f, 0.0f};
    const bool snap = (flags & SNAP) != 0;
    float penX = x;
    float penY = y;
    float startX = 0.0f;
    float startY = 0.0f;
    bool underlinePending = false;
    const std::size_t count = text.size();
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t c = text[i];
        if (isUnderscoreMark(c)) {
            startX = penX;
            startY = penY;
            underlinePending = true;
            continue;
        }
        const aFontGlyph* glyph = lookup(m_glyphs, c);
        if (glyph == aFontDataLoader::noGlyph()) continue;
        if (i != 0) {
            float before = glyph->spaceBefore;
            if (glyph->kerning != 0) before += pairAmount(text[i - 1], c);
            penX += m_cos * m_scale * before;
            penY -= m_sin * m_scale * before;
        }
        aVector2 position{penX, penY};
        if (snap) {
            position.x = snapToPixel(position.x);
            position.y = snapToPixel(position.y);
        }
        if (m_texture != nullptr) {
            aRect source;
            source.Set(glyph->x, glyph->y, static_cast<uint16_t>(glyph->width), static_cast<uint16_t>(glyph->height));
            m_texture->Draw(position, source, m_color, &scale, m_angle, &origin, true);
        }
        const float advance = m_scale * (static_cast<float>(glyph->width) + glyph->spaceAfter + m_charSpacing);
        penX += m_cos * advance;
        penY -= m_sin * advance;

        if (underlinePending) {
            underlinePending = false;
            if (g_fontGDI != nullptr) {
                const float f = m_scale * m_underlineDistance;
                const float t = m_underlineThickness;
                const float x1 = startX + m_sin * f - m_cos * 0.5f;
                const float y1 = startY + m_cos * f + m_sin * 0.5f;
                const float x2 = penX + m_sin * f + m_cos * 0.5f;
                const float y2 = penY + m_cos * f - m_sin * 0.5f;
                g_fontGDI->drawQuad(x1, y1, x2, y2, x2 + m_sin * t, y2 + m_cos * t, x1 + m_sin * t, y1 + m_cos * t,
                                    true);
            }
        }
    }
}

aRect aFont::getCharRect(uint32_t code) const {
    aRect rect;
    if (const aFontGlyph* glyph = getGlyph(code)) {
        rect.Set(glyph->x, glyph->y, static_cast<uint16_t>(glyph->width), static_cast<uint16_t>(glyph->height));
    }
    return rect;
}

float aFont::getCharDX(uint32_t code) const {
    const aFontGlyph* glyph = getGlyph(code);
    return glyph != nullptr ? glyph->spaceBefore : 0.0f;
}

float aFont::getCharDY(uint32_t code) const {
    const aFontGlyph* glyph = getGlyph(code);
    return glyph != nullptr ? glyph->spaceAfter : 0.0f;
}
