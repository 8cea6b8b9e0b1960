/*
 * Drives the SDL-backed input source directly, with no event loop: the helpers build SDL events,
 * handleEvent folds each one into the source's state, and read copies that state into an
 * InputSnapshot. The key tests compare the source against kNamedKeys, which pairs the scancodes it
 * maps with the codes it must set among the snapshot's key bytes. The other tests cover the three
 * mouse buttons, the wheel's scaling and carried fractions, motion that sums until it is read,
 * focus loss, the pointer leaving the window, the lock-key queries on aInputServer and the absence
 * of heap allocation on the per-event path.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "a_input_server.h"
#include "alloc_counter.h"
#include "platform/pf_input.h"

namespace {

SDL_Event keyEvent(int scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    e.key.keysym.sym = SDLK_UNKNOWN;  // keycodes are never read
    return e;
}

// The default point (10, 10) only matters to tests that read the cursor; the button tests check
// only the button bytes.
SDL_Event buttonEvent(int sdlButton, bool down, int x = 10, int y = 10) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(sdlButton);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event wheelEvent(float preciseY, bool flipped) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // The integer step truncates toward zero, so 0.5 gives 0 here; the wheel cases expecting 60
    // for a half step therefore show that the source reads preciseY.
    e.wheel.y = static_cast<Sint32>(preciseY);
    e.wheel.preciseY = preciseY;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

SDL_Event motionEvent(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

// Only the window subevent is set; the source is expected to act on focus loss, enter and leave
// without a window id.
SDL_Event windowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

// Counts every non-zero byte in the whole key array, so a stray key set at any index makes the
// count differ from the expected one.
int downKeys(const platform::InputSnapshot& s) {
    return static_cast<int>(std::count_if(std::begin(s.keys), std::end(s.keys), [](uint8_t b) { return b != 0; }));
}

// The name serves only in SCOPED_TRACE output; dik is the index the key must set in
// InputSnapshot::keys.
struct NamedKey {
    const char* name;
    SDL_Scancode scancode;
    int dik;
};

// Every key name a layout script may use, plus the keys the frame loop reads.
const NamedKey kNamedKeys[] = {
    {"0", SDL_SCANCODE_0, 11}, {"1", SDL_SCANCODE_1, 2}, {"2", SDL_SCANCODE_2, 3}, {"3", SDL_SCANCODE_3, 4},
    {"4", SDL_SCANCODE_4, 5}, {"5", SDL_SCANCODE_5, 6}, {"6", SDL_SCANCODE_6, 7}, {"7", SDL_SCANCODE_7, 8},
    {"8", SDL_SCANCODE_8, 9}, {"9", SDL_SCANCODE_9, 10}, {"a", SDL_SCANCODE_A, 30}, {"b", SDL_SCANCODE_B, 48},
    {"c", SDL_SCANCODE_C, 46}, {"d", SDL_SCANCODE_D, 32}, {"e", SDL_SCANCODE_E, 18}, {"f", SDL_SCANCODE_F, 33},
    {"g", SDL_SCANCODE_G, 34}, {"h", SDL_SCANCODE_H, 35}, {"i", SDL_SCANCODE_I, 23}, {"j", SDL_SCANCODE_J, 36},
    {"k", SDL_SCANCODE_K, 37}, {"l", SDL_SCANCODE_L, 38}, {"m", SDL_SCANCODE_M, 50}, {"n", SDL_SCANCODE_N, 49},
    {"o", SDL_SCANCODE_O, 24}, {"p", SDL_SCANCODE_P, 25}, {"q", SDL_SCANCODE_Q, 16}, {"r", SDL_SCANCODE_R, 19},
    {"s", SDL_SCANCODE_S, 31}, {"t", SDL_SCANCODE_T, 20}, {"u", SDL_SCANCODE_U, 22}, {"v", SDL_SCANCODE_V, 47},
    {"w", SDL_SCANCODE_W, 17}, {"x", SDL_SCANCODE_X, 45}, {"y", SDL_SCANCODE_Y, 21}, {"z", SDL_SCANCODE_Z, 44},
    {"f1", SDL_SCANCODE_F1, 59}, {"f2", SDL_SCANCODE_F2, 60}, {"f3", SDL_SCANCODE_F3, 61},
    {"f4", SDL_SCANCODE_F4, 62}, {"f5", SDL_SCANCODE_F5, 63}, {"f6", SDL_SCANCODE_F6, 64},
    {"f7", SDL_SCANCODE_F7, 65}, {"f8", SDL_SCANCODE_F8, 66}, {"f9", SDL_SCANCODE_F9, 67},
    {"f10", SDL_SCANCODE_F10, 68}, {"f11", SDL_SCANCODE_F11, 87}, {"f12", SDL_SCANCODE_F12, 88},
    {"num0", SDL_SCANCODE_KP_0, 82}, {"num1", SDL_SCANCODE_KP_1, 79}, {"num2", SDL_SCANCODE_KP_2, 80},
    {"num3", SDL_SCANCODE_KP_3, 81}, {"num4", SDL_SCANCODE_KP_4, 75}, {"num5", SDL_SCANCODE_KP_5, 76},
    {"num6", SDL_SCANCODE_KP_6, 77}, {"num7", SDL_SCANCODE_KP_7, 71}, {"num8", SDL_SCANCODE_KP_8, 72},
    {"num9", SDL_SCANCODE_KP_9, 73}, {"numenter", SDL_SCANCODE_KP_ENTER, 156},
    {"num+", SDL_SCANCODE_KP_PLUS, 78}, {"num/", SDL_SCANCODE_KP_DIVIDE, 181},
    {"num.", SDL_SCANCODE_KP_PERIOD, 83}, {"num*", SDL_SCANCODE_KP_MULTIPLY, 55},
    {"num-", SDL_SCANCODE_KP_MINUS, 74}, {"'", SDL_SCANCODE_APOSTROPHE, 40}, {"`", SDL_SCANCODE_GRAVE, 41},
    {"/", SDL_SCANCODE_SLASH, 53}, {"\\", SDL_SCANCODE_BACKSLASH, 43}, {".", SDL_SCANCODE_PERIOD, 52},
    {"-", SDL_SCANCODE_MINUS, 12}, {"=", SDL_SCANCODE_EQUALS, 13}, {"[", SDL_SCANCODE_LEFTBRACKET, 26},
    {"]", SDL_SCANCODE_RIGHTBRACKET, 27}, {";", SDL_SCANCODE_SEMICOLON, 39},
    {"backspace", SDL_SCANCODE_BACKSPACE, 14}, {"capslock", SDL_SCANCODE_CAPSLOCK, 58},
    {"scrolllock", SDL_SCANCODE_SCROLLLOCK, 70}, {"numlock", SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {"insert", SDL_SCANCODE_INSERT, 210}, {"delete", SDL_SCANCODE_DELETE, 211}, {"left", SDL_SCANCODE_LEFT, 203},
    {"right", SDL_SCANCODE_RIGHT, 205}, {"up", SDL_SCANCODE_UP, 200}, {"down", SDL_SCANCODE_DOWN, 208},
    {"end", SDL_SCANCODE_END, 207}, {"esc", SDL_SCANCODE_ESCAPE, 1}, {"home", SDL_SCANCODE_HOME, 199},
    {"enter", SDL_SCANCODE_RETURN, 28}, {"pageup", SDL_SCANCODE_PAGEUP, 201},
    {"pagedown", SDL_SCANCODE_PAGEDOWN, 209}, {"pause", SDL_SCANCODE_PAUSE, 197},
    {"lctrl", SDL_SCANCODE_LCTRL, 29}, {"rctrl", SDL_SCANCODE_RCTRL, 157}, {"lalt", SDL_SCANCODE_LALT, 56},
    {"ralt", SDL_SCANCODE_RALT, 184}, {"lshift", SDL_SCANCODE_LSHIFT, 42}, {"rshift", SDL_SCANCODE_RSHIFT, 54},
    {"tab", SDL_SCANCODE_TAB, 15}, {"space", SDL_SCANCODE_SPACE, 57},
    // beyond the names
    {"print screen", SDL_SCANCODE_PRINTSCREEN, 183}, {",", SDL_SCANCODE_COMMA, 51},
    {"ISO key", SDL_SCANCODE_NONUSBACKSLASH, 86}, {"f13", SDL_SCANCODE_F13, 100}, {"f14", SDL_SCANCODE_F14, 101},
    {"f15", SDL_SCANCODE_F15, 102}, {"num=", SDL_SCANCODE_KP_EQUALS, 141}, {"left windows", SDL_SCANCODE_LGUI, 219},
    {"right windows", SDL_SCANCODE_RGUI, 220}, {"menu", SDL_SCANCODE_APPLICATION, 221},
};

TEST(InputPlatform, EveryKeyPositionGivesItsScanCode) {
    // 99 named entries plus the 10 after "beyond the names"; adding a mapped key means adding a
    // row here and raising this count.
    EXPECT_EQ(std::size(kNamedKeys), 99u + 10u);
    platform::SdlInputSource source(nullptr, nullptr);
    platform::InputSnapshot snap;
    for (const NamedKey& k : kNamedKeys) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(platform::dikFromScancode(k.scancode), k.dik);
        SDL_Event e = keyEvent(k.scancode, true);
        source.handleEvent(&e);
        source.read(snap);
        // A pressed key reads 0x80 at its code, and the following check shows that no other key
        // byte is set.
        EXPECT_EQ(snap.keys[k.dik], 0x80);
        EXPECT_EQ(downKeys(snap), 1);
        // Releasing each key before the next keeps the count of down keys at one for every entry.
        e = keyEvent(k.scancode, false);
        source.handleEvent(&e);
        source.read(snap);
        EXPECT_EQ(downKeys(snap), 0);
    }
}

TEST(InputPlatform, TheKeyPositionCountsNotTheCharacter) {
    // On a French layout the key at the place of A types 'q'; on a German one Z and Y swap.
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        int dik;
    };
    platform::SdlInputSource source(nullptr, nullptr);
    platform::InputSnapshot snap;
    for (const Case& c : {Case{SDL_SCANCODE_A, SDLK_q, 30}, Case{SDL_SCANCODE_Q, SDLK_a, 16},
                          Case{SDL_SCANCODE_Y, SDLK_z, 21}, Case{SDL_SCANCODE_Z, SDLK_y, 44}}) {
        SDL_Event e = keyEvent(c.scancode, true);
        // The keycode is set to the letter another layout would type, while the expected index
        // follows the scancode alone.
        e.key.keysym.sym = c.keycode;
        source.handleEvent(&e);
        source.read(snap);
        EXPECT_EQ(snap.keys[c.dik], 0x80);
        EXPECT_EQ(downKeys(snap), 1);
        // Only the type switches to key up while the state stays pressed; the next case's count of
        // exactly one down key depends on this release taking effect.
        e.type = SDL_KEYUP;
        source.handleEvent(&e);
    }
}

TEST(InputPlatform, TheTableIsOneToOneAndIgnoresWhatItDoesNotKnow) {
    std::map<int, int> users;
    int mapped = 0;
    // Walks every SDL scancode; a negative result means the key is unmapped.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const int dik = platform::dikFromScancode(sc);
        if (dik < 0) continue;
        ++mapped;
        EXPECT_LT(dik, 256);
        // users[dik] is zero on first sight, so any second scancode landing on the same code fails
        // here.
        EXPECT_EQ(users[dik]++, 0) << "scan code " << dik << " comes from more than one scancode";
    }
    // Together with the one-to-one check, this ties the mapped set to the table: every mapped
    // scancode has a row in kNamedKeys.
    EXPECT_EQ(mapped, static_cast<int>(std::size(kNamedKeys)));

    platform::SdlInputSource source(nullptr, nullptr);
    platform::InputSnapshot snap;
    // Unmapped, unknown, past-the-end and negative scancodes must set nothing; they are never
    // released, so one that did set a key would also throw off the later iterations.
    for (int sc : {static_cast<int>(SDL_SCANCODE_UNKNOWN), static_cast<int>(SDL_SCANCODE_F20),
                   static_cast<int>(SDL_SCANCODE_NONUSHASH), static_cast<int>(SDL_SCANCODE_AUDIOMUTE),
                   static_cast<int>(SDL_NUM_SCANCODES), 100000, -5}) {
        SCOPED_TRACE(sc);
        SDL_Event e = keyEvent(sc, true);
        source.handleEvent(&e);
        source.read(snap);
        EXPECT_EQ(downKeys(snap), 0);
    }
}

TEST(InputPlatform, ButtonsWheelAndMotion) {
    platform::SdlInputSource source(nullptr, nullptr);
    platform::InputSnapshot snap;
    struct ButtonCase {
        int sdl;
        int engine;  // -1: ignored
    };
    // X1 stands for the extra buttons: the snapshot has three button slots, and the test expects
    // X1 to land in none of them.
    for (ButtonCase c : {ButtonCase{SDL_BUTTON_LEFT, 0}, ButtonCase{SDL_BUTTON_RIGHT, 1},
                         ButtonCase{SDL_BUTTON_MIDDLE, 2}, ButtonCase{SDL_BUTTON_X1, -1}}) {
        SCOPED_TRACE(c.sdl);
        SDL_Event e = buttonEvent(c.sdl, true);
        source.handleEvent(&e);
        source.read(snap);
        // Only the mapped slot may read 0x80; the ignored case expects all three to be 0.
        for (int b = 0; b < 3; ++b) EXPECT_EQ(snap.buttons[b], b == c.engine ? 0x80 : 0);
        e = buttonEvent(c.sdl, false);
        source.handleEvent(&e);
        source.read(snap);
        EXPECT_EQ(snap.buttons[0] | snap.buttons[1] | snap.buttons[2], 0);
    }

    struct WheelCase {
        const char* name;
        std::vector<std::vector<float>> frames;  // precise steps per read; negative flags flipped below
        bool flipped;
        std::vector<int> wheel;
    };
    // One notch is 120 and fractions are carried across reads: for tiny steps, 0.004 times 120 is
    // 0.48 per read, giving running totals of 0.48, 0.96 and 1.44, which report 0, 0 and 1.
    const WheelCase wheels[] = {
        {"one notch", {{1.0f}}, false, {120}},
        {"one notch, flipped", {{1.0f}}, true, {-120}},
        {"one notch toward the user", {{-1.0f}}, false, {-120}},
        {"two half steps", {{0.5f, 0.5f}}, false, {120}},
        {"half steps in two frames", {{0.5f}, {0.5f}}, false, {60, 60}},
        {"tiny steps add up", {{0.004f}, {0.004f}, {0.004f}}, false, {0, 0, 1}},
        {"tiny steps back", {{-0.004f}, {-0.004f}, {-0.004f}}, false, {0, 0, -1}},
    };
    for (const WheelCase& c : wheels) {
        SCOPED_TRACE(c.name);
        // A fresh source for each case, so the carried fraction from one case cannot leak into the
        // next.
        platform::SdlInputSource wheelSource(nullptr, nullptr);
        std::vector<int> got;
        for (const auto& steps : c.frames) {
            for (float s : steps) {
                SDL_Event e = wheelEvent(s, c.flipped);
                wheelSource.handleEvent(&e);
            }
            wheelSource.read(snap);
            got.push_back(snap.wheel);
        }
        EXPECT_EQ(got, c.wheel);
    }

    // Relative motion sums between reads: dx is 5 + 3 = 8 and dy is -2 + 1 = -1, while the cursor
    // keeps only the last absolute point, (53, 61).
    SDL_Event m1 = motionEvent(50, 60, 5, -2);
    SDL_Event m2 = motionEvent(53, 61, 3, 1);
    source.handleEvent(&m1);
    source.handleEvent(&m2);
    source.read(snap);
    EXPECT_EQ(snap.dx, 8);
    EXPECT_EQ(snap.dy, -1);
    int x = 0, y = 0;
    source.cursor(x, y);
    EXPECT_EQ(x, 53);
    EXPECT_EQ(y, 61);
    // The second read reports zero motion, because read clears the summed deltas.
    source.read(snap);
    EXPECT_EQ(snap.dx, 0);
    EXPECT_EQ(snap.dy, 0);
}

TEST(InputPlatform, FocusLossReleasesEverythingAndLeavingReadsOutside) {
    platform::SdlInputSource source(nullptr, nullptr);
    platform::InputSnapshot snap;
    SDL_Event events[] = {keyEvent(SDL_SCANCODE_A, true), buttonEvent(SDL_BUTTON_LEFT, true),
                          windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)};
    // Focus loss drops the held key and the held button before the read, so nothing stays stuck
    // down while the window is inactive.
    for (SDL_Event& e : events) source.handleEvent(&e);
    source.read(snap);
    EXPECT_EQ(downKeys(snap), 0);
    EXPECT_EQ(snap.buttons[0], 0);

    // Press and release between two reads: down in the first, up in the next.
    SDL_Event quick[] = {keyEvent(SDL_SCANCODE_B, true), keyEvent(SDL_SCANCODE_B, false)};
    for (SDL_Event& e : quick) source.handleEvent(&e);
    // The quick press still shows as down in this read; the release is held back until the read
    // after.
    source.read(snap);
    EXPECT_EQ(snap.keys[48], 0x80);
    source.read(snap);
    EXPECT_EQ(downKeys(snap), 0);

    SDL_Event leave = windowEvent(SDL_WINDOWEVENT_LEAVE);
    SDL_Event motion = motionEvent(30, 40, 1, 1);
    // Motion first and leave second, so a position inside the window is known when the leave
    // arrives.
    source.handleEvent(&motion);
    source.handleEvent(&leave);
    int x = 0, y = 0;
    source.cursor(x, y);
    // The check is skipped on the x11 driver, where the shown expectation of a negative position
    // is not applied.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver == nullptr || std::strcmp(driver, "x11") != 0) {
        EXPECT_LT(x, 0);  // the driver cannot follow the pointer outside: it reads outside
        EXPECT_LT(y, 0);
    }
}

TEST(InputPlatform, LockKeysAreEngineCalls) {
    // The mod state is global to SDL and is restored at the end so that later tests see the
    // original locks.
    const SDL_Keymod old = SDL_GetModState();
    for (SDL_Keymod mod : {KMOD_NONE, KMOD_CAPS, KMOD_NUM, KMOD_SCROLL,
                           static_cast<SDL_Keymod>(KMOD_CAPS | KMOD_NUM | KMOD_SCROLL)}) {
        SCOPED_TRACE(static_cast<int>(mod));
        SDL_SetModState(mod);
        // The lock queries are static and follow SDL's current mod state, covering each lock
        // alone, none, and all three together.
        EXPECT_EQ(aInputServer::isCapsLockOn(), (mod & KMOD_CAPS) != 0);
        EXPECT_EQ(aInputServer::isNumLockOn(), (mod & KMOD_NUM) != 0);
        EXPECT_EQ(aInputServer::isScrollLockOn(), (mod & KMOD_SCROLL) != 0);
    }
    SDL_SetModState(old);
}

TEST(InputPlatform, BuildingTheSnapshotAllocatesNothing) {
    // Without the counting allocator the count cannot be taken, so the test is skipped rather than
    // passed.
    if (!alloc_counter::available()) GTEST_SKIP() << "needs the sanitizer allocator";
    // The source and snapshot are built before the counting scope, so their own setup allocations
    // are not counted.
    platform::SdlInputSource source(nullptr, nullptr);
    platform::InputSnapshot snap;
    SDL_Event events[] = {keyEvent(SDL_SCANCODE_A, true),     keyEvent(SDL_SCANCODE_A, false),
                          buttonEvent(SDL_BUTTON_RIGHT, true), buttonEvent(SDL_BUTTON_RIGHT, false),
                          motionEvent(1, 2, 3, 4),            wheelEvent(0.25f, false),
                          windowEvent(SDL_WINDOWEVENT_ENTER),  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)};
    size_t allocations = 0;
    {
        alloc_counter::Scope counting;
        for (int i = 0; i < 1000; ++i) {
            // Cycles the eight events 1000 times, with a read and a cursor query after each, so
            // every event kind passes through handleEvent repeatedly inside the scope.
            source.handleEvent(&events[i % std::size(events)]);
            source.read(snap);
            int x = 0, y = 0;
            source.cursor(x, y);
        }
        allocations = counting.count();
    }
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
