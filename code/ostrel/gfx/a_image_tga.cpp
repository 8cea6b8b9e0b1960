#include <array>
#include <cstring>
#include <vector>

#include "gfx/a_image_decoders.h"
#include "gfx/a_image_reader.h"

namespace {

constexpr std::size_t kHeaderSize = 18;

enum ImageType : uint8_t {
    kMapped = 1,
    kTrueColour = 2,
    kGrey = 3,
    kRleMapped = 9,
    kRleTrueColour = 10,
    kRleGrey = 11,
};

struct Header {
    uint8_t idLength;
    uint8_t mapType;
    uint8_t type;
    uint16_t mapFirst;
    uint16_t mapLength;
    uint8_t mapDepth;
    uint16_t width;
    uint16_t height;
    uint8_t depth;
    uint8_t descriptor;
};

Header readHeader(const image_reader::Bytes& in) {
    Header h{};
    const uint8_t* p = in.at(0);
    h.idLength = p[0];
    h.mapType = p[1];
    h.type = p[2];
    h.mapFirst = in.u16(3);
    h.mapLength = in.u16(5);
    h.mapDepth = p[7];
    h.width = in.u16(12);
    h.height = in.u16(14);
    h.depth = p[16];
    h.descriptor = p[17];
    return h;
}

bool colourDepth(uint8_t depth) {
    return depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

// The kinds read: a palette needs a map of a colour depth and indexes of 8 or 16 bits; true colour
// 15/16/24/32 bits; grey 8 bits, or 16 with alpha. Interleaved rows (descriptor bits 6, 7) are not.
bool fits(const Header& h) {
    const uint8_t base = h.type & 7u;
    if ((h.type != base && h.type != base + 8) || base < kMapped || base > kGrey || h.mapType > 1 ||
        (h.descriptor & 0xC0u) != 0) {
        return false;
    }
    if (h.mapType == 1 ? (!colourDepth(h.mapDepth) || h.mapLength == 0) : (h.mapLength != 0 || h.mapFirst != 0)) {
        return false;
    }
    switch (base) {
    case kMapped:
        return h.mapType == 1 && (h.depth == 8 || h.depth == 16);
    case kTrueColour:
        return colourDepth(h.depth);
    default:
        return h.depth == 8 || h.depth == 16;
    }
}

// A 15/16/24/32-bit colour to ARGB. 5-bit channels scale down (v * 255 / 31, the fraction dropped),
// as the common authoring tool reads them. 15- and 16-bit pixels carry alpha in their top bit when
// the header gives the picture alpha bits; 15- and 16-bit map entries never do; 32-bit colours
// always carry it.
struct ColourReader {
    int bytes = 0;
    bool grey = false;
    bool alpha16 = false;
    std::array<uint8_t, 32> five{};

    void init(uint8_t depth, bool isGrey, bool alphaBits) {
        bytes = (depth + 7) / 8;
        grey = isGrey;
        alpha16 = bytes == 2 && alphaBits;
        for (uint32_t v = 0; v < 32; ++v) {
            five[v] = static_cast<uint8_t>(v * 255u / 31u);
        }
    }
    uint32_t read(const uint8_t* p) const {
        if (grey) {
            const uint32_t g = p[0];
            const uint32_t a = bytes == 2 ? p[1] : 255u;
            return (a << 24) | (g << 16) | (g << 8) | g;
        }
        switch (bytes) {
        case 2: {
            const uint32_t v = static_cast<uint32_t>(p[0] | (p[1] << 8));
            const uint32_t a = alpha16 && (v & 0x8000u) == 0 ? 0u : 255u;
            return (a << 24) | (static_cast<uint32_t>(five[(v >> 10) & 31u]) << 16) |
                   (static_cast<uint32_t>(five[(v >> 5) & 31u]) << 8) | five[v & 31u];
        }
        case 3:
            return 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
        default: {
            uint32_t v;
            std::memcpy(&v, p, 4);  // B, G, R, A: an ARGB word on a little-endian machine
            return v;
        }
        }
    }
};

// Writes the pixels in the order the file stores them: its first row is the picture's top row and
// each row goes left to right. The origin bits of the descriptor are not applied, as the authoring
// tool reads them: it keeps them as a note and leaves the rows as stored.
class PixelWriter {
public:
    PixelWriter(uint32_t* pixels, std::size_t pitch, std::size_t width, std::size_t height)
        : m_row(pixels), m_pitch(pitch), m_width(width), m_height(height) {}
    bool done() const { return m_y == m_height; }
    std::size_t leftInRow() const { return m_width - m_x; }
    // Up to leftInRow() pixels of one colour.
    void fill(uint32_t colour, std::size_t count) {
        uint32_t* first = m_row + m_x;
        for (std::size_t i = 0; i < count; ++i) {
            first[i] = colour;
        }
        advance(count);
    }
    // Up to leftInRow() pixels, each read from its bytes.
    template <class Read>
    void copy(const uint8_t* src, std::size_t count, std::size_t bytes, const Read& read) {
        uint32_t* dst = m_row + m_x;
        for (std::size_t i = 0; i < count; ++i, src += bytes) dst[i] = read(src);
        advance(count);
    }

private:
    void advance(std::size_t count) {
        m_x += count;
        if (m_x == m_width) {
            m_x = 0;
            ++m_y;
            if (m_y < m_height) {
                m_row += m_pitch;
            }
        }
    }

    uint32_t* m_row;
    std::size_t m_pitch;
    std::size_t m_width;
    std::size_t m_height;
    std::size_t m_x = 0;
    std::size_t m_y = 0;
};

// The pixel data after the header and the map.
struct Pixels {
    const uint8_t* data;
    std::size_t size;
    std::size_t bytes;  // per pixel
    std::size_t count;  // pixels in the picture
    bool rle;
};

// Plain pixels, or packets: a header byte whose top bit marks a run of one pixel and whose low bits
// give the count - 1. A packet may go on into the next row but not past the picture.
template <class Read>
aImageError decodePixels(const Pixels& in, PixelWriter& out, const Read& read) {
    const uint8_t* src = in.data;
    const std::size_t bytes = in.bytes;
    if (!in.rle) {
        while (!out.done()) {
            const std::size_t part = out.leftInRow();
            out.copy(src, part, bytes, read);
            src += part * bytes;
        }
        return aImageError::None;
    }
    std::size_t left = in.size;
    std::size_t remaining = in.count;
    while (remaining > 0) {
        if (left < 1) {
            return aImageError::CorruptData;
        }
        const uint8_t packet = *src++;
        --left;
        std::size_t n = (packet & 0x7Fu) + 1u;
        if (n > remaining) {
            return aImageError::CorruptData;
        }
        remaining -= n;
        const bool run = (packet & 0x80u) != 0;
        const std::size_t length = run ? bytes : n * bytes;
        if (left < length) {
            return aImageError::CorruptData;
        }
        if (run) {
            const uint32_t colour = read(src);
            while (n > 0) {
                const std::size_t part = n < out.leftInRow() ? n : out.leftInRow();
                out.fill(colour, part);
                n -= part;
            }
        } else {
            const uint8_t* p = src;
            while (n > 0) {
                const std::size_t part = n < out.leftInRow() ? n : out.leftInRow();
                out.copy(p, part, bytes, read);
                p += part * bytes;
                n -= part;
            }
        }
        src += length;
        left -= length;
    }
    return aImageError::None;
}

}  // namespace

bool image_looksLikeTga(const uint8_t* data, std::size_t size) {
    const image_reader::Bytes in(data, size);
    if (!in.has(0, kHeaderSize)) {
        return false;
    }
    const Header h = readHeader(in);
    return fits(h);
}

aImageError image_decodeTGA(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target) {
    if (data == nullptr || maxSize <= 0) {
        return aImageError::CorruptData;
    }
    const image_reader::Bytes in(data, size);
    if (!in.has(0, kHeaderSize)) {
        return aImageError::CorruptData;
    }
    const Header h = readHeader(in);
    if (!fits(h)) {
        return aImageError::Unsupported;
    }
    if (!image_sizeAllowed(h.width, h.height, maxSize)) {
        return aImageError::TooLarge;
    }
    const uint8_t base = h.type & 7u;
    const bool rle = h.type >= kRleMapped;
    const bool alphaBits = (h.descriptor & 0x0Fu) != 0;

    std::size_t at = kHeaderSize + h.idLength;
    const std::size_t mapEntry = h.mapType == 1 ? (h.mapDepth + 7u) / 8u : 0;
    const std::size_t mapBytes = mapEntry * h.mapLength;
    if (!in.has(at, mapBytes)) {
        return aImageError::CorruptData;
    }
    // Indexes outside the map read as opaque black.
    std::vector<uint32_t> map;
    if (base == kMapped) {
        ColourReader entry;
        entry.init(h.mapDepth, false, false);
        map.resize(static_cast<std::size_t>(h.mapFirst) + h.mapLength, 0xFF000000u);
        for (std::size_t i = 0; i < h.mapLength; ++i) {
            map[h.mapFirst + i] = entry.read(in.at(at + i * mapEntry));
        }
    }
    at += mapBytes;

    ColourReader colour;
    colour.init(h.depth, base == kGrey, alphaBits);
    const std::size_t bytes = static_cast<std::size_t>(colour.bytes);
    const std::size_t w = h.width;
    const std::size_t rows = h.height;
    const std::size_t count = w * rows;
    if (!rle && !in.has(at, count * bytes)) {
        return aImageError::CorruptData;
    }
    if (rle && !in.has(at, 1)) {
        return aImageError::CorruptData;
    }
    if (base == kMapped) {
        // Every index the pixels can hold has an entry.
        map.resize(bytes == 1 ? (map.size() > 256 ? map.size() : 256) : (map.size() > 65536 ? map.size() : 65536),
                   0xFF000000u);
    }

    std::size_t pitch = 0;
    uint32_t* pixels = target.reserve(static_cast<int>(w), static_cast<int>(rows), pitch);
    if (pixels == nullptr) {
        return aImageError::NoMemory;
    }
    PixelWriter out(pixels, pitch, w, rows);
    const Pixels src{in.at(at), in.size() - at, bytes, count, rle};
    const uint32_t* table = map.data();
    if (base == kMapped) {
        if (bytes == 1) {
            return decodePixels(src, out, [table](const uint8_t* p) { return table[p[0]]; });
        }
        return decodePixels(src, out, [table](const uint8_t* p) { return table[p[0] | (p[1] << 8)]; });
    }
    if (base == kGrey || bytes == 2) {
        return decodePixels(src, out, [&colour](const uint8_t* p) { return colour.read(p); });
    }
    if (bytes == 3) {
        return decodePixels(src, out, [](const uint8_t* p) {
            return 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
        });
    }
    return decodePixels(src, out, [](const uint8_t* p) {
        uint32_t v;
        std::memcpy(&v, p, 4);  // B, G, R, A: an ARGB word on a little-endian machine
        return v;
    });
}

