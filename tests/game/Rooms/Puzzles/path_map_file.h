#pragma once

// Path map files for tests: a grid drawn as text rows ('#' a wall, any other character a free cell
// of code 0) packed as the map loader reads them (literal blocks, 4 bits per cell, blocked code 15).

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pathmaptest {

inline std::vector<uint8_t> packedMap(const std::vector<std::string>& rows) {
    const auto w = static_cast<uint16_t>(rows.empty() ? 0 : rows[0].size());
    const auto h = static_cast<uint16_t>(rows.size());
    std::vector<uint8_t> data = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
                                 static_cast<uint8_t>(h >> 8), 4, 15};
    std::vector<uint8_t> nibbles;
    for (const std::string& row : rows) {
        for (char c : row) nibbles.push_back(c == '#' ? 15 : 0);
    }
    if (nibbles.size() % 2 != 0) nibbles.push_back(0);
    for (std::size_t i = 0; i < nibbles.size(); i += 2) data.push_back(static_cast<uint8_t>(nibbles[i] << 4 | nibbles[i + 1]));
    std::vector<uint8_t> file(8, 0);
    for (std::size_t i = 0; i < data.size(); i += 64) {
        const std::size_t n = std::min<std::size_t>(64, data.size() - i);
        file.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
        file.insert(file.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    const auto put32 = [&file](std::size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) file[at + static_cast<std::size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
    };
    put32(0, static_cast<uint32_t>(file.size()));
    put32(4, static_cast<uint32_t>(data.size()));
    return file;
}

}  // namespace pathmaptest
