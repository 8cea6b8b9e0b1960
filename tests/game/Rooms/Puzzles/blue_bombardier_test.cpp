// The pond pairs game: the board, chip turns, pairs, the snake and the death of a duck, the
// countdown, hints, Solve, faults of the settings and of missing items, and the save block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../items/objects_fixture.h"
#include "../puzzle_fixture.h"
#include "settings_text.h"
#include "gallery_puzzle.h"
#include "Rooms/Puzzles/BlueBombardier.h"
#include "alloc_counter.h"
#include "items/CSpyItem.h"
#include "items/CSpyItemManager.h"
#include "util/a_random.h"

namespace {

using namespace roomtest;

// The room's fields open to the tests, which set states that play reaches only slowly.
class OpenPond : public CBlueBombardier {
public:
    using CBlueBombardier::m_boardsLost;
    using CBlueBombardier::m_chips;
    using CBlueBombardier::m_ducksRescued;
    using CBlueBombardier::m_snake;
    using CBlueBombardier::m_snakePause;
};

// The twelve sounds of the room, by name. watchSounds samples each one, and a start of any of them
// shows in watch.record as "start <name>", which is the form count() looks for.
constexpr const char* kSoundNames[] = {"leaf_turn_on",    "leaf_turn_off",   "leaf_pair_disappear",
                                       "leaf_eaten",      "leaf_duck_quaks", "leaf_duck_saved",
                                       "leaf_duck_eaten", "leaf_completed",  "leaf_counter",
                                       "leaf_start",      "leaf_duck_saved_message", "leaf_game_reset"};

// The fifteen items the board test expects at the very end of the item list, in this order. Entry
// i must be the item at index total - 15 + i, so a change to the room's draw order has to be made
// here too.
constexpr const char* kOnTop[] = {"#N_3",           "#N_2",           "#N_1",          "#N_START",
                                  "SPEACH_FARMER_L", "SPEACH_FARMER_R", "SPEACH_DUCK_L", "SPEACH_DUCK_R",
                                  "SNAKE",          "FEATH",          "MSG_DUCK_DEATH", "MSG_DUCK_SAVE",
                                  "MSG_GAMERESET",  "MSG_WINNER_LIGHT", "MSG_WINNER_DARK"};

// The room's extension settings as separate pieces of text. write() joins them into one block, so
// a case changes one field to build its fault. With the defaults there is a 4 x 3 grid with one
// empty cell, and 1 farmer, 4 fish, 4 frogs and 1 mallard: 10 chips in 11 cells.
struct PondData {
    // This is appended only when map is true. Setting it to "" keeps all twelve cells of the grid.
    std::string empty = "Empty = 3, 2\n";  // the whole "Empty" line, or none
    // Tests that clear main put their own [MAIN] section at the front of this text. It is written
    // last, so it may carry any section.
    std::string counts = "[FARMER]\nCount = 1\n[FISH]\nCount = 4\n[FROG]\nCount = 4\n[MALLARD]\nCount = 1\n";
    std::string animchip = "[ANIMCHIP]\nDelta = 4\n";
    std::string startflash = "[STARTFLASH]\nSpeedAlpha = 4\nSpeedZoom = 1\nDelay = 0.2\n";
    std::string fade = "[DEATHDUCKFLASH]\nSpeed = 4\nDelay = 0.5\nPause = 1\n";
    // The value of Pause in [SNAKE]. It is long enough that no attack falls due in tests that do
    // not lower m_snakePause or push the snake timer.
    std::string pause = "1000";
    // Pads are 40 wide, so cell (c, r), counted from 0, is at (20 + 50c, 20 + 50r). The one-based
    // empty cell (3, 2) is therefore at (120, 70), and the second cell of a 2 x 1 grid is at (70,
    // 20).
    std::string render = "[RENDER]\nStartX = 20\nStartY = 20\nOffsetX = 10\nOffsetY = 10\n";
    // Items named here are left out of both the objects text and the items text, so the room finds
    // no such item.
    std::vector<std::string> without;  // items left out of the data
    // These are strings, so a case can give a non-number or a negative side.
    std::string width = "4", height = "3";
    // When false, the [MAIN], [MAP] (with its Empty line) or [SNAKE] section is left out of the
    // text.
    bool main = true, map = true, snake = true;  // false: the section left out
};

// Builds a pond room from PondData and drives it frame by frame. The helpers address chips by name
// and check items by visibility.
class PondTest : public PuzzleTest {
protected:
    // Cells from (20, 20), 40 x 40 leaves 10 apart.
    void write(const std::string& name, const PondData& d) {
        // True when the item is not listed in d.without, that is, when it is written.
        const auto left = [&](const std::string& item) {
            return std::find(d.without.begin(), d.without.end(), item) == d.without.end();
        };
        std::string objects, items;
        // Adds a boxed object and a hidden item of the same name. '#' becomes 'n' in the object
        // name, so the item "#N_3" points at the object "nN_3". Every item starts with Visible =
        // 0.
        const auto box = [&](const std::string& item, int x, int y, int w, int h) {
            if (!left(item)) return;
            std::string object = item;
            std::replace(object.begin(), object.end(), '#', 'n');
            objects += boxes({{object.c_str(), x, y, w, h}});
            items += "[" + item + "]\nObject = " + object + "\nVisible = 0\n";
        };
        // Adds an adv_animation object at the origin for an item. The animation itself comes from
        // AdvAnims/<object>.ini, written below.
        const auto anim = [&](const std::string& item, const std::string& object) {
            if (!left(item)) return;
            objects += "[" + object + "]\nClass = adv_animation\nX = 0\nY = 0\n";
            items += "[" + item + "]\nObject = " + object + "\nVisible = 0\n";
        };
        // One 40 x 40 box each for the leaf and the four faces. The tests read each chip's cell
        // from chip.x and chip.y, not from these boxes.
        for (const char* n : {"CHIP", "FARMER", "FISH", "FROG", "MALLARD"}) box(n, 0, 0, 40, 40);
        anim("SNAKE", "snake");
        anim("FEATH", "feath");
        // DUCK sits where the flying duck starts. DUCK1 to DUCK5 form a row at x 230 to 350, and
        // BOARDSLEFT1 to BOARDSLEFT3 a row above it.
        box("DUCK", 330, 250, 20, 20);
        for (int k = 1; k <= 5; ++k) box("DUCK" + std::to_string(k), 200 + 30 * k, 270, 20, 20);
        for (int k = 1; k <= 3; ++k) box("BOARDSLEFT" + std::to_string(k), 200 + 30 * k, 230, 20, 20);
        for (const char* n : {"#N_3", "#N_2", "#N_1", "#N_START"}) box(n, 250, 100, 40, 40);
        for (const char* n : {"SPEACH_FARMER_L", "SPEACH_FARMER_R", "SPEACH_DUCK_L", "SPEACH_DUCK_R"}) box(n, 0, 0, 30, 20);
        for (const char* n : {"MSG_DUCK_DEATH", "MSG_DUCK_SAVE", "MSG_GAMERESET", "MSG_WINNER_LIGHT", "MSG_WINNER_DARK"}) {
            box(n, 220, 180, 60, 20);
        }
        box("PUZZLE_WIN", 380, 0, 10, 10);
        // The sections always go in the same order, and counts comes last, so a [MAIN] placed in
        // counts still follows the other sections.
        const std::string ext =
            (d.main ? "[MAIN]\nChips = FARMER, FISH, FROG, MALLARD\nFarmer = FARMER\nDuck = MALLARD\n" : "") +
            (d.map ? "[MAP]\nWidth = " + d.width + "\nHeight = " + d.height + "\n" + d.empty : std::string()) + d.render +
            d.animchip + (d.snake ? "[SNAKE]\nPause = " + d.pause + "\n" : std::string()) + d.startflash + d.fade + d.counts;
        writePuzzleRoom(name, "[Room]\nClass = BlueBombardier\n", objects, items, ext);
        // The snake and the feathers: four frames at 10 a second, played once.
        const std::string data = root + "_Locations/Puzzles/" + name + "/";
        // 160 x 40 is four 40 x 40 frames, which matches Width, Height and AutoFrames = 4 in the
        // animation text.
        picture(data + "Images/strip.png", 160, 40);
        writeText(data + "Images/_images.list", "background.png 8888 8888\nstrip.png 8888 8888\n");
        // The snake and the feathers share one animation: four frames at 10 a second, played once,
        // so each run lasts 0.4 s.
        const std::string advanim =
            "[_General_]\nWidth=40\nHeight=40\nAutoStart=0\n[_Play_]\nblk = (Fps=10)(NLoops=1)\n[blk]\nTexture = strip\n"
            "AutoFrames = 4\n";
        writeText(data + "AdvAnims/_animations.list", "snake\nfeath\n");
        writeText(data + "AdvAnims/snake.ini", advanim);
        writeText(data + "AdvAnims/feath.ini", advanim);
        std::initializer_list<const char*> all = {"leaf_turn_on",    "leaf_turn_off",   "leaf_pair_disappear",
                                                  "leaf_eaten",      "leaf_duck_quaks", "leaf_duck_saved",
                                                  "leaf_duck_eaten", "leaf_completed",  "leaf_counter",
                                                  "leaf_start",      "leaf_duck_saved_message", "leaf_game_reset"};
        // Registers the same twelve names that kSoundNames lists for the watch.
        sounds(name, all);
    }
    // Writes the room, builds the panel and plays the room. It then makes the Solve button panel
    // visible, so solveShown() can tell when the room hides it. A test that builds several rooms
    // gives each one its own name and drops the one before.
    OpenPond& pond(const PondData& d = PondData{}, const std::string& name = "Pond") {
        write(name, d);
        panel();
        OpenPond& room = playPuzzle<OpenPond>(name);
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }
    // The room gone, and with it the sounds the watch samples.
    void dropRoom() {
        // The watched sounds belong to the room, so the watch lets go of them before ClearRooms
        // destroys it.
        watch.watched.clear();
        watch.record.clear();
        rooms.ClearRooms();
    }
    // The record is cleared as well, so every later count starts from zero.
    void watchSounds(CRoomBase& room) {
        watch.watched.clear();
        watch.record.clear();
        for (const char* n : kSoundNames) watch.add(n, room.GetSound(n));
    }
    // Counts exact matches of the line, so "start leaf_duck_saved" does not match "start
    // leaf_duck_saved_message".
    int count(const std::string& line) const { return static_cast<int>(std::count(watch.record.begin(), watch.record.end(), line)); }

    static CSpyItem* item(CRoomBase& room, const std::string& name) { return room.GetItemManager().FindItem(name); }
    // A missing item counts as not shown, which lets tests of missing items ask about it without a
    // null check.
    static bool shown(CRoomBase& room, const std::string& name) {
        const CSpyItem* i = item(room, name);
        return i != nullptr && i->IsVisible();
    }
    // Waits at most 200 frames for the countdown to end and returns false if it does not.
    bool skipCountdown(CBlueBombardier& room) {
        return until(room, [&] { return !room.IsCountdownRunning(); }, 200);
    }
    // The names of the chips of a type, in map order.
    static std::vector<std::string> chipsOf(const CBlueBombardier& room, const std::string& type) {
        std::vector<std::string> names;
        for (const auto& [name, chip] : room.GetChips()) {
            if (chip.type == type) names.push_back(name);
        }
        return names;
    }
    // Clicks the middle of the 40 x 40 pad, turning the room point into a screen point with at().
    void clickChip(CBlueBombardier& room, const std::string& name) {
        const CBlueBombardier::SChip& chip = room.GetChips().at(name);
        const auto [x, y] = at(room, chip.x + 20.0f, chip.y + 20.0f);
        click(room, x, y);
    }
    // True once no chip of the board is turning.
    bool turnsEnd(CBlueBombardier& room) {
        return until(room, [&] {
            for (const auto& [n, c] : room.GetChips()) {
                if (c.turning) return false;
            }
            return true;
        });
    }
    // Two chips turned up and the pair judged.
    void pair(CBlueBombardier& room, const std::string& a, const std::string& b) {
        clickChip(room, a);
        clickChip(room, b);
        ASSERT_TRUE(room.IsPairPending());
        ASSERT_TRUE(until(room, [&] { return !room.IsPairPending(); }));
    }
    // Pairs the first farmer chip with the first mallard chip, which starts a rescue.
    void rescue(CBlueBombardier& room) { pair(room, chipsOf(room, "FARMER")[0], chipsOf(room, "MALLARD")[0]); }
    // Every chip but `name` made busy, so that the snake's next choice is it.
    static void onlyChoice(OpenPond& room, const std::string& name) {
        for (auto& [n, c] : room.m_chips) c.busy = n != name;
    }
};

// ---- the board

TEST_F(PondTest, BoardCellsAndChipsFollowTheSettings) {
    // what names the case, cells is the expected cell count, and faces the expected face items of
    // all chips, in any order.
    struct Case {
        const char* what;
        std::string empty;
        std::string counts;
        std::size_t cells;
        std::vector<std::string> faces;
    };
    // 18 chips for 11 cells. Dealing goes by the Chips list and numbers chips one after another,
    // so the cells fill as FARMER_1, FISH_2 to FISH_9 and FROG_10 to FROG_11, and no mallard is
    // dealt.
    const std::string many = "[FARMER]\nCount = 1\n[FISH]\nCount = 8\n[FROG]\nCount = 8\n[MALLARD]\nCount = 1\n";
    // The three-number Empty line still leaves 11 cells, the same as "3, 2". Without the line, the
    // 10 chips lie on 12 cells.
    const Case cases[] = {
        {"one empty cell", "Empty = 3, 2\n", PondData{}.counts, 11,
         {"FARMER_1", "FISH_2", "FISH_3", "FISH_4", "FISH_5", "FROG_6", "FROG_7", "FROG_8", "FROG_9", "MALLARD_10"}},
        {"no empty cell", "", PondData{}.counts, 12,
         {"FARMER_1", "FISH_2", "FISH_3", "FISH_4", "FISH_5", "FROG_6", "FROG_7", "FROG_8", "FROG_9", "MALLARD_10"}},
        {"an odd last value", "Empty = 3, 2, 4\n", PondData{}.counts, 11,
         {"FARMER_1", "FISH_2", "FISH_3", "FISH_4", "FISH_5", "FROG_6", "FROG_7", "FROG_8", "FROG_9", "MALLARD_10"}},
        {"more chips than cells", "Empty = 3, 2\n", many, 11,
         {"FARMER_1", "FISH_2", "FISH_3", "FISH_4", "FISH_5", "FISH_6", "FISH_7", "FISH_8", "FISH_9", "FROG_10",
          "FROG_11"}},
    };
    // Each case builds its own room, named Pond0, Pond1 and so on.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PondData d;
        d.empty = c.empty;
        d.counts = c.counts;
        OpenPond& room = pond(d, "Pond" + std::to_string(n++));
        // The list of cell points and the reported cell count must agree.
        EXPECT_EQ(room.GetCells().size(), c.cells);
        EXPECT_EQ(room.GetCellCount(), static_cast<int32_t>(c.cells));
        // Cell (3, 2) is at (120, 70) and is bare when it is empty.
        const bool bareCell = std::none_of(room.GetCells().begin(), room.GetCells().end(),
                                           [](const aVector2& p) { return p.x == 120.0f && p.y == 70.0f; });
        EXPECT_EQ(bareCell, c.cells == 11u);
        std::vector<std::string> faces;
        std::set<std::pair<float, float>> places;
        const CSpyItemManager& items = room.GetItemManager();
        // CHIP_k must show TYPE_k, so the number in the chip's name and in its face's name agree.
        for (const auto& [name, chip] : room.GetChips()) {
            faces.push_back(chip.face->GetKeyRef().GetItemName());
            EXPECT_EQ(name, "CHIP_" + faces.back().substr(faces.back().find('_') + 1));
            places.insert({chip.x, chip.y});
            // The leaf is drawn above its face.
            std::size_t leafAt = 0, faceAt = 0;
            for (std::size_t i = 0; i < items.GetItemCount(); ++i) {
                if (items.GetItemAt(i) == chip.leaf) leafAt = i;
                if (items.GetItemAt(i) == chip.face) faceAt = i;
            }
            EXPECT_GT(leafAt, faceAt) << name;
        }
        std::sort(faces.begin(), faces.end());
        std::vector<std::string> expected = c.faces;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(faces, expected);
        // No two chips share a cell point.
        EXPECT_EQ(places.size(), room.GetChips().size()) << "one chip a cell";
        // The fifteen named items are drawn last, in their order.
        const std::size_t total = items.GetItemCount();
        // The fifteen kOnTop items close the list, so they are drawn above every chip.
        for (std::size_t i = 0; i < 15; ++i) EXPECT_TRUE(items.GetItemAt(total - 15 + i)->IsNamed(kOnTop[i])) << i;
        // The next case builds another room, so this one and its sounds are released first.
        dropRoom();
    }
}

// ---- chip turns

TEST_F(PondTest, ChipTurnSqueezesSwapsAndWidensKeepingTheVerticalZoom) {
    // Runs one fish chip's full turn. The turn narrows the leaf, swaps it for the face at the
    // narrowest point and widens the face again, while the vertical zoom never changes.
    OpenPond& room = pond();
    ASSERT_TRUE(skipCountdown(room));
    watchSounds(room);
    const std::string name = chipsOf(room, "FISH")[0];
    const CBlueBombardier::SChip& chip = room.GetChips().at(name);
    clickChip(room, name);
    // The click starts the turn and its sound at once, without waiting for a frame.
    EXPECT_TRUE(chip.turning);
    EXPECT_EQ(count("start leaf_turn_on"), 1);
    float least = 1.0f;
    bool swapped = false;
    // The loop gives up after 50 frames. In each frame the vertical zoom must stay 1 while the
    // horizontal zoom shrinks and grows again.
    for (int f = 0; f < 50 && chip.turning; ++f) {
        EXPECT_FLOAT_EQ(chip.shown->GetZoom().y, 1.0f);
        least = std::min(least, chip.shown->GetZoom().x);
        if (chip.shown == chip.face) swapped = true;
        frame(room, 0, 0);
    }
    EXPECT_FALSE(chip.turning);
    // The narrowest width is exactly 0.01, so the shown item never collapses to zero width.
    EXPECT_FLOAT_EQ(least, 0.01f);
    EXPECT_TRUE(swapped);
    EXPECT_EQ(chip.shown, chip.face);
    EXPECT_TRUE(chip.face->IsVisible());
    EXPECT_FALSE(chip.leaf->IsVisible());
    EXPECT_FLOAT_EQ(chip.face->GetZoom().x, 1.0f);
    // The face is placed at the room's position plus the chip's cell x.
    EXPECT_NEAR(chip.face->GetPos().x, room.GetPos().x + chip.x, 0.01f);

    // A turning chip and a removed one ignore a new turn.
    CBlueBombardier::SChip& open = room.m_chips.at(chipsOf(room, "FROG")[0]);
    open.Turn(4.0f, "", nullptr, nullptr);
    frame(room, 0, 0);
    // One frame into the turn, speed and timer are stored. The second Turn must not change them.
    const float speed = open.speed, timer = open.turnTimer;
    open.Turn(9.0f, "", nullptr, nullptr);
    EXPECT_EQ(open.speed, speed);
    EXPECT_EQ(open.turnTimer, timer);
    // A removed chip keeps a zero zoom and a hidden leaf, and does not start a turn.
    CBlueBombardier::SChip& gone = room.m_chips.at(chipsOf(room, "FROG")[1]);
    gone.Remove();
    gone.Turn(4.0f, "", nullptr, nullptr);
    EXPECT_FALSE(gone.turning);
    EXPECT_EQ(gone.GetRelativeZoom(), std::make_pair(0.0f, 0.0f));
    EXPECT_FALSE(gone.leaf->IsVisible());
}

// Moves the mallard chip to three places and turns it face up. The bubble opens on the side that
// suits the place, and the quack plays once per turn.
TEST_F(PondTest, BubbleSideFollowsTheChipsPlaceAndTheEndSoundPlaysOnce) {
    OpenPond& room = pond();
    ASSERT_TRUE(skipCountdown(room));
    watchSounds(room);
    struct Case {
        float x;
        const char* bubble;
        float bubbleX;  // room point of the bubble
    };
    // The face is 40 wide, the bubble 30: left of the centre at x + 20 - 30, right at x + 20.
    const Case cases[] = {{400.0f, "SPEACH_DUCK_R", 420.0f}, {422.5f, "SPEACH_DUCK_L", 412.5f}, {430.0f, "SPEACH_DUCK_L", 420.0f}};
    CBlueBombardier::SChip& chip = room.m_chips.at(chipsOf(room, "MALLARD")[0]);
    aSound* quack = room.GetSound("leaf_duck_quaks");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        watch.record.clear();
        // y stays 20, so the bubble's expected y of 40 is the pad's middle row, 20 + 20.
        chip.Place(c.x, 20.0f);
        // The Turn call gets the bubble prefix and the quack sound, and the room adds _L or _R to
        // the prefix.
        chip.Turn(4.0f, "SPEACH_DUCK", &room.GetItemManager(), quack);
        // The chip is stepped directly, and watch.sample() records any sound that started in the
        // step.
        for (int f = 0; f < 50 && chip.turning; ++f) {
            chip.Update(0.04f);
            watch.sample();
        }
        ASSERT_NE(chip.shownBubble, nullptr);
        EXPECT_TRUE(chip.shownBubble->IsNamed(c.bubble));
        EXPECT_TRUE(chip.shownBubble->IsVisible());
        EXPECT_NEAR(chip.shownBubble->GetPos().x - room.GetPos().x, c.bubbleX, 0.01f);
        EXPECT_NEAR(chip.shownBubble->GetPos().y - room.GetPos().y, 40.0f, 0.01f);
        // Five frames more must not start the quack again. The record is cleared at the top of
        // every case, so the count is per turn.
        for (int f = 0; f < 5; ++f) frame(room, 0, 0);
        EXPECT_EQ(count("start leaf_duck_quaks"), 1);
        // Turning back hides the bubble and shows none.
        chip.Turn(4.0f, "SPEACH_DUCK", &room.GetItemManager(), nullptr);
        EXPECT_FALSE(item(room, c.bubble)->IsVisible());
        while (chip.turning) chip.Update(0.04f);
        EXPECT_FALSE(item(room, "SPEACH_DUCK_L")->IsVisible());
        EXPECT_FALSE(item(room, "SPEACH_DUCK_R")->IsVisible());
    }
}

// ---- pairs

TEST_F(PondTest, PairsAreJudgedByTheirTypes) {
    // Each row turns up two chips and checks how the pair is judged: same kind vanishes, different
    // kinds turn back, and farmer with mallard starts a rescue.
    struct Case {
        const char* a;
        const char* b;
        const char* sound;
        bool removed;
        bool rescue;
    };
    const Case cases[] = {{"FISH", "FISH", "start leaf_pair_disappear", true, false},
                          {"FISH", "FROG", "start leaf_turn_off", false, false},
                          {"FARMER", "MALLARD", "start leaf_duck_saved", false, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        OpenPond& room = pond(PondData{}, "Pond" + std::to_string(n++));
        ASSERT_TRUE(skipCountdown(room));
        watchSounds(room);
        const std::string a = chipsOf(room, c.a)[0];
        // For a pair of one type the second chip is that type's next one, so one chip is never
        // clicked twice.
        const std::string b = std::string(c.a) == c.b ? chipsOf(room, c.b)[1] : chipsOf(room, c.b)[0];
        clickChip(room, a);
        clickChip(room, b);
        ASSERT_TRUE(room.IsPairPending());
        // Judged half a second after both turns ended.
        ASSERT_TRUE(turnsEnd(room));
        for (int f = 0; f < 10; ++f) frame(room, 0, 0);
        EXPECT_TRUE(room.IsPairPending());
        for (int f = 0; f < 4; ++f) frame(room, 0, 0);
        EXPECT_FALSE(room.IsPairPending());
        EXPECT_EQ(count(c.sound), 1);
        const CBlueBombardier::SChip& ca = room.GetChips().at(a);
        const CBlueBombardier::SChip& cb = room.GetChips().at(b);
        EXPECT_EQ(ca.removed, c.removed);
        EXPECT_EQ(cb.removed, c.removed);
        // Only the farmer-and-mallard row starts a rescue.
        EXPECT_EQ(room.IsRescueRunning(), c.rescue);
        if (c.rescue) {
            // Both stay face up while the duck flies.
            EXPECT_EQ(ca.shown, ca.face);
            EXPECT_EQ(cb.shown, cb.face);
            EXPECT_EQ(room.GetDucksRescued(), 1);
        } else if (!c.removed) {
            // A wrong pair starts turning back at once when it is judged, and loses its selection.
            EXPECT_TRUE(ca.turning);
            EXPECT_FALSE(ca.selected);
            ASSERT_TRUE(turnsEnd(room));
            EXPECT_EQ(ca.shown, ca.leaf);
            EXPECT_EQ(cb.shown, cb.leaf);
        }
        dropRoom();
    }
}

// A chip that is already turning ignores a second click, and a third chip is refused while two are
// selected.
TEST_F(PondTest, AThirdLeafIsRefusedWhileAPairIsPending) {
    OpenPond& room = pond();
    ASSERT_TRUE(skipCountdown(room));
    const std::vector<std::string> fish = chipsOf(room, "FISH");
    clickChip(room, fish[0]);
    clickChip(room, fish[0]);  // busy: nothing
    EXPECT_EQ(room.GetSelectedNames().size(), 1u);
    clickChip(room, chipsOf(room, "FROG")[0]);
    clickChip(room, fish[1]);
    EXPECT_FALSE(room.GetChips().at(fish[1]).turning);
    EXPECT_EQ(room.GetSelectedNames().size(), 2u);
}

// Follows a rescue from start to end: the duck's flight, the blinking message and the fresh board
// with its countdown.
TEST_F(PondTest, RescueFliesTheDuckBlinksTheMessageAndDealsANewBoard) {
    OpenPond& room = pond();
    ASSERT_TRUE(skipCountdown(room));
    watchSounds(room);
    rescue(room);
    const CBlueBombardier::CSaveDuckFlash& duck = room.GetFlyingDuck();
    ASSERT_TRUE(duck.active);
    // The flight speed is fixed at 500 points a second.
    EXPECT_EQ(duck.speed, 500.0f);
    const aVector2 target = item(room, "DUCK1")->GetPos();
    const aVector2 start = item(room, "DUCK")->GetPos();
    // The flight starts from the DUCK item, which write() placed at x 330.
    EXPECT_EQ(start.x, room.GetPos().x + 330.0f);
    // One second of fading in, then the path at 500 a second.
    const float length = std::hypot(target.x - start.x, target.y - start.y);
    int frames = 0;
    while (duck.active && frames < 500) {
        frame(room, 0, 0);
        ++frames;
    }
    EXPECT_NEAR(frames * 0.04f, 1.0f + length / 500.0f, 0.1f);
    // When the flight ends DUCK is hidden. DUCK1, the message and its sound come one frame later.
    EXPECT_FALSE(item(room, "DUCK")->IsVisible());
    frame(room, 0, 0);
    EXPECT_TRUE(shown(room, "DUCK1"));
    EXPECT_TRUE(shown(room, "MSG_DUCK_SAVE"));
    EXPECT_EQ(count("start leaf_duck_saved_message"), 1);
    // Blinks every 0.2 s for 2 s.
    int toggles = 0;
    bool was = true;
    for (int f = 0; f < 60 && room.IsRescueRunning(); ++f) {
        frame(room, 0, 0, false, 0.05f);
        if (room.IsRescueRunning() && shown(room, "MSG_DUCK_SAVE") != was) {
            ++toggles;
            was = !was;
        }
    }
    EXPECT_GE(toggles, 8);
    EXPECT_FALSE(room.IsRescueRunning());
    EXPECT_FALSE(shown(room, "MSG_DUCK_SAVE"));
    // The rescue ends by dealing a new board: every chip is back to its leaf and the countdown
    // starts at #N_3.
    for (const auto& [n, c] : room.GetChips()) EXPECT_EQ(c.shown, c.leaf) << n;
    EXPECT_TRUE(room.IsCountdownRunning());
    EXPECT_TRUE(shown(room, "#N_3"));
}

// A game saved in the frame the duck lands, before the rescue message: loaded, the next frame
// shows the rescued duck and the message with its sound, as it would have without the save.
TEST_F(PondTest, ASaveBetweenTheLandingAndTheRescueMessageKeepsTheRescue) {
    // Waits for the landing frame, when the flight is over but DUCK1 and the message are not yet
    // shown, and saves the game there.
    OpenPond& room = pond();
    ASSERT_TRUE(skipCountdown(room));
    rescue(room);
    ASSERT_TRUE(until(room, [&] { return !room.GetFlyingDuck().active; }));
    ASSERT_TRUE(room.IsRescueRunning());
    ASSERT_FALSE(shown(room, "DUCK1"));
    ASSERT_FALSE(shown(room, "MSG_DUCK_SAVE"));
    // The watch's sounds belong to the room the round trip replaces, so they are dropped first.
    watch.watched.clear();
    OpenPond& back = expectSaveRoundTrip<OpenPond>();
    // Every item reference in the save must resolve to an item of the rebuilt room.
    expectNoErrorLines({"Cannot find item"});
    watchSounds(back);
    frame(back, 0, 0);
    EXPECT_TRUE(shown(back, "DUCK1"));
    EXPECT_TRUE(shown(back, "MSG_DUCK_SAVE"));
    EXPECT_EQ(count("start leaf_duck_saved_message"), 1);
    // Saved again while the message blinks: it is not shown a second time.
    for (int f = 0; f < 7; ++f) frame(back, 0, 0);
    ASSERT_TRUE(back.IsRescueRunning());
    watch.watched.clear();
    OpenPond& again = expectSaveRoundTrip<OpenPond>();
    watchSounds(again);
    ASSERT_TRUE(until(again, [&] { return !again.IsRescueRunning(); }));
    EXPECT_EQ(count("start leaf_duck_saved_message"), 0);
    EXPECT_TRUE(shown(again, "DUCK1"));
    EXPECT_FALSE(shown(again, "MSG_DUCK_SAVE"));
}

// A duck saved flying with a speed of 0 would never land: the block is refused.
TEST_F(PondTest, AFlightWithoutSpeedIsRefused) {
    // Finds the flying duck's state in the room record, zeroes its speed and loads the record. The
    // room must refuse the block.
    OpenPond& room = pond();
    ASSERT_TRUE(skipCountdown(room));
    rescue(room);
    // Waits past the fade-in, so the record holds a flight that is moving.
    ASSERT_TRUE(until(room, [&] { return !room.GetFlyingDuck().fadingIn; }));
    const CBlueBombardier::CSaveDuckFlash& duck = room.GetFlyingDuck();
    ASSERT_TRUE(duck.active);
    std::vector<uint8_t> bytes = recordOf(room);
    // The flight's flags, 1 then 0 here, followed by its speed and alpha. This is the same layout
    // as the flying duck part of SubBlockBytes, so bytes 2 to 5 of the match are the speed.
    const std::vector<uint8_t> flight = objtest::Bytes{}.u8(1).u8(0).f32(duck.speed).f32(duck.alpha).v;
    const auto at = std::search(bytes.begin(), bytes.end(), flight.begin(), flight.end());
    ASSERT_NE(at, bytes.end());
    std::fill(at + 2, at + 6, uint8_t{0});
    log.clear();
    // loadRecord still returns true. The refusal shows only in the log and in the room starting
    // over without a rescue.
    EXPECT_TRUE(loadRecord(room, bytes));
    EXPECT_NE(log.find("CBlueBombardier::LoadSelf(). Room 'Pond', bad save block"), std::string::npos) << log;
    EXPECT_FALSE(room.IsRescueRunning());
}

// Sets the rescue count to 4 so that this rescue is the fifth, then checks that the room is won
// and shows no countdown.
TEST_F(PondTest, FifthRescueWinsWithoutACountdown) {
    OpenPond& room = pond();
    ASSERT_TRUE(skipCountdown(room));
    // The field is written directly, so only the count changes and none of the duck items are
    // shown.
    room.m_ducksRescued = 4;
    watchSounds(room);
    rescue(room);
    ASSERT_TRUE(until(room, [&] { return room.IsWon(); }, 300));
    EXPECT_TRUE(shown(room, "MSG_WINNER_LIGHT"));
    EXPECT_TRUE(shown(room, "PUZZLE_WIN"));
    EXPECT_TRUE(shown(room, "DUCK5"));
    EXPECT_EQ(count("start leaf_completed"), 1);
    // A won room can no longer be solved, shows no Solve button, starts no countdown and gives no
    // hint.
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_FALSE(room.IsCountdownRunning());
    EXPECT_FALSE(room.IsHintAvailable());
    // "MSG_WINNER_DARK" blinks every 0.2 s.
    int toggles = 0;
    bool was = shown(room, "MSG_WINNER_DARK");
    for (int f = 0; f < 20; ++f) {
        frame(room, 0, 0, false, 0.05f);
        if (shown(room, "MSG_WINNER_DARK") != was) {
            ++toggles;
            was = !was;
        }
    }
    EXPECT_GE(toggles, 4);
    EXPECT_LE(toggles, 5);
}

// ---- the snake

TEST_F(PondTest, SnakeChoosesAFreeChipAndNeverAttacksTheFarmer) {
    // Drives a standalone CSnake, and a copy of the room's chips, through ChooseTarget.
    OpenPond& room = pond();
    ASSERT_TRUE(skipCountdown(room));
    watchSounds(room);
    // Init gets the room's items and the eaten sound, the same ones the room's own snake uses.
    CBlueBombardier::CSnake snake;
    snake.Init(room.GetItemManager(), room.GetSound("leaf_eaten"));
    // This is a copy of the chip map, so changing busy here leaves the room's own chips as they
    // were.
    CBlueBombardier::ChipMap chips = room.GetChips();
    // Only CHIP_3 is free. It is set free again after each choice, so each of the three seeds
    // finds it as the single free chip.
    for (auto& [n, c] : chips) c.busy = n != "CHIP_3";
    for (uint32_t seed : {1u, 2u, 3u}) {
        a_srand(seed);
        snake.ChooseTarget(chips, "FARMER");
        EXPECT_EQ(snake.targetName, "CHIP_3");
        chips.at("CHIP_3").busy = false;
    }
    EXPECT_TRUE(snake.attacking);
    // Only the farmer free: chosen, and the attack skipped without sound or animation.
    CBlueBombardier::CSnake second;
    second.Init(room.GetItemManager(), room.GetSound("leaf_eaten"));
    // Now only the farmer chip is free. The snake takes it as its target but does not attack,
    // leaves it free and plays no sound.
    for (auto& [n, c] : chips) c.busy = c.type != "FARMER";
    frame(room, 0, 0);
    watch.record.clear();
    second.ChooseTarget(chips, "FARMER");
    frame(room, 0, 0);
    EXPECT_EQ(second.target, &chips.at(chipsOf(room, "FARMER")[0]));
    EXPECT_FALSE(second.attacking);
    EXPECT_FALSE(chips.at(chipsOf(room, "FARMER")[0]).busy);
    EXPECT_EQ(count("start leaf_eaten"), 0);
    // No free chip: no choice.
    for (auto& [n, c] : chips) c.busy = true;
    CBlueBombardier::CSnake third;
    third.ChooseTarget(chips, "FARMER");
    EXPECT_EQ(third.target, nullptr);
}

// Makes attacks fall due almost at once, then checks that the snake holds off during the
// countdown, a hint's reveal, a pending pair, a rescue and a duck's death.
TEST_F(PondTest, SnakeWaitsDuringTheCountdownARevealARescueAndADeath) {
    OpenPond& room = pond();
    // A 0.1 s pause would bring an attack within three frames if nothing held the snake back.
    room.m_snakePause = 0.1f;
    // Fails as soon as either the room or its snake reports an attack.
    const auto noAttack = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            frame(room, 0, 0);
            if (room.IsSnakeAttacking() || room.GetSnake().attacking) return false;
        }
        return true;
    };
    EXPECT_TRUE(room.IsCountdownRunning());
    EXPECT_TRUE(noAttack(10));
    ASSERT_TRUE(skipCountdown(room));
    // The hint's reveal holds the snake off for at least 20 frames. The test then waits for the
    // reveal to end.
    hint(room);
    EXPECT_TRUE(noAttack(20));
    ASSERT_TRUE(until(room, [&] { return !room.IsRevealRequested(); }));
    // A fresh board without an attack; then attacks falling due while a pair is pending are dropped.
    room.m_snakePause = 1000.0f;
    room.RedealBoard();
    clickChip(room, chipsOf(room, "FARMER")[0]);
    clickChip(room, chipsOf(room, "MALLARD")[0]);
    room.m_snakePause = 0.1f;
    // Twelve frames of a pending pair, then sixty frames of a rescue, all without an attack.
    EXPECT_TRUE(noAttack(12));
    ASSERT_TRUE(until(room, [&] { return room.IsRescueRunning(); }));
    EXPECT_TRUE(noAttack(60));
    ASSERT_TRUE(until(room, [&] { return !room.IsRescueRunning(); }, 200));
    // The duck's leaf only: the next attack takes it, and the death that follows has no snake.
    onlyChoice(room, chipsOf(room, "MALLARD")[0]);
    ASSERT_TRUE(skipCountdown(room));
    ASSERT_TRUE(until(room, [&] { return room.IsDuckEaten(); }, 200));
    EXPECT_TRUE(noAttack(60));
}

// Follows an attack on the duck's leaf: the snake, the sinking leaf, the feathers, the death
// message, and the lost board after it.
TEST_F(PondTest, AnAttackOnTheDuckShowsFeathersThenTheDeathMessageAndLosesABoard) {
    OpenPond& room = pond();
    ASSERT_TRUE(skipCountdown(room));
    watchSounds(room);
    const std::string duck = chipsOf(room, "MALLARD")[0];
    onlyChoice(room, duck);
    // A huge timer makes the attack fall due on the next frame.
    room.m_snake.timer = 1.0e6f;
    frame(room, 0, 0);
    ASSERT_TRUE(room.IsSnakeAttacking());
    EXPECT_EQ(room.GetSnake().targetName, duck);
    EXPECT_TRUE(shown(room, "SNAKE"));
    EXPECT_EQ(count("start leaf_eaten"), 1);
    const CBlueBombardier::SChip& chip = room.GetChips().at(duck);
    // The snake is placed at the chip's cell x, offset by the room's position.
    EXPECT_NEAR(item(room, "SNAKE")->GetPos().x, room.GetPos().x + chip.x, 0.01f);
    // The leaf sinks, then the snake withdraws and the leaf is gone.
    frame(room, 0, 0);
    // From the first frame of the attack the leaf shrinks.
    EXPECT_LT(chip.GetRelativeZoom().first, 1.0f);
    ASSERT_TRUE(until(room, [&] { return room.GetSnake().withdrawing; }, 50));
    // The leaf is already removed by the time the snake starts to withdraw.
    EXPECT_TRUE(chip.removed);
    ASSERT_TRUE(until(room, [&] { return !room.IsSnakeAttacking(); }, 50));
    EXPECT_FALSE(shown(room, "SNAKE"));
    EXPECT_TRUE(room.IsDuckEaten());
    // The feathers appear where the leaf was.
    EXPECT_TRUE(shown(room, "FEATH"));
    EXPECT_NEAR(item(room, "FEATH")->GetPos().x, room.GetPos().x + chip.x, 0.01f);
    // The death message takes the place of the feathers and starts its sound once.
    ASSERT_TRUE(until(room, [&] { return shown(room, "MSG_DUCK_DEATH"); }, 50));
    EXPECT_FALSE(shown(room, "FEATH"));
    EXPECT_EQ(count("start leaf_duck_eaten"), 1);
    // Three seconds of the message, then a new board and a countdown.
    int frames = 0;
    while (shown(room, "MSG_DUCK_DEATH") && frames < 200) {
        frame(room, 0, 0, false, 0.1f);
        ++frames;
    }
    EXPECT_NEAR(frames * 0.1f, 3.0f, 0.15f);
    // One board is lost, so BOARDSLEFT2 is shown. The marker shown is BOARDSLEFT(3 - lost): 3
    // after none lost, 2 after one, 1 after two.
    EXPECT_EQ(room.GetBoardsLost(), 1);
    EXPECT_TRUE(shown(room, "BOARDSLEFT2"));
    EXPECT_FALSE(shown(room, "BOARDSLEFT3"));
    EXPECT_FALSE(room.IsDuckEaten());
    EXPECT_TRUE(room.IsCountdownRunning());
    // The new board deals the duck's chip again.
    EXPECT_FALSE(room.GetChips().at(duck).removed);
}

// Loses the third board. The room then fades out the rescued ducks, blinks the reset message and
// starts the game over.
TEST_F(PondTest, TheThirdLostBoardFadesTheDucksBlinksTheMessageAndStartsAgain) {
    OpenPond& room = pond();
    ASSERT_TRUE(skipCountdown(room));
    // Two boards lost and two ducks rescued. The redeal shows BOARDSLEFT1, and DUCK1 and DUCK2 are
    // shown by hand to match the two rescues.
    room.m_boardsLost = 2;
    room.m_ducksRescued = 2;
    room.RedealBoard();
    item(room, "DUCK1")->SetVisible(true);
    item(room, "DUCK2")->SetVisible(true);
    EXPECT_TRUE(shown(room, "BOARDSLEFT1"));
    watchSounds(room);
    onlyChoice(room, chipsOf(room, "MALLARD")[0]);
    room.m_snake.timer = 1.0e6f;
    // Frames of 0.1 s, up to 300 of them. As soon as the fade starts, both counts are already back
    // to 0, while the duck's death is still running.
    ASSERT_TRUE(until(room, [&] { return room.GetResetFade().active; }, 300, 0.1f));
    EXPECT_EQ(room.GetBoardsLost(), 0);
    EXPECT_EQ(room.GetDucksRescued(), 0);
    EXPECT_TRUE(room.IsDuckEaten());
    // "DUCK1" fades first; "DUCK2" starts a delay (0.5 s) later.
    frame(room, 0, 0, false, 0.1f);
    EXPECT_LT(item(room, "DUCK1")->GetAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(item(room, "DUCK2")->GetAlpha(), 1.0f);
    ASSERT_TRUE(until(room, [&] { return !shown(room, "DUCK1"); }, 50, 0.1f));
    EXPECT_TRUE(shown(room, "DUCK2"));
    EXPECT_EQ(count("start leaf_game_reset"), 0);
    ASSERT_TRUE(until(room, [&] { return !shown(room, "DUCK2"); }, 50, 0.1f));
    // Once faded, DUCK2 is hidden and its alpha is set back to 1, so a later rescue shows it at
    // full strength.
    EXPECT_FLOAT_EQ(item(room, "DUCK2")->GetAlpha(), 1.0f);
    EXPECT_TRUE(shown(room, "MSG_GAMERESET"));
    // The reset sound starts on the frame after the message appears, and only once over the whole
    // fade.
    frame(room, 0, 0, false, 0.01f);
    EXPECT_EQ(count("start leaf_game_reset"), 1);
    // Four toggles at 0.2 s, then the fade.
    int toggles = 0;
    bool was = true;
    for (int f = 0; f < 100 && room.GetResetFade().blinkCount < 4; ++f) {
        frame(room, 0, 0, false, 0.05f);
        if (shown(room, "MSG_GAMERESET") != was) {
            ++toggles;
            was = !was;
        }
    }
    EXPECT_EQ(toggles, 4);
    ASSERT_TRUE(until(room, [&] { return !room.GetResetFade().active; }, 50));
    EXPECT_FALSE(shown(room, "MSG_GAMERESET"));
    EXPECT_EQ(count("start leaf_game_reset"), 1);
    // After the fade the room deals again with a countdown, and BOARDSLEFT3 is back.
    frame(room, 0, 0);
    EXPECT_FALSE(room.IsDuckEaten());
    EXPECT_TRUE(room.IsCountdownRunning());
    EXPECT_TRUE(shown(room, "BOARDSLEFT3"));
    EXPECT_FALSE(shown(room, "BOARDSLEFT1"));
}

// ---- the countdown

TEST_F(PondTest, CountdownShowsThreeTwoOneStartWithItsSounds) {
    // Restarts the room after a finished countdown and watches the numbers appear in order with
    // their sounds.
    OpenPond& room = pond();
    ASSERT_TRUE(skipCountdown(room));
    // A few frames after the first countdown, before the sounds are watched and the room restarts.
    for (int f = 0; f < 5; ++f) frame(room, 0, 0);
    watchSounds(room);
    restart(room);
    std::vector<std::string> seen;
    for (int f = 0; f < 200 && room.IsCountdownRunning(); ++f) {
        for (const char* n : {"#N_3", "#N_2", "#N_1", "#N_START"}) {
            if (shown(room, n) && (seen.empty() || seen.back() != n)) seen.push_back(n);
        }
        // Frames of 0.02 s, so no number can be shown and hidden within one frame.
        frame(room, 0, 0, false, 0.02f);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"#N_3", "#N_2", "#N_1", "#N_START"}));
    EXPECT_FALSE(room.IsCountdownRunning());
    for (const char* n : {"#N_3", "#N_2", "#N_1", "#N_START"}) EXPECT_FALSE(shown(room, n)) << n;
    // The counter sound starts four times and the start sound once over one full countdown.
    EXPECT_EQ(count("start leaf_counter"), 4);
    EXPECT_EQ(count("start leaf_start"), 1);
}

// ---- hints and Solve

TEST_F(PondTest, HintRevealsEveryFreeChipForASecondWhileClicksWait) {
    // Uses a hint with one fish face up and one frog removed, and checks what the reveal turns and
    // for how long.
    OpenPond& room = pond();
    // There is no hint while the countdown runs.
    EXPECT_FALSE(room.IsHintAvailable());
    ASSERT_TRUE(skipCountdown(room));
    ASSERT_TRUE(room.IsHintAvailable());
    const std::string fish = chipsOf(room, "FISH")[0];
    // One fish is face up and one frog is removed. The reveal turns every other chip, so its list
    // is two shorter than the board.
    clickChip(room, fish);
    ASSERT_TRUE(turnsEnd(room));
    room.m_chips.at(chipsOf(room, "FROG")[0]).Remove();
    const int before = ui.panel.GetHintsCount();
    hint(room);
    // A hint costs one from the panel's count, and no second hint can be used while the reveal
    // runs.
    EXPECT_EQ(ui.panel.GetHintsCount(), before - 1);
    EXPECT_FALSE(room.IsHintAvailable());
    EXPECT_EQ(room.GetRevealList().size(), room.GetChips().size() - 2);
    EXPECT_EQ(std::count(room.GetRevealList().begin(), room.GetRevealList().end(), fish), 0);
    ASSERT_TRUE(turnsEnd(room));
    for (const std::string& n : room.GetRevealList()) EXPECT_EQ(room.GetChips().at(n).shown, room.GetChips().at(n).face);
    // One second face up; a click meanwhile does nothing.
    clickChip(room, chipsOf(room, "FISH")[1]);
    EXPECT_EQ(room.GetSelectedNames().size(), 1u);
    // The revealed chips stay face up about one second, 25 frames of 0.04 s, before they turn
    // back.
    int frames = 0;
    while (!room.GetChips().at(room.GetRevealList()[0]).turning && frames < 100) {
        frame(room, 0, 0);
        ++frames;
    }
    EXPECT_NEAR(frames * 0.04f, 1.0f, 0.1f);
    ASSERT_TRUE(until(room, [&] { return !room.IsRevealRequested(); }));
    for (const std::string& n : room.GetRevealList()) EXPECT_EQ(room.GetChips().at(n).shown, room.GetChips().at(n).leaf);
    // The fish that was face up before the hint stays face up. The hint is available again
    // afterwards.
    EXPECT_EQ(room.GetChips().at(fish).shown, room.GetChips().at(fish).face);
    EXPECT_TRUE(room.IsHintAvailable());
}

// Checks that no hint can be used while a rescue runs or while a duck's death runs.
TEST_F(PondTest, HintsAreUnavailableDuringARescueAndADeath) {
    OpenPond& room = pond();
    ASSERT_TRUE(skipCountdown(room));
    rescue(room);
    ASSERT_TRUE(room.IsRescueRunning());
    EXPECT_FALSE(room.IsHintAvailable());
    // The rescue runs its flight and blinking message before it ends, hence 300 frames.
    ASSERT_TRUE(until(room, [&] { return !room.IsRescueRunning(); }, 300));
    ASSERT_TRUE(skipCountdown(room));
    onlyChoice(room, chipsOf(room, "MALLARD")[0]);
    room.m_snake.timer = 1.0e6f;
    ASSERT_TRUE(until(room, [&] { return room.IsDuckEaten(); }, 100));
    EXPECT_FALSE(room.IsHintAvailable());
}

// Solves the room and checks that all five ducks and the win are shown, without any sound.
TEST_F(PondTest, SolveShowsTheFiveDucksAndTheWinSilently) {
    OpenPond& room = pond();
    ASSERT_TRUE(skipCountdown(room));
    // DUCK2 is already shown, as if rescued; Solve must still show all five ducks.
    item(room, "DUCK2")->SetVisible(true);
    watchSounds(room);
    solve(room);
    for (int f = 0; f < 10; ++f) frame(room, 0, 0);
    for (const char* n : {"DUCK1", "DUCK2", "DUCK3", "DUCK4", "DUCK5", "MSG_WINNER_LIGHT", "PUZZLE_WIN"}) {
        EXPECT_TRUE(shown(room, n)) << n;
    }
    EXPECT_TRUE(room.IsWon());
    EXPECT_EQ(room.GetDucksRescued(), 5);
    EXPECT_FALSE(room.IsCountdownRunning());
    EXPECT_FALSE(solveShown());
    // Solve starts no sound at all.
    EXPECT_EQ(watch.record, std::vector<std::string>{});
}

// ---- faults of the data

// A speed, delay, pause or count the pond cannot play with keeps its default with one line naming
// the room, the key and the value; the chips still turn. Without a key the default holds silently.
// The farmer and the duck default to one chip each; a side of the grid to the one the chips and the
// empty cell fill (4 x 3 here, 11 cells; 3 x 3 with one side left and no fish).
TEST_F(PondTest, NumbersThePondCannotPlayWithKeepTheirDefaults) {
    using Room = CBlueBombardier;
    // Where the key goes: the section's text (or the snake's pause) with the key's line in it.
    enum Place { ANIMCHIP, STARTFLASH, DEATHDUCKFLASH, SNAKE, FISH, FARMER, MALLARD, MAP, HEIGHT, SIDES, RENDER };
    // value null leaves the key out. read takes the setting back from the room, and def is the
    // value it must have kept.
    struct Case {
        Place place;
        const char* key;
        const char* value;  // null: the key left out
        std::function<float(const Room&)> read;
        float def;
    };
    // Delta is 4 in the default data. These cases show that -2, 1e9, 1e-5 and even 0.4 all leave
    // the default 1.
    const auto delta = [](const Room& r) { return r.GetTurnDelta(); };
    // The RENDER rows show how far the grid may move: 4 x 40 + 3 x 10 = 190 wide and 3 x 40 + 2 x
    // 10 = 140 high, so StartX may be up to 210 and StartY up to 160. OffsetX 81 gives 20 + 160 +
    // 243 = 423. An offset that falls back to 0 puts cells[1].x and cells[4].y at 20 + 40 = 60.
    const Case cases[] = {
        {ANIMCHIP, "Delta", nullptr, delta, 1.0f},
        {ANIMCHIP, "Delta", "-2", delta, 1.0f},
        {ANIMCHIP, "Delta", "1e9", delta, 1.0f},
        // Above 0, but a pad that turns for hours while the snake strikes.
        {ANIMCHIP, "Delta", "1e-5", delta, 1.0f},
        {ANIMCHIP, "Delta", "0.4", delta, 1.0f},
        {STARTFLASH, "SpeedAlpha", "0", [](const Room& r) { return r.GetCountdown().alphaSpeed; }, 2.0f},
        // Above 0, but a countdown of hours: the game would never start.
        {STARTFLASH, "SpeedAlpha", "1e-5", [](const Room& r) { return r.GetCountdown().alphaSpeed; }, 2.0f},
        {STARTFLASH, "SpeedAlpha", "0.4", [](const Room& r) { return r.GetCountdown().alphaSpeed; }, 2.0f},
        // The grid's place: each number in the range that keeps the 4 x 3 pads of 40 on the room's
        // 400 x 300 picture (the others as the data gives them: corner 20, 20, gaps 10).
        {RENDER, "StartX", "2147483647", [](const Room& r) { return r.GetCells().front().x; }, 0.0f},
        {RENDER, "StartX", "211", [](const Room& r) { return r.GetCells().front().x; }, 0.0f},
        {RENDER, "StartY", "-5", [](const Room& r) { return r.GetCells().front().y; }, 0.0f},
        {RENDER, "StartY", "161", [](const Room& r) { return r.GetCells().front().y; }, 0.0f},
        {RENDER, "OffsetX", "81", [](const Room& r) { return r.GetCells()[1].x; }, 60.0f},
        {RENDER, "OffsetY", "abc", [](const Room& r) { return r.GetCells()[4].y; }, 60.0f},
        {STARTFLASH, "SpeedZoom", "-1", [](const Room& r) { return r.GetCountdown().zoomSpeed; }, 1.0f},
        {STARTFLASH, "SpeedZoom", "1e-5", [](const Room& r) { return r.GetCountdown().zoomSpeed; }, 1.0f},
        {STARTFLASH, "Delay", "inf", [](const Room& r) { return r.GetCountdown().delay; }, 1.0f},
        {DEATHDUCKFLASH, "Speed", "nan", [](const Room& r) { return r.GetResetFade().speed; }, 2.0f},
        {DEATHDUCKFLASH, "Speed", "1e-5", [](const Room& r) { return r.GetResetFade().speed; }, 2.0f},
        {DEATHDUCKFLASH, "Delay", "-0.5", [](const Room& r) { return r.GetResetFade().delay; }, 2.0f},
        {DEATHDUCKFLASH, "Pause", "1e30", [](const Room& r) { return r.GetResetFade().pause; }, 1.0f},
        {SNAKE, "Pause", "0", [](const Room& r) { return r.GetSnakePause(); }, 5.0f},
        {SNAKE, "Pause", "fast", [](const Room& r) { return r.GetSnakePause(); }, 5.0f},
        {FISH, "Count", "-4", [](const Room& r) { return static_cast<float>(r.GetTypeCounts().at("FISH")); }, 0.0f},
        {FARMER, "Count", "0", [](const Room& r) { return static_cast<float>(r.GetTypeCounts().at("FARMER")); }, 1.0f},
        {MALLARD, "Count", "abc", [](const Room& r) { return static_cast<float>(r.GetTypeCounts().at("MALLARD")); }, 1.0f},
        {MAP, "Width", "many", [](const Room& r) { return static_cast<float>(r.GetCellCount()); }, 11.0f},
        {HEIGHT, "Height", "0", [](const Room& r) { return static_cast<float>(r.GetCellCount()); }, 11.0f},
        {SIDES, "Width", "-1", [](const Room& r) { return static_cast<float>(r.GetCellCount()); }, 8.0f},
    };
    // Each case builds its own room, named Pond0, Pond1 and so on.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.value != nullptr ? c.value : "(none)"));
        PondData d;
        // With a null value the key's line is left out entirely, not written with an empty value.
        const std::string line = c.value != nullptr ? std::string(c.key) + " = " + c.value + "\n" : std::string();
        switch (c.place) {
            case ANIMCHIP: d.animchip = "[ANIMCHIP]\n" + line; break;
            case STARTFLASH: d.startflash = "[STARTFLASH]\n" + line; break;
            case DEATHDUCKFLASH: d.fade = "[DEATHDUCKFLASH]\n" + line; break;
            // Only the SNAKE rows are in this branch, and each gives a value.
            case SNAKE: d.pause = c.value; break;
            case FISH: d.counts = "[FARMER]\nCount = 1\n[FISH]\n" + line + "[FROG]\nCount = 4\n[MALLARD]\nCount = 1\n"; break;
            case FARMER: d.counts = "[FARMER]\n" + line + "[FISH]\nCount = 4\n[FROG]\nCount = 4\n[MALLARD]\nCount = 1\n"; break;
            case MALLARD: d.counts = "[FARMER]\nCount = 1\n[FISH]\nCount = 4\n[FROG]\nCount = 4\n[MALLARD]\n" + line; break;
            case MAP: d.width = c.value; break;
            case HEIGHT: d.height = c.value; break;
            case RENDER: {
                const std::string key = std::string(c.key) + " = ";
                const std::size_t at = d.render.find(key);
                // Replaces the key's whole line, newline included, with the case's line, so the
                // other three RENDER keys stay as they were.
                d.render.replace(at, d.render.find('\n', at) - at + 1, line);
                break;
            }
            case SIDES:
                // With both sides refused and no fish, the grid is sized to fit 6 chips and the
                // empty cell. It comes out 3 x 3, and without cell (3, 2) that is 8 cells.
                d.width = d.height = c.value;
                d.counts = "[FARMER]\nCount = 1\n[FISH]\nCount = 0\n[FROG]\nCount = 4\n[MALLARD]\nCount = 1\n";
                break;
        }
        log.clear();
        const std::string name = "Pond" + std::to_string(n++);
        OpenPond& room = pond(d, name);
        const std::string logged = "] key '" + std::string(c.key) + "' = '";
        // A refused value is logged in a line naming the key. A key that is left out logs nothing.
        EXPECT_EQ(log.find(logged) != std::string::npos, c.value != nullptr) << log;
        EXPECT_EQ(c.read(room), c.def);
        ASSERT_TRUE(skipCountdown(room));
        // A room without chips has nothing to click, so it is dropped at once. Every other room
        // must still turn a frog chip to the end.
        if (room.GetChips().empty()) {
            dropRoom();
            continue;
        }
        clickChip(room, chipsOf(room, "FROG")[0]);
        EXPECT_TRUE(turnsEnd(room));
        dropRoom();
    }
}

// Leaves out the feathers, the snake, the flying duck and one countdown number. A rescue, a death
// and two countdowns must still run their course.
TEST_F(PondTest, MissingItemsSkipTheirStepsAndPlayGoesOn) {
    PondData d;
    d.without = {"FEATH", "SNAKE", "DUCK", "#N_2"};
    OpenPond& room = pond(d);
    ASSERT_TRUE(skipCountdown(room));
    rescue(room);
    // With no DUCK item there is no flight, but the rescue still ends and shows DUCK1.
    ASSERT_TRUE(until(room, [&] { return !room.IsRescueRunning(); }, 300));
    EXPECT_TRUE(shown(room, "DUCK1"));
    ASSERT_TRUE(skipCountdown(room));
    onlyChoice(room, chipsOf(room, "MALLARD")[0]);
    room.m_snake.timer = 1.0e6f;
    ASSERT_TRUE(until(room, [&] { return room.IsDuckEaten(); }, 100));
    ASSERT_TRUE(until(room, [&] { return shown(room, "MSG_DUCK_DEATH"); }, 10));
    ASSERT_TRUE(until(room, [&] { return room.IsCountdownRunning(); }, 200));
    EXPECT_EQ(room.GetBoardsLost(), 1);
    ASSERT_TRUE(skipCountdown(room));
    // Each missing item was reported once.
    for (const char* n : {"FEATH", "SNAKE", "DUCK", "#N_2"}) {
        const std::string line = std::string("Cannot find item: ") + n + "\n";
        std::size_t found = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++found;
        EXPECT_EQ(found, 1u) << n;
    }
}

// Chips, a farmer or a duck the pond cannot deal (given empty, naming none of its items, or an item of
// another room) are told once each and the room cannot be played: no board, Solve wins nothing.
TEST_F(PondTest, RoomWithoutADuckTypeOrCellsLogsOnceAndOnlySolveWins) {
    // Each row is a [MAIN] that cannot give the room both a farmer and a duck, with the exact
    // lines it must log.
    const struct {
        const char* main;
        std::vector<std::string> without;
        std::vector<std::string> lines;  // after "BlueBombardier. Room 'NoDuckN', section [MAIN] "
    } cases[] = {
        {"Chips = FARMER, FISH, FROG, MALLARD\nFarmer = FARMER\nDuck = MALLARD\n", {"MALLARD"},
         {"key 'Chips' = 'MALLARD' names no item of the room: the room plays without it",
          "key 'Duck' = 'MALLARD' names no item of the room: the room cannot be played"}},
        {"Chips = FARMER, FISH, FROG, MALLARD\nFarmer = FARMER\nDuck = Gallery:MALLARD\n", {},
         {"key 'Duck' = 'Gallery:MALLARD' names no item of the room: the room cannot be played"}},
        {"Chips =\nFarmer = FARMER\nDuck = MALLARD\n", {}, {"has no value for key 'Chips': the room cannot be played"}},
        {"Chips = FARMER, FISH, FROG, MALLARD\nFarmer =\nDuck = MALLARD\n", {},
         {"has no value for key 'Farmer': the room cannot be played"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.main);
        PondData d;
        d.main = false;
        // MAIN is placed in counts, ahead of the two counts the rows need. [FROG] and [MALLARD]
        // are left out.
        d.counts = std::string("[MAIN]\n") + c.main + "[FARMER]\nCount = 1\n[FISH]\nCount = 2\n";
        d.without = c.without;
        log.clear();
        const std::string name = "NoDuck" + std::to_string(n++);
        OpenPond& room = pond(d, name);
        for (const std::string& line : c.lines) {
            // Each expected line appears exactly once.
            EXPECT_EQ(countIn(log, "BlueBombardier. Room '" + name + "', section [MAIN] " + line), 1u) << line << "\n" << log;
        }
        // No other line of the room appears in the log, not even the general complaint about the
        // farmer or duck.
        EXPECT_EQ(countIn(log, "BlueBombardier. Room"), c.lines.size()) << log;
        EXPECT_EQ(log.find("no farmer or no duck"), std::string::npos) << log;
        EXPECT_TRUE(room.GetChips().empty());
        // The countdown still ends in a room with no board, but Solve must not win it.
        ASSERT_TRUE(skipCountdown(room));
        solve(room);
        EXPECT_FALSE(room.IsWon());
        dropRoom();
    }
}

// The farmer and the duck are dealt by their own keys: a list of chips whose entry for one of them
// names nothing (told once, played without it) deals the same chips as the full list.
TEST_F(PondTest, AChipsListWithoutTheFarmerOrTheDuckStillDealsThem) {
    // Counts the dealt chips of each type.
    const auto types = [](const OpenPond& room) {
        std::map<std::string, int> out;
        for (const auto& [name, chip] : room.GetChips()) ++out[chip.type];
        return out;
    };
    const std::string counts = "[FARMER]\nCount = 1\n[FISH]\nCount = 2\n[FROG]\nCount = 2\n[MALLARD]\nCount = 1\n";
    PondData full;
    full.main = false;
    full.counts = "[MAIN]\nChips = FARMER, FISH, FROG, MALLARD\nFarmer = FARMER\nDuck = MALLARD\n" + counts;
    // The full list gives the deal that each short list must match, with exactly one type each for
    // farmer and mallard.
    const std::map<std::string, int> dealt = types(pond(full, "FullList"));
    ASSERT_EQ(dealt.count("FARMER"), 1u);
    ASSERT_EQ(dealt.count("MALLARD"), 1u);
    dropRoom();
    const struct {
        const char* chips;
        const char* line;  // after "BlueBombardier. Room '<name>', section [MAIN] "
    } cases[] = {
        {"NO_FARMER, FISH, FROG, MALLARD", "key 'Chips' = 'NO_FARMER' names no item of the room: the room plays without it"},
        {"FARMER, FISH, FROG, NO_DUCK", "key 'Chips' = 'NO_DUCK' names no item of the room: the room plays without it"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chips);
        PondData d;
        d.main = false;
        // The same counts as the full list. Only the Chips line changes, and the Farmer and Duck
        // keys stay.
        d.counts = std::string("[MAIN]\nChips = ") + c.chips + "\nFarmer = FARMER\nDuck = MALLARD\n" + counts;
        log.clear();
        const std::string name = "ShortList" + std::to_string(n++);
        OpenPond& room = pond(d, name);
        // The only line logged is the one about the Chips entry that names nothing.
        EXPECT_EQ(countIn(log, "BlueBombardier. Room"), 1u) << log;
        EXPECT_EQ(countIn(log, "BlueBombardier. Room '" + name + "', section [MAIN] " + c.line), 1u) << log;
        EXPECT_EQ(log.find("no farmer or no duck"), std::string::npos) << log;
        EXPECT_EQ(types(room), dealt);
        dropRoom();
    }
}

// A section left out is said once and the pond plays on its keys' defaults (a duck is rescued);
// without the chips it is said once and the room cannot be played: no board, Solve wins nothing.
TEST_F(PondTest, SectionsLeftOutPlayOnTheirDefaultsAndWithoutTheChipsNothingIsDealt) {
    using Room = CBlueBombardier;
    // The frog and mallard counts shared by the rows that rewrite counts.
    const std::string others = "[FROG]\nCount = 4\n[MALLARD]\nCount = 1\n";
    const struct Row {
        const char* section;
        std::function<void(PondData&)> leaveOut;
        // read null marks the one row whose room cannot be played.
        std::function<float(const Room&)> read;  // null for the chips
        float def;
    } rows[] = {
        {"ANIMCHIP", [](PondData& d) { d.animchip.clear(); }, [](const Room& r) { return r.GetTurnDelta(); }, 1.0f},
        {"STARTFLASH", [](PondData& d) { d.startflash.clear(); }, [](const Room& r) { return r.GetCountdown().delay; }, 0.5f},
        {"DEATHDUCKFLASH", [](PondData& d) { d.fade.clear(); }, [](const Room& r) { return r.GetResetFade().delay; }, 2.0f},
        {"SNAKE", [](PondData& d) { d.snake = false; }, [](const Room& r) { return r.GetSnakePause(); }, 5.0f},
        // The 4 x 3 pads of 40 side by side from the picture's corner.
        {"RENDER", [](PondData& d) { d.render.clear(); }, [](const Room& r) { return r.GetCells().front().x; }, 0.0f},
        {"RENDER", [](PondData& d) { d.render.clear(); }, [](const Room& r) { return r.GetCells().back().y; }, 80.0f},
        // Ten chips: four columns of three rows.
        {"MAP", [](PondData& d) { d.map = false; }, [](const Room& r) { return static_cast<float>(r.GetCellCount()); }, 12.0f},
        {"FARMER", [&](PondData& d) { d.counts = "[FISH]\nCount = 4\n" + others; },
         [](const Room& r) { return static_cast<float>(r.GetTypeCounts().at("FARMER")); }, 1.0f},
        {"FISH", [&](PondData& d) { d.counts = "[FARMER]\nCount = 1\n" + others; },
         [](const Room& r) { return static_cast<float>(r.GetTypeCounts().at("FISH")); }, 0.0f},
        {"MAIN", [](PondData& d) { d.main = false; }, nullptr, 0.0f},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.section);
        PondData d;
        row.leaveOut(d);
        log.clear();
        const std::string name = "Sections" + std::to_string(n++);
        OpenPond& room = pond(d, name);
        // A playable room says that it plays on its defaults. The row without [MAIN] says that the
        // room cannot be played.
        const std::string line = "BlueBombardier. Room '" + name + "', no section [" + row.section + "]: the room " +
                                 (row.read ? "plays on its defaults" : "cannot be played");
        EXPECT_EQ(countIn(log, line), 1u) << log;
        ASSERT_TRUE(skipCountdown(room));
        // Each playable row checks one default, then plays one rescue through to DUCK1.
        if (row.read) {
            EXPECT_EQ(row.read(room), row.def);
            ASSERT_FALSE(chipsOf(room, "FARMER").empty());
            ASSERT_FALSE(chipsOf(room, "MALLARD").empty());
            rescue(room);
            ASSERT_TRUE(until(room, [&] { return !room.IsRescueRunning(); }, 300));
            EXPECT_TRUE(shown(room, "DUCK1"));
        } else {
            EXPECT_TRUE(room.GetChips().empty());
            EXPECT_EQ(log.find("no farmer or no duck"), std::string::npos) << log;
            solve(room);
            EXPECT_FALSE(room.IsWon());
            EXPECT_FALSE(shown(room, "PUZZLE_WIN"));
        }
        // A restart must not log the missing section a second time.
        restart(room);
        EXPECT_EQ(countIn(log, line), 1u) << "logged again";
        dropRoom();
    }
}

// ---- saves

TEST_F(PondTest, SubBlockBytes) {
    // Saves each part of the room on its own and compares the bytes with a record built by hand.
    // The room's name "Gold" appears in every item reference.
    OpenPond& room = pond(PondData{}, "Gold");
    ASSERT_TRUE(skipCountdown(room));
    CSpyItem* leaf = item(room, "CHIP_1");
    CSpyItem* face = item(room, "FARMER_1");
    // An item reference is the item's name followed by its room's name. A null item is two empty
    // strings.
    const auto ref = [](objtest::Bytes& b, const char* name) -> objtest::Bytes& {
        return name[0] != 0 ? b.str(name).str("Gold") : b.str("").str("");
    };
    {
        // This is a copy of CHIP_1, so the fields set by hand leave the room's chip as it was.
        CBlueBombardier::SChip chip = room.GetChips().at("CHIP_1");
        chip.shown = face;
        chip.rightBubble = item(room, "SPEACH_FARMER_R");
        chip.leftBubble = item(room, "SPEACH_FARMER_L");
        chip.turning = true;
        chip.busy = true;
        chip.x = 20.0f;
        chip.y = 70.0f;
        chip.zoomX = 0.5f;
        chip.zoomY = 1.0f;
        chip.speed = 4.0f;
        chip.turnTimer = 0.25f;
        ASSERT_EQ(chip.leaf, leaf);
        aPayloadWriter out;
        chip.Save(out);
        objtest::Bytes b;
        b.str("FARMER");
        // The chip is saved as its type, then six item references (leaf, face, shown, right
        // bubble, left bubble, and an empty one). Three flags follow, then x, y, both zooms, speed
        // and turn timer.
        for (const char* n : {"CHIP_1", "FARMER_1", "FARMER_1", "SPEACH_FARMER_R", "SPEACH_FARMER_L", ""}) ref(b, n);
        b.u8(1).u8(1).u8(0).f32(20.0f).f32(70.0f).f32(0.5f).f32(1.0f).f32(4.0f).f32(0.25f);
        EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.position()), b.v) << "chip";
    }
    {
        // The snake is saved as references to SNAKE and FEATH and the target's name. Three flags
        // follow, 1, 0, 1 with attacking and sinking set, and then the timer.
        CBlueBombardier::CSnake snake;
        snake.Init(room.GetItemManager(), nullptr);
        snake.targetName = "CHIP_4";
        snake.attacking = true;
        snake.sinking = true;
        snake.timer = 0.5f;
        aPayloadWriter out;
        snake.Save(out);
        objtest::Bytes b;
        ref(b, "SNAKE");
        ref(b, "FEATH");
        b.str("CHIP_4").u8(1).u8(0).u8(1).f32(0.5f);
        EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.position()), b.v) << "snake";
    }
    {
        // A copy of the room's countdown, stepped 0.125 s after Begin. The values 0.5 and 1.125
        // match SpeedAlpha 4 and SpeedZoom 1 times that step, and the record ends with those two
        // speeds from the data.
        CBlueBombardier::CStartFlash flash = room.GetCountdown();
        flash.Init(room.GetItemManager(), nullptr, nullptr);
        flash.Begin();
        flash.Update(0.125f);
        aPayloadWriter out;
        flash.Save(out);
        objtest::Bytes b;
        ref(b, "#N_3");
        b.u8(1).u8(1).u8(0).u8(1).f32(0.0f).f32(0.2f).f32(1.125f).f32(1.125f).f32(0.5f).u32(3).f32(4.0f).f32(1.0f);
        EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.position()), b.v) << "countdown";
    }
    {
        // A flight from (0, 0) to (100, 50), 0.25 s into its one-second fade-in. The saved alpha
        // is therefore 0.25 and the speed 500.
        CBlueBombardier::CSaveDuckFlash duck;
        duck.Start(room.GetItemManager(), 0.0f, 0.0f, 100.0f, 50.0f);
        duck.Update(0.25f);
        aPayloadWriter out;
        duck.Save(out);
        // Save(nullptr) returns the curve block's size, and a second call with a buffer fills that
        // buffer.
        std::vector<uint8_t> curve(duck.path.Save(nullptr));
        duck.path.Save(curve.data());
        objtest::Bytes b;
        ref(b, "DUCK");
        b.u32(static_cast<uint32_t>(curve.size())).bytes(curve).u8(1).u8(1).f32(500.0f).f32(0.25f);
        EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.position()), b.v) << "flying duck";
        // The curve block holds the two points of the path.
        aCurve back;
        ASSERT_TRUE(back.Load(curve.data(), curve.size()));
        EXPECT_EQ(back.GetType(), aTrajectory::TYPE_POLYLINE);
    }
    {
        // With DUCK1 and DUCK2 shown, the fade takes both. It is saved as the message reference,
        // the count 2 and each duck with its alpha and a flag, DUCK2 first. Among the floats that
        // follow are the data's Speed 4, Delay 0.5 and Pause 1.
        item(room, "DUCK1")->SetVisible(true);
        item(room, "DUCK2")->SetVisible(true);
        CBlueBombardier::CDeathDuckFlash fade = room.GetResetFade();
        fade.Start(room.GetItemManager(), nullptr);
        aPayloadWriter out;
        fade.Save(out);
        objtest::Bytes b;
        ref(b, "MSG_GAMERESET");
        b.u32(2);
        ref(b, "DUCK2").f32(1.0f).u8(0);
        ref(b, "DUCK1").f32(1.0f).u8(1);
        b.u8(1).u8(1).f32(4.0f).f32(0.0f).f32(0.5f).f32(1.0f).f32(0.2f).f32(1.0f).u32(0).u8(1);
        EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.position()), b.v) << "game-reset fade";
    }
}

TEST_F(PondTest, RoomBlockBytes) {
    // A 2 x 1 grid with no empty cell keeps the room's record short enough to write out in full.
    PondData d;
    d.width = "2";
    d.height = "1";
    d.empty = "";
    // Two fish and no farmer or duck among the chips.
    d.main = false;
    d.counts = "[MAIN]\nChips = FISH\nFarmer = FARMER\nDuck = MALLARD\n[FISH]\nCount = 2\n";
    OpenPond& room = pond(d, "Gold");
    ASSERT_TRUE(skipCountdown(room));
    // The order of the cells is saved too, so it is read before the record is built.
    const std::vector<int32_t> order = room.GetCellOrder();
    ASSERT_EQ(order.size(), 2u);
    // One frame after the click, CHIP_1 is mid-turn and selected.
    clickChip(room, "CHIP_1");
    frame(room, 0, 0);
    const CBlueBombardier::SChip& chip1 = room.GetChips().at("CHIP_1");
    const CBlueBombardier::SChip& chip2 = room.GetChips().at("CHIP_2");
    const auto ref = [](objtest::Bytes& b, const char* name) -> objtest::Bytes& {
        return name[0] != 0 ? b.str(name).str("Gold") : b.str("").str("");
    };
    objtest::Bytes b;
    // The record ends with the chip count, then each chip's name and type followed by its part as
    // in SubBlockBytes.
    b.u32(2).str("CHIP_1").str("FISH");
    ref(b, "CHIP_1");
    ref(b, "FISH_1");
    ref(b, "CHIP_1");
    ref(b, "").str("").str("").str("").str("");
    // One frame into the turn CHIP_1 is saved with speed -4, the negated Delta of the data.
    b.u8(1).u8(1).u8(0).f32(chip1.x).f32(chip1.y).f32(chip1.zoomX).f32(1.0f).f32(-4.0f).f32(chip1.turnTimer);
    b.str("CHIP_2").str("FISH");
    ref(b, "CHIP_2");
    ref(b, "FISH_2");
    ref(b, "CHIP_2");
    ref(b, "").str("").str("").str("").str("");
    // The untouched CHIP_2 saves clear flags and zero zoom, speed and timer.
    b.u8(0).u8(0).u8(0).f32(chip2.x).f32(chip2.y).f32(0.0f).f32(0.0f).f32(0.0f).f32(0.0f);
    // The two cell points: the corner (20, 20) and 20 + 40 + 10 = 70 along.
    b.u32(2).f32(20.0f).f32(20.0f).f32(70.0f).f32(20.0f);
    b.u32(2).u32(static_cast<uint32_t>(order[0])).u32(static_cast<uint32_t>(order[1]));
    b.u8(0).u8(0).u8(0).u8(0).u32(0);                                  // reveal flags and list
    b.u8(0).u8(0).f32(0.0f).u32(0).u32(0).u8(1).u8(0).u8(0);            // won .. pair pending
    // The selection is saved twice: once as chip names and once as their types.
    b.u32(1).str("CHIP_1").u32(1).str("FISH");                          // the selection
    b.f32(0.0f).u8(0).u8(1).f32(0.0f).f32(0.0f).u8(0).u8(0).f32(0.0f);  // pair, rescue and death timers
    ref(b, "SNAKE");
    ref(b, "FEATH");
    // The snake has no target. Its part ends with the timer and the 1000 pause from the data.
    b.str("").u8(0).u8(0).u8(0).f32(room.GetSnake().timer).f32(1000.0f);
    const CBlueBombardier::CStartFlash& flash = room.GetCountdown();
    // The finished countdown is saved resting on #N_START.
    ref(b, "#N_START");
    b.u8(0).u8(0).u8(1).u8(0).f32(flash.timer).f32(0.2f).f32(1.0f).f32(1.0f).f32(flash.alpha).u32(0).f32(4.0f).f32(1.0f);
    std::vector<uint8_t> curve(room.GetFlyingDuck().path.Save(nullptr));
    room.GetFlyingDuck().path.Save(curve.data());
    b.str("").str("").u32(static_cast<uint32_t>(curve.size())).bytes(curve).u8(0).u8(0).f32(600.0f).f32(0.0f);
    // The idle reset fade is saved with no message and no ducks, but with the data's Speed 4,
    // Delay 0.5 and Pause 1.
    b.str("").str("").u32(0).u8(0).u8(0).f32(4.0f).f32(0.0f).f32(0.5f).f32(1.0f).f32(0.0f).f32(0.0f).u32(0).u8(0);
    const std::vector<uint8_t> record = recordOf(room);
    // Only the end of the record is compared, because the room's base block comes before the
    // pond's own.
    ASSERT_GT(record.size(), b.v.size());
    EXPECT_EQ(std::vector<uint8_t>(record.end() - static_cast<std::ptrdiff_t>(b.v.size()), record.end()), b.v);
}

// Reaches four phases of play in turn, saves the game in each one and plays the loaded room on.
TEST_F(PondTest, SavesRoundTripInEveryPhase) {
    struct Case {
        const char* what;
        std::function<bool(OpenPond&)> reach;
    };
    // Each reach step returns false if the phase was not reached, and the ASSERT then stops the
    // case.
    const Case cases[] = {
        {"a turn", [&](OpenPond& r) {
             clickChip(r, chipsOf(r, "FISH")[0]);
             frame(r, 0, 0);
             return r.GetChips().at(chipsOf(r, "FISH")[0]).turning;
         }},
        {"a snake attack", [&](OpenPond& r) {
             onlyChoice(r, chipsOf(r, "FROG")[0]);
             r.m_snake.timer = 1.0e6f;
             frame(r, 0, 0);
             frame(r, 0, 0);
             return r.IsSnakeAttacking();
         }},
        {"a duck flight", [&](OpenPond& r) {
             rescue(r);
             for (int f = 0; f < 30; ++f) frame(r, 0, 0);
             // Thirty frames is 1.2 s, past the one-second fade-in, so the duck is in its flight.
             return r.GetFlyingDuck().active && !r.GetFlyingDuck().fadingIn;
         }},
        {"a game-reset fade", [&](OpenPond& r) {
             r.m_boardsLost = 2;
             item(r, "DUCK1")->SetVisible(true);
             item(r, "DUCK2")->SetVisible(true);
             onlyChoice(r, chipsOf(r, "MALLARD")[0]);
             r.m_snake.timer = 1.0e6f;
             if (!until(r, [&] { return r.GetResetFade().active; }, 300, 0.1f)) return false;
             // One 0.2 s frame after the fade starts, both ducks are on its list.
             frame(r, 0, 0, false, 0.2f);
             return r.GetResetFade().ducks.size() == 2u;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenPond& room = pond();
        ASSERT_TRUE(skipCountdown(room));
        ASSERT_TRUE(c.reach(room));
        watch.watched.clear();
        OpenPond& back = expectSaveRoundTrip<OpenPond>();
        expectNoErrorLines({"Cannot find item"});
        // Play goes on from where it was saved.
        for (int f = 0; f < 20; ++f) frame(back, 0, 0);
        dropRoom();
    }
}

// Saves the whole game eight frames into the countdown, while #N_2 is shown, and loads it into a
// rebuilt room.
TEST_F(PondTest, ACountdownSavedHalfwayGoesOnAfterLoading) {
    OpenPond& room = pond();
    for (int f = 0; f < 8; ++f) frame(room, 0, 0);
    ASSERT_TRUE(room.IsCountdownRunning());
    ASSERT_TRUE(shown(room, "#N_2"));
    watch.watched.clear();
    const std::vector<uint8_t> image = saveGame();
    OpenPond& back = rebuild<OpenPond>();
    ASSERT_TRUE(loadGame(image)) << log;
    EXPECT_TRUE(back.IsCountdownRunning());
    watchSounds(back);
    // After loading, only two counter sounds and the start sound remain, fewer than a full
    // countdown's four. The countdown therefore goes on rather than starting over.
    ASSERT_TRUE(skipCountdown(back));
    for (const char* n : {"#N_3", "#N_2", "#N_1", "#N_START"}) EXPECT_FALSE(shown(back, n)) << n;
    EXPECT_EQ(count("start leaf_start"), 1);
    EXPECT_EQ(count("start leaf_counter"), 2);
}

// Spoils one part of a saved record at a time. Each spoiled record must be refused and the room
// must start over, while the untouched record restores the selection.
TEST_F(PondTest, BadBlocksAreRefusedAndTheRoomReset) {
    OpenPond& room = pond();
    ASSERT_TRUE(skipCountdown(room));
    // With CHIP_2 clicked, the good record holds a turning, selected chip.
    clickChip(room, "CHIP_2");
    const std::vector<uint8_t> good = recordOf(room);
    // Searches the good record from `from` and returns npos when the bytes are not there.
    const auto find = [&](const std::vector<uint8_t>& what, std::size_t from = 0) {
        const auto at = std::search(good.begin() + static_cast<std::ptrdiff_t>(from), good.end(), what.begin(), what.end());
        return at == good.end() ? std::string::npos : static_cast<std::size_t>(at - good.begin());
    };
    // The cell order follows the cells: 11 points, then the 10 indices.
    const std::size_t cells = find(objtest::Bytes{}.u32(11).f32(20.0f).f32(20.0f).v);
    ASSERT_NE(cells, std::string::npos);
    // Past the cell count (4 bytes), 11 points of 8 bytes and the order's own count (4 bytes):
    // cells + 96 is the first index.
    const std::size_t order = cells + 4 + 11 * 8 + 4;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b = good;
        // Index 11 lies past the cells, which run from 0 to 10.
        b[order] = 11;  // past the cells
        for (int k = 1; k < 4; ++k) b[order + k] = 0;
        cases.push_back({"a cell order past the cells", b});
    }
    {
        std::vector<uint8_t> b = good;
        // The second index is copied over the first, so one cell appears twice.
        b[order] = b[order + 4];  // a repeated index
        for (int k = 1; k < 4; ++k) b[order + k] = b[order + 4 + k];
        cases.push_back({"a repeated cell", b});
    }
    {
        std::vector<uint8_t> b = good;
        const std::size_t at = find(objtest::Bytes{}.str("CHIP_3").v);
        b[at + 5] = '7';  // "CHIP_7" is a chip, but its record says FISH of another
        cases.push_back({"a chip under another's name", b});
    }
    {
        std::vector<uint8_t> b = good;
        const std::size_t at = find(objtest::Bytes{}.str("CHIP_4").v);
        b[at + 4] = 'X';
        cases.push_back({"an unknown chip name", b});
    }
    {
        std::vector<uint8_t> b = good;
        const std::size_t at = find(objtest::Bytes{}.str("FISH_2").v);
        b[at + 1] = 'O';  // "FOSH_2": no such item
        cases.push_back({"a missing leaf or face item", b});
    }
    {
        // A turning leaf whose turn speed is 0 would never finish its turn.
        const CBlueBombardier::SChip& turning = room.GetChips().at("CHIP_2");
        ASSERT_TRUE(turning.turning);
        ASSERT_NE(turning.speed, 0.0f);
        // The chip's name and type mark where its part begins. The speed and timer are searched
        // from there, so another chip's bytes are not matched.
        const std::size_t chip = find(objtest::Bytes{}.str("CHIP_2").str(turning.type).v);
        ASSERT_NE(chip, std::string::npos);
        const std::size_t speed = find(objtest::Bytes{}.f32(turning.speed).f32(turning.turnTimer).v, chip);
        ASSERT_NE(speed, std::string::npos);
        std::vector<uint8_t> b = good;
        for (int k = 0; k < 4; ++k) b[speed + k] = 0;
        cases.push_back({"a turning leaf without speed", b});
    }
    {
        std::vector<uint8_t> b = good;
        // Dropping the last byte leaves the record one byte short.
        b.pop_back();
        cases.push_back({"a cut block", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The chip is clicked again before each load, so the reset can be seen to clear the
        // selection.
        clickChip(room, "CHIP_2");
        log.clear();
        // loadRecord reports success, but the room logs the bad block, clears the selection and
        // waits to start its countdown.
        EXPECT_TRUE(loadRecord(room, c.bytes));
        EXPECT_NE(log.find("CBlueBombardier::LoadSelf(). Room 'Pond', bad save block"), std::string::npos) << log;
        EXPECT_TRUE(room.GetSelectedNames().empty());
        EXPECT_TRUE(room.IsCountdownPending());
    }
    log.clear();
    // The good record loads with nothing logged and brings back CHIP_2 as selected.
    EXPECT_TRUE(loadRecord(room, good));
    EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
    EXPECT_EQ(room.GetSelectedNames(), std::vector<std::string>{"CHIP_2"});
    EXPECT_TRUE(room.GetChips().at("CHIP_2").selected);
}

// ---- frames

TEST_F(PondTest, FramesAllocateNothingInAnyPhase) {
    // Runs 1000 frames of pairs, an attack and a rescue inside an allocation scope, and no frame
    // may allocate.
    ZENTHA_NEEDS_ALLOC_COUNTER();
    useQuietDevice();
    gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    hub->GetParticleManager()->SetImageManager(hub->GetImageManager(), kRoom);
    OpenPond& room = pond();
    ASSERT_TRUE(skipCountdown(room));
    // One rescue first: the flying duck's path takes its memory once.
    rescue(room);
    ASSERT_TRUE(until(room, [&] { return !room.IsRescueRunning(); }, 300));
    ASSERT_TRUE(skipCountdown(room));
    // Presses at the pad's middle within a frame, instead of with a separate click.
    const auto press = [&](const std::string& name) {
        const CBlueBombardier::SChip& c = room.GetChips().at(name);
        const auto [x, y] = at(room, c.x + 20.0f, c.y + 20.0f);
        frame(room, x, y, true);
    };
    const std::vector<std::string> fish = chipsOf(room, "FISH");
    const std::string frog = chipsOf(room, "FROG")[0];
    const std::string farmer = chipsOf(room, "FARMER")[0], duck = chipsOf(room, "MALLARD")[0];
    bool paired = false, attacked = false, flew = false;
    {
        alloc_counter::Scope scope;
        for (int f = 0; f < 1000; ++f) {
            // Frames 0 and 2 press fish[0] and fish[1], a pair of one kind that vanishes.
            if (f == 0 || f == 2) {
                press(fish[f / 2]);  // a pair that vanishes
            } else if (f == 60) {
                // Frame 60 starts an attack on the frog's leaf.
                onlyChoice(room, frog);  // an attack on the frog's leaf
                room.m_snake.timer = 1.0e6f;
                frame(room, 0, 0);
            } else if (f == 61) {
                // On frame 61 every chip is freed except the removed ones and the frog, so the
                // farmer and the duck can be pressed later.
                for (auto& [n, c] : room.m_chips) c.busy = c.removed || n == frog;
                frame(room, 0, 0);
            } else if (f == 150 || f == 152) {
                // Frames 150 and 152 press the farmer and the duck, which starts a rescue and its
                // flight inside the scope.
                press(f == 150 ? farmer : duck);  // a rescue and its flight
            } else {
                frame(room, 0, 0);
            }
            paired = paired || room.GetChips().at(fish[0]).removed;
            attacked = attacked || room.IsSnakeAttacking();
            flew = flew || room.GetFlyingDuck().active;
        }
        // Not one allocation over all 1000 frames.
        EXPECT_EQ(scope.count(), 0u);
    }
    // Each phase was really reached during the counted frames.
    EXPECT_TRUE(paired);
    EXPECT_TRUE(attacked);
    EXPECT_TRUE(flew);
}

// ---- the gallery room

class PondGalleryTest : public GalleryPuzzleTest {
protected:
    // Opens the gallery room and restarts it from seed 5, so every test gets the same deal.
    CBlueBombardier& gallery() {
        CBlueBombardier& room = openGallery<CBlueBombardier>("BlueBombardier");
        // A fresh deal from a known seed.
        a_srand(5);
        restart(room);
        return room;
    }
    // Returns the nth chip of the type that is not removed, or "" when there is none.
    std::string chipOf(const CBlueBombardier& room, const std::string& type, int nth = 0) {
        for (const auto& [name, chip] : room.GetChips()) {
            if (chip.type == type && !chip.removed && nth-- == 0) return name;
        }
        return "";
    }
    void clickChip(CBlueBombardier& room, const std::string& name) {
        const CBlueBombardier::SChip& chip = room.GetChips().at(name);
        // The gallery pads are 80 wide, so their middle is 40 in.
        const auto [x, y] = at(room, chip.x + 40.0f, chip.y + 40.0f);
        click(room, x, y);
    }
    // Waits up to 2000 frames until no countdown, rescue or death is running.
    bool ready(CBlueBombardier& room) {
        return until(room, [&] { return !room.IsCountdownRunning() && !room.IsRescueRunning() && !room.IsDuckEaten(); },
                     2000);
    }
    // The farmer and the duckling turned up; true once the duck flies.
    bool sendDuck(CBlueBombardier& room) {
        if (!ready(room)) return false;
        const int before = room.GetDucksRescued();
        clickChip(room, chipOf(room, "FARMER"));
        clickChip(room, chipOf(room, "DUCKLING"));
        return until(room, [&] { return room.GetDucksRescued() == before + 1; }, 100);
    }
    // Won means the win item is shown and the Solve button is hidden.
    bool won(CBlueBombardier& room) {
        return until(room, [&] { return room.IsWon(); }, 400) && shown(room, "PUZZLE_WIN") && !solveShown();
    }
    static bool shown(CBlueBombardier& room, const char* name) {
        const CSpyItem* i = room.GetItemManager().FindItem(name);
        return i != nullptr && i->IsVisible();
    }
};

// Plays the gallery room to the win with one rescue, a wrong pair, a board lost to the snake and
// four more rescues.
TEST_F(PondGalleryTest, PlayedToTheWinWithAWrongPairAndABoardLostToTheSnake) {
    CBlueBombardier& room = gallery();
    EXPECT_EQ(room.GetCells().size(), 11u);
    EXPECT_EQ(room.GetChips().size(), 10u);
    ASSERT_TRUE(sendDuck(room));
    // A wrong pair turns back.
    ASSERT_TRUE(ready(room));
    const std::string fish = chipOf(room, "FISH"), frog = chipOf(room, "FROG");
    clickChip(room, fish);
    clickChip(room, frog);
    ASSERT_TRUE(until(room, [&] { return !room.IsPairPending(); }, 100));
    ASSERT_TRUE(until(room, [&] { return !room.GetChips().at(fish).turning; }, 100));
    EXPECT_EQ(room.GetChips().at(fish).shown, room.GetChips().at(fish).leaf);
    // The snake takes pad after pad (never the farmer's) until it finds the duckling.
    ASSERT_TRUE(until(room, [&] { return room.GetBoardsLost() == 1; }, 4000));
    // A lost board keeps the ducks already rescued.
    EXPECT_EQ(room.GetDucksRescued(), 1);
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(sendDuck(room)) << k;
    ASSERT_TRUE(won(room));
    EXPECT_EQ(room.GetDucksRescued(), 5);
    for (const char* n : {"DUCK1", "DUCK2", "DUCK3", "DUCK4", "DUCK5", "MSG_WINNER_LIGHT"}) EXPECT_TRUE(shown(room, n)) << n;
    expectNoErrorLines();
}

// Uses a hint, plays two rescues and then solves the room.
TEST_F(PondGalleryTest, ARevealThenSolveAfterTwoRescues) {
    CBlueBombardier& room = gallery();
    ASSERT_TRUE(ready(room));
    ASSERT_TRUE(room.IsHintAvailable());
    hint(room);
    ASSERT_TRUE(until(room, [&] { return room.IsRevealShown(); }, 100));
    // During the reveal every chip of the fresh board is face up.
    for (const auto& [name, chip] : room.GetChips()) EXPECT_EQ(chip.shown, chip.face) << name;
    ASSERT_TRUE(until(room, [&] { return !room.IsRevealRequested(); }, 200));
    ASSERT_TRUE(sendDuck(room));
    ASSERT_TRUE(sendDuck(room));
    ASSERT_TRUE(ready(room));
    solve(room);
    ASSERT_TRUE(won(room));
    EXPECT_TRUE(shown(room, "DUCK5"));
    expectNoErrorLines();
}

// Saves the gallery game during a snake attack and again during a flight, keeping the inventory,
// and plays each loaded room on to the win.
TEST_F(PondGalleryTest, SavedDuringASnakeAttackAndDuringAFlightThenWon) {
    CBlueBombardier& room = gallery();
    ASSERT_TRUE(sendDuck(room));
    ASSERT_TRUE(ready(room));
    ASSERT_TRUE(until(room, [&] { return room.IsSnakeAttacking(); }, 400));
    // The loaded room is still in the attack, and the attack runs to its end.
    CBlueBombardier& back = roundTripKeepingInventory<CBlueBombardier>();
    EXPECT_TRUE(back.IsSnakeAttacking());
    ASSERT_TRUE(until(back, [&] { return !back.IsSnakeAttacking(); }, 200));
    ASSERT_TRUE(sendDuck(back));
    // Thirty frames puts the duck past its fade-in, into the flight that is saved.
    for (int f = 0; f < 30; ++f) frame(back, 0, 0);
    ASSERT_TRUE(back.GetFlyingDuck().active);
    CBlueBombardier& again = roundTripKeepingInventory<CBlueBombardier>();
    EXPECT_TRUE(again.GetFlyingDuck().active);
    while (again.GetDucksRescued() < 5) ASSERT_TRUE(sendDuck(again)) << again.GetDucksRescued();
    ASSERT_TRUE(won(again));
    expectNoErrorLines();
}

}  // namespace
