#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "a_basemanager.h"
#include "util/a_string_less.h"

class aSound;

// The sound effects of the game, loaded from "_sounds.list" files. Each sound lives under a key made
// of its name (the list line before its first '.') and its list ("name:list", without regard to
// case), loaded from list files or load tasks (aBaseManager). Clones are independent voices of loaded sounds that the manager keeps too, so that group
// volumes and StopAll reach them. Main thread only.
class aSoundManager : public aBaseManager {
public:
    aSoundManager() = default;
    ~aSoundManager() override;
    aSoundManager(const aSoundManager&) = delete;
    aSoundManager& operator=(const aSoundManager&) = delete;

    // The file name of a list line: the text up to the first blank after the first '.'.
    std::string ParseListLine(const char* line) override;
    // Loads one sound of a list line ("file.ext volume") from folder.
    void LoadFile(const char* folder, const char* line, const char* list) override;
    // Destroys the sound of a line or file name (its key); true when it was loaded. Every channel
    // playing its sample stops, and clones of it fall silent.
    bool UnloadFile(const char* line, const char* list) override;

    aSound* GetSound(const std::string& name, const std::string& list);
    bool HasSound(const std::string& name, const std::string& list);
    // GetSound, then play it at its own volume and pan; null (logged) when there is no such sound.
    aSound* PlaySound(const std::string& name, const std::string& list, bool loop);
    bool FindSoundKey(const aSound* sound, std::string& name, std::string& list);
    aSound* CloneSound(aSound* sound, int32_t keepPlaying);
    bool DeleteClone(aSound* clone);
    void SetVolume(float volume);
    void SetListVolume(float volume, const std::string& list);
    void StopAll();

    static std::string MakeKey(const std::string& nameOrLine, const std::string& list);
    static void SplitKey(const std::string& key, std::string& name, std::string& list);

    size_t GetSoundCount() const { return m_sounds.size(); }
    size_t GetCloneCount() const { return m_clones.size(); }

private:
    struct CloneRecord {
        int32_t keepPlaying = 0;
        std::string name;
        std::string list;
    };
    using SoundMap = std::map<std::string, aSound*, aCaselessLess>;
    using CloneMap = std::map<aSound*, CloneRecord>;

    SoundMap m_sounds;
    SoundMap::iterator m_lastSound = m_sounds.end();
    CloneMap m_clones;
    CloneMap::iterator m_lastClone = m_clones.end();
};
