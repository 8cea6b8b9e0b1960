#include <string>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "Rooms/Puzzles/LockerNumber.h"
#include "Rooms/Puzzles/SelectNames.h"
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

// A few frames after a click that may hand the player a reward: the pick dialog it opens is
// closed through "Continue", as a player reads it and goes on.
::testing::AssertionResult closePickDialog(PlaythroughDriver& run) {
    const CInvestigation& investigation = spyMain(run).GetInvestigation();
    run.frames(3);
    if (investigation.GetState() != CInvestigation::STATE_PICK_ITEM) return ::testing::AssertionSuccess();
    if (auto r = run.clickWidget("PickItem/Continue"); !r) return r;
    return run.waitUntil("the pick dialog closed",
                         [&] { return investigation.GetState() != CInvestigation::STATE_PICK_ITEM; });
}

// ---- the lockers: every number but the one the cadets' statements leave is crossed out, and
// the last one opens the locker.
::testing::AssertionResult playLockers(PlaythroughDriver& run) {
    auto* room = roomAs<CLockerNumber>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the lockers";
    if (auto r = run.waitUntil("the cadets in their places", [&] { return room->AreCadetsSettled(); }); !r) return r;
    // Each cadet's statement read, as a player listens to them all first.
    for (const auto& [name, cadet] : room->GetCadets()) {
        if (auto r = clickShownItem(run, name.c_str()); !r) return r;
        run.frames(5);
    }
    const std::string winning = room->GetWinningNumber();
    for (const auto& [name, number] : room->GetNumbers()) {
        if (name == winning) continue;
        if (auto r = clickShownItem(run, name.c_str()); !r) return r;
        run.frames(2);
    }
    if (!room->IsOneLeft()) return ::testing::AssertionFailure() << "more than one number is left";
    if (auto r = clickShownItem(run, winning.c_str()); !r) return r;
    return run.waitUntil("the locker open", [&] { return room->IsOpened(); });
}

::testing::AssertionResult lockersWon(PlaythroughDriver& run) {
    auto* room = roomAs<CLockerNumber>(run);
    if (room == nullptr || !room->IsOpened()) return ::testing::AssertionFailure() << "the locker is shut";
    if (!spyMain(run).GetInvestigation().IsMessageVisible()) return ::testing::AssertionFailure() << "no message";
    return solveGone(run);
}

// ---- the names: three names and the key name marked, each mark's reward taken.
::testing::AssertionResult playNames(PlaythroughDriver& run) {
    auto* room = roomAs<CSelectNames>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the names";
    std::string key;
    std::vector<std::string> others;
    for (int32_t i = 1; i <= room->GetNameCount(); ++i) {
        const std::string name = "NAME" + std::to_string(i);
        const CSpyItem* item = run.shownItem(name);
        if (item == nullptr) return ::testing::AssertionFailure() << name << " not shown";
        (item->GetText() == room->GetKeyName() ? key : others.emplace_back()) = name;
    }
    if (key.empty() || others.size() < 3) return ::testing::AssertionFailure() << "no key name among the names";
    for (const std::string& name : {others[0], others[1], others[2], key}) {
        if (auto r = clickShownItem(run, name.c_str()); !r) return r;
        if (auto r = closePickDialog(run); !r) return r;
    }
    return run.waitUntil("the names chosen", [&] { return room->IsSolved(); });
}

::testing::AssertionResult namesWon(PlaythroughDriver& run) {
    auto* room = roomAs<CSelectNames>(run);
    if (room == nullptr || !room->IsSolved()) return ::testing::AssertionFailure() << "not solved";
    if (run.shownItem("WINPUZZLE") == nullptr) return ::testing::AssertionFailure() << "no win sign";
    if (room->GetSelected().size() != CSelectNames::kMarks) return ::testing::AssertionFailure() << "not four names";
    return solveGone(run);
}

}  // namespace

const std::vector<HandPlayedRoom>& handPlayedLockers() {
    static const std::vector<HandPlayedRoom> rows = {
        {"Plaque_LockerNumber", "LockerNumber", {}, playLockers, lockersWon},
        {"Plaque_SelectNames", "SelectNames", {}, playNames, namesWon},
    };
    return rows;
}

}  // namespace playthrough
