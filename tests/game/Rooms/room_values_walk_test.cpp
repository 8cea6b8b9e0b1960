// Every value a shipped room reads, given no value, a value of nothing and another room's item, one
// key at a time, the room loaded again each time: the room tells it in exactly one line naming the
// room, the section and the key (room_values_walk.h). The walk is cut by rooms into suites that run
// side by side; together they cover every room of the demo investigation.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "room_values_walk.h"

namespace {

using roomwalk::WalkResult;

// The story's rooms: the map, the cards, the evidence box, the hidden-object rooms and their
// close-ups, the gallery's hall.
const std::vector<std::string> kStory = {"GlobalMap", "InvCards", "EvidenceBox", "Study",        "DeskCU",
                                         "Hall",      "ShelfCU",  "Hestry-Vane", "PuzzleGallery"};

// The puzzle rooms of the demo's list, the `part`th of `parts` cuts of them in list order.
std::vector<std::string> puzzles(std::size_t part, std::size_t parts) {
    std::vector<std::string> all;
    for (const std::string& room : roomwalk::demoRooms()) {
        if (std::find(kStory.begin(), kStory.end(), room) == kStory.end()) all.push_back(room);
    }
    const std::size_t from = all.size() * part / parts, to = all.size() * (part + 1) / parts;
    return {all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to)};
}

void expectWalked(const WalkResult& walk, std::size_t rooms) {
    EXPECT_EQ(walk.rooms, rooms);
    std::string failures;
    for (const std::string& f : walk.failures) failures += "\n  " + f;
    EXPECT_TRUE(walk.failures.empty()) << walk.failures.size() << " failures (the walk gave " << walk.rows
                                       << " values to " << walk.keys << " keys):" << failures;
}

constexpr std::size_t kPuzzleCuts = 4;

}  // namespace

TEST(RoomValuesWalkStory, EveryValueOfTheStorysRoomsIsToldOnce) {
    expectWalked(roomwalk::walkRooms(kStory, "story"), kStory.size());
}

// The puzzle rooms in four cuts.
TEST(RoomValuesWalkPuzzlesA, EveryValueOfThePuzzleRoomsIsToldOnce) {
    const std::vector<std::string> rooms = puzzles(0, kPuzzleCuts);
    expectWalked(roomwalk::walkRooms(rooms, "puzzles A"), rooms.size());
}
TEST(RoomValuesWalkPuzzlesB, EveryValueOfThePuzzleRoomsIsToldOnce) {
    const std::vector<std::string> rooms = puzzles(1, kPuzzleCuts);
    expectWalked(roomwalk::walkRooms(rooms, "puzzles B"), rooms.size());
}
TEST(RoomValuesWalkPuzzlesC, EveryValueOfThePuzzleRoomsIsToldOnce) {
    const std::vector<std::string> rooms = puzzles(2, kPuzzleCuts);
    expectWalked(roomwalk::walkRooms(rooms, "puzzles C"), rooms.size());
}
TEST(RoomValuesWalkPuzzlesD, EveryValueOfThePuzzleRoomsIsToldOnce) {
    const std::vector<std::string> rooms = puzzles(3, kPuzzleCuts);
    expectWalked(roomwalk::walkRooms(rooms, "puzzles D"), rooms.size());
}

// The cuts together are every room of the demo investigation, each once.
TEST(RoomValuesWalkCuts, CoverEveryRoomOnce) {
    std::vector<std::string> cut = kStory;
    for (std::size_t part = 0; part < kPuzzleCuts; ++part) {
        for (const std::string& room : puzzles(part, kPuzzleCuts)) cut.push_back(room);
    }
    std::vector<std::string> all = roomwalk::demoRooms();
    std::sort(cut.begin(), cut.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(cut, all);
    EXPECT_EQ(all.size(), 49u);
}
