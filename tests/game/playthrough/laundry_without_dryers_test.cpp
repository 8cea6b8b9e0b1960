// The laundry's hand play on data whose dryers name none of the room's items: the room tells so at
// its load and plays without dryers, the hand play stops with a failure that says which step it did
// not reach, and the test program goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "gallery_by_hand.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "util/a_file.h"

namespace {

using namespace playthrough;

TEST(LaundryWithoutDryers, TheHandPlayFailsWithAMessage) {
    PlaythroughWorld world;
    {
        // Dryers numbered as the room's items are not: the room has three dryers and no picture of them.
        const std::string path = world.home() + "GameData/_Locations/Puzzles/Dryer/room.ini";
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t at = text.find("ItemsID=1 2 3");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 13, "ItemsID=7 8 9");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        file_forgetDiskCache();
    }
    const std::vector<HandPlayedRoom> rooms = handPlayedGallery();
    const auto laundry = std::find_if(rooms.begin(), rooms.end(), [](const HandPlayedRoom& r) { return std::string(r.room) == "Dryer"; });
    ASSERT_NE(laundry, rooms.end());
    PlaythroughDriver run(world);
    enterTheGallery(run);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(intoTheRoom(run, *laundry));
    const ::testing::AssertionResult played = laundry->moves(run);
    EXPECT_FALSE(played);
    EXPECT_NE(std::string(played.message()).find("not reached"), std::string::npos) << played.message();
}

}  // namespace
