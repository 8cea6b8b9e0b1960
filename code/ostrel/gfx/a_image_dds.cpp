/*
 * Decodes the top-level surface of a DDS file into ARGB pixels in an aImageTarget. image_decodeDDS
 * checks the magic, the 124-byte header and the 32-byte pixel format, and limits the size. DXT1,
 * DXT3 and DXT5 data goes to decodeBlocks, which expands each 4x4 block through decodeBlock and
 * blockColours. Uncompressed RGB or luminance pixels are taken apart by their channel masks. Rows
 * are written top first, and any mip levels after the top level are not read.
 */
#include <cstring>

#include "gfx/a_image_decoders.h"
#include "gfx/a_image_reader.h"

namespace {

// "DDS " then a 124-byte header whose pixel format sits at 76; the top level's data follows at 128.
constexpr std::size_t kHeaderEnd = 128;
// Within the pixel format: its size at 76, flags at 80, fourCC at 84, bit count at 88, then the
// red, green, blue and alpha masks at 92 to 104.
constexpr std::size_t kFormat = 76;
// Bits of the pixel format flags.
constexpr uint32_t kAlphaPixels = 0x1;
constexpr uint32_t kFourCC = 0x4;
constexpr uint32_t kRGB = 0x40;
constexpr uint32_t kLuminance = 0x20000;

// Packs four characters little-endian so they compare directly with the u32 read from the file.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// 5-6-5 to ARGB by repeating the top bits into the low ones.
uint32_t expand565(uint32_t c) {
    // Example: r 31 gives 248 | 7 = 255; g 32 gives 128 | 2 = 130.
    const uint32_t r = (c >> 11) & 31u, g = (c >> 5) & 63u, b = c & 31u;
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// Per channel (a * wa + b * wb) / (wa + wb), alpha opaque.
uint32_t mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        // Truncates toward zero. Example: 255 and 0 with weights 2 and 1 gives 510 / 3 = 170.
        const uint32_t v = (((a >> shift) & 0xFFu) * wa + ((b >> shift) & 0xFFu) * wb) / (wa + wb);
        out |= v << shift;
    }
    return out;
}

// The four colours of a colour block. DXT1 blocks whose first colour is not above the second have
// three colours and transparent black; DXT3 and DXT5 blocks always have four.
void blockColours(const uint8_t* block, bool threeAllowed, uint32_t colours[4]) {
    const uint32_t c0 = static_cast<uint32_t>(block[0] | (block[1] << 8));
    const uint32_t c1 = static_cast<uint32_t>(block[2] | (block[3] << 8));
    colours[0] = expand565(c0);
    colours[1] = expand565(c1);
    // The colours are compared as raw 16-bit values.
    if (c0 > c1 || !threeAllowed) {
        colours[2] = mix(colours[0], colours[1], 2, 1);
        colours[3] = mix(colours[0], colours[1], 1, 2);
    } else {
        colours[2] = mix(colours[0], colours[1], 1, 1);
        colours[3] = 0;
    }
}

enum class Blocks { DXT1, DXT3, DXT5 };

// Decodes one 4x4 block into 16 ARGB pixels, row after row.
void decodeBlock(const uint8_t* block, Blocks kind, uint32_t out[16]) {
    // DXT3 and DXT5 put 8 bytes of alpha before the colour block.
    const uint8_t* colourBlock = kind == Blocks::DXT1 ? block : block + 8;
    uint32_t colours[4];
    blockColours(colourBlock, kind == Blocks::DXT1, colours);
    // Sixteen 2-bit indexes, with pixel 0 in the lowest bits.
    const uint32_t indexes = image_reader::Bytes(colourBlock + 4, 4).u32(0);
    for (int i = 0; i < 16; ++i) {
        out[i] = colours[(indexes >> (2 * i)) & 3u];
    }
    if (kind == Blocks::DXT3) {
        // Sixteen explicit 4-bit alphas.
        for (int i = 0; i < 16; ++i) {
            // Low nibble first; multiplying by 17 maps 15 to 255.
            const uint32_t a = (block[i / 2] >> ((i & 1) * 4)) & 0x0Fu;
            out[i] = (out[i] & 0x00FFFFFFu) | ((a * 17u) << 24);
        }
    } else if (kind == Blocks::DXT5) {
        // Two alphas and 3-bit indexes: 8 steps when the first is above the second, else 6 steps
        // with 0 and 255.
        const uint32_t a0 = block[0], a1 = block[1];
        uint32_t alphas[8] = {a0, a1};
        if (a0 > a1) {
            // Example: a0 200 and a1 60 give alphas[2] = (6 * 200 + 60) / 7 = 180.
            for (uint32_t i = 1; i < 7; ++i) alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        } else {
            for (uint32_t i = 1; i < 5; ++i) alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
            alphas[6] = 0;
            alphas[7] = 255;
        }
        uint64_t bits = 0;
        // Sixteen 3-bit indexes packed into 48 bits, with pixel 0 lowest.
        for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
        for (int i = 0; i < 16; ++i) {
            out[i] = (out[i] & 0x00FFFFFFu) | (alphas[(bits >> (3 * i)) & 7u] << 24);
        }
    }
}

aImageError decodeBlocks(const image_reader::Bytes& in, Blocks kind, std::size_t w, std::size_t h, aImageTarget& target) {
    const std::size_t blockBytes = kind == Blocks::DXT1 ? 8 : 16;
    // Partial blocks count as whole ones: a width of 10 needs 3 blocks across.
    const std::size_t across = (w + 3) / 4, down = (h + 3) / 4;
    // Every block must lie in the data after the header.
    if (!in.has(kHeaderEnd, across * down * blockBytes)) {
        return aImageError::CorruptData;
    }
    std::size_t pitch = 0;
    uint32_t* pixels = target.reserve(static_cast<int>(w), static_cast<int>(h), pitch);
    if (pixels == nullptr) {
        return aImageError::NoMemory;
    }
    const uint8_t* block = in.at(kHeaderEnd);
    uint32_t texels[16];
    for (std::size_t by = 0; by < down; ++by) {
        // Edge blocks are cut to the picture. Example: with height 10, block row 2 copies 2 rows.
        const std::size_t rows = h - by * 4 < 4 ? h - by * 4 : 4;
        for (std::size_t bx = 0; bx < across; ++bx, block += blockBytes) {
            decodeBlock(block, kind, texels);
            const std::size_t cols = w - bx * 4 < 4 ? w - bx * 4 : 4;
            for (std::size_t y = 0; y < rows; ++y) {
                // Only the block's columns inside the picture are copied.
                std::memcpy(pixels + (by * 4 + y) * pitch + bx * 4, texels + y * 4, cols * 4);
            }
        }
    }
    return aImageError::None;
}

}  // namespace

aImageError image_decodeDDS(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target) {
    if (data == nullptr || maxSize <= 0) {
        return aImageError::CorruptData;
    }
    const image_reader::Bytes in(data, size);
    // Needs the magic, a header size of 124 and a pixel format size of 32.
    if (!in.has(0, kHeaderEnd) || std::memcmp(data, "DDS ", 4) != 0 || in.u32(4) != 124 || in.u32(kFormat) != 32) {
        return aImageError::CorruptData;
    }
    // Height sits before width in the header.
    const uint32_t height = in.u32(12);
    const uint32_t width = in.u32(16);
    if (!image_sizeAllowed(width, height, maxSize)) {
        return aImageError::TooLarge;
    }
    const uint32_t flags = in.u32(kFormat + 4);
    const std::size_t w = width, h = height;
    if ((flags & kFourCC) != 0) {
        switch (in.u32(kFormat + 8)) {
        case fourCC('D', 'X', 'T', '1'):
            return decodeBlocks(in, Blocks::DXT1, w, h, target);
        case fourCC('D', 'X', 'T', '3'):
            return decodeBlocks(in, Blocks::DXT3, w, h, target);
        case fourCC('D', 'X', 'T', '5'):
            return decodeBlocks(in, Blocks::DXT5, w, h, target);
        default:
            return aImageError::Unsupported;  // premultiplied blocks, floats, the extended header, ...
        }
    }
    const uint32_t bits = in.u32(kFormat + 12);
    const bool luminance = (flags & kLuminance) != 0;
    // Needs the RGB or luminance flag; 8-bit data is accepted only as luminance.
    if ((flags & (kRGB | kLuminance)) == 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
        (bits == 8 && !luminance)) {
        return aImageError::Unsupported;
    }
    image_reader::Channel red, green, blue, alpha;
    // Luminance uses the one mask at 92 for all three colours; an alpha mask is read only when the
    // alpha flag is set.
    if (!red.set(in.u32(kFormat + 16)) || !green.set(luminance ? in.u32(kFormat + 16) : in.u32(kFormat + 20)) ||
        !blue.set(luminance ? in.u32(kFormat + 16) : in.u32(kFormat + 24)) ||
        ((flags & kAlphaPixels) != 0 && !alpha.set(in.u32(kFormat + 28)))) {
        return aImageError::CorruptData;
    }
    // Rows are tightly packed with no padding.
    const std::size_t bytes = bits / 8;
    const std::size_t stride = w * bytes;
    if (!in.has(kHeaderEnd, stride * h)) {
        return aImageError::CorruptData;
    }
    std::size_t pitch = 0;
    uint32_t* pixels = target.reserve(static_cast<int>(w), static_cast<int>(h), pitch);
    if (pixels == nullptr) {
        return aImageError::NoMemory;
    }
    const image_reader::MaskedPixel masks(red, green, blue, alpha);
    for (std::size_t y = 0; y < h; ++y) {
        const uint8_t* src = in.at(kHeaderEnd + y * stride);
        uint32_t* dst = pixels + y * pitch;
        for (std::size_t x = 0; x < w; ++x, src += bytes) {
            // Builds the pixel value from 1 to 4 little-endian bytes.
            uint32_t v = 0;
            for (std::size_t b = 0; b < bytes; ++b) {
                v |= static_cast<uint32_t>(src[b]) << (8 * b);
            }
            dst[x] = masks.get(v);
        }
    }
    return aImageError::None;
}
