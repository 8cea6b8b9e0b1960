#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The place of the first zero byte among the 16 bytes at p, or 16. The caller knows they are there.
[[gnu::always_inline]] inline size_t payload_zeroByteIn16(const uint8_t* p) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
    return zeros != 0 ? static_cast<size_t>(std::countr_zero(zeros)) : 16;
#else
    return payload_zeroUnitAt<1>(p, 16);
#endif
}

// The whole search, out of line: a text longer than 15 bytes or one near the end of its range.
size_t payload_zeroByteAtFar(const uint8_t* p, size_t n);

// Where the first zero byte of p[0, n) is, or n. Most saved texts end within their first 16 bytes:
// those are looked at in place, without a call.
[[gnu::always_inline]] inline size_t payload_zeroByteAt(const uint8_t* p, size_t n) {
    if (n >= 16) [[likely]] {
        const size_t at = payload_zeroByteIn16(p);
        if (at < 16) [[likely]] return at;
    }
    return payload_zeroByteAtFar(p, n);
}
