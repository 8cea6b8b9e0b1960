// The whole chain without a display: SDL events pushed into the real queue, read by the pump, the
// input source and the server, and acted on by the frame loop.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_window.h"

namespace {

class CountingGraphServer : public aGraphServer {
public:
    void setFullScreen(bool fullScreen) override {
        ++toggles;
        aGraphServer::setFullScreen(fullScreen);
    }
    bool saveScreenshot(const char*, const char* name) override {
        screenshots.emplace_back(name);
        return true;
    }
    int toggles = 0;
    std::vector<std::string> screenshots;
};

struct FrameSeen {
    int escape, enter, b, left;
    int x, y;
    int toggles, screenshots, updates;
};

// Pushes each frame's events at the end of the frame before it and notes what the server read.
class HeadlessApp : public aApplication {
public:
    int update() override {
        ++updates;
        return 0;
    }
    int render() override {
        FrameSeen f{};
        f.escape = m_inputServer->getState(1);
        f.enter = m_inputServer->getState(28);
        f.b = m_inputServer->getState(48);
        f.left = m_inputServer->getState(292);
        m_inputServer->getMousePos(f.x, f.y);
        f.toggles = graph->toggles;
        f.updates = updates;
        f.screenshots = static_cast<int>(graph->screenshots.size());
        seen.push_back(f);
        if (seen.size() >= script.size()) return -1;
        for (SDL_Event e : script[seen.size()]) SDL_PushEvent(&e);
        return 0;
    }
    // The screenshot is taken after render, so the frame after shows it.
    std::vector<std::vector<SDL_Event>> script;
    std::vector<FrameSeen> seen;
    CountingGraphServer* graph = nullptr;
    int updates = 0;
};

SDL_Event key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    return e;
}

SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event leftButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

TEST(InputHeadless, KeysAndMouseThroughTheRealPumpDriveTheFrameLoop) {
    HeadlessApp app;
    ASSERT_TRUE(platform::registerWindowClass(app.getWindowClass()));
    if (!app.getWindow().create(app.getWindowClass(), "input", 0, 0, 800, 600, platform::Window::Hidden)) {
        GTEST_SKIP() << "no video driver: " << SDL_GetError();
    }
    CountingGraphServer graph;  // back buffer 1024 x 768 in an 800 x 600 client
    app.graph = &graph;
    app.setGraphServer(&graph);
    app.getEventSource();
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    new aInputServer();
    ASSERT_NE(app.getInputServer(), nullptr);
    ASSERT_TRUE(app.getInputServer()->hasKeyboard());
    ASSERT_TRUE(app.getInputServer()->hasMouse());

    app.script = {
        {key(SDL_SCANCODE_ESCAPE, true), key(SDL_SCANCODE_LALT, true), key(SDL_SCANCODE_RETURN, true),
         motion(400, 300)},
        {},  // everything held
        {key(SDL_SCANCODE_ESCAPE, false), key(SDL_SCANCODE_RETURN, false), key(SDL_SCANCODE_LALT, false),
         key(SDL_SCANCODE_PRINTSCREEN, true)},
        {key(SDL_SCANCODE_B, true), key(SDL_SCANCODE_B, false)},  // Print Screen held; B in and out at once
        {key(SDL_SCANCODE_PRINTSCREEN, false), leftButton(true, 400, 300)},
        {leftButton(false, 800, 600), motion(800, 600)},
    };
    for (SDL_Event e : app.script[0]) SDL_PushEvent(&e);
    EXPECT_EQ(app.run(), 0);

    ASSERT_EQ(app.seen.size(), app.script.size());
    const std::vector<FrameSeen>& s = app.seen;
    // Escape reads 2 at index 1, then held, then released.
    EXPECT_EQ(s[0].escape, 2);
    EXPECT_EQ(s[1].escape, 3);
    EXPECT_EQ(s[2].escape, 1);
    EXPECT_EQ(s[3].escape, 0);
    // Alt+Enter toggled in the first frame only, and that frame skipped its update.
    EXPECT_EQ(s[0].toggles, 1);
    EXPECT_EQ(s[0].updates, 0);
    EXPECT_EQ(s[1].toggles, 1);
    EXPECT_EQ(s[1].updates, 1);
    EXPECT_EQ(graph.toggles, 1);
    EXPECT_EQ(app.updates, static_cast<int>(app.script.size()) - 1);
    // One screenshot for one press of Print Screen, however long it is held.
    EXPECT_EQ(s[3].screenshots, 1);
    EXPECT_EQ(graph.screenshots, std::vector<std::string>{"ScreenShot"});
    // A key pressed and released within one frame is not seen.
    EXPECT_EQ(s[3].b, 0);
    // The cursor in back-buffer pixels, from window units.
    EXPECT_EQ(s[0].x, 512);
    EXPECT_EQ(s[0].y, 384);
    EXPECT_EQ(s[4].left, 2);
    EXPECT_EQ(s[5].left, 1);
    EXPECT_EQ(s[5].x, 1024);
    EXPECT_EQ(s[5].y, 768);

    app.releaseInput();
    app.setGraphServer(nullptr);
    app.getWindow().destroy();
}

TEST(InputHeadless, ExclusiveMouseOnlyHidesTheCursorAndTheCursorRuleFollowsTheImage) {
    HeadlessApp app;
    ASSERT_TRUE(platform::registerWindowClass(app.getWindowClass()));
    if (!app.getWindow().create(app.getWindowClass(), "input", 0, 0, 800, 600, platform::Window::Hidden)) {
        GTEST_SKIP() << "no video driver: " << SDL_GetError();
    }
    CountingGraphServer graph;
    app.setGraphServer(&graph);
    platform::EventSource& events = app.getEventSource();
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    aInputServer* input = new aInputServer();
    auto pump = [&] {
        platform::Message m;
        while (events.peek(m)) {
        }
        input->update();
    };
    SDL_Event m1 = motion(100, 100);
    SDL_PushEvent(&m1);
    pump();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    input->initMouse(false, true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    EXPECT_FALSE(SDL_GetWindowGrab(app.getWindow().sdlWindow()));
    SDL_Event m2 = motion(200, 150);
    SDL_PushEvent(&m2);
    pump();
    int x = 0, y = 0;
    input->getMousePos(x, y);
    EXPECT_EQ(x, 256);
    EXPECT_EQ(y, 192);

    input->initMouse(true, false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    int storage = 0;
    input->setCursorImage(reinterpret_cast<aAnim*>(&storage), 1, 1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    input->setCursorImage(nullptr, 0, 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    input->setMousePos(512, 384);
    pump();
    input->getMousePos(x, y);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);

    app.releaseInput();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    app.setGraphServer(nullptr);
    app.getWindow().destroy();
}

}  // namespace
