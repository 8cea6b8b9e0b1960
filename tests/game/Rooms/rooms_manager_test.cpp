/*
 * Tests the rooms manager and the room code around it. It covers lookups of rooms and items and
 * which misses get logged, item keys resolved by the manager, by an item and by the manager's
 * read-only view, and a container showing an item of another room. It also covers the screen
 * adapter that places items from their room's position and scale, the room services with and
 * without a current personage, the panel widgets a room reaches, and colour packing. Each fixture
 * test builds its rooms with room(), which attaches and registers a room under its name before
 * making its items, so the items can find their room through the manager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gui_widget.h"
#include "room_fixture.h"

using namespace roomtest;

namespace {

// A room whose position and scale the test sets (the room's own setters come with its drawing).
struct PlacedRoom : CRoomBase {
    // Writes the room's position and scale fields directly; the item adapters hold pointers to
    // these fields, so a change here shows in every later placement.
    void Place(aVector2 pos, aVector2 scale) {
        m_pos = pos;
        m_scale = scale;
    }
};

// Fixture whose rooms share the fixture's manager, personages and interface.
class RoomsManagerTest : public RoomTest {
protected:
    // A room in the manager whose items come from the texts.
    CRoomBase& room(const std::string& name, const std::string& objects, const std::string& ext,
                    std::shared_ptr<CRoomBase> made = nullptr) {
        // A room passed in lets a test use a subclass such as PlacedRoom; otherwise a plain
        // CRoomBase is made.
        std::shared_ptr<CRoomBase> r = made ? made : std::make_shared<CRoomBase>();
        // Attaching and registering under `name` come before CreateItems: an item whose room name
        // the manager lacks gets no screen adapter on Reset and logs the missing room (see
        // ItemsArePlacedThroughTheirRoomsAdapter).
        r->AttachToManager(&rooms, &personages, &ui);
        rooms.GetRooms()[name] = r;
        // `a` stays empty, so no items.ini text is given; only the object list and the extension
        // text are loaded.
        aOptionsFile o, a, b;
        o.loadFromMemory(objects.data(), objects.size(), "objects.ini");
        b.loadFromMemory(ext.data(), ext.size(), "items_ext.ini");
        r->GetItemManager().CreateItems(&rooms, name, kDataFolder, o, a, b);
        return *r;
    }
    // Two rooms: the kitchen holds KNIFE and SPOON, and kRoom holds CHEST, a container that shows
    // the kitchen's KNIFE by a "room:ITEM" key and its own CUP by the bare name, and a CUP that
    // starts hidden.
    void kitchenAndHall() {
        room("kitchen", plainObjects({"knife", "spoon"}), "[KNIFE]\nObject = knife\n[SPOON]\nObject = spoon\n");
        room(kRoom, plainObjects({"chest", "cup"}),
             "[CHEST]\nClass = Container\nObject = chest\nContainerShow = kitchen:KNIFE, CUP\n"
             "[CUP]\nObject = cup\nVisible = 0\n");
    }
};

}  // namespace

// Has* queries answer silently, while GetItem and GetRoom log every miss, on every call.
TEST_F(RoomsManagerTest, LookupsLogOnlyWhereTheyMust) {
    kitchenAndHall();
    log.clear();
    EXPECT_TRUE(rooms.HasRoom("kitchen"));
    EXPECT_FALSE(rooms.HasRoom("cellar"));
    EXPECT_FALSE(rooms.HasItem("cellar", "KNIFE"));
    EXPECT_FALSE(rooms.HasItem("kitchen", "FORK"));
    EXPECT_TRUE(rooms.HasItem("kitchen", "KNIFE"));
    EXPECT_EQ(log, "");

    struct Case {
        const char* room;
        const char* item;
        const char* logLine;  // null: found
    };
    const Case cases[] = {
        {"kitchen", "KNIFE", nullptr},
        {"cellar", "KNIFE", "CRoomManager::GetRoom(). Cannot find room: cellar"},
        {"kitchen", "FORK", "CSpyItemManager::GetItem(). Cannot find item: FORK"},
    };
    for (const Case& c : cases) {
        // Each lookup runs twice with the log cleared in between, so a miss must be logged again
        // on the second call, exactly once each time, and a hit never logs.
        for (int twice = 0; twice < 2; ++twice) {
            log.clear();
            CSpyItem* item = rooms.GetItem(c.room, c.item);
            EXPECT_EQ(item == nullptr, c.logLine != nullptr) << c.room << ":" << c.item;
            if (c.logLine != nullptr) {
                EXPECT_EQ(countLogged(c.logLine), 1) << log;
            } else {
                EXPECT_EQ(log, "");
            }
        }
    }
    log.clear();
    // Two misses give two log lines, not one.
    EXPECT_EQ(rooms.GetRoom("attic"), nullptr);
    EXPECT_EQ(rooms.GetRoom("attic"), nullptr);
    EXPECT_EQ(countLogged("CRoomManager::GetRoom(). Cannot find room: attic"), 2);
}

// Keys: "room:ITEM" names any room; a bare name means the asking item's own room. Only the item's
// GetItemByKey logs misses, and HasItemByKey never logs.
TEST_F(RoomsManagerTest, KeysResolveFromTheManagerAndFromAnItem) {
    kitchenAndHall();
    CSpyItem* knife = rooms.GetItem("kitchen", "KNIFE");
    CSpyItem* cup = rooms.GetItem(kRoom, "CUP");
    const CSpyItem& chest = *rooms.GetItem(kRoom, "CHEST");
    struct Case {
        const char* key;
        CSpyItem* fromManager;
        CSpyItem* fromItem;
        bool has;
        bool logs;  // from the item's GetItemByKey
    };
    const Case cases[] = {
        {"kitchen:KNIFE", knife, knife, true, false},
        {"CUP", nullptr, cup, true, false},
        {":CUP", nullptr, nullptr, false, true},  // the own items are asked for ":CUP"
        {"", nullptr, nullptr, false, false},
        {"cellar:KNIFE", nullptr, nullptr, false, true},
        {"kitchen:FORK", nullptr, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The manager is asked only where it has an answer to check; a bare key such as "CUP" is
        // asked of the chest alone.
        if (c.fromManager != nullptr) {
            EXPECT_EQ(rooms.GetItemByKey(c.key), c.fromManager);
        }
        log.clear();
        EXPECT_EQ(chest.HasItemByKey(c.key), c.has);
        EXPECT_EQ(log, "");
        EXPECT_EQ(chest.GetItemByKey(c.key), c.fromItem);
        EXPECT_EQ(log.empty(), !c.logs) << log;
    }
}

TEST_F(RoomsManagerTest, IsTheViewPersonagesWorkOn) {
    kitchenAndHall();
    const CRoomsView& view = rooms;
    log.clear();
    ASSERT_EQ(view.GetRoomCount(), 2u);
    // Index 0 is the smaller of the two names, so the rooms are listed in name order; an index
    // past the end gives an empty name rather than failing.
    EXPECT_EQ(view.GetRoomNameAt(0), std::min<std::string>("kitchen", kRoom));
    EXPECT_EQ(view.GetRoomNameAt(2), "");
    EXPECT_EQ(view.GetRoomItems("kitchen"), &rooms.GetRoom("kitchen")->GetItemManager());
    EXPECT_EQ(view.GetRoomItems("cellar"), nullptr);
    EXPECT_FALSE(view.IsEveryFullReset("cellar"));
    EXPECT_EQ(view.GetItemByKey(CItemKey("kitchen", "KNIFE")), rooms.GetItem("kitchen", "KNIFE"));
    EXPECT_EQ(view.GetItemByKey(CItemKey("kitchen", "FORK")), nullptr);
    EXPECT_EQ(view.GetItemByKey(CItemKey("cellar", "KNIFE")), nullptr);
    // The view answers misses with null, false or empty values, and unlike GetRoom it logs none of
    // them.
    EXPECT_EQ(log, "");  // the view asks silently
}

TEST_F(RoomsManagerTest, ContainerShowsAnItemOfAnotherRoom) {
    kitchenAndHall();
    CSpyItem* knife = rooms.GetItem("kitchen", "KNIFE");
    // Hiding the knife first shows whether Reset and FrameMove of the hall touch another room's
    // item.
    knife->SetVisible(false);
    CRoomBase& hall = *rooms.GetRoom(kRoom);
    hall.GetItemManager().Reset();
    hall.GetItemManager().FrameMove(0.02f);
    // The chest's key into the kitchen must resolve during Reset and FrameMove, with no "not exist
    // item" line.
    EXPECT_FALSE(logged("not exist item")) << log;
    // Hidden again so that the visibility checked next can only come from the click.
    knife->SetVisible(false);
    ASSERT_TRUE(rooms.GetItem(kRoom, "CHEST")->OnClickUse());
    // One click on the chest shows both the cross-room KNIFE and the own CUP that started with
    // Visible = 0.
    EXPECT_TRUE(knife->IsVisible());
    EXPECT_TRUE(rooms.GetItem(kRoom, "CUP")->IsVisible());
}

TEST_F(RoomsManagerTest, ItemsArePlacedThroughTheirRoomsAdapter) {
    auto placed = std::make_shared<PlacedRoom>();
    room(kRoom, plainObjects({"cup"}), "[CUP]\nObject = cup\n", placed);
    CSpyItem* cup = rooms.GetItem(kRoom, "CUP");
    // Before Reset an item has no adapter; Reset makes it.
    EXPECT_EQ(cup->GetScrAdapter(), nullptr);
    placed->GetItemManager().Reset();
    CScrAdapter<CSpyItem>* adapter = cup->GetScrAdapter();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->roomPos, placed->GetPosPtr());
    EXPECT_EQ(adapter->roomScale, placed->GetScalePtr());
    // The adapter reads the room's fields, so a room moved later places its items anew.
    placed->Place({100.0f, 50.0f}, {2.0f, 0.5f});
    // Worked numbers: x = 100 + 10 * 2 = 120 and y = 50 + 20 * 0.5 = 60, so the room point is
    // scaled by the room's scale, then offset by the room's position.
    PlaceAtRoomPoint(*adapter, {10.0f, 20.0f});
    EXPECT_FLOAT_EQ(cup->GetPos().x, 120.0f);
    EXPECT_FLOAT_EQ(cup->GetPos().y, 60.0f);
    // An item of a room the manager does not hold gets no adapter (the miss is logged).
    auto lone = std::make_shared<CRoomBase>();
    // The lone room is neither attached nor registered, and its items are made under the name
    // "shed", which the manager does not hold.
    aOptionsFile o, a, b;
    const std::string objects = plainObjects({"jar"});
    o.loadFromMemory(objects.data(), objects.size(), "objects.ini");
    lone->GetItemManager().CreateItems(&rooms, "shed", kDataFolder, o, a, b);
    lone->GetItemManager().Reset();
    EXPECT_EQ(lone->GetItemManager().GetItemAt(0)->GetScrAdapter(), nullptr);
    EXPECT_TRUE(logged("CRoomManager::GetRoom(). Cannot find room: shed"));
}

// Without a current personage every question gets the answer for an item without a record, and the
// missing personage is logged once per entry of the room.
TEST_F(RoomsManagerTest, ServicesAnswerNeutrallyWithoutAPersonage) {
    CRoomBase& hall = room(kRoom, plainObjects({"cup"}), "[CUP]\nObject = cup\nIsQuestItem = Inventory\n");
    CSpyItem* cup = hall.GetItem("CUP");
    CRoomServices& s = hall.Services();
    const CItemKey key(kRoom, "CUP");
    // Every service call once: questions must get false, empty, zero or an empty key, and the
    // actions must do nothing visible.
    auto ask = [&] {
        EXPECT_FALSE(s.SetFocusedItem("CUP"));
        EXPECT_FALSE(s.IsUseOnSelf("CUP"));
        EXPECT_FALSE(s.IsUseNone(key));
        EXPECT_FALSE(s.IsItemActive("CUP"));
        EXPECT_FALSE(s.CanUseItemOn("CUP", key));
        EXPECT_EQ(s.GetFocusedItemAbout(), "");
        EXPECT_EQ(s.GetFocusedItemClickUse(), "");
        EXPECT_EQ(s.GetItemClickUseText(key), "");
        EXPECT_EQ(s.OnItemBadUse("CUP"), "");
        EXPECT_EQ(s.GetItemBadUseText(key), "");
        EXPECT_EQ(s.GetItemSuccessApplyText(key), "");
        EXPECT_EQ(s.GetItemAddScoreOnPick(key), 0);
        EXPECT_EQ(s.GetItemAddScoreOnApply(key), 0);
        EXPECT_EQ(s.GetItemCursorBigItem(key), CItemKey());
        EXPECT_FALSE(s.GetItemHideCursorInRoom(key));
        EXPECT_EQ(s.GetItemUseCount(key), 0);
        EXPECT_EQ(s.GetItemClickCount(key), 0);
        EXPECT_EQ(s.GetEnterRoomText(), "");
        EXPECT_EQ(s.GetRoomTask(), "");
        EXPECT_EQ(s.PersonageName(), "");
        s.OnEnterRoom(kRoom);
        s.ApplyFocusedItemScripts();
        s.OnClickAtFocusedItem();
        s.OnApplyItemToFocusedItem("CUP");
        s.ChangeItemInfo(key, "About", "x");
        s.ShowInventory(true);
        s.AddToInventory(cup);
        EXPECT_FALSE(s.InventoryHasItem("CUP"));
        EXPECT_EQ(s.RemoveFromInventory("CUP"), nullptr);
    };
    const char* line = "no current personage: the room's items have no records";
    ask();
    // A second round without a new entry adds no line; NewEntry rearms the log, so the third round
    // adds exactly one.
    EXPECT_EQ(countLogged(line), 1);
    ask();
    EXPECT_EQ(countLogged(line), 1);
    s.NewEntry();
    ask();
    EXPECT_EQ(countLogged(line), 2);
    // AddToInventory without a personage leaves the item out of the inventory.
    EXPECT_FALSE(cup->IsInInventory());

    // With one, the same questions reach the records the builder made.
    game.personage("Anna", true).item("hall:CUP").useTo({"ONESELF"}).about("cup_about").scores(5, 7)
        .room(kRoom).enterTexts("first", "again");
    // Entering the room again now reaches the personage's records for hall:CUP and its enter
    // texts.
    s.OnEnterRoom(kRoom);
    EXPECT_TRUE(s.IsUseOnSelf("CUP"));
    EXPECT_TRUE(s.SetFocusedItem("CUP"));
    EXPECT_EQ(s.GetFocusedItemAbout(), "cup_about");
    EXPECT_EQ(s.GetItemAddScoreOnApply(key), 7);
    EXPECT_EQ(s.GetEnterRoomText(), "first");
    s.AddToInventory(cup);
    EXPECT_TRUE(s.InventoryHasItem("CUP"));
    // With a personage present, no further "no current personage" line is logged.
    EXPECT_EQ(countLogged(line), 2);

    // No personages manager at all answers the same way.
    CRoomBase bare;
    // A room never attached to a manager gives the same neutral answers instead of failing.
    EXPECT_FALSE(bare.Services().IsItemActive("CUP"));
    EXPECT_EQ(bare.Services().GetRoomTask(), "");
}

// Asking for, showing or enabling panel widgets that do not exist does nothing, both with an empty
// interface and with no interface at all.
TEST_F(RoomsManagerTest, PanelWidgetsThatAreMissingAreSkipped) {
    using W = CRoomServices::PanelWidget;
    const W all[] = {W::BlockWidget, W::Evidences, W::Map, W::BackBtnPanel, W::Clues};
    CRoomBase& hall = room(kRoom, "", "");
    CRoomBase bare;  // no interface at all
    for (CRoomServices* s : {&hall.Services(), &bare.Services()}) {
        for (W w : all) {
            EXPECT_EQ(s->Widget(w), nullptr);
            s->ShowWidget(w, true);
            s->EnableWidget(w, false);
        }
    }
    EXPECT_FALSE(IsPointInWidget(nullptr, 0, 0));

    // A layout with only the block widget: that one is reached, the others skipped.
    gui->load("widget Panel\n{\n  AreaRect 0 0 200 100\n  widget BlockWidget\n  {\n    AreaRect 10 10 20 20\n  }\n}\n",
              "panel.agui");
    // Only BlockWidget exists in this layout, so the other four stay missing.
    ui.panel.AttachWindow(gui->GetRoot());
    GUI::Widget* block = hall.Services().Widget(W::BlockWidget);
    ASSERT_NE(block, nullptr);
    hall.Services().ShowWidget(W::BlockWidget, false);
    // A hidden widget takes no point, even one inside its rectangle.
    EXPECT_FALSE(block->IsVisible(true));
    EXPECT_FALSE(IsPointInWidget(block, 15, 15));
    hall.Services().ShowWidget(W::BlockWidget, true);
    // Showing all five again must leave the one found widget shown and not fail on the four
    // missing ones.
    for (W w : all) hall.Services().ShowWidget(w, true);
    // The AreaRect is x 10, y 10, 20 wide and 20 high: the top-left corner (10,10) is inside,
    // while x 30 and y 30 lie on the far edges and are outside.
    EXPECT_TRUE(IsPointInWidget(block, 10, 10));
    EXPECT_FALSE(IsPointInWidget(block, 30, 10));
    EXPECT_FALSE(IsPointInWidget(block, 10, 30));
}

// MakeColor packs its a, r, g, b arguments as 0xAARRGGBB, clamping each channel to 0..1 and
// truncating channel * 255. For example, 0.5 gives 127 = 0x7F and 0.2 gives 51 = 0x33. NaN and
// values below 0 give 0, and values above 1, including infinity, give 0xFF.
TEST(RoomHelpers, MakeColorClampsEveryChannel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float a, r, g, b;
        uint32_t argb;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 0.0f, 1.0f, 0xFF7F00FFu},
        {1.5f, 0.0f, 0.0f, 0.0f, 0xFF000000u},
        {0.5f, 2.0f, -1.0f, 0.0f, 0x7FFF0000u},
        {nan, 1.0f, 1.0f, 1.0f, 0x00FFFFFFu},
        {1.0f, nan, 0.2f, nan, 0xFF003300u},
        {std::numeric_limits<float>::infinity(), 0.0f, 0.0f, -std::numeric_limits<float>::infinity(), 0xFF000000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeColor(c.a, c.r, c.g, c.b), c.argb) << c.a << " " << c.r << " " << c.g << " " << c.b;
    }
}
