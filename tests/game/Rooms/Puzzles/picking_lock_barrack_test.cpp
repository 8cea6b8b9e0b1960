// The lock-picking close-up (its lock window watched, hints while it is shut) and the barrack (the
// bunk pressed last, the sparkles switched off once the bunks close-up is done), played through the
// room slots on small rooms of the puzzle kit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "gallery_puzzle.h"
#include "settings_text.h"
#include "Rooms/Puzzles/PickingLock.h"
#include "Rooms/Puzzles/PresidioBarrack4.h"
#include "Rooms/Puzzles/PresidioBarrack4_Bunks.h"
#include "items/CSpyItem.h"

namespace {

using namespace roomtest;

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class PickingLockTest : public PuzzleTest {
protected:
    CPickingLock& lock(bool withWindow = true) {
        writePuzzleRoom("Lock", "[Room]\nClass = PickingLock\n", row({"window", "pin"}),
                        std::string(withWindow ? "[#N_LOCK_WINDOW]\nObject = window\n" : "") + "[PIN]\nObject = pin\n",
                        "", "HINT_TEXT \"Lift the pins one by one.\"\n");
        panel();
        return addPuzzle<CPickingLock>("Lock");
    }
    CSpyItem* window(CRoomBase& room) { return room.GetItemManager().FindItem("#N_LOCK_WINDOW"); }
};

// The window hidden before the first frame opens the lock in that frame; a Reset shuts it until the
// next frame finds the window hidden again. The hint gives itself back while the lock is shut.
TEST_F(PickingLockTest, HiddenWindowOpensTheLockAndEndsTheHints) {
    CPickingLock& room = lock();
    ui.panel.SetHintsCount(3);
    EXPECT_TRUE(room.IsHintAvailable());
    hint(room);
    EXPECT_EQ(ui.message.GetTextId(), "HINT_TEXT");
    EXPECT_EQ(ui.panel.GetHintsCount(), 3) << "given back";
    frame(room, 0, 0);
    EXPECT_FALSE(room.IsLockOpened()) << "the window still shows";
    window(room)->SetVisible(false);
    frame(room, 0, 0, false, 0.04f, true);  // frozen: the watch runs all the same
    EXPECT_TRUE(room.IsLockOpened());
    EXPECT_FALSE(room.IsHintAvailable());
    restart(room);
    window(room)->SetVisible(false);
    EXPECT_TRUE(room.IsHintAvailable()) << "until the next frame";
    frame(room, 0, 0);
    EXPECT_FALSE(room.IsHintAvailable());
    expectNoErrorLines();
}

// One byte after the base record; an opened lock loads with hints off before any frame. A block cut
// before the byte or one byte too long is the room's own refusal: logged, the lock shut again, and the
// record's reader stays good so that the rest of the saved game loads.
TEST_F(PickingLockTest, TheLockByteRoundTrips) {
    CPickingLock& room = lock();
    EXPECT_EQ(recordOf(room).back(), 0);
    window(room)->SetVisible(false);
    frame(room, 0, 0);
    const std::vector<uint8_t> record = recordOf(room);
    EXPECT_EQ(record.back(), 1);
    CPickingLock& loaded = expectSaveRoundTrip<CPickingLock>();
    EXPECT_TRUE(loaded.IsLockOpened());
    EXPECT_FALSE(loaded.IsHintAvailable());
    std::vector<uint8_t> longer = record;
    longer.push_back(1);
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>(record.begin(), record.end() - 1), longer}) {
        SCOPED_TRACE(bad.size() < record.size() ? "cut" : "too long");
        ASSERT_TRUE(loadRecord(loaded, record));
        ASSERT_TRUE(loaded.IsLockOpened());
        log.clear();
        EXPECT_TRUE(loadRecord(loaded, bad)) << "the saved game goes on loading";
        EXPECT_NE(log.find("CPickingLock::LoadSelf(). Room 'Lock', bad save block"), std::string::npos) << log;
        EXPECT_FALSE(loaded.IsLockOpened());
        EXPECT_TRUE(loaded.IsHintAvailable());
    }
}

// Without the window the lock stays shut; the missing item is said once, not every frame.
TEST_F(PickingLockTest, MissingWindowIsLoggedOnce) {
    CPickingLock& room = lock(false);
    for (int f = 0; f < 100; ++f) frame(room, 0, 0);
    EXPECT_EQ(count(log, "#N_LOCK_WINDOW"), 1u) << log;
    EXPECT_FALSE(room.IsLockOpened());
    EXPECT_TRUE(room.IsHintAvailable());
}

class BarrackTest : public PuzzleTest {
protected:
    // Three bunks in a row (with a doubled comma and blanks in the list) and a plain item after them.
    CPresidioBarrack4& barrack(const std::string& name = "PresidioBarrack4") {
        addMagicStars();
        writePuzzleRoom(name, "[Room]\nClass = PresidioBarrack4\n[Settings]\nBunkItems = BUNK1, BUNK2,, BUNK3\n",
                        row({"bunk1", "bunk2", "bunk3", "table"}),
                        "[BUNK1]\nObject = bunk1\nMagicStars = 1\n[BUNK2]\nObject = bunk2\nMagicStars = 1\n"
                        "[BUNK3]\nObject = bunk3\nMagicStars = 1\n[TABLE]\nObject = table\n");
        return addPuzzle<CPresidioBarrack4>(name);
    }
    // A close-up of the bunks with no bunk, whose one item stands for its photo and button.
    CRoomBase& bunks(const char* roomClass = "PresidioBarrack4_Bunks") {
        writePuzzleRoom("PresidioBarrack4_Bunks",
                        std::string("[Room]\nClass = ") + roomClass + "\n[Settings]\nBunksCount = 0\nFotoBack = X\n"
                            "FotoItems = X\nFotoItemsSelect = X\nFotoItemsDone = X\nButtonItems = X\n[Schemas]\n0 = X\n", row({"x"}),
                        "[X]\nObject = x\n");
        return addPuzzle<CRoomBase>("PresidioBarrack4_Bunks");
    }
    std::vector<bool> stars(CPresidioBarrack4& room) {
        std::vector<bool> on;
        for (const CSpyItem* item : room.GetBunkItems()) on.push_back(item->IsMagicStars());
        return on;
    }
    void press(CRoomBase& room, int n, int button = 0, bool held = false) {
        const auto [x, y] = at(room, static_cast<float>(cx(n)), static_cast<float>(kY));
        if (button == 0) {
            frame(room, x, y, true);
            if (held) frame(room, x, y, true);
            frame(room, x, y, false, 0.0f);
            return;
        }
        source.cursorX = x;
        source.cursorY = y;
        source.next.buttons[button] = 0x80;
        input->update();
        room.FrameMove(0.04f, false);
        source.next.buttons[button] = 0;
        input->update();
        room.FrameMove(0.0f, false);
    }
};

TEST_F(BarrackTest, TheLastLeftPressOnABunkIsSelected) {
    CPresidioBarrack4& room = barrack();
    ASSERT_EQ(room.GetBunkItems().size(), 3u);
    EXPECT_TRUE(room.GetBunkItems()[2]->IsNamed("BUNK3"));
    EXPECT_EQ(room.GetSelectedBunk(), -1);
    press(room, 2);
    EXPECT_EQ(room.GetSelectedBunk(), 2);
    press(room, 3);
    EXPECT_EQ(room.GetSelectedBunk(), 2) << "not a bunk";
    press(room, 0, 1);
    EXPECT_EQ(room.GetSelectedBunk(), 2) << "a right press";
    // A press held into a second frame selects in its first frame only: a held button over another
    // bunk changes nothing.
    const auto [x0, y0] = at(room, static_cast<float>(cx(2)), static_cast<float>(kY));
    const auto [x1, y1] = at(room, static_cast<float>(cx(1)), static_cast<float>(kY));
    frame(room, x0, y0, true);
    frame(room, x1, y1, true);
    frame(room, x1, y1, false);
    EXPECT_EQ(room.GetSelectedBunk(), 2) << "held";
    press(room, 0);
    EXPECT_EQ(room.GetSelectedBunk(), 0);
    restart(room);
    EXPECT_EQ(room.GetSelectedBunk(), -1);
}

// Without its settings the barrack's bunks are its own four, "BUNK_1" to "BUNK_4", said once.
TEST_F(BarrackTest, WithoutSettingsTheBunksAreTheBarracksOwnFour) {
    addMagicStars();
    writePuzzleRoom("PresidioBarrack4", "[Room]\nClass = PresidioBarrack4\n", row({"b1", "b2", "b3", "b4"}),
                    "[BUNK_1]\nObject = b1\n[BUNK_2]\nObject = b2\n[BUNK_3]\nObject = b3\n[BUNK_4]\nObject = b4\n");
    CPresidioBarrack4& room = addPuzzle<CPresidioBarrack4>("PresidioBarrack4");
    EXPECT_EQ(roomtest::countIn(log, "PresidioBarrack4. Room 'PresidioBarrack4', no section [Settings]: the room plays on "
                                     "its defaults"),
              1u)
        << log;
    ASSERT_EQ(room.GetBunkItems().size(), 4u);
    press(room, 3);
    EXPECT_EQ(room.GetSelectedBunk(), 3);
    restart(room);
    EXPECT_EQ(room.GetBunkItems().size(), 4u);
    EXPECT_EQ(roomtest::countIn(log, "no section ["), 1u) << log;
}

// The close-up opens on a bunk by its place in the list: a list with a name of no item is said once,
// and the barrack's own four are played on.
TEST_F(BarrackTest, BunksWithANameOfNoItemAreTheBarracksOwnFour) {
    addMagicStars();
    writePuzzleRoom("PresidioBarrack4", "[Room]\nClass = PresidioBarrack4\n[Settings]\nBunkItems = NO_SUCH, BUNK_2, BUNK_3, BUNK_4\n",
                    row({"b1", "b2", "b3", "b4"}),
                    "[BUNK_1]\nObject = b1\n[BUNK_2]\nObject = b2\n[BUNK_3]\nObject = b3\n[BUNK_4]\nObject = b4\n");
    CPresidioBarrack4& room = addPuzzle<CPresidioBarrack4>("PresidioBarrack4");
    EXPECT_EQ(roomtest::countIn(log, "PresidioBarrack4. Room 'PresidioBarrack4', section [Settings] key 'BunkItems' = "
                                     "'NO_SUCH, BUNK_2, BUNK_3, BUNK_4' names no item of the room: the room "
                                     "plays on its default 'BUNK_1, BUNK_2, BUNK_3, BUNK_4'"),
              1u)
        << log;
    ASSERT_EQ(room.GetBunkItems().size(), 4u);
    EXPECT_TRUE(room.GetBunkItems()[0]->IsNamed("BUNK_1"));
    press(room, 1);
    EXPECT_EQ(room.GetSelectedBunk(), 1);
}

// Below state 3 a Reset changes nothing, not even the base room's state.
TEST_F(BarrackTest, ResetBeforeLoadingChangesNothing) {
    CPresidioBarrack4 room;
    room.Reset();
    EXPECT_EQ(room.GetState(), 0);
    EXPECT_EQ(room.GetSelectedBunk(), -1);
    EXPECT_TRUE(room.GetBunkItems().empty());
}

// The sparkles go off on every entry once the close-up is done, also after a save and load; a room of
// that name of another class is not read as the close-up.
TEST_F(BarrackTest, EntriesAfterTheCloseUpIsDoneSwitchTheSparklesOff) {
    CPresidioBarrack4& room = barrack();
    auto& close = dynamic_cast<CPresidioBarrack4_Bunks&>(bunks());
    restart(room);
    EXPECT_EQ(stars(room), (std::vector<bool>{true, true, true}));
    close.Solve();
    ASSERT_TRUE(close.IsDone());
    room.Enter(nullptr);
    EXPECT_EQ(stars(room), (std::vector<bool>{false, false, false}));
    for (CSpyItem* bunk : room.GetBunkItems()) bunk->SetMagicStars(true);
    room.Enter(nullptr);
    EXPECT_EQ(stars(room), (std::vector<bool>{false, false, false})) << "every entry";
    // Saved and loaded into both rooms built again.
    const std::vector<uint8_t> image = saveGame();
    rooms.ClearRooms();
    CPresidioBarrack4& again = barrack();
    bunks();
    ASSERT_TRUE(loadGame(image)) << log;
    again.Reset();
    again.Enter(nullptr);
    EXPECT_EQ(stars(again), (std::vector<bool>{false, false, false}));
    // The close-up here has no photo and no bunk; the barrack came first.
    expectNoErrorLines({"VICT_ORBIN_PELLAM", "Cannot find image", "Cannot find room: PresidioBarrack4_Bunks"});
}

TEST_F(BarrackTest, ARoomOfAnotherClassUnderTheCloseUpsNameIsLeftAlone) {
    CPresidioBarrack4& room = barrack();
    CRoomBase& other = bunks("PickingLock");
    ASSERT_STREQ(other.GetClassName(), "PickingLock");
    log.clear();
    room.Enter(nullptr);
    EXPECT_EQ(stars(room), (std::vector<bool>{true, true, true}));
    EXPECT_NE(log.find("Room 'PresidioBarrack4_Bunks' is of class 'PickingLock'"), std::string::npos) << log;
}

// The selected bunk saved as a 32-bit value; one that names no bunk is refused and the room reset.
TEST_F(BarrackTest, SelectedBunkBlock) {
    CPresidioBarrack4& room = barrack();
    press(room, 2);
    std::vector<uint8_t> record = recordOf(room);
    ASSERT_GE(record.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(record.end() - 4, record.end()), (std::vector<uint8_t>{2, 0, 0, 0}));
    CPresidioBarrack4& loaded = expectSaveRoundTrip<CPresidioBarrack4>();
    EXPECT_EQ(loaded.GetSelectedBunk(), 2);
    for (uint8_t bad : {3, 0xFE}) {
        record[record.size() - 4] = bad;
        for (std::size_t i = record.size() - 3; i < record.size(); ++i) record[i] = bad == 3 ? 0 : 0xFF;
        log.clear();
        EXPECT_TRUE(loadRecord(loaded, record));
        EXPECT_NE(log.find("CPresidioBarrack4::LoadSelf(). Room 'PresidioBarrack4', bad save block"), std::string::npos)
            << log;
        EXPECT_EQ(loaded.GetSelectedBunk(), -1);
    }
}

}  // namespace

// ---- the gallery's lock

namespace {

class PickingLockGalleryTest : public roomtest::GalleryPuzzleTest {};

// The demo's lock played by clicks: each pin lifts out of the way, and with the fourth the window
// opens by itself; the lock is open, its plate says so and no hint is offered any more.
TEST_F(PickingLockGalleryTest, TheFourPinsClickedOpenTheLock) {
    // The records the gallery's personage scripts give these items, on the kit's personage.
    for (const char* name : {"PIN_1", "PIN_2", "PIN_3", "PIN_4", "#N_LOCK_WINDOW"}) {
        game.personage(roomtest::kHero, true).item(std::string("PickingLock:") + name).useTo({"ONESELF"});
    }
    CPickingLock& room = openGallery<CPickingLock>("PickingLock");
    for (const char* pin : {"PIN_1", "PIN_2", "PIN_3", "PIN_4"}) {
        SCOPED_TRACE(pin);
        EXPECT_FALSE(room.IsLockOpened());
        const CSpyItem* item = room.GetItemManager().FindItem(pin);
        ASSERT_NE(item, nullptr);
        const aVector2 p = item->GetPos();
        const int x = static_cast<int>(p.x + item->GetWidth() / 2), y = static_cast<int>(p.y + item->GetHeight() / 2);
        frame(room, x, y);
        click(room, x, y);
        for (int f = 0; f < 5; ++f) frame(room, 0, 0);
        EXPECT_FALSE(item->IsVisible());
    }
    ASSERT_TRUE(until(room, [&] { return room.IsLockOpened(); }, 100));
    const CSpyItem* open = room.GetItemManager().FindItem("LOCK_OPEN");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->IsVisible());
    EXPECT_EQ(open->GetText(), u"The lock is open");
    EXPECT_FALSE(room.IsHintAvailable());
    expectNoErrorLines();
}

}  // namespace
