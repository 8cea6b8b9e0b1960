// Puzzle edit boxes typed from the input server's key states and from SDL's key and text events,
// and the screen-inventory name pairs.
#include <SDL.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>

#include "Rooms/Kit/cEditBox.h"
#include "gfx/a_font.h"
#include "gui_event_set.h"
#include "items/CSpyItem.h"
#include "platform/pf_events.h"
#include "platform/pf_input.h"
#include "../Puzzles/real_pointer.h"
#include "../helper_room.h"
#include "../helpers_fixture.h"

using namespace helpertest;

namespace {

constexpr int kShift = 42, kLeft = 203, kHome = 199, kEnd = 207, kDelete = 211, kEnter = 28, kPadEnter = 156;

class EditBoxTest : public HelpersTest {
protected:
    // FIELD shows the text in the digits font (8 pixels a digit); 41 wide gives a limit of 16 pixels.
    // PLAIN has no text object.
    cEditBox& buildBox(int width = 41) {
        addFont();
        build("[field]\nClass = text\nX = 10\nY = 20\nWidth = " + std::to_string(width) +
                  "\nHeight = 10\nFont = digits\n" + plainObjects({"plain"}),
              "", "[FIELD]\nObject = field\n[PLAIN]\nObject = plain\n");
        items->Reset();
        cEditBox& box = boxes.Add(&item("FIELD"), false);
        boxes.SetCurrent(&item("FIELD"));
        return box;
    }
    // Presses the keys for one frame and lets them go on the next.
    void press(std::initializer_list<int> keys) {
        frame(keys);
        boxes.Update(0.01f);
        frame();
        boxes.Update(0.01f);
    }
    cEditBoxManager boxes;
};

// The box behind the window's own input source: keys and the characters they type come as SDL
// events, as a player's typing does, and each frame takes what came since the one before.
class EditBoxSdlTest : public EditBoxTest {
protected:
    void SetUp() override {
        EditBoxTest::SetUp();
        ASSERT_TRUE(roomtest::openRealWindow(app, "typing"));
        m_sdl = std::make_unique<platform::SdlInputSource>(dynamic_cast<platform::SdlEventSource*>(&app.getEventSource()),
                                                           &app.getWindow());
        // Built in the place of the scripted server: the GUI server keeps the address it was given.
        aInputServer* server = input.get();
        server->~aInputServer();
        new (server) aInputServer(*m_sdl);
        ASSERT_TRUE(input->hasTextInput());
    }

    static void key(SDL_Scancode code, bool down) {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }
    static void text(char c) {
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        e.text.text[0] = c;
        SDL_PushEvent(&e);
    }
    // A key pressed, what it types (0: nothing), the key released.
    static void stroke(SDL_Scancode code, char typed) {
        key(code, true);
        if (typed != 0) text(typed);
        key(code, false);
    }
    // Keys as a player types them: letters, digits, blanks, '-' and '.' type themselves (a capital
    // with Shift held); '\b' is Backspace, '<' and '>' the arrows, '^' Home, '$' End, '~' Delete and
    // '\n' Enter.
    static void type(std::string_view keys) {
        for (char c : keys) {
            if (c >= 'a' && c <= 'z') {
                stroke(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a')), c);
            } else if (c >= 'A' && c <= 'Z') {
                key(SDL_SCANCODE_LSHIFT, true);
                stroke(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'A')), c);
                key(SDL_SCANCODE_LSHIFT, false);
            } else if (c >= '1' && c <= '9') {
                stroke(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1')), c);
            } else {
                struct Other {
                    char c;
                    SDL_Scancode code;
                    char typed;
                };
                static constexpr Other others[] = {
                    {'0', SDL_SCANCODE_0, '0'},         {' ', SDL_SCANCODE_SPACE, ' '},
                    {'-', SDL_SCANCODE_MINUS, '-'},     {'.', SDL_SCANCODE_PERIOD, '.'},
                    {'\b', SDL_SCANCODE_BACKSPACE, 0}, {'<', SDL_SCANCODE_LEFT, 0},
                    {'>', SDL_SCANCODE_RIGHT, 0},       {'^', SDL_SCANCODE_HOME, 0},
                    {'$', SDL_SCANCODE_END, 0},         {'~', SDL_SCANCODE_DELETE, 0},
                    {'\n', SDL_SCANCODE_RETURN, 0},
                };
                for (const Other& o : others) {
                    if (o.c == c) stroke(o.code, o.typed);
                }
            }
        }
    }
    // One frame of the game as its loop runs it: the window's events, the input, the box.
    void sdlFrame(float dt = 0.05f) {
        platform::Message m;
        while (app.getEventSource().peek(m)) {
        }
        input->update();
        boxes.Update(dt);
    }

    std::unique_ptr<platform::SdlInputSource> m_sdl;
};

}  // namespace

TEST_F(EditBoxTest, HeldKeyRepeatsAfterTheDelayThenAtTheInterval) {
    cEditBox& box = buildBox();
    box.SetText("0123456789");
    press({kEnd});
    ASSERT_EQ(box.GetCaret(), 10);
    // Held from t = 0 in frames of 1 ms: moves at 0, 0.7, then every 0.05 s.
    struct Check {
        float at;
        int caret;
    };
    const Check checks[] = {{0.0005f, 9}, {0.35f, 9}, {0.69f, 9}, {0.725f, 8}, {0.775f, 7}, {0.825f, 6}, {0.875f, 5}};
    float t = 0.0f;
    for (const Check& c : checks) {
        while (t < c.at) {
            frame({kLeft});
            boxes.Update(0.001f);
            t += 0.001f;
        }
        EXPECT_EQ(box.GetCaret(), c.caret) << "at " << c.at;
    }
    frame();
    boxes.Update(0.001f);
    EXPECT_EQ(box.GetLastKey(), -1);
}

TEST_F(EditBoxTest, KeysToCharacters) {
    struct Row {
        const char* what;
        std::vector<int> keys;
        int32_t locks;
        const char* text;
    };
    const Row rows[] = {
        {"percent", {kShift, 6}, 0, ""},
        {"comma", {51}, 0, ""},
        {"letter", {30}, 0, "a"},
        {"letter with caps lock", {30}, 8, "A"},
        {"letter with shift", {kShift, 30}, 0, "A"},
        {"letter with shift and caps lock", {kShift, 30}, 8, "a"},
        {"keypad 1, num lock off", {79}, 0, "1"},
        {"keypad 1, num lock on", {79}, 32, "1"},
        {"keypad 0", {82}, 32, "0"},
        {"keypad 7", {71}, 0, "7"},
        {"blank, minus and dot", {57}, 0, " "},
        {"minus", {12}, 0, "-"},
        {"dot", {52}, 0, "."},
        {"shifted digit", {kShift, 3}, 0, ""},
    };
    cEditBox& box = buildBox();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        box.SetText("");
        gui->locks = r.locks;
        frame({});
        std::memset(source.next.keys, 0, sizeof source.next.keys);
        for (int k : r.keys) source.next.keys[k] = 0x80;
        input->update();
        boxes.Update(0.01f);
        frame();
        boxes.Update(0.01f);
        EXPECT_EQ(box.GetText(), r.text);
        EXPECT_EQ(item("FIELD").GetText(), string_toWide(r.text));
    }
}

TEST_F(EditBoxTest, WidthLimitStopsTypingButNotDeleting) {
    cEditBox& box = buildBox();
    EXPECT_EQ(box.GetMaxWidth(), 16);
    press({2});  // '1'
    press({3});  // '2': 16 pixels wide now
    press({4});  // '3' does not fit
    EXPECT_EQ(box.GetText(), "12");
    press({kHome});
    press({kDelete});
    EXPECT_EQ(box.GetText(), "2");
    press({4});
    EXPECT_EQ(box.GetText(), "32");
    EXPECT_EQ(box.GetCaret(), 1);
}

TEST_F(EditBoxTest, HandlersAndDisabledTyping) {
    cEditBox& box = buildBox();
    int enters = 0, keys = 0;
    boxes.SetEnterHandler([&](const GUI::EventArgs&) { return ++enters > 0; });
    box.SetKeyHandler([&](const GUI::EventArgs&) { return ++keys > 0; });
    press({kEnter});
    press({kPadEnter});
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(keys, 0);
    box.SetTypingEnabled(false);
    press({2});
    EXPECT_EQ(keys, 1);
    press({kEnter});
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(box.GetText(), "");
}

// A loaded box types where its caret was saved ("123|45", then "9": "123945"), and a loaded box saves
// the same bytes. A caret past the text or before it comes back clamped to
// the text, a last key no key has comes back as none.
TEST_F(EditBoxTest, RecordsComeBackWithTheCaretWhereItWas) {
    cEditBox& box = buildBox(200);
    for (int key : {2, 3, 4, 5, 6}) press({key});
    press({kLeft});
    press({kLeft});
    ASSERT_EQ(box.GetText(), "12345");
    ASSERT_EQ(box.GetCaret(), 3);
    aPayloadWriter out;
    boxes.Save(out);
    const std::vector<uint8_t> bytes(out.data(), out.data() + out.position());

    boxes.Reset();
    EXPECT_EQ(box.GetText(), "");
    EXPECT_EQ(boxes.GetCurrent(), nullptr);
    ASSERT_TRUE(loadInto(boxes, bytes, refs()));
    EXPECT_EQ(box.GetText(), "12345");
    EXPECT_EQ(box.GetCaret(), 3);
    EXPECT_EQ(box.GetLastKey(), -1);
    EXPECT_EQ(item("FIELD").GetText(), u"12345");
    EXPECT_EQ(boxes.GetCurrent(), &box);
    aPayloadWriter again;
    boxes.Save(again);
    EXPECT_EQ(std::vector<uint8_t>(again.data(), again.data() + again.position()), bytes);
    press({10});  // '9'
    EXPECT_EQ(box.GetText(), "123945");
    EXPECT_EQ(box.GetCaret(), 4);

    // The caret and the last key follow the text's zero byte.
    const std::string text = "12345";
    const auto at = static_cast<std::size_t>(
        std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) - bytes.begin() + text.size() + 1);
    ASSERT_LT(at + 8, bytes.size());
    struct Row {
        int32_t caret, lastKey;
        int32_t wantCaret, wantLastKey;
    };
    for (const Row& r : {Row{99, 1000, 5, -1}, Row{-7, -2, 0, -1}, Row{2, 30, 2, 30}}) {
        std::vector<uint8_t> changed = bytes;
        for (int i = 0; i < 4; ++i) {
            changed[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(r.caret) >> (8 * i));
            changed[at + 4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(r.lastKey) >> (8 * i));
        }
        ASSERT_TRUE(loadInto(boxes, changed, refs()));
        EXPECT_EQ(box.GetCaret(), r.wantCaret) << r.caret;
        EXPECT_EQ(box.GetLastKey(), r.wantLastKey) << r.lastKey;
    }

    // A cut record leaves the box as it was.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 12);
    EXPECT_FALSE(loadInto(boxes, cut, refs()));
    EXPECT_EQ(box.GetText(), "12345");
}

TEST_F(EditBoxTest, BoxWithoutTextItemIgnoresKeys) {
    buildBox();
    cEditBox& plain = boxes.Add(&item("PLAIN"), false);
    boxes.SetCurrent(&item("PLAIN"));
    ASSERT_EQ(boxes.GetCurrent(), &plain);
    press({2});
    press({kEnd});
    press({3});
    for (int i = 0; i < 100; ++i) boxes.Update(0.01f);
    EXPECT_EQ(plain.GetText(), "");
    rec->calls.clear();
    boxes.DrawCaret();
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(countLogged("cEditBox. The box has no text item"), 1);

    cEditBox none;
    none.SetFocused(true);
    none.Bind(nullptr, nullptr);
    none.Update(0.1f);
    none.DrawCaret();
    EXPECT_EQ(none.GetText(), "");
}

TEST_F(EditBoxTest, ScreenInventoryPairs) {
    struct Row {
        const char* ini;
        std::size_t toScreen, toInventory;
        const char* logLine;
    };
    const Row rows[] = {
        {"[ScreenInventaryPair]\nS1 = I1\nS2 = I2\n", 2, 2, nullptr},
        {"[ScreenInventaryPair]\nS1 = I1\nS2 = I1\n", 1, 2, "cScreenInventaryPair. identical names in screen or inventary!"},
        {"[Other]\nS1 = I1\n", 0, 0, "cScreenInventaryPair. No section [ScreenInventaryPair]: no screen and inventory pairs"},
    };
    buildBox();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ini);
        log.clear();
        aOptionsFile reader;
        reader.loadFromMemory(r.ini, std::strlen(r.ini), "room_ext.ini");
        cScreenInventaryPair pair;
        pair.Init(reader);
        EXPECT_EQ(pair.m_inventoryToScreen.size(), r.toScreen);
        EXPECT_EQ(pair.m_screenToInventory.size(), r.toInventory);
        if (r.logLine != nullptr) {
            EXPECT_TRUE(logged(r.logLine));
        } else {
            EXPECT_EQ(pair.m_inventoryToScreen["I2"], "S2");
            EXPECT_EQ(pair.m_screenToInventory["S1"], "I1");
            EXPECT_TRUE(log.empty()) << log;
        }
    }
    {
        // Given its room, a missing section is the room's line: the pairs are what it is played with.
        log.clear();
        HelperRoom room;
        aOptionsFile reader;
        reader.loadFromMemory("[Other]\n", 8, "room.ini");
        cScreenInventaryPair pairs;
        EXPECT_FALSE(pairs.Init(reader, &room));
        EXPECT_EQ(countLogged("no section [ScreenInventaryPair]: the room cannot be played"), 1) << log;
        EXPECT_EQ(countLogged("cScreenInventaryPair."), 0) << log;
    }
    cScreenInventaryPair pair;
    pair.m_inventoryToScreen = {{"I1", "S1"}};
    pair.m_screenToInventory = {{"S1", "I1"}};
    pair.m_screenItems = {{"S1", &item("FIELD")}, {"S2", nullptr}};
    pair.m_inventoryItems = {{"I1", &item("PLAIN")}};
    const std::vector<uint8_t> bytes = saved(pair);
    cScreenInventaryPair copy;
    copy.m_screenItems = {{"stale", nullptr}};
    ASSERT_TRUE(loadInto(copy, bytes, refs()));
    EXPECT_EQ(copy.m_inventoryToScreen, pair.m_inventoryToScreen);
    EXPECT_EQ(copy.m_screenToInventory, pair.m_screenToInventory);
    EXPECT_EQ(copy.m_screenItems, pair.m_screenItems);
    EXPECT_EQ(copy.m_inventoryItems, pair.m_inventoryItems);

    // The lookups: the other name and the filled-in item, empty and null for a name not listed.
    EXPECT_EQ(copy.GetPairedName("S1"), "I1");
    EXPECT_EQ(copy.GetScreenName("I1"), "S1");
    EXPECT_EQ(copy.GetPairedName("I1"), "");
    EXPECT_EQ(copy.GetScreenName("S9"), "");
    EXPECT_EQ(copy.GetScreenItem("S1"), &item("FIELD"));
    EXPECT_EQ(copy.GetInventoryItem("I1"), &item("PLAIN"));
    EXPECT_EQ(copy.GetScreenItem("S9"), nullptr);
    EXPECT_EQ(copy.GetInventoryItem("S1"), nullptr);
}

TEST_F(EditBoxTest, CaretBlinksAfterTheTextInTheTextColour) {
    cEditBox& box = buildBox(200);
    box.SetCaretChar('0');  // a character the digits font has
    press({2});
    press({3});
    aFont* font = gui->GetFont("digits");
    ASSERT_NE(font, nullptr);
    const uint32_t color = font->getColor();
    const float size = font->getSize();
    struct Check {
        float dt;
        std::size_t sprites;
    };
    // The blink time went back to 0 with the last key: shown while positive, hidden for 0.7 s after.
    const Check checks[] = {{0.1f, 1}, {0.55f, 1}, {0.1f, 0}, {0.6f, 0}, {0.1f, 1}};
    for (const Check& c : checks) {
        boxes.Update(c.dt);
        rec->calls.clear();
        boxes.DrawCaret();
        const std::vector<std::string> lines = draws();
        ASSERT_EQ(lines.size(), c.sprites);
        if (c.sprites == 1) {
            // Snapped to whole pixels after the item's x and the width of the text before it.
            const std::string at = "at " + std::to_string(std::lround(10.0f + font->getTextSize(u"12").x)) + ",";
            EXPECT_NE(lines[0].find(at), std::string::npos) << lines[0];
        }
    }
    EXPECT_EQ(font->getColor(), color);
    EXPECT_EQ(font->getSize(), size);
}

// The box keeps Windows-1251 bytes and shows them as such, also when they come from a record.
TEST_F(EditBoxTest, LoadedTextShowsAsWindows1251) {
    cEditBox& box = buildBox(200);
    box.SetText("\xC0\xE1");
    EXPECT_EQ(item("FIELD").GetText(), u"\u0410\u0431");
    aPayloadWriter out;
    boxes.Save(out);
    const std::vector<uint8_t> bytes(out.data(), out.data() + out.position());
    boxes.Reset();
    ASSERT_TRUE(loadInto(boxes, bytes, refs()));
    EXPECT_EQ(box.GetText(), "\xC0\xE1");
    EXPECT_EQ(item("FIELD").GetText(), u"\u0410\u0431");
}

// A slow frame reads a quick typist's keys together: every one reaches the field, in the order they
// were typed (not in the order of their key codes), the editing keys among them; the frames after it
// type nothing more (a key typed twice in a frame shows its second press a frame later).
TEST_F(EditBoxSdlTest, EveryKeyOfAFrameInTheOrderTyped) {
    struct Row {
        const char* what;
        const char* keys;
        const char* text;
        int32_t caret;
    };
    const Row rows[] = {
        {"letters out of key order, one twice", "harbour", "harbour", 7},
        {"digits", "1952", "1952", 4},
        {"a capital, a blank, a minus and a dot", "Old pier-2.", "Old pier-2.", 11},
        {"a letter taken back", "ab\bc", "ac", 2},
        {"back over a letter and typed before it", "ab<<c", "cab", 1},
        {"home, delete, end", "abc^~$d", "bcd", 3},
        {"two typed, two taken back, two typed", "xy\b\bok", "ok", 2},
        {"the arrows right and left", "abc<<>d", "abdc", 3},
    };
    cEditBox& box = buildBox(400);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        box.SetText("");
        type(r.keys);
        sdlFrame();
        EXPECT_EQ(box.GetText(), r.text);
        EXPECT_EQ(box.GetCaret(), r.caret);
        EXPECT_EQ(item("FIELD").GetText(), string_toWide(r.text));
        for (int i = 0; i < 3; ++i) sdlFrame();
        EXPECT_EQ(box.GetText(), r.text);
    }
    // The same frame read twice by the box types nothing again.
    box.SetText("");
    type("ab");
    sdlFrame();
    boxes.Update(0.05f);
    EXPECT_EQ(box.GetText(), "ab");
}

// An Enter in a frame hands the room the line typed up to it; the keys typed after it in that frame
// follow at the next frame, unless the box is left alone then. A held key repeats what it typed.
TEST_F(EditBoxSdlTest, EnterHandsTheLineAsTypedUpToIt) {
    cEditBox& box = buildBox(400);
    std::vector<std::string> lines;
    boxes.SetEnterHandler([&](const GUI::EventArgs&) {
        lines.push_back(box.GetText());
        return true;
    });
    type("abc\nde");
    sdlFrame();
    EXPECT_EQ(lines, std::vector<std::string>{"abc"});
    EXPECT_EQ(box.GetText(), "abc");
    sdlFrame();
    EXPECT_EQ(box.GetText(), "abcde");
    type("f\ng\nh");
    sdlFrame();
    sdlFrame();
    sdlFrame();
    EXPECT_EQ(lines, (std::vector<std::string>{"abc", "abcdef", "abcdefg"}));
    EXPECT_EQ(box.GetText(), "abcdefgh");
    // Held back over a frame the box did not see: dropped.
    type("i\nj");
    sdlFrame();
    input->update();
    sdlFrame();
    EXPECT_EQ(box.GetText(), "abcdefghi");

    // Shift and "k" held: "K" after 0.7 s, then every 0.05 s.
    box.SetText("");
    key(SDL_SCANCODE_LSHIFT, true);
    key(SDL_SCANCODE_K, true);
    text('K');
    sdlFrame(0.01f);
    EXPECT_EQ(box.GetText(), "K");
    for (int i = 1; i < 60; ++i) sdlFrame(0.01f);
    EXPECT_EQ(box.GetText(), "K");
    for (int i = 60; i < 73; ++i) sdlFrame(0.01f);
    EXPECT_EQ(box.GetText(), "KK");
    for (int i = 73; i < 78; ++i) sdlFrame(0.01f);
    EXPECT_EQ(box.GetText(), "KKK");
    key(SDL_SCANCODE_K, false);
    key(SDL_SCANCODE_LSHIFT, false);
    sdlFrame(0.01f);
    EXPECT_EQ(box.GetLastKey(), -1);
}
