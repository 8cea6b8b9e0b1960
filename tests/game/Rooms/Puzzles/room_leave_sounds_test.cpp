// A puzzle room's own sounds end when the player leaves it: each room of the demo's gallery is
// entered and played on with the mouse resting until a sound of its own plays (its entry sound, or
// one it starts by itself, such as the spiders running); it is left then, and at once none of its
// sounds plays any more, nor four seconds later. The kit's global sounds (clicks, picks, the
// message) are not the room's: they are not counted (the sound layer runs on the test clock with
// no output). A room with nothing of its own to play at rest has an entry sound in its data; the
// barracks' room has none, as its entry sound would come again on every return from its bunks.

#include <gtest/gtest.h>

#include <string>

#include "gallery_puzzle.h"
#include "platform/pf_audio.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"

namespace {

using namespace roomtest;

class RoomLeaveSounds : public GalleryPuzzleTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Channels playing beyond `before` that no global sound of the kit holds.
    int roomChannels(int before) {
        int global = 0;
        for (const char* name : {"object_click_good", "pick_quest_item", "pick_item_on_cursor", "found_clue",
                                 "found_inv_card", "object_click_bad", "message_appear", "show_hint"}) {
            const aSound* sound = hub->GetSoundManager()->HasSound(name, "") ? hub->GetSoundManager()->GetSound(name, "")
                                                                               : nullptr;
            if (sound != nullptr && sound->isPlaying()) ++global;
        }
        return platform::Audio::channelsPlaying() - before - global;
    }
};

TEST_P(RoomLeaveSounds, TheRoomsOwnSoundsStopWhenItIsLeft) {
    const int before = platform::Audio::channelsPlaying();
    CRoomBase& room = openGallery<CRoomBase>(GetParam());
    ASSERT_EQ(room.GetState(), ROOM_ACTIVE) << log;
    // Long enough for the spiders' first generation to come out and scurry.
    int heard = roomChannels(before);
    for (int f = 0; f < 150 && heard == 0; ++f) {
        frame(room, 0, 0);
        heard = roomChannels(before);
    }
    ASSERT_GT(heard, 0) << "no sound of the room's own plays while the player is in it";
    room.Leave();
    EXPECT_EQ(roomChannels(before), 0) << "of the room's " << heard << " channels playing as it was left";
    clock.advanceMs(4000.0);
    EXPECT_EQ(platform::Audio::channelsPlaying(), before) << "channels still playing four seconds after leaving";
}

INSTANTIATE_TEST_SUITE_P(Gallery, RoomLeaveSounds,
                         ::testing::Values("AtticPuzzle", "BloodTyping", "BloodTypingInv3", "BlueBombardier", "BowlOfBatter",
                                           "ClimbIvyWall", "CoffeeStain", "CoffeeStainTable", "CommanderOffice", "Decipher",
                                           "DormHallway", "DormHallwayNight", "Dryer", "FixingIntercom", "FlowerNameMatch",
                                           "HonorsBoard", "IvyWall", "JigsawBluePaper", "LaundrySortPuzzle",
                                           "LetterBoxSlider", "LockerNumber", "MakeCaseSheriff", "MakeCaseTarrow",
                                           "Microfiche", "MicroficheNotes", "MorseCode", "MorseQuestionAnagram",
                                           "PickingLock", "PresidioBarrack4_Bunks", "RestoreName",
                                           "SecretDrawer", "SelectNames", "ShredderSwap", "SortBalls", "SpiderSpray",
                                           "TheQuestionsGame", "UnlockingTrunk", "VideoPuzzle"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
