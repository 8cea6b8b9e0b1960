#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// Float-to-integer conversions of the game layer. A plain cast is undefined for NaN and for values
// outside the target type, which damaged saves and extreme zooms produce; these give 0 for NaN and
// the nearest end of the target's range beyond it, and otherwise truncate toward zero.
template <typename T, typename F>
inline T c_truncSatT(F value) {
    static_assert(std::is_integral_v<T>, "an integer target");
    constexpr T lo = std::numeric_limits<T>::min();
    constexpr T hi = std::numeric_limits<T>::max();
    // One comparison for the usual case; NaN fails both and lands in the first branch.
    if (!(value > static_cast<F>(lo))) return value == value ? lo : T(0);
    if (value >= static_cast<F>(hi)) return hi;
    return static_cast<T>(value);
}
template <typename T>
inline T c_truncSat(double value) {
    return c_truncSatT<T, double>(value);
}
template <typename T>
inline T c_truncSat(float value) {
    return c_truncSatT<T, float>(value);
}

// A colour byte: truncated, NaN 0, clamped to 0..255.
inline uint8_t c_colorByte(double value) {
    const int32_t v = c_truncSat<int32_t>(value);
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The colour with its alpha byte replaced by trunc(alpha byte x alpha), clamped to 0..255; the other
// bytes stay as they are.
inline uint32_t c_colorWithAlpha(uint32_t argb, float alpha) {
    const float a = static_cast<float>(argb >> 24) * alpha;
    return (argb & 0x00FFFFFFu) | (static_cast<uint32_t>(c_colorByte(a)) << 24);
}
