#include "gfx/a_image_header.h"

#include <cstring>

#include "util/a_file.h"

namespace {

// The first bytes read of a file: every kind's size lies within them but a JPEG's.
constexpr std::size_t kPrefix = 512;
// Wider or higher than any texture the engine makes: not believed.
constexpr uint32_t kMostSide = 1u << 15;
// A JPEG whose frame header is not found within this many segments is taken as broken.
constexpr int kMostSegments = 1024;

uint32_t be16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 8 | p[1];
}
uint32_t be32(const uint8_t* p) {
    return be16(p) << 16 | be16(p + 2);
}
uint32_t le16(const uint8_t* p) {
    return static_cast<uint32_t>(p[1]) << 8 | p[0];
}
uint32_t le32(const uint8_t* p) {
    return le16(p + 2) << 16 | le16(p);
}

aImageHeader sized(aImageKind kind, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || width > kMostSide || height > kMostSide) return {};
    return {kind, static_cast<int>(width), static_cast<int>(height)};
}

// A BMP's info header at `at` (after the file header, or at 0 for a packed DIB).
aImageHeader dibSize(const uint8_t* data, std::size_t size, std::size_t at) {
    // The core header: its size (12), then 16-bit width and height; the others 32-bit ones.
    if (size < at + 8) return {};
    if (le32(data + at) == 12) return sized(aImageKind::BMP, le16(data + at + 4), le16(data + at + 6));
    if (size < at + 12) return {};
    const auto height = static_cast<int32_t>(le32(data + at + 8));
    // Rows stored top-down give a negative height.
    const uint32_t rows = height < 0 ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height);
    return sized(aImageKind::BMP, le32(data + at + 4), rows);
}

// PPM and PGM: the magic, then the width and height as decimal numbers between white space and
// '#' comments.
aImageHeader pnmSize(const uint8_t* data, std::size_t size) {
    std::size_t at = 2;
    uint32_t numbers[2] = {0, 0};
    for (uint32_t& n : numbers) {
        while (at < size) {
            if (data[at] == '#') {
                while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
            } else if (data[at] == ' ' || data[at] == '\t' || data[at] == '\r' || data[at] == '\n') {
                ++at;
            } else {
                break;
            }
        }
        const std::size_t start = at;
        while (at < size && data[at] >= '0' && data[at] <= '9' && n <= kMostSide) {
            n = n * 10u + static_cast<uint32_t>(data[at] - '0');
            ++at;
        }
        // A number cut off by the end of the bytes read is not known whole.
        if (at == start || at >= size) return {};
    }
    return sized(aImageKind::PNM, numbers[0], numbers[1]);
}

// A JPEG's frame header, walking the segments from the start-of-image marker; `read(offset, bytes,
// count)` gives how many bytes it could read there.
template <class Read>
aImageHeader jpegSize(Read&& read) {
    uint64_t at = 2;
    uint8_t b[9];
    for (int segment = 0; segment < kMostSegments; ++segment) {
        if (read(at, b, 2) != 2 || b[0] != 0xFF) return {};
        const uint8_t marker = b[1];
        if (marker == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return {};  // the image ends or its data begins: no frame header
        if (read(at, b, 2) != 2 || be16(b) < 2) return {};
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Length, precision, height, width.
            if (read(at, b, 7) != 7) return {};
            return sized(aImageKind::JPEG, be16(b + 5), be16(b + 3));
        }
        at += be16(b);
    }
    return {};
}

// Everything but a JPEG's frame, from the first bytes.
aImageHeader prefixSize(aImageKind kind, const uint8_t* data, std::size_t size) {
    switch (kind) {
        case aImageKind::PNG:
        case aImageKind::JNG:
            // The signature, then the header chunk: length, type ("IHDR", "JHDR"), width, height.
            if (size < 24 || std::memcmp(data + 13, "HDR", 3) != 0) return {};
            return sized(kind, be32(data + 16), be32(data + 20));
        case aImageKind::BMP:
            return dibSize(data, size, data[0] == 'B' && data[1] == 'M' ? 14 : 0);
        case aImageKind::DDS:
            // "DDS ", the header's size, its flags, then height and width.
            if (size < 20) return {};
            return sized(kind, le32(data + 16), le32(data + 12));
        case aImageKind::TGA:
            return size < 18 ? aImageHeader{} : sized(kind, le16(data + 12), le16(data + 14));
        case aImageKind::PNM:
            return pnmSize(data, size);
        case aImageKind::JPEG:
        case aImageKind::Unknown:
            break;
    }
    return {};
}

}  // namespace

aImageHeader image_readHeader(const uint8_t* data, std::size_t size) {
    const aImageKind kind = image_sniff(data, size);
    if (kind != aImageKind::JPEG) return prefixSize(kind, data, size);
    return jpegSize([&](uint64_t at, uint8_t* to, std::size_t count) -> std::size_t {
        if (at >= size) return 0;
        const std::size_t n = static_cast<std::size_t>(size - at) < count ? static_cast<std::size_t>(size - at) : count;
        std::memcpy(to, data + at, n);
        return n;
    });
}

aImageHeader image_readFileHeader(const char* path, uint64_t* fileBytes) {
    if (fileBytes != nullptr) *fileBytes = 0;
    if (path == nullptr) return {};
    const aFilePtr file = file_open(file_realPath(path).c_str());
    if (file == nullptr) return {};
    if (fileBytes != nullptr) *fileBytes = file->size();
    uint8_t prefix[kPrefix];
    const int64_t got = file->read(prefix, sizeof prefix);
    if (got <= 0) return {};
    const auto size = static_cast<std::size_t>(got);
    const aImageKind kind = image_sniff(prefix, size);
    if (kind != aImageKind::JPEG) return prefixSize(kind, prefix, size);
    // Segments within the first bytes are read from them; further ones from the file.
    return jpegSize([&](uint64_t at, uint8_t* to, std::size_t count) -> std::size_t {
        if (at + count <= size) {
            std::memcpy(to, prefix + at, count);
            return count;
        }
        if (at >= file->size() || file->seek(static_cast<int64_t>(at), 0) < 0) return 0;
        const int64_t n = file->read(to, count);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    });
}
