/*
 * Builds an ambient system's entries and plays them. CreateResLoadingLists matches each
 * description section to a sound-list line and queues that file. CreateSounds clones each loaded
 * sound, Play arms each entry's start delay, and Update moves each entry through waiting, playing
 * and pausing with random values. m_state (0 to 3) lets each call run only in its turn, and
 * Release brings 1, 2 or 3 back to 0. g_ambientSoundUses counts entries per file across all
 * systems, and UnloadUnusedSounds unloads the files whose count is zero.
 */
#include "sound/a_ambient_sound.h"

#include <vector>

#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_string.h"
#include "util/a_string_list.h"

// Shared by every system: each kept entry adds one, also when queueSound queued nothing because
// the sound was already there.
std::map<std::string, int32_t> g_ambientSoundUses;

namespace {

// The ranges of a key, or none (the default) when the key is absent.
void readRanges(const aOptionsFile& description, const char* key, float def, aValueRanges& ranges) {
    std::vector<std::string> texts;
    if (description.hasKey(key)) {
        description.getKeyList(key, texts);
    }
    ranges.Parse(texts, def);
}

}  // namespace

aAmbientSoundSystem::~aAmbientSoundSystem() {
    Release();
    m_entries.clear();
}

void aAmbientSoundSystem::CreateResLoadingLists(const char* descriptionPath, const char* listPath,
                                                aSoundManager* manager) {
    // Only an empty system reads lists; a second call does nothing until Release has run.
    if (m_state != 0) {
        return;
    }
    m_manager = manager;
    const std::string path = listPath ? listPath : "";
    // The folder part ends at the last separator, or at the colon of a root such as "ambients:".
    const size_t slash = path.find_last_of("/\\:");
    // For "sounds/room.lst" the folder is "sounds/"; a bare file name gives an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);

    aOptionsFile description(descriptionPath);
    aStringList list(listPath);

    // Each section gives at most one entry; one with no matching list line is logged and skipped.
    for (description.firstSection(); !description.isSectionEnd(); description.nextSection()) {
        aAmbientSoundEntry entry;
        entry.name = description.getSectionName();
        std::string line;
        for (const std::string& candidate : list.lines()) {
            const size_t dot = candidate.find('.');
            // A line matches when the text before its first dot is exactly the section name: for
            // section "wind", "wind.ogg 1" matches, "windy.ogg 1" and "wind2.ogg 1" do not.
            if (dot == std::string::npos || candidate.compare(0, dot, entry.name) != 0 || dot != entry.name.size()) {
                continue;
            }
            // A match also needs a blank after the dot, and the file name is the text before it; a
            // line without one is passed over, so a later line may still match.
            const size_t blank = candidate.find_first_of(" \t", dot);
            if (blank != std::string::npos) {
                line = candidate;
                entry.fileName = candidate.substr(0, blank);
                break;
            }
        }
        if (line.empty()) {
            log_printf("aAmbientSoundSystem::CreateResLoadingLists(). Sound '%s' not exist!", entry.name.c_str());
            continue;
        }
        queueSound(folder, line, entry.name, entry.fileName);
        ++g_ambientSoundUses[entry.fileName];

        readRanges(description, "volume", 1.0f, entry.volume);
        readRanges(description, "pan", 0.0f, entry.pan);
        readRanges(description, "pause", 0.0f, entry.pause);
        readRanges(description, "delay", 0.0f, entry.delay);
        entry.loop = description.hasKey("loop") && description.getKeyInt("loop") != 0;
        // Non-looping entries keep a play time of -1; only looping ones read "playtime" and
        // "fade", the others keep the fade of 0.1.
        entry.playTime.Parse({}, -1.0f);
        if (entry.loop) {
            readRanges(description, "playtime", -1.0f, entry.playTime);
            if (description.hasKey("fade")) {
                float fade = 0.0f;
                string_readFloat(description.getKey("fade").c_str(), fade);
                entry.fade = fade;
            }
        }
        m_entries.push_back(std::move(entry));
    }
    m_state = 1;
}

// Queued under the ambient list name unless the manager holds the sound or has queued it already.
void aAmbientSoundSystem::queueSound(const std::string& folder, const std::string& line, const std::string& name,
                                     const std::string& fileName) {
    if (m_manager == nullptr || m_manager->HasSound(name, LIST_NAME) || m_manager->IsInTask((folder + fileName).c_str())) {
        return;
    }
    m_manager->AddFileToTask(folder.c_str(), line.c_str(), LIST_NAME);
}

void aAmbientSoundSystem::CreateSounds() {
    if (m_state != 1) {
        return;
    }
    for (aAmbientSoundEntry& entry : m_entries) {
        // An entry whose sound is not loaded keeps a null clone; Update then only advances its
        // timer.
        aSound* sound = m_manager ? m_manager->GetSound(entry.name, LIST_NAME) : nullptr;
        entry.clone = sound ? m_manager->CloneSound(sound, 0) : nullptr;
    }
    m_state = 2;
}

void aAmbientSoundSystem::Play() {
    if (m_state != 2) {
        return;
    }
    for (aAmbientSoundEntry& entry : m_entries) {
        if (entry.clone) {
            entry.clone->stop();
        }
        entry.playing = false;
        entry.wait = entry.delay.Random();
        entry.timer = 0.0f;
    }
    m_state = 3;
}

void aAmbientSoundSystem::Update(float dt) {
    if (m_state != 3) {
        return;
    }
    for (aAmbientSoundEntry& e : m_entries) {
        e.timer += dt;
        if (e.clone == nullptr) {
            continue;
        }
        // Starting ends the wait: a looping entry starts silent and its wait becomes the play
        // time, so timer then counts how long it has played.
        if (!e.playing && e.timer >= e.wait) {
            e.playing = true;
            e.currentVolume = e.volume.Random();
            if (e.loop) {
                e.clone->play(true, 0.0f, e.pan.Random());  // starts silent and fades in
                e.wait = e.playTime.Random();
                e.timer = 0.0f;
            } else {
                e.clone->play(false, e.currentVolume, e.pan.Random());
            }
        }
        if (!e.playing) {
            continue;
        }
        // Envelope with fade f and play time t: up over f, full until t+f, down until 2f+t, then
        // stopped. With f 0.5 and t 4 it rises until 0.5 s, holds until 4.5 s, reaches 0 at 5 s
        // and stops; a negative t holds full volume after the fade-in.
        if (e.loop) {
            const float f = e.fade;
            const float t = e.wait;
            if (t < 0.0f) {
                e.clone->setVolume(e.timer < f ? e.currentVolume * e.timer / f : e.currentVolume);
            } else if (e.timer >= 2.0f * f + t) {
                e.clone->stop();
            } else if (e.timer < f) {
                e.clone->setVolume(e.currentVolume * e.timer / f);
            } else if (e.timer < t + f) {
                e.clone->setVolume(e.currentVolume);
            } else {
                e.clone->setVolume(e.currentVolume * (2.0f * f + t - e.timer) / f);
            }
        }
        // Once the clone has stopped (a one-shot that ended or a loop after its fade-out), the
        // entry waits a random pause counted from now.
        if (!e.clone->isPlaying()) {
            e.playing = false;
            e.wait = e.pause.Random();
            e.timer = 0.0f;
        }
    }
}

void aAmbientSoundSystem::Stop() {
    if (m_state != 3) {
        return;
    }
    for (aAmbientSoundEntry& entry : m_entries) {
        if (entry.clone) {
            entry.clone->stop();
        }
        entry.playing = false;
    }
    m_state = 2;
}

// Every entry gave its sound one use when it was queued; the release takes it back, in state 1 too.
void aAmbientSoundSystem::Release() {
    // Stop first takes a playing system to state 2, so it is released too; an empty one returns
    // here.
    Stop();
    if (m_state != 1 && m_state != 2) {
        return;
    }
    for (aAmbientSoundEntry& entry : m_entries) {
        if (entry.clone && m_manager) {
            m_manager->DeleteClone(entry.clone);
        }
        entry.clone = nullptr;
        const auto use = g_ambientSoundUses.find(entry.fileName);
        if (use != g_ambientSoundUses.end() && use->second > 0) {
            --use->second;
        }
    }
    m_entries.clear();
    m_state = 0;
}

void aAmbientSoundSystem::UnloadUnusedSounds(aSoundManager* manager) {
    // Each file with a count of 0 is unloaded from the ambient list and its key erased, also when
    // there is no manager.
    for (auto it = g_ambientSoundUses.begin(); it != g_ambientSoundUses.end();) {
        if (it->second != 0) {
            ++it;
            continue;
        }
        if (manager) {
            manager->UnloadFile(it->first.c_str(), LIST_NAME);
        }
        it = g_ambientSoundUses.erase(it);
    }
}
