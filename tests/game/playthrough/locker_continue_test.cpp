// The locker room of the demo's puzzle gallery over two starts of the program: opened in the
// first, the program closed as the system closes it, and continued in the second.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "Investigation/CSpyMain.h"
#include "Rooms/Puzzles/LockerNumber.h"
#include "Shell/cMain.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "playthrough_driver.h"

namespace {

using playthrough::PlaythroughDriver;
using playthrough::PlaythroughWorld;

constexpr int kLoadWait = 750;  // frames, 30 s of game time: the investigation's loading

CSpyMain& spyMain(PlaythroughDriver& run) { return *run.shell()->GetGame(); }

bool inRoom(PlaythroughDriver& run, const std::string& room, uint32_t state = CInvestigation::STATE_PLAY) {
    if (run.shellState() != cMainShell::STATE_GAME) return false;
    CSpyMain& game = spyMain(run);
    return game.GetState() == CSpyMain::STATE_PLAY && game.GetInvestigation().GetState() == state &&
           game.GetInvestigation().GetCurrentRoomName() == room;
}

// Waits until the game plays in the room, closing each tip on the way through its button.
::testing::AssertionResult playIn(PlaythroughDriver& run, const std::string& room, int maxFrames = kLoadWait) {
    for (int i = 0; i < maxFrames; ++i) {
        if (inRoom(run, room)) return ::testing::AssertionSuccess();
        if (run.shellState() == cMainShell::STATE_GAME &&
            spyMain(run).GetInvestigation().GetState() == CInvestigation::STATE_TIP) {
            if (auto r = run.clickWidget("ToolTip/close"); !r) return r;
            continue;
        }
        run.frame();
    }
    return ::testing::AssertionFailure() << "not playing in " << room << "; " << run.where();
}

// Plays on for some frames in the room, closing each tip that comes up; ends in play there.
::testing::AssertionResult playOnClosingTips(PlaythroughDriver& run, const std::string& room, int frames = 25) {
    for (int i = 0; i < frames; ++i) {
        if (spyMain(run).GetInvestigation().GetState() != CInvestigation::STATE_TIP) {
            run.frame();
            continue;
        }
        if (auto r = playIn(run, room); !r) return r;
    }
    return playIn(run, room);
}

::testing::AssertionResult inState(PlaythroughDriver& run, const char* milestone, uint32_t state) {
    return run.waitUntil(milestone, [&] {
        return run.shellState() == cMainShell::STATE_GAME && spyMain(run).GetInvestigation().GetState() == state;
    });
}

::testing::AssertionResult closeMessage(PlaythroughDriver& run) {
    CInvestigation& investigation = spyMain(run).GetInvestigation();
    if (!investigation.IsMessageVisible()) return ::testing::AssertionSuccess();
    if (auto r = run.clickWidget("Message/Close"); !r) return r;
    return run.waitUntil("the message closed", [&] { return !investigation.IsMessageVisible(); });
}

::testing::AssertionResult clickShownItem(PlaythroughDriver& run, const std::string& name) {
    const CSpyItem* item = run.shownItem(name);
    if (item == nullptr) return ::testing::AssertionFailure() << name << " not shown; " << run.where();
    const aRect r = item->GetObject()->GetRect();
    run.clickAt(r.x + r.width / 2, r.y + r.height / 2);
    return ::testing::AssertionSuccess();
}

// New game, the demo's intro played past (message, comics, movie), the map, the gallery and its
// locker room.
void playIntoTheLockers(PlaythroughDriver& run) {
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.skipSplash());
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_PROFILES));
    ASSERT_TRUE(run.typeText(u"Tester"));
    run.pressKey(playthrough::kEnter);
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(playIn(run, "Study"));
    ASSERT_TRUE(playOnClosingTips(run, "Study"));
    ASSERT_TRUE(run.clickWidget("Message/Close"));
    ASSERT_TRUE(inState(run, "the comics", CInvestigation::STATE_COMICS));
    ASSERT_TRUE(run.clickWidget("Comics/skip"));
    ASSERT_TRUE(inState(run, "the movie", CInvestigation::STATE_FLASH));
    run.pressKey(playthrough::kEscape);
    ASSERT_TRUE(inState(run, "the movie paused", CInvestigation::STATE_FLASH_PAUSED));
    ASSERT_TRUE(run.clickWidget("DialogYesNo/Yes"));
    ASSERT_TRUE(playOnClosingTips(run, "Study"));
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(run.clickWidget("SpyGameInterface/Map"));
    ASSERT_TRUE(run.waitUntil("the map", [&] {
        return inRoom(run, "GlobalMap", CInvestigation::STATE_GLOBAL_MAP) || inRoom(run, "GlobalMap", CInvestigation::STATE_TIP);
    }));
    if (inRoom(run, "GlobalMap", CInvestigation::STATE_TIP)) ASSERT_TRUE(run.clickWidget("ToolTip/close"));
    ASSERT_TRUE(run.waitUntil("the map", [&] { return inRoom(run, "GlobalMap", CInvestigation::STATE_GLOBAL_MAP); }));
    ASSERT_TRUE(clickShownItem(run, "LOC_PUZZLES"));
    ASSERT_TRUE(playOnClosingTips(run, "PuzzleGallery"));
    ASSERT_TRUE(clickShownItem(run, "Plaque_LockerNumber"));
    ASSERT_TRUE(playOnClosingTips(run, "LockerNumber"));
}

CLockerNumber* lockers(PlaythroughDriver& run) { return dynamic_cast<CLockerNumber*>(run.currentRoom()); }

// The locker opened in play, the program closed by the system's quit (the game is saved then) and
// started again: "Play" continues in the room with the locker still open, the cadets gone and
// Solve not offered; a click on a number crosses nothing.
TEST(LockerContinue, AnOpenedLockerIsStillOpenAfterACloseAndAStart) {
    PlaythroughWorld world;
    {
        PlaythroughDriver run(world);
        playIntoTheLockers(run);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(run.waitUntil("the cadets in their places", [&] { return lockers(run)->AreCadetsSettled(); }));
        for (const char* number : {"LOCKER_101", "LOCKER_102", "LOCKER_103", "LOCKER_105", "LOCKER_106"}) {
            ASSERT_TRUE(clickShownItem(run, number));
        }
        ASSERT_TRUE(lockers(run)->IsOneLeft());
        ASSERT_TRUE(clickShownItem(run, "LOCKER_104"));
        ASSERT_TRUE(run.waitUntil("the locker open", [&] { return lockers(run) != nullptr && lockers(run)->IsOpened(); }));
        ASSERT_TRUE(closeMessage(run));
        ASSERT_TRUE(playOnClosingTips(run, "LockerNumber"));
        ASSERT_FALSE(run.isShown("SolveBtnPanel"));

        SDL_Event quit{};
        quit.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
        ASSERT_TRUE(run.pumpMessages());
        EXPECT_EQ(run.finish(), 0);
    }
    PlaythroughDriver run(world);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.skipSplash());
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(playIn(run, "LockerNumber"));
    ASSERT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_CONTINUE);
    ASSERT_TRUE(playOnClosingTips(run, "LockerNumber", 100));
    CLockerNumber* room = lockers(run);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->IsOpened());
    EXPECT_FALSE(room->GetPropertys().canSolve);
    EXPECT_FALSE(run.isShown("SolveBtnPanel"));
    EXPECT_NE(run.shownItem("LOCKER_104_OPEN"), nullptr);
    for (const auto& [name, cadet] : room->GetCadets()) EXPECT_EQ(run.shownItem(name), nullptr) << name;
    ASSERT_TRUE(clickShownItem(run, "LOCKER_101"));
    run.frames(2);
    for (const auto& [name, number] : room->GetNumbers()) EXPECT_FALSE(number.crossed) << name;
    EXPECT_EQ(world.log().find("bad save block"), std::string::npos);
    EXPECT_EQ(run.finish(), 1);
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
}

}  // namespace
