// The honours board: rows of letter cards from the settings and texts, the tray, drops, falls and
// swaps, the completion of a name and of the board, hints, Solve, placement and the save block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../puzzle_fixture.h"
#include "gallery_puzzle.h"
#include "Rooms/Puzzles/HonorsBoard.h"
#include "alloc_counter.h"
#include "gfx/a_particle.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "util/a_random.h"

namespace {

using namespace roomtest;

// The room's folder under _Locations/Puzzles. It is also the room name written after each item
// name in the save references, and the name 'Board' that the logged lines show.
constexpr const char* kRoom = "Board";
// Letters of a row stand one card apart, so the card at position i of a row is drawn at the
// marker's x plus 16 times i.
constexpr int kCard = 16;                      // the card picture's size
constexpr float kMarkerX = 100.0f;              // room points of the line markers: x, then y of the first
constexpr float kMarkerY = 200.0f;             // and the step between two
// The twelve markers go down the first column at y 200, 236, ... up to 200 + 36 * 11 = 596.
constexpr float kMarkerStep = 36.0f;
// The tray image #N_DIP is placed at this room point, and its picture is written at this size.
// With three letters in it, the letters stand 320 / 3 ≈ 106.7 apart.
constexpr int kTrayX = 450, kTrayY = 620, kTrayW = 320, kTrayH = 24;
// Pi over two as a float. The tray tilt checks use half of it, and the held letter checks use all
// of it.
constexpr float kHalfPi = 1.5707964f;

// The defaults give two sections: N1 to N4, then N5. Three masked names leave three gaps, B_B, T_M
// and SA_, so the tray starts with three letters: two O and one L.
struct BoardSetup {
    // Each inner list becomes one [SECTION_n] whose Text is its ids joined by ", ".
    std::vector<std::vector<std::string>> sections = {{"N1", "N2", "N3", "N4"}, {"N5"}};
    // id, name, masked name ("" for none)
    std::vector<std::vector<std::string>> names = {
        {"N1", "ADA", ""}, {"N2", "BOB", "B_B"}, {"N3", "TOM", "T_M"}, {"N4", "SAL", "SA_"}, {"N5", "EVE", ""}};
    // SpeedFall and SpeedHint are what the tests check motion against. In 0.1 s a falling letter
    // drops 20 and a hinted letter flies 40. The save block holds 200 and 400.
    std::string option = "[OPTION]\nSpeedFall = 200\nSpeedHint = 400\n";
    // When false, the #par_clips files are not written, so a completed name must still blink
    // without its particle system.
    bool particles = true;
    // When false, no CARD object or item is written. The board then stays inert (see the tests
    // without their items).
    bool card = true;
};

// Each test writes a whole puzzle room to disk from a BoardSetup and opens it. The static helpers
// turn rows and positions into the screen points the clicks need.
class HonorsBoardTest : public PuzzleTest {
protected:
    // The rooms are cleared first, so one test can build a second board with other settings, as
    // the row test does with 30 names.
    CHonorsBoard& board(const BoardSetup& s = BoardSetup{}) {
        rooms.ClearRooms();
        std::string texts;
        // Each name becomes a line `id "NAME"`, and a masked one adds `id_M "MASK"`. For example,
        // N2 gives N2 "BOB" and N2_M "B_B".
        for (const auto& n : s.names) {
            texts += n[0] + " \"" + n[1] + "\"\n";
            if (!n[2].empty()) texts += n[0] + "_M \"" + n[2] + "\"\n";
        }
        std::string ext = s.option;
        // With the defaults this appends "[SECTION_1]\nText = N1, N2, N3, N4\n[SECTION_2]\nText =
        // N5\n" after the option text.
        for (std::size_t i = 0; i < s.sections.size(); ++i) {
            ext += "[SECTION_" + std::to_string(i + 1) + "]\nText = ";
            for (std::size_t j = 0; j < s.sections[i].size(); ++j) ext += (j ? ", " : "") + s.sections[i][j];
            ext += "\n";
        }
        // WINPUZZLE is a box item hidden at the start, whose showing the completion tests check.
        // #N_DIP is the tray image, which sets the tray point.
        std::string objects = boxes({{"WINPUZZLE", 0, 0, 10, 10}}) + "[#N_DIP]\nClass = image\nImage = tray\nX = " +
                              std::to_string(kTrayX) + "\nY = " + std::to_string(kTrayY) + "\n";
        std::string items = itemsIni({{"#N_DIP", ""}, {"WINPUZZLE", "Visible = 0\n"}});
        // The only card object written is a strline with the card picture, font F and white text.
        // The letter colours the tests read come from the objects' text colour.
        if (s.card) {
            objects += "[CARD]\nClass = strline\nImage = card\nFont = F\nTextColor = FFFFFFFF\nX = 0\nY = 0\n";
            items += "[CARD]\nObject = CARD\nVisible = 0\n";
        }
        // Twelve markers are written. Their numbers skip 4, 8 and 12, but idx counts on without
        // gaps, so the k-th marker listed lands at y 200 + 36k.
        int idx = 0;
        for (int m : {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15}) {
            const std::string name = "LINE_" + std::to_string(m);
            objects += "[" + name + "]\nClass = object\nX = " + std::to_string(static_cast<int>(kMarkerX)) + "\nY = " +
                       std::to_string(static_cast<int>(kMarkerY + kMarkerStep * static_cast<float>(idx++))) +
                       "\nWidth = 1\nHeight = 1\n";
            items += "[" + name + "]\nObject = " + name + "\n";
        }
        // The capitals, underscore and space cover every character the names and masks use.
        addFont("F", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ_ ");
        writePuzzleRoom(kRoom, "[Room]\nClass = HonorsBoard\n", objects, items, ext, texts);
        // The folder where the room's pictures and particles are written. It must match the room
        // that writePuzzleRoom wrote.
        const std::string d = root + "_Locations/Puzzles/" + kRoom + "/";
        picture(d + "Images/background.png", 845, 700);
        picture(d + "Images/card.png", kCard, kCard);
        picture(d + "Images/tray.png", kTrayW, kTrayH);
        // This lists the three pictures written just above.
        writeText(d + "Images/_images.list", "background.png 8888 8888\ncard.png 8888 8888\ntray.png 8888 8888\n");
        // A single short-lived system, with 20 particles at most and 0.1 s lives. The completion
        // test waits for it to die out before the blinking starts.
        if (s.particles) {
            writeText(d + "Particles/_particles.list", "#par_clips\n");
            writeText(d + "Particles/#par_clips.psys",
                      "max_particles 20\nfps 50\nemitter_life -1\nemit_per_sec 50\nparticle_life 0.1 0.1\n");
        }
        // Called after every file is written and before the room is opened, as changeSetting also
        // does after its write.
        file_forgetDiskCache();
        // These are the four sound names the tests watch, by their record of "start ..." lines.
        sounds(kRoom, {"hb_letter_take", "hb_letter_put_correct", "hb_letter_put_wrong", "hb_name_completed"});
        panel();
        CHonorsBoard& room = addPuzzle<CHonorsBoard>(kRoom);
        // The Solve button is shown, so the tests can check that completing the board hides it.
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }

    // The screen point of row k's marker (the second column 337 pixels right of the first).
    static aVector2 marker(const CRoomBase& room, int k) {
        const aVector2 p = room.GetPos();
        return {std::trunc(p.x) + kMarkerX + (k >= 12 ? 337.0f : 0.0f),
                std::trunc(p.y) + kMarkerY + kMarkerStep * static_cast<float>(k % 12)};
    }
    // The middle of the gap at position i of row k: under the card's place, half a card lower.
    static std::pair<int, int> gap(const CRoomBase& room, int k, int i) {
        const aVector2 m = marker(room, k);
        return {static_cast<int>(m.x) + kCard * i + kCard / 2, static_cast<int>(m.y) + kCard / 2 + kCard / 2};
    }
    // The card's top-left corner plus half a card in each direction, which is where a click picks
    // it up.
    static std::pair<int, int> centre(const CSpyItem* card) {
        const aVector2 p = card->GetPos();
        return {static_cast<int>(p.x) + kCard / 2, static_cast<int>(p.y) + kCard / 2};
    }
    // Cards are named by text id and a position counted from 1. N1_1 is a heading's leading space
    // and N1_2 is its "A".
    CSpyItem* card(CHonorsBoard& room, const std::string& name) { return room.GetItemManager().FindItem(name); }
    // Picks the tray letter up (a click on it).
    void take(CHonorsBoard& room, CSpyItem* letter) {
        const auto [x, y] = centre(letter);
        click(room, x, y);
        ASSERT_EQ(room.GetCursorItem(), letter);
    }
    // Whether the held letter fills, falls, goes back into the tray or swaps depends only on where
    // this click lands.
    void put(CHonorsBoard& room, std::pair<int, int> at) { click(room, at.first, at.second); }
    // The colour is read from the card's object, which the board recolours: yellow for headings,
    // and green or white while a completed name blinks.
    static uint32_t colour(const CSpyItem* c) { return c->GetObject()->GetTextColor(); }
    // The block after the base record.
    static std::vector<uint8_t> blockOf(CHonorsBoard& room) {
        SaveLoadSystem system;
        aPayloadWriter base;
        room.CRoomBase::SaveSelf(system, base);
        const std::vector<uint8_t> all = recordOf(room);
        return std::vector<uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(base.position()), all.end());
    }
    // Every gap filled by hand, each letter taken from the tray and put into the first gap of its letter.
    void fillEveryGap(CHonorsBoard& room) {
        for (int guard = 0; guard < 64 && !room.GetTrayLetters().empty(); ++guard) {
            CSpyItem* letter = room.GetTrayLetters().front();
            const CHonorsBoard::LetterSlot s = room.GetSlots().at(letter->GetText()).front();
            take(room, letter);
            put(room, gap(room, s.row, s.position));
        }
        ASSERT_TRUE(room.GetTrayLetters().empty());
    }
};

// ---- rows

// Headings, masked names, the heading's space, and only 24 rows laid out of 30.
TEST_F(HonorsBoardTest, RowsComeFromTheSectionsTextsAndMarkers) {
    // This builds the default board: two sections and five names.
    CHonorsBoard& room = board();
    const auto& rows = room.GetRows();
    ASSERT_EQ(rows.size(), 5u);
    struct Row {
        std::u16string text, shown;
        bool heading;
    };
    // The first name of each section is its heading. Its text gains a leading space and is shown
    // unmasked even when a mask exists.
    const Row expected[] = {{u" ADA", u" ADA", true}, {u"BOB", u"B_B", false}, {u"TOM", u"T_M", false}, {u"SAL", u"SA_", false},
                            {u" EVE", u" EVE", true}};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rows[k].text, expected[k].text);
        EXPECT_EQ(rows[k].shownText, expected[k].shown);
        // There is one card per character, the heading's space included.
        EXPECT_EQ(rows[k].cards.size(), rows[k].text.size());
    }
    // A heading: yellow letters, the first one card width right of its marker.
    CSpyItem* a = card(room, "N1_2");
    EXPECT_EQ(a->GetText(), u"A");
    EXPECT_EQ(colour(a), 0xFFFFFF00u);
    // The space takes position 0, so the "A" sits one card right of the marker.
    EXPECT_EQ(a->GetPos().x, marker(room, 0).x + kCard);
    EXPECT_EQ(a->GetPos().y, marker(room, 0).y);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(card(room, "N1_1")->IsVisible()) << "the heading's space";
    EXPECT_EQ(colour(card(room, "N2_1")), 0xFFFFFFFFu);
    // "B_B": one gap under "O", its card in the tray carrying the letter.
    ASSERT_EQ(room.GetSlots().count(u"O"), 1u);
    const auto& o = room.GetSlots().at(u"O");
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].row, 1);
    EXPECT_EQ(o[0].position, 1);
    CSpyItem* bobO = card(room, "N2_2");
    EXPECT_EQ(bobO->GetText(), u"O");
    // The card under a gap is not left in its row but moved into the tray, and it keeps its
    // letter.
    EXPECT_NE(std::find(room.GetTrayLetters().begin(), room.GetTrayLetters().end(), bobO), room.GetTrayLetters().end());
    EXPECT_EQ(room.GetTrayLetters().size(), 3u);
    // The letters around a gap stay at their own positions. The last B stays at position 2.
    EXPECT_EQ(card(room, "N2_3")->GetPos().x, marker(room, 1).x + 2 * kCard);
    EXPECT_EQ(colour(card(room, "N5_2")), 0xFFFFFF00u) << "the second section's heading";
    EXPECT_EQ(card(room, "N5_2")->GetPos().x, marker(room, 4).x + kCard);

    // One section of 30 two-letter names. R1 becomes the heading " AB" and the rest stay "AB".
    BoardSetup many;
    many.sections.assign(1, {});
    many.names.clear();
    for (int i = 1; i <= 30; ++i) {
        const std::string id = "R" + std::to_string(i);
        many.sections[0].push_back(id);
        many.names.push_back({id, "AB", ""});
    }
    CHonorsBoard& big = board(many);
    ASSERT_EQ(big.GetRows().size(), 30u);
    // There are 24 marker places, 12 per column, so row 23 is the last one laid out. R24 is no
    // heading, so its first card sits on the marker itself.
    EXPECT_EQ(big.GetRows()[23].points.size(), 2u);
    EXPECT_EQ(card(big, "R24_1")->GetPos().x, marker(big, 23).x);
    EXPECT_EQ(card(big, "R24_1")->GetPos().y, marker(big, 23).y);
    // Rows 24 to 29 get no points, and their cards stay hidden.
    for (int k = 24; k < 30; ++k) {
        EXPECT_TRUE(big.GetRows()[static_cast<std::size_t>(k)].points.empty()) << k;
        EXPECT_FALSE(card(big, "R" + std::to_string(k + 1) + "_1")->IsVisible()) << k;
    }
    // Nothing in either board's setup may log an error.
    expectNoErrorLines();
}

// ---- the tray

TEST_F(HonorsBoardTest, TrayIsAShuffledRowOfTiltedLetters) {
    // The tray order is drawn from a_rand on every restart, so reseeding before each restart gives
    // each seed its own order.
    CHonorsBoard& room = board();
    std::vector<std::vector<const CSpyItem*>> orders;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        a_srand(seed);
        restart(room);
        const auto& tray = room.GetTrayLetters();
        ASSERT_EQ(tray.size(), 3u);
        std::vector<const CSpyItem*> order(tray.begin(), tray.end());
        std::vector<const CSpyItem*> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<const CSpyItem*> gapCards = {card(room, "N2_2"), card(room, "N3_2"), card(room, "N4_3")};
        std::sort(gapCards.begin(), gapCards.end());
        // The tray always holds exactly the three gap cards, whatever their order.
        EXPECT_EQ(sorted, gapCards) << "a permutation of the gap cards";
        const aVector2 tp = room.GetTrayPoint();
        EXPECT_EQ(tp.x, room.GetPos().x + kTrayX);
        EXPECT_EQ(tp.y, room.GetPos().y + kTrayY);
        for (std::size_t i = 0; i < tray.size(); ++i) {
            // Letter i stands at the tray point plus 320 / 3 * i. Letter 2, for example, is 213.3
            // right of it. Each letter stays within a quarter turn either way.
            EXPECT_FLOAT_EQ(tray[i]->GetPos().x, tp.x + static_cast<float>(kTrayW) / 3.0f * static_cast<float>(i));
            EXPECT_EQ(tray[i]->GetPos().y, tp.y);
            EXPECT_GE(tray[i]->GetAngle(), -kHalfPi / 2);
            EXPECT_LE(tray[i]->GetAngle(), kHalfPi / 2);
            EXPECT_TRUE(tray[i]->IsVisible());
        }
        orders.push_back(order);
    }
    // Sorting and unique count the distinct orders. Four seeds must give at least two of them.
    std::sort(orders.begin(), orders.end());
    EXPECT_GT(std::unique(orders.begin(), orders.end()) - orders.begin(), 1) << "seeds give other orders";
}

// ---- drops

TEST_F(HonorsBoardTest, DropsOfAHeldLetter) {
    // Falls means the letter drops to the tray line. Fills means it is placed in a gap. Tray means
    // it is laid back without a fall. Swap means it trades places with another tray letter. Base
    // means the click is ignored.
    enum class Outcome { Falls, Fills, Tray, Swap, Base };
    struct Case {
        const char* name;
        const char* held;
        std::function<std::pair<int, int>(HonorsBoardTest&, CHonorsBoard&)> target;
        Outcome outcome;
    };
    // N2_2 is an O. gap(3, 2) is the L gap of SA_, gap(1, 1) is BOB's own O gap, and gap(2, 1) is
    // TOM's. N3_2, TOM's O, fits BOB's gap because any card of the letter fits.
    const Case cases[] = {
        {"a gap of another letter", "N2_2", [](HonorsBoardTest&, CHonorsBoard& r) { return gap(r, 3, 2); }, Outcome::Falls},
        {"an empty spot of the board", "N2_2", [](HonorsBoardTest&, CHonorsBoard& r) { return at(r, 400, 300); }, Outcome::Falls},
        {"its own gap", "N2_2", [](HonorsBoardTest&, CHonorsBoard& r) { return gap(r, 1, 1); }, Outcome::Fills},
        {"its letter's gap in another row", "N2_2", [](HonorsBoardTest&, CHonorsBoard& r) { return gap(r, 2, 1); }, Outcome::Fills},
        {"the other card of that letter", "N3_2", [](HonorsBoardTest&, CHonorsBoard& r) { return gap(r, 1, 1); }, Outcome::Fills},
        {"the tray", "N2_2", [](HonorsBoardTest&, CHonorsBoard& r) { return at(r, kTrayX + kTrayW - 5, kTrayY + 20); }, Outcome::Tray},
        {"another tray letter", "N2_2",
         [](HonorsBoardTest&, CHonorsBoard& r) { return centre(r.GetItemManager().FindItem("N4_3")); }, Outcome::Swap},
        {"outside the board", "N2_2", [](HonorsBoardTest&, CHonorsBoard& r) { return at(r, 20, 20); }, Outcome::Base},
    };
    CHonorsBoard& room = board();
    // Each of the three sounds gets its own name in the watch record.
    watch.add("take", room.GetSound("hb_letter_take"));
    watch.add("right", room.GetSound("hb_letter_put_correct"));
    watch.add("wrong", room.GetSound("hb_letter_put_wrong"));
    // The sounds started (they also stop as the frames go on).
    const auto starts = [&] {
        std::vector<std::string> s;
        for (const std::string& r : watch.record) {
            if (r.rfind("start ", 0) == 0) s.push_back(r);
        }
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly laid board with an empty sound record.
        restart(room);
        watch.record.clear();
        CSpyItem* held = card(room, c.held);
        const std::vector<CSpyItem*> trayBefore = room.GetTrayLetters();
        take(room, held);
        // Holding a letter straightens it.
        EXPECT_EQ(held->GetAngle(), 0.0f);
        const auto target = c.target(*this, room);
        // Read before the drop, since a swap moves the held letter onto this spot.
        const aVector2 otherPos = card(room, "N4_3")->GetPos();
        put(room, target);
        switch (c.outcome) {
            case Outcome::Falls: {
                EXPECT_EQ(room.GetCursorItem(), nullptr);
                ASSERT_EQ(room.GetFallingLetter(), held);
                // A fall starts at the drop point less half a card, and spins at one unit a second
                // either way.
                EXPECT_EQ(room.GetFallPos().x, static_cast<float>(target.first) - kCard / 2.0f);
                EXPECT_EQ(std::abs(room.GetFallSpin()), 1.0f);
                // The falling letter still counts as a tray letter, so the tray list does not
                // change.
                EXPECT_EQ(room.GetTrayLetters(), trayBefore);
                const float y0 = room.GetFallPos().y;
                frame(room, 0, 0, false, 0.1f);
                // After 0.1 s the letter is 200 * 0.1 = 20 lower, and it has turned by its spin
                // times 0.1.
                EXPECT_FLOAT_EQ(held->GetPos().y, y0 + 200.0f * 0.1f) << "SpeedFall";
                EXPECT_FLOAT_EQ(held->GetAngle(), room.GetFallSpin() * 0.1f);
                ASSERT_TRUE(until(room, [&] { return room.GetFallingLetter() == nullptr; }));
                // The fall ends on the tray's y, and the wrong-drop sound plays after the take.
                EXPECT_EQ(held->GetPos().y, room.GetTrayPoint().y) << "lands on the tray's line";
                EXPECT_EQ(starts(), (std::vector<std::string>{"start take", "start wrong"}));
                break;
            }
            case Outcome::Fills: {
                EXPECT_EQ(room.GetCursorItem(), nullptr);
                EXPECT_EQ(room.GetTrayLetters().size(), 2u);
                // Only the "its letter's gap in another row" case targets TOM's row 2. The other
                // two fills target BOB's gap.
                const int row = target == gap(room, 1, 1) ? 1 : 2;
                EXPECT_EQ(room.GetRows()[static_cast<std::size_t>(row)].placedCards[1], held);
                EXPECT_TRUE(room.GetRows()[static_cast<std::size_t>(row)].IsComplete());
                EXPECT_EQ(room.GetSlots().at(u"O").size(), 1u);
                // A placed letter sits one pixel below the row's own letters. Solve later snaps
                // letters to the marker's y itself.
                EXPECT_EQ(held->GetPos().x, marker(room, row).x + kCard);
                EXPECT_EQ(held->GetPos().y, marker(room, row).y + 1.0f);
                EXPECT_EQ(starts(), (std::vector<std::string>{"start take", "start right"}));
                break;
            }
            case Outcome::Tray:
                EXPECT_EQ(room.GetCursorItem(), nullptr);
                // A drop on the tray lays the letter where it was dropped, on the tray's y, with
                // no fall and no sound of its own.
                EXPECT_EQ(held->GetPos().x, static_cast<float>(target.first) - kCard / 2.0f);
                EXPECT_EQ(held->GetPos().y, room.GetPos().y + kTrayY);
                EXPECT_LE(std::abs(held->GetAngle()), kHalfPi);
                EXPECT_EQ(room.GetTrayLetters(), trayBefore) << "the tray order is kept";
                EXPECT_EQ(starts(), std::vector<std::string>{"start take"});
                break;
            case Outcome::Swap:
                // The held letter takes the other letter's place and tilt, and the other is picked
                // up straightened.
                EXPECT_EQ(room.GetCursorItem(), card(room, "N4_3"));
                EXPECT_EQ(held->GetPos().x, otherPos.x);
                EXPECT_EQ(held->GetPos().y, otherPos.y);
                EXPECT_LE(std::abs(held->GetAngle()), kHalfPi);
                EXPECT_EQ(card(room, "N4_3")->GetAngle(), 0.0f);
                EXPECT_EQ(room.GetTrayLetters(), trayBefore);
                break;
            case Outcome::Base:
                // A click outside the board and the tray neither drops nor plays anything.
                EXPECT_EQ(room.GetCursorItem(), held) << "still held";
                EXPECT_EQ(room.GetFallingLetter(), nullptr);
                break;
        }
    }
    expectNoErrorLines();
}

// The spin: +1 when the draw leaves 2 modulo 3; a falling letter picked up stops; a second drop
// takes the fall over.
TEST_F(HonorsBoardTest, FallSpinAndFallsPickedOrTakenOver) {
    // Twelve seeds are tried. Each decides the spin of one drop.
    CHonorsBoard& room = board();
    int plus = 0, minus = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        restart(room);
        CSpyItem* held = card(room, "N2_2");
        take(room, held);
        // The seed is set once to read the draw and set again, so the drop's own draw is that same
        // value.
        a_srand(seed);
        const int draw = a_rand();
        a_srand(seed);
        put(room, at(room, 400, 300));
        ASSERT_EQ(room.GetFallingLetter(), held);
        // For example, a draw of 8 leaves 8 % 3 = 2 and spins +1, while a draw of 9 spins -1.
        EXPECT_EQ(room.GetFallSpin(), draw % 3 == 2 ? 1.0f : -1.0f) << draw;
        (room.GetFallSpin() > 0 ? plus : minus)++;
    }
    // Across the twelve seeds, both directions must occur.
    EXPECT_GT(plus, 0);
    EXPECT_GT(minus, 0);

    // One letter is dropped, falls for 0.1 s, and is picked up mid-fall.
    restart(room);
    CSpyItem* first = card(room, "N2_2");
    CSpyItem* second = card(room, "N3_2");
    take(room, first);
    put(room, at(room, 400, 250));
    frame(room, 0, 0, false, 0.1f);
    take(room, first);
    EXPECT_EQ(room.GetFallingLetter(), nullptr) << "picked up, it stops";
    // It is dropped again and falls a frame, then a second letter is dropped while the first still
    // falls.
    put(room, at(room, 400, 250));
    frame(room, 0, 0, false, 0.1f);
    take(room, second);
    put(room, at(room, 500, 250));
    EXPECT_EQ(room.GetFallingLetter(), second);
    const aVector2 left = first->GetPos();
    frame(room, 0, 0, false, 0.1f);
    // Only one letter falls at a time. The newer drop takes the fall, and the first stays where it
    // was.
    EXPECT_EQ(first->GetPos().y, left.y) << "the earlier letter stays where it is";
    expectNoErrorLines();
}

// ---- completion

TEST_F(HonorsBoardTest, ACompletedNameRunsItsParticlesThenBlinks) {
    // The same completion is run with and without the particle files.
    for (bool particles : {false, true}) {
        SCOPED_TRACE(particles ? "with particles" : "without #par_clips");
        log.clear();
        BoardSetup s;
        s.particles = particles;
        CHonorsBoard& room = board(s);
        // The watch is emptied, since the previous board and its sounds were destroyed by the
        // rebuild.
        watch.watched.clear();
        watch.record.clear();
        watch.add("done", room.GetSound("hb_name_completed"));
        CSpyItem* o = card(room, "N2_2");
        take(room, o);
        // BOB has one gap, so this single drop completes its name and plays the completion sound
        // at once.
        put(room, gap(room, 1, 1));
        const CHonorsBoard::NameRow& row = room.GetRows()[1];
        ASSERT_TRUE(row.animating);
        EXPECT_EQ(watch.record, std::vector<std::string>{"start done"});
        // The completed row's cards are copied so their colours can be read on every frame that
        // follows.
        const std::vector<CSpyItem*> cards = row.placedCards;
        const auto allColour = [&](uint32_t c) {
            return std::all_of(cards.begin(), cards.end(), [&](const CSpyItem* x) { return colour(x) == c; });
        };
        // The particles start at the row's marker, half a card down, and move right at 300 units a
        // second: 300 * 0.05 = 15 in one frame.
        if (particles) {
            ASSERT_NE(row.particles, nullptr);
            const aVector2 start = row.particles->GetPosition();
            EXPECT_EQ(start.x, marker(room, 1).x);
            EXPECT_EQ(start.y, marker(room, 1).y + kCard / 2.0f);
            frame(room, 0, 0, false, 0.05f);
            EXPECT_NEAR(row.particles->GetPosition().x, start.x + 300.0f * 0.05f, 0.01f) << "300 units a second";
            EXPECT_TRUE(allColour(0xFFFFFFFFu)) << "white while the particles run";
            // This waits in steps of 0.01 s, up to 100 frames, for the particle phase to end.
            ASSERT_TRUE(until(room, [&] { return !row.particlePhase; }, 100, 0.01f));
        }
        EXPECT_TRUE(allColour(0xFF00FF00u)) << "green once the particles died out";
        // Each colour is checked after 0.41 s more of frames: white, then green, then white again.
        const uint32_t steps[] = {0xFFFFFFFFu, 0xFF00FF00u, 0xFFFFFFFFu};
        for (uint32_t expected : steps) {
            for (int i = 0; i < 4; ++i) frame(room, 0, 0, false, 0.1f);
            frame(room, 0, 0, false, 0.01f);
            EXPECT_TRUE(allColour(expected)) << std::hex << expected;
        }
        // After the blinking, the row stops animating and its particle system is gone.
        EXPECT_FALSE(row.animating);
        EXPECT_EQ(row.particles, nullptr) << "deleted at the end";
        // A further second of frames must not start the blinking again.
        for (int i = 0; i < 10; ++i) frame(room, 0, 0, false, 0.1f);
        EXPECT_TRUE(allColour(0xFFFFFFFFu)) << "stays white";
        // Without particles, one logged line naming #par_clips is allowed.
        expectNoErrorLines({particles ? "\x01" : "#par_clips"});
    }
}

// The board completes by the last drop and by the last hint's landing, not at its start.
TEST_F(HonorsBoardTest, BoardCompletesByTheLastDropOrTheLastHintLanding) {
    // The board is built fresh for each way of placing the last letter.
    for (bool byHint : {false, true}) {
        SCOPED_TRACE(byHint ? "hint" : "drop");
        CHonorsBoard& room = board();
        CSpyItem* win = card(room, "WINPUZZLE");
        // All but the last tray letter are placed by hand. None of these drops may complete the
        // board.
        while (room.GetTrayLetters().size() > 1) {
            CSpyItem* letter = room.GetTrayLetters().front();
            const CHonorsBoard::LetterSlot s = room.GetSlots().at(letter->GetText()).front();
            take(room, letter);
            put(room, gap(room, s.row, s.position));
            EXPECT_FALSE(room.IsSolved());
        }
        if (byHint) {
            // A hint on the last letter flies it in. The board must not count as solved until the
            // flight ends.
            hint(room);
            ASSERT_NE(room.GetHintLetter(), nullptr);
            EXPECT_FALSE(room.IsSolved()) << "not when the flight starts";
            EXPECT_FALSE(room.IsHintAvailable()) << "refused during the flight";
            ASSERT_TRUE(until(room, [&] { return room.GetHintLetter() == nullptr; }));
        } else {
            // Only one letter is left, so this places just that one by hand.
            fillEveryGap(room);
        }
        // Completion shows WINPUZZLE, turns canSolve off, hides Solve and refuses hints.
        EXPECT_TRUE(room.IsSolved());
        EXPECT_TRUE(win->IsVisible());
        EXPECT_FALSE(room.GetPropertys().canSolve);
        EXPECT_FALSE(solveShown());
        EXPECT_FALSE(room.IsHintAvailable()) << "refused after completion";
        for (const auto& row : room.GetRows()) EXPECT_TRUE(row.IsComplete());
    }
    expectNoErrorLines();
}

// ---- hints and Solve

TEST_F(HonorsBoardTest, HintFliesTheFirstTrayLetterIntoItsGap) {
    // A hint takes the front tray letter and sends it to the first gap listed for its letter.
    CHonorsBoard& room = board();
    ASSERT_TRUE(room.IsHintAvailable());
    CSpyItem* letter = room.GetTrayLetters().front();
    const CHonorsBoard::LetterSlot s = room.GetSlots().at(letter->GetText()).front();
    const aVector2 from = letter->GetPos();
    hint(room);
    ASSERT_EQ(room.GetHintLetter(), letter);
    EXPECT_EQ(room.GetHintPath().GetType(), aTrajectory::TYPE_POLYLINE);
    // The flight ends where a hand-placed letter would sit: the marker plus 16 times the position,
    // and one pixel lower.
    const aVector2 to{marker(room, s.row).x + static_cast<float>(kCard * s.position), marker(room, s.row).y + 1.0f};
    EXPECT_EQ(room.GetHintTarget().x, to.x);
    EXPECT_EQ(room.GetHintTarget().y, to.y);
    EXPECT_EQ(letter->GetAngle(), 0.0f);
    // The flying letter leaves the tray as the hint starts.
    EXPECT_EQ(room.GetTrayLetters().size(), 2u);
    frame(room, 0, 0, false, 0.1f);
    // At SpeedHint 400, 0.1 s moves the letter 40 units along the straight line toward the target.
    const float len = std::hypot(to.x - from.x, to.y - from.y);
    const aVector2 p = letter->GetPos();
    EXPECT_NEAR(p.x, from.x + (to.x - from.x) * 40.0f / len, 0.05f) << "SpeedHint along the line";
    EXPECT_NEAR(p.y, from.y + (to.y - from.y) * 40.0f / len, 0.05f);
    // A second hint during the flight must leave the flying letter as it is.
    hint(room);
    EXPECT_EQ(room.GetHintLetter(), letter) << "a second hint during the flight does nothing";
    ASSERT_TRUE(until(room, [&] { return room.GetHintLetter() == nullptr; }));
    EXPECT_EQ(letter->GetPos().x, to.x);
    EXPECT_EQ(letter->GetPos().y, to.y);
    // On landing the letter fills the gap, and hints are offered again while gaps remain.
    EXPECT_EQ(room.GetRows()[static_cast<std::size_t>(s.row)].placedCards[static_cast<std::size_t>(s.position)], letter);
    EXPECT_TRUE(room.IsHintAvailable());
    expectNoErrorLines();
}

// A board whose names miss nothing has an empty tray: no hint is offered or given.
TEST_F(HonorsBoardTest, BoardWithoutGapsOffersNoHint) {
    // Every mask is empty, so no gap and no tray letter exist.
    BoardSetup s;
    s.names = {{"N1", "ADA", ""}, {"N2", "BOB", ""}, {"N3", "TOM", ""}, {"N4", "SAL", ""}};
    CHonorsBoard& room = board(s);
    EXPECT_TRUE(room.GetTrayLetters().empty());
    EXPECT_FALSE(room.IsHintAvailable());
    room.ShowHint();
    EXPECT_EQ(room.GetHintLetter(), nullptr);
    // A frame with no gaps must not solve the board.
    frame(room, 0, 0);
    EXPECT_FALSE(room.IsSolved());
}

// Solve is called while one letter falls and another flies, to check that both motions are
// cancelled.
TEST_F(HonorsBoardTest, SolveSnapsEveryCardAndCompletesTheBoard) {
    CHonorsBoard& room = board();
    take(room, card(room, "N4_3"));
    put(room, at(room, 400, 300));  // falling
    hint(room);                     // flying
    solve(room);
    EXPECT_TRUE(room.IsSolved());
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(card(room, "WINPUZZLE")->IsVisible());
    // Solve clears every slot and the tray.
    EXPECT_TRUE(room.GetSlots().empty());
    EXPECT_TRUE(room.GetTrayLetters().empty());
    EXPECT_EQ(room.GetRows()[1].shownText, u"B_B") << "shown texts stay";
    for (std::size_t k = 0; k < room.GetRows().size(); ++k) {
        const auto& row = room.GetRows()[k];
        for (std::size_t i = 0; i < row.cards.size(); ++i) {
            // Heading spaces are skipped. Every other card ends straight at its row's place on the
            // marker's own y.
            if (row.text[i] == u' ') continue;
            SCOPED_TRACE(std::to_string(k) + " " + std::to_string(i));
            EXPECT_EQ(row.cards[i]->GetAngle(), 0.0f);
            EXPECT_EQ(row.cards[i]->GetPos().x, marker(room, static_cast<int>(k)).x + static_cast<float>(kCard * i));
            EXPECT_EQ(row.cards[i]->GetPos().y, marker(room, static_cast<int>(k)).y);
        }
    }
    // After two more seconds, nothing is still falling or flying, so N4_3 stays in its place.
    for (int i = 0; i < 20; ++i) frame(room, 0, 0, false, 0.1f);
    EXPECT_EQ(card(room, "N4_3")->GetPos().x, marker(room, 3).x + 2 * kCard) << "neither fall nor flight goes on";
    EXPECT_EQ(card(room, "N4_3")->GetPos().y, marker(room, 3).y);
    expectNoErrorLines();
}

// ---- placement

// Reset and SetPos in any order and number: the gaps stay under their places.
TEST_F(HonorsBoardTest, GapsFollowTheRoomThroughRepeatedResetsAndMoves) {
    // Resets and moves come in several orders, the last move a fractional one. Enter then runs.
    CHonorsBoard& room = board();
    const aVector2 p = room.GetPos();
    room.Reset();
    room.SetPos(p);
    room.Reset();
    room.SetPos(p);
    room.SetPos(p);
    room.SetPos(aVector2{p.x + 10.7f, p.y - 5.2f});
    room.Enter(nullptr);
    // The board rect is the room position, truncated, plus 82 and 178.
    const aRect board = room.GetBoardRect();
    EXPECT_EQ(board.x, 82 + static_cast<int>(room.GetPos().x));
    EXPECT_EQ(board.y, 178 + static_cast<int>(room.GetPos().y));
    // Every gap must still be found under its place after the moves.
    fillEveryGap(room);
    for (const auto& row : room.GetRows()) EXPECT_TRUE(row.IsComplete());
    // After a restart and another move, Solve must place cards relative to where the room now
    // stands.
    restart(room);
    room.SetPos(aVector2{room.GetPos().x - 30.0f, room.GetPos().y + 12.0f});
    solve(room);
    const auto& bob = room.GetRows()[1];
    EXPECT_EQ(bob.cards[1]->GetPos().x, marker(room, 1).x + kCard);
    EXPECT_EQ(bob.cards[1]->GetPos().y, marker(room, 1).y);
    expectNoErrorLines();
}

// ---- saves

TEST_F(HonorsBoardTest, SaveBlockBytes) {
    // This small board has heading " AB" and row "CD" masked "C_", so there is one gap (D) and one
    // tray letter. The room is not moved, so pos is the room's start position.
    BoardSetup s;
    s.sections = {{"N1", "N2"}};
    s.names = {{"N1", "AB", ""}, {"N2", "CD", "C_"}};
    CHonorsBoard& room = board(s);
    const aVector2 pos = room.GetPos();
    // A card reference is written as the item name, then the room name. Both are empty for no
    // item.
    const auto ref = [](objtest::Bytes& b, const std::string& item) -> objtest::Bytes& {
        return b.str(item).str(item.empty() ? "" : kRoom);
    };
    // A UTF-16 string is written as its units, then a zero unit.
    const auto wide = [](objtest::Bytes& b, const std::u16string& t) -> objtest::Bytes& {
        for (char16_t c : t) b.u16(c);
        return b.u16(0);
    };
    // Screen points of the first marker and of row 1's marker, used by the gap rect.
    const float x0 = pos.x + kMarkerX, y0 = pos.y + kMarkerY, y1 = y0 + kMarkerStep;
    objtest::Bytes b;
    // The row count, then each row: its cards, its placed cards, three zero-ended strings, and its
    // points.
    b.u32(2);
    b.u32(3);
    for (const char* n : {"N1_1", "N1_2", "N1_3"}) ref(b, n);
    b.u32(3);
    for (const char* n : {"N1_1", "N1_2", "N1_3"}) ref(b, n);
    wide(b, u" AB");
    wide(b, u"");
    wide(b, u" AB");
    // The points are room-relative, not screen points. The heading space's point is written as (0,
    // 0).
    b.u32(3).f32(0).f32(0).f32(kMarkerX + kCard).f32(kMarkerY).f32(kMarkerX + 2 * kCard).f32(kMarkerY);
    b.u32(2);
    ref(b, "N2_1");
    ref(b, "N2_2");
    b.u32(2);
    ref(b, "N2_1");
    ref(b, "N2_2");
    wide(b, u"CD");
    wide(b, u"C_");
    wide(b, u"C_");
    b.u32(2).f32(kMarkerX).f32(kMarkerY + kMarkerStep).f32(kMarkerX + kCard).f32(kMarkerY + kMarkerStep);
    // The slots: one letter, "D", holding one gap.
    b.u32(1);
    wide(b, u"D");
    // The gap rect is in screen pixels as u16: x pos.x + 116, y pos.y + 244, 16 wide and 16 high.
    b.u32(1).u16(static_cast<uint16_t>(x0 + kCard)).u16(static_cast<uint16_t>(y1 + kCard / 2)).u16(kCard).u16(kCard);
    // Read with the slot: its gap count, then a row of 1 and position 1 (not a second gap).
    b.u32(1).u32(1);
    // The tray: one letter, N2_2, then two offsets of half a card and a whole card, then the tray
    // point.
    b.u32(1);
    ref(b, "N2_2");
    b.f32(-kCard / 2.0f).f32(-kCard).f32(pos.x + kTrayX).f32(pos.y + kTrayY);
    // The board rect in screen pixels, 682 by 540.
    b.u16(static_cast<uint16_t>(82 + pos.x)).u16(static_cast<uint16_t>(178 + pos.y)).u16(682).u16(540);
    // No falling letter: an empty reference, four zeros, then the fall speed 200.
    ref(b, "");
    b.f32(0).f32(0).f32(0).f32(0).f32(200);
    // No hint letter: an empty reference, then four zeros.
    ref(b, "");
    b.f32(0).f32(0).f32(0).f32(0);
    // The hint path of a fresh board: an empty polyline.
    aCurve empty;
    // Save(nullptr) returns the size the path needs, and the second call writes it.
    empty.SetType(aTrajectory::TYPE_POLYLINE);
    std::vector<uint8_t> path(empty.Save(nullptr));
    empty.Save(path.data());
    b.u32(static_cast<uint32_t>(path.size())).bytes(path);
    // After the path come the hint speed 400, two u32 zeros and one zero byte.
    b.f32(400).u32(0).u32(0).u8(0);
    EXPECT_EQ(blockOf(room), b.v);

    // A hint path block: its byte size, then the path's own layout with its playback state.
    hint(room);
    frame(room, 0, 0, false, 0.02f);
    const std::vector<uint8_t> flying = blockOf(room);
    std::vector<uint8_t> expectedPath(room.GetHintPath().Save(nullptr));
    room.GetHintPath().Save(expectedPath.data());
    // The 13 bytes after the path: the speed (4), two u32 (8) and the closing byte (1). The path's
    // size prefix starts 4 bytes before the path.
    const std::size_t tail = 4 + 4 + 4 + 1;
    const std::size_t at = flying.size() - tail - expectedPath.size() - 4;
    objtest::Bytes size;
    size.u32(static_cast<uint32_t>(expectedPath.size()));
    EXPECT_EQ(std::vector<uint8_t>(flying.begin() + static_cast<std::ptrdiff_t>(at), flying.begin() + static_cast<std::ptrdiff_t>(at) + 4), size.v);
    EXPECT_EQ(std::vector<uint8_t>(flying.end() - static_cast<std::ptrdiff_t>(tail + expectedPath.size()), flying.end() - static_cast<std::ptrdiff_t>(tail)),
              expectedPath);
    // The flying path is longer than the empty one.
    EXPECT_GT(expectedPath.size(), path.size()) << "two points";
}

// A save taken while one letter flies and another falls must restore both motions exactly.
TEST_F(HonorsBoardTest, SaveRoundTripsDuringAFlightAndAFall) {
    CHonorsBoard& room = board();
    hint(room);
    frame(room, 0, 0, false, 0.05f);
    CSpyItem* flying = room.GetHintLetter();
    ASSERT_NE(flying, nullptr);
    // The hinted letter has already left the tray, so the front is another letter.
    CSpyItem* falling = room.GetTrayLetters().front();
    take(room, falling);
    put(room, at(room, 400, 300));
    frame(room, 0, 0, false, 0.1f);
    ASSERT_EQ(room.GetFallingLetter(), falling);
    ASSERT_EQ(room.GetHintLetter(), flying);
    const aVector2 flyingAt = flying->GetPos();
    const std::string flyingName = flying->GetKeyRef().GetItemName();
    // The hint's target and the path's current point are read to compare after the load.
    const int32_t row = room.GetHintRow(), position = room.GetHintPosition();
    float x0 = 0, y0 = 0;
    room.GetHintPath().GetPosition(x0, y0, nullptr);
    const std::string fallingName = falling->GetKeyRef().GetItemName();

    // The loaded room is a new object, so every comparison goes by item name.
    CHonorsBoard& loaded = expectSaveRoundTrip<CHonorsBoard>();
    ASSERT_NE(loaded.GetHintLetter(), nullptr);
    EXPECT_EQ(loaded.GetHintLetter()->GetKeyRef().GetItemName(), flyingName);
    EXPECT_EQ(loaded.GetHintLetter()->GetPos().x, flyingAt.x);
    EXPECT_EQ(loaded.GetHintRow(), row);
    EXPECT_EQ(loaded.GetHintPosition(), position);
    EXPECT_TRUE(loaded.GetHintPath().IsPlaying());
    float x1 = 0, y1 = 0;
    loaded.GetHintPath().GetPosition(x1, y1, nullptr);
    EXPECT_EQ(x1, x0);
    EXPECT_EQ(y1, y0);
    ASSERT_NE(loaded.GetFallingLetter(), nullptr);
    EXPECT_EQ(loaded.GetFallingLetter()->GetKeyRef().GetItemName(), fallingName);
    EXPECT_EQ(loaded.GetFallingLetter()->GetPos().y, loaded.GetFallPos().y);
    // Played on to the end from the loaded state.
    ASSERT_TRUE(until(loaded, [&] { return loaded.GetHintLetter() == nullptr && loaded.GetFallingLetter() == nullptr; }));
    fillEveryGap(loaded);
    EXPECT_TRUE(loaded.IsSolved());
    expectNoErrorLines();
}

// A gap's row past the rows, a card that is gone, a row count from other data: refused, the board
// laid out afresh, the rest of the record read.
TEST_F(HonorsBoardTest, DamagedBlocksAreRefusedAndTheBoardReset) {
    // BOB's gap is filled first, so O keeps one slot and L one. This makes find's pattern of
    // "letter, then a count of one" match.
    CHonorsBoard& room = board();
    take(room, card(room, "N2_2"));
    put(room, gap(room, 1, 1));
    const std::vector<uint8_t> good = recordOf(room);
    const std::vector<uint8_t> block = blockOf(room);
    // The block's start within the whole record.
    const std::size_t base = good.size() - block.size();
    // A gap list: its letter, then a count of one.
    const auto find = [&](const std::u16string& key) {
        std::vector<uint8_t> k;
        for (char16_t c : key) {
            k.push_back(static_cast<uint8_t>(c));
            k.push_back(0);
        }
        for (uint8_t x : {0, 0, 1, 0, 0, 0}) k.push_back(x);
        return static_cast<std::size_t>(std::search(good.begin() + static_cast<std::ptrdiff_t>(base), good.end(), k.begin(), k.end()) - good.begin());
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"a gap row past the rows", [&](std::vector<uint8_t>& b) { b[find(u"L") + 4 + 4 + 8] = 9; }},
        {"a card that is gone", [&](std::vector<uint8_t>& b) {
             // The first "N2_2" inside the block becomes "N2_9", a card name the room does not
             // have.
             const std::string name = "N2_2";
             auto it = std::search(b.begin() + static_cast<std::ptrdiff_t>(base), b.end(), name.begin(), name.end());
             ASSERT_NE(it, b.end());
             it[3] = '9';
         }},
        {"another row count", [&](std::vector<uint8_t>& b) { b[base] = 3; }},
        {"cut", [&](std::vector<uint8_t>& b) { b.erase(b.end() - 3, b.end()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        // Each damaged record still loads as a whole. The board logs the bad block and lays itself
        // out again.
        EXPECT_TRUE(loadRecord(room, bad)) << "the rest of the game still loads";
        EXPECT_NE(log.find("CHonorsBoard::LoadSelf(). Room 'Board', bad save block"), std::string::npos) << log;
        EXPECT_EQ(room.GetTrayLetters().size(), 3u) << "laid out afresh";
        EXPECT_EQ(room.GetRows()[1].shownText, u"B_B");
        // After the reset, both O gaps exist again and BOB shows its mask.
        EXPECT_EQ(room.GetSlots().at(u"O").size(), 2u);
        EXPECT_EQ(room.GetBoardRect().x, 82 + static_cast<int>(room.GetPos().x)) << "placed where the room stands";
    }
    // The undamaged record loads without the log line and restores the filled BOB.
    log.clear();
    EXPECT_TRUE(loadRecord(room, good));
    EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
    EXPECT_EQ(room.GetRows()[1].shownText, u"BOB");
}

// A text id listed twice: the second row's cards are not made (their names are taken), so it has
// fewer cards than letters. The board still takes its own save back, and plays on from it.
TEST_F(HonorsBoardTest, ARowWithFewerCardsThanLettersSavesAndLoads) {
    // N2 is listed again in the second section, so row 5 repeats BOB. Its card names are already
    // taken, so it gets fewer cards than letters.
    BoardSetup s;
    s.sections = {{"N1", "N2", "N3", "N4"}, {"N5", "N2"}};
    CHonorsBoard& room = board(s);
    ASSERT_EQ(room.GetRows().size(), 6u);
    ASSERT_LT(room.GetRows()[5].cards.size(), room.GetRows()[5].text.size());
    take(room, card(room, "N2_2"));
    put(room, gap(room, 1, 1));
    ASSERT_EQ(room.GetRows()[1].shownText, u"BOB");
    log.clear();
    CHonorsBoard& loaded = expectSaveRoundTrip<CHonorsBoard>();
    // Saving and loading this board must not count as a bad block.
    ASSERT_EQ(log.find("bad save block"), std::string::npos) << log;
    EXPECT_EQ(loaded.GetRows()[1].shownText, u"BOB");
    // Only the one dropped O has left the tray. The second BOB row adds no tray letter.
    EXPECT_EQ(loaded.GetTrayLetters().size(), 2u);
    fillEveryGap(loaded);
    EXPECT_TRUE(loaded.IsSolved());
}

// ---- without its items

TEST_F(HonorsBoardTest, WithoutCardTheBoardIsInertAndSolveStillCompletesIt) {
    // Without the CARD object the board builds no rows and gives no hints. It still takes a click
    // and completes on Solve.
    BoardSetup s;
    s.card = false;
    CHonorsBoard& room = board(s);
    EXPECT_TRUE(room.IsInert());
    EXPECT_TRUE(room.GetRows().empty());
    EXPECT_FALSE(room.IsHintAvailable());
    click(room, at(room, 400, 300).first, at(room, 400, 300).second);
    solve(room);
    EXPECT_TRUE(room.IsSolved());
    EXPECT_FALSE(solveShown());
    // Even after Solve, a hint on an inert board flies nothing.
    room.ShowHint();
    EXPECT_EQ(room.GetHintLetter(), nullptr);
    (void)expectSaveRoundTrip<CHonorsBoard>();
}

// ---- without a section

// Without its speeds the board plays at its own, letters falling at 300 pixels a second and flying
// back at 350; without its first names section it cannot be played: no rows, no letters, nothing
// won by clicking about, and Solve still ends it.
TEST_F(HonorsBoardTest, AMissingSectionIsNamedOnce) {
    // Two cases: with [OPTION] missing the room plays on its defaults, and with [SECTION_1]
    // missing it cannot be played.
    const struct {
        const char* drop;
        const char* line;
        bool plays;
    } cases[] = {
        {"OPTION", "HonorsBoard. Room 'Board', no section [OPTION]: the room plays on its defaults", true},
        {"SECTION_1", "HonorsBoard. Room 'Board', no section [SECTION_1]: the room cannot be played", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drop);
        // The fixture is torn down and set up again, so each case starts with an empty log and
        // fresh rooms.
        TearDown();
        SetUp();
        BoardSetup s;
        // The option text holds only [OPTION], so clearing it drops that one section.
        if (std::string(c.drop) == "OPTION") s.option.clear();
        // Without the first section the second is no list of names either.
        if (std::string(c.drop) == "SECTION_1") s.sections = {};
        CHonorsBoard& room = board(s);
        // The named line appears once, and it is the only "no section [" line.
        EXPECT_EQ(countLogged(c.line), 1) << log;
        EXPECT_EQ(countLogged("no section ["), 1) << log;
        // A restart does not log the missing section again.
        restart(room);
        EXPECT_EQ(countLogged("no section ["), 1) << "once a load";
        EXPECT_EQ(room.IsInert(), !c.plays);
        if (c.plays) {
            // Without [OPTION], the fall speed is 300 and the hint speed 350.
            EXPECT_EQ(room.GetFallSpeed(), 300.0f);
            EXPECT_EQ(room.GetHintSpeed(), 350.0f);
            fillEveryGap(room);
            EXPECT_TRUE(room.IsSolved());
            continue;
        }
        EXPECT_TRUE(room.GetRows().empty());
        EXPECT_TRUE(room.GetTrayLetters().empty());
        EXPECT_FALSE(room.IsHintAvailable());
        // The clicks land on the board, the tray and beside the first marker. None of them may
        // solve the room.
        for (const auto& [x, y] : {std::pair{400.0f, 300.0f}, {kTrayX + 10.0f, kTrayY + 10.0f}, {120.0f, 210.0f}}) {
            const auto p = at(room, x, y);
            click(room, p.first, p.second);
        }
        EXPECT_FALSE(room.IsSolved());
        solve(room);
        EXPECT_TRUE(room.IsSolved());
        (void)expectSaveRoundTrip<CHonorsBoard>();
    }
}

// ---- frames

TEST_F(HonorsBoardTest, FramesOfPlayAllocateNothing) {
    // The counter must be available, or the test cannot measure anything.
    ZENTHA_NEEDS_ALLOC_COUNTER();
    CHonorsBoard& room = board();
    // Sixty warm-up frames come first, so anything built on the first frames is not counted.
    for (int f = 0; f < 60; ++f) frame(room, 300 + f % 50, 300, false, 0.01f);
    {
        alloc_counter::Scope scope;
        // Two hundred frames of only cursor movement must allocate nothing.
        for (int f = 0; f < 200; ++f) frame(room, 300 + f % 50, 300, false, 0.01f);
        EXPECT_EQ(scope.count(), 0u) << "idle";
    }
    // A dropped letter is given one frame to start falling before counting begins.
    take(room, card(room, "N4_3"));
    put(room, at(room, 400, 250));
    frame(room, 300, 300, false, 0.01f);
    {
        alloc_counter::Scope scope;
        for (int f = 0; f < 10; ++f) frame(room, 300, 300, false, 0.01f);
        EXPECT_EQ(scope.count(), 0u) << "a letter falling";
    }
}

}  // namespace

// ---- the gallery's board

namespace {

// The demo's own HonorsBoard room is opened with its texts, font and panel from GalleryPuzzleTest.
class HonorsGalleryTest : public GalleryPuzzleTest {
protected:
    CHonorsBoard& open() { return openGallery<CHonorsBoard>("HonorsBoard"); }
    // Gallery cards are measured by their own size rather than the test board's 16-pixel card.
    static std::pair<int, int> middle(const CSpyItem* c) {
        const aVector2 p = c->GetPos();
        return {static_cast<int>(p.x + c->GetWidth() / 2), static_cast<int>(p.y + c->GetHeight() / 2)};
    }
    // A gap's middle comes from its slot rect, which the board keeps in screen pixels.
    static std::pair<int, int> middle(const CHonorsBoard::LetterSlot& s) {
        return {s.rect.x + s.rect.width / 2, s.rect.y + s.rect.height / 2};
    }
    void take(CHonorsBoard& room, CSpyItem* letter) {
        const auto [x, y] = middle(letter);
        click(room, x, y);
        ASSERT_EQ(room.GetCursorItem(), letter);
    }
    // This places the front tray letter in the first gap of its letter, and checks that nothing is
    // left on the cursor.
    void putFirstInItsGap(CHonorsBoard& room) {
        CSpyItem* letter = room.GetTrayLetters().front();
        const CHonorsBoard::LetterSlot s = room.GetSlots().at(letter->GetText()).front();
        take(room, letter);
        const auto [x, y] = middle(s);
        click(room, x, y);
        ASSERT_EQ(room.GetCursorItem(), nullptr);
    }
    // The kit loads no shared particle pictures: the sparks' texture is the game's own.
    void expectNoErrors() { expectNoErrorLines({"Cannot find image: sparkle"}); }
    // Shared by every gallery test: solved, WINPUZZLE shown, canSolve off, Solve hidden.
    void expectComplete(CHonorsBoard& room) {
        EXPECT_TRUE(room.IsSolved());
        EXPECT_TRUE(room.GetItemManager().FindItem("WINPUZZLE")->IsVisible());
        EXPECT_FALSE(room.GetPropertys().canSolve);
        EXPECT_FALSE(solveShown());
    }
};

// The gallery board has 24 rows and eight gaps.
TEST_F(HonorsGalleryTest, PlayedFromTheStartToTheEnd) {
    CHonorsBoard& room = open();
    ASSERT_EQ(room.GetRows().size(), 24u);
    ASSERT_EQ(room.GetTrayLetters().size(), 8u);
    // One letter dropped on the board where it does not belong falls back to the tray.
    CSpyItem* wrong = room.GetTrayLetters().front();
    take(room, wrong);
    // At this point of the demo's board a drop does not fill a gap, so the letter falls.
    const auto [bx, by] = at(room, 750, 300);
    click(room, bx, by);
    ASSERT_EQ(room.GetFallingLetter(), wrong);
    ASSERT_TRUE(until(room, [&] { return room.GetFallingLetter() == nullptr; }));
    // Two tray letters change places.
    CSpyItem* a = room.GetTrayLetters()[0];
    CSpyItem* b = room.GetTrayLetters()[1];
    const aVector2 bAt = b->GetPos();
    take(room, a);
    const auto [sx, sy] = middle(b);
    click(room, sx, sy);
    EXPECT_EQ(room.GetCursorItem(), b);
    EXPECT_EQ(a->GetPos().x, bAt.x);
    const auto [tx, ty] = at(room, 300, 680);
    click(room, tx, ty);  // put back into the tray
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    while (!room.GetTrayLetters().empty() && !HasFatalFailure()) putFirstInItsGap(room);
    expectComplete(room);
    for (const auto& row : room.GetRows()) EXPECT_TRUE(row.IsComplete());
    expectNoErrors();
}

// Each hint must land before the next one, since a hint is refused during a flight.
TEST_F(HonorsGalleryTest, TwoHintsThenSolve) {
    CHonorsBoard& room = open();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(room.IsHintAvailable());
        hint(room);
        ASSERT_NE(room.GetHintLetter(), nullptr);
        ASSERT_TRUE(until(room, [&] { return room.GetHintLetter() == nullptr; }));
    }
    // Two hints leave six of the eight letters in the tray.
    EXPECT_EQ(room.GetTrayLetters().size(), 6u);
    solve(room);
    expectComplete(room);
    expectNoErrors();
}

// Three letters are placed, then a hint flies and a letter falls, before the save round trip.
TEST_F(HonorsGalleryTest, SavedHalfwayAndPlayedOn) {
    CHonorsBoard& room = open();
    for (int i = 0; i < 3; ++i) putFirstInItsGap(room);
    hint(room);
    frame(room, 0, 0, false, 0.1f);
    CSpyItem* falling = room.GetTrayLetters().front();
    take(room, falling);
    const auto [bx, by] = at(room, 750, 300);
    click(room, bx, by);
    ASSERT_NE(room.GetHintLetter(), nullptr);
    ASSERT_NE(room.GetFallingLetter(), nullptr);
    // The round trip keeps the current personage's inventory items by name across the room
    // rebuild.
    CHonorsBoard& loaded = roundTripKeepingInventory<CHonorsBoard>();
    ASSERT_NE(loaded.GetHintLetter(), nullptr);
    ASSERT_NE(loaded.GetFallingLetter(), nullptr);
    // Both motions must finish from the loaded state, after which the loop places the remaining
    // letters.
    ASSERT_TRUE(until(loaded, [&] { return loaded.GetHintLetter() == nullptr && loaded.GetFallingLetter() == nullptr; }));
    while (!loaded.GetTrayLetters().empty() && !HasFatalFailure()) putFirstInItsGap(loaded);
    expectComplete(loaded);
    expectNoErrors();
}

}  // namespace
