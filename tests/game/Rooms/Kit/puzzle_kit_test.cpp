// The puzzle kit and the puzzle rules on the kit's own room (CKitPuzzle, never in the room factory),
// and the room services puzzle rooms call.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "Rooms/CRoomFactory.h"
#include "alloc_counter.h"
#include "items/objects/CSpyObject.h"
#include "../Puzzles/kit_puzzle.h"
#include "util/a_random.h"

namespace {

using namespace roomtest;

class PuzzleKitTest : public PuzzleTest {
protected:
    CKitPuzzle& kit() {
        // Four tiles plus WINPUZZLE are listed, but GHOST has no item, which is why the error
        // checks below exempt its lookup line.
        writePuzzleRoom("Tiles", "[Room]\nClass = KitPuzzle\n[KitPuzzle]\nTiles = T0, T1, T2, T3\nGhost = GHOST\n",
                        row({"T0", "T1", "T2", "T3", "WINPUZZLE"}), itemsIni({{"T0", ""}, {"T1", ""}, {"T2", ""}, {"T3", ""},
                                                                              {"WINPUZZLE", ""}}),
                        "", "HINT_TEXT \"Swap the tiles.\"\n");
        sounds("Tiles", {"tile_click", "tile_right"});
        panel();
        return playPuzzle<CKitPuzzle>("Tiles");
    }
    // The centre of slot s on the screen.
    static std::pair<int, int> slot(const CRoomBase& room, int s) { return at(room, 20.0f + 30.0f * s, 20.0f); }
    void clickSlot(CRoomBase& room, int s) {
        const auto [x, y] = slot(room, s);
        click(room, x, y);
    }
    // Clicks that put the row in order, slot by slot.
    void sortByClicks(CKitPuzzle& room) {
        // Slots before s already hold their own tiles, so the search for tile s starts at s. A
        // select click followed by a target click swaps the two slots, and Order is re-read on
        // each pass.
        for (int s = 0; s < 4; ++s) {
            const std::vector<int32_t>& order = room.Order();
            int from = s;
            while (order[static_cast<size_t>(from)] != s) ++from;
            if (from == s) continue;
            clickSlot(room, s);
            clickSlot(room, from);
        }
    }
};

TEST_F(PuzzleKitTest, TheKitRoomIsNoFactoryClass) {
    EXPECT_EQ(FindRoomClass(CKitPuzzle::GetClassStaticName()), nullptr);
}

TEST_F(PuzzleKitTest, ClicksReachTheSlotsAndSolveTheRow) {
    a_srand(11);
    CKitPuzzle& room = kit();
    ASSERT_EQ(room.GetState(), ROOM_ACTIVE) << log;
    ASSERT_EQ(room.Order().size(), 4u);
    ASSERT_FALSE(std::is_sorted(room.Order().begin(), room.Order().end()));
    // 179 + 445 / 2 under integer division gives 179 + 222 = 401.
    EXPECT_EQ(room.GetPos().x, 179.0f + (845 - 400) / 2);
    ui.panel.pSolveBtnPanel->SetVisible(true);

    const int calls = room.clickSlotCalls;
    const std::vector<int32_t> before = room.Order();
    clickSlot(room, 0);
    EXPECT_EQ(room.Selected(), 0);
    EXPECT_EQ(room.clickSlotCalls, calls + 2) << "the base frame calls the click slot every frame";
    // The second click swaps slots 0 and 2 and clears the selection to -1.
    clickSlot(room, 2);
    EXPECT_EQ(room.Order()[0], before[2]);
    EXPECT_EQ(room.Order()[2], before[0]);
    EXPECT_EQ(room.Selected(), -1);

    sortByClicks(room);
    EXPECT_TRUE(room.Solved());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(room.GetItem("WINPUZZLE")->IsVisible());
    expectNoErrorLines({"Cannot find item: GHOST"});
}

TEST_F(PuzzleKitTest, ConfirmedSolveAndHintGivenBack) {
    CKitPuzzle& room = kit();
    ui.panel.pSolveBtnPanel->SetVisible(true);
    ui.panel.SetHintsCount(3);
    // With three hints available, showing the hint text leaves the count at 3 both in the panel
    // and in its label.
    hint(room);
    EXPECT_EQ(ui.panel.GetHintsCount(), 3) << "ShowHintText gives the hint back";
    EXPECT_EQ(ui.panel.pHintsCount->GetText(), u"3");
    EXPECT_EQ(ui.message.GetTextId(), "HINT_TEXT");

    solve(room);
    EXPECT_TRUE(room.Solved());
    EXPECT_EQ(room.GetSolveCount(), 1);
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(std::is_sorted(room.Order().begin(), room.Order().end()));
}

TEST_F(PuzzleKitTest, OneSeedGivesOneSoundRecord) {
    CKitPuzzle& room = kit();
    watch.add("tile_click", room.GetSound("tile_click"));
    watch.add("tile_right", room.GetSound("tile_right"));
    ASSERT_NE(room.GetSound("tile_right"), nullptr);
    // Seed 5 set before each restart, plus the same clicks and frames, must give the same start
    // and stop sequence on both runs.
    const auto play = [&] {
        a_srand(5);
        restart(room);
        watch.record.clear();
        for (int pair : {1, 3, 2}) {
            clickSlot(room, 0);
            for (int f = 0; f < 5; ++f) frame(room, 0, 0);
            clickSlot(room, pair);
            for (int f = 0; f < 5; ++f) frame(room, 0, 0);
        }
        return watch.record;
    };
    const std::vector<std::string> first = play();
    EXPECT_EQ(play(), first);
    EXPECT_GE(first.size(), 6u);
    EXPECT_EQ(first.front(), "start tile_click");
    EXPECT_NE(std::find(first.begin(), first.end(), "stop tile_click"), first.end());
}

TEST_F(PuzzleKitTest, SaveRoundTripHolds) {
    CKitPuzzle& room = kit();
    // Clicks on 0 and then 3 swap those slots, and the click on 1 leaves a selection pending in
    // the save.
    clickSlot(room, 0);
    clickSlot(room, 3);
    clickSlot(room, 1);
    const std::vector<int32_t> order = room.Order();
    ASSERT_EQ(room.Selected(), 1);
    CKitPuzzle& loaded = expectSaveRoundTrip<CKitPuzzle>();
    EXPECT_EQ(loaded.Order(), order);
    EXPECT_EQ(loaded.Selected(), 1);
    EXPECT_EQ(loaded.GetState(), ROOM_ACTIVE);
    expectNoErrorLines({"Cannot find item: GHOST"});
}

// A block that does not fit the rebuilt room is refused whole: the log line, the room as Reset
// leaves it at the place and view it has in play, and the record's reader stays good so the rest of
// the game loads. Entered again (as the investigation does after the load) it takes clicks there.
TEST_F(PuzzleKitTest, DamagedBlocksAreRefusedAndResetTheRoom) {
    CKitPuzzle& room = kit();
    clickSlot(room, 0);
    const std::vector<uint8_t> good = recordOf(room);
    // From the end: solved flag (1), selected (4), order (4 x 4), its count (4), then the names
    // ("T0" to "T3", each closed by a zero byte).
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut by a byte", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"a byte too long", [&] { auto b = good; b.push_back(0); return b; }()},
        {"selected out of range", [&] { auto b = good; b[b.size() - 5] = 9; return b; }()},
        {"order not a permutation", [&] { auto b = good; b[b.size() - 9] = b[b.size() - 13]; return b; }()},
        {"another tile name", [&] { auto b = good; b[b.size() - 28] = 'X'; return b; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same seed before restart and before the load makes the refused load's reset produce
        // the same order as `reset`.
        a_srand(21);
        restart(room);
        const std::vector<int32_t> reset = room.Order();
        const aVector2 placed = room.GetPos();
        const aRect view = room.GetViewRect();
        // This moves the selection off -1, so the refusal is seen to clear it.
        clickSlot(room, 1);
        log.clear();
        a_srand(21);
        EXPECT_TRUE(loadRecord(room, c.bytes));
        EXPECT_NE(log.find("KitPuzzle::LoadSelf(). Room 'Tiles', bad save block"), std::string::npos) << log;
        EXPECT_EQ(room.Order(), reset);
        EXPECT_EQ(room.Selected(), -1);
        EXPECT_EQ(room.GetState(), ROOM_IDLE);
        EXPECT_EQ(room.GetPos().x, placed.x);
        EXPECT_EQ(room.GetPos().y, placed.y);
        EXPECT_EQ(room.GetViewRect(), view);
        room.Enter(nullptr);
        clickSlot(room, 2);
        EXPECT_EQ(room.Selected(), 2) << "the tile at its place on the screen takes the click";
    }
    log.clear();
    // The untouched record still loads cleanly and restores the selection of slot 0 made above.
    EXPECT_TRUE(loadRecord(room, good));
    EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
    EXPECT_EQ(room.Selected(), 0);
}

// An item a room moved to the top (a piece put down) is drawn on top after a load too, and the loaded
// game saves the same bytes.
TEST_F(PuzzleKitTest, TheDrawingOrderIsKeptThroughASave) {
    CKitPuzzle& room = kit();
    // T1 and then T0 are raised, so T0 ends up drawn last.
    room.GetItemManager().MoveItemToTop("T1");
    room.GetItemManager().MoveItemToTop("T0");
    const auto order = [](CRoomBase& r) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < r.GetItemManager().GetItemCount(); ++i) {
            names.push_back(r.GetItemManager().GetItemAt(i)->GetKeyRef().GetItemName());
        }
        return names;
    };
    const std::vector<std::string> drawn = order(room);
    ASSERT_EQ(drawn.back(), "T0");
    CKitPuzzle& loaded = expectSaveRoundTrip<CKitPuzzle>();
    EXPECT_EQ(order(loaded), drawn);
}

TEST_F(PuzzleKitTest, AMissingItemIsLoggedOnceAndSkipped) {
    CKitPuzzle& room = kit();
    // The missing GHOST item is looked up across 100 frames but must produce only one log line.
    for (int f = 0; f < 100; ++f) frame(room, f, 100);
    size_t lines = 0;
    for (size_t at = log.find("Cannot find item: GHOST"); at != std::string::npos; at = log.find("Cannot find item: GHOST", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << log;
}

TEST_F(PuzzleKitTest, AFaintCopyChangesNothingOnTheItem) {
    CKitPuzzle& room = kit();
    // Selecting slot 2 puts that tile in the state the renders below draw.
    clickSlot(room, 2);
    CSpyItem* tile = room.GetItem("T" + std::to_string(room.Order()[2]));
    ASSERT_NE(tile, nullptr);
    const aVector2 pos = tile->GetPos();
    const uint32_t colour = tile->GetColor();
    const uint64_t layout = CSpyObject::GetHitLayoutGeneration();
    // Three renders must leave the tile's position, colour, visibility and hit-layout generation
    // as they were.
    for (int f = 0; f < 3; ++f) room.Render();
    EXPECT_EQ(tile->GetPos().x, pos.x);
    EXPECT_EQ(tile->GetPos().y, pos.y);
    EXPECT_EQ(tile->GetColor(), colour);
    EXPECT_TRUE(tile->IsVisible());
    EXPECT_EQ(CSpyObject::GetHitLayoutGeneration(), layout) << "nothing to hit-test again";
}

TEST_F(PuzzleKitTest, FramesWithoutAStateChangeAllocateNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "needs the sanitizer allocator";
    CKitPuzzle& room = kit();
    clickSlot(room, 1);
    // Warm-up frames let any first-time allocations happen before counting starts.
    for (int f = 0; f < 3; ++f) frame(room, 0, 0);
    alloc_counter::Scope scope;
    for (int f = 0; f < 100; ++f) {
        // The cursor moves over each slot centre with x offsets of 0 to 2.
        const auto [x, y] = slot(room, f % 4);
        frame(room, x + f % 3, y, false, 0.01f);
    }
    EXPECT_EQ(scope.count(), 0u);
}

// The services a puzzle room calls on its base.
TEST_F(PuzzleKitTest, RoomTextsRefusalMarksAndTheSolvePanel) {
    CKitPuzzle& room = kit();
    EXPECT_EQ(room.GetText("HINT_TEXT"), u"Swap the tiles.");
    log.clear();
    // A missing key returns an empty string and logs the key under the room's name.
    EXPECT_EQ(room.GetText("NOPE"), u"");
    EXPECT_NE(log.find("aLocaleServer. String [Tiles:NOPE] not found"), std::string::npos) << log;

    const size_t signs = room.GetBadClickSigns().size();
    room.AddBadClickMark(300, 200);
    ASSERT_EQ(room.GetBadClickSigns().size(), signs + 1);
    const aImage& sign = room.GetBadClickImage();
    // The mark's top-left is placed so the image is centred on the click, at (300 - w/2, 200 -
    // h/2).
    EXPECT_EQ(room.GetBadClickSigns().back().x, 300.0f - sign.GetWidth() / 2);
    EXPECT_EQ(room.GetBadClickSigns().back().y, 200.0f - sign.GetHeight() / 2);

    EXPECT_EQ(room.Services().Widget(CRoomServices::PanelWidget::SolveBtnPanel), ui.panel.pSolveBtnPanel);
    // ShowWidget must act on the same panel that Widget returns.
    room.Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, true);
    EXPECT_TRUE(solveShown());
}

}  // namespace
