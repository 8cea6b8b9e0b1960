// The gallery's lock-picking room, barrack and bunks close-up, played on their committed data: the
// lock opened by its pins' scripts, a bunk pressed in the barrack and every photo matched in its
// close-up, hints and Solve, and a game saved halfway and played on.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Rooms/Puzzles/PickingLock.h"
#include "Rooms/Puzzles/PresidioBarrack4.h"
#include "Rooms/Puzzles/PresidioBarrack4_Bunks.h"
#include "gallery_puzzle.h"

namespace {

using namespace roomtest;
using Bunks = CPresidioBarrack4_Bunks;

class BarrackGalleryTest : public GalleryPuzzleTest {
protected:
    // The records the gallery's personage scripts give these items, on the kit's personage.
    void useOnSelf(const std::string& room, std::initializer_list<const char*> items) {
        for (const char* it : items) game.personage(kHero, true).item(room + ":" + it).useTo({"ONESELF"});
    }
    CSpyItem* item(CRoomBase& room, const std::string& name) {
        CSpyItem* it = room.GetItemManager().FindItem(name);
        EXPECT_NE(it, nullptr) << name;
        return it;
    }
    // A click in the middle of the item where it stands now.
    void press(CRoomBase& room, const std::string& name) {
        const CSpyItem* it = item(room, name);
        const aVector2 p = it->GetPos();
        click(room, static_cast<int>(p.x + it->GetWidth() / 2.0f), static_cast<int>(p.y + it->GetHeight() / 2.0f));
    }
    // The barrack and its close-up, the close-up entered through the bunk.
    std::pair<CPresidioBarrack4*, Bunks*> barrackAndBunks() {
        useOnSelf("PresidioBarrack4", {"BUNK_1", "BUNK_2", "BUNK_3", "BUNK_4"});
        addMagicStars();
        auto& barrack = openGallery<CPresidioBarrack4>("PresidioBarrack4");
        copyGalleryRoom("PresidioBarrack4_Bunks");
        auto& bunks = addPuzzle<Bunks>("PresidioBarrack4_Bunks");
        return {&barrack, &bunks};
    }
    // The barrack entered (the personage is there), the bunk pressed, its close-up entered.
    void enterBunk(CPresidioBarrack4& barrack, Bunks& bunks, int n) {
        barrack.Enter(nullptr);
        press(barrack, "BUNK_" + std::to_string(n));
        EXPECT_EQ(barrack.GetState(), ROOM_ZOOM);
        EXPECT_EQ(barrack.GetZoomRoomName(), "PresidioBarrack4_Bunks");
        bunks.Enter(nullptr);
        ASSERT_EQ(bunks.GetCurrentBunk(), n - 1);
    }
    // The kit enters the barrack once before its close-up is added (the game loads both first).
    void expectQuiet() { expectNoErrorLines({"Cannot find room: PresidioBarrack4_Bunks"}); }
    void check(Bunks& room, const char* thing, const char* message) {
        press(room, thing);
        ASSERT_EQ(room.GetPickedItemOfBunk(), item(room, thing));
        press(room, "CHECK");
        EXPECT_EQ(ui.message.GetTextId(), message) << thing;
    }
};

TEST_F(BarrackGalleryTest, LockOpenedByItsPins) {
    useOnSelf("PickingLock", {"PIN_1", "PIN_2", "PIN_3", "PIN_4", "#N_LOCK_WINDOW"});
    auto& room = openGallery<CPickingLock>("PickingLock");
    ui.panel.SetHintsCount(2);
    hint(room);
    EXPECT_EQ(ui.message.GetTextId(), "HINT_TEXT");
    EXPECT_EQ(ui.panel.GetHintsCount(), 2);
    for (const char* pin : {"PIN_1", "PIN_2", "PIN_3", "PIN_4"}) {
        EXPECT_FALSE(room.IsLockOpened());
        press(room, pin);
        EXPECT_FALSE(item(room, pin)->IsVisible()) << pin;
    }
    ASSERT_TRUE(until(room, [&] { return room.IsLockOpened(); }, 10));
    EXPECT_TRUE(item(room, "LOCK_OPEN")->IsVisible());
    EXPECT_FALSE(room.IsHintAvailable());
    expectNoErrorLines();
}

TEST_F(BarrackGalleryTest, EveryPhotoMatchedFromTheBarrack) {
    auto [barrack, bunks] = barrackAndBunks();
    enterBunk(*barrack, *bunks, 4);
    // The key does not match the watch's photo; the watch lies under the pillow.
    check(*bunks, "BUNK4_KEY", "BUNK_BAD_ITEM");
    press(*bunks, "BUNK4_PILLOW_DOWN");
    ASSERT_TRUE(until(*bunks, [&] { return bunks->GetFader().GetCount() == 0; }, 200));
    check(*bunks, "BUNK4_WATCH", "BUNK_ITEM_MATCH1");
    check(*bunks, "BUNK4_LETTER", "BUNK_ITEM_MATCH2");
    check(*bunks, "BUNK4_KEY", "BUNK_ITEM_MATCH3");
    EXPECT_TRUE(bunks->IsDone());
    EXPECT_TRUE(item(*bunks, "PUZZLE_COMPLETE")->IsVisible());
    // The completion plate says so.
    EXPECT_EQ(item(*bunks, "PUZZLE_COMPLETE")->GetText(), u"Every photo is matched");
    EXPECT_FALSE(solveShown());
    // Back in the barrack: the sparkles are off.
    barrack->Enter(nullptr);
    for (const CSpyItem* bunk : barrack->GetBunkItems()) EXPECT_FALSE(bunk->IsMagicStars());
    expectQuiet();
}

TEST_F(BarrackGalleryTest, HintsThenSolve) {
    auto [barrack, bunks] = barrackAndBunks();
    enterBunk(*barrack, *bunks, 1);
    hint(*bunks);
    EXPECT_EQ(ui.message.GetTextId(), "BUNK_HINT1");
    hint(*bunks);
    EXPECT_EQ(ui.message.GetTextId(), "BUNK_HINT2");
    enterBunk(*barrack, *bunks, 4);
    hint(*bunks);
    EXPECT_EQ(bunks->GetActiveHints().count(item(*bunks, "BUNK4_PILLOW_DOWN")), 1u);
    solve(*bunks);
    EXPECT_TRUE(bunks->IsDone());
    EXPECT_FALSE(solveShown());
    for (const char* done : {"FOTO_1_DONE", "FOTO_2_DONE", "FOTO_3_DONE", "BUNK4_PILLOW_UP"}) {
        EXPECT_TRUE(item(*bunks, done)->IsVisible()) << done;
    }
    expectQuiet();
}

TEST_F(BarrackGalleryTest, SavedHalfwayAndPlayedOn) {
    auto [barrack, bunks] = barrackAndBunks();
    enterBunk(*barrack, *bunks, 4);
    press(*bunks, "BUNK4_PILLOW_DOWN");
    ASSERT_TRUE(until(*bunks, [&] { return bunks->GetFader().GetCount() == 0; }, 200));
    check(*bunks, "BUNK4_WATCH", "BUNK_ITEM_MATCH1");
    press(*bunks, "BUNK4_LETTER");
    ASSERT_FALSE(bunks->GetPaths().paths.empty());
    watch.watched.clear();
    const std::vector<uint8_t> image = saveGame();
    rooms.ClearRooms();
    auto& barrack2 = addPuzzle<CPresidioBarrack4>("PresidioBarrack4");
    auto& loaded = addPuzzle<Bunks>("PresidioBarrack4_Bunks");
    ASSERT_TRUE(loadGame(image)) << log;
    EXPECT_EQ(saveGame(), image);
    EXPECT_EQ(barrack2.GetSelectedBunk(), 3);
    EXPECT_EQ(loaded.GetCurrentPhoto(), 1);
    EXPECT_EQ(loaded.GetPickedItemOfBunk(), item(loaded, "BUNK4_LETTER"));
    EXPECT_TRUE(loaded.GetPaths().paths.empty());
    press(loaded, "CHECK");
    EXPECT_EQ(ui.message.GetTextId(), "BUNK_ITEM_MATCH2");
    check(loaded, "BUNK4_KEY", "BUNK_ITEM_MATCH3");
    EXPECT_TRUE(loaded.IsDone());
    expectQuiet();
}

}  // namespace
