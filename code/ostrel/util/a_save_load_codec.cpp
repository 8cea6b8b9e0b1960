#include "util/a_save_load_codec.h"

#include "util/a_payload.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define SAVE_CODEC_X86 1
#endif

static_assert(SAVE_SCRAMBLE_MODULUS >= 1 && SAVE_SCRAMBLE_MODULUS <= 256);

namespace {

inline uint8_t patternAt(size_t pos) {
    return static_cast<uint8_t>((pos % SAVE_SCRAMBLE_MODULUS) ^ SAVE_SCRAMBLE_KEY);
}

// One byte of the backward pass at position pos.
template <bool unscramble>
inline void stepByte(uint8_t* data, size_t pos, uint32_t& x, uint32_t& sum) {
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

#if defined(SAVE_CODEC_X86)

// The scramble pattern of positions 0..255; a block that starts at a multiple of its width w takes
// table[pos % 256 .. + w) (the modulus is 256, so the pattern repeats every 256 bytes).
struct PatternTable {
    alignas(32) uint8_t bytes[256];
    PatternTable() {
        for (size_t i = 0; i < 256; ++i) {
            bytes[i] = patternAt(i);
        }
    }
};
const PatternTable g_pattern;

// The blocks: the checksum is a suffix XOR scan (x at position i is the XOR of bytes i..end) whose
// values are summed. Inside a block the scan is done with byte shifts, the x of the bytes after the
// block is XORed in as a broadcast carry, and the sums of the bytes come from SAD against zero.

template <bool unscramble>
__attribute__((target("sse2"))) uint32_t blocks16(uint8_t* data, size_t pos, uint32_t x) {
    const __m128i zero = _mm_setzero_si128();
    __m128i carry = _mm_set1_epi8(static_cast<char>(x));
    __m128i total = zero;
    while (pos >= 16) {
        pos -= 16;
        const __m128i pattern = _mm_load_si128(reinterpret_cast<const __m128i*>(g_pattern.bytes + (pos & 0xF0)));
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        if constexpr (unscramble) {
            v = _mm_xor_si128(v, pattern);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(data + pos), v);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(data + pos), _mm_xor_si128(v, pattern));
        }
        __m128i s = _mm_xor_si128(v, _mm_srli_si128(v, 1));
        s = _mm_xor_si128(s, _mm_srli_si128(s, 2));
        s = _mm_xor_si128(s, _mm_srli_si128(s, 4));
        s = _mm_xor_si128(s, _mm_srli_si128(s, 8));
        total = _mm_add_epi64(total, _mm_sad_epu8(_mm_xor_si128(s, carry), zero));
        __m128i lane0 = _mm_unpacklo_epi8(s, s);
        lane0 = _mm_shufflelo_epi16(lane0, 0);
        carry = _mm_xor_si128(carry, _mm_shuffle_epi32(lane0, 0));
    }
    return static_cast<uint32_t>(_mm_cvtsi128_si32(total)) +
           static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(total, total)));
}

template <bool unscramble>
__attribute__((target("avx2"))) uint32_t blocks32(uint8_t* data, size_t pos, uint32_t x) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i carry = _mm256_set1_epi8(static_cast<char>(x));
    __m256i total = zero;
    while (pos >= 32) {
        pos -= 32;
        const __m256i pattern = _mm256_load_si256(reinterpret_cast<const __m256i*>(g_pattern.bytes + (pos & 0xE0)));
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos));
        if constexpr (unscramble) {
            v = _mm256_xor_si256(v, pattern);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + pos), v);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + pos), _mm256_xor_si256(v, pattern));
        }
        // The scan inside each 16-byte half, then the upper half's total into every lower lane.
        __m256i s = _mm256_xor_si256(v, _mm256_srli_si256(v, 1));
        s = _mm256_xor_si256(s, _mm256_srli_si256(s, 2));
        s = _mm256_xor_si256(s, _mm256_srli_si256(s, 4));
        s = _mm256_xor_si256(s, _mm256_srli_si256(s, 8));
        const __m256i upper = _mm256_permute2x128_si256(s, s, 0x81);  // low half = upper half, high = 0
        s = _mm256_xor_si256(s, _mm256_shuffle_epi8(upper, zero));
        total = _mm256_add_epi64(total, _mm256_sad_epu8(_mm256_xor_si256(s, carry), zero));
        carry = _mm256_xor_si256(carry, _mm256_broadcastb_epi8(_mm256_castsi256_si128(s)));
    }
    const __m128i sum2 = _mm_add_epi64(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(sum2)) +
           static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sum2, sum2)));
}

size_t g_widthLimit = 0;

size_t blockWidth() {
    static const size_t widest = __builtin_cpu_supports("avx2") ? 32 : 16;
    return g_widthLimit != 0 && g_widthLimit < widest ? g_widthLimit : widest;
}

#endif

// The checksum of data[0, checked) and the scramble of the same bytes, in one backward pass.
// `unscramble`: the bytes are scrambled on entry and the checksum is taken of the plain bytes
// (load); otherwise the checksum is taken first and the bytes are scrambled afterwards (save).
template <bool unscramble>
uint32_t checksumAndScramble(uint8_t* data, size_t checked) {
    uint32_t x = 0;
    uint32_t sum = 0;
    size_t pos = checked;
#if defined(SAVE_CODEC_X86)
    if constexpr (SAVE_SCRAMBLE_MODULUS == 256) {
        // The bytes above the last multiple of the block width one at a time, then whole blocks
        // that each start at a multiple of their width.
        const size_t width = blockWidth();
        const size_t blocksEnd = checked & ~(width - 1);
        while (pos > blocksEnd) {
            stepByte<unscramble>(data, --pos, x, sum);
        }
        if (width == 32) {
            return sum + blocks32<unscramble>(data, pos, x);
        }
        if (width == 16) {
            return sum + blocks16<unscramble>(data, pos, x);
        }
    }
#endif
    while (pos > 0) {
        stepByte<unscramble>(data, --pos, x, sum);
    }
    return sum;
}

}  // namespace

void save_limitBlockWidth(size_t width) {
#if defined(SAVE_CODEC_X86)
    g_widthLimit = width;
#else
    (void)width;
#endif
}

void save_sealImage(uint8_t* image, size_t size) {
    if (image == nullptr || size < SAVE_CHECKSUM_SIZE) {
        return;
    }
    const size_t checked = size - SAVE_CHECKSUM_SIZE;
    payload_putU32(image + checked, checksumAndScramble<false>(image, checked));
    save_scrambleBytewise(image + checked, SAVE_CHECKSUM_SIZE, checked);
}

bool save_openImage(uint8_t* image, size_t size) {
    if (image == nullptr || size < SAVE_CHECKSUM_SIZE) {
        return false;
    }
    const size_t checked = size - SAVE_CHECKSUM_SIZE;
    const uint32_t sum = checksumAndScramble<true>(image, checked);
    save_scrambleBytewise(image + checked, SAVE_CHECKSUM_SIZE, checked);
    return payload_getU32(image + checked) == sum;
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
