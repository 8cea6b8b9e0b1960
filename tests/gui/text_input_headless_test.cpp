// Typed characters from the system's text input, through the real SDL event queue, the pump, the
// input source and the GUI server, into a focused edit box; the lock keys from SDL's key state; the
// clipboard's fallback inside the process.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include <string>

#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_graphserver.h"
#include "gui_clipboard.h"
#include "gui_editbox.h"
#include "gui_server.h"
#include "gui_test_support.h"
#include "util/a_log.h"
#include "util/a_string.h"

namespace {

// Runs the GUI in its update and pushes each frame's events after drawing it.
class GuiApp : public aApplication {
public:
    int update() override {
        if (server != nullptr) server->Update(0.01f);
        return 0;
    }
    int render() override {
        ++frames;
        if (frames >= script.size()) return -1;
        for (SDL_Event e : script[frames]) SDL_PushEvent(&e);
        return 0;
    }
    GUI::Server* server = nullptr;
    std::vector<std::vector<SDL_Event>> script;
    std::size_t frames = 0;
};

class TextInputHeadless : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        try {
            graph = std::make_unique<aGraphServer>(1024, 768, false, true, "gui", 101, false, false);
        } catch (uint32_t code) {
            log_setCapture(nullptr);
            FAIL() << "no OpenGL device: " << std::hex << code << "\n" << log;
        }
        app.getEventSource();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        input = new aInputServer();
        server = std::make_unique<GUI::Server>(nullptr, nullptr);
        box = new GUI::Editbox("box");
        box->SetSize(300, 20);
        server->GetRoot()->AddChild(box);
        server->InitializeWidgets();
        server->SetFocus(box);
    }
    void TearDown() override {
        server.reset();
        delete box;
        app.releaseInput();
        graph.reset();
        log_setCapture(nullptr);
    }
    void frame(float seconds = 0.01f) {
        platform::Message m;
        while (app.getEventSource().peek(m)) {
        }
        input->update();
        server->Update(seconds);
    }
    static void push(SDL_Scancode sc, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = sc;
        SDL_PushEvent(&e);
    }
    static void pushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
        SDL_PushEvent(&e);
    }

    static SDL_Event keyEvent(SDL_Scancode sc, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        return e;
    }
    // Types the text with one key per character, the next key going down before the last one
    // comes up, `perFrame` characters to a frame.
    void typeRolling(const std::string& text, std::size_t perFrame) {
        SDL_Scancode last = SDL_SCANCODE_UNKNOWN;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
            const SDL_Scancode sc = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (lower - 'a'));
            if (sc == last) push(last, false);  // the same key again
            push(sc, true);
            pushText(std::string(1, text[i]).c_str());
            if (last != SDL_SCANCODE_UNKNOWN && last != sc) push(last, false);
            last = sc;
            if ((i + 1) % perFrame == 0) frame();
        }
        push(last, false);
        for (int i = 0; i < 8; ++i) frame();
    }

    std::string log;
    GuiApp app;
    std::unique_ptr<aGraphServer> graph;
    aInputServer* input = nullptr;
    std::unique_ptr<GUI::Server> server;
    GUI::Editbox* box = nullptr;
};

TEST_F(TextInputHeadless, TypedCharactersReachTheFocusedEditbox) {
    ASSERT_TRUE(input->hasTextInput());
    // A French key: é on the key of 2; then й on the key of q, with a Russian layout and the
    // Cyrillic key map on, which must leave text-input characters alone.
    GUI::SetKeyboardLayoutQuery([] { return std::string("00000419"); });
    box->SetAllowCyrillic(true);
    push(SDL_SCANCODE_2, true);
    pushText("\xC3\xA9");
    frame();
    push(SDL_SCANCODE_2, false);
    frame();
    push(SDL_SCANCODE_Q, true);
    pushText("\xD0\xB9");
    // The system's own repeat: its text is dropped (the GUI repeats keys itself).
    push(SDL_SCANCODE_Q, true, true);
    pushText("\xD0\xB9");
    frame();
    push(SDL_SCANCODE_Q, false);
    frame();
    EXPECT_EQ(string_wideToUtf8(box->GetText()), "\xC3\xA9\xD0\xB9");

    // Text no key press claims (a compose sequence, a second unit) arrives on its own.
    pushText("ab");
    frame();
    EXPECT_EQ(string_wideToUtf8(box->GetText()), "\xC3\xA9\xD0\xB9" "ab");
    GUI::SetKeyboardLayoutQuery(nullptr);
}

TEST_F(TextInputHeadless, HeldKeyRepeatsItsCharacter) {
    box->SetAutoRepeatDelay(0.3f);
    box->SetAutoRepeatRate(0.1f);
    push(SDL_SCANCODE_X, true);
    pushText("x");
    frame(0.01f);
    frame(0.35f);  // the first repeat
    frame(0.1f);   // and one more
    push(SDL_SCANCODE_X, false);
    frame();
    EXPECT_EQ(string_wideToUtf8(box->GetText()), "xxx");
}

TEST_F(TextInputHeadless, TypedTextArrivesInOrderEachCharacterOnce) {
    const struct {
        const char* text;
        std::size_t perFrame;
    } cases[] = {{"Wrenfield", 1}, {"Wrenfield", 2}, {"Wrenfield", 3}, {"Wrenfield", 9}, {"Anna", 4}, {"Wrenn", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.perFrame) + " a frame");
        box->SetText(u"");
        typeRolling(c.text, c.perFrame);
        EXPECT_EQ(string_wideToUtf8(box->GetText()), c.text);
    }
}

TEST_F(TextInputHeadless, RepeatWaitsItsDelayFromThePress) {
    box->SetAutoRepeatDelay(0.3f);
    box->SetAutoRepeatRate(0.1f);
    push(SDL_SCANCODE_X, true);
    pushText("x");
    frame(0.25f);  // a slow frame: the key went down at its end
    frame(0.1f);
    EXPECT_EQ(string_wideToUtf8(box->GetText()), "x");
    frame(0.25f);
    EXPECT_EQ(string_wideToUtf8(box->GetText()), "xx");
    push(SDL_SCANCODE_X, false);
    frame();
}

TEST_F(TextInputHeadless, HiddenOrDisabledWidgetHoldsNoFocus) {
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        box->SetText(u"");
        server->SetFocus(box);
        hide ? box->SetVisible(false) : box->SetEnabled(false);
        push(SDL_SCANCODE_A, true);
        pushText("a");
        push(SDL_SCANCODE_A, false);
        frame();
        frame();
        EXPECT_EQ(server->GetFocus(), nullptr);
        hide ? box->SetVisible(true) : box->SetEnabled(true);
        push(SDL_SCANCODE_B, true);
        pushText("b");
        push(SDL_SCANCODE_B, false);
        frame();
        frame();
        EXPECT_EQ(string_wideToUtf8(box->GetText()), "");
    }
}

// Keys as a player's keyboard sends them, each at its time in milliseconds: the press, what it
// types through the text input, and the release `hold` milliseconds later ('\b' is Backspace).
struct TimedEvent {
    int at = 0;
    SDL_Event event{};
};
void typeAt(std::vector<TimedEvent>& out, int& at, const std::string& keys, int apart, int hold = 5) {
    for (char c : keys) {
        const SDL_Scancode sc = c == '\b' ? SDL_SCANCODE_BACKSPACE : static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
        SDL_Event down{}, text{}, up{};
        down.type = SDL_KEYDOWN;
        down.key.state = SDL_PRESSED;
        down.key.keysym.scancode = sc;
        up = down;
        up.type = SDL_KEYUP;
        up.key.state = SDL_RELEASED;
        down.key.timestamp = static_cast<Uint32>(at);
        up.key.timestamp = static_cast<Uint32>(at + hold);
        out.push_back({at, down});
        if (c != '\b') {
            text.type = SDL_TEXTINPUT;
            text.text.timestamp = static_cast<Uint32>(at);
            text.text.text[0] = c;
            out.push_back({at, text});
        }
        out.push_back({at + hold, up});
        at += apart;
    }
}

// Bursts of keys 10 or 12 milliseconds apart, and keys typed at a normal pace right after them,
// pushed through SDL's queue at their times while the frames run at 100, 60, 30 and 8 a second:
// every key reaches the box once, in the order typed, at each rate.
TEST_F(TextInputHeadless, BurstsOfKeysArriveWholeAndInOrderAtAnyFrameRate) {
    struct Stretch {
        const char* keys;
        int apart;
    };
    const struct {
        const char* name;
        std::vector<Stretch> stretches;
        const char* result;
    } cases[] = {
        {"six Backspaces 12 ms apart after a word", {{"abcdef", 150}, {"\b\b\b\b\b\b", 12}, {"wren", 150}}, "wren"},
        {"three Backspaces then a word at 150 ms", {{"\b\b\b", 12}, {"wren", 150}}, "wren"},
        {"three Backspaces take back a word", {{"abc", 150}, {"\b\b\b", 12}, {"wren", 150}}, "wren"},
        {"a burst at 10 ms with a slip taken back", {{"wrenx\bfield", 10}}, "wrenfield"},
        {"one key four times at 10 ms", {{"aaaa", 10}, {"\b\b", 10}, {"b", 10}}, "aab"},
        {"Backspaces at 10 ms among letters", {{"ab\bc\bde", 10}}, "ade"},
    };
    for (const int rate : {100, 60, 30, 8}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate) + " frames a second");
            std::vector<TimedEvent> timeline;
            int at = 0;
            for (const Stretch& stretch : c.stretches) {
                typeAt(timeline, at, stretch.keys, stretch.apart);
                at += 150 - stretch.apart;
            }
            box->SetText(u"");
            const int end = at + 1000;
            std::size_t next = 0;
            for (int frameNo = 1; frameNo * 1000 / rate <= end; ++frameNo) {
                const int now = frameNo * 1000 / rate;
                for (; next < timeline.size() && timeline[next].at < now; ++next) SDL_PushEvent(&timeline[next].event);
                frame(1.0f / static_cast<float>(rate));
            }
            EXPECT_EQ(string_wideToUtf8(box->GetText()), c.result);
        }
    }
}

// A burst of Backspaces whose last one is held: once the burst has been shown, the held key
// repeats (after its delay), and stops when it comes up.
TEST_F(TextInputHeadless, HeldKeyRepeatsAfterABurstOfIt) {
    box->SetAutoRepeatDelay(0.3f);
    box->SetAutoRepeatRate(0.1f);
    typeRolling("abcdefghijkl", 4);
    for (int i = 0; i < 3; ++i) {
        push(SDL_SCANCODE_BACKSPACE, true);
        if (i < 2) push(SDL_SCANCODE_BACKSPACE, false);
    }
    frame(0.016f);
    EXPECT_EQ(string_wideToUtf8(box->GetText()), "abcdefghi");
    for (int i = 0; i < 40; ++i) frame(0.016f);  // 0.64 s held
    push(SDL_SCANCODE_BACKSPACE, false);
    for (int i = 0; i < 10; ++i) frame(0.016f);
    const std::string left = string_wideToUtf8(box->GetText());
    EXPECT_LT(left.size(), 9u) << "the held key did not repeat";
    EXPECT_GE(left.size(), 5u) << "it repeated too soon or too fast";
    for (int i = 0; i < 40; ++i) frame(0.016f);
    EXPECT_EQ(string_wideToUtf8(box->GetText()), left) << "it repeats after its release";
}

// Alt+Enter switches the display in a frame that runs no update: the GUI's next update finds
// Return held, which is no new press.
TEST_F(TextInputHeadless, ReturnHeldThroughTheDisplaySwitchIsNoNewPress) {
    guitest::EventLog events;
    events.watch(box, {GUI::EventName::KeyDown});
    app.server = server.get();
    app.script = {
        {keyEvent(SDL_SCANCODE_LALT, true), keyEvent(SDL_SCANCODE_RETURN, true)},
        {},
        {keyEvent(SDL_SCANCODE_RETURN, false), keyEvent(SDL_SCANCODE_LALT, false)},
        {keyEvent(SDL_SCANCODE_RETURN, true)},
        {keyEvent(SDL_SCANCODE_RETURN, false)},
        {},
    };
    for (SDL_Event e : app.script[0]) SDL_PushEvent(&e);
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(graph->isFullScreen());
    // Only the later press of Return alone reaches the box.
    EXPECT_EQ(events.take(), std::vector<std::string>{"box KeyDown k28"});
}

TEST_F(TextInputHeadless, LockKeysReachTheModifierFlags) {
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_CAPS | KMOD_NUM));
    EXPECT_EQ(server->GetModifierFlags() & (GUI::MOD_CAPSLOCK | GUI::MOD_NUMLOCK | GUI::MOD_SCROLLLOCK),
              GUI::MOD_CAPSLOCK | GUI::MOD_NUMLOCK);
    SDL_SetModState(KMOD_SCROLL);
    EXPECT_EQ(server->GetModifierFlags() & (GUI::MOD_CAPSLOCK | GUI::MOD_NUMLOCK | GUI::MOD_SCROLLLOCK),
              GUI::MOD_SCROLLLOCK);
    SDL_SetModState(KMOD_NONE);
}

// Without video: in a process of its own, since the video that the program's other tests started
// must not be shut under them (the library keeps some of a shut video's memory for good).
TEST(ClipboardFallback, KeepsTextInsideTheProgramWithoutVideo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string log;
            log_setCapture(&log);
            if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
            GUI::SystemClipboard clipboard;
            clipboard.SetText(u"one");
            clipboard.SetText(u"\u0439two");
            int lines = 0;
            for (std::size_t at = log.find("Clipboard."); at != std::string::npos; at = log.find("Clipboard.", at + 1)) {
                ++lines;
            }
            log_setCapture(nullptr);
            const bool kept = clipboard.GetText() == u"\u0439two" && clipboard.IsLocal() && lines == 1;
            std::fprintf(stderr, "%s\n", kept ? "kept inside" : "lost");
            std::_Exit(kept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "kept inside");
}

}  // namespace
