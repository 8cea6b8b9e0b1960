#include "demogen_puzzles.h"

#include <algorithm>
#include <cmath>

#include "demogen_canvas.h"
#include "demogen_media.h"

namespace demogen {

namespace {

// The hub's wall: where the picture rail runs, where the panelling and the floor begin.
constexpr int kRailY = 150;
constexpr int kPanelY = 620;
constexpr int kFloorY = 680;
// The plaques hang in six columns of six below the rail, one lamp over each column (the slots the
// room's objects file names: X = 20 + 138 × column, Y = 176 + 72 × row).
constexpr int kColumns = 6;
constexpr int kColumnPitch = 138;
constexpr int kPlaqueWidth = 128;
constexpr int kPlaqueHeight = 64;

// The hub: a quiet gallery wall with a picture rail and a lamp over each column of plaques,
// panelling and a plank floor.
Canvas galleryWall() {
    const int w = 845, h = 768;
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, kPanelY, {36, 50, 64, 255}, {62, 78, 90, 255});
    // The rail and its shadow.
    c.fillRect(0, kRailY, w, 8, {104, 80, 54, 255});
    c.fillRect(0, kRailY, w, 2, {150, 120, 80, 255});
    c.fillRect(0, kRailY + 8, w, 3, {30, 40, 50, 255});
    // A lamp on the rail over each column and the light it throws on the wall below.
    for (int column = 0; column < kColumns; ++column) {
        const float cx = 20.0f + kColumnPitch * column + kPlaqueWidth / 2.0f;
        c.paint(static_cast<int>(cx) - 68, kRailY + 11, static_cast<int>(cx) + 68, kPanelY, {255, 236, 190, 36},
                [=](float px, float py) {
                    const float depth = (py - kRailY) / static_cast<float>(kPanelY - kRailY);
                    const float half = 16.0f + 50.0f * depth;
                    const float across = std::clamp((half - std::fabs(px - cx)) / 12.0f, 0.0f, 1.0f);
                    return across * (1.0f - depth);
                });
        c.paint(static_cast<int>(cx) - 22, kRailY - 4, static_cast<int>(cx) + 22, kRailY + 18, {60, 48, 36, 255},
                [=](float px, float py) { return coverRoundedBox(px, py, cx - 20, kRailY - 2, 40, 18, 6); });
        c.paint(static_cast<int>(cx) - 16, kRailY + 12, static_cast<int>(cx) + 16, kRailY + 18, {255, 226, 150, 255},
                [=](float px, float py) { return coverRoundedBox(px, py, cx - 14, kRailY + 13, 28, 4, 2); });
    }
    // Panelling: a darker band with a moulding on top and panels in it.
    c.fillRect(0, kPanelY, w, kFloorY - kPanelY, {58, 46, 40, 255});
    c.fillRect(0, kPanelY, w, 4, {110, 86, 60, 255});
    for (int x = 16; x + 120 < w; x += 138) c.fillRect(x, kPanelY + 14, 120, kFloorY - kPanelY - 26, {50, 40, 35, 255});
    // The floor: planks darkening towards the viewer.
    c.verticalGradient(0, kFloorY, w, h - kFloorY, {96, 72, 50, 255}, {64, 46, 34, 255});
    for (int y = kFloorY + 14; y < h; y += 18) c.fillRect(0, y, w, 1, {50, 36, 26, 255});
    return c;
}

// The place on the map: a frame with four tiles, one of them lifted out of its place.
Canvas mapPlace() {
    Canvas c = rimmedBox(56, 56, {226, 214, 186, 255}, 8, 3);
    const Rgba tile{70, 96, 150, 255};
    for (int i = 0; i < 4; ++i) {
        const float x = 9.0f + 20 * (i % 2) + (i == 3 ? 4 : 0), y = 9.0f + 20 * (i / 2) + (i == 3 ? 4 : 0);
        c.paint(0, 0, 56, 56, i == 3 ? darker(tile, 0.5f) : tile, [=](float px, float py) {
            return coverRoundedBox(px, py, x, y, 17, 17, 3);
        });
    }
    c.paint(0, 0, 56, 56, {120, 150, 210, 255},
            [](float px, float py) { return coverRoundedBox(px, py, 31, 31, 17, 17, 3); });
    return c;
}

// The plaque a puzzle room hangs in: a wooden frame round a light card for the room's name.
Canvas plaque() {
    Canvas c = rimmedBox(kPlaqueWidth, kPlaqueHeight, {120, 84, 50, 255}, 5, 3);
    const float w = static_cast<float>(kPlaqueWidth), h = static_cast<float>(kPlaqueHeight);
    c.paint(0, 0, kPlaqueWidth, kPlaqueHeight, {236, 226, 200, 255},
            [=](float px, float py) { return coverRoundedBox(px, py, 8, 8, w - 16, h - 16, 3); });
    return c;
}

// ---- the laundry sort room: a machine with a window the garments fall through, its number display
// and switch, and four baskets on a shelf.

constexpr Rgba kMachine{198, 204, 210, 255};
constexpr Rgba kWicker{176, 134, 78, 255};

// A digit of the machine's display: seven amber segments on a transparent ground.
Canvas laundryDigit(int digit) {
    static const char* const kSegments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc",
                                              "abcdefg", "abcdfg"};
    Canvas c(24, 36);
    const Rgba lit{255, 176, 40, 255};
    const auto bar = [&](char s) {
        switch (s) {
            case 'a': c.fillRect(5, 2, 14, 4, lit); break;
            case 'b': c.fillRect(18, 5, 4, 12, lit); break;
            case 'c': c.fillRect(18, 19, 4, 12, lit); break;
            case 'd': c.fillRect(5, 30, 14, 4, lit); break;
            case 'e': c.fillRect(2, 19, 4, 12, lit); break;
            case 'f': c.fillRect(2, 5, 4, 12, lit); break;
            default: c.fillRect(5, 16, 14, 4, lit); break;
        }
    };
    for (const char* s = kSegments[digit]; *s != 0; ++s) bar(*s);
    return c;
}

// The three kinds of laundry: a shirt, a sock and a striped towel, 48 x 40.
Canvas laundryGarment(int kind) {
    Canvas c(48, 40);
    if (kind == 0) {
        const Rgba shirt{70, 130, 200, 255};
        c.paint(0, 0, 48, 40, shirt, [](float px, float py) { return coverRoundedBox(px, py, 12, 4, 24, 34, 3); });
        c.paint(0, 0, 48, 40, shirt, [](float px, float py) { return coverRoundedBox(px, py, 2, 4, 44, 12, 3); });
        c.fillRect(20, 4, 8, 4, darker(shirt, 0.6f));
    } else if (kind == 1) {
        const Rgba sock{200, 60, 70, 255};
        c.paint(0, 0, 48, 40, sock, [](float px, float py) { return coverRoundedBox(px, py, 16, 2, 14, 28, 4); });
        c.paint(0, 0, 48, 40, sock, [](float px, float py) { return coverRoundedBox(px, py, 16, 24, 28, 13, 6); });
        c.fillRect(16, 2, 14, 5, {240, 240, 240, 255});
    } else {
        c.paint(0, 0, 48, 40, {240, 236, 220, 255}, [](float px, float py) { return coverRoundedBox(px, py, 3, 6, 42, 30, 3); });
        for (int x = 9; x < 42; x += 10) c.fillRect(x, 6, 4, 30, {90, 170, 110, 255});
    }
    return c;
}

// The machine in front of a tiled wall, its window dark, the shelf the baskets stand on.
Canvas laundryRoom() {
    const int w = 600, h = 460;
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, h, {214, 222, 226, 255}, {170, 180, 188, 255});
    for (int y = 0; y < h; y += 40) c.fillRect(0, y, w, 1, {190, 198, 204, 255});
    for (int x = 0; x < w; x += 40) c.fillRect(x, 0, 1, h, {190, 198, 204, 255});
    c.fillRect(0, 420, w, 40, {120, 110, 100, 255});
    // The machine and its panel.
    c.paint(36, 16, 304, 414, darker(kMachine, 0.7f), [](float px, float py) { return coverRoundedBox(px, py, 36, 16, 268, 398, 14); });
    c.paint(40, 20, 300, 410, kMachine, [](float px, float py) { return coverRoundedBox(px, py, 40, 20, 260, 390, 12); });
    c.paint(116, 26, 214, 76, {30, 30, 34, 255}, [](float px, float py) { return coverRoundedBox(px, py, 118, 28, 94, 46, 5); });
    // The window: a dark drum behind glass.
    c.paint(76, 76, 264, 304, darker(kMachine, 0.55f), [](float px, float py) { return coverRoundedBox(px, py, 76, 76, 188, 228, 14); });
    c.paint(80, 80, 260, 300, {40, 52, 70, 255}, [](float px, float py) { return coverRoundedBox(px, py, 80, 80, 180, 220, 10); });
    for (int y = 100; y < 300; y += 24) c.fillRect(90, y, 160, 2, {56, 70, 92, 255});
    // The lip below the window (the room draws it again over a falling garment).
    c.paint(70, 290, 270, 340, kMachine, [](float px, float py) { return coverRoundedBox(px, py, 70, 290, 200, 50, 8); });
    c.fillRect(80, 298, 180, 3, darker(kMachine, 0.8f));
    // The shelf.
    c.fillRect(320, 376, 270, 12, {130, 96, 60, 255});
    c.fillRect(320, 388, 270, 4, {90, 66, 42, 255});
    return c;
}

// A basket: the one at its place (60 x 76) and the carried one's back and front (90 x 110); the
// front leaves the top 40 rows open so a caught garment shows inside.
Canvas laundryBasket(int w, int h, int openTop, bool back) {
    Canvas c(w, h);
    const Rgba wall = back ? darker(kWicker, 0.7f) : kWicker;
    const float top = static_cast<float>(openTop);
    c.paint(0, 0, w, h, wall, [=](float px, float py) { return coverRoundedBox(px, py, 2, top, w - 4.0f, h - top - 2, 6); });
    for (int y = openTop + 8; y < h - 4; y += 9) c.fillRect(4, y, w - 8, 2, darker(wall, 0.75f));
    c.fillRect(0, openTop, w, 5, darker(wall, 0.6f));
    return c;
}

// The window's glass and rim, drawn over a garment the carried basket is not catching.
Canvas laundryGlass() {
    Canvas c(180, 220);
    c.paint(0, 0, 180, 220, {200, 220, 240, 40}, [](float px, float py) { return coverRoundedBox(px, py, 0, 0, 180, 220, 10); });
    c.paint(0, 0, 180, 220, darker(kMachine, 0.8f), [](float px, float py) {
        return coverRoundedBox(px, py, 0, 0, 180, 220, 10) * (1.0f - coverRoundedBox(px, py, 6, 6, 168, 208, 6));
    });
    return c;
}

// A short beep of the laundry room: a tone from `from` to `to` Hz over `seconds`.
std::vector<float> laundryBeep(double seconds, double from, double to) {
    constexpr int kRate = 22050;
    std::vector<float> samples(static_cast<size_t>(seconds * kRate));
    double phase = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += 2.0 * 3.14159265358979 * (from + (to - from) * t / seconds) / kRate;
        const double envelope = std::min(1.0, t / 0.01) * std::min(1.0, (seconds - t) / 0.04);
        samples[i] = static_cast<float>(0.4 * envelope * std::sin(phase));
    }
    return samples;
}

bool laundrySortPuzzle(const std::string& data, Output& out) {
    const std::string images = data + "_Locations/Puzzles/LaundrySortPuzzle/Images/";
    bool ok = out.png(images + "background.png", laundryRoom(), false) &&
              out.png(images + "bin.png", laundryBasket(60, 76, 12, false), true) &&
              out.png(images + "bin_front.png", laundryBasket(90, 110, 40, false), true) &&
              out.png(images + "bin_back.png", laundryBasket(90, 110, 0, true), true) &&
              out.png(images + "#N_FNAKL.png", laundryGlass(), true);
    for (int n = 0; ok && n < 10; ++n) ok = out.png(images + "num" + std::to_string(n) + ".png", laundryDigit(n), true);
    for (int n = 0; ok && n < 3; ++n) ok = out.png(images + "item" + std::to_string(n) + ".png", laundryGarment(n), true);
    Canvas lip(200, 50);
    lip.paint(0, 0, 200, 50, kMachine, [](float px, float py) { return coverRoundedBox(px, py, 0, 0, 200, 50, 8); });
    lip.fillRect(10, 8, 180, 3, darker(kMachine, 0.8f));  // as on the background
    Canvas cross(28, 28);
    cross.paint(0, 0, 28, 28, {220, 30, 30, 255}, [](float px, float py) {
        return std::max(coverSegment(px, py, 5, 5, 23, 23, 3), coverSegment(px, py, 23, 5, 5, 23, 3));
    });
    Canvas done(90, 44, {30, 30, 34, 255});
    done.paint(0, 0, 90, 44, {80, 220, 100, 255}, [](float px, float py) { return coverDisc(px, py, 45, 22, 14); });
    const auto lever = [](Rgba colour, bool up) {
        Canvas c(40, 26);
        c.paint(0, 0, 40, 26, {60, 60, 64, 255}, [](float px, float py) { return coverRoundedBox(px, py, 0, 6, 40, 14, 5); });
        c.paint(0, 0, 40, 26, colour, [=](float px, float py) { return coverDisc(px, py, up ? 30 : 10, 13, 9); });
        return c;
    };
    ok = ok && out.png(images + "#N_NAKLADKA.png", lip, true) && out.png(images + "#N_ERROR.png", cross, true) &&
         out.png(images + "done.png", done, true) && out.png(images + "switch_off.png", lever({200, 50, 40, 255}, false), true) &&
         out.png(images + "switch_on.png", lever({60, 190, 80, 255}, true), true) &&
         out.png(images + "complete.png", rimmedBox(220, 34, {34, 44, 58, 220}, 8, 2), true);
    for (const char* bin : {"14", "22", "37", "51"}) {
        ok = ok && out.png(images + "#N_NBIN" + bin + ".png", rimmedBox(40, 18, {220, 190, 110, 255}, 3, 1), true);
    }
    // The nine sounds and their list.
    struct Beep {
        const char* name;
        double seconds, from, to;
    };
    const Beep beeps[] = {
        {"laundry_bin_put", 0.12, 300, 220},       {"laundry_bin_take", 0.12, 220, 300},
        {"laundry_catch_error", 0.3, 180, 120},    {"laundry_catch_success", 0.25, 660, 990},
        {"laundry_machine_off", 0.5, 300, 90},     {"laundry_machine_on", 0.6, 90, 300},
        {"laundry_machine_working", 1.0, 110, 110}, {"laundry_number_ding", 0.2, 1320, 1320},
        {"laundry_item_drop", 0.2, 500, 250},
    };
    const std::string sounds = data + "_Locations/Puzzles/LaundrySortPuzzle/Sounds/";
    std::string list;
    for (const Beep& b : beeps) {
        const std::string path = sounds + b.name + ".wav";
        if (!ok || !out.makeFolderOf(path) || !writeWav(path, laundryBeep(b.seconds, b.from, b.to), 22050, out.error)) return false;
        out.done(path);
        list += std::string(b.name) + ".wav 0.6\n";
    }
    return out.text(sounds + "_sounds.list", list);
}

}  // namespace

bool generatePuzzles(const std::string& data, Output& out) {
    const std::string map = data + "_Locations/Global/GlobalMap/Images/";
    const std::string hub = data + "_Locations/Rooms/PuzzleGallery/Images/";
    bool ok = out.png(map + "loc_puzzles.png", mapPlace(), true) &&
              out.png(hub + "background.png", galleryWall(), false) &&
              out.png(hub + "title_plate.png", rimmedBox(300, 30, {34, 44, 58, 210}, 8, 2), true) &&
              out.png(hub + "notice_back.png", rimmedBox(400, 104, {238, 230, 206, 255}, 4, 3), true) &&
              out.png(hub + "plaque.png", plaque(), true);
    // Each puzzle room's pictures and tones, one line a room.
    ok = ok && laundrySortPuzzle(data, out);
    return ok;
}

}  // namespace demogen
