// A puzzle room played inside the investigation: the kit's own room entered through a close-up,
// solved through the panel's confirmed Solve, a hint given back, and Back.

#include <gtest/gtest.h>

#include "kit_puzzle.h"
#include "puzzle_play_fixture.h"

namespace {

using namespace invtest;

// Fixture that places the kit's puzzle room into the investigation.
class PuzzlePlay : public PuzzlePlayTest {
protected:
    // Builds the room's files: tiles T0 to T2 as 20 x 20 objects at X = 10 + 30 * i (i = 2 gives
    // 70), plus a WINPUZZLE item at (200, 200) and the hint text.
    CKitPuzzle& kit() {
        PuzzleFiles files;
        files.roomIni = "[Room]\nClass = KitPuzzle\n[KitPuzzle]\nTiles = T0, T1, T2\n";
        for (int i = 0; i < 3; ++i) {
            files.objects += "[t" + std::to_string(i) + "]\nClass = object\nX = " + std::to_string(10 + 30 * i) +
                             "\nY = 10\nWidth = 20\nHeight = 20\n";
            files.items += "[T" + std::to_string(i) + "]\nObject = t" + std::to_string(i) + "\n";
        }
        files.objects += "[win]\nClass = object\nX = 200\nY = 200\nWidth = 20\nHeight = 20\n";
        files.items += "[WINPUZZLE]\nObject = win\n";
        files.texts = "HINT_TEXT \"Put the tiles in order.\"\n";
        return addPuzzleToCase<CKitPuzzle>("Tiles", files);
    }
};

TEST_F(PuzzlePlay, SolvedThroughThePanelWithoutScoreAndAHintGivenBack) {
    // Seeds the shared random generator before the room is built, so each run starts from the same
    // draws.
    a_srand(3);
    CKitPuzzle& room = kit();
    enterPuzzle("Tiles");
    EXPECT_TRUE(room.GetPropertys().canSolve);
    frame();
    EXPECT_TRUE(solveShown()) << "the investigation offers Solve while the room allows it";

    const int32_t hints = ui.panel.GetHintsCount();
    ASSERT_GT(hints, 0);
    takeHint();
    EXPECT_EQ(ui.panel.GetHintsCount(), hints) << "ShowHintText gives the hint back";
    EXPECT_EQ(ui.message.GetTextId(), "HINT_TEXT");
    ui.message.Close();
    // Runs at most 50 frames while the message fades, so a message that never closes cannot loop
    // the test forever.
    for (int f = 0; f < 50 && ui.message.IsVisible(); ++f) frame();

    // Taken before Solve so the later comparison shows the confirmed Solve added no score.
    const int32_t score = ui.panel.GetScore();
    confirmSolve();
    EXPECT_EQ(investigation.GetState(), CInvestigation::STATE_PLAY);
    EXPECT_TRUE(room.Solved());
    EXPECT_EQ(room.GetSolveCount(), 1);
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(room.GetItem("WINPUZZLE")->IsVisible());
    // Five more frames let any delayed score or button change appear before the checks.
    for (int f = 0; f < 5; ++f) frame();
    EXPECT_EQ(ui.panel.GetScore(), score);
    EXPECT_FALSE(solveShown());

    back();
    EXPECT_EQ(current(), "office");
}

}  // namespace
