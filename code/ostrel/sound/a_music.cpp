/*
 * Wraps one music stream over the platform audio layer. Each constructor registers a sound user,
 * fills m_data and opens a looping stream on it, while Play, Stop, Pause and SetVolume drive the
 * channel Play obtained (-1: none). Close frees everything once, and the destructor calls it.
 */
#include "sound/a_music.h"

#include <cstring>

#include "platform/pf_audio.h"
#include "sound/a_sound.h"
#include "util/a_file.h"
#include "util/a_log.h"

using platform::Audio;

aMusic::aMusic(const char* path, float volumeScale) : m_volumeScale(volumeScale) {
    sound_addUser();
    m_counted = true;
    uint32_t size = 0;
    m_data.reset(file_readFullAndMalloc(path, size));
    // A failed read leaves the size 0; open still runs and IsValid tells whether a stream came of
    // it.
    m_size = m_data ? size : 0;
    open(path);
}

aMusic::aMusic(const void* data, size_t size, const char* name, float volumeScale) : m_volumeScale(volumeScale) {
    sound_addUser();
    m_counted = true;
    if (data != nullptr && size > 0) {
        m_data.reset(new uint8_t[size]);
        std::memcpy(m_data.get(), data, size);
        m_size = size;
    }
    open(name);
}

aMusic::~aMusic() {
    Close();
}

void aMusic::open(const char* name) {
    m_stream = Audio::streamOpen(m_data.get(), m_size, true);
    if (m_stream == nullptr) {
        log_printf("aMusic. Error loading music: %s", name ? name : "");
    }
}

int aMusic::channelVolume() const {
    // Volume 0.5 with scale 0.8 gives 0.5 * 0.8 * 255 = 102, bounded by sound_sane to 0..255.
    return static_cast<int>(sound_sane(m_volume * m_volumeScale * 255.0f, 0.0f, 255.0f));
}

void aMusic::Play() {
    if (m_channel != -1) {
        Audio::streamStop(m_stream);
        m_channel = -1;
    }
    if (m_stream == nullptr) {
        return;
    }
    // With every channel busy no channel is taken and m_channel stays -1.
    if (Audio::channelsPlaying() >= Audio::maxChannels()) {
        log_puts("aMusic. Max number of channels reached");
        return;
    }
    m_channel = Audio::streamPlay(m_stream);
    Audio::setVolume(m_channel, channelVolume());
    Audio::setPaused(m_channel, false);
}

void aMusic::Stop() {
    if (m_channel != -1) {
        Audio::streamStop(m_stream);
        m_channel = -1;
    }
}

void aMusic::Pause(bool paused) {
    if (m_channel != -1 && Audio::isPlaying(m_channel)) {
        Audio::setPaused(m_channel, paused);
    }
}

void aMusic::SetVolume(float volume) {
    m_volume = sound_sane(volume, 0.0f, 1.0f);
    if (m_channel != -1) {
        Audio::setVolume(m_channel, channelVolume());
    }
}

void aMusic::Close() {
    // m_counted makes the user added in the constructor be removed once, though an explicit Close
    // is followed by the destructor's.
    if (!m_counted) {
        return;
    }
    Audio::streamClose(m_stream);
    m_stream = nullptr;
    m_channel = -1;
    m_data.reset();
    m_size = 0;
    m_counted = false;
    sound_removeUser();
}
