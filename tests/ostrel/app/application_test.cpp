#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spawn.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_file_write.h"
#include "platform/pf_instance.h"
#include "platform/pf_recording_device.h"
#include "platform/pf_window_system.h"
#include "temp_dir.h"
#include "test_clock.h"
#include "util/a_log.h"

// Last: the X headers it brings define short macros.
#include <SDL.h>
#include <SDL_syswm.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ScriptedGraphServer : public aGraphServer {
public:
    ScriptedGraphServer(uint32_t refreshRate, bool fullScreen, bool vSync) {
        m_refreshRate = refreshRate;
        m_fullScreen = fullScreen;
        m_vSync = vSync;
    }
    void setFullScreen(bool fullScreen) override {
        ++toggles;
        m_fullScreen = fullScreen;
    }
    bool saveScreenshot(const char*, const char* name) override {
        screenshots.emplace_back(name);
        return true;
    }
    int toggles = 0;
    std::vector<std::string> screenshots;
};

// Key states per frame, from a script; past its end every key is up.
class ScriptedInput : public aInputServer {
public:
    using Frame = std::vector<std::pair<int, uint8_t>>;
    explicit ScriptedInput(std::vector<Frame> frames) : m_frames(std::move(frames)) {}
    void update() override {
        std::fill(std::begin(m_states), std::end(m_states), 0);
        if (m_next < m_frames.size()) {
            for (const auto& [key, state] : m_frames[m_next]) {
                m_states[key] = state;
            }
        }
        ++m_next;
    }

private:
    std::vector<Frame> m_frames;
    size_t m_next = 0;
};

// Counts what the frame loop calls; update returns -1 at frame `stopAt` to end the run.
class LoopApp : public aApplication {
public:
    int update() override {
        ++updates;
        frameTimes.push_back(platform::counter());
        if (clock != nullptr) clock->advanceMs(workMs);
        return ++frame >= stopAt ? -1 : updateResult;
    }
    int render() override {
        ++renders;
        if (drawFrames && getGraphServer()->beginScene()) getGraphServer()->endScene();
        return renderResult;
    }
    void onFullScreenChanged() override { ++fullScreenChanges; }

    int stopAt = 5;
    int frame = 0;
    int updates = 0;
    int renders = 0;
    int updateResult = 0;
    int renderResult = 0;
    int fullScreenChanges = 0;
    // With a clock, each update takes workMs of it; drawFrames makes each render a scene and present.
    TestClock* clock = nullptr;
    double workMs = 0.0;
    bool drawFrames = false;
    std::vector<uint64_t> frameTimes;  // platform::counter() at each update
};

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override { m_app.setEventSource(&m_events); }
    void TearDown() override {
        m_app.setGraphServer(nullptr);
        m_app.setInputServer(nullptr);
    }
    TestClock m_clock;
    platform::QueueEventSource m_events;
    LoopApp m_app;
};

TEST_F(FrameLoopTest, PacesToTheRefreshRateInAWindowOnly) {
    struct Case {
        uint32_t rate;
        bool fullScreen;
        bool vSync;
        uint32_t sleep;  // per frame, 0 = none
    };
    const Case cases[] = {
        {0, false, true, 10}, {60, false, true, 16}, {1001, false, true, 10},
        {100, true, true, 0}, {100, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        ScriptedGraphServer gs(c.rate, c.fullScreen, c.vSync);
        m_app.setGraphServer(&gs);
        m_clock.sleeps.clear();
        m_app.frame = 0;
        m_app.stopAt = 3;
        EXPECT_EQ(m_app.run(), 0);
        if (c.sleep == 0) {
            EXPECT_TRUE(m_clock.sleeps.empty());
        } else {
            EXPECT_EQ(m_clock.sleeps, std::vector<uint32_t>(3, c.sleep));
        }
    }
}

// Full screen on a display that gives no wait: the loop paces the frames to the display's rate, and
// to the common 60 Hz where the display names no rate (a virtual display, say) rather than running
// them at 100 per second; each frame is due a period after the previous one was, so the whole
// milliseconds slept make 60 a second, not 62.5.
TEST_F(FrameLoopTest, FullScreenWithoutSwapControlIsPacedByTheLoop) {
    const struct {
        int refreshRate;
        std::vector<uint32_t> sleeps;
    } cases[] = {{50, {20, 20, 20}}, {0, {16, 17, 17}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refreshRate);
        auto device = std::make_unique<platform::RecordingDevice>(1024, 768);
        device->refuseSwapInterval = true;
        device->current.refreshRate = c.refreshRate;
        std::string log;
        log_setCapture(&log);
        aGraphServer gs(std::move(device), 1024, 768, true, true, true);
        log_setCapture(nullptr);
        m_app.setGraphServer(&gs);
        m_app.frame = 0;
        m_app.stopAt = 3;
        m_clock.sleeps.clear();
        EXPECT_EQ(m_app.run(), 0);
        EXPECT_EQ(m_clock.sleeps, c.sleeps);
    }
}

// A display of the test clock: its presents come back at once, or wait for the display's next
// refresh when `waits` is set.
class DisplayDevice : public platform::RecordingDevice {
public:
    using RecordingDevice::RecordingDevice;
    void present() override {
        RecordingDevice::present();
        if (clock == nullptr || !waits || current.refreshRate <= 0) return;
        const uint64_t period = 1'000'000'000ull / static_cast<uint64_t>(current.refreshRate);
        const uint64_t now = platform::counter();
        clock->advanceMs(static_cast<double>((now / period + 1) * period - now) / 1e6);
    }
    TestClock* clock = nullptr;
    bool waits = false;
};

// Wherever the display holds no frame back (asked to present at once with vertical sync off, its
// swap interval refused, in a window or full screen, or granted but with presents that come back
// at once), the loop keeps the frames to the display's rate and to 60 a second at most by its own
// clock: a second of frames holds 60 (or the slower display's rate), each begun a period after the
// one before, give or take the millisecond slept. Where the display holds them back the loop does
// not sleep as well.
TEST_F(FrameLoopTest, DisplayThatGivesNoWaitIsCappedAtSixty) {
    const struct {
        const char* name;
        bool fullScreen;
        bool vSync;
        bool refuse;      // the device refuses every swap interval
        bool waits;       // its presents wait for the display
        int refreshRate;  // the display's, 0 = unknown
        double workMs;    // each frame's own time
        double fps;       // expected
        bool loopSleeps;
    } cases[] = {
        {"window, refused, no rate", false, true, true, false, 0, 3.0, 60.0, true},
        {"window, refused, 144 Hz", false, true, true, false, 144, 3.0, 60.0, true},
        {"window, refused, 60 Hz", false, true, true, false, 60, 0.0, 60.0, true},
        {"full screen, refused, no rate", true, true, true, false, 0, 5.5, 60.0, true},
        {"full screen, refused, 50 Hz", true, true, true, false, 50, 3.0, 50.0, true},
        {"full screen, presents that do not wait, 144 Hz", true, true, false, false, 144, 0.0, 60.0, true},
        {"full screen, presents that wait, 75 Hz", true, true, false, true, 75, 3.0, 75.0, false},
        {"window without vsync, presents that wait, 75 Hz", false, false, false, true, 75, 3.0, 75.0, false},
        {"window without vsync, presents that do not wait, 144 Hz", false, false, false, false, 144, 0.0, 60.0, true},
        {"window without vsync, refused, no rate", false, false, true, false, 0, 3.0, 60.0, true},
        {"full screen without vsync, 144 Hz", true, false, false, false, 144, 3.0, 60.0, true},
        {"full screen without vsync, no rate", true, false, false, false, 0, 0.0, 60.0, true},
        {"full screen without vsync, 50 Hz", true, false, false, false, 50, 3.0, 50.0, true},
        {"full screen without vsync, refused, no rate", true, false, true, false, 0, 3.0, 60.0, true},
        {"full screen without vsync, refused, 144 Hz", true, false, true, false, 144, 0.0, 60.0, true},
        {"full screen without vsync, refused, presents that wait, 60 Hz", true, false, true, true, 60, 3.0, 60.0, true},
    };
    // Presents are measured over the first frames; the second after them is counted.
    constexpr int kSettle = 2 * aGraphServer::kShortPresentsToPace;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A small screen: every frame clears it.
        auto device = std::make_unique<DisplayDevice>(64, 48);
        device->refuseSwapInterval = c.refuse;
        device->current.refreshRate = c.refreshRate;
        device->clock = &m_clock;
        device->waits = c.waits;
        std::string log;
        log_setCapture(&log);
        aGraphServer gs(std::move(device), 64, 48, c.fullScreen, true, c.vSync);
        LoopApp app;
        app.setEventSource(&m_events);
        app.setGraphServer(&gs);
        app.clock = &m_clock;
        app.workMs = c.workMs;
        app.drawFrames = true;
        const int counted = static_cast<int>(c.fps) + 1;
        app.stopAt = kSettle + counted;
        m_clock.sleeps.clear();
        EXPECT_EQ(app.run(), 0);
        log_setCapture(nullptr);
        app.setGraphServer(nullptr);

        ASSERT_EQ(app.frameTimes.size(), static_cast<std::size_t>(app.stopAt));
        const std::vector<uint64_t> times(app.frameTimes.end() - counted, app.frameTimes.end());
        const double seconds = static_cast<double>(times.back() - times.front()) / 1e9;
        EXPECT_NEAR(static_cast<double>(counted - 1) / seconds, c.fps, 0.01);
        std::vector<double> frameMs;
        for (std::size_t i = 1; i < times.size(); ++i) frameMs.push_back(static_cast<double>(times[i] - times[i - 1]) / 1e6);
        const auto [shortest, longest] = std::minmax_element(frameMs.begin(), frameMs.end());
        EXPECT_NEAR(*shortest, 1000.0 / c.fps, 1.0);
        EXPECT_NEAR(*longest, 1000.0 / c.fps, 1.0);
        EXPECT_EQ(!m_clock.sleeps.empty(), c.loopSleeps);
    }
}

TEST_F(FrameLoopTest, AltEnterTogglesOnceAndSkipsThatUpdate) {
    ScriptedGraphServer gs(100, false, false);
    ScriptedInput* input = new ScriptedInput({
        {},
        {{A_KEY_LALT, 3}, {A_KEY_ENTER, 2}},  // toggles
        {{A_KEY_LALT, 3}, {A_KEY_ENTER, 3}},  // Enter held: no second toggle
        {{A_KEY_RALT, 2}, {A_KEY_ENTER, 2}},  // right Alt pressed with Enter: toggles back
        {{A_KEY_ENTER, 2}},                   // Enter alone: nothing
    });
    m_app.setGraphServer(&gs);
    m_app.setInputServer(input);
    m_app.stopAt = 4;
    m_app.run();
    EXPECT_EQ(gs.toggles, 2);
    EXPECT_EQ(m_app.fullScreenChanges, 2);
    EXPECT_FALSE(gs.isFullScreen());
    EXPECT_EQ(m_app.updates, 4);  // six frames ran, two of them toggled
    m_app.releaseInput();
}

TEST_F(FrameLoopTest, PausedFramesRenderWithoutUpdate) {
    ScriptedGraphServer gs(100, true, true);
    // Paused frames never call update, so stop the run from render.
    struct PausedApp : LoopApp {
        int render() override { return ++renders >= 5 ? -1 : 0; }
    } app;
    app.setEventSource(&m_events);
    app.setGraphServer(&gs);
    app.setPaused(true);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.updates, 0);
    EXPECT_EQ(app.renders, 5);
    app.setGraphServer(nullptr);
}

TEST_F(FrameLoopTest, NegativeResultClosesAndPositiveSkipsRender) {
    ScriptedGraphServer gs(100, true, true);
    m_app.setGraphServer(&gs);
    m_app.stopAt = 3;
    EXPECT_EQ(m_app.run(), 0);
    EXPECT_EQ(m_app.updates, 3);
    EXPECT_EQ(m_app.renders, 2);  // the closing frame does not render
    EXPECT_FALSE(m_app.isRunning());

    m_app.frame = 0;
    m_app.renders = 0;
    m_app.updateResult = 1;
    m_app.run();
    EXPECT_EQ(m_app.renders, 0);
}

TEST_F(FrameLoopTest, PrintScreenTakesOneShotPerPress) {
    ScriptedGraphServer gs(100, true, true);
    ScriptedInput* input = new ScriptedInput({
        {{A_KEY_PRINTSCREEN, 2}},
        {{A_KEY_PRINTSCREEN, 3}},
        {{A_KEY_PRINTSCREEN, 1}},
        {{A_KEY_PRINTSCREEN, 2}},
    });
    m_app.setGraphServer(&gs);
    m_app.setInputServer(input);
    m_app.stopAt = 6;
    m_app.run();
    EXPECT_EQ(gs.screenshots, (std::vector<std::string>{"ScreenShot", "ScreenShot"}));
    m_app.releaseInput();
}

// The shot of a Print Screen is read from the frame drawn in it, before its present: after the
// swap many drivers hand back nothing of the back buffer.
TEST_F(FrameLoopTest, PrintScreenReadsTheFrameBeforeItsPresent) {
    struct ShotServer : aGraphServer {
        using aGraphServer::aGraphServer;
        bool saveScreenshot(const char*, const char*) override {
            uint32_t pixel = 0;
            return getDevice()->readPixels(0, 0, 1, 1, &pixel);
        }
    };
    struct DrawingApp : LoopApp {
        int render() override {
            ++renders;
            if (!getGraphServer()->beginScene()) return 1;
            getGraphServer()->endScene();
            return 0;
        }
    } app;
    auto device = std::make_unique<platform::RecordingDevice>(1024, 768);
    platform::RecordingDevice* rec = device.get();
    std::string log;
    log_setCapture(&log);
    ShotServer gs(std::move(device), 1024, 768, false, true, false);
    log_setCapture(nullptr);
    app.setEventSource(&m_events);
    app.setGraphServer(&gs);
    app.setInputServer(new ScriptedInput({{}, {{A_KEY_PRINTSCREEN, 2}}, {}}));
    app.stopAt = 4;
    rec->calls.clear();
    app.run();
    // The second frame: the shot between its drawing and its present.
    std::vector<std::string> order;
    for (const std::string& call : rec->calls) {
        if (call == "read" || call == "present") order.push_back(call);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"present", "read", "present", "present"}));
    EXPECT_FALSE(gs.isScreenshotPending());
    app.releaseInput();
    app.setGraphServer(nullptr);
}

#if defined(SDL_VIDEO_DRIVER_X11)
// The game's window destroyed from outside (X11 tells it by DestroyNotify) arrives as the window's
// destruction, which closes the program as the close box does; another window's does not.
TEST_F(FrameLoopTest, WindowDestroyedFromOutsideIsAClose) {
    platform::SdlEventSource source;
    platform::noteSystemWindow(0x5A5A);
    const auto destroyed = [](unsigned long window) {
        SDL_SysWMmsg msg{};
        msg.subsystem = SDL_SYSWM_X11;
        msg.msg.x11.event.type = DestroyNotify;
        msg.msg.x11.event.xdestroywindow.window = window;
        SDL_Event event{};
        event.type = SDL_SYSWMEVENT;
        event.syswm.msg = &msg;
        return SDL_PushEvent(&event) == 1;
    };
    ASSERT_TRUE(destroyed(0x777));
    ASSERT_TRUE(destroyed(0x5A5A));
    std::vector<uint32_t> messages;
    platform::Message message;
    while (source.peek(message)) messages.push_back(message.message);
    EXPECT_EQ(messages, std::vector<uint32_t>{platform::WM_DESTROY});
    m_app.setEventSource(&source);
    m_app.msgProc(nullptr, platform::WM_DESTROY, 0, 0);
    ASSERT_TRUE(source.peek(message));
    EXPECT_EQ(message.message, platform::WM_QUIT);
    m_app.setEventSource(&m_events);
    platform::noteSystemWindow(0);
}
#endif

TEST_F(FrameLoopTest, ActivationPausesAndWithoutGraphicsTheRunEnds) {
    std::string log;
    log_setCapture(&log);
    EXPECT_EQ(m_app.run(), 1);
    log_setCapture(nullptr);
    EXPECT_NE(log.find("aApplication: Error, aGraphServer object not created!"), std::string::npos);

    ScriptedGraphServer gs(100, true, true);
    m_app.setGraphServer(&gs);
    m_app.msgProc(nullptr, platform::WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(m_app.isActive());
    EXPECT_TRUE(m_app.isPaused());
    EXPECT_EQ(m_app.renders, 1);  // going to the background draws once more
    m_app.msgProc(nullptr, platform::WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(m_app.isActive());
    EXPECT_FALSE(m_app.isPaused());
}

// Start after start in one process, each with its event source: a source that ends gives back only
// its own hold on the library's event loop, and the video, which holds it too, keeps it running.
TEST(Application, EndedEventSourcesLeaveTheVideosEventLoopRunning) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    for (int start = 0; start < 4; ++start) {
        platform::SdlEventSource source;
    }
    EXPECT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    SDL_FlushEvent(SDL_USEREVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// An application with all its user folders in a private folder.
struct IsolatedApp {
    explicit IsolatedApp(const TempDir& dir) : folders(dir.folder()) {}
    UserFolders folders;
    aApplication app;
};

TEST(Application, SingleInstanceOnlyTheOwnerReleases) {
    TempDir dir;
    const std::string lockFolder = dir.folder() + "run/";
    IsolatedApp first(dir);
    first.app.setLockFolder(lockFolder);
    ASSERT_EQ(first.app.init("ZenthaTest", nullptr, "", "Maker"), 0);
    {
        IsolatedApp second(dir);
        second.app.setLockFolder(lockFolder);
        EXPECT_EQ(second.app.init("ZenthaTest", nullptr, "", "Maker"), 1);
        EXPECT_EQ(second.app.run(), 1);  // no graphics server in the second start
        second.app.shutdown();
    }
    platform::InstanceLock third;
    EXPECT_FALSE(third.acquire(lockFolder, "ZenthaTest"));  // the lock still holds
    first.app.shutdown();
    EXPECT_TRUE(third.acquire(lockFolder, "ZenthaTest"));
}

TEST(Application, StartWritesBannerAndFolders) {
    TempDir dir;
    IsolatedApp a(dir);
    a.app.setLockFolder(dir.folder() + "run/");
    ASSERT_EQ(a.app.init("ZenthaTest", nullptr, "-x", ""), 0);
    EXPECT_EQ(a.app.getUserDataFolder(), "userappdata:ZenthaTest/");  // no maker level
    a.app.shutdown();
    std::ifstream in(dir.folder() + "data/ZenthaTest/ostrel.log");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string log = ss.str();
    EXPECT_EQ(log.rfind("\n\n\n\n\n", 0), 0u);
    for (const char* line : {"\tostrel Engine v1.7 started\n", "\tApplication: ZenthaTest\n", "\tLaunched on: ",
                             "\t----------------- System configuration --------------------------\n",
                             "\t    Application Path: ", "\tostrel Engine stopped\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(a.app.getErrorText(A_ERROR_CRASH),
              "Critical error. File \"crash.dmp\" has been saved to \n\"" + dir.folder() + "data/ZenthaTest/\"\n");
    EXPECT_EQ(a.app.getErrorText(12345), "Unknown error. Please reinstall or contact user support.");
}

// A user data folder that cannot be made or written: the box and stderr name it, and the start
// goes on.
TEST(Application, UnwritableUserFolderIsNamedAndTheStartGoesOn) {
    TempDir dir;
    IsolatedApp a(dir);
    a.app.setLockFolder(dir.folder() + "run/");
    std::ofstream(dir.folder() + "data") << "a file where the data folder would be";
    ::testing::internal::CaptureStderr();
    const int started = a.app.init("ZenthaTest", nullptr, "", "Maker");
    const std::string err = ::testing::internal::GetCapturedStderr();
    a.app.shutdown();
    EXPECT_EQ(started, 0);
    const std::string folder = dir.folder() + "data/Maker/ZenthaTest/";
    EXPECT_NE(err.find("Error!\nGame error. The folder\n\"" + folder + "\"\ncannot be written"), std::string::npos)
        << err;
    EXPECT_NE(err.find("ZenthaTest: the folder \"" + folder + "\" cannot be written"), std::string::npos) << err;
}

// Under a file size limit (ulimit -f) a write too large fails with the reason the save logs; the
// game goes on instead of being ended by SIGXFSZ.
TEST(Application, ASaveOverTheFileSizeLimitFailsAndSaysWhy) {
    TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        IsolatedApp a(dir);
        a.app.setLockFolder(dir.folder() + "run/");
        if (a.app.init("ZenthaLimit", nullptr, "", "") != 0) _exit(3);
        const rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(4);
        const std::string path = dir.folder() + "big.save";
        const std::vector<uint8_t> bytes(100000, 7);
        platform::FileWriteError error;
        const bool written = platform::writeFileReplacing(path.c_str(), bytes.data(), bytes.size(), &error);
        if (written) _exit(5);
        if (error.step != platform::FileWriteStep::Write || error.error != EFBIG) _exit(6);
        const std::string reason = platform::describeFileWriteError(error);
        if (reason.find(path + ".") == std::string::npos || reason.find(std::strerror(EFBIG)) == std::string::npos) {
            _exit(7);
        }
        if (std::filesystem::exists(path)) _exit(8);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Application, CrashLeavesAReportAndALogLine) {
    TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        IsolatedApp a(dir);
        a.app.setLockFolder(dir.folder() + "run/");
        if (a.app.init("ZenthaCrash", nullptr, "", "") != 0) _exit(3);
        raise(SIGSEGV);
        _exit(4);  // never reached: the handler ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    std::ifstream dump(dir.folder() + "data/ZenthaCrash/crash.dmp");
    std::stringstream report;
    report << dump.rdbuf();
    EXPECT_NE(report.str().find("SIGSEGV"), std::string::npos) << report.str();
    EXPECT_NE(report.str().find("Backtrace:"), std::string::npos);

    std::ifstream logFile(dir.folder() + "data/ZenthaCrash/ostrel.log");
    std::stringstream log;
    log << logFile.rdbuf();
    EXPECT_NE(log.str().find("Critical Error. File \"crash.dmp\" has been saved to\n" + dir.folder() +
                             "data/ZenthaCrash/\n"),
              std::string::npos)
        << log.str();
}

}  // namespace

namespace {

// The shared data folder ("allappdata") lives in the user's data home: the start never makes a
// folder among the system's data folders, named or not.
TEST(Application, SharedDataStaysInTheUsersDataHome) {
    for (const bool systemFoldersNamed : {true, false}) {
        SCOPED_TRACE(systemFoldersNamed);
        TempDir dir;
        UserFolders folders(dir.folder());
        std::optional<ScopedEnv> unnamed;
        if (!systemFoldersNamed) {
            unnamed.emplace("XDG_DATA_DIRS", nullptr);
        }
        aApplication app;
        ASSERT_EQ(app.init("ZenthaShared", nullptr, "", "Maker"), 0);
        const std::string shared = app.getFileServer().manglePath(app.getSharedDataFolder().c_str());
        app.shutdown();
        EXPECT_EQ(shared, dir.folder() + "data/Shared/Maker/ZenthaShared/");
        EXPECT_TRUE(fs::is_directory(shared));
        std::set<std::string> made;
        for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) {
            made.insert(e.path().filename().string());
        }
        EXPECT_EQ(made, (std::set<std::string>{"data", "run"}));  // the user folders and the lock
    }
}

// A crash ends the process with its signal and leaves "crash.dmp" and the log line, also when the
// crashed code holds the lock of the log or of the heap. The crashing program is built without the
// sanitizers, so that the heap is the C library's own.
TEST(Application, CrashReportEndsTheProcessWhateverLockTheCrashHolds) {
    struct Case {
        const char* how;
        int signal;
        const char* line;  // the report's first line
        const char* detail;
    };
    const Case cases[] = {
        {"log-lock", SIGSEGV, "Signal 11: SIGSEGV (invalid memory access)\n", "Backtrace:\n"},
        {"double-free", SIGABRT, "Signal 6: SIGABRT (abort or unhandled exception)\n", "Backtrace:\n"},
        {"throw", SIGABRT, "Signal 6: SIGABRT (abort or unhandled exception)\n",
         "Backtrace:\nUnhandled exception: the probe's own exception\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TempDir dir;
        UserFolders folders(dir.folder());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string errors = dir.folder() + "stderr.txt";
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char probe[] = ZENTHA_CRASH_PROBE;
        std::string how = c.how;
        char* argv[] = {probe, how.data(), nullptr};
        pid_t child = -1;
        ASSERT_EQ(posix_spawn(&child, probe, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);

        // The report may keep the crash box up for a few seconds; it must not hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        int status = 0;
        pid_t ended = 0;
        while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (ended == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the crashed process hung";
            continue;
        }
        ASSERT_EQ(ended, child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status << "\n" << readFile(errors);
        EXPECT_EQ(WTERMSIG(status), c.signal);

        const std::string folder = dir.folder() + "data/ZenthaCrash/";
        const std::string report = readFile(folder + "crash.dmp");
        EXPECT_EQ(report.rfind(c.line, 0), 0u) << report;
        EXPECT_NE(report.find(c.detail), std::string::npos) << report;
        EXPECT_NE(readFile(folder + "ostrel.log").find("\tostrel Engine v1.7 started\n"), std::string::npos);
        EXPECT_NE(readFile(folder + "ostrel.log").find("\t\n\nCritical Error. File \"crash.dmp\" has been saved to\n" +
                                                       folder + "\n\n"),
                  std::string::npos)
            << readFile(folder + "ostrel.log");
    }
}

}  // namespace
