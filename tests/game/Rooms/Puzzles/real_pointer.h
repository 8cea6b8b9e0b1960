// A puzzle test's room behind the real SDL input source: a hidden 1024 x 768 window shown in an
// 800 x 600 client, the event queue emptied and a fresh input server in place of the scripted one.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "a_input_server.h"
#include "platform/pf_events.h"
#include "platform/pf_window.h"

namespace roomtest {

template <class App>
::testing::AssertionResult openRealPointerWindow(App& app, std::unique_ptr<aInputServer>& input, const char* name) {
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
    input.reset();
    input = std::make_unique<aInputServer>();
    return ::testing::AssertionSuccess();
}

}  // namespace roomtest
