/*
 * Tests aSoundManager against WAV files written into a temporary folder, with output None. Each
 * test writes four silent files, clears the file disk cache and captures the log before reading
 * sound-list lines through LoadFile. The tests cover how a list line becomes a name and volume,
 * and lookup that ignores case in names and list names. They also check clones and their list
 * membership, StopAll, list and global volumes with their range checks, unloading a sound while
 * its clone plays, and PlaySound.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/pf_audio.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "sound_fixtures.h"
#include "temp_dir.h"
#include "util/a_file.h"
#include "util/a_file_server.h"
#include "util/a_log.h"

using platform::Audio;
using platform::AudioOutput;
using soundtest::OutputScope;

namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = dir.folder();
        // Click.Wav is looked up later as "click", which checks that case is ignored. a.b.wav is
        // found under "a", so the name stops at the first dot.
        for (const char* name : {"Click.Wav", "a.b.wav", "tick.wav", "door_open.wav"}) {
            // a.b.wav lasts 0.25 s and the others 1 s, so a length in ListLines shows which file
            // was loaded.
            const std::vector<uint8_t> bytes = soundtest::wavSilence(name[0] == 'a' ? 0.25 : 1.0);
            std::ofstream(folder + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                static_cast<std::streamsize>(bytes.size()));
        }
        // Drops cached file reads so each test reads the files just written in its own folder.
        file_forgetDiskCache();
        log_setCapture(&log);
    }
    void TearDown() override {
        // The manager is destroyed while capture is still on, so any log lines from its teardown
        // still land in log.
        manager.reset();
        log_setCapture(nullptr);
        file_forgetDiskCache();
    }
    bool logged(const std::string& line) const { return log.find(line) != std::string::npos; }

    OutputScope scope{AudioOutput::None};
    TempDir dir;
    std::string folder;
    std::string log;
    // Built with each fixture, so every test starts from an empty manager.
    std::unique_ptr<aSoundManager> manager = std::make_unique<aSoundManager>();
};

}  // namespace

TEST_F(SoundManagerTest, ListLines) {
    const struct {
        const char* line;
        const char* name;    // the name it is found under, null when the line is an error
        float volume;
        float length;
    } rows[] = {
        {"Click.Wav 1", "click", 1.0f, 1.0f},
        {"a.b.wav 0.5", "a", 0.5f, 0.25f},
        {"tick.wav 0.25x", "TICK", 0.25f, 1.0f},
        {"door_open.wav", nullptr, 0, 0},
        {"door_open.wav   ", nullptr, 0, 0},
        {"noextension 1", nullptr, 0, 0},
    };
    // Each line is a file name, a space and a volume. A missing volume, even with trailing spaces,
    // and a name with no extension are logged as errors. Text after the number, as in "0.25x", is
    // accepted.
    for (const auto& r : rows) {
        log.clear();
        // An empty list name loads the sound without a list.
        manager->LoadFile(folder.c_str(), r.line, "");
        if (r.name == nullptr) {
            EXPECT_TRUE(logged(std::string("aSoundManager. Error in line: ") + r.line)) << r.line;
            continue;
        }
        // Lookup ignores case: "TICK" finds tick.wav.
        aSound* sound = manager->GetSound(r.name, "");
        ASSERT_NE(sound, nullptr) << r.line;
        EXPECT_EQ(sound->getVolume(), r.volume) << r.line;
        EXPECT_FLOAT_EQ(sound->getLength(), r.length) << r.line;
    }
    // Only the three good lines loaded a sound.
    EXPECT_EQ(manager->GetSoundCount(), 3u);
    EXPECT_FALSE(manager->HasSound("door_open", ""));

    log.clear();
    // click.wav differs from the loaded Click.Wav only in case, so it counts as a duplicate. The
    // first load keeps its volume 1.
    manager->LoadFile(folder.c_str(), "click.wav 0.3", "");
    EXPECT_TRUE(logged("aSoundManager. Sound with name \"click.wav\" already loaded!"));
    EXPECT_EQ(manager->GetSound("click", "")->getVolume(), 1.0f);

    // The same file under a list is another sound.
    manager->LoadFile(folder.c_str(), "door_open.wav 0.7", "Room12");
    // The list name is matched regardless of case too.
    EXPECT_TRUE(manager->HasSound("door_open", "room12"));
    std::string name;
    std::string list;
    // FindSoundKey returns the name without its extension and the list as it was written at load
    // time, "Room12".
    EXPECT_TRUE(manager->FindSoundKey(manager->GetSound("door_open", "Room12"), name, list));
    EXPECT_EQ(name, "door_open");
    EXPECT_EQ(list, "Room12");
    // The sound was loaded only under Room12, so lookup with the empty list fails and logs.
    EXPECT_EQ(manager->GetSound("door_open", ""), nullptr);
    EXPECT_TRUE(logged("aSoundManager. Cannot find sound \"door_open\""));

    // ParseListLine returns the file name of a good line. For a bad line it returns an empty
    // string and logs.
    EXPECT_EQ(manager->ParseListLine("a.b.wav 0.5"), "a.b.wav");
    log.clear();
    EXPECT_EQ(manager->ParseListLine("click.wav"), "");
    EXPECT_TRUE(logged("aSoundManager: Error in line: click.wav"));
}

TEST_F(SoundManagerTest, ClonesStopAllAndGroupVolumes) {
    manager->LoadFile(folder.c_str(), "Click.Wav 1", "gui");
    manager->LoadFile(folder.c_str(), "tick.wav 1", "room");
    aSound* click = manager->GetSound("click", "gui");
    aSound* guiClone = manager->CloneSound(click, 0x101);  // only the low byte counts: 1
    // The byte given to CloneSound decides what StopAll does to the clone. Low byte 1 keeps
    // guiClone playing, while 0x100 (low byte 0) and 0 let StopAll stop theirs.
    aSound* roomClone = manager->CloneSound(manager->GetSound("tick", "room"), 0x100);
    // A clone of a clone is expected to belong to no list, as the group volume check below shows.
    aSound* cloneOfClone = manager->CloneSound(guiClone, 0);
    EXPECT_EQ(manager->GetCloneCount(), 3u);

    for (aSound* s : {click, guiClone, roomClone, cloneOfClone}) {
        s->play(true);
    }
    manager->StopAll();
    EXPECT_FALSE(click->isPlaying());
    EXPECT_TRUE(guiClone->isPlaying()) << "kept playing";
    EXPECT_FALSE(roomClone->isPlaying());
    EXPECT_FALSE(cloneOfClone->isPlaying());

    // Only members of gui change: click and its direct clone. 0.5 × 255 = 127.5 reaches the layer
    // as 127.
    manager->SetListVolume(0.5f, "gui");
    EXPECT_EQ(click->getGroupVolume(), 0.5f);
    EXPECT_EQ(guiClone->getGroupVolume(), 0.5f);
    EXPECT_EQ(roomClone->getGroupVolume(), 1.0f);
    EXPECT_EQ(cloneOfClone->getGroupVolume(), 1.0f) << "a clone of a clone has no list";
    EXPECT_EQ(Audio::getVolume(guiClone->getChannel()), 127);

    // Values above 1, below 0 and NaN are refused by both setters, which log and leave the earlier
    // 0.5 in place.
    for (float bad : {1.5f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) {
        log.clear();
        manager->SetVolume(bad);
        manager->SetListVolume(bad, "gui");
        EXPECT_TRUE(logged("aSoundManager. Invalid volume value")) << bad;
        EXPECT_EQ(click->getGroupVolume(), 0.5f) << bad;
    }
    // The global volume reaches every sound and clone, with or without a list, and replaces their
    // group volume.
    manager->SetVolume(0.25f);
    for (aSound* s : {click, guiClone, roomClone, cloneOfClone}) {
        EXPECT_EQ(s->getGroupVolume(), 0.25f);
    }

    log.clear();
    EXPECT_EQ(manager->CloneSound(nullptr, 0), nullptr);
    EXPECT_TRUE(logged("aSoundManager. Cannot clone NULL sound"));
    // DeleteClone refuses null and a loaded sound that is not a clone. A real clone can be deleted
    // only once.
    EXPECT_FALSE(manager->DeleteClone(nullptr));
    EXPECT_FALSE(manager->DeleteClone(click));
    EXPECT_TRUE(manager->DeleteClone(cloneOfClone));
    EXPECT_FALSE(manager->DeleteClone(cloneOfClone));
}

TEST_F(SoundManagerTest, UnloadingASoundWhileItsCloneSoundsIsSafe) {
    manager->LoadFile(folder.c_str(), "Click.Wav 1", "Room");
    aSound* clone = manager->CloneSound(manager->GetSound("click", "Room"), 0);
    clone->play(true);
    ASSERT_TRUE(clone->isPlaying());

    // Unloading by the list line frees the sample while the clone is still playing on it.
    EXPECT_TRUE(manager->UnloadFile("Click.Wav 1", "Room"));
    EXPECT_FALSE(manager->UnloadFile("click", "Room"));
    EXPECT_FALSE(clone->isPlaying()) << "freeing the sample silenced its clone";
    clone->play(true);
    EXPECT_FALSE(clone->isPlaying()) << "a clone of a freed sample plays nothing";
    EXPECT_EQ(Audio::channelsPlaying(), 0);
    // Once the clone is deleted no sound holds a sample, so the count is 0.
    EXPECT_TRUE(manager->DeleteClone(clone));
    EXPECT_EQ(g_soundSampleCount, 0);
}

TEST_F(SoundManagerTest, PlaySoundPlaysTheNamedSoundAtItsOwnVolumeAndPan) {
    manager->LoadFile(folder.c_str(), "Click.Wav 0.5", "gui");
    aSound* click = manager->GetSound("click", "gui");
    ASSERT_NE(click, nullptr);
    // Pan and volume 0.5 are set before PlaySound, to check that playing keeps the sound's own
    // values.
    click->setPan(-0.25f);
    for (bool loop : {true, false}) {
        EXPECT_EQ(manager->PlaySound("click", "gui", loop), click);
        EXPECT_TRUE(click->isPlaying());
        EXPECT_EQ(click->isLooped(), loop);
        EXPECT_EQ(click->getVolume(), 0.5f);
        EXPECT_EQ(click->getPan(), -0.25f);
        click->stop();
    }
    log.clear();
    // The sound is loaded under gui only, so the empty list gives null and a log line.
    EXPECT_EQ(manager->PlaySound("click", "", false), nullptr);
    EXPECT_TRUE(logged("aSoundManager. Cannot find sound"));
}
