#pragma once

// The barracks' steps that other walks share.

#include <gtest/gtest.h>

#include "Rooms/Puzzles/Microfiche.h"
#include "playthrough_driver.h"

namespace playthrough {

// The microfiche table's tiles swapped by pairs as the player sees them lock (a streak runs over a
// tile at its place), and the sorted table's message closed.
::testing::AssertionResult sortTheFicheTiles(PlaythroughDriver& run, Microfiche& fiche);

}  // namespace playthrough
