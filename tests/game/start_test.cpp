/*
 * Starts the game through cMain, both on the demo data folder and on a throwaway home folder, and
 * also calls its settings reader on its own. The GameStart fixture captures the log into a string,
 * puts the instance lock under a temporary folder and drives time with a test clock, so each
 * update and render pair runs a known step. The loading test draws frame by frame and reads one
 * pixel row back to measure the progress bar. It then scans the log for error phrases and checks
 * that every entry of each demo list is registered with its resource manager. The settings test
 * writes several Game.ini texts and compares the parsed fields with the defaults and overrides.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CResLoader.h"
#include "cMain.h"
#include "a_resmanager.h"
#include "gfx/a_animmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particlemanager.h"
#include "sound/a_sound_manager.h"
#include "temp_dir.h"
#include "test_clock.h"
#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_string_list.h"

namespace {

// The path is built from the test data folder compiled in as ZENTHA_TEST_DATA, and it ends in a
// slash like the home folder built in the language test.
const std::string kDemoFolder = std::string(ZENTHA_TEST_DATA) + "/../../demo/";

// The game started on a home folder: user folders and the instance lock in a temporary folder,
// time on the test clock, the log captured.
class GameStart : public ::testing::Test {
protected:
    // Capture begins before any test calls start, so everything init logs lands in log and can be
    // printed when an assertion fails.
    void SetUp() override { log_setCapture(&log); }
    // Shutdown runs while capture is still set, so lines logged during shutdown go to a live
    // string.
    void TearDown() override {
        game.shutdown();
        log_setCapture(nullptr);
    }
    // The lock folder and home are set before init, which needs both. It returns init's result: 0
    // in the demo test and 1 when the language is missing.
    int start(const std::string& home) {
        game.setLockFolder(dir.folder() + "run/");
        game.getFileServer().setHome(home);
        return game.init("ZenthaStartTest", nullptr, "", "");
    }
    bool logged(const std::string& text) const { return log.find(text) != std::string::npos; }

    // Members are built in declaration order: dir must exist before folders takes its path, and
    // game is built last and destroyed first.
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

// Reads back one 1024-pixel row at y 576 and counts the columns whose green byte (bits 8 to 15)
// exceeds 70, only within columns 67 to 956. That span is 957 - 67 = 890 columns, the full bar
// width the test expects. If the read fails, count stays 0 and contiguous is false, so the
// caller's contiguity assertion fails.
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
        // Any gap between lit columns breaks the run. For example, lit columns 100, 101 and 103
        // set contiguous to false at 103.
        if (last >= 0 && x != last + 1) run.contiguous = false;
        last = x;
        ++run.count;
    }
    return run;
}

TEST_F(GameStart, DemoLoadingScreenFillsItsBarAndEveryListEntryLoads) {
    ASSERT_EQ(start(kDemoFolder), 0) << log;
    CResManager* hub = game.getResManager();
    ASSERT_NE(hub, nullptr);
    // Each file the resource manager reports as loaded advances the test clock 40 ms, so time also
    // moves during loading and not only between frames.
    hub->SetLoadedFileListener([this](const char*) { clock.advanceMs(40); });
    aGraphServer* graphics = game.getGraphServer();
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(game.getLoader()->GetState(), CResLoader::STATE_LOADING);

    // Frame by frame: the bar drawn is the progress of the frame, grows and ends full.
    std::vector<int> widths;
    // Runs at most 40 frames of 16 ms each and stops as soon as loading finishes. If 40 frames are
    // not enough, the assertion after the loop fails.
    for (int frame = 0; frame < 40 && !game.isLoadingFinished(); ++frame) {
        clock.advanceMs(16);
        ASSERT_EQ(game.update(), 0);
        ASSERT_EQ(game.render(), 0);
        const LitRun run = readBarRow(*graphics);
        ASSERT_TRUE(run.contiguous) << "frame " << frame;
        // Centred on the slot's middle, x 512.
        const float drawn = (game.isLoadingFinished() ? 1.0f : hub->GetProgress()) * 890.0f;
        EXPECT_EQ(run.count, static_cast<int>(drawn)) << "frame " << frame;
        // The start column is only checked when something is lit, because first stays -1 on an
        // empty row.
        if (run.count > 0) {
            EXPECT_EQ(run.first, static_cast<int>(512.0f - drawn * 0.5f)) << "frame " << frame;
        }
        widths.push_back(run.count);
    }
    ASSERT_TRUE(game.isLoadingFinished());
    EXPECT_EQ(game.getLoader()->GetState(), CResLoader::STATE_FINISHED);
    // Needs at least three frames, the first partly filled, widths that never shrink and a last
    // width of exactly 890.
    ASSERT_GE(widths.size(), 3u);
    EXPECT_GT(widths.front(), 0);
    EXPECT_LT(widths.front(), 890);
    for (std::size_t i = 1; i < widths.size(); ++i) EXPECT_GE(widths[i], widths[i - 1]);
    EXPECT_EQ(widths.back(), 890);

    // The full bar stays until the window closes.
    clock.advanceMs(16);
    ASSERT_EQ(game.update(), 0);
    ASSERT_EQ(game.render(), 0);
    EXPECT_EQ(readBarRow(*graphics).count, 890);
    EXPECT_TRUE(logged("cMain. Resources loaded in "));

    // The data leaves no error behind. The graphics server's report of the display modes depends on
    // the machine (the off-screen driver has none), so its lines do not count.
    std::vector<std::string> errors;
    // Splits the log at newlines. A last line without a newline gets end set to the log's size,
    // which also ends the loop.
    for (std::size_t at = 0, end = 0; at < log.size(); at = end + 1) {
        end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        // Fullscreen-mode lines are skipped before the phrase check, since they would otherwise
        // match "not found".
        if (line.find("fullscreen mode not found") != std::string::npos) continue;
        // A line that matches several phrases is pushed once per phrase. Only emptiness is
        // checked, so the duplicates do not matter.
        for (const char* error : {"Cannot find", "Error in", "Unknown", "not found", "Error open"}) {
            if (line.find(error) != std::string::npos) errors.push_back(line);
        }
    }
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);

    // Every entry of every demo list is there under its list's name.
    struct List {
        const char* path;
        const char* group;
        enum { Images, Sounds, Particles } kind;
    };
    // Each list is read through a prefixed path. Its group string goes unchanged to the lookups
    // and is empty for the three top-level lists.
    const List lists[] = {
        {"images:LoadingScreen/_images.list", "LoadingScreen", List::Images},
        {"images:Particles/_images.list", "Particles", List::Images},
        {"images:_images.list", "", List::Images},
        {"gamedata:_Locations/Rooms/Room1/Images/_images.list", "Room1", List::Images},
        {"sounds:_sounds.list", "", List::Sounds},
        {"particles:_particles.list", "", List::Particles},
    };
    int entries = 0;
    for (const List& list : lists) {
        aStringList lines(list.path);
        ASSERT_FALSE(lines.lines().empty()) << list.path;
        for (const std::string& line : lines.lines()) {
            // The resource name is the line up to its first dot or space, so "logo.png" gives
            // "logo".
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
    // Together with the non-empty check per list, this needs at least 15 entries across the six
    // lists.
    EXPECT_GE(entries, 15);
    EXPECT_TRUE(hub->GetAnimManager()->HasAnim("clock", "Room1"));
}

// Home holds only an English text file while Game.ini asks for Klingon. So init must return 1,
// flag the language as missing, log the line and create neither the GUI server nor the loader.
TEST_F(GameStart, MissingLanguageStopsTheStartWithItsLine) {
    const std::string home = dir.folder() + "home/";
    std::filesystem::create_directories(home + "GameData/Language/English/Text");
    std::ofstream(home + "GameData/Language/English/Text/Main.txt") << "app_name \"Zentha\"\n";
    std::ofstream(home + "Game.ini") << "[Other]\nLanguage=Klingon\n";
    // Called after the files are written and before start, as in each test here that writes files
    // the game then reads.
    file_forgetDiskCache();
    EXPECT_EQ(start(home), 1);
    EXPECT_TRUE(game.isLanguageMissing());
    EXPECT_TRUE(logged("Error: language \"Klingon\" not found.")) << log;
    EXPECT_EQ(game.getGuiServer(), nullptr);
    EXPECT_EQ(game.getLoader(), nullptr);
}

TEST(GameSettings, SectionsAndKeysOverrideTheDefaults) {
    struct Case {
        const char* text;
        bool hiColor, vSync, showFps, music;
        int32_t width, height;
        const char* language;
    };
    // An empty file gives the defaults: HiColor, VSync and Music on, FPS display off, 1024x768 and
    // English. The third case puts ScrWidth under [Other] and Language under [Graphics], so only
    // ScrHeight 720 takes effect.
    const Case cases[] = {
        {"", true, true, false, true, 1024, 768, "English"},
        {"[Graphics]\nHiColor=0\nVSync=0\nShowFPS=1\nScrWidth=800\nScrHeight=600\n[Other]\nLanguage=Russian\n"
         "[Sound]\nMusic=0\n",
         false, false, true, false, 800, 600, "Russian"},
        // Keys belong to their own section only; a missing key keeps its default.
        {"[Other]\nScrWidth=640\n[Graphics]\nLanguage=German\nScrHeight=720\n", true, true, false, true, 1024, 720,
         "English"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.folder() + "Game.ini";
        // trunc rewrites the one path for each case, so no case sees the text of the case before
        // it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        file_forgetDiskCache();
        const cMain::Settings s = cMain::ReadSettings(path.c_str());
        EXPECT_EQ(s.hiColor, c.hiColor) << c.text;
        EXPECT_EQ(s.vSync, c.vSync) << c.text;
        EXPECT_EQ(s.showFps, c.showFps) << c.text;
        EXPECT_EQ(s.music, c.music) << c.text;
        EXPECT_EQ(s.scrWidth, c.width) << c.text;
        EXPECT_EQ(s.scrHeight, c.height) << c.text;
        EXPECT_EQ(s.language, c.language) << c.text;
    }
}

}  // namespace
