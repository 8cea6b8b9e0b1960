#pragma once

// What a player reads off the screen, for the steps that play rooms by hand: ink of a colour in a
// rectangle of the picture read back, and what a widget shows (itself and every widget above it
// visible, inside the screen).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "geom/a_rect.h"
#include "gfx/a_image_decoders.h"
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

// A picture of the demo's data, decoded; empty when it cannot be read.
aImageBuffer demoPicture(const std::string& path);

// The share (0 to 1) of the picture's opaque pixels, sampled every `step` pixels at least `inset`
// pixels inside its edges, that the screen shows at (x0, y0) + their place within 24 in each
// colour: 1 for a picture drawn as it is, little for one under a layer or not drawn at all.
double pictureShown(const std::vector<uint32_t>& screen, const aImageBuffer& picture, int x0, int y0, int inset = 8,
                    int step = 4);

}  // namespace playthrough
