// The cipher room inside the investigation: the panel's Solve, confirmed while a tile hangs on the
// cursor, leaves the board solved and the cursor empty.

#include <gtest/gtest.h>

#include "Rooms/Puzzles/Decipher.h"
#include "puzzle_play_fixture.h"

namespace {

using namespace invtest;

class DecipherPlay : public PuzzlePlayTest {
protected:
    // Keys a-d with codes 1-4; the room (400 x 300) stands at screen (401, 234): tiles of 20 x 20 at
    // room (100 + 30 i, 250), the key table's slots from room (80, 150), 20 x 40 each.
    Decipher& cipher() {
        PuzzleFiles files;
        files.roomIni = "[Room]\nClass = Decipher\n[OPTIONS]\nwinitem = WIN\nrand = 1 2 3 4\n"
                        "[TEXT]\nfontStart = none\nfontDone = none\nprefLetter = L\nprefCode = C\n"
                        "colorStart = FF000000\ncolorDone = FF000000\n";
        files.objects = "[notebook]\nClass = object\nX = 20\nY = 20\nWidth = 200\nHeight = 100\n"
                        "[key]\nClass = object\nX = 20\nY = 150\nWidth = 30\nHeight = 20\n"
                        "[plain]\nClass = object\nX = 20\nY = 200\nWidth = 40\nHeight = 20\n"
                        "[win]\nClass = object\nX = 360\nY = 20\nWidth = 20\nHeight = 20\n";
        files.items = "[NOTEBOOK]\nObject = notebook\n[KEY]\nObject = key\n[PLAINTEXT]\nObject = plain\n"
                      "[WIN]\nObject = win\nVisible = 0\n";
        for (int i = 1; i <= 4; ++i) {
            const std::string n = std::to_string(i);
            files.objects += "[t" + n + "]\nClass = object\nX = " + std::to_string(100 + 30 * (i - 1)) +
                             "\nY = 250\nWidth = 20\nHeight = 20\n";
            files.items += "[LETTER" + n + "]\nObject = t" + n + "\n";
        }
        files.texts = "L1 \"a\"\nC1 \"1\"\nL2 \"b\"\nC2 \"2\"\nL3 \"c\"\nC3 \"3\"\nL4 \"d\"\nC4 \"4\"\n"
                      "LETTER_TEXT \"12 34\"\nHINT_MSG1 \"first\"\nHINT_MSG2 \"second\"\n";
        return addPuzzleToCase<Decipher>("Cipher", files);
    }
};

TEST_F(DecipherPlay, SolveConfirmedWithATileInHandLeavesTheCursorEmpty) {
    Decipher& room = cipher();
    enterPuzzle("Cipher");
    for (int f = 0; f < 50 && (ui.message.IsVisible() || investigation.GetState() != CInvestigation::STATE_PLAY); ++f) {
        ui.message.Close();
        frame();
    }
    ASSERT_EQ(room.GetSlots().size(), 4u);
    const aVector2 at = room.GetTiles()[0]->item->GetPos();
    click(static_cast<int>(at.x) + 10, static_cast<int>(at.y) + 10);  // the first tile
    ASSERT_NE(room.GetCursorItem(), nullptr) << log;
    ASSERT_TRUE(room.IsDragging());

    confirmSolve();
    EXPECT_TRUE(room.IsSolved());
    EXPECT_EQ(room.GetSolveCount(), 1);
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_FALSE(room.IsDragging());
    for (size_t i = 0; i < 4; ++i) {
        const CSpyItem* item = room.GetTiles()[i]->item;
        EXPECT_TRUE(item->IsVisible()) << i;
        EXPECT_EQ(item->GetPos().x, room.GetSlots()[i].x) << i;
        EXPECT_EQ(item->GetPos().y, room.GetSlots()[i].y) << i;
    }
    // The next click over a slot takes nothing out of it.
    click(551, 400);
    EXPECT_EQ(room.GetTiles()[0]->item->GetPos().x, room.GetSlots()[0].x);
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_TRUE(room.GetItem("WIN")->IsVisible());
}

}  // namespace
