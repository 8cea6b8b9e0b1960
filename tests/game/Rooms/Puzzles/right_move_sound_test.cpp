// Puzzle rooms that run the base room's click first and then take the click as their own move: a
// right move (a tile picked up, a letter decoded, a tile selected, a piece put down and picked up
// again) plays no failure sound. The demo's gallery rooms, each played a few moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Rooms/Puzzles/Decipher.h"
#include "Rooms/Puzzles/JigsawBluePaper.h"
#include "Rooms/Puzzles/MorseCode.h"
#include "Rooms/Puzzles/MorseQuestionAnagram.h"
#include "gallery_puzzle.h"
#include "util/a_random.h"

namespace {

using namespace roomtest;

class RightMoveSoundTest : public GalleryPuzzleTest {
public:
    // Rounds the item's centre down to whole pixels: a position of (10, 20) with width 31 and
    // height 10 gives 10 + 15.5 = 25.5, cast to 25, and 20 + 5 = 25, so (25, 25).
    static std::pair<int, int> centre(const CSpyItem* item) {
        const aVector2 p = item->GetPos();
        return {static_cast<int>(p.x + item->GetWidth() / 2), static_cast<int>(p.y + item->GetHeight() / 2)};
    }
    void clickItem(CRoomBase& room, const CSpyItem* item) {
        const auto [x, y] = centre(item);
        click(room, x, y);
    }
    // The demo's fonts, for the rooms that measure their texts.
    void demoFonts() {
        namespace fs = std::filesystem;
        // The fonts come from the demo's English language folder, two levels above the test data
        // directory.
        const fs::path fonts = fs::path(ZENTHA_TEST_DATA) / ".." / ".." / "demo" / "GameData" / "Language" / "English" / "Fonts";
        fs::create_directories(root + "fonts");
        for (const char* f : {"Main.ini", "Main.png", "Blair.ini", "Blair.png"}) {
            fs::copy_file(fonts / f, fs::path(root + "fonts") / f, fs::copy_options::overwrite_existing);
        }
        // Called after every copy and before the font list below is loaded.
        file_forgetDiskCache();
        // Names the fonts main and blair, pointing at the gamedata:fonts paths where the two .ini
        // files were just copied.
        gui->load("fontlist\n{\n  main gamedata:fonts/Main.ini\n  blair gamedata:fonts/Blair.ini\n}\n", "gallery_fonts.agui");
    }
    // Each plays the moves of its room and gives how many the room took.
    int playDecipher() {
        demoFonts();
        panel();
        Decipher& room = addPuzzle<Decipher>("Decipher");
        watchBad(room);
        int moves = 0;
        // At most four rounds, which is the count the Decipher row expects.
        for (int n = 0; n < 4; ++n) {
            const Decipher::KeyItem* loose = nullptr;
            // Keeps the last tile that is unplaced, has an item and is not disabled; if none is
            // found, play stops.
            for (const auto& t : room.GetTiles()) {
                if (!t->placed && t->item != nullptr && !t->item->IsDisabled()) loose = t.get();
            }
            if (loose == nullptr) break;
            clickItem(room, loose->item);
            // Only a click that leaves a held tile counts as a move, so a failed pick-up ends play
            // with fewer moves than the row expects.
            if (room.GetHeldTile() == nullptr) break;
            ++moves;
            // Put down on the slot of its own code.
            for (size_t k = 0; k < room.GetKeys().size(); ++k) {
                if (room.GetKeys()[k]->code != loose->code) continue;
                const aRect& r = room.GetSlots()[k];
                click(room, r.x + r.width / 2, r.y + r.height / 2);
            }
            for (int f = 0; f < 10; ++f) frame(room, 0, 0);
        }
        return moves;
    }
    int playMorseCode() {
        demoFonts();
        panel();
        // The hero uses the pencil on ONESELF before the room is built, which the pencil click
        // below needs in order to put it on the cursor.
        game.personage(kHero, true).item("MorseCode:PENCIL_LAY").useTo({"ONESELF"});
        MorseCode& room = addPuzzle<MorseCode>("MorseCode");
        watchBad(room);
        const aVector2 lay = room.GetItem("PENCIL_LAY")->GetPos();
        click(room, static_cast<int>(lay.x) + 45, static_cast<int>(lay.y) + 6);
        // Without the pencil on the cursor no tap is played and 0 is returned, so the row's 7
        // fails.
        if (room.GetCursorItem() != room.GetItem("PENCIL_LAY")) return 0;
        const auto [x, y] = at(room, 200, 300);
        for (int guard = 0; guard < 100 && !room.IsPlayerTapDone(); ++guard) {
            // The current tap step picks the mark; one named DASHE is a dash and any other a dot.
            const bool dash = room.GetMarks()[static_cast<size_t>(room.GetTapStep())].item->IsNamed("DASHE");
            frame(room, x, y, true);
            // A press, then two held frames that move the next input by dx 3 and then 2 for a dash
            // (5 in all) or by 0 for a dot, then a release.
            for (int d : {3, 2}) {
                source.next.dx = dash ? d : 0;
                frame(room, x, y, true);
            }
            frame(room, x, y, false);
        }
        // Until decode mode starts, no letter can be clicked, so a timeout returns 0.
        if (!until(room, [&] { return room.IsDecodePhase(); }, 2000)) return 0;
        int moves = 0;
        // The guard of 7 caps the decode clicks at the row's expected count.
        for (int guard = 0; guard < 7 && !room.IsAllDecoded(); ++guard) {
            const int32_t before = room.GetDecodeIndex();
            // The letter at the current decode index looks up its own entry in the Morse table,
            // and the click lands at the centre of that entry's rect.
            const aRect r = room.GetMorseTable().at(room.GetLetters()[static_cast<size_t>(before)]->text).rect;
            click(room, r.x + r.width / 2, r.y + r.height / 2);
            for (int f = 0; f < 5; ++f) frame(room, 0, 0);
            // A click counts only if the decode index moved on.
            if (room.GetDecodeIndex() != before) ++moves;
        }
        return moves;
    }
    int playAnagram() {
        addFont("main", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?.- ");
        panel();
        MorseQuestionAnagram& room = addPuzzle<MorseQuestionAnagram>("MorseQuestionAnagram");
        watchBad(room);
        int moves = 0;
        // Each enabled letter is clicked twice: the first click counts if it selects that tile,
        // and the second deselects it, so every move starts with nothing selected.
        for (const auto& l : room.GetLetters()) {
            if (l->item->IsDisabled()) continue;
            clickItem(room, l->item);
            if (room.GetSelectedItem() == l->item) ++moves;
            clickItem(room, l->item);  // the same tile again: no longer selected
            for (int f = 0; f < 5; ++f) frame(room, 0, 0);
            if (moves == 7) break;
        }
        return moves;
    }
    int playJigsaw() {
        // The hub's scraps carried, as the jigsaw's own gallery test starts it.
        game.personage(kHero, true);
        globals();
        std::string objects, items;
        // Eight 20 by 20 scrap boxes at y 250 and x = 10 + 30n, from 40 for TORN_1 to 250 for
        // TORN_8, each an inventory quest item.
        for (int n = 1; n <= 8; ++n) {
            objects += boxes({{("torn_" + std::to_string(n)).c_str(), 10 + 30 * n, 250, 20, 20}});
            items += "[TORN_" + std::to_string(n) + "]\nObject = torn_" + std::to_string(n) + "\nIsQuestItem = Inventory\n";
        }
        writePlayRoom("PuzzleGallery", objects, items);
        initRoom<CRoomBase>("PuzzleGallery").Reset();
        for (int n = 1; n <= 8; ++n) hero().carry(rooms.GetRoom("PuzzleGallery")->GetItem("TORN_" + std::to_string(n)));
        // Fixes the random seed before the jigsaw opens, so every run lays the pieces out the same
        // way.
        a_srand(5);
        JigsawBluePaper& room = openGallery<JigsawBluePaper>("JigsawBluePaper", false);
        watchBad(room);
        // A loose piece's scrap taken by a click on its icon in the inventory's strip (laid out in
        // the panel's area), which gives it to the room's mouse as the investigation does.
        int n = 1;
        while (n <= 8 && room.GetItem("PIECE_" + std::to_string(n))->IsLocked()) ++n;
        if (n > 8) return 0;
        CSpyItem* piece = room.GetItem("PIECE_" + std::to_string(n));
        inventory().SetArea(rect(190, 710, 660, 50));
        inventory().Layout();
        const CSpyItem* icon = inventory().GetItem("TORN_" + std::to_string(n));
        if (icon == nullptr) return 0;
        const auto [ix, iy] = centre(icon);
        // The take must return the icon itself, since that item is then put on the room's cursor.
        CSpyItem* held = inventory().TakeItemAt(ix, iy);
        if (held != icon) return 0;
        room.SetCursorItem(held, nullptr, nullptr);
        frame(room, ix, iy);
        int moves = 0;
        // Three rounds of put down and pick up, two moves each, give the row's 6.
        for (int k = 0; k < 3; ++k) {
            // Put down away from its place, then picked up again by a click on it.
            const aVector2 p = room.GetPos();
            // Drops land at x offsets 60, 100 and 140 from the room's position, 300 below it.
            const int x = static_cast<int>(p.x) + 60 + 40 * k, y = static_cast<int>(p.y) + 300;
            frame(room, x, y);
            click(room, x, y);
            // The drop is not counted if the cursor still holds an item or the piece has locked
            // into its place.
            if (room.GetCursorItem() != nullptr || piece->IsLocked()) break;
            ++moves;
            for (int f = 0; f < 5; ++f) frame(room, 0, 0);
            clickItem(room, piece);
            if (room.GetCursorItem() == nullptr) break;
            ++moves;
        }
        return moves;
    }

    // The room's failure sound is recorded under the name object_click_bad, which the test counts
    // as "start object_click_bad".
    void watchBad(CRoomBase& room) {
        bad = room.GetBadClickSound();
        watch.add("object_click_bad", bad);
    }
    // Stays null until a play method calls watchBad, which the test asserts on after play.
    aSound* bad = nullptr;
};

struct RightMoveRow {
    const char* room;
    // The play method for the room; its return value must equal moves.
    int (RightMoveSoundTest::*play)();
    int moves;
};

class RightMoveSound : public RightMoveSoundTest, public ::testing::WithParamInterface<RightMoveRow> {};

TEST_P(RightMoveSound, ARightMovePlaysNoFailureSound) {
    const RightMoveRow& row = GetParam();
    copyGalleryRoom(row.room);
    // If copying the gallery room failed fatally, the play is skipped.
    if (HasFatalFailure()) return;
    EXPECT_EQ((this->*row.play)(), row.moves) << log;
    ASSERT_NE(bad, nullptr) << "the global failure sound";
    EXPECT_EQ(std::count(watch.record.begin(), watch.record.end(), "start object_click_bad"), 0)
        << ::testing::PrintToString(watch.record);
}

// Each instance is named after its room, for example RightMoveSound.Rooms/Decipher.
INSTANTIATE_TEST_SUITE_P(Rooms, RightMoveSound,
                         ::testing::Values(RightMoveRow{"Decipher", &RightMoveSoundTest::playDecipher, 4},
                                           RightMoveRow{"MorseCode", &RightMoveSoundTest::playMorseCode, 7},
                                           RightMoveRow{"MorseQuestionAnagram", &RightMoveSoundTest::playAnagram, 7},
                                           RightMoveRow{"JigsawBluePaper", &RightMoveSoundTest::playJigsaw, 6}),
                         [](const ::testing::TestParamInfo<RightMoveRow>& info) { return std::string(info.param.room); });

}  // namespace
