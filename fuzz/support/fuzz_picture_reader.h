#pragma once

// The body of the targets of single picture readers: the first input byte sets the largest size
// accepted, the rest is the file, read by the given reader and again by the loader's decoder, which
// goes by the bytes. A decoded picture keeps to the size limit and every pixel of it is read.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "gfx/a_image_decoders.h"

namespace fuzz {

using PictureReader = aImageError (*)(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target);

inline void checkPicture(aImageError error, const aImageBuffer& buffer, int limit) {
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

inline int testPictureReader(const uint8_t* data, std::size_t size, PictureReader reader) {
    init();
    clearLog();
    if (size == 0) return 0;
    const int limit = 8 + (data[0] & 0x3F) * 4;
    aImageBuffer buffer;
    checkPicture(reader(data + 1, size - 1, limit, buffer), buffer, limit);
    buffer.clear();
    checkPicture(image_decode(data + 1, size - 1, limit, buffer), buffer, limit);
    return 0;
}

}  // namespace fuzz
