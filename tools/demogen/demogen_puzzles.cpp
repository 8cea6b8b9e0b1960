#include "demogen_puzzles.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "demogen_canvas.h"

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


// A tone of a puzzle room's own sound folder.
bool roomTone(Output& out, const std::string& folder, const char* name, double seconds, double freq, double wobble) {
    const std::string path = folder + name + ".wav";
    return out.makeFolderOf(path) && writeTone(path, seconds, freq, wobble, out.error) && out.done(path);
}

// The flower-name match: a churchyard at dusk, flower cards, graves, vases, the bucket, the lantern
// and the phone.
bool flowerNameMatch(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/FlowerNameMatch/";
    const std::string images = room + "Images/";
    Canvas ground(680, 440);
    ground.verticalGradient(0, 0, 680, 130, {52, 60, 84, 255}, {84, 92, 104, 255});
    ground.verticalGradient(0, 130, 680, 310, {62, 92, 56, 255}, {40, 64, 38, 255});
    ground.fillRect(590, 0, 2, 440, {30, 40, 30, 255});
    Canvas card = rimmedBox(100, 44, {236, 226, 200, 255}, 6, 2);
    card.paint(0, 0, 16, 16, {210, 80, 110, 255}, [](float px, float py) { return coverDisc(px, py, 8, 8, 4); });
    Canvas grave(96, 120);
    grave.paint(0, 0, 96, 120, {128, 128, 132, 255},
                [](float px, float py) { return std::max(coverDisc(px, py, 48, 40, 40), coverRoundedBox(px, py, 8, 40, 80, 80, 2)); });
    grave.paint(0, 0, 96, 120, {96, 96, 100, 255}, [](float px, float py) { return coverRoundedBox(px, py, 8, 110, 80, 10, 2); });
    Canvas vase = rimmedBox(36, 50, {70, 110, 170, 255}, 8, 2);
    vase.paint(0, 0, 36, 50, {230, 90, 120, 255}, [](float px, float py) { return coverDisc(px, py, 18, 10, 8); });
    Canvas bucket = rimmedBox(56, 60, {140, 150, 160, 255}, 6, 3);
    Canvas phone = rimmedBox(40, 60, {30, 30, 36, 255}, 6, 2);
    phone.fillRect(6, 8, 28, 24, {120, 180, 200, 255});
    Canvas lantern = rimmedBox(30, 44, {60, 50, 30, 255}, 4, 2);
    lantern.fillRect(7, 10, 16, 24, {255, 220, 130, 255});
    return out.png(images + "background.png", ground, false) && out.png(images + "flower_card.png", card, true) &&
           out.png(images + "grave.png", grave, true) && out.png(images + "vase.png", vase, true) &&
           out.png(images + "bucket.png", bucket, true) && out.png(images + "phone.png", phone, true) &&
           out.png(images + "lantern.png", lantern, true) &&
           roomTone(out, room + "Sounds/", "flowers_win", 0.8, 660, 0.03);
}


// The intercom repair: the locker's inside, the intercom, its LED panel and lamp, the lid and its
// screws, the battery slot in its four states and the cable screw in two; the tools in the
// gallery; the four tones.
bool fixingIntercom(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/FixingIntercom/";
    const std::string images = room + "Images/";
    const std::string hub = data + "_Locations/Rooms/PuzzleGallery/Images/";
    Canvas inside(600, 440);
    inside.verticalGradient(0, 0, 600, 440, {70, 74, 80, 255}, {44, 46, 52, 255});
    for (int x = 0; x < 600; x += 60) inside.fillRect(x, 0, 2, 440, {56, 60, 66, 255});
    Canvas intercom = rimmedBox(300, 330, {196, 190, 170, 255}, 14, 4);
    for (int i = 0; i < 3; ++i) intercom.fillRect(110, 292 + 8 * i, 80, 3, {120, 114, 100, 255});
    Canvas led = rimmedBox(260, 34, {20, 40, 24, 255}, 4, 2);
    Canvas lamp(24, 24);
    lamp.paint(0, 0, 24, 24, {80, 240, 100, 255}, [](float px, float py) { return coverDisc(px, py, 12, 12, 10); });
    Canvas lid = rimmedBox(220, 140, {150, 146, 130, 255}, 8, 3);
    for (int y = 40; y < 110; y += 14) lid.fillRect(40, y, 140, 4, {110, 106, 94, 255});
    Canvas screw(16, 16);
    screw.paint(0, 0, 16, 16, {200, 200, 205, 255}, [](float px, float py) { return coverDisc(px, py, 8, 8, 7); });
    screw.paint(0, 0, 16, 16, {90, 90, 95, 255}, [](float px, float py) { return coverSegment(px, py, 3, 8, 13, 8, 1.2f); });
    const auto slot = [](int batteries, bool taped) {
        Canvas c = rimmedBox(140, 60, {40, 40, 44, 255}, 4, 2);
        for (int b = 0; b < batteries; ++b) {
            c.fillRect(10 + 62 * b, 12, 58, 36, {200, 150, 40, 255});
            c.fillRect(10 + 62 * b, 12, 10, 36, {60, 60, 60, 255});
        }
        if (taped) c.fillRect(0, 24, 140, 12, {220, 220, 200, 230});
        return c;
    };
    const auto cable = [](bool good) {
        Canvas c(40, 40);
        c.paint(0, 0, 40, 40, {180, 40, 40, 255},
                [=](float px, float py) { return coverSegment(px, py, 20, 20, good ? 20 : 34, good ? 38 : 30, 3); });
        c.paint(0, 0, 40, 40, good ? Rgba{200, 200, 205, 255} : Rgba{150, 90, 50, 255},
                [](float px, float py) { return coverDisc(px, py, 20, 20, 9); });
        return c;
    };
    Canvas screwdriver(60, 24);
    screwdriver.paint(0, 0, 60, 24, {200, 40, 40, 255}, [](float px, float py) { return coverSegment(px, py, 6, 12, 28, 12, 7); });
    screwdriver.paint(0, 0, 60, 24, {190, 190, 196, 255}, [](float px, float py) { return coverSegment(px, py, 28, 12, 56, 12, 2); });
    Canvas battery(28, 50);
    battery.fillRect(2, 6, 24, 42, {200, 150, 40, 255});
    battery.fillRect(9, 1, 10, 5, {160, 160, 160, 255});
    battery.fillRect(2, 6, 24, 8, {60, 60, 60, 255});
    Canvas roll(44, 44);
    roll.paint(0, 0, 44, 44, {230, 228, 210, 255}, [](float px, float py) { return coverRing(px, py, 22, 22, 9, 20); });
    Canvas wrench(60, 30);
    wrench.paint(0, 0, 60, 30, {150, 156, 166, 255}, [](float px, float py) {
        return std::max({coverSegment(px, py, 10, 15, 48, 15, 4), coverRing(px, py, 50, 15, 4, 10)});
    });
    return out.png(images + "background.png", inside, false) && out.png(images + "intercom.png", intercom, true) &&
           out.png(images + "led_panel.png", led, true) && out.png(images + "lamp_ok.png", lamp, true) &&
           out.png(images + "lid.png", lid, true) && out.png(images + "screw.png", screw, true) &&
           out.png(images + "slot_empty.png", slot(0, false), true) && out.png(images + "slot_one.png", slot(1, false), true) &&
           out.png(images + "slot_two.png", slot(2, false), true) && out.png(images + "slot_taped.png", slot(2, true), true) &&
           out.png(images + "cable_bad.png", cable(false), true) && out.png(images + "cable_good.png", cable(true), true) &&
           out.png(hub + "tool_screwdriver.png", screwdriver, true) && out.png(hub + "tool_batt_1.png", battery, true) &&
           out.png(hub + "tool_roll.png", roll, true) && out.png(hub + "tool_wrench.png", wrench, true) &&
           roomTone(out, room + "Sounds/", "ic_screw_turn_out", 0.4, 520, 0.2) &&
           roomTone(out, room + "Sounds/", "ic_battery_get_in", 0.25, 330, 0.0) &&
           roomTone(out, room + "Sounds/", "ic_batteries_glued", 0.35, 240, 0.1) &&
           roomTone(out, room + "Sounds/", "ic_cable_fixed", 0.3, 880, 0.0);
}


// The attic: beams and boards, the ball and its shadow, the basket, the clicker's trunk, candle
// and note, the crate and its books, the alarm lamp, the machinery's three strips of 48 x 48
// frames (a gear turning, a lever dropping, a bell swinging) and the room's tones.
bool atticPuzzle(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/AtticPuzzle/";
    const std::string images = room + "Images/";
    Canvas attic(600, 440);
    attic.verticalGradient(0, 0, 600, 300, {58, 44, 34, 255}, {86, 64, 46, 255});
    attic.verticalGradient(0, 300, 600, 140, {104, 78, 52, 255}, {76, 56, 38, 255});
    for (int y = 316; y < 440; y += 22) attic.fillRect(0, y, 600, 2, {60, 44, 30, 255});
    for (int x = 0; x < 600; x += 150) attic.fillRect(x, 0, 18, 300, {70, 50, 34, 255});
    attic.fillRect(0, 20, 600, 16, {74, 54, 36, 255});
    Canvas ball(28, 28);
    ball.paint(0, 0, 28, 28, {200, 50, 40, 255}, [](float px, float py) { return coverDisc(px, py, 14, 14, 13); });
    ball.paint(0, 0, 28, 28, {250, 200, 190, 255}, [](float px, float py) { return coverDisc(px, py, 9, 9, 4); });
    Canvas shadow(28, 8);
    shadow.paint(0, 0, 28, 8, {0, 0, 0, 110}, [](float px, float py) { return coverRoundedBox(px, py, 1, 1, 26, 6, 3); });
    Canvas basket = rimmedBox(70, 56, {160, 120, 60, 255}, 8, 3);
    for (int x = 10; x < 70; x += 12) basket.fillRect(x, 6, 3, 46, {120, 86, 40, 255});
    Canvas trunk = rimmedBox(120, 70, {110, 70, 40, 255}, 6, 3);
    trunk.fillRect(0, 24, 120, 6, {170, 140, 70, 255});
    Canvas candle(24, 50);
    candle.fillRect(6, 16, 12, 34, {236, 226, 200, 255});
    candle.paint(0, 0, 24, 16, {255, 200, 80, 255}, [](float px, float py) { return coverDisc(px, py, 12, 9, 5); });
    Canvas note = rimmedBox(50, 36, {240, 232, 210, 255}, 2, 1);
    for (int y = 8; y < 32; y += 6) note.fillRect(6, y, 38, 1, {120, 110, 90, 255});
    Canvas crate = rimmedBox(80, 60, {140, 100, 56, 255}, 3, 3);
    crate.paint(0, 0, 80, 60, {100, 70, 40, 255}, [](float px, float py) { return coverSegment(px, py, 6, 6, 74, 54, 3); });
    Canvas book = rimmedBox(40, 14, {60, 90, 140, 255}, 2, 1);
    Canvas lamp(40, 40);
    lamp.paint(0, 0, 40, 40, {230, 40, 30, 255}, [](float px, float py) { return coverDisc(px, py, 20, 20, 17); });
    lamp.paint(0, 0, 40, 40, {255, 190, 160, 255}, [](float px, float py) { return coverDisc(px, py, 14, 14, 5); });
    const auto strip = [](int frames, const std::function<void(Canvas&, int, float)>& draw) {
        Canvas c(48 * frames, 48);
        for (int f = 0; f < frames; ++f) draw(c, f * 48, static_cast<float>(f) / static_cast<float>(frames));
        return c;
    };
    const Rgba brass{200, 160, 70, 255}, iron{120, 124, 130, 255};
    Canvas gear = strip(8, [&](Canvas& c, int x0, float t) {
        const float cx = x0 + 24.0f, a = t * 3.14159f / 2;
        c.paint(x0, 0, x0 + 48, 48, brass, [=](float px, float py) { return coverRing(px, py, cx, 24, 7, 16); });
        for (int k = 0; k < 6; ++k) {
            const float b = a + k * 3.14159f / 3;
            c.paint(x0, 0, x0 + 48, 48, brass, [=](float px, float py) {
                return coverSegment(px, py, cx + 15 * std::cos(b), 24 + 15 * std::sin(b), cx + 21 * std::cos(b),
                                    24 + 21 * std::sin(b), 3);
            });
        }
    });
    Canvas lever = strip(4, [&](Canvas& c, int x0, float t) {
        const float a = -0.9f + 1.8f * t, cx = x0 + 24.0f;
        c.paint(x0, 0, x0 + 48, 48, iron, [=](float px, float py) {
            return coverSegment(px, py, cx, 40, cx + 20 * std::sin(a), 40 - 30 * std::cos(a), 3);
        });
        c.paint(x0, 0, x0 + 48, 48, {200, 40, 40, 255}, [=](float px, float py) {
            return coverDisc(px, py, cx + 20 * std::sin(a), 40 - 30 * std::cos(a), 5);
        });
    });
    Canvas bell = strip(6, [&](Canvas& c, int x0, float t) {
        const float a = 0.5f * std::sin(t * 2 * 3.14159f), cx = x0 + 24.0f;
        c.paint(x0, 0, x0 + 48, 48, brass, [=](float px, float py) {
            const float rx = cx + (px - cx) * std::cos(a) + (py - 6) * std::sin(a);
            const float ry = 6 - (px - cx) * std::sin(a) + (py - 6) * std::cos(a);
            return coverRoundedBox(rx, ry, cx - 13, 10, 26, 30, 10);
        });
    });
    const std::string sounds = room + "Sounds/";
    return out.png(images + "background.png", attic, false) && out.png(images + "ball.png", ball, true) &&
           out.png(images + "ball_shadow.png", shadow, true) && out.png(images + "basket.png", basket, true) &&
           out.png(images + "trunk.png", trunk, true) && out.png(images + "candle.png", candle, true) &&
           out.png(images + "note.png", note, true) && out.png(images + "crate.png", crate, true) &&
           out.png(images + "book.png", book, true) && out.png(images + "lamp_alarm.png", lamp, true) &&
           out.png(images + "gear_strip.png", gear, true) && out.png(images + "lever_strip.png", lever, true) &&
           out.png(images + "bell_strip.png", bell, true) && roomTone(out, sounds, "bowling_put", 0.3, 180, 0.0) &&
           roomTone(out, sounds, "alarm", 0.6, 900, 0.3) && roomTone(out, sounds, "gear_start", 0.3, 300, 0.1) &&
           roomTone(out, sounds, "gear_end", 0.2, 400, 0.0) && roomTone(out, sounds, "lever_end", 0.2, 250, 0.0) &&
           roomTone(out, sounds, "bell_end", 0.7, 1320, 0.02);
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
    ok = ok && flowerNameMatch(data, out);
    ok = ok && fixingIntercom(data, out);
    ok = ok && atticPuzzle(data, out);
    return ok;
}

}  // namespace demogen
