#pragma once

// A small Flash movie for tests: the header and its frames, nothing to draw.

#include <cstdint>
#include <vector>

namespace swftest {

// 800 × 600, 12 frames per second, 24 frames (each one only a ShowFrame tag): 71 bytes, 2 seconds.
inline std::vector<uint8_t> plainMovie() {
    std::vector<uint8_t> movie = {0x46, 0x57, 0x53, 0x06, 0x47, 0x00, 0x00, 0x00, 0x78, 0x00, 0x07,
                                  0xD0, 0x00, 0x00, 0x17, 0x70, 0x00, 0x00, 0x0C, 0x18, 0x00};
    for (int i = 0; i < 24; ++i) {
        movie.push_back(0x40);
        movie.push_back(0x00);
    }
    movie.push_back(0x00);
    movie.push_back(0x00);
    return movie;
}

}  // namespace swftest
