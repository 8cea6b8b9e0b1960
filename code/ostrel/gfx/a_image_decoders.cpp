/*
 * Guesses a picture's format from its first bytes and hands the bytes to the matching decoder,
 * which writes through an aImageTarget. aImageBuffer is the target that owns its memory, a vector.
 * image_decode looks only at image_sniff, so the order of the sniff tests decides which decoder a
 * byte string reaches.
 */
#include "gfx/a_image_decoders.h"

#include <cstring>
#include <limits>

// Any value outside the listed enumerators leaves the switch and gets the generic text.
const char* image_errorText(aImageError error) {
    switch (error) {
    case aImageError::None:
        return "no error";
    case aImageError::UnknownFormat:
        return "unknown format";
    case aImageError::Unsupported:
        return "unsupported kind";
    case aImageError::CorruptData:
        return "corrupt data";
    case aImageError::TooLarge:
        return "too large";
    case aImageError::NoMemory:
        return "out of memory";
    }
    return "unknown error";
}

// Formats with a signature are tested first. The packed DIB and TGA tests come last because they
// accept a header whose fields agree, and the bytes of a signed format could also pass them. Null
// data, or fewer bytes than a test needs, skips that test.
aImageKind image_sniff(const uint8_t* data, std::size_t size) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data == nullptr) {
        return aImageKind::Unknown;
    }
    if (size > 3 && data[0] == 0x8B && data[1] == 'J' && data[2] == 'N' && data[3] == 'G') {
        return aImageKind::JNG;
    }
    if (size >= sizeof(png) && std::memcmp(data, png, sizeof(png)) == 0) {
        return aImageKind::PNG;
    }
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return aImageKind::JPEG;
    }
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        return aImageKind::BMP;
    }
    if (size >= 4 && data[0] == 'D' && data[1] == 'D' && data[2] == 'S' && data[3] == ' ') {
        return aImageKind::DDS;
    }
    // A PNM magic is 'P', a digit 1 to 6, then white space or a comment mark, as in "P6\n".
    if (size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6' &&
        (data[2] == ' ' || data[2] == '\t' || data[2] == '\r' || data[2] == '\n' || data[2] == '#')) {
        return aImageKind::PNM;
    }
    if (image_looksLikeDib(data, size)) {
        return aImageKind::BMP;
    }
    if (image_looksLikeTga(data, size)) {
        return aImageKind::TGA;
    }
    return aImageKind::Unknown;
}

// Rows are packed, so pitch equals the width: w=3, h=2 gives 6 pixels with pitch 3. resize leaves
// reused elements at their old values, which is why zeroFilled keeps its false default.
uint32_t* aImageBuffer::reserve(int w, int h, std::size_t& pitch) {
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    pixels.resize(count);
    width = w;
    height = h;
    pitch = static_cast<std::size_t>(w);
    return pixels.data();
}

// The vector keeps its capacity, so reserving a picture that is no larger does not allocate.
void aImageBuffer::clear() {
    pixels.clear();
    width = 0;
    height = 0;
}

// Null data sniffs as Unknown, so it also ends in UnknownFormat.
aImageError image_decode(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target) {
    switch (image_sniff(data, size)) {
    case aImageKind::PNG:
        return image_decodePNG(data, size, maxSize, target);
    case aImageKind::JPEG:
        return image_decodeJPEG(data, size, maxSize, target);
    case aImageKind::BMP:
        return image_decodeBMP(data, size, maxSize, target);
    case aImageKind::JNG:
        return image_decodeJNG(data, size, maxSize, target);
    case aImageKind::TGA:
        return image_decodeTGA(data, size, maxSize, target);
    case aImageKind::DDS:
        return image_decodeDDS(data, size, maxSize, target);
    case aImageKind::PNM:
        return image_decodePNM(data, size, maxSize, target);
    case aImageKind::Unknown:
        break;
    }
    return aImageError::UnknownFormat;
}
