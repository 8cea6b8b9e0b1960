// The main menu's buttons switched off while a dialog lies over the menu: no hover, no click.
#include <gtest/gtest.h>

#include "../Dialogs/menu_fixture.h"
#include "Shell/CDialogMainMenu.h"
#include "gui_server.h"
#include "gui_widget.h"

namespace {

// Six buttons stacked 30 px apart, each 100 x 20 from x 800; the test points at x 850 and 10 px
// below each top, the middle of each button.
const char* const kLayout =
    "widget MainMenu\n{\n  AreaRect 0 0 1024 768\n"
    "  widget Background\n  {\n    AreaRect 10 20 1000 700\n  }\n"
    "  widget Play\n  {\n    AreaRect 800 400 100 20\n  }\n"
    "  widget Options\n  {\n    AreaRect 800 430 100 20\n  }\n"
    "  widget Help\n  {\n    AreaRect 800 460 100 20\n  }\n"
    "  widget Credits\n  {\n    AreaRect 800 490 100 20\n  }\n"
    "  widget ChangeProfile\n  {\n    AreaRect 800 520 100 20\n  }\n"
    "  widget Exit\n  {\n    AreaRect 800 550 100 20\n  }\n}\n";

class MenuButtons : public menutest::MenuFixture {};

TEST_F(MenuButtons, ButtonsSwitchedOffTakeNoHoverAndNoClick) {
    layout(kLayout);
    CDialogMainMenu menu;
    menu.QueueResources();
    menu.Init();
    menu.Show();
    render();
    const struct {
        const char* name;
        int y;
        int32_t code;
    } buttons[] = {{"Play", 410, 4}, {"Options", 440, 5}, {"Help", 470, 6},
                   {"Credits", 500, 7}, {"ChangeProfile", 530, 9}, {"Exit", 560, 8}};
    // The off round runs first, so no earlier click can have changed the state it expects.
    for (bool enabled : {false, true}) {
        menu.EnableButtons(enabled);
        for (const auto& b : buttons) {
            SCOPED_TRACE(testing::Message() << b.name << (enabled ? " on" : " off"));
            EXPECT_EQ(widget(b.name)->IsEnabled(true), enabled);
            moveTo(850, b.y);
            // One frame after the move lets the GUI pick the widget under the mouse.
            frame();
            EXPECT_EQ(gui->GetMouseOverWidget() == widget(b.name), enabled);
            click(850, b.y);
            // A click on an enabled button sets the menu state to that button's code; with the
            // buttons off, the state stays 2.
            EXPECT_EQ(menu.GetState(), enabled ? b.code : 2);
            // Renders between buttons so that each click lands on a freshly drawn menu.
            render();
        }
    }
}

}  // namespace
