#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CSpyMain.h"
#include "a_resmanager.h"
#include "cMain.h"
#include "gui_slider.h"
#include "gui_widget.h"
#include "playthrough_driver.h"

namespace {

using playthrough::PlaythroughDriver;
using playthrough::PlaythroughWorld;

constexpr float kMusicVolume = 0.25f;  // where the script drags the music slider (from 0.5)

bool logged(const PlaythroughWorld& world, const char* text) {
    return world.log().find(text) != std::string::npos;
}

std::u16string widgetText(PlaythroughDriver& run, const char* path) {
    const GUI::Widget* widget = run.findWidget(path);
    return widget != nullptr ? widget->GetText() : u"(no widget)";
}

// The first start on the demo: past the splash screens, the player "Tester" is created; the script
// visits the options (moving the music slider and applying), the help and the credits, then
// "Play", and leaves through "Exit". Fatal failures end it; the caller checks.
void playFirstStart(PlaythroughDriver& run, const PlaythroughWorld& world) {
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.skipSplash());

    // The menus come up with the create-profile dialog over them: the first start has no player.
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_PROFILES));
    ASSERT_EQ(run.game().getProfiles().GetDialogMode(), ProfilesManager::DIALOG_CREATE_FIRST);
    ASSERT_TRUE(run.isShown("create_new_profile/name")) << run.where();
    ASSERT_TRUE(run.typeText(u"Tester"));
    EXPECT_EQ(widgetText(run, "create_new_profile/name"), u"Tester");
    run.pressKey(playthrough::kEnter);
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    EXPECT_EQ(g_currentPlayer.name, "Tester");
    EXPECT_EQ(widgetText(run, "MainMenu/UserName"), u"Tester");
    EXPECT_FALSE(run.isShown("create_new_profile"));
    EXPECT_TRUE(std::filesystem::exists(world.userDataPath("Zentha_profiles.dat")));

    // Options: the music slider from the middle to a quarter, then "Apply".
    ASSERT_TRUE(run.clickWidget("MainMenu/Options"));
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_OPTIONS));
    ASSERT_TRUE(run.waitUntil("the options shown", [&] { return run.isShown("OptionsMenu"); }));
    const auto* music = dynamic_cast<const GUI::Slider*>(run.findWidget("OptionsMenu/music_vol"));
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(music->GetSliderPosition(), 0.5f);
    const int free = music->GetWidth() - run.findWidget("OptionsMenu/music_vol_auto_thumb")->GetWidth();
    ASSERT_TRUE(run.dragWidget("OptionsMenu/music_vol_auto_thumb", -free / 4, 0));
    EXPECT_NEAR(music->GetSliderPosition(), kMusicVolume, 0.01f);
    EXPECT_FLOAT_EQ(g_currentPlayer.musicVolume, 0.5f);  // not before "Apply"
    ASSERT_TRUE(run.clickWidget("OptionsMenu/btn_apply"));
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    EXPECT_NEAR(g_currentPlayer.musicVolume, kMusicVolume, 0.01f);
    EXPECT_FALSE(run.isShown("OptionsMenu"));
    run.frames(5);
    ASSERT_EQ(run.shellState(), cMainShell::STATE_MAIN_MENU) << run.where();

    // Help: its picture until a click.
    ASSERT_TRUE(run.clickWidget("MainMenu/Help"));
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_HELP));
    run.frames(5);
    ASSERT_EQ(run.shellState(), cMainShell::STATE_HELP) << run.where();
    run.clickAt(512, 384);
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
    run.frames(5);
    ASSERT_EQ(run.shellState(), cMainShell::STATE_MAIN_MENU) << run.where();

    // Credits: they roll with the menu's buttons hidden until a click.
    ASSERT_TRUE(run.clickWidget("MainMenu/Credits"));
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_CREDITS));
    EXPECT_FALSE(run.isShown("MainMenu/Play"));
    run.frames(25);
    ASSERT_EQ(run.shellState(), cMainShell::STATE_CREDITS) << run.where();
    run.clickAt(512, 384);
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));

    // "Play". No investigation can be played yet: the game hands back to the main menu at once.
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(run.waitUntil("back from the game in the main menu", [&] {
        return run.shellState() == cMainShell::STATE_MAIN_MENU &&
               run.shell()->GetGame()->GetState() == CSpyMain::STATE_LEFT;
    }));
    EXPECT_TRUE(logged(world, "CSpyMain. No investigation to play"));
    EXPECT_TRUE(run.isShown("MainMenu/Play"));

    ASSERT_TRUE(run.clickWidget("MainMenu/Exit"));
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.shellState(), cMainShell::STATE_QUIT);
}

// The figures of a run for the test's output: frames, wall time of the frames, the slowest frame.
void report(const char* what, const PlaythroughDriver& run) {
    std::printf("[ playthrough ] %s: %d frames, %.0f ms; slowest frame %d, %.1f ms\n", what, run.frameCount(),
                run.wallMs(), run.worstFrame(), run.worstFrameMs());
}

TEST(Playthrough, FirstStartCreatesTheProfileAndVisitsTheMenusTheSecondStartHasItBack) {
    PlaythroughWorld world;
    {
        PlaythroughDriver run(world);
        playFirstStart(run, world);
        if (HasFatalFailure()) return;
        EXPECT_EQ(run.finish(), 0);
        report("first start", run);
    }
    // Only the files are left: the second start finds the player and the options kept.
    {
        PlaythroughDriver run(world);
        ASSERT_TRUE(run.start());
        EXPECT_EQ(g_currentPlayer.name, "Tester");
        EXPECT_NEAR(g_currentPlayer.musicVolume, kMusicVolume, 0.01f);
        ASSERT_EQ(run.game().getProfiles().GetProfiles().size(), 1u);
        ASSERT_TRUE(run.skipSplash());
        ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_MAIN_MENU));
        EXPECT_EQ(run.game().getProfiles().GetDialogMode(), ProfilesManager::DIALOG_NONE);
        EXPECT_FALSE(run.isShown("create_new_profile"));
        EXPECT_EQ(widgetText(run, "MainMenu/UserName"), u"Tester");
        ASSERT_TRUE(run.clickWidget("MainMenu/Exit"));
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_EQ(run.finish(), 0);
        report("second start", run);
        // The menus were never left for the profiles.
        for (const std::string& line : run.trace()) {
            EXPECT_EQ(line.find("shell profiles"), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
}

// With the splash screens on, Escape cuts the showing of each short: the demo's one screen (fade in
// 0.5 s, show 1 s, fade out 0.5 s: 50 frames) is over after its fade-in and fade-out.
TEST(Playthrough, SplashScreensOnAreSkipped) {
    PlaythroughWorld world;
    ASSERT_TRUE(world.setGameIni("SplashScrEnabled", "1"));
    PlaythroughDriver run(world);
    ASSERT_TRUE(run.start());
    ASSERT_EQ(run.shellState(), cMainShell::STATE_SPLASH);
    ASSERT_TRUE(run.skipSplash());
    EXPECT_LE(run.frameCount(), 30);
    ASSERT_TRUE(run.waitForShellState(cMainShell::STATE_PROFILES));
    EXPECT_TRUE(run.isShown("create_new_profile/name"));
    EXPECT_EQ(run.finish(), 1);  // not ended by the game: shut down from outside
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
}

// The input of the first start, recorded by the input server, replayed into a fresh start on fresh
// files: the same states change at the same frames, the same player is created and the program
// ends at the same frame.
TEST(Playthrough, RecordedFirstStartReplaysFrameForFrame) {
    std::vector<uint8_t> recording;
    std::vector<std::string> trace;
    int frames = 0;
    {
        PlaythroughWorld world;
        PlaythroughDriver run(world, {.recordInput = true});
        playFirstStart(run, world);
        if (HasFatalFailure()) return;
        recording = run.recording();
        trace = run.trace();
        frames = run.frameCount();
        EXPECT_EQ(run.finish(), 0);
        EXPECT_FALSE(logged(world, "Input log not saved"));
    }
    ASSERT_FALSE(recording.empty());

    PlaythroughWorld world;
    PlaythroughDriver replay(world, {.replay = &recording});
    ASSERT_TRUE(replay.start());
    ASSERT_TRUE(replay.waitForEnd(frames + 10));
    EXPECT_EQ(replay.frameCount(), frames);
    EXPECT_EQ(replay.trace(), trace);
    EXPECT_EQ(g_currentPlayer.name, "Tester");
    EXPECT_NEAR(g_currentPlayer.musicVolume, kMusicVolume, 0.01f);
    EXPECT_EQ(replay.finish(), 0);
    report("replay", replay);
    EXPECT_TRUE(std::filesystem::exists(world.userDataPath("Zentha_profiles.dat")));
    EXPECT_TRUE(playthrough::errorLines(world.log()).empty())
        << ::testing::PrintToString(playthrough::errorLines(world.log()));
}

}  // namespace
