/*
 * Converts between the four unit floats widgets keep per colour and the packed ARGB the drawing
 * calls take. Every float-to-byte step goes through ColorByte, which clamps, maps NaN to 0 and
 * rounds.
 */
#include "gui_color.h"

namespace GUI {

uint32_t ColorByte(float value) {
    if (value >= 1.0f) return 255;
    if (value <= 0.0f || value != value) return 0;
    // Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

void UnpackColor(uint32_t argb, float (&rgba)[4]) {
    constexpr float k = 1.0f / 255.0f;
    rgba[0] = static_cast<float>((argb >> 16) & 0xFF) * k;
    rgba[1] = static_cast<float>((argb >> 8) & 0xFF) * k;
    rgba[2] = static_cast<float>(argb & 0xFF) * k;
    rgba[3] = static_cast<float>(argb >> 24) * k;
}

uint32_t PackColor(const float (&rgba)[4]) {
    return PackColor(rgba, rgba[3]);
}

uint32_t PackColor(const float (&rgba)[4], float alpha) {
    return ColorByte(alpha) << 24 | ColorByte(rgba[0]) << 16 | ColorByte(rgba[1]) << 8 | ColorByte(rgba[2]);
}

uint32_t WhiteColor(float alpha) {
    return ColorByte(alpha) << 24 | 0xFFFFFFu;
}

}  // namespace GUI
