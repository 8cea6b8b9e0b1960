#pragma once

#include <cstdint>

// Engine rectangle: position signed 16-bit, size unsigned 16-bit.
struct aRect {
    int16_t x = 0;
    int16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;

    void Set(int16_t nx, int16_t ny, uint16_t w, uint16_t h) {
        x = nx;
        y = ny;
        width = w;
        height = h;
    }

    // x <= px < x + width and y <= py < y + height, in 16-bit arithmetic.
    bool Contains(int16_t px, int16_t py) const {
        return px >= x && px < static_cast<int16_t>(x + width) && py >= y &&
               py < static_cast<int16_t>(y + height);
    }

    // The overlap with other; all zero when they do not overlap (touching gives a zero size).
    aRect Intersect(const aRect& other) const;

    bool operator==(const aRect&) const = default;
};
