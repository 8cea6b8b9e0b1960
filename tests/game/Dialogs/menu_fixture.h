#pragma once

// The engine as the shell's dialogs see it: a recording graphics server, scripted input, the
// resource hub (sounds without output, music without its thread's output), the GUI server over the
// hub's managers and time on the test clock. Layouts, particle files, videos, sounds and pictures
// are written into a temporary folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../gui/gui_test_support.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_particlemanager.h"
#include "gui_server.h"
#include "platform/pf_audio.h"
#include "sound/a_sound_manager.h"
#include "temp_dir.h"
#include "test_clock.h"
#include "theora_fixture.h"
#include "util/a_file.h"
#include "util/a_log.h"

namespace menutest {

inline void writeFile(const std::string& path, const void* data, std::size_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    file_forgetDiskCache();
}
inline void writeText(const std::string& path, const std::string& text) { writeFile(path, text.data(), text.size()); }

// An application whose display-mode switch the test allows or refuses.
class TestApp : public aApplication {
public:
    bool canToggleFullScreen() override { return mayToggle; }
    bool mayToggle = true;
};

// A graphics server that counts display-mode switches instead of making them.
class CountingGraphics : public aGraphServer {
public:
    using aGraphServer::aGraphServer;
    void setFullScreen(bool fullScreen) override {
        ++switches;
        lastFullScreen = fullScreen;
    }
    int switches = 0;
    bool lastFullScreen = false;
};

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        platform::Audio::setOutput(platform::AudioOutput::None);
        const std::string f = dir.folder();
        for (const char* root : {"video", "sounds", "ambients", "comics"}) {
            app.getFileServer().setAssign(root, (f + root + "/").c_str());
        }
        auto device = std::make_unique<guitest::DrawRecorder>();
        rec = device.get();
        graphics = std::make_unique<CountingGraphics>(std::move(device), 1024, 768, false, true, true);
        input = std::make_unique<aInputServer>(source);
        hub = std::make_unique<CResManager>();
        gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    }
    void TearDown() override {
        gui.reset();
        hub.reset();
        input.reset();
        graphics.reset();
        platform::Audio::setOutput(platform::AudioOutput::Device);
        log_setCapture(nullptr);
    }

    void layout(const std::string& text) {
        gui->load(text);
        gui->InitializeWidgets();
    }
    GUI::Widget* widget(const char* name) const { return gui->GetRoot()->FindChild(name, true); }

    // A particle system of the hub's particle manager (no texture: it moves but draws nothing).
    void addParticle(const std::string& name, const std::string& settings = "emit_per_sec 20\nfps 50\nparticle_life 1 1\n") {
        const std::string folder = dir.folder() + "particles/";
        writeText(folder + name + ".psys", name + "\n" + settings);
        hub->GetParticleManager()->LoadFile(folder.c_str(), name.c_str(), "");
    }
    // A small looping video "video:<name>.ogv" of the given size.
    void addVideo(const std::string& name, int width, int height) {
        const theora_fixture::Clip clip = theora_fixture::movingGradients(width, height, 6, 10);
        writeFile(dir.folder() + "video/" + name + ".ogv", clip.ogg.data(), clip.ogg.size());
    }
    // A sound of the hub's sound manager in a list.
    void addSound(const std::string& name, const std::string& list, const std::vector<uint8_t>& wav) {
        const std::string folder = dir.folder() + "sounds/";
        writeFile(folder + name + ".wav", wav.data(), wav.size());
        hub->GetSoundManager()->LoadFile(folder.c_str(), (name + ".wav 1.0").c_str(), list.c_str());
    }

    // ---- frames: input routing, then the test's update, then the widget tree drawn ----
    void frame(float seconds = 0.01f) {
        input->update();
        gui->Update(seconds);
    }
    void render() {
        graphics->beginScene();
        gui->Render();
        graphics->endScene();
    }
    void moveTo(int x, int y) {
        source.cursorX = x;
        source.cursorY = y;
    }
    void button(bool down) { source.next.buttons[0] = down ? 0x80 : 0; }
    void click(int x, int y) {
        moveTo(x, y);
        frame();
        button(true);
        frame();
        button(false);
        frame();
    }
    // Presses at one point, moves to another and lets go there.
    void drag(int x0, int y0, int x1, int y1) {
        moveTo(x0, y0);
        frame();
        button(true);
        frame();
        source.next.dx = x1 - x0;
        source.next.dy = y1 - y0;
        moveTo(x1, y1);
        frame();
        button(false);
        frame();
    }

    bool logged(const std::string& text) const { return log.find(text) != std::string::npos; }

    std::string log;
    TempDir dir;
    TestClock clock;
    TestApp app;
    guitest::ScriptedInput source;
    guitest::DrawRecorder* rec = nullptr;
    std::unique_ptr<CountingGraphics> graphics;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<guitest::TestServer> gui;
};

}  // namespace menutest
