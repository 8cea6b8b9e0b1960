#include <string>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/CRoomBase.h"
#include "Rooms/Puzzles/LockerNumber.h"
#include "Rooms/Puzzles/MorseQuestionAnagram.h"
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

// ---- the anagram: tiles swapped until each stands on a place of its letter, then the question
// decoded letter by letter in the book's table.
bool inInventory(PlaythroughDriver& run, const char* name) {
    CPersonage* personage = currentPersonage(run);
    if (personage == nullptr) return false;
    for (const CSpyItem* item : personage->GetInventory().GetItems()) {
        if (item->IsNamed(name)) return true;
    }
    return false;
}

::testing::AssertionResult clickItemCentre(PlaythroughDriver& run, const CSpyItem& item) {
    return clickShownItem(run, item.GetKeyRef().GetItemName().c_str());
}

::testing::AssertionResult playAnagram(PlaythroughDriver& run) {
    auto* room = roomAs<MorseQuestionAnagram>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the anagram";
    const auto& letters = room->GetLetters();
    for (std::size_t swaps = 0; swaps <= letters.size() && !room->IsSwapDone(); ++swaps) {
        // A tile off its places, and the tile that stands on the first of them.
        const CSpyItem* loose = nullptr;
        const CSpyItem* there = nullptr;
        for (const auto& letter : letters) {
            if (letter->item->IsDisabled()) continue;
            for (const aVector2& slot : letter->slots) {
                for (const auto& other : letters) {
                    const aVector2 p = other->item->GetPos();
                    if (!other->item->IsDisabled() && p.x == slot.x && p.y == slot.y) there = other->item;
                }
                if (there != nullptr) break;
            }
            loose = letter->item;
            break;
        }
        if (loose == nullptr || there == nullptr) return ::testing::AssertionFailure() << "no tile to swap";
        if (auto r = clickItemCentre(run, *loose); !r) return r;
        run.frames(2);
        if (auto r = clickItemCentre(run, *there); !r) return r;
        if (auto r = run.waitUntil("the tiles landed", [&] { return room->GetFlights().empty(); }); !r) return r;
    }
    if (!room->IsSwapDone()) return ::testing::AssertionFailure() << "tiles still off their places";
    if (auto r = closeMessage(run); !r) return r;
    if (auto r = run.waitUntil("play in the book", [&] { return inInvestigationState(run, CInvestigation::STATE_PLAY); }); !r) {
        return r;
    }
    for (std::size_t guard = 0; guard <= room->GetAnswerChars().size() && !room->IsSolved(); ++guard) {
        const auto index = static_cast<std::size_t>(room->GetDecodeIndex());
        const MorseTableEntry* entry = FindMorseEntry(room->GetMorseTable(), room->GetAnswerChars()[index]);
        if (entry == nullptr) return ::testing::AssertionFailure() << "a letter without its entry in the book";
        run.clickAt(entry->rect.x + entry->rect.width / 2, entry->rect.y + entry->rect.height / 2);
        run.frames(2);
    }
    return run.waitUntil("the question decoded", [&] { return room->IsSolved(); });
}

::testing::AssertionResult anagramWon(PlaythroughDriver& run) {
    auto* room = roomAs<MorseQuestionAnagram>(run);
    if (room == nullptr || !room->IsSolved()) return ::testing::AssertionFailure() << "not decoded";
    if (run.shownItem("WIN_ANAGRAM") == nullptr) return ::testing::AssertionFailure() << "no win sign";
    if (inInventory(run, "BOOK_FOTO")) return ::testing::AssertionFailure() << "the book's photo was not taken back";
    return solveGone(run);
}

}  // namespace

const std::vector<HandPlayedRoom>& handPlayedLockers() {
    static const std::vector<HandPlayedRoom> rows = {
        {"Plaque_LockerNumber", "LockerNumber", {}, playLockers, lockersWon},
        {"Plaque_SelectNames", "SelectNames", {}, playNames, namesWon},
        {"Plaque_MorseQuestionAnagram", "MorseQuestionAnagram", {"BOOK_FOTO"}, playAnagram, anagramWon},
    };
    return rows;
}

}  // namespace playthrough
