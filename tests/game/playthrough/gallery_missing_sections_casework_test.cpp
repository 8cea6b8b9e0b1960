// The casework rooms of the gallery without each settings section they read: the cipher, the two
// case tables, the secret drawer, the ball baskets, the ivy wall, the shredded note and the torn
// paper. A room that plays on its defaults is won by hand; one whose section is its content (the
// cipher's letters and codes, a case table's items and evidence, the paper's scraps) is entered,
// clicked at and left, unwon. A section a room plays on without, there but emptied or with its keys
// misspelt, plays as if it were left out, each key told.

#include <gtest/gtest.h>

#include <string>

#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "gallery_by_hand.h"
#include "gallery_missing_sections.h"
#include "items/CSpyItem.h"
#include "playthrough_steps.h"
#include "screen_reading_b.h"

namespace playthrough {
namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

constexpr const char* kRooms = "_Locations/Puzzles/";
constexpr const char* kCase = "_Investigations/Demo/";

// The gallery's own steps for a room of this group.
const HandPlayedRoom& handsOf(const std::string& room) {
    for (const HandPlayedRoom& row : handPlayedCasework()) {
        if (room == row.room) return row;
    }
    ADD_FAILURE() << "the gallery has no steps for " << room;
    static const HandPlayedRoom none{};
    return none;
}

// The shredded note played without its pairs: the strips are swapped home as in the gallery, while
// the shreds the player brought stay in the inventory. The win: the whole note shows over strips
// that all look locked, and Solve is no longer offered.
AssertionResult noteWholeWithTheShredsKept(PlaythroughDriver& run) {
    if (run.shownItem("WIN_NOTE") == nullptr) return AssertionFailure() << "no whole note";
    for (int n = 1; n <= 6; ++n) {
        const std::string strip = "STRIP" + std::to_string(n);
        const CSpyItem* shown = run.shownItem(strip);
        if (shown == nullptr || !lockedLook(*shown)) return AssertionFailure() << strip << " does not look locked";
    }
    CPersonage* personage = currentPersonage(run);
    for (int n = 1; n <= 6; ++n) {
        const std::string shred = "SHRED_" + std::to_string(n);
        if (personage == nullptr || !personage->GetInventory().HasItem(shred)) {
            return AssertionFailure() << shred << " left the inventory without its pair";
        }
    }
    return solveGone(run);
}

const std::string decipher = std::string(kRooms) + "Decipher/room.ini";
const std::string sheriff = std::string(kCase) + "MakeCaseSheriff/room_ext.ini";
const std::string tarrow = std::string(kCase) + "MakeCaseTarrow/room_ext.ini";
const std::string drawer = std::string(kRooms) + "SecretDrawer/room.ini";
const std::string balls = std::string(kRooms) + "SortBalls/room.ini";
const std::string ivy = std::string(kCase) + "IvyWall/room_ext.ini";
const std::string shredder = std::string(kRooms) + "ShredderSwap/room.ini";
const std::string paper = std::string(kRooms) + "JigsawBluePaper/room.ini";

TEST(GalleryMissingSectionsCasework, EveryRoomWithoutEachSection) {
    walkWithoutSections({
        // The win plate "WIN"; each key takes the tile items in their order.
        {"Decipher", decipher.c_str(), "OPTIONS", true},
        {"Decipher", decipher.c_str(), "TEXT", false},
        {"MakeCaseSheriff", sheriff.c_str(), "RoomItems", false},
        {"MakeCaseSheriff", sheriff.c_str(), "EqualItems", false},
        {"MakeCaseTarrow", tarrow.c_str(), "RoomItems", false},
        {"MakeCaseTarrow", tarrow.c_str(), "EqualItems", false},
        // Every panel and tool the drawer has, the plate dropping from rest; "OPEN_DRAWER", "TRAY".
        {"SecretDrawer", drawer.c_str(), "OPTIONS", true},
        {"SecretDrawer", drawer.c_str(), "SOUND", true},
        // Three balls before the bloody one, no step back, four seconds a ball; a silent win.
        {"SortBalls", balls.c_str(), "Settings", true},
        {"SortBalls", balls.c_str(), "Sounds", true},
        {"IvyWall", ivy.c_str(), "PIPE", true},
        // The strips "STRIP<n>", the whole note "WIN_NOTE"; without the pairs the shreds stay carried.
        {"ShredderSwap", shredder.c_str(), "OPTIONS", true, nullptr, handsOf("ShredderSwap").moves, noteWholeWithTheShredsKept},
        {"ShredderSwap", shredder.c_str(), "ScreenInventaryPair", true},
        // The pieces "PIECE_<n>", none locked at the first entry: every scrap is laid by hand.
        {"JigsawBluePaper", paper.c_str(), "OPTIONS", true},
        {"JigsawBluePaper", paper.c_str(), "ScreenInventaryPair", false},
    });
}

TEST(GalleryMissingSectionsCasework, EveryRoomWithTheKeysOfEachSectionLost) {
    walkWithSectionKeysLost({
        // The win plate "WIN"; each key takes the tile items in their order.
        {"Decipher", decipher.c_str(), "OPTIONS", true},
        // A table item's rules left out are no rules: the case is laid all the same.
        {"MakeCaseSheriff", sheriff.c_str(), "PHONE", true},
        {"MakeCaseSheriff", sheriff.c_str(), "LETTER", true},
        {"MakeCaseTarrow", tarrow.c_str(), "NOTE", true},
        {"MakeCaseTarrow", tarrow.c_str(), "NEWSPAPER", true},
        // Every panel and tool the drawer has, the plate dropping from rest; "OPEN_DRAWER", "TRAY".
        {"SecretDrawer", drawer.c_str(), "OPTIONS", true},
        // Three balls before the bloody one, no step back, four seconds a ball; a silent win.
        {"SortBalls", balls.c_str(), "Settings", true},
        {"SortBalls", balls.c_str(), "Sounds", true},
        {"IvyWall", ivy.c_str(), "PIPE", true},
        // The strips "STRIP<n>", the whole note "WIN_NOTE", the shipped speeds.
        {"ShredderSwap", shredder.c_str(), "OPTIONS", true},
        // The pieces "PIECE_<n>", none locked at the first entry: every scrap is laid by hand.
        {"JigsawBluePaper", paper.c_str(), "OPTIONS", true},
    });
}

}  // namespace
}  // namespace playthrough
