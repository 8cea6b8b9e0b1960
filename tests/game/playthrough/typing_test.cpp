// The microfiche terminal of the gallery typed by hand through SDL's event queue at 20 frames a
// second: a quick typist's keys come several to a frame, and every one of them reaches the field
// it is typed into, in the order typed, those typed after an Enter in its frame after the terminal
// answered the line. The first start's name box takes bursts of keys 10 or 12 ms apart whole, at
// 60, 20 and 10 frames a second, and the longest name it takes shows whole in the list of players.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Rooms/Puzzles/Microfiche.h"
#include "Shell/cMainShell.h"
#include "gfx/a_font.h"
#include "gui_widget.h"
#include "gallery_by_hand.h"
#include "gallery_hands_barracks.h"
#include "items/CSpyItem.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "screen_reading_b.h"

namespace {

using namespace playthrough;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// A key of the US layout as SDL reports it: its press, what it types through the text input (a
// key that types nothing sends none), its release.
void pushStroke(SDL_Scancode code, char typed) {
    SDL_Event down = {};
    down.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.keysym.scancode = code;
    SDL_PushEvent(&down);
    if (typed != 0) {
        SDL_Event text = {};
        text.type = SDL_TEXTINPUT;
        text.text.text[0] = typed;
        SDL_PushEvent(&text);
    }
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    SDL_PushEvent(&up);
}

// Keys typed between two frames: small letters type themselves, '\b' is Backspace, '\n' Enter.
void pushKeys(std::string_view keys) {
    for (char c : keys) {
        if (c >= 'a' && c <= 'z') {
            pushStroke(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a')), c);
        } else if (c == '\b') {
            pushStroke(SDL_SCANCODE_BACKSPACE, 0);
        } else if (c == '\n') {
            pushStroke(SDL_SCANCODE_RETURN, 0);
        }
    }
}

// From the gallery's hub into the microfiche terminal, its tiles sorted: the fields take keys.
void intoTheSortedTerminal(PlaythroughDriver& run) {
    enterTheGallery(run);
    if (::testing::Test::HasFatalFailure()) return;
    const std::vector<HandPlayedRoom> gallery = handPlayedGallery();
    const auto terminal = std::find_if(gallery.begin(), gallery.end(),
                                       [](const HandPlayedRoom& room) { return std::string(room.room) == "Microfiche"; });
    ASSERT_NE(terminal, gallery.end());
    ASSERT_TRUE(intoTheRoom(run, *terminal));
    auto* fiche = roomAs<Microfiche>(run);
    ASSERT_NE(fiche, nullptr);
    ASSERT_TRUE(sortTheFicheTiles(run, *fiche));
}

// The search words typed into the terminal's four fields at 20 frames a second, each field's keys
// in bursts that one frame reads together (a slip taken back with Backspace among them), the last
// burst ending with Enter: each field shows its word whole, and the terminal finds the reels.
TEST(Typing, MicroficheTerminalTakesEveryKeyOfASlowFrame) {
    PlaythroughWorld world;
    PlaythroughDriver::Options options;
    options.sdlInput = true;
    PlaythroughDriver run(world, options);
    intoTheSortedTerminal(run);
    if (HasFatalFailure()) return printLogTail(world);

    run.setFrameMs(50.0);
    struct Field {
        const char* item;
        std::vector<const char*> bursts;  // one frame's keys each
        const char* shows;
    };
    const Field fields[] = {
        {"EDITBOX1", {"harb", "ouxr\b\br"}, "harbour"},
        {"EDITBOX2", {"lighth", "ouse"}, "lighthouse"},
        {"EDITBOX3", {"keeper"}, "keeper"},
        {"EDITBOX4", {"sto", "rm\n"}, "storm"},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.item);
        ASSERT_TRUE(clickShownItem(run, field.item)) << shownItems(run);
        run.frames(1);
        for (const char* burst : field.bursts) {
            pushKeys(burst);
            run.frames(1);
        }
        EXPECT_EQ(shownText(run, field.item), field.shows);
    }
    ASSERT_TRUE(run.waitUntil("the terminal's answer", [&] { return !shownMessage(run).empty(); }));
    EXPECT_NE(shownMessage(run).find("finds the reels"), std::string::npos) << shownMessage(run);
    ASSERT_TRUE(closeMessage(run));
    for (const Field& field : fields) EXPECT_EQ(shownText(run, field.item), field.shows) << field.item;
}

// Keys typed after Enter in the frame of the Enter: the terminal searches with the line as it stood
// at the Enter, and the keys after it, a slip taken back among them, follow in the field in the order
// typed; the next Enter searches with the whole word.
TEST(Typing, KeysAfterEnterInOneFrameFollowInTheField) {
    PlaythroughWorld world;
    PlaythroughDriver::Options options;
    options.sdlInput = true;
    PlaythroughDriver run(world, options);
    intoTheSortedTerminal(run);
    if (HasFatalFailure()) return printLogTail(world);

    run.setFrameMs(50.0);
    const std::pair<const char*, const char*> words[] = {
        {"EDITBOX1", "harbour"}, {"EDITBOX2", "lighthouse"}, {"EDITBOX3", "keeper"}};
    for (const auto& [item, word] : words) {
        ASSERT_TRUE(clickShownItem(run, item)) << shownItems(run);
        run.frames(1);
        pushKeys(word);
        run.frames(1);
        EXPECT_EQ(shownText(run, item), word);
    }
    ASSERT_TRUE(clickShownItem(run, "EDITBOX4")) << shownItems(run);
    run.frames(1);
    // "sto", Enter, then "rx", Backspace, "m", all read by one frame.
    pushKeys("sto\nrx\bm");
    ASSERT_TRUE(run.waitUntil("the terminal's answer to \"sto\"", [&] { return !shownMessage(run).empty(); }));
    EXPECT_NE(shownMessage(run).find("Nothing useful"), std::string::npos)
        << "searched with more than the line at the Enter: " << shownMessage(run);
    ASSERT_TRUE(closeMessage(run));
    run.frames(2);
    EXPECT_EQ(shownText(run, "EDITBOX4"), "storm") << "the keys after the Enter";
    pushKeys("\n");
    ASSERT_TRUE(run.waitUntil("the terminal's answer to \"storm\"", [&] { return !shownMessage(run).empty(); }));
    EXPECT_NE(shownMessage(run).find("finds the reels"), std::string::npos) << shownMessage(run);
    ASSERT_TRUE(closeMessage(run));
}

// Keys as a player's keyboard sends them, each at its time in milliseconds from the first: the
// press with what it types, the release 5 ms later. Stretches of keys, each `apart` ms from the
// next, follow one another 150 ms apart.
struct TimedEvent {
    int at = 0;
    SDL_Event event{};
};
std::vector<TimedEvent> keysAtTheirTimes(const std::vector<std::pair<std::string_view, int>>& stretches) {
    std::vector<TimedEvent> out;
    int at = 0;
    for (const auto& [keys, apart] : stretches) {
        for (char c : keys) {
            SDL_Event down{}, text{}, up{};
            down.type = SDL_KEYDOWN;
            down.key.state = SDL_PRESSED;
            down.key.keysym.scancode = c == '\b' ? SDL_SCANCODE_BACKSPACE : static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
            up = down;
            up.type = SDL_KEYUP;
            up.key.state = SDL_RELEASED;
            out.push_back({at, down});
            if (c != '\b') {
                text.type = SDL_TEXTINPUT;
                text.text.text[0] = c;
                out.push_back({at, text});
            }
            out.push_back({at + 5, up});
            at += apart;
        }
        at += 150 - apart;
    }
    std::stable_sort(out.begin(), out.end(), [](const TimedEvent& a, const TimedEvent& b) { return a.at < b.at; });
    return out;
}

// Runs frames of `frameMs` game milliseconds, SDL's queue receiving each event before the frame
// whose time it falls in; a few quiet frames after the last.
void playAtTheirTimes(PlaythroughDriver& run, const std::vector<TimedEvent>& events, int frameMs) {
    run.setFrameMs(frameMs);
    std::size_t next = 0;
    for (int now = frameMs; next < events.size(); now += frameMs) {
        for (; next < events.size() && events[next].at < now; ++next) SDL_PushEvent(const_cast<SDL_Event*>(&events[next].event));
        run.frames(1);
    }
    run.frames(5);
}

// From the start to the first start's name box, which has the keys.
void toTheFirstNameBox(PlaythroughDriver& run) {
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.skipSplash());
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_PROFILES));
    ASSERT_TRUE(run.isShown("create_new_profile/name")) << run.where();
}

// The name box of the first start, typed as a player types: a word, a burst of Backspaces 12 ms
// apart taking it back, and a word at a normal pace right after; a burst at 10 ms with a slip
// taken back in it. Whatever the frame rate, the box holds every key once, in the order typed.
TEST(Typing, TheNameBoxTakesBurstsOfKeysWholeAndInOrder) {
    PlaythroughWorld world;
    PlaythroughDriver::Options options;
    options.sdlInput = true;
    PlaythroughDriver run(world, options);
    toTheFirstNameBox(run);
    if (HasFatalFailure()) return printLogTail(world);
    const struct {
        const char* name;
        std::vector<std::pair<std::string_view, int>> stretches;
        const char16_t* shows;
    } cases[] = {
        {"six Backspaces 12 ms apart", {{"abcdef", 150}, {"\b\b\b\b\b\b", 12}, {"wren", 150}}, u"wren"},
        {"three Backspaces then a word at 150 ms", {{"\b\b\b", 12}, {"wren", 150}}, u"wren"},
        {"a burst at 10 ms", {{"wrenx\bfield", 10}, {"\b\b\b\b\b", 10}}, u"wren"},
    };
    for (const int frameMs : {16, 50, 100}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", frames of " + std::to_string(frameMs) + " ms");
            // What the last case left, taken back a key at a time.
            for (std::size_t n = widgetText(run, "create_new_profile/name").size(); n > 0; --n) {
                pushKeys("\b");
                run.frames(2);
            }
            ASSERT_EQ(widgetText(run, "create_new_profile/name"), u"");
            playAtTheirTimes(run, keysAtTheirTimes(c.stretches), frameMs);
            EXPECT_EQ(toUtf8(widgetText(run, "create_new_profile/name")), toUtf8(c.shows));
        }
    }
}

// The longest name the box takes (32 of its widest letter) made the first player: in the list of
// players its slot shows it whole, within the slot and the list's window (the screen read with the
// name and without it, the same moment twice).
TEST(Typing, TheLongestNameShowsWholeInTheListOfPlayers) {
    PlaythroughWorld world;
    PlaythroughDriver::Options options;
    options.sdlInput = true;
    PlaythroughDriver run(world, options);
    toTheFirstNameBox(run);
    if (HasFatalFailure()) return printLogTail(world);
    const std::u16string longest(32, u'W');
    ASSERT_TRUE(run.typeText(longest));
    run.frames(2);
    EXPECT_EQ(widgetText(run, "create_new_profile/name"), longest);
    keepScreen(run, "longest_name_typed");
    run.pressKey(kEnter);
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    ASSERT_TRUE(run.clickWidget("MainMenu/ChangeProfile"));
    ASSERT_TRUE(run.waitUntil("the list of players", [&] { return run.isShown("FadeProfileList/slot1"); }));
    run.frames(40);  // its fade
    keepScreen(run, "longest_name_listed");
    GUI::Widget* slot = run.findWidget("FadeProfileList/slot1");
    GUI::Widget* window = run.findWidget("FadeProfileList/profiles_list");
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(slot->GetText(), longest);
    ASSERT_NE(slot->GetFont(), nullptr);
    const int textWidth = static_cast<int>(slot->GetFont()->getTextSize(longest).x);

    const double ms = run.frameMs();
    run.setFrameMs(0.0);
    run.frames(1);
    const std::vector<uint32_t> with = run.readScreen();
    slot->SetText(u"");
    run.frames(1);
    const std::vector<uint32_t> without = run.readScreen();
    slot->SetText(longest);
    run.frames(1);
    run.setFrameMs(ms);
    if (with.empty()) GTEST_SKIP() << "the device cannot read the screen back";
    ASSERT_EQ(with.size(), without.size());
    const int w = PlaythroughDriver::kScreenWidth;
    const aRect r = slot->GetAreaRect();
    const int top = slot->GetAbsoluteY();
    int left = w, right = -1;
    for (int y = std::max(0, top - 8); y < std::min(PlaythroughDriver::kScreenHeight, top + r.height + 8); ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            if (with[at] == without[at]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    ASSERT_GE(right, left) << "the name does not show";
    EXPECT_GE(left, slot->GetAbsoluteX()) << "it starts left of its slot";
    EXPECT_LT(right, slot->GetAbsoluteX() + r.width) << "it runs out of its slot";
    EXPECT_LT(right, window->GetAbsoluteX() + window->GetAreaRect().width) << "it runs out of the window";
    EXPECT_GE(right - left + 1, textWidth * 9 / 10) << "it is cut";
}

}  // namespace
