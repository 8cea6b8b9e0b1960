// Values that name an item given empty or naming no item, played: the cipher's and the Morse room's
// win item and the barrack's bunks in the puzzle gallery, the shelf's cup and mugs in the story's
// hall, and what Quenna puts where in Hestry-Vane. Each is told in one line naming the room, the
// section, the key and the value; a value with a default plays on it and the room is won by hand,
// while Hestry-Vane without what is put where is told it cannot be played and shows nothing for the
// book put on its place.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../Rooms/Puzzles/settings_text.h"
#include "Investigation/CInvestigation.h"
#include "gallery_walks.h"
#include "items/CSpyItem.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "screen_reading.h"

namespace {

using namespace playthrough;

// A key of a room's settings file (below "GameData/") given another value.
struct NamedValue {
    const char* room;     // the room that reads it
    const char* cls;      // its class
    const char* file;
    const char* section;
    const char* key;
    const char* value;    // what follows "="
    const char* def;      // what the room plays on
    const char* what = "item of the room";  // what the value names
};

// The value written in place of the key's; false when the section has no such key.
bool giveValue(const PlaythroughWorld& world, const NamedValue& row) {
    bool found = false;
    roomtest::changeSectionKeys(world.home() + "GameData/" + row.file, row.section,
                                [&](const std::string& key, const std::string& rest) {
                                    if (key != row.key) return std::optional<std::string>(key + rest);
                                    found = true;
                                    return std::optional<std::string>(key + "=" + row.value);
                                });
    return found;
}

// The one line a row is told in.
std::string lineOf(const NamedValue& row) {
    const std::string head = std::string(row.cls) + ". Room '" + row.room + "', section [" + row.section + "] ";
    const std::string tail = std::string(": the room plays on its default '") + row.def + "'";
    if (*row.value == '\0') return head + "has no value for key '" + row.key + "'" + tail;
    return head + "key '" + row.key + "' = '" + row.value + "' names no " + row.what + tail;
}

// ---- the puzzle gallery

// The rows' values given, the gallery entered and each row's room played by hand to its win and
// left; each row's line told once.
void walkTheGalleryWith(const std::vector<NamedValue>& rows) {
    PlaythroughWorld world;
    for (const NamedValue& row : rows) ASSERT_TRUE(giveValue(world, row)) << row.file << " " << row.key;
    std::vector<std::string> rooms;
    for (const NamedValue& row : rows) rooms.push_back(row.room);
    PlaythroughDriver run(world);
    std::size_t walked = 0;
    walkTheGalleryRooms(run, rooms, true, &walked);
    if (::testing::Test::HasFatalFailure()) return printLogTail(world);
    EXPECT_EQ(walked, rows.size());
    for (const NamedValue& row : rows) EXPECT_EQ(roomtest::countIn(world.log(), lineOf(row)), 1u) << lineOf(row);
    if (::testing::Test::HasFailure()) printLogTail(world);
}

// The bunks the barrack plays on, told as its section's default is written.
constexpr const char* kBunks = "BUNK_1, BUNK_2, BUNK_3, BUNK_4";

}  // namespace

TEST(GalleryNamedValues, AWinItemOrTheBunksGivenEmptyOrNamingNoItemPlayOnTheirDefaults) {
    const struct {
        const char* what;
        const char* win;
        const char* bunks;
        const char* bunksDef;
    } walks[] = {{"given empty", "", "", kBunks}, {"naming no item", "WNI", "BUNKS", kBunks}};
    for (const auto& w : walks) {
        SCOPED_TRACE(w.what);
        walkTheGalleryWith({
            {"Decipher", "Decipher", "_Locations/Puzzles/Decipher/room.ini", "OPTIONS", "winitem", w.win, "WIN"},
            {"MorseCode", "MorseCode", "_Locations/Puzzles/MorseCode/room.ini", "OPTIONS", "winitem", w.win,
             "WIN_MORSE"},
            {"PresidioBarrack4", "PresidioBarrack4", "_Locations/Puzzles/PresidioBarrack4/room.ini", "Settings",
             "BunkItems", w.bunks, w.bunksDef},
        });
    }
}

// ---- the story: the shelf's close-up in the hall, Hestry-Vane

namespace {

constexpr const char* kShelf = "_Investigations/Demo/ShelfCU/room_ext.ini";
constexpr const char* kHestryVane = "_Investigations/Demo/Hestry-Vane/room_ext.ini";

// This file's way into the hall stops at the desk once the bell is rung: its switches set and its
// lens taken, the lens being what Quenna's call later takes over.
void takeTheDeskLens(PlaythroughDriver& run) {
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(enterByItem(run, "Desk", "DeskCU")) << shownItems(run);
    for (const char* name : {"SwitchA", "SwitchB"}) {
        ASSERT_TRUE(closeMessage(run));
        ASSERT_TRUE(clickShownItem(run, name));
    }
    ASSERT_TRUE(closeMessage(run));
    run.frames(3);
    ASSERT_TRUE(clickShownItem(run, "Lens"));
    ASSERT_TRUE(run.waitUntil("the lens's pick dialog",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_PICK_ITEM); }));
    ASSERT_TRUE(run.clickWidget("PickItem/Continue"));
    ASSERT_TRUE(waitForPlayIn(run, "DeskCU"));
    ASSERT_TRUE(enterByButton(run, "BackBtnPanel/Back", "Study"));
}

// The shelf's close-up won by hand: the cup taken and held over each mug until the mug shows full,
// the cup back home; then back in the hall.
void fillTheMugs(PlaythroughDriver& run) {
    intoTheShelf(run);
    if (::testing::Test::HasFatalFailure()) return;
    takeTheCup(run);
    if (::testing::Test::HasFatalFailure()) return;
    for (const char* name : {"MugA", "MugB"}) {
        const CSpyItem* mug = run.shownItem(name);
        ASSERT_NE(mug, nullptr) << shownItems(run);
        fillTheMug(run, drawnRect(*mug), name);
    }
    EXPECT_NE(run.shownItem("Cup"), nullptr) << "the cup goes home with both mugs full; " << shownItems(run);
    ASSERT_TRUE(enterByButton(run, "BackBtnPanel/Back", "Hall"));
}

// The hall's search finished, the map, Quenna's call, and her talk with the detective in
// Hestry-Vane, which then plays.
void intoHestryVane(PlaythroughDriver& run) {
    pickTheHallBut(run);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(run.waitUntil("the search finished",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_SEARCH_FINISH); }))
        << shownItems(run);
    ASSERT_TRUE(run.clickWidget("SearchFinish/Ok"));
    ASSERT_TRUE(run.waitUntil("the phone call", [&] { return inInvestigationState(run, CInvestigation::STATE_PHONE); }));
    ASSERT_TRUE(readThrough(run, "PhoneRing/Continue", CInvestigation::STATE_PHONE));
    ASSERT_TRUE(run.waitUntil("the help on Quenna",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_HELP_PERS); }));
    ASSERT_TRUE(readThrough(run, "PersonagesHelp/Continue", CInvestigation::STATE_HELP_PERS));
    ASSERT_TRUE(run.waitUntil("the map for Quenna",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_GLOBAL_MAP); }));
    ASSERT_TRUE(clickShownItem(run, "LOC_HESTRY"));
    ASSERT_TRUE(run.waitUntil("the talk in Hestry-Vane", [&] {
        return inInvestigationState(run, CInvestigation::STATE_PERSONAGES_DIALOG);
    }));
    for (int phrase = 0; phrase < 12 && inInvestigationState(run, CInvestigation::STATE_PERSONAGES_DIALOG); ++phrase) {
        run.clickAt(600, 300);
    }
    ASSERT_TRUE(playOnClosingTips(run, "Hestry-Vane"));
}

// The vase and the book each taken and clicked on its place, as the story asks; the portrait the
// book's return shows does not come, and the place is not finished.
void putBackWithoutTheBooksRecord(PlaythroughDriver& run) {
    for (const auto& [item, spot] : {std::pair{"Vase", "VaseSpot"}, std::pair{"Book", "BookSpot"}}) {
        ASSERT_TRUE(closeMessage(run));
        ASSERT_TRUE(clickShownItem(run, item));
        ASSERT_TRUE(run.waitUntil(std::string(item) + " on the mouse", [&] { return carrying(run, item); }))
            << shownItems(run);
        ASSERT_TRUE(clickShownItem(run, spot));
        run.frames(25);
    }
    // A carried book that has nowhere to go goes home by a right click.
    if (carrying(run, "Book")) {
        run.rightClickAt(600, 300);
        ASSERT_TRUE(run.waitUntil("the book put down", [&] { return !carrying(run, "Book"); }));
    }
    ASSERT_TRUE(closeMessage(run));
    run.frames(50);
    EXPECT_EQ(run.shownItem("Portrait"), nullptr) << shownItems(run);
    EXPECT_FALSE(inInvestigationState(run, CInvestigation::STATE_LOCATION_FINISH));
    EXPECT_TRUE(inRoom(run, "Hestry-Vane")) << shownItems(run);
}

// Quenna's [ApplyItems] as a walk leaves it.
enum class ApplyDamage { BookGivenEmpty, Emptied, Junk };

}  // namespace

// Each walk: shelf values of `shelf` given, Hestry-Vane's [ApplyItems] damaged; the shelf is won on
// its defaults, each line told once, and Hestry-Vane, told it cannot be played, shows no portrait.
TEST(StoryNamedValues, TheShelfPlaysOnItsDefaultsAndHestryVaneWithoutItsRecordsIsTold) {
    const char* const kCannot = ": the room cannot be played";
    const struct {
        const char* what;
        std::vector<NamedValue> shelf;
        ApplyDamage damage;
        std::string line;
    } walks[] = {
        {"the cup and the book given empty",
         {{"ShelfCU", "CoffeRoom", kShelf, "Settings", "CoffeCup", "", "Cup"}},
         ApplyDamage::BookGivenEmpty,
         std::string("PutItemsRoom. Room 'Hestry-Vane', section [ApplyItems] has no value for key 'Book'") + kCannot},
        {"the mugs given empty, the book's section emptied",
         {{"ShelfCU", "CoffeRoom", kShelf, "Settings", "CupGroupName", "", "Mugs"}},
         ApplyDamage::Emptied,
         std::string("PutItemsRoom. Room 'Hestry-Vane', section [ApplyItems] has no keys") + kCannot},
        {"the cup and the mugs naming nothing, junk for the book",
         {{"ShelfCU", "CoffeRoom", kShelf, "Settings", "CoffeCup", "Cupp", "Cup"},
          {"ShelfCU", "CoffeRoom", kShelf, "Settings", "CupGroupName", "Mug", "Mugs", "item group"}},
         ApplyDamage::Junk,
         std::string("PutItemsRoom. Room 'Hestry-Vane', section [ApplyItems] key 'Bok%' names no item of the room") + kCannot},
    };
    for (const auto& w : walks) {
        SCOPED_TRACE(w.what);
        PlaythroughWorld world;
        for (const NamedValue& row : w.shelf) ASSERT_TRUE(giveValue(world, row)) << row.key;
        const std::vector<std::string> keys = roomtest::changeSectionKeys(
            world.home() + "GameData/" + kHestryVane, "ApplyItems",
            [&](const std::string& key, const std::string& rest) -> std::optional<std::string> {
                switch (w.damage) {
                    case ApplyDamage::BookGivenEmpty: return key + " =";
                    case ApplyDamage::Emptied: return std::nullopt;
                    case ApplyDamage::Junk: return std::string("Bok%") + rest;
                }
                return key + rest;
            });
        ASSERT_EQ(keys, std::vector<std::string>{"Book"});
        PlaythroughDriver run(world);
        intoTheHall(run, {.inTheStudy = takeTheDeskLens});
        if (HasFatalFailure()) return printLogTail(world);
        fillTheMugs(run);
        if (HasFatalFailure()) return printLogTail(world);
        intoHestryVane(run);
        if (HasFatalFailure()) return printLogTail(world);
        putBackWithoutTheBooksRecord(run);
        if (HasFatalFailure()) return printLogTail(world);
        for (const NamedValue& row : w.shelf) EXPECT_EQ(roomtest::countIn(world.log(), lineOf(row)), 1u) << lineOf(row);
        EXPECT_EQ(roomtest::countIn(world.log(), w.line), 1u) << w.line;
        EXPECT_EQ(roomtest::countIn(world.log(), "Room 'Hestry-Vane', section [ApplyItems]"), 1u);
        if (HasFailure()) printLogTail(world);
    }
}
