/*
 * Exercises the slider, the scrollbar and a scroll container through their public setters and
 * their thumb mouse handlers. Every test builds its widget from a layout script or by code, then
 * checks the thumb geometry, the clamped position and the PositionChanged, ThumbTrackStarted and
 * ThumbTrackFinished events. Positions turn into thumb offsets over the free track length, which
 * is the track length minus the thumb length. The container test follows an offset from the
 * container to its vertical bar and back again during a drag.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "gui_scroll_container.h"
#include "gui_scrollbar.h"
#include "gui_slider.h"

using namespace guitest;
using GUI::MouseEventArgs;
using GUI::Scrollbar;
using GUI::Slider;
using Lines = std::vector<std::string>;

namespace {

class SliderScrollTest : public ControlFixture {
protected:
    // A part's mouse arguments: thumb-local cursor and movement.
    static MouseEventArgs mouse(GUI::Widget* w, int x, int dx, int button = GUI::MOUSE_LEFT) {
        MouseEventArgs a(w);
        a.button = button;
        a.x = x;
        a.dx = dx;
        return a;
    }
    // Builds a 200 x 10 scrollbar whose thumb starts at thumbWidth. The extra lines are spliced in
    // before the parts, so a test can switch properties such as AutoHide or Stretch.
    Scrollbar* bar(const char* extra = "", int thumbWidth = 20) {
        layout(std::string("scrollbar sb\n{\n  AreaRect 0 0 200 10\n") + extra + "  widget sb_auto_thumb\n  {\n    AreaRect 0 0 " +
               std::to_string(thumbWidth) +
               " 10\n  }\n  widget sb_auto_incbtn\n  {\n  }\n  widget sb_auto_decbtn\n  {\n  }\n}\n");
        return find<Scrollbar>("sb");
    }
};

TEST_F(SliderScrollTest, SliderPositionsItsThumbAndAlwaysReports) {
    layout(
        "slider sl\n{\n  AreaRect 0 0 200 20\n  widget sl_auto_thumb\n  {\n    AreaRect 0 0 20 20\n  }\n"
        "  widget sl_auto_incbtn\n  {\n  }\n}\n");
    auto* s = find<Slider>("sl");
    ASSERT_NE(s, nullptr);
    events.watch(s, {GUI::EventName::PositionChanged});
    struct Step {
        float set;
        float position;
        int thumbX;
    };
    // A track of 200 with a thumb of 20 leaves 180 of free length. So 0.5 lands at 90, 1.5 clamps
    // to 1 and lands at 180, -2 clamps to 0, and NAN is taken as 0.
    for (const Step& st : {Step{0.5f, 0.5f, 90}, Step{1.5f, 1.0f, 180}, Step{1.0f, 1.0f, 180}, Step{-2.0f, 0.0f, 0},
                           Step{NAN, 0.0f, 0}}) {
        s->SetSliderPosition(st.set);
        EXPECT_EQ(s->GetSliderPosition(), st.position) << st.set;
        EXPECT_EQ(s->GetThumb()->GetX(), st.thumbX) << st.set;
    }
    EXPECT_EQ(events.take().size(), 5u);  // the same value reports too

    s->SetSliderPosition(0.95f);
    MouseEventArgs click = mouse(s->GetIncrementButton(), 0, 0);
    // From 0.95 the increment overshoots 1 and is clamped, so the thumb lands at the track end,
    // 180.
    s->GetIncrementButton()->OnClick(click);
    EXPECT_EQ(s->GetSliderPosition(), 1.0f);
    EXPECT_EQ(s->GetThumb()->GetX(), 180);

    // A resize that leaves no free length: no move, no division.
    s->SetSliderPosition(0.0f);
    // A width of 10 is shorter than the 20-wide thumb, so a 10-pixel drag must leave the thumb and
    // the position where they are.
    s->SetWidth(10);
    MouseEventArgs down = mouse(s->GetThumb(), 5, 0);
    s->OnThumbMouseDown(down);
    MouseEventArgs move = mouse(s->GetThumb(), 15, 10);
    s->OnThumbMouseMove(move);
    EXPECT_EQ(s->GetThumb()->GetX(), 0);
    EXPECT_EQ(s->GetSliderPosition(), 0.0f);
}

TEST_F(SliderScrollTest, DraggingFollowsTheGrabPoint) {
    layout("slider sl\n{\n  AreaRect 0 0 200 20\n  widget sl_auto_thumb\n  {\n    AreaRect 0 0 20 20\n  }\n}\n");
    auto* s = find<Slider>("sl");
    ASSERT_NE(s, nullptr);
    events.watch(s, {GUI::EventName::ThumbTrackStarted, GUI::EventName::ThumbTrackFinished});
    GUI::Widget* thumb = s->GetThumb();
    MouseEventArgs down = mouse(thumb, 5, 0);
    s->OnThumbMouseDown(down);
    struct Move {
        int x, dx;  // thumb-local cursor after the move, movement
        int thumbX;
    };
    // The grab is at thumb-local x 5, and the thumb moves by dx only while the cursor sits on that
    // point. Two moves of +100 give 100, then 200, which clamps to 180. On the way back the thumb
    // follows again only once the cursor reaches x 5.
    const Move moves[] = {
        {5, 100, 100},  // the cursor stays on the grab point
        {5, 100, 180},  // stops at the end
        {55, 50, 180},  // past the end: nothing
        {25, -30, 180}, // coming back, still right of the grab point: nothing
        {5, -20, 160},  // at the grab point again: follows
        {0, -200, 0},
    };
    for (const Move& m : moves) {
        MouseEventArgs a = mouse(thumb, m.x, m.dx);
        s->OnThumbMouseMove(a);
        EXPECT_EQ(thumb->GetX(), m.thumbX) << m.x << " " << m.dx;
    }
    MouseEventArgs up = mouse(thumb, 0, 0);
    // After the button is released, moves are ignored, and the track events fire once each.
    s->OnThumbMouseUp(up);
    MouseEventArgs after = mouse(thumb, 5, 50);
    s->OnThumbMouseMove(after);
    EXPECT_EQ(thumb->GetX(), 0);  // no longer dragging
    EXPECT_EQ(events.take(), (Lines{"sl ThumbTrackStarted", "sl ThumbTrackFinished"}));
}

TEST_F(SliderScrollTest, ScrollbarSizesItsThumbAndClampsItsPosition) {
    Scrollbar* b = bar("  AutoHide 1\n");
    ASSERT_NE(b, nullptr);
    GUI::Widget* thumb = b->GetThumb();
    // The thumb length is the track times view/total: 200 * 100 / 400 = 50.
    b->SetViewSize(100.0f);
    b->SetTotalSize(400.0f);
    EXPECT_EQ(thumb->GetWidth(), 50);  // a quarter
    events.watch(b, {GUI::EventName::PositionChanged});
    b->SetScrollPosition(150.0f);
    // The position maps its range of total - view = 300 onto the free track of 200 - 50 = 150. So
    // 150 gives 75, and 1000 clamps to 300, which gives 150.
    EXPECT_EQ(thumb->GetX(), 75);
    b->SetScrollPosition(150.0f);
    b->SetScrollPosition(1000.0f);
    EXPECT_EQ(b->GetPosition(), 300.0f);
    EXPECT_EQ(thumb->GetX(), 150);
    EXPECT_EQ(events.take().size(), 2u);  // the repeated value fired nothing

    // With AutoHide, a total of 80 below the view of 100 hides the whole bar, and a total of 400
    // shows it again.
    b->SetTotalSize(80.0f);
    EXPECT_FALSE(b->IsVisible(true));
    b->SetTotalSize(400.0f);
    EXPECT_TRUE(b->IsVisible(true));
}

TEST_F(SliderScrollTest, ContentThatFitsKeepsThePositionAtZero) {
    Scrollbar* b = bar("  Stretch 0\n");
    ASSERT_NE(b, nullptr);
    b->SetViewSize(100.0f);
    // When the content is smaller than the view or equal to it, the range is zero. Any requested
    // position, including infinity and NaN, then reads as 0, the thumb hides and both buttons are
    // disabled.
    for (float total : {80.0f, 100.0f}) {
        b->SetTotalSize(total);
        for (float p : {50.0f, -5.0f, INFINITY, NAN}) {
            b->SetScrollPosition(p);
            EXPECT_EQ(b->GetPosition(), 0.0f) << total << " " << p;
            EXPECT_EQ(b->GetThumb()->GetX(), 0);
        }
        EXPECT_FALSE(b->GetThumb()->IsVisible(true));
        EXPECT_FALSE(b->GetIncrementButton()->IsEnabled(true));
        EXPECT_FALSE(b->GetDecrementButton()->IsEnabled(true));
    }
    // Growing past the view brings the parts back; the thumb keeps its length without stretch.
    b->SetTotalSize(300.0f);
    EXPECT_TRUE(b->GetThumb()->IsVisible(true));
    EXPECT_TRUE(b->GetIncrementButton()->IsEnabled(true));
    EXPECT_TRUE(b->GetDecrementButton()->IsEnabled(true));
    EXPECT_EQ(b->GetThumb()->GetWidth(), 20);
    b->SetScrollPosition(100.0f);
    // The range is 300 - 100 = 200 and the free track is 200 - 20 = 180, so a position of 100 maps
    // to 90.
    EXPECT_EQ(b->GetThumb()->GetX(), 90);
    // Shrinking leaves the position to the owner but places the thumb inside the track.
    b->SetTotalSize(150.0f);
    // A total of 150 leaves a range of 50. The position of 100 now lies outside that range, and
    // the thumb is clamped to the track end, 180.
    EXPECT_EQ(b->GetThumb()->GetX(), 180);
}

TEST_F(SliderScrollTest, ThumbLongerThanItsTrackStaysAtTheStart) {
    // A 250-wide thumb on a 200 track leaves no free length. The thumb stays at 0, and a drag
    // changes neither the thumb nor the position.
    Scrollbar* b = bar("  Stretch 0\n", 250);
    ASSERT_NE(b, nullptr);
    b->SetViewSize(100.0f);
    b->SetTotalSize(400.0f);
    b->SetScrollPosition(150.0f);
    EXPECT_EQ(b->GetThumb()->GetX(), 0);
    MouseEventArgs down = mouse(b->GetThumb(), 5, 0);
    b->OnThumbMouseDown(down);
    MouseEventArgs move = mouse(b->GetThumb(), 5, 30);
    b->OnThumbMouseMove(move);
    EXPECT_EQ(b->GetThumb()->GetX(), 0);
    EXPECT_EQ(b->GetPosition(), 150.0f);
}

// ---- scroll container ----

class Pane : public GUI::ScrollContainer {
public:
    using ScrollContainer::ScrollContainer;
    // Pane only adds an empty Draw, so the test can drive the container's offsets without drawing
    // anything.
    void Draw() override {}
};

TEST_F(SliderScrollTest, ContainerClampsItsOffsetAndFollowsItsBar) {
    auto pane = std::make_unique<Pane>("pane");
    // The parts are named after their owner with the same _auto_ suffixes the layout scripts use.
    auto* vbar = new Scrollbar("pane_auto_vscroll");
    auto* thumb = new GUI::Widget("pane_auto_vscroll_auto_thumb");
    for (GUI::Widget* w : {static_cast<GUI::Widget*>(vbar), thumb}) w->SetDeleteWithParent(true);
    vbar->SetVertical(true);
    aRect r;
    r.Set(200, 0, 10, 200);
    vbar->SetAreaRect(r);
    r.Set(0, 0, 10, 10);
    thumb->SetAreaRect(r);
    vbar->AddChild(thumb);
    pane->AddChild(vbar);
    vbar->Initialize();
    pane->Initialize();
    pane->SetSize(200, 200);
    pane->SetContentSize(100.0f, 500.0f);
    EXPECT_EQ(vbar->GetTotalSize(), 500.0f);
    EXPECT_EQ(vbar->GetViewSize(), 200.0f);

    events.watch(pane.get(), {GUI::EventName::PositionChanged});
    events.watch(vbar, {GUI::EventName::PositionChanged});
    // x clamps to 0 because a content width of 100 fits in 200. y clamps to 500 - 200 = 300, and
    // the bar takes the same value.
    pane->SetScrollPosition(50.0f, 450.0f);
    EXPECT_EQ(pane->GetScrollX(), 0.0f);
    EXPECT_EQ(pane->GetScrollY(), 300.0f);
    EXPECT_EQ(vbar->GetPosition(), 300.0f);
    // Setting the same 300 again fires nothing, so each source reports only once.
    pane->SetScrollPosition(0.0f, 300.0f);
    EXPECT_EQ(events.take(), (Lines{"pane_auto_vscroll PositionChanged", "pane PositionChanged"}));

    // A thumb drag: one event of the container per step, through the bar.
    MouseEventArgs down(thumb);
    down.y = 2;
    vbar->OnThumbMouseDown(down);
    for (int step = 0; step < 2; ++step) {
        MouseEventArgs move(thumb);
        move.y = 2;
        move.dy = -38;
        vbar->OnThumbMouseMove(move);
    }
    // The container subscribed to the bar first, so it reports before the bar's other listeners.
    EXPECT_EQ(events.take(), (Lines{"pane PositionChanged", "pane_auto_vscroll PositionChanged",
                                    "pane PositionChanged", "pane_auto_vscroll PositionChanged"}));
    EXPECT_EQ(thumb->GetHeight(), 80);  // 200 of 500 stretched
    EXPECT_EQ(thumb->GetY(), 44);       // from the end of the track (120), two steps of 38
    // The offset scales with the thumb: 300 * 44 / 120 = 110.
    EXPECT_FLOAT_EQ(pane->GetScrollY(), 300.0f * 44.0f / 120.0f);

    // Shrinking content clamps the offset again.
    pane->SetContentSize(100.0f, 250.0f);
    // A content height of 250 leaves a range of 50, so the offset of 110 clamps to 50, and the bar
    // follows.
    EXPECT_EQ(pane->GetScrollY(), 50.0f);
    EXPECT_EQ(vbar->GetPosition(), 50.0f);
}

}  // namespace
