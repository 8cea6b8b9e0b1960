// The trunk close-up: the lock asks for the key until a key part has been carried, the hints are
// rebuilt once when the contents show, the two-byte block, and the gallery's trunk opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "../../items/objects_fixture.h"
#include "gallery_in_case.h"
#include "gallery_puzzle.h"
#include "Rooms/Puzzles/UnlockingTrunk.h"
#include "items/CSpyItem.h"

namespace {

using namespace roomtest;

class UnlockingTrunkTest : public GalleryPuzzleTest {
protected:
    // The lock, a box, key parts 0 to 6 to carry, the contents hidden (or left out).
    CUnlockingTrunk& trunk(bool withContents = true) {
        std::string objects = boxes({{"LOCK", 150, 100, 60, 40}, {"BOX", 20, 20, 40, 40}, {"OBJECTS", 100, 180, 200, 80}});
        std::string items = "[LOCK]\nObject = LOCK\n[BOX]\nObject = BOX\n";
        for (int n = 0; n <= 6; ++n) {
            const std::string part = "KEYPART_" + std::to_string(n);
            objects += boxes({{part.c_str(), 10 + 20 * n, 270, 10, 10}});
            items += "[" + part + "]\nObject = " + part + "\nIsQuestItem = Inventory\nVisible = 0\n";
        }
        if (withContents) items += "[#N_OBJECTS]\nObject = OBJECTS\nVisible = 0\n";
        // Inside the trunk: the letter shows with the contents, the note later.
        objects += boxes({{"LETTER", 120, 200, 30, 20}, {"NOTE", 200, 200, 30, 20}});
        items += "[LETTER]\nObject = LETTER\nVisible = 0\n[NOTE]\nObject = NOTE\nVisible = 0\n";
        writePuzzleRoom("Trunk", "[Room]\nClass = UnlockingTrunk\n", objects, items, "", "FIND_KEY \"Find the key\"\n");
        if (ui.panel.pSolveBtnPanel == nullptr) panel();
        game.personage(kHero, true).item("Trunk:LOCK").about("LOCK_ABOUT");
        game.personage(kHero, true).item("Trunk:BOX").about("BOX_ABOUT");
        game.personage(kHero, true).item("Trunk:LETTER").useTo({"NONE"});
        game.personage(kHero, true).item("Trunk:NOTE").useTo({"NONE"});
        return addPuzzle<CUnlockingTrunk>("Trunk");
    }
    std::pair<int, int> centre(CRoomBase& room, const char* name) {
        const CSpyItem* item = room.GetItem(name);
        const aVector2 p = item->GetPos();
        return {static_cast<int>(p.x + item->GetWidth() / 2), static_cast<int>(p.y + item->GetHeight() / 2)};
    }
};

// A click on the lock before any key part was carried asks for the key instead of the lock's own
// reaction; parts 1 to 5 count (and keep counting once gone), 0 and 6 do not; any other click
// reaches the base room.
TEST_F(UnlockingTrunkTest, TheLockAsksForTheKeyUntilAKeyPartWasCarried) {
    CUnlockingTrunk& room = trunk();
    const struct {
        const char* name;
        const char* carried;  // null: an empty inventory
        bool dropAgain;       // the part leaves the inventory before the click
        const char* target;   // null: no item
        const char* message;
    } cases[] = {
        {"the lock, nothing carried", nullptr, false, "LOCK", "FIND_KEY"},
        {"the lock after part 3", "KEYPART_3", false, "LOCK", "LOCK_ABOUT"},
        {"the lock after part 3 was used", "KEYPART_3", true, "LOCK", "LOCK_ABOUT"},
        {"the lock after part 1", "KEYPART_1", false, "LOCK", "LOCK_ABOUT"},
        {"the lock after part 5", "KEYPART_5", false, "LOCK", "LOCK_ABOUT"},
        {"the lock with part 6", "KEYPART_6", false, "LOCK", "FIND_KEY"},
        {"the lock with part 0", "KEYPART_0", false, "LOCK", "FIND_KEY"},
        {"another item", nullptr, false, "BOX", "BOX_ABOUT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart(room);
        inventory().Clear();
        ui.message.Hide();
        ui.message.ShowText("NONE", "Trunk");
        ui.message.Hide();
        if (c.carried != nullptr) {
            game.personage(kHero, true).carry(room.GetItem(c.carried));
            frame(room, 0, 0);
            if (c.dropAgain) inventory().Clear();
        }
        frame(room, 0, 0);
        EXPECT_EQ(room.IsKeyPartSeen(), c.carried != nullptr && std::string(c.message) != "FIND_KEY");
        const auto [x, y] = centre(room, c.target);
        click(room, x, y);
        EXPECT_EQ(ui.message.GetTextId(), c.message);
    }
    // A click where there is no item reaches the base room: its bad click.
    restart(room);
    aSound* bad = room.GetBadClickSound();
    ASSERT_NE(bad, nullptr);
    bad->stop();
    const auto [x, y] = at(room, 380, 20);
    frame(room, x, y, true);
    EXPECT_TRUE(bad->isPlaying());
}

// The hints are rebuilt in the frame after the contents show, once: the letter that shows with them
// is hinted at from then on, a note that shows in a later frame is not (no rebuild every frame);
// a reset watches again.
TEST_F(UnlockingTrunkTest, TheContentsShownRebuildTheHintsOnce) {
    CUnlockingTrunk& room = trunk();
    const auto hinted = [&](const char* name) {
        const std::vector<std::string>& quest = room.GetHintLists()[0];
        return std::find(quest.begin(), quest.end(), name) != quest.end();
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        frame(room, 0, 0);
        EXPECT_FALSE(room.IsContentsSeen());
        EXPECT_FALSE(hinted("LETTER"));
        // The trunk opens: its scripts show the contents and what lies in it.
        room.GetItem("#N_OBJECTS")->SetVisible(true);
        room.GetItem("LETTER")->SetVisible(true);
        EXPECT_FALSE(hinted("LETTER")) << "not before the frame";
        frame(room, 0, 0);
        EXPECT_TRUE(room.IsContentsSeen());
        EXPECT_TRUE(hinted("LETTER"));
        room.GetItem("NOTE")->SetVisible(true);
        for (int f = 0; f < 3; ++f) frame(room, 0, 0);
        EXPECT_FALSE(hinted("NOTE")) << "the hints are rebuilt once, not every frame";
        for (const char* name : {"#N_OBJECTS", "LETTER", "NOTE"}) room.GetItem(name)->SetVisible(false);
        restart(room);
        EXPECT_FALSE(room.IsContentsSeen());
    }
}

// Without "#N_OBJECTS" one line says so, however many frames run.
TEST_F(UnlockingTrunkTest, AMissingContentsItemIsLoggedOnce) {
    log.clear();
    CUnlockingTrunk& room = trunk(false);
    for (int f = 0; f < 100; ++f) frame(room, f % 400, f % 300);
    size_t lines = 0;
    for (size_t at = log.find("#N_OBJECTS"); at != std::string::npos; at = log.find("#N_OBJECTS", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_FALSE(room.IsContentsSeen());
}

// The block: contents seen and key part seen, a byte each; it loads back, and a block of another
// length is refused.
TEST_F(UnlockingTrunkTest, TheBlockIsTwoBytes) {
    CUnlockingTrunk& room = trunk();
    game.personage(kHero, true).carry(room.GetItem("KEYPART_2"));
    frame(room, 0, 0);
    const std::vector<uint8_t> record = recordOf(room);
    ASSERT_GE(record.size(), 2u);
    EXPECT_EQ(std::vector<uint8_t>(record.end() - 2, record.end()), (std::vector<uint8_t>{0, 1}));
    room.GetItem("#N_OBJECTS")->SetVisible(true);
    frame(room, 0, 0);
    CUnlockingTrunk* loaded = &roundTripKeepingInventory<CUnlockingTrunk>();
    EXPECT_TRUE(loaded->IsContentsSeen());
    EXPECT_TRUE(loaded->IsKeyPartSeen());
    std::vector<uint8_t> longer = recordOf(*loaded);
    longer.push_back(1);
    log.clear();
    EXPECT_TRUE(loadRecord(*loaded, longer));
    EXPECT_NE(log.find("CUnlockingTrunk::LoadSelf(). Room 'Trunk', bad save block"), std::string::npos) << log;
    EXPECT_FALSE(loaded->IsContentsSeen());
    EXPECT_FALSE(loaded->IsKeyPartSeen());
}

}  // namespace

// The gallery's trunk. Its key's parts lie in the hub, which the kit does not load: the copy holds
// parts of the trunk's own of the same names, carried as the player carries the hub's. The lock
// first asks for the key; with the bow carried (saved and restored then) the lock takes it, then
// the blade, and the trunk opens: its contents show and the room's hints point at the letter.
TEST_F(UnlockingTrunkTest, TheGalleryTrunkOpensWithItsKey) {
    copyGalleryRoom("UnlockingTrunk");
    std::ofstream(root + "lang/_Locations/Puzzles/UnlockingTrunk/objects.ini", std::ios::app)
        << "\n[test_bow]\nClass=object\nX=0\nY=400\nWidth=20\nHeight=10\n"
           "[test_blade]\nClass=object\nX=30\nY=400\nWidth=20\nHeight=10\n";
    std::ofstream(root + "Inv1/UnlockingTrunk/items_ext.ini", std::ios::app)
        << "\n[KEYPART_1]\nObject=test_bow\nIsQuestItem=Inventory\nVisible=0\n"
           "[KEYPART_2]\nObject=test_blade\nIsQuestItem=Inventory\nVisible=0\n";
    file_forgetDiskCache();
    game.personage(kHero, true).item("UnlockingTrunk:KEYPART_1").useTo({"UnlockingTrunk:LOCK"});
    game.personage(kHero, true).item("UnlockingTrunk:KEYPART_2").useTo({"UnlockingTrunk:LOCK_2"});
    game.personage(kHero, true).item("UnlockingTrunk:TRUNK_LETTER").useTo({"NONE"});
    CUnlockingTrunk* room = &openGallery<CUnlockingTrunk>("UnlockingTrunk", false);
    const auto [x, y] = centre(*room, "LOCK");
    frame(*room, x, y);
    click(*room, x, y);
    EXPECT_EQ(ui.message.GetTextId(), "FIND_KEY");

    game.personage(kHero, true).carry(room->GetItem("KEYPART_1"));
    frame(*room, 0, 0);
    EXPECT_TRUE(room->IsKeyPartSeen());
    room = &roundTripKeepingInventory<CUnlockingTrunk>();
    room->Enter(nullptr);
    EXPECT_TRUE(room->IsKeyPartSeen());
    ASSERT_TRUE(carried("KEYPART_1"));
    game.personage(kHero, true).carry(room->GetItem("KEYPART_2"));
    const auto use = [&](const char* part, const char* target) {
        CSpyItem* held = inventory().RemoveItem(part);
        ASSERT_NE(held, nullptr) << part;
        room->SetCursorItem(held, nullptr, nullptr);
        const auto [tx, ty] = centre(*room, target);
        frame(*room, tx, ty);
        click(*room, tx, ty);
        for (int f = 0; f < 3; ++f) frame(*room, 0, 0);
    };
    use("KEYPART_1", "LOCK");
    EXPECT_FALSE(room->GetItem("LOCK")->IsVisible());
    ASSERT_TRUE(room->GetItem("LOCK_2")->IsVisible());
    EXPECT_FALSE(room->IsContentsSeen());
    use("KEYPART_2", "LOCK_2");
    EXPECT_TRUE(room->GetItem("#N_OBJECTS")->IsVisible());
    EXPECT_TRUE(room->GetItem("TRUNK_LETTER")->IsVisible());
    EXPECT_FALSE(room->GetItem("LID")->IsVisible());
    EXPECT_TRUE(room->IsContentsSeen());
    EXPECT_TRUE(room->IsKeyPartSeen()) << "the parts are gone, the flag stays";
    EXPECT_FALSE(room->GetPropertys().canSolve) << "the trunk has no Solve of its own";
    ASSERT_TRUE(room->IsHintAvailable());
    hint(*room);
    EXPECT_EQ(room->GetActiveHints().count(room->GetItem("TRUNK_LETTER")), 1u);
    expectNoErrorLines({"font 'main' not found"});
}

// ---- the gallery's trunk in the investigation, its key carried in

namespace {

class UnlockingTrunkInCase : public invtest::GalleryRoomInCase {
protected:
    void clickItem(CRoomBase& room, const char* name) {
        const CSpyItem* item = room.GetItem(name);
        ASSERT_NE(item, nullptr) << name;
        const aVector2 p = item->GetPos();
        const int x = static_cast<int>(p.x + item->GetWidth() / 2), y = static_cast<int>(p.y + item->GetHeight() / 2);
        moveTo(x, y);  // pointed at first, as a hand moves onto it
        frame();
        click(x, y);
    }
    void settle() {
        for (int i = 0; i < 20; ++i) frame();
    }
};

// The key's bow and blade, lying as the gallery's hub has them (under the hub's records), are
// picked, taken from the inventory's strip one after the other and put into the lock: the trunk
// opens and its letter is taken.
TEST_F(UnlockingTrunkInCase, TheGalleryTrunkOpensWithItsKeyCarriedIn) {
    CUnlockingTrunk& room = openInCase<CUnlockingTrunk>("UnlockingTrunk", {"KEYPART_1", "KEYPART_2"});
    pickInOffice("KEYPART_1");
    pickInOffice("KEYPART_2");
    enterPuzzle("UnlockingTrunk");
    ui.message.Close();  // the trunk's entry text read
    settle();
    const auto use = [&](const char* part, const char* target) {
        takeFromStrip(part);
        ASSERT_NE(room.GetCursorItem(), nullptr) << part;
        ASSERT_TRUE(room.GetCursorItem()->IsNamed(part));
        clickItem(room, target);
        settle();
        ui.message.Close();
        EXPECT_EQ(room.GetCursorItem(), nullptr) << part;
        EXPECT_FALSE(carried(part)) << part;
    };
    use("KEYPART_1", "LOCK");
    EXPECT_FALSE(room.GetItem("LOCK")->IsVisible());
    ASSERT_TRUE(room.GetItem("LOCK_2")->IsVisible());
    use("KEYPART_2", "LOCK_2");
    EXPECT_TRUE(room.IsContentsSeen());
    EXPECT_TRUE(room.GetItem("#N_OBJECTS")->IsVisible());
    EXPECT_FALSE(room.GetItem("LID")->IsVisible());
    ASSERT_TRUE(room.GetItem("TRUNK_LETTER")->IsVisible());
    clickItem(room, "TRUNK_LETTER");
    for (int i = 0; i < 200 && room.GetItem("TRUNK_LETTER")->IsVisible(); ++i) frame();
    EXPECT_FALSE(room.GetItem("TRUNK_LETTER")->IsVisible());
    EXPECT_FALSE(room.GetPropertys().canSolve) << "the trunk has no Solve of its own";
}

}  // namespace
