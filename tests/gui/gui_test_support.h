#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "gui_server.h"
#include "gui_widget.h"
#include "platform/pf_input.h"
#include "platform/pf_recording_device.h"
#include "temp_dir.h"
#include "util/a_log.h"
#include "util/a_string.h"

namespace guitest {

// Writes a grey 24-bit bitmap of the size.
inline void writeGreyBmp(const std::string& path, int width, int height) {
    const int row = (width * 3 + 3) / 4 * 4;
    std::string bmp(54 + static_cast<std::size_t>(row) * height, '\0');
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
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
    for (std::size_t i = 54; i < bmp.size(); ++i) bmp[i] = static_cast<char>(0x80);
    std::ofstream(path, std::ios::binary) << bmp;
}

// A keyboard and mouse scripted frame by frame: what `next` holds is what the next update reads.
class ScriptedInput : public platform::InputSource {
public:
    const char* openKeyboard() override { return nullptr; }
    const char* openMouse() override { return nullptr; }
    void read(platform::InputSnapshot& out) override {
        out = next;
        next.dx = next.dy = next.wheel = 0;
    }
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
    void warp(int x, int y) override {
        cursorX = x;
        cursorY = y;
    }
    void showCursor(bool, int) override {}

    platform::InputSnapshot next;
    int cursorX = 0, cursorY = 0;
};

// Records every sprite with its texture's size, source, target, colour and angle, besides the
// recording device's own lines (clip changes among them).
class DrawRecorder : public platform::RecordingDevice {
public:
    DrawRecorder() : RecordingDevice(1024, 768) {}
    void drawSprite(const platform::Texture* texture, const platform::SpriteDraw& s) override {
        char line[256];
        std::snprintf(line, sizeof line, "draw %dx%d src %g,%g %gx%g at %g,%g %gx%g %08x angle %g",
                      texture ? texture->width : 0, texture ? texture->height : 0, s.srcX, s.srcY, s.srcWidth,
                      s.srcHeight, s.x, s.y, s.srcWidth * s.scaleX, s.srcHeight * s.scaleY, s.color, s.angle);
        calls.push_back(line);
    }
    // The lines that start with one of the prefixes, in order.
    std::vector<std::string> lines(std::initializer_list<const char*> prefixes = {"draw", "clip"}) const {
        std::vector<std::string> out;
        for (const std::string& c : calls) {
            for (const char* p : prefixes) {
                if (c.rfind(p, 0) == 0) {
                    out.push_back(c);
                    break;
                }
            }
        }
        return out;
    }
};

// The server with the lock keys scripted by the test.
class TestServer : public GUI::Server {
public:
    using GUI::Server::Server;
    int32_t locks = 0;
    // Loads a script held in memory.
    void load(const std::string& text, const char* name = "test.agui") { LoadText(text.c_str(), text.size(), name); }

protected:
    int32_t GetLockFlags() const override { return locks; }
};

// Records the events of widgets as "widget Event details" lines.
class EventLog {
public:
    // Watches the given events of the widget (all the widget's own events by default).
    void watch(GUI::Widget* w, std::vector<const char*> events = {}) {
        if (events.empty()) {
            namespace E = GUI::EventName;
            events = {E::FocusGain,  E::FocusLost,   E::Hide,       E::Show,        E::Enabled,
                      E::Disabled,   E::MouseEnter,  E::MouseLeave, E::MouseDown,   E::MouseUp,
                      E::MouseMove,  E::MouseWheel,  E::Click,      E::DoubleClick, E::TripleClick,
                      E::KeyDown,    E::KeyUp};
        }
        for (const char* e : events) {
            m_recorders.push_back(std::make_unique<Recorder>(this, e));
            w->SubscribeEvent(e, m_recorders.back().get());
        }
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    std::vector<std::string> lines;

private:
    class Recorder : public GUI::SubscriberInterface {
    public:
        Recorder(EventLog* log, const char* event) : m_log(log), m_event(event) {}
        bool invoke(const GUI::EventArgs& args) override {
            std::ostringstream s;
            const auto* wa = dynamic_cast<const GUI::WidgetEventArgs*>(&args);
            s << (wa != nullptr && wa->widget != nullptr ? wa->widget->GetName() : std::string("?")) << ' ' << m_event;
            if (const auto* m = dynamic_cast<const GUI::MouseEventArgs*>(&args)) {
                s << " b" << m->button << ' ' << m->x << ',' << m->y;
                if (m->wheel != 0.0f) s << " w" << m->wheel;
                if (m->modifiers != 0) s << " m" << m->modifiers;
            } else if (const auto* k = dynamic_cast<const GUI::KeybEventArgs*>(&args)) {
                s << " k" << k->key;
                if (k->character != 0) s << " '" << static_cast<char>(k->character) << '\'';
                if (k->modifiers != 0) s << " m" << k->modifiers;
            }
            m_log->lines.push_back(s.str());
            return false;
        }

    private:
        EventLog* m_log;
        const char* m_event;
    };
    std::vector<std::unique_ptr<Recorder>> m_recorders;
};

// An application with a recording graphics server, a scripted input server, an image manager
// over a temporary folder and the GUI server. The log is captured.
class GuiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        // Names in layout scripts stay inside the game folders: the test's files are "home:" ones.
        app.getFileServer().setHome(dir.path());
        auto device = std::make_unique<DrawRecorder>();
        rec = device.get();
        graphics = std::make_unique<aGraphServer>(std::move(device), 1024, 768, false, true, true);
        input = std::make_unique<aInputServer>(source);
        images = std::make_unique<aImageManager>();
        server = std::make_unique<TestServer>(images.get(), nullptr);
    }
    void TearDown() override {
        server.reset();
        images.reset();
        input.reset();
        graphics.reset();
        log_setCapture(nullptr);
    }

    // ---- input, one frame at a time ----
    void key(int code, bool down) { source.next.keys[code] = down ? 0x80 : 0; }
    void button(int n, bool down) { source.next.buttons[n] = down ? 0x80 : 0; }
    void moveTo(int x, int y) {
        source.cursorX = x;
        source.cursorY = y;
    }
    void frame(float seconds = 0.01f) {
        input->update();
        server->Update(seconds);
    }
    // Presses and releases the left button over (x, y), one frame each.
    void click(int x, int y) {
        moveTo(x, y);
        frame();
        button(0, true);
        frame();
        button(0, false);
        frame();
    }
    // One frame of the widget tree drawn on the recording device.
    void render() {
        graphics->beginScene();
        server->Render();
        graphics->endScene();
    }

    // ---- images: a 24-bit bitmap written to the folder and loaded under its name ----
    void addImage(const std::string& name, int width, int height) {
        writeGreyBmp(dir.folder() + name + ".bmp", width, height);
        images->LoadFile(dir.folder().c_str(), (name + ".bmp 8888 8888").c_str(), "");
    }

    // The name a layout script gives a file of the test's folder.
    static std::string home(const std::string& name) { return "home:" + name; }

    bool logged(const std::string& text) const { return log.find(text) != std::string::npos; }
    int countLogged(const std::string& text) const {
        int n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }

    std::string log;
    TempDir dir;
    aApplication app;
    ScriptedInput source;
    DrawRecorder* rec = nullptr;
    std::unique_ptr<aGraphServer> graphics;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<aImageManager> images;
    EventLog events;  // outlives the server: its subscribers must outlive the widgets
    std::unique_ptr<TestServer> server;
};

}  // namespace guitest
