// The gallery's rooms played with their values refused, each group of rooms in a suite of its own:
// once with every value of a name or a word given empty, once with every list of names given with
// its first entry naming nothing. A refusal told as one the room plays on is won by hand.

#include <gtest/gtest.h>

#include "gallery_by_hand.h"
#include "refusals_by_play.h"

namespace {

using namespace playthrough;

#define REFUSALS_BY_PLAY(Group, rooms)                                                            \
    TEST(RefusalsByPlay##Group, EachValueGivenEmpty) {                                            \
        playWithRefusals(rooms(), Refusal::NoValue, "RefusalsByPlay" #Group " given empty");      \
    }                                                                                             \
    TEST(RefusalsByPlay##Group, EachListsFirstEntryNamingNothing) {                               \
        playWithRefusals(rooms(), Refusal::FirstEntryNamingNothing,                               \
                         "RefusalsByPlay" #Group " first entry naming nothing");                  \
    }

REFUSALS_BY_PLAY(Kitchen, handPlayedKitchen)
REFUSALS_BY_PLAY(Casework, handPlayedCasework)
REFUSALS_BY_PLAY(Campus, handPlayedCampus)
REFUSALS_BY_PLAY(Lockers, handPlayedLockers)
REFUSALS_BY_PLAY(Barracks, handPlayedBarracks)

}  // namespace
