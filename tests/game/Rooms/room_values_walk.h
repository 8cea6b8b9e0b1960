#pragma once

// The walk over every value the shipped rooms read. The committed demo's investigation is loaded
// once as the game loads it (every room of its list, the map and the cards, the personages), with a
// probe that records each value a room reads through its reader: the room, the file, the section,
// the key and the kind. On that data no room tells anything. Then each recorded key is given, in
// turn, no value, a value of nothing (no number for a number, a name of nothing for a name) and, for
// an item, an item of another room, and only its room is loaded again, its load, after-load
// initialisation and reset run on the files with just that value changed: the room tells exactly
// one line, naming itself, the section and the key, except where the value is one it takes (an item
// of any room given an item of another room), where it tells nothing. The line says what the room
// does without the value: "the room cannot be played" only for a value the reader was told the room
// needs, and such a value is never told as one the room plays without. A room that reads no value
// through its reader at all fails the walk (its settings would go unseen).

#include <string>
#include <vector>

namespace roomwalk {

// What a walk saw, and its failures (each a readable block).
struct WalkResult {
    std::size_t rooms = 0;  // rooms walked
    std::size_t keys = 0;   // distinct keys they read
    std::size_t rows = 0;   // values given
    std::vector<std::string> failures;
};

// The rooms of the demo investigation, in the order of its list, the map and the cards first.
std::vector<std::string> demoRooms();

// Walks the named rooms (all others are loaded as they ship, unchanged); `label` names the walk in
// the counts it prints.
WalkResult walkRooms(const std::vector<std::string>& rooms, const char* label);

}  // namespace roomwalk
