// The name card written as a player writes it: the marker's nib found where the screen draws it,
// and led along each letter of the name where the screen shows the letter.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Rooms/Puzzles/RestoreName.h"
#include "items/CSpyItem.h"
#include "name_card_by_screen.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace playthrough {
namespace {

using namespace namecard;

// At 25 frames a second, the marker taken from the inventory: the ink of a dab lands under the
// drawn nib, and every letter written with the nib along its lines is restored, the name then
// showing whole.
TEST(RestoreNameNib, TheNibDrawnOnTheMarkerWritesEachLetterWhereTheScreenShowsIt) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    run.setFrameMs(40.0);
    ASSERT_TRUE(intoTheNameCard(run));
    auto* room = roomAs<CRestoreName>(run);
    ASSERT_NE(room, nullptr);

    // The letters as the screen shows them, before a pen hangs over the card; then the nib where
    // the screen draws it.
    Card card;
    ASSERT_TRUE(readCard(run, card));
    Nib nib;
    ASSERT_TRUE(takeTheMarker(run, nib));
    const CSpyItem* broken = run.shownItem("BROKEN_NAME");
    ASSERT_NE(broken, nullptr);
    const aRect name = drawnRect(*broken);
    const int awayX = name.x, awayY = name.y - 40;
    const int restX = name.x + name.width - 60, restY = name.y + name.height + 45;
    run.moveTo(awayX, awayY);
    run.frames(2);
    const Screen penAway = run.readScreen();

    // A short dab there: its ink lies under the nib.
    run.dragAt(restX, restY, 4, 0);
    run.moveTo(awayX, awayY);
    run.frames(2);
    const Screen dabbed = run.readScreen();
    const double nibX = restX + nib.dx, nibY = restY + nib.dy;
    const Spot dab = middleOf(static_cast<int>(nibX), static_cast<int>(nibY), 30, drawnBetween(penAway, dabbed, inkPixel));
    ASSERT_GT(dab.count, 20) << "the dab left no ink near the nib";
    EXPECT_NEAR(dab.x, nibX + 2.0, 4.0);
    EXPECT_NEAR(dab.y, nibY, 4.0);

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
    for (std::size_t i = 0; i < card.letters.size(); ++i) {
        const std::vector<std::pair<int, int>> stroke = strokeOf(card, i, nib);
        if (stroke.empty()) continue;
        if (midStrokeFrame < 0) midStrokeFrame = run.frameCount() + 8;
        run.strokeThrough(stroke);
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
