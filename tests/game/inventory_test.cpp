/*
 * Checks that CInventory takes only items marked IsQuestItem, whether Inventory or Cursor, and
 * that an item put in is hidden and flagged as in the inventory.
 */
#include <gtest/gtest.h>

#include "CInventory.h"
#include "items/items_fixture.h"

using namespace itemtest;

namespace {
class InventoryTest : public ItemsTest {};
}  // namespace

TEST_F(InventoryTest, OnlyQuestItemsGoIn) {
    build(plainObjects({"cup", "lamp", "key"}), "", "[CUP]\nIsQuestItem = Inventory\n[KEY]\nIsQuestItem = Cursor\n");
    CInventory inventory;
    inventory.AddItem(&item("LAMP"));
    // A null item adds nothing and logs no "is not quest" line, as the count of one below shows.
    inventory.AddItem(nullptr);
    EXPECT_TRUE(logged("CInventory::AddItem(). Error, item 'hall:LAMP' is not quest!"));
    EXPECT_TRUE(inventory.GetItems().empty());
    EXPECT_FALSE(item("LAMP").IsInInventory());
    EXPECT_TRUE(item("LAMP").IsVisible());

    inventory.AddItem(&item("CUP"));
    inventory.AddItem(&item("KEY"));
    EXPECT_EQ(countLogged("is not quest"), 1);
    EXPECT_TRUE(inventory.HasItem("CUP"));
    // Lookup by name is case-sensitive, so "cup" misses the CUP item.
    EXPECT_FALSE(inventory.HasItem("cup"));
    EXPECT_TRUE(item("CUP").IsInInventory());
    EXPECT_FALSE(item("CUP").IsVisible());

    EXPECT_EQ(inventory.RemoveItem("CUP"), &item("CUP"));
    // Removing the same name a second time finds nothing and returns null.
    EXPECT_EQ(inventory.RemoveItem("CUP"), nullptr);
    EXPECT_EQ(inventory.GetItems(), std::vector<CSpyItem*>{&item("KEY")});
}
