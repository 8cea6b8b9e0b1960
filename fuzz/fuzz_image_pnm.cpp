// PPM and PGM pictures (binary and text, samples up to 65535)
// through their reader and through the loader's decoder, which goes by the bytes. The first input
// byte sets the largest size accepted, the rest is the file; a decoded picture keeps to that size
// and every pixel of it is read.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "gfx/a_image_decoders.h"

namespace {

void check(aImageError error, const aImageBuffer& buffer, int limit) {
    (void)image_errorText(error);
    if (error != aImageError::None) {
        return;
    }
    if (buffer.width <= 0 || buffer.height <= 0 || buffer.width > limit || buffer.height > limit ||
        buffer.pixels.size() != static_cast<std::size_t>(buffer.width) * static_cast<std::size_t>(buffer.height)) {
        __builtin_trap();  // the size limit and the buffer's size must hold
    }
    uint32_t sum = 0;
    for (const uint32_t v : buffer.pixels) {
        sum += v;
    }
    volatile uint32_t keep = sum;
    (void)keep;
}

}  // namespace

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::clearLog();
    if (size == 0) return 0;
    const int limit = 8 + (data[0] & 0x3F) * 4;
    aImageBuffer buffer;
    check(image_decodePNM(data + 1, size - 1, limit, buffer), buffer, limit);
    buffer.clear();
    check(image_decode(data + 1, size - 1, limit, buffer), buffer, limit);
    return 0;
}
