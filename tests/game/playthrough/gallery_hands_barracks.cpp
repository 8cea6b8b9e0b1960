// The barracks' rooms of the gallery played by hand: the bunks' photos, the commander's flying
// papers, the two microfiche tables, the torn blue paper, the two laboratories and the video tapes.

#include <algorithm>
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
#include "gallery_hands_barracks.h"
#include "items/CSpyItem.h"
#include "playthrough_steps.h"
#include "screen_reading_b.h"

namespace playthrough {

namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

int centreX(const CSpyItem& item) { return static_cast<int>(item.GetPos().x) + static_cast<int>(item.GetWidth()) / 2; }
int centreY(const CSpyItem& item) { return static_cast<int>(item.GetPos().y) + static_cast<int>(item.GetHeight()) / 2; }

void clickCentre(PlaythroughDriver& run, const aRect& r) { run.clickAt(r.x + r.width / 2, r.y + r.height / 2); }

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
    // The switches tried as a player does who does not know their wiring: every set of them
    // clicked once, one click from the last set to the next, until each shows on and the power fails.
    int count = 0;
    while (shownIfAny(run, "SW_" + std::to_string(count + 1)) || shownIfAny(run, "SW_" + std::to_string(count + 1) + "_ON")) ++count;
    if (count == 0) return AssertionFailure() << "no switch on the fuse board";
    const auto powerOff = [&] {
        if (shownIfAny(run, "ON_FUN_STOP")) return true;
        for (int n = 1; n <= count; ++n) {
            if (run.shownItem("SW_" + std::to_string(n) + "_ON") == nullptr) return false;
        }
        return true;
    };
    for (int set = 1; set < (1 << std::min(count, 12)) && !powerOff(); ++set) {
        int n = 1;
        while ((set & (1 << (n - 1))) == 0) ++n;  // the switch whose click turns the last set into this one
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

AssertionResult clickTile(PlaythroughDriver& run, const CSpyItem& tile) {
    const aRect r = drawnRect(tile);
    run.clickAt(r.x + r.width / 2, r.y + r.height / 2);
    run.frames(1);
    return AssertionSuccess();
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
    const CSpyItem* inSlot = run.shownItem(film);
    if (inSlot == nullptr) return AssertionFailure() << film << " not shown";
    const aRect slot = drawnRect(*inSlot);  // where it goes back
    if (auto r = press(run, film.c_str()); !r) return r;
    if (!carrying(run, film.c_str())) return AssertionFailure() << film << " not on the mouse";
    if (auto r = press(run, "PROECTOR"); !r) return r;
    if (fiche.GetProjectedFilm() != k - 1) return AssertionFailure() << film << " not projected";
    if (auto r = closeMessage(run); !r) return r;
    if (fiche.IsWon()) return AssertionSuccess();
    // The screen's lower left corner, which the year text and the picture leave free.
    const CSpyItem* target = fiche.GetTargetItem();
    if (target == nullptr) return AssertionFailure() << "the microfiche shows no screen to take " << film << " back from";
    const aRect screen = drawnRect(*target);
    run.clickAt(screen.x + 10, screen.y + screen.height - 8);
    if (!carrying(run, film.c_str())) return AssertionFailure() << film << " not taken back";
    pointAndClick(run, slot.x + 5, slot.y + 5);
    if (run.currentRoom()->GetCursorItem() != nullptr) return AssertionFailure() << film << " not put back";
    return pickShownItem(run, ("FINAL" + std::to_string(k)).c_str());
}

AssertionResult playTheFiche(PlaythroughDriver& run, bool notes) {
    auto* fiche = roomAs<Microfiche>(run);
    if (fiche == nullptr) return AssertionFailure() << "not at the microfiche";
    if (auto r = sortTheFicheTiles(run, *fiche); !r) return r;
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

// Each scrap taken from the strip, turned upright by right clicks and tried over the paper's frame
// painted on the desk, place after place, until it locks (it greys); a scrap that does not lock
// where it was put down is taken up again.
AssertionResult layThePaper(PlaythroughDriver& run) {
    auto* paper = roomAs<JigsawBluePaper>(run);
    if (paper == nullptr) return AssertionFailure() << "not at the paper";
    // The frame's dark edge, read before any scrap lies on it.
    const aRect frame = paintedFrame(run, paper->GetViewRect(), 0x3C2C1E, 150);
    if (frame.width == 0 || frame.height == 0) return AssertionFailure() << "no paper frame on the desk";
    std::vector<std::string> scraps;
    if (CPersonage* personage = currentPersonage(run)) {
        for (const CSpyItem* item : personage->GetInventory().GetItems()) {
            if (item->GetKeyRef().GetItemName().rfind("TORN_", 0) == 0) scraps.push_back(item->GetKeyRef().GetItemName());
        }
    }
    for (const std::string& scrap : scraps) {
        if (auto r = takeFromInventory(run, scrap.c_str()); !r) return r;
        CSpyItem* piece = paper->GetCursorImage();
        if (piece == nullptr) return AssertionFailure() << scrap << " does not hang on the mouse";
        const int w = piece->GetRoundedWidth(), h = piece->GetRoundedHeight();
        for (int turn = quarterTurns(*piece); turn != 0 && turn < 4; ++turn) {
            run.rightClickAt(frame.x + frame.width / 2, frame.y + frame.height / 2);
        }
        constexpr int kStep = 24;  // below twice the distance a scrap locks from its place
        const auto lockedOver = [&](int x, int y) {
            for (const CSpyItem* other : paper->GetPieces()) {
                const aRect r = drawnRect(*other);
                if (other != piece && lockedLook(*other) && x > r.x + 16 && x < r.x + r.width - 16 && y > r.y + 16 &&
                    y < r.y + r.height - 16) {
                    return true;
                }
            }
            return false;
        };
        for (int y = frame.y - kStep / 2; y <= frame.y + frame.height - h + kStep / 2 && !lockedLook(*piece); y += kStep) {
            for (int x = frame.x - kStep / 2; x <= frame.x + frame.width - w + kStep / 2 && !lockedLook(*piece); x += kStep) {
                if (lockedOver(x + w / 2, y + h / 2)) continue;
                if (run.currentRoom()->GetCursorItem() == nullptr) {
                    clickCentre(run, drawnRect(*piece));
                    if (run.currentRoom()->GetCursorItem() == nullptr) return AssertionFailure() << scrap << " not taken up again";
                }
                pointAndClick(run, x + w / 2, y + h / 2);
            }
        }
        if (!lockedLook(*piece)) return AssertionFailure() << scrap << " locks nowhere on the paper";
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

// The sample the centrifuge's display names: the label (its name and number, as drawn on the
// bottles) the display's text ends with.
std::u16string sampleOnDisplay(PlaythroughDriver& run, CBloodTyping& lab) {
    const CSpyItem* display = run.shownItem("#H_CENTRIFUGA_TEXT");
    if (display == nullptr) return {};
    const std::u16string text = display->GetText();
    std::u16string best;
    const auto consider = [&](const std::u16string& label) {
        if (label.size() > best.size() && text.size() >= label.size() &&
            text.compare(text.size() - label.size(), label.size(), label) == 0) {
            best = label;
        }
    };
    for (const auto& shelf : lab.GetShelves()) {
        for (const auto& b : shelf->bottles) consider(b.Text());
    }
    if (lab.IsHolding()) consider(lab.GetHeldBottle().Text());  // the bottle on the mouse
    return best;
}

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
    return run.waitUntil("the sample named", [&] { return !sampleOnDisplay(run, lab).empty() && !lab.IsPouring() &&
                                                           run.currentRoom()->GetCursorItem() == nullptr; },
                         500);
}

const CBloodTyping::SBottle* bottleOf(CBloodTyping& lab, const std::u16string& text) {
    for (const auto& shelf : lab.GetShelves()) {
        for (const auto& b : shelf->bottles) {
            if (!text.empty() && b.Text() == text) return &b;
        }
    }
    return nullptr;
}

// The named sample's bottle taken once it comes well inside the shelves.
AssertionResult takeSampleBottle(PlaythroughDriver& run, CBloodTyping& lab) {
    const aRect area = lab.GetShelfArea();
    const CSpyItem* target = nullptr;
    if (auto r = run.waitUntil("the sample's bottle in reach", [&] {
            const CBloodTyping::SBottle* b = bottleOf(lab, sampleOnDisplay(run, lab));
            if (b == nullptr || !b->item->IsVisible()) return false;
            const float x = b->item->GetPos().x;
            target = b->item;
            return x > area.x + 20 && x + b->item->GetWidth() < area.x + area.width - 20;
        }, 2000);
        !r) {
        const CSpyItem* display = run.shownItem("#H_CENTRIFUGA_TEXT");
        return r << " (the display: \"" << (display != nullptr ? toUtf8(display->GetText()) : "") << "\")";
    }
    run.clickAt(centreX(*target), centreY(*target));
    if (!lab.IsHolding()) return AssertionFailure() << "no bottle taken";
    return AssertionSuccess();
}

AssertionResult pourTheSamples(PlaythroughDriver& run, CBloodTyping& lab, int stage) {
    for (int guard = 0; guard < 80 && lab.IsSamplePlaced() && !lab.IsFinished() && lab.GetStage() == stage; ++guard) {
        if (!(lab.IsHolding() && lab.GetHeldBottle().Text() == sampleOnDisplay(run, lab))) {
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

// Whether a tape's label ("Jul 12 Y79 AM") is the tape a task asks for ("the morning tape of
// July 12, 2009 (Y79)"): the task's archive year, its day, its month's first letters, and AM for
// a morning (PM else).
bool labelFitsTask(const std::string& label, const std::string& task) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < label.size();) {
        const std::size_t end = std::min(label.find(' ', i), label.size());
        if (end > i) words.push_back(label.substr(i, end - i));
        i = end + 1;
    }
    if (words.size() < 4) return false;
    const std::string& month = words[0];
    const std::string& day = words[1];
    const std::string& year = words[2];
    const std::string& when = words.back();
    const std::string lower = lowered(task);
    const std::size_t at = task.find(month);
    if (at == std::string::npos || task.find("(" + year + ")") == std::string::npos) return false;
    const std::vector<int> after = numbersIn(task.substr(at));
    if (after.empty() || std::to_string(after.front()) != day) return false;
    const bool morning = lower.find("morning") != std::string::npos;
    return (when == "AM") == morning;
}

AssertionResult playTheTape(PlaythroughDriver& run) {
    auto* video = roomAs<CVideoPuzzle>(run);
    if (video == nullptr) return AssertionFailure() << "not at the recorder";
    // The player reads the task and the tapes' labels: the label with the task's month, day and
    // archive year, and its morning or evening.
    const std::string task = shownTask(run);
    int slot = 0;
    for (std::size_t i = 0; i < video->GetSlots().size() && slot == 0; ++i) {
        const auto& s = *video->GetSlots()[i];
        const std::u16string* label = s.hasTape ? video->GetTapeName(s.currentTape) : nullptr;
        if (label != nullptr && labelFitsTask(toUtf8(*label), task)) slot = static_cast<int>(i) + 1;
    }
    if (slot == 0) return AssertionFailure() << "no tape on the shelf fits the task \"" << task << "\"";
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
    // The task says when the watchman heard steps ("h:mm"): the clock's minutes set to them.
    const std::string when = shownMessage(run);
    const std::size_t colon = when.find(':');
    if (colon == std::string::npos || colon + 2 >= when.size() || numbersIn(when.substr(colon + 1)).empty()) {
        return AssertionFailure() << "no time in the task \"" << when << "\"";
    }
    const int minutes = numbersIn(when.substr(colon + 1)).front();
    if (auto r = closeMessage(run); !r) return r;
    if (auto r = setDigit(run, *video, 2, "#N_DIG30C", minutes / 10 % 10); !r) return r;
    if (auto r = setDigit(run, *video, 3, "#N_DIG40C", minutes % 10); !r) return r;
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

AssertionResult sortTheFicheTiles(PlaythroughDriver& run, Microfiche& fiche) {
    run.frames(5);
    const auto tiles = [&] {
        std::vector<CSpyItem*> shown;
        for (CSpyItem* t : fiche.GetTiles()) {
            if (run.shownItem(t->GetKeyRef().GetItemName()) != nullptr) shown.push_back(t);
        }
        return shown;
    };
    const auto swap = [&](CSpyItem& a, CSpyItem& b) -> AssertionResult {
        clickTile(run, a);
        clickTile(run, b);
        run.frames(5);
        return AssertionSuccess();
    };
    const int n = static_cast<int>(fiche.GetTiles().size());
    if (auto r = swapUntilEachLocks(tiles, swap, n * n); !r) return r;
    if (!fiche.IsTableSorted()) return AssertionFailure() << "the table is not sorted";
    return closeMessage(run);
}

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
