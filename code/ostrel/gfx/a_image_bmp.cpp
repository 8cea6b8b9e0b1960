#include <cstring>

#include "gfx/a_image_decoders.h"

namespace {

// Little-endian fields at fixed offsets of a byte range that knows its end.
class ByteCursor {
public:
    ByteCursor(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool has(std::size_t offset, std::size_t count) const { return offset <= m_size && count <= m_size - offset; }
    uint16_t u16(std::size_t at) const { return static_cast<uint16_t>(m_data[at] | (m_data[at + 1] << 8)); }
    uint32_t u32(std::size_t at) const {
        return static_cast<uint32_t>(m_data[at]) | (static_cast<uint32_t>(m_data[at + 1]) << 8) |
               (static_cast<uint32_t>(m_data[at + 2]) << 16) | (static_cast<uint32_t>(m_data[at + 3]) << 24);
    }
    int32_t i32(std::size_t at) const { return static_cast<int32_t>(u32(at)); }
    const uint8_t* at(std::size_t offset) const { return m_data + offset; }

private:
    const uint8_t* m_data;
    std::size_t m_size;
};

constexpr std::size_t kFileHeaderSize = 14;
constexpr uint32_t kRGB = 0;
constexpr uint32_t kBitFields = 3;

// One channel of a bit-field pixel: its mask's position and width, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    bool set(uint32_t m) {
        mask = m;
        if (m == 0) {
            return true;
        }
        shift = 0;
        while (((m >> shift) & 1u) == 0) {
            ++shift;
        }
        const uint32_t bits = m >> shift;
        if ((bits & (bits + 1)) != 0) {
            return false;  // the mask's bits must be contiguous
        }
        max = bits;
        return true;
    }
    uint32_t get(uint32_t pixel) const {
        if (mask == 0) {
            return 0;
        }
        const uint32_t v = (pixel & mask) >> shift;
        return max == 255 ? v : static_cast<uint32_t>((static_cast<uint64_t>(v) * 255u + max / 2) / max);
    }
};

}  // namespace

aImageError image_decodeBMP(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target) {
    if (data == nullptr || maxSize <= 0) {
        return aImageError::CorruptData;
    }
    const ByteCursor in(data, size);
    if (!in.has(0, kFileHeaderSize + 4) || data[0] != 'B' || data[1] != 'M') {
        return aImageError::CorruptData;
    }
    const uint32_t pixelOffset = in.u32(10);
    const uint32_t headerSize = in.u32(kFileHeaderSize);
    // BITMAPINFOHEADER and its longer successors; the old 12-byte core header is not read.
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124) {
        return aImageError::Unsupported;
    }
    if (!in.has(kFileHeaderSize, headerSize)) {
        return aImageError::CorruptData;
    }
    const std::size_t h = kFileHeaderSize;
    const int64_t width = in.i32(h + 4);
    const int32_t rawHeight = in.i32(h + 8);
    const uint16_t planes = in.u16(h + 12);
    const uint16_t bits = in.u16(h + 14);
    const uint32_t compression = in.u32(h + 16);
    const uint32_t colorsUsed = in.u32(h + 32);
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -static_cast<int64_t>(rawHeight) : rawHeight;
    if (!image_sizeAllowed(width, height, maxSize)) {
        return aImageError::TooLarge;
    }
    if (planes != 1) {
        return aImageError::CorruptData;
    }
    if (bits != 8 && bits != 24 && bits != 32) {
        return aImageError::Unsupported;
    }
    if (compression != kRGB && !(compression == kBitFields && bits == 32)) {
        return aImageError::Unsupported;
    }

    Channel red, green, blue, alpha;
    std::size_t afterHeader = h + headerSize;
    if (compression == kBitFields) {
        std::size_t masks = h + 40;
        if (headerSize == 40) {
            // The three masks follow the short header.
            if (!in.has(afterHeader, 12)) {
                return aImageError::CorruptData;
            }
            afterHeader += 12;
        }
        if (!red.set(in.u32(masks)) || !green.set(in.u32(masks + 4)) || !blue.set(in.u32(masks + 8))) {
            return aImageError::CorruptData;
        }
    } else if (bits == 32) {
        red.set(0x00FF0000u);
        green.set(0x0000FF00u);
        blue.set(0x000000FFu);
    }
    // Alpha comes only from a mask the header gives.
    if (bits == 32 && headerSize >= 56 && !alpha.set(in.u32(h + 52))) {
        return aImageError::CorruptData;
    }

    uint32_t palette[256];
    if (bits == 8) {
        if (colorsUsed > 256) {
            return aImageError::CorruptData;
        }
        const uint32_t count = colorsUsed == 0 ? 256u : colorsUsed;
        if (!in.has(afterHeader, static_cast<std::size_t>(count) * 4u)) {
            return aImageError::CorruptData;
        }
        // Indexes past the palette read as opaque black.
        for (uint32_t i = 0; i < 256; ++i) {
            palette[i] = i < count ? (0xFF000000u | (in.u32(afterHeader + i * 4u) & 0x00FFFFFFu)) : 0xFF000000u;
        }
    }

    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t rows = static_cast<std::size_t>(height);
    const std::size_t stride = ((w * bits + 31u) / 32u) * 4u;
    if (pixelOffset < afterHeader || !in.has(pixelOffset, stride * rows)) {
        return aImageError::CorruptData;
    }

    std::size_t pitch = 0;
    uint32_t* pixels = target.reserve(static_cast<int>(width), static_cast<int>(height), pitch);
    if (pixels == nullptr) {
        return aImageError::NoMemory;
    }
    for (std::size_t y = 0; y < rows; ++y) {
        const uint8_t* src = in.at(pixelOffset + y * stride);
        uint32_t* dst = pixels + (topDown ? y : rows - 1 - y) * pitch;
        if (bits == 8) {
            for (std::size_t x = 0; x < w; ++x) {
                dst[x] = palette[src[x]];
            }
        } else if (bits == 24) {
            for (std::size_t x = 0; x < w; ++x) {
                const uint8_t* p = src + x * 3;
                dst[x] = 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
            }
        } else {
            for (std::size_t x = 0; x < w; ++x) {
                uint32_t v;
                std::memcpy(&v, src + x * 4, 4);  // little-endian, like the file
                const uint32_t a = alpha.mask != 0 ? alpha.get(v) : 255u;
                dst[x] = (a << 24) | (red.get(v) << 16) | (green.get(v) << 8) | blue.get(v);
            }
        }
    }
    return aImageError::None;
}
