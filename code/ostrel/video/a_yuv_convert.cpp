/*
 * Converts a picture held as Y, U and V planes into 32-bit pixels stored blue, green, red, alpha.
 * Each chroma sample's contribution to blue, green and red comes from four 256-entry tables built
 * at compile time, is added to the luma value and clamped to a byte. yuv_toBgra walks the output
 * rows and picks a row routine: full chroma, horizontally halved chroma, or two luma rows sharing
 * one chroma row when chroma is halved both ways. Every row routine first converts whole blocks of
 * sixteen pixels with SSE2 when the build has it, then finishes the rest pixel by pixel.
 */
#include "video/a_yuv_convert.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Example: a product of −32768 (−0.5 after the shift) gives 0 >> 16 = 0, and 98304 (1.5) gives
// 131072 >> 16 = 2; a sample of 128 always gives 0.
constexpr int32_t tableValue(int32_t k, int i) {
    return (k * (i - 128) + 32768) >> 16;  // arithmetic shift: rounds half up
}

// Each table is indexed by the raw sample value 0..255; being constexpr, kTables is filled at
// compile time and costs nothing at start-up.
constexpr aYuvTables makeTables() {
    aYuvTables t{};
    for (int i = 0; i < 256; ++i) {
        t.greenFromU[i] = tableValue(YUV_K_GREEN_FROM_U, i);
        t.greenFromV[i] = tableValue(YUV_K_GREEN_FROM_V, i);
        t.redFromV[i] = tableValue(YUV_K_RED_FROM_V, i);
        t.blueFromU[i] = tableValue(YUV_K_BLUE_FROM_U, i);
    }
    return t;
}

constexpr aYuvTables kTables = makeTables();

inline uint32_t clampByte(int32_t value) {
    return value < 0 ? 0u : (value > 255 ? 255u : static_cast<uint32_t>(value));
}

// The chroma terms of one U, V pair: blue, green and red added to Y.
struct Chroma {
    int32_t blue, green, red;
};

// The green term is stored already negated, so pixel and store only ever add terms to luma.
inline Chroma chroma(uint8_t u, uint8_t v) {
    return {kTables.blueFromU[u], -kTables.greenFromU[u] - kTables.greenFromV[v], kTables.redFromV[v]};
}

// Blue goes in bits 0–7, green 8–15, red 16–23 and alpha, always opaque, in the top byte.
inline uint32_t pixel(int32_t y, const Chroma& c) {
    return clampByte(y + c.blue) | (clampByte(y + c.green) << 8) | (clampByte(y + c.red) << 16) | 0xFF000000u;
}

// Blue, green, red, alpha in this byte order.
inline void store(uint8_t* out, int32_t y, const Chroma& c) {
    out[0] = static_cast<uint8_t>(clampByte(y + c.blue));
    out[1] = static_cast<uint8_t>(clampByte(y + c.green));
    out[2] = static_cast<uint8_t>(clampByte(y + c.red));
    out[3] = 255;
}

// Whole blocks of sixteen pixels where the processor has vector units; returns the pixels done.
int rowBlocks(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, int x, int width, uint8_t* out,
              bool half);
int rowBlocksPair(const uint8_t* yRow0, const uint8_t* yRow1, const uint8_t* uRow, const uint8_t* vRow, int x,
                  int width, uint8_t* out0, uint8_t* out1);

// One row of `width` pixels starting at luma column x; the chroma rows are already chosen.
void rowFull(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, int x, int width, uint8_t* out) {
    // rowBlocks returns how many leading pixels it converted (a multiple of sixteen, or 0 without
    // SSE2), and the scalar loop picks up from there; with full chroma the chroma column equals
    // the luma column.
    for (int c = rowBlocks(yRow, uRow, vRow, x, width, out, false); c < width; ++c) {
        store(out + 4 * c, yRow[x + c], chroma(uRow[x + c], vRow[x + c]));
    }
}

// Scalar pixels of a row with halved chroma, from pixel c (at an even luma column) on.
void rowHalfFrom(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, int x, int c, int width,
                 uint8_t* out) {
    // Two neighbouring pixels share one chroma sample at lx >> 1, which holds only because lx is
    // even here; example x = 3, c = 1 gives columns 4 and 5, both on chroma sample 2. A last odd
    // pixel is done alone below.
    for (; c + 1 < width; c += 2) {
        const int lx = x + c;
        const Chroma ch = chroma(uRow[lx >> 1], vRow[lx >> 1]);
        store(out + 4 * c, yRow[lx], ch);
        store(out + 4 * c + 4, yRow[lx + 1], ch);
    }
    if (c < width) {
        const int lx = x + c;
        store(out + 4 * c, yRow[lx], chroma(uRow[lx >> 1], vRow[lx >> 1]));
    }
}

void rowHalf(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, int x, int width, uint8_t* out) {
    int c = 0;
    if ((x & 1) != 0) {  // a picture starting at an odd column shares its first chroma sample
        store(out, yRow[x], chroma(uRow[x >> 1], vRow[x >> 1]));
        c = 1;
    }
    // After an odd start the block routine begins at the even column x + c, so each of its pixel
    // pairs lines up with one chroma sample; example x = 3: column 3 used chroma sample 1, blocks
    // start at column 4 with sample 2.
    c += rowBlocks(yRow, uRow, vRow, x + c, width - c, out + 4 * c, true);
    rowHalfFrom(yRow, uRow, vRow, x, c, width, out);
}

// Two luma rows over one chroma row (4:2:0): the chroma terms serve both.
void rowHalfPair(const uint8_t* yRow0, const uint8_t* yRow1, const uint8_t* uRow, const uint8_t* vRow, int x,
                 int width, uint8_t* out0, uint8_t* out1) {
    int c = 0;
    if ((x & 1) != 0) {
        const Chroma ch = chroma(uRow[x >> 1], vRow[x >> 1]);
        store(out0, yRow0[x], ch);
        store(out1, yRow1[x], ch);
        c = 1;
    }
    // The chroma terms of each block are computed once and used for both output rows.
    c += rowBlocksPair(yRow0, yRow1, uRow, vRow, x + c, width - c, out0 + 4 * c, out1 + 4 * c);
    rowHalfFrom(yRow0, uRow, vRow, x, c, width, out0);
    rowHalfFrom(yRow1, uRow, vRow, x, c, width, out1);
}

#if defined(__SSE2__)

// (k × d + 32768) >> 16 for eight chroma differences d (i − 128), exactly what the tables hold: the
// product is taken as 4d × (k / 4) + d × (k mod 4) so that both factors fit 16 bits.
inline __m128i term8(__m128i d, __m128i kPairs) {
    // Interleaving 4d with d puts (4d, d) in each 32-bit lane; multiplied pairwise by (k >> 2, k &
    // 3) and summed, madd gives k × d, then the rounding and shift match tableValue and the pack
    // saturates to 16 bits.
    const __m128i d4 = _mm_slli_epi16(d, 2);
    const __m128i half = _mm_set1_epi32(32768);
    const __m128i lo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(d4, d), kPairs), half), 16);
    const __m128i hi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(d4, d), kPairs), half), 16);
    return _mm_packs_epi32(lo, hi);
}

inline __m128i kPairs(int32_t k) {
    // The low 16 bits hold k >> 2 and the high 16 bits k & 3, matching the (4d, d) order term8
    // builds in each lane.
    return _mm_set1_epi32(((k & 3) << 16) | (k >> 2));
}

// Eight chroma samples as their blue, green and red terms.
struct Terms8 {
    __m128i blue, green, red;
};

inline Terms8 terms8(const uint8_t* u, const uint8_t* v) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    // Eight chroma bytes are read from each row and widened to 16 bits, so the differences lie in
    // −128..127.
    const __m128i du = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)), zero), bias);
    const __m128i dv = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)), zero), bias);
    Terms8 t;
    t.blue = term8(du, kPairs(YUV_K_BLUE_FROM_U));
    // Negated as in chroma, so store16 only adds.
    t.green = _mm_sub_epi16(_mm_setzero_si128(),
                            _mm_add_epi16(term8(du, kPairs(YUV_K_GREEN_FROM_U)), term8(dv, kPairs(YUV_K_GREEN_FROM_V))));
    t.red = term8(dv, kPairs(YUV_K_RED_FROM_V));
    return t;
}

// Sixteen pixels from sixteen luma samples and the terms of each pixel (low eight, high eight).
inline void store16(uint8_t* out, __m128i y16, const Terms8& lo, const Terms8& hi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i yLo = _mm_unpacklo_epi8(y16, zero);
    const __m128i yHi = _mm_unpackhi_epi8(y16, zero);
    // The saturating pack is the clamp to 0..255.
    const __m128i b = _mm_packus_epi16(_mm_add_epi16(yLo, lo.blue), _mm_add_epi16(yHi, hi.blue));
    const __m128i g = _mm_packus_epi16(_mm_add_epi16(yLo, lo.green), _mm_add_epi16(yHi, hi.green));
    const __m128i r = _mm_packus_epi16(_mm_add_epi16(yLo, lo.red), _mm_add_epi16(yHi, hi.red));
    const __m128i a = _mm_set1_epi8(static_cast<char>(0xFF));
    // Blue paired with green and red with alpha, then those pairs interleaved, give blue, green,
    // red, alpha quads: four 16-byte stores write 64 bytes, sixteen pixels.
    const __m128i bg0 = _mm_unpacklo_epi8(b, g);
    const __m128i bg1 = _mm_unpackhi_epi8(b, g);
    const __m128i ra0 = _mm_unpacklo_epi8(r, a);
    const __m128i ra1 = _mm_unpackhi_epi8(r, a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg0, ra0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(bg0, ra0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_unpacklo_epi16(bg1, ra1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48), _mm_unpackhi_epi16(bg1, ra1));
}

inline Terms8 duplicateLow(const Terms8& t) {
    // Each of the low four terms is repeated for two neighbouring pixels, so eight chroma samples
    // cover sixteen pixels when chroma is halved.
    return {_mm_unpacklo_epi16(t.blue, t.blue), _mm_unpacklo_epi16(t.green, t.green), _mm_unpacklo_epi16(t.red, t.red)};
}

inline Terms8 duplicateHigh(const Terms8& t) {
    return {_mm_unpackhi_epi16(t.blue, t.blue), _mm_unpackhi_epi16(t.green, t.green), _mm_unpackhi_epi16(t.red, t.red)};
}

// From luma column x, even when chroma is halved.
int rowBlocks(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, int x, int width, uint8_t* out,
              bool half) {
    int c = 0;
    for (; c + 16 <= width; c += 16) {
        const __m128i y16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(yRow + x + c));
        if (half) {
            // Needs x + c even, so chroma sample cx serves luma columns x + c and x + c + 1.
            const int cx = (x + c) >> 1;
            const Terms8 t = terms8(uRow + cx, vRow + cx);
            store16(out + 4 * c, y16, duplicateLow(t), duplicateHigh(t));
        } else {
            const int cx = x + c;
            // Full chroma needs sixteen samples, so two sets of eight terms are loaded.
            store16(out + 4 * c, y16, terms8(uRow + cx, vRow + cx), terms8(uRow + cx + 8, vRow + cx + 8));
        }
    }
    return c;
}

int rowBlocksPair(const uint8_t* yRow0, const uint8_t* yRow1, const uint8_t* uRow, const uint8_t* vRow, int x,
                  int width, uint8_t* out0, uint8_t* out1) {
    int c = 0;
    for (; c + 16 <= width; c += 16) {
        const int cx = (x + c) >> 1;
        const Terms8 t = terms8(uRow + cx, vRow + cx);
        const Terms8 lo = duplicateLow(t);
        const Terms8 hi = duplicateHigh(t);
        store16(out0 + 4 * c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(yRow0 + x + c)), lo, hi);
        store16(out1 + 4 * c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(yRow1 + x + c)), lo, hi);
    }
    return c;
}

#else

// Without SSE2 the block routines convert nothing and every pixel goes through the scalar loops.
int rowBlocks(const uint8_t*, const uint8_t*, const uint8_t*, int, int, uint8_t*, bool) {
    return 0;
}

int rowBlocksPair(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int, int, uint8_t*, uint8_t*) {
    return 0;
}

#endif

}  // namespace

const aYuvTables& yuv_tables() {
    return kTables;
}

uint32_t yuv_pixel(uint8_t y, uint8_t u, uint8_t v) {
    return pixel(y, chroma(u, v));
}

void yuv_toBgra(const aYuvPlanes& planes, int x, int y, int width, int height, uint8_t* dst,
                std::ptrdiff_t dstPitch) {
    // Missing planes, a missing destination or an empty rectangle write nothing.
    if (planes.y == nullptr || planes.u == nullptr || planes.v == nullptr || dst == nullptr || width <= 0 ||
        height <= 0) {
        return;
    }
    // Only the horizontal shift chooses the halved row routines; the paired path also needs the
    // vertical shift to be 1.
    const bool half = planes.chromaShiftX != 0;
    const bool pairs = half && planes.chromaShiftY == 1;
    for (int r = 0; r < height; ++r) {
        const int ly = y + r;
        // Two rows are paired only from an even luma row, so ly and ly + 1 share chroma row ly >>
        // 1, and only when a second output row exists. Example y = 1, height 4: row 1 alone, rows
        // 2 and 3 paired, row 4 alone.
        if (pairs && (ly & 1) == 0 && r + 1 < height) {
            const int cy = ly >> 1;
            const uint8_t* uRow = planes.u + static_cast<std::ptrdiff_t>(cy) * planes.uvStride;
            const uint8_t* vRow = planes.v + static_cast<std::ptrdiff_t>(cy) * planes.uvStride;
            uint8_t* out = dst + static_cast<std::ptrdiff_t>(r) * dstPitch;
            rowHalfPair(planes.y + static_cast<std::ptrdiff_t>(ly) * planes.yStride,
                        planes.y + static_cast<std::ptrdiff_t>(ly + 1) * planes.yStride, uRow, vRow, x, width, out,
                        out + dstPitch);
            // With the loop's own increment this steps past the second row just written.
            ++r;
            continue;
        }
        // Rows not paired fetch their own chroma row, shifted only when chroma is halved
        // vertically.
        const int cy = ly >> planes.chromaShiftY;
        const uint8_t* yRow = planes.y + static_cast<std::ptrdiff_t>(ly) * planes.yStride;
        const uint8_t* uRow = planes.u + static_cast<std::ptrdiff_t>(cy) * planes.uvStride;
        const uint8_t* vRow = planes.v + static_cast<std::ptrdiff_t>(cy) * planes.uvStride;
        uint8_t* out = dst + static_cast<std::ptrdiff_t>(r) * dstPitch;
        if (half) {
            rowHalf(yRow, uRow, vRow, x, width, out);
        } else {
            rowFull(yRow, uRow, vRow, x, width, out);
        }
    }
}
