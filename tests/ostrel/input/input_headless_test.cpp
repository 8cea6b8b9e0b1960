// The whole chain without a display: SDL events pushed into the real queue, read by the pump, the
// input source and the server, and acted on by the frame loop.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_anim.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_window.h"
#include "temp_dir.h"
#include "util/a_log.h"

namespace {

// The real graphics server on the off-screen OpenGL device, counting its mode switches.
class CountingGraphServer : public aGraphServer {
public:
    using aGraphServer::aGraphServer;
    void setFullScreen(bool fullScreen) override {
        ++toggles;
        aGraphServer::setFullScreen(fullScreen);
    }
    int toggles = 0;
};

struct FrameSeen {
    int escape, b;
    int toggles, updates;
};

// Draws a frame, notes what the server read and pushes the next frame's events.
class HeadlessApp : public aApplication {
public:
    void setScreenshotFolder(const std::string& folder) { m_screenshotFolder = folder; }
    int update() override {
        ++updates;
        return 0;
    }
    int render() override {
        if (m_graphServer->beginScene()) m_graphServer->endScene();
        FrameSeen f{};
        f.escape = m_inputServer->getState(1);
        f.b = m_inputServer->getState(48);
        f.toggles = graph->toggles;
        f.updates = updates;
        seen.push_back(f);
        if (seen.size() >= script.size()) return -1;
        for (SDL_Event e : script[seen.size()]) SDL_PushEvent(&e);
        return 0;
    }
    std::vector<std::vector<SDL_Event>> script;
    std::vector<FrameSeen> seen;
    CountingGraphServer* graph = nullptr;
    int updates = 0;
};

// The game's order: graphics server (window and device), then the input server.
class InputHeadless : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        try {
            graph = std::make_unique<CountingGraphServer>(1024, 768, false, true, "input", 101, false, false);
        } catch (uint32_t code) {
            log_setCapture(nullptr);
            FAIL() << "no OpenGL device: " << std::hex << code << "\n" << log;
        }
        app.graph = graph.get();
        app.getEventSource();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        input = new aInputServer();
    }
    void TearDown() override {
        app.releaseInput();
        graph.reset();
        log_setCapture(nullptr);
    }
    void pump() {
        platform::Message m;
        while (app.getEventSource().peek(m)) {
        }
        input->update();
    }

    std::string log;
    HeadlessApp app;
    std::unique_ptr<CountingGraphServer> graph;
    aInputServer* input = nullptr;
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

TEST_F(InputHeadless, AltEnterPrintScreenAndEscapeThroughTheRealPump) {
    ASSERT_EQ(app.getInputServer(), input);
    ASSERT_TRUE(input->hasKeyboard());
    TempDir shots;
    app.setScreenshotFolder(shots.folder());

    app.script = {
        {key(SDL_SCANCODE_ESCAPE, true), key(SDL_SCANCODE_LALT, true), key(SDL_SCANCODE_RETURN, true)},
        {},  // everything held
        {key(SDL_SCANCODE_ESCAPE, false), key(SDL_SCANCODE_RETURN, false), key(SDL_SCANCODE_LALT, false),
         key(SDL_SCANCODE_PRINTSCREEN, true)},
        {key(SDL_SCANCODE_B, true), key(SDL_SCANCODE_B, false)},  // Print Screen held; B in and out at once
        {key(SDL_SCANCODE_PRINTSCREEN, false)},
        {},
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
    EXPECT_EQ(s[1].updates, 1);
    EXPECT_EQ(graph->toggles, 1);
    EXPECT_TRUE(graph->isFullScreen());
    EXPECT_TRUE(app.getWindow().isFullScreen());
    EXPECT_EQ(app.updates, static_cast<int>(app.script.size()) - 1);
    // One screenshot for one press of Print Screen, however long it is held.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(shots.path())) {
        files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"ScreenShot000.bmp"});
    // A key pressed and released within one frame reads pressed in it and released in the next.
    EXPECT_EQ(s[3].b, 2);
    EXPECT_EQ(s[4].b, 1);
    EXPECT_EQ(s[5].b, 0);
}

// Presses shorter than a frame (a tap, a quick key) keep every change, one per frame, with the
// click sequence they make.
TEST_F(InputHeadless, PressesWithinOneFrameAreNotLost) {
    constexpr int kLeft = 292, kEnter = 28;
    const struct {
        const char* what;
        std::vector<SDL_Event> events;  // all within one frame
        int index;
        std::vector<int> states;
        int doubleClickFrame;  // -1: none
    } cases[] = {
        {"a tap", {leftButton(true, 100, 100), leftButton(false, 100, 100)}, kLeft, {2, 1, 0}, -1},
        {"a quick Return", {key(SDL_SCANCODE_RETURN, true), key(SDL_SCANCODE_RETURN, false)}, kEnter, {2, 1, 0}, -1},
        {"two clicks",
         {leftButton(true, 100, 100), leftButton(false, 100, 100), leftButton(true, 100, 100),
          leftButton(false, 100, 100)},
         kLeft,
         {2, 1, 2, 1, 0},
         2},
        {"five clicks, more than a few frames show at once",
         {leftButton(true, 100, 100), leftButton(false, 100, 100), leftButton(true, 100, 100),
          leftButton(false, 100, 100), leftButton(true, 100, 100), leftButton(false, 100, 100),
          leftButton(true, 100, 100), leftButton(false, 100, 100), leftButton(true, 100, 100),
          leftButton(false, 100, 100)},
         kLeft,
         {2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 0},
         6},
        {"Return held", {key(SDL_SCANCODE_RETURN, true)}, kEnter, {2, 3}, -1},
        {"Return released and pressed again", {key(SDL_SCANCODE_RETURN, false), key(SDL_SCANCODE_RETURN, true)}, kEnter, {1, 2, 3}, -1},
    };
    SDL_Event start = motion(100, 100);
    SDL_PushEvent(&start);
    pump();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        input->resetMouseButtons();  // no click sequence from the case before
        for (SDL_Event e : c.events) SDL_PushEvent(&e);
        std::vector<int> states;
        int doubleClickFrame = -1;
        for (std::size_t f = 0; f < c.states.size(); ++f) {
            pump();
            states.push_back(input->getState(c.index));
            if (input->isDoubleClicked(0)) doubleClickFrame = static_cast<int>(f);
        }
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(doubleClickFrame, c.doubleClickFrame);
    }
    SDL_Event up = key(SDL_SCANCODE_RETURN, false);
    SDL_PushEvent(&up);
    pump();
}

// Moving the pointer from the program is no movement of the mouse, and the point set reads back
// as set until the pointer really moves.
TEST_F(InputHeadless, SetMousePosIsNoMovementAndReadsBack) {
    SDL_Event first[] = {motion(100, 100), leftButton(true, 100, 100)};
    for (SDL_Event& e : first) SDL_PushEvent(&e);
    pump();
    int dx = 0, dy = 0, sumX = 0, sumY = 0;
    input->setMousePos(100, 106);
    // The window system reports the warp as a motion to the new point.
    SDL_Event warped = motion(100, 106);
    warped.motion.yrel = 6;
    SDL_PushEvent(&warped);
    pump();
    input->getMouseMove(dx, dy);
    sumX += dx;
    sumY += dy;
    SDL_Event release = leftButton(false, 100, 106);
    SDL_PushEvent(&release);
    pump();
    input->getMouseMove(dx, dy);
    sumX += dx;
    sumY += dy;
    EXPECT_EQ(sumX, 0);
    EXPECT_EQ(sumY, 0);
    SDL_Event moved = motion(100, 110);
    moved.motion.yrel = 4;
    SDL_PushEvent(&moved);
    pump();
    input->getMouseMove(dx, dy);
    EXPECT_EQ(dy, 4);  // a real move after it counts

    // A back buffer of 1024 x 768 in an 800 x 600 window: no client point maps back to 513, 385.
    app.getWindow().setClientRect(0, 0, 800, 600);
    input->setMousePos(513, 385);
    int x = 0, y = 0, wrong = 0;
    for (int frame = 0; frame < 100; ++frame) {
        pump();
        input->getMousePos(x, y);
        if (x != 513 || y != 385) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "last read " << x << ", " << y;
    SDL_Event away = motion(200, 150);
    SDL_PushEvent(&away);
    pump();
    input->getMousePos(x, y);
    EXPECT_EQ(x, 256);
    EXPECT_EQ(y, 192);
}

TEST_F(InputHeadless, CursorInWindowUnitsAndTheCursorRule) {
    app.getWindow().setClientRect(0, 0, 800, 600);
    int cw = 0, ch = 0;
    app.getWindow().clientSize(cw, ch);
    ASSERT_EQ(cw, 800);
    ASSERT_EQ(ch, 600);

    // Back buffer 1024 x 768 shown in an 800 x 600 client.
    SDL_Event events[] = {motion(400, 300), leftButton(true, 400, 300)};
    for (SDL_Event& e : events) SDL_PushEvent(&e);
    pump();
    int x = 0, y = 0;
    input->getMousePos(x, y);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);
    EXPECT_EQ(input->getState(292), 2);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    // Exclusive: the cursor hides, nothing grabs the pointer, the position keeps tracking.
    input->initMouse(false, false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    EXPECT_FALSE(SDL_GetWindowGrab(app.getWindow().sdlWindow()));
    SDL_Event later[] = {leftButton(false, 800, 600), motion(200, 150)};
    for (SDL_Event& e : later) SDL_PushEvent(&e);
    pump();
    input->getMousePos(x, y);
    EXPECT_EQ(x, 256);
    EXPECT_EQ(y, 192);
    EXPECT_EQ(input->getState(292), 1);

    input->initMouse(true, false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    aAnim anim;
    input->setCursorImage(&anim, 1, 1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    input->setCursorImage(nullptr, 0, 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    input->setMousePos(512, 384);
    pump();
    input->getMousePos(x, y);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);

    // In full screen the picture is centred with bars; a point on a bar reads outside.
    graph->setFullScreen(true);
    int px = 0, py = 0, pw = 0, ph = 0;
    app.getWindow().pictureRect(px, py, pw, ph);
    ASSERT_GT(pw, 0);
    ASSERT_GT(ph, 0);
    SDL_Event centre = motion(px + pw / 2, py + ph / 2);
    SDL_PushEvent(&centre);
    pump();
    input->getMousePos(x, y);
    EXPECT_EQ(x, 1024 * (pw / 2) / pw);
    EXPECT_EQ(y, 768 * (ph / 2) / ph);
    if (px > 0 || py > 0) {
        SDL_Event bar = motion(px > 0 ? px - 1 : px, py > 0 ? py - 1 : py);
        SDL_PushEvent(&bar);
        pump();
        input->getMousePos(x, y);
        EXPECT_TRUE(x < 0 || y < 0);
    }

    app.releaseInput();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

}  // namespace
