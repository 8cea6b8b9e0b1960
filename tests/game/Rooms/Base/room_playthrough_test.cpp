#include <gtest/gtest.h>

#include "gfx/a_graphserver.h"
#include "util/a_save_load.h"
#include "../room_play_fixture.h"

using namespace roomtest;

namespace {

enum Box { CUP, PEN, BOOK, KEY, DOOR, DESK };

}  // namespace

// The investigation's part: one room is current; its frame's state is acted on as the investigation
// acts on it, and every frame is drawn.
class PlayThroughTest : public PlayTest {
protected:
    void writeRooms() {
        writePlayRoom("Hall",
                      row({"CUP", "PEN", "BOOK", "KEY", "DOOR", "DESK"}),
                      itemsIni({{"CUP", "IsISpyItem = 1\n"}, {"PEN", "IsISpyItem = 1\n"}, {"BOOK", "IsISpyItem = 1\n"},
                                {"KEY", "IsQuestItem = Inventory\n"}}) +
                          "[DOOR]\nClass = Door\nObject = DOOR\nUseRoom = Study\nUsedItem = KEY\n"
                          "[DESK]\nClass = ZoomRoom\nObject = DESK\nUseRoom = DeskCU\n");
        writePlayRoom("Study", row({"LAMP"}), itemsIni({{"LAMP", ""}}));
        writePlayRoom("DeskCU", row({"NOTE"}), itemsIni({{"NOTE", ""}}));
        globals();
        game.personage(kHero, true)
            .item("Hall:KEY").useTo({"Hall:DOOR"})
            .item("Hall:DOOR").useTo({"ONESELF"}).badUse("DOOR_LOCKED")
            .item("Hall:DESK").useTo({"ONESELF"})
            .room("Hall").iSpyLine("finds", {"CUP", "PEN", "BOOK"});
    }
    void buildRooms() {
        for (const char* name : {"Hall", "Study", "DeskCU"}) {
            CRoomBase& room = initRoom(name);
            room.Reset();
        }
    }
    CRoomBase& room(const char* name) { return *rooms.GetRooms().at(name); }
    void enter(const char* name) {
        current = &room(name);
        current->Enter(nullptr);
    }

    // One frame of the current room with the mouse at (x, y); acts on the state it returns.
    int32_t step(int x, int y, bool down = false) {
        const int32_t state = frame(*current, x, y, down);
        graphics->beginScene();
        current->Render();
        current->RenderCursorItem();
        graphics->endScene();
        switch (state) {
            case ROOM_EXIT: exits.push_back(current->GetExitRoomName()); break;
            case ROOM_ZOOM: zooms.push_back(current->GetZoomRoomName()); break;
            case ROOM_PICKED:
                handedOver.push_back(current->GetPickedItem());
                current->PutPickedItemToInventory();
                break;
            default: break;
        }
        return state;
    }
    int32_t clickBox(int n) {
        const int32_t state = step(cx(n), kY, true);
        step(cx(n), kY, false);
        return state;
    }
    // Frames with the mouse away until no pick is running.
    void settle() {
        for (int f = 0; f < 60 && !current->GetPendingPicks().empty(); ++f) step(300, 200);
    }
    CInventory& inventory() { return personages.GetCurrentPersonage()->GetInventory(); }

    // Midway through the hall (a pick running, a hint active, the key on the mouse): with
    // `saveMidway` the game is saved, the rooms are built afresh and the game is loaded into them.
    void midway() {
        if (!saveMidway) return;
        personages.SetRoomsView(&rooms);
        SaveLoadSystem saving;
        saving.BeginSave("game.sav", 1);
        saving.SaveEntity(&rooms);
        saving.SaveEntity(&personages);
        std::vector<uint8_t> image;
        ASSERT_TRUE(saving.End(image));
        rooms.ClearRooms();
        buildRooms();
        // The fresh hall holds nothing on the mouse: what it holds after the load, the load put there.
        // (Its items may sit where the old room's freed ones were, so addresses say nothing.)
        ASSERT_EQ(room("Hall").GetCursorItem(), nullptr);
        SaveLoadSystem loading;
        ASSERT_TRUE(loading.BeginLoad(image.data(), image.size(), 1));
        EXPECT_TRUE(loading.LoadEntity(&rooms));
        EXPECT_TRUE(loading.LoadEntity(&personages));
        loading.End();
        current = &room("Hall");
        EXPECT_EQ(current->GetState(), ROOM_ACTIVE);
        ASSERT_NE(current->GetItem("KEY"), nullptr);
        EXPECT_EQ(current->GetCursorItem(), current->GetItem("KEY"));
        EXPECT_EQ(current->GetPendingPicks().size(), 1u);
        EXPECT_EQ(current->GetActiveHints().size(), 1u);
    }

    bool saveMidway = false;

    void playThrough();

    CRoomBase* current = nullptr;
    std::vector<std::string> exits, zooms;
    std::vector<CSpyItem*> handedOver;
};

TEST_F(PlayThroughTest, HallStudyAndDesk) { playThrough(); }

TEST_F(PlayThroughTest, HallStudyAndDeskWithASaveMidway) {
    saveMidway = true;
    playThrough();
}

void PlayThroughTest::playThrough() {
    writeRooms();
    buildRooms();
    enter("Hall");

    // Two hidden objects are found.
    for (int n : {CUP, PEN}) clickBox(n);
    settle();
    for (const char* name : {"CUP", "PEN"}) EXPECT_TRUE(room("Hall").GetItem(name)->IsInInventory()) << name;

    // The locked door says so.
    clickBox(DOOR);
    EXPECT_EQ(ui.message.GetTextId(), "DOOR_LOCKED");
    EXPECT_EQ(room("Hall").GetState(), ROOM_ACTIVE);

    // The key is picked, handed over when its animation ends, and goes to the inventory.
    clickBox(KEY);
    EXPECT_EQ(room("Hall").GetPendingPicks().size(), 1u);
    settle();
    EXPECT_EQ(handedOver, std::vector<CSpyItem*>{room("Hall").GetItem("KEY")});
    ASSERT_TRUE(inventory().HasItem("KEY"));

    // The third hidden object is clicked, a hint starts and the key goes onto the mouse.
    clickBox(BOOK);
    current->ShowHint();
    EXPECT_FALSE(current->IsHintAvailable());
    current->SetCursorItem(inventory().RemoveItem("KEY"), nullptr, nullptr);
    step(300, 200);
    ASSERT_EQ(current->GetPendingPicks().size(), 1u);
    ASSERT_EQ(current->GetActiveHints().size(), 1u);
    ASSERT_EQ(current->GetCursorItem(), room("Hall").GetItem("KEY"));
    midway();
    CRoomBase& hall = room("Hall");
    CSpyItem* door = hall.GetItem("DOOR");

    // The pick ends; all three are found.
    settle();
    for (const char* name : {"CUP", "PEN", "BOOK"}) EXPECT_TRUE(hall.GetItem(name)->IsInInventory()) << name;
    EXPECT_EQ(hall.CountHiddenItems(), 4);  // and the key

    // The key is used on the door, which opens in the next frame.
    clickBox(DOOR);
    EXPECT_EQ(hall.GetCursorItem(), nullptr);
    EXPECT_FALSE(inventory().HasItem("KEY"));
    step(300, 200);
    EXPECT_FALSE(door->IsLocked());

    // Through the door once.
    EXPECT_EQ(clickBox(DOOR), ROOM_EXIT);
    EXPECT_EQ(exits, std::vector<std::string>{"Study"});
    EXPECT_EQ(hall.GetState(), ROOM_IDLE);
    EXPECT_TRUE(hall.GetActiveHints().empty());
    enter("Study");
    EXPECT_EQ(step(300, 200), ROOM_ACTIVE);
    room("Study").Leave();

    // Back in the hall the desk opens its close-up.
    enter("Hall");
    EXPECT_EQ(clickBox(DESK), ROOM_ZOOM);
    EXPECT_EQ(zooms, std::vector<std::string>{"DeskCU"});
    enter("DeskCU");
    EXPECT_EQ(step(300, 200), ROOM_ACTIVE);
    EXPECT_EQ(exits.size(), 1u);
}
