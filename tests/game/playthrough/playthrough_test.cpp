#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CSpyEventBase.h"
#include "CSpyMain.h"
#include "Rooms/CRoomBase.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "a_resmanager.h"
#include "cMain.h"
#include "gui_slider.h"
#include "gui_widget.h"
#include "playthrough_driver.h"
#include "util/a_file.h"

namespace {

using playthrough::PlaythroughDriver;
using playthrough::PlaythroughWorld;

constexpr float kMusicVolume = 0.25f;  // where the script drags the music slider (from 0.5)
constexpr int kLoadWait = 750;        // frames, 30 s of game time: the investigation's loading

bool logged(const PlaythroughWorld& world, const char* text) {
    return world.log().find(text) != std::string::npos;
}

std::u16string widgetText(PlaythroughDriver& run, const char* path) {
    const GUI::Widget* widget = run.findWidget(path);
    return widget != nullptr ? widget->GetText() : u"(no widget)";
}

// The game object of the run; the shell has it from its start.
CSpyMain& spyMain(PlaythroughDriver& run) { return *run.shell()->GetGame(); }

// Waits (loading included) until the investigation plays in the room: the game in play, nothing
// modal open and the room current.
::testing::AssertionResult waitForPlayIn(PlaythroughDriver& run, const std::string& room) {
    return run.waitUntil(
        "playing in " + room,
        [&run, &room] {
            if (run.shellState() != cMainShell::STATE_GAME) return false;
            CSpyMain& game = spyMain(run);
            return game.GetState() == CSpyMain::STATE_PLAY &&
                   game.GetInvestigation().GetState() == CInvestigation::STATE_PLAY &&
                   game.GetInvestigation().GetCurrentRoomName() == room;
        },
        kLoadWait);
}

// Plays on for some frames in the room, closing each tip that comes up through its close button;
// ends in play there.
::testing::AssertionResult playOnClosingTips(PlaythroughDriver& run, const std::string& room, int frames = 25) {
    const CInvestigation& investigation = spyMain(run).GetInvestigation();
    for (int i = 0; i < frames; ++i) {
        if (investigation.GetState() != CInvestigation::STATE_TIP) {
            run.frame();
            continue;
        }
        if (auto r = run.clickWidget("ToolTip/close"); !r) return r;
        if (auto r = run.waitUntil("the tip closed",
                                   [&] { return investigation.GetState() != CInvestigation::STATE_TIP; });
            !r) {
            return r;
        }
    }
    return waitForPlayIn(run, room);
}

// How many events of the story are done.
std::size_t eventsDone(PlaythroughDriver& run) {
    CSpyEventsManager& events = spyMain(run).GetInvestigation().GetEventsManager();
    std::size_t done = 0;
    for (std::size_t i = 0; i < events.GetEventCount(); ++i) {
        if (const CSpyEventBase* event = events.GetEventAt(i); event != nullptr && event->IsCompleted()) ++done;
    }
    return done;
}

bool inInvestigationState(PlaythroughDriver& run, uint32_t state) {
    return run.shellState() == cMainShell::STATE_GAME && spyMain(run).GetInvestigation().GetState() == state;
}

// The opening of the demo in the study: the intro message closed through its button, the comics
// skipped, and the movie skipped through Escape and the question's yes; each waits for the phase
// the story opens next.
void playTheOpening(PlaythroughDriver& run) {
    CInvestigation& investigation = spyMain(run).GetInvestigation();
    ASSERT_TRUE(investigation.IsMessageVisible()) << run.where();
    ASSERT_TRUE(run.clickWidget("Message/Close"));
    ASSERT_TRUE(run.waitUntil("the comics", [&] { return inInvestigationState(run, CInvestigation::STATE_COMICS); }));
    EXPECT_FALSE(investigation.IsMessageVisible());
    ASSERT_TRUE(run.clickWidget("Comics/skip"));
    ASSERT_TRUE(run.waitUntil("the movie", [&] { return inInvestigationState(run, CInvestigation::STATE_FLASH); }));
    run.pressKey(playthrough::kEscape);
    ASSERT_TRUE(run.waitUntil("the movie paused",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_FLASH_PAUSED); }));
    ASSERT_TRUE(run.clickWidget("DialogYesNo/Yes"));
    ASSERT_TRUE(playOnClosingTips(run, "Study"));

    // A message of the study came up while the movie ran and stays in front of the panel, so its
    // button closes it; the key lies in the room, inside the room's area.
    EXPECT_TRUE(investigation.IsMessageVisible()) << run.where();
    ASSERT_TRUE(run.clickWidget("Message/Close"));
    ASSERT_TRUE(run.waitUntil("the study's message closed", [&] { return !investigation.IsMessageVisible(); }));
    const CSpyItem* key = run.shownItem("Key");
    ASSERT_NE(key, nullptr) << run.where();
    const aRect r = key->GetObject()->GetRect();
    const aRect& area = investigation.GetRoomArea();
    EXPECT_TRUE(r.x >= area.x && r.y >= area.y && r.x + r.width <= area.x + area.width &&
                r.y + r.height <= area.y + area.height)
        << r.x << "," << r.y << " " << r.width << "x" << r.height;

    // A click on the key picks it; it has a text of its own, so the pick dialog shows it first, and
    // after "Continue" it is in the detective's inventory.
    run.clickAt(r.x + r.width / 2, r.y + r.height / 2);
    ASSERT_TRUE(run.waitUntil("the key's pick dialog",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_PICK_ITEM); }));
    ASSERT_TRUE(run.clickWidget("PickItem/Continue"));
    ASSERT_TRUE(run.waitUntil("the key in the inventory", [&] {
        CPersonage* detective = investigation.GetTipPersonages()->GetCurrentPersonage();
        return detective != nullptr && detective->GetInventory().HasItem("Key");
    }));
    // Quenna identifies the key; "Continue" goes back to the study.
    ASSERT_TRUE(run.waitUntil("the key identified",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_ITEM_IDENT); }));
    ASSERT_TRUE(run.clickWidget("ItemIdent/Continue"));
    ASSERT_TRUE(run.waitUntil("back in the study", [&] { return inInvestigationState(run, CInvestigation::STATE_PLAY); }));
}

// The centre of an item shown in the current room, clicked.
::testing::AssertionResult clickShownItem(PlaythroughDriver& run, const char* name) {
    const CSpyItem* item = run.shownItem(name);
    if (item == nullptr) return ::testing::AssertionFailure() << name << " not shown; " << run.where();
    const aRect r = item->GetObject()->GetRect();
    run.clickAt(r.x + r.width / 2, r.y + r.height / 2);
    return ::testing::AssertionSuccess();
}

// Closes the message in front of the room, if one is open.
::testing::AssertionResult closeMessage(PlaythroughDriver& run) {
    CInvestigation& investigation = spyMain(run).GetInvestigation();
    if (!investigation.IsMessageVisible()) return ::testing::AssertionSuccess();
    if (auto r = run.clickWidget("Message/Close"); !r) return r;
    return run.waitUntil("the message closed", [&] { return !investigation.IsMessageVisible(); });
}

// After the identification: the drawer Quenna pointed at holds the letter, an evidence.
void playTheDrawer(PlaythroughDriver& run) {
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(run.waitUntil("the drawer shown", [&] { return run.shownItem("Drawer") != nullptr; }));
    if (run.shownItem("Letter") == nullptr) {
        ASSERT_TRUE(clickShownItem(run, "Drawer"));
        ASSERT_TRUE(run.waitUntil("the letter shown", [&] { return run.shownItem("Letter") != nullptr; }));
    }
    ASSERT_TRUE(clickShownItem(run, "Letter"));
    ASSERT_TRUE(run.waitUntil("the letter's evidence dialog",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_PICK_EVIDENCE); }));
    ASSERT_TRUE(run.clickWidget("PickEvidence/Continue"));
    ASSERT_TRUE(run.waitUntil("back in the study after the letter",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_PLAY); }));
    EXPECT_EQ(run.shownItem("Letter"), nullptr) << run.where();
}

// The bell rung: its line of the story is done and the ledger turns up; a click on it shows the
// ledger's card.
void playTheBell(PlaythroughDriver& run) {
    ASSERT_TRUE(closeMessage(run));
    EXPECT_EQ(run.shownItem("Ledger"), nullptr);
    ASSERT_TRUE(clickShownItem(run, "Bell"));
    ASSERT_TRUE(run.waitUntil("the ledger shown", [&] { return run.shownItem("Ledger") != nullptr; }));
    ASSERT_TRUE(closeMessage(run));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    ASSERT_TRUE(clickShownItem(run, "Ledger"));
    ASSERT_TRUE(run.waitUntil("the ledger's card",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_INV_CARD); }));
    ASSERT_TRUE(run.clickWidget("InvCard/Continue"));
    ASSERT_TRUE(run.waitUntil("back in the study after the card",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_PLAY); }));
}

// The key taken from the inventory strip onto the mouse and used on the hall door: the door
// opens and the story jumps to the hall.
void playTheDoor(PlaythroughDriver& run) {
    ASSERT_TRUE(closeMessage(run));
    CInvestigation& investigation = spyMain(run).GetInvestigation();
    CPersonage* detective = investigation.GetTipPersonages()->GetCurrentPersonage();
    ASSERT_NE(detective, nullptr);
    CInventory& inventory = detective->GetInventory();
    const CSpyItem* key = inventory.GetItem("Key");
    ASSERT_NE(key, nullptr) << run.where();
    const aRect& strip = inventory.GetArea();
    run.clickAt(static_cast<int>(key->GetPos().x) + key->GetRoundedWidth() / 2, strip.y + strip.height / 2);
    ASSERT_TRUE(run.waitUntil("the key on the mouse", [&] {
        const CRoomBase* room = investigation.GetCurrentRoom();
        return room != nullptr && room->GetCursorItem() != nullptr && room->GetCursorItem()->IsNamed("Key");
    }));
    EXPECT_FALSE(inventory.HasItem("Key"));
    const int32_t scoreBefore = spyMain(run).GetInterface().panel.GetScore();
    ASSERT_TRUE(clickShownItem(run, "HallDoor"));
    ASSERT_TRUE(run.waitUntil("in the hall", [&] {
        return run.shellState() == cMainShell::STATE_GAME && investigation.GetCurrentRoomName() == "Hall";
    }));
    // The key's use and the opened door both scored.
    EXPECT_EQ(spyMain(run).GetInterface().panel.GetScore(), scoreBefore + 20 + 100);
    EXPECT_FALSE(inventory.HasItem("Key"));

    // Quenna's photo turns up in the hall; "Continue" goes on in the hall.
    ASSERT_TRUE(run.waitUntil("the photo's event",
                              [&] { return inInvestigationState(run, CInvestigation::STATE_EVENT_FOR_ITEM); }));
    ASSERT_TRUE(run.clickWidget("EventForItem/Continue"));
    ASSERT_TRUE(playOnClosingTips(run, "Hall"));
    ASSERT_TRUE(closeMessage(run));
}

// The panel's menu button, the in-game menu's exit and the confirmation's yes: back in the main
// menu with the game saved.
::testing::AssertionResult saveAndExit(PlaythroughDriver& run) {
    if (auto r = run.clickWidget("SpyGameInterface/Menu"); !r) return r;
    if (auto r = run.waitUntil("the in-game menu", [&] { return spyMain(run).GetState() == CSpyMain::STATE_MENU; });
        !r) {
        return r;
    }
    if (auto r = run.clickWidget("InGameMenu/exit"); !r) return r;
    if (auto r = run.waitUntil("the save-and-exit question",
                               [&] { return spyMain(run).GetState() == CSpyMain::STATE_CONFIRM_EXIT; });
        !r) {
        return r;
    }
    if (auto r = run.clickWidget("ConfirmSaveExit/btn_yes"); !r) return r;
    return run.waitUntil("back from the game in the main menu", [&] {
        return run.shellState() == cMainShell::STATE_MAIN_MENU && spyMain(run).GetState() == CSpyMain::STATE_LEFT &&
               run.isShown("MainMenu/Play");
    });
}

// The first start on the demo: past the splash screens, the player "Tester" is created; the script
// visits the options (moving the music slider and applying), the help and the credits, then
// "Play" until the demo investigation plays in its start room, saves and exits the game through
// the in-game menu, and leaves through "Exit". Fatal failures end it; the caller checks.
// What the game held when it was saved and left.
struct SavedGame {
    int32_t score = -1;
    std::size_t eventsDone = 0;
};

void playFirstStart(PlaythroughDriver& run, const PlaythroughWorld& world, SavedGame& saved) {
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

    // "Play": a new game of the demo investigation, loaded behind the loading screen, in its start
    // room; left again through the in-game menu's save and exit.
    ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
    ASSERT_TRUE(waitForPlayIn(run, "Study"));
    ASSERT_TRUE(playOnClosingTips(run, "Study"));
    EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_NEW);
    EXPECT_EQ(spyMain(run).GetInvestigation().GetInvestigationName(), "Demo");
    EXPECT_FALSE(run.isShown("MainMenu/Play"));
    playTheOpening(run);
    if (::testing::Test::HasFatalFailure()) return;
    playTheDrawer(run);
    if (::testing::Test::HasFatalFailure()) return;
    playTheBell(run);
    if (::testing::Test::HasFatalFailure()) return;
    playTheDoor(run);
    if (::testing::Test::HasFatalFailure()) return;
    saved.score = spyMain(run).GetInterface().panel.GetScore();
    saved.eventsDone = eventsDone(run);
    EXPECT_GT(saved.eventsDone, 3u);  // the intro, the comics, the movie and what follows it
    ASSERT_TRUE(saveAndExit(run));
    EXPECT_TRUE(file_exists(spyMain(run).GetSaveFileName().c_str())) << spyMain(run).GetSaveFileName();
    EXPECT_EQ(spyMain(run).GetInvestigationName(), "Demo");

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
    SavedGame saved;
    {
        PlaythroughDriver run(world);
        playFirstStart(run, world, saved);
        if (HasFatalFailure()) return;
        EXPECT_EQ(run.finish(), 0);
        report("first start", run);
        for (const std::string& milestone : run.milestones()) std::printf("[ playthrough ]   %s\n", milestone.c_str());
    }
    // Only the files are left: the second start finds the player, the options and the game kept.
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
        // "Play" continues the saved game where it was left.
        ASSERT_TRUE(run.clickWidget("MainMenu/Play"));
        ASSERT_TRUE(waitForPlayIn(run, "Hall"));
        ASSERT_TRUE(playOnClosingTips(run, "Hall"));
        EXPECT_EQ(spyMain(run).GetStartMode(), CSpyMain::START_CONTINUE);
        EXPECT_EQ(spyMain(run).GetInvestigationName(), "Demo");
        EXPECT_EQ(spyMain(run).GetInvestigation().GetInvestigationName(), "Demo");
        EXPECT_EQ(spyMain(run).GetInterface().panel.GetScore(), saved.score);
        // The key went into the hall door and stays used.
        CPersonage* detective = spyMain(run).GetInvestigation().GetTipPersonages()->GetCurrentPersonage();
        ASSERT_NE(detective, nullptr);
        EXPECT_FALSE(detective->GetInventory().HasItem("Key"));
        // Every event finished before the save stays finished; one that was waiting may fire in the
        // first frames of the continued game.
        EXPECT_GE(eventsDone(run), saved.eventsDone);
        ASSERT_TRUE(saveAndExit(run));
        ASSERT_TRUE(run.clickWidget("MainMenu/Exit"));
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_EQ(run.finish(), 0);
        report("second start", run);
        for (const std::string& milestone : run.milestones()) std::printf("[ playthrough ]   %s\n", milestone.c_str());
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
        SavedGame saved;
        playFirstStart(run, world, saved);
        if (HasFatalFailure()) return;
        recording = run.recording();
        trace = run.trace();
        frames = run.frameCount();
        EXPECT_EQ(run.finish(), 0);
        EXPECT_FALSE(logged(world, "Input log not saved"));
    }
    ASSERT_FALSE(recording.empty());
    // The benchmark of the whole game replays this recording: the variable names where to keep it.
    if (const char* keep = std::getenv("ZENTHA_PLAYTHROUGH_RECORDING"); keep != nullptr && *keep != '\0') {
        std::FILE* file = std::fopen(keep, "wb");
        ASSERT_NE(file, nullptr) << keep;
        const bool written = std::fwrite(recording.data(), 1, recording.size(), file) == recording.size();
        EXPECT_EQ(std::fclose(file), 0) << keep;
        EXPECT_TRUE(written) << keep;
    }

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
