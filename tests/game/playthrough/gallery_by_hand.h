#pragma once

// The puzzle gallery played by a player's hand: each room entered from the hub through its plaque,
// played to its win with the mouse and the keys only, the win seen, and left through Back. The
// tools a room needs are picked in the hub first and carried in through the inventory's strip.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "playthrough_driver.h"

namespace playthrough {

struct HandPlayedRoom {
    const char* plaque;
    const char* room;
    // What the player picks in the hub before going in, in this order (each into the inventory).
    std::vector<const char*> hubPicks;
    // From the room's entry (its tips closed) to its win, by input alone.
    using Moves = std::function<::testing::AssertionResult(PlaythroughDriver&)>;
    Moves moves;
    // What shows the win: its event done, its message, its Solve gone, the room's state.
    std::function<::testing::AssertionResult(PlaythroughDriver&)> won;
    // How many times Back is clicked to come back to the hub (a close-up entered from the room
    // needs two).
    int backs = 1;
};

// The rooms by the group that plays them, each in its own file.
const std::vector<HandPlayedRoom>& handPlayedCampus();      // gallery_hands_campus.cpp
const std::vector<HandPlayedRoom>& handPlayedKitchen();     // gallery_hands_kitchen.cpp
const std::vector<HandPlayedRoom>& handPlayedCasework();    // gallery_hands_casework.cpp
const std::vector<HandPlayedRoom>& handPlayedBarracks();    // gallery_hands_barracks.cpp
const std::vector<HandPlayedRoom>& handPlayedLockers();      // gallery_hands_lockers.cpp

// Every room, in the order a player walks the gallery.
std::vector<HandPlayedRoom> handPlayedGallery();

// From the hub into the room: the hub's items the room needs picked first, then its plaque clicked,
// each step's tips closed; the items shown in the room with a failure.
::testing::AssertionResult intoTheRoom(PlaythroughDriver& run, const HandPlayedRoom& room);

// From the room's win back to the hub: Back clicked as many times as the room needs (each once
// the game plays again, a message it brings closed), the hub's tips closed.
::testing::AssertionResult backToTheHub(PlaythroughDriver& run, const HandPlayedRoom& room);

// A room that cannot be played, clicked at as a player would: its moves played all the same, what
// they wait for (which never comes) waited for no longer than the driver's default wait. Their
// outcome is not looked at.
void clickAtTheUnplayableRoom(PlaythroughDriver& run, const HandPlayedRoom::Moves& moves);

// The game time a room that cannot be played is watched for a win once its moves are played and its
// message closed: a minute with no input, run unseen (PlaythroughDriver::neverWithin).
constexpr int kUnplayableWatch = 1500;  // frames

// The same, then the room watched for kUnplayableWatch frames: fails when `won` holds in any of them.
::testing::AssertionResult clickAtTheUnplayableRoom(PlaythroughDriver& run, const HandPlayedRoom::Moves& moves,
                                                    const HandPlayedRoom::Moves& won);

// In the lockers: each cadet's statement heard, and the locker whose painted number none of them
// leaves out (its item's name) read from them.
::testing::AssertionResult readTheLockerNumber(PlaythroughDriver& run, std::string& locker);

}  // namespace playthrough
