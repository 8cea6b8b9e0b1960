// The Morse code room: the book's table and the message's layout, taps with the pencil, the
// partner, decoding, sounds, drawing, saves, hints and Solve.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "../room_open_fixture.h"
#include "Rooms/Puzzles/MorseCode.h"
#include "alloc_counter.h"
#include "a_input_server.h"
#include "platform/pf_events.h"
#include "platform/pf_window.h"
#include "real_pointer.h"
#include "util/a_random.h"

namespace {

using namespace roomtest;

constexpr const char* kMorse = "Morse";
constexpr uint32_t kLetterColor = 0xFF808080u;
constexpr uint32_t kDoneColor = 0xFF00FF00u;
constexpr uint32_t kBookColor = 0xFF102030u;
// Where the player taps, and where the pencil lies and is put back (room points).
constexpr float kTapX = 150.0f, kTapY = 200.0f;
constexpr float kLayX = 30.0f, kLayY = 210.0f;
constexpr float kPlaceX = 30.0f, kPlaceY = 270.0f;

struct MorseColumnBox {
    int x, y, x2, y2;  // the corners "UP" and "DOWN" (room points)
};
struct MorseSetup {
    std::string message = "SET";
    std::string answer = "TEA";
    std::vector<std::pair<std::string, std::string>> table = {
        {"A", ".-"}, {"B", "-..."}, {"E", "."}, {"S", "..."}, {"T", "-"}};
    std::vector<MorseColumnBox> columns = {{210, 10, 300, 60}, {310, 10, 395, 60}};
    std::string sounds = "[SOUND]\nsndot = dot\nsndashe = dash\n";
    int questionEnd = 190;
    std::string tap = "[TAP]\ntimed = 0.1\ntimeu = 0.2\ntimem = 0.4\n";
    std::string clik = "6";
    bool morseSection = true;  // false: the settings lack [MORSE]
    std::string morseLeftOut;  // a key [MORSE] is written without
    std::string messageId = "MSG";  // the text [MORSE] names for the message
    std::pair<std::string, std::string> morseValue;  // a key of [MORSE] given this value instead
    std::string winItem = "WIN";
};

class MorseCodeTest : public PuzzleTest {
protected:
    using Column = MorseColumnBox;
    using Setup = MorseSetup;

    // The room from the setup (a room made before is dropped first).
    MorseCode& morse(const MorseSetup& s = MorseSetup{}) {
        rooms.ClearRooms();
        std::string texts = "MSG \"" + s.message + "\"\nANS \"" + s.answer + "\"\n";
        for (std::size_t i = 0; i < s.table.size(); ++i) {
            texts += "L" + std::to_string(i + 1) + " \"" + s.table[i].first + "\"\nC" + std::to_string(i + 1) + " \"" +
                     s.table[i].second + "\"\n";
        }
        for (const char* id : {"ORVELA_WIN_TAP_MSG", "ORVELA_COMP_START_TAP_MSG", "ORVELA_COMP_END_TAP_MSG",
                               "ORVELA_WIN_DECOD_MSG", "ROOM_TASK2"}) {
            texts += std::string(id) + " \"" + id + "\"\n";
        }
        std::string morseSection = "[MORSE]\nstring = " + s.messageId + "\nstringAnswer = ANS\nfontghost = F\nfontcolorlet = FF808080\n"
                                         "fontcolorletdone = FF00FF00\nfontforbook = FF102030\nfontletsize = 1\nfont = F\n"
                                         "prefLetter = L\nprefCode = C\n";
        if (!s.morseLeftOut.empty()) {
            const std::size_t key = morseSection.find("\n" + s.morseLeftOut + " = ");
            if (key != std::string::npos) morseSection.erase(key + 1, morseSection.find('\n', key + 1) - key);
        }
        if (!s.morseValue.first.empty()) {
            const std::size_t key = morseSection.find("\n" + s.morseValue.first + " = ");
            if (key != std::string::npos) {
                const std::size_t value = key + s.morseValue.first.size() + 4;
                morseSection.replace(value, morseSection.find('\n', value) - value, s.morseValue.second);
            }
        }
        const std::string ini = "[Room]\nClass = MorseCode\n[OPTIONS]\nwinitem = " + s.winItem + "\n" + s.sounds +
                                (s.morseSection ? morseSection : std::string()) +
                                "[PENCIL]\nzoom = 1.5\ndrag = 6\nclik = " + s.clik + "\n" + s.tap +
                                "[TALK]\ntimetalk = 1\ntimepause = 0.5\n";
        // Objects are named after their items; the marks and pencils are pictures.
        const auto image = [](const char* name, int x, int y) {
            return std::string("[") + name + "]\nClass = image\nImage = " + name + "\nX = " + std::to_string(x) +
                   "\nY = " + std::to_string(y) + "\n";
        };
        std::string objects = boxes({{"BOOK", 200, 0, 200, 150},
                                     {"PENCIL_PLACE", static_cast<int>(kPlaceX) - 20, static_cast<int>(kPlaceY) - 20, 40, 40},
                                     {"BALLOON_SHE", 100, 150, 30, 10},
                                     {"BALLOON_HE", 150, 150, 30, 10},
                                     {"WIN", 0, 0, 10, 10},
                                     {"QUESTION_START", 10, 100, 1, 1},
                                     {"QUESTION_END", s.questionEnd, 100, 1, 1}}) +
                              image("DOT", 0, 290) + image("DASHE", 0, 290) +
                              image("PENCIL_LAY", static_cast<int>(kLayX) - 10, static_cast<int>(kLayY) - 10) +
                              image("PENCIL_UP", 60, 230);
        std::string items = itemsIni({{"BOOK", "Visible = 0\n"},
                                      {"DOT", "Visible = 0\n"},
                                      {"DASHE", "Visible = 0\n"},
                                      {"PENCIL_PLACE", ""},
                                      {"PENCIL_LAY", ""},
                                      {"PENCIL_UP", "Visible = 0\n"},
                                      {"BALLOON_SHE", "Visible = 0\n"},
                                      {"BALLOON_HE", "Visible = 0\n"},
                                      {"WIN", "Visible = 0\n"},
                                      {"QUESTION_START", ""},
                                      {"QUESTION_END", ""}});
        int n = 1;
        for (const Column& c : s.columns) {
            const std::string up = "COL" + std::to_string(n) + "UP", down = "COL" + std::to_string(n) + "DOWN";
            objects += boxes({{up.c_str(), c.x, c.y, 1, 1}, {down.c_str(), c.x2, c.y2, 1, 1}});
            items += "[" + up + "]\nObject = " + up + "\n[" + down + "]\nObject = " + down + "\n";
            ++n;
        }
        writePuzzleRoom(kMorse, ini, objects, items, "", texts);
        const std::string pictures = root + "_Locations/Puzzles/" + kMorse + "/Images/";
        picture(pictures + "DOT.png", 4, 4);
        picture(pictures + "DASHE.png", 10, 4);
        picture(pictures + "PENCIL_LAY.png", 20, 20);
        picture(pictures + "PENCIL_UP.png", 10, 30);
        writeText(pictures + "_images.list", "background.png 8888 8888\nDOT.png 8888 8888\nDASHE.png 8888 8888\n"
                                             "PENCIL_LAY.png 8888 8888\nPENCIL_UP.png 8888 8888\n");
        file_forgetDiskCache();
        sounds(kMorse, {"dot", "dash", "morse_watch", "morse_writting"});
        addFont("F", u"ABEST?.- ");
        panel();
        game.personage(kHero, true).item(std::string(kMorse) + ":PENCIL_LAY").useTo({"ONESELF"});
        MorseCode& room = addPuzzle<MorseCode>(kMorse);
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }

    // ---- the pencil
    void pickPencil(MorseCode& room) {
        if (room.GetCursorItem() == room.GetItem("PENCIL_LAY")) return;
        const auto [x, y] = at(room, kLayX, kLayY);
        click(room, x, y);
        ASSERT_EQ(room.GetCursorItem(), room.GetItem("PENCIL_LAY")) << log;
    }
    // A press at the tap point moved by (dx, dy) while held, then released.
    void tap(MorseCode& room, int dx, int dy, float dt = 0.04f) {
        const auto [x, y] = at(room, kTapX, kTapY);
        frame(room, x, y, true, dt);
        source.next.dx = dx;
        source.next.dy = dy;
        frame(room, x, y, true, dt);
        frame(room, x, y, false, dt);
    }
    void tapMark(MorseCode& room, const MorseMark& mark) {
        if (mark.item->IsNamed("DOT")) {
            tap(room, 0, 0);
        } else {
            tap(room, 5, 0);
        }
    }
    void tapAll(MorseCode& room) {
        pickPencil(room);
        while (!room.IsPlayerTapDone()) tapMark(room, room.GetMarks()[static_cast<size_t>(room.GetTapStep())]);
    }
    // From the start to the decoding phase.
    void toDecoding(MorseCode& room) {
        tapAll(room);
        ASSERT_TRUE(until(room, [&] { return room.IsDecodePhase(); }, 1000)) << log;
    }
    void clickEntry(MorseCode& room, const std::u16string& letter) {
        const aRect r = room.GetMorseTable().at(letter).rect;
        click(room, r.x + 1, r.y + 1);
    }
    void decodeAll(MorseCode& room) {
        for (int guard = 0; guard < 50 && !room.IsAllDecoded(); ++guard) {
            clickEntry(room, room.GetLetters()[static_cast<size_t>(room.GetDecodeIndex())]->text);
        }
    }
    // The rows of the book: letter -> its column's x.
    static std::map<int, int> entriesPerColumn(const MorseCode& room) {
        std::map<int, int> columns;
        for (const auto& [letter, entry] : room.GetMorseTable()) ++columns[entry.rect.x];
        return columns;
    }
    size_t logLines(const std::string& text) const {
        size_t n = 0;
        for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1)) ++n;
        return n;
    }
    // Glyph draws of the 8 x 8 font (texture 72 x 8) in the colour.
    int glyphs(uint32_t colour) const {
        int n = 0;
        for (const Draw& d : parseDraws(rec->lines({"draw"}))) n += d.texW == 72 && d.colour == colour ? 1 : 0;
        return n;
    }
};

std::string letters(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>('a' + i);
    return s;
}

// ---- the book

TEST_F(MorseCodeTest, TableLayoutSharesShrinksAndGrows) {
    {
        SCOPED_TRACE("twelve entries in five columns: 3, 3, 2, 2, 2");
        Setup s;
        s.table.clear();
        for (char c : letters(12)) s.table.push_back({std::string(1, c), "."});
        s.columns = {{0, 0, 60, 100}, {70, 0, 130, 100}, {140, 0, 200, 100}, {210, 0, 270, 100}, {280, 0, 340, 100}};
        MorseCode& room = morse(s);
        std::vector<int> counts;
        for (const auto& [x, n] : entriesPerColumn(room)) counts.push_back(n);
        EXPECT_EQ(counts, (std::vector<int>{3, 3, 2, 2, 2}));
    }
    {
        SCOPED_TRACE("a too wide entry shrinks by 0.5 and forbids growing");
        Setup s;
        s.table = {{"A", ".-"}, {"E", "."}};
        s.columns = {{210, 10, 230, 290}};  // 20 wide, "A .-" is 32 at size 1
        MorseCode& room = morse(s);
        EXPECT_EQ(room.GetBookFontSize(), 0.5f);
        EXPECT_EQ(room.GetMorseTable().at(u"E").rect.y, room.GetMorseTable().at(u"A").rect.y + 4);
    }
    {
        SCOPED_TRACE("a column under nine tenths full grows by height / used height");
        Setup s;
        s.table = {{"A", ".-"}, {"E", "."}};
        s.columns = {{10, 10, 390, 110}};  // 100 high, 16 used at size 1
        MorseCode& room = morse(s);
        EXPECT_FLOAT_EQ(room.GetBookFontSize(), 6.25f);
        EXPECT_EQ(room.GetMorseTable().at(u"E").rect.y, room.GetMorseTable().at(u"A").rect.y + 50);
    }
    {
        SCOPED_TRACE("no first letter text: an empty table");
        Setup s;
        s.table.clear();
        MorseCode& room = morse(s);
        EXPECT_TRUE(room.GetMorseTable().empty());
    }
}

// Tables the passes could not settle: they end, keep a size that is drawn and log the room once.
TEST_F(MorseCodeTest, TableLayoutEndsWhenNothingSettles) {
    struct Case {
        const char* name;
        std::vector<Column> columns;
        float size;
        bool logged;
    };
    const Case cases[] = {
        // Two entries, five columns: three stay empty and take no part in growing.
        {"fewer entries than columns", {{0, 0, 390, 16}, {0, 20, 390, 36}, {0, 40, 390, 56}, {0, 60, 390, 76}, {0, 80, 390, 96}},
         2.0f, false},
        {"a column one pixel wide", {{10, 10, 11, 200}}, 0.5f, true},
        // The tall column grows the size until the short one overflows, which shrinks it back
        // until the tall one is under nine tenths again: the last size at which both fitted stays.
        {"growing and shrinking in turn", {{0, 0, 2000, 100}, {0, 120, 2000, 130}}, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Setup s;
        s.table = {{"A", "."}, {"E", "."}};
        s.columns = c.columns;
        log.clear();
        MorseCode& room = morse(s);
        EXPECT_FLOAT_EQ(room.GetBookFontSize(), c.size);
        EXPECT_EQ(logLines("MorseCode::LayoutMorseTable(). Room 'Morse', the Morse table does not fit its columns"),
                  c.logged ? 1u : 0u)
            << log;
    }
}

// ---- the message

TEST_F(MorseCodeTest, MessageLayoutPlacesMarksAndWrapsWholeLetters) {
    {
        SCOPED_TRACE("a character without an entry");
        Setup s;
        s.message = "E?T";
        MorseCode& room = morse(s);
        const auto& l = room.GetLetters();
        ASSERT_EQ(l.size(), 3u);
        EXPECT_EQ(l[1]->markEnd, -1);
        EXPECT_EQ(l[2]->x, l[1]->x);
        EXPECT_EQ(l[0]->markEnd, 1);
        EXPECT_EQ(l[2]->markEnd, 2);
        const aVector2 qs = room.GetItem("QUESTION_START")->GetPos();
        EXPECT_FLOAT_EQ(room.GetMarks()[0].x, qs.x);
        EXPECT_FLOAT_EQ(room.GetMarks()[0].y, qs.y + 1.2f * 8);
        EXPECT_FLOAT_EQ(l[1]->x, qs.x + 1.1f * 4 + 10);
    }
    {
        SCOPED_TRACE("a letter passing the bound moves whole to the next line");
        Setup s;
        s.message = "SB";    // "..." reaches 13.2, "-." then 38.6 and the next dot 43
        s.questionEnd = 50;  // 40 from the start
        MorseCode& room = morse(s);
        const auto& l = room.GetLetters();
        const aVector2 qs = room.GetItem("QUESTION_START")->GetPos();
        EXPECT_FLOAT_EQ(l[1]->x, qs.x);
        EXPECT_FLOAT_EQ(l[1]->y, qs.y + 1.6f * 8);
        ASSERT_EQ(room.GetMarks().size(), 7u);
        EXPECT_FLOAT_EQ(room.GetMarks()[3].x, qs.x);
        EXPECT_FLOAT_EQ(room.GetMarks()[3].y, qs.y + 1.6f * 8 + 1.2f * 8);
    }
    {
        SCOPED_TRACE("a letter too long for any line stays on its own line");
        Setup s;
        s.message = "BS";
        s.questionEnd = 20;  // 10 wide: not even "-." fits
        log.clear();
        MorseCode& room = morse(s);
        const auto& l = room.GetLetters();
        const aVector2 qs = room.GetItem("QUESTION_START")->GetPos();
        EXPECT_FLOAT_EQ(l[0]->y, qs.y);
        EXPECT_FLOAT_EQ(l[1]->y, qs.y + 1.6f * 8);
        EXPECT_EQ(room.GetMarks().size(), 7u);
        EXPECT_EQ(logLines("a letter's marks pass the right bound"), 1u) << log;
    }
}

TEST_F(MorseCodeTest, TheMessageBreaksBetweenWords) {
    // Marks: a dot 4 wide (4.4 with its room), a dash 10 (11); 10 between letters, 30 between words.
    const struct {
        const char* message;
        int questionEnd;     // the lines run from 10 to here
        std::size_t lines;
        int longWord;        // the word wider than a line (it breaks between its letters), or -1
    } rows[] = {
        {"TEA", 190, 1, -1},
        {"E TE", 190, 1, -1},
        {"BE SET", 100, 2, -1},  // letter by letter "SE" would end the first line and "T" start the next
        {"E BEST", 50, 3, 1},    // "BEST" needs 82.8 of a line of 40
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        Setup s;
        s.message = row.message;
        s.questionEnd = row.questionEnd;
        MorseCode& room = morse(s);
        const auto& letters = room.GetLetters();
        const auto& marks = room.GetMarks();
        const float lineStart = room.GetItem("QUESTION_START")->GetPos().x;
        std::vector<std::vector<const MorseCode::Letter*>> words(1);
        for (const auto& l : letters) {
            if (l->text == u" ") {
                words.emplace_back();
            } else {
                words.back().push_back(l.get());
            }
        }
        std::set<float> lines;
        for (const auto& l : letters) {
            if (l->markEnd > 0) lines.insert(l->y);
        }
        EXPECT_EQ(lines.size(), row.lines);
        // Where a letter's marks end.
        const auto end = [&](const MorseCode::Letter& l) {
            const MorseMark& last = marks[static_cast<std::size_t>(l.markEnd - 1)];
            return last.x + last.item->GetWidth();
        };
        for (std::size_t w = 0; w < words.size(); ++w) {
            const auto& word = words[w];
            ASSERT_FALSE(word.empty());
            for (const MorseCode::Letter* l : word) ASSERT_GT(l->markEnd, 0);
            if (static_cast<int>(w) == row.longWord) {
                EXPECT_FLOAT_EQ(word.front()->x, lineStart) << "a word wider than a line starts one";
            } else {
                for (const MorseCode::Letter* l : word) EXPECT_EQ(l->y, word.front()->y) << "a word split over two lines";
            }
            for (std::size_t i = 1; i < word.size(); ++i) {
                if (word[i]->y == word[i - 1]->y) EXPECT_LT(word[i]->x - end(*word[i - 1]), 15.0f);
            }
            if (w > 0 && word.front()->y == words[w - 1].back()->y) {
                EXPECT_GT(word.front()->x - end(*words[w - 1].back()), 25.0f) << "two words run together";
            }
        }
    }
}

// Without [MORSE], or without its message or answer (left out or naming no text), there is nothing to
// tap or decode: the room says so once and stays as drawn. The pencil is not taken, nothing is tapped or decoded, no hint is
// offered and Solve wins nothing.
TEST_F(MorseCodeTest, WithoutItsMorseSectionTheRoomCannotBePlayed) {
    const struct {
        bool section;
        const char* leftOut;
        const char* line;
        const char* messageId = "MSG";
        std::pair<std::string, std::string> morseValue = {};
    } cases[] = {
        {false, "", "MorseCode. Room 'Morse', no section [MORSE]: the room cannot be played"},
        {true, "string", "MorseCode. Room 'Morse', section [MORSE] has no key 'string': the room cannot be played"},
        {true, "stringAnswer", "MorseCode. Room 'Morse', section [MORSE] has no key 'stringAnswer': the room cannot be played"},
        {true, "", "MorseCode. Room 'Morse', section [MORSE] key 'string' = 'MGS' names no text: the room cannot be played",
         "MGS"},
        // The alphabet is what the book decodes with: a prefix of no text, and a default of none either.
        {true, "", "MorseCode. Room 'Morse', section [MORSE] key 'prefLetter' = 'X' names no text starting so: the room cannot be played",
         "MSG", {"prefLetter", "X"}},
        {true, "", "MorseCode. Room 'Morse', section [MORSE] key 'prefCode' = 'Z' names no text starting so: the room cannot be played",
         "MSG", {"prefCode", "Z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Setup s;
        s.morseSection = c.section;
        s.morseLeftOut = c.leftOut;
        s.messageId = c.messageId;
        s.morseValue = c.morseValue;
        log.clear();
        MorseCode& room = morse(s);
        EXPECT_EQ(logLines(c.line), 1u) << log;
        EXPECT_EQ(logLines("the message gives no Morse mark"), 0u) << log;
        EXPECT_TRUE(room.GetMarks().empty());
        const auto [x, y] = at(room, kLayX, kLayY);
        click(room, x, y);
        EXPECT_NE(room.GetCursorItem(), room.GetItem("PENCIL_LAY"));
        for (int f = 0; f < 150; ++f) frame(room, x, y, f % 2 == 0);
        EXPECT_FALSE(room.IsPlayerTapDone());
        EXPECT_FALSE(room.IsDecodePhase());
        EXPECT_FALSE(room.IsHintAvailable());
        room.Solve();
        for (int f = 0; f < 10; ++f) frame(room, 0, 0);
        EXPECT_FALSE(room.IsAllDecoded());
        EXPECT_FALSE(room.GetItem("WIN")->IsVisible());
        room.Reset();
        EXPECT_EQ(logLines(c.line), 1u) << "a new game says nothing more: " << log;
    }
}

// A key of [MORSE] that only dresses the room (a font, a colour, the alphabet's text names) left
// out is told once and played on at the room's own value; a win sign the room cannot show (another
// room's item: the room looks among its own) is told once and the room plays without it: the
// message is still tapped.
TEST_F(MorseCodeTest, AMorseKeyLeftOutPlaysOnItsDefault) {
    const struct {
        const char* leftOut;
        const char* winItem;
        const char* line;
    } cases[] = {
        {"fontletsize", "WIN", "MorseCode. Room 'Morse', section [MORSE] has no key 'fontletsize': the room plays on its default '0.5'"},
        {"", "PuzzleGallery:WIN",
         "MorseCode. Room 'Morse', section [OPTIONS] key 'winitem' = 'PuzzleGallery:WIN' names no item of the room: the room "
         "plays without it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Setup s;
        s.morseLeftOut = c.leftOut;
        s.winItem = c.winItem;
        log.clear();
        MorseCode& room = morse(s);
        EXPECT_EQ(logLines(c.line), 1u) << log;
        EXPECT_EQ(logLines("MorseCode. Room"), 1u) << log;
        EXPECT_FALSE(room.GetMarks().empty());
        toDecoding(room);
        decodeAll(room);
        EXPECT_TRUE(room.IsAllDecoded());
    }
}

// ---- taps

TEST_F(MorseCodeTest, SummedMotionTellsDotDashOrWrong) {
    struct Case {
        int dx, dy;
        const char* message;  // "E" is one dot, "T" one dash
        bool right;
    };
    const Case cases[] = {
        {2, 1, "E", true},  {2, 1, "T", false}, {0, 4, "T", true}, {0, 4, "E", false},
        {3, 0, "E", false}, {3, 0, "T", false}, {-4, 0, "T", true}, {-4, 0, "E", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " on " + c.message);
        Setup s;
        s.message = c.message;
        MorseCode& room = morse(s);
        pickPencil(room);
        tap(room, c.dx, c.dy);
        EXPECT_EQ(room.IsPlayerTapDone(), c.right);
        EXPECT_EQ(room.IsRewinding(), !c.right);
        EXPECT_EQ(room.GetBadClickSigns().size(), c.right ? 0u : 1u);
    }
}

// A pencil press deeper than the room allows, or no whole number, is logged and taken as 0; one given
// no value is one left out, played on the room's own depth: the taps still play.
TEST_F(MorseCodeTest, ABadPressDepthKeepsItsDefault) {
    for (const char* clik : {"2147483647", "-2147483648", "-5", "101", "7abc", "1e3", ""}) {
        SCOPED_TRACE(clik);
        Setup s;
        s.message = "ET";
        s.clik = clik;
        log.clear();
        MorseCode& room = morse(s);
        const std::string line =
            *clik == '\0' ? "MorseCode. Room 'Morse', section [PENCIL] has no value for key 'clik': the room plays on its default '6'"
                          : std::string("MorseCode. Room 'Morse', section [PENCIL] key 'clik' = '") + clik + "' kept its default 0";
        EXPECT_NE(log.find(line), std::string::npos) << log;
        tapAll(room);
        EXPECT_TRUE(room.IsPlayerTapDone());
        EXPECT_TRUE(room.GetBadClickSigns().empty());
    }
}

// At a low frame rate a press is judged by how long it is held, in game time from the press to
// the release: from 0.3 s on it is a dash, also when its whole drag fell into the press's own
// frame; a quick press is a dot.
TEST_F(MorseCodeTest, AtALowFrameRateAPressIsJudgedByHowLongItIsHeld) {
    struct Case {
        float fps;
        int frames;       // from the press to the release
        int pressDrag;    // motion within the press's frame
        const char* message;  // "E" is one dot, "T" one dash
    };
    const Case cases[] = {
        {8, 3, 5, "T"}, {5, 2, 0, "T"}, {13, 4, 0, "T"}, {5, 1, 0, "E"}, {8, 1, 5, "E"}, {13, 3, 0, "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps, " + std::to_string(c.frames) + " frames on " + c.message);
        Setup s;
        s.message = c.message;
        MorseCode& room = morse(s);
        pickPencil(room);
        const float dt = 1.0f / c.fps;
        const auto [x, y] = at(room, kTapX, kTapY);
        source.next.dx = c.pressDrag;
        frame(room, x, y, true, dt);
        for (int f = 1; f < c.frames; ++f) frame(room, x, y, true, dt);
        frame(room, x, y, false, dt);
        EXPECT_TRUE(room.IsPlayerTapDone());
        EXPECT_FALSE(room.IsRewinding());
    }
}

// On the real SDL input source, in an 800 x 600 window showing the 1024 x 768 back buffer: the
// room moves the pointer down by 6 pixels on a press and up on the release (reported as motion),
// yet a still press is a dot and a press moved 5 pixels is a dash.
TEST_F(MorseCodeTest, ADotAndADashOnTheRealPointer) {
    Setup s;
    s.message = "ET";  // a dot, then a dash
    MorseCode& room = morse(s);
    ASSERT_EQ(room.GetMarks().size(), 2u);
    pickPencil(room);
    ASSERT_TRUE(roomtest::openRealPointerWindow(app, input, "morse"));
    const auto [tx, ty] = at(room, kTapX, kTapY);
    int cx = tx * 800 / 1024, cy = ty * 600 / 768;  // client pixels
    const auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    // SDL moves its pointer on the room's warp but reports no relative motion headless; a window
    // system reports the warp as a motion to the new point, which is pushed here.
    int sdlX = 0, sdlY = 0;
    SDL_GetMouseState(&sdlX, &sdlY);
    const auto pump = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            platform::Message m;
            while (app.getEventSource().peek(m)) {
            }
            input->update();
            room.FrameMove(0.04f, false);
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            if (x == sdlX && y == sdlY) continue;
            sdlX = x;
            sdlY = y;
            SDL_Event e = {};
            e.type = SDL_MOUSEMOTION;
            e.motion.x = x;
            e.motion.y = y;
            e.motion.xrel = x - cx;
            e.motion.yrel = y - cy;
            cx = x;
            cy = y;
            push(e);
        }
    };
    const auto button = [&](bool down) {
        SDL_Event e = {};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = cx;
        e.button.y = cy;
        push(e);
    };
    const auto move = [&](int dx) {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        cx += dx;
        e.motion.x = cx;
        e.motion.y = cy;
        e.motion.xrel = dx;
        push(e);
    };
    move(0);
    pump(2);

    // The dot: pressed, held still for a few frames (the warp down arrives), released.
    button(true);
    pump(4);
    button(false);
    pump(4);
    EXPECT_EQ(room.GetTapStep(), 1);
    EXPECT_FALSE(room.IsRewinding());
    EXPECT_TRUE(room.GetBadClickSigns().empty());

    // The dash: pressed, moved 5 pixels over two frames, released.
    button(true);
    pump(2);
    move(3);
    pump(1);
    move(2);
    pump(1);
    button(false);
    pump(4);
    EXPECT_TRUE(room.IsPlayerTapDone());
    EXPECT_FALSE(room.IsRewinding());
    EXPECT_TRUE(room.GetBadClickSigns().empty());
}

// After a wrong tap at step 5 the progress falls one mark each time the timer passes 0.15 s; the
// sixth step ends the rewind at 0.
TEST_F(MorseCodeTest, AWrongTapRewindsEveryMark) {
    Setup s;
    s.message = "SB";  // ... -...
    MorseCode& room = morse(s);
    pickPencil(room);
    for (int i = 0; i < 5; ++i) tapMark(room, room.GetMarks()[static_cast<size_t>(i)]);
    ASSERT_EQ(room.GetTapStep(), 5);
    tap(room, 5, 0);  // a dash where a dot is due
    ASSERT_TRUE(room.IsRewinding());
    for (int f = 1; f <= 12; ++f) {
        frame(room, 0, 0, false, 0.08f);
        EXPECT_EQ(room.IsRewinding(), f < 12) << f;
        EXPECT_EQ(room.GetTapStep(), std::max(0, 5 - f / 2)) << f;
    }
}

TEST_F(MorseCodeTest, APressOverThePlacePutsThePencilBack) {
    MorseCode& room = morse();
    pickPencil(room);
    CSpyItem* lay = room.GetItem("PENCIL_LAY");
    EXPECT_FALSE(lay->IsVisible());
    EXPECT_FALSE(room.IsSystemCursorInView());
    const int half = room.GetItem("PENCIL_UP")->GetRoundedWidth() / 2;
    const auto [x, y] = at(room, kPlaceX, kPlaceY);
    click(room, x - half, y);
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_TRUE(lay->IsVisible());
    EXPECT_TRUE(room.IsSystemCursorInView());
    EXPECT_EQ(room.GetTapStep(), 0);
    EXPECT_FALSE(room.IsRewinding());
    EXPECT_TRUE(room.GetBadClickSigns().empty());
}

// ---- phases

TEST_F(MorseCodeTest, ThePartnerTapsTwoSecondsAfterTheLastTap) {
    MorseCode& room = morse();
    tapAll(room);
    ASSERT_TRUE(room.IsPlayerTapDone());
    EXPECT_EQ(ui.message.GetTextId(), "ORVELA_WIN_TAP_MSG");
    EXPECT_TRUE(room.GetItem("PENCIL_LAY")->IsDisabled());
    for (int f = 0; f < 49; ++f) frame(room, 0, 0, false, 0.04f);  // 1.96 s
    EXPECT_FALSE(room.IsPartnerTapping());
    EXPECT_TRUE(room.IsHintAvailable());
    frame(room, 0, 0, false, 0.05f);
    ASSERT_TRUE(room.IsPartnerTapping());
    EXPECT_EQ(ui.message.GetTextId(), "ORVELA_COMP_START_TAP_MSG");
    EXPECT_FALSE(room.IsHintAvailable());
    ASSERT_EQ(room.GetLetters().size(), 3u);  // the answer's letters
    std::vector<int32_t> seen{room.GetPartnerMarkIndex()};
    while (!room.IsDecodePhase() && seen.size() < 500) {
        frame(room, 0, 0, false, 0.04f);
        if (room.GetPartnerMarkIndex() != seen.back()) seen.push_back(room.GetPartnerMarkIndex());
        if (!room.IsDecodePhase()) {
            EXPECT_FALSE(room.IsHintAvailable());
        }
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 4}));  // "-", ".", ".-": one mark at a time
    EXPECT_TRUE(room.GetItem("BOOK")->IsVisible());
    EXPECT_EQ(ui.message.GetTextId(), "ORVELA_COMP_END_TAP_MSG");
    EXPECT_TRUE(room.IsHintAvailable());
}

TEST_F(MorseCodeTest, HintsTapOneMarkOrAreGivenBack) {
    MorseCode& room = morse();
    ui.panel.SetHintsCount(5);
    hint(room);
    EXPECT_TRUE(room.IsHintTapping());
    EXPECT_FALSE(room.IsHintAvailable());
    EXPECT_TRUE(until(room, [&] { return !room.IsHintTapping(); }));
    EXPECT_EQ(room.GetTapStep(), 1);
    EXPECT_TRUE(room.GetItem("PENCIL_LAY")->IsVisible());
    EXPECT_FALSE(room.GetItem("PENCIL_UP")->IsVisible());
    EXPECT_EQ(ui.panel.GetHintsCount(), 4);
    tapAll(room);
    hint(room);  // in the pause before the partner
    EXPECT_EQ(ui.panel.GetHintsCount(), 4);
    EXPECT_FALSE(room.IsPartnerTapping());
}

// A hint taken with the pencil in the hand taps the next mark for the player and leaves the pencil
// there: it does not go back on its tray, a press while the partner taps is not judged, and the
// player taps the mark after it at once.
TEST_F(MorseCodeTest, AHintLeavesTheCarriedPencilInTheHand) {
    Setup s;
    s.message = "SET";  // ... . -
    MorseCode& room = morse(s);
    ui.panel.SetHintsCount(5);
    CSpyItem* lay = room.GetItem("PENCIL_LAY");
    pickPencil(room);
    tapMark(room, room.GetMarks()[0]);
    ASSERT_EQ(room.GetTapStep(), 1);
    hint(room);
    ASSERT_TRUE(room.IsHintTapping());
    EXPECT_EQ(room.GetCursorItem(), lay) << "the pencil stays in the hand";
    tap(room, 0, 0);  // pressed while the partner taps
    EXPECT_FALSE(room.IsRewinding());
    ASSERT_TRUE(until(room, [&] { return !room.IsHintTapping(); }));
    EXPECT_EQ(room.GetTapStep(), 2) << "the hint's mark only";
    EXPECT_EQ(room.GetCursorItem(), lay);
    EXPECT_FALSE(lay->IsVisible()) << "not on its tray while carried";
    EXPECT_FALSE(lay->IsDisabled());
    EXPECT_FALSE(room.GetItem("PENCIL_UP")->IsVisible());
    for (int step = 2; step < 5; ++step) {
        tapMark(room, room.GetMarks()[static_cast<size_t>(step)]);
        ASSERT_FALSE(room.IsRewinding()) << step;
        EXPECT_EQ(room.GetTapStep(), step + 1);
    }
    EXPECT_TRUE(room.IsPlayerTapDone());
    EXPECT_EQ(ui.panel.GetHintsCount(), 4);
}

TEST_F(MorseCodeTest, DecodingClicksInTheBook) {
    MorseCode& room = morse();
    toDecoding(room);
    const aRect t = room.GetMorseTable().at(u"T").rect;
    const aRect e = room.GetMorseTable().at(u"E").rect;
    const auto [bx, by] = at(room, 390, 140);  // inside "BOOK", on no entry
    click(room, e.x + 1, e.y + 1);             // not the current letter
    EXPECT_EQ(room.GetDecodeIndex(), 0);
    EXPECT_EQ(room.GetBadClickSigns().size(), 1u);
    click(room, bx, by);
    EXPECT_EQ(room.GetBadClickSigns().size(), 2u);
    const auto [ox, oy] = at(room, 100, 20);  // outside the book
    click(room, ox, oy);
    EXPECT_EQ(room.GetBadClickSigns().size(), 2u);
    EXPECT_EQ(room.GetDecodeIndex(), 0);
    click(room, t.x + t.width - 1, t.y + t.height - 1);
    EXPECT_EQ(room.GetDecodeIndex(), 1);
    EXPECT_TRUE(room.GetLetters()[0]->decoded);
    EXPECT_EQ(room.GetTapStep(), 1);
    decodeAll(room);
    EXPECT_TRUE(room.IsAllDecoded());
    EXPECT_TRUE(room.GetItem("WIN")->IsVisible());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(ui.message.GetTextId(), "ORVELA_WIN_DECOD_MSG");
    EXPECT_FALSE(room.IsHintAvailable());
    expectNoErrorLines();
}

// Letters without an entry (a blank) are decoded as soon as they are current; an answer without a
// mark ends the partner at once.
TEST_F(MorseCodeTest, AnswersWithoutEntriesOrMarksDecodeToTheEnd) {
    {
        SCOPED_TRACE("an answer with a blank");
        Setup s;
        s.answer = "E T";
        MorseCode& room = morse(s);
        toDecoding(room);
        clickEntry(room, u"E");
        EXPECT_EQ(room.GetDecodeIndex(), 2) << "the blank went by";
        EXPECT_EQ(room.GetTapStep(), 1);
        EXPECT_EQ(room.GetMorseTable().size(), 5u) << "no entry was made for the blank";
        clickEntry(room, u"T");
        EXPECT_TRUE(room.IsAllDecoded());
        EXPECT_TRUE(room.GetItem("WIN")->IsVisible());
    }
    {
        SCOPED_TRACE("an empty answer");
        Setup s;
        s.answer = "";
        MorseCode& room = morse(s);
        tapAll(room);
        ASSERT_TRUE(until(room, [&] { return room.IsPartnerTapping(); }, 100));
        EXPECT_TRUE(room.IsDecodePhase());
        EXPECT_TRUE(room.IsAllDecoded());
    }
    {
        SCOPED_TRACE("neither the message nor the answer gives a mark");
        Setup s;
        s.message = "??";
        s.answer = "";
        log.clear();
        MorseCode& room = morse(s);
        EXPECT_TRUE(room.IsPlayerTapDone());
        EXPECT_NE(log.find("the message gives no Morse mark"), std::string::npos) << log;
        EXPECT_TRUE(until(room, [&] { return room.IsDecodePhase(); }, 100));
        EXPECT_TRUE(room.IsAllDecoded());
    }
}

// ---- sounds

TEST_F(MorseCodeTest, TappedMarksSoundOneAfterTheOther) {
    Setup s;
    s.message = "AE";  // .- .
    MorseCode& room = morse(s);
    watch.add("dot", room.GetSound("dot"));
    watch.add("dash", room.GetSound("dash"));
    pickPencil(room);
    // Both taps within 0.06 s: the dash waits for the dot's 0.1 s.
    tap(room, 0, 0, 0.01f);
    tap(room, 5, 0, 0.01f);
    EXPECT_EQ(room.GetSoundQueue().sounds.size(), 2u);
    for (int f = 0; f < 40; ++f) frame(room, 0, 0, false, 0.01f);
    EXPECT_EQ(watch.record, (std::vector<std::string>{"start dot", "stop dot", "start dash", "stop dash"}));
}

TEST_F(MorseCodeTest, ARoomWithoutTheDashSoundPlaysToTheEnd) {
    Setup s;
    s.sounds = "[SOUND]\nsndot = dot\n";
    MorseCode& room = morse(s);
    toDecoding(room);
    decodeAll(room);
    EXPECT_TRUE(room.IsAllDecoded());
    for (int f = 0; f < 50; ++f) frame(room, 0, 0);
}

// ---- drawing

TEST_F(MorseCodeTest, DrawingFollowsThePhases) {
    MorseCode& room = morse();  // "SET": ... . -
    pickPencil(room);
    for (int i = 0; i < 3; ++i) tapMark(room, room.GetMarks()[static_cast<size_t>(i)]);
    rec->calls.clear();
    room.Render();
    EXPECT_EQ(glyphs(kDoneColor), 1) << "S is tapped";
    EXPECT_EQ(glyphs(kLetterColor), 2);
    const std::vector<Draw> marks = [&] {
        std::vector<Draw> out;
        for (const Draw& d : parseDraws(rec->lines({"draw"}))) {
            if (d.texW != 72 && d.h == 4 && (d.w == 4 || d.w == 10)) out.push_back(d);
        }
        return out;
    }();
    // Three tapped marks drawn black and again highlighted, two plain.
    EXPECT_EQ(marks.size(), 8u);
    EXPECT_EQ(std::count_if(marks.begin(), marks.end(), [](const Draw& d) { return d.colour == 0xFF000000u; }), 3);

    while (!room.IsPlayerTapDone()) tapMark(room, room.GetMarks()[static_cast<size_t>(room.GetTapStep())]);
    ASSERT_TRUE(until(room, [&] { return room.GetPartnerMarkIndex() == 1; }));
    rec->calls.clear();
    room.Render();
    EXPECT_EQ(glyphs(kDoneColor) + glyphs(kLetterColor), 0) << "no letter while the partner taps";

    ASSERT_TRUE(until(room, [&] { return room.IsDecodePhase(); }));
    clickEntry(room, u"T");
    CSpyItem* dot = room.GetItem("DOT");
    const aVector2 dotPos = dot->GetPos();
    const bool dotVisible = dot->IsVisible();
    rec->calls.clear();
    room.Render();
    EXPECT_EQ(glyphs(kDoneColor), 1) << "the decoded T";
    EXPECT_EQ(glyphs(kBookColor), 3 + 5 + 2 + 4 + 2) << "each entry's letter and code";
    EXPECT_EQ(dot->GetPos().x, dotPos.x);
    EXPECT_EQ(dot->IsVisible(), dotVisible);
}

TEST_F(MorseCodeTest, TheFaintPencilOverItsPlaceAndThePartnersPencilOnTop) {
    MorseCode& room = morse();
    pickPencil(room);
    CSpyItem* lay = room.GetItem("PENCIL_LAY");
    const int half = room.GetItem("PENCIL_UP")->GetRoundedWidth() / 2;
    const auto [x, y] = at(room, kPlaceX, kPlaceY);
    frame(room, x - half, y);
    rec->calls.clear();
    room.Render();
    const uint32_t faint = (static_cast<uint32_t>((lay->GetColor() >> 24) * 0.25f) << 24) | (lay->GetColor() & 0xFFFFFFu);
    const auto start = room.GetPos();
    bool found = false;
    for (const Draw& d : parseDraws(rec->lines({"draw"}))) {
        found = found || (d.colour == faint && d.x == start.x + kLayX - 10 && d.y == start.y + kLayY - 10);
    }
    EXPECT_TRUE(found) << "the pencil at a quarter of its alpha where it lies";
    EXPECT_FALSE(lay->IsVisible());
}

// ---- saves

TEST_F(MorseCodeTest, ASaveBeforeTheFirstEntryHoldsOneByte) {
    MorseCode& room = morse();
    room.Reset();
    const std::vector<uint8_t> withBlock = recordOf(room);
    SaveLoadSystem system;
    aPayloadWriter base;
    room.CRoomBase::SaveSelf(system, base);
    EXPECT_EQ(withBlock.size(), base.position() + 1);
    EXPECT_EQ(withBlock.back(), 1);
    MorseCode& loaded = expectSaveRoundTrip<MorseCode>();
    EXPECT_TRUE(loaded.IsLayoutPending());
    expectNoErrorLines();
}

TEST_F(MorseCodeTest, SavesInEachPhaseContinueToTheSameEnd) {
    struct Case {
        const char* name;
        std::function<void(MorseCode&)> to;
    };
    const Case cases[] = {
        {"mid-rewind", [&](MorseCode& r) {
             pickPencil(r);
             tapMark(r, r.GetMarks()[0]);
             tapMark(r, r.GetMarks()[1]);
             tap(r, 5, 0);
             frame(r, 0, 0, false, 0.16f);
         }},
        {"mid-partner mark", [&](MorseCode& r) {
             tapAll(r);
             until(r, [&] { return r.GetPartnerMarkIndex() == 2; });
             frame(r, 0, 0, false, 0.15f);
         }},
        {"mid-decoding", [&](MorseCode& r) {
             toDecoding(r);
             clickEntry(r, u"T");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MorseCode& room = morse();
        c.to(room);
        const bool rewinding = room.IsRewinding();
        const int32_t step = room.GetTapStep();
        MorseCode& loaded = expectSaveRoundTrip<MorseCode>();
        EXPECT_EQ(loaded.IsRewinding(), rewinding);
        EXPECT_EQ(loaded.GetTapStep(), step);
        loaded.Enter(nullptr);
        if (!loaded.IsPlayerTapDone()) {
            until(loaded, [&] { return !loaded.IsRewinding(); });
            tapAll(loaded);
        }
        ASSERT_TRUE(until(loaded, [&] { return loaded.IsDecodePhase(); }, 1000)) << log;
        decodeAll(loaded);
        EXPECT_TRUE(loaded.IsAllDecoded());
        EXPECT_TRUE(loaded.GetItem("WIN")->IsVisible());
        expectNoErrorLines();
    }
}

TEST_F(MorseCodeTest, ASaveOfAnotherAnswerIsRefused) {
    MorseCode& room = morse();
    toDecoding(room);
    const std::vector<uint8_t> saved = saveGame();
    rooms.ClearRooms();
    Setup other;
    other.answer = "TEE";
    MorseCode& fresh = morse(other);
    log.clear();
    EXPECT_TRUE(loadGame(saved));
    EXPECT_NE(log.find("MorseCode::LoadSelf(). Room 'Morse', bad save block"), std::string::npos) << log;
    EXPECT_FALSE(fresh.IsPlayerTapDone());
    EXPECT_EQ(fresh.GetLetters().size(), 3u);
    EXPECT_EQ(fresh.GetLetters()[0]->text, u"S");
}

// ---- Solve, hints, frames

TEST_F(MorseCodeTest, SolveFromTheStartDecodesEverythingInOneCall) {
    MorseCode& room = morse();
    solve(room);
    EXPECT_TRUE(room.IsAllDecoded());
    EXPECT_TRUE(room.GetItem("BOOK")->IsVisible());
    for (const auto& l : room.GetLetters()) EXPECT_TRUE(l->decoded);
    EXPECT_EQ(room.GetSolveCount(), 1);
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(room.GetItem("WIN")->IsVisible());
}

TEST_F(MorseCodeTest, HintsAloneSolveTheRoom) {
    MorseCode& room = morse();
    ui.panel.SetHintsCount(100);
    for (int guard = 0; guard < 400 && !room.IsAllDecoded(); ++guard) {
        if (room.IsHintAvailable()) hint(room);
        frame(room, 0, 0, false, 0.1f);
    }
    EXPECT_TRUE(room.IsAllDecoded());
    EXPECT_TRUE(room.GetItem("WIN")->IsVisible());
    expectNoErrorLines();
}

TEST_F(MorseCodeTest, FramesWithoutAStateChangeAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    Setup s;
    s.tap = "[TAP]\ntimed = 100\ntimeu = 200\ntimem = 400\n";  // the partner holds its first mark
    MorseCode& room = morse(s);
    const auto quiet = [&](const char* phase) {
        for (int f = 0; f < 3; ++f) frame(room, 0, 0, false, 0.0f);
        alloc_counter::Scope scope;
        for (int f = 0; f < 1000; ++f) {
            frame(room, 0, 0, false, 0.0f);
        }
        EXPECT_EQ(scope.count(), 0u) << phase;
    };
    pickPencil(room);
    quiet("tapping");
    while (!room.IsPlayerTapDone()) tapMark(room, room.GetMarks()[static_cast<size_t>(room.GetTapStep())]);
    quiet("pause");
    ASSERT_TRUE(until(room, [&] { return room.IsPartnerTapping(); }));
    quiet("partner");
    solve(room);
    quiet("solved");
}

// ---- the gallery's room

// The demo's room played from the start: the pencil picked up, every mark tapped (a dot pressed
// and released in place, a dash moved 5 pixels over two frames), the partner waited for and each
// letter of the answer clicked in the book.
TEST_F(MorseCodeTest, TheGalleryRoomIsSolvedByPlay) {
    copyGalleryRoom("MorseCode");
    namespace fs = std::filesystem;
    const fs::path fonts = fs::path(ZENTHA_TEST_DATA) / ".." / ".." / "demo" / "GameData" / "Language" / "English" / "Fonts";
    for (const char* f : {"Main.ini", "Main.png", "Blair.ini", "Blair.png"}) {
        fs::create_directories(root + "fonts");
        fs::copy_file(fonts / f, fs::path(root + "fonts") / f, fs::copy_options::overwrite_existing);
    }
    file_forgetDiskCache();
    gui->load("fontlist\n{\n  main gamedata:fonts/Main.ini\n  blair gamedata:fonts/Blair.ini\n}\n", "gallery_fonts.agui");
    panel();
    game.personage(kHero, true).item("MorseCode:PENCIL_LAY").useTo({"ONESELF"});
    MorseCode& room = addPuzzle<MorseCode>("MorseCode");
    ASSERT_EQ(room.GetState(), ROOM_ACTIVE) << log;
    ui.panel.pSolveBtnPanel->SetVisible(true);
    ASSERT_EQ(room.GetMorseTable().size(), 36u);
    ASSERT_FALSE(room.GetMarks().empty());

    const aVector2 lay = room.GetItem("PENCIL_LAY")->GetPos();
    click(room, static_cast<int>(lay.x) + 45, static_cast<int>(lay.y) + 6);
    ASSERT_EQ(room.GetCursorItem(), room.GetItem("PENCIL_LAY")) << log;
    const auto [x, y] = at(room, 200, 300);
    for (int guard = 0; guard < 100 && !room.IsPlayerTapDone(); ++guard) {
        const bool dash = room.GetMarks()[static_cast<size_t>(room.GetTapStep())].item->IsNamed("DASHE");
        frame(room, x, y, true);
        for (int d : {3, 2}) {
            source.next.dx = dash ? d : 0;
            frame(room, x, y, true);
        }
        frame(room, x, y, false);
        ASSERT_FALSE(room.IsRewinding()) << guard;
    }
    ASSERT_TRUE(room.IsPlayerTapDone());
    ASSERT_TRUE(until(room, [&] { return room.IsDecodePhase(); }, 2000)) << log;
    for (int guard = 0; guard < 50 && !room.IsAllDecoded(); ++guard) {
        const aRect r = room.GetMorseTable().at(room.GetLetters()[static_cast<size_t>(room.GetDecodeIndex())]->text).rect;
        click(room, r.x + r.width / 2, r.y + r.height / 2);
    }
    EXPECT_TRUE(room.IsAllDecoded());
    EXPECT_TRUE(room.GetItem("WIN_MORSE")->IsVisible());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(ui.message.GetTextId(), "ORVELA_WIN_DECOD_MSG");
    expectNoErrorLines();
}

}  // namespace
