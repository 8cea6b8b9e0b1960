// Two rooms of the puzzle gallery as a player meets them: the pond's hint turns its leaves up where
// they can be seen, and the name card, written over by strokes pressed on each corner before the
// mouse moves, ends with its stamp and is left through one click on Back.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Dialogs/CDialogSpyGamePanel.h"
#include "Dialogs/CInGameInterface.h"
#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "Rooms/Puzzles/BlueBombardier.h"
#include "Rooms/Puzzles/RestoreName.h"
#include "items/CSpyItem.h"
#include "name_card_by_screen.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace playthrough {
namespace {

// Every leaf still on the pond shows its chip (true) or its leaf (false).
bool allLeaves(const CBlueBombardier& room, bool faces) {
    bool any = false;
    for (const auto& [name, chip] : room.GetChips()) {
        if (chip.removed) continue;
        any = true;
        if ((chip.shown == chip.face) != faces || chip.turning) return false;
    }
    return any;
}

// The panel's hint button takes one hint; every leaf turns up, stays up about a second and turns
// back, and the pond plays on.
TEST(PondAndNameCard, APondHintTurnsEveryLeafUpForAMoment) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_TRUE(enterByItem(run, "Plaque_BlueBombardier", "BlueBombardier")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "BlueBombardier"));
    auto* room = roomAs<CBlueBombardier>(run);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(run.waitUntil("the countdown over", [&] { return !room->IsCountdownRunning() && allLeaves(*room, false); }, 400));
    keepScreen(run, "BlueBombardier_before_hint");
    const CDialogSpyGamePanel& panel = spyMain(run).GetInterface().panel;
    const int32_t hints = panel.GetHintsCount();
    ASSERT_GT(hints, 0);
    ASSERT_TRUE(run.clickWidget("SpyGameInterface/Hints"));
    EXPECT_EQ(panel.GetHintsCount(), hints - 1);
    ASSERT_TRUE(run.waitUntil("every leaf turned up", [&] { return allLeaves(*room, true); }, 50));
    keepScreen(run, "BlueBombardier_hint");
    // Up for a second (25 frames), then back: no leaf turns down within the first 20 frames.
    for (int f = 0; f < 20; ++f) {
        run.frame();
        ASSERT_TRUE(allLeaves(*room, true) || room->IsDuckEaten()) << "frame " << f;
    }
    EXPECT_TRUE(run.waitUntil("the leaves turned back", [&] { return allLeaves(*room, false); }, 100));
    EXPECT_TRUE(errorLines(world.log()).empty()) << ::testing::PrintToString(errorLines(world.log()));
}

// The marker taken from the strip; each letter written corner to corner, every stroke pressed on
// its corner while the mouse rests and then drawn to the next one. The last letter shows the whole
// name with its stamp, and the first click on Back returns to the gallery.
TEST(PondAndNameCard, TheNameCardWrittenByHandShowsItsStampAndBackLeavesAtOnce) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    ASSERT_TRUE(namecard::intoTheNameCard(run));
    auto* room = roomAs<CRestoreName>(run);
    ASSERT_NE(room, nullptr);
    // The letters and the nib where the screen shows them; each letter written corner to corner.
    namecard::Card card;
    ASSERT_TRUE(namecard::readCard(run, card));
    namecard::Nib nib;
    ASSERT_TRUE(namecard::takeTheMarker(run, nib));
    for (std::size_t letter = 0; letter < card.letters.size(); ++letter) {
        SCOPED_TRACE(letter);
        const std::vector<std::pair<int, int>> corners = namecard::strokeOf(card, letter, nib);
        for (std::size_t i = 1; i < corners.size(); ++i) {
            const auto [x0, y0] = corners[i - 1];
            const auto [x1, y1] = corners[i];
            run.dragAt(x0, y0, x1 - x0, y1 - y0);
        }
    }
    for (const CRestoreName::CRestoreLetter& letter : room->GetLetters()) {
        EXPECT_TRUE(letter.GetLetter() != nullptr && letter.GetLetter()->IsVisible()) << "letter " << letter.GetNumber();
    }
    ASSERT_TRUE(run.waitUntil("the name whole", [&] { return room->IsNameRestored(); }, 10));
    run.frames(2);
    keepScreen(run, "RestoreName_won");
    EXPECT_NE(run.shownItem("ENTIRE_NAME"), nullptr);
    EXPECT_EQ(run.shownItem("BROKEN_NAME"), nullptr);
    ASSERT_TRUE(run.clickWidget("BackBtnPanel/Back", 5));
    EXPECT_TRUE(run.waitUntil("back in the gallery", [&] { return inRoom(run, "PuzzleGallery"); }, 25));
    EXPECT_TRUE(errorLines(world.log()).empty()) << ::testing::PrintToString(errorLines(world.log()));
}

}  // namespace
}  // namespace playthrough
