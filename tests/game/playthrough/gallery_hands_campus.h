#pragma once

// The campus' steps that other walks share.

#include <gtest/gtest.h>

#include <string>

#include "playthrough_driver.h"

namespace playthrough {

// A door item of the current room clicked, and play in the room it leads into (its tips closed).
::testing::AssertionResult goThrough(PlaythroughDriver& run, const char* door, const std::string& room);

}  // namespace playthrough
