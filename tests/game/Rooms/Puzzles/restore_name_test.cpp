// The name restoration room: letters and settings, brush stamps and strokes, the two letter tests,
// the tools and their sounds, hints, Solve and the win, the save block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../puzzle_fixture.h"
#include "settings_text.h"
#include "Personages/CInventory.h"
#include "Personages/CPersonage.h"
#include "Rooms/Puzzles/RestoreName.h"
#include "gallery_in_case.h"
#include "puzzle_play_fixture.h"
#include "items/CSpyItem.h"
#include "util/a_random.h"
#include "value_swap.h"

namespace {

using namespace roomtest;

constexpr const char* kRoomName = "Restore";
constexpr float kFrame = 1.0f / 60.0f;

// One letter of the test room: its mask is an 80 x 100 picture at (x, y) whose opaque part is the
// bar of columns 14 to 65 (wide enough for the 36 x 36 marker and its jitter); control points are
// 4 x 4 items at room points.
struct LetterSpec {
    unsigned number;
    int x, y;
    std::vector<std::pair<int, int>> points;
    bool mask = true;
};

const std::vector<LetterSpec> kLetters = {
    {0, 20, 20, {{52, 50}, {52, 100}}},
    {1, 120, 20, {{152, 50}, {152, 75}, {152, 100}}},
    {3, 220, 20, {{252, 50}, {252, 100}}},
};

class RestoreNameTest : public PuzzleTest {
protected:
    struct Options {
        std::vector<LetterSpec> letters = kLetters;
        std::string colour = "FF102030";
        std::string saturation = "5";
        std::string border = "1", threshold = "40", pause = "0.2";
        std::string maskFormat = "8888 8888";
        int background = 0;  // a background of this size squared instead of 400 x 300
        std::string roomKeys;  // more keys of the section "Room"
        std::string longSound;  // a sound of five seconds in the room's list
    };

    CRestoreName& restore(const Options& o) {
        watch = SoundWatch{};
        std::string objects, items, images = "background.png 8888 8888\n";
        const std::string img = root + "_Locations/Puzzles/" + kRoomName + "/Images/";
        const auto image = [&](const std::string& name, const fixtures::Picture& p, const std::string& format = "8888 8888") {
            writeBytes(img + name + ".png", fixtures::pngRGBA(p));
            images += name + ".png " + format + "\n";
        };
        const auto item = [&](const std::string& name, const std::string& pic, int x, int y, bool quest = false) {
            std::string object = "o_" + name;
            objects += "[" + object + "]\nClass = image\nImage = " + pic + "\nX = " + std::to_string(x) + "\nY = " +
                       std::to_string(y) + "\n";
            items += "[" + name + "]\nObject = " + object + "\n" + (quest ? "IsQuestItem = Inventory\n" : "");
        };
        image("marker", box(36, 36, 0, 0, 36, 36));
        image("eraser", round(36));
        image("mask", box(80, 100, 14, 0, 66, 100), o.maskFormat);
        image("letter", box(80, 100, 14, 0, 66, 100));
        image("dot", box(4, 4, 0, 0, 4, 4));
        image("name", box(300, 30, 0, 0, 300, 30));
        for (const LetterSpec& l : o.letters) {
            const std::string n = "LET_" + std::to_string(l.number);
            item(n, "letter", l.x, l.y);
            if (l.mask) item(n + "_MASK", "mask", l.x, l.y);
            for (std::size_t j = 0; j < l.points.size(); ++j) {
                item(n + "_PT_" + std::to_string(j), "dot", l.points[j].first, l.points[j].second);
            }
        }
        item("BROKEN", "name", 20, 240);
        item("ENTIRE", "name", 20, 240);
        item("MARKER", "dot", 360, 10, true);
        item("ERASER", "dot", 370, 10, true);
        item("PEN", "dot", 380, 10, true);
        const std::string ini = "[Room]\nClass = RestoreName\n" + o.roomKeys + "[RestoreName]\nMarkerItem = MARKER\nEraserItem = ERASER\n"
                                "MarkerDrawTexture = marker\nEraserDrawTexture = eraser\nMarkerColor = " +
                                o.colour + "\nMarkerSaturation = " + o.saturation +
                                "\nExtPixelsOnCheckMask = " + o.border + "\nSkipAlphaInMaskCheck = " + o.threshold +
                                "\nBrokenItem = BROKEN\nEntireItem = ENTIRE\n[Sounds]\nMarkerSound = marker_draw\n"
                                "EraserSound = eraser_draw\nSymRestoredSound = letter_done\nPauseToStopDrawSound = " + o.pause + "\n";
        writePuzzleRoom(kRoomName, ini, objects, items);
        if (o.background > 0) writeBytes(img + "background.png", fixtures::pngRGBA(box(o.background, o.background, 0, 0, 1, 1)));
        writeText(img + "_images.list", images);
        sounds(kRoomName, {"marker_draw", "eraser_draw", "letter_done"});
        if (!o.longSound.empty()) {
            const std::string d = root + "_Locations/Puzzles/" + kRoomName + "/Sounds/";
            writeBytes(d + o.longSound + ".wav", soundtest::wavSilence(5.0));
            std::ofstream(d + "_sounds.list", std::ios::app) << o.longSound << ".wav 1\n";
            file_forgetDiskCache();
        }
        panel();
        CRestoreName& room = addPuzzle<CRestoreName>(kRoomName);
        for (const char* s : {"marker_draw", "eraser_draw", "letter_done"}) watch.add(s, room.GetSound(s));
        ui.panel.pSolveBtnPanel->SetVisible(true);
        return room;
    }
    CRestoreName& restore() { return restore(Options{}); }

    // A disc of the size in a transparent square.
    static fixtures::Picture round(int size) {
        fixtures::Picture p{size, size, {}};
        const float r = static_cast<float>(size) / 2.0f;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - r, dy = static_cast<float>(y) + 0.5f - r;
                p.argb.push_back(dx * dx + dy * dy <= r * r ? 0xFFFFFFFFu : 0u);
            }
        }
        return p;
    }

    // ---- the mouse: every frame moves the cursor by the difference (the input server's delta)
    int32_t move(CRoomBase& room, int x, int y, bool down, float dt = kFrame) {
        source.next.dx = x - source.cursorX;
        source.next.dy = y - source.cursorY;
        return frame(room, x, y, down, dt);
    }
    // Pressed at the first room point, moved through the others in steps of `stride` pixels at most,
    // released at `release` (the last point when null). The press comes with the move onto the
    // first point, or (`pressStill`) as a player makes it: the mouse brought there, then pressed.
    void stroke(CRoomBase& room, const std::vector<std::pair<int, int>>& points, const std::pair<int, int>* release = nullptr,
                int stride = 4, bool pressStill = false) {
        auto [x, y] = at(room, static_cast<float>(points[0].first), static_cast<float>(points[0].second));
        if (pressStill) move(room, x, y, false);
        move(room, x, y, true);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const auto [tx, ty] = at(room, static_cast<float>(points[i].first), static_cast<float>(points[i].second));
            const int n = std::max(1, std::max(std::abs(tx - x), std::abs(ty - y)) / stride);
            const int fx = x, fy = y;
            for (int k = 1; k <= n; ++k) move(room, fx + (tx - fx) * k / n, fy + (ty - fy) * k / n, true);
            x = tx;
            y = ty;
        }
        if (release != nullptr) {
            const auto r = at(room, static_cast<float>(release->first), static_cast<float>(release->second));
            move(room, r.first, r.second, false);
        } else {
            move(room, x, y, false);
        }
    }
    // The tool taken out of the inventory onto the cursor, as the investigation hands it over.
    void take(CRestoreName& room, const std::string& tool) {
        if (room.GetCursorItem() != nullptr) room.SetCursorItem(nullptr, nullptr, nullptr);
        CSpyItem* item = room.GetItem(tool);
        CInventory& inventory = personages.GetCurrentPersonage()->GetInventory();
        if (!inventory.HasItem(tool)) hero().carry(item);
        room.SetCursorItem(inventory.RemoveItem(tool), nullptr, nullptr);
        ASSERT_EQ(room.GetCursorItem(), item);
    }

    // ---- the canvas's pixels (its CPU copy)
    static uint32_t alphaAt(CRestoreName& room, int x, int y) { return room.GetDrawer().GetLayer().GetPixel(x, y) >> 24; }
    static uint32_t pixelAt(CRestoreName& room, int x, int y) { return room.GetDrawer().GetLayer().GetPixel(x, y); }
    static void paint(aImage& canvas, int x, int y, int w, int h, uint32_t alpha) {
        aImage::LockInfo info;
        aRect r;
        r.Set(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h));
        ASSERT_TRUE(canvas.Lock(info, &r, false));
        for (int j = 0; j < h; ++j) {
            // Alpha 0 is a cleared pixel, as the eraser leaves it.
        for (int i = 0; i < w; ++i) info.SetColorAt(i, j, alpha == 0 ? 0u : alpha << 24 | 0x102030u);
        }
        canvas.Unlock();
    }
    static uint64_t alphaSum(CRestoreName& room) {
        uint64_t sum = 0;
        const aImage& c = room.GetDrawer().GetLayer();
        for (int y = 0; y < c.GetHeight(); ++y) {
            for (int x = 0; x < c.GetWidth(); ++x) sum += c.GetPixel(x, y) >> 24;
        }
        return sum;
    }
    static bool restored(CRestoreName& room, unsigned number) {
        return room.GetItem("LET_" + std::to_string(number))->IsVisible();
    }
    // The stroke down a letter's bar: the brush's top left runs from (22, 6) to (22, 58) of the mask,
    // so the 36 x 36 brush and its jitter stay on the bar and pass over every control point.
    static std::vector<std::pair<int, int>> barLine(const LetterSpec& l) { return {{l.x + 22, l.y + 6}, {l.x + 22, l.y + 58}}; }
};

// ---- set-up

TEST_F(RestoreNameTest, LettersSettingsAndCanvasAreSetUp) {
    Options o;
    o.letters.push_back({4, 20, 150, {{52, 160}, {52, 200}}, false});  // no mask
    o.letters.push_back({5, 120, 150, {{152, 160}}});                   // one point
    o.letters.push_back({6, 220, 150, {{252, 160}, {297, 200}}});       // the second point sticks out
    CRestoreName& room = restore(o);
    std::vector<unsigned> numbers;
    for (const auto& l : room.GetLetters()) numbers.push_back(l.GetNumber());
    EXPECT_EQ(numbers, (std::vector<unsigned>{0, 1, 3, 6}));
    EXPECT_EQ(room.GetLetters()[1].GetPoints().size(), 3u);
    EXPECT_NE(log.find("CRestoreLetter::Create(). Point item 'LET_6_PT_1' stand out of mask!"), std::string::npos) << log;
    EXPECT_EQ(log.find("LET_6_PT_0' stand out"), std::string::npos);
    EXPECT_EQ(room.GetDrawer().GetLayer().GetWidth(), 400);
    EXPECT_EQ(room.GetDrawer().GetLayer().GetHeight(), 300);
    EXPECT_EQ(room.GetMarkerColour(), 0xFF102030u);
    EXPECT_EQ(room.GetMaskBorder(), 1);
    EXPECT_EQ(room.GetMaskThreshold(), 40);
    // Reset: the broken name shows, the letters and their parts are hidden, the canvas is clear.
    EXPECT_TRUE(room.GetBrokenItem()->IsVisible());
    EXPECT_FALSE(room.GetEntireItem()->IsVisible());
    for (const auto& l : room.GetLetters()) {
        EXPECT_FALSE(l.GetLetter()->IsVisible());
        EXPECT_FALSE(l.GetMask()->IsVisible());
    }
    EXPECT_EQ(alphaSum(room), 0u);
    EXPECT_TRUE(room.GetPropertys().canSolve);
}

// A colour that is no hexadecimal number keeps the default colour; a saturation, border, threshold
// or pause the room cannot play with keeps its default with one line naming the room, the section,
// the key and the value.
TEST_F(RestoreNameTest, ColourAndNumbersThatDoNotParseKeepTheirDefaults) {
    const struct {
        const char* colour;
        const char* saturation;
        uint32_t expectColour;
        float expectSaturation;
        bool logged;
    } rows[] = {
        {"ff00ff00", "2.5", 0xFF00FF00u, 2.5f, false},
        {"0x80102030", "7", 0x80102030u, 7.0f, false},
        {"navy", "5 per second", 0xFF0000FFu, 5.0f, true},
        // A colour given no value is the settings' default colour, told by the shared reader.
        {"", "nan", 0xFF1E2C78u, 5.0f, true},
        {"ff00ff00", "0", 0xFF00FF00u, 5.0f, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.colour) + " / " + r.saturation);
        log.clear();
        rooms.ClearRooms();
        Options o;
        o.colour = r.colour;
        o.saturation = r.saturation;
        CRestoreName& room = restore(o);
        EXPECT_EQ(room.GetMarkerColour(), r.expectColour);
        EXPECT_EQ(room.GetMarkerSaturation(), r.expectSaturation);
        const std::string line =
            std::string("Room 'Restore', section [RestoreName] key 'MarkerSaturation' = '") + r.saturation + "' kept its default 5";
        EXPECT_EQ(log.find(line) != std::string::npos, r.logged) << log;
    }
    const struct {
        std::string Options::*field;
        const char* section;
        const char* key;
        const char* value;
    } numbers[] = {
        {&Options::border, "RestoreName", "ExtPixelsOnCheckMask", "-1"},
        {&Options::border, "RestoreName", "ExtPixelsOnCheckMask", "500"},
        {&Options::threshold, "RestoreName", "SkipAlphaInMaskCheck", "-1"},
        {&Options::threshold, "RestoreName", "SkipAlphaInMaskCheck", "x"},
        {&Options::pause, "Sounds", "PauseToStopDrawSound", "-1"},
        {&Options::pause, "Sounds", "PauseToStopDrawSound", "nan"},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(std::string(n.key) + " = " + n.value);
        log.clear();
        rooms.ClearRooms();
        Options o;
        o.*n.field = n.value;
        CRestoreName& room = restore(o);
        EXPECT_NE(log.find(std::string("Room 'Restore', section [") + n.section + "] key '" + n.key + "' = '" +
                           n.value + "' kept its default "),
                  std::string::npos) << log;
        EXPECT_EQ(room.GetMaskBorder(), 1);
        EXPECT_EQ(room.GetMaskThreshold(), n.field == &Options::threshold ? 0 : 40);
    }
}

// A name the room cannot use (given empty, naming nothing, an item of another room where the room
// looks up its own) is told in exactly one line and the room plays on its default or without it.
TEST_F(RestoreNameTest, NamesOfNothingAreToldOnceAndTheRoomPlaysOn) {
    const struct {
        const char* section;
        const char* key;
        const char* value;
        const char* tail;
    } rows[] = {
        {"RestoreName", "MarkerItem", "PENCIL", "names no item: the room plays on its default 'MARKER'"},
        {"RestoreName", "EraserItem", "", "has no value for key 'EraserItem': the room plays on its default 'ERASER'"},
        {"RestoreName", "BrokenItem", "Other:BROKEN", "names no item of the room: the room plays without it"},
        {"RestoreName", "EntireItem", "NONE", "names no item of the room: the room plays without it"},
        {"RestoreName", "MarkerDrawTexture", "no_brush", "names no picture: the room plays without it"},
        {"RestoreName", "MarkerColor", "0xZZ", "kept its default FF0000FF"},
        {"Sounds", "MarkerSound", "no_sound", "names no sound: the room plays on its default 'marker_draw'"},
        {"Sounds", "SymRestoredSound", "", "has no value for key 'SymRestoredSound': the room plays without it"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.key) + " = " + r.value);
        log.clear();
        rooms.ClearRooms();
        CRestoreName* room = nullptr;
        {
            ValueSwap swap(r.section, r.key, r.value);
            room = &restore();
        }
        EXPECT_EQ(countIn(log, "RestoreName. Room 'Restore'"), 1u) << log;
        EXPECT_NE(log.find(std::string("section [") + r.section + "] "), std::string::npos) << log;
        EXPECT_NE(log.find(r.tail), std::string::npos) << log;
        EXPECT_EQ(log.find("Cannot find"), std::string::npos) << log;
        EXPECT_TRUE(room->GetPropertys().canSolve);
    }
}

// ---- stamps and strokes

TEST_F(RestoreNameTest, StampsFollowTheBrushTheCanvasAndTheTool) {
    CRestoreName& room = restore();
    CRestoreName::CDrawer& drawer = room.GetDrawer();
    // The jitter a stamp will draw: the offsets of the next two draws.
    const auto jitterOf = [](unsigned seed) {
        a_srand(seed);
        const auto off = [] { return static_cast<int>(-6.0 + a_rand() * 12.0 / A_RAND_MAX); };
        const int jx = off();
        const int jy = off();
        a_srand(seed);
        return std::pair<int, int>{jx, jy};
    };
    const struct Case {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"a fully opaque brush pixel gains 21 per stamp at 1/60 s and saturation 5, never above 255",
         [&] {
             take(room, "MARKER");
             drawer.Stamp(100, 100, kFrame);
             EXPECT_EQ(alphaAt(room, 118, 118), 21u);
             EXPECT_EQ(pixelAt(room, 118, 118) & 0xFFFFFFu, 0x102030u);
             drawer.Stamp(100, 100, kFrame);
             EXPECT_EQ(alphaAt(room, 118, 118), 42u);
             for (int i = 0; i < 20; ++i) drawer.Stamp(100, 100, kFrame);
             EXPECT_EQ(alphaAt(room, 118, 118), 255u);
         }},
        {"the painted amount is twice the alpha gained",
         [&] {
             take(room, "MARKER");
             for (int i = 0; i < 3; ++i) drawer.Stamp(50 + 7 * i, 60, kFrame);
             EXPECT_GT(alphaSum(room), 0u);
             EXPECT_EQ(drawer.GetPaintedAmount(), 2.0f * static_cast<float>(alphaSum(room)));
         }},
        {"the eraser clears the whole brush rectangle, transparent corners included",
         [&] {
             paint(drawer.GetLayer(), 80, 80, 80, 80, 200);
             take(room, "ERASER");
             const auto [jx, jy] = jitterOf(7);
             drawer.Stamp(100, 100, kFrame);
             const int x0 = 100 + jx, y0 = 100 + jy;
             EXPECT_EQ(alphaAt(room, x0, y0), 0u);
             EXPECT_EQ(alphaAt(room, x0 + 35, y0 + 35), 0u);
             EXPECT_EQ(alphaAt(room, x0 - 1, y0), 200u);
             EXPECT_EQ(alphaAt(room, x0 + 36, y0 + 35), 200u);
             EXPECT_EQ(alphaAt(room, x0, y0 + 36), 200u);
             EXPECT_EQ(alphaSum(room), 200u * (80 * 80 - 36 * 36));
         }},
        {"a stamp whose corner lies left of or above the canvas draws nothing",
         [&] {
             take(room, "MARKER");
             drawer.Stamp(-7, 100, kFrame);
             drawer.Stamp(100, -7, kFrame);
             EXPECT_EQ(alphaSum(room), 0u);
         }},
        {"rows below the canvas and columns right of it are cut",
         [&] {
             take(room, "MARKER");
             const auto [jx, jy] = jitterOf(3);
             drawer.Stamp(380, 290, kFrame);
             EXPECT_EQ(alphaSum(room), 21u * static_cast<uint64_t>((400 - (380 + jx)) * (300 - (290 + jy))));
         }},
        {"the first stamp of a stroke takes twice the time; a press without a move paints nothing",
         [&] {
             take(room, "MARKER");
             const auto [x, y] = at(room, 100, 100);
             move(room, x, y, false);
             move(room, x, y, true);
             EXPECT_EQ(alphaSum(room), 0u);
             EXPECT_FALSE(drawer.IsStroking());
             move(room, x + 1, y, true);
             EXPECT_EQ(alphaAt(room, 119, 118), 42u);
             EXPECT_TRUE(drawer.IsStroking());
         }},
        {"a move shorter than a step moves the stroke point only",
         [&] {
             take(room, "MARKER");
             const auto [x, y] = at(room, 100, 100);
             move(room, x - 1, y, true);
             const uint64_t first = alphaSum(room);
             move(room, x, y, true);  // 1 pixel; a step is 36 / 18 = 2 pixels
             EXPECT_EQ(alphaSum(room), first);
             EXPECT_EQ(drawer.GetStrokePoint().x, 100);
             move(room, x + 6, y, true);  // 6 pixels: stamps at 2 and 4 (and the last just before 6)
             EXPECT_GT(alphaSum(room), first);
             move(room, x + 6, y, false);
             EXPECT_FALSE(drawer.IsStroking());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        room.SetCursorItem(nullptr, nullptr, nullptr);
        room.Reset();
        PuzzleTest::place(room);
        room.Enter(nullptr);
        EXPECT_EQ(alphaSum(room), 0u);
        c.run();
    }
}

// ---- the letter tests

TEST_F(RestoreNameTest, LetterTestsReadTheMaskAndTheLine) {
    CRestoreName& room = restore();
    // Letter 0: the bar covers room columns 34 to 85 and rows 20 to 119; its points are the 4 x 4
    // squares at (52, 50) and (52, 100).
    const CRestoreName::CRestoreLetter& letter = room.GetLetters()[0];
    aImage& canvas = room.GetDrawer().GetLayer();
    const struct {
        const char* name;
        std::function<void()> paintIt;
        bool inside, traced;
    } rows[] = {
        {"a line along the bar", [&] { paint(canvas, 53, 31, 3, 72, 200); }, true, true},
        {"alpha 100 carries the path but starts nothing", [&] { paint(canvas, 53, 31, 3, 72, 100); }, true, false},
        {"alpha 100 with a start above 128",
         [&] {
             paint(canvas, 53, 31, 3, 72, 100);
             paint(canvas, 53, 51, 1, 1, 129);
         },
         true, true},
        {"alpha 128 at the start is not enough",
         [&] {
             paint(canvas, 53, 31, 3, 72, 100);
             paint(canvas, 53, 51, 1, 1, 128);
         },
         true, false},
        {"paint one pixel outside the mask's rectangle",
         [&] {
             paint(canvas, 53, 31, 3, 72, 200);
             paint(canvas, 19, 60, 1, 1, 41);
         },
         false, true},
        {"paint two pixels outside it is not looked at",
         [&] {
             paint(canvas, 53, 31, 3, 72, 200);
             paint(canvas, 18, 60, 1, 1, 255);
         },
         true, true},
        {"paint at the threshold beside the bar",
         [&] {
             paint(canvas, 53, 31, 3, 72, 200);
             paint(canvas, 25, 60, 1, 1, 40);
         },
         true, true},
        {"paint above the threshold beside the bar", [&] { paint(canvas, 25, 60, 1, 1, 41); }, false, false},
        {"a line that reaches the last point only at its top left corner", [&] { paint(canvas, 52, 31, 1, 70, 200); }, true, true},
        {"a line that ends a pixel short of the last point", [&] { paint(canvas, 53, 31, 1, 69, 200); }, true, false},
        {"a line broken by an erased gap, both points painted",
         [&] {
             paint(canvas, 53, 31, 3, 72, 200);
             paint(canvas, 34, 60, 52, 1, 0);
         },
         true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        room.GetDrawer().Clear();
        r.paintIt();
        EXPECT_EQ(letter.IsPaintInsideMask(canvas, 1, 40), r.inside);
        EXPECT_EQ(letter.IsTraced(canvas), r.traced);
    }
}

TEST_F(RestoreNameTest, APathRunsALongCorridorAndAnUnpaintedStartFails) {
    CRestoreName& room = restore();
    const CRestoreName::CRestoreLetter& letter = room.GetLetters()[0];
    aImage area;
    area.CreateEmpty(1010, 3);
    paint(area, 1, 1, 1005, 1, 60);  // row 0 and 2 are the grid's border anyway
    aImage::LockInfo info;
    ASSERT_TRUE(area.Lock(info, nullptr, true));
    aRect target;
    target.Set(999, 0, 4, 3);  // its centre (1001, 1) lies on the corridor
    aPointL start{1, 1};
    EXPECT_TRUE(letter.FindPathToControlPoint(info, target, start));
    EXPECT_EQ(start.x, 1001);
    EXPECT_EQ(start.y, 1);
    // A start that is not painted: logged, and the test fails instead of ending the game.
    aPointL unpainted{0, 0};
    EXPECT_FALSE(letter.FindPathToControlPoint(info, target, unpainted));
    EXPECT_NE(log.find("CRestoreName::CRestoreLetter::FindPathToControlPoint: paintAreaInMask.GetColorAt(point.x, point.y) "),
              std::string::npos)
        << log;
    area.Unlock();
}

TEST_F(RestoreNameTest, PicturesThatCannotBeReadFailTheTestWithoutACrash) {
    const struct {
        const char* name;
        Options options;
    } rows[] = {
        {"a 16-bit mask picture", [] { Options o; o.maskFormat = "4444 4444"; return o; }()},
        {"a mask past the canvas's right edge", [] { Options o; o.letters = {{0, 330, 20, {{362, 50}, {362, 100}}}}; return o; }()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        rooms.ClearRooms();
        log.clear();
        CRestoreName& room = restore(r.options);
        const CRestoreName::CRestoreLetter& letter = room.GetLetters()[0];
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(letter.IsPaintInsideMask(room.GetDrawer().GetLayer(), 1, 40));
        }
        std::size_t lines = 0;
        for (std::size_t p = log.find("letter 0:"); p != std::string::npos; p = log.find("letter 0:", p + 1)) ++lines;
        EXPECT_EQ(lines, 1u) << log;
    }
}

// ---- tools and strokes

TEST_F(RestoreNameTest, AStrokeEndingOverTheLetterRestoresTheFirstLetterThatPasses) {
    const LetterSpec first = kLetters[0];
    const struct {
        const char* name;
        std::vector<LetterSpec> letters;
        const LetterSpec* drawn;
        std::pair<int, int> release;  // room point
        std::vector<bool> restored;
    } rows[] = {
        {"released outside every mask", kLetters, &kLetters[0], {200, 250}, {false, false, false}},
        {"released over the letter", kLetters, &kLetters[0], {42, 64}, {true, false, false}},
        {"released over another letter", kLetters, &kLetters[0], {142, 64}, {false, false, false}},
        // Two letters on one place: both pass, the first is restored.
        {"two letters that both pass", {first, {1, 20, 20, {{52, 50}, {52, 100}}}}, &kLetters[0], {42, 64}, {true, false}},
        // The bar of the second lies further right: the stroke leaves the first's bar.
        {"the first of two fails", {first, {1, 60, 20, {{92, 50}, {92, 100}}}}, nullptr, {82, 64}, {false, true}},
    };
    const LetterSpec second{1, 60, 20, {{92, 50}, {92, 100}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        rooms.ClearRooms();
        Options o;
        o.letters = r.letters;
        CRestoreName& room = restore(o);
        take(room, "MARKER");
        watch.record.clear();
        stroke(room, barLine(r.drawn != nullptr ? *r.drawn : second), &r.release);
        ASSERT_EQ(room.GetLetters().size(), r.restored.size());
        for (std::size_t i = 0; i < r.restored.size(); ++i) EXPECT_EQ(restored(room, room.GetLetters()[i].GetNumber()), r.restored[i]) << i;
        const bool any = std::find(r.restored.begin(), r.restored.end(), true) != r.restored.end();
        EXPECT_EQ(std::count(watch.record.begin(), watch.record.end(), "start letter_done"), any ? 1 : 0);
        EXPECT_GT(alphaSum(room), 0u) << "the paint stays";
        if (any) {
            EXPECT_FALSE(room.GetLetters()[r.restored[0] ? 0 : 1].GetMask()->IsVisible());
        }
    }
}

TEST_F(RestoreNameTest, TheMarkerSoundStopsWhileTheMouseRestsAndStartsWhenItMoves) {
    CRestoreName& room = restore();
    take(room, "MARKER");
    const auto [x, y] = at(room, 150, 200);
    move(room, x - 5, y, false);
    watch.record.clear();
    move(room, x, y, true);
    EXPECT_EQ(watch.record, std::vector<std::string>{"start marker_draw"});
    // The pause is 0.2 s: twelve frames of 1/60 s.
    for (int f = 0; f < 11; ++f) move(room, x, y, true);
    EXPECT_EQ(watch.record, std::vector<std::string>{"start marker_draw"});
    move(room, x, y, true);
    move(room, x, y, true);
    EXPECT_EQ(watch.record, (std::vector<std::string>{"start marker_draw", "stop marker_draw"}));
    move(room, x + 8, y, true);
    EXPECT_EQ(watch.record, (std::vector<std::string>{"start marker_draw", "stop marker_draw", "start marker_draw"}));
    move(room, x + 8, y, false);
    move(room, x + 8, y, false);
    EXPECT_EQ(watch.record.back(), "stop marker_draw");
    // The eraser has its own sound.
    take(room, "ERASER");
    watch.record.clear();
    move(room, x, y, true);
    move(room, x + 4, y, true);
    EXPECT_EQ(watch.record, std::vector<std::string>{"start eraser_draw"});
}

// The room's entry sound plays on through the frames, with or without a stroke, and ends when the
// player leaves the room.
TEST_F(RestoreNameTest, TheEntrySoundEndsWhenTheRoomIsLeft) {
    Options o;
    o.roomKeys = "SoundOnEntry = welcome\n";
    o.longSound = "welcome";
    CRestoreName& room = restore(o);
    aSound* entry = room.GetEntrySound();
    ASSERT_NE(entry, nullptr) << log;
    ASSERT_TRUE(entry->isPlaying());
    take(room, "MARKER");
    const auto [x, y] = at(room, 150, 200);
    for (int f = 0; f < 20; ++f) move(room, x + f, y, f < 10);
    EXPECT_TRUE(entry->isPlaying()) << "a stroke and its end leave it playing";
    room.Leave();
    EXPECT_FALSE(entry->isPlaying());
}

TEST_F(RestoreNameTest, CrossingThePanelBreaksTheStroke) {
    const struct {
        const char* name;
        int detourY;  // screen row the mouse passes through between the two ends
        bool joined;
    } rows[] = {{"below the room, off the panel", 650, true}, {"over the panel", 710, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        rooms.ClearRooms();
        CRestoreName& room = restore();
        take(room, "MARKER");
        const auto a = at(room, 150, 150), b = at(room, 150, 250);
        move(room, a.first, a.second - 4, false);
        move(room, a.first, a.second, true);
        move(room, a.first, r.detourY, true);
        move(room, b.first, b.second, true);
        move(room, b.first, b.second, false);
        EXPECT_GT(alphaAt(room, 168, 168), 0u);
        EXPECT_GT(alphaAt(room, 168, 268), 0u);
        EXPECT_EQ(alphaAt(room, 168, 210) > 0, r.joined);
    }
}

TEST_F(RestoreNameTest, AnotherItemOnTheCursorIsRefusedAsTheBaseRoomDoes) {
    CRestoreName& room = restore();
    take(room, "PEN");
    const std::size_t signs = room.GetBadClickSigns().size();
    const auto [x, y] = at(room, 100, 250);  // over the broken name
    move(room, x, y, false);
    move(room, x, y, true);
    move(room, x + 10, y, true);
    move(room, x + 10, y, false);
    EXPECT_EQ(room.GetBadClickSigns().size(), signs + 1);
    EXPECT_EQ(room.GetCursorItem(), room.GetItem("PEN"));
    EXPECT_EQ(alphaSum(room), 0u);
}

// ---- hints, Solve and the win

TEST_F(RestoreNameTest, HintsRestoreLetterByLetterAndTheLastFinishesTheName) {
    CRestoreName& room = restore();
    hero().carry(room.GetItem("ERASER"));
    take(room, "MARKER");
    ui.panel.SetHintsCount(10);
    stroke(room, {{150, 200}, {200, 200}});
    rec->calls.clear();
    room.Render();
    const aVector2 pos = room.GetPos();
    const int drawnBefore = drawsAt(pos.x, pos.y, 0xFFFFFFFF);
    for (unsigned n : {0u, 1u}) {
        hint(room);
        EXPECT_TRUE(restored(room, n));
        EXPECT_FALSE(room.IsNameRestored());
        EXPECT_EQ(room.GetCursorItem(), room.GetItem("MARKER"));
    }
    EXPECT_FALSE(restored(room, 3));
    watch.record.clear();
    hint(room);
    frame(room, 0, 0);
    EXPECT_TRUE(restored(room, 3));
    EXPECT_TRUE(room.GetEntireItem()->IsVisible());
    EXPECT_FALSE(room.GetBrokenItem()->IsVisible());
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_FALSE(personages.GetCurrentPersonage()->GetInventory().HasItem("MARKER"));
    EXPECT_FALSE(personages.GetCurrentPersonage()->GetInventory().HasItem("ERASER"));
    EXPECT_FALSE(solveShown());
    EXPECT_FALSE(room.IsHintAvailable());
    EXPECT_EQ(ui.panel.GetHintsCount(), 7);
    for (int f = 0; f < 100; ++f) {
        frame(room, 0, 0);
        room.Render();
        ASSERT_FALSE(room.GetPropertys().canSolve) << f;
    }
    rec->calls.clear();
    room.Render();
    EXPECT_EQ(drawsAt(pos.x, pos.y, 0xFFFFFFFF), drawnBefore - 1) << "the canvas is no longer drawn";
    EXPECT_EQ(room.GetSolveCount(), 0);
    expectNoErrorLines();
}

TEST_F(RestoreNameTest, SolveShowsTheWholeNameAtOnce) {
    CRestoreName& room = restore();
    take(room, "ERASER");
    solve(room);
    EXPECT_TRUE(room.GetEntireItem()->IsVisible());
    EXPECT_FALSE(room.GetBrokenItem()->IsVisible());
    for (const auto& l : room.GetLetters()) EXPECT_FALSE(l.GetLetter()->IsVisible());
    EXPECT_EQ(room.GetCursorItem(), nullptr);
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(room.GetSolveCount(), 1);
    room.Render();
    EXPECT_FALSE(room.GetPropertys().canSolve);
    // A new start brings everything back.
    restart(room);
    EXPECT_TRUE(room.GetPropertys().canSolve);
    EXPECT_TRUE(room.GetBrokenItem()->IsVisible());
    EXPECT_FALSE(room.GetEntireItem()->IsVisible());
}

// ---- saves

TEST_F(RestoreNameTest, ASaveMidPaintingKeepsTheCanvasTheToolAndGoesOnToTheWin) {
    CRestoreName* room = &restore();
    hero().carry(room->GetItem("ERASER"));
    ui.panel.SetHintsCount(10);
    hint(*room);
    hint(*room);
    take(*room, "MARKER");
    stroke(*room, {{242, 26}, {242, 50}});
    take(*room, "ERASER");
    stroke(*room, {{150, 200}, {160, 200}});
    const uint64_t painted = alphaSum(*room);
    ASSERT_GT(painted, 0u);
    room = &expectSaveRoundTrip<CRestoreName>();
    watch = SoundWatch{};  // the sounds went with the old room
    EXPECT_EQ(alphaSum(*room), painted);
    EXPECT_EQ(pixelAt(*room, 260, 40) & 0xFFFFFFu, 0x102030u) << "the paint keeps the marker colour";
    EXPECT_TRUE(room->GetDrawer().IsEraser());
    EXPECT_EQ(room->GetDrawer().GetColour(), 0u);
    EXPECT_TRUE(restored(*room, 0));
    EXPECT_TRUE(restored(*room, 1));
    EXPECT_FALSE(restored(*room, 3));
    room->Enter(nullptr);
    take(*room, "MARKER");
    stroke(*room, barLine(kLetters[2]));
    EXPECT_TRUE(room->IsNameRestored());
    expectNoErrorLines();
}

// The block's drawer record from another canvas: x, y, w, h of its rectangle at bytes 21 to 28,
// then the alpha bytes from byte 42.
class RestoreNameBlockTest : public RestoreNameTest {
protected:
    static constexpr int kSide = 40;
    static constexpr std::size_t kBlock = 5 + 37 + kSide * kSide + 12;

    CRestoreName& small() {
        Options o;
        o.background = kSide;
        o.letters = {};
        return restore(o);
    }
    static std::vector<uint8_t> withCanvas(const std::vector<uint8_t>& record, int w, int h, uint8_t alpha) {
        const std::size_t base = record.size() - kBlock;
        std::vector<uint8_t> out(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(base + 42));
        out[base + 25] = static_cast<uint8_t>(w);
        out[base + 26] = static_cast<uint8_t>(w >> 8);
        out[base + 27] = static_cast<uint8_t>(h);
        out[base + 28] = static_cast<uint8_t>(h >> 8);
        out.insert(out.end(), static_cast<std::size_t>(w * h), alpha);
        out.insert(out.end(), record.end() - 12, record.end());
        return out;
    }
};

TEST_F(RestoreNameBlockTest, ARecordOfALargerOrSmallerCanvasFillsTheOverlap) {
    CRestoreName& room = small();
    const std::vector<uint8_t> record = recordOf(room);
    ASSERT_EQ(record.size() - kBlock, recordOf(room).size() - kBlock);
    for (const auto& size : {std::pair<int, int>{kSide + 10, kSide + 5}, std::pair<int, int>{kSide - 10, kSide - 5}}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        room.Reset();
        EXPECT_TRUE(loadRecord(room, withCanvas(record, size.first, size.second, 77)));
        EXPECT_EQ(room.GetDrawer().GetLayer().GetWidth(), kSide);
        EXPECT_EQ(room.GetDrawer().GetLayerRect().width, kSide);
        EXPECT_EQ(room.GetDrawer().GetLayerRect().height, kSide);
        EXPECT_EQ(pixelAt(room, 0, 0), 0x4D102030u);
        const bool covered = size.first > kSide;
        EXPECT_EQ(alphaAt(room, kSide - 1, kSide - 1), covered ? 77u : 0u);
        EXPECT_EQ(recordOf(room).size(), record.size()) << "saved again at the room's size";
    }
    expectNoErrorLines();
}

TEST_F(RestoreNameBlockTest, EveryCutOfTheBlockIsRefused) {
    CRestoreName& room = small();
    take(room, "MARKER");
    room.GetDrawer().Stamp(2, 2, kFrame);
    const std::vector<uint8_t> record = recordOf(room);
    const std::size_t base = record.size() - kBlock;
    for (std::size_t cut = base; cut < record.size(); ++cut) {
        log.clear();
        ASSERT_TRUE(loadRecord(room, std::vector<uint8_t>(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cut))));
        ASSERT_NE(log.find("CRestoreName::LoadSelf(). Room 'Restore', bad save block"), std::string::npos) << cut;
        ASSERT_EQ(alphaSum(room), 0u) << cut;
    }
    // Values out of range: an eraser mode of 2, a saturation that is not a number.
    for (const std::pair<std::size_t, uint8_t>& change : {std::pair<std::size_t, uint8_t>{0, 2}, {36, 0x7F}, {35, 0xC0}}) {
        std::vector<uint8_t> bad = record;
        bad[base + change.first] = change.second;
        if (change.first == 36) bad[base + 35] = 0xC0;
        log.clear();
        EXPECT_TRUE(loadRecord(room, bad));
        EXPECT_EQ(log.find("bad save block") != std::string::npos, change.first != 35) << change.first;
    }
    EXPECT_TRUE(loadRecord(room, record));
    EXPECT_EQ(recordOf(room), record);

    // Seeds of the puzzle record fuzzer: its first byte picks the room's row.
    if (const char* folder = std::getenv("ZENTHA_PUZZLE_SEEDS")) {
        const auto seed = [&](const char* name, const std::vector<uint8_t>& saved) {
            std::vector<uint8_t> bytes{33};
            bytes.insert(bytes.end(), saved.end() - static_cast<std::ptrdiff_t>(kBlock), saved.end());
            writeBytes(std::string(folder) + "/restore_name_" + name, bytes);
        };
        seed("painted", record);
        take(room, "ERASER");
        move(room, 10, 10, true);
        move(room, 14, 12, true);
        seed("eraser_stroking", recordOf(room));
    }
}

// ---- the gallery's room

class RestoreNameGalleryTest : public RestoreNameTest {
protected:
    // `without`: a section left out of the room's settings.
    CRestoreName& gallery(const char* without = nullptr) {
        rooms.ClearRooms();
        watch = SoundWatch{};
        copyGalleryRoom("RestoreName");
        if (without != nullptr) EXPECT_TRUE(dropSection(root + "_Locations/Puzzles/RestoreName/room.ini", without)) << without;
        // The tools lie in the gallery's hub; here they are two items of the room itself.
        std::ofstream(root + "lang/_Locations/Puzzles/RestoreName/objects.ini", std::ios::app)
            << "\n[marker]\nClass = object\nX = 0\nY = 0\nWidth = 4\nHeight = 4\n"
               "[eraser]\nClass = object\nX = 0\nY = 0\nWidth = 4\nHeight = 4\n";
        std::ofstream(root + "Inv1/RestoreName/items_ext.ini", std::ios::app)
            << "\n[MARKER]\nObject = marker\nIsQuestItem = Inventory\nVisible = 0\n"
               "[ERASER]\nObject = eraser\nIsQuestItem = Inventory\nVisible = 0\n";
        file_forgetDiskCache();
        panel();
        CRestoreName& room = addPuzzle<CRestoreName>("RestoreName");
        ui.panel.pSolveBtnPanel->SetVisible(true);
        hero().carry(room.GetItem("ERASER"));
        return room;
    }
    // The marker stroke through the letter's control points in order: the 18 x 18 brush's centre over
    // each point, released over the letter.
    void write(CRestoreName& room, const CRestoreName::CRestoreLetter& letter, bool pressStill = false) {
        std::vector<std::pair<int, int>> line;
        for (const CSpyItem* p : letter.GetPoints()) {
            const aVector2 at = p->GetStartPos();
            line.push_back({static_cast<int>(at.x + p->GetWidth() / 2.0f) - 9, static_cast<int>(at.y + p->GetHeight() / 2.0f) - 9});
        }
        stroke(room, line, nullptr, pressStill ? 8 : 4, pressStill);
    }
};

// The player brings the marker onto a letter's first corner, presses and only then moves: the line
// starts where the button went down, so every letter of the card counts, those whose first stroke
// runs away from the corner (the I down, the N up) among them.
TEST_F(RestoreNameGalleryTest, StrokesPressedOnTheFirstCornerBeforeMovingRestoreEveryLetter) {
    log.clear();
    CRestoreName& room = gallery();
    take(room, "MARKER");
    for (const CRestoreName::CRestoreLetter& letter : room.GetLetters()) {
        SCOPED_TRACE(letter.GetNumber());
        write(room, letter, true);
        EXPECT_TRUE(letter.GetLetter()->IsVisible());
    }
    EXPECT_TRUE(room.IsNameRestored());
    expectNoErrorLines();
}

// Without one of its sections the card says so once and is written whole all the same: with the
// room's own tools, brushes and names, and in silence.
TEST_F(RestoreNameGalleryTest, WithoutASectionTheNameIsWrittenWhole) {
    for (const char* section : {"RestoreName", "Sounds"}) {
        SCOPED_TRACE(section);
        log.clear();
        CRestoreName& room = gallery(section);
        const std::string line = std::string("RestoreName. Room 'RestoreName', no section [") + section +
                                 "]: the room plays on its defaults";
        EXPECT_EQ(countIn(log, line), 1u) << log;
        ASSERT_EQ(room.GetLetters().size(), 4u);
        take(room, "MARKER");
        for (const CRestoreName::CRestoreLetter& letter : room.GetLetters()) {
            SCOPED_TRACE(letter.GetNumber());
            write(room, letter, true);
            EXPECT_TRUE(letter.GetLetter()->IsVisible());
        }
        EXPECT_TRUE(room.IsNameRestored());
        ASSERT_NE(room.GetBrokenItem(), nullptr);
        EXPECT_FALSE(room.GetBrokenItem()->IsVisible());
        EXPECT_TRUE(room.GetItem("ENTIRE_NAME")->IsVisible());
        EXPECT_EQ(room.GetCursorItem(), nullptr);
        restart(room);
        EXPECT_EQ(countIn(log, line), 1u) << "logged again";
    }
}

// From the first entry to the whole name: by writing, by writing after erasing a slip, by hints and
// by Solve; and once saved and loaded halfway.
TEST_F(RestoreNameGalleryTest, TheNameIsRestoredByWritingHintsSolveAndAcrossASave) {
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        log.clear();
        CRestoreName* room = &gallery();
        ASSERT_EQ(room->GetState(), ROOM_ACTIVE) << log;
        ASSERT_EQ(room->GetLetters().size(), 4u);
        // The card's data loads without a line of its own: every point lies in its letter's mask.
        EXPECT_EQ(log.find("stand out of mask"), std::string::npos) << log;
        EXPECT_EQ(log.find("Room 'RestoreName'"), std::string::npos) << log;
        EXPECT_EQ(room->GetDrawer().GetLayer().GetWidth(), 520);
        if (run == 2) {
            ui.panel.SetHintsCount(10);
            for (int i = 0; i < 4; ++i) hint(*room);
        } else if (run == 3) {
            solve(*room);
        } else {
            take(*room, "MARKER");
            for (std::size_t i = 0; i < room->GetLetters().size(); ++i) {
                SCOPED_TRACE(i);
                const CRestoreName::CRestoreLetter& letter = room->GetLetters()[i];
                if (run == 1 && i == 1) {
                    // A slip beside the U, inside its rectangle: the letter does not count until it is erased.
                    const aRect m = letter.GetMaskRect();
                    const int x = m.x - static_cast<int>(room->GetPos().x) + 36, y = m.y - static_cast<int>(room->GetPos().y) + 30;
                    stroke(*room, {{x, y}, {x + 6, y + 6}});
                    write(*room, letter);
                    EXPECT_FALSE(letter.GetLetter()->IsVisible());
                    take(*room, "ERASER");
                    stroke(*room, {{x - 8, y - 8}, {x + 2, y + 2}});
                    take(*room, "MARKER");
                }
                if (run == 4 && i == 2) {
                    // Halfway through the I, the eraser on the cursor: saved, loaded, and on.
                    const CSpyItem* top = letter.GetPoints()[0];
                    const int x = static_cast<int>(top->GetStartPos().x + top->GetWidth() / 2.0f) - 9;
                    const int y = static_cast<int>(top->GetStartPos().y + top->GetHeight() / 2.0f) - 9;
                    stroke(*room, {{x, y}, {x, y + 30}});
                    EXPECT_FALSE(letter.GetLetter()->IsVisible());
                    take(*room, "ERASER");
                    const uint64_t painted = alphaSum(*room);
                    room = &expectSaveRoundTrip<CRestoreName>();
                    watch = SoundWatch{};
                    EXPECT_EQ(alphaSum(*room), painted);
                    EXPECT_TRUE(room->GetDrawer().IsEraser());
                    room->Enter(nullptr);
                    take(*room, "MARKER");
                }
                write(*room, room->GetLetters()[i]);
                EXPECT_TRUE(room->GetLetters()[i].GetLetter()->IsVisible()) << log;
            }
        }
        EXPECT_TRUE(room->IsNameRestored());
        EXPECT_FALSE(room->GetBrokenItem()->IsVisible());
        EXPECT_EQ(room->GetCursorItem(), nullptr);
        EXPECT_FALSE(solveShown());
        EXPECT_EQ(room->GetSolveCount(), run == 3 ? 1 : 0);
        expectNoErrorLines();
    }
}

// ---- in the investigation

class RestoreNameInCase : public invtest::PuzzlePlayTest {};

// Once the name is whole the room keeps its solve switch off: leaving and entering again shows no
// solve button, and the event score is not withheld.
TEST_F(RestoreNameInCase, AFinishedRoomShowsNoSolveButtonWhenEnteredAgain) {
    PuzzleFiles files;
    files.roomIni = "[Room]\nClass = RestoreName\n[RestoreName]\nBrokenItem = BROKEN\nEntireItem = ENTIRE\n";
    files.objects = "[broken]\nClass = object\nX = 10\nY = 10\nWidth = 100\nHeight = 20\n"
                    "[entire]\nClass = object\nX = 10\nY = 10\nWidth = 100\nHeight = 20\n";
    files.items = "[BROKEN]\nObject = broken\n[ENTIRE]\nObject = entire\n";
    auto& room = addPuzzleToCase<CRestoreName>("Restore", files);
    enterPuzzle("Restore");
    EXPECT_TRUE(solveShown());
    confirmSolve();
    EXPECT_TRUE(room.IsNameRestored());
    EXPECT_FALSE(solveShown());
    // Frames drawn as the game draws them.
    for (int f = 0; f < 10; ++f) {
        frame();
        room.Render();
    }
    back();
    enterPuzzle("Restore");
    for (int f = 0; f < 10; ++f) {
        frame();
        room.Render();
    }
    EXPECT_FALSE(solveShown());
    EXPECT_FALSE(room.GetPropertys().canSolve);
    EXPECT_EQ(room.GetSolveCount(), 1);
}

}  // namespace

// ---- the gallery's room in the investigation, its tools carried in

namespace {

// The gallery's name card in the investigation, its marker and eraser lying in office as they lie
// in the gallery's hub.
class RestoreNameCarried : public invtest::GalleryRoomInCase {
protected:
    CRestoreName& galleryCardInCase() { return openInCase<CRestoreName>("RestoreName", {"MARKER", "ERASER"}); }
    // The marker held through each control point of the letter in order (the 18 x 18 brush's
    // middle over each), in steps of a few pixels, released there.
    void writeLetter(CRestoreName& card, const CRestoreName::CRestoreLetter& letter) {
        const aVector2 origin = card.GetPos();
        std::vector<std::pair<int, int>> line;
        for (const CSpyItem* p : letter.GetPoints()) {
            const aVector2 at = p->GetStartPos();
            line.push_back({static_cast<int>(origin.x + at.x + p->GetWidth() / 2.0f) - 9,
                            static_cast<int>(origin.y + at.y + p->GetHeight() / 2.0f) - 9});
        }
        // Pressed while coming onto the first point, so that the stroke starts on it.
        mouseTo(line[0].first - 2, line[0].second, false);
        mouseTo(line[0].first, line[0].second, true);
        for (std::size_t i = 1; i < line.size(); ++i) {
            const auto [fx, fy] = line[i - 1];
            const auto [tx, ty] = line[i];
            const int steps = std::max(1, std::max(std::abs(tx - fx), std::abs(ty - fy)) / 4);
            for (int k = 1; k <= steps; ++k) mouseTo(fx + (tx - fx) * k / steps, fy + (ty - fy) * k / steps, true);
        }
        mouseTo(line.back().first, line.back().second, false);
    }
};

// Both tools picked in office reach the inventory; in the card the marker is taken from the strip
// and every letter written over by the mouse (a slip beside one taken away by the eraser, swapped
// for the marker on the strip), and the whole name takes both tools away.
TEST_F(RestoreNameCarried, ToolsPickedElsewhereAreTakenFromTheStripAndTheNameIsWrittenWhole) {
    CRestoreName& card = galleryCardInCase();
    pickInOffice("MARKER");
    pickInOffice("ERASER");
    enterPuzzle("RestoreName");
    ui.message.Close();  // the card's entry text read
    ASSERT_EQ(card.GetLetters().size(), 4u);
    takeFromStrip("MARKER");
    ASSERT_NE(card.GetCursorItem(), nullptr);
    ASSERT_TRUE(card.GetCursorItem()->IsNamed("MARKER"));
    EXPECT_FALSE(carried("MARKER"));
    const auto holding = [&](const char* tool) { return card.GetCursorItem() != nullptr && card.GetCursorItem()->IsNamed(tool); };
    for (std::size_t i = 0; i < card.GetLetters().size(); ++i) {
        const CRestoreName::CRestoreLetter& letter = card.GetLetters()[i];
        SCOPED_TRACE(letter.GetNumber());
        if (i == 1) {
            // A slip beside the letter, inside its rectangle: the letter does not count until the
            // eraser, swapped for the marker on the strip, has taken the slip away.
            const aRect m = letter.GetMaskRect();
            const auto slip = [&] {
                mouseTo(m.x + 34, m.y + 30, false);
                mouseTo(m.x + 36, m.y + 30, true);
                for (int k = 1; k <= 3; ++k) mouseTo(m.x + 36 + 2 * k, m.y + 30 + 2 * k, true);
                mouseTo(m.x + 42, m.y + 36, false);
            };
            slip();
            writeLetter(card, letter);
            EXPECT_FALSE(letter.GetLetter()->IsVisible());
            takeFromStrip("ERASER");  // a click on the strip puts the marker back there
            EXPECT_TRUE(carried("MARKER"));
            takeFromStrip("ERASER");
            ASSERT_TRUE(holding("ERASER"));
            mouseTo(m.x + 24, m.y + 22, false);
            mouseTo(m.x + 26, m.y + 22, true);
            for (int k = 1; k <= 6; ++k) mouseTo(m.x + 26 + 2 * k, m.y + 22 + 2 * k, true);
            mouseTo(m.x + 38, m.y + 34, false);
            takeFromStrip("MARKER");  // the eraser put back
            takeFromStrip("MARKER");
            ASSERT_TRUE(holding("MARKER"));
        }
        writeLetter(card, letter);
        EXPECT_TRUE(letter.GetLetter()->IsVisible());
    }
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(card.IsNameRestored());
    EXPECT_FALSE(card.GetBrokenItem()->IsVisible());
    EXPECT_EQ(card.GetCursorItem(), nullptr);
    EXPECT_FALSE(carried("MARKER"));
    EXPECT_FALSE(carried("ERASER"));
    EXPECT_FALSE(solveShown());
    EXPECT_EQ(card.GetSolveCount(), 0);
}

}  // namespace
