/*
 * Tests the music manager. Tracks are added from an in-memory Ogg tone under a list name, then
 * played, faded, paused, stopped and unloaded. Their state and channel volume byte are read back
 * through the platform audio layer. Fixture managers are built with false and driven by explicit
 * Update(0.02) calls, each one fade step. The thread tests use the default manager: they check
 * that its destruction returns quickly, that no sample objects remain (g_soundSampleCount), and
 * that calls racing the running thread hold up. Tracks are found by the file name without folder
 * or extension, compared with case.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "a_application.h"
#include "platform/pf_audio.h"
#include "sound/a_music.h"
#include "sound/a_music_manager.h"
#include "sound/a_sound.h"
#include "sound_fixtures.h"
#include "temp_dir.h"
#include "util/a_file.h"
#include "util/a_log.h"

using platform::Audio;
using platform::AudioOutput;
using soundtest::OutputScope;

namespace {

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        music = std::make_unique<aMusicManager>(false);  // the test drives the fades
        for (const char* name : {"menu.ogg", "game.ogg", "comics.ogg"}) {
            ASSERT_TRUE(music->AddMusic(ogg.data(), ogg.size(), std::string("GameData/Music/") + name, "main"));
        }
    }
    void TearDown() override { music.reset(); }

    int16_t track(const char* name) { return music->FindTrack(name, "main"); }
    // A stream holding no channel reports -1.
    int32_t channel(const char* name) { return music->GetTrackStream(track(name))->GetChannel(); }
    // The platform volume byte runs from 0 to 255.
    int volumeByte(const char* name) { return Audio::getVolume(channel(name)); }
    int32_t state(const char* name) { return music->GetTrackState(track(name)); }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            music->Update(0.02f);
        }
    }

    OutputScope scope{AudioOutput::None};
    std::vector<uint8_t> ogg = soundtest::oggTone(0.2);
    std::unique_ptr<aMusicManager> music;
};

}  // namespace

TEST_F(MusicTest, FadesTickByTick) {
    // Each row: what was done, then after that many more ticks the stream's volume byte and state.
    // In 32-bit floats fifty steps of 0.02 stay below 1: a full fade ends on the 51st update.
    enum Action { NONE, PLAY_FADE, STOP_FADE };
    const struct {
        Action action;
        int ticks;
        int volume;
        int32_t state;
    } rows[] = {
        {PLAY_FADE, 0, 0, aMusicManager::FADING_IN},
        {NONE, 1, 5, aMusicManager::FADING_IN},
        {NONE, 24, 127, aMusicManager::FADING_IN},
        {NONE, 25, 254, aMusicManager::FADING_IN},
        {NONE, 1, 255, aMusicManager::PLAYING},
        {STOP_FADE, 0, 255, aMusicManager::FADING_TO_STOP},
        {NONE, 1, 249, aMusicManager::FADING_TO_STOP},
        {NONE, 49, 0, aMusicManager::FADING_TO_STOP},
        {NONE, 1, -1, aMusicManager::STOPPED},  // -1: the stream holds no channel
        {PLAY_FADE, 15, 76, aMusicManager::FADING_IN},
        {STOP_FADE, 0, 76, aMusicManager::FADING_TO_STOP},
        {PLAY_FADE, 0, 76, aMusicManager::FADING_IN},  // turns back up from 0.3, not from 0
        {NONE, 1, 81, aMusicManager::FADING_IN},
    };
    int32_t lastChannel = -1;
    int row = 0;
    for (const auto& r : rows) {
        if (r.action == PLAY_FADE) {
            ASSERT_TRUE(music->Play("menu", "main", true));
        } else if (r.action == STOP_FADE) {
            ASSERT_TRUE(music->Stop(true));
        }
        ticks(r.ticks);
        EXPECT_EQ(state("menu"), r.state) << "row " << row;
        if (r.volume < 0) {
            EXPECT_EQ(channel("menu"), -1) << "row " << row;
        } else {
            EXPECT_EQ(volumeByte("menu"), r.volume) << "row " << row;
            // From row 10 on, stopping and replaying mid-fade must keep the channel the stream got
            // at row 9.
            if (row >= 10) {
                EXPECT_EQ(channel("menu"), lastChannel) << "the stream was not restarted, row " << row;
            }
            lastChannel = channel("menu");
        }
        ++row;
    }
}

TEST_F(MusicTest, ChangeMusicToTheCurrentTrackDoesNothing) {
    // With fade off the track starts at once at 0.5, byte 127 (127.5 truncated).
    music->ChangeMusic("menu", 0.5f, false, false, "main");
    EXPECT_EQ(state("menu"), aMusicManager::PLAYING);
    EXPECT_EQ(volumeByte("menu"), 127);
    const int32_t ch = channel("menu");
    // Naming the current track again changes neither its volume nor its channel, even when given a
    // new volume and fades.
    music->ChangeMusic("menu", 1.0f, true, true, "main");
    EXPECT_EQ(state("menu"), aMusicManager::PLAYING);
    EXPECT_EQ(volumeByte("menu"), 127);
    EXPECT_EQ(music->GetTrackVolume(track("menu")), 0.5f);
    EXPECT_EQ(channel("menu"), ch);

    // A different track cross-fades: the old one fades to stop, the new one fades in and becomes
    // current.
    music->ChangeMusic("game", 1.0f, true, true, "main");
    EXPECT_EQ(state("menu"), aMusicManager::FADING_TO_STOP);
    EXPECT_EQ(state("game"), aMusicManager::FADING_IN);
    std::string list;
    EXPECT_EQ(music->GetCurrentMusic(list), "game");
    EXPECT_EQ(list, "main");
}

TEST_F(MusicTest, LowerVolumeMidFadeActsAtOnceHigherOneNextTick) {
    music->Play("menu", "main", true);
    ticks(25);
    ASSERT_EQ(volumeByte("menu"), 127);
    music->SetVolume(0.5f);
    EXPECT_EQ(volumeByte("menu"), 127) << "0.5 at once (byte 127), the fade goes on against it";
    ticks(1);
    EXPECT_EQ(volumeByte("menu"), 66);  // 0.52 × 0.5
    music->SetTrackVolume("menu", 0.8f, "main");
    EXPECT_EQ(volumeByte("menu"), 66) << "a higher volume waits for the next update";
    ticks(1);
    EXPECT_EQ(volumeByte("menu"), 110);  // 0.54 × 0.8
    // A name matching no track returns false.
    EXPECT_FALSE(music->SetTrackVolume("nothing", 0.5f, "main"));
}

TEST_F(MusicTest, PauseAndResume) {
    music->Play("menu", "main", false);
    const int32_t ch = channel("menu");
    // Pause(true) fades out over 51 ticks before the state becomes PAUSED. The channel stays held,
    // so Play resumes on it at full volume.
    EXPECT_TRUE(music->Pause(true));
    ticks(51);
    EXPECT_EQ(state("menu"), aMusicManager::PAUSED);
    EXPECT_TRUE(Audio::getPaused(ch));
    EXPECT_TRUE(music->Play("menu", "main", false));
    EXPECT_EQ(channel("menu"), ch) << "continues where it paused";
    EXPECT_FALSE(Audio::getPaused(ch));
    EXPECT_EQ(volumeByte("menu"), 255);
    EXPECT_TRUE(music->Stop(false));
    EXPECT_FALSE(music->Pause(false)) << "no current track";
}

TEST_F(MusicTest, UnloadingKeepsTheCurrentIndexOnItsTrack) {
    // Unloading an earlier track moves the current index with its track.
    music->Play("comics", "main", false);
    EXPECT_TRUE(music->UnloadFile("menu", "main"));
    std::string list;
    EXPECT_EQ(music->GetCurrentMusic(list), "comics");
    EXPECT_TRUE(music->Stop(false));
    // A stopped stream gives up its channel.
    EXPECT_EQ(music->GetTrackStream(track("comics"))->GetChannel(), -1);

    // Unloading the current track stops it and leaves none current.
    music->Play("game", "main", true);
    EXPECT_TRUE(music->UnloadFile("game", "main"));
    EXPECT_EQ(music->GetCurrentMusic(list), "");
    EXPECT_EQ(music->GetCurrentTrack(), -1);
    EXPECT_FALSE(music->Stop(false));
    EXPECT_FALSE(music->Pause(true));
    // No channel plays once the current track is unloaded. The 60 ticks then run past a full fade
    // with no track current.
    EXPECT_EQ(Audio::channelsPlaying(), 0);
    ticks(60);

    // A name with its extension names no track.
    EXPECT_FALSE(music->UnloadFile("comics.ogg", "main"));
    // Of the three tracks, menu and game were unloaded, leaving comics.
    EXPECT_EQ(music->GetTrackCount(), 1u);
}

TEST_F(MusicTest, InvalidMusicIsNotAdded) {
    std::string captured;
    log_setCapture(&captured);
    // 64 bytes of 1 are not Ogg data. The loader and the manager each log an error, and the track
    // count stays 3.
    const std::vector<uint8_t> junk(64, 1);
    EXPECT_FALSE(music->AddMusic(junk.data(), junk.size(), "GameData/Music/broken.ogg", "main"));
    log_setCapture(nullptr);
    EXPECT_NE(captured.find("aMusic. Error loading music: GameData/Music/broken.ogg"), std::string::npos);
    EXPECT_NE(captured.find("aMusicManager. Music with name \"GameData/Music/broken.ogg\" is invalid!"), std::string::npos);
    EXPECT_EQ(music->GetTrackCount(), 3u);
}

TEST(MusicPause, ApplicationPauseFreezesFadesAndKeepsPausedTracksPaused) {
    OutputScope scope{AudioOutput::None};
    aApplication app;  // before the sound library starts, which then follows its pauses
    const std::vector<uint8_t> ogg = soundtest::oggTone(0.2);
    auto managed = std::make_unique<aMusicManager>(false);
    ASSERT_TRUE(managed->AddMusic(ogg.data(), ogg.size(), "a.ogg", ""));
    ASSERT_TRUE(managed->AddMusic(ogg.data(), ogg.size(), "b.ogg", ""));
    managed->Play("a", "", false);
    // Pause(false) pauses track a at once, keeping its channel for the check below.
    managed->Pause(false);
    const int32_t held = managed->GetTrackStream(0)->GetChannel();
    managed->Play("b", "", true);
    // ThreadPass runs one pass of the fade work by hand, so b's fade level moves only when it is
    // called.
    managed->ThreadPass();
    const float level = managed->GetFadeLevel(1);

    app.setPaused(true);
    for (int i = 0; i < 10; ++i) {
        managed->ThreadPass();
    }
    // While the application is paused, passes leave the fade level unchanged and the audio layer
    // reports everything paused.
    EXPECT_EQ(managed->GetFadeLevel(1), level);
    EXPECT_TRUE(Audio::isAllPaused());
    app.setPaused(false);
    managed->ThreadPass();
    EXPECT_GT(managed->GetFadeLevel(1), level);
    EXPECT_TRUE(Audio::getPaused(held)) << "the track held paused stays paused";
    EXPECT_EQ(managed->GetTrackState(0), aMusicManager::PAUSED);
    managed.reset();
}

TEST(MusicThread, DestructionDuringAFadeReturnsAtOnce) {
    platform::Audio::setOutput(AudioOutput::None);
    const std::vector<uint8_t> ogg = soundtest::oggTone(0.2);
    auto music = std::make_unique<aMusicManager>();
    ASSERT_TRUE(music->AddMusic(ogg.data(), ogg.size(), "a.ogg", ""));
    music->Play("a", "", true);
    // 70 ms gives the running thread time for some fade passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(70));
    EXPECT_GT(music->GetFadeLevel(0), 0.0f) << "the thread advances the fade";
    const auto start = std::chrono::steady_clock::now();
    music.reset();
    // The thread is woken, not waited for: far below the pass-and-timeout wait of a second, with
    // room for a loaded machine to schedule it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    // No sample object outlives the manager.
    EXPECT_EQ(g_soundSampleCount, 0);
    // This test sets the output directly rather than through a scope, so it restores the device
    // output itself.
    platform::Audio::setOutput(AudioOutput::Device);
}

// Main-thread calls against the running music thread and the layer's refill thread. Run once under
// ThreadSanitizer as well.
TEST(MusicThread, StressAgainstTheRunningThread) {
    platform::Audio::setOutput(AudioOutput::Loopback);
    const std::vector<uint8_t> ogg = soundtest::oggTone(0.2);
    auto music = std::make_unique<aMusicManager>();
    const char* names[] = {"a", "b", "c"};
    for (const char* n : names) {
        ASSERT_TRUE(music->AddMusic(ogg.data(), ogg.size(), std::string(n) + ".ogg", ""));
    }
    // Room for 512 frames of two samples each, as rendered below.
    std::vector<float> out(2 * 512);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        const char* n = names[i % 3];
        // The call kind cycles through i % 5 over three tracks. Fade flags and volumes come from
        // other bits of i, so plays, changes, volume, stops and pauses meet in many orders.
        switch (i % 5) {
            case 0: music->Play(n, "", (i & 1) != 0); break;
            case 1: music->ChangeMusic(n, 0.3f + 0.1f * (i % 7), true, true, ""); break;
            case 2: music->SetVolume(0.2f * (i % 6)); break;
            case 3: music->Stop((i & 2) != 0); break;
            case 4: music->Pause((i & 4) != 0); break;
        }
        // Pulling audio from the loopback output keeps the layer consuming samples while the main
        // thread changes tracks.
        Audio::renderLoopback(out.data(), 512);
        if (i % 16 == 0) {
            // A 1 ms sleep every 16 iterations lets the other threads run.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    music.reset();
    EXPECT_EQ(g_soundSampleCount, 0);
    platform::Audio::setOutput(AudioOutput::Device);
}

TEST(MusicFiles, LoadFileAddsATrackNamedAfterTheFile) {
    OutputScope scope{AudioOutput::None};
    TempDir dir;
    const std::vector<uint8_t> ogg = soundtest::oggTone(0.2);
    std::ofstream(dir.folder() + "Theme.v2.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
    file_forgetDiskCache();
    // Static so the captureless lambda below can write to it. It is cleared because a static keeps
    // its value across repeated runs.
    static std::string loaded;
    loaded.clear();
    std::string captured;
    log_setCapture(&captured);
    {
        aMusicManager music(false);
        music.SetLoadCallback([](const char* line) { loaded = line; });
        // The callback receives the file name as given. The track is named after it without the
        // last extension, so "Theme.v2.ogg" is found as "Theme.v2".
        music.LoadFile(dir.folder().c_str(), "Theme.v2.ogg", "menu");
        EXPECT_EQ(loaded, "Theme.v2.ogg");
        EXPECT_EQ(music.FindTrack("Theme.v2", "menu"), 0);
        EXPECT_EQ(music.FindTrack("theme.v2", "menu"), -1) << "names compare with case";
        // A missing file logs its full path as invalid and adds no track.
        music.LoadFile(dir.folder().c_str(), "missing.ogg", "menu");
        EXPECT_EQ(music.GetTrackCount(), 1u);
        EXPECT_TRUE(music.Play("Theme.v2", "menu", false));
    }
    log_setCapture(nullptr);
    EXPECT_NE(captured.find("aMusicManager. Music with name \"" + dir.folder() + "missing.ogg\" is invalid!"),
              std::string::npos);
    EXPECT_EQ(g_soundSampleCount, 0);
    file_forgetDiskCache();
}
