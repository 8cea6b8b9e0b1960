#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "gallery_by_hand.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace {

using namespace playthrough;

constexpr std::size_t kGalleryRooms = 38;

// Every room, in the order a player walks the gallery.
std::vector<HandPlayedRoom> handPlayedRooms() {
    std::vector<HandPlayedRoom> rooms;
    for (auto* group : {&handPlayedKitchen, &handPlayedCasework, &handPlayedCampus, &handPlayedLockers, &handPlayedBarracks}) {
        const std::vector<HandPlayedRoom>& rows = (*group)();
        rooms.insert(rooms.end(), rows.begin(), rows.end());
    }
    return rooms;
}

// The rooms ZENTHA_HAND_ROOMS names (comma separated), to play a few while working on them; all
// without it.
bool chosen(const char* room) {
    const char* list = std::getenv("ZENTHA_HAND_ROOMS");
    if (list == nullptr || *list == '\0') return true;
    std::stringstream names(list);
    for (std::string name; std::getline(names, name, ',');) {
        if (name == room) return true;
    }
    return false;
}

// One new game: each room of the gallery played to its win by the mouse and the keys alone, the
// tools it needs picked in the hub and carried in through the inventory. Each room's screen is
// kept at its entry and at its win (ZENTHA_PLAYTHROUGH_SHOTS). No line of the log reports an error.
TEST(GalleryByHand, EveryRoomIsWonByInputAlone) {
    const std::vector<HandPlayedRoom> rooms = handPlayedRooms();
    std::set<std::string> names;
    for (const HandPlayedRoom& room : rooms) names.insert(room.room);
    EXPECT_EQ(names.size(), rooms.size()) << "a room is played twice";

    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);

    std::size_t played = 0;
    for (const HandPlayedRoom& room : rooms) {
        if (!chosen(room.room)) continue;
        SCOPED_TRACE(room.room);
        for (const char* pick : room.hubPicks) {
            ASSERT_TRUE(pickShownItem(run, pick)) << shownItems(run);
            ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
        }
        ASSERT_TRUE(enterByItem(run, room.plaque, room.room)) << shownItems(run);
        ASSERT_TRUE(playOnClosingTips(run, room.room));
        keepScreen(run, (std::string(room.room) + "_hand_entry").c_str());
        ASSERT_TRUE(room.moves(run)) << shownItems(run);
        ASSERT_TRUE(room.won(run));
        run.frames(2);
        keepScreen(run, (std::string(room.room) + "_hand_won").c_str());
        ASSERT_TRUE(closeMessage(run));
        for (int back = 0; back < room.backs; ++back) {
            ASSERT_TRUE(run.waitUntil("play before Back", [&] {
                return inInvestigationState(run, CInvestigation::STATE_PLAY);
            }));
            ASSERT_TRUE(run.clickWidget("BackBtnPanel/Back"));
            run.frames(2);
            ASSERT_TRUE(closeMessage(run));
        }
        ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
        ++played;
    }
    if (std::getenv("ZENTHA_HAND_ROOMS") == nullptr) EXPECT_EQ(played, kGalleryRooms);
    EXPECT_TRUE(errorLines(world.log()).empty()) << ::testing::PrintToString(errorLines(world.log()));
    if (HasFailure()) printLogTail(world);
}

}  // namespace
