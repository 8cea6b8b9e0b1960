#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dialogs/CDialogMessage.h"
#include "Dialogs/CInGameInterface.h"
#include "Investigation/CSpyMain.h"
#include "Personages/CPersonage.h"
#include "gallery_by_hand.h"
#include "gui_widget.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace {

using namespace playthrough;

// The rooms of the gallery where a click right after a message closed did nothing: the bunks'
// close-up (Back), the laundry (its notice) and the video tapes (the zoom).
const char* const kRooms[] = {"PresidioBarrack4", "Dryer", "VideoPuzzle"};

struct Timing {
    const char* what;
    PlaythroughDriver::ClickTiming timing;
};

const Timing kTimings[] = {
    {"the press and the release read in one frame", PlaythroughDriver::ClickTiming::kPressAndReleaseTogether},
    {"the move, the press and the release read in one frame", PlaythroughDriver::ClickTiming::kAllTogether},
};

// The rooms played by hand through SDL's event queue at 25 frames a second, each click coming
// after the player looked for 0.6 s, its events read as a slow frame reads them: every click
// still does what it is aimed at, so the walks win every room and come back to the hub.
TEST(LostClick, ClicksThroughSdlAfterMessagesAtALowFrameRate) {
    std::vector<HandPlayedRoom> rooms;
    for (const HandPlayedRoom& room : handPlayedGallery()) {
        for (const char* name : kRooms) {
            if (std::string(room.room) == name) rooms.push_back(room);
        }
    }
    ASSERT_EQ(rooms.size(), std::size(kRooms));
    for (const Timing& timing : kTimings) {
        SCOPED_TRACE(timing.what);
        PlaythroughWorld world;
        PlaythroughDriver::Options options;
        options.sdlInput = true;
        PlaythroughDriver run(world, options);
        enterTheGallery(run);
        if (HasFatalFailure()) return printLogTail(world);
        run.setClickTiming(timing.timing);
        run.setRestBeforeClick(15);
        for (const HandPlayedRoom& room : rooms) {
            SCOPED_TRACE(room.room);
            ASSERT_TRUE(intoTheRoom(run, room));
            ASSERT_TRUE(room.moves(run)) << shownItems(run);
            ASSERT_TRUE(room.won(run));
            ASSERT_TRUE(closeMessage(run));
            ASSERT_TRUE(backToTheHub(run, room));
        }
    }
}

// The desk's lens has a text of its own: picked, it flies to its pick dialog. A press on Back
// while it flies, with a message still rising over the panel, waits for that dialog: the dialog
// shows in the close-up, and the lens goes into the inventory through its "Continue".
TEST(LostClick, BackWhileAPickedItemFliesToItsDialogWaitsForTheDialog) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    startANewGame(run);
    if (HasFatalFailure()) return printLogTail(world);
    playTheIntro(run);
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(takeTheStudyKey(run));
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(enterByItem(run, "Desk", "DeskCU")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "DeskCU"));
    ASSERT_TRUE(closeMessage(run));
    // Short frames: the message the key's wrong use brings rises for many of them.
    run.setFrameMs(2.0);
    const CDialogMessage& message = spyMain(run).GetInterface().message;
    ASSERT_TRUE(takeFromInventory(run, "Key"));
    ASSERT_TRUE(clickShownItem(run, "SwitchA"));
    ASSERT_EQ(message.GetFadeState(), CDialogMessage::FADE_APPEARING) << run.where();
    // The key back into the strip, the lens picked.
    const aVector2 lens = run.shownItem("Lens")->GetPos();
    run.rightClickAt(static_cast<int>(lens.x) + 2, static_cast<int>(lens.y) + 2);
    ASSERT_FALSE(carrying(run, "Key")) << run.where();
    ASSERT_TRUE(clickShownItem(run, "Lens")) << shownItems(run);
    ASSERT_EQ(run.currentRoom()->GetState(), ROOM_PICKING) << run.where();
    // Back is pressed while the message still rises (the click's three frames move it by 0.02).
    ASSERT_EQ(message.GetFadeState(), CDialogMessage::FADE_APPEARING) << run.where();
    ASSERT_LT(message.GetFade(), 0.9f);
    const aRect back = run.findWidget("BackBtnPanel/Back")->GetScreenRect();
    run.clickAt(back.x + back.width / 2, back.y + back.height / 2);
    ASSERT_TRUE(run.waitUntil("the lens's pick dialog",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_PICK_ITEM); }, 2000));
    EXPECT_EQ(spyMain(run).GetInvestigation().GetCurrentRoomName(), "DeskCU");
    ASSERT_TRUE(run.clickWidget("PickItem/Continue"));
    ASSERT_TRUE(run.waitUntil("the lens in the inventory",
                              [&] { return currentPersonage(run)->GetInventory().HasItem("Lens"); }, 2000));
}

}  // namespace
