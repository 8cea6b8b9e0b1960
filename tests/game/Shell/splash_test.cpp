// The splash sequence over a recording device and scripted input: timing, skips, drawing and the
// degenerate entries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../gui/gui_test_support.h"
#include "Shell/SplashManager.h"
#include "alloc_counter.h"
#include "theora_fixture.h"
#include "util/a_file.h"

namespace {

// One entry's settings: picture width (height 20; 0 names a missing picture), times, skip.
struct Entry {
    // Also names the picture file "p<width>.bmp", so entries of equal width share one file.
    int width;
    float fadeIn, show, fadeOut;
    // As the cases below use it: 0 ignores input, 1 fades this entry out early and moves to the
    // next, 2 ends the whole sequence after this entry's fade-out.
    int skip;
    // When false, the picture is stretched over the whole 1024x768 screen instead of drawn centred
    // at its own size.
    bool centered = true;
};

// Input given for one frame at a moment of the run.
enum Input { NONE, CLICK, SPACE, ESCAPE };

class SplashTest : public guitest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // The pictures are written here, and the manager is given settings under home:SplashScr/,
        // so its picture names resolve in this folder.
        std::filesystem::create_directories(dir.folder() + "SplashScr");
    }

    // Builds the settings text with one [splash] section per entry, in order; the leading [other]
    // section is not a splash section and adds no entry.
    std::string settings(const std::vector<Entry>& entries) {
        std::string text = "[other]\nimage = x.bmp\n";
        for (const Entry& e : entries) {
            const std::string name = "p" + std::to_string(e.width) + ".bmp";
            // A width of 0 writes no file, so that entry's picture is missing.
            if (e.width > 0) guitest::writeGreyBmp(dir.folder() + "SplashScr/" + name, e.width, 20);
            char buf[256];
            std::snprintf(buf, sizeof buf,
                          "[splash]\nimage = %s\nsound =\nvideo = 0\ncentered = %d\nfadeincolor = FF102030\n"
                          "fadeoutcolor = FF405060\nfadeintime = %g\nshowtime = %g\nfadeouttime = %g\nskip = %d\n",
                          name.c_str(), e.centered ? 1 : 0, e.fadeIn, e.show, e.fadeOut, e.skip);
            text += buf;
        }
        // Called after the pictures are written and before the manager that reads them is built.
        file_forgetDiskCache();
        return text;
    }

    std::unique_ptr<SplashManager> make(const std::vector<Entry>& entries) {
        const std::string text = settings(entries);
        return std::make_unique<SplashManager>(text.data(), text.size(), "home:SplashScr/settings.ini");
    }

    // Runs 10 ms frames with one input at the given moment until the sequence ends; the time
    // taken, the picture widths drawn and every alpha seen.
    struct Run {
        float seconds = 0.0f;
        std::set<int> widths;
        std::vector<float> alphas;
    };
    // The input is held for exactly one frame, the first whose start time reaches `at`, and
    // released on the next; the 3000-frame cap ends a sequence that never finishes after 30 s.
    Run run(SplashManager& splash, Input input = NONE, float at = 0.0f) {
        Run r;
        splash.Start();
        int frames = 0;
        bool given = false;
        for (; frames < 3000; ++frames) {
            const float now = static_cast<float>(frames) * 0.01f;
            const bool press = input != NONE && !given && now >= at;
            button(0, press && input == CLICK);
            key(57, press && input == SPACE);
            key(1, press && input == ESCAPE);
            given = given || press;
            input_update();
            // Cleared before this frame's Update and Render, so the draw lines read below belong
            // to this frame only.
            rec->calls.clear();
            const bool running = splash.Update(0.01f);
            splash.Render();
            r.alphas.push_back(splash.GetAlpha());
            for (const std::string& line : rec->lines({"draw"})) {
                int w = 0, h = 0;
                if (std::sscanf(line.c_str(), "draw %dx%d", &w, &h) == 2) r.widths.insert(w);
            }
            if (!running) break;
        }
        // The frame on which Update returns false is counted: a 4 s sequence ends on frame index
        // 399, giving (399 + 1) * 0.01 = 4.00 s.
        r.seconds = static_cast<float>(frames + 1) * 0.01f;
        return r;
    }
    void input_update() { input->update(); }
};

TEST_F(SplashTest, TimingAndSkips) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        Input input;
        float at;
        float seconds;
        std::set<int> widths;
    };
    // Durations add fade-in, show and fade-out. For example, skip 1 clicked at 1.5 s fades out
    // over 1 s, ending at 2.5 s, and the next entry's 4 s brings the total to 6.5 s.
    const Case cases[] = {
        {"1 + 2 + 1 s lasts 4 s", {{40, 1, 2, 1, 0}}, NONE, 0, 4.0f, {40}},
        {"skip 0 ignores a click", {{40, 1, 2, 1, 0}}, CLICK, 1.5f, 4.0f, {40}},
        {"skip 1 fades this entry out, the next follows", {{40, 1, 2, 1, 1}, {50, 1, 2, 1, 0}}, CLICK, 1.5f, 6.5f,
         {40, 50}},
        {"skip 2 with Space on the first of three ends after its fade",
         {{40, 1, 2, 1, 2}, {50, 1, 2, 1, 0}, {60, 1, 2, 1, 0}}, SPACE, 1.5f, 2.5f, {40}},
        {"Escape skips as well", {{40, 1, 2, 1, 1}}, ESCAPE, 1.2f, 2.2f, {40}},
        {"a click while fading in does nothing", {{40, 1, 2, 1, 1}}, CLICK, 0.5f, 4.0f, {40}},
        {"show time 0 cannot be skipped", {{40, 1, 0, 1, 2}, {50, 0, 1, 0, 0}}, CLICK, 1.0f, 3.0f, {40, 50}},
        {"bad data: skip 2 onto a last entry with fade-out 0", {{40, 1, 2, 1, 2}, {50, 1, 1, 0, 0}}, CLICK, 1.5f, 2.5f,
         {40}},
        {"bad data: a missing picture draws nothing and keeps its time", {{0, 0.5f, 1, 0.5f, 0}, {40, 0, 1, 0, 0}}, NONE,
         0, 3.0f, {40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto splash = make(c.entries);
        const Run r = run(*splash, c.input, c.at);
        // The tolerance allows about five 10 ms frames of rounding at phase boundaries.
        EXPECT_NEAR(r.seconds, c.seconds, 0.055f);
        EXPECT_EQ(r.widths, c.widths);
        for (float a : r.alphas) {
            ASSERT_TRUE(std::isfinite(a));
            ASSERT_GE(a, 0.0f);
            ASSERT_LE(a, 1.0f);
        }
        EXPECT_EQ(splash->GetCurrent(), -1);
        // Once the sequence ends, the clear colour is back to opaque black, whatever fade colours
        // were used.
        EXPECT_EQ(graphics->getClearColor(), 0xFF000000u);
    }
}

TEST_F(SplashTest, FadesAndClearColours) {
    auto splash = make({{40, 1, 2, 1, 0}});
    splash->Start();
    struct Step {
        float until;
        float alpha;
        uint32_t clear;
    };
    // Each step samples the midpoint of a phase: 0.5 s is halfway through the 1 s fade-in (alpha
    // 0.5, fade-in colour), 2.0 s falls in the show (alpha 1), and 3.5 s is halfway through the
    // fade-out (alpha 0.5, fade-out colour).
    const Step steps[] = {{0.5f, 0.5f, 0xFF102030u}, {2.0f, 1.0f, 0xFF102030u}, {3.5f, 0.5f, 0xFF405060u}};
    float now = 0.0f;
    for (const Step& s : steps) {
        // Stopping half a step short keeps float drift in `now` from adding or dropping a 10 ms
        // update.
        while (now < s.until - 0.005f) {
            input->update();
            splash->Update(0.01f);
            now += 0.01f;
        }
        EXPECT_NEAR(splash->GetAlpha(), s.alpha, 0.02f) << s.until;
        EXPECT_EQ(graphics->getClearColor(), s.clear) << s.until;
    }
}

TEST_F(SplashTest, CentredAtNaturalSizeOrStretched) {
    for (bool centred : {true, false}) {
        auto splash = make({{40, 0, 1, 0, 0, centred}});
        splash->Start();
        input->update();
        splash->Update(0.01f);
        rec->calls.clear();
        splash->Render();
        const auto lines = rec->lines({"draw"});
        ASSERT_EQ(lines.size(), 1u);
        // The centred position is (1024 - 40) / 2 = 492 and (768 - 20) / 2 = 374; stretched, the
        // picture starts at 0,0 at full screen size.
        const char* where = centred ? "at 492,374 40x20 ffffffff" : "at 0,0 1024x768 ffffffff";
        EXPECT_NE(lines[0].find(where), std::string::npos) << lines[0];
    }
}

TEST_F(SplashTest, VideoEntryPlaysCentred) {
    const theora_fixture::Clip clip = theora_fixture::movingGradients(48, 32, 10, 10);
    std::ofstream(dir.folder() + "SplashScr/v.ogv", std::ios::binary)
        .write(reinterpret_cast<const char*>(clip.ogg.data()), static_cast<std::streamsize>(clip.ogg.size()));
    file_forgetDiskCache();
    const std::string text =
        "[splash]\nimage = v.ogv\nsound =\nvideo = 1\ncentered = 1\nfadeincolor = FF000000\nfadeoutcolor = FF000000\n"
        "fadeintime = 0\nshowtime = 1\nfadeouttime = 0\nskip = 0\n";
    SplashManager splash(text.data(), text.size(), "home:SplashScr/settings.ini");
    splash.Start();
    input->update();
    ASSERT_TRUE(splash.Update(0.01f));
    rec->calls.clear();
    splash.Render();
    const auto lines = rec->lines({"draw"});
    ASSERT_EQ(lines.size(), 1u) << log;
    // The 48x32 video frame is centred the same way: (1024 - 48) / 2 = 488 and (768 - 32) / 2 =
    // 368.
    EXPECT_NE(lines[0].find("at 488,368 48x32 ffffffff"), std::string::npos) << lines[0];
    // The first Update is counted already; a 1 s show time at 0.01 s per update takes about 100
    // updates.
    int frames = 1;
    while (splash.Update(0.01f) && frames < 1000) ++frames;
    EXPECT_NEAR(frames, 100, 2);
}

TEST_F(SplashTest, WithoutSplashSectionsEndsInTheFirstUpdate) {
    const std::string text = "[other]\nimage = a.bmp\n";
    SplashManager splash(text.data(), text.size(), "home:SplashScr/settings.ini");
    splash.Start();
    // Without any [splash] section, the very first Update reports the end.
    EXPECT_FALSE(splash.Update(0.01f));
    EXPECT_EQ(splash.GetCurrent(), -1);
    rec->calls.clear();
    splash.Render();
    EXPECT_TRUE(rec->lines({"draw"}).empty());
}

TEST_F(SplashTest, FramesOfAnEntryAllocateNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "no allocation counter in this build";
    auto splash = make({{40, 1, 2, 1, 1}});
    splash->Start();
    input->update();
    // The first Update and Render happen before counting begins, so only the steady frames
    // afterwards are measured.
    splash->Update(0.01f);
    splash->Render();
    {
        alloc_counter::Scope scope;
        // The 300 updates run from 0.01 s to 3.01 s, covering the fade-in, the whole show and the
        // start of the fade-out.
        for (int i = 0; i < 300; ++i) {
            input->update();
            splash->Update(0.01f);
        }
        EXPECT_EQ(scope.count(), 0u);
    }
    // Drawing costs no more than the recording device's own line per draw.
    rec->calls.clear();
    // Reserved ahead so the recording vector's own growth does not add allocations inside the
    // scope.
    rec->calls.reserve(1000);
    alloc_counter::Scope scope;
    for (int i = 0; i < 300; ++i) splash->Render();
    // Allows at most one allocation per recorded call, which is the recording device's own text
    // line.
    EXPECT_LE(scope.count(), rec->calls.size());
    EXPECT_EQ(rec->lines({"draw"}).size(), 300u);
}

}  // namespace
