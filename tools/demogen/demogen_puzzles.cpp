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

// ---- the bowl of batter

// The kitchen table with the bowl seen from above; the batter lies in it (centre (280, 210)).
Canvas bowlTable() {
    const int w = 560, h = 420;
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, h, {120, 84, 52, 255}, {88, 60, 38, 255});
    for (int y = 18; y < h; y += 46) c.fillRect(0, y, w, 2, {70, 48, 30, 255});
    c.paint(90, 20, 470, 400, {30, 20, 14, 90}, [](float px, float py) { return coverDisc(px, py, 286, 218, 182); });
    c.paint(90, 20, 470, 400, {226, 232, 240, 255}, [](float px, float py) { return coverDisc(px, py, 280, 210, 180); });
    c.paint(90, 20, 470, 400, {120, 150, 196, 255}, [](float px, float py) { return coverRing(px, py, 280, 210, 164, 174); });
    c.paint(90, 20, 470, 400, {170, 178, 190, 255}, [](float px, float py) { return coverDisc(px, py, 280, 210, 150); });
    return c;
}

// The batter: a cream disc with darker swirls, so that its turning shows.
Canvas batter() {
    const int size = 280;
    Canvas c(size, size);
    const float r = 139.0f;
    c.paint(0, 0, size, size, {238, 214, 160, 255}, [=](float px, float py) { return coverDisc(px, py, r, r, r - 1); });
    c.paint(0, 0, size, size, {206, 170, 110, 255}, [=](float px, float py) {
        const float dx = px - r, dy = py - r, d = std::hypot(dx, dy);
        if (d > r - 8 || d < 14) return 0.0f;
        const float band = std::sin(3.0f * std::atan2(dy, dx) + d * 0.045f);
        return std::clamp((band - 0.82f) * 6.0f, 0.0f, 1.0f);
    });
    return c;
}

// The whisk standing in the batter: its wooden handle above, its wire loops below.
Canvas whisk() {
    const int w = 44, h = 180;
    Canvas c(w, h);
    c.paint(0, 0, w, 72, {150, 98, 56, 255}, [](float px, float py) { return coverRoundedBox(px, py, 14, 2, 16, 68, 7); });
    c.paint(0, 0, w, 72, {110, 70, 40, 255}, [](float px, float py) { return coverRoundedBox(px, py, 14, 60, 16, 10, 3); });
    for (int loop = 0; loop < 3; ++loop) {
        const float half = 8.0f + 6.0f * loop;
        c.paint(0, 60, w, h, {200, 206, 214, 255}, [=](float px, float py) {
            const float nx = (px - 22.0f) / half, ny = (py - 122.0f) / 54.0f;
            const float d = std::sqrt(nx * nx + ny * ny);
            return std::clamp(1.0f - std::fabs(d - 1.0f) * half * 0.7f, 0.0f, 1.0f);
        });
    }
    return c;
}

Canvas egg() {
    Canvas c(36, 46);
    c.paint(0, 0, 36, 46, {250, 244, 230, 255}, [](float px, float py) {
        const float nx = (px - 18.0f) / 16.5f, ny = (py - 24.0f) / (py < 24.0f ? 22.0f : 20.0f);
        return std::clamp((1.0f - std::sqrt(nx * nx + ny * ny)) * 14.0f, 0.0f, 1.0f);
    });
    c.paint(0, 0, 36, 46, {255, 255, 255, 200}, [](float px, float py) { return coverDisc(px, py, 12, 14, 4); });
    return c;
}

Canvas berry() {
    Canvas c(26, 26);
    c.paint(0, 0, 26, 26, {150, 20, 40, 255}, [](float px, float py) { return coverDisc(px, py, 13, 14, 11.5f); });
    c.paint(0, 0, 26, 26, {60, 120, 40, 255}, [](float px, float py) { return coverDisc(px, py, 13, 3.5f, 3); });
    c.paint(0, 0, 26, 26, {255, 200, 210, 220}, [](float px, float py) { return coverDisc(px, py, 9, 10, 3); });
    return c;
}

Canvas nut() {
    Canvas c(32, 24);
    c.paint(0, 0, 32, 24, {130, 84, 40, 255}, [](float px, float py) {
        const float nx = (px - 16.0f) / 15.0f, ny = (py - 12.0f) / 10.5f;
        return std::clamp((1.0f - std::sqrt(nx * nx + ny * ny)) * 12.0f, 0.0f, 1.0f);
    });
    c.paint(0, 0, 32, 24, {90, 56, 26, 255}, [](float px, float py) { return coverSegment(px, py, 6, 12, 26, 12, 0.8f); });
    return c;
}

// The cake the batter becomes: a sponge with cream on top and a cherry.
Canvas cake() {
    Canvas c(90, 80);
    c.paint(0, 0, 90, 80, {190, 130, 70, 255}, [](float px, float py) { return coverRoundedBox(px, py, 4, 30, 82, 46, 8); });
    c.paint(0, 0, 90, 80, {250, 246, 236, 255}, [](float px, float py) { return coverRoundedBox(px, py, 2, 22, 86, 18, 9); });
    c.paint(0, 0, 90, 80, {200, 20, 40, 255}, [](float px, float py) { return coverDisc(px, py, 45, 14, 9); });
    return c;
}

// A mono sound of `seconds` from a sample function of the time, written as WAV at 22050 Hz.
template <class Wave>
bool tone(Output& out, const std::string& path, double seconds, Wave wave) {
    const int rate = 22050;
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double fade = std::min(1.0, t / 0.02) * std::min(1.0, (seconds - t) / 0.1);
        samples[i] = static_cast<float>(fade * wave(t));
    }
    return out.makeFolderOf(path) && writeWav(path, samples, rate, out.error) && out.done(path);
}

// A swishing stir: a rough hiss from detuned partials, swelling twice a second.
double stirSwish(double t) {
    double s = 0.0;
    for (int k = 0; k < 9; ++k) s += std::sin(2.0 * 3.14159265 * (310.0 + 173.0 * k + 31.0 * k * k) * t + k * 1.7);
    return 0.08 * s * (0.55 + 0.45 * std::sin(2.0 * 3.14159265 * 2.0 * t));
}

bool generateBowlOfBatter(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/BowlOfBatter/";
    const std::string images = room + "Images/";
    return out.png(images + "background.png", bowlTable(), false) && out.png(images + "batter.png", batter(), true) &&
           out.png(images + "whisk.png", whisk(), true) && out.png(images + "egg.png", egg(), true) &&
           out.png(images + "berry.png", berry(), true) && out.png(images + "nut.png", nut(), true) &&
           out.png(images + "cake.png", cake(), true) &&
           tone(out, room + "Sounds/cooking_mixing_paste.wav", 1.2, stirSwish);
}

// ---- the ivy wall

// A stone wall overgrown with ivy, the ground at its foot.
Canvas ivyWall() {
    const int w = 560, h = 420;
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, h, {118, 110, 100, 255}, {92, 86, 80, 255});
    for (int row = 0; row * 28 < h; ++row) {
        const int y = row * 28;
        c.fillRect(0, y, w, 2, {70, 64, 58, 255});
        for (int x = (row % 2) * 36; x < w; x += 72) c.fillRect(x, y, 2, 28, {70, 64, 58, 255});
    }
    // Ivy: leaves along a few winding stems.
    for (int stem = 0; stem < 6; ++stem) {
        const float x0 = 40.0f + 95.0f * stem;
        for (int i = 0; i < 40; ++i) {
            const float y = 420.0f - 10.0f * i;
            const float x = x0 + 26.0f * std::sin(0.23f * i + stem);
            const Rgba leaf = (i + stem) % 3 == 0 ? Rgba{52, 110, 48, 255} : Rgba{40, 90, 40, 255};
            c.paint(static_cast<int>(x) - 9, static_cast<int>(y) - 9, static_cast<int>(x) + 9, static_cast<int>(y) + 9, leaf,
                    [=](float px, float py) { return coverDisc(px, py, x + (i % 2 ? 5.0f : -5.0f), y, 5.5f); });
        }
    }
    c.verticalGradient(0, h - 24, w, 24, {70, 90, 50, 255}, {50, 64, 36, 255});
    return c;
}

// A grip spot: a stone jutting from the wall; the crumbling one is cracked through.
Canvas ledge(bool cracked) {
    Canvas c(44, 26);
    c.paint(0, 0, 44, 26, {40, 36, 32, 140}, [](float px, float py) { return coverRoundedBox(px, py, 3, 6, 41, 20, 6); });
    c.paint(0, 0, 44, 26, cracked ? Rgba{160, 146, 128, 255} : Rgba{184, 176, 164, 255},
            [](float px, float py) { return coverRoundedBox(px, py, 1, 2, 40, 18, 6); });
    c.paint(0, 0, 44, 26, {220, 214, 204, 255}, [](float px, float py) { return coverRoundedBox(px, py, 5, 3, 32, 4, 2); });
    if (cracked) {
        c.paint(0, 0, 44, 26, {60, 50, 44, 255}, [](float px, float py) {
            return std::max({coverSegment(px, py, 14, 2, 19, 10, 0.7f), coverSegment(px, py, 19, 10, 15, 19, 0.7f),
                             coverSegment(px, py, 30, 3, 27, 12, 0.6f)});
        });
    }
    return c;
}

// A hand seen from the back: open (free) or closed round a grip (busy); drawn as the left hand.
Canvas hand(bool busy) {
    Canvas c(48, 56);
    const Rgba skin{232, 190, 160, 255};
    const Rgba shade{196, 150, 120, 255};
    c.paint(0, 0, 48, 56, shade, [](float px, float py) { return coverRoundedBox(px, py, 12, 38, 22, 18, 5); });
    c.paint(0, 0, 48, 56, skin, [](float px, float py) { return coverRoundedBox(px, py, 8, 16, 30, 28, 10); });
    for (int f = 0; f < 4; ++f) {
        const float x = 11.0f + 7.5f * f;
        const float top = busy ? 10.0f : 1.0f + (f == 0 || f == 3 ? 4.0f : 0.0f);
        c.paint(0, 0, 48, 56, busy ? shade : skin,
                [=](float px, float py) { return coverRoundedBox(px, py, x - 3.0f, top, 7, busy ? 12 : 20, 3.5f); });
    }
    c.paint(0, 0, 48, 56, skin, [=](float px, float py) {
        return busy ? coverRoundedBox(px, py, 36, 16, 9, 12, 4) : coverSegment(px, py, 38, 34, 46, 22, 4);
    });
    return c;
}

bool generateClimbIvyWall(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/ClimbIvyWall/";
    const std::string images = room + "Images/";
    const std::string hub = data + "_Locations/Rooms/PuzzleGallery/Images/";
    // The diagram of the spots the player takes along from the gallery: a sheet with the way drawn.
    Canvas diagram = rimmedBox(48, 40, {236, 228, 206, 255}, 3, 2);
    const float way[][2] = {{10, 33}, {16, 27}, {22, 21}, {28, 17}, {33, 12}, {39, 7}};
    for (int i = 0; i + 1 < 6; ++i) {
        diagram.paint(0, 0, 48, 40, {60, 80, 140, 255}, [&](float px, float py) {
            return coverSegment(px, py, way[i][0], way[i][1], way[i + 1][0], way[i + 1][1], 0.8f);
        });
    }
    for (const auto& p : way) {
        diagram.paint(0, 0, 48, 40, {40, 50, 90, 255}, [&](float px, float py) { return coverDisc(px, py, p[0], p[1], 2.2f); });
    }
    return out.png(images + "background.png", ivyWall(), false) && out.png(images + "spot.png", ledge(false), true) &&
           out.png(images + "spot_crumbling.png", ledge(true), true) && out.png(images + "hand_left_free.png", hand(false), true) &&
           out.png(images + "hand_left_busy.png", hand(true), true) &&
           out.png(images + "hand_right_free.png", hand(false).mirrored(), true) &&
           out.png(images + "hand_right_busy.png", hand(true).mirrored(), true) &&
           out.png(images + "complete_plate.png", rimmedBox(240, 36, {40, 70, 44, 230}, 8, 2), true) &&
           out.png(hub + "spots_diagram.png", diagram, true) &&
           tone(out, room + "Sounds/ivy_climb.wav", 0.35,
                [](double t) { return 0.5 * std::sin(2.0 * 3.14159265 * (520.0 + 300.0 * t) * t) * std::exp(-t * 9.0); }) &&
           tone(out, room + "Sounds/ivy_almost_fall.wav", 0.7,
                [](double t) { return 0.6 * std::sin(2.0 * 3.14159265 * (700.0 - 380.0 * t) * t); });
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
    ok = ok && generateBowlOfBatter(data, out);
    ok = ok && generateClimbIvyWall(data, out);
    return ok;
}

}  // namespace demogen
