#include <gtest/gtest.h>

#include "Dialogs/CInGameInterface.h"
#include "../../support/test_clock.h"

TEST(InGameInterface, MessageKeepsItsTextAndClosesAfterThirtySeconds) {
    TestClock clock;
    CInGameInterface ui;
    ui.message.SetRect(aRect{10, 10, 100, 50});
    ui.ShowMessage("found_key", "room", true);
    clock.advanceMs(20000);
    ui.ShowMessage("found_key", "other", false);  // the same id is not restarted
    EXPECT_EQ(ui.message.GetTextGroup(), "room");
    EXPECT_TRUE(ui.message.IsPointInside(20, 20));
    EXPECT_FALSE(ui.message.IsPointInside(200, 20));
    clock.advanceMs(9990);
    ui.message.Update();
    EXPECT_TRUE(ui.message.IsVisible());
    clock.advanceMs(20);
    ui.message.Update();
    EXPECT_FALSE(ui.message.IsVisible());
    EXPECT_FALSE(ui.message.IsPointInside(20, 20));

    ui.ShowMessage("stays", "room", false);
    clock.advanceMs(60000);
    ui.message.Update();
    EXPECT_TRUE(ui.message.IsVisible());
    EXPECT_EQ(ui.message.GetTextId(), "stays");
}

TEST(InGameInterface, HintBalloonWaitsHalfASecondAndAMovedPoint) {
    TestClock clock;
    CDialogHint hint;
    ASSERT_TRUE(hint.CanShowAt(5, 5));
    hint.ShowAt(5, 5, 80, "hint_text", "room");
    EXPECT_FALSE(hint.CanShowAt(50, 50));  // one is up
    hint.Hide();
    clock.advanceMs(400);
    EXPECT_FALSE(hint.CanShowAt(50, 50));
    clock.advanceMs(100);
    EXPECT_FALSE(hint.CanShowAt(5, 5));  // the same point
    EXPECT_TRUE(hint.CanShowAt(50, 50));
}

TEST(InGameInterface, PanelWithoutWidgetsAnswersNeutrally) {
    CDialogSpyGamePanel panel;
    panel.AttachWindow(nullptr);
    EXPECT_FALSE(panel.IsPointOverPanel(0, 0));
    panel.SetScore(120);
    EXPECT_EQ(panel.GetScore(), 120);
    panel.SetRoomTasks("task", nullptr, "room");
    EXPECT_EQ(panel.GetRoomTaskTextId(), "task");
}
