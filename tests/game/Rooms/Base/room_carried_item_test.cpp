// The item on the mouse goes back where it came from: a right click in the room, as Back and Solve
// do it through the investigation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "../room_play_fixture.h"

namespace roomtest {
namespace {

class CarriedItemTest : public PlayTest {
protected:
    // A frame with the right button pressed at the point, then one with it released.
    void rightClick(CRoomBase& room, int x, int y) {
        source.cursorX = x;
        source.cursorY = y;
        source.next.buttons[1] = 0x80;
        input->update();
        room.FrameMove(0.04f, false);
        source.next.buttons[1] = 0;
        frame(room, x, y, false, 0.0f);
    }
    static std::vector<std::string> names(const CInventory& inventory) {
        std::vector<std::string> out;
        for (const CSpyItem* item : inventory.GetItems()) out.push_back(item->GetKeyRef().GetItemName());
        return out;
    }
};

TEST_F(CarriedItemTest, RightClickPutsTheCarriedItemBackWhereItCameFrom) {
    CRoomBase& room = playRoom(row({"GEM", "KEY", "RING", "BALL", "STONE"}),
                               itemsIni({{"GEM", "IsQuestItem = Inventory\n"},
                                         {"KEY", "IsQuestItem = Inventory\n"},
                                         {"RING", "IsQuestItem = Inventory\n"},
                                         {"BALL", "IsQuestItem = Cursor\n"},
                                         {"STONE", ""}}));
    CInventory& inventory = personages.GetCurrentPersonage()->GetInventory();
    inventory.SetArea(rect(400, 710, 200, 50));
    for (const char* name : {"GEM", "KEY", "RING"}) inventory.AddItem(room.GetItem(name));
    const std::vector<std::string> strip{"GEM", "KEY", "RING"};
    CSpyItem* key = room.GetItem("KEY");
    CSpyItem* ball = room.GetItem("BALL");
    CSpyItem* stone = room.GetItem("STONE");
    const aVector2 ballHome = ball->GetPos();

    struct Case {
        const char* what;
        bool ownMoves;     // the room takes clicks as its own moves
        const char* take;  // from the strip, from the room, or a plain item of the room
        bool putBack;
    };
    const Case cases[] = {
        {"a tool of the inventory", false, "strip", true},
        // The room's own tools go back by the room's clicks, or by Back and Solve.
        {"a tool of the room", false, "room", false},
        {"an item the base cannot place", false, "plain", false},
        {"a room whose clicks are its own moves", true, "strip", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room.GetPropertys().showBadClickSigns = !c.ownMoves;
        CSpyItem* held = nullptr;
        if (std::string(c.take) == "strip") {
            const aVector2 at = key->GetPos();
            held = inventory.TakeItemAt(static_cast<int>(at.x) + 2, static_cast<int>(at.y) + 2);
            ASSERT_EQ(held, key);
            room.SetCursorItem(held, nullptr, nullptr);
        } else if (std::string(c.take) == "room") {
            ASSERT_TRUE(room.PickItemToCursor(ball));
            held = ball;
        } else {
            room.SetCursorItem(stone, nullptr, nullptr);
            held = stone;
        }
        ASSERT_TRUE(blockWidget.IsVisible());
        rightClick(room, 300, 200);
        EXPECT_EQ(room.GetCursorItem() == nullptr, c.putBack);
        EXPECT_EQ(blockWidget.IsVisible(), !c.putBack);
        if (held == key) EXPECT_EQ(names(inventory), c.putBack ? strip : std::vector<std::string>({"GEM", "RING"}));
        // What stays on the mouse goes back as Back and Solve put it back, where the base can.
        if (!c.putBack) EXPECT_EQ(room.ReturnCursorItem(), held != stone);
        if (held == ball) {
            EXPECT_TRUE(ball->IsVisible());
            EXPECT_FALSE(ball->IsInInventory());
            EXPECT_EQ(ball->GetPos().x, ballHome.x);
            EXPECT_EQ(ball->GetPos().y, ballHome.y);
        }
        if (held == stone) room.SetCursorItem(nullptr, nullptr, nullptr);
        EXPECT_EQ(names(inventory), strip);
    }
}

// An item goes back to the place it was taken from, shown; one the strip never gave out goes to its
// end, and the strip shows it there.
TEST_F(CarriedItemTest, PutBackShowsThePlaceOfTheItem) {
    CRoomBase& room = playRoom(row({"A", "B", "C", "D", "E"}),
                               itemsIni({{"A", "IsQuestItem = Inventory\n"},
                                         {"B", "IsQuestItem = Inventory\n"},
                                         {"C", "IsQuestItem = Inventory\n"},
                                         {"D", "IsQuestItem = Inventory\n"},
                                         {"E", "IsQuestItem = Inventory\n"}}));
    CInventory& inventory = personages.GetCurrentPersonage()->GetInventory();
    inventory.SetArea(rect(400, 710, 2 * CInventory::kSlotPitch + 4, 50));
    for (const char* name : {"A", "B", "C", "D"}) inventory.AddItem(room.GetItem(name));
    ASSERT_EQ(inventory.GetFirstVisible(), 2);
    const aVector2 at = room.GetItem("C")->GetPos();
    ASSERT_EQ(inventory.TakeItemAt(static_cast<int>(at.x) + 1, static_cast<int>(at.y) + 1), room.GetItem("C"));
    EXPECT_TRUE(inventory.PutBack(room.GetItem("C")));
    EXPECT_EQ(names(inventory), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_LE(inventory.GetFirstVisible(), 2);
    EXPECT_GT(inventory.GetFirstVisible() + inventory.GetSlotCount(), 2);
    EXPECT_TRUE(inventory.PutBack(room.GetItem("E")));
    EXPECT_EQ(names(inventory), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(inventory.GetFirstVisible(), 3);
}

}  // namespace
}  // namespace roomtest
