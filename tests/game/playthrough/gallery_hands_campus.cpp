#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "Personages/CPersonage.h"
#include "Rooms/Puzzles/DormHallway.h"
#include "Rooms/Puzzles/HonorsBoard.h"
#include "Rooms/Puzzles/SpiderSpray.h"
#include "Rooms/Puzzles/TheQuestionsGame.h"
#include "gallery_by_hand.h"
#include "gallery_hands_campus.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObjAdvAnim.h"
#include "gfx/a_advanim.h"
#include "playthrough_steps.h"

namespace playthrough {

namespace {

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

// ---- the spiders: the can taken up from its place, a puff at every spider in sight until each
// brood has fallen, the messages between broods read and closed.
::testing::AssertionResult playSpiders(PlaythroughDriver& run) {
    auto* room = roomAs<SpiderSpray>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the spiders";
    if (auto r = taskShown(run); !r) return r;
    if (auto r = clickShownItem(run, "SPRAY_BIG"); !r) return r;
    if (!room->IsSprayOnCursor()) return ::testing::AssertionFailure() << "the can is not in hand";
    const CSpyItem* home = room->GetItemManager().FindItem("PLACE_SPRAY_BIG");
    bool puffSeen = false;
    for (int round = 0; round < 400 && !room->IsWon(); ++round) {
        if (auto r = closeMessage(run); !r) return r;
        for (const auto& spider : room->GetSpiders()) {
            // Every spider in sight: one knocked down still falls in sight until it is gone.
            if (room->IsWon() || spider->item == nullptr || !spider->item->IsVisible()) continue;
            // The middle of what the player sees of it: a runner's frame, a web spider's picture.
            aRect r = drawnRect(*spider->item);
            const auto* anim = dynamic_cast<const CSpyObjAdvAnim*>(spider->item->GetObject());
            aRect frame;
            if (anim != nullptr && anim->GetAnim() != nullptr && anim->GetAnim()->GetFrameRect(frame)) {
                const aVector2 p = spider->item->GetPos();
                r = aRect{static_cast<int16_t>(p.x + frame.x), static_cast<int16_t>(p.y + frame.y), frame.width, frame.height};
            }
            const int x = r.x + r.width / 2, y = r.y + r.height / 2;
            // A puff over the can's place would put the can back.
            if (home != nullptr && drawnRect(*home).Contains(static_cast<int16_t>(x), static_cast<int16_t>(y))) continue;
            run.clickAt(x, y);
            if (!puffSeen) {
                // The puff's cloud and the hit spider dropping, a few frames on.
                puffSeen = true;
                run.frames(3);
                keepScreen(run, "SpiderSpray_hand_puff");
            }
            if (spyMain(run).GetInvestigation().IsMessageVisible()) break;
        }
        run.frames(2);
    }
    if (!room->IsWon()) return ::testing::AssertionFailure() << "spiders left in generation " << room->GetCurrentGeneration();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult spidersWon(PlaythroughDriver& run) {
    auto* room = roomAs<SpiderSpray>(run);
    if (room == nullptr || !room->IsWon()) return ::testing::AssertionFailure() << "spiders left";
    if (room->GetCursorItem() != nullptr) return ::testing::AssertionFailure() << "the can is still in hand";
    const CSpyItem* book = run.shownItem("MORSE_BOOK");
    if (book == nullptr || book->IsDisabled()) return ::testing::AssertionFailure() << "the book is not free";
    return solveGone(run);
}

// ---- the honours board: each tray letter taken up and tried in the board's gaps one after the
// other until a gap keeps it (a wrong gap lets it fall back into the tray); a gap that refused a
// letter is not tried again with the same letter.

// Where the gaps in the names are on the board, whichever letter each one waits for.
std::vector<aRect> gapsOnTheBoard(const CHonorsBoard& room) {
    std::vector<aRect> gaps;
    for (const auto& entry : room.GetSlots()) {
        for (const auto& slot : entry.second) gaps.push_back(slot.rect);
    }
    return gaps;
}

::testing::AssertionResult playHonours(PlaythroughDriver& run) {
    auto* room = roomAs<CHonorsBoard>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the honours board";
    if (auto r = taskShown(run); !r) return r;
    std::set<std::pair<std::u16string, std::pair<int, int>>> refused;  // a letter's text, a gap's corner
    for (int put = 0; put < 400 && !room->GetTrayLetters().empty(); ++put) {
        if (auto r = run.waitUntil("the tray at rest", [&] {
                return room->GetFallingLetter() == nullptr && room->GetHintLetter() == nullptr;
            });
            !r) {
            return r;
        }
        CSpyItem* letter = room->GetTrayLetters().front();
        const std::u16string text = letter->GetText();
        const std::vector<aRect> gaps = gapsOnTheBoard(*room);
        const auto gap = std::find_if(gaps.begin(), gaps.end(), [&](const aRect& g) {
            return refused.count({text, {g.x, g.y}}) == 0;
        });
        if (gap == gaps.end()) return ::testing::AssertionFailure() << "no gap keeps the letter " << toUtf8(text);
        const aVector2 p = letter->GetPos();
        run.clickAt(static_cast<int>(p.x + letter->GetWidth() / 2), static_cast<int>(p.y + letter->GetHeight() / 2));
        if (room->GetCursorItem() != letter) return ::testing::AssertionFailure() << "the letter is not in hand";
        run.clickAt(gap->x + gap->width / 2, gap->y + gap->height / 2);
        if (room->GetCursorItem() != nullptr) return ::testing::AssertionFailure() << "the letter stayed in hand";
        // Kept: the letter stands in the gap; refused: it falls from there.
        const aVector2 at = letter->GetPos();
        const bool kept = room->GetFallingLetter() != letter && std::abs(at.x - static_cast<float>(gap->x)) < 1.0f;
        if (!kept) refused.insert({text, {gap->x, gap->y}});
    }
    return run.waitUntil("the board complete", [&] { return room->IsSolved(); });
}

::testing::AssertionResult honoursWon(PlaythroughDriver& run) {
    auto* room = roomAs<CHonorsBoard>(run);
    if (room == nullptr || !room->IsSolved()) return ::testing::AssertionFailure() << "not complete";
    for (const auto& row : room->GetRows()) {
        if (!row.IsComplete()) return ::testing::AssertionFailure() << "a name misses letters";
    }
    if (run.shownItem("WINPUZZLE") == nullptr) return ::testing::AssertionFailure() << "no win sign";
    return solveGone(run);
}

// ---- the hallway: the personage walked cell by cell, out of the guard's sight.
std::pair<int, int> cellOf(cPathWalker& walker) {
    int32_t x = 0, y = 0;
    walker.GetCell(x, y);
    return {x, y};
}

// A click on a floor cell and the walk to its end, messages closed on the way.
::testing::AssertionResult walkTo(PlaythroughDriver& run, CDormHallway& room, int x, int y) {
    const float cell = room.GetPathMap().cellSize;
    const aVector2 at = room.GetPos();
    run.clickAt(static_cast<int>(at.x + (static_cast<float>(x) + 0.5f) * cell),
                static_cast<int>(at.y + (static_cast<float>(y) + 0.5f) * cell));
    if (room.GetPlayer().state != CDormHallway::UNIT_WALKING) {
        return ::testing::AssertionFailure() << "no walk to (" << x << ", " << y << ")";
    }
    cPathWalker& player = room.GetPlayer();
    if (auto r = run.waitUntil("the walk to (" + std::to_string(x) + ", " + std::to_string(y) + ")", [&] {
            return room.GetPlayer().state != CDormHallway::UNIT_WALKING || room.IsDone();
        }, framesToWalk(player.path.GetLength(), player.speed));
        !r) {
        return r;
    }
    if (room.IsSeen()) return ::testing::AssertionFailure() << "seen by the guard";
    if (!room.IsDone() && cellOf(room.GetPlayer()) != std::pair<int, int>{x, y}) {
        return ::testing::AssertionFailure() << "stopped short of (" << x << ", " << y << ")";
    }
    return ::testing::AssertionSuccess();
}

// To the gap in the middle, then on once the guard is on the far side of his beat.
::testing::AssertionResult sneakPast(PlaythroughDriver& run, CDormHallway& room, int x, int y) {
    if (auto r = walkTo(run, room, 11, 4); !r) return r;
    if (auto r = run.waitUntil("the guard far off", [&] { return cellOf(room.GetGuard()).first >= 21; }, 3000); !r) {
        return r;
    }
    return walkTo(run, room, x, y);
}

// Walked into the guard's sight on purpose: the talk read page by page, the try-again card taken,
// and the very next click on the floor walks the personage from his start.
::testing::AssertionResult caughtAndAgain(PlaythroughDriver& run, CDormHallway& room) {
    const float cell = room.GetPathMap().cellSize;
    const aVector2 at = room.GetPos();
    run.clickAt(static_cast<int>(at.x + 24.5f * cell), static_cast<int>(at.y + 11.5f * cell));
    if (room.GetPlayer().state != CDormHallway::UNIT_WALKING) return ::testing::AssertionFailure() << "no walk into the beat";
    if (auto r = run.waitUntil("the guard's talk", [&] { return room.IsDialogRunning(); }, 3000); !r) return r;
    run.frames(2);
    for (int page = 0; page < 8 && room.IsDialogRunning(); ++page) {
        keepScreen(run, ("DormHallway_hand_talk_" + std::to_string(page)).c_str());
        run.clickAt(600, 300);
        run.frames(2);
    }
    if (auto r = run.waitUntil("the try-again card", [&] { return run.shownItem("#N_TRYAGAIN") != nullptr; }); !r) {
        return r;
    }
    keepScreen(run, "DormHallway_hand_try_again");
    if (auto r = clickShownItem(run, "#N_TRYAGAIN"); !r) return r;
    if (auto r = run.waitUntil("the card taken", [&] {
            return run.shownItem("#N_TRYAGAIN") == nullptr && room.GetPlayer().state == CDormHallway::UNIT_IDLE &&
                   inInvestigationState(run, CInvestigation::STATE_PLAY);
        });
        !r) {
        return r;
    }
    return walkTo(run, room, 3, 6);
}

::testing::AssertionResult playHallway(PlaythroughDriver& run) {
    auto* room = roomAs<CDormHallway>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the hallway";
    if (auto r = taskShown(run); !r) return r;
    if (auto r = caughtAndAgain(run, *room); !r) return r;
    return sneakPast(run, *room, 26, 2);
}

::testing::AssertionResult hallwayWon(PlaythroughDriver& run) {
    auto* room = roomAs<CDormHallway>(run);
    if (room == nullptr || !room->IsDone()) return ::testing::AssertionFailure() << "not out";
    if (run.shownItem("GOTO_ROOM22") == nullptr) return ::testing::AssertionFailure() << "door 22 shut";
    return solveGone(run);
}

// At night: the scene watched to its end, into Dalvor's room through door 50 and back, then past
// the guard to door 23.
::testing::AssertionResult playNightHallway(PlaythroughDriver& run) {
    auto* room = roomAs<CDormHallway>(run);
    if (room == nullptr || !room->IsNight()) return ::testing::AssertionFailure() << "not the hallway at night";
    if (auto r = taskShown(run); !r) return r;
    if (auto r = run.waitUntil("the scene over", [&] {
            if (spyMain(run).GetInvestigation().IsMessageVisible()) closeMessage(run);
            return room->GetSceneState() == CDormHallway::kFreePlay;
        }, 3000);
        !r) {
        return r;
    }
    if (auto r = walkTo(run, *room, 1, 6); !r) return r;
    if (auto r = walkTo(run, *room, 4, 15); !r) return r;
    if (auto r = goThrough(run, "GOTO_DALVORROOM", "DormDalvorRoom"); !r) return r;
    if (auto r = goThrough(run, "DOOR_BACK", "DormHallwayNight"); !r) return r;
    room = roomAs<CDormHallway>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not back in the hallway";
    if (auto r = run.waitUntil("door 50 shut again", [&] { return run.shownItem("#N_DOOROPEN") == nullptr; }); !r) {
        return r;
    }
    if (auto r = walkTo(run, *room, 1, 6); !r) return r;
    return sneakPast(run, *room, 18, 2);
}

::testing::AssertionResult nightHallwayWon(PlaythroughDriver& run) {
    auto* room = roomAs<CDormHallway>(run);
    if (room == nullptr || !room->IsDone()) return ::testing::AssertionFailure() << "not out";
    if (run.shownItem("GOTO_ROOM23") == nullptr) return ::testing::AssertionFailure() << "door 23 shut";
    return solveGone(run);
}

// The click box of the cadet whose figure shows him stirring (any of his figures but the standing
// "_0" one); empty when all stand.
std::string stirringCadet(PlaythroughDriver& run) {
    // Looked up quietly first: the room has as many cadets and figures as its data gives.
    const auto shown = [&run](const std::string& name) {
        return run.currentRoom()->GetItemManager().FindItem(name) != nullptr && run.shownItem(name) != nullptr;
    };
    for (int cadet = 0; cadet < 10; ++cadet) {
        const std::string n = std::to_string(cadet);
        if (!shown("#N_KADET" + n)) continue;
        for (int figure = 1; figure < 8; ++figure) {
            if (shown("#H_K" + n + "_" + std::to_string(figure))) return "#N_KADET" + n;
        }
    }
    return {};
}

// ---- the cadets: each question on offer asked by a click on its line as soon as the pointer is
// there, the cadet who stirs clicked for his answer, the answer closed, until none is left.
::testing::AssertionResult playQuestions(PlaythroughDriver& run) {
    auto* room = roomAs<CTheQuestionsGame>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the cadets";
    if (auto r = taskShown(run); !r) return r;
    for (int asked = 0; asked < 20; ++asked) {
        if (auto r = run.waitUntil("the questions on offer or the room complete", [&] {
                return run.shownItem("PUZZLE_COMPLETE") != nullptr ||
                       (room->IsDialogOpen() && room->GetFader().GetCount() == 0);
            });
            !r) {
            return r;
        }
        if (run.shownItem("PUZZLE_COMPLETE") != nullptr) break;
        const CSpyItem* line = room->GetTextItems().front();
        const auto [x, y] = centreOf(*line);
        // From below the panel onto the line and pressed at once, as a player clicks what he reads.
        run.moveTo(x, y + 150);
        run.clickAt(x, y);
        if (auto r = run.waitUntil("question " + std::to_string(asked + 1) + " asked",
                                   [&] { return !room->IsDialogOpen(); }, 10);
            !r) {
            return r;
        }
        // The cadet who stirs: his figure other than his standing one shows; nobody stirs when the
        // questions come back first.
        std::string click;
        if (auto r = run.waitUntil("a cadet stirs or the questions come back", [&] {
                click = stirringCadet(run);
                return !click.empty() || room->IsDialogOpen();
            });
            !r) {
            return r;
        }
        if (click.empty()) continue;  // the list comes back without the question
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

::testing::AssertionResult goThrough(PlaythroughDriver& run, const char* door, const std::string& room) {
    if (auto r = clickShownItem(run, door); !r) return r;
    if (auto r = run.waitUntil("into " + room, [&] {
            return run.currentRoom() != nullptr && run.currentRoom()->GetName() == room;
        });
        !r) {
        return r;
    }
    return playOnClosingTips(run, room);
}

const std::vector<HandPlayedRoom>& handPlayedCampus() {
    static const std::vector<HandPlayedRoom> rows = {
        {"Plaque_SpiderSpray", "SpiderSpray", {}, playSpiders, spidersWon},
        {"Plaque_HonorsBoard", "HonorsBoard", {}, playHonours, honoursWon},
        {"Plaque_DormHallway", "DormHallway", {}, playHallway, hallwayWon},
        {"Plaque_DormHallwayNight", "DormHallwayNight", {}, playNightHallway, nightHallwayWon},
        {"Plaque_TheQuestionsGame", "TheQuestionsGame", {}, playQuestions, questionsWon},
    };
    return rows;
}

}  // namespace playthrough
