// What a player sees and hears around the rooms: a saved game that cannot be read is told before
// the new game starts, and leaving a room ends the room's own sounds while a global one plays on. Played through the
// program's own input, as a player plays.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Investigation/CSpyMain.h"
#include "Rooms/Base/CRoomBase.h"
#include "Shell/cMainShell.h"
#include "a_resmanager.h"
#include "playthrough_driver.h"
#include "playthrough_steps.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "util/a_file.h"

namespace {

using namespace playthrough;

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A global sound (the game's own list), null when there is none.
aSound* globalSound(const char* name) {
    CResManager* res = CResManager::getSingletonPtr();
    aSoundManager* sounds = res != nullptr ? res->GetSoundManager() : nullptr;
    return sounds != nullptr && sounds->HasSound(name, "") ? sounds->GetSound(name, "") : nullptr;
}

}  // namespace

// The saved game is damaged between two starts: "Play" tells the player that it could not be read
// and is kept, and the new game's intro starts only when that message is closed.
TEST(PlayerNotices, AnUnreadableSaveIsToldBeforeTheNewGameStarts) {
    PlaythroughWorld world;
    std::string save;
    {
        PlaythroughDriver run(world);
        startANewGame(run);
        if (HasFatalFailure()) return printLogTail(world);
        save = file_resolvePath(spyMain(run).GetSaveFileName().c_str());
        // The window closed by the system: the game is saved as it closes.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
        ASSERT_TRUE(run.pumpMessages());
        EXPECT_EQ(run.finish(), 0);
    }
    ASSERT_TRUE(std::filesystem::exists(save)) << save;
    const std::string damaged = "not a saved game";
    std::ofstream(save, std::ios::binary | std::ios::trunc) << damaged;

    PlaythroughDriver run(world);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.skipSplash());
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(run.waitUntil("the message on the refused save", [&] { return run.isShown("Message"); }));
    CSpyMain& game = spyMain(run);
    EXPECT_EQ(game.GetState(), CSpyMain::STATE_BAD_SAVE);
    EXPECT_EQ(game.GetInterface().message.GetTextId(), CSpyMain::kBadSaveText);
    const std::string text = toUtf8(widgetText(run, "Message/text"));
    EXPECT_NE(text.find("could not be read"), std::string::npos) << text;
    EXPECT_EQ(readBytes(save + ".bad"), damaged) << "the damaged save kept as it was";
    // The message waits for the player: nothing starts behind it.
    run.frames(50);
    EXPECT_EQ(game.GetState(), CSpyMain::STATE_BAD_SAVE);
    EXPECT_TRUE(run.isShown("Message"));
    keepScreen(run, "notices_unreadable_save");
    ASSERT_TRUE(run.clickWidget("Message/Close"));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    EXPECT_EQ(game.GetStartMode(), CSpyMain::START_NEW);
    // The new game's intro: its opening message in the study.
    ASSERT_TRUE(run.waitUntil("the intro's message", [&] { return game.GetInvestigation().IsMessageVisible(); }));
    EXPECT_NE(game.GetInterface().message.GetTextId(), CSpyMain::kBadSaveText);
    keepScreen(run, "notices_new_game_after_unreadable_save");
    EXPECT_TRUE(logged(world, "the saved game could not be continued and is kept as"));
    EXPECT_EQ(run.finish(), 1);
}

// Leaving a room ends what the room itself plays and no more. In the gallery's hub a hint's sound
// (the game's global one) is started and the hub left through a plaque at once: the sound plays on
// in the room entered. In the dorm hallway the guard's steps (the room's own sound) are heard;
// the panel's Back leaves the room: the steps stop at once, while the back sound, a global one,
// starts.
TEST(PlayerNotices, LeavingARoomStopsItsOwnSoundsAndNoGlobalOne) {
    PlaythroughWorld world;
    PlaythroughDriver run(world);
    enterTheGallery(run);
    if (HasFatalFailure()) return printLogTail(world);
    aSound* hint = globalSound("show_hint");
    ASSERT_NE(hint, nullptr);
    ASSERT_GT(spyMain(run).GetInterface().panel.GetHintsCount(), 0);
    ASSERT_TRUE(run.clickWidget("SpyGameInterface/Hints", 25));
    ASSERT_TRUE(hint->isPlaying()) << "the hint's sound";
    ASSERT_TRUE(clickShownItem(run, "Plaque_DormHallway")) << shownItems(run);
    ASSERT_TRUE(run.waitUntil("the hub left", [&] {
        return spyMain(run).GetInvestigation().GetCurrentRoomName() == "DormHallway";
    }));
    EXPECT_TRUE(hint->isPlaying()) << "the hint's sound, global, stopped as the hub was left";

    ASSERT_TRUE(waitForPlayIn(run, "DormHallway"));
    ASSERT_TRUE(closeMessage(run));
    CRoomBase* hallway = run.currentRoom();
    ASSERT_NE(hallway, nullptr);
    aSound* steps = hallway->GetSound("dormhall_guard_step");
    ASSERT_NE(steps, nullptr);
    ASSERT_TRUE(run.waitUntil("the guard's steps", [&] { return steps->isPlaying(); }));
    aSound* back = globalSound("closeup_zoomout");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(run.clickWidget("BackBtnPanel/Back"));
    ASSERT_NE(hallway->GetState(), ROOM_ACTIVE) << "left";
    EXPECT_FALSE(steps->isPlaying()) << "the room's own steps go on after it was left";
    EXPECT_TRUE(back->isPlaying()) << "the back sound";
    ASSERT_TRUE(run.waitUntil("back in the hub", [&] { return inRoom(run, "PuzzleGallery"); }));
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
}
