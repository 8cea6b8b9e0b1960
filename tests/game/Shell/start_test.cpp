#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../gui/gui_test_support.h"
#include "Shell/CDialogMainMenu.h"
#include "Shell/CResLoader.h"
#include "Investigation/CSpyMain.h"
#include "Shell/cMain.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particlemanager.h"
#include "gui_server.h"
#include "platform/pf_events.h"
#include "platform/pf_file_write.h"
#include "platform/pf_recording_device.h"
#include "../playthrough/playthrough_driver.h"
#include "sound/a_music_manager.h"
#include "sound/a_sound_manager.h"
#include "temp_dir.h"
#include "test_clock.h"
#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_string_list.h"

namespace {

const std::string kDemoFolder = std::string(ZENTHA_TEST_DATA) + "/../../demo/";

void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The game started on a home folder: user folders and the instance lock in a temporary folder,
// time on the test clock, the log captured. A frame is what the engine's frame does: the input
// server's update, then update and, while that gives 0, render.
class GameStart : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        g_currentPlayer = ProfileRecord{};
    }
    void TearDown() override {
        game.shutdown();
        log_setCapture(nullptr);
        g_currentPlayer = ProfileRecord{};
    }
    int start(const std::string& home) { return start(game, home, "ZenthaStartTest"); }
    int start(cMain& app, const std::string& home, const char* name) {
        app.setLockFolder(dir.folder() + "run/");
        app.getFileServer().setHome(home);
        file_forgetDiskCache();
        return app.init(name, nullptr, "", "");
    }
    // A home with the texts and the given settings file; nothing else to load.
    std::string smallHome(const std::string& gameIni) {
        const std::string home = dir.folder() + "home/";
        writeText(home + "GameData/Language/English/Text/Main.txt", "app_name \"Zentha\"\n");
        writeText(home + "Game.ini", gameIni);
        return home;
    }
    int frame() {
        game.getInputServer()->update();
        int result = game.update();
        if (result == 0) result = game.render();
        return result;
    }
    bool logged(const std::string& text) const { return log.find(text) != std::string::npos; }

    std::string log;
    TempDir dir;
    UserFolders folders{dir.folder()};
    TestClock clock;
    cMain game;
};

// Where the golden bar is lit on one row through its slot: the first lit column and the count.
// Lit is what the bar's gold makes of the dark red inlay and the dark slot.
struct LitRun {
    int first = -1;
    int count = 0;
    bool contiguous = true;
};

LitRun readBarRow(aGraphServer& graphics) {
    std::vector<uint32_t> row(1024);
    LitRun run;
    if (!graphics.getDevice()->readPixels(0, 576, 1024, 1, row.data())) {
        run.contiguous = false;
        return run;
    }
    int last = -1;
    for (int x = 0; x < 1024; ++x) {
        const uint32_t green = (row[x] >> 8) & 0xFF;
        if (x < 67 || x >= 957 || green <= 70) continue;
        if (run.first < 0) run.first = x;
        if (last >= 0 && x != last + 1) run.contiguous = false;
        last = x;
        ++run.count;
    }
    return run;
}

TEST_F(GameStart, DemoShowsTheLoadingScreenThenTheMainMenuAndExitEndsWithZero) {
    ASSERT_EQ(start(kDemoFolder), 0) << log;
    EXPECT_TRUE(logged("Build: 4170, retail compilation of Feb 19 2009, 02:46:08"));
    EXPECT_EQ(g_productName, "ZenthaStartTest");
    CResManager* hub = game.getResManager();
    ASSERT_NE(hub, nullptr);
    hub->SetLoadedFileListener([this](const char*) { clock.advanceMs(40); });
    aGraphServer* graphics = game.getGraphServer();
    ASSERT_NE(graphics, nullptr);
    cMainShell* shell = game.getShell();
    ASSERT_NE(shell, nullptr);
    // The demo's two splash screens, the sign and the video, play out untouched in under four
    // seconds; then the loading begins.
    ASSERT_EQ(shell->GetState(), cMainShell::STATE_SPLASH);
    int splashFrames = 0;
    while (splashFrames < 200 && shell->GetState() == cMainShell::STATE_SPLASH) {
        clock.advanceMs(40);
        ASSERT_EQ(frame(), 0);
        ++splashFrames;
    }
    EXPECT_GE(splashFrames * 0.04, 3.0);
    EXPECT_LT(splashFrames * 0.04, 4.0);
    EXPECT_GT(shell->GetState(), cMainShell::STATE_SPLASH);
    EXPECT_LT(shell->GetState(), cMainShell::STATE_BUILD_MENUS);

    // Frame by frame while loading: the bar drawn is the progress of the frame, grows and ends full.
    std::vector<int> widths;
    for (int frame = 0; frame < 60 && shell->GetState() < cMainShell::STATE_BUILD_MENUS; ++frame) {
        clock.advanceMs(16);
        ASSERT_EQ(this->frame(), 0);
        if (shell->GetState() < cMainShell::STATE_LOADING) continue;
        const LitRun run = readBarRow(*graphics);
        ASSERT_TRUE(run.contiguous) << "frame " << frame;
        // Centred on the slot's middle, x 512.
        const bool finished = shell->GetState() != cMainShell::STATE_LOADING;
        const float drawn = (finished ? 1.0f : hub->GetProgress()) * 890.0f;
        EXPECT_EQ(run.count, static_cast<int>(drawn)) << "frame " << frame;
        if (run.count > 0) {
            EXPECT_EQ(run.first, static_cast<int>(512.0f - drawn * 0.5f)) << "frame " << frame;
        }
        widths.push_back(run.count);
    }
    ASSERT_EQ(shell->GetState(), cMainShell::STATE_BUILD_MENUS);
    ASSERT_GE(widths.size(), 3u);
    EXPECT_LT(widths.front(), 890);
    for (std::size_t i = 1; i < widths.size(); ++i) EXPECT_GE(widths[i], widths[i - 1]);
    EXPECT_EQ(widths.back(), 890);
    EXPECT_TRUE(logged("cMainShell. Resources loaded in "));

    // The next frame builds the menus and arrives in the main menu; the loading screen is gone. On
    // this first start the create-profile dialog opens over it; Escape takes the default name.
    clock.advanceMs(16);
    ASSERT_EQ(frame(), 0);
    ASSERT_EQ(shell->GetState(), cMainShell::STATE_PROFILES);
    EXPECT_EQ(game.getProfiles().GetDialogMode(), ProfilesManager::DIALOG_CREATE_FIRST);
    GUI::Widget* create = GUI::Server::getSingleton()->GetRoot()->FindChild("create_new_profile", false);
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(create->IsVisible(true));
    GUI::Widget* name = create->FindChild("name", true);
    ASSERT_NE(name, nullptr);
    GUI::KeybEventArgs escape(name);
    escape.key = 1;
    name->OnKeyDown(escape);
    EXPECT_EQ(game.getProfiles().GetProfiles().size(), 1u);
    clock.advanceMs(16);
    ASSERT_EQ(frame(), 0);
    EXPECT_EQ(shell->GetState(), cMainShell::STATE_MAIN_MENU);
    ASSERT_NE(shell->GetLoader()->GetScreen(), nullptr);
    EXPECT_FALSE(shell->GetLoader()->GetScreen()->IsVisible(true));
    EXPECT_EQ(readBarRow(*graphics).count, 0);

    // The roots of the game data as the game declares them.
    aFileServer& files = game.getFileServer();
    EXPECT_EQ(files.manglePath("ambients:x.wav"), files.manglePath("home:GameData/Sounds/Ambient/x.wav"));
    EXPECT_EQ(files.manglePath("gui:index.agui"), files.manglePath("home:GameData/Language/English/GUI/index.agui"));
    EXPECT_EQ(files.manglePath("fonts:a"), files.manglePath("home:GameData/Language/English/Fonts/a"));

    // Every entry of every shared demo list is there under its list's name; the demo room is not
    // the shell's to load.
    struct List {
        const char* path;
        const char* group;
        enum { Images, Sounds, Particles } kind;
    };
    const List lists[] = {
        {"images:LoadingScreen/_images.list", "LoadingScreen", List::Images},
        {"images:Particles/_images.list", "Particles", List::Images},
        {"images:_images.list", "", List::Images},
        {"sounds:_sounds.list", "", List::Sounds},
        {"particles:_particles.list", "", List::Particles},
    };
    int entries = 0;
    for (const List& list : lists) {
        aStringList lines(list.path);
        ASSERT_FALSE(lines.lines().empty()) << list.path;
        for (const std::string& line : lines.lines()) {
            const std::string name = line.substr(0, line.find_first_of(". "));
            bool found = false;
            switch (list.kind) {
                case List::Images: found = hub->GetImageManager()->HasImage(name.c_str(), list.group); break;
                case List::Sounds: found = hub->GetSoundManager()->HasSound(name, list.group); break;
                case List::Particles:
                    found = hub->GetParticleManager()->GetParticle(name.c_str(), list.group) != nullptr;
                    break;
            }
            EXPECT_TRUE(found) << list.path << ": " << line;
            ++entries;
        }
    }
    EXPECT_GE(entries, 12);
    // The demo's settings turn the music on: the playlist is loaded and the title music plays.
    aMusicManager* music = hub->GetMusicManager();
    ASSERT_NE(music, nullptr);
    EXPECT_GE(music->FindTrack("zentha_main_title", ""), 0);
    std::string musicList = "-";
    EXPECT_EQ(music->GetCurrentMusic(musicList), "zentha_main_title");
    EXPECT_EQ(musicList, "");
    EXPECT_FALSE(hub->GetImageManager()->HasImage("room_back", "Room1"));
    EXPECT_TRUE(playthrough::errorLines(log).empty()) << ::testing::PrintToString(playthrough::errorLines(log));

    // "Exit" in the main menu: the engine's loop ends at the end of that frame with code 0.
    platform::QueueEventSource events;
    game.setEventSource(&events);
    shell->GetMenuScreen()->GetMainMenu().SetState(CDialogMainMenu::RESULT_EXIT);
    EXPECT_EQ(game.run(), 0);
    EXPECT_EQ(shell->GetState(), cMainShell::STATE_QUIT);
}

TEST_F(GameStart, MissingLanguageIsLoggedAndShownAndNoFrameRuns) {
    const std::string home = smallHome("[Other]\nLanguage=Klingon\n");
    ::testing::internal::CaptureStderr();
    const int result = start(home);
    const std::string box = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(game.isLanguageMissing());
    EXPECT_TRUE(logged("Error: language \"Klingon\" not found.")) << log;
    // Headless, the box goes to stderr.
    EXPECT_NE(box.find("Error: language \"Klingon\" not found."), std::string::npos) << box;
    EXPECT_EQ(game.getGuiServer(), nullptr);
    EXPECT_EQ(game.getShell(), nullptr);
}

// A layout the game cannot read (UTF-16, or nothing but a UTF-8 mark; the menus' script or a file
// it includes) is told in the error box a missing language gets, naming the file, and the game
// ends before its menus; a layout whose text follows its mark is read and the menus show.
struct LayoutCase {
    const char* name;
    std::string index;     // "gui:index.agui"
    std::string included;  // "gui:menus.agui", which a script may include
    const char* told;      // null: nothing told, the main menu shows
};

class UnreadableLayout : public GameStart, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(UnreadableLayout, IsShownInTheErrorBoxAndTheGameEnds) {
    const LayoutCase& c = GetParam();
    const std::string home = smallHome("[Other]\nSplashScrEnabled=0\n");
    writeText(home + "GameData/Language/English/GUI/index.agui", c.index);
    writeText(home + "GameData/Language/English/GUI/menus.agui", c.included);
    ASSERT_EQ(start(home), 0) << log;
    cMainShell* shell = game.getShell();
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 20 && shell->GetState() != cMainShell::STATE_MAIN_MENU &&
                    shell->GetState() != cMainShell::STATE_QUIT;
         ++i) {
        clock.advanceMs(16);
        frame();
    }
    const std::string box = ::testing::internal::GetCapturedStderr();
    if (c.told == nullptr) {
        EXPECT_EQ(shell->GetState(), cMainShell::STATE_MAIN_MENU) << log;
        EXPECT_FALSE(logged("Error: layout")) << log;
        EXPECT_EQ(box.find("Error!"), std::string::npos) << box;
        return;
    }
    EXPECT_EQ(shell->GetState(), cMainShell::STATE_QUIT) << log;
    EXPECT_TRUE(logged(c.told)) << log;
    // Headless, the box goes to stderr.
    EXPECT_NE(box.find(std::string("Error!\n") + c.told), std::string::npos) << box;
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableLayout,
    ::testing::Values(
        LayoutCase{"Utf16", std::string("\xFF\xFE;\0 \0", 6), "", "Error: layout \"gui:index.agui\" is UTF-16."},
        LayoutCase{"MarkAlone", "\xEF\xBB\xBF\r\n", "",
                   "Error: layout \"gui:index.agui\" holds nothing but a UTF-8 mark."},
        LayoutCase{"IncludedUtf16", "#include \"gui:menus.agui\"\n", std::string("\xFF\xFE;\0 \0", 6),
                   "Error: layout \"gui:menus.agui\" is UTF-16."},
        LayoutCase{"MarkAndText", "\xEF\xBB\xBF; the menus\n", "", nullptr}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(GameIni, SectionsAndKeysOverrideTheConstructorValues) {
    struct Case {
        const char* text;  // null: no file
        bool hiColor, vSync, showFps, fullScr, music, ambient, splash, fastStart, cheats, noSaves;
        int32_t width, height;
        const char* language;
    };
    const Case cases[] = {
        {nullptr, true, true, false, true, true, true, true, false, false, false, 1024, 768, "English"},
        // No "Graphics": a 1024 by 768 32-bit screen with vertical sync and no frame-rate text.
        {"[Other]\nFastStart=1\n", true, true, false, true, true, true, true, true, false, false, 1024, 768,
         "English"},
        {"[Graphics]\nScrWidth=800\nShowFPS=2\nFullScr=0\n", true, true, true, false, true, true, true, false, false,
         false, 800, 768, "English"},
        {"[Graphics]\nHiColor=0\nVSync=0\nScrHeight=600\n[Other]\nLanguage=Russian\nSplashScrEnabled=0\n"
         "EnableCheatKeys=1\nDisableSaves=1\n[Sound]\nMusic=0\nAmbient=0\n",
         false, false, false, true, false, false, false, false, true, true, 1024, 600, "Russian"},
        // Keys belong to their own section only; a missing "Language" keeps "English".
        {"[Other]\nScrWidth=640\nMusic=0\n[Graphics]\nLanguage=German\nScrHeight=720\n", true, true, false, true, true,
         true, true, false, false, false, 1024, 720, "English"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.folder() + "Game.ini";
        std::filesystem::remove(path);
        if (c.text != nullptr) writeText(path, c.text);
        file_forgetDiskCache();
        CGameIni ini;
        ini.Load(path.c_str());
        const char* what = c.text != nullptr ? c.text : "(no file)";
        EXPECT_EQ(CGameIni::getSingletonPtr(), &ini);
        EXPECT_EQ(ini.hiColor, c.hiColor) << what;
        EXPECT_EQ(ini.vSync, c.vSync) << what;
        EXPECT_EQ(ini.showFps, c.showFps) << what;
        EXPECT_EQ(ini.fullScr, c.fullScr) << what;
        EXPECT_EQ(ini.music, c.music) << what;
        EXPECT_EQ(ini.ambient, c.ambient) << what;
        EXPECT_EQ(ini.splashScrEnabled, c.splash) << what;
        EXPECT_EQ(ini.fastStart, c.fastStart) << what;
        EXPECT_EQ(ini.enableCheatKeys, c.cheats) << what;
        EXPECT_EQ(ini.disableSaves, c.noSaves) << what;
        EXPECT_EQ(ini.scrWidth, c.width) << what;
        EXPECT_EQ(ini.scrHeight, c.height) << what;
        EXPECT_EQ(ini.language, c.language) << what;
    }
    EXPECT_EQ(CGameIni::getSingletonPtr(), nullptr);
}

// The settings reach the graphics server; "FullScr" does not: the player's option decides.
TEST_F(GameStart, SettingsReachTheGraphicsServerAndFullScrIsIgnored) {
    g_currentPlayer.fullScreen = 1;
    game.setWorkArea(aRect{0, 0, 1920, 1040});
    ASSERT_EQ(start(smallHome("[Graphics]\nFullScr=0\nShowFPS=2\nVSync=0\nScrWidth=800\nScrHeight=600\n"
                              "[Other]\nSplashScrEnabled=0\n")),
              0)
        << log;
    aGraphServer* graphics = game.getGraphServer();
    ASSERT_NE(graphics, nullptr);
    EXPECT_TRUE(graphics->isFullScreen());
    EXPECT_TRUE(graphics->isShowFps());
    EXPECT_FALSE(graphics->isVSync());
    EXPECT_EQ(graphics->getWidth(), 800);
    EXPECT_EQ(graphics->getHeight(), 600);
    EXPECT_EQ(&game.getGameIni(), CGameIni::getSingletonPtr());
}

// A device given before the start is the one drawn on, with the settings' size and no window.
TEST_F(GameStart, GivenDeviceIsDrawnOnWithTheSettingsAndNoWindowOpens) {
    game.setWorkArea(aRect{0, 0, 1920, 1040});
    auto device = std::make_unique<platform::RecordingDevice>(800, 600);
    platform::RecordingDevice* rec = device.get();
    game.setRenderDevice(std::move(device));
    ASSERT_EQ(start(smallHome("[Graphics]\nVSync=0\nScrWidth=800\nScrHeight=600\n[Other]\nSplashScrEnabled=0\n")), 0)
        << log;
    aGraphServer* graphics = game.getGraphServer();
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->getDevice(), rec);
    EXPECT_EQ(graphics->getWidth(), 800);
    EXPECT_EQ(graphics->getHeight(), 600);
    EXPECT_FALSE(graphics->isVSync());
    EXPECT_FALSE(game.getWindow().isOpen());
    ASSERT_EQ(frame(), 0);
    EXPECT_EQ(rec->count("begin"), 1);
    EXPECT_EQ(rec->count("present"), 1);
}

// A window that would not fit starts full screen; switching back to a window needs room for it.
struct GuardCase {
    uint16_t width, height;
    bool playerFull;
    bool startsFull, mayToggle;
};

class FullScreenGuard : public GameStart, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(FullScreenGuard, FollowsTheWorkArea) {
    const GuardCase& c = GetParam();
    g_currentPlayer.fullScreen = c.playerFull ? 1 : 0;
    game.setWorkArea(aRect{0, 0, c.width, c.height});
    ASSERT_EQ(start(smallHome("[Other]\nSplashScrEnabled=0\n")), 0) << log;
    ASSERT_NE(game.getGraphServer(), nullptr);
    EXPECT_EQ(game.getGraphServer()->isFullScreen(), c.startsFull);
    EXPECT_EQ(g_currentPlayer.fullScreen != 0, c.startsFull);
    EXPECT_EQ(game.canToggleFullScreen(), c.mayToggle);
    // The player's switch is remembered in the profile.
    if (c.mayToggle) {
        game.getGraphServer()->setFullScreen(!c.startsFull);
        game.onFullScreenChanged();
        EXPECT_EQ(g_currentPlayer.fullScreen != 0, !c.startsFull);
    }
}

INSTANTIATE_TEST_SUITE_P(WorkAreas, FullScreenGuard,
                         ::testing::Values(GuardCase{1024, 738, false, true, false},  // a taskbar's 30 rows
                                           GuardCase{1280, 1024, false, false, true},
                                           GuardCase{1024, 768, false, true, true},  // exactly the window
                                           GuardCase{1024, 738, true, true, false}));

// The frames of the game on a home without data: the graphics server is swapped for one on a
// recording device, whose state the test sets.
class GameFrames : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        ASSERT_EQ(start(smallHome("[Other]\nSplashScrEnabled=0\n")), 0) << log;
        delete game.getGraphServer();
        game.setGraphServer(nullptr);
        auto device = std::make_unique<platform::RecordingDevice>(1024, 768);
        rec = device.get();
        new aGraphServer(std::move(device), 1024, 768, false, true, true);
    }
    platform::RecordingDevice* rec = nullptr;
};

TEST_F(GameFrames, LongGapIsClampedAndQuitEndsTheFrameNegative) {
    clock.advanceMs(1000);
    ASSERT_EQ(frame(), 0);
    EXPECT_FLOAT_EQ(game.getLastFrameTime(), 0.04f);
    clock.advanceMs(10);
    ASSERT_EQ(frame(), 0);
    EXPECT_NEAR(game.getLastFrameTime(), 0.01f, 1e-6);

    // To the main menu, then "Exit": the update of that frame is negative and nothing is drawn.
    cMainShell* shell = game.getShell();
    for (int i = 0; i < 10 && shell->GetState() != cMainShell::STATE_MAIN_MENU; ++i) {
        clock.advanceMs(16);
        ASSERT_EQ(frame(), 0);
    }
    ASSERT_EQ(shell->GetState(), cMainShell::STATE_MAIN_MENU);
    shell->GetMenuScreen()->GetMainMenu().SetState(CDialogMainMenu::RESULT_EXIT);
    const std::size_t drawn = rec->calls.size();
    clock.advanceMs(16);
    EXPECT_LT(game.update(), 0);
    EXPECT_EQ(shell->GetState(), cMainShell::STATE_QUIT);
    EXPECT_EQ(rec->calls.size(), drawn);
    EXPECT_FALSE(game.isDeviceLost());
}

TEST_F(GameFrames, DeviceThatNeverDrawsEndsTheGameAfterTenTries) {
    ASSERT_EQ(frame(), 0);
    rec->state = platform::DeviceState::Lost;
    clock.sleeps.clear();
    EXPECT_LT(game.render(), 0);
    EXPECT_EQ(clock.sleeps, std::vector<uint32_t>(10, 100u));
    EXPECT_TRUE(game.isDeviceLost());
    EXPECT_TRUE(logged("cMain. Error: the graphics device did not draw in 10 attempts")) << log;

    // A device that comes back within the tries draws the frame.
    rec->state = platform::DeviceState::Usable;
    EXPECT_EQ(game.render(), 0);
}

// Developer messages: every posted message reaches the game's developer commands in order, and
// the engine still handles its own (the close ends the loop).
class RecordingGame : public CSpyMain {
public:
    void OnDebugCommand(platform::Window*, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        messages.push_back({message, wParam, lParam});
    }
    std::vector<platform::Message> messages;
};

TEST_F(GameStart, PostedMessagesReachTheDeveloperCommandsInOrder) {
    RecordingGame recording;
    cMainShell::Parts parts;
    parts.game = &recording;
    game.setShellParts(parts);
    platform::QueueEventSource events;
    game.setEventSource(&events);
    ASSERT_EQ(start(smallHome("[Other]\nSplashScrEnabled=0\n")), 0) << log;
    const std::vector<platform::Message> posted = {
        {1024, 0, 'g'}, {1024, 1, 'h'}, {1024, 2, 0}, {platform::WM_CLOSE, 0, 0}};
    for (const platform::Message& m : posted) events.post(m);
    EXPECT_EQ(game.run(), 0);
    ASSERT_EQ(recording.messages.size(), posted.size());
    for (std::size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(recording.messages[i].message, posted[i].message) << i;
        EXPECT_EQ(recording.messages[i].wParam, posted[i].wParam) << i;
        EXPECT_EQ(recording.messages[i].lParam, posted[i].lParam) << i;
    }
}

// The profiles are written before anything is destroyed.
class RecordingProfiles : public ProfilesManager {
public:
    void Save() override {
        ++saves;
        everythingAlive = GUI::Server::getSingletonPtr() != nullptr && CResManager::getSingletonPtr() != nullptr &&
                          g_application->getGraphServer() != nullptr && g_application->getInputServer() != nullptr;
    }
    int saves = 0;
    bool everythingAlive = false;
};

TEST_F(GameStart, ShutdownSavesTheProfilesFirst) {
    RecordingProfiles profiles;
    game.setProfilesManager(&profiles);
    ASSERT_EQ(start(smallHome("[Other]\nSplashScrEnabled=0\n")), 0) << log;
    EXPECT_EQ(game.shutdown(), 0);
    EXPECT_EQ(profiles.saves, 1);
    EXPECT_TRUE(profiles.everythingAlive);
    EXPECT_EQ(game.getShell(), nullptr);
    EXPECT_EQ(GUI::Server::getSingletonPtr(), nullptr);
    EXPECT_EQ(game.getGraphServer(), nullptr);
    game.setProfilesManager(nullptr);
}

// The game's writer writes `path` (a real path) as it writes a saved game or the profiles; with
// `killed`, the process writing is killed between the write and the rename, as a kill or a power cut
// at that moment leaves it.
::testing::AssertionResult writeAsTheGame(const std::string& path, bool killed) {
    const auto write = [&path] {
        ProfilesManager record;
        SaveLoadSystem save;
        save.BeginSave(path.c_str(), ProfilesManager::FILE_VERSION);
        save.SaveEntity(&record);
        return save.End();
    };
    if (!killed) return write() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "not written";
    const pid_t child = fork();
    if (child < 0) return ::testing::AssertionFailure() << "no fork";
    if (child == 0) {
        platform::setFileWriteFailHook([](platform::FileWriteStep step) {
            if (step == platform::FileWriteStep::Rename) ::kill(::getpid(), SIGKILL);
            return false;
        });
        write();
        _exit(1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
        return ::testing::AssertionFailure() << "the write was not killed before its rename: " << status;
    }
    return ::testing::AssertionSuccess();
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Beside the profiles list, a saved game, and the file a saved game that is a link names, a start
// removes the temporaries the game's writes left when killed before their renames, and nothing
// else: the copies a player keeps beside those files stay as they are through two starts, however
// they are named, earlier versions' temporaries' form ("<file>." and six letters or digits) too.
TEST_F(GameStart, StartsRemoveTheGamesTemporariesAndNoFileOfThePlayers) {
    namespace fs = std::filesystem;
    const std::string listFolder = dir.folder() + "data/Zentha/";
    const std::string saves = dir.folder() + "data/Saved Games/Zentha/";
    const std::string elsewhere = dir.folder() + "elsewhere/";
    for (const std::string& folder : {listFolder, saves, elsewhere}) fs::create_directories(folder);
    const std::string list = listFolder + "Zentha_profiles.dat";
    const std::string save = saves + "Zentha_Tester.save";
    const std::string linked = saves + "Zentha_Linked.save";
    // A name as long as a file name can be: its temporary cannot hold it.
    const std::string longest = saves + "Zentha_" + std::string(243, 'a') + ".save";
    g_currentPlayer.name = "Tester";
    for (const std::string& file : {list, save, elsewhere + "my.save", longest}) {
        ASSERT_TRUE(writeAsTheGame(file, false)) << file;
    }
    fs::create_symlink(elsewhere + "my.save", linked);
    std::map<std::string, std::string> games;  // the game's own files, with what they hold
    for (const std::string& file : {list, save, linked, longest}) games[file] = readText(file);

    std::map<std::string, std::string> players;  // the player's files, each holding its own name
    for (const std::string& name : {"Zentha_profiles.dat.backup", "Zentha_profiles.dat.241217",
                                    "Zentha_profiles.dat.Ab12Cd", "Zentha_profiles.dat.zentha-tmp-Ab12C"}) {
        players[listFolder + name] = name;
    }
    for (const std::string& name : {"Zentha_Tester.save.before", "Zentha_Tester.save.copy01",
                                    "Zentha_Tester.save.x9Y8z7", "Zentha_Tester.save.zentha-tmp-x9Y8z7a",
                                    "zentha-tmp-x9Y8z7", "Zentha_Tester.save.zentha-tmp-"}) {
        players[saves + name] = name;
    }
    for (const std::string& name :
         {"my.save.before", "my.save.241217", "my.save.Ab12Cd", "my.save.zentha_tmp_Ab12Cd"}) {
        players[elsewhere + name] = name;
    }
    for (const auto& [path, text] : players) std::ofstream(path, std::ios::binary) << text;

    // Each file written again and killed before its rename: what that leaves in its folder.
    const struct {
        std::string file, folder;
    } killed[] = {{list, listFolder}, {save, saves}, {linked, elsewhere}, {longest, saves}};
    std::vector<std::string> stale;
    for (const auto& k : killed) {
        const std::set<std::string> before = namesIn(k.folder);
        ASSERT_TRUE(writeAsTheGame(k.file, true)) << k.file;
        std::vector<std::string> left;
        for (const std::string& name : namesIn(k.folder)) {
            if (before.count(name) == 0) left.push_back(k.folder + name);
        }
        ASSERT_EQ(left.size(), 1u) << k.file;
        EXPECT_EQ(fs::file_size(left[0]), games[k.file].size()) << left[0];
        stale.push_back(left[0]);
    }
    for (const auto& [file, bytes] : games) EXPECT_EQ(readText(file), bytes) << file;

    const auto expectKept = [&] {
        for (const auto& [path, text] : players) EXPECT_EQ(readText(path), text) << path;
        EXPECT_TRUE(fs::is_symlink(linked));
        for (const auto& [file, bytes] : games) {
            if (file != list) EXPECT_EQ(readText(file), bytes) << file;  // the list is the game's to write
        }
    };
    ASSERT_EQ(start(game, smallHome("[Other]\nSplashScrEnabled=0\n"), "Zentha"), 0) << log;
    for (const std::string& path : stale) {
        EXPECT_FALSE(fs::exists(path)) << path;
        EXPECT_TRUE(logged("ProfilesManager. Removed '" + path + "', a temporary file left by an interrupted save"))
            << path << "\n" << log;
    }
    expectKept();
    game.shutdown();

    log.clear();
    cMain again;
    ASSERT_EQ(start(again, dir.folder() + "home/", "Zentha"), 0) << log;
    EXPECT_FALSE(logged("ProfilesManager. Removed")) << log;
    expectKept();
    again.shutdown();
}

}  // namespace
