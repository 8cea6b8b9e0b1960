// The lockers' rooms of the gallery with each of their settings sections left out: those they play
// on without are still won by hand, those that are what they are played with (the lockers' numbers,
// the names to choose from, the question, the pond's chips) leave them as drawn.

#include <gtest/gtest.h>

#include "gallery_missing_sections.h"

namespace {

using namespace playthrough;

constexpr const char* kLockers = "_Investigations/Demo/LockerNumber/room_ext.ini";
constexpr const char* kNames = "_Investigations/Demo/SelectNames/room_ext.ini";
constexpr const char* kAnagram = "_Locations/Puzzles/MorseQuestionAnagram/room.ini";
constexpr const char* kPond = "_Investigations/Demo/BlueBombardier/room_ext.ini";
constexpr const char* kName = "_Locations/Puzzles/RestoreName/room.ini";
constexpr const char* kLaundry = "_Locations/Puzzles/Dryer/room.ini";

// Every settings section of the rooms, by whether the room plays on without it.
const std::vector<MissingSection>& lockersSections() {
    static const std::vector<MissingSection> rows{
        {"LockerNumber", kLockers, "SOLUTIONS", false},
        {"LockerNumber", kLockers, "CADETS", true},
        {"SelectNames", kNames, "MAIN", false},
        {"MorseQuestionAnagram", kAnagram, "OPTIONS", true},
        {"MorseQuestionAnagram", kAnagram, "SOUND", true},
        {"MorseQuestionAnagram", kAnagram, "MORSE", false},
        {"BlueBombardier", kPond, "MAIN", false},
        {"BlueBombardier", kPond, "MAP", true},
        {"BlueBombardier", kPond, "RENDER", true},
        {"BlueBombardier", kPond, "ANIMCHIP", true},
        {"BlueBombardier", kPond, "SNAKE", true},
        {"BlueBombardier", kPond, "STARTFLASH", true},
        {"BlueBombardier", kPond, "DEATHDUCKFLASH", true},
        {"BlueBombardier", kPond, "FARMER", true},
        {"BlueBombardier", kPond, "FISH", true},
        {"BlueBombardier", kPond, "FROG", true},
        {"BlueBombardier", kPond, "DUCKLING", true},
        {"RestoreName", kName, "RestoreName", true},
        {"RestoreName", kName, "Sounds", true},
        {"Dryer", kLaundry, "Path", true},
        {"Dryer", kLaundry, "DryersSettings", true},
        {"Dryer", kLaundry, "DryersPathfindPos", true},
        {"Dryer", kLaundry, "Units", true},
    };
    return rows;
}

// The lock and the trunk read no section of their own: they are in no row.
TEST(GalleryMissingSectionsLockers, EveryRoomWithoutEachSection) {
    walkWithoutSections(lockersSections());
}

// The sections the lockers' rooms play on without, there with every key gone or misspelt: each key
// is told and played at the room's own value, and each room is won by its own moves.
TEST(GalleryMissingSectionsLockers, EveryRoomWithItsSectionsKeysLost) {
    walkWithSectionKeysLost(playedOnDefaults(lockersSections()));
}

}  // namespace
