// The put-items, coffee and hint-replacer rooms, and the factory rows of the generic rooms: items
// carried on the scripted mouse over rooms written from texts.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <cmath>
#include <string>
#include <vector>

#include "Rooms/CRoomFactory.h"
#include "Rooms/Generic/cCoffeRoom.h"
#include "Rooms/Generic/cHintReplacerRoom.h"
#include "Rooms/Generic/cPutItemsRoom.h"
#include "Rooms/Generic/cRoomClickCounter.h"
#include "Rooms/Generic/cUtilityAlarm.h"
#include "alloc_counter.h"
#include "../room_open_fixture.h"
#include "../room_play_fixture.h"
#include "temp_dir.h"

using namespace roomtest;

namespace {

class CarryTest : public PlayTest {
protected:
    // One frame with the mouse at the point and the button (0 left, 1 right) pressed or held.
    int32_t press(CRoomBase& room, int x, int y, int button = 0, float dt = 0.0f) {
        source.cursorX = x;
        source.cursorY = y;
        source.next.buttons[button] = 0x80;
        input->update();
        return room.FrameMove(dt, false);
    }
    // The mouse rests on the point (buttons up) for a frame of no time, then a click there.
    void clickOn(CRoomBase& room, int x, int y, int button = 0) {
        frame(room, x, y, false, 0.0f);
        press(room, x, y, button);
        source.next.buttons[button] = 0;
        frame(room, x, y, false, 0.0f);
    }
    void release(CRoomBase& room, int x, int y, float dt = 0.0f) {
        source.next.buttons[0] = 0;
        source.next.buttons[1] = 0;
        frame(room, x, y, false, dt);
    }
    static aVector2 at(CRoomBase& room, const char* item) { return room.GetItem(item)->GetPos(); }
};

// ---- put items

// Notes every time the mouse is emptied.
struct CountingPutRoom : cPutItemsRoom {
    void SetCursorItem(CSpyItem* item, CSpyItem* image, std::shared_ptr<aVector2> hotspot) override {
        if (item == nullptr) ++clears;
        cPutItemsRoom::SetCursorItem(item, image, std::move(hotspot));
    }
    int clears = 0;
};

// PEN (box 0) is put on SLOT (box 1) to show SHOWN (box 4) or on SLOT2 (box 2) to show SHOWN2
// (box 5); WRONG is box 3; PRIZE (box 6) shows when solved; LOOSE (box 7) is carried but listed
// nowhere.
class PutItemsTest : public CarryTest {
protected:
    static constexpr const char* kItemsToPut = "[ItemsToPut]\nitems = PEN, NOPE\nWinShowItems = PRIZE, GHOST\nWinHideItems = WRONG\n";
    // A key given twice counts once, the first time.
    static constexpr const char* kApplyItems = "[ApplyItems]\nPEN = SLOT, SHOWN\nPEN = SLOT2, SHOWN2\nLOOSE = NOWHERE\n";
    static constexpr const char* kDoubleHints = "[DoubleHints]\nSLOT = SLOT2\n";

    CountingPutRoom& putRoom(const std::string& ext = std::string(kItemsToPut) + kApplyItems + kDoubleHints) {
        return playRoom<CountingPutRoom>(
            row({"PEN", "SLOT", "SLOT2", "WRONG", "SHOWN", "SHOWN2", "PRIZE", "LOOSE"}),
            itemsIni({{"PEN", "IsQuestItem = Cursor\n"},
                      {"SLOT", ""},
                      {"SLOT2", ""},
                      {"WRONG", ""},
                      {"SHOWN", "Visible = 0\nIsQuestItem = Inventory\n"},
                      {"SHOWN2", "Visible = 0\n"},
                      {"PRIZE", "Visible = 0\n"},
                      {"LOOSE", "IsQuestItem = Cursor\n"}}),
            ext);
    }
};

// A settings section missing: one line naming it, and the room plays on (the pen put on its slot
// shows its item) or, without what is put where, is told unplayable (the pen stays on the mouse
// and shows nothing).
TEST_F(PutItemsTest, MissingSectionsAreToldOnceAndTheRoomPlaysOrIsToldUnplayable) {
    struct Row {
        const char* section;
        std::string ext;
        const char* line;
        bool puts;
    };
    const Row rows[] = {
        {"ItemsToPut", std::string(kApplyItems) + kDoubleHints,
         "PutItemsRoom. Room 'hall', no section [ItemsToPut]: the room plays on its defaults", true},
        {"ApplyItems", std::string(kItemsToPut) + kDoubleHints,
         "PutItemsRoom. Room 'hall', no section [ApplyItems]: the room cannot be played", false},
        {"DoubleHints", std::string(kItemsToPut) + kApplyItems,
         "PutItemsRoom. Room 'hall', no section [DoubleHints]: the room plays on its defaults", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.section);
        rooms.ClearRooms();
        log.clear();
        CountingPutRoom& room = putRoom(r.ext);
        room.Reset();
        room.Enter(nullptr);
        EXPECT_EQ(countLogged(r.line), 1) << log;
        EXPECT_EQ(countLogged("no section ["), 1) << log;
        ASSERT_TRUE(room.PickItemToCursor(room.GetItem("PEN")));
        frame(room, cx(1), kY + 5);
        clickOn(room, cx(1), kY + 5);
        EXPECT_EQ(room.GetCursorItem(), r.puts ? nullptr : room.GetItem("PEN"));
        EXPECT_EQ(room.GetItem("SHOWN")->IsVisible(), r.puts);
    }
}

// What is put where given empty, emptied, junk or naming no item: each told in one line at load.
// Where no record is left the room cannot be played: the pen clicked on its slot shows nothing and
// stays on the mouse until a right click sends it home.
TEST_F(PutItemsTest, RecordsThatCannotBeMadeAreToldAtLoad) {
    const std::string head = "PutItemsRoom. Room 'hall', section [ApplyItems] ";
    const std::string cannot = ": the room cannot be played";
    struct Row {
        const char* what;
        const char* apply;
        std::string line;
        bool puts;
        bool shows;
    };
    const Row rows[] = {
        {"a value given empty", "[ApplyItems]\nPEN =\n", head + "has no value for key 'PEN'" + cannot, false, false},
        {"the section emptied", "[ApplyItems]\n", head + "has no keys" + cannot, false, false},
        {"junk", "[ApplyItems]\n%%junk\n", head + "key '%%junk' names no item of the room" + cannot, false, false},
        {"a target naming no item", "[ApplyItems]\nPEN = SLTO, SHOWN\n",
         head + "key 'PEN' = 'SLTO, SHOWN' names no item of the room" + cannot, false, false},
        {"a target of another room", "[ApplyItems]\nPEN = study:SLOT, SHOWN\n",
         head + "key 'PEN' = 'study:SLOT, SHOWN' names no item of the room" + cannot, false, false},
        {"one record of two left", "[ApplyItems]\nPEN = SLOT, SHOWN\nLOOSE = NOWHERE\n",
         head + "key 'LOOSE' = 'NOWHERE' names no item of the room: the room plays without it", true, true},
        {"a shown item naming no item", "[ApplyItems]\nPEN = SLOT, SHWON\n",
         head + "key 'PEN' = 'SLOT, SHWON' names no item of the room" + cannot, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        rooms.ClearRooms();
        log.clear();
        CountingPutRoom& room = putRoom(std::string(kItemsToPut) + r.apply + kDoubleHints);
        EXPECT_EQ(countLogged(r.line), 1) << log;
        EXPECT_EQ(countLogged("section [ApplyItems]"), 1) << log;
        ASSERT_TRUE(room.PickItemToCursor(room.GetItem("PEN")));
        frame(room, cx(1), kY + 5);
        clickOn(room, cx(1), kY + 5);
        EXPECT_EQ(room.GetItem("SHOWN")->IsVisible(), r.shows);
        if (r.puts) {
            EXPECT_EQ(room.GetCursorItem(), nullptr);
            continue;
        }
        EXPECT_EQ(room.GetCursorItem(), room.GetItem("PEN"));
        clickOn(room, 300, 200, 1);
        EXPECT_EQ(room.GetCursorItem(), nullptr);
        EXPECT_EQ(at(room, "PEN").x, 10.0f);
    }
}

TEST_F(PutItemsTest, DroppedOnItsTargetTheItemShowsItsItemElsewhereItGoesHome) {
    struct Case {
        const char* what;
        int box;              // where the pen is dropped (-1: an empty spot)
        bool shownInInventory;
        bool penHome;
        bool shown, shown2;
        int clears;  // a put clears the mouse once; going home clears it again
    };
    const Case cases[] = {
        {"wrong item", 3, false, true, false, false, 2},
        {"empty spot", -1, false, true, false, false, 2},
        {"its target", 1, false, false, true, false, 1},
        {"its target given a second time", 2, false, true, false, false, 2},
        {"shown item in the inventory", 1, true, false, false, false, 1},
    };
    CountingPutRoom& room = putRoom();
    CSpyItem* pen = room.GetItem("PEN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room.Reset();
        room.Enter(nullptr);
        if (c.shownInInventory) room.GetItem("SHOWN")->SetInInventory(true);
        ASSERT_TRUE(room.PickItemToCursor(pen));
        room.clears = 0;
        const int x = c.box < 0 ? 300 : cx(c.box);
        frame(room, x, kY + 5);
        ASSERT_NE(at(room, "PEN").x, 10.0f);
        clickOn(room, x, kY + 5);
        EXPECT_EQ(room.GetCursorItem(), nullptr);
        EXPECT_EQ(room.clears, c.clears);
        EXPECT_EQ(pen->IsVisible(), c.penHome);
        if (c.penHome) {
            EXPECT_EQ(at(room, "PEN").x, 10.0f);
        }
        EXPECT_EQ(room.GetItem("SHOWN")->IsVisible(), c.shown);
        EXPECT_EQ(room.GetItem("SHOWN2")->IsVisible(), c.shown2);
    }
}

// A right click sends an item of the list home and takes the click; an item not on the list stays
// on the mouse.
TEST_F(PutItemsTest, RightClickSendsListedItemsHome) {
    CountingPutRoom& room = putRoom();
    ASSERT_EQ(room.GetReturnList().size(), 1u);  // NOPE names no item
    ASSERT_TRUE(room.PickItemToCursor(room.GetItem("PEN")));
    clickOn(room, 300, 200, 1);
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_TRUE(room.GetItem("PEN")->IsVisible());
    EXPECT_EQ(at(room, "PEN").x, 10.0f);

    ASSERT_TRUE(room.PickItemToCursor(room.GetItem("LOOSE")));
    clickOn(room, 300, 200, 1);
    EXPECT_EQ(room.GetCursorItem(), room.GetItem("LOOSE"));
    // A put record is made only when the carried item and its target exist.
    EXPECT_EQ(room.GetPutList().size(), 1u);
}

TEST_F(PutItemsTest, SolveShowsAndHidesTheWinListsAndHintsTakeTheirPartner) {
    CountingPutRoom& room = putRoom();
    room.GetPropertys().canSolve = true;
    log.clear();
    room.Solve();
    EXPECT_TRUE(room.GetItem("PRIZE")->IsVisible());
    EXPECT_FALSE(room.GetItem("WRONG")->IsVisible());
    EXPECT_EQ(room.GetSolveCount(), 1);
    // GHOST was told at load and left out of the list: solving looks for nothing that is not there.
    EXPECT_EQ(log.find("GHOST"), std::string::npos) << log;

    ASSERT_TRUE(room.StartHintForItem("SLOT"));
    EXPECT_EQ(room.GetActiveHints().size(), 2u);
    EXPECT_EQ(room.GetActiveHints().count(room.GetItem("SLOT2")), 1u);
    room.StopHintForItem(room.GetItem("SLOT"));
    room.StopHintForItem(room.GetItem("SLOT2"));
    ASSERT_TRUE(room.StartHintForItem("SLOT2"));
    EXPECT_EQ(room.GetActiveHints().size(), 1u);
}

// ---- coffee

// CUP (box 0) fills T1 (box 1) and T2 (box 2) of the group "pots"; a full target shows R1 or R2
// (boxes 3, 4) and T1 its animation items T1_anim and T1_anim1 (boxes 5, 6); HOMER (a 12 x 12
// picture at 220, 10) returns home when dropped there; OTHER is box 9.
class CoffeeTest : public CarryTest {
protected:
    static constexpr const char* kSettings =
        "[AutoHotSpotAndReturn]\nHOMER = 1\n = 1\n"
        "[Settings]\nCoffeCup = CUP\nCupGroupName = pots\nFillCupTime = 1.0\nAngleDelta = 2\nsnd_fill_cup = fill\n"
        "Animation = _anim\n";

    cCoffeRoom& coffeeRoom(const std::string& ext = kSettings) {
        addSound("fill");
        addSound("ding");
        addPicture("ghost", box(12, 12, 0, 0, 12, 12));
        return playRoom<cCoffeRoom>(
            row({"CUP", "T1", "T2", "R1", "R2", "T1_anim", "T1_anim1"}) + boxes({{"OTHER", 280, 10, 20, 20}}) +
                "[HOMER]\nClass = image\nImage = ghost\nX = 220\nY = 10\n",
            itemsIni({{"CUP", "IsQuestItem = Cursor\n"},
                      {"T1", "Group = pots\nUsedItem = R1\n"},
                      {"T2", "Group = pots\nUsedItem = R2\n"},
                      {"R1", "Visible = 0\nIsQuestItem = Inventory\n"},
                      {"R2", "Visible = 0\nIsQuestItem = Inventory\n"},
                      {"T1_anim", "Visible = 0\nSoundOnPlayAnim = ding\n"},
                      {"T1_anim1", "Visible = 0\n"},
                      {"HOMER", "IsQuestItem = Cursor\nSoundOnPlayAnim = ding\nIsWinItem = Examine\n"},
                      {"OTHER", ""}}),
            ext);
    }
    std::string progress(CRoomBase& room, const char* target) { return room.GetItem(target)->GetUserData(); }
};

// A settings section missing: one line naming it; without the home list the cup still fills a
// target; without the settings the room plays on the shelf's own (its cup and mugs, which this room
// has not), so no target fills.
TEST_F(CoffeeTest, MissingSectionsAreToldOnceAndTheRoomPlaysOrIsToldUnplayable) {
    struct Row {
        const char* section;
        const char* ext;
        const char* line;
        bool fills;
    };
    const Row rows[] = {
        {"AutoHotSpotAndReturn", "[Settings]\nCoffeCup = CUP\nCupGroupName = pots\nFillCupTime = 1.0\nAngleDelta = 2\n",
         "CoffeRoom. Room 'hall', no section [AutoHotSpotAndReturn]: the room plays on its defaults", true},
        {"Settings", "[AutoHotSpotAndReturn]\nHOMER = 1\n",
         "CoffeRoom. Room 'hall', no section [Settings]: the room plays on its defaults", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.section);
        rooms.ClearRooms();
        log.clear();
        cCoffeRoom& room = coffeeRoom(r.ext);
        room.Reset();
        room.Enter(nullptr);
        EXPECT_EQ(countLogged(r.line), 1) << log;
        EXPECT_EQ(countLogged("no section ["), 1) << log;
        EXPECT_FALSE(logged("the room has no cup"));
        ASSERT_TRUE(room.PickItemToCursor(room.GetItem("CUP")));
        frame(room, cx(1), kY);
        for (int i = 0; i < 4; ++i) press(room, cx(1), kY, 0, 0.4f);
        release(room, cx(1), kY);
        EXPECT_EQ(room.GetItem("R1")->IsVisible(), r.fills);
    }
}

TEST_F(CoffeeTest, PouringFillsATargetOverItsFillTime) {
    cCoffeRoom& room = coffeeRoom();
    EXPECT_FALSE(room.GetPropertys().showBadClickSigns);
    CSpyItem* cup = room.GetItem("CUP");
    aSound* fill = room.GetFillSound();
    ASSERT_NE(fill, nullptr);
    ASSERT_TRUE(room.PickItemToCursor(cup));

    // 0.4 s of pouring: 0.2 s pressed, 0.2 s held.
    frame(room, cx(1), kY);
    press(room, cx(1), kY, 0, 0.2f);
    EXPECT_TRUE(playing(fill));
    EXPECT_NEAR(cup->GetAngle(), 0.1f, 1e-6f);  // 0.2 / 2 / 1
    press(room, cx(1), kY, 0, 0.2f);
    EXPECT_EQ(progress(room, "T1"), "6.000000e-01");
    EXPECT_NEAR(cup->GetAngle(), 0.2f, 1e-6f);

    // Releasing puts the cup upright and stops the sound; the next pour starts it again.
    release(room, cx(1), kY, 0.04f);
    EXPECT_EQ(cup->GetAngle(), 0.0f);
    EXPECT_FALSE(playing(fill));
    EXPECT_EQ(progress(room, "T1"), "6.000000e-01");
    press(room, cx(1), kY, 0, 0.6f);
    EXPECT_TRUE(playing(fill));
    EXPECT_LT(std::atof(progress(room, "T1").c_str()), 0.0);
    EXPECT_FALSE(room.GetItem("R1")->IsVisible());

    // One more frame: full.
    press(room, cx(1), kY, 0, 0.04f);
    EXPECT_EQ(progress(room, "T1"), "-1");
    EXPECT_TRUE(room.GetItem("R1")->IsVisible());
    EXPECT_TRUE(room.GetItem("T1_anim")->IsVisible());
    EXPECT_TRUE(room.GetItem("T1_anim1")->IsVisible());
    EXPECT_TRUE(playing(room.GetItem("T1_anim")->GetAnimSound()));
    EXPECT_EQ(cup->GetAngle(), 0.0f);
    EXPECT_FALSE(playing(fill));
    EXPECT_EQ(room.GetCursorItem(), cup);  // T2 is still empty
    EXPECT_TRUE(progress(room, "T2").empty());

    // Clicking the full target with the cup says so.
    release(room, cx(1), kY);
    ui.message.Close();
    press(room, cx(1), kY);
    EXPECT_EQ(ui.message.GetTextId(), "MSG_FULLCUP");

    // A right click takes the cup home.
    release(room, cx(1), kY);
    clickOn(room, 300, 200, 1);
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_TRUE(cup->IsVisible());
    EXPECT_FALSE(cup->IsInInventory());
    EXPECT_EQ(at(room, "CUP").x, 10.0f);

    // Without the cup a click on a target tells whether it is full.
    struct Case {
        int box;
        const char* message;
    };
    for (const Case c : {Case{1, "MSG_FULLCUP"}, Case{2, "MSG_NOCOFECUP"}}) {
        ui.message.Close();
        clickOn(room, cx(c.box), kY);
        EXPECT_EQ(ui.message.GetTextId(), c.message) << c.box;
    }
}

// A cup that slides from one target straight onto a fresh one while pouring starts that one at the
// whole fill time.
TEST_F(CoffeeTest, SlidingOntoAFreshTargetStartsItsFullFillTime) {
    cCoffeRoom& room = coffeeRoom();
    ASSERT_TRUE(room.PickItemToCursor(room.GetCup()));
    frame(room, cx(1), kY);
    press(room, cx(1), kY, 0, 0.2f);
    ASSERT_NE(room.GetCup()->GetAngle(), 0.0f);
    press(room, cx(2), kY, 0, 0.2f);
    EXPECT_EQ(progress(room, "T2"), "8.000000e-01");
    EXPECT_EQ(progress(room, "T1"), "8.000000e-01");
}

// Every target full ends the pouring: the cup goes home; Solve fills every target and then does not
// run the room's own solve; without a cup the room solves as any room.
TEST_F(CoffeeTest, SolveFillsEveryTargetWithoutTheRoomsOwnSolve) {
    struct Case {
        const char* ext;
        int solves;
    };
    const Case cases[] = {{kSettings, 0}, {"[Settings]\nCupGroupName = pots\nFillCupTime = 1\nAngleDelta = 1\n", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solves);
        rooms.ClearRooms();
        cCoffeRoom& room = coffeeRoom(c.ext);
        room.GetPropertys().canSolve = true;
        if (room.GetCup() != nullptr) {
            ASSERT_TRUE(room.PickItemToCursor(room.GetCup()));
        }
        room.Solve();
        EXPECT_EQ(room.GetSolveCount(), c.solves);
        if (room.GetCup() == nullptr) continue;
        EXPECT_EQ(progress(room, "T1"), "-1");
        EXPECT_EQ(progress(room, "T2"), "-1");
        EXPECT_TRUE(room.GetItem("R1")->IsVisible());
        EXPECT_TRUE(room.GetItem("R2")->IsVisible());
        EXPECT_EQ(room.GetCursorItem(), nullptr);
        EXPECT_TRUE(room.GetCup()->IsVisible());
    }
}

TEST_F(CoffeeTest, HintsLeaveOutTheCupAndPointAtTargetsNotFullWithTheirItemsAvailable) {
    hero("CUP").useTo({"hall:T1"});
    cCoffeRoom& room = coffeeRoom();
    room.GetItem("R2")->SetInInventory(true);
    room.UpdateHints();
    EXPECT_EQ(room.GetHintLists()[0], (std::vector<std::string>{"T1"}));
    room.GetItem("R2")->SetInInventory(false);
    room.UpdateHints();
    EXPECT_EQ(room.GetHintLists()[0], (std::vector<std::string>{"T1", "T2"}));

    // A target filled is left out at once, and a hint running on it stops: the hints point at what
    // is left to fill.
    room.ShowHint();
    ASSERT_EQ(room.GetActiveHints().size(), 1u);
    const std::string hinted = room.GetActiveHints().begin()->first->GetKeyRef().GetItemName();
    const std::string other = hinted == "T1" ? "T2" : "T1";
    const int at = hinted == "T1" ? 1 : 2;
    ASSERT_TRUE(room.PickItemToCursor(room.GetItem("CUP")));
    frame(room, cx(at), kY);
    for (int i = 0; i < 6; ++i) press(room, cx(at), kY, 0, 0.25f);
    release(room, cx(at), kY);
    ASSERT_EQ(room.GetItem(hinted)->GetUserData(), cCoffeRoom::kFull);
    EXPECT_TRUE(room.GetActiveHints().empty());
    EXPECT_EQ(room.GetHintLists()[0], (std::vector<std::string>{other}));
    for (int i = 0; i < 3; ++i) {
        room.ShowHint();
        ASSERT_EQ(room.GetActiveHints().size(), 1u);
        EXPECT_EQ(room.GetActiveHints().begin()->first->GetKeyRef().GetItemName(), other);
        room.StopHintForItem(room.GetItem(other));
    }

    // The same hero in a plain room hints the cup.
    rooms.ClearRooms();
    CRoomBase& plain = playRoom(row({"CUP"}), itemsIni({{"CUP", "IsQuestItem = Cursor\n"}}));
    plain.UpdateHints();
    EXPECT_EQ(plain.GetHintLists()[0], (std::vector<std::string>{"CUP"}));
}

// A listed item carried over its start rectangle shows a half-transparent ghost there and goes home
// on a click; drawing the ghost changes nothing of the item.
TEST_F(CoffeeTest, HomeAreaShowsAGhostAndTakesTheItemBack) {
    cCoffeRoom& room = coffeeRoom();
    CSpyItem* homer = room.GetItem("HOMER");
    ASSERT_EQ(room.GetAutoHome().GetItems().size(), 1u);
    homer->PlayAnim(false);
    ASSERT_TRUE(room.PickItemToCursor(homer));
    aSound* sound = homer->GetAnimSound();
    ASSERT_NE(sound, nullptr);
    const bool paused = sound->isPaused();
    const bool win = homer->IsWinConditionMet();
    EXPECT_FALSE(win);

    struct Case {
        int x, y;
        bool ghost;
    };
    for (const Case c : {Case{300, 200, false}, Case{225, 15, true}, Case{231, 21, true}, Case{232, 15, false}}) {
        SCOPED_TRACE(c.x);
        frame(room, c.x, c.y);
        const aVector2 carried = homer->GetPos();
        const uint32_t colour = homer->GetColor();
        rec->calls.clear();
        room.Render();
        int ghosts = 0;
        for (const Draw& d : parseDraws(rec->lines({"draw"}))) {
            if (d.texW != 12) continue;
            ++ghosts;
            EXPECT_EQ(d.x, 220.0f);
            EXPECT_EQ(d.y, 10.0f);
            EXPECT_EQ(d.colour, cAutoHotSpotItems::kGhostColour);
        }
        EXPECT_EQ(ghosts, c.ghost ? 1 : 0);
        EXPECT_EQ(homer->GetPos().x, carried.x);
        EXPECT_EQ(homer->GetPos().y, carried.y);
        EXPECT_EQ(homer->GetColor(), colour);
        EXPECT_FALSE(homer->IsVisible());
        EXPECT_EQ(sound->isPaused(), paused);
        EXPECT_EQ(homer->IsWinConditionMet(), win);
    }

    // A click on a spot away from home keeps it on the mouse; on its home area it goes home.
    clickOn(room, cx(9), kY);
    ASSERT_EQ(room.GetCursorItem(), homer);
    clickOn(room, 225, 15);
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_TRUE(homer->IsVisible());
    EXPECT_EQ(homer->GetPos().x, 220.0f);
}

// FillCupTime and AngleDelta that are not positive or not finite are told once each, naming the
// room, the section and the key, and played on at the values the shelf ships (2 and 0.4), so the cup
// keeps a finite tilt.
TEST_F(CoffeeTest, BadFillTimeOrAngleDeltaIsTakenAsShipped) {
    const char* const values[] = {"0", "-3", "nan", "inf", "1e39", "abc", ""};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        rooms.ClearRooms();
        log.clear();
        cCoffeRoom& room = coffeeRoom(std::string("[Settings]\nCoffeCup = CUP\nCupGroupName = pots\nFillCupTime = ") +
                                      value + "\nAngleDelta = " + value + "\nsnd_fill_cup = fill\n");
        EXPECT_EQ(room.GetFillTime(), 2.0f);
        EXPECT_EQ(room.GetAngleDelta(), 0.4f);
        const std::string head = "CoffeRoom. Room 'hall', section [Settings] ";
        for (const char* key : {"FillCupTime", "AngleDelta"}) {
            EXPECT_EQ(countLogged(head + "key '" + key + "'") + countLogged(head + "has no value for key '" + key + "'"), 1)
                << key << log;
        }
        ASSERT_TRUE(room.PickItemToCursor(room.GetCup()));
        frame(room, cx(1), kY);
        press(room, cx(1), kY, 0, 0.04f);
        press(room, cx(1), kY, 0, 0.04f);
        EXPECT_TRUE(std::isfinite(room.GetCup()->GetAngle()));
        EXPECT_NEAR(room.GetCup()->GetAngle(), 0.1f, 1e-6f);
        release(room, cx(1), kY);
    }
}

// A [Settings] key left out or misspelt is played on at the value the shelf's close-up ships, with one
// line naming room, section and key; the keys the section has are read as they stand.
TEST_F(CoffeeTest, AMissingSettingsKeyPlaysOnItsShippedValue) {
    struct Row {
        const char* settings;
        std::vector<std::pair<const char*, const char*>> told;  // key, the value played on
        float fillTime, angleDelta;
    };
    const Row rows[] = {
        {"CoffeCup = CUP\nCupGroupName = pots\n", {{"FillCupTime", "2"}, {"AngleDelta", "0.4"}, {"snd_fill_cup", "pour"}}, 2.0f, 0.4f},
        {"CoffeCup = CUP\nCupGroupName = pots\nFillCupTiem = 5\nAngleDelta = 2\nsnd_fill_cup = fill\n",
         {{"FillCupTime", "2"}}, 2.0f, 2.0f},
        {"CoffeCup = CUP\nCupGroupName = pots\nFillCupTime = 1\nAngleDelta = 2\nsnd_fill_cup = fill\n", {}, 1.0f, 2.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.settings);
        rooms.ClearRooms();
        log.clear();
        cCoffeRoom& room = coffeeRoom(std::string("[Settings]\n") + r.settings);
        for (const auto& [key, value] : r.told) {
            EXPECT_EQ(countLogged(std::string("CoffeRoom. Room 'hall', section [Settings] has no key '") + key +
                                  "': the room plays on its default '" + value + "'"),
                      1)
                << log;
        }
        EXPECT_EQ(countLogged("has no key '"), static_cast<int>(r.told.size())) << log;
        EXPECT_EQ(countLogged("Cannot find key"), 0) << log;
        EXPECT_FLOAT_EQ(room.GetFillTime(), r.fillTime);
        EXPECT_FLOAT_EQ(room.GetAngleDelta(), r.angleDelta);
        // The cup still fills its targets.
        ASSERT_EQ(room.GetCup(), room.GetItem("CUP"));
        ASSERT_TRUE(room.PickItemToCursor(room.GetCup()));
        frame(room, cx(1), kY);
        for (int i = 0; i < 12; ++i) press(room, cx(1), kY, 0, 0.25f);
        release(room, cx(1), kY);
        EXPECT_TRUE(room.GetItem("R1")->IsVisible());
    }
}

// Progress is written and read in the "C" locale whatever the process's locale. Without an
// installed locale that writes a decimal comma, one is compiled into a temporary folder when the
// machine has the locale sources.
TEST_F(CoffeeTest, ProgressReadsBackUnderADecimalCommaLocale) {
    // The process's locale comes back however the test ends.
    struct LocaleGuard {
        std::string saved = std::setlocale(LC_ALL, nullptr);
        ~LocaleGuard() { std::setlocale(LC_ALL, saved.c_str()); }
    } guard;
    TempDir compiled;
    std::unique_ptr<ScopedEnv> path;
    bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr || std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
    const std::string build = "localedef -i de_DE -f UTF-8 " + compiled.path() + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (!comma && std::system(build.c_str()) == 0) {
        path = std::make_unique<ScopedEnv>("LOCPATH", compiled.path());
        comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed or buildable";
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
    cCoffeRoom& room = coffeeRoom();
    ASSERT_TRUE(room.PickItemToCursor(room.GetCup()));
    frame(room, cx(1), kY);
    press(room, cx(1), kY, 0, 0.4f);
    const std::string first = progress(room, "T1");
    press(room, cx(1), kY, 0, 0.1f);
    const std::string second = progress(room, "T1");
    EXPECT_EQ(first, "6.000000e-01");
    EXPECT_EQ(second, "5.000000e-01");  // 0.6 read back, not 6
}

// Frames with an item on the moving mouse allocate nothing: the cup in the coffee room (also over
// its home area, where its ghost is drawn), the pen in the put-items room.
TEST_F(CoffeeTest, FramesWithAnItemOnTheMouseAllocateNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "no allocation counter in this build";
    std::string ext = kSettings;
    ext.replace(ext.find("HOMER = 1"), 9, "CUP = 1");
    cCoffeRoom& room = coffeeRoom(ext);
    ASSERT_TRUE(room.PickItemToCursor(room.GetCup()));
    auto run = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            frame(room, 5 + (f * 7) % 400, 5 + (f * 3) % 40, false, 1.0f / 60.0f);
            room.Render();
        }
    };
    run(80);
    // The recording device keeps one text line per draw: those are not the room's.
    const size_t before = rec->calls.size();
    rec->calls.reserve(before + 100000);
    alloc_counter::Scope scope;
    run(400);
    EXPECT_EQ(scope.count(), rec->calls.size() - before);
}

// ---- hint replacer

TEST_F(CarryTest, HintReplacerRedirectsQuestHintsToExistingItems) {
    hero("A").useTo({"hall:X"});
    hero("K").useTo({"hall:X"});
    hero("K2").useTo({"hall:X"});
    cHintReplacerRoom& room = playRoom<cHintReplacerRoom>(
        row({"A", "B", "C", "D", "X", "K", "K2"}),
        itemsIni({{"A", "IsQuestItem = Inventory\n"}, {"B", ""}, {"C", ""}, {"D", ""}, {"X", ""},
                  {"K", "IsQuestItem = Inventory\n"}, {"K2", "IsQuestItem = Inventory\n"}}),
        "[HintsReplaceList]\nA = B\nC = D\nE = NOPE\nK = \nK2 = X\n");
    EXPECT_FALSE(room.GetPropertys().showBadClickSigns);
    for (const char* dropped : {"section [HintsReplaceList] key 'E' names no item of the room: the room plays without it",
                                "section [HintsReplaceList] has no value for key 'K': the room plays without it"}) {
        EXPECT_NE(log.find(dropped), std::string::npos) << dropped;
    }
    EXPECT_EQ(room.GetReplacements(), (std::map<std::string, std::string>{{"A", "B"}, {"C", "D"}, {"K2", "X"}}));
    room.GetItem("K2")->SetInInventory(true);
    room.UpdateHints();
    // A is replaced in place; K (no replacement) keeps its hint; C is no hint but available, so D is
    // added; K2 is in the inventory.
    EXPECT_EQ(room.GetHintLists()[0], (std::vector<std::string>{"B", "K", "D"}));
}

// Without its list the room is told once and hints at its own items.
TEST_F(CarryTest, HintReplacerWithoutItsListHintsItsOwnItems) {
    hero("A").useTo({"hall:X"});
    cHintReplacerRoom& room = playRoom<cHintReplacerRoom>(
        row({"A", "B", "X"}), itemsIni({{"A", "IsQuestItem = Inventory\n"}, {"B", ""}, {"X", ""}}),
        "[Other]\nA = B\n");
    room.UpdateHints();
    room.Reset();
    EXPECT_EQ(countLogged("HintReplacerRoom. Room 'hall', no section [HintsReplaceList]: the room plays on its defaults"),
              1)
        << log;
    EXPECT_TRUE(room.GetReplacements().empty());
    room.UpdateHints();
    EXPECT_EQ(room.GetHintLists()[0], (std::vector<std::string>{"A"}));
}

// ---- the factory

TEST_F(RoomTest, RoomsManagerMakesTheGenericRoomsByTheirNames) {
    struct Case {
        const char* cls;
        bool (*isIt)(CRoomBase*);
    };
    const Case cases[] = {
        {"RoomClickCounter", [](CRoomBase* r) { return dynamic_cast<cRoomClickCounter*>(r) != nullptr; }},
        {"UtilityAlarm", [](CRoomBase* r) { return dynamic_cast<cUtilityAlarm*>(r) != nullptr; }},
        {"PutItemsRoom", [](CRoomBase* r) { return dynamic_cast<cPutItemsRoom*>(r) != nullptr; }},
        {"CoffeRoom", [](CRoomBase* r) { return dynamic_cast<cCoffeRoom*>(r) != nullptr; }},
        {"HintReplacerRoom", [](CRoomBase* r) { return dynamic_cast<cHintReplacerRoom*>(r) != nullptr; }},
    };
    for (const Case& c : cases) {
        const std::string folder = root + "_Locations/Rooms/" + c.cls + "/";
        writeText(folder + "room.ini", std::string("[Room]\nClass = ") + c.cls + "\n");
        imageList(folder + "Images/", {"background"});
    }
    file_forgetDiskCache();
    log.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        ASSERT_TRUE(rooms.AddRoom(c.cls, "Inv1", std::string("gamedata:Inv1/") + c.cls + "/"));
        CRoomBase* room = rooms.GetRoom(c.cls);
        ASSERT_NE(room, nullptr);
        EXPECT_TRUE(c.isIt(room));
        EXPECT_STREQ(room->GetClassName(), c.cls);
        EXPECT_EQ(room->GetState(), ROOM_LOADING);
    }
    EXPECT_EQ(log.find("Warning, class"), std::string::npos);
    EXPECT_EQ(log.find("Not find class"), std::string::npos);
}

}  // namespace
