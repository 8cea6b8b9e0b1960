// The main menu over the engine's hub and GUI server: the virtual clock and its scenes, the
// ravens, the button results, the ambience switch and data without the menu's videos or particles.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../support/alloc_counter.h"
#include "Shell/CDialogMainMenu.h"
#include "Shell/CGameIni.h"
#include "Shell/ProfilesManager.h"
#include "menu_fixture.h"
#include "util/a_random.h"

namespace {

// The window with its background at (10, 20) and the six buttons in a column.
const char* const kLayout =
    "widget MainMenu\n{\n  AreaRect 0 0 1024 768\n"
    "  widget Background\n  {\n    AreaRect 10 20 1000 700\n  }\n"
    "  widget Welcome\n  {\n    AreaRect 20 20 200 20\n  }\n"
    "  widget UserName\n  {\n    AreaRect 20 50 200 20\n  }\n"
    "  widget Play\n  {\n    AreaRect 800 400 100 20\n  }\n"
    "  widget Options\n  {\n    AreaRect 800 430 100 20\n  }\n"
    "  widget Help\n  {\n    AreaRect 800 460 100 20\n  }\n"
    "  widget Credits\n  {\n    AreaRect 800 490 100 20\n  }\n"
    "  widget ChangeProfile\n  {\n    AreaRect 800 520 100 20\n  }\n"
    "  widget Exit\n  {\n    AreaRect 800 550 100 20\n  }\n}\n";

// Video widths per scene, so that draws tell the scenes apart (all 48 high).
const int kVideoWidth[4] = {64, 80, 96, 112};

class MainMenu : public menutest::MenuFixture {
protected:
    // What of the menu's data exists.
    struct Data {
        bool ravens = true;
        bool particles = true;
        bool videos = true;
    };
    void addData(const Data& data) {
        for (int i = 0; i < CDialogMainMenu::kScenes; ++i) {
            const CDialogMainMenu::PresetInfo& p = CDialogMainMenu::kPresets[i];
            if (data.videos) addVideo(p.video, kVideoWidth[i], 48);
            for (const auto& particle : p.particles) {
                if (data.particles && particle.name != nullptr) addParticle(particle.name);
            }
        }
        if (data.ravens) addParticle("menu_ravens", "emit_per_sec 12\nemitter_life 0\nfps 50\nparticle_life 8 9\n");
    }
    // The menu as the shell brings it up: queued, initialised, shown.
    void bringUp(CDialogMainMenu& menu, const std::string& layoutText = kLayout) {
        layout(layoutText);
        menu.QueueResources();
        menu.Init();
        menu.Show();
    }
    // The draws of the scenes' videos since the last call, as "width alpha" pairs.
    std::vector<std::string> videoDraws() {
        std::vector<std::string> out;
        for (const std::string& line : rec->lines({"draw"})) {
            int w = 0, h = 0;
            char at[64] = {};
            unsigned colour = 0;
            if (std::sscanf(line.c_str(), "draw %dx%d src %*g,%*g %*gx%*g at %63s %*gx%*g %x", &w, &h, at, &colour) ==
                    4 &&
                h == 48) {
                out.push_back(std::to_string(w) + " " + at + " " + std::to_string(colour >> 24));
            }
        }
        rec->calls.clear();
        return out;
    }
};

TEST_F(MainMenu, SceneAndBlendFollowTheHour) {
    struct Case {
        float hour;
        int32_t base, next;
        float blend;
    };
    const Case cases[] = {
        {0.0f, 3, 0, 0.0f},   {5.9f, 0, -1, 0.0f}, {6.0f, 0, 1, 0.0f},   {7.0f, 0, 1, 0.5f},
        {7.99f, 0, 1, 0.995f}, {8.0f, 1, -1, 0.0f}, {10.0f, 1, 2, 0.0f}, {11.0f, 1, 2, 0.5f},
        {20.0f, 2, 3, 0.0f},  {21.5f, 2, 3, 0.75f}, {23.9f, 3, -1, 0.0f}, {1.0f, 3, 0, 0.5f},
    };
    CDialogMainMenu menu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        menu.SetHour(c.hour);
        menu.SelectPresets();
        EXPECT_EQ(menu.GetBase(), c.base);
        EXPECT_EQ(menu.GetNext(), c.next);
        EXPECT_NEAR(menu.GetBlend(), c.blend, 1e-4f);
    }
    EXPECT_EQ(CDialogMainMenu::PresetForHour(24.0f), 4);
}

// A start at 07:xx begins at hour 7 with morning over night at half; five seconds later only the
// morning is drawn. The clock runs a virtual hour in five seconds and wraps at 24.
TEST_F(MainMenu, StartsAtTheLocalHourCrossFadesAndWraps) {
    addData({});
    clock.hour = 7;
    CDialogMainMenu menu;
    bringUp(menu);
    EXPECT_FLOAT_EQ(menu.GetHour(), 7.0f);
    render();
    EXPECT_EQ(videoDraws(), (std::vector<std::string>{"64 10,20 255", "80 10,20 127"}));
    for (int i = 0; i < 250; ++i) menu.Update(0.02f);
    EXPECT_NEAR(menu.GetHour(), 8.0f, 1e-3f);
    menu.Update(0.01f);
    render();
    EXPECT_EQ(videoDraws(), (std::vector<std::string>{"80 10,20 255"}));

    menu.SetHour(23.9f);
    menu.Update(0.04f);
    EXPECT_NEAR(menu.GetHour(), 23.908f, 1e-4f);
    menu.SetHour(23.995f);
    menu.Update(0.04f);
    EXPECT_EQ(menu.GetHour(), 0.0f);
}

// Opening the menu decodes no video: a scene's first frame is decoded when the scene is first drawn
// or played, so the scenes the clock has not reached cost nothing. A scene reached later plays
// from its first frame as a video opened on its own does.
TEST_F(MainMenu, ScenesDecodeTheirFirstFrameWhenFirstDrawnOrPlayed) {
    addData({});
    clock.hour = 7;  // night with morning over it
    CDialogMainMenu menu;
    bringUp(menu);
    const auto decoded = [&] {
        std::vector<int> frames;
        for (int i = 0; i < CDialogMainMenu::kScenes; ++i) frames.push_back(menu.GetScene(i).video.GetFramesDecoded());
        return frames;
    };
    const auto opened = [&] {
        std::vector<bool> open;
        for (int i = 0; i < CDialogMainMenu::kScenes; ++i) open.push_back(menu.GetScene(i).video.IsOpen());
        return open;
    };
    EXPECT_EQ(decoded(), (std::vector<int>{0, 0, 0, 0}));
    // Only the scenes of the first frame are opened with the menu; the others after it shows.
    EXPECT_EQ(opened(), (std::vector<bool>{true, true, false, false}));
    render();
    EXPECT_EQ(decoded(), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(videoDraws(), (std::vector<std::string>{"64 10,20 255", "80 10,20 127"}));
    EXPECT_EQ(opened(), (std::vector<bool>{true, true, false, false}));
    menu.Update(0.0f);
    EXPECT_EQ(opened(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(decoded(), (std::vector<int>{1, 1, 0, 0}));

    // At ten the day joins the morning; its first update is longer than a frame of the video.
    menu.SetHour(10.0f);
    menu.Update(0.15f);
    EXPECT_EQ(menu.GetNext(), 2);
    aTheoraVideo alone;
    ASSERT_TRUE(alone.Open("video:main_menu_day.ogv", true));
    alone.Update(0.0f);
    alone.Update(0.15f);
    const aTheoraVideo& day = menu.GetScene(2).video;
    EXPECT_EQ(day.GetFramesDecoded(), alone.GetFramesDecoded());
    const std::pair<int, int> points[] = {{0, 0}, {47, 23}, {95, 47}};
    for (const auto& [x, y] : points) {
        EXPECT_EQ(day.GetImage().GetPixel(x, y), alone.GetImage().GetPixel(x, y)) << x << "," << y;
    }
    EXPECT_EQ(menu.GetScene(3).video.GetFramesDecoded(), 0);
}

TEST_F(MainMenu, RavensFlyOnlyOutsideTheNightTwentyToThirtySecondsApart) {
    addData({});
    CDialogMainMenu menu;
    clock.hour = 3;  // night
    bringUp(menu);
    for (int i = 0; i < 200; ++i) menu.Update(0.05f);  // ten seconds, still night
    ASSERT_EQ(menu.GetBase(), 0);
    ASSERT_NE(menu.GetRavens(), nullptr);
    EXPECT_EQ(menu.GetRavens()->GetLiveCount(), 0u);
    EXPECT_EQ(menu.GetRavensTimer(), 0.0f);

    for (uint32_t seed : {1u, 77u, 4242u}) {
        SCOPED_TRACE(seed);
        a_srand(seed);
        menu.Show();  // the first flight comes with the first update outside the night
        menu.SetHour(12.0f);
        menu.Update(0.05f);
        const aVector2 at = menu.GetRavens()->GetPosition();
        EXPECT_GE(at.x, 410.0f);
        EXPECT_LE(at.x, 509.0f);
        EXPECT_EQ(at.y, 150.0f);
        EXPECT_GT(menu.GetRavens()->GetLiveCount(), 0u);
        // The next flight: the timer jumps back up when it starts.
        float elapsed = 0.0f;
        float last = menu.GetRavensTimer();
        for (int i = 0; i < 1000; ++i) {
            menu.SetHour(12.0f);
            menu.Update(0.05f);
            elapsed += 0.05f;
            if (menu.GetRavensTimer() > last) break;
            last = menu.GetRavensTimer();
        }
        EXPECT_GE(elapsed, 20.0f);
        EXPECT_LE(elapsed, 30.1f);
    }

    // Ravens already flying go on at night; no new flight starts.
    const float timer = menu.GetRavensTimer();
    const float clockBefore = menu.GetRavens()->GetClock();
    menu.SetHour(3.0f);
    menu.Update(0.5f);
    EXPECT_GT(menu.GetRavens()->GetClock(), clockBefore);
    EXPECT_EQ(menu.GetRavensTimer(), timer);
}

TEST_F(MainMenu, ButtonResultLastsUntilTheNextRender) {
    struct Case {
        const char* button;
        int y;
        int32_t code;
    };
    const Case cases[] = {{"Play", 410, 4},    {"Options", 440, 5},       {"Help", 470, 6},
                          {"Credits", 500, 7}, {"ChangeProfile", 530, 9}, {"Exit", 560, 8}};
    CDialogMainMenu menu;
    bringUp(menu);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        render();
        EXPECT_EQ(menu.GetState(), 2);
        click(850, c.y);
        EXPECT_EQ(menu.GetState(), c.code);
        frame();
        EXPECT_EQ(menu.GetState(), c.code);
        render();
        EXPECT_EQ(menu.GetState(), 2);
    }
}

TEST_F(MainMenu, ButtonsWelcomeAndUserName) {
    CDialogMainMenu menu;
    bringUp(menu);
    menu.ShowButtons(false);
    for (const char* name : {"Play", "Options", "Help", "Credits", "ChangeProfile", "Exit", "Welcome"}) {
        EXPECT_FALSE(widget(name)->IsVisible(true)) << name;
    }
    menu.ShowWelcome(true);
    EXPECT_TRUE(widget("Welcome")->IsVisible(true));
    EXPECT_FALSE(widget("Play")->IsVisible(true));
    ProfileRecord profile;
    profile.name = "Zo\xC3\xA9 \xD0\x90";  // names are UTF-8: an e acute and a Cyrillic capital A
    menu.SetUserName(profile);
    EXPECT_EQ(widget("UserName")->GetText(), u"Zo\u00E9 \u0410");
}

TEST_F(MainMenu, AmbienceIsQueuedOnlyWhenSwitchedOnAndDescribed) {
    struct Case {
        bool ambient;
        bool description;
        int32_t state;
    };
    const Case cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ambient << c.description);
        std::filesystem::remove_all(dir.folder() + "sounds");
        if (c.description) {
            menutest::writeText(dir.folder() + "sounds/main_menu_ambient.ini", "[rain]\nvolume = 1\nloop = 1\n");
        }
        menutest::writeText(dir.folder() + "ambients/_sounds.list", "rain.wav 1.0\n");
        CGameIni ini;
        ini.ambient = c.ambient;
        CDialogMainMenu menu;
        menu.QueueResources();
        EXPECT_EQ(menu.GetState(), 0);
        EXPECT_EQ(menu.GetAmbient().GetState(), c.state);
        EXPECT_EQ(menu.GetAmbient().GetEntries().size(), c.state == 1 ? 1u : 0u);
    }
}

// Data without the ravens, the scenes' particle systems or their videos, or a layout without the
// background: the menu runs and draws what there is.
TEST_F(MainMenu, MissingVideosParticlesOrBackgroundAreSkipped) {
    struct Case {
        const char* what;
        bool ravens, particles, videos, background;
        std::size_t videosDrawn;
    };
    const Case cases[] = {
        {"nothing at all", false, false, false, true, 0},
        {"no ravens", false, true, true, true, 2},
        {"no particles", true, false, true, true, 2},
        {"no videos", true, true, false, true, 0},
        {"no background", true, true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::filesystem::remove_all(dir.folder() + "video");
        std::filesystem::remove_all(dir.folder() + "particles");
        addData({c.ravens, c.particles, c.videos});
        std::string text = kLayout;
        if (!c.background) text.replace(text.find("Background"), 10, "Backdrop");
        clock.hour = 7;
        CDialogMainMenu menu;
        bringUp(menu, text);
        for (int i = 0; i < 300; ++i) {
            frame();
            menu.Update(0.05f);  // 15 s: an hour boundary and a raven flight
            render();
        }
        menu.Hide();
        menu.Show();
        rec->calls.clear();
        render();
        EXPECT_EQ(videoDraws().size(), c.videosDrawn);
        if (!c.ravens) {
            EXPECT_TRUE(logged("Cannot find particle: menu_ravens")) << log;
        }
        if (!c.videos) {
            EXPECT_TRUE(logged("Cannot find video: video:main_menu_night.ogv")) << log;
        }
    }
}

// The menu's frames allocate nothing of their own: as much as the two videos of the cross-fade
// take when they are played directly (their decoder starts again at each loop).
TEST_F(MainMenu, FramesAllocateNoMoreThanTheirVideos) {
    if (!alloc_counter::available()) GTEST_SKIP() << "no allocation counter in this build";
    addData({});
    clock.hour = 10;  // day over morning
    CDialogMainMenu menu;
    bringUp(menu);
    aTheoraVideo videos[2];
    for (int i = 0; i < 2; ++i) {
        videos[i].Open((std::string("video:") + CDialogMainMenu::kPresets[i + 1].video + ".ogv").c_str(), true);
        videos[i].Update(0.0f);
    }
    // Long enough for the particle systems to reach as many particles as they keep alive.
    for (int i = 0; i < 250; ++i) {
        menu.Update(0.02f);
        for (aTheoraVideo& v : videos) v.Update(0.02f);
    }
    menu.SetHour(10.0f);
    std::size_t direct = 0;
    {
        alloc_counter::Scope scope;
        for (int i = 0; i < 300; ++i) {
            for (aTheoraVideo& v : videos) v.Update(0.02f);
        }
        direct = scope.count();
    }
    {
        alloc_counter::Scope scope;
        for (int i = 0; i < 300; ++i) menu.Update(0.02f);
        EXPECT_LE(scope.count(), direct);
    }
    EXPECT_EQ(menu.GetNext(), 2);

    // Without videos nothing at all.
    menu.Hide();
    std::filesystem::remove_all(dir.folder() + "video");
    file_forgetDiskCache();
    menu.Show();
    for (int i = 0; i < 250; ++i) menu.Update(0.02f);
    alloc_counter::Scope scope;
    for (int i = 0; i < 300; ++i) menu.Update(0.02f);
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
