#pragma once

// The damaged name card as a player writes it: the letters found where the screen shows them, the
// marker's nib found where the screen draws it, and the nib led along each damaged letter.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "playthrough_driver.h"

namespace playthrough::namecard {

using Screen = std::vector<uint32_t>;

// The ink's first and last columns and rows of one letter.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// What the screen shows of the card before a pen hangs over it: its letters, and half the width
// of a line of ink (measured on the letter that came through whole).
struct Card {
    std::vector<Box> letters;
    int halfLine = 0;
};

// Where the nib is drawn, from the pointer.
struct Nib {
    double dx = 0.0, dy = 0.0;
};

uint32_t at(const Screen& s, int x, int y);
bool nibPixel(uint32_t p);  // the marker's nib is dark grey
bool inkPixel(uint32_t p);  // the name's ink and the marker's are dark blue

// The middle of the pixels within the square of `reach` around (x, y) that `test` passes, and how
// many they are.
struct Spot {
    double x = 0.0, y = 0.0;
    int count = 0;
};
Spot middleOf(int x, int y, int reach, const std::function<bool(int, int)>& test);

// Pixels that `after` shows differently from `before` and that pass `test`.
std::function<bool(int, int)> drawnBetween(const Screen& before, const Screen& after, bool (*test)(uint32_t));

// From a new game into the name card: the gallery entered, the marker and the eraser picked in the
// hub, the card's plaque clicked, its tips closed.
::testing::AssertionResult intoTheNameCard(PlaythroughDriver& run);

// The card's letters as the screen shows them over the damaged name "BROKEN_NAME" (read before the
// marker is taken). Fails where the screen shows another number of letters than the name has.
::testing::AssertionResult readCard(PlaythroughDriver& run, Card& card);

// The marker taken from the inventory and the nib found: what the pen adds, in the nib's colour,
// when the pointer comes to rest below the name.
::testing::AssertionResult takeTheMarker(PlaythroughDriver& run, Nib& nib);

// The pointer's path that leads the nib through the damaged letter's corners in writing order; empty
// for the letter that came through whole.
std::vector<std::pair<int, int>> strokeOf(const Card& card, std::size_t letter, const Nib& nib);

// Every damaged letter written, a stroke each, with the marker in hand.
::testing::AssertionResult writeTheName(PlaythroughDriver& run);

}  // namespace playthrough::namecard
