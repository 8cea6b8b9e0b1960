// What a newcomer meets, played by input: the shelf's line "Pour from the cup" struck through only
// once both mugs are full; the case tables' statements and clues gone from the inventory's strip
// once the case is closed; and a scrap of the torn blue paper turned by a right click at once, while
// the pointer is still over the strip it was taken from.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Dialogs/CDialogSpyGamePanel.h"
#include "Dialogs/CInGameInterface.h"
#include "Investigation/CInvestigation.h"
#include "Investigation/CSpyMain.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/Base/CRoomBase.h"
#include "gallery_by_hand.h"
#include "items/CSpyItem.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace {

using namespace playthrough;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// ---- the notepad as the screen shows it

// The notepad's line of that text as the panel laid it out in the last frame; found false when the
// notepad shows no such line.
struct ShownLine {
    bool found = false;
    CDialogSpyGamePanel::NotepadLine line{};
};
ShownLine notepadLine(PlaythroughDriver& run, const std::u16string& text) {
    ShownLine shown;
    for (const auto& line : spyMain(run).GetInterface().panel.GetNotepadLines()) {
        if (line.text != text) continue;
        shown.found = true;
        shown.line = line;
    }
    return shown;
}

// Whether a dark stroke runs across the line on the screen: a row of its box dark over 80 % of
// its width.
bool struckOnScreen(const std::vector<uint32_t>& screen, const CDialogSpyGamePanel::NotepadLine& line) {
    const int width = static_cast<int>(line.width);
    for (int y = static_cast<int>(line.y); y < static_cast<int>(line.y + line.height); ++y) {
        int dark = 0;
        for (int x = static_cast<int>(line.x); x < static_cast<int>(line.x) + width; ++x) dark += pixelAt(screen, x, y).sum() < 150;
        if (dark * 5 > width * 4) return true;
    }
    return false;
}

// The line reads on the notepad, struck through or not as asked.
AssertionResult lineStruck(PlaythroughDriver& run, const std::u16string& text, bool struck) {
    run.frames(3);
    const ShownLine shown = notepadLine(run, text);
    if (!shown.found) return AssertionFailure() << "the notepad does not show \"" << toUtf8(text) << "\"";
    const std::vector<uint32_t> screen = run.readScreen();
    if (screen.empty()) return AssertionSuccess();  // a device that cannot read back
    if (struckOnScreen(screen, shown.line) != struck) {
        return AssertionFailure() << "\"" << toUtf8(text) << "\" is " << (struck ? "not " : "") << "struck through";
    }
    return AssertionSuccess();
}

// The cup held over a mug for 2.4 s (the fill time is 2 s).
void pourInto(PlaythroughDriver& run, const char* mug) {
    const CSpyItem* target = run.shownItem(mug);
    ASSERT_NE(target, nullptr) << shownItems(run);
    const aRect r = drawnRect(*target);
    run.holdAt(r.x + r.width / 2, r.y + r.height / 2, 60);
    ASSERT_TRUE(closeMessage(run));
}

// ---- the strip as the player sees it

std::vector<std::string> stripItems(PlaythroughDriver& run) {
    std::vector<std::string> names;
    if (CPersonage* personage = currentPersonage(run)) {
        for (const CSpyItem* item : personage->GetInventory().GetItems()) names.push_back(item->GetKeyRef().GetItemName());
    }
    return names;
}

bool inStrip(PlaythroughDriver& run, const std::string& name) {
    const std::vector<std::string> names = stripItems(run);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A piece of evidence taken from the strip onto the case table; what the drop hands out has flown
// into the strip when this returns.
AssertionResult layOnTheTable(PlaythroughDriver& run, const std::string& room, const char* piece) {
    if (auto r = takeFromInventory(run, piece); !r) return r;
    const CSpyItem* table = run.shownItem("#N_TABLE");
    if (table == nullptr) return AssertionFailure() << "no table";
    const aRect r = drawnRect(*table);
    run.clickAt(r.x + r.width / 2, r.y + r.height - 15);
    if (auto res = run.waitUntil(std::string(piece) + " laid", [&] { return run.currentRoom()->GetCursorItem() == nullptr; });
        !res) {
        return res;
    }
    for (int settle = 0; settle < 3; ++settle) {
        if (auto res = backToPlay(run, room); !res) return res;
        run.frames(25);  // a statement flies into the strip in less than a second
    }
    return backToPlay(run, room);
}

// ---- the torn paper: pixels that differ between two screens inside a rectangle

int changedPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const aRect& r) {
    if (a.empty() || a.size() != b.size()) return 0;
    int changed = 0;
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(PlaythroughDriver::kScreenHeight, r.y + r.height); ++y) {
        for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(PlaythroughDriver::kScreenWidth, r.x + r.width); ++x) {
            const Rgb p = pixelAt(a, x, y), q = pixelAt(b, x, y);
            changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
        }
    }
    return changed;
}

}  // namespace

// In the shelf's close-up the line "Pour from the cup" stays as it is while the cup is taken and the
// first mug filled; it is struck through once the second mug is full too.
TEST(NewcomerShelf, PourFromTheCupIsStruckWhenBothMugsAreFull) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    intoTheHall(run);
    if (HasFatalFailure()) return printLogTail(world);
    intoTheShelf(run);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(closeMessage(run));
    const std::u16string pour = u"Pour from the cup";
    EXPECT_TRUE(lineStruck(run, pour, false)) << "on entry";

    ASSERT_TRUE(clickShownItem(run, "Cup"));
    ASSERT_TRUE(run.waitUntil("the cup on the mouse", [&] { return carrying(run, "Cup"); })) << shownItems(run);
    keepScreen(run, "newcomer_shelf_cup_taken");
    EXPECT_TRUE(lineStruck(run, pour, false)) << "with the cup taken, both mugs empty";
    pourInto(run, "MugA");
    if (HasFatalFailure()) return printLogTail(world);
    EXPECT_TRUE(lineStruck(run, pour, false)) << "with one mug full";
    pourInto(run, "MugB");
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_TRUE(run.waitUntil("both mugs full", [&] {
        return run.shownItem("MugAFull") != nullptr && run.shownItem("MugBFull") != nullptr;
    })) << shownItems(run);
    keepScreen(run, "newcomer_shelf_mugs_full");
    EXPECT_TRUE(lineStruck(run, pour, true)) << "with both mugs full";
    EXPECT_TRUE(errorLines(world.log()).empty()) << ::testing::PrintToString(errorLines(world.log()));
    if (HasFailure()) printLogTail(world);
}

// The case tables hand out statements and clues as evidence is laid; once the case is closed, by the
// last piece (which hands out some itself) or through Solve, none of them is left in the strip.
TEST(NewcomerCase, StatementsAndCluesLeaveTheStripWhenTheCaseIsClosed) {
    struct Case {
        const char* plaque;
        const char* room;
        std::vector<const char*> laid;       // before the close
        std::vector<const char*> handedOut;  // in the strip then
        const char* lastPiece;               // closes the case; none: Solve does
        std::vector<const char*> lastHands;  // what the last piece hands out
    };
    const Case cases[] = {
        {"Plaque_MakeCaseSheriff", "MakeCaseSheriff", {"EV_BOTTLE", "EV_LETTER", "EV_PHOTO", "EV_REPORT"},
         {"LETTER_DLG_B", "CLUE_STUB"}, "EV_PHONE", {"PHONE_DLG_A", "CLUE_KEY"}},
        {"Plaque_MakeCaseTarrow", "MakeCaseTarrow", {"EV_NOTE", "EV_MAGAZINE", "EV_NEWSPAPER", "EV_MSG"},
         {"NOTE_DLG_B", "CLUE_RECEIPT", "NEWSPAPER_DLG_A", "CLUE_TICKET"}, nullptr, {}},
    };
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        ASSERT_TRUE(enterByItem(run, c.plaque, c.room)) << shownItems(run);
        ASSERT_TRUE(playOnClosingTips(run, c.room));
        for (const char* piece : c.laid) ASSERT_TRUE(layOnTheTable(run, c.room, piece)) << piece;
        for (const char* item : c.handedOut) {
            ASSERT_TRUE(inStrip(run, item)) << item << " not handed out; strip: " << ::testing::PrintToString(stripItems(run));
        }
        if (c.lastPiece != nullptr) {
            ASSERT_TRUE(layOnTheTable(run, c.room, c.lastPiece)) << c.lastPiece;
        } else {
            ASSERT_TRUE(run.clickWidget("SpyGameInterface/Solve"));
            ASSERT_TRUE(run.waitUntil("the solve question", [&] { return run.isShown("SolveConfirm"); }));
            ASSERT_TRUE(run.clickWidget("SolveConfirm/Yes"));
            ASSERT_TRUE(backToPlay(run, c.room));
        }
        ASSERT_TRUE(run.waitUntil("the case closed", [&] { return run.shownItem("WINPUZZLE") != nullptr; }));
        run.frames(25);
        ASSERT_TRUE(backToPlay(run, c.room));
        keepScreen(run, (std::string("newcomer_") + c.room + "_closed").c_str());
        std::vector<const char*> gone = c.handedOut;
        gone.insert(gone.end(), c.lastHands.begin(), c.lastHands.end());
        for (const char* item : gone) {
            EXPECT_FALSE(inStrip(run, item)) << item << " left in the strip: " << ::testing::PrintToString(stripItems(run));
        }
        ASSERT_TRUE(run.clickWidget("BackBtnPanel/Back"));
        ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
        for (const char* item : gone) EXPECT_FALSE(inStrip(run, item)) << item << " back in the strip in the hub";
    }
    EXPECT_TRUE(errorLines(world.log()).empty()) << ::testing::PrintToString(errorLines(world.log()));
    if (HasFailure()) printLogTail(world);
}

// A scrap of the torn paper taken from the strip and right-clicked at once, the pointer still over
// the strip, hangs turned a quarter when the pointer comes onto the desk; three more right clicks
// there bring it back as it hung before.
TEST(NewcomerTornPaper, ARightClickAtOnceTurnsTheScrapJustTaken) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    const std::vector<HandPlayedRoom> rooms = handPlayedGallery();
    const auto paper = std::find_if(rooms.begin(), rooms.end(),
                                    [](const HandPlayedRoom& r) { return std::string(r.room) == "JigsawBluePaper"; });
    ASSERT_NE(paper, rooms.end());
    ASSERT_TRUE(intoTheRoom(run, *paper));

    ASSERT_TRUE(takeFromInventory(run, "TORN_1"));
    CRoomBase* room = run.currentRoom();
    ASSERT_NE(room->GetCursorImage(), nullptr) << "the scrap does not hang on the mouse";
    // Where the scrap was taken (the strip) and a point of the desk where it is looked at.
    CPersonage* personage = currentPersonage(run);
    ASSERT_NE(personage, nullptr);
    const aRect strip = personage->GetInventory().GetArea();
    const int stripX = strip.x + strip.width / 2, stripY = strip.y + strip.height / 2;
    const aRect view = room->GetViewRect();
    const int deskX = view.x + view.width / 2, deskY = view.y + view.height / 2;
    const int reach = std::max(room->GetCursorImage()->GetRoundedWidth(), room->GetCursorImage()->GetRoundedHeight());
    const aRect around{static_cast<int16_t>(deskX - reach), static_cast<int16_t>(deskY - reach),
                       static_cast<uint16_t>(2 * reach), static_cast<uint16_t>(2 * reach)};
    const auto hangOnTheDesk = [&] {
        run.moveTo(deskX, deskY);
        run.frames(3);
        return run.readScreen();
    };

    const std::vector<uint32_t> before = hangOnTheDesk();
    run.moveTo(stripX, stripY);
    run.frames(1);
    run.rightClickAt(stripX, stripY);
    const std::vector<uint32_t> turned = hangOnTheDesk();
    keepScreen(run, "newcomer_torn_paper_turned");
    if (before.empty()) return;  // a device that cannot read back
    EXPECT_GT(changedPixels(before, turned, around), reach) << "the scrap hangs as before the right click";
    for (int click = 0; click < 3; ++click) run.rightClickAt(deskX, deskY);
    const std::vector<uint32_t> round = hangOnTheDesk();
    EXPECT_LT(changedPixels(before, round, around), reach / 4) << "four quarter turns do not bring the scrap back";
    EXPECT_TRUE(errorLines(world.log()).empty()) << ::testing::PrintToString(errorLines(world.log()));
    if (HasFailure()) printLogTail(world);
}
