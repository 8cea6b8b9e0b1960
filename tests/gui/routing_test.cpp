#include <string>
#include <vector>

#include "gui_test_support.h"
#include "gui_widget_factory.h"

using namespace guitest;
using GUI::Widget;
using Lines = std::vector<std::string>;

namespace {

// A widget that takes the keyboard focus, as edit boxes do.
class FocusBox : public Widget {
public:
    using Widget::Widget;
    bool IsFocusable() const override { return true; }
};

// Scan codes.
constexpr int kA = 30, kS = 31, kLCtrl = 29, kLShift = 42;

class RoutingTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        GUI::WidgetFactory::GetInstance().Register("focusbox", &GUI::WidgetFactory::Create<FocusBox>);
        server->load(
            "widget panel\n{\n  AreaRect 100 100 400 300\n"
            "  widget btn\n  {\n    AreaRect 10 10 50 20\n    MultiClick 1\n    MultiClickTime 0.5\n  }\n"
            "  widget sib\n  {\n    AreaRect 70 10 50 20\n  }\n"
            "  focusbox edit\n  {\n    AreaRect 10 50 100 20\n    AutoRepeatDelay 0.3\n    AutoRepeatRate 0.1\n  }\n"
            "}\n");
        server->InitializeWidgets();
        panel = find("panel");
        btn = find("btn");
        sib = find("sib");
        edit = find("edit");
        for (Widget* w : {panel, btn, sib, edit}) events.watch(w);
    }
    Widget* find(const char* name) { return server->GetRoot()->FindChild(name, true); }
    // One frame with the cursor at (x, y); the events it gave.
    Lines at(int x, int y, float seconds = 0.01f) {
        moveTo(x, y);
        frame(seconds);
        return events.take();
    }

    Widget* panel = nullptr;
    Widget* btn = nullptr;
    Widget* sib = nullptr;
    Widget* edit = nullptr;
};

}  // namespace

TEST_F(RoutingTest, PressDragOffAndReleaseStayWithThePressedWidget) {
    EXPECT_EQ(at(115, 115), (Lines{"panel MouseEnter", "btn MouseEnter", "btn MouseMove b3 5,5"}));
    button(0, true);
    EXPECT_EQ(at(115, 115), (Lines{"btn MouseDown b0 5,5"}));
    // Over the sibling and then off the panel: moves go to the pressed widget, nobody enters.
    EXPECT_EQ(at(175, 115), (Lines{"btn MouseMove b0 65,5"}));
    EXPECT_EQ(at(700, 700), (Lines{"btn MouseMove b0 590,590"}));
    button(0, false);
    // The release outside: no click; the hover then moves in the same frame.
    EXPECT_EQ(at(700, 700), (Lines{"btn MouseUp b0 590,590", "panel MouseLeave", "btn MouseLeave"}));
    EXPECT_EQ(server->GetCapturedButton(), GUI::MOUSE_NONE);

    // Pressed and released inside: a click.
    EXPECT_EQ(at(115, 115), (Lines{"panel MouseEnter", "btn MouseEnter", "btn MouseMove b3 5,5"}));
    button(0, true);
    at(115, 115);
    button(0, false);
    EXPECT_EQ(at(115, 115), (Lines{"btn MouseUp b0 5,5", "btn Click b0 5,5"}));
}

TEST_F(RoutingTest, RightHeldThenLeftIsIgnoredUntilTheRelease) {
    at(115, 115);
    button(1, true);
    EXPECT_EQ(at(115, 115), (Lines{"btn MouseDown b1 5,5"}));
    button(0, true);
    EXPECT_EQ(at(115, 115), Lines{});
    button(1, false);
    EXPECT_EQ(at(115, 115), (Lines{"btn MouseUp b1 5,5"}));
    // The left button is still held: it is taken as a new press.
    EXPECT_EQ(at(115, 115), (Lines{"btn MouseDown b0 5,5"}));
}

TEST_F(RoutingTest, MultiClicksCountUntilTheThirdAndAMoveRestartsThem) {
    at(115, 115);
    auto click = [&](int x) {
        button(0, true);
        Lines l = at(x, 115);
        button(0, false);
        Lines up = at(x, 115);
        l.insert(l.end(), up.begin(), up.end());
        return l;
    };
    EXPECT_EQ(click(115), (Lines{"btn MouseDown b0 5,5", "btn MouseUp b0 5,5", "btn Click b0 5,5"}));
    EXPECT_EQ(click(115), (Lines{"btn MouseDown b0 5,5", "btn DoubleClick b0 5,5", "btn MouseUp b0 5,5"}));
    EXPECT_EQ(click(115), (Lines{"btn MouseDown b0 5,5", "btn TripleClick b0 5,5", "btn MouseUp b0 5,5"}));
    // A fourth press starts again at one.
    EXPECT_EQ(click(115), (Lines{"btn MouseDown b0 5,5", "btn MouseUp b0 5,5", "btn Click b0 5,5"}));
    EXPECT_EQ(btn->GetClickCount(), 1);
    // A move between presses ends the sequence.
    EXPECT_EQ(at(116, 115), (Lines{"btn MouseMove b3 6,5"}));
    EXPECT_EQ(click(116), (Lines{"btn MouseDown b0 6,5", "btn MouseUp b0 6,5", "btn Click b0 6,5"}));
    // So does waiting longer than the multi-click time.
    at(116, 115, 0.6f);
    EXPECT_EQ(click(116), (Lines{"btn MouseDown b0 6,5", "btn MouseUp b0 6,5", "btn Click b0 6,5"}));
}

TEST_F(RoutingTest, HoverChangesOnlyTheUnsharedPartOfTheChains) {
    at(115, 115);
    EXPECT_EQ(at(175, 115), (Lines{"btn MouseLeave", "sib MouseEnter", "sib MouseMove b3 5,5"}));
    EXPECT_TRUE(panel->IsHovered());
    EXPECT_EQ(at(300, 300), (Lines{"sib MouseLeave", "panel MouseMove b3 200,200"}));
    EXPECT_EQ(at(50, 50), (Lines{"panel MouseLeave"}));
    // The cursor name "default" has no cursor section: reported once, not on every move.
    EXPECT_EQ(countLogged("Server::GetMouseCursor - mouse cursor 'default' not found!"), 1);
}

TEST_F(RoutingTest, ModalWidgetsBlockWhatLiesBelowButNotAbove) {
    server->load(
        "widget modal\n{\n  AreaRect 0 0 300 300\n  Modal 1\n}\n"
        "widget above\n{\n  AreaRect 600 600 50 50\n}\n");
    // The panel lies below the modal widget (drawn earlier): points outside the modal one hit
    // nothing there; the widget drawn later stays reachable.
    EXPECT_EQ(server->GetRoot()->GetChildAt(450, 150, true, true), nullptr);
    EXPECT_EQ(server->GetRoot()->GetChildAt(610, 610, true, true), find("above"));
    EXPECT_EQ(server->GetRoot()->GetChildAt(10, 10, true, true), find("modal"));
    find("modal")->SetVisible(false);  // a hidden modal widget blocks nothing
    EXPECT_EQ(server->GetRoot()->GetChildAt(450, 150, true, true), panel);
}

TEST_F(RoutingTest, ClippedChildrenAreHitOnlyInsideTheirParent) {
    server->load(
        "widget box\n{\n  AreaRect 600 100 100 100\n"
        "  widget clipped\n  {\n    AreaRect 80 0 60 20\n  }\n"
        "  widget free\n  {\n    AreaRect 80 50 60 20\n    ClipByParent 0\n  }\n"
        "}\n");
    Widget* root = server->GetRoot();
    EXPECT_EQ(root->GetChildAt(690, 110, true, true), find("clipped"));
    EXPECT_EQ(root->GetChildAt(720, 110, true, true), nullptr);
    EXPECT_EQ(root->GetChildAt(720, 160, true, true), find("free"));
    // Static widgets and their subtrees are skipped when asked.
    find("box")->SetStatic(true);
    EXPECT_EQ(root->GetChildAt(690, 110, true, true), nullptr);
    EXPECT_EQ(root->GetChildAt(690, 110, true, false), find("clipped"));
}

TEST_F(RoutingTest, ADisabledWidgetHidesTheHoverFromWhatLiesBelow) {
    btn->SetEnabled(false);
    events.take();
    EXPECT_EQ(at(115, 115), Lines{});
    EXPECT_EQ(server->GetMouseOverWidget(), nullptr);
    EXPECT_FALSE(panel->IsHovered());
    btn->SetEnabled(true);
    events.take();
    EXPECT_EQ(at(116, 115), (Lines{"panel MouseEnter", "btn MouseEnter", "btn MouseMove b3 6,5"}));
}

TEST_F(RoutingTest, KeysRepeatAfterTheDelayThenAtTheRateUntilReleased) {
    server->SetFocus(edit);
    EXPECT_EQ(events.take(), (Lines{"edit FocusGain"}));
    key(kA, true);
    // The delay counts from the update that saw the press: the time before it is not held time.
    EXPECT_EQ(at(0, 0, 0.1f), (Lines{"edit KeyDown k30 'a'"}));
    EXPECT_EQ(at(0, 0, 0.1f), Lines{});
    EXPECT_EQ(at(0, 0, 0.1f), Lines{});
    EXPECT_EQ(at(0, 0, 0.1f), (Lines{"edit KeyDown k30 'a'"}));  // 0.3 s: the delay
    EXPECT_EQ(at(0, 0, 0.05f), Lines{});
    EXPECT_EQ(at(0, 0, 0.05f), (Lines{"edit KeyDown k30 'a'"}));  // then every 0.1 s
    EXPECT_EQ(at(0, 0, 0.1f), (Lines{"edit KeyDown k30 'a'"}));
    key(kA, false);
    EXPECT_EQ(at(0, 0, 0.1f), (Lines{"edit KeyUp k30 'a'"}));
    EXPECT_EQ(at(0, 0, 1.0f), Lines{});

    // Shift and caps lock reach the character and the modifier flags.
    key(kLShift, true);
    key(kA, true);
    server->locks = GUI::MOD_CAPSLOCK;
    EXPECT_EQ(at(0, 0), (Lines{"edit KeyDown k30 'a' m9", "edit KeyDown k42 m9"}));
}

TEST_F(RoutingTest, KeysPressedWhileAButtonIsHeldArriveAfterTheRelease) {
    server->SetFocus(edit);
    at(115, 115);
    events.take();
    button(0, true);
    at(115, 115);
    EXPECT_EQ(server->GetFocus(), edit);  // the button cannot take the focus
    key(kA, true);
    EXPECT_EQ(at(115, 115), Lines{});
    button(0, false);
    EXPECT_EQ(at(115, 115), (Lines{"btn MouseUp b0 5,5", "btn Click b0 5,5", "edit KeyDown k30 'a'"}));
}

TEST_F(RoutingTest, FocusingMakesHeldKeysReportAgain) {
    server->SetFocus(edit);
    key(kA, true);
    at(0, 0);
    events.take();
    server->SetFocus(edit);
    EXPECT_EQ(events.take(), (Lines{"edit FocusLost", "edit FocusGain"}));
    EXPECT_EQ(at(0, 0), (Lines{"edit KeyDown k30 'a'"}));
    // A widget that cannot take the focus is refused.
    server->SetFocus(btn);
    EXPECT_EQ(server->GetFocus(), edit);
    EXPECT_EQ(events.take(), Lines{});
}

TEST_F(RoutingTest, HotkeysTakeTheKeyBeforeTheFocusedWidget) {
    btn->Set("Hotkey", "ctrl|s");
    btn->EndFillProperties();
    server->SetFocus(edit);
    events.take();
    key(kLCtrl, true);
    key(kS, true);
    EXPECT_EQ(at(0, 0), (Lines{"edit KeyDown k29 m2", "btn Click b0 0,0"}));
    // Not with another modifier.
    key(kS, false);
    key(kLShift, true);
    at(0, 0);
    events.take();
    key(kS, true);
    EXPECT_EQ(at(0, 0), (Lines{"edit KeyDown k31 'S' m3"}));
    // Nor while the widget is hidden; the edit box hidden with it loses the focus.
    key(kS, false);
    key(kLShift, false);
    at(0, 0);
    events.take();
    panel->SetVisible(false);
    key(kS, true);
    EXPECT_EQ(at(0, 0), (Lines{"panel Hide", "edit FocusLost"}));
}

TEST_F(RoutingTest, DeletingAnUnrelatedWidgetKeepsTheCaptureAndTheFocus) {
    server->SetFocus(edit);
    at(115, 115);
    button(0, true);
    at(115, 115);
    events.take();
    // Game code deletes a widget it made itself, and one the script made, mid-drag.
    auto* label = new Widget("label");
    server->GetRoot()->AddChild(label);
    delete label;
    delete sib;
    EXPECT_EQ(server->GetMouseOverWidget(), btn);
    EXPECT_EQ(server->GetFocus(), edit);
    EXPECT_EQ(at(130, 115), (Lines{"btn MouseMove b0 20,5"}));
    button(0, false);
    EXPECT_EQ(at(130, 115), (Lines{"btn MouseUp b0 20,5", "btn Click b0 20,5"}));

    // Deleting the panel takes the hover and the focus with it, without events.
    delete panel;
    EXPECT_EQ(server->GetMouseOverWidget(), nullptr);
    EXPECT_EQ(server->GetFocus(), nullptr);
    EXPECT_EQ(server->GetRoot()->GetChildren().size(), 0u);
    EXPECT_FALSE(server->GetRoot()->IsHovered());
    EXPECT_EQ(at(131, 115), Lines{});
}

TEST_F(RoutingTest, MouseRepeatAndTheWheel) {
    sib->SetMouseAutoRepeat(true);
    sib->SetAutoRepeatDelay(0.2f);
    sib->SetAutoRepeatRate(0.1f);
    at(175, 115);
    button(0, true);
    EXPECT_EQ(at(175, 115, 0.1f), (Lines{"sib MouseDown b0 5,5"}));
    EXPECT_EQ(at(175, 115, 0.1f), (Lines{"sib MouseDown b0 5,5"}));  // the delay
    EXPECT_EQ(at(175, 115, 0.05f), Lines{});
    EXPECT_EQ(at(175, 115, 0.05f), (Lines{"sib MouseDown b0 5,5"}));  // the rate
    // Outside the widget the repeat holds its fire.
    EXPECT_EQ(at(300, 300, 0.1f), (Lines{"sib MouseMove b0 130,190"}));
    button(0, false);
    at(115, 115);
    events.take();
    source.next.wheel = -240;
    EXPECT_EQ(at(115, 115), (Lines{"btn MouseWheel b3 5,5 w-2"}));
}

TEST(KeyToCharTest, USKeyboardWithShiftAndCapsLock) {
    using GUI::Server;
    struct Case {
        int key;
        int32_t modifiers;
        char16_t expected;
    };
    const Case cases[] = {
        {30, 0, u'a'},
        {30, GUI::MOD_SHIFT, u'A'},
        {30, GUI::MOD_CAPSLOCK, u'A'},
        {30, GUI::MOD_SHIFT | GUI::MOD_CAPSLOCK, u'a'},
        {2, 0, u'1'},
        {2, GUI::MOD_SHIFT, u'!'},
        {2, GUI::MOD_CAPSLOCK, u'1'},  // caps lock only turns letters
        {57, 0, u' '},
        {57, GUI::MOD_SHIFT, 0},  // shift with the blank key types nothing
        {40, GUI::MOD_SHIFT, u'"'},
        {43, 0, u'\\'},
        {41, GUI::MOD_SHIFT, u'~'},
        {51, GUI::MOD_SHIFT | GUI::MOD_CTRL, u'<'},
        {59, 0, 0},   // F1
        {79, 0, 0},   // the number pad
        {300, 0, 0},
        {-1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Server::KeyToChar(c.key, c.modifiers), c.expected);
    }
}
