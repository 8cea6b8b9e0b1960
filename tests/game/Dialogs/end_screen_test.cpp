#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../../ostrel/sound/sound_fixtures.h"
#include "alloc_counter.h"
#include "Dialogs/CInGameInterface.h"
#include "Dialogs/InvCompleteScreen.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particle.h"
#include "menu_fixture.h"
#include "sound/a_music_manager.h"
#include "sound/a_sound.h"

namespace {

// The finale over the recording device: its dim, particle and picture draws, the jingle on the
// clock without output.
class EndScreenTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        picture("Investigation_complete", "", 200, 100);
        picture("The_end", "", 100, 50);
        picture("spark", "particles", 8, 8);
        addParticle("InvestigationComplete", "texture spark\nemit_per_sec 50\nfps 50\nparticle_life 5 5\n");
        log.clear();
    }

    void picture(const std::string& name, const char* list, int width, int height) {
        guitest::writeGreyBmp(dir.folder() + name + ".bmp", width, height);
        hub->GetImageManager()->LoadFile(dir.folder().c_str(), (name + ".bmp 8888 8888").c_str(), list);
    }
    // Drawn in one frame: "dim <alpha>" for a filled rectangle over the screen, "particles" for the
    // quads, and the picture's draw line.
    std::vector<std::string> drawn(InvCompleteScreen& screen) {
        rec->calls.clear();
        rec->lastPrimitive.clear();
        graphics->beginScene();
        screen.Render();
        graphics->endScene();
        std::vector<std::string> out;
        for (const std::string& c : rec->calls) {
            if (c == "primitive tristrip 2" && rec->lastPrimitive.size() == 4) {
                const auto& v = rec->lastPrimitive;
                char line[96];
                std::snprintf(line, sizeof line, "dim %08x %g,%g %g,%g", v[0].color, v[0].x, v[0].y, v[3].x, v[3].y);
                out.push_back(line);
            } else if (c.rfind("quads", 0) == 0) {
                out.push_back("particles");
            } else if (c.rfind("draw", 0) == 0) {
                out.push_back(c);
            }
        }
        return out;
    }
    // Updates in steps of `step` seconds and returns the state after each.
    static std::vector<int32_t> run(InvCompleteScreen& screen, float step, int count) {
        std::vector<int32_t> states;
        for (int i = 0; i < count; ++i) {
            screen.Update(step);
            states.push_back(screen.GetState());
        }
        return states;
    }
    // The first elapsed time (in steps of 0.25 s) at which each state was reached.
    static std::vector<float> stateTimes(InvCompleteScreen& screen) {
        std::vector<float> times;
        int32_t last = screen.GetState();
        for (int i = 1; i <= 100 && screen.IsRunning(); ++i) {
            screen.Update(0.25f);
            if (screen.GetState() != last) {
                last = screen.GetState();
                times.push_back(0.25f * static_cast<float>(i));
            }
        }
        return times;
    }
    aSound* jingle() { return hub->GetSoundManager()->GetSound("investigation_completed", ""); }
};

TEST_F(EndScreenTest, TimedOnTheJingleOrSevenSeconds) {
    struct Case {
        const char* what;
        double jingleSeconds;  // 0: no jingle
        std::vector<float> times;
    };
    const Case cases[] = {
        {"without the jingle", 0.0, {3.75f, 7.25f, 8.25f}},
        {"a 2-second jingle", 2.0, {1.25f, 2.25f, 3.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.jingleSeconds > 0.0) addSound("investigation_completed", "", soundtest::wavSilence(c.jingleSeconds));
        InvCompleteScreen screen;
        screen.Init();
        EXPECT_EQ(screen.GetState(), InvCompleteScreen::STATE_FINISHED);
        screen.Show(false);
        ASSERT_TRUE(screen.IsRunning());
        if (c.jingleSeconds > 0.0) {
            EXPECT_TRUE(jingle()->isPlaying());
        }
        EXPECT_EQ(stateTimes(screen), c.times);
        EXPECT_EQ(screen.GetState(), InvCompleteScreen::STATE_FINISHED);
        EXPECT_TRUE(drawn(screen).empty());
    }
}

TEST_F(EndScreenTest, ShowStopsTheSoundsAndTheMusicAndPlaysTheJingle) {
    addSound("investigation_completed", "", soundtest::wavSilence(3.0));
    addSound("ambient", "", soundtest::wavSilence(10.0));
    const std::vector<uint8_t> track = soundtest::wavSilence(10.0);
    ASSERT_TRUE(hub->GetMusicManager()->AddMusic(track.data(), track.size(), "tune.wav", ""));
    ASSERT_TRUE(hub->GetMusicManager()->Play("tune", "", false));
    aSound* ambient = hub->GetSoundManager()->GetSound("ambient", "");
    ambient->play(true);
    InvCompleteScreen screen;
    screen.Init();
    EXPECT_FLOAT_EQ(screen.GetDuration(), 3.0f);
    screen.Show(true);
    EXPECT_FALSE(ambient->isPlaying());
    std::string list;
    EXPECT_EQ(hub->GetMusicManager()->GetCurrentMusic(list), "");
    EXPECT_TRUE(jingle()->isPlaying());
    EXPECT_TRUE(screen.IsEndOfGame());
    EXPECT_EQ(screen.GetPicture(), hub->GetImageManager()->GetImage("The_end", ""));
    // The particles start at the centre of the screen, already 0.4 s under way.
    ASSERT_NE(screen.GetParticles(), nullptr);
    EXPECT_GT(screen.GetParticles()->GetLiveCount(), 0u);
    EXPECT_FLOAT_EQ(screen.GetParticles()->GetPosition().x, 512.0f);
    EXPECT_FLOAT_EQ(screen.GetParticles()->GetPosition().y, 384.0f);
    EXPECT_NEAR(screen.GetParticles()->GetClock(), 0.4f, 0.021f);
    // The prototype the particle manager shares is left as it was.
    EXPECT_EQ(hub->GetParticle("InvestigationComplete")->GetLiveCount(), 0u);
}

TEST_F(EndScreenTest, DimParticlesAndPictureAsTheSequenceRuns) {
    InvCompleteScreen screen;
    screen.Init();
    screen.Show(false);
    struct Case {
        float update;  // seconds since the last row
        std::vector<std::string> drawn;
    };
    // Without the jingle: growing over 3.5 s, so at 1.75 s k = 0.5: dim 0.5, picture opacity 0.8,
    // scale 0.5 + 1.3 x 0.5 = 1.15 (a 200 x 100 picture drawn 230 x 115 in the middle).
    const Case cases[] = {
        {0.0f,
         {"dim 00000000 0,0 1024,768", "particles",
          "draw 200x100 src 0,0 200x100 at 462,359 100x50 99ffffff angle 0"}},
        {1.75f,
         {"dim 7f000000 0,0 1024,768", "particles",
          "draw 200x100 src 0,0 200x100 at 397,326.5 230x115 ccffffff angle 0"}},
        {3.0f,  // holding
         {"dim ff000000 0,0 1024,768", "particles",
          "draw 200x100 src 0,0 200x100 at 332,294 360x180 ffffffff angle 0"}},
        {2.5f,  // 7.25 s: fading from this update on
         {"dim ff000000 0,0 1024,768", "particles",
          "draw 200x100 src 0,0 200x100 at 332,294 360x180 bfffffff angle 0"}},
        {0.5f,  // 7.75 s: the picture fades in the last second, the screen stays dark
         {"dim ff000000 0,0 1024,768", "particles",
          "draw 200x100 src 0,0 200x100 at 332,294 360x180 3fffffff angle 0"}},
        {0.5f, {}},  // finished after 8 s: nothing
    };
    float at = 0.0f;
    for (const Case& c : cases) {
        at += c.update;
        SCOPED_TRACE(at);
        if (c.update > 0.0f) screen.Update(c.update);
        EXPECT_EQ(drawn(screen), c.drawn);
    }
}

TEST_F(EndScreenTest, ShowBeforeInitDoesNothing) {
    addSound("investigation_completed", "", soundtest::wavSilence(3.0));
    addSound("ambient", "", soundtest::wavSilence(10.0));
    aSound* ambient = hub->GetSoundManager()->GetSound("ambient", "");
    ambient->play(true);
    InvCompleteScreen screen;
    screen.Show(false);
    screen.Update(1.0f);
    EXPECT_FALSE(screen.IsRunning());
    EXPECT_EQ(screen.GetState(), InvCompleteScreen::STATE_NONE);
    EXPECT_TRUE(ambient->isPlaying());
    EXPECT_FALSE(jingle()->isPlaying());
    EXPECT_TRUE(drawn(screen).empty());
}

TEST_F(EndScreenTest, OneStepPerUpdateEvenForALongFrame) {
    InvCompleteScreen screen;
    screen.Init();
    screen.Show(false);
    EXPECT_EQ(run(screen, 100.0f, 4), (std::vector<int32_t>{2, 3, 4, 4}));
    // Shown again from any state but 0, it starts over.
    screen.Show(false);
    EXPECT_EQ(screen.GetState(), InvCompleteScreen::STATE_GROWING);
    EXPECT_EQ(screen.GetElapsed(), 0.0f);
}

TEST_F(EndScreenTest, HideAllDialogsEndsItAtOnce) {
    CInGameInterface ui;
    ui.endScreen.Init();
    ui.endScreen.Show(false);
    ui.endScreen.Update(4.0f);
    ASSERT_EQ(ui.endScreen.GetState(), InvCompleteScreen::STATE_HOLDING);
    ui.HideAllDialogs();
    EXPECT_EQ(ui.endScreen.GetState(), InvCompleteScreen::STATE_FINISHED);
    EXPECT_TRUE(drawn(ui.endScreen).empty());
}

TEST_F(EndScreenTest, FramesAllocateNothing) {
    InvCompleteScreen screen;
    screen.Init();
    screen.Show(false);
    // The particles live 5 s: once the first of them have gone, their records are reused. (Only the
    // updates are counted: the recording device keeps a line for every draw.)
    for (int i = 0; i < 60; ++i) screen.Update(0.1f);
    alloc_counter::Scope scope;
    for (int i = 0; i < 200 && screen.IsRunning(); ++i) {
        screen.Update(0.01f);
    }
    EXPECT_EQ(scope.count(), 0u);
}

// Missing data and a jingle that does not decode leave the sequence running on its 7 seconds with
// what there is.
TEST_F(EndScreenTest, MissingParticlesPictureOrAnUndecodableJingle) {
    struct Case {
        const char* what;
        bool particles;
        bool picture;
        bool brokenJingle;
        const char* logLine;
        std::vector<std::string> drawnAtHalf;
    };
    const std::string picture = "draw 200x100 src 0,0 200x100 at 397,326.5 230x115 ccffffff angle 0";
    const Case cases[] = {
        {"no particles", false, true, false, "CParticleManager. Cannot find particle: InvestigationComplete",
         {"dim 7f000000 0,0 1024,768", picture}},
        {"no picture", true, false, false, "aImageManager. Cannot find image: Investigation_complete",
         {"dim 7f000000 0,0 1024,768", "particles"}},
        {"a jingle that does not decode", true, true, true, "",
         {"dim 7f000000 0,0 1024,768", "particles", picture}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        MenuFixture::SetUp();
        if (c.picture) this->picture("Investigation_complete", "", 200, 100);
        this->picture("spark", "particles", 8, 8);
        if (c.particles) addParticle("InvestigationComplete", "texture spark\nemit_per_sec 50\nfps 50\nparticle_life 5 5\n");
        if (c.brokenJingle) {
            const std::string junk = "RIFF this is not a sound at all";
            addSound("investigation_completed", "", std::vector<uint8_t>(junk.begin(), junk.end()));
            ASSERT_NE(jingle(), nullptr);
            EXPECT_EQ(jingle()->getLength(), 0.0f);
        }
        InvCompleteScreen screen;
        screen.Init();
        EXPECT_EQ(screen.GetDuration(), InvCompleteScreen::kDefaultDuration);
        EXPECT_EQ(screen.GetParticles() != nullptr, c.particles);
        screen.Show(false);
        screen.Update(1.75f);
        EXPECT_EQ(drawn(screen), c.drawnAtHalf);
        if (*c.logLine != 0) {
            EXPECT_TRUE(logged(c.logLine)) << log;
        }
        EXPECT_EQ(stateTimes(screen), (std::vector<float>{2.0f, 5.5f, 6.5f}));  // 3.75, 7.25, 8.25 from the start
    }
}

}  // namespace
