/*
 * Tests of CDialogBase through a two-button dialog. InitButtons binds the window "dlg" and the
 * buttons ok and cancel to the codes 3 and 4. The state is 0 before Init and 1 after Init or Hide.
 * It is 2 when the dialog is shown or rendered, and it takes a button's code after that button is
 * clicked. The tests also check that a widget takes only one code, that a destroyed dialog removes
 * its subscribers, and that a missing window or button is logged once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../gui/gui_test_support.h"
#include "../../support/alloc_counter.h"
#include "Dialogs/CDialogBase.h"

namespace {

// A dialog of two buttons over the window "dlg".
class TwoButtons : public CDialogBase {
public:
    void Init() override { InitButtons("dlg", {{"ok", 3}, {"cancel", 4}}); }
};

// dlg covers x 100 to 300 and y 100 to 200 and starts hidden. ok spans x 110 to 160 and cancel
// spans x 180 to 230, both at y 110 to 130, so the clicks land at x 115 and x 185.
const char* const kLayout =
    "widget dlg\n{\n  AreaRect 100 100 200 100\n  Visible 0\n"
    "  widget ok\n  {\n    AreaRect 10 10 50 20\n  }\n"
    "  widget cancel\n  {\n    AreaRect 80 10 50 20\n  }\n}\n";

class DialogBase : public guitest::GuiFixture {
protected:
    void load(const std::string& layout) {
        server->load(layout);
        server->InitializeWidgets();
    }
    GUI::Widget* find(const char* name) { return server->GetRoot()->FindChild(name, true); }
};

TEST_F(DialogBase, StatesFollowInitShowClickAndRender) {
    load(kLayout);
    TwoButtons d;
    GUI::Widget* window = find("dlg");
    d.Show();  // before Init: nothing
    EXPECT_EQ(d.GetState(), 0);
    EXPECT_FALSE(window->IsVisible(true));
    d.Init();
    EXPECT_EQ(d.GetState(), 1);
    EXPECT_FALSE(d.IsVisible());
    d.Show();
    d.Init();  // a second Init changes nothing
    EXPECT_EQ(d.GetState(), 2);
    EXPECT_TRUE(window->IsVisible(true));
    render();
    EXPECT_EQ(d.GetState(), 2);
    click(115, 115);  // "ok"
    EXPECT_EQ(d.GetState(), 3);
    // After a click, a render sets the state back to 2.
    render();
    EXPECT_EQ(d.GetState(), 2);
    click(185, 115);  // "cancel"
    EXPECT_EQ(d.GetState(), 4);
    d.Hide();
    EXPECT_EQ(d.GetState(), 1);
    EXPECT_EQ(d.GetRect().x, 100);
    EXPECT_EQ(d.GetRect().width, 200);
}

TEST_F(DialogBase, OneCodePerWidgetName) {
    load(kLayout);
    TwoButtons d;
    d.Init();
    GUI::Widget* ok = find("ok");
    // ok already has its code from Init, so neither call adds a subscriber. MouseDown stays at
    // none and Click stays at the one from Init, and a click still gives 3.
    EXPECT_FALSE(d.Subscribe(ok, GUI::EventName::MouseDown, 7));
    EXPECT_FALSE(d.Subscribe(ok, GUI::EventName::Click, 8));
    EXPECT_EQ(ok->GetEvent(GUI::EventName::MouseDown)->GetSubscriberCount(), 0u);
    EXPECT_EQ(ok->GetEvent(GUI::EventName::Click)->GetSubscriberCount(), 1u);
    d.Show();
    click(115, 115);
    EXPECT_EQ(d.GetState(), 3);
}

TEST_F(DialogBase, DestroyedDialogLeavesNoSubscriber) {
    load(kLayout);
    auto d = std::make_unique<TwoButtons>();
    d->Init();
    d->Show();
    GUI::Widget* ok = find("ok");
    ASSERT_EQ(ok->GetEvent(GUI::EventName::Click)->GetSubscriberCount(), 1u);
    // Destroying the dialog removes its Click handler on ok and its BeginRender handler on the
    // window.
    d.reset();
    EXPECT_EQ(ok->GetEvent(GUI::EventName::Click)->GetSubscriberCount(), 0u);
    EXPECT_EQ(find("dlg")->GetEvent(GUI::EventName::BeginRender)->GetSubscriberCount(), 0u);
    click(115, 115);  // reaches no dialog (the sanitizers watch)
    render();
}

// Two widgets of one name, each with a handler of the dialog: the destroyed dialog lets go of both.
TEST_F(DialogBase, DestroyedDialogLeavesNoSubscriberOnWidgetsSharingAName) {
    load("widget dlg\n{\n  AreaRect 100 100 200 100\n"
         "  widget left\n  {\n    AreaRect 0 0 100 100\n    widget twin\n    {\n      AreaRect 10 10 50 20\n    }\n  }\n"
         "  widget right\n  {\n    AreaRect 100 0 100 100\n    widget twin\n    {\n      AreaRect 10 10 50 20\n    }\n  }\n}\n");
    GUI::Widget* twins[] = {find("left")->FindChild("twin", false), find("right")->FindChild("twin", false)};
    ASSERT_NE(twins[0], nullptr);
    ASSERT_NE(twins[1], nullptr);
    ASSERT_NE(twins[0], twins[1]);
    auto d = std::make_unique<TwoButtons>();
    for (GUI::Widget* twin : twins) {
        // Each twin gets its own binder, and the dialog's destruction has to remove both, not only
        // the first widget found by that name.
        d->SubscribeMember(twin, GUI::EventName::Click,
                           new GUI::_memberBinder<CDialogBase>(d.get(), &CDialogBase::OnWidgetEvent));
    }
    d.reset();
    for (GUI::Widget* twin : twins) EXPECT_EQ(twin->GetEvent(GUI::EventName::Click)->GetSubscriberCount(), 0u);
    click(115, 115);  // the first twin: reaches no dialog (the sanitizers watch)
}

TEST_F(DialogBase, DialogOutlivingTheServerLetsGoQuietly) {
    load(kLayout);
    TwoButtons d;
    d.Init();
    // The server is destroyed first, so the dialog is destroyed later without its widgets. The
    // test passes when that ends without a crash.
    server.reset();  // the widgets and their events go first
}

// A layout that lacks the window or a button: one line per missing name, no crash.
TEST_F(DialogBase, MissingWindowOrButtonIsLoggedOnceAndSkipped) {
    struct Case {
        const char* layout;
        const char* line;
        int stateAfterInit;
    };
    // Without the window nothing binds, so the state stays 0 through Show and a click. Without
    // cancel, the window and ok still work, so the click gives 3. Init runs twice, but each
    // missing name is logged only once.
    const Case cases[] = {
        {"widget other\n{\n  AreaRect 0 0 10 10\n}\n", "CDialogBase::Init(). Window 'dlg': widget 'dlg' not found", 0},
        {"widget dlg\n{\n  AreaRect 100 100 200 100\n  widget ok\n  {\n    AreaRect 10 10 50 20\n  }\n}\n",
         "CDialogBase::Init(). Window 'dlg': widget 'cancel' not found", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh server is made for each case so the layouts do not mix.
        server.reset();
        server = std::make_unique<guitest::TestServer>(images.get(), nullptr);
        log.clear();
        load(c.layout);
        TwoButtons d;
        d.Init();
        d.Init();
        EXPECT_EQ(countLogged(c.line), 1) << log;
        EXPECT_EQ(countLogged("not found"), 1) << log;
        EXPECT_EQ(d.GetState(), c.stateAfterInit);
        d.Show();
        click(115, 115);
        EXPECT_EQ(d.GetState(), c.stateAfterInit == 0 ? 0 : 3);
        d.Hide();
        render();
    }
}

TEST_F(DialogBase, WidgetEventsAllocateNothing) {
    load(kLayout);
    TwoButtons d;
    d.Init();
    GUI::WidgetEventArgs args(find("cancel"));
    GUI::WidgetEventArgs stranger(find("dlg"));
    alloc_counter::Scope scope;
    // The button path and the window path each run 1000 times.
    for (int i = 0; i < 1000; ++i) {
        d.OnWidgetEvent(args);
        d.OnWidgetEvent(stranger);
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(d.GetState(), 2);  // the window's own entry carries 2
}

}  // namespace
