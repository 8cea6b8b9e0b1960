// The demo investigation "Demo" loads through the game's own readers with no complaint: every
// room (with the two common rooms), the personages and their task scripts, and the events; and
// what the files name resolves: door targets, the start room and evidence box, event locations,
// jumps, item conditions, texts, task lines and pictures (the lint's checks, demo_lint.h).
#include <gtest/gtest.h>

#include <vector>

#include "Personages/CPersonage.h"
#include "Rooms/Base/CRoomBase.h"
#include "demo_lint.h"

namespace {

using demolint::InvestigationWorld;
using demolint::Problems;

// The demo's puzzle rooms, each hung in the gallery: its plaques (entrances from the hub), its
// personages' task scripts and the doors of its own (exits to other rooms). One row a room.
struct PuzzleRoom {
    const char* name;
    int plaques;
    int scripts;
    int doors = 0;
};
const std::vector<PuzzleRoom> kPuzzleRooms = {
    {"BowlOfBatter", 1, 2},
    {"ClimbIvyWall", 1, 2},
    {"CoffeeStain", 1, 2},
    {"CoffeeStainTable", 1, 2},
    {"LetterBoxSlider", 1, 2},
    {"LaundrySortPuzzle", 1, 2},
    {"MorseCode", 1, 2},
    {"AtticPuzzle", 1, 2},
    {"FlowerNameMatch", 1, 2},
    {"FixingIntercom", 1, 2},
    {"Decipher", 1, 2},
    {"LockerNumber", 1, 2},
    {"MakeCaseSheriff", 1, 2},
    {"MakeCaseTarrow", 1, 2},
    {"SelectNames", 1, 2},
    {"SecretDrawer", 1, 2},
    {"TheQuestionsGame", 1, 2},
    {"MorseQuestionAnagram", 1, 2},
    {"HonorsBoard", 1, 2},
    {"SortBalls", 1, 2},
    {"IvyWall", 1, 2},
    {"UnlockingTrunk", 1, 2},
    {"BlueBombardier", 1, 2},
    {"ShredderSwap", 1, 2},
    {"PickingLock", 1, 2},
    {"PresidioBarrack4", 1, 2},
    {"PresidioBarrack4_Bunks", 4, 2},
    {"SpiderSpray", 1, 2},
    {"CommanderOffice", 1, 2},
    {"Microfiche", 1, 2},
    {"MicroficheNotes", 1, 2},
    {"JigsawBluePaper", 1, 2},
    {"BloodTyping", 1, 2},
    {"BloodTypingInv3", 1, 2},
    {"VideoPuzzle", 1, 2},
    {"DormHallway", 1, 2, 3},
    {"DormHallwayNight", 1, 2, 3},
    {"DormDalvorRoom", 0, 2, 1},
    {"RestoreName", 1, 2},
    {"Dryer", 1, 2},
};

TEST(DemoInvestigation, LoadsWithoutAMiss) {
    InvestigationWorld world(demolint::committedDemo());
    world.load();
    EXPECT_EQ(world.problems, Problems{});
    EXPECT_EQ(demolint::missLines(world.log), Problems{});
    // Every room of the story is there and initialised, with its own background.
    std::vector<const char*> rooms = {"GlobalMap", "InvCards", "EvidenceBox", "Study", "DeskCU", "Hall",
                                      "ShelfCU", "Hestry-Vane", "PuzzleGallery"};
    for (const PuzzleRoom& puzzle : kPuzzleRooms) rooms.push_back(puzzle.name);
    for (const char* name : rooms) {
        SCOPED_TRACE(name);
        CRoomBase* room = world.rooms.GetRoom(name);
        ASSERT_NE(room, nullptr);
        EXPECT_TRUE(room->HasBackground());
        EXPECT_GT(room->GetItemManager().GetItemCount(), 0u);
    }
    // The desk close-up is smaller than the room area, so the investigation frames it.
    EXPECT_LT(world.rooms.GetRoom("DeskCU")->GetViewRect().width, 845);
    EXPECT_EQ(world.events.GetEventCount(), 22u);
    ASSERT_NE(world.personages.GetPersonage("Detective"), nullptr);
    ASSERT_NE(world.personages.GetPersonage("Quenna"), nullptr);
    ASSERT_NE(world.personages.GetCurrentPersonage(), nullptr);
    EXPECT_EQ(world.personages.GetCurrentPersonage()->GetName(), "Detective");
}

TEST(DemoInvestigation, NamesResolve) {
    InvestigationWorld world(demolint::committedDemo());
    world.load();
    ASSERT_EQ(world.problems, Problems{});
    demolint::ReferenceCounts counts;
    EXPECT_EQ(demolint::investigationReferences(world, &counts), Problems{});
    // The check saw the whole story: seven doors and close-up entrances and the gallery's plaques,
    // one event of every class, eleven task scripts (two of them the puzzle gallery's) and the
    // puzzle rooms' own, the map's three places (the third the gallery).
    int plaques = 0, scripts = 0;
    for (const PuzzleRoom& puzzle : kPuzzleRooms) plaques += puzzle.plaques + puzzle.doors, scripts += puzzle.scripts;
    EXPECT_EQ(counts.doors, 7 + plaques);
    EXPECT_EQ(counts.eventClasses, 19);
    EXPECT_EQ(counts.scripts, 11 + scripts);
    EXPECT_EQ(counts.mapPlaces, 3);
    EXPECT_EQ(demolint::missLines(world.log), Problems{});
}

}  // namespace
