/*
 * Tests the ambient sound system and the value ranges it draws from. A fixture writes silent WAV
 * files and a sound list into a temporary folder. It queues systems described by INI text on a
 * shared sound manager, runs the manager's loading task, then steps the audio clock and each
 * system together. The tests expect state 0 with no lists, 1 once lists are made, 2 once sounds
 * are made and 3 after Play, and check that calls made in the wrong state leave the state alone. A
 * global per-file use count, g_ambientSoundUses, is shared by all systems and cleared around every
 * test so counts cannot leak between tests.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/pf_audio.h"
#include "sound/a_ambient_sound.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"
#include "sound/a_value_ranges.h"
#include "sound_fixtures.h"
#include "temp_dir.h"
#include "util/a_file.h"
#include "util/a_file_server.h"
#include "util/a_log.h"
#include "util/a_random.h"

using platform::AudioOutput;
using soundtest::OutputScope;

namespace {

class AmbientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Seeding fixes the random draws, such as a section's volume, so values repeat from run to
        // run.
        a_srand(1234);
        g_ambientSoundUses.clear();
        // Wind lasts 20 seconds, so a looped envelope never reaches the file's end. Drip lasts one
        // second, so four 0.25 s steps end it.
        writeBytes("wind.wav", soundtest::wavSilence(20.0));
        writeBytes("drip.wav", soundtest::wavSilence(1.0));
        // Sections name listed sounds without the extension, as [wind] and [drip]. A section
        // naming no listed sound is logged and skipped.
        writeText("_sounds.list", "wind.wav 1\ndrip.wav 0.5\nWind2.wav\n");
        // Log lines are captured into the log string so tests can search it for expected messages.
        log_setCapture(&log);
    }
    void TearDown() override {
        // Systems are cleared before the manager they were queued on is reset.
        systems.clear();
        manager.reset();
        g_ambientSoundUses.clear();
        log_setCapture(nullptr);
        // Cached disk lookups are dropped so the next test's temporary folder is read afresh.
        file_forgetDiskCache();
    }
    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir.folder() + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Each write drops the file layer's disk cache so a file written after an earlier lookup
        // is seen by the next read.
        file_forgetDiskCache();
    }
    void writeText(const std::string& name, const std::string& text) {
        std::ofstream(dir.folder() + name, std::ios::binary) << text;
        file_forgetDiskCache();
    }
    // A system with its lists made (state 1): its sounds are queued on the manager.
    aAmbientSoundSystem& queue(const std::string& description) {
        writeText("ambient.ini", description);
        systems.push_back(std::make_unique<aAmbientSoundSystem>());
        // Reading the description and the list only queues the named sounds on the manager's task.
        // They load when loadAll runs the task.
        systems.back()->CreateResLoadingLists((dir.folder() + "ambient.ini").c_str(),
                                              (dir.folder() + "_sounds.list").c_str(), manager.get());
        return *systems.back();
    }
    // Runs the loading task and makes the sounds of every system.
    void loadAll() {
        // CreateSounds needs the sounds the task loads, so the task must run first.
        manager->ExecuteTask();
        for (auto& system : systems) {
            system->CreateSounds();
        }
    }
    aAmbientSoundSystem& make(const std::string& description) {
        aAmbientSoundSystem& system = queue(description);
        loadAll();
        return system;
    }
    static const aAmbientSoundEntry& entry(const aAmbientSoundSystem& system, size_t index = 0) {
        // Index counts from the first entry, which is walked with an iterator.
        auto it = system.GetEntries().begin();
        std::advance(it, index);
        return *it;
    }
    // Moves the clock and the system on together, in steps of dt.
    void run(aAmbientSoundSystem& system, float seconds, float dt = 0.25f) {
        // With dt 0.25 every time used here is an exact binary fraction, so run(system, 1.0f) is
        // exactly four steps and the timers compare exactly.
        for (float t = 0.0f; t < seconds; t += dt) {
            scope.advance(dt);
            system.Update(dt);
        }
    }

    // No audio device is opened. run() moves this scope's clock so played sounds advance and reach
    // their end.
    OutputScope scope{AudioOutput::None};
    TempDir dir;
    std::string log;
    std::unique_ptr<aSoundManager> manager = std::make_unique<aSoundManager>();
    std::vector<std::unique_ptr<aAmbientSoundSystem>> systems;
};

}  // namespace

TEST(ValueRanges, ParseAndDraw) {
    std::string log;
    log_setCapture(&log);
    aValueRanges ranges;
    // 7 is the default. "x3" and "nan" are rejected with a log line, "5" becomes the point range
    // 5/5, and "+0.5/ 0.75" is accepted with its sign and the space.
    ranges.Parse({"1/2", "5", "x3", "+0.5/ 0.75", "nan"}, 7.0f);
    log_setCapture(nullptr);
    ASSERT_EQ(ranges.GetRanges().size(), 3u);
    EXPECT_EQ(ranges.GetRanges()[0], std::make_pair(1.0f, 2.0f));
    EXPECT_EQ(ranges.GetRanges()[1], std::make_pair(5.0f, 5.0f));
    EXPECT_EQ(ranges.GetRanges()[2], std::make_pair(0.5f, 0.75f));
    EXPECT_NE(log.find("aValueRanges. Value is not a number: x3"), std::string::npos);
    EXPECT_NE(log.find("aValueRanges. Value is not a number: nan"), std::string::npos);

    // The range is drawn first, then the value inside it, both from the 15-bit generator.
    a_srand(99);
    const int pick = a_rand();
    const int inside = a_rand();
    a_srand(99);
    // A pick of 7, for example, gives index 7 % 3 = 1, the range 5/5, whose value is 5 whatever
    // inside is.
    const auto& [lo, hi] = ranges.GetRanges()[static_cast<size_t>(pick) % 3];
    EXPECT_FLOAT_EQ(ranges.Random(), lo + static_cast<float>(inside) * (hi - lo) / 32767.0f);
    // Every draw lies in one of the three parsed ranges and never at the default 7.
    for (int i = 0; i < 200; ++i) {
        const float v = ranges.Random();
        EXPECT_TRUE((v >= 1.0f && v <= 2.0f) || v == 5.0f || (v >= 0.5f && v <= 0.75f)) << v;
    }

    aValueRanges empty;
    // With no ranges parsed, Random returns the default given to Parse.
    empty.Parse({}, -1.0f);
    EXPECT_EQ(empty.Random(), -1.0f);
}

TEST_F(AmbientTest, SectionWithoutKeysPlaysAtOnceAndAgainAfterEachEnd) {
    // A section with no keys plays at full volume, centred, and restarts from its start on the
    // first update after it ends.
    aAmbientSoundSystem& system = make("[drip]\n");
    ASSERT_EQ(system.GetState(), 2);
    const aAmbientSoundEntry& drip = entry(system);
    ASSERT_NE(drip.clone, nullptr);
    system.Play();
    system.Update(0.0f);
    EXPECT_TRUE(drip.clone->isPlaying());
    EXPECT_EQ(drip.clone->getVolume(), 1.0f);
    EXPECT_EQ(drip.clone->getPan(), 0.0f);
    run(system, 1.0f);  // the one-second drip ends
    EXPECT_FALSE(drip.playing);
    system.Update(0.0f);  // and with no pause starts again on the next update
    EXPECT_TRUE(drip.playing);
    EXPECT_TRUE(drip.clone->isPlaying());
    // A position near zero shows a restart from the beginning, not a resume.
    EXPECT_NEAR(drip.clone->getPosition(), 0.0f, 1e-3f);
}

TEST_F(AmbientTest, PauseWaitsExactlyItsTime) {
    aAmbientSoundSystem& system = make("[drip]\npause = 3\n");
    const aAmbientSoundEntry& drip = entry(system);
    system.Play();
    system.Update(0.0f);
    // After the drip ends, wait holds the 3-second pause. Eleven 0.25 s steps later it is still
    // silent, and the twelfth step starts it.
    run(system, 1.0f);  // ended: the pause begins
    EXPECT_FALSE(drip.playing);
    EXPECT_EQ(drip.wait, 3.0f);
    run(system, 2.75f);
    EXPECT_FALSE(drip.clone->isPlaying());
    run(system, 0.25f);
    EXPECT_TRUE(drip.clone->isPlaying());
}

TEST_F(AmbientTest, LoopEnvelope) {
    // The volume is drawn once from 0.4..0.7 into currentVolume. The clone's volume is that value
    // times an envelope that rises over fade (1.5 s), holds for playtime (5 s) and falls over
    // fade.
    aAmbientSoundSystem& system = make("[wind]\nloop = 1\nvolume = 0.4/0.7\nplaytime = 5\nfade = 1.5\n");
    const aAmbientSoundEntry& wind = entry(system);
    system.Play();
    run(system, 0.25f);  // starts (silent), the timer counts from here
    const float v = wind.currentVolume;
    EXPECT_GE(v, 0.4f);
    EXPECT_LE(v, 0.7f);
    EXPECT_EQ(wind.wait, 5.0f);
    EXPECT_TRUE(wind.clone->isLooped());
    const struct {
        float timer;
        float volume;
    } rows[] = {{0.75f, 0.5f}, {3.0f, 1.0f}, {7.25f, 0.5f}};
    for (const auto& r : rows) {
        // Steps from the current timer to the row's timer, so each row needs only the difference.
        run(system, r.timer - wind.timer);
        ASSERT_EQ(wind.timer, r.timer);
        EXPECT_FLOAT_EQ(wind.clone->getVolume(), r.volume * v) << r.timer;
        EXPECT_TRUE(wind.clone->isPlaying()) << r.timer;
    }
    run(system, 0.5f);  // 7.75
    EXPECT_TRUE(wind.clone->isPlaying());
    run(system, 0.25f);  // 8 = 2 × 1.5 + 5
    EXPECT_FALSE(wind.clone->isPlaying());
    EXPECT_FALSE(wind.playing);
}

TEST_F(AmbientTest, SharedSoundsAreCountedAndUnloadedWhenUnused) {
    aAmbientSoundSystem& a = queue("[wind]\nloop = 1\n[missing]\n[drip]\n");
    // "missing" names no listed sound, so it is logged and left out, leaving two entries.
    EXPECT_NE(log.find("aAmbientSoundSystem::CreateResLoadingLists(). Sound 'missing' not exist!"), std::string::npos);
    EXPECT_EQ(a.GetEntries().size(), 2u);
    aAmbientSoundSystem& b = queue("[wind]\nloop = 1\n");
    // The second system's wind is already queued, so the task still holds two sounds.
    EXPECT_EQ(manager->GetTask().size(), 2u) << "wind is queued once";
    EXPECT_EQ(log.find("Iterative adding"), std::string::npos);
    loadAll();
    EXPECT_EQ(manager->GetSoundCount(), 2u);
    ASSERT_EQ(b.GetState(), 2);
    EXPECT_NE(b.GetEntries().front().clone, nullptr);
    // Each system that uses wind adds one to its count.
    EXPECT_EQ(g_ambientSoundUses["wind.wav"], 2);
    a.Play();
    b.Play();
    run(a, 0.5f);

    // A system released before its sounds were made gives its uses back too.
    auto early = std::make_unique<aAmbientSoundSystem>();
    // This reuses the last ambient.ini, which is b's description with wind only, so only wind's
    // count rises.
    early->CreateResLoadingLists((dir.folder() + "ambient.ini").c_str(), (dir.folder() + "_sounds.list").c_str(),
                                 manager.get());
    EXPECT_EQ(g_ambientSoundUses["wind.wav"], 3);
    early->Release();
    EXPECT_EQ(early->GetState(), 0);
    EXPECT_EQ(g_ambientSoundUses["wind.wav"], 2);

    a.Release();
    // After a's release, drip has no uses left and is unloaded, while wind keeps b's use.
    aAmbientSoundSystem::UnloadUnusedSounds(manager.get());
    EXPECT_TRUE(manager->HasSound("wind", aAmbientSoundSystem::LIST_NAME));
    EXPECT_FALSE(manager->HasSound("drip", aAmbientSoundSystem::LIST_NAME));
    b.Release();
    EXPECT_EQ(g_ambientSoundUses["wind.wav"], 0);
    aAmbientSoundSystem::UnloadUnusedSounds(manager.get());
    EXPECT_FALSE(manager->HasSound("wind", aAmbientSoundSystem::LIST_NAME));
    // After the unload the map is empty, so zero counts are not kept.
    EXPECT_TRUE(g_ambientSoundUses.empty());
    EXPECT_EQ(manager->GetCloneCount(), 0u);
}

TEST_F(AmbientTest, CallsOutsideTheirStartingStateDoNothing) {
    aAmbientSoundSystem system;
    system.Play();
    system.Update(1.0f);
    // Before any lists exist, Play, Update and CreateSounds leave the state at 0.
    system.CreateSounds();
    EXPECT_EQ(system.GetState(), 0);
    writeText("ambient.ini", "[drip]\n");
    system.CreateResLoadingLists((dir.folder() + "ambient.ini").c_str(), (dir.folder() + "_sounds.list").c_str(),
                                 manager.get());
    ASSERT_EQ(system.GetState(), 1);
    system.Play();
    system.Update(1.0f);
    system.Stop();
    EXPECT_EQ(system.GetState(), 1);
    // A second CreateResLoadingLists in state 1 adds no entries.
    system.CreateResLoadingLists((dir.folder() + "ambient.ini").c_str(), (dir.folder() + "_sounds.list").c_str(),
                                 manager.get());
    EXPECT_EQ(system.GetEntries().size(), 1u);
    manager->ExecuteTask();
    system.CreateSounds();
    system.Update(1.0f);
    EXPECT_FALSE(entry(system).playing) << "no update before Play";
    system.Play();
    EXPECT_EQ(system.GetState(), 3);
    // CreateSounds once playing leaves the state at 3.
    system.CreateSounds();
    EXPECT_EQ(system.GetState(), 3);
    system.Release();
    EXPECT_EQ(system.GetState(), 0);
}

// A list named through a root ("ambients:_sounds.list", as the game names its lists) has its
// sounds loaded from that root's folder.
TEST_F(AmbientTest, ListBehindARootLoadsFromTheRootsFolder) {
    aFileServer files;
    // Assigning the root "ambients" to the temporary folder lets the list name below resolve
    // there. The cache is dropped so the assignment is seen.
    files.setAssign("ambients", dir.folder().c_str());
    file_forgetDiskCache();
    writeText("ambient.ini", "[drip]\n[wind]\nloop = 1\n");
    aAmbientSoundSystem system;
    system.CreateResLoadingLists((dir.folder() + "ambient.ini").c_str(), "ambients:_sounds.list", manager.get());
    ASSERT_EQ(system.GetEntries().size(), 2u);
    manager->ExecuteTask();
    system.CreateSounds();
    EXPECT_TRUE(manager->HasSound("drip", aAmbientSoundSystem::LIST_NAME));
    EXPECT_TRUE(manager->HasSound("wind", aAmbientSoundSystem::LIST_NAME));
    for (const aAmbientSoundEntry& e : system.GetEntries()) EXPECT_NE(e.clone, nullptr) << e.name;
    // No "Error" in the log shows every listed sound was found through the root.
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    system.Release();
    aAmbientSoundSystem::UnloadUnusedSounds(manager.get());
}
