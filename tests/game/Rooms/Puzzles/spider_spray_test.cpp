// The spider spray room played through the room slots: small rooms of the puzzle kit (runners as
// layered animations, web spiders on threads, the can and its home) and the gallery's own room.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "Rooms/Puzzles/SpiderSpray.h"
#include "Rooms/Kit/cRoomTransform.h"
#include "a_input_server.h"
#include "alloc_counter.h"
#include "gallery_puzzle.h"
#include "gfx/a_advanim.h"
#include "gfx/a_particle.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObjAdvAnim.h"
#include "puzzle_play_fixture.h"
#include "sound/a_sound.h"
#include "../room_open_fixture.h"

namespace {

using namespace roomtest;
using Spider = SpiderSpray::SPIDER_DATA;

// The room in its data: every runner "#H_SPIDER<g><i>" is a layered animation (or a plain picture)
// at room (40 + 60 k, 200), the web spiders' templates at (300, 20 + 30 (g - 1)), threads start at
// "P<g>_<i>" (x 300 + 10 i, y 5), the can at (20, 250) in its home (10, 240, 40 x 50).
struct Layout {
    std::string settings =
        "[SettingsSpiders]\nSpiders = 4\nSpidersWeb = 2\nSpeedOfSpidersOnWebUp = 40\nSpeedOfSpidersOnWebDown = 50\n";
    std::string generations =
        "[SpidersGeneration1]\nSpiders = 2\nSpidersWeb = 1\n[SpidersGeneration2]\nSpiders = 2\nSpidersWeb = 1\n";
    std::string spray = "[SettingsSpray]\nDRadiusSpray = 3\nSpraySpeedUpKoef = 1.5\n";
    std::string soundSection = "[Sounds]\nWinSound = ss_win\n";
    std::vector<std::string> runners = {"11", "12", "21", "22"};
    std::vector<int> webGenerations = {1, 2};           // generations with a template
    std::vector<std::string> threads = {"1_1", "2_1"};  // "P" items
    std::vector<std::string> hangs = {"1_1"};           // "SW" items
    bool layered = true;                                // runners as layered animations
    double runSeconds = 0.5;                            // the scurry sound's length
};

constexpr int kRunnerY = 200;
int runnerX(std::size_t k) { return 40 + 60 * static_cast<int>(k); }

std::string img(const std::string& name, int x, int y) {
    return "[" + name + "]\nClass = image\nImage = pic\nX = " + std::to_string(x) + "\nY = " + std::to_string(y) + "\n";
}
std::string box(const std::string& name, int x, int y, int w, int h) {
    return "[" + name + "]\nClass = object\nX = " + std::to_string(x) + "\nY = " + std::to_string(y) +
           "\nWidth = " + std::to_string(w) + "\nHeight = " + std::to_string(h) + "\n";
}

class SpiderSprayTest : public PuzzleTest {
protected:
    SpiderSpray& spiders(const Layout& l = Layout(), const std::string& name = "Spiders") {
        std::string objects, items;
        const std::string d = root + "_Locations/Puzzles/" + name + "/";
        std::string anims;
        for (std::size_t k = 0; k < l.runners.size(); ++k) {
            const std::string obj = "run" + l.runners[k];
            if (l.layered) {
                objects += "[" + obj + "]\nClass = adv_animation\nX = " + std::to_string(runnerX(k)) +
                           "\nY = " + std::to_string(kRunnerY) + "\n";
                writeText(d + "AdvAnims/" + obj + ".ini",
                          "[_General_]\nWidth=20\nHeight=20\nAutoStart=1\n[_Play_]\nblk = (Fps=10)(NLoops=100)\n"
                          "[blk]\nTexture = pic\nFrame = (Rect=0 0 20 20)(Disp=0 0)\nFrame = (Rect=0 0 20 20)(Disp=0 0)\n");
                anims += obj + "\n";
            } else {
                objects += img(obj, runnerX(k), kRunnerY);
            }
            items += "[#H_SPIDER" + l.runners[k] + "]\nObject = " + obj + "\nVisible = 0\n";
        }
        if (!anims.empty()) writeText(d + "AdvAnims/_animations.list", anims);
        for (int g : l.webGenerations) {
            const std::string obj = "web" + std::to_string(g) + "1";
            objects += img(obj, 300, 20 + 30 * (g - 1));
            items += "[#H_SPIDERONWEB" + std::to_string(g) + "1]\nObject = " + obj + "\nVisible = 0\n";
        }
        for (const std::string& t : l.threads) {
            const int i = std::stoi(t.substr(t.find('_') + 1));
            objects += box("p" + t, 300 + 10 * i, 5, 4, 4);
            items += "[P" + t + "]\nObject = p" + t + "\n";
        }
        for (const std::string& h : l.hangs) {
            const int g = std::stoi(h.substr(0, h.find('_')));
            objects += box("sw" + h, 250, 10 * g, 4, 4);
            items += "[SW" + h + "]\nObject = sw" + h + "\nVisible = 0\n";
        }
        objects += img("can", 20, 250) + box("place", 10, 240, 40, 50) + box("book", 360, 250, 30, 30) +
                   box("web", 380, 0, 20, 20);
        items += "[SPRAY_BIG]\nObject = can\nIsQuestItem = Cursor\nCursorHotSpot = 10, 10\n[PLACE_SPRAY_BIG]\nObject = place\n"
                 "[MORSE_BOOK]\nObject = book\n[PAYTINA]\nObject = web\n";
        writePuzzleRoom(name, "[Room]\nClass = SpiderSpray\n" + l.settings + l.generations + l.spray + l.soundSection,
                        objects, items, "",
                        "AFTER_3GEN_START \"Three.\"\nAFTER_4GEN_START \"Four.\"\nAFTER_WIN \"Won.\"\n");
        picture(d + "Images/pic.png", 20, 20);
        writeText(d + "Images/_images.list", "background.png 8888 8888\npic.png 8888 8888\n");
        sounds(name, {"ss_hiss", "ss_win"});
        writeBytes(d + "Sounds/ss_spider_run.wav", soundtest::wavSilence(l.runSeconds));
        {
            std::ofstream list(d + "Sounds/_sounds.list", std::ios::app);
            list << "ss_spider_run.wav 1\n";
        }
        particles(name);
        file_forgetDiskCache();
        panel();
        ui.panel.pSolveBtnPanel->SetVisible(true);
        SpiderSpray& room = addPuzzle<SpiderSpray>(name);
        watchSounds(room);
        return room;
    }
    // The current personage takes the can by a click (an item of its lists).
    void takenByClick(const std::string& room = "Spiders") {
        game.personage(kHero, true).item(room + ":SPRAY_BIG").useTo({"PAYTINA"});
    }
    void particles(const std::string& name) {
        const std::string d = root + "_Locations/Puzzles/" + name + "/Particles/";
        for (const char* p : {"#h_spray_pshick1", "#h_spray_pshick2"}) {
            writeText(d + p + ".psys", "fps 50\nemit_per_sec 30\nemitter_life 0\nparticle_life 0.2 0.4\n");
        }
        writeText(d + "_particles.list", "#h_spray_pshick1\n#h_spray_pshick2\n");
    }
    void watchSounds(SpiderSpray& room) {
        watch.watched.clear();
        watch.record.clear();
        watch.add("ss_hiss", room.GetSound("ss_hiss"));
        watch.add("ss_win", room.GetSound("ss_win"));
    }
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(watch.record.begin(), watch.record.end(), entry));
    }

    // Frames at rest; every message shown is noted (and closed) as it comes.
    void run(SpiderSpray& room, int frames, float dt = 0.04f) {
        for (int i = 0; i < frames; ++i) {
            frame(room, 0, 0, false, dt);
            noteMessage();
        }
    }
    void noteMessage() {
        if (!ui.message.IsVisible()) return;
        messages.push_back(ui.message.GetTextId());
        ui.message.Hide();
    }
    int shown(const std::string& id) const { return static_cast<int>(std::count(messages.begin(), messages.end(), id)); }

    // Every living spider hit at once, then frames until the generation changes or the room is won.
    void killGeneration(SpiderSpray& room) {
        const int32_t g = room.GetCurrentGeneration();
        room.HitSpidersInRect(PlayTest::rect(-2000, -2000, 6000, 6000));
        for (int i = 0; i < 500 && room.GetCurrentGeneration() == g && !room.IsWon(); ++i) run(room, 1);
    }
    // The can on the cursor as the base room's pick puts it there.
    void takeCan(SpiderSpray& room) {
        // The pointer over the can first: the room puts the pointer onto the can's point.
        CSpyItem* can = room.GetItemManager().FindItem("SPRAY_BIG");
        frame(room, static_cast<int>(can->GetPos().x) + 15, static_cast<int>(can->GetPos().y) + 15, false, 0.0f);
        ASSERT_TRUE(room.PickItemToCursor(can)) << log;
        ASSERT_TRUE(room.IsSprayOnCursor());
    }
    // A puff at the spider's middle (its item's screen point + 10).
    void puffAt(SpiderSpray& room, const Spider& s) {
        const aVector2 p = s.item->GetPos();
        click(room, static_cast<int>(p.x) + 10, static_cast<int>(p.y) + 10);
        noteMessage();
    }
    static std::vector<std::string> names(const SpiderSpray& room) {
        std::vector<std::string> out;
        for (const auto& s : room.GetSpiders()) out.push_back(s->item->GetKeyRef().GetItemName());
        return out;
    }
    static int alive(const SpiderSpray& room) {
        return static_cast<int>(std::count_if(room.GetSpiders().begin(), room.GetSpiders().end(),
                                              [](const auto& s) { return s->state == SpiderSpray::ALIVE; }));
    }

    std::vector<std::string> messages;
};

// ---- set-up

// One table of settings: the spider list (runners of a generation before its web spiders), the
// generations counted up to the first missing section, the counts as "%i" reads them.
TEST_F(SpiderSprayTest, BuildsItsSpidersFromTheSettings) {
    const struct Case {
        const char* what;
        std::string generations;
        std::vector<std::string> runners;
        std::vector<int> webGenerations;
        std::vector<std::string> list;
        std::vector<int32_t> perGeneration;
        int32_t generationCount;
    } cases[] = {
        {"sections 1 to 3 and 5",
         "[SpidersGeneration1]\nSpiders = 1\nSpidersWeb = 0\n[SpidersGeneration2]\nSpiders = 1\nSpidersWeb = 0\n"
         "[SpidersGeneration3]\nSpiders = 0\nSpidersWeb = 1\n[SpidersGeneration5]\nSpiders = 1\nSpidersWeb = 0\n",
         {"11", "21", "51"},
         {3},
         {"#H_SPIDER11", "#H_SPIDER21", "#H_SPIDERONWEB31"},
         {1, 1, 0},
         3},
        {"a template and two clones; no template, no web spider",
         "[SpidersGeneration1]\nSpiders = 1\nSpidersWeb = 3\n[SpidersGeneration2]\nSpiders = 1\nSpidersWeb = 2\n",
         {"11", "21"},
         {1},
         {"#H_SPIDER11", "#H_SPIDERONWEB11", "#H_SPIDERONWEB12", "#H_SPIDERONWEB13", "#H_SPIDER21"},
         {1, 1},
         2},
        {"missing runner items are left out, the count stays",
         "[SpidersGeneration1]\nSpiders = 3\nSpidersWeb = 1\n",
         {"11", "13"},
         {1},
         {"#H_SPIDER11", "#H_SPIDER13", "#H_SPIDERONWEB11"},
         {3},
         1},
        {"octal and hexadecimal counts", "[SpidersGeneration1]\nSpiders = 010\nSpidersWeb = 0x2\n",
         {"11", "12"},
         {1},
         {"#H_SPIDER11", "#H_SPIDER12", "#H_SPIDERONWEB11", "#H_SPIDERONWEB12"},
         {8},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Layout l;
        l.generations = c.generations;
        l.runners = c.runners;
        l.webGenerations = c.webGenerations;
        l.threads = {};
        l.hangs = {};
        l.settings = "[SettingsSpiders]\nSpiders = 4\nSpidersWeb = 2\nSpeedOfSpidersOnWebUp = 010\nSpeedOfSpidersOnWebDown = 0x10\n";
        SpiderSpray& room = spiders(l);
        EXPECT_EQ(names(room), c.list);
        EXPECT_EQ(room.GetSpidersPerGeneration(), c.perGeneration);
        EXPECT_EQ(room.GetGenerationCount(), c.generationCount);
        EXPECT_EQ(room.GetWebSpeedUp(), 8);
        EXPECT_EQ(room.GetWebSpeedDown(), 16);
        EXPECT_EQ(room.GetAliveCount(), 0);
        for (const auto& s : room.GetSpiders()) {
            EXPECT_EQ(s->state, SpiderSpray::NOT_OUT);
            EXPECT_EQ(s->runSound != nullptr, s->kind == SpiderSpray::RUNNER);
            EXPECT_NE(s->runSound, room.GetRunSound()) << "each runner has a clone of its own";
        }
    }
}

// A missing section says so once. Without its settings, its spray's or its sounds the room plays
// on its defaults (the web spiders at 50 and 45 pixels a second, the room's own win sound);
// without its first brood it cannot be played: no brood ever starts, Solve is not offered and
// nothing is won.
TEST_F(SpiderSprayTest, AMissingSectionIsNamedOnce) {
    const struct {
        const char* drop;
        const char* line;
        bool plays;
        int32_t up, down;
    } cases[] = {
        {"settings", "SpiderSpray. Room 'Spiders', no section [SettingsSpiders]: the room plays on its defaults", true, 50, 45},
        {"spray", "SpiderSpray. Room 'Spiders', no section [SettingsSpray]: the room plays on its defaults", true, 40, 50},
        {"sounds", "SpiderSpray. Room 'Spiders', no section [Sounds]: the room plays on its defaults", true, 40, 50},
        {"broods", "SpiderSpray. Room 'Spiders', no section [SpidersGeneration1]: the room cannot be played", false, 40, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drop);
        TearDown();
        SetUp();
        Layout l;
        if (std::string(c.drop) == "settings") l.settings.clear();
        if (std::string(c.drop) == "spray") l.spray.clear();
        if (std::string(c.drop) == "sounds") l.soundSection.clear();
        if (std::string(c.drop) == "broods") l.generations.clear();
        messages.clear();
        SpiderSpray& room = spiders(l);
        EXPECT_EQ(countLogged(c.line), 1) << log;
        EXPECT_EQ(countLogged("no section ["), 1) << log;
        EXPECT_EQ(countLogged("Don't find"), 0) << log;
        EXPECT_EQ(room.GetWebSpeedUp(), c.up);
        EXPECT_EQ(room.GetWebSpeedDown(), c.down);
        run(room, 5);
        EXPECT_FALSE(room.IsWon());
        if (c.plays) {
            EXPECT_EQ(room.GetGenerationCount(), 2);
            EXPECT_EQ(room.GetCurrentGeneration(), 1) << "the first brood is out";
            EXPECT_GT(room.GetAliveCount(), 0);
        } else {
            EXPECT_EQ(room.GetAliveCount(), -1);
            EXPECT_EQ(room.GetCurrentGeneration(), 0);
            run(room, 50);
            EXPECT_FALSE(room.IsWon()) << "won without a brood";
            EXPECT_TRUE(messages.empty()) << messages.front();
        }
        EXPECT_EQ(solve(room), c.plays);
        run(room, 1);
        EXPECT_EQ(room.IsWon(), c.plays);
        EXPECT_EQ(count("start ss_win"), c.plays ? 1 : 0);
    }
}

// The web spiders hang from their "SW" point (or the room's corner without one), their lowest
// point 100 to 299 pixels lower; the thread items hide; a second entry places nothing.
TEST_F(SpiderSprayTest, PlacesTheWebSpidersOnTheFirstEntry) {
    SpiderSpray& room = spiders();
    const auto& list = room.GetSpiders();
    const Spider& hung = *list[2];
    const Spider& cornered = *list[5];
    ASSERT_EQ(hung.item->GetKeyRef().GetItemName(), "#H_SPIDERONWEB11");
    ASSERT_EQ(cornered.item->GetKeyRef().GetItemName(), "#H_SPIDERONWEB21");
    const aVector2 sw = room.GetItemManager().FindItem("SW1_1")->GetPos();
    EXPECT_EQ(hung.start.x, sw.x);
    EXPECT_EQ(hung.start.y, sw.y);
    EXPECT_EQ(cornered.start.x, room.GetPos().x);
    EXPECT_EQ(cornered.start.y, room.GetPos().y);
    for (const Spider* s : {&hung, &cornered}) {
        EXPECT_EQ(s->target.x, s->start.x);
        EXPECT_GE(s->target.y - s->start.y, 100.0f);
        EXPECT_LE(s->target.y - s->start.y, 299.0f);
        EXPECT_EQ(s->current.y, s->start.y);
        EXPECT_FALSE(s->climbing);
    }
    EXPECT_FALSE(room.GetItemManager().FindItem("P1_1")->IsVisible());
    EXPECT_FALSE(room.GetItemManager().FindItem("P2_1")->IsVisible());
    EXPECT_FALSE(room.IsFreshStart());
    const float target = hung.target.y;
    room.Enter(nullptr);
    EXPECT_EQ(hung.target.y, target);
}

// ---- generations

// Three generations: the third is announced once, no fourth; each starts only after the last hit
// spider of the one before has fallen below the view.
TEST_F(SpiderSprayTest, GenerationsFollowOnceTheLastSpiderHasFallen) {
    Layout l;
    l.runners = {"11", "21", "31"};
    l.webGenerations = {};
    l.threads = {};
    l.hangs = {};
    l.generations = "[SpidersGeneration1]\nSpiders = 1\nSpidersWeb = 0\n[SpidersGeneration2]\nSpiders = 1\nSpidersWeb = 0\n"
                    "[SpidersGeneration3]\nSpiders = 1\nSpidersWeb = 0\n";
    SpiderSpray& room = spiders(l);
    run(room, 1);
    ASSERT_EQ(room.GetCurrentGeneration(), 1);
    const auto& list = room.GetSpiders();
    EXPECT_EQ(list[0]->state, SpiderSpray::ALIVE);
    EXPECT_TRUE(list[0]->item->IsVisible());
    EXPECT_TRUE(list[0]->runSound->isPlaying());
    EXPECT_EQ(list[1]->state, SpiderSpray::NOT_OUT);

    room.HitSpidersInRect(PlayTest::rect(-2000, -2000, 6000, 6000));
    EXPECT_EQ(list[0]->state, SpiderSpray::FALLING);
    EXPECT_FALSE(list[0]->runSound->isPlaying());
    const float bottom = static_cast<float>(room.GetViewRect().y + room.GetViewRect().height);
    int frames = 0;
    while (list[0]->state == SpiderSpray::FALLING && frames < 500) {
        EXPECT_EQ(room.GetCurrentGeneration(), 1);
        EXPECT_LE(list[0]->item->GetPos().y - 4.0f, bottom) << "still falling in view";
        run(room, 1);
        ++frames;
    }
    EXPECT_EQ(list[0]->state, SpiderSpray::DEAD);
    EXPECT_FALSE(list[0]->item->IsVisible());
    EXPECT_EQ(room.GetAliveCount(), 0);
    run(room, 1);
    EXPECT_EQ(room.GetCurrentGeneration(), 2);
    EXPECT_EQ(list[1]->state, SpiderSpray::ALIVE);

    killGeneration(room);
    ASSERT_EQ(room.GetCurrentGeneration(), 3);
    killGeneration(room);
    run(room, 1);
    EXPECT_TRUE(room.IsWon());
    EXPECT_EQ(shown("AFTER_3GEN_START"), 1);
    EXPECT_EQ(shown("AFTER_4GEN_START"), 0);
    EXPECT_EQ(shown("AFTER_WIN"), 1);
    expectNoErrorLines();
}

// A generation asking for more runners than it has brings back dead runners of earlier ones at
// their start places, each scurry loop at a point inside its length; a count nothing can meet is
// cut to the spiders that came out, so the room still goes on.
TEST_F(SpiderSprayTest, RefillsBringBackDeadRunnersAndCountsOnlyThoseThatCame) {
    Layout l;
    l.generations = "[SpidersGeneration1]\nSpiders = 2\nSpidersWeb = 1\n[SpidersGeneration2]\nSpiders = 3\nSpidersWeb = 1\n"
                    "[SpidersGeneration3]\nSpiders = 9\nSpidersWeb = 5\n";
    SpiderSpray& room = spiders(l);
    run(room, 1);
    const auto& list = room.GetSpiders();
    // The first generation's runners leave their start places as they fall.
    killGeneration(room);
    ASSERT_EQ(room.GetCurrentGeneration(), 2);
    EXPECT_EQ(room.GetAliveCount(), 4);
    EXPECT_EQ(alive(room), 4) << "two runners of its own, one brought back, its web spider";
    EXPECT_EQ(list[0]->state, SpiderSpray::ALIVE) << "the first dead runner in list order";
    EXPECT_EQ(list[1]->state, SpiderSpray::DEAD);
    const aVector2 start = list[0]->item->GetStartPos();
    EXPECT_EQ(list[0]->item->GetPos().x, room.GetPos().x + start.x);
    EXPECT_NEAR(list[0]->item->GetPos().y, room.GetPos().y + start.y, 0.01f);
    EXPECT_TRUE(list[0]->item->IsVisible());
    EXPECT_TRUE(list[0]->item->IsAnimPlaying());
    for (int i : {0, 3, 4}) {
        ASSERT_TRUE(list[static_cast<std::size_t>(i)]->runSound->isPlaying()) << i;
        const float at = list[static_cast<std::size_t>(i)]->runSound->getPosition();
        EXPECT_GE(at, 0.0f);
        EXPECT_LT(at, 0.5f);
    }
    EXPECT_EQ(countLogged("spiders could not come out"), 0);

    killGeneration(room);
    ASSERT_EQ(room.GetCurrentGeneration(), 3);
    EXPECT_EQ(alive(room), 6) << "every spider is out";
    EXPECT_EQ(room.GetAliveCount(), 6);
    EXPECT_EQ(countLogged("SpiderSpray::FrameMove(). Room 'Spiders', generation 3: 8 spiders could not come out"), 1)
        << log;
    killGeneration(room);
    run(room, 1);
    EXPECT_TRUE(room.IsWon());
}

// ---- motion

TEST_F(SpiderSprayTest, WebSpidersBobAndHitSpidersFallOutOfView) {
    SpiderSpray& room = spiders();
    run(room, 1);
    Spider& web = *room.GetSpiders()[2];
    ASSERT_EQ(web.state, SpiderSpray::ALIVE);
    const float span = web.target.y - web.start.y;
    // Below its lowest point it climbs, once, at the climbing speed.
    web.current.y = web.target.y + 1.0f;
    room.UpdateWebSpiders(0.1f);
    EXPECT_TRUE(web.climbing);
    EXPECT_FLOAT_EQ(web.current.y, web.target.y + 1.0f - 4.0f);
    EXPECT_FLOAT_EQ(web.item->GetPos().y, web.current.y);
    // Above a fifth of its span it goes down again.
    web.current.y = web.start.y + span / 5.0f - 1.0f;
    room.UpdateWebSpiders(0.1f);
    EXPECT_FALSE(web.climbing);
    EXPECT_GT(web.current.y, web.start.y + span / 5.0f - 1.0f);
    // Descending never passes far below the lowest point.
    for (int i = 0; i < 200; ++i) room.UpdateWebSpiders(0.04f);
    EXPECT_LT(web.current.y, web.target.y + 10.0f);
    EXPECT_EQ(web.item->GetPos().x, web.start.x);

    // Falling: twice the descending speed, runners and web spiders alike, hidden below the view.
    Spider& runner = *room.GetSpiders()[0];
    room.HitSpidersInRect(PlayTest::rect(-2000, -2000, 6000, 6000));
    const float ry = runner.item->GetPos().y, wy = web.item->GetPos().y;
    room.UpdateFallingSpiders(0.1f);
    EXPECT_FLOAT_EQ(runner.item->GetPos().y, ry + 10.0f);
    EXPECT_FLOAT_EQ(web.item->GetPos().y, wy + 10.0f);
    const float bottom = static_cast<float>(room.GetViewRect().y + room.GetViewRect().height);
    runner.item->SetPos(aVector2{runner.item->GetPos().x, bottom - 5.0f}, true);
    room.UpdateFallingSpiders(0.04f);
    EXPECT_EQ(runner.state, SpiderSpray::FALLING) << "at the bottom edge, not below";
    room.UpdateFallingSpiders(0.04f);
    EXPECT_EQ(runner.state, SpiderSpray::DEAD);
    EXPECT_FALSE(runner.item->IsVisible());
    EXPECT_EQ(room.GetAliveCount(), 2);
}

// ---- the spray

// One table of clicks with the can on the cursor (screen offsets from the first runner's corner).
TEST_F(SpiderSprayTest, APuffHitsTheLivingSpidersUnderItsSquare) {
    const struct {
        const char* what;
        int dx, dy;
        std::vector<int> hit;  // list indices
        bool home;
    } cases[] = {
        {"the runner's middle", 10, 10, {0}, false},
        {"its corner reached by the square", -9, -9, {0}, false},
        {"just beyond the square", -10, 10, {}, false},
        {"between two runners... and the web spider far", 30, 10, {}, false},
        {"on the can's home", -20, 50, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        SpiderSpray& room = spiders();
        run(room, 1);
        takeCan(room);
        const auto [x, y] = at(room, static_cast<float>(runnerX(0)), static_cast<float>(kRunnerY));
        click(room, x + c.dx, y + c.dy);
        std::vector<int> hit;
        for (std::size_t i = 0; i < room.GetSpiders().size(); ++i) {
            if (room.GetSpiders()[i]->state == SpiderSpray::FALLING) hit.push_back(static_cast<int>(i));
        }
        EXPECT_EQ(hit, c.hit);
        EXPECT_EQ(count("start ss_hiss"), c.home ? 0 : 1);
        EXPECT_EQ(room.GetSprayParticles(0)->GetLiveCount() > 0, !c.home);
        EXPECT_EQ(room.GetSprayParticles(1)->GetLiveCount() > 0, !c.home);
        EXPECT_EQ(room.IsSprayOnCursor(), !c.home);
        EXPECT_EQ(room.GetCursorItem() == nullptr, c.home);
        EXPECT_EQ(room.IsSystemCursorInView(), c.home);
        CSpyItem* can = room.GetItemManager().FindItem("SPRAY_BIG");
        EXPECT_EQ(can->IsVisible(), c.home);
        if (c.home) {
            EXPECT_EQ(can->GetPos().x, room.GetPos().x + 20.0f);
        }
    }
}

// Several spiders under one puff; holding the button sprays once; picking the can moves the
// pointer onto it and hides the system cursor.
TEST_F(SpiderSprayTest, OnePuffPerPressAndThePointerOnTheCan) {
    Layout l;
    l.generations = "[SpidersGeneration1]\nSpiders = 4\nSpidersWeb = 0\n";
    l.runners = {"11", "12", "13", "14"};
    takenByClick();
    SpiderSpray& room = spiders(l);
    run(room, 1);
    CSpyItem* can = room.GetItemManager().FindItem("SPRAY_BIG");
    const aVector2 canAt = can->GetPos();
    // Pressed on the can's middle: it goes onto the cursor with its hot spot 10, 10 under the
    // pointer, and the pointer is put onto the can's own point, not reported as motion.
    frame(room, static_cast<int>(canAt.x) + 15, static_cast<int>(canAt.y) + 15, true);
    ASSERT_TRUE(room.IsSprayOnCursor());
    int mx = -1, my = -1;
    input->getMousePos(mx, my);
    EXPECT_EQ(mx, static_cast<int>(can->GetPos().x));
    EXPECT_EQ(my, static_cast<int>(can->GetPos().y));
    EXPECT_EQ(mx, static_cast<int>(canAt.x) + 5);
    EXPECT_EQ(source.cursorX, mx) << "the system pointer moved there";
    int dx = 1, dy = 1;
    input->getMouseMove(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_FALSE(can->IsVisible());
    EXPECT_FALSE(room.IsSystemCursorInView());
    frame(room, mx, my);
    // Two runners 60 apart: the square between them (their edges 20 apart) reaches both when moved.
    const aVector2 first = room.GetSpiders()[0]->item->GetPos();
    room.GetSpiders()[1]->item->SetPos(aVector2{first.x + 25.0f, first.y}, true);
    const auto [x, y] = at(room, static_cast<float>(runnerX(0)), static_cast<float>(kRunnerY));
    hold(room, x + 22, y + 10, 6);
    frame(room, x + 22, y + 10);
    EXPECT_EQ(room.GetSpiders()[0]->state, SpiderSpray::FALLING);
    EXPECT_EQ(room.GetSpiders()[1]->state, SpiderSpray::FALLING);
    EXPECT_EQ(room.GetSpiders()[2]->state, SpiderSpray::ALIVE);
    EXPECT_EQ(count("start ss_hiss"), 1) << "held, not pressed again";
}

// A spider whose object has no frame to test (a plain picture) is hit through its object's
// rectangle.
TEST_F(SpiderSprayTest, ASpiderWithoutFramesIsHitByItsRectangle) {
    Layout l;
    l.layered = false;
    SpiderSpray& room = spiders(l);
    run(room, 1);
    takeCan(room);
    const auto [x, y] = at(room, static_cast<float>(runnerX(1)), static_cast<float>(kRunnerY));
    click(room, x + 25, y + 10);
    EXPECT_EQ(room.GetSpiders()[1]->state, SpiderSpray::FALLING);
    EXPECT_EQ(room.GetSpiders()[0]->state, SpiderSpray::ALIVE);
}

// ---- drawing

// Threads in grey at alpha 143 (71 at half the room's alpha) from the "P" item to the spider, each
// living web spider drawn after every other item; the can's ghost at its home at a quarter of its
// alpha while the mouse is over the home.
TEST_F(SpiderSprayTest, DrawsThreadsUnderTheWebSpidersAndTheCansGhost) {
    SpiderSpray& room = spiders();
    run(room, 1);
    const Spider& web = *room.GetSpiders()[2];
    room.UpdateWebSpiders(0.5f);  // hanging below its start
    for (float alpha : {1.0f, 0.5f}) {
        SCOPED_TRACE(alpha);
        room.SetAlpha(alpha);
        rec->calls.clear();
        room.Render();
        const auto& calls = rec->calls;
        const auto thread = std::find(calls.begin(), calls.end(), "primitive lines 1");
        ASSERT_NE(thread, calls.end());
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "primitive lines 1"), 1) << "one living web spider";
        ASSERT_EQ(rec->lastPrimitive.size(), 2u);
        EXPECT_EQ(rec->lastPrimitive[0].color, (static_cast<uint32_t>(143.0f * alpha) << 24) | 0x6F6F6Fu);
        const aVector2 p = room.GetItemManager().FindItem("P1_1")->GetPos();
        const aVector2 s = web.item->GetPos();
        EXPECT_FLOAT_EQ(rec->lastPrimitive[0].x, p.x);
        EXPECT_FLOAT_EQ(rec->lastPrimitive[0].y, p.y);
        EXPECT_FLOAT_EQ(rec->lastPrimitive[1].y, p.y + s.y - web.start.y);
        EXPECT_GT(rec->lastPrimitive[1].y, p.y);
        // The web spider comes right after its thread, after every other item.
        const auto draws = parseDraws(std::vector<std::string>(thread + 1, calls.end()));
        ASSERT_FALSE(draws.empty());
        EXPECT_FLOAT_EQ(draws.front().x, s.x);
        EXPECT_FLOAT_EQ(draws.front().y, s.y);
        const auto before = parseDraws(std::vector<std::string>(calls.begin(), thread));
        for (const Draw& d : before) EXPECT_FALSE(d.x == s.x && d.y == s.y) << "drawn once, over its thread";
    }
    room.SetAlpha(1.0f);
    takeCan(room);
    const aVector2 start = room.GetItemManager().FindItem("SPRAY_BIG")->GetStartPos();
    const aVector2 home{start.x + room.GetPos().x, start.y + room.GetPos().y};
    const auto [hx, hy] = at(room, 25.0f, 260.0f);
    frame(room, hx, hy);
    rec->calls.clear();
    room.Render();
    EXPECT_EQ(drawsAt(home.x, home.y, 0x3FFFFFFFu), 1);
    frame(room, hx + 100, hy - 100);
    rec->calls.clear();
    room.Render();
    EXPECT_EQ(drawsAt(home.x, home.y, 0x3FFFFFFFu), 0);
}

// ---- Solve and hints

TEST_F(SpiderSprayTest, SolveKnocksTheLivingSpidersDownAndWinsOnTheNextFrame) {
    SpiderSpray& room = spiders();
    run(room, 1);
    takeCan(room);
    const auto& list = room.GetSpiders();
    room.HitSpidersInRect(PlayTest::rect(runnerX(0) + 5, kRunnerY + 5, 4, 4));
    ASSERT_EQ(list[0]->state, SpiderSpray::FALLING);
    run(room, 2);
    const float falling = list[0]->item->GetPos().y;
    solve(room);
    for (int i : {1, 2}) EXPECT_EQ(list[static_cast<std::size_t>(i)]->state, SpiderSpray::FALLING) << i;
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_FALSE(room.IsSprayOnCursor());
    EXPECT_TRUE(room.IsSystemCursorInView());
    EXPECT_FALSE(room.GetItemManager().FindItem("SPRAY_BIG")->IsVisible());
    EXPECT_FALSE(room.GetItemManager().FindItem("MORSE_BOOK")->IsDisabled());
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(room.GetSolveCount(), 1);
    run(room, 1);
    EXPECT_TRUE(room.IsWon());
    EXPECT_EQ(shown("AFTER_WIN"), 1);
    EXPECT_GT(list[0]->item->GetPos().y, falling) << "still falling";
    run(room, 100);
    for (const auto& s : list) EXPECT_NE(s->state, SpiderSpray::ALIVE);
    EXPECT_EQ(room.GetAliveCount(), 0);
    // A new start keeps the spiders and is won again at once.
    restart(room);
    EXPECT_FALSE(room.IsWon());
    run(room, 1);
    EXPECT_TRUE(room.IsWon());
    EXPECT_EQ(shown("AFTER_WIN"), 2);
}

// ---- the end of the room

// Won by play with the can put back at home: the can is gone with the win, a click there takes
// nothing, the system cursor shows; the room no longer offers Solve, also on the next entry, and a
// new game offers it again.
TEST_F(SpiderSprayTest, WonWithTheCanAtHomeTheCanIsPutAway) {
    Layout l;
    l.generations = "[SpidersGeneration1]\nSpiders = 1\nSpidersWeb = 0\n";
    l.runners = {"11"};
    takenByClick();
    SpiderSpray& room = spiders(l);
    run(room, 1);
    ASSERT_EQ(alive(room), 1);
    const auto [cx, cy] = at(room, 30.0f, 260.0f);
    click(room, cx, cy);
    ASSERT_TRUE(room.IsSprayOnCursor()) << log;
    puffAt(room, *room.GetSpiders()[0]);
    ASSERT_EQ(room.GetSpiders()[0]->state, SpiderSpray::FALLING);
    click(room, cx, cy);
    ASSERT_FALSE(room.IsSprayOnCursor()) << "put back at home";
    ASSERT_TRUE(room.IsSystemCursorInView());
    for (int i = 0; i < 200 && !room.IsWon(); ++i) run(room, 1);
    ASSERT_TRUE(room.IsWon());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    click(room, cx, cy);
    noteMessage();
    EXPECT_FALSE(room.IsSprayOnCursor());
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_TRUE(room.IsSystemCursorInView());
    EXPECT_FALSE(room.GetItemManager().FindItem("SPRAY_BIG")->IsVisible());
    room.Leave();
    room.Enter(nullptr);
    run(room, 1);
    EXPECT_FALSE(room.GetPropertys().canSolve);
    restart(room);
    EXPECT_TRUE(room.GetPropertys().canSolve);
}

// Back or Solve with the can in the hand puts it home first, as a click on its home does; the
// room plays on and the can is taken again by a click.
TEST_F(SpiderSprayTest, TheCanInTheHandGoesHomeWhenThePanelAsksAndCanBeTakenAgain) {
    Layout l;
    l.generations = "[SpidersGeneration1]\nSpiders = 1\nSpidersWeb = 0\n";
    l.runners = {"11"};
    takenByClick();
    SpiderSpray& room = spiders(l);
    run(room, 1);
    CSpyItem* can = room.GetItemManager().FindItem("SPRAY_BIG");
    const aVector2 home = can->GetPos();
    const auto [cx, cy] = at(room, 30.0f, 260.0f);
    click(room, cx, cy);
    ASSERT_TRUE(room.IsSprayOnCursor()) << log;
    ASSERT_EQ(room.GetCursorItem(), can);
    ASSERT_TRUE(room.ReturnCursorItem());
    EXPECT_FALSE(room.IsSprayOnCursor());
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_TRUE(room.IsSystemCursorInView());
    EXPECT_TRUE(can->IsVisible());
    EXPECT_FLOAT_EQ(can->GetPos().x, home.x);
    EXPECT_FLOAT_EQ(can->GetPos().y, home.y);
    EXPECT_FALSE(room.ReturnCursorItem()) << "nothing left in the hand";
    run(room, 1);
    click(room, cx, cy);
    EXPECT_TRUE(room.IsSprayOnCursor());
    EXPECT_EQ(room.GetCursorItem(), can);
    EXPECT_FALSE(room.IsWon());
}

// Solve clears the solve switch: the button stays away on the next entry, and a second press
// (were it offered) would not count.
TEST_F(SpiderSprayTest, SolvedRoomNoLongerOffersSolve) {
    SpiderSpray& room = spiders();
    run(room, 1);
    solve(room);
    EXPECT_FALSE(room.GetPropertys().canSolve);
    run(room, 1);
    ASSERT_TRUE(room.IsWon());
    room.Leave();
    room.Enter(nullptr);
    run(room, 1);
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_EQ(room.GetSolveCount(), 1);
}

// The runners' scurry loops end when the player leaves the room and at a new game; the runners
// still out scurry again on the next entry.
TEST_F(SpiderSprayTest, TheScurryEndsWhenTheRoomIsLeft) {
    SpiderSpray& room = spiders();
    run(room, 1);
    const auto runners = [&] {
        std::vector<const Spider*> out;
        for (const auto& sp : room.GetSpiders()) {
            if (sp->kind == SpiderSpray::RUNNER && sp->state == SpiderSpray::ALIVE) out.push_back(sp.get());
        }
        return out;
    };
    ASSERT_EQ(runners().size(), 2u);
    for (const Spider* r : runners()) ASSERT_TRUE(r->runSound->isPlaying());
    room.Leave();
    run(room, 100);
    for (const auto& sp : room.GetSpiders()) {
        if (sp->runSound != nullptr) EXPECT_FALSE(sp->runSound->isPlaying()) << "after leaving";
    }
    room.Enter(nullptr);
    run(room, 1);
    for (const Spider* r : runners()) EXPECT_TRUE(r->runSound->isPlaying()) << "back in the room";
    room.Reset();
    for (const auto& sp : room.GetSpiders()) {
        if (sp->runSound != nullptr) EXPECT_FALSE(sp->runSound->isPlaying()) << "at a new game";
    }
}

// A descending speed of 0 or less, or none, keeps the room's own (45 pixels a second), the value
// said once at set-up: a hit spider falls out of view and the next generation comes.
TEST_F(SpiderSprayTest, HitSpidersFallWhateverTheDescendingSpeed) {
    for (const char* speed : {"0", "-40", "abc", "nan", "2001"}) {
        SCOPED_TRACE(speed);
        TearDown();
        SetUp();
        Layout l;
        l.settings = std::string("[SettingsSpiders]\nSpiders = 4\nSpidersWeb = 2\nSpeedOfSpidersOnWebUp = 40\n") +
                     "SpeedOfSpidersOnWebDown = " + speed + "\n";
        SpiderSpray& room = spiders(l);
        EXPECT_EQ(countLogged(std::string("Room 'Spiders', section [SettingsSpiders] key 'SpeedOfSpidersOnWebDown' = '") +
                              speed + "' kept its default 45"),
                  1)
            << log;
        EXPECT_EQ(room.GetWebSpeedDown(), 45);
        run(room, 1);
        ASSERT_EQ(room.GetCurrentGeneration(), 1);
        room.HitSpidersInRect(PlayTest::rect(-2000, -2000, 6000, 6000));
        run(room, 200);
        EXPECT_EQ(room.GetCurrentGeneration(), 2);
    }
}

// Counts far beyond any generation, below none or no number keep the default, said once each: the
// spiders the generation's items hold (two runners, one thread here); the room loads at once and
// plays on with them.
TEST_F(SpiderSprayTest, CountsOutsideAGenerationKeepTheirDefault) {
    const struct {
        const char* generation;
        const char* logged;
    } cases[] = {
        {"[SpidersGeneration1]\nSpiders = 2147483647\nSpidersWeb = 1\n", "key 'Spiders' = '2147483647'"},
        {"[SpidersGeneration1]\nSpiders = 2\nSpidersWeb = 2147483647\n", "key 'SpidersWeb' = '2147483647'"},
        {"[SpidersGeneration1]\nSpiders = 0x7fffffff\nSpidersWeb = 1\n", "key 'Spiders' = '0x7fffffff'"},
        {"[SpidersGeneration1]\nSpiders = 101\nSpidersWeb = 1\n", "key 'Spiders' = '101'"},
        {"[SpidersGeneration1]\nSpiders = 2\nSpidersWeb = -1\n", "key 'SpidersWeb' = '-1'"},
        {"[SpidersGeneration1]\nSpiders = nan\nSpidersWeb = 1\n", "key 'Spiders' = 'nan'"},
        {"[SpidersGeneration1]\nSpiders = 2\nSpidersWeb = two\n", "key 'SpidersWeb' = 'two'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.generation);
        TearDown();
        SetUp();
        Layout l;
        l.generations = std::string(c.generation) + "[SpidersGeneration2]\nSpiders = 2\nSpidersWeb = 1\n";
        SpiderSpray& room = spiders(l);
        EXPECT_EQ(countLogged(c.logged), 1) << log;
        EXPECT_LE(room.GetSpiders().size(), 6u) << "no more than the room has items for";
        EXPECT_EQ(room.GetSpidersPerGeneration()[0], 2);
        EXPECT_EQ(room.GetWebSpidersPerGeneration()[0], 1);
        run(room, 1);
        EXPECT_EQ(room.GetCurrentGeneration(), 1);
        EXPECT_GT(room.GetAliveCount(), 0);
        killGeneration(room);
        EXPECT_EQ(room.GetCurrentGeneration(), 2);
    }
}

// ---- faults

// Two plays of the same game save the same bytes; the room block of four runners and two web
// spiders is 11 + 4 x 50 + 2 x 30 bytes.
TEST_F(SpiderSprayTest, SavesAreTheSameForTheSamePlayAndSized) {
    std::vector<std::vector<uint8_t>> saves;
    std::size_t baseSize = 0;
    const uint32_t tick = clock.tickMs();
    for (int play = 0; play < 2; ++play) {
        TearDown();
        SetUp();
        // The same game: both begin at the same tick.
        clock.setTickOffset(0);
        clock.setTickOffset(tick - clock.tickMs());
        SpiderSpray& room = spiders();
        {
            // The base record alone: the same room class's parent part.
            SaveLoadSystem system;
            aPayloadWriter out;
            room.CRoomBase::SaveSelf(system, out);
            baseSize = out.position();
        }
        run(room, 3);
        saves.push_back(recordOf(room));
    }
    EXPECT_EQ(saves[0], saves[1]);
    EXPECT_EQ(saves[0].size() - baseSize, 271u);
}

// A scurry sound shorter than a millisecond starts at 0; a descending speed of 0 is refused at the
// load (the room's own taken), so a web spider still moves.
TEST_F(SpiderSprayTest, AShortSoundAndASpeedOfZeroDivideByNothing) {
    Layout l;
    l.runSeconds = 0.0005;
    l.settings = "[SettingsSpiders]\nSpiders = 4\nSpidersWeb = 2\nSpeedOfSpidersOnWebUp = 40\nSpeedOfSpidersOnWebDown = 0\n";
    SpiderSpray& room = spiders(l);
    run(room, 1);
    const Spider& runner = *room.GetSpiders()[0];
    ASSERT_LT(runner.runSound->getLength(), 0.001f);
    EXPECT_TRUE(runner.runSound->isPlaying());
    EXPECT_EQ(runner.runSound->getPosition(), 0.0f);
    const Spider& web = *room.GetSpiders()[2];
    const float y = web.current.y;
    run(room, 10);
    EXPECT_NE(web.current.y, y) << "the room's own speed";
    EXPECT_EQ(room.GetWebSpeedDown(), 45);
}

// A web spider without its thread item plays on, with no thread drawn; logged once at set-up.
TEST_F(SpiderSprayTest, AWebSpiderWithoutItsThreadPlaysWithoutOne) {
    Layout l;
    l.threads = {"2_1"};
    SpiderSpray& room = spiders(l);
    EXPECT_EQ(countLogged("P1_1"), 1) << log;
    run(room, 1);
    rec->calls.clear();
    room.Render();
    EXPECT_EQ(std::count(rec->calls.begin(), rec->calls.end(), "primitive lines 1"), 0);
    EXPECT_GE(drawsAt(room.GetSpiders()[2]->item->GetPos().x, room.GetSpiders()[2]->item->GetPos().y, 0xFFFFFFFFu), 1);
    killGeneration(room);
    EXPECT_EQ(room.GetCurrentGeneration(), 2);
}

// A block saved from other spiders (a generation section changed since) is refused with the
// block line and the room reset; cuts and flipped bytes load without harm.
TEST_F(SpiderSprayTest, ABlockOfOtherSpidersIsRefused) {
    SpiderSpray& room = spiders();
    run(room, 2);
    const std::vector<uint8_t> saved = recordOf(room);
    // Another room: the second generation has one more runner item.
    TearDown();
    SetUp();
    Layout l;
    l.runners = {"11", "12", "21", "22", "23"};
    l.generations = "[SpidersGeneration1]\nSpiders = 2\nSpidersWeb = 1\n[SpidersGeneration2]\nSpiders = 3\nSpidersWeb = 1\n";
    SpiderSpray& other = spiders(l);
    EXPECT_TRUE(loadRecord(other, saved));
    EXPECT_EQ(countLogged("SpiderSpray::LoadSelf(). Room 'Spiders', bad save block"), 1) << log;
    EXPECT_EQ(other.GetCurrentGeneration(), 0);

    TearDown();
    SetUp();
    SpiderSpray& same = spiders();
    for (std::size_t cut = 0; cut < saved.size(); ++cut) {
        std::vector<uint8_t> part(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(cut));
        loadRecord(same, part);
    }
    for (std::size_t at = 0; at < saved.size(); ++at) {
        std::vector<uint8_t> flipped = saved;
        flipped[at] ^= 0xA5;
        loadRecord(same, flipped);
        run(same, 1);
    }
    // A state out of range in the first spider's record.
    std::vector<uint8_t> bad = saved;
    const std::size_t block = saved.size() - 271;
    bad[block + 11] = 7;
    log.clear();
    loadRecord(same, bad);
    EXPECT_EQ(countLogged("bad save block"), 1);
}

// A game saved before the room was first entered holds web spiders without a thread, and a block
// may give one a thread of a hair's length: played on without an entry, the first brood's web
// spider comes out hung on a thread as the entry gives it, bobs, and the room's save of that state
// loads again.
TEST_F(SpiderSprayTest, AWebSpiderComingOutWithoutAThreadGetsOne) {
    int n = 0;
    for (const float thread : {0.0f, 2.35e-38f}) {
        SCOPED_TRACE(thread);
        SpiderSpray& room = spiders(Layout(), "Spiders" + std::to_string(n++));
        // Fresh start, not won, none alive, no generation, the can at home; each spider not out,
        // every point at 0 but the end of the first web spider's thread, not climbing, no sound.
        std::vector<uint8_t> block(11 + 30 * room.GetSpiders().size(), 0);
        block[0] = 1;
        std::memcpy(block.data() + 11 + 30 * 2 + 24, &thread, sizeof thread);
        SaveLoadSystem system;
        aPayloadWriter base;
        room.CRoomBase::SaveSelf(system, base);
        std::vector<uint8_t> record(base.data(), base.data() + base.position());
        record.insert(record.end(), block.begin(), block.end());
        log.clear();
        ASSERT_TRUE(loadRecord(room, record));
        ASSERT_EQ(countLogged("bad save block"), 0) << log;
        run(room, 100, 0.1f);
        const Spider& web = *room.GetSpiders()[2];
        ASSERT_EQ(web.kind, SpiderSpray::ON_WEB);
        ASSERT_EQ(web.state, SpiderSpray::ALIVE);
        EXPECT_GE(web.target.y - web.start.y, 100.0f);
        EXPECT_TRUE(std::isfinite(web.current.y));
        const std::vector<uint8_t> again = recordOf(room);
        log.clear();
        EXPECT_TRUE(loadRecord(room, again));
        EXPECT_EQ(countLogged("bad save block"), 0) << log;
    }
}

// A living web spider saved with a thread of no length could never bob (its step divides by the
// thread's length): such a block is refused, and the room's own saves still load.
TEST_F(SpiderSprayTest, AWebSpiderOnAThreadOfNoLengthIsRefused) {
    SpiderSpray& room = spiders();
    run(room, 1);
    Spider& web = *room.GetSpiders()[2];
    ASSERT_EQ(web.kind, SpiderSpray::ON_WEB);
    ASSERT_EQ(web.state, SpiderSpray::ALIVE);
    const std::vector<uint8_t> good = recordOf(room);
    web.target.y = web.start.y;
    const std::vector<uint8_t> bad = recordOf(room);
    log.clear();
    loadRecord(room, bad);
    EXPECT_EQ(countLogged("SpiderSpray::LoadSelf(). Room 'Spiders', bad save block"), 1) << log;
    log.clear();
    loadRecord(room, good);
    EXPECT_EQ(countLogged("bad save block"), 0) << log;
}

// Drawing changes nothing: after 100 frames of drawing the spiders and the can are as before, no
// sound was paused or replayed.
TEST_F(SpiderSprayTest, DrawingTouchesNoItem) {
    SpiderSpray& room = spiders();
    run(room, 1);
    takeCan(room);
    for (std::size_t i = 0; i < room.GetSpiders().size(); ++i) {
        watch.add("run" + std::to_string(i), room.GetSpiders()[i]->runSound);
    }
    const auto snapshot = [&] {
        std::vector<std::string> s;
        for (const auto& sp : room.GetSpiders()) {
            const CSpyItem* it = sp->item;
            s.push_back(std::to_string(it->IsVisible()) + " " + std::to_string(it->GetColor()) + " " +
                        std::to_string(it->GetPos().x) + "," + std::to_string(it->GetPos().y));
        }
        const CSpyItem* can = room.GetItemManager().FindItem("SPRAY_BIG");
        s.push_back(std::to_string(can->IsVisible()) + " " + std::to_string(can->GetColor()) + " " +
                    std::to_string(can->GetPos().x) + "," + std::to_string(can->GetPos().y));
        return s;
    };
    const auto [hx, hy] = at(room, 25.0f, 260.0f);
    frame(room, hx, hy, false, 0.0f);
    const auto before = snapshot();
    watch.record.clear();
    for (int i = 0; i < 100; ++i) {
        room.Render();
        watch.sample();
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(watch.record, std::vector<std::string>{});
}

// Frames and drawing allocate nothing while a generation runs and after a puff.
TEST_F(SpiderSprayTest, FramesAndDrawingAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    useQuietDevice();
    gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    hub->GetParticleManager()->SetImageManager(hub->GetImageManager(), kRoom);
    SpiderSpray& room = spiders();
    run(room, 1);
    takeCan(room);
    const auto [x, y] = at(room, 200.0f, 100.0f);
    click(room, x, y);
    for (int f = 0; f < 3; ++f) {
        frame(room, x, y);
        room.Render();
    }
    alloc_counter::Scope scope;
    for (int f = 0; f < 1000; ++f) {
        frame(room, x, y);
        room.Render();
    }
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace

// ---- saves

namespace {

// In the middle of the second generation (spiders alive, one falling, the can on the cursor): the
// save gives the same bytes again after loading, states, places, climbing and the runners' sounds
// come back, and play goes on to the win.
TEST_F(SpiderSprayTest, SavesAndRestoresInTheMiddleOfAGeneration) {
    SpiderSpray& first = spiders();
    run(first, 1);
    killGeneration(first);
    ASSERT_EQ(first.GetCurrentGeneration(), 2);
    takeCan(first);
    first.HitSpidersInRect(PlayTest::rect(runnerX(2), kRunnerY, 4, 4));
    run(first, 3);
    {
        const std::vector<uint8_t> record = recordOf(first);
        SaveLoadSystem system;
        aPayloadWriter base;
        first.CRoomBase::SaveSelf(system, base);
        EXPECT_EQ(record.size() - base.position(), 271u);
    }
    struct Kept {
        int32_t state;
        aVector2 current, start, target;
        bool climbing, playing;
        float position;
    };
    std::vector<Kept> kept;
    for (const auto& s : first.GetSpiders()) {
        kept.push_back({s->state, s->current, s->start, s->target, s->climbing,
                        s->runSound != nullptr && s->runSound->isPlaying(),
                        s->runSound != nullptr ? s->runSound->getPosition() : 0.0f});
    }
    ASSERT_EQ(kept[3].state, SpiderSpray::FALLING) << "runner 21";
    ASSERT_EQ(kept[4].state, SpiderSpray::ALIVE);
    ASSERT_EQ(kept[5].state, SpiderSpray::ALIVE);
    watch.watched.clear();
    SpiderSpray& room = expectSaveRoundTrip<SpiderSpray>();
    room.Enter(nullptr);
    ASSERT_EQ(room.GetSpiders().size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        const Spider& s = *room.GetSpiders()[i];
        EXPECT_EQ(s.state, kept[i].state);
        EXPECT_EQ(s.current.y, kept[i].current.y);
        EXPECT_EQ(s.start.x, kept[i].start.x);
        EXPECT_EQ(s.target.y, kept[i].target.y);
        EXPECT_EQ(s.climbing, kept[i].climbing);
        if (s.runSound != nullptr) {
            EXPECT_EQ(s.runSound->isPlaying(), kept[i].playing);
            if (kept[i].playing) {
                EXPECT_NEAR(s.runSound->getPosition(), kept[i].position, 0.05f);
            }
        }
    }
    EXPECT_EQ(room.GetCurrentGeneration(), 2);
    EXPECT_TRUE(room.IsSprayOnCursor());
    EXPECT_EQ(room.GetCursorItem(), room.GetItemManager().FindItem("SPRAY_BIG"));
    while (!room.IsWon() && room.GetCurrentGeneration() < 5) killGeneration(room);
    EXPECT_TRUE(room.IsWon());
    expectNoErrorLines();
}

// ---- the gallery's room

// The kit's particle systems take their pictures from the test room's list, where the game's
// particle picture is not.
constexpr const char* kParticleTexture = "Cannot find image: sparkle : hall";

class SpiderGalleryTest : public GalleryPuzzleTest {
protected:
    // The middle of the spider's picture on the screen: its frame for a runner, its object for a
    // web spider.
    static aVector2 middle(const Spider& s) {
        const auto* anim = dynamic_cast<const CSpyObjAdvAnim*>(s.item->GetObject());
        aRect r;
        if (anim != nullptr && anim->GetAnim() != nullptr && anim->GetAnim()->GetFrameRect(r)) {
            const aVector2 p = s.item->GetPos();
            return {p.x + static_cast<float>(r.x) + static_cast<float>(r.width) / 2.0f,
                    p.y + static_cast<float>(r.y) + static_cast<float>(r.height) / 2.0f};
        }
        const aRect o = GetItemObjectRect(s.item);
        return {static_cast<float>(o.x) + static_cast<float>(o.width) / 2.0f, static_cast<float>(o.y) + static_cast<float>(o.height) / 2.0f};
    }
    void closeMessage() {
        if (!ui.message.IsVisible()) return;
        messages.push_back(ui.message.GetTextId());
        ui.message.Hide();
    }
    std::vector<std::string> messages;
    // One puff at every living spider that is not over the can's home, frames until they fell.
    void sprayGeneration(SpiderSpray& room) {
        const int32_t g = room.GetCurrentGeneration();
        for (int round = 0; round < 200 && room.GetCurrentGeneration() == g && !room.IsWon(); ++round) {
            for (const auto& s : room.GetSpiders()) {
                if (s->state != SpiderSpray::ALIVE) continue;
                const aVector2 m = middle(*s);
                const CSpyItem* place = room.GetItemManager().FindItem("PLACE_SPRAY_BIG");
                const aRect home = GetItemObjectRect(place);
                if (home.Contains(static_cast<int16_t>(m.x), static_cast<int16_t>(m.y))) continue;
                frame(room, static_cast<int>(m.x), static_cast<int>(m.y), true, 0.0f);
                frame(room, static_cast<int>(m.x), static_cast<int>(m.y), false, 0.0f);
                closeMessage();
                ASSERT_TRUE(room.IsSprayOnCursor());
            }
            frame(room, 0, 0);
            closeMessage();
        }
    }
    void takeCan(SpiderSpray& room) {
        const aRect can = GetItemObjectRect(room.GetItemManager().FindItem("SPRAY_BIG"));
        click(room, can.x + can.width / 2, can.y + can.height / 2);
        ASSERT_TRUE(room.IsSprayOnCursor()) << log;
    }
};

TEST_F(SpiderGalleryTest, SprayedThroughThreeBroodsToTheBook) {
    game.personage(kHero, true).item("SpiderSpray:SPRAY_BIG").useTo({"PAYTINA"});
    SpiderSpray& room = openGallery<SpiderSpray>("SpiderSpray");
    ASSERT_EQ(room.GetGenerationCount(), 3);
    ASSERT_EQ(room.GetSpiders().size(), 12u);
    frame(room, 0, 0);
    ASSERT_EQ(room.GetCurrentGeneration(), 1);
    takeCan(room);
    int32_t seen = 1;
    while (!room.IsWon() && seen <= 3) {
        ASSERT_EQ(room.GetCurrentGeneration(), seen);
        sprayGeneration(room);
        if (HasFatalFailure()) return;
        ++seen;
    }
    frame(room, 0, 0);
    closeMessage();
    EXPECT_TRUE(room.IsWon());
    EXPECT_EQ(messages, (std::vector<std::string>{"AFTER_3GEN_START", "AFTER_WIN"}));
    EXPECT_FALSE(room.GetItemManager().FindItem("MORSE_BOOK")->IsDisabled());
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_FALSE(solveShown());
    expectNoErrorLines({kParticleTexture});
}

TEST_F(SpiderGalleryTest, SolvedInTheSecondBrood) {
    game.personage(kHero, true).item("SpiderSpray:SPRAY_BIG").useTo({"PAYTINA"});
    SpiderSpray& room = openGallery<SpiderSpray>("SpiderSpray");
    frame(room, 0, 0);
    takeCan(room);
    sprayGeneration(room);
    ASSERT_EQ(room.GetCurrentGeneration(), 2);
    EXPECT_EQ(std::count_if(room.GetSpiders().begin(), room.GetSpiders().end(),
                            [](const auto& s) { return s->state == SpiderSpray::ALIVE; }),
              5)
        << "two runners of its own, one again from the first, two web spiders";
    solve(room);
    frame(room, 0, 0);
    EXPECT_TRUE(room.IsWon());
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_FALSE(room.GetItemManager().FindItem("MORSE_BOOK")->IsDisabled());
    expectNoErrorLines({kParticleTexture});
}

}  // namespace

// ---- inside the investigation

namespace {

class SpiderSprayInCase : public invtest::PuzzlePlayTest {};

// The investigation sets the hint button every frame from the room's answer: off while the spiders
// come (though the can and the book are on the personage's lists), on again once the room is won
// by the confirmed Solve.
TEST_F(SpiderSprayInCase, TheHintButtonWaitsForTheWinAndSolveIsConfirmed) {
    PuzzleFiles files;
    files.roomIni = demoFile("_Locations/Puzzles/SpiderSpray/room.ini");
    // The case holds none of the room's pictures: the can and the book are plain boxes here, so
    // the hint lists can take them.
    files.objects = demoFile("Language/English/_Locations/Puzzles/SpiderSpray/objects.ini");
    for (const char* name : {"can", "book"}) {
        const std::string image = std::string("[") + name + "]\nClass=image\nImage=" + name + "\n";
        ASSERT_NE(files.objects.find(image), std::string::npos) << name;
        files.objects.replace(files.objects.find(image), image.size(),
                              std::string("[") + name + "]\nClass=object\nWidth=30\nHeight=40\n");
    }
    files.items = demoFile("_Investigations/Demo/SpiderSpray/items_ext.ini");
    files.roomExt = demoFile("_Investigations/Demo/SpiderSpray/room_ext.ini");
    files.personage = "[SPRAY_BIG]\nUseTo = SpiderSpray:PAYTINA\n[MORSE_BOOK]\nUseTo = SpiderSpray:PAYTINA\n";
    ASSERT_NE(files.roomIni.find("SpiderSpray"), std::string::npos);
    SpiderSpray& room = addPuzzleToCase<SpiderSpray>("SpiderSpray", files);
    enterPuzzle("SpiderSpray");
    for (int f = 0; f < 50; ++f) frame();
    ASSERT_EQ(room.GetCurrentGeneration(), 1);
    ASSERT_NE(ui.panel.pHints, nullptr);
    EXPECT_FALSE(ui.panel.pHints->IsEnabled());
    ASSERT_TRUE(solveShown());
    confirmSolve();
    for (int f = 0; f < 5; ++f) frame();
    EXPECT_TRUE(room.IsWon());
    EXPECT_EQ(room.GetSolveCount(), 1);
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(ui.panel.pHints->IsEnabled()) << "the book is on the lists now";
}

}  // namespace
