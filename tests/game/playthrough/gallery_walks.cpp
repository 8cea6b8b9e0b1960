/*
 * Enters the gallery once, then plays each hand-played room the caller names and returns to the
 * hub after each. Rooms are visited in the order of handPlayedGallery(), not the order of `rooms`.
 */
#include "gallery_walks.h"

#include <algorithm>

#include "gallery_by_hand.h"
#include "playthrough_steps.h"

namespace playthrough {

void walkTheGalleryRooms(PlaythroughDriver& run, const std::vector<std::string>& rooms, bool play,
                         std::size_t* walked) {
    enterTheGallery(run);
    if (::testing::Test::HasFatalFailure()) return;
    for (const HandPlayedRoom& room : handPlayedGallery()) {
        // Unnamed rooms are skipped, so a name listed twice still plays its room once.
        if (std::find(rooms.begin(), rooms.end(), room.room) == rooms.end()) continue;
        SCOPED_TRACE(room.room);
        ASSERT_TRUE(intoTheRoom(run, room));
        if (play) {
            EXPECT_TRUE(room.moves(run)) << shownItems(run);
            EXPECT_TRUE(room.won(run));
        } else {
            EXPECT_TRUE(clickAtTheUnplayableRoom(run, room.moves, room.won));
            EXPECT_TRUE(closeMessage(run));
            EXPECT_FALSE(room.won(run)) << "won without what it is played with";
        }
        EXPECT_TRUE(closeMessage(run));
        ASSERT_TRUE(backToTheHub(run, room));
        // Counts only rooms that made it back to the hub, because a failed return ends the walk
        // first.
        if (walked != nullptr) ++*walked;
    }
}

}  // namespace playthrough
