#pragma once

#include <limits>
#include <type_traits>

// A floating-point value as an integer, rounded towards zero as a cast does, but defined for every
// value: NaN gives 0, and a value beyond the integer type's range gives the nearer limit (a plain
// cast of those is undefined behaviour).
template <typename Int, typename Float>
constexpr Int a_saturateCast(Float value) {
    static_assert(std::is_integral_v<Int> && std::is_floating_point_v<Float>);
    constexpr Int lowest = std::numeric_limits<Int>::min();
    constexpr Int highest = std::numeric_limits<Int>::max();
    if (value != value) {
        return 0;
    }
    if (value <= static_cast<Float>(lowest)) {
        return lowest;
    }
    // The limit as a float may round up past it (2^31 for int32): every value from there saturates.
    if (value >= static_cast<Float>(highest)) {
        return highest;
    }
    return static_cast<Int>(value);
}
