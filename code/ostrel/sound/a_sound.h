#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
struct AudioSample;
}

// Live sample records and music streams. The sound library starts when the count leaves 0 and closes
// when it returns to 0.
extern int32_t g_soundSampleCount;

// One more or one less user of the sound library (sample records and music streams).
void sound_addUser();
void sound_removeUser();

// A float turned into a byte or an offset: NaN reads as 0, the rest is clamped.
inline float sound_sane(float value, float low, float high) {
    if (std::isnan(value)) {
        return 0.0f < low ? low : (0.0f > high ? high : 0.0f);
    }
    return value < low ? low : (value > high ? high : value);
}

// The sample a sound plays, shared by the sound that loaded it and the copies made of it.
class aSoundSample {
public:
    // Loads a whole file (path through the file layer).
    explicit aSoundSample(const char* path);
    // Loads from a memory block that is not kept; name is for the log.
    aSoundSample(const void* data, size_t size, const char* name);
    // A copy's record of a sample loaded elsewhere.
    explicit aSoundSample(platform::AudioSample* shared);
    ~aSoundSample();
    aSoundSample(const aSoundSample&) = delete;
    aSoundSample& operator=(const aSoundSample&) = delete;

    bool ownsSample() const { return m_ownsSample; }
    platform::AudioSample* sample() const { return m_sample; }

private:
    void load(const void* data, size_t size, const char* name);

    bool m_ownsSample;
    platform::AudioSample* m_sample = nullptr;
};

// One playable sound effect: a sample with its own volume, its group's volume, a pan and a pause
// that remembers where it stood.
class aSound {
public:
    aSound(const char* path, float volume);
    aSound(const void* data, size_t size, float volume, const char* name);
    // A second, independent voice of the same sample.
    aSound(const aSound& other);
    aSound& operator=(const aSound&) = delete;
    ~aSound();

    void play(bool loop, float volume = -1.0f, float pan = -2.0f);
    void stop();
    void pause(bool paused);
    bool isPlaying() const;
    bool isPaused() const { return m_pausedPosition != -1.0f; }
    bool isLooped() const;
    // The mute flag is the sound's own, like its volume and pan: it holds while the sound is
    // stopped or paused and applies to every channel the sound plays on.
    bool isMuted() const { return m_muted; }
    void setMute(bool mute);
    void setPan(float pan);
    void setVolume(float volume);
    void setGroupVolume(float volume);
    float getLength() const;
    float getPosition() const;
    void setPosition(float seconds);

    float getPan() const { return m_pan; }
    float getVolume() const { return m_volume; }
    float getGroupVolume() const { return m_groupVolume; }
    int32_t getChannel() const { return m_channel; }
    aSoundSample* getSampleRecord() const { return m_record.get(); }

private:
    int defaultRate() const;
    int channelVolume() const;

    std::unique_ptr<aSoundSample> m_record;
    float m_pan = 0.0f;
    float m_groupVolume = 1.0f;
    float m_volume = 1.0f;
    int32_t m_channel = -1;
    float m_pausedPosition = -1.0f;
    bool m_loop = false;
    bool m_muted = false;
};

// The sound-state block saved with rooms, items and puzzles: a present byte, then (when present)
// playing, paused, muted and looped bytes and the position, pan, group volume and volume floats.
struct aSoundState {
    bool playing = false;
    bool paused = false;
    bool muted = false;
    bool looped = false;
    float position = 0.0f;
    float pan = 0.0f;
    float groupVolume = 1.0f;
    float volume = 1.0f;
};

inline constexpr size_t A_SOUND_STATE_SIZE = 21;

aSoundState sound_captureState(const aSound& sound);
// Applies a read block to a sound; logs blocks with values that are no numbers.
void sound_applyState(aSound& sound, const aSoundState& state);
void sound_logBrokenState();

// Writes through any payload writer with writeByte and writeFloat.
template <class Writer>
void SaveSoundState(Writer& writer, aSound* const* sound) {
    const aSound* s = sound ? *sound : nullptr;
    writer.writeByte(s ? 1 : 0);
    if (s == nullptr) {
        return;
    }
    const aSoundState state = sound_captureState(*s);
    writer.writeByte(state.playing ? 1 : 0);
    writer.writeByte(state.paused ? 1 : 0);
    writer.writeByte(state.muted ? 1 : 0);
    writer.writeByte(state.looped ? 1 : 0);
    writer.writeFloat(state.position);
    writer.writeFloat(state.pan);
    writer.writeFloat(state.groupVolume);
    writer.writeFloat(state.volume);
}

// Reads through any payload reader with readByte, readFloat and ok(). The whole block is read before
// anything is applied; a block cut short is logged and changes nothing. A present block for a null
// sound is read and dropped.
template <class Reader>
void LoadSoundState(Reader& reader, aSound** sound) {
    if (reader.readByte() == 0) {
        return;
    }
    aSoundState state;
    state.playing = reader.readByte() != 0;
    state.paused = reader.readByte() != 0;
    state.muted = reader.readByte() != 0;
    state.looped = reader.readByte() != 0;
    state.position = reader.readFloat();
    state.pan = reader.readFloat();
    state.groupVolume = reader.readFloat();
    state.volume = reader.readFloat();
    if (!reader.ok()) {
        sound_logBrokenState();
        return;
    }
    if (sound && *sound) {
        sound_applyState(**sound, state);
    }
}
