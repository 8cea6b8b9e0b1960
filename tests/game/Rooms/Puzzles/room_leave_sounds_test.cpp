// A puzzle room's own sounds end when the player leaves it. Each room of the demo's gallery is
// entered and played by the mouse: each item it shows clicked in turn (a piece taken, a move, a
// machine started) until a sound of the room's play runs, one that is neither its entry sound nor
// a global sound of the kit (clicks, picks, the message), or one it starts by itself (the spiders
// running). It is left then, and at once none of its sounds plays any more, nor four seconds later.
// The few rooms whose clicks start no sound of their own are left while their entry sound plays
// (the sound layer runs on the test clock with no output). The barracks' room has no entry sound,
// as it would come again on every return from its bunks.

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>
#include <string>

#include "gallery_puzzle.h"
#include "items/CSpyItemManager.h"
#include "items/objects/CSpyObject.h"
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
    // Of those, the channels that the room's entry sound does not hold.
    int playChannels(const CRoomBase& room, int before) {
        const aSound* entry = room.GetEntrySound();
        return roomChannels(before) - (entry != nullptr && entry->isPlaying() ? 1 : 0);
    }
};

// The rooms where the kit's clicks and drags start no sound of their own (their sounds want the
// investigation's picks, a tool carried in from elsewhere or a longer play): left while their entry
// sound plays.
const std::set<std::string> kNoPlaySound = {
    "AtticPuzzle",     "ClimbIvyWall",   "CoffeeStain", "CoffeeStainTable", "CommanderOffice", "Dryer",
    "FixingIntercom",  "FlowerNameMatch", "IvyWall",     "JigsawBluePaper",  "MakeCaseSheriff", "MakeCaseTarrow",
    "Microfiche",      "MicroficheNotes", "MorseCode",   "PickingLock",      "RestoreName",     "SecretDrawer",
    "SelectNames",     "ShredderSwap",    "UnlockingTrunk", "VideoPuzzle"};

TEST_P(RoomLeaveSounds, TheRoomsOwnSoundsStopWhenItIsLeft) {
    const int before = platform::Audio::channelsPlaying();
    CRoomBase& room = openGallery<CRoomBase>(GetParam());
    ASSERT_EQ(room.GetState(), ROOM_ACTIVE) << log;
    int heard = roomChannels(before);
    int played = playChannels(room, before);
    std::string clicked = "nothing";
    if (kNoPlaySound.count(GetParam()) != 0) {
        // Long enough for the entry sound to start.
        for (int f = 0; f < 150 && heard == 0; ++f) {
            frame(room, 0, 0);
            heard = roomChannels(before);
        }
        ASSERT_GT(heard, 0) << "no sound of the room's own plays while the player is in it";
    } else {
        // Played as a player tries a room he does not know: each item it shows clicked, then each
        // dragged a little, then each taken and put on each of the others; a few frames on after
        // each input, until the room's play sounds.
        const auto shown = [&room]() {
            std::vector<std::pair<std::string, std::pair<int, int>>> items;
            for (std::size_t i = 0; i < room.GetItemManager().GetItemCount(); ++i) {
                const CSpyItem* item = room.GetItemManager().GetItemAt(i);
                if (item == nullptr || !item->IsVisible() || item->IsLocked() || item->IsInInventory() ||
                    item->GetObject() == nullptr) {
                    continue;
                }
                const aRect r = item->GetObject()->GetRect();
                if (r.width > 0 && r.height > 0) items.push_back({item->GetKeyRef().GetItemName(), {r.x + r.width / 2, r.y + r.height / 2}});
            }
            return items;
        };
        const auto settle = [&](std::pair<int, int> at) {
            played = playChannels(room, before);
            for (int f = 0; f < 10 && played == 0; ++f) {
                frame(room, at.first, at.second);
                played = playChannels(room, before);
            }
        };
        for (const auto& [name, at] : shown()) {
            if (played != 0) break;
            clicked = name;
            click(room, at.first, at.second);
            settle(at);
        }
        for (const auto& [name, at] : shown()) {
            if (played != 0) break;
            clicked = name + " dragged";
            drag(room, at, {at.first + 40, at.second + 40});
            settle(at);
        }
        for (const auto& [name, at] : shown()) {
            for (const auto& [other, there] : shown()) {
                if (played != 0 || other == name) continue;
                clicked = name + " put on " + other;
                click(room, at.first, at.second);
                click(room, there.first, there.second);
                settle(there);
            }
        }
        ASSERT_GT(played, 0) << "no click or drag on what the room shows starts a sound of its own";
        heard = roomChannels(before);
    }
    room.Leave();
    EXPECT_EQ(roomChannels(before), 0) << "of the room's " << heard << " channels playing as it was left (" << played
                                       << " of its play, after a click on " << clicked << ")";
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
