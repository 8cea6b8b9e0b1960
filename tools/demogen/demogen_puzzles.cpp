#include "demogen_puzzles.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

// A short tone with a soft start and end, as samples of 22050 a second.
std::vector<float> csTone(double seconds, double freq) {
    const int count = static_cast<int>(seconds * 22050);
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = i / 22050.0;
        const double envelope = std::min(1.0, t / 0.01) * std::min(1.0, (seconds - t) / 0.05);
        samples[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2 * 3.14159265358979323846 * freq * t) * envelope * 0.5);
    }
    return samples;
}

// A coin: a disc with a darker rim and a light spot.
Canvas csCoin(int size, Rgba colour) {
    Canvas c(size, size);
    const float r = size * 0.5f;
    c.paint(0, 0, size, size, darker(colour, 0.55f), [=](float px, float py) { return coverDisc(px, py, r, r, r - 0.5f); });
    c.paint(0, 0, size, size, colour, [=](float px, float py) { return coverDisc(px, py, r, r, r - 3.0f); });
    c.paint(0, 0, size, size, mix(colour, {255, 255, 255, 255}, 0.5f),
            [=](float px, float py) { return coverDisc(px, py, r * 0.7f, r * 0.7f, r * 0.2f); });
    return c;
}

// ---- the coffee stain rooms

constexpr Rgba kCsChalk{236, 236, 226, 255};
constexpr Rgba kCsCoffee{96, 58, 30, 255};

// A chalk outline of a rounded box: the drop place an ingredient or the towel goes back to.
Canvas csOutline(int w, int h, Rgba colour) {
    Canvas c(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    c.paint(0, 0, w, h, colour, [=](float px, float py) {
        return std::max(0.0f, coverRoundedBox(px, py, 1, 1, fw - 2, fh - 2, 5) - coverRoundedBox(px, py, 4, 4, fw - 8, fh - 8, 3));
    });
    return c;
}

// A kitchen: a tiled wall and a wooden counter from y = 300 down.
Canvas csKitchen(int w, int h) {
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, 300, {186, 200, 196, 255}, {150, 166, 160, 255});
    for (int y = 24; y < 300; y += 24) c.fillRect(0, y, w, 1, {130, 146, 140, 255});
    for (int x = 0; x < w; x += 32) c.fillRect(x, 0, 1, 300, {140, 156, 150, 255});
    c.verticalGradient(0, 300, w, h - 300, {150, 108, 70, 255}, {96, 66, 42, 255});
    c.fillRect(0, 300, w, 5, {190, 146, 100, 255});
    return c;
}

// A chalk pictogram of an ingredient on the blackboard: 0 flour, 1 sugar, 2 milk, 3 soda.
Canvas csChalkSign(int kind) {
    Canvas c(28, 28);
    c.paint(0, 0, 28, 28, kCsChalk, [kind](float px, float py) {
        switch (kind) {
        case 0: return std::max(coverRing(px, py, 14, 16, 8, 10), coverSegment(px, py, 8, 7, 20, 7, 1.2f));
        case 1: return std::max(0.0f, coverRoundedBox(px, py, 6, 6, 16, 16, 2) - coverRoundedBox(px, py, 8, 8, 12, 12, 1));
        case 2: return std::max(0.0f, coverRoundedBox(px, py, 9, 3, 10, 22, 3) - coverRoundedBox(px, py, 11, 9, 6, 14, 2));
        default: return std::max(0.0f, coverRoundedBox(px, py, 8, 4, 12, 20, 4) - coverRoundedBox(px, py, 10, 6, 8, 16, 3));
        }
    });
    return c;
}

// A chalk tick.
Canvas csTick() {
    Canvas c(24, 24);
    c.paint(0, 0, 24, 24, {150, 240, 150, 255}, [](float px, float py) {
        return std::max(coverSegment(px, py, 4, 13, 10, 19, 1.6f), coverSegment(px, py, 10, 19, 20, 5, 1.6f));
    });
    return c;
}

// The soda machine: a red cabinet with a lit window, a coin panel and the tray at the bottom.
Canvas csSodaMachine() {
    Canvas c = rimmedBox(130, 260, {186, 40, 40, 255}, 10, 4);
    c.fillRect(14, 20, 76, 150, {40, 30, 30, 255});
    for (int i = 0; i < 4; ++i) c.fillRect(20 + 18 * i, 30, 12, 20, {static_cast<uint8_t>(120 + 30 * i), 200, 120, 255});
    c.fillRect(96, 80, 26, 70, {220, 210, 200, 255});
    c.fillRect(10, 196, 100, 56, {30, 22, 22, 255});
    return c;
}

// A soda can.
Canvas csSodaCan() {
    Canvas c = rimmedBox(28, 44, {70, 170, 80, 255}, 5, 2);
    c.fillRect(4, 16, 20, 10, {236, 236, 226, 255});
    return c;
}

// A mixing bowl seen from the side.
Canvas csBowl(int w, int h, Rgba colour) {
    Canvas c(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    c.paint(0, 0, w, h, darker(colour, 0.6f), [=](float px, float py) {
        const float nx = (px - fw / 2) / (fw / 2), ny = py / fh;
        return py >= fh * 0.2f && nx * nx + ny * ny * 0.9f <= 1.0f ? 1.0f : 0.0f;
    });
    c.paint(0, 0, w, h, colour, [=](float px, float py) {
        const float nx = (px - fw / 2) / (fw / 2 - 3), ny = py / (fh - 3);
        return py >= fh * 0.2f + 3 && nx * nx + ny * ny * 0.9f <= 1.0f ? 1.0f : 0.0f;
    });
    c.paint(0, 0, w, h, darker(colour, 0.75f),
            [=](float px, float py) { return coverRoundedBox(px, py, 0, fh * 0.12f, fw, fh * 0.16f, 6); });
    return c;
}

// The recipe room: flour, sugar, milk and a can of soda into the bowl; the recipe in chalk.
bool generateCoffeeStain(const std::string& data, Output& out) {
    const std::string d = data + "_Locations/Puzzles/CoffeeStain/";
    const std::string img = d + "Images/";
    Canvas board = rimmedBox(200, 170, {44, 62, 52, 255}, 6, 6);
    Canvas flour = rimmedBox(50, 60, {232, 224, 204, 255}, 8, 3);
    flour.fillRect(10, 22, 30, 14, {200, 60, 50, 255});
    Canvas sugar = rimmedBox(40, 40, {246, 246, 250, 255}, 4, 3);
    sugar.fillRect(8, 14, 24, 10, {60, 110, 200, 255});
    Canvas milk = rimmedBox(30, 70, {240, 240, 236, 255}, 6, 3);
    milk.fillRect(4, 26, 22, 16, {80, 140, 220, 255});
    Canvas vase = rimmedBox(40, 60, {90, 120, 190, 255}, 14, 3);
    vase.paint(0, 0, 40, 60, {230, 90, 120, 255}, [](float px, float py) { return coverDisc(px, py, 20, 10, 8); });
    Canvas paper = rimmedBox(60, 40, {246, 240, 220, 255}, 2, 2);
    for (int i = 0; i < 3; ++i) paper.fillRect(8, 10 + 9 * i, 44, 2, {120, 120, 150, 255});
    bool ok = out.png(img + "background.png", csKitchen(640, 480), false) && out.png(img + "blackboard.png", board, true) &&
              out.png(img + "tick.png", csTick(), true) && out.png(img + "machine.png", csSodaMachine(), true) &&
              out.png(img + "slot.png", rimmedBox(16, 28, {40, 40, 44, 255}, 3, 3), true) &&
              out.png(img + "can.png", csSodaCan(), true) &&
              out.png(img + "bowl.png", csBowl(120, 70, {220, 200, 150, 255}), true) &&
              out.png(img + "flour.png", flour, true) && out.png(img + "sugar.png", sugar, true) &&
              out.png(img + "milk.png", milk, true) && out.png(img + "quarter.png", csCoin(26, {200, 200, 206, 255}), true) &&
              out.png(img + "place_flour.png", csOutline(50, 60, {250, 240, 200, 200}), true) &&
              out.png(img + "place_milk.png", csOutline(30, 70, {250, 240, 200, 200}), true) &&
              out.png(img + "vase.png", vase, true) && out.png(img + "paper.png", paper, true);
    const char* signs[] = {"rec_flour", "rec_sugar", "rec_milk", "rec_soda"};
    for (int i = 0; i < 4 && ok; ++i) ok = out.png(img + signs[i] + ".png", csChalkSign(i), true);
    // One tone an ingredient, the finished recipe, the coin and the coin's drop.
    const struct {
        const char* name;
        double seconds, freq;
    } tones[] = {{"cs_flour", 0.2, 330}, {"cs_sugar", 0.2, 392}, {"cs_milk", 0.2, 440}, {"cs_soda", 0.25, 523},
                 {"recipe_done", 0.6, 660}, {"cs_coin_put", 0.15, 1320}, {"quarter_put", 0.3, 240}};
    for (const auto& t : tones) {
        if (!ok) break;
        const std::string path = d + "Sounds/" + t.name + ".wav";
        ok = out.makeFolderOf(path) && writeWav(path, csTone(t.seconds, t.freq), 22050, out.error) && out.done(path);
    }
    return ok;
}

// A coffee stain: a blotch with a darker ring, its shape from the seed.
Canvas csStain(int w, int h, int seed) {
    Canvas c(w, h);
    const float cx = w / 2.0f, cy = h / 2.0f, r = std::min(w, h) / 2.0f - 2;
    const auto edge = [=](float px, float py) {
        const float a = std::atan2(py - cy, px - cx);
        const float rr = r * (0.82f + 0.1f * std::sin(3 * a + seed) + 0.06f * std::sin(5 * a + 2 * seed));
        const float dx = (px - cx) / (w / 2.0f) * r, dy = (py - cy) / (h / 2.0f) * r;
        return std::clamp(rr - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
    };
    c.paint(0, 0, w, h, {kCsCoffee.r, kCsCoffee.g, kCsCoffee.b, 150}, edge);
    c.paint(0, 0, w, h, {70, 40, 20, 200}, [=](float px, float py) { return edge(px, py) * (1.0f - edge(px + 3, py + 3)); });
    return c;
}

// A towel, its colour darker the wetter it is.
Canvas csTowel(Rgba colour) {
    Canvas c = rimmedBox(90, 50, colour, 6, 3);
    for (int x = 12; x < 80; x += 12) c.fillRect(x, 6, 2, 38, darker(colour, 0.85f));
    return c;
}

// The stained table: a wooden table top, four stains, a towel, a bowl of water and a clean cup.
bool generateCoffeeStainTable(const std::string& data, Output& out) {
    const std::string d = data + "_Locations/Puzzles/CoffeeStainTable/";
    const std::string img = d + "Images/";
    Canvas table(640, 480);
    table.verticalGradient(0, 0, 640, 480, {168, 118, 74, 255}, {120, 80, 48, 255});
    for (int y = 40; y < 480; y += 56) table.fillRect(0, y, 640, 2, {100, 66, 40, 255});
    Canvas cup(80, 60);
    cup.paint(0, 0, 80, 60, {230, 230, 236, 255}, [](float px, float py) {
        return std::max(coverRoundedBox(px, py, 4, 44, 72, 12, 6), coverRoundedBox(px, py, 18, 8, 40, 40, 10));
    });
    cup.paint(0, 0, 80, 60, kCsCoffee, [](float px, float py) { return coverRoundedBox(px, py, 22, 10, 32, 8, 4); });
    cup.paint(0, 0, 80, 60, {230, 230, 236, 255}, [](float px, float py) { return coverRing(px, py, 60, 26, 6, 9); });
    Canvas bubbles(40, 20);
    for (int i = 0; i < 4; ++i) {
        bubbles.paint(0, 0, 40, 20, {240, 250, 255, 220},
                      [i](float px, float py) { return coverRing(px, py, 6.0f + 9 * i, 10.0f + (i % 2) * 3, 2.5f, 4.0f); });
    }
    bool ok = out.png(img + "background.png", table, false) &&
              out.png(img + "towel_dry.png", csTowel({200, 210, 226, 255}), true) &&
              out.png(img + "towel_wet1.png", csTowel({130, 150, 190, 255}), true) &&
              out.png(img + "towel_wet2.png", csTowel({80, 100, 160, 255}), true) &&
              out.png(img + "place_towel.png", csOutline(90, 50, {250, 240, 200, 200}), true) &&
              out.png(img + "water.png", csBowl(110, 70, {120, 170, 220, 255}), true) &&
              out.png(img + "bubbles.png", bubbles, true) && out.png(img + "cup.png", cup, true);
    const int sizes[][2] = {{70, 56}, {56, 48}, {80, 60}, {50, 44}};
    for (int i = 0; i < 4 && ok; ++i) {
        ok = out.png(img + "stain" + std::to_string(i + 1) + ".png", csStain(sizes[i][0], sizes[i][1], i + 1), true);
    }
    const struct {
        const char* name;
        double seconds, freq;
    } tones[] = {{"cs_rag_moisten", 0.35, 280}, {"cs_rag_work", 0.15, 180}};
    for (const auto& t : tones) {
        if (!ok) break;
        const std::string path = d + "Sounds/" + t.name + ".wav";
        ok = out.makeFolderOf(path) && writeWav(path, csTone(t.seconds, t.freq), 22050, out.error) && out.done(path);
    }
    return ok;
}

// ---- the letter-box slider: a 4 x 5 board of letters and parcels, a brass block to push down.

// The board's place in the room and the cells' pitch; a box's picture sits 2 pixels inside its cells.
constexpr int kSliderPitch = 64;
constexpr int kSliderRim = 8;

// The board: a wooden frame round a dark bed with grooves between the cells.
Canvas sliderBoard() {
    const int w = 4 * kSliderPitch + 2 * kSliderRim, h = 5 * kSliderPitch + 2 * kSliderRim;
    Canvas c = rimmedBox(w, h, {112, 76, 44, 255}, 8, 3);
    c.fillRect(kSliderRim, kSliderRim, w - 2 * kSliderRim, h - 2 * kSliderRim, {40, 32, 28, 255});
    for (int i = 1; i < 4; ++i) c.fillRect(kSliderRim + i * kSliderPitch - 1, kSliderRim, 2, h - 2 * kSliderRim, {58, 46, 38, 255});
    for (int i = 1; i < 5; ++i) c.fillRect(kSliderRim, kSliderRim + i * kSliderPitch - 1, w - 2 * kSliderRim, 2, {58, 46, 38, 255});
    return c;
}

// A letter: a cream envelope with its flap and a red stamp; long letters carry address lines.
Canvas sliderLetter(int w, int h) {
    Canvas c = rimmedBox(w, h, {232, 222, 196, 255}, 5, 2);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    c.paint(0, 0, w, h, {170, 150, 120, 255}, [=](float px, float py) {
        return std::max(coverSegment(px, py, 4, 5, fw / 2, fh * 0.45f, 1.2f), coverSegment(px, py, fw - 4, 5, fw / 2, fh * 0.45f, 1.2f));
    });
    c.paint(0, 0, w, h, {180, 50, 40, 255}, [=](float px, float py) { return coverRoundedBox(px, py, fw - 18, 8, 11, 13, 1); });
    if (w > h) {
        for (int i = 0; i < 3; ++i) c.fillRect(w / 2 - 20, h / 2 + 6 + 6 * i, 44 - 8 * i, 2, {120, 110, 96, 255});
    }
    return c;
}

// A parcel standing upright: brown paper tied with string.
Canvas sliderParcel(int w, int h) {
    Canvas c = rimmedBox(w, h, {176, 134, 86, 255}, 5, 2);
    c.fillRect(w / 2 - 1, 2, 3, h - 4, {236, 220, 180, 255});
    c.fillRect(2, h / 2 - 1, w - 4, 3, {236, 220, 180, 255});
    return c;
}

// The centre block: a brass block with an arrow pointing down.
Canvas sliderCentre(int w, int h) {
    Canvas c = rimmedBox(w, h, {206, 164, 64, 255}, 6, 3);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    c.paint(0, 0, w, h, {110, 80, 24, 255}, [=](float px, float py) {
        return std::max({coverSegment(px, py, fw / 2, fh * 0.25f, fw / 2, fh * 0.72f, 3.0f),
                         coverSegment(px, py, fw / 2, fh * 0.75f, fw * 0.28f, fh * 0.58f, 3.0f),
                         coverSegment(px, py, fw / 2, fh * 0.75f, fw * 0.72f, fh * 0.58f, 3.0f)});
    });
    return c;
}

// A soft shadow under a box.
Canvas sliderShadow(int w, int h) {
    Canvas c(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    c.paint(0, 0, w, h, {0, 0, 0, 96}, [=](float px, float py) { return coverRoundedBox(px, py, 0, 0, fw, fh, 6); });
    return c;
}

// The button under the centre block, raised or pressed.
Canvas sliderButton(bool pressed) {
    Canvas c(44, 44);
    const Rgba red = pressed ? Rgba{120, 30, 26, 255} : Rgba{200, 48, 40, 255};
    c.paint(0, 0, 44, 44, {60, 50, 44, 255}, [](float px, float py) { return coverDisc(px, py, 22, 22, 21); });
    c.paint(0, 0, 44, 44, red, [=](float px, float py) { return coverDisc(px, py, 22, pressed ? 23.0f : 21.0f, pressed ? 14.0f : 16.0f); });
    if (!pressed) c.paint(0, 0, 44, 44, {255, 170, 150, 200}, [](float px, float py) { return coverDisc(px, py, 17, 15, 4); });
    return c;
}

// The room "LetterBoxSlider": its background, board, letters, parcels, the block, shadows, button,
// the brass rail over the board, and its two sounds.
bool letterBoxSlider(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/LetterBoxSlider/";
    const std::string images = room + "Images/";
    const int w1 = kSliderPitch - 4, w2 = 2 * kSliderPitch - 4;
    Canvas background(400, 420);
    background.verticalGradient(0, 0, 400, 420, {44, 62, 52, 255}, {28, 40, 34, 255});
    for (int y = 12; y < 420; y += 24) background.fillRect(0, y, 400, 1, {38, 54, 46, 255});
    bool ok = out.png(images + "background.png", background, false) &&
              out.png(images + "board.png", sliderBoard(), false) &&
              out.png(images + "box.png", sliderLetter(w1, w1), true) &&
              out.png(images + "boxh.png", sliderLetter(w2, w1), true) &&
              out.png(images + "boxv.png", sliderParcel(w1, w2), true) &&
              out.png(images + "box_shadow.png", sliderShadow(w1, w1), true) &&
              out.png(images + "boxh_shadow.png", sliderShadow(w2, w1), true) &&
              out.png(images + "boxv_shadow.png", sliderShadow(w1, w2), true) &&
              out.png(images + "centre.png", sliderCentre(w1, w2), true) &&
              out.png(images + "button.png", sliderButton(false), true) &&
              out.png(images + "button_pressed.png", sliderButton(true), true) &&
              out.png(images + "top.png", rimmedBox(4 * kSliderPitch + 2 * kSliderRim + 16, 16, {190, 150, 70, 255}, 5, 2), true);
    struct Tone {
        const char* name;
        double seconds, freq, wobble;
    };
    for (const Tone& t : {Tone{"box_move", 0.12, 330, 0.0}, Tone{"box_win_move", 0.6, 880, 0.02}}) {
        const std::string path = room + "Sounds/" + t.name + ".wav";
        ok = ok && out.makeFolderOf(path) && writeTone(path, t.seconds, t.freq, t.wobble, out.error) && out.done(path);
    }
    return ok;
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

// ---- the cadet questioning room: four cadets in a row in front of a barrack wall, the question
// panel, the answer's plate and a pointer over each cadet.

constexpr Rgba kUniform{96, 112, 70, 255};
constexpr int kCadetW = 80, kCadetH = 150;

// One frame of a cadet into the strip at column `frame`: his arms from the shoulders to the hands
// (offsets from the standing pose) and his head shifted sideways by `headShift`.
void questionsCadet(Canvas& c, int frame, float leftHandY, float rightHandY, float rightHandX, float headShift) {
    const float x0 = static_cast<float>(frame * kCadetW);
    const int ix = frame * kCadetW;
    const Rgba skin{232, 196, 160, 255};
    const Rgba boots{40, 34, 30, 255};
    c.paint(ix, 0, ix + kCadetW, kCadetH, boots, [=](float px, float py) {
        return std::max(coverRoundedBox(px, py, x0 + 24, 100, 13, 48, 3), coverRoundedBox(px, py, x0 + 43, 100, 13, 48, 3));
    });
    c.paint(ix, 0, ix + kCadetW, kCadetH, kUniform, [=](float px, float py) {
        return std::max(coverRoundedBox(px, py, x0 + 20, 40, 40, 66, 8), coverRoundedBox(px, py, x0 + 24, 96, 32, 30, 3));
    });
    c.paint(ix, 0, ix + kCadetW, kCadetH, darker(kUniform, 0.8f), [=](float px, float py) {
        return std::max(coverSegment(px, py, x0 + 22, 46, x0 + 12, leftHandY, 5),
                        coverSegment(px, py, x0 + 58, 46, x0 + 68 + rightHandX, rightHandY, 5));
    });
    c.paint(ix, 0, ix + kCadetW, kCadetH, skin, [=](float px, float py) {
        return std::max({coverDisc(px, py, x0 + 40 + headShift, 24, 14), coverDisc(px, py, x0 + 12, leftHandY, 5),
                         coverDisc(px, py, x0 + 68 + rightHandX, rightHandY, 5)});
    });
    c.paint(ix, 0, ix + kCadetW, kCadetH, darker(kUniform, 0.6f), [=](float px, float py) {
        return coverRoundedBox(px, py, x0 + 24 + headShift, 6, 32, 10, 4);
    });
}

// The strip of `frames` frames of one movement: 0 standing (breathing), 1 a salute, 2 a shrug, 3 a
// head shake.
Canvas questionsStrip(int movement, int frames) {
    Canvas c(kCadetW * frames, kCadetH);
    for (int f = 0; f < frames; ++f) {
        const float t = static_cast<float>(f) / static_cast<float>(std::max(1, frames - 1));
        const float lift = std::sin(t * 3.14159265f);
        switch (movement) {
            case 1: questionsCadet(c, f, 96, 96 - 78 * lift, -30 * lift, 0); break;
            case 2: questionsCadet(c, f, 96 - 40 * lift, 96 - 40 * lift, 0, 0); break;
            case 3: questionsCadet(c, f, 96, 96, 0, f % 2 == 0 ? -4.0f : 4.0f); break;
            default: questionsCadet(c, f, 96 + f, 96 + f, 0, 0); break;
        }
    }
    return c;
}

Canvas questionsWall() {
    const int w = 560, h = 440;
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, 330, {150, 140, 118, 255}, {120, 110, 92, 255});
    for (int y = 20; y < 330; y += 22) c.fillRect(0, y, w, 1, {132, 122, 102, 255});
    c.fillRect(0, 330, w, 8, {80, 64, 48, 255});
    c.verticalGradient(0, 338, w, h - 338, {104, 84, 62, 255}, {70, 56, 42, 255});
    for (int y = 350; y < h; y += 16) c.fillRect(0, y, w, 1, {60, 46, 34, 255});
    return c;
}

bool theQuestionsGame(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/TheQuestionsGame/";
    const std::string images = room + "Images/";
    Canvas highlight(340, 32);
    highlight.paint(0, 0, 340, 32, {230, 190, 90, 150}, [](float px, float py) { return coverRoundedBox(px, py, 0, 0, 340, 32, 6); });
    Canvas line(340, 32, {255, 255, 255, 16});
    Canvas pointer(24, 22);
    pointer.paint(0, 0, 24, 22, {246, 240, 224, 255}, [](float px, float py) {
        return std::clamp(1.0f - (py - 0.0f) / 22.0f - std::fabs(px - 12.0f) / 12.0f + 0.5f, 0.0f, 1.0f) *
               (py < 22.0f ? 1.0f : 0.0f);
    });
    Canvas text(480, 40, {0, 0, 0, 0});
    bool ok = out.png(images + "background.png", questionsWall(), false) &&
              out.png(images + "cadet_idle.png", questionsStrip(0, 2), true) &&
              out.png(images + "cadet_react1.png", questionsStrip(1, 4), true) &&
              out.png(images + "cadet_react2.png", questionsStrip(2, 4), true) &&
              out.png(images + "cadet_react3.png", questionsStrip(3, 4), true) &&
              out.png(images + "dialog_back.png", rimmedBox(380, 124, {40, 48, 40, 230}, 10, 3), true) &&
              out.png(images + "q_highlight.png", highlight, true) && out.png(images + "q_line.png", line, true) &&
              out.png(images + "pointer.png", pointer, true) &&
              out.png(images + "response.png", rimmedBox(500, 56, {246, 240, 224, 255}, 14, 2), true) &&
              out.png(images + "rtext.png", text, true) &&
              out.png(images + "complete.png", rimmedBox(300, 40, {34, 44, 58, 230}, 8, 2), true) &&
              out.png(images + "note.png", rimmedBox(360, 36, {236, 226, 196, 255}, 6, 2), true);
    struct Tone {
        const char* name;
        double seconds, freq, wobble;
    };
    std::string list;
    for (const Tone& t : {Tone{"soldier_puzzle_completed", 0.8, 784, 0.02}, Tone{"soldier_reaction_1", 0.2, 440, 0.0},
                          Tone{"soldier_reaction_2", 0.25, 330, 0.01}, Tone{"soldier_reaction_3", 0.25, 262, 0.01}}) {
        const std::string path = room + "Sounds/" + t.name + ".wav";
        ok = ok && out.makeFolderOf(path) && writeTone(path, t.seconds, t.freq, t.wobble, out.error) && out.done(path);
        list += std::string(t.name) + ".wav 0.8\n";
    }
    return ok && out.text(room + "Sounds/_sounds.list", list);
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
    ok = ok && generateCoffeeStain(data, out);
    ok = ok && generateCoffeeStainTable(data, out);
    ok = ok && letterBoxSlider(data, out);
    ok = ok && laundrySortPuzzle(data, out);
    ok = ok && theQuestionsGame(data, out);
    return ok;
}

}  // namespace demogen
