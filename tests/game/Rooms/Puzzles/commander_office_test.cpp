// The commander's office: the switch panel and its devices, the flying papers, the power cut and
// the landing, Solve, the authors' curve editor and the room's save block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../items/objects_fixture.h"
#include "../puzzle_fixture.h"
#include "Personages/CFindItem.h"
#include "gallery_puzzle.h"
#include "settings_text.h"
#include "Rooms/Puzzles/CommanderOffice.h"
#include "alloc_counter.h"
#include "gfx/a_context_menu.h"
#include "items/CSpyItem.h"
#include "util/a_random.h"

namespace {

using namespace roomtest;
using Office = CCommanderOffice;
using Paper = CCommanderOffice::CFlyPaper;

constexpr const char* kOffice = "Office";

struct Pt {
    float x, y;
};
// Curves in room pixels: 0 to the right, 1 down, 2 to the left, 3 up.
const std::vector<std::vector<Pt>> kRight = {{{40, 150}, {360, 150}}};
const std::vector<std::vector<Pt>> kTwoCurves = {{{40, 150}, {360, 150}}, {{250, 120}, {250, 290}}};
const std::vector<std::vector<Pt>> kFourWays = {
    {{40, 150}, {360, 150}}, {{250, 120}, {250, 290}}, {{360, 180}, {40, 180}}, {{300, 290}, {300, 120}}};

// The resting spot of paper bit k (room pixels).
Pt spot(int k) { return {20.0f + 60.0f * static_cast<float>(k), 250.0f}; }

class CommanderOfficeTest : public GalleryPuzzleTest {
protected:
    // Switch i at (10 + 30 (i - 1), 60) with its on item over it, its LED below, its device lower.
    static std::string objects(int switches, int bits, const std::vector<std::string>& leaveOut) {
        std::string ini;
        const auto box = [&ini, &leaveOut](const std::string& name, int x, int y, int w, int h) {
            if (std::find(leaveOut.begin(), leaveOut.end(), name) != leaveOut.end()) return;
            ini += "[" + name + "]\nClass = object\nX = " + std::to_string(x) + "\nY = " + std::to_string(y) +
                   "\nWidth = " + std::to_string(w) + "\nHeight = " + std::to_string(h) + "\n";
        };
        for (int i = 1; i <= switches; ++i) {
            const int x = 10 + 30 * (i - 1);
            box("SW_" + std::to_string(i), x, 60, 20, 20);
            box("SW_" + std::to_string(i) + "_ON", x, 60, 20, 20);
            box("LED_" + std::to_string(i), x + 5, 85, 10, 10);
            box("DEV_" + std::to_string(i), x, 100, 20, 20);
        }
        for (int k = 0; k < bits; ++k) box("PAPER_BIT_" + std::to_string(k), static_cast<int>(spot(k).x), 250, 10, 10);
        box("ELECTRO_CONTROL", 370, 10, 20, 20);
        box("CLOSE_ECONTROL", 370, 40, 20, 20);
        box("ON_FUN_STOP", 370, 270, 20, 20);
        return ini;
    }
    static std::string items(int switches, int bits, const std::vector<std::string>& leaveOut) {
        std::string ini;
        const auto item = [&ini, &leaveOut](const std::string& name, bool visible) {
            if (std::find(leaveOut.begin(), leaveOut.end(), name) != leaveOut.end()) return;
            ini += "[" + name + "]\nObject = " + name + "\n" + (visible ? "" : "Visible = 0\n");
        };
        for (int i = 1; i <= switches; ++i) {
            const std::string n = std::to_string(i);
            item("SW_" + n, true);
            item("SW_" + n + "_ON", false);
            item("LED_" + n, false);
            item("DEV_" + n, false);
        }
        for (int k = 0; k < bits; ++k) item("PAPER_BIT_" + std::to_string(k), true);
        item("ELECTRO_CONTROL", true);
        item("CLOSE_ECONTROL", true);
        item("ON_FUN_STOP", false);
        return ini;
    }
    // The value of "SwithersCount" when not the number of switches.
    std::string switchCount;
    // A section of the panel's settings left out, one with its header alone, one with its keys
    // misspelt ("" none).
    std::string leftOut;
    std::string emptied;
    std::string misspeltKeys;
    std::string panelIni(int switches, const std::string& logic) const {
        const auto section = [this](const char* name, const std::string& keys) {
            if (leftOut == name) return std::string();
            if (emptied == name) return "[" + std::string(name) + "]\n";
            if (misspeltKeys != name) return "[" + std::string(name) + "]\n" + keys;
            std::string changed = "[" + std::string(name) + "]\n";
            std::istringstream lines(keys);
            for (std::string line; std::getline(lines, line);) {
                const std::size_t at = line.find(" = ");
                changed += misspelt(line.substr(0, at)) + line.substr(at) + "\n";
            }
            return changed;
        };
        return section("ElectroPanel", "SwithersCount = " + (switchCount.empty() ? std::to_string(switches) : switchCount) +
                                           "\nCloseEControlItem = CLOSE_ECONTROL\n") +
               section("DevicesControl", "SW_1 = DEV_1\nSW_2 = DEV_2\n") +
               section("DevicesSound", "SW_1 = dev_1\nSW_2 = dev_2\n") + (leftOut == "ElectroLogic" ? "" : logic);
    }
    std::string curvePath(int n) const {
        return root + "_Locations/Puzzles/" + kOffice + "/Curves/trajectory_" + std::to_string(n) + ".data";
    }
    void writeCurve(int n, const std::vector<Pt>& points) {
        aTrajectory t;
        t.SetType(aTrajectory::TYPE_POLYLINE);
        for (const Pt& p : points) t.AddPoint(p.x, p.y);
        std::filesystem::create_directories(std::filesystem::path(curvePath(n)).parent_path());
        ASSERT_TRUE(t.SaveFile(curvePath(n).c_str()));
    }
    // The office: `switches` switches wired by `logic` (the "[ElectroLogic]" section, "" none),
    // `bits` paper bits, the curves, the items left out.
    Office& office(int switches = 4, const std::string& logic = "[ElectroLogic]\nSW_1 = SW_2\nSW_3 = SW_4\n",
                   int bits = 5, const std::vector<std::vector<Pt>>& curves = kTwoCurves,
                   const std::vector<std::string>& leaveOut = {}) {
        writePuzzleRoom(kOffice, "[Room]\nClass = CommanderOffice\n", objects(switches, bits, leaveOut),
                        items(switches, bits, leaveOut), panelIni(switches, logic));
        sounds(kOffice, {"dev_1", "dev_2"});
        for (std::size_t c = 0; c < curves.size(); ++c) writeCurve(static_cast<int>(c), curves[c]);
        file_forgetDiskCache();
        panel();
        game.personage(kHero, true).item(std::string(kOffice) + ":ELECTRO_CONTROL").useTo({"ONESELF"});
        game.personage(kHero, true).item(std::string(kOffice) + ":CLOSE_ECONTROL").useTo({"ONESELF"});
        Office& room = addPuzzle<Office>(kOffice);
        watch.add("dev_1", room.GetSound("dev_1"));
        watch.add("dev_2", room.GetSound("dev_2"));
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }
    // A click on the item's middle (a landed paper keeps the turn it had in flight).
    void clickItem(Office& room, const std::string& name) {
        const CSpyItem* item = room.GetItem(name);
        const aVector2 p = item->GetPos();
        const int x = static_cast<int>(p.x + item->GetWidth() / 2), y = static_cast<int>(p.y + item->GetHeight() / 2);
        frame(room, x, y);
        click(room, x, y);
    }
    // The switch's item the player sees: its on item while on, else its off item.
    void clickSwitch(Office& room, int n) {
        const Office::CElectroPanel::SSwitch* s = room.GetPanel().FindSwitch("SW_" + std::to_string(n));
        clickItem(room, "SW_" + std::to_string(n) + (s->on ? "_ON" : ""));
    }
    static std::string onSwitches(Office& room) {
        std::string on;
        for (const auto& [name, s] : room.GetPanel().GetSwitches()) {
            if (s.on) on += (on.empty() ? "" : " ") + name;
        }
        return on;
    }
    static bool visible(Office& room, const std::string& name) { return room.GetItem(name)->IsVisible(); }
    static aVector2 at(const CRoomBase& room, Pt p) { return {room.GetPos().x + p.x, room.GetPos().y + p.y}; }
    // The paper at the first point of its flying path (the random start could lie at its end).
    static void fromTheStart(Paper& paper) {
        paper.GetFlyingPath().Start();
        paper.UpdateItemPose();
    }
    static aVector2 pathPoint(aCurve& path) {
        aVector2 p;
        path.GetPosition(p.x, p.y, nullptr);
        return p;
    }
};

// ---- the panel

TEST_F(CommanderOfficeTest, SwitchesFollowTheirNameOrderAndFlipWithTheirLinks) {
    // SW_1 flips SW_2 and SW_10; SW_2 lists itself, so it stays and only SW_3 flips; SW_10 lists SW_3
    // twice (no change there).
    Office& room = office(12, "[ElectroLogic]\nSW_1 = SW_2, SW_10\nSW_2 = SW_2 SW_3\nSW_10 = SW_3,SW_3\n");
    std::vector<std::string> order;
    for (const auto& [name, s] : room.GetPanel().GetSwitches()) order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"SW_1", "SW_10", "SW_11", "SW_12", "SW_2", "SW_3", "SW_4", "SW_5",
                                               "SW_6", "SW_7", "SW_8", "SW_9"}));
    clickItem(room, "ELECTRO_CONTROL");
    ASSERT_TRUE(room.GetPanel().IsOpen());
    const struct {
        int click;
        const char* on;
        std::vector<const char*> shown, hidden;
        bool dev1Playing, dev1Muted;
    } steps[] = {
        {1, "SW_1 SW_10 SW_2", {"SW_1_ON", "LED_1", "DEV_1", "DEV_2", "SW_2_ON"}, {"SW_1", "SW_2"}, true, false},
        {2, "SW_1 SW_10 SW_2 SW_3", {"SW_3_ON", "LED_3"}, {"SW_3"}, true, false},
        {10, "SW_1 SW_2 SW_3", {"SW_10", "SW_3_ON"}, {"SW_10_ON", "LED_10"}, true, false},  // SW_3 twice
        {1, "SW_10 SW_3", {"SW_1", "SW_2"}, {"SW_1_ON", "DEV_1", "LED_1", "DEV_2"}, true, true},  // muted, running
        {1, "SW_1 SW_2 SW_3", {"DEV_1", "SW_10"}, {"SW_10_ON"}, true, false},                    // heard again
    };
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(++n);
        clickSwitch(room, s.click);
        EXPECT_EQ(onSwitches(room), s.on);
        for (const char* item : s.shown) EXPECT_TRUE(visible(room, item)) << item;
        for (const char* item : s.hidden) EXPECT_FALSE(visible(room, item)) << item;
        aSound* dev1 = room.GetSound("dev_1");
        EXPECT_EQ(dev1->isPlaying(), s.dev1Playing);
        EXPECT_EQ(dev1->isMuted(), s.dev1Muted);
        EXPECT_TRUE(dev1->isLooped());
    }
    // One start of each device: muting is no stop.
    EXPECT_EQ(std::count(watch.record.begin(), watch.record.end(), "start dev_1"), 1);
    EXPECT_EQ(std::count(watch.record.begin(), watch.record.end(), "stop dev_1"), 0);
    EXPECT_FALSE(room.GetPanel().IsSolved());
    // The panel's Reset leaves devices and sounds alone.
    room.GetPanel().Reset();
    EXPECT_EQ(onSwitches(room), "");
    EXPECT_TRUE(visible(room, "DEV_1"));
    EXPECT_TRUE(room.GetSound("dev_1")->isPlaying());
    EXPECT_FALSE(visible(room, "SW_1"));
}

TEST_F(CommanderOfficeTest, TheLastSwitchCutsThePowerAndThePapersLand) {
    Office& room = office();
    clickItem(room, "ELECTRO_CONTROL");
    clickSwitch(room, 1);
    EXPECT_TRUE(room.GetSound("dev_1")->isPlaying());
    clickSwitch(room, 3);  // all four on: the power fails in this frame's click, the landing starts
    Office::CElectroPanel& panel = room.GetPanel();
    EXPECT_TRUE(panel.IsSolved());
    EXPECT_FALSE(panel.IsOpen());
    for (const char* item : {"DEV_1", "DEV_2", "SW_1", "SW_1_ON", "LED_1"}) EXPECT_FALSE(visible(room, item)) << item;
    EXPECT_FALSE(room.GetSound("dev_1")->isPlaying());
    EXPECT_FALSE(room.GetSound("dev_2")->isPlaying());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(visible(room, "ON_FUN_STOP"));
    EXPECT_EQ(room.GetPhase(), Office::PHASE_LANDING);
    // Resuming does nothing once the power is off.
    panel.ResumeDeviceSounds();
    EXPECT_FALSE(room.GetSound("dev_1")->isPlaying());

    std::set<std::pair<float, float>> targets;
    for (int k = 0; k < 5; ++k) targets.insert({at(room, spot(k)).x, at(room, spot(k)).y});
    for (const auto& paper : room.GetFlyPapers()) {
        ASSERT_EQ(paper->GetState(), Paper::STATE_GLIDING);
        float x = 0, y = 0;
        ASSERT_TRUE(paper->GetLandingPath().GetPoint(1, x, y));
        EXPECT_EQ(targets.erase({x, y}), 1u) << "each paper takes a free spot of its own";
        EXPECT_EQ(paper->GetLandingPath().GetType(), aTrajectory::TYPE_POLYLINE);
    }
    ASSERT_TRUE(until(room, [&] { return room.GetPhase() == Office::PHASE_LANDED; }));
    for (const auto& paper : room.GetFlyPapers()) {
        float x = 0, y = 0;
        paper->GetLandingPath().GetPoint(1, x, y);
        EXPECT_EQ(paper->GetItem()->GetPos().x, x);
        EXPECT_EQ(paper->GetItem()->GetPos().y, y);
        EXPECT_FALSE(paper->GetItem()->IsDisabled());
        EXPECT_EQ(paper->GetState(), Paper::STATE_RESTING);
    }
    // Switches react only while the papers fly.
    clickItem(room, "ELECTRO_CONTROL");
    ASSERT_TRUE(panel.IsOpen());
    clickSwitch(room, 2);
    EXPECT_EQ(onSwitches(room), "SW_1 SW_2 SW_3 SW_4");
    expectNoErrorLines();
}

TEST_F(CommanderOfficeTest, BrokenWiringAndMissingItemsAreSkipped) {
    // SW_1 names a switch that does not exist: told once, and SW_1 flips no other; LED_2 is missing
    // from the room.
    Office& room = office(2, "[ElectroLogic]\nSW_1 = SW_9, SW_2\n", 1, kRight, {"LED_2"});
    EXPECT_EQ(countIn(log, "CommanderOffice. Room 'Office', section [ElectroLogic] key 'SW_1' = 'SW_9, SW_2' names no "
                           "switch: the room plays without it"),
              1u)
        << log;
    EXPECT_EQ(room.GetPanel().GetSwitches().size(), 2u);
    EXPECT_EQ(room.GetPanel().GetSwitches().at("SW_2").ledItem, nullptr);
    clickItem(room, "ELECTRO_CONTROL");
    clickSwitch(room, 1);
    EXPECT_EQ(onSwitches(room), "SW_1");
    clickSwitch(room, 2);
    EXPECT_EQ(onSwitches(room), "SW_1 SW_2");
    EXPECT_TRUE(room.GetPanel().IsSolved()) << "no empty switch was added that could never come on";
}

// A switch count the room has no switches for keeps the switches it has, said once.
TEST_F(CommanderOfficeTest, ASwitchCountOutOfRangeKeepsTheRoomsSwitches) {
    for (const char* count : {"0", "-1", "abc", "2147483647"}) {
        SCOPED_TRACE(count);
        switchCount = count;
        rooms.ClearRooms();
        log.clear();
        Office& room = office(4);
        EXPECT_EQ(room.GetPanel().GetSwitches().size(), 4u);
        EXPECT_NE(log.find(std::string("key 'SwithersCount' = '") + count + "' kept its default 4"), std::string::npos)
            << log;
    }
}

// A section of the fuse board left out is said once, and the board plays on without it: the
// switches the room has, closed by "CLOSE_ECONTROL"; no device; each switch flipping only itself.
TEST_F(CommanderOfficeTest, AMissingSectionIsSaidOnceAndTheBoardPlaysOn) {
    for (const std::string section : {"ElectroPanel", "DevicesControl", "DevicesSound", "ElectroLogic"}) {
        SCOPED_TRACE(section);
        leftOut = section;
        watch.watched.clear();
        watch.record.clear();
        rooms.ClearRooms();
        log.clear();
        Office& room = office(2, "[ElectroLogic]\nSW_1 = SW_2\n", 1, kRight);
        EXPECT_EQ(countIn(log, "no section ["), 1u) << log;
        EXPECT_EQ(countIn(log, "CommanderOffice. Room 'Office', no section [" + section + "]: the room plays on its defaults"), 1u)
            << log;
        EXPECT_EQ(room.GetPanel().GetSwitches().size(), 2u);
        clickItem(room, "ELECTRO_CONTROL");
        ASSERT_TRUE(room.GetPanel().IsOpen());
        clickItem(room, "CLOSE_ECONTROL");
        EXPECT_FALSE(room.GetPanel().IsOpen());
        clickItem(room, "ELECTRO_CONTROL");
        clickSwitch(room, 1);
        EXPECT_EQ(onSwitches(room), section == "ElectroLogic" ? "SW_1" : "SW_1 SW_2");
        EXPECT_EQ(room.GetPanel().FindSwitch("SW_1")->deviceItem != nullptr, section != "DevicesControl");
        EXPECT_EQ(room.GetPanel().FindSwitch("SW_1")->deviceSound != nullptr, section != "DevicesSound");
        if (section == "ElectroLogic") clickSwitch(room, 2);
        EXPECT_TRUE(room.GetPanel().IsSolved()) << onSwitches(room);
    }
}

// The board's section there without its keys plays as without it, each key said once with its
// default (the switches the room has); a key of the switches' sections that names no switch is said
// once and acts on nothing.
TEST_F(CommanderOfficeTest, KeysLeftOutOrMisspeltAreSaidAndTheBoardPlaysOn) {
    struct Case {
        const char* emptied;
        const char* misspelt;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"ElectroPanel", "",
         {"section [ElectroPanel] has no key 'SwithersCount': the room plays on its default '2'",
          "section [ElectroPanel] has no key 'CloseEControlItem': the room plays on its default 'CLOSE_ECONTROL'"}},
        {"", "ElectroPanel",
         {"section [ElectroPanel] has no key 'SwithersCount': the room plays on its default '2'",
          "section [ElectroPanel] has no key 'CloseEControlItem': the room plays on its default 'CLOSE_ECONTROL'"}},
        {"", "DevicesControl",
         {"section [DevicesControl] key 'SW1_' names no switch: the room plays without it",
          "section [DevicesControl] key 'SW2_' names no switch: the room plays without it"}},
        {"", "ElectroLogic", {"section [ElectroLogic] key 'SW1_' names no switch: the room plays without it"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.emptied) + c.misspelt);
        emptied = c.emptied;
        misspeltKeys = c.misspelt;
        watch.watched.clear();
        watch.record.clear();
        rooms.ClearRooms();
        log.clear();
        const bool unlinked = std::string(c.misspelt) == "ElectroLogic";
        Office& room = office(2, std::string("[ElectroLogic]\n") + (unlinked ? misspelt("SW_1") : "SW_1") + " = SW_2\n", 1,
                              kRight);
        EXPECT_EQ(countIn(log, "no section ["), 0u) << log;
        EXPECT_EQ(countIn(log, "CommanderOffice. Room 'Office', section ["), c.said.size()) << log;
        for (const std::string& said : c.said) {
            EXPECT_EQ(countIn(log, "CommanderOffice. Room 'Office', " + said), 1u) << said << "\n" << log;
        }
        EXPECT_EQ(room.GetPanel().GetSwitches().size(), 2u);
        clickItem(room, "ELECTRO_CONTROL");
        ASSERT_TRUE(room.GetPanel().IsOpen());
        clickItem(room, "CLOSE_ECONTROL");
        EXPECT_FALSE(room.GetPanel().IsOpen());
        clickItem(room, "ELECTRO_CONTROL");
        clickSwitch(room, 1);
        EXPECT_EQ(onSwitches(room), unlinked ? "SW_1" : "SW_1 SW_2");
        EXPECT_EQ(room.GetPanel().FindSwitch("SW_1")->deviceItem != nullptr, std::string(c.misspelt) != "DevicesControl");
        if (unlinked) clickSwitch(room, 2);
        EXPECT_TRUE(room.GetPanel().IsSolved()) << onSwitches(room);
    }
    emptied.clear();
    misspeltKeys.clear();
}

TEST_F(CommanderOfficeTest, ControlItemsOpenAndCloseThePanelOnlyWhenTheirClickIsTaken) {
    Office& room = office();
    room.GetItem("ELECTRO_CONTROL")->SetDisabled(true);
    clickItem(room, "ELECTRO_CONTROL");
    EXPECT_FALSE(room.GetPanel().IsOpen());
    room.GetItem("ELECTRO_CONTROL")->SetDisabled(false);
    clickItem(room, "ELECTRO_CONTROL");
    EXPECT_TRUE(room.GetPanel().IsOpen());
    EXPECT_TRUE(visible(room, "SW_1"));
    clickItem(room, "CLOSE_ECONTROL");
    EXPECT_FALSE(room.GetPanel().IsOpen());
    EXPECT_FALSE(visible(room, "SW_1"));
}

TEST_F(CommanderOfficeTest, DeviceSoundsFollowTheRoom) {
    Office& room = office();
    clickItem(room, "ELECTRO_CONTROL");
    clickSwitch(room, 1);
    aSound* dev1 = room.GetSound("dev_1");
    room.StopSounds();
    EXPECT_FALSE(dev1->isPlaying());
    room.Enter(nullptr);
    EXPECT_TRUE(dev1->isPlaying());
    EXPECT_FALSE(dev1->isMuted());
    room.SetEditing(true);
    room.Leave();
    EXPECT_FALSE(room.IsEditing());
}

// ---- the papers

TEST_F(CommanderOfficeTest, PapersTakeTheCurvesInTurn) {
    Office& room = office(4, "", 5, kTwoCurves);
    ASSERT_EQ(room.GetFlyPapers().size(), 5u);
    const int expected[] = {0, 1, 0, 1, 0};
    for (std::size_t j = 0; j < 5; ++j) {
        const auto& paper = room.GetFlyPapers()[j];
        EXPECT_EQ(paper->GetItem(), room.GetItem("PAPER_BIT_" + std::to_string(j)));
        float x = 0, y = 0;
        paper->GetFlyingPath().GetPoint(0, x, y);
        const Pt first = kTwoCurves[static_cast<std::size_t>(expected[j])][0];
        EXPECT_EQ(x, at(room, first).x) << j;
        EXPECT_EQ(y, at(room, first).y) << j;
        EXPECT_EQ(paper->GetState(), Paper::STATE_FLYING);
        EXPECT_TRUE(paper->GetItem()->IsDisabled());
    }
}

TEST_F(CommanderOfficeTest, WithoutCurvesThereAreNoPapers) {
    Office& room = office(4, "", 3, {});
    EXPECT_TRUE(room.GetFlyPapers().empty());
    EXPECT_NE(log.find("CCommanderOffice::CreateFlyPapers(). Room 'Office', there is no curves!"), std::string::npos);
    EXPECT_FALSE(room.GetItem("PAPER_BIT_0")->IsDisabled());
}

// The first seed whose first draw is `draw`.
unsigned seedDrawing(int draw) {
    for (unsigned seed = 0;; ++seed) {
        a_srand(seed);
        if (a_rand() == draw) return seed;
    }
}

TEST_F(CommanderOfficeTest, PapersStartAtARandomPointOfTheirPath) {
    Office& room = office(4, "", 1, kRight);
    for (const auto& [draw, x] : {std::pair{0, 40.0f}, std::pair{32767, 360.0f}}) {
        SCOPED_TRACE(draw);
        a_srand(seedDrawing(draw));
        room.RestartFlyPapers();
        const aVector2 p = pathPoint(room.GetFlyPapers()[0]->GetFlyingPath());
        EXPECT_NEAR(p.x, at(room, {x, 150}).x, 0.01f);
        EXPECT_NEAR(p.y, at(room, {x, 150}).y, 0.01f);
    }
    // Started right at its end the path has stopped; the paper loops on all the same.
    Paper& paper = *room.GetFlyPapers()[0];
    ASSERT_FALSE(paper.GetFlyingPath().IsPlaying());
    frame(room, 0, 0);
    EXPECT_TRUE(paper.GetFlyingPath().IsPlaying());
    EXPECT_EQ(paper.GetBoost(), Paper::kStartBoost);
}

TEST_F(CommanderOfficeTest, SpeedSpinAndAngleFollowTheBoost) {
    Office& room = office(4, "", 1, {{{0, 150}, {4000, 150}}});
    Paper& paper = *room.GetFlyPapers()[0];
    fromTheStart(paper);
    // A boost far above the start's lifts the speed to its top, then it falls at 50 a second.
    paper.SetMotion(30.0f, 100.0f, 2.0f);
    const float speeds[] = {195.0f, 195.0f, 195.0f, 190.0f, 185.0f};
    const float boosts[] = {20.0f, 10.0f, 0.0f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < 5; ++i) {
        frame(room, 0, 0, false, 0.1f);
        EXPECT_FLOAT_EQ(paper.GetSpeed(), speeds[i]) << i;
        EXPECT_FLOAT_EQ(paper.GetBoost(), boosts[i]) << i;
    }
    // Without boost the spin sinks by one a second down to 2, the speed down to 100.
    ASSERT_TRUE(until(room, [&] { return paper.GetSpeed() == 100.0f && paper.GetSpin() == 2.0f; }, 400, 0.1f));
    // The spin grows by five times the boost left after the frame's decay, less one a second.
    paper.SetMotion(12.0f, 100.0f, 2.0f);
    frame(room, 0, 0, false, 0.04f);
    EXPECT_FLOAT_EQ(paper.GetSpin(), 2.0f + 5.0f * 8.0f * 0.04f - 0.04f);
    // The angle wraps to exactly 0 at a full turn.
    CSpyItem* item = paper.GetItem();
    item->SetAngle(6.2f, false);
    paper.SetMotion(0.0f, 100.0f, 2.0f);
    frame(room, 0, 0, false, 0.05f);
    EXPECT_EQ(item->GetAngle(), 0.0f);
    frame(room, 0, 0, false, 0.05f);
    EXPECT_FLOAT_EQ(item->GetAngle(), 0.1f);
}

TEST_F(CommanderOfficeTest, TheEndOfTheFlightStartsItAgainWithAFreshBoost) {
    Office& room = office(4, "", 1, kRight);
    a_srand(seedDrawing(32000));
    room.RestartFlyPapers();
    PuzzleTest::place(room);
    Paper& paper = *room.GetFlyPapers()[0];
    float lastX = paper.GetItem()->GetPos().x;
    ASSERT_TRUE(until(room, [&] {
        const float x = paper.GetItem()->GetPos().x;
        const bool back = x < lastX;
        lastX = x;
        return back;
    }));
    EXPECT_EQ(paper.GetBoost(), Paper::kStartBoost);
    EXPECT_FLOAT_EQ(paper.GetItem()->GetPos().x, at(room, {40, 150}).x);
}

TEST_F(CommanderOfficeTest, DirectionsFollowTheLastStep) {
    Office& room = office(4, "", 4, kFourWays);
    for (const auto& paper : room.GetFlyPapers()) fromTheStart(*paper);
    frame(room, 0, 0);
    const int horizontal[] = {Paper::DIR_RIGHT, Paper::DIR_NONE, Paper::DIR_LEFT, Paper::DIR_NONE};
    const int vertical[] = {Paper::DIR_NONE, Paper::DIR_DOWN, Paper::DIR_NONE, Paper::DIR_UP};
    for (std::size_t j = 0; j < 4; ++j) {
        EXPECT_EQ(room.GetFlyPapers()[j]->GetHorizontalDirection(), horizontal[j]) << j;
        EXPECT_EQ(room.GetFlyPapers()[j]->GetVerticalDirection(), vertical[j]) << j;
    }
}

TEST_F(CommanderOfficeTest, ResetAndPlacementKeepThePapersOnTheirPathsAtTheRoomsPlace) {
    Office& room = office(4, "", 3, kTwoCurves);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        PuzzleTest::restart(room);
        for (std::size_t j = 0; j < 3; ++j) {
            Paper& paper = *room.GetFlyPapers()[j];
            const aVector2 p = pathPoint(paper.GetFlyingPath());
            EXPECT_EQ(paper.GetItem()->GetPos().x, p.x);
            EXPECT_EQ(paper.GetItem()->GetPos().y, p.y);
            // The point in flight moved with its path: on the level line, or the upright one.
            if (j % 2 == 0) {
                EXPECT_FLOAT_EQ(p.y, at(room, {0, 150}).y);
            } else {
                EXPECT_FLOAT_EQ(p.x, at(room, {250, 0}).x);
            }
            float x = 0, y = 0;
            paper.GetFlyingPath().GetPoint(0, x, y);
            EXPECT_EQ(x, at(room, kTwoCurves[j % 2][0]).x);
            EXPECT_EQ(y, at(room, kTwoCurves[j % 2][0]).y);
        }
        float x = 0, y = 0;
        room.GetEditor().GetCurve(1)->GetPoint(1, x, y);
        EXPECT_EQ(x, at(room, kTwoCurves[1][1]).x);
        EXPECT_EQ(y, at(room, kTwoCurves[1][1]).y);
    }
}

TEST_F(CommanderOfficeTest, LandingTargetsLieInTheDirectionOfTravelOrNearest) {
    Office& room = office(4, "", 1, kRight);
    const struct {
        const char* what;
        int direction;
        std::vector<Pt> targets;
        int taken;  // index into targets
    } cases[] = {
        {"left: the largest x below", Paper::DIR_LEFT, {{50, 0}, {90, 0}, {99, 5}, {100, 0}, {150, 0}}, 2},
        {"right: the smallest x above", Paper::DIR_RIGHT, {{50, 0}, {101, 9}, {130, 0}, {100, 0}}, 1},
        {"equal x: the first in the list", Paper::DIR_RIGHT, {{120, 7}, {120, 3}}, 0},
        {"nothing right: left in the second pass", Paper::DIR_RIGHT, {{20, 0}, {60, 0}}, 1},
        {"no direction: left in the second pass", Paper::DIR_NONE, {{150, 0}, {60, 0}}, 1},
        {"no direction, nothing left: the nearest", Paper::DIR_NONE, {{300, 0}, {150, 100}, {110, 10}}, 2},
        {"the nearest, first on a tie", Paper::DIR_NONE, {{100, 50}, {100, 50}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        room.RestartFlyPapers();
        Paper& p = *room.GetFlyPapers()[0];
        p.GetItem()->SetPos(aVector2{100, 0}, true);
        p.SetHorizontalDirection(c.direction);
        std::vector<aVector2> targets;
        for (const Pt& t : c.targets) targets.push_back({t.x, t.y});
        p.AssignLandingTarget(targets);
        ASSERT_EQ(p.GetState(), Paper::STATE_GLIDING);
        float x = 0, y = 0;
        p.GetLandingPath().GetPoint(1, x, y);
        EXPECT_EQ(x, c.targets[static_cast<std::size_t>(c.taken)].x);
        EXPECT_EQ(y, c.targets[static_cast<std::size_t>(c.taken)].y);
        EXPECT_EQ(targets.size(), c.targets.size() - 1);
    }
}

TEST_F(CommanderOfficeTest, APaperWithNoWayOnEitherSideStillLandsAndTheRoomEnds) {
    // The paper flies straight down left of its only spot: no horizontal direction, so its second
    // pass looks left, where there is nothing; the nearest spot takes it all the same.
    Office& room = office(4, "", 1, {{{10, 120}, {10, 290}}});
    Paper& paper = *room.GetFlyPapers()[0];
    solve(room);
    frame(room, 0, 0);
    ASSERT_EQ(room.GetPhase(), Office::PHASE_LANDING);
    EXPECT_EQ(paper.GetState(), Paper::STATE_GLIDING);
    ASSERT_TRUE(until(room, [&] { return room.GetPhase() == Office::PHASE_LANDED; }));
    EXPECT_FALSE(paper.GetItem()->IsDisabled());
    EXPECT_EQ(paper.GetItem()->GetPos().x, at(room, spot(0)).x);
}

// ---- Solve

TEST_F(CommanderOfficeTest, SolveCutsThePowerFirstAndRunsTheBaseOnlyOnceItIsOff) {
    Office& room = office();
    clickItem(room, "ELECTRO_CONTROL");
    clickSwitch(room, 1);
    solve(room);
    EXPECT_EQ(room.GetSolveCount(), 0);
    EXPECT_TRUE(room.GetPanel().IsSolved());
    EXPECT_FALSE(room.GetPanel().IsOpen());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_TRUE(visible(room, "ON_FUN_STOP"));
    EXPECT_FALSE(room.GetSound("dev_1")->isPlaying());
    EXPECT_EQ(room.GetPhase(), Office::PHASE_FLYING) << "the landing starts with the next frame";
    ASSERT_TRUE(until(room, [&] { return room.GetPhase() == Office::PHASE_LANDED; }));

    // The power cut by the panel itself with the solve switch still set: the base's Solve counts.
    PuzzleTest::restart(room);
    clickItem(room, "ELECTRO_CONTROL");
    room.GetPanel().PowerOff();
    solve(room);
    EXPECT_EQ(room.GetSolveCount(), 1);
    EXPECT_FALSE(room.GetPanel().IsOpen());
    EXPECT_FALSE(room.GetPropertys().canSolve);
}

// ---- the editor

class CommanderOfficeEditorTest : public CommanderOfficeTest {
protected:
    void frameButtons(Office& room, int x, int y, bool left, bool right) {
        source.next.buttons[1] = right ? 0x80 : 0;
        frame(room, x, y, left);
        source.next.buttons[1] = 0;
    }
    // The editor's menu opened with a right click, the command's row clicked.
    void command(Office& room, int32_t id) {
        frameButtons(room, 700, 600, false, true);
        frameButtons(room, 700, 600, false, false);
        const aContextMenu& menu = room.GetEditor().GetMenu();
        ASSERT_TRUE(room.GetEditor().IsMenuOpen());
        ASSERT_NE(menu.FindRow(id), nullptr);
        const int x = static_cast<int>(menu.GetX() + menu.GetWidth() / 2);
        const int y = static_cast<int>(menu.GetY() + menu.FindRow(id)->y) + aContextMenu::GetLineHeight() / 2;
        frameButtons(room, x, y, false, false);
        frameButtons(room, x, y, true, false);
        frameButtons(room, x, y, false, false);
    }
};

TEST_F(CommanderOfficeEditorTest, OnlyTheEditorRunsAndItsCommandsRestartOrSave) {
    Office& room = office(4, "", 2, kTwoCurves);
    frame(room, 0, 0);
    room.SetEditing(true);
    const aVector2 before = room.GetItem("PAPER_BIT_0")->GetPos();
    for (int i = 0; i < 5; ++i) frame(room, 0, 0);
    EXPECT_EQ(room.GetItem("PAPER_BIT_0")->GetPos().x, before.x) << "the papers stand still";

    // Saving two curves: the stale files 2 and 3 go, 5 behind the gap stays.
    for (int n : {2, 3, 5}) writeCurve(n, kRight[0]);
    file_forgetDiskCache();
    command(room, aCurvesEditor::CMD_SAVE);
    file_forgetDiskCache();
    EXPECT_TRUE(room.IsEditing());
    for (const auto& [n, exists] : {std::pair{0, true}, {1, true}, {2, false}, {3, false}, {4, false}, {5, true}}) {
        EXPECT_EQ(std::filesystem::exists(curvePath(n)), exists) << n;
    }
    aTrajectory saved;
    ASSERT_TRUE(saved.LoadFile(curvePath(1).c_str()));
    float x = 0, y = 0;
    saved.GetPoint(0, x, y);
    EXPECT_EQ(x, kTwoCurves[1][0].x) << "written without the room's place";
    EXPECT_EQ(y, kTwoCurves[1][0].y);

    room.GetFlyPapers()[0]->GetItem()->SetDisabled(false);
    command(room, aCurvesEditor::CMD_EXIT);
    EXPECT_FALSE(room.IsEditing());
    EXPECT_TRUE(room.GetItem("PAPER_BIT_0")->IsDisabled()) << "the papers were restarted";
    frame(room, 0, 0);
    // Restarted where the room stands, and they stay there when the room is placed again.
    Paper& paper = *room.GetFlyPapers()[0];
    for (int placed = 0; placed < 2; ++placed) {
        paper.GetFlyingPath().GetPoint(0, x, y);
        EXPECT_EQ(x, at(room, kTwoCurves[0][0]).x) << placed;
        EXPECT_EQ(y, at(room, kTwoCurves[0][0]).y) << placed;
        EXPECT_EQ(paper.GetItem()->GetPos().x, pathPoint(paper.GetFlyingPath()).x);
        PuzzleTest::place(room);
    }
}

// ---- saves

TEST_F(CommanderOfficeTest, TheBlockHoldsPhasePanelAndPapers) {
    Office& room = office(2, "[ElectroLogic]\nSW_1 = SW_2\n", 1, kRight);
    room.GetPanel().FindSwitch("SW_1")->Toggle();  // dev_1 playing
    room.GetPanel().FindSwitch("SW_1")->Toggle();  // ... muted
    room.GetPanel().FindSwitch("SW_2")->deviceSound = nullptr;
    fromTheStart(*room.GetFlyPapers()[0]);
    frame(room, 0, 0);
    const Paper& paper = *room.GetFlyPapers()[0];
    const aSound* dev1 = room.GetSound("dev_1");
    const auto curve = [](const aCurve& c) {
        std::vector<uint8_t> b(c.Save(nullptr));
        c.Save(b.data());
        return objtest::Bytes().u32(static_cast<uint32_t>(b.size())).bytes(b).v;
    };
    Paper& p = *room.GetFlyPapers()[0];
    const std::vector<uint8_t> expected =
        objtest::Bytes()
            .u32(0)                                       // phase
            .u8(0).u8(0)                                  // closed, power on
            .u8(0).u8(1).u8(1).u8(0).u8(1).u8(1)          // SW_1 off; its sound present, playing, muted, looped
            .f32(dev1->getPosition()).f32(dev1->getPan()).f32(dev1->getGroupVolume()).f32(dev1->getVolume())
            .u8(0).u8(0)                                  // SW_2 off, no sound
            .u32(1)                                       // one paper
            .u32(1)                                       // flying
            .bytes(curve(p.GetFlyingPath())).bytes(curve(p.GetLandingPath()))
            .str("PAPER_BIT_0").str(kOffice)
            .f32(paper.GetBoost()).f32(paper.GetSpeed()).f32(paper.GetSpin())
            .f32(room.GetPos().x).f32(room.GetPos().y)
            .u32(0).u32(2)                                // no vertical move, to the right
            .v;
    const std::vector<uint8_t> record = recordOf(room);
    ASSERT_GE(record.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(record.end() - static_cast<std::ptrdiff_t>(expected.size()), record.end()), expected);
}

TEST_F(CommanderOfficeTest, SavesRoundTripWhileFlyingAndWhileLandingWithDevicesMuted) {
    office();
    Office* room = &dynamic_cast<Office&>(*rooms.GetRoom(kOffice));
    clickItem(*room, "ELECTRO_CONTROL");
    clickSwitch(*room, 1);
    clickSwitch(*room, 1);  // off: dev_1 and dev_2 run muted
    for (int i = 0; i < 5; ++i) frame(*room, 0, 0);
    watch.watched.clear();
    room = &expectSaveRoundTrip<Office>();
    EXPECT_TRUE(room->GetSound("dev_1")->isMuted());
    EXPECT_EQ(room->GetFlyPapers().size(), 5u);
    EXPECT_EQ(room->GetPhase(), Office::PHASE_FLYING);
    room->Enter(nullptr);
    clickSwitch(*room, 1);
    clickSwitch(*room, 3);
    frame(*room, 0, 0);
    ASSERT_EQ(room->GetPhase(), Office::PHASE_LANDING);
    room = &expectSaveRoundTrip<Office>();
    room->Enter(nullptr);
    EXPECT_EQ(room->GetPhase(), Office::PHASE_LANDING);
    ASSERT_TRUE(until(*room, [&] { return room->GetPhase() == Office::PHASE_LANDED; }));
    expectNoErrorLines();
}

TEST_F(CommanderOfficeTest, BadBlocksAreRefusedAndTheRoomStartsAfresh) {
    Office& room = office(2, "", 1, kRight);
    for (int i = 0; i < 3; ++i) frame(room, 0, 0);
    const std::vector<uint8_t> good = recordOf(room);
    // The paper's item reference, and one naming an item that is not a paper bit.
    const std::string name = "PAPER_BIT_0";
    const auto ref = std::search(good.begin(), good.end(), name.begin(), name.end());
    ASSERT_NE(ref, good.end());
    const std::size_t refAt = static_cast<std::size_t>(ref - good.begin());
    std::vector<uint8_t> otherItem(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(refAt));
    for (char c : std::string("ELECTRO_CONTROL")) otherItem.push_back(static_cast<uint8_t>(c));
    otherItem.insert(otherItem.end(), good.begin() + static_cast<std::ptrdiff_t>(refAt + name.size()), good.end());
    // The flying path's byte count: after the base record, the phase, the panel (open, solved, per
    // switch its on byte and a sound record of 21 bytes), the paper count and the paper's state.
    SaveLoadSystem system;
    aPayloadWriter base;
    room.CRoomBase::SaveSelf(system, base);
    const std::size_t countAt = base.position() + 4 + 2 + 2 * (1 + A_SOUND_STATE_SIZE) + 4 + 4;
    ASSERT_EQ(good[countAt] | good[countAt + 1] << 8, static_cast<int>(room.GetFlyPapers()[0]->GetFlyingPath().Save(nullptr)));
    std::vector<uint8_t> pastTheEnd = good;
    pastTheEnd[countAt + 2] = 0x7F;
    for (const auto& [what, bytes] : {std::pair{"an item that is no paper bit", otherItem},
                                      std::pair{"a curve longer than the block", pastTheEnd}}) {
        SCOPED_TRACE(what);
        log.clear();
        frame(room, 0, 0);
        EXPECT_TRUE(loadRecord(room, bytes)) << "the rest of the game still loads";
        EXPECT_NE(log.find("CCommanderOffice::LoadSelf(). Room 'Office', bad save block"), std::string::npos) << log;
        ASSERT_EQ(room.GetFlyPapers().size(), 1u);
        EXPECT_EQ(room.GetFlyPapers()[0]->GetItem(), room.GetItem("PAPER_BIT_0")) << "reset afresh";
        EXPECT_EQ(room.GetPhase(), Office::PHASE_FLYING);
    }
    log.clear();
    EXPECT_TRUE(loadRecord(room, good));
    EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
}


// The papers of a block each name a paper bit of their own, and every bit has one: a bit named
// twice or left out is refused (the landing would wait for it for good). After the load the power
// is cut and every paper lands.
TEST_F(CommanderOfficeTest, ABlockNamingAPaperBitTwiceOrNotAtAllIsRefused) {
    Office& room = office(2, "", 2, kRight);
    for (int i = 0; i < 3; ++i) frame(room, 0, 0);
    // The block with the given papers: the first paper's flight for each of the bits named.
    const auto record = [&](const std::vector<const char*>& bits) {
        SaveLoadSystem system;
        aPayloadWriter out;
        room.CRoomBase::SaveSelf(system, out);
        out.writeUInt(static_cast<uint32_t>(Office::PHASE_FLYING));
        room.GetPanel().SaveState(out);
        out.writeCount(bits.size());
        for (const char* bit : bits) {
            Paper paper(&room, room.GetItem(bit), room.GetFlyPapers()[0]->GetFlyingPath(), room.GetPos());
            paper.Reset();
            paper.Save(out);
        }
        return std::vector<uint8_t>(out.data(), out.data() + out.position());
    };
    const struct {
        const char* name;
        std::vector<const char*> bits;
        bool refused;
    } cases[] = {
        {"each bit once", {"PAPER_BIT_1", "PAPER_BIT_0"}, false},
        {"a bit named twice", {"PAPER_BIT_0", "PAPER_BIT_0"}, true},
        {"a bit left out", {"PAPER_BIT_0"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart(room);
        frame(room, 0, 0);
        const std::vector<uint8_t> bytes = record(c.bits);
        log.clear();
        EXPECT_TRUE(loadRecord(room, bytes));
        EXPECT_EQ(log.find("CCommanderOffice::LoadSelf(). Room 'Office', bad save block") != std::string::npos, c.refused)
            << log;
        // The continued game enters the room (a refused block left it reset, not entered).
        if (room.GetState() != ROOM_ACTIVE) room.Enter(nullptr);
        ASSERT_EQ(room.GetFlyPapers().size(), 2u);
        solve(room);
        EXPECT_TRUE(until(room, [&] { return room.GetPhase() == Office::PHASE_LANDED; }, 500));
        for (CSpyItem* bit : room.GetPaperBits()) EXPECT_FALSE(bit->IsDisabled());
    }
}


// ---- the gallery's office

class CommanderOfficeGalleryTest : public CommanderOfficeTest {
protected:
    static constexpr const char* kRoom = "CommanderOffice";
    // The gallery's room with the hero's records of its scripts: the fuse board and the switches
    // used on themselves, the commander's order to be picked.
    Office& gallery() {
        gametest::PersonageBuilder hero = game.personage(kHero, true);
        for (const char* used : {"ELECTRO_CONTROL", "CLOSE_ECONTROL", "SW_1", "SW_2", "SW_3", "SW_4", "SW_1_ON", "SW_2_ON",
                                 "SW_3_ON", "SW_4_ON"}) {
            hero.item(std::string(kRoom) + ":" + used).useTo({"ONESELF"});
        }
        hero.item(std::string(kRoom) + ":PAPER_BIT_3").useTo({"NONE"});
        hero.room(kRoom).findLine("office_task", {{"PAPER_BIT_3", CFindItem::TYPE_PICK}});
        Office& room = openGallery<Office>(kRoom);
        watch.add("fan_hum", room.GetSound("fan_hum"));
        watch.add("radio_buzz", room.GetSound("radio_buzz"));
        return room;
    }
    Office& current() { return dynamic_cast<Office&>(*rooms.GetRoom(kRoom)); }
    // Saved, built again from the files and loaded (a running loop's position may come back a
    // sample early, so the bytes are not compared here).
    Office& saveAndRestore() {
        watch.watched.clear();
        const std::vector<uint8_t> image = saveGame();
        Office& loaded = rebuild<Office>();
        EXPECT_TRUE(loadGame(image)) << log;
        loaded.Enter(nullptr);
        return loaded;
    }
    // The order picked once the papers have landed: it waits for the investigation to take it.
    void pickTheOrder(Office& room) {
        ASSERT_TRUE(until(room, [&] { return room.GetPhase() == Office::PHASE_LANDED; }, 1000));
        clickItem(room, "PAPER_BIT_3");
        ASSERT_TRUE(until(room, [&] { return room.GetPickedItem() == room.GetItem("PAPER_BIT_3"); }, 200));
    }
};

TEST_F(CommanderOfficeGalleryTest, PlayedFromTheFuseBoardToTheOrderInHand) {
    Office& room = gallery();
    ASSERT_EQ(room.GetPaperBits().size(), 10u);
    EXPECT_EQ(room.GetItemManager().FindItem("PAPER_BIT_7"), nullptr);
    ASSERT_EQ(room.GetEditor().GetCurveCount(), 3);
    ASSERT_EQ(room.GetPanel().GetSwitches().size(), 4u);
    clickItem(room, "ELECTRO_CONTROL");
    ASSERT_TRUE(room.GetPanel().IsOpen());
    clickSwitch(room, 1);
    EXPECT_EQ(onSwitches(room), "SW_1 SW_2");
    EXPECT_TRUE(room.GetSound("fan_hum")->isPlaying());
    EXPECT_TRUE(visible(room, "DEVICE_FAN"));
    clickSwitch(room, 3);
    EXPECT_TRUE(room.GetPanel().IsSolved());
    EXPECT_FALSE(room.GetSound("fan_hum")->isPlaying());
    EXPECT_TRUE(visible(room, "ON_FUN_STOP"));
    EXPECT_FALSE(solveShown());
    pickTheOrder(room);
    expectNoErrorLines();
}

TEST_F(CommanderOfficeGalleryTest, SolvedWithThePowerOnThenTheLandedRoomsHints) {
    Office& room = gallery();
    ui.panel.SetHintsCount(3);
    solve(room);
    EXPECT_EQ(room.GetSolveCount(), 0);
    EXPECT_FALSE(solveShown());
    ASSERT_TRUE(until(room, [&] { return room.GetPhase() == Office::PHASE_LANDED; }, 1000));
    for (CSpyItem* bit : room.GetPaperBits()) EXPECT_FALSE(bit->IsDisabled());
    // The landed room's hint points at the order, as the base room's hints do.
    hint(room);
    EXPECT_EQ(ui.panel.GetHintsCount(), 2);
    ASSERT_EQ(room.GetActiveHints().size(), 1u);
    EXPECT_EQ(room.GetActiveHints().begin()->first, room.GetItem("PAPER_BIT_3"));
    pickTheOrder(room);
    expectNoErrorLines();
}

TEST_F(CommanderOfficeGalleryTest, SavedWhileFlyingAndWhileLandingAndPlayedOn) {
    gallery();
    clickItem(current(), "ELECTRO_CONTROL");
    clickSwitch(current(), 1);  // two switches on, the papers flying
    for (int i = 0; i < 10; ++i) frame(current(), 0, 0);
    Office* room = &saveAndRestore();
    EXPECT_EQ(onSwitches(*room), "SW_1 SW_2");
    EXPECT_TRUE(room->GetSound("fan_hum")->isPlaying());
    EXPECT_TRUE(room->GetPanel().IsOpen());
    clickSwitch(*room, 3);
    frame(*room, 0, 0);
    ASSERT_EQ(room->GetPhase(), Office::PHASE_LANDING);
    room = &saveAndRestore();
    EXPECT_EQ(room->GetPhase(), Office::PHASE_LANDING);
    EXPECT_FALSE(room->GetSound("fan_hum")->isPlaying());
    pickTheOrder(*room);
    expectNoErrorLines();
}

// ---- frames

TEST_F(CommanderOfficeTest, FlyingFramesAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    Office& room = office();
    frame(room, 0, 0);
    alloc_counter::Scope scope;
    for (int i = 0; i < 50; ++i) room.FrameMove(0.04f, false);
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
