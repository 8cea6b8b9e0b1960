// The barracks' rooms of the gallery played by hand: the bunks' photos, the commander's flying
// papers, the two microfiche tables, the torn blue paper, the two laboratories and the video tapes.

#include <cmath>
#include <string>

#include "Investigation/CInvestigation.h"
#include "Dialogs/CDialogSpyGamePanel.h"
#include "Dialogs/CInGameInterface.h"
#include "Investigation/CSpyMain.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/Puzzles/BloodTyping.h"
#include "Rooms/Puzzles/CommanderOffice.h"
#include "Rooms/Puzzles/JigsawBluePaper.h"
#include "Rooms/Puzzles/Microfiche.h"
#include "Rooms/Puzzles/PresidioBarrack4_Bunks.h"
#include "Rooms/Puzzles/VideoPuzzle.h"
#include "gallery_by_hand.h"
#include "items/CSpyItem.h"
#include "playthrough_steps.h"

namespace playthrough {

namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

int centreX(const CSpyItem& item) { return static_cast<int>(item.GetPos().x) + static_cast<int>(item.GetWidth()) / 2; }
int centreY(const CSpyItem& item) { return static_cast<int>(item.GetPos().y) + static_cast<int>(item.GetHeight()) / 2; }

// A click on a shown item, then a frame for the room to take it.
AssertionResult press(PlaythroughDriver& run, const char* item) {
    if (auto r = clickShownItem(run, item); !r) return r;
    run.frames(1);
    return AssertionSuccess();
}

// A digit's button pressed until the digit shows `wanted`; a digit has ten values, so a digit that
// has not come round after ten presses never will.
AssertionResult setDigit(PlaythroughDriver& run, const CVideoPuzzle& video, std::size_t digit, const char* button,
                         int wanted) {
    for (int presses = 0; presses < 10; ++presses) {
        if (video.GetDigits()[digit] == wanted) return AssertionSuccess();
        if (auto r = press(run, button); !r) return r;
    }
    if (video.GetDigits()[digit] == wanted) return AssertionSuccess();
    return AssertionFailure() << "digit " << digit << " shows " << video.GetDigits()[digit] << " after ten presses of "
                              << button << ", not " << wanted;
}

// The pointer brought over a point and left there a few frames (what the room draws under it
// follows), then a click.
void pointAndClick(PlaythroughDriver& run, int x, int y) {
    run.moveTo(x, y);
    run.frames(2);
    run.clickAt(x, y);
}

bool inInventory(PlaythroughDriver& run, const char* name) {
    CPersonage* personage = currentPersonage(run);
    return personage != nullptr && personage->GetInventory().HasItem(name);
}

// ---- the barrack: the fourth bunk's close-up, its three photos matched

AssertionResult matchTheBunksPhotos(PlaythroughDriver& run) {
    if (auto r = enterByItem(run, "BUNK_4", "PresidioBarrack4_Bunks"); !r) return r;
    if (auto r = playOnClosingTips(run, "PresidioBarrack4_Bunks"); !r) return r;
    auto* bunks = roomAs<CPresidioBarrack4_Bunks>(run);
    if (bunks == nullptr) return AssertionFailure() << "not in the bunks";
    keepScreen(run, "PresidioBarrack4_Bunks_hand_entry");
    // The watch lies under the pillow.
    if (auto r = press(run, "BUNK4_PILLOW_DOWN"); !r) return r;
    if (auto r = run.waitUntil("the pillow lifted", [&] { return bunks->GetFader().GetCount() == 0; }); !r) return r;
    for (const char* thing : {"BUNK4_WATCH", "BUNK4_LETTER", "BUNK4_KEY"}) {
        if (auto r = press(run, thing); !r) return r;
        if (bunks->GetPickedItemOfBunk() == nullptr || !bunks->GetPickedItemOfBunk()->IsNamed(thing)) {
            return AssertionFailure() << thing << " not picked";
        }
        run.frames(2);
        if (std::string(thing) == "BUNK4_WATCH") keepScreen(run, "PresidioBarrack4_Bunks_hand_check");
        if (auto r = press(run, "CHECK"); !r) return r;
        if (auto r = closeMessage(run); !r) return r;
    }
    return AssertionSuccess();
}

AssertionResult bunksDone(PlaythroughDriver& run) {
    auto* bunks = roomAs<CPresidioBarrack4_Bunks>(run);
    if (bunks == nullptr) return AssertionFailure() << "not in the bunks";
    if (!bunks->IsDone()) return AssertionFailure() << "photo " << bunks->GetCurrentPhoto() << " still open";
    if (run.shownItem("PUZZLE_COMPLETE") == nullptr) return AssertionFailure() << "no completion shown";
    return solveGone(run);
}

// ---- the commander's office: the fuse board's switches cut the power, the order is picked

AssertionResult clickSwitch(PlaythroughDriver& run, int n) {
    const std::string off = "SW_" + std::to_string(n), on = off + "_ON";
    return press(run, (run.shownItem(on) != nullptr ? on : off).c_str());
}

AssertionResult cutThePowerAndPickTheOrder(PlaythroughDriver& run) {
    auto* office = roomAs<CCommanderOffice>(run);
    if (office == nullptr) return AssertionFailure() << "not in the office";
    if (auto r = press(run, "ELECTRO_CONTROL"); !r) return r;
    if (!office->GetPanel().IsOpen()) return AssertionFailure() << "the fuse board did not open";
    for (int n : {1, 3}) {
        if (auto r = clickSwitch(run, n); !r) return r;
    }
    if (!office->GetPanel().IsSolved()) return AssertionFailure() << "the power is still on";
    if (auto r = run.waitUntil("the papers landed", [&] { return office->GetPhase() == CCommanderOffice::PHASE_LANDED; }, 1500);
        !r) {
        return r;
    }
    return pickShownItem(run, "PAPER_BIT_3");
}

AssertionResult orderInHand(PlaythroughDriver& run) {
    auto* office = roomAs<CCommanderOffice>(run);
    if (office == nullptr) return AssertionFailure() << "not in the office";
    if (run.shownItem("PAPER_BIT_3") != nullptr) return AssertionFailure() << "the order still lies there";
    if (!office->GetPanel().IsSolved()) return AssertionFailure() << "the power is on";
    return solveGone(run);
}

// ---- the microfiche tables: tiles sorted by swaps, the search typed, the films projected

// The tile now lying over the home slot of `tile`, or null.
CSpyItem* tileAtHomeOf(Microfiche& fiche, const CSpyItem* tile) {
    const aVector2 home = fiche.HomeOf(tile);
    for (CSpyItem* t : fiche.GetTiles()) {
        if (!t->IsDisabled() && t->GetPos().x == home.x && t->GetPos().y == home.y) return t;
    }
    return nullptr;
}

AssertionResult clickTile(PlaythroughDriver& run, const CSpyItem& tile) {
    const aRect r = drawnRect(tile);
    run.clickAt(r.x + r.width / 2, r.y + r.height / 2);
    run.frames(1);
    return AssertionSuccess();
}

// Each tile not at home clicked, then the tile lying on its home: they swap.
AssertionResult sortTheTiles(PlaythroughDriver& run, Microfiche& fiche) {
    for (int guard = 0; guard < 20 && !fiche.IsTableSorted(); ++guard) {
        run.frames(5);
        CSpyItem* a = nullptr;
        for (CSpyItem* t : fiche.GetTiles()) {
            if (!t->IsDisabled()) {
                a = t;
                break;
            }
        }
        if (a == nullptr) break;
        CSpyItem* b = tileAtHomeOf(fiche, a);
        if (b == nullptr) return AssertionFailure() << "no tile lies on the home of " << a->GetKeyRef().GetItemName();
        clickTile(run, *a);
        clickTile(run, *b);
    }
    if (!fiche.IsTableSorted()) return AssertionFailure() << "the table is not sorted";
    return closeMessage(run);
}

// Words typed into the boxes, one each, then Enter.
AssertionResult search(PlaythroughDriver& run, Microfiche& fiche, std::initializer_list<const char16_t*> words) {
    int n = 1;
    for (const char16_t* w : words) {
        if (auto r = press(run, ("EDITBOX" + std::to_string(n++)).c_str()); !r) return r;
        if (auto r = run.typeText(w); !r) return r;
    }
    run.pressKey(kEnter);
    run.frames(2);
    if (!fiche.IsAnswerAccepted()) return AssertionFailure() << "the search found nothing";
    return closeMessage(run);
}

// A film picked from its slot, put on the projector; unless it wins, taken back from the screen
// and put in its slot, and its report picked up.
AssertionResult viewFilm(PlaythroughDriver& run, Microfiche& fiche, int k) {
    const std::string film = "FILM" + std::to_string(k);
    if (auto r = press(run, film.c_str()); !r) return r;
    if (!carrying(run, film.c_str())) return AssertionFailure() << film << " not on the mouse";
    if (auto r = press(run, "PROECTOR"); !r) return r;
    if (fiche.GetProjectedFilm() != k - 1) return AssertionFailure() << film << " not projected";
    if (auto r = closeMessage(run); !r) return r;
    if (fiche.IsWon()) return AssertionSuccess();
    // The screen's lower left corner, which the year text and the picture leave free.
    const aRect screen = drawnRect(*fiche.GetTargetItem());
    run.clickAt(screen.x + 10, screen.y + screen.height - 8);
    if (!carrying(run, film.c_str())) return AssertionFailure() << film << " not taken back";
    CSpyItem* held = run.currentRoom()->GetCursorItem();
    const aVector2 home = fiche.HomeOf(held);
    pointAndClick(run, static_cast<int>(home.x) + 5, static_cast<int>(home.y) + 5);
    if (run.currentRoom()->GetCursorItem() != nullptr) return AssertionFailure() << film << " not put back";
    return pickShownItem(run, ("FINAL" + std::to_string(k)).c_str());
}

AssertionResult playTheFiche(PlaythroughDriver& run, bool notes) {
    auto* fiche = roomAs<Microfiche>(run);
    if (fiche == nullptr) return AssertionFailure() << "not at the microfiche";
    if (auto r = sortTheTiles(run, *fiche); !r) return r;
    if (auto r = notes ? search(run, *fiche, {u"harbour", u"lighthouse"})
                       : search(run, *fiche, {u"harbour", u"lighthouse", u"keeper", u"storm"});
        !r) {
        return r;
    }
    for (int k : {1, 2}) {
        if (auto r = viewFilm(run, *fiche, k); !r) return r;
    }
    if (auto r = run.waitUntil("the second search", [&] { return fiche->IsSecondPhase(); }); !r) return r;
    if (auto r = search(run, *fiche, {u"wreck"}); !r) return r;
    for (int k : {3, 4}) {
        if (auto r = viewFilm(run, *fiche, k); !r) return r;
    }
    // The last film's report, shown by the winning projection.
    return pickShownItem(run, "FINAL4");
}

AssertionResult ficheWon(PlaythroughDriver& run) {
    auto* fiche = roomAs<Microfiche>(run);
    if (fiche == nullptr) return AssertionFailure() << "not at the microfiche";
    if (!fiche->IsWon()) return AssertionFailure() << "not won";
    if (run.shownItem("CASE_FOUND") == nullptr) return AssertionFailure() << "the case is not shown found";
    if (inInventory(run, "FICHE_BOX")) return AssertionFailure() << "the fiche box was not taken back";
    return solveGone(run);
}

// ---- the torn blue paper: each scrap from the strip laid on its place

int quarterTurns(const CSpyItem& piece) { return static_cast<int>(std::lround(piece.GetAngle() / 1.5707964f)) & 3; }

// Each scrap taken from the strip, turned upright by right clicks and put down on its place,
// where it locks.
AssertionResult layThePaper(PlaythroughDriver& run) {
    auto* paper = roomAs<JigsawBluePaper>(run);
    if (paper == nullptr) return AssertionFailure() << "not at the paper";
    for (CSpyItem* piece : paper->GetPieces()) {
        if (piece->IsLocked()) continue;
        const std::string scrap = paper->GetPairs().GetPairedName(piece->GetKeyRef().GetItemName());
        if (auto r = takeFromInventory(run, scrap.c_str()); !r) return r;
        const aVector2 t = paper->Target(piece);
        const int x = static_cast<int>(t.x) + piece->GetRoundedWidth() / 2;
        const int y = static_cast<int>(t.y) + piece->GetRoundedHeight() / 2;
        for (int turn = quarterTurns(*piece); turn != 0 && turn < 4; ++turn) run.rightClickAt(x, y);
        pointAndClick(run, x, y);
        if (!piece->IsLocked()) return AssertionFailure() << piece->GetKeyRef().GetItemName() << " not locked";
        run.frames(10);
    }
    return run.waitUntil("the paper whole", [&] { return paper->IsAssembled(); });
}

AssertionResult paperWhole(PlaythroughDriver& run) {
    auto* paper = roomAs<JigsawBluePaper>(run);
    if (paper == nullptr) return AssertionFailure() << "not at the paper";
    if (!paper->IsAssembled()) return AssertionFailure() << "not assembled";
    if (run.shownItem("ASSEMBLE_COMPLETE") == nullptr) return AssertionFailure() << "no completion shown";
    for (int n = 1; n <= 8; ++n) {
        if (inInventory(run, ("TORN_" + std::to_string(n)).c_str())) return AssertionFailure() << "TORN_" << n << " still carried";
    }
    return solveGone(run);
}

// ---- the laboratories: the pipette's sample, then each named bottle poured into the glass

AssertionResult placeSample(PlaythroughDriver& run, CBloodTyping& lab) {
    if (auto r = press(run, "PIPETKA"); !r) return r;
    if (!carrying(run, "PIPETKA_CUR")) return AssertionFailure() << "the pipette is not on the mouse";
    const CSpyItem* dish = run.shownItem("PETRA");
    if (dish == nullptr) return AssertionFailure() << "no dish";
    pointAndClick(run, centreX(*dish), centreY(*dish));
    if (!lab.IsPipetteFilled()) return AssertionFailure() << "the pipette is empty";
    const aRect& glass = lab.GetPipDropZone();
    pointAndClick(run, glass.x + glass.width / 2, glass.y + glass.height / 2);
    if (!lab.IsSamplePlaced()) return AssertionFailure() << "no sample placed";
    return run.waitUntil("the sample named", [&] { return !lab.GetSampleText().empty() && !lab.IsPouring() &&
                                                           run.currentRoom()->GetCursorItem() == nullptr; },
                         500);
}

const CBloodTyping::SBottle* bottleOf(CBloodTyping& lab, const std::u16string& text) {
    for (const auto& shelf : lab.GetShelves()) {
        for (const auto& b : shelf->bottles) {
            if (b.Text() == text) return &b;
        }
    }
    return nullptr;
}

// The named sample's bottle taken once it comes well inside the shelves.
AssertionResult takeSampleBottle(PlaythroughDriver& run, CBloodTyping& lab) {
    const aRect area = lab.GetShelfArea();
    const CSpyItem* target = nullptr;
    if (auto r = run.waitUntil("the sample's bottle in reach", [&] {
            const CBloodTyping::SBottle* b = bottleOf(lab, lab.GetSampleText());
            if (b == nullptr || !b->item->IsVisible()) return false;
            const float x = b->item->GetPos().x;
            target = b->item;
            return x > area.x + 20 && x + b->item->GetWidth() < area.x + area.width - 20;
        }, 2000);
        !r) {
        return r;
    }
    run.clickAt(centreX(*target), centreY(*target));
    if (!lab.IsHolding()) return AssertionFailure() << "no bottle taken";
    return AssertionSuccess();
}

AssertionResult pourTheSamples(PlaythroughDriver& run, CBloodTyping& lab, int stage) {
    for (int guard = 0; guard < 80 && lab.IsSamplePlaced() && !lab.IsFinished() && lab.GetStage() == stage; ++guard) {
        if (!(lab.IsHolding() && lab.GetHeldBottle().Text() == lab.GetSampleText())) {
            if (auto r = takeSampleBottle(run, lab); !r) return r;
        }
        const aRect& glass = lab.GetBottleDropZone();
        pointAndClick(run, glass.x + glass.width / 2, glass.y + glass.height / 2);
        if (auto r = run.waitUntil("the drop landed", [&] { return lab.GetDrops().empty(); }); !r) return r;
        if (stage == 0 && run.shownItem("FINISH_STAGE1") != nullptr) break;
    }
    return AssertionSuccess();
}

AssertionResult playTheLaboratory(PlaythroughDriver& run) {
    auto* lab = roomAs<CBloodTyping>(run);
    if (lab == nullptr) return AssertionFailure() << "not in the laboratory";
    if (auto r = placeSample(run, *lab); !r) return r;
    if (auto r = pourTheSamples(run, *lab, 0); !r) return r;
    if (lab->IsVariant()) return AssertionSuccess();
    // The first analysis done: the case's event, Quenna's request, starts the second.
    if (run.shownItem("FINISH_STAGE1") == nullptr) return AssertionFailure() << "the first analysis is not done";
    if (auto r = run.waitUntil("Quenna's request", [&] {
            return inInvestigationState(run, CInvestigation::STATE_EVENT_FOR_ITEM);
        });
        !r) {
        return r;
    }
    run.frames(10);
    keepScreen(run, "BloodTyping_hand_request");
    if (auto r = run.clickWidget("EventForItem/Continue"); !r) return r;
    if (auto r = run.waitUntil("the second analysis started", [&] { return lab->GetStage() == 1; }); !r) return r;
    if (auto r = playOnClosingTips(run, "BloodTyping"); !r) return r;
    if (auto r = placeSample(run, *lab); !r) return r;
    return pourTheSamples(run, *lab, 1);
}

AssertionResult laboratoryDone(PlaythroughDriver& run) {
    auto* lab = roomAs<CBloodTyping>(run);
    if (lab == nullptr) return AssertionFailure() << "not in the laboratory";
    if (!lab->IsFinished()) return AssertionFailure() << "not finished, stage " << lab->GetStage();
    const char* end = lab->IsVariant() ? "FINISH_PUZZLE_INV3" : "FINISH_STAGE2";
    if (run.shownItem(end) == nullptr) return AssertionFailure() << end << " not shown";
    if (lab->IsHolding() || lab->IsConveyorOn()) return AssertionFailure() << "a bottle held or the conveyor on";
    return solveGone(run);
}

// ---- the video tapes: the tape of the task into the recorder, the minutes set, play, zoom, print

bool groupsAtRest(const CVideoPuzzle& video) {
    for (const auto& g : video.GetGroups()) {
        if (g.moving) return false;
    }
    return true;
}

AssertionResult playTheTape(PlaythroughDriver& run) {
    auto* video = roomAs<CVideoPuzzle>(run);
    if (video == nullptr) return AssertionFailure() << "not at the recorder";
    // The player reads the labels: the tape of the task's morning.
    int slot = 0;
    for (std::size_t i = 0; i < video->GetSlots().size() && slot == 0; ++i) {
        const auto& s = *video->GetSlots()[i];
        const CVideoPuzzle::STape* tape = s.hasTape ? video->GetTape(s.currentTape) : nullptr;
        if (tape != nullptr && tape->day == 12 && tape->month == 6 && tape->year == 2009 && !tape->evening) {
            slot = static_cast<int>(i) + 1;
        }
    }
    if (slot == 0) return AssertionFailure() << "no tape of the morning on the shelf";
    if (auto r = run.waitUntil("the shelf at rest", [&] { return groupsAtRest(*video); }); !r) return r;
    const auto& s = *video->GetSlots()[static_cast<std::size_t>(slot - 1)];
    run.clickAt(static_cast<int>(s.position.x) + 3, static_cast<int>(s.position.y) + 3);
    if (video->GetHeldTape() == 0) return AssertionFailure() << "no tape taken";
    const aRect& flap = video->GetInsertRect();
    pointAndClick(run, flap.x + 12, flap.y + 12);
    if (auto r = run.waitUntil("the tape in", [&] {
            return video->GetTapeState() == CVideoPuzzle::TapeIn && video->GetDeckState() == CVideoPuzzle::DeckClosed;
        }, 400);
        !r) {
        return r;
    }
    if (!video->IsGoodTapeIn()) return AssertionFailure() << "the screen shows another day";
    // The good tape's message, which the next task's follows at once.
    if (auto r = run.waitUntil("a message", [&] { return spyMain(run).GetInvestigation().IsMessageVisible(); }); !r) {
        return r;
    }
    const std::u16string good = widgetText(run, "Message/text");
    if (auto r = run.clickWidget("Message/Close"); !r) return r;
    if (auto r = run.waitUntil("the next task", [&] { return widgetText(run, "Message/text") != good; }); !r) return r;
    run.frames(2);
    if (auto r = closeMessage(run); !r) return r;
    // The watchman heard steps at 6:25.
    if (auto r = setDigit(run, *video, 2, "#N_DIG30C", 2); !r) return r;
    if (auto r = setDigit(run, *video, 3, "#N_DIG40C", 5); !r) return r;
    if (auto r = press(run, "#N_PLAY"); !r) return r;
    if (auto r = run.waitUntil("the scene played", [&] { return video->GetPlayCount() == 1; }, 600); !r) return r;
    if (auto r = closeMessage(run); !r) return r;
    if (auto r = run.waitUntil("the best view", [&] { return video->GetStage() == 1; }, 600); !r) return r;
    if (auto r = closeMessage(run); !r) return r;
    for (int i = 0; i < 4 && video->GetStage() == 1; ++i) {
        if (auto r = press(run, "#N_ZOOM"); !r) return r;
    }
    if (video->GetStage() != 2) return AssertionFailure() << "not zoomed in";
    if (auto r = closeMessage(run); !r) return r;
    if (auto r = press(run, "#N_PRINT"); !r) return r;
    return run.waitUntil("the photo printed", [&] { return video->IsComplete(); }, 400);
}

AssertionResult photoPrinted(PlaythroughDriver& run) {
    auto* video = roomAs<CVideoPuzzle>(run);
    if (video == nullptr) return AssertionFailure() << "not at the recorder";
    if (!video->IsComplete()) return AssertionFailure() << "no photo";
    for (const char* shown : {"PUZZLE_COMPLETE", "#N_PRINT_FOTO"}) {
        if (run.shownItem(shown) == nullptr) return AssertionFailure() << shown << " not shown";
    }
    return solveGone(run);
}

}  // namespace

const std::vector<HandPlayedRoom>& handPlayedBarracks() {
    static const std::vector<HandPlayedRoom> rows = {
        {"Plaque_PresidioBarrack4", "PresidioBarrack4", {}, matchTheBunksPhotos, bunksDone, 2},
        {"Plaque_CommanderOffice", "CommanderOffice", {}, cutThePowerAndPickTheOrder, orderInHand},
        {"Plaque_Microfiche", "Microfiche", {"FICHE_BOX"}, [](PlaythroughDriver& run) { return playTheFiche(run, false); },
         ficheWon},
        {"Plaque_MicroficheNotes", "MicroficheNotes", {}, [](PlaythroughDriver& run) { return playTheFiche(run, true); },
         ficheWon},
        {"Plaque_JigsawBluePaper",
         "JigsawBluePaper",
         {"TORN_1", "TORN_2", "TORN_3", "TORN_4", "TORN_5", "TORN_6", "TORN_7", "TORN_8"},
         layThePaper,
         paperWhole},
        {"Plaque_BloodTyping", "BloodTyping", {}, playTheLaboratory, laboratoryDone},
        {"Plaque_BloodTypingInv3", "BloodTypingInv3", {}, playTheLaboratory, laboratoryDone},
        {"Plaque_VideoPuzzle", "VideoPuzzle", {}, playTheTape, photoPrinted},
    };
    return rows;
}

}  // namespace playthrough
