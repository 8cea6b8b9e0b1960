/*
 * Reads the grey and colour kinds of the portable anymap format, as text (P2, P3) or binary (P5,
 * P6) samples, into opaque ARGB pixels. A TextCursor walks the header's width, height and maxval
 * past whitespace and '#' comments. Text samples then come through the same cursor, while binary
 * samples are read from the offset where the cursor stops. The file's length is checked against
 * the sample count before the target is reserved, and every sample is scaled from 0..maxval to
 * 0..255.
 */
#include "gfx/a_image_decoders.h"

namespace {

// Reads the header's and the text kinds' numbers: whitespace and '#' comments (to the end of the
// line) between them.
class TextCursor {
public:
    TextCursor(const uint8_t* data, std::size_t size, std::size_t at) : m_data(data), m_size(size), m_at(at) {}

    // The next decimal number up to `limit`; false when there is none or it is larger.
    bool number(uint32_t limit, uint32_t& value) {
        skipSpace();
        if (m_at >= m_size || m_data[m_at] < '0' || m_data[m_at] > '9') {
            return false;
        }
        uint64_t v = 0;
        while (m_at < m_size && m_data[m_at] >= '0' && m_data[m_at] <= '9') {
            v = v * 10 + static_cast<uint32_t>(m_data[m_at] - '0');
            // v is 64-bit, so one more digit on a value of at most 0xFFFFFFFF cannot wrap before
            // this test; the first non-digit is left in place for the next read.
            if (v > limit) {
                return false;
            }
            ++m_at;
        }
        value = static_cast<uint32_t>(v);
        return true;
    }
    // After the last header number: exactly one whitespace byte, then the binary samples.
    bool oneSpace() {
        if (m_at >= m_size || !space(m_data[m_at])) {
            return false;
        }
        ++m_at;
        return true;
    }
    std::size_t at() const { return m_at; }

private:
    static bool space(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    void skipSpace() {
        while (m_at < m_size) {
            if (space(m_data[m_at])) {
                ++m_at;
            } else if (m_data[m_at] == '#') {
                // A comment ends at CR or LF; the line break itself is then skipped as space.
                while (m_at < m_size && m_data[m_at] != '\n' && m_data[m_at] != '\r') {
                    ++m_at;
                }
            } else {
                break;
            }
        }
    }

    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at;
};

}  // namespace

aImageError image_decodePNM(const uint8_t* data, std::size_t size, int maxSize, aImageTarget& target) {
    if (data == nullptr || maxSize <= 0 || size < 2 || data[0] != 'P') {
        return aImageError::CorruptData;
    }
    const char kind = static_cast<char>(data[1]);
    if (kind != '2' && kind != '3' && kind != '5' && kind != '6') {
        return aImageError::Unsupported;  // bitmaps and anything else
    }
    const bool text = kind == '2' || kind == '3';
    const bool colour = kind == '3' || kind == '6';
    TextCursor in(data, size, 2);
    uint32_t width = 0, height = 0, maxval = 0;
    if (!in.number(0xFFFFFFFFu, width) || !in.number(0xFFFFFFFFu, height)) {
        return aImageError::CorruptData;
    }
    if (!image_sizeAllowed(width, height, maxSize)) {
        return aImageError::TooLarge;
    }
    if (!in.number(65535, maxval) || maxval == 0) {
        return aImageError::CorruptData;
    }
    const std::size_t channels = colour ? 3 : 1;
    const std::size_t sampleBytes = maxval > 255 ? 2 : 1;
    const std::size_t samples = static_cast<std::size_t>(width) * height * channels;
    std::size_t at = 0;
    if (!text) {
        // Binary data starts right after that single byte, so a first sample byte that looks like
        // whitespace is not eaten.
        if (!in.oneSpace()) {
            return aImageError::CorruptData;
        }
        at = in.at();
        // Dividing the bytes left, instead of multiplying samples by sampleBytes, keeps this test
        // free of overflow.
        if (at > size || (size - at) / sampleBytes < samples) {
            return aImageError::CorruptData;
        }
    } else if ((size - in.at() + 1) / 2 < samples) {
        // Example: three samples need at least "1 2 3", five bytes, and (5 + 1) / 2 = 3 passes.
        return aImageError::CorruptData;  // each sample needs a digit, all but the last a space after it
    }

    // Samples above maxval are errors; the rest scale to 0..255 with rounding.
    uint8_t table[256];
    for (uint32_t v = 0; v < 256; ++v) {
        // Example with maxval 15: v = 8 gives (2040 + 7) / 15 = 136 and v = 15 gives 255; entries
        // above maxval are never used because those samples are rejected.
        table[v] = static_cast<uint8_t>(v <= maxval ? (v * 255u + maxval / 2) / maxval : 0);
    }
    std::size_t pitch = 0;
    uint32_t* pixels = target.reserve(static_cast<int>(width), static_cast<int>(height), pitch);
    if (pixels == nullptr) {
        return aImageError::NoMemory;
    }
    uint32_t sample[3] = {0, 0, 0};
    for (std::size_t y = 0; y < height; ++y) {
        uint32_t* dst = pixels + y * pitch;
        for (std::size_t x = 0; x < width; ++x) {
            for (std::size_t c = 0; c < channels; ++c) {
                uint32_t v = 0;
                if (text) {
                    if (!in.number(maxval, v)) {
                        return aImageError::CorruptData;
                    }
                } else if (sampleBytes == 1) {
                    v = data[at++];
                    if (v > maxval) {
                        return aImageError::CorruptData;
                    }
                } else {
                    // Two-byte samples are stored high byte first.
                    v = (static_cast<uint32_t>(data[at]) << 8) | data[at + 1];
                    at += 2;
                    if (v > maxval) {
                        return aImageError::CorruptData;
                    }
                }
                // maxval 255 keeps v, smaller maxvals use the table, and larger ones compute in 64
                // bits: with maxval 65535, v = 32768 gives (8355840 + 32767) / 65535 = 128.
                sample[c] = maxval == 255 ? v
                            : v < 256 && maxval < 256
                                ? table[v]
                                : static_cast<uint32_t>((static_cast<uint64_t>(v) * 255u + maxval / 2) / maxval);
            }
            const uint32_t r = sample[0];
            // Grey pictures repeat their single sample in all three channels.
            const uint32_t g = colour ? sample[1] : r;
            const uint32_t b = colour ? sample[2] : r;
            dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return aImageError::None;
}
