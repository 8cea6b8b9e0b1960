/*
 * Drives the curves editor through a scripted mouse and checks its state, its context menus, the
 * results its Update returns and, on the pixel fixture, what it draws. EditorDriver sits on top of
 * either fixture base. Every helper goes through update, which moves the fixture's mouse by one
 * frame and then steps the editor by that frame's time. A click therefore takes two frames, and a
 * menu choice takes three: hover, press, release. Curves reach the editor only as trajectory files
 * written into a temporary folder and loaded back. The tests then make curves current with right
 * presses, select points with left clicks and issue menu commands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "gfx/a_curves_editor.h"
#include "temp_dir.h"
#include "ui_fixture.h"
#include "geom/a_trajectory.h"

namespace {

using Ed = aCurvesEditor;

// A plain float pair, used both for target positions and for coordinates read back from a curve.
struct Pt {
    float x, y;
};

// Editor driving through the scripted mouse.
template <typename Base>
class EditorDriver : public Base {
protected:
    // Advances the fixture by one frame with these buttons held, then steps the editor by ms
    // converted to seconds (the default 16 ms gives 0.016). The return is whatever Update reports
    // for that frame, which choose hands back to the tests.
    int update(Ed& ed, int x, int y, bool left = false, bool right = false, double ms = 16) {
        this->frame(x, y, left, right, ms);
        return ed.Update(static_cast<float>(ms / 1000.0));
    }
    // A press frame followed by a release frame at the same spot; the editor sees the button go
    // down and up on consecutive updates.
    void click(Ed& ed, int x, int y) {
        update(ed, x, y, true);
        update(ed, x, y, false);
    }
    // Four frames in a row: press, release, press, release. With the default 16 ms each, the
    // second press comes one frame after the first release.
    void doubleClick(Ed& ed, int x, int y) {
        click(ed, x, y);
        update(ed, x, y, true);
        update(ed, x, y, false);
    }
    // The right button is down for one frame and up the next; the menu opens on the release frame,
    // which is why tests check IsMenuOpen only after this returns.
    void rightClick(Ed& ed, int x, int y) {
        update(ed, x, y, false, true);
        update(ed, x, y, false, false);
    }
    // The ids of the open menu's rows.
    static std::vector<int32_t> rows(const Ed& ed) {
        // Stays empty when no menu is open, so comparing with an expected list fails visibly
        // instead of reading a closed menu.
        std::vector<int32_t> ids;
        if (ed.IsMenuOpen()) {
            for (const aContextMenu::Row& r : ed.GetMenu().GetRows()) {
                ids.push_back(r.id);
            }
        }
        return ids;
    }
    static int rowY(const aContextMenu& menu, int32_t id) {
        // The vertical middle of a row: the menu's top plus the row's own offset plus half a line.
        // For example, a menu at y 300, a row at 40 and a line height of 20 give 350. The id must
        // be present in that menu, because the FindRow result is dereferenced.
        return static_cast<int>(menu.GetY() + menu.FindRow(id)->y) + aContextMenu::GetLineHeight() / 2;
    }
    // Clicks a command of the open menu (display modes through the submenu); the result of the
    // choosing frame.
    int choose(Ed& ed, int32_t id) {
        const aContextMenu& menu = ed.GetMenu();
        // The horizontal centre of the main menu. It is used for the hover over the display row as
        // well as for ordinary rows.
        const int x = static_cast<int>(menu.GetX() + menu.GetWidth() / 2);
        // An id missing from the main menu is taken to be a display mode, whose row lives in the
        // submenu opened from the display row.
        if (menu.FindRow(id) == nullptr) {
            const aContextMenu& sub = ed.GetDisplayMenu();
            // One 500 ms frame spent over the display row, then a normal frame; only after this is
            // the submenu expected to be visible.
            update(ed, x, rowY(menu, Ed::CMD_DISPLAY), false, false, 500);
            update(ed, x, rowY(menu, Ed::CMD_DISPLAY));
            EXPECT_TRUE(sub.IsVisible());
            const int sx = static_cast<int>(sub.GetX() + sub.GetWidth() / 2);
            // Hover, press and release on the submenu row, each in its own frame. The release
            // frame's Update result is returned.
            update(ed, sx, rowY(sub, id));
            update(ed, sx, rowY(sub, id), true);
            return update(ed, sx, rowY(sub, id));
        }
        // The same hover, press and release sequence on the main menu. ResultsOfTheFileCommands
        // relies on the release frame carrying the command's result.
        update(ed, x, rowY(menu, id));
        update(ed, x, rowY(menu, id), true);
        return update(ed, x, rowY(menu, id));
    }
    // Opens the menu with a right click at the given spot and picks the command. The ASSERT only
    // leaves this helper, so the caller goes on after a failure here.
    void command(Ed& ed, int x, int y, int32_t id) {
        rightClick(ed, x, y);
        ASSERT_TRUE(ed.IsMenuOpen());
        choose(ed, id);
        EXPECT_FALSE(ed.IsMenuOpen());
    }
    // A curve through a trajectory file.
    void addCurve(Ed& ed, int32_t type, std::initializer_list<Pt> points, bool closed = false) {
        aTrajectory t;
        t.SetType(type);
        for (const Pt& p : points) {
            t.AddPoint(p.x, p.y);
        }
        t.SetClosed(closed);
        // The counter gives each file its own name, so a later load never reads a file written for
        // an earlier curve.
        const std::string path = dir.folder() + "curve" + std::to_string(files++) + ".data";
        ASSERT_TRUE(t.SaveFile(path.c_str()));
        ASSERT_TRUE(ed.LoadCurve(path.c_str()));
    }
    // A press outside the open menu, and the release.
    void closeMenu(Ed& ed) {
        // The corner at (2, 2) is taken as a spot outside any menu; the press there closes the
        // menu, and the release follows in the next frame.
        update(ed, 2, 2, true);
        update(ed, 2, 2);
        EXPECT_FALSE(ed.IsMenuOpen());
    }
    // A right press on the curve makes it current (on nothing: none is); the menu that opens at the
    // release is closed again.
    void pickCurve(Ed& ed, const aCurve* curve) {
        // The fallback spot (700, 740) lies away from every curve the tests place. For a curve,
        // the tessellation vertex one third of the way along is used, rounded to whole pixels, so
        // the press lands on the curve and not at its ends.
        int x = 700, y = 740;
        if (curve != nullptr) {
            const auto& tess = curve->GetTessellation();
            const aCurve::Vertex& v = tess[tess.size() / 3];
            x = static_cast<int>(std::lround(v.x));
            y = static_cast<int>(std::lround(v.y));
        }
        update(ed, x, y, false, true);
        update(ed, x, y);
        // Closes the menu only if one opened, so pickCurve leaves no menu behind either way.
        if (ed.IsMenuOpen()) {
            closeMenu(ed);
        }
    }
    // Reads point index of the curve at position curve; both indices must exist.
    static Pt point(const Ed& ed, int curve, int index) {
        Pt p{};
        ed.GetCurve(curve)->GetPoint(index, p.x, p.y);
        return p;
    }

    // The temporary folder holding the curve files, and the count that names them.
    TempDir dir;
    int files = 0;
};

using CurvesEditorTest = EditorDriver<ScriptedUi>;

// Walks the editor through each situation that changes the context menu and checks the row ids,
// plus the checked and disabled flags of every row.
TEST_F(CurvesEditorTest, MenuForEverySituation) {
    Ed ed;
    // The rows expected when no curve is current, used for the empty editor and again once curves
    // exist but none is picked.
    const std::vector<int32_t> empty = {8, 9, 10, 17, 255, 19, 255, 15, 255, 16, 18};
    rightClick(ed, 600, 600);
    EXPECT_EQ(rows(ed), empty);
    // With no curves, the delete-all and save rows are present but disabled.
    EXPECT_EQ(ed.GetMenu().FindRow(Ed::CMD_DELETE_ALL)->enabled, 0);
    EXPECT_EQ(ed.GetMenu().FindRow(Ed::CMD_SAVE)->enabled, 0);
    // The display submenu starts with the selected-nodes mode checked.
    EXPECT_EQ(ed.GetDisplayMenu().FindRow(Ed::CMD_SHOW_SELECTED_NODES)->checked, 1);
    closeMenu(ed);

    addCurve(ed, aTrajectory::TYPE_SPLINE, {{100, 100}, {200, 100}, {300, 100}});
    addCurve(ed, aTrajectory::TYPE_POLYLINE, {{100, 300}, {300, 300}});
    addCurve(ed, aTrajectory::TYPE_BEZIER, {{100, 500}, {300, 500}}, true);
    aCurve* bezier = ed.GetCurve(2);
    // Shapes the closed two-anchor Bezier curve. Its anchors are points 0 and 3, and the handle
    // points sit on either side of them. Point 3 is then pinned and given kind 1, which the Bezier
    // case of the table expects to show as checked rows.
    bezier->SetHandlePoint(1, 150, 450, false);
    bezier->SetHandlePoint(2, 250, 450, false);
    bezier->SetHandlePoint(4, 350, 550, false);
    bezier->SetHandlePoint(5, 50, 550, false);
    bezier->SetPinned(3, true);
    bezier->SetPointKind(3, 1);
    const aCurve* spline = ed.GetCurve(0);
    const aCurve* polyline = ed.GetCurve(1);

    struct Case {
        const char* name;
        const aCurve* curve;  // made current first (null: none)
        int point;            // then this point of it selected (-1 none)
        Pt at;                // where the menu is asked for (-1: on the curve)
        std::vector<int32_t> ids;
        std::vector<int32_t> checked;
        std::vector<int32_t> disabled;
    };
    // The rows of the menu opened on a curve with no point selected.
    const std::vector<int32_t> curveMenu = {14, 255, 13, 19, 255, 11, 12, 255, 16};
    const Case cases[] = {
        {"curves, none current", nullptr, -1, {600, 600}, empty, {}, {}},
        {"a spline", spline, -1, {150, 100}, curveMenu, {}, {}},
        {"a polyline: no path to show", polyline, -1, {150, 300}, curveMenu, {}, {13}},
        {"a closed Bezier curve", bezier, -1, {-1, -1}, curveMenu, {14}, {}},
        {"a point of a spline", spline, 1, {200, 100}, {14, 255, 6, 255, 7}, {}, {}},
        {"a pinned straight Bezier node", bezier, 3, {300, 500}, {14, 255, 3, 4, 5, 255, 6, 255, 7}, {14, 4, 6}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first makes its curve current, or none, and asserts the pick took.
        pickCurve(ed, c.curve);
        ASSERT_EQ(ed.GetCurrentCurve(), c.curve);
        if (c.point >= 0) {
            const Pt p = point(ed, 0, c.point);
            click(ed, static_cast<int>(p.x), static_cast<int>(p.y));
            ASSERT_EQ(ed.GetSelectedPoint(), c.point);
        }
        Pt at = c.at;
        // A negative x asks for the menu on the curve itself, at the same one-third vertex that
        // pickCurve presses.
        if (at.x < 0) {
            // On the curve.
            const aCurve::Vertex& v = c.curve->GetTessellation()[c.curve->GetTessellation().size() / 3];
            at = {std::round(v.x), std::round(v.y)};
        }
        rightClick(ed, static_cast<int>(at.x), static_cast<int>(at.y));
        ASSERT_TRUE(ed.IsMenuOpen());
        EXPECT_EQ(rows(ed), c.ids);
        // Every row is checked: ids absent from the checked list must be unchecked, and ids absent
        // from the disabled list must be enabled.
        for (const aContextMenu::Row& r : ed.GetMenu().GetRows()) {
            const bool checked = std::find(c.checked.begin(), c.checked.end(), r.id) != c.checked.end();
            const bool disabled = std::find(c.disabled.begin(), c.disabled.end(), r.id) != c.disabled.end();
            EXPECT_EQ(r.checked != 0, checked) << r.id;
            EXPECT_EQ(r.enabled == 0, disabled) << r.id;
        }
        closeMenu(ed);
        // The click on an empty spot drops the point selection, so the next case starts without
        // one.
        click(ed, 700, 700);  // drops the point selection
    }

    // With a node selected, a hovered handle of it opens no menu.
    pickCurve(ed, bezier);
    // Selects anchor 3 of the Bezier curve. The right press then lands on its handle 4 at (350,
    // 550), which is hovered but opens no menu.
    click(ed, 300, 500);
    ASSERT_EQ(ed.GetSelectedPoint(), 3);
    rightClick(ed, 350, 550);
    EXPECT_EQ(ed.GetHoveredPoint(), 4);
    EXPECT_FALSE(ed.IsMenuOpen());

    // After "Удалить всё" the next menu disables deleting all and saving.
    click(ed, 700, 700);
    // Deletes every curve through the menu, then checks that the next menu again disables deleting
    // all and saving.
    command(ed, 700, 700, Ed::CMD_DELETE_ALL);
    EXPECT_EQ(ed.GetCurveCount(), 0);
    rightClick(ed, 700, 700);
    EXPECT_EQ(ed.GetMenu().FindRow(Ed::CMD_DELETE_ALL)->enabled, 0);
    EXPECT_EQ(ed.GetMenu().FindRow(Ed::CMD_SAVE)->enabled, 0);
}

// The file commands do not act inside the editor: the frame that chooses one returns its result
// code to the caller. The next frame returns RESULT_NONE, so each result is reported once.
TEST_F(CurvesEditorTest, ResultsOfTheFileCommands) {
    Ed ed;
    rightClick(ed, 600, 600);
    EXPECT_EQ(choose(ed, Ed::CMD_EXIT), Ed::RESULT_EXIT);
    rightClick(ed, 600, 600);
    EXPECT_EQ(choose(ed, Ed::CMD_ADD_FROM_FILE), Ed::RESULT_ADD_FROM_FILE);
    // Saving is disabled without curves, so a curve is added before the save row is chosen.
    addCurve(ed, aTrajectory::TYPE_POLYLINE, {{100, 100}, {200, 100}});
    rightClick(ed, 600, 600);
    EXPECT_EQ(choose(ed, Ed::CMD_SAVE), Ed::RESULT_SAVE);
    EXPECT_EQ(update(ed, 600, 600), Ed::RESULT_NONE);
}

TEST_F(CurvesEditorTest, WithoutNodesOnlyWholeCurvesArePicked) {
    Ed ed;
    addCurve(ed, aTrajectory::TYPE_POLYLINE, {{100, 100}, {300, 100}, {300, 300}});
    pickCurve(ed, ed.GetCurve(0));
    // With nodes shown, hovering over the corner at (300, 100) finds point 1.
    update(ed, 300, 100);
    EXPECT_EQ(ed.GetHoveredPoint(), 1);

    command(ed, 600, 600, Ed::CMD_SHOW_NO_NODES);
    EXPECT_EQ(ed.GetNodeDisplay(), Ed::NODES_NONE);
    // With no nodes shown, a spot two pixels off the corner hits the curve but no point.
    update(ed, 300, 102);
    EXPECT_EQ(ed.GetHoveredPoint(), -1);
    EXPECT_EQ(ed.GetHoveredCurve(), 0);
    // Dragging there moves the whole curve, pinned points staying.
    ed.GetCurve(0)->SetPinned(2, true);
    // Dragging from (300, 102) to (320, 142) moves the curve by (20, 40). Point 0 goes from (100,
    // 100) to (120, 140), point 1 goes to (320, 140), and pinned point 2 stays at (300, 300).
    update(ed, 300, 102, true);
    update(ed, 310, 122, true);
    update(ed, 320, 142, false);
    EXPECT_EQ(point(ed, 0, 0).x, 120);
    EXPECT_EQ(point(ed, 0, 0).y, 140);
    EXPECT_EQ(point(ed, 0, 1).x, 320);
    EXPECT_EQ(point(ed, 0, 2).x, 300);  // pinned
    EXPECT_EQ(point(ed, 0, 2).y, 300);
    EXPECT_EQ(ed.GetSelectedPoint(), -1);
    EXPECT_EQ(ed.GetDisplayMenu().FindRow(Ed::CMD_SHOW_NO_NODES)->checked, 1);
}

TEST_F(CurvesEditorTest, CopyIsShiftedCurrentAndFirst) {
    Ed ed;
    addCurve(ed, aTrajectory::TYPE_SPLINE, {{100, 100}, {200, 150}, {300, 100}});
    addCurve(ed, aTrajectory::TYPE_POLYLINE, {{100, 400}, {300, 400}});
    // A copy by value, taken before the command, because after the copy the index of the original
    // changes.
    const aCurve original = *ed.GetCurve(1);
    // The right press on the polyline makes it current; the menu opens on the release.
    update(ed, 200, 400, false, true);
    update(ed, 200, 400);
    ASSERT_TRUE(ed.IsMenuOpen());
    // The copy is inserted at index 0 and becomes current; the original moves to index 1 and the
    // spline to 2. Every point of the copy is shifted by 5 in x and y.
    choose(ed, Ed::CMD_COPY);
    ASSERT_EQ(ed.GetCurveCount(), 3);
    EXPECT_EQ(ed.GetCurrentCurve(), ed.GetCurve(0));
    const aCurve* copy = ed.GetCurve(0);
    EXPECT_NE(copy, ed.GetCurve(1));
    ASSERT_EQ(copy->GetPointCount(), 2);
    for (int i = 0; i < 2; ++i) {
        float x, y, ox, oy;
        copy->GetPoint(i, x, y);
        original.GetPoint(i, ox, oy);
        EXPECT_EQ(x, ox + 5);
        EXPECT_EQ(y, oy + 5);
    }
    // The copy's tessellation is rebuilt at its new place: its first vertex is at 100 + 5.
    EXPECT_EQ(copy->GetTessellation().front().x, 105);
}

// The offset rectangle shifts loaded curves on screen, and saving removes the shift again.
TEST_F(CurvesEditorTest, SavedAndLoadedAtAnOffset) {
    Ed ed;
    aRect offset;
    offset.Set(100, 50, 800, 600);
    ed.SetOffset(offset);
    // With the offset at (100, 50), the point (10, 20) is loaded at (110, 70).
    addCurve(ed, aTrajectory::TYPE_POLYLINE, {{10, 20}, {30, 40}, {50, 60}});
    // Loaded curves lie at the offset; SetOffset moves pinned points too.
    EXPECT_EQ(point(ed, 0, 0).x, 110);
    // Pinned point 1 follows every offset change: with a zero offset it is at 30, and at (100, 50)
    // it is back at (130, 90).
    ed.GetCurve(0)->SetPinned(1, true);
    offset.Set(0, 0, 800, 600);
    ed.SetOffset(offset);
    EXPECT_EQ(point(ed, 0, 1).x, 30);
    offset.Set(100, 50, 800, 600);
    ed.SetOffset(offset);
    EXPECT_EQ(point(ed, 0, 1).x, 130);
    EXPECT_EQ(point(ed, 0, 1).y, 90);

    const std::string path = dir.folder() + "saved.data";
    // The file takes 20 bytes plus 16 per point, 68 for three points. It stores the coordinates
    // without the offset, (30, 40) for point 1, and keeps the pinned flag.
    ASSERT_TRUE(ed.SaveCurve(0, path.c_str()));
    EXPECT_EQ(std::filesystem::file_size(path), 20u + 16 * 3);
    aTrajectory file;
    ASSERT_TRUE(file.LoadFile(path.c_str()));
    float x, y;
    file.GetPoint(1, x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(file.GetPointData(1)->pinned, 1);

    // Loading the saved file appends curve 1 at the same screen coordinates as curve 0. The load
    // makes no curve current, and the editor keeps the file name.
    ASSERT_TRUE(ed.LoadCurve(path.c_str()));
    ASSERT_EQ(ed.GetCurveCount(), 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(point(ed, 1, i).x, point(ed, 0, i).x);
        EXPECT_EQ(point(ed, 1, i).y, point(ed, 0, i).y);
    }
    EXPECT_EQ(ed.GetCurrentCurve(), nullptr);
    EXPECT_EQ(*ed.GetCurveFileName(1), path);

    // Saving fails for index -1 while no curve is current and for an index past the end; loading a
    // missing file fails and adds no curve.
    EXPECT_FALSE(ed.SaveCurve(-1, path.c_str()));  // no current curve
    EXPECT_FALSE(ed.SaveCurve(2, path.c_str()));
    EXPECT_FALSE(ed.LoadCurve((dir.folder() + "none.data").c_str()));
    EXPECT_EQ(ed.GetCurveCount(), 2);
}

// Placing mode adds an anchor at each click and ends on a double click. The Bezier curve gets 7
// points: anchors 0, 3 and 6 of kind 0, with handles of kind 3 around them.
TEST_F(CurvesEditorTest, PlaceABezierCurveAndEditIt) {
    Ed ed;
    command(ed, 600, 600, Ed::CMD_ADD_BEZIER);
    ASSERT_EQ(ed.GetCurveCount(), 1);
    EXPECT_EQ(ed.GetEditMode(), Ed::MODE_PLACING);
    update(ed, 100, 100);
    click(ed, 100, 100);
    update(ed, 150, 160);
    update(ed, 200, 150);
    click(ed, 200, 150);
    update(ed, 250, 120);
    update(ed, 300, 100);
    doubleClick(ed, 300, 100);
    EXPECT_EQ(ed.GetEditMode(), Ed::MODE_IDLE);
    const aCurve* curve = ed.GetCurve(0);
    ASSERT_EQ(curve->GetPointCount(), 7);
    const std::vector<int32_t> kinds = {0, 3, 3, 0, 3, 3, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(curve->GetPointData(i)->kind, kinds[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(point(ed, 0, 0).x, 100);
    EXPECT_EQ(point(ed, 0, 3).x, 200);
    EXPECT_EQ(point(ed, 0, 3).y, 150);
    EXPECT_EQ(point(ed, 0, 6).x, 300);
    EXPECT_EQ(point(ed, 0, 6).y, 100);

    // Drag the middle anchor: its handles come along.
    const Pt before2 = point(ed, 0, 2);
    const Pt before4 = point(ed, 0, 4);
    // Hovering two pixels off anchor 3 finds it; the press then moves the cursor exactly onto
    // (200, 150), as recorded in the fixture's lastWarp.
    update(ed, 202, 151);
    EXPECT_EQ(ed.GetHoveredPoint(), 3);
    update(ed, 202, 151, true);  // the cursor jumps onto the point
    EXPECT_EQ(fake.lastWarp, std::make_pair(200, 150));
    // The drag moves the anchor from (200, 150) to (210, 170), and handles 2 and 4 move by the
    // same (10, 20).
    update(ed, 205, 160, true);
    update(ed, 210, 170, false);
    EXPECT_EQ(ed.GetSelectedPoint(), 3);
    EXPECT_EQ(point(ed, 0, 3).x, 210);
    EXPECT_EQ(point(ed, 0, 3).y, 170);
    EXPECT_FLOAT_EQ(point(ed, 0, 2).x, before2.x + 10);
    EXPECT_FLOAT_EQ(point(ed, 0, 2).y, before2.y + 20);
    EXPECT_FLOAT_EQ(point(ed, 0, 4).x, before4.x + 10);
    EXPECT_FLOAT_EQ(point(ed, 0, 4).y, before4.y + 20);

    // A handle of the selected node, straight kind: its partner mirrors it.
    ed.GetCurve(0)->SetPointKind(3, 1);
    const Pt h4 = point(ed, 0, 4);
    update(ed, static_cast<int>(h4.x), static_cast<int>(h4.y));
    ASSERT_EQ(ed.GetHoveredPoint(), 4);
    update(ed, static_cast<int>(h4.x), static_cast<int>(h4.y), true);
    update(ed, 250, 170, true);
    update(ed, 250, 170, false);
    EXPECT_EQ(point(ed, 0, 4).x, 250);
    EXPECT_FLOAT_EQ(point(ed, 0, 2).x, 170);
    EXPECT_FLOAT_EQ(point(ed, 0, 2).y, 170);
    EXPECT_EQ(ed.GetSelectedPoint(), 3);

    // A double click on the second segment inserts an anchor at the click, between B and C.
    click(ed, 700, 700);
    const std::vector<aCurve::Vertex>& tess = curve->GetTessellation();
    // Finds the first tessellation edge of segment 1, then steps two edges further so the click
    // lands inside that segment, not where it begins.
    int edge = 0;
    while (curve->GetSegmentOfEdge(edge) != 1) {
        ++edge;
    }
    edge += 2;
    const int cx = static_cast<int>(std::lround(tess[static_cast<std::size_t>(edge)].x));
    const int cy = static_cast<int>(std::lround(tess[static_cast<std::size_t>(edge)].y));
    update(ed, cx, cy);
    ASSERT_EQ(ed.GetHoveredCurve(), 0);
    // The double click inserts an anchor with its two handles, taking the count from 7 to 10. The
    // new anchor is point 6, at the click, and the last anchor moves from index 6 to 9.
    doubleClick(ed, cx, cy);
    ASSERT_EQ(curve->GetPointCount(), 10);
    EXPECT_EQ(curve->GetPointData(6)->kind, 0);
    EXPECT_EQ(point(ed, 0, 6).x, cx);
    EXPECT_EQ(point(ed, 0, 6).y, cy);
    EXPECT_EQ(point(ed, 0, 9).x, 300);
}

// Runs the point and curve commands in order: pin and close with point 1 selected, then delete
// that node. Deleting it leaves 2 points and no selection. Toggling the path display clears the
// curve's editor flag, and deleting the curve empties the editor.
TEST_F(CurvesEditorTest, PointCommands) {
    Ed ed;
    addCurve(ed, aTrajectory::TYPE_SPLINE, {{100, 100}, {200, 100}, {300, 100}});
    pickCurve(ed, ed.GetCurve(0));
    click(ed, 200, 100);
    ASSERT_EQ(ed.GetSelectedPoint(), 1);
    command(ed, 200, 100, Ed::CMD_PIN);
    EXPECT_EQ(ed.GetCurve(0)->GetPointData(1)->pinned, 1);
    command(ed, 200, 100, Ed::CMD_CLOSED);
    EXPECT_TRUE(ed.GetCurve(0)->IsClosed());
    command(ed, 200, 100, Ed::CMD_DELETE_NODE);
    EXPECT_EQ(ed.GetCurve(0)->GetPointCount(), 2);
    EXPECT_EQ(ed.GetSelectedPoint(), -1);
    command(ed, 150, 100, Ed::CMD_SHOW_PATH);
    EXPECT_EQ(ed.GetCurve(0)->GetEditorFlag(), 0);
    command(ed, 150, 100, Ed::CMD_DELETE);
    EXPECT_EQ(ed.GetCurveCount(), 0);
}

using CurvesEditorPixels = EditorDriver<PixelUi>;

// The current curve with its nodes, and the open menu over it.
TEST_F(CurvesEditorPixels, DrawsCurvesNodesAndMenu) {
    Ed ed;
    addCurve(ed, aTrajectory::TYPE_POLYLINE, {{20, 40}, {200, 40}, {200, 200}});
    addCurve(ed, aTrajectory::TYPE_POLYLINE, {{20, 220}, {100, 220}});
    ed.Execute(Ed::CMD_SHOW_ALL_NODES);  // the small screen leaves the submenu no room
    pickCurve(ed, ed.GetCurve(0));
    click(ed, 200, 40);
    ASSERT_EQ(ed.GetSelectedPoint(), 1);

    // Draws one frame and reads it back. Lines of the current curve take the current colour and
    // the other curve the plain curve colour. Anchors take the anchor colour and the selected
    // point the selected colour. The spot (110, 130) lies off every line and stays black.
    ASSERT_TRUE(graph->beginScene());
    ed.Draw();
    graph->endScene();
    std::vector<uint32_t> pixels = grab();
    EXPECT_EQ(at(pixels, 100, 40), ed.m_currentColor);
    EXPECT_EQ(at(pixels, 200, 120), ed.m_currentColor);
    EXPECT_EQ(at(pixels, 60, 220), ed.m_curveColor);
    EXPECT_EQ(at(pixels, 20, 40), ed.m_anchorColor);
    EXPECT_EQ(at(pixels, 200, 40), ed.m_selectedColor);
    EXPECT_EQ(at(pixels, 200, 200), ed.m_anchorColor);
    EXPECT_EQ(at(pixels, 110, 130), 0xFF000000u);

    // The menu over it.
    rightClick(ed, 240, 120);
    ASSERT_TRUE(ed.IsMenuOpen());
    ASSERT_TRUE(graph->beginScene());
    ed.Draw();
    graph->endScene();
    pixels = grab();
    const aContextMenu& menu = ed.GetMenu();
    EXPECT_EQ(at(pixels, static_cast<int>(menu.GetX()) + 2, static_cast<int>(menu.GetY()) + 2), menu.m_backColor);
    EXPECT_EQ(at(pixels, static_cast<int>(menu.GetX()), static_cast<int>(menu.GetY()) + 10), menu.m_frameColor);
}

}  // namespace
