#include <gtest/gtest.h>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "Personages/CPersonage.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace {

using namespace playthrough;

// The story's start up to the hall: the key picked and identified, then used on the hall's door.
// On entering the hall its own word shows alone; Quenna's photo comes once the player has closed
// it, so the two never stand over each other. The desk's close-up and the hall's entry are kept
// as screens (ZENTHA_PLAYTHROUGH_SHOTS).
TEST(StoryStart, TheHallsWordComesBeforeQuennasPhoto) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    startANewGame(run);
    if (HasFatalFailure()) return printLogTail(world);
    playTheIntro(run);
    if (HasFatalFailure()) return printLogTail(world);
    CInvestigation& investigation = spyMain(run).GetInvestigation();

    // The desk's close-up, its notepad as the player reads it.
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(enterByItem(run, "Desk", "DeskCU")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "DeskCU"));
    ASSERT_TRUE(closeMessage(run));
    run.frames(2);
    keepScreen(run, "story_desk_notepad");
    ASSERT_TRUE(enterByButton(run, "BackBtnPanel/Back", "Study"));
    ASSERT_TRUE(closeMessage(run));

    ASSERT_TRUE(takeTheStudyKey(run));
    // The bell rung opens the way: the door answers the key after it.
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(clickShownItem(run, "Bell"));
    ASSERT_TRUE(run.waitUntil("the ledger shown", [&] { return run.shownItem("Ledger") != nullptr; }));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(takeFromInventory(run, "Key"));
    ASSERT_TRUE(clickShownItem(run, "HallDoor"));
    ASSERT_TRUE(run.waitUntil("in the hall", [&] { return investigation.GetCurrentRoomName() == "Hall"; }));

    run.frames(25);
    keepScreen(run, "story_hall_entry");
    EXPECT_TRUE(investigation.IsMessageVisible()) << run.where();
    EXPECT_EQ(toUtf8(widgetText(run, "Message/text")), "The hall is dark and full of things.");
    EXPECT_EQ(investigation.GetState(), CInvestigation::STATE_PLAY) << run.where();
    EXPECT_FALSE(run.isShown("EventForItem")) << run.where();

    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(run.waitUntil("the photo's event",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_EVENT_FOR_ITEM); }));
    run.frames(5);
    keepScreen(run, "story_hall_photo");
    EXPECT_FALSE(investigation.IsMessageVisible()) << run.where();
    ASSERT_TRUE(run.clickWidget("EventForItem/Continue"));
    ASSERT_TRUE(playOnClosingTips(run, "Hall"));
}

}  // namespace
