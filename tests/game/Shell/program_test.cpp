// The program as the player starts it: failed starts end with a non-zero exit code and say why,
// in the error box (stderr when there is no display to show it on) and on stderr; under the
// sanitizers the exit code also tells that shutdown left no leak.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <algorithm>

#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

void writeText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct Outcome {
    int exitCode = -1;
    std::string err;
};

// Runs the program with the variables given, its user folders in the test's folder; from the
// folder `from` when one is given.
Outcome runProgram(const std::string& program, const std::string& env, const TempDir& dir,
                   const std::string& from = {}) {
    const std::string errPath = dir.folder() + "stderr.txt";
    const std::string command = (from.empty() ? std::string() : "cd '" + from + "' && ") + "env XDG_DATA_HOME='" + dir.folder() + "data' XDG_RUNTIME_DIR='" + dir.folder() +
                                "run' SDL_AUDIODRIVER=dummy " + env + " '" + program + "' 2>'" + errPath +
                                "' >/dev/null";
    fs::create_directories(dir.folder() + "run");
    Outcome out;
    const int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status)) out.exitCode = WEXITSTATUS(status);
    std::ifstream in(errPath);
    std::stringstream text;
    text << in.rdbuf();
    out.err = text.str();
    return out;
}

TEST(Program, FailedStartsEndNonZeroAndSayWhy) {
    // Without a video driver there is no window: the box's text goes to stderr.
    {
        TempDir dir;
        const Outcome out = runProgram(ZENTHA_GAME_PROGRAM, "SDL_VIDEODRIVER=no_such_driver", dir);
        EXPECT_EQ(out.exitCode, 1) << out.err;
        EXPECT_NE(out.err.find("Error!"), std::string::npos) << out.err;
        EXPECT_NE(out.err.find("Zentha could not start"), std::string::npos) << out.err;
    }
    // A language without its folder: the line in the box, then the program's own word on stderr.
    {
        TempDir dir;
        const std::string home = dir.folder() + "home/";
        fs::create_directories(home);
        const std::string program = home + "zentha";
        fs::copy_file(ZENTHA_GAME_PROGRAM, program);
        fs::permissions(program, fs::perms::owner_all);
        writeText(home + "Game.ini", "[Other]\nLanguage=Klingon\nSplashScrEnabled=0\n");
        writeText(home + "GameData/Language/English/Text/Main.txt", "app_name \"Zentha\"\n");
        const Outcome out = runProgram(program, "SDL_VIDEODRIVER=offscreen", dir);
        EXPECT_EQ(out.exitCode, 1) << out.err;
        EXPECT_NE(out.err.find("Error: language \"Klingon\" not found."), std::string::npos) << out.err;
        EXPECT_NE(out.err.find("Zentha could not find its texts"), std::string::npos) << out.err;
    }
}

// Headless, as the README runs the demo: the splash screens play through and the main menu comes
// up, at a frame rate a display could show (the off-screen driver's presents do not wait).
TEST(Program, HeadlessRunPlaysTheSplashScreensIntoTheMenu) {
    TempDir dir;
    const std::string home = dir.folder() + "home/";
    fs::copy(std::string(ZENTHA_TEST_DATA) + "/../../demo/", home, fs::copy_options::recursive);
    const std::string program = home + "zentha";
    fs::copy_file(ZENTHA_GAME_PROGRAM, program);
    fs::permissions(program, fs::perms::owner_all);
    {
        std::ifstream in(home + "Game.ini");
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_NE(text.str().find("SplashScrEnabled=1"), std::string::npos) << text.str();
    }
    fs::create_directories(dir.folder() + "run");
    const std::string data = "XDG_DATA_HOME=" + dir.folder() + "data";
    const std::string run = "XDG_RUNTIME_DIR=" + dir.folder() + "run";
    char* const env[] = {const_cast<char*>(data.c_str()), const_cast<char*>(run.c_str()),
                         const_cast<char*>("SDL_VIDEODRIVER=offscreen"), const_cast<char*>("SDL_AUDIODRIVER=dummy"),
                         nullptr};
    const std::string logPath = dir.folder() + "data/Brackenfold/Zentha/ostrel.log";
    const auto logText = [&] {
        std::ifstream in(logPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const int devNull = open("/dev/null", O_WRONLY);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(devNull, 2);
        execle(program.c_str(), program.c_str(), static_cast<char*>(nullptr), env);
        _exit(127);
    }
    close(devNull);
    bool menu = false;
    for (int i = 0; i < 1200 && !menu; ++i) {  // two minutes at most
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        menu = logText().find("cMainShell. Main menu shown") != std::string::npos;
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string log = logText();
    EXPECT_TRUE(menu) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    const std::size_t at = log.find("aGraphServer. Average fps ");
    ASSERT_NE(at, std::string::npos) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    const double fps = std::atof(log.c_str() + at + std::strlen("aGraphServer. Average fps "));
    EXPECT_GT(fps, 0.0);
    EXPECT_LT(fps, 300.0);
}

TEST(Program, SecondStartEndsWithOneWhileTheFirstRuns) {
    TempDir dir;
    fs::create_directories(dir.folder() + "run");
    // Everything the child needs is made before the fork: it only calls exec.
    const std::string data = "XDG_DATA_HOME=" + dir.folder() + "data";
    const std::string run = "XDG_RUNTIME_DIR=" + dir.folder() + "run";
    const std::string home = std::string("HOME=") + (std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/");
    char* const env[] = {const_cast<char*>(data.c_str()), const_cast<char*>(run.c_str()),
                         const_cast<char*>(home.c_str()), const_cast<char*>("SDL_VIDEODRIVER=offscreen"),
                         const_cast<char*>("SDL_AUDIODRIVER=dummy"), nullptr};
    const int devNull = open("/dev/null", O_WRONLY);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        dup2(devNull, 2);
        execle(ZENTHA_GAME_PROGRAM, ZENTHA_GAME_PROGRAM, static_cast<char*>(nullptr), env);
        _exit(127);
    }
    close(devNull);
    // The first start holds the lock once it has written its number into it.
    bool locked = false;
    for (int i = 0; i < 300 && !locked; ++i) {
        for (const auto& entry : fs::directory_iterator(dir.folder() + "run")) {
            if (entry.path().extension() == ".lock" && fs::file_size(entry.path()) > 0) locked = true;
        }
        if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The second start, from a folder of its own, ends before it has anything to keep: nothing is
    // written where it was started from.
    const std::string from = dir.folder() + "from/";
    fs::create_directories(from);
    Outcome second;
    if (locked) second = runProgram(ZENTHA_GAME_PROGRAM, "SDL_VIDEODRIVER=offscreen", dir, from);
    kill(first, SIGTERM);
    int status = 0;
    waitpid(first, &status, 0);
    ASSERT_TRUE(locked);
    EXPECT_EQ(second.exitCode, 1) << second.err;
    EXPECT_NE(second.err.find("Zentha is already running."), std::string::npos) << second.err;
    EXPECT_TRUE(fs::is_empty(from));
}

}  // namespace
