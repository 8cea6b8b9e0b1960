#include <algorithm>
#include <cctype>
#include <map>
#include <vector>
#include <functional>
#include <string>

#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Puzzles/BlueBombardier.h"
#include "Rooms/Puzzles/Dryer.h"
#include "Rooms/Puzzles/LockerNumber.h"
#include "Rooms/Puzzles/RestoreName.h"
#include "Rooms/Puzzles/PickingLock.h"
#include "Rooms/Puzzles/UnlockingTrunk.h"
#include "Rooms/Puzzles/MorseQuestionAnagram.h"
#include "Rooms/Puzzles/SelectNames.h"
#include "gallery_by_hand.h"
#include "gui_static_text.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObjText.h"
#include "name_card_by_screen.h"
#include "playthrough_steps.h"
#include "screen_reading_b.h"

namespace playthrough {

namespace {

// Every text the room shows fits inside its box: no line runs past the box's sides and no line
// hangs below it.
::testing::AssertionResult textsFit(PlaythroughDriver& run) {
    CRoomBase* room = run.currentRoom();
    if (room == nullptr) return ::testing::AssertionFailure() << "no room";
    CSpyItemManager& items = room->GetItemManager();
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (std::size_t i = 0; i < items.GetItemCount(); ++i) {
        const CSpyItem* item = items.GetItemAt(i);
        if (item == nullptr || run.shownItem(item->GetKeyRef().GetItemName()) == nullptr) continue;
        const auto* text = dynamic_cast<const CSpyObjText*>(item->GetObject());
        GUI::StaticText* widget = text != nullptr ? text->GetWidget() : nullptr;
        if (widget == nullptr || widget->GetText().empty()) continue;
        widget->UpdateLayout();
        const float width = widget->GetTextWidth(), height = widget->GetTextHeight();
        if (width > static_cast<float>(widget->GetWidth()) + 0.5f || height > static_cast<float>(widget->GetHeight()) + 0.5f) {
            result = ::testing::AssertionFailure()
                     << item->GetKeyRef().GetItemName() << ": \"" << toUtf8(widget->GetText()) << "\" needs " << width
                     << "x" << height << " in a box of " << widget->GetWidth() << "x" << widget->GetHeight() << "; ";
        }
    }
    return result;
}

// A plate the room shows at its win carries its words.
::testing::AssertionResult labelled(PlaythroughDriver& run, const char* name) {
    const CSpyItem* item = run.shownItem(name);
    if (item == nullptr) return ::testing::AssertionFailure() << name << " does not show";
    if (item->GetText().empty()) return ::testing::AssertionFailure() << name << " shows an empty plate";
    return textsFit(run);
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

// Whether a cadet's statement leaves that locker number possible, as a player reads it: a number
// said to be somebody's is out, "even" or "odd" keeps that kind, a number after "bigger", "more",
// "greater" or "above" keeps those above it, after "smaller", "less" or "below" those under it.
bool leavesPossible(const std::string& statement, int number) {
    const std::string text = lowered(statement);
    const bool even = text.find("even") != std::string::npos, odd = text.find("odd") != std::string::npos;
    if ((even && number % 2 != 0) || (odd && number % 2 == 0)) return false;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0 || (i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1])) != 0)) {
            continue;
        }
        const int said = numbersIn(text.substr(i)).front();
        const std::string before = text.substr(from, i - from);
        from = i;
        const auto says = [&](std::initializer_list<const char*> words) {
            return std::any_of(words.begin(), words.end(), [&](const char* w) { return before.find(w) != std::string::npos; });
        };
        if (says({"bigger", "more than", "greater", "above", "higher"})) {
            if (number <= said) return false;
        } else if (says({"smaller", "less than", "below", "lower"})) {
            if (number >= said) return false;
        } else if (number == said) {
            return false;
        }
    }
    return true;
}

}  // namespace

::testing::AssertionResult readTheLockerNumber(PlaythroughDriver& run, std::string& locker) {
    auto* room = roomAs<CLockerNumber>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the lockers";
    // The last cadet comes in after the others' intervals and crosses the view.
    const float walk = static_cast<float>(room->GetViewRect().width) +
                       static_cast<float>(room->GetCadets().size()) * room->GetEntryInterval() * room->GetWalkSpeed();
    if (auto r = run.waitUntil("the cadets in their places", [&] { return room->AreCadetsSettled(); },
                               framesToWalk(walk, room->GetWalkSpeed()));
        !r) {
        return r;
    }
    // Each cadet's statement read, as a player listens to them all first.
    std::vector<std::string> statements;
    for (const auto& [name, cadet] : room->GetCadets()) {
        if (auto r = clickShownItem(run, name.c_str()); !r) return r;
        run.frames(5);
        statements.push_back(shownText(run, "TEXTCADETS"));
        if (statements.back().empty()) return ::testing::AssertionFailure() << name << " says nothing";
        if (auto r = textsFit(run); !r) return r << "(" << name << "'s statement)";
        if (&name == &room->GetCadets().begin()->first) keepScreen(run, "LockerNumber_hand_statement");
    }
    // The number no statement leaves out is the one to keep.
    std::vector<std::string> left;
    for (const auto& [name, number] : room->GetNumbers()) {
        const std::vector<int> painted = numbersIn(name);  // the number painted on the locker
        if (painted.empty()) continue;
        if (std::all_of(statements.begin(), statements.end(),
                        [&](const std::string& s) { return leavesPossible(s, painted.back()); })) {
            left.push_back(name);
        }
    }
    if (left.size() != 1) {
        ::testing::AssertionResult r = ::testing::AssertionFailure() << left.size() << " lockers fit the statements:";
        for (const std::string& s : statements) r << " \"" << s << "\"";
        return r;
    }
    locker = left.front();
    return ::testing::AssertionSuccess();
}

namespace {

::testing::AssertionResult playLockers(PlaythroughDriver& run) {
    auto* room = roomAs<CLockerNumber>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the lockers";
    std::string kept;
    if (auto r = readTheLockerNumber(run, kept); !r) return r;
    // Every other number is crossed out, then the one left opens the locker.
    for (const auto& [name, number] : room->GetNumbers()) {
        if (name == kept || numbersIn(name).empty()) continue;
        if (auto r = clickShownItem(run, name.c_str()); !r) return r;
        run.frames(2);
    }
    if (!room->IsOneLeft()) return ::testing::AssertionFailure() << "more than one number is left";
    if (auto r = clickShownItem(run, kept.c_str()); !r) return r;
    return run.waitUntil("the locker open", [&] { return room->IsOpened(); });
}

::testing::AssertionResult lockersWon(PlaythroughDriver& run) {
    auto* room = roomAs<CLockerNumber>(run);
    if (room == nullptr || !room->IsOpened()) return ::testing::AssertionFailure() << "the locker is shut";
    if (!spyMain(run).GetInvestigation().IsMessageVisible()) return ::testing::AssertionFailure() << "no message";
    if (auto r = textsFit(run); !r) return r;
    return solveGone(run);
}

// ---- the names: three names and the key name marked, each mark's reward taken.
::testing::AssertionResult playNames(PlaythroughDriver& run) {
    auto* room = roomAs<CSelectNames>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the names";
    // The task names the one who must be among the four: the name with a word the task says.
    const std::string task = shownTask(run);
    std::string key;
    std::vector<std::string> others;
    for (int32_t i = 1; shownIfAny(run, "NAME" + std::to_string(i)); ++i) {
        const std::string name = "NAME" + std::to_string(i);
        const std::string text = shownText(run, name.c_str());
        const std::string first = text.substr(0, text.find(' '));
        (key.empty() && first.size() > 2 && task.find(first) != std::string::npos ? key : others.emplace_back()) = name;
    }
    if (key.empty() || others.size() < 3) {
        return ::testing::AssertionFailure() << "no name of the task \"" << task << "\" among the names";
    }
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
    if (auto r = textsFit(run); !r) return r;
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
    // The tiles the room shows (the letters' items are where they are drawn).
    const auto tiles = [&] {
        std::vector<CSpyItem*> shown;
        for (const auto& letter : room->GetLetters()) {
            if (run.shownItem(letter->item->GetKeyRef().GetItemName()) != nullptr) shown.push_back(letter->item);
        }
        return shown;
    };
    const auto swap = [&](CSpyItem& a, CSpyItem& b) -> ::testing::AssertionResult {
        if (auto r = clickItemCentre(run, a); !r) return r;
        run.frames(2);
        if (auto r = clickItemCentre(run, b); !r) return r;
        return run.waitUntil("the tiles landed", [&] { return room->GetFlights().empty(); });
    };
    if (auto r = swapUntilEachLocks(tiles, swap, static_cast<int>(room->GetLetters().size() * room->GetLetters().size()));
        !r) {
        return r;
    }
    if (!room->IsSwapDone()) return ::testing::AssertionFailure() << "tiles still off their places";
    if (auto r = closeMessage(run); !r) return r;
    if (auto r = run.waitUntil("play in the book", [&] { return inInvestigationState(run, CInvestigation::STATE_PLAY); }); !r) {
        return r;
    }
    // The question read off the tiles, each letter found in the book's table and clicked.
    for (CSpyItem* tile : inReadingOrder(tiles())) {
        if (room->IsSolved()) break;
        const MorseTableEntry* entry = FindMorseEntry(room->GetMorseTable(), tile->GetText());
        if (entry == nullptr) continue;  // a sign the book has no entry for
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
    if (auto r = textsFit(run); !r) return r;
    return solveGone(run);
}

// ---- the lock: each pin lifted out of the way; the window then opens by itself.
::testing::AssertionResult playLock(PlaythroughDriver& run) {
    auto* room = roomAs<CPickingLock>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the lock";
    for (const char* pin : {"PIN_1", "PIN_2", "PIN_3", "PIN_4"}) {
        if (auto r = clickShownItem(run, pin); !r) return r;
        if (auto r = run.waitUntil(std::string(pin) + " lifted", [&] { return run.shownItem(pin) == nullptr; }); !r) return r;
    }
    return run.waitUntil("the lock open", [&] { return room->IsLockOpened(); });
}

::testing::AssertionResult lockWon(PlaythroughDriver& run) {
    auto* room = roomAs<CPickingLock>(run);
    if (room == nullptr || !room->IsLockOpened()) return ::testing::AssertionFailure() << "the lock is shut";
    if (auto r = labelled(run, "LOCK_OPEN"); !r) return r;
    if (room->IsHintAvailable()) return ::testing::AssertionFailure() << "a hint is still offered";
    return ::testing::AssertionSuccess();
}

// ---- the trunk: the lock first asks for its key; the key's bow, then its blade, carried in from
// the inventory and put into the lock; the letter inside taken.
::testing::AssertionResult useFromInventory(PlaythroughDriver& run, const char* tool, const char* target) {
    if (auto r = takeFromInventory(run, tool); !r) return r;
    if (auto r = clickShownItem(run, target); !r) return r;
    return run.waitUntil(std::string(tool) + " used on " + target, [&] { return !carrying(run, tool); });
}

::testing::AssertionResult playTrunk(PlaythroughDriver& run) {
    auto* room = roomAs<CUnlockingTrunk>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the trunk";
    if (auto r = useFromInventory(run, "KEYPART_1", "LOCK"); !r) return r;
    if (auto r = closeMessage(run); !r) return r;
    if (auto r = run.waitUntil("the second keyhole", [&] { return run.shownItem("LOCK_2") != nullptr; }); !r) return r;
    if (auto r = useFromInventory(run, "KEYPART_2", "LOCK_2"); !r) return r;
    if (auto r = closeMessage(run); !r) return r;
    if (auto r = run.waitUntil("the trunk open", [&] { return room->IsContentsSeen(); }); !r) return r;
    if (auto r = run.waitUntil("the letter shown", [&] { return run.shownItem("TRUNK_LETTER") != nullptr; }); !r) return r;
    return pickShownItem(run, "TRUNK_LETTER");
}

::testing::AssertionResult trunkWon(PlaythroughDriver& run) {
    auto* room = roomAs<CUnlockingTrunk>(run);
    if (room == nullptr || !room->IsContentsSeen()) return ::testing::AssertionFailure() << "the trunk is shut";
    for (const char* gone : {"LID", "LOCK", "LOCK_2", "TRUNK_LETTER"}) {
        if (run.shownItem(gone) != nullptr) return ::testing::AssertionFailure() << gone << " still shows";
    }
    for (const char* shown : {"LID_OPEN", "#N_OBJECTS"}) {
        if (run.shownItem(shown) == nullptr) return ::testing::AssertionFailure() << shown << " does not show";
    }
    for (const char* part : {"KEYPART_1", "KEYPART_2"}) {
        if (inInventory(run, part)) return ::testing::AssertionFailure() << part << " is still carried";
    }
    return textsFit(run);
}

// ---- the pond: leaves turned two at a time as in a game of pairs, what each shows remembered,
// until the farmer (he calls when he turns up) and the duckling (it quacks) are turned together;
// five times, each on a board dealt anew.
using Chip = CBlueBombardier::SChip;

bool calls(PlaythroughDriver& run, const char* who) {
    const std::string bubble = std::string("SPEACH_") + who;
    return run.shownItem(bubble + "_L") != nullptr || run.shownItem(bubble + "_R") != nullptr;
}

// The picture a turned leaf shows: its face, named after what it shows ("FROG_3" shows a frog).
std::string pictureOf(const Chip& chip) {
    if (chip.shown == nullptr || chip.shown == chip.leaf) return {};
    const std::string& name = chip.shown->GetKeyRef().GetItemName();
    return name.substr(0, name.rfind('_'));
}

struct PondMemory {
    std::map<std::string, std::string> seen;  // leaf -> picture under it, this board
    std::string farmer, duckling;             // their pictures, once they spoke
};

// A leaf turned up; what it shows remembered (empty when the snake or a new board took it first).
::testing::AssertionResult turnUp(PlaythroughDriver& run, CBlueBombardier& room, const std::string& name, PondMemory& memory,
                                  bool& farmerSeen) {
    const Chip& chip = room.GetChips().at(name);
    if (chip.shown == nullptr) return ::testing::AssertionSuccess();
    const bool farmerBefore = calls(run, "FARMER"), duckBefore = calls(run, "DUCK");
    const aRect r = drawnRect(*chip.shown);
    run.clickAt(r.x + r.width / 2, r.y + r.height / 2);
    (void)run.waitUntil("the leaf turned", [&] { return chip.shown == nullptr || (!chip.turning && chip.shown != chip.leaf); }, 60);
    const std::string picture = pictureOf(chip);
    if (picture.empty()) return ::testing::AssertionSuccess();
    memory.seen[name] = picture;
    if (!farmerBefore && calls(run, "FARMER")) {
        memory.farmer = picture;
        if (!farmerSeen) {
            farmerSeen = true;
            keepScreen(run, "BlueBombardier_hand_farmer_call");
            if (auto res = textsFit(run); !res) return res << "(the farmer's call)";
        }
    }
    if (!duckBefore && calls(run, "DUCK")) memory.duckling = picture;
    return ::testing::AssertionSuccess();
}

// A leaf still on the board remembered with that picture, other than `not`; empty without one.
std::string remembered(const CBlueBombardier& room, const PondMemory& memory, const std::string& picture,
                       const std::string& not_ = {}) {
    for (const auto& [name, seen] : memory.seen) {
        const auto it = room.GetChips().find(name);
        if (name != not_ && seen == picture && !picture.empty() && it != room.GetChips().end() && it->second.shown != nullptr) return name;
    }
    return {};
}

// A leaf on the board not yet turned on this board, other than `not`; empty without one.
std::string unturned(const CBlueBombardier& room, const PondMemory& memory, const std::string& not_ = {}) {
    for (const auto& [name, chip] : room.GetChips()) {
        if (name != not_ && chip.shown != nullptr && memory.seen.count(name) == 0) return name;
    }
    return {};
}

::testing::AssertionResult playPond(PlaythroughDriver& run) {
    auto* room = roomAs<CBlueBombardier>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the pond";
    bool farmerSeen = false;
    PondMemory memory;
    int32_t rescued = room->GetDucksRescued();
    for (int tries = 0; tries < 150 && !room->IsWon(); ++tries) {
        bool lost = false;
        if (auto r = run.waitUntil("the pond quiet", [&] {
                lost = lost || room->IsDuckEaten() || room->IsCountdownRunning();
                return !room->IsCountdownRunning() && !room->IsRescueRunning() && !room->IsDuckEaten() &&
                       !room->IsPairPending() && !room->GetFlyingDuck().active;
            }, 1000);
            !r) {
            return r;
        }
        if (auto r = closeMessage(run); !r) return r;
        // A duck rescued or eaten: the board is dealt anew, what lay where is forgotten.
        if (lost || room->GetDucksRescued() != rescued) memory.seen.clear();
        rescued = room->GetDucksRescued();
        // The first leaf: the farmer when both he and the duckling are known, a known pair, else a new leaf.
        std::string first = remembered(*room, memory, memory.farmer);
        if (first.empty() || remembered(*room, memory, memory.duckling).empty()) {
            first.clear();
            for (const auto& [name, picture] : memory.seen) {
                if (first.empty() && picture != memory.farmer && picture != memory.duckling &&
                    room->GetChips().at(name).shown != nullptr && !remembered(*room, memory, picture, name).empty()) {
                    first = name;
                }
            }
        }
        if (first.empty()) first = unturned(*room, memory);
        for (const auto& [name, chip] : room->GetChips()) {
            if (first.empty() && chip.shown != nullptr) first = name;
        }
        if (first.empty()) {
            run.frames(5);
            continue;
        }
        if (auto r = turnUp(run, *room, first, memory, farmerSeen); !r) return r;
        const std::string picture = memory.seen.count(first) != 0 ? memory.seen[first] : std::string();
        // The second: the farmer's partner, the first's twin, else a new leaf.
        std::string second;
        if (!picture.empty() && picture == memory.farmer) second = remembered(*room, memory, memory.duckling);
        if (!picture.empty() && picture == memory.duckling) second = remembered(*room, memory, memory.farmer);
        if (second.empty() && picture != memory.farmer && picture != memory.duckling) second = remembered(*room, memory, picture, first);
        if (second.empty()) second = unturned(*room, memory, first);
        if (second.empty()) {
            for (const auto& [name, chip] : room->GetChips()) {
                if (second.empty() && name != first && chip.shown != nullptr) second = name;
            }
        }
        if (second.empty()) continue;
        if (auto r = turnUp(run, *room, second, memory, farmerSeen); !r) return r;
    }
    if (!farmerSeen) return ::testing::AssertionFailure() << "the farmer never called";
    return run.waitUntil("the pond won", [&] { return room->IsWon(); }, 500);
}

::testing::AssertionResult pondWon(PlaythroughDriver& run) {
    auto* room = roomAs<CBlueBombardier>(run);
    if (room == nullptr || !room->IsWon()) return ::testing::AssertionFailure() << "not won";
    if (room->GetDucksRescued() != 5) return ::testing::AssertionFailure() << room->GetDucksRescued() << " ducks";
    for (const char* shown : {"PUZZLE_WIN", "DUCK5"}) {
        if (run.shownItem(shown) == nullptr) return ::testing::AssertionFailure() << shown << " does not show";
    }
    if (auto r = textsFit(run); !r) return r;
    return solveGone(run);
}

// ---- the name: the marker carried in, each damaged letter written over with the nib where the
// screen draws it, along the letter where the screen shows it; the whole name then shows and the
// tools are taken away.
::testing::AssertionResult playName(PlaythroughDriver& run) {
    auto* room = roomAs<CRestoreName>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the name";
    if (auto r = namecard::writeTheName(run); !r) return r;
    return run.waitUntil("the name whole", [&] { return room->IsNameRestored(); });
}

::testing::AssertionResult nameWon(PlaythroughDriver& run) {
    auto* room = roomAs<CRestoreName>(run);
    if (room == nullptr || !room->IsNameRestored()) return ::testing::AssertionFailure() << "the name is not whole";
    if (room->GetBrokenItem() != nullptr && room->GetBrokenItem()->IsVisible()) {
        return ::testing::AssertionFailure() << "the broken name still shows";
    }
    if (room->GetCursorItem() != nullptr) return ::testing::AssertionFailure() << "a tool is still held";
    for (const char* tool : {"MARKER", "ERASER"}) {
        if (inInventory(run, tool)) return ::testing::AssertionFailure() << tool << " is still carried";
    }
    if (auto r = textsFit(run); !r) return r;
    return solveGone(run);
}

// ---- the laundry: the notice read and taken, the thirty tokens found (the last one hands over the
// token that never runs out), then the token dropped on each dryer in turn; with all three running
// they short-circuit.
::testing::AssertionResult playLaundry(PlaythroughDriver& run) {
    auto* room = roomAs<CDryer>(run);
    if (room == nullptr) return ::testing::AssertionFailure() << "not the laundry";
    if (auto r = clickShownItem(run, "#N_INSET"); !r) return r;
    if (auto r = run.waitUntil("the notice open", [&] { return run.shownItem("#N_INSET_INFO") != nullptr; }); !r) return r;
    run.frames(3);
    if (auto r = closeMessage(run); !r) return r;
    if (auto r = pickShownItem(run, "#N_INSET_INFO"); !r) return r;
    if (auto r = run.waitUntil("the token search", [&] { return room->GetPhase() == CDryer::PHASE_SEARCH; }); !r) return r;
    run.frames(3);
    if (auto r = closeMessage(run); !r) return r;
    for (int i = 1; i <= CDryer::kTokenCount; ++i) {
        const std::string token = "TOKEN" + std::to_string(i);
        if (auto r = clickShownItem(run, token.c_str()); !r) return r;
        run.frames(2);
    }
    if (auto r = run.waitUntil("every token found", [&] { return room->AreTokensFound(); }); !r) return r;
    // The last token found hands over the token that never runs out, with no further click.
    if (auto r = run.waitUntil("the dryers' phase", [&] { return room->GetPhase() == CDryer::PHASE_DRYERS; }); !r) return r;
    // What the room says and the pick dialog of the token, each closed as it comes.
    for (int i = 0; i < 100 && !inInventory(run, "#N_TOKEN"); ++i) {
        if (auto r = closePickDialog(run); !r) return r;
        if (auto r = closeMessage(run); !r) return r;
    }
    // No walk is longer than across the view.
    const aRect& view = room->GetViewRect();
    const int walk = std::max(400, framesToWalk(static_cast<float>(view.width + view.height), room->GetPersonage().speed));
    if (auto r = run.waitUntil("the token carried", [&] { return inInventory(run, "#N_TOKEN"); }); !r) return r;
    if (auto r = closeMessage(run); !r) return r;
    if (room->GetDryers().empty()) return ::testing::AssertionFailure() << "the laundry has no dryers to run";
    for (const auto& dryer : room->GetDryers()) {
        if (dryer->mainItem == nullptr) {
            return ::testing::AssertionFailure() << "dryer " << dryer->number << " has no item to drop the token on";
        }
        if (auto r = run.waitUntil("the personage standing", [&] {
                return room->GetPersonage().state == CDryer::PERS_IDLE && !room->IsBusy() && inInventory(run, "#N_TOKEN");
            }, walk);
            !r) {
            return r;
        }
        if (auto r = takeFromInventory(run, "#N_TOKEN"); !r) return r;
        const aRect at = drawnRect(*dryer->mainItem);
        run.clickAt(at.x + at.width / 2, at.y + at.height / 2);
        if (auto r = run.waitUntil("the dryer running", [&] { return dryer->state == cDryerUnit::RUNNING; }, walk); !r) return r;
    }
    return run.waitUntil("the short circuits", [&] { return room->IsDone(); }, 600);
}

::testing::AssertionResult laundryWon(PlaythroughDriver& run) {
    auto* room = roomAs<CDryer>(run);
    if (room == nullptr || !room->IsDone()) return ::testing::AssertionFailure() << "not done";
    if (auto r = labelled(run, "PUZZLE_COMPLETE"); !r) return r;
    if (room->GetDryers().empty()) return ::testing::AssertionFailure() << "the laundry has no dryers";
    for (const auto& dryer : room->GetDryers()) {
        if (dryer->brokenItem == nullptr || !dryer->brokenItem->IsVisible()) return ::testing::AssertionFailure() << "a dryer stands whole";
    }
    if (inInventory(run, "#N_TOKEN") || room->GetCursorItem() != nullptr) {
        return ::testing::AssertionFailure() << "the token is still carried";
    }
    return solveGone(run);
}

// A room's moves, after the texts it shows at its entry were checked to fit their boxes.
std::function<::testing::AssertionResult(PlaythroughDriver&)> fitting(::testing::AssertionResult (*moves)(PlaythroughDriver&)) {
    return [moves](PlaythroughDriver& run) {
        if (auto r = textsFit(run); !r) return r << "(at the entry)";
        return moves(run);
    };
}

}  // namespace

const std::vector<HandPlayedRoom>& handPlayedLockers() {
    static const std::vector<HandPlayedRoom> rows = {
        {"Plaque_LockerNumber", "LockerNumber", {}, fitting(playLockers), lockersWon},
        {"Plaque_SelectNames", "SelectNames", {}, fitting(playNames), namesWon},
        {"Plaque_MorseQuestionAnagram", "MorseQuestionAnagram", {"BOOK_FOTO"}, fitting(playAnagram), anagramWon},
        {"Plaque_PickingLock", "PickingLock", {}, fitting(playLock), lockWon},
        {"Plaque_UnlockingTrunk", "UnlockingTrunk", {"KEYPART_1", "KEYPART_2"}, fitting(playTrunk), trunkWon},
        {"Plaque_BlueBombardier", "BlueBombardier", {}, fitting(playPond), pondWon},
        {"Plaque_RestoreName", "RestoreName", {"MARKER", "ERASER"}, fitting(playName), nameWon},
        {"Plaque_Dryer", "Dryer", {}, fitting(playLaundry), laundryWon},
    };
    return rows;
}

}  // namespace playthrough
