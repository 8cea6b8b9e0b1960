// The path walker: heading to animation index in 4 and 8 sectors (bounds included below, excluded
// above), the standing index, showing animations with the step sound, placement on cells, walks on
// a small map (curve points, one frame late, failed searches), the path-map set-up with its faults,
// and the walker's save block (null entries for removed items, refused blocks).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Rooms/Kit/cPathWalker.h"
#include "Rooms/Kit/cRoomValues.h"
#include "alloc_counter.h"
#include "../Puzzles/path_map_file.h"
#include "../puzzle_fixture.h"
#include "items/CSpyItem.h"

namespace {

using W = cPathWalker;

// A room that owns one walker on a path map, set up as the walking rooms do: the path map and the
// walker at Reset, the position hook, the curve's position taken in RenderItems, a walking state 1.
// room.ini [Walker]: Anims (item names), Cell (x y), Variant (0 hallway, 1 dryers).
class CWalkerRoom : public CRoomBase {
public:
    static constexpr uint32_t WALKING = 1;
    static const char* GetClassStaticName() { return "WalkerRoom"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    void Reset() override {
        CRoomBase::Reset();
        if (m_state < ROOM_IDLE) return;
        if (!m_pathRead) {
            cRoomValues values(*this, m_roomIni);
            paths.Read(values);
            m_pathRead = true;
        }
        paths.Load(m_dataFolder, "PathMap/walker.map");
        const bool dryers = m_roomIni.selectSection("Walker") && m_roomIni.getKeyIntDef("Variant", 0) == 1;
        walker = cPathWalker(dryers ? W::Variant::DRYERS : W::Variant::HALLWAY);
        walker.SetCellSize(paths.cellSize);
        walker.stepSound = GetSound("step");
        if (m_roomIni.selectSection("Walker")) walker.SetAnimItems(*this, m_roomIni.getKeyDef("Anims", ""));
        walker.SetAnim(W::ANIM_STAND_DOWN);
        const aPointL cell = string_toPoint(m_roomIni.getKeyDef("Cell", "1 1").c_str());
        walker.SetCell(cell.x, cell.y);
    }
    void SetPos(const aVector2& pos, const aRect* view = nullptr) override {
        CRoomBase::SetPos(pos, view);
        walker.OnRoomPos(pos);
    }
    int32_t FrameMove(float dt, bool frozen) override {
        const int32_t r = CRoomBase::FrameMove(dt, frozen);
        if (walker.state == WALKING && walker.UpdateWalk(dt) == aCurve::REACHED_END) {
            walker.state = 0;
            walker.StopWalk();
        }
        return r;
    }
    void RenderItems() override {
        CRoomBase::RenderItems();
        if (walker.state == WALKING) walker.FollowPath();
    }
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override {
        CRoomBase::SaveSelf(system, out);
        walker.Save(out, *this);
        return out;
    }
    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override {
        CRoomBase::LoadSelf(system, in);
        if (!in.ok()) return in;
        aPayloadReader block = TakePuzzleBlock(in);
        cPathWalker::Block saved;
        const bool valid = cPathWalker::ReadBlock(block, *this, saved) && saved.state <= WALKING;
        if (AcceptPuzzleBlock(*this, "CWalkerRoom::LoadSelf", block, valid)) walker.ApplyBlock(saved);
        return in;
    }

    cPathMap paths;
    bool m_pathRead = false;
    cPathWalker walker;
};

std::string animNames(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? ", A" : "A") + std::to_string(i);
    return s;
}

// 10 x 8 cells of 10 pixels: the border (walled by the map's set-up anyway), a wall in column 4 from
// row 1 to row 4; the way round it runs through rows 5 and 6.
const std::vector<std::string> kMap = {
    "##########",
    "#...#....#",
    "#...#....#",
    "#...#....#",
    "#...#....#",
    "#........#",
    "#........#",
    "##########",
};

class PathWalkerTest : public roomtest::PuzzleTest {
protected:
    // A room of 16 animation boxes of 20 x 30 (A0 .. A15) and the map.
    CWalkerRoom& room(const std::string& path = "[Path]\nMapSize = 10 8\nCellSize = 10\n", int anims = 16,
                      const std::string& walker = "Cell = 1 1\n") {
        std::string objects, items;
        for (int i = 0; i < 16; ++i) {
            const std::string n = "A" + std::to_string(i);
            objects += "[" + n + "]\nClass = object\nX = 0\nY = 0\nWidth = 20\nHeight = 30\n";
            items += "[" + n + "]\nObject = " + n + "\n";
        }
        writePuzzleRoom("Walk", "[Room]\nClass = WalkerRoom\n" + path + "[Walker]\nAnims = " + animNames(anims) + "\n" + walker,
                        objects, items);
        objtest::writeBytes(root + "_Locations/Puzzles/Walk/PathMap/walker.map", pathmaptest::packedMap(kMap));
        sounds("Walk", {"step"});
        return playPuzzle<CWalkerRoom>("Walk");
    }
};

// ---- direction quantisation: no room needed

struct DirCase {
    int sectors;
    float heading;
    uint32_t expected;
};

TEST(PathWalkerDirection, HeadingsGiveTheTablesIndices) {
    const float pi = W::PI;
    const DirCase cases[] = {
        {8, -pi, 3},       {8, -pi / 2, 0},  {8, 0.0f, 1},       {8, pi / 2, 2},    {8, pi, 3},
        {8, -3 * pi / 4, 11}, {8, pi / 4, 9}, {8, 3 * pi / 4, 10}, {8, -pi / 4, 8},
        {4, -pi / 3, 0},   {4, -pi / 6, 1},  {4, 0.0f, 1},       {4, pi / 2, 2},    {4, pi, 3},  {4, -pi, 3},
    };
    for (const DirCase& c : cases) {
        cPathWalker w;
        w.heading = c.heading;
        EXPECT_EQ(w.GetDirectionAnim(c.sectors), c.expected) << c.sectors << " sectors, heading " << c.heading;
    }
}

// Every bound of both tables, in single precision: the first heading whose a = heading + pi reaches
// the bound falls into the sector above it, the heading just below into the sector below.
TEST(PathWalkerDirection, BoundsIncludedBelowExcludedAbove) {
    for (int n : {4, 8}) {
        const std::vector<uint32_t> table = n == 4 ? std::vector<uint32_t>{3, 0, 1, 2, 3}
                                                   : std::vector<uint32_t>{3, 11, 0, 8, 1, 9, 2, 10, 3};
        const float w = W::PI / static_cast<float>(n / 2);
        float s = w * 0.5f;
        int exact = 0;
        for (int i = 1; i <= n; ++i, s += w) {
            float h = s - W::PI;
            while (h + W::PI >= s) h = std::nextafter(h, -10.0f);
            const float below = h;
            while (h + W::PI < s) h = std::nextafter(h, 10.0f);
            exact += h + W::PI == s ? 1 : 0;
            cPathWalker walker;
            walker.heading = h;
            EXPECT_EQ(walker.GetDirectionAnim(n), table[static_cast<std::size_t>(i)]) << n << " sectors, bound " << i;
            walker.heading = below;
            EXPECT_EQ(walker.GetDirectionAnim(n), table[static_cast<std::size_t>(i - 1)]) << n << " sectors, below bound " << i;
        }
        EXPECT_GT(exact, 0) << "some heading lands exactly on a bound";
    }
}

TEST_F(PathWalkerTest, UnknownDirectionsLogAndGiveNone) {
    struct Case {
        W::Variant variant;
        float heading;
        int sectors;
        const char* line;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{W::Variant::HALLWAY, nan, 8, "DormHallway - Unknown direction nan"},
                          Case{W::Variant::DRYERS, nan, 8, "Dryer - Unknown direction nan"},
                          Case{W::Variant::HALLWAY, 5.0f, 8, "DormHallway - Unknown direction 8.14"},
                          Case{W::Variant::HALLWAY, 0.0f, 6, "DormHallway - Unknown direction 3.14"}}) {
        log.clear();
        cPathWalker w(c.variant);
        w.heading = c.heading;
        EXPECT_EQ(w.GetDirectionAnim(c.sectors), W::ANIM_NONE);
        EXPECT_TRUE(logged(c.line)) << log;
    }
}

// ---- animations and the step sound

TEST_F(PathWalkerTest, ShowingAnimationsSwitchesItemsAndTheStepSound) {
    CWalkerRoom& r = room();
    W& w = r.walker;
    aSound* step = r.GetSound("step");
    ASSERT_NE(step, nullptr);
    CSpyItem* a1 = r.GetItem("A1");
    CSpyItem* a5 = r.GetItem("A5");

    w.SetAnim(W::ANIM_WALK_RIGHT);
    EXPECT_EQ(w.currentItem, a1);
    EXPECT_TRUE(a1->IsVisible());
    EXPECT_EQ(w.animIndex, 1u);
    EXPECT_TRUE(step->isPlaying());
    EXPECT_EQ(w.stepSoundOn, 1);
    for (int i = 0; i < 16; ++i) {
        if (i != 1) {
            EXPECT_FALSE(r.GetItem("A" + std::to_string(i))->IsVisible()) << i;
        }
    }

    // Index 16 changes nothing.
    w.SetAnim(W::ANIM_NONE);
    EXPECT_EQ(w.currentItem, a1);
    EXPECT_TRUE(a1->IsVisible());
    EXPECT_TRUE(step->isPlaying());

    // Standing after walking stops the step sound.
    w.SetAnim(W::ANIM_STAND_RIGHT);
    EXPECT_EQ(w.currentItem, a5);
    EXPECT_FALSE(a1->IsVisible());
    EXPECT_FALSE(step->isPlaying());
    EXPECT_EQ(w.stepSoundOn, 0);
    EXPECT_EQ(w.animIndex, 5u);

    // The standing index follows the heading; none while the index is none, even walking.
    w.heading = W::PI / 2;
    EXPECT_EQ(w.GetStandAnim(), W::ANIM_STAND_DOWN);
    w.heading = -3 * W::PI / 4;
    EXPECT_EQ(w.GetStandAnim(), W::ANIM_STAND_UP_LEFT);
    cPathWalker fresh;
    fresh.state = 1;
    fresh.heading = 0.3f;
    EXPECT_EQ(fresh.GetStandAnim(), W::ANIM_NONE);
}

// An index past a short list, or a null entry (an item that was not found), leaves the walker
// without a current item and keeps the index; walking on such a list touches no null entry.
TEST_F(PathWalkerTest, ShortListsAndNullEntriesLeaveNoCurrentItem) {
    CWalkerRoom& r = room("[Path]\nMapSize = 10 8\nCellSize = 10\n", 8);
    W& w = r.walker;
    ASSERT_EQ(w.anims.size(), 8u);
    w.SetAnim(W::ANIM_STAND_LEFT);
    w.SetAnim(W::ANIM_WALK_UP_RIGHT);
    EXPECT_EQ(w.currentItem, nullptr);
    EXPECT_EQ(w.animIndex, W::ANIM_STAND_LEFT);

    std::vector<CSpyItem*> items = w.anims;
    items[W::ANIM_WALK_RIGHT] = nullptr;
    w.SetAnimItems(items);
    w.SetAnim(W::ANIM_STAND_DOWN);
    w.SetAnim(W::ANIM_WALK_RIGHT);
    EXPECT_EQ(w.currentItem, nullptr);
    EXPECT_EQ(w.animIndex, W::ANIM_STAND_DOWN);
    w.Pause(true);
    w.heading = 0.0f;
    // Without an item the walker's position is its centre.
    w.SetCell(1, 1);
    EXPECT_TRUE(w.WalkToCell(r.paths, 2, 1, r.GetPos(), CWalkerRoom::WALKING));
    for (int i = 0; i < 20; ++i) frame(r, 0, 0);
    EXPECT_EQ(w.currentItem, nullptr);
}

// ---- cells

TEST_F(PathWalkerTest, SetCellThenGetCellRoundTrips) {
    CWalkerRoom& r = room();
    W& w = r.walker;
    r.SetPos(aVector2{0.0f, 0.0f});
    for (W::Variant v : {W::Variant::HALLWAY, W::Variant::DRYERS}) {
        W placed(v);
        placed.SetCellSize(10.0f);
        placed.SetAnimItems(w.anims);
        placed.SetAnim(W::ANIM_STAND_DOWN);
        for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {7, 5}, {3, 2}}) {
            placed.SetCell(x, y);
            int32_t cx = -9, cy = -9;
            placed.GetCell(cx, cy);
            EXPECT_EQ(cx, x);
            EXPECT_EQ(cy, y);
            // The item's centre is the cell's centre.
            EXPECT_FLOAT_EQ(placed.pos.x + 10.0f, x * 10.0f + 5.0f);
            EXPECT_FLOAT_EQ(placed.pos.y + 15.0f, y * 10.0f + 5.0f);
        }
    }
    // The hallway's copy places on the room's offset, the dryers' does not.
    W hall(W::Variant::HALLWAY), dryers(W::Variant::DRYERS);
    for (W* p : {&hall, &dryers}) {
        p->SetCellSize(10.0f);
        p->OnRoomPos(aVector2{100.0f, 50.0f});
        p->SetCell(2, 3);
    }
    EXPECT_FLOAT_EQ(hall.pos.x, 125.0f);
    EXPECT_FLOAT_EQ(dryers.pos.x, 25.0f);
    int32_t cx = 0, cy = 0;
    hall.GetCell(cx, cy);
    EXPECT_EQ(std::pair(cx, cy), std::pair(2, 3));
}

// ---- walking

TEST_F(PathWalkerTest, AWalkFollowsCellCentresAndTheItemTrailsByAFrame) {
    CWalkerRoom& r = room();
    W& w = r.walker;
    const aVector2 origin = r.GetPos();
    const aVector2 start = w.pos;
    EXPECT_FLOAT_EQ(start.x, origin.x + 15.0f - 10.0f);

    // Around the wall: from (1, 1) to (5, 1).
    ASSERT_TRUE(w.WalkToCell(r.paths, 5, 1, origin, CWalkerRoom::WALKING));
    EXPECT_EQ(w.state, CWalkerRoom::WALKING);
    const auto& points = w.path.GetPoints();
    ASSERT_GE(points.size(), 3u);
    float x = 0, y = 0;
    w.path.GetPoint(0, x, y);
    EXPECT_EQ(std::pair(x, y), std::pair(start.x, start.y)) << "the walk starts at the walker";
    // Every further point is a cell centre less half the item (20 x 30); none is the walker's cell.
    for (int i = 1; i < w.path.GetPointCount(); ++i) {
        w.path.GetPoint(i, x, y);
        const float cellX = (x - std::trunc(origin.x) + 10.0f - 5.0f) / 10.0f;
        const float cellY = (y - std::trunc(origin.y) + 15.0f - 5.0f) / 10.0f;
        EXPECT_FLOAT_EQ(cellX, std::round(cellX)) << i;
        EXPECT_FLOAT_EQ(cellY, std::round(cellY)) << i;
        EXPECT_NE(std::pair(std::lround(cellX), std::lround(cellY)), std::pair(1L, 1L)) << i;
        EXPECT_TRUE(kMap[static_cast<std::size_t>(std::lround(cellY))][static_cast<std::size_t>(std::lround(cellX))] == '.');
    }
    w.path.GetPoint(w.path.GetPointCount() - 1, x, y);
    EXPECT_EQ(std::pair(x, y), std::pair(std::trunc(origin.x) + 55.0f - 10.0f, std::trunc(origin.y) + 15.0f - 15.0f));

    // The item moves to the walker's position, which RenderItems takes from the curve.
    frame(r, 0, 0);
    CSpyItem* shown = w.currentItem;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetPos().x, start.x) << "the first frame still shows the start";
    r.RenderItems();
    const aVector2 afterFirst = w.pos;
    EXPECT_NE(std::pair(afterFirst.x, afterFirst.y), std::pair(start.x, start.y));
    EXPECT_EQ(shown->GetPos().x, start.x) << "placed one frame behind the curve";
    frame(r, 0, 0);
    EXPECT_EQ(w.currentItem->GetPos().x, afterFirst.x);
    EXPECT_EQ(w.currentItem->GetPos().y, afterFirst.y);

    // Walking on to the end: the standing animation of the last heading, the step sound off.
    for (int i = 0; i < 400 && w.state == CWalkerRoom::WALKING; ++i) {
        frame(r, 0, 0, false, 0.1f);
        r.RenderItems();
    }
    EXPECT_EQ(w.state, 0u);
    EXPECT_TRUE(W::IsStandingAnim(w.animIndex)) << w.animIndex;
    int32_t cx = 0, cy = 0;
    w.GetCell(cx, cy);
    EXPECT_EQ(std::pair(cx, cy), std::pair(5, 1));
    EXPECT_FALSE(r.GetSound("step")->isPlaying());
}

// A search that fails starts nothing: a wall, a cell off the grid, the walker's own cell.
TEST_F(PathWalkerTest, FailedSearchesStartNothing) {
    CWalkerRoom& r = room();
    W& w = r.walker;
    const aVector2 pos = w.pos;
    for (auto [x, y] : {std::pair{4, 2}, {0, 0}, {10, 1}, {-1, 2}, {1, 1}, {2, 60}}) {
        EXPECT_FALSE(w.WalkToCell(r.paths, x, y, r.GetPos(), CWalkerRoom::WALKING)) << x << "," << y;
        EXPECT_EQ(w.state, 0u);
        EXPECT_EQ(w.path.GetPointCount(), 0);
        EXPECT_EQ(w.pos.x, pos.x);
    }
    // The dryers' copy ends a walk to its own cell at once.
    w = cPathWalker(W::Variant::DRYERS);
    w.SetCellSize(10.0f);
    w.SetCell(1, 1);  // the dryers' copy places without the room's offset; the room's move adds it
    w.OnRoomPos(r.GetPos());
    ASSERT_TRUE(w.WalkToCell(r.paths, 1, 1, r.GetPos(), CWalkerRoom::WALKING));
    EXPECT_EQ(w.path.GetPointCount(), 2);
    EXPECT_EQ(w.path.Update(0.1f), aCurve::REACHED_END);
}

TEST_F(PathWalkerTest, AWalkToADryerEndsFifteenPixelsLower) {
    CWalkerRoom& r = room();
    for (bool toDryer : {false, true}) {
        W w(W::Variant::DRYERS);
        w.SetCellSize(10.0f);
        w.SetCell(1, 1);
        ASSERT_TRUE(w.WalkToCell(r.paths, 1, 4, aVector2{}, 1, toDryer));
        float x = 0, y = 0;
        w.path.GetPoint(w.path.GetPointCount() - 1, x, y);
        EXPECT_EQ(y, 45.0f + (toDryer ? 15.0f : 0.0f));
    }
}

// Walking frames allocate nothing; a walk that is no longer than one before reuses the storage of
// the search and the curve.
TEST_F(PathWalkerTest, WalkingAllocatesNothingOnceWarm) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    CWalkerRoom& r = room();
    W& w = r.walker;
    ASSERT_TRUE(w.WalkToCell(r.paths, 6, 5, r.GetPos(), CWalkerRoom::WALKING));
    frame(r, 0, 0);
    r.RenderItems();
    {
        alloc_counter::Scope scope;
        for (int i = 0; i < 200; ++i) {
            w.UpdateWalk(0.01f);
            w.FollowPath();
        }
        EXPECT_EQ(scope.count(), 0u);
    }
    const auto walks = [&] {
        for (auto [x, y] : {std::pair{5, 1}, {2, 6}, {3, 3}, {8, 6}}) {
            w.SetCell(1, 1);
            ASSERT_TRUE(w.WalkToCell(r.paths, x, y, r.GetPos(), CWalkerRoom::WALKING));
        }
    };
    walks();
    alloc_counter::Scope scope;
    walks();
    EXPECT_EQ(scope.count(), 0u);
}

// ---- the path map's set-up

TEST_F(PathWalkerTest, PathMapSetUp) {
    struct Case {
        const char* path;
        bool usable;
        const char* line;
    };
    for (const Case& c : {Case{"[Path]\nMapSize = 10 8\nCellSize = 10\nMapEditorRect = 1 2 3 4\n", true, nullptr},
                          Case{"[Other]\n", false, "WalkerRoom. Room 'Walk', no section [Path]: the room cannot be played"},
                          Case{"[Path]\nMapSize = 10 8\nCellSize = 0\n", false,
                               "WalkerRoom. Room 'Walk', section [Path] key 'CellSize' = '0' names no cell size: the "
                               "room cannot be played"},
                          Case{"[Path]\nMapSize = 10 8\nCellSize = -4\n", false,
                               "WalkerRoom. Room 'Walk', section [Path] key 'CellSize' = '-4' names no cell size: the "
                               "room cannot be played"}}) {
        SCOPED_TRACE(c.path);
        log.clear();
        rooms.ClearRooms();
        CWalkerRoom& r = room(c.path);
        EXPECT_EQ(r.paths.IsUsable(), c.usable);
        if (c.line != nullptr) {
            EXPECT_EQ(countLogged(c.line), 1) << log;
        }
        // A missing section or a cell size of no use is told once, however often the room resets.
        r.Reset();
        if (c.line != nullptr) EXPECT_EQ(countLogged(c.line), 1) << log;
        const bool missing = std::string(c.path).find("[Path]") == std::string::npos;
        EXPECT_EQ(countLogged("no section [Path]"), missing ? 1 : 0) << log;
        // Nobody walks on a map that is not usable, and no cell is found under a point.
        int32_t cx = 0, cy = 0;
        EXPECT_EQ(r.walker.WalkToCell(r.paths, 5, 1, r.GetPos(), CWalkerRoom::WALKING), c.usable);
        EXPECT_EQ(r.paths.CellAt(r.GetPos().x + 55.0f, r.GetPos().y + 15.0f, r.GetPos(), cx, cy), c.usable);
        if (c.usable) {
            EXPECT_EQ(r.paths.map.GetWidth(), 10);
            EXPECT_EQ(r.paths.map.GetCell(2, 4), r.paths.map.GetBlockedCode());
            EXPECT_EQ(std::pair(cx, cy), std::pair(5, 1));
            EXPECT_EQ(r.paths.editorRect.width, 3);
        }
    }
}

// A room without [Path] says once that it cannot be played, however often its map is loaded.
TEST_F(PathWalkerTest, PathMapWithoutItsSectionIsToldOnce) {
    CWalkerRoom& r = room();
    aOptionsFile settings;
    const std::string text = "[Other]\n";
    settings.loadFromMemory(text.data(), text.size(), "room.ini");
    cPathMap paths;
    log.clear();
    cRoomValues values(r, settings);
    EXPECT_FALSE(paths.Read(values));
    for (int i = 0; i < 2; ++i) paths.Load(root, "PathMap/walker.map");
    EXPECT_EQ(countLogged("WalkerRoom. Room 'Walk', no section [Path]: the room cannot be played"), 1) << log;
    EXPECT_FALSE(paths.IsUsable());
}

// A cell size or map size of no use plays on the room's own where it has one, else the room cannot
// be played; each is told once, in the reader's line.
TEST_F(PathWalkerTest, ACellSizeOfNoUsePlaysOnTheRoomsDefault) {
    CWalkerRoom& r = room();
    const struct {
        const char* mapSize;
        const char* cellSize;
        float defaultCellSize;
        bool usable;
        float cell;
        const char* line;
    } rows[] = {
        {"10 8", "0", 20.0f, true, 20.0f, "section [Path] key 'CellSize' = '0' kept its default 20"},
        {"10 8", "-4", 20.0f, true, 20.0f, "section [Path] key 'CellSize' = '-4' kept its default 20"},
        {"10 8", "nan", 20.0f, true, 20.0f, "section [Path] key 'CellSize' = 'nan' kept its default 20"},
        {"10 8", "", 20.0f, true, 20.0f, "section [Path] key 'CellSize' = '' kept its default 20"},
        {"10 8", "0", 0.0f, false, 0.0f, "section [Path] key 'CellSize' = '0' names no cell size: the room cannot be played"},
        {"10 8", "", 0.0f, false, 0.0f, "section [Path] has no value for key 'CellSize': the room cannot be played"},
        {"ten", "10", 0.0f, false, 0.0f, "section [Path] key 'MapSize' = 'ten' names no map size: the room cannot be played"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.mapSize) + " / " + row.cellSize);
        aOptionsFile settings;
        const std::string text = std::string("[Path]\nMapSize = ") + row.mapSize + "\nCellSize = " + row.cellSize + "\n";
        settings.loadFromMemory(text.data(), text.size(), "room.ini");
        cPathMap paths;
        log.clear();
        cRoomValues values(r, settings);
        paths.Read(values, row.defaultCellSize);
        for (int i = 0; i < 2; ++i) paths.Load(root, "PathMap/walker.map");
        EXPECT_EQ(paths.IsUsable(), row.usable);
        EXPECT_EQ(paths.cellSize, row.cell);
        EXPECT_EQ(countLogged(std::string("WalkerRoom. Room 'Walk', ") + row.line), 1) << log;
        EXPECT_EQ(countLogged("WalkerRoom. Room 'Walk'"), 1) << log;
    }
}

// A walker's zoom: without the key the figure's own size; one of no use (none, 0, below, no number)
// keeps that size, told once. A figure of no size would be drawn as nothing.
TEST_F(PathWalkerTest, AZoomLeftOutOrOfNoUseDrawsTheFigureAtItsOwnSize) {
    CWalkerRoom& r = room();
    const struct {
        const char* keys;
        float zoom;
        const char* line;  // "" none
    } rows[] = {
        {"PersRenderDelta = 2 3\n", 1.0f, ""},
        {"PersZoom = 0.5\n", 0.5f, ""},
        {"PersZoom = 0\n", 1.0f, "key 'PersZoom' = '0' kept its default 1"},
        {"PersZoom = -2\n", 1.0f, "key 'PersZoom' = '-2' kept its default 1"},
        {"PersZoom = big\n", 1.0f, "key 'PersZoom' = 'big' kept its default 1"},
        {"PersZoom =\n", 1.0f, "key 'PersZoom' = '' kept its default 1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keys);
        aOptionsFile settings;
        const std::string text = std::string("[Units]\n") + row.keys;
        settings.loadFromMemory(text.data(), text.size(), "room.ini");
        log.clear();
        cRoomValues values(r, settings);
        ASSERT_TRUE(values.Optional("Units"));
        cPathWalker walker(W::Variant::HALLWAY);
        walker.ReadPlacement(values, "Pers");
        EXPECT_EQ(walker.zoom.x, row.zoom);
        EXPECT_EQ(walker.zoom.y, row.zoom);
        if (*row.line != '\0') {
            EXPECT_EQ(countLogged(std::string("WalkerRoom. Room 'Walk', section [Units] ") + row.line), 1) << log;
        }
        EXPECT_EQ(countLogged("WalkerRoom. Room 'Walk'"), *row.line != '\0' ? 1 : 0) << log;
    }
}

TEST_F(PathWalkerTest, PointsOffTheGridHaveNoCell) {
    CWalkerRoom& r = room();
    const aVector2 o = r.GetPos();
    int32_t cx = 0, cy = 0;
    for (auto [x, y] : {std::pair{-0.5f, 5.0f}, {5.0f, -0.5f}, {100.0f, 5.0f}, {5.0f, 80.0f}, {1e30f, 5.0f}}) {
        EXPECT_FALSE(r.paths.CellAt(o.x + x, o.y + y, o, cx, cy)) << x << "," << y;
    }
    EXPECT_TRUE(r.paths.CellAt(o.x + 99.9f, o.y + 79.9f, o, cx, cy));
    EXPECT_EQ(std::pair(cx, cy), std::pair(9, 7));
}

// ---- the save block

TEST_F(PathWalkerTest, SaveAndLoadMidWalk) {
    CWalkerRoom& r = room();
    ASSERT_TRUE(r.walker.WalkToCell(r.paths, 6, 4, r.GetPos(), CWalkerRoom::WALKING));
    for (int i = 0; i < 5; ++i) {
        frame(r, 0, 0);
        r.RenderItems();
    }
    const aVector2 pos = r.walker.pos;
    CWalkerRoom& back = expectSaveRoundTrip<CWalkerRoom>();
    EXPECT_EQ(back.walker.state, CWalkerRoom::WALKING);
    EXPECT_EQ(back.walker.pos.x, pos.x);
    EXPECT_EQ(back.walker.anims.size(), 16u);
    EXPECT_EQ(back.walker.currentItem, back.GetItem("A" + std::to_string(back.walker.animIndex)));
    for (int i = 0; i < 400 && back.walker.state == CWalkerRoom::WALKING; ++i) {
        frame(back, 0, 0, false, 0.1f);
        back.RenderItems();
    }
    int32_t cx = 0, cy = 0;
    back.walker.GetCell(cx, cy);
    EXPECT_EQ(std::pair(cx, cy), std::pair(6, 4));
    expectNoErrorLines();
}

TEST_F(PathWalkerTest, AnEmptyListSavesCountZeroAndLoadsEmpty) {
    CWalkerRoom& r = room();
    W w;
    w.heading = 1.0f;
    aPayloadWriter out;
    w.Save(out, r);
    // cells, 8 floats, state, 5 floats, then the curve's length and record, the index, the current
    // item (two empty names), then the count.
    aPayloadReader peek(out.data(), out.position());
    ASSERT_TRUE(peek.skip(4 * 2 + 4 * 8 + 4 + 4 * 5));
    const uint32_t curve = peek.readUInt();
    ASSERT_TRUE(peek.skip(curve + 4 + 2));
    EXPECT_EQ(peek.readUInt(), 0u);

    W loaded;
    loaded.SetAnimItems(r.walker.anims);
    aPayloadReader in(out.data(), out.position());
    ASSERT_TRUE(loaded.Load(in, r));
    EXPECT_TRUE(in.atEnd());
    EXPECT_TRUE(loaded.anims.empty());
    EXPECT_EQ(loaded.currentItem, nullptr);
    EXPECT_EQ(loaded.heading, 1.0f);
}

// A save naming an animation item that the data no longer has loads it as a null entry; the
// walker then shows, walks and pauses around it.
TEST_F(PathWalkerTest, ASavedItemThatIsGoneLoadsAsANullEntry) {
    CWalkerRoom& r = room();
    r.walker.SetAnim(W::ANIM_WALK_DOWN);
    const std::vector<uint8_t> bytes = recordOf(r);
    r.walker.SetAnim(W::ANIM_STAND_UP);
    rooms.ClearRooms();
    log.clear();
    // The same room with A2 renamed.
    std::string objects, items;
    for (int i = 0; i < 16; ++i) {
        const std::string n = i == 2 ? "B2" : "A" + std::to_string(i);
        objects += "[" + n + "]\nClass = object\nX = 0\nY = 0\nWidth = 20\nHeight = 30\n";
        items += "[" + n + "]\nObject = " + n + "\n";
    }
    writePuzzleRoom("Walk", "[Room]\nClass = WalkerRoom\n[Path]\nMapSize = 10 8\nCellSize = 10\n[Walker]\nAnims = " +
                                animNames(16) + "\n", objects, items);
    CWalkerRoom& r2 = playPuzzle<CWalkerRoom>("Walk");
    ASSERT_TRUE(loadRecord(r2, bytes));
    W& w = r2.walker;
    ASSERT_EQ(w.anims.size(), 16u);
    EXPECT_EQ(w.anims[2], nullptr);
    EXPECT_EQ(w.currentItem, nullptr);
    w.SetAnim(W::ANIM_WALK_DOWN);
    EXPECT_EQ(w.currentItem, nullptr);
    w.Pause(true);
    w.Pause(false);
    w.SetCell(1, 1);
    ASSERT_TRUE(w.WalkToCell(r2.paths, 1, 4, r2.GetPos(), CWalkerRoom::WALKING));
    for (int i = 0; i < 100 && w.state == CWalkerRoom::WALKING; ++i) {
        frame(r2, 0, 0, false, 0.1f);
        r2.RenderItems();
    }
    EXPECT_EQ(w.state, 0u);
    EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
}

// Every cut of the block, and blocks with a value out of range, are refused as a whole.
TEST_F(PathWalkerTest, DamagedBlocksAreRefused) {
    CWalkerRoom& r = room();
    ASSERT_TRUE(r.walker.WalkToCell(r.paths, 6, 4, r.GetPos(), CWalkerRoom::WALKING));
    frame(r, 0, 0);
    r.RenderItems();
    aPayloadWriter out;
    r.walker.Save(out, r);
    const std::vector<uint8_t> good(out.data(), out.data() + out.position());
    for (std::size_t n = 0; n < good.size(); ++n) {
        aPayloadReader in(good.data(), n);
        W::Block b;
        EXPECT_FALSE(W::ReadBlock(in, r, b)) << "cut at " << n;
    }
    const auto patched = [&](std::size_t at, auto value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + at, &value, sizeof value);
        return bytes;
    };
    const std::size_t curveAt = 4 * 2 + 4 * 8 + 4 + 4 * 5;
    uint32_t curve = 0;
    std::memcpy(&curve, good.data() + curveAt, 4);
    uint32_t points = 0;
    std::memcpy(&points, good.data() + curveAt + 4, 4);
    const std::size_t curveState = curveAt + 4 + 4 + points;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{"position not a number", patched(8, nan)},
                          Case{"heading infinite", patched(curveAt - 4, std::numeric_limits<float>::infinity())},
                          Case{"curve length past the block", patched(curveAt, uint32_t{0xFFFFFFF0u})},
                          Case{"curve length one short", patched(curveAt, curve - 1)},
                          Case{"index 17", patched(curveAt + 4 + curve, uint32_t{17})},
                          // The curve's own state (after its points) puts the walker, a step on,
                          // at a heading or a place no float holds.
                          Case{"a heading beyond a float", patched(curveState + 17, -8.76e304)},
                          Case{"a distance along the segment beyond a float", patched(curveState + 33, -1e300)}}) {
        aPayloadReader in(c.bytes.data(), c.bytes.size());
        W::Block b;
        EXPECT_FALSE(W::ReadBlock(in, r, b)) << c.what;
    }
    aPayloadReader in(good.data(), good.size());
    W::Block b;
    EXPECT_TRUE(W::ReadBlock(in, r, b));
    EXPECT_TRUE(in.atEnd());
}

}  // namespace
