// A puzzle room's sounds end when the player leaves it: each room of the demo's gallery entered,
// played on for a while with the mouse resting, left, and four seconds later nothing it started
// still plays (the sound layer runs on the test clock with no output).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gallery_puzzle.h"
#include "platform/pf_audio.h"

namespace {

using namespace roomtest;

class RoomLeaveSounds : public GalleryPuzzleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RoomLeaveSounds, NoSoundOfTheRoomPlaysAfterItWasLeft) {
    const int before = platform::Audio::channelsPlaying();
    CRoomBase& room = openGallery<CRoomBase>(GetParam());
    ASSERT_EQ(room.GetState(), ROOM_ACTIVE) << log;
    // Long enough for the spiders' first generation to come out and scurry.
    int heard = before;
    for (int f = 0; f < 150; ++f) {
        frame(room, 0, 0);
        heard = std::max(heard, platform::Audio::channelsPlaying());
    }
    room.Leave();
    clock.advanceMs(4000.0);
    EXPECT_EQ(platform::Audio::channelsPlaying(), before)
        << "channels still playing four seconds after leaving (" << heard << " at most while in the room)";
}

INSTANTIATE_TEST_SUITE_P(Gallery, RoomLeaveSounds,
                         ::testing::Values("AtticPuzzle", "BloodTyping", "BloodTypingInv3", "BlueBombardier", "BowlOfBatter",
                                           "ClimbIvyWall", "CoffeeStain", "CoffeeStainTable", "CommanderOffice", "Decipher",
                                           "DormHallway", "DormHallwayNight", "Dryer", "FixingIntercom", "FlowerNameMatch",
                                           "HonorsBoard", "IvyWall", "JigsawBluePaper", "LaundrySortPuzzle",
                                           "LetterBoxSlider", "LockerNumber", "MakeCaseSheriff", "MakeCaseTarrow",
                                           "Microfiche", "MicroficheNotes", "MorseCode", "MorseQuestionAnagram",
                                           "PickingLock", "PresidioBarrack4", "PresidioBarrack4_Bunks", "RestoreName",
                                           "SecretDrawer", "SelectNames", "ShredderSwap", "SortBalls", "SpiderSpray",
                                           "TheQuestionsGame", "UnlockingTrunk", "VideoPuzzle"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
