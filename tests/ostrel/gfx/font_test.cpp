/*
 * Tests the bitmap font: reading its INI description, measuring text, scaling with a cap, and
 * drawing through a recording device and an OpenGL device. FontTest captures the log into a string
 * and writes each description into a temporary folder. After each write it clears the file cache,
 * so the next aFont reads the new text. Measurements are compared with referenceWidth, which adds
 * up widths one character at a time, over fixed and pseudo-random strings. FontDrawTest adds a
 * graphics server over a recording device and a generated texture in which each glyph is a block
 * of its own colour, so a sprite's source rectangle shows which glyph was drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "a_application.h"
#include "gfx/a_font.h"
#include "gfx/a_gdi.h"
#include "gfx/a_graphserver.h"
#include "image_fixtures.h"
#include "image_test_support.h"
#include "temp_dir.h"
#include "util/a_file.h"
#include "util/a_log.h"

namespace {

// The test font, scale 1: A (width 8, before 1, after 2), B (6, 0.5, 1, the tallest: 15),
// C (7, 0, 0.25), V (9, 2, 3) and '_' (5, 0, 0); one character spacing; the pair A V pulls by 2.
const char* const kGlyphs =
    "[Charlist]\n"
    "41 = 0 0 8 10 1 2\n"
    "42 = 8 0 6 15 0.5 1\n"
    "43 = 14 0 7 12 0 0.25\n"
    "56 = 21 0 9 10 2 3\n"
    "5F = 30 0 5 3 0 0\n"
    "[KerningPairs]\n"
    "p1 = 41 56 -2\n";

// Builds the [General] section: known 16- and 32-bit formats, the texture name and a character
// spacing of 1. The argument is appended last, so callers can add underline keys before the glyph
// sections.
std::string general(const char* underline) {
    return std::string("[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = glyphs.png\nCharSpacing = 1\n") +
           underline;
}

class FontTest : public ::testing::Test {
protected:
    // The log goes into the fixture's string so tests can search it; TearDown stops the capture
    // before the string is destroyed.
    void SetUp() override { log_setCapture(&log); }
    void TearDown() override {
        log_setCapture(nullptr);
        // Clears the cache so the next test does not read stale contents for paths it reuses.
        file_forgetDiskCache();
    }

    // Writes the description into the test folder and returns its path.
    std::string put(const std::string& name, const std::string& text) {
        const std::string path = dir.folder() + name;
        // The temporary stream is flushed and closed at the end of this statement, before the
        // cache is cleared and the path returned.
        std::ofstream(path, std::ios::binary) << text;
        file_forgetDiskCache();
        return path;
    }
    // Writes the description and loads a font from it. Two fonts in one test need different names,
    // or the second write replaces the first file.
    std::unique_ptr<aFont> font(const std::string& text, const std::string& name = "font.ini") {
        return std::make_unique<aFont>(put(name, text).c_str());
    }

    TempDir dir;
    std::string log;
};

TEST_F(FontTest, MeasuresCountedGlyphsOnly) {
    const auto underlined = font(general("UnderlineDY = 12\n") + kGlyphs);
    const auto plain = font(general("") + kGlyphs, "plain.ini");
    struct Case {
        const aFont* font;
        std::u16string text;
        float width;
    };
    // Worked example for "AB": A gives 8 + 2 + 1 = 11, and B adds 0.5 + 6, for 17.5 in all. The
    // first glyph's space before and the last glyph's space after are not counted. The height is
    // always the tallest glyph, 15.
    const Case cases[] = {
        {underlined.get(), u"", 0.0f},
        {underlined.get(), u"A", 8.0f},              // neither its space before nor after
        {underlined.get(), u"AB", 11.0f + 6.5f},     // A: 8 + 2 + 1; B: 0.5 + 6
        {underlined.get(), u"BA", 8.0f + 9.0f},      // B: 6 + 1 + 1; A: 1 + 8
        {underlined.get(), u"ABC", 11.0f + 8.5f + 7.0f},
        {underlined.get(), u"A_BC", 11.0f + 8.5f + 7.0f},  // '_' marks the underline, no width
        {underlined.get(), u"AV", 11.0f + 9.0f},     // V: 2 - 2 + 9
        {underlined.get(), u"VA", 13.0f + 9.0f},     // no pair V A
        {underlined.get(), u"A_V", 11.0f + 11.0f},   // the previous character is '_': no pair
        {underlined.get(), u"A\u4E00", 11.0f},       // a character without glyph is skipped, A is not last
        {underlined.get(), u"A\U0001F600", 11.0f},   // both units of the pair have no glyph
        {plain.get(), u"A_B", 11.0f + 6.0f + 6.5f},  // without UnderlineDY '_' is a glyph: 0 + 5 + 0 + 1
        {plain.get(), u"AV", 20.0f},
    };
    for (const Case& c : cases) {
        const aVector2 size = c.font->getTextSize(c.text);
        EXPECT_FLOAT_EQ(size.x, c.width) << std::string(c.text.begin(), c.text.end());
        EXPECT_FLOAT_EQ(size.y, 15.0f);
    }
}

// The definition, one character after the other.
float referenceWidth(const aFont& f, std::u16string_view text) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // '_' counts for nothing only when an underline distance is set; otherwise it is measured
        // like any glyph.
        if (text[i] == u'_' && f.getUnderlineDistance() != 0.0f) continue;
        const aFontGlyph* glyph = f.getGlyph(text[i]);
        if (glyph == nullptr) continue;
        sum += glyph->width;
        if (i != 0) {
            sum += glyph->spaceBefore;
            // The pairs are keyed by their second character, so equal_range gives every pair
            // ending in this character. The break keeps only the first amount that matches.
            const auto range = f.getKerningPairs().equal_range(text[i]);
            for (auto it = range.first; it != range.second; ++it) {
                if (it->second.first == text[i - 1]) {
                    sum += it->second.amount;
                    break;
                }
            }
        }
        // "Last" means last in the text, not the last glyph: in "A" followed by a glyphless
        // character, A's space after and the spacing still count, which gives 11.
        if (i + 1 != text.size()) sum += glyph->spaceAfter + f.getCharSpacing();
    }
    return f.getScale() * sum;
}

// Four fonts, with and without the underline key and with and without pairs, are compared with the
// reference over 400 pseudo-random strings of length 0 to 12.
TEST_F(FontTest, MeasuringFollowsTheDefinition) {
    const std::string pairs =
        "p2 = 56 41 -1.25\n"
        "p3 = 41 41 0.5\n"
        "p4 = 4E00 42 3\n"      // the first character has no glyph: the pair still counts
        "p5 = 5F 43 -0.75\n";   // after '_'
    const auto underlined = font(general("UnderlineDY = 12\n") + kGlyphs + pairs);
    const auto plain = font(general("") + kGlyphs + pairs, "plain.ini");
    // Copies kGlyphs up to the [KerningPairs] header, leaving the glyphs without pairs.
    const std::string glyphsOnly(kGlyphs, std::strstr(kGlyphs, "[KerningPairs]"));
    const auto unkerned = font(general("UnderlineDY = 12\n") + glyphsOnly, "unkerned.ini");
    const auto plainUnkerned = font(general("") + glyphsOnly, "plain-unkerned.ini");
    // A and V appear twice among the eight letters, so the A V pair comes up often.
    const char16_t alphabet[] = {u'A', u'B', u'C', u'V', u'_', u'\u4E00', u'A', u'V'};
    uint32_t seed = 77;
    for (int n = 0; n < 400; ++n) {
        std::u16string text;
        const int length = n % 13;
        for (int i = 0; i < length; ++i) {
            // A fixed linear congruential step from a fixed seed, so every run draws the same
            // strings; the higher bits pick the letter.
            seed = seed * 1103515245u + 12345u;
            text += alphabet[(seed >> 16) % 8];
        }
        for (const aFont* f : {underlined.get(), plain.get(), unkerned.get(), plainUnkerned.get()}) {
            EXPECT_NEAR(f->getTextSize(text).x, referenceWidth(*f, text), 1e-4f)
                << std::string(text.begin(), text.end());
        }
    }
}

// Glyph i is 4 + i % 7 wide and has code 0x100 + i. Its pair leads to glyph (i × 7 + 1) % 300 and
// pulls by i % 4 plus a half.
TEST_F(FontTest, MeasuringWithMorePairsThanTheTableHoldsFollowsTheDefinition) {
    // 300 glyphs, each the first of one pair and the second of another: a table of every first
    // against every second would pass its limit, so the pair index answers.
    constexpr int kCount = 300;
    std::string text = "[Charlist]\n5F = 0 0 5 3 0 0\n";
    std::string pairs = "[KerningPairs]\np = 4E00 100 2.5\n";
    for (int i = 0; i < kCount; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%X = 0 0 %d 10 0.5 0.25\n", 0x100 + i, 4 + i % 7);
        text += line;
        std::snprintf(line, sizeof line, "p%d = %X %X -%d.5\n", i, 0x100 + i, 0x100 + (i * 7 + 1) % kCount, i % 4);
        pairs += line;
    }
    const std::string path = put("many.ini", general("") + text + pairs);
    // With this many pairs the loader builds no pair table, while the small test font gets one.
    // Measuring must agree with the reference either way.
    EXPECT_EQ(aFontDataLoaderINI(path.c_str()).pairTable(), nullptr);
    EXPECT_NE(aFontDataLoaderINI(put("few.ini", general("") + kGlyphs).c_str()).pairTable(), nullptr);
    const auto plain = std::make_unique<aFont>(path.c_str());
    const auto underlined = font(general("UnderlineDY = 12\n") + text + pairs, "many-underlined.ini");
    uint32_t seed = 99;
    for (int n = 0; n < 300; ++n) {
        std::u16string chars;
        const int length = n % 41;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            // pick ranges over 0 to 319. A pick of 300 gives '_' and picks above 300 give a
            // glyphless character. An even pick after a glyph character gives that character's
            // pair partner, so many neighbours really kern.
            const uint32_t pick = (seed >> 16) % (kCount + 20);
            // Mostly a pair's second after its first; now and then '_' or a character without glyph.
            const char16_t c = pick == kCount ? u'_'
                               : pick > kCount ? u'\u4E00'
                               : !chars.empty() && chars.back() >= 0x100 && pick % 2 == 0
                                   ? static_cast<char16_t>(0x100 + ((chars.back() - 0x100) * 7 + 1) % kCount)
                                   : static_cast<char16_t>(0x100 + pick);
            chars += c;
        }
        for (const aFont* f : {plain.get(), underlined.get()}) {
            EXPECT_NEAR(f->getTextSize(chars).x, referenceWidth(*f, chars), 1e-3f) << n;
        }
    }
}

// 0x41, 0x141 and 0x241 share their low byte, so a lookup by low bits alone would mix them up. The
// expected widths are: AV 21 − 2 = 19; 0x141 V 21 − 3 = 18; 0x241 V 21 with no pair; VA 21; AAV 32
// − 2 = 30.
TEST_F(FontTest, KerningPairsLookUp) {
    // First characters that share their low bits, a repeated pair and one beyond 16 bits.
    const auto f = font(general("") +
                        "[Charlist]\n41 = 0 0 10 10 0 0\n141 = 0 0 10 10 0 0\n241 = 0 0 10 10 0 0\n"
                        "56 = 0 0 10 10 0 0\n"
                        "[KerningPairs]\n"
                        "a = 41 56 -2\n"
                        "b = 141 56 -3\n"
                        "c = 41 56 -5\n"       // the same pair again: the first one counts
                        "d = 10041 56 -7\n");  // no UTF-16 unit precedes with this
    // Each glyph 10 wide, spacing 1: a text of two measures 21 and the pair's amount.
    const std::pair<std::u16string, float> cases[] = {
        {u"AV", 19.0f}, {u"\u0141V", 18.0f}, {u"\u0241V", 21.0f}, {u"VA", 21.0f}, {u"AAV", 30.0f}};
    for (const auto& [text, width] : cases) {
        EXPECT_FLOAT_EQ(f->getTextSize(text).x, width) << std::string(text.begin(), text.end());
    }
    // All four pair lines are kept, the repeated one and the one past 16 bits included. Lookup
    // still applies only the first match.
    EXPECT_EQ(f->getKerningPairs().size(), 4u);
}

// 400 glyphs, each the second character of three pairs, whose first characters are 0x41, 0x8041
// and 0x3041; only 0x3041 has no glyph.
TEST_F(FontTest, PairsWhoseFirstCharactersDifferInTheTopBitCostTheirOwnSizeOnly) {
    // 400 glyphs, each the second character of pairs whose first characters differ only in bit 15
    // (and a third, sharing the low byte): 1,200 pairs.
    constexpr int kCount = 400;
    std::string text = general("") + "[Charlist]\n41 = 0 0 10 10 0 0\n8041 = 0 0 10 10 0 0\n";
    std::string pairs = "[KerningPairs]\n";
    for (int i = 0; i < kCount; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%X = 0 0 10 10 0 0\n", 0x100 + i);
        text += line;
        std::snprintf(line, sizeof line, "a%d = 41 %X -1\nb%d = 8041 %X -%d\nc%d = 3041 %X -3\n", i, 0x100 + i, i,
                      0x100 + i, 2 + i % 5, i, 0x100 + i);
        pairs += line;
    }
    const std::string path = put("wide.ini", text + pairs);
    std::size_t bytes = 0;
    std::unique_ptr<aFont> f;
    {
        alloc_counter::Scope counting;
        f = std::make_unique<aFont>(path.c_str());
        bytes = counting.bytes();
    }
    if (alloc_counter::available()) {
        // 2u << 20 is 2 MiB. The check runs only where the counting allocator is present.
        EXPECT_LT(bytes, 2u << 20);  // a table per glyph over every first character would be 200 MB
    }
    ASSERT_EQ(f->getKerningPairs().size(), 3u * kCount);
    for (int i = 0; i < kCount; ++i) {
        const char16_t second = static_cast<char16_t>(0x100 + i);
        // Expected widths: A then the glyph is 21 − 1 = 20; 0x8041 then the glyph is 21 − (2 + i %
        // 5); 0x3041 has no glyph, so only the glyph's 10 and the pair's −3 count, giving 7; the
        // reverse order has no pair, giving 21.
        const std::pair<std::u16string, float> cases[] = {
            {std::u16string{u'\u0041', second}, 20.0f},
            {std::u16string{u'\u8041', second}, 19.0f - static_cast<float>(i % 5)},
            {std::u16string{u'\u3041', second}, 7.0f},    // no glyph of its own: only the second and the pair
            {std::u16string{u'\u3141', second}, 10.0f},   // no glyph, no pair
            {std::u16string{second, u'\u0041'}, 21.0f},   // the other way round
        };
        for (const auto& [chars, width] : cases) {
            EXPECT_FLOAT_EQ(f->getTextSize(chars).x, width) << i << " " << static_cast<int>(chars[0]);
        }
    }
}

TEST_F(FontTest, SizeScalesEveryDistance) {
    const auto f = font(general("") + kGlyphs);
    EXPECT_FLOAT_EQ(f->getNativeHeight(), 15.0f);
    // A negative size asks for pixels of height: 30 over a tallest glyph of 15 gives scale 2, and
    // "AV" goes from 20 to 40. A positive size is the scale itself: 0.5 gives 10, and 0 gives
    // nothing.
    f->setSize(-30.0f);  // 30 pixels high on a tallest glyph of 15
    EXPECT_FLOAT_EQ(f->getScale(), 2.0f);
    EXPECT_FLOAT_EQ(f->getTextSize(u"AV").x, 40.0f);
    EXPECT_FLOAT_EQ(f->getTextSize(u"AV").y, 30.0f);
    f->setSize(0.5f);
    EXPECT_FLOAT_EQ(f->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(f->getTextSize(u"AV").x, 10.0f);
    f->setSize(0.0f);
    EXPECT_FLOAT_EQ(f->getTextSize(u"AV").x, 0.0f);
    // NaN and both infinities leave the scale at 0 and write a log line naming setSize.
    for (float bad : {std::nanf(""), INFINITY, -INFINITY}) {
        log.clear();
        f->setSize(bad);  // no number: nothing to scale by
        EXPECT_EQ(f->getScale(), 0.0f);
        EXPECT_NE(log.find("aFont::setSize"), std::string::npos);
    }

    // Spacing that is no finite number counts as 0.
    log.clear();
    // 1e60 cannot be held in a float, and UnderlineDY is not a number. Both are logged and taken
    // as 0, so "AB" measures 8 + 2 + 0.5 + 6 with no spacing.
    const auto odd = font("[General]\nFormat16 = 4444\nFormat32 = 8888\nCharSpacing = 1e60\nUnderlineDY = nan\n" +
                              std::string(kGlyphs),
                          "odd.ini");
    EXPECT_EQ(odd->getCharSpacing(), 0.0f);
    EXPECT_EQ(odd->getUnderlineDistance(), 0.0f);
    EXPECT_NE(log.find("CharSpacing"), std::string::npos);
    EXPECT_NE(log.find("UnderlineDY"), std::string::npos);
    EXPECT_FLOAT_EQ(odd->getTextSize(u"AB").x, 8.0f + 2.0f + 0.5f + 6.0f);
}

TEST_F(FontTest, SizesTallerThanAScreenAreCut) {
    // The tallest glyph is 15 pixels: a scale of 4096 / 15 at most.
    const float most = aFont::MAX_TEXT_HEIGHT / 15.0f;
    const struct {
        float size;
        float scale;
        bool cut;
    } cases[] = {{1e30f, most, true},   {-1e30f, most, true},  {3e38f, most, true},
                 {1000.0f, most, true}, {-5000.0f, most, true}, {most, most, false},
                 {-aFont::MAX_TEXT_HEIGHT, most, false}, {2.0f, 2.0f, false}, {-300.0f, 20.0f, false}};
    for (const auto& c : cases) {
        const auto f = font(general("") + kGlyphs);
        log.clear();
        f->setSize(c.size);
        EXPECT_FLOAT_EQ(f->getScale(), c.scale) << c.size;
        EXPECT_EQ(f->getSize(), c.size);
        EXPECT_LE(f->getTextSize(u"B").y, aFont::MAX_TEXT_HEIGHT * 1.0001f) << c.size;
        EXPECT_EQ(log.find("aFont::setSize. Size ") != std::string::npos, c.cut) << c.size << "\n" << log;
    }
    // Said once per font, however often the size is set (callers set it for every drawing).
    const auto f = font(general("") + kGlyphs);
    log.clear();
    // Ten settings of the same oversized value log one line. The line gives the scale taken, 4096
    // / 15 ≈ 273.067.
    for (int i = 0; i < 10; ++i) f->setSize(1e30f);
    const std::string line = "aFont::setSize. Size 1e+30 is taller than a screen: scale 273.067 taken\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

TEST_F(FontTest, FontWithoutGlyphsScalesToZero) {
    // A description of another kind, a missing file and a file without glyphs: no height to scale to.
    const std::string paths[] = {put("font.fnt", general("") + kGlyphs), dir.folder() + "missing.ini",
                                 put("empty.ini", general(""))};
    for (const std::string& path : paths) {
        log.clear();
        aFont f(path.c_str());
        f.setSize(-30.0f);
        EXPECT_EQ(f.getScale(), 0.0f) << path;
        EXPECT_NE(log.find("aFont::setSize"), std::string::npos) << path;
        const aVector2 size = f.getTextSize(u"AB");
        EXPECT_EQ(size.x, 0.0f) << path;
        EXPECT_EQ(size.y, 0.0f) << path;
        EXPECT_TRUE(std::isfinite(size.x));
        f.drawText(10.0f, 10.0f, u"AB", aFont::CENTER_X | aFont::CENTER_Y);  // draws nothing, no crash
    }
    log.clear();
    // An empty description under a .txt name logs a line naming the file.
    aFont other(put("font.txt", "").c_str());
    EXPECT_NE(log.find("font.txt"), std::string::npos);  // the empty font says why
}

// Lines that are too short, not hexadecimal, negative, not numbers, not finite or wider than 16
// bits are dropped and logged. A code past 16 bits is dropped without a log line. When a code
// repeats, its last line wins. The tallest glyph, 'a' at 20, sets the native height.
TEST_F(FontTest, DescriptionLines) {
    const auto f = font(
        "[General]\nFormat16 = 565\nFormat32 = 1555\nTexture = glyphs.png\nCharSpacing = 0.5\n"
        "UnderlineDY = 12.5\nUnderlineThickness = 3\nUnderlineColor = ff00ff00\n"
        "[Charlist]\n"
        "41 = 1 2 3 4 0.5 0.75\n"
        "10041 = 9 9 9 9 9 9\n"   // beyond 16 bits: ignored, A stays
        "42 = 0 0 1 1 0 0\n"
        "42 = 5 6 7 8 1.5 2.5\n"  // the last line of a code counts
        "44 = 1 2 3\n"            // too few numbers
        "ZZ = 0 0 1 1 0 0\n"      // no hexadecimal code
        "45 = 0 0 -3 4 0 0\n"     // negative width
        "46 = 0 0 2 2 x 0\n"      // no number
        "0x61 = 0 0 2 20 0 0\n"   // 'a', the tallest
        "100000042 = 0 0 1 1 0 0\n"  // past 32 bits: ignored, not cut down to B
        "47 = 0 0 2 2 inf 0\n"     // no finite number
        "48 = 0 0 70000 2 0 0\n"   // beyond 16 bits
        "[KerningPairs]\n"
        "k1 = 41 42 -1.5\n"
        "k2 = 41 47 3\n"          // G has no glyph: skipped
        "k3 = 41\n");             // malformed
    EXPECT_EQ(f->getCharRect(0x41), (aRect{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(f->getCharDX(0x41), 0.5f);
    EXPECT_FLOAT_EQ(f->getCharDY(0x41), 0.75f);
    EXPECT_EQ(f->getCharRect(0x42), (aRect{5, 6, 7, 8}));
    EXPECT_FLOAT_EQ(f->getCharDX(0x42), 1.5f);
    EXPECT_FLOAT_EQ(f->getCharDY(0x42), 2.5f);
    for (uint32_t code : {0x44u, 0x45u, 0x46u, 0x47u, 0x48u, 0x10041u}) {
        EXPECT_EQ(f->getCharRect(code), aRect{}) << code;
        EXPECT_EQ(f->getCharDX(code), 0.0f) << code;
        EXPECT_EQ(f->getGlyph(code), nullptr) << code;
    }
    EXPECT_FLOAT_EQ(f->getNativeHeight(), 20.0f);
    EXPECT_FLOAT_EQ(f->getCharSpacing(), 0.5f);
    EXPECT_FLOAT_EQ(f->getUnderlineDistance(), 12.5f);
    EXPECT_FLOAT_EQ(f->getUnderlineThickness(), 3.0f);
    EXPECT_EQ(f->getUnderlineColor(), 0xFF00FF00u);
    // Only the A B pair survives. It is keyed by its second character, and B carries the kerning
    // flag.
    ASSERT_EQ(f->getKerningPairs().size(), 1u);
    EXPECT_EQ(f->getKerningPairs().begin()->first, 0x42u);
    EXPECT_EQ(f->getGlyph(0x42)->kerning, 1);
    EXPECT_EQ(f->getGlyph(0x41)->kerning, 0);
    // 3 + 0.75 + 0.5 for A, then 1.5 - 1.5 + 7 for B.
    EXPECT_FLOAT_EQ(f->getTextSize(u"AB").x, 4.25f + 7.0f);
    // Every bad line is logged with its text, and the formats were known.
    for (const char* line : {"44 = 1 2 3", "ZZ = 0 0 1 1 0 0", "45 = 0 0 -3 4 0 0", "46 = 0 0 2 2 x 0", "k3 = 41",
                             "47 = 0 0 2 2 inf 0", "48 = 0 0 70000 2 0 0"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(log.find("10041"), std::string::npos);
    EXPECT_EQ(log.find("Unknown texture format"), std::string::npos);
}

TEST_F(FontTest, TextureFormats) {
    // Known format numbers map to nonzero codes; anything else, 0 included, maps to 0.
    EXPECT_EQ(aFontDataLoaderINI::textureFormat(565), 23);
    EXPECT_EQ(aFontDataLoaderINI::textureFormat(1555), 25);
    EXPECT_EQ(aFontDataLoaderINI::textureFormat(4444), 26);
    EXPECT_EQ(aFontDataLoaderINI::textureFormat(8888), 21);
    EXPECT_EQ(aFontDataLoaderINI::textureFormat(777), 0);
    EXPECT_EQ(aFontDataLoaderINI::textureFormat(0), 0);

    const std::string path = put("odd.ini", "[General]\nFormat16 = 777\nFormat32 = 8888\nTexture = glyphs.png\n"
                                            "CharSpacing = 0\n" + std::string(kGlyphs));
    aFont f(path.c_str());
    // An unknown format is logged with the description's path, yet glyphs and measurement still
    // load.
    EXPECT_NE(log.find("aFont. Unknown texture format: " + path), std::string::npos);
    EXPECT_FLOAT_EQ(f.getTextSize(u"A").x, 8.0f);  // the font still loads
}

TEST_F(FontTest, DefaultsWithoutOptionalKeys) {
    // Without the optional keys: no underline distance, thickness 1, white underline and text,
    // size 1, no angle, and nothing logged.
    const auto f = font(general("") + kGlyphs);
    EXPECT_EQ(f->getUnderlineDistance(), 0.0f);
    EXPECT_EQ(f->getUnderlineThickness(), 1.0f);
    EXPECT_EQ(f->getUnderlineColor(), 0xFFFFFFFFu);
    EXPECT_EQ(f->getColor(), 0xFFFFFFFFu);
    EXPECT_EQ(f->getSize(), 1.0f);
    EXPECT_EQ(f->getAngle(), 0.0f);
    EXPECT_EQ(log.find("aFont."), std::string::npos);
}

// ---- drawing ----

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// The test font's texture: each glyph a solid block of its own colour, transparent around them.
fixtures::Bytes glyphTexture() {
    fixtures::Picture p{64, 16, std::vector<uint32_t>(64 * 16, 0)};
    const struct {
        int x, y, w, h;
        uint32_t color;
    } blocks[] = {{0, 0, 8, 10, kRed}, {8, 0, 6, 15, kGreen}, {14, 0, 7, 12, kBlue},
                  {21, 0, 9, 10, 0xFFFFFF00u}, {30, 0, 5, 3, 0xFFFF00FFu}};
    for (const auto& b : blocks) {
        for (int y = b.y; y < b.y + b.h; ++y) {
            for (int x = b.x; x < b.x + b.w; ++x) p.argb[static_cast<std::size_t>(y * 64 + x)] = b.color;
        }
    }
    return fixtures::pngRGBA(p);
}

// Keeps every primitive drawn, with its vertices.
class FontDevice : public SpriteDevice {
public:
    struct Prim {
        platform::Primitive type;
        std::vector<platform::PrimVertex> vertices;
    };
    void drawPrimitive(platform::Primitive type, const platform::PrimVertex* vertices, int count) override {
        prims.push_back({type, std::vector<platform::PrimVertex>(
                                   vertices, vertices + platform::primitiveVertexCount(type, count))});
        SpriteDevice::drawPrimitive(type, vertices, count);
    }
    std::vector<Prim> prims;
};

class FontDrawTest : public FontTest {
protected:
    // The device pointer is taken before the server takes ownership. The texture is written before
    // any font is made, so fonts find it. The scene is begun so that draws are accepted.
    void SetUp() override {
        FontTest::SetUp();
        auto owned = std::make_unique<FontDevice>();
        device = owned.get();
        server = std::make_unique<aGraphServer>(std::move(owned), 1024, 768, false, true, true);
        ASSERT_TRUE(fixtures::writeFile(dir.folder() + "glyphs.png", glyphTexture()));
        file_forgetDiskCache();
        ASSERT_TRUE(server->beginScene());
    }
    // Ends the scene and destroys the server before the base fixture stops the log capture.
    void TearDown() override {
        server->endScene();
        server.reset();
        FontTest::TearDown();
    }
    void clear() {
        device->sprites.clear();
        device->prims.clear();
    }

    // Built before the server and kept for the whole test; the server itself is made in SetUp.
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    FontDevice* device = nullptr;
};

TEST_F(FontDrawTest, FlagsPlaceTheText) {
    const auto f = font(general("") + kGlyphs);
    f->m_color = 0xC0FFEEDDu;
    // "AB" is 17.5 wide and 15 high.
    struct Case {
        uint32_t flags;
        float x, y;    // given
        float ax, ay;  // where A lands
    };
    // "AB" is 17.5 × 15. Centring gives (100 − 8.75, 200 − 7.5); right and bottom give (82.5,
    // 185). When both the right and centre-x flags are given, right wins, and likewise bottom over
    // centre-y. SNAP rounds halves upward, so 10.5 becomes 11 and −3.5 becomes −3, and it clamps
    // to the 16-bit range.
    const Case cases[] = {
        {0, 100.0f, 200.0f, 100.0f, 200.0f},
        {aFont::CENTER_X | aFont::CENTER_Y, 100.0f, 200.0f, 91.25f, 192.5f},
        {aFont::RIGHT | aFont::BOTTOM, 100.0f, 200.0f, 82.5f, 185.0f},
        {aFont::RIGHT | aFont::CENTER_X, 100.0f, 200.0f, 82.5f, 200.0f},  // 3 acts as 2
        {aFont::CENTER_Y | aFont::BOTTOM, 100.0f, 200.0f, 100.0f, 185.0f},
        {aFont::SNAP, 10.5f, -0.7f, 11.0f, 0.0f},
        {aFont::SNAP, -3.5f, 20.49f, -3.0f, 20.0f},
        {aFont::SNAP, 1e9f, -1e9f, 32767.0f, -32768.0f},
    };
    for (const Case& c : cases) {
        clear();
        f->drawText(c.x, c.y, u"AB", c.flags);
        ASSERT_EQ(device->sprites.size(), 2u) << c.flags;
        const platform::SpriteDraw& a = device->sprites[0].draw;
        EXPECT_FLOAT_EQ(a.x, c.ax) << c.flags;
        EXPECT_FLOAT_EQ(a.y, c.ay) << c.flags;
        EXPECT_EQ(a.srcX, 0.0f);
        EXPECT_EQ(a.srcWidth, 8.0f);
        EXPECT_EQ(a.srcHeight, 10.0f);
        EXPECT_EQ(a.scaleX, 1.0f);
        EXPECT_EQ(a.scaleY, 1.0f);
        EXPECT_EQ(a.centerX, 0.0f);  // turned about the glyph's top left
        EXPECT_EQ(a.centerY, 0.0f);
        EXPECT_EQ(a.angle, 0.0f);
        EXPECT_EQ(a.color, 0xC0FFEEDDu);
        const platform::SpriteDraw& b = device->sprites[1].draw;
        EXPECT_EQ(b.srcX, 8.0f);
        if ((c.flags & aFont::SNAP) == 0) {
            // B follows A by 11.5: A's 8 + 2 + 1 plus B's 0.5 before.
            EXPECT_FLOAT_EQ(b.x, c.ax + 11.5f) << c.flags;
        }
        EXPECT_FLOAT_EQ(b.y, a.y);
    }
    EXPECT_TRUE(device->prims.empty());

    clear();
    f->drawText(10.5f, 0.0f, u"AB", aFont::SNAP);
    // Only the start point is snapped: A lands at 11, but the pen keeps running from 10.5, so B
    // lands at 22.
    EXPECT_FLOAT_EQ(device->sprites[1].draw.x, 22.0f);  // the pen runs unsnapped: 10.5 + 11.5

    clear();
    f->setSize(-30.0f);
    f->drawText(100.0f, 200.0f, u"AV");
    ASSERT_EQ(device->sprites.size(), 2u);
    EXPECT_EQ(device->sprites[0].draw.scaleX, 2.0f);
    EXPECT_EQ(device->sprites[0].draw.scaleY, 2.0f);
    // At scale 2, V follows A by twice (8 + 2 + 1 + 2 − 2) = 22.
    EXPECT_FLOAT_EQ(device->sprites[1].draw.x, 100.0f + 2.0f * (11.0f + 2.0f - 2.0f));  // kerning scaled too
}

TEST_F(FontDrawTest, TurnedTextRunsUp) {
    const auto f = font(general("") + kGlyphs);
    // acos(0) is a quarter turn. The pen then runs toward smaller y, so each glyph lies above the
    // one before, and B sits 11.5 above the start.
    const float quarter = std::acos(0.0f);
    f->setAngle(quarter);
    f->drawText(100.0f, 200.0f, u"ABC");
    ASSERT_EQ(device->sprites.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const platform::SpriteDraw& g = device->sprites[i].draw;
        EXPECT_NEAR(g.x, 100.0f, 1e-4f);
        EXPECT_FLOAT_EQ(g.angle, quarter);
        if (i > 0) {
            EXPECT_LT(g.y, device->sprites[i - 1].draw.y);  // above the one before
        }
    }
    EXPECT_FLOAT_EQ(device->sprites[1].draw.y, 200.0f - 11.5f);

    // Right-aligned, the text ends at the point: it starts below it.
    clear();
    // Aligned right, the start moves 17.5 along the turned direction, down to y 217.5.
    f->drawText(100.0f, 200.0f, u"AB", aFont::RIGHT);
    EXPECT_FLOAT_EQ(device->sprites[0].draw.y, 217.5f);
    EXPECT_NEAR(device->sprites[0].draw.x, 100.0f, 1e-4f);
}

TEST_F(FontDrawTest, UnderscoreUnderlinesTheNextGlyph) {
    const auto f = font(general("UnderlineDY = 12\nUnderlineThickness = 2\nUnderlineColor = 0\n") + kGlyphs);
    f->m_color = 0xFF123456u;
    struct Case {
        std::u16string text;
        std::vector<float> glyphSources;  // srcX of each glyph drawn
        bool underlined;
        float left, right;  // of the band
    };
    // Pen after A: 100 + 8 + 2 + 1 = 111; B drawn at 111.5, pen after it 119.5.
    const Case cases[] = {
        {u"A_BC", {0.0f, 8.0f, 14.0f}, true, 110.5f, 120.0f},
        {u"A__BC", {0.0f, 8.0f, 14.0f}, true, 110.5f, 120.0f},
        {u"_A", {0.0f}, true, 99.5f, 112.5f},  // A is not first: its space before counts
        {u"AB_", {0.0f, 8.0f}, false, 0.0f, 0.0f},
        {u"_", {}, false, 0.0f, 0.0f},
        {u"A_\u4E00", {0.0f}, false, 0.0f, 0.0f},  // no glyph: nothing to underline
    };
    for (const Case& c : cases) {
        clear();
        f->drawText(100.0f, 200.0f, c.text);
        const std::string name(c.text.begin(), c.text.end());
        ASSERT_EQ(device->sprites.size(), c.glyphSources.size()) << name;
        for (std::size_t i = 0; i < c.glyphSources.size(); ++i) {
            EXPECT_EQ(device->sprites[i].draw.srcX, c.glyphSources[i]) << name;
        }
        ASSERT_EQ(device->prims.size(), c.underlined ? 1u : 0u) << name;
        if (!c.underlined) continue;
        const FontDevice::Prim& quad = device->prims[0];
        EXPECT_EQ(quad.type, platform::Primitive::TriangleStrip);
        ASSERT_EQ(quad.vertices.size(), 4u);
        // A band from F = 12 to F + T = 14 below the pen.
        const float expected[4][2] = {{c.left, 212.0f}, {c.right, 212.0f}, {c.left, 214.0f}, {c.right, 214.0f}};
        for (int v = 0; v < 4; ++v) {
            EXPECT_FLOAT_EQ(quad.vertices[static_cast<std::size_t>(v)].x, expected[v][0]) << name << " " << v;
            EXPECT_FLOAT_EQ(quad.vertices[static_cast<std::size_t>(v)].y, expected[v][1]) << name << " " << v;
            EXPECT_EQ(quad.vertices[static_cast<std::size_t>(v)].color, 0xFF123456u);  // 0: the font's colour
        }
    }
    // The band is measured from the pen in scaled pixels; its thickness is not scaled.
    clear();
    // At scale 2, "A_B" has its band from 122 − 0.5 to 139 + 0.5. It lies at y 200 + 2 × 12 = 224,
    // with its thickness still 2.
    f->setSize(2.0f);
    f->drawText(100.0f, 200.0f, u"A_B");
    ASSERT_EQ(device->prims.size(), 1u);
    EXPECT_FLOAT_EQ(device->prims[0].vertices[0].x, 121.5f);
    EXPECT_FLOAT_EQ(device->prims[0].vertices[0].y, 224.0f);
    EXPECT_FLOAT_EQ(device->prims[0].vertices[2].y, 226.0f);
    EXPECT_FLOAT_EQ(device->prims[0].vertices[1].x, 139.5f);

    // An explicit colour is used as given. Without a thickness key the band is 1 pixel high, 12 to
    // 13.
    const auto coloured = font(general("UnderlineDY = 12\nUnderlineColor = FF00FF00\n") + kGlyphs, "c.ini");
    clear();
    coloured->drawText(0.0f, 0.0f, u"_A");
    ASSERT_EQ(device->prims.size(), 1u);
    EXPECT_EQ(device->prims[0].vertices[0].color, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(device->prims[0].vertices[2].y, 13.0f);  // thickness 1 by default
}

TEST_F(FontDrawTest, FontsShareOnePrimitiveDrawer) {
    // g_fontCount counts live fonts, and g_fontGDI is the drawer they share. A second font reuses
    // the same drawer. The drawer goes back to null when the count returns to zero, which is
    // checked only if no fonts were alive before the test.
    const int before = g_fontCount;
    {
        const auto a = font(general("") + kGlyphs);
        aGDI* shared = g_fontGDI;
        ASSERT_NE(shared, nullptr);
        {
            const auto b = font(general("") + kGlyphs, "b.ini");
            EXPECT_EQ(g_fontGDI, shared);
            EXPECT_EQ(g_fontCount, before + 2);
        }
        EXPECT_EQ(g_fontGDI, shared);
    }
    EXPECT_EQ(g_fontCount, before);
    if (before == 0) {
        EXPECT_EQ(g_fontGDI, nullptr);
    }
}

// Counts draws and keeps nothing, so that drawing through it allocates nothing on its side.
class CountingDevice : public platform::RecordingDevice {
public:
    CountingDevice() : RecordingDevice(1024, 768) {}
    void drawSprite(const platform::Texture*, const platform::SpriteDraw&) override { ++sprites; }
    void drawPrimitive(platform::Primitive, const platform::PrimVertex*, int) override { ++primitives; }
    int sprites = 0;
    int primitives = 0;
};

TEST_F(FontTest, MeasuringAndDrawingAllocateNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "needs the sanitizer allocator";
    aApplication app;
    auto owned = std::make_unique<CountingDevice>();
    CountingDevice* device = owned.get();
    aGraphServer server(std::move(owned), 1024, 768, false, true, true);
    ASSERT_TRUE(fixtures::writeFile(dir.folder() + "glyphs.png", glyphTexture()));
    file_forgetDiskCache();
    const auto f = font(general("UnderlineDY = 12\n") + kGlyphs);
    const std::u16string text = u"A_VBC AV_A VA";
    ASSERT_TRUE(server.beginScene());
    // One warm-up draw before counting, so that first-use work falls outside the counted scope.
    f->drawText(1.0f, 2.0f, text, aFont::CENTER_X | aFont::BOTTOM | aFont::SNAP);  // warm
    const int sprites = device->sprites;
    float width = 0.0f;
    std::size_t allocations = 0;
    {
        alloc_counter::Scope counting;
        for (int i = 0; i < 10; ++i) {
            width += f->getTextSize(text).x;
            f->drawText(1.0f, 2.0f, text, aFont::CENTER_X | aFont::BOTTOM | aFont::SNAP);
        }
        allocations = counting.count();
    }
    server.endScene();
    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(width, 0.0f);
    // The ten counted draws plus the warm-up make 11. The two underscores give two bands per draw.
    EXPECT_EQ(device->sprites, sprites * 11);
    EXPECT_EQ(device->primitives, 2 * 11);
}

// ---- on the OpenGL device ----

TEST_F(FontTest, GlyphsAndUnderlineOnScreen) {
    constexpr int W = 64;
    constexpr int H = 48;
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    try {
        // The OpenGL server throws a uint32_t code when no device can be made; the test then fails
        // with the code and the log.
        server = std::make_unique<aGraphServer>(W, H, false, true, "tests", 0, true, false);
    } catch (uint32_t code) {
        FAIL() << "no OpenGL device: " << std::hex << code << "\n" << log;
    }
    constexpr uint32_t kBackground = 0xFF203040u;
    server->setClearColor(kBackground);
    ASSERT_TRUE(fixtures::writeFile(dir.folder() + "glyphs.png", glyphTexture()));
    file_forgetDiskCache();
    {
        const auto f = font(general("UnderlineDY = 12\nUnderlineThickness = 2\nUnderlineColor = FF00FFFF\n") +
                            kGlyphs);
        ASSERT_TRUE(server->beginScene());
        f->drawText(10.0f, 20.0f, u"A_C");  // A at (10, 20); C at (21, 20), underlined on rows 32 and 33
        server->endScene();
    }
    std::vector<uint32_t> pixels(static_cast<std::size_t>(W * H));
    ASSERT_TRUE(server->getDevice()->readPixels(0, 0, W, H, pixels.data()));
    // The alpha bits are forced to opaque, so the comparisons ignore the alpha value read back.
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * W + x)] | 0xFF000000u; };
    // A is an 8 × 10 red block from (10, 20), with background one pixel around it. C starts at 10
    // + 8 + 2 + 1 = 21, is 7 wide and 12 high, rows 20 to 31. The band fills rows 32 and 33 from x
    // 21 through at least 29.
    for (int y = 19; y <= 30; ++y) {
        for (int x = 9; x <= 18; ++x) {
            const bool inside = x >= 10 && x < 18 && y >= 20 && y < 30;
            EXPECT_EQ(at(x, y), inside ? kRed : kBackground) << x << "," << y;
        }
    }
    for (int x = 21; x < 28; ++x) {
        EXPECT_EQ(at(x, 20), kBlue) << x;
        EXPECT_EQ(at(x, 31), kBlue) << x;  // C is 12 high
    }
    for (int x = 21; x <= 29; ++x) {
        EXPECT_EQ(at(x, 31), x < 28 ? kBlue : kBackground) << x;
        EXPECT_EQ(at(x, 32), 0xFF00FFFFu) << x;
        EXPECT_EQ(at(x, 33), 0xFF00FFFFu) << x;
        EXPECT_EQ(at(x, 34), kBackground) << x;
    }
    EXPECT_EQ(at(21, 35), kBackground);
}

}  // namespace

// The description names its texture through "..". The path check logs the path and the font keeps
// no texture, though measuring still works.
TEST_F(FontDrawTest, TextureOutsideTheGameFoldersIsNotRead) {
    // The picture exists, but the description reaches it through "..": the font keeps no texture.
    std::filesystem::create_directories(dir.folder() + "fonts");
    const std::string path = dir.folder() + "fonts/up.ini";
    std::ofstream(path, std::ios::binary) << "[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = ../glyphs.png\n"
                                          << kGlyphs;
    file_forgetDiskCache();
    aFont font(path.c_str());
    EXPECT_EQ(font.getTexture(), nullptr);
    EXPECT_NE(log.find("file_isSafeDataPath. Path leaves the game folders, ignored: ../glyphs.png"), std::string::npos);
    EXPECT_GT(font.getTextSize(u"A").x, 0.0f);
}
