/*
 * Keeps music tracks in six parallel vectors (stream, name, list, state, volume, fade level), one
 * index per track, with one current track. The constructor follows the application's pause notices
 * and may start threadMain, which every 20 ms has ThreadPass call Update with a 0.02 s step while
 * the application is not paused. Most calls take the manager's critical section, so calls from the
 * main thread and the worker thread run one at a time. Play, Stop and Pause set states; Update
 * moves fading states on and sets each fading stream's volume to fade level times track volume.
 */
#include "sound/a_music_manager.h"

#include <chrono>

#include "a_application.h"
#include "sound/a_music.h"
#include "util/a_log.h"

namespace {
// One step per 20 ms pass, so a full fade from 0 to 1 takes 50 passes, about one second.
constexpr float kThreadStep = 0.02f;
constexpr auto kThreadSleep = std::chrono::milliseconds(20);
}  // namespace

aMusicManager::aMusicManager(bool startThread) {
    if (g_application) {
        m_pauseSource = g_application;
        m_appPaused = g_application->isPaused();
        g_application->addPauseListener(&aMusicManager::onApplicationPaused, this);
    }
    if (startThread) {
        m_thread = std::thread(&aMusicManager::threadMain, this);
    }
}

aMusicManager::~aMusicManager() {
    {
        // m_stop is set under the wake mutex so the thread cannot miss the notice between checking
        // the predicate and waiting.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // The streams are freed only once the thread can no longer reach them.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // The listener is removed only if the same application is still the global one.
    if (m_pauseSource && m_pauseSource == g_application) {
        m_pauseSource->removePauseListener(&aMusicManager::onApplicationPaused, this);
    }
    for (size_t i = m_streams.size(); i-- > 0;) {
        m_streams[i]->Close();
        delete m_streams[i];
    }
    m_streams.clear();
}

void aMusicManager::onApplicationPaused(bool paused, void* user) {
    static_cast<aMusicManager*>(user)->m_appPaused = paused;
}

void aMusicManager::threadMain() {
    // The wake mutex is held only while waiting and released around each pass, so Update runs
    // without it.
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    while (!m_stop) {
        m_wake.wait_for(lock, kThreadSleep, [this] { return m_stop.load(); });
        if (m_stop) {
            break;
        }
        lock.unlock();
        ThreadPass();
        lock.lock();
    }
}

void aMusicManager::ThreadPass() {
    if (!m_appPaused) {
        Update(kThreadStep);
    }
}

// "music/Theme.ogg" gives "Theme"; "a.b.ogg" gives "a.b".
std::string aMusicManager::TrackName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.resize(dot);
    }
    return name;
}

void aMusicManager::AddFileToTask(const char* folder, const char* line, const char* group) {
    aCriticalSectionLock lock(*this);
    aBaseManager::AddFileToTask(folder, line, group);
}

std::string aMusicManager::ParseListLine(const char* text) {
    const std::string line = text ? text : "";
    const size_t slash = line.find_last_of("/\\");
    return slash == std::string::npos ? line : line.substr(slash + 1);
}

void aMusicManager::LoadFile(const char* folder, const char* line, const char* list) {
    aCriticalSectionLock lock(*this);
    // The path is folder plus line; NotifyLoaded runs whether or not the track turned out valid.
    AddMusic(std::string(folder ? folder : "") + (line ? line : ""), list ? list : "");
    NotifyLoaded(line ? line : "");
}

bool aMusicManager::AddMusic(const std::string& path, const std::string& list) {
    aCriticalSectionLock lock(*this);
    // m_newTrackVolume becomes both the stream's scale and the track's stored volume.
    return addTrack(new aMusic(path.c_str(), m_newTrackVolume), path, list);
}

bool aMusicManager::AddMusic(const void* data, size_t size, const std::string& path, const std::string& list) {
    aCriticalSectionLock lock(*this);
    return addTrack(new aMusic(data, size, path.c_str(), m_newTrackVolume), path, list);
}

// An invalid stream is closed and deleted here; a valid one is appended to all six vectors,
// stopped with fade level 0.
bool aMusicManager::addTrack(aMusic* stream, const std::string& path, const std::string& list) {
    if (!stream->IsValid()) {
        stream->Close();
        delete stream;
        log_printf("aMusicManager. Music with name \"%s\" is invalid!", path.c_str());
        return false;
    }
    m_streams.push_back(stream);
    m_names.push_back(TrackName(path));
    m_lists.push_back(list);
    m_states.push_back(STOPPED);
    m_volumes.push_back(m_newTrackVolume);
    m_fades.push_back(0.0f);
    return true;
}

int16_t aMusicManager::FindTrack(const std::string& name, const std::string& list) {
    // Linear search for the first match; it stops at 32767 because the index is int16_t. Names are
    // stored without folder or extension.
    for (size_t i = 0; i < m_names.size() && i < 32767; ++i) {
        if (m_lists[i] == list && m_names[i] == name) {
            return static_cast<int16_t>(i);
        }
    }
    return -1;
}

void aMusicManager::removeTrack(size_t track) {
    m_streams[track]->Close();
    delete m_streams[track];
    m_streams.erase(m_streams.begin() + static_cast<ptrdiff_t>(track));
    m_names.erase(m_names.begin() + static_cast<ptrdiff_t>(track));
    m_lists.erase(m_lists.begin() + static_cast<ptrdiff_t>(track));
    m_states.erase(m_states.begin() + static_cast<ptrdiff_t>(track));
    m_volumes.erase(m_volumes.begin() + static_cast<ptrdiff_t>(track));
    m_fades.erase(m_fades.begin() + static_cast<ptrdiff_t>(track));
}

bool aMusicManager::UnloadFile(const char* name, const char* list) {
    aCriticalSectionLock lock(*this);
    const int16_t track = FindTrack(name ? name : "", list ? list : "");
    if (track < 0) {
        return false;
    }
    // Keep the current index on the same track: the current one goes away, earlier ones shift it.
    if (track == m_current) {
        // With current 5, removing track 2 makes it 4.
        m_current = -1;
    } else if (m_current > track) {
        --m_current;
    }
    removeTrack(static_cast<size_t>(track));
    return true;
}

// When a track fades in or out to stop, a lower volume acts at once and a higher one waits for the
// next update; otherwise the stream takes it at once. The stored value is not clamped.
void aMusicManager::applyVolume(size_t track, float volume) {
    const int32_t state = m_states[track];
    if (state == FADING_IN || state == FADING_TO_STOP) {
        if (volume < m_volumes[track]) {
            m_streams[track]->SetVolume(volume);
        }
    } else {
        m_streams[track]->SetVolume(volume);
    }
    m_volumes[track] = volume;
}

// Play leaves the previous current track alone (ChangeMusic stops it). A fade from stopped or
// paused restarts at level 0; from a fade-out it rises from the level reached, so a stop fade at
// 0.4 turns into a fade-in from 0.4.
bool aMusicManager::Play(const std::string& name, const std::string& list, bool fade) {
    aCriticalSectionLock lock(*this);
    const int16_t track = FindTrack(name, list);
    if (track < 0) {
        return false;
    }
    const size_t t = static_cast<size_t>(track);
    const int32_t state = m_states[t];
    if (state == PLAYING || state == FADING_IN) {
        return true;
    }
    if (!fade) {
        m_streams[t]->SetVolume(m_volumes[t]);
    } else if (state != FADING_TO_STOP && state != FADING_TO_PAUSE) {
        m_fades[t] = 0.0f;
        m_streams[t]->SetVolume(0.0f);
    }
    // A stopped stream restarts and a paused one resumes; a fading one is still running and needs
    // neither.
    if (state == STOPPED) {
        m_streams[t]->Play();
    } else if (state == PAUSED) {
        m_streams[t]->Pause(false);
    }
    m_states[t] = fade ? FADING_IN : PLAYING;
    m_current = track;
    return true;
}

bool aMusicManager::Stop(bool fade) {
    aCriticalSectionLock lock(*this);
    if (m_current < 0) {
        return false;
    }
    const size_t t = static_cast<size_t>(m_current);
    // A fade from playing starts at level 1, one already fading goes down from its level, and a
    // paused track stops at once. m_current clears at once, so the fade-out runs while another
    // track may become current.
    if (fade && m_states[t] != PAUSED) {
        if (m_states[t] == PLAYING) {
            m_fades[t] = 1.0f;
        }
        m_states[t] = FADING_TO_STOP;
    } else {
        m_states[t] = STOPPED;
        m_streams[t]->Stop();
    }
    m_current = -1;
    return true;
}

bool aMusicManager::Pause(bool fade) {
    aCriticalSectionLock lock(*this);
    if (m_current < 0) {
        return false;
    }
    const size_t t = static_cast<size_t>(m_current);
    const int32_t state = m_states[t];
    // A track fading to stop cannot be paused; a pause without fade also cuts short a running fade
    // to pause.
    if (state == FADING_TO_STOP) {
        return false;
    }
    if (state == PAUSED || (state == FADING_TO_PAUSE && fade)) {
        return true;
    }
    if (fade) {
        if (state == PLAYING) {
            m_fades[t] = 1.0f;
        }
        m_states[t] = FADING_TO_PAUSE;
        return true;
    }
    m_states[t] = PAUSED;
    m_streams[t]->Pause(true);
    return true;
}

// Nothing happens when that track is already current, not even a volume change. An unknown name
// still stops the current track.
void aMusicManager::ChangeMusic(const std::string& name, float volume, bool fadeOut, bool fadeIn, const std::string& list) {
    aCriticalSectionLock lock(*this);
    if (m_current >= 0 && m_names[static_cast<size_t>(m_current)] == name &&
        m_lists[static_cast<size_t>(m_current)] == list) {
        return;
    }
    if (m_current >= 0) {
        Stop(fadeOut);
    }
    SetTrackVolume(name, volume, list);
    Play(name, list, fadeIn);
}

bool aMusicManager::SetTrackVolume(const std::string& name, float volume, const std::string& list) {
    aCriticalSectionLock lock(*this);
    const int16_t track = FindTrack(name, list);
    if (track < 0) {
        return false;
    }
    applyVolume(static_cast<size_t>(track), volume);
    return true;
}

void aMusicManager::SetVolume(float volume) {
    aCriticalSectionLock lock(*this);
    for (size_t t = 0; t < m_streams.size(); ++t) {
        applyVolume(t, volume);
    }
}

std::string aMusicManager::GetCurrentMusic(std::string& list) {
    // Takes no lock; m_current is copied once and checked against m_names, giving empty name and
    // list when there is none.
    const int16_t current = m_current;
    if (current < 0 || static_cast<size_t>(current) >= m_names.size()) {
        list.clear();
        return std::string();
    }
    list = m_lists[static_cast<size_t>(current)];
    return m_names[static_cast<size_t>(current)];
}

void aMusicManager::Update(float dt) {
    aCriticalSectionLock lock(*this);
    for (size_t t = 0; t < m_streams.size(); ++t) {
        switch (m_states[t]) {
            case FADING_IN:
                m_fades[t] += dt;
                if (m_fades[t] >= 1.0f) {
                    m_fades[t] = 1.0f;
                    m_states[t] = PLAYING;
                }
                break;
            case FADING_TO_STOP:
                m_fades[t] -= dt;
                if (m_fades[t] <= 0.0f) {
                    m_fades[t] = 0.0f;
                    m_states[t] = STOPPED;
                    m_streams[t]->Stop();
                }
                break;
            case FADING_TO_PAUSE:
                m_fades[t] -= dt;
                if (m_fades[t] <= 0.0f) {
                    m_fades[t] = 0.0f;
                    m_states[t] = PAUSED;
                    m_streams[t]->Pause(true);
                }
                break;
            default:
                continue;
        }
        // When a fade has just ended this sets the full track volume or silence.
        m_streams[t]->SetVolume(m_fades[t] * m_volumes[t]);
    }
}

size_t aMusicManager::GetTrackCount() {
    aCriticalSectionLock lock(*this);
    return m_streams.size();
}

// This and the getters below give neutral values (-1, 0, null) for an index out of range.
int32_t aMusicManager::GetTrackState(int16_t track) {
    aCriticalSectionLock lock(*this);
    return track >= 0 && static_cast<size_t>(track) < m_states.size() ? m_states[static_cast<size_t>(track)] : -1;
}

float aMusicManager::GetFadeLevel(int16_t track) {
    aCriticalSectionLock lock(*this);
    return track >= 0 && static_cast<size_t>(track) < m_fades.size() ? m_fades[static_cast<size_t>(track)] : 0.0f;
}

float aMusicManager::GetTrackVolume(int16_t track) {
    aCriticalSectionLock lock(*this);
    return track >= 0 && static_cast<size_t>(track) < m_volumes.size() ? m_volumes[static_cast<size_t>(track)] : 0.0f;
}

aMusic* aMusicManager::GetTrackStream(int16_t track) {
    aCriticalSectionLock lock(*this);
    return track >= 0 && static_cast<size_t>(track) < m_streams.size() ? m_streams[static_cast<size_t>(track)] : nullptr;
}
