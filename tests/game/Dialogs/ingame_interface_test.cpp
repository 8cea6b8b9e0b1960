/*
 * Tests the in-game interface holder and several of its dialogs, checking their behaviour through
 * their public getters. The first tests use standalone objects: a message's auto-close timing, the
 * hint balloon's rest delay, and a panel with no window. The fixture tests load a GUI layout first
 * and then check that Init gives each dialog its window and that a missing window is logged in
 * order. They also check that HideAllDialogs spares the panel while HideAll does not, and that a
 * fully hidden Update allocates nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../gui/gui_test_support.h"
#include "../../support/alloc_counter.h"
#include "Dialogs/CInGameInterface.h"

// Worked timing: the repeated ShowMessage does not reset the clock, so 20 + 9.75 = 29.75 s is
// still steady. The next 0.25 s reaches 30 s and starts the slide, and a further 0.25 s (more than
// a third of a second) hides it.
TEST(InGameInterface, MessageKeepsItsTextAndClosesAfterThirtySeconds) {
    CInGameInterface ui;
    ui.message.SetRect(aRect{10, 10, 100, 50});
    ui.ShowMessage("found_key", "room", true);
    ui.message.Update(20.0f);
    ui.ShowMessage("found_key", "other", false);  // the same id is not restarted
    EXPECT_EQ(ui.message.GetTextGroup(), "room");
    EXPECT_TRUE(ui.message.IsPointInside(20, 20));
    EXPECT_FALSE(ui.message.IsPointInside(200, 20));
    ui.message.Update(9.75f);
    EXPECT_TRUE(ui.message.IsVisible());
    EXPECT_EQ(ui.message.GetFadeState(), CDialogMessage::FADE_STEADY);
    ui.message.Update(0.25f);  // the time is up: it slides away for a third of a second
    EXPECT_TRUE(ui.message.IsVisible());
    EXPECT_EQ(ui.message.GetFadeState(), CDialogMessage::FADE_DISAPPEARING);
    ui.message.Update(0.25f);
    EXPECT_FALSE(ui.message.IsVisible());
    EXPECT_FALSE(ui.message.IsPointInside(20, 20));

    // With false as the third argument there is no auto-close, so the message is still up 60 s
    // later.
    ui.ShowMessage("stays", "room", false);
    ui.message.Update(60.0f);
    EXPECT_TRUE(ui.message.IsVisible());
    EXPECT_EQ(ui.message.GetTextId(), "stays");
}

TEST(InGameInterface, HintBalloonWaitsHalfASecondAndAMovedPoint) {
    // The balloon asks for the mouse at rest for half a second, measured by its own update.
    CDialogHint hint;
    // No update has run yet, so the half-second rest has not been measured.
    EXPECT_FALSE(hint.CanShowAt(5, 5));
    hint.Update(0.5f);
    ASSERT_TRUE(hint.CanShowAt(5, 5));
    hint.ShowAt(5, 5, 80, "hint_text", "room");
    EXPECT_FALSE(hint.CanShowAt(50, 50));  // one is up
    hint.Hide();
    // The wait starts again after Hide: 0.4 s falls short, and the next 0.1 s reaches 0.5 s.
    hint.Update(0.4f);
    EXPECT_FALSE(hint.CanShowAt(50, 50));
    hint.Update(0.1f);
    EXPECT_FALSE(hint.CanShowAt(5, 5));  // the same point
    EXPECT_TRUE(hint.CanShowAt(50, 50));
}

TEST(InGameInterface, PanelWithoutWidgetsAnswersNeutrally) {
    CDialogSpyGamePanel panel;
    // A null window leaves score and task storage working while the panel claims no point.
    panel.AttachWindow(nullptr);
    EXPECT_FALSE(panel.IsPointOverPanel(0, 0));
    panel.SetScore(120);
    EXPECT_EQ(panel.GetScore(), 120);
    panel.SetRoomTasks("task", nullptr, "room");
    EXPECT_EQ(panel.GetRoomTaskTextId(), "task");
}

namespace {

// Every window the holder's members look for, each with nothing inside.
std::string everyWindow() {
    // Each name gets an empty 10x10 widget, so every lookup made by Init finds a window.
    std::string layout;
    for (const char* name : {"SpyGameInterface", "Message", "ItemIdent", "PickItem", "PickEvidence", "InvCard", "Hint",
                             "EventForItem", "InGameMenu", "ConfirmSaveExit", "Comics", "SearchFinish", "LocFinish",
                             "SolveConfirm", "ToolTip", "PersonagesHelp", "PersDialog", "CurrPers", "PhoneRing",
                             "DialogYesNo"}) {
        layout += std::string("widget ") + name + "\n{\n  AreaRect 0 0 10 10\n}\n";
    }
    return layout;
}

class Holder : public guitest::GuiFixture {};

}  // namespace

// Init reaches every member: each dialog takes its window, the end screen is made (finished),
// the tips know their file. Update reaches the panel's glow, the message's time and the end screen.
TEST_F(Holder, InitAndUpdateReachTheMembers) {
    server->load(everyWindow());
    server->InitializeWidgets();
    CInGameInterface ui;
    ui.Init();
    const CDialogBase* dialogs[] = {&ui.panel,        &ui.message,         &ui.itemIdent,    &ui.pickItem,
                                    &ui.pickEvidence, &ui.invCard,         &ui.hint,         &ui.eventForItem,
                                    &ui.inGameMenu,   &ui.confirmSaveExit, &ui.searchFinish, &ui.locFinish,
                                    &ui.solveConfirm, &ui.helpPers,        &ui.speakPersonages, &ui.phoneRing,
                                    &ui.yesNo};
    // Streaming i names the failing dialog by its index in the array.
    for (std::size_t i = 0; i < sizeof dialogs / sizeof dialogs[0]; ++i) {
        EXPECT_NE(dialogs[i]->GetWindow(), nullptr) << i;
        EXPECT_EQ(dialogs[i]->GetState(), CDialogBase::STATE_HIDDEN) << i;
    }
    EXPECT_EQ(ui.endScreen.GetState(), 4);
    EXPECT_EQ(ui.tips.GetTipsFile(), "gamedata:tips.ini");

    ui.ShowMessage("text", "room", true);
    ui.endScreen.Show(false);
    ui.Update(0.5f);
    EXPECT_GT(ui.panel.GetGlowPhase(), 0.0f);
    EXPECT_GT(ui.endScreen.GetElapsed(), 0.0f);
    // This step reaches the auto-close time, and the extra 0.5 s covers the disappearing slide,
    // which lasts about a third of a second.
    ui.Update(CInGameInterface::kMessageAutoClose);
    ui.Update(0.5f);
    EXPECT_FALSE(ui.message.IsVisible());
}

TEST_F(Holder, EmptyLayoutLogsEachMissingWindowAndRuns) {
    CInGameInterface ui;
    ui.Init();
    // The log order shows that windows are looked up in member order, from the panel's window
    // first to the yes/no dialog last.
    EXPECT_TRUE(logged("Window 'SpyGameInterface': widget 'SpyGameInterface' not found"));
    EXPECT_LT(log.find("'SpyGameInterface' not found"), log.find("'Message' not found"));
    EXPECT_LT(log.find("'PhoneRing' not found"), log.find("'DialogYesNo' not found"));
    ui.ShowMessage("text", "room", false);
    // Without a window, ShowMessage still shows the dialog, and Update and HideAll run on it
    // without a window.
    EXPECT_TRUE(ui.message.IsVisible());  // still open without a window
    ui.Update(0.01f);
    ui.HideAll();
    EXPECT_FALSE(ui.message.IsVisible());
}

TEST_F(Holder, HideAllDialogsLeavesThePanelAndHideAllTakesItToo) {
    server->load(everyWindow());
    server->InitializeWidgets();
    CInGameInterface ui;
    ui.Init();
    CDialogBase* dialogs[] = {&ui.message,      &ui.itemIdent,    &ui.pickItem,   &ui.pickEvidence, &ui.invCard,
                              &ui.hint,         &ui.eventForItem, &ui.inGameMenu, &ui.confirmSaveExit,
                              &ui.searchFinish, &ui.locFinish,    &ui.solveConfirm, &ui.helpPers,
                              &ui.speakPersonages, &ui.phoneRing, &ui.yesNo};
    // The panel is shown separately because it is the one member HideAllDialogs must leave
    // visible.
    ui.panel.Show();
    for (CDialogBase* d : dialogs) {
        d->Show();
        ASSERT_TRUE(d->IsVisible());
    }
    ui.endScreen.Show(false);
    ASSERT_TRUE(ui.endScreen.IsRunning());
    // This stops the running end screen as well as hiding every dialog in the list.
    ui.HideAllDialogs();
    for (CDialogBase* d : dialogs) {
        EXPECT_FALSE(d->IsVisible());
        EXPECT_EQ(d->GetState(), 1);
    }
    EXPECT_FALSE(ui.endScreen.IsRunning());
    EXPECT_TRUE(ui.panel.IsVisible());
    ui.HideAll();
    EXPECT_FALSE(ui.panel.IsVisible());
}

TEST_F(Holder, UpdateWithEverythingHiddenAllocatesNothing) {
    server->load(everyWindow());
    server->InitializeWidgets();
    CInGameInterface ui;
    ui.Init();
    // The first update runs outside the counted scope, so any one-time allocation it makes is not
    // counted.
    ui.Update(0.01f);
    alloc_counter::Scope scope;
    for (int i = 0; i < 1000; ++i) {
        // Input is advanced on each pass, so input handling falls inside the counted scope as
        // well.
        input->update();
        ui.Update(0.01f);
    }
    EXPECT_EQ(scope.count(), 0u);
}
