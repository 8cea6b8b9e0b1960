// The dormitory hallway: detection, the guard's patrol, clicks and doors, the night scene, being
// caught, Solve and the hint, the faults of bad data, and the room's save block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../puzzle_fixture.h"
#include "settings_text.h"
#include "Rooms/Puzzles/DormHallway.h"
#include "alloc_counter.h"
#include "geom/a_curve.h"
#include "items/CSpyItem.h"
#include "puzzle_play_fixture.h"
#include "util/a_payload.h"

namespace {

using namespace roomtest;

// The hallway of the fixture, 18 x 15 cells of 20 pixels ('#' a wall). The left part, where the
// personage starts, and the guard's part on the right meet only at row 11; row 13 holds small
// rooms behind the doors: 22 at (1, 13) is open to the hallway, 23, 50 and 24 are closed cells.
const char* const kMap[] = {
    "##################",  //
    "#........#.......#",  // 1
    "#........#.......#",  //
    "#........#.......#",  // 3
    "#........#.......#",  //
    "#........#.......#",  // 5
    "#........#.......#",  //
    "#........#.......#",  // 7
    "#........#.......#",  //
    "#........#.......#",  // 9
    "#........#.......#",  //
    "#................#",  // 11
    "#.##########.....#",  //
    "#.##.##.##.#.....#",  // 13
    "##################",
};

// A path map file: the cells (4 bits, blocked code 15) packed as literal blocks.
std::vector<uint8_t> mapFile(const char* const* rows, int w, int h) {
    std::vector<uint8_t> data = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
                                 static_cast<uint8_t>(h >> 8), 4, 15};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; x += 2) {
            const auto code = [&](int cx) -> uint8_t { return cx < w && rows[y][cx] == '#' ? 15 : 0; };
            data.push_back(static_cast<uint8_t>(code(x) << 4 | code(x + 1)));
        }
    }
    std::vector<uint8_t> file(8, 0);
    for (std::size_t i = 0; i < data.size(); i += 64) {
        const std::size_t n = std::min<std::size_t>(64, data.size() - i);
        file.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
        file.insert(file.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    const auto put32 = [&](std::size_t at, uint32_t v) {
        for (int b = 0; b < 4; ++b) file[at + static_cast<std::size_t>(b)] = static_cast<uint8_t>(v >> (8 * b));
    };
    put32(0, static_cast<uint32_t>(file.size()));
    put32(4, static_cast<uint32_t>(data.size()));
    return file;
}

std::string names(const char* prefix, int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? ", " : "") + std::string(prefix) + std::to_string(i);
    return list;
}

struct Options {
    bool night = false;
    std::string path = "[Path]\nMapSize = 18 15\nCellSize = 20\n";
    std::string doors = "22, 23, 50, 24, 25";
    std::string ws1 = "0, 2";
    bool tryAgain = true;
    bool withP2 = true;  // the personage's walking-down item
    int guardStart = 0;
    std::vector<std::string> without;  // items left out of the room
    std::vector<std::pair<std::string, std::string>> edits;  // text of "room.ini" replaced
    bool dalvorDoorOnTheFloor = false;  // Dalvor's door a door item over cell (5, 11), not off the grid
    std::vector<std::string> sections;  // sections left out of "room.ini"
};

// Door items are centred on their cell; 25 lies in the guard's part at (14, 12).
int doorCell(const std::string& door, int& y) {
    y = 13;
    if (door == "22") return 1;
    if (door == "23") return 4;
    if (door == "50") return 7;
    if (door == "24") return 10;
    y = 1;
    if (door == "26") return 2;  // a door in the top wall, by the room's upper edge
    y = 12;
    return 14;
}

// The room's files: "room.ini", its objects, its items and its texts.
struct HallFiles {
    std::string ini, objects, items, texts;
};

HallFiles hallFiles(const Options& o) {
    std::string ini = "[Room]\nClass = DormHallway\n" + o.path + "[Font]\nName = hall\n";
    ini += "[DoorInfo]\nPrefix = DOOR_\nItems = " + o.doors + "\nSize = 8 8\n";
    // Waypoints 0 (14, 3), 1 (14, 9), 2 (15, 2) and 16 (15, 10): Dalvor walks 16 to 2.
    ini += "[GuardRoute]\nWayPoints = 17\nWP0 = 14 3\nWS0 = 1\nWP1 = 14 9\nWS1 = " + o.ws1 + "\nWP2 = 15 2\nWS2 = 1\n";
    for (int i = 3; i < 16; ++i) ini += "WP" + std::to_string(i) + " = 12 5\nWS" + std::to_string(i) + " = 0\n";
    ini += "WP16 = 15 10\nWS16 = 1\n";
    ini += "[Units]\nPersStartPos = 3 3\nPersRenderDelta = 0 0\nGuardRenderDelta = 0 0\nPersZoom = 1\nGuardZoom = 1\n"
           "PersSpeed = 100\nGuardSpeed = 100\nDalvorSpeed = 20\n";
    // Without its walking-down item the personage's figures leave it out.
    std::string persFigures = names("P", 16);
    if (!o.withP2) persFigures.erase(persFigures.find(", P2,"), 4);
    ini += "PersBrisseAni = " + persFigures + "\nPersOrvelaAni = " + persFigures + "\nGuardAni = " + names("G", 8) +
           "\nGuardDalvorAni = " + names("D", 8) + "\n";
    ini += "DalvorWP = 16, 2\nGuardStartWPDay = " + std::to_string(o.guardStart) +
           "\nGuardStartWPNight = " + std::to_string(o.guardStart) +
           "\nPersSound = step_p\nGuardSound = step_g\nDalvorSound = step_d\n";
    std::string objects, items;
    const auto add = [&](const std::string& name, int x, int y, int w, int h, const std::string& extra) {
        objects += "[" + name + "]\nClass = object\nX = " + std::to_string(x) + "\nY = " + std::to_string(y) +
                   "\nWidth = " + std::to_string(w) + "\nHeight = " + std::to_string(h) + "\n";
        items += "[" + name + "]\nObject = " + name + "\n" + extra;
    };
    for (int i = 0; i < 16; ++i) {
        if (i != 2 || o.withP2) add("P" + std::to_string(i), 0, 0, 10, 10, "Visible = 0\n");
    }
    for (int i = 0; i < 8; ++i) {
        add("G" + std::to_string(i), 0, 0, 10, 10, "Visible = 0\n");
        add("D" + std::to_string(i), 0, 0, 10, 10, "Visible = 0\n");
    }
    std::vector<std::string> doorTexts;
    aOptionsFile::parseList(o.doors, doorTexts);
    for (const std::string& d : doorTexts) {
        int y = 0;
        const int x = doorCell(d, y);
        add("DOOR_" + d, x * 20 + 10, y * 20 + 10, 4, 4, "");
    }
    if (o.tryAgain) add("#N_TRYAGAIN", 370, 10, 20, 20, "IsQuestItem = Inventory\nVisible = 0\n");
    if (o.dalvorDoorOnTheFloor) add("GOTO_DALVORROOM", 100, 220, 20, 20, "Class = Door\nUseRoom = Dalvor\nVisible = 0\n");
    for (const char* hidden : {"#N_DOOROPEN", "#N_DOOR22OPEN", "#N_DOOR23OPEN", "GOTO_ROOM22", "GOTO_ROOM23",
                               "GOTO_DALVORROOM", "#N_NIGHT"}) {
        if (o.dalvorDoorOnTheFloor && std::string(hidden) == "GOTO_DALVORROOM") continue;
        if (std::find(o.without.begin(), o.without.end(), hidden) == o.without.end()) {
            add(hidden, 370, 100, 20, 20, "Visible = 0\n");
        }
    }
    for (const auto& [from, to] : o.edits) {
        const std::size_t at = ini.find(from);
        if (at != std::string::npos) ini.replace(at, from.size(), to);
    }
    add("#N_R22", 20, 260, 20, 20, "");
    add("#N_R23", 80, 260, 20, 20, "");
    if (o.night) add("IS_NIGHT", 380, 280, 4, 4, "Visible = 0\n");
    const std::string texts =
        "MSG_ORVELA_WARNING \"Careful.\"\nMSG_ORVELA_ABOUT_DALVOR \"Dalvor.\"\nMSG_ORVELA_TRY23_1 \"Not now.\"\n"
        "MSG_ORVELA_TRY23_2 \"Locked.\"\nPUZ_HINT \"Go there.\"\nNOTEBOOK_TASK2 \"Find 50.\"\n"
        "NOTEBOOK_TASK3 \"Find 23.\"\n";
    return {ini, objects, items, texts};
}

class DormHallwayTest : public PuzzleTest {
protected:
    CDormHallway& hallway(const Options& o = Options{}) {
        rooms.ClearRooms();
        watch = SoundWatch{};
        const HallFiles f = hallFiles(o);
        writePuzzleRoom("Hall", f.ini, f.objects, f.items, "", f.texts);
        for (const std::string& section : o.sections) {
            EXPECT_TRUE(dropSection(root + "_Locations/Puzzles/Hall/room.ini", section)) << section;
        }
        writeBytes(root + "_Locations/Puzzles/Hall/PathMap/dormhallway.map", mapFile(kMap, 18, 15));
        sounds("Hall", {"step_p", "step_g", "step_d", "dormhall_door_short", "dormhall_door_long"});
        addFont("hall", u"0123456789");
        // The hallway's own font, where the settings name none.
        addFont("main", u"0123456789");
        panel();
        game.personage(kHero, true).item("Hall:#N_TRYAGAIN").useTo({"NONE"});
        CDormHallway& room = addPuzzle<CDormHallway>("Hall");
        ui.panel.pSolveBtnPanel->SetVisible(true);
        for (const char* s : {"step_p", "step_g", "step_d", "dormhall_door_short", "dormhall_door_long"}) {
            watch.add(s, room.GetSound(s));
        }
        return room;
    }
    // A frame as the game runs it: the frame, then the drawing (where walkers take their positions
    // from their paths).
    int32_t frame(CRoomBase& room, int x, int y, bool down = false, float dt = 0.04f) {
        const int32_t state = PuzzleTest::frame(room, x, y, down, dt);
        room.Render();
        room.RenderCursorItem();
        return state;
    }
    // The pointer brought to the point, pressed and released there.
    int32_t click(CRoomBase& room, int x, int y) {
        frame(room, x, y, false, 0.0f);
        const int32_t state = frame(room, x, y, true);
        frame(room, x, y, false, 0.0f);
        return state;
    }
    template <class Pred>
    bool until(CRoomBase& room, Pred predicate, int limit = 500, float dt = 0.04f) {
        for (int i = 0; i < limit; ++i) {
            if (predicate()) return true;
            frame(room, 0, 0, false, dt);
        }
        return predicate();
    }
    // The screen point at the centre of a cell.
    static std::pair<int, int> cell(const CRoomBase& room, int x, int y) {
        return at(room, static_cast<float>(x * 20 + 10), static_cast<float>(y * 20 + 10));
    }
    static std::pair<int, int> cellOf(cPathWalker& w) {
        int32_t x = 0, y = 0;
        w.GetCell(x, y);
        return {x, y};
    }
    static bool visible(CRoomBase& room, const char* name) {
        const CSpyItem* item = room.GetItemManager().FindItem(name);
        return item != nullptr && item->IsVisible();
    }
    // Frames until the personage stands again (or the limit).
    bool walkEnds(CDormHallway& room, int limit = 300) {
        return until(room, [&] { return room.GetPlayer().state != CDormHallway::UNIT_WALKING; }, limit);
    }
    // The guard held where he is, out of the way.
    static void holdGuard(CDormHallway& room) { room.GetGuard().state = CDormHallway::UNIT_HELD; }
    bool labelsGone(CDormHallway& room) {
        return until(room, [&] { return room.GetLabels().GetLabels().empty(); }, 1000);
    }
    void closeMessage() {
        ui.message.Hide();
    }
};

// What the guard sees: the half in front of him (two rows behind when facing up, three columns
// behind when facing right), as far as walls allow; the line's start cell is not tested, its end
// cell is; a guard without a facing or off the map sees nothing.
TEST_F(DormHallwayTest, TheGuardSeesWhatLiesBeforeHimAsFarAsWallsAllow) {
    CDormHallway& room = hallway();
    const struct {
        const char* name;
        int guardX, guardY;
        uint32_t facing;
        int playerX, playerY;
        std::vector<std::pair<int, int>> walls;
        bool seen;
    } cases[] = {
        {"facing up, two rows below", 5, 5, cPathWalker::ANIM_STAND_UP, 5, 7, {}, true},
        {"facing up, three rows below", 5, 5, cPathWalker::ANIM_STAND_UP, 5, 8, {}, false},
        {"facing up, far ahead", 5, 8, cPathWalker::ANIM_WALK_UP, 2, 1, {}, true},
        {"facing right, three columns left", 5, 5, cPathWalker::ANIM_STAND_RIGHT, 2, 5, {}, true},
        {"facing right, four columns left", 5, 5, cPathWalker::ANIM_STAND_RIGHT, 1, 5, {}, false},
        {"facing down, three rows above", 5, 5, cPathWalker::ANIM_STAND_DOWN, 5, 2, {}, true},
        {"facing down, four rows above", 5, 5, cPathWalker::ANIM_STAND_DOWN, 5, 1, {}, false},
        {"facing left, two columns right", 5, 5, cPathWalker::ANIM_WALK_LEFT, 7, 5, {}, true},
        {"facing left, three columns right", 5, 5, cPathWalker::ANIM_WALK_LEFT, 8, 5, {}, false},
        {"a wall on the line", 5, 5, cPathWalker::ANIM_STAND_UP, 5, 7, {{5, 6}}, false},
        {"the wall of the hallway", 3, 5, cPathWalker::ANIM_STAND_RIGHT, 12, 5, {}, false},
        {"the start cell is not tested", 5, 5, cPathWalker::ANIM_STAND_UP, 5, 7, {{5, 5}}, true},
        {"the end cell is", 5, 5, cPathWalker::ANIM_STAND_UP, 5, 7, {{5, 7}}, false},
        {"no facing", 5, 5, cPathWalker::ANIM_NONE, 5, 4, {}, false},
        {"a guard off the map", -2, 5, cPathWalker::ANIM_STAND_RIGHT, 1, 5, {}, false},
    };
    for (const auto& c : cases) {
        restart(room);
        cPathWalker& guard = room.GetGuard();
        for (const auto& [x, y] : c.walls) room.GetPathMap().map.SetCell(y, x, 15);
        guard.SetAnim(c.facing == cPathWalker::ANIM_NONE ? cPathWalker::ANIM_STAND_UP : c.facing);
        if (c.facing == cPathWalker::ANIM_NONE) guard.animIndex = cPathWalker::ANIM_NONE;
        guard.SetCell(c.guardX, c.guardY);
        room.GetPlayer().SetCell(c.playerX, c.playerY);
        EXPECT_EQ(room.CanSeePlayer(), c.seen) << c.name;
        EXPECT_EQ(room.IsSeen(), c.seen) << c.name;
    }
    // A line that leaves the map is blocked there.
    const aPathfindMap& map = room.GetPathMap().map;
    EXPECT_FALSE(HasLineOfSight(1, 1, -1, 1, map, map.GetBlockedCode()));
    EXPECT_FALSE(HasLineOfSight(16, 12, 20, 12, map, map.GetBlockedCode()));
    EXPECT_TRUE(HasLineOfSight(1, 1, 8, 4, map, map.GetBlockedCode()));
}

// The patrol: from a waypoint with one next waypoint the guard always walks there; from one with
// two the choice changes between visits. Every wait lasts 1 to 3 seconds, and the hidden guard
// fades in as the first one starts.
TEST_F(DormHallwayTest, TheGuardPatrolsBetweenWaypointsAndWaits) {
    CDormHallway& room = hallway();
    cPathWalker& guard = room.GetGuard();
    ASSERT_NE(guard.currentItem, nullptr);
    EXPECT_FALSE(guard.currentItem->IsVisible());
    frame(room, 0, 0);
    EXPECT_EQ(guard.state, CDormHallway::UNIT_WAITING);
    EXPECT_TRUE(room.GetFader().IsFading(guard.currentItem));
    EXPECT_TRUE(guard.currentItem->IsVisible());

    std::vector<int32_t> visits{room.GetGuardWaypoint()};
    float waited = 0.0f;
    int waits = 0;
    for (int f = 0; f < 6000 && visits.size() < 25; ++f) {
        const uint32_t before = guard.state;
        frame(room, 0, 0, false, 0.02f);
        if (before == CDormHallway::UNIT_WAITING) waited += 0.02f;
        if (before == CDormHallway::UNIT_WAITING && guard.state != CDormHallway::UNIT_WAITING) {
            EXPECT_GE(waited, 0.98f);
            EXPECT_LE(waited, 3.06f);
            waited = 0.0f;
            ++waits;
        }
        if (guard.state == CDormHallway::UNIT_WALKING && room.GetGuardWaypoint() != visits.back()) {
            visits.push_back(room.GetGuardWaypoint());
        }
    }
    ASSERT_GE(visits.size(), 25u) << "the guard goes on walking";
    EXPECT_GE(waits, 20);
    bool toZero = false, toTwo = false;
    for (std::size_t i = 1; i < visits.size(); ++i) {
        if (visits[i - 1] != 1) {
            EXPECT_EQ(visits[i], 1) << "waypoints 0 and 2 lead only to 1";
        } else {
            toZero = toZero || visits[i] == 0;
            toTwo = toTwo || visits[i] == 2;
        }
    }
    EXPECT_TRUE(toZero && toTwo) << "from waypoint 1 both ways are taken";
    expectNoErrorLines();
}

// A click: a blocked cell leads to its free neighbour nearest the personage (ties by the fixed
// order); a blocked cell without a free neighbour, an unreachable cell, the personage's own cell and
// a point beyond the map go to the base room and nobody walks.
TEST_F(DormHallwayTest, AClickWalksToTheClickedCellOrItsNearestFreeNeighbour) {
    CDormHallway& room = hallway();
    const struct {
        const char* name;
        int fromX, fromY;
        float clickX, clickY;  // room pixels
        std::vector<std::pair<int, int>> walls;
        bool walks;
        int toX, toY;
    } cases[] = {
        {"a free cell", 3, 3, 7 * 20 + 5, 8 * 20 + 15, {}, true, 7, 8},
        {"the hallway's wall", 3, 5, 9 * 20 + 10, 5 * 20 + 10, {}, true, 8, 5},
        {"a tie goes to the first in order", 5, 7, 8 * 20 + 10, 7 * 20 + 10, {{7, 7}, {8, 7}}, true, 7, 8},
        {"no free neighbour", 3, 3, 5 * 20 + 10, 5 * 20 + 10,
         {{4, 4}, {5, 4}, {6, 4}, {4, 5}, {5, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}}, false, 3, 3},
        {"a closed room", 3, 3, 4 * 20 + 10, 13 * 20 + 10, {}, false, 3, 3},
        {"the personage's own cell", 3, 3, 3 * 20 + 2, 3 * 20 + 18, {}, false, 3, 3},
        {"beyond the map", 3, 3, 385, 50, {}, false, 3, 3},
    };
    for (const auto& c : cases) {
        restart(room);
        holdGuard(room);
        for (const auto& [x, y] : c.walls) room.GetPathMap().map.SetCell(y, x, 15);
        room.GetPlayer().SetCell(c.fromX, c.fromY);
        const auto [x, y] = at(room, c.clickX, c.clickY);
        click(room, x, y);
        EXPECT_EQ(room.GetPlayer().state == CDormHallway::UNIT_WALKING, c.walks) << c.name;
        ASSERT_TRUE(walkEnds(room)) << c.name;
        EXPECT_EQ(cellOf(room.GetPlayer()), (std::pair<int, int>{c.toX, c.toY})) << c.name;
        if (c.walks) {
            EXPECT_TRUE(cPathWalker::IsStandingAnim(room.GetPlayer().animIndex)) << c.name;
        }
    }
}

// A door by the room's upper edge shows its number inside the room, whole even at its largest;
// one lower down shows it the usual 50 pixels above its middle.
TEST_F(DormHallwayTest, DoorLabelsStayInsideTheRoom) {
    Options o;
    o.doors = "22, 23, 50, 24, 25, 26";
    CDormHallway& room = hallway(o);
    holdGuard(room);
    const float top = static_cast<float>(room.GetViewRect().y);
    const struct {
        const char* door;
        int x, y;
        float expectedY;  // in the room; negative: at least this far below its upper edge
    } cases[] = {{"26", 2, 1, -22.0f}, {"24", 10, 13, 13 * 20 + 10 - 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.door);
        room.GetPlayer().SetCell(c.x, c.y);
        frame(room, 0, 0);
        const auto& labels = room.GetLabels().GetLabels();
        ASSERT_EQ(labels.size(), 1u);
        if (c.expectedY < 0.0f) {
            EXPECT_GE(labels[0].y - top, -c.expectedY);
        } else {
            EXPECT_EQ(labels[0].y - room.GetPos().y, c.expectedY);
        }
        room.GetPlayer().SetCell(3, 3);
        ASSERT_TRUE(labelsGone(room));
    }
}

// Doors: reaching a door adds its label once; leaving and entering again makes it react again,
// unless its label still fades. Door 22 by day opens the way out.
TEST_F(DormHallwayTest, DoorsReactOnEntryAndDoor22OpensTheWayOutByDay) {
    CDormHallway& room = hallway();
    holdGuard(room);
    cPathWalker& player = room.GetPlayer();
    const auto labels = [&] { return room.GetLabels().GetLabels().size(); };
    const struct {
        const char* step;
        int x, y;
        std::size_t labels;
    } steps[] = {
        {"into door 24", 10, 13, 1}, {"staying", 10, 13, 1},   {"out", 3, 3, 1},
        {"in while it fades", 10, 13, 1}, {"out again", 3, 3, 1},
    };
    for (const auto& s : steps) {
        player.SetCell(s.x, s.y);
        frame(room, 0, 0);
        EXPECT_EQ(labels(), s.labels) << s.step;
    }
    ASSERT_TRUE(until(room, [&] { return labels() == 0; }, 1000)) << "the label fades away";
    player.SetCell(10, 13);
    frame(room, 0, 0);
    EXPECT_EQ(labels(), 1u) << "entered after the fade";
    ASSERT_EQ(room.GetDoors().size(), 5u);
    EXPECT_TRUE(room.GetDoors()[3].shown);
    EXPECT_FALSE(room.IsDone());

    // Door 22, walked to from the start.
    player.SetCell(3, 3);
    frame(room, 0, 0);
    const auto [x, y] = cell(room, 1, 13);
    click(room, x, y);
    ASSERT_TRUE(until(room, [&] { return room.IsDone(); }, 400));
    EXPECT_TRUE(visible(room, "GOTO_ROOM22"));
    EXPECT_TRUE(visible(room, "#N_DOOR22OPEN"));
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(cPathWalker::IsStandingAnim(player.animIndex));
    EXPECT_NE(std::find(watch.record.begin(), watch.record.end(), "start dormhall_door_long"), watch.record.end());
    // Done: the walk stops where it is, and clicks go to the base room.
    const aVector2 stopped = player.pos;
    const auto [fx, fy] = cell(room, 3, 3);
    click(room, fx, fy);
    for (int f = 0; f < 20; ++f) frame(room, 0, 0);
    EXPECT_EQ(player.pos.x, stopped.x);
    EXPECT_EQ(player.pos.y, stopped.y);
    expectNoErrorLines();
}

// The night: the warning about 3 seconds after the first frame; the second wait only while no
// message shows; Dalvor comes out, walks, fades and is talked about; the guard takes over. Door 23
// gives its first message once while Dalvor is there and the second once after; door 50 opens
// Dalvor's room, coming back closes it, and door 23 then ends the puzzle.
TEST_F(DormHallwayTest, TheNightSceneLeadsThroughDalvorsRoomToDoor23) {
    Options o;
    o.night = true;
    CDormHallway& room = hallway(o);
    cPathWalker& player = room.GetPlayer();
    EXPECT_TRUE(room.IsNight());
    EXPECT_TRUE(room.IsDalvorPresent());
    EXPECT_TRUE(visible(room, "#N_NIGHT"));
    EXPECT_EQ(room.GetSceneState(), 0);

    // The warning about 3 seconds after the first frame, then a wait that stands still while a
    // message shows.
    float t = 0.0f;
    ASSERT_TRUE(until(room, [&] { t += 0.04f; return room.GetSceneState() == 2; }, 200));
    EXPECT_NEAR(t, 3.0f, 0.2f);
    ASSERT_TRUE(ui.message.IsVisible());
    for (int f = 0; f < 200; ++f) frame(room, 0, 0);
    EXPECT_EQ(room.GetSceneState(), 2) << "no wait while the warning shows";
    closeMessage();
    t = 0.0f;
    ASSERT_TRUE(until(room, [&] { t += 0.04f; return room.GetSceneState() >= 3; }, 200)) << ui.message.IsVisible() << " " << room.GetSceneTimer();
    EXPECT_NEAR(t, 3.0f, 0.2f);

    // Stepping on door 23 shows its message; stepping off and on again, once the label has
    // faded, shows none.
    const auto door23ShowsItsMessageOnce = [&](const char* which) {
        player.SetCell(4, 13);
        frame(room, 0, 0);
        EXPECT_TRUE(ui.message.IsVisible()) << which;
        closeMessage();
        player.SetCell(3, 3);
        ASSERT_TRUE(labelsGone(room)) << which;
        player.SetCell(4, 13);
        frame(room, 0, 0);
        EXPECT_FALSE(ui.message.IsVisible()) << "the " << which << " message shows once";
    };

    // Door 23 while Dalvor is there: its first message, once.
    door23ShowsItsMessageOnce("first");
    EXPECT_EQ(room.GetLabels().GetLabels().size(), 1u) << "the door reacted";
    player.SetCell(3, 3);

    // Dalvor's door fades in with him, he walks his path and fades out.
    ASSERT_TRUE(until(room, [&] { return room.GetSceneState() == 5; }, 200));
    EXPECT_EQ(room.GetGuard().state, CDormHallway::UNIT_SCRIPTED);
    ASSERT_TRUE(until(room, [&] { return room.GetSceneState() == 8; }, 400));
    EXPECT_TRUE(ui.message.IsVisible()) << "the message about Dalvor";
    EXPECT_FALSE(room.GetGuard().currentItem != nullptr && room.GetGuard().currentItem->IsVisible());
    closeMessage();
    ASSERT_TRUE(until(room, [&] { return room.GetSceneState() == CDormHallway::kFreePlay; }, 10));
    EXPECT_FALSE(room.IsDalvorPresent());
    EXPECT_EQ(room.GetGuardWaypoint(), 0);
    holdGuard(room);

    // Door 23 again: its second message, once.
    door23ShowsItsMessageOnce("second");
    EXPECT_FALSE(visible(room, "#N_DOOR23OPEN"));

    // Door 50 opens Dalvor's room.
    player.SetCell(7, 13);
    frame(room, 0, 0);
    frame(room, 0, 0);
    EXPECT_TRUE(room.IsSceneDone());
    EXPECT_TRUE(visible(room, "#N_DOOROPEN"));
    EXPECT_TRUE(visible(room, "GOTO_DALVORROOM"));
    // Back from it: his door closes.
    room.Leave();
    room.Enter(nullptr);
    ASSERT_TRUE(until(room, [&] { return !visible(room, "#N_DOOROPEN"); }, 100));
    // Door 23 ends the puzzle.
    player.SetCell(3, 3);
    ASSERT_TRUE(labelsGone(room));
    player.SetCell(4, 13);
    frame(room, 0, 0);
    frame(room, 0, 0);
    EXPECT_TRUE(visible(room, "#N_DOOR23OPEN"));
    EXPECT_TRUE(visible(room, "GOTO_ROOM23"));
    EXPECT_TRUE(room.IsDone());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    expectNoErrorLines();
}

// Caught: both stop and face each other; the try-again item shows once the talk is over, clicks
// go to the base room until it is picked, and the pick puts both back to their start.
TEST_F(DormHallwayTest, ACaughtPersonageStartsAgainWithTheTryAgainItem) {
    CDormHallway& room = hallway();
    cPathWalker& player = room.GetPlayer();
    cPathWalker& guard = room.GetGuard();
    player.SetCell(14, 6);  // below the guard at (14, 3), who faces down
    ASSERT_TRUE(until(room, [&] { return room.IsDialogRunning() || visible(room, "#N_TRYAGAIN"); }, 10));
    EXPECT_EQ(player.state, CDormHallway::UNIT_HELD);
    EXPECT_EQ(guard.state, CDormHallway::UNIT_HELD);
    EXPECT_EQ(player.animIndex, cPathWalker::ANIM_STAND_UP);
    EXPECT_EQ(guard.animIndex, cPathWalker::ANIM_STAND_DOWN);
    ASSERT_TRUE(until(room, [&] { return visible(room, "#N_TRYAGAIN"); }, 10));
    // Clicks go to the base room; nobody moves.
    const auto [x, y] = cell(room, 14, 8);
    click(room, x, y);
    for (int f = 0; f < 50; ++f) frame(room, 0, 0);
    EXPECT_EQ(cellOf(player), (std::pair<int, int>{14, 6}));
    EXPECT_EQ(guard.state, CDormHallway::UNIT_HELD);
    // The pick.
    const auto [tx, ty] = at(room, 380, 20);
    click(room, tx, ty);
    ASSERT_TRUE(until(room, [&] { return room.GetState() == ROOM_PICKED; }, 50)) << room.GetState() << " focused " << (room.GetFocusedItem() ? room.GetFocusedItem()->GetKeyRef().GetItemName() : "none") << log;
    room.PutPickedItemToInventory();
    EXPECT_EQ(room.GetState(), ROOM_ACTIVE);
    EXPECT_FALSE(visible(room, "#N_TRYAGAIN"));
    EXPECT_EQ(cellOf(player), (std::pair<int, int>{3, 3}));
    EXPECT_EQ(player.state, CDormHallway::UNIT_IDLE);
    EXPECT_EQ(guard.state, CDormHallway::UNIT_IDLE);
    EXPECT_EQ(cellOf(guard), (std::pair<int, int>{14, 3}));
    expectNoErrorLines();
}

// Solve and the hint, by day, at night before the scene is done and after it.
TEST_F(DormHallwayTest, SolveAndTheHintFollowTheVersionAndTheScene) {
    const struct {
        const char* name;
        bool night;
        int solves;
        const char* hintTarget;
        std::vector<const char*> shown;
        bool done;
    } cases[] = {
        {"day", false, 0, "#N_R22", {}, false},
        {"day, solved", false, 1, nullptr, {"GOTO_ROOM22"}, true},
        {"night, Dalvor present", true, 0, "#N_R23", {}, false},
        {"night, solved once", true, 1, "#N_R23", {"GOTO_DALVORROOM"}, false},
        {"night, solved twice", true, 2, nullptr, {"GOTO_DALVORROOM", "GOTO_ROOM23"}, true},
    };
    for (const auto& c : cases) {
        Options o;
        o.night = c.night;
        CDormHallway& room = hallway(o);
        for (int i = 0; i < c.solves; ++i) solve(room);
        for (const char* name : {"GOTO_ROOM22", "GOTO_ROOM23", "GOTO_DALVORROOM"}) {
            const bool expected = std::find_if(c.shown.begin(), c.shown.end(), [&](const char* s) {
                                      return std::string(s) == name;
                                  }) != c.shown.end();
            EXPECT_EQ(visible(room, name), expected) << c.name << " " << name;
        }
        EXPECT_EQ(room.IsDone(), c.done) << c.name;
        EXPECT_EQ(room.IsHintAvailable(), !c.done) << c.name;
        if (c.hintTarget != nullptr) {
            hint(room);
            ASSERT_FALSE(room.GetHintLists()[0].empty()) << c.name;
            EXPECT_EQ(room.GetHintLists()[0].front(), c.hintTarget) << c.name;
            EXPECT_TRUE(ui.tips.IsTipShown()) << c.name;
            EXPECT_FALSE(room.IsHintAvailable()) << c.name << ": one hint at a time";
            ui.tips.Hide();
        }
    }
    // Night, the scene skipped by Solve and Dalvor gone: the hint points at his door.
    Options o;
    o.night = true;
    CDormHallway& room = hallway(o);
    room.GetPlayer().SetCell(3, 3);
    for (int f = 0; f < 3; ++f) frame(room, 0, 0);
    holdGuard(room);
    // the guard takes over as after the scene
    room.ResetUnits(true);
    EXPECT_FALSE(room.IsDalvorPresent());
    hint(room);
    ASSERT_FALSE(room.GetHintLists()[0].empty());
    EXPECT_EQ(room.GetHintLists()[0].front(), "#N_DOOROPEN");
}

// At night, once Dalvor's room has been opened, door 23 ends the puzzle whether or not the room has
// its open door's picture (a missing picture is taken as a closed door, as door 50's is).
TEST_F(DormHallwayTest, Door23EndsTheNightWithOrWithoutItsOpenPicture) {
    for (const bool picture : {true, false}) {
        SCOPED_TRACE(picture ? "with #N_DOOR23OPEN" : "without it");
        Options o;
        o.night = true;
        if (!picture) o.without = {"#N_DOOR23OPEN"};
        CDormHallway& room = hallway(o);
        solve(room);  // the scene skipped: Dalvor's room is open
        ASSERT_TRUE(room.IsSceneDone());
        ASSERT_FALSE(room.IsDone());
        holdGuard(room);
        room.GetPlayer().SetCell(4, 13);
        frame(room, 0, 0);
        frame(room, 0, 0);
        EXPECT_TRUE(room.IsDone());
        EXPECT_TRUE(visible(room, "GOTO_ROOM23"));
        EXPECT_EQ(visible(room, "#N_DOOR23OPEN"), picture);
        EXPECT_FALSE(room.GetPropertys().canSolve);
    }
}

// Dalvor's door shown on the floor of the hallway is used by a click on it, not walked onto.
TEST_F(DormHallwayTest, DalvorsDoorOnTheFloorIsUsedByAClick) {
    Options o;
    o.night = true;
    o.dalvorDoorOnTheFloor = true;
    CDormHallway& room = hallway(o);
    game.personage(kHero, true).item("Hall:GOTO_DALVORROOM").useTo({"ONESELF"});
    solve(room);  // the scene skipped: the door stands open
    ASSERT_TRUE(visible(room, "GOTO_DALVORROOM"));
    const auto [x, y] = cell(room, 5, 11);
    click(room, x, y);
    EXPECT_NE(room.GetPlayer().state, CDormHallway::UNIT_WALKING);
    EXPECT_EQ(room.GetState(), ROOM_EXIT);
}

// Positions far beyond 32 bits, from the settings (door size, a waypoint, the start cell) and from a
// save (the personage's place and the room offset it was saved at), convert without undefined
// behaviour: the room loads (a save that puts the personage off the grid is refused), runs its
// frames and takes clicks; where only a save or the guard's route was wrong, it still ends at
// door 22 from its start.
TEST_F(DormHallwayTest, PositionsFarBeyondRangeLoadAndPlay) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits;
        float playerX, roomOffsetX;  // into the saved block; 0: as played
        bool endsAtDoor22;
    } cases[] = {
        {"a door size", {{"Size = 8 8", "Size = 3e9 -3e9"}}, 0.0f, 0.0f, false},
        {"a waypoint", {{"WP1 = 14 9", "WP1 = 3e9 -3e9"}}, 0.0f, 0.0f, true},
        {"the start cell", {{"PersStartPos = 3 3", "PersStartPos = -1.19684e+26 3"}}, 0.0f, 0.0f, false},
        {"the saved personage", {}, 3e9f, 0.0f, true},
        {"the saved room offset", {}, 0.0f, -3e9f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        o.edits = c.edits;
        CDormHallway* room = &hallway(o);
        if (c.playerX != 0.0f || c.roomOffsetX != 0.0f) {
            if (c.playerX != 0.0f) room->GetPlayer().pos.x = c.playerX;
            if (c.roomOffsetX != 0.0f) room->GetPlayer().roomOffset.x = c.roomOffsetX;
            const std::vector<uint8_t> bytes = recordOf(*room);
            room = &hallway();
            log.clear();
            EXPECT_TRUE(loadRecord(*room, bytes));
            // A personage saved off the grid could never walk again: the block is refused.
            EXPECT_NE(log.find("CDormHallway::LoadSelf(). Room 'Hall', bad save block"), std::string::npos) << log;
            place(*room);
            if (room->GetState() != ROOM_ACTIVE) room->Enter(nullptr);
            EXPECT_EQ(cellOf(room->GetPlayer()), (std::pair<int, int>{3, 3}));
        }
        for (int f = 0; f < 100; ++f) frame(*room, 0, 0);
        const auto [x, y] = cell(*room, 7, 8);
        click(*room, x, y);
        for (int f = 0; f < 20; ++f) frame(*room, 0, 0);
        if (!c.endsAtDoor22) continue;
        // Played on from the start: door 22 still opens the way out.
        restart(*room);
        holdGuard(*room);
        const auto [dx, dy] = cell(*room, 1, 13);
        click(*room, dx, dy);
        EXPECT_TRUE(until(*room, [&] { return room->IsDone(); }, 400));
    }
}

// Bad data: a room without a path map or with a cell size of 0 passes clicks to the base room and
// nobody walks; without "#N_TRYAGAIN" a caught personage starts again as soon as the talk ends; a
// waypoint that leads nowhere makes the guard wait again.
TEST_F(DormHallwayTest, BadDataGivesANeutralRoom) {
    for (const char* path : {"", "[Path]\nMapSize = 18 15\nCellSize = 0\n"}) {
        Options o;
        o.path = path;
        CDormHallway& room = hallway(o);
        EXPECT_FALSE(room.GetPathMap().IsUsable()) << path;
        const auto [x, y] = cell(room, 7, 8);
        click(room, x, y);
        EXPECT_NE(room.GetPlayer().state, CDormHallway::UNIT_WALKING) << path;
        for (int f = 0; f < 100; ++f) frame(room, x, y, f % 10 == 0);
        EXPECT_FALSE(room.IsSeen()) << path;
    }
    EXPECT_EQ(countLogged("DormHallway. Room 'Hall', section [Path] key 'CellSize' = '0' names no cell size: the "
                          "room cannot be played"),
              1)
        << log;

    Options noTryAgain;
    noTryAgain.tryAgain = false;
    CDormHallway& room = hallway(noTryAgain);
    EXPECT_EQ(countLogged("Room 'Hall', no item #N_TRYAGAIN"), 1) << log;
    room.GetPlayer().SetCell(14, 6);
    frame(room, 0, 0);  // caught, and the talk is over at once here
    EXPECT_FALSE(room.IsDialogRunning());
    EXPECT_EQ(cellOf(room.GetPlayer()), (std::pair<int, int>{3, 3})) << "back at the start";
    EXPECT_EQ(room.GetPlayer().state, CDormHallway::UNIT_IDLE);
    const auto [x, y] = cell(room, 3, 6);
    click(room, x, y);
    EXPECT_EQ(room.GetPlayer().state, CDormHallway::UNIT_WALKING) << "and walks again";

    Options deadEnd;
    deadEnd.ws1 = "";
    deadEnd.guardStart = 1;
    CDormHallway& stuck = hallway(deadEnd);
    EXPECT_EQ(countLogged("DormHallway. Room 'Hall', section [GuardRoute] key 'WS1' = '' kept its default ''"), 1) << log;
    EXPECT_EQ(countLogged("waypoint 1 leads nowhere"), 0) << "told once, by the reader: " << log;
    int waits = 0;
    for (int f = 0; f < 300; ++f) {
        const float before = stuck.GetGuard().waitTimer;
        frame(stuck, 0, 0, false, 0.05f);
        if (stuck.GetGuard().waitTimer > before) ++waits;  // a new wait
        ASSERT_NE(stuck.GetGuard().state, CDormHallway::UNIT_WALKING);
    }
    EXPECT_GE(waits, 4) << "the guard waits again and again";
    EXPECT_EQ(stuck.GetGuardWaypoint(), 1);
}

// A missing section is named once a load. Without its font, its doors or its guard's route the
// hallway plays on its defaults: the game's main font, doors 21 to 25 and 50, and no guard (by
// night Dalvor leaves his room unseen, and the scene goes on to the talk about him); the walk
// to door 22 by day, or through Dalvor's room to door 23 by night, ends it. Without its floor or
// its figures it cannot be played: nobody walks, nobody is caught, and Solve is not offered.
TEST_F(DormHallwayTest, AMissingSectionIsNamedOnce) {
    const struct {
        const char* section;
        bool night;
        const char* line;
    } cases[] = {
        {"Font", false, "DormHallway. Room 'Hall', no section [Font]: the room plays on its defaults"},
        {"DoorInfo", false, "DormHallway. Room 'Hall', no section [DoorInfo]: the room plays on its defaults"},
        {"GuardRoute", false, "DormHallway. Room 'Hall', no section [GuardRoute]: the room plays on its defaults"},
        {"GuardRoute", true, "DormHallway. Room 'Hall', no section [GuardRoute]: the room plays on its defaults"},
        {"Path", false, "DormHallway. Room 'Hall', no section [Path]: the room cannot be played"},
        {"Units", false, "DormHallway. Room 'Hall', no section [Units]: the room cannot be played"},
        {"Units", true, "DormHallway. Room 'Hall', no section [Units]: the room cannot be played"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + (c.night ? " at night" : " by day"));
        log.clear();
        Options o;
        o.night = c.night;
        o.sections = {c.section};
        CDormHallway& room = hallway(o);
        EXPECT_EQ(countLogged(c.line), 1) << log;
        EXPECT_EQ(countLogged("no section ["), 1) << log;
        restart(room);
        EXPECT_EQ(countLogged("no section ["), 1) << "once a load";
        cPathWalker& player = room.GetPlayer();
        const auto guardSeen = [&] { return room.GetGuard().currentItem != nullptr && room.GetGuard().currentItem->IsVisible(); };
        const bool plays = std::strstr(c.line, "plays") != nullptr;
        if (!plays) {
            for (const auto& [x, y] : {cell(room, 1, 13), cell(room, 7, 8), cell(room, 14, 6)}) {
                click(room, x, y);
                EXPECT_NE(player.state, CDormHallway::UNIT_WALKING);
            }
            for (int f = 0; f < 300; ++f) frame(room, 0, 0);
            EXPECT_FALSE(ui.message.IsVisible());
            EXPECT_FALSE(room.IsDialogRunning());
            EXPECT_FALSE(room.IsDone());
            EXPECT_FALSE(solve(room)) << "Solve is not offered";
            EXPECT_FALSE(room.IsDone());
            EXPECT_FALSE(visible(room, "GOTO_DALVORROOM"));
            continue;
        }
        if (std::string(c.section) == "GuardRoute") {
            EXPECT_TRUE(room.GetWaypoints().empty());
        } else {
            holdGuard(room);
        }
        if (std::string(c.section) == "Font") EXPECT_EQ(room.GetLabelFont(), "main");
        // The hallway's own six doors, of which the test's hallway draws five (no door 21).
        if (std::string(c.section) == "DoorInfo") ASSERT_EQ(room.GetDoors().size(), 5u);
        if (c.night) {
            // The warning, Dalvor's door opening and closing with nobody seen, the talk about him.
            std::vector<int> messages;
            ASSERT_TRUE(until(room, [&] {
                EXPECT_FALSE(guardSeen()) << "Dalvor seen at scene state " << room.GetSceneState();
                if (ui.message.IsVisible()) {
                    messages.push_back(room.GetSceneState());
                    closeMessage();
                }
                return room.GetSceneState() == CDormHallway::kFreePlay;
            }, 1000));
            EXPECT_EQ(messages.size(), 2u);
            EXPECT_FALSE(room.IsDalvorPresent());
            // Door 50, Dalvor's room and back, then door 23.
            player.SetCell(7, 13);
            frame(room, 0, 0);
            frame(room, 0, 0);
            EXPECT_TRUE(visible(room, "GOTO_DALVORROOM"));
            room.Leave();
            room.Enter(nullptr);
            ASSERT_TRUE(until(room, [&] { return !visible(room, "#N_DOOROPEN"); }, 100));
            player.SetCell(3, 3);
            ASSERT_TRUE(labelsGone(room));
            player.SetCell(4, 13);
            frame(room, 0, 0);
            frame(room, 0, 0);
            EXPECT_TRUE(visible(room, "GOTO_ROOM23"));
        } else {
            const auto [x, y] = cell(room, 1, 13);
            click(room, x, y);
            ASSERT_TRUE(until(room, [&] { return room.IsDone(); }, 400));
            EXPECT_TRUE(visible(room, "GOTO_ROOM22"));
        }
        EXPECT_TRUE(room.IsDone());
        EXPECT_FALSE(room.IsSeen());
        EXPECT_FALSE(guardSeen());
    }
}

// The floor or the figures there but short of what a walk starts from (or of a list of figures) are
// as good as none: told in one line naming the section and the key, nobody walks, and Solve is not offered. A prefix of
// no door is told and the hallway's own doors taken: door 22 still opens the way out.
TEST_F(DormHallwayTest, AFloorOrFiguresShortOfAKeyCannotBePlayed) {
    const std::string head = "DormHallway. Room 'Hall', section [";
    const std::string cannot = ": the room cannot be played";
    const struct {
        const char* what;
        std::string path;
        std::vector<std::pair<std::string, std::string>> edits;
        std::string line;
    } cases[] = {
        {"the floor emptied", "[Path]\n", {}, head + "Path] has no key 'MapSize'" + cannot},
        {"the cell size left out", "[Path]\nMapSize = 18 15\n", {}, head + "Path] has no key 'CellSize'" + cannot},
        {"a cell size of 0", "[Path]\nMapSize = 18 15\nCellSize = 0\n", {},
         head + "Path] key 'CellSize' = '0' names no cell size" + cannot},
        {"the figures emptied", {}, {{"[Units]\n", "[Units]\n[UnitsGone]\n"}}, head + "Units] has no key 'PersStartPos'" + cannot},
        {"the start left out", {}, {{"PersStartPos = 3 3\n", ""}}, head + "Units] has no key 'PersStartPos'" + cannot},
        {"the start given empty", {}, {{"PersStartPos = 3 3\n", "PersStartPos =\n"}},
         head + "Units] has no value for key 'PersStartPos'" + cannot},
        {"the guard's figures given empty", {}, {{"GuardAni = " + names("G", 8) + "\n", "GuardAni =\n"}},
         head + "Units] has no value for key 'GuardAni'" + cannot},
        {"a figure naming no item", {}, {{"PersBrisseAni = P0,", "PersBrisseAni = Q0,"}},
         head + "Units] key 'PersBrisseAni' = 'Q0" + names("P", 16).substr(2) + "' names no list of items of the room" +
             cannot},
        {"a prefix of no door", {}, {{"Prefix = DOOR_", "Prefix = GATE_"}},
         head + "DoorInfo] key 'Prefix' = 'GATE_' names no item starting so: the room plays on its default 'DOOR_'"},
        {"a door naming nothing", {}, {{"Items = 22,", "Items = 99, 22,"}},
         head + "DoorInfo] key 'Items' = '99' names no door of the room: the room plays without it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        Options o;
        if (!c.path.empty()) o.path = c.path;
        o.edits = c.edits;
        CDormHallway& room = hallway(o);
        EXPECT_EQ(countLogged(c.line), 1) << log;
        restart(room);
        EXPECT_EQ(countLogged("Room 'Hall', section ["), 1) << "once a load: " << log;
        cPathWalker& player = room.GetPlayer();
        if (c.line.ends_with(cannot)) {
            for (const auto& [x, y] : {cell(room, 1, 13), cell(room, 7, 8), cell(room, 14, 6)}) {
                click(room, x, y);
                EXPECT_NE(player.state, CDormHallway::UNIT_WALKING);
            }
            for (int f = 0; f < 300; ++f) frame(room, 0, 0);
            EXPECT_FALSE(room.IsDone());
            EXPECT_FALSE(solve(room)) << "Solve is not offered";
            EXPECT_FALSE(room.IsDone());
            continue;
        }
        holdGuard(room);
        ASSERT_EQ(room.GetDoors().size(), 5u);
        const auto [x, y] = cell(room, 1, 13);
        click(room, x, y);
        ASSERT_TRUE(until(room, [&] { return room.IsDone(); }, 400));
        EXPECT_TRUE(visible(room, "GOTO_ROOM22"));
    }
}

// A speed that is no number or lies outside 1 to 1000 pixels a second, and a waypoint count that is
// no number or negative, keep the default with one line naming the room, the key and the value: the
// walkers walk at 10 and arrive (without a route the guard stays away), and a game saved then loads
// again.
TEST_F(DormHallwayTest, BadSpeedsAndCountsKeepTheirDefaults) {
    const struct {
        const char* key;
        const char* was;  // the fixture's own value
        const char* value;
        bool night;
    } cases[] = {
        {"PersSpeed", "100", "0", false},     {"PersSpeed", "100", "nan", false}, {"PersSpeed", "100", "-20", false},
        {"PersSpeed", "100", "inf", false},   {"PersSpeed", "100", "1e9", false}, {"PersSpeed", "100", "fast", false},
        {"GuardSpeed", "100", "0", false},    {"GuardSpeed", "100", "nan", false},
        {"DalvorSpeed", "20", "-1", true},    {"DalvorSpeed", "20", "12 px", true},
        {"WayPoints", "17", "-3", false},     {"WayPoints", "17", "many", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        Options o;
        o.night = c.night;
        o.edits = {{std::string(c.key) + " = " + c.was, std::string(c.key) + " = " + c.value}};
        CDormHallway& room = hallway(o);
        const std::string line = std::string("DormHallway. Room 'Hall', section [") +
                                 (std::string(c.key) == "WayPoints" ? "GuardRoute" : "Units") + "] key '" + c.key + "' = '" + c.value +
                                 "' kept its default " + (std::string(c.key) == "WayPoints" ? "0" : "10");
        EXPECT_EQ(countLogged(line), 1) << log;
        if (std::string(c.key) == "WayPoints") {
            // No beat: the guard stays out of sight, and door 22 ends the room.
            EXPECT_TRUE(room.GetWaypoints().empty());
            const auto [x, y] = cell(room, 1, 13);
            click(room, x, y);
            EXPECT_TRUE(until(room, [&] { return room.IsDone(); }, 400));
            EXPECT_FALSE(room.IsDialogRunning());
        } else if (std::string(c.key) == "PersSpeed") {
            holdGuard(room);
            EXPECT_EQ(room.GetPlayer().speed, 10.0f);
            const auto [x, y] = cell(room, 3, 6);
            click(room, x, y);
            ASSERT_TRUE(walkEnds(room, 200)) << "60 pixels at 10 a second";
            EXPECT_EQ(cellOf(room.GetPlayer()), (std::pair<int, int>{3, 6}));
        } else {
            EXPECT_EQ(room.GetGuard().speed, 10.0f);
        }
        expectSaveRoundTrip<CDormHallway>();
        EXPECT_EQ(countLogged("bad save block"), 0) << log;
    }
}

// The block: one byte per door first (five doors, five bytes, then the fader's record); a room
// with a door more refuses it; a save naming a walking item the data no longer has loads it as
// a null entry, and the walk goes on without a picture.
TEST_F(DormHallwayTest, TheBlockStartsWithTheDoorsAndIsRefusedForOtherDoors) {
    CDormHallway& room = hallway();
    holdGuard(room);
    room.GetPlayer().SetCell(10, 13);  // door 24, the fourth
    frame(room, 0, 0);
    room.GetPlayer().SetCell(3, 3);
    SaveLoadSystem system;
    aPayloadWriter base;
    room.CRoomBase::SaveSelf(system, base);
    const std::vector<uint8_t> record = recordOf(room);
    ASSERT_GT(record.size(), base.position() + 9);
    const std::vector<uint8_t> head(record.begin() + static_cast<long>(base.position()),
                                    record.begin() + static_cast<long>(base.position() + 9));
    EXPECT_EQ(head, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0x00, 0x00, 0x80, 0x3F}));

    Options more;
    more.doors = "22, 23, 50, 24, 25, 26";
    CDormHallway& other = hallway(more);
    EXPECT_TRUE(loadRecord(other, record));
    EXPECT_EQ(countLogged("CDormHallway::LoadSelf(). Room 'Hall', bad save block"), 1) << log;
    EXPECT_FALSE(other.GetDoors()[3].shown);

    // A walk down, saved, loaded where the walking-down picture is gone.
    CDormHallway& walker = hallway();
    holdGuard(walker);
    const auto [x, y] = cell(walker, 3, 10);
    click(walker, x, y);
    for (int f = 0; f < 5; ++f) frame(walker, 0, 0);
    ASSERT_EQ(walker.GetPlayer().animIndex, cPathWalker::ANIM_WALK_DOWN);
    const std::vector<uint8_t> walking = recordOf(walker);
    Options noP2;
    noP2.withP2 = false;
    CDormHallway& gone = hallway(noP2);
    log.clear();
    EXPECT_TRUE(loadRecord(gone, walking));
    EXPECT_EQ(countLogged("bad save block"), 0) << log;
    ASSERT_EQ(gone.GetPlayer().anims.size(), 16u);
    EXPECT_EQ(gone.GetPlayer().anims[2], nullptr);
    EXPECT_EQ(gone.GetPlayer().state, CDormHallway::UNIT_WALKING);
    EXPECT_TRUE(until(gone, [&] { return gone.GetPlayer().state == CDormHallway::UNIT_IDLE; }, 300));
    EXPECT_EQ(cellOf(gone.GetPlayer()), (std::pair<int, int>{3, 10}));
}

// The room's record with one double of the guard's walk replaced, as a damaged file holds it: the
// walk's heading (17 bytes after its trajectory) or the distance gone along the segment (33 bytes
// after). Empty when the walk is not found in the record.
std::vector<uint8_t> withDouble(const std::vector<uint8_t>& record, const aCurve& curve, std::size_t offset,
                                double value) {
    std::vector<uint8_t> bytes(curve.Save(nullptr));
    curve.Save(bytes.data());
    const auto at = std::search(record.begin(), record.end(), bytes.begin(), bytes.end());
    if (at == record.end()) return {};
    std::vector<uint8_t> spoilt = record;
    const std::size_t size = payload_getU32(bytes.data());
    std::memcpy(spoilt.data() + (at - record.begin()) + 4 + size + offset, &value, sizeof value);
    return spoilt;
}

// A guard saved mid-walk on a curve that puts him beyond what a float holds, at once or a step on
// (a heading or a distance along the segment too large), would be saved facing or standing
// nowhere, which no load takes. Such a block is refused; the room plays on, the guard patrols,
// and its own saves load again.
TEST_F(DormHallwayTest, AGuardWalkBeyondAFloatIsRefused) {
    const struct {
        const char* name;
        std::size_t offset;
        double value;
    } cases[] = {
        {"a heading", 17, -8.76e304},
        {"a distance along the segment", 33, -1e300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDormHallway& room = hallway();
        ASSERT_TRUE(until(room, [&] { return room.GetGuard().state == CDormHallway::UNIT_WALKING; }, 200));
        for (int f = 0; f < 5; ++f) frame(room, 0, 0);  // under way
        const std::vector<uint8_t> spoilt = withDouble(recordOf(room), room.GetGuard().path, c.offset, c.value);
        ASSERT_FALSE(spoilt.empty()) << "the walk is not in the room's record";
        CDormHallway& loaded = hallway();
        log.clear();
        EXPECT_TRUE(loadRecord(loaded, spoilt));
        EXPECT_EQ(countLogged("CDormHallway::LoadSelf(). Room 'Hall', bad save block"), 1) << log;
        if (loaded.GetState() != ROOM_ACTIVE) loaded.Enter(nullptr);
        // The room's own save, a frame on and after a while, loads again.
        const auto reloads = [&] {
            const std::vector<uint8_t> again = recordOf(loaded);
            log.clear();
            loadRecord(loaded, again);
            return countLogged("bad save block") == 0;
        };
        frame(loaded, 0, 0, false, 0.05f);
        EXPECT_TRUE(reloads()) << "a frame on\n" << log;
        int walks = 0;
        for (int f = 0; f < 300; ++f) {
            const uint32_t before = loaded.GetGuard().state;
            frame(loaded, 0, 0, false, 0.05f);
            if (before != CDormHallway::UNIT_WALKING && loaded.GetGuard().state == CDormHallway::UNIT_WALKING) ++walks;
        }
        EXPECT_GE(walks, 2) << "the guard goes on patrolling";
        EXPECT_TRUE(std::isfinite(loaded.GetGuard().heading));
        EXPECT_TRUE(reloads()) << log;
    }
}

// Saved with both walkers walking and a door's label fading: the same bytes again after a load, and
// play goes on to door 22. Every cut of the block loads without harm.
TEST_F(DormHallwayTest, AGameSavedMidWalkGoesOnAfterLoading) {
    CDormHallway& first = hallway();
    ASSERT_TRUE(until(first, [&] { return first.GetGuard().state == CDormHallway::UNIT_WALKING; }, 200));
    first.GetPlayer().SetCell(10, 13);
    frame(first, 0, 0);
    first.GetPlayer().SetCell(3, 3);
    const auto [x, y] = cell(first, 7, 10);
    click(first, x, y);
    ASSERT_EQ(first.GetPlayer().state, CDormHallway::UNIT_WALKING);
    ASSERT_EQ(first.GetLabels().GetLabels().size(), 1u);
    const aVector2 player = first.GetPlayer().pos;

    CDormHallway& room = expectSaveRoundTrip<CDormHallway>();
    watch = SoundWatch{};  // its sounds went with the old room
    EXPECT_EQ(room.GetPlayer().state, CDormHallway::UNIT_WALKING);
    EXPECT_EQ(room.GetGuard().state, CDormHallway::UNIT_WALKING);
    EXPECT_EQ(room.GetPlayer().pos.x, player.x);
    EXPECT_EQ(room.GetLabels().GetLabels().size(), 1u);
    ASSERT_TRUE(walkEnds(room));
    EXPECT_EQ(cellOf(room.GetPlayer()), (std::pair<int, int>{7, 10}));
    ASSERT_TRUE(labelsGone(room));

    const std::vector<uint8_t> record = recordOf(room);
    SaveLoadSystem system;
    aPayloadWriter base;
    room.CRoomBase::SaveSelf(system, base);
    for (std::size_t cut = base.position(); cut < record.size(); cut += 3) {
        loadRecord(room, std::vector<uint8_t>(record.begin(), record.begin() + static_cast<long>(cut)));
    }
    restart(room);
    holdGuard(room);
    const auto [dx, dy] = cell(room, 1, 13);
    click(room, dx, dy);
    ASSERT_TRUE(until(room, [&] { return room.IsDone(); }, 400));
    EXPECT_TRUE(visible(room, "GOTO_ROOM22"));
}

// Frames with both walkers walking, detection running and a label fading allocate nothing.
TEST_F(DormHallwayTest, WalkingFramesAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    CDormHallway& room = hallway();
    room.GetPlayer().SetCell(10, 13);
    frame(room, 0, 0);
    room.GetPlayer().SetCell(1, 1);
    room.GetPlayer().speed = 15.0f;
    const auto [x, y] = cell(room, 8, 10);
    click(room, x, y);
    ASSERT_TRUE(until(room, [&] { return room.GetGuard().state == CDormHallway::UNIT_WALKING; }, 200));
    room.GetGuard().speed = 10.0f;
    // The sound watch's record and the recording device's text line per draw are not the room's.
    watch.watched.clear();
    rec->calls.reserve(rec->calls.size() + 100000);
    const std::size_t before = rec->calls.size();
    alloc_counter::Scope scope;
    for (int f = 0; f < 1000; ++f) frame(room, 0, 0, false, 0.01f);
    EXPECT_EQ(scope.count(), rec->calls.size() - before);
    EXPECT_EQ(room.GetPlayer().state, CDormHallway::UNIT_WALKING);
    EXPECT_EQ(room.GetGuard().state, CDormHallway::UNIT_WALKING);
}

// The gallery's hallways from the committed demo, from their first entry with the tick count fixed:
// by day along the quiet route to door 22, once after being caught, and by Solve; at night through
// the scene, Dalvor's room and door 23, and by Solve twice.
class DormHallwayGalleryTest : public DormHallwayTest {
protected:
    CDormHallway& gallery(const char* name) {
        rooms.ClearRooms();
        watch = SoundWatch{};
        copyGalleryRoom(name);
        // The plates of the ways out take their texts from the game's shared ones ("Text/Main.txt").
        const std::string plates = "hallway_out \"Out\"\n";
        hub->GetLocaleServer()->parseText(plates.data(), plates.size(), "Main.txt", "");
        addFont("main", u"0123456789Out");
        panel();
        game.personage(kHero, true).item(std::string(name) + ":#N_TRYAGAIN").useTo({"NONE"});
        CDormHallway& room = addPuzzle<CDormHallway>(name);
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }
    // Walks to the cell and waits for the walk's end, closing messages on the way.
    bool walkTo(CDormHallway& room, int x, int y) {
        const auto [sx, sy] = cell(room, x, y);
        click(room, sx, sy);
        if (room.GetPlayer().state != CDormHallway::UNIT_WALKING) return false;
        // A door that ends the puzzle stops the walk where it is.
        return until(room, [&] {
            if (ui.message.IsVisible()) closeMessage();
            return room.GetPlayer().state != CDormHallway::UNIT_WALKING || room.IsDone();
        }, 1000) && (room.IsDone() || cellOf(room.GetPlayer()) == std::pair<int, int>{x, y});
    }
    // Past the gap in the middle while the guard is on the far side of his beat.
    bool sneakPast(CDormHallway& room, int x, int y) { return walkTo(room, 11, 4) && sneakOn(room, x, y); }
    // From the gap on, once the guard is on the far side of his beat.
    bool sneakOn(CDormHallway& room, int x, int y) {
        if (!until(room, [&] { return cellOf(room.GetGuard()).first >= 21; }, 3000)) return false;
        return walkTo(room, x, y);
    }
    // At night after the scene, from (1, 6): into Dalvor's room, back, and out through door 23.
    void throughDalvorsRoomToDoor23(CDormHallway& room) {
        ASSERT_TRUE(walkTo(room, 4, 15));
        frame(room, 0, 0);
        EXPECT_TRUE(visible(room, "GOTO_DALVORROOM"));
        room.Leave();
        room.Enter(nullptr);
        ASSERT_TRUE(until(room, [&] { return !visible(room, "#N_DOOROPEN"); }, 200));
        ASSERT_TRUE(walkTo(room, 1, 6));
        ASSERT_TRUE(sneakPast(room, 18, 2));
        frame(room, 0, 0);
        EXPECT_TRUE(room.IsDone());
        EXPECT_TRUE(visible(room, "GOTO_ROOM23"));
    }
    // Saved while the walkers walk: both come back as they were, and the rebuilt room is given.
    CDormHallway& saveMidWalk(CDormHallway& room) {
        struct Walk {
            uint32_t state, anim;
            float x, y;
            std::pair<int, int> cell;
            bool operator==(const Walk&) const = default;
        };
        const auto walk = [](cPathWalker& w) { return Walk{w.state, w.animIndex, w.pos.x, w.pos.y, cellOf(w)}; };
        const Walk player = walk(room.GetPlayer());
        const Walk guard = walk(room.GetGuard());
        const int32_t scene = room.GetSceneState();
        const int32_t waypoint = room.GetGuardWaypoint();
        CDormHallway& loaded = expectSaveRoundTrip<CDormHallway>();
        EXPECT_TRUE(walk(loaded.GetPlayer()) == player);
        EXPECT_TRUE(walk(loaded.GetGuard()) == guard);
        EXPECT_EQ(loaded.GetSceneState(), scene);
        EXPECT_EQ(loaded.GetGuardWaypoint(), waypoint);
        return loaded;
    }
};

TEST_F(DormHallwayGalleryTest, ByDayTheQuietRouteLeadsToDoor22) {
    CDormHallway& room = gallery("DormHallway");
    ASSERT_FALSE(room.IsNight());
    ASSERT_EQ(room.GetDoors().size(), 6u);
    ASSERT_EQ(room.GetPlayer().anims.size(), 16u);
    ASSERT_EQ(room.GetGuard().anims.size(), 8u);
    ASSERT_TRUE(sneakPast(room, 26, 2));
    EXPECT_TRUE(room.IsDone());
    EXPECT_TRUE(visible(room, "GOTO_ROOM22"));
    EXPECT_FALSE(solveShown());
    expectNoErrorLines();

    // Caught in the guard's beat, the try-again item picked, then the quiet route.
    CDormHallway& again = gallery("DormHallway");
    const auto [gx, gy] = cell(again, 15, 11);
    click(again, gx, gy);
    ASSERT_TRUE(until(again, [&] { return visible(again, "#N_TRYAGAIN"); }, 3000));
    const CSpyItem* card = again.GetItem("#N_TRYAGAIN");
    const aVector2 p = card->GetPos();
    click(again, static_cast<int>(p.x + card->GetWidth() / 2), static_cast<int>(p.y + card->GetHeight() / 2));
    ASSERT_TRUE(until(again, [&] { return again.GetState() == ROOM_PICKED; }, 50));
    again.PutPickedItemToInventory();
    EXPECT_EQ(cellOf(again.GetPlayer()), (std::pair<int, int>{3, 4}));
    ASSERT_TRUE(sneakPast(again, 26, 2));
    EXPECT_TRUE(again.IsDone());
    expectNoErrorLines();

    CDormHallway& solved = gallery("DormHallway");
    solve(solved);
    EXPECT_TRUE(solved.IsDone());
    EXPECT_TRUE(visible(solved, "GOTO_ROOM22"));
    expectNoErrorLines();
}

TEST_F(DormHallwayGalleryTest, AtNightDalvorsRoomComesBeforeDoor23) {
    CDormHallway& room = gallery("DormHallwayNight");
    ASSERT_TRUE(room.IsNight());
    ASSERT_TRUE(until(room, [&] {
        if (ui.message.IsVisible()) closeMessage();
        return room.GetSceneState() == CDormHallway::kFreePlay;
    }, 3000));
    EXPECT_FALSE(room.IsDalvorPresent());
    ASSERT_TRUE(walkTo(room, 1, 6));
    throughDalvorsRoomToDoor23(room);
    expectNoErrorLines();

    CDormHallway& solved = gallery("DormHallwayNight");
    solve(solved);
    EXPECT_TRUE(visible(solved, "GOTO_DALVORROOM"));
    EXPECT_FALSE(solved.IsDone());
    solve(solved);
    EXPECT_TRUE(solved.IsDone());
    EXPECT_TRUE(visible(solved, "GOTO_ROOM23"));
    expectNoErrorLines();
}

// Saved while the personage and the guard (at night Dalvor, in the scene) walk: both come back as
// they were, and play goes on to the room's end, by day at door 22, at night through Dalvor's room
// to door 23.
TEST_F(DormHallwayGalleryTest, AGameSavedMidWalkPlaysOnToTheEnd) {
    CDormHallway& day = gallery("DormHallway");
    ASSERT_TRUE(until(day, [&] { return day.GetGuard().state == CDormHallway::UNIT_WALKING; }, 3000));
    const auto [gx, gy] = cell(day, 11, 4);
    click(day, gx, gy);
    frame(day, 0, 0);
    ASSERT_EQ(day.GetPlayer().state, CDormHallway::UNIT_WALKING);
    ASSERT_EQ(day.GetGuard().state, CDormHallway::UNIT_WALKING);
    CDormHallway& room = saveMidWalk(day);
    ASSERT_TRUE(walkEnds(room));
    ASSERT_EQ(cellOf(room.GetPlayer()), (std::pair<int, int>{11, 4}));
    ASSERT_TRUE(sneakOn(room, 26, 2));
    EXPECT_TRUE(room.IsDone());
    EXPECT_TRUE(visible(room, "GOTO_ROOM22"));
    expectNoErrorLines();

    CDormHallway& night = gallery("DormHallwayNight");
    ASSERT_TRUE(until(night, [&] {
        if (ui.message.IsVisible()) closeMessage();
        return night.GetSceneState() == 5;
    }, 3000));
    const auto [sx, sy] = cell(night, 1, 6);
    click(night, sx, sy);
    frame(night, 0, 0);
    ASSERT_EQ(night.GetPlayer().state, CDormHallway::UNIT_WALKING);
    ASSERT_EQ(night.GetGuard().state, CDormHallway::UNIT_SCRIPTED) << "Dalvor walks";
    ASSERT_TRUE(night.IsDalvorPresent());
    CDormHallway& loaded = saveMidWalk(night);
    EXPECT_TRUE(loaded.IsDalvorPresent());
    ASSERT_TRUE(until(loaded, [&] {
        if (ui.message.IsVisible()) closeMessage();
        return loaded.GetSceneState() == CDormHallway::kFreePlay &&
               loaded.GetPlayer().state != CDormHallway::UNIT_WALKING;
    }, 3000));
    EXPECT_FALSE(loaded.IsDalvorPresent());
    ASSERT_EQ(cellOf(loaded.GetPlayer()), (std::pair<int, int>{1, 6}));
    throughDalvorsRoomToDoor23(loaded);
    expectNoErrorLines();
}

// Caught in the case: the talk opens with the custodian and the personage, turns its pages on
// clicks, and only once it closes does the try-again item show.
class DormHallwayInCase : public invtest::PuzzlePlayTest {
protected:
    // The hall in the case with the given talk lines, entered with its task closed, and the
    // personage put below the guard at (14, 3), who faces down: the frames until he is caught.
    CDormHallway& caughtInTheHall(const std::string& talk) {
        const HallFiles hall = hallFiles(Options{});
        PuzzleFiles files;
        files.roomIni = hall.ini;
        files.objects = hall.objects;
        files.items = hall.items;
        files.texts = hall.texts + talk;
        files.personage = "[#N_TRYAGAIN]\nUseTo = NONE\n";
        writeBytes(root + "_Locations/Puzzles/Hall/PathMap/dormhallway.map", mapFile(kMap, 18, 15));
        CDormHallway& room = addPuzzleToCase<CDormHallway>("Hall", files);
        enterPuzzle("Hall");
        for (int f = 0; f < 3; ++f) {
            ui.message.Hide();  // the room's task
            frame();
        }
        room.GetPlayer().SetCell(14, 6);
        for (int f = 0; f < 10 && !room.IsDialogRunning(); ++f) frame();
        return room;
    }
};

TEST_F(DormHallwayInCase, BeingCaughtOpensTheTalkBeforeTheTryAgainItem) {
    CDormHallway& room = caughtInTheHall("DLG0_Custodian_1 \"Stop.\"\nDLG0_Detective_2 \"Sorry.\"\nDLG0_Custodian_3 \"Out.\"\n");
    ASSERT_TRUE(room.IsDialogRunning()) << log;
    ASSERT_TRUE(ui.speakPersonages.IsVisible()) << log;
    GUI::Widget* other = gui->GetRoot()->FindChild("PersDialog", true);
    GUI::Widget* own = gui->GetRoot()->FindChild("CurrPers", true);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(own, nullptr);
    const CSpyItem* card = room.GetItem("#N_TRYAGAIN");
    ASSERT_NE(card, nullptr);
    // Page by page: who speaks, and the try-again item hidden all along.
    const struct {
        bool own;
        const char16_t* text;
    } pages[] = {{false, u"Stop."}, {true, u"Sorry."}, {false, u"Out."}};
    for (const auto& p : pages) {
        GUI::Widget* box = p.own ? own : other;
        EXPECT_TRUE(box->IsVisible(true)) << static_cast<int>(p.own);
        EXPECT_EQ(box->FindChild("text", true)->GetText(), p.text);
        for (int f = 0; f < 20; ++f) frame();
        EXPECT_TRUE(ui.speakPersonages.IsVisible()) << "the talk waits for a click";
        EXPECT_FALSE(card->IsVisible());
        EXPECT_EQ(room.GetPlayer().state, CDormHallway::UNIT_HELD);
        click(5, 5);
    }
    EXPECT_FALSE(ui.speakPersonages.IsVisible());
    frame();
    EXPECT_FALSE(room.IsDialogRunning());
    ASSERT_TRUE(card->IsVisible());
}

// The try-again card takes a click every time the personage is caught, and once it is gone the very
// next click on the floor walks the personage from his start.
TEST_F(DormHallwayInCase, TheTryAgainCardTakesAClickEveryTimeAndTheNextClickWalks) {
    CDormHallway& room = caughtInTheHall("DLG0_Custodian_1 \"Stop.\"\n");
    ASSERT_TRUE(room.IsDialogRunning()) << log;
    for (int page = 0; page < 5 && ui.speakPersonages.IsVisible(); ++page) click(5, 5);
    frame();
    const CSpyItem* card = room.GetItem("#N_TRYAGAIN");
    ASSERT_TRUE(card != nullptr && card->IsVisible());
    const aVector2 p = card->GetPos();
    const aVector2 at = room.GetPos();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        click(static_cast<int>(p.x + card->GetWidth() / 2), static_cast<int>(p.y + card->GetHeight() / 2));
        for (int f = 0; f < 300 && (card->IsVisible() || room.GetState() != ROOM_ACTIVE); ++f) frame();
        ASSERT_FALSE(card->IsVisible()) << "the card did not take the click";
        ASSERT_EQ(room.GetState(), ROOM_ACTIVE);
        ASSERT_EQ(room.GetPlayer().state, CDormHallway::UNIT_IDLE);
        click(static_cast<int>(at.x + 3 * 20 + 10), static_cast<int>(at.y + 6 * 20 + 10));
        EXPECT_EQ(room.GetPlayer().state, CDormHallway::UNIT_WALKING) << "the click after the card";
        if (round == 1) break;
        // Caught again: the card shows again and takes a click again.
        room.GetPlayer().SetCell(14, 6);
        for (int f = 0; f < 10 && !room.IsDialogRunning(); ++f) frame();
        ASSERT_TRUE(room.IsDialogRunning()) << log;
        for (int page = 0; page < 5 && ui.speakPersonages.IsVisible(); ++page) click(5, 5);
        frame();
        ASSERT_TRUE(card->IsVisible());
    }
}

}  // namespace

namespace {

// The hall at night in the case, reached from office through its close-up.
class DormHallwayNightInCase : public invtest::PuzzlePlayTest {
protected:
    // The case's welcome message closed by a click unless asked to stay.
    CDormHallway& nightHall(bool welcomeStays = false) {
        Options o;
        o.night = true;
        const HallFiles hall = hallFiles(o);
        PuzzleFiles files;
        files.roomIni = hall.ini;
        files.objects = hall.objects;
        files.items = hall.items;
        files.texts = hall.texts;
        files.personage = "[#N_TRYAGAIN]\nUseTo = NONE\n";
        writeBytes(root + "_Locations/Puzzles/Hall/PathMap/dormhallway.map", mapFile(kMap, 18, 15));
        CDormHallway& room = addPuzzleToCase<CDormHallway>("Hall", files);
        if (!welcomeStays) {
            closeTheMessage();
            EXPECT_FALSE(ui.message.IsVisible());
        }
        return room;
    }
    // A click on the message, once it stands, closes it.
    void closeTheMessage() {
        for (int f = 0; f < 30 && ui.message.GetFadeState() == CDialogMessage::FADE_APPEARING; ++f) frame();
        const aRect box = ui.message.GetRect();
        moveTo(box.x + box.width / 2, box.y + box.height / 2);
        frame();
        click(box.x + box.width / 2, box.y + box.height / 2);
        moveTo(5, 5);
    }
    // A frame as the game runs it, drawn too (the walkers take their places from their paths as
    // the room is drawn).
    void shown() {
        frame();
        investigation.Render();
    }
    // Frames until the message shows the text (at most `limit`); whether it does.
    bool messageShows(const std::string& textId, int limit) {
        for (int f = 0; f < limit; ++f) {
            if (ui.message.IsVisible() && ui.message.GetTextId() == textId) return true;
            shown();
        }
        return ui.message.IsVisible() && ui.message.GetTextId() == textId;
    }
};

// A message the player brings from the room before (the case's welcome, still up in office) is no
// message of the hall's: the opening starts as it does without one, its warning taking the
// message's place a few seconds in.
TEST_F(DormHallwayNightInCase, AMessageFromTheRoomBeforeDoesNotHoldTheOpening) {
    nightHall(true);
    ASSERT_TRUE(ui.message.IsVisible());
    ASSERT_EQ(ui.message.GetTextId(), "msg_welcome");
    enterPuzzle("Hall");
    // 4 seconds: the scene's first 3, the zoom and some to spare.
    EXPECT_TRUE(messageShows("MSG_ORVELA_WARNING", 200)) << "the message still reads " << ui.message.GetTextId();
}

// An opening left before its end (Back while its warning shows, or while Dalvor walks) plays again
// from its start on the next entry: the warning shows again and Dalvor waits behind his door.
class DormHallwayOpeningLeft : public DormHallwayNightInCase, public ::testing::WithParamInterface<bool> {};

TEST_P(DormHallwayOpeningLeft, PlaysAgainOnTheNextEntry) {
    const bool whileDalvorWalks = GetParam();
    CDormHallway& room = nightHall();
    // Dalvor as the player sees him: the one of his pictures shown, or none.
    const auto dalvor = [&]() -> const CSpyItem* {
        for (int i = 0; i < 8; ++i) {
            const CSpyItem* item = room.GetItem("D" + std::to_string(i));
            if (item != nullptr && item->IsVisible()) return item;
        }
        return nullptr;
    };
    enterPuzzle("Hall");
    ASSERT_TRUE(messageShows("MSG_ORVELA_WARNING", 200));
    EXPECT_EQ(dalvor(), nullptr);
    float doorY = 0.0f;
    if (whileDalvorWalks) {
        closeTheMessage();
        ASSERT_FALSE(ui.message.IsVisible());
        for (int f = 0; f < 400 && dalvor() == nullptr; ++f) shown();
        ASSERT_NE(dalvor(), nullptr) << "Dalvor came out";
        doorY = dalvor()->GetPos().y;
        for (int f = 0; f < 400 && dalvor() != nullptr && dalvor()->GetPos().y > doorY - 20.0f; ++f) shown();
        ASSERT_NE(dalvor(), nullptr);
        ASSERT_LE(dalvor()->GetPos().y, doorY - 20.0f) << "Dalvor walks";
    }
    back();
    ASSERT_EQ(current(), "office");
    for (int f = 0; f < 10; ++f) frame();
    enterPuzzle("Hall");
    EXPECT_TRUE(messageShows("MSG_ORVELA_WARNING", 200)) << "the message reads " << ui.message.GetTextId();
    EXPECT_EQ(dalvor(), nullptr) << "Dalvor behind his door";
    if (whileDalvorWalks) {
        // Once the warning is read he comes out of his door again.
        closeTheMessage();
        for (int f = 0; f < 400 && dalvor() == nullptr; ++f) shown();
        ASSERT_NE(dalvor(), nullptr) << "Dalvor came out again";
        EXPECT_NEAR(dalvor()->GetPos().y, doorY, 2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(WarningOrWalk, DormHallwayOpeningLeft, ::testing::Values(false, true));

}  // namespace
