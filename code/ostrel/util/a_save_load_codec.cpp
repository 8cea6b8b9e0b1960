#include "util/a_save_load_codec.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(SAVE_SCRAMBLE_MODULUS >= 1 && SAVE_SCRAMBLE_MODULUS <= 256);

namespace {

inline uint8_t patternAt(size_t pos) {
    return static_cast<uint8_t>((pos % SAVE_SCRAMBLE_MODULUS) ^ SAVE_SCRAMBLE_KEY);
}

// The checksum of data[0, checked) and the scramble of the same bytes, in one backward pass.
// `unscramble`: the bytes are scrambled on entry and the checksum is taken of the plain bytes
// (load); otherwise the checksum is taken first and the bytes are scrambled afterwards (save).
template <bool unscramble>
uint32_t checksumAndScramble(uint8_t* data, size_t checked) {
    uint32_t x = 0;
    uint32_t sum = 0;
    size_t pos = checked;

#if defined(__SSE2__)
    constexpr bool fastPattern = SAVE_SCRAMBLE_MODULUS == 256;
    if constexpr (fastPattern) {
        // Bytes above the last multiple of 16 one at a time, then whole 16-byte blocks whose first
        // position is a multiple of 16, so that the block at b scrambles with pattern[(b / 16) % 16].
        const size_t blocksEnd = checked & ~static_cast<size_t>(15);
        while (pos > blocksEnd) {
            --pos;
            uint8_t b = data[pos];
            if constexpr (unscramble) {
                b ^= patternAt(pos);
                data[pos] = b;
            } else {
                data[pos] = b ^ patternAt(pos);
            }
            x ^= b;
            sum += x;
        }

        alignas(16) uint8_t table[256];
        for (size_t i = 0; i < 256; ++i) {
            table[i] = patternAt(i);
        }
        const __m128i zero = _mm_setzero_si128();
        __m128i carry = _mm_set1_epi8(static_cast<char>(x));  // x of the byte after the block
        __m128i total = zero;                                 // two 64-bit partial sums
        while (pos >= 16) {
            pos -= 16;
            const __m128i pattern = _mm_load_si128(reinterpret_cast<const __m128i*>(table + (pos & 0xF0)));
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
            if constexpr (unscramble) {
                v = _mm_xor_si128(v, pattern);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(data + pos), v);
            } else {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(data + pos), _mm_xor_si128(v, pattern));
            }
            // Suffix XOR inside the block: lane i = v[i] ^ v[i+1] ^ ... ^ v[15].
            __m128i s = _mm_xor_si128(v, _mm_srli_si128(v, 1));
            s = _mm_xor_si128(s, _mm_srli_si128(s, 2));
            s = _mm_xor_si128(s, _mm_srli_si128(s, 4));
            s = _mm_xor_si128(s, _mm_srli_si128(s, 8));
            // Lane i of x is the running value at position pos + i; the byte sums go through SAD.
            total = _mm_add_epi64(total, _mm_sad_epu8(_mm_xor_si128(s, carry), zero));
            // The block's own XOR (lane 0) spread to every lane joins the carry.
            __m128i lane0 = _mm_unpacklo_epi8(s, s);
            lane0 = _mm_shufflelo_epi16(lane0, 0);
            lane0 = _mm_shuffle_epi32(lane0, 0);
            carry = _mm_xor_si128(carry, lane0);
        }
        sum += static_cast<uint32_t>(_mm_cvtsi128_si32(total)) +
               static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(total, total)));
        return sum;
    }
#endif

    while (pos > 0) {
        --pos;
        uint8_t b = data[pos];
        if constexpr (unscramble) {
            b ^= patternAt(pos);
            data[pos] = b;
        } else {
            data[pos] = b ^ patternAt(pos);
        }
        x ^= b;
        sum += x;
    }
    return sum;
}

inline void putU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

void save_sealImage(uint8_t* image, size_t size) {
    if (image == nullptr || size < SAVE_CHECKSUM_SIZE) {
        return;
    }
    const size_t checked = size - SAVE_CHECKSUM_SIZE;
    putU32(image + checked, checksumAndScramble<false>(image, checked));
    save_scrambleBytewise(image + checked, SAVE_CHECKSUM_SIZE, checked);
}

bool save_openImage(uint8_t* image, size_t size) {
    if (image == nullptr || size < SAVE_CHECKSUM_SIZE) {
        return false;
    }
    const size_t checked = size - SAVE_CHECKSUM_SIZE;
    const uint32_t sum = checksumAndScramble<true>(image, checked);
    save_scrambleBytewise(image + checked, SAVE_CHECKSUM_SIZE, checked);
    const uint8_t* p = image + checked;
    const uint32_t stored = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                            static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return stored == sum;
}

uint32_t save_checksumBytewise(const uint8_t* data, size_t size) {
    uint8_t x = 0;
    uint32_t sum = 0;
    for (size_t i = size; i > 0; --i) {
        x ^= data[i - 1];
        sum += x;
    }
    return sum;
}

void save_scrambleBytewise(uint8_t* data, size_t size, size_t firstPosition) {
    for (size_t i = 0; i < size; ++i) {
        data[i] ^= patternAt(firstPosition + i);
    }
}
