// The speeds, durations and counts of the kitchen's gallery rooms: each key of the committed demo
// given a value that is no number or lies outside the range its room stays winnable in keeps its
// default, said in one line naming the room, the key and the value; a game saved then continues.

#include <gtest/gtest.h>

#include <string>

#include "gallery_puzzle.h"

namespace {

using namespace roomtest;

struct NumberKey {
    const char* room;     // the gallery room, also its class's name in the log
    const char* file;     // below the copied data: "room.ini" of the room or "room_ext.ini" of the case
    const char* setting;  // the line as the demo has it
    const char* key;
    const char* def;      // the default as the line prints it
    const char* below;    // a value under the range (for a speed: above 0, but too slow to win with)
};

const NumberKey kKeys[] = {
    {"AtticPuzzle", "room_ext.ini", "speed=400", "speed", "400", "0.5"},
    {"AtticPuzzle", "room_ext.ini", "speedKachel=150", "speedKachel", "150", "1e-5"},
    {"AtticPuzzle", "room_ext.ini", "signalTimer=1", "signalTimer", "0", "-1"},
    {"AtticPuzzle", "room_ext.ini", "prevRunDelay=0.5", "prevRunDelay", "-1", "-601"},
    {"BowlOfBatter", "room.ini", "BowlItems=2", "BowlItems", "2", "0"},
    {"BowlOfBatter", "room.ini", "ItemsCount1=4", "ItemsCount1", "4", "0"},
    {"BowlOfBatter", "room.ini", "ItemsCount2=3", "ItemsCount2", "3", "-3"},
    {"BowlOfBatter", "room.ini", "ItemGenCount=2", "ItemGenCount", "1", "0"},
    {"ClimbIvyWall", "room.ini", "CellCount=8", "CellCount", "8", "0"},
    {"CoffeeStain", "room.ini", "fallspeed=200", "fallspeed", "100", "1e-5"},
    {"CoffeeStainTable", "room.ini", "staincount=4", "staincount", "4", "0"},
    {"CoffeeStainTable", "room.ini", "dabtowel=2", "dabtowel", "2", "0"},
    {"CoffeeStainTable", "room.ini", "dabstain=3", "dabstain", "0", "-1"},
    {"LaundrySortPuzzle", "room.ini", "ItemsCount=3", "ItemsCount", "3", "0"},
    {"LaundrySortPuzzle", "room.ini", "StartItemSpeed=1.5", "StartItemSpeed", "1", "0"},
    {"LaundrySortPuzzle", "room.ini", "FinalItemSpeed=3", "FinalItemSpeed", "1", "-1"},
    {"LetterBoxSlider", "room.ini", "col=4", "col", "4", "0"},
    {"LetterBoxSlider", "room.ini", "row=5", "row", "5", "0"},
    {"LetterBoxSlider", "room.ini", "speed=8", "speed", "0", "-1"},
    {"MorseCode", "room.ini", "drag=10", "drag", "0", "-1"},
    {"MorseCode", "room.ini", "timed=0.15", "timed", "0", "-0.1"},
    {"MorseCode", "room.ini", "timeu=0.3", "timeu", "0", "-1"},
    {"MorseCode", "room.ini", "timem=0.6", "timem", "0", "-1"},
    {"MorseCode", "room.ini", "timetalk=1.5", "timetalk", "0", "-1"},
    {"MorseCode", "room.ini", "timepause=2.5", "timepause", "0", "-1"},
};

using KitchenRoomNumbersTest = GalleryPuzzleTest;

TEST_F(KitchenRoomNumbersTest, ValuesOutsideTheirRangeKeepTheDefaultWithOneLine) {
    for (const NumberKey& k : kKeys) {
        const std::string file = std::string(k.file) == "room.ini"
                                     ? "_Locations/Puzzles/" + std::string(k.room) + "/room.ini"
                                     : "Inv1/" + std::string(k.room) + "/" + k.file;
        for (const char* value : {k.below, "nan", "12 px", "1e30"}) {
            SCOPED_TRACE(std::string(k.room) + " " + k.key + " = " + value);
            rooms.ClearRooms();
            copyGalleryRoom(k.room);
            changeSetting(file, k.setting, std::string(k.key) + "=" + value);
            log.clear();
            CRoomBase& room = openGallery<CRoomBase>(k.room, false);
            // "<Class>. Room '<room>', section [<S>] key '<K>' = '<V>' kept its default <D>"
            const std::string head = std::string(k.room) + ". Room '" + k.room + "', section [";
            const std::string line =
                std::string("] key '") + k.key + "' = '" + value + "' kept its default " + k.def;
            const std::size_t at = log.find(line);
            ASSERT_NE(at, std::string::npos) << log;
            const std::size_t start = log.rfind(head, at);
            EXPECT_TRUE(start != std::string::npos && log.find('\n', start) > at) << log;
            EXPECT_EQ(log.find(std::string("key '") + k.key + "'", at + line.size()), std::string::npos) << "said once: " << log;
            EXPECT_EQ(room.GetState(), ROOM_ACTIVE);
            if (value == k.below) {
                log.clear();
                expectSaveRoundTrip<CRoomBase>();
                EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
            }
        }
    }
}

}  // namespace
