#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Picture decoders: PNG, JPEG, BMP (and packed DIB), TGA, DDS, PPM/PGM and JNG bytes with a known end into 32-bit ARGB pixels
// (0xAARRGGBB words, little-endian: the bytes B, G, R, A). None reads past the end of its bytes,
// each checks the picture's size before anything is allocated for it, and none logs: the caller
// names the failure.

enum class aImageError {
    None,
    UnknownFormat,  // the first bytes name no format we read
    Unsupported,    // a kind of the format we do not read (a BMP holding a JPEG, a DDS of floats, ...)
    CorruptData,    // broken, truncated or inconsistent data
    TooLarge,       // a width or height of 0 or above the largest texture
    NoMemory,       // the target could not take the picture
};

// Short words for the log.
const char* image_errorText(aImageError error);

enum class aImageKind { Unknown, PNG, JPEG, BMP, JNG, TGA, DDS, PNM };

// The format the first bytes announce; the file name has no say. Formats with a signature come
// first; a packed DIB is known by its header, a TGA (which has no signature) by a header whose
// fields all fit together.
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
// JPEG: grey, colour (YCbCr, RGB), CMYK and YCCK (inverted when the file has the APP14 colour
// marker) turned into RGB; a file that libjpeg has to warn about is corrupt.
aImageError image_decodeJPEG(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target);
// BMP, or a packed DIB (the same without the 14-byte file header): 1-, 4- and 8-bit palettes, RLE4
// and RLE8, 16 bits (5-5-5 or masks), 24 bits, 32 bits (plain or masks); either row order; the 12-byte
// core header and the 40-, 52-, 56-, 108- and 124-byte Windows headers.
aImageError image_decodeBMP(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target);
// TGA: colour-mapped, true colour (15, 16, 24, 32 bits) and grey, plain or RLE, either origin; the
// rows land in the order the file stores them (first row on top), whatever its origin bits say.
aImageError image_decodeTGA(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target);
// DDS: the top level of a 16-, 24- or 32-bit masked surface (or luminance), or of DXT1, DXT3 and
// DXT5 blocks, decoded; further levels, faces and slices are skipped.
aImageError image_decodeDDS(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target);
// PPM and PGM, binary and text, samples up to 65535 scaled to 0..255.
aImageError image_decodePNM(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target);
// JNG through libmng, shown into a BGRA canvas that is the target itself (zero-filled first).
aImageError image_decodeJNG(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target);

// True when the bytes start with a DIB header the BMP reader knows.
bool image_looksLikeDib(const uint8_t* data, std::size_t size);
// True when the first 18 bytes are a TGA header whose fields fit together.
bool image_looksLikeTga(const uint8_t* data, std::size_t size);

// True when width and height lie in 1..maxSize.
inline bool image_sizeAllowed(int64_t width, int64_t height, int maxSize) {
    return width > 0 && height > 0 && width <= maxSize && height <= maxSize;
}
