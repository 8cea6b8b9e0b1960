// The cadet questioning room: set-up from "room.ini", the dialog, reactions, answers, Solve and saves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "settings_text.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/Puzzles/TheQuestionsGame.h"
#include "alloc_counter.h"
#include "items/CSpyItem.h"
#include "util/a_random.h"

namespace {

using namespace roomtest;

// The room's fields open to the tests, which set states that play reaches directly.
class OpenQuestions : public CTheQuestionsGame {
public:
    using CTheQuestionsGame::m_currentCadet;
    using CTheQuestionsGame::m_fader;
    using CTheQuestionsGame::m_lastRandom;
    using CTheQuestionsGame::m_pauseTimer;
    using CTheQuestionsGame::m_pausing;
    using CTheQuestionsGame::m_refreshPending;
    using CTheQuestionsGame::m_refreshTimer;
    using CTheQuestionsGame::m_waitTimer;
};

// The four sounds the tests watch. Index 0 is the completion sound, which `started(kSounds[0])`
// checks; `write` gives each of them to the room, and `watchSounds` registers each one.
constexpr const char* kSounds[] = {"soldier_puzzle_completed", "soldier_reaction_1", "soldier_reaction_2",
                                   "soldier_reaction_3"};

// A question of the test room: its texts are "q<n>" and "r<n>" (n the number), or "TEXT_Q3" / "TEXT_Q7".
struct Question {
    // Gives the section name "[Question<n>]", the "R<n>" text id and, unless `textId` is set, the
    // "Q<n>" text id. The highest number is also the default "Questions" count.
    int number;
    // Written as the "Reaction" key. The tests use 0 to 3 and, for an out-of-range case, 7.
    int reaction;
    const char* addQ;  // null: no "AddQ" key
    // When set, used as the Q key and as the text id in place of "Q<n>". The cemetery test uses
    // "TEXT_Q3" and "TEXT_Q7" to bring up the room's messages.
    const char* textId = nullptr;
    // When set, `write` emits only the "R<n>" text, so the Q key points at a text id the room does
    // not have.
    bool textless = false;  // its text id has no text
};

// Describes the test room that `write` builds. The defaults are four cadets, three text items,
// five questions (question 2 leading to 5) and a start list of 1 to 4.
struct QuestionsData {
    // Drives how many [Cadet<i>] sections, animation items, click boxes and bubbles are written. A
    // value of 0 writes no cadet at all.
    int cadets = 4;
    std::vector<int> withoutClick;  // cadets without "#N_KADET" + i
    std::vector<int> withoutAnims;  // cadets without any animation item
    // Copied verbatim into "StartQuestionList". Tests use both comma and space separators, and
    // also numbers that name no question.
    std::string start = "1, 2, 3, 4";
    std::string emptyText;  // the text of "EmptyStr"
    // Controls only how many "TextItem<k>" keys appear. The T1 to T3 line objects and their
    // highlights are written in every case.
    int textItems = 3;
    // Reactions here are 0, 1, 2, 3 and 3. Only question 2 has an AddQ ("5"). The empty AddQ
    // strings write no key.
    std::vector<Question> questions = {{1, 0, ""}, {2, 1, "5"}, {3, 2, ""}, {4, 3, ""}, {5, 3, ""}};
    // When set, the values of "CadetsCount" and "Questions" instead of the counts above.
    std::string cadetsCount, questionsCount;
    bool highlightsOver = false;  // each line's highlight drawn over the line (listed after it)
    // Each name is removed from the written room.ini by `dropSection` once all files exist. A name
    // that is not found fails the test.
    std::vector<std::string> without;  // sections left out of the written "room.ini"
};

// Fixture that writes a small questioning room and plays it. Its helpers turn room points (text
// lines, cadets, answer box) into pointer positions and clicks.
class QuestionsTest : public PuzzleTest {
protected:
    using Data = QuestionsData;

    // Room points: text item k (0-based) in the panel, cadet i's click box, the bubble's text.
    static constexpr int kTextX = 200, kTextY0 = 25, kTextStep = 30;
    // Cadet 0 sits at x 40, cadet 1 at 130, 2 at 220 and 3 at 310. The click box is 40 wide and
    // centred there; AniPos is 4 to the left, so cadet 1's AniPos is 126.
    static int cadetX(int i) { return 40 + 90 * i; }
    static constexpr int kCadetY = 210;

    // Builds room.ini, the objects and items, the texts, the images, animations.ini and the sounds
    // for room `name`. It then drops the sections listed in `d.without`.
    void write(const std::string& name, const Data& d) {
        // An empty `cadetsCount` falls back to the number of cadets, so the default room gets
        // "CadetsCount = 4". A set string such as "2147483647" is written as it stands.
        std::string ini = "[Room]\nClass = TheQuestionsGame\n[Settings]\nCadetsCount = " +
                          (d.cadetsCount.empty() ? std::to_string(d.cadets) : d.cadetsCount) +
                          "\nWaitAfterRequest = 0.5\n";
        for (int i = 0; i < d.cadets; ++i) {
            ini += "[Cadet" + std::to_string(i) + "]\nAniPos = " + std::to_string(cadetX(i) - 4) + " 100\n";
        }
        ini += "[Dialog]\nEmptyStr = EMPTY\nDialogBack = BACK\n";
        // Text item k names line object "T<k>". With the default of 3 this writes TextItem1 to
        // TextItem3.
        for (int k = 1; k <= d.textItems; ++k) ini += "TextItem" + std::to_string(k) + " = T" + std::to_string(k) + "\n";
        int count = 0;
        // The count is the highest question number, not the number of questions. The defaults give
        // 5, and a list with only question 7 would give 7.
        for (const Question& q : d.questions) count = std::max(count, q.number);
        ini += "Questions = " + (d.questionsCount.empty() ? std::to_string(count) : d.questionsCount) +
               "\nStartQuestionList = " + d.start + "\n";
        // The "EMPTY" text is empty by default. The past-the-list test sets it to "-" so the spare
        // line has something that can be hovered.
        std::string texts = "EMPTY \"" + d.emptyText + "\"\n";
        for (const Question& q : d.questions) {
            const std::string n = std::to_string(q.number);
            const std::string qid = q.textId != nullptr ? q.textId : "Q" + n;
            ini += "[Question" + n + "]\nQ = " + qid + "\nR = R" + n + "\nReaction = " + std::to_string(q.reaction) + "\n";
            // Both a null and an empty `addQ` leave the AddQ key out. Only a non-empty string such
            // as "5" or "7, 3" is written.
            if (q.addQ != nullptr && *q.addQ != '\0') ini += std::string("AddQ = ") + q.addQ + "\n";
            // A textless question still gets its R text. Only the Q line is left out, which is
            // enough to make the room unplayable.
            texts += (q.textless ? std::string() : qid + " \"q" + n + "\"\n") + "R" + n + " \"r" + n + "\"\n";
        }
        std::string objects, items;
        // Adds an object rectangle through `boxes` and an item bound to it. The item is hidden
        // unless `visible` is true.
        const auto box = [&](const std::string& item, int x, int y, int w, int h, bool visible) {
            objects += boxes({{item.c_str(), x, y, w, h}});
            items += "[" + item + "]\nObject = " + item + "\n" + (visible ? "" : "Visible = 0\n");
        };
        // Adds a text line of class strline, using the plate image and qfont, at (x, y). Its item
        // always starts hidden.
        const auto line = [&](const std::string& item, int x, int y) {
            objects += "[" + item + "]\nClass = strline\nImage = plate\nFont = qfont\nX = " + std::to_string(x) +
                       "\nY = " + std::to_string(y) + "\n";
            items += "[" + item + "]\nObject = " + item + "\nVisible = 0\n";
        };
        // The panel backdrop covers x 90 to 310 and y 5 to 105. Every text line lies inside it.
        box("BACK", 90, 5, 220, 100, false);
        for (int k = 1; k <= 3; ++k) {
            // Line k's top is 15, 45 or 75 for k = 1, 2, 3, and each box is 20 high. The text
            // points 25, 55 and 85 from `textPoint` therefore land mid-line.
            const int y = kTextY0 - 10 + kTextStep * (k - 1);
            // The highlight is written before its line by default. With `highlightsOver` it comes
            // after, so it is the item under the pointer.
            if (!d.highlightsOver) box("T" + std::to_string(k) + "S", 100, y, 200, 20, false);
            line("T" + std::to_string(k), 100, y);
            if (d.highlightsOver) box("T" + std::to_string(k) + "S", 100, y, 200, 20, false);
        }
        for (int i = 0; i < d.cadets; ++i) {
            const std::string n = std::to_string(i);
            if (std::find(d.withoutAnims.begin(), d.withoutAnims.end(), i) == d.withoutAnims.end()) {
                // Cadet 0 gets only animations _0 and _1; the other cadets get _0 to _3. Reaction
                // 3 therefore has animations to play only on the later cadets.
                for (int a = 0; a < (i == 0 ? 2 : 4); ++a) {
                    const std::string anim = "k" + n + "_" + std::to_string(a);
                    objects += "[" + anim + "]\nClass = animation\nX = 0\nY = 0\n";
                    items += "[#H_K" + n + "_" + std::to_string(a) + "]\nObject = " + anim + "\nVisible = 0\n";
                }
            }
            if (std::find(d.withoutClick.begin(), d.withoutClick.end(), i) == d.withoutClick.end()) {
                // The click box spans y 180 to 240, so `kCadetY` = 210 is its middle. Cadets
                // listed in `withoutClick` get no box.
                box("#N_KADET" + n, cadetX(i) - 20, kCadetY - 30, 40, 60, true);
            }
            // Each cadet's answer bubble is written even without a click box. The tests compare it
            // with `GetAnswerBubble`.
            box("#N_KADET_R" + n, cadetX(i) - 20, 120, 40, 40, false);
        }
        // The answer box spans x 100 to 300 and y 250 to 270. `closeAnswer` presses at (200, 260),
        // inside it.
        box("#N_RESPONSE", 100, 250, 200, 20, false);
        line("#N_RTEXT", 100, 275);
        // These three markers start hidden. Tests check their visibility to see the end of the
        // puzzle and the two messages.
        box("PUZZLE_COMPLETE", 300, 0, 20, 20, false);
        box("MSG_CEMETRY", 320, 0, 20, 20, false);
        box("MSG_BLOODY", 340, 0, 20, 20, false);
        writePuzzleRoom(name, ini, objects, items, "[Hints]\n", texts);
        const std::string folder = root + "_Locations/Puzzles/" + name + "/";
        picture(folder + "Images/plate.png", 200, 20);
        picture(folder + "Images/strip.png", 16, 8);
        writeText(folder + "Images/_images.list", "background.png 8888 8888\nplate.png 8888 8888\nstrip.png 8888 8888\n");
        std::string anims;
        // Four animation entries are written per cadet whatever `withoutAnims` says. Only the
        // objects written above refer to them.
        for (int i = 0; i < d.cadets; ++i) {
            for (int a = 0; a < 4; ++a) {
                anims += "[k" + std::to_string(i) + "_" + std::to_string(a) +
                         "]\nTextureName = strip\nRectFirstSprite = 0 0 8 8\nFramesCount = 2\nAnimSpeed = 0.1\nAnimMode = 0\n";
            }
        }
        writeText(folder + "animations.ini", anims);
        sounds(name, {kSounds[0], kSounds[1], kSounds[2], kSounds[3]});
        // The ASSERT inside this void helper returns from `write` on failure. The room is then
        // played without the drop.
        for (const std::string& section : d.without) ASSERT_TRUE(dropSection(folder + "room.ini", section)) << section;
    }

    // Writes room `name` and adds the font and panel on the first call only, so a test with many
    // cases adds them once. It then plays the room and watches its sounds.
    OpenQuestions& questions(const Data& d = Data{}, const std::string& name = "Questions") {
        write(name, d);
        if (!prepared) {
            // The glyphs cover every character the test texts use: "q<n>", "r<n>" and the "-"
            // empty text.
            addFont("qfont", u"qr0123456789-");
            panel();
            prepared = true;
        }
        OpenQuestions& room = playPuzzle<OpenQuestions>(name);
        watchSounds(room);
        return room;
    }
    // Rebuilds the watch on `room`'s sounds. It must be called again after a save round trip,
    // since the loaded room is another object.
    void watchSounds(CRoomBase& room) {
        watch = SoundWatch{};
        for (const char* s : kSounds) watch.add(s, room.GetSound(s));
    }
    // Set after the first `questions` call so that the font and panel are added only once per
    // test.
    bool prepared = false;

    static CSpyItem* item(CRoomBase& room, const std::string& name) { return room.GetItemManager().FindItem(name); }
    static std::vector<std::u16string> texts(const CTheQuestionsGame& room) {
        std::vector<std::u16string> out;
        for (CSpyItem* t : room.GetTextItems()) out.push_back(t->GetText());
        return out;
    }
    static std::vector<int32_t> list(const CTheQuestionsGame& room) {
        return std::vector<int32_t>(room.GetQuestionList().begin(), room.GetQuestionList().end());
    }
    static std::vector<int32_t> cadetNumbers(const CTheQuestionsGame& room) {
        std::vector<int32_t> out;
        for (const auto& c : room.GetCadets()) out.push_back(c->number);
        return out;
    }
    // Returns the number of the cadet currently reacting, or -1 when none is.
    static int32_t reacting(const CTheQuestionsGame& room) {
        return room.GetCurrentCadet() != nullptr ? room.GetCurrentCadet()->number : -1;
    }

    // Frames until the panel is open and still.
    void waitOpen(CTheQuestionsGame& room) {
        // Allows up to 300 frames for the panel to open and its fades to finish before failing
        // with the log.
        ASSERT_TRUE(until(room, [&] { return room.IsDialogOpen() && room.GetFader().GetCount() == 0; }, 300)) << log;
    }
    // Item k, counted from 0, sits at room point (200, 25 + 30k): 25, 55 and 85 for k = 0, 1, 2.
    std::pair<int, int> textPoint(const CRoomBase& room, int k) const {
        return at(room, kTextX, static_cast<float>(kTextY0 + kTextStep * k));
    }
    // The mouse onto text item k, then a press there (the press is the second frame).
    void ask(CTheQuestionsGame& room, int k) {
        // Takes two frames, a hover frame and then the press. The random test counts on this when
        // it predicts the press frame's tick.
        const auto [x, y] = textPoint(room, k);
        frame(room, x, y);
        click(room, x, y);
    }
    void clickCadet(CTheQuestionsGame& room, int i) {
        const auto [x, y] = at(room, static_cast<float>(cadetX(i)), kCadetY);
        click(room, x, y);
    }
    // Presses inside the #N_RESPONSE box, which closes a shown answer.
    void closeAnswer(CTheQuestionsGame& room) {
        const auto [x, y] = at(room, 200, 260);
        click(room, x, y);
    }
    // The watch records each start as "start <name>". Clearing `watch.record` beforehand limits
    // the check to the frames since then.
    bool started(const std::string& sound) const {
        return std::find(watch.record.begin(), watch.record.end(), "start " + sound) != watch.record.end();
    }
};

// ---- set-up

TEST_F(QuestionsTest, ResetReadsCadetsDialogAndQuestions) {
    struct Case {
        const char* what;
        std::function<void(Data&)> change;
        std::function<void(const std::string& log, OpenQuestions&)> check;
    };
    // Each case builds its own room, "Questions0", "Questions1" and so on, from default data with
    // one change, and checks it straight after Reset.
    const Case cases[] = {
        {"a list of four on three text items shows the first three", [](Data&) {},
         [](const std::string&, OpenQuestions& room) {
             EXPECT_EQ(texts(room), (std::vector<std::u16string>{u"q1", u"q2", u"q3"}));
             EXPECT_EQ(list(room), (std::vector<int32_t>{1, 2, 3, 4}));
             EXPECT_EQ(cadetNumbers(room), (std::vector<int32_t>{0, 1, 2, 3}));
             // Questions are looked up by their number, so `at(2)` is question 2, whose AddQ "5"
             // becomes its single follow-up.
             EXPECT_EQ(room.GetQuestions().at(2)->followUps, std::vector<int32_t>{5});
             EXPECT_EQ(room.GetQuestions().at(4)->reaction, 3);
             EXPECT_FLOAT_EQ(room.GetWaitAfterRequest(), 0.5f);
         }},
        {"two questions leave the third item on the empty text", [](Data& d) { d.start = "3 4"; },
         [](const std::string&, OpenQuestions& room) {
             // With only two questions listed, the third text item shows the empty text, which is
             // "" by default.
             EXPECT_EQ(texts(room), (std::vector<std::u16string>{u"q3", u"q4", u""}));
         }},
        {"a cadet without his click item is started and placed but not listed",
         [](Data& d) { d.withoutClick = {1}; },
         [](const std::string&, OpenQuestions& room) {
             // Cadet 1 has no click box, so he is left out of the list. His idle animation still
             // plays at his AniPos.
             EXPECT_EQ(cadetNumbers(room), (std::vector<int32_t>{0, 2, 3}));
             CSpyItem* idle = item(room, "#H_K1_0");
             ASSERT_NE(idle, nullptr);
             EXPECT_TRUE(idle->IsVisible());
             EXPECT_TRUE(idle->IsAnimPlaying());
             // AniPos is a room point (the room was placed after its Reset).
             EXPECT_FLOAT_EQ(idle->GetPos().x, room.GetPos().x + static_cast<float>(cadetX(1) - 4));
             EXPECT_FLOAT_EQ(item(room, "#H_K1_3")->GetPos().y, room.GetPos().y + 100.0f);
         }},
        {"a question without follow-ups", [](Data& d) { d.questions[0].addQ = nullptr; },
         [](const std::string& log, OpenQuestions& room) {
             EXPECT_TRUE(room.GetQuestions().at(1)->followUps.empty());
             EXPECT_EQ(log.find("AddQ"), std::string::npos) << log;
         }},
        {"numbers that name no question are dropped",
         [](Data& d) {
             // From the start list, 9 and 0 name no question and are dropped, leaving {1, 2}. From
             // AddQ "7, 3", 7 is dropped and 3 kept.
             d.start = "1, 9, 2, 0";
             d.questions[0].addQ = "7, 3";
         },
         [](const std::string& log, OpenQuestions& room) {
             EXPECT_EQ(list(room), (std::vector<int32_t>{1, 2}));
             EXPECT_EQ(room.GetQuestions().at(1)->followUps, std::vector<int32_t>{3});
             EXPECT_NE(log.find("StartQuestionList names no question 9, dropped"), std::string::npos) << log;
             EXPECT_NE(log.find("AddQ of question 1 names no question 7, dropped"), std::string::npos) << log;
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Data d;
        c.change(d);
        log.clear();
        OpenQuestions& room = questions(d, "Questions" + std::to_string(n++));
        c.check(log, room);
        // Reset alone leaves the panel closed; the dialog tests wait with `waitOpen`. Hints are on
        // offer from the start.
        EXPECT_FALSE(room.IsDialogOpen());
        EXPECT_TRUE(room.IsHintAvailable());
    }
}

// ---- the dialog

TEST_F(QuestionsTest, HoverHighlightsOnlyQuestionsAndNotUnderAMessage) {
    Data d;
    d.start = "1, 2";
    OpenQuestions& room = questions(d);
    waitOpen(room);
    const auto [x0, y0] = textPoint(room, 0);
    frame(room, x0, y0);
    EXPECT_EQ(room.GetHighlight(), item(room, "T1S"));
    EXPECT_EQ(room.GetHoverIndex(), 0);
    // The third item shows the empty text: no highlight there, and the old one goes.
    const auto [x2, y2] = textPoint(room, 2);
    frame(room, x2, y2);
    EXPECT_EQ(room.GetHighlight(), nullptr);
    EXPECT_EQ(room.GetHoverIndex(), -1);
    // While the message dialog shows, hovering changes nothing.
    until(room, [&] { return !item(room, "T1S")->IsVisible(); });
    room.ShowHint();
    ASSERT_TRUE(ui.message.IsVisible());
    const auto [x1, y1] = textPoint(room, 1);
    frame(room, x1, y1);
    EXPECT_EQ(room.GetHighlight(), nullptr);
    ui.message.Hide();
    frame(room, x1, y1);
    EXPECT_EQ(room.GetHighlight(), item(room, "T2S"));
}

// The line under the pointer stays highlighted, frame after frame, also where its highlight is
// drawn over it (the highlight is then the item under the pointer), and a press asks it.
TEST_F(QuestionsTest, AHighlightDrawnOverItsLineKeepsItAsked) {
    Data d;
    d.highlightsOver = true;
    OpenQuestions& room = questions(d);
    waitOpen(room);
    const auto [x, y] = textPoint(room, 1);
    // Checked over 30 frames: with the highlight drawn over its line, the highlight itself is the
    // item under the pointer, and it must not drop away on any frame.
    for (int f = 0; f < 30; ++f) {
        frame(room, x, y);
        ASSERT_EQ(room.GetHighlight(), item(room, "T2S")) << "frame " << f;
    }
    click(room, x, y);
    EXPECT_FALSE(room.IsDialogOpen());
    // List position 1 holds question 2, so the press asks question 2 and closes the panel.
    EXPECT_EQ(room.GetCurrentQuestion(), 2);
}

// Back onto a line while its highlight still fades out: that line is highlighted again, and a
// press asks its question, not the one of the line left.
TEST_F(QuestionsTest, BackOntoAFadingLineAsksThatLine) {
    OpenQuestions& room = questions();
    waitOpen(room);
    const auto [x0, y0] = textPoint(room, 0);
    const auto [x1, y1] = textPoint(room, 1);
    for (int f = 0; f < 15; ++f) frame(room, x0, y0);
    ASSERT_EQ(room.GetFader().GetCount(), 0u);
    frame(room, x1, y1);
    ASSERT_EQ(room.GetHighlight(), item(room, "T2S"));
    ASSERT_TRUE(item(room, "T1S")->IsVisible()) << "still fading out";
    frame(room, x0, y0);
    EXPECT_EQ(room.GetHighlight(), item(room, "T1S"));
    EXPECT_EQ(room.GetHoverIndex(), 0);
    click(room, x0, y0);
    EXPECT_FALSE(room.IsDialogOpen());
    EXPECT_EQ(room.GetCurrentQuestion(), 1);
}

// Counts far beyond the sections of the settings keep their defaults, the sections there are, with
// the room reader's line, said once each; the room loads at once with the cadets and questions it has.
TEST_F(QuestionsTest, LargeCountsKeepTheirDefaults) {
    const struct {
        const char* cadets;
        const char* questions;
        const char* logged;
    } cases[] = {
        {"2147483647", "", "section [Settings] key 'CadetsCount' = '2147483647' kept its default 4"},
        {"", "2147483647", "section [Dialog] key 'Questions' = '2147483647' kept its default 5"},
        {"1000000000", "1000000000", "section [Dialog] key 'Questions' = '1000000000' kept its default 5"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        Data d;
        d.cadetsCount = c.cadets;
        d.questionsCount = c.questions;
        // Rooms are cleared, and each case uses a fresh name, so that each load logs its own
        // lines.
        rooms.ClearRooms();
        log.clear();
        OpenQuestions& room = questions(d, "Cadets" + std::to_string(++n));
        EXPECT_EQ(cadetNumbers(room), (std::vector<int32_t>{0, 1, 2, 3}));
        EXPECT_EQ(list(room), (std::vector<int32_t>{1, 2, 3, 4}));
        std::size_t lines = 0;
        // Counts every occurrence of the expected line in the log. The test wants exactly one per
        // load.
        for (std::size_t at = log.find(c.logged); at != std::string::npos; at = log.find(c.logged, at + 1)) ++lines;
        EXPECT_EQ(lines, 1u) << log;
    }
}

// An empty text that is not empty can be highlighted past the list's end; pressing it asks nothing.
TEST_F(QuestionsTest, AHighlightPastTheListAsksNothing) {
    Data d;
    d.start = "1, 2";
    // With the empty text "-", the third line shows something even though the list holds only two
    // questions.
    d.emptyText = "-";
    OpenQuestions& room = questions(d);
    waitOpen(room);
    const auto [x, y] = textPoint(room, 2);
    frame(room, x, y);
    ASSERT_EQ(room.GetHoverIndex(), 2);
    click(room, x, y);
    // Ten frames after the press, the test expects nothing asked: no refresh pending, no cadet
    // reacting, and the list unchanged.
    for (int f = 0; f < 10; ++f) frame(room, x, y);
    EXPECT_TRUE(room.IsDialogOpen());
    EXPECT_FALSE(room.IsRefreshPending());
    EXPECT_EQ(room.GetCurrentCadet(), nullptr);
    EXPECT_EQ(list(room), (std::vector<int32_t>{1, 2}));
}

TEST_F(QuestionsTest, AskReactAnswerAndRefresh) {
    OpenQuestions& room = questions();
    waitOpen(room);
    // A press in the frame the pointer comes onto a line asks it. Reaction 0: the panel closes, the
    // list refreshes after about two seconds, no bubble.
    {
        const auto [x, y] = textPoint(room, 0);
        // No hover frame comes first. The press in the frame the pointer arrives must ask question
        // 1 by itself.
        click(room, x, y);
    }
    EXPECT_FALSE(room.IsDialogOpen());
    EXPECT_TRUE(room.IsRefreshPending());
    EXPECT_EQ(reacting(room), -1);
    // Waits up to 100 frames for the refresh that reaction 0 schedules.
    until(room, [&] { return !room.IsRefreshPending(); }, 100);
    EXPECT_NEAR(room.GetCurrentQuestion(), 1, 0);
    // Question 1 has no AddQ, so the refresh just removes it from the list.
    EXPECT_EQ(list(room), (std::vector<int32_t>{2, 3, 4}));
    waitOpen(room);
    EXPECT_FALSE(room.IsAnswerShown());
    EXPECT_EQ(texts(room), (std::vector<std::u16string>{u"q2", u"q3", u"q4"}));

    // Reaction 1: the first cadet moves with animation 1; his sound one second after the click.
    ask(room, 0);
    ASSERT_EQ(reacting(room), 0);
    EXPECT_EQ(room.GetCurrentCadet()->state, 1);
    EXPECT_EQ(room.GetCurrentCadet()->current, item(room, "#H_K0_1"));
    EXPECT_TRUE(room.IsPausing());
    EXPECT_FALSE(item(room, "#H_K0_0")->IsVisible());
    watch.record.clear();
    // Frames advance the clock 40 ms each, so 24 frames reach 0.96 s, short of the one second
    // before the sound. Three more frames pass it.
    for (int f = 0; f < 24; ++f) frame(room, 0, 0);  // 0.96 s
    EXPECT_FALSE(started("soldier_reaction_1"));
    for (int f = 0; f < 3; ++f) frame(room, 0, 0);
    EXPECT_TRUE(started("soldier_reaction_1"));
    EXPECT_FALSE(room.IsPausing());
    // His answer, by a click on him while he waits.
    clickCadet(room, 0);
    ASSERT_TRUE(room.IsAnswerShown());
    EXPECT_EQ(room.GetAnswerBubble(), item(room, "#N_KADET_R0"));
    // The bubble shows question 2's answer, "r2", in #N_RTEXT.
    EXPECT_EQ(item(room, "#N_RTEXT")->GetText(), u"r2");
    // Closing it: 2 out, its follow-up 5 in at the end.
    until(room, [&] { return room.GetFader().GetCount() == 0; });
    closeAnswer(room);
    EXPECT_FALSE(room.IsAnswerShown());
    // Closing removes question 2 and appends its follow-up 5, so {2, 3, 4} becomes {3, 4, 5}.
    EXPECT_EQ(list(room), (std::vector<int32_t>{3, 4, 5}));
    waitOpen(room);
    EXPECT_EQ(reacting(room), -1);
    EXPECT_EQ(item(room, "#H_K0_0")->IsVisible(), true);
}

TEST_F(QuestionsTest, ClosingTheAnswerOfQuestionTwoKeepsTheOrder) {
    Data d;
    d.start = "1, 2, 3, 4";
    // Question 2 is given reaction 2, which makes cadet 1, the second listed, react.
    d.questions[1].reaction = 2;
    OpenQuestions& room = questions(d);
    waitOpen(room);
    ask(room, 1);
    ASSERT_EQ(reacting(room), 1);
    EXPECT_EQ(room.GetCurrentCadet()->current, item(room, "#H_K1_1"));
    clickCadet(room, 1);  // while he is held
    ASSERT_TRUE(room.IsAnswerShown());
    closeAnswer(room);
    // Question 2 is removed from the middle of the list and 5 is appended, giving {1, 3, 4, 5}.
    // The three lines show the first three.
    EXPECT_EQ(list(room), (std::vector<int32_t>{1, 3, 4, 5}));
    EXPECT_EQ(texts(room), (std::vector<std::u16string>{u"q1", u"q3", u"q4"}));
}

TEST_F(QuestionsTest, AnUnansweredCadetReturnsToIdleAndTheSameQuestionsComeBack) {
    OpenQuestions& room = questions();
    waitOpen(room);
    // List position 2 is question 3, whose reaction is 2, so cadet 1 reacts.
    ask(room, 2);  // reaction 2
    ASSERT_EQ(reacting(room), 1);
    ASSERT_TRUE(until(room, [&] { return reacting(room) == -1; }, 200));
    waitOpen(room);
    // The cadet was never answered, so the list comes back unchanged and cadet 1 returns to his
    // idle animation.
    EXPECT_EQ(list(room), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(item(room, "#H_K1_0")->IsVisible());
    EXPECT_FALSE(item(room, "#H_K1_1")->IsVisible());
    EXPECT_FALSE(room.IsAnswerShown());
}

// Reaction 3: a cadet after the first two, never the same twice running; the tick decides the
// animation (odd draw 2, even 3) after the reseed.
TEST_F(QuestionsTest, RandomReactionPicksALaterCadetAndTheTickPicksTheAnimation) {
    Data d;
    // The list holds question 4, which has reaction 3, six times. Each round asks it, and its
    // empty AddQ adds nothing.
    d.start = "4, 4, 4, 4, 4, 4";
    d.questions[3].addQ = "";
    OpenQuestions& room = questions(d);
    int previous = -1;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        waitOpen(room);
        const bool wantOdd = round % 2 == 0;
        // The tick of the press frame (the frame moves the clock on by 40 ms first).
        for (uint32_t offset = 0;; ++offset) {
            clock.setTickOffset(offset);
            a_srand(platform::tickMs() + 80);
            if (((a_rand() & 1) != 0) == wantOdd) break;
        }
        ask(room, 0);
        ASSERT_NE(room.GetCurrentCadet(), nullptr);
        const int cadet = reacting(room);
        // Reaction 3 must choose among cadets after the first two, which here means 2 or 3, and
        // never the one chosen the round before.
        EXPECT_TRUE(cadet == 2 || cadet == 3) << cadet;
        EXPECT_NE(cadet, previous);
        previous = cadet;
        EXPECT_EQ(room.GetCurrentCadet()->state, wantOdd ? 2 : 3);
        watch.record.clear();
        ASSERT_TRUE(until(room, [&] { return !room.IsPausing(); }));
        // One more frame after the pause ends lets the reaction sound start.
        frame(room, 0, 0);
        EXPECT_TRUE(started(wantOdd ? "soldier_reaction_2" : "soldier_reaction_3"));
        clickCadet(room, cadet);
        closeAnswer(room);
    }
}

TEST_F(QuestionsTest, CemeteryAndBloodyMessagesAndTheEnd) {
    Data d;
    d.start = "1, 2";
    // Both questions have reaction 1, so cadet 0 answers each. Their text ids "TEXT_Q3" and
    // "TEXT_Q7" are the ones the test ties to the cemetery and bloody messages.
    d.questions = {{1, 1, "", "TEXT_Q3"}, {2, 1, "", "TEXT_Q7"}};
    OpenQuestions& room = questions(d);
    waitOpen(room);
    ask(room, 0);
    clickCadet(room, 0);
    closeAnswer(room);
    EXPECT_TRUE(item(room, "MSG_CEMETRY")->IsVisible());
    EXPECT_FALSE(item(room, "MSG_BLOODY")->IsVisible());
    waitOpen(room);
    ask(room, 0);
    clickCadet(room, 0);
    watch.record.clear();
    // Solve is still offered while the last answer is open. Closing the answer ends the room.
    ASSERT_TRUE(solveShown());
    closeAnswer(room);
    EXPECT_TRUE(item(room, "MSG_BLOODY")->IsVisible());
    EXPECT_TRUE(item(room, "PUZZLE_COMPLETE")->IsVisible());
    EXPECT_FALSE(solveShown());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    // The completion sound starts on the frame after the close.
    frame(room, 0, 0);
    EXPECT_TRUE(started("soldier_puzzle_completed"));
    EXPECT_FALSE(room.IsHintAvailable());
    // Nothing reopens after the end.
    for (int f = 0; f < 50; ++f) frame(room, 0, 0);
    EXPECT_FALSE(room.IsDialogOpen());
}

// Reactions whose cadet is missing, or a value outside 0 to 3, end their ask in its frame and
// refresh as reaction 0 does, logged once per question; cadets without animations react safely.
TEST_F(QuestionsTest, TooFewCadetsRefreshAsNobodyReacts) {
    struct Case {
        int cadets;
        int reaction;
        bool reacts;
    };
    // Each case gives a cadet count, a reaction and whether that reaction finds a cadet. One cadet
    // can only answer reaction 1, two cadets can answer reaction 2, three can answer reaction 3,
    // and 7 finds no cadet with four.
    const Case cases[] = {{1, 1, true},  {1, 2, false}, {1, 3, false}, {2, 2, true},
                          {2, 3, false}, {3, 3, true},  {4, 7, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cadets) + " cadets, reaction " + std::to_string(c.reaction));
        Data d;
        d.cadets = c.cadets;
        // Question 1 is listed twice. The first ask's refresh removes one copy and leaves {1}, so
        // a second ask can check that the log line is not repeated.
        d.start = "1, 1";
        d.questions = {{1, c.reaction, ""}};
        log.clear();
        OpenQuestions& room = questions(d, "Few" + std::to_string(n++));
        waitOpen(room);
        ask(room, 0);
        EXPECT_FALSE(room.IsDialogOpen());
        if (c.reacts) {
            EXPECT_NE(room.GetCurrentCadet(), nullptr);
            continue;
        }
        EXPECT_EQ(room.GetCurrentCadet(), nullptr);
        EXPECT_TRUE(room.IsRefreshPending());
        ASSERT_TRUE(until(room, [&] { return room.IsDialogOpen(); }, 100));
        EXPECT_EQ(list(room), std::vector<int32_t>{1});
        ask(room, 0);
        EXPECT_TRUE(room.IsRefreshPending());
        // The second ask of the same question must refresh again without logging again.
        const std::string line = "question 1 has reaction " + std::to_string(c.reaction) + " and no cadet";
        const auto first = log.find(line);
        EXPECT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "logged once";
    }
}

// A missing section is named once a load. Without its settings the room takes every cadet it has
// and plays; without its panel, or without any cadet or any question, or with a question naming no
// text, it cannot be played: no
// panel opens, clicks on the lines and the cadets ask nothing, and only Solve ends it. A list
// that lacks one of its numbers plays with the others and says nothing.
TEST_F(QuestionsTest, AMissingSectionIsNamedOnce) {
    struct Case {
        const char* what;
        std::function<void(Data&)> change;
        const char* line;  // null: no section is named
        bool plays;
    };
    const Case cases[] = {
        {"no settings", [](Data& d) { d.without = {"Settings"}; },
         "TheQuestionsGame. Room 'Gone0', no section [Settings]: the room plays on its defaults", true},
        {"no panel", [](Data& d) { d.without = {"Dialog"}; },
         "TheQuestionsGame. Room 'Gone1', no section [Dialog]: the room cannot be played", false},
        {"no cadet at all", [](Data& d) { d.cadets = 0; },
         "TheQuestionsGame. Room 'Gone2', no section [Cadet0]: the room cannot be played", false},
        {"no question at all", [](Data& d) { d.without = {"Question1", "Question2", "Question3", "Question4", "Question5"}; },
         "TheQuestionsGame. Room 'Gone3', no section [Question1]: the room cannot be played", false},
        {"the first cadet and the first question left out", [](Data& d) { d.without = {"Cadet0", "Question1"}; },
         nullptr, true},
        // A question is asked by its text: one naming no text of the room cuts the questions it leads to.
        {"a question naming no text", [](Data& d) { d.questions[1].textless = true; d.start = "1, 3"; },
         "TheQuestionsGame. Room 'Gone5', section [Question2] key 'Q' = 'Q2' names no text: the room cannot be played",
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Data d;
        c.change(d);
        log.clear();
        OpenQuestions& room = questions(d, "Gone" + std::to_string(n++));
        if (c.line != nullptr) EXPECT_EQ(countLogged(c.line), 1) << log;
        // One "no section [" line is expected when the case's line names a missing section. The
        // textless case's line names none, so zero are expected there.
        const int sections = c.line != nullptr && std::strstr(c.line, "no section [") != nullptr ? 1 : 0;
        EXPECT_EQ(countLogged("no section ["), sections) << log;
        // Restarting must not log the missing section again, since the line is written once per
        // load.
        restart(room);
        EXPECT_EQ(countLogged("no section ["), sections) << "once a load";
        if (c.plays) {
            waitOpen(room);
            EXPECT_TRUE(room.IsHintAvailable());
            // Without [Settings], all four cadets play, and WaitAfterRequest falls back to 0.1
            // instead of the written 0.5.
            if (std::string(c.what) == "no settings") {
                EXPECT_EQ(cadetNumbers(room), (std::vector<int32_t>{0, 1, 2, 3}));
                EXPECT_FLOAT_EQ(room.GetWaitAfterRequest(), 0.1f);
            } else {
                // Without Cadet0 and Question1, the cadets are 1 to 3 and question 1 drops out of
                // the start list, leaving {2, 3, 4}.
                EXPECT_EQ(cadetNumbers(room), (std::vector<int32_t>{1, 2, 3}));
                EXPECT_EQ(list(room), (std::vector<int32_t>{2, 3, 4}));
            }
            continue;
        }
        EXPECT_FALSE(until(room, [&] { return room.IsDialogOpen(); }, 100)) << "a panel opened";
        EXPECT_FALSE(room.IsHintAvailable());
        // Presses on every line, every cadet and the answer box must start nothing in an
        // unplayable room.
        for (int k = 0; k < 3; ++k) ask(room, k);
        for (int i = 0; i < 4; ++i) clickCadet(room, i);
        closeAnswer(room);
        EXPECT_FALSE(until(room, [&] { return room.GetCurrentCadet() != nullptr || room.IsAnswerShown(); }, 100));
        EXPECT_FALSE(item(room, "PUZZLE_COMPLETE")->IsVisible()) << "won without its section";
        EXPECT_FALSE(started(kSounds[0]));
        // Solve is the only way to end such a room, and it shows the completion marker.
        solve(room);
        EXPECT_TRUE(item(room, "PUZZLE_COMPLETE")->IsVisible());
    }
}

TEST_F(QuestionsTest, CadetsWithoutAnimationsReactAndReturn) {
    Data d;
    d.withoutAnims = {0, 1, 2, 3};
    d.start = "2, 4";
    OpenQuestions& room = questions(d);
    waitOpen(room);
    ask(room, 0);
    ASSERT_EQ(reacting(room), 0);
    // A cadet without animation items still reacts; his current animation is simply null.
    EXPECT_EQ(room.GetCurrentCadet()->current, nullptr);
    clickCadet(room, 0);
    EXPECT_TRUE(room.IsAnswerShown());
    closeAnswer(room);
    waitOpen(room);
    ask(room, 0);  // question 4, reaction 3
    ASSERT_TRUE(reacting(room) == 2 || reacting(room) == 3);
    ASSERT_TRUE(until(room, [&] { return reacting(room) == -1; }, 200));
    waitOpen(room);
}

// ---- Solve and hints

TEST_F(QuestionsTest, SolveDuringAReactionEndsTheRoom) {
    OpenQuestions& room = questions();
    waitOpen(room);
    // The hint shows the generic hint message, which is hidden before play goes on.
    hint(room);
    EXPECT_EQ(ui.message.GetTextId(), "PUZZLE_HINT");
    ui.message.Hide();
    // List position 1 is question 2, whose reaction 1 makes cadet 0 react. The click on him then
    // opens his answer.
    ask(room, 1);
    clickCadet(room, 0);
    ASSERT_TRUE(room.IsAnswerShown());
    watch.record.clear();
    solve(room);
    frame(room, 0, 0);
    EXPECT_FALSE(room.IsDialogOpen());
    EXPECT_FALSE(room.IsAnswerShown());
    EXPECT_TRUE(item(room, "PUZZLE_COMPLETE")->IsVisible());
    EXPECT_TRUE(started("soldier_puzzle_completed"));
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_FALSE(room.IsHintAvailable());
    // After the fades finish, cadet 0's bubble must be hidden.
    until(room, [&] { return room.GetFader().GetCount() == 0; });
    EXPECT_FALSE(item(room, "#N_KADET_R0")->IsVisible());
}

// ---- saves

TEST_F(QuestionsTest, SaveRoundTripsAPauseAndARefresh) {
    OpenQuestions& room = questions();
    waitOpen(room);
    ask(room, 1);
    ASSERT_TRUE(room.IsPausing());
    // The loaded room is a new object. Its pause, its reacting cadet and his animation must match
    // the saved state.
    OpenQuestions& back = expectSaveRoundTrip<OpenQuestions>();
    EXPECT_TRUE(back.IsPausing());
    EXPECT_EQ(reacting(back), 0);
    EXPECT_EQ(back.GetCadets().front()->current, item(back, "#H_K0_1"));
    watchSounds(back);
    // Sounds are watched again on the loaded room before entering it, so the reaction sound can be
    // seen when the pause ends.
    back.Enter(nullptr);
    ASSERT_TRUE(until(back, [&] { return !back.IsPausing(); }));
    frame(back, 0, 0);
    EXPECT_TRUE(started("soldier_reaction_1"));
    expectNoErrorLines({"Cannot find"});
}

TEST_F(QuestionsTest, AMissingClickItemStillLoadsTheReactingCadet) {
    Data d;
    d.withoutClick = {1};
    d.start = "3";
    // Cadet 1 has no click box, so the cadet list is {0, 2, 3}. Reaction 2 takes its second entry,
    // cadet 2, and the save must keep that number.
    d.questions[2].reaction = 2;  // the second listed cadet: number 2
    OpenQuestions& room = questions(d);
    waitOpen(room);
    ask(room, 0);
    ASSERT_EQ(reacting(room), 2);
    OpenQuestions& back = expectSaveRoundTrip<OpenQuestions>();
    EXPECT_EQ(reacting(back), 2);
}

// The block of two cadets, a list of three, an open bubble and a pending refresh, byte for byte.
TEST_F(QuestionsTest, BlockBytes) {
    Data d;
    d.cadets = 2;
    d.start = "1, 2, 3";
    OpenQuestions& room = questions(d, "Gold");
    waitOpen(room);
    ask(room, 1);
    clickCadet(room, 0);
    ASSERT_TRUE(room.IsAnswerShown());
    // The timers and flags are pinned to fixed values so that the saved bytes can be compared
    // exactly.
    room.m_fader.Clear();
    room.m_pausing = false;
    room.m_pauseTimer = 0.0f;
    room.m_waitTimer = 0.25f;
    room.m_refreshPending = true;
    room.m_refreshTimer = 1.5f;
    // The expected tail covers, for each cadet, his number, state, animation item and room; then
    // the list and the open bubble; then the values set above.
    const std::vector<uint8_t> expected = objtest::Bytes{}
                                              .u32(0).u32(1).str("#H_K0_1").str("Gold")
                                              .u32(1).u32(0).str("#H_K1_0").str("Gold")
                                              .u8(0).u32(3).u32(1).u32(2).u32(3).u32(0xFFFFFFFFu)
                                              .u8(1).str("#N_KADET_R0").str("Gold").str("").str("").str("").str("")
                                              .u32(0x40555555u).u8(1).u32(0)
                                              .u32(2).u32(0).u32(0xFFFFFFFFu).u8(1).f32(1.5f).u8(0).u8(0).f32(0.0f)
                                              .u8(0).f32(0.25f)
                                              .v;
    const std::vector<uint8_t> record = recordOf(room);
    // Only the tail is compared. The record holds more bytes before the room's own block.
    ASSERT_GT(record.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(record.end() - static_cast<std::ptrdiff_t>(expected.size()), record.end()), expected);
    // No cadet: 1980.
    room.m_currentCadet = nullptr;
    const std::vector<uint8_t> none = recordOf(room);
    int32_t saved = 0;
    std::memcpy(&saved, none.data() + none.size() - 24, 4);  // before last random and the seven fields after it
    // With no reacting cadet, the save writes `kNoCadet` in place of a cadet number.
    EXPECT_EQ(saved, CTheQuestionsGame::kNoCadet);
}

TEST_F(QuestionsTest, BadBlocksAreRefusedAndTheRoomReset) {
    OpenQuestions& room = questions();
    waitOpen(room);
    ask(room, 1);
    ASSERT_EQ(reacting(room), 0);
    const std::vector<uint8_t> good = recordOf(room);
    const auto find = [&](const std::vector<uint8_t>& pattern) {
        const auto it = std::search(good.begin(), good.end(), pattern.begin(), pattern.end());
        EXPECT_NE(it, good.end());
        return static_cast<std::size_t>(it - good.begin());
    };
    // The offset of cadet 0's state 1 just before his "#H_K0_1" entry. The first case writes 9
    // into that state's first byte.
    const std::size_t reacted = find(objtest::Bytes{}.u32(1).str("#H_K0_1").v);
    // The list block holds a count of 4 followed by questions 1 to 4. Offset +12 is the first byte
    // of the third entry, question 3, which the second case changes to 99.
    const std::size_t listed = find(objtest::Bytes{}.u32(4).u32(1).u32(2).u32(3).u32(4).v);
    // The last cadet's entry. Erasing it leaves entries for three cadets where the room has four.
    const std::vector<uint8_t> lastEntry = objtest::Bytes{}.u32(3).u32(0).str("#H_K3_0").str("Questions").v;
    const std::size_t last = find(lastEntry);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"a state of 9", [&](std::vector<uint8_t>& b) { b[reacted] = 9; }},
        {"an unknown question", [&](std::vector<uint8_t>& b) { b[listed + 12] = 99; }},
        {"entries of three cadets for four",
         [&](std::vector<uint8_t>& b) {
             b.erase(b.begin() + static_cast<std::ptrdiff_t>(last),
                     b.begin() + static_cast<std::ptrdiff_t>(last + lastEntry.size()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        log.clear();
        // `loadRecord` still returns true for a bad block. The room is reset instead: no cadet
        // reacting and the start list {1, 2, 3, 4}.
        EXPECT_TRUE(loadRecord(room, bytes));
        EXPECT_NE(log.find("CTheQuestionsGame::LoadSelf(). Room 'Questions', bad save block"), std::string::npos) << log;
        EXPECT_EQ(reacting(room), -1);
        EXPECT_EQ(list(room), (std::vector<int32_t>{1, 2, 3, 4}));
        // The good record still loads.
        log.clear();
        // After each refused block, the good record must load again with cadet 0 reacting and no
        // error logged.
        EXPECT_TRUE(loadRecord(room, good));
        EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
        EXPECT_EQ(reacting(room), 0);
    }
}

// ---- the gallery's room, played to its end

class QuestionsGalleryTest : public PuzzleTest {
protected:
    // Copies the gallery's room, adds a font covering the characters 32 to 126 and the panel, then
    // adds and watches the puzzle.
    CTheQuestionsGame& gallery() {
        copyGalleryRoom("TheQuestionsGame");
        std::u16string chars;
        for (char16_t c = 32; c < 127; ++c) chars += c;
        addFont("main", chars);
        panel();
        CTheQuestionsGame& room = addPuzzle<CTheQuestionsGame>("TheQuestionsGame");
        watchSounds(room);
        return room;
    }
    void watchSounds(CRoomBase& room) {
        watch = SoundWatch{};
        // Only the completion sound is watched in the gallery room.
        watch.add("soldier_puzzle_completed", room.GetSound("soldier_puzzle_completed"));
    }
    // The room's messages take their texts from the game's own text file, which the kit leaves out.
    void expectClean() {
        expectNoErrorLines({"String [questions_done] not found", "String [questions_cemetery] not found",
                            "String [questions_bloody] not found"});
    }
    static int32_t reacting(const CTheQuestionsGame& room) {
        return room.GetCurrentCadet() != nullptr ? room.GetCurrentCadet()->number : -1;
    }
    bool waitOpen(CTheQuestionsGame& room) {
        // Allows up to 500 frames for the panel to open and settle.
        return until(room, [&] { return room.IsDialogOpen() && room.GetFader().GetCount() == 0; }, 500);
    }
    // The first question on offer asked: the mouse onto it, then a press.
    void askFirst(CTheQuestionsGame& room) {
        // The room point (274, 40) is the first question line of the gallery room.
        const auto [x, y] = at(room, 274, 40);
        frame(room, x, y);
        click(room, x, y);
    }
    void clickCadet(CTheQuestionsGame& room, int number) {
        // Cadet n is pressed at x = 80 + 130n and y 300, from 80 for cadet 0 to 470 for cadet 3.
        const auto [x, y] = at(room, 80.0f + 130.0f * static_cast<float>(number), 300);
        click(room, x, y);
    }
    void closeAnswer(CTheQuestionsGame& room) {
        const auto [x, y] = at(room, 280, 178);
        click(room, x, y);
    }
    // Every question asked and answered, the first reacting cadet left unanswered once; with
    // `saves`, the game saved and loaded while a cadet is held and while a refresh is pending.
    void playToEnd(CTheQuestionsGame*& room, bool saves) {
        bool leftOne = false, savedPause = false, savedRefresh = false;
        // Capped at 20 asks so that a list that never empties fails instead of looping forever.
        for (int asked = 0; asked < 20 && !room->GetQuestionList().empty(); ++asked) {
            ASSERT_TRUE(waitOpen(*room)) << log;
            askFirst(*room);
            ASSERT_FALSE(room->IsDialogOpen());
            // Saves once while a cadet is held and once while a refresh is pending. Each time it
            // re-watches the sounds and enters the loaded room.
            if (saves && !savedPause && room->IsPausing()) {
                savedPause = true;
                room = &expectSaveRoundTrip<CTheQuestionsGame>();
                watchSounds(*room);
                room->Enter(nullptr);
            }
            if (saves && !savedRefresh && room->IsRefreshPending()) {
                savedRefresh = true;
                room = &expectSaveRoundTrip<CTheQuestionsGame>();
                watchSounds(*room);
                room->Enter(nullptr);
            }
            const int32_t cadet = reacting(*room);
            // No cadet reacted, so the refresh is waited out and the next question asked.
            if (cadet < 0) {
                ASSERT_TRUE(until(*room, [&] { return !room->IsRefreshPending(); }, 100));
                continue;
            }
            // The first reacting cadet is left to return to idle on his own. The list must come
            // back unchanged.
            if (!leftOne) {
                leftOne = true;
                const std::list<int32_t> before = room->GetQuestionList();
                ASSERT_TRUE(until(*room, [&] { return reacting(*room) == -1; }, 200));
                EXPECT_EQ(room->GetQuestionList(), before);
                continue;
            }
            clickCadet(*room, cadet);
            ASSERT_TRUE(room->IsAnswerShown()) << cadet;
            ASSERT_TRUE(until(*room, [&] { return room->GetFader().GetCount() == 0; }));
            closeAnswer(*room);
            ASSERT_FALSE(room->IsAnswerShown());
        }
        EXPECT_TRUE(leftOne);
        // With `saves`, both kinds of round trip must have happened. Without it, neither may.
        EXPECT_EQ(savedPause && savedRefresh, saves);
        EXPECT_TRUE(room->GetItemManager().FindItem("PUZZLE_COMPLETE")->IsVisible());
        EXPECT_TRUE(room->GetItemManager().FindItem("MSG_CEMETRY")->IsVisible());
        EXPECT_FALSE(room->IsHintAvailable());
        EXPECT_FALSE(solveShown());
    }
};

TEST_F(QuestionsGalleryTest, PlayedFromTheStart) {
    CTheQuestionsGame* room = &gallery();
    EXPECT_EQ(room->GetCadets().size(), 4u);
    // The gallery room has four cadets and six questions.
    EXPECT_EQ(room->GetQuestions().size(), 6u);
    playToEnd(room, false);
    frame(*room, 0, 0);
    EXPECT_NE(std::find(watch.record.begin(), watch.record.end(), "start soldier_puzzle_completed"), watch.record.end());
    expectClean();
}

TEST_F(QuestionsGalleryTest, SavedAndRestoredHalfway) {
    CTheQuestionsGame* room = &gallery();
    playToEnd(room, true);
    expectClean();
}

TEST_F(QuestionsGalleryTest, AHintThenSolveWhileACadetReacts) {
    CTheQuestionsGame& room = gallery();
    ASSERT_TRUE(waitOpen(room));
    // The hint takes one of the three hints. The later Solve must leave the count at two.
    ui.panel.SetHintsCount(3);
    hint(room);
    EXPECT_EQ(ui.panel.GetHintsCount(), 2);
    EXPECT_EQ(ui.message.GetTextId(), "PUZZLE_HINT");
    ui.message.Hide();
    askFirst(room);
    // Solve is pressed while a cadet is still reacting to the first question.
    ASSERT_GE(reacting(room), 0);
    solve(room);
    frame(room, 0, 0);
    EXPECT_TRUE(room.GetItemManager().FindItem("PUZZLE_COMPLETE")->IsVisible());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_FALSE(room.IsHintAvailable());
    EXPECT_EQ(ui.panel.GetHintsCount(), 2);
    expectClean();
}

// Hovering a question and a held reaction allocate nothing frame by frame.
TEST_F(QuestionsGalleryTest, FramesWhileHoveringAndReactingAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    CTheQuestionsGame& room = gallery();
    ASSERT_TRUE(waitOpen(room));
    const auto [x, y] = at(room, 274, 40);
    for (int f = 0; f < 20; ++f) frame(room, x, y);
    ASSERT_NE(room.GetHighlight(), nullptr);
    {
        // Counts allocations only inside this scope, after the highlight has settled over 20
        // frames.
        alloc_counter::Scope scope;
        for (int f = 0; f < 1000; ++f) frame(room, x, y, false, 0.0005f);
        EXPECT_EQ(scope.count(), 0u);
    }
    click(room, x, y);
    ASSERT_TRUE(room.IsPausing());
    {
        alloc_counter::Scope scope;
        // The pointer is moved 200 below the question line, off the panel, while the cadet is
        // held.
        for (int f = 0; f < 1000; ++f) frame(room, x, y + 200, false, 0.0005f);
        EXPECT_EQ(scope.count(), 0u);
    }
}

}  // namespace
