/*
 * Writes an ARGB pixel buffer to disk as an uncompressed 24-bit BMP. A 54-byte header is built in
 * memory through the put16/put32 helpers and written first. Each source row is then converted to
 * blue, green and red bytes and written, starting with the last source row.
 */
#include "gfx/a_bmp_writer.h"

#include <cstdio>
#include <vector>

#include "util/a_payload.h"

namespace {

// Stores v through payload_putU16 and moves the cursor past it, so successive calls lay the header
// fields end to end.
void put16(uint8_t*& p, uint16_t v) {
    payload_putU16(p, v);
    p += 2;
}

void put32(uint8_t*& p, uint32_t v) {
    payload_putU32(p, v);
    p += 4;
}

}  // namespace

bool bmp_write24(const char* realPath, int width, int height, const uint32_t* argb) {
    if (realPath == nullptr || argb == nullptr || width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        return false;
    }
    // Each stored row is three bytes per pixel rounded up to a multiple of four; for width 5 that
    // is 15 bytes rounded up to 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3u + 3u) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    const uint32_t headerBytes = 14 + 40;

    uint8_t header[54];
    uint8_t* p = header;
    // File header.
    *p++ = 'B';
    *p++ = 'M';
    // The total file size: the 54 header bytes plus the padded pixel rows.
    put32(p, headerBytes + imageBytes);
    put16(p, 0);
    put16(p, 0);
    put32(p, headerBytes);
    // Information header.
    put32(p, 40);
    put32(p, static_cast<uint32_t>(width));
    put32(p, static_cast<uint32_t>(height));  // positive: bottom-up
    put16(p, 1);                              // planes
    put16(p, 24);                             // bits per pixel
    put32(p, 0);                              // no compression
    put32(p, imageBytes);
    put32(p, 2835);  // 72 dpi
    put32(p, 2835);
    put32(p, 0);
    put32(p, 0);

    FILE* file = std::fopen(realPath, "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    // One row buffer serves every line; its padding bytes stay zero because only the first width*3
    // bytes are ever overwritten.
    std::vector<uint8_t> row(rowBytes, 0);
    // The loop stops at the first short write, but the file is still closed below and the function
    // reports false.
    for (int y = height - 1; ok && y >= 0; --y) {
        const uint32_t* src = argb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            row[static_cast<std::size_t>(x) * 3 + 0] = static_cast<uint8_t>(src[x] & 0xFF);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<uint8_t>((src[x] >> 8) & 0xFF);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<uint8_t>((src[x] >> 16) & 0xFF);
        }
        ok = std::fwrite(row.data(), 1, rowBytes, file) == rowBytes;
    }
    // A failing fclose also turns the result false, since buffered bytes may only reach the file
    // there.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
