/*
 * Tests a text font built on a recording device, which records each device call by name. Each
 * visible glyph is drawn as one sprite, and a character the face lacks is drawn and measured as
 * '?'. Measured width grows with the text, and drawing puts back the blend, colour-op and filter
 * state it found. The font's texture lives only as long as the font.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/pf_recording_device.h"
#include "platform/pf_text_font.h"

namespace {

class TextFontOnRecording : public ::testing::Test {
protected:
    void SetUp() override {
        desc.height = -16;
        desc.weight = 700;
        desc.faceName = "Arial";
        font = platform::createTextFont(device, desc, reason);
        ASSERT_NE(font, nullptr) << reason;
    }
    platform::RecordingDevice device{1024, 768};
    platform::FontDesc desc;
    std::string reason;
    std::unique_ptr<platform::TextFont> font;
};

TEST_F(TextFontOnRecording, DrawsEveryGlyphThroughTheSpritePath) {
    // Clearing here means only this draw's sprites are counted, not calls made while the font was
    // created.
    device.calls.clear();
    const std::u16string cyrillic = u"Привет, мир";  // the context menu's texts are Cyrillic
    font->draw(cyrillic.data(), cyrillic.size(), 0, 0, 200, 20, 0xFFFFFFFF, false);
    EXPECT_EQ(device.count("sprite"), 10);  // the blank has no picture
    device.calls.clear();
    const std::u16string unknown = u"\u4E2D";  // not in the face's set: drawn as '?'
    font->draw(unknown.data(), unknown.size(), 0, 0, 200, 20, 0xFFFFFFFF, false);
    EXPECT_EQ(device.count("sprite"), 1);
    EXPECT_EQ(font->measure(unknown.data(), 1), font->measure(u"?", 1));
}

TEST_F(TextFontOnRecording, MeasuresAndKeepsTheDeviceState) {
    EXPECT_LT(font->measure(u"ab", 2), font->measure(u"abc", 3));
    EXPECT_EQ(font->measure(u"", 0), 0);
    EXPECT_GE(font->lineHeight(), 16);
    EXPECT_LE(font->lineHeight(), 24);

    device.setBlend(1);
    device.setColorOp(3);
    device.setFilter(false);
    // Cleared after the three setters so that calls.front() is the font's own first call, not the
    // setBlend(1) above.
    device.calls.clear();
    font->draw(u"fps", 3, 10, 10, 120, 20, 0xFFFFFFFF, false);
    // Text is drawn normally blended, modulated and filtered, then the state is given back.
    EXPECT_EQ(device.calls.front(), "blend 0");
    EXPECT_EQ(device.blend(), 1);
    EXPECT_EQ(device.colorOp(), 3);
    EXPECT_FALSE(device.filter());
}

TEST(TextFont, ReleasesItsAtlas) {
    platform::RecordingDevice device{64, 64};
    platform::FontDesc desc;
    desc.height = -15;
    desc.weight = 700;
    desc.faceName = "No Such Face: bold";  // pattern syntax in a name is taken literally
    std::string reason;
    {
        auto font = platform::createTextFont(device, desc, reason);
        ASSERT_NE(font, nullptr) << reason;
        // One live texture while the font exists, and none once it leaves this scope.
        EXPECT_EQ(device.liveTextures, 1);
    }
    EXPECT_EQ(device.liveTextures, 0);
    // A height this large must make creation fail and return null.
    desc.height = 100000;
    EXPECT_EQ(platform::createTextFont(device, desc, reason), nullptr);
}

}  // namespace
