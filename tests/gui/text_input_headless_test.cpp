// Typed characters from the system's text input, through the real SDL event queue, the pump, the
// input source and the GUI server, into a focused edit box; the lock keys from SDL's key state; the
// clipboard's fallback inside the process.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_graphserver.h"
#include "gui_clipboard.h"
#include "gui_editbox.h"
#include "gui_server.h"
#include "util/a_log.h"
#include "util/a_string.h"

namespace {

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

    std::string log;
    aApplication app;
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

TEST_F(TextInputHeadless, LockKeysReachTheModifierFlags) {
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_CAPS | KMOD_NUM));
    EXPECT_EQ(server->GetModifierFlags() & (GUI::MOD_CAPSLOCK | GUI::MOD_NUMLOCK | GUI::MOD_SCROLLLOCK),
              GUI::MOD_CAPSLOCK | GUI::MOD_NUMLOCK);
    SDL_SetModState(KMOD_SCROLL);
    EXPECT_EQ(server->GetModifierFlags() & (GUI::MOD_CAPSLOCK | GUI::MOD_NUMLOCK | GUI::MOD_SCROLLLOCK),
              GUI::MOD_SCROLLLOCK);
    SDL_SetModState(KMOD_NONE);
}

TEST(ClipboardFallback, KeepsTextInsideTheProgramWithoutVideo) {
    std::string log;
    log_setCapture(&log);
    const bool hadVideo = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (hadVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GUI::SystemClipboard clipboard;
    clipboard.SetText(u"one");
    clipboard.SetText(u"\u0439two");
    EXPECT_EQ(clipboard.GetText(), u"\u0439two");
    EXPECT_TRUE(clipboard.IsLocal());
    int lines = 0;
    for (std::size_t at = log.find("Clipboard."); at != std::string::npos; at = log.find("Clipboard.", at + 1)) ++lines;
    EXPECT_EQ(lines, 1);
    log_setCapture(nullptr);
}

}  // namespace
