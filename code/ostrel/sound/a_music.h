#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {
struct AudioStream;
}

// One music stream: a whole file held in memory and decoded while it plays, always looping.
// Its calls come from the main thread and the music thread, under the music manager's lock.
class aMusic {
public:
    // Reads the whole file through the file layer.
    aMusic(const char* path, float volumeScale);
    // Takes a copy of a memory block; name is for the log.
    aMusic(const void* data, size_t size, const char* name, float volumeScale);
    ~aMusic();
    aMusic(const aMusic&) = delete;
    aMusic& operator=(const aMusic&) = delete;

    void Play();
    void Stop();
    void Pause(bool paused);
    void SetVolume(float volume);
    // Frees the stream and the file; the object then plays nothing.
    void Close();

    bool IsValid() const { return m_stream != nullptr; }
    int32_t GetChannel() const { return m_channel; }
    float GetVolume() const { return m_volume; }

private:
    void open(const char* name);
    int channelVolume() const;

    platform::AudioStream* m_stream = nullptr;
    int32_t m_channel = -1;
    float m_volume = 1.0f;
    float m_volumeScale = 1.0f;
    std::unique_ptr<uint8_t[]> m_data;  // the stream reads it in place
    size_t m_size = 0;
    bool m_counted = false;
};
