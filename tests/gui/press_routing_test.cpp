#include <string>
#include <vector>

#include "gui_test_support.h"

using namespace guitest;
using GUI::Widget;
using Lines = std::vector<std::string>;

namespace {

// Two buttons side by side in a panel, and a window that can come over the first one.
class PressRoutingTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        server->load(
            "widget panel\n{\n  AreaRect 100 100 400 300\n"
            "  widget btn\n  {\n    AreaRect 10 10 50 20\n  }\n"
            "  widget sib\n  {\n    AreaRect 70 10 50 20\n  }\n"
            "  widget cover\n  {\n    AreaRect 0 0 60 60\n    Visible 0\n  }\n"
            "}\n");
        server->InitializeWidgets();
        namespace E = GUI::EventName;
        for (const char* name : {"btn", "sib", "cover"}) {
            events.watch(server->GetRoot()->FindChild(name, true), {E::MouseDown, E::MouseUp, E::Click});
        }
    }
    // The press and the release, each read in a frame of its own at (x, y); the clicks they gave.
    Lines clickAt(int x, int y) {
        moveTo(x, y);
        button(0, true);
        frame();
        button(0, false);
        frame();
        return events.take();
    }
};

}  // namespace

// A slow frame reads the move onto a widget together with the press on it: the press goes to the
// widget under the cursor, not to the one the cursor was over before.
TEST_F(PressRoutingTest, APressReadWithTheMoveOntoAWidgetGoesToIt) {
    moveTo(175, 115);
    frame();
    events.take();
    EXPECT_EQ(clickAt(115, 115), (Lines{"btn MouseDown b0 5,5", "btn MouseUp b0 5,5", "btn Click b0 5,5"}));
    EXPECT_EQ(clickAt(175, 115), (Lines{"sib MouseDown b0 5,5", "sib MouseUp b0 5,5", "sib Click b0 5,5"}));
}

// A window that came over the resting cursor since the last frame takes the press; once it is
// gone again, the widget below it does.
TEST_F(PressRoutingTest, APressGoesToTheWindowThatCameOrWentUnderARestingCursor) {
    moveTo(115, 115);
    frame();
    events.take();
    Widget* cover = server->GetRoot()->FindChild("cover", true);
    cover->SetVisible(true);
    cover->BringToFront();
    EXPECT_EQ(clickAt(115, 115), (Lines{"cover MouseDown b0 15,15", "cover MouseUp b0 15,15", "cover Click b0 15,15"}));
    cover->SetVisible(false);
    EXPECT_EQ(clickAt(115, 115), (Lines{"btn MouseDown b0 5,5", "btn MouseUp b0 5,5", "btn Click b0 5,5"}));
}
