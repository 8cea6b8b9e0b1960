#pragma once

// A room of scene objects for the benchmarks: pictures written as PNG files into a temporary folder
// and loaded by the resource hub, an "objects.ini" made in memory, and the object manager.

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/ostrel/gfx/image_fixtures.h"
#include "bench_blocks.h"
#include "a_application.h"
#include "a_resmanager.h"
#include "gfx/a_animmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "items/objects/CSpyObjManager.h"
#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "platform/pf_render_device.h"

namespace benchworld {

inline constexpr const char* kRoom = "room";

// Whole frames timed on the drawing thread's clock: `untimed` runs first, outside the time (to set
// the scene up again when it has run out), then `update` before the scene, `draw` inside it, and a
// one-pixel read-back finishes the frame's work.
template <class Untimed, class Update, class Draw>
void timeFrames(benchmark::State& state, aGraphServer& server, Untimed&& untimed, Update&& update, Draw&& draw) {
    uint32_t pixel = 0;
    for (auto _ : state) {
        untimed();
        const double start = benchblocks::threadSeconds();
        update();
        server.beginScene();
        draw();
        server.endScene();
        server.getDevice()->readPixels(0, 0, 1, 1, &pixel);
        state.SetIterationTime(benchblocks::threadSeconds() - start);
    }
    benchmark::DoNotOptimize(pixel);
}
template <class Update, class Draw>
void timeFrames(benchmark::State& state, aGraphServer& server, Update&& update, Draw&& draw) {
    timeFrames(state, server, [] {}, std::forward<Update>(update), std::forward<Draw>(draw));
}

// A fixed sequence of 15-bit numbers, the same for every side.
class Seeded {
public:
    explicit Seeded(uint32_t seed) : m_seed(seed) {}
    uint32_t next() {
        m_seed = m_seed * 1103515245u + 12345u;
        return (m_seed >> 16) & 0x7FFF;
    }
    float unit() { return static_cast<float>(next()) / 32767.0f; }

private:
    uint32_t m_seed;
};

// A 64 x 64 picture: an opaque disc of radius 20 to 30 in a clear square, tinted by k.
inline fixtures::Picture disc(int k, int width = 64, int height = 64) {
    fixtures::Picture p{width, height, {}};
    const float radius = 20.0f + static_cast<float>(k % 11);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float dx = static_cast<float>(x % 64) - 31.5f, dy = static_cast<float>(y) - 31.5f;
            const bool in = dx * dx + dy * dy <= radius * radius;
            const uint32_t c = 0x00204060u + static_cast<uint32_t>(k * 0x0A0B0C);
            p.argb.push_back(in ? 0xFF000000u | (c & 0xFFFFFF) : 0u);
        }
    }
    return p;
}

class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zentha-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern + "/";
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(m_path + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(m_path + name, std::ios::binary) << text;
    }

private:
    std::string m_path;
};

// Loads `count` disc pictures "pic<k>" (and `strips` strips "strip<k>" of 8 discs) into the hub's
// image manager, and one 8-frame animation "anim<k>" per strip use when asked.
inline void loadPictures(CResManager& hub, const Folder& folder, int count, int strips, int anims) {
    for (int k = 0; k < count; ++k) {
        folder.write("pic" + std::to_string(k) + ".png", fixtures::pngRGBA(disc(k)));
        hub.GetImageManager()->LoadFile(folder.path().c_str(), ("pic" + std::to_string(k) + ".png 8888 8888").c_str(),
                                        kRoom);
    }
    for (int k = 0; k < strips; ++k) {
        folder.write("strip" + std::to_string(k) + ".png", fixtures::pngRGBA(disc(k, 512, 64)));
        hub.GetImageManager()->LoadFile(folder.path().c_str(),
                                        ("strip" + std::to_string(k) + ".png 8888 8888").c_str(), kRoom);
    }
    std::string ini;
    for (int k = 0; k < anims; ++k) {
        ini += "[anim" + std::to_string(k) + "]\nTextureName = strip" + std::to_string(k % strips) +
               "\nRectFirstSprite = 0 0 64 64\nFramesCount = 8\nAnimSpeed = 0.05\nAnimMode = 1\n";
    }
    if (anims > 0) {
        folder.write("anims.ini", ini);
        file_forgetDiskCache();
        hub.GetAnimManager()->LoadFile((folder.path() + "anims.ini").c_str(), kRoom);
    }
}

inline void createObjects(CSpyObjManager& objects, const std::string& ini) {
    aOptionsFile reader;
    reader.loadFromMemory(ini.data(), ini.size(), "objects.ini");
    objects.CreateObjects(reader, kRoom, "");
    for (const auto& o : objects.GetObjects()) o->Reset();
}

}  // namespace benchworld
