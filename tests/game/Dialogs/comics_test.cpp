// The comics player over the engine's hub and GUI server: page counting, turning and fading, the
// buttons, the scene's own music and names that make no page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../ostrel/gfx/image_fixtures.h"
#include "../../ostrel/sound/sound_fixtures.h"
#include "../../support/alloc_counter.h"
#include "Dialogs/ScenePlayer.h"
#include "Shell/ProfilesManager.h"
#include "gfx/a_image.h"
#include "gfx/a_image_pixels.h"
#include "gui_static_image.h"
#include "menu_fixture.h"
#include "sound/a_music_manager.h"

namespace {

// The picture's fade times are written into the layout text. The buttons sit in a row at y 700 to
// 730, so the clicks below hit next at x 450 and finish at x 650.
std::string layoutWithFades(float fadeIn, float fadeOut) {
    char picture[160];
    std::snprintf(picture, sizeof picture,
                  "  staticimage picture\n  {\n    AreaRect 0 0 1024 768\n    FadeInTime %g\n    FadeOutTime %g\n  }\n",
                  fadeIn, fadeOut);
    return std::string("widget Comics\n{\n  AreaRect 0 0 1024 768\n") + picture +
           "  widget skip\n  {\n    AreaRect 10 700 100 30\n  }\n"
           "  widget prev\n  {\n    AreaRect 200 700 100 30\n    Tag -1\n  }\n"
           "  widget next\n  {\n    AreaRect 400 700 100 30\n    Tag 1\n  }\n"
           "  widget finish\n  {\n    AreaRect 600 700 100 30\n  }\n}\n";
}

// The global player profile is reset both before and after a test, so a music volume set by one
// test does not reach the next. The player is released before the menu fixture's own TearDown
// runs.
class Comics : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        g_currentPlayer = ProfileRecord{};
    }
    void TearDown() override {
        player.reset();
        g_currentPlayer = ProfileRecord{};
        MenuFixture::TearDown();
    }
    // Pages _p1 .. _p<count> of the scene, and any further numbers given.
    void pages(const std::string& scene, int count, std::vector<int> more = {}) {
        for (int i = 1; i <= count; ++i) more.push_back(i);
        const fixtures::Bytes jpg = fixtures::jpeg(fixtures::pattern(32, 24, false));
        for (int n : more) {
            menutest::writeFile(dir.folder() + "comics/" + scene + "_p" + std::to_string(n) + ".jpg", jpg.data(),
                                jpg.size());
        }
    }
    // The layout is loaded before the player is made and Init runs.
    void start(float fadeIn = 0.5f, float fadeOut = 0.5f) {
        layout(layoutWithFades(fadeIn, fadeOut));
        player = std::make_unique<ScenePlayer>();
        player->Init();
    }
    void play(const std::string& scene, bool skip = true, const std::string& music = "", const std::string& list = "") {
        player->PlayScene("comics:", scene, skip, music, list);
    }
    // Frames until the shown page is fully in (at most 5 s).
    void settle() {
        for (int i = 0; i < 500; ++i) {
            frame();
            player->Update(0.01f);
            if (player->GetShownPage() == player->GetTargetPage() && widget("picture")->GetAlpha(true) == 1.0f) return;
        }
    }
    std::string visibleButtons() {
        std::string out;
        for (const char* name : {"skip", "prev", "next", "finish"}) {
            if (widget(name)->IsVisible(true)) out += std::string(out.empty() ? "" : " ") + name;
        }
        return out;
    }
    std::unique_ptr<ScenePlayer> player;
};

// Pages 1 to 3 and page 5 exist, but 4 is missing, so counting stops at 3. The loaded page is
// expected in R5G6B5 for both the 16- and 32-bit formats.
TEST_F(Comics, PagesAreCountedFromOneUntilOneIsMissing) {
    pages("intro", 3, {5});
    start();
    play("intro");
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(player->GetPageCount(), 3);
    EXPECT_TRUE(widget("Comics")->IsVisible(true));
    settle();
    auto* picture = dynamic_cast<GUI::StaticImage*>(widget("picture"));
    ASSERT_NE(picture->GetImage(), nullptr);
    EXPECT_EQ(picture->GetImage()->GetWidth(), 32);
    EXPECT_EQ(picture->GetImage()->GetTextureData()->format16, A_FORMAT_R5G6B5);
    EXPECT_EQ(picture->GetImage()->GetTextureData()->format32, A_FORMAT_R5G6B5);
}

// Scenes that make no page: none on disk, a name longer than any buffer, a name leaving the folder.
TEST_F(Comics, SceneWithoutPagesLogsAndChangesNothing) {
    // This writes comics/../outside_p1.jpg, a page outside the comics folder, yet the scene
    // "../outside" is expected to find no page.
    pages("../outside", 1);
    const std::string longName(300, 'x');
    const std::vector<uint8_t> ogg = soundtest::oggTone(0.5);
    ASSERT_TRUE(hub->GetMusicManager()->AddMusic(ogg.data(), ogg.size(), "menu.ogg", ""));
    ASSERT_TRUE(hub->GetMusicManager()->AddMusic(ogg.data(), ogg.size(), "theme.ogg", "comics"));
    hub->GetMusicManager()->Play("menu", "", false);
    start();
    // For every name, the menu track keeps playing and the scene's theme never starts.
    for (const std::string& scene : {std::string("none"), longName, std::string("../outside")}) {
        SCOPED_TRACE(scene.substr(0, 20));
        log.clear();
        play(scene, true, "theme", "comics");
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_TRUE(logged("ScenePlayer::PlayScene - scene '" + scene + "' has 0 pages!")) << log;
        EXPECT_FALSE(widget("Comics")->IsVisible(true));
        std::string list;
        EXPECT_EQ(hub->GetMusicManager()->GetCurrentMusic(list), "menu");
    }
}

// TearDown and SetUp rebuild the whole fixture for each case, and after each click on next the
// page settles. One page shows only finish, and the first of three pages shows next plus skip when
// skipping is allowed. The middle page adds prev, and the last page swaps next and skip for prev
// and finish.
TEST_F(Comics, ButtonsFollowThePage) {
    struct Case {
        int pages;
        bool skipAllowed;
        int turns;  // "next" clicks
        const char* buttons;
    };
    const Case cases[] = {
        {1, true, 0, "finish"},
        {3, true, 0, "skip next"},
        {3, false, 0, "next"},
        {3, true, 1, "skip prev next"},
        {3, true, 2, "prev finish"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << c.skipAllowed << c.turns);
        TearDown();
        SetUp();
        pages("s", c.pages);
        start();
        play("s", c.skipAllowed);
        settle();
        for (int i = 0; i < c.turns; ++i) {
            click(450, 715);
            settle();
        }
        EXPECT_EQ(player->GetShownPage(), c.turns);
        EXPECT_EQ(visibleButtons(), c.buttons);
    }
}

TEST_F(Comics, NextWhileFadingInDoesNothingAndFinishEnds) {
    pages("s", 2);
    start();
    play("s");
    // Five 10 ms frames are 0.05 s of the 0.5 s fade-in, so the picture is not yet full when next
    // is clicked and the target stays at page 0. Once the page has settled, the same click turns
    // it.
    for (int i = 0; i < 5; ++i) player->Update(0.01f);
    ASSERT_LT(widget("picture")->GetAlpha(true), 1.0f);
    click(450, 715);
    EXPECT_EQ(player->GetTargetPage(), 0);
    settle();
    click(450, 715);
    EXPECT_EQ(player->GetTargetPage(), 1);
    settle();
    EXPECT_EQ(player->GetShownPage(), 1);
    click(650, 715);  // "finish"
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(widget("Comics")->IsVisible(true));
}

TEST_F(Comics, FadeTimesZeroSwitchPagesInOneFrame) {
    pages("s", 2);
    start(0.0f, 0.0f);
    play("s");
    // With zero fades, page 0 is shown after one frame and is at full alpha after the second.
    // After next, a single frame switches to page 1.
    player->Update(0.01f);
    EXPECT_EQ(player->GetShownPage(), 0);
    player->Update(0.01f);
    EXPECT_EQ(widget("picture")->GetAlpha(true), 1.0f);
    click(450, 715);
    player->Update(0.01f);
    EXPECT_EQ(player->GetShownPage(), 1);
}

// The buttons fade out after two idle seconds within half a second; input brings them back.
TEST_F(Comics, IdleButtonsFadeAwayAndInputBringsThemBack) {
    pages("s", 2);
    start();
    play("s");
    settle();
    auto run = [&](float seconds) {
        // The 0.005 s margin keeps sums of 0.01 from adding an extra frame, so 1.9 s runs 190
        // frames.
        for (float t = 0.0f; t < seconds - 0.005f; t += 0.01f) {
            frame();
            player->Update(0.01f);
        }
    };
    run(1.9f);
    EXPECT_EQ(widget("next")->GetAlpha(true), 1.0f);
    // After 2.55 s idle, both the 2 s wait and the 0.5 s fade are over.
    run(0.65f);
    EXPECT_EQ(widget("next")->GetAlpha(true), 0.0f);
    // Moving the mouse counts as input and brings the buttons back within 0.6 s.
    source.next.dx = 3;
    moveTo(300, 300);
    run(0.6f);
    EXPECT_EQ(widget("next")->GetAlpha(true), 1.0f);
}

// The menu track returns at the profile's volume of 0.3 after each stop. A loaded theme plays with
// its list comics, while an empty name or an unloaded track leaves the menu playing with no list.
TEST_F(Comics, SceneMusicGivesWayToThePreviousTrackAtThePlayersVolume) {
    aMusicManager* music = hub->GetMusicManager();
    const std::vector<uint8_t> ogg = soundtest::oggTone(0.5);
    ASSERT_TRUE(music->AddMusic(ogg.data(), ogg.size(), "menu.ogg", ""));
    ASSERT_TRUE(music->AddMusic(ogg.data(), ogg.size(), "theme.ogg", "comics"));
    music->Play("menu", "", false);
    g_currentPlayer.musicVolume = 0.3f;
    pages("s", 1);
    start();
    std::string list;
    const int16_t menu = music->FindTrack("menu", "");
    // No music of its own, its own track, and a track that is not loaded: the menu's plays on after.
    for (const char* track : {"", "theme", "ghost"}) {
        SCOPED_TRACE(track);
        const bool loaded = std::string(track) == "theme";
        play("s", true, track, *track != '\0' ? "comics" : "");
        EXPECT_EQ(music->GetCurrentMusic(list), loaded ? "theme" : "menu");
        EXPECT_EQ(list, loaded ? "comics" : "");
        player->Stop();
        EXPECT_EQ(music->GetCurrentMusic(list), "menu");
        EXPECT_EQ(list, "");
        const int32_t state = music->GetTrackState(menu);
        EXPECT_TRUE(state == aMusicManager::PLAYING || state == aMusicManager::FADING_IN) << state;
    }
    EXPECT_FLOAT_EQ(music->GetTrackVolume(menu), 0.3f);
}

TEST_F(Comics, FramesOfAShownPageAllocateNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "no allocation counter in this build";
    pages("s", 2);
    start();
    play("s");
    settle();
    // Counting starts only after the page has settled.
    alloc_counter::Scope scope;
    for (int i = 0; i < 300; ++i) player->Update(0.01f);
    EXPECT_EQ(scope.count(), 0u);
}

// When the bounds are reversed, the result is the low bound.
TEST(ComicsClamp, LowWinsOverHigh) {
    EXPECT_EQ(Clamp(0.5f, 0.0f, 1.0f), 0.5f);
    EXPECT_EQ(Clamp(-1.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(Clamp(2.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Clamp(0.5f, 1.0f, 0.0f), 1.0f);  // low above the value comes first
}

}  // namespace
