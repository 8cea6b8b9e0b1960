#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "a_basemanager.h"
#include "util/a_critical_section.h"

class aApplication;
class aMusic;

// The game's music: streamed tracks, each with a volume, a state and a fade level, faded in and out
// over one second by a thread of its own that wakes every 20 ms. Every operation that reads or changes
// tracks holds the manager's lock (nested calls on one thread re-enter it); the music thread calls only
// Update. Lock order: this manager, then the sound layer.
class aMusicManager : public aBaseManager, public aCriticalSection {
public:
    enum TrackState : int32_t {
        STOPPED = 0,
        FADING_TO_STOP = 1,
        PAUSED = 2,
        FADING_TO_PAUSE = 3,
        PLAYING = 4,
        FADING_IN = 5,
    };

    // startThread false leaves the fades to the caller (tests call Update or ThreadPass themselves).
    explicit aMusicManager(bool startThread = true);
    ~aMusicManager() override;
    aMusicManager(const aMusicManager&) = delete;
    aMusicManager& operator=(const aMusicManager&) = delete;

    // The base's queueing, under the lock.
    void AddFileToTask(const char* folder, const char* line, const char* group) override;
    // The file-name part of a list line (after the last '/' or '\').
    std::string ParseListLine(const char* line) override;
    // Adds one track from folder + line under the list name, then tells the load callback.
    void LoadFile(const char* folder, const char* line, const char* list) override;
    bool AddMusic(const std::string& path, const std::string& list);
    // A track from a memory block (copied); path gives its name.
    bool AddMusic(const void* data, size_t size, const std::string& path, const std::string& list);
    // Removes a track by name. Removing the current track stops it and leaves no track current.
    bool UnloadFile(const char* name, const char* list) override;
    int16_t FindTrack(const std::string& name, const std::string& list);

    bool Play(const std::string& name, const std::string& list, bool fade);
    bool Stop(bool fade);
    bool Pause(bool fade);
    void ChangeMusic(const std::string& name, float volume, bool fadeOut, bool fadeIn, const std::string& list);
    bool SetTrackVolume(const std::string& name, float volume, const std::string& list);
    void SetVolume(float volume);
    // The current track's name and list; both empty when none is current.
    std::string GetCurrentMusic(std::string& list);
    // Advances the fades by dt seconds.
    void Update(float dt);
    // One pass of the music thread: Update(0.02) unless the application is paused.
    void ThreadPass();

    // Inspection.
    size_t GetTrackCount();
    int32_t GetTrackState(int16_t track);
    float GetFadeLevel(int16_t track);
    float GetTrackVolume(int16_t track);
    aMusic* GetTrackStream(int16_t track);
    int16_t GetCurrentTrack() const { return m_current; }

    static std::string TrackName(const std::string& path);

private:
    bool addTrack(aMusic* stream, const std::string& path, const std::string& list);
    void applyVolume(size_t track, float volume);
    void removeTrack(size_t track);
    void threadMain();
    static void onApplicationPaused(bool paused, void* user);

    std::vector<aMusic*> m_streams;
    std::vector<std::string> m_names;
    std::vector<std::string> m_lists;
    std::vector<int32_t> m_states;
    std::vector<float> m_volumes;
    std::vector<float> m_fades;
    float m_newTrackVolume = 1.0f;
    int16_t m_current = -1;

    std::thread m_thread;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_appPaused{false};
    aApplication* m_pauseSource = nullptr;
};
