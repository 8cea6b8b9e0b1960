#pragma once

#include <cstdint>

namespace GUI {

// Widgets keep each colour as four unit floats (red, green, blue, alpha) and hand packed ARGB to
// the drawing calls; these are the one way between the two forms.

// The colour byte of a 0..1 value: 255 at 1 or more, 0 at 0 or less, else value * 255 + 0.5 cut.
uint32_t ColorByte(float value);
// Unit float colour components from packed ARGB (each byte times 1/255).
void UnpackColor(uint32_t argb, float (&rgba)[4]);
// Packed ARGB from unit floats with the colour byte rule.
uint32_t PackColor(const float (&rgba)[4]);
// The same with the given alpha in place of the colour's own.
uint32_t PackColor(const float (&rgba)[4], float alpha);
// Opaque-white colour with the given alpha (an untinted draw).
uint32_t WhiteColor(float alpha);

}  // namespace GUI
