#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <memory>
#include <vector>

#include "platform/pf_audio.h"
#include "sound/a_music.h"
#include "sound/a_sound.h"
#include "sound_fixtures.h"

using platform::Audio;
using platform::AudioOutput;
using soundtest::OutputScope;

namespace {

constexpr int kRampFrames = 30000;
constexpr float kStep = 1.0f / 32768.0f;  // one step of the ramp at full gain

// Renders frames of the loopback mix and returns the left channel.
std::vector<float> renderLeft(int frames) {
    std::vector<float> stereo(static_cast<size_t>(frames) * 2);
    Audio::renderLoopback(stereo.data(), frames);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        left[static_cast<size_t>(i)] = stereo[static_cast<size_t>(i) * 2];
    }
    return left;
}

// The gain of a ramp in a stretch of output: its slope in ramp steps.
float slope(const std::vector<float>& v, size_t from, size_t to) {
    return (v[to] - v[from]) / static_cast<float>(to - from) / kStep;
}

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ramp = soundtest::wavRamp(kRampFrames);
        sound = std::make_unique<aSound>(ramp.data(), ramp.size(), 1.0f, "ramp");
        if (Audio::output() != AudioOutput::Loopback) {
            GTEST_SKIP() << "this OpenAL has no loopback device";
        }
    }
    void TearDown() override { sound.reset(); }

    OutputScope scope{AudioOutput::Loopback};
    std::vector<uint8_t> ramp;
    std::unique_ptr<aSound> sound;
};

}  // namespace

TEST_F(LoopbackTest, GainMuteAndLoopContinuity) {
    sound->play(true);
    const std::vector<float> first = renderLeft(4096);
    const float centre = slope(first, 1000, 3000);  // the mixer's own gain for a centred mono source
    ASSERT_GT(centre, 0.3f);
    // Sample i of the ramp comes out as i × centre gain.
    for (size_t i = 1000; i < 4096; i += 97) {
        EXPECT_NEAR(first[i], static_cast<float>(i) * kStep * centre, 2e-4f) << i;
    }

    sound->setVolume(0.5f);  // byte 127
    std::vector<float> half = renderLeft(4096);
    EXPECT_NEAR(slope(half, 2048, 4000), centre * 127.0f / 255.0f, 1e-3f);

    // The loop starts again with no gap: the ramp drops back to 0 exactly every kRampFrames frames.
    sound->setVolume(1.0f);
    std::vector<float> run = renderLeft(2 * kRampFrames + 4096);
    int wraps = 0;
    size_t lastWrap = 0;
    for (size_t i = 4096; i + 1 < run.size(); ++i) {
        const float d = run[i + 1] - run[i];
        if (d < 0.0f) {
            EXPECT_NEAR(run[i + 1], 0.0f, 1e-5f);
            EXPECT_NEAR(run[i], (kRampFrames - 1) * kStep * centre, 1e-3f);
            if (wraps++ > 0) {
                EXPECT_EQ(i - lastWrap, static_cast<size_t>(kRampFrames));
            }
            lastWrap = i;
        } else {
            ASSERT_NEAR(d, kStep * centre, 2e-5f) << "frame " << i;
        }
    }
    EXPECT_EQ(wraps, 2);

    sound->setMute(true);
    // OpenAL Soft ramps a gain change over its next mixing update.
    std::vector<float> muted = renderLeft(4096);
    EXPECT_TRUE(std::all_of(muted.begin() + 3072, muted.end(), [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(sound->isMuted());
}

TEST_F(LoopbackTest, SetPositionLandsOnTheRightSample) {
    sound->play(true);
    const std::vector<float> first = renderLeft(2048);
    const float centre = slope(first, 500, 2000);
    sound->setPosition(0.25f);  // frame 11025
    const std::vector<float> after = renderLeft(64);
    EXPECT_NEAR(after[0] / (kStep * centre), 11025.0f, 0.5f);
    EXPECT_NEAR(after[63] / (kStep * centre), 11025.0f + 63.0f, 0.5f);

    // Through a pause: resumed at the new position.
    sound->pause(true);
    sound->setPosition(0.5f);  // frame 22050
    sound->pause(false);
    const std::vector<float> resumed = renderLeft(64);
    EXPECT_NEAR(resumed[10] / (kStep * centre), 22060.0f, 0.5f);
}

TEST_F(LoopbackTest, DevicePauseRendersSilenceAndMovesNothing) {
    sound->play(true);
    renderLeft(1000);
    Audio::pauseAll(true);
    std::vector<float> paused = renderLeft(4096);
    EXPECT_TRUE(std::all_of(paused.begin(), paused.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(sound->getPosition(), 1000.0f / 44100.0f);
    Audio::pauseAll(false);
    EXPECT_FALSE(Audio::getPaused(sound->getChannel()));
}

TEST_F(LoopbackTest, LoopingStreamRendersTheFileRepeatedWithoutAGap) {
    const std::vector<uint8_t> ogg = soundtest::oggTone(0.3);
    const std::vector<float> decoded = soundtest::decode(ogg);
    ASSERT_GT(decoded.size(), 10000u);
    auto music = std::make_unique<aMusic>(ogg.data(), ogg.size(), "tone.ogg", 1.0f);
    ASSERT_TRUE(music->IsValid());
    music->Play();
    const uint32_t underrunsBefore = Audio::underruns();

    // Two seconds (far more than the queue holds) rendered in pieces while the refill thread works.
    std::vector<float> out;
    for (int piece = 0; piece < 10; ++piece) {
        const std::vector<float> part = renderLeft(8820);
        out.insert(out.end(), part.begin(), part.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The gain of the centred stream, from a stretch away from the start.
    double num = 0.0;
    double den = 0.0;
    for (size_t i = 2000; i < 8000; ++i) {
        num += out[i] * decoded[i];
        den += decoded[i] * decoded[i];
    }
    const float gain = static_cast<float>(num / den);
    ASSERT_GT(gain, 0.3f);
    float worst = 0.0f;
    for (size_t i = 2000; i < out.size(); ++i) {
        const float e = std::fabs(out[i] - gain * decoded[i % decoded.size()]);
        worst = std::max(worst, e);
    }
    EXPECT_LT(worst, 1e-3f);
    EXPECT_EQ(Audio::underruns(), underrunsBefore);
    music.reset();
}

// While the refill thread decodes (held here by the test hook), the calls of the main thread go on.
TEST_F(LoopbackTest, SoundCallsDoNotWaitWhileAStreamRefills) {
    const std::vector<uint8_t> ogg = soundtest::oggTone(3.0);
    auto music = std::make_unique<aMusic>(ogg.data(), ogg.size(), "tone.ogg", 1.0f);
    ASSERT_TRUE(music->IsValid());
    music->Play();

    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        bool held = false;
        bool open = false;
    };
    static Gate* gate = nullptr;
    Gate local;
    gate = &local;
    Audio::setRefillHook([] {
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->held = true;
        gate->cv.notify_all();
        gate->cv.wait(lock, [] { return gate->open; });
    });
    renderLeft(12000);  // more than one buffer played: the next pass refills it
    bool held = false;
    {
        std::unique_lock<std::mutex> lock(local.mutex);
        held = local.cv.wait_for(lock, std::chrono::seconds(5), [&local] { return local.held; });
    }
    std::future<int> calls;
    bool prompt = false;
    if (held) {
        calls = std::async(std::launch::async, [this, &music] {
            sound->play(false);
            Audio::setVolume(sound->getChannel(), 100);
            music->SetVolume(0.5f);
            renderLeft(256);
            return Audio::channelsPlaying();
        });
        prompt = calls.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    }
    {
        std::lock_guard<std::mutex> lock(local.mutex);
        local.open = true;
    }
    local.cv.notify_all();
    Audio::setRefillHook(nullptr);
    ASSERT_TRUE(held) << "the refill thread never decoded";
    EXPECT_TRUE(prompt) << "a main-thread call waited for the refill";
    EXPECT_EQ(calls.get(), 2);

    // The refill goes on once the decoder is let go: a second of sound plays without a gap.
    const uint32_t underrunsBefore = Audio::underruns();
    for (int piece = 0; piece < 5; ++piece) {
        renderLeft(8820);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(Audio::underruns(), underrunsBefore);
    EXPECT_TRUE(Audio::isPlaying(music->GetChannel()));
    music.reset();
    gate = nullptr;
}
