#pragma once

// What the kitchen's steps read off the screen, for the tests that check the reading itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "playthrough_driver.h"

namespace playthrough {

// The laundry machine's number as its display shows it: each of the display's two places compared
// with the pictures of the ten digits as the game ships them (what a digit looks like to the
// player), drawn over `bare`, the screen from before the machine lit a number. Fails where a place
// shows no digit.
::testing::AssertionResult readLaundryNumber(PlaythroughDriver& run, const std::vector<uint32_t>& bare, int& number);

}  // namespace playthrough
