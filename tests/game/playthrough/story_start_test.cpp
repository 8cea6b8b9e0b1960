#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Dialogs/CDialogSpyGamePanel.h"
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

// The score the panel shows.
int32_t shownScore(PlaythroughDriver& run) { return spyMain(run).GetInterface().panel.GetScore(); }

// The key taken onto the mouse and used on the hall's door.
::testing::AssertionResult keyOnTheHallDoor(PlaythroughDriver& run) {
    if (auto r = closeMessage(run); !r) return r;
    // The player looks a moment for the key: a press in the very frame a story's event starts
    // (here the bell's, right after Quenna's word on the key) reaches neither the room nor the
    // inventory.
    run.frames(10);
    if (auto r = takeFromInventory(run, "Key"); !r) return r;
    return clickShownItem(run, "HallDoor");
}

// The alarm at the desk: both switches set, the display answering; back in the study.
::testing::AssertionResult ringTheAlarmAtTheDesk(PlaythroughDriver& run) {
    if (auto r = closeMessage(run); !r) return r;
    if (auto r = enterByItem(run, "Desk", "DeskCU"); !r) return r << " " << shownItems(run);
    for (const char* name : {"SwitchA", "SwitchB"}) {
        if (auto r = closeMessage(run); !r) return r;
        if (auto r = clickShownItem(run, name); !r) return r;
        run.frames(3);
    }
    if (auto r = closeMessage(run); !r) return r;
    run.frames(25);
    if (auto r = closeMessage(run); !r) return r;
    if (auto r = enterByButton(run, "BackBtnPanel/Back", "Study"); !r) return r;
    return closeMessage(run);
}

// One way of ringing the bell and opening the hall's door, as a player plays it.
struct WayIntoTheHall {
    const char* name;
    // From the study after the intro on; notes the score shown right before the key's use on the door.
    std::function<void(PlaythroughDriver&, int32_t&)> play;
};

// However the player rings the bell (the bell itself in the study, or the alarm's switches at the
// desk, before or after the door is open), entering the hall through the open door brings the
// hall's word, then Quenna's photo, each once, and the door's points once.
TEST(StoryStart, TheHallsWordThenThePhotoOnceWhicheverWayTheBellRang) {
    const WayIntoTheHall ways[] = {
        {"the bell clicked in the study",
         [](PlaythroughDriver& run, int32_t& beforeKey) {
             ASSERT_TRUE(closeMessage(run));
             ASSERT_TRUE(takeTheStudyKey(run));
             ASSERT_TRUE(closeMessage(run));
             ASSERT_TRUE(clickShownItem(run, "Bell"));
             ASSERT_TRUE(run.waitUntil("the ledger shown", [&] { return run.shownItem("Ledger") != nullptr; }));
             ASSERT_TRUE(waitForPlayIn(run, "Study"));
             beforeKey = shownScore(run);
             ASSERT_TRUE(keyOnTheHallDoor(run));
         }},
        {"the alarm's switches set at the desk, then the key taken",
         [](PlaythroughDriver& run, int32_t& beforeKey) {
             ASSERT_TRUE(ringTheAlarmAtTheDesk(run));
             ASSERT_TRUE(takeTheStudyKey(run));
             ASSERT_TRUE(closeMessage(run));
             // The bell has rung: the ledger shows in the study as when the bell itself is rung.
             ASSERT_TRUE(run.waitUntil("the ledger shown", [&] { return run.shownItem("Ledger") != nullptr; }));
             ASSERT_TRUE(waitForPlayIn(run, "Study"));
             beforeKey = shownScore(run);
             ASSERT_TRUE(keyOnTheHallDoor(run));
         }},
        {"the door unlocked first, then the alarm's switches set at the desk",
         [](PlaythroughDriver& run, int32_t& beforeKey) {
             ASSERT_TRUE(closeMessage(run));
             ASSERT_TRUE(takeTheStudyKey(run));
             beforeKey = shownScore(run);
             ASSERT_TRUE(keyOnTheHallDoor(run));
             ASSERT_TRUE(run.waitUntil("the lock turned", [&] {
                 return spyMain(run).GetInvestigation().IsMessageVisible() &&
                        toUtf8(widgetText(run, "Message/text")) == "The lock turns.";
             }));
             ASSERT_TRUE(waitForPlayIn(run, "Study")) << "no bell yet: the door stays where it is";
             ASSERT_TRUE(ringTheAlarmAtTheDesk(run));
         }},
    };
    int row = 0;
    for (const WayIntoTheHall& way : ways) {
        SCOPED_TRACE(way.name);
        const std::string shot = "story_way" + std::to_string(++row);
        PlaythroughWorld world;
        PlaythroughDriver run(world);
        startANewGame(run);
        if (HasFatalFailure()) return printLogTail(world);
        playTheIntro(run);
        if (HasFatalFailure()) return printLogTail(world);
        CInvestigation& investigation = spyMain(run).GetInvestigation();
        int32_t beforeKey = -1;
        way.play(run, beforeKey);
        if (HasFatalFailure()) return printLogTail(world);

        ASSERT_TRUE(run.waitUntil("in the hall", [&] { return investigation.GetCurrentRoomName() == "Hall"; }))
            << run.where();
        run.frames(25);
        keepScreen(run, (shot + "_hall_word").c_str());
        EXPECT_TRUE(investigation.IsMessageVisible()) << run.where();
        EXPECT_EQ(toUtf8(widgetText(run, "Message/text")), "The hall is dark and full of things.");
        EXPECT_FALSE(run.isShown("EventForItem")) << run.where();
        // The key's use (20) and the door (100), once.
        const int32_t inHall = shownScore(run);
        EXPECT_EQ(inHall, beforeKey + 20 + 100);

        ASSERT_TRUE(closeMessage(run));
        ASSERT_TRUE(run.waitUntil("the photo's event",
                                  [&] { return inInvestigationState(run, CInvestigation::STATE_EVENT_FOR_ITEM); }));
        run.frames(5);
        keepScreen(run, (shot + "_hall_photo").c_str());
        EXPECT_EQ(toUtf8(widgetText(run, "EventForItem/text")), "Quenna: My photograph! Whoever took it went through the hall.");
        ASSERT_TRUE(run.clickWidget("EventForItem/Continue"));
        ASSERT_TRUE(playOnClosingTips(run, "Hall"));
        EXPECT_NE(run.shownItem("Photo"), nullptr) << shownItems(run);
        EXPECT_EQ(shownScore(run), inHall + 50);

        // Played on: neither the word nor the photo comes again, and no more points.
        ASSERT_TRUE(playOnClosingTips(run, "Hall", 150));
        EXPECT_FALSE(investigation.IsMessageVisible()) << toUtf8(widgetText(run, "Message/text"));
        EXPECT_FALSE(run.isShown("EventForItem")) << run.where();
        EXPECT_EQ(investigation.GetCurrentRoomName(), "Hall");
        EXPECT_EQ(shownScore(run), inHall + 50);
    }
}

}  // namespace
