#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "gfx/a_gdi.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_recording_device.h"
#include "platform/pf_time.h"
#include "util/a_log.h"

namespace {

// Time moves only when told to, and a little on every read of the counter so that busy waits end.
class StepClock : public platform::Clock {
public:
    uint64_t ns = 1000000000ull;
    uint64_t stepPerRead = 0;
    uint32_t tickMs() override { return static_cast<uint32_t>(ns / 1000000ull); }
    uint64_t counter() override {
        ns += stepPerRead;
        return ns;
    }
    uint64_t counterFrequency() override { return 1000000000ull; }
    void sleepMs(uint32_t ms) override { ns += static_cast<uint64_t>(ms) * 1000000ull; }
    void advanceMs(double ms) { ns += static_cast<uint64_t>(ms * 1000000.0); }
};

class RecordingServer : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        auto device = std::make_unique<platform::RecordingDevice>(1024, 768);
        rec = device.get();
        server = std::make_unique<aGraphServer>(std::move(device), 1024, 768, false, true, true);
    }
    void TearDown() override {
        server.reset();
        log_setCapture(nullptr);
        platform::setClock(nullptr);
    }
    // The calls made by f, alone.
    template <class F>
    std::vector<std::string> callsOf(F f) {
        rec->calls.clear();
        f();
        return rec->calls;
    }

    StepClock clock;
    std::string log;
    platform::RecordingDevice* rec = nullptr;
    std::unique_ptr<aGraphServer> server;
};

using Calls = std::vector<std::string>;

TEST_F(RecordingServer, BlendModeSendsOnlyTheChangedPart) {
    ASSERT_TRUE(server->beginScene());
    struct Step {
        uint32_t word;
        Calls expected;
    };
    const Step steps[] = {
        {0x100, {"colorop 1"}},
        {0x101, {"blend 1"}},
        {0x101, {}},
        {0x701, {}},                     // colour operation outside the table: left alone
        {0x70F, {}},                     // both outside
        {0x200, {"colorop 2", "blend 0"}},
        {0x10200, {}},                   // other bits do not count
        {0x300, {"colorop 3"}},
        {0x400, {"colorop 4"}},
        {0x001, {"colorop 0", "blend 1"}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(callsOf([&] { server->setBlendMode(step.word); }), step.expected) << std::hex << step.word;
    }
    EXPECT_EQ(callsOf([&] { server->setFiltering(true); }), Calls{});
    EXPECT_EQ(callsOf([&] { server->setFiltering(false); }), Calls{"filter point"});
    EXPECT_EQ(callsOf([&] { server->setFiltering(false); }), Calls{});
    server->endScene();
}

TEST_F(RecordingServer, EveryFrameStartsWithTheWholeState) {
    // A frame that ends on "add" and point filtering must not leave them to the next one.
    ASSERT_TRUE(server->beginScene());
    server->setBlendMode(0x101);
    server->setFiltering(false);
    server->endScene();
    rec->calls.clear();
    ASSERT_TRUE(server->beginScene());
    EXPECT_EQ(rec->count("blend 0"), 1);
    EXPECT_EQ(rec->count("colorop 0"), 1);
    EXPECT_EQ(rec->count("filter linear"), 1);
    EXPECT_EQ(rec->blend(), 0);
    EXPECT_EQ(rec->colorOp(), 0);
    EXPECT_TRUE(rec->filter());
    EXPECT_EQ(server->getBlendMode(), 0u);
    EXPECT_TRUE(server->getFiltering());
    // The caches now match the device: going back to "add" is sent again.
    EXPECT_EQ(callsOf([&] { server->setBlendMode(0x100); }), Calls{"colorop 1"});
    EXPECT_EQ(server->getGlobalRed(), 255);
    server->endScene();
}

TEST_F(RecordingServer, ScenesPairUp) {
    server->endScene();
    EXPECT_NE(log.find("aGraphServer::endScene() - scene not started"), std::string::npos);
    EXPECT_EQ(rec->count("present"), 0);

    ASSERT_TRUE(server->beginScene());
    EXPECT_FALSE(server->beginScene());
    EXPECT_NE(log.find("aGraphServer::beginScene() - previous scene not finished"), std::string::npos);
    server->endScene();
    EXPECT_EQ(rec->count("present"), 1);
    EXPECT_FALSE(server->isInScene());
}

TEST_F(RecordingServer, ClearColourZeroLeavesTheBackBuffer) {
    server->setClearColor(0);
    ASSERT_TRUE(server->beginScene());
    server->endScene();
    EXPECT_EQ(rec->count("clear"), 0);
    server->setClearColor(0xFF102030);
    ASSERT_TRUE(server->beginScene());
    server->endScene();
    EXPECT_EQ(rec->count("clear ff102030"), 1);
}

TEST_F(RecordingServer, LostAndUnresetDevicesSkipTheFrame) {
    rec->calls.clear();
    rec->state = platform::DeviceState::Lost;
    EXPECT_FALSE(server->beginScene());
    EXPECT_NE(log.find("aGraphServer::beginScene() - D3DERR_DEVICELOST"), std::string::npos);
    EXPECT_EQ(rec->count("reset"), 0);

    rec->state = platform::DeviceState::NotReset;
    EXPECT_FALSE(server->beginScene());
    EXPECT_NE(log.find("aGraphServer::beginScene() - D3DERR_DEVICENOTRESET"), std::string::npos);
    EXPECT_EQ(rec->count("reset"), 1);
    EXPECT_FALSE(server->isInScene());

    rec->state = platform::DeviceState::DriverInternalError;
    EXPECT_THROW(
        {
            try {
                server->beginScene();
            } catch (uint32_t code) {
                EXPECT_EQ(code, 0x88760827u);
                throw;
            }
        },
        uint32_t);
}

TEST_F(RecordingServer, VideoModeResetsOnlyOnAChange) {
    rec->calls.clear();
    server->setVideoMode(false, true, true);
    server->setVideoMode();
    EXPECT_EQ(rec->count("reset"), 0);

    // Swap interval: full screen waits with vsync on; a window waits only with vsync off.
    struct Mode {
        bool fullScreen, vsync;
        const char* reset;
    };
    const Mode modes[] = {
        {false, false, "reset window interval 1"},
        {true, false, "reset fullscreen interval 0"},
        {true, true, "reset fullscreen interval 1"},
        {false, true, "reset window interval 0"},
    };
    for (const Mode& m : modes) {
        rec->calls.clear();
        server->setVideoMode(m.fullScreen, true, m.vsync);
        EXPECT_EQ(rec->count("reset"), 1) << m.reset;
        EXPECT_EQ(rec->count(m.reset), 1) << m.reset;
        EXPECT_EQ(server->isFullScreen(), m.fullScreen);
        EXPECT_EQ(server->isVSync(), m.vsync);
    }
    server->setFullScreen(true);
    EXPECT_EQ(server->getWindowWidth(), 1024);
    EXPECT_EQ(server->getWindowHeight(), 768);
}

TEST_F(RecordingServer, RefusedSwapIntervalIsLoggedOnceAndTheLoopPaces) {
    rec->refuseSwapInterval = true;
    // Which modes the loop paces itself: wherever the device presents at once (a window with vsync,
    // full screen without it), and where it was asked to wait for the display and could not.
    struct Mode {
        bool fullScreen, vsync, paced;
    };
    const Mode modes[] = {{true, true, true}, {true, false, true}, {false, false, true}, {false, true, true}};
    for (const Mode& m : modes) {
        server->setVideoMode(m.fullScreen, true, m.vsync);
        EXPECT_EQ(server->isFullScreen(), m.fullScreen);
        EXPECT_EQ(server->framesPacedByLoop(), m.paced) << m.fullScreen << m.vsync;
        ASSERT_TRUE(server->beginScene());
        server->endScene();
    }
    EXPECT_EQ(log.find("Device reset failed"), std::string::npos) << log;
    const std::string line = "aGraphServer. Swap interval 1 refused (no swap control)";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find("Swap interval", log.find(line) + line.size()), std::string::npos) << log;

    // A driver that takes the interval again: the device waits, the loop does not.
    rec->refuseSwapInterval = false;
    server->setVideoMode(true, true, true);
    EXPECT_FALSE(server->framesPacedByLoop());
}

// A driver may take the swap interval and still present at once: the frames, measured, then
// come far faster than the display shows them, and the loop paces them from then on. Presents
// that wait never turn the pacing on; a new mode is measured anew.
TEST_F(RecordingServer, PresentsThatDoNotWaitArePacedByTheLoop) {
    platform::setClock(&clock);
    rec->current.refreshRate = 60;
    server->setVideoMode(true, true, true);
    ASSERT_FALSE(server->framesPacedByLoop());
    const auto run = [&](double frameMs, int frames) {
        for (int i = 0; i < frames; ++i) {
            clock.advanceMs(frameMs);
            ASSERT_TRUE(server->beginScene());
            server->endScene();
        }
    };
    run(1000.0 / 60.0, 200);  // every present waits for the display
    EXPECT_FALSE(server->framesPacedByLoop());
    run(0.2, aGraphServer::kShortPresentsToPace - 1);
    run(16.0, 1);  // one slow frame in between: the count starts again
    run(0.2, aGraphServer::kShortPresentsToPace - 1);
    EXPECT_FALSE(server->framesPacedByLoop());
    run(0.2, 2);
    EXPECT_TRUE(server->framesPacedByLoop());
    EXPECT_NE(log.find("aGraphServer. Presents do not wait for the display"), std::string::npos) << log;
    run(1000.0 / 60.0, 10);  // paced frames keep the pacing
    EXPECT_TRUE(server->framesPacedByLoop());

    server->setVideoMode(false, true, false);  // a window without vsync: the device waits again
    server->setVideoMode(true, true, true);
    EXPECT_FALSE(server->framesPacedByLoop());
    // Full screen without vsync presents at once: the loop paces it, nothing is measured.
    server->setVideoMode(true, true, false);
    run(0.2, 100);
    EXPECT_TRUE(server->framesPacedByLoop());
}

struct HookCounts {
    int released = 0;
    int recreated = 0;
    int total = 0;
    StepClock* clock = nullptr;
};

TEST_F(RecordingServer, ColourDepthChangeRebuildsTexturesBehindALoadingFrame) {
    platform::setClock(&clock);
    HookCounts counts;
    counts.total = 4;
    counts.clock = &clock;
    aGraphServer::TextureHooks hooks;
    hooks.user = &counts;
    hooks.release = [](void* user) { ++static_cast<HookCounts*>(user)->released; };
    hooks.recreateNext = [](void* user) {
        auto* c = static_cast<HookCounts*>(user);
        if (c->recreated == c->total) return false;
        ++c->recreated;
        c->clock->advanceMs(600);  // slow textures
        return true;
    };
    server->setTextureHooks(hooks);

    server->setVideoMode(true, true, true);  // same depth: textures stay
    EXPECT_EQ(counts.released, 0);
    EXPECT_EQ(counts.recreated, 0);

    rec->calls.clear();
    server->setVideoMode(true, false, true);
    EXPECT_EQ(counts.released, 1);
    EXPECT_EQ(counts.recreated, 4);
    EXPECT_EQ(rec->count("text Arial 'LOADING' 0,384 1023x20 ffffffff centred"), 1);
    EXPECT_EQ(rec->count("present"), 1);

    // The next reset is an ordinary one again.
    server->setVideoMode(false, false, true);
    EXPECT_EQ(counts.released, 1);
}

TEST(GraphServerWindow, WindowRectangles) {
    struct Case {
        aRect workArea;
        int left, top, right, bottom;
        int clientWidth, clientHeight;
        int x, y;
    };
    auto area = [](int x, int y, int w, int h) {
        aRect r;
        r.Set(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h));
        return r;
    };
    const Case cases[] = {
        {area(0, 0, 1920, 1080), 0, 0, 0, 0, 1024, 768, 448, 156},       // room to spare: centred
        {area(0, 0, 1920, 1050), 6, 29, 6, 6, 1024, 768, 442, 123},      // with frames
        {area(0, 0, 1024, 740), 6, 29, 6, 6, 940, 705, 36, 0},           // too low: shrinks
        {area(0, 0, 900, 1200), 0, 0, 0, 0, 900, 675, 0, 262},           // too narrow
        {area(100, 50, 1024, 768), 0, 0, 0, 0, 1024, 768, 100, 50},      // exactly fits, offset area
    };
    for (const Case& c : cases) {
        int cw = 0, ch = 0;
        const aRect r = aGraphServer::computeWindowRect(c.workArea, c.left, c.top, c.right, c.bottom, 1024, 768, cw, ch);
        EXPECT_EQ(cw, c.clientWidth) << c.workArea.width << "x" << c.workArea.height;
        EXPECT_EQ(ch, c.clientHeight) << c.workArea.width << "x" << c.workArea.height;
        EXPECT_EQ(r.x, c.x) << c.workArea.width << "x" << c.workArea.height;
        EXPECT_EQ(r.y, c.y) << c.workArea.width << "x" << c.workArea.height;
        EXPECT_EQ(r.width, c.clientWidth + c.left + c.right);
        EXPECT_EQ(r.height, c.clientHeight + c.top + c.bottom);
    }
}

TEST_F(RecordingServer, FrameStatisticsOnAClock) {
    platform::setClock(&clock);
    auto device = std::make_unique<platform::RecordingDevice>(1024, 768);
    auto timed = std::make_unique<aGraphServer>(std::move(device), 1024, 768, false, true, true);

    auto frame = [&] {
        ASSERT_TRUE(timed->beginScene());
        timed->endScene();
    };
    frame();  // the first frame only starts the clock
    EXPECT_EQ(timed->getFps(), 0.0f);
    for (int i = 0; i < 30; ++i) {
        clock.advanceMs(10);
        frame();
    }
    EXPECT_EQ(timed->getFpsSamples(), 0);  // 0.30 s is not more than 0.3 s
    clock.advanceMs(10);
    frame();
    EXPECT_EQ(timed->getFpsSamples(), 1);
    EXPECT_NEAR(timed->getFps(), 100.0f, 0.5f);

    // A cap of 50 waits out the rest of the 20 ms.
    timed->setFpsCap(50);
    clock.stepPerRead = 100000;  // 0.1 ms per read
    clock.advanceMs(5);
    const uint64_t before = clock.ns;
    frame();
    EXPECT_GE(clock.ns - before, 14000000ull);
    clock.stepPerRead = 0;
    timed.reset();
    EXPECT_NE(log.find("aGraphServer. Average fps "), std::string::npos);
}

TEST_F(RecordingServer, AverageWithoutSamplesIsZero) {
    server.reset();
    EXPECT_NE(log.find("aGraphServer. Average fps  0.0\n"), std::string::npos) << log;
}

TEST_F(RecordingServer, FpsTextIsDrawnWithTheSystemFont) {
    server->setFpsPosition(10, 10);
    server->setShowFps(true);
    ASSERT_TRUE(server->beginScene());
    server->endScene();
    EXPECT_EQ(rec->count("text Arial 'fps:  0.0' 10,10 120x20 ffffffff left"), 1);
    // Drawn before the frame is shown.
    const auto text = std::find_if(rec->calls.begin(), rec->calls.end(), [](const std::string& c) { return c.rfind("text", 0) == 0; });
    const auto present = std::find(rec->calls.begin(), rec->calls.end(), "present");
    EXPECT_LT(text, present);
}

TEST_F(RecordingServer, FontsByName) {
    platform::TextFont* first = nullptr;
    platform::TextFont* second = nullptr;
    aFontDesc desc;
    desc.faceName = "Serif";
    desc.height = -16;
    server->createFont("ContextMenuFont", desc, &first);
    ASSERT_NE(first, nullptr);
    server->createFont("ContextMenuFont", desc, &second);
    EXPECT_NE(log.find("aGraphServer. Font with name 'ContextMenuFont' already exists"), std::string::npos);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(rec->liveFonts, 2);  // the system font and the first

    // A reset makes the fonts again and hands them to their owners.
    server->setVideoMode(true, true, true);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(server->getSystemFont(), nullptr);
    EXPECT_EQ(rec->liveFonts, 2);

    server->deleteFont("ContextMenuFont");
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(rec->liveFonts, 1);
    server->deleteFont("ContextMenuFont");
    EXPECT_NE(log.find("aGraphServer::deleteFont. Font 'ContextMenuFont' not exists"), std::string::npos);

    // A font that cannot be made is logged, its owner gets null, and it is tried again at a reset.
    rec->failFonts = true;
    platform::TextFont* broken = reinterpret_cast<platform::TextFont*>(&desc);
    server->createFont("Broken %s", desc, &broken);
    EXPECT_EQ(broken, nullptr);
    EXPECT_NE(log.find("aGraphServer. Font 'Broken %s' creation failed (no face)"), std::string::npos);
    rec->failFonts = false;
    server->setVideoMode(false, true, true);
    EXPECT_NE(broken, nullptr);
    // The owner's pointer lives on this test's stack: the font goes before it does.
    server->deleteFont("Broken %s");
    EXPECT_EQ(broken, nullptr);
}

TEST_F(RecordingServer, ScreenshotsTakeTheNextFreeNumber) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zentha_shots_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto touch = [&](const char* name) { std::FILE* f = std::fopen((folder / name).c_str(), "wb"); std::fclose(f); };
    touch("ScreenShot000.bmp");
    touch("ScreenShot001.bmp");
    EXPECT_TRUE(server->saveScreenshot(folder.c_str(), "ScreenShot"));
    EXPECT_TRUE(std::filesystem::exists(folder / "ScreenShot002.bmp"));
    EXPECT_NE(log.find("Screenshot saved: " + (folder / "ScreenShot002.bmp").string()), std::string::npos);
    // A screenshot is the back buffer at its size: 54 header bytes and 1024 * 3 bytes per row.
    EXPECT_EQ(std::filesystem::file_size(folder / "ScreenShot002.bmp"), 54u + 1024u * 3u * 768u);

    for (int i = 3; i <= 999; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "ScreenShot%03d.bmp", i);
        touch(name);
    }
    EXPECT_TRUE(server->saveScreenshot((folder.string() + "/").c_str(), "ScreenShot"));
    EXPECT_TRUE(std::filesystem::exists(folder / "ScreenShot1000.bmp"));

    // A folder that cannot be made: logged as failed.
    EXPECT_FALSE(server->saveScreenshot((folder / "ScreenShot000.bmp" / "sub").c_str(), "ScreenShot"));
    EXPECT_NE(log.find("Screenshot save failed: "), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST_F(RecordingServer, StartLogsModesAndCapabilities) {
    log.clear();
    auto device = std::make_unique<platform::RecordingDevice>(800, 600);
    device->modes = {{800, 600, 60, platform::FORMAT_X8R8G8B8},
                     {800, 600, 75, platform::FORMAT_X8R8G8B8},
                     {1024, 768, 85, platform::FORMAT_X8R8G8B8},
                     {800, 600, 75, platform::FORMAT_X8R8G8B8}};
    auto* raw = device.get();
    (void)raw;
    aGraphServer other(std::move(device), 800, 600, false, true, true);
    EXPECT_NE(log.find("Adapter: Recording device 0 MB\n"), std::string::npos);
    EXPECT_NE(log.find("Driver:  recording, version 1.0.0.0\n"), std::string::npos);
    EXPECT_NE(log.find("aGraphServer. Detected  windowed  mode: 1024x 768  60Hz 22\n"), std::string::npos);
    EXPECT_NE(log.find("aGraphServer. 16 bit fullscreen mode not found"), std::string::npos);
    // The highest rate wins, a tie goes to the later mode.
    EXPECT_NE(log.find("aGraphServer. Selected fullscreen 32 bit mode:  800x 600  75Hz 22"), std::string::npos);
    EXPECT_EQ(other.getMode32(), 3);
    EXPECT_EQ(other.getMode16(), -1);
    EXPECT_NE(log.find("        Can render windowed: yes"), std::string::npos);
    EXPECT_NE(log.find("           Max texture size: 4096x4096"), std::string::npos);
    EXPECT_EQ(log.find("Detected fullscreen mode: 1024"), std::string::npos);
}

TEST(GraphServerGdi, DrawsNothingWithoutAServer) {
    std::string log;
    log_setCapture(&log);
    {
        aGDI gdi;  // no application at all
        gdi.drawRect(0, 0, 10, 10, true);
        gdi.drawEllipse(5, 5, 3, 3, true);
        gdi.drawLine(0, 0, 1, 1);
        EXPECT_EQ(gdi.getGraphServer(), nullptr);
    }
    EXPECT_NE(log.find("aGDI. Error, aApplication object not created!"), std::string::npos);
    {
        aApplication app;
        aGDI gdi;
        gdi.drawRing(5, 5, 2, 2, 5, 5, 4, 4);
    }
    EXPECT_NE(log.find("aGDI. Error, aGraphServer object not created!"), std::string::npos);
    log_setCapture(nullptr);
}

class GdiOnRecording : public ::testing::Test {
protected:
    void SetUp() override {
        auto device = std::make_unique<platform::RecordingDevice>(1024, 768);
        rec = device.get();
        server = std::make_unique<aGraphServer>(std::move(device), 1024, 768, false, true, true);
        gdi = std::make_unique<aGDI>();
    }
    aApplication app;
    platform::RecordingDevice* rec = nullptr;
    std::unique_ptr<aGraphServer> server;
    std::unique_ptr<aGDI> gdi;
};

TEST_F(GdiOnRecording, SegmentCountsStayInsideTheVertexArray) {
    ASSERT_EQ(gdi->getGraphServer(), server.get());
    gdi->m_ellipseSegments = 500;
    gdi->drawEllipse(100, 100, 50, 40, true);
    EXPECT_EQ(rec->calls.back(), "primitive trifan 398");
    EXPECT_EQ(rec->lastPrimitive.size(), 400u);
    gdi->drawEllipse(100, 100, 50, 40, false);
    EXPECT_EQ(rec->calls.back(), "primitive linestrip 399");
    gdi->drawRing(100, 100, 20, 20, 100, 100, 50, 40);
    EXPECT_EQ(rec->calls.back(), "primitive tristrip 398");
    EXPECT_EQ(rec->lastPrimitive.size(), 400u);
}

TEST_F(GdiOnRecording, ShapesOfTheVertexLists) {
    gdi->m_color = 0x80FF0000;
    gdi->drawEllipse(0, 0, 10, 10, true);  // 50 segments: centre, 49 rim points, the first again
    ASSERT_EQ(rec->lastPrimitive.size(), 51u);
    EXPECT_EQ(rec->lastPrimitive[1].x, rec->lastPrimitive[50].x);
    EXPECT_NE(rec->lastPrimitive[1].x, rec->lastPrimitive[49].x);
    EXPECT_EQ(rec->lastPrimitive[0].color, 0x80FF0000u);
    gdi->drawEllipse(0, 0, 10, 10, false);
    EXPECT_EQ(rec->calls.back(), "primitive linestrip 50");

    gdi->drawRect(10, 20, 30, 40, false);  // the frame: outer and inner corners, closed
    ASSERT_EQ(rec->lastPrimitive.size(), 10u);
    EXPECT_EQ(rec->lastPrimitive[4].x, 40.0f);
    EXPECT_EQ(rec->lastPrimitive[4].y, 60.0f);
    EXPECT_EQ(rec->lastPrimitive[5].x, 39.0f);
    EXPECT_EQ(rec->lastPrimitive[5].y, 59.0f);
    gdi->drawRect(10, 20, 1, 1, false);  // all border: one filled pixel
    EXPECT_EQ(rec->calls.back(), "primitive tristrip 2");

    gdi->drawLine(3, 4, 30, 40);
    EXPECT_EQ(rec->calls.back(), "primitive lines 1");
    EXPECT_EQ(gdi->getLineEndX(), 30.0f);
    EXPECT_EQ(gdi->getLineEndY(), 40.0f);
}

}  // namespace
