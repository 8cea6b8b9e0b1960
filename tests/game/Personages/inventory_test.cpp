/*
 * Tests CInventory, the strip of quest items a personage carries. They cover which items it
 * accepts, how their icons are laid out in 41-pixel slots across its area, how drop and click
 * points map to slots, how the in-game panel's arrow states scroll it, and how it saves and loads.
 * ItemsTest builds the items from object and INI text. StripTest adds a 250 by 40 area at 100,700
 * and helpers that create, add and list numbered items. The panel state is read on Update, so each
 * strip test sets it before the Update that should react and reads positions, clips or allocations
 * afterwards.
 */
#include <gtest/gtest.h>

#include "Personages/CISpyPool.h"
#include "Personages/CInventory.h"
#include "Dialogs/CInGameInterface.h"
#include "Personages/CPersonage.h"
#include "alloc_counter.h"
#include "util/a_payload.h"
#include "../items/items_fixture.h"

using namespace itemtest;

namespace {
class InventoryTest : public ItemsTest {};
}  // namespace

// LAMP has no IsQuestItem entry, so it is refused with one log line and stays visible in the room;
// the null item adds no second line, and KEY, marked Cursor, is taken like CUP, marked Inventory.
TEST_F(InventoryTest, OnlyQuestItemsGoIn) {
    build(plainObjects({"cup", "lamp", "key"}), "", "[CUP]\nIsQuestItem = Inventory\n[KEY]\nIsQuestItem = Cursor\n");
    CInventory inventory;
    inventory.AddItem(&item("LAMP"));
    inventory.AddItem(nullptr);
    EXPECT_TRUE(logged("CInventory::AddItem(). Error, item 'hall:LAMP' is not quest!"));
    EXPECT_TRUE(inventory.GetItems().empty());
    EXPECT_FALSE(item("LAMP").IsInInventory());
    EXPECT_TRUE(item("LAMP").IsVisible());

    inventory.AddItem(&item("CUP"));
    inventory.AddItem(&item("KEY"));
    EXPECT_EQ(countLogged("is not quest"), 1);
    // HasItem matches the key name exactly: the upper-case CUP is found, the lower-case object
    // name is not.
    EXPECT_TRUE(inventory.HasItem("CUP"));
    EXPECT_FALSE(inventory.HasItem("cup"));
    // Taking an item in marks it as held and hides it from the room.
    EXPECT_TRUE(item("CUP").IsInInventory());
    EXPECT_FALSE(item("CUP").IsVisible());

    // RemoveItem hands the pointer back only while the item is inside; the second call finds
    // nothing and KEY is left alone.
    EXPECT_EQ(inventory.RemoveItem("CUP"), &item("CUP"));
    EXPECT_EQ(inventory.RemoveItem("CUP"), nullptr);
    EXPECT_EQ(inventory.GetItems(), std::vector<CSpyItem*>{&item("KEY")});
}

namespace {

class StripTest : public ItemsTest {
protected:
    // `count` inventory items 30 x 20 pixels, named I0, I1, ...
    void makeItems(int count) {
        std::string objects, ini;
        for (int i = 0; i < count; ++i) {
            const std::string n = "i" + std::to_string(i);
            // Each object gets a lower-case name and a 30 by 20 box; the upper-case INI section
            // links to it and makes it a quest item.
            objects += "[" + n + "]\nClass = object\nX = 0\nY = 0\nWidth = 30\nHeight = 20\n";
            ini += "[I" + std::to_string(i) + "]\nObject = " + n + "\nIsQuestItem = Inventory\n";
        }
        build(objects, "", ini);
        items->Reset();
    }
    // Adds I0 up to I(count - 1) in that order; a count of 0 adds nothing.
    void fill(int count) {
        for (int i = 0; i < count; ++i) inventory.AddItem(&item("I" + std::to_string(i)));
    }
    std::string order() const {
        std::string out;
        // Each name is followed by a space, so every expected order below ends with one.
        for (CSpyItem* i : inventory.GetItems()) out += i->GetKeyRef().GetItemName() + " ";
        return out;
    }
    void SetUp() override {
        ItemsTest::SetUp();
        // No rooms view is given here; the load test calls Init again with a stub one.
        inventory.Init("Anna", &gi, nullptr);
        aRect area;
        area.Set(100, 700, 250, 40);
        inventory.SetArea(area);
    }
    CInGameInterface gi;
    CInventory inventory;
};

}  // namespace

TEST_F(StripTest, SlotsFromTheArea) {
    struct Case {
        uint16_t width;
        int slots, left;
    };
    // Slots step 41 pixels, so 250 pixels take six and the few left over split to put the strip at
    // 103, while 260 moves it to 108; widths 45 and 86 keep one and two slots at 103.
    for (const Case& c : {Case{250, 6, 103}, Case{260, 6, 108}, Case{45, 1, 103}, Case{86, 2, 103}}) {
        aRect area;
        area.Set(100, 0, c.width, 40);
        inventory.SetArea(area);
        EXPECT_EQ(inventory.GetSlotCount(), c.slots) << c.width;
        EXPECT_EQ(inventory.GetLeft(), c.left) << c.width;
    }
    EXPECT_EQ(inventory.GetName(), "Inventory : Anna");
}

TEST_F(StripTest, AddingRemovingAndDropping) {
    makeItems(10);
    fill(6);
    EXPECT_EQ(inventory.GetFirstVisible(), 0);
    EXPECT_EQ(item("I5").GetPos().x, 103 + 5 * 41);
    EXPECT_EQ(item("I5").GetPos().y, 710);  // centred: (40 - 20) / 2
    fill(0);
    // A seventh item has no free slot, so the strip scrolls one step to show it, and the eighth
    // scrolls another.
    inventory.AddItem(&item("I6"));
    EXPECT_EQ(inventory.GetFirstVisible(), 1);
    inventory.AddItem(&item("I7"));
    EXPECT_EQ(inventory.GetFirstVisible(), 2);
    inventory.RemoveItem("I0");  // one empty slot at the end stays
    EXPECT_EQ(inventory.GetFirstVisible(), 2);
    // Six items fit six slots, so the strip returns to its start.
    inventory.RemoveItem("I1");
    EXPECT_EQ(inventory.GetFirstVisible(), 0);
    EXPECT_EQ(order(), "I2 I3 I4 I5 I6 I7 ");

    // Drops: before the first visible slot's item, at a slot, past the last slot.
    struct Case {
        int x, y;
        const char* item;
        bool result;
        const char* order;
    };
    // Slot k starts at 103 + 41 * k. x 102 is inside the area but before slot 0, so I8 goes first.
    // x 186 is in slot 2 and puts I9 before I3. x 99 is left of the area and y 740 is its bottom
    // edge, so both are refused. x 348 is in slot 5 and puts I0 back in before I6.
    const Case cases[] = {
        {102, 710, "I8", true, "I8 I2 I3 I4 I5 I6 I7 "},
        {103 + 41 * 2 + 1, 701, "I9", true, "I8 I2 I9 I3 I4 I5 I6 I7 "},
        {99, 710, "I0", false, "I8 I2 I9 I3 I4 I5 I6 I7 "},
        {200, 740, "I0", false, "I8 I2 I9 I3 I4 I5 I6 I7 "},
        {348, 710, "I0", true, "I8 I2 I9 I3 I4 I5 I0 I6 I7 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inventory.InsertItem(c.x, c.y, &item(c.item)), c.result) << c.x;
        EXPECT_EQ(order(), c.order) << c.x;
    }
    // Drops never scroll: with nine items the strip still starts at 0.
    EXPECT_EQ(inventory.GetFirstVisible(), 0);
}

TEST_F(StripTest, TakingAndScrolling) {
    makeItems(9);
    fill(9);
    // Nine items in six slots scroll to 9 - 6 = 3, so the last one shows.
    EXPECT_EQ(inventory.GetFirstVisible(), 3);
    // Slot 1 shows I4; the gap after an icon hits nothing.
    EXPECT_EQ(inventory.TakeItemAt(103 + 41 + 31, 710), nullptr);
    EXPECT_EQ(inventory.TakeItemAt(103 + 41 + 29, 710), &item("I4"));
    // Putting I4 back keeps nine items and the first visible at 3, which the left arrow then
    // lowers.
    inventory.AddItem(&item("I4"));

    // The left arrow at first visible 3: I2 slides in from the left over about 0.14 s.
    gi.panel.SetState(CInventory::kPanelArrowLeft);
    // The state is set back to shown right after this step, so only one step is taken; it lowers
    // the first visible to 2 and starts I2 one slot, 41 pixels, to the left.
    inventory.Update(0.0f);
    gi.panel.SetState(CDialogBase::STATE_SHOWN);
    EXPECT_EQ(inventory.GetFirstVisible(), 2);
    EXPECT_FLOAT_EQ(item("I2").GetPos().x, 103 - 41);
    float t = 0.0f;
    // The offset shrinks at about 300 pixels a second, so it reaches 0 after 41 / 300 = 0.137 s;
    // the tolerance allows one 0.01 s step either way.
    while (inventory.GetScrollOffset() != 0.0f && t < 1.0f) {
        inventory.Update(0.01f);
        t += 0.01f;
    }
    EXPECT_NEAR(t, 41.0f / 300.0f, 0.011f);
    EXPECT_FLOAT_EQ(item("I2").GetPos().x, 103);

    // The right arrow moves on until the last item shows.
    gi.panel.SetState(CInventory::kPanelArrowRight);
    // With nine items and six slots the highest first visible is 3, so the first step reaches it
    // and the second does nothing.
    inventory.Update(0.0f);
    EXPECT_EQ(inventory.GetFirstVisible(), 3);
    inventory.Update(0.0f);
    EXPECT_EQ(inventory.GetFirstVisible(), 3);
}

TEST_F(StripTest, RenderClipsEachIcon) {
    makeItems(8);
    fill(8);
    gi.panel.SetState(CInventory::kPanelArrowRight);
    inventory.Update(0.0f);  // first visible 2 -> no further; scroll back to the left instead
    gi.panel.SetState(CInventory::kPanelArrowLeft);
    inventory.Update(0.1f);  // slide: offset -41 + 30 = -11
    gi.panel.SetState(CDialogBase::STATE_SHOWN);
    ASSERT_EQ(inventory.GetFirstVisible(), 1);
    // The viewport is read before Render so that the last clip can be checked as its restore.
    const aRect before = graphics->getViewport();
    rec->calls.clear();
    inventory.Render();
    const std::vector<std::string> clips = rec->lines({"clip"});
    ASSERT_EQ(clips.size(), 8u);  // seven icons (six slots and the one sliding) and the restore
    EXPECT_EQ(clips[0], "clip 100,700 31x40");  // 103 - 11 = 92, cut at the area's edge
    // The second icon at 103 + 41 - 11 = 133 is not cut and keeps its full 39 pixels; the seventh
    // at 103 + 6 * 41 - 11 = 338 is cut at the area's right edge 350, leaving 12.
    EXPECT_EQ(clips[1], "clip 133,700 39x40");
    EXPECT_EQ(clips[6], "clip 338,700 12x40");
    EXPECT_EQ(clips[7], "clip " + std::to_string(before.x) + "," + std::to_string(before.y) + " " +
                            std::to_string(before.width) + "x" + std::to_string(before.height));
}

TEST_F(StripTest, LoadDropsMissingItemsAndBadScroll) {
    makeItems(4);
    // The stub resolves only keys of the fixture's room kRoom, so a key into any other room counts
    // as missing.
    struct Rooms : CRoomsView {
        size_t GetRoomCount() const override { return 0; }
        const std::string& GetRoomNameAt(size_t) const override { return name; }
        CSpyItemManager* GetRoomItems(const std::string&) const override { return items; }
        bool IsEveryFullReset(const std::string&) const override { return false; }
        CSpyItem* GetItemByKey(const CItemKey& key) const override {
            return key.GetRoomName() == kRoom ? items->FindItem(key.GetItemName()) : nullptr;
        }
        std::string name;
        CSpyItemManager* items = nullptr;
    } rooms;
    rooms.items = items.get();
    inventory.Init("Anna", &gi, &rooms);
    objtest::Bytes b;
    b.u32(6).u32(6);
    // attic:I1 names another room and hall:NOPE no item, so two keys are dropped; hall:I1 is the
    // one that loads I1, at the end.
    for (const char* key : {"hall:I0", "attic:I1", "hall:I2", "hall:NOPE", "hall:I3", "hall:I1"}) b.str(key);
    // A first visible of 9 and an offset of 12 are both out of range for four items in six slots,
    // and both are read as 0.
    b.u32(9).f32(12.0f);
    aPayloadReader in(b.v.data(), b.v.size());
    ASSERT_TRUE(inventory.LoadBlock(in));
    EXPECT_EQ(order(), "I0 I2 I3 I1 ");
    EXPECT_EQ(inventory.GetFirstVisible(), 0);
    EXPECT_EQ(inventory.GetScrollOffset(), 0.0f);
    EXPECT_TRUE(logged("CInventory::LoadSelf(). Not found 2 saved item(s)!"));

    aPayloadWriter out;
    // What was loaded saves and loads back into the same item pointers.
    inventory.SaveBlock(out);
    CInventory again;
    again.Init("Anna", &gi, &rooms);
    aPayloadReader back(out.data(), out.position());
    ASSERT_TRUE(again.LoadBlock(back));
    EXPECT_EQ(again.GetItems(), inventory.GetItems());

    // A key count no data could hold is refused.
    objtest::Bytes huge;
    huge.u32(1).u32(0xFFFFFFFF).str("hall:I0").u32(0).f32(0.0f);
    aPayloadReader bad(huge.v.data(), huge.v.size());
    EXPECT_FALSE(inventory.LoadBlock(bad));
    // The refused load leaves the earlier items in place.
    EXPECT_EQ(order(), "I0 I2 I3 I1 ");
}

TEST_F(StripTest, FramesAndRoomQueriesAllocateNothing) {
    // Allocations are only counted under the sanitizer allocator, so elsewhere the test is
    // skipped.
    if (!alloc_counter::available()) GTEST_SKIP() << "needs the sanitizer allocator";
    QuietDevice* quiet = useQuietDevice();
    makeItems(9);
    fill(9);

    CPersonage p("Anna");
    // The names are long enough that a string built from them needs the heap, so any copy made per
    // query would show in the count.
    const std::string room = "a_room_with_a_long_name";
    const std::string held = "HELD_ITEM_WITH_A_LONG_NAME";
    const std::string hidden = "HIDDEN_ITEM_WITH_A_LONG_NAME";
    const CItemKey target(room, "TARGET_ITEM_WITH_A_LONG_NAME");
    p.GetItemInfos()[CItemKey(room, held)].useTo = {target};
    p.GetItemInfos()[target];
    p.GetRoomInfos()[room].iSpyList = {CFindItemsGroup(hidden, 1, true)};
    p.OnEnterRoom(room);
    const CItemKey heldKey(room, held);
    int answers = 0;
    // The left arrow is pressed every 40 frames and the right one 20 frames later, so the strip
    // keeps stepping and sliding while it renders.
    auto frame = [&](int f) {
        gi.panel.SetState(f % 40 == 0 ? CInventory::kPanelArrowLeft
                          : f % 40 == 20 ? CInventory::kPanelArrowRight
                                         : CDialogBase::STATE_SHOWN);
        inventory.Update(1.0f / 60.0f);
        inventory.Render();
        // Three answers hold each frame: the unpicked hidden-object item is active, the held item
        // with a use is active, and it can be used on the target; the rest are false or zero.
        answers += p.IsItemActive(hidden) + p.IsItemActive(heldKey) + p.IsItemActive(target) +
                   p.CanUseItemOn(held, target) + p.IsUseOnSelf(held) + p.GetItemUseCount(target) +
                   p.GetItemClickCount(heldKey) + p.IsUseNone(target);
    };
    // A hundred uncounted frames run first, so buffers that grow once are sized before the scope
    // opens.
    for (int f = 0; f < 100; ++f) frame(f);
    const int clips = quiet->clips;
    answers = 0;
    alloc_counter::Scope scope;
    for (int f = 0; f < 1000; ++f) frame(f);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(answers, 3000);
    // Over 7,000 clips in the thousand counted frames show the icons were really drawn while
    // nothing was allocated.
    EXPECT_GT(quiet->clips, clips + 1000 * 7);
}
