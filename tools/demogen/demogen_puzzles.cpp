#include "demogen_puzzles.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "demogen_canvas.h"
#include "demogen_media.h"
#include "demogen_parts.h"

namespace demogen {

namespace {

// The hub's wall: where the picture rail runs, where the panelling and the floor begin.
constexpr int kRailY = 150;
constexpr int kPanelY = 620;
constexpr int kFloorY = 680;
// The plaques hang in six columns of up to seven below the rail, one lamp over each column (the slots the
// room's objects file names: X = 20 + 138 × column, Y = 172 + 64 × row).
constexpr int kColumns = 6;
constexpr int kColumnPitch = 138;
constexpr int kPlaqueWidth = 128;
constexpr int kPlaqueHeight = 60;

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
            [=](float px, float py) { return coverRoundedBox(px, py, 8, 6, w - 16, h - 12, 3); });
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

// ---- the Morse code room: a desk with a message sheet on the left, the partner's corner on the
// right, a book of Morse codes, pencils and their tray, ink marks and speech balloons.

Canvas morseDesk() {
    const int w = 640, h = 480;
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, h, {112, 78, 48, 255}, {84, 56, 34, 255});
    for (int y = 22; y < h; y += 26) c.fillRect(0, y, w, 1, {96, 66, 40, 255});
    // The message sheet the letters and marks are written on.
    c.paint(14, 14, 330, 236, {244, 238, 220, 255}, [](float px, float py) { return coverRoundedBox(px, py, 16, 16, 312, 218, 4); });
    // A rule under each line of letters and marks (lines 38.4 pixels apart from y = 26).
    for (int k = 0; k < 5; ++k) c.fillRect(26, 66 + k * 384 / 10, 290, 1, {190, 200, 220, 255});
    // The partner's corner: a lamp's pool of light.
    c.paint(360, 0, w, 160, {255, 236, 190, 40}, [](float px, float py) {
        const float dx = (px - 520) / 120, dy = (py - 40) / 90;
        return std::clamp(1.0f - (dx * dx + dy * dy), 0.0f, 1.0f);
    });
    return c;
}

// The code book: a cream page in a dark binding.
Canvas morseBook() {
    const int w = 300, h = 300;
    Canvas c(w, h);
    c.paint(0, 0, w, h, {70, 40, 30, 255}, [=](float px, float py) { return coverRoundedBox(px, py, 0, 0, w, h, 8); });
    c.paint(0, 0, w, h, {246, 240, 222, 255}, [=](float px, float py) { return coverRoundedBox(px, py, 8, 8, w - 16, h - 16, 4); });
    return c;
}

// A pencil along its length (left to right, or top to bottom when upright): the yellow body, the
// sharpened wood and the lead at its tip.
Canvas morsePencil(int w, int h, bool upright) {
    Canvas c(w, h);
    const float len = static_cast<float>(upright ? h : w), thick = static_cast<float>(upright ? w : h);
    // Distance along the pencil and across it for a pixel.
    const auto along = [=](float px, float py) { return upright ? py : px; };
    const auto across = [=](float px, float py) { return std::fabs((upright ? px : py) - thick / 2); };
    c.paint(0, 0, w, h, {214, 170, 40, 255}, [=](float px, float py) {
        return along(px, py) < len - 14 && across(px, py) < thick / 2 - 1 ? 1.0f : 0.0f;
    });
    c.paint(0, 0, w, h, {230, 200, 160, 255}, [=](float px, float py) {
        const float t = (along(px, py) - (len - 14)) / 14.0f;
        return t >= 0 && across(px, py) < (1 - t) * (thick / 2 - 1) ? 1.0f : 0.0f;
    });
    c.paint(0, 0, w, h, {40, 40, 40, 255}, [=](float px, float py) {
        return along(px, py) > len - 6 && across(px, py) < 2 ? 1.0f : 0.0f;
    });
    return c;
}

Canvas morseDot() {
    Canvas c(8, 8);
    c.paint(0, 0, 8, 8, {120, 128, 150, 255}, [](float px, float py) { return coverDisc(px, py, 4, 4, 3.5f); });
    return c;
}

Canvas morseDash() {
    Canvas c(20, 8);
    c.paint(0, 0, 20, 8, {120, 128, 150, 255}, [](float px, float py) { return coverRoundedBox(px, py, 1, 2, 18, 4, 2); });
    return c;
}

// The card shown once the answer is decoded: a green card with a tick.
Canvas morseWinStamp() {
    Canvas c = rimmedBox(180, 60, {200, 236, 200, 255}, 8, 3);
    c.paint(0, 0, 180, 60, {40, 120, 50, 255}, [](float px, float py) {
        return std::max(coverSegment(px, py, 66, 30, 84, 46, 4), coverSegment(px, py, 84, 46, 116, 14, 4));
    });
    return c;
}

// A tone of the given pitch and length, with soft ends.
std::vector<float> morseTone(double freq, double seconds) {
    constexpr int rate = 22050;
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double envelope = std::min({1.0, t / 0.01, (seconds - t) / 0.02});
        samples[i] = static_cast<float>(0.5 * envelope * std::sin(2 * 3.14159265358979 * freq * t));
    }
    return samples;
}

// A soft ticking or scratching: short clicks at a fixed beat.
std::vector<float> morseClicks(double beat, double seconds, double freq) {
    constexpr int rate = 22050;
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double since = std::fmod(t, beat);
        samples[i] = static_cast<float>(0.4 * std::exp(-since / 0.008) * std::sin(2 * 3.14159265358979 * freq * since));
    }
    return samples;
}

bool morseCodeRoom(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/MorseCode/";
    const std::string images = room + "Images/";
    const std::string sounds = room + "Sounds/";
    bool ok = out.png(images + "background.png", morseDesk(), false) &&
              out.png(images + "book.png", morseBook(), true) &&
              out.png(images + "pencil_lay.png", morsePencil(90, 12, false), true) &&
              out.png(images + "pencil_up.png", morsePencil(12, 80, true), true) &&
              out.png(images + "pencil_tray.png", rimmedBox(110, 26, {90, 60, 40, 255}, 6, 2), true) &&
              out.png(images + "dot.png", morseDot(), true) && out.png(images + "dash.png", morseDash(), true) &&
              out.png(images + "balloon.png", rimmedBox(130, 40, {250, 250, 240, 255}, 12, 2), true) &&
              out.png(images + "win_stamp.png", morseWinStamp(), true);
    const struct {
        const char* name;
        std::vector<float> samples;
    } tones[] = {
        {"morse_dot", morseTone(740, 0.09)},
        {"morse_dash", morseTone(740, 0.27)},
        {"morse_watch", morseClicks(0.5, 1.0, 2400)},
        {"morse_writting", morseClicks(0.07, 0.6, 900)},
    };
    for (const auto& tone : tones) {
        const std::string path = sounds + tone.name + ".wav";
        ok = ok && out.makeFolderOf(path) && writeWav(path, tone.samples, 22050, out.error) && out.done(path);
    }
    return ok;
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

// ---- the cipher: a desk with a notebook and a card for the key table, tiles on small cards, two
// label plates, three tones

// A short tone with a quick decay, 22050 samples a second.
bool writeDecipherTone(const std::string& path, double seconds, double freq, double fall, Output& out) {
    constexpr int kRate = 22050;
    std::vector<float> samples(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = freq * (1.0 - fall * t / seconds);
        samples[i] = static_cast<float>(0.4 * std::exp(-5.0 * t / seconds) * std::sin(2.0 * 3.14159265358979 * f * t));
    }
    return out.makeFolderOf(path) && writeWav(path, samples, kRate, out.error) && out.done(path);
}

bool decipherRoom(const std::string& data, Output& out) {
    const std::string images = data + "_Locations/Puzzles/Decipher/Images/";
    const std::string sounds = data + "_Locations/Puzzles/Decipher/Sounds/";
    // The desk: dark wood with a few grain lines.
    Canvas desk(800, 600);
    desk.verticalGradient(0, 0, 800, 600, {84, 58, 40, 255}, {52, 36, 26, 255});
    for (int y = 30; y < 600; y += 46) desk.fillRect(0, y, 800, 1, {66, 46, 32, 255});
    // A light card under the key table, so that its ink reads as well as the notebook's.
    desk.paint(30, 318, 770, 430, {222, 210, 180, 255},
               [](float px, float py) { return coverRoundedBox(px, py, 30, 318, 740, 112, 6); });
    // The notebook: an open page with ruled lines and a margin.
    Canvas notebook = rimmedBox(640, 240, {240, 232, 208, 255}, 6, 3);
    for (int y = 52; y < 226; y += 22) notebook.fillRect(16, y, 608, 1, {170, 186, 210, 255});
    notebook.fillRect(22, 8, 2, 224, {210, 120, 110, 255});
    // A tile: a small light card.
    Canvas tile = rimmedBox(40, 44, {236, 226, 196, 255}, 4, 2);
    return out.png(images + "background.png", desk, false) && out.png(images + "notebook.png", notebook, true) &&
           out.png(images + "label.png", rimmedBox(110, 30, {40, 50, 64, 230}, 6, 2), true) &&
           out.png(images + "tile.png", tile, true) &&
           out.png(images + "win_plate.png", rimmedBox(300, 40, {236, 214, 150, 255}, 8, 3), true) &&
           writeDecipherTone(sounds + "qa_letter_take.wav", 0.1, 700, 0.0, out) &&
           writeDecipherTone(sounds + "qa_letter_put_correct.wav", 0.3, 880, -0.3, out) &&
           writeDecipherTone(sounds + "qa_letter_put_wrong.wav", 0.3, 220, 0.4, out);
}

// A seven-segment digit in the box (x, y, w, h), drawn with strokes of the colour.
void lockerDigit(Canvas& c, int digit, float x, float y, float w, float h, Rgba colour) {
    static const unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const float m = y + h / 2.0f, r = x + w, b = y + h, t = 2.2f;
    const float lines[7][4] = {{x, y, r, y}, {r, y, r, m}, {r, m, r, b}, {x, b, r, b},
                               {x, m, x, b}, {x, y, x, m}, {x, m, r, m}};
    for (int s = 0; s < 7; ++s) {
        if ((kSegments[digit] & (1u << s)) == 0) continue;
        const float* l = lines[s];
        c.paint(0, 0, c.width(), c.height(), colour,
                [=](float px, float py) { return coverSegment(px, py, l[0], l[1], l[2], l[3], t); });
    }
}

// A number plate of three digits, 60 x 40, its top left at (x, y).
void lockerPlate(Canvas& c, int x, int y, int number) {
    c.paint(x, y, x + 60, y + 40, {236, 232, 214, 255},
            [=](float px, float py) { return coverRoundedBox(px, py, x, y, 60, 40, 4); });
    const int digits[3] = {number / 100 % 10, number / 10 % 10, number % 10};
    for (int i = 0; i < 3; ++i) lockerDigit(c, digits[i], x + 8.0f + 16.0f * i, y + 9.0f, 11.0f, 22.0f, {40, 40, 50, 255});
}

// A closed locker door, 100 x 260, its number plate at (20, 26).
Canvas lockerDoor(int number) {
    Canvas c = rimmedBox(100, 260, {86, 112, 136, 255}, 4, 3);
    for (int i = 0; i < 5; ++i) c.fillRect(24, 110 + 10 * i, 52, 4, {54, 72, 90, 255});
    c.fillRect(80, 150, 8, 30, {200, 200, 206, 255});
    lockerPlate(c, 20, 26, number);
    return c;
}

// The open locker: its dark inside with a shelf, a cap and a folder.
Canvas lockerInside() {
    Canvas c = rimmedBox(100, 260, {30, 34, 40, 255}, 4, 3);
    c.fillRect(6, 80, 88, 4, {90, 96, 104, 255});
    c.paint(0, 0, 100, 260, {60, 80, 140, 255}, [](float px, float py) { return coverRoundedBox(px, py, 24, 52, 52, 26, 10); });
    c.paint(0, 0, 100, 260, {220, 190, 90, 255}, [](float px, float py) { return coverRoundedBox(px, py, 20, 140, 58, 76, 3); });
    return c;
}

// A cadet in his tunic colour, 60 x 150.
Canvas lockerCadet(Rgba tunic) {
    Canvas c(60, 150);
    c.paint(0, 0, 60, 150, {40, 40, 50, 255}, [](float px, float py) {
        return std::max(coverRoundedBox(px, py, 16, 100, 12, 48, 4), coverRoundedBox(px, py, 32, 100, 12, 48, 4));
    });
    c.paint(0, 0, 60, 150, tunic, [](float px, float py) { return coverRoundedBox(px, py, 8, 36, 44, 70, 10); });
    c.paint(0, 0, 60, 150, {232, 196, 160, 255}, [](float px, float py) { return coverDisc(px, py, 30, 20, 14); });
    c.paint(0, 0, 60, 150, darker(tunic, 0.6f), [](float px, float py) { return coverRoundedBox(px, py, 14, 2, 32, 10, 4); });
    return c;
}

// An arrow pointing down at (tipX, 50) from the side the other end lies on.
Canvas lockerArrow(float tipX, float tailX) {
    Canvas c(60, 52);
    c.paint(0, 0, 60, 52, {250, 210, 60, 255}, [=](float px, float py) {
        const float shaft = coverSegment(px, py, tailX, 4, tipX, 44, 4);
        const float head = std::max(coverSegment(px, py, tipX, 48, tipX - 12, 34, 3.5f),
                                    coverSegment(px, py, tipX, 48, tipX + 12, 34, 3.5f));
        return std::max(shaft, head);
    });
    return c;
}

// The room "LockerNumber": six lockers 101 to 106, four cadets, the bubble, the arrows, the red cross
// and four tones.
bool lockerNumber(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/LockerNumber/";
    const std::string images = room + "Images/";
    Canvas background(760, 520);
    background.verticalGradient(0, 0, 760, 360, {150, 160, 168, 255}, {120, 130, 140, 255});
    background.verticalGradient(0, 360, 760, 160, {96, 80, 64, 255}, {70, 56, 44, 255});
    background.fillRect(0, 356, 760, 6, {60, 60, 66, 255});
    Canvas cross(60, 40);
    cross.paint(0, 0, 60, 40, {220, 30, 30, 255}, [](float px, float py) {
        return std::max(coverSegment(px, py, 4, 4, 56, 36, 3.5f), coverSegment(px, py, 4, 36, 56, 4, 3.5f));
    });
    Canvas label(60, 40);
    lockerPlate(label, 0, 0, 104);
    const Rgba tunics[4] = {{60, 90, 60, 255}, {120, 60, 50, 255}, {60, 70, 130, 255}, {130, 110, 50, 255}};
    bool ok = out.png(images + "background.png", background, false) && out.png(images + "redx.png", cross, true) &&
              out.png(images + "inside.png", lockerInside(), true) && out.png(images + "label.png", label, true) &&
              out.png(images + "bubble.png", rimmedBox(420, 80, {250, 250, 244, 255}, 14, 3), true) &&
              out.png(images + "bubble_text.png", Canvas(400, 64), true) &&
              out.png(images + "select.png", rimmedBox(70, 10, {250, 220, 80, 255}, 5, 2), true) &&
              out.png(images + "hint_left.png", lockerArrow(15, 50), true) &&
              out.png(images + "hint_right.png", lockerArrow(45, 10), true);
    for (int n = 101; n <= 106 && ok; ++n) ok = out.png(images + "locker" + std::to_string(n) + ".png", lockerDoor(n), true);
    for (int i = 0; i < 4 && ok; ++i) ok = out.png(images + "cadet" + std::to_string(i + 1) + ".png", lockerCadet(tunics[i]), true);
    struct Tone {
        const char* name;
        double seconds, freq, wobble;
    };
    for (const Tone& t : {Tone{"locker_mark", 0.12, 520, 0.0}, Tone{"locker_unmark", 0.12, 390, 0.0},
                          Tone{"locker_open", 0.6, 660, 0.02}, Tone{"locker_failed", 0.4, 180, 0.03}}) {
        const std::string path = room + "Sounds/" + t.name + ".wav";
        ok = ok && out.makeFolderOf(path) && writeTone(path, t.seconds, t.freq, t.wobble, out.error) && out.done(path);
    }
    return ok;
}

// A case-building room: its wall, the table, five table cards in the room's colours, five evidence
// tokens, the dialogue bubble, the closing banner and the five put-down tones.
bool makeCaseRoom(const std::string& data, Output& out, const char* room, const Rgba (&colours)[5],
                  const char* const (&sounds)[5], double baseFreq) {
    const std::string d = data + "_Locations/Puzzles/" + room + "/";
    const std::string img = d + "Images/";
    Canvas wall(560, 400);
    wall.verticalGradient(0, 0, 560, 400, {52, 58, 70, 255}, {30, 34, 42, 255});
    bool ok = out.png(img + "background.png", wall, false) &&
              out.png(img + "table.png", rimmedBox(480, 170, {120, 82, 50, 255}, 10, 4), true) &&
              out.png(img + "bubble.png", rimmedBox(120, 36, {240, 236, 220, 255}, 12, 2), true) &&
              out.png(img + "win.png", rimmedBox(300, 44, {214, 178, 70, 255}, 8, 3), true);
    for (int i = 0; i < 5 && ok; ++i) {
        const Rgba c = colours[i];
        Canvas card = rimmedBox(86, 100, c, 5, 3);
        card.fillRect(14, 20, 58, 4, {40, 36, 30, 200});
        card.fillRect(14, 34, 44, 4, {40, 36, 30, 200});
        card.fillRect(14, 48, 52, 4, {40, 36, 30, 200});
        Canvas token(48, 48);
        token.paint(0, 0, 48, 48, c, [](float px, float py) { return coverDisc(px, py, 24, 24, 22); });
        token.paint(0, 0, 48, 48, {255, 255, 255, 160}, [](float px, float py) { return coverDisc(px, py, 18, 16, 6); });
        ok = out.png(img + "card" + std::to_string(i + 1) + ".png", card, true) &&
             out.png(img + "token" + std::to_string(i + 1) + ".png", token, true);
    }
    for (int i = 0; i < 5 && ok; ++i) {
        const std::string path = d + "Sounds/" + sounds[i] + ".wav";
        ok = out.makeFolderOf(path) && writeTone(path, 0.2, baseFreq + 60.0 * i, 0.0, out.error) && out.done(path);
    }
    return ok;
}

bool makeCaseTarrow(const std::string& data, Output& out) {
    const Rgba colours[5] = {{90, 120, 200, 255}, {220, 120, 160, 255}, {236, 226, 190, 255}, {200, 200, 200, 255}, {140, 200, 140, 255}};
    const char* const sounds[5] = {"mc_jacket", "mc_magazine", "mc_letter", "mc_newspaper", "mc_card"};
    return makeCaseRoom(data, out, "MakeCaseTarrow", colours, sounds, 300.0);
}

bool makeCaseSheriff(const std::string& data, Output& out) {
    const Rgba colours[5] = {{230, 230, 220, 255}, {90, 160, 110, 255}, {70, 70, 90, 255}, {236, 210, 160, 255}, {170, 130, 200, 255}};
    const char* const sounds[5] = {"evidence_put_on_report", "evidence_put_on_bottle", "evidence_put_on_mobile",
                                   "evidence_put_on_letter", "evidence_put_on_photo"};
    return makeCaseRoom(data, out, "MakeCaseSheriff", colours, sounds, 360.0);
}

// The name selection room: the wall, a name plate, the tick that marks a name and the banner.
bool selectNames(const std::string& data, Output& out) {
    const std::string img = data + "_Locations/Puzzles/SelectNames/Images/";
    Canvas wall(560, 400);
    wall.verticalGradient(0, 0, 560, 400, {60, 52, 44, 255}, {34, 30, 26, 255});
    Canvas tick(28, 28);
    tick.paint(0, 0, 28, 28, {200, 40, 36, 255}, [](float px, float py) {
        return std::max(coverSegment(px, py, 4, 14, 11, 22, 3), coverSegment(px, py, 11, 22, 24, 5, 3));
    });
    return out.png(img + "background.png", wall, false) &&
           out.png(img + "plate.png", rimmedBox(200, 36, {236, 228, 204, 255}, 6, 2), true) &&
           out.png(img + "tick.png", tick, true) &&
           out.png(img + "win.png", rimmedBox(300, 44, {214, 178, 70, 255}, 8, 3), true);
}

// ---- the secret drawer

// A wooden desk front seen head on: its top, a drawer front whose middle is a strip of sliding
// panels, and the lower drawers.
Canvas drawerDesk() {
    const int w = 480, h = 360;
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, h, {70, 58, 52, 255}, {46, 38, 34, 255});
    c.fillRect(0, 96, w, 12, {150, 104, 62, 255});
    c.fillRect(0, 108, w, h - 108, {122, 82, 48, 255});
    c.paint(0, 108, w, h, {108, 72, 42, 255},
            [](float px, float py) { return coverRoundedBox(px, py, 180, 126, 240, 104, 6); });
    c.fillRect(186, 136, 228, 64, {60, 40, 26, 255});
    for (int y : {262, 312}) c.fillRect(180, y, 240, 40, {112, 76, 44, 255});
    for (int y : {280, 330}) c.fillRect(286, y, 28, 6, {200, 170, 110, 255});
    return c;
}

// A panel of the strip: a wooden square with `dots` brass studs so that its place in the order shows.
Canvas drawerPanel(int dots) {
    Canvas c = rimmedBox(40, 56, {168, 120, 72, 255}, 4, 3);
    for (int i = 0; i < dots; ++i) {
        const float cy = 12.0f + 11.0f * i;
        c.paint(0, 0, 40, 56, {224, 190, 110, 255}, [=](float px, float py) { return coverDisc(px, py, 20, cy, 3.5f); });
    }
    return c;
}

// A tool lying flat: a handle of `handle` colour and a steel head of the tool's shape.
Canvas drawerTool(int kind) {
    Canvas c(72, 24);
    const Rgba handle = kind == 0 ? Rgba{200, 60, 50, 255} : (kind == 1 ? Rgba{60, 110, 190, 255} : Rgba{80, 80, 86, 255});
    c.paint(0, 0, 72, 24, handle, [](float px, float py) { return coverRoundedBox(px, py, 2, 6, 30, 12, 5); });
    const Rgba steel{196, 200, 208, 255};
    if (kind == 0) {
        c.paint(0, 0, 72, 24, steel, [](float px, float py) { return coverSegment(px, py, 32, 12, 70, 12, 2.0f); });
    } else if (kind == 1) {
        c.paint(0, 0, 72, 24, steel, [](float px, float py) { return coverSegment(px, py, 32, 10, 68, 4, 2.5f); });
        c.paint(0, 0, 72, 24, steel, [](float px, float py) { return coverSegment(px, py, 32, 14, 68, 20, 2.5f); });
    } else {
        c.paint(0, 0, 72, 24, steel, [](float px, float py) { return coverSegment(px, py, 30, 12, 58, 12, 3.5f); });
        c.paint(0, 0, 72, 24, steel, [](float px, float py) { return coverRing(px, py, 62, 12, 4, 9); });
    }
    return c;
}

bool generateSecretDrawer(const std::string& data, Output& out) {
    const std::string d = data + "_Locations/Puzzles/SecretDrawer/";
    const std::string img = d + "Images/";
    Canvas plate = rimmedBox(40, 56, {150, 104, 62, 255}, 4, 3);
    plate.paint(0, 0, 40, 56, {40, 26, 18, 255}, [](float px, float py) { return coverDisc(px, py, 20, 28, 7); });
    Canvas hole(40, 56);
    hole.fillRect(0, 0, 40, 56, {34, 22, 14, 255});
    hole.paint(0, 0, 40, 56, {200, 200, 210, 255}, [](float px, float py) { return coverRing(px, py, 20, 28, 6, 9); });
    Canvas tray = rimmedBox(120, 60, {90, 96, 104, 255}, 6, 4);
    tray.fillRect(8, 8, 104, 44, {120, 126, 136, 255});
    Canvas open = rimmedBox(240, 110, {96, 64, 38, 255}, 6, 4);
    open.fillRect(10, 10, 220, 70, {40, 28, 20, 255});
    open.paint(0, 0, 240, 110, {230, 200, 90, 255}, [](float px, float py) { return coverRoundedBox(px, py, 80, 30, 80, 36, 4); });
    Canvas sparkle(20, 20);
    sparkle.paint(0, 0, 20, 20, {255, 240, 160, 255}, [](float px, float py) { return coverDisc(px, py, 10, 10, 6); });
    Canvas button(22, 22);
    button.paint(0, 0, 22, 22, {180, 40, 60, 255}, [](float px, float py) { return coverDisc(px, py, 11, 11, 10); });
    Canvas thimble = rimmedBox(20, 26, {190, 190, 200, 255}, 6, 2);
    Canvas pencil(70, 12);
    pencil.paint(0, 0, 70, 12, {240, 200, 40, 255}, [](float px, float py) { return coverRoundedBox(px, py, 2, 2, 56, 8, 2); });
    pencil.paint(0, 0, 70, 12, {60, 50, 40, 255}, [](float px, float py) { return coverSegment(px, py, 58, 6, 68, 6, 2.5f); });
    bool ok = out.png(img + "background.png", drawerDesk(), false) && out.png(img + "plate.png", plate, true) &&
              out.png(img + "hole.png", hole, true) && out.png(img + "tray.png", tray, true) &&
              out.png(img + "open.png", open, true) && out.png(img + "search_end.png", sparkle, true) &&
              out.png(img + "button.png", button, true) && out.png(img + "thimble.png", thimble, true) &&
              out.png(img + "pencil.png", pencil, true);
    for (int i = 1; i <= 4 && ok; ++i) ok = out.png(img + "ros" + std::to_string(i) + ".png", drawerPanel(i), true);
    const char* tools[] = {"tool1", "tool2", "wrench"};
    for (int i = 0; i < 3 && ok; ++i) ok = out.png(img + tools[i] + ".png", drawerTool(i), true);
    // A short knock for a tool tried in the hole, a wooden slide for the panels.
    ok = ok && tone(out, d + "Sounds/drawer_tool_insert.wav", 0.2, [](double t) {
             return 0.4 * std::sin(2.0 * 3.14159265 * 180.0 * t) * std::exp(-t * 18.0);
         });
    ok = ok && tone(out, d + "Sounds/drawer_move_panels.wav", 0.5, [](double t) {
             return 0.15 * std::sin(2.0 * 3.14159265 * (120.0 + 40.0 * t) * t) * (0.6 + 0.4 * std::sin(2.0 * 3.14159265 * 9.0 * t));
         });
    return ok;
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

// ---- the Morse question anagram: letter cards scattered on a green baize board, the code book
// that opens beside them, small ink marks and the card shown once the question is decoded.

// The desk: a baize board at the top left where the cards lie in two lines, the rest wood.
Canvas anagramDesk() {
    const int w = 640, h = 480;
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, h, {104, 74, 46, 255}, {78, 52, 32, 255});
    for (int y = 24; y < h; y += 28) c.fillRect(0, y, w, 1, {90, 62, 38, 255});
    c.paint(20, 16, 312, 178, {30, 20, 12, 110}, [](float px, float py) { return coverRoundedBox(px, py, 24, 20, 286, 156, 8); });
    c.paint(16, 12, 306, 172, {52, 96, 62, 255}, [](float px, float py) { return coverRoundedBox(px, py, 18, 14, 286, 156, 8); });
    c.paint(16, 12, 306, 172, {120, 90, 50, 255}, [](float px, float py) {
        return coverRoundedBox(px, py, 18, 14, 286, 156, 8) - coverRoundedBox(px, py, 24, 20, 274, 144, 5);
    });
    return c;
}

// A letter card: a cream card 40 × 38 with a thin rim, in a picture 52 high whose top and bottom
// 7 rows stay clear (a line's marks sit in that gap, above the next line's cards).
Canvas anagramTile() {
    Canvas c(40, 52);
    c.paint(0, 7, 40, 45, {150, 126, 90, 255}, [](float px, float py) { return coverRoundedBox(px, py, 0, 7, 40, 38, 5); });
    c.paint(0, 7, 40, 45, {246, 238, 214, 255}, [](float px, float py) { return coverRoundedBox(px, py, 2, 9, 36, 34, 4); });
    return c;
}

// The card shown once the question is decoded: a light card with a green tick.
Canvas anagramWin() {
    Canvas c = rimmedBox(160, 56, {214, 236, 204, 255}, 8, 3);
    c.paint(0, 0, 160, 56, {40, 120, 50, 255}, [](float px, float py) {
        return std::max(coverSegment(px, py, 58, 28, 74, 42, 4), coverSegment(px, py, 74, 42, 104, 12, 4));
    });
    return c;
}

// The photo of the code book the player carries in from the hub.
Canvas anagramBookPhoto() {
    Canvas c = rimmedBox(44, 34, {238, 234, 224, 255}, 2, 1);
    c.paint(0, 0, 44, 34, {70, 40, 30, 255}, [](float px, float py) { return coverRoundedBox(px, py, 5, 4, 34, 26, 2); });
    c.paint(0, 0, 44, 34, {232, 224, 204, 255}, [](float px, float py) { return coverRoundedBox(px, py, 8, 7, 28, 20, 1); });
    for (int k = 0; k < 4; ++k) c.fillRect(11, 10 + 4 * k, 22, 1, {120, 110, 100, 255});
    return c;
}

bool morseQuestionAnagram(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/MorseQuestionAnagram/";
    const std::string images = room + "Images/";
    const std::string sounds = room + "Sounds/";
    Canvas dot(6, 6);
    dot.paint(0, 0, 6, 6, {240, 232, 204, 255}, [](float px, float py) { return coverDisc(px, py, 3, 3, 2.6f); });
    Canvas dash(14, 6);
    dash.paint(0, 0, 14, 6, {240, 232, 204, 255}, [](float px, float py) { return coverRoundedBox(px, py, 1, 1, 12, 4, 2); });
    bool ok = out.png(images + "background.png", anagramDesk(), false) && out.png(images + "tile.png", anagramTile(), true) &&
              out.png(images + "book.png", morseBook(), true) && out.png(images + "dot.png", dot, true) &&
              out.png(images + "dash.png", dash, true) && out.png(images + "win_card.png", anagramWin(), true) &&
              out.png(data + "_Locations/Rooms/PuzzleGallery/Images/book_foto.png", anagramBookPhoto(), true) &&
              out.text(images + "_images.list",
                       "background.png 0565 8888\ntile.png 4444 8888\nbook.png 4444 8888\ndot.png 4444 8888\n"
                       "dash.png 4444 8888\nwin_card.png 4444 8888\n");
    struct Tone {
        const char* name;
        double seconds, freq, wobble;
    };
    std::string list;
    for (const Tone& t : {Tone{"anagram_dot", 0.09, 740, 0.0}, Tone{"anagram_dash", 0.27, 740, 0.0},
                          Tone{"morse_letter_swap", 0.18, 520, 0.03}, Tone{"morse_letter_on_place", 0.12, 880, 0.0},
                          Tone{"morse_question_complete", 0.7, 660, 0.02}}) {
        ok = ok && roomTone(out, sounds, t.name, t.seconds, t.freq, t.wobble);
        list += std::string(t.name) + ".wav 0.8\n";
    }
    return ok && out.text(sounds + "_sounds.list", list);
}

// ---- the honours board: a dark wooden board of two columns of names under a carved title, the
// letter cards, the tray at the foot of the board, the completion plate, the sparks that run along a
// completed name and four short tones.

Canvas honorsBoardWall() {
    const int w = 845, h = 768;
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, h, {74, 62, 52, 255}, {46, 40, 34, 255});
    // The board: a rim of light wood around a dark panel, the area the rows stand on.
    c.paint(0, 0, w, h, {150, 108, 64, 255}, [](float px, float py) { return coverRoundedBox(px, py, 70, 120, 706, 604, 10); });
    c.fillRect(82, 132, 682, 580, {52, 34, 22, 255});
    // The gilt lines between the sections.
    for (int x : {96, 433}) c.fillRect(x, 186 + 31 * 7 + 13, 310, 2, {176, 140, 70, 255});
    c.fillRect(423, 180, 2, 470, {120, 86, 52, 255});
    return c;
}

bool honorsBoard(const std::string& data, Output& out) {
    const std::string d = data + "_Locations/Puzzles/HonorsBoard/";
    const std::string img = d + "Images/";
    Canvas tray = rimmedBox(480, 40, {132, 92, 54, 255}, 6, 3);
    tray.fillRect(8, 8, 464, 24, {84, 58, 36, 255});
    bool ok = out.png(img + "background.png", honorsBoardWall(), false) &&
              out.png(img + "card.png", rimmedBox(24, 26, {122, 94, 60, 255}, 4, 2), true) &&
              out.png(img + "tray.png", tray, true) &&
              out.png(img + "win.png", rimmedBox(340, 40, {214, 178, 70, 255}, 8, 3), true);
    // Gold sparks on the game's own "sparkle" texture, short-lived so that a run ends soon after its path.
    ok = ok && out.text(d + "Particles/_particles.list", "#par_clips\n") &&
         out.text(d + "Particles/#par_clips.psys",
                  "max_particles 80\nfps 50\nemitter_type 0\nemitter_life -1\nemitter_size 0 4\nemit_per_sec 60\n"
                  "blend_mode 1\nspread 0 6.2831855\nspread_relative 0\nspin_by_dir 0\nparticle_life 0.3 0.5\n"
                  "gravity 20 40\nwind 0 0\nradial_acc 0 0\ntangential_acc 0 0\nvelocity 20 50\nspin 0 3 0.5\n"
                  "size 0.7 0.1 0.2\ncolor ffffe070 00ffb030 0.1 0.1\ntexture sparkle\n");
    struct Tone {
        const char* name;
        double seconds, freq, wobble;
    };
    std::string list;
    for (const Tone& t : {Tone{"hb_letter_take", 0.15, 660, 0.0}, Tone{"hb_letter_put_correct", 0.25, 880, 0.0},
                          Tone{"hb_letter_put_wrong", 0.3, 196, 0.02}, Tone{"hb_name_completed", 0.7, 1046, 0.01}}) {
        const std::string path = d + "Sounds/" + t.name + ".wav";
        ok = ok && out.makeFolderOf(path) && writeTone(path, t.seconds, t.freq, t.wobble, out.error) && out.done(path);
        list += std::string(t.name) + ".wav 0.8\n";
    }
    return ok && out.text(d + "Sounds/_sounds.list", list);
}

// ---- the laboratory: three conveyor shelves of bottles in front of a tiled wall, their belts, the
// glass under the pouring zone, the pipette in its holder, the dish, the centrifuge's progress bar,
// the sample tubes, the stage plates, the drop and nine short tones. Two rooms share the pictures:
// "BloodTyping" (two stages) and "BloodTypingInv3" (one stage).

Canvas labWall() {
    const int w = 845, h = 768;
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, h, {196, 210, 214, 255}, {150, 166, 172, 255});
    for (int y = 0; y < h; y += 32) c.fillRect(0, y, w, 1, {170, 184, 188, 255});
    for (int x = 0; x < w; x += 32) c.fillRect(x, 0, 1, h, {170, 184, 188, 255});
    // The shelves' boards under the belts, the bench at the foot.
    for (int y : {206, 346, 486}) c.fillRect(40, y + 12, 600, 10, {110, 96, 80, 255});
    c.fillRect(0, 560, w, 208, {92, 104, 112, 255});
    c.fillRect(0, 560, w, 6, {60, 70, 76, 255});
    return c;
}

Canvas labBottle(Rgba glass) {
    Canvas c(40, 80);
    c.paint(0, 0, 40, 80, darker(glass, 0.6f), [](float px, float py) {
        return std::max(coverRoundedBox(px, py, 2, 24, 36, 56, 8), coverRoundedBox(px, py, 13, 2, 14, 26, 3));
    });
    c.paint(0, 0, 40, 80, glass, [](float px, float py) {
        return std::max(coverRoundedBox(px, py, 4, 26, 32, 52, 7), coverRoundedBox(px, py, 15, 4, 10, 24, 2));
    });
    c.fillRect(6, 40, 28, 30, {244, 240, 228, 255});  // the paper label the texts are written on
    return c;
}

Canvas labBelt(int w) {
    Canvas c(w, 12);
    c.fillRect(0, 0, w, 12, {54, 54, 58, 255});
    for (int x = 0; x < w; x += 16) c.fillRect(x, 2, 8, 8, {84, 84, 90, 255});
    return c;
}

bool bloodTyping(const std::string& data, Output& out) {
    bool ok = true;
    for (const char* name : {"BloodTyping", "BloodTypingInv3"}) {
        const std::string d = data + "_Locations/Puzzles/" + name + "/";
        const std::string img = d + "Images/";
        Canvas glass(80, 120);
        glass.paint(0, 0, 80, 120, {120, 150, 170, 200}, [](float px, float py) {
            return coverRoundedBox(px, py, 0, 0, 80, 120, 10) - coverRoundedBox(px, py, 5, 0, 70, 114, 8);
        });
        Canvas pipette(16, 80);
        pipette.paint(0, 0, 16, 80, {200, 60, 60, 255}, [](float px, float py) { return coverRoundedBox(px, py, 2, 0, 12, 22, 5); });
        pipette.paint(0, 0, 16, 80, {210, 226, 232, 255}, [](float px, float py) { return coverRoundedBox(px, py, 5, 20, 6, 60, 2); });
        Canvas fill(16, 20);
        fill.fillRect(5, 0, 6, 20, {150, 82, 180, 255});
        Canvas dish(80, 30);
        dish.paint(0, 0, 80, 30, {214, 228, 232, 230}, [](float px, float py) { return coverRoundedBox(px, py, 0, 8, 80, 22, 10); });
        dish.paint(0, 0, 80, 30, {157, 82, 180, 255}, [](float px, float py) { return coverRoundedBox(px, py, 10, 12, 60, 12, 6); });
        Canvas bar(30, 200);
        bar.verticalGradient(0, 0, 30, 200, {230, 70, 60, 255}, {250, 200, 60, 255});
        Canvas drop(8, 8);
        drop.paint(0, 0, 8, 8, {255, 255, 255, 255}, [](float px, float py) { return coverDisc(px, py, 4, 4, 3.5f); });
        Canvas tube(14, 50);
        tube.paint(0, 0, 14, 50, {200, 40, 40, 255}, [](float px, float py) { return coverRoundedBox(px, py, 1, 0, 12, 50, 6); });
        ok = ok && out.png(img + "background.png", labWall(), false) &&
             out.png(img + "bottle1.png", labBottle({190, 60, 60, 255}), true) &&
             out.png(img + "bottle2.png", labBottle({60, 150, 70, 255}), true) &&
             out.png(img + "bottle3.png", labBottle({60, 90, 190, 255}), true) &&
             out.png(img + "bottle4.png", labBottle({200, 160, 40, 255}), true) &&
             out.png(img + "BELT1.png", labBelt(560), false) && out.png(img + "BELT2.png", labBelt(560), false) &&
             out.png(img + "BELT3.png", labBelt(560), false) && out.png(img + "#N_SHELF1_SCR.png", labBelt(600), false) &&
             out.png(img + "glass.png", glass, true) && out.png(img + "pipette.png", pipette, true) &&
             out.png(img + "pipette_fill.png", fill, true) &&
             out.png(img + "holder.png", rimmedBox(36, 40, {120, 120, 128, 255}, 4, 2), true) &&
             out.png(img + "dish.png", dish, true) && out.png(img + "CENTRIFUGA_PROGRESS.png", bar, false) &&
             out.png(img + "bar_back.png", rimmedBox(30, 200, {70, 70, 76, 255}, 3, 2), true) &&
             out.png(img + "display.png", rimmedBox(330, 44, {20, 28, 30, 255}, 6, 3), true) &&
             out.png(img + "fs_drop.png", drop, true) && out.png(img + "tube.png", tube, true) &&
             out.png(img + "plate.png", rimmedBox(220, 40, {214, 178, 70, 255}, 8, 3), true) &&
             out.text(img + "_images.list",
                      "background.png 0565 8888\nbottle1.png 4444 8888\nbottle2.png 4444 8888\nbottle3.png 4444 8888\n"
                      "bottle4.png 4444 8888\nBELT1.png 0565 8888\nBELT2.png 0565 8888\nBELT3.png 0565 8888\n"
                      "#N_SHELF1_SCR.png 0565 8888\nglass.png 4444 8888\npipette.png 4444 8888\n"
                      "pipette_fill.png 4444 8888\nholder.png 4444 8888\ndish.png 4444 8888\n"
                      "CENTRIFUGA_PROGRESS.png 0565 8888\nbar_back.png 4444 8888\ndisplay.png 4444 8888\n"
                      "fs_drop.png 4444 8888\ntube.png 4444 8888\nplate.png 4444 8888\n");
        struct Tone {
            const char* name;
            double seconds, freq, wobble;
        };
        std::string list;
        for (const Tone& t : {Tone{"lab_analysis_completed", 0.7, 880, 0.01}, Tone{"lab_bottle_exchange", 0.2, 520, 0.0},
                              Tone{"lab_bottle_move_success", 0.15, 660, 0.0}, Tone{"lab_conveyor_moving", 1.0, 110, 0.05},
                              Tone{"lab_drop_correct", 0.12, 990, 0.0}, Tone{"lab_drop_last", 0.3, 1175, 0.0},
                              Tone{"lab_drop_wrong", 0.3, 196, 0.02}, Tone{"lab_dropper_fill", 0.25, 440, 0.03},
                              Tone{"lab_dropper_take", 0.12, 587, 0.0}}) {
            ok = ok && roomTone(out, d + "Sounds/", t.name, t.seconds, t.freq, t.wobble);
            list += std::string(t.name) + ".wav 0.8\n";
        }
        ok = ok && out.text(d + "Sounds/_sounds.list", list);
    }
    return ok;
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
    ok = ok && morseCodeRoom(data, out);
    ok = ok && flowerNameMatch(data, out);
    ok = ok && fixingIntercom(data, out);
    ok = ok && atticPuzzle(data, out);
    ok = ok && decipherRoom(data, out);
    ok = ok && lockerNumber(data, out);
    ok = ok && makeCaseTarrow(data, out);
    ok = ok && makeCaseSheriff(data, out);
    ok = ok && selectNames(data, out);
    ok = ok && generateSecretDrawer(data, out);
    ok = ok && theQuestionsGame(data, out);
    ok = ok && morseQuestionAnagram(data, out);
    ok = ok && honorsBoard(data, out);
    ok = ok && bloodTyping(data, out);
    return ok;
}

}  // namespace demogen
