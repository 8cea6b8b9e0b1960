/*
 * Drives aInputServer through a FakeInputSource and a TestClock, one update per simulated frame,
 * and checks what it reports: per-index states, double clicks, cursor scaling and warping, cursor
 * visibility, and the recording and replay of input logs. Each frame the fixture sets the fake's
 * next raw bytes and cursor, advances the clock, then calls update, so every expectation reads the
 * state after that update. The tests read states as 0 up, 2 pressed this frame, 3 held and 1
 * released this frame. Indices below 256 are keys and 292 to 294 are mouse buttons 0 to 2. An
 * InputApp lives in the fixture so tests can set the program folder that saved logs go to and the
 * activity the server sees.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "a_input_server.h"
#include "alloc_counter.h"
#include "gfx/a_anim.h"
#include "input_fake.h"
#include "temp_dir.h"
#include "test_clock.h"
#include "util/a_log.h"

namespace {

// Test application that exposes the protected program folder and lets a test switch activity the
// same way a window message would.
class InputApp : public aApplication {
public:
    void setProgramFolder(const std::string& folder) { m_programFolder = folder; }
    // Sends WM_ACTIVATEAPP through msgProc with wParam 1 or 0. The state rows show that frames run
    // while inactive keep every state as it was.
    void setActive(bool active) { msgProc(nullptr, platform::WM_ACTIVATEAPP, active ? 1 : 0, 0); }
};

// Counts calls of the replay end callback. SetUp and the damaged-log loop reset it, so each check
// sees only its own replay.
int g_replayEnds = 0;
void countReplayEnd() { ++g_replayEnds; }

class InputServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_replayEnds = 0;
        app.setProgramFolder(programFolder.folder());  // where a recording left unsaved goes
        fake.cursorX = 100;
        fake.cursorY = 100;
        // The fake's cursor is placed before the server is made and before the first update, so
        // the first reading is already (100, 100).
        server = makeServer(fake);
        frame();  // the cursor is at (100, 100) from here on
    }

    std::unique_ptr<aInputServer> makeServer(FakeInputSource& source) {
        auto s = std::make_unique<aInputServer>(source);
        // The back buffer is the space positions are reported in and the area a button press must
        // start inside. With this size x 1023 is the last column inside and 1024 is outside.
        s->setBackBufferSize(1024, 768);
        return s;
    }

    // The clock moves before update, so double-click gaps are measured in these milliseconds. The
    // default of 16 stands for one frame.
    void frame(double ms = 16) {
        clock.advanceMs(ms);
        server->update();
    }
    // Only the high bit 0x80 marks a key or button as down in the fake's raw bytes; 0 is up.
    void key(int code, bool down) { fake.next.keys[code] = down ? 0x80 : 0; }
    void button(int n, bool down) { fake.next.buttons[n] = down ? 0x80 : 0; }

    TempDir programFolder;
    TestClock clock;
    InputApp app;
    FakeInputSource fake;
    std::unique_ptr<aInputServer> server;
};

// ---- states ----

TEST_F(InputServerTest, StatesFollowTheRawDeviceFrameByFrame) {
    // One frame of a row: the raw input, cursor and activity set before the update, and the state
    // expected after it.
    struct Step {
        bool down;
        int x, y;  // cursor during the frame
        bool active;
        int state;
    };
    struct Row {
        const char* name;
        int index;  // key code, or 292 + button
        std::vector<Step> steps;
    };
    // With the default picture, 100 lies inside the back buffer and -1 lies just left of it.
    const int in = 100, out = -1;
    const Row rows[] = {
        {"key held three frames, then let go", 30,
         {{true, in, in, true, 2}, {true, in, in, true, 3}, {true, in, in, true, 3}, {false, in, in, true, 1},
          {false, in, in, true, 0}}},
        {"button pressed outside is never a press", 292,
         {{false, out, in, true, 0}, {true, out, in, true, 0}, {true, out, in, true, 0}, {false, out, in, true, 0}}},
        {"right edge is outside", 292, {{false, 1024, in, true, 0}, {true, 1024, in, true, 0}}},
        {"last pixel is inside", 292, {{false, 1023, 767, true, 0}, {true, 1023, 767, true, 2}}},
        {"pressed inside, cursor leaves: 2 stays 2, release outside gives 1", 292,
         {{true, out, in, true, 2}, {true, out, out, true, 2}, {true, out, out, true, 2}, {false, out, out, true, 1},
          {false, out, out, true, 0}}},
        {"held when the cursor leaves: 3 stays 3", 293,
         {{true, in, in, true, 2}, {true, 2000, in, true, 3}, {true, 2000, in, true, 3}, {false, 2000, in, true, 1}}},
        {"inactive keeps the states", 57,
         {{true, in, in, true, 2}, {false, in, in, false, 2}, {true, in, in, false, 2}, {false, in, in, true, 1}}},
        {"inactive keeps a button", 294,
         {{true, in, in, true, 2}, {true, in, in, true, 3}, {false, in, in, false, 3}, {false, in, in, true, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh server, all-up raw input and one settling frame, so no state
        // carries over from the previous row.
        server = makeServer(fake);
        fake.next = {};
        fake.cursorX = fake.cursorY = 100;
        frame();
        int n = 0;
        for (const Step& s : row.steps) {
            SCOPED_TRACE(n++);
            // Activity is set before the frame so that this update already runs as active or
            // inactive.
            app.setActive(s.active);
            fake.cursorX = s.x;
            fake.cursorY = s.y;
            if (row.index < 256) key(row.index, s.down);
            else button(row.index - 292, s.down);
            frame();
            EXPECT_EQ(server->getState(row.index), s.state);
            if (row.index < 256) {
                EXPECT_EQ(server->getKeyState(row.index), s.state);
                // Only the row's own key changes, so isKeyPressed is expected to be true exactly
                // in the frame its state is 2, and a key never counts as a mouse click.
                EXPECT_EQ(server->isKeyPressed(), s.state == 2);
                EXPECT_FALSE(server->isMouseClicked());
            } else {
                const int b = row.index - 292;
                EXPECT_EQ(server->getButtonState(b), s.state);
                EXPECT_EQ(server->isMouseClicked(), s.state == 2);
                // A button counts as down both in its press frame (2) and while held (3), not in
                // its release frame (1).
                EXPECT_EQ(server->isMouseButtonDown(b), s.state == 2 || s.state == 3);
                EXPECT_FALSE(server->isKeyPressed());
            }
        }
        // Leaves the application active for the next row and for the tests after this one.
        app.setActive(true);
    }
}

// Key 1 and button 0 are really down, yet -1, the gap 256 to 291, 295 past the last button and a
// huge index all read 0, and each typed accessor rejects indices outside its own range.
TEST_F(InputServerTest, OutOfRangeIndicesReadUp) {
    key(1, true);
    button(0, true);
    frame();
    for (int index : {-1, 256, 291, 295, 100000}) {
        EXPECT_EQ(server->getState(index), 0) << index;
    }
    EXPECT_EQ(server->getKeyState(292), 0);
    EXPECT_EQ(server->getButtonState(3), 0);
    EXPECT_FALSE(server->isMouseButtonDown(-1));
    EXPECT_FALSE(server->isDoubleClicked(3));
}

// When both devices fail to be made, the failure text is logged, the raw bytes the fake holds are
// never seen, the position stays (0, 0) and setMousePos does not warp the cursor.
TEST_F(InputServerTest, WithoutDevicesEverythingStaysUpAtTheOrigin) {
    std::string log;
    log_setCapture(&log);
    FakeInputSource broken;
    broken.keyboardError = "no window";
    broken.mouseError = "no window";
    broken.cursorX = broken.cursorY = 50;
    broken.next.keys[1] = 0x80;
    broken.next.buttons[0] = 0x80;
    auto s = makeServer(broken);
    log_setCapture(nullptr);
    EXPECT_NE(log.find("aInputServer. Keyboard CreateDevice failed (no window)"), std::string::npos);
    EXPECT_NE(log.find("aInputServer. Mouse CreateDevice failed (no window)"), std::string::npos);
    s->update();
    EXPECT_EQ(s->getState(1), 0);
    EXPECT_EQ(s->getState(292), 0);
    int x = -1, y = -1;
    s->getMousePos(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    s->setMousePos(10, 10);
    EXPECT_EQ(broken.warps, 0);
}

// ---- double clicks ----

TEST_F(InputServerTest, DoubleClickInTheFrameOfTheSecondPressOnly) {
    button(1, true);
    frame();
    button(1, false);
    frame(100);
    EXPECT_FALSE(server->isDoubleClicked(1));
    button(1, true);
    frame(100);
    EXPECT_TRUE(server->isDoubleClicked(1));
    EXPECT_FALSE(server->isDoubleClicked(0));
    EXPECT_FALSE(server->isDoubleClicked(2));
    frame();
    EXPECT_FALSE(server->isDoubleClicked(1));  // one frame only
    // A third quick click is a single click again.
    button(1, false);
    frame();
    button(1, true);
    frame();
    EXPECT_FALSE(server->isDoubleClicked(1));
}

// Each case measures from the first release to the second press. Without the hint the limit is 500
// ms exclusive, and the hint replaces it both ways. A one-pixel move or resetMouseButtons in
// between cancels the pair.
TEST_F(InputServerTest, DoubleClickTimeDistanceAndReset) {
    struct Case {
        const char* name;
        const char* hint;  // null: no hint
        double gap;        // ms from the first release to the second press
        bool moveOnePixel;
        bool reset;
        bool doubleClick;
    };
    const Case cases[] = {
        {"499 ms", nullptr, 499, false, false, true},
        {"500 ms", nullptr, 500, false, false, false},
        {"hint 200, 199 ms", "200", 199, false, false, true},
        {"hint 200, 200 ms", "200", 200, false, false, false},
        {"hint 800, 700 ms", "800", 700, false, false, true},
        {"one pixel moved", nullptr, 100, true, false, false},
        {"buttons reset", nullptr, 100, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ScopedEnv> hint;
        // The hint is set before the server is made and stays set for the whole iteration;
        // destroying the ScopedEnv ends it.
        if (c.hint) hint = std::make_unique<ScopedEnv>("SDL_MOUSE_DOUBLE_CLICK_TIME", c.hint);
        server = makeServer(fake);
        fake.next = {};
        fake.cursorX = fake.cursorY = 100;
        frame();
        button(0, true);
        frame();
        button(0, false);
        // The first press took one 16 ms frame; the release frame is 50 ms, and the gap starts
        // from it.
        frame(50);  // first release
        double gap = c.gap;
        if (c.moveOnePixel) {
            fake.cursorX = 101;
            frame(10);
            // The move frame spends 10 ms of the gap, so release to press still totals c.gap. For
            // 100 ms that is 10 plus 90.
            gap -= 10;
        }
        if (c.reset) server->resetMouseButtons();
        button(0, true);
        frame(gap);
        EXPECT_EQ(server->isDoubleClicked(0), c.doubleClick);
        // Whether or not it counts as a double click, the second press is still an ordinary press
        // of button 0.
        EXPECT_EQ(server->getState(292), 2);
    }
}

// Reads the double-click time from the environment each call. A value that is not a number falls
// back to 500 ms.
TEST_F(InputServerTest, DoubleClickTimeComesFromTheHint) {
    {
        ScopedEnv hint("SDL_MOUSE_DOUBLE_CLICK_TIME", "300");
        EXPECT_EQ(aInputServer::getDoubleClickTime(), 300u);
    }
    {
        ScopedEnv hint("SDL_MOUSE_DOUBLE_CLICK_TIME", "nonsense");
        EXPECT_EQ(aInputServer::getDoubleClickTime(), 500u);
    }
}

// ---- cursor ----

TEST_F(InputServerTest, CursorIsScaledFromTheClientToTheBackBuffer) {
    // The pic fields give where the picture sits inside the client. A client point maps as
    // (clientX - picX) * 1024 / picW and likewise for y with 768. For example, 400 in an 800-wide
    // picture gives 512.
    struct Case {
        int picX, picY, picW, picH;
        int clientX, clientY;
        int x, y;
    };
    // Rounding is downward, not toward zero: 239 against a bar at 240 gives (−1) * 1024 / 1440 ≈
    // −0.71, read as −1. 2047 * 1024 / 2048 = 1023.5 is read as 1023.
    const Case cases[] = {
        {0, 0, 800, 600, 400, 300, 512, 384},
        {0, 0, 800, 600, 800, 600, 1024, 768},  // right and bottom edges read as the back-buffer size
        {0, 0, 800, 600, 0, 0, 0, 0},
        {0, 0, 2048, 1536, 2047, 1535, 1023, 767},
        // full screen: the picture centred with bars; a point on a bar lies outside
        {240, 0, 1440, 1080, 240, 0, 0, 0},
        {240, 0, 1440, 1080, 239, 0, -1, 0},
        {240, 0, 1440, 1080, 1680, 1080, 1024, 768},
        {0, 60, 1280, 960, 640, -1, 512, -49},  // -48.8 rounds down: still outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clientX << "," << c.clientY << " in " << c.picW << "x" << c.picH);
        fake.picX = c.picX;
        fake.picY = c.picY;
        fake.picW = c.picW;
        fake.picH = c.picH;
        fake.cursorX = c.clientX;
        fake.cursorY = c.clientY;
        frame();
        int x = 0, y = 0;
        server->getMousePos(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// The reverse mapping: 512 * 800 / 1024 = 400 and 384 * 600 / 768 = 300. The set position is
// reported at once, and the warped client point maps back to the same value after the next update.
TEST_F(InputServerTest, SetMousePosWarpsToTheScaledClientPoint) {
    fake.setClient(800, 600);
    server->setMousePos(512, 384);
    EXPECT_EQ(fake.lastWarp, std::make_pair(400, 300));
    int x = 0, y = 0;
    server->getMousePos(x, y);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);
    frame();
    server->getMousePos(x, y);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);
}

// A zero client size leaves the last mapped position (400 of 800 → 512) in place instead of
// dividing by zero. setMousePos then stores the new position without warping.
TEST_F(InputServerTest, ZeroClientSizeKeepsTheLastPosition) {
    fake.setClient(800, 600);
    fake.cursorX = 400;
    fake.cursorY = 300;
    frame();
    fake.setClient(0, 0);  // minimised
    fake.cursorX = 10;
    fake.cursorY = 10;
    frame();
    int x = 0, y = 0;
    server->getMousePos(x, y);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);
    const int warps = fake.warps;
    server->setMousePos(100, 100);  // must not divide by zero either
    EXPECT_EQ(fake.warps, warps);
    server->getMousePos(x, y);
    EXPECT_EQ(x, 100);
}

// Wheel and movement are the values of the latest update alone: a following update with no input
// reports zeros rather than sums.
TEST_F(InputServerTest, WheelAndMovementAreThoseOfTheLastUpdate) {
    fake.next.wheel = 240;
    fake.next.dx = 5;
    fake.next.dy = -7;
    frame();
    EXPECT_EQ(server->getWheel(), 240);
    int dx = 0, dy = 0;
    server->getMouseMove(dx, dy);
    EXPECT_EQ(dx, 5);
    EXPECT_EQ(dy, -7);
    frame();
    EXPECT_EQ(server->getWheel(), 0);
    server->getMouseMove(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

// ---- cursor image and system cursor ----

TEST_F(InputServerTest, CursorImageAndSystemCursorFollowTheWindowRule) {
    aAnim animations[2];
    aAnim* anim = &animations[0];
    aAnim* other = &animations[1];

    EXPECT_TRUE(fake.shown);
    EXPECT_EQ(fake.shownId, platform::CURSOR_ARROW);

    server->setCursorImage(anim, 3, 4);
    EXPECT_FALSE(fake.shown);
    EXPECT_EQ(server->getCursorImage(), anim);
    server->setCursorImage(anim, 5, 6);  // the same one again: only the hot spot changes
    EXPECT_EQ(server->getCursorImage(), anim);
    EXPECT_EQ(server->getHotSpotX(), 5);
    EXPECT_EQ(server->getHotSpotY(), 6);
    EXPECT_FALSE(fake.shown);

    server->setCursorImage(nullptr, 0, 0);
    EXPECT_EQ(server->getCursorImage(), nullptr);
    EXPECT_TRUE(fake.shown);
    EXPECT_EQ(fake.shownId, platform::CURSOR_ARROW);

    server->setCursorImage(other, 0, 0);
    server->setSystemCursor(platform::CURSOR_HAND);
    EXPECT_EQ(server->getCursorImage(), nullptr);
    EXPECT_TRUE(fake.shown);
    EXPECT_EQ(fake.shownId, platform::CURSOR_HAND);
    EXPECT_EQ(server->getSystemCursor(), platform::CURSOR_HAND);
}

// In exclusive mode neither the engine image nor the system cursor is shown, yet the position
// still follows the device, and nothing is warped.
TEST_F(InputServerTest, ExclusiveMouseHidesEveryCursorAndKeepsTracking) {
    aAnim anim;
    server->setCursorImage(&anim, 0, 0);
    server->initMouse(false, false);
    EXPECT_FALSE(server->isNonExclusive());  // the engine cursor is not drawn
    EXPECT_FALSE(fake.shown);
    server->setCursorImage(nullptr, 0, 0);
    EXPECT_FALSE(fake.shown);  // not even the system cursor

    fake.cursorX = 200;
    fake.cursorY = 150;
    frame();
    int x = 0, y = 0;
    server->getMousePos(x, y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 150);
    EXPECT_EQ(fake.warps, 0);

    server->initMouse(true, false);
    EXPECT_TRUE(server->isNonExclusive());
    EXPECT_TRUE(fake.shown);
}

// The second argument of initMouse decides whether held buttons survive: with false, button 0
// stays held (3) across the change; with true, it reads 0 at once.
TEST_F(InputServerTest, InitMouseKeepsOrClearsTheButtons) {
    button(0, true);
    frame();
    frame();
    EXPECT_EQ(server->getState(292), 3);
    server->initMouse(false, false);
    frame();
    EXPECT_EQ(server->getState(292), 3);
    server->initMouse(true, true);
    EXPECT_EQ(server->getState(292), 0);
}

// cursorCalls counts the fake's show and hide requests. While the pointer is outside the client a
// new image makes no request. The single request comes on the first update back inside.
TEST_F(InputServerTest, OutsideTheClientTheCursorRuleWaitsUntilThePointerComesBack) {
    fake.cursorX = -20;
    frame();
    const int calls = fake.cursorCalls;
    aAnim anim;
    server->setCursorImage(&anim, 0, 0);
    EXPECT_EQ(fake.cursorCalls, calls);  // outside: the system's own cursor is left alone
    fake.cursorX = 20;
    frame();
    EXPECT_EQ(fake.cursorCalls, calls + 1);
    EXPECT_FALSE(fake.shown);
    frame();
    EXPECT_EQ(fake.cursorCalls, calls + 1);  // once per entry, not every frame
}

// ---- input log ----

std::vector<uint8_t> logBytes(const aInputServer& s) {
    return std::vector<uint8_t>(s.getLogData(), s.getLogData() + s.getLogSize());
}

// Appends a 32-bit value low byte first, as the log stores it: 256 becomes 00 01 00 00.
void put32(std::vector<uint8_t>& v, int32_t value) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// A record is a list of (32-bit key code, state byte) ended by 256, then (32-bit button, state
// byte) ended by 3, then five 32-bit values. An unchanged frame at (0, 0) is 4 + 4 + 20 = 28
// bytes.
TEST_F(InputServerTest, AnUpdateWithoutChangeRecordsTwentyEightBytes) {
    fake.cursorX = fake.cursorY = 0;
    frame();
    server->setLogMode(A_INPUT_LOG_RECORD);
    frame();
    std::vector<uint8_t> expected = {0x00, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00};
    expected.resize(28, 0);
    EXPECT_EQ(logBytes(*server), expected);

    key(200, true);
    button(2, true);
    fake.next.dx = -3;
    fake.cursorX = 7;
    frame();
    std::vector<uint8_t> second;
    put32(second, 200);
    second.push_back(0x80);
    put32(second, 256);
    put32(second, 2);
    second.push_back(0x80);
    put32(second, 3);
    // The five values start with the x movement (−3) and end with the cursor x and y (7, 0). The
    // two in between are 0 here.
    for (int32_t v : {-3, 0, 0, 7, 0}) put32(second, v);
    const std::vector<uint8_t> all = logBytes(*server);
    ASSERT_EQ(all.size(), 28 + second.size());
    EXPECT_EQ(std::vector<uint8_t>(all.begin() + 28, all.end()), second);
}

// Everything a caller can read after one update, so a replayed frame can be compared field by
// field with the recorded one.
struct FrameRecord {
    std::vector<int> states;
    int x, y, wheel;
    bool dbl[3];
    bool operator==(const FrameRecord&) const = default;
};

// Reads every index up to STATE_COUNT, including the unused gap, so stray states there would also
// show up.
FrameRecord snapshot(const aInputServer& s) {
    FrameRecord r{};
    for (int i = 0; i < aInputServer::STATE_COUNT; ++i) r.states.push_back(s.getState(i));
    s.getMousePos(r.x, r.y);
    r.wheel = s.getWheel();
    for (int b = 0; b < 3; ++b) r.dbl[b] = s.isDoubleClicked(b);
    return r;
}

// Records a scripted session, then replays the bytes into a fresh server whose own devices
// disagree. Each replayed frame must match its recorded snapshot, and the end callback must fire
// exactly once as the last record is consumed.
TEST_F(InputServerTest, ARecordingReplaysTheSameFramesThenEnds) {
    struct Script {
        std::vector<int> keysDown;
        std::vector<int> buttonsDown;
        int x, y, wheel;
    };
    const std::vector<Script> script = {
        {{}, {}, 10, 10, 0},        {{1}, {}, 10, 10, 120},    {{1, 56}, {0}, 10, 10, 0},
        {{56}, {}, 10, 10, -240},   {{}, {0}, 10, 10, 0},      {{}, {}, 300, 200, 0},
        {{255}, {2}, -5, 900, 0},   {{255}, {2}, 20, 20, 0},   {{}, {}, 20, 20, 0},
        {{28}, {1}, 20, 20, 0},     {{}, {}, 20, 20, 0},
    };
    // At 40 ms per frame, button 0 is released in frame 4 and pressed again in frame 5, 40 ms
    // apart, so the recording contains a double click.
    const double frameMs = 40;

    server->setLogMode(A_INPUT_LOG_RECORD);
    std::vector<FrameRecord> recorded;
    for (const Script& f : script) {
        fake.next = {};
        for (int k : f.keysDown) key(k, true);
        for (int b : f.buttonsDown) button(b, true);
        fake.next.wheel = f.wheel;
        // The x movement is the change of cursor x, so movement and position in the recording
        // agree.
        fake.next.dx = f.x - fake.cursorX;
        fake.cursorX = f.x;
        fake.cursorY = f.y;
        frame(frameMs);
        recorded.push_back(snapshot(*server));
    }
    // Ensures the script really produced a double click, so the replay comparison covers that flag
    // too.
    EXPECT_TRUE(std::any_of(recorded.begin(), recorded.end(), [](const FrameRecord& r) { return r.dbl[0]; }));
    const std::vector<uint8_t> log = logBytes(*server);
    server->setLogMode(A_INPUT_LOG_OFF);

    // A fresh server whose own mouse sits elsewhere and whose keyboard is idle.
    FakeInputSource idle;
    idle.cursorX = idle.cursorY = 500;
    server.reset();
    server = makeServer(idle);
    // The recording started after one update at (100, 100); so does the replay.
    idle.cursorX = idle.cursorY = 100;
    frame();
    // From here the real cursor sits at 500, so any recorded position seen during replay must come
    // from the log.
    idle.cursorX = idle.cursorY = 500;
    ASSERT_TRUE(server->setLog(log.data(), log.size()));
    server->setReplayEndCallback(&countReplayEnd);
    server->setLogMode(A_INPUT_LOG_REPLAY);
    for (size_t i = 0; i < script.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_replayEnds, 0);
        frame(frameMs);
        EXPECT_EQ(snapshot(*server), recorded[i]);
    }
    EXPECT_EQ(g_replayEnds, 1);
    EXPECT_EQ(server->getLogMode(), A_INPUT_LOG_OFF);
    // Replay moves the system cursor to the logged positions, which shows up as warps on the idle
    // fake.
    EXPECT_GT(idle.warps, 0);  // the system cursor follows the replay
    frame();
    // A frame after the end does not call the callback again.
    EXPECT_EQ(g_replayEnds, 1);
}

// Bad key codes (including 257, just past the 256 end marker), bad button numbers (including 4,
// just past the 3 end marker) and cut-off records must each end the replay with a log line, one
// callback and states still in 0..3.
TEST_F(InputServerTest, DamagedRecordingsEndTheReplayCleanly) {
    std::vector<uint8_t> good;  // key 255 and button 2 down, then a second empty record
    put32(good, 255);
    good.push_back(0x80);
    put32(good, 256);
    put32(good, 2);
    good.push_back(0x80);
    put32(good, 3);
    for (int i = 0; i < 5; ++i) put32(good, 100);
    // The first record is 4 + 1 + 4 + 4 + 1 + 4 + 20 = 38 bytes. The cuts fall 6 bytes in (inside
    // the key list end marker), 2 bytes short of the first record's end, and 5 bytes into the
    // second record.
    const size_t firstRecord = good.size();
    put32(good, 256);
    put32(good, 3);
    for (int i = 0; i < 5; ++i) put32(good, 100);

    auto keyList = [](int32_t code) {
        std::vector<uint8_t> v;
        put32(v, code);
        v.push_back(0x80);
        put32(v, 256);
        put32(v, 3);
        for (int i = 0; i < 5; ++i) put32(v, 0);
        return v;
    };
    auto buttonList = [](int32_t n) {
        std::vector<uint8_t> v;
        put32(v, 256);
        put32(v, n);
        v.push_back(0x80);
        put32(v, 3);
        for (int i = 0; i < 5; ++i) put32(v, 0);
        return v;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int framesPlayed;  // complete records before the damage
    };
    std::vector<Case> cases = {
        {"key 300", keyList(300), 0},
        {"key 257", keyList(257), 0},
        {"key -1", keyList(-1), 0},
        {"button 7", buttonList(7), 0},
        {"button -1", buttonList(-1), 0},
        {"button 4", buttonList(4), 0},
        {"cut in the key list", std::vector<uint8_t>(good.begin(), good.begin() + 6), 0},
        {"cut in the cursor", std::vector<uint8_t>(good.begin(), good.begin() + firstRecord - 2), 0},
        {"cut in the second record", std::vector<uint8_t>(good.begin(), good.begin() + firstRecord + 5), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_replayEnds = 0;
        server = makeServer(fake);
        fake.next = {};
        server->setLog(c.bytes.data(), c.bytes.size());
        server->setReplayEndCallback(&countReplayEnd);
        server->setLogMode(A_INPUT_LOG_REPLAY);
        std::string log;
        log_setCapture(&log);
        std::vector<int> seen;
        // Four frames are enough to see the intact record, the damaged one and two frames of the
        // all-up device taking over.
        for (int i = 0; i < 4; ++i) {
            frame();
            seen.push_back(server->getState(255));
        }
        log_setCapture(nullptr);
        EXPECT_NE(log.find("aInputServer. Input log damaged"), std::string::npos);
        EXPECT_EQ(server->getLogMode(), A_INPUT_LOG_OFF);
        EXPECT_EQ(g_replayEnds, 1);
        for (int i = 0; i < aInputServer::STATE_COUNT; ++i) {
            ASSERT_GE(server->getState(i), 0);
            ASSERT_LE(server->getState(i), 3);
        }
        // The intact record plays; the damaged one changes nothing; then the device (all up) rules.
        const std::vector<int> expected =
            c.framesPlayed == 1 ? std::vector<int>{2, 3, 1, 0} : std::vector<int>{0, 0, 0, 0};
        EXPECT_EQ(seen, expected);
    }
    // The intact log plays to its end without a word.
    g_replayEnds = 0;
    server = makeServer(fake);
    server->setLog(good.data(), good.size());
    server->setReplayEndCallback(&countReplayEnd);
    server->setLogMode(A_INPUT_LOG_REPLAY);
    std::string log;
    log_setCapture(&log);
    frame();
    EXPECT_EQ(server->getState(255), 2);
    EXPECT_EQ(server->getState(294), 2);
    frame();
    log_setCapture(nullptr);
    EXPECT_EQ(log.find("damaged"), std::string::npos);
    EXPECT_EQ(g_replayEnds, 1);
}

// Numbering starts at 000 and skips names already present, so the placeholder test000 pushes the
// save to test001. Saving ends recording, and a second save fails.
TEST_F(InputServerTest, SaveLogNumbersFilesAndReportsFailedWrites) {
    TempDir dir;
    app.setProgramFolder(dir.folder());
    // Occupies the first number so the next free one is used.
    std::ofstream(dir.folder() + "test000.input") << "x";

    server->setLogMode(A_INPUT_LOG_RECORD);
    frame();
    frame();
    const std::vector<uint8_t> bytes = logBytes(*server);
    std::string log;
    log_setCapture(&log);
    EXPECT_TRUE(server->saveLog("test"));
    log_setCapture(nullptr);
    const std::string path = dir.folder() + "test001.input";
    EXPECT_NE(log.find("Input log saved: " + path), std::string::npos);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), bytes);
    EXPECT_EQ(server->getLogMode(), A_INPUT_LOG_OFF);
    EXPECT_FALSE(server->saveLog("test"));  // only while recording

    // A folder that cannot be written to.
    app.setProgramFolder(dir.folder() + "missing/");
    server->setLogMode(A_INPUT_LOG_RECORD);
    frame();
    log.clear();
    log_setCapture(&log);
    EXPECT_FALSE(server->saveLog("test"));
    log_setCapture(nullptr);
    EXPECT_EQ(log.find("Input log saved"), std::string::npos);
    EXPECT_NE(log.find("aInputServer. Cannot write input log: " + dir.folder() + "missing/test000.input"),
              std::string::npos);
}

// Destroying a server that is still recording saves under the name error with the first free
// number and logs that it was not saved. Afterwards the application no longer returns an input
// server.
TEST_F(InputServerTest, AnUnsavedRecordingIsSavedOnDestruction) {
    TempDir dir;
    app.setProgramFolder(dir.folder());
    server->setLogMode(A_INPUT_LOG_RECORD);
    frame();
    std::string log;
    log_setCapture(&log);
    server.reset();
    log_setCapture(nullptr);
    EXPECT_NE(log.find("~aInputServer. Input log not saved. A error occured???"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.folder() + "error000.input"));
    EXPECT_EQ(app.getInputServer(), nullptr);
}

// ---- cost ----

TEST_F(InputServerTest, UpdatesAllocateNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "needs the sanitizer allocator";
    {
        // Proves the counter notices an allocation, so a zero below is a real result and not a
        // counter that never counts.
        alloc_counter::Scope probe;  // the counter does see an allocation
        int* volatile p = new int(1);
        delete p;
        ASSERT_GT(probe.count(), 0u);
    }
    fake.setClient(800, 600);
    size_t allocations = 0;
    {
        alloc_counter::Scope counting;
        for (int i = 0; i < 1000; ++i) {
            // Keys go down for 256 iterations and up for the next 256, and buttons switch every 7
            // iterations, so presses, holds and releases all occur.
            fake.next.keys[i % 256] = (i / 256) % 2 ? 0 : 0x80;
            fake.next.buttons[i % 3] = (i / 7) % 2 ? 0x80 : 0;
            fake.next.dx = i % 5;
            fake.next.wheel = (i % 11 == 0) ? 120 : 0;
            // x runs from −40 to 940 in steps of 20 inside an 800-wide client, crossing both
            // edges.
            fake.cursorX = (i % 50) * 20 - 40;  // in and out of the client
            fake.cursorY = 300;
            // Every third frame is 200 ms long, mixing gaps inside and outside the double-click
            // time.
            frame(i % 3 == 0 ? 200 : 16);
            // The volatile store keeps the queries from being optimised away, so their cost is
            // counted too.
            volatile bool sink = server->isKeyPressed() || server->isMouseClicked() || server->isDoubleClicked(0);
            (void)sink;
        }
        allocations = counting.count();
    }
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
