// Bitmap font descriptions (".ini": General, Charlist, KerningPairs): the input is "Fonts/f.ini",
// beside the picture "glyphs.png" that a Texture key may name. The font is read, sized, measured
// and drawn on the recording device.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_pictures.h"
#include "fuzz_support.h"
#include "gfx/a_font.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initGraphics();
    static const bool pictures = [] {
        fuzz::putFile("Fonts/glyphs.png", {reinterpret_cast<const char*>(fuzz::kPng), sizeof fuzz::kPng});
        return true;
    }();
    (void)pictures;
    fuzz::clearLog();
    fuzz::putFile("Fonts/f.ini", std::string_view(reinterpret_cast<const char*>(data), size));

    aFont font("home:Fonts/f.ini");
    static const char16_t kText[] = {u'A', u'V', u'_', u' ', u'B', 0x0416, 0xD83D, 0xDE00, u'x'};
    const std::u16string_view text(kText, sizeof kText / sizeof kText[0]);
    (void)font.getTextSize(text);
    font.setSize(-24.0f);
    font.setAngle(0.3f);
    (void)font.getTextSize(text);
    font.drawText(100.0f, 100.0f, text, aFont::RIGHT | aFont::BOTTOM | aFont::SNAP);
    font.setSize(2.0f);
    font.drawText(-5.0f, 700.0f, u"A", aFont::CENTER_X);
    for (uint32_t code : {0x41u, 0x5Fu, 0xFFFFu, 0x10000u}) {
        (void)font.getCharRect(code);
        (void)font.getCharDX(code);
        (void)font.getCharDY(code);
    }
    return 0;
}
