// The options dialog over the engine's hub and GUI server: the live music preview and its undo,
// the test sound on thumb release, the order in which options are applied and the full-screen box.
#include <gtest/gtest.h>

#include <string>

#include "../../ostrel/sound/sound_fixtures.h"
#include "Shell/CDialogOptions.h"
#include "Shell/ProfilesManager.h"
#include "gui_checkbox.h"
#include "gui_slider.h"
#include "menu_fixture.h"
#include "sound/a_ambient_sound.h"
#include "sound/a_music_manager.h"
#include "sound/a_sound.h"

namespace {

// Sliders 260 wide with 20-wide thumbs: 240 pixels of travel.
const char* const kLayout =
    "widget OptionsMenu\n{\n  AreaRect 0 0 1024 768\n"
    "  slider sound_vol\n  {\n    AreaRect 200 40 260 20\n    widget sound_vol_auto_thumb\n    {\n"
    "      AreaRect 0 0 20 20\n    }\n  }\n"
    "  slider ambient_vol\n  {\n    AreaRect 200 90 260 20\n    widget ambient_vol_auto_thumb\n    {\n"
    "      AreaRect 0 0 20 20\n    }\n  }\n"
    "  slider music_vol\n  {\n    AreaRect 200 140 260 20\n    widget music_vol_auto_thumb\n    {\n"
    "      AreaRect 0 0 20 20\n    }\n  }\n"
    "  checkbox fullscreen\n  {\n    AreaRect 40 200 300 30\n    widget fullscreen_auto_check\n    {\n"
    "      AreaRect 0 0 20 20\n    }\n  }\n"
    "  checkbox show_tips\n  {\n    AreaRect 40 240 300 30\n    widget show_tips_auto_check\n    {\n"
    "      AreaRect 0 0 20 20\n    }\n  }\n"
    "  widget btn_apply\n  {\n    AreaRect 40 330 100 30\n  }\n"
    "  widget btn_cancel\n  {\n    AreaRect 360 330 100 30\n  }\n}\n";

// Fixture for the options dialog: every test starts with a default player profile in windowed mode
// and one music track in the hub's music manager.
class Options : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // The profile is a global, so it is reset here and in TearDown; otherwise one test's
        // volumes or display mode would leak into the next.
        g_currentPlayer = ProfileRecord{};
        g_currentPlayer.fullScreen = 0;
        const std::vector<uint8_t> ogg = soundtest::oggTone(0.5);
        // The tone is track 0, the one musicVolume reads; if it cannot be added, the ASSERT ends
        // SetUp and the test fails there.
        ASSERT_TRUE(music()->AddMusic(ogg.data(), ogg.size(), "menu.ogg", ""));
    }
    void TearDown() override {
        g_currentPlayer = ProfileRecord{};
        MenuFixture::TearDown();
    }
    aMusicManager* music() { return hub->GetMusicManager(); }
    float musicVolume() { return music()->GetTrackVolume(0); }
    GUI::Slider* slider(const char* name) { return dynamic_cast<GUI::Slider*>(widget(name)); }
    // Drags the thumb of the slider whose row is at y by dx pixels.
    void dragThumb(const char* name, int y, int dx) {
        // The slider's left edge (200) plus the thumb's offset inside the slider plus half the
        // 20-wide thumb, so the press lands on the thumb's middle. A thumb at 120 gives x = 330.
        const int x = 200 + slider(name)->GetThumb()->GetX() + 10;
        drag(x, y, x + dx, y);
    }
};

TEST_F(Options, MusicFollowsItsSliderCancelRestoresApplyStores) {
    layout(kLayout);
    CDialogOptions options;
    options.Init();
    // Set after Init but before Show, so the volume the track gets at 559 comes from Show reading
    // the profile.
    g_currentPlayer.musicVolume = 0.5f;
    options.Show();
    EXPECT_FLOAT_EQ(musicVolume(), 0.5f);
    // Row 140..160, so y 150 is its middle. 60 of the 240 pixels of travel is a quarter, so 0.5
    // becomes 0.75.
    dragThumb("music_vol", 150, 60);
    EXPECT_NEAR(musicVolume(), 0.75f, 0.01f);
    // The preview moves the track only; the profile keeps its value until Apply.
    EXPECT_EQ(g_currentPlayer.musicVolume, 0.5f);
    // Inside btn_cancel (360..460, 330..360).
    click(400, 340);
    EXPECT_EQ(options.GetState(), CDialogOptions::RESULT_CANCEL);
    EXPECT_FLOAT_EQ(musicVolume(), 0.5f);

    options.Hide();
    options.Show();
    dragThumb("music_vol", 150, -60);
    // Inside btn_apply (40..140, 330..360). The -60 drag takes 0.5 down to 0.25.
    click(80, 340);
    EXPECT_EQ(options.GetState(), CDialogOptions::RESULT_APPLY);
    EXPECT_NEAR(g_currentPlayer.musicVolume, 0.25f, 0.01f);
    EXPECT_NEAR(musicVolume(), 0.25f, 0.01f);
}

// Releasing the sound or ambient slider plays "test_volume" at the slider's volume before anything
// is stored; without that sound the sliders still move.
TEST_F(Options, ReleasedSliderPlaysTheTestSound) {
    struct Case {
        const char* slider;
        int y;
        bool testSound;
    };
    // y 50 and 100 are the middles of the sound and ambient rows; the third case repeats the sound
    // slider without the test sound.
    const Case cases[] = {{"sound_vol", 50, true}, {"ambient_vol", 100, true}, {"sound_vol", 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slider << c.testSound);
        // The hub is rebuilt for each case, so a test sound added by one case is gone in the next.
        TearDown();
        SetUp();
        if (c.testSound) addSound("test_volume", "", soundtest::wavSilence(0.5));
        layout(kLayout);
        CDialogOptions options;
        options.Init();
        options.Show();
        // Half of the 240-pixel travel: from the default volume of 1.0 down to 0.5.
        dragThumb(c.slider, c.y, -120);
        EXPECT_NEAR(slider(c.slider)->GetSliderPosition(), 0.5f, 0.01f);
        EXPECT_EQ(g_currentPlayer.soundVolume, 1.0f);
        EXPECT_EQ(g_currentPlayer.ambientVolume, 1.0f);
        if (c.testSound) {
            aSound* sound = hub->GetSoundManager()->GetSound("test_volume", "");
            EXPECT_NEAR(sound->getGroupVolume(), 0.5f, 0.01f);
            EXPECT_TRUE(sound->isPlaying());
        } else {
            EXPECT_TRUE(logged("Cannot find sound \"test_volume\"")) << log;
        }
    }
}

TEST_F(Options, ApplyEndsWithTheAmbientVolumeAndSwitchesTheDisplayOnlyOnChange) {
    // One sound in the unnamed list and one in the ambient list, so each volume can be checked
    // against the group it must reach.
    addSound("click", "", soundtest::wavSilence(0.1));
    addSound("rain", aAmbientSoundSystem::LIST_NAME, soundtest::wavSilence(0.1));
    layout(kLayout);
    CDialogOptions options;
    options.Init();
    g_currentPlayer.soundVolume = 0.3f;
    g_currentPlayer.ambientVolume = 0.7f;
    g_currentPlayer.musicVolume = 0.2f;
    // Applied straight from the profile without showing the dialog; fullScreen stays 0, so no
    // display switch is expected.
    options.ApplyOptions();
    EXPECT_FLOAT_EQ(hub->GetSoundManager()->GetSound("click", "")->getGroupVolume(), 0.3f);
    EXPECT_FLOAT_EQ(hub->GetSoundManager()->GetSound("rain", aAmbientSoundSystem::LIST_NAME)->getGroupVolume(), 0.7f);
    EXPECT_FLOAT_EQ(musicVolume(), 0.2f);
    EXPECT_EQ(graphics->switches, 0);

    // The full-screen box ticked and applied.
    options.Show();
    // Inside the fullscreen box's check widget (40..60, 200..220).
    click(50, 215);
    EXPECT_TRUE(dynamic_cast<GUI::Checkbox*>(widget("fullscreen"))->IsChecked());
    click(80, 340);
    EXPECT_EQ(g_currentPlayer.fullScreen, 1);
    EXPECT_EQ(graphics->switches, 1);
    EXPECT_TRUE(graphics->lastFullScreen);
}

TEST_F(Options, FullScreenBoxIsUsableOnlyWhenTheModeMaySwitch) {
    layout(kLayout);
    CDialogOptions options;
    options.UpdateFullScreenBox();  // before Init: nothing
    options.Init();
    GUI::Widget* box = widget("fullscreen");
    // Refused before Show, so the disabled box at 641 comes from Show asking the application;
    // UpdateFullScreenBox at 643 asks again.
    app.mayToggle = false;
    options.Show();
    EXPECT_FALSE(box->IsEnabled(true));
    app.mayToggle = true;
    options.UpdateFullScreenBox();
    EXPECT_TRUE(box->IsEnabled(true));
}

}  // namespace
