// The ivy wall: the hand at the cursor, spots gripped in order, crumbling spots and falls, the
// completion, hints, Solve and the room's save block.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "settings_text.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/Puzzles/ClimbIvyWall.h"
#include "alloc_counter.h"
#include "items/CSpyItem.h"

namespace {

using namespace roomtest;

class ClimbIvyWallTest : public PuzzleTest {
protected:
    // The player's click on the item's icon in the inventory's strip (laid out in the panel's
    // area): the strip gives the item under the click to the room's mouse, as the investigation
    // hands it over.
    void takeFromStrip(CRoomBase& room, const std::string& name) {
        CInventory& strip = personages.GetCurrentPersonage()->GetInventory();
        strip.SetArea(rect(190, 710, 660, 50));
        strip.Layout();
        const CSpyItem* icon = strip.GetItem(name);
        ASSERT_NE(icon, nullptr) << name << " is not in the strip";
        const int x = static_cast<int>(icon->GetPos().x) + icon->GetRoundedWidth() / 2;
        const int y = static_cast<int>(icon->GetPos().y) + icon->GetRoundedHeight() / 2;
        CSpyItem* taken = strip.TakeItemAt(x, y);
        ASSERT_EQ(taken, icon) << "the click on the icon at " << x << "," << y;
        room.SetCursorItem(taken, nullptr, nullptr);
    }
    // Five spots rising to the right: 1 safe, 2 crumbling, 3 safe, 4 crumbling, 5 safe; the safe
    // ones are the true way. Hands of 20 x 20 with their hot spot at (5, 5), hidden at the start.
    static std::string wallIni(const std::string& hands) {
        std::string ini = "[Room]\nClass = ClimbIvyWall\n[CellOptions]\nCellCount = 5\nHandPosDelta = 2 3\n" + hands;
        for (int n = 1; n <= 5; ++n) {
            const std::string i = std::to_string(n);
            ini += "[Cell_" + i + "]\nDetector = D" + i + "\nMarkerCoord = M" + i + "\n";
            ini += n % 2 == 0 ? "CrushItem = C" + i + "\n" : "TrueWay = 1\n";
        }
        return ini;
    }
    static constexpr const char* kHands =
        "HandLEFT_Free = HL_F\nHandLEFT_Busy = HL_B\nHandRIGHT_Free = HR_F\nHandRIGHT_Busy = HR_B\n";
    CClimbIvyWall& wall(const std::string& hands = kHands, bool withComplete = true) {
        std::string objects;
        std::string items;
        for (int n = 1; n <= 5; ++n) {
            const std::string i = std::to_string(n);
            const int x = 20 + 60 * (n - 1), y = 220 - 40 * (n - 1);
            objects += "[C" + i + "]\nClass = object\nX = " + std::to_string(x) + "\nY = " + std::to_string(y) +
                       "\nWidth = 30\nHeight = 30\n";
            objects += "[D" + i + "]\nClass = object\nX = " + std::to_string(x) + "\nY = " + std::to_string(y) +
                       "\nWidth = 30\nHeight = 30\n";
            objects += "[M" + i + "]\nClass = object\nX = " + std::to_string(x + 10) + "\nY = " + std::to_string(y + 10) +
                       "\nWidth = 2\nHeight = 2\n";
            if (n % 2 == 0) items += "[C" + i + "]\nObject = C" + i + "\n";
            items += "[D" + i + "]\nObject = D" + i + "\n[M" + i + "]\nObject = M" + i + "\nVisible = 0\n";
        }
        objects += boxes({{"HL_F", 330, 250, 20, 20}, {"HL_B", 330, 250, 20, 20}, {"HR_F", 360, 250, 20, 20},
                          {"HR_B", 360, 250, 20, 20}, {"#N_SPOTS_DIAGRAM", 300, 20, 20, 20}});
        if (withComplete) objects += boxes({{"PUZZLE_COMPLETE", 150, 20, 100, 30}});
        for (const char* hand : {"HL_F", "HL_B", "HR_F", "HR_B"}) {
            items += std::string("[") + hand + "]\nObject = " + hand + "\nIsQuestItem = OnlyCursor\nVisible = 0\nCursorHotSpot = 5, 5\n";
        }
        if (withComplete) items += "[PUZZLE_COMPLETE]\nObject = PUZZLE_COMPLETE\nVisible = 0\n";
        items += "[#N_SPOTS_DIAGRAM]\nObject = #N_SPOTS_DIAGRAM\nIsQuestItem = Inventory\nVisible = 0\n";
        writePuzzleRoom("Wall", wallIni(hands), objects, items, "",
                        "MSG_WARNING1 \"Careful!\"\nMSG_WARNING2 \"Again!\"\nPUZ_HINT1 \"Climb the safe spots.\"\n");
        sounds("Wall", {"ivy_climb", "ivy_almost_fall"});
        panel();
        CClimbIvyWall& room = addPuzzle<CClimbIvyWall>("Wall");
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }
    // A frame as the game runs it: the room's frame, then its drawing of the cursor.
    void tick(CClimbIvyWall& room, int x, int y, bool down = false, float dt = 0.04f) {
        frame(room, x, y, down, dt);
        room.RenderCursorItem();
    }
    static std::pair<int, int> centre(const CSpyItem* item) {
        const aVector2 p = item->GetPos();
        return {static_cast<int>(p.x + item->GetWidth() / 2), static_cast<int>(p.y + item->GetHeight() / 2)};
    }
    // The mouse brought over the spot, pressed and released there.
    void grip(CClimbIvyWall& room, int spot) {
        const auto [x, y] = centre(room.GetItem("D" + std::to_string(spot)));
        tick(room, x, y);
        tick(room, x, y, true);
        tick(room, x, y, false, 0.0f);
    }
    // Idle frames (the mouse outside the room) until the predicate holds.
    template <class Pred>
    bool wait(CClimbIvyWall& room, Pred done, int limit = 200, float dt = 0.04f) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            tick(room, 0, 0, false, dt);
        }
        return done();
    }
    static std::vector<bool> used(const CClimbIvyWall& room) {
        std::vector<bool> u;
        for (const auto& cell : room.GetCells()) u.push_back(cell.used);
        return u;
    }
    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    // The hand and the spot done: the fall over, the hand faded in.
    bool settle(CClimbIvyWall& room) {
        return wait(room, [&] { return room.GetFallState() == 0 && room.GetFader().GetCount() == 0; });
    }
    // The room's record written field by field: the cells as the room holds them (the first naming
    // `firstDetector`), the flags all clear but the active hand's and the input's, the fall state and
    // the last hand given.
    static std::vector<uint8_t> block(CClimbIvyWall& room, int32_t fallState, const CSpyItem* lastHand,
                                      const char* firstDetector = "D1", bool inputEnabled = false,
                                      bool rightActive = false) {
        SaveLoadSystem system;
        aPayloadWriter out;
        room.CRoomBase::SaveSelf(system, out);
        bool first = true;
        for (const auto& cell : room.GetCells()) {
            CRoomBase::SaveItemRef(out, first ? room.GetItem(firstDetector) : cell.detector);
            CRoomBase::SaveItemRef(out, cell.marker);
            CRoomBase::SaveItemRef(out, cell.crushItem);
            out.writeFlag(cell.trueWay);
            out.writeFlag(cell.used);
            first = false;
        }
        out.writeFlag(rightActive);
        out.writeFlag(inputEnabled);
        for (int i = 0; i < 3; ++i) out.writeFlag(false);
        CRoomBase::SaveItemRef(out, nullptr);
        out.writeInt(fallState);
        CRoomBase::SaveItemRef(out, nullptr);
        CRoomBase::SaveItemRef(out, lastHand);
        out.writeFloat(2.0f);
        room.GetFader().Save(out, &room);
        out.writeFlag(false);
        return std::vector<uint8_t>(out.data(), out.data() + out.position());
    }
    // The hand items shown.
    static int handsShown(CClimbIvyWall& room) {
        int n = 0;
        for (const char* hand : {"HL_F", "HL_B", "HR_F", "HR_B"}) n += room.GetItem(hand)->IsVisible() ? 1 : 0;
        return n;
    }
};

// The order rule: a spot beyond the next safe spot is refused with the sign at its centre; a safe
// spot passes over the crumbling ones before it; a used spot does nothing.
TEST_F(ClimbIvyWallTest, SpotsAreGrippedInOrder) {
    CClimbIvyWall& room = wall();
    const struct {
        const char* name;
        std::vector<int> spots;
        std::vector<bool> used;
        int refused;
    } cases[] = {
        {"the first safe spot", {1}, {true, false, false, false, false}, 0},
        {"the crumbling spot before it", {2}, {false, true, false, false, false}, 0},
        {"the safe spot after it", {3}, {false, false, false, false, false}, 1},
        {"the first, then the next safe one", {1, 3}, {true, true, true, false, false}, 0},
        {"a used spot", {1, 3, 2}, {true, true, true, false, false}, 0},
        {"two ahead after the first", {1, 5}, {true, false, false, false, false}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart(room);
        const size_t signs = room.GetBadClickSigns().size();
        for (int spot : c.spots) {
            grip(room, spot);
            settle(room);
        }
        EXPECT_EQ(used(room), c.used);
        ASSERT_EQ(room.GetBadClickSigns().size(), signs + static_cast<size_t>(c.refused));
        if (c.refused != 0) {
            const auto [x, y] = centre(room.GetItem("D" + std::to_string(c.spots.back())));
            const aImage& sign = room.GetBadClickImage();
            EXPECT_EQ(room.GetBadClickSigns().back().x, static_cast<float>(x - static_cast<int>(sign.GetWidth() / 2)));
            EXPECT_EQ(room.GetBadClickSigns().back().y, static_cast<float>(y - static_cast<int>(sign.GetHeight() / 2)));
            EXPECT_TRUE(room.GetItem("D" + std::to_string(c.spots.back()))->IsVisible());
        }
    }
}

// The hand at the cursor: "Free" away from a free spot, "Busy" (gripping) over one, at the mouse
// less its hot spot; the hands take turns after each safe spot, and the hand to move next leaves the
// wall. A hand without its "Busy" item draws no hand and takes no click.
TEST_F(ClimbIvyWallTest, TheHandsTakeTurnsAtTheCursor) {
    CClimbIvyWall& room = wall();
    tick(room, room.GetPos().x + 390, room.GetPos().y + 10);
    EXPECT_EQ(room.GetCursorHand(), room.GetItem("HL_F"));
    EXPECT_EQ(room.GetItem("HL_F")->GetPos().x, room.GetPos().x + 385);
    const auto [x, y] = centre(room.GetItem("D1"));
    tick(room, x, y);
    EXPECT_EQ(room.GetCursorHand(), room.GetItem("HL_B"));
    EXPECT_EQ(room.GetItem("HL_B")->GetPos().y, static_cast<float>(y - 5));

    grip(room, 1);
    EXPECT_TRUE(room.IsRightActive());
    EXPECT_FALSE(room.GetItem("D1")->IsVisible());
    const aVector2 m1 = room.GetItem("M1")->GetPos();
    EXPECT_EQ(room.GetItem("HL_B")->GetPos().x, m1.x + 2);
    EXPECT_EQ(room.GetItem("HL_B")->GetPos().y, m1.y + 3);
    EXPECT_TRUE(room.GetItem("HL_B")->IsVisible());
    EXPECT_FALSE(room.GetItem("HR_B")->IsVisible());
    settle(room);
    tick(room, x, y);
    EXPECT_EQ(room.GetCursorHand(), room.GetItem("HR_F")) << "over a used spot";
    grip(room, 3);
    EXPECT_FALSE(room.IsRightActive());
    EXPECT_TRUE(room.GetItem("HR_B")->IsVisible());
    EXPECT_FALSE(room.GetItem("HL_B")->IsVisible()) << "the left hand leaves the wall";

    for (const char* hands : {"HandLEFT_Free = HL_F\nHandRIGHT_Free = HR_F\nHandRIGHT_Busy = HR_B\n",
                              "HandLEFT_Free = HL_F\nHandLEFT_Busy = HL_B\nHandRIGHT_Free = HR_F\n"}) {
        SCOPED_TRACE(hands);
        rooms.ClearRooms();
        CClimbIvyWall& lame = wall(hands);
        tick(lame, x, y);
        EXPECT_EQ(lame.GetCursorHand(), nullptr);
        grip(lame, 1);
        EXPECT_FALSE(lame.GetCells()[0].used);
        EXPECT_TRUE(lame.GetItem("D1")->IsVisible());
    }
}

// A crumbling spot: the hand grips it, the spot crumbles away, the first fall warns with
// "MSG_WARNING1" and every later one with "MSG_WARNING2" until the next reset; the hand falls by its
// speed each frame and fades out over 0.8 s, and then input returns. The completion waits while a
// placed hand still fades in.
TEST_F(ClimbIvyWallTest, FallsWarnAndTheHandFallsAndFades) {
    CClimbIvyWall& room = wall();
    grip(room, 2);
    EXPECT_EQ(room.GetFallState(), 1);
    EXPECT_FALSE(room.IsInputEnabled());
    CSpyItem* hand = room.GetLastHand();
    ASSERT_EQ(hand, room.GetItem("HL_B"));
    EXPECT_TRUE(room.GetFader().IsFading(hand));
    ASSERT_TRUE(wait(room, [&] { return room.GetFallState() == 2; }));
    EXPECT_TRUE(room.GetFader().IsFading(room.GetItem("C2")));
    EXPECT_EQ(ui.message.GetTextId(), "MSG_WARNING1");
    ui.message.Close();

    // The speed grows by 10 per second and the hand moves down by it each frame.
    EXPECT_NEAR(room.GetFallSpeed(), 0.4f, 1e-4f);
    for (float speed : {0.8f, 1.2f}) {
        EXPECT_FALSE(room.GetFader().IsFading(hand)) << "no fade before the speed exceeds 1";
        const float y = hand->GetPos().y;
        tick(room, 0, 0, false, 0.04f);
        EXPECT_NEAR(room.GetFallSpeed(), speed, 1e-4f);
        EXPECT_NEAR(hand->GetPos().y - y, speed, 1e-4f) << "pixels per frame, whatever the frame's time";
    }
    EXPECT_TRUE(room.GetFader().IsFading(hand));
    float seconds = 0.0f;
    ASSERT_TRUE(wait(room, [&] { return !hand->IsVisible() || (seconds += 0.01f) > 2.0f; }, 300, 0.01f));
    EXPECT_NEAR(seconds, 0.8f, 0.03f) << "the fade-out";
    EXPECT_FALSE(room.GetItem("C2")->IsVisible());
    tick(room, 0, 0);
    EXPECT_EQ(room.GetFallState(), 0);
    EXPECT_TRUE(room.IsInputEnabled());
    EXPECT_FALSE(room.IsRightActive()) << "the same hand tries again";

    grip(room, 1);
    grip(room, 3);
    grip(room, 4);
    ASSERT_TRUE(wait(room, [&] { return room.GetFallState() == 2; }));
    EXPECT_EQ(ui.message.GetTextId(), "MSG_WARNING2");
    ui.message.Close();
    settle(room);
    grip(room, 5);
    tick(room, 0, 0);
    EXPECT_FALSE(room.GetItem("PUZZLE_COMPLETE")->IsVisible()) << "the hand still fades in";
    ASSERT_TRUE(wait(room, [&] { return room.GetItem("PUZZLE_COMPLETE")->IsVisible(); }, 20));

    restart(room);
    grip(room, 2);
    ASSERT_TRUE(wait(room, [&] { return room.GetFallState() == 2; }));
    EXPECT_EQ(ui.message.GetTextId(), "MSG_WARNING1") << "after a reset";
}

// Every spot used: "PUZZLE_COMPLETE" shows, the diagram is taken from the inventory or from the
// cursor, the solve switch clears and the Solve panel hides.
TEST_F(ClimbIvyWallTest, TheClimbCompletesAndTakesTheDiagram) {
    CClimbIvyWall& room = wall();
    CSpyItem* diagram = room.GetItem("#N_SPOTS_DIAGRAM");
    for (bool onCursor : {false, true}) {
        SCOPED_TRACE(onCursor ? "on the cursor" : "in the inventory");
        restart(room);
        ui.panel.pSolveBtnPanel->SetVisible(true);
        room.Services().AddToInventory(diagram);
        ASSERT_TRUE(room.Services().InventoryHasItem("#N_SPOTS_DIAGRAM"));
        for (int spot : {1, 3}) {
            grip(room, spot);
            settle(room);
        }
        grip(room, 5);
        if (onCursor) {
            takeFromStrip(room, "#N_SPOTS_DIAGRAM");
            ASSERT_EQ(room.GetCursorItem(), diagram);
        }
        ASSERT_TRUE(wait(room, [&] { return room.GetItem("PUZZLE_COMPLETE")->IsVisible(); }, 20));
        EXPECT_FALSE(room.Services().InventoryHasItem("#N_SPOTS_DIAGRAM"));
        EXPECT_EQ(room.GetCursorItem(), nullptr);
        EXPECT_FALSE(room.GetPropertys().canSolve);
        EXPECT_FALSE(solveShown());
        EXPECT_FALSE(room.IsInputEnabled());
        EXPECT_FALSE(room.IsHintAvailable());
        ASSERT_TRUE(wait(room, [&] { return !room.GetItem("HR_B")->IsVisible(); }, 20)) << "the last hand fades out";
    }
    expectNoErrorLines();
}

// The first hint only says "PUZ_HINT1"; then the first visible spot of the true way flashes; with
// none left, the hint the panel took is given back.
TEST_F(ClimbIvyWallTest, HintsTextFirstThenTheTrueWay) {
    CClimbIvyWall& room = wall();
    ui.panel.SetHintsCount(5);
    ASSERT_TRUE(room.IsHintAvailable());
    hint(room);
    EXPECT_EQ(ui.message.GetTextId(), "PUZ_HINT1");
    EXPECT_TRUE(room.GetActiveHints().empty());
    EXPECT_EQ(ui.panel.GetHintsCount(), 4);
    ui.message.Close();
    hint(room);
    ASSERT_EQ(room.GetActiveHints().size(), 1u);
    EXPECT_EQ(room.GetActiveHints().begin()->first, room.GetItem("D1"));
    wait(room, [&] { return room.GetActiveHints().empty(); });
    grip(room, 1);
    settle(room);
    hint(room);
    ASSERT_EQ(room.GetActiveHints().size(), 1u);
    EXPECT_EQ(room.GetActiveHints().begin()->first, room.GetItem("D3")) << "not the crumbling spot";
    wait(room, [&] { return room.GetActiveHints().empty(); });
    EXPECT_EQ(ui.panel.GetHintsCount(), 2);

    room.GetItem("D3")->SetVisible(false);
    room.GetItem("D5")->SetVisible(false);
    hint(room);
    EXPECT_TRUE(room.GetActiveHints().empty());
    EXPECT_EQ(ui.panel.GetHintsCount(), 2) << "nothing to point at costs nothing";
}

// Solve completes the climb in the next frames and hides every hand.
TEST_F(ClimbIvyWallTest, SolveCompletesInTheNextFrames) {
    CClimbIvyWall& room = wall();
    grip(room, 1);
    solve(room);
    EXPECT_EQ(room.GetSolveCount(), 1);
    for (const char* hand : {"HL_F", "HL_B", "HR_F", "HR_B"}) EXPECT_FALSE(room.GetItem(hand)->IsVisible()) << hand;
    EXPECT_EQ(used(room), std::vector<bool>(5, true));
    ASSERT_TRUE(wait(room, [&] { return room.GetItem("PUZZLE_COMPLETE")->IsVisible(); }, 20));
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
}

// A save mid-fall loads into the same fall, and the hand finishes it.
TEST_F(ClimbIvyWallTest, ASaveMidFallRoundTripsAndTheFallEnds) {
    CClimbIvyWall& room = wall();
    grip(room, 1);
    settle(room);
    grip(room, 2);
    ASSERT_TRUE(wait(room, [&] { return room.GetFallState() == 2 && room.GetFallSpeed() > 1.5f; }));
    const float y = room.GetLastHand()->GetPos().y;
    CClimbIvyWall& loaded = expectSaveRoundTrip<CClimbIvyWall>();
    EXPECT_EQ(loaded.GetFallState(), 2);
    EXPECT_EQ(loaded.GetItemManager().GetItemAt(loaded.GetItemManager().GetItemCount() - 1), loaded.GetLastHand())
        << "the falling hand is drawn on top";
    ASSERT_EQ(loaded.GetLastHand(), loaded.GetItem("HR_B"));
    EXPECT_EQ(loaded.GetLastHand()->GetPos().y, y);
    EXPECT_TRUE(loaded.GetFader().IsFading(loaded.GetLastHand()));
    ASSERT_TRUE(wait(loaded, [&] { return loaded.GetFallState() == 0; }));
    EXPECT_TRUE(loaded.IsInputEnabled());
    EXPECT_TRUE(loaded.IsRightActive());
    EXPECT_EQ(used(loaded), (std::vector<bool>{true, true, false, false, false}));
    expectNoErrorLines();
}

// Blocks that do not fit the room are refused and the room reset: a cell naming another detector,
// a fall without a hand to fall, a fall state out of range, a last hand that is no hand.
TEST_F(ClimbIvyWallTest, DamagedBlocksAreRefusedAndResetTheWall) {
    CClimbIvyWall& room = wall();
    grip(room, 1);
    settle(room);
    const auto record = [&](int32_t fallState, const CSpyItem* lastHand, const char* firstDetector) {
        return block(room, fallState, lastHand, firstDetector);
    };
    CSpyItem* hand = room.GetItem("HL_B");
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool refused;
    } cases[] = {
        {"a fall with its hand", record(2, hand, "D1"), false},
        {"a cell naming another detector", record(0, nullptr, "D2"), true},
        {"a fall without a hand", record(2, nullptr, "D1"), true},
        {"fall state 3", record(3, hand, "D1"), true},
        {"a last hand that is no hand", record(0, room.GetItem("M1"), "D1"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart(room);
        grip(room, 1);
        settle(room);
        log.clear();
        EXPECT_TRUE(loadRecord(room, c.bytes));
        EXPECT_EQ(log.find("CClimbIvyWall::LoadSelf(). Room 'Wall', bad save block") != std::string::npos, c.refused)
            << log;
        EXPECT_EQ(room.GetFallState(), c.refused ? 0 : 2);
        EXPECT_EQ(room.GetCells()[0].used, !c.refused) << "reset, or as saved";
        EXPECT_EQ(room.IsRightActive(), false);
    }
}

// Without "PUZZLE_COMPLETE" the room says so once, offers no hint, and still ends the climb.
TEST_F(ClimbIvyWallTest, AWallWithoutItsCompletionItemLogsOnce) {
    log.clear();
    CClimbIvyWall& room = wall(kHands, false);
    for (int f = 0; f < 1000; ++f) {
        EXPECT_FALSE(room.IsHintAvailable());
        tick(room, f % 400, 100 + f % 200);
    }
    for (int spot : {1, 3, 5}) {
        grip(room, spot);
        settle(room);
    }
    for (int f = 0; f < 10; ++f) tick(room, 0, 0);
    EXPECT_FALSE(room.IsInputEnabled());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    solve(room);
    EXPECT_EQ(count(log, "PUZZLE_COMPLETE"), 1u) << log;
}

// A block whose wall could never take a click again is refused: a grip without a hand to fall, the
// input off with no fall and spots still free. A grip with its hand loads, falls and gives the
// input back. In every case the wall then takes the next spot.
TEST_F(ClimbIvyWallTest, ABlockThatWouldLeaveTheWallDeafIsRefused) {
    CClimbIvyWall& room = wall();
    grip(room, 1);
    settle(room);
    const struct {
        const char* name;
        int32_t fallState;
        const char* lastHand;  // null: none
        bool inputEnabled;
        bool refused;
    } cases[] = {
        {"a grip with its hand", 1, "HR_B", false, false},
        {"a grip without a hand", 1, nullptr, false, true},
        {"the input off without a fall", 0, nullptr, false, true},
        {"the input on without a fall", 0, nullptr, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart(room);
        grip(room, 1);
        settle(room);
        // The right hand moves next, as after the first spot.
        const std::vector<uint8_t> bytes = block(room, c.fallState, c.lastHand != nullptr ? room.GetItem(c.lastHand) : nullptr,
                                                 "D1", c.inputEnabled, true);
        log.clear();
        EXPECT_TRUE(loadRecord(room, bytes));
        EXPECT_EQ(log.find("CClimbIvyWall::LoadSelf(). Room 'Wall', bad save block") != std::string::npos, c.refused)
            << log;
        // The continued game enters the room (a refused block left it reset, not entered).
        if (room.GetState() != ROOM_ACTIVE) room.Enter(nullptr);
        ASSERT_TRUE(settle(room));
        EXPECT_TRUE(room.IsInputEnabled());
        if (ui.message.IsVisible()) ui.message.Close();
        // The next safe spot: 3 after the saved first one, 1 after a reset.
        const int next = c.refused ? 1 : 3;
        grip(room, next);
        EXPECT_TRUE(room.GetCells()[static_cast<size_t>(next - 1)].used) << "the wall takes the click";
    }
}

// A spot pressed in the very frame the pointer comes onto it (the drawing before showed the free
// hand) is gripped by the active hand's gripping item: one hand on the wall, never a free one.
TEST_F(ClimbIvyWallTest, ASpotPressedAsThePointerArrivesIsGrippedByTheGrippingHand) {
    CClimbIvyWall& room = wall();
    const struct {
        int spot;
        const char* grips;
        const char* free;
    } steps[] = {{1, "HL_B", "HL_F"}, {3, "HR_B", "HR_F"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.spot);
        tick(room, room.GetPos().x + 390, room.GetPos().y + 10);
        ASSERT_EQ(room.GetCursorHand(), room.GetItem(s.free));
        const auto [x, y] = centre(room.GetItem("D" + std::to_string(s.spot)));
        tick(room, x, y, true);
        tick(room, x, y, false, 0.0f);
        ASSERT_TRUE(room.GetCells()[static_cast<size_t>(s.spot - 1)].used);
        EXPECT_EQ(room.GetLastHand(), room.GetItem(s.grips));
        EXPECT_TRUE(room.GetItem(s.grips)->IsVisible());
        EXPECT_FALSE(room.GetItem(s.free)->IsVisible()) << "a free hand stuck on the wall";
        settle(room);
        EXPECT_EQ(handsShown(room), 1);
    }
}

TEST_F(ClimbIvyWallTest, FramesWithoutAStateChangeAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    CClimbIvyWall& room = wall();
    grip(room, 1);
    settle(room);
    const auto [x, y] = centre(room.GetItem("D3"));
    for (int f = 0; f < 3; ++f) tick(room, x, y);
    alloc_counter::Scope scope;
    for (int f = 0; f < 1000; ++f) {
        if (f % 2 == 0) {
            tick(room, x + f % 5, y, false, 0.01f);
        } else {
            tick(room, room.GetPos().x + 390, room.GetPos().y + f % 100, false, 0.01f);
        }
    }
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace

// The gallery's wall from the committed demo: climbed from the start with one deliberate fall,
// saved and restored halfway; and solved at once. Without its [CellOptions] the wall says so once
// and plays on its defaults: its numbered cells and its own hands, climbed the same way.
TEST_F(ClimbIvyWallTest, TheGalleryWallIsClimbedToItsEnd) {
  for (const bool options : {true, false}) {
    SCOPED_TRACE(options ? "as shipped" : "without [CellOptions]");
    rooms.ClearRooms();
    copyGalleryRoom("ClimbIvyWall");
    if (!options) ASSERT_TRUE(dropSection(root + "_Locations/Puzzles/ClimbIvyWall/room.ini", "CellOptions"));
    log.clear();
    panel();
    CClimbIvyWall* room = &addPuzzle<CClimbIvyWall>("ClimbIvyWall");
    const std::string line = "ClimbIvyWall. Room 'ClimbIvyWall', no section [CellOptions]: the room plays on its defaults";
    EXPECT_EQ(countIn(log, line), options ? 0u : 1u) << "said once: " << log;
    ui.panel.pSolveBtnPanel->SetVisible(true);
    ASSERT_EQ(room->GetCells().size(), 8u);
    ASSERT_EQ(room->GetLeftHand().size(), 2u);
    ASSERT_EQ(room->GetRightHand().size(), 2u);
    const auto climb = [&](int spot) {
        const auto [x, y] = centre(room->GetItem("Spot" + std::to_string(spot)));
        tick(*room, x, y);
        ASSERT_NE(room->GetCursorHand(), nullptr);
        tick(*room, x, y, true);
        tick(*room, x, y, false, 0.0f);
        ASSERT_FALSE(room->GetItem("Spot" + std::to_string(spot))->IsVisible()) << spot;
        ASSERT_TRUE(settle(*room));
    };
    for (int spot : {1, 2, 3, 4}) climb(spot);
    EXPECT_EQ(room->GetBadClickSigns().size(), 0u);
    room = &expectSaveRoundTrip<CClimbIvyWall>();
    for (int spot : {6, 7, 8}) climb(spot);
    ASSERT_TRUE(wait(*room, [&] { return room->GetItem("PUZZLE_COMPLETE")->IsVisible(); }, 20));
    EXPECT_EQ(used(*room), std::vector<bool>(8, true));
    EXPECT_FALSE(solveShown());

    restart(*room);
    ui.panel.pSolveBtnPanel->SetVisible(true);
    solve(*room);
    ASSERT_TRUE(wait(*room, [&] { return room->GetItem("PUZZLE_COMPLETE")->IsVisible(); }, 20));
    EXPECT_FALSE(solveShown());
    // The kit has no fonts and not the game's common texts.
    expectNoErrorLines({"font 'main' not found", "String [ivy_complete] not found"});
  }
}

// Without a cell its count names the wall says so once and is climbed over the others; without its
// first cell it has no climb at all: nothing grips, nothing completes and Solve finishes nothing.
TEST_F(ClimbIvyWallTest, AWallWithoutACellSection) {
  for (const char* section : {"Cell_3", "Cell_1"}) {
    SCOPED_TRACE(section);
    const bool first = std::string(section) == "Cell_1";
    rooms.ClearRooms();
    copyGalleryRoom("ClimbIvyWall");
    ASSERT_TRUE(dropSection(root + "_Locations/Puzzles/ClimbIvyWall/room.ini", section));
    log.clear();
    panel();
    CClimbIvyWall* room = &addPuzzle<CClimbIvyWall>("ClimbIvyWall");
    const std::string line = std::string("ClimbIvyWall. Room 'ClimbIvyWall', no section [") + section + "]: the room " +
                             (first ? "cannot be played" : "plays on its defaults");
    EXPECT_EQ(countIn(log, line), 1u) << "said once: " << log;
    ui.panel.pSolveBtnPanel->SetVisible(true);
    const auto grip = [&](int spot) {
        const auto [x, y] = centre(room->GetItem("Spot" + std::to_string(spot)));
        tick(*room, x, y);
        tick(*room, x, y, true);
        tick(*room, x, y, false, 0.0f);
        return settle(*room);
    };
    if (first) {
        EXPECT_TRUE(room->GetCells().empty());
        for (int spot : {1, 3, 4, 6, 7, 8}) {
            grip(spot);
            EXPECT_TRUE(room->GetItem("Spot" + std::to_string(spot))->IsVisible()) << spot;
        }
        solve(*room);
        for (int f = 0; f < 20; ++f) tick(*room, 0, 0);
        EXPECT_FALSE(room->GetItem("PUZZLE_COMPLETE")->IsVisible());
        continue;
    }
    ASSERT_EQ(room->GetCells().size(), 7u);
    for (int spot : {1, 4, 6, 7, 8}) {
        ASSERT_TRUE(grip(spot)) << spot;
        ASSERT_FALSE(room->GetItem("Spot" + std::to_string(spot))->IsVisible()) << spot;
    }
    ASSERT_TRUE(wait(*room, [&] { return room->GetItem("PUZZLE_COMPLETE")->IsVisible(); }, 20));
    EXPECT_EQ(countIn(log, line), 1u) << log;
  }
}

// A cell's spot, its marker, or the crumbling of a spot given one, is the way the wall is climbed:
// given empty or naming no item, it is told once, the wall cannot be played, nothing grips, nothing
// completes and Solve finishes nothing.
TEST_F(ClimbIvyWallTest, ACellWithoutItsSpotMarkerOrCrumblingCannotBePlayed) {
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {{"Cell_4", "Detector", ""}, {"Cell_3", "MarkerCoord", "Marker9"}, {"Cell_5", "CrushItem", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + c.key);
    rooms.ClearRooms();
    copyGalleryRoom("ClimbIvyWall");
    const std::vector<std::string> keys = changeSectionKeys(
        root + "_Locations/Puzzles/ClimbIvyWall/room.ini", c.section,
        [&](const std::string& key, const std::string& rest) {
          return std::optional<std::string>(key == c.key ? key + "=" + c.value : key + rest);
        });
    ASSERT_NE(std::find(keys.begin(), keys.end(), c.key), keys.end());
    log.clear();
    panel();
    CClimbIvyWall* room = &addPuzzle<CClimbIvyWall>("ClimbIvyWall");
    const std::string head = std::string("ClimbIvyWall. Room 'ClimbIvyWall', section [") + c.section + "] ";
    const std::string line = *c.value == '\0'
                                 ? head + "has no value for key '" + c.key + "': the room cannot be played"
                                 : head + "key '" + c.key + "' = '" + c.value + "' names no item of the room: the room cannot be played";
    EXPECT_EQ(countIn(log, line), 1u) << "said once: " << log;
    EXPECT_TRUE(room->GetCells().empty());
    for (int spot : {1, 3}) {
      const auto [x, y] = centre(room->GetItem("Spot" + std::to_string(spot)));
      tick(*room, x, y);
      tick(*room, x, y, true);
      tick(*room, x, y, false, 0.0f);
      settle(*room);
      EXPECT_TRUE(room->GetItem("Spot" + std::to_string(spot))->IsVisible()) << spot;
    }
    solve(*room);
    for (int f = 0; f < 20; ++f) tick(*room, 0, 0);
    EXPECT_FALSE(room->GetItem("PUZZLE_COMPLETE")->IsVisible());
  }
}
