#pragma once

// What a player reads off the screen, for the steps that play rooms by hand: ink of a colour in a
// rectangle of the picture read back, and what a widget shows (itself and every widget above it
// visible, inside the screen).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geom/a_rect.h"
#include "playthrough_driver.h"

namespace GUI {
class Widget;
}

namespace playthrough {

// The pixels of the rectangle (clipped to the screen) within `tolerance` of `ink` on each of red,
// green and blue.
int inkPixels(const std::vector<uint32_t>& screen, const aRect& rect, uint32_t ink, int tolerance);

// Success when the widget and every widget above it are visible and its rectangle lies on the
// screen inside `inside`'s.
::testing::AssertionResult widgetShownInside(const GUI::Widget& widget, const GUI::Widget& inside);

}  // namespace playthrough
