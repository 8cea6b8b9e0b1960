#pragma once

// What the engine's own picture readers share: little-endian fields of a byte range that knows
// its end, and pixels packed by bit masks.

#include <array>
#include <cstddef>
#include <cstdint>

#include "util/a_payload.h"

namespace image_reader {

// Little-endian fields at offsets the caller has checked with `has`.
class Bytes {
public:
    Bytes(const uint8_t* data, std::size_t size) : m_data(data), m_size(data != nullptr ? size : 0) {}

    bool has(std::size_t offset, std::size_t count) const { return offset <= m_size && count <= m_size - offset; }
    std::size_t size() const { return m_size; }
    uint16_t u16(std::size_t at) const { return payload_getU16(m_data + at); }
    uint32_t u32(std::size_t at) const { return payload_getU32(m_data + at); }
    int32_t i32(std::size_t at) const { return static_cast<int32_t>(u32(at)); }
    const uint8_t* at(std::size_t offset) const { return m_data + offset; }

private:
    const uint8_t* m_data;
    std::size_t m_size;
};

// One channel of a masked pixel: the mask's position and width; its value scaled to 0..255 with
// rounding (v * 255 / max), through a table for masks of up to 8 bits.
class Channel {
public:
    // False when the mask's bits are not contiguous. A zero mask gives 0.
    bool set(uint32_t m) {
        m_mask = m;
        m_shift = 0;
        m_max = 0;
        if (m == 0) {
            return true;
        }
        while (((m >> m_shift) & 1u) == 0) {
            ++m_shift;
        }
        const uint32_t bits = m >> m_shift;
        if ((bits & (bits + 1)) != 0) {
            return false;
        }
        m_max = bits;
        if (m_max < 256) {
            for (uint32_t v = 0; v <= m_max; ++v) {
                m_table[v] = static_cast<uint8_t>((v * 255u + m_max / 2) / m_max);
            }
        }
        return true;
    }
    bool present() const { return m_mask != 0; }
    uint32_t get(uint32_t pixel) const {
        const uint32_t v = (pixel & m_mask) >> m_shift;
        if (m_max < 256) {
            return m_mask == 0 ? 0u : m_table[v];
        }
        return static_cast<uint32_t>((static_cast<uint64_t>(v) * 255u + m_max / 2) / m_max);
    }

private:
    uint32_t m_mask = 0;
    int m_shift = 0;
    uint32_t m_max = 0;
    std::array<uint8_t, 256> m_table{};
};

// A pixel of four masked channels to an ARGB word; without an alpha mask the pixel is opaque.
class MaskedPixel {
public:
    MaskedPixel(const Channel& r, const Channel& g, const Channel& b, const Channel& a)
        : m_red(r), m_green(g), m_blue(b), m_alpha(a) {}

    uint32_t get(uint32_t v) const {
        const uint32_t alpha = m_alpha.present() ? m_alpha.get(v) : 255u;
        return (alpha << 24) | (m_red.get(v) << 16) | (m_green.get(v) << 8) | m_blue.get(v);
    }

private:
    const Channel& m_red;
    const Channel& m_green;
    const Channel& m_blue;
    const Channel& m_alpha;
};

}  // namespace image_reader
