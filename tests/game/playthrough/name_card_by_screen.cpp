/*
 * Reads the damaged name card off rendered frames and writes it with the marker as a player would.
 * readCard splits the inked columns inside the name's drawn rect into letter boxes and measures
 * the ink's half-width on the whole letter. takeTheMarker compares two frames, one with the
 * pointer away and one with it at rest, to find where the nib is drawn relative to the pointer.
 * strokeOf turns each letter's corners into pointer positions shifted by that offset, and
 * writeTheName runs the three in this order, reading the card before the pen hangs over it.
 */
#include "name_card_by_screen.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "items/CSpyItem.h"
#include "playthrough_steps.h"

namespace playthrough::namecard {

namespace {

// A pixel holds red, green and blue in its low 24 bits; the top byte is ignored.
int red(uint32_t p) { return static_cast<int>(p >> 16 & 0xFF); }
int green(uint32_t p) { return static_cast<int>(p >> 8 & 0xFF); }
int blue(uint32_t p) { return static_cast<int>(p & 0xFF); }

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
// Index of the L in kName: readCard measures the line width on it, and its empty corner list gives
// it no stroke.
constexpr std::size_t kWholeLetter = 2;

// An empty rect (width 0) when the item does not show; callers test width <= 0.
aRect nameRect(PlaythroughDriver& run) {
    const CSpyItem* broken = run.shownItem("BROKEN_NAME");
    return broken != nullptr ? drawnRect(*broken) : aRect{};
}

}  // namespace

// Row-major with the screen width as stride; there is no bounds check, so x and y must lie on the
// screen.
uint32_t at(const Screen& s, int x, int y) {
    return s[static_cast<std::size_t>(y) * PlaythroughDriver::kScreenWidth + static_cast<std::size_t>(x)];
}

// Dark and near grey: for example (60,65,70) passes, while (60,65,90) fails because green and blue
// differ by 25.
bool nibPixel(uint32_t p) {
    return red(p) < 80 && std::abs(red(p) - green(p)) < 12 && std::abs(green(p) - blue(p)) < 12;
}

// Bluish and not bright: for example (40,40,120) passes, since red is under 180 and blue is at
// least 55.
bool inkPixel(uint32_t p) { return red(p) < 180 && blue(p) >= red(p) + 15; }

// The square is clamped to the screen, and the coordinates of passing pixels are averaged; with no
// passing pixel the spot stays at (0,0) with count 0.
Spot middleOf(int x, int y, int reach, const std::function<bool(int, int)>& test) {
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

// Both screens are captured by reference, so the returned test must not outlive them; only the low
// 24 bits are compared, so a change in the top byte alone does not count as drawn.
std::function<bool(int, int)> drawnBetween(const Screen& before, const Screen& after, bool (*test)(uint32_t)) {
    return [&before, &after, test](int x, int y) {
        const uint32_t p = at(after, x, y);
        return (p & 0xFFFFFFu) != (at(before, x, y) & 0xFFFFFFu) && test(p);
    };
}

::testing::AssertionResult intoTheNameCard(PlaythroughDriver& run) {
    enterTheGallery(run);
    if (::testing::Test::HasFatalFailure()) return ::testing::AssertionFailure() << "the gallery not entered";
    // Each tool is picked and its tips are closed before the next one, so the hub is playable
    // again between picks.
    for (const char* tool : {"MARKER", "ERASER"}) {
        if (auto r = pickShownItem(run, tool); !r) return r << " " << shownItems(run);
        if (auto r = playOnClosingTips(run, "PuzzleGallery"); !r) return r;
    }
    if (auto r = enterByItem(run, "Plaque_RestoreName", "RestoreName"); !r) return r << " " << shownItems(run);
    return playOnClosingTips(run, "RestoreName");
}

::testing::AssertionResult readCard(PlaythroughDriver& run, Card& card) {
    const aRect r = nameRect(run);
    if (r.width <= 0) return ::testing::AssertionFailure() << "the damaged name does not show";
    run.frame();
    const Screen s = run.readScreen();
    if (s.empty()) return ::testing::AssertionFailure() << "the screen cannot be read back";
    // Each run of columns holding ink within the name is one letter.
    card.letters.clear();
    // A column without ink ends the current letter, so a letter whose ink leaves a blank column
    // inside splits in two and fails the count check below.
    bool inLetter = false;
    for (int x = r.x; x < r.x + r.width; ++x) {
        int top = -1, bottom = -1;
        for (int y = r.y; y < r.y + r.height; ++y) {
            if (!inkPixel(at(s, x, y))) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        if (top < 0) {
            inLetter = false;
            continue;
        }
        if (!inLetter) card.letters.push_back(Box{x, top, x, bottom});
        inLetter = true;
        Box& b = card.letters.back();
        b.x1 = x;
        b.y0 = std::min(b.y0, top);
        b.y1 = std::max(b.y1, bottom);
    }
    if (card.letters.size() != std::size(kName)) {
        return ::testing::AssertionFailure() << "the screen shows " << card.letters.size() << " letters, not "
                                             << std::size(kName);
    }
    // The whole L's upright shows how wide a line of ink is.
    const Box& whole = card.letters[kWholeLetter];
    int width = 0;
    while (inkPixel(at(s, whole.x0 + width, (whole.y0 + whole.y1) / 2))) ++width;
    card.halfLine = width / 2;
    if (card.halfLine < 3) return ::testing::AssertionFailure() << "a line of ink " << width << " px wide";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult takeTheMarker(PlaythroughDriver& run, Nib& nib) {
    const aRect name = nameRect(run);
    if (name.width <= 0) return ::testing::AssertionFailure() << "the damaged name does not show";
    if (auto r = takeFromInventory(run, "MARKER"); !r) return r;
    // The away point lies 40 px above the name, so only the resting pen differs between the frames
    // near the rest point.
    const int awayX = name.x, awayY = name.y - 40;
    const int restX = name.x + name.width - 60, restY = name.y + name.height + 45;
    run.moveTo(awayX, awayY);
    run.frames(2);
    const Screen penAway = run.readScreen();
    run.moveTo(restX, restY);
    run.frames(2);
    const Screen penHere = run.readScreen();
    keepScreen(run, "RestoreName_nib_pen");
    const Spot spot = middleOf(restX, restY, 45, drawnBetween(penAway, penHere, nibPixel));
    // More than 4 matching pixels are needed before the spot counts as the nib.
    if (spot.count <= 4) return ::testing::AssertionFailure() << "no nib drawn near the pointer";
    nib = Nib{spot.x - restX, spot.y - restY};
    return ::testing::AssertionSuccess();
}

std::vector<std::pair<int, int>> strokeOf(const Card& card, std::size_t letter, const Nib& nib) {
    std::vector<std::pair<int, int>> pointer;
    const Box& b = card.letters[letter];
    const int half = card.halfLine;
    for (Corner c : kName[letter].corners) {
        // Each corner is inset by half a line so the nib lands in the ink's middle. With x0=100,
        // x1=140 and half=4, kTopLeft gives x=104 and kTopRight gives x=136, while kTop and
        // kBottom take the centre column 120. A nib dx of -10 then puts the pointer for 104 at
        // 114.
        const int x = c == kTop || c == kBottom                      ? (b.x0 + b.x1) / 2
                      : (c == kTopLeft || c == kBottomLeft) ? b.x0 + half
                                                                     : b.x1 - half;
        const int y = (c == kTopLeft || c == kTopRight || c == kTop) ? b.y0 + half : b.y1 - half;
        pointer.emplace_back(static_cast<int>(std::lround(x - nib.dx)), static_cast<int>(std::lround(y - nib.dy)));
    }
    return pointer;
}

::testing::AssertionResult writeTheName(PlaythroughDriver& run) {
    Card card;
    if (auto r = readCard(run, card); !r) return r;
    Nib nib;
    if (auto r = takeTheMarker(run, nib); !r) return r;
    for (std::size_t i = 0; i < card.letters.size(); ++i) {
        const std::vector<std::pair<int, int>> stroke = strokeOf(card, i, nib);
        // The whole L gives an empty stroke and is skipped.
        if (!stroke.empty()) run.strokeThrough(stroke);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace playthrough::namecard
