#include <spng.h>

#include <memory>

#include "gfx/a_image_decoders.h"

namespace {

struct SpngFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// Ancillary chunks we keep nothing of. libspng caches them up to a limit that must be at least the
// chunk limit; a chunk cannot be longer than the file that holds it, so the file's size bounds both
// (never less than a few MiB, so that small files keep the usual room for text and colour profiles).
constexpr std::size_t kChunkCacheFloor = 4u << 20;
constexpr std::size_t kLargestChunk = 0x7FFFFFFFu;  // PNG's own bound on a chunk's length

// RGBA bytes (R, G, B, A in memory) to ARGB words (B, G, R, A in memory), in place.
void swapRedBlue(uint32_t* row, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t v = row[i];
        row[i] = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
    }
}

aImageError fromSpng(int code) {
    switch (code) {
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT:
        return aImageError::TooLarge;
    case SPNG_EMEM:
        return aImageError::NoMemory;
    default:
        return aImageError::CorruptData;
    }
}

}  // namespace

aImageError image_decodePNG(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target) {
    if (data == nullptr || size == 0 || maxSize <= 0) {
        return aImageError::CorruptData;
    }
    // Every chunk's CRC already covers the compressed data, so zlib's second sum over the inflated
    // bytes would only repeat the check.
    std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
    if (!ctx) {
        return aImageError::NoMemory;
    }
    spng_ctx* c = ctx.get();
    const std::size_t chunkLimit = size < kLargestChunk ? size : kLargestChunk;
    const std::size_t cacheLimit = chunkLimit > kChunkCacheFloor ? chunkLimit : kChunkCacheFloor;
    if (spng_set_png_buffer(c, data, size) != 0 ||
        spng_set_image_limits(c, static_cast<uint32_t>(maxSize), static_cast<uint32_t>(maxSize)) != 0 ||
        spng_set_chunk_limits(c, chunkLimit, cacheLimit) != 0) {
        return aImageError::CorruptData;
    }

    spng_ihdr ihdr{};
    if (const int rc = spng_get_ihdr(c, &ihdr); rc != 0) {
        return fromSpng(rc);
    }
    if (!image_sizeAllowed(ihdr.width, ihdr.height, maxSize)) {
        return aImageError::TooLarge;
    }
    std::size_t imageBytes = 0;
    if (spng_decoded_image_size(c, SPNG_FMT_RGBA8, &imageBytes) != 0 ||
        imageBytes != static_cast<std::size_t>(ihdr.width) * ihdr.height * 4u) {
        return aImageError::CorruptData;
    }
    if (const int rc = spng_decode_image(c, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
        rc != 0) {
        return fromSpng(rc);
    }

    const int width = static_cast<int>(ihdr.width);
    const int height = static_cast<int>(ihdr.height);
    std::size_t pitch = 0;
    uint32_t* pixels = target.reserve(width, height, pitch);
    if (pixels == nullptr) {
        return aImageError::NoMemory;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
    const bool interlaced = ihdr.interlace_method != 0;
    int rc = 0;
    for (;;) {
        spng_row_info info{};
        rc = spng_get_row_info(c, &info);
        if (rc != 0) {
            break;
        }
        if (info.row_num >= ihdr.height) {
            return aImageError::CorruptData;
        }
        uint32_t* row = pixels + static_cast<std::size_t>(info.row_num) * pitch;
        rc = spng_decode_row(c, row, rowBytes);
        if (rc != 0 && rc != SPNG_EOI) {
            return fromSpng(rc);
        }
        // A row of a plain image is final at once: swap it while it is still in the cache.
        if (!interlaced) {
            swapRedBlue(row, static_cast<std::size_t>(width));
        }
        if (rc == SPNG_EOI) {
            break;
        }
    }
    if (rc != SPNG_EOI) {
        return fromSpng(rc);
    }
    if (interlaced) {
        for (int y = 0; y < height; ++y) {
            swapRedBlue(pixels + static_cast<std::size_t>(y) * pitch, static_cast<std::size_t>(width));
        }
    }
    return aImageError::None;
}
