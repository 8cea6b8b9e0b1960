#pragma once

#include <cstddef>
#include <cstdint>

// Texture formats of image records, numbered as the render device numbers them. An image list names
// them ("8888", "0565", ...); the four below are the ones whose pixels the engine reads and writes.
inline constexpr int A_FORMAT_NONE = 0;
inline constexpr int A_FORMAT_R8G8B8 = 20;
inline constexpr int A_FORMAT_A8R8G8B8 = 21;
inline constexpr int A_FORMAT_R5G6B5 = 23;
inline constexpr int A_FORMAT_A1R5G5B5 = 25;
inline constexpr int A_FORMAT_A4R4G4B4 = 26;

// Four-character codes of the block-compressed formats an image list may name.
constexpr int a_fourCC(char a, char b, char c, char d) {
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint8_t>(a)) |
                            (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
                            (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
                            (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24));
}
inline constexpr int A_FORMAT_DXT1 = a_fourCC('D', 'X', 'T', '1');
inline constexpr int A_FORMAT_DXT2 = a_fourCC('D', 'X', 'T', '2');
inline constexpr int A_FORMAT_DXT3 = a_fourCC('D', 'X', 'T', '3');
inline constexpr int A_FORMAT_DXT4 = a_fourCC('D', 'X', 'T', '4');
inline constexpr int A_FORMAT_DXT5 = a_fourCC('D', 'X', 'T', '5');

// True for the three packed 16-bit formats.
inline bool image_is16Bit(int format) {
    return format == A_FORMAT_R5G6B5 || format == A_FORMAT_A1R5G5B5 || format == A_FORMAT_A4R4G4B4;
}
// Bytes of one pixel as the texture stores it: 2 for the 16-bit formats, 4 for everything else
// (formats the engine cannot convert to keep their 8888 pixels).
inline int image_bytesPerPixel(int format) {
    return image_is16Bit(format) ? 2 : 4;
}

// One 16-bit pixel of the format from 8-bit channels: the top bits of each, no dithering.
inline uint16_t image_pack16(int format, uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    switch (format) {
    case A_FORMAT_R5G6B5:
        return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    case A_FORMAT_A1R5G5B5:
        return static_cast<uint16_t>((a >= 128 ? 0x8000u : 0u) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    case A_FORMAT_A4R4G4B4:
        return static_cast<uint16_t>(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
    default:
        return 0;
    }
}

// A 16-bit pixel as 32-bit ARGB; the low bits of each channel stay 0.
inline uint32_t image_unpack16(int format, uint16_t p) {
    switch (format) {
    case A_FORMAT_R5G6B5:
        return 0xFF000000u | (static_cast<uint32_t>((p >> 11) & 0x1F) << 19) |
               (static_cast<uint32_t>((p >> 5) & 0x3F) << 10) | (static_cast<uint32_t>(p & 0x1F) << 3);
    case A_FORMAT_A1R5G5B5:
        return ((p & 0x8000) ? 0xFF000000u : 0u) | (static_cast<uint32_t>((p >> 10) & 0x1F) << 19) |
               (static_cast<uint32_t>((p >> 5) & 0x1F) << 11) | (static_cast<uint32_t>(p & 0x1F) << 3);
    case A_FORMAT_A4R4G4B4:
        return (static_cast<uint32_t>((p >> 12) & 0xF) << 28) | (static_cast<uint32_t>((p >> 8) & 0xF) << 20) |
               (static_cast<uint32_t>((p >> 4) & 0xF) << 12) | (static_cast<uint32_t>(p & 0xF) << 4);
    default:
        return 0;
    }
}

// Reads pixel `index` of data stored in the format as 32-bit ARGB: 8888 as stored, the 16-bit
// formats by their rules, every other format 0.
inline uint32_t image_readColor(const void* data, std::size_t index, int format) {
    if (format == A_FORMAT_A8R8G8B8) {
        return static_cast<const uint32_t*>(data)[index];
    }
    if (image_is16Bit(format)) {
        return image_unpack16(format, static_cast<const uint16_t*>(data)[index]);
    }
    return 0;
}

// Writes pixel `index` in the format; other formats are left unwritten.
inline void image_writeColor(void* data, std::size_t index, int format, uint32_t a, uint32_t r, uint32_t g,
                             uint32_t b) {
    if (format == A_FORMAT_A8R8G8B8) {
        static_cast<uint32_t*>(data)[index] = (a << 24) | (r << 16) | (g << 8) | b;
    } else if (image_is16Bit(format)) {
        static_cast<uint16_t*>(data)[index] = image_pack16(format, a, r, g, b);
    }
}

inline void image_writeColor(void* data, std::size_t index, int format, uint32_t argb) {
    image_writeColor(data, index, format, argb >> 24, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// Converts one row of `count` ARGB pixels into 16-bit pixels of the format.
void image_convertRow16(const uint32_t* src, uint16_t* dst, std::size_t count, int format);
// Reads one row of `count` pixels stored in the format into ARGB (8888 copied, others by the rules).
void image_readRow(const void* src, uint32_t* dst, std::size_t count, int format);
