#pragma once

// Shared by the GUI benchmarks: a scripted mouse, bitmaps written to a private folder, and the
// generated layouts.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "platform/pf_input.h"

namespace guibench {

using Clock = std::chrono::steady_clock;

// Ends the scene and reads one pixel back, so the frame's drawing has finished when it returns.
inline uint32_t endFrame(aGraphServer& graphics) {
    graphics.endScene();
    uint32_t pixel = 0;
    graphics.getDevice()->readPixels(0, 0, 1, 1, &pixel);
    return pixel;
}

// The mouse and keyboard as the benchmark moves them.
class ScriptedInput : public platform::InputSource {
public:
    const char* openKeyboard() override { return nullptr; }
    const char* openMouse() override { return nullptr; }
    void read(platform::InputSnapshot& out) override { out = next; }
    void cursor(int& x, int& y) override {
        x = cursorX;
        y = cursorY;
    }
    void clientSize(int& w, int& h) override {
        w = 1024;
        h = 768;
    }
    void pictureRect(int& x, int& y, int& w, int& h) override {
        x = y = 0;
        w = 1024;
        h = 768;
    }
    void warp(int, int) override {}
    void showCursor(bool, int) override {}

    platform::InputSnapshot next;
    int cursorX = 0, cursorY = 0;
};

// A private folder removed at exit.
class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zentha-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern + "/";
    }
    ~Folder() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Writes a 24-bit bitmap with a small pattern and loads it into the manager under its name.
inline void addImage(aImageManager& images, const std::string& folder, const std::string& name, int width,
                     int height) {
    const int row = (width * 3 + 3) / 4 * 4;
    std::string bmp(54 + static_cast<std::size_t>(row) * static_cast<std::size_t>(height), '\0');
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    bmp[26] = 1;
    bmp[28] = 24;
    for (std::size_t i = 54; i < bmp.size(); ++i) bmp[i] = static_cast<char>((i * 37) & 0xFF);
    std::ofstream(folder + name + ".bmp", std::ios::binary) << bmp;
    images.LoadFile(folder.c_str(), (name + ".bmp 8888 8888").c_str(), "");
}

// Two nine-part styles over one 90 x 60 image: one stretched, one tiled.
inline std::string styles() {
    return "style stretched\n{\n  Image skin\n  AutoSlice all\n  EdgeGlobal stretch\n  FillType stretch\n}\n"
           "style tiled\n{\n  Image skin\n  AutoSlice all\n  EdgeGlobal tile\n  FillType tile\n}\n";
}

}  // namespace guibench
