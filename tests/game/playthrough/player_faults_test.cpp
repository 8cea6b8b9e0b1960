// What a player meets when the game is closed inside a dialog or when an item is carried: played
// through the program's own input, as a player plays.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "Investigation/CSpyMain.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/CRoomBase.h"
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
