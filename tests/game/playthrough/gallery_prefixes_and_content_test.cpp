// The gallery's rooms with a prefix of their items given empty or naming no item, and with what they
// are played with emptied or short of a key, played by hand. A prefix is told in one line naming the
// room, the section, the key and the value, and the room plays on its own prefix and is won; the
// laundry's cell size of no use plays on its own the same way. The torn paper without the pairs of
// every piece, and the hallway without its floor or its figures (emptied, a key left out, a cell size
// of 0), are told they cannot be played: their moves give no win, nothing breaks, and Back leaves.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../Rooms/Puzzles/settings_text.h"
#include "gallery_walks.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace {

using namespace playthrough;

// One change to a room's settings file (below "GameData/").
struct Change {
    const char* room;  // the gallery room that reads it
    const char* file;
    const char* section;
    const char* key;    // null: every key of the section taken out
    const char* value;  // what follows "="; null: the key taken out
    std::string line;   // the one line the room tells it in
};

// The change made in the world's copy of the data; false when the file has no such key.
bool make(const PlaythroughWorld& world, const Change& change) {
    bool found = false;
    roomtest::changeSectionKeys(world.home() + "GameData/" + change.file, change.section,
                                [&](const std::string& key, const std::string& rest) -> std::optional<std::string> {
                                    if (change.key != nullptr && key != change.key) return key + rest;
                                    found = true;
                                    if (change.key == nullptr || change.value == nullptr) return std::nullopt;
                                    return key + "=" + change.value;
                                });
    return found;
}

// The changes made, the gallery entered and each changed room played by hand and left: won where
// the rooms `play`, else its moves played all the same and no win. Each change's line told once.
void walkTheGalleryWith(const std::vector<Change>& changes, bool play) {
    PlaythroughWorld world;
    for (const Change& c : changes) ASSERT_TRUE(make(world, c)) << c.file << " [" << c.section << "]";
    std::vector<std::string> rooms;
    for (const Change& c : changes) rooms.push_back(c.room);
    PlaythroughDriver run(world);
    walkTheGalleryRooms(run, rooms, play);
    if (::testing::Test::HasFatalFailure()) return printLogTail(world);
    for (const Change& c : changes) EXPECT_EQ(roomtest::countIn(world.log(), c.line), 1u) << c.line;
    if (::testing::Test::HasFailure()) printLogTail(world);
}

constexpr const char* kSlider = "_Locations/Puzzles/LetterBoxSlider/room.ini";
constexpr const char* kJigsaw = "_Locations/Puzzles/JigsawBluePaper/room.ini";
constexpr const char* kHallway = "_Locations/Puzzles/DormHallway/room.ini";
constexpr const char* kNightHallway = "_Locations/Puzzles/DormHallwayNight/room.ini";
constexpr const char* kLaundry = "_Locations/Puzzles/Dryer/room.ini";

// The line of a prefix given `value` that the room plays on its default `def` for.
std::string prefixLine(const char* cls, const char* room, const char* section, const char* key, const char* value,
                       const char* def) {
    const std::string head = std::string(cls) + ". Room '" + room + "', section [" + section + "] ";
    const std::string tail = std::string(": the room plays on its default '") + def + "'";
    if (*value == '\0') return head + "has no value for key '" + key + "'" + tail;
    return head + "key '" + key + "' = '" + value + "' names no item starting so" + tail;
}

}  // namespace

TEST(GalleryPrefixes, APrefixGivenEmptyOrNamingNoItemPlaysOnTheRoomsOwn) {
    for (const char* value : {"", "ZZ_"}) {
        SCOPED_TRACE(*value == '\0' ? "given empty" : "naming no item");
        std::vector<Change> changes = {
            {"LetterBoxSlider", kSlider, "OPTIONS", "prefix", value,
             prefixLine("LetterBoxSlider", "LetterBoxSlider", "OPTIONS", "prefix", value, "LB_")},
            {"JigsawBluePaper", kJigsaw, "OPTIONS", "prefix", value,
             prefixLine("JigsawBluePaper", "JigsawBluePaper", "OPTIONS", "prefix", value, "PIECE_")},
            {"DormHallway", kHallway, "DoorInfo", "Prefix", value,
             prefixLine("DormHallway", "DormHallway", "DoorInfo", "Prefix", value, "DOOR_")},
            {"DormHallwayNight", kNightHallway, "DoorInfo", "Prefix", value,
             prefixLine("DormHallway", "DormHallwayNight", "DoorInfo", "Prefix", value, "DOOR_")},
            {"Dryer", kLaundry, "DryersSettings", "ItemsPrefix", value,
             prefixLine("Dryer", "Dryer", "DryersSettings", "ItemsPrefix", value, "Dryer")},
        };
        // The laundry's floor with a cell size of no use walks on its own too.
        if (*value != '\0') {
            changes.push_back({"Dryer", kLaundry, "Path", "CellSize", "0",
                               "Dryer. Room 'Dryer', section [Path] key 'CellSize' = '0' kept its default 20"});
        }
        walkTheGalleryWith(changes, true);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(GalleryShortContent, ThePaperOrTheHallwayShortOfWhatItIsPlayedWithCannotBePlayed) {
    const std::string cannot = ": the room cannot be played";
    const std::string paper = "JigsawBluePaper. Room 'JigsawBluePaper', section [ScreenInventaryPair] ";
    const std::string day = "DormHallway. Room 'DormHallway', section [";
    const std::string night = "DormHallway. Room 'DormHallwayNight', section [";
    const std::vector<std::vector<Change>> walks = {
        {
            {"JigsawBluePaper", kJigsaw, "ScreenInventaryPair", nullptr, nullptr, paper + "has no keys" + cannot},
            {"DormHallway", kHallway, "Units", nullptr, nullptr, day + "Units] has no key 'PersStartPos'" + cannot},
            {"DormHallwayNight", kNightHallway, "Path", nullptr, nullptr, night + "Path] has no key 'MapSize'" + cannot},
        },
        {
            {"JigsawBluePaper", kJigsaw, "ScreenInventaryPair", "PIECE_3", nullptr,
             paper + "has no key 'PIECE_3'" + cannot},
            {"DormHallway", kHallway, "Units", "PersStartPos", nullptr,
             day + "Units] has no key 'PersStartPos'" + cannot},
            {"DormHallwayNight", kNightHallway, "Path", "CellSize", "0",
             night + "Path] key 'CellSize' = '0' names no cell size" + cannot},
        },
    };
    for (std::size_t w = 0; w < walks.size(); ++w) {
        SCOPED_TRACE("walk " + std::to_string(w + 1));
        walkTheGalleryWith(walks[w], false);
        if (::testing::Test::HasFatalFailure()) return;
    }
}
