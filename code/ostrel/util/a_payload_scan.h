#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Where the first zero unit of the `units` little-endian units of UnitBytes bytes at p is, or
// `units`. A word at a time: saved names and texts mostly end within their first words. For the
// payload reader and for readers that walk records in place.
template <size_t UnitBytes>
[[gnu::always_inline]] inline size_t payload_zeroUnitAt(const uint8_t* p, size_t units) {
    static_assert(UnitBytes == 1 || UnitBytes == 2);
    constexpr size_t PER_WORD = 8 / UnitBytes;
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t ONES = ~uint64_t{0} / ((uint64_t{1} << (8 * UnitBytes)) - 1);  // 1 in every unit
        constexpr uint64_t HIGHS = ONES << (8 * UnitBytes - 1);
        for (; i + PER_WORD <= units; i += PER_WORD) {
            uint64_t word;
            std::memcpy(&word, p + i * UnitBytes, 8);
            // The lowest flagged unit is the first zero one (a flag above it may be false).
            const uint64_t zeros = (word - ONES) & ~word & HIGHS;
            if (zeros != 0) return i + static_cast<size_t>(std::countr_zero(zeros)) / (8 * UnitBytes);
        }
    }
    for (; i < units; ++i) {
        bool zero = true;
        for (size_t b = 0; b < UnitBytes; ++b) zero = zero && p[i * UnitBytes + b] == 0;
        if (zero) return i;
    }
    return units;
}

inline size_t payload_zeroByteAt(const uint8_t* p, size_t n) {
    return payload_zeroUnitAt<1>(p, n);
}
