/*
 * Tests aSound's own state with output None and the fixture's hand clock. Covered are how pan and
 * volume become the layer's byte values, pause and resume, copies that play on their own, and a
 * failed load. The saved state block is also tested. SaveSoundState writes it into an
 * aPayloadWriter and LoadSoundState reads it from an aPayloadReader. The tests check its exact
 * bytes and length A_SOUND_STATE_SIZE, a round trip, and mute carried through a load. They also
 * check the one-byte block for an absent sound and how cut or NaN-filled blocks are handled. Most
 * tests share one 3 s silent WAV.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/pf_audio.h"
#include "sound/a_sound.h"
#include "sound_fixtures.h"
#include "util/a_log.h"
#include "util/a_payload.h"

using platform::Audio;
using platform::AudioOutput;
using soundtest::OutputScope;

namespace {

// Routes log output into text while it lives. has() is a substring search.
struct LogCapture {
    LogCapture() { log_setCapture(&text); }
    ~LogCapture() { log_setCapture(nullptr); }
    bool has(const std::string& line) const { return text.find(line) != std::string::npos; }
    std::string text;
};

// Copies only the bytes written so far, up to position().
std::vector<uint8_t> bytesOf(const aPayloadWriter& writer) {
    return std::vector<uint8_t>(writer.data(), writer.data() + writer.position());
}

// volume is the sound's own volume, passed to the constructor.
std::unique_ptr<aSound> makeSound(const std::vector<uint8_t>& bytes, float volume = 1.0f) {
    return std::make_unique<aSound>(bytes.data(), bytes.size(), volume, "fixture");
}

class SoundTest : public ::testing::Test {
protected:
    OutputScope scope{AudioOutput::None};
    // 3 s at 44100 Hz mono. A loop wraps only where a test advances past 3 s.
    std::vector<uint8_t> threeSeconds = soundtest::wavSilence(3.0);
};

}  // namespace

TEST_F(SoundTest, PanAndVolumeReachTheLayerAsBytes) {
    auto sound = makeSound(threeSeconds);
    sound->play(true);
    const struct {
        float pan;
        int expected;
    } pans[] = {{-1.0f, 1}, {-0.5f, 65}, {0.0f, 128}, {0.5f, 191}, {1.0f, 255}, {2.0f, 255},
                {std::numeric_limits<float>::quiet_NaN(), 128}};
    for (const auto& c : pans) {
        sound->setPan(c.pan);
        EXPECT_EQ(Audio::getPan(sound->getChannel()), c.expected) << "pan " << c.pan;
    }
    EXPECT_EQ(sound->getPan(), 0.0f) << "NaN is read as 0";

    sound->setVolume(0.5f);
    sound->setGroupVolume(0.5f);
    // Volume and group volume multiply: 0.5 × 0.5 = 0.25, and 0.25 × 255 = 63.75 reaches the layer
    // as 63.
    EXPECT_EQ(Audio::getVolume(sound->getChannel()), 63);
    sound->setVolume(std::numeric_limits<float>::quiet_NaN());
    // A NaN volume reaches the layer as 0.
    EXPECT_EQ(Audio::getVolume(sound->getChannel()), 0);

    // A volume given to play is kept for later plays; -1 keeps it.
    sound->play(false, 0.8f);
    sound->setGroupVolume(1.0f);
    sound->play(true);
    // The 0.8 from the earlier play stays with group volume 1: 0.8 × 255 = 204.
    EXPECT_EQ(Audio::getVolume(sound->getChannel()), 204);
}

TEST_F(SoundTest, PauseRemembersPositionAndLoopMode) {
    auto sound = makeSound(threeSeconds);
    sound->play(true);
    scope.advance(1.5);
    // Pausing gives up the channel, so the handle reads -1. The sound itself keeps the position
    // and loop flag.
    sound->pause(true);
    EXPECT_TRUE(sound->isPaused());
    EXPECT_EQ(sound->getChannel(), -1);
    EXPECT_NEAR(sound->getPosition(), 1.5f, 1e-3f);
    EXPECT_TRUE(sound->isLooped());

    // stop does not touch a paused sound: it stays paused and counts as playing.
    sound->stop();
    EXPECT_TRUE(sound->isPaused());
    EXPECT_TRUE(sound->isPlaying());

    // The position is set while paused, and the 5 s that pass before the resume do not move it.
    sound->setPosition(0.2f);
    scope.advance(5.0);
    sound->pause(false);
    EXPECT_FALSE(sound->isPaused());
    EXPECT_NEAR(sound->getPosition(), 0.2f, 1e-3f);
    EXPECT_TRUE(sound->isLooped());
    // 3 s more on a 3 s loop comes back round to 0.2.
    scope.advance(3.0);
    EXPECT_TRUE(sound->isPlaying()) << "still looping";
    EXPECT_NEAR(sound->getPosition(), 0.2f, 1e-3f);

    // A stopped sound pauses at 0 and resumes from the start, once.
    sound->stop();
    sound->pause(true);
    EXPECT_FLOAT_EQ(sound->getPosition(), 0.0f);
    sound->pause(false);
    EXPECT_FALSE(sound->isLooped());
    // 3.1 s outlasts the 3 s sound played once.
    scope.advance(3.1);
    EXPECT_FALSE(sound->isPlaying());
}

TEST_F(SoundTest, CopiesPlayIndependently) {
    auto sound = makeSound(threeSeconds);
    auto copy = std::make_unique<aSound>(*sound);
    sound->play(true);
    copy->play(true);
    copy->stop();
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_FALSE(copy->isPlaying());
}

TEST_F(SoundTest, FailedLoadIsASilentSoundOfLengthZero) {
    LogCapture log;
    // No decoder accepts these bytes, so the sound is logged and built with no data.
    const std::vector<uint8_t> junk(100, 0x5A);
    auto sound = std::make_unique<aSound>(junk.data(), junk.size(), 1.0f, "sounds:junk.wav");
    EXPECT_TRUE(log.has("aSound. Error loading sound: sounds:junk.wav"));
    EXPECT_EQ(sound->getLength(), 0.0f);
    sound->play(true);
    EXPECT_FALSE(sound->isPlaying());
    sound->pause(true);
    EXPECT_EQ(sound->getPosition(), 0.0f);
    sound->pause(false);
    EXPECT_EQ(sound->getPosition(), 0.0f);
    // The test only needs this call on a sound with no data to return.
    sound->setPosition(1.0f);
}

TEST_F(SoundTest, StateBlockBytes) {
    aPayloadWriter absent;
    aSound* none = nullptr;
    // A null sound is saved as the single byte 0x00, marking it absent.
    SaveSoundState(absent, &none);
    EXPECT_EQ(bytesOf(absent), std::vector<uint8_t>{0x00});

    auto sound = makeSound(threeSeconds);
    sound->play(true, 0.5f);
    scope.advance(1.5);
    aPayloadWriter w;
    aSound* s = sound.get();
    SaveSoundState(w, &s);
    const std::vector<uint8_t> expected = {0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00,
                                           0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F};
    // Compared byte for byte, so any change in the field order or encoding of the block fails
    // here.
    EXPECT_EQ(bytesOf(w), expected);
    // A full block is A_SOUND_STATE_SIZE bytes, the 21 listed above.
    EXPECT_EQ(w.position(), A_SOUND_STATE_SIZE);
}

TEST_F(SoundTest, StateBlockRoundTrips) {
    auto saved = makeSound(threeSeconds);
    // Looped at volume 0.5 and pan -0.5, as getPan and getVolume read back after the load.
    saved->play(true, 0.5f, -0.5f);
    saved->setGroupVolume(0.75f);
    scope.advance(2.5);
    saved->pause(true);
    aPayloadWriter w;
    aSound* s = saved.get();
    SaveSoundState(w, &s);

    auto loaded = makeSound(threeSeconds);
    aSound* l = loaded.get();
    const std::vector<uint8_t> block = bytesOf(w);
    aPayloadReader r(block.data(), block.size());
    // Reads exactly one block and carries pause state, position, loop flag, pan, volume and group
    // volume over.
    LoadSoundState(r, &l);
    EXPECT_EQ(r.position(), A_SOUND_STATE_SIZE);
    EXPECT_TRUE(loaded->isPaused());
    EXPECT_NEAR(loaded->getPosition(), 2.5f, 1e-3f);
    EXPECT_TRUE(loaded->isLooped());
    EXPECT_EQ(loaded->getPan(), -0.5f);
    EXPECT_EQ(loaded->getVolume(), 0.5f);
    EXPECT_EQ(loaded->getGroupVolume(), 0.75f);
    loaded->pause(false);
    EXPECT_NEAR(loaded->getPosition(), 2.5f, 1e-3f);

    // A stopped save stops a playing sound; an absent block leaves it alone and reads one byte.
    saved->stop();
    saved->pause(false);
    saved->stop();
    aPayloadWriter stopped;
    SaveSoundState(stopped, &s);
    const std::vector<uint8_t> stoppedBytes = bytesOf(stopped);
    aPayloadReader rs(stoppedBytes.data(), stoppedBytes.size());
    LoadSoundState(rs, &l);
    EXPECT_FALSE(loaded->isPlaying());
    loaded->play(false);
    // A leading 0 marks an absent sound. The reader takes that byte alone and leaves the next.
    const std::vector<uint8_t> zero = {0x00, 0x01};
    aPayloadReader rz(zero.data(), zero.size());
    LoadSoundState(rz, &l);
    EXPECT_EQ(rz.position(), 1u);
    EXPECT_TRUE(loaded->isPlaying());

    // A present block for a missing sound is still read whole.
    aSound* missing = nullptr;
    aPayloadReader rm(block.data(), block.size());
    LoadSoundState(rm, &missing);
    EXPECT_EQ(rm.position(), A_SOUND_STATE_SIZE);
}

TEST_F(SoundTest, MuteHoldsThroughPauseStopAndALoad) {
    auto saved = makeSound(threeSeconds);
    saved->play(true);
    // Muted before the pause, so the channel it gets on resume must still be muted.
    saved->setMute(true);
    saved->pause(true);
    saved->pause(false);
    EXPECT_TRUE(Audio::getMute(saved->getChannel())) << "a resumed sound stays muted";
    aPayloadWriter w;
    aSound* s = saved.get();
    SaveSoundState(w, &s);
    const std::vector<uint8_t> block = bytesOf(w);

    // Loaded into a sound that is stopped (no channel yet) and into one that plays.
    for (bool playingBefore : {false, true}) {
        auto loaded = makeSound(threeSeconds);
        // Covers a stopped target, which has no channel until the load, and a playing one.
        if (playingBefore) loaded->play(false);
        aSound* l = loaded.get();
        aPayloadReader r(block.data(), block.size());
        LoadSoundState(r, &l);
        EXPECT_TRUE(loaded->isMuted()) << playingBefore;
        EXPECT_TRUE(loaded->isLooped()) << playingBefore;
        EXPECT_TRUE(Audio::getMute(loaded->getChannel())) << playingBefore;
        loaded->stop();
        loaded->play(false);
        EXPECT_TRUE(Audio::getMute(loaded->getChannel())) << "kept like volume and pan";
        loaded->setMute(false);
        EXPECT_FALSE(Audio::getMute(loaded->getChannel()));
    }
}

TEST_F(SoundTest, DamagedStateBlocksAreLoggedAndNeverCrash) {
    auto sound = makeSound(threeSeconds, 0.25f);
    aSound* s = sound.get();
    {
        LogCapture log;
        // Only 8 of the 21 bytes. The load must log, leave the sound stopped and keep the volume
        // 0.25 given at construction.
        const std::vector<uint8_t> cut = {0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0xC0};
        aPayloadReader r(cut.data(), cut.size());
        LoadSoundState(r, &s);
        EXPECT_TRUE(log.has("LoadSoundState. Sound state is cut short"));
        EXPECT_FALSE(sound->isPlaying());
        EXPECT_EQ(sound->getVolume(), 0.25f);
    }
    {
        LogCapture log;
        aPayloadWriter w;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Five single bytes, then four NaN floats where the saved numbers go.
        w.writeByte(1);
        w.writeByte(1);
        w.writeByte(1);
        w.writeByte(0);
        w.writeByte(1);
        for (int i = 0; i < 4; ++i) {
            w.writeFloat(nan);
        }
        const std::vector<uint8_t> block = bytesOf(w);
        aPayloadReader r(block.data(), block.size());
        LoadSoundState(r, &s);
        EXPECT_TRUE(log.has("LoadSoundState. Sound state holds a value that is no number"));
        // Each NaN field ends up 0, and the sound is left paused.
        EXPECT_TRUE(sound->isPaused());
        EXPECT_EQ(sound->getPosition(), 0.0f);
        EXPECT_EQ(sound->getPan(), 0.0f);
        EXPECT_EQ(sound->getVolume(), 0.0f);
        EXPECT_EQ(sound->getGroupVolume(), 0.0f);
    }
}

// A position read back is set to the same frame again, so a sound saved and restored saves the same
// position (the frame is the nearest one, not the one below).
TEST_F(SoundTest, APositionReadBackSetsTheSameFrame) {
    auto sound = makeSound(threeSeconds);
    sound->play(true);
    const int channel = sound->getChannel();
    // Each frame goes to seconds and back. Dropping the fraction would turn a value like 1233.9999
    // into 1233, while rounding to the nearest frame returns 1234.
    for (const uint32_t frame : {1u, 1233u, 1234u, 22049u, 50001u}) {
        Audio::setPosition(channel, frame);
        const float seconds = sound->getPosition();
        sound->setPosition(seconds);
        EXPECT_EQ(Audio::getPosition(channel), frame) << seconds;
    }
}
