/*
 * Loads a one-bit, uncompressed Windows bitmap into a mask with one byte per pixel and answers
 * whether a point lies inside it. LoadFromBitmap reads the whole file and passes it to
 * LoadFromMemory. LoadFromMemory validates the headers, unpacks each bit and only then replaces
 * the stored mask, so a failed load keeps the previous one.
 */
#include "gui_region.h"

#include <cstring>

#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_payload.h"

namespace GUI {

namespace {

constexpr uint64_t kFileHeader = 14;
constexpr uint64_t kMinInfoHeader = 40;

}  // namespace

Region::~Region() = default;

bool Region::LoadFromBitmap(const char* path) {
    uint32_t size = 0;
    // The file buffer is released on return; LoadFromMemory copies what it needs into its own
    // mask.
    std::unique_ptr<unsigned char[]> data(file_readFullAndMalloc(path != nullptr ? path : "", size));
    if (data == nullptr) {
        log_printf("Region::LoadFromBitmap - invalid bitmap file '%s'", path != nullptr ? path : "");
        return false;
    }
    return LoadFromMemory(data.get(), size, path);
}

bool Region::LoadFromMemory(const uint8_t* data, std::size_t size, const char* name) {
    auto reject = [name]() {
        log_printf("Region::LoadFromBitmap - invalid bitmap file '%s'", name != nullptr ? name : "");
        return false;
    };
    const uint64_t end = size;
    // 54 bytes, the file header plus the smallest information header, cover every fixed field read
    // below, up to the compression field at offset 30.
    if (data == nullptr || end < kFileHeader + kMinInfoHeader || data[0] != 'B' || data[1] != 'M') return reject();
    const uint64_t pixelOffset = payload_getU32(data + 10);
    const uint64_t infoSize = payload_getU32(data + 14);
    // Only the Windows information headers (40 bytes and the longer 108- and 124-byte ones) carry
    // 32-bit sizes and a compression field.
    if (infoSize < kMinInfoHeader) return reject();
    const int32_t width = static_cast<int32_t>(payload_getU32(data + 18));
    const int32_t height = static_cast<int32_t>(payload_getU32(data + 22));
    const uint16_t bitsPerPixel = payload_getU16(data + 28);
    const uint32_t compression = payload_getU32(data + 30);
    // A positive height means rows stored bottom-up; negative heights, which the format uses for
    // top-down rows, are rejected along with any other depth or compression.
    if (width <= 0 || height <= 0 || bitsPerPixel != 1 || compression != 0) return reject();
    // The palette follows the information header, whatever its size.
    const uint64_t paletteOffset = kFileHeader + infoSize;
    // Two 4-byte palette entries must fit.
    if (paletteOffset + 8 > end) return reject();
    // Rows are padded to 4 bytes: width 33 gives (33 + 31) / 32 * 4 = 8 bytes.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) + 31) / 32 * 4;
    // pixelOffset is checked against end first, so end - pixelOffset cannot wrap and no sum can
    // overflow.
    if (pixelOffset > end || rowBytes * static_cast<uint64_t>(height) > end - pixelOffset) return reject();

    // When palette entry 0 is all zero, set bits mark inside pixels; otherwise clear bits do.
    const bool setBitInside = payload_getU32(data + paletteOffset) == 0;
    const uint64_t maskSize = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    auto mask = std::make_unique<uint8_t[]>(static_cast<std::size_t>(maskSize));
    for (int32_t row = 0; row < height; ++row) {
        // Rows are stored bottom-up: mask row 0 is the file's last row.
        const uint8_t* src = data + pixelOffset + rowBytes * static_cast<uint64_t>(height - 1 - row);
        uint8_t* dst = mask.get() + static_cast<uint64_t>(row) * static_cast<uint64_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            // Bits run from the high bit of each byte: x = 9 reads bit 6 of byte 1.
            const bool bit = (src[x / 8] >> (7 - x % 8) & 1) != 0;
            dst[x] = bit == setBitInside ? 1 : 0;
        }
    }
    m_width = width;
    m_height = height;
    m_mask = std::move(mask);
    return true;
}

bool Region::Contains(int x, int y) const {
    if (m_mask == nullptr || x < 0 || y < 0 || x >= m_width || y >= m_height) return false;
    return m_mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)] != 0;
}

}  // namespace GUI
