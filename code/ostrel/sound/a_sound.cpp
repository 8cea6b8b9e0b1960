/*
 * Starts and closes the platform sound library by a count of users, and implements sample records,
 * playable sounds and the saved sound state. Each aSoundSample adds a user when made and removes
 * one when destroyed, so the library opens with the first record and closes after the last. An
 * aSound owns one record and at most one channel. Its volume, pan, mute and loop live in fields,
 * so they last through stop and pause and play applies them to each new channel.
 */
#include "sound/a_sound.h"

#include <mutex>

#include "a_application.h"
#include "platform/pf_audio.h"
#include "util/a_file.h"
#include "util/a_log.h"

using platform::Audio;

int32_t g_soundSampleCount = 0;

namespace {

constexpr int kMixRate = 44100;
constexpr int kChannels = 64;

// Guards the user count together with starting and closing the library, so the count and the
// library's open state change in one step.
std::mutex g_libraryMutex;
// The application the pause listener was added to, kept so that the last user removes the listener
// only from that same application.
aApplication* g_pauseSource = nullptr;

void onApplicationPaused(bool paused, void*) {
    Audio::pauseAll(paused);
}

}  // namespace

void sound_addUser() {
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    // Only the first user (count 0 before the increment) starts the library; later users only
    // raise the count.
    if (g_soundSampleCount++ != 0) {
        return;
    }
    // When init fails, the library is started again with no output, and the log says it runs
    // without sound.
    if (!Audio::init(kMixRate, kChannels)) {
        log_puts("aSound. Initialization failed, forcing no sound!");
        Audio::initNoOutput(kMixRate, kChannels);
    }
    if (g_application) {
        g_pauseSource = g_application;
        g_application->addPauseListener(&onApplicationPaused, nullptr);
        // Without this, a pause that began before the listener was added would never reach the
        // channels.
        if (g_application->isPaused()) {
            Audio::pauseAll(true);
        }
    }
}

void sound_removeUser() {
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    // The <= 0 test keeps an extra removal from taking the count below zero; the library closes
    // only when this removal brings it to exactly 0.
    if (g_soundSampleCount <= 0 || --g_soundSampleCount != 0) {
        return;
    }
    // The listener is removed only if the application that got it is still the current one.
    if (g_pauseSource && g_pauseSource == g_application) {
        g_pauseSource->removePauseListener(&onApplicationPaused, nullptr);
    }
    g_pauseSource = nullptr;
    Audio::close();
}

// ---------------------------------------------------------------------------------------------

aSoundSample::aSoundSample(const char* path) : m_ownsSample(true) {
    // The user is added before load, so the library is open when the sample is decoded.
    sound_addUser();
    // The file is decoded whole; the buffer goes as soon as the sample is made.
    aFileBuffer buffer(path);
    load(buffer.getData(), buffer.getSize(), path);
}

aSoundSample::aSoundSample(const void* data, size_t size, const char* name) : m_ownsSample(true) {
    sound_addUser();
    load(data, size, name);
}

// Takes a reference on a sample another record owns; the destructor releases that reference
// instead of freeing the sample.
aSoundSample::aSoundSample(platform::AudioSample* shared) : m_ownsSample(false), m_sample(shared) {
    sound_addUser();
    Audio::sampleRetain(m_sample);
}

aSoundSample::~aSoundSample() {
    if (m_ownsSample) {
        Audio::sampleFree(m_sample);
    } else {
        Audio::sampleRelease(m_sample);
    }
    m_sample = nullptr;
    // The sample is freed or released before the user is removed, because removing the last user
    // closes the library.
    sound_removeUser();
}

void aSoundSample::load(const void* data, size_t size, const char* name) {
    m_sample = Audio::sampleLoad(data, size);
    // A failed load is logged and leaves m_sample null.
    if (m_sample == nullptr) {
        log_printf("aSound. Error loading sound: %s", name ? name : "");
    }
}

// ---------------------------------------------------------------------------------------------

aSound::aSound(const char* path, float volume)
    : m_record(std::make_unique<aSoundSample>(path)), m_volume(sound_sane(volume, 0.0f, 1.0f)) {}

aSound::aSound(const void* data, size_t size, float volume, const char* name)
    : m_record(std::make_unique<aSoundSample>(data, size, name)), m_volume(sound_sane(volume, 0.0f, 1.0f)) {}

// The copy wraps the original's sample in a retaining record instead of loading it again, and
// takes its settings, but starts with no channel and not paused.
aSound::aSound(const aSound& other)
    : m_record(std::make_unique<aSoundSample>(other.m_record ? other.m_record->sample() : nullptr)),
      m_pan(other.m_pan),
      m_groupVolume(other.m_groupVolume),
      m_volume(other.m_volume),
      m_loop(other.m_loop),
      m_muted(other.m_muted) {}

aSound::~aSound() = default;

int aSound::defaultRate() const {
    return m_record ? Audio::sampleDefaultRate(m_record->sample()) : 0;
}

int aSound::channelVolume() const {
    // The sound's volume times its group's volume on the 0..255 scale, truncated: 0.5 and 0.5 give
    // 63.75, sent as 63.
    return static_cast<int>(sound_sane(m_volume * m_groupVolume * 255.0f, 0.0f, 255.0f));
}

void aSound::play(bool loop, float volume, float pan) {
    // A sound holds one channel; playing again first stops the old one and drops any pause.
    if (m_channel != -1) {
        Audio::stop(m_channel);
        m_channel = -1;
        m_pausedPosition = -1.0f;
    }
    // When every channel is taken, the sound stays stopped with m_channel -1, and the stored
    // volume and pan are left unchanged.
    if (Audio::channelsPlaying() >= Audio::maxChannels()) {
        log_puts("aSound. Max number of channels reached");
        return;
    }
    m_channel = Audio::play(m_record ? m_record->sample() : nullptr);
    Audio::setLoopMode(m_channel, loop ? 2 : 1);
    // Pan -2 and volume -1 mean keep the stored value; either way, the stored value is then
    // applied to the new channel.
    if (pan != -2.0f) {
        m_pan = pan;
    }
    setPan(m_pan);
    if (volume != -1.0f) {
        m_volume = volume;
    }
    setVolume(m_volume);
    Audio::setMute(m_channel, m_muted);
    Audio::setPaused(m_channel, false);
    m_pausedPosition = -1.0f;
}

void aSound::stop() {
    if (m_channel == -1) {
        return;
    }
    Audio::stop(m_channel);
    m_channel = -1;
    m_pausedPosition = -1.0f;
}

void aSound::pause(bool paused) {
    if (paused == isPaused()) {
        return;
    }
    if (paused) {
        // Position and loop mode are read before stop gives up the channel. The position is stored
        // after stop, because stop resets m_pausedPosition to -1.
        const float position = getPosition();
        m_loop = Audio::getLoopMode(m_channel) == 2;
        stop();
        m_pausedPosition = position;
        return;
    }
    // The stored position is copied first because play clears it, then set on the fresh channel.
    const float position = m_pausedPosition;
    play(m_loop, m_volume, m_pan);
    setPosition(position);
}

bool aSound::isPlaying() const {
    // A paused sound has no channel but still counts as playing.
    return isPaused() || (m_channel != -1 && Audio::isPlaying(m_channel));
}

bool aSound::isLooped() const {
    return isPaused() ? m_loop : Audio::getLoopMode(m_channel) == 2;
}

void aSound::setMute(bool mute) {
    m_muted = mute;
    if (m_channel != -1) {
        Audio::setMute(m_channel, mute);
    }
}

void aSound::setPan(float pan) {
    m_pan = sound_sane(pan, -1.0f, 1.0f);
    if (m_channel != -1) {
        // Maps -1..1 onto 1..255 with 128 at the centre: pan 0.5 gives -63.5, truncated to -63, so
        // 128 + 63 = 191.
        Audio::setPan(m_channel, 128 - static_cast<int>(m_pan * -127.0f));
    }
}

void aSound::setVolume(float volume) {
    m_volume = sound_sane(volume, 0.0f, 1.0f);
    if (m_channel != -1) {
        Audio::setVolume(m_channel, channelVolume());
    }
}

void aSound::setGroupVolume(float volume) {
    m_groupVolume = sound_sane(volume, 0.0f, 1.0f);
    if (m_channel != -1) {
        Audio::setVolume(m_channel, channelVolume());
    }
}

// A sample without a rate (one that failed to load) has length and position 0.
float aSound::getLength() const {
    const int rate = defaultRate();
    if (rate <= 0) {
        return 0.0f;
    }
    return static_cast<float>(Audio::sampleLength(m_record->sample())) / static_cast<float>(rate);
}

float aSound::getPosition() const {
    // A paused sound has no channel, so the remembered position is returned.
    if (isPaused()) {
        return m_pausedPosition;
    }
    const int rate = defaultRate();
    if (rate <= 0) {
        return 0.0f;
    }
    return static_cast<float>(Audio::getPosition(m_channel)) / static_cast<float>(rate);
}

void aSound::setPosition(float seconds) {
    const float position = sound_sane(seconds, 0.0f, 1e9f);
    // While paused, only the remembered position moves; resuming sets it on the new channel.
    if (isPaused()) {
        m_pausedPosition = position;
        return;
    }
    // The nearest frame, so that a position read back from getPosition sets the same frame again.
    const double frame = static_cast<double>(defaultRate()) * position + 0.5;
    // For example, 1.5 s at 44100 gives 66150.5, sent as frame 66150; anything past the 32-bit
    // range is clamped to its top.
    Audio::setPosition(m_channel, static_cast<uint32_t>(frame < 4294967295.0 ? frame : 4294967295.0));
}

// ---------------------------------------------------------------------------------------------

aSoundState sound_captureState(const aSound& sound) {
    aSoundState state;
    state.playing = sound.isPlaying();
    state.paused = sound.isPaused();
    state.muted = sound.isMuted();
    state.looped = sound.isLooped();
    state.position = sound.getPosition();
    state.pan = sound.getPan();
    state.groupVolume = sound.getGroupVolume();
    state.volume = sound.getVolume();
    return state;
}

void sound_applyState(aSound& sound, const aSoundState& state) {
    // NaN values are only logged. Each setter below passes them through sound_sane, which reads
    // NaN as 0 (or as the range end nearest 0).
    if (std::isnan(state.position) || std::isnan(state.pan) || std::isnan(state.groupVolume) || std::isnan(state.volume)) {
        log_puts("LoadSoundState. Sound state holds a value that is no number, read as 0");
    }
    // The volumes, pan and mute are stored first, so the play below, which keeps the stored values
    // for -1 and -2, starts its channel with them.
    sound.setGroupVolume(state.groupVolume);
    sound.setVolume(state.volume);
    sound.setPan(state.pan);
    sound.setMute(state.muted);
    if (!state.playing) {
        sound.stop();
        return;
    }
    sound.play(state.looped, -1.0f, -2.0f);
    // The position is set on the playing channel before pause reads it back, so a paused state
    // keeps the saved position.
    sound.setPosition(state.position);
    sound.pause(state.paused);
}

void sound_logBrokenState() {
    log_puts("LoadSoundState. Sound state is cut short, nothing applied");
}
