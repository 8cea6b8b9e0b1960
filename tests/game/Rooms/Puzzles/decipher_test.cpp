// The cipher room: keys and tiles made from the texts, the key table and the message laid out, tiles
// dropped, swapped and hinted into their slots, the message drawn, saves; and the gallery's room
// played from its start to the win.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "settings_text.h"
#include "Rooms/Puzzles/Decipher.h"
#include "alloc_counter.h"
#include "quiet_device.h"
#include "items/objects/CSpyObject.h"
#include "util/a_random.h"
#include "util/a_string.h"

namespace {

using namespace roomtest;

// The start font draws these characters, the done font its own (two fonts of different texture
// widths, so a draw tells its font).
const std::u16string kStartChars = u" _abcd1234\n";
// The glyph decoder relies on these strings. They give the order of each font's characters, and a
// draw's source x divided by 8 indexes into them. The start atlas is 11 × 8 = 88 wide and the done
// atlas 8 × 8 = 64, so a draw's texture width tells the font.
const std::u16string kDoneChars = u"1234abcd";

// A glyph drawn: the font ('s' start, 'd' done, '?' other), the character, where, the colour.
struct Glyph {
    char font;
    char16_t c;
    int x, y;
    uint32_t colour;
    // The defaulted comparison checks all five fields, so EXPECT_EQ on whole glyph vectors fails
    // on any difference of font, character, place or colour.
    bool operator==(const Glyph&) const = default;
};
// Lets gtest print glyphs in failures. The character is cut to one byte, which is enough for the
// ASCII characters the fonts hold, and the stream is set back to decimal so later output is not
// left in hex.
std::ostream& operator<<(std::ostream& os, const Glyph& g) {
    return os << g.font << "'" << static_cast<char>(g.c) << "'@" << g.x << "," << g.y << std::hex << " " << g.colour
              << std::dec;
}

// The parts of the room's files that cases vary. Their defaults build a playable room. cipher()
// pastes each string in verbatim, so an empty options or text string leaves that section out
// entirely.
struct CipherFiles {
    // With the list 1 2 3 4, key k takes tile item LETTERk, the tile items in their order.
    std::string options = "[OPTIONS]\nwinitem = WIN\nrand = 1 2 3 4\n";
    std::string text = "[TEXT]\nfontStart = fs\nfontDone = fd\nprefLetter = L\nprefCode = C\n"
                       "colorStart = FF112233\ncolorDone = FF445566\n";
    // Empty by default, so [TEXT] has no size line unless a case adds one. It is pasted straight
    // after text.
    std::string size;  // a "size" line of [TEXT]
    // The texts file holds a backslash and an n here. The room breaks the message's line there, as
    // the message cases expect.
    std::string message = "12 34\\n21";
    // The number of LETTERn items and tn objects written. The keys stay four whatever this is,
    // since the texts always define L1 to L4.
    int tiles = 4;
    bool notebook = true;
    bool edges = false;  // LETTER_LEFT at room (30, 40), LETTER_RIGHT at (130, 40)
    // Text tiles draw their code in the start font on top of the tile picture, so the drawing
    // cases can see both turned.
    bool textTiles = false;  // the tiles are text items (the start font) over their picture
};

// Builds a real Decipher room from written files and plays it through clicks in screen pixels.
// Results are read back through the room's getters, the recorded draw lines and the sound watch.
class DecipherTest : public PuzzleTest {
protected:
    // The test room "Cipher" (400 x 300, placed at screen (401, 234)): keys a-d with codes 1-4, the
    // message in those codes, the notebook at room (20, 20) 200 x 100, the labels "KEY" (20, 150)
    // 30 wide and "PLAINTEXT" (20, 200) 40 wide, tiles LETTER1.. of 20 x 20 at (100 + 30 i, 250).
    using Files = CipherFiles;
    // Writes the room's ini, objects, items and texts, the pictures and sounds, then adds the
    // puzzle. Tile i's object stands at room x = 100 + 30 (i - 1), so tile 3 is at 160.
    Decipher& cipher(const Files& f = Files{}) {
        std::string objects = f.notebook ? "[notebook]\nClass = image\nImage = notebook\nX = 20\nY = 20\n" : "";
        objects += boxes({{"key", 20, 150, 30, 20}, {"plain", 20, 200, 40, 20}, {"win", 360, 20, 20, 20}});
        if (f.edges) objects += boxes({{"left", 30, 40, 2, 2}, {"right", 130, 40, 2, 2}});
        std::string items = (f.notebook ? "[NOTEBOOK]\nObject = notebook\n" : "") +
                            std::string("[KEY]\nObject = key\n[PLAINTEXT]\nObject = plain\n[WIN]\nObject = win\nVisible = 0\n");
        if (f.edges) items += "[LETTER_LEFT]\nObject = left\n[LETTER_RIGHT]\nObject = right\n";
        for (int i = 1; i <= f.tiles; ++i) {
            const std::string n = std::to_string(i);
            objects += "[t" + n + "]\nClass = " + (f.textTiles ? "text\nFont = fs\n" : "image\n") +
                       "Image = tile\nX = " + std::to_string(100 + 30 * (i - 1)) + "\nY = 250\n";
            items += "[LETTER" + n + "]\nObject = t" + n + "\n";
        }
        const std::string texts = "L1 \"a\"\nC1 \"1\"\nL2 \"b\"\nC2 \"2\"\nL3 \"c\"\nC3 \"3\"\nL4 \"d\"\nC4 \"4\"\n"
                                  "LETTER_TEXT \"" + f.message + "\"\nHINT_MSG1 \"first\"\nHINT_MSG2 \"second\"\n";
        writePuzzleRoom("Cipher", "[Room]\nClass = Decipher\n" + f.options + f.text + f.size, objects, items, "", texts);
        const std::string images = root + "_Locations/Puzzles/Cipher/Images/";
        // Lists the three pictures the objects name. picture() then writes the notebook at 200 ×
        // 100 and the tile at 20 × 20, the sizes pictureDraws() looks for.
        writeText(images + "_images.list", "background.png 8888 8888\nnotebook.png 8888 8888\ntile.png 8888 8888\n");
        picture(images + "notebook.png", 200, 100);
        picture(images + "tile.png", 20, 20);
        sounds("Cipher", {"qa_letter_take", "qa_letter_put_correct", "qa_letter_put_wrong"});
        // Fonts and the panel are made once per fixture. Cases that clear the rooms and call
        // cipher() again reuse them instead of adding the fonts twice.
        if (!m_ready) {
            addFont("fs", kStartChars);
            addFont("fd", kDoneChars);
            panel();
            m_ready = true;
        }
        Decipher& room = addPuzzle<Decipher>("Cipher");
        // Forgets the previous room's sounds before watching this room's three, so a rebuilt
        // room's plays are the ones recorded.
        watch.watched.clear();
        for (const char* s : {"qa_letter_take", "qa_letter_put_correct", "qa_letter_put_wrong"}) watch.add(s, room.GetSound(s));
        // Shows the panel's Solve button so checks of solveShown() start from it shown and see the
        // room hide it.
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }

    // ---- play, in screen pixels
    static std::pair<int, int> centre(const CSpyItem* item) {
        // Truncates to whole pixels. Tile 1 at screen (501, 484), 20 × 20, gives (511, 494).
        return {static_cast<int>(item->GetPos().x + item->GetWidth() / 2), static_cast<int>(item->GetPos().y + item->GetHeight() / 2)};
    }
    // The middle of a slot rectangle. Slot 0 at screen (481, 384), 20 × 40, gives (491, 404).
    static std::pair<int, int> slotPoint(const Decipher& room, size_t s) {
        const aRect& r = room.GetSlots()[s];
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // Picking and dropping are both one click. What a click does depends on whether a tile is
    // already on the cursor.
    void pick(Decipher& room, const CSpyItem* item) {
        const auto [x, y] = centre(item);
        click(room, x, y);
    }
    void dropOn(Decipher& room, size_t s) {
        const auto [x, y] = slotPoint(room, s);
        click(room, x, y);
    }
    // Finds the item by name, so it works whether the tile is loose, held or placed.
    CSpyItem* tile(Decipher& room, int n) { return room.GetItem("LETTER" + std::to_string(n)); }
    // The assignments as "code:letter" pairs joined by blanks.
    static std::string assigned(const Decipher& room) {
        // Joins the pairs in the map's own order; the expected strings list the codes ascending,
        // "1:a 2:c".
        std::string out;
        for (const auto& [code, letter] : room.GetAssignments()) {
            out += (out.empty() ? "" : " ") + string_wideToUtf8(code) + ":" + string_wideToUtf8(letter);
        }
        // Inverts the letter-to-code map and requires it to equal the code-to-letter map. A pair
        // kept in only one map fails the check. So does a code given to two letters, since emplace
        // keeps only the first.
        std::map<std::u16string, std::u16string> back;
        for (const auto& [letter, code] : room.GetReverseAssignments()) back.emplace(code, letter);
        EXPECT_EQ(back, room.GetAssignments()) << "both maps in step";
        return out;
    }
    static std::string heldName(const Decipher& room) {
        // An empty name stands for nothing held, which lets the cases use "" for an empty cursor.
        return room.GetCursorItem() != nullptr ? room.GetCursorItem()->GetKeyRef().GetItemName() : "";
    }
    // Looks for an exact line of the watch's record, such as "start qa_letter_put_correct".
    bool heard(const std::string& line) const { return std::find(watch.record.begin(), watch.record.end(), line) != watch.record.end(); }

    // ---- drawing: the glyphs of the two fonts, in draw order
    std::vector<Glyph> glyphs() const {
        // Turns the recorded draw lines into glyphs. Only lines with all 11 fields and a texture 8
        // high are kept, which drops the 20 × 20 tile and 200 × 100 notebook draws.
        std::vector<Glyph> out;
        const int startW = 8 * static_cast<int>(kStartChars.size()), doneW = 8 * static_cast<int>(kDoneChars.size());
        for (const std::string& line : rec->lines({"draw"})) {
            int tw = 0, th = 0;
            float sx = 0, sy = 0, sw = 0, sh = 0, x = 0, y = 0, w = 0, h = 0;
            unsigned colour = 0;
            if (std::sscanf(line.c_str(), "draw %dx%d src %g,%g %gx%g at %g,%g %gx%g %x", &tw, &th, &sx, &sy, &sw, &sh, &x, &y, &w, &h,
                            &colour) != 11 || th != 8) {
                continue;
            }
            // Each character is 8 pixels wide in its atlas. A start-font draw from source x 16
            // gives index 2, 'a'; a done-font draw from x 0 gives '1'.
            const int index = static_cast<int>(sx) / 8;
            if (tw == startW) out.push_back({'s', kStartChars[static_cast<size_t>(index)], static_cast<int>(x), static_cast<int>(y), colour});
            if (tw == doneW) out.push_back({'d', kDoneChars[static_cast<size_t>(index)], static_cast<int>(x), static_cast<int>(y), colour});
        }
        return out;
    }
    // The draws of pictures w x h (items), as the lines' indices.
    std::vector<size_t> pictureDraws(int w, int h) const {
        // Gives indices into the same list of draw lines that the glyph lookups scan, so a
        // picture's draw can be ordered against a glyph's.
        std::vector<size_t> at;
        const std::vector<std::string> lines = rec->lines({"draw"});
        const std::string prefix = "draw " + std::to_string(w) + "x" + std::to_string(h) + " ";
        for (size_t i = 0; i < lines.size(); ++i) {
            // rfind from position 0 matches only at the start of the line: a "draw 20x20 " prefix,
            // not a 20x20 size further in.
            if (lines[i].rfind(prefix, 0) == 0) at.push_back(i);
        }
        return at;
    }
    void render(Decipher& room) {
        // Clears the recorder first so the lines read afterwards come from this one Render.
        rec->calls.clear();
        room.Render();
    }

private:
    // Set once the fonts and the panel exist, so later calls of cipher() in the same fixture skip
    // making them.
    bool m_ready = false;
};

// Room point (x, y) of the test room on the screen.
constexpr int kRoomX = 401, kRoomY = 234;

// ---- generation

TEST_F(DecipherTest, KeysAndTilesFollowTheRandomListWithClonesForValuesUsedAgain) {
    // Each case gives the rand line, the number of tile items written, the item each of the four
    // keys should get ("" for none) and a log line expected, or null when none is.
    const struct {
        const char* name;
        std::string rand;
        int tiles;
        std::vector<std::string> items;  // each key's tile item ("" none)
        const char* logged;
    } cases[] = {
        {"a value used again is cloned, the list restarts", "rand = 1 1 2\n", 2,
         {"LETTER1", "LETTER1Clone", "LETTER2", "LETTER2Clone"}, nullptr},
        {"commas and blanks", "rand = 2, 1,3 4\n", 4, {"LETTER2", "LETTER1", "LETTER3", "LETTER4"}, nullptr},
        {"an empty list reads as 1 to N", "rand =\n", 4, {"LETTER1", "LETTER2", "LETTER3", "LETTER4"},
         "Decipher. Room 'Cipher', section [OPTIONS] has no value for key 'rand': the room plays on its default '1 2 3 4'"},
        // A list that names something other than the tile items is logged and read as 1 to N: a key
        // without a tile could never be completed.
        {"a value beyond the tile items", "rand = 1 9 2 3\n", 3, {"LETTER1", "LETTER2", "LETTER3", "LETTER1Clone"},
         "Decipher. Room 'Cipher', section [OPTIONS] key 'rand' = '1 9 2 3' kept its default 1 to 3"},
        {"the largest integer", "rand = 2147483647\n", 4, {"LETTER1", "LETTER2", "LETTER3", "LETTER4"},
         "Decipher. Room 'Cipher', section [OPTIONS] key 'rand' = '2147483647' kept its default 1 to 4"},
        {"a negative", "rand = 2 -5\n", 4, {"LETTER1", "LETTER2", "LETTER3", "LETTER4"},
         "Decipher. Room 'Cipher', section [OPTIONS] key 'rand' = '2 -5' kept its default 1 to 4"},
        {"no whole number", "rand = 4 3 2 7abc\n", 4, {"LETTER1", "LETTER2", "LETTER3", "LETTER4"},
         "Decipher. Room 'Cipher', section [OPTIONS] key 'rand' = '4 3 2 7abc' kept its default 1 to 4"},
        // A part is a whole number in decimal as the room's other integers are read: a sign is part of
        // it, anything else after its digits is not, even where those digits name a tile item.
        {"a tile's number with text after it", "rand = 2 1 3 4abc\n", 4, {"LETTER1", "LETTER2", "LETTER3", "LETTER4"},
         "Decipher. Room 'Cipher', section [OPTIONS] key 'rand' = '2 1 3 4abc' kept its default 1 to 4"},
        {"a tile's number with a fraction", "rand = 2 1 3 4.0\n", 4, {"LETTER1", "LETTER2", "LETTER3", "LETTER4"},
         "Decipher. Room 'Cipher', section [OPTIONS] key 'rand' = '2 1 3 4.0' kept its default 1 to 4"},
        {"a tile's number with an exponent", "rand = 2 1 3 4e0\n", 4, {"LETTER1", "LETTER2", "LETTER3", "LETTER4"},
         "Decipher. Room 'Cipher', section [OPTIONS] key 'rand' = '2 1 3 4e0' kept its default 1 to 4"},
        {"a hexadecimal number", "rand = 2 1 3 0x4\n", 4, {"LETTER1", "LETTER2", "LETTER3", "LETTER4"},
         "Decipher. Room 'Cipher', section [OPTIONS] key 'rand' = '2 1 3 0x4' kept its default 1 to 4"},
        {"a plus sign", "rand = 2 1 3 +4\n", 4, {"LETTER2", "LETTER1", "LETTER3", "LETTER4"}, nullptr},
        {"a tab between and blanks after", "rand = 2 1\t3 4  \n", 4, {"LETTER2", "LETTER1", "LETTER3", "LETTER4"}, nullptr},
        {"beyond 32 bits", "rand = 4294967297\n", 4, {"LETTER1", "LETTER2", "LETTER3", "LETTER4"},
         "Decipher. Room 'Cipher', section [OPTIONS] key 'rand' = '4294967297' kept its default 1 to 4"},
    };
    // Each case clears the log and the rooms so the previous case's items, clones and log lines do
    // not leak in.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        rooms.ClearRooms();
        Files f;
        // Keeps winitem and varies only the rand line.
        f.options = "[OPTIONS]\nwinitem = WIN\n" + c.rand;
        f.tiles = c.tiles;
        Decipher& room = cipher(f);
        // There are four keys and four tiles whatever the list, because the texts define four
        // letters and four codes.
        ASSERT_EQ(room.GetKeys().size(), 4u);
        ASSERT_EQ(room.GetTiles().size(), 4u);
        EXPECT_EQ(room.GetTileItemCount(), c.tiles);
        for (size_t k = 0; k < 4; ++k) {
            const CSpyItem* item = room.GetTiles()[k]->item;
            EXPECT_EQ(item != nullptr ? item->GetKeyRef().GetItemName() : "", c.items[k]) << k;
            // Tile k carries the same code as key k: the two lists line up by index.
            EXPECT_EQ(room.GetTiles()[k]->code, room.GetKeys()[k]->code);
        }
        if (c.logged != nullptr) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
        // Every step skips a tile without an item; Solve still completes its key.
        for (int f2 = 0; f2 < 3; ++f2) render(room);
        // The first two hints only show messages. The next four lay a tile each, so the room is
        // solved without Solve and its solve count stays 0.
        hint(room);
        hint(room);
        for (int h = 0; h < 4; ++h) hint(room);
        EXPECT_TRUE(room.IsSolved());
        EXPECT_EQ(room.GetSolveCount(), 0);
        // The listed pieces are lines these cases log on purpose; any other error line fails the
        // case.
        expectNoErrorLines({"Cannot find item", "key 'rand'", "empty \"rand\" list", "CloneItem"});
    }
}

// Regenerating at one tick must repeat every tilt. Over 200 ticks the tilts stay within about
// ±0.51 and reach past ±0.4, so they spread over the range rather than bunching near zero.
TEST_F(DecipherTest, TiltsLieWithinTheRangeAndFollowTheTick) {
    Decipher& room = cipher();
    float lowest = 1.0f, highest = -1.0f;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        // Moves the clock's tick by a fixed stride per seed, which is what the tilt follows.
        clock.setTickOffset(seed * 7919u);
        room.Generate();
        std::vector<float> first;
        for (const auto& t : room.GetTiles()) first.push_back(t->angle);
        room.Generate();
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(room.GetTiles()[i]->angle, first[i]) << "one tick, one tilt";
            lowest = std::min(lowest, first[i]);
            highest = std::max(highest, first[i]);
        }
    }
    EXPECT_GE(lowest, -0.511f);
    EXPECT_LE(highest, 0.512f);
    EXPECT_LT(lowest, -0.4f);
    EXPECT_GT(highest, 0.4f);
}

// ---- the key table

TEST_F(DecipherTest, KeyTableStandsRightOfTheWiderLabel) {
    Decipher& room = cipher();
    ASSERT_EQ(room.GetSlots().size(), 4u);
    // KEY ends at 50, PLAINTEXT at 60: both rows start at 60 + 20 = 80; tiles are 20 wide; the slots
    // reach from KEY's y down to 10 above PLAINTEXT's.
    for (size_t i = 0; i < 4; ++i) {
        const aRect& s = room.GetSlots()[i];
        EXPECT_EQ(s.x, kRoomX + 80 + 20 * static_cast<int>(i));
        EXPECT_EQ(s.y, kRoomY + 150);
        EXPECT_EQ(s.width, 20);
        EXPECT_EQ(s.height, 40);
        // The key letters stand under their slots at PLAINTEXT's row: x 481 + 20 i, y 234 + 200 =
        // 434.
        EXPECT_EQ(room.GetKeyLetters()[i]->x, static_cast<float>(kRoomX + 80 + 20 * static_cast<int>(i)));
        EXPECT_EQ(room.GetKeyLetters()[i]->y, static_cast<float>(kRoomY + 200));
        // A loose tile's item is turned by the tilt its key item holds.
        EXPECT_EQ(room.GetTiles()[i]->item->GetAngle(), room.GetTiles()[i]->angle) << "tilted while loose";
    }
}

// ---- drops

TEST_F(DecipherTest, DropsAssignSwapAndRefuse) {
    // Steps map onto clicks. The picks click a tile's centre, the drops a slot's centre, and the
    // two last steps a point on the notebook and a point outside everything.
    enum Step { PICK1, PICK2, PICK3, DROP0, DROP1, NOTEBOOK, NOWHERE };
    const struct {
        const char* name;
        std::vector<Step> steps;
        const char* assignments;
        const char* cursor;
        const char* sound;
    } cases[] = {
        {"the right tile on an empty slot", {PICK1, DROP0}, "1:a", "", "start qa_letter_put_correct"},
        {"a wrong tile on an empty slot", {PICK2, DROP0}, "2:a", "", "start qa_letter_put_wrong"},
        {"a drop on a wrong occupant swaps", {PICK2, DROP0, PICK1, DROP0}, "1:a", "LETTER2", "start qa_letter_put_correct"},
        {"a drop on a grey occupant does nothing", {PICK1, DROP0, PICK2, DROP0}, "1:a", "LETTER2", "start qa_letter_take"},
        {"a drop on the notebook lays the tile down", {PICK2, NOTEBOOK}, "", "", "start qa_letter_take"},
        {"a drop elsewhere keeps the tile on the cursor", {PICK2, NOWHERE}, "", "LETTER2", "start qa_letter_take"},
        {"a placed tile picked again leaves its slot", {PICK2, DROP0, PICK2}, "", "LETTER2", "start qa_letter_take"},
    };
    // One room serves all cases. restart() brings it back to its start before each one.
    Decipher& room = cipher();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart(room);
        // Clears the record so a case's expected sound must come from its own steps.
        watch.record.clear();
        for (Step step : c.steps) {
            switch (step) {
                case PICK1: pick(room, tile(room, 1)); break;
                case PICK2: pick(room, tile(room, 2)); break;
                case PICK3: pick(room, tile(room, 3)); break;
                case DROP0: dropOn(room, 0); break;
                case DROP1: dropOn(room, 1); break;
                // Room point (120, 60) lies inside the notebook, which spans 20 to 220 by 20 to
                // 120.
                case NOTEBOOK: click(room, kRoomX + 120, kRoomY + 60); break;
                // Room point (300, 150) is past the last slot, which ends at x 160, and outside
                // the notebook.
                case NOWHERE: click(room, kRoomX + 300, kRoomY + 150); break;
            }
        }
        // Worked through for the swap case: tile 2 on slot 0 gives 2:a. Tile 1 dropped there then
        // gives 1:a and puts tile 2 back on the cursor.
        EXPECT_EQ(assigned(room), c.assignments);
        EXPECT_EQ(heldName(room), c.cursor);
        // The room is dragging exactly when a tile name is expected on the cursor.
        EXPECT_EQ(room.IsDragging(), *c.cursor != '\0');
        // Checks that the sound was heard at some point during the case, not that it was the last
        // one. In the grey-occupant case, the take comes from picking tile 2.
        EXPECT_TRUE(heard(c.sound)) << ::testing::PrintToString(watch.record);
        EXPECT_FALSE(room.IsSolved());
        // None of the cases' clicks leaves a bad-click sign.
        EXPECT_TRUE(room.GetBadClickSigns().empty());
    }
}

// Follows one right tile and one wrong tile through drop and pick.
TEST_F(DecipherTest, RightTilesTurnGreyAndStayWrongOnesStayMovable) {
    Decipher& room = cipher();
    CSpyItem* right = tile(room, 1);
    CSpyItem* wrong = tile(room, 3);
    const uint32_t colour = wrong->GetColor();
    pick(room, right);
    // While held, the tile item is hidden and the cursor draws it.
    EXPECT_FALSE(right->IsVisible()) << "drawn as the cursor only";
    dropOn(room, 0);
    // A right drop greys the tile, disables it and lays it straight at the slot's corner.
    EXPECT_EQ(right->GetColor(), 0xFFC0C0C0u);
    EXPECT_TRUE(right->IsDisabled());
    EXPECT_TRUE(right->IsVisible());
    EXPECT_EQ(right->GetPos().x, room.GetSlots()[0].x);
    EXPECT_EQ(right->GetPos().y, room.GetSlots()[0].y);
    EXPECT_EQ(right->GetAngle(), 0.0f);
    pick(room, right);
    EXPECT_EQ(heldName(room), "") << "a grey tile cannot be taken again";

    pick(room, wrong);
    dropOn(room, 1);
    // A wrong drop keeps the tile's colour and leaves it enabled, but still lays it straight.
    EXPECT_EQ(wrong->GetColor(), colour);
    EXPECT_FALSE(wrong->IsDisabled());
    EXPECT_EQ(wrong->GetAngle(), 0.0f);
    pick(room, wrong);
    EXPECT_EQ(heldName(room), "LETTER3");
    // Picking it again gives it back its own tilt, taken from key item 2 (LETTER3).
    EXPECT_EQ(wrong->GetAngle(), room.GetTiles()[2]->angle) << "its own tilt back";
    EXPECT_EQ(assigned(room), "1:a");
    // Dropped on the notebook: laid down on top of the drawing order.
    click(room, kRoomX + 120, kRoomY + 60);
    // After the notebook drop the tile is last in the item list.
    EXPECT_EQ(room.GetItemManager().GetItems().back().get(), wrong);
    EXPECT_TRUE(wrong->IsVisible());
}

// Dropping tile n on slot n - 1 for n = 1 to 4 fills every key rightly.
TEST_F(DecipherTest, TheLastRightTileSolves) {
    Decipher& room = cipher();
    for (int n = 1; n <= 4; ++n) {
        EXPECT_FALSE(room.IsSolved());
        pick(room, tile(room, n));
        dropOn(room, static_cast<size_t>(n - 1));
    }
    EXPECT_TRUE(room.IsSolved());
    EXPECT_TRUE(room.GetItem("WIN")->IsVisible());
    // Winning takes Solve away and hides its button. Hints end too, and the solve count stays 0
    // because Solve was never used.
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_FALSE(room.IsHintAvailable());
    EXPECT_EQ(room.GetSolveCount(), 0);
    expectNoErrorLines();
}

// A section left out says so once. Without its options the cipher plays on the win plate "WIN" and
// the tile items in their order; without its text section it has no keys, no tiles and nothing to
// solve: a click, the hints and Solve win nothing.
TEST_F(DecipherTest, ASectionLeftOutIsNamedOnceAndTheRoomPlaysOrStaysUnsolvable) {
    // Each case drops one section: without OPTIONS the room still plays, without TEXT it cannot.
    const struct {
        const char* section;
        bool plays;
    } cases[] = {{"OPTIONS", true}, {"TEXT", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        log.clear();
        rooms.ClearRooms();
        Files f;
        (c.plays ? f.options : f.text) = "";
        Decipher& room = cipher(f);
        const std::string line = std::string("Decipher. Room 'Cipher', no section [") + c.section + "]: the room " +
                                 (c.plays ? "plays on its defaults" : "cannot be played");
        if (c.plays) {
            ASSERT_EQ(room.GetTiles().size(), 4u);
            for (int n = 1; n <= 4; ++n) {
                EXPECT_EQ(room.GetTiles()[static_cast<size_t>(n - 1)]->item, tile(room, n));
                pick(room, tile(room, n));
                dropOn(room, static_cast<size_t>(n - 1));
            }
            EXPECT_TRUE(room.IsSolved());
            EXPECT_TRUE(room.GetItem("WIN")->IsVisible());
            EXPECT_FALSE(solveShown());
        } else {
            EXPECT_TRUE(room.GetKeys().empty());
            EXPECT_TRUE(room.GetTiles().empty());
            EXPECT_FALSE(room.GetPropertys().canSolve) << "no Solve offered";
            EXPECT_FALSE(room.IsHintAvailable());
            // With no tiles, a click on tile 1's picture puts nothing on the cursor.
            pick(room, tile(room, 1));
            EXPECT_EQ(room.GetCursorItem(), nullptr);
            click(room, kRoomX + 120, kRoomY + 60);
            // Hints, Solve, a restart and frames must all leave the room unsolved with the win
            // plate hidden.
            for (int h = 0; h < 4; ++h) room.ShowHint();
            room.Solve();
            restart(room);
            EXPECT_FALSE(room.GetPropertys().canSolve) << "a new game offers none either";
            for (int fr = 0; fr < 5; ++fr) render(room);
            EXPECT_FALSE(room.IsSolved());
            EXPECT_EQ(room.GetSolveCount(), 0);
            EXPECT_FALSE(room.GetItem("WIN")->IsVisible());
        }
        // The line must appear exactly once, even after the restart and the renders.
        EXPECT_EQ(countIn(log, line), 1u) << log;
    }
}

// A section that is there without a key plays that key on the room's own value, said once with the
// section and the key: the options on the win plate "WIN" and the tile items in their order, the
// text's look on the shipped one. Without the letters' or the codes' prefix there is no cipher: the
// room cannot be played.
TEST_F(DecipherTest, AKeyLeftOutPlaysOnItsDefaultOrLeavesNoCipher) {
    // Each case sets its own options and text sections and lists every complaint it expects, each
    // to appear once.
    const struct {
        const char* name;
        std::string options;
        std::string text;
        std::vector<std::string> said;  // after "Decipher. Room 'Cipher', "
        bool plays;
    } cases[] = {
        {"options emptied", "[OPTIONS]\n", CipherFiles{}.text + "size = 1.0\n",
         {"section [OPTIONS] has no key 'winitem': the room plays on its default 'WIN'",
          "section [OPTIONS] has no key 'rand': the room plays on its default '1 2 3 4'"},
         true},
        {"options misspelt", "[OPTIONS]\nwinitme = WIN\nrnad = 4 3 2 1\n", CipherFiles{}.text + "size = 1.0\n",
         {"section [OPTIONS] has no key 'winitem': the room plays on its default 'WIN'",
          "section [OPTIONS] has no key 'rand': the room plays on its default '1 2 3 4'"},
         true},
        {"the look left out", CipherFiles{}.options, "[TEXT]\nprefLetter = L\nprefCode = C\n",
         {"section [TEXT] has no key 'fontStart': the room plays on its default 'main'",
          "section [TEXT] has no key 'fontDone': the room plays on its default 'main'",
          "section [TEXT] has no key 'colorStart': the room plays on its default 'FF2A3A5A'",
          "section [TEXT] has no key 'colorDone': the room plays on its default 'FFA02018'",
          "section [TEXT] has no key 'size': the room plays on its default '1.0'"},
         true},
        {"no letters", CipherFiles{}.options, "[TEXT]\nfontStart = fs\nprefLettre = L\nprefCode = C\n",
         {"section [TEXT] has no key 'prefLetter': the room cannot be played"}, false},
        {"no codes", CipherFiles{}.options, "[TEXT]\nfontStart = fs\nprefLetter = L\n",
         {"section [TEXT] has no key 'prefCode': the room cannot be played"}, false},
        // The win plate is looked up among the room's own items: another room's names none of them.
        {"the win plate of another room", "[OPTIONS]\nwinitem = PuzzleGallery:WIN\nrand = 1 2 3 4\n",
         CipherFiles{}.text + "size = 1.0\n",
         {"section [OPTIONS] key 'winitem' = 'PuzzleGallery:WIN' names no item of the room: the room plays on its default 'WIN'"},
         true},
        {"letters naming no text", CipherFiles{}.options, "[TEXT]\nprefLetter = X\nprefCode = C\n",
         {"section [TEXT] key 'prefLetter' = 'X' names no text starting so: the room cannot be played"}, false},
        {"codes given empty", CipherFiles{}.options, "[TEXT]\nprefLetter = L\nprefCode =\n",
         {"section [TEXT] has no value for key 'prefCode': the room cannot be played"}, false},
        {"codes naming no text", CipherFiles{}.options, "[TEXT]\nprefLetter = L\nprefCode = Z\n",
         {"section [TEXT] key 'prefCode' = 'Z' names no text starting so: the room cannot be played"}, false},
        // The codes are looked up by the letters' numbers: texts that only start so are none of them.
        {"codes for two of the four letters", CipherFiles{}.options, "[TEXT]\nprefLetter = L\nprefCode = HINT_MSG\n",
         {"section [TEXT] key 'prefCode' = 'HINT_MSG' names no text starting so: the room cannot be played"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        rooms.ClearRooms();
        Files f;
        f.options = c.options;
        f.text = c.text;
        // The cases' text strings carry their own size line or leave it out on purpose, so the
        // default size part must not add one.
        f.size = "";
        Decipher& room = cipher(f);
        for (const std::string& said : c.said) {
            EXPECT_EQ(countIn(log, "Decipher. Room 'Cipher', " + said), 1u) << said << "\n" << log;
        }
        // The four kinds of complaint together must add up to the expected count, so no key is
        // complained about beyond those listed.
        EXPECT_EQ(countIn(log, "has no key") + countIn(log, "has no value") + countIn(log, "names no item") +
                      countIn(log, "names no text"),
                  c.said.size())
            << log;
        // Missing keys must be reported only through the room's own lines, never as a lookup
        // failure.
        EXPECT_EQ(log.find("Cannot find key"), std::string::npos) << log;
        if (c.plays) {
            ASSERT_EQ(room.GetTiles().size(), 4u);
            for (int n = 1; n <= 4; ++n) {
                // Takes each key's item from the tiles, so the check holds whichever order the
                // room's list gave.
                pick(room, room.GetTiles()[static_cast<size_t>(n - 1)]->item);
                dropOn(room, static_cast<size_t>(n - 1));
            }
            EXPECT_TRUE(room.IsSolved());
            EXPECT_TRUE(room.GetItem("WIN")->IsVisible());
        } else {
            EXPECT_TRUE(room.GetTiles().empty());
            EXPECT_FALSE(room.GetPropertys().canSolve);
            room.Solve();
            EXPECT_FALSE(room.IsSolved());
        }
    }
}

// ---- hints and Solve

TEST_F(DecipherTest, HintsShowTwoMessagesThenPlaceATileEach) {
    // The two opening drops set up two wrong tiles for the hints to sort out.
    Decipher& room = cipher();
    // Tile 1 lies in slot 2, tile 2 in slot 0: both wrong.
    pick(room, tile(room, 1));
    dropOn(room, 2);
    pick(room, tile(room, 2));
    dropOn(room, 0);
    ASSERT_EQ(assigned(room), "1:c 2:a");
    // The first two hints only show their messages and leave the board alone.
    hint(room);
    EXPECT_EQ(ui.message.GetTextId(), "HINT_MSG1");
    hint(room);
    EXPECT_EQ(ui.message.GetTextId(), "HINT_MSG2");
    EXPECT_EQ(assigned(room), "1:c 2:a");

    watch.record.clear();
    hint(room);
    // Tile 1 goes to its slot 0; slot 0's tile 2 takes tile 1's old slot, greyed though wrong there.
    EXPECT_EQ(assigned(room), "1:a 2:c");
    EXPECT_EQ(tile(room, 1)->GetPos().x, room.GetSlots()[0].x);
    EXPECT_TRUE(tile(room, 1)->IsDisabled());
    EXPECT_EQ(tile(room, 2)->GetPos().x, room.GetSlots()[2].x);
    // Tile 2 is greyed in slot 2 even though code 2 belongs to b.
    EXPECT_EQ(tile(room, 2)->GetColor(), 0xFFC0C0C0u);
    EXPECT_FALSE(tile(room, 2)->IsDisabled()) << "wrong there, so still movable";
    // The correct-drop sound is checked after a frame has run.
    frame(room, 0, 0);
    EXPECT_TRUE(heard("start qa_letter_put_correct"));

    // The fourth hint moves tile 2 to slot 1, b. The fifth and sixth place tiles 3 and 4, and the
    // last one solves.
    hint(room);
    EXPECT_EQ(assigned(room), "1:a 2:b");
    hint(room);
    hint(room);
    EXPECT_TRUE(room.IsSolved());
    EXPECT_FALSE(solveShown());
    expectNoErrorLines();
}

// Runs the same steps twice, ending once with a hint and once with Solve. Either way the held tile
// must end in its slot with the cursor empty.
TEST_F(DecipherTest, AHintOrSolveWithATileOnTheCursorLaysItDownFirst) {
    for (const bool bySolve : {false, true}) {
        SCOPED_TRACE(bySolve ? "Solve" : "hint");
        rooms.ClearRooms();
        Decipher& room = cipher();
        // Two hints spend the message stage, so the next hint places a tile.
        hint(room);
        hint(room);
        pick(room, tile(room, 1));  // the tile the next hint places
        ASSERT_EQ(heldName(room), "LETTER1");
        if (bySolve) {
            solve(room);
        } else {
            hint(room);
        }
        EXPECT_EQ(room.GetCursorItem(), nullptr);
        EXPECT_FALSE(room.IsDragging());
        EXPECT_TRUE(tile(room, 1)->IsVisible());
        EXPECT_EQ(tile(room, 1)->GetPos().x, room.GetSlots()[0].x);
        EXPECT_EQ(tile(room, 1)->GetPos().y, room.GetSlots()[0].y);
        // The key item counts as placed, not merely moved to the slot's position.
        EXPECT_TRUE(room.GetTiles()[0]->placed);
        // The next click moves nothing out of its slot.
        const auto [x, y] = slotPoint(room, 3);
        click(room, x, y);
        EXPECT_EQ(tile(room, 1)->GetPos().x, room.GetSlots()[0].x);
        EXPECT_EQ(room.GetCursorItem(), nullptr);
    }
}

// Solve puts every tile in its own slot but, unlike a right drop or a hint, leaves each enabled,
// straight and in its own colour.
TEST_F(DecipherTest, SolvePlacesEveryTileWithoutGreying) {
    Decipher& room = cipher();
    const uint32_t colour = tile(room, 2)->GetColor();
    solve(room);
    EXPECT_TRUE(room.IsSolved());
    EXPECT_EQ(room.GetSolveCount(), 1);
    EXPECT_EQ(assigned(room), "1:a 2:b 3:c 4:d");
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(tile(room, n)->GetPos().x, room.GetSlots()[static_cast<size_t>(n - 1)].x);
        EXPECT_EQ(tile(room, n)->GetAngle(), 0.0f);
        EXPECT_FALSE(tile(room, n)->IsDisabled());
        EXPECT_EQ(tile(room, n)->GetColor(), colour);
    }
    EXPECT_TRUE(room.GetItem("WIN")->IsVisible());
    EXPECT_FALSE(solveShown());
    // A restart offers Solve again, clears the assignments and restarts the hints at their first
    // message.
    restart(room);
    EXPECT_TRUE(room.GetPropertys().canSolve);
    EXPECT_TRUE(solveShown());
    EXPECT_EQ(assigned(room), "");
    hint(room);
    EXPECT_EQ(ui.message.GetTextId(), "HINT_MSG1") << "the hint stage starts again";
}

// ---- the message

TEST_F(DecipherTest, MessageWrapsWordsAndBreaksAtNewlines) {
    struct Pos {
        size_t i;
        int x, y;
    };
    // Without "LETTER_LEFT" the pen starts at the notebook (421, 254) and later lines 20 further
    // right; without "LETTER_RIGHT" lines end at half the notebook's width (441 + 100). Glyphs are 8
    // wide and 8 high at size 1: a letter's width is 8 + 4, the pen moves on by 8.
    const struct {
        const char* name;
        Files files;
        std::vector<int32_t> lineEnds;
        std::vector<Pos> at;
        uint16_t width;
        const char* logged;
    } cases[] = {
        {"a newline starts the next line", Files{}, {4}, {{0, 421, 254}, {4, 453, 254}, {5, 441, 262}, {6, 453, 262}, {7, 461, 262}}, 12,
         nullptr},
        {"a leading newline leaves the first line empty", [] { Files f; f.message = "\\n12"; return f; }(), {-1},
         {{0, 441, 262}, {1, 453, 262}, {2, 461, 262}}, 12, nullptr},
        {"a word crossing the edge carries over whole", [] { Files f; f.message = "1111 2222222222"; return f; }(), {},
         {{3, 445, 254}, {4, 453, 254}, {5, 441, 262}, {13, 537, 262}, {14, 549, 262}}, 12, nullptr},
        {"the edges of the two items", [] { Files f; f.edges = true; f.message = "12 34 12 34 12 34"; return f; }(), {},
         {{0, 431, 274}, {11, 519, 274}, {12, 431, 282}, {13, 443, 282}}, 12, nullptr},
        {"size 2: stored width 16 x 2 + 4, pen by 16, lines the measured 16 apart",
         [] { Files f; f.size = "size = 2\n"; f.message = "12\\n3"; return f; }(), {1}, {{1, 437, 254}, {2, 441, 270}, {3, 477, 270}}, 36,
         nullptr},
        {"size 0 is taken as 1", [] { Files f; f.size = "size = 0\n"; return f; }(), {4}, {{5, 441, 262}, {7, 461, 262}}, 12,
         "Decipher. Room 'Cipher', section [TEXT] key 'size' = '0' kept its default 1"},
        {"without the notebook the room's view gives the edges", [] { Files f; f.notebook = false; return f; }(), {4},
         {{0, 401, 234}, {5, 401, 242}}, 12, "no NOTEBOOK: the message's edges come from the room's view"},
        {"without the text section nothing is measured", [] { Files f; f.text = ""; return f; }(), {4}, {{0, 421, 254}, {5, 441, 254}, {7, 445, 254}}, 4,
         "Decipher. Room 'Cipher', no section [TEXT]: the room cannot be played"},
    };
    // Each case rebuilds the room from its files and checks the line ends, chosen letters'
    // positions and the first letter's stored width.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        rooms.ClearRooms();
        Decipher& room = cipher(c.files);
        // The line ends are the index of each line's last letter: {4} for "12 34\n21", {-1} when
        // the message opens with a newline. A word carried over by wrapping adds no entry.
        EXPECT_EQ(room.GetLineEnds(), c.lineEnds);
        for (const Pos& p : c.at) {
            ASSERT_LT(p.i, room.GetLetters().size());
            EXPECT_EQ(room.GetLetters()[p.i]->x, p.x) << p.i;
            EXPECT_EQ(room.GetLetters()[p.i]->y, p.y) << p.i;
        }
        // The first letter's stored width is 12 at size 1 and 2 × 16 + 4 = 36 at size 2. Without
        // the text section nothing is measured and it is 4.
        EXPECT_EQ(room.GetLetters()[0]->width, c.width);
        // The size is never taken below 1, even when 0 is given.
        EXPECT_GE(room.GetSize(), 1.0f);
        if (c.logged != nullptr) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
            // Twenty frames must not repeat the logged line.
            for (int f = 0; f < 20; ++f) render(room);
            size_t lines = 0;
            for (size_t at = log.find(c.logged); at != std::string::npos; at = log.find(c.logged, at + 1)) ++lines;
            EXPECT_EQ(lines, 1u) << "logged once";
        }
    }
}

// ---- drawing

TEST_F(DecipherTest, DrawsTheKeyTableThePreviewAndTheMessageChangingNothing) {
    // Tile 2 goes on slot 0, tile 3 is held over slot 1 so the preview shows, and alpha is halved,
    // all before the draw is recorded.
    Decipher& room = cipher();
    pick(room, tile(room, 2));
    dropOn(room, 0);  // code 2 over letter a: the message's 1s show 2 in the done font
    pick(room, tile(room, 3));
    const auto [sx, sy] = slotPoint(room, 1);
    frame(room, sx, sy);
    room.SetAlpha(0.5f);

    CSpyItem* notebook = room.GetItem("NOTEBOOK");
    const auto state = [&] {
        std::vector<std::string> s;
        for (const auto& item : room.GetItemManager().GetItems()) {
            s.push_back(string_format("%s %g,%g %08x %d %g", item->GetKeyRef().GetItemName().c_str(), item->GetPos().x, item->GetPos().y,
                                      item->GetColor(), item->IsVisible() ? 1 : 0, item->GetAngle()));
        }
        return s;
    };
    // A snapshot of every item's name, position, colour, visibility and angle. Render must leave
    // all of them and the hit layout's generation as they were.
    const std::vector<std::string> before = state();
    const uint64_t layout = CSpyObject::GetHitLayoutGeneration();
    render(room);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(CSpyObject::GetHitLayoutGeneration(), layout);
    EXPECT_TRUE(notebook->IsVisible());

    // At alpha 0.5 the colours' top byte FF becomes 7F.
    const uint32_t s = 0x7F112233u, d = 0x7F445566u;  // alpha halved
    std::vector<Glyph> expected;
    // The key table's letters come first, in the start font, at x 481 + 20 i, y 434.
    for (int i = 0; i < 4; ++i) expected.push_back({'s', static_cast<char16_t>(u'a' + i), 481 + 20 * i, 434, s});
    for (int i = 0; i < 4; ++i) {
        // Each slot's code row then draws a blank and an underscore 8 to its right, at y 234 + 150
        // = 384.
        expected.push_back({'s', u' ', 481 + 20 * i, 384, s});
        expected.push_back({'s', u'_', 489 + 20 * i, 384, s});
    }
    for (const Glyph& g : std::vector<Glyph>{{'d', u'2', 421, 254, d}, {'s', u'b', 429, 254, s}, {'s', u' ', 437, 254, s},
                                             {'s', u'c', 445, 254, s}, {'s', u'd', 453, 254, s}, {'s', u'\n', 441, 262, s},
                                             {'s', u'b', 453, 262, s}, {'d', u'2', 461, 262, d}}) {
        expected.push_back(g);
    }
    EXPECT_EQ(glyphs(), expected);

    // The notebook first, the preview (a quarter of the tile's alpha, straight, in slot 1) before the
    // message, the other tiles after it.
    const std::vector<std::string> lines = rec->lines({"draw"});
    const std::vector<size_t> books = pictureDraws(200, 100), tiles = pictureDraws(20, 20);
    ASSERT_EQ(books.size(), 1u);
    ASSERT_GE(tiles.size(), 4u);
    size_t firstGlyph = 0;
    while (firstGlyph < lines.size() && lines[firstGlyph].find("x8 src") == std::string::npos) ++firstGlyph;
    EXPECT_LT(books[0], firstGlyph);
    // The preview is the first 20 × 20 draw. It stands at slot 1's left edge (its centre x minus
    // 10), y 384, unturned.
    EXPECT_NE(lines[tiles[0]].find(string_format("at %d,%d 20x20 1fffffff angle 0", sx - 10, 384)), std::string::npos) << lines[tiles[0]];
    size_t firstMessageGlyph = 0;
    // Keeps the last draw at the message's first position (421, 254).
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("at 421,254") != std::string::npos) firstMessageGlyph = i;
    }
    EXPECT_LT(tiles[0], firstMessageGlyph);
    EXPECT_GT(tiles[1], firstMessageGlyph);
}

// Tiles that are text items lie tilted while loose: the picture and the code of each are drawn
// turned by the tile's angle; a tile laid in its slot is drawn straight.
TEST_F(DecipherTest, LooseTextTilesAreDrawnTilted) {
    // The tiles are text items this time, so each tile draws a picture and a code glyph.
    Files f;
    f.textTiles = true;
    Decipher& room = cipher(f);
    // The angles of the draws of 20 x 20 pictures (the tiles) and of the start font's glyphs.
    const auto angles = [&](bool glyph) {
        std::vector<float> out;
        const int startW = 8 * static_cast<int>(kStartChars.size());
        for (const std::string& line : rec->lines({"draw"})) {
            int tw = 0, th = 0;
            const std::size_t at = line.find(" angle ");
            float angle = 0.0f;
            if (std::sscanf(line.c_str(), "draw %dx%d", &tw, &th) != 2 || at == std::string::npos ||
                std::sscanf(line.c_str() + at, " angle %g", &angle) != 1) {
                continue;
            }
            if (glyph ? (tw == startW && th == 8) : (tw == 20 && th == 20)) out.push_back(angle);
        }
        return out;
    };
    // Counts draws at a given angle within 1e-4, because the angle passes through the printed draw
    // line.
    const auto drawnAt = [](const std::vector<float>& list, float angle) {
        return std::count_if(list.begin(), list.end(), [&](float a) { return std::abs(a - angle) < 1e-4f; });
    };
    render(room);
    for (const auto& t : room.GetTiles()) {
        SCOPED_TRACE(string_wideToUtf8(t->code));
        ASSERT_NE(t->item, nullptr);
        // Each loose tile's tilt must be nonzero, or draws at its angle could not be told from
        // straight ones.
        ASSERT_NE(t->angle, 0.0f);
        EXPECT_EQ(t->item->GetAngle(), t->angle);
        EXPECT_EQ(drawnAt(angles(false), t->angle), 1) << "the tile's picture";
        EXPECT_EQ(drawnAt(angles(true), t->angle), 1) << "the tile's code";
    }
    // Tile 1 (code 1) laid over its letter a: straight from then on, the others still tilted.
    pick(room, tile(room, 1));
    dropOn(room, 0);
    ASSERT_TRUE(room.GetTiles()[0]->placed);
    render(room);
    EXPECT_EQ(tile(room, 1)->GetAngle(), 0.0f);
    // Once placed, tile 1's picture is no longer drawn at its old tilt, while tile 2's still is,
    // once.
    EXPECT_EQ(drawnAt(angles(false), room.GetTiles()[0]->angle), 0);
    EXPECT_EQ(drawnAt(angles(false), room.GetTiles()[1]->angle), 1);
}

// With one font named for both stages, only the colour tells a done glyph from a start glyph.
TEST_F(DecipherTest, OneFontForBothKeepsTheTwoColours) {
    Files f;
    f.text = "[TEXT]\nfontStart = fs\nfontDone = fs\nprefLetter = L\nprefCode = C\ncolorStart = FF112233\ncolorDone = FF445566\n";
    f.message = "12";
    Decipher& room = cipher(f);
    pick(room, tile(room, 2));
    dropOn(room, 1);
    render(room);
    const std::vector<Glyph> drawn = glyphs();
    ASSERT_GE(drawn.size(), 2u);
    // The last two glyphs are the message's; both come from the start font, but in the two
    // colours.
    EXPECT_EQ(drawn[drawn.size() - 2], (Glyph{'s', u'a', 421, 254, 0xFF112233u}));
    EXPECT_EQ(drawn[drawn.size() - 1], (Glyph{'s', u'2', 429, 254, 0xFF445566u}));
}

// Holds a tile over a slot so each frame draws the message, the key table and the preview. It then
// requires 1000 further frames to allocate nothing.
TEST_F(DecipherTest, FramesWithoutAStateChangeAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    // Draws go to a device that only counts sprites, so the recorder's own text lines are not part
    // of the count.
    QuietDevice* quiet = useQuietDevice();
    gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    Decipher& room = cipher();
    pick(room, tile(room, 2));
    dropOn(room, 0);
    pick(room, tile(room, 3));
    const auto [sx, sy] = slotPoint(room, 1);
    // Three frames first, so anything set up lazily on the first draws is not counted.
    for (int f = 0; f < 3; ++f) {
        frame(room, sx, sy);
        room.Render();
    }
    alloc_counter::Scope scope;
    for (int f = 0; f < 1000; ++f) {
        frame(room, sx, sy);
        room.Render();
    }
    EXPECT_EQ(scope.count(), 0u);
    // More than 20 sprites a frame shows the frames drew the scene rather than skipping it.
    EXPECT_GT(quiet->sprites, 20 * 1000) << "the message, the key table and the preview were drawn";
}

// ---- saves

TEST_F(DecipherTest, ALayoutStillPendingSavesOneByte) {
    // Reset leaves the layout pending, and such a room saves only a flag after the base record.
    Decipher& room = cipher();
    room.Reset();
    ASSERT_TRUE(room.IsLayoutPending());
    SaveLoadSystem system;
    aPayloadWriter base;
    room.CRoomBase::SaveSelf(system, base);
    const std::vector<uint8_t> record = recordOf(room);
    // Worked from the assertions: the record is the base record's length plus one byte, and that
    // byte is 1.
    ASSERT_EQ(record.size(), base.position() + 1);
    EXPECT_EQ(record.back(), 1);
}

// Saves with one right tile, one wrong tile and a third held, then requires the loaded room to
// match and keep playing.
TEST_F(DecipherTest, ASaveWithATileInHandLoadsPlayable) {
    Decipher& room = cipher();
    pick(room, tile(room, 1));
    dropOn(room, 0);  // right
    pick(room, tile(room, 2));
    dropOn(room, 2);  // wrong
    pick(room, tile(room, 3));
    ASSERT_EQ(heldName(room), "LETTER3");
    render(room);
    const std::vector<Glyph> drawn = glyphs();
    const std::string assignments = assigned(room);

    watch.watched.clear();  // the rebuilt room has sounds of its own
    Decipher& loaded = expectSaveRoundTrip<Decipher>();
    EXPECT_EQ(assigned(loaded), assignments);
    EXPECT_EQ(heldName(loaded), "LETTER3");
    EXPECT_TRUE(loaded.IsDragging());
    render(loaded);
    // The loaded room draws the same glyphs, so the message decodes the same way.
    EXPECT_EQ(glyphs(), drawn);
    // The held tile still drops: slot 3 adds 3:d and empties the cursor.
    dropOn(loaded, 3);
    EXPECT_EQ(assigned(loaded), "1:a 2:c 3:d");
    EXPECT_EQ(heldName(loaded), "");
    expectNoErrorLines();
}

// Corrupts a good save in four ways. Each must be refused with a logged bad block, leaving an
// empty board with the layout pending.
TEST_F(DecipherTest, BlocksThatDoNotFitTheRoomAreRefused) {
    Decipher& room = cipher();
    pick(room, tile(room, 2));
    dropOn(room, 0);
    const std::vector<uint8_t> good = recordOf(room);
    SaveLoadSystem system;
    aPayloadWriter base;
    room.CRoomBase::SaveSelf(system, base);
    // After the base record: pending, solved, 4 placed flags, the slot count.
    const size_t count = base.position() + 6;
    ASSERT_EQ(good[count], 4);
    // The one assignment "2" -> "a": count, '2' 0, 'a' 0, then the reverse map and the hint stage.
    const size_t code = good.size() - 4 - (4 + 8) - 8;
    ASSERT_EQ(good[code], '2');
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"seven slots for four keys", [&] { auto b = good; b[count] = 7; return b; }()},
        {"an assignment of an unknown code", [&] { auto b = good; b[code] = '9'; return b; }()},
        {"a cut string", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(code) + 1)},
        {"a huge slot count", [&] { auto b = good; b[count + 3] = 0x7F; return b; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets a different state first, 1:b, so empty assignments afterwards show the load cleared
        // the board rather than kept what was there.
        restart(room);
        pick(room, tile(room, 1));
        dropOn(room, 1);
        log.clear();
        // The load itself still reports success; the bad block shows only in the log and the reset
        // state.
        EXPECT_TRUE(loadRecord(room, c.bytes));
        EXPECT_NE(log.find("Decipher::LoadSelf(). Room 'Cipher', bad save block"), std::string::npos) << log;
        EXPECT_EQ(assigned(room), "");
        EXPECT_TRUE(room.IsLayoutPending());
    }
    log.clear();
    // The untouched record loads without complaint and restores 2:a.
    EXPECT_TRUE(loadRecord(room, good));
    EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
    EXPECT_EQ(assigned(room), "2:a");
}

// ---- the gallery's room

// The scene's labels are texts of the game's "Main.txt", which the kit does not load.
class DecipherGalleryTest : public DecipherTest {
protected:
    // Lines for the scene's "dc_" labels are expected, because the texts that hold them are not
    // loaded.
    void expectNoErrorLines() { DecipherTest::expectNoErrorLines({"String [dc_"}); }
    // Copies the gallery's room and makes its two fonts, covering blank, comma, full stop,
    // newline, digits and capitals. The panel comes next, then the room is added with Solve shown.
    Decipher& gallery() {
        copyGalleryRoom("Decipher");
        std::u16string chars = u" ,.\n";
        for (char16_t c = u'0'; c <= u'9'; ++c) chars += c;
        for (char16_t c = u'A'; c <= u'Z'; ++c) chars += c;
        addFont("main", chars);
        addFont("blair", chars);
        panel();
        Decipher& room = addPuzzle<Decipher>("Decipher");
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }
    // The slot of a tile: the key whose code the tile carries.
    static size_t slotOf(const Decipher& room, const Decipher::KeyItem& t) {
        for (size_t k = 0; k < room.GetKeys().size(); ++k) {
            if (room.GetKeys()[k]->code == t.code) return k;
        }
        return room.GetKeys().size();
    }
    // Picks the tile lying on top at a loose tile's centre and drops it on its own slot.
    bool placeOne(Decipher& room) {
        for (const auto& t : room.GetTiles()) {
            if (t->placed || t->item == nullptr) continue;
            pick(room, t->item);
            const Decipher::KeyItem* held = room.GetHeldTile();
            if (held == nullptr) return false;
            dropOn(room, slotOf(room, *held));
            return true;
        }
        return false;
    }
};

TEST_F(DecipherGalleryTest, SolvedByPlayWithAWrongDropAndASwap) {
    Decipher& room = gallery();
    // Ten keys but eight tile items: keys beyond the items take clones, such as LETTER1Clone.
    ASSERT_EQ(room.GetKeys().size(), 10u);
    ASSERT_EQ(room.GetTileItemCount(), 8);
    EXPECT_NE(room.GetItem("LETTER1Clone"), nullptr);
    ASSERT_GT(room.GetLetters().size(), 60u);
    EXPECT_EQ(room.GetLineEnds().size(), 1u);
    // A wrong drop: the first loose tile on the slot after its own; then the tile of that slot
    // swaps it out, and it goes to its own slot.
    const Decipher::KeyItem& first = *room.GetTiles()[0];
    const size_t own = slotOf(room, first);
    // The modulo wraps to slot 0 when the tile's own slot is the last.
    const size_t other = (own + 1) % room.GetSlots().size();
    pick(room, first.item);
    ASSERT_EQ(room.GetHeldTile(), &first);
    dropOn(room, other);
    // A wrong drop still marks the tile placed.
    EXPECT_TRUE(first.placed);
    const Decipher::KeyItem* second = nullptr;
    for (const auto& t : room.GetTiles()) {
        // Finds the tile whose own slot is the one the first tile wrongly took.
        if (slotOf(room, *t) == other) second = t.get();
    }
    ASSERT_NE(second, nullptr);
    pick(room, second->item);
    // Dropping the right tile there swaps the first tile back onto the cursor.
    dropOn(room, other);
    ASSERT_EQ(room.GetHeldTile(), &first) << "swapped onto the cursor";
    dropOn(room, own);
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    // At most 20 placements. Each must succeed until the room is solved.
    for (int n = 0; n < 20 && !room.IsSolved(); ++n) ASSERT_TRUE(placeOne(room));
    EXPECT_TRUE(room.IsSolved());
    EXPECT_TRUE(room.GetItem("WIN")->IsVisible());
    EXPECT_FALSE(solveShown());
    expectNoErrorLines();
}

TEST_F(DecipherGalleryTest, SolvedByHintsAloneOrBySolve) {
    Decipher& room = gallery();
    // Two message hints plus ten placing hints make twelve, one tile per key.
    for (int n = 0; n < 12 && !room.IsSolved(); ++n) hint(room);
    EXPECT_TRUE(room.IsSolved());
    // Hint-placed tiles are right, so each ends disabled.
    for (const auto& t : room.GetTiles()) EXPECT_TRUE(t->item->IsDisabled());
    restart(room);
    EXPECT_FALSE(room.IsSolved());
    solve(room);
    EXPECT_TRUE(room.IsSolved());
    EXPECT_FALSE(solveShown());
    expectNoErrorLines();
}

TEST_F(DecipherGalleryTest, SavedHalfwayAndFinished) {
    Decipher& room = gallery();
    // Five right placements, then a save and load halfway through.
    for (int n = 0; n < 5; ++n) ASSERT_TRUE(placeOne(room));
    const std::string assignments = assigned(room);
    Decipher& loaded = expectSaveRoundTrip<Decipher>();
    EXPECT_EQ(assigned(loaded), assignments);
    // Each loaded tile's text item shows its key's code.
    for (const auto& t : loaded.GetTiles()) EXPECT_EQ(t->item->GetText(), t->code);
    for (int n = 0; n < 20 && !loaded.IsSolved(); ++n) ASSERT_TRUE(placeOne(loaded));
    EXPECT_TRUE(loaded.IsSolved());
    expectNoErrorLines();
}

}  // namespace
