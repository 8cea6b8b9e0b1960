/*
 * Exercises the platform audio layer under aSound without a real device, with output None or an
 * unopenable device and time driven by OutputScope's hand clock. The tests check several
 * behaviours. Playback time and one-shot ends follow the clock. A channel handle keeps its slot in
 * the low six bits, and a reused slot gets a different handle. The layer holds at most 64
 * channels, counting paused ones. The library opens and closes with g_soundSampleCount. An
 * application pause freezes positions without undoing pauses set per channel.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "platform/pf_audio.h"
#include "sound/a_sound.h"
#include "sound_fixtures.h"
#include "util/a_log.h"

using platform::Audio;
using platform::AudioOutput;
using soundtest::OutputScope;

namespace {

// Routes log output into text while it lives. has() is a substring search, so it also matches the
// start of a longer line.
struct LogCapture {
    LogCapture() { log_setCapture(&text); }
    ~LogCapture() { log_setCapture(nullptr); }
    bool has(const std::string& line) const { return text.find(line) != std::string::npos; }
    std::string text;
};

// Wraps the bytes in an aSound at volume 1 under the given name.
std::unique_ptr<aSound> makeSound(const std::vector<uint8_t>& bytes, const char* name = "fixture") {
    return std::make_unique<aSound>(bytes.data(), bytes.size(), 1.0f, name);
}

}  // namespace

TEST(SoundLayer, MissingDeviceRunsOnTheClockAndOneShotsEndOnTime) {
    // No device by this name exists, so opening fails. The layer is expected to log, drop to
    // AudioOutput::None and keep timing sounds by the test clock.
    OutputScope scope(AudioOutput::Device, "zentha: no such device");
    LogCapture log;
    const auto half = soundtest::wavSilence(0.5);
    auto sound = makeSound(half);
    EXPECT_TRUE(log.has("aSound. Initialization failed, forcing no sound!"));
    EXPECT_EQ(Audio::output(), AudioOutput::None);
    // 0.5 s of silence at 44100 Hz is 22050 frames, so the length reads 0.5 even with no device.
    EXPECT_FLOAT_EQ(sound->getLength(), 0.5f);

    sound->play(false);
    scope.advance(0.25);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_NEAR(sound->getPosition(), 0.25f, 1e-4f);
    // After 0.25 + 0.249 = 0.499 s the one-shot still plays. The next 0.002 s carries it past 0.5
    // s, and it ends.
    scope.advance(0.249);
    EXPECT_TRUE(sound->isPlaying());
    scope.advance(0.002);
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_EQ(Audio::channelsPlaying(), 0);

    // A loop wraps instead.
    sound->play(true);
    // 1.2 s into a 0.5 s loop is two whole passes plus 0.2 s.
    scope.advance(1.2);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_NEAR(sound->getPosition(), 0.2f, 1e-3f);
}

TEST(SoundLayer, StaleHandleNeverTouchesTheSoundThatOwnsTheSlotNow) {
    OutputScope scope(AudioOutput::None);
    const auto short1 = soundtest::wavSilence(0.1);
    const auto long1 = soundtest::wavSilence(2.0);
    auto oneShot = makeSound(short1);
    auto other = makeSound(long1);

    oneShot->play(false);
    // Kept to check that this handle is dead once its slot is given to another sound.
    const int32_t oldHandle = oneShot->getChannel();
    // 0.2 s outlasts the 0.1 s sound, which frees its slot.
    scope.advance(0.2);
    ASSERT_FALSE(oneShot->isPlaying());

    other->play(false);
    ASSERT_EQ(other->getChannel() & 63, oldHandle & 63) << "the ended one-shot's slot is taken again";
    ASSERT_NE(other->getChannel(), oldHandle);

    // stop on the ended sound must not reach the sound that now owns the slot.
    oneShot->stop();
    // Writes through the stale handle must change nothing. Reads through it must return 0 and not
    // playing.
    Audio::setVolume(oldHandle, 3);
    Audio::setPaused(oldHandle, true);
    EXPECT_TRUE(other->isPlaying());
    // 255 is full volume as a byte, untouched by the stale setVolume(3).
    EXPECT_EQ(Audio::getVolume(other->getChannel()), 255);
    EXPECT_FALSE(Audio::getPaused(other->getChannel()));
    EXPECT_FALSE(Audio::isPlaying(oldHandle));
    EXPECT_EQ(Audio::getVolume(oldHandle), 0);
    EXPECT_EQ(Audio::getPosition(oldHandle), 0u);
}

TEST(SoundLayer, SixtyFifthPlayIsRefusedAndPausedChannelsCount) {
    OutputScope scope(AudioOutput::None);
    LogCapture log;
    const auto bytes = soundtest::wavSilence(1.0);
    auto source = makeSound(bytes);
    std::vector<std::unique_ptr<aSound>> voices;
    for (int i = 0; i < 64; ++i) {
        // Each copy is built from the same source sound, and every voice loops so none ends while
        // the 64 are counted.
        voices.push_back(std::make_unique<aSound>(*source));
        voices.back()->play(true);
    }
    // A channel held paused by the layer still counts as playing.
    Audio::setPaused(voices[0]->getChannel(), true);
    EXPECT_TRUE(Audio::isPlaying(voices[0]->getChannel()));
    EXPECT_EQ(Audio::channelsPlaying(), 64);
    EXPECT_FALSE(log.has("Max number of channels"));

    // The 65th request is refused. It is logged, gets no channel, and the handle reads -1.
    source->play(false);
    EXPECT_TRUE(log.has("aSound. Max number of channels reached"));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->getChannel(), -1);

    // A freshly started channel is paused until it is let go, and counts meanwhile.
    voices[1]->stop();
    // Calls the layer below aSound to see a channel's state right after it starts.
    const int32_t channel = Audio::play(source->getSampleRecord()->sample());
    EXPECT_TRUE(Audio::getPaused(channel));
    EXPECT_TRUE(Audio::isPlaying(channel));
    EXPECT_EQ(Audio::channelsPlaying(), 64);
    Audio::stop(channel);
}

TEST(SoundLayer, LastSoundClosesTheLibraryAndTheNextOneOpensIt) {
    OutputScope scope(AudioOutput::None);
    const auto bytes = soundtest::wavSilence(0.1);
    {
        auto a = makeSound(bytes);
        auto copy = std::make_unique<aSound>(*a);
        // The sound and its copy both count. Dropping one leaves the library open as long as the
        // other lives.
        EXPECT_EQ(g_soundSampleCount, 2);
        a.reset();
        EXPECT_TRUE(Audio::isOpen()) << "the copy still counts";
    }
    // Leaving the block destroys the copy. At a count of 0 the library is closed, and the next
    // sound opens it again.
    EXPECT_EQ(g_soundSampleCount, 0);
    EXPECT_FALSE(Audio::isOpen());
    auto again = makeSound(bytes);
    EXPECT_TRUE(Audio::isOpen());
    EXPECT_EQ(g_soundSampleCount, 1);
}

TEST(SoundLayer, FreeingTheOwnersSampleSilencesItsCopies) {
    OutputScope scope(AudioOutput::None);
    const auto bytes = soundtest::wavSilence(1.0);
    auto owner = makeSound(bytes);
    auto copy = std::make_unique<aSound>(*owner);
    copy->play(true);
    ASSERT_TRUE(copy->isPlaying());
    owner.reset();
    EXPECT_FALSE(copy->isPlaying());
    copy->play(true);
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(Audio::channelsPlaying(), 0);
}

TEST(SoundLayer, ApplicationPauseHoldsTheClockAndKeepsChannelPauses) {
    OutputScope scope(AudioOutput::None);
    aApplication app;
    const auto bytes = soundtest::wavSilence(3.0);
    auto running = makeSound(bytes);
    auto held = makeSound(bytes);
    running->play(true);
    held->play(true);
    scope.advance(0.5);
    // Paused by hand at 0.5 s, before the application pause, so resuming the application must not
    // resume it.
    Audio::setPaused(held->getChannel(), true);

    app.setPaused(true);
    EXPECT_TRUE(Audio::isAllPaused());
    // 10 s pass while everything is paused, and positions must not move.
    scope.advance(10.0);
    EXPECT_NEAR(running->getPosition(), 0.5f, 1e-3f);
    app.setPaused(false);
    EXPECT_FALSE(Audio::isAllPaused());
    // After the resume, 0.25 s more takes the running loop from 0.5 to 0.75.
    scope.advance(0.25);
    EXPECT_NEAR(running->getPosition(), 0.75f, 1e-3f);
    EXPECT_TRUE(Audio::getPaused(held->getChannel())) << "a channel paused on purpose stays paused";
    EXPECT_NEAR(held->getPosition(), 0.5f, 1e-3f);
}
