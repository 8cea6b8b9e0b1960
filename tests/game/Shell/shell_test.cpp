// The game shell's state machine over recording stand-ins for the game, the dialogs, the profiles,
// the splash screens and the credits, with the engine's own hub, GUI server and loading screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../gui/gui_test_support.h"
#include "../ostrel/sound/sound_fixtures.h"
#include "Shell/CDialogMainMenu.h"
#include "Shell/CDialogOptions.h"
#include "Shell/CGameIni.h"
#include "Shell/CResLoader.h"
#include "Investigation/CSpyMain.h"
#include "Shell/ProfilesManager.h"
#include "Shell/SplashManager.h"
#include "Credits/UCServer.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "alloc_counter.h"
#include "Shell/cMainShell.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "gui_server.h"
#include "sound/a_music_manager.h"
#include "temp_dir.h"
#include "test_clock.h"
#include "util/a_file.h"
#include "util/a_log.h"

using guitest::DrawRecorder;
using guitest::ScriptedInput;

namespace {

using Calls = std::vector<std::string>;

// Creates any missing parent folders first, then replaces the whole file in binary mode. The tests
// use it for the image list, the playlist and the silent music tracks.
void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Linear search for one exact entry, so it ignores where a call falls and how often it repeats.
// Tests use it where a step makes other calls too, and compare whole lists where the order
// matters.
bool has(const Calls& calls, const std::string& call) {
    for (const std::string& c : calls) {
        if (c == call) return true;
    }
    return false;
}

// Stands in for the game. Every hook except Update appends its name to the shared call list. Init
// records whether the shell handed over the options dialog.
class FakeGame : public CSpyMain {
public:
    explicit FakeGame(Calls& calls) : m_calls(calls) {}
    void Init(CDialogOptions* options) override {
        m_calls.push_back(options != nullptr ? "game.Init(options)" : "game.Init(null)");
    }
    int32_t LoadCommonRooms() override {
        m_calls.push_back("game.LoadCommonRooms");
        return 0;
    }
    void InitInterface() override { m_calls.push_back("game.InitInterface"); }
    void PlaceCommonRooms() override { m_calls.push_back("game.PlaceCommonRooms"); }
    void ContinuePlay() override { m_calls.push_back("game.ContinuePlay"); }
    // Returns whatever the test last put in `next` and records nothing, so a per-frame entry never
    // appears in the expected call lists. Setting `next` to STATE_LEFT or STATE_FINISHED is how a
    // test makes the game end.
    int32_t Update(float) override { return next; }
    void Render() override { m_calls.push_back("game.Render"); }
    void CloseInvestigation() override { m_calls.push_back("game.CloseInvestigation"); }
    // Stays at STATE_PLAYING until a test changes it, which keeps the shell in STATE_GAME frame
    // after frame.
    int32_t next = STATE_PLAYING;

private:
    Calls& m_calls;
};

// Show and Hide also set the base's m_state. GetState and IsVisible then report what the shell
// did. A test calls SetState with a RESULT_ value to stand for a button the player pressed.
class FakeMenu : public CDialogMainMenu {
public:
    explicit FakeMenu(Calls& calls) : m_calls(calls) {}
    void Init() override { m_calls.push_back("menu.Init"); }
    void Show() override {
        m_calls.push_back("menu.Show");
        m_state = STATE_SHOWN;
    }
    void Hide() override {
        m_calls.push_back("menu.Hide");
        m_state = STATE_HIDDEN;
    }
    void ShowButtons(bool on) override { m_calls.push_back(on ? "menu.ShowButtons(1)" : "menu.ShowButtons(0)"); }
    void ShowWelcome(bool on) override { m_calls.push_back(on ? "menu.ShowWelcome(1)" : "menu.ShowWelcome(0)"); }
    void EnableButtons(bool on) override {
        m_calls.push_back(on ? "menu.EnableButtons(1)" : "menu.EnableButtons(0)");
    }
    void QueueResources() override { m_calls.push_back("menu.QueueResources"); }
    void SetUserName(const ProfileRecord& p) override { m_calls.push_back("menu.SetUserName(" + p.name + ")"); }

private:
    Calls& m_calls;
};

class FakeOptions : public CDialogOptions {
public:
    explicit FakeOptions(Calls& calls) : m_calls(calls) {}
    void Init() override { m_calls.push_back("options.Init"); }
    void Show() override {
        m_calls.push_back("options.Show");
        m_state = STATE_SHOWN;
    }
    void Hide() override {
        m_calls.push_back("options.Hide");
        m_state = STATE_HIDDEN;
    }
    void ApplyOptions() override { m_calls.push_back("options.ApplyOptions"); }
    void UpdateFullScreenBox() override { m_calls.push_back("options.UpdateFullScreenBox"); }

private:
    Calls& m_calls;
};

// Models the profile dialog through hasProfile and the base's dialog mode. With onlyWhenNone set
// and a profile present, ShowDialog opens nothing and returns false. Otherwise it opens the list,
// or the create-first dialog when hasProfile is false, and returns true.
class FakeProfiles : public ProfilesManager {
public:
    explicit FakeProfiles(Calls& calls) : m_calls(calls) {}
    // Records "?" when the shell passes no root widget, so an expected call list that lists
    // InitDialogs fails in that case.
    void InitDialogs(GUI::Widget* root) override { m_calls.push_back(root != nullptr ? "profiles.InitDialogs" : "?"); }
    bool ShowDialog(bool onlyWhenNone) override {
        m_calls.push_back(onlyWhenNone ? "profiles.ShowDialog(1)" : "profiles.ShowDialog(0)");
        if (onlyWhenNone && hasProfile) return false;
        m_dialogMode = hasProfile ? DIALOG_LIST : DIALOG_CREATE_FIRST;
        return true;
    }
    // Stands for the player closing the dialog; the shell may leave STATE_PROFILES only after
    // this.
    void Close() { m_dialogMode = DIALOG_NONE; }
    bool hasProfile = true;

private:
    Calls& m_calls;
};

// Stands in for the splash screens. Start records the path the shell gave, and Update counts down
// the frames given at construction.
class FakeSplash : public SplashManager {
public:
    FakeSplash(const char* path, int frames, Calls& calls) : SplashManager(path), m_frames(frames), m_calls(calls) {}
    void Start() override { m_calls.push_back("splash.Start(" + m_path + ")"); }
    // Post-decrement: with 2 frames it returns true, then true, then false. The splash therefore
    // reports its end on the third update.
    bool Update(float) override { return m_frames-- > 0; }
    // Exposes the base's volume so a test can check what the shell set before starting the splash.
    float GetVolume() const { return m_volume; }

private:
    int m_frames;
    Calls& m_calls;
};

class FakeCredits : public UCServer {
public:
    FakeCredits(const char* path, aImageManager* images, Calls& calls) : UCServer(path, images), m_calls(calls) {}
    // Records whether the GUI server singleton still exists at destruction. "credits.gone" means
    // the credits died before the server; "late" means they outlived it.
    ~FakeCredits() override { m_calls.push_back(GUI::Server::getSingletonPtr() != nullptr ? "credits.gone" : "late"); }
    void Start() override {
        m_calls.push_back("credits.Start(" + m_path + ")");
        // Reset on every Start, so a kept credits object plays again instead of ending at once.
        ended = false;
    }
    // The credits end only when a test sets `ended`. Render goes to the call list and never to the
    // device.
    bool Update(float) override { return ended; }
    void Render() override { m_calls.push_back("credits.Render"); }
    bool ended = false;

private:
    Calls& m_calls;
};

// The shell over a game folder of its own, a recording device and scripted input. The folder has
// the two screen pictures and, when asked, a playlist with the two tracks.
class ShellTest : public ::testing::Test {
protected:
    // Sends the log into `log` and clears the global current player, which would otherwise carry
    // over between tests. It points every asset root at the temporary folder and writes the two
    // 16x8 grey pictures with their list. Splash screens start switched off.
    void SetUp() override {
        log_setCapture(&log);
        g_currentPlayer = ProfileRecord{};
        const std::string f = dir.folder();
        std::filesystem::create_directories(f + "images");
        for (const char* root : {"images", "sounds", "particles", "music", "language", "gui"}) {
            app.getFileServer().setAssign(root, (f + root + "/").c_str());
        }
        guitest::writeGreyBmp(f + "images/Help_screen.bmp", 16, 8);
        guitest::writeGreyBmp(f + "images/credits_back.bmp", 16, 8);
        writeFile(f + "images/_images.list", "Help_screen.bmp 8888 8888\ncredits_back.bmp 8888 8888\n");
        ini.splashScrEnabled = false;

        // The device moves into the graph server, and `rec` stays valid only as long as `graphics`
        // lives.
        auto device = std::make_unique<DrawRecorder>();
        rec = device.get();
        graphics = std::make_unique<aGraphServer>(std::move(device), 1024, 768, false, true, true);
        input = std::make_unique<aInputServer>(source);
        hub = std::make_unique<CResManager>();
        // The GUI server is built over the hub's image and sound managers, so the hub must exist
        // first.
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), hub->GetSoundManager());
    }
    // Destroys in reverse order of creation, starting with the shell, so it never outlives the GUI
    // server, hub, input or graphics it uses. Log capture is removed before the `log` string goes
    // away.
    void TearDown() override {
        shell.reset();
        gui.reset();
        hub.reset();
        input.reset();
        graphics.reset();
        log_setCapture(nullptr);
        g_currentPlayer = ProfileRecord{};
    }
    // Two 10-second silent mono tracks at 8000 Hz plus a playlist naming both. Tests that skip
    // this check that the music stays off quietly.
    void withPlaylist() {
        const std::string f = dir.folder() + "music/";
        const auto wav = soundtest::wavSilence(10.0, 1, 8000);
        for (const char* name : {"zentha_main_title.wav", "zentha_presidio.wav"}) {
            writeFile(f + name, std::string(wav.begin(), wav.end()));
        }
        writeFile(f + "playlist.txt", "zentha_main_title.wav\nzentha_presidio.wav\n");
    }
    void startShell(int splashFrames = 0) {
        // Drops the file layer's disk cache first, so the shell reads the folder as the test has
        // left it.
        file_forgetDiskCache();
        cMainShell::Parts parts;
        parts.game = &game;
        parts.mainMenu = &menu;
        parts.options = &options;
        // The fixture keeps only weak pointers to what the factories make. `splash.expired()` then
        // shows whether the shell still holds the object or has dropped it. splashFrames is
        // captured by value.
        parts.makeSplash = [this, splashFrames](const char* path) {
            auto made = std::make_shared<FakeSplash>(path, splashFrames, calls);
            splash = made;
            return made;
        };
        // A null `liveCredits()` shows that the shell has not asked for the credits yet.
        parts.makeCredits = [this](const char* path, aImageManager* images) {
            auto made = std::make_shared<FakeCredits>(path, images, calls);
            credits = made;
            return made;
        };
        shell = std::make_unique<cMainShell>(parts);
        shell->Start(&profiles);
    }
    // One frame: input, the shell's update and its drawing; returns the new state.
    int32_t frame(uint8_t leftButton = 0, uint8_t key = 0) {
        // Writes the left button and the same key slot into the scripted input before the input
        // server reads it. 0x80 means down and 0 means up.
        source.next.buttons[0] = leftButton;
        source.next.keys[57] = key;
        input->update();
        // The clock moves by the same 16 ms as the time step passed to Update.
        clock.advanceMs(16);
        const int32_t state = shell->Update(0.016f);
        graphics->beginScene();
        shell->Render();
        graphics->endScene();
        return state;
    }
    // Frames until the state is reached (at most 20); the states passed on the way.
    std::vector<int32_t> runTo(int32_t state) {
        std::vector<int32_t> seen;
        // Stops once the last state seen is the target, or after 20 frames. The target is
        // included, so a run without a splash returns {3, 4, 5, 7}. If the target is never
        // reached, 20 states come back and the caller's check against GetState fails.
        for (int i = 0; i < 20 && (seen.empty() || seen.back() != state); ++i) seen.push_back(frame());
        return seen;
    }
    void toMainMenu() {
        startShell();
        runTo(cMainShell::STATE_MAIN_MENU);
        ASSERT_EQ(shell->GetState(), cMainShell::STATE_MAIN_MENU) << log;
        // Clears the calls of the start-up, so a test's own expectations see only the steps it
        // takes.
        calls.clear();
    }
    // Null when the shell never made the credits or no longer holds them.
    std::shared_ptr<FakeCredits> liveCredits() const { return credits.lock(); }

    std::string log;
    TempDir dir;
    TestClock clock;
    aApplication app;
    CGameIni ini;
    ScriptedInput source;
    DrawRecorder* rec = nullptr;
    std::unique_ptr<aGraphServer> graphics;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<GUI::Server> gui;
    Calls calls;
    FakeGame game{calls};
    FakeMenu menu{calls};
    FakeOptions options{calls};
    FakeProfiles profiles{calls};
    std::weak_ptr<FakeSplash> splash;
    std::weak_ptr<FakeCredits> credits;
    // Declared last, so it is destroyed before the graphics, hub and GUI server declared above it,
    // even without TearDown.
    std::unique_ptr<cMainShell> shell;
};

using S = std::vector<int32_t>;

TEST_F(ShellTest, WithoutSplashTheLoadingScreenComesFirstAndTheMenusFollowTheLoading) {
    startShell();
    EXPECT_EQ(shell->GetState(), cMainShell::STATE_LOADING_REQUESTED);
    EXPECT_TRUE(splash.expired());
    EXPECT_EQ(shell->GetLoader()->GetState(), CResLoader::STATE_READY);
    // 2 -> 3 in the first frame; loading; then 5 and, in one frame, 6 and 7.
    EXPECT_EQ(runTo(cMainShell::STATE_MAIN_MENU), (S{3, 4, 5, 7}));
    // The whole sequence from start to menu: game and menu set-up, loading, the dialogs' Init,
    // options applied, and the first profile check. `profiles.ShowDialog(1)` comes last.
    const Calls expected = {"game.Init(options)", "menu.QueueResources", "game.LoadCommonRooms",
                            "profiles.InitDialogs", "menu.Init", "options.Init", "menu.SetUserName(Player)",
                            "options.ApplyOptions", "game.InitInterface", "menu.Hide", "options.Hide",
                            "game.PlaceCommonRooms", "menu.Show", "profiles.ShowDialog(1)"};
    // Whole-list equality checks order and also that nothing extra, such as game.Render, was
    // called.
    EXPECT_EQ(calls, expected);
    // The credits are read when first shown, not before the menu.
    EXPECT_EQ(liveCredits(), nullptr);
}

TEST_F(ShellTest, SplashEndDoesTheLoadingRequestInTheSameFrame) {
    ini.splashScrEnabled = true;
    g_currentPlayer.soundVolume = 0.3f;
    startShell(2);
    ASSERT_EQ(shell->GetState(), cMainShell::STATE_SPLASH);
    ASSERT_FALSE(splash.expired());
    EXPECT_FLOAT_EQ(splash.lock()->GetVolume(), 0.3f);
    EXPECT_TRUE(has(calls, "splash.Start(home:SplashScr/settings.ini)"));
    // With 2 splash frames, two updates stay in state 1. The update that ends the splash goes
    // straight to 3, so state 2 is never returned.
    EXPECT_EQ(runTo(cMainShell::STATE_QUEUE), (S{1, 1, 3}));
    // The shell has dropped its only strong reference to the splash.
    EXPECT_TRUE(splash.expired());
}

TEST_F(ShellTest, FirstStartWithoutProfileOpensTheCreateDialogEvenWithFastStart) {
    profiles.hasProfile = false;
    ini.fastStart = true;
    startShell();
    // With no profile the create dialog (state 8) wins over fast start, which would otherwise lead
    // to the game (state 12).
    EXPECT_EQ(runTo(cMainShell::STATE_PROFILES), (S{3, 4, 5, 8}));
    EXPECT_TRUE(has(calls, "menu.ShowWelcome(0)"));
    EXPECT_FALSE(has(calls, "game.ContinuePlay"));
    // The dialog stays open, then closes: the menu welcomes the new player.
    EXPECT_EQ(frame(), cMainShell::STATE_PROFILES);
    calls.clear();
    // Stands for the player creating a profile named Ann and closing the dialog.
    profiles.Close();
    profiles.hasProfile = true;
    g_currentPlayer.name = "Ann";
    EXPECT_EQ(frame(), cMainShell::STATE_MAIN_MENU);
    // The welcome appears only now, followed by the new name and the options applied for the new
    // player.
    EXPECT_EQ(calls, (Calls{"menu.ShowWelcome(1)", "menu.SetUserName(Ann)", "options.ApplyOptions"}));
    // The first arrival is spent: leaving a game comes back to the menu.
    menu.SetState(CDialogMainMenu::RESULT_PLAY);
    EXPECT_EQ(frame(), cMainShell::STATE_GAME);
    game.next = CSpyMain::STATE_LEFT;
    // Fast start is not applied again: leaving the game returns to the menu.
    EXPECT_EQ(frame(), cMainShell::STATE_MAIN_MENU);
}

TEST_F(ShellTest, FastStartGoesIntoTheGameOnceAndLeavingReturnsToTheMenu) {
    ini.fastStart = true;
    startShell();
    EXPECT_EQ(runTo(cMainShell::STATE_GAME), (S{3, 4, 5, 12}));
    EXPECT_TRUE(has(calls, "game.ContinuePlay"));
    // The menu is hidden when fast start enters the game directly.
    EXPECT_EQ(menu.GetState(), CDialogBase::STATE_HIDDEN);
    EXPECT_EQ(frame(), cMainShell::STATE_GAME);
    EXPECT_TRUE(has(calls, "game.Render"));
    game.next = CSpyMain::STATE_LEFT;
    EXPECT_EQ(frame(), cMainShell::STATE_MAIN_MENU);
    EXPECT_TRUE(menu.IsVisible());
}

TEST_F(ShellTest, MainMenuResultsLeadToTheirStates) {
    struct Case {
        int32_t result;
        int32_t state;
        const char* call;  // a call the step must make, or null
    };
    // The last two rows are results the shell must ignore. The menu's own shown state and an
    // unknown 42 both leave it in the main menu.
    const Case cases[] = {
        {CDialogMainMenu::RESULT_PLAY, cMainShell::STATE_GAME, "game.ContinuePlay"},
        {CDialogMainMenu::RESULT_OPTIONS, cMainShell::STATE_OPTIONS, nullptr},
        {CDialogMainMenu::RESULT_HELP, cMainShell::STATE_HELP, nullptr},
        {CDialogMainMenu::RESULT_CREDITS, cMainShell::STATE_CREDITS, "credits.Start(language:credits.ini)"},
        {CDialogMainMenu::RESULT_EXIT, cMainShell::STATE_QUIT, "game.CloseInvestigation"},
        {CDialogMainMenu::RESULT_CHANGE_PROFILE, cMainShell::STATE_PROFILES, "profiles.ShowDialog(0)"},
        {CDialogBase::STATE_SHOWN, cMainShell::STATE_MAIN_MENU, nullptr},
        {42, cMainShell::STATE_MAIN_MENU, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        shell.reset();
        calls.clear();
        toMainMenu();
        menu.SetState(c.result);
        EXPECT_EQ(frame(), c.state);
        if (c.call != nullptr) {
            EXPECT_TRUE(has(calls, c.call)) << ::testing::PrintToString(calls);
        }
    }
    // Options: shown over the menu until cancelled or applied; the menu's buttons are off meanwhile.
    for (int32_t result : {CDialogOptions::RESULT_CANCEL, CDialogOptions::RESULT_APPLY}) {
        shell.reset();
        toMainMenu();
        menu.SetState(CDialogMainMenu::RESULT_OPTIONS);
        ASSERT_EQ(frame(), cMainShell::STATE_OPTIONS);
        EXPECT_EQ(frame(), cMainShell::STATE_OPTIONS);
        // The calls of both frames: the buttons are switched off and the options are shown once,
        // not once per frame.
        EXPECT_EQ(calls, (Calls{"menu.EnableButtons(0)", "options.Show"}));
        // Clears the menu's Options result, so the shell cannot reopen the options after they
        // close.
        menu.SetState(CDialogBase::STATE_SHOWN);
        options.SetState(result);
        calls.clear();
        EXPECT_EQ(frame(), cMainShell::STATE_MAIN_MENU);
        EXPECT_FALSE(options.IsVisible());
        EXPECT_EQ(calls, (Calls{"options.Hide", "menu.EnableButtons(1)"}));
    }
}

TEST_F(ShellTest, HelpLeavesOnlyOnALeftRelease) {
    toMainMenu();
    menu.SetState(CDialogMainMenu::RESULT_HELP);
    ASSERT_EQ(frame(), cMainShell::STATE_HELP);
    menu.SetState(CDialogBase::STATE_SHOWN);
    // Pressing and holding the left button keep the help screen up; only the release leaves it.
    EXPECT_EQ(frame(0x80), cMainShell::STATE_HELP);        // pressed
    EXPECT_EQ(frame(0x80), cMainShell::STATE_HELP);        // held
    EXPECT_EQ(frame(0, 0x80), cMainShell::STATE_MAIN_MENU);  // released (a key is down meanwhile)
    shell.reset();
    toMainMenu();
    menu.SetState(CDialogMainMenu::RESULT_HELP);
    ASSERT_EQ(frame(), cMainShell::STATE_HELP);
    // A key alone never leaves the help screen, whether it is down or up again.
    EXPECT_EQ(frame(0, 0x80), cMainShell::STATE_HELP);  // a key
    EXPECT_EQ(frame(0, 0), cMainShell::STATE_HELP);
    // The picture is drawn at the top left, white.
    rec->calls.clear();
    frame();
    ASSERT_EQ(rec->lines({"draw"}).size(), 1u) << ::testing::PrintToString(rec->calls);
    // The picture keeps its 16x8 size from SetUp, its full source rectangle, the top-left corner
    // and an all-white colour.
    EXPECT_NE(rec->lines({"draw"})[0].find("draw 16x8 src 0,0 16x8 at 0,0 16x8 ffffffff"), std::string::npos)
        << rec->lines({"draw"})[0];
}

TEST_F(ShellTest, EndOfGameCreditsEndByThemselvesOrByALeftRelease) {
    withPlaylist();
    toMainMenu();
    aMusicManager* music = hub->GetMusicManager();
    menu.SetState(CDialogMainMenu::RESULT_PLAY);
    ASSERT_EQ(frame(), cMainShell::STATE_GAME);
    // A finished game leads to the end credits instead of the menu.
    game.next = CSpyMain::STATE_FINISHED;
    calls.clear();
    EXPECT_EQ(frame(), cMainShell::STATE_CREDITS);
    std::string list;
    // The shell switches to the presidio track for the end credits.
    EXPECT_EQ(music->GetCurrentMusic(list), "zentha_presidio");
    // The menu is shown without its buttons under the credits, and the credits start and draw in
    // the same frame.
    EXPECT_EQ(calls, (Calls{"menu.Show", "menu.ShowButtons(0)", "credits.Start(language:credits.ini)", "credits.Render"}));
    // Over "credits_back", then the credits.
    rec->calls.clear();
    EXPECT_EQ(frame(), cMainShell::STATE_CREDITS);
    ASSERT_EQ(rec->lines({"draw"}).size(), 1u);
    EXPECT_NE(rec->lines({"draw"})[0].find("at 0,0"), std::string::npos);
    calls.clear();
    // The credits end by themselves: the buttons return and the menu is shown.
    liveCredits()->ended = true;
    EXPECT_EQ(frame(), cMainShell::STATE_MAIN_MENU);
    EXPECT_EQ(calls, (Calls{"menu.ShowButtons(1)", "menu.Show"}));
    // The end music keeps playing in the menu.
    EXPECT_EQ(music->GetCurrentMusic(list), "zentha_presidio");

    // From the menu: a left release ends them early.
    menu.SetState(CDialogMainMenu::RESULT_CREDITS);
    ASSERT_EQ(frame(), cMainShell::STATE_CREDITS);
    EXPECT_EQ(frame(0x80), cMainShell::STATE_CREDITS);
    // In the credits opened from the menu, the press does not leave but the release on the next
    // frame does.
    EXPECT_EQ(frame(0), cMainShell::STATE_MAIN_MENU);
}

TEST_F(ShellTest, TitleMusicStartsOnceAtThePlayersVolumeAndRestartsWhenAGameIsLeft) {
    withPlaylist();
    g_currentPlayer.musicVolume = 0.25f;
    startShell();
    EXPECT_TRUE(shell->IsTitleMusicPending());
    runTo(cMainShell::STATE_MAIN_MENU);
    ASSERT_EQ(shell->GetState(), cMainShell::STATE_MAIN_MENU);
    aMusicManager* music = hub->GetMusicManager();
    // FindTrack gives a negative index for a track the manager does not know.
    const int16_t title = music->FindTrack("zentha_main_title", "");
    ASSERT_GE(title, 0);
    EXPECT_FALSE(shell->IsTitleMusicPending());
    // The title track plays at the player's music volume, not at full volume.
    EXPECT_FLOAT_EQ(music->GetTrackVolume(title), 0.25f);
    std::string list;
    EXPECT_EQ(music->GetCurrentMusic(list), "zentha_main_title");

    // Leaving a game starts it again, fading in.
    menu.SetState(CDialogMainMenu::RESULT_PLAY);
    ASSERT_EQ(frame(), cMainShell::STATE_GAME);
    // The game plays music of its own meanwhile.
    music->ChangeMusic("zentha_presidio", 1.0f, false, false, "");
    game.next = CSpyMain::STATE_LEFT;
    ASSERT_EQ(frame(), cMainShell::STATE_MAIN_MENU);
    EXPECT_EQ(music->GetCurrentMusic(list), "zentha_main_title");
    // A fade level under 1 right after the switch shows the title music is fading in, not starting
    // at full level.
    EXPECT_LT(music->GetFadeLevel(title), 1.0f);
}

TEST_F(ShellTest, WithoutPlaylistTheTitleMusicNeverStartsAndNothingFails) {
    // Music is switched on, yet with no playlist there must be no tracks and no log line about
    // music.
    ini.music = true;
    startShell();
    EXPECT_EQ(runTo(cMainShell::STATE_MAIN_MENU).back(), cMainShell::STATE_MAIN_MENU);
    EXPECT_TRUE(shell->IsTitleMusicPending());
    EXPECT_EQ(hub->GetMusicManager()->GetTrackCount(), 0u);
    EXPECT_EQ(log.find("zentha_"), std::string::npos) << log;
    EXPECT_EQ(log.find("music"), std::string::npos) << log;
}

TEST_F(ShellTest, MissingScreenPictureIsReportedOnceAndNothingIsDrawn) {
    // Removes both the picture and its entry in the list, so the image manager has no way to find
    // it.
    std::filesystem::remove(dir.folder() + "images/Help_screen.bmp");
    writeFile(dir.folder() + "images/_images.list", "credits_back.bmp 8888 8888\n");
    toMainMenu();
    menu.SetState(CDialogMainMenu::RESULT_HELP);
    ASSERT_EQ(frame(), cMainShell::STATE_HELP);
    // Log length after entering help; anything the 100 frames log shows up past this point.
    const std::size_t at = log.size();
    rec->calls.clear();
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_TRUE(rec->lines({"draw"}).empty());
    EXPECT_EQ(log.size(), at) << log.substr(at);
    std::size_t reports = 0;
    // Counts every occurrence in the whole log, including those logged before the 100 frames.
    // Exactly one report is allowed in all.
    for (std::size_t p = log.find("Help_screen"); p != std::string::npos; p = log.find("Help_screen", p + 1)) ++reports;
    EXPECT_EQ(reports, 1u) << log;
}

TEST_F(ShellTest, HelpScreenFramesAllocateNothing) {
    toMainMenu();
    menu.SetState(CDialogMainMenu::RESULT_HELP);
    ASSERT_EQ(frame(), cMainShell::STATE_HELP);
    aImage* picture = hub->GetImageManager()->GetImage("Help_screen", "");
    ASSERT_NE(picture, nullptr);
    // What the device itself allocates to record the same picture's draws.
    auto drawAlone = [&] {
        rec->calls.clear();
        // Both runs start from an empty, shrunk call list, so the recorder's growth costs the same
        // in each run.
        rec->calls.shrink_to_fit();
        alloc_counter::Scope scope;
        for (int i = 0; i < 1000; ++i) {
            graphics->beginScene();
            picture->DrawAt(0, 0);
            graphics->endScene();
        }
        return scope.count();
    };
    auto shellFrames = [&] {
        rec->calls.clear();
        rec->calls.shrink_to_fit();
        alloc_counter::Scope scope;
        for (int i = 0; i < 1000; ++i) {
            input->update();
            shell->Update(0.016f);
            graphics->beginScene();
            shell->Render();
            graphics->endScene();
        }
        return scope.count();
    };
    const std::size_t alone = drawAlone();
    // Equal counts mean the shell's update and render add no allocation of their own on the help
    // screen.
    EXPECT_EQ(shellFrames(), alone);
    // Without a left release the shell must still be in help after 1000 frames.
    EXPECT_EQ(shell->GetState(), cMainShell::STATE_HELP);
}

TEST_F(ShellTest, HooksTeardownAndMessages) {
    toMainMenu();
    shell->OnActivate();
    shell->OnDeactivate();
    // Activation and deactivation together yield exactly one refresh of the full-screen box and no
    // other call.
    EXPECT_EQ(calls, (Calls{"options.UpdateFullScreenBox"}));
    // Once shown, the credits are kept for the next time.
    menu.SetState(CDialogMainMenu::RESULT_CREDITS);
    ASSERT_EQ(frame(), cMainShell::STATE_CREDITS);
    std::shared_ptr<FakeCredits> shown = liveCredits();
    ASSERT_NE(shown, nullptr);
    shown->ended = true;
    ASSERT_EQ(frame(), cMainShell::STATE_MAIN_MENU);
    menu.SetState(CDialogMainMenu::RESULT_CREDITS);
    ASSERT_EQ(frame(), cMainShell::STATE_CREDITS);
    // The same object comes back: the shell kept the credits instead of reading them again.
    EXPECT_EQ(liveCredits(), shown);
    shown->ended = true;
    ASSERT_EQ(frame(), cMainShell::STATE_MAIN_MENU);
    // Drops the test's strong reference, so only the shell keeps the credits alive now.
    shown.reset();
    ASSERT_FALSE(credits.expired());
    calls.clear();
    shell->Teardown();
    // The credits go while the GUI server still exists; a torn-down shell does nothing.
    EXPECT_TRUE(credits.expired());
    // The destructor ran inside Teardown while the GUI server singleton still existed.
    EXPECT_EQ(calls, (Calls{"credits.gone"}));
    EXPECT_EQ(shell->GetLoader(), nullptr);
    // After Teardown the loader is gone. Update only reports the main menu state, and Render must
    // not touch anything.
    EXPECT_EQ(shell->Update(0.016f), cMainShell::STATE_MAIN_MENU);
    shell->Render();
}

}  // namespace
