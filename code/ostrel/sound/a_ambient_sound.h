#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "sound/a_value_ranges.h"

class aSound;
class aSoundManager;

// One sound of an ambient system, repeated for ever with random pauses, volumes and pans.
struct aAmbientSoundEntry {
    std::string name;      // the section name
    std::string fileName;  // with its extension, from the sound list
    aSound* clone = nullptr;
    bool loop = false;
    aValueRanges playTime;  // seconds; negative is for ever
    aValueRanges volume;
    aValueRanges pan;
    aValueRanges pause;
    aValueRanges delay;
    float fade = 0.1f;
    bool playing = false;
    float wait = 0.0f;   // how long the current phase lasts
    float timer = 0.0f;  // time spent in it
    float currentVolume = 0.0f;
};

// Uses of each ambient sound (by file name) by every ambient system, from the queueing of an entry
// to its release; a sound whose count is 0 may be unloaded.
extern std::map<std::string, int32_t> g_ambientSoundUses;

// The background atmosphere of a room or of the main menu, from an ambient description (one section
// per sound) and a sound list. States: 0 empty, 1 lists created, 2 sounds ready, 3 playing; every
// operation does nothing outside its starting state. Main thread only.
class aAmbientSoundSystem {
public:
    static constexpr const char* LIST_NAME = "~Ambients~";

    aAmbientSoundSystem() = default;
    virtual ~aAmbientSoundSystem();
    aAmbientSoundSystem(const aAmbientSoundSystem&) = delete;
    aAmbientSoundSystem& operator=(const aAmbientSoundSystem&) = delete;

    void CreateResLoadingLists(const char* descriptionPath, const char* listPath, aSoundManager* manager);
    void CreateSounds();
    void Play();
    void Update(float dt);
    void Stop();
    void Release();
    static void UnloadUnusedSounds(aSoundManager* manager);

    int32_t GetState() const { return m_state; }
    const std::list<aAmbientSoundEntry>& GetEntries() const { return m_entries; }

private:
    void queueSound(const std::string& folder, const std::string& line, const std::string& name,
                    const std::string& fileName);

    int32_t m_state = 0;
    aSoundManager* m_manager = nullptr;
    std::list<aAmbientSoundEntry> m_entries;
};
