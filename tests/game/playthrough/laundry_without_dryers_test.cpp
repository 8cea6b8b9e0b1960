// The laundry's hand play on data without dryers: its items name none, and its "ItemsID" names
// numbers of none. The room tells so at its load and plays without dryers, the hand play stops with a
// failure that says which step it did not reach, and the test program goes on.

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
    // Replaces every `from` in the world's file at `path` by `to`; false where there is none.
    const auto edit = [&world](const std::string& path, const std::string& from, const std::string& to) {
        std::ifstream in(world.home() + path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        std::size_t count = 0;
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()), ++count) {
            text.replace(at, from.size(), to);
        }
        std::ofstream(world.home() + path, std::ios::binary | std::ios::trunc) << text;
        return count != 0;
    };
    // Dryers numbered as the room's items are not, and items that are no dryers: the laundry's own
    // three are not there to play on.
    ASSERT_TRUE(edit("GameData/_Locations/Puzzles/Dryer/room.ini", "ItemsID=1 2 3", "ItemsID=7 8 9"));
    ASSERT_TRUE(edit("GameData/_Investigations/Demo/Dryer/items_ext.ini", "[Dryer", "[Washer"));
    file_forgetDiskCache();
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
