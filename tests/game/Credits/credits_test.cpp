// The credits scene read from scripts in memory: layout, start rules, trajectories and the scripts
// it cannot play soundly.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "../../gui/gui_test_support.h"
#include "Credits/UCServer.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "alloc_counter.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "temp_dir.h"
#include "util/a_file.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_random.h"

namespace {

// Fonts: "short" is 10 pixels high at size 1 (only A), "tall" 15 (only B).
const char* const kFontHead = "[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = glyphs.png\n[Charlist]\n";

// Each test gets its own temporary game folder as the file layer's home, and a graphics server on
// a recording device instead of a screen. It also gets two fonts, three texts and three grey
// pictures, all of which the scene under test reads through the resource hub.
class CreditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Capture starts before anything is built, so messages from loading the fonts and pictures
        // also land in log. It ends only after TearDown has released the hub.
        log_setCapture(&log);
        app.getFileServer().setHome(dir.path());
        auto device = std::make_unique<guitest::DrawRecorder>();
        // The raw pointer is taken before ownership moves into the graphics server, so it stays
        // valid only while graphics lives.
        rec = device.get();
        graphics = std::make_unique<aGraphServer>(std::move(device), 1024, 768, false, true, true);
        input = std::make_unique<aInputServer>(source);
        hub = std::make_unique<CResManager>();
        // In the cases below, "A" in the short font measures 8 x 10 at size 1 and 16 x 20 at size
        // 2, and a line in the tall font is 15 high.
        put("short.ini", std::string(kFontHead) + "41 = 0 0 8 10 0 0\n");
        put("tall.ini", std::string(kFontHead) + "42 = 0 0 6 15 0 0\n");
        // The keys a, b and aa stand for the strings that the scripts' Text lines show.
        const std::string texts = "a \"A\"\nb \"B\"\naa \"AA\"\n";
        hub->GetLocaleServer()->parseText(texts.data(), texts.size(), "credits.txt");
        // The three pictures are all 20 pixels high and differ only in width. drawn() reports a
        // render as the list of these widths, and the scripts name them p40, p50 and p60.
        for (int w : {40, 50, 60}) {
            const std::string name = "p" + std::to_string(w) + ".bmp";
            guitest::writeGreyBmp(dir.folder() + name, w, 20);
            hub->GetImageManager()->LoadFile(dir.folder().c_str(), (name + " 8888 8888").c_str(), "");
        }
        file_forgetDiskCache();
    }
    void TearDown() override {
        hub.reset();
        input.reset();
        graphics.reset();
        log_setCapture(nullptr);
    }

    // Binary mode keeps the bytes as given, with no line-end translation.
    void put(const std::string& name, const std::string& text) {
        std::ofstream(dir.folder() + name, std::ios::binary) << text;
    }

    // The script with its fonts section and a few trajectories in front of the given main keys.
    std::unique_ptr<UCServer> scene(const std::string& main, const std::string& more = "") {
        // Trajectory still stays at 500 300 for 100 s with no fades. Trajectory cycle fades up for
        // 1 s, shows for 2 s, fades down for 1 s and waits 0.5 s, which is 4.5 s in all.
        // Trajectory up moves from y 800 to y -200 at 100 pixels a second. The extra sections in
        // more are placed before [Main].
        const std::string text = "[Fonts]\nshort = " + dir.folder() + "short.ini\ntall = " + dir.folder() +
                                 "tall.ini\n"
                                 "[Trajectory]\nClass = Position\nName = still\nPosition = 500 300\nFadeUpTime = 0\n"
                                 "FadeDnTime = 0\nPeriodShow = 100\nPeriodAfterDn = 0\n"
                                 "[Trajectory]\nClass = Position\nName = cycle\nPosition = 500 300\nFadeUpTime = 1\n"
                                 "FadeDnTime = 1\nPeriodShow = 2\nPeriodAfterDn = 0.5\n"
                                 "[Trajectory]\nClass = Curve\nName = up\nVector = 500 800 500 -200\nSpeed = 100\n" +
                                 more + "[Main]\n" + main;
        return std::make_unique<UCServer>(text.data(), text.size(), "credits.ini", hub->GetImageManager());
    }

    // Runs 10 ms frames for the given time; true when the scene reported its end.
    bool runFor(UCServer& s, float seconds) {
        bool ended = false;
        // The frame count rounds the time, e.g. 4.4 s becomes 440 frames of 10 ms. Only the last
        // frame's result is kept, so an end reported on an earlier frame and not repeated gives
        // false.
        for (int i = 0; i < static_cast<int>(seconds * 100.0f + 0.5f); ++i) ended = s.Update(0.01f);
        return ended;
    }

    // The widths of the pictures drawn by one render.
    std::string drawn(UCServer& s) {
        // The recorder is cleared first so only this render's calls count, and draw lines that do
        // not parse as "draw WxH" are skipped.
        rec->calls.clear();
        s.Render();
        std::string out;
        for (const std::string& line : rec->lines({"draw"})) {
            int w = 0, h = 0;
            if (std::sscanf(line.c_str(), "draw %dx%d", &w, &h) == 2) out += (out.empty() ? "" : " ") + std::to_string(w);
        }
        return out;
    }

    bool logged(const std::string& text) const { return log.find(text) != std::string::npos; }

    // log is declared first, so it is destroyed after every other member, and TearDown turns
    // capture off before then.
    std::string log;
    TempDir dir;
    aApplication app;
    guitest::ScriptedInput source;
    guitest::DrawRecorder* rec = nullptr;
    std::unique_ptr<aGraphServer> graphics;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<CResManager> hub;
};

// A width of 0 in a case means the width is not checked, so the variables case checks only the
// height 15, which shows the tall font was picked. In the first case the three lines are 20 + 30 +
// 20 = 70 high, and the two intervals add the other 25. In the row case, 8 + 4 + 16 is "A", a
// 4-pixel gap and then "AA".
TEST_F(CreditsTest, ScriptsBuildTheirBlocks) {
    struct Case {
        const char* what;
        std::string main;
        std::string more;
        std::size_t blocks;
        float width, height;  // of block 0 after one update
        const char* logLine;
    };
    const Case cases[] = {
        {"a column of 20, 30, 20 with interval 1.5",
         "Trajectory = still\nIntervalAsPix = 0\nInterval = 1.5\nFontSize = 2\nBlockVert =\nFont = short\nText = a\n"
         "Font = tall\nText = b\nFont = short\nText = a\nBlockEnd =\n",
         "", 1, 16, 95, nullptr},
        {"interval in pixels, a row", "Trajectory = still\nIntervalAsPix = 1\nInterval = 4\nFont = short\nBlockHor =\n"
         "Text = a\nText = aa\nBlockEnd =\n", "", 1, 8 + 4 + 16, 10, nullptr},
        {"texts outside a group are blocks of their own", "Trajectory = still\nFont = short\nText = a\nText = aa\n", "",
         2, 8, 10, nullptr},
        {"a style's keys apply in byte order: Font before Text", "Trajectory = still\nStyle = s\n",
         "[Style]\nName = s\nText = a\nFont = short\nAlignH = Right\n", 1, 8, 10, nullptr},
        {"a value naming a variable is replaced, Trajectory included", "Trajectory = t\nFont = f\nText = a\n",
         "[Variables]\nt = still\nf = tall\n", 1, 0, 15, nullptr},
        {"bad data: a script without blocks", "AlignH = Left\n", "", 0, 0, 0, "has no blocks"},
        {"bad data: no trajectory drops the block", "Font = short\nText = a\n", "", 0, 0, 0, "without a trajectory"},
        {"bad data: a parameter without a trajectory", "x.Speed = 5\nTrajectory = still\nFont = short\nText = a\n", "", 1,
         8, 10, "'x.Speed' without a trajectory"},
        {"bad data: an unknown trajectory class", "Trajectory = odd\nFont = short\nText = a\n",
         "[Trajectory]\nClass = Spiral\nName = odd\n", 0, 0, 0, "unknown trajectory class 'Spiral'"},
        {"bad data: a text without a font", "Trajectory = still\nText = a\nFont = none\nText = a\n", "", 0, 0, 0,
         "no font 'none'"},
        {"bad data: a picture missing from its list", "Trajectory = still\nImage = nothing.bmp\nImage = p40\n", "", 1,
         40, 20, "image 'nothing.bmp' dropped"},
        {"bad data: a style naming itself", "Trajectory = still\nStyle = s\n", "[Style]\nName = s\nStyle = s\n", 0, 0, 0,
         "nested too deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        auto s = scene(c.main, c.more);
        // ASSERT stops at the first case with a wrong block count and prints the log, because the
        // later checks read block 0.
        ASSERT_EQ(s->GetBlockCount(), c.blocks) << log;
        if (c.blocks > 0) {
            s->Update(0.01f);
            const UC::Block* b = s->GetBlock(0);
            if (c.width > 0) {
                EXPECT_FLOAT_EQ(b->width, c.width);
            }
            EXPECT_FLOAT_EQ(b->height, c.height);
        } else {
            // With no blocks, the scene reports its end on the very first frame.
            EXPECT_TRUE(s->Update(0.01f));
        }
        if (c.logLine != nullptr) {
            EXPECT_TRUE(logged(c.logLine)) << log;
        }
    }
}

// Each element's x is 500 plus the offset times its width. Right puts p40 at 460 and p60 at 440,
// and Middle puts them at 480 and 470. With AlignV Top the first element starts at y 300 and each
// next one sits directly under the one before, so p60 is at 320.
TEST_F(CreditsTest, AlignmentPutsEdgesOnTheAnchor) {
    struct Case {
        const char* align;
        float offset;  // of each element's x from the anchor, per unit of its width
    };
    const Case cases[] = {{"Right", -1.0f}, {"Left", 0.0f}, {"Middle", -0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        auto s = scene(std::string("Trajectory = still\nAlignH = ") + c.align +
                       "\nAlignV = Top\nBlockVert =\nImage = p40\nImage = p60\nBlockEnd =\n");
        s->Update(0.01f);
        const UC::Block* b = s->GetBlock(0);
        ASSERT_NE(b, nullptr);
        float y = 300.0f;
        for (const auto& e : b->elements) {
            EXPECT_FLOAT_EQ(e->GetX(), 500.0f + c.offset * e->GetWidth());
            EXPECT_FLOAT_EQ(e->GetY(), y);
            y += e->GetHeight();
        }
    }
}

TEST_F(CreditsTest, StartRules) {
    // Block 0 cycles for 4.5 s; block 1 waits 3 s beside it; block 2 starts when block 1's wait ends;
    // block 3 waits for block 2, which never signals.
    auto s = scene("Trajectory = cycle\nImage = p40\nStartTime = 3\nTrajectory = still\nImage = p50\n"
                   "StartTime = 0\nImage = p60\nStartTime = -1\nTrajectory = cycle\nImage = p40\n");
    ASSERT_EQ(s->GetBlockCount(), 4u);
    // The runs below reach 0.5 s, 3.1 s, 4.4 s and 4.6 s. At 0.5 s block 1 already counts as
    // running while it waits, yet only p40 is drawn. By 3.1 s block 1's 3 s wait is over and block
    // 2 has started with it.
    runFor(*s, 0.5f);
    EXPECT_TRUE(s->GetBlock(1)->running);
    EXPECT_FALSE(s->GetBlock(2)->running);
    EXPECT_EQ(drawn(*s), "40");
    runFor(*s, 2.6f);
    EXPECT_EQ(drawn(*s), "40 50 60");
    EXPECT_TRUE(s->GetBlock(2)->running);
    runFor(*s, 1.3f);  // 4.4 s
    EXPECT_FALSE(s->GetBlock(0)->finished);
    runFor(*s, 0.2f);  // 4.6 s: block 0 returned 6
    EXPECT_TRUE(s->GetBlock(0)->finished);
    // Once block 0 has finished, p40 is no longer drawn, while blocks 1 and 2 keep drawing.
    EXPECT_EQ(drawn(*s), "50 60");
    EXPECT_FALSE(s->GetBlock(3)->running);
}

// The timings put the second block's start after the first block's 4.5 s cycle. So the end is
// reported only between 8.9 s and 9.1 s, around the 9 s total.
TEST_F(CreditsTest, TheSceneEndsWhenEveryBlockIsIdle) {
    auto s = scene("Trajectory = cycle\nImage = p40\nImage = p50\n");
    EXPECT_FALSE(runFor(*s, 4.4f));
    EXPECT_FALSE(runFor(*s, 4.5f));  // the second block still runs
    EXPECT_TRUE(runFor(*s, 0.2f));
    // Start plays it again.
    s->Start();
    // After Start, the next frame runs the blocks again instead of reporting the end.
    EXPECT_FALSE(s->Update(0.01f));
}

// A StartFromLabel is stored on the block that carries the label, as the index of the block being
// built. Here "two" labels block 1, and the StartFromLabel met while building block 2 gives block
// 1 a startWith of 2. When a block names its own label, as "here" does in block 0, startWith stays
// at -1 and the case is only logged.
TEST_F(CreditsTest, SelfStartFromLabelIsIgnored) {
    log.clear();
    auto s = scene("Trajectory = cycle\nLabel = here\nStartFromLabel = here\nImage = p40\nLabel = two\n"
                   "Image = p50\nStartFromLabel = two\nStartFromLabel = nowhere\nImage = p60\n");
    EXPECT_TRUE(logged("names the block being built")) << log;
    EXPECT_TRUE(logged("UC: label 'nowhere' not found!"));
    ASSERT_EQ(s->GetBlockCount(), 3u);
    EXPECT_EQ(s->GetBlock(0)->settings.startWith, -1);
    EXPECT_EQ(s->GetBlock(1)->settings.startWith, 2);
    EXPECT_FALSE(runFor(*s, 1.0f));
}

// "first" labels block 0 and block 2 names it, so block 2 runs at once alongside block 0 while
// block 1 is not yet running.
TEST_F(CreditsTest, StartFromLabelStartsInParallel) {
    auto s = scene("Trajectory = cycle\nLabel = first\nImage = p40\nImage = p50\nStartFromLabel = first\n"
                   "Image = p60\n");
    ASSERT_EQ(s->GetBlockCount(), 3u);
    EXPECT_EQ(s->GetBlock(0)->settings.startWith, 2);
    EXPECT_TRUE(s->GetBlock(2)->running);
    EXPECT_FALSE(s->GetBlock(1)->running);
}

// The top byte of the drawn colour is taken as the alpha.
uint32_t alphaOf(const UC::Block* b, std::size_t i) {
    return b->elements[i]->GetDrawnColour() >> 24;
}

TEST_F(CreditsTest, PositionFades) {
    auto s = scene("Trajectory = still\nImage = p40\n");
    s->Update(0.01f);
    EXPECT_EQ(alphaOf(s->GetBlock(0), 0), 0xFFu);  // fade-up 0: full in the first frame

    auto c = scene("Trajectory = cycle\nImage = p40\n");
    // Half of cycle's 1 s fade-up has passed, so the alpha is about half of 255.
    runFor(*c, 0.5f);
    EXPECT_NEAR(static_cast<double>(alphaOf(c->GetBlock(0), 0)), 127.0, 2.0);
}

// The cycle times 1 + 2 + 1 + 0.5 add up to 4.5 s. After 10 ms of a 1 s fade-up the level is 0.01.
// With a fade-up of 0 the level is full in the first frame and the cycle lasts 3.5 s.
TEST(CreditsTrajectory, PositionCycleEndsWithSixAfterItsTimes) {
    struct Case {
        const char* up;
        float firstLevel;
        float endsAt;
    };
    const Case cases[] = {{"1", 0.01f, 4.5f}, {"0", 1.0f, 3.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.up);
        UC::TrPos t;
        for (const auto& [key, value] : {std::pair<const char*, const char*>{"FadeUpTime", c.up}, {"PeriodShow", "2"},
                                         {"FadeDnTime", "1"}, {"PeriodAfterDn", "0.5"}}) {
            t.SetParam(key, value);
        }
        t.Start();
        int32_t flags = t.Update(0.01f);
        EXPECT_NEAR(t.GetLevel(), c.firstLevel, 1e-4f);
        int frames = 1;
        // The cap of 10000 frames, which is 100 s, stops a cycle that never leaves UPDATE_RUNNING
        // from looping forever.
        while (flags == UC::UPDATE_RUNNING && frames < 10000) {
            flags = t.Update(0.01f);
            ++frames;
        }
        EXPECT_EQ(flags, UC::UPDATE_DONE_NEXT);
        EXPECT_NEAR(static_cast<float>(frames) * 0.01f, c.endsAt, 0.06f);  // a frame per phase change
        // After the done result, the next frame answers idle.
        EXPECT_EQ(t.Update(0.01f), UC::UPDATE_IDLE);
    }
}

// With a Pause of 0.5, element i appears at i * 0.5 s, and because the fades are 0 it appears at
// full alpha at once. So two elements are shown at 0.52 s and all three at 1.02 s. A pause of 0 or
// less shows them all in the first frame.
TEST_F(CreditsTest, CascadeShowsElementsPauseApart) {
    const std::string cascade = "[Trajectory]\nClass = CascadePosition\nName = c\nPosition = 500 300\nItemsCount = 3\n"
                                "Pause = %s\nFadeUpTime = 0\nFadeDnTime = 0\nPeriodShow = 5\nPeriodAfterDn = 0\n";
    struct Case {
        const char* pause;
        float at;
        uint32_t alphas[3];
    };
    const Case cases[] = {
        {"0.5", 0.01f, {255, 0, 0}},   {"0.5", 0.52f, {255, 255, 0}}, {"0.5", 1.02f, {255, 255, 255}},
        {"0", 0.01f, {255, 255, 255}},  // a pause of 0 shows every element at once
        {"-1", 0.01f, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pause) + " at " + std::to_string(c.at));
        char more[512];
        // The pause text replaces %s; the resulting section fits well within the 512 bytes.
        std::snprintf(more, sizeof more, cascade.c_str(), c.pause);
        auto s = scene("Trajectory = c\nBlockVert =\nImage = p40\nImage = p50\nImage = p60\nBlockEnd =\n",
                       more);
        ASSERT_EQ(s->GetBlockCount(), 1u);
        runFor(*s, c.at);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(alphaOf(s->GetBlock(0), i), c.alphas[i]) << i;
    }
    // A block with more elements than the cascade has items: the ones beyond stay hidden.
    std::string two = cascade;
    // 14 is the length of "ItemsCount = 3", so only the count changes.
    two.replace(two.find("ItemsCount = 3"), 14, "ItemsCount = 2");
    char more[512];
    std::snprintf(more, sizeof more, two.c_str(), "0.5");
    auto s = scene("Trajectory = c\nBlockVert =\nImage = p40\nImage = p50\nImage = p60\nBlockEnd =\n", more);
    runFor(*s, 2.0f);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(alphaOf(s->GetBlock(0), i), i < 2 ? 255u : 0u) << i;
}

// GhostFactor gives 1 at y 300, a half at 649 and at 0, and nothing at -60 and at 740. A curve
// that starts at y 649 with speed 1 has moved only 0.01 pixel after one frame, so its alpha is
// about half of 255.
TEST_F(CreditsTest, GhostCurveFadesAtTheScreenEdges) {
    const float cases[][2] = {{649.0f, 0.5f}, {300.0f, 1.0f}, {0.0f, 0.5f}, {-60.0f, 0.0f}, {740.0f, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(UC::TrGhostCurve::GhostFactor(c[0]), c[1], 1e-6f) << c[0];

    const std::string ghost = "[Trajectory]\nClass = GhostCurve\nName = g\nVector = 500 649 500 -200\nSpeed = 1\n";
    auto s = scene("Trajectory = g\nImage = p40\n", ghost);
    s->Update(0.01f);
    EXPECT_NEAR(static_cast<double>(alphaOf(s->GetBlock(0), 0)), 127.0, 1.0);
}

// any.Speed, given after block 0, sets 200 for the later blocks only, while block 0 keeps the 100
// of the up trajectory.
TEST_F(CreditsTest, SpeedParameterMovesLaterBlocks) {
    auto s = scene("Trajectory = up\nImage = p40\nany.Speed = 200\nImage = p50\nImage = p60\n");
    ASSERT_EQ(s->GetBlockCount(), 3u);
    const float speeds[] = {100.0f, 200.0f, 200.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto* curve = dynamic_cast<const UC::TrCurve*>(s->GetBlock(i)->trajectory.get());
        ASSERT_NE(curve, nullptr);
        EXPECT_FLOAT_EQ(curve->GetSpeed(), speeds[i]) << i;
    }
    // The first block moves 100 pixels in a second, its next one starts once it has moved its height.
    runFor(*s, 0.5f);
    // p40 is 20 pixels high, so at 100 pixels a second it has moved its height after 0.2 s, well
    // inside the 0.5 s run.
    EXPECT_TRUE(s->GetBlock(1)->running);
}

// Rect is read as the corners 100 50 and 500 400, because the middle case gives x 300 = (100 +
// 500) / 2 and y 225 = (50 + 400) / 2. The fixed seed makes the 1000 draws repeat on every run.
// Each draw must keep the 51 x 30 block inside the rectangle, checked with half sizes of 25 and
// 15.
TEST_F(CreditsTest, RandomPositionStaysInsideItsRectangle) {
    UC::TrRandomPos t;
    t.SetParam("Rect", "100 50 500 400");
    t.SetSize(51.0f, 30.0f);
    a_srand(12345);
    for (int i = 0; i < 1000; ++i) {
        t.Start();
        float x = 0.0f, y = 0.0f;
        t.GetPosition(x, y);
        ASSERT_GE(x - 25.0f, 100.0f);
        ASSERT_LE(x + 25.0f, 500.0f);
        ASSERT_GE(y - 15.0f, 50.0f);
        ASSERT_LE(y + 15.0f, 400.0f);
    }
    // A rectangle not larger than the block puts it at the middle.
    t.SetSize(600.0f, 350.0f);
    // The height of 350 equals the rectangle's height, so equal counts as not larger.
    t.Start();
    float x = 0.0f, y = 0.0f;
    t.GetPosition(x, y);
    EXPECT_FLOAT_EQ(x, 300.0f);
    EXPECT_FLOAT_EQ(y, 225.0f);
}

// The first Update and Render happen outside the counted scope, so work done only once is not
// counted. 600 frames are 6 s, and the check after them shows the scene still runs, so the counted
// frames were not idle ones.
TEST_F(CreditsTest, RunningSceneAllocatesNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "no allocation counter in this build";
    auto s = scene("Trajectory = cycle\nFont = short\nFloatText = aa\nTrajectory = up\nBlockVert =\nImage = p40\n"
                   "Text = a\nBlockEnd =\nImage = p50\n");
    s->Update(0.01f);
    s->Render();
    {
        alloc_counter::Scope scope;
        for (int i = 0; i < 600; ++i) s->Update(0.01f);
        EXPECT_EQ(scope.count(), 0u);
    }
    ASSERT_FALSE(s->Update(0.01f));
    // Drawing costs no more than the recording device's own line per draw.
    rec->calls.clear();
    // Reserving space in the recorder's list keeps its growth out of the count, so the bound
    // allows one allocation per recorded call. The draw check at the end keeps the bound from
    // passing when nothing was drawn.
    rec->calls.reserve(10000);
    alloc_counter::Scope scope;
    for (int i = 0; i < 300; ++i) s->Render();
    EXPECT_LE(scope.count(), rec->calls.size());
    EXPECT_FALSE(rec->lines({"draw"}).empty());
}

}  // namespace
