// The campus rooms of the puzzle gallery (the spiders, the honours board, the hallway by day and by
// night, the cadets' questions) walked with each settings section they read left out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "gallery_hands_campus.h"
#include "gallery_missing_sections.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace playthrough {

namespace {

constexpr int kWalkFrames = 3000;

// The door drawn at the item's place clicked, and the walk there watched until `sign` shows.
::testing::AssertionResult walkToDoor(PlaythroughDriver& run, const char* door, const char* sign) {
    if (auto r = clickShownItem(run, door); !r) return r;
    return run.waitUntil(std::string("the walk to ") + door + " and " + sign + " shown",
                         [&] { return run.shownItem(sign) != nullptr; }, kWalkFrames);
}

// By day with no guard on the floor: straight to door 22, which lets the personage out.
::testing::AssertionResult hallwayWithoutItsGuard(PlaythroughDriver& run) {
    if (auto r = walkToDoor(run, "DOOR_22", "GOTO_ROOM22"); !r) return r;
    keepScreen(run, "DormHallway_without_route");
    return ::testing::AssertionSuccess();
}

// By night with no route for anybody: Orvela's warning and her words about Dalvor read as they
// come (he leaves his room unseen between them), then door 50 into his room and back, and door 23.
::testing::AssertionResult nightHallwayWithoutItsGuard(PlaythroughDriver& run) {
    int read = 0;
    if (auto r = run.waitUntil("the warning and the words about Dalvor", [&] {
            if (!spyMain(run).GetInvestigation().IsMessageVisible()) return read == 2;
            if (closeMessage(run)) ++read;
            return false;
        }, kWalkFrames);
        !r) {
        return r;
    }
    run.frames(10);
    keepScreen(run, "DormHallwayNight_without_route");
    if (auto r = walkToDoor(run, "DOOR_50", "GOTO_DALVORROOM"); !r) return r;
    if (auto r = goThrough(run, "GOTO_DALVORROOM", "DormDalvorRoom"); !r) return r;
    if (auto r = goThrough(run, "DOOR_BACK", "DormHallwayNight"); !r) return r;
    if (auto r = run.waitUntil("door 50 shut again", [&] { return run.shownItem("#N_DOOROPEN") == nullptr; }); !r) {
        return r;
    }
    return walkToDoor(run, "DOOR_23", "GOTO_ROOM23");
}

const char* const kSpiders = "_Locations/Puzzles/SpiderSpray/room.ini";
const char* const kBoard = "_Investigations/Demo/HonorsBoard/room_ext.ini";
const char* const kHallway = "_Locations/Puzzles/DormHallway/room.ini";
const char* const kNightHallway = "_Locations/Puzzles/DormHallwayNight/room.ini";
const char* const kQuestions = "_Locations/Puzzles/TheQuestionsGame/room.ini";

}  // namespace

TEST(GalleryMissingSectionsCampus, EveryRoomWithoutEachSection) {
    walkWithoutSections({
        // The spiders: speeds, spray and win sound have defaults; the broods are the room.
        {"SpiderSpray", kSpiders, "SettingsSpiders", true},
        {"SpiderSpray", kSpiders, "SpidersGeneration1", false},
        {"SpiderSpray", kSpiders, "SettingsSpray", true},
        {"SpiderSpray", kSpiders, "Sounds", true},
        // The honours board: its speeds have defaults; its names are the board.
        {"HonorsBoard", kBoard, "OPTION", true},
        {"HonorsBoard", kBoard, "SECTION_1", false},
        // The hallway: without the guard's route nobody patrols, so the way to the door is free.
        {"DormHallway", kHallway, "Path", false},
        {"DormHallway", kHallway, "Font", true, nullptr, hallwayWithoutItsGuard},
        {"DormHallway", kHallway, "DoorInfo", true},
        {"DormHallway", kHallway, "GuardRoute", true},
        {"DormHallway", kHallway, "Units", false},
        {"DormHallwayNight", kNightHallway, "Path", false},
        {"DormHallwayNight", kNightHallway, "Font", true, nullptr, nightHallwayWithoutItsGuard},
        {"DormHallwayNight", kNightHallway, "DoorInfo", true},
        {"DormHallwayNight", kNightHallway, "GuardRoute", true},
        {"DormHallwayNight", kNightHallway, "Units", false},
        // The cadets: their settings have defaults; the panel of questions is the room.
        {"TheQuestionsGame", kQuestions, "Settings", true},
        {"TheQuestionsGame", kQuestions, "Dialog", false},
    });
}

// The sections the campus rooms play on without, there with every key gone or misspelt: each key
// is told and played at the room's own value, and each room is won by its own moves. (The hallway's
// route is left out: a route without its waypoints is a guard without a beat, no default stands in
// for each waypoint, and the walks without sections play it.)
TEST(GalleryMissingSectionsCampus, EveryRoomWithItsSectionsKeysLost) {
    walkWithSectionKeysLost({
        {"SpiderSpray", kSpiders, "SettingsSpiders", true},
        {"SpiderSpray", kSpiders, "SettingsSpray", true},
        {"SpiderSpray", kSpiders, "Sounds", true},
        {"HonorsBoard", kBoard, "OPTION", true},
        {"DormHallway", kHallway, "Font", true},
        {"DormHallway", kHallway, "DoorInfo", true},
        {"DormHallwayNight", kNightHallway, "Font", true},
        {"DormHallwayNight", kNightHallway, "DoorInfo", true},
        {"TheQuestionsGame", kQuestions, "Settings", true},
    });
}

}  // namespace playthrough
