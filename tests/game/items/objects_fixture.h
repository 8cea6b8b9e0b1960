#pragma once

// The room layer's scene objects over a recording graphics server, the resource hub and the GUI
// server, with pictures, animations, particle systems and a font written into a temporary folder.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "../../gui/gui_test_support.h"
#include "../../ostrel/gfx/image_fixtures.h"
#include "a_resmanager.h"
#include "gfx/a_advanimmanager.h"
#include "gfx/a_animmanager.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particlemanager.h"
#include "items/objects/CSpyObjManager.h"
#include "quiet_device.h"
#include "temp_dir.h"
#include "test_clock.h"
#include "util/a_file.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace objtest {

inline constexpr const char* kRoom = "hall";
inline constexpr const char* kDataFolder = "gamedata:_Locations/Rooms/hall/";

inline void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// A picture of the size whose pixels inside [x0, x1) x [y0, y1) are white with the alpha, the rest
// fully transparent.
inline fixtures::Picture box(int width, int height, int x0, int y0, int x1, int y1, uint32_t alpha = 255) {
    fixtures::Picture p{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
            p.argb.push_back(in ? (alpha << 24) | 0x00FFFFFFu : 0u);
        }
    }
    return p;
}

// Little-endian bytes of a save block, written field by field.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes& u8(uint8_t x) {
        v.push_back(x);
        return *this;
    }
    Bytes& u16(uint16_t x) { return u8(static_cast<uint8_t>(x)).u8(static_cast<uint8_t>(x >> 8)); }
    Bytes& u32(uint32_t x) { return u16(static_cast<uint16_t>(x)).u16(static_cast<uint16_t>(x >> 16)); }
    Bytes& f32(float f) {
        uint32_t x;
        std::memcpy(&x, &f, 4);
        return u32(x);
    }
    Bytes& str(const std::string& s) {
        for (char c : s) u8(static_cast<uint8_t>(c));
        return u8(0);
    }
    Bytes& bytes(const std::vector<uint8_t>& b) {
        v.insert(v.end(), b.begin(), b.end());
        return *this;
    }
};

class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        root = dir.folder();
        app.getFileServer().setAssign("gamedata", root.c_str());
        auto device = std::make_unique<guitest::DrawRecorder>();
        rec = device.get();
        graphics = std::make_unique<aGraphServer>(std::move(device), 1024, 768, false, true, true);
        input = std::make_unique<aInputServer>(source);
        hub = std::make_unique<CResManager>();
        gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
        hub->GetParticleManager()->SetImageManager(hub->GetImageManager(), kRoom);
        log.clear();
    }
    void TearDown() override {
        if (HasFailure()) std::cerr << "log:\n" << log;
        mgr.reset();
        gui.reset();
        hub.reset();
        input.reset();
        graphics.reset();
        log_setCapture(nullptr);
        file_forgetDiskCache();
    }

    // Builds the graphics server and the hub again over a device that keeps no lines, with no GUI
    // server until the test makes one, so that frames count only their own allocations.
    QuietDevice* useQuietDevice() {
        gui.reset();
        hub.reset();
        graphics.reset();
        auto device = std::make_unique<QuietDevice>();
        QuietDevice* quiet = device.get();
        rec = nullptr;
        graphics = std::make_unique<aGraphServer>(std::move(device), 1024, 768, false, true, true);
        hub = std::make_unique<CResManager>();
        return quiet;
    }

    // Loads a picture into the room's image list under the name.
    void addPicture(const std::string& name, const fixtures::Picture& p) {
        writeBytes(root + "pics/" + name + ".png", fixtures::pngRGBA(p));
        file_forgetDiskCache();
        hub->GetImageManager()->LoadFile((root + "pics/").c_str(), (name + ".png 8888 8888").c_str(), kRoom);
    }
    // A frame animation of `frames` cells of the picture's height, cut from it.
    void addAnim(const std::string& name, const std::string& picture, int cell, int frames, int mode) {
        const std::string path = root + "anims/" + name + ".ini";
        writeText(path, "[" + name + "]\nTextureName = " + picture + "\nRectFirstSprite = 0 0 " + std::to_string(cell) +
                            " " + std::to_string(cell) + "\nFramesCount = " + std::to_string(frames) +
                            "\nAnimSpeed = 0.1\nAnimMode = " + std::to_string(mode) + "\n");
        file_forgetDiskCache();
        hub->GetAnimManager()->LoadFile(path.c_str(), kRoom);
    }
    // A layered animation of `frames` automatic cells of the picture, one block played once.
    void addAdvAnim(const std::string& name, const std::string& picture, int cell, int frames, bool autoStart) {
        writeText(root + "adv/" + name + ".ini",
                  "[_General_]\nWidth=" + std::to_string(cell) + "\nHeight=" + std::to_string(cell) +
                      "\nAutoStart=" + (autoStart ? "1" : "0") + "\n[_Play_]\nblk = (Fps=10)(NLoops=1)\n[blk]\nTexture = " +
                      picture + "\nAutoFrames = " + std::to_string(frames) + "\n");
        file_forgetDiskCache();
        hub->GetAdvAnimManager()->LoadFile((root + "adv/").c_str(), name.c_str(), kRoom);
    }
    void addParticles(const std::string& name, const std::string& psys) {
        writeText(root + "psys/" + name + ".psys", psys);
        file_forgetDiskCache();
        hub->GetParticleManager()->LoadFile((root + "psys/").c_str(), name.c_str(), kRoom);
    }
    // The font "digits": '0'..'9' as 8 x 8 cells of a white picture.
    void addFont() {
        writeBytes(root + "fonts/digits.png", fixtures::pngRGBA(box(80, 8, 0, 0, 80, 8)));
        std::string ini =
            "[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = digits.png\nCharSpacing = 0\n[Charlist]\n";
        for (int d = 0; d < 10; ++d) ini += std::to_string(30 + d) + " = " + std::to_string(8 * d) + " 0 8 8 0 0\n";
        writeText(root + "fonts/digits.ini", ini);
        file_forgetDiskCache();
        gui->load("fontlist\n{\n  digits gamedata:fonts/digits.ini\n}\n", "fonts.agui");
    }
    // A manager made from an "objects.ini" text.
    CSpyObjManager& make(const std::string& ini) {
        mgr = another(ini);
        return *mgr;
    }
    // A second manager from the same kind of text, for loading.
    std::unique_ptr<CSpyObjManager> another(const std::string& ini) {
        auto m = std::make_unique<CSpyObjManager>();
        aOptionsFile reader;
        reader.loadFromMemory(ini.data(), ini.size(), "objects.ini");
        m->CreateObjects(reader, kRoom, kDataFolder);
        return m;
    }
    static std::vector<uint8_t> save(SaveLoadEntity& entity) {
        SaveLoadSystem system;
        aPayloadWriter out;
        entity.SaveSelf(system, out);
        return std::vector<uint8_t>(out.data(), out.data() + out.position());
    }
    static bool load(SaveLoadEntity& entity, const std::vector<uint8_t>& bytes) {
        SaveLoadSystem system;
        aPayloadReader in(bytes.data(), bytes.size());
        entity.LoadSelf(system, in);
        return in.ok();
    }
    std::vector<std::string> draws() const { return rec->lines({"draw"}); }
    bool logged(const std::string& text) const { return log.find(text) != std::string::npos; }
    int countLogged(const std::string& text) const {
        int n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }

    std::string log;
    TempDir dir;
    std::string root;
    TestClock clock;
    aApplication app;
    guitest::ScriptedInput source;
    guitest::DrawRecorder* rec = nullptr;
    std::unique_ptr<aGraphServer> graphics;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<guitest::TestServer> gui;
    std::unique_ptr<CSpyObjManager> mgr;
};

}  // namespace objtest
