// A puzzle test's room behind the real SDL input source: a hidden 1024 x 768 window shown in an
// 800 x 600 client, the event queue emptied and a fresh input server in place of the scripted one.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "a_input_server.h"
#include "platform/pf_events.h"
#include "platform/pf_input.h"
#include "platform/pf_window.h"

namespace roomtest {

// The hidden window alone, its event queue emptied: for a test that builds its own input server.
template <class App>
::testing::AssertionResult openRealWindow(App& app, const char* name) {
    platform::WindowClass& windowClass = app.getWindowClass();
    windowClass.name = name;
    if (!platform::registerWindowClass(windowClass)) return ::testing::AssertionFailure() << "no window class";
    if (!app.getWindow().create(windowClass, name, 0, 0, 1024, 768, platform::Window::Hidden)) {
        return ::testing::AssertionFailure() << SDL_GetError();
    }
    app.getWindow().setPictureSize(1024, 768);
    app.getWindow().setClientRect(0, 0, 800, 600);
    app.getEventSource();
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    return ::testing::AssertionSuccess();
}

template <class App>
::testing::AssertionResult openRealPointerWindow(App& app, std::unique_ptr<aInputServer>& input, const char* name) {
    ::testing::AssertionResult opened = openRealWindow(app, name);
    if (!opened) return opened;
    input.reset();
    input = std::make_unique<aInputServer>();
    return ::testing::AssertionSuccess();
}

// The real SDL source of a window with the warps it is asked for counted.
class CountedWarps : public platform::InputSource {
public:
    explicit CountedWarps(platform::InputSource& real) : m_real(real) {}
    const char* openKeyboard() override { return m_real.openKeyboard(); }
    const char* openMouse() override { return m_real.openMouse(); }
    void read(platform::InputSnapshot& out) override { m_real.read(out); }
    void cursor(int& x, int& y) override { m_real.cursor(x, y); }
    void clientSize(int& width, int& height) override { m_real.clientSize(width, height); }
    void pictureRect(int& x, int& y, int& width, int& height) override { m_real.pictureRect(x, y, width, height); }
    void warp(int x, int y) override {
        ++warps;
        m_real.warp(x, y);
    }
    void showCursor(bool show, int id) override { m_real.showCursor(show, id); }
    bool hasTextInput() const override { return m_real.hasTextInput(); }

    int warps = 0;

private:
    platform::InputSource& m_real;
};

}  // namespace roomtest
