#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Picture decoders: PNG, JPEG, BMP and JNG bytes with a known end into 32-bit ARGB pixels
// (0xAARRGGBB words, little-endian: the bytes B, G, R, A). None reads past the end of its bytes,
// each checks the picture's size before anything is allocated for it, and none logs: the caller
// names the failure.

enum class aImageError {
    None,
    UnknownFormat,  // the first bytes name no format we read
    Unsupported,    // a kind of the format we do not read (CMYK JPEG, compressed BMP, ...)
    CorruptData,    // broken, truncated or inconsistent data
    TooLarge,       // a width or height of 0 or above the largest texture
    NoMemory,       // the target could not take the picture
};

// Short words for the log.
const char* image_errorText(aImageError error);

enum class aImageKind { Unknown, PNG, JPEG, BMP, JNG };

// The format the first bytes announce; the file name has no say.
aImageKind image_sniff(const uint8_t* data, std::size_t size);

// Where a decoder writes. `reserve` is called once, after the size was checked, and gives the first
// row of width x height ARGB pixels whose rows lie `pitch` pixels apart, or null when it cannot.
// A decoder may leave pixels unwritten only where the target's memory is already zero.
class aImageTarget {
public:
    virtual ~aImageTarget() = default;
    virtual uint32_t* reserve(int width, int height, std::size_t& pitch) = 0;
    // True when reserve hands out zero-filled memory.
    virtual bool zeroFilled() const { return false; }
};

// A target of its own memory (tests, 16-bit conversion). Its vector keeps its capacity between
// pictures, so one buffer serves many loads.
class aImageBuffer : public aImageTarget {
public:
    uint32_t* reserve(int width, int height, std::size_t& pitch) override;

    void clear();
    uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Decodes by the first bytes. maxSize: the largest width and height accepted.
aImageError image_decode(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target);

// PNG through libspng: RGBA8 with transparency chunks applied, 16-bit channels reduced, no gamma.
aImageError image_decodePNG(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target);
// JPEG: grey and colour (YCbCr, RGB); CMYK refused; a file that libjpeg has to warn about is corrupt.
aImageError image_decodeJPEG(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target);
// BMP: 8-bit palette, 24 and 32 bits, plain or with bit fields, either row order.
aImageError image_decodeBMP(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target);
// JNG through libmng, shown into a BGRA canvas that is the target itself (zero-filled first).
aImageError image_decodeJNG(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target);

// True when width and height lie in 1..maxSize.
inline bool image_sizeAllowed(int64_t width, int64_t height, int maxSize) {
    return width > 0 && height > 0 && width <= maxSize && height <= maxSize;
}
