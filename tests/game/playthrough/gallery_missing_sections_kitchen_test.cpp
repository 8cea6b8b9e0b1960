// The kitchen's rooms of the gallery with each of their settings sections left out, or there with
// their keys gone: those they play on without are still won by hand, those that are what they are
// played with leave them as drawn.
// And the laundry machine's number as the walk reads it: off the display, whatever the room meant.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Rooms/Puzzles/LaundrySortPuzzle.h"
#include "gallery_by_hand.h"
#include "gallery_hands_kitchen.h"
#include "gallery_missing_sections.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "util/a_file.h"

namespace {

using namespace playthrough;

constexpr const char* kBowl = "_Locations/Puzzles/BowlOfBatter/room.ini";
constexpr const char* kIvy = "_Locations/Puzzles/ClimbIvyWall/room.ini";
constexpr const char* kRecipe = "_Locations/Puzzles/CoffeeStain/room.ini";
constexpr const char* kTable = "_Locations/Puzzles/CoffeeStainTable/room.ini";
constexpr const char* kSlider = "_Locations/Puzzles/LetterBoxSlider/room.ini";
constexpr const char* kLaundry = "_Locations/Puzzles/LaundrySortPuzzle/room.ini";
constexpr const char* kMorse = "_Locations/Puzzles/MorseCode/room.ini";
constexpr const char* kFlowers = "_Locations/Puzzles/FlowerNameMatch/room.ini";
constexpr const char* kIntercom = "_Investigations/Demo/FixingIntercom/room_ext.ini";
constexpr const char* kAttic = "_Investigations/Demo/AtticPuzzle/room_ext.ini";

// Every settings section of the rooms, by whether the room plays on without it.
const std::vector<MissingSection>& kitchenSections() {
    static const std::vector<MissingSection> rows{
        {"BowlOfBatter", kBowl, "Settings", false},
        {"ClimbIvyWall", kIvy, "CellOptions", true},
        {"ClimbIvyWall", kIvy, "Cell_1", false},
        {"CoffeeStain", kRecipe, "OPTIONS", true},
        {"CoffeeStain", kRecipe, "Pair", true},
        {"CoffeeStainTable", kTable, "OPTIONS", true},
        {"CoffeeStainTable", kTable, "Pair", true},
        {"LetterBoxSlider", kSlider, "OPTIONS", true},
        {"LetterBoxSlider", kSlider, "WinSolution", true},
        {"LaundrySortPuzzle", kLaundry, "LaundrySortPuzzleSettings", false},
        {"MorseCode", kMorse, "OPTIONS", true},
        {"MorseCode", kMorse, "SOUND", true},
        {"MorseCode", kMorse, "PENCIL", true},
        {"MorseCode", kMorse, "TAP", true},
        {"MorseCode", kMorse, "TALK", true},
        {"MorseCode", kMorse, "MORSE", false},
        {"FlowerNameMatch", kFlowers, "Settings", true},
        {"FlowerNameMatch", kFlowers, "Sounds", true},
        {"FixingIntercom", kIntercom, "RoomItems", true},
        {"FixingIntercom", kIntercom, "EqualItems", true},
        {"AtticPuzzle", kAttic, "PuzzleBall", true},
        {"AtticPuzzle", kAttic, "Clicker", true},
        {"AtticPuzzle", kAttic, "AutoAnimRunner_1", true},
        {"AtticPuzzle", kAttic, "Counter", true},
    };
    return rows;
}

TEST(GalleryMissingSectionsKitchen, EveryRoomWithoutEachSection) {
    walkWithoutSections(kitchenSections());
}

// The same rooms with the sections they play on there but their keys gone (taken out, or each one
// misspelt): every key is told once and played on at its default, and each room is still won by hand.
// The flowers' [Settings] ships without keys, and the attic's [Counter] is its click counter's.
TEST(GalleryMissingSectionsKitchen, EveryRoomWithItsSectionsKeysLost) {
    walkWithSectionKeysLost(playedOnDefaults(kitchenSections(), {"Settings", "Counter"}));
}

// Two of the machine's digit pictures swapped in the data: the display then shows another number
// than the room means, and the walk reads what the display shows.
TEST(GalleryLaundryDisplay, TheNumberIsReadOffTheDisplay) {
    PlaythroughWorld world;
    const std::string images = world.home() + "GameData/_Locations/Puzzles/LaundrySortPuzzle/Images/";
    std::error_code failed;
    std::filesystem::rename(images + "num1.png", images + "num_swap.png", failed);
    ASSERT_FALSE(failed) << failed.message();
    std::filesystem::rename(images + "num2.png", images + "num1.png", failed);
    ASSERT_FALSE(failed) << failed.message();
    std::filesystem::rename(images + "num_swap.png", images + "num2.png", failed);
    ASSERT_FALSE(failed) << failed.message();
    file_forgetDiskCache();

    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (::testing::Test::HasFatalFailure()) return printLogTail(world);
    const std::vector<HandPlayedRoom> gallery = handPlayedGallery();
    const HandPlayedRoom* room = nullptr;
    for (const HandPlayedRoom& r : gallery) {
        if (std::string(r.room) == "LaundrySortPuzzle") room = &r;
    }
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(intoTheRoom(run, *room));
    auto* laundry = roomAs<CLaundrySortPuzzle>(run);
    ASSERT_NE(laundry, nullptr);
    ASSERT_TRUE(run.shownItem("#N_SWITCH_0") != nullptr);
    const aRect power = drawnRect(*run.shownItem("#N_SWITCH_0"));
    run.moveTo(power.x + power.width / 2, power.y + power.height / 2);
    run.frames(2);
    const std::vector<uint32_t> bare = run.readScreen();
    ASSERT_TRUE(clickShownItem(run, "#N_SWITCH_0"));
    // Each garment let fall past, so that the machine shows the baskets' numbers one after another.
    const auto swapped = [](int digit) { return digit == 1 ? 2 : digit == 2 ? 1 : digit; };
    int differing = 0;
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(run.waitUntil("a garment falls", [&] { return laundry->GetRoundState() == 4; }, 500));
        int read = -1;
        ASSERT_TRUE(readLaundryNumber(run, bare, read));
        const int meant = laundry->GetTensDigit() * 10 + laundry->GetUnitsDigit();
        const int shown = swapped(laundry->GetTensDigit()) * 10 + swapped(laundry->GetUnitsDigit());
        EXPECT_EQ(read, shown) << "the room means " << meant;
        if (shown != meant) ++differing;
        ASSERT_TRUE(run.waitUntil("the garment fell past", [&] { return laundry->GetRoundState() != 4; }, 500));
    }
    EXPECT_GT(differing, 0) << "no number with a swapped digit came up";
    if (::testing::Test::HasFailure()) printLogTail(world);
}

}  // namespace
