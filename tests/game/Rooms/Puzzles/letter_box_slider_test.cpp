// The letter-box slider: boxes built from their markers, dragged with the pointer held to them,
// settled on whole cells, the win, Solve, hints and the save block.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../puzzle_fixture.h"
#include "Rooms/Puzzles/LetterBoxSlider.h"
#include "alloc_counter.h"
#include "items/CSpyItem.h"
#include "platform/pf_events.h"
#include "platform/pf_window.h"
#include "real_pointer.h"

// Points compared and printed as points.
static bool operator==(const aVector2& a, const aVector2& b) { return a.x == b.x && a.y == b.y; }
[[maybe_unused]] static void PrintTo(const aVector2& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

using namespace roomtest;

constexpr const char* kTexts =
    "HINT_MSG \"Clear the way down.\"\nMSG_CENTER_BLOCK_MOVED \"The block is down.\"\n"
    "ABOUT_CENTER_BOX \"It only goes down.\"\n";

// A board: columns and rows 100 pixels apart; a marker r c (from 1) lies at room point
// (5 + 100 (c - 1), 5 + 100 (r - 1)); the boxes are 90 pixels a cell.
struct Board {
    Board(int columns_ = 4, int rows_ = 3, std::vector<std::string> markers_ = {}, std::string options_ = "",
          std::string more_ = "", bool boxH_ = true, std::string centre_ = "")
        : columns(columns_), rows(rows_), markers(std::move(markers_)), options(std::move(options_)),
          more(std::move(more_)), boxH(boxH_), centre(std::move(centre_)) {}
    int columns;
    int rows;
    std::vector<std::string> markers;
    std::string options;       // further lines of [OPTIONS]
    std::string more;          // further sections of room.ini
    bool boxH;                 // the "BOXH" prototype exists
    std::string centre;        // the centre block's item (named prefix + its marker), none when empty
};

class LetterBoxSliderTest : public PuzzleTest {
protected:
    LetterBoxSlider& build(const Board& b, const std::string& name = "Slider") {
        std::string ini = "[Room]\nClass = LetterBoxSlider\n[OPTIONS]\ncol = " + std::to_string(b.columns) +
                          "\nrow = " + std::to_string(b.rows) + "\nprefix = LB_\nspeed = 7\n" + b.options;
        ini += "itemNotMove = " + b.centre + "\n";
        if (b.options.find("winfreespace") == std::string::npos) ini += "winfreespace =\n";
        ini += b.more;
        std::string items;
        std::string objectIni;
        const auto object = [&](const std::string& item, int x, int y, int w, int h, const char* extra = "") {
            const std::string o = "o" + std::to_string(objectIni.size());
            objectIni += "[" + o + "]\nClass = object\nX = " + std::to_string(x) + "\nY = " + std::to_string(y) +
                         "\nWidth = " + std::to_string(w) + "\nHeight = " + std::to_string(h) + "\n";
            items += "[" + item + "]\nObject = " + o + "\n" + extra;
        };
        object("BOX", 0, 0, 90, 90);
        object("#S_BOX", 4, 4, 90, 90);
        if (b.boxH) object("BOXH", 0, 0, 190, 90);
        object("BOXV", 0, 0, 90, 190);
        for (const std::string& m : b.markers) {
            const int r = m[0] - '1', c = m[1] - '1';
            object(m, 5 + 100 * c, 5 + 100 * r, 10, 10, "Visible = 0\n");
            if (!b.centre.empty() && b.centre == "LB_" + m) {
                const bool v = m.size() > 2 && m[2] == 'V', h = m.size() > 2 && m[2] == 'H';
                object(b.centre, 5 + 100 * c, 5 + 100 * r, h ? 190 : 90, v ? 190 : 90);
            }
        }
        object("TOP", 0, 0, 2, 2);
        object("BUTTON", 300, 200, 20, 20);
        object("BTN_PRESS", 330, 200, 20, 20, "Visible = 0\n");
        writePuzzleRoom(name, ini, objectIni, items, "", kTexts);
        sounds(name, {"box_move", "box_win_move"});
        return addPuzzle<LetterBoxSlider>(name);
    }
    // The screen point of a room point, and of the middle of the cell (row, column).
    static std::pair<int, int> cell(const CRoomBase& room, int row, int column) {
        return at(room, 50.0f + 100.0f * column, 50.0f + 100.0f * row);
    }
    // Where a box on the cell is drawn.
    static aVector2 origin(const CRoomBase& room, int row, int column) {
        const aVector2 p = room.GetPos();
        return {p.x + 5.0f + 100.0f * column, p.y + 5.0f + 100.0f * row};
    }
    static std::vector<int32_t> cells(const LetterBoxSlider::BoxItem& b) { return {b.row0, b.column0, b.row1, b.column1}; }
    const LetterBoxSlider::BoxItem& boxOf(const LetterBoxSlider& room, const std::string& marker) {
        for (const auto& b : room.GetBoxes()) {
            if (b->marker->IsNamed(marker)) return *b;
        }
        ADD_FAILURE() << "no box for " << marker;
        return *room.GetBoxes().front();
    }
    std::pair<int, int> mouse() const {
        int x = 0, y = 0;
        input->getMousePos(x, y);
        return {x, y};
    }
    void watchSounds(LetterBoxSlider& room) {
        watch.add("box_move", room.GetSound("box_move"));
        watch.add("box_win_move", room.GetSound("box_win_move"));
    }
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(watch.record.begin(), watch.record.end(), entry));
    }
    int logged(const std::string& text) const {
        int n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
};

// ---- building

TEST_F(LetterBoxSliderTest, BoxesAreBuiltFromTheirMarkers) {
    struct Expected {
        const char* marker;
        const char* item;  // "" for a box without an item
        std::vector<int32_t> cells;
    };
    struct Case {
        const char* what;
        Board board;
        std::vector<Expected> boxes;
        const char* logLine;  // expected once, or null
    };
    const std::vector<Case> cases = {
        {"one box of each kind, the prototypes themselves",
         {3, 3, {"11", "12H", "21V"}},
         {{"11", "BOX", {0, 0, 0, 0}}, {"12H", "BOXH", {0, 1, 0, 2}}, {"21V", "BOXV", {1, 0, 2, 0}}},
         nullptr},
        {"a second one-cell box is a clone",
         {3, 3, {"11", "33"}},
         {{"11", "BOX", {0, 0, 0, 0}}, {"33", "LB_33", {2, 2, 2, 2}}},
         nullptr},
        {"22 before 22H", {3, 3, {"22", "22H"}}, {{"22", "BOX", {1, 1, 1, 1}}}, nullptr},
        {"the centre block in place of the box with its clone name",
         {3, 3, {"11", "22"}, "", "", true, "LB_22"},
         {{"11", "BOX", {0, 0, 0, 0}}, {"22", "LB_22", {1, 1, 1, 1}}},
         nullptr},
        {"a missing BOXH: the box has no item",
         {3, 3, {"11", "12H"}, "", "", false},
         {{"11", "BOX", {0, 0, 0, 0}}, {"12H", "", {0, 1, 0, 2}}},
         "no item 'BOXH' for marker '12H'"},
        {"an H marker in the last column and a V marker in the last row make no box",
         {3, 3, {"13H", "31V", "22"}},
         {{"22", "BOX", {1, 1, 1, 1}}},
         "marker '13H' reaches past the grid"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        LetterBoxSlider& room = build(c.board, "Slider" + std::to_string(n++));
        ASSERT_EQ(room.GetBoxes().size(), c.boxes.size()) << log;
        std::vector<std::vector<bool>> occupied(3, std::vector<bool>(3, false));
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            const LetterBoxSlider::BoxItem& b = *room.GetBoxes()[i];
            EXPECT_TRUE(b.marker->IsNamed(c.boxes[i].marker));
            EXPECT_EQ(b.box == nullptr ? std::string() : b.box->GetKeyRef().GetItemName(), c.boxes[i].item);
            EXPECT_EQ(cells(b), c.boxes[i].cells);
            occupied[static_cast<size_t>(b.row0)][static_cast<size_t>(b.column0)] = true;
            occupied[static_cast<size_t>(b.row1)][static_cast<size_t>(b.column1)] = true;
            if (b.box != nullptr && b.box != room.GetCentreBlock()) {
                EXPECT_EQ(b.box->GetPos(), origin(room, b.row0, b.column0));
            }
        }
        // A box without an item still blocks its cells.
        EXPECT_EQ(room.GetOccupancy(), occupied);
        if (c.logLine != nullptr) {
            EXPECT_EQ(logged(c.logLine), 1) << log;
        }
        // Every box item and then "TOP" end the drawing order.
        CSpyItemManager& items = room.GetItemManager();
        std::size_t top = items.GetItemCount() - 1;
        EXPECT_TRUE(items.GetItemAt(top)->IsNamed("TOP"));
        for (auto it = room.GetBoxes().rbegin(); it != room.GetBoxes().rend(); ++it) {
            if ((*it)->box == nullptr) continue;
            EXPECT_EQ(items.GetItemAt(--top), (*it)->box);
        }
    }
    // The clone's shadow is cloned along with it.
    const CSpyItem* shadow = rooms.GetRoom("Slider1")->GetItemManager().FindItem("#S_LB_33");
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->GetPos().x - origin(*rooms.GetRoom("Slider1"), 2, 2).x, 4.0f);
}

TEST_F(LetterBoxSliderTest, SettingsAndFreeCells) {
    LetterBoxSlider& room = build({4, 3, {"11"}, "winfreespace = 12, 13, 0, 99, -5\n"});
    EXPECT_EQ(room.GetColumns(), 4);
    EXPECT_EQ(room.GetRows(), 3);
    EXPECT_EQ(room.GetPrefix(), "LB_");
    EXPECT_EQ(room.GetSpeed(), 7);
    // 12 and 13 are (1, 2) and (1, 3); 0 is (0, 0); 99 and -5 lie outside the grid and are dropped.
    EXPECT_EQ(room.GetFreeCells(), (std::vector<int32_t>{1, 2, 1, 3, 0, 0}));
    EXPECT_EQ(logged("winfreespace 99 outside the grid"), 1);
    EXPECT_EQ(logged("winfreespace -5 outside the grid"), 1);
    EXPECT_TRUE(room.GetPropertys().canSolve);
}

// ---- dragging

TEST_F(LetterBoxSliderTest, DraggingMovesWithinFreeCellsAndSettlesOnWholeCells) {
    enum Kind { Drag, OneFrame };
    struct Case {
        const char* what;
        std::vector<std::string> markers;
        const char* dragged;
        int dx, dy;            // the mouse's motion while the button is held
        Kind kind;
        float heldX, heldY;    // the box's offset from its start while held
        int pointerX, pointerY;  // the pointer from the press point while held
        std::vector<int32_t> settled;  // cells after the release
        bool sound;
        std::string centre = "";
        bool border = false;   // a 4 x 3 board with its own boxes; otherwise the fenced board
    };
    // The fenced board: 5 x 4 cells, the last column and the last row full of boxes that never move,
    // so that every column and row has its origin; play is on the 4 x 3 cells inside, whose border
    // the fence is. One of its cells is the win cell, so no settle completes the puzzle.
    const std::vector<std::string> fence = {"15", "25", "35", "41", "42", "43", "44", "45"};
    const std::vector<Case> cases = {
        {"40 right, both neighbours free: back with no sound", {"22"}, "22", 40, 0, Drag, 40, 0, 40, 0, {1, 1, 1, 1}, false},
        {"60 right to the border", {"23"}, "23", 60, 0, Drag, 60, 0, 60, 0, {1, 3, 1, 3}, true},
        {"60 right against an occupied cell", {"21", "23"}, "21", 60, 0, Drag, 60, 0, 60, 0, {1, 1, 1, 1}, true},
        {"150 in one frame, two free cells: caught, 50 added", {"21", "24"}, "21", 150, 0, OneFrame, 150, 0, 150, 0,
         {1, 1, 1, 1}, false},
        {"150 in one frame, the next cell occupied: stops on the column", {"21", "23"}, "21", 150, 0, OneFrame, 100, 0,
         100, 0, {1, 1, 1, 1}, true},
        {"towards an occupied cell: nothing moves", {"21", "22"}, "21", 30, 0, Drag, 0, 0, 0, 0, {1, 0, 1, 0}, false},
        {"diagonal: the larger component", {"22"}, "22", 30, 10, OneFrame, 30, 0, 30, 0, {1, 1, 1, 1}, false},
        {"diagonal, the larger blocked: the smaller", {"22", "23"}, "22", 30, 20, OneFrame, 0, 20, 0, 20, {1, 1, 1, 1},
         false},
        {"up 60 to the border", {"22"}, "22", 0, -60, Drag, 0, -60, 0, -60, {0, 1, 0, 1}, true},
        {"the centre block goes down", {"12"}, "12", 0, 70, Drag, 0, 70, 0, 70, {1, 1, 1, 1}, false, "LB_12"},
        {"the centre block never goes up", {"22"}, "22", 0, -60, Drag, 0, 0, 0, 0, {1, 1, 1, 1}, false, "LB_22"},
        {"the centre block never goes sideways", {"22"}, "22", 60, 0, Drag, 0, 0, 0, 0, {1, 1, 1, 1}, false, "LB_22"},
        // Thrown past the grid's edge in one frame: caught and settled with every cell inside.
        {"a horizontal box thrown 350 right", {"11H", "22", "33", "34"}, "11H", 350, 0, OneFrame, 200, 0, 200, 0,
         {0, 2, 0, 3}, true, "", true},
        {"a vertical box thrown 350 down", {"11V", "22", "33", "14"}, "11V", 0, 350, OneFrame, 0, 100, 0, 100,
         {1, 0, 2, 0}, true, "", true},
        {"a one-cell box thrown 350 left", {"24", "11", "32", "33"}, "24", -350, 0, OneFrame, -300, 0, -300, 0,
         {1, 0, 1, 0}, true, "", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board{4, 3, c.markers, "winfreespace = 22\n"};
        if (!c.border) {
            board = Board{5, 4, c.markers, "winfreespace = 34\n"};
            board.markers.insert(board.markers.end(), fence.begin(), fence.end());
        }
        board.centre = c.centre;
        LetterBoxSlider& room = build(board, "Drag" + std::to_string(n++));
        watch = SoundWatch{};
        watchSounds(room);
        const LetterBoxSlider::BoxItem& box = boxOf(room, c.dragged);
        const int r = box.row0, col = box.column0;
        const aVector2 start = box.box->GetPos();
        const auto [px, py] = cell(room, r, col);
        frame(room, px, py, true);
        ASSERT_EQ(room.GetDraggedBox(), &box);
        EXPECT_TRUE(box.box->IsHighlight());
        if (c.kind == OneFrame) {
            frame(room, px + c.dx, py + c.dy, true);
        } else {
            for (int i = 1; i <= 10; ++i) frame(room, px + c.dx * i / 10, py + c.dy * i / 10, true);
        }
        EXPECT_EQ(box.box->GetPos().x - start.x, c.heldX);
        EXPECT_EQ(box.box->GetPos().y - start.y, c.heldY);
        EXPECT_EQ(mouse(), std::make_pair(px + c.pointerX, py + c.pointerY)) << "the pointer held to the box";
        const int heldSounds = count("start box_move");
        frame(room, px + c.pointerX, py + c.pointerY, false);
        frame(room, 0, 0);
        EXPECT_EQ(room.GetDraggedBox(), nullptr);
        EXPECT_FALSE(box.box->IsHighlight());
        EXPECT_EQ(cells(box), c.settled);
        if (box.box != room.GetCentreBlock()) {
            EXPECT_EQ(box.box->GetPos(), origin(room, box.row0, box.column0));
        }
        EXPECT_EQ(count("start box_move") > 0, c.sound) << heldSounds;
        // The occupancy follows the boxes.
        int flags = 0;
        for (const auto& row : room.GetOccupancy()) flags += static_cast<int>(std::count(row.begin(), row.end(), true));
        int covered = 0;
        for (const auto& b : room.GetBoxes()) covered += cells(*b) == std::vector<int32_t>{b->row0, b->column0, b->row0, b->column0} ? 1 : 2;
        EXPECT_EQ(flags, covered);
        EXPECT_TRUE(room.GetOccupancy()[static_cast<size_t>(box.row1)][static_cast<size_t>(box.column1)]);
    }
    expectNoErrorLines();
}

// A drag of many frames and the frames after it allocate nothing.
TEST_F(LetterBoxSliderTest, FramesOfADragAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    LetterBoxSlider& room = build({5, 4, {"21", "24", "15", "25", "35", "41", "42", "43", "44", "45"}, "winfreespace = 34\n"});
    const auto [px, py] = cell(room, 1, 0);
    frame(room, px, py, true);
    frame(room, px + 1, py, true);
    alloc_counter::Scope scope;
    for (int i = 0; i < 1000; ++i) frame(room, px + (i % 180), py, true);
    for (int i = 0; i < 1000; ++i) frame(room, 0, 0);
    EXPECT_EQ(scope.count(), 0u);
}

// On the real SDL input source, in an 800 x 600 window showing the 1024 x 768 back buffer: a box
// held with the button down and no real motion for 100 frames does not move, although the point
// the room puts the pointer back at maps to no client pixel of its own.
TEST_F(LetterBoxSliderTest, ABoxHeldStillOnTheRealPointerStaysPut) {
    LetterBoxSlider& room = build({5, 4, {"22", "15", "25", "35", "41", "42", "43", "44", "45"}, "winfreespace = 34\n"});
    ASSERT_TRUE(roomtest::openRealPointerWindow(app, input, "slider"));
    const auto pump = [&] {
        platform::Message m;
        while (app.getEventSource().peek(m)) {
        }
        input->update();
        room.FrameMove(0.04f, false);
    };
    // The box's middle, in client pixels: back-buffer x 550 comes back from setMousePos as 549.
    const auto [bx, by] = cell(room, 1, 1);
    SDL_Event events[2] = {};
    events[0].type = SDL_MOUSEMOTION;
    events[0].motion.x = bx * 800 / 1024;
    events[0].motion.y = by * 600 / 768;
    events[1].type = SDL_MOUSEBUTTONDOWN;
    events[1].button.button = SDL_BUTTON_LEFT;
    events[1].button.state = SDL_PRESSED;
    events[1].button.x = events[0].motion.x;
    events[1].button.y = events[0].motion.y;
    for (SDL_Event& e : events) SDL_PushEvent(&e);
    pump();
    const LetterBoxSlider::BoxItem& box = boxOf(room, "22");
    ASSERT_EQ(room.GetDraggedBox(), &box) << "pressed at " << mouse().first << ", " << mouse().second;
    const aVector2 start = box.box->GetPos();
    for (int i = 0; i < 100; ++i) pump();
    EXPECT_EQ(room.GetDraggedBox(), &box);
    EXPECT_EQ(box.box->GetPos(), start);
}

// ---- win and end

TEST_F(LetterBoxSliderTest, ClearingTheFreeCellsCompletesThePuzzle) {
    // The centre block at (0, 1) must leave its own cell; the box at (1, 1) is in its way.
    Board board{4, 3, {"12", "13", "22", "31", "34"}, "winfreespace = 1\n", "", true, "LB_12"};
    LetterBoxSlider& room = build(board);
    panel();
    ui.panel.pSolveBtnPanel->SetVisible(true);
    watchSounds(room);
    const auto by = [&](int row, int column, int dx, int dy) {
        const auto p = cell(room, row, column);
        return std::make_pair(p.first + dx, p.second + dy);
    };
    drag(room, cell(room, 1, 1), by(1, 1, 180, 0), 6);
    EXPECT_EQ(cells(boxOf(room, "22")), (std::vector<int32_t>{1, 3, 1, 3}));
    EXPECT_FALSE(room.IsSolved());
    EXPECT_EQ(count("start box_win_move"), 0);
    EXPECT_FALSE(room.GetItem("BUTTON")->IsMagicStars());

    // Pushed down: caught on the next row, which frees (0, 1) and wins while the button is held.
    frame(room, by(0, 1, 0, 0).first, by(0, 1, 0, 0).second, true);
    for (int i = 1; i <= 8; ++i) frame(room, by(0, 1, 0, 20 * i).first, by(0, 1, 0, 20 * i).second, true);
    EXPECT_TRUE(room.IsSolved());
    EXPECT_EQ(count("start box_win_move"), 1);
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(room.GetItem("BUTTON")->IsMagicStars());
    EXPECT_EQ(ui.message.GetTextId(), "MSG_CENTER_BLOCK_MOVED");
    EXPECT_FALSE(room.IsHintAvailable());
    const LetterBoxSlider::BoxItem& centre = boxOf(room, "12");
    EXPECT_EQ(cells(centre), (std::vector<int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(room.GetCentreBlock()->GetPos().x, origin(room, 1, 1).x) << "its marker's x";
    // Once solved the dragged block is neither moved nor released: it stays highlighted.
    const aVector2 held = room.GetCentreBlock()->GetPos();
    frame(room, by(0, 1, 0, 200).first, by(0, 1, 0, 200).second, false);
    frame(room, 0, 0);
    EXPECT_EQ(room.GetDraggedBox(), &centre);
    EXPECT_TRUE(room.GetCentreBlock()->IsHighlight());
    EXPECT_EQ(room.GetCentreBlock()->GetPos(), held);

    // No box can be picked any more; the boxes hide once "BTN_PRESS" shows.
    const LetterBoxSlider::BoxItem& other = boxOf(room, "31");
    const auto [x, y] = cell(room, 2, 0);
    frame(room, x, y, true);
    frame(room, x + 60, y, true);
    frame(room, x + 60, y, false);
    EXPECT_FALSE(other.box->IsHighlight());
    EXPECT_EQ(other.box->GetPos(), origin(room, 2, 0));
    for (const auto& b : room.GetBoxes()) EXPECT_TRUE(b->box->IsVisible());
    room.GetItem("BTN_PRESS")->SetVisible(true);
    frame(room, 0, 0);
    for (const auto& b : room.GetBoxes()) EXPECT_FALSE(b->box->IsVisible());
    // A later win test that finds the cells free completes again.
    ui.message.Hide();
    room.SettleBox(const_cast<LetterBoxSlider::BoxItem&>(other));
    EXPECT_TRUE(ui.message.IsVisible());
    EXPECT_EQ(ui.message.GetTextId(), "MSG_CENTER_BLOCK_MOVED");
    restart(room);
    EXPECT_EQ(room.GetDraggedBox(), nullptr);
    EXPECT_FALSE(room.IsSolved());
    EXPECT_TRUE(room.GetPropertys().canSolve);
    expectNoErrorLines({"Cannot find particle: MagicStars"});  // the fixture has no global sparkle
}

// Its only cell outside the grid (dropped), the win list is empty.
TEST_F(LetterBoxSliderTest, AnEmptyWinListCompletesAtTheFirstSettle) {
    LetterBoxSlider& room = build({4, 3, {"22"}, "winfreespace = 99\n"});
    const auto [x, y] = cell(room, 1, 1);
    click(room, x, y);
    EXPECT_TRUE(room.IsSolved());
}

TEST_F(LetterBoxSliderTest, SolveMovesTheItemsToTheirTargetsOrBack) {
    // Without the solution, or without a box's line of it, Solve lays out the shipped board's.
    const struct {
        const char* name;
        const char* more;
        const char* line;
    } shipped[] = {
        {"NoSolution", "", "LetterBoxSlider. Room 'NoSolution', no section [WinSolution]: the room plays on its defaults"},
        {"Misspelt", "[WinSolution]\n12V = 32\n32 = 33\n24 = 43\n",
         "LetterBoxSlider. Room 'Misspelt', section [WinSolution] has no key '42': the room plays on its default '43'"},
    };
    for (const auto& c : shipped) {
        SCOPED_TRACE(c.name);
        LetterBoxSlider& room = build({4, 5, {"11", "12V", "13", "32", "42"}, "winfreespace = 0\n", c.more}, c.name);
        EXPECT_EQ(logged(c.line), 1) << "told at the load";
        panel();
        ui.panel.pSolveBtnPanel->SetVisible(true);
        solve(room);
        EXPECT_EQ(logged(c.line), 1) << "told once";
        EXPECT_EQ(room.GetSolveCount(), 1);
        EXPECT_TRUE(room.IsSolved());
        EXPECT_EQ(boxOf(room, "12V").box->GetPos(), origin(room, 2, 1));
        EXPECT_EQ(boxOf(room, "32").box->GetPos(), origin(room, 2, 2));
        EXPECT_EQ(boxOf(room, "42").box->GetPos(), origin(room, 3, 2));
        EXPECT_EQ(boxOf(room, "11").box->GetPos(), origin(room, 0, 0)) << "no line of its own: back to its start";
    }
    Board board{4, 3, {"11", "12", "21", "24", "33"}, "winfreespace = 0\n",
                "[WinSolution]\n11 = 14\n12 = 32\n21 = 0\n33 = 99\n", true, "LB_12"};
    LetterBoxSlider& room = build(board);
    panel();
    ui.panel.pSolveBtnPanel->SetVisible(true);
    // The box of 33 dragged off its start first: Solve sends it back to its marker.
    const auto [x, y] = cell(room, 2, 2);
    frame(room, x, y, true);
    frame(room, x - 30, y, true);
    const std::vector<std::vector<bool>> occupancy = room.GetOccupancy();
    solve(room);
    EXPECT_EQ(room.GetSolveCount(), 1);
    EXPECT_TRUE(room.IsSolved());
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(boxOf(room, "11").box->GetPos(), origin(room, 0, 3));
    // The centre block keeps its x.
    EXPECT_EQ(room.GetCentreBlock()->GetPos(), origin(room, 2, 1));
    // Targets outside the grid: back to the marker's start point, logged.
    EXPECT_EQ(boxOf(room, "21").box->GetPos(), origin(room, 1, 0));
    EXPECT_EQ(boxOf(room, "33").box->GetPos(), origin(room, 2, 2));
    EXPECT_EQ(logged("WinSolution 21 = 0 outside the grid"), 1);
    EXPECT_EQ(logged("WinSolution 33 = 99 outside the grid"), 1);
    // Items only: the cells and the occupancy stay.
    EXPECT_EQ(cells(boxOf(room, "11")), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(room.GetOccupancy(), occupancy);
}

TEST_F(LetterBoxSliderTest, OnlyTheFirstHintAfterResetCostsAHint) {
    LetterBoxSlider& room = build({4, 3, {"22"}, "winfreespace = 0\n"});
    panel();
    ui.panel.SetHintsCount(5);
    for (int expected : {4, 4, 4}) {
        ui.message.Hide();
        hint(room);
        EXPECT_EQ(ui.panel.GetHintsCount(), expected);
        EXPECT_EQ(ui.message.GetTextId(), "HINT_MSG");
        EXPECT_TRUE(ui.message.IsVisible());
    }
    restart(room);
    hint(room);
    EXPECT_EQ(ui.panel.GetHintsCount(), 3);
    EXPECT_TRUE(room.IsHintAvailable());
}

// ---- saves

TEST_F(LetterBoxSliderTest, SavesRoundTripAndBadBlocksAreRefused) {
    Board board{4, 3, {"11", "12H", "21V", "24", "33"}, "winfreespace = 0\n"};
    LetterBoxSlider& room = build(board);
    {
        SCOPED_TRACE("before the first Enter after Reset: two bytes, the layout at the next Enter");
        room.Reset();
        place(room);
        SaveLoadSystem system;
        aPayloadWriter base;
        room.CRoomBase::SaveSelf(system, base);
        EXPECT_EQ(recordOf(room).size(), base.position() + 2);
        LetterBoxSlider& loaded = expectSaveRoundTrip<LetterBoxSlider>();
        EXPECT_TRUE(loaded.NeedsLayout());
        loaded.Enter(nullptr);
        EXPECT_FALSE(loaded.NeedsLayout());
        EXPECT_EQ(boxOf(loaded, "33").box->GetPos(), origin(loaded, 2, 2));
        EXPECT_TRUE(loaded.GetOccupancy()[2][2]);
    }
    LetterBoxSlider& played = *dynamic_cast<LetterBoxSlider*>(rooms.GetRoom("Slider"));
    // A few moves: 33 left to (2, 1), 12H right to (0, 2)-(0, 3).
    drag(played, cell(played, 2, 2), [&] { auto p = cell(played, 2, 2); return std::make_pair(p.first - 100, p.second); }());
    drag(played, cell(played, 0, 1), [&] { auto p = cell(played, 0, 1); return std::make_pair(p.first + 100, p.second); }());
    ASSERT_EQ(cells(boxOf(played, "33")), (std::vector<int32_t>{2, 1, 2, 1}));
    ASSERT_EQ(cells(boxOf(played, "12H")), (std::vector<int32_t>{0, 2, 0, 3}));
    const std::vector<std::vector<bool>> occupancy = played.GetOccupancy();
    const std::vector<float> columns = played.GetColumnOrigins(), rows = played.GetRowOrigins();
    LetterBoxSlider& loaded = expectSaveRoundTrip<LetterBoxSlider>();
    EXPECT_EQ(cells(boxOf(loaded, "33")), (std::vector<int32_t>{2, 1, 2, 1}));
    EXPECT_EQ(cells(boxOf(loaded, "12H")), (std::vector<int32_t>{0, 2, 0, 3}));
    EXPECT_EQ(loaded.GetOccupancy(), occupancy);
    EXPECT_EQ(loaded.GetColumnOrigins(), columns);
    EXPECT_EQ(loaded.GetRowOrigins(), rows);
    EXPECT_FALSE(loaded.NeedsLayout());
    expectNoErrorLines();

    // The block after the base record: flags (2), rows (4), three rows of 4 + 4 bytes, five boxes
    // of 16 bytes, column origins (4 + 16), row origins (4 + 12), hint counter (4).
    loaded.Enter(nullptr);
    const std::vector<uint8_t> good = recordOf(loaded);
    const std::size_t block = good.size() - (2 + 4 + 3 * 8 + 5 * 16 + 20 + 16 + 4);
    const auto put = [](std::vector<uint8_t>& bytes, std::size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    const std::size_t boxes = block + 2 + 4 + 3 * 8;
    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Bad> bad;
    {
        // Two rows of occupancy for a three-row grid (the last row's bytes dropped).
        std::vector<uint8_t> b = good;
        put(b, block + 2, 2);
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(block + 2 + 4 + 2 * 8), b.begin() + static_cast<std::ptrdiff_t>(block + 2 + 4 + 3 * 8));
        bad.push_back({"too few occupancy rows", b});
    }
    {
        std::vector<uint8_t> b = good;
        put(b, boxes + 4 * 16 + 4, 4);  // the box of 33 at column 4
        put(b, boxes + 4 * 16 + 12, 4);
        bad.push_back({"a box cell outside the grid", b});
    }
    {
        std::vector<uint8_t> b = good;
        put(b, boxes + 4 * 16 + 4, 0);  // the box of 33 at (2, 0), its flag still at (2, 1)
        put(b, boxes + 4 * 16 + 12, 0);
        bad.push_back({"a box that disagrees with the occupancy", b});
    }
    {
        std::vector<uint8_t> b = good;
        put(b, boxes + 1 * 16 + 12, 2);  // the horizontal box made one cell wide
        bad.push_back({"a box out of its shape", b});
    }
    {
        std::vector<uint8_t> b = good;
        put(b, b.size() - 4, 0);
        bad.push_back({"a hint counter of 0", b});
    }
    {
        std::vector<uint8_t> b = good;
        b.pop_back();
        bad.push_back({"a block cut by a byte", b});
    }
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.what);
        log.clear();
        EXPECT_TRUE(loadRecord(loaded, c.bytes));
        EXPECT_EQ(logged("LetterBoxSlider::LoadSelf(). Room 'Slider', bad save block"), 1) << log;
        EXPECT_TRUE(loaded.NeedsLayout()) << "refused: the room is reset, the layout waits for Enter";
        loaded.Enter(nullptr);
        EXPECT_EQ(cells(boxOf(loaded, "33")), (std::vector<int32_t>{2, 2, 2, 2}));
        EXPECT_EQ(boxOf(loaded, "33").box->GetPos(), origin(loaded, 2, 2));
    }
}


// ---- the gallery's room, played from its start

class LetterBoxSliderGalleryTest : public LetterBoxSliderTest {
protected:
    LetterBoxSlider& gallery() {
        copyGalleryRoom("LetterBoxSlider");
        panel();
        LetterBoxSlider& room = addPuzzle<LetterBoxSlider>("LetterBoxSlider");
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }
    // The middle of the gallery board's cell (64 pixels a cell, the first at room point 74, 50).
    static std::pair<int, int> galleryCell(const CRoomBase& room, int row, int column, int dx = 0, int dy = 0) {
        return at(room, 104.0f + 64.0f * column + dx, 80.0f + 64.0f * row + dy);
    }
    // The known solution: the two letters under the brass block slid right, the block pushed down.
    void clearTheWay(LetterBoxSlider& room) {
        drag(room, galleryCell(room, 2, 1), galleryCell(room, 2, 1, 64, 0), 8);
        drag(room, galleryCell(room, 3, 1), galleryCell(room, 3, 1, 64, 0), 8);
    }
    void pushDown(LetterBoxSlider& room) { drag(room, galleryCell(room, 0, 1), galleryCell(room, 0, 1, 0, 128), 16); }
    void expectSolvedLayout(LetterBoxSlider& room) {
        EXPECT_TRUE(room.IsSolved());
        EXPECT_FALSE(solveShown());
        EXPECT_EQ(room.GetCentreBlock()->GetPos(), (aVector2{room.GetPos().x + 138.0f, room.GetPos().y + 178.0f}));
        EXPECT_EQ(boxOf(room, "32").box->GetPos(), (aVector2{room.GetPos().x + 202.0f, room.GetPos().y + 178.0f}));
        EXPECT_EQ(boxOf(room, "42").box->GetPos(), (aVector2{room.GetPos().x + 202.0f, room.GetPos().y + 242.0f}));
    }
};

TEST_F(LetterBoxSliderGalleryTest, SolvedByPlayBySolveAndAcrossASave) {
    LetterBoxSlider& room = gallery();
    ASSERT_EQ(room.GetBoxes().size(), 12u) << log;
    ASSERT_NE(room.GetCentreBlock(), nullptr);
    {
        SCOPED_TRACE("by play");
        clearTheWay(room);
        EXPECT_EQ(cells(boxOf(room, "32")), (std::vector<int32_t>{2, 2, 2, 2}));
        EXPECT_EQ(cells(boxOf(room, "42")), (std::vector<int32_t>{3, 2, 3, 2}));
        EXPECT_FALSE(room.IsSolved());
        pushDown(room);
        EXPECT_EQ(cells(boxOf(room, "12V")), (std::vector<int32_t>{2, 1, 3, 1}));
        expectSolvedLayout(room);
        EXPECT_EQ(ui.message.GetTextId(), "MSG_CENTER_BLOCK_MOVED");
    }
    {
        SCOPED_TRACE("by Solve");
        restart(room);
        ui.panel.pSolveBtnPanel->SetVisible(true);
        EXPECT_FALSE(room.IsSolved());
        solve(room);
        expectSolvedLayout(room);
    }
    {
        SCOPED_TRACE("saved and restored halfway, then finished");
        restart(room);
        ui.panel.pSolveBtnPanel->SetVisible(true);
        clearTheWay(room);
        LetterBoxSlider& loaded = expectSaveRoundTrip<LetterBoxSlider>();
        ui.panel.pSolveBtnPanel->SetVisible(true);
        EXPECT_EQ(cells(boxOf(loaded, "32")), (std::vector<int32_t>{2, 2, 2, 2}));
        pushDown(loaded);
        expectSolvedLayout(loaded);
    }
    expectNoErrorLines({"Cannot find particle: MagicStars"});
}

// Once the block is down the player presses the button: it shows pressed and every letter and
// parcel stays on the board.
TEST_F(LetterBoxSliderGalleryTest, ThePressedButtonLeavesTheBoardAsItIs) {
    game.personage(kHero, true).item("LetterBoxSlider:BUTTON").useTo({"ONESELF"});
    LetterBoxSlider& room = gallery();
    clearTheWay(room);
    pushDown(room);
    ASSERT_TRUE(room.IsSolved());
    ui.message.Hide();
    const CSpyItem* button = room.GetItemManager().FindItem("BUTTON");
    ASSERT_NE(button, nullptr);
    const aVector2 p = button->GetPos();
    const int x = static_cast<int>(p.x) + button->GetRoundedWidth() / 2, y = static_cast<int>(p.y) + button->GetRoundedHeight() / 2;
    frame(room, x, y);
    click(room, x, y);
    for (int i = 0; i < 5; ++i) frame(room, 0, 0);
    EXPECT_FALSE(button->IsVisible());
    int pressed = 0;
    for (const char* look : {"BUTTON_DOWN", "BTN_PRESS"}) {
        const CSpyItem* item = room.GetItemManager().FindItem(look);
        pressed += item != nullptr && item->IsVisible() ? 1 : 0;
    }
    EXPECT_EQ(pressed, 1) << "the button shows pressed";
    for (const auto& b : room.GetBoxes()) EXPECT_TRUE(b->box->IsVisible()) << b->box->GetKeyRef().GetItemName();
}

// The notepad heads the gallery's slider with its task: both personages' scripts name a task the
// room's texts hold.
TEST(LetterBoxSliderData, BothPersonagesNameATaskTheRoomsTextsHold) {
    namespace fs = std::filesystem;
    const fs::path demo = fs::path(ZENTHA_TEST_DATA) / ".." / ".." / "demo" / "GameData";
    const auto read = [](const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string texts = "\n" + read(demo / "Language" / "English" / "_Locations" / "Puzzles" / "LetterBoxSlider" / "room.txt");
    for (const char* who : {"Detective.ai", "Quenna.ai"}) {
        SCOPED_TRACE(who);
        const std::string script = read(demo / "_Investigations" / "Demo" / "LetterBoxSlider" / who);
        const std::size_t room = script.find("[ROOM]");
        ASSERT_NE(room, std::string::npos);
        const std::size_t key = script.find("RoomTask=", room);
        ASSERT_NE(key, std::string::npos);
        const std::size_t from = key + std::string("RoomTask=").size();
        const std::string id = script.substr(from, script.find('\n', from) - from);
        ASSERT_FALSE(id.empty());
        EXPECT_NE(texts.find("\n" + id + " \""), std::string::npos) << id;
    }
}

}  // namespace
