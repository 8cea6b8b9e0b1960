// The name card written as a player writes it: the marker's nib found where the screen draws it,
// and led along each letter of the name where the screen shows the letter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Rooms/Puzzles/RestoreName.h"
#include "items/CSpyItem.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace playthrough {
namespace {

using Screen = std::vector<uint32_t>;

struct Spot {
    double x = 0.0, y = 0.0;
    int count = 0;
};

uint32_t at(const Screen& s, int x, int y) {
    return s[static_cast<std::size_t>(y) * PlaythroughDriver::kScreenWidth + static_cast<std::size_t>(x)];
}
int red(uint32_t p) { return static_cast<int>(p >> 16 & 0xFF); }
int green(uint32_t p) { return static_cast<int>(p >> 8 & 0xFF); }
int blue(uint32_t p) { return static_cast<int>(p & 0xFF); }

// The marker's nib is dark grey; the name's ink and the marker's are dark blue.
bool nibPixel(uint32_t p) {
    return red(p) < 80 && std::abs(red(p) - green(p)) < 12 && std::abs(green(p) - blue(p)) < 12;
}
bool inkPixel(uint32_t p) { return red(p) < 180 && blue(p) >= red(p) + 15; }

// The middle of the pixels within the square of `reach` around the point that the test passes
// (given the point).
template <typename Test>
Spot middleOf(int x, int y, int reach, Test test) {
    Spot spot;
    for (int py = std::max(0, y - reach); py <= std::min(PlaythroughDriver::kScreenHeight - 1, y + reach); ++py) {
        for (int px = std::max(0, x - reach); px <= std::min(PlaythroughDriver::kScreenWidth - 1, x + reach); ++px) {
            if (!test(px, py)) continue;
            spot.x += px;
            spot.y += py;
            ++spot.count;
        }
    }
    if (spot.count > 0) {
        spot.x /= spot.count;
        spot.y /= spot.count;
    }
    return spot;
}

// Pixels that `after` shows differently from `before` and that pass the test: what a change on the
// screen drew.
template <typename Test>
auto drawnBetween(const Screen& before, const Screen& after, Test test) {
    return [&before, &after, test](int x, int y) {
        const uint32_t p = at(after, x, y);
        return (p & 0xFFFFFFu) != (at(before, x, y) & 0xFFFFFFu) && test(p);
    };
}

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the ink's first and last columns and rows
};

// The letters of the name: each run of columns holding ink within the rectangle is one letter.
std::vector<Box> lettersIn(const Screen& s, const aRect& r) {
    std::vector<Box> letters;
    bool inLetter = false;
    for (int x = r.x; x <= r.x + r.width; ++x) {
        int top = -1, bottom = -1;
        for (int y = r.y; x < r.x + r.width && y < r.y + r.height; ++y) {
            if (!inkPixel(at(s, x, y))) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        if (top < 0) {
            inLetter = false;
            continue;
        }
        if (!inLetter) letters.push_back(Box{x, top, x, bottom});
        inLetter = true;
        Box& b = letters.back();
        b.x1 = x;
        b.y0 = std::min(b.y0, top);
        b.y1 = std::max(b.y1, bottom);
    }
    return letters;
}

// The name reads "ZULIN"; a hand writes each letter corner to corner (the I top to bottom). The L
// came through whole.
enum Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kTop, kBottom };
struct Letter {
    char shown;
    std::vector<Corner> corners;  // in writing order; none: not written over
};
const Letter kName[] = {
    {'Z', {kTopLeft, kTopRight, kBottomLeft, kBottomRight}},
    {'U', {kTopLeft, kBottomLeft, kBottomRight, kTopRight}},
    {'L', {}},
    {'I', {kTop, kBottom}},
    {'N', {kBottomLeft, kTopLeft, kBottomRight, kTopRight}},
};
constexpr std::size_t kWholeLetter = 2;

// At 25 frames a second, the marker taken from the inventory: the ink of a dab lands under the
// drawn nib, and every letter written with the nib along its lines is restored, the name then
// showing whole.
TEST(RestoreNameNib, TheNibDrawnOnTheMarkerWritesEachLetterWhereTheScreenShowsIt) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    run.setFrameMs(40.0);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    for (const char* tool : {"MARKER", "ERASER"}) {
        ASSERT_TRUE(pickShownItem(run, tool)) << shownItems(run);
        ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
    }
    ASSERT_TRUE(enterByItem(run, "Plaque_RestoreName", "RestoreName")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "RestoreName"));
    auto* room = roomAs<CRestoreName>(run);
    ASSERT_NE(room, nullptr);
    const CSpyItem* broken = run.shownItem("BROKEN_NAME");
    ASSERT_NE(broken, nullptr);
    const aRect name = drawnRect(*broken);

    // The letters as the screen shows them, before a pen hangs over the card.
    run.frame();
    const Screen card = run.readScreen();
    if (card.empty()) GTEST_SKIP() << "the screen cannot be read back";
    const std::vector<Box> boxes = lettersIn(card, name);
    ASSERT_EQ(boxes.size(), std::size(kName));
    // The whole L's upright shows how wide a line of ink is.
    const Box& whole = boxes[kWholeLetter];
    int width = 0;
    while (inkPixel(at(card, whole.x0 + width, (whole.y0 + whole.y1) / 2))) ++width;
    const int half = width / 2;
    ASSERT_GE(half, 3);

    // The nib where the screen draws it: what the pen adds to the card, the pointer resting below
    // the name, in the nib's dark grey.
    ASSERT_TRUE(takeFromInventory(run, "MARKER"));
    const int awayX = name.x, awayY = name.y - 40;
    const int restX = name.x + name.width - 60, restY = name.y + name.height + 45;
    run.moveTo(awayX, awayY);
    run.frames(2);
    const Screen penAway = run.readScreen();
    run.moveTo(restX, restY);
    run.frames(2);
    const Screen penHere = run.readScreen();
    keepScreen(run, "RestoreName_nib_pen");
    const Spot nib = middleOf(restX, restY, 45, drawnBetween(penAway, penHere, nibPixel));
    ASSERT_GT(nib.count, 4) << "no nib drawn near the pointer";
    const double nibDx = nib.x - restX, nibDy = nib.y - restY;

    // A short dab there: its ink lies under the nib.
    run.dragAt(restX, restY, 4, 0);
    run.moveTo(awayX, awayY);
    run.frames(2);
    const Screen dabbed = run.readScreen();
    const Spot dab = middleOf(static_cast<int>(nib.x), static_cast<int>(nib.y), 30, drawnBetween(penAway, dabbed, inkPixel));
    ASSERT_GT(dab.count, 20) << "the dab left no ink near the nib";
    EXPECT_NEAR(dab.x, nib.x + 2.0, 4.0);
    EXPECT_NEAR(dab.y, nib.y, 4.0);

    // Each letter written by moving the nib through its corners, a stroke per letter.
    bool midStrokeKept = false;
    int midStrokeFrame = -1;
    run.addProbe("mid-stroke screen", [&] {
        if (!midStrokeKept && run.frameCount() == midStrokeFrame) {
            midStrokeKept = true;
            keepScreen(run, "RestoreName_nib_mid_stroke");
        }
        return std::string();
    });
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Letter& letter = kName[i];
        if (letter.corners.empty()) continue;
        SCOPED_TRACE(letter.shown);
        const Box& b = boxes[i];
        std::vector<std::pair<int, int>> pointer;
        for (Corner c : letter.corners) {
            const int x = c == kTop || c == kBottom ? (b.x0 + b.x1) / 2 : (c == kTopLeft || c == kBottomLeft) ? b.x0 + half : b.x1 - half;
            const int y = (c == kTopLeft || c == kTopRight || c == kTop) ? b.y0 + half : b.y1 - half;
            pointer.emplace_back(static_cast<int>(std::lround(x - nibDx)), static_cast<int>(std::lround(y - nibDy)));
        }
        if (i == 0) midStrokeFrame = run.frameCount() + 8;
        run.strokeThrough(pointer);
    }
    for (const CRestoreName::CRestoreLetter& letter : room->GetLetters()) {
        EXPECT_TRUE(letter.GetLetter() != nullptr && letter.GetLetter()->IsVisible()) << "letter " << letter.GetNumber();
    }
    ASSERT_TRUE(run.waitUntil("the name whole", [&] { return room->IsNameRestored(); }, 10));
    run.frames(2);
    keepScreen(run, "RestoreName_nib_won");
    EXPECT_TRUE(midStrokeKept);
    EXPECT_TRUE(errorLines(world.log()).empty()) << ::testing::PrintToString(errorLines(world.log()));
}

}  // namespace
}  // namespace playthrough
