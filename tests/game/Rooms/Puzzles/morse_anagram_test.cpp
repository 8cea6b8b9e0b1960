// The Morse question anagram: letters and their tiles, scatter and placement, swaps and flights,
// decoding, hints, Solve and saves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../puzzle_fixture.h"
#include "settings_text.h"
#include "Rooms/Puzzles/MorseQuestionAnagram.h"
#include "alloc_counter.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"

namespace {

using namespace roomtest;

constexpr const char* kRoom = "Anagram";
constexpr float kTileX = 20.0f, kTileY = 40.0f;  // where "LET1" starts: the first place (room points)

struct AnagramSetup {
    std::string question = "SEATS";
    std::string rand = "1, 2, 3, 4, 5";
    int tiles = 5;
    std::string timefly = "0.5";
    std::vector<std::pair<std::string, std::string>> table = {
        {"A", ".-"}, {"E", "."}, {"S", "..."}, {"T", "-"}};
    std::string sounds = "[SOUND]\nsndot = dot\nsndashe = dash\n";
    bool bookPhoto = false;  // the inventory item "BOOK_FOTO" among the room's items
    bool morse = true;       // false: the settings have no [MORSE]
};

class MorseAnagramTest : public PuzzleTest {
protected:
    using Setup = AnagramSetup;

    // The first two tiles that can still be moved (null where there are fewer).
    static std::pair<CSpyItem*, CSpyItem*> twoMovableTiles(MorseQuestionAnagram& room) {
        std::pair<CSpyItem*, CSpyItem*> tiles{nullptr, nullptr};
        for (const auto& l : room.GetLetters()) {
            if (l->item->IsDisabled()) continue;
            (tiles.first == nullptr ? tiles.first : tiles.second) = l->item;
            if (tiles.second != nullptr) break;
        }
        return tiles;
    }

    MorseQuestionAnagram& anagram(const Setup& s = Setup{}) {
        rooms.ClearRooms();
        std::string texts = "Q \"" + s.question + "\"\n";
        for (std::size_t i = 0; i < s.table.size(); ++i) {
            texts += "L" + std::to_string(i + 1) + " \"" + s.table[i].first + "\"\nC" + std::to_string(i + 1) + " \"" +
                     s.table[i].second + "\"\n";
        }
        for (const char* id : {"ORVELA_WIN_SWAP_MSG", "HINT_MSG1", "HINT_MSG2", "HINT_MSG3", "ROOM_TASK2"}) {
            texts += std::string(id) + " \"" + id + "\"\n";
        }
        const std::string ini = "[Room]\nClass = MorseQuestionAnagram\n[OPTIONS]\nwinitem = WIN\ntimefly = " + s.timefly +
                                "\nrand = " + s.rand + "\n" + s.sounds +
                                (s.morse ? "[MORSE]\nstring = Q\nfont = F\nfontforbook = FF102030\nprefLetter = L\nprefCode = C\n"
                                         : "");
        std::string objects = boxes({{"BOOK", 200, 100, 190, 190}, {"WIN", 0, 0, 10, 10}, {"COL1UP", 210, 110, 1, 1},
                                     {"COL1DOWN", 380, 280, 1, 1}}) +
                              "[DOT]\nClass = image\nImage = DOT\nX = 0\nY = 290\n"
                              "[DASHE]\nClass = image\nImage = DASHE\nX = 0\nY = 290\n";
        std::string items = itemsIni({{"BOOK", "Visible = 0\n"},
                                      {"DOT", "Visible = 0\n"},
                                      {"DASHE", "Visible = 0\n"},
                                      {"WIN", "Visible = 0\n"},
                                      {"COL1UP", ""},
                                      {"COL1DOWN", ""}});
        if (s.bookPhoto) {
            objects += boxes({{"BOOK_FOTO", 0, 300, 10, 10}});
            items += itemsIni({{"BOOK_FOTO", "IsQuestItem = Inventory\n"}});
        }
        for (int n = 1; n <= s.tiles; ++n) {
            const std::string name = "LET" + std::to_string(n);
            objects += "[" + name + "]\nClass = strline\nImage = card\nFont = F\nTextColor = FF80C040\nX = " +
                       std::to_string(n == 1 ? static_cast<int>(kTileX) : 300) + "\nY = " +
                       std::to_string(n == 1 ? static_cast<int>(kTileY) : 10) + "\n";
            items += "[" + name + "]\nObject = " + name + "\nVisible = 0\n";
        }
        addFont("F", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ?.- ");
        writePuzzleRoom(kRoom, ini, objects, items, "", texts);
        const std::string pictures = root + "_Locations/Puzzles/" + kRoom + "/Images/";
        picture(pictures + "card.png", 16, 16);
        picture(pictures + "DOT.png", 4, 4);
        picture(pictures + "DASHE.png", 10, 4);
        writeText(pictures + "_images.list", "background.png 8888 8888\ncard.png 8888 8888\nDOT.png 8888 8888\nDASHE.png 8888 8888\n");
        file_forgetDiskCache();
        sounds(kRoom, {"dot", "dash", "morse_letter_swap", "morse_letter_on_place", "morse_question_complete"});
        panel();
        MorseQuestionAnagram& room = addPuzzle<MorseQuestionAnagram>(kRoom);
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }

    static std::pair<int, int> centre(const CSpyItem* tile) {
        const aVector2 p = tile->GetPos();
        return {static_cast<int>(p.x + tile->GetWidth() / 2), static_cast<int>(p.y + tile->GetHeight() / 2)};
    }
    void clickTile(MorseQuestionAnagram& room, const CSpyItem* tile) {
        const auto [x, y] = centre(tile);
        click(room, x, y);
    }
    // Swaps tiles until every one is locked (at most one swap per misplaced tile); counts the swaps
    // into `swaps` when given.
    void solveBySwaps(MorseQuestionAnagram& room, int* swaps = nullptr) {
        const auto& letters = room.GetLetters();
        for (std::size_t guard = 0; guard <= letters.size() && !room.IsSwapDone(); ++guard) {
            // A misplaced tile, and the tile standing on its first free place.
            for (const auto& l : letters) {
                if (l->item->IsDisabled()) continue;
                CSpyItem* other = nullptr;
                for (const aVector2& s : l->slots) {
                    for (const auto& o : letters) {
                        const aVector2 p = o->item->GetPos();
                        if (!o->item->IsDisabled() && p.x == s.x && p.y == s.y) other = o->item;
                    }
                    if (other != nullptr) break;
                }
                ASSERT_NE(other, nullptr);
                clickTile(room, l->item);
                clickTile(room, other);
                until(room, [&] { return room.GetFlights().empty(); });
                if (swaps != nullptr) ++*swaps;
                break;
            }
        }
        ASSERT_TRUE(room.IsSwapDone());
    }
    // Clicks the table entry of the current character.
    void clickEntry(MorseQuestionAnagram& room) {
        const auto& c = room.GetAnswerChars()[static_cast<std::size_t>(room.GetDecodeIndex())];
        const MorseTableEntry* e = FindMorseEntry(room.GetMorseTable(), c);
        ASSERT_NE(e, nullptr);
        click(room, e->rect.x + 1, e->rect.y + 1);
    }
    static std::u16string word(const std::vector<std::u16string>& chars) {
        std::u16string w;
        for (const auto& c : chars) w += c;
        return w;
    }
};

// ---- letters

TEST_F(MorseAnagramTest, LettersTakeTilesClonesAndDropCharactersWithoutATile) {
    struct Case {
        const char* question;
        const char* rand;
        int tiles;
        std::u16string answer;
        std::vector<std::string> tileNames;
        std::vector<int32_t> breaks;
        const char* logged = nullptr;  // the line logged once
    };
    const Case cases[] = {
        {"SET", "1 2", 2, u"SET", {"LET1", "LET2", "LET1Clone"}, {}},
        {"SE AT", "1,2,3,4", 4, u"SEAT", {"LET1", "LET2", "LET3", "LET4"}, {2}},
        // 9 and 1000 name no tile: their characters are dropped; an empty list is the room's own order.
        {"SEATS", "1 9 2 1000", 5, u"SAS", {"LET1", "LET2", "LET1Clone"}, {}, "is not one of the 5 tiles"},
        {"SEA", "", 5, u"SEA", {"LET3", "LET1", "LET4"}, {}, "has no value for key 'rand'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        Setup s;
        s.question = c.question;
        s.rand = c.rand;
        s.tiles = c.tiles;
        MorseQuestionAnagram& room = anagram(s);
        EXPECT_EQ(word(room.GetAnswerChars()), c.answer);
        std::vector<std::string> names;
        for (const auto& l : room.GetLetters()) names.push_back(l->item->GetKeyRef().GetItemName());
        EXPECT_EQ(names, c.tileNames);
        EXPECT_EQ(room.GetWordBreaks(), c.breaks);
        if (c.logged != nullptr) {
            const std::size_t at = log.find(c.logged);
            EXPECT_NE(at, std::string::npos) << log;
            EXPECT_EQ(log.find(c.logged, at + 1), std::string::npos) << "once";
        }
        log.clear();
    }
}

TEST_F(MorseAnagramTest, TiltsLieBetweenAQuarterAndHalfARadianEitherSign) {
    // 200 tilts: ten rooms of twenty letters, each made at another tick.
    Setup s;
    s.question = "SEATSEATSEATSEATSEAT";
    s.rand = "1 2 3 4 5";
    bool negative = false, positive = false;
    for (int r = 0; r < 10; ++r) {
        clock.advanceMs(37.0 * (r + 1));
        MorseQuestionAnagram& room = anagram(s);
        for (const auto& l : room.GetLetters()) {
            EXPECT_GE(std::fabs(l->angle), 0.256f);
            EXPECT_LE(std::fabs(l->angle), 0.512f);
            negative = negative || l->angle < 0.0f;
            positive = positive || l->angle > 0.0f;
        }
    }
    EXPECT_TRUE(negative && positive);
}

// ---- scatter and placement

TEST_F(MorseAnagramTest, ScatterPlacesWordsOnLinesAndSharesPlacesOfEqualCharacters) {
    Setup s;
    s.question = "SE AS";
    s.rand = "1 2 3 4";
    s.tiles = 4;
    MorseQuestionAnagram& room = anagram(s);
    const auto& letters = room.GetLetters();
    const auto [ox, oy] = at(room, kTileX, kTileY);
    ASSERT_EQ(letters.size(), 4u);
    EXPECT_EQ(letters[0]->slots.front().x, ox);
    EXPECT_EQ(letters[0]->slots.front().y, oy);
    EXPECT_EQ(letters[1]->slots.front().x, ox + 20);
    // The second word: one tile height below the first line.
    EXPECT_EQ(letters[2]->slots.front().x, ox);
    EXPECT_EQ(letters[2]->slots.front().y, oy + 16);
    // The two S share their places, each its own first.
    ASSERT_EQ(letters[0]->slots.size(), 2u);
    ASSERT_EQ(letters[3]->slots.size(), 2u);
    EXPECT_EQ(letters[0]->slots[1].x, letters[3]->slots[0].x);
    EXPECT_EQ(letters[3]->slots[1].y, letters[0]->slots[0].y);
    EXPECT_EQ(letters[1]->slots.size(), 1u);
}

TEST_F(MorseAnagramTest, ALongQuestionWrapsAtTheViewsRightEdge) {
    Setup s;
    s.question = "SSSSSSSSSSSSSSSSSSSS";  // 20 tiles of 20 pixels from x = 20 pass 400
    s.rand = "1";
    s.tiles = 1;
    MorseQuestionAnagram& room = anagram(s);
    const auto [ox, oy] = at(room, kTileX, kTileY);
    int onSecondLine = 0;
    for (const auto& l : room.GetLetters()) {
        EXPECT_LE(l->slots.front().x + 16, room.GetPos().x + 400);
        if (l->slots.front().y == oy + 16) ++onSecondLine;
    }
    EXPECT_GT(onSecondLine, 0);
    EXPECT_EQ(room.GetLetters()[0]->slots.front().x, ox);
}

TEST_F(MorseAnagramTest, EveryTileOnItsPlaceWinsTheSwapsOnEntry) {
    Setup s;
    s.question = "SSS";
    s.rand = "1";
    s.tiles = 1;
    s.bookPhoto = true;
    MorseQuestionAnagram& room = anagram(s);
    EXPECT_TRUE(room.IsSwapDone());
    EXPECT_TRUE(room.GetItem("BOOK")->IsVisible());
    EXPECT_EQ(ui.message.GetTextId(), "ORVELA_WIN_SWAP_MSG");
    EXPECT_EQ(personages.GetCurrentPersonage()->GetRoomInfo(kRoom).roomTask, "ROOM_TASK2");
    for (const auto& l : room.GetLetters()) {
        EXPECT_TRUE(l->item->IsDisabled());
        EXPECT_EQ(l->item->GetAngle(), 0.0f);
    }
    // The photo of the book carried in is taken back when the question is whole.
    hero().carry(room.GetItem("BOOK_FOTO"));
    ASSERT_TRUE(personages.GetCurrentPersonage()->GetInventory().HasItem("BOOK_FOTO"));
    restart(room);
    EXPECT_TRUE(room.IsSwapDone());
    EXPECT_FALSE(personages.GetCurrentPersonage()->GetInventory().HasItem("BOOK_FOTO"));
}

// Without its question the room says so once and cannot be played: no tile is laid, the book stays
// shut (the photo of it carried in is kept), clicks swap nothing and Solve leaves the room as it is.
TEST_F(MorseAnagramTest, WithoutItsQuestionTheRoomSaysSoAndCannotBePlayed) {
    Setup s;
    s.bookPhoto = true;
    s.morse = false;
    MorseQuestionAnagram& room = anagram(s);
    const std::string line = "MorseQuestionAnagram. Room 'Anagram', no section [MORSE]: the room cannot be played";
    EXPECT_EQ(countIn(log, line), 1u) << log;
    hero().carry(room.GetItem("BOOK_FOTO"));
    restart(room);
    EXPECT_TRUE(room.GetLetters().empty());
    for (const auto& [x, y] : {std::pair{28, 48}, {300, 200}, {210, 110}}) click(room, x, y);
    solve(room);
    hint(room);
    EXPECT_FALSE(room.IsSwapDone());
    EXPECT_FALSE(room.IsSolved());
    EXPECT_FALSE(room.GetItem("BOOK")->IsVisible());
    EXPECT_FALSE(room.GetItem("WIN")->IsVisible());
    EXPECT_TRUE(personages.GetCurrentPersonage()->GetInventory().HasItem("BOOK_FOTO"));
    EXPECT_NE(ui.message.GetTextId(), "ORVELA_WIN_SWAP_MSG");
    EXPECT_EQ(countIn(log, line), 1u) << "logged again";
}

TEST_F(MorseAnagramTest, EqualCharactersLockOnEitherOfTheirPlaces) {
    Setup s;
    s.question = "SAS";
    s.rand = "1 2 3";
    s.tiles = 3;
    MorseQuestionAnagram& room = anagram(s);
    const auto& letters = room.GetLetters();
    ASSERT_EQ(letters.size(), 3u);
    // The scatter leaves no tile on its own place: an S on the other S's place is locked already.
    const auto onPlace = [](const CSpyItem* tile, const aVector2& p) { return tile->GetPos().x == p.x && tile->GetPos().y == p.y; };
    int lockedOnTheOther = 0;
    for (std::size_t i : {0u, 2u}) {
        const auto& l = *letters[i];
        ASSERT_EQ(l.slots.size(), 2u);
        if (onPlace(l.item, l.slots[1])) {
            EXPECT_TRUE(l.item->IsDisabled());
            ++lockedOnTheOther;
        }
    }
    EXPECT_EQ(lockedOnTheOther, 1);
    // The one swap left puts the other S on an S place and the A on its own.
    solveBySwaps(room);
    for (const auto& l : letters) {
        EXPECT_TRUE(l->item->IsDisabled());
        EXPECT_TRUE(onPlace(l->item, l->slots[0]) || onPlace(l->item, l->slots.back()));
    }
}

// ---- swaps

TEST_F(MorseAnagramTest, ClicksSelectDeselectAndSwapTiles) {
    MorseQuestionAnagram& room = anagram();
    std::vector<CSpyItem*> free;
    for (const auto& l : room.GetLetters()) {
        if (!l->item->IsDisabled()) free.push_back(l->item);
    }
    ASSERT_GE(free.size(), 2u);
    CSpyItem* a = free[0];
    CSpyItem* b = free[1];
    const uint32_t colour = a->GetObject()->GetTextColor();
    ASSERT_EQ(colour, 0xFF80C040u);

    clickTile(room, a);
    EXPECT_EQ(room.GetSelectedItem(), a);
    EXPECT_EQ(a->GetObject()->GetTextColor(), 0xFFC0FF60u) << "x 1.5, capped at 255, alpha kept";
    clickTile(room, a);
    EXPECT_EQ(room.GetSelectedItem(), nullptr);
    EXPECT_EQ(a->GetObject()->GetTextColor(), colour);

    const aVector2 pa = a->GetPos(), pb = b->GetPos();
    watch.add("swap", room.GetSound("morse_letter_swap"));
    clickTile(room, a);
    clickTile(room, b);
    EXPECT_EQ(room.GetSelectedItem(), nullptr);
    EXPECT_EQ(a->GetObject()->GetTextColor(), colour);
    ASSERT_EQ(room.GetFlights().size(), 2u);
    EXPECT_EQ(watch.record, std::vector<std::string>{"start swap"});
    // Both flying tiles are drawn over the rest, the selected one on top.
    const CSpyItemManager& items = room.GetItemManager();
    ASSERT_GE(items.GetItemCount(), 2u);
    EXPECT_EQ(items.GetItemAt(items.GetItemCount() - 1), a);
    EXPECT_EQ(items.GetItemAt(items.GetItemCount() - 2), b);
    // A flying tile cannot be selected.
    clickTile(room, a);
    EXPECT_EQ(room.GetSelectedItem(), nullptr);
    ASSERT_TRUE(until(room, [&] { return room.GetFlights().empty(); }));
    EXPECT_EQ(a->GetPos().x, pb.x);
    EXPECT_EQ(a->GetPos().y, pb.y);
    EXPECT_EQ(b->GetPos().x, pa.x);
    EXPECT_EQ(b->GetPos().y, pa.y);
}

TEST_F(MorseAnagramTest, ALockedTileIsNotSelected) {
    Setup s;
    s.question = "SSA";
    s.rand = "1 1 2";
    s.tiles = 2;
    MorseQuestionAnagram& room = anagram(s);
    // The scatter leaves no tile on its own place: one S lies on the other's and is locked.
    std::vector<CSpyItem*> locked, free;
    for (const auto& l : room.GetLetters()) (l->item->IsDisabled() ? locked : free).push_back(l->item);
    ASSERT_EQ(locked.size(), 1u);
    ASSERT_EQ(free.size(), 2u);
    const uint32_t colour = locked[0]->GetObject()->GetTextColor();
    clickTile(room, locked[0]);
    EXPECT_EQ(room.GetSelectedItem(), nullptr);
    EXPECT_EQ(locked[0]->GetObject()->GetTextColor(), colour) << "not lit";
    // A free tile clicked next is the first of a pair, not the second.
    clickTile(room, free[0]);
    EXPECT_EQ(room.GetSelectedItem(), free[0]);
    EXPECT_TRUE(room.GetFlights().empty());
}

// A fly time the room cannot play with (below 0, past 30 s, no number) keeps the default 0 with one
// line naming the room, the key and the value.
TEST_F(MorseAnagramTest, AFlyTimeOfZeroOrBadLandsAtOnce) {
    for (const char* fly : {"0", "-1", "nan", "1e30", "slow"}) {
        SCOPED_TRACE(fly);
        Setup s;
        s.timefly = fly;
        log.clear();
        MorseQuestionAnagram& room = anagram(s);
        const std::string line = std::string("key 'timefly' = '") + fly + "' kept its default 0";
        EXPECT_EQ(log.find(line) != std::string::npos, std::string(fly) != "0") << log;
        auto [a, b] = twoMovableTiles(room);
        ASSERT_NE(b, nullptr);
        const aVector2 pb = b->GetPos();
        clickTile(room, a);
        clickTile(room, b);
        frame(room, 0, 0, false, 0.04f);
        EXPECT_TRUE(room.GetFlights().empty());
        EXPECT_EQ(a->GetPos().x, pb.x);
        EXPECT_EQ(a->GetPos().y, pb.y);
    }
}

// ---- decoding

TEST_F(MorseAnagramTest, AFiveLetterQuestionIsSolvedAfterFourClicksAndTheLastHasNoMarks) {
    MorseQuestionAnagram& room = anagram();
    solveBySwaps(room);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(room.IsSolved());
        clickEntry(room);
    }
    EXPECT_TRUE(room.IsSolved());
    EXPECT_TRUE(room.GetItem("WIN")->IsVisible());
    // S E A T: 3 + 1 + 2 + 1 marks; the last S gives none.
    EXPECT_EQ(room.GetMarks().size(), 7u);
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(room.GetSoundQueue().index, 0) << "the whole queue again";
    // A click in the book off the entry does nothing more.
    EXPECT_EQ(room.GetSolveCount(), 0);
}

TEST_F(MorseAnagramTest, AWrongClickInTheBookShowsTheBadClickSignAndLeavesTheDecodingWhereItWas) {
    MorseQuestionAnagram& room = anagram();
    solveBySwaps(room);
    const std::size_t signs = room.GetBadClickSigns().size();
    // Off the book: nothing; in the book off the current letter's entry: the sign at the mouse.
    const auto [ox, oy] = at(room, 100, 250);
    click(room, ox, oy);
    EXPECT_EQ(room.GetBadClickSigns().size(), signs);
    const auto [x, y] = at(room, 205, 285);
    click(room, x, y);
    ASSERT_EQ(room.GetBadClickSigns().size(), signs + 1);
    const aImage& sign = room.GetBadClickImage();
    EXPECT_EQ(room.GetBadClickSigns().back().x, static_cast<float>(x) - sign.GetWidth() / 2);
    EXPECT_EQ(room.GetBadClickSigns().back().y, static_cast<float>(y) - sign.GetHeight() / 2);
    EXPECT_EQ(room.GetDecodeIndex(), 0);
    EXPECT_TRUE(room.GetMarks().empty());
}

// On the win the whole queue plays again from its first sound, each mark highlighted (drawn a
// second time, half transparent) while its own sound plays.
TEST_F(MorseAnagramTest, TheWinReplaysEveryMarkWithItsSoundHighlighted) {
    MorseQuestionAnagram& room = anagram();
    solveBySwaps(room);
    watch.add("dot", room.GetSound("dot"));
    watch.add("dash", room.GetSound("dash"));
    for (int i = 0; i < 3; ++i) clickEntry(room);
    ASSERT_TRUE(until(room, [&] { return !room.GetSoundQueue().started; }, 500)) << "the decoding's sounds end";
    // The last click pressed (the release comes with the next frame).
    const MorseTableEntry* entry = FindMorseEntry(room.GetMorseTable(), room.GetAnswerChars()[3]);
    ASSERT_NE(entry, nullptr);
    frame(room, entry->rect.x + 1, entry->rect.y + 1, true);
    ASSERT_TRUE(room.IsSolved());
    const std::vector<MorseMark> marks = room.GetMarks();
    ASSERT_EQ(marks.size(), 7u);
    EXPECT_EQ(room.GetSoundQueue().index, 0);
    EXPECT_FALSE(room.GetSoundQueue().started);
    const auto highlighted = [&] {
        rec->calls.clear();
        room.Render();
        std::vector<std::size_t> lit;
        for (std::size_t i = 0; i < marks.size(); ++i) {
            if (drawsAt(marks[i].x, marks[i].y, 0x7FFFFFFFu) > 0) lit.push_back(i);
        }
        return lit;
    };
    watch.record.clear();
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(until(room, [&] { return room.GetSoundQueue().index == static_cast<int32_t>(i) && room.GetSoundQueue().started; }, 200));
        expected.push_back(marks[i].item == room.GetItem("DOT") ? "start dot" : "start dash");
        EXPECT_EQ(highlighted(), std::vector<std::size_t>{i});
    }
    ASSERT_TRUE(until(room, [&] { return !room.GetSoundQueue().started; }, 200));
    std::vector<std::string> starts;
    for (const std::string& r : watch.record) {
        if (r.rfind("start", 0) == 0) starts.push_back(r);
    }
    EXPECT_EQ(starts, expected);
    EXPECT_TRUE(highlighted().empty()) << "the replay is over";
}

TEST_F(MorseAnagramTest, EqualLettersTakeTheirMarksLeftTileFirst) {
    Setup s;
    s.question = "SSE";
    s.rand = "1 2 3";
    s.tiles = 3;
    MorseQuestionAnagram& room = anagram(s);
    solveBySwaps(room);
    clickEntry(room);
    const float left = std::min(room.GetLetters()[0]->item->GetPos().x, room.GetLetters()[1]->item->GetPos().x);
    ASSERT_EQ(room.GetMarks().size(), 3u);
    EXPECT_EQ(room.GetMarks()[0].x, left);
    clickEntry(room);
    EXPECT_TRUE(room.IsSolved());
    ASSERT_EQ(room.GetMarks().size(), 6u);
    EXPECT_GT(room.GetMarks()[3].x, room.GetMarks()[2].x);
}

TEST_F(MorseAnagramTest, OneLetterAndCharactersWithoutAnEntryEndTheDecoding) {
    struct Case {
        const char* question;
        std::size_t marks;
    };
    // One letter: nothing to decode, Solve ends. "Q" has no entry: decoded at once with no marks.
    for (const Case& c : {Case{"S", 0}, Case{"QSE", 3}, Case{"SQE", 3}}) {
        SCOPED_TRACE(c.question);
        Setup s;
        s.question = c.question;
        s.rand = "1 2 3";
        s.tiles = 3;
        MorseQuestionAnagram& room = anagram(s);
        solve(room);
        EXPECT_TRUE(room.IsSolved());
        EXPECT_EQ(room.GetMarks().size(), c.marks);
        EXPECT_EQ(room.GetMorseTable().size(), 4u) << "no entry inserted";
    }
}

TEST_F(MorseAnagramTest, MissingSoundsKeepTheirPlacesInTheQueue) {
    Setup s;
    s.sounds = "";
    MorseQuestionAnagram& room = anagram(s);
    solve(room);
    EXPECT_EQ(room.GetSoundQueue().sounds.size(), room.GetMarks().size());
    until(room, [] { return false; }, 5);
    EXPECT_GE(room.GetSoundQueue().index, 1) << "a missing sound counts as finished";
}

// ---- hints and Solve

TEST_F(MorseAnagramTest, HintsShowMessagesThenDecode) {
    MorseQuestionAnagram& room = anagram();
    ui.panel.SetHintsCount(10);
    const int32_t count = ui.panel.GetHintsCount();
    const char* expected[] = {"HINT_MSG1", "HINT_MSG2", "HINT_MSG3", "HINT_MSG3"};
    for (int i = 0; i < 4; ++i) {
        hint(room);
        EXPECT_EQ(ui.message.GetTextId(), expected[i]);
    }
    EXPECT_EQ(ui.panel.GetHintsCount(), count - 2) << "the third and fourth given back";
    EXPECT_EQ(room.GetHintNumber(), 5);
    solveBySwaps(room);
    hint(room);
    EXPECT_EQ(room.GetDecodeIndex(), 1);
    EXPECT_EQ(room.GetMarks().size(), 3u);
}

TEST_F(MorseAnagramTest, SolveLocksDecodesAndCountsOnceEvenBeforeTheFirstEntry) {
    MorseQuestionAnagram& room = anagram();
    solve(room);
    EXPECT_TRUE(room.IsSwapDone());
    EXPECT_TRUE(room.IsSolved());
    EXPECT_EQ(room.GetSolveCount(), 1);
    for (const auto& l : room.GetLetters()) {
        EXPECT_TRUE(l->item->IsDisabled());
        EXPECT_EQ(l->item->GetPos().x, l->slots.front().x);
    }
    // Reset: no places yet. Each tile is locked and straightened where it stands.
    room.Reset();
    std::vector<aVector2> standing;
    for (const auto& l : room.GetLetters()) standing.push_back(l->item->GetPos());
    solve(room);
    EXPECT_TRUE(room.IsSolved());
    for (std::size_t i = 0; i < standing.size(); ++i) {
        const CSpyItem* tile = room.GetLetters()[i]->item;
        EXPECT_TRUE(tile->IsDisabled());
        EXPECT_EQ(tile->GetAngle(), 0.0f);
        EXPECT_EQ(tile->GetPos().x, standing[i].x);
        EXPECT_EQ(tile->GetPos().y, standing[i].y);
    }
}

// ---- saves

TEST_F(MorseAnagramTest, ASaveBeforeTheFirstEntryHoldsOneByte) {
    MorseQuestionAnagram& room = anagram();
    room.Reset();
    const std::vector<uint8_t> withBlock = recordOf(room);
    SaveLoadSystem system;
    aPayloadWriter base;
    room.CRoomBase::SaveSelf(system, base);
    EXPECT_EQ(withBlock.size(), base.position() + 1);
    EXPECT_EQ(withBlock.back(), 1);
    EXPECT_TRUE(expectSaveRoundTrip<MorseQuestionAnagram>().IsLayoutPending());
}

TEST_F(MorseAnagramTest, SavesMidFlightAndMidDecodingContinue) {
    {
        MorseQuestionAnagram& room = anagram();
        auto [a, b] = twoMovableTiles(room);
        ASSERT_NE(b, nullptr);
        const std::string an = a->GetKeyRef().GetItemName();
        const aVector2 pb = b->GetPos();
        clickTile(room, a);
        clickTile(room, b);
        frame(room, 0, 0, false, 0.2f);
        const std::vector<uint8_t> before = recordOf(room);
        MorseQuestionAnagram& loaded = expectSaveRoundTrip<MorseQuestionAnagram>();
        const std::vector<uint8_t> after = recordOf(loaded);
        std::size_t d = 0;
        while (d < before.size() && d < after.size() && before[d] == after[d]) ++d;
        EXPECT_EQ(d, before.size()) << "first difference at " << d << " of " << before.size() << "/" << after.size();
        ASSERT_EQ(loaded.GetFlights().size(), 2u);
        loaded.Enter(nullptr);
        // The flight goes on from where its tile was saved and takes the fly time from there.
        frame(loaded, 0, 0, false, 0.25f);
        EXPECT_EQ(loaded.GetFlights().size(), 2u);
        ASSERT_TRUE(until(loaded, [&] { return loaded.GetFlights().empty(); }));
        EXPECT_EQ(loaded.GetItem(an)->GetPos().x, pb.x);
        EXPECT_EQ(loaded.GetItem(an)->GetPos().y, pb.y);
    }
    {
        SCOPED_TRACE("mid-decoding");
        MorseQuestionAnagram& room = anagram();
        solveBySwaps(room);
        clickEntry(room);
        clickEntry(room);
        // The room's record loaded into the room built again saves the same bytes.
        const std::vector<uint8_t> before = recordOf(room);
        MorseQuestionAnagram& loaded = rebuild<MorseQuestionAnagram>();
        EXPECT_TRUE(loadRecord(loaded, before));
        EXPECT_EQ(recordOf(loaded), before);
        EXPECT_EQ(loaded.GetMarks().size(), 4u);
        EXPECT_EQ(loaded.GetSoundQueue().sounds.size(), 4u);
        loaded.Enter(nullptr);
        clickEntry(loaded);
        clickEntry(loaded);
        EXPECT_TRUE(loaded.IsSolved());
    }
}

TEST_F(MorseAnagramTest, ASaveOfAnotherQuestionIsRefused) {
    // A shorter question, and one of the same length with other letters.
    for (const char* question : {"SEAT", "TASTE"}) {
        SCOPED_TRACE(question);
        MorseQuestionAnagram& room = anagram();
        solveBySwaps(room);
        const std::vector<uint8_t> record = recordOf(room);
        Setup s;
        s.question = question;
        MorseQuestionAnagram& other = anagram(s);
        log.clear();
        loadRecord(other, record);
        EXPECT_NE(log.find("bad save block"), std::string::npos);
        EXPECT_FALSE(other.IsSwapDone());
        EXPECT_TRUE(other.IsLayoutPending());
    }
}

// The hint number of a block: 0 or less is refused (there is no message 0), the largest number
// loads and the next hint neither overflows it nor asks for a missing message.
TEST_F(MorseAnagramTest, TheHintNumberOfABlockIsChecked) {
    for (const int32_t number : {0, -7, 0x7FFFFFFF}) {
        SCOPED_TRACE(number);
        MorseQuestionAnagram& room = anagram();
        hint(room);
        ui.message.Hide();
        ASSERT_EQ(room.GetHintNumber(), 2);
        std::vector<uint8_t> record = recordOf(room);
        // The hint number is the 32-bit value followed by the selected colour.
        const uint32_t colour = room.GetSelectedColor();
        const uint8_t pattern[8] = {2, 0, 0, 0, static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                                    static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24)};
        const auto at = std::find_end(record.begin(), record.end(), std::begin(pattern), std::end(pattern));
        ASSERT_NE(at, record.end());
        for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(static_cast<uint32_t>(number) >> (8 * i));
        log.clear();
        loadRecord(room, record);
        if (number < 1) {
            EXPECT_NE(log.find("bad save block"), std::string::npos);
            EXPECT_TRUE(room.IsLayoutPending());
            continue;
        }
        EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
        EXPECT_EQ(room.GetHintNumber(), number);
        hint(room);
        EXPECT_EQ(ui.message.GetTextId(), "HINT_MSG3");
        EXPECT_EQ(room.GetHintNumber(), number);
    }
}

TEST_F(MorseAnagramTest, FramesWithoutAChangeAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    MorseQuestionAnagram& room = anagram();
    for (int phase = 0; phase < 2; ++phase) {
        frame(room, 0, 0, false, 0.0f);
        alloc_counter::Scope scope;
        for (int f = 0; f < 1000; ++f) frame(room, 0, 0, false, 0.0f);
        EXPECT_EQ(scope.count(), 0u) << phase;
        solveBySwaps(room);
    }
}

// ---- the gallery's room

// The demo's room played from the start: the places of each tile read from the room, pairs of tiles
// swapped until every tile is locked (at most one swap per misplaced tile), then each character's
// entry clicked in the book.
TEST_F(MorseAnagramTest, TheGalleryRoomIsSolvedByPlay) {
    copyGalleryRoom("MorseQuestionAnagram");
    addFont("main", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?.- ");
    panel();
    MorseQuestionAnagram& room = addPuzzle<MorseQuestionAnagram>("MorseQuestionAnagram");
    ASSERT_EQ(room.GetState(), ROOM_ACTIVE) << log;
    ui.panel.pSolveBtnPanel->SetVisible(true);
    ASSERT_EQ(room.GetMorseTable().size(), 36u);
    EXPECT_EQ(word(room.GetAnswerChars()), u"WHERENEXT?");
    EXPECT_EQ(room.GetWordBreaks(), std::vector<int32_t>{5});
    EXPECT_NE(room.GetItem("LET1Clone"), nullptr) << "a card given twice";
    int misplaced = 0;
    for (const auto& l : room.GetLetters()) misplaced += l->item->IsDisabled() ? 0 : 1;
    ASSERT_GT(misplaced, 1);
    int swaps = 0;
    solveBySwaps(room, &swaps);
    EXPECT_LE(swaps, misplaced);
    EXPECT_TRUE(room.GetItem("BOOK")->IsVisible());
    for (int guard = 0; guard < 20 && !room.IsSolved(); ++guard) clickEntry(room);
    EXPECT_TRUE(room.IsSolved());
    EXPECT_EQ(room.GetDecodeIndex(), 9) << "the question mark, last, is never decoded";
    EXPECT_TRUE(room.GetItem("WIN_ANAGRAM")->IsVisible());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(room.GetSolveCount(), 0);
    expectNoErrorLines();
}

}  // namespace
