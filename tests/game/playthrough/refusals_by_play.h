#pragma once

// The puzzle gallery played with its rooms' values refused. Every value a room reads through its
// reader is seen as it is read: what kind it is, its key, and whether the room's settings file gives
// it. Each such value of a name kind or a word that the file gives is refused, all of one room's at
// once: given no value, or, for a list of names, its first entry naming nothing. The room tells each
// refusal in a line that ends in what it does without the value: "the room cannot be played", "the
// room plays on its default '<D>'" or "the room plays without it". A value told as one the room
// cannot be played without keeps the file's value (the game is started again without refusing it,
// as often as new such values are told); every other refusal stays, and the room is then played by
// the same moves the gallery walk wins it with, and is won. A room whose line says it plays on is
// never left unplayable. The counts of the walk are printed: the rooms played, the keys refused, the
// rows (refusals the room plays on with something other than the file's value: told "plays without
// it", or on a default other than the file's value, or a list with an entry left out), the keys the
// rooms cannot be played without, the starts and the time.

#include <vector>

#include "gallery_by_hand.h"

namespace playthrough {

enum class Refusal {
    // Each value given empty.
    NoValue,
    // Each list of names of two entries or more (comma separated, whether the room reads it as a list
    // or as one value) given with its first entry naming nothing.
    FirstEntryNamingNothing,
};

// Walks the gallery playing `rooms` (and the close-ups their moves go into) with their values
// refused; `label` names the walk in its counts. Failures are reported through GoogleTest.
void playWithRefusals(const std::vector<HandPlayedRoom>& rooms, Refusal refusal, const char* label);

}  // namespace playthrough
