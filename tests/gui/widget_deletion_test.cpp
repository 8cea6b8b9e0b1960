#include <string>
#include <utility>
#include <vector>

#include "gui_memo.h"
#include "gui_scrollbar.h"
#include "gui_static_text.h"
#include "gui_test_support.h"
#include "gui_widget_factory.h"

using namespace guitest;
using GUI::Widget;

namespace {

// Scan code of A.
constexpr int kA = 30;

// Deletes its victim from inside the event it is subscribed to, as a dialog closes itself from its
// own button.
class Deleter : public GUI::SubscriberInterface {
public:
    bool invoke(const GUI::EventArgs&) override {
        ++fired;
        delete std::exchange(victim, nullptr);
        return true;
    }
    Widget* victim = nullptr;
    int fired = 0;
};

enum class Victim { Widget, Window, Parent };

struct DeletionCase {
    const char* event;        // the event whose handler deletes
    const char* targetClass;  // the class of the widget that fires it
    Victim victim;
};

std::string caseName(const testing::TestParamInfo<DeletionCase>& info) {
    const char* victim = info.param.victim == Victim::Widget ? "Widget" : info.param.victim == Victim::Window ? "Window" : "Parent";
    return std::string(info.param.event) + "_" + info.param.targetClass + "_" + victim;
}

// A window holding a panel holding the target, at (120, 120) on the screen, 50 x 20. The parts go
// with their parents, so deleting the window or the panel frees the target too.
class WidgetDeletionTest : public GuiFixture, public testing::WithParamInterface<DeletionCase> {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        server->load(std::string("window dlg\n{\n  AreaRect 100 100 300 200\n"
                                 "  widget panel\n  {\n    AreaRect 10 10 200 100\n"
                                 "    ") +
                     GetParam().targetClass +
                     " target\n    {\n      AreaRect 10 10 50 20\n      Drag 1\n      MultiClick 1\n"
                     "      MultiClickTime 0.5\n    }\n  }\n}\n"
                     "widget elsewhere\n{\n  AreaRect 600 100 50 50\n}\n");
        server->InitializeWidgets();
        dlg = find("dlg");
        panel = find("panel");
        target = find("target");
        ASSERT_NE(target, nullptr);
        panel->SetDeleteWithParent(true);
        target->SetDeleteWithParent(true);
    }
    Widget* find(const char* name) const { return server->GetRoot()->FindChild(name, true); }
    void step(int x, int y) {
        moveTo(x, y);
        frame();
    }
    void click(int x, int y) {
        button(0, true);
        step(x, y);
        button(0, false);
        step(x, y);
    }

    Widget* dlg = nullptr;
    Widget* panel = nullptr;
    Widget* target = nullptr;
    Deleter deleter;
};

}  // namespace

TEST_P(WidgetDeletionTest, AWidgetDeletedByItsOwnEventIsNeverTouchedAgain) {
    const DeletionCase& c = GetParam();
    const std::string event = c.event;
    deleter.victim = c.victim == Victim::Widget ? target : c.victim == Victim::Window ? dlg : panel;
    // A typed character reaches the box as a text change before anything else.
    target->SubscribeEvent(event == "Char" ? GUI::EventName::TextChanged : c.event, &deleter);

    step(125, 125);
    if (event == "MouseDown") {
        button(0, true);
        step(125, 125);
    } else if (event == "MouseUp" || event == "Click") {
        click(125, 125);
    } else if (event == "DoubleClick") {
        click(125, 125);
        button(0, true);
        step(125, 125);
    } else {
        click(125, 125);  // the box takes the focus
        ASSERT_EQ(server->GetFocus(), target);
        key(kA, true);
        step(125, 125);
        key(kA, false);
    }
    EXPECT_EQ(deleter.fired, 1);
    ASSERT_EQ(deleter.victim, nullptr);

    // Exactly the victim went, with what lay below it; the server holds nothing of it.
    EXPECT_EQ(find("target"), nullptr);
    EXPECT_EQ(find("panel") != nullptr, c.victim == Victim::Widget);
    EXPECT_EQ(find("dlg") != nullptr, c.victim != Victim::Window);
    EXPECT_EQ(server->GetFocus(), nullptr);
    Widget* hovered = server->GetMouseOverWidget();
    EXPECT_TRUE(hovered == nullptr || hovered == find("panel") || hovered == find("dlg"));

    // Routing goes on: the release, a move over what is left, a click elsewhere.
    button(0, false);
    step(125, 125);
    step(110, 110);
    step(610, 110);
    click(610, 110);
    EXPECT_EQ(server->GetMouseOverWidget(), find("elsewhere"));
    server->Render();
}

INSTANTIATE_TEST_SUITE_P(Table, WidgetDeletionTest,
                         testing::ValuesIn([] {
                             const std::pair<const char*, const char*> rows[] = {
                                 {"MouseDown", "window"},  {"MouseUp", "window"},        {"Click", "window"},
                                 {"Click", "optionbutton"}, {"DoubleClick", "window"},    {"KeyDown", "editbox"},
                                 {"Char", "editbox"},
                             };
                             std::vector<DeletionCase> cases;
                             for (const auto& [event, cls] : rows) {
                                 for (Victim v : {Victim::Widget, Victim::Window, Victim::Parent}) {
                                     cases.push_back({event, cls, v});
                                 }
                             }
                             return cases;
                         }()),
                         caseName);

namespace {

// A scroll bar that counts how often it is initialised.
class CountingBar : public GUI::Scrollbar {
public:
    using GUI::Scrollbar::Scrollbar;
    void Initialize() override {
        ++initialized;
        GUI::Scrollbar::Initialize();
    }
    int initialized = 0;
};

class WidgetLifetimeTest : public GuiFixture {};

}  // namespace

TEST_F(WidgetLifetimeTest, AMemoOutlivesItsScrollBarsMadeByCode) {
    for (const char* suffix : {"_auto_vscroll", "_auto_hscroll"}) {
        auto* memo = new GUI::Memo("notes");
        auto* bar = new GUI::Scrollbar(std::string("notes") + suffix);
        memo->AddChild(bar);
        memo->Initialize();
        ASSERT_TRUE(memo->GetVerticalScrollbar() == bar || memo->GetHorizontalScrollbar() == bar) << suffix;
        delete bar;   // the bar first, as code may well do
        delete memo;  // and the memo never reads it
    }
    // A bar still held is let go of properly: it no longer calls the deleted memo.
    auto* bar = new GUI::Scrollbar("notes_auto_vscroll");
    {
        auto* memo = new GUI::Memo("notes");
        memo->AddChild(bar);
        memo->Initialize();
        delete memo;  // the bar is not marked to go with it: it stays, let go of
    }
    ASSERT_EQ(bar->GetParent(), nullptr);
    bar->SetTotalSize(500.0f);
    bar->SetViewSize(100.0f);
    bar->SetScrollPosition(50.0f);
    delete bar;
}

TEST_F(WidgetLifetimeTest, InitializationReachesEveryWidgetOnceThoughBarsAreAdopted) {
    GUI::WidgetFactory::GetInstance().Register("countingbar", &GUI::WidgetFactory::Create<CountingBar>);
    // One text's bar is declared before it, the other's after it, both outside; a memo's inside a
    // child of its own.
    server->load(
        "countingbar first_auto_vscroll\n{\n  AreaRect 0 0 10 100\n  Vertical 1\n}\n"
        "statictext first\n{\n  AreaRect 0 0 100 100\n}\n"
        "statictext second\n{\n  AreaRect 200 0 100 100\n}\n"
        "widget holder\n{\n  countingbar second_auto_hscroll\n  {\n    AreaRect 0 0 100 10\n  }\n}\n"
        "memo notes\n{\n  AreaRect 400 0 100 100\n"
        "  widget inner\n  {\n    countingbar notes_auto_vscroll\n    {\n      AreaRect 100 0 10 100\n"
        "      Vertical 1\n    }\n  }\n}\n");
    auto bar = [this](const char* name) { return dynamic_cast<CountingBar*>(server->GetRoot()->FindChild(name, true)); };
    CountingBar* first = bar("first_auto_vscroll");
    CountingBar* second = bar("second_auto_hscroll");
    CountingBar* notes = bar("notes_auto_vscroll");
    ASSERT_TRUE(first != nullptr && second != nullptr && notes != nullptr);

    server->InitializeWidgets();
    EXPECT_EQ(first->initialized, 1);
    EXPECT_EQ(second->initialized, 1);
    EXPECT_EQ(notes->initialized, 1);
    EXPECT_EQ(first->GetParent()->GetName(), "first");
    EXPECT_EQ(second->GetParent()->GetName(), "second");
    EXPECT_EQ(notes->GetParent()->GetName(), "notes");

    // A second walk reaches each once more.
    server->InitializeWidgets();
    EXPECT_EQ(first->initialized, 2);
    EXPECT_EQ(second->initialized, 2);
    EXPECT_EQ(notes->initialized, 2);
}
