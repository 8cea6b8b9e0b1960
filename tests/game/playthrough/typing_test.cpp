// The microfiche terminal of the gallery typed by hand through SDL's event queue at 20 frames a
// second: a quick typist's keys come several to a frame, and every one of them reaches the field
// it is typed into, in the order typed, those typed after an Enter in its frame after the terminal
// answered the line.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Rooms/Puzzles/Microfiche.h"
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

}  // namespace
