// The laboratory: conveyor shelves of bottles, the pipette, samples and drops, stages, hints,
// Solve, placement, drawing and the save block.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../puzzle_fixture.h"
#include "../room_open_fixture.h"
#include "gallery_puzzle.h"
#include "Rooms/Puzzles/BloodTyping.h"
#include "alloc_counter.h"
#include "items/CSpyItem.h"
#include "items/objects/CSpyObject.h"
#include "puzzle_play_fixture.h"
#include "settings_text.h"
#include "util/a_random.h"
#include "gfx/a_font.h"

namespace {

using namespace roomtest;

constexpr const char* kRoom = "Lab";
constexpr int kBottleW = 20, kBottleH = 40;

struct LabSetup {
    std::string settings =
        "GenNumberMin = 10\nGenNumberMax = 99\nBottleView = 2\nBottleDropZone = 250 100 100 100\n"
        "PipDropZone = 250 100 100 100\nBottleAngle = 0.5\nBottleDropOffset = 0 0\nLeftInflate = 20\n"
        "TotalCombo = 2\nTotalCombo2Part = 1\nStringID1 = S1\nStringID2 = S2\n";
    // The shelves run at the least speed a shelf takes: the tests move the bottles themselves.
    std::string shelves = "[SHELF1]\nBottles = 4\nRect = 0 20 200 40\nMove = 1\nSpeed = 1e-6\nItem = BELT1\n"
                          "[SHELF2]\nBottles = 4\nRect = 0 80 200 40\nMove = 0\nSpeed = 1e-6\nItem = BELT2\n";
    std::string colors = "[ColorSet]\nCount = 2\n0 = FFFF0000\n1 = FF00FF00\n";
    std::string formats = "S1 \"%d drops of %s\"\nS2 \"%d drop of %s\"\n";
    bool bar = true;
    bool variant = false;
    bool pictures = false;  // bottles and the progress bar drawn from pictures (boxes draw nothing)
    std::vector<std::string> leftOut;  // sections left out of the settings
    std::array<std::string, 3> value;  // section, key and the value it is given instead
};

class BloodTypingTest : public GalleryPuzzleTest {
protected:
    CBloodTyping& lab(const LabSetup& s = LabSetup{}) {
        rooms.ClearRooms();
        std::string roomIni = "[Room]\nClass = BloodTyping\n[Settings]\n" + s.settings + s.shelves + s.colors +
                                    "[NAME1]\nPos = 10 5\nPosRotate = 12 6\nRotateAngle = 0.25\nFontSize = 1\nFont = F\n"
                                    "String = LBL\n[NAME2]\nPos = 10 20\nPosRotate = 14 22\nRotateAngle = 0.25\n"
                                    "FontSize = 1\nFont = F\n";
        if (!s.value[0].empty()) {
            const std::size_t from = roomIni.find("[" + s.value[0] + "]\n");
            const std::size_t key = roomIni.find("\n" + s.value[1] + " = ", from);
            const std::size_t at = key + s.value[1].size() + 4;
            roomIni.replace(at, roomIni.find('\n', at) - at, s.value[2]);
        }
        for (const std::string& section : s.leftOut) {
            const std::size_t from = roomIni.find("[" + section + "]\n");
            if (from != std::string::npos) roomIni.erase(from, roomIni.find('[', from + 1) - from);
        }
        std::string objects =
            (s.pictures ? "[BOTTLE1]\nClass = image\nImage = bottle\nX = 0\nY = 0\n"
                          "[BOTTLE2]\nClass = image\nImage = bottle\nX = 0\nY = 0\n"
                        : boxes({{"BOTTLE1", 0, 0, kBottleW, kBottleH}, {"BOTTLE2", 0, 0, kBottleW, kBottleH}})) +
            boxes({{"PIPETKA", 300, 20, 10, 40},
                   {"PIPETKA_CUR", 0, 0, 10, 40},
                   {"PIPETKA_CUR_FULL", 0, 0, 10, 40},
                   {"#N_PIPETKA_FILL", 360, 20, 10, 10},
                   {"#N_PIP_DROP", 340, 20, 20, 40},
                   {"PETRA", 300, 250, 60, 20},
                   {"#N_GLASS", 250, 230, 10, 10},
                   {"#N_SHELF1_SCR", 0, 140, 200, 10},
                   {"BELT1", 0, 62, 200, 10},
                   {"BELT2", 0, 122, 200, 10},
                   {"TSAMPLE1", 10, 200, 10, 10},
                   {"TSAMPLE2", 30, 200, 10, 10},
                   {"FINISH_STAGE1", 50, 200, 10, 10},
                   {"FINISH_STAGE2", 70, 200, 10, 10},
                   {"START_STAGE2", 90, 200, 10, 10}}) +
            "[#H_CENTRIFUGA_TEXT]\nClass = strline\nImage = disp\nFont = F\nX = 10\nY = 282\n";
        std::string items = itemsIni({{"BOTTLE1", "Visible = 0\n"},
                                      {"BOTTLE2", "Visible = 0\n"},
                                      {"PIPETKA", "IsQuestItem = Cursor\n"},
                                      {"PIPETKA_CUR", "Visible = 0\n"},
                                      {"PIPETKA_CUR_FULL", "Visible = 0\n"},
                                      {"#N_PIPETKA_FILL", "Visible = 0\n"},
                                      {"#N_PIP_DROP", ""},
                                      {"PETRA", ""},
                                      {"#N_GLASS", ""},
                                      {"#N_SHELF1_SCR", ""},
                                      {"BELT1", ""},
                                      {"BELT2", ""},
                                      {"#H_CENTRIFUGA_TEXT", ""},
                                      {"TSAMPLE1", "Visible = 0\n"},
                                      {"TSAMPLE2", "Visible = 0\n"},
                                      {"FINISH_STAGE1", "Visible = 0\n"},
                                      {"FINISH_STAGE2", "Visible = 0\n"},
                                      {"START_STAGE2", "Visible = 0\n"}});
        if (s.bar) {
            objects += s.pictures ? "[CENTRIFUGA_PROGRESS]\nClass = image\nImage = CENTRIFUGA_PROGRESS\nX = 370\nY = 100\n"
                                  : boxes({{"CENTRIFUGA_PROGRESS", 370, 100, 20, 100}});
            items += itemsIni({{"CENTRIFUGA_PROGRESS", ""}});
        }
        if (s.variant) {
            objects += boxes({{"INV3_ENABLE", 0, 0, 1, 1}, {"FINISH_PUZZLE_INV3", 110, 200, 10, 10}});
            items += itemsIni({{"INV3_ENABLE", "Visible = 0\n"}, {"FINISH_PUZZLE_INV3", "Visible = 0\n"}});
        }
        addFont("F", u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz%- ");
        // The laboratory's own labels' font, for a label section left out.
        addFont("main", u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ- ");
        writePuzzleRoom(kRoom, roomIni, objects, items, "",
                        "LBL \"A\"\nCF_TEXT1 \"GO\"\nCF_TEXT2 \"DONE\"\nCF_TEXT3 \"GO3\"\nCF_TEXT2_INV3 \"DONE3\"\n" +
                            s.formats +
                            // The laboratory's own texts, for a text id left out or naming nothing.
                            "BT_LABEL \"B\"\nBT_SAMPLE_MANY \"%d drops: %s\"\nBT_SAMPLE_ONE \"%d drop: %s\"\n");
        const std::string d = root + "_Locations/Puzzles/" + kRoom + "/";
        picture(d + "Images/disp.png", 240, 16);
        picture(d + "Images/fs_drop.png", 4, 4);
        std::string images = "background.png 8888 8888\ndisp.png 8888 8888\nfs_drop.png 8888 8888\n";
        if (s.pictures) {
            picture(d + "Images/bottle.png", kBottleW, kBottleH);
            picture(d + "Images/CENTRIFUGA_PROGRESS.png", 20, 100);
            images += "bottle.png 8888 8888\nCENTRIFUGA_PROGRESS.png 8888 8888\n";
        }
        writeText(d + "Images/_images.list", images);
        file_forgetDiskCache();
        sounds(kRoom, {"lab_analysis_completed", "lab_bottle_exchange", "lab_bottle_move_success", "lab_conveyor_moving",
                       "lab_drop_correct", "lab_drop_last", "lab_drop_wrong", "lab_dropper_fill", "lab_dropper_take"});
        panel();
        // The pipette is taken onto the cursor: the personage's record makes it active.
        game.personage(kHero, true).item(std::string(kRoom) + ":PIPETKA").useTo({"Lab:PETRA"});
        CBloodTyping& room = addPuzzle<CBloodTyping>(kRoom);
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }

    // The mouse comes to the point and the frame is drawn (the held bottle tilts or stands up), then
    // the click.
    void press(CRoomBase& room, int x, int y) {
        frame(room, x, y, false, 0.0f);
        room.RenderCursorItem();
        click(room, x, y);
    }
    static std::pair<int, int> middle(const aRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
    static CSpyItem* item(CBloodTyping& room, const char* name) { return room.GetItemManager().FindItem(name); }
    static std::pair<int, int> centreOf(const CSpyItem* it) {
        const aVector2 p = it->GetPos();
        return {static_cast<int>(p.x) + static_cast<int>(it->GetWidth()) / 2,
                static_cast<int>(p.y) + static_cast<int>(it->GetHeight()) / 2};
    }
    // Pipette taken, filled at the dish, emptied over the glass; the first sample is named.
    void placeSample(CBloodTyping& room) {
        const auto [px, py] = centreOf(item(room, "PIPETKA"));
        press(room, px, py);
        ASSERT_EQ(room.GetCursorItem(), item(room, "PIPETKA_CUR")) << log;
        const auto [dx, dy] = centreOf(item(room, "PETRA"));
        press(room, dx, dy);
        ASSERT_TRUE(room.IsPipetteFilled());
        const auto [gx, gy] = middle(room.GetPipDropZone());
        press(room, gx, gy);
        ASSERT_TRUE(room.IsSamplePlaced());
        ASSERT_TRUE(until(room, [&] { return !room.GetSampleText().empty(); }));
        ASSERT_EQ(room.GetCursorItem(), nullptr);
    }
    // The shelf bottle of the text (null when none).
    static const CBloodTyping::SBottle* find(CBloodTyping& room, const std::u16string& text) {
        for (const auto& shelf : room.GetShelves()) {
            for (const auto& b : shelf->bottles) {
                if (b.Text() == text) return &b;
            }
        }
        return nullptr;
    }
    // Picks the bottle named by the sample (the shelves stand still here), after bringing it into view.
    void pickSample(CBloodTyping& room) {
        const CBloodTyping::SBottle* b = find(room, room.GetSampleText());
        ASSERT_NE(b, nullptr);
        for (const auto& shelf : room.GetShelves()) {
            for (auto& s : shelf->bottles) {
                if (&s != b) continue;
                s.position = 100.0f;  // fully inside the shelf
                s.Move(0.0f, shelf->loopLength, shelf->forward, shelf->rect, room.GetLeftInflate());
            }
        }
        // Another bottle standing at 100 on the same shelf is moved aside.
        for (const auto& shelf : room.GetShelves()) {
            for (auto& s : shelf->bottles) {
                if (&s == b || s.position != 100.0f) continue;
                s.position = 300.0f;
                s.Move(0.0f, shelf->loopLength, shelf->forward, shelf->rect, room.GetLeftInflate());
            }
        }
        const auto [x, y] = centreOf(b->item);
        press(room, x, y);
        ASSERT_TRUE(room.IsHolding()) << log;
    }
    // Tilts the held bottle over the glass and pours n drops, letting each land.
    void pour(CBloodTyping& room, int n) {
        const auto [gx, gy] = middle(room.GetBottleDropZone());
        for (int i = 0; i < n; ++i) {
            frame(room, gx, gy);
            room.RenderCursorItem();
            ASSERT_TRUE(room.IsPouring());
            press(room, gx, gy);
            ASSERT_TRUE(until(room, [&] { return room.GetDrops().empty(); }));
        }
    }
};

// ---- shelves

TEST_F(BloodTypingTest, ShelvesLayOutMoveWrapEaseAndDealAgain) {
    CBloodTyping& room = lab();
    ASSERT_EQ(room.GetShelves().size(), 2u);
    const auto& shelf = *room.GetShelves()[0];
    EXPECT_FLOAT_EQ(shelf.loopLength, 400.0f);
    ASSERT_EQ(shelf.bottles.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(shelf.bottles[i].position, 100.0f * static_cast<float>(i), 1e-3f);
    // Shown below 240 (width + 2 x LeftInflate), placed from x - 20.
    const aVector2 p = room.GetPos();
    for (const auto& b : shelf.bottles) {
        EXPECT_EQ(b.item->IsVisible(), b.position < 240.0f) << b.position;
        EXPECT_NEAR(b.item->GetPos().x, std::trunc(p.x) + b.position - 20.0f, 1e-3f);
    }

    CBloodTyping::SShelf s;
    s.loopLength = 400.0f;
    s.forward = true;
    s.speed = s.targetSpeed = 50.0f;
    s.rect.Set(0, 0, 200, 40);
    s.bottles.resize(1);
    s.bottles[0].position = 390.0f;
    for (int i = 0; i < 4; ++i) s.Update(0.1f, 20, nullptr);
    EXPECT_NEAR(s.bottles[0].position, 10.0f, 1e-3f);
    s.forward = false;
    s.Update(0.4f, 20, nullptr);
    EXPECT_NEAR(s.bottles[0].position, 390.0f, 1e-3f);
    s.speed = 30.0f;
    s.targetSpeed = 40.0f;
    for (int i = 0; i < 9; ++i) s.Update(0.1f, 20, nullptr);
    EXPECT_LT(s.speed, 40.0f);
    s.Update(0.1f, 20, nullptr);
    EXPECT_NEAR(s.speed, 40.0f, 1e-4f);
    s.Update(0.1f, 20, nullptr);
    EXPECT_FLOAT_EQ(s.speed, 40.0f) << "never past the target";

    // A reset deals new, distinct numbers and keeps every colour.
    std::vector<std::u16string> before;
    std::vector<int32_t> colours;
    for (const auto& sh : room.GetShelves()) {
        for (const auto& b : sh->bottles) {
            before.push_back(b.number);
            colours.push_back(b.colorIndex);
        }
    }
    restart(room);
    std::vector<std::u16string> after;
    std::vector<int32_t> coloursAfter;
    for (const auto& sh : room.GetShelves()) {
        for (const auto& b : sh->bottles) {
            after.push_back(b.number);
            coloursAfter.push_back(b.colorIndex);
        }
    }
    EXPECT_NE(after, before);
    EXPECT_EQ(coloursAfter, colours);
    std::vector<std::u16string> sorted = after;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "all numbers differ";
    EXPECT_EQ(colours, (std::vector<int32_t>{1, 0, 1, 0, 1, 0, 1, 0}));
    expectNoErrorLines();
}

// Picking needs more than half the bottle inside the shelf area; putting back needs a free gap.
// A section left out is said once, and the laboratory plays on its own values for it: its glass,
// sample texts and numbers, its labels' places and font, its colours. The shelves are a list: a
// laboratory whose first shelf is left out says that shelf stays empty; only one without any shelf
// section plays on its own three.
TEST_F(BloodTypingTest, AMissingSectionIsSaidOnceAndTheLabPlaysOn) {
    struct Case {
        std::vector<std::string> leftOut;
        std::vector<std::string> said;
        std::size_t shelves;
    };
    for (const Case& c : {Case{{"Settings"}, {"Settings"}, 2}, Case{{"NAME1"}, {"NAME1"}, 2}, Case{{"NAME2"}, {"NAME2"}, 2},
                          Case{{"ColorSet"}, {"ColorSet"}, 2}, Case{{"SHELF1"}, {}, 1},
                          Case{{"SHELF1", "SHELF2"}, {"SHELF1", "SHELF2", "SHELF3"}, 3}}) {
        SCOPED_TRACE(c.leftOut.back());
        LabSetup s;
        s.leftOut = c.leftOut;
        log.clear();
        CBloodTyping& room = lab(s);
        EXPECT_EQ(countIn(log, "no section ["), c.said.size()) << log;
        for (const std::string& section : c.said) {
            EXPECT_EQ(countIn(log, "BloodTyping. Room 'Lab', no section [" + section + "]: the room plays on its defaults"), 1u)
                << log;
        }
        EXPECT_EQ(log.find("builds no shelves"), std::string::npos) << log;
        EXPECT_EQ(room.GetShelves().size(), c.shelves);
        EXPECT_EQ(countIn(log, "BloodTyping. Room 'Lab', no [SHELF1] before [SHELF2]: that shelf stays empty"),
                  c.leftOut == std::vector<std::string>{"SHELF1"} ? 1u : 0u)
            << log;
        const std::string first = c.leftOut.front();
        if (first == "Settings") {
            EXPECT_EQ(room.GetLeftInflate(), 40);
            EXPECT_FLOAT_EQ(room.GetBottleAngle(), -0.6f);
            EXPECT_EQ(room.GetBottleDropZone().width, 150);
            EXPECT_EQ(room.GetBottleDropZone().height, 200);
        }
        if (first == "NAME1" || first == "NAME2") {
            EXPECT_EQ(room.GetLabel(first == "NAME1" ? 0 : 1).fontName, "main");
            EXPECT_FLOAT_EQ(room.GetLabel(first == "NAME1" ? 0 : 1).pos.y, first == "NAME1" ? 48.0f : 62.0f);
        }
        if (first == "ColorSet") {
            EXPECT_EQ(room.GetColors(), (std::map<int32_t, uint32_t>{{0, 0xFFB02020u}, {1, 0xFF1E7A2Eu}}));
        }
        if (c.shelves == 3) {
            EXPECT_EQ(room.GetShelves()[2]->bottles.size(), 12u);
            EXPECT_EQ(room.GetShelves()[2]->settingsRect.y, 410);
        }
        // Reset reads the settings again and says nothing more.
        restart(room);
        EXPECT_EQ(countIn(log, "no section ["), c.said.size()) << log;
    }
}

// A section that is there with a key left out or misspelt plays that key on the laboratory's own
// value, each key said once: a shelf on that shelf's own bottles, place and speed, the colours on
// the laboratory's own, as many as it holds bottle templates for (two here).
TEST_F(BloodTypingTest, AKeyMissingFromASectionIsSaidOnceAndTakesTheLabsOwnValue) {
    const auto misspell = [](const std::string& section) {
        std::string out;
        std::istringstream in(section);
        for (std::string line; std::getline(in, line);) {
            const std::size_t eq = line.find(" =");
            out += (eq == std::string::npos ? line : misspelt(line.substr(0, eq)) + line.substr(eq)) + "\n";
        }
        return out;
    };
    const std::string shelf1 = "[SHELF1]\nBottles = 4\nRect = 0 20 200 40\nMove = 1\nSpeed = 1e-6\nItem = BELT1\n";
    const std::string shelf2 = "[SHELF2]\nBottles = 4\nRect = 0 80 200 40\nMove = 0\nSpeed = 1e-6\nItem = BELT2\n";
    const std::string colours = "[ColorSet]\nCount = 2\n0 = FFFF0000\n1 = FF00FF00\n";
    for (const bool emptied : {true, false}) {
        SCOPED_TRACE(emptied ? "emptied" : "misspelt");
        for (const char* section : {"SHELF1", "ColorSet"}) {
            SCOPED_TRACE(section);
            LabSetup s;
            const bool shelf = std::string(section) == "SHELF1";
            const std::string damaged = emptied ? std::string("[") + section + "]\n" : misspell(shelf ? shelf1 : colours);
            if (shelf) {
                s.shelves = damaged + shelf2;
            } else {
                s.colors = damaged;
            }
            log.clear();
            CBloodTyping& room = lab(s);
            const std::vector<std::string> keys =
                shelf ? std::vector<std::string>{"Bottles", "Rect", "Move", "Speed", "Item"}
                      : std::vector<std::string>{"0", "1", "Count"};  // the colours of its two templates
            for (const std::string& key : keys) {
                EXPECT_EQ(countIn(log, std::string("BloodTyping. Room 'Lab', section [") + section + "] has no key '" + key +
                                           "': the room plays on its default '"),
                          1u)
                    << log;
            }
            EXPECT_EQ(countIn(log, std::string("section [") + section + "] has no key"), keys.size()) << log;
            EXPECT_EQ(countIn(log, "no section ["), 0u) << log;
            EXPECT_EQ(log.find("builds no shelves"), std::string::npos) << log;
            ASSERT_EQ(room.GetShelves().size(), 2u);
            if (shelf) {
                EXPECT_EQ(room.GetShelves()[0]->bottles.size(), 8u);
                EXPECT_EQ(room.GetShelves()[0]->settingsRect.y, 130);
            } else {
                EXPECT_EQ(room.GetColors(), (std::map<int32_t, uint32_t>{{0, 0xFFB02020u}, {1, 0xFF1E7A2Eu}}));
            }
            restart(room);
            EXPECT_EQ(countIn(log, std::string("section [") + section + "] has no key"), keys.size()) << log;
        }
    }
}

// A value the laboratory cannot use (no number or one outside the range it plays in, no rectangle,
// point, flag or colour, a name of nothing, another room's item for one of its own belts) is told in
// one line naming the section, the key and the value, read once for all resets, and the laboratory
// plays on its own value: its first stage is still done.
TEST_F(BloodTypingTest, AValueItCannotUseIsToldOnceAndTheLabPlaysOnItsOwn) {
    const struct {
        std::array<std::string, 3> value;
        const char* line;
    } cases[] = {
        {{"Settings", "GenNumberMin", "abc"}, "section [Settings] key 'GenNumberMin' = 'abc' kept its default 10"},
        {{"Settings", "LeftInflate", "-5"}, "section [Settings] key 'LeftInflate' = '-5' kept its default 40"},
        {{"Settings", "BottleDropZone", "250 100"},
         "section [Settings] key 'BottleDropZone' = '250 100' kept its default '660 250 150 200'"},
        {{"Settings", "BottleAngle", "nan"}, "section [Settings] key 'BottleAngle' = 'nan' kept its default -0.6"},
        {{"Settings", "StringID1", "NOTEXT"},
         "section [Settings] key 'StringID1' = 'NOTEXT' names no text: the room plays on its default 'BT_SAMPLE_MANY'"},
        {{"SHELF1", "Item", "PuzzleGallery:BELT1"},
         "section [SHELF1] key 'Item' = 'PuzzleGallery:BELT1' names no item of the room: the room plays on its default "
         "'BELT1'"},
        {{"SHELF1", "Move", "yes"}, "section [SHELF1] key 'Move' = 'yes' kept its default 1"},
        {{"SHELF2", "Rect", "0 80 x 40"}, "section [SHELF2] key 'Rect' = '0 80 x 40' kept its default '60 270 560 88'"},
        {{"NAME1", "Font", "NoFont"}, "section [NAME1] key 'Font' = 'NoFont' names no font: the room plays on its default 'main'"},
        {{"NAME1", "String", "NOTEXT"},
         "section [NAME1] key 'String' = 'NOTEXT' names no text: the room plays on its default 'BT_LABEL'"},
        {{"NAME2", "FontSize", "0"}, "section [NAME2] key 'FontSize' = '0' kept its default 0.6"},
        {{"NAME2", "Pos", "10"}, "section [NAME2] key 'Pos' = '10' kept its default '20 62'"},
        {{"ColorSet", "1", "green"}, "section [ColorSet] key '1' = 'green' kept its default FF1E7A2E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LabSetup s;
        s.value = c.value;
        log.clear();
        CBloodTyping& room = lab(s);
        EXPECT_EQ(countIn(log, std::string("BloodTyping. Room 'Lab', ") + c.line), 1u) << log;
        EXPECT_EQ(countIn(log, "BloodTyping. Room 'Lab', "), 1u) << log;
        ASSERT_EQ(room.GetShelves().size(), 2u);
        restart(room);
        EXPECT_EQ(countIn(log, "BloodTyping. Room 'Lab', "), 1u) << "read once\n" << log;
        placeSample(room);
        for (int guard = 0; guard < 30 && room.IsSamplePlaced(); ++guard) hint(room);
        EXPECT_TRUE(item(room, "FINISH_STAGE1")->IsVisible());
    }
}

TEST_F(BloodTypingTest, PickingAndPuttingBack) {
    CBloodTyping& room = lab();
    placeSample(room);
    auto& shelf = *room.GetShelves()[0];
    const auto placeAt = [&](CBloodTyping::SBottle& b, float position, const CBloodTyping::SShelf* on = nullptr) {
        const CBloodTyping::SShelf& s = on != nullptr ? *on : shelf;
        b.position = position;
        b.Move(0.0f, s.loopLength, s.forward, s.rect, room.GetLeftInflate());
    };
    // Position 10: x = area x - 10, exactly half inside: refused. Position 11: one pixel more.
    for (const auto& [position, picked] : std::vector<std::pair<float, bool>>{{10.0f, false}, {11.0f, true}}) {
        CBloodTyping::SBottle& b = shelf.bottles[0];
        placeAt(b, position);
        CSpyItem* it = b.item;
        press(room, static_cast<int>(it->GetPos().x) + 15, static_cast<int>(it->GetPos().y) + 5);
        EXPECT_EQ(room.IsHolding(), picked) << position;
    }
    ASSERT_TRUE(room.IsHolding());
    const int32_t heldShelf = room.GetHeldShelf();
    EXPECT_EQ(heldShelf, 0);
    // Exchange with a bottle of the other shelf: the first shelf number stays.
    auto& other = *room.GetShelves()[1];
    placeAt(other.bottles[1], 100.0f, &other);
    CSpyItem* first = room.GetHeldBottle().item;
    CSpyItem* second = other.bottles[1].item;
    const auto [ox, oy] = centreOf(second);
    press(room, ox, oy);
    EXPECT_EQ(room.GetHeldBottle().item, second);
    EXPECT_EQ(other.bottles[1].item, first);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_EQ(room.GetHeldShelf(), heldShelf);

    // Put back: the gap at shelf x 100 (screen) is free when the neighbour only touches it.
    for (auto& b : shelf.bottles) placeAt(b, 300.0f);
    placeAt(shelf.bottles[0], 100.0f);  // item x = shelf x + 80: touches a gap starting at shelf x + 100
    const aRect r = shelf.rect;
    const int hot = static_cast<int>(second->GetCursorHotSpot().x);
    // One pixel of overlap: refused.
    press(room, r.x + 99 + hot, r.y + 10);
    EXPECT_TRUE(room.IsHolding());
    press(room, r.x + 100 + hot, r.y + 10);
    EXPECT_FALSE(room.IsHolding()) << log;
    EXPECT_TRUE(second->IsVisible());
    EXPECT_FLOAT_EQ(shelf.bottles.back().position, 120.0f);
    expectNoErrorLines();
}

// Back or Solve with the pipette in the hand puts it into its holder first, as a click on the
// holder does: empty, then full, it is taken again as it was left.
TEST_F(BloodTypingTest, ThePipetteInTheHandGoesBackToItsHolderKeepingItsFill) {
    CBloodTyping& room = lab();
    CSpyItem* pipette = item(room, "PIPETKA");
    CSpyItem* fill = item(room, "#N_PIPETKA_FILL");
    const auto [px, py] = centreOf(pipette);
    // Empty: back in the holder, no filling shown.
    press(room, px, py);
    ASSERT_EQ(room.GetCursorItem(), item(room, "PIPETKA_CUR")) << log;
    ASSERT_TRUE(room.ReturnCursorItem());
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_TRUE(pipette->IsVisible());
    EXPECT_FALSE(fill->IsVisible());
    EXPECT_FALSE(room.ReturnCursorItem()) << "nothing left in the hand";
    // Taken again and filled: back in the holder full.
    press(room, px, py);
    ASSERT_EQ(room.GetCursorItem(), item(room, "PIPETKA_CUR")) << log;
    const auto [dx, dy] = centreOf(item(room, "PETRA"));
    press(room, dx, dy);
    ASSERT_TRUE(room.IsPipetteFilled());
    ASSERT_TRUE(room.ReturnCursorItem());
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_TRUE(pipette->IsVisible());
    EXPECT_TRUE(fill->IsVisible());
    EXPECT_TRUE(room.IsPipetteFilled());
    // Taken once more it is the full one, and it still empties over the glass.
    press(room, px, py);
    ASSERT_EQ(room.GetCursorItem(), item(room, "PIPETKA_CUR_FULL")) << log;
    const auto [gx, gy] = middle(room.GetPipDropZone());
    press(room, gx, gy);
    EXPECT_TRUE(room.IsSamplePlaced());
}

// ---- samples and drops

TEST_F(BloodTypingTest, SamplesDropsAndPenalties) {
    CBloodTyping& room = lab();
    placeSample(room);
    // The pipette's own drop is the first landing: a penalty sample.
    EXPECT_FLOAT_EQ(room.GetSampleTotal(), 3.0f);
    EXPECT_TRUE(room.IsFirstLandingDone());
    const std::u16string shown = item(room, "#H_CENTRIFUGA_TEXT")->GetText();
    const std::u16string expected = string_fromIntW(room.GetDropsNeeded()) +
                                    (room.GetDropsNeeded() == 1 ? u" drop of " : u" drops of ") + room.GetSampleText();
    EXPECT_EQ(shown, expected);

    // A wrong drop: total + 1, the bar's target shrinks.
    pickSample(room);
    const std::u16string sample = room.GetSampleText();
    // Complete a sample by pouring the wanted drops.
    const float progressBefore = room.GetProgressTarget();
    pour(room, room.GetDropsNeeded());
    EXPECT_FLOAT_EQ(room.GetSamplesDone(), 1.0f);
    EXPECT_GT(room.GetProgressTarget(), progressBefore);
    EXPECT_NE(room.GetSampleText(), sample);
    const float target = room.GetProgressTarget();
    // The held bottle is now a wrong bottle.
    pour(room, 1);
    EXPECT_FLOAT_EQ(room.GetSampleTotal(), 4.0f);
    EXPECT_LT(room.GetProgressTarget(), target);
    // Over-pouring: two drops in the air for a sample that wants one.
    room.ShowHint();  // hint completes the sample while nothing falls
    EXPECT_FLOAT_EQ(room.GetSamplesDone(), 2.0f);
    expectNoErrorLines();
}

// The held bottle keeps its place in the loop: its position moves with the shelf it was taken from,
// so the gap it left travels with its neighbours while the bottle itself rides the cursor. An
// exchange keeps that place: the bottle given back takes the clicked one's slot, and the one now
// held goes back into the first gap when the stage ends.
TEST_F(BloodTypingTest, HeldBottlesPlaceTravelsWithItsGap) {
    CBloodTyping& room = lab();
    placeSample(room);
    pickSample(room);
    const std::size_t from = static_cast<std::size_t>(room.GetHeldShelf());
    auto& shelf = *room.GetShelves()[from];
    auto& other = *room.GetShelves()[1 - from];
    ASSERT_EQ(shelf.bottles.size(), 3u);
    shelf.speed = shelf.targetSpeed = 50.0f;
    const auto gap = [&] {
        const float d = room.GetHeldBottle().position - shelf.bottles[0].position;
        return d < 0.0f ? d + shelf.loopLength : d;
    };
    const float before = gap();
    const float start = room.GetHeldBottle().position;
    frame(room, 50, 60, false, 0.0f);
    const aVector2 onCursor = room.GetHeldBottle().item->GetPos();
    for (int i = 0; i < 10; ++i) frame(room, 50, 60);  // 0.4 s at 50: 20 along the loop
    EXPECT_NEAR(gap(), before, 1e-3f);
    const float moved = std::fmod(start + (shelf.forward ? 20.0f : -20.0f) + shelf.loopLength, shelf.loopLength);
    EXPECT_NEAR(room.GetHeldBottle().position, moved, 1e-3f);
    EXPECT_EQ(room.GetHeldBottle().item->GetPos().x, onCursor.x) << "the shelf does not move the held item";
    EXPECT_EQ(room.GetHeldBottle().item->GetPos().y, onCursor.y);
    EXPECT_FALSE(room.GetHeldBottle().item->IsVisible());

    // Exchange with a bottle of the other shelf standing elsewhere in its loop.
    shelf.speed = shelf.targetSpeed = 0.0f;
    CBloodTyping::SBottle& clicked = other.bottles[0];
    clicked.position = std::fmod(moved + 50.0f, other.loopLength);
    clicked.Move(0.0f, other.loopLength, other.forward, other.rect, room.GetLeftInflate());
    ASSERT_TRUE(clicked.item->IsVisible()) << clicked.position;
    const CSpyItem* given = room.GetHeldBottle().item;
    const CSpyItem* taken = clicked.item;
    const float slot = clicked.position;
    const auto [cx, cy] = centreOf(clicked.item);
    press(room, cx, cy);
    ASSERT_EQ(room.GetHeldBottle().item, taken);
    EXPECT_EQ(other.bottles[0].item, given);
    EXPECT_FLOAT_EQ(other.bottles[0].position, slot);
    EXPECT_EQ(room.GetHeldShelf(), static_cast<int32_t>(from));
    EXPECT_NEAR(room.GetHeldBottle().position, moved, 1e-3f) << "the gap stays where it was";
    room.ReturnHeldBottle();
    ASSERT_EQ(shelf.bottles.size(), 4u);
    EXPECT_EQ(shelf.bottles.back().item, taken);
    EXPECT_NEAR(shelf.bottles.back().position, moved, 1e-3f);
    for (std::size_t i = 0; i + 1 < shelf.bottles.size(); ++i) {
        EXPECT_GE(std::fabs(shelf.bottles[i].position - moved), kBottleW) << "no overlap";
    }
}

// The sample's last drop landing while another falls is over-pouring: a new sample is named and
// the total rises by one, never past 20; the hint during a fall counts the same. The drop still in
// the air then lands as a wrong drop, which raises the total without bound.
TEST_F(BloodTypingTest, OverPouringNamesANewSampleAndRaisesTheTotal) {
    struct Case {
        const char* what;
        bool byHint;
        float totalBefore, totalAfterOverPour, totalAfterWrong;
    };
    for (const Case& c : {Case{"two drops for the last one", false, 3.0f, 4.0f, 5.0f},
                          Case{"two drops for the last one at 20", false, 20.0f, 20.0f, 21.0f},
                          Case{"the hint while a drop falls", true, 3.0f, 4.0f, 5.0f}}) {
        SCOPED_TRACE(c.what);
        CBloodTyping& room = lab();
        placeSample(room);
        // Wrong drops raise the total first.
        while (room.GetSampleTotal() + static_cast<float>(room.GetDrops().size()) < c.totalBefore) {
            room.AddDrop(aVector2{500, 300}, aVector2{500, 320}, u"X");
        }
        ASSERT_TRUE(until(room, [&] { return room.GetDrops().empty(); }));
        ASSERT_FLOAT_EQ(room.GetSampleTotal(), c.totalBefore);
        pickSample(room);
        pour(room, room.GetDropsNeeded() - 1);
        ASSERT_EQ(room.GetDropsNeeded(), 1);
        const std::u16string sample = room.GetSampleText();
        const auto [gx, gy] = middle(room.GetBottleDropZone());
        frame(room, gx, gy);
        room.RenderCursorItem();
        press(room, gx, gy);
        if (c.byHint) {
            ASSERT_EQ(room.GetDropsFalling(), 1);
            hint(room);
        } else {
            press(room, gx, gy);
            ASSERT_EQ(room.GetDropsFalling(), 2);
            ASSERT_TRUE(until(room, [&] { return room.GetDrops().size() == 1; }));
        }
        EXPECT_NE(room.GetSampleText(), sample);
        EXPECT_FLOAT_EQ(room.GetSamplesDone(), 0.0f);
        EXPECT_FLOAT_EQ(room.GetSampleTotal(), c.totalAfterOverPour);
        ASSERT_TRUE(until(room, [&] { return room.GetDrops().empty(); }));
        EXPECT_FLOAT_EQ(room.GetSampleTotal(), c.totalAfterWrong);
        EXPECT_EQ(room.GetDropsFalling(), 0);
        expectNoErrorLines();
    }
}

TEST_F(BloodTypingTest, StagesEndAndSolve) {
    CBloodTyping& room = lab();
    watch.add("loop", room.GetLoopSound());
    placeSample(room);
    ASSERT_TRUE(until(room, [&] { return room.IsSamplePlaced(); }));
    for (int guard = 0; guard < 30 && room.IsSamplePlaced(); ++guard) hint(room);
    EXPECT_TRUE(item(room, "FINISH_STAGE1")->IsVisible());
    EXPECT_FALSE(room.IsFinished());
    EXPECT_TRUE(room.IsConveyorOn());
    EXPECT_EQ(item(room, "#H_CENTRIFUGA_TEXT")->GetText(), u"DONE");
    // Stage 2 starts from outside.
    item(room, "START_STAGE2")->SetVisible(true);
    frame(room, 0, 0);
    EXPECT_EQ(room.GetStage(), 1);
    EXPECT_FLOAT_EQ(room.GetSampleTotal(), 1.0f);
    EXPECT_FALSE(item(room, "PIPETKA")->IsDisabled());
    placeSample(room);
    for (int guard = 0; guard < 30 && !room.IsFinished(); ++guard) hint(room);
    ASSERT_TRUE(room.IsFinished());
    EXPECT_TRUE(item(room, "FINISH_STAGE2")->IsVisible());
    for (const auto& shelf : room.GetShelves()) EXPECT_FLOAT_EQ(shelf->targetSpeed, 0.0f);
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_FALSE(solveShown());
    EXPECT_FALSE(room.IsConveyorOn());
    EXPECT_FALSE(CBloodTyping::kRed == 0);
    expectNoErrorLines();
}

TEST_F(BloodTypingTest, VariantEndsAfterOneStageAndSolveEndsAtOnce) {
    LabSetup s;
    s.variant = true;
    CBloodTyping& room = lab(s);
    EXPECT_TRUE(room.IsVariant());
    placeSample(room);
    for (int guard = 0; guard < 30 && !room.IsFinished(); ++guard) hint(room);
    EXPECT_TRUE(room.IsFinished());
    EXPECT_TRUE(item(room, "FINISH_PUZZLE_INV3")->IsVisible());
    EXPECT_EQ(item(room, "#H_CENTRIFUGA_TEXT")->GetText(), u"DONE3");

    CBloodTyping& plain = lab();
    solve(plain);
    EXPECT_TRUE(plain.IsFinished());
    EXPECT_TRUE(item(plain, "FINISH_STAGE2")->IsVisible());
    EXPECT_FALSE(solveShown());
    EXPECT_FLOAT_EQ(plain.GetProgress(), plain.GetBarHeight());
    expectNoErrorLines();
}

// The pipette's drop is drawn in its own colour before the first landing; a bottle's drops after it
// in the held bottle's colour.
TEST_F(BloodTypingTest, DropsDrawnInThePipetteColourFirst) {
    CBloodTyping& room = lab();
    const auto [px, py] = centreOf(item(room, "PIPETKA"));
    press(room, px, py);
    const auto [dx, dy] = centreOf(item(room, "PETRA"));
    press(room, dx, dy);
    const auto [gx, gy] = middle(room.GetPipDropZone());
    press(room, gx, gy);
    ASSERT_EQ(room.GetDrops().size(), 1u);
    float x = 0.0f, y = 0.0f;
    room.GetDrops().front()->path.GetPosition(x, y, nullptr);
    room.Render();
    EXPECT_EQ(drawsAt(x - 2.0f, y - 2.0f, CBloodTyping::kPipetteDropColor), 1) << rec->lines({"draw"}).size();
    expectNoErrorLines();
}

// A shelf bottle is drawn inside its shelf's viewport, which is restored after it; its labels are
// centred on their points (flags 5) in the bottle's colour at the room's alpha. The progress bar
// shows its lower rows as it fills.
TEST_F(BloodTypingTest, ShelfBottlesClippedLabelledAndTheBarFilledFromBelow) {
    LabSetup s;
    s.pictures = true;
    CBloodTyping& room = lab(s);
    placeSample(room);
    room.SetAlpha(0.5f);
    // The viewport the room draws its items in.
    aRect kept;
    kept.Set(static_cast<int16_t>(room.GetPos().x), static_cast<int16_t>(room.GetPos().y), room.GetWidth(),
             room.GetHeight());
    const auto clipOf = [](const aRect& r) {
        return "clip " + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
               std::to_string(r.height);
    };
    rec->calls.clear();
    room.Render();
    const std::vector<std::string> calls = rec->lines({"clip", "draw"});
    int checked = 0;
    for (const auto& shelf : room.GetShelves()) {
        for (const auto& b : shelf->bottles) {
            if (!b.item->IsVisible()) continue;
            SCOPED_TRACE(b.position);
            const aVector2 p = b.item->GetPos();
            char at[64];
            std::snprintf(at, sizeof at, " at %g,%g ", static_cast<double>(p.x), static_cast<double>(p.y));
            const auto drawn = std::find_if(calls.begin(), calls.end(), [&](const std::string& l) {
                return l.rfind("draw 20x40 ", 0) == 0 && l.find(at) != std::string::npos;
            });
            ASSERT_NE(drawn, calls.end());
            const auto clipBefore = std::find_if(std::make_reverse_iterator(drawn), calls.rend(),
                                                 [](const std::string& l) { return l.rfind("clip ", 0) == 0; });
            ASSERT_NE(clipBefore, calls.rend());
            EXPECT_EQ(*clipBefore, clipOf(shelf->rect));
            const auto clipAfter =
                std::find_if(drawn, calls.end(), [](const std::string& l) { return l.rfind("clip ", 0) == 0; });
            ASSERT_NE(clipAfter, calls.end());
            EXPECT_EQ(*clipAfter, clipOf(kept)) << "the viewport is restored";
            // "A" at (10, 5) and the number at (10, 20), 8 x 8 glyphs centred there, between the
            // bottle and the restore.
            const uint32_t colour = (0x7Fu << 24) | (room.GetColors().at(b.colorIndex) & 0x00FFFFFFu);
            const float half = 4.0f * static_cast<float>(b.number.size());
            std::vector<std::string> labels(drawn + 1, clipAfter);
            int glyphs = 0;
            for (const Draw& d : parseDraws(labels)) {
                if (d.texH != 8) continue;
                ++glyphs;
                EXPECT_EQ(d.colour, colour);
                EXPECT_FLOAT_EQ(d.angle, 0.0f);
            }
            EXPECT_EQ(glyphs, 1 + static_cast<int>(b.number.size()));
            EXPECT_EQ(drawsAt(p.x + 6.0f, p.y + 1.0f, colour), 1) << "the label centred on (10, 5)";
            EXPECT_EQ(drawsAt(p.x + 10.0f - half, p.y + 16.0f, colour), 1) << "the number centred on (10, 20)";
            ++checked;
        }
    }
    EXPECT_GE(checked, 2);
    // The bar: its lower p rows, drawn from its top + (height - p).
    room.SetAlpha(1.0f);
    hint(room);  // one sample of three: a third of the bar
    ASSERT_TRUE(until(room, [&] { return room.GetProgress() == room.GetProgressTarget(); }));
    rec->calls.clear();
    room.Render();
    const int p = static_cast<int>(room.GetProgress());
    ASSERT_EQ(p, 33);
    const aVector2 bar = item(room, "CENTRIFUGA_PROGRESS")->GetPos();
    int bars = 0;
    for (const Draw& d : parseDraws(rec->lines({"draw"}))) {
        if (d.texW != 20 || d.texH != 100) continue;
        ++bars;
        EXPECT_EQ(d.h, static_cast<float>(p));
        EXPECT_EQ(d.x, bar.x);
        EXPECT_EQ(d.y, bar.y + static_cast<float>(100 - p));
    }
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(drawsAt(bar.x, bar.y + 67.0f, 0xFFFFFFFFu), 1);
}

// The held bottle tilts to "BottleAngle" over the glass and stands up elsewhere; its labels turn
// to "RotateAngle" with it; the font's colour, size and angle are as they were after each draw.
TEST_F(BloodTypingTest, HeldBottleTiltsOverTheGlassAndTheFontIsRestored) {
    LabSetup s;
    s.pictures = true;
    CBloodTyping& room = lab(s);
    placeSample(room);
    pickSample(room);
    aFont* font = gui->GetFont("F");
    ASSERT_NE(font, nullptr);
    font->setColor(0xFF123456u);
    font->setSize(2.0f);
    font->setAngle(0.0f);
    const auto [gx, gy] = middle(room.GetBottleDropZone());
    const auto [ox, oy] = at(room, 100, 250);
    struct Case {
        int x, y;
        bool tilted;
    };
    for (const Case& c : {Case{gx, gy, true}, Case{ox, oy, false}, Case{gx, gy, true}}) {
        SCOPED_TRACE(c.tilted);
        frame(room, c.x, c.y, false, 0.0f);
        rec->calls.clear();
        room.RenderCursorItem();
        EXPECT_EQ(room.IsPouring(), c.tilted);
        int bottles = 0, glyphs = 0;
        for (const Draw& d : parseDraws(rec->lines({"draw"}))) {
            if (d.texW == kBottleW && d.texH == kBottleH) {
                ++bottles;
                EXPECT_FLOAT_EQ(d.angle, c.tilted ? 0.5f : 0.0f);
            } else if (d.texH == 8) {
                ++glyphs;
                EXPECT_FLOAT_EQ(d.angle, c.tilted ? 0.25f : 0.0f);
                EXPECT_EQ(d.w, 8.0f) << "drawn at the label's size";
            }
        }
        EXPECT_EQ(bottles, 1);
        EXPECT_EQ(glyphs, 1 + static_cast<int>(room.GetHeldBottle().number.size()));
        EXPECT_EQ(font->getColor(), 0xFF123456u);
        EXPECT_FLOAT_EQ(font->getSize(), 2.0f);
        EXPECT_FLOAT_EQ(font->getAngle(), 0.0f);
    }
}

// ---- faults of the settings, the sample, the formats, the progress, the stage start and placement

TEST_F(BloodTypingTest, SettingsThatCannotMakeAConveyorBuildNoShelves) {
    struct Case {
        const char* what;
        std::string settings, shelves, colors;
    };
    const LabSetup d;
    const std::vector<Case> cases = {
        {"one bottle", d.settings, "[SHELF1]\nBottles = 1\nRect = 0 20 200 40\n", d.colors},
        {"range 5 for 30 bottles", "GenNumberMin = 10\nGenNumberMax = 15\n",
         "[SHELF1]\nBottles = 30\nRect = 0 20 200 40\n", d.colors},
    };
    for (const Case& c : cases) {
        LabSetup s;
        s.settings = c.settings;
        s.shelves = c.shelves;
        s.colors = c.colors;
        log.clear();
        CBloodTyping& room = lab(s);
        EXPECT_FALSE(room.HasShelves()) << c.what;
        EXPECT_NE(log.find("the room builds no shelves"), std::string::npos) << c.what;
        for (int i = 0; i < 5; ++i) frame(room, 0, 0);
        solve(room);
        EXPECT_TRUE(room.IsFinished()) << c.what;
    }
}

// A [ColorSet] "Count" above the colours the section names for the bottle templates the room holds
// (two here), or one that is no count of two colours or more, keeps those colours with one line
// naming the section, the key and the value, and no bottle asks for a template that does not exist.
// Each room still ends.
TEST_F(BloodTypingTest, ColourCountIsCutToTheBottleTemplatesOnce) {
    const struct {
        const char* count;
        std::size_t colours;
        const char* line;
    } cases[] = {
        {"1024", 2, "Room 'Lab', section [ColorSet] key 'Count' = '1024' kept its default 2"},
        {"3", 2, "Room 'Lab', section [ColorSet] key 'Count' = '3' kept its default 2"},
        {"2", 2, nullptr},
        {"2147483647", 2, "Room 'Lab', section [ColorSet] key 'Count' = '2147483647' kept its default 2"},
        {"abc", 2, "Room 'Lab', section [ColorSet] key 'Count' = 'abc' kept its default 2"},
        {"-1", 2, "Room 'Lab', section [ColorSet] key 'Count' = '-1' kept its default 2"},
        {"1", 2, "Room 'Lab', section [ColorSet] key 'Count' = '1' kept its default 2"},
        {"0", 2, "Room 'Lab', section [ColorSet] key 'Count' = '0' kept its default 2"},
    };
    const auto occurrences = [this](const std::string& text) {
        int n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        LabSetup s;
        s.colors = std::string("[ColorSet]\nCount = ") + c.count + "\n0 = FFFF0000\n1 = FF00FF00\n";
        log.clear();
        CBloodTyping& room = lab(s);
        room.Reset();
        room.Enter(nullptr);
        EXPECT_EQ(room.GetColors().size(), c.colours);
        EXPECT_EQ(occurrences("key 'Count'"), c.line != nullptr ? 1 : 0) << log;
        if (c.line != nullptr) EXPECT_EQ(occurrences(c.line), 1) << log;
        EXPECT_EQ(occurrences("Cannot find"), 0) << log;
        EXPECT_EQ(room.HasShelves(), c.colours >= 2);
        for (int i = 0; i < 5; ++i) frame(room, 0, 0);
        solve(room);
        EXPECT_TRUE(room.IsFinished());
    }
}

TEST_F(BloodTypingTest, SampleFormatsAndLastBottles) {
    // A format that does not fit a count and a text shows the count and the text (logged once).
    for (const char* format : {"%s only", "%d %d %s", "100%"}) {
        LabSetup s;
        s.formats = std::string("S1 \"") + format + "\"\nS2 \"" + format + "\"\n";
        log.clear();
        CBloodTyping& room = lab(s);
        placeSample(room);
        EXPECT_EQ(item(room, "#H_CENTRIFUGA_TEXT")->GetText(),
                  string_fromIntW(room.GetDropsNeeded()) + u" " + room.GetSampleText())
            << format;
        EXPECT_NE(log.find("the sample format does not fit"), std::string::npos) << format;
    }
    // Two bottles, one held and the sample being the other: a new sample is the held one, or stays.
    LabSetup two;
    two.shelves = "[SHELF1]\nBottles = 2\nRect = 0 20 200 40\nMove = 1\nSpeed = 1e-6\n";
    CBloodTyping& room = lab(two);
    placeSample(room);
    pickSample(room);
    const std::u16string held = room.GetHeldBottle().Text();
    ASSERT_EQ(room.GetSampleText(), held);
    room.PickNewSample();  // the only bottle left on the shelves
    EXPECT_NE(room.GetSampleText(), held);
    EXPECT_FALSE(room.GetSampleText().empty());
    room.PickNewSample();  // no other bottle on the shelves: the held one
    EXPECT_EQ(room.GetSampleText(), held);
    // No shelves at all: the sample stays, logged.
    LabSetup none;
    none.shelves = "[SHELF1]\nBottles = 1\nRect = 0 20 200 40\n";
    CBloodTyping& empty = lab(none);
    log.clear();
    empty.PickNewSample();
    EXPECT_NE(log.find("no other bottle to name: the sample stays"), std::string::npos) << log;
}

TEST_F(BloodTypingTest, ProgressWithoutBarOrFractionalTotal) {
    LabSetup s;
    s.bar = false;
    CBloodTyping& room = lab(s);
    placeSample(room);
    hint(room);
    EXPECT_FLOAT_EQ(room.GetProgressTarget(), 0.0f);
    for (const auto& shelf : room.GetShelves()) EXPECT_TRUE(std::isfinite(shelf->targetSpeed));
    for (int i = 0; i < 10; ++i) frame(room, 0, 0);
    for (const auto& shelf : room.GetShelves()) {
        for (const auto& b : shelf->bottles) EXPECT_TRUE(std::isfinite(b.position));
    }

    LabSetup f;
    f.settings += "TotalCombo = 2.5\n";
    f.settings.replace(f.settings.find("TotalCombo = 2\n"), 15, "");
    CBloodTyping& frac = lab(f);
    placeSample(frac);  // total 3.5
    for (int guard = 0; guard < 30 && frac.IsSamplePlaced(); ++guard) hint(frac);
    EXPECT_TRUE(item(frac, "FINISH_STAGE1")->IsVisible()) << "4 samples done of 3.5 end the stage";
}

TEST_F(BloodTypingTest, StageTwoStartedWhileDropsFall) {
    CBloodTyping& room = lab();
    placeSample(room);
    for (int guard = 0; guard < 30 && room.IsSamplePlaced(); ++guard) hint(room);
    ASSERT_TRUE(item(room, "FINISH_STAGE1")->IsVisible());
    room.AddDrop(aVector2{500, 300}, aVector2{500, 400}, u"X");
    room.AddDrop(aVector2{510, 300}, aVector2{510, 400}, u"Y");
    item(room, "START_STAGE2")->SetVisible(true);
    frame(room, 0, 0);
    ASSERT_EQ(room.GetStage(), 1);
    ASSERT_TRUE(until(room, [&] { return room.GetDrops().empty(); }));
    EXPECT_EQ(room.GetDropsFalling(), 0);
}

TEST_F(BloodTypingTest, RectanglesFollowThePlacementOnce) {
    CBloodTyping& room = lab();
    const auto expectAt = [&](const aVector2& pos) {
        const int x = static_cast<int>(std::trunc(pos.x));
        const int y = static_cast<int>(std::trunc(pos.y));
        EXPECT_EQ(room.GetShelves()[0]->rect.x, x + 0);
        EXPECT_EQ(room.GetShelves()[1]->rect.y, y + 80);
        EXPECT_EQ(room.GetBottleDropZone().x, x + 250);
        EXPECT_EQ(room.GetPipDropZone().y, y + 100);
        EXPECT_EQ(room.GetShelfArea().x, x);
        EXPECT_EQ(room.GetShelfArea().height, 100);
    };
    expectAt(room.GetPos());
    room.SetPos(aVector2{120.7f, 33.2f});
    room.SetPos(aVector2{120.7f, 33.2f});
    expectAt(room.GetPos());
    restart(room);
    expectAt(room.GetPos());
}

// Every random draw comes from the game's generator: one seed deals the same numbers and names the
// same first sample. Items are looked up once: a missing progress bar is logged once however long
// the room plays.
TEST_F(BloodTypingTest, OneSeedOneDealAndAMissingItemLoggedOnce) {
    LabSetup s;
    s.bar = false;
    std::vector<std::u16string> dealt[2];
    for (auto& numbers : dealt) {
        log.clear();
        a_srand(7);
        CBloodTyping& room = lab(s);
        placeSample(room);
        for (const auto& shelf : room.GetShelves()) {
            for (const auto& b : shelf->bottles) numbers.push_back(b.number);
        }
        numbers.push_back(room.GetSampleText() + u"/" + string_fromIntW(room.GetDropsNeeded()));
        for (int i = 0; i < 100; ++i) {
            frame(room, 0, 0);
            room.Render();
        }
        hint(room);
        room.Render();
        std::size_t misses = 0;
        for (std::size_t at = log.find("Cannot find item: CENTRIFUGA_PROGRESS"); at != std::string::npos;
             at = log.find("Cannot find item: CENTRIFUGA_PROGRESS", at + 1)) {
            ++misses;
        }
        EXPECT_EQ(misses, 1u) << log;
    }
    EXPECT_EQ(dealt[0], dealt[1]);
}

// ---- saves

// A bottle put back on its shelf leaves the hand's record without an item; a record of earlier
// saves, which still named that bottle in the empty hand, loads to the same state.
TEST_F(BloodTypingTest, ABottlePutBackLeavesTheHandsRecordEmpty) {
    CBloodTyping& room = lab();
    placeSample(room);
    pickSample(room);
    const CBloodTyping::SBottle held = room.GetHeldBottle();
    auto& shelf = *room.GetShelves()[static_cast<std::size_t>(room.GetHeldShelf())];
    for (auto& b : shelf.bottles) {
        b.position = 300.0f;
        b.Move(0.0f, shelf.loopLength, shelf.forward, shelf.rect, room.GetLeftInflate());
    }
    press(room, shelf.rect.x + 100 + static_cast<int>(held.item->GetCursorHotSpot().x), shelf.rect.y + 10);
    ASSERT_FALSE(room.IsHolding());
    EXPECT_EQ(room.GetHeldBottle().item, nullptr);
    const std::vector<uint8_t> bytes = recordOf(room);

    // The hand's record: label, number, position, colour, then the empty item reference.
    std::vector<uint8_t> texts;
    for (const std::u16string& t : {held.label, held.number}) {
        for (const char16_t c : t + u'\0') {
            texts.insert(texts.end(), {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)});
        }
    }
    const auto hand = std::find_end(bytes.begin(), bytes.end(), texts.begin(), texts.end());
    ASSERT_NE(hand, bytes.end());
    const auto ref = hand + static_cast<std::ptrdiff_t>(texts.size() + 8);
    ASSERT_EQ(std::vector<uint8_t>(ref, ref + 2), std::vector<uint8_t>(2, 0));
    aPayloadWriter named;
    CRoomBase::SaveItemRef(named, held.item);
    std::vector<uint8_t> earlier(bytes.begin(), ref);
    earlier.insert(earlier.end(), named.data(), named.data() + named.position());
    earlier.insert(earlier.end(), ref + 2, bytes.end());
    ASSERT_TRUE(loadRecord(room, earlier));
    EXPECT_EQ(recordOf(room), bytes);
    EXPECT_TRUE(held.item->IsVisible());
    expectNoErrorLines();
}

TEST_F(BloodTypingTest, SaveWithDropsInTheAirAndABottleHeld) {
    CBloodTyping& room = lab();
    placeSample(room);
    pickSample(room);
    room.GetShelves()[0]->targetSpeed = 5.0f;
    frame(room, 0, 0);
    const auto [gx, gy] = at(room, 300, 120);
    frame(room, gx, gy);
    room.RenderCursorItem();
    press(room, gx, gy);
    ASSERT_FALSE(room.GetDrops().empty());
    // The silent test device has no play position to keep: the loop is stopped for the byte check.
    stop(room.GetLoopSound());
    const std::vector<uint8_t> bytes = recordOf(room);
    CBloodTyping& loaded = expectSaveRoundTrip<CBloodTyping>();
    loaded.Enter(nullptr);
    EXPECT_TRUE(playing(loaded.GetLoopSound())) << "the conveyor loop comes back";
    EXPECT_TRUE(loaded.IsHolding());
    EXPECT_EQ(loaded.GetDrops().size(), 1u);
    EXPECT_EQ(loaded.GetCursorItem(), loaded.GetHeldBottle().item);
    const float needed = static_cast<float>(loaded.GetDropsNeeded());
    ASSERT_TRUE(until(loaded, [&] { return loaded.GetDrops().empty(); }));
    EXPECT_TRUE(loaded.GetDropsNeeded() < needed || loaded.GetSamplesDone() > 0.0f);
    for (int guard = 0; guard < 30 && loaded.IsSamplePlaced(); ++guard) hint(loaded);
    EXPECT_TRUE(item(loaded, "FINISH_STAGE1")->IsVisible());
    expectNoErrorLines();

    // Every cut of the block is refused without a crash.
    SaveLoadSystem system;
    aPayloadWriter base;
    loaded.CRoomBase::SaveSelf(system, base);
    for (std::size_t n = base.position(); n < bytes.size(); n += 7) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        loadRecord(loaded, cut);
    }
}

TEST_F(BloodTypingTest, DamagedBlocksAreRefused) {
    CBloodTyping& room = lab();
    placeSample(room);
    const std::vector<uint8_t> bytes = recordOf(room);
    SaveLoadSystem system;
    aPayloadWriter base;
    room.CRoomBase::SaveSelf(system, base);
    const std::size_t b = base.position();
    // A removed bottle clone: its name changed to one the room does not have.
    std::vector<uint8_t> renamed = bytes;
    const std::string name = "CLONE_BOTTLE_1";
    auto it = std::search(renamed.begin() + static_cast<std::ptrdiff_t>(b), renamed.end(), name.begin(), name.end());
    ASSERT_NE(it, renamed.end());
    *(it + 13) = '9';
    // A drop count of 0xFFFFFFFF.
    std::vector<uint8_t> count = bytes;
    std::memset(count.data() + b + 4, 0xFF, 4);
    for (const auto* damaged : {&renamed, &count}) {
        log.clear();
        loadRecord(room, *damaged);
        EXPECT_NE(log.find("CBloodTyping::LoadSelf(). Room 'Lab', bad save block"), std::string::npos) << log;
        EXPECT_FALSE(room.IsSamplePlaced()) << "reset";
    }
    // A bottle saved with a colour outside the table, or with a position that is no number.
    const std::vector<std::pair<const char*, std::function<void(CBloodTyping::SBottle&)>>> changes = {
        {"colour 7 of 2", [](CBloodTyping::SBottle& b) { b.colorIndex = 7; }},
        {"position NaN", [](CBloodTyping::SBottle& b) { b.position = std::nanf(""); }},
        {"x infinite", [](CBloodTyping::SBottle& b) { b.x = INFINITY; }},
    };
    for (const auto& [what, change] : changes) {
        CBloodTyping::SBottle& b = room.GetShelves()[1]->bottles[2];
        const CBloodTyping::SBottle kept = b;
        change(b);
        const std::vector<uint8_t> damaged = recordOf(room);
        b = kept;
        log.clear();
        loadRecord(room, damaged);
        EXPECT_NE(log.find("bad save block"), std::string::npos) << what;
    }
}

// Frames of a running and of a standing conveyor, each played and drawn, allocate nothing: the
// progress bar drawn from its picture, the belts and the bottles with their labels.
TEST_F(BloodTypingTest, FramesAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    useQuietDevice();
    gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    LabSetup s;
    s.pictures = true;
    CBloodTyping& room = lab(s);
    placeSample(room);
    hint(room);  // one sample done: the bar rises
    ASSERT_TRUE(until(room, [&] { return room.GetProgress() > 0.0f; }));
    ASSERT_FALSE(room.IsFinished());
    watch.watched.clear();  // the watch's own record would count
    const auto play = [&](const char* what) {
        for (int f = 0; f < 5; ++f) {
            frame(room, 0, 0, false, 1.0f / 60.0f);
            room.Render();
        }
        alloc_counter::Scope scope;
        for (int f = 0; f < 1000; ++f) {
            frame(room, 0, 0, false, 1.0f / 60.0f);
            room.Render();
        }
        EXPECT_EQ(scope.count(), 0u) << what;
    };
    room.GetShelves()[0]->targetSpeed = 60.0f;
    play("running frames");
    for (const auto& shelf : room.GetShelves()) shelf->targetSpeed = shelf->speed = 0.0f;
    play("still frames");
}

// Solve ends the room without taking the pipette: it stays in its holder, out of the inventory.
TEST_F(BloodTypingTest, SolveLeavesThePipetteInTheRoom) {
    CBloodTyping& room = lab();
    solve(room);
    for (int f = 0; f < 5; ++f) frame(room, 0, 0);
    EXPECT_TRUE(room.IsFinished());
    EXPECT_FALSE(carried("PIPETKA"));
    EXPECT_TRUE(item(room, "PIPETKA")->IsVisible());
    EXPECT_TRUE(item(room, "PIPETKA")->IsDisabled());
    EXPECT_EQ(room.GetPickedItem(), nullptr);
}

// A shelf speed no conveyor plays with (still, below 0, no number, beyond any catch) keeps the belt's
// speed, said once for the key through resets; the other shelf keeps its own.
TEST_F(BloodTypingTest, AShelfSpeedOutOfRangeKeepsTheDefaultSaidOnce) {
    for (const char* value : {"0", "-10", "nan", "inf", "abc", "1e9", "2147483647", "12 px"}) {
        SCOPED_TRACE(value);
        log.clear();
        LabSetup s;
        s.shelves = std::string("[SHELF1]\nBottles = 4\nRect = 0 20 200 40\nMove = 1\nSpeed = ") + value +
                    "\nItem = BELT1\n[SHELF2]\nBottles = 4\nRect = 0 80 200 40\nMove = 0\nSpeed = 7\n";
        CBloodTyping& room = lab(s);
        room.Reset();
        ASSERT_EQ(room.GetShelves().size(), 2u);
        EXPECT_FLOAT_EQ(room.GetShelves()[0]->baseSpeed, 30.0f);
        EXPECT_FLOAT_EQ(room.GetShelves()[1]->baseSpeed, 7.0f);
        const std::string line =
            std::string("BloodTyping. Room 'Lab', section [SHELF1] key 'Speed' = '") + value + "' kept its default 30";
        const std::size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    }
}

// "Bottles" far beyond what a conveyor holds, or below none: the room loads at once, such a shelf
// takes one bottle of each colour with one line naming the key, the room's bound of bottles on
// every shelf loads too, and no count is summed past int32.
TEST_F(BloodTypingTest, HugeBottleCountsLoadInBoundedTimeAndMemory) {
    const std::string wide = "GenNumberMin = 10\nGenNumberMax = 30000\nBottleView = 2\nBottleDropZone = 250 100 100 100\n"
                             "PipDropZone = 250 100 100 100\nTotalCombo = 2\nStringID1 = S1\nStringID2 = S2\n";
    const auto shelf = [](int n, const char* bottles) {
        return "[SHELF" + std::to_string(n) + "]\nBottles = " + bottles + "\nRect = 0 " + std::to_string(20 + 60 * n) +
               " 200 40\nMove = 1\nSpeed = 1e-6\n";
    };
    const int bound = CBloodTyping::kMaxShelfBottles;
    const struct {
        const char* what;
        std::string settings, shelves;
        std::vector<std::size_t> counts;  // bottles per shelf built
        int logged;                       // lines naming the key
    } cases[] = {
        {"one shelf of 2147483647", wide, shelf(1, "2147483647") + shelf(2, "4"), {2, 4}, 1},
        {"three shelves of 2147483647", wide, shelf(1, "2147483647") + shelf(2, "2147483647") + shelf(3, "2147483647"),
         {2, 2, 2}, 3},
        {"three shelves of the bound", wide, shelf(1, "100") + shelf(2, "100") + shelf(3, "100"),
         {std::size_t(bound), std::size_t(bound), std::size_t(bound)}, 0},
        {"more bottles than sample numbers", LabSetup{}.settings, shelf(1, "100") + shelf(2, "4"), {}, 0},
        {"negative", wide, shelf(1, "-2147483647") + shelf(2, "4"), {2, 4}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        LabSetup s;
        s.settings = c.settings;
        s.shelves = c.shelves;
        const auto started = std::chrono::steady_clock::now();
        std::size_t bytes = 0;
        CBloodTyping* made = nullptr;
        {
            alloc_counter::Scope scope;
            made = &lab(s);
            bytes = scope.bytes();
        }
        CBloodTyping& room = *made;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
        if (alloc_counter::available()) {
            EXPECT_LT(bytes, std::size_t{256} << 20);
        }
        std::vector<std::size_t> counts;
        for (const auto& sh : room.GetShelves()) counts.push_back(sh->bottles.size());
        EXPECT_EQ(counts, c.counts);
        // Every bottle on the shelves carries its own number.
        std::vector<std::u16string> numbers;
        for (const auto& sh : room.GetShelves()) {
            for (const auto& b : sh->bottles) numbers.push_back(b.number);
        }
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
        int lines = 0;
        for (std::size_t at = log.find("key 'Bottles'"); at != std::string::npos; at = log.find("key 'Bottles'", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, c.logged) << log;
        for (int f = 0; f < 3; ++f) frame(room, 0, 0);
    }
}

}  // namespace

namespace {

// ---- the gallery's rooms, played from their first entry

class BloodTypingGalleryTest : public BloodTypingTest {
protected:
    enum class Play { Pouring, Hints, Solve };

    // With `copy` false the room's folders were copied (and changed) by the test.
    CBloodTyping& open(const char* name, bool copy = true) {
        rooms.ClearRooms();
        game.personage(kHero, true).item(std::string(name) + ":PIPETKA").useTo({(std::string(name) + ":PETRA").c_str()});
        return openGallery<CBloodTyping>(name, copy);
    }
    // Waits for the sample's bottle to come well inside the shelf area and clicks it (a pick, or an
    // exchange with the bottle held).
    void takeSampleBottle(CBloodTyping& room) {
        const aRect area = room.GetShelfArea();
        CSpyItem* target = nullptr;
        ASSERT_TRUE(until(room, [&] {
            const CBloodTyping::SBottle* b = find(room, room.GetSampleText());
            if (b == nullptr || !b->item->IsVisible()) return false;
            const float x = b->item->GetPos().x;
            target = b->item;
            return x > area.x + 5 && x + b->item->GetWidth() < area.x + area.width - 5;
        }, 2000)) << "the sample's bottle never came into reach";
        const auto [x, y] = centreOf(target);
        press(room, x, y);
        ASSERT_TRUE(room.IsHolding());
        ASSERT_EQ(room.GetHeldBottle().Text(), room.GetSampleText());
    }
    // Takes each named sample's bottle and pours the drops it wants, until the stage ends.
    void pourSamples(CBloodTyping& room, bool untilStageEnds) {
        for (int guard = 0; guard < 80 && room.IsSamplePlaced() && !room.IsFinished(); ++guard) {
            if (!(room.IsHolding() && room.GetHeldBottle().Text() == room.GetSampleText())) {
                takeSampleBottle(room);
                if (HasFatalFailure()) return;
            }
            pour(room, 1);
        }
        (void)untilStageEnds;
    }
    // One stage from the pipette to its end, by pouring or by a hint for every sample.
    void playStage(CBloodTyping& room, Play how) {
        placeSample(room);
        if (how == Play::Pouring) {
            pourSamples(room, true);
        } else {
            for (int guard = 0; guard < 40 && room.IsSamplePlaced() && !room.IsFinished(); ++guard) hint(room);
        }
    }
    // After stage 1 the investigation's event shows the start item; the test does it itself.
    void startStageTwo(CBloodTyping& room) {
        ASSERT_TRUE(item(room, "FINISH_STAGE1")->IsVisible()) << log;
        EXPECT_FALSE(room.IsFinished());
        EXPECT_FALSE(room.IsHolding()) << "the bottle went back at the stage's end";
        item(room, "START_STAGE2")->SetVisible(true);
        frame(room, 0, 0);
        ASSERT_EQ(room.GetStage(), 1);
    }
    void expectEnded(CBloodTyping& room) {
        EXPECT_TRUE(room.IsFinished());
        EXPECT_TRUE(item(room, room.IsVariant() ? "FINISH_PUZZLE_INV3" : "FINISH_STAGE2")->IsVisible());
        EXPECT_FALSE(room.IsHolding());
        EXPECT_FALSE(room.IsConveyorOn());
        EXPECT_FALSE(playing(room.GetLoopSound()));
        EXPECT_FALSE(solveShown());
    }
};

TEST_F(BloodTypingGalleryTest, TwoStageRoomPlaysBothStagesByPouring) {
    CBloodTyping& room = open("BloodTyping");
    EXPECT_EQ(countIn(log, "BloodTyping. Room 'BloodTyping'"), 0u) << "the shipped settings read without a word\n" << log;
    EXPECT_FALSE(room.IsVariant());
    ASSERT_EQ(room.GetShelves().size(), 3u);
    placeSample(room);
    pourSamples(room, true);
    ASSERT_TRUE(item(room, "FINISH_STAGE1")->IsVisible()) << log;
    EXPECT_FALSE(room.IsHolding()) << "the bottle went back at the stage's end";
    // The investigation's event shows the start item; the test does it itself.
    item(room, "START_STAGE2")->SetVisible(true);
    frame(room, 0, 0);
    ASSERT_EQ(room.GetStage(), 1);
    placeSample(room);
    pourSamples(room, true);
    EXPECT_TRUE(room.IsFinished());
    EXPECT_TRUE(item(room, "FINISH_STAGE2")->IsVisible());
    expectNoErrorLines();
}

// The laboratory's shelf speeds, colour count and sample totals set to values it cannot play with:
// each keeps its default with a line naming the key and the value (totals of 0 play: one sample),
// and both stages are still won by pouring.
TEST_F(BloodTypingGalleryTest, NumbersItCannotPlayWithKeepTheirDefaultsAndBothStagesAreWon) {
    const std::string file = "_Locations/Puzzles/BloodTyping/room.ini";
    struct Key {
        std::string key, demo, section;
    };
    const std::vector<Key> keys = {{"Speed", "20", "SHELF1"},   {"Speed", "25", "SHELF2"},
                                   {"Speed", "30", "SHELF3"},   {"Bottles", "8", "SHELF1"},
                                   {"Bottles", "10", "SHELF2"}, {"Bottles", "12", "SHELF3"},
                                   {"BottleView", "5", "Settings"}, {"Count", "4", "ColorSet"},
                                   {"TotalCombo", "3", "Settings"}, {"TotalCombo2Part", "2", "Settings"}};
    for (const char* value : {"0", "-10", "nan", "inf", "2147483647", "abc"}) {
        SCOPED_TRACE(value);
        log.clear();
        copyGalleryRoom("BloodTyping");
        // Totals of 0 ask for one sample; a shelf of 0 bottles is none, the others stay.
        const bool zero = std::string(value) == "0";
        const auto set = [&](const Key& k) { return !(zero && k.key == "Bottles" && k.demo != "8"); };
        for (const Key& k : keys) {
            if (set(k)) changeSetting(file, k.key + "=" + k.demo, k.key + "=" + value);
        }
        CBloodTyping& room = open("BloodTyping", false);
        for (const Key& k : keys) {
            if (!set(k) || (zero && (k.key.rfind("TotalCombo", 0) == 0 || k.key == "Bottles"))) continue;
            const std::string line = "Room 'BloodTyping', section [" + k.section + "] key '" + k.key + "' = '" + value +
                                     "' kept its default";
            EXPECT_NE(log.find(line), std::string::npos) << line;
        }
        placeSample(room);
        pourSamples(room, true);
        startStageTwo(room);
        if (HasFatalFailure()) return;
        playStage(room, Play::Pouring);
        expectEnded(room);
    }
}

TEST_F(BloodTypingGalleryTest, OneStageRoomPlaysByHintsAndSolve) {
    CBloodTyping& room = open("BloodTypingInv3");
    EXPECT_EQ(countIn(log, "BloodTyping. Room 'BloodTypingInv3'"), 0u) << log;
    EXPECT_TRUE(room.IsVariant());
    placeSample(room);
    for (int guard = 0; guard < 40 && !room.IsFinished(); ++guard) hint(room);
    EXPECT_TRUE(item(room, "FINISH_PUZZLE_INV3")->IsVisible());
    restart(room);
    solve(room);
    EXPECT_TRUE(room.IsFinished());
    EXPECT_FALSE(solveShown());
    expectNoErrorLines();
}

// The runs the tests above leave out: the two-stage room by a hint for every sample and by Solve
// with a bottle held, the one-stage room by pouring.
TEST_F(BloodTypingGalleryTest, EachRoomPlaysToItsEndByPouringByHintsAndBySolve) {
    struct Case {
        const char* room;
        Play how;
    };
    for (const Case& c : {Case{"BloodTyping", Play::Hints}, Case{"BloodTyping", Play::Solve},
                          Case{"BloodTypingInv3", Play::Pouring}}) {
        SCOPED_TRACE(std::string(c.room) + " " + std::to_string(static_cast<int>(c.how)));
        log.clear();
        CBloodTyping& room = open(c.room);
        if (c.how == Play::Solve) {
            placeSample(room);
            takeSampleBottle(room);
            solve(room);
        } else {
            playStage(room, c.how);
            if (!room.IsVariant()) {
                startStageTwo(room);
                playStage(room, c.how);
            }
        }
        expectEnded(room);
        expectNoErrorLines();
    }
}

// Saved with a wrong drop in the air, a bottle held and the conveyor easing to its faster speed:
// all of it comes back, the drop lands and is judged, and play goes on to the end.
TEST_F(BloodTypingGalleryTest, SavedMidPourAndPlayedOnToTheEnd) {
    CBloodTyping& room = open("BloodTyping");
    placeSample(room);
    takeSampleBottle(room);
    pour(room, room.GetDropsNeeded());  // the sample done: the shelves' target speeds rise
    ASSERT_FLOAT_EQ(room.GetSamplesDone(), 1.0f);
    ASSERT_TRUE(room.IsHolding());
    ASSERT_NE(room.GetHeldBottle().Text(), room.GetSampleText());
    const auto [gx, gy] = middle(room.GetBottleDropZone());
    frame(room, gx, gy);
    room.RenderCursorItem();
    ASSERT_TRUE(room.IsPouring());
    press(room, gx, gy);
    ASSERT_EQ(room.GetDrops().size(), 1u);
    bool easing = false;
    for (const auto& shelf : room.GetShelves()) easing = easing || shelf->speed < shelf->targetSpeed;
    ASSERT_TRUE(easing);
    ASSERT_TRUE(playing(room.GetLoopSound()));

    struct Shelf {
        float speed, targetSpeed;
        std::vector<std::u16string> texts;
        std::vector<float> positions;
        bool operator==(const Shelf&) const = default;
    };
    const auto shelvesOf = [](const CBloodTyping& r) {
        std::vector<Shelf> out;
        for (const auto& shelf : r.GetShelves()) {
            Shelf s{shelf->speed, shelf->targetSpeed, {}, {}};
            for (const auto& b : shelf->bottles) {
                s.texts.push_back(b.Text());
                s.positions.push_back(b.position);
            }
            out.push_back(std::move(s));
        }
        return out;
    };
    const std::vector<Shelf> shelves = shelvesOf(room);
    const std::u16string held = room.GetHeldBottle().Text(), sample = room.GetSampleText();
    const float total = room.GetSampleTotal();
    const int32_t needed = room.GetDropsNeeded();

    CBloodTyping& loaded = expectSaveRoundTrip<CBloodTyping>();
    EXPECT_TRUE(shelvesOf(loaded) == shelves);
    EXPECT_TRUE(loaded.IsHolding());
    EXPECT_EQ(loaded.GetHeldBottle().Text(), held);
    EXPECT_EQ(loaded.GetCursorItem(), loaded.GetHeldBottle().item);
    EXPECT_FALSE(loaded.GetHeldBottle().item->IsVisible());
    EXPECT_EQ(loaded.GetSampleText(), sample);
    EXPECT_TRUE(playing(loaded.GetLoopSound())) << "the conveyor loop comes back";
    ASSERT_EQ(loaded.GetDrops().size(), 1u);
    loaded.Enter(nullptr);
    ASSERT_TRUE(until(loaded, [&] { return loaded.GetDrops().empty(); }));
    EXPECT_FLOAT_EQ(loaded.GetSampleTotal(), total + 1.0f) << "judged a wrong drop";
    EXPECT_EQ(loaded.GetDropsNeeded(), needed);
    EXPECT_EQ(loaded.GetSampleText(), sample);
    EXPECT_EQ(loaded.GetDropsFalling(), 0);

    pourSamples(loaded, true);
    startStageTwo(loaded);
    playStage(loaded, Play::Pouring);
    expectEnded(loaded);
    expectNoErrorLines();
}

// ---- in the investigation: the first analysis done, the case's event starts the second

class BloodTypingInCase : public invtest::PuzzlePlayTest {
protected:
    static constexpr const char* kLab = "BloodTyping";
    // The demo's laboratory beside the case's office, with its pictures, tones and the demo's
    // event that starts the second analysis.
    CBloodTyping& laboratory() {
        PuzzleFiles files;
        files.objects = demoFile("Language/English/_Locations/Puzzles/BloodTyping/objects.ini");
        files.items = demoFile("_Investigations/Demo/BloodTyping/items_ext.ini");
        files.roomExt = demoFile("_Investigations/Demo/BloodTyping/room_ext.ini");
        files.texts = demoFile("Language/English/_Locations/Puzzles/BloodTyping/room.txt");
        files.personage = demoFile("_Investigations/Demo/BloodTyping/Detective.ai");
        // As the case adds a puzzle room beside its office, with the room's own pictures and tones.
        writeRecords();
        namespace fs = std::filesystem;
        const fs::path demo = fs::path(ZENTHA_TEST_DATA) / ".." / ".." / "demo" / "GameData";
        const std::string data = root + "_Locations/Puzzles/BloodTyping/";
        const std::string inv = root + "_Investigations/" + invtest::kCase + "/";
        const auto copy = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        fs::create_directories(data);
        fs::copy(demo / "_Locations/Puzzles/BloodTyping", data, copy);
        writeText(root + "Language/English/_Locations/Puzzles/BloodTyping/objects.ini", files.objects);
        writeText(root + "Language/English/_Locations/Puzzles/BloodTyping/room.txt", files.texts);
        writeText(inv + "BloodTyping/items_ext.ini", files.items);
        writeText(inv + "BloodTyping/room_ext.ini", files.roomExt);
        writeText(inv + "BloodTyping/Detective.ai", files.personage);
        const auto append = [](const std::string& path, const std::string& text) {
            std::ofstream(path, std::ios::app | std::ios::binary) << text;
        };
        append(root + "_Locations/Rooms/office/items.ini", "\n[PUZZLE]\nClass = ZoomRoom\nObject = puzzle\nUseRoom = BloodTyping\n");
        append(root + "Language/English/_Locations/Rooms/office/objects.ini",
               "\n[puzzle]\nClass = object\nX = 600\nY = 500\nWidth = 40\nHeight = 40\n");
        append(inv + "office/Detective.ai", "\n[PUZZLE]\nUseTo = ONESELF\n");
        append(inv + "_rooms.list", "BloodTyping\n");
        file_forgetDiskCache();
        addCommonRooms();
        loadInvestigation();
        start();
        ui.message.Close();
        EXPECT_EQ(investigation.GetState(), CInvestigation::STATE_PLAY) << log;
        CBloodTyping& room = dynamic_cast<CBloodTyping&>(*this->room(kLab));
        std::string events = demoFile("_Investigations/Demo/_events.ini");
        const std::size_t at = events.find("[EventForItem]\nEventName=BloodTypingStage2");
        EXPECT_NE(at, std::string::npos);
        addEvents(events.substr(at));
        return room;
    }
    static std::pair<int, int> centreOf(const CSpyItem* it) {
        const aVector2 p = it->GetPos();
        return {static_cast<int>(p.x) + static_cast<int>(it->GetWidth()) / 2,
                static_cast<int>(p.y) + static_cast<int>(it->GetHeight()) / 2};
    }
    // The pointer at the point, the frame drawn (a held bottle tilts over the glass), a click.
    void press(CBloodTyping& room, int x, int y) {
        moveTo(x, y);
        frame();
        room.RenderCursorItem();
        click(x, y);
    }
    void placeSample(CBloodTyping& room) {
        const auto [px, py] = centreOf(room.GetItem("PIPETKA"));
        press(room, px, py);
        ASSERT_EQ(room.GetCursorItem(), room.GetItem("PIPETKA_CUR")) << log;
        const auto [dx, dy] = centreOf(room.GetItem("PETRA"));
        press(room, dx, dy);
        ASSERT_TRUE(room.IsPipetteFilled()) << log;
        const aRect& glass = room.GetPipDropZone();
        press(room, glass.x + glass.width / 2, glass.y + glass.height / 2);
        ASSERT_TRUE(room.IsSamplePlaced());
        for (int f = 0; f < 300 && (room.GetSampleText().empty() || room.GetCursorItem() != nullptr); ++f) frame();
        ASSERT_FALSE(room.GetSampleText().empty());
    }
    // Each named sample's bottle taken as it comes into reach and poured drop by drop.
    void pourStage(CBloodTyping& room, const char* end) {
        const aRect area = room.GetShelfArea();
        for (int guard = 0; guard < 80 && !room.GetItem(end)->IsVisible(); ++guard) {
            if (!(room.IsHolding() && room.GetHeldBottle().Text() == room.GetSampleText())) {
                const CSpyItem* bottle = nullptr;
                for (int f = 0; f < 3000 && bottle == nullptr; ++f) {
                    for (const auto& shelf : room.GetShelves()) {
                        for (const auto& b : shelf->bottles) {
                            const float x = b.item->GetPos().x;
                            if (b.Text() == room.GetSampleText() && b.item->IsVisible() && x > area.x + 20 &&
                                x + b.item->GetWidth() < area.x + area.width - 20) {
                                bottle = b.item;
                            }
                        }
                    }
                    if (bottle == nullptr) frame();
                }
                ASSERT_NE(bottle, nullptr) << "the sample's bottle never came into reach";
                const auto [x, y] = centreOf(bottle);
                press(room, x, y);
                ASSERT_TRUE(room.IsHolding());
                ASSERT_TRUE(room.GetHeldBottle().Text() == room.GetSampleText());
            }
            const aRect& glass = room.GetBottleDropZone();
            press(room, glass.x + glass.width / 2, glass.y + glass.height / 2);
            for (int f = 0; f < 300 && !room.GetDrops().empty(); ++f) frame();
        }
        ASSERT_TRUE(room.GetItem(end)->IsVisible()) << room.GetSamplesDone() << " of " << room.GetSampleTotal() << " pouring "
                                                    << room.IsPouring() << " holding " << room.IsHolding() << " drops "
                                                    << room.GetDrops().size() << " state " << investigation.GetState();
    }
};

// Played from the pipette: the first analysis done shows its plate, and the case's event (Quenna's
// request) starts the second one, which is played to its end in turn.
TEST_F(BloodTypingInCase, TheFirstAnalysisDoneStartsTheSecondThroughTheCasesEvent) {
    CBloodTyping& room = laboratory();
    enterPuzzle(kLab);
    placeSample(room);
    pourStage(room, "FINISH_STAGE1");
    ASSERT_EQ(room.GetStage(), 0);
    EXPECT_FALSE(room.GetItem("START_STAGE2")->IsVisible());
    for (int f = 0; f < 100 && investigation.GetState() != CInvestigation::STATE_EVENT_FOR_ITEM; ++f) frame();
    ASSERT_EQ(investigation.GetState(), CInvestigation::STATE_EVENT_FOR_ITEM) << "Quenna's request";
    ASSERT_TRUE(ui.eventForItem.IsVisible());
    EXPECT_EQ(room.GetStage(), 0) << "the second analysis waits for the request to be read";
    ui.eventForItem.SetState(3);  // its Continue
    for (int f = 0; f < 20 && room.GetStage() == 0; ++f) frame();
    EXPECT_TRUE(room.GetItem("START_STAGE2")->IsVisible());
    ASSERT_EQ(room.GetStage(), 1);
    placeSample(room);
    pourStage(room, "FINISH_STAGE2");
    EXPECT_TRUE(room.IsFinished());
    EXPECT_FALSE(solveShown());
}

}  // namespace
