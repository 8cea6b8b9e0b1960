// The flower-name match room: flowers put back on the bucket or on another flower, the completion
// watch on "#H_CELL_PHONE", hints flower by flower, Solve and the room's save block.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "Rooms/Puzzles/FlowerNameMatch.h"
#include "alloc_counter.h"
#include "items/CSpyItem.h"

namespace {

using namespace roomtest;

// The room's name also appears in the log lines the tests search for ("Room 'Flowers'") and in the
// use keys "Flowers:<flower>", so changing it means changing those strings too.
constexpr const char* kRoomName = "Flowers";
// The default room ini. "WinSound = win" names the sound that flowers() registers through sounds()
// and watches. The completion test swaps this for variants that lack [Sounds], WinSound or
// [Settings].
const std::string kWithSound = "[Room]\nClass = FlowerNameMatch\n[Settings]\n[Sounds]\nWinSound = win\n";

// Flowers in a row at y 10, graves at y 60, vases at y 110 (column i at x 10 + 35 i); BUCKET,
// OTHER, the two phones at y 160. ROSE has a shadow "#S_ROSE".
class FlowerMatchTest : public PuzzleTest {
protected:
    // Builds a 20 x 20 box for each flower, grave and vase, column by column. For example, column
    // 2 has its flower at (80, 10), its grave at (80, 60) and its vase at (80, 110). The fixed
    // boxes at y 160 sit below every column.
    static std::string objects() {
        std::string ini;
        for (std::size_t i = 0; i < FlowerNameMatch::kFlowerCount; ++i) {
            const int x = 10 + 35 * static_cast<int>(i);
            const std::string f = FlowerNameMatch::kFlowers[i];
            ini += boxes({{("o_" + f).c_str(), x, 10, 20, 20}}) + boxes({{("o_g_" + f).c_str(), x, 60, 20, 20}}) +
                   boxes({{("o_v_" + f).c_str(), x, 110, 20, 20}});
        }
        return ini + boxes({{"o_bucket", 10, 160, 20, 20},
                            {"o_other", 60, 160, 20, 20},
                            {"o_cell", 110, 160, 20, 20},
                            {"o_sell", 160, 160, 20, 20},
                            {"o_shadow", 80, 30, 20, 6}});
    }
    // Each flower is a cursor quest item, each grave a plain item, and each vase starts hidden.
    // Both phones start hidden, so only a test that shows "#H_CELL_PHONE" triggers the completion
    // watch.
    static std::string items() {
        std::string ini;
        for (const char* f : FlowerNameMatch::kFlowers) {
            const std::string name = f;
            ini += "[" + name + "]\nObject = o_" + name + "\nIsQuestItem = Cursor\n";
            ini += "[GRAVE_" + name + "]\nObject = o_g_" + name + "\n";
            ini += "[" + name + "_VASE]\nObject = o_v_" + name + "\nVisible = 0\n";
        }
        return ini + "[#S_ROSE]\nObject = o_shadow\n[BUCKET]\nObject = o_bucket\n[OTHER]\nObject = o_other\n"
                     "[#H_CELL_PHONE]\nObject = o_cell\nVisible = 0\n[#H_SELL_PHONE]\nObject = o_sell\nVisible = 0\n";
    }
    // The order matters: the files and sounds are written before addPuzzle loads the room, and
    // watch.add needs the loaded room's "win" sound. The Solve button is made visible so that
    // solveShown() can prove that completion hides it.
    FlowerNameMatch& flowers(const std::string& roomIni = kWithSound,
                             const std::string& texts = "HINT_MSG1 \"Each flower has its grave.\"\n"
                                                        "HINT_MSG_AFRICAN_DAISY \"The daisy came from far away.\"\n",
                             const std::string& itemsIni = items()) {
        writePuzzleRoom(kRoomName, roomIni, objects(), itemsIni, "", texts);
        sounds(kRoomName, {"win"});
        panel();
        // The flowers can be taken; a grave of the kit is a plain item, which takes none of them.
        gametest::PersonageBuilder hero = game.personage(kHero, true);
        // Each flower's only declared use is on the bucket, so a drop on OTHER or on a grave falls
        // to the base, which refuses it.
        for (const char* f : FlowerNameMatch::kFlowers) hero.item(std::string(kRoomName) + ":" + f).useTo({"Flowers:BUCKET"});
        FlowerNameMatch& room = addPuzzle<FlowerNameMatch>(kRoomName);
        watch.add("win", room.GetSound("win"));
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }
    // Adds 10 because every box in this fixture is 20 wide and 20 high. For example, BUCKET at
    // (10, 160) is clicked at (20, 170).
    std::pair<int, int> centre(FlowerNameMatch& room, const char* item) {
        const aVector2 p = room.GetItem(item)->GetPos();
        return {static_cast<int>(p.x) + 10, static_cast<int>(p.y) + 10};
    }
    // The flower taken by a click on it, as the player takes it.
    void take(FlowerNameMatch& room, const char* flower) {
        const auto [x, y] = centre(room, flower);
        // Moves the cursor to the point before clicking, so the click lands where the frame last
        // saw the mouse.
        frame(room, x, y);
        click(room, x, y);
        // An ASSERT here only leaves this helper; the calling test goes on unless it checks for a
        // fatal failure.
        ASSERT_EQ(room.GetCursorItem(), room.GetItem(flower)) << log;
    }
    int starts(const char* sound) const {
        // Counts the "start win" entries, so every play of the sound counts once however it ends.
        return static_cast<int>(std::count(watch.record.begin(), watch.record.end(), std::string("start ") + sound));
    }
};

// BUCKET and another flower (LILY) send the rose home. OTHER and GRAVE_ROSE are not handled by the
// room and reach the base's refusal, which adds one bad-click sign.
TEST_F(FlowerMatchTest, AFlowerDroppedOnTheBucketOrAFlowerGoesBackElseTheBaseHandlesIt) {
    const struct {
        const char* target;
        bool back;
    } cases[] = {{"BUCKET", true}, {"LILY", true}, {"OTHER", false}, {"GRAVE_ROSE", false}};
    FlowerNameMatch& room = flowers();
    CSpyItem* rose = room.GetItem("ROSE");
    const aVector2 home = rose->GetPos();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Each case begins from a reset room, so the rose and its shadow are back home before it
        // is taken.
        restart(room);
        take(room, "ROSE");
        ASSERT_FALSE(rose->IsVisible());
        ASSERT_FALSE(room.GetItem("#S_ROSE")->IsVisible());
        // The sign count is taken before the drop so that the check is relative to whatever
        // earlier cases left.
        const std::size_t signs = room.GetBadClickSigns().size();
        const auto [x, y] = centre(room, c.target);
        click(room, x, y);
        if (c.back) {
            EXPECT_EQ(room.GetCursorItem(), nullptr);
            EXPECT_TRUE(rose->IsVisible());
            EXPECT_TRUE(room.GetItem("#S_ROSE")->IsVisible());
            EXPECT_EQ(rose->GetPos().x, home.x);
            EXPECT_EQ(rose->GetPos().y, home.y);
            EXPECT_TRUE(room.IsSystemCursorInView());
            EXPECT_EQ(room.GetBadClickSigns().size(), signs);
        } else {
            EXPECT_EQ(room.GetCursorItem(), rose) << "the base refuses the use and keeps the flower";
            EXPECT_FALSE(rose->IsVisible());
            EXPECT_EQ(room.GetBadClickSigns().size(), signs + 1);
        }
        // In the refused cases the rose is still held; letting go of it keeps it from leaking into
        // the next case.
        room.SetCursorItem(nullptr, nullptr, nullptr);
    }
}

TEST_F(FlowerMatchTest, TheCellPhoneShowingCompletesThePuzzleWithTheWinSoundOnceIfThereIsOne) {
    const struct {
        const char* name;
        std::string roomIni;
        int winStarts;
        const char* logLine;
    } cases[] = {
        {"win sound", kWithSound, 1, nullptr},
        {"no Sounds section", "[Room]\nClass = FlowerNameMatch\n[Settings]\n", 0,
         "no section [Sounds]: the room plays on its defaults"},
        {"no WinSound key", "[Room]\nClass = FlowerNameMatch\n[Settings]\n[Sounds]\n", 0, nullptr},
        {"no Settings section", "[Room]\nClass = FlowerNameMatch\n[Sounds]\nWinSound = win\n", 1,
         "no section [Settings]: the room plays on its defaults"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rooms, the sound watch and the log are all cleared, so each case builds a fresh room and
        // counts only its own sounds and lines.
        rooms.ClearRooms();
        watch = SoundWatch{};
        log.clear();
        FlowerNameMatch& room = flowers(c.roomIni);
        EXPECT_TRUE(room.GetPropertys().canSolve);
        EXPECT_TRUE(room.IsHintAvailable());
        // Three frames with the phone hidden must leave the puzzle unsolved.
        for (int i = 0; i < 3; ++i) frame(room, 0, 0);
        EXPECT_FALSE(room.IsSolved());
        room.GetItem("#H_CELL_PHONE")->SetVisible(true);
        for (int i = 0; i < 5; ++i) frame(room, 0, 0);
        EXPECT_TRUE(room.IsSolved());
        EXPECT_FALSE(room.GetPropertys().canSolve);
        EXPECT_FALSE(solveShown());
        EXPECT_EQ(starts("win"), c.winStarts) << ::testing::PrintToString(watch.record);
        if (c.logLine != nullptr) {
            const std::string line = std::string("FlowerNameMatch. Room 'Flowers', ") + c.logLine;
            const std::size_t at = log.find(line);
            EXPECT_NE(at, std::string::npos) << log;
            // A second search starting just past the first hit checks that the line was written
            // only once.
            if (at != std::string::npos) EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "told twice\n" << log;
        }
        // Solved: dropping a flower on the bucket is the base's business now.
        take(room, "ROSE");
        const auto [x, y] = centre(room, "BUCKET");
        click(room, x, y);
        // Once solved, the room no longer sends a flower home from the bucket, so the rose stays
        // on the cursor.
        EXPECT_EQ(room.GetCursorItem(), room.GetItem("ROSE"));
    }
}

TEST_F(FlowerMatchTest, HintsStartWithTheFirstTextThenGoFlowerByFlowerThenToThePhoneOrAreGivenBack) {
    FlowerNameMatch& room = flowers();
    // Only the daisy (which has a text) and the lily (which has none) are still out.
    for (std::size_t i = 2; i < FlowerNameMatch::kFlowerCount; ++i) room.GetItem(FlowerNameMatch::kFlowers[i])->SetVisible(false);
    // Five hints in the panel: the count drops to 4, 3, 2 and 1, then stays at 1 when the last
    // request gives its hint back.
    ui.panel.SetHintsCount(5);
    const struct {
        const char* message;           // shown by this request ("" none)
        std::vector<const char*> lit;  // items the hint points at
        int count;                     // the panel's count afterwards
        bool sellPhoneShown;
    } requests[] = {
        {"HINT_MSG1", {}, 4, false},
        {"HINT_MSG_AFRICAN_DAISY", {"AFRICAN_DAISY", "GRAVE_AFRICAN_DAISY"}, 3, false},
        {"", {"LILY", "GRAVE_LILY"}, 2, false},
        {"", {"#H_SELL_PHONE"}, 1, true},
        {"", {}, 1, false},  // nothing left: the hint is given back
    };
    // The hint step starts at 1 and must rise by one with every request, reaching 6 after the
    // fifth even when the hint is given back.
    int step = 1;
    for (const auto& r : requests) {
        SCOPED_TRACE(step);
        // The sell phone is shown only for the fourth request, which is the one that points at it.
        room.GetItem("#H_SELL_PHONE")->SetVisible(r.sellPhoneShown);
        // A snapshot taken before the request, so that only items newly lit by this hint are
        // compared.
        const std::map<CSpyItem*, float> before = room.GetActiveHints();
        ui.message.Hide();
        hint(room);
        // A hidden message compares as the empty string, matching the "" entries.
        EXPECT_EQ(ui.message.IsVisible() ? ui.message.GetTextId() : std::string(), std::string(r.message));
        std::vector<std::string> lit;
        for (const auto& [item, time] : room.GetActiveHints()) {
            if (before.count(item) == 0) lit.push_back(item->GetKeyRef().GetItemName());
        }
        std::vector<std::string> expected(r.lit.begin(), r.lit.end());
        std::sort(lit.begin(), lit.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lit, expected);
        EXPECT_EQ(ui.panel.GetHintsCount(), r.count);
        EXPECT_EQ(room.GetHintStep(), ++step);
    }
    // Of the ten flags, only the first two are set: one for the opening text and one for the
    // daisy's own text.
    EXPECT_EQ(room.GetHintFlags(), (std::vector<bool>{true, true, false, false, false, false, false, false, false, false}));
}

TEST_F(FlowerMatchTest, SolveOnAnUntouchedRoomShowsEveryVaseOnce) {
    FlowerNameMatch& room = flowers();
    solve(room);
    for (const char* f : FlowerNameMatch::kFlowers) {
        EXPECT_FALSE(room.GetItem(f)->IsVisible()) << f;
        EXPECT_TRUE(room.GetItem(std::string(f) + "_VASE")->IsVisible()) << f;
    }
    // Five frames give the room time to notice the vases and complete.
    for (int i = 0; i < 5; ++i) frame(room, 0, 0);
    EXPECT_TRUE(room.IsSolved());
    EXPECT_EQ(room.GetSolveCount(), 1);
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(starts("win"), 1);
    expectNoErrorLines();
}

// Without "#H_CELL_PHONE" the flowers can never complete the puzzle: the room says so once, and
// Solve still completes it.
TEST_F(FlowerMatchTest, AMissingPhoneIsLoggedAndSolveStillCompletes) {
    std::string withoutPhone = items();
    const std::string phone = "[#H_CELL_PHONE]\nObject = o_cell\nVisible = 0\n";
    ASSERT_NE(withoutPhone.find(phone), std::string::npos);
    // Removes the cell phone's section from the item list, leaving every other item unchanged.
    withoutPhone.erase(withoutPhone.find(phone), phone.size());
    FlowerNameMatch& room = flowers(kWithSound, "HINT_MSG1 \"Each flower has its grave.\"\n", withoutPhone);
    const std::string line = "FlowerNameMatch::AfterLoadInit(). Room 'Flowers', no item #H_CELL_PHONE";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // Searching again past the first hit confirms that the room reports the missing phone only
    // once.
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "said once";
    for (int i = 0; i < 5; ++i) frame(room, 0, 0);
    EXPECT_FALSE(room.IsSolved());
    solve(room);
    EXPECT_TRUE(room.IsSolved());
}

// Completed by the phone or by Solve, then a new game in the same run: Solve is offered again and
// completes the new game.
TEST_F(FlowerMatchTest, ANewGameAfterACompletionOffersSolveAgain) {
    for (const bool bySolve : {false, true}) {
        SCOPED_TRACE(bySolve ? "by Solve" : "by the phone");
        rooms.ClearRooms();
        watch = SoundWatch{};
        FlowerNameMatch& room = flowers();
        if (bySolve) {
            solve(room);
        } else {
            room.GetItem("#H_CELL_PHONE")->SetVisible(true);
            frame(room, 0, 0);
        }
        ASSERT_TRUE(room.IsSolved());
        ASSERT_FALSE(room.GetPropertys().canSolve);
        // The restart must bring back canSolve and the solve count. In the Solve case the room is
        // solved twice in all, yet the count afterwards is 1.
        restart(room);
        EXPECT_FALSE(room.IsSolved());
        EXPECT_TRUE(room.GetPropertys().canSolve);
        solve(room);
        EXPECT_TRUE(room.IsSolved());
        EXPECT_EQ(room.GetSolveCount(), 1);
    }
}

TEST_F(FlowerMatchTest, SavesHoldTheTenFlagsAndRefuseAnotherCount) {
    FlowerNameMatch& fresh = flowers();
    const std::vector<uint8_t> base = [&] {
        SaveLoadSystem system;
        aPayloadWriter out;
        // Only the base class's record, which gives the size the room's own block adds to.
        fresh.CRoomBase::SaveSelf(system, out);
        return std::vector<uint8_t>(out.data(), out.data() + out.position());
    }();
    const std::vector<uint8_t> record = recordOf(fresh);
    // solved, reserved, hint step, then the 14-byte flag block.
    ASSERT_EQ(record.size(), base.size() + 1 + 4 + 4 + 14);
    EXPECT_EQ(std::vector<uint8_t>(record.end() - 14, record.end()),
              (std::vector<uint8_t>{10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Two hints given, then a save round trip.
    hint(fresh);
    hint(fresh);
    // Two hints move the step from 1 to 3, and the round trip must keep both the step and the
    // first flag.
    FlowerNameMatch& loaded = expectSaveRoundTrip<FlowerNameMatch>();
    EXPECT_EQ(loaded.GetHintStep(), 3);
    EXPECT_TRUE(loaded.GetHintFlags()[0]);
    expectNoErrorLines();

    // A flag block of 3 flags: refused, the room reset.
    std::vector<uint8_t> three = recordOf(loaded);
    three.resize(three.size() - 14);
    // Replaces the block with a count of 3 and three set flags, 7 bytes in all, which is another
    // count than the room's ten.
    three.insert(three.end(), {3, 0, 0, 0, 1, 1, 1});
    // The load itself reports success; the refusal shows only in the log line and in the room's
    // reset hint state.
    EXPECT_TRUE(loadRecord(loaded, three));
    EXPECT_NE(log.find("FlowerNameMatch::LoadSelf(). Room 'Flowers', bad save block"), std::string::npos) << log;
    EXPECT_EQ(loaded.GetHintStep(), 1);
    EXPECT_EQ(loaded.GetHintFlags(), std::vector<bool>(10, false));
}

TEST_F(FlowerMatchTest, FramesWithoutAChangeAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    FlowerNameMatch& room = flowers();
    // A warm-up frame outside the scope, so that allocations made by the first frame are not
    // counted.
    frame(room, 0, 0);
    alloc_counter::Scope scope;
    for (int i = 0; i < 1000; ++i) frame(room, 0, 0);
    EXPECT_EQ(scope.count(), 0u);
}

// ---- the gallery's room

class FlowerGalleryTest : public PuzzleTest {
protected:
    // Unlike flowers(), each flower's use is its own grave, taken from the copied gallery room.
    FlowerNameMatch& gallery() {
        copyGalleryRoom("FlowerNameMatch");
        panel();
        gametest::PersonageBuilder hero = game.personage(kHero, true);
        for (const char* f : FlowerNameMatch::kFlowers) {
            const std::string grave = std::string("FlowerNameMatch:GRAVE_") + f;
            hero.item(std::string("FlowerNameMatch:") + f).useTo({grave.c_str()});
        }
        FlowerNameMatch& room = addPuzzle<FlowerNameMatch>("FlowerNameMatch");
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }
    static std::pair<int, int> centre(FlowerNameMatch& room, const std::string& item) {
        const CSpyItem* i = room.GetItem(item);
        const aVector2 p = i->GetPos();
        // The gallery's boxes vary in size, so the centre comes from each item's rounded width and
        // height.
        return {static_cast<int>(p.x) + i->GetRoundedWidth() / 2, static_cast<int>(p.y) + i->GetRoundedHeight() / 2};
    }
    // Takes the flower to its grave: its vase shows.
    void lay(FlowerNameMatch& room, const char* flower) {
        SCOPED_TRACE(flower);
        const auto [fx, fy] = centre(room, flower);
        frame(room, fx, fy);
        click(room, fx, fy);
        ASSERT_EQ(room.GetCursorItem(), room.GetItem(flower)) << log;
        const auto [gx, gy] = centre(room, std::string("GRAVE_") + flower);
        frame(room, gx, gy);
        click(room, gx, gy);
        // A frame after the grave click lets the vase show before it is checked.
        frame(room, gx, gy);
        EXPECT_EQ(room.GetCursorItem(), nullptr);
        EXPECT_TRUE(room.GetItem(std::string(flower) + "_VASE")->IsVisible());
    }
    void expectCompleted(FlowerNameMatch& room) {
        // Allows up to 10 frames for completion, since it follows the last vase by some frames.
        EXPECT_TRUE(until(room, [&] { return room.IsSolved(); }, 10));
        // The lantern lights the frame after the last vase shows.
        for (int i = 0; i < 2; ++i) frame(room, 0, 0);
        EXPECT_TRUE(room.GetItem("#H_CELL_PHONE")->IsVisible());
        EXPECT_FALSE(room.GetPropertys().canSolve);
        EXPECT_FALSE(solveShown());
        for (const char* f : FlowerNameMatch::kFlowers) EXPECT_TRUE(room.GetItem(std::string(f) + "_VASE")->IsVisible()) << f;
    }
};

TEST_F(FlowerGalleryTest, EachFlowerToItsGraveShowsThePhoneAndCompletes) {
    FlowerNameMatch& room = gallery();
    ASSERT_NE(room.GetWinSound(), nullptr);
    for (const char* f : FlowerNameMatch::kFlowers) {
        lay(room, f);
        if (HasFatalFailure()) return;
        frame(room, 0, 0);
        // After GERANIUM the room may already be complete, so the not-solved check skips it.
        if (std::string(f) != "GERANIUM") {
            EXPECT_FALSE(room.IsSolved()) << f;
        }
    }
    expectCompleted(room);
}

TEST_F(FlowerGalleryTest, SavedHalfwayRestoredAndFinished) {
    FlowerNameMatch& first = gallery();
    for (std::size_t i = 0; i < 5; ++i) lay(first, FlowerNameMatch::kFlowers[i]);
    hint(first);
    FlowerNameMatch& room = expectSaveRoundTrip<FlowerNameMatch>();
    // The restored room is entered before any checks, so laying the remaining flowers runs on an
    // entered room.
    room.Enter(nullptr);
    // The one hint given before saving moves the step from 1 to 2, and the restored room must keep
    // that.
    EXPECT_EQ(room.GetHintStep(), 2);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(room.GetItem(std::string(FlowerNameMatch::kFlowers[i]) + "_VASE")->IsVisible());
        EXPECT_FALSE(room.GetItem(FlowerNameMatch::kFlowers[i])->IsVisible());
    }
    for (std::size_t i = 5; i < FlowerNameMatch::kFlowerCount; ++i) lay(room, FlowerNameMatch::kFlowers[i]);
    expectCompleted(room);
}

TEST_F(FlowerGalleryTest, SolveCompletesTheGalleryRoom) {
    FlowerNameMatch& room = gallery();
    solve(room);
    expectCompleted(room);
    // Solve counts once, as in the fixture room.
    EXPECT_EQ(room.GetSolveCount(), 1);
}

}  // namespace
