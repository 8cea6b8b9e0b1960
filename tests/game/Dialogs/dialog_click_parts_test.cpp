#include <gtest/gtest.h>

#include <string>

#include "../../gui/gui_test_support.h"
#include "Dialogs/CDialogBase.h"
#include "gui_names.h"

namespace {

// A note that closes on a click on it, as the in-game message does: its picture and words only
// draw it; a link of its own words opens something else, its button reports 3 and its scrolled
// text keeps its bar.
class Note : public CDialogBase {
public:
    explicit Note(bool closesOnClick) : m_closesOnClick(closesOnClick) {}
    void Init() override {
        if (!BeginInit("note")) {
            return;
        }
        if (m_closesOnClick) {
            SubscribeHandler(m_window, GUI::EventName::Click, &Note::OnClose);
        }
        SubscribeHandler(Find("link"), GUI::EventName::Click, &Note::OnLink);
        SubscribeButtons({{"ok", 3}});
        CDialogBase::Init();
    }
    bool OnClose(const GUI::EventArgs&) {
        Hide();
        return true;
    }
    bool OnLink(const GUI::EventArgs&) {
        ++links;
        return true;
    }
    int links = 0;

private:
    bool m_closesOnClick;
};

const char* const kNote =
    "widget note\n{\n  AreaRect 100 100 400 100\n  Visible 0\n"
    "  staticimage icon\n  {\n    AreaRect 10 10 50 50\n  }\n"
    "  statictext words\n  {\n    AreaRect 70 10 150 80\n  }\n"
    "  statictext link\n  {\n    AreaRect 230 10 60 20\n  }\n"
    "  widget ok\n  {\n    AreaRect 230 60 60 30\n  }\n"
    "  statictext scrolled\n  {\n    AreaRect 300 10 90 80\n    widget bar\n    {\n      AreaRect 70 0 20 80\n    }\n  }\n"
    "}\n";

class DialogClickParts : public guitest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        server->load(kNote);
        server->InitializeWidgets();
    }
    GUI::Widget* find(const char* name) { return server->GetRoot()->FindChild(name, true); }
};

// A click on what only draws a window that takes its own click is the window's click; the parts
// that take clicks of their own keep them.
TEST_F(DialogClickParts, TheWordsAndPictureOfAWindowThatTakesItsClickPassTheClickToIt) {
    struct Case {
        const char* what;
        int x, y;
        bool closes;
        int links;
        int state;  // after the click
    };
    const Case cases[] = {
        {"the picture", 135, 135, true, 0, 1},     {"the words", 245, 150, true, 0, 1},
        {"the margin", 110, 195, true, 0, 1},      {"the link", 360, 120, false, 1, 2},
        {"the button", 360, 175, false, 0, 3},     {"the scrolled text", 430, 150, false, 0, 2},
        {"the scroll bar", 480, 150, false, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Note note(true);
        note.Init();
        note.Show();
        render();
        click(c.x, c.y);
        EXPECT_EQ(note.IsVisible(), !c.closes);
        EXPECT_EQ(note.links, c.links);
        EXPECT_EQ(note.GetState(), c.state);
    }
    EXPECT_TRUE(find("icon")->IsStatic());
    EXPECT_TRUE(find("words")->IsStatic());
    EXPECT_FALSE(find("link")->IsStatic());
    EXPECT_FALSE(find("scrolled")->IsStatic());
}

// A window that takes no click of its own leaves its parts as the layout has them.
TEST_F(DialogClickParts, AWindowThatTakesNoClickKeepsItsParts) {
    Note note(false);
    note.Init();
    for (const char* part : {"icon", "words", "link", "scrolled"}) {
        SCOPED_TRACE(part);
        EXPECT_FALSE(find(part)->IsStatic());
    }
    note.Show();
    render();
    click(245, 150);
    EXPECT_TRUE(note.IsVisible());
}

}  // namespace
