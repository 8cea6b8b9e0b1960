#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/a_image_decoders.h"

// A picture's kind and size as its header gives them, read without decoding the picture: what a
// load will cost goes by its pixels, which a small, well-packed file does not show.
struct aImageHeader {
    aImageKind kind = aImageKind::Unknown;
    int width = 0;
    int height = 0;

    bool known() const { return kind != aImageKind::Unknown; }
    double pixels() const { return static_cast<double>(width) * static_cast<double>(height); }
};

// From the file's first bytes (a JPEG's frame header may lie further on: its segments are walked
// within the bytes given). Unknown, with no size, when the bytes name no picture the engine reads,
// or when the header is cut short or gives no width or height.
aImageHeader image_readHeader(const uint8_t* data, std::size_t size);

// The same from a file (virtual path, on disk or in an archive): its first bytes, and for a JPEG
// its segments' markers, are read; nothing else. Unknown when the file cannot be read. The file's
// size goes to `fileBytes` when given (0 when it cannot be opened).
aImageHeader image_readFileHeader(const char* path, uint64_t* fileBytes = nullptr);
