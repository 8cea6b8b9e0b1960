/*
 * Decodes BMP files, and packed DIBs that have no file header, into 32-bit ARGB pixels in an
 * aImageTarget. image_decodeBMP finds where the info header starts and passes to decodeDib.
 * decodeDib reads the header through readHeader and checks its size, planes, depth and
 * compression. It then sets the channel masks, builds the palette, finds the pixels and reserves
 * the target. Run-length data goes to decodeRle; every other depth is converted row by row here.
 * Bottom-up files are flipped, so the output always has its top row first, and image_looksLikeDib
 * lets a caller spot a headerless DIB before decoding it.
 */
#include <cstring>

#include "gfx/a_image_decoders.h"
#include "gfx/a_image_reader.h"

namespace {

// The 'BM' file header is 14 bytes; its byte 10 holds where the pixels start.
constexpr std::size_t kFileHeaderSize = 14;
// Values of the header's compression field that the decoder knows; the depth check in decodeDib
// rejects all others as unsupported.
constexpr uint32_t kRGB = 0;
constexpr uint32_t kRLE8 = 1;
constexpr uint32_t kRLE4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;
// Size of the old core header, whose width, height, planes and depth are 16-bit fields.
constexpr uint32_t kCoreHeader = 12;

// The header size tells which fields, and how many masks, the header holds.
bool knownHeaderSize(uint32_t size) {
    return size == kCoreHeader || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool knownBits(uint32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// What the header says, in the Windows header's terms (the 12-byte core header filled in likewise).
struct Header {
    uint32_t size = 0;
    // 64-bit so that negating a height of INT32_MIN cannot overflow.
    int64_t width = 0;
    int64_t height = 0;
    // A negative height in the file means its rows run top first.
    bool topDown = false;
    uint32_t planes = 0;
    uint32_t bits = 0;
    // RGB is the default because a core header has no compression field.
    uint32_t compression = kRGB;
    // 0 means the full palette for the depth.
    uint32_t colorsUsed = 0;
};

// `h` is the header's offset; the caller has already checked that the whole header lies in the
// data.
Header readHeader(const image_reader::Bytes& in, std::size_t h) {
    Header header;
    header.size = in.u32(h);
    if (header.size == kCoreHeader) {
        header.width = in.u16(h + 4);
        header.height = in.u16(h + 6);
        header.planes = in.u16(h + 8);
        header.bits = in.u16(h + 10);
        return header;
    }
    header.width = in.i32(h + 4);
    const int32_t rawHeight = in.i32(h + 8);
    header.topDown = rawHeight < 0;
    // Example: a raw height of -100 gives topDown true and height 100.
    header.height = header.topDown ? -static_cast<int64_t>(rawHeight) : rawHeight;
    header.planes = in.u16(h + 12);
    header.bits = in.u16(h + 14);
    header.compression = in.u32(h + 16);
    header.colorsUsed = in.u32(h + 32);
    return header;
}

// Run-length pixels: pairs of a count and a palette index (two alternating indexes of four bits
// for RLE4), or escapes: 0 0 ends the row, 0 1 ends the picture, 0 2 dx dy moves on, 0 n gives n
// indexes as they are (padded to an even byte count). A run or a move that leaves the picture is an
// error; pixels that no run covers stay transparent black.
aImageError decodeRle(const uint8_t* src, std::size_t size, bool four, const uint32_t* palette, uint32_t* pixels,
                      std::size_t pitch, std::size_t width, std::size_t height, bool topDown) {
    // `at` is the read offset into src; x and y give the next pixel to write.
    std::size_t at = 0;
    std::size_t x = 0;
    std::size_t y = 0;  // rows in file order
    // Maps a row in file order to an output row: for bottom-up data of height 10, file row 0 lands
    // in output row 9.
    auto row = [&](std::size_t fileRow) { return pixels + (topDown ? fileRow : height - 1 - fileRow) * pitch; };
    while (y < height) {
        // Each code needs two bytes. Data may only end early through the 0 1 escape.
        if (size - at < 2) {
            return aImageError::CorruptData;  // the data ends inside the picture
        }
        const std::size_t count = src[at];
        const uint8_t value = src[at + 1];
        at += 2;
        if (count > 0) {
            // x never passes width, so width - x cannot wrap. Example: with width 8 and x 6, a
            // count of 3 is rejected.
            if (count > width - x) {
                return aImageError::CorruptData;
            }
            uint32_t* dst = row(y) + x;
            if (four) {
                // An RLE4 run alternates high nibble and low nibble: count 5 with value 0x12
                // writes indexes 1,2,1,2,1.
                const uint32_t colours[2] = {palette[value >> 4], palette[value & 0x0F]};
                for (std::size_t i = 0; i < count; ++i) {
                    dst[i] = colours[i & 1];
                }
            } else {
                // A byte index is at most 255, so it always lies within the 256 palette entries.
                const uint32_t colour = palette[value];
                for (std::size_t i = 0; i < count; ++i) {
                    dst[i] = colour;
                }
            }
            x += count;
            continue;
        }
        if (value == 0) {  // end of row
            x = 0;
            // If this was the last row, the loop ends and the decode succeeds.
            ++y;
        } else if (value == 1) {  // end of picture
            return aImageError::None;
        } else if (value == 2) {  // move right and up (in file order: on to later rows)
            if (size - at < 2) {
                return aImageError::CorruptData;
            }
            const std::size_t dx = src[at];
            const std::size_t dy = src[at + 1];
            at += 2;
            // A move of dy equal to the rows left is allowed only when dx is 0, which ends the
            // picture. Example: height 4, y 2, dy 2 and dx 1 is rejected.
            if (dx > width - x || dy > height - y || (dy == height - y && dx > 0)) {
                return aImageError::CorruptData;
            }
            x += dx;
            y += dy;
        } else {  // `value` indexes as they are
            const std::size_t n = value;
            // RLE4 packs two indexes per byte, rounded up, and the run is padded to an even
            // length. Example: n 5 takes 3 bytes, padded to 4.
            const std::size_t bytes = four ? (n + 1) / 2 : n;
            const std::size_t padded = bytes + (bytes & 1u);
            if (n > width - x || size - at < padded) {
                return aImageError::CorruptData;
            }
            uint32_t* dst = row(y) + x;
            const uint8_t* run = src + at;
            if (four) {
                for (std::size_t i = 0; i < n; ++i) {
                    const uint8_t b = run[i / 2];
                    // Even positions take the high nibble.
                    dst[i] = palette[(i & 1) != 0 ? (b & 0x0F) : (b >> 4)];
                }
            } else {
                for (std::size_t i = 0; i < n; ++i) {
                    dst[i] = palette[run[i]];
                }
            }
            at += padded;
            x += n;
        }
    }
    return aImageError::None;  // every row was reached; what follows is not read
}

// `h` is the info header's offset. fileHeader says a 'BM' header comes first and supplies the
// pixel offset. maxSize goes to image_sizeAllowed.
aImageError decodeDib(const image_reader::Bytes& in, std::size_t h, bool fileHeader, int maxSize,
                      aImageTarget& target) {
    // An unknown header size means another format, not damage, so the result is Unsupported.
    if (!in.has(h, 4) || !knownHeaderSize(in.u32(h))) {
        return aImageError::Unsupported;
    }
    const uint32_t headerSize = in.u32(h);
    if (!in.has(h, headerSize)) {
        return aImageError::CorruptData;
    }
    const Header header = readHeader(in, h);
    const bool core = headerSize == kCoreHeader;
    if (!image_sizeAllowed(header.width, header.height, maxSize)) {
        return aImageError::TooLarge;
    }
    if (header.planes != 1) {
        return aImageError::CorruptData;
    }
    const uint32_t bits = header.bits;
    const uint32_t compression = header.compression;
    // Core headers allow only 1, 4, 8 and 24 bits.
    if (!knownBits(bits) || (core && bits != 1 && bits != 4 && bits != 8 && bits != 24)) {
        return aImageError::Unsupported;
    }
    const bool rle = compression == kRLE8 || compression == kRLE4;
    const bool masked = compression == kBitFields || compression == kAlphaBitFields;
    if (!(compression == kRGB || (compression == kRLE8 && bits == 8) || (compression == kRLE4 && bits == 4) ||
          (masked && (bits == 16 || bits == 32)))) {
        return aImageError::Unsupported;  // JPEG or PNG inside, or a compression that does not fit the depth
    }

    image_reader::Channel red, green, blue, alpha;
    std::size_t afterHeader = h + headerSize;
    if (masked) {
        // The masks the header has room for sit in it (three from 52 bytes on, four from 56); the
        // others follow it.
        const std::size_t count = compression == kAlphaBitFields ? 4 : 3;
        // Example: a 40-byte header with three masks has none inside it, so 12 bytes of masks
        // follow and the palette and pixels start 12 bytes later. A 108-byte header holds all four
        // masks.
        const std::size_t inHeader = headerSize >= 56 ? 4 : headerSize >= 52 ? 3 : 0;
        const std::size_t after = count > inHeader ? count - inHeader : 0;
        if (!in.has(afterHeader, after * 4)) {
            return aImageError::CorruptData;
        }
        uint32_t masks[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < count; ++i) {
            masks[i] = in.u32(i < inHeader ? h + 40 + i * 4 : afterHeader + (i - inHeader) * 4);
        }
        afterHeader += after * 4;
        // A mask that Channel refuses makes the file corrupt.
        if (!red.set(masks[0]) || !green.set(masks[1]) || !blue.set(masks[2]) || !alpha.set(masks[3])) {
            return aImageError::CorruptData;
        }
    } else if (bits == 32) {
        red.set(0x00FF0000u);
        green.set(0x0000FF00u);
        blue.set(0x000000FFu);
    } else if (bits == 16) {
        red.set(0x7C00u);
        green.set(0x03E0u);
        blue.set(0x001Fu);
    }
    // Alpha comes only from a mask the file gives.
    if ((bits == 16 || bits == 32) && headerSize >= 56 && !alpha.set(in.u32(h + 52))) {
        return aImageError::CorruptData;
    }

    // The palette: 4-byte entries (3 in the core header); indexes past it read as opaque black.
    uint32_t palette[256];
    std::size_t paletteBytes = 0;
    const std::size_t entrySize = core ? 3 : 4;
    // An indexed file cannot have more than 256 colours.
    if (header.colorsUsed > 256 && bits <= 8) {
        return aImageError::CorruptData;
    }
    if (bits <= 8) {
        // Example: 8 bits with colorsUsed 0 gives 256 entries, which is 1024 bytes in a Windows
        // header.
        const uint32_t count = header.colorsUsed == 0 ? (1u << bits) : header.colorsUsed;
        paletteBytes = count * entrySize;
        if (!in.has(afterHeader, paletteBytes)) {
            return aImageError::CorruptData;
        }
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t colour = 0;
            if (i < count) {
                const uint8_t* p = in.at(afterHeader + i * entrySize);
                // Entries are stored blue, green, red; any fourth byte is ignored and alpha is
                // forced opaque.
                colour = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
            }
            palette[i] = 0xFF000000u | colour;
        }
    } else if (header.colorsUsed <= (1u << 16)) {
        paletteBytes = static_cast<std::size_t>(header.colorsUsed) * entrySize;  // a hint for 8-bit displays
    }

    // A packed DIB's pixels follow its palette; a file names where they start.
    std::size_t pixelOffset = afterHeader + paletteBytes;
    if (fileHeader) {
        // Byte 10 of the file header; it must not point back into the headers.
        pixelOffset = in.u32(10);
        if (pixelOffset < afterHeader) {
            return aImageError::CorruptData;
        }
    }
    const std::size_t w = static_cast<std::size_t>(header.width);
    const std::size_t rows = static_cast<std::size_t>(header.height);
    // Rows are padded to 4 bytes. Example: width 10 at 24 bits is 240 bits, giving 8 words, so 32
    // bytes.
    const std::size_t stride = ((w * bits + 31u) / 32u) * 4u;
    // Run-length data has no fixed size, so only its start is checked here; decodeRle checks each
    // read itself.
    if (!in.has(pixelOffset, rle ? 0 : stride * rows)) {
        return aImageError::CorruptData;
    }

    std::size_t pitch = 0;
    // reserve returns the pixel rows and sets the pitch in pixels; null means it could not
    // allocate.
    uint32_t* pixels = target.reserve(static_cast<int>(w), static_cast<int>(rows), pitch);
    if (pixels == nullptr) {
        return aImageError::NoMemory;
    }
    if (rle) {
        // Run-length data may leave pixels unwritten, so they start cleared unless the target
        // already zero-fills.
        if (!target.zeroFilled()) {
            for (std::size_t y = 0; y < rows; ++y) {
                std::memset(pixels + y * pitch, 0, w * 4u);
            }
        }
        return decodeRle(in.at(pixelOffset), in.size() - pixelOffset, compression == kRLE4, palette, pixels, pitch,
                         w, rows, header.topDown);
    }
    const image_reader::MaskedPixel masks(red, green, blue, alpha);
    for (std::size_t y = 0; y < rows; ++y) {
        const uint8_t* src = in.at(pixelOffset + y * stride);
        // Bottom-up files fill the output from its last row upward.
        uint32_t* dst = pixels + (header.topDown ? y : rows - 1 - y) * pitch;
        switch (bits) {
        case 1:
        case 4: {
            const uint32_t perByte = 8 / bits;
            const uint32_t mask = (1u << bits) - 1u;
            for (std::size_t x = 0; x < w; ++x) {
                // The leftmost pixel sits in the most significant bits. Example: at 4 bits, x 1
                // gives shift 0, the low nibble.
                const uint32_t shift = 8 - bits * (1 + static_cast<uint32_t>(x % perByte));
                dst[x] = palette[(src[x / perByte] >> shift) & mask];
            }
            break;
        }
        case 8:
            for (std::size_t x = 0; x < w; ++x) {
                dst[x] = palette[src[x]];
            }
            break;
        case 16:
            for (std::size_t x = 0; x < w; ++x) {
                // 16-bit pixels are little-endian.
                dst[x] = masks.get(static_cast<uint32_t>(src[x * 2] | (src[x * 2 + 1] << 8)));
            }
            break;
        case 24:
            for (std::size_t x = 0; x < w; ++x) {
                const uint8_t* p = src + x * 3;
                // Bytes are stored blue, green, red; alpha is opaque.
                dst[x] = 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
            }
            break;
        // knownBits leaves only 32 bits for this case.
        default:
            for (std::size_t x = 0; x < w; ++x) {
                uint32_t v;
                std::memcpy(&v, src + x * 4, 4);  // little-endian, like the file
                dst[x] = masks.get(v);
            }
            break;
        }
    }
    return aImageError::None;
}

}  // namespace

// A quick test for a headerless DIB: 16 bytes, a known header size, one plane and a known depth.
// Nothing else is checked.
bool image_looksLikeDib(const uint8_t* data, std::size_t size) {
    const image_reader::Bytes in(data, size);
    if (!in.has(0, 16) || !knownHeaderSize(in.u32(0))) {
        return false;
    }
    if (in.u32(0) == kCoreHeader) {
        return in.u16(8) == 1 && knownBits(in.u16(10));
    }
    return in.u16(12) == 1 && knownBits(in.u16(14));
}

aImageError image_decodeBMP(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target) {
    // Null data or a limit of zero or less is reported as corrupt data.
    if (data == nullptr || maxSize <= 0) {
        return aImageError::CorruptData;
    }
    const image_reader::Bytes in(data, size);
    // After 'BM' the info header starts at byte 14, and its 4-byte size must be present.
    if (in.has(0, 2) && data[0] == 'B' && data[1] == 'M') {
        if (!in.has(0, kFileHeaderSize + 4)) {
            return aImageError::CorruptData;
        }
        return decodeDib(in, kFileHeaderSize, true, maxSize, target);
    }
    // Without 'BM', the data is read as a packed DIB from byte 0.
    if (!in.has(0, 16)) {
        return aImageError::CorruptData;
    }
    return decodeDib(in, 0, false, maxSize, target);
}
