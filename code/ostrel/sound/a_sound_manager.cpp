/*
 * Keeps loaded sound effects in a case-blind map from "name:list" keys to owned aSound objects.
 * Clones go in a second map, from each clone to a record of its source's name, list and
 * keepPlaying value. LoadFile and UnloadFile serve the list loading of aBaseManager, while
 * SetVolume, SetListVolume and StopAll walk both maps. m_lastSound and m_lastClone remember the
 * entry of the last lookup or clone, and each is reset to end before its entry is erased.
 */
#include "sound/a_sound_manager.h"

#include <cmath>

#include "sound/a_sound.h"
#include "util/a_string.h"
#include "util/a_log.h"

aSoundManager::~aSoundManager() {
    // Clones are deleted before the sounds, so each clone releases its reference on a shared
    // sample before the owner frees that sample.
    for (auto& [clone, record] : m_clones) {
        delete clone;
    }
    m_clones.clear();
    for (auto& [key, sound] : m_sounds) {
        delete sound;
    }
    m_sounds.clear();
}

// With no '.', the whole text is the name, so "door.wav 0.5" and "door" give the same key in a
// list.
std::string aSoundManager::MakeKey(const std::string& nameOrLine, const std::string& list) {
    // The name part of a list line or file name: the text before its first '.'.
    return ListKey(std::string_view(nameOrLine).substr(0, nameOrLine.find('.')), list);
}

void aSoundManager::SplitKey(const std::string& key, std::string& name, std::string& list) {
    // Splits at the first ':'; a key without one is all name, with an empty list.
    const size_t colon = key.find(':');
    if (colon == std::string::npos) {
        name = key;
        list.clear();
    } else {
        name = key.substr(0, colon);
        list = key.substr(colon + 1);
    }
}

std::string aSoundManager::ParseListLine(const char* text) {
    const std::string line = text ? text : "";
    const size_t dot = line.find('.');
    // The blank is looked for only after the first '.', so "door.wav 0.8" gives "door.wav". A line
    // with no '.', or no blank after it, is logged and gives an empty name.
    const size_t blank = dot == std::string::npos ? std::string::npos : line.find_first_of(" \t", dot);
    if (blank == std::string::npos) {
        log_puts(("aSoundManager: Error in line: " + line).c_str());
        return std::string();
    }
    return line.substr(0, blank);
}

void aSoundManager::LoadFile(const char* folderText, const char* lineText, const char* listText) {
    const std::string folder = folderText ? folderText : "";
    const std::string line = lineText ? lineText : "";
    const std::string list = listText ? listText : "";
    const size_t dot = line.find('.');
    const size_t blank = dot == std::string::npos ? std::string::npos : line.find_first_of(" \t", dot);
    // A line needs a value after the blanks: "door.wav" alone, or followed only by blanks, is
    // logged and loads nothing.
    const size_t value = blank == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", blank);
    if (value == std::string::npos) {
        log_printf("aSoundManager. Error in line: %s", line.c_str());
        return;
    }
    const std::string key = MakeKey(line, list);
    const std::string fileName = line.substr(0, blank);
    // Keys cut at the first '.', so "door.wav" and "door.ogg" in one list collide; the second is
    // logged and skipped, keeping the first sound.
    if (m_sounds.find(key) != m_sounds.end()) {
        log_printf("aSoundManager. Sound with name \"%s\" already loaded!", fileName.c_str());
        return;
    }
    float volume = 0.0f;
    // The volume starts at 0 and is whatever string_readFloat leaves in it; aSound clamps it to
    // 0..1.
    string_readFloat(line.c_str() + value, volume);
    m_sounds.emplace(key, new aSound((folder + fileName).c_str(), volume));
    NotifyLoaded(fileName.c_str());
}

bool aSoundManager::UnloadFile(const char* line, const char* list) {
    const auto it = m_sounds.find(MakeKey(line ? line : "", list ? list : ""));
    if (it == m_sounds.end()) {
        return false;
    }
    // Freeing the owner's sample stops its channels and those of its clones.
    delete it->second;
    // m_lastSound is reset before the erase so it never refers to a removed entry.
    if (m_lastSound == it) {
        m_lastSound = m_sounds.end();
    }
    m_sounds.erase(it);
    return true;
}

aSound* aSoundManager::GetSound(const std::string& name, const std::string& list) {
    const std::string key = MakeKey(name, list);
    m_lastSound = m_sounds.find(key);
    if (m_lastSound == m_sounds.end()) {
        log_printf("aSoundManager. Cannot find sound \"%s\"", key.c_str());
        return nullptr;
    }
    return m_lastSound->second;
}

aSound* aSoundManager::PlaySound(const std::string& name, const std::string& list, bool loop) {
    aSound* sound = GetSound(name, list);
    if (sound != nullptr) {
        sound->play(loop, -1.0f, -2.0f);
    }
    return sound;
}

bool aSoundManager::HasSound(const std::string& name, const std::string& list) {
    return m_sounds.find(MakeKey(name, list)) != m_sounds.end();
}

bool aSoundManager::FindSoundKey(const aSound* sound, std::string& name, std::string& list) {
    // A linear search by pointer, since the map is ordered by key; a hit also becomes m_lastSound.
    for (auto it = m_sounds.begin(); it != m_sounds.end(); ++it) {
        if (it->second == sound) {
            m_lastSound = it;
            SplitKey(it->first, name, list);
            return true;
        }
    }
    return false;
}

aSound* aSoundManager::CloneSound(aSound* sound, int32_t keepPlaying) {
    if (sound == nullptr) {
        log_puts("aSoundManager. Cannot clone NULL sound");
        return nullptr;
    }
    CloneRecord record;
    record.keepPlaying = keepPlaying;
    // A sound not found in the map is still cloned, with an empty name and list in its record, so
    // SetListVolume with an empty list reaches that clone.
    FindSoundKey(sound, record.name, record.list);
    auto* clone = new aSound(*sound);
    m_lastClone = m_clones.emplace(clone, std::move(record)).first;
    return clone;
}

bool aSoundManager::DeleteClone(aSound* clone) {
    if (clone == nullptr) {
        return false;
    }
    const auto it = m_clones.find(clone);
    if (it == m_clones.end()) {
        return false;
    }
    // Reset before the erase, as in UnloadFile.
    if (m_lastClone == it) {
        m_lastClone = m_clones.end();
    }
    m_clones.erase(it);
    delete clone;
    return true;
}

namespace {

// NaN (a damaged profile) is refused like any value outside 0..1.
bool validVolume(float volume) {
    // 0 and 1 themselves are valid; NaN fails every comparison, so it needs its own test.
    if (std::isnan(volume) || volume < 0.0f || volume > 1.0f) {
        log_printf("aSoundManager. Invalid volume value %f", static_cast<double>(volume));
        return false;
    }
    return true;
}

}  // namespace

void aSoundManager::SetVolume(float volume) {
    if (!validVolume(volume)) {
        return;
    }
    // Only the group volume changes; each sound's own volume is kept and still multiplies it.
    for (auto& [key, sound] : m_sounds) {
        sound->setGroupVolume(volume);
    }
    for (auto& [clone, record] : m_clones) {
        clone->setGroupVolume(volume);
    }
}

void aSoundManager::SetListVolume(float volume, const std::string& list) {
    if (!validVolume(volume)) {
        return;
    }
    std::string name;
    std::string keyList;
    for (auto& [key, sound] : m_sounds) {
        // A loaded sound's list comes from its key, while a clone uses the list recorded when it
        // was made.
        SplitKey(key, name, keyList);
        if (keyList == list) {
            sound->setGroupVolume(volume);
        }
    }
    for (auto& [clone, record] : m_clones) {
        if (record.list == list) {
            clone->setGroupVolume(volume);
        }
    }
}

void aSoundManager::StopAll() {
    for (auto& [key, sound] : m_sounds) {
        sound->stop();
    }
    for (auto& [clone, record] : m_clones) {
        // Only the low byte of keepPlaying counts: 1 keeps a clone playing, while 256 (low byte 0)
        // lets it stop like the loaded sounds.
        if ((record.keepPlaying & 0xFF) == 0) {
            clone->stop();
        }
    }
}
