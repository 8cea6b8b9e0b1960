#pragma once

#include <cstddef>
#include <cstdint>

// Y'CbCr to 32-bit BGRA (A8R8G8B8 words in memory) with the engine's 16.16 fixed-point tables.

// The three planes of a decoded frame. Strides may be negative (rows stored bottom-up).
struct aYuvPlanes {
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    std::ptrdiff_t yStride = 0;
    std::ptrdiff_t uvStride = 0;
    // Chroma subsampling as shifts of the luma coordinates: 1, 1 for 4:2:0; 1, 0 for 4:2:2; 0, 0 for 4:4:4.
    int chromaShiftX = 1;
    int chromaShiftY = 1;
};

// The four tables, for i = 0..255 each (k × (i − 128) + 32768) >> 16 with k:
// green from U 22020, green from V 45744, red from V 113443, blue from U 113508.
struct aYuvTables {
    int32_t greenFromU[256];
    int32_t greenFromV[256];
    int32_t redFromV[256];
    int32_t blueFromU[256];
};
const aYuvTables& yuv_tables();

inline constexpr int32_t YUV_K_GREEN_FROM_U = 22020;
inline constexpr int32_t YUV_K_GREEN_FROM_V = 45744;
inline constexpr int32_t YUV_K_RED_FROM_V = 113443;
inline constexpr int32_t YUV_K_BLUE_FROM_U = 113508;

// One pixel: the four bytes blue, green, red, 255 as a little-endian word (0xAARRGGBB).
uint32_t yuv_pixel(uint8_t y, uint8_t u, uint8_t v);

// Converts the rectangle (x, y, width, height) of the frame, in luma samples, into rows of
// width × 4 bytes at dst, `dstPitch` bytes apart. The caller makes sure the rectangle and the chroma
// samples it needs lie inside the planes.
void yuv_toBgra(const aYuvPlanes& planes, int x, int y, int width, int height, uint8_t* dst,
                std::ptrdiff_t dstPitch);
