#include <string>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "Personages/CPersonage.h"
#include "Rooms/Puzzles/TheQuestionsGame.h"
#include "gallery_by_hand.h"
#include "items/CSpyItem.h"
#include "playthrough_steps.h"

namespace playthrough {

namespace {

template <class Room>
Room* roomAs(PlaythroughDriver& run) {
    return dynamic_cast<Room*>(run.currentRoom());
}

::testing::AssertionResult solveGone(PlaythroughDriver& run) {
    if (run.isShown("SolveBtnPanel")) return ::testing::AssertionFailure() << "Solve is still offered";
    return ::testing::AssertionSuccess();
}

// The heading of the notepad names the room's task, as the room's personage script gives it.
::testing::AssertionResult taskShown(PlaythroughDriver& run) {
    CPersonage* personage = currentPersonage(run);
    if (personage == nullptr || personage->GetRoomTask().empty()) {
        return ::testing::AssertionFailure() << "no task heading in " << run.currentRoom()->GetName();
    }
    return ::testing::AssertionSuccess();
}

// The centre of an item's drawn rectangle.
std::pair<int, int> centreOf(const CSpyItem& item) {
    const aRect r = drawnRect(item);
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// ---- the cadets: each question on offer asked by a click on its line as soon as the pointer is
// there, the cadet who stirs clicked for his answer, the answer closed, until none is left.
::testing::AssertionResult playQuestions(PlaythroughDriver& run) {
    auto* room = roomAs<CTheQuestionsGame>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the cadets";
    if (auto r = taskShown(run); !r) return r;
    for (int asked = 0; asked < 12 && !room->GetQuestionList().empty(); ++asked) {
        if (auto r = run.waitUntil("the questions on offer",
                                   [&] { return room->IsDialogOpen() && room->GetFader().GetCount() == 0; });
            !r) {
            return r;
        }
        const int32_t question = room->GetQuestionList().front();
        const CSpyItem* line = room->GetTextItems().front();
        const auto [x, y] = centreOf(*line);
        // From below the panel onto the line and pressed at once, as a player clicks what he reads.
        run.moveTo(x, y + 150);
        run.clickAt(x, y);
        if (auto r = run.waitUntil("question " + std::to_string(question) + " asked",
                                   [&] { return !room->IsDialogOpen(); }, 10);
            !r) {
            return r;
        }
        const CTheQuestionsGame::structCadet* cadet = room->GetCurrentCadet();
        if (cadet == nullptr) continue;  // nobody stirs: the list comes back without it
        const std::string click = "#N_KADET" + std::to_string(cadet->number);
        if (auto r = clickShownItem(run, click.c_str()); !r) return r;
        if (auto r = run.waitUntil("the answer shown", [&] { return room->IsAnswerShown() && room->GetFader().GetCount() == 0; });
            !r) {
            return r;
        }
        if (auto r = clickShownItem(run, "#N_RESPONSE"); !r) return r;
        if (auto r = run.waitUntil("the answer closed", [&] { return !room->IsAnswerShown(); }); !r) return r;
    }
    return run.waitUntil("every question answered and the last answer gone", [&] {
        return run.shownItem("PUZZLE_COMPLETE") != nullptr && room->GetFader().GetCount() == 0;
    });
}

::testing::AssertionResult questionsWon(PlaythroughDriver& run) {
    auto* room = roomAs<CTheQuestionsGame>(run);
    if (room == nullptr || !room->GetQuestionList().empty()) return ::testing::AssertionFailure() << "questions left";
    if (run.shownItem("PUZZLE_COMPLETE") == nullptr) return ::testing::AssertionFailure() << "no completion";
    return solveGone(run);
}

}  // namespace

const std::vector<HandPlayedRoom>& handPlayedCampus() {
    static const std::vector<HandPlayedRoom> rows = {
        {"Plaque_TheQuestionsGame", "TheQuestionsGame", {}, playQuestions, questionsWon},
    };
    return rows;
}

}  // namespace playthrough
