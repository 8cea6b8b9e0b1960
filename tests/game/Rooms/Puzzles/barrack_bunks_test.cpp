// The bunks close-up: its loader and entry, the dotted paths, the clicks on loose items, the pillow,
// the photos and the check button, hints, Solve and the save block, played through the room slots on
// a small room of the puzzle kit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "settings_text.h"
#include "Rooms/Puzzles/PresidioBarrack4.h"
#include "Rooms/Puzzles/PresidioBarrack4_Bunks.h"
#include "alloc_counter.h"
#include "items/CSpyItem.h"

namespace {

using namespace roomtest;
using Bunks = CPresidioBarrack4_Bunks;

// Room places of the items (all 20 x 20): every bunk lies at the same places, one shown at a time.
struct Place {
    const char* name;
    int x, y;
};
const Place kMenu[] = {{"FOTO_BACK", 370, 10}, {"PH0", 300, 40},    {"PH1", 300, 80},     {"PH2", 300, 120},
                       {"SEL0", 300, 40},      {"SEL1", 300, 80},   {"SEL2", 300, 120},   {"DONE0", 300, 40},
                       {"DONE1", 300, 80},     {"DONE2", 300, 120}, {"CHECK", 300, 200},  {"BTN2", 330, 200},
                       {"#N_BTNNAKL", 360, 200}, {"VICT_ORBIN_PELLAM", 10, 260}, {"PUZZLE_COMPLETE", 100, 260},
                       {"LIGHT1", 100, 10}};
// Per bunk n: the backdrop, text, general light, loose items A (100 units left of photo 0's centre
// on its line), B, C and the pillow down and up.
const Place kBunk[] = {{"BACK", 10, 10}, {"TEXT", 40, 10}, {"GL", 70, 10}, {"IT_A", 200, 40},
                       {"IT_B", 140, 100}, {"IT_C", 60, 100}, {"PD", 20, 180}, {"PU", 80, 180}};

std::string named(const char* base, int n) {
    std::string s = base;
    const std::size_t under = s.find('_');
    return under == std::string::npos ? s + std::to_string(n) : s.substr(0, under) + std::to_string(n) + s.substr(under);
}

std::string bunkSection(int n, const std::string& extra = "") {
    return "[Bunk" + std::to_string(n) + "]\nBack = BACK" + std::to_string(n) + "\nText = TEXT" + std::to_string(n) +
           "\nPillowUp = PU" + std::to_string(n) + "\nPillowDown = PD" + std::to_string(n) + "\nGlobalLight = GL" +
           std::to_string(n) + "\nItems = IT" + std::to_string(n) + "_A, IT" + std::to_string(n) + "_B,IT" +
           std::to_string(n) + "_C\n" + extra;
}

// Four bunks; bunk 1 with a light, bunk 2 with a light of no item, bunk 3 with its menu shifted; the
// schemas lie on bunk 4 (the one shown once the room is done) and photo 0's also on bunk 1.
std::string defaultIni() {
    return "[Room]\nClass = PresidioBarrack4_Bunks\n[Settings]\nBunksCount = 4\nFotoBack = FOTO_BACK\n"
           "FotoItems = PH0, PH1, PH2\nFotoItemsSelect = SEL0, SEL1, SEL2\nFotoItemsDone = DONE0, DONE1, DONE2\n"
           "ButtonItems = CHECK, BTN2\n[Schemas]\n0 = IT1_A\n1 = IT1_B\n2 = IT4_C\n" +
           bunkSection(1, "Light = LIGHT1\nMenuOffset = 0 0\n") + bunkSection(2, "Light = NO_SUCH_LIGHT\n") +
           bunkSection(3, "Light = NONE\nMenuOffset = 20 4\n") + bunkSection(4, "Light = NONE\n") + bunkSection(5, "Light = NONE\n");
}

class BunksTest : public PuzzleTest {
protected:
    Bunks& bunks(const std::string& ini = defaultIni(), int arrowWidth = 30) {
        addMagicStars();
        std::string objects, items;
        const auto add = [&](const std::string& name, int x, int y, bool hidden) {
            std::string object = name;
            object.erase(std::remove(object.begin(), object.end(), '#'), object.end());
            objects += boxes({{object.c_str(), x, y, 20, 20}});
            items += "[" + name + "]\nObject = " + object + "\n" + (hidden ? "Visible = 0\n" : "");
        };
        for (const Place& p : kMenu) add(p.name, p.x, p.y, std::strcmp(p.name, "PUZZLE_COMPLETE") == 0);
        for (int n = 1; n <= 5; ++n) {
            for (const Place& p : kBunk) add(named(p.name, n), p.x, p.y, n == 5);  // the fifth is never read
        }
        writePuzzleRoom("Bunks", ini, objects, items, "",
                        "BUNK_HINT1 \"Lift the pillow.\"\nBUNK_HINT2 \"Another bunk.\"\nBUNK_BAD_ITEM \"No.\"\n"
                        "BUNK_ITEM_MATCH1 \"One.\"\nBUNK_ITEM_MATCH2 \"Two.\"\nBUNK_ITEM_MATCH3 \"Three.\"\n");
        const std::string d = root + "_Locations/Puzzles/Bunks/Images/";
        picture(d + "arrow.png", arrowWidth, 8);
        picture(d + "node.png", 4, 4);
        writeText(d + "_images.list", "background.png 8888 8888\narrow.png 8888 8888\nnode.png 8888 8888\n");
        sounds("Bunks", {"pillow_move", "item_mouse_over", "item_match_wrong", "item_match_correct",
                         "change_photo_clue", "item_selected", "menu_click"});
        panel();
        Bunks& room = addPuzzle<Bunks>("Bunks");
        watch.watched.clear();
        watch.record.clear();
        for (const char* s : Bunks::kSoundNames) watch.add(s, room.GetSound(s));
        watch.add("found_clue", room.GetSound("found_clue"));
        return room;
    }
    CSpyItem* item(CRoomBase& room, const std::string& name) {
        CSpyItem* it = room.GetItemManager().FindItem(name);
        EXPECT_NE(it, nullptr) << name;
        return it;
    }
    // The screen point in the middle of the item's start place.
    std::pair<int, int> on(CRoomBase& room, const std::string& name) {
        const aVector2 s = item(room, name)->GetStartPos();
        return at(room, s.x + 10.0f, s.y + 10.0f);
    }
    void hover(CRoomBase& room, const std::string& name) {
        const auto [x, y] = on(room, name);
        frame(room, x, y);
    }
    void press(CRoomBase& room, const std::string& name) {
        const auto [x, y] = on(room, name);
        click(room, x, y);
    }
    // The sounds started since the record was emptied, in name order (one frame starts several).
    std::vector<std::string> started() const {
        std::vector<std::string> s;
        for (const std::string& r : watch.record) {
            if (r.rfind("start ", 0) == 0) s.push_back(r.substr(6));
        }
        std::sort(s.begin(), s.end());
        return s;
    }
    // No error line but the missing barrack's or close-up's (a room of the kit stands alone).
    void expectQuiet() { expectNoErrorLines({"Cannot find room: PresidioBarrack4"}); }
    std::vector<int> indexes(const Bunks& room) const {
        std::vector<int> out;
        for (const Bunks::BunkRecord& b : room.GetBunks()) out.push_back(b.index);
        return out;
    }
    // A barrack of four bunks B1 .. B4 in a row (bunk index n at cx(n)).
    CPresidioBarrack4& barrackRoom() {
        writePuzzleRoom("PresidioBarrack4", "[Room]\nClass = PresidioBarrack4\n[Settings]\nBunkItems = B1, B2, B3, B4\n",
                        row({"b1", "b2", "b3", "b4"}),
                        "[B1]\nObject = b1\n[B2]\nObject = b2\n[B3]\nObject = b3\n[B4]\nObject = b4\n");
        return addPuzzle<CPresidioBarrack4>("PresidioBarrack4");
    }
    void pressBunk(CRoomBase& barrack, int n) {
        const auto [x, y] = at(barrack, static_cast<float>(cx(n)), static_cast<float>(kY));
        click(barrack, x, y);
    }
    // Photo 0 matched with bunk 1's first loose item (the pillow left lying).
    void matchFirst(Bunks& room) {
        press(room, "IT1_A");
        press(room, "CHECK");
        ASSERT_EQ(room.GetCurrentPhoto(), 1);
    }
};

// ---- loader and entry

TEST_F(BunksTest, LoaderAndEntry) {
    struct Case {
        const char* what;
        std::string ini;
        std::vector<int> records;
    };
    std::string noPillow = defaultIni();
    noPillow.replace(noPillow.find("PillowUp = PU2\n"), std::strlen("PillowUp = PU2\n"), "");
    std::string three = defaultIni();
    three.replace(three.find("BunksCount = 4"), std::strlen("BunksCount = 4"), "BunksCount = 3");
    for (const Case& c : {Case{"bunk 2 without its lifted pillow", noPillow, {0, 2, 3}},
                          Case{"a count below the sections", three, {0, 1, 2}},
                          Case{"four bunks, a fifth section past the count", defaultIni(), {0, 1, 2, 3}}}) {
        SCOPED_TRACE(c.what);
        rooms.ClearRooms();
        log.clear();
        Bunks& room = bunks(c.ini);
        EXPECT_EQ(indexes(room), c.records);
        EXPECT_EQ(room.GetBunks()[0].light, item(room, "LIGHT1"));
        // A light of no item is told once, and the bunk plays without it.
        EXPECT_NE(log.find("section [Bunk2] key 'Light' = 'NO_SUCH_LIGHT' names no item of the room: the room plays without it"),
                  std::string::npos)
            << log;
        if (c.records[1] == 1) {
            EXPECT_EQ(room.GetBunks()[1].light, nullptr);
        }
        // After Reset: photo 0's selected look instead of photo 0, every other look hidden.
        EXPECT_FALSE(item(room, "PH0")->IsVisible());
        EXPECT_TRUE(item(room, "SEL0")->IsVisible());
        for (const char* hidden : {"SEL1", "SEL2", "DONE0", "DONE1", "DONE2"}) EXPECT_FALSE(item(room, hidden)->IsVisible()) << hidden;
        // Entered without a barrack: bunk index 0 shows, the others are hidden.
        EXPECT_EQ(room.GetCurrentBunk(), 0);
        EXPECT_TRUE(item(room, "BACK1")->IsVisible());
        EXPECT_TRUE(item(room, "PD1")->IsVisible());
        EXPECT_TRUE(item(room, "PD1")->IsMagicStars());
        EXPECT_FALSE(item(room, "PU1")->IsVisible());
        EXPECT_FALSE(item(room, "IT3_A")->IsVisible());
    }
}

// Lists of photos and looks of unequal length: only as many photos as the shortest list holds play
// (said once at Reset); a photo past them is never selected.
TEST_F(BunksTest, PhotosPlayAsFarAsEveryListReaches) {
    std::string ini = defaultIni();
    ini.replace(ini.find("DONE0, DONE1, DONE2"), std::strlen("DONE0, DONE1, DONE2"), "DONE0, DONE1");
    Bunks& room = bunks(ini);
    EXPECT_EQ(room.GetPhotoCount(), 2u);
    EXPECT_EQ(room.GetSchemas().size(), 2u);
    const std::string said = "3 photos, 3 selected and 2 done looks: 2 play";
    EXPECT_EQ(log.find(said), log.rfind(said)) << log;
    EXPECT_NE(log.find(said), std::string::npos) << log;
    press(room, "PH2");
    EXPECT_EQ(room.GetCurrentPhoto(), 0);
    press(room, "PH1");
    EXPECT_EQ(room.GetCurrentPhoto(), 1);
}

// The entry's bunk: the barrack's selected one, bunk index 3 once done, 0 without a barrack or with a
// room of another class under its name; a bunk without a record shows nothing and closes the message.
TEST_F(BunksTest, EntryFollowsTheBarracksBunk) {
    auto& barrack = barrackRoom();
    std::string noPillow = defaultIni();
    noPillow.replace(noPillow.find("PillowUp = PU2\n"), std::strlen("PillowUp = PU2\n"), "");
    Bunks& room = bunks(noPillow);
    pressBunk(barrack, 2);
    restart(room);
    const std::string said = "PresidioBarrack4_Bunks. Room 'Bunks', section [Bunk2] has no key 'PillowUp': that bunk is left out";
    EXPECT_EQ(countIn(log, said), 1u) << log;
    EXPECT_EQ(room.GetCurrentBunk(), 2);
    EXPECT_TRUE(item(room, "BACK3")->IsVisible());
    // The menu laid out by bunk 3's offset: start + offset + room position.
    const aVector2 p = item(room, "PH1")->GetPos();
    EXPECT_EQ(p.x, room.GetPos().x + 300.0f + 20.0f);
    EXPECT_EQ(p.y, room.GetPos().y + 80.0f + 4.0f);
    const aVector2 b = item(room, "#N_BTNNAKL")->GetPos();
    EXPECT_EQ(b.x, room.GetPos().x + 360.0f + 20.0f);
    // Bunk 2 has no record: nothing shows, the message closes, the bunk stays as Reset left it.
    pressBunk(barrack, 1);
    ui.ShowMessage("BUNK_HINT1", "Bunks", true);
    for (int f = 0; f < 50; ++f) ui.message.Update(0.1f);
    ASSERT_EQ(ui.message.GetFadeState(), CDialogMessage::FADE_STEADY);
    restart(room);
    EXPECT_EQ(room.GetCurrentBunk(), -1);
    EXPECT_EQ(ui.message.GetFadeState(), CDialogMessage::FADE_DISAPPEARING) << "closed";
    for (const char* hidden : {"BACK1", "BACK3", "BACK4", "PD1", "IT1_A"}) EXPECT_FALSE(item(room, hidden)->IsVisible()) << hidden;
    // Done: bunk index 3 whatever was pressed.
    pressBunk(barrack, 0);
    solve(room);
    EXPECT_EQ(room.GetCurrentBunk(), 3);
    room.Enter(nullptr);
    EXPECT_EQ(room.GetCurrentBunk(), 3);
}

TEST_F(BunksTest, ABarrackOfAnotherClassGivesBunkZero) {
    writePuzzleRoom("PresidioBarrack4", "[Room]\nClass = PickingLock\n", row({"b1"}), "[B1]\nObject = b1\n");
    addPuzzle<CRoomBase>("PresidioBarrack4");
    Bunks& room = bunks();
    EXPECT_EQ(room.GetCurrentBunk(), 0);
    EXPECT_NE(log.find("Room 'PresidioBarrack4' is of class 'PickingLock'"), std::string::npos) << log;
}

// ---- paths

// A straight path of 100 units from photo 0 to the first loose item: nodes every 15 units, the arrow
// at the end; the node at 90 goes when it lies within the arrow's half width (15), not when the arrow
// is narrower (half width 8).
TEST_F(BunksTest, PathsOfNodesAndAnArrow) {
    for (int arrowWidth : {30, 16}) {
        SCOPED_TRACE(arrowWidth);
        rooms.ClearRooms();
        Bunks& room = bunks(defaultIni(), arrowWidth);
        hover(room, "IT1_A");
        ASSERT_EQ(room.GetPaths().paths.size(), 1u);
        const Bunks::ArrowPath& path = room.GetPaths().paths.front();
        EXPECT_EQ(path.from, item(room, "PH0"));
        EXPECT_EQ(path.to, item(room, "IT1_A"));
        const float startX = room.GetPos().x + 310.0f, y = room.GetPos().y + 50.0f;
        std::vector<float> along;
        for (const Bunks::ArrowPathStep& m : path.marks) {
            if (!m.node) continue;
            along.push_back(startX - (m.x + 2.0f));
            EXPECT_NEAR(m.y + 2.0f, y, 0.01f);
        }
        std::vector<float> expected = {0, 15, 30, 45, 60, 75};
        if (arrowWidth == 16) expected.push_back(90);
        ASSERT_EQ(along.size(), expected.size());
        for (std::size_t i = 0; i < along.size(); ++i) EXPECT_NEAR(along[i], expected[i], 0.05f) << i;
        const Bunks::ArrowPathStep& arrow = path.marks.back();
        EXPECT_FALSE(arrow.node);
        EXPECT_NEAR(arrow.x + static_cast<float>(arrowWidth / 2), startX - 100.0f, 0.05f);
        EXPECT_NEAR(arrow.angle, -1.5707964f - 3.1415927f, 0.01f) << "heading left";
        // One mark a frame.
        for (std::size_t f = 1; f <= path.marks.size(); ++f) {
            hover(room, "IT1_A");
            const auto shown = std::count_if(path.marks.begin(), path.marks.end(),
                                             [](const Bunks::ArrowPathStep& m) { return m.shown == 1; });
            EXPECT_EQ(static_cast<std::size_t>(shown), f);
        }
    }
}

// The room's alpha 0.5 draws the marks with alpha byte 127; the path leaves right of the photos when
// the bunk's menu offset is not 0.
TEST_F(BunksTest, MarksDrawnInTheRoomsAlphaOnTheMenusSide) {
    Bunks& room = bunks();
    hover(room, "IT1_A");
    for (int f = 0; f < 10; ++f) hover(room, "IT1_A");
    room.SetAlpha(0.5f);
    rec->calls.clear();
    room.Render();
    const Bunks::ArrowPathStep& first = room.GetPaths().paths.front().marks.front();
    EXPECT_EQ(drawsAt(first.x, first.y, 0x7FFFFFFF), 1);
    // Bunk 3's menu is shifted: its path turns right of the photo first.
    auto& barrack = barrackRoom();
    pressBunk(barrack, 2);
    restart(room);
    ASSERT_EQ(room.GetCurrentBunk(), 2);
    hover(room, "IT3_A");
    float right = -1e9f;
    const float photoRight = item(room, "PH0")->GetPos().x + 20.0f;
    for (const Bunks::ArrowPathStep& m : room.GetPaths().paths.front().marks) right = std::max(right, m.x + 2.0f);
    EXPECT_GT(right, photoRight);
}

// A path whose curve never reaches its end (a target at a position that is no number: the curve
// moves on for ever) ends with a bounded number of marks.
TEST_F(BunksTest, APathThatNeverEndsIsBounded) {
    Bunks& room = bunks();
    CSpyItem* target = item(room, "IT1_A");
    target->SetPos(aVector2{std::nanf(""), std::nanf("")}, true);
    room.DrawPathTo(target);
    ASSERT_EQ(room.GetPaths().paths.size(), 1u);
    EXPECT_LE(room.GetPaths().paths.front().marks.size(), 2u);
}

// ---- clicks

TEST_F(BunksTest, HoverPickAndPutBack) {
    Bunks& room = bunks();
    CSpyItem* a = item(room, "IT1_A");
    CSpyItem* b = item(room, "IT1_B");
    const aVector2 start = a->GetPos();
    hover(room, "IT1_A");
    EXPECT_EQ(room.GetHoveredItem(), a);
    EXPECT_NEAR(a->GetZoom().x, 1.15f, 1e-6f);
    EXPECT_NEAR(a->GetPos().x, start.x - 1.5f, 1e-3f) << "grown about its centre";
    EXPECT_EQ(room.GetPaths().paths.size(), 1u);
    EXPECT_EQ(started(), (std::vector<std::string>{"item_mouse_over"}));
    // Away: back to its place and zoom, the path gone.
    frame(room, 5, 5);
    EXPECT_EQ(room.GetHoveredItem(), nullptr);
    EXPECT_EQ(a->GetPos().x, start.x);
    EXPECT_EQ(a->GetZoom().x, 1.0f);
    EXPECT_TRUE(room.GetPaths().paths.empty());
    // Picked: flashing, the check button shown and flashing.
    press(room, "IT1_A");
    EXPECT_EQ(room.GetPickedItemOfBunk(), a);
    EXPECT_EQ(a->GetFlashMode(), 2);
    EXPECT_TRUE(item(room, "CHECK")->IsVisible());
    EXPECT_EQ(item(room, "CHECK")->GetFlashMode(), 2);
    EXPECT_NE(std::find(watch.record.begin(), watch.record.end(), "start item_selected"), watch.record.end());
    // Hovering another while one is picked grows it but draws no path to it.
    hover(room, "IT1_B");
    EXPECT_EQ(room.GetHoveredItem(), b);
    EXPECT_NEAR(b->GetZoom().x, 1.15f, 1e-6f);
    EXPECT_EQ(room.GetPaths().paths.front().to, a);
    // A second pick puts the first back.
    press(room, "IT1_B");
    EXPECT_EQ(room.GetPickedItemOfBunk(), b);
    EXPECT_EQ(a->GetPos().x, start.x);
    EXPECT_EQ(a->GetZoom().x, 1.0f);
    EXPECT_EQ(a->GetFlashMode(), 0);
    EXPECT_EQ(room.GetPaths().paths.front().to, b);
    // A press on empty space drops the pick.
    watch.record.clear();
    click(room, 5, 5);
    EXPECT_EQ(room.GetPickedItemOfBunk(), nullptr);
    EXPECT_FALSE(item(room, "CHECK")->IsVisible());
    EXPECT_EQ(started(), (std::vector<std::string>{"menu_click"}));
    // A loose item of another bunk never reacts (shown here over bunk 1's place).
    CSpyItem* other = item(room, "IT2_C");
    other->SetVisible(true);
    hover(room, "IT2_C");
    EXPECT_EQ(room.GetHoveredItem(), nullptr);
    press(room, "IT2_C");
    EXPECT_EQ(room.GetPickedItemOfBunk(), nullptr);
}

// The mouse reaches another loose item and presses in the same frame: the one hovered before goes
// back to its place and size, the one pressed is picked.
TEST_F(BunksTest, APressOnAnotherItemPutsTheHoveredOneBack) {
    Bunks& room = bunks();
    CSpyItem* a = item(room, "IT1_A");
    CSpyItem* b = item(room, "IT1_B");
    const aVector2 start = a->GetPos();
    hover(room, "IT1_A");
    ASSERT_EQ(room.GetHoveredItem(), a);
    press(room, "IT1_B");
    EXPECT_EQ(room.GetPickedItemOfBunk(), b);
    EXPECT_EQ(room.GetHoveredItem(), nullptr);
    EXPECT_EQ(a->GetZoom().x, 1.0f);
    EXPECT_EQ(a->GetPos().x, start.x);
    frame(room, 5, 5);
    EXPECT_EQ(a->GetZoom().x, 1.0f) << "for good";
}

// A bunk count the settings have no sections for (far beyond them, none, below 0, no number) keeps
// the bunks the room has, said once; the room loads at once.
TEST_F(BunksTest, ABunkCountOutOfRangeKeepsTheSections) {
    for (const char* count : {"BunksCount = 2147483647", "BunksCount = 100000000", "BunksCount = 0",
                              "BunksCount = -1", "BunksCount = abc"}) {
        SCOPED_TRACE(count);
        std::string ini = defaultIni();
        ini.replace(ini.find("BunksCount = 4"), std::strlen("BunksCount = 4"), count);
        rooms.ClearRooms();
        log.clear();
        Bunks& room = bunks(ini);
        EXPECT_EQ(indexes(room), (std::vector<int>{0, 1, 2, 3, 4}));
        std::size_t lines = 0;
        for (std::size_t at = log.find("BunksCount"); at != std::string::npos; at = log.find("BunksCount", at + 1)) ++lines;
        EXPECT_EQ(lines, 1u) << log;
    }
}

// The photos, their schemas and each bunk up to the count are what the room is played with: one of
// their sections left out is said once, and the room then shows no bunk, takes no click, has no
// Solve and says nothing more when it is reset.
TEST_F(BunksTest, AMissingSectionLeavesTheRoomUnplayable) {
    for (const std::string section : {"Settings", "Schemas", "Bunk1", "Bunk3", "Bunk4"}) {
        SCOPED_TRACE(section);
        std::string ini = defaultIni();
        const std::size_t from = ini.find("[" + section + "]\n");
        ASSERT_NE(from, std::string::npos);
        ini.erase(from, ini.find('[', from + 1) - from);
        rooms.ClearRooms();
        log.clear();
        Bunks& room = bunks(ini);
        EXPECT_EQ(countIn(log, "no section ["), 1u) << log;
        EXPECT_EQ(countIn(log, "PresidioBarrack4_Bunks. Room 'Bunks', no section [" + section + "]: the room cannot be played"),
                  1u)
            << log;
        EXPECT_FALSE(room.IsPlayable());
        EXPECT_TRUE(room.GetBunks().empty());
        EXPECT_EQ(room.GetPhotoCount(), 0u);
        EXPECT_EQ(room.GetCurrentBunk(), -1);
        EXPECT_FALSE(room.GetPropertys().canSolve);
        for (const char* name : {"PD1", "IT1_A", "CHECK", "PH1"}) press(room, name);
        EXPECT_EQ(room.GetPickedItemOfBunk(), nullptr);
        EXPECT_EQ(room.GetCurrentPhoto(), 0);
        room.Solve();
        EXPECT_FALSE(room.IsDone());
        EXPECT_FALSE(item(room, "PUZZLE_COMPLETE")->IsVisible());
        EXPECT_EQ(room.GetSolveCount(), 0);
        restart(room);
        EXPECT_EQ(countIn(log, "no section ["), 1u) << log;
    }
}

// The photo lists and the check button are what the room is played with: one of their keys left out
// (or misspelt) is said once, and the room then shows no bunk and takes no move.
TEST_F(BunksTest, APhotoListLeftOutLeavesTheRoomUnplayable) {
    for (const std::string key : {"FotoItems", "FotoItemsSelect", "FotoItemsDone", "ButtonItems"}) {
        SCOPED_TRACE(key);
        std::string ini = defaultIni();
        const std::size_t at = ini.find("\n" + key + " = ");
        ASSERT_NE(at, std::string::npos);
        ini.replace(at + 1, key.size(), misspelt(key));
        rooms.ClearRooms();
        log.clear();
        Bunks& room = bunks(ini);
        EXPECT_EQ(countIn(log, "PresidioBarrack4_Bunks. Room 'Bunks', section [Settings] has no key '" + key +
                                   "': the room cannot be played"),
                  1u)
            << log;
        EXPECT_FALSE(room.IsPlayable());
        EXPECT_TRUE(room.GetBunks().empty());
        EXPECT_FALSE(room.GetPropertys().canSolve);
        restart(room);
        EXPECT_EQ(countIn(log, "has no key"), 1u) << log;
    }
}

// The photos, their schemas and each bunk's parts go by their place: a value of them given empty, or
// a list with an entry naming none of the room's items, is said once, and the room cannot be played.
TEST_F(BunksTest, APartGivenEmptyOrNamingNothingLeavesTheRoomUnplayable) {
    const std::string head = "PresidioBarrack4_Bunks. Room 'Bunks', section [";
    const std::string cannot = ": the room cannot be played";
    const struct {
        const char* section;
        const char* key;
        const char* value;
        const char* what;  // how the line calls it; none: given empty
    } cases[] = {
        {"Bunk1", "Back", "", nullptr},
        {"Bunk3", "Text", "NO_SUCH", "item of the room"},
        {"Bunk2", "PillowUp", "", nullptr},
        {"Bunk4", "PillowDown", "", nullptr},
        {"Bunk1", "GlobalLight", "", nullptr},
        {"Bunk2", "Items", "", nullptr},
        {"Bunk2", "Items", "NO_SUCH, IT2_B, IT2_C", "list of items of the room"},
        {"Schemas", "1", "", nullptr},
        {"Settings", "FotoItems", "NO_SUCH, PH1, PH2", "list of items of the room"},
        {"Settings", "FotoItemsSelect", "NO_SUCH, SEL1, SEL2", "list of items of the room"},
        {"Settings", "FotoItemsDone", "NO_SUCH, DONE1, DONE2", "list of items of the room"},
        {"Settings", "ButtonItems", "NO_SUCH, BTN2", "list of items of the room"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key + " = '" + c.value + "'");
        std::string ini = defaultIni();
        const std::size_t section = ini.find(std::string("[") + c.section + "]\n");
        ASSERT_NE(section, std::string::npos);
        const std::size_t at = ini.find(std::string("\n") + c.key + " = ", section) + 1;
        ASSERT_NE(at, 0u);
        const std::size_t from = at + std::strlen(c.key) + 3;
        ini.replace(from, ini.find('\n', from) - from, c.value);
        rooms.ClearRooms();
        log.clear();
        Bunks& room = bunks(ini);
        const std::string line = head + c.section + "] " +
                                 (c.what == nullptr ? std::string("has no value for key '") + c.key + "'"
                                                    : std::string("key '") + c.key + "' = '" + c.value + "' names no " + c.what) +
                                 cannot;
        EXPECT_EQ(countIn(log, line), 1u) << log;
        EXPECT_EQ(countIn(log, cannot), 1u) << log;
        EXPECT_FALSE(room.IsPlayable());
        EXPECT_TRUE(room.GetBunks().empty());
        EXPECT_FALSE(room.GetPropertys().canSolve);
    }
}

TEST_F(BunksTest, PillowChecksAndPhotos) {
    Bunks& room = bunks();
    // The pillow lifts once.
    press(room, "PD1");
    EXPECT_TRUE(room.GetBunks()[0].pillowLifted);
    EXPECT_FALSE(item(room, "PD1")->IsMagicStars());
    EXPECT_TRUE(item(room, "PU1")->IsVisible());
    EXPECT_EQ(started(), (std::vector<std::string>{"pillow_move"}));
    // The check with nothing picked.
    watch.record.clear();
    item(room, "CHECK")->SetVisible(true);
    press(room, "CHECK");
    EXPECT_EQ(started(), (std::vector<std::string>{"item_match_wrong", "menu_click"}));
    EXPECT_EQ(ui.message.GetTextId(), "BUNK_BAD_ITEM");
    // A wrong item.
    press(room, "IT1_C");
    press(room, "CHECK");
    EXPECT_EQ(ui.message.GetTextId(), "BUNK_BAD_ITEM");
    EXPECT_EQ(room.GetPickedItemOfBunk(), nullptr);
    // Photo 2 selected by a click; the selected photo again changes nothing.
    watch.record.clear();
    press(room, "PH2");
    EXPECT_EQ(room.GetCurrentPhoto(), 2);
    EXPECT_EQ(started(), (std::vector<std::string>{"change_photo_clue"}));
    press(room, "SEL2");
    EXPECT_EQ(room.GetCurrentPhoto(), 2);
    // Photo 1 then matched: the next photo is the first unmatched from index 0.
    press(room, "PH1");
    ASSERT_EQ(room.GetCurrentPhoto(), 1);
    press(room, "IT1_B");
    watch.record.clear();
    press(room, "CHECK");
    EXPECT_EQ(started(), (std::vector<std::string>{"item_match_correct", "menu_click"}));
    EXPECT_EQ(ui.message.GetTextId(), "BUNK_ITEM_MATCH2");
    EXPECT_TRUE(item(room, "DONE1")->IsVisible());
    EXPECT_EQ(room.GetCurrentPhoto(), 0);
    EXPECT_TRUE(room.GetPaths().paths.empty());
    // A click on a matched photo changes nothing.
    until(room, [&] { return room.GetFader().GetCount() == 0; });
    press(room, "DONE1");
    EXPECT_EQ(room.GetCurrentPhoto(), 0);
    // Photo 0 matched; photo 2's schema lies on bunk 4, so bunk 1 cannot end the room.
    press(room, "IT1_A");
    press(room, "CHECK");
    EXPECT_EQ(ui.message.GetTextId(), "BUNK_ITEM_MATCH1");
    EXPECT_EQ(room.GetCurrentPhoto(), 2);
    EXPECT_FALSE(room.IsDone());
    for (const char* it : {"IT1_A", "IT1_B", "IT1_C"}) {
        press(room, it);
        press(room, "CHECK");
        EXPECT_EQ(ui.message.GetTextId(), "BUNK_BAD_ITEM") << it;
    }
    expectQuiet();
}

// The last match on bunk index 3 ends the room.
TEST_F(BunksTest, TheLastMatchEndsTheRoom) {
    std::string ini = defaultIni();
    ini.replace(ini.find("0 = IT1_A\n1 = IT1_B\n"), std::strlen("0 = IT1_A\n1 = IT1_B\n"), "0 = IT4_A\n1 = IT4_B\n");
    auto& barrack = barrackRoom();
    pressBunk(barrack, 3);
    Bunks& room = bunks(ini);
    ASSERT_EQ(room.GetCurrentBunk(), 3);
    ui.panel.pSolveBtnPanel->SetVisible(true);
    for (const char* it : {"IT4_A", "IT4_B", "IT4_C"}) {
        press(room, it);
        watch.record.clear();
        press(room, "CHECK");
    }
    EXPECT_TRUE(room.IsDone());
    EXPECT_TRUE(item(room, "PUZZLE_COMPLETE")->IsVisible());
    EXPECT_FALSE(solveShown());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(room.IsHintAvailable());
    EXPECT_EQ(started(), (std::vector<std::string>{"found_clue", "item_match_correct", "menu_click"}));
    frame(room, 0, 0);
    EXPECT_TRUE(item(room, "CHECK")->IsDisabled());
    // Done: a pick is no longer possible.
    press(room, "IT4_A");
    EXPECT_EQ(room.GetPickedItemOfBunk(), nullptr);
    expectQuiet();
}

// ---- hints and Solve

TEST_F(BunksTest, HintsThenSolve) {
    std::string ini = defaultIni();
    ini.replace(ini.find("2 = IT4_C\n"), std::strlen("2 = IT4_C\n"), "");  // photo 2 without a schema
    auto& barrack = barrackRoom();
    Bunks& room = bunks(ini);
    ASSERT_EQ(room.GetSchemas().size(), 3u);
    EXPECT_EQ(room.GetSchemas()[2], nullptr);
    hint(room);
    EXPECT_EQ(ui.message.GetTextId(), "BUNK_HINT1");
    hint(room);
    EXPECT_EQ(ui.message.GetTextId(), "BUNK_HINT2") << "off bunk index 3";
    pressBunk(barrack, 3);
    restart(room);
    ASSERT_EQ(room.GetCurrentBunk(), 3);
    hint(room);
    EXPECT_EQ(ui.message.GetTextId(), "BUNK_HINT1") << "the first hint after a Reset";
    hint(room);
    EXPECT_EQ(room.GetActiveHints().count(item(room, "PD4")), 1u) << "the pillow while it lies";
    press(room, "PD4");
    hint(room);
    EXPECT_EQ(room.GetActiveHints().count(item(room, "IT1_A")), 1u) << "photo 0's schema";
    press(room, "PH2");
    const std::size_t running = room.GetActiveHints().size();
    hint(room);
    EXPECT_TRUE(room.GetHintLists()[0].empty()) << "photo 2 has no schema: nothing added";
    EXPECT_LE(room.GetActiveHints().size(), running + 1);
    // Solve: bunk index 3, every pillow lifted, every done look.
    solve(room);
    EXPECT_TRUE(room.IsDone());
    EXPECT_EQ(room.GetCurrentBunk(), 3);
    for (const Bunks::BunkRecord& b : room.GetBunks()) EXPECT_TRUE(b.pillowLifted) << b.index;
    for (const char* shown : {"PH0", "PH1", "PH2", "DONE0", "DONE1", "DONE2", "PU4", "PUZZLE_COMPLETE"}) {
        EXPECT_TRUE(item(room, shown)->IsVisible()) << shown;
    }
    for (const char* hidden : {"SEL0", "SEL1", "SEL2", "PD4"}) EXPECT_FALSE(item(room, hidden)->IsVisible()) << hidden;
    EXPECT_FALSE(solveShown());
}

// ---- saves

TEST_F(BunksTest, BlockBytesAfterTheBaseRecord) {
    Bunks& room = bunks();
    press(room, "PD1");
    until(room, [&] { return room.GetFader().GetCount() == 0; }, 200);
    press(room, "IT1_C");
    hover(room, "IT1_B");
    hint(room);
    const std::vector<uint8_t> all = recordOf(room);
    std::vector<uint8_t> block = {0, 0, 0, 0, 0, 0, 0, 0, 0};  // bunk 0, photo 0, not done
    for (uint8_t b : {0xCD, 0xCC, 0xCC, 0x3E, 0x01, 0, 0, 0, 0}) block.push_back(b);  // fader: 1 / 2.5, out, none
    for (uint8_t b : {1, 0, 0, 0}) block.push_back(b);  // pillows
    for (const char* s : {"IT1_B", "Bunks", "IT1_C", "Bunks"}) block.insert(block.end(), s, s + std::strlen(s) + 1);
    block.push_back(1);  // first hint given
    ASSERT_GE(all.size(), block.size());
    EXPECT_EQ(std::vector<uint8_t>(all.end() - static_cast<std::ptrdiff_t>(block.size()), all.end()), block);
}

TEST_F(BunksTest, SaveRoundTripsWithAPickAHoverAndTwoPillows) {
    auto& barrack = barrackRoom();
    Bunks& room = bunks();
    pressBunk(barrack, 2);
    restart(room);
    press(room, "PD3");
    pressBunk(barrack, 0);
    room.Enter(nullptr);
    press(room, "PD1");
    until(room, [&] { return room.GetFader().GetCount() == 0; }, 200);
    matchFirst(room);
    press(room, "IT1_C");
    hover(room, "IT1_B");
    ASSERT_FALSE(room.GetPaths().paths.empty());
    watch.watched.clear();
    const std::vector<uint8_t> image = saveGame();
    rooms.ClearRooms();
    barrackRoom();
    Bunks& loaded = bunks();
    ASSERT_TRUE(loadGame(image)) << log;
    EXPECT_EQ(saveGame(), image) << "a loaded game saves the same bytes";
    EXPECT_EQ(loaded.GetCurrentPhoto(), 1);
    EXPECT_EQ(loaded.GetPickedItemOfBunk(), item(loaded, "IT1_C"));
    EXPECT_EQ(loaded.GetHoveredItem(), item(loaded, "IT1_B"));
    std::vector<bool> lifted;
    for (const Bunks::BunkRecord& b : loaded.GetBunks()) lifted.push_back(b.pillowLifted);
    EXPECT_EQ(lifted, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(loaded.GetPaths().paths.empty());
    expectQuiet();
}

// Pillow flags of four records loaded into three, a current photo of 9, a current bunk without a
// record and a hovered item that is no loose item are refused and the room reset.
TEST_F(BunksTest, BadBlocksAreRefusedAndTheRoomReset) {
    std::string ini = defaultIni();
    ini.replace(ini.find("BunksCount = 4"), std::strlen("BunksCount = 4"), "BunksCount = 3");
    Bunks& room = bunks(ini);
    const std::vector<uint8_t> plain = recordOf(room);
    // The block after the base record: bunk (4), photo (4), done (1), an empty fader (9), three
    // pillow bytes, two empty references (2 + 2), first hint (1).
    const std::size_t start = plain.size() - (4 + 4 + 1 + 9 + 3 + 4 + 1);
    ASSERT_EQ(plain[start], 0);
    std::vector<uint8_t> photo = plain;
    photo[start + 4] = 9;
    std::vector<uint8_t> fourPillows = plain;
    fourPillows.insert(fourPillows.begin() + static_cast<std::ptrdiff_t>(start + 18), uint8_t{0});
    std::vector<uint8_t> bunk7 = plain;
    bunk7[start] = 7;
    std::vector<uint8_t> hovered(plain.begin(), plain.end() - 5);
    for (const char* s : {"PH0", "Bunks"}) hovered.insert(hovered.end(), s, s + std::strlen(s) + 1);
    for (uint8_t b : {0, 0, 0}) hovered.push_back(b);
    for (const auto& bytes : {photo, fourPillows, bunk7, hovered}) {
        log.clear();
        press(room, "PH1");
        ASSERT_EQ(room.GetCurrentPhoto(), 1);
        EXPECT_TRUE(loadRecord(room, bytes)) << "the record's reader stays good";
        EXPECT_NE(log.find("CPresidioBarrack4_Bunks::LoadSelf(). Room 'Bunks', bad save block"), std::string::npos)
            << log;
        EXPECT_EQ(room.GetCurrentPhoto(), 0) << "reset";
        EXPECT_EQ(room.GetCurrentBunk(), -1);
        restart(room);
    }
    log.clear();
    EXPECT_TRUE(loadRecord(room, plain));
    EXPECT_EQ(log.find("bad save block"), std::string::npos) << log;
}

// ---- frames

TEST_F(BunksTest, FramesAllocateNothingWhileTheHoverStaysOnOneItem) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    useQuietDevice();
    gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    Bunks& room = bunks();
    // The pillow lifted first: the sparkle on a lying pillow is the engine's particle system, which
    // allocates as it emits.
    press(room, "PD1");
    until(room, [&] { return room.GetFader().GetCount() == 0; }, 200);
    press(room, "IT1_C");
    const auto [x, y] = on(room, "IT1_B");
    for (int f = 0; f < 20; ++f) {
        frame(room, x, y);
        room.Render();
    }
    watch.watched.clear();
    alloc_counter::Scope scope;
    for (int f = 0; f < 1000; ++f) {
        frame(room, x, y, false, 0.001f);
        room.Render();
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(room.GetHoveredItem(), item(room, "IT1_B"));
}

}  // namespace
