// What a player meets when the game is closed inside a dialog or when an item is carried: played
// through the program's own input, as a player plays.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dialogs/CDialogSpyGamePanel.h"
#include "Investigation/CSpyMain.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Puzzles/MorseCode.h"
#include "Shell/cMain.h"
#include "items/CSpyItem.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"

namespace {

using namespace playthrough;

bool inInventory(PlaythroughDriver& run, const char* item) {
    CPersonage* personage = currentPersonage(run);
    return personage != nullptr && personage->GetInventory().HasItem(item);
}

// The system's quit, handed to the program as its run loop does between frames.
::testing::AssertionResult quitThroughTheSystem(PlaythroughDriver& run) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    if (SDL_PushEvent(&quit) != 1) return ::testing::AssertionFailure() << SDL_GetError();
    if (!run.pumpMessages()) return ::testing::AssertionFailure() << "the quit did not end the program";
    return ::testing::AssertionSuccess();
}

// A second start of the program that continues the saved game from the main menu.
void continueTheGame(PlaythroughDriver& run) {
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.skipSplash());
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(run.waitUntil("the game going on", [&] {
        return run.shellState() == cMainShell::STATE_GAME && spyMain(run).GetState() == CSpyMain::STATE_PLAY;
    }, kLoadWait));
    EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_CONTINUE);
}

}  // namespace

// Closing the window while the pick dialog shows the key keeps the key: the next start continues
// with it in the inventory.
TEST(PlayerFaults, CloseDuringThePickDialogKeepsThePickedItem) {
    PlaythroughWorld world;
    {
        PlaythroughDriver run(world);
        startANewGame(run);
        if (HasFatalFailure()) return printLogTail(world);
        playTheIntro(run);
        if (HasFatalFailure()) return printLogTail(world);
        ASSERT_TRUE(clickShownItem(run, "Key"));
        ASSERT_TRUE(run.waitUntil("the key's pick dialog",
                                  [&] { return inInvestigationState(run, CInvestigation::STATE_PICK_ITEM); }));
        ASSERT_FALSE(inInventory(run, "Key"));
        ASSERT_TRUE(quitThroughTheSystem(run));
        EXPECT_TRUE(logged(world, "CSpyMain: the game was saved as the program closed"));
        EXPECT_EQ(run.finish(), 0);
    }
    PlaythroughDriver run(world);
    continueTheGame(run);
    if (HasFatalFailure()) return printLogTail(world);
    EXPECT_TRUE(inInventory(run, "Key")) << run.where();
    // The key lies no longer in the study.
    EXPECT_EQ(run.shownItem("Key"), nullptr);
    EXPECT_EQ(run.finish(), 1);
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
}

// A tool picked in the gallery's hub and taken out of the inventory's strip: in the hub a right
// click puts it back; in a puzzle room, whose clicks are its own moves, the panel's Back still
// serves with it on the mouse (the name restoration's marker): it puts the marker back into the
// strip, at the place it was taken from, and leaves the room.
TEST(PlayerFaults, ARightClickOrBackPutsTheToolOnTheMouseBack) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    // In the hub a right click puts the screwdriver taken from the strip back there.
    ASSERT_TRUE(pickShownItem(run, "SCREWDRIVER")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
    ASSERT_TRUE(takeFromInventory(run, "SCREWDRIVER"));
    const aRect& area = spyMain(run).GetInvestigation().GetRoomArea();
    run.rightClickAt(area.x + 8, area.y + area.height - 8);
    EXPECT_TRUE(inInventory(run, "SCREWDRIVER"));
    EXPECT_EQ(run.currentRoom()->GetCursorItem(), nullptr);
    ASSERT_TRUE(pickShownItem(run, "MARKER")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
    ASSERT_TRUE(inInventory(run, "MARKER"));
    const std::vector<CSpyItem*> strip = currentPersonage(run)->GetInventory().GetItems();
    ASSERT_TRUE(enterByItem(run, "Plaque_RestoreName", "RestoreName")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "RestoreName"));
    ASSERT_TRUE(takeFromInventory(run, "MARKER"));
    ASSERT_FALSE(inInventory(run, "MARKER"));
    keepScreen(run, "faults_marker_carried");
    ASSERT_TRUE(run.clickWidget("BackBtnPanel/Back"));
    ASSERT_TRUE(run.waitUntil("back in the hub", [&] { return inRoom(run, "PuzzleGallery"); }))
        << shownItems(run);
    EXPECT_EQ(currentPersonage(run)->GetInventory().GetItems(), strip);
    ASSERT_NE(run.currentRoom(), nullptr);
    EXPECT_EQ(run.currentRoom()->GetCursorItem(), nullptr);
    // The panel serves again: the map opens.
    EXPECT_FALSE(run.isShown("SpyGameInterface/BlockWidget"));
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
    if (HasFailure()) printLogTail(world);
}

// In the Morse code room the pencil stays in the hand the whole tapping; the room's hint taps the
// next mark for the player then, so the panel offers it with the pencil held.
TEST(PlayerFaults, MorseHintIsOfferedWithThePencilInTheHand) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_TRUE(enterByItem(run, "Plaque_MorseCode", "MorseCode")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "MorseCode"));
    ASSERT_TRUE(closeMessage(run));
    auto* morse = dynamic_cast<MorseCode*>(run.currentRoom());
    ASSERT_NE(morse, nullptr);
    ASSERT_TRUE(clickShownItem(run, "PENCIL_LAY")) << shownItems(run);
    ASSERT_TRUE(run.waitUntil("the pencil in the hand", [&] { return carrying(run, "PENCIL_LAY"); }));
    ASSERT_EQ(morse->GetTapStep(), 0);
    CDialogSpyGamePanel& panel = spyMain(run).GetInterface().panel;
    const int32_t hints = panel.GetHintsCount();
    ASSERT_GT(hints, 0);
    ASSERT_TRUE(run.clickWidget("SpyGameInterface/Hints", 25));
    EXPECT_EQ(panel.GetHintsCount(), hints - 1);
    EXPECT_TRUE(run.waitUntil("the hint's mark tapped", [&] { return morse->GetTapStep() == 1; }));
    keepScreen(run, "faults_morse_hint");
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
    if (HasFailure()) printLogTail(world);
}

// The inventory's strip shows as many tools as its area holds, each icon inside its slot: a wide
// one (the screwdriver, the wrench) drawn scaled to fit, none cut off.
TEST(PlayerFaults, TheInventoryStripShowsFourToolsEachWhole) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    for (const char* tool : {"SCREWDRIVER", "WRENCH", "ROLL", "MARKER"}) {
        ASSERT_TRUE(pickShownItem(run, tool)) << shownItems(run);
        ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
    }
    run.frames(15);  // the strip slides to rest
    const CInventory& inventory = currentPersonage(run)->GetInventory();
    ASSERT_EQ(inventory.GetItems().size(), 4u);
    EXPECT_GE(inventory.GetSlotCount(), 4);
    EXPECT_EQ(inventory.GetEndDrawn() - inventory.GetFirstDrawn(), 4);
    const aRect& area = inventory.GetArea();
    for (const CSpyItem* item : inventory.GetItems()) {
        SCOPED_TRACE(item->GetKeyRef().GetItemName());
        const float scale = inventory.GetIconScale(item);
        const float w = static_cast<float>(item->GetRoundedWidth()) * scale;
        const float h = static_cast<float>(item->GetRoundedHeight()) * scale;
        EXPECT_LE(w, static_cast<float>(CInventory::kSlotClip));
        EXPECT_LE(h, static_cast<float>(area.height));
        // Drawn at the slot's left, centred in the area's height.
        const float x = item->GetPos().x;
        EXPECT_GE(x, static_cast<float>(area.x));
        EXPECT_LE(x + w, static_cast<float>(area.x + area.width));
    }
    keepScreen(run, "faults_inventory_strip");
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
}

// The microfiche room's task takes two lines of the notepad: the investigation's heading and its
// task lines move down below it, no line written over another.
TEST(PlayerFaults, ATwoLineRoomTaskKeepsTheNotepadApart) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    ASSERT_TRUE(enterByItem(run, "Plaque_Microfiche", "Microfiche")) << shownItems(run);
    ASSERT_TRUE(playOnClosingTips(run, "Microfiche"));
    ASSERT_TRUE(closeMessage(run));
    run.frames(2);
    keepScreen(run, "faults_notepad_two_lines");
    CDialogSpyGamePanel& panel = spyMain(run).GetInterface().panel;
    const std::vector<CDialogSpyGamePanel::NotepadLine> lines = panel.GetNotepadLines();
    ASSERT_GE(lines.size(), 3u);
    const CDialogSpyGamePanel::NotepadLine& room = lines[1];  // the room's heading, after the investigation's
    ASSERT_TRUE(room.heading);
    EXPECT_GT(room.height, 30.0f) << toUtf8(room.text) << ": two lines";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& a = lines[i];
        EXPECT_GE(a.y, a.boxY - 0.5f) << toUtf8(a.text) << " cut off by its box";
        EXPECT_LE(a.y + a.height, a.boxY + a.boxHeight + 0.5f) << toUtf8(a.text) << " cut off by its box";
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const auto& b = lines[j];
            EXPECT_FALSE(a.y < b.y + b.height - 0.5f && b.y < a.y + a.height - 0.5f)
                << "\"" << toUtf8(a.text) << "\" (" << a.y << "+" << a.height << ") over \"" << toUtf8(b.text) << "\" ("
                << b.y << "+" << b.height << ")";
        }
    }
}
