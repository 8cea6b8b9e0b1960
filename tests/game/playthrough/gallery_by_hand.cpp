/*
 * Builds the gallery's room list from five group lists and moves the player between hub and room.
 * intoTheRoom picks each hub item and then clicks the plaque; backToTheHub clicks Back as many
 * times as the room asks. clickAtTheUnplayableRoom plays moves under a capped wait, then watches
 * that no win follows. Each step returns the first failing result.
 */
#include "gallery_by_hand.h"

#include "Investigation/CInvestigation.h"
#include "playthrough_steps.h"

namespace playthrough {

std::vector<HandPlayedRoom> handPlayedGallery() {
    std::vector<HandPlayedRoom> rooms;
    // The result's order follows this list, not the header's declaration order.
    for (auto* group : {&handPlayedKitchen, &handPlayedCasework, &handPlayedCampus, &handPlayedLockers, &handPlayedBarracks}) {
        const std::vector<HandPlayedRoom>& rows = (*group)();
        rooms.insert(rooms.end(), rows.begin(), rows.end());
    }
    return rooms;
}

::testing::AssertionResult intoTheRoom(PlaythroughDriver& run, const HandPlayedRoom& room) {
    for (const char* pick : room.hubPicks) {
        if (auto r = pickShownItem(run, pick); !r) return r << shownItems(run);
        if (auto r = playOnClosingTips(run, "PuzzleGallery"); !r) return r;
    }
    if (auto r = enterByItem(run, room.plaque, room.room); !r) return r << shownItems(run);
    return playOnClosingTips(run, room.room);
}

::testing::AssertionResult backToTheHub(PlaythroughDriver& run, const HandPlayedRoom& room) {
    for (int back = 0; back < room.backs; ++back) {
        // Each pass waits for the play state again, so a second Back comes only after the first
        // one's message is closed.
        if (auto r = run.waitUntil("play before Back", [&] { return inInvestigationState(run, CInvestigation::STATE_PLAY); });
            !r) {
            return r;
        }
        if (auto r = run.clickWidget("BackBtnPanel/Back"); !r) return r;
        run.frames(2);
        if (auto r = closeMessage(run); !r) return r;
    }
    return playOnClosingTips(run, "PuzzleGallery");
}

void clickAtTheUnplayableRoom(PlaythroughDriver& run, const HandPlayedRoom::Moves& moves) {
    // Waits inside the moves are capped at the default wait while they run, then the limit is set
    // back to 0.
    run.setLongestWait(PlaythroughDriver::kDefaultWait);
    (void)moves(run);
    run.setLongestWait(0);
}

::testing::AssertionResult clickAtTheUnplayableRoom(PlaythroughDriver& run, const HandPlayedRoom::Moves& moves,
                                                    const HandPlayedRoom::Moves& won) {
    clickAtTheUnplayableRoom(run, moves);
    if (auto r = closeMessage(run); !r) return r;
    // Fails as soon as `won` holds in any of kUnplayableWatch frames.
    return run.neverWithin("a win after the last move", [&] { return static_cast<bool>(won(run)); }, kUnplayableWatch);
}

}  // namespace playthrough
