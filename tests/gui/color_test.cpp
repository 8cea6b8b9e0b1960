#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "gui_color.h"

namespace {

using GUI::ColorByte;
using GUI::PackColor;
using GUI::UnpackColor;
using GUI::WhiteColor;

TEST(ColorTest, ColorByteRoundsAndHoldsAtTheEnds) {
    const struct {
        float value;
        uint32_t byte;
    } cases[] = {
        {0.0f, 0},       {-0.5f, 0},     {NAN, 0},          {1.0f, 255},      {7.0f, 255},
        {0.5f, 128},     {0.4f, 102},    {1.0f / 255, 1},   {0.001f, 0},      {0.999f, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorByte(c.value), c.byte) << c.value;
}

TEST(ColorTest, UnpackScalesEachByteByTheReciprocalOf255) {
    // The stored floats are byte x (1/255): for some bytes (125 here) that differs in the last bit
    // from byte / 255, and a faded colour can land on the other side of a rounding tie.
    float rgba[4];
    UnpackColor(0x7D3F00FFu, rgba);
    constexpr float k = 1.0f / 255.0f;
    EXPECT_EQ(rgba[0], 63.0f * k);
    EXPECT_EQ(rgba[1], 0.0f);
    EXPECT_EQ(rgba[2], 1.0f);
    EXPECT_EQ(rgba[3], 125.0f * k);
    EXPECT_EQ(PackColor(rgba, rgba[3] * 0.02f), 0x033F00FFu);
}

TEST(ColorTest, PackUndoesUnpackAndTakesAnOtherAlpha) {
    for (const uint32_t argb : {0x00000000u, 0xFFFFFFFFu, 0x80123456u, 0x01FEFD02u, 0x7F7F8081u}) {
        float rgba[4];
        UnpackColor(argb, rgba);
        EXPECT_EQ(PackColor(rgba), argb) << std::hex << argb;
        EXPECT_EQ(PackColor(rgba, 0.5f), 0x80000000u | (argb & 0xFFFFFFu)) << std::hex << argb;
    }
    EXPECT_EQ(WhiteColor(0.4f), 0x66FFFFFFu);
    EXPECT_EQ(WhiteColor(NAN), 0x00FFFFFFu);
}

}  // namespace
