// The cadets and the honours board as a player meets them in the gallery: the cadet who stirs after
// a question answers whenever he is clicked on his figure until the questions come back, at 25 and
// at 60 frames a second, with the demo's wait after his move and with none; cadet and question
// counts above the room's sections keep their defaults; a carried letter let go where it is drawn
// over a gap goes into that gap, and one drawn clear of it falls back to the tray.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "Rooms/Puzzles/HonorsBoard.h"
#include "Rooms/Puzzles/TheQuestionsGame.h"
#include "items/CSpyItem.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace {

using namespace playthrough;

// A new game played into the gallery and into one room through its plaque, its tips closed.
void enterRoom(PlaythroughDriver& run, const char* plaque, const char* room) {
    enterTheGallery(run);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(enterByItem(run, plaque, room)) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, room));
}

// ---- the cadets

// Game seconds since the clock's start.
double nowSeconds(PlaythroughWorld& world) { return static_cast<double>(world.clock().counter()) * 1e-9; }

// Asks the first question on the panel that makes a cadet stir; gives the game time of the press.
::testing::AssertionResult askStirringQuestion(PlaythroughDriver& run, PlaythroughWorld& world,
                                                CTheQuestionsGame& room, double stepSeconds, double& askedAt) {
    if (auto r = run.waitUntil("the questions on offer",
                               [&] { return room.IsDialogOpen() && room.GetFader().GetCount() == 0; }, 500);
        !r) {
        return r;
    }
    std::size_t line = 0;
    for (int32_t number : room.GetQuestionList()) {
        if (line == room.GetTextItems().size()) break;
        const auto q = room.GetQuestions().find(number);
        if (q != room.GetQuestions().end() && q->second->reaction != 0) break;
        ++line;
    }
    if (line == room.GetTextItems().size() || line == room.GetQuestionList().size()) {
        return ::testing::AssertionFailure() << "no question on the panel makes a cadet stir";
    }
    const aRect r = drawnRect(*room.GetTextItems()[line]);
    // Onto the line from below the panel and pressed, as a player clicks what he reads.
    run.moveTo(r.x + r.width / 2, r.y + r.height / 2 + 150);
    run.clickAt(r.x + r.width / 2, r.y + r.height / 2);
    // The press was the frame before the release.
    askedAt = nowSeconds(world) - stepSeconds;
    if (room.IsDialogOpen() || room.GetCurrentCadet() == nullptr) {
        return ::testing::AssertionFailure() << "no cadet stirs after the question";
    }
    return ::testing::AssertionSuccess();
}

// A point of the cadet's figure in every picture of his moves, as fractions of his drawn box.
struct FigurePoint {
    const char* name;
    double x, y;
};
constexpr FigurePoint kHead{"head", 0.5, 0.17};
constexpr FigurePoint kChest{"chest", 0.5, 0.4};
constexpr FigurePoint kBoots{"boots", 0.4, 0.91};

// A click on the cadet who stirs after a question: so long after the question, on that point of
// him. He holds still for a second, moves for a second, waits as long as the room says, and the
// questions come back.
struct CadetClick {
    const char* when;
    double moment;  // seconds after the question; kAsHisWaitRunsOut: the frame in which his wait ends
    FigurePoint on;
};
constexpr double kAsHisWaitRunsOut = -1.0;

// The room as the demo has it (a wait of 1.5 s after the move) and with no wait at all.
struct CadetRoom {
    const char* wait;  // "WaitAfterRequest" of its settings; null: the demo's
    std::vector<CadetClick> clicks;
};
const CadetRoom kCadetRooms[] = {
    {nullptr,
     {{"holding still", 0.35, kHead},
      {"holding still", 0.6, kChest},
      {"holding still, about to move", 0.92, kBoots},
      {"moving", 1.45, kChest},
      {"moving", 1.58, kHead},
      {"as his move ends", 2.0, kBoots},
      {"waiting", 2.56, kHead},
      {"waiting", 3.0, kChest},
      {"just before the questions come back", 3.35, kBoots},
      {"in the frame his wait runs out", kAsHisWaitRunsOut, kHead}}},
    {"0",
     {{"holding still", 0.35, kChest},
      {"holding still", 0.6, kHead},
      {"holding still, about to move", 0.92, kBoots},
      {"moving", 1.53, kHead},
      {"as his move ends", 1.9, kChest}}},
};
// The questions of the demo room that make a cadet stir, asked in one visit.
constexpr std::size_t kStirringQuestions = 5;

constexpr const char* kCadetSettings = "_Locations/Puzzles/TheQuestionsGame/room.ini";

// Sets the value of the first line "key=..." of a settings file of the run's home (below its
// "GameData/").
void setSetting(PlaythroughWorld& world, const char* file, const std::string& key, const std::string& value) {
    const std::string path = world.home() + "GameData/" + file;
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("\n" + key + "=");
    ASSERT_NE(at, std::string::npos) << key << " in " << path;
    const std::size_t from = at + key.size() + 2;
    text.replace(from, text.find_first_of("\r\n", from) - from, value);
    std::ofstream(path, std::ios::binary) << text;
}

// Runs frames until the cadet's wait after his move is within one and a half to two and a half
// frames of its end, then one shorter frame that leaves one and a half: a click then presses in
// the frame in which the wait runs out.
::testing::AssertionResult untilHisWaitRunsOutAtTheClick(PlaythroughDriver& run, const CTheQuestionsGame& room,
                                                         double step) {
    const CTheQuestionsGame::structCadet* cadet = room.GetCurrentCadet();
    if (auto r = run.waitUntil("his wait nearly over", [&] {
            return room.GetCurrentCadet() == cadet && !room.IsPausing() && cadet->current != nullptr &&
                   !cadet->current->IsAnimPlaying() && room.GetWaitTimer() <= 2.5 * step;
        });
        !r) {
        return r;
    }
    const double left = room.GetWaitTimer();
    if (left <= 1.5 * step) return ::testing::AssertionFailure() << "his wait is " << left << " s, too short to click in";
    run.setFrameMs((left - 1.5 * step) * 1000.0);
    run.frame();
    run.setFrameMs(step * 1000.0);
    return ::testing::AssertionSuccess();
}

class CadetAnswers : public ::testing::TestWithParam<int> {};

// Each click of the tables in turn, at the frame rate of the test: the cadet clicked on his figure in
// the frame of the moment (the first at or after it) answers, his answer opens, and it is closed.
TEST_P(CadetAnswers, AClickOnTheCadetWhoStirsAnswersUntilTheQuestionsComeBack) {
    const int perSecond = GetParam();
    const double step = 1.0 / perSecond;
    for (const CadetRoom& setting : kCadetRooms) {
        const std::vector<CadetClick>& clicks = setting.clicks;
        for (std::size_t first = 0; first < clicks.size(); first += kStirringQuestions) {
            PlaythroughWorld world;
            if (setting.wait != nullptr) setSetting(world, kCadetSettings, "WaitAfterRequest", setting.wait);
            if (HasFatalFailure()) return;
            PlaythroughDriver run(world);
            enterRoom(run, "Plaque_TheQuestionsGame", "TheQuestionsGame");
            if (HasFatalFailure()) return printLogTail(world);
            run.setFrameMs(1000.0 / perSecond);
            auto* room = roomAs<CTheQuestionsGame>(run);
            ASSERT_NE(room, nullptr);
            for (std::size_t i = first; i < clicks.size() && i < first + kStirringQuestions; ++i) {
                const CadetClick& c = clicks[i];
                SCOPED_TRACE(std::to_string(perSecond) + " frames a second, wait " + (setting.wait ? setting.wait : "1.5") +
                             ": " + c.when + (c.moment >= 0.0 ? " at " + std::to_string(c.moment) + " s" : "") +
                             ", on his " + c.on.name);
                double askedAt = 0.0;
                ASSERT_TRUE(askStirringQuestion(run, world, *room, step, askedAt));
                const CSpyItem* box = run.shownItem("#N_KADET" + std::to_string(room->GetCurrentCadet()->number));
                ASSERT_NE(box, nullptr);
                const aRect r = drawnRect(*box);
                const int x = r.x + static_cast<int>(c.on.x * r.width), y = r.y + static_cast<int>(c.on.y * r.height);
                if (c.moment == kAsHisWaitRunsOut) {
                    ASSERT_TRUE(untilHisWaitRunsOutAtTheClick(run, *room, step));
                } else {
                    // A click is a frame onto the point and the frame of the press.
                    while (nowSeconds(world) + 2 * step < askedAt + c.moment - 1e-6) run.frame();
                }
                ASSERT_NE(room->GetCurrentCadet(), nullptr) << "the moment is past the cadet's stir";
                ASSERT_FALSE(room->IsDialogOpen()) << "the moment is past the cadet's stir";
                run.clickAt(x, y);
                EXPECT_TRUE(room->IsAnswerShown()) << "pressed " << (nowSeconds(world) - step - askedAt) << " s after the question";
                if (!room->IsAnswerShown()) continue;  // the same question comes back
                ASSERT_TRUE(run.waitUntil("the answer shown", [&] { return room->GetFader().GetCount() == 0; }));
                ASSERT_TRUE(clickShownItem(run, "#N_RESPONSE"));
                ASSERT_TRUE(run.waitUntil("the answer closed", [&] { return !room->IsAnswerShown(); }));
            }
            EXPECT_TRUE(errorLines(world.log()).empty()) << ::testing::PrintToString(errorLines(world.log()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CadetAnswers, ::testing::Values(25, 60),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "PerSecond"; });

// Counts above the sections of the settings ("Cadet0".."Cadet3", "Question1".."Question6"): each
// keeps its default, all the sections there are, with the room reader's line, and the room has
// every cadet and every question.
TEST(CadetQuestionsSettings, ACountAboveTheSectionsKeepsItsDefault) {
    struct Count {
        const char* section;
        const char* key;
        const char* value;
        const char* kept;
    };
    const Count counts[] = {{"Dialog", "Questions", "2147483647", "6"}, {"Settings", "CadetsCount", "5", "4"}};
    PlaythroughWorld world;
    for (const Count& c : counts) {
        setSetting(world, kCadetSettings, c.key, c.value);
        if (HasFatalFailure()) return;
    }
    PlaythroughDriver run(world);
    enterRoom(run, "Plaque_TheQuestionsGame", "TheQuestionsGame");
    if (HasFatalFailure()) return printLogTail(world);
    for (const Count& c : counts) {
        const std::string line =
            std::string("TheQuestionsGame. Room 'TheQuestionsGame', section [") + c.section + "] key '" + c.key + "' = '" +
            c.value + "' kept its default " + c.kept;
        EXPECT_TRUE(logged(world, line.c_str())) << line;
    }
    EXPECT_FALSE(logged(world, "sections of the settings"));
    const auto* room = roomAs<CTheQuestionsGame>(run);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->GetCadets().size(), 4u);
    EXPECT_EQ(room->GetQuestions().size(), 6u);
}

// ---- the honours board

// Where the first open gap of the first tray letter's kind is drawn: its card's place on the board.
aRect drawnGap(CHonorsBoard& room, const CHonorsBoard::LetterSlot& slot, const CSpyItem& letter) {
    const aVector2 point = room.GetRows()[static_cast<std::size_t>(slot.row)].points[static_cast<std::size_t>(slot.position)];
    const aVector2 at = room.GetPos();
    return aRect{static_cast<int16_t>(at.x + point.x), static_cast<int16_t>(at.y + point.y), letter.GetRoundedWidth(),
                 letter.GetRoundedHeight()};
}

// Where a letter let go went: into the gap it was carried to, back to the tray, or into another gap
// of its letter.
enum class Landed { InItsGap, BackToTheTray, InAnotherGap };

std::ostream& operator<<(std::ostream& out, Landed landed) {
    const char* names[] = {"in its gap", "back to the tray", "in another gap"};
    return out << names[static_cast<int>(landed)];
}

// A tray letter taken up by a click and let go by a click at a point given from the top left of
// the gap of its letter as drawn. The letter hangs above the pointer (half a card left, a card up),
// so the player sees it over the gap with the pointer a card below the gap's top: let go where it
// is drawn over the gap, even partly, it goes in; drawn clear of it (the pointer on or above the
// gap's top), it falls back to the tray. The board is then filled letter by letter, each let go
// drawn over its gap, to its win.
TEST(HonoursBoardByHand, ALetterGoesIntoTheGapItIsDrawnOver) {
    struct Drop {
        const char* where;
        int x, y;  // the pointer from the gap's top left, in its width and height: x * w / 4, y * h / 4
        Landed landed;
    };
    const Drop drops[] = {
        {"the letter drawn over the gap", 2, 4, Landed::InItsGap},
        {"the letter drawn over the gap's upper half, the pointer at its middle", 2, 2, Landed::InItsGap},
        {"the letter drawn over the gap's upper quarter", 2, 1, Landed::InItsGap},
        {"the letter drawn over the gap's lower half", 2, 6, Landed::InItsGap},
        {"the letter drawn a little right and low", 3, 5, Landed::InItsGap},
        {"the pointer on the gap's top edge, the letter drawn just above it", 2, 0, Landed::BackToTheTray},
        {"the letter drawn clear above the gap", 2, -1, Landed::BackToTheTray},
    };
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterRoom(run, "Plaque_HonorsBoard", "HonorsBoard");
    if (HasFatalFailure()) return printLogTail(world);
    auto* room = roomAs<CHonorsBoard>(run);
    ASSERT_NE(room, nullptr);
    // Takes the first tray letter and lets it go at (x, y) of its gap; where it went.
    const auto carry = [&](int x, int y, const char* shot, Landed& landed) -> ::testing::AssertionResult {
        if (auto r = run.waitUntil("the tray at rest", [&] { return room->GetFallingLetter() == nullptr; }); !r) return r;
        CSpyItem* letter = room->GetTrayLetters().front();
        const auto slots = room->GetSlots().find(letter->GetText());
        if (slots == room->GetSlots().end() || slots->second.empty()) return ::testing::AssertionFailure() << "no gap";
        const CHonorsBoard::LetterSlot slot = slots->second.front();
        const aRect gap = drawnGap(*room, slot, *letter);
        const aRect r = drawnRect(*letter);
        run.clickAt(r.x + r.width / 2, r.y + r.height / 2);
        if (room->GetCursorItem() != letter) return ::testing::AssertionFailure() << "the letter is not in hand";
        const int px = gap.x + x * gap.width / 4, py = gap.y + y * gap.height / 4;
        run.moveTo(px, py);
        if (shot != nullptr) keepScreen(run, shot);
        run.clickAt(px, py);
        if (room->GetCursorItem() != nullptr) return ::testing::AssertionFailure() << "the letter stayed in hand";
        const auto& tray = room->GetTrayLetters();
        const bool inTray = std::find(tray.begin(), tray.end(), letter) != tray.end();
        const bool inItsGap =
            room->GetRows()[static_cast<std::size_t>(slot.row)].placedCards[static_cast<std::size_t>(slot.position)] == letter;
        landed = inTray ? Landed::BackToTheTray : inItsGap ? Landed::InItsGap : Landed::InAnotherGap;
        return ::testing::AssertionSuccess();
    };
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.where);
        Landed landed = Landed::InAnotherGap;
        ASSERT_TRUE(carry(d.x, d.y, d.y == 2 ? "HonorsBoard_letter_half_over_its_gap" : nullptr, landed));
        EXPECT_EQ(landed, d.landed);
    }
    for (int put = 0; put < 40 && !room->GetTrayLetters().empty(); ++put) {
        Landed landed = Landed::InAnotherGap;
        ASSERT_TRUE(carry(2, 4, put == 0 ? "HonorsBoard_letter_over_its_gap" : nullptr, landed));
        ASSERT_EQ(landed, Landed::InItsGap);
    }
    ASSERT_TRUE(run.waitUntil("the board complete", [&] { return room->IsSolved(); }));
    EXPECT_NE(run.shownItem("WINPUZZLE"), nullptr);
    EXPECT_TRUE(errorLines(world.log()).empty()) << ::testing::PrintToString(errorLines(world.log()));
}

}  // namespace
