#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gfx/a_anim.h"
#include "gfx/a_sprite.h"
#include "util/a_log.h"

namespace {

aRect rectOf(int i) {
    aRect r;
    r.Set(static_cast<int16_t>(i * 10), 0, 10, 10);
    return r;
}

// Frames without images, one per entry of ticks.
void addFrames(aSprite& sprite, const std::vector<int>& ticks) {
    for (std::size_t i = 0; i < ticks.size(); ++i) sprite.addFrame(ticks[i], nullptr, rectOf(static_cast<int>(i)));
}

// The frame after each step, "s" once stopped.
std::string run(aAnim& anim, int steps) {
    std::string shown;
    for (int i = 0; i < steps; ++i) {
        anim.update(0.5f);
        if (!shown.empty()) shown += ' ';
        shown += std::to_string(anim.getFrame());
        if (anim.isStopped()) shown += 's';
    }
    return shown;
}

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override { log_setCapture(&log); }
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
        if (c.startAtLast) anim.lastFrame();
        anim.play();
        EXPECT_EQ(run(anim, c.steps), c.shown) << c.name;
    }
}

TEST_F(AnimTest, TimeAccumulates) {
    aAnim anim;
    addFrames(anim, {1, 1, 1, 1});
    anim.play();
    EXPECT_FLOAT_EQ(anim.getFrameTime(), 0.025f);
    anim.update(0.06f);  // two steps, 0.01 s left over
    EXPECT_EQ(anim.getFrame(), 2);
    EXPECT_NEAR(anim.getAccumulator(), 0.01f, 1e-6f);
    anim.update(0.014f);  // 0.024: not yet
    EXPECT_EQ(anim.getFrame(), 2);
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
    EXPECT_EQ(small.getFrame(), aAnim::MAX_STEPS_PER_UPDATE % 3);

    const float before = small.getAccumulator();
    small.update(std::nanf(""));  // no time at all
    EXPECT_EQ(small.getAccumulator(), before);
}

TEST_F(AnimTest, FrameTimeMustBePositive) {
    aAnim anim;
    anim.setFrameTime(0.1f);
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
    EXPECT_EQ(a.getFrame(), 1);

    // Clearing a shared list gives the sprite an empty list of its own.
    c.clearFrames();
    EXPECT_EQ(c.getFrameCount(), 0);
    EXPECT_FALSE(c.sharesFramesWith(a));
    EXPECT_EQ(a.getFrameCount(), 4);
    EXPECT_EQ(a.getShareCount(), 2u);
    EXPECT_EQ(c.getShareCount(), 1u);

    // Clearing an unshared list empties it.
    aSprite alone;
    addFrames(alone, {1, 1});
    alone.clearFrames();
    EXPECT_EQ(alone.getFrameCount(), 0);
    EXPECT_EQ(alone.getFrameTicks(), 0);
    EXPECT_EQ(alone.getFrameWidth(), 0);
    EXPECT_EQ(alone.getPixel(0, 0), 0u);
    EXPECT_FALSE(alone.isLastFrame());
    EXPECT_FALSE(alone.nextFrame());
    EXPECT_FALSE(alone.prevFrame());
    alone.draw(aVector2{1.0f, 2.0f});  // nothing to draw
}

TEST_F(AnimTest, Navigation) {
    aSprite s;
    EXPECT_EQ(s.getFrameCount(), 0);
    s.setFrame(0, 5);  // empty: ignored
    EXPECT_EQ(s.getTicksLeft(), 0);
    addFrames(s, {2, 1, 4});
    EXPECT_EQ(s.getFrame(), 0);
    EXPECT_EQ(s.getTicksLeft(), 2);
    EXPECT_EQ(s.getFrameWidth(), 10);
    EXPECT_EQ(s.getFrameHeight(), 10);

    s.setFrame(2, 0);
    EXPECT_EQ(s.getFrame(), 2);
    EXPECT_EQ(s.getTicksLeft(), 4);
    s.setFrame(1, 7);
    EXPECT_EQ(s.getTicksLeft(), 7);
    s.setFrame(3, 1);  // past the last frame: nothing changes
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
    EXPECT_FALSE(s.prevFrame());
    EXPECT_TRUE(s.prevFrame());  // before the first: the last
    EXPECT_EQ(s.getFrame(), 2);
    EXPECT_EQ(s.getFrameTicks(), 4);
}

}  // namespace
