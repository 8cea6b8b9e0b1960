#pragma once

// Bitmap font files for the text benchmarks.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace benchfonts {

// A font of 94 glyphs of 10 x 20 pixels and a 5-pixel blank, with a 950 x 20 texture.
// `offsets` is the two glyph offsets written on every glyph line.
inline void writeFont(const std::string& folder, const std::string& name, const char* offsets = "0 0") {
    std::ostringstream s;
    s << "[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = " << name << ".bmp\nCharSpacing = 1\n[Charlist]\n";
    s << "20 = 940 0 5 20 0 0\n";
    for (int c = 0x21; c < 0x7F; ++c) {
        char line[64];
        std::snprintf(line, sizeof line, "%X = %d 0 10 20 %s\n", c, (c - 0x21) * 10, offsets);
        s << line;
    }
    std::ofstream(folder + name + ".ini", std::ios::binary) << s.str();
    const int width = 950, height = 20, row = (width * 3 + 3) / 4 * 4;
    std::string bmp(54 + static_cast<std::size_t>(row) * height, '\x60');
    for (std::size_t i = 0; i < 54; ++i) bmp[i] = 0;
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    bmp[26] = 1;
    bmp[28] = 24;
    std::ofstream(folder + name + ".bmp", std::ios::binary) << bmp;
}

}  // namespace benchfonts
