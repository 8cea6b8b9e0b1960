// The hall and its shelf's close-up as a newcomer meets them, played by input: the panel's hints
// ring what is left to do (the pipe drawn on the shelf, the mug still empty), the cup fills each
// mug it is held over in turn, and the hall's word comes on the first entry only. The shelf's
// close-up is also played with its [Settings] emptied and with its keys misspelt.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../Rooms/Puzzles/settings_text.h"
#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "gfx/a_image_decoders.h"
#include "gui_static_text.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "screen_reading.h"

namespace {

using namespace playthrough;

constexpr int kHintFrames = 100;  // a hint rings for 4 s
constexpr const char* kHallWord = "The hall is dark and full of things.";

// Where the game draws an item of the current room; empty when it shows none of that name.
aRect itemRect(PlaythroughDriver& run, const char* name) {
    const CSpyItem* item = run.shownItem(name);
    return item != nullptr ? drawnRect(*item) : aRect{};
}

// The ring a hint draws, as the screen shows it: the pixels of the room turned gold, within `reach`
// of a point, and their mean distance from it.
struct Ring {
    int pixels = 0;
    double meanDistance = 0.0;
};

bool gold(Rgb p) { return p.r > 220 && p.g > 160 && p.b < 130; }

Ring ringAround(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, const aRect& item, int reach) {
    Ring ring;
    if (before.empty() || after.size() != before.size()) return ring;
    const int cx = item.x + item.width / 2, cy = item.y + item.height / 2;
    double sum = 0.0;
    for (int y = std::max(0, cy - reach); y < std::min(PlaythroughDriver::kScreenHeight, cy + reach); ++y) {
        for (int x = std::max(0, cx - reach); x < std::min(PlaythroughDriver::kScreenWidth, cx + reach); ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (d > reach || !gold(pixelAt(after, x, y)) || gold(pixelAt(before, x, y))) continue;
            ++ring.pixels;
            sum += d;
        }
    }
    if (ring.pixels > 0) ring.meanDistance = sum / ring.pixels;
    return ring;
}

// The panel's hint button pressed; a second on, the screen, compared with the one before the press.
// The hint is then let run out.
struct HintSeen {
    std::vector<uint32_t> before, after;
};
HintSeen spendAHint(PlaythroughDriver& run, const char* shot) {
    HintSeen seen;
    seen.before = run.readScreen();
    if (auto r = run.clickWidget("SpyGameInterface/Hints"); !r) {
        ADD_FAILURE() << r.message();
        return seen;
    }
    run.frames(25);
    seen.after = run.readScreen();
    keepScreen(run, shot);
    run.frames(kHintFrames);
    return seen;
}

// A ring drawn round the item: gold in the item's own neighbourhood, close round its middle (the ring
// of a small item has a radius of 60 pixels; the shelf's own ring is twice as wide).
::testing::AssertionResult ringsTheItem(const HintSeen& seen, const aRect& item, const char* name) {
    const Ring ring = ringAround(seen.before, seen.after, item, 180);
    if (ring.pixels < 100 || ring.meanDistance > 90.0) {
        return ::testing::AssertionFailure() << "the hint does not ring " << name << ": " << ring.pixels
                                             << " pixels turned gold within 180 of it, at " << ring.meanDistance
                                             << " from its middle on average";
    }
    return ::testing::AssertionSuccess();
}

// The hall's word is not on the screen.
::testing::AssertionResult noHallWord(PlaythroughDriver& run, const char* after) {
    run.frames(25);
    if (run.isShown("Message") && toUtf8(widgetText(run, "Message/text")) == kHallWord) {
        return ::testing::AssertionFailure() << "the hall's word shows again after " << after;
    }
    return ::testing::AssertionSuccess();
}

// The message the room shows now reads `text`, and its words are drawn on the screen.
::testing::AssertionResult messageReads(PlaythroughDriver& run, const char* text) {
    CInvestigation& investigation = spyMain(run).GetInvestigation();
    if (auto r = run.waitUntil("a message", [&] { return investigation.IsMessageVisible(); }); !r) return r;
    run.frames(10);  // faded in
    const std::string shown = toUtf8(widgetText(run, "Message/text"));
    if (shown != text) return ::testing::AssertionFailure() << "the message reads \"" << shown << "\", not \"" << text << "\"";
    const auto* widget = dynamic_cast<GUI::StaticText*>(run.findWidget("Message/text"));
    if (widget == nullptr) return ::testing::AssertionFailure() << "no message text";
    const std::vector<uint32_t> screen = run.readScreen();
    if (screen.empty()) return ::testing::AssertionSuccess();  // a device that cannot read back
    const int ink = inkPixels(screen, widget->GetScreenRect(), widget->GetNormalTextColor(), 40);
    if (ink < static_cast<int>(shown.size())) {
        return ::testing::AssertionFailure() << "the message \"" << shown << "\" shows only " << ink << " pixels of its ink";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// The hall with only the pipe left to find: each hint rings the pipe drawn on the shelf, the second
// as the first (not the shelf's close-up). In the close-up, with one mug filled, each hint rings the
// other; the cup fills it too. Coming back to the hall, from the close-up or from the study, brings
// no word again.
TEST(HallAndShelf, HintsRingWhatIsLeftTheCupFillsEachMugAndTheHallsWordComesOnce) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    intoTheHall(run, {.word = kHallWord});
    if (HasFatalFailure()) return printLogTail(world);

    ASSERT_NE(run.shownItem("Pipe"), nullptr) << shownItems(run);
    pickTheHallBut(run, "Pipe");
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_TRUE(playOnClosingTips(run, "Hall"));
    const aRect pipe = itemRect(run, "Pipe");
    ASSERT_GT(pipe.width, 0) << shownItems(run);
    for (int hint = 1; hint <= 2; ++hint) {
        SCOPED_TRACE("hint " + std::to_string(hint) + " in the hall");
        ASSERT_TRUE(closeMessage(run));
        const HintSeen seen = spendAHint(run, ("hall_hint_" + std::to_string(hint)).c_str());
        EXPECT_TRUE(ringsTheItem(seen, pipe, "the pipe"));
    }

    // The close-up: one mug filled, the cup put back (a hint needs a free hand), two hints.
    intoTheShelf(run);
    if (HasFatalFailure()) return;
    const aRect mugA = itemRect(run, "MugA"), mugB = itemRect(run, "MugB");
    ASSERT_GT(mugA.width, 0) << shownItems(run);
    ASSERT_GT(mugB.width, 0) << shownItems(run);
    takeTheCup(run);
    if (HasFatalFailure()) return printLogTail(world);
    fillTheMug(run, mugA, "MugA");
    EXPECT_FALSE(drawnFull(run, mugB));
    run.rightClickAt(mugB.x + mugB.width / 2, mugB.y - 40);
    ASSERT_TRUE(run.waitUntil("the cup put back", [&] { return !carrying(run, "Cup"); }));
    for (int hint = 1; hint <= 2; ++hint) {
        SCOPED_TRACE("hint " + std::to_string(hint) + " in the close-up");
        ASSERT_TRUE(closeMessage(run));
        const HintSeen seen = spendAHint(run, ("shelf_hint_" + std::to_string(hint)).c_str());
        EXPECT_TRUE(ringsTheItem(seen, mugB, "the empty mug"));
        const Ring filled = ringAround(seen.before, seen.after, mugA, 90);
        EXPECT_LT(filled.pixels, 20) << "the hint rings the full mug";
    }
    takeTheCup(run);
    if (HasFatalFailure()) return printLogTail(world);
    fillTheMug(run, mugB, "MugB");
    EXPECT_TRUE(drawnFull(run, mugA));
    EXPECT_NE(run.shownItem("Cup"), nullptr) << "the cup goes home with both mugs full; " << shownItems(run);

    ASSERT_TRUE(enterByButton(run, "BackBtnPanel/Back", "Hall"));
    EXPECT_TRUE(noHallWord(run, "the shelf's close-up"));
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(enterByItem(run, "StudyDoor", "Study")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "Study"));
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(enterByItem(run, "HallDoor", "Hall")) << shownItems(run);
    EXPECT_TRUE(noHallWord(run, "the study"));
    if (HasFailure()) printLogTail(world);
}

// The shelf's close-up with its [Settings] emptied, and with each of its keys misspelt: each key is
// told once with the value the room plays on, the cup fills both mugs, and the story goes on from the
// hall to the map.
TEST(HallAndShelf, ShelfWithoutItsSettingsKeysPlaysOnItsDefaults) {
    struct Row {
        const char* name;
        std::vector<std::string> (*damage)(const std::string&, const std::string&);
    };
    const Row rows[] = {{"emptied", roomtest::emptySection}, {"misspelt", roomtest::misspellSectionKeys}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlaythroughWorld world;
        const std::vector<std::string> keys =
            row.damage(world.home() + "GameData/_Investigations/Demo/ShelfCU/room_ext.ini", "Settings");
        ASSERT_EQ(keys, (std::vector<std::string>{"CoffeCup", "CupGroupName", "FillCupTime", "AngleDelta", "snd_fill_cup"}));
        PlaythroughDriver run(world);
        intoTheHall(run, {.word = kHallWord});
        if (HasFatalFailure()) return printLogTail(world);

        intoTheShelf(run);
        if (HasFatalFailure()) return;
        const char* const values[] = {"Cup", "Mugs", "2", "0.4", "pour"};
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(roomtest::countIn(world.log(), "CoffeRoom. Room 'ShelfCU', section [Settings] has no key '" + keys[i] +
                                                         "': the room plays on its default '" + values[i] + "'"),
                      1u)
                << keys[i];
        }
        EXPECT_EQ(roomtest::countIn(world.log(), "no section [Settings]"), 0u);
        const aRect mugA = itemRect(run, "MugA"), mugB = itemRect(run, "MugB");
        takeTheCup(run);
        if (HasFatalFailure()) return printLogTail(world);
        fillTheMug(run, mugA, "MugA");
        fillTheMug(run, mugB, "MugB");
        EXPECT_NE(run.shownItem("Cup"), nullptr) << "the cup goes home with both mugs full; " << shownItems(run);
        ASSERT_TRUE(enterByButton(run, "BackBtnPanel/Back", "Hall"));

        // The story goes on: the hall's search finished, the map.
        pickTheHallBut(run, "");
        if (HasFatalFailure()) return printLogTail(world);
        ASSERT_TRUE(run.waitUntil("the search finished",
                                  [&] { return inInvestigationState(run, CInvestigation::STATE_SEARCH_FINISH); }))
            << shownItems(run);
        ASSERT_TRUE(run.clickWidget("SearchFinish/Ok"));
        ASSERT_TRUE(run.waitUntil("the map", [&] { return inInvestigationState(run, CInvestigation::STATE_GLOBAL_MAP); }));
        EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
            << ::testing::PrintToString(playthrough::errorLines(world.log()));
        if (HasFailure()) printLogTail(world);
    }
}

// In the hall's shelf close-up each mug clicked before the cup is taken says that it is empty and
// something is needed to fill it: a text of the room, never its id. The message is kept as a screen
// (ZENTHA_PLAYTHROUGH_SHOTS).
TEST(ShelfMessages, AMugClickedBeforeTheCupIsTakenSaysItIsEmpty) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    intoTheHall(run, {.word = kHallWord});
    if (HasFatalFailure()) return printLogTail(world);
    intoTheShelf(run);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(closeMessage(run));
    for (const char* mug : {"MugA", "MugB"}) {
        SCOPED_TRACE(mug);
        ASSERT_TRUE(clickShownItem(run, mug));
        ASSERT_TRUE(messageReads(run, "The mug is empty. I need something to fill it with."));
        keepScreen(run, (std::string("shelf_empty_") + mug).c_str());
        ASSERT_TRUE(closeMessage(run));
    }
    EXPECT_TRUE(missingTextLines(world.log()).empty()) << ::testing::PrintToString(missingTextLines(world.log()));
}
