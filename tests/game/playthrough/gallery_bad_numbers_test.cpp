/*
 * Writes one unplayable value into each listed key of the test world's own copy of the settings
 * files, then enters the puzzle gallery and checks that each room logged the expected line for its
 * key. It then plays every affected room by hand to its win, saves, and continues from the menu to
 * see the record load back. The table `kRoomNumberKeys` drives both steps: its rows pick the files
 * and log lines, and `RoomNumberKey::gallery()` maps rows to the rooms that get played. Every file
 * is rewritten before the `PlaythroughDriver` is made, so the game never sees the original values;
 * the world's log is the only channel the checks read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "gallery_by_hand.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

// The puzzle gallery with every speed, duration and count of its rooms set to a value no room can
// play with: 0, a negative, "nan", "inf", a huge number or text. Each room logs one line naming
// itself, the section, the key and the value and keeps its default (a value read as a name: told as
// naming nothing), and the player still wins it by hand; a save made after the walk continues with
// no room refusing its own record.

namespace {

using namespace playthrough;

// A key of a gallery room's settings: the room's name, its file below "GameData/", the section,
// whether 0 is a value the room plays with (a count of pieces locked from the start, a step), the
// gallery room whose steps play it when that is another (a close-up of it), and, for a key whose
// value the room reads as a name (a list of its tools, an item), what the room's line calls it.
struct RoomNumberKey {
    const char* room;
    const char* file;
    const char* section;
    const char* key;
    // When true, the loop in the test skips "0" for this row and takes the next bad value in turn.
    bool zeroPlays = false;
    // Set only for rows whose room is a close-up played through another gallery room; `gallery()`
    // then answers with this name.
    const char* playedIn = nullptr;
    // Non-null switches `keptDefaultLine` from the "kept its default" phrase to "names no <this
    // text>".
    const char* names = nullptr;

    // For example, the `PresidioBarrack4_Bunks` row answers "PresidioBarrack4". Both
    // `roomsWithKeys` and the final count go through this, so the bunks' key is played and counted
    // under the barrack.
    std::string gallery() const { return playedIn != nullptr ? playedIn : room; }
};

// clang-format off
const RoomNumberKey kRoomNumberKeys[] = {
    {"AtticPuzzle", "_Investigations/Demo/AtticPuzzle/room_ext.ini", "PuzzleBall", "speed"},
    {"AtticPuzzle", "_Investigations/Demo/AtticPuzzle/room_ext.ini", "PuzzleBall", "speedKachel"},
    {"BlueBombardier", "_Investigations/Demo/BlueBombardier/room_ext.ini", "ANIMCHIP", "Delta"},
    {"BlueBombardier", "_Investigations/Demo/BlueBombardier/room_ext.ini", "SNAKE", "Pause"},
    {"BlueBombardier", "_Investigations/Demo/BlueBombardier/room_ext.ini", "STARTFLASH", "SpeedAlpha"},
    {"BlueBombardier", "_Investigations/Demo/BlueBombardier/room_ext.ini", "STARTFLASH", "Delay"},
    {"BlueBombardier", "_Investigations/Demo/BlueBombardier/room_ext.ini", "DEATHDUCKFLASH", "Speed"},
    {"BlueBombardier", "_Investigations/Demo/BlueBombardier/room_ext.ini", "FISH", "Count", true},
    {"BlueBombardier", "_Investigations/Demo/BlueBombardier/room_ext.ini", "FARMER", "Count"},
    {"BlueBombardier", "_Investigations/Demo/BlueBombardier/room_ext.ini", "DUCKLING", "Count"},
    {"BlueBombardier", "_Investigations/Demo/BlueBombardier/room_ext.ini", "MAP", "Width"},
    {"BlueBombardier", "_Investigations/Demo/BlueBombardier/room_ext.ini", "MAP", "Height"},
    {"BlueBombardier", "_Investigations/Demo/BlueBombardier/room_ext.ini", "RENDER", "StartX", true},
    {"BlueBombardier", "_Investigations/Demo/BlueBombardier/room_ext.ini", "RENDER", "StartY", true},
    {"BlueBombardier", "_Investigations/Demo/BlueBombardier/room_ext.ini", "RENDER", "OffsetX", true},
    {"BlueBombardier", "_Investigations/Demo/BlueBombardier/room_ext.ini", "RENDER", "OffsetY", true},
    {"BloodTyping", "_Locations/Puzzles/BloodTyping/room.ini", "SHELF1", "Speed"},
    {"BloodTyping", "_Locations/Puzzles/BloodTyping/room.ini", "SHELF2", "Speed"},
    {"BloodTyping", "_Locations/Puzzles/BloodTyping/room.ini", "SHELF3", "Speed"},
    {"BloodTyping", "_Locations/Puzzles/BloodTyping/room.ini", "SHELF1", "Bottles", true},
    {"BloodTyping", "_Locations/Puzzles/BloodTyping/room.ini", "SHELF2", "Bottles", true},
    {"BloodTyping", "_Locations/Puzzles/BloodTyping/room.ini", "SHELF3", "Bottles", true},
    {"BloodTyping", "_Locations/Puzzles/BloodTyping/room.ini", "Settings", "BottleView"},
    {"BloodTyping", "_Locations/Puzzles/BloodTyping/room.ini", "Settings", "TotalCombo", true},
    {"BloodTyping", "_Locations/Puzzles/BloodTyping/room.ini", "Settings", "TotalCombo2Part", true},
    {"BloodTyping", "_Locations/Puzzles/BloodTyping/room.ini", "ColorSet", "Count"},
    {"BloodTypingInv3", "_Locations/Puzzles/BloodTypingInv3/room.ini", "SHELF1", "Speed"},
    {"BloodTypingInv3", "_Locations/Puzzles/BloodTypingInv3/room.ini", "SHELF2", "Speed"},
    {"BloodTypingInv3", "_Locations/Puzzles/BloodTypingInv3/room.ini", "SHELF3", "Speed"},
    {"BloodTypingInv3", "_Locations/Puzzles/BloodTypingInv3/room.ini", "SHELF1", "Bottles", true},
    {"BloodTypingInv3", "_Locations/Puzzles/BloodTypingInv3/room.ini", "SHELF2", "Bottles", true},
    {"BloodTypingInv3", "_Locations/Puzzles/BloodTypingInv3/room.ini", "SHELF3", "Bottles", true},
    {"BloodTypingInv3", "_Locations/Puzzles/BloodTypingInv3/room.ini", "Settings", "BottleView"},
    {"BloodTypingInv3", "_Locations/Puzzles/BloodTypingInv3/room.ini", "Settings", "TotalCombo", true},
    {"BloodTypingInv3", "_Locations/Puzzles/BloodTypingInv3/room.ini", "Settings", "TotalCombo2Part", true},
    {"BloodTypingInv3", "_Locations/Puzzles/BloodTypingInv3/room.ini", "ColorSet", "Count"},
    {"BowlOfBatter", "_Locations/Puzzles/BowlOfBatter/room.ini", "Settings", "ItemGenCount"},
    {"ClimbIvyWall", "_Locations/Puzzles/ClimbIvyWall/room.ini", "CellOptions", "CellCount"},
    {"CoffeeStain", "_Locations/Puzzles/CoffeeStain/room.ini", "OPTIONS", "fallspeed"},
    {"CoffeeStainTable", "_Locations/Puzzles/CoffeeStainTable/room.ini", "OPTIONS", "staincount"},
    {"CoffeeStainTable", "_Locations/Puzzles/CoffeeStainTable/room.ini", "OPTIONS", "dabtowel"},
    {"CommanderOffice", "_Investigations/Demo/CommanderOffice/room_ext.ini", "ElectroPanel", "SwithersCount"},
    {"Decipher", "_Locations/Puzzles/Decipher/room.ini", "OPTIONS", "rand"},
    {"DormHallway", "_Locations/Puzzles/DormHallway/room.ini", "Units", "PersSpeed"},
    {"DormHallway", "_Locations/Puzzles/DormHallway/room.ini", "Units", "GuardSpeed"},
    {"DormHallway", "_Locations/Puzzles/DormHallway/room.ini", "Units", "DalvorSpeed"},
    {"DormHallwayNight", "_Locations/Puzzles/DormHallwayNight/room.ini", "Units", "PersSpeed"},
    {"DormHallwayNight", "_Locations/Puzzles/DormHallwayNight/room.ini", "Units", "GuardSpeed"},
    {"DormHallwayNight", "_Locations/Puzzles/DormHallwayNight/room.ini", "Units", "DalvorSpeed"},
    {"Dryer", "_Locations/Puzzles/Dryer/room.ini", "DryersSettings", "PercentBlink", true},
    {"Dryer", "_Locations/Puzzles/Dryer/room.ini", "Units", "PersSpeed"},
    {"FixingIntercom", "_Investigations/Demo/FixingIntercom/room_ext.ini", "RoomItems", "Items", false, nullptr, "list of every tool of the intercom"},
    {"HonorsBoard", "_Investigations/Demo/HonorsBoard/room_ext.ini", "OPTION", "SpeedFall"},
    {"HonorsBoard", "_Investigations/Demo/HonorsBoard/room_ext.ini", "OPTION", "SpeedHint"},
    {"IvyWall", "_Investigations/Demo/IvyWall/room_ext.ini", "PIPE", "PipeName", false, nullptr, "item"},
    {"JigsawBluePaper", "_Locations/Puzzles/JigsawBluePaper/room.ini", "OPTIONS", "count"},
    {"JigsawBluePaper", "_Locations/Puzzles/JigsawBluePaper/room.ini", "OPTIONS", "mPiecesToLock", true},
    {"LaundrySortPuzzle", "_Locations/Puzzles/LaundrySortPuzzle/room.ini", "LaundrySortPuzzleSettings", "ItemsCount"},
    {"LaundrySortPuzzle", "_Locations/Puzzles/LaundrySortPuzzle/room.ini", "LaundrySortPuzzleSettings", "StartItemSpeed"},
    {"LetterBoxSlider", "_Locations/Puzzles/LetterBoxSlider/room.ini", "OPTIONS", "col"},
    {"LetterBoxSlider", "_Locations/Puzzles/LetterBoxSlider/room.ini", "OPTIONS", "speed", true},
    {"LockerNumber", "_Investigations/Demo/LockerNumber/room_ext.ini", "CADETS", "CountCadet"},
    {"LockerNumber", "_Investigations/Demo/LockerNumber/room_ext.ini", "CADETS", "ShowTime"},
    {"LockerNumber", "_Investigations/Demo/LockerNumber/room_ext.ini", "CADETS", "Speed"},
    {"Microfiche", "_Locations/Puzzles/Microfiche/room.ini", "Table", "rows"},
    {"Microfiche", "_Locations/Puzzles/Microfiche/room.ini", "Table", "cols"},
    {"Microfiche", "_Locations/Puzzles/Microfiche/room.ini", "Search", "searchCount"},
    {"Microfiche", "_Locations/Puzzles/Microfiche/room.ini", "Proector", "reports"},
    {"Microfiche", "_Locations/Puzzles/Microfiche/room.ini", "Options", "answerscount", true},
    {"Microfiche", "_Locations/Puzzles/Microfiche/room.ini", "Options", "trueanswerscount1"},
    {"Microfiche", "_Locations/Puzzles/Microfiche/room.ini", "Search", "findReports1"},
    {"Microfiche", "_Locations/Puzzles/Microfiche/room.ini", "Search", "findReports2"},
    {"MicroficheNotes", "_Locations/Puzzles/MicroficheNotes/room.ini", "Table", "rows"},
    {"MicroficheNotes", "_Locations/Puzzles/MicroficheNotes/room.ini", "Proector", "reports"},
    {"MicroficheNotes", "_Locations/Puzzles/MicroficheNotes/room.ini", "Options", "trueanswerscount2"},
    {"MicroficheNotes", "_Locations/Puzzles/MicroficheNotes/room.ini", "Search", "findReports1"},
    {"MorseCode", "_Locations/Puzzles/MorseCode/room.ini", "TAP", "timed", true},
    {"MorseCode", "_Locations/Puzzles/MorseCode/room.ini", "TALK", "timetalk", true},
    {"MorseCode", "_Locations/Puzzles/MorseCode/room.ini", "PENCIL", "clik", true},
    {"MorseQuestionAnagram", "_Locations/Puzzles/MorseQuestionAnagram/room.ini", "OPTIONS", "timefly", true},
    {"PresidioBarrack4_Bunks", "_Locations/Puzzles/PresidioBarrack4_Bunks/room.ini", "Settings", "BunksCount", false, "PresidioBarrack4"},
    {"RestoreName", "_Locations/Puzzles/RestoreName/room.ini", "RestoreName", "MarkerSaturation"},
    {"RestoreName", "_Locations/Puzzles/RestoreName/room.ini", "Sounds", "PauseToStopDrawSound", true},
    {"SecretDrawer", "_Locations/Puzzles/SecretDrawer/room.ini", "OPTIONS", "downspeed", true},
    {"SecretDrawer", "_Locations/Puzzles/SecretDrawer/room.ini", "OPTIONS", "countros"},
    {"SecretDrawer", "_Locations/Puzzles/SecretDrawer/room.ini", "OPTIONS", "counttools", true},
    {"SelectNames", "_Investigations/Demo/SelectNames/room_ext.ini", "MAIN", "Names"},
    {"ShredderSwap", "_Locations/Puzzles/ShredderSwap/room.ini", "OPTIONS", "count"},
    {"ShredderSwap", "_Locations/Puzzles/ShredderSwap/room.ini", "OPTIONS", "speed"},
    {"ShredderSwap", "_Locations/Puzzles/ShredderSwap/room.ini", "OPTIONS", "dspeed", true},
    {"SortBalls", "_Locations/Puzzles/SortBalls/room.ini", "Settings", "TimeForThinking"},
    {"SortBalls", "_Locations/Puzzles/SortBalls/room.ini", "Settings", "BallCountIfBloodyNotKeep", true},
    {"SortBalls", "_Locations/Puzzles/SortBalls/room.ini", "Settings", "CountBalls"},
    {"SpiderSpray", "_Locations/Puzzles/SpiderSpray/room.ini", "SettingsSpiders", "SpeedOfSpidersOnWebUp"},
    {"SpiderSpray", "_Locations/Puzzles/SpiderSpray/room.ini", "SettingsSpiders", "SpeedOfSpidersOnWebDown"},
    {"SpiderSpray", "_Locations/Puzzles/SpiderSpray/room.ini", "SettingsSpray", "DRadiusSpray", true},
    {"SpiderSpray", "_Locations/Puzzles/SpiderSpray/room.ini", "SpidersGeneration1", "Spiders", true},
    {"SpiderSpray", "_Locations/Puzzles/SpiderSpray/room.ini", "SpidersGeneration1", "SpidersWeb", true},
    {"SpiderSpray", "_Locations/Puzzles/SpiderSpray/room.ini", "SpidersGeneration2", "Spiders", true},
    {"SpiderSpray", "_Locations/Puzzles/SpiderSpray/room.ini", "SpidersGeneration2", "SpidersWeb", true},
    {"SpiderSpray", "_Locations/Puzzles/SpiderSpray/room.ini", "SpidersGeneration3", "Spiders", true},
    {"SpiderSpray", "_Locations/Puzzles/SpiderSpray/room.ini", "SpidersGeneration3", "SpidersWeb", true},
    {"TheQuestionsGame", "_Locations/Puzzles/TheQuestionsGame/room.ini", "Settings", "WaitAfterRequest", true},
    {"TheQuestionsGame", "_Locations/Puzzles/TheQuestionsGame/room.ini", "Settings", "CadetsCount"},
    {"VideoPuzzle", "_Locations/Puzzles/VideoPuzzle/room.ini", "TapeSettings", "TapeCount"},
    {"VideoPuzzle", "_Locations/Puzzles/VideoPuzzle/room.ini", "TapeSettings", "SlotCount"},
    {"VideoPuzzle", "_Locations/Puzzles/VideoPuzzle/room.ini", "TapeSettings", "FrameCount"},
    {"VideoPuzzle", "_Locations/Puzzles/VideoPuzzle/room.ini", "TapeSettings", "FrameBest", true},
    {"VideoPuzzle", "_Locations/Puzzles/VideoPuzzle/room.ini", "TapeSettings", "TapesHGroups", true},
};
// clang-format on

// Taken in turn, so that neighbouring keys of a room get different values.
const char* const kBadValues[] = {"0", "-10", "nan", "inf", "2147483647", "abc"};

// Reads the whole file byte for byte, with no line-ending translation. A file that cannot be
// opened yields an empty string, which `setKey` then reports as having no section.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets `key` of `[section]` in a settings file to `value`: the key's line is replaced where the
// section has it, else the line is added right below the section's header.
::testing::AssertionResult setKey(const std::string& path, const std::string& section, const std::string& key,
                                  const std::string& value) {
    std::istringstream in(readText(path));
    std::string out;
    bool inSection = false;
    bool done = false;
    for (std::string line; std::getline(in, line);) {
        // Drops a trailing CR so CRLF files match too. The rewritten file is joined with "\n", so
        // CRLF endings become LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The part after ';' is dropped only for matching. Untouched lines are written back whole,
        // comment included.
        std::string trimmed = line.substr(0, line.find(';'));
        while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
        const std::size_t lead = trimmed.find_first_not_of(" \t");
        trimmed = lead == std::string::npos ? std::string() : trimmed.substr(lead);
        // A header line ends the previous section. If that was the target and the key was not met,
        // the key is appended before this header, as the section's last line.
        if (!trimmed.empty() && trimmed.front() == '[') {
            if (inSection && !done) {
                out += key + "=" + value + "\n";
                done = true;
            }
            // The header must match exactly once trimmed, case included; spaces inside the
            // brackets are not ignored. Once `done` is set, a second copy of the section is left
            // as it is.
            inSection = trimmed == "[" + section + "]";
            out += line + "\n";
            continue;
        }
        const std::size_t eq = trimmed.find('=');
        // Only the first occurrence of the key in the section is replaced. Later duplicates are
        // copied unchanged because `done` is already true.
        if (inSection && !done && eq != std::string::npos) {
            std::string name = trimmed.substr(0, eq);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
            // The key name is compared case-sensitively, after trimming both its leading and
            // trailing blanks.
            if (name == key) {
                out += key + "=" + value + "\n";
                done = true;
                continue;
            }
        }
        out += line + "\n";
    }
    // The target section runs to the end of the file, so the key goes on the file's last line.
    if (inSection && !done) {
        out += key + "=" + value + "\n";
        done = true;
    }
    // No matching header means nothing is written, and the file stays as it was.
    if (!done) return ::testing::AssertionFailure() << path << " has no [" << section << "]";
    // Overwrites the file in place with the rebuilt text.
    std::ofstream(path, std::ios::binary) << out;
    return ::testing::AssertionSuccess();
}

// The line a row's room tells its bad value in, up to its default ("<Class>. " before it,
// " <default>" after it); for a name, up to what the room calls it (": <outcome>" after it).
std::string keptDefaultLine(const RoomNumberKey& row, const std::string& value) {
    // Example: the `BlueBombardier` `[RENDER]` `StartX` row with value "-10" gives "Room
    // 'BlueBombardier', section [RENDER] key 'StartX' = '-10' kept its default". The
    // `FixingIntercom` row ends instead with "' names no list of every tool of the intercom".
    return std::string("Room '") + row.room + "', section [" + row.section + "] key '" + row.key + "' = '" + value +
           (row.names != nullptr ? std::string("' names no ") + row.names : std::string("' kept its default"));
}

// The gallery's rooms that have a key in the table, in the order a player walks the gallery.
std::vector<HandPlayedRoom> roomsWithKeys() {
    // Each gallery room is kept at most once, however many rows name it, and in
    // `handPlayedGallery` order. Rows are matched through `gallery()`, so a close-up's row brings
    // in its host room.
    std::vector<HandPlayedRoom> rooms;
    for (const HandPlayedRoom& room : handPlayedGallery()) {
        if (std::any_of(std::begin(kRoomNumberKeys), std::end(kRoomNumberKeys),
                        [&](const RoomNumberKey& row) { return row.gallery() == room.room; })) {
            rooms.push_back(room);
        }
    }
    return rooms;
}

TEST(GalleryBadNumbers, EveryRoomKeepsItsDefaultsAndIsWonByHand) {
    PlaythroughWorld world;
    std::vector<std::string> expected;
    // One counter is shared by all rows, so values cycle across room boundaries. A `zeroPlays` row
    // that lands on "0" uses two turns. Trace: `RENDER` `StartX` gets turn 12, which is "0"; it
    // moves on to turn 13, "-10", and `StartY` then gets turn 14, "nan".
    std::size_t turn = 0;
    for (const RoomNumberKey& row : kRoomNumberKeys) {
        std::string value = kBadValues[turn++ % std::size(kBadValues)];
        if (row.zeroPlays && value == "0") value = kBadValues[turn++ % std::size(kBadValues)];
        // Each row edits the world's home copy under "GameData/". A missing section stops the test
        // before any game is started.
        ASSERT_TRUE(setKey(world.home() + "GameData/" + row.file, row.section, row.key, value));
        expected.push_back(keptDefaultLine(row, value));
    }

    // The driver is made only after every file has been changed, so the values the rooms load are
    // the bad ones.
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    // Every expected line is checked once the gallery is entered, before any room is played. Each
    // is reported separately so all missing lines show.
    for (const std::string& line : expected) EXPECT_TRUE(logged(world, line.c_str())) << line;

    const std::vector<HandPlayedRoom> rooms = roomsWithKeys();
    std::size_t played = 0;
    // Rooms are walked in gallery order. The first room that cannot be entered, played, won or
    // left stops the test, leaving later rooms unplayed.
    for (const HandPlayedRoom& room : rooms) {
        SCOPED_TRACE(room.room);
        ASSERT_TRUE(intoTheRoom(run, room));
        // The room's own hand-played steps run against the defaults the room kept. On failure, the
        // items on screen are printed.
        ASSERT_TRUE(room.moves(run)) << shownItems(run);
        ASSERT_TRUE(room.won(run));
        ASSERT_TRUE(closeMessage(run));
        ASSERT_TRUE(backToTheHub(run, room));
        ++played;
    }
    // Every room of the table is a room of the gallery.
    std::set<std::string> named;
    // The set merges rows that share a gallery room, so its size is the number of distinct rooms.
    // It equals `played` only when every such room was found in the gallery and won.
    for (const RoomNumberKey& row : kRoomNumberKeys) named.insert(row.gallery());
    EXPECT_EQ(played, named.size());

    // Every room's record, saved after its win, is taken back by the room.
    ASSERT_TRUE(saveAndExit(run));
    // Marks where the log stood, so the checks below look only at lines written after continuing.
    const std::size_t logFrom = world.log().size();
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
    // Continuing rather than starting anew shows the save was taken up at all.
    EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_CONTINUE);
    // No room may reject its block of the save; the new part of the log is printed if one does.
    EXPECT_EQ(world.log().find("bad save block", logFrom), std::string::npos) << world.log().substr(logFrom);
    EXPECT_TRUE(errorLines(world.log(), {"kept its default"}).empty())
        << ::testing::PrintToString(errorLines(world.log(), {"kept its default"}));
    // On any failure, including non-fatal ones above, the log's tail is printed for diagnosis.
    if (HasFailure()) printLogTail(world);
}

}  // namespace
