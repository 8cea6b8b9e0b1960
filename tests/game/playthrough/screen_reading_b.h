#pragma once

// What a player reads off the screen while playing the gallery's casework, barracks and lockers
// rooms: the texts items and widgets show, the room's task, the numbers and words in a text, the
// order things are drawn in, a frame painted on the room, and pieces put right by trying swaps.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "geom/a_rect.h"
#include "playthrough_driver.h"

class CSpyItem;

namespace playthrough {

// The text a shown item carries, in UTF-8; empty when the item does not show.
std::string shownText(PlaythroughDriver& run, const char* item);

// Whether the room has an item of that name and shows it (no lookup of a missing name logged).
bool shownIfAny(PlaythroughDriver& run, const std::string& name);

// The room's task as the notepad shows it at its top.
std::string shownTask(PlaythroughDriver& run);

// The text of the message in front of the room; empty without one.
std::string shownMessage(PlaythroughDriver& run);

// The whole numbers written in a text, in their order.
std::vector<int> numbersIn(const std::string& text);

// The text in lower case (ASCII letters only).
std::string lowered(std::string text);

// Items as a player reads them: row by row from the top (items less than `rowSlack` pixels apart
// in height share a row), left to right in a row.
std::vector<CSpyItem*> inReadingOrder(std::vector<CSpyItem*> items, float rowSlack = 4.0f);

// Whether a piece is drawn locked: grey, and no click takes it any more.
bool lockedLook(const CSpyItem& item);

// Pieces shuffled over their places, put right as a player does who sees only which piece locks:
// the first place (in reading order) whose piece is still loose gets each other loose piece swapped
// into it in turn until the piece there locks; then the next such place. `swap` swaps two pieces by
// clicks and waits until they are at rest.
::testing::AssertionResult swapUntilEachLocks(const std::function<std::vector<CSpyItem*>()>& pieces,
                                              const std::function<::testing::AssertionResult(CSpyItem&, CSpyItem&)>& swap,
                                              int maxSwaps);

// The inside of a frame painted on the screen in `colour` (give or take a few levels) within
// `area`: the rows and columns the colour crosses for more than `minRun` pixels, less the
// frame's own thickness. Empty when no such frame shows.
aRect paintedFrame(PlaythroughDriver& run, const aRect& area, uint32_t colour, int minRun);

}  // namespace playthrough
