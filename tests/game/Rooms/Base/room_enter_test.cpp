/*
 * These tests drive CRoomBase through the PlayTest fixture. Each writes a room with the fixture's
 * row, itemsIni and hero helpers, then plays it with click and frame, whose results are compared
 * with room states. They cover the state Reset leaves at each stage of loading, and play with a
 * current personage, panel widgets or both missing. They also check where an item carried on the
 * mouse goes when the room is left, how Reset shuffles groups and reports items that cannot be
 * taken, and what Solve and Enter do.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../room_play_fixture.h"

using namespace roomtest;

// Reset cannot bring a room further than its loading has reached. An unattached room stays
// ROOM_CREATED, an attached one ROOM_ATTACHED and a loading one ROOM_LOADING; only after loadAll
// and AfterLoadInit does Reset leave it ROOM_IDLE.
TEST_F(PlayTest, ResetWaitsForLoadingAndEndsIdle) {
    writeRoom();
    CRoomBase fresh;
    fresh.Reset();
    EXPECT_EQ(fresh.GetState(), ROOM_CREATED);
    CRoomBase& room = makeRoom();
    room.Reset();
    EXPECT_EQ(room.GetState(), ROOM_ATTACHED);
    load(room);
    room.Reset();
    EXPECT_EQ(room.GetState(), ROOM_LOADING);
    loadAll();
    room.AfterLoadInit(nullptr, nullptr);
    room.Reset();
    EXPECT_EQ(room.GetState(), ROOM_IDLE);
}

TEST_F(PlayTest, IdleRoomTakesNoInput) {
    hero().room(kRoom).iSpyLine("line", {"CUP"});
    writePlayRoom(kRoom, row({"CUP"}), itemsIni({{"CUP", "IsISpyItem = 1\n"}}));
    globals();
    CRoomBase& room = initRoom(kRoom);
    room.Reset();
    // Without Enter the room is idle, so a click on the hero's hidden object CUP neither queues a
    // pick nor disables the item.
    EXPECT_EQ(click(room, cx(0), kY), ROOM_IDLE);
    EXPECT_TRUE(room.GetPendingPicks().empty());
    EXPECT_FALSE(room.GetItem("CUP")->IsDisabled());
}

// With the game panel, the block widget and the current personage all absent, the whole play
// sequence below must run through. The missing personage is logged exactly once over all of it.
TEST_F(PlayTest, PlaysWithoutPersonageAndWithoutPanelWidgets) {
    ui.panel.pGamePanel = nullptr;
    ui.panel.pBlockWidget = nullptr;
    game.noCurrentPersonage();
    writePlayRoom(kRoom, row({"CUP", "KEY", "DOOR"}),
                  itemsIni({{"CUP", "IsISpyItem = 1\n"}, {"KEY", "IsQuestItem = Cursor\n"}}) +
                      "[DOOR]\nClass = Door\nObject = DOOR\nUseRoom = study\n");
    globals();
    CRoomBase& room = initRoom(kRoom);
    room.Reset();
    room.Enter(nullptr);
    for (int n = 0; n < 3; ++n) click(room, cx(n), kY);
    EXPECT_TRUE(room.PickItem(room.GetItem("CUP"), true));
    room.SetCursorItem(room.GetItem("KEY"), nullptr, nullptr);
    click(room, cx(2), kY);
    click(room, 300, 200);
    room.ShowHint();
    room.Solve();
    for (int f = 0; f < 50; ++f) frame(room, 300, 200);
    room.Leave();
    EXPECT_EQ(room.GetState(), ROOM_IDLE);
    EXPECT_EQ(countLogged("no current personage"), 1);
}

TEST_F(PlayTest, ExitTargetIsGivenOnce) {
    hero("DOOR").useTo({"ONESELF"});
    hero("DESK").useTo({"ONESELF"});
    CRoomBase& room = playRoom(row({"DOOR", "DESK"}),
                               "[DOOR]\nClass = Door\nObject = DOOR\nUseRoom = study\n"
                               "[DESK]\nClass = ZoomRoom\nObject = DESK\nUseRoom = deskcu\n");
    struct Case {
        int box;
        int32_t state;
        const char* exit;
        const char* zoom;
    };
    // Box 0 is the door, which exits to study; box 1 is the desk, which zooms to deskcu.
    const Case cases[] = {{0, ROOM_EXIT, "study", ""}, {1, ROOM_ZOOM, "", "deskcu"}};
    for (const Case& c : cases) {
        room.Enter(nullptr);
        EXPECT_EQ(click(room, cx(c.box), kY), c.state);
        EXPECT_EQ(room.GetExitRoomName(), c.exit);
        EXPECT_EQ(room.GetZoomRoomName(), c.zoom);
        // By the next check the room is idle again and both names are empty, so the target is
        // given once.
        EXPECT_EQ(room.GetState(), ROOM_IDLE);
        EXPECT_EQ(room.GetExitRoomName(), "");
        EXPECT_EQ(room.GetZoomRoomName(), "");
    }
}

TEST_F(PlayTest, LeavingPutsTheItemOnTheMouseWhereItBelongs) {
    CRoomBase& room = playRoom(
        row({"ROD", "BAG", "WAND"}),
        itemsIni({{"ROD", "IsQuestItem = Cursor\n"}, {"BAG", "IsQuestItem = Inventory\n"}, {"WAND", "IsQuestItem = OnlyCursor\n"}}));
    CInventory& inventory = personages.GetCurrentPersonage()->GetInventory();
    struct Case {
        const char* item;
        bool backInPlace;
        bool inInventory;
        bool staysOnMouse;
    };
    // An item marked Cursor goes back to its start and shows; one marked Inventory goes into the
    // inventory; one marked OnlyCursor stays on the mouse across Leave and the next Enter.
    const Case cases[] = {{"ROD", true, false, false}, {"BAG", false, true, false}, {"WAND", false, false, true}};
    for (const Case& c : cases) {
        room.Enter(nullptr);
        CSpyItem* item = room.GetItem(c.item);
        room.SetCursorItem(item, nullptr, nullptr);
        // A frame at the point moves the carried item there, so x = 300 proves it was off its
        // start before Leave.
        frame(room, 300, 200);
        ASSERT_EQ(item->GetPos().x, 300.0f) << c.item;
        room.Leave();
        EXPECT_EQ(item->GetPos().x == item->GetStartPos().x && item->IsVisible(), c.backInPlace) << c.item;
        EXPECT_EQ(inventory.HasItem(c.item), c.inInventory) << c.item;
        EXPECT_EQ(room.GetCursorItem() == item, c.staysOnMouse) << c.item;
        room.Enter(nullptr);
        EXPECT_EQ(room.GetCursorItem() == item, c.staysOnMouse) << c.item;
        room.SetCursorItem(nullptr, nullptr, nullptr);
        room.Leave();
    }
}

TEST_F(PlayTest, ShuffleSwapsPlacesWithinGroupsAndLeavesAGroupOfOneAlone) {
    CRoomBase& room = playRoom(row({"A", "B", "C", "SOLO"}),
                               itemsIni({{"A", "Group = trio\n"}, {"B", "Group = trio\n"}, {"C", "Group = trio\n"},
                                         {"SOLO", "Group = solo\n"}}),
                               "[Room]\nShuffleGroups = trio, solo\n");
    bool moved = false;
    for (int r = 0; r < 20; ++r) {
        room.Reset();
        // SOLO is alone in its group, so it keeps its place at x = 100 on every Reset.
        EXPECT_EQ(room.GetItem("SOLO")->GetPos().x, 100.0f);
        std::vector<float> xs{room.GetItem("A")->GetPos().x, room.GetItem("B")->GetPos().x, room.GetItem("C")->GetPos().x};
        moved = moved || xs[0] != 10.0f;
        std::sort(xs.begin(), xs.end());
        // The trio only trades places among its own three positions, 10, 40 and 70. moved requires
        // A to have left x = 10 on at least one of the twenty resets.
        EXPECT_EQ(xs, (std::vector<float>{10.0f, 40.0f, 70.0f}));
    }
    EXPECT_TRUE(moved);
}

TEST_F(PlayTest, ResetNamesItemsThatMatterButCannotBeTaken) {
    hero("VASE").useTo({"hall:CHEST"});
    hero("KEY").useTo({"hall:CHEST"});
    game.personage("Other").item("hall:VASE").useTo({"ONESELF"});
    playRoom(row({"VASE", "KEY"}),
             itemsIni({{"VASE", ""}, {"KEY", "IsQuestItem = Inventory\n"}}));
    // VASE has a use for the hero but no quest flag, so one line names it and Hero.ai. KEY is a
    // quest item, and Other's use of VASE on itself brings no line.
    EXPECT_EQ(countLogged("CRoomBase::Reset(). Room 'hall', error in Hero.ai, item 'VASE' is not quest!"), 1);
    EXPECT_FALSE(logged("item 'KEY' is not quest"));
    EXPECT_FALSE(logged("error in Other.ai"));
}

TEST_F(PlayTest, ItemsFoundInTheirOriginalPlaces) {
    CRoomBase& room = playRoom(row({"A", "B"}),
                               itemsIni({{"A", "Group = pair\n"}, {"B", "Group = pair\n"}}));
    EXPECT_TRUE(room.CheckItemsFoundInOrigPlace("pair"));
    room.GetItem("B")->SetPos(aVector2{40.0f, 10.5f}, false);
    // Once B has been moved, the pair is no longer all in its original places.
    EXPECT_FALSE(room.CheckItemsFoundInOrigPlace("pair"));
    // The log is cleared so the check below sees only what this call logs.
    log.clear();
    // A group with no items gives false and logs the check that failed.
    EXPECT_FALSE(room.CheckItemsFoundInOrigPlace("none"));
    EXPECT_TRUE(logged("CRoomBase::CheckItemsFoundInOrigPlace: &listItems != NULL "));
}

// A use its target refuses is no progress and costs nothing: the box takes the key once (it stays
// locked by its hidden dependency), the gate the hero may not pass yet refuses the pass, and both
// keys stay with the hero.
TEST_F(PlayTest, SolveCountsAndSpendsOnlyAcceptedUses) {
    hero("KEY").useTo({"hall:LOCKBOX"});
    hero("PASS").useTo({"hall:GATE"});
    CRoomBase& room = playRoom(row({"GATE", "PASS", "LOCKBOX", "KEY", "GHOST"}),
                               "[GATE]\nClass = Door\nObject = GATE\nUseRoom = street\nUsedItem = PASS\n" +
                                   itemsIni({{"PASS", "IsQuestItem = Inventory\n"},
                                             {"LOCKBOX", "UsedItem = KEY\nDepFromVisibleItem = GHOST\n"},
                                             {"KEY", "IsQuestItem = Inventory\nNotVanishOnApply = 1\n"},
                                             {"GHOST", "Visible = 0\n"}}));
    // The hero carries both keys before Solve.
    hero().carry(room.GetItem("KEY")).carry(room.GetItem("PASS"));
    room.Solve();
    CPersonage& p = *personages.GetCurrentPersonage();
    EXPECT_TRUE(room.GetItem("LOCKBOX")->IsLocked());
    // The box took the key once but stays locked, so the use is counted while KEY, marked
    // NotVanishOnApply, stays in the inventory.
    EXPECT_EQ(p.GetItemUseCount(CItemKey("hall:LOCKBOX")), 1);
    EXPECT_TRUE(p.GetInventory().HasItem("KEY"));
    EXPECT_TRUE(room.GetItem("GATE")->IsLocked());
    // The gate refused the pass, so no use is counted and PASS is kept.
    EXPECT_EQ(p.GetItemUseCount(CItemKey("hall:GATE")), 0);
    EXPECT_TRUE(p.GetInventory().HasItem("PASS"));
}

// Real progress (one click per pass) still ends after sixteen passes.
TEST_F(PlayTest, SolveStopsAfterSixteenPasses) {
    std::string objects, items;
    for (int n = 0; n < 20; ++n) {
        const std::string name = "B" + std::to_string(n);
        hero(name).useTo({"ONESELF"});
        // Twenty boxes of 20 by 20 centred on their row positions, each usable on itself.
        objects += boxes({{name.c_str(), cx(n) - 10, kY - 10, 20, 20}});
        items += "[" + name + "]\nObject = " + name + "\n";
    }
    CRoomBase& room = playRoom(objects, items);
    room.Solve();
    int clicked = 0;
    for (int n = 0; n < 20; ++n) {
        clicked += personages.GetCurrentPersonage()->GetItemClickCount(CItemKey("hall:B" + std::to_string(n)));
    }
    // Sixteen of the twenty boxes are clicked and four are left.
    EXPECT_EQ(clicked, 16);
}

TEST_F(PlayTest, SolveFindsEveryHiddenObjectOnceAndCountsOnlyWhereAllowed) {
    hero().room(kRoom).iSpyLine("line", {"CUP", "PEN"});
    hero("BELL").useTo({"ONESELF"});
    hero("HORN").useTo({"ONESELF"});
    CRoomBase& room = playRoom(row({"CUP", "PEN", "BELL", "HORN"}),
                               itemsIni({{"CUP", "IsISpyItem = 1\n"}, {"PEN", "IsISpyItem = 1\n"}, {"BELL", ""},
                                         {"HORN", ""}}));
    // Two clicks make three passes; the hidden objects are queued in the first only.
    room.Solve();
    // Only CUP and PEN are queued, each once, although there were three passes.
    ASSERT_EQ(room.GetPendingPicks().size(), 2u);
    EXPECT_EQ(personages.GetCurrentPersonage()->GetItemUseCount(CItemKey("hall:BELL")), 1);
    EXPECT_EQ(personages.GetCurrentPersonage()->GetItemUseCount(CItemKey("hall:HORN")), 1);
    // Solve is not counted while canSolve is off. After it is turned on, the next Solve counts 1
    // and puts both hidden objects in the inventory, leaving the line with nothing remaining.
    EXPECT_EQ(room.GetSolveCount(), 0);
    room.GetPropertys().canSolve = true;
    room.Solve();
    EXPECT_EQ(room.GetSolveCount(), 1);
    EXPECT_TRUE(room.GetItem("CUP")->IsInInventory());
    EXPECT_TRUE(room.GetItem("PEN")->IsInInventory());
    EXPECT_EQ(personages.GetCurrentPersonage()->GetRoomInfos()[kRoom].iSpyList.front().remaining, 0);
}

TEST_F(PlayTest, EnterGreetsShowsTheInventoryAndGivesTheStartingItems) {
    hero().room(kRoom).enterTexts("HALL_FIRST", "HALL_AGAIN");
    game.personage("Other");
    hero("RING").useTo({"hall:CHEST"});
    CRoomBase& room = playRoom(
        row({"BAG", "RING", "COIN"}),
        itemsIni({{"BAG", "IsQuestItem = Inventory\n"}, {"RING", "IsQuestItem = Inventory\nAutoPickItem = 1\n"},
                  {"COIN", "IsQuestItem = Inventory\nAutoPickItem = 1\n"}}),
        "[Room]\nAutoPickItems = Other:BAG, Nobody:BAG\n");
    // Reset gave the bag to its personage and named the one that does not exist.
    EXPECT_TRUE(personages.GetPersonage("Other")->GetInventory().HasItem("BAG"));
    // Reset gave BAG to Other and logs that the personage Nobody does not exist.
    EXPECT_TRUE(logged("CRoomBase::Reset(). AutoPickItems - personage 'Nobody' not exist!"));
    // The first Enter shows the first of the hero's two enter texts and shows the inventory.
    EXPECT_EQ(ui.message.GetTextId(), "HALL_FIRST");
    EXPECT_TRUE(personages.GetCurrentPersonage()->GetInventory().IsShown());

    // The first frame picks the one item that picks itself and matters to the personage.
    EXPECT_EQ(frame(room, 300, 200), ROOM_PICKED);
    // RING picks itself and the hero has a use for it; COIN also picks itself but has no record
    // for the hero, so it stays visible in the room.
    EXPECT_EQ(room.GetPickedItem(), room.GetItem("RING"));
    room.PutPickedItemToInventory();
    EXPECT_EQ(frame(room, 300, 200), ROOM_ACTIVE);
    EXPECT_TRUE(room.GetItem("COIN")->IsVisible());

    room.Leave();
    ui.message.Hide();
    room.GetPropertys().showInventory = false;
    room.Enter(nullptr);
    // A second Enter shows the second text, and with showInventory turned off the inventory stays
    // hidden.
    EXPECT_EQ(ui.message.GetTextId(), "HALL_AGAIN");
    EXPECT_FALSE(personages.GetCurrentPersonage()->GetInventory().IsShown());
}
