// The ivy wall: leaves taken only with the pipe, the completion when "LEAFS_ALL" shows, Solve, a
// load that completes again, and the gallery's wall cleared from the hub's pipe.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "gallery_puzzle.h"
#include "settings_text.h"
#include "Rooms/Puzzles/IvyWall.h"
#include "items/CSpyItem.h"

namespace {

using namespace roomtest;

class IvyWallTest : public GalleryPuzzleTest {
protected:
    // Three leaves in a row (L1 to L3), "OTHER" beside them, "PIPE" and "STICK" to carry, the
    // completion items hidden. `extra` items go in too.
    CIvyWall& wall(bool withLeafsAll = true) {
        std::string objects = boxes({{"L1", 20, 20, 40, 40},
                                     {"L2", 80, 20, 40, 40},
                                     {"L3", 140, 20, 40, 40},
                                     {"OTHER", 200, 20, 40, 40},
                                     {"PIPE", 20, 200, 30, 10},
                                     {"STICK", 80, 200, 30, 10},
                                     {"PUZZLE_COMPLITE", 100, 250, 200, 30}});
        if (withLeafsAll) objects += boxes({{"LEAFS_ALL", 300, 200, 30, 30}});
        std::string items;
        for (const char* leaf : {"L1", "L2", "L3"}) {
            items += std::string("[") + leaf + "]\nObject = " + leaf + "\nIsISpyItem = 1\nISpyGroup = LEAFS\n";
        }
        items += "[OTHER]\nObject = OTHER\nIsISpyItem = 1\nISpyGroup = STONES\n"
                 "[PIPE]\nObject = PIPE\nIsQuestItem = Cursor\nVisible = 0\n"
                 "[STICK]\nObject = STICK\nIsQuestItem = Cursor\nVisible = 0\n"
                 "[PUZZLE_COMPLITE]\nObject = PUZZLE_COMPLITE\nVisible = 0\n";
        if (withLeafsAll) items += "[LEAFS_ALL]\nObject = LEAFS_ALL\nVisible = 0\n";
        writePuzzleRoom("Ivy", "[Room]\nClass = IvyWall\n", objects, items, "[PIPE]\nPipeName = Ivy:PIPE\n");
        sounds("Ivy", {"ivy_spit"});
        if (ui.panel.pSolveBtnPanel == nullptr) panel();
        CIvyWall& room = addPuzzle<CIvyWall>("Ivy");
        ui.panel.pSolveBtnPanel->SetVisible(true);
        watch = SoundWatch{};
        watch.add("ivy_spit", room.GetSound("ivy_spit"));
        watch.add("bad", room.GetBadClickSound());
        return room;
    }
    std::pair<int, int> centre(CIvyWall& room, const char* name) {
        const CSpyItem* item = room.GetItem(name);
        const aVector2 p = item->GetPos();
        return {static_cast<int>(p.x + item->GetWidth() / 2), static_cast<int>(p.y + item->GetHeight() / 2)};
    }
    void hold(CIvyWall& room, const char* name) { room.SetCursorItem(room.GetItem(name), nullptr, nullptr); }
    int starts(const std::string& sound) const {
        return static_cast<int>(std::count(watch.record.begin(), watch.record.end(), "start " + sound));
    }
};

// What a click does, by the item carried and the item under the cursor: the pipe on an enabled
// leaf picks it with a spit; a leaf or nothing without anything carried does nothing at all; the
// rest goes to the base room (a refusal sign with a carried item, the bad click otherwise).
TEST_F(IvyWallTest, OnlyThePipeTakesALeaf) {
    CIvyWall& room = wall();
    const struct {
        const char* name;
        const char* held;  // null: nothing carried
        const char* target;  // null: an empty spot of the wall
        bool disabled;
        int outcome;  // 0 nothing, 1 picked, 2 base
    } cases[] = {
        {"a leaf by hand", nullptr, "L2", false, 0},
        {"an empty spot by hand", nullptr, nullptr, false, 0},
        {"another item by hand", nullptr, "OTHER", false, 2},
        {"the pipe on a leaf", "PIPE", "L2", false, 1},
        {"the pipe on a disabled leaf", "PIPE", "L2", true, 2},
        {"the pipe on another group", "PIPE", "OTHER", false, 2},
        {"the pipe on an empty spot", "PIPE", nullptr, false, 2},
        {"a stick on a leaf", "STICK", "L2", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart(room);
        if (c.disabled) room.GetItem("L2")->SetDisabled(true);
        if (c.held != nullptr) hold(room, c.held);
        const auto [x, y] = c.target != nullptr ? centre(room, c.target) : at(room, 300, 120);
        frame(room, x, y);
        watch.record.clear();
        const size_t signs = room.GetBadClickSigns().size();
        const size_t picks = room.GetPendingPicks().size();
        frame(room, x, y, true);
        const bool picked = room.GetPendingPicks().size() == picks + 1;
        EXPECT_EQ(picked, c.outcome == 1);
        EXPECT_EQ(starts("ivy_spit"), c.outcome == 1 ? 1 : 0);
        const bool base = room.GetBadClickSigns().size() > signs || starts("bad") > 0;
        EXPECT_EQ(base, c.outcome == 2) << (watch.record.empty() ? "" : watch.record.front());
        frame(room, x, y, false, 0.0f);
    }
}

// "LEAFS_ALL" shown completes the wall: the pipe leaves the cursor (the inventory keeps its own) or,
// when not carried, the inventory; "PUZZLE_COMPLITE" shows and Solve is no longer offered. Solve
// takes the pipe from the inventory first and completes the same way, with the leaves gone.
TEST_F(IvyWallTest, TheWallCompletesWhenAllLeavesAreGone) {
    CIvyWall& room = wall();
    CSpyItem* pipe = room.GetItem("PIPE");
    const struct {
        const char* name;
        bool onCursor, inInventory, bySolve;
        bool cursorAfter, inventoryAfter;
    } cases[] = {
        {"carried, also listed", true, true, false, false, true},
        {"in the inventory", false, true, false, false, false},
        {"Solve, carried and listed", true, true, true, true, false},
        {"Solve, carried only", true, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart(room);
        inventory().Clear();
        ui.panel.pSolveBtnPanel->SetVisible(true);
        if (c.inInventory) game.personage(kHero, true).carry(pipe);
        if (c.onCursor) hold(room, "PIPE");
        frame(room, 0, 0);
        ASSERT_FALSE(room.IsComplete());
        ASSERT_TRUE(room.GetPropertys().canSolve);
        if (c.bySolve) {
            solve(room);
            EXPECT_EQ(room.GetSolveCount(), 1);
        } else {
            room.GetItem("LEAFS_ALL")->SetVisible(true);
            frame(room, 0, 0);
        }
        EXPECT_TRUE(room.IsComplete());
        EXPECT_TRUE(room.GetItem("PUZZLE_COMPLITE")->IsVisible());
        EXPECT_FALSE(room.GetPropertys().canSolve);
        EXPECT_FALSE(solveShown());
        EXPECT_EQ(room.GetCursorItem() == pipe, c.cursorAfter);
        EXPECT_EQ(carried("PIPE"), c.inventoryAfter);
        if (c.bySolve) {
            // The sign that says it is clear shows clear: no leaf is left on it.
            for (const char* leaf : {"L1", "L2", "L3"}) EXPECT_FALSE(room.GetItem(leaf)->IsVisible()) << leaf;
            EXPECT_TRUE(room.GetItem("LEAFS_ALL")->IsVisible());
            EXPECT_TRUE(room.GetItem("OTHER")->IsVisible()) << "what is no leaf stays";
        }
    }
    restart(room);
    EXPECT_TRUE(room.GetPropertys().canSolve) << "a new game offers Solve again";
}

// The wall saves nothing of its own: a game saved with "LEAFS_ALL" shown completes again in its
// first frame after the load.
TEST_F(IvyWallTest, ALoadedClearedWallCompletesAgain) {
    CIvyWall* room = &wall();
    room->GetItem("LEAFS_ALL")->SetVisible(true);
    frame(*room, 0, 0);
    ASSERT_TRUE(room->IsComplete());
    watch = SoundWatch{};  // the old room's sounds go with it
    room = &expectSaveRoundTrip<CIvyWall>();
    EXPECT_FALSE(room->IsComplete());
    room->Enter(nullptr);
    frame(*room, 0, 0);
    EXPECT_TRUE(room->IsComplete());
    EXPECT_TRUE(room->GetItem("PUZZLE_COMPLITE")->IsVisible());
    expectNoErrorLines();
}

// A record that goes on past the base part is no save of the wall: the wall alone is refused,
// stays at its start and still takes the pipe on a leaf.
TEST_F(IvyWallTest, ARecordWithABlockOfItsOwnIsRefused) {
    CIvyWall& room = wall();
    std::vector<uint8_t> record = recordOf(room);
    record.push_back(1);
    log.clear();
    loadRecord(room, record);
    EXPECT_NE(log.find("CIvyWall::LoadSelf(). Room 'Ivy', bad save block"), std::string::npos) << log;
    room.Enter(nullptr);
    hold(room, "PIPE");
    const auto [x, y] = centre(room, "L1");
    frame(room, x, y);
    watch.record.clear();
    frame(room, x, y, true);
    EXPECT_EQ(room.GetPendingPicks().size(), 1u);
    EXPECT_EQ(starts("ivy_spit"), 1);
}

// Without "LEAFS_ALL" the wall says so once and completes only through Solve.
TEST_F(IvyWallTest, AWallWithoutLeafsAllCompletesOnlyBySolve) {
    log.clear();
    CIvyWall& room = wall(false);
    for (int f = 0; f < 100; ++f) frame(room, f % 400, f % 300);
    EXPECT_FALSE(room.IsComplete());
    size_t lines = 0;
    for (size_t at = log.find("LEAFS_ALL"); at != std::string::npos; at = log.find("LEAFS_ALL", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << log;
    solve(room);
    EXPECT_TRUE(room.IsComplete());
}

}  // namespace

// The gallery's wall. Its pipe lies in the hub, which the kit does not load: the copy names a pipe
// of the wall's own instead, carried and held as the player holds the hub's. Every leaf is blown
// away with it (saved and restored after three), the sign shows and the wall completes; then, after
// a new start, a hint and Solve.
TEST_F(IvyWallTest, TheGalleryWallIsClearedWithThePipe) {
    copyGalleryRoom("IvyWall");
    {
        std::ifstream ext(root + "Inv1/IvyWall/room_ext.ini");
        std::stringstream text;
        text << ext.rdbuf();
        ASSERT_NE(text.str().find("PipeName=PuzzleGallery:PIPE"), std::string::npos);
    }
    writeText(root + "Inv1/IvyWall/room_ext.ini", "[PIPE]\nPipeName=IvyWall:PIPE\n");
    std::ofstream(root + "lang/_Locations/Puzzles/IvyWall/objects.ini", std::ios::app)
        << "\n[test_pipe]\nClass=object\nX=0\nY=400\nWidth=20\nHeight=10\n";
    std::ofstream(root + "Inv1/IvyWall/items_ext.ini", std::ios::app) << "\n[PIPE]\nObject=test_pipe\nIsQuestItem=Inventory\nVisible=0\n";
    file_forgetDiskCache();
    CIvyWall* room = &openGallery<CIvyWall>("IvyWall", false);
    game.personage(kHero, true).carry(room->GetItem("PIPE"));
    const CSpyItemManager::Group* leaves = room->GetItemManager().GetISpyGroup("LEAFS");
    ASSERT_NE(leaves, nullptr);
    std::vector<std::string> names;
    for (const CSpyItem* leaf : *leaves) names.push_back(leaf->GetKeyRef().GetItemName());
    ASSERT_EQ(names.size(), 6u);
    // A leaf by hand stays.
    const auto [x0, y0] = centre(*room, names[0].c_str());
    click(*room, x0, y0);
    frame(*room, 0, 0);
    EXPECT_TRUE(room->GetItem(names[0])->IsVisible());
    const auto clear = [&](const std::string& name) {
        hold(*room, "PIPE");
        const auto [x, y] = centre(*room, name.c_str());
        frame(*room, x, y);
        click(*room, x, y);
        ASSERT_TRUE(until(*room, [&] { return !room->GetItem(name)->IsVisible(); }, 200)) << name;
    };
    for (size_t i = 0; i < 3; ++i) clear(names[i]);
    room = &roundTripKeepingInventory<CIvyWall>();
    room->Enter(nullptr);
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(room->GetItem(names[i])->IsVisible()) << names[i];
    for (size_t i = 3; i < names.size(); ++i) clear(names[i]);
    ASSERT_TRUE(until(*room, [&] { return room->IsComplete(); }, 50));
    EXPECT_TRUE(room->GetItem("LEAFS_ALL")->IsVisible());
    EXPECT_TRUE(room->GetItem("PUZZLE_COMPLITE")->IsVisible());
    EXPECT_EQ(room->GetCursorItem(), nullptr);
    EXPECT_FALSE(solveShown());

    restart(*room);
    ui.panel.pSolveBtnPanel->SetVisible(true);
    hint(*room);
    solve(*room);
    EXPECT_TRUE(room->IsComplete());
    for (const std::string& leaf : names) EXPECT_FALSE(room->GetItem(leaf)->IsVisible()) << leaf;
    EXPECT_TRUE(room->GetItem("LEAFS_ALL")->IsVisible());
    EXPECT_FALSE(carried("PIPE"));
    EXPECT_FALSE(solveShown());
    expectNoErrorLines({"font 'main' not found", "String [ivy_wall_clear] not found"});
}

// A pipe key that names no item is logged and any item held clears the leaves: the gallery's wall
// is still cleared by play.
TEST_F(IvyWallTest, APipeKeyNamingNoItemKeepsItsDefault) {
    // (A name given no value is the room's own pipe: the key walks' blank pass plays that.)
    for (const char* value : {"7abc", "IvyWall:NO_SUCH_PIPE"}) {
        SCOPED_TRACE(value);
        rooms.ClearRooms();
        if (CPersonage* hero = personages.GetCurrentPersonage()) hero->GetInventory().Clear();
        log.clear();
        copyGalleryRoom("IvyWall");
        writeText(root + "Inv1/IvyWall/room_ext.ini", std::string("[PIPE]\nPipeName=") + value + "\n");
        std::ofstream(root + "lang/_Locations/Puzzles/IvyWall/objects.ini", std::ios::app)
            << "\n[test_pipe]\nClass=object\nX=0\nY=400\nWidth=20\nHeight=10\n";
        std::ofstream(root + "Inv1/IvyWall/items_ext.ini", std::ios::app)
            << "\n[PIPE]\nObject=test_pipe\nIsQuestItem=Inventory\nVisible=0\n";
        file_forgetDiskCache();
        CIvyWall& room = openGallery<CIvyWall>("IvyWall", false);
        EXPECT_EQ(countIn(log, std::string("IvyWall. Room 'IvyWall', section [PIPE] key 'PipeName' = '") + value +
                                   "' names no item: the room plays without it"),
                  1u)
            << log;
        EXPECT_EQ(countIn(log, "IvyWall. Room"), 1u) << log;
        game.personage(kHero, true).carry(room.GetItem("PIPE"));
        const CSpyItemManager::Group* leaves = room.GetItemManager().GetISpyGroup("LEAFS");
        ASSERT_NE(leaves, nullptr);
        std::vector<std::string> names;
        for (const CSpyItem* leaf : *leaves) names.push_back(leaf->GetKeyRef().GetItemName());
        for (const std::string& name : names) {
            hold(room, "PIPE");
            const auto [x, y] = centre(room, name.c_str());
            frame(room, x, y);
            click(room, x, y);
            ASSERT_TRUE(until(room, [&] { return !room.GetItem(name)->IsVisible(); }, 200)) << name;
        }
        ASSERT_TRUE(until(room, [&] { return room.IsComplete(); }, 50));
        EXPECT_TRUE(room.GetItem("PUZZLE_COMPLITE")->IsVisible());
        EXPECT_EQ(room.GetCursorItem(), nullptr);
        EXPECT_EQ(room.GetSolveCount(), 0);
    }
}
