// The secret drawer: the search, the falling plate, the panels sent in order, the tools tried in the
// hole and laid on the tray, played through the room slots on a small room of the puzzle kit and on
// the gallery's own room.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "settings_text.h"
#include "gallery_in_case.h"
#include "Personages/CPersonage.h"
#include "Rooms/Puzzles/SecretDrawer.h"
#include "alloc_counter.h"
#include "items/CSpyItem.h"

namespace {

using namespace roomtest;

// An image object of the 20 x 20 picture "pic" at the room point.
std::string img(const char* name, int x, int y) {
    return std::string("[") + name + "]\nClass = image\nImage = pic\nX = " + std::to_string(x) + "\nY = " +
           std::to_string(y) + "\n";
}

class SecretDrawerTest : public PuzzleTest {
protected:
    // Three panels ROS1 .. ROS3 beside the plate, tools TOOL1, TOOL2 and WRENCH (hot spot 5, 5), the
    // hole below, the tray right of it, the win item hidden.
    static constexpr const char* kOptions =
        "[OPTIONS]\ndownspeed = 50\ncountros = 3\ncounttools = 2\nwinitem = WIN\nitemForTool = TRAY\n[SOUND]\n";

    SecretDrawer& drawer(const std::string& options = kOptions, const std::string& name = "Drawer") {
        std::string items =
            "[SEARCH_END]\nObject = search_end\nVisible = 0\n[A]\nObject = a\n[FINGER_HOLE]\nObject = plate\n"
            "[ROS1]\nObject = ros1\n[ROS2]\nObject = ros2\n[ROS3]\nObject = ros3\n[HOLE]\nObject = hole\n"
            "[TOOL1]\nObject = tool1\nIsQuestItem = Cursor\nCursorHotSpot = 5, 5\nSoundOnPlayAnim = tool_hum\n"
            "[TOOL2]\nObject = tool2\nIsQuestItem = Cursor\nCursorHotSpot = 5, 5\n"
            "[WRENCH]\nObject = wrench\nIsQuestItem = Cursor\nCursorHotSpot = 5, 5\n"
            "[TRAY]\nObject = tray\n[WIN]\nObject = win\nVisible = 0\n";
        for (const std::string& missing : missingItems) {
            const size_t at = items.find("[" + missing + "]\n");
            if (at != std::string::npos) items.erase(at, items.find('[', at + 1) - at);
        }
        const auto img = [this](const char* object, int x, int y) {
            for (std::string missing : missingItems) {
                std::transform(missing.begin(), missing.end(), missing.begin(), [](unsigned char ch) { return std::tolower(ch); });
                if (missing == object) return std::string();
            }
            return ::img(object, x, y);
        };
        writePuzzleRoom(name, "[Room]\nClass = SecretDrawer\n" + options,
                        img("search_end", 0, 0) + img("a", 20, 250) + img("plate", 100, 100) + img("ros1", 130, 100) +
                            img("ros2", 160, 100) + img("ros3", 190, 100) + img("hole", 100, 200) +
                            img("tool1", 20, 20) + img("tool2", 50, 20) + img("wrench", 80, 20) +
                            img("tray", 300, 200) + img("win", 300, 20),
                        items, "",
                        "ORVELA_PIECE_CLICK \"Click.\"\nORVELA_PIECE_POP_OFF \"Off.\"\nORVELA_FIND_HOLE \"Hole.\"\n"
                        "ORVELA_TOOL_YES \"Yes.\"\nORVELA_TOOL_NOT \"No.\"\nHINT_MSG1 \"The plate.\"\n"
                        "ROOM_TASK2 \"Open it.\"\nROOM_TASK3 \"A tool.\"\n");
        const std::string d = root + "_Locations/Puzzles/" + name + "/Images/";
        picture(d + "pic.png", 20, 20);
        writeText(d + "_images.list", "background.png 8888 8888\npic.png 8888 8888\n");
        sounds(name, {"drawer_tool_insert", "drawer_move_panels", "tool_hum"});
        panel();
        SecretDrawer& room = addPuzzle<SecretDrawer>(name);
        watch.watched.clear();
        watch.record.clear();
        for (const char* s : {"drawer_tool_insert", "drawer_move_panels"}) watch.add(s, room.GetSound(s));
        return room;
    }
    std::vector<std::string> missingItems;

    CSpyItem* item(CRoomBase& room, const char* name) {
        CSpyItem* it = room.GetItemManager().FindItem(name);
        EXPECT_NE(it, nullptr) << name;
        return it;
    }
    void clickAt(CRoomBase& room, int x, int y) {
        const auto [sx, sy] = at(room, static_cast<float>(x), static_cast<float>(y));
        click(room, sx, sy);
    }
    void hover(CRoomBase& room, int x, int y) {
        const auto [sx, sy] = at(room, static_cast<float>(x), static_cast<float>(y));
        frame(room, sx, sy);
    }
    std::string task(const std::string& room = "Drawer") {
        return personages.GetCurrentPersonage()->GetRoomInfo(room).roomTask;
    }
    bool started(const char* sound) const {
        return std::find(watch.record.begin(), watch.record.end(), std::string("start ") + sound) != watch.record.end();
    }
    // The search ended (the item shown as the scripts would) and one frame run.
    void endSearch(SecretDrawer& room) {
        item(room, "SEARCH_END")->SetVisible(true);
        frame(room, 0, 0);
    }
    // To the tool phase: the search, the plate, the three panels in order, until they have arrived.
    void toTools(SecretDrawer& room) {
        endSearch(room);
        clickAt(room, 105, 105);
        for (int x : {135, 165, 195}) clickAt(room, x, 105);
        ASSERT_TRUE(room.AreAllPanelsMoved());
        ASSERT_TRUE(until(room, [&] { return room.GetRosMoves().empty() && room.IsFingerHoleFallen(); }, 2000));
    }
    // The tool on the cursor, released with a click at the room point.
    void release(SecretDrawer& room, const char* tool, int x, int y) {
        ASSERT_TRUE(room.PickItemToCursor(item(room, tool))) << tool;
        hover(room, x, y);
        clickAt(room, x, y);
    }
    // The screen place of panel i's target: the plate's start for 1, panel i-1's otherwise.
    aVector2 target(SecretDrawer& room, int i) {
        const char* before = i == 1 ? "FINGER_HOLE" : (i == 2 ? "ROS1" : "ROS2");
        const aVector2 s = item(room, before)->GetStartPos();
        return {room.GetPos().x + s.x, room.GetPos().y + s.y};
    }
};

// ---- phases

// The phases step by step: each step's flags, message and room task.
TEST_F(SecretDrawerTest, PhasesFollowTheSearchThePlateAndThePanelsInOrder) {
    SecretDrawer& room = drawer();
    CSpyItem* plate = item(room, "FINGER_HOLE");
    EXPECT_TRUE(plate->IsDisabled());
    // Nothing answers before the search has ended.
    clickAt(room, 105, 105);
    EXPECT_FALSE(room.IsFingerHoleClicked());

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* message;  // null: unchanged
        const char* task;
        std::function<void()> check;
    };
    const Step steps[] = {
        {"search ends", [&] { endSearch(room); }, nullptr, "ROOM_TASK2",
         [&] {
             EXPECT_TRUE(room.IsSearchEnded());
             EXPECT_FALSE(plate->IsDisabled());
             EXPECT_TRUE(item(room, "ROS1")->IsDisabled());
         }},
        {"panel 1 before the plate", [&] { clickAt(room, 135, 105); }, nullptr, "ROOM_TASK2",
         [&] { EXPECT_EQ(room.GetPanelMoved(), (std::vector<bool>{false, false, false})); }},
        {"plate", [&] { clickAt(room, 105, 105); }, "ORVELA_PIECE_CLICK", "ROOM_TASK2",
         [&] {
             EXPECT_TRUE(room.IsFingerHoleClicked());
             EXPECT_TRUE(plate->IsDisabled());
             EXPECT_FALSE(item(room, "ROS1")->IsDisabled());
             EXPECT_EQ(room.GetItemManager().GetItemAt(room.GetItemManager().GetItemCount() - 1), plate) << "on top";
         }},
        {"panel 2 before panel 1", [&] { item(room, "ROS2")->SetDisabled(false); clickAt(room, 165, 105); }, "ORVELA_PIECE_CLICK", "ROOM_TASK2",
         [&] { EXPECT_EQ(room.GetPanelMoved(), (std::vector<bool>{false, false, false})); }},
        {"panel 1 while the plate falls", [&] { clickAt(room, 135, 105); }, "ORVELA_PIECE_CLICK", "ROOM_TASK2",
         [&] {
             EXPECT_FALSE(room.IsFingerHoleFallen());
             EXPECT_EQ(room.GetPanelMoved(), (std::vector<bool>{true, false, false}));
             EXPECT_TRUE(item(room, "ROS1")->IsDisabled());
             EXPECT_FALSE(item(room, "ROS2")->IsDisabled());
             EXPECT_TRUE(started("drawer_move_panels"));
         }},
        {"panel 2 while panel 1 slides", [&] { clickAt(room, 165, 105); }, "ORVELA_PIECE_CLICK", "ROOM_TASK2",
         [&] {
             EXPECT_EQ(room.GetRosMoves().size(), 2u) << "both slide";
             EXPECT_EQ(room.GetPanelMoved(), (std::vector<bool>{true, true, false}));
         }},
        {"panel 3, the last", [&] { clickAt(room, 195, 105); }, "ORVELA_FIND_HOLE", "ROOM_TASK3",
         [&] {
             EXPECT_TRUE(room.AreAllPanelsMoved());
             for (const char* t : {"TOOL1", "TOOL2", "WRENCH"}) EXPECT_FALSE(item(room, t)->IsDisabled()) << t;
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        watch.record.clear();
        s.act();
        if (s.message != nullptr) {
            EXPECT_EQ(ui.message.GetTextId(), s.message);
        }
        EXPECT_EQ(task(), s.task);
        s.check();
    }
    // A panel sent off is not sent again.
    const size_t moves = room.GetRosMoves().size();
    item(room, "ROS3")->SetDisabled(false);
    clickAt(room, 195, 105);
    EXPECT_EQ(room.GetRosMoves().size(), moves);
    // The plate falls by speed x dt, 10 faster each frame, and leaves the view.
    ASSERT_FALSE(room.IsFingerHoleFallen());
    const float y0 = plate->GetPos().y;
    const int32_t v0 = room.GetFallSpeed();
    frame(room, 0, 0, false, 0.1f);
    EXPECT_FLOAT_EQ(plate->GetPos().y, y0 + static_cast<float>(v0) * 0.1f);
    EXPECT_EQ(room.GetFallSpeed(), v0 + 10);
    ASSERT_TRUE(until(room, [&] { return room.IsFingerHoleFallen(); }, 2000));
    EXPECT_GT(plate->GetPos().y, room.GetPos().y + static_cast<float>(room.GetViewRect().height));
    EXPECT_EQ(ui.message.GetTextId(), "ORVELA_PIECE_POP_OFF");
    expectNoErrorLines();
}

// A drawer of one panel ends its panel phase on that panel's click.
TEST_F(SecretDrawerTest, OnePanelCompletesOnItsClick) {
    SecretDrawer& room = drawer("[OPTIONS]\ndownspeed = 50\ncountros = 1\ncounttools = 2\nwinitem = WIN\nitemForTool = TRAY\n");
    endSearch(room);
    clickAt(room, 105, 105);
    clickAt(room, 135, 105);
    EXPECT_TRUE(room.AreAllPanelsMoved());
    EXPECT_EQ(ui.message.GetTextId(), "ORVELA_FIND_HOLE");
    EXPECT_EQ(task(), "ROOM_TASK3");
    EXPECT_FALSE(item(room, "WRENCH")->IsDisabled());
}

// The panels slide at 30 units per second in a straight line to their predecessors' start places
// and stay there.
TEST_F(SecretDrawerTest, PanelsSlideAtThirtyUnitsPerSecondToTheirPredecessorsPlace) {
    SecretDrawer& room = drawer();
    endSearch(room);
    clickAt(room, 105, 105);
    CSpyItem* ros1 = item(room, "ROS1");
    CSpyItem* ros2 = item(room, "ROS2");
    clickAt(room, 135, 105);
    clickAt(room, 165, 105);
    const aVector2 from1 = ros1->GetPos();
    const aVector2 from2 = ros2->GetPos();
    frame(room, 0, 0, false, 0.5f);
    // 15 units along each path, whatever its length (both lie along x here).
    EXPECT_NEAR(ros1->GetPos().x, from1.x - 15.0f, 0.01f);
    EXPECT_NEAR(ros2->GetPos().x, from2.x - 15.0f, 0.01f);
    EXPECT_NEAR(ros1->GetPos().y, from1.y, 0.01f);
    ASSERT_TRUE(until(room, [&] { return room.GetRosMoves().empty(); }, 200, 0.1f));
    for (int i : {1, 2}) {
        const aVector2 p = item(room, i == 1 ? "ROS1" : "ROS2")->GetPos();
        EXPECT_NEAR(p.x, target(room, i).x, 3.0f) << i;
        EXPECT_NEAR(p.y, target(room, i).y, 0.01f) << i;
    }
    const aVector2 rest = ros1->GetPos();
    frame(room, 0, 0);
    EXPECT_EQ(ros1->GetPos().x, rest.x);
}

// ---- tools

TEST_F(SecretDrawerTest, ToolsInTheHoleOnTheTrayAndElsewhere) {
    enum Outcome { NOT_IN, WRONG, OPENS, ON_TRAY };
    const struct {
        const char* tool;
        int x, y;  // where the mouse releases it (room point; the tool hangs 5, 5 up-left of it)
        bool toolPhase;
        Outcome outcome;
    } cases[] = {
        {"WRENCH", 110, 210, false, NOT_IN},  // over the hole before the last panel
        {"TOOL1", 300, 205, false, ON_TRAY},  // over the tray before the last panel
        {"TOOL1", 85, 210, true, NOT_IN},     // the tool's right edge touches the hole's left edge
        {"TOOL1", 86, 210, true, WRONG},
        {"TOOL2", 118, 218, true, WRONG},
        {"WRENCH", 110, 210, true, OPENS},
        {"WRENCH", 305, 210, true, ON_TRAY},
        {"TOOL2", 250, 150, true, NOT_IN},
    };
    SecretDrawer& room = drawer();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        restart(room);
        if (c.toolPhase) {
            toTools(room);
        } else {
            endSearch(room);
        }
        ui.message.Hide();
        watch.record.clear();
        CSpyItem* tool = item(room, c.tool);
        release(room, c.tool, c.x, c.y);
        switch (c.outcome) {
        case NOT_IN:
            EXPECT_EQ(room.GetCursorItem(), tool) << "the base keeps it on the cursor";
            EXPECT_EQ(room.GetFader().GetCount(), 0u);
            EXPECT_FALSE(room.IsSolved());
            break;
        case WRONG:
            EXPECT_EQ(ui.message.GetTextId(), "ORVELA_TOOL_NOT");
            EXPECT_TRUE(started("drawer_tool_insert"));
            EXPECT_EQ(room.GetCursorItem(), nullptr);
            EXPECT_TRUE(tool->IsVisible());
            EXPECT_TRUE(room.GetFader().IsFading(tool));
            EXPECT_FALSE(room.IsSolved());
            frame(room, 0, 0, false, 0.5f);
            EXPECT_TRUE(tool->IsVisible()) << "half a second in";
            frame(room, 0, 0, false, 0.6f);
            EXPECT_FALSE(tool->IsVisible()) << "faded after a second, not returned";
            EXPECT_EQ(room.GetCursorItem(), nullptr);
            break;
        case OPENS:
            EXPECT_TRUE(room.IsSolved());
            EXPECT_EQ(ui.message.GetTextId(), "ORVELA_TOOL_YES");
            EXPECT_TRUE(item(room, "WIN")->IsVisible());
            for (const char* t : {"TOOL1", "TOOL2", "WRENCH"}) EXPECT_TRUE(item(room, t)->IsDisabled()) << t;
            EXPECT_FALSE(room.GetPropertys().canSolve);
            EXPECT_FALSE(solveShown());
            EXPECT_EQ(room.GetCursorItem(), nullptr);
            EXPECT_FALSE(started("drawer_tool_insert"));
            break;
        case ON_TRAY: {
            EXPECT_EQ(room.GetCursorItem(), nullptr);
            EXPECT_TRUE(tool->IsVisible());
            const auto [sx, sy] = at(room, static_cast<float>(c.x), static_cast<float>(c.y));
            EXPECT_EQ(tool->GetPos().x, static_cast<float>(sx + 10 - 5));
            EXPECT_EQ(tool->GetPos().y, static_cast<float>(sy - 5));
            EXPECT_EQ(room.GetFader().GetCount(), 0u);
            break;
        }
        }
    }
}

// The faint copy beside the cursor over the tray: a quarter of the tool's alpha, 10 pixels right,
// drawn without touching the tool, so its sound is never paused or replayed.
TEST_F(SecretDrawerTest, GhostOverTheTrayLeavesTheToolAsItIs) {
    SecretDrawer& room = drawer();
    toTools(room);
    CSpyItem* tool = item(room, "TOOL1");
    ASSERT_TRUE(room.PickItemToCursor(tool));
    room.SetAlpha(0.8f);
    hover(room, 310, 210);
    const uint32_t colour = tool->GetColor();
    const aVector2 pos = tool->GetPos();
    const bool visible = tool->IsVisible();
    const auto [sx, sy] = at(room, 310.0f, 210.0f);
    const float gx = static_cast<float>(sx + 10 - 5), gy = static_cast<float>(sy - 5);
    const uint32_t faint = (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(static_cast<float>(colour >> 24) * 0.8f * 0.25f) << 24);
    rec->calls.clear();
    room.Render();
    EXPECT_EQ(drawsAt(gx, gy, faint), 1);
    // A sound on the tool: the drawing must not pause or restart it.
    aSound* hum = tool->GetAnimSound();
    ASSERT_NE(hum, nullptr);
    watch.add("tool_hum", hum);
    hum->play(true, -1.0f, -2.0f);
    watch.sample();
    watch.record.clear();
    for (int f = 0; f < 100; ++f) {
        frame(room, sx, sy);
        room.Render();
        watch.sample();
    }
    EXPECT_EQ(watch.record, std::vector<std::string>{});
    EXPECT_EQ(tool->IsVisible(), visible);
    EXPECT_EQ(tool->GetColor(), colour);
    EXPECT_EQ(tool->GetPos().x, pos.x);
    EXPECT_EQ(tool->GetPos().y, pos.y);
    // Not over the tray, or nothing on the cursor: no copy.
    hover(room, 250, 150);
    rec->calls.clear();
    room.Render();
    const auto [hx, hy] = at(room, 250.0f, 150.0f);
    EXPECT_EQ(drawsAt(static_cast<float>(hx + 5), static_cast<float>(hy - 5), faint), 0);
    room.SetCursorItem(nullptr, nullptr, nullptr);
    hover(room, 310, 210);
    rec->calls.clear();
    room.Render();
    EXPECT_EQ(drawsAt(gx, gy, faint), 0);
}

TEST_F(SecretDrawerTest, FramesAllocateNothingWhilePanelsSlideAndTheGhostIsDrawn) {
    if (!alloc_counter::available()) GTEST_SKIP() << "needs the sanitizer allocator";
    useQuietDevice();
    gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    hub->GetParticleManager()->SetImageManager(hub->GetImageManager(), kRoom);
    SecretDrawer& room = drawer();
    endSearch(room);
    clickAt(room, 105, 105);
    ASSERT_TRUE(until(room, [&] { return room.IsFingerHoleFallen(); }, 2000));
    clickAt(room, 135, 105);
    clickAt(room, 165, 105);
    ASSERT_TRUE(room.PickItemToCursor(item(room, "TOOL1")));
    ui.message.Hide();
    watch.watched.clear();  // its record grows when a sound ends
    const auto [x, y] = at(room, 310.0f, 210.0f);
    for (int f = 0; f < 3; ++f) {
        frame(room, x, y, false, 0.001f);
        room.Render();
    }
    alloc_counter::Scope scope;
    for (int f = 0; f < 1000; ++f) {
        frame(room, x + f % 3, y, false, 0.0005f);
        room.Render();
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(room.GetRosMoves().size(), 2u) << "still sliding";
}

// ---- hints

TEST_F(SecretDrawerTest, HintsFollowThePhase) {
    SecretDrawer& room = drawer();
    ui.panel.SetHintsCount(5);
    // The names of the hints running now; each hint is stopped once looked at.
    const auto hinted = [&] {
        std::vector<std::string> names;
        for (const auto& [it, seconds] : room.GetActiveHints()) names.push_back(it->GetKeyRef().GetItemName());
        for (const auto& [it, seconds] : std::map<CSpyItem*, float>(room.GetActiveHints())) room.StopHintForItem(it);
        return names;
    };
    // The search: the base's lists, the step unchanged.
    hint(room);
    EXPECT_EQ(room.GetHintStep(), 1);
    EXPECT_EQ(ui.panel.GetHintsCount(), 4);
    hinted();
    // The finger hole: the plate, the first hint costs, the next are given back.
    endSearch(room);
    hint(room);
    EXPECT_EQ(ui.message.GetTextId(), "HINT_MSG1");
    EXPECT_EQ(hinted(), std::vector<std::string>{"FINGER_HOLE"});
    EXPECT_EQ(ui.panel.GetHintsCount(), 3);
    hint(room);
    EXPECT_EQ(hinted(), std::vector<std::string>{"FINGER_HOLE"});
    EXPECT_EQ(ui.panel.GetHintsCount(), 3);
    EXPECT_EQ(room.GetHintStep(), 3);
    // The panels: the base's lists, the step stays.
    clickAt(room, 105, 105);
    hint(room);
    EXPECT_EQ(room.GetHintStep(), 3);
    EXPECT_EQ(ui.panel.GetHintsCount(), 2);
    hinted();
    // The tools: one of the visible ones, then the wrench when none is visible.
    for (int x : {135, 165, 195}) clickAt(room, x, 105);
    item(room, "TOOL2")->SetVisible(false);
    hint(room);
    const std::vector<std::string> tool = hinted();
    ASSERT_EQ(tool.size(), 1u);
    EXPECT_TRUE(tool[0] == "TOOL1" || tool[0] == "WRENCH") << tool[0];
    EXPECT_EQ(room.GetHintStep(), 4);
    for (const char* t : {"TOOL1", "WRENCH"}) item(room, t)->SetVisible(false);
    hint(room);
    EXPECT_EQ(hinted(), std::vector<std::string>{"WRENCH"});
    solve(room);
    EXPECT_FALSE(room.IsHintAvailable());
}

// ---- Solve

// From each phase to the open drawer; with a numbered tool missing from the data the wrench is
// still the one hidden.
TEST_F(SecretDrawerTest, SolveOpensTheDrawerFromEveryPhase) {
    for (const bool toolMissing : {false, true}) {
        for (int phase = 0; phase < 4; ++phase) {
            SCOPED_TRACE(std::string(toolMissing ? "no TOOL2, " : "") + "phase " + std::to_string(phase));
            rooms.ClearRooms();
            if (toolMissing) missingItems = {"TOOL2"};
            SecretDrawer& room = drawer();
            if (phase >= 1) endSearch(room);
            if (phase >= 2) clickAt(room, 105, 105);
            if (phase >= 2) clickAt(room, 135, 105);
            if (phase >= 3) {
                for (int x : {165, 195}) clickAt(room, x, 105);
            }
            frame(room, 0, 0, false, 0.2f);
            const int32_t count = room.GetSolveCount();
            solve(room);
            EXPECT_TRUE(room.IsSolved());
            EXPECT_EQ(room.GetSolveCount(), count + 1);
            EXPECT_FALSE(item(room, "FINGER_HOLE")->IsVisible());
            EXPECT_FALSE(item(room, "WRENCH")->IsVisible());
            if (!toolMissing) {
                EXPECT_TRUE(item(room, "TOOL2")->IsVisible());
            }
            EXPECT_TRUE(item(room, "TOOL1")->IsVisible());
            EXPECT_TRUE(item(room, "WIN")->IsVisible());
            EXPECT_TRUE(item(room, "SEARCH_END")->IsVisible());
            EXPECT_EQ(task(), "ROOM_TASK3");
            EXPECT_EQ(ui.message.GetTextId(), "ORVELA_TOOL_YES");
            EXPECT_FALSE(room.IsHintAvailable());
            EXPECT_FALSE(solveShown());
            for (int i = 1; i <= 3; ++i) {
                const aVector2 p = item(room, ("ROS" + std::to_string(i)).c_str())->GetPos();
                EXPECT_EQ(p.x, target(room, i).x) << i;
                EXPECT_EQ(p.y, target(room, i).y) << i;
            }
            // A panel that was sliding stands where Solve put it: the moves no longer run.
            const aVector2 placed = item(room, "ROS1")->GetPos();
            frame(room, 0, 0, false, 0.5f);
            EXPECT_EQ(item(room, "ROS1")->GetPos().x, placed.x);
            missingItems.clear();
        }
    }
}

// ---- saves

TEST_F(SecretDrawerTest, BlockBytesAfterTheBaseRecord) {
    SecretDrawer& room = drawer();
    toTools(room);
    release(room, "TOOL1", 110, 210);
    hint(room);
    const std::vector<uint8_t> all = recordOf(room);
    // The fader's record: speed 1.0, out, one entry TOOL1 of "Drawer" (speed 1.0, out).
    const std::vector<uint8_t> fader = {0x00, 0x00, 0x80, 0x3F, 0x01, 0x01, 0x00, 0x00, 0x00, 'T', 'O', 'O', 'L',
                                        '1',  0x00, 'D',  'r',  'a',  'w',  'e',  'r',  0x00, 0x00, 0x00, 0x80, 0x3F,
                                        0x01};
    std::vector<uint8_t> block = {0, 1, 1, 1};  // solved no; search ended, clicked, fallen
    const int32_t speed = room.GetFallSpeed();
    for (int b = 0; b < 4; ++b) block.push_back(static_cast<uint8_t>(static_cast<uint32_t>(speed) >> (8 * b)));
    for (uint8_t b : {3, 0, 0, 0, 1, 1, 1}) block.push_back(b);  // three panel flags, all set
    for (uint8_t b : {1, 2, 0, 0, 0, 1, 2, 0, 0, 0}) block.push_back(b);  // moved, tools 2, moved, hint step 2
    block.insert(block.end(), fader.begin(), fader.end());
    ASSERT_GE(all.size(), block.size());
    EXPECT_EQ(std::vector<uint8_t>(all.end() - static_cast<std::ptrdiff_t>(block.size()), all.end()), block);
}

TEST_F(SecretDrawerTest, SavesStorePanelsAtTheirTargetsAndNothingSlidesAfterLoading) {
    SecretDrawer& room = drawer();
    endSearch(room);
    clickAt(room, 105, 105);
    clickAt(room, 135, 105);
    clickAt(room, 165, 105);
    frame(room, 0, 0, false, 0.1f);
    ASSERT_EQ(room.GetRosMoves().size(), 2u);
    ASSERT_FALSE(room.IsFingerHoleFallen());
    const float plateY = item(room, "FINGER_HOLE")->GetPos().y;
    const int32_t speed = room.GetFallSpeed();
    watch.watched.clear();
    // The plate was moved to the top of the draw order, which the item records do not keep: the
    // game is loaded into a rebuilt room without the byte comparison of expectSaveRoundTrip.
    const std::vector<uint8_t> image = saveGame();
    SecretDrawer& loaded = rebuild<SecretDrawer>();
    ASSERT_TRUE(loadGame(image)) << log;
    loaded.Enter(nullptr);
    EXPECT_TRUE(loaded.GetRosMoves().empty());
    for (int i : {1, 2}) {
        const aVector2 p = item(loaded, i == 1 ? "ROS1" : "ROS2")->GetPos();
        EXPECT_EQ(p.x, target(loaded, i).x) << i;
        EXPECT_EQ(p.y, target(loaded, i).y) << i;
    }
    EXPECT_EQ(item(loaded, "FINGER_HOLE")->GetPos().y, plateY);
    EXPECT_EQ(loaded.GetFallSpeed(), speed);
    EXPECT_EQ(loaded.GetPanelMoved(), (std::vector<bool>{true, true, false}));
    // Play goes on: panel 3, the plate falls out.
    clickAt(loaded, 195, 105);
    EXPECT_TRUE(loaded.AreAllPanelsMoved());
    EXPECT_TRUE(until(loaded, [&] { return loaded.IsFingerHoleFallen(); }, 2000));
    expectNoErrorLines();
}

// A block of another panel count, or a fader entry naming another room's item, is refused and the
// room reset; the rest of the record still loads.
TEST_F(SecretDrawerTest, BadBlocksAreRefusedAndTheRoomReset) {
    SecretDrawer& other = drawer(kOptions, "Other");
    (void)other;
    SecretDrawer& room = drawer("[OPTIONS]\ndownspeed = 50\ncountros = 5\ncounttools = 2\nwinitem = WIN\nitemForTool = TRAY\n");
    endSearch(room);
    clickAt(room, 105, 105);
    clickAt(room, 135, 105);
    const std::vector<uint8_t> good = recordOf(room);
    // Find the flag vector (count 5 then five flags) right after the 8 bytes of fields 1 to 5.
    const std::vector<uint8_t> five = {5, 0, 0, 0, 1, 0, 0, 0, 0};
    ASSERT_EQ(room.GetPanelMoved(), (std::vector<bool>{true, false, false, false, false}));
    const auto at = std::search(good.begin(), good.end(), five.begin(), five.end());
    ASSERT_NE(at, good.end());
    std::vector<uint8_t> three(good.begin(), at);
    for (uint8_t b : {3, 0, 0, 0, 1, 0, 0}) three.push_back(b);
    three.insert(three.end(), at + static_cast<std::ptrdiff_t>(five.size()), good.end());
    // A fader entry naming "Other"'s TOOL1.
    std::vector<uint8_t> foreign(good.begin(), good.end() - 4);  // the empty fader's entry count
    for (uint8_t b : {1, 0, 0, 0}) foreign.push_back(b);
    for (const char* s : {"TOOL1", "Other"}) foreign.insert(foreign.end(), s, s + std::strlen(s) + 1);
    for (uint8_t b : {0x00, 0x00, 0x80, 0x3F, 0x01}) foreign.push_back(b);
    for (const auto& bytes : {three, foreign}) {
        log.clear();
        ASSERT_TRUE(room.IsFingerHoleClicked());
        EXPECT_TRUE(loadRecord(room, bytes)) << "the record's reader stays good";
        EXPECT_NE(log.find("SecretDrawer::LoadSelf(). Room 'Drawer', bad save block"), std::string::npos) << log;
        EXPECT_FALSE(room.IsFingerHoleClicked()) << "reset";
        EXPECT_EQ(room.GetPanelMoved().size(), 5u);
        // Reading every panel's flag after the refusal is safe.
        restart(room);
        endSearch(room);
        clickAt(room, 105, 105);
        for (int x : {135, 165, 195}) clickAt(room, x, 105);
    }
    log.clear();
    EXPECT_TRUE(loadRecord(room, good));
    EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
}

// Without "SEARCH_END" the search lasts; the missing item is said once, not every frame.
TEST_F(SecretDrawerTest, MissingSearchEndIsLoggedOnce) {
    missingItems = {"SEARCH_END"};
    SecretDrawer& room = drawer();
    for (int f = 0; f < 100; ++f) frame(room, 0, 0);
    size_t lines = 0;
    for (size_t at = log.find("SEARCH_END"); at != std::string::npos; at = log.find("SEARCH_END", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_FALSE(room.IsSearchEnded());
    solve(room);
    EXPECT_TRUE(room.IsSolved());
}

}  // namespace

namespace {

// The gallery's own room: its data copied from the committed demo.
class SecretDrawerGalleryTest : public SecretDrawerTest {
protected:
    SecretDrawer& gallery() {
        copyGalleryRoom("SecretDrawer");
        addMagicStars();
        panel();
        return addPuzzle<SecretDrawer>("SecretDrawer");
    }
    std::string task() { return SecretDrawerTest::task("SecretDrawer"); }
    // The search is over once the three things are found: the room's watch over them shows
    // "SEARCH_END" by itself.
    void search(SecretDrawer& room) {
        for (const char* found : {"BUTTON", "THIMBLE", "PENCIL"}) {
            EXPECT_FALSE(room.IsSearchEnded());
            item(room, found)->SetVisible(false);
            frame(room, 600, 20);
        }
        ASSERT_TRUE(until(room, [&] { return room.IsSearchEnded(); }, 10));
    }
    void panels(SecretDrawer& room, int from, int to) {
        for (int i = from; i <= to; ++i) clickAt(room, 230 + 40 * (i - 1), 160);
    }
};

TEST_F(SecretDrawerGalleryTest, SavedHalfwayAndPlayedOnToTheEnd) {
    SecretDrawer& room = gallery();
    search(room);
    clickAt(room, 195, 160);
    panels(room, 1, 2);
    frame(room, 0, 0, false, 0.1f);
    ASSERT_FALSE(room.IsFingerHoleFallen());
    ASSERT_EQ(room.GetRosMoves().size(), 2u);
    watch.watched.clear();
    const std::vector<uint8_t> image = saveGame();
    SecretDrawer& loaded = rebuild<SecretDrawer>();
    ASSERT_TRUE(loadGame(image)) << log;
    loaded.Enter(nullptr);
    EXPECT_TRUE(loaded.GetRosMoves().empty());
    EXPECT_EQ(loaded.GetPanelMoved(), (std::vector<bool>{true, true, false, false}));
    panels(loaded, 3, 4);
    ASSERT_TRUE(loaded.AreAllPanelsMoved());
    ASSERT_TRUE(until(loaded, [&] { return loaded.GetRosMoves().empty() && loaded.IsFingerHoleFallen(); }, 2000));
    release(loaded, "WRENCH", 350, 150);
    EXPECT_TRUE(loaded.IsSolved());
    expectNoErrorLines();
}

// A section left out of the gallery's drawer is named once and the drawer plays on: without its
// options on the panels and tools it has and its own open drawer, without its sound section with
// its sounds all the same.
TEST_F(SecretDrawerGalleryTest, ASectionLeftOutIsNamedOnceAndTheDrawerStillOpens) {
    for (const char* section : {"OPTIONS", "SOUND"}) {
        SCOPED_TRACE(section);
        log.clear();
        rooms.ClearRooms();
        copyGalleryRoom("SecretDrawer");
        ASSERT_TRUE(dropSection(root + "_Locations/Puzzles/SecretDrawer/room.ini", section));
        addMagicStars();
        panel();
        SecretDrawer& room = addPuzzle<SecretDrawer>("SecretDrawer");
        watch.watched.clear();
        watch.record.clear();
        for (const char* s : {"drawer_tool_insert", "drawer_move_panels"}) watch.add(s, room.GetSound(s));
        search(room);
        clickAt(room, 195, 160);
        panels(room, 1, 4);
        ASSERT_TRUE(room.AreAllPanelsMoved());
        ASSERT_TRUE(until(room, [&] { return room.GetRosMoves().empty() && room.IsFingerHoleFallen(); }, 2000));
        release(room, "TOOL1", 350, 150);
        EXPECT_FALSE(room.IsSolved());
        release(room, "WRENCH", 350, 150);
        EXPECT_TRUE(room.IsSolved());
        ASSERT_NE(room.GetWinItem(), nullptr);
        EXPECT_TRUE(room.GetWinItem()->IsVisible());
        EXPECT_TRUE(started("drawer_move_panels"));
        EXPECT_TRUE(started("drawer_tool_insert"));
        const std::string line = std::string("SecretDrawer. Room 'SecretDrawer', no section [") + section + "]: the room plays on its defaults";
        EXPECT_EQ(countIn(log, line), 1u) << log;
        expectNoErrorLines();
    }
}

}  // namespace

namespace {

// The gallery's drawer inside the fixture investigation, under its own personage scripts: every
// step a click of the player's, from the three finds on the desk to the wrench in the hole.
class SecretDrawerInCase : public invtest::GalleryRoomInCase {
protected:
    // A click on the middle of the item, pointed at first as a hand moves onto it; then the
    // frames that follow, any message closed.
    void clickItem(CRoomBase& room, const char* name) {
        const CSpyItem* item = room.GetItem(name);
        ASSERT_NE(item, nullptr) << name;
        const aVector2 p = item->GetPos();
        const int x = static_cast<int>(p.x + item->GetWidth() / 2), y = static_cast<int>(p.y + item->GetHeight() / 2);
        moveTo(x, y);
        frame();
        click(x, y);
    }
    void settle(int frames = 20) {
        for (int i = 0; i < frames; ++i) {
            ui.message.Close();
            frame();
        }
        // A message closing still holds the clicks over it: until it is gone.
        for (int i = 0; i < 200 && (ui.message.IsVisible() || investigation.GetState() != CInvestigation::STATE_PLAY); ++i) {
            ui.message.Close();
            frame();
        }
    }
    // The three finds on the desk clicked, each picked and gone.
    void search(SecretDrawer& room) {
        for (const char* found : {"BUTTON", "THIMBLE", "PENCIL"}) {
            EXPECT_FALSE(room.IsSearchEnded());
            clickItem(room, found);
            for (int f = 0; f < 200 && room.GetItem(found)->IsVisible(); ++f) frame();
            EXPECT_FALSE(room.GetItem(found)->IsVisible()) << found << " not found\n" << log;
            settle();
        }
        ASSERT_TRUE(room.IsSearchEnded());
    }
    // The tool taken from its place on the desk onto the mouse, then clicked over the item.
    void tryTool(SecretDrawer& room, const char* tool, const char* onto) {
        clickItem(room, tool);
        settle(2);
        ASSERT_NE(room.GetCursorItem(), nullptr) << tool << " not taken\n" << log;
        ASSERT_TRUE(room.GetCursorItem()->IsNamed(tool));
        clickItem(room, onto);
    }
};

TEST_F(SecretDrawerInCase, PlayedByClicksFromTheSearchToTheOpenDrawer) {
    SecretDrawer& room = openInCase<SecretDrawer>("SecretDrawer", {});
    enterPuzzle("SecretDrawer");
    settle();
    ASSERT_EQ(room.GetPanelCount(), 4);
    ASSERT_EQ(room.GetTools().size(), 3u);
    ASSERT_NE(room.GetWinItem(), nullptr);
    ASSERT_NE(room.GetToolTray(), nullptr);
    // A tool cannot be taken before the hole is found.
    clickItem(room, "WRENCH");
    settle(2);
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    search(room);
    EXPECT_EQ(personages.GetCurrentPersonage()->GetRoomInfo("SecretDrawer").roomTask, "ROOM_TASK2");
    clickItem(room, "FINGER_HOLE");
    settle(10);
    ASSERT_TRUE(room.IsFingerHoleClicked());
    for (const char* panel : {"ROS1", "ROS2", "ROS3", "ROS4"}) {
        clickItem(room, panel);
        settle(10);
    }
    ASSERT_TRUE(room.AreAllPanelsMoved()) << ::testing::PrintToString(room.GetPanelMoved());
    EXPECT_EQ(personages.GetCurrentPersonage()->GetRoomInfo("SecretDrawer").roomTask, "ROOM_TASK3");
    for (int f = 0; f < 2000 && !(room.GetRosMoves().empty() && room.IsFingerHoleFallen()); ++f) {
        ui.message.Close();
        frame();
    }
    ASSERT_TRUE(room.GetRosMoves().empty() && room.IsFingerHoleFallen());
    // The screwdriver does not fit and fades; the pliers are laid on the tray; the wrench opens.
    tryTool(room, "TOOL1", "HOLE");
    EXPECT_EQ(ui.message.GetTextId(), "ORVELA_TOOL_NOT");
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    for (int f = 0; f < 100 && room.GetItem("TOOL1")->IsVisible(); ++f) frame();
    EXPECT_FALSE(room.GetItem("TOOL1")->IsVisible());
    settle();
    tryTool(room, "TOOL2", "TRAY");
    EXPECT_TRUE(room.GetItem("TOOL2")->IsVisible());
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    settle();
    tryTool(room, "WRENCH", "HOLE");
    EXPECT_TRUE(room.IsSolved());
    EXPECT_EQ(ui.message.GetTextId(), "ORVELA_TOOL_YES");
    EXPECT_TRUE(room.GetItem("OPEN_DRAWER")->IsVisible());
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(room.GetSolveCount(), 0);
}

// Hints in the finger-hole phase (only the first costs), then Solve from the panels' phase: the
// drawer opens and the wrench is gone.
TEST_F(SecretDrawerInCase, HintsThenSolveFromThePanels) {
    SecretDrawer& room = openInCase<SecretDrawer>("SecretDrawer", {});
    enterPuzzle("SecretDrawer");
    settle();
    ui.panel.SetHintsCount(3);
    search(room);
    takeHint();
    settle();
    takeHint();
    settle();
    EXPECT_EQ(ui.panel.GetHintsCount(), 2) << "only the first hint of the finger hole costs";
    clickItem(room, "FINGER_HOLE");
    settle();
    for (const char* panel : {"ROS1", "ROS2"}) {
        clickItem(room, panel);
        settle();
    }
    ASSERT_EQ(room.GetPanelMoved(), (std::vector<bool>{true, true, false, false}));
    confirmSolve();
    settle();
    EXPECT_TRUE(room.IsSolved());
    EXPECT_FALSE(room.GetItem("WRENCH")->IsVisible());
    EXPECT_TRUE(room.GetItem("OPEN_DRAWER")->IsVisible());
    EXPECT_EQ(room.GetSolveCount(), 1);
    EXPECT_FALSE(solveShown());
}

}  // namespace
