/*
 * Converts whole rows between 32-bit ARGB and the three packed 16-bit formats. The public
 * functions switch on the format once per row and run a template instance, so the per-pixel pack
 * and unpack helpers get a constant format instead of a variable one.
 */
#include "gfx/a_image_pixels.h"

#include <cstring>

namespace {

template <int Format>
void convertRow(const uint32_t* src, uint16_t* dst, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t p = src[i];
        // Example for R5G6B5: 0xFF336699 splits into r 0x33, g 0x66, b 0x99 and packs as (6 << 11)
        // | (25 << 5) | 19 = 0x3333.
        dst[i] = image_pack16(Format, p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
}

template <int Format>
void readRow(const uint16_t* src, uint32_t* dst, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        dst[i] = image_unpack16(Format, src[i]);
    }
}

}  // namespace

void image_convertRow16(const uint32_t* src, uint16_t* dst, std::size_t count, int format) {
    switch (format) {
    case A_FORMAT_R5G6B5:
        convertRow<A_FORMAT_R5G6B5>(src, dst, count);
        break;
    case A_FORMAT_A1R5G5B5:
        convertRow<A_FORMAT_A1R5G5B5>(src, dst, count);
        break;
    case A_FORMAT_A4R4G4B4:
        convertRow<A_FORMAT_A4R4G4B4>(src, dst, count);
        break;
    // Formats other than the three 16-bit ones write nothing, so dst keeps what it held.
    default:
        break;
    }
}

void image_readRow(const void* src, uint32_t* dst, std::size_t count, int format) {
    switch (format) {
    case A_FORMAT_A8R8G8B8:
        std::memcpy(dst, src, count * sizeof(uint32_t));
        break;
    case A_FORMAT_R5G6B5:
        readRow<A_FORMAT_R5G6B5>(static_cast<const uint16_t*>(src), dst, count);
        break;
    case A_FORMAT_A1R5G5B5:
        readRow<A_FORMAT_A1R5G5B5>(static_cast<const uint16_t*>(src), dst, count);
        break;
    case A_FORMAT_A4R4G4B4:
        readRow<A_FORMAT_A4R4G4B4>(static_cast<const uint16_t*>(src), dst, count);
        break;
    // Any other format reads as 0, transparent black, so dst is never left unset.
    default:
        std::memset(dst, 0, count * sizeof(uint32_t));
        break;
    }
}
