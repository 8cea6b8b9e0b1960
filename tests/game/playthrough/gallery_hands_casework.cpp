// The casework rooms of the gallery played by hand: the cipher, the two case tables, the secret
// drawer, the ball baskets, the ivy wall and the shredded note.

#include <cmath>
#include <map>
#include <utility>
#include <string>

#include "Investigation/CSpyMain.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/Puzzles/Decipher.h"
#include "Rooms/Puzzles/IvyWall.h"
#include "Rooms/Puzzles/MakeCase.h"
#include "Rooms/Puzzles/SecretDrawer.h"
#include "Rooms/Puzzles/ShredderSwap.h"
#include "Rooms/Puzzles/SortBalls.h"
#include "gallery_by_hand.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "playthrough_steps.h"
#include "screen_reading_b.h"

namespace playthrough {

namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// Shorthand for the investigation object; the drawer and basket steps use it to see whether a
// message is up.
CInvestigation& investigation(PlaythroughDriver& run) { return spyMain(run).GetInvestigation(); }

// Reads as "not carried" when no personage is current, so callers cannot tell that case from an
// empty inventory.
bool inInventory(PlaythroughDriver& run, const char* name) {
    CPersonage* personage = currentPersonage(run);
    return personage != nullptr && personage->GetInventory().HasItem(name);
}

// Integer division picks the centre: a rect at x=100 with width 41 is clicked at x=120.
void clickCentre(PlaythroughDriver& run, const aRect& r) { run.clickAt(r.x + r.width / 2, r.y + r.height / 2); }

// The win as the panel shows it: no Solve offered, nothing on the mouse, the room not solved by Solve.
AssertionResult wonByPlay(PlaythroughDriver& run) {
    // The checks run in order and the first one that fails is reported, so a room with no current
    // room never reaches the Solve or mouse checks.
    const CRoomBase* room = run.currentRoom();
    if (room == nullptr) return AssertionFailure() << "no room";
    if (run.isShown("SolveBtnPanel")) return AssertionFailure() << room->GetName() << " still offers Solve";
    if (room->GetCursorItem() != nullptr) return AssertionFailure() << "something is left on the mouse";
    // A count of zero means the Solve button was never used, so the win came from play alone.
    if (room->GetSolveCount() != 0) return AssertionFailure() << "solved by Solve";
    // The notepad keeps the room's task at its top.
    const CPersonage* personage = currentPersonage(run);
    // The heading widget's path is built from the current personage's name.
    const std::string heading = "PersonagesNotepads/" + (personage != nullptr ? personage->GetName() : "") + "/text2";
    if (widgetText(run, heading.c_str()).empty()) return AssertionFailure() << "no task heading in the notepad";
    return AssertionSuccess();
}

// ---- the cipher: each tile picked up from the table and tried over the numbers of the key table
// in turn until it turns grey there (a wrong one stays movable in its slot)

AssertionResult playDecipher(PlaythroughDriver& run) {
    auto* room = roomAs<Decipher>(run);
    if (room == nullptr) return AssertionFailure() << "not the cipher";
    const std::vector<aRect>& slots = room->GetSlots();
    // The tile lying in a slot of the key table, or null.
    const auto inSlot = [&](std::size_t k) -> const CSpyItem* {
        // Only tiles whose item is shown count, and the position is rounded before comparing with
        // the slot's corner: a tile at (120.4, 80.6) lies in a slot at (120, 81).
        for (const auto& tile : room->GetTiles()) {
            const CSpyItem* item = tile->item;
            if (item == nullptr || run.shownItem(item->GetKeyRef().GetItemName()) == nullptr) continue;
            const aVector2 p = item->GetPos();
            if (std::lround(p.x) == slots[k].x && std::lround(p.y) == slots[k].y) return item;
        }
        return nullptr;
    };
    // The map is keyed by the tile actually held, so a tile taken again resumes at the slot after
    // its last wrong try.
    std::map<const CSpyItem*, std::size_t> nextSlot;  // per tile the first slot it has not tried
    // Each of n tiles tries at most n slots, so n² passes bound the search: five slots give at
    // most 26 passes. The loop stops early once the room is solved.
    for (std::size_t tries = 0; tries <= slots.size() * slots.size() && !room->IsSolved(); ++tries) {
        // A tile that went into a wrong slot is taken again first, else a loose one.
        const CSpyItem* pick = nullptr;
        // A tile that turned grey is locked, so an unlocked tile found lying in a slot is a wrong
        // one; the first such slot in order is taken again.
        for (std::size_t k = 0; k < slots.size() && pick == nullptr; ++k) {
            const CSpyItem* there = inSlot(k);
            if (there != nullptr && !lockedLook(*there)) pick = there;
        }
        // This pass fills the pick only if the slot pass found nothing, and then takes the first
        // shown, unlocked tile in the room's order.
        for (const auto& tile : room->GetTiles()) {
            const CSpyItem* item = tile->item;
            if (pick == nullptr && item != nullptr && !lockedLook(*item) && run.shownItem(item->GetKeyRef().GetItemName()) != nullptr) {
                pick = item;
            }
        }
        // Nothing movable while the room is unsolved means play cannot go on.
        if (pick == nullptr) return AssertionFailure() << "no loose tile left, the cipher unsolved";
        // The top tile of a pile comes up: the one on the mouse is tried.
        clickCentre(run, drawnRect(*pick));
        // A failed wait returns its own failure, so the step ends with the wait's description.
        if (auto r = run.waitUntil("a tile in hand", [&] { return room->GetCursorItem() != nullptr; }); !r) return r;
        // The held tile may differ from the one clicked when tiles pile up, so the slot counter is
        // looked up for the held tile.
        const CSpyItem* held = room->GetCursorItem();
        std::size_t& k = nextSlot[held];
        while (k < slots.size() && inSlot(k) != nullptr) ++k;
        // Slots already holding a tile are skipped. Running past the last slot means this tile has
        // been tried everywhere free without locking.
        if (k >= slots.size()) return AssertionFailure() << held->GetKeyRef().GetItemName() << " turned grey in no slot";
        // The counter is advanced here, so a wrong slot is never tried twice by the same tile.
        clickCentre(run, slots[k++]);
        // The mouse must be empty before the next pick, or the next click would land with a tile
        // still in hand.
        if (auto r = run.waitUntil("the tile laid", [&] { return room->GetCursorItem() == nullptr; }); !r) return r;
    }
    return AssertionSuccess();
}

AssertionResult decipherWon(PlaythroughDriver& run) {
    auto* room = roomAs<Decipher>(run);
    if (room == nullptr || !room->IsSolved()) return AssertionFailure() << "the cipher is not solved";
    if (run.shownItem("WIN") == nullptr) return AssertionFailure() << "no win plate";
    // Every key's code must map to that key's letter in the assignments. A code that is missing,
    // or mapped to another letter, fails the win.
    for (const auto& key : room->GetKeys()) {
        const auto it = room->GetAssignments().find(key->code);
        if (it == room->GetAssignments().end() || it->second != key->letter) return AssertionFailure() << "a key unplaced";
    }
    return wonByPlay(run);
}

// ---- the case tables: each piece of evidence taken from the inventory onto the table

AssertionResult layTheCase(PlaythroughDriver& run, const std::string& name, std::initializer_list<const char*> evidence) {
    // Pieces are laid in the order given, and each one is fully settled before the next is taken.
    auto* room = roomAs<CMakeCase>(run);
    if (room == nullptr) return AssertionFailure() << "not a case table";
    for (const char* piece : evidence) {
        if (auto r = takeFromInventory(run, piece); !r) return r;
        // The table below its cards.
        const CSpyItem* table = run.shownItem("#N_TABLE");
        if (table == nullptr) return AssertionFailure() << "no table";
        const aRect r = drawnRect(*table);
        // The aim point is centred and 15 pixels above the table's bottom edge, below the cards: a
        // table at y=200 with height 300 is clicked at y=485. The pointer is moved there first,
        // then clicked at the same point.
        run.moveTo(r.x + r.width / 2, r.y + r.height - 15);
        run.clickAt(r.x + r.width / 2, r.y + r.height - 15);
        // The piece counts as laid once the mouse is empty.
        if (auto res = run.waitUntil(std::string(piece) + " laid", [&] { return room->GetCursorItem() == nullptr; }); !res) {
            return res;
        }
        // The room is brought back to play after the drop, and again once the picks have drained,
        // before the next piece is taken.
        if (auto res = backToPlay(run, name); !res) return res;
        // What the drop handed out flies into the inventory before the next piece is taken.
        if (auto res = run.waitUntil("the statements and clues in the inventory",
                                     [&] { return room->GetPendingPicks().empty() && room->GetPickedItem() == nullptr; });
            !res) {
            return res;
        }
        if (auto res = backToPlay(run, name); !res) return res;
    }
    // The case closes only after the last piece, so the win is awaited once, after the loop.
    return run.waitUntil("the case closed", [&] { return room->IsWon(); });
}

// The cards named here are checked for presence only, so their order does not matter.
AssertionResult caseWon(PlaythroughDriver& run, std::initializer_list<const char*> cards) {
    auto* room = roomAs<CMakeCase>(run);
    if (room == nullptr || !room->IsWon()) return AssertionFailure() << "the case is not closed";
    if (run.shownItem("WINPUZZLE") == nullptr) return AssertionFailure() << "no closing banner";
    for (const char* card : cards) {
        if (run.shownItem(card) == nullptr) return AssertionFailure() << card << " not on the table";
    }
    for (const auto& [key, table] : room->GetEvidenceMap()) {
        // The item name is the part after the first colon: key "a:b" gives "b". With no colon,
        // find returns npos, npos+1 wraps to 0, and the whole key is used.
        const std::string item = key.substr(key.find(':') + 1);
        // Every piece of evidence must have left the inventory once the case is laid.
        if (inInventory(run, item.c_str())) return AssertionFailure() << item << " still in the inventory";
    }
    return wonByPlay(run);
}

// ---- the secret drawer: the three finds, the plate, the panels in order, then the wrench

AssertionResult playSecretDrawer(PlaythroughDriver& run) {
    auto* room = roomAs<SecretDrawer>(run);
    if (room == nullptr) return AssertionFailure() << "not the drawer";
    // Play is restored both before and after each click, so a message or animation left by one
    // click does not swallow the next.
    const auto clickAndSettle = [&](const char* name) -> AssertionResult {
        if (auto r = backToPlay(run, "SecretDrawer"); !r) return r;
        if (auto r = clickShownItem(run, name); !r) return r;
        return backToPlay(run, "SecretDrawer");
    };
    // Each find must vanish from the shown items before the next one is clicked.
    for (const char* find : {"BUTTON", "THIMBLE", "PENCIL"}) {
        if (auto r = clickAndSettle(find); !r) return r;
        if (auto r = run.waitUntil(std::string(find) + " found", [&] { return run.shownItem(find) == nullptr; }); !r) return r;
    }
    // The plate is clicked only after the search has ended.
    if (auto r = run.waitUntil("the search over", [&] { return room->IsSearchEnded(); }); !r) return r;
    if (auto r = clickAndSettle("FINGER_HOLE"); !r) return r;
    if (!room->IsFingerHoleClicked()) return AssertionFailure() << "the plate did not come loose";
    // The panels are clicked in this fixed order.
    for (const char* panel : {"ROS1", "ROS2", "ROS3", "ROS4"}) {
        if (auto r = clickAndSettle(panel); !r) return r;
    }
    if (!room->AreAllPanelsMoved()) return AssertionFailure() << "the panels did not all slide";
    // This wait gets a longer limit of 1500. Messages that come up meanwhile are closed inside the
    // check, so the panels and the falling plate can finish.
    if (auto r = run.waitUntil("the panels aside", [&] {
            if (investigation(run).IsMessageVisible()) (void)closeMessage(run);
            return room->GetRosMoves().empty() && room->IsFingerHoleFallen();
        }, 1500);
        !r) {
        return r;
    }
    if (auto r = backToPlay(run, "SecretDrawer"); !r) return r;
    if (auto r = clickShownItem(run, "WRENCH"); !r) return r;
    // The wrench must be on the mouse before the hole is clicked.
    if (auto r = run.waitUntil("the wrench in hand", [&] { return carrying(run, "WRENCH"); }); !r) return r;
    const CSpyItem* hole = run.shownItem("HOLE");
    if (hole == nullptr) return AssertionFailure() << "no hole";
    const aRect r = drawnRect(*hole);
    // The pointer is moved to the hole's centre before the click, as on the case table.
    run.moveTo(r.x + r.width / 2, r.y + r.height / 2);
    run.clickAt(r.x + r.width / 2, r.y + r.height / 2);
    return run.waitUntil("the drawer open", [&] { return room->IsSolved(); });
}

AssertionResult secretDrawerWon(PlaythroughDriver& run) {
    auto* room = roomAs<SecretDrawer>(run);
    if (room == nullptr || !room->IsSolved()) return AssertionFailure() << "the drawer is shut";
    // A solved room also needs its win item present and visible.
    if (room->GetWinItem() == nullptr || !room->GetWinItem()->IsVisible()) return AssertionFailure() << "no open drawer";
    return wonByPlay(run);
}

// ---- the baskets: each ball, as it waits, clicked into the basket of its kind

AssertionResult playSortBalls(PlaythroughDriver& run) {
    auto* room = roomAs<SortBalls>(run);
    if (room == nullptr) return AssertionFailure() << "not the baskets";
    // Each ball's look and its basket, as the hint tells them: basketballs left, footballs up,
    // rugby balls right, and the bloody ball into the red basket below.
    static const std::pair<const char*, const char*> kBaskets[] = {{"#H_BASKET_BALL_APPEAR", "LEFT"},
                                                                    {"#H_SOCCER_BALL_APPEAR", "UP"},
                                                                    {"#H_FOOTBALL_BALL_APPEAR", "RIGHT"},
                                                                    {"#H_BLOODY_BALL_APPEAR", "DOWN"}};
    // The loop is capped at 3000 passes. Each pass either advances one frame or clicks a basket.
    for (int f = 0; f < 3000 && !room->IsSolved(); ++f) {
        if (investigation(run).IsMessageVisible()) break;  // the win's
        // A ball that has come up and stands still waits for its basket.
        const char* basket = nullptr;
        const CSpyItem* ball = nullptr;
        // All four looks are scanned, so when several balls stand still, the last one in the
        // table's order is the one served.
        for (const auto& [look, into] : kBaskets) {
            const CSpyItem* shown = run.shownItem(look);
            if (shown != nullptr && !shown->IsAnimPlaying()) {
                ball = shown;
                basket = into;
            }
        }
        // With no ball waiting, or its basket not shown, one frame is run and the scan repeats.
        if (ball == nullptr || run.shownItem(basket) == nullptr) {
            run.frame();
            continue;
        }
        if (auto r = clickShownItem(run, basket); !r) return r;
        // It flies off (or leaves): its look goes or moves.
        if (auto r = run.waitUntil("the ball on its way", [&] { return !ball->IsVisible() || ball->IsAnimPlaying(); }, 60); !r) {
            return r;
        }
    }
    // The final wait covers the ball still flying when the loop ended.
    return run.waitUntil("the bloody ball in its basket", [&] { return room->IsSolved(); });
}

AssertionResult sortBallsWon(PlaythroughDriver& run) {
    auto* room = roomAs<SortBalls>(run);
    if (room == nullptr || !room->IsSolved()) return AssertionFailure() << "the balls are not sorted";
    // The win's message must still be up, matching the loop's exit when a message shows.
    if (!investigation(run).IsMessageVisible()) return AssertionFailure() << "no message of the win";
    return wonByPlay(run);
}

// ---- the ivy wall: the hub's pipe taken from the inventory and blown at every leaf

AssertionResult playIvyWall(PlaythroughDriver& run) {
    auto* room = roomAs<CIvyWall>(run);
    if (room == nullptr) return AssertionFailure() << "not the wall";
    // The pipe is taken once and stays in hand for all six leaves.
    if (auto r = takeFromInventory(run, "PIPE"); !r) return r;
    for (int n = 1; n <= 6; ++n) {
        const std::string leaf = "LEAF_" + std::to_string(n);
        if (auto r = clickShownItem(run, leaf.c_str()); !r) return r;
        // Each leaf must be gone before the next one is blown.
        if (auto r = run.waitUntil(leaf + " blown away", [&] { return run.shownItem(leaf) == nullptr; }); !r) return r;
    }
    return run.waitUntil("the sign clear", [&] { return room->IsComplete(); });
}

AssertionResult ivyWallWon(PlaythroughDriver& run) {
    auto* room = roomAs<CIvyWall>(run);
    if (room == nullptr || !room->IsComplete()) return AssertionFailure() << "the wall is not cleared";
    // Both the completion plate and the full-leaves item must show.
    if (run.shownItem("PUZZLE_COMPLITE") == nullptr || run.shownItem("LEAFS_ALL") == nullptr) {
        return AssertionFailure() << "the clear sign does not show";
    }
    // The pipe must have left the inventory when the wall is cleared.
    if (inInventory(run, "PIPE")) return AssertionFailure() << "the pipe is still carried";
    return wonByPlay(run);
}

// ---- the shredded note: each strip swapped with the one lying where it belongs

AssertionResult playShredderSwap(PlaythroughDriver& run) {
    auto* room = roomAs<ShredderSwap>(run);
    if (room == nullptr) return AssertionFailure() << "not the shredded note";
    // The strips are read only once nothing is moving, so their positions are settled.
    if (auto r = run.waitUntil("the strips still", [&] { return room->GetMoves().empty(); }); !r) return r;
    // The list is rebuilt on each call and holds only strips that are shown.
    const auto strips = [&] {
        std::vector<CSpyItem*> shown;
        for (CSpyItem* strip : room->GetStrips()) {
            if (run.shownItem(strip->GetKeyRef().GetItemName()) != nullptr) shown.push_back(strip);
        }
        return shown;
    };
    // One swap is four steps: choose a, see it selected, click b, see the selection clear. It then
    // waits for the moves to end, so the next swap reads settled strips.
    const auto swap = [&](CSpyItem& a, CSpyItem& b) -> AssertionResult {
        clickCentre(run, drawnRect(a));
        if (auto r = run.waitUntil("a strip chosen", [&] { return room->GetSelected() == &a; }); !r) return r;
        clickCentre(run, drawnRect(b));
        if (auto r = run.waitUntil("the strips set off", [&] { return room->GetSelected() == nullptr; }); !r) return r;
        return run.waitUntil("the strips still", [&] { return room->GetMoves().empty(); });
    };
    // The bound handed on is the square of all strips, shown or not: six strips give 36.
    const int n = static_cast<int>(room->GetStrips().size());
    if (auto r = swapUntilEachLocks(strips, swap, n * n); !r) return r;
    // Solved alone is not enough; the last swap's strips must have stopped moving too.
    return run.waitUntil("the note whole", [&] { return room->IsSolved() && room->GetMoves().empty(); });
}

AssertionResult shredderSwapWon(PlaythroughDriver& run) {
    auto* room = roomAs<ShredderSwap>(run);
    if (room == nullptr || !room->IsSolved()) return AssertionFailure() << "the note is not whole";
    if (run.shownItem("WIN_NOTE") == nullptr) return AssertionFailure() << "no whole note";
    for (const CSpyItem* strip : room->GetStrips()) {
        // Every strip must be disabled, since a disabled strip is a locked one.
        if (!strip->IsDisabled()) return AssertionFailure() << "a strip is not locked";
    }
    // SHRED_1 to SHRED_6 must all have left the inventory.
    for (int n = 1; n <= 6; ++n) {
        const std::string shred = "SHRED_" + std::to_string(n);
        if (inInventory(run, shred.c_str())) return AssertionFailure() << shred << " still in the inventory";
    }
    return wonByPlay(run);
}

}  // namespace

// The table is built once, on the first call, and a reference to it is returned after that. Its
// third field names the pieces each room deals with: the pipe taken from the inventory, and the
// shreds that must leave it.
const std::vector<HandPlayedRoom>& handPlayedCasework() {
    static const std::vector<HandPlayedRoom> rows = {
        {"Plaque_Decipher", "Decipher", {}, playDecipher, decipherWon},
        {"Plaque_MakeCaseSheriff", "MakeCaseSheriff", {},
         [](PlaythroughDriver& run) {
             // The evidence names carry the EV_ prefix as taken from the inventory. The cards the
             // win looks for are the same pieces without it.
             return layTheCase(run, "MakeCaseSheriff", {"EV_BOTTLE", "EV_PHONE", "EV_LETTER", "EV_PHOTO", "EV_REPORT"});
         },
         [](PlaythroughDriver& run) { return caseWon(run, {"REPORT", "BOTTLE", "PHONE", "LETTER", "PHOTO"}); }},
        {"Plaque_MakeCaseTarrow", "MakeCaseTarrow", {},
         [](PlaythroughDriver& run) {
             return layTheCase(run, "MakeCaseTarrow", {"EV_NOTE", "EV_MAGAZINE", "EV_NEWSPAPER", "EV_MSG", "EV_SWEATSHIRT"});
         },
         [](PlaythroughDriver& run) { return caseWon(run, {"SWEATSHIRT", "MAGAZINE", "NOTE", "NEWSPAPER", "MSG"}); }},
        {"Plaque_SecretDrawer", "SecretDrawer", {}, playSecretDrawer, secretDrawerWon},
        {"Plaque_SortBalls", "SortBalls", {}, playSortBalls, sortBallsWon},
        {"Plaque_IvyWall", "IvyWall", {"PIPE"}, playIvyWall, ivyWallWon},
        {"Plaque_ShredderSwap", "ShredderSwap", {"SHRED_1", "SHRED_2", "SHRED_3", "SHRED_4", "SHRED_5", "SHRED_6"},
         playShredderSwap, shredderSwapWon},
    };
    // The returned reference is to a function-local static, so it stays valid after the call.
    return rows;
}

}  // namespace playthrough
