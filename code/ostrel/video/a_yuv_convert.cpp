#include "video/a_yuv_convert.h"

namespace {

constexpr int32_t tableValue(int32_t k, int i) {
    return (k * (i - 128) + 32768) >> 16;  // arithmetic shift: rounds half up
}

constexpr aYuvTables makeTables() {
    aYuvTables t{};
    for (int i = 0; i < 256; ++i) {
        t.greenFromU[i] = tableValue(YUV_K_GREEN_FROM_U, i);
        t.greenFromV[i] = tableValue(YUV_K_GREEN_FROM_V, i);
        t.redFromV[i] = tableValue(YUV_K_RED_FROM_V, i);
        t.blueFromU[i] = tableValue(YUV_K_BLUE_FROM_U, i);
    }
    return t;
}

constexpr aYuvTables kTables = makeTables();

inline uint32_t clampByte(int32_t value) {
    return value < 0 ? 0u : (value > 255 ? 255u : static_cast<uint32_t>(value));
}

// The chroma terms of one U, V pair: blue, green and red added to Y.
struct Chroma {
    int32_t blue, green, red;
};

inline Chroma chroma(uint8_t u, uint8_t v) {
    return {kTables.blueFromU[u], -kTables.greenFromU[u] - kTables.greenFromV[v], kTables.redFromV[v]};
}

inline uint32_t pixel(int32_t y, const Chroma& c) {
    return clampByte(y + c.blue) | (clampByte(y + c.green) << 8) | (clampByte(y + c.red) << 16) | 0xFF000000u;
}

// Blue, green, red, alpha in this byte order.
inline void store(uint8_t* out, int32_t y, const Chroma& c) {
    out[0] = static_cast<uint8_t>(clampByte(y + c.blue));
    out[1] = static_cast<uint8_t>(clampByte(y + c.green));
    out[2] = static_cast<uint8_t>(clampByte(y + c.red));
    out[3] = 255;
}

// One row of `width` pixels starting at luma column x; the chroma rows are already chosen.
void rowFull(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, int x, int width, uint8_t* out) {
    for (int c = 0; c < width; ++c) {
        store(out + 4 * c, yRow[x + c], chroma(uRow[x + c], vRow[x + c]));
    }
}

void rowHalf(const uint8_t* yRow, const uint8_t* uRow, const uint8_t* vRow, int x, int width, uint8_t* out) {
    int c = 0;
    if ((x & 1) != 0 && width > 0) {  // a picture starting at an odd column shares its first chroma sample
        store(out, yRow[x], chroma(uRow[x >> 1], vRow[x >> 1]));
        c = 1;
    }
    for (; c + 1 < width; c += 2) {
        const int lx = x + c;
        const Chroma ch = chroma(uRow[lx >> 1], vRow[lx >> 1]);
        store(out + 4 * c, yRow[lx], ch);
        store(out + 4 * c + 4, yRow[lx + 1], ch);
    }
    if (c < width) {
        const int lx = x + c;
        store(out + 4 * c, yRow[lx], chroma(uRow[lx >> 1], vRow[lx >> 1]));
    }
}

}  // namespace

const aYuvTables& yuv_tables() {
    return kTables;
}

uint32_t yuv_pixel(uint8_t y, uint8_t u, uint8_t v) {
    return pixel(y, chroma(u, v));
}

void yuv_toBgra(const aYuvPlanes& planes, int x, int y, int width, int height, uint8_t* dst,
                std::ptrdiff_t dstPitch) {
    if (planes.y == nullptr || planes.u == nullptr || planes.v == nullptr || dst == nullptr || width <= 0 ||
        height <= 0) {
        return;
    }
    const bool half = planes.chromaShiftX != 0;
    for (int r = 0; r < height; ++r) {
        const int ly = y + r;
        const int cy = ly >> planes.chromaShiftY;
        const uint8_t* yRow = planes.y + static_cast<std::ptrdiff_t>(ly) * planes.yStride;
        const uint8_t* uRow = planes.u + static_cast<std::ptrdiff_t>(cy) * planes.uvStride;
        const uint8_t* vRow = planes.v + static_cast<std::ptrdiff_t>(cy) * planes.uvStride;
        uint8_t* out = dst + static_cast<std::ptrdiff_t>(r) * dstPitch;
        if (half) {
            rowHalf(yRow, uRow, vRow, x, width, out);
        } else {
            rowFull(yRow, uRow, vRow, x, width, out);
        }
    }
}
