#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gfx/a_font.h"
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

std::string general(const char* underline) {
    return std::string("[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = glyphs.png\nCharSpacing = 1\n") +
           underline;
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override { log_setCapture(&log); }
    void TearDown() override {
        log_setCapture(nullptr);
        file_forgetDiskCache();
    }

    // Writes the description into the test folder and returns its path.
    std::string put(const std::string& name, const std::string& text) {
        const std::string path = dir.folder() + name;
        std::ofstream(path, std::ios::binary) << text;
        file_forgetDiskCache();
        return path;
    }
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

TEST_F(FontTest, SizeScalesEveryDistance) {
    const auto f = font(general("") + kGlyphs);
    EXPECT_FLOAT_EQ(f->getNativeHeight(), 15.0f);
    f->setSize(-30.0f);  // 30 pixels high on a tallest glyph of 15
    EXPECT_FLOAT_EQ(f->getScale(), 2.0f);
    EXPECT_FLOAT_EQ(f->getTextSize(u"AV").x, 40.0f);
    EXPECT_FLOAT_EQ(f->getTextSize(u"AV").y, 30.0f);
    f->setSize(0.5f);
    EXPECT_FLOAT_EQ(f->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(f->getTextSize(u"AV").x, 10.0f);
    f->setSize(0.0f);
    EXPECT_FLOAT_EQ(f->getTextSize(u"AV").x, 0.0f);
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
    aFont other(put("font.txt", "").c_str());
    EXPECT_NE(log.find("font.txt"), std::string::npos);  // the empty font says why
}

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
    for (uint32_t code : {0x44u, 0x45u, 0x46u, 0x47u, 0x10041u}) {
        EXPECT_EQ(f->getCharRect(code), aRect{}) << code;
        EXPECT_EQ(f->getCharDX(code), 0.0f) << code;
        EXPECT_EQ(f->getGlyph(code), nullptr) << code;
    }
    EXPECT_FLOAT_EQ(f->getNativeHeight(), 20.0f);
    EXPECT_FLOAT_EQ(f->getCharSpacing(), 0.5f);
    EXPECT_FLOAT_EQ(f->getUnderlineDistance(), 12.5f);
    EXPECT_FLOAT_EQ(f->getUnderlineThickness(), 3.0f);
    EXPECT_EQ(f->getUnderlineColor(), 0xFF00FF00u);
    ASSERT_EQ(f->getKerningPairs().size(), 1u);
    EXPECT_EQ(f->getKerningPairs().begin()->first, 0x42u);
    EXPECT_EQ(f->getGlyph(0x42)->kerning, 1);
    EXPECT_EQ(f->getGlyph(0x41)->kerning, 0);
    // 3 + 0.75 + 0.5 for A, then 1.5 - 1.5 + 7 for B.
    EXPECT_FLOAT_EQ(f->getTextSize(u"AB").x, 4.25f + 7.0f);
    // Every bad line is logged with its text, and the formats were known.
    for (const char* line : {"44 = 1 2 3", "ZZ = 0 0 1 1 0 0", "45 = 0 0 -3 4 0 0", "46 = 0 0 2 2 x 0", "k3 = 41"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(log.find("10041"), std::string::npos);
    EXPECT_EQ(log.find("Unknown texture format"), std::string::npos);
}

TEST_F(FontTest, TextureFormats) {
    EXPECT_EQ(aFontDataLoaderINI::textureFormat(565), 23);
    EXPECT_EQ(aFontDataLoaderINI::textureFormat(1555), 25);
    EXPECT_EQ(aFontDataLoaderINI::textureFormat(4444), 26);
    EXPECT_EQ(aFontDataLoaderINI::textureFormat(8888), 21);
    EXPECT_EQ(aFontDataLoaderINI::textureFormat(777), 0);
    EXPECT_EQ(aFontDataLoaderINI::textureFormat(0), 0);

    const std::string path = put("odd.ini", "[General]\nFormat16 = 777\nFormat32 = 8888\nTexture = glyphs.png\n"
                                            "CharSpacing = 0\n" + std::string(kGlyphs));
    aFont f(path.c_str());
    EXPECT_NE(log.find("aFont. Unknown texture format: " + path), std::string::npos);
    EXPECT_FLOAT_EQ(f.getTextSize(u"A").x, 8.0f);  // the font still loads
}

TEST_F(FontTest, DefaultsWithoutOptionalKeys) {
    const auto f = font(general("") + kGlyphs);
    EXPECT_EQ(f->getUnderlineDistance(), 0.0f);
    EXPECT_EQ(f->getUnderlineThickness(), 1.0f);
    EXPECT_EQ(f->getUnderlineColor(), 0xFFFFFFFFu);
    EXPECT_EQ(f->getColor(), 0xFFFFFFFFu);
    EXPECT_EQ(f->getSize(), 1.0f);
    EXPECT_EQ(f->getAngle(), 0.0f);
    EXPECT_EQ(log.find("aFont."), std::string::npos);
}

}  // namespace
