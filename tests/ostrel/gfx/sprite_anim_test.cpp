/*
 * Checks how sprites and animations step through their frames and use them: stepping under the
 * loop, backward and ping-pong flags, time that builds up across updates under a per-update step
 * limit, frame lists shared by copies, frame navigation, cutting frames out of an image, drawing,
 * pixel reads, and the cursor the application draws from an animation. The stepping tests use
 * frames without images and a frame time of 0.5 s, so one update of 0.5 s is one tick. The image
 * tests build a graph server on a SpriteDevice and inspect the sprite draws it records. Each
 * fixture captures log output into a string so tests can look for messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "../input/input_fake.h"
#include "a_application.h"
#include "a_input_server.h"
#include "gfx/a_anim.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_sprite.h"
#include "image_test_support.h"
#include "test_clock.h"
#include "util/a_log.h"

namespace {

// Frame i gets a 10x10 rectangle at x = i * 10, so rectangles tell frames apart; i = 3 gives x =
// 30.
aRect rectOf(int i) {
    aRect r;
    r.Set(static_cast<int16_t>(i * 10), 0, 10, 10);
    return r;
}

// Frames without images, one per entry of ticks.
void addFrames(aSprite& sprite, const std::vector<int>& ticks) {
    // Ticks are passed as given, including the zero and negative counts the stepping cases expect
    // to count as 1.
    for (std::size_t i = 0; i < ticks.size(); ++i) sprite.addFrame(ticks[i], nullptr, rectOf(static_cast<int>(i)));
}

// The frame after each step, "s" once stopped.
std::string run(aAnim& anim, int steps) {
    std::string shown;
    for (int i = 0; i < steps; ++i) {
        // One update of 0.5 s is one tick at the frame time every caller sets before running.
        anim.update(0.5f);
        if (!shown.empty()) shown += ' ';
        shown += std::to_string(anim.getFrame());
        // The 's' follows the frame number, so "2s" means frame 2 was current after that step and
        // the animation had stopped.
        if (anim.isStopped()) shown += 's';
    }
    return shown;
}

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override { log_setCapture(&log); }
    // Capture is switched off before the fixture's string is destroyed.
    void TearDown() override { log_setCapture(nullptr); }
    std::string log;
};

TEST_F(AnimTest, StepsByFlags) {
    struct Case {
        const char* name;
        uint32_t flags;
        std::vector<int> ticks;
        bool startAtLast;
        int steps;
        const char* shown;
    };
    // Each shown string lists the frame after each step. In ping-pong an end frame appears twice,
    // as in 1 2 2 1 0 0, because turning takes a step of its own. With ticks {1, 3, 1}, frame 1
    // shows for three steps.
    const Case cases[] = {
        {"loop", aAnim::LOOP, {1, 1, 1}, false, 5, "1 2 0 1 2"},
        {"one-shot stops on the last frame", 0, {1, 1, 1}, false, 4, "1 2 2s 2s"},
        {"backward one-shot from the last", aAnim::BACKWARD, {1, 1, 1}, true, 3, "1 0 0s"},
        {"backward loop wraps", aAnim::BACKWARD | aAnim::LOOP, {1, 1, 1}, false, 4, "2 1 0 2"},
        {"three ticks stay three steps", aAnim::LOOP, {1, 3, 1}, false, 6, "1 1 1 2 0 1"},
        {"ping-pong with loop", aAnim::PING_PONG | aAnim::LOOP, {1, 1, 1}, false, 8, "1 2 2 1 0 0 1 2"},
        {"ping-pong once", aAnim::PING_PONG, {1, 1, 1}, false, 7, "1 2 2 1 0 0s 0s"},
        {"ping-pong once backward", aAnim::PING_PONG | aAnim::BACKWARD, {1, 1, 1}, true, 6, "1 0 0 1 2 2s"},
        {"frames of 0 ticks count 1 and still stop", 0, {0, 0, 0}, false, 3, "1 2 2s"},
        {"negative ticks count 1", 0, {-5, -32768, 1}, false, 3, "1 2 2s"},
        {"one frame one-shot", 0, {1}, false, 2, "0s 0s"},
        {"one frame ping-pong", aAnim::PING_PONG | aAnim::LOOP, {1}, false, 3, "0 0 0"},
    };
    for (const Case& c : cases) {
        aAnim anim;
        addFrames(anim, c.ticks);
        anim.setFrameTime(0.5f);
        anim.setInitialFlags(c.flags);
        // Backward one-shots start on the last frame so they have frames to walk back through.
        if (c.startAtLast) anim.lastFrame();
        anim.play();
        EXPECT_EQ(run(anim, c.steps), c.shown) << c.name;
    }
}

TEST_F(AnimTest, TimeAccumulates) {
    aAnim anim;
    addFrames(anim, {1, 1, 1, 1});
    anim.play();
    // Without setFrameTime the frame time is 0.025 s.
    EXPECT_FLOAT_EQ(anim.getFrameTime(), 0.025f);
    anim.update(0.06f);  // two steps, 0.01 s left over
    EXPECT_EQ(anim.getFrame(), 2);
    EXPECT_NEAR(anim.getAccumulator(), 0.01f, 1e-6f);
    anim.update(0.014f);  // 0.024: not yet
    EXPECT_EQ(anim.getFrame(), 2);
    // 0.024 + 0.002 = 0.026 reaches the 0.025 frame time, so exactly one more step is taken.
    anim.update(0.002f);
    EXPECT_EQ(anim.getFrame(), 3);

    aAnim stopped;  // a new animation is stopped until played
    addFrames(stopped, {1, 1});
    stopped.update(1.0f);
    EXPECT_EQ(stopped.getFrame(), 0);
    EXPECT_TRUE(stopped.isStopped());
}

TEST_F(AnimTest, PlayDoesNotRewind) {
    aAnim anim;
    addFrames(anim, {1, 1, 1});
    anim.setInitialFlags(0);
    anim.setFrameTime(0.5f);
    anim.play();
    EXPECT_EQ(run(anim, 3), "1 2 2s");
    anim.play();
    EXPECT_FALSE(anim.isStopped());
    EXPECT_EQ(anim.getFrame(), 2);
    EXPECT_EQ(run(anim, 1), "2s");  // stands on its last frame: stops again at the next step
    // firstFrame followed by play starts the run over, where play alone only restarted it on the
    // last frame.
    anim.firstFrame();
    anim.play();
    EXPECT_EQ(run(anim, 1), "1");
}

TEST_F(AnimTest, TinyFrameTimeEndsTheUpdate) {
    aAnim anim;
    addFrames(anim, {1, 1, 1});
    anim.setFrameTime(1e-9f);
    anim.play();
    anim.update(0.016f);  // would need 16 million steps, and never end in float
    EXPECT_FALSE(anim.isStopped());
    // The leftover stays below one frame time even though the steps were cut off: the rest of the
    // update's time is dropped, not kept.
    EXPECT_GE(anim.getAccumulator(), 0.0f);
    EXPECT_LT(anim.getAccumulator(), 1e-9f);
    anim.update(1000.0f);
    EXPECT_LT(anim.getAccumulator(), 1e-9f);

    aAnim small;  // a merely small time: bounded steps, the rest dropped
    addFrames(small, {1, 1, 1});
    small.setFrameTime(1e-6f);
    small.play();
    small.update(1.0f);
    EXPECT_LT(small.getAccumulator(), 1e-6f);
    // Steps per update stop at MAX_STEPS_PER_UPDATE, so after that many one-tick steps around
    // three frames the current frame is the cap modulo 3.
    EXPECT_EQ(small.getFrame(), aAnim::MAX_STEPS_PER_UPDATE % 3);

    const float before = small.getAccumulator();
    // An update of NaN leaves the accumulator exactly as it was.
    small.update(std::nanf(""));  // no time at all
    EXPECT_EQ(small.getAccumulator(), before);
}

TEST_F(AnimTest, FrameTimeMustBePositive) {
    aAnim anim;
    anim.setFrameTime(0.1f);
    // Zero, negative and NaN are each refused: the earlier 0.1 stays, and a check message naming
    // setFrameTime and its source file is logged.
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        log.clear();
        anim.setFrameTime(bad);
        EXPECT_FLOAT_EQ(anim.getFrameTime(), 0.1f);
        EXPECT_NE(log.find("aAnim::setFrameTime: t>0 (a_anim.cpp, line "), std::string::npos) << log;
    }
}

TEST_F(AnimTest, CopiesShareFrames) {
    aAnim a;
    addFrames(a, {1, 3, 1});
    a.setFrameTime(0.5f);
    a.setInitialFlags(aAnim::PING_PONG);
    a.play();
    a.update(1.0f);  // frame 1 with 2 of its 3 ticks left
    ASSERT_EQ(a.getFrame(), 1);
    ASSERT_EQ(a.getTicksLeft(), 2);

    aAnim b(a);  // on the other's frame with that frame's own ticks
    EXPECT_TRUE(b.sharesFramesWith(a));
    // The share count includes every animation on the list, the original as well.
    EXPECT_EQ(a.getShareCount(), 2u);
    EXPECT_EQ(b.getFrame(), 1);
    EXPECT_EQ(b.getTicksLeft(), 3);
    EXPECT_EQ(b.getFrameTime(), 0.5f);
    EXPECT_EQ(b.getFlags(), aAnim::PING_PONG);
    EXPECT_FALSE(b.isStopped());

    aAnim c;
    c = b;
    EXPECT_EQ(a.getShareCount(), 3u);
    c = c;  // itself: nothing changes
    EXPECT_EQ(a.getShareCount(), 3u);

    // A frame added by one sharer shows in all; it goes to frame 0.
    b.addFrame(2, nullptr, rectOf(7));
    EXPECT_EQ(a.getFrameCount(), 4);
    EXPECT_EQ(c.getFrameCount(), 4);
    EXPECT_EQ(b.getFrame(), 0);
    // The other sharers keep their current frame; only the one that added the frame moves to frame
    // 0.
    EXPECT_EQ(a.getFrame(), 1);

    // Clearing a shared list gives the sprite an empty list of its own.
    c.clearFrames();
    EXPECT_EQ(c.getFrameCount(), 0);
    EXPECT_FALSE(c.sharesFramesWith(a));
    EXPECT_EQ(a.getFrameCount(), 4);
    // a's count drops from 3 to 2 as c leaves the shared list.
    EXPECT_EQ(a.getShareCount(), 2u);
    EXPECT_EQ(c.getShareCount(), 1u);

    // Clearing an unshared list empties it.
    aSprite alone;
    addFrames(alone, {1, 1});
    alone.clearFrames();
    EXPECT_EQ(alone.getFrameCount(), 0);
    // With no frames, each query gives 0 or false and draw does nothing.
    EXPECT_EQ(alone.getFrameTicks(), 0);
    EXPECT_EQ(alone.getFrameWidth(), 0);
    EXPECT_EQ(alone.getPixel(0, 0), 0u);
    EXPECT_FALSE(alone.isLastFrame());
    EXPECT_FALSE(alone.nextFrame());
    EXPECT_FALSE(alone.prevFrame());
    alone.draw(aVector2{1.0f, 2.0f});  // nothing to draw
}

TEST_F(AnimTest, CopiesAndStepsAllocateNothing) {
    // The test needs the sanitizer's allocation counter and is skipped where the counter is not
    // available.
    if (!alloc_counter::available()) GTEST_SKIP() << "needs the sanitizer allocator";
    aAnim anim;
    addFrames(anim, {1, 2, 1, 3});
    anim.play();
    std::size_t allocations = 0;
    {
        alloc_counter::Scope counting;
        aAnim copy(anim);  // one pointer and a use count
        aAnim other;
        other = copy;
        // 100 updates of 0.03 s move across frames of 1 to 3 ticks, and none of them may allocate.
        for (int i = 0; i < 100; ++i) other.update(0.03f);
        allocations = counting.count() - 1;  // the new animation's own empty list
    }
    EXPECT_EQ(allocations, 0u);
}

TEST_F(AnimTest, Navigation) {
    aSprite s;
    EXPECT_EQ(s.getFrameCount(), 0);
    s.setFrame(0, 5);  // empty: ignored
    EXPECT_EQ(s.getTicksLeft(), 0);
    addFrames(s, {2, 1, 4});
    EXPECT_EQ(s.getFrame(), 0);
    // The first frame added becomes current with its own 2 ticks.
    EXPECT_EQ(s.getTicksLeft(), 2);
    EXPECT_EQ(s.getFrameWidth(), 10);
    EXPECT_EQ(s.getFrameHeight(), 10);

    s.setFrame(2, 0);
    EXPECT_EQ(s.getFrame(), 2);
    EXPECT_EQ(s.getTicksLeft(), 4);
    s.setFrame(1, 7);
    // A positive tick count given to setFrame overrides the frame's own count.
    EXPECT_EQ(s.getTicksLeft(), 7);
    s.setFrame(2, -3);  // no ticks given: the frame's own (negative ones would freeze the frame)
    EXPECT_EQ(s.getTicksLeft(), 4);
    s.setFrame(1, 7);
    s.setFrame(3, 1);  // past the last frame: nothing changes
    // A negative index is ignored just like one past the end.
    s.setFrame(-1, 1);
    EXPECT_EQ(s.getFrame(), 1);
    EXPECT_EQ(s.getTicksLeft(), 7);

    s.lastFrame();
    EXPECT_TRUE(s.isLastFrame());
    EXPECT_EQ(s.getTicksLeft(), 4);
    s.firstFrame();
    EXPECT_TRUE(s.isFirstFrame());
    EXPECT_FALSE(s.nextFrame());  // 2 ticks: the first one stays
    EXPECT_TRUE(s.nextFrame());
    EXPECT_EQ(s.getFrame(), 1);
    EXPECT_TRUE(s.prevFrame());
    EXPECT_EQ(s.getFrame(), 0);
    // Frame 0 holds its 2 ticks again, so this call only spends one and returns false; the next
    // call moves and wraps to the last frame.
    EXPECT_FALSE(s.prevFrame());
    EXPECT_TRUE(s.prevFrame());  // before the first: the last
    EXPECT_EQ(s.getFrame(), 2);
    EXPECT_EQ(s.getFrameTicks(), 4);
}

// ---- frames from images ----

class SpriteImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        // The server takes ownership of the device; the raw pointer is kept to read the recorded
        // sprites and is valid only while the server lives.
        auto owned = std::make_unique<SpriteDevice>();
        device = owned.get();
        server = std::make_unique<aGraphServer>(std::move(owned), 1024, 768, false, true, true);
        image = std::make_unique<aImage>(64, 32);
        ASSERT_EQ(image->GetWidth(), 64);
    }
    void TearDown() override {
        // Teardown runs in the reverse of SetUp's order: image, then server, then the log capture.
        image.reset();
        server.reset();
        log_setCapture(nullptr);
    }
    static std::vector<aRect> frameRects(aSprite& s) {
        std::vector<aRect> rects;
        for (int i = 0; i < s.getFrameCount(); ++i) {
            // setFrame moves the sprite, so afterwards it stands on its last frame.
            s.setFrame(i);
            rects.push_back(s.getCurrentFrame()->rect);
        }
        return rects;
    }

    // Members are built in declaration order, so the clock and application exist before SetUp
    // makes the server. They outlive the server because TearDown resets it first.
    TestClock clock;
    aApplication app;
    std::string log;
    std::unique_ptr<aGraphServer> server;
    SpriteDevice* device = nullptr;
    std::unique_ptr<aImage> image;
};

TEST_F(SpriteImageTest, CellsInRows) {
    struct Case {
        const char* name;
        bool whole;
        aRect area;
        int cellWidth, cellHeight, count;
        std::vector<aRect> cells;
    };
    // The image is 64x32. Cells of 16x16 give 4 to a row, so frame 4 starts the second row at y
    // 16. The rectangle at 8,4 of size 40x28 with 16x8 cells fits 2 to a row, at x 8 and 24, in
    // rows at y 4, 12 and 20; 5 cells are asked, so the third row has one.
    const Case cases[] = {
        {"whole image", true, {}, 16, 16, 6,
         {{0, 0, 16, 16}, {16, 0, 16, 16}, {32, 0, 16, 16}, {48, 0, 16, 16}, {0, 16, 16, 16}, {16, 16, 16, 16}}},
        {"rectangle", false, {8, 4, 40, 28}, 16, 8, 5,
         {{8, 4, 16, 8}, {24, 4, 16, 8}, {8, 12, 16, 8}, {24, 12, 16, 8}, {8, 20, 16, 8}}},
        {"cell as wide as the rectangle", false, {0, 0, 20, 32}, 20, 10, 2, {{0, 0, 20, 10}, {0, 10, 20, 10}}},
        {"no frames asked", true, {}, 16, 16, 0, {}},
    };
    for (const Case& c : cases) {
        aSprite s;
        // A null area means the whole image.
        s.addFramesFromImage(image.get(), c.whole ? nullptr : &c.area, c.cellWidth, c.cellHeight, c.count);
        EXPECT_EQ(frameRects(s), c.cells) << c.name;
        for (int i = 0; i < s.getFrameCount(); ++i) {
            s.setFrame(i);
            EXPECT_EQ(s.getFrameTicks(), 1) << c.name;
            EXPECT_EQ(s.getCurrentImage()->GetTextureData(), image->GetTextureData()) << c.name;
        }
    }
    EXPECT_EQ(image->GetTextureData()->useCount, 1);  // the frames' handles are gone with them
    // None of the cases logs a message from aSprite.
    EXPECT_EQ(log.find("aSprite"), std::string::npos);
}

TEST_F(SpriteImageTest, CellsThatDoNotFitMakeNoFrames) {
    const aRect narrow{0, 0, 10, 32};
    const struct {
        const aRect* area;
        int cellWidth, cellHeight;
    } cases[] = {
        {nullptr, 0, 16},   // would divide by zero
        {nullptr, -4, 16},
        {nullptr, 65, 16},  // wider than the image: no cell per row
        {&narrow, 16, 16},  // wider than the rectangle
        {nullptr, 16, 0},
    };
    for (const auto& c : cases) {
        log.clear();
        aSprite s;
        s.addFrame(1, image.get(), aRect{0, 0, 4, 4});
        s.addFramesFromImage(image.get(), c.area, c.cellWidth, c.cellHeight, 4);
        EXPECT_EQ(s.getFrameCount(), 0) << c.cellWidth;  // cleared, nothing added
        EXPECT_NE(log.find("aSprite::addFramesFromImage"), std::string::npos) << c.cellWidth;
    }
    aSprite s;
    s.addFramesFromImage(nullptr, nullptr, 16, 16, 4);  // without an image only the clearing happens
    EXPECT_EQ(s.getFrameCount(), 0);

    // More frames than the 16-bit frame index counts are cut and logged.
    log.clear();
    // The cells run 64 to a row and keep going past the image's 32 rows. Frame 65534 is 1023 * 64
    // + 62, so it sits in row 1023, column 62.
    s.addFramesFromImage(image.get(), nullptr, 1, 1, 70000);
    EXPECT_EQ(s.getFrameCount(), 65535);
    EXPECT_NE(log.find("70000"), std::string::npos);
    s.lastFrame();
    EXPECT_EQ(s.getCurrentFrame()->rect, (aRect{62, 1023, 1, 1}));  // frame 65534: row 1023, column 62
    log.clear();
    // A list already at 65535 frames refuses one more and logs the refusal.
    s.addFrame(1, nullptr, aRect{});
    EXPECT_EQ(s.getFrameCount(), 65535);
    EXPECT_NE(log.find("aSprite::addFrame"), std::string::npos);
}

TEST_F(SpriteImageTest, CuttingAgainGivesASharedSpriteItsOwnList) {
    aSprite a;
    a.addFrame(1, image.get(), aRect{0, 0, 8, 8});
    a.addFrame(1, image.get(), aRect{8, 0, 8, 8});
    aSprite b(a);
    // b shared a's list until now; cutting frames into b gives b a list of its own and leaves a's
    // two 8-wide frames untouched.
    b.addFramesFromImage(image.get(), nullptr, 32, 32, 2);
    EXPECT_FALSE(b.sharesFramesWith(a));
    EXPECT_EQ(a.getFrameCount(), 2);
    EXPECT_EQ(a.getFrameWidth(), 8);
    EXPECT_EQ(b.getFrameCount(), 2);
    EXPECT_EQ(b.getFrameWidth(), 32);
}

TEST_F(SpriteImageTest, DrawsTheCurrentFrame) {
    aAnim anim;
    anim.addFrame(1, image.get(), aRect{0, 0, 16, 16});
    anim.addFrame(2, image.get(), aRect{16, 0, 16, 16});
    anim.addFrame(1, nullptr, aRect{32, 0, 16, 16});  // no image: takes its time, draws nothing
    anim.addFrame(1, image.get(), aRect{48, 0, 16, 8});
    anim.setFrame(1);
    // The frame is marked through the current-frame pointer, so frame 1 must be current while it
    // is changed.
    anim.getCurrentFrame()->hidden = 1;  // a hidden frame takes its time and draws nothing
    anim.firstFrame();
    anim.setFrameTime(0.5f);
    anim.play();

    ASSERT_TRUE(server->beginScene());
    const aVector2 scale{2.0f, 3.0f};
    const aVector2 center{1.0f, 2.0f};
    std::vector<std::string> drawn;
    for (int step = 0; step < 6; ++step) {
        device->sprites.clear();
        // The centre is scaled along with the frame, so the 1, 2 centre becomes 2, 6 under the 2,
        // 3 scale.
        anim.draw(aVector2{5.5f, 6.5f}, 0x80FFFFFFu, &scale, 0.5f, &center);
        // The srcX of the first recorded sprite shows which frame was drawn, and "-" means nothing
        // was drawn.
        drawn.push_back(device->sprites.empty() ? "-" : std::to_string(static_cast<int>(device->sprites[0].draw.srcX)));
        if (step == 0) {
            ASSERT_EQ(device->sprites.size(), 1u);
            const platform::SpriteDraw& d = device->sprites[0].draw;
            EXPECT_EQ(d.x, 5.5f);
            EXPECT_EQ(d.y, 6.5f);
            EXPECT_EQ(d.srcY, 0.0f);
            EXPECT_EQ(d.srcWidth, 16.0f);
            EXPECT_EQ(d.srcHeight, 16.0f);
            EXPECT_EQ(d.scaleX, 2.0f);
            EXPECT_EQ(d.scaleY, 3.0f);
            EXPECT_EQ(d.centerX, 2.0f);
            EXPECT_EQ(d.centerY, 6.0f);
            EXPECT_EQ(d.angle, 0.5f);
            EXPECT_EQ(d.color, 0x80FFFFFFu);
        }
        anim.update(0.5f);
    }
    // Frame 1 has 2 ticks and is hidden, so nothing is drawn for two steps. Frame 2 has no image,
    // then frame 3 draws at x 48, and the next step wraps back to frame 0.
    EXPECT_EQ(drawn, (std::vector<std::string>{"0", "-", "-", "-", "48", "0"}));

    device->sprites.clear();
    anim.firstFrame();
    anim.draw(int16_t{7}, int16_t{8});
    ASSERT_EQ(device->sprites.size(), 1u);
    EXPECT_EQ(device->sprites[0].draw.x, 7.0f);
    EXPECT_EQ(device->sprites[0].draw.y, 8.0f);
    EXPECT_EQ(device->sprites[0].draw.centerX, 8.0f);  // the middle of the frame without a centre
    server->endScene();
}

TEST_F(SpriteImageTest, PixelsOfTheCurrentFrame) {
    aImage::LockInfo info;
    ASSERT_TRUE(image->Lock(info));
    // Image pixel 17,2 is frame pixel 1,2 because the frame starts at x 16.
    info.SetColorAt(17, 2, 0xFF123456u);
    image->Unlock();
    aSprite s;
    s.addFrame(1, image.get(), aRect{16, 0, 16, 16});
    s.addFrame(1, nullptr, aRect{16, 0, 16, 16});
    EXPECT_EQ(s.getPixel(1, 2), 0xFF123456u);
    EXPECT_EQ(s.getPixel(0, 0), 0u);
    EXPECT_EQ(s.getPixel(100, 100), 0u);  // outside the image
    s.setFrame(1);
    EXPECT_EQ(s.getPixel(1, 2), 0u);  // no image
}

// ---- the engine-drawn cursor ----

TEST_F(SpriteImageTest, EngineCursorFollowsTheMouse) {
    FakeInputSource fake;
    aInputServer input(fake);
    fake.cursorX = 100;
    fake.cursorY = 50;
    // The fake source's cursor position reaches the input server only through update.
    input.update();

    aAnim anim;
    anim.addFramesFromImage(image.get(), nullptr, 16, 16, 4);
    anim.setFrameTime(0.5f);
    // The hot spot is subtracted from the mouse position: 100 - 3 = 97 and 50 - 4 = 46.
    input.setCursorImage(&anim, 3, 4);
    aAnim* cursor = app.getCursorAnim();
    ASSERT_NE(cursor, nullptr);
    EXPECT_NE(cursor, &anim);  // the application's own copy, sharing the frames, playing
    EXPECT_TRUE(cursor->sharesFramesWith(anim));
    EXPECT_FALSE(cursor->isStopped());
    EXPECT_TRUE(anim.isStopped());

    // One frame: the cursor drawn last, white, unscaled, at the mouse less the hot spot.
    const auto frame = [&](double ms) {
        clock.advanceMs(ms);
        device->sprites.clear();
        EXPECT_TRUE(server->beginScene());
        server->endScene();
        return device->sprites;
    };
    std::vector<SpriteDevice::Sprite> drawn = frame(0);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].draw.x, 97.0f);
    EXPECT_EQ(drawn[0].draw.y, 46.0f);
    EXPECT_EQ(drawn[0].draw.srcX, 0.0f);
    EXPECT_EQ(drawn[0].draw.color, 0xFFFFFFFFu);
    EXPECT_EQ(drawn[0].draw.scaleX, 1.0f);
    EXPECT_EQ(drawn[0].draw.angle, 0.0f);

    // Advanced by the frame time: a second is two steps of 0.5.
    drawn = frame(1000);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].draw.srcX, 0.0f);  // drawn before the advance
    EXPECT_EQ(cursor->getFrame(), 2);
    // The caller's own animation stays stopped on frame 0.
    EXPECT_EQ(anim.getFrame(), 0);
    drawn = frame(500);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].draw.srcX, 32.0f);
    EXPECT_EQ(cursor->getFrame(), 3);

    // The same animation again changes only the hot spot.
    input.setCursorImage(&anim, 0, 0);
    EXPECT_EQ(app.getCursorAnim(), cursor);
    EXPECT_EQ(cursor->getFrame(), 3);
    drawn = frame(0);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].draw.x, 100.0f);

    // An exclusive mouse shows no cursor, and the animation stands still.
    input.initMouse(false, false);
    EXPECT_TRUE(frame(1000).empty());
    // A second passes in this mode without moving the cursor's frame.
    EXPECT_EQ(cursor->getFrame(), 3);
    input.initMouse(true, false);
    EXPECT_EQ(frame(0).size(), 1u);

    input.setSystemCursor(platform::CURSOR_HAND);
    // A system cursor replaces the engine-drawn one, so nothing is drawn.
    EXPECT_EQ(app.getCursorAnim(), nullptr);
    EXPECT_TRUE(frame(1000).empty());

    input.setCursorImage(&anim, 1, 1);
    ASSERT_NE(app.getCursorAnim(), nullptr);
    // Passing a null animation also removes the engine cursor.
    input.setCursorImage(nullptr, 0, 0);
    EXPECT_EQ(app.getCursorAnim(), nullptr);
}

}  // namespace
