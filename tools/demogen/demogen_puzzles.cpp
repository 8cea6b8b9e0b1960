#include "demogen_puzzles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "demogen_canvas.h"
#include "demogen_font.h"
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
    // The cardboard core fills the middle, so a click there takes the roll.
    roll.paint(0, 0, 44, 44, {176, 140, 92, 255}, [](float px, float py) { return coverDisc(px, py, 22, 22, 9.5f); });
    roll.paint(0, 0, 44, 44, {150, 116, 74, 255}, [](float px, float py) { return coverDisc(px, py, 22, 22, 6); });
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
// and note, the crate and its books, the plate with the alarm lamp, the machinery's three strips
// of 48 x 48 frames (a gear turning, a lever dropping, a bell swinging) and the room's tones.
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
    // The alarm lamp lit at the left end of the plate that says so.
    Canvas lamp = rimmedBox(320, 44, {40, 70, 44, 230}, 8, 2);
    lamp.paint(0, 0, 44, 44, {230, 40, 30, 255}, [](float px, float py) { return coverDisc(px, py, 22, 22, 16); });
    lamp.paint(0, 0, 44, 44, {255, 190, 160, 255}, [](float px, float py) { return coverDisc(px, py, 17, 16, 5); });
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

// ---- the ball sorting room: a sports hall, four baskets round the middle, the balls

constexpr int kBallCell = 64;
constexpr int kBallAppearFrames = 6;
constexpr int kBallNetFrames = 36;
constexpr int kBallColumns = 6;

// One ball of the kind drawn at (cx, cy) with the radius: 0 an orange basketball with its seams, 1 a
// white football with dark patches, 2 a brown rugby ball, 3 the same white ball smeared with blood.
void drawBall(Canvas& c, int kind, float cx, float cy, float r, int x0, int y0, int x1, int y1) {
    if (r < 0.5f) return;
    const Rgba body = kind == 0 ? Rgba{226, 120, 40, 255} : kind == 2 ? Rgba{150, 88, 44, 255} : Rgba{240, 240, 236, 255};
    const float ry = kind == 2 ? r * 0.7f : r;
    c.paint(x0, y0, x1, y1, darker(body, 0.6f), [=](float px, float py) {
        const float dx = (px - cx) / (r + 1.0f), dy = (py - cy) / (ry + 1.0f);
        return std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) * (r + 1.0f), 0.0f, 1.0f);
    });
    c.paint(x0, y0, x1, y1, body, [=](float px, float py) {
        const float dx = (px - cx) / r, dy = (py - cy) / ry;
        return std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) * r, 0.0f, 1.0f);
    });
    const Rgba mark = kind == 2 ? Rgba{246, 240, 230, 255} : Rgba{40, 36, 34, 255};
    if (kind == 0) {
        c.paint(x0, y0, x1, y1, mark, [=](float px, float py) {
            return std::max(coverSegment(px, py, cx - r, cy, cx + r, cy, 0.06f * r + 0.3f),
                            coverSegment(px, py, cx, cy - r, cx, cy + r, 0.06f * r + 0.3f));
        });
    } else if (kind == 2) {
        c.paint(x0, y0, x1, y1, mark, [=](float px, float py) {
            return coverSegment(px, py, cx - 0.4f * r, cy, cx + 0.4f * r, cy, 0.06f * r + 0.3f);
        });
    } else {
        c.paint(x0, y0, x1, y1, mark, [=](float px, float py) {
            return std::max({coverDisc(px, py, cx, cy, 0.3f * r), coverDisc(px, py, cx - 0.62f * r, cy - 0.5f * r, 0.2f * r),
                             coverDisc(px, py, cx + 0.62f * r, cy - 0.5f * r, 0.2f * r), coverDisc(px, py, cx, cy + 0.72f * r, 0.2f * r)});
        });
    }
    if (kind == 3) {
        c.paint(x0, y0, x1, y1, {150, 10, 16, 230}, [=](float px, float py) {
            return std::max({coverDisc(px, py, cx + 0.3f * r, cy - 0.2f * r, 0.42f * r), coverDisc(px, py, cx - 0.35f * r, cy + 0.35f * r, 0.25f * r),
                             coverSegment(px, py, cx + 0.3f * r, cy, cx + 0.45f * r, cy + 0.8f * r, 0.1f * r + 0.3f)});
        });
    }
}

// The frames of a ball in cells of kBallCell, six a row: the appear strip grows the ball from
// nothing (the first frame is empty, so a ball that has left shows nothing); the to-net strip
// drops it smaller and smaller into the net below the cell's middle.
Canvas ballStrip(int kind, bool toNet) {
    const int frames = toNet ? kBallNetFrames : kBallAppearFrames;
    const int rows = (frames + kBallColumns - 1) / kBallColumns;
    Canvas c(kBallColumns * kBallCell, rows * kBallCell + 1);
    for (int f = 0; f < frames; ++f) {
        const int x0 = (f % kBallColumns) * kBallCell, y0 = (f / kBallColumns) * kBallCell;
        const float t = static_cast<float>(f) / static_cast<float>(frames - 1);
        const float half = kBallCell * 0.5f;
        if (toNet) {
            drawBall(c, kind, x0 + half, y0 + 28.0f + 18.0f * t, 24.0f * (1.0f - 0.75f * t), x0, y0, x0 + kBallCell, y0 + kBallCell);
        } else {
            drawBall(c, kind, x0 + half, y0 + half, 26.0f * t, x0, y0, x0 + kBallCell, y0 + kBallCell);
        }
    }
    return c;
}

// A basket: a frame with a net hanging in it, in the colour of its kind.
Canvas ballBasket(Rgba colour) {
    const int w = 110, h = 90;
    Canvas c(w, h);
    // A faint cloth behind the net, so that the whole basket takes a click.
    c.paint(0, 0, w, h, {236, 236, 230, 50}, [](float px, float py) {
        return std::max(coverRoundedBox(px, py, 8, 10, 94, 40, 4), coverRoundedBox(px, py, 22, 40, 66, 48, 10));
    });
    c.paint(0, 0, w, h, darker(colour, 0.7f), [](float px, float py) { return coverRoundedBox(px, py, 2, 2, 106, 14, 5); });
    c.paint(0, 0, w, h, colour, [](float px, float py) { return coverRoundedBox(px, py, 4, 4, 102, 10, 4); });
    for (int i = 0; i <= 8; ++i) {
        const float x = 10.0f + 11.25f * i;
        c.paint(0, 0, w, h, {236, 236, 230, 220}, [=](float px, float py) {
            return std::max(coverSegment(px, py, x, 14, 55.0f + (x - 55.0f) * 0.55f, 86, 0.8f),
                            coverSegment(px, py, x, 14, x + (i % 2 ? -9.0f : 9.0f), 50, 0.6f));
        });
    }
    c.paint(0, 0, w, h, {236, 236, 230, 220}, [](float px, float py) {
        return std::max({coverSegment(px, py, 12, 40, 98, 40, 0.7f), coverSegment(px, py, 20, 64, 90, 64, 0.7f),
                         coverSegment(px, py, 30, 86, 80, 86, 0.9f)});
    });
    return c;
}

bool sortBalls(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/SortBalls/";
    const std::string images = room + "Images/";
    const int w = 560, h = 420;
    Canvas hall(w, h);
    hall.verticalGradient(0, 0, w, 250, {150, 160, 170, 255}, {120, 130, 140, 255});
    for (int x = 0; x < w; x += 40) hall.fillRect(x, 0, 2, 250, {130, 140, 150, 255});
    hall.verticalGradient(0, 250, w, h - 250, {196, 150, 96, 255}, {160, 118, 72, 255});
    for (int y = 262; y < h; y += 18) hall.fillRect(0, y, w, 1, {150, 110, 66, 255});
    hall.paint(0, 0, w, h, {240, 240, 240, 200}, [](float px, float py) { return coverRing(px, py, 280, 330, 70, 73); });
    hall.paint(0, 0, w, h, {60, 60, 70, 90}, [](float px, float py) { return coverDisc(px, py, 280, 236, 40); });
    Canvas cross(80, 80);
    cross.paint(0, 0, 80, 80, {210, 30, 30, 255}, [](float px, float py) {
        return std::max(coverSegment(px, py, 12, 12, 68, 68, 7), coverSegment(px, py, 68, 12, 12, 68, 7));
    });
    const char* kinds[4] = {"basket", "soccer", "football", "bloody"};
    bool ok = out.png(images + "background.png", hall, false) && out.png(images + "red_cross.png", cross, true) &&
              out.png(images + "basket_left.png", ballBasket({226, 120, 40, 255}), true) &&
              out.png(images + "basket_up.png", ballBasket({70, 120, 200, 255}), true) &&
              out.png(images + "basket_right.png", ballBasket({150, 88, 44, 255}), true) &&
              out.png(images + "basket_down.png", ballBasket({160, 20, 24, 255}), true);
    for (int k = 0; k < 4; ++k) {
        ok = ok && out.png(images + kinds[k] + "_appear.png", ballStrip(k, false), true) &&
             out.png(images + kinds[k] + "_net.png", ballStrip(k, true), true);
    }
    struct Tone {
        const char* name;
        double seconds, freq, wobble;
    };
    for (const Tone& t : {Tone{"basketball", 0.25, 220, 0.0}, Tone{"basketball_correct", 0.3, 523, 0.0},
                          Tone{"football", 0.25, 247, 0.0}, Tone{"football_correct", 0.3, 587, 0.0},
                          Tone{"rugby", 0.25, 196, 0.0}, Tone{"rugby_correct", 0.3, 494, 0.0},
                          Tone{"throw_wrong", 0.35, 147, 0.04}, Tone{"ball_appearance", 0.2, 392, 0.0},
                          Tone{"ball_disappearance", 0.3, 262, 0.02}, Tone{"ball_with_blood_found", 0.5, 330, 0.05},
                          Tone{"balls_win", 0.9, 784, 0.03}}) {
        ok = ok && roomTone(out, room + "Sounds/", t.name, t.seconds, t.freq, t.wobble);
    }
    return ok;
}

// ---- the ivy wall: the wall of the climb with an old sign cut into it, leaves over the sign, the
// pipe in the gallery

// A cluster of ivy leaves, dark green with lighter veins.
Canvas ivyLeaves(int seed) {
    const int w = 120, h = 100;
    Canvas c(w, h);
    // The stems and shade under the leaves: the cluster takes a click anywhere inside it.
    c.paint(0, 0, w, h, {30, 70, 32, 255}, [](float px, float py) {
        const float dx = (px - 60.0f) / 54.0f, dy = (py - 50.0f) / 44.0f;
        return std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) * 20.0f, 0.0f, 1.0f);
    });
    for (int i = 0; i < 14; ++i) {
        const float x = 18.0f + static_cast<float>((i * 37 + seed * 23) % 84);
        const float y = 16.0f + static_cast<float>((i * 53 + seed * 41) % 68);
        const float r = 12.0f + static_cast<float>((i * 7 + seed) % 6);
        const Rgba leaf = (i + seed) % 3 == 0 ? Rgba{66, 130, 56, 255} : Rgba{44, 100, 44, 255};
        c.paint(0, 0, w, h, leaf, [=](float px, float py) {
            return std::max(coverDisc(px, py, x - r * 0.35f, y, r * 0.62f), coverDisc(px, py, x + r * 0.35f, y, r * 0.62f));
        });
        c.paint(0, 0, w, h, {120, 170, 100, 255}, [=](float px, float py) { return coverSegment(px, py, x, y - r * 0.5f, x, y + r * 0.5f, 0.6f); });
    }
    return c;
}

bool ivyWallRoom(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/IvyWall/";
    const std::string images = room + "Images/";
    const std::string hub = data + "_Locations/Rooms/PuzzleGallery/Images/";
    Canvas wall = ivyWall();
    // The sign under the leaves: a stone tablet with lines cut into it.
    wall.paint(0, 0, 560, 420, {170, 160, 140, 255}, [](float px, float py) { return coverRoundedBox(px, py, 120, 110, 320, 180, 8); });
    for (int line = 0; line < 5; ++line) {
        const float y = 140.0f + 30.0f * line;
        wall.paint(0, 0, 560, 420, {90, 80, 70, 255}, [=](float px, float py) {
            return coverSegment(px, py, 150, y, 410.0f - 30.0f * (line % 2), y, 2.0f);
        });
    }
    Canvas pipe(56, 16);
    pipe.paint(0, 0, 56, 16, {70, 70, 80, 255}, [](float px, float py) { return coverRoundedBox(px, py, 1, 4, 54, 8, 3); });
    pipe.paint(0, 0, 56, 16, {150, 150, 160, 255}, [](float px, float py) { return coverRoundedBox(px, py, 3, 5, 50, 3, 1.5f); });
    bool ok = out.png(images + "background.png", wall, false) &&
              out.png(images + "complete_plate.png", rimmedBox(260, 36, {40, 70, 44, 230}, 8, 2), true) &&
              out.png(images + "wall_all.png", rimmedBox(60, 20, {170, 160, 140, 255}, 4, 1), true) &&
              out.png(hub + "ivy_pipe.png", pipe, true);
    for (int i = 0; i < 3; ++i) ok = ok && out.png(images + "leaves" + std::to_string(i + 1) + ".png", ivyLeaves(i + 1), true);
    return ok && tone(out, room + "Sounds/ivy_spit.wav", 0.3, [](double t) {
               double s = 0.0;
               for (int k = 0; k < 7; ++k) s += std::sin(2.0 * 3.14159265 * (900.0 + 410.0 * k) * t + k);
               return 0.12 * s * std::exp(-t * 12.0);
           });
}

// ---- the trunk: an old trunk with a lock of two keyholes, its contents, the key's parts in the
// gallery

bool unlockingTrunk(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/UnlockingTrunk/";
    const std::string images = room + "Images/";
    const std::string hub = data + "_Locations/Rooms/PuzzleGallery/Images/";
    const int w = 560, h = 420;
    Canvas attic(w, h);
    attic.verticalGradient(0, 0, w, 300, {86, 70, 56, 255}, {70, 56, 44, 255});
    for (int x = 0; x < w; x += 56) attic.fillRect(x, 0, 2, 300, {60, 48, 38, 255});
    attic.verticalGradient(0, 300, w, h - 300, {110, 86, 60, 255}, {84, 64, 44, 255});
    // The trunk's body below its lid.
    attic.paint(0, 0, w, h, {96, 60, 34, 255}, [](float px, float py) { return coverRoundedBox(px, py, 90, 190, 380, 190, 10); });
    attic.paint(0, 0, w, h, {60, 40, 24, 255}, [](float px, float py) {
        return std::max({coverRoundedBox(px, py, 90, 250, 380, 10, 2), coverRoundedBox(px, py, 150, 190, 12, 190, 2),
                         coverRoundedBox(px, py, 398, 190, 12, 190, 2)});
    });
    Canvas lid(380, 110);
    lid.paint(0, 0, 380, 110, {120, 76, 42, 255}, [](float px, float py) { return coverRoundedBox(px, py, 0, 0, 380, 110, 30); });
    lid.paint(0, 0, 380, 110, {70, 46, 26, 255}, [](float px, float py) {
        return std::max({coverRoundedBox(px, py, 60, 0, 12, 110, 2), coverRoundedBox(px, py, 308, 0, 12, 110, 2),
                         coverRoundedBox(px, py, 0, 96, 380, 14, 2)});
    });
    Canvas open = rimmedBox(380, 60, {70, 46, 26, 255}, 8, 3);
    Canvas contents(300, 100);
    contents.paint(0, 0, 300, 100, {232, 224, 200, 255}, [](float px, float py) {
        return std::max({coverRoundedBox(px, py, 20, 30, 110, 60, 3), coverRoundedBox(px, py, 150, 20, 90, 70, 3)});
    });
    contents.paint(0, 0, 300, 100, {200, 60, 40, 255}, [](float px, float py) { return coverDisc(px, py, 262, 60, 16); });
    for (int line = 0; line < 4; ++line) {
        contents.fillRect(30, 42 + 10 * line, 80, 2, {90, 80, 70, 255});
    }
    // A lock plate with one keyhole, or with the bow of the key in it and the second keyhole.
    const auto lockPlate = [](bool second) {
        Canvas c(60, 70);
        c.paint(0, 0, 60, 70, {200, 170, 80, 255}, [](float px, float py) { return coverRoundedBox(px, py, 2, 2, 56, 66, 8); });
        c.paint(0, 0, 60, 70, {40, 30, 20, 255}, [](float px, float py) {
            return std::max(coverDisc(px, py, 30, 28, 7), coverSegment(px, py, 30, 30, 30, 50, 3));
        });
        if (second) {
            c.paint(0, 0, 60, 70, {150, 150, 160, 255}, [](float px, float py) { return coverRing(px, py, 30, 28, 4, 9); });
        }
        return c;
    };
    // The key's two parts: its bow and its blade.
    Canvas bow(36, 30);
    bow.paint(0, 0, 36, 30, {190, 190, 200, 255}, [](float px, float py) {
        return std::max(coverRing(px, py, 14, 15, 6, 11), coverRoundedBox(px, py, 24, 12, 12, 6, 2));
    });
    Canvas blade(44, 20);
    blade.paint(0, 0, 44, 20, {190, 190, 200, 255}, [](float px, float py) {
        return std::max({coverRoundedBox(px, py, 0, 7, 40, 6, 2), coverRoundedBox(px, py, 30, 12, 5, 7, 1),
                         coverRoundedBox(px, py, 22, 12, 4, 5, 1)});
    });
    Canvas letter = rimmedBox(70, 48, {240, 234, 214, 255}, 3, 1);
    for (int line = 0; line < 3; ++line) letter.fillRect(10, 12 + 10 * line, 48, 2, {60, 60, 90, 255});
    return out.png(images + "background.png", attic, false) && out.png(images + "lid.png", lid, true) &&
           out.png(images + "letter.png", letter, true) &&
           out.png(images + "lid_open.png", open, true) && out.png(images + "contents.png", contents, true) &&
           out.png(images + "lock.png", lockPlate(false), true) && out.png(images + "lock_second.png", lockPlate(true), true) &&
           out.png(hub + "key_bow.png", bow, true) && out.png(hub + "key_blade.png", blade, true) &&
           roomTone(out, room + "Sounds/", "trunk_open", 0.6, 180, 0.05);
}

// ---- the pond pairs game: lily pads on a pond, chips under them, a snake, the row of rescued ducks.

constexpr int kPondW = 600, kPondH = 440;
constexpr int kPadSize = 80;

// The pond: water darkening towards the middle, reeds at the sides, the shore below with five
// nests for the rescued ducks and a board for the boards left on the right.
Canvas pondWater() {
    Canvas c(kPondW, kPondH);
    c.verticalGradient(0, 0, kPondW, kPondH, {56, 110, 130, 255}, {34, 78, 100, 255});
    for (int i = 0; i < 9; ++i) {
        const float y = 30.0f + 36.0f * i;
        c.paint(0, static_cast<int>(y) - 3, 410, static_cast<int>(y) + 3, {150, 200, 210, 40},
                [=](float px, float py) { return coverSegment(px, py, 20.0f + 31.0f * (i % 3), y, 380.0f - 17.0f * (i % 4), y, 1.0f); });
    }
    for (int k = 0; k < 14; ++k) {
        const float x = k < 7 ? 6.0f + 3.0f * k : 404.0f + 2.0f * k;
        c.paint(0, 0, kPondW, 340, {70, 120, 50, 255},
                [=](float px, float py) { return coverSegment(px, py, x, 330.0f, x + (k % 3 - 1) * 6.0f, 60.0f + 17.0f * (k % 5), 1.5f); });
    }
    // The shore and its nests.
    c.paint(0, 330, kPondW, kPondH, {150, 124, 80, 255}, [](float px, float py) {
        return std::clamp((py - 336.0f - 6.0f * std::sin(px * 0.05f)) / 3.0f, 0.0f, 1.0f);
    });
    for (int k = 0; k < 5; ++k) {
        const float cx = 80.0f + 70.0f * k;
        c.paint(0, 340, kPondW, kPondH, {110, 84, 50, 255},
                [=](float px, float py) { return coverRing(px, py / 0.55f, cx, 404.0f / 0.55f, 20.0f, 27.0f); });
    }
    // The board of boards left.
    c.paint(420, 20, 590, 110, {226, 214, 186, 255}, [](float px, float py) { return coverRoundedBox(px, py, 426, 26, 158, 78, 6); });
    return c;
}

// A lily pad with its notch.
Canvas pondLeaf() {
    Canvas c(kPadSize, kPadSize);
    const float r = kPadSize / 2.0f;
    const auto notch = [=](float px, float py) { return py < r && std::fabs(px - r) < (r - py) * 0.35f; };
    c.paint(0, 0, kPadSize, kPadSize, {58, 132, 60, 255},
            [=](float px, float py) { return notch(px, py) ? 0.0f : coverDisc(px, py, r, r, r - 2.0f); });
    c.paint(0, 0, kPadSize, kPadSize, {90, 170, 80, 255},
            [=](float px, float py) { return notch(px, py) ? 0.0f : coverDisc(px, py, r, r, r - 8.0f); });
    for (int k = 0; k < 6; ++k) {
        const float a = 0.9f + 0.75f * k;
        c.paint(0, 0, kPadSize, kPadSize, {60, 130, 58, 255}, [=](float px, float py) {
            return coverSegment(px, py, r, r + 4.0f, r + (r - 10.0f) * std::cos(a), r + (r - 10.0f) * std::sin(a), 0.8f);
        });
    }
    return c;
}

// What lies under a pad: a pale disc of water with a figure on it.
Canvas pondChip(int kind) {
    Canvas c(kPadSize, kPadSize);
    const float r = kPadSize / 2.0f;
    c.paint(0, 0, kPadSize, kPadSize, {196, 222, 226, 255}, [=](float px, float py) { return coverDisc(px, py, r, r, r - 3.0f); });
    c.paint(0, 0, kPadSize, kPadSize, {120, 160, 170, 255}, [=](float px, float py) { return coverRing(px, py, r, r, r - 5.0f, r - 3.0f); });
    switch (kind) {
        case 0:  // the farmer: a face under a straw hat
            c.paint(0, 0, kPadSize, kPadSize, {236, 196, 160, 255}, [](float px, float py) { return coverDisc(px, py, 40, 46, 15); });
            c.paint(0, 0, kPadSize, kPadSize, {214, 180, 80, 255}, [](float px, float py) { return coverRoundedBox(px, py, 16, 28, 48, 7, 3); });
            c.paint(0, 0, kPadSize, kPadSize, {214, 180, 80, 255}, [](float px, float py) { return coverRoundedBox(px, py, 28, 14, 24, 16, 6); });
            c.paint(0, 0, kPadSize, kPadSize, {60, 40, 30, 255}, [](float px, float py) { return coverDisc(px, py, 34, 45, 2) + coverDisc(px, py, 46, 45, 2); });
            c.paint(0, 0, kPadSize, kPadSize, {150, 60, 50, 255}, [](float px, float py) { return coverSegment(px, py, 35, 53, 45, 53, 1.2f); });
            break;
        case 1:  // a fish
            c.paint(0, 0, kPadSize, kPadSize, {230, 130, 50, 255}, [](float px, float py) {
                const float nx = (px - 36.0f) / 20.0f, ny = (py - 40.0f) / 11.0f;
                return std::clamp((1.0f - std::sqrt(nx * nx + ny * ny)) * 10.0f, 0.0f, 1.0f);
            });
            c.paint(0, 0, kPadSize, kPadSize, {230, 130, 50, 255}, [](float px, float py) {
                return px > 52.0f && px < 66.0f && std::fabs(py - 40.0f) < (px - 52.0f) * 0.8f ? 1.0f : 0.0f;
            });
            c.paint(0, 0, kPadSize, kPadSize, {30, 30, 40, 255}, [](float px, float py) { return coverDisc(px, py, 25, 37, 2.2f); });
            break;
        case 2:  // a frog
            c.paint(0, 0, kPadSize, kPadSize, {70, 150, 60, 255}, [](float px, float py) {
                const float nx = (px - 40.0f) / 19.0f, ny = (py - 46.0f) / 14.0f;
                return std::clamp((1.0f - std::sqrt(nx * nx + ny * ny)) * 10.0f, 0.0f, 1.0f);
            });
            c.paint(0, 0, kPadSize, kPadSize, {70, 150, 60, 255}, [](float px, float py) { return coverDisc(px, py, 30, 32, 7) + coverDisc(px, py, 50, 32, 7); });
            c.paint(0, 0, kPadSize, kPadSize, {250, 250, 240, 255}, [](float px, float py) { return coverDisc(px, py, 30, 31, 4) + coverDisc(px, py, 50, 31, 4); });
            c.paint(0, 0, kPadSize, kPadSize, {20, 20, 20, 255}, [](float px, float py) { return coverDisc(px, py, 30, 31, 2) + coverDisc(px, py, 50, 31, 2); });
            c.paint(0, 0, kPadSize, kPadSize, {30, 80, 30, 255}, [](float px, float py) { return coverSegment(px, py, 32, 50, 48, 50, 1.0f); });
            break;
        default:  // the duckling
            c.paint(0, 0, kPadSize, kPadSize, {250, 214, 60, 255}, [](float px, float py) {
                const float nx = (px - 42.0f) / 18.0f, ny = (py - 50.0f) / 11.0f;
                return std::clamp((1.0f - std::sqrt(nx * nx + ny * ny)) * 10.0f, 0.0f, 1.0f);
            });
            c.paint(0, 0, kPadSize, kPadSize, {250, 214, 60, 255}, [](float px, float py) { return coverDisc(px, py, 30, 34, 10); });
            c.paint(0, 0, kPadSize, kPadSize, {240, 130, 30, 255}, [](float px, float py) { return coverRoundedBox(px, py, 14, 33, 9, 5, 2); });
            c.paint(0, 0, kPadSize, kPadSize, {20, 20, 20, 255}, [](float px, float py) { return coverDisc(px, py, 28, 31, 2); });
            break;
    }
    return c;
}

// A rescued duck (flying and in its nest): a white duck side on.
Canvas pondDuck() {
    Canvas c(44, 36);
    c.paint(0, 0, 44, 36, {246, 246, 240, 255}, [](float px, float py) {
        const float nx = (px - 24.0f) / 17.0f, ny = (py - 24.0f) / 9.0f;
        return std::clamp((1.0f - std::sqrt(nx * nx + ny * ny)) * 10.0f, 0.0f, 1.0f);
    });
    c.paint(0, 0, 44, 36, {246, 246, 240, 255}, [](float px, float py) { return coverDisc(px, py, 12, 11, 7); });
    c.paint(0, 0, 44, 36, {240, 150, 40, 255}, [](float px, float py) { return coverRoundedBox(px, py, 1, 10, 7, 4, 2); });
    c.paint(0, 0, 44, 36, {20, 20, 20, 255}, [](float px, float py) { return coverDisc(px, py, 10, 9, 1.5f); });
    c.paint(0, 0, 44, 36, {200, 200, 196, 255}, [](float px, float py) { return coverSegment(px, py, 20, 22, 34, 20, 2.0f); });
    return c;
}

// The boards left: one to three pads on a strip.
Canvas pondBoards(int count) {
    Canvas c(150, 40);
    for (int k = 0; k < count; ++k) {
        const float cx = 25.0f + 50.0f * k;
        c.paint(0, 0, 150, 40, {58, 132, 60, 255}, [=](float px, float py) { return coverDisc(px, py, cx, 20, 17); });
        c.paint(0, 0, 150, 40, {90, 170, 80, 255}, [=](float px, float py) { return coverDisc(px, py, cx, 20, 12); });
    }
    return c;
}

// A countdown number: a seven-segment digit in white with a dark outline.
Canvas pondDigit(int digit) {
    Canvas c(100, 120);
    lockerDigit(c, digit, 26.0f, 14.0f, 48.0f, 92.0f, {20, 40, 50, 200});
    lockerDigit(c, digit, 24.0f, 12.0f, 48.0f, 92.0f, {255, 250, 230, 255});
    return c;
}

// A speech bubble with its tail on the left (the right one's mirror).
Canvas pondBubble() {
    Canvas c(120, 44);
    c.paint(0, 0, 120, 44, {255, 255, 250, 255}, [](float px, float py) { return coverRoundedBox(px, py, 10, 2, 108, 32, 10); });
    c.paint(0, 0, 120, 44, {255, 255, 250, 255}, [](float px, float py) {
        return py > 30.0f && py < 42.0f && px > 2.0f + (py - 30.0f) * 0.2f && px < 26.0f - (py - 30.0f) * 1.6f ? 1.0f : 0.0f;
    });
    return c;
}

// Strips of layered animation frames: the snake rising out of the water, and feathers flying apart.
Canvas pondSnakeStrip() {
    constexpr int frames = 6;
    Canvas c(kPadSize * frames, kPadSize);
    for (int f = 0; f < frames; ++f) {
        const float x0 = static_cast<float>(kPadSize * f), rise = 12.0f * f;
        c.paint(kPadSize * f, 0, kPadSize * (f + 1), kPadSize, {40, 90, 110, 160},
                [=](float px, float py) { return coverRing(px, py, x0 + 40.0f, 66.0f, 10.0f, 14.0f); });
        c.paint(kPadSize * f, 0, kPadSize * (f + 1), kPadSize, {80, 120, 40, 255}, [=](float px, float py) {
            return coverSegment(px, py, x0 + 40.0f, 68.0f, x0 + 40.0f + 6.0f * std::sin(py * 0.2f), 68.0f - rise, 6.0f);
        });
        c.paint(kPadSize * f, 0, kPadSize * (f + 1), kPadSize, {100, 150, 50, 255},
                [=](float px, float py) { return coverDisc(px, py, x0 + 42.0f, 66.0f - rise, 9.0f); });
        c.paint(kPadSize * f, 0, kPadSize * (f + 1), kPadSize, {250, 220, 40, 255},
                [=](float px, float py) { return coverDisc(px, py, x0 + 45.0f, 63.0f - rise, 2.0f); });
    }
    return c;
}

Canvas pondFeatherStrip() {
    constexpr int frames = 5;
    Canvas c(kPadSize * frames, kPadSize);
    for (int f = 0; f < frames; ++f) {
        for (int k = 0; k < 7; ++k) {
            const float a = 0.9f * k + 0.3f * f, d = 6.0f + 6.0f * f;
            const float cx = kPadSize * f + 40.0f + d * std::cos(a), cy = 40.0f + d * std::sin(a) + 2.0f * f;
            c.paint(kPadSize * f, 0, kPadSize * (f + 1), kPadSize, {250, 250, 246, static_cast<uint8_t>(255 - 30 * f)},
                    [=](float px, float py) { return coverSegment(px, py, cx - 5.0f, cy - 2.0f, cx + 5.0f, cy + 2.0f, 2.5f); });
        }
    }
    return c;
}

bool blueBombardier(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/BlueBombardier/";
    const std::string img = room + "Images/";
    const Canvas bubble = pondBubble();
    Canvas star(44, 44);
    star.paint(0, 0, 44, 44, {255, 224, 90, 255}, [](float px, float py) {
        const float dx = px - 22.0f, dy = py - 22.0f, a = std::atan2(dy, dx);
        return std::clamp((10.0f + 10.0f * std::fabs(std::cos(2.5f * a)) - std::hypot(dx, dy)) * 0.8f, 0.0f, 1.0f);
    });
    Canvas glow(300, 60);
    glow.paint(0, 0, 300, 60, {255, 250, 200, 110}, [](float px, float py) { return coverRoundedBox(px, py, 0, 0, 300, 60, 12); });
    bool ok = out.png(img + "background.png", pondWater(), false) && out.png(img + "leaf.png", pondLeaf(), true) &&
              out.png(img + "farmer.png", pondChip(0), true) && out.png(img + "fish.png", pondChip(1), true) &&
              out.png(img + "frog.png", pondChip(2), true) && out.png(img + "duckling.png", pondChip(3), true) &&
              out.png(img + "duck.png", pondDuck(), true) && out.png(img + "bubble_l.png", bubble.mirrored(), true) &&
              out.png(img + "bubble_r.png", bubble, true) &&
              out.png(img + "message.png", rimmedBox(300, 60, {236, 226, 200, 255}, 10, 3), true) &&
              out.png(img + "winner_dark.png", glow, true) && out.png(img + "win.png", star, true) &&
              out.png(img + "snake_strip.png", pondSnakeStrip(), true) &&
              out.png(img + "feath_strip.png", pondFeatherStrip(), true);
    for (int k = 1; k <= 3 && ok; ++k) {
        ok = out.png(img + "boards" + std::to_string(k) + ".png", pondBoards(k), true) &&
             out.png(img + "digit" + std::to_string(k) + ".png", pondDigit(k), true);
    }
    // The twelve sounds as short tones: leaves turning, a splash, quacks, the countdown.
    struct Tone {
        const char* name;
        double seconds, freq, wobble;
    };
    const std::string sounds = room + "Sounds/";
    for (const Tone& t : {Tone{"leaf_turn_on", 0.12, 660, 0.0}, Tone{"leaf_turn_off", 0.12, 440, 0.0},
                          Tone{"leaf_pair_disappear", 0.3, 880, 0.02}, Tone{"leaf_eaten", 0.4, 150, 0.05},
                          Tone{"leaf_duck_quaks", 0.2, 520, 0.08}, Tone{"leaf_duck_saved", 0.4, 784, 0.02},
                          Tone{"leaf_duck_eaten", 0.5, 196, 0.04}, Tone{"leaf_completed", 0.8, 1046, 0.02},
                          Tone{"leaf_counter", 0.15, 600, 0.0}, Tone{"leaf_start", 0.3, 900, 0.0},
                          Tone{"leaf_duck_saved_message", 0.3, 700, 0.03}, Tone{"leaf_game_reset", 0.6, 262, 0.03}}) {
        ok = ok && roomTone(out, sounds, t.name, t.seconds, t.freq, t.wobble);
    }
    return ok;
}

// ---- the shredded-strip swap: a cork board with the strips of a typed note pinned side by side,
// the note's stamp shown once it reads again, and the shreds to pick up in the hub.

constexpr int kShredStrips = 6;
constexpr int kShredWidth = 54;
constexpr int kShredHeight = 300;

// The note before it was shredded: a heading, lines of type and a signature, each line broken
// at places of its own so that a strip out of place shows.
Canvas shredderNote() {
    const int w = kShredStrips * kShredWidth, h = kShredHeight;
    Canvas c(w, h, {244, 240, 226, 255});
    const Rgba ink{52, 56, 70, 255};
    c.fillRect(24, 24, 150, 10, {150, 40, 40, 255});
    for (int line = 0; line < 10; ++line) {
        const int y = 58 + 20 * line;
        int x = 24 + (line % 3) * 6;
        for (int word = 0; x < w - 30; ++word) {
            const int len = 14 + ((line * 7 + word * 13) % 29);
            c.fillRect(x, y, std::min(len, w - 24 - x), 5, ink);
            x += len + 7;
        }
    }
    c.paint(0, 0, w, h, {40, 60, 140, 255}, [](float px, float py) {
        return std::max(coverSegment(px, py, 190, 280, 230, 262, 1.5f), coverSegment(px, py, 230, 262, 270, 284, 1.5f));
    });
    return c;
}

Canvas shredderBoard() {
    const int w = 640, h = 480;
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, h, {176, 132, 88, 255}, {150, 108, 70, 255});
    for (int k = 0; k < 900; ++k) {
        const int x = (k * 7919) % w, y = (k * 104729 / 7) % h;
        c.fillRect(x, y, 2, 2, {128, 92, 58, 255});
    }
    c.paint(150, 82, 500, 400, {60, 40, 24, 90}, [](float px, float py) { return coverRoundedBox(px, py, 154, 86, 340, 312, 4); });
    return c;
}

bool shredderSwap(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/ShredderSwap/";
    const std::string images = room + "Images/";
    const std::string hub = data + "_Locations/Rooms/PuzzleGallery/Images/";
    const Canvas note = shredderNote();
    bool ok = out.png(images + "background.png", shredderBoard(), false);
    std::string list = "background.png 0565 8888\n";
    for (int i = 0; i < kShredStrips; ++i) {
        Canvas strip(kShredWidth, kShredHeight);
        for (int y = 0; y < kShredHeight; ++y) {
            for (int x = 0; x < kShredWidth; ++x) strip.set(x, y, note.get(i * kShredWidth + x, y));
        }
        // The cut edges: a slightly ragged shadow line on both sides.
        for (int y = 0; y < kShredHeight; ++y) {
            const int wobble = (y * 31 + i * 17) % 3 == 0 ? 1 : 0;
            strip.set(wobble, y, {190, 184, 168, 255});
            strip.set(kShredWidth - 1 - wobble, y, {190, 184, 168, 255});
        }
        const std::string name = "strip" + std::to_string(i + 1) + ".png";
        ok = ok && out.png(images + name, strip, true);
        list += name + " 4444 8888\n";
        // Its shred to pick up in the hub: the strip seen small, on its side.
        Canvas shred(30, 8);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 30; ++x) shred.set(x, y, strip.get(y * kShredWidth / 8, x * kShredHeight / 30));
        }
        ok = ok && out.png(hub + "shred" + std::to_string(i + 1) + ".png", shred, true);
    }
    Canvas stamp = rimmedBox(150, 44, {214, 236, 204, 255}, 8, 3);
    stamp.paint(0, 0, 150, 44, {40, 120, 50, 255}, [](float px, float py) {
        return std::max(coverSegment(px, py, 56, 22, 70, 34, 4), coverSegment(px, py, 70, 34, 96, 10, 4));
    });
    ok = ok && out.png(images + "win_note.png", stamp, true) && out.text(images + "_images.list", list + "win_note.png 4444 8888\n");
    std::string sounds;
    struct Tone {
        const char* name;
        double seconds, freq, wobble;
    };
    for (const Tone& t : {Tone{"piece_choose", 0.1, 660, 0.0}, Tone{"piece_start_move", 0.25, 330, 0.04},
                          Tone{"piece_end_move", 0.12, 220, 0.0}}) {
        ok = ok && roomTone(out, room + "Sounds/", t.name, t.seconds, t.freq, t.wobble);
        sounds += std::string(t.name) + ".wav 0.8\n";
    }
    return ok && out.text(room + "Sounds/_sounds.list", sounds);
}

// ---- the lock-picking close-up: a door's lock plate with four pins above the keyhole window

Canvas lockDoor() {
    const int w = 480, h = 360;
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, h, {108, 72, 44, 255}, {78, 50, 30, 255});
    for (int x = 30; x < w; x += 90) c.fillRect(x, 0, 3, h, {88, 58, 36, 255});
    c.paint(0, 0, w, h, {190, 150, 70, 255}, [](float px, float py) { return coverRoundedBox(px, py, 150, 50, 180, 270, 14); });
    c.paint(0, 0, w, h, {150, 112, 50, 255}, [](float px, float py) { return coverRoundedBox(px, py, 162, 62, 156, 246, 10); });
    for (int i = 0; i < 4; ++i) {
        const float x = 178.0f + 36.0f * static_cast<float>(i);
        c.paint(0, 0, w, h, {60, 44, 24, 255}, [=](float px, float py) { return coverRoundedBox(px, py, x, 80, 24, 76, 5); });
    }
    return c;
}

bool pickingLock(const std::string& data, Output& out) {
    const std::string img = data + "_Locations/Puzzles/PickingLock/Images/";
    Canvas window(60, 90);
    window.paint(0, 0, 60, 90, {30, 22, 16, 255}, [](float px, float py) {
        return std::max(coverDisc(px, py, 30, 30, 18), coverRoundedBox(px, py, 22, 30, 16, 50, 3));
    });
    window.paint(0, 0, 60, 90, {200, 40, 40, 255}, [](float px, float py) { return coverRoundedBox(px, py, 4, 40, 52, 10, 4); });
    Canvas pin(24, 60);
    pin.paint(0, 0, 24, 60, {230, 200, 110, 255}, [](float px, float py) { return coverRoundedBox(px, py, 3, 2, 18, 56, 6); });
    pin.paint(0, 0, 24, 60, {170, 140, 60, 255}, [](float px, float py) { return coverRoundedBox(px, py, 3, 40, 18, 4, 1); });
    Canvas open = rimmedBox(260, 40, {40, 110, 60, 235}, 8, 3);
    return out.png(img + "background.png", lockDoor(), false) && out.png(img + "lock_window.png", window, true) &&
           out.png(img + "pin.png", pin, true) && out.png(img + "open.png", open, true) &&
           roomTone(out, data + "_Locations/Puzzles/PickingLock/Sounds/", "pin_click", 0.15, 1200, 0.0);
}

// ---- the barrack: four bunks along a wall, and the close-up of one bunk beside a board of photos

Canvas barrackWall() {
    const int w = 560, h = 420;
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, 300, {150, 150, 132, 255}, {118, 118, 104, 255});
    for (int y = 24; y < 300; y += 24) c.fillRect(0, y, w, 1, {132, 132, 116, 255});
    c.fillRect(0, 300, w, 6, {70, 60, 50, 255});
    c.verticalGradient(0, 306, w, h - 306, {110, 92, 70, 255}, {76, 62, 48, 255});
    for (int x = 70; x < w; x += 140) c.paint(x, 30, x + 40, 110, {190, 210, 230, 255}, [=](float px, float py) {
        return coverRoundedBox(px, py, static_cast<float>(x), 30, 40, 70, 4);
    });
    return c;
}

// A bunk bed seen from the side: two frames, grey mattresses and a white pillow at the head of each.
Canvas barrackBunk() {
    const int w = 110, h = 150;
    Canvas c(w, h);
    const Rgba iron{70, 76, 84, 255};
    c.fillRect(2, 0, 6, h, iron);
    c.fillRect(w - 8, 0, 6, h, iron);
    // A blanket hangs from the upper bunk over the lower one's side.
    c.fillRect(8, 46, w - 16, 50, {96, 104, 80, 255});
    for (int x = 18; x < w - 8; x += 18) c.fillRect(x, 46, 2, 50, {84, 92, 70, 255});
    for (int y : {40, 116}) {
        c.fillRect(2, y, w - 4, 6, iron);
        c.fillRect(8, y - 16, w - 16, 16, {150, 150, 156, 255});
        c.paint(0, 0, w, h, {244, 244, 236, 255}, [=](float px, float py) {
            return coverRoundedBox(px, py, 12, static_cast<float>(y - 26), 26, 12, 5);
        });
    }
    return c;
}

// The close-up of one bunk: the frame and the grey blanket, seen from above and the side.
Canvas bunkBack() {
    Canvas c(360, 200);
    c.paint(0, 0, 360, 200, {70, 76, 84, 255}, [](float px, float py) { return coverRoundedBox(px, py, 0, 0, 360, 200, 8); });
    c.paint(0, 0, 360, 200, {120, 124, 128, 255}, [](float px, float py) { return coverRoundedBox(px, py, 10, 10, 340, 180, 6); });
    for (int x = 40; x < 360; x += 60) c.fillRect(x, 12, 2, 176, {108, 112, 116, 255});
    return c;
}

// A loose thing on a bunk by its kind: 0 key, 1 letter, 2 pocket watch, 3 coin, 4 spoon, 5 comb.
Canvas bunkThing(int kind) {
    Canvas c(44, 32);
    const Rgba brass{214, 176, 80, 255}, steel{196, 200, 208, 255};
    switch (kind) {
        case 0:
            c.paint(0, 0, 44, 32, brass, [](float px, float py) {
                return std::max({coverRing(px, py, 10, 16, 4, 8), coverSegment(px, py, 17, 16, 40, 16, 2.5f),
                                 coverSegment(px, py, 34, 16, 34, 24, 2.0f)});
            });
            break;
        case 1:
            c.paint(0, 0, 44, 32, {240, 234, 214, 255}, [](float px, float py) { return coverRoundedBox(px, py, 2, 4, 40, 24, 2); });
            c.paint(0, 0, 44, 32, {170, 160, 140, 255}, [](float px, float py) {
                return std::max(coverSegment(px, py, 3, 5, 22, 18, 1.0f), coverSegment(px, py, 41, 5, 22, 18, 1.0f));
            });
            break;
        case 2:
            c.paint(0, 0, 44, 32, brass, [](float px, float py) { return coverDisc(px, py, 22, 17, 13); });
            c.paint(0, 0, 44, 32, {250, 246, 230, 255}, [](float px, float py) { return coverDisc(px, py, 22, 17, 10); });
            c.paint(0, 0, 44, 32, {40, 40, 40, 255}, [](float px, float py) {
                return std::max(coverSegment(px, py, 22, 17, 22, 10, 1.0f), coverSegment(px, py, 22, 17, 27, 17, 1.0f));
            });
            break;
        case 3:
            c.paint(0, 0, 44, 32, {200, 200, 190, 255}, [](float px, float py) { return coverDisc(px, py, 22, 16, 11); });
            c.paint(0, 0, 44, 32, {160, 160, 150, 255}, [](float px, float py) { return coverRing(px, py, 22, 16, 7, 9); });
            break;
        case 4:
            c.paint(0, 0, 44, 32, steel, [](float px, float py) {
                return std::max(coverDisc(px, py, 10, 16, 7), coverSegment(px, py, 15, 16, 42, 16, 2.0f));
            });
            break;
        default:
            c.paint(0, 0, 44, 32, {60, 40, 30, 255}, [](float px, float py) { return coverRoundedBox(px, py, 2, 8, 40, 6, 2); });
            for (int x = 5; x < 41; x += 4) c.fillRect(x, 14, 2, 12, {60, 40, 30, 255});
            break;
    }
    return c;
}

// A photo of a thing on the board: a white card with the thing in the middle and a rim of the
// look's colour (none, selected, matched with a tick).
Canvas bunkPhoto(int kind, int look) {
    Canvas c = rimmedBox(100, 76, look == 1 ? Rgba{230, 190, 60, 255} : (look == 2 ? Rgba{60, 160, 80, 255} : Rgba{200, 196, 186, 255}),
                         4, look == 0 ? 2.0f : 5.0f);
    c.fillRect(8, 8, 84, 60, {236, 232, 222, 255});
    const Canvas thing = bunkThing(kind);
    for (int y = 0; y < thing.height(); ++y) {
        for (int x = 0; x < thing.width(); ++x) {
            const Rgba p = thing.get(x, y);
            c.blend(28 + x, 22 + y, Rgba{p.r, p.g, p.b, 255}, static_cast<float>(p.a) / 255.0f);
        }
    }
    if (look == 2) {
        c.paint(0, 0, 100, 76, {40, 150, 60, 255}, [](float px, float py) {
            return std::max(coverSegment(px, py, 72, 54, 78, 62, 2.5f), coverSegment(px, py, 78, 62, 92, 44, 2.5f));
        });
    }
    return c;
}

bool presidioBarrack(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/PresidioBarrack4/Images/";
    const std::string d = data + "_Locations/Puzzles/PresidioBarrack4_Bunks/";
    const std::string img = d + "Images/";
    bool ok = out.png(room + "background.png", barrackWall(), false) && out.png(room + "bunk.png", barrackBunk(), true);
    Canvas wall(560, 420);
    wall.verticalGradient(0, 0, 560, 420, {96, 96, 88, 255}, {62, 60, 54, 255});
    Canvas pillowDown(90, 36);
    pillowDown.paint(0, 0, 90, 36, {248, 248, 240, 255}, [](float px, float py) { return coverRoundedBox(px, py, 2, 2, 86, 32, 12); });
    Canvas pillowUp(90, 30);
    pillowUp.paint(0, 0, 90, 30, {236, 236, 228, 255}, [](float px, float py) { return coverRoundedBox(px, py, 2, 2, 86, 26, 10); });
    Canvas light(360, 60);
    light.paint(0, 0, 360, 60, {255, 236, 180, 60}, [](float px, float py) { return coverRoundedBox(px, py, 0, 0, 360, 60, 30); });
    Canvas lamp(30, 40);
    lamp.paint(0, 0, 30, 40, {250, 220, 120, 255}, [](float px, float py) { return coverDisc(px, py, 15, 26, 10); });
    lamp.fillRect(13, 0, 4, 16, {60, 60, 60, 255});
    Canvas arrow(16, 14);
    arrow.paint(0, 0, 16, 14, {200, 40, 40, 255}, [](float px, float py) {
        return std::clamp(1.0f - std::fabs(px - 8.0f) / 8.0f - py / 14.0f + 0.5f, 0.0f, 1.0f) * (py < 13.0f ? 1.0f : 0.0f);
    });
    Canvas node(6, 6);
    node.paint(0, 0, 6, 6, {200, 40, 40, 255}, [](float px, float py) { return coverDisc(px, py, 3, 3, 2.6f); });
    Canvas check = rimmedBox(100, 28, {60, 140, 70, 255}, 6, 2);
    check.paint(0, 0, 100, 28, {250, 250, 240, 255}, [](float px, float py) {
        return std::max(coverSegment(px, py, 40, 14, 46, 20, 2.0f), coverSegment(px, py, 46, 20, 60, 6, 2.0f));
    });
    Canvas victim = rimmedBox(56, 64, {180, 170, 150, 255}, 3, 3);
    victim.paint(0, 0, 56, 64, {220, 190, 160, 255}, [](float px, float py) { return coverDisc(px, py, 28, 26, 12); });
    victim.paint(0, 0, 56, 64, {70, 80, 60, 255}, [](float px, float py) { return coverRoundedBox(px, py, 12, 40, 32, 20, 8); });
    ok = ok && out.png(img + "background.png", wall, false) && out.png(img + "bunk_back.png", bunkBack(), true) &&
         out.png(img + "pillow_down.png", pillowDown, true) && out.png(img + "pillow_up.png", pillowUp, true) &&
         out.png(img + "global_light.png", light, true) && out.png(img + "lamp.png", lamp, true) &&
         out.png(img + "arrow.png", arrow, true) && out.png(img + "node.png", node, true) &&
         out.png(img + "check.png", check, true) && out.png(img + "check_plate.png", rimmedBox(110, 34, {50, 44, 36, 255}, 6, 2), true) &&
         out.png(img + "foto_back.png", rimmedBox(130, 350, {96, 70, 46, 255}, 6, 4), true) &&
         out.png(img + "victim.png", victim, true) &&
         out.png(img + "complete.png", rimmedBox(300, 40, {34, 44, 58, 230}, 8, 2), true);
    for (int n = 1; n <= 4 && ok; ++n) {
        Canvas tag = rimmedBox(60, 22, {230, 220, 190, 255}, 3, 2);
        for (int i = 0; i < n; ++i) tag.paint(0, 0, 60, 22, {60, 50, 40, 255}, [=](float px, float py) {
            return coverDisc(px, py, 12.0f + 12.0f * static_cast<float>(i), 11, 3.5f);
        });
        ok = out.png(img + "tag" + std::to_string(n) + ".png", tag, true);
    }
    const char* things[] = {"key", "letter", "watch", "coin", "spoon", "comb"};
    for (int k = 0; k < 6 && ok; ++k) ok = out.png(img + things[k] + ".png", bunkThing(k), true);
    // The photos show the watch, the letter and the key of the fourth bunk.
    const int shown[] = {2, 1, 0};
    const char* looks[] = {"", "_sel", "_done"};
    for (int p = 0; p < 3 && ok; ++p) {
        for (int look = 0; look < 3 && ok; ++look) {
            ok = out.png(img + "photo" + std::to_string(p) + looks[look] + ".png", bunkPhoto(shown[p], look), true);
        }
    }
    struct Tone {
        const char* name;
        double seconds, freq, wobble;
    };
    const std::string sounds = d + "Sounds/";
    for (const Tone& t : {Tone{"pillow_move", 0.3, 180, 0.02}, Tone{"item_mouse_over", 0.06, 1400, 0.0},
                          Tone{"item_match_wrong", 0.3, 200, 0.03}, Tone{"item_match_correct", 0.4, 880, 0.0},
                          Tone{"change_photo_clue", 0.12, 660, 0.0}, Tone{"item_selected", 0.1, 990, 0.0},
                          Tone{"menu_click", 0.05, 1600, 0.0}}) {
        ok = ok && roomTone(out, sounds, t.name, t.seconds, t.freq, t.wobble);
    }
    return ok;
}

// ---- the spider spray room: a cellar corner with a web over its top, spiders running over the
// floor and hanging on threads, a spray can by the door and a book by the wall.

constexpr int kSpiderRoomW = 560;
constexpr int kSpiderRoomH = 420;
constexpr int kRunnerW = 28;
constexpr int kRunnerH = 20;
constexpr Rgba kSpiderBody{46, 32, 26, 255};
constexpr Rgba kSpiderLeg{34, 24, 20, 255};

Canvas spiderCellar() {
    Canvas c(kSpiderRoomW, kSpiderRoomH);
    c.verticalGradient(0, 0, kSpiderRoomW, 300, {66, 60, 54, 255}, {50, 46, 42, 255});
    // Stone courses of the wall, each row's joints shifted.
    for (int y = 24, row = 0; y < 300; y += 24, ++row) {
        c.fillRect(0, y, kSpiderRoomW, 2, {40, 36, 33, 255});
        for (int x = (row % 2) * 30; x < kSpiderRoomW; x += 60) c.fillRect(x, y - 22, 2, 22, {44, 40, 36, 255});
    }
    c.verticalGradient(0, 300, kSpiderRoomW, kSpiderRoomH - 300, {84, 72, 60, 255}, {56, 48, 40, 255});
    for (int y = 312; y < kSpiderRoomH; y += 18) c.fillRect(0, y, kSpiderRoomW, 1, {66, 56, 46, 255});
    // The door frame behind the can.
    c.fillRect(470, 150, 80, 150, {38, 30, 24, 255});
    c.fillRect(476, 156, 68, 144, {60, 46, 34, 255});
    return c;
}

// The web over the room's top: strands from a corner beyond the picture and the rings between them.
Canvas spiderWeb() {
    Canvas c(kSpiderRoomW, 150);
    const Rgba strand{226, 226, 232, 120};
    const float hx = 280.0f, hy = -40.0f;
    const int spokes = 11;
    for (int k = 0; k < spokes; ++k) {
        const float a = 0.2f + 2.74f * static_cast<float>(k) / static_cast<float>(spokes - 1);
        const float ex = hx + std::cos(a) * 420.0f, ey = hy + std::sin(a) * 420.0f;
        c.paint(0, 0, kSpiderRoomW, 150, strand, [=](float px, float py) { return coverSegment(px, py, hx, hy, ex, ey, 0.6f); });
    }
    for (float r = 70.0f; r < 260.0f; r += 38.0f) {
        for (int k = 0; k + 1 < spokes; ++k) {
            const float a0 = 0.2f + 2.74f * static_cast<float>(k) / static_cast<float>(spokes - 1);
            const float a1 = 0.2f + 2.74f * static_cast<float>(k + 1) / static_cast<float>(spokes - 1);
            const float sag = r * 0.92f;
            const float x0 = hx + std::cos(a0) * r, y0 = hy + std::sin(a0) * r;
            const float x1 = hx + std::cos(a1) * r, y1 = hy + std::sin(a1) * r;
            const float mx = hx + std::cos((a0 + a1) / 2) * sag, my = hy + std::sin((a0 + a1) / 2) * sag;
            c.paint(0, 0, kSpiderRoomW, 150, strand, [=](float px, float py) {
                return std::max(coverSegment(px, py, x0, y0, mx, my, 0.5f), coverSegment(px, py, mx, my, x1, y1, 0.5f));
            });
        }
    }
    return c;
}

// One spider seen from above at (cx, cy), its legs in one of two steps.
void drawSpider(Canvas& c, float cx, float cy, float scale, int step) {
    const int w = c.width(), h = c.height();
    for (int side : {-1, 1}) {
        for (int leg = 0; leg < 4; ++leg) {
            const float lift = (leg + step) % 2 == 0 ? 2.0f : -2.0f;
            const float bx = cx + (static_cast<float>(leg) - 1.5f) * 2.6f * scale;
            const float kx = bx + (static_cast<float>(leg) - 1.5f) * 2.0f * scale + lift * scale * 0.5f;
            const float ky = cy + side * 5.0f * scale;
            const float ex = kx + (static_cast<float>(leg) - 1.5f) * 1.6f * scale;
            const float ey = cy + side * 8.5f * scale;
            c.paint(0, 0, w, h, kSpiderLeg, [=](float px, float py) {
                return std::max(coverSegment(px, py, bx, cy, kx, ky, 0.6f * scale),
                                coverSegment(px, py, kx, ky, ex, ey, 0.5f * scale));
            });
        }
    }
    c.paint(0, 0, w, h, kSpiderBody, [=](float px, float py) {
        return std::max(coverDisc(px, py, cx - 3.5f * scale, cy, 4.2f * scale), coverDisc(px, py, cx + 2.5f * scale, cy, 2.6f * scale));
    });
    c.paint(0, 0, w, h, {150, 40, 30, 255}, [=](float px, float py) { return coverDisc(px, py, cx - 4.0f * scale, cy, 1.2f * scale); });
}

// The runner's two steps side by side, heading right.
Canvas spiderRunStrip() {
    Canvas c(2 * kRunnerW, kRunnerH);
    for (int f = 0; f < 2; ++f) {
        Canvas frame(kRunnerW, kRunnerH);
        drawSpider(frame, 14.0f, 10.0f, 1.0f, f);
        c.copyFrom(frame, f * kRunnerW, 0);
    }
    return c;
}

// A web spider hanging head down, its thread joining at its top middle.
Canvas webSpider() {
    Canvas c(24, 24);
    Canvas turned(24, 24);
    drawSpider(turned, 12.0f, 12.0f, 1.1f, 0);
    // Turned a quarter: the body runs from the top down.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) c.set(x, y, turned.get(y, 23 - x));
    }
    return c;
}

Canvas sprayCan() {
    Canvas c(30, 56);
    c.paint(0, 0, 30, 56, {186, 44, 38, 255}, [](float px, float py) { return coverRoundedBox(px, py, 3, 12, 24, 44, 4); });
    c.paint(0, 0, 30, 56, {230, 220, 200, 255}, [](float px, float py) { return coverRoundedBox(px, py, 5, 24, 20, 14, 2); });
    c.paint(0, 0, 30, 56, {170, 170, 176, 255}, [](float px, float py) { return coverRoundedBox(px, py, 8, 4, 14, 10, 3); });
    c.fillRect(13, 0, 4, 5, {60, 60, 64, 255});
    c.fillRect(17, 1, 6, 2, {60, 60, 64, 255});
    return c;
}

Canvas morseBookCover() {
    Canvas c = rimmedBox(60, 44, {92, 52, 30, 255}, 3, 2);
    c.fillRect(8, 8, 44, 2, {200, 170, 90, 255});
    for (int k = 0; k < 5; ++k) c.fillRect(12 + 8 * k, 20, k % 2 == 0 ? 3 : 6, 3, {220, 200, 120, 255});
    c.fillRect(8, 34, 44, 2, {200, 170, 90, 255});
    return c;
}

// Frames of one runner's way across the floor from x0 to x1, its height from y0 to y1 with a wobble,
// as the layered animation's ".ini" text; the frames of the left-running ones come from the mirror.
std::string runnerAnim(int runner, int x0, int x1, int y0, int y1, int fps) {
    const bool left = x1 < x0;
    // A thousand runs: a play entry without an end could not be set back to its frame by a load.
    std::string s = "; Runner " + std::to_string(runner) + ": one scurry across the cellar floor, a thousand times.\n";
    s += "[_General_]\nWidth=" + std::to_string(kRunnerW) + "\nHeight=" + std::to_string(kRunnerH) + "\nAutoStart=1\nNLoops=0\n\n";
    s += std::string("[run]\nTexture=") + (left ? "spider_run_l" : "spider_run") + "\n";
    const int steps = std::abs(x1 - x0) / 12;
    for (int k = 0; k <= steps; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        const int x = x0 + static_cast<int>(static_cast<float>(x1 - x0) * t);
        const int y = y0 + static_cast<int>(static_cast<float>(y1 - y0) * t + 6.0f * std::sin(static_cast<float>(k) * 0.7f));
        s += "Frame=(Rect=" + std::to_string((k % 2) * kRunnerW) + " 0 " + std::to_string(kRunnerW) + " " +
             std::to_string(kRunnerH) + ")(Disp=" + std::to_string(x) + " " + std::to_string(y) + ")\n";
    }
    s += "\n[_Play_]\nrun=(Fps=" + std::to_string(fps) + ")(NLoops=1000)\n";
    return s;
}

// A dry scratching: short high clicks, thirty a second.
double spiderScurry(double t) {
    const double phase = std::fmod(t * 30.0, 1.0);
    return 0.35 * std::exp(-phase * 14.0) * (std::sin(2.0 * 3.14159265 * 2300.0 * t) + 0.6 * std::sin(2.0 * 3.14159265 * 3700.0 * t));
}

// A puff of the can: a hiss of many detuned high partials.
double sprayHiss(double t) {
    double s = 0.0;
    for (int k = 0; k < 14; ++k) s += std::sin(2.0 * 3.14159265 * (2900.0 + 611.0 * k + 97.0 * k * k) * t + k * 2.3);
    return 0.05 * s * std::exp(-t * 3.0);
}

bool spiderSpray(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/SpiderSpray/";
    const std::string images = room + "Images/";
    const Canvas strip = spiderRunStrip();
    bool ok = out.png(images + "background.png", spiderCellar(), false) && out.png(images + "web.png", spiderWeb(), true) &&
              out.png(images + "spider_run.png", strip, true) && out.png(images + "spider_run_l.png", strip.mirrored(), true) &&
              out.png(images + "web_spider.png", webSpider(), true) && out.png(images + "can.png", sprayCan(), true) &&
              out.png(images + "book.png", morseBookCover(), true);
    // The runners' ways, relative to their objects at the floor's edge (room y 300).
    struct Way {
        const char* name;
        int x0, x1, y0, y1, fps;
    };
    const Way ways[] = {
        {"run11", 0, 520, -20, 10, 10}, {"run12", 520, 0, 40, 30, 9},  {"run21", 0, 520, 10, 70, 11},
        {"run22", 520, 0, 80, 50, 10},  {"run31", 0, 520, 70, -30, 12}, {"run32", 520, 0, 20, 60, 11},
    };
    std::string list;
    int n = 0;
    for (const Way& w : ways) {
        ok = ok && out.text(room + "AdvAnims/" + w.name + ".ini", runnerAnim(++n, w.x0, w.x1, w.y0, w.y1, w.fps));
        list += std::string(w.name) + "\n";
    }
    ok = ok && out.text(room + "AdvAnims/_animations.list", list) &&
         tone(out, room + "Sounds/ss_spider_run.wav", 0.6, spiderScurry) && tone(out, room + "Sounds/ss_hiss.wav", 0.4, sprayHiss);
    const std::string win = room + "Sounds/ss_win.wav";
    return ok && out.makeFolderOf(win) && writeTone(win, 0.8, 660, 0.02, out.error) && out.done(win);
}

// The commander's office: a wall and a floor, the fuse board's plate with four slots, the fuse box,
// the switches (lever down and red, lever up and green), their lamps, a fan and a radio that run
// while powered, the dead bulb of the power cut, the paper bits; three flying paths in the
// trajectory format; two seamless one-second hums for the devices.
bool commanderOffice(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/CommanderOffice/";
    const std::string images = room + "Images/";
    const int w = 640, h = 460;
    Canvas office(w, h);
    office.verticalGradient(0, 0, w, 330, {92, 100, 84, 255}, {120, 124, 100, 255});
    office.verticalGradient(0, 330, w, h - 330, {110, 80, 54, 255}, {80, 56, 38, 255});
    for (int x = 0; x < w; x += 80) office.fillRect(x, 330, 2, h - 330, {70, 50, 34, 255});
    office.fillRect(0, 326, w, 4, {60, 44, 30, 255});
    // The window and the desk.
    office.fillRect(300, 40, 180, 120, {70, 60, 44, 255});
    office.verticalGradient(306, 46, 168, 108, {150, 186, 214, 255}, {196, 214, 226, 255});
    office.fillRect(388, 46, 4, 108, {70, 60, 44, 255});
    office.fillRect(360, 250, 230, 16, {96, 64, 40, 255});
    office.fillRect(372, 266, 14, 64, {80, 54, 34, 255});
    office.fillRect(564, 266, 14, 64, {80, 54, 34, 255});
    // The fuse board: a plate with a slot for each switch and a socket for each lamp.
    office.paint(30, 40, 232, 212, {150, 154, 160, 255},
                 [](float px, float py) { return coverRoundedBox(px, py, 30, 40, 200, 170, 8); });
    for (int i = 0; i < 4; ++i) {
        office.fillRect(43 + 45 * i, 78, 34, 54, {60, 62, 66, 255});
        office.paint(0, 0, w, h, {50, 52, 56, 255},
                     [i](float px, float py) { return coverDisc(px, py, 60.0f + 45.0f * i, 146, 8); });
    }
    Canvas fuseBox = rimmedBox(60, 80, {120, 124, 132, 255}, 6, 3);
    fuseBox.paint(0, 0, 60, 80, {230, 200, 40, 255}, [](float px, float py) {
        return std::max({coverSegment(px, py, 34, 14, 24, 40, 3), coverSegment(px, py, 24, 40, 36, 40, 3),
                         coverSegment(px, py, 36, 40, 26, 66, 3)});
    });
    const auto lever = [](bool on) {
        Canvas c = rimmedBox(30, 50, {200, 200, 206, 255}, 4, 2);
        const Rgba knob = on ? Rgba{60, 190, 80, 255} : Rgba{200, 60, 50, 255};
        c.paint(0, 0, 30, 50, knob, [on](float px, float py) { return coverRoundedBox(px, py, 6, on ? 6 : 26, 18, 18, 4); });
        return c;
    };
    Canvas led(12, 12);
    led.paint(0, 0, 12, 12, {90, 255, 110, 255}, [](float px, float py) { return coverDisc(px, py, 6, 6, 5.5f); });
    Canvas close = rimmedBox(24, 24, {190, 60, 50, 255}, 4, 2);
    close.paint(0, 0, 24, 24, {250, 240, 230, 255}, [](float px, float py) {
        return std::max(coverSegment(px, py, 7, 7, 17, 17, 1.8f), coverSegment(px, py, 17, 7, 7, 17, 1.8f));
    });
    Canvas fan(64, 64);
    fan.paint(0, 0, 64, 64, {70, 80, 96, 255}, [](float px, float py) { return coverRing(px, py, 32, 32, 26, 30); });
    for (int b = 0; b < 3; ++b) {
        const float a = 2.0943951f * static_cast<float>(b);
        fan.paint(0, 0, 64, 64, {170, 190, 210, 255}, [a](float px, float py) {
            return coverSegment(px, py, 32, 32, 32 + 22 * std::cos(a), 32 + 22 * std::sin(a), 6);
        });
    }
    fan.paint(0, 0, 64, 64, {40, 44, 50, 255}, [](float px, float py) { return coverDisc(px, py, 32, 32, 5); });
    Canvas radio = rimmedBox(72, 44, {130, 84, 50, 255}, 6, 2);
    radio.paint(0, 0, 72, 44, {226, 200, 120, 255}, [](float px, float py) { return coverDisc(px, py, 20, 22, 12); });
    radio.fillRect(40, 12, 24, 6, {60, 200, 90, 255});
    radio.fillRect(40, 24, 24, 4, {50, 40, 30, 255});
    Canvas bulb(40, 56);
    bulb.paint(0, 0, 40, 56, {70, 70, 76, 255}, [](float px, float py) { return coverDisc(px, py, 20, 20, 17); });
    bulb.fillRect(12, 36, 16, 16, {120, 120, 126, 255});
    bulb.paint(0, 0, 40, 56, {20, 20, 24, 255}, [](float px, float py) {
        return std::max(coverSegment(px, py, 12, 10, 20, 22, 1.5f), coverSegment(px, py, 20, 22, 26, 14, 1.5f));
    });
    Canvas paper(26, 20);
    paper.paint(0, 0, 26, 20, {244, 240, 226, 255}, [](float px, float py) { return coverRoundedBox(px, py, 1, 1, 24, 18, 2); });
    for (int y = 5; y < 17; y += 4) paper.fillRect(4, y, 18, 1, {120, 130, 160, 255});
    Canvas order = paper;
    order.fillRect(4, 3, 10, 3, {180, 40, 40, 255});
    bool ok = out.png(images + "background.png", office, false) && out.png(images + "fuse_box.png", fuseBox, true) &&
              out.png(images + "switch_off.png", lever(false), true) && out.png(images + "switch_on.png", lever(true), true) &&
              out.png(images + "led_on.png", led, true) && out.png(images + "close_panel.png", close, true) &&
              out.png(images + "fan.png", fan, true) && out.png(images + "radio.png", radio, true) &&
              out.png(images + "bulb_dead.png", bulb, true) && out.png(images + "paper_bit.png", paper, true) &&
              out.png(images + "paper_order.png", order, true) &&
              out.text(images + "_images.list",
                       "background.png 0565 8888\nfuse_box.png 4444 8888\nswitch_off.png 4444 8888\n"
                       "switch_on.png 4444 8888\nled_on.png 4444 8888\nclose_panel.png 4444 8888\nfan.png 4444 8888\n"
                       "radio.png 4444 8888\nbulb_dead.png 4444 8888\npaper_bit.png 4444 8888\n"
                       "paper_order.png 4444 8888\n");
    // The flying paths: closed splines through the air of the room (trajectory file: version 2,
    // header size 8, point bytes, type, closed; per point x, y, kind, pinned and padding).
    const std::vector<std::vector<std::pair<float, float>>> paths = {
        {{100, 250}, {300, 90}, {540, 210}, {330, 300}},
        {{80, 120}, {260, 280}, {460, 100}, {600, 250}, {420, 300}},
        {{160, 70}, {560, 130}, {440, 300}, {210, 240}}};
    for (std::size_t n = 0; n < paths.size() && ok; ++n) {
        std::vector<uint8_t> bytes;
        const auto u32 = [&bytes](uint32_t v) {
            for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
        };
        const auto f32 = [&u32](float f) {
            uint32_t v;
            std::memcpy(&v, &f, 4);
            u32(v);
        };
        u32(2);
        u32(8);
        u32(static_cast<uint32_t>(16 * paths[n].size()));
        u32(0);
        u32(1);
        for (const auto& [x, y] : paths[n]) {
            f32(x);
            f32(y);
            u32(0);
            u32(0);
        }
        const std::string path = room + "Curves/trajectory_" + std::to_string(n) + ".data";
        std::ofstream file;
        ok = out.makeFolderOf(path);
        if (ok) file.open(path, std::ios::binary);
        ok = ok && file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) &&
             (file.close(), !file.fail()) && out.done(path);
        if (!ok && out.error.empty()) out.error = "cannot write " + path;
    }
    // Whole cycles in one second, so the loops run without a seam.
    const auto hum = [](double base, double tremolo) {
        std::vector<float> samples(22050);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double t = static_cast<double>(i) / 22050.0;
            const double swell = 0.75 + 0.25 * std::sin(2.0 * 3.14159265358979 * tremolo * t);
            samples[i] = static_cast<float>(0.22 * swell *
                                            (std::sin(2.0 * 3.14159265358979 * base * t) + 0.4 * std::sin(4.0 * 3.14159265358979 * base * t)));
        }
        return samples;
    };
    for (const auto& [name, base, tremolo] : {std::tuple{"fan_hum", 110.0, 4.0}, std::tuple{"radio_buzz", 660.0, 6.0}}) {
        const std::string path = room + "Sounds/" + name + ".wav";
        ok = ok && out.makeFolderOf(path) && writeWav(path, hum(base, tremolo), 22050, out.error) && out.done(path);
    }
    return ok && out.text(room + "Sounds/_sounds.list", "fan_hum.wav 0.6\nradio_buzz.wav 0.5\n");
}

// ---- the microfiche rooms: a reading table of nine scrambled picture tiles, a search terminal with
// four entry fields, a projector and four films in two search batches. Two rooms from one
// description: the second one has the note "REPORT2" (two search words suffice, failed searches
// show random decoy lines) and the stickers its hint points at.

constexpr int kFicheW = 600, kFicheH = 420;
constexpr int kTileX = 40, kTileY = 60, kTileSide = 60;
constexpr int kFilmX = 330, kFilmY = 300, kFilmPitch = 52;

// The picture the tiles are cut from: a harbour with a lighthouse under a low sun.
Canvas ficheHarbour() {
    const int s = 3 * kTileSide;
    Canvas c(s, s);
    c.verticalGradient(0, 0, s, 110, {250, 200, 140, 255}, {120, 150, 200, 255});
    c.paint(0, 0, s, 110, {255, 236, 160, 255}, [](float px, float py) { return coverDisc(px, py, 40, 48, 18); });
    c.verticalGradient(0, 110, s, s - 110, {40, 80, 130, 255}, {16, 40, 70, 255});
    for (int y = 118; y < s; y += 9) c.fillRect((y * 37) % 60, y, 40 + (y % 3) * 20, 2, {90, 130, 180, 255});
    c.paint(0, 90, s, s, {70, 64, 60, 255}, [](float px, float py) { return coverRoundedBox(px, py, 110, 150, 80, 40, 10); });
    c.paint(0, 20, s, 160, {236, 232, 226, 255}, [](float px, float py) {
        const float half = 9.0f + (py - 40.0f) * 0.08f;
        return py > 40.0f && py < 156.0f && std::fabs(px - 140.0f) < half ? 1.0f : 0.0f;
    });
    for (int y : {62, 96, 130}) c.fillRect(128, y, 24, 10, {200, 50, 40, 255});
    c.paint(120, 20, 160, 44, {255, 230, 120, 255}, [](float px, float py) { return coverRoundedBox(px, py, 130, 26, 20, 16, 3); });
    c.paint(120, 10, 160, 30, {60, 40, 34, 255}, [](float px, float py) { return coverSegment(px, py, 126, 26, 154, 26, 2.0f) +
                                                                                   coverSegment(px, py, 128, 26, 140, 14, 2.0f) +
                                                                                   coverSegment(px, py, 152, 26, 140, 14, 2.0f); });
    c.paint(0, 100, 110, 170, {60, 44, 36, 255}, [](float px, float py) {
        return coverSegment(px, py, 20, 150, 80, 150, 3.0f) + coverSegment(px, py, 50, 150, 50, 118, 1.5f);
    });
    c.paint(0, 100, 110, 170, {236, 232, 226, 255}, [](float px, float py) {
        return px > 52.0f && px < 76.0f && py > 120.0f && py < 146.0f && (py - 120.0f) > (px - 52.0f) * 0.9f ? 1.0f : 0.0f;
    });
    return c;
}

// Lines of text centred on a canvas, each line's baseline given; false (with the error) when the
// font cannot be read.
bool ficheLines(Canvas& c, const std::string& fontFile, int size, const std::vector<std::pair<std::u32string, int>>& lines,
                Rgba ink, std::string& error) {
    FaceRenderer face;
    if (!face.open(fontFile, size, error)) return false;
    for (const auto& [text, baseline] : lines) {
        if (!drawText(c, face, text, (c.width() - textWidth(face, text)) / 2, baseline, ink, error)) return false;
    }
    return true;
}

// The index caption along the bottom of the plain room's picture: the search words, readable once
// the bottom row of tiles is in order.
bool ficheCaption(Canvas& picture, const std::string& fontFolder, std::string& error) {
    const int s = picture.width(), top = s - 36;
    picture.fillRect(0, top, s, 36, {232, 226, 208, 255});
    picture.fillRect(0, top, s, 2, {60, 50, 40, 255});
    return ficheLines(picture, fontFolder + "DejaVuSans-Bold.ttf", 12,
                      {{U"HARBOUR \u00B7 LIGHTHOUSE", top + 15}, {U"KEEPER \u00B7 STORM \u00B7 FOG", top + 31}}, {40, 34, 30, 255},
                      error);
}

// One tile of the picture with a thin frame, so that a tile out of place shows its edges.
Canvas ficheTile(const Canvas& picture, int row, int column) {
    Canvas t(kTileSide, kTileSide);
    for (int y = 0; y < kTileSide; ++y) {
        for (int x = 0; x < kTileSide; ++x) t.set(x, y, picture.get(column * kTileSide + x, row * kTileSide + y));
    }
    for (int i = 0; i < kTileSide; ++i) {
        for (int e : {0, kTileSide - 1}) {
            t.set(i, e, {30, 24, 20, 255});
            t.set(e, i, {30, 24, 20, 255});
        }
    }
    return t;
}

// The desk: the reading table with the picture in its glass, the terminal's case, the projector's
// bench and the film rack.
Canvas ficheDesk(const Canvas& picture) {
    Canvas c(kFicheW, kFicheH);
    c.verticalGradient(0, 0, kFicheW, kFicheH, {74, 60, 50, 255}, {46, 36, 30, 255});
    c.paint(0, 0, kFicheW, kFicheH, {34, 30, 28, 255},
            [](float px, float py) { return coverRoundedBox(px, py, kTileX - 12, kTileY - 12, 204, 204, 8); });
    c.copyFrom(picture, kTileX, kTileY);
    c.paint(0, 0, kFicheW, kFicheH, {48, 52, 56, 255}, [](float px, float py) { return coverRoundedBox(px, py, 270, 30, 270, 210, 12); });
    c.fillRect(390, 240, 30, 20, {40, 44, 48, 255});
    c.paint(0, 0, kFicheW, kFicheH, {90, 66, 44, 255}, [](float px, float py) { return coverRoundedBox(px, py, 320, 290, 220, 92, 6); });
    for (int k = 0; k < 4; ++k) c.fillRect(kFilmX + kFilmPitch * k - 2, kFilmY - 2, 50, 74, {40, 28, 20, 255});
    c.fillRect(30, 370, 120, 8, {90, 66, 44, 255});
    return c;
}

// A film: a strip of frames in a card sleeve, each film in its own tint.
Canvas ficheFilm(Rgba tint) {
    Canvas c = rimmedBox(46, 70, {226, 218, 196, 255}, 4, 2);
    c.fillRect(9, 8, 28, 54, {30, 30, 34, 255});
    for (int y = 12; y < 60; y += 12) c.fillRect(13, y, 20, 8, tint);
    return c;
}

// What the screen shows of a film: a small scene of its year.
Canvas ficheScene(int kind) {
    Canvas c(70, 50, {220, 214, 196, 255});
    const Rgba ink{50, 44, 40, 255};
    if (kind == 0) {
        c.paint(0, 0, 70, 50, ink, [](float px, float py) { return coverSegment(px, py, 5, 38, 65, 38, 2.5f) + coverRing(px, py, 35, 38, 18, 21); });
    } else if (kind == 1) {
        c.paint(0, 0, 70, 50, ink, [](float px, float py) { return coverRoundedBox(px, py, 12, 26, 46, 14, 4) + coverSegment(px, py, 35, 26, 35, 6, 2.0f); });
    } else if (kind == 2) {
        c.paint(0, 0, 70, 50, ink, [](float px, float py) { return coverDisc(px, py, 35, 24, 12) * 0.8f + coverSegment(px, py, 8, 44, 62, 44, 2.0f); });
    } else {
        c.paint(0, 0, 70, 50, ink, [](float px, float py) { return coverSegment(px, py, 8, 42, 35, 8, 2.5f) + coverSegment(px, py, 35, 8, 62, 42, 2.5f); });
    }
    return c;
}

std::string ficheImage(const std::string& object, const std::string& image, int x, int y) {
    return "[" + object + "]\nClass=image\nImage=" + image + "\nX=" + std::to_string(x) + "\nY=" + std::to_string(y) + "\n\n";
}

std::string ficheText(const std::string& object, const char* image, int x, int y, int w, int h) {
    std::string s = "[" + object + "]\nClass=text\n";
    if (image != nullptr) s += std::string("Image=") + image + "\n";
    return s + "Font=main\nHorzBorders=4\nVertBorders=2\nTextColor=FF102010\nX=" + std::to_string(x) + "\nY=" + std::to_string(y) +
           "\nWidth=" + std::to_string(w) + "\nHeight=" + std::to_string(h) + "\n\n";
}

std::string ficheItem(const std::string& item, const std::string& object, const char* extra = "") {
    return "[" + item + "]\nObject=" + object + "\n" + extra + "\n";
}

bool microficheRoom(const std::string& data, Output& out, const std::string& room, bool withNotes) {
    const std::string folder = data + "_Locations/Puzzles/" + room + "/";
    const std::string img = folder + "Images/";
    const std::string lang = data + "Language/English/_Locations/Puzzles/" + room + "/";
    const std::string inv = data + "_Investigations/Demo/" + room + "/";
    Canvas picture = ficheHarbour();
    if (!withNotes && !ficheCaption(picture, out.fontFolder, out.error)) return false;
    const Rgba filmTints[4] = {{200, 150, 60, 255}, {90, 160, 110, 255}, {110, 130, 200, 255}, {190, 90, 90, 255}};
    const char* years[4] = {"1952", "1961", "1968", "1974"};

    Canvas screenOff = rimmedBox(250, 190, {20, 26, 24, 255}, 8, 2);
    Canvas screenOn = rimmedBox(250, 190, {176, 214, 170, 255}, 8, 2);
    Canvas field = rimmedBox(160, 20, {236, 244, 232, 255}, 3, 1);
    Canvas button = rimmedBox(60, 24, {70, 120, 70, 255}, 5, 2);
    button.paint(0, 0, 60, 24, {230, 240, 220, 255}, [](float px, float py) { return coverSegment(px, py, 22, 12, 36, 12, 2.0f) + coverSegment(px, py, 30, 6, 36, 12, 2.0f) + coverSegment(px, py, 30, 18, 36, 12, 2.0f); });
    Canvas lamp(14, 10);
    lamp.paint(0, 0, 14, 10, {120, 240, 120, 255}, [](float px, float py) { return coverRoundedBox(px, py, 1, 1, 12, 8, 3); });
    Canvas projector = rimmedBox(100, 70, {60, 64, 70, 255}, 8, 3);
    projector.paint(0, 0, 100, 70, {200, 210, 220, 255}, [](float px, float py) { return coverRing(px, py, 78, 35, 10, 14); });
    Canvas gate = rimmedBox(30, 40, {230, 210, 120, 255}, 3, 2);
    Canvas target = rimmedBox(150, 110, {236, 234, 226, 255}, 4, 3);
    Canvas closed = rimmedBox(46, 70, {70, 54, 40, 255}, 4, 2);
    closed.fillRect(8, 30, 30, 6, {140, 110, 70, 255});
    Canvas stamp = rimmedBox(200, 40, {150, 40, 40, 220}, 6, 3);
    stamp.fillRect(14, 18, 172, 4, {240, 220, 200, 255});
    Canvas box = rimmedBox(56, 40, {150, 120, 80, 255}, 4, 2);
    box.fillRect(6, 6, 44, 8, {230, 222, 200, 255});
    bool ok = out.png(img + "background.png", ficheDesk(picture), false) && out.png(img + "monik_off.png", screenOff, true) &&
              out.png(img + "monik_on.png", screenOn, true) && out.png(img + "field.png", field, true) &&
              out.png(img + "btn_submit.png", button, true) && out.png(img + "preset.png", lamp, true) &&
              out.png(img + "proector.png", projector, true) && out.png(img + "figure_open.png", gate, true) &&
              out.png(img + "target.png", target, true) && out.png(img + "film_z.png", closed, true) &&
              out.png(img + "case_found.png", stamp, true) && out.png(img + "clear.png", Canvas(4, 4), true);
    if (ok && room == "Microfiche") ok = out.png(data + "_Locations/Rooms/PuzzleGallery/Images/fiche_box.png", box, true);
    std::string images = "background.png 0565 8888\nmonik_off.png 4444 8888\nmonik_on.png 4444 8888\nfield.png 4444 8888\n"
                         "btn_submit.png 4444 8888\npreset.png 4444 8888\nproector.png 4444 8888\nfigure_open.png 4444 8888\n"
                         "target.png 4444 8888\nfilm_z.png 4444 8888\ncase_found.png 4444 8888\nclear.png 4444 8888\n";
    for (int r = 0; r < 3 && ok; ++r) {
        for (int c = 0; c < 3 && ok; ++c) {
            const std::string name = "tile" + std::to_string(r + 1) + std::to_string(c + 1);
            ok = out.png(img + name + ".png", ficheTile(picture, r, c), false);
            images += name + ".png 0565 8888\n";
        }
    }
    for (int k = 0; k < 4 && ok; ++k) {
        const std::string n = std::to_string(k + 1);
        ok = out.png(img + "film" + n + ".png", ficheFilm(filmTints[k]), true) &&
             out.png(img + "scene" + n + ".png", ficheScene(k), false) &&
             out.png(img + "final" + n + ".png", rimmedBox(44, 56, mix({240, 236, 220, 255}, filmTints[k], 0.3f), 3, 2), true);
        images += "film" + n + ".png 4444 8888\nscene" + n + ".png 0565 8888\nfinal" + n + ".png 4444 8888\n";
    }
    if (ok && withNotes) {
        // The note says how many words the search takes, the stickers on the terminal which.
        const Rgba pencil{50, 46, 70, 255};
        Canvas note = rimmedBox(110, 40, {246, 238, 180, 255}, 3, 1);
        for (int y : {19, 34}) note.fillRect(6, y, 98, 1, {180, 170, 130, 255});
        ok = ficheLines(note, out.fontFolder + "DejaVuSans.ttf", 12, {{U"Two words do:", 17}, {U"see the stickers", 32}}, pencil,
                        out.error);
        Canvas stickers(84, 58);
        Canvas yellow = rimmedBox(80, 26, {250, 222, 90, 255}, 2, 1), pink = rimmedBox(80, 26, {250, 160, 176, 255}, 2, 1);
        ok = ok && ficheLines(yellow, out.fontFolder + "DejaVuSans.ttf", 13, {{U"harbour", 18}}, pencil, out.error) &&
             ficheLines(pink, out.fontFolder + "DejaVuSans.ttf", 13, {{U"lighthouse", 18}}, pencil, out.error);
        stickers.copyFrom(yellow, 0, 0);
        stickers.copyFrom(pink, 4, 32);
        ok = ok && out.png(img + "note.png", note, true) && out.png(img + "stickers.png", stickers, true);
        images += "note.png 4444 8888\nstickers.png 4444 8888\n";
    }
    ok = ok && out.text(img + "_images.list", images);

    // The streak over a placed tile: a short trail of sparks.
    ok = ok && out.text(folder + "Particles/_particles.list", "#particle_diagonal\n") &&
         out.text(folder + "Particles/#particle_diagonal.psys",
                  "max_particles 60\nfps 30\nemitter_type 0\nemitter_life -1\nemitter_size 4 4\nemit_per_sec 60\n"
                  "blend_mode 1\nspread 0 6.2831855\nspread_relative 0\nspin_by_dir 0\nparticle_life 0.3 0.6\n"
                  "gravity 0 0\nwind 0 0\nradial_acc 0 0\ntangential_acc 0 0\nvelocity 4 16\nspin 0 1 0.5\n"
                  "size 0.5 0.1 0.2\ncolor fffff0c0 00ffd060 0.2 0.1\ntexture sparkle\n");
    struct FicheTone {
        const char* name;
        double seconds, freq, wobble;
    };
    std::string sounds;
    for (const FicheTone& t : {FicheTone{"microfiche_pick", 0.08, 880, 0.0}, FicheTone{"microfiche_swap", 0.18, 520, 0.01},
                               FicheTone{"microfiche_type_symbol", 0.03, 1500, 0.0}, FicheTone{"microfiche_put", 0.2, 300, 0.0},
                               FicheTone{"microfiche_get", 0.15, 420, 0.0}, FicheTone{"show_hint", 0.4, 660, 0.02}}) {
        const std::string path = folder + "Sounds/" + t.name + ".wav";
        ok = ok && out.makeFolderOf(path) && writeTone(path, t.seconds, t.freq, t.wobble, out.error) && out.done(path);
        sounds += std::string(t.name) + ".wav 0.8\n";
    }
    ok = ok && out.text(folder + "Sounds/_sounds.list", sounds);

    // The settings: three rows of three tiles, two searches of two films each.
    std::string ini = "; The microfiche room: sort the tiles of the reading table, search the terminal, project the films.\n"
                      "[Room]\nClass=Microfiche\n\n[Options]\nanswerscount=4\ntrueanswerscount1=5\ntrueanswerscount2=2\n"
                      "nExAnswers1=1\nwinitem=CASE_FOUND\n\n[Table]\npreffix=TILE\nrows=3\ncols=3\n\n"
                      "[Search]\nsearchCount=2\nfindReports1=2\nfindReports2=2\n\n[Proector]\nreports=4\n";
    for (int k = 1; k <= 4; ++k) {
        const std::string n = std::to_string(k);
        ini += "finalReport" + n + "=FINAL" + n + "\nwindata" + n + "=" + years[k - 1] + "\nwinItem" + n + "=FILM" + n + "\n";
    }
    ini += "\n; The box the fiches came in goes back when the table is first laid out.\n[BOXesInfo]\nTILE11=FICHE_BOX\n";
    ok = ok && out.text(folder + "room.ini", ini);

    std::string objects = "; The microfiche room's scene, drawn in this order.\n";
    std::string items = "; The microfiche room. The tiles are swapped by clicks; the films are carried on the mouse to the\n"
                        "; projector and back into their slots; the final reports are picked up.\n";
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            const std::string n = std::to_string(r) + std::to_string(c);
            objects += ficheImage("tile" + n, "tile" + n, kTileX + kTileSide * (c - 1), kTileY + kTileSide * (r - 1));
            items += ficheItem("TILE" + n, "tile" + n);
        }
    }
    objects += ficheImage("monik_off", "monik_off", 280, 40) + ficheImage("monik_on", "monik_on", 280, 40);
    items += ficheItem("MONIK_OFF", "monik_off") + ficheItem("MONIK_ON", "monik_on", "Visible=0\n");
    for (int n = 1; n <= 4; ++n) {
        objects += ficheText("editbox" + std::to_string(n), "field", 290, 50 + 24 * (n - 1), 160, 20);
        items += ficheItem("EDITBOX" + std::to_string(n), "editbox" + std::to_string(n));
    }
    objects += ficheImage("btn_submit", "btn_submit", 460, 50) + ficheText("results", "clear", 290, 150, 230, 70);
    items += ficheItem("BTN_SUBMIT", "btn_submit", "Visible=0\n") + ficheItem("RESULTS", "results");
    for (int i = 1; i <= 3; ++i) {
        objects += ficheImage("preset0" + std::to_string(i), "preset", 290 + 20 * (i - 1), 210);
        items += ficheItem("PRESET0" + std::to_string(i), "preset0" + std::to_string(i), "Visible=0\n");
    }
    objects += ficheImage("proector", "proector", 40, 300) + ficheImage("figure_open", "figure_open", 124, 315) +
               ficheImage("target", "target", 160, 270) + ficheText("year_name", "clear", 170, 276, 130, 20);
    items += ficheItem("PROECTOR", "proector") + ficheItem("FIGURE_OPEN", "figure_open", "Visible=0\n") +
             ficheItem("TARGET", "target", "Visible=0\n") + ficheItem("YEAR_NAME", "year_name");
    for (int k = 1; k <= 4; ++k) {
        const std::string n = std::to_string(k);
        const int x = kFilmX + kFilmPitch * (k - 1);
        objects += ficheImage("scene" + n, "scene" + n, 205, 306) + ficheImage("film" + n + "_z", "film_z", x, kFilmY) +
                   ficheImage("film" + n, "film" + n, x, kFilmY) + ficheImage("final" + n, "final" + n, 548, 300);
        items += ficheItem(years[k - 1], "scene" + n, "Visible=0\n") + ficheItem("FILM" + n + "_Z", "film" + n + "_z", "Visible=0\n") +
                 ficheItem("FILM" + n, "film" + n, "Visible=0\nIsQuestItem=Cursor\n") +
                 ficheItem("FINAL" + n, "final" + n, "Visible=0\nIsQuestItem=Inventory\n");
    }
    objects += ficheImage("case_found", "case_found", 320, 244);
    items += ficheItem("CASE_FOUND", "case_found", "Visible=0\n");
    if (withNotes) {
        objects += ficheImage("report2", "note", 30, 252) + ficheImage("stickers_2", "stickers", 454, 80);
        items += ficheItem("REPORT2", "report2") + ficheItem("STICKERS_2", "stickers_2");
    }
    ok = ok && out.text(lang + "objects.ini", objects) && out.text(inv + "items_ext.ini", items) &&
         out.text(inv + "room_ext.ini", "; The microfiche room keeps the base room's hint switches.\n");

    // The personages' records: the tiles, the fields, the button, the projector and its screen answer clicks.
    std::string script = "[ROOM]\nRoomTask=ROOM_TASK1\n";
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) script += "\n[TILE" + std::to_string(r) + std::to_string(c) + "]\nUseTo=ONESELF\n";
    }
    for (int n = 1; n <= 4; ++n) script += "\n[EDITBOX" + std::to_string(n) + "]\nUseTo=ONESELF\n";
    script += "\n[BTN_SUBMIT]\nUseTo=ONESELF\n\n[PROECTOR]\nUseTo=ONESELF\n\n[TARGET]\nUseTo=ONESELF\n";
    // The films go onto the projector; the final reports are picked up.
    for (int k = 1; k <= 4; ++k) {
        script += "\n[FILM" + std::to_string(k) + "]\nUseTo=" + room + ":PROECTOR\n\n[FINAL" + std::to_string(k) + "]\nUseTo=NONE\n";
    }
    ok = ok && out.text(inv + "Detective.ai", "; The detective at the microfiche table.\n" + script) &&
         out.text(inv + "Quenna.ai", "; Quenna at the microfiche table.\n" + script);

    // The first search's task says where its words are and that its reports lead on: the second
    // search opens once the last report is taken.
    std::string texts = "; Texts of the microfiche room.\n"
                        "ROOM_TASK1 \"Put the tiles of the reading table in order\"\n";
    texts += withNotes ? "ROOM_TASK2 \"Search with the words on the stickers; take both reports to search on\"\n"
                       : "ROOM_TASK2 \"Search with four words of the caption; take both reports to search on\"\n";
    texts += "ROOM_TASK3 \"Search the index for the wreck\"\n"
             "ANSWER1 \"No record found.\"\nANSWER2 \"Index card missing.\"\nANSWER3 \"Reel filed elsewhere.\"\n"
             "ANSWER4 \"Try other words.\"\n"
             "TRUE_ANSWER1 \"HARBOUR\"\nTRUE_ANSWER2 \"LIGHTHOUSE\"\nTRUE_ANSWER3 \"KEEPER\"\nTRUE_ANSWER4 \"STORM\"\n"
             "TRUE_ANSWER5 \"FOG\"\nTRUE_ANSWER6 \"WRECK\"\nTRUE_ANSWER7 \"SALVAGE\"\n"
             "TRUE_ANSWER1_1 \"PORT\"\nTRUE_ANSWER3_1 \"WARDEN\"\nTRUE_ANSWER4_1 \"GALE\"\n"
             "TRUE_RESULT1 \"Harbour reels: 1952 and 1961.\"\n"
             "TRUE_RESULT2 \"Wreck reels: 1968 and 1974.\"\n"
             "MSG_NOCANUSE \"That tile is in its place already.\"\n"
             "MSG_CANNTUSEPROECTOR \"First the table: the films are filed by its index.\"\n"
             "MSG_FILMSSORTED \"The index is whole again and the terminal comes on.\"\n"
             "MSG_SEARCH_RIGHT \"The terminal finds the reels.\"\n"
             "MSG_FAILDSEARCH \"Nothing useful. Other words, perhaps.\"\n"
             "MSG_PROECTOR_NOT_EMPTY \"There is a film in the projector already.\"\n"
             "MSG_FINDFILM1 \"The harbour in 1952.\"\nMSG_FINDFILM2 \"The lighthouse in 1961.\"\n"
             "MSG_FINDFILM3 \"The wreck in 1968.\"\nMSG_FINDFILM4 \"The salvage in 1974.\"\n"
             "MSG_HINT1 \"The tiles make one picture. Click two tiles to swap them.\"\n";
    texts += withNotes ? "MSG_HINT2 \"The stickers on the terminal hold a reminder.\"\n"
                       : "MSG_HINT2 \"The sun stands top left, the lighthouse on the right.\"\n";
    texts += withNotes ? "MSG_HINT3 \"The sea fills the bottom row.\"\n" : "MSG_HINT3 \"The caption fills the bottom row.\"\n";
    texts += "MSG_HINT4 \"One tile goes to its place.\"\n";
    ok = ok && out.text(lang + "room.txt", texts);
    return ok;
}

bool generateMicrofiche(const std::string& data, Output& out) {
    return microficheRoom(data, out, "Microfiche", false) && microficheRoom(data, out, "MicroficheNotes", true);
}

// ---- the torn blue paper

// The sheet (320 x 240) torn into four columns of two rows along wavy tears; the piece a point of
// the sheet belongs to, 0 to 7, row by row.
constexpr int kSheetW = 320, kSheetH = 240;
int tornPiece(int x, int y) {
    int column = 0;
    for (int k = 1; k < 4; ++k) {
        const double tear = 80.0 * k + 7.0 * std::sin(0.09 * y + 1.3 * k) + 3.0 * std::sin(0.31 * y + k);
        if (x >= tear) column = k;
    }
    const double middle = 120.0 + 8.0 * std::sin(0.07 * x) + 3.0 * std::sin(0.27 * x + 0.5);
    return column + (y >= middle ? 4 : 0);
}

// The paper's colour at a point: blue with ruled lines and the strokes of a written note.
Rgba tornPaperColour(int x, int y) {
    Rgba c{64, 104, 184, 255};
    if (y % 20 == 19) c = {96, 136, 210, 255};
    // Writing: short strokes on the ruled lines, their lengths drawn from the position.
    const int line = y / 20;
    const int row = y % 20;
    if (line >= 1 && line <= 10 && row >= 9 && row <= 16) {
        const int word = (x + 7 * line) / 30;
        const int inWord = (x + 7 * line) % 30;
        const int length = 12 + (word * 7 + line * 3) % 16;
        // Slanted down-strokes joined along the foot of the line, every letter a little taller or not.
        const int slant = (x + (16 - row) / 2) % 5;
        const bool tall = (x / 5 + word + line) % 3 == 0;
        const bool stroke = slant == 0 && (row >= 12 || tall);
        const bool foot = row == 16 && slant <= 3;
        if (x > 18 && x < kSheetW - 18 && inWord < length && (stroke || foot)) c = {226, 232, 250, 255};
    }
    return c;
}

// The box of piece n on the sheet (its tears wander up to 10 pixels past the grid).
struct TornBox {
    int x, y, width, height;
};
TornBox tornBox(int n) {
    const int column = n % 4, row = n / 4;
    const int x0 = std::max(0, 80 * column - 12), x1 = std::min(kSheetW, 80 * column + 92);
    const int y0 = std::max(0, 120 * row - 14), y1 = std::min(kSheetH, 120 * row + 134);
    return {x0, y0, x1 - x0, y1 - y0};
}

Canvas tornPieceImage(int n) {
    const TornBox box = tornBox(n);
    Canvas c(box.width, box.height);
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            const int sx = box.x + x, sy = box.y + y;
            if (tornPiece(sx, sy) != n) continue;
            // Pale fibres along the tears.
            bool edge = false;
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                const int nx = sx + dx, ny = sy + dy;
                if (nx >= 0 && ny >= 0 && nx < kSheetW && ny < kSheetH && tornPiece(nx, ny) != n) edge = true;
            }
            c.set(x, y, edge ? Rgba{214, 224, 240, 255} : tornPaperColour(sx, sy));
        }
    }
    return c;
}

bool jigsawBluePaper(const std::string& data, Output& out) {
    const std::string d = data + "_Locations/Puzzles/JigsawBluePaper/";
    const std::string img = d + "Images/";
    const std::string hub = data + "_Locations/Rooms/PuzzleGallery/Images/";
    // A desk with the paper's outline where it goes together (at 100, 60).
    Canvas desk(520, 380);
    desk.verticalGradient(0, 0, 520, 380, {96, 70, 48, 255}, {70, 50, 34, 255});
    for (int y = 30; y < 380; y += 52) desk.fillRect(0, y, 520, 2, {80, 58, 40, 255});
    desk.fillRect(96, 56, kSheetW + 8, kSheetH + 8, {60, 44, 30, 255});
    desk.fillRect(100, 60, kSheetW, kSheetH, {120, 96, 72, 255});
    bool ok = out.png(img + "background.png", desk, false) &&
              out.png(img + "complete.png", rimmedBox(220, 34, {214, 178, 70, 255}, 8, 3), true);
    for (int n = 0; n < 8 && ok; ++n) ok = out.png(img + "piece_" + std::to_string(n + 1) + ".png", tornPieceImage(n), true);
    // The scrap lying in the gallery for each piece.
    Canvas scrap(24, 20);
    scrap.paint(0, 0, 24, 20, {64, 104, 184, 255}, [](float px, float py) {
        return coverRoundedBox(px, py, 1.0f + 1.5f * std::sin(py * 0.9f), 1, 21, 17.0f + std::sin(px * 1.3f), 2);
    });
    scrap.fillRect(5, 8, 12, 2, {230, 236, 250, 255});
    ok = ok && out.png(hub + "torn_scrap.png", scrap, true);
    struct Tone {
        const char* name;
        double seconds, freq, wobble;
    };
    std::string list;
    for (const Tone& t : {Tone{"letter_assemble_grab", 0.12, 520, 0.0}, Tone{"letter_assemble_placeback", 0.15, 330, 0.0},
                          Tone{"letter_assemble_lock", 0.25, 784, 0.0}, Tone{"letter_assemble_rotate", 0.1, 440, 0.05},
                          Tone{"letter_assemble_completed", 0.7, 1046, 0.01}}) {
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

// ---- the video-tape room: a shelf of tapes, a monitor, a recorder on the desk and a photo printer.
// The screen shows a street at dawn; the sought tape's scene is a man in a red scarf walking past the
// lamp, then four close-ups of him; the last one is the photo the printer gives.

// The screen's place in the room and its size.
constexpr int kVideoScreenX = 440, kVideoScreenY = 52, kVideoScreenW = 320, kVideoScreenH = 240;

// Coverage of a triangle with hard edges (small button icons).
float coverTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy) {
    const auto side = [&](float x0, float y0, float x1, float y1) { return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0); };
    const float a = side(ax, ay, bx, by), b = side(bx, by, cx, cy), c = side(cx, cy, ax, ay);
    return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0) ? 1.0f : 0.0f;
}

// The man of the scene, his feet's centre at (fx, fy), `s` pixels to a unit (he stands 88 units
// tall); `step` swings his legs.
void videoMan(Canvas& c, float fx, float fy, float s, float step) {
    const int x0 = static_cast<int>(fx - 30 * s), x1 = static_cast<int>(fx + 30 * s) + 1;
    const int y0 = static_cast<int>(fy - 92 * s), y1 = static_cast<int>(fy) + 1;
    const auto part = [&](Rgba colour, auto shape) {
        c.paint(std::max(0, x0), std::max(0, y0), std::min(c.width(), x1), std::min(c.height(), y1), colour,
                [&](float px, float py) { return shape((px - fx) / s, (py - fy) / s); });
    };
    const Rgba coat{112, 82, 54, 255}, dark{44, 42, 52, 255}, skin{232, 192, 160, 255};
    part(dark, [&](float u, float v) {
        return std::max(coverSegment(u, v, -4, -40, -5 - 5 * step, -1, 3.2f), coverSegment(u, v, 4, -40, 5 + 5 * step, -1, 3.2f));
    });
    part(coat, [](float u, float v) { return coverRoundedBox(u, v, -11, -66, 22, 34, 4); });
    part(darker(coat, 0.8f), [](float u, float v) { return coverSegment(u, v, -10, -62, -13, -36, 3); });
    part(darker(coat, 0.8f), [](float u, float v) { return coverSegment(u, v, 10, -62, 14, -38, 3); });
    part({60, 40, 30, 255}, [](float u, float v) { return coverRoundedBox(u, v, 9, -38, 14, 11, 1.5f); });
    part({200, 40, 40, 255}, [](float u, float v) { return coverRoundedBox(u, v, -7, -68, 14, 5, 2); });
    part({200, 40, 40, 255}, [](float u, float v) { return coverRoundedBox(u, v, 2, -66, 4, 12, 1.5f); });
    part(skin, [](float u, float v) { return coverDisc(u, v, 0, -74, 7.5f); });
    part(dark, [](float u, float v) { return std::max(coverDisc(u, v, -2.6f, -75, 0.9f), coverDisc(u, v, 2.6f, -75, 0.9f)); });
    part({90, 60, 40, 255}, [](float u, float v) { return coverSegment(u, v, -3, -70.5f, 3, -70.5f, 0.9f); });
    part(dark, [](float u, float v) {
        return std::max(coverRoundedBox(u, v, -10, -81, 20, 3, 1), coverRoundedBox(u, v, -6.5f, -89, 13, 9, 2));
    });
    part({230, 200, 80, 255}, [](float u, float v) { return coverDisc(u, v, -6, -58, 1.6f); });  // the badge
}

// The street at dawn behind the scene: sky, houses, the lamp and the pavement.
Canvas videoStreet() {
    Canvas c(kVideoScreenW, kVideoScreenH);
    c.verticalGradient(0, 0, kVideoScreenW, 150, {236, 160, 120, 255}, {250, 222, 176, 255});
    const int roofs[][3] = {{0, 70, 90}, {90, 100, 60}, {190, 60, 80}, {270, 50, 95}};
    for (const auto& r : roofs) {
        c.fillRect(r[0], r[2], r[1], 190 - r[2], {120, 96, 96, 255});
        for (int wy = r[2] + 14; wy < 176; wy += 30) {
            for (int wx = r[0] + 10; wx + 14 < r[0] + r[1]; wx += 24) c.fillRect(wx, wy, 12, 16, {70, 64, 80, 255});
        }
    }
    c.fillRect(0, 184, kVideoScreenW, 12, {170, 166, 160, 255});
    c.verticalGradient(0, 196, kVideoScreenW, 44, {96, 96, 104, 255}, {70, 70, 78, 255});
    for (int x = 10; x < kVideoScreenW; x += 60) c.fillRect(x, 220, 30, 3, {210, 210, 200, 255});
    c.fillRect(148, 92, 4, 100, {40, 40, 46, 255});
    c.paint(136, 82, 166, 100, {255, 236, 170, 255}, [](float px, float py) { return coverRoundedBox(px, py, 140, 86, 20, 10, 3); });
    return c;
}

Canvas videoTree() {
    Canvas c(80, 170);
    c.fillRect(34, 80, 12, 90, {90, 62, 40, 255});
    const float crown[4][3] = {{40, 44, 30}, {22, 66, 20}, {58, 64, 21}, {40, 20, 18}};
    for (const auto& disc : crown) {
        const float x = disc[0], y = disc[1], r = disc[2];
        c.paint(0, 0, 80, 110, {54, 104, 58, 255}, [=](float px, float py) { return coverDisc(px, py, x, y, r); });
    }
    return c;
}

// A close-up of the man: a wall behind him, he `s` pixels to a unit, the point (0, focus) of him in
// the picture's centre.
Canvas videoCloseUp(float s, float focus) {
    Canvas c(kVideoScreenW, kVideoScreenH);
    c.verticalGradient(0, 0, kVideoScreenW, kVideoScreenH, {140, 112, 100, 255}, {110, 88, 80, 255});
    const float pitch = 4.0f * s;
    for (float y = 0; y < kVideoScreenH; y += pitch) c.fillRect(0, static_cast<int>(y), kVideoScreenW, 1, {124, 98, 88, 255});
    videoMan(c, kVideoScreenW / 2.0f, kVideoScreenH / 2.0f - focus * s, s, 0.0f);
    return c;
}

// A tape on the shelf seen from its spine: black plastic with a paper label along it.
Canvas videoSpine(bool lying) {
    const int w = 150, h = 26;
    Canvas flat(w, h);
    flat.paint(0, 0, w, h, {30, 30, 34, 255}, [=](float px, float py) { return coverRoundedBox(px, py, 0, 0, w, h, 3); });
    flat.paint(0, 0, w, h, {242, 238, 222, 255}, [=](float px, float py) { return coverRoundedBox(px, py, 10, 5, w - 20, h - 10, 1); });
    if (lying) return flat;
    Canvas c(h, w);
    for (int y = 0; y < w; ++y) {
        for (int x = 0; x < h; ++x) c.set(x, y, flat.get(y, h - 1 - x));
    }
    return c;
}

// A tape seen from above: the two reel windows and the label at the top.
Canvas videoCassette() {
    Canvas c(120, 70);
    c.paint(0, 0, 120, 70, {34, 34, 38, 255}, [](float px, float py) { return coverRoundedBox(px, py, 0, 0, 120, 70, 4); });
    c.paint(0, 0, 120, 70, {242, 238, 222, 255}, [](float px, float py) { return coverRoundedBox(px, py, 8, 5, 104, 22, 2); });
    c.paint(0, 0, 120, 70, {90, 90, 96, 255}, [](float px, float py) { return coverRoundedBox(px, py, 22, 34, 76, 24, 4); });
    for (float cx : {38.0f, 82.0f}) {
        c.paint(0, 0, 120, 70, {200, 200, 206, 255}, [=](float px, float py) { return coverRing(px, py, cx, 46, 5, 9); });
    }
    return c;
}

// A recorder button with its symbol: 0 eject, 1 play, 2 stop, 3 zoom, 4 print.
Canvas videoButton(int symbol) {
    Canvas c = rimmedBox(40, 30, {150, 152, 160, 255}, 5, 2);
    const Rgba ink{30, 30, 36, 255};
    c.paint(0, 0, 40, 30, ink, [=](float px, float py) {
        switch (symbol) {
            case 0: return std::max(coverTriangle(px, py, 20, 7, 11, 17, 29, 17), coverRoundedBox(px, py, 11, 19, 18, 4, 0));
            case 1: return coverTriangle(px, py, 14, 7, 14, 23, 28, 15);
            case 2: return coverRoundedBox(px, py, 13, 8, 14, 14, 1);
            case 3: return std::max(coverRing(px, py, 18, 13, 4.5f, 7), coverSegment(px, py, 23, 18, 28, 23, 1.8f));
            default: return std::max(coverRoundedBox(px, py, 11, 12, 18, 9, 1), coverRoundedBox(px, py, 14, 6, 12, 6, 0));
        }
    });
    return c;
}

bool videoPuzzle(const std::string& data, Output& out) {
    const std::string room = "VideoPuzzle";
    const std::string folder = data + "_Locations/Puzzles/" + room + "/";
    const std::string img = folder + "Images/";
    const std::string lang = data + "Language/English/_Locations/Puzzles/" + room + "/";
    const std::string inv = data + "_Investigations/Demo/" + room + "/";
    const std::string fonts = data + "Language/English/Fonts/";

    // The room: the wall, the shelf on the left, the printer under it, the monitor and the desk.
    Canvas back(845, 768);
    back.verticalGradient(0, 0, 845, 768, {84, 96, 110, 255}, {60, 68, 80, 255});
    back.verticalGradient(360, 380, 485, 388, {128, 96, 66, 255}, {92, 66, 44, 255});
    back.fillRect(360, 380, 485, 5, {160, 124, 88, 255});
    back.fillRect(20, 40, 310, 400, {96, 68, 44, 255});
    back.fillRect(32, 50, 286, 180, {62, 44, 30, 255});
    back.fillRect(32, 242, 286, 180, {62, 44, 30, 255});
    back.fillRect(20, 230, 310, 12, {130, 94, 60, 255});
    back.fillRect(20, 422, 310, 18, {130, 94, 60, 255});
    // The printer's table and body (its top plate and paper slot are the cover item).
    back.fillRect(40, 690, 280, 12, {120, 88, 58, 255});
    back.fillRect(56, 702, 10, 66, {100, 72, 48, 255});
    back.fillRect(294, 702, 10, 66, {100, 72, 48, 255});
    back.paint(60, 600, 300, 692, {196, 198, 204, 255}, [](float px, float py) { return coverRoundedBox(px, py, 70, 604, 220, 86, 6); });
    back.fillRect(80, 668, 160, 6, {150, 152, 160, 255});
    // The monitor: casing, screen (grey without a picture), stand.
    back.paint(370, 20, 830, 340, {46, 46, 52, 255}, [](float px, float py) { return coverRoundedBox(px, py, 380, 26, 440, 304, 14); });
    back.fillRect(kVideoScreenX, kVideoScreenY, kVideoScreenW, kVideoScreenH, {58, 64, 62, 255});
    back.fillRect(560, 330, 80, 20, {40, 40, 46, 255});
    back.fillRect(520, 350, 160, 12, {40, 40, 46, 255});

    Canvas recorder(400, 190);
    recorder.paint(0, 0, 400, 190, {70, 72, 80, 255}, [](float px, float py) { return coverRoundedBox(px, py, 0, 0, 400, 190, 8); });
    recorder.paint(0, 0, 400, 190, {88, 90, 100, 255}, [](float px, float py) { return coverRoundedBox(px, py, 6, 6, 388, 150, 6); });
    recorder.paint(0, 0, 400, 190, {16, 24, 20, 255}, [](float px, float py) { return coverRoundedBox(px, py, 205, 32, 140, 46, 4); });
    recorder.paint(0, 0, 400, 190, {80, 255, 120, 255}, [](float px, float py) {
        return std::max(coverDisc(px, py, 272, 48, 2.2f), coverDisc(px, py, 272, 62, 2.2f));
    });
    Canvas mouth(150, 24);
    mouth.paint(0, 0, 150, 24, {20, 20, 24, 255}, [](float px, float py) { return coverRoundedBox(px, py, 0, 0, 150, 24, 3); });
    Canvas flap = rimmedBox(136, 20, {56, 58, 66, 255}, 2, 2);
    Canvas sign(30, 22);
    sign.paint(0, 0, 30, 22, {240, 200, 60, 255}, [](float px, float py) {
        return std::max(coverTriangle(px, py, 4, 8, 26, 8, 15, 21), coverRoundedBox(px, py, 11, 0, 8, 9, 0));
    });
    Canvas lamp(12, 12);
    lamp.paint(0, 0, 12, 12, {90, 255, 120, 255}, [](float px, float py) { return coverDisc(px, py, 6, 6, 5); });
    Canvas streaks(kVideoScreenW, kVideoScreenH);
    for (int y = 0; y < kVideoScreenH; y += 3) streaks.fillRect(0, y, kVideoScreenW, 1, {255, 255, 255, 22});
    for (int y : {60, 61, 170}) streaks.fillRect(0, y, kVideoScreenW, 1, {255, 255, 255, 60});
    const auto arrow = [](bool up) {
        Canvas c(22, 14);
        c.paint(0, 0, 22, 14, {220, 220, 228, 255}, [=](float px, float py) {
            return up ? coverTriangle(px, py, 11, 1, 2, 13, 20, 13) : coverTriangle(px, py, 2, 1, 20, 1, 11, 13);
        });
        return c;
    };
    Canvas marker(2, 2);
    Canvas cover = rimmedBox(220, 40, {176, 178, 186, 255}, 5, 2);
    cover.fillRect(20, 2, 180, 6, {40, 40, 44, 255});
    Canvas photo(160, 120);
    {
        const Canvas last = videoCloseUp(6.0f, -74.0f);
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 160; ++x) photo.set(x, y, mix(last.get(2 * x, 2 * y), last.get(2 * x + 1, 2 * y + 1), 0.5f));
        }
        for (int x = 0; x < 160; ++x) photo.set(x, 0, {250, 250, 250, 255}), photo.set(x, 119, {250, 250, 250, 255});
        for (int y = 0; y < 120; ++y) photo.set(0, y, {250, 250, 250, 255}), photo.set(159, y, {250, 250, 250, 255});
    }
    Canvas done = rimmedBox(240, 44, {214, 236, 204, 255}, 8, 3);
    done.paint(0, 0, 240, 44, {40, 120, 50, 255}, [](float px, float py) {
        return std::max(coverSegment(px, py, 100, 22, 114, 34, 4), coverSegment(px, py, 114, 34, 140, 10, 4));
    });

    struct Picture {
        std::string name;
        Canvas canvas;
        bool alpha;
    };
    std::vector<Picture> pictures = {
        {"background", back, false},        {"recorder", recorder, true},     {"mouth", mouth, true},
        {"flap", flap, true},               {"insert_sign", sign, true},      {"lamp", lamp, true},
        {"streaks", streaks, true},         {"arrow_up", arrow(true), true},  {"arrow_down", arrow(false), true},
        {"marker", marker, true},           {"#N_TAPE_CH", videoSpine(true), true},
        {"#N_TAPE_CV", videoSpine(false), true}, {"cassette", videoCassette(), true},
        {"#N_PRINT_FOTO", photo, false},    {"#N_PRINTER_NAKL", cover, true}, {"complete", done, true},
        {"street", videoStreet(), false},   {"tree", videoTree(), true},
    };
    const char* buttons[] = {"btn_eject", "btn_play", "btn_stop", "btn_zoom", "btn_print"};
    for (int b = 0; b < 5; ++b) pictures.push_back({buttons[b], videoButton(b), true});
    for (int k = 0; k < 10; ++k) {
        Canvas man(60, 92);
        videoMan(man, 30, 90, 1.0f, k % 2 == 0 ? 1.0f : -1.0f);
        pictures.push_back({"man" + std::to_string(k + 1), man, true});
    }
    const float zooms[4][2] = {{2.2f, -52}, {3.2f, -64}, {4.5f, -70}, {6.0f, -74}};
    for (int k = 0; k < 4; ++k) pictures.push_back({"close" + std::to_string(k + 1), videoCloseUp(zooms[k][0], zooms[k][1]), false});
    // The clock's digits: green figures on the dark display.
    FaceRenderer digitFace;
    if (!digitFace.open(out.fontFolder + "DejaVuSansMono-Bold.ttf", 28, out.error)) return false;
    for (int d = 0; d < 10; ++d) {
        Canvas digit(20, 30);
        const std::u32string text(1, static_cast<char32_t>(U'0' + d));
        if (!drawText(digit, digitFace, text, 1, 25, {90, 255, 130, 255}, out.error)) return false;
        pictures.push_back({"#n_num" + std::to_string(d), digit, true});
    }
    bool ok = true;
    std::string list;
    for (const Picture& p : pictures) {
        ok = ok && out.png(img + p.name + ".png", p.canvas, p.alpha);
        list += p.name + (p.alpha ? ".png 4444 8888\n" : ".png 0565 8888\n");
    }
    ok = ok && out.text(img + "_images.list", list);

    // The two fonts the room writes with: the tapes' labels and the screen's date.
    BitmapFontRecipe tapes;
    tapes.fontFile = out.fontFolder + "DejaVuSansCondensed-Bold.ttf";
    tapes.pixelSize = 11;
    for (char32_t ch = 0x20; ch <= 0x7E; ++ch) tapes.characters.push_back(ch);
    tapes.textureWidth = 256;
    tapes.name = "VideoTapes";
    BitmapFontRecipe stamp = tapes;
    stamp.fontFile = out.fontFolder + "DejaVuSansMono-Bold.ttf";
    stamp.pixelSize = 14;
    stamp.name = "VideoStamp";
    ok = ok && writeBitmapFont(fonts, tapes, out.written, out.error) && writeBitmapFont(fonts, stamp, out.written, out.error);

    std::string sounds;
    struct Tone {
        const char* name;
        double seconds, freq, wobble;
    };
    for (const Tone& t : {Tone{"cassette_take", 0.1, 520, 0.0}, Tone{"cassette_put", 0.12, 330, 0.0},
                          Tone{"cassette_insert", 0.35, 220, 0.03}, Tone{"cassette_eject", 0.3, 260, 0.03},
                          Tone{"video_press_key", 0.05, 1400, 0.0}, Tone{"frame_changing", 0.06, 880, 0.0},
                          Tone{"frame_zoom_in", 0.25, 660, 0.02}, Tone{"frame_print", 1.2, 180, 0.06}}) {
        ok = ok && roomTone(out, folder + "Sounds/", t.name, t.seconds, t.freq, t.wobble);
        sounds += std::string(t.name) + ".wav 0.8\n";
    }
    ok = ok && out.text(folder + "Sounds/_sounds.list", sounds);

    // The shelf: three lying tapes piled at the left of the upper board (slot 1 at the bottom), four
    // standing beside them, five standing below; ten tapes leave the last two places empty.
    struct Slot {
        int x, y;
        bool lying;
    };
    const Slot slots[12] = {{40, 204, true},  {40, 178, true},  {40, 152, true},  {196, 80, false},
                            {226, 80, false}, {256, 80, false}, {286, 80, false}, {40, 272, false},
                            {70, 272, false}, {100, 272, false}, {130, 272, false}, {160, 272, false}};
    std::string ini = "; The video-tape room: try the tapes of the shelf in the recorder until the screen shows the\n"
                      "; morning of 12 July 2009, set the minutes, play, zoom in and print the photo.\n"
                      "[Room]\nClass=VideoPuzzle\n\n[TapeSettings]\nTapeCount=10\nSlotCount=12\n"
                      "MonthsLetter=M_L1, M_L2, M_L3, M_L4, M_L5, M_L6, M_L7, M_L8, M_L9, M_L10, M_L11, M_L12\n"
                      "MonthsNames=M_N1, M_N2, M_N3, M_N4, M_N5, M_N6, M_N7, M_N8, M_N9, M_N10, M_N11, M_N12\n"
                      "TimePrefix=T_AM, T_PM\nTapesH=1, 2, 3\nTapesHGroups=1\nTapesHG1=1, 2, 3\n"
                      "TimeStamp=TAPE_STAMP\nNameTemplate=TAPE_NAME\nTapesPrefix=SLOT\n"
                      "TapeInsertRect=542 608 136 20\nTapesFont=video_tapes\nTapesFontSize=1\nPickTapeTextDelta=60 16\n"
                      "TimeStampFont=video_stamp\nTimeStampFontFontSize=1\nTimeStampPos=752 276\nTapeCodePos=448 66\n"
                      "FrameCount=14\nFrameBest=5\n";
    ok = ok && out.text(folder + "room.ini", ini) &&
         out.text(folder + "items.ini", "; The room's items are all in the investigation's \"items_ext.ini\".\n");

    std::string objects = "; The video-tape room's scene, drawn in this order: the screen's picture, the shelf's places,\n"
                          "; the recorder with its tape, buttons and clock, the printer, the cursor pictures.\n";
    std::string items = "; The video-tape room. The room draws the tapes in the shelf's places itself; the clock's\n"
                        "; digits are centred on the #N_DIG items; the photo rises from under the printer's cover.\n";
    const auto add = [&](const std::string& item, const std::string& object, const std::string& image, int x, int y,
                         const char* extra = "") {
        objects += ficheImage(object, image, x, y);
        items += ficheItem(item, object, extra);
    };
    add("#N_VIDEO_BACK", "video_back", "street", kVideoScreenX, kVideoScreenY, "Visible=0\n");
    for (int k = 0; k < 10; ++k) {
        // He walks from the left past the lamp; the tree hides him near the right.
        add("#N_FRAME" + std::to_string(k + 1), "frame" + std::to_string(k + 1), "man" + std::to_string(k + 1),
            kVideoScreenX - 14 + 28 * k, kVideoScreenY + 150, "Visible=0\n");
    }
    add("#N_TREE", "tree", "tree", kVideoScreenX + 200, kVideoScreenY + 60, "Visible=0\n");
    for (int k = 0; k < 4; ++k) {
        add("#N_FRAME" + std::to_string(k + 11), "frame" + std::to_string(k + 11), "close" + std::to_string(k + 1), kVideoScreenX,
            kVideoScreenY, "Visible=0\n");
    }
    add("#H_STREAKS", "streaks", "streaks", kVideoScreenX, kVideoScreenY, "Visible=0\n");
    for (int n = 0; n < 12; ++n) {
        add("SLOT" + std::to_string(n + 1), "slot" + std::to_string(n + 1), slots[n].lying ? "#N_TAPE_CH" : "#N_TAPE_CV",
            slots[n].x, slots[n].y, "Visible=0\n");
    }
    add("#N_CUR_TAPE", "cur_tape", "cassette", 550, 596, "Visible=0\n");
    add("RECORDER", "recorder", "recorder", 410, 440);
    add("#N_DOOR_INSERT", "door_insert", "mouth", 535, 606);
    add("#N_DOOR_CLOSE", "door_close", "flap", 542, 608);
    add("#N_TAPE_INSERT", "tape_insert", "insert_sign", 595, 580);
    add("#H_LIGHT", "light", "lamp", 430, 530, "Visible=0\n");
    const char* buttonItems[] = {"#N_EJECT", "#N_PLAY", "#N_STOP", "#N_ZOOM"};
    for (int b = 0; b < 4; ++b) add(buttonItems[b], "btn" + std::to_string(b + 1), buttons[b], 430 + 44 * b, 480);
    // The clock: hours 06 at 640 and 664, the colon, the minutes at 702 and 728, arrows over and under them.
    add("#N_DIG30C", "dig30c", "arrow_up", 691, 452);
    add("#N_DIG31C", "dig31c", "arrow_down", 691, 524);
    add("#N_DIG40C", "dig40c", "arrow_up", 717, 452);
    add("#N_DIG41C", "dig41c", "arrow_down", 717, 524);
    const int digitX[4] = {640, 664, 702, 728};
    for (int d = 0; d < 4; ++d) add("#N_DIG" + std::to_string(d), "dig" + std::to_string(d), "marker", digitX[d], 495, "Visible=0\n");
    add("#N_PRINT_FOTO", "print_foto", "#N_PRINT_FOTO", 100, 480, "Visible=0\n");
    add("#N_PRINTER_NAKL", "printer_nakl", "#N_PRINTER_NAKL", 70, 596, "Visible=0\n");
    add("#N_PRINT", "btn_print", "btn_print", 250, 640);
    add("PUZZLE_COMPLETE", "complete", "complete", 480, 236, "Visible=0\n");
    add("#N_TAPE_CH", "tape_ch", "#N_TAPE_CH", 0, 0, "Visible=0\n");
    add("#N_TAPE_CV", "tape_cv", "#N_TAPE_CV", 0, 0, "Visible=0\n");
    add("#N_VIDEO_TAPE", "video_tape", "cassette", 0, 0, "Visible=0\n");
    ok = ok && out.text(lang + "objects.ini", objects) && out.text(inv + "items_ext.ini", items) &&
         out.text(inv + "room_ext.ini", "; The video-tape room: hints come from the room itself.\n[Hints]\nHintsForMagicStarsDoors=0\n");

    // The personages' records: the recorder's parts, buttons and clock arrows answer clicks.
    std::string script = "[ROOM]\nRoomTask=PUZZLE1_TASK\n";
    for (const char* clickable : {"#N_CUR_TAPE", "#N_DOOR_INSERT", "#N_DOOR_CLOSE", "#N_EJECT", "#N_PLAY", "#N_STOP", "#N_ZOOM",
                                  "#N_DIG30C", "#N_DIG31C", "#N_DIG40C", "#N_DIG41C", "#N_PRINT"}) {
        script += "\n[" + std::string(clickable) + "]\nUseTo=ONESELF\n";
    }
    ok = ok && out.text(inv + "Detective.ai", "; The detective at the video recorder.\n" + script) &&
         out.text(inv + "Quenna.ai", "; Quenna at the video recorder.\n" + script);

    const char* months[12] = {"January", "February", "March",     "April",   "May",      "June",
                              "July",    "August",   "September", "October", "November", "December"};
    std::string texts = "; Texts of the video-tape room.\n"
                        "PUZZLE1_TASK \"Find the tape of the morning of July 12, 2009\"\n"
                        "PUZZLE2_TASK \"The watchman heard steps at 6:25. Set the minutes with the arrows and press Play.\"\n"
                        "PUZZLE3_TASK \"Watch the replay, then zoom in on the man.\"\n"
                        "PUZZLE4_TASK \"Print the photo.\"\n"
                        "TAPE_NAME \"%s %d '%d %s\"\nTAPE_STAMP \"%s %d, %d %d:\"\nT_AM \"AM\"\nT_PM \"PM\"\n";
    for (int m = 0; m < 12; ++m) {
        const std::string n = std::to_string(m + 1);
        texts += "M_L" + n + " \"" + std::string(months[m], 3) + "\"\nM_N" + n + " \"" + months[m] + "\"\n";
    }
    texts += "MSG_GOOD_TAPE \"The morning of July 12, 2009: this is the tape.\"\n"
             "MSG_BAD_TAPE \"Another day. Eject the tape and try the next one.\"\n"
             "MSG_PLAY_1 \"A man in a red scarf! Let's see him once more.\"\n"
             "MSG_BAD_PLAY \"Nothing happens on this tape.\"\n"
             "MSG_BESTVIEW \"That is the best view of him. Zoom in.\"\n"
             "MSG_STOP_EJECT \"Keep the tape in: the picture is what we need.\"\n"
             "MSG_FIN_ZOOM \"His face at last. Print it.\"\n"
             "PUZ_HINT1 \"The screen shows the recording date of the tape in the recorder.\"\n"
             "PUZ_HINT2 \"Hold a tape over the recorder's flap and click to put it in.\"\n"
             "PUZ_HINT3 \"Eject a wrong tape and put it back on the shelf.\"\n"
             "PUZ_HINT4 \"Some tapes lie in a pile at the left of the shelf.\"\n"
             "PUZ_HINT5 \"The label says the month, the day, the year and the time of day.\"\n"
             "PUZ_HINT6 \"Set the minutes to 25 with the arrows beside the clock.\"\n"
             "PUZ_HINT7 \"Zoom in with the magnifier button, then print.\"\n";
    ok = ok && out.text(lang + "room.txt", texts);
    return ok;
}

// ---- the dormitory hallway, by day and at night: a hallway of 30 x 20 cells of 20 pixels seen from
// above. The personage's lane runs along the top with doors 21, 23 and 22; a wall with two gaps
// parts it from the lower hallway: the left gap leads to Dalvor's corner (door 50), the middle one
// to the guard's beat (doors 24 and 25). Through the middle gap a guard below it sees the lane;
// walking past while he is elsewhere is the quiet route. At night Dalvor comes out of door 50.

constexpr int kHallCols = 30, kHallRows = 20, kHallCell = 20;
const char* const kHallMap[kHallRows] = {
    "##############################",  // 0
    "##############################",  //
    "######.###########.#######.###",  // 2: doors 21, 23, 22
    "#............................#",  // 3
    "#............................#",  //
    "#............................#",  // 5
    "#............................#",  //
    "#.############..##############",  // 7: the gaps
    "#.############..##############",  //
    "#........#...................#",  // 9
    "#........#...................#",  //
    "#........#...................#",  // 11
    "#........#...................#",  //
    "#........#...................#",  // 13
    "#........#...................#",  //
    "####.###############.#####.###",  // 15: doors 50, 24, 25
    "##############################",  //
    "##############################",  //
    "##############################",  //
    "##############################",  // 19
};
struct HallDoor {
    const char* number;
    int x, y;
};
constexpr HallDoor kHallDoors[] = {{"21", 6, 2}, {"23", 18, 2}, {"22", 26, 2}, {"50", 4, 15}, {"24", 20, 15}, {"25", 26, 15}};

// The map in the packed format: size, 4 bits a cell, blocked code 15, literal blocks.
std::vector<uint8_t> hallMapFile() {
    std::vector<uint8_t> data = {kHallCols, 0, kHallRows, 0, 4, 15};
    for (int y = 0; y < kHallRows; ++y) {
        for (int x = 0; x < kHallCols; x += 2) {
            const auto code = [&](int cx) { return static_cast<uint8_t>(kHallMap[y][cx] == '#' ? 15 : 0); };
            data.push_back(static_cast<uint8_t>(code(x) << 4 | code(x + 1)));
        }
    }
    std::vector<uint8_t> file(8, 0);
    for (std::size_t i = 0; i < data.size(); i += 64) {
        const std::size_t n = std::min<std::size_t>(64, data.size() - i);
        file.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
        file.insert(file.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    for (int b = 0; b < 4; ++b) {
        file[static_cast<std::size_t>(b)] = static_cast<uint8_t>(file.size() >> (8 * b));
        file[static_cast<std::size_t>(4 + b)] = static_cast<uint8_t>(data.size() >> (8 * b));
    }
    return file;
}

Canvas hallFloor(bool night) {
    const float k = night ? 0.45f : 1.0f;
    Canvas c(kHallCols * kHallCell, kHallRows * kHallCell);
    for (int y = 0; y < kHallRows; ++y) {
        for (int x = 0; x < kHallCols; ++x) {
            const bool wall = kHallMap[y][x] == '#';
            const Rgba floor = (x + y) % 2 == 0 ? Rgba{176, 150, 112, 255} : Rgba{164, 138, 100, 255};
            c.fillRect(x * kHallCell, y * kHallCell, kHallCell, kHallCell, darker(wall ? Rgba{96, 100, 112, 255} : floor, k));
        }
    }
    // The closed doors in their alcoves.
    for (const HallDoor& d : kHallDoors) {
        c.fillRect(d.x * kHallCell + 2, d.y * kHallCell + 2, kHallCell - 4, kHallCell - 4, darker({120, 76, 40, 255}, k));
        c.fillRect(d.x * kHallCell + 13, d.y * kHallCell + 9, 3, 3, darker({220, 190, 80, 255}, k));
    }
    return c;
}

std::string hallRoomIni(bool night) {
    std::string ini = std::string("; The dormitory hallway ") + (night ? "at night" : "by day") +
                      ". The map file is written by the demo generator.\n[Room]\nClass=DormHallway\n\n"
                      "[Path]\nMapSize=30 20\nCellSize=20\nMapEditorRect=0 0 600 400\n\n[Font]\nName=main\n\n"
                      "[DoorInfo]\nPrefix=DOOR_\nItems=21,23,22,50,24,25\nSize=10 10\n\n";
    // The guard's beat: a ring round the lower hallway with three cross ways; Dalvor's path runs
    // from waypoint 16 at his door up to waypoint 2.
    struct Wp {
        int x, y;
        const char* next;
    };
    const Wp wps[17] = {{12, 10, "1, 12"}, {15, 10, "0, 3, 13"}, {4, 10, "16"},      {18, 10, "1, 4"},
                        {21, 10, "3, 5, 14"}, {24, 10, "4, 6"}, {27, 10, "5, 15"},  {27, 13, "15, 8"},
                        {24, 13, "7, 9"},   {21, 13, "8, 10, 14"}, {18, 13, "9, 11"}, {15, 13, "10, 12, 13"},
                        {12, 13, "11, 0"},  {15, 12, "1, 11"}, {21, 12, "4, 9"},   {27, 12, "6, 7"},
                        {4, 14, "2"}};
    ini += "[GuardRoute]\nWayPoints=17\n";
    for (int i = 0; i < 17; ++i) {
        ini += "WP" + std::to_string(i) + "=" + std::to_string(wps[i].x) + " " + std::to_string(wps[i].y) + "\nWS" +
               std::to_string(i) + "=" + wps[i].next + "\n";
    }
    return ini;
}

bool dormHallwayRoom(const std::string& data, Output& out, const std::string& name, bool night) {
    const std::string room = data + "_Locations/Puzzles/" + name + "/";
    const std::string lang = data + "Language/English/_Locations/Puzzles/" + name + "/";
    const std::string inv = data + "_Investigations/Demo/" + name + "/";
    FigureLook brisse, orvela, guard, dalvor;
    for (FigureLook* look : {&brisse, &orvela, &guard, &dalvor}) {
        look->width = 20;
        look->height = 34;
    }
    orvela.body = {150, 50, 70, 255};
    orvela.hair = {40, 30, 24, 255};
    guard.body = {60, 70, 60, 255};
    guard.hair = {30, 30, 30, 255};
    dalvor.body = {200, 190, 150, 255};
    dalvor.legs = {110, 90, 60, 255};
    FigureSet pers, guards, dalvors;
    bool ok = writeWalkerFigures(out, room, night ? "orvela" : "brisse", "PERS", night ? orvela : brisse, 16, 0, 0, pers) &&
              writeWalkerFigures(out, room, "guard", "GUARD", guard, 8, 0, 0, guards) &&
              writeWalkerFigures(out, room, "dalvor", "DALVOR", dalvor, 8, 0, 0, dalvors);
    Canvas open(kHallCell - 4, kHallCell - 4, {20, 16, 14, 255});
    Canvas exitArrow(kHallCell, kHallCell);
    exitArrow.paint(0, 0, kHallCell, kHallCell, {90, 220, 110, 255}, [](float px, float py) {
        return std::max({coverSegment(px, py, 10, 16, 10, 4, 2.2f), coverSegment(px, py, 10, 4, 5, 9, 2.2f),
                         coverSegment(px, py, 10, 4, 15, 9, 2.2f)});
    });
    Canvas again = rimmedBox(96, 40, {238, 230, 206, 255}, 6, 3);
    again.paint(0, 0, 96, 40, {60, 110, 60, 255}, [](float px, float py) {
        const float d = std::hypot(px - 48.0f, py - 20.0f);
        return (d > 9.0f && d < 13.0f && !(px > 48.0f && py < 20.0f)) ? 1.0f : coverSegment(px, py, 48, 5, 55, 9, 2.0f);
    });
    Canvas moon(24, 24);
    moon.paint(0, 0, 24, 24, {240, 230, 170, 255},
               [](float px, float py) { return coverDisc(px, py, 12, 12, 10) * (1.0f - coverDisc(px, py, 17, 9, 9)); });
    const std::vector<uint8_t> map = hallMapFile();
    const std::string mapPath = room + "PathMap/dormhallway.map";
    std::ofstream file;
    ok = ok && out.makeFolderOf(mapPath);
    if (ok) file.open(mapPath, std::ios::binary);
    ok = ok && file.write(reinterpret_cast<const char*>(map.data()), static_cast<std::streamsize>(map.size())) &&
         (file.close(), !file.fail()) && out.done(mapPath);
    if (!ok && out.error.empty()) out.error = "cannot write " + mapPath;
    const char* persName = night ? "orvela" : "brisse";
    ok = ok && out.png(room + "Images/background.png", hallFloor(night), false) &&
         out.png(room + "Images/door_open.png", open, false) && out.png(room + "Images/exit.png", exitArrow, true) &&
         out.png(room + "Images/try_again.png", again, true) && out.png(room + "Images/moon.png", moon, true) &&
         out.png(room + "Images/complete_plate.png", rimmedBox(240, 36, {40, 70, 44, 230}, 8, 2), true) &&
         out.text(room + "Images/_images.list", std::string("background.png 0565 8888\ndoor_open.png 0565 8888\n") +
                                                   "exit.png 4444 8888\ntry_again.png 4444 8888\nmoon.png 4444 8888\n" +
                                                   "complete_plate.png 4444 8888\n" +
                                                   persName + "_figure.png 4444 8888\nguard_figure.png 4444 8888\n"
                                                   "dalvor_figure.png 4444 8888\n") &&
         out.text(room + "animations.ini", pers.animations + guards.animations + dalvors.animations);
    std::string list;
    for (const auto& [sound, seconds, freq, wobble] :
         {std::tuple{"dormhall_step", 0.5, 180.0, 0.3}, std::tuple{"dormhall_guard_step", 0.6, 140.0, 0.3},
          std::tuple{"dormhall_dalvor_step", 0.5, 220.0, 0.2}, std::tuple{"dormhall_door_short", 0.3, 330.0, 0.05},
          std::tuple{"dormhall_door_long", 0.8, 260.0, 0.05}}) {
        ok = ok && roomTone(out, room + "Sounds/", sound, seconds, freq, wobble);
        list += std::string(sound) + ".wav 0.6\n";
    }
    ok = ok && out.text(room + "Sounds/_sounds.list", list);

    std::string ini = hallRoomIni(night);
    ini += "\n[Units]\nPersStartPos=3 4\nPersRenderDelta=0 -8\nGuardRenderDelta=0 -8\nPersZoom=1\nGuardZoom=1\n"
           "PersSpeed=70\nGuardSpeed=45\nDalvorSpeed=40\n";
    ini += "PersBrisseAni=" + pers.itemList + "\nPersOrvelaAni=" + pers.itemList + "\nGuardAni=" + guards.itemList +
           "\nGuardDalvorAni=" + dalvors.itemList + "\nDalvorWP=16, 2\nGuardStartWPDay=6, 7\nGuardStartWPNight=7\n"
           "PersSound=dormhall_step\nGuardSound=dormhall_guard_step\nDalvorSound=dormhall_dalvor_step\n";
    ok = ok && out.text(room + "room.ini", ini) &&
         out.text(room + "items.ini", "; The hallway's items are the investigation's (\"items_ext.ini\").\n");

    // Objects: door marks at the alcoves' centres, open doors, exits, hint marks, the try-again card.
    std::string objects = "; The hallway's objects: the figures, the door marks (the centres of the doors' rectangles),\n"
                          "; the open doors, the exits, the hint marks and the try-again card.\n";
    std::string items = "; The hallway's items: figures and exits hidden until the room shows them.\n";
    const auto object = [&](const std::string& obj, const std::string& cls, const std::string& image, int x, int y, int w, int h) {
        objects += "[" + obj + "]\nClass=" + cls + "\n" + (image.empty() ? "" : "Image=" + image + "\n") + "X=" +
                   std::to_string(x) + "\nY=" + std::to_string(y) + "\n" +
                   (cls == "object" ? "Width=" + std::to_string(w) + "\nHeight=" + std::to_string(h) + "\n" : "") + "\n";
    };
    const auto item = [&](const std::string& it, const std::string& obj, const std::string& extra) {
        items += "[" + it + "]\nObject=" + obj + "\n" + extra + "\n";
    };
    const auto at = [](int cell) { return cell * kHallCell; };
    for (const HallDoor& d : kHallDoors) {
        const std::string lower = std::string("door_") + d.number;
        object(lower, "object", "", at(d.x) + kHallCell / 2, at(d.y) + kHallCell / 2, 1, 1);
        item(std::string("DOOR_") + d.number, lower, "");
    }
    const auto doorAt = [&](const char* number) -> const HallDoor& {
        for (const HallDoor& d : kHallDoors) {
            if (std::string(d.number) == number) return d;
        }
        return kHallDoors[0];
    };
    for (const auto& [it, obj, number] : {std::tuple{"#N_DOOR22OPEN", "door22_open", "22"}, std::tuple{"#N_DOOR23OPEN", "door23_open", "23"},
                                          std::tuple{"#N_DOOROPEN", "door50_open", "50"}}) {
        object(obj, "image", "door_open", at(doorAt(number).x) + 2, at(doorAt(number).y) + 2, 0, 0);
        item(it, obj, "Visible=0\n");
    }
    // The ways out of the hallway are plates saying so below their doors (kept inside the room);
    // the way into Dalvor's room is an arrow by his door.
    for (const auto& [it, obj, number, target] :
         {std::tuple{"GOTO_ROOM22", "exit22", "22", "PuzzleGallery"}, std::tuple{"GOTO_ROOM23", "exit23", "23", "PuzzleGallery"},
          std::tuple{"GOTO_DALVORROOM", "exit50", "50", "DormDalvorRoom"}}) {
        const HallDoor& door = doorAt(number);
        if (std::string(target) == "PuzzleGallery") {
            const int x = std::min(at(door.x) + kHallCell / 2 - 120, kHallCols * kHallCell - 244);
            objects += "[" + std::string(obj) + "]\nClass=strline\nImage=complete_plate\nHorzBorders=8\nFont=main\n"
                       "StringID=hallway_out\nHorzFormat=center\nVertFormat=center\nTextColor=FFF0F0D8\nX=" +
                       std::to_string(x) + "\nY=" + std::to_string(at(door.y) + 30) + "\n\n";
        } else {
            object(obj, "image", "exit", at(door.x), at(door.y) + (door.y < 5 ? 20 : -20), 0, 0);
        }
        item(it, obj, std::string("Class=Door\nUseRoom=") + target + "\nVisible=0\n");
    }
    for (const auto& [it, obj, number] : {std::tuple{"#N_R22", "hint22", "22"}, std::tuple{"#N_R23", "hint23", "23"}}) {
        object(obj, "object", "", at(doorAt(number).x), at(doorAt(number).y), kHallCell, kHallCell);
        item(it, obj, "");
    }
    object("try_again", "image", "try_again", 252, 340, 0, 0);
    item("#N_TRYAGAIN", "try_again", "IsQuestItem=Inventory\nVisible=0\n");
    if (night) {
        object("moon", "image", "moon", 566, 8, 0, 0);
        item("#N_NIGHT", "moon", "Visible=0\n");
        object("night_mark", "object", "", 0, 0, 1, 1);
        item("IS_NIGHT", "night_mark", "Visible=0\n");
    }
    objects += pers.objects + guards.objects + dalvors.objects;
    items += pers.items + guards.items + dalvors.items;
    const std::string when = night ? "at night" : "by day";
    ok = ok && out.text(lang + "objects.ini", objects) &&
         out.text(lang + "room.txt",
                  std::string("; Texts of the dormitory hallway: messages, task lines, the hint and the two talks.\n") +
                      "hall_task \"" + (night ? "Get out through door 23" : "Reach door 22 unseen") + "\"\n" +
                      "NOTEBOOK_TASK2 \"Look into Dalvor's room (door 50)\"\nNOTEBOOK_TASK3 \"Now get out through door 23\"\n"
                      "MSG_ORVELA_WARNING \"Footsteps! Someone is coming out of a room.\"\n"
                      "MSG_ORVELA_ABOUT_DALVOR \"That was Dalvor. His room is empty now: door 50.\"\n"
                      "MSG_ORVELA_TRY23_1 \"Not while someone is about.\"\nMSG_ORVELA_TRY23_2 \"Locked. Dalvor's room first.\"\n"
                      "PUZ_HINT \"Go here, while the guard looks away.\"\n"
                      "DLG0_Custodian_1 \"Hey! What are you doing in this hallway?\"\n"
                      "DLG0_Detective_2 \"Sorry, I was looking for a friend's room.\"\n"
                      "DLG0_Quenna_2 \"Sorry, I was looking for a friend's room.\"\n"
                      "DLG0_Custodian_3 \"Back where you came from, and quietly.\"\n"
                      "DLG1_Dalvor_1 \"You again? It is the middle of the night.\"\n"
                      "DLG1_Detective_2 \"I could not sleep.\"\nDLG1_Quenna_2 \"I could not sleep.\"\n"
                      "DLG1_Dalvor_3 \"Then go back and count sheep.\"\n") &&
         out.text(inv + "items_ext.ini", items) &&
         out.text(inv + "room_ext.ini", "; The hallway reads its settings from room.ini.\n");
    for (const char* who : {"Detective", "Quenna"}) {
        ok = ok && out.text(inv + who + ".ai", std::string("; ") + who + " in the hallway " + when +
                                                   ": the task, the exits and the try-again card.\n[ROOM]\nRoomTask=hall_task\n\n"
                                                   "[GOTO_ROOM22]\nUseTo=ONESELF\n\n[GOTO_ROOM23]\nUseTo=ONESELF\n\n"
                                                   "[GOTO_DALVORROOM]\nUseTo=ONESELF\n\n[#N_TRYAGAIN]\nUseTo=NONE\n");
    }
    return ok;
}

// Dalvor's room, reached from the night hallway through door 50; its door leads back.
bool dormDalvorRoom(const std::string& data, Output& out) {
    const std::string name = "DormDalvorRoom";
    const std::string room = data + "_Locations/Puzzles/" + name + "/";
    const std::string lang = data + "Language/English/_Locations/Puzzles/" + name + "/";
    const std::string inv = data + "_Investigations/Demo/" + name + "/";
    Canvas c(400, 300);
    c.verticalGradient(0, 0, 400, 300, {40, 44, 66, 255}, {70, 60, 50, 255});
    c.fillRect(40, 150, 150, 60, {110, 90, 80, 255});   // the bed
    c.fillRect(40, 150, 40, 60, {220, 220, 226, 255});  // its pillow
    c.fillRect(260, 120, 90, 80, {100, 70, 40, 255});   // the desk
    Canvas door = rimmedBox(60, 110, {120, 76, 40, 255}, 4, 3);
    door.fillRect(46, 56, 6, 6, {220, 190, 80, 255});
    bool ok = out.png(room + "Images/background.png", c, false) && out.png(room + "Images/door.png", door, true) &&
              out.text(room + "Images/_images.list", "background.png 0565 8888\ndoor.png 4444 8888\n") &&
              out.text(room + "room.ini", "; Dalvor's room: nothing to do but look and go back.\n[Room]\nClass=RoomBase\n") &&
              out.text(room + "items.ini", "; Dalvor's room has only its door (\"items_ext.ini\").\n") &&
              out.text(lang + "objects.ini", "; The door back to the hallway.\n[door_back]\nClass=image\nImage=door\nX=170\nY=20\n") &&
              out.text(lang + "room.txt", "; Texts of Dalvor's room.\ndalvor_task \"Go back to the hallway\"\n") &&
              out.text(inv + "items_ext.ini", "; The door back.\n[DOOR_BACK]\nClass=Door\nObject=door_back\nUseRoom=DormHallwayNight\n") &&
              out.text(inv + "room_ext.ini", "; Dalvor's room reads its settings from room.ini.\n");
    for (const char* who : {"Detective", "Quenna"}) {
        ok = ok && out.text(inv + who + ".ai", std::string("; ") + who +
                                                   " in Dalvor's room.\n[ROOM]\nRoomTask=dalvor_task\n\n[DOOR_BACK]\nUseTo=ONESELF\n");
    }
    return ok;
}

// The hallway by day and at night, Dalvor's room, and the portraits of the two who talk.
bool dormHallway(const std::string& data, Output& out) {
    bool ok = dormHallwayRoom(data, out, "DormHallway", false) && dormHallwayRoom(data, out, "DormHallwayNight", true) &&
              dormDalvorRoom(data, out);
    FaceRenderer nameFace;
    if (!ok || !nameFace.open(out.fontFolder + "DejaVuSerif-Bold.ttf", 16, out.error)) return false;
    struct Speaker {
        const char* who;
        Rgba coat, ink;  // the name in light letters on the dark plate, in dark ink on the light one
    };
    for (const auto& [who, coat, ink] : {Speaker{"Custodian", {60, 70, 60, 255}, {250, 240, 220, 255}},
                                         Speaker{"Dalvor", {200, 190, 150, 255}, {40, 30, 24, 255}}}) {
        Canvas face(120, 140, {0, 0, 0, 0});
        face.paint(0, 0, 120, 140, coat, [](float px, float py) { return coverRoundedBox(px, py, 15, 90, 90, 50, 20); });
        face.paint(0, 0, 120, 140, {236, 200, 170, 255}, [](float px, float py) { return coverDisc(px, py, 60, 56, 34); });
        face.paint(0, 0, 120, 140, {40, 30, 24, 255}, [](float px, float py) {
            return std::max(coverDisc(px, py, 48, 54, 3.5f), coverDisc(px, py, 72, 54, 3.5f));
        });
        Canvas plate = rimmedBox(120, 26, coat, 6, 2);
        const std::string name(who);
        const std::u32string letters(name.begin(), name.end());
        const int baseline = (plate.height() + nameFace.ascender() - nameFace.descender()) / 2;
        if (!drawText(plate, nameFace, letters, (plate.width() - textWidth(nameFace, letters)) / 2, baseline, ink, out.error)) {
            return false;
        }
        ok = ok && out.png(data + "Images/NpcDialogs/" + who + ".png", face, true) &&
             out.png(data + "Images/NpcDialogs/" + who + "_dialog.png", face, true) &&
             out.png(data + "Images/NpcDialogs/" + who + "_name.png", plate, true);
    }
    return ok;
}

// ---- the name restoration: a name card whose ink has run, four of its five letters to write over
// with a marker (letter 2 came through whole). Each letter is a polyline; its mask is the line
// drawn 32 pixels wide and its control points are the line's corners in writing order.

constexpr int kNameCellW = 90;
constexpr int kNameCellH = 120;
constexpr int kNameX = 35;
constexpr int kNameY = 80;
constexpr int kNamePitch = 92;
constexpr float kNameInkHalf = 8.0f;
// The marker's brush: a disc this wide, stamped with its top left corner at the mouse.
constexpr int kNameBrush = 18;
constexpr float kNameMaskHalf = 16.0f;
const Rgba kNameInk{30, 44, 120, 255};

struct NameLetter {
    std::vector<std::pair<float, float>> line;  // cell points in writing order
};

// Z, U, L, I and N, each within its 90 x 120 cell.
const NameLetter kNameLetters[5] = {
    {{{18, 18}, {72, 18}, {18, 102}, {72, 102}}},
    {{{18, 18}, {18, 102}, {72, 102}, {72, 18}}},
    {{{18, 18}, {18, 102}, {72, 102}}},
    {{{45, 18}, {45, 102}}},
    {{{18, 102}, {18, 18}, {72, 102}, {72, 18}}},
};

float coverLine(const NameLetter& l, float px, float py, float half) {
    float k = 0.0f;
    for (std::size_t i = 1; i < l.line.size(); ++i) {
        k = std::max(k, coverSegment(px, py, l.line[i - 1].first, l.line[i - 1].second, l.line[i].first, l.line[i].second, half));
    }
    return k;
}

// The letter's ink in its cell; damaged ink misses pieces of its line and has run into a pale stain.
Canvas nameLetter(int index, bool damaged) {
    Canvas c(kNameCellW, kNameCellH);
    const NameLetter& l = kNameLetters[index];
    if (damaged) {
        c.paint(0, 0, kNameCellW, kNameCellH, {120, 140, 190, 70}, [&](float px, float py) { return coverLine(l, px + 5, py - 7, 13.0f); });
    }
    c.paint(0, 0, kNameCellW, kNameCellH, kNameInk, [&](float px, float py) {
        const float k = coverLine(l, px, py, kNameInkHalf);
        if (!damaged) return k;
        // Gaps across the line where the ink washed out.
        const int band = static_cast<int>((px * 0.6f + py) / 9.0f) + index;
        return band % 3 == 0 ? 0.0f : k * (band % 3 == 1 ? 0.45f : 1.0f);
    });
    return c;
}

Canvas nameCard() {
    const int w = 520, h = 300;
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, h, {92, 70, 52, 255}, {74, 56, 40, 255});
    c.paint(0, 0, w, h, {40, 28, 18, 120}, [](float px, float py) { return coverRoundedBox(px, py, 18, 38, 494, 232, 8); });
    c.paint(0, 0, w, h, {236, 228, 206, 255}, [](float px, float py) { return coverRoundedBox(px, py, 12, 30, 494, 232, 8); });
    c.fillRect(30, 52, 200, 5, {150, 40, 40, 255});
    c.fillRect(30, 222, 460, 2, {180, 170, 150, 255});
    c.fillRect(30, 236, 300, 2, {180, 170, 150, 255});
    return c;
}

Canvas nameStrip(bool damaged) {
    Canvas c(kNamePitch * 4 + kNameCellW, kNameCellH);
    for (int i = 0; i < 5; ++i) {
        const Canvas letter = nameLetter(i, damaged && i != 2);
        for (int y = 0; y < kNameCellH; ++y) {
            for (int x = 0; x < kNameCellW; ++x) {
                const Rgba p = letter.get(x, y);
                if (p.a > 0) c.blend(kNamePitch * i + x, y, p);
            }
        }
    }
    return c;
}

// The whole name as the card shows it once written over: the clean strip and, below its right end,
// a green stamp with a tick and "RESTORED", so that the end of the task reads at a glance.
constexpr int kNameStampW = 170;
constexpr int kNameStampH = 46;

bool nameEntire(Canvas& whole, const std::string& fontFolder, std::string& error) {
    const Canvas strip = nameStrip(false);
    whole = Canvas(strip.width(), strip.height() + 14 + kNameStampH);
    whole.copyFrom(strip, 0, 0);
    Canvas stamp = rimmedBox(kNameStampW, kNameStampH, {214, 236, 204, 255}, 8, 3);
    const Rgba green{40, 120, 50, 255};
    stamp.paint(0, 0, kNameStampW, kNameStampH, green, [](float px, float py) {
        return std::max(coverSegment(px, py, 14, 24, 22, 32, 3), coverSegment(px, py, 22, 32, 36, 13, 3));
    });
    FaceRenderer face;
    if (!face.open(fontFolder + "DejaVuSans-Bold.ttf", 20, error)) return false;
    const std::u32string word = U"RESTORED";
    const int baseline = (kNameStampH + face.ascender() - face.descender()) / 2;
    if (!drawText(stamp, face, word, 44 + (kNameStampW - 52 - textWidth(face, word)) / 2, baseline, green, error)) return false;
    whole.copyFrom(stamp, whole.width() - kNameStampW - 8, strip.height() + 14);
    return true;
}

bool restoreName(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/RestoreName/";
    const std::string images = room + "Images/";
    const std::string lang = data + "Language/English/_Locations/Puzzles/RestoreName/";
    const std::string inv = data + "_Investigations/Demo/RestoreName/";
    const std::string hub = data + "_Locations/Rooms/PuzzleGallery/Images/";
    Canvas whole(1, 1);
    bool ok = nameEntire(whole, out.fontFolder, out.error) && out.png(images + "background.png", nameCard(), false) &&
              out.png(images + "name_broken.png", nameStrip(true), true) && out.png(images + "name_entire.png", whole, true);
    std::string list = "background.png 0565 8888\nname_broken.png 4444 8888\nname_entire.png 4444 8888\n";
    Canvas marker(kNameBrush, kNameBrush), eraser(30, 30), dot(6, 6, {255, 255, 255, 255});
    marker.paint(0, 0, kNameBrush, kNameBrush, {255, 255, 255, 255}, [](float px, float py) {
        return coverDisc(px, py, kNameBrush / 2.0f, kNameBrush / 2.0f, kNameBrush / 2.0f);
    });
    eraser.paint(0, 0, 30, 30, {255, 255, 255, 255}, [](float px, float py) { return coverDisc(px, py, 15, 15, 15); });
    ok = ok && out.png(images + "brush_marker.png", marker, true) && out.png(images + "brush_eraser.png", eraser, true) &&
         out.png(images + "point.png", dot, true);
    list += "brush_marker.png 8888 8888\nbrush_eraser.png 8888 8888\npoint.png 4444 8888\n";

    std::string objects = "; The name card: the damaged name, the whole one shown at the end, and per letter to restore its\n"
                          "; clean picture, its mask (the area the ink may cover) and its control points in writing order.\n"
                          "[name_broken]\nClass=image\nImage=name_broken\nX=" + std::to_string(kNameX) + "\nY=" + std::to_string(kNameY) +
                          "\n\n[name_entire]\nClass=image\nImage=name_entire\nX=" + std::to_string(kNameX) + "\nY=" +
                          std::to_string(kNameY) + "\n";
    std::string items = "; The name restoration's items: the damaged name, the whole name and letters 0, 1, 3 and 4 (2 is\n"
                        "; whole), each with its mask and control points; the room hides masks and points itself.\n"
                        "[BROKEN_NAME]\nObject=name_broken\n\n[ENTIRE_NAME]\nObject=name_entire\nVisible=0\n";
    for (int i : {0, 1, 3, 4}) {
        const std::string n = std::to_string(i);
        const int x = kNameX + kNamePitch * i;
        Canvas mask(kNameCellW, kNameCellH);
        mask.paint(0, 0, kNameCellW, kNameCellH, {255, 255, 255, 255}, [&](float px, float py) { return coverLine(kNameLetters[i], px, py, kNameMaskHalf); });
        ok = ok && out.png(images + "let_" + n + ".png", nameLetter(i, false), true) && out.png(images + "let_" + n + "_mask.png", mask, true);
        list += "let_" + n + ".png 4444 8888\nlet_" + n + "_mask.png 8888 8888\n";
        for (const char* kind : {"", "_mask"}) {
            objects += "\n[let_" + n + kind + "]\nClass=image\nImage=let_" + n + kind + "\nX=" + std::to_string(x) + "\nY=" +
                       std::to_string(kNameY) + "\n";
        }
        items += "\n[LET_" + n + "]\nObject=let_" + n + "\nVisible=0\n\n[LET_" + n + "_MASK]\nObject=let_" + n + "_mask\nVisible=0\n";
        const auto& line = kNameLetters[i].line;
        for (std::size_t j = 0; j < line.size(); ++j) {
            // Each point a small square on its corner of the line, inside the letter's mask.
            const int px = x + static_cast<int>(line[j].first) - 3;
            const int py = kNameY + static_cast<int>(line[j].second) - 3;
            const std::string object = "let_" + n + "_pt_" + std::to_string(j);
            objects += "\n[" + object + "]\nClass=image\nImage=point\nX=" + std::to_string(px) + "\nY=" + std::to_string(py) + "\n";
            items += "\n[LET_" + n + "_PT_" + std::to_string(j) + "]\nObject=" + object + "\nVisible=0\n";
        }
    }
    ok = ok && out.text(images + "_images.list", list) && out.text(lang + "objects.ini", objects) &&
         out.text(inv + "items_ext.ini", items);
    ok = ok && out.text(room + "room.ini",
                        "; The name restoration: the damaged name on a card is written over letter by letter with the\n"
                        "; marker picked up in the gallery (the eraser clears mistakes). A letter counts when its ink\n"
                        "; stays in the letter and runs through its corners in writing order.\n"
                        "[Room]\nClass=RestoreName\n\n[RestoreName]\nMarkerItem=MARKER\nEraserItem=ERASER\n"
                        "MarkerDrawTexture=brush_marker\nEraserDrawTexture=brush_eraser\nMarkerColor=FF1E2C78\n"
                        "MarkerSaturation=6\nExtPixelsOnCheckMask=1\nSkipAlphaInMaskCheck=40\nBrokenItem=BROKEN_NAME\n"
                        "EntireItem=ENTIRE_NAME\n\n[Sounds]\nMarkerSound=marker_draw\nEraserSound=eraser_draw\n"
                        "SymRestoredSound=letter_restored\nPauseToStopDrawSound=0.3\n") &&
         out.text(room + "items.ini", "") &&
         out.text(inv + "room_ext.ini", "; The name restoration: hints come from the room itself.\n[Hints]\nHintsForMagicStarsDoors=0\n") &&
         out.text(lang + "room.txt", "; Texts of the name restoration.\nrestore_task \"Write the name over again with the marker\"\n");
    for (const char* who : {"Detective", "Quenna"}) {
        ok = ok && out.text(inv + who + ".ai", std::string("; ") + who + " at the name card.\n[ROOM]\nRoomTask=restore_task\n");
    }
    std::string sounds;
    struct Tone {
        const char* name;
        double seconds, freq, wobble;
    };
    for (const Tone& t : {Tone{"marker_draw", 0.5, 180, 0.3}, Tone{"eraser_draw", 0.5, 120, 0.5}, Tone{"letter_restored", 0.3, 880, 0.0}}) {
        ok = ok && roomTone(out, room + "Sounds/", t.name, t.seconds, t.freq, t.wobble);
        sounds += std::string(t.name) + ".wav 0.6\n";
    }
    ok = ok && out.text(room + "Sounds/_sounds.list", sounds);
    // The tools to pick up in the gallery. The marker hangs on the mouse from its top left corner,
    // as the brush's stamps do: its nib is drawn over the middle of the brush, where the ink lands,
    // and the pen runs off to the right.
    constexpr float nib = kNameBrush / 2.0f;
    Canvas pen(40, 14), pad(24, 14);
    pen.paint(0, 0, 40, 14, {30, 44, 120, 255}, [](float px, float py) { return coverRoundedBox(px, py, nib + 8, nib - 4, 40 - nib - 8, 8, 3); });
    pen.paint(0, 0, 40, 14, {200, 200, 210, 255}, [](float px, float py) { return coverRoundedBox(px, py, nib + 3, nib - 3, 7, 6, 1); });
    pen.paint(0, 0, 40, 14, {40, 40, 40, 255}, [](float px, float py) { return coverSegment(px, py, nib - 2, nib, nib + 3, nib, 2.5f); });
    pad.paint(0, 0, 24, 14, {220, 120, 130, 255}, [](float px, float py) { return coverRoundedBox(px, py, 0, 0, 24, 14, 3); });
    pad.fillRect(0, 0, 8, 14, {70, 90, 160, 255});
    return ok && out.png(hub + "tool_marker.png", pen, true) && out.png(hub + "tool_eraser.png", pad, true);
}

// ---- the laundry with the coin-fed dryers

// The laundry's floor grid: 32 x 24 cells of 20 pixels over a 640 x 480 scene.
constexpr int kDryerCell = 20;
constexpr int kDryerCols = 32, kDryerRows = 24;
// The three dryers along the back wall (left edges), 110 x 100 each.
constexpr int kDryerX[3] = {110, 265, 420};
constexpr int kDryerY = 40;
constexpr int kDryerW = 110, kDryerH = 100;
// The folding table and the baskets, in cells (x0, y0, x1, y1 inclusive): nobody walks there.
constexpr int kDryerObstacles[][4] = {{11, 15, 20, 17}, {2, 19, 5, 21}, {26, 18, 29, 20}};

// The cells: 15 blocked (the back wall with the dryers, the table, the baskets), 0 free.
std::vector<uint8_t> dryerCells() {
    std::vector<uint8_t> cells(static_cast<size_t>(kDryerCols * kDryerRows), 0);
    for (int y = 0; y < kDryerRows; ++y) {
        for (int x = 0; x < kDryerCols; ++x) {
            bool blocked = y <= 6;
            for (const auto& o : kDryerObstacles) blocked = blocked || (x >= o[0] && x <= o[2] && y >= o[1] && y <= o[3]);
            if (blocked) cells[static_cast<size_t>(y * kDryerCols + x)] = 15;
        }
    }
    return cells;
}

// The grid in the packed form the path-map loader reads: lengths, then literal blocks of up to 64
// bytes of the header (width, height, 4 bits, blocked code 15) and the cells two to a byte.
std::string packDryerMap() {
    std::vector<uint8_t> raw = {kDryerCols, 0, kDryerRows, 0, 4, 15};
    const std::vector<uint8_t> cells = dryerCells();
    for (size_t i = 0; i < cells.size(); i += 2) raw.push_back(static_cast<uint8_t>(cells[i] << 4 | cells[i + 1]));
    std::vector<uint8_t> packed(8, 0);
    for (size_t at = 0; at < raw.size(); at += 64) {
        const size_t n = std::min<size_t>(64, raw.size() - at);
        packed.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
        packed.insert(packed.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    for (int b = 0; b < 4; ++b) {
        packed[static_cast<size_t>(b)] = static_cast<uint8_t>(packed.size() >> (8 * b));
        packed[static_cast<size_t>(4 + b)] = static_cast<uint8_t>(raw.size() >> (8 * b));
    }
    return std::string(packed.begin(), packed.end());
}

// The laundry seen from above: a tiled floor, the back wall, the table and two baskets.
Canvas dryerLaundry() {
    Canvas c(640, 480, {214, 218, 212, 255});
    for (int y = 0; y < 480; y += 40) {
        for (int x = (y / 40) % 2 * 40; x < 640; x += 80) c.fillRect(x, y, 40, 40, {204, 208, 202, 255});
    }
    c.verticalGradient(0, 0, 640, 36, {96, 110, 124, 255}, {128, 140, 150, 255});
    c.fillRect(0, 36, 640, 4, {70, 80, 90, 255});
    const Rgba wood{150, 116, 80, 255};
    const int* t = kDryerObstacles[0];
    c.paint(0, 0, 640, 480, wood, [=](float px, float py) {
        return coverRoundedBox(px, py, t[0] * 20.0f + 4, t[1] * 20.0f + 4, (t[2] - t[0] + 1) * 20.0f - 8, (t[3] - t[1] + 1) * 20.0f - 8, 6);
    });
    for (int i = 0; i < 3; ++i) c.fillRect(t[0] * 20 + 30 + 60 * i, t[1] * 20 + 14, 40, 24, {236, 236, 244, 255});
    for (int k = 1; k < 3; ++k) {
        const int* b = kDryerObstacles[k];
        const float cx = (b[0] + b[2] + 1) * 10.0f, cy = (b[1] + b[3] + 1) * 10.0f;
        c.paint(0, 0, 640, 480, {176, 150, 96, 255}, [=](float px, float py) { return coverRoundedBox(px, py, cx - 36, cy - 26, 72, 52, 10); });
        c.paint(0, 0, 640, 480, {232, 222, 200, 255}, [=](float px, float py) { return coverDisc(px, py, cx, cy, 18); });
    }
    return c;
}

// A dryer from the front: the cabinet, the control panel and the round glass door; broken: soot
// and a cracked door.
Canvas dryerCabinet(bool broken) {
    Canvas c = rimmedBox(kDryerW, kDryerH, {236, 238, 240, 255}, 6, 2);
    c.fillRect(6, 6, kDryerW - 12, 16, {190, 196, 204, 255});
    c.fillRect(12, 11, 20, 6, {60, 64, 70, 255});
    const float cx = kDryerW / 2.0f, cy = 60.0f;
    c.paint(0, 0, kDryerW, kDryerH, {120, 128, 140, 255}, [=](float px, float py) { return coverDisc(px, py, cx, cy, 32); });
    c.paint(0, 0, kDryerW, kDryerH, broken ? Rgba{40, 36, 34, 255} : Rgba{150, 196, 226, 255},
            [=](float px, float py) { return coverDisc(px, py, cx, cy, 26); });
    if (broken) {
        c.paint(0, 0, kDryerW, kDryerH, {30, 28, 26, 200}, [=](float px, float py) { return coverDisc(px, py, cx + 20, 20, 22); });
        c.paint(0, 0, kDryerW, kDryerH, {230, 230, 230, 255},
                [=](float px, float py) { return coverSegment(px, py, cx - 14, cy - 18, cx + 6, cy + 16, 1.0f); });
        c.paint(0, 0, kDryerW, kDryerH, {230, 230, 230, 255},
                [=](float px, float py) { return coverSegment(px, py, cx + 6, cy - 2, cx + 18, cy - 10, 1.0f); });
    } else {
        c.paint(0, 0, kDryerW, kDryerH, {250, 250, 255, 160},
                [=](float px, float py) { return coverSegment(px, py, cx - 12, cy - 14, cx - 2, cy - 20, 2.0f); });
    }
    return c;
}

// A strip of lamp frames, 14 x 14 each: `on` and `off` colours alternating over the frames.
Canvas dryerLampStrip(int frames, Rgba first, Rgba second) {
    Canvas c(14 * frames, 14);
    for (int f = 0; f < frames; ++f) {
        const Rgba colour = f % 2 == 0 ? first : second;
        const float cx = 14.0f * f + 7.0f;
        c.paint(14 * f, 0, 14 * f + 14, 14, {40, 40, 44, 255}, [=](float px, float py) { return coverDisc(px, py, cx, 7, 6.5f); });
        c.paint(14 * f, 0, 14 * f + 14, 14, colour, [=](float px, float py) { return coverDisc(px, py, cx, 7, 5); });
    }
    return c;
}

// Four frames of sparks around a point, 40 x 40 each; `seed` moves the sparks.
Canvas dryerSparkStrip(int seed) {
    Canvas c(160, 40);
    for (int f = 0; f < 4; ++f) {
        for (int i = 0; i < 5; ++i) {
            const float a = 1.3f * i + 0.9f * seed + 0.7f * f;
            const float r = 6.0f + 3.0f * ((i + f + seed) % 4);
            const float x = 40.0f * f + 20 + r * std::cos(a), y = 20 + r * std::sin(a);
            c.paint(40 * f, 0, 40 * f + 40, 40, {255, 236, 120, 255}, [=](float px, float py) {
                return coverSegment(px, py, x - 3, y - 3, x + 3, y + 3, 1.0f) + coverSegment(px, py, x - 3, y + 3, x + 3, y - 3, 1.0f);
            });
        }
    }
    return c;
}

// The personage seen from behind at a dryer, reaching up with a coin: four frames, 28 x 48 each.
Canvas dryerCoinDrop() {
    Canvas c(112, 48);
    for (int f = 0; f < 4; ++f) {
        const float x0 = 28.0f * f;
        c.paint(28 * f, 0, 28 * f + 28, 48, {50, 50, 60, 255}, [=](float px, float py) {
            return coverRoundedBox(px, py, x0 + 8, 30, 5, 16, 2) + coverRoundedBox(px, py, x0 + 15, 30, 5, 16, 2);
        });
        c.paint(28 * f, 0, 28 * f + 28, 48, {70, 90, 150, 255}, [=](float px, float py) { return coverRoundedBox(px, py, x0 + 6, 14, 16, 20, 4); });
        c.paint(28 * f, 0, 28 * f + 28, 48, {90, 60, 40, 255}, [=](float px, float py) { return coverDisc(px, py, x0 + 14, 9, 7); });
        const float handY = 18.0f - 4.0f * f;
        c.paint(28 * f, 0, 28 * f + 28, 48, {70, 90, 150, 255},
                [=](float px, float py) { return coverSegment(px, py, x0 + 20, 18, x0 + 22, handY, 2.0f); });
        c.paint(28 * f, 0, 28 * f + 28, 48, {226, 190, 60, 255}, [=](float px, float py) { return coverDisc(px, py, x0 + 22, handY - 2, 3); });
    }
    return c;
}

// A brass token, `size` pixels across, with a stamped dimple in the middle (solid, so a click
// anywhere on it takes it).
Canvas dryerToken(int size) {
    Canvas c(size, size);
    const float r = size / 2.0f;
    c.paint(0, 0, size, size, {200, 160, 60, 255}, [=](float px, float py) { return coverDisc(px, py, r, r, r - 0.5f); });
    c.paint(0, 0, size, size, {150, 116, 40, 255}, [=](float px, float py) { return coverDisc(px, py, r, r, r * 0.25f); });
    c.paint(0, 0, size, size, {240, 210, 120, 255}, [=](float px, float py) { return coverRing(px, py, r, r, r * 0.55f, r * 0.7f); });
    return c;
}

// The notice on the wall (small) and opened (large): a sheet with lines of writing and a token.
Canvas dryerNotice(int w, int h) {
    Canvas c = rimmedBox(w, h, {246, 240, 220, 255}, 3, 2);
    const int lines = h / 14;
    for (int i = 1; i < lines - 1; ++i) c.fillRect(w / 10, i * h / lines + 4, w * (i % 3 == 2 ? 5 : 8) / 10 - w / 10, std::max(1, h / 60), {90, 90, 110, 255});
    const Canvas token = dryerToken(std::max(8, h / 5));
    Canvas framed = c;
    for (int y = 0; y < token.height(); ++y) {
        for (int x = 0; x < token.width(); ++x) {
            const Rgba p = token.get(x, y);
            if (p.a != 0) framed.blend(w - token.width() - w / 12 + x, h - token.height() - h / 10 + y, p, p.a / 255.0f);
        }
    }
    return framed;
}

bool dryerRoom(const std::string& data, Output& out) {
    const std::string room = data + "_Locations/Puzzles/Dryer/";
    const std::string images = room + "Images/";
    const std::string lang = data + "Language/English/_Locations/Puzzles/Dryer/";
    const std::string inv = data + "_Investigations/Demo/Dryer/";
    FigureSet pers;
    FigureLook look;
    bool ok = writeWalkerFigures(out, room, "pers", "PERS", look, 16, 0, 0, pers);

    // Pictures and the map.
    ok = ok && out.png(images + "background.png", dryerLaundry(), false) && out.png(images + "dryer.png", dryerCabinet(false), true) &&
         out.png(images + "dryer_broken.png", dryerCabinet(true), true) &&
         out.png(images + "lamp_off.png", dryerLampStrip(1, {110, 110, 110, 255}, {110, 110, 110, 255}), true) &&
         out.png(images + "lamp_on.png", dryerLampStrip(2, {60, 220, 80, 255}, {40, 170, 60, 255}), true) &&
         out.png(images + "lamp_blink.png", dryerLampStrip(2, {250, 170, 40, 255}, {70, 60, 50, 255}), true) &&
         out.png(images + "lamp_cool.png", dryerLampStrip(2, {90, 150, 250, 255}, {70, 120, 210, 255}), true) &&
         out.png(images + "coin_drop.png", dryerCoinDrop(), true) && out.png(images + "token.png", dryerToken(12), true) &&
         out.png(images + "token_big.png", dryerToken(40), true) && out.png(images + "notice.png", dryerNotice(44, 56), true) &&
         out.png(images + "notice_open.png", dryerNotice(320, 220), true) &&
         out.png(images + "complete_plate.png", rimmedBox(260, 40, {40, 70, 44, 230}, 8, 2), true);
    for (int i = 1; i <= 4; ++i) ok = ok && out.png(images + "sparks" + std::to_string(i) + ".png", dryerSparkStrip(i), true);
    ok = ok && out.text(room + "PathMap/dryer.map", packDryerMap());

    std::string imageList = "background.png 0565 8888\n";
    for (const char* n : {"dryer", "dryer_broken", "lamp_off", "lamp_on", "lamp_blink", "lamp_cool", "coin_drop", "token", "token_big",
                          "notice", "notice_open", "complete_plate", "sparks1", "sparks2", "sparks3", "sparks4", "pers_figure"}) {
        imageList += std::string(n) + ".png 4444 8888\n";
    }
    ok = ok && out.text(images + "_images.list", imageList);

    // Animations: the lamps (off, running, blinking, cooling), the sparks, the coin drop, the figures.
    std::string anims = "; The dryers' lamps, the sparks of a short circuit, the coin drop and the personage's figures.\n";
    const auto anim = [&](const char* name, const char* texture, int w, int h, int frames, const char* speed, int mode) {
        anims += std::string("[") + name + "]\nTextureName=" + texture + "\nRectFirstSprite=0 0 " + std::to_string(w) + " " +
                 std::to_string(h) + "\nFramesCount=" + std::to_string(frames) + "\nAnimSpeed=" + speed +
                 "\nAnimMode=" + std::to_string(mode) + "\nPixelsStep=0\n\n";
    };
    anim("lamp1", "lamp_off", 14, 14, 1, "1", 1);
    anim("lamp2", "lamp_on", 14, 14, 2, "0.5", 1);
    anim("lamp3", "lamp_blink", 14, 14, 2, "0.15", 1);
    anim("lamp4", "lamp_cool", 14, 14, 2, "0.8", 1);
    for (int i = 1; i <= 4; ++i) anim(("sparkle" + std::to_string(i)).c_str(), ("sparks" + std::to_string(i)).c_str(), 40, 40, 4, "0.08", 1);
    anim("coindrop", "coin_drop", 28, 48, 4, "0.2", 0);
    ok = ok && out.text(room + "animations.ini", anims + pers.animations);

    // Sounds.
    ok = ok && out.text(room + "Sounds/_sounds.list",
                        "dryer_coin_put.wav 0.8\ndryer_short_circuit.wav 0.8\ndryer_steps.wav 0.5\ndryer_turning_off.wav 0.7\n"
                        "dryer_turning_on.wav 0.4\n") &&
         tone(out, room + "Sounds/dryer_coin_put.wav", 0.3,
              [](double t) { return 0.5 * std::sin(2.0 * 3.14159265 * 1800.0 * t) * std::exp(-t * 14.0); }) &&
         tone(out, room + "Sounds/dryer_short_circuit.wav", 0.8,
              [](double t) { return 0.4 * std::sin(2.0 * 3.14159265 * 90.0 * t) * std::sin(2.0 * 3.14159265 * 13.0 * t) + 0.2 * std::sin(2.0 * 3.14159265 * 2300.0 * t * t); }) &&
         tone(out, room + "Sounds/dryer_steps.wav", 0.5,
              [](double t) { return 0.4 * std::sin(2.0 * 3.14159265 * 140.0 * t) * std::exp(-std::fmod(t, 0.25) * 30.0); }) &&
         tone(out, room + "Sounds/dryer_turning_off.wav", 0.6,
              [](double t) { return 0.4 * std::sin(2.0 * 3.14159265 * (220.0 - 120.0 * t) * t); }) &&
         tone(out, room + "Sounds/dryer_turning_on.wav", 1.0,
              [](double t) { return 0.25 * std::sin(2.0 * 3.14159265 * 110.0 * t) * (0.7 + 0.3 * std::sin(2.0 * 3.14159265 * 3.0 * t)); });

    // The settings.
    std::string ini =
        "; A laundry seen from above with three coin dryers along the back wall. The notice tells of\n"
        "; the tokens; with all thirty found the player gets a token that never runs out, and each\n"
        "; dryer fed with it runs 25 to 30 seconds, then cools 4 to 6: all three running at once\n"
        "; short-circuit and the puzzle is won.\n"
        "[Room]\nClass=Dryer\n\n[Path]\nMapSize=32 24\nCellSize=20\n\n"
        "[DryersSettings]\nItemsPrefix=Dryer\nLampOffset=94 14\nPSOffset=-20 40\nTime_FullOn=25 30\nTime_Cool=4 6\n"
        "PercentBlink=0.3\nItemsID=1 2 3\n\n[DryersPathfindPos]\n";
    for (int k = 0; k < 3; ++k) {
        ini += "Pos" + std::to_string(k) + "=" + std::to_string((kDryerX[k] + kDryerW / 2) / kDryerCell) + " 8\n";
    }
    ini += "\n[Units]\nPersStartPos=16 12\nPersRenderDelta=0 0\nPersZoom=1\nPersSpeed=140\nBrisseDropCoinAni=CoinDrop\n"
           "PersBrisseAni=" + pers.itemList + "\n";
    ok = ok && out.text(room + "room.ini", ini) &&
         out.text(room + "items.ini", "; The laundry's items are the investigation's (\"items_ext.ini\").\n");

    // The objects, in drawing order: dryers (broken ones over them), tokens, the notice, the
    // templates cloned per dryer, the figures and the coin drop, the opened notice, the plate.
    std::string objects = "; The laundry: the dryers, the tokens, the notice, the lamp and spark templates, the personage.\n";
    std::string items = "; The dryers with their broken looks, thirty tokens, the notice and its opened view, the token\n"
                        "; the player carries, the lamp and spark templates, the personage's figures and the plate.\n";
    const auto object = [&](const std::string& name, const std::string& cls, const std::string& image, int x, int y) {
        objects += "\n[" + name + "]\nClass=" + cls + "\n" + (image.empty() ? "" : "Image=" + image + "\n") + "X=" + std::to_string(x) +
                   "\nY=" + std::to_string(y) + "\n";
    };
    for (int k = 0; k < 3; ++k) {
        const std::string n = std::to_string(k + 1);
        object("dryer" + n, "image", "dryer", kDryerX[k], kDryerY);
        object("dryer" + n + "b", "image", "dryer_broken", kDryerX[k], kDryerY);
        items += "\n[Dryer" + n + "]\nObject=dryer" + n + "\n\n[Dryer" + n + "B]\nObject=dryer" + n + "b\nVisible=0\n";
    }
    // Tokens on free floor, the table and in corners, spread over the scene.
    const int tokenAt[30][2] = {{30, 170},  {80, 250},  {150, 200}, {200, 330}, {260, 310}, {300, 400}, {340, 180}, {380, 250},
                                {430, 330}, {470, 220}, {520, 380}, {560, 170}, {600, 260}, {610, 440}, {500, 450}, {420, 420},
                                {330, 450}, {240, 440}, {160, 410}, {60, 440},  {20, 320},  {110, 330}, {230, 250}, {390, 320},
                                {450, 160}, {545, 300}, {590, 350}, {180, 160}, {290, 230}, {25, 220}};
    for (int i = 0; i < 30; ++i) {
        const std::string n = std::to_string(i + 1);
        object("token" + n, "image", "token", tokenAt[i][0], tokenAt[i][1]);
        items += "\n[TOKEN" + n + "]\nObject=token" + n + "\nIsISpyItem=1\n";
    }
    object("notice", "image", "notice", 580, 46);
    items += "\n[#N_INSET]\nClass=Container\nObject=notice\nMagicStars=1\nContainerShow=#N_INSET_INFO\n";
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        object("lamp" + n, "animation", "", 0, 0);
        object("sparkle" + n, "animation", "", 0, 0);
        items += "\n[#H_ANI_LAMP" + n + "]\nObject=lamp" + n + "\nVisible=0\n\n[#H_SPARKLE" + n + "]\nObject=sparkle" + n + "\nVisible=0\n";
    }
    objects += pers.objects;
    items += pers.items;
    object("coindrop", "animation", "", 0, 0);
    items += "\n[CoinDrop]\nObject=coindrop\nVisible=0\n";
    object("notice_open", "image", "notice_open", 160, 120);
    items += "\n[#N_INSET_INFO]\nObject=notice_open\nIsQuestItem=Inventory\nVisible=0\n";
    object("token_big", "image", "token_big", 300, 220);
    items += "\n[#N_TOKEN]\nObject=token_big\nIsQuestItem=Inventory\nAutoPickItem=1\nVisible=0\n";
    object("complete", "image", "complete_plate", 190, 420);
    items += "\n[PUZZLE_COMPLETE]\nObject=complete\nVisible=0\n";
    ok = ok && out.text(lang + "objects.ini", objects) && out.text(inv + "items_ext.ini", items);

    ok = ok && out.text(lang + "room.txt",
                        "; Texts of the laundry: the task lines, the notice, the dryers' messages and the hints.\n"
                        "dryer_task \"Read the notice by the dryers\"\n"
                        "ROOM_TASK2 \"Find the thirty tokens\"\n"
                        "NOTEBOOK_TASK \"Get all three dryers running at once\"\n"
                        "MSG_SHOW_NOTICE \"The dryers take tokens. Click the notice to put it away.\"\n"
                        "MSG_CLOSE_NOTICE \"Thirty tokens are lying about the laundry. Find them all.\"\n"
                        "MSG_AFTER_ISPY \"A token of your own: drop it on a dryer, as often as you like.\"\n"
                        "MSG_WRONG_DRYER \"That dryer is still cooling down.\"\n"
                        "MSG_WINPUZZLE \"All three at once was too much for the wiring!\"\n"
                        "PUZ_HINT1 \"Drop the token on a dryer: the personage walks over and feeds it.\"\n"
                        "PUZ_HINT2 \"A dryer runs for about half a minute; the lamp blinks when it is nearly done.\"\n"
                        "PUZ_HINT3 \"Feed the three dryers quickly, one after another, so all run at the same time.\"\n");
    // The tokens are taken by a click (hidden objects without a task line); the notice's view and
    // the token are items the personage can take.
    std::string script = "[ROOM]\nRoomTask=dryer_task\n\n[#N_INSET]\nUseTo=ONESELF\n";
    for (const char* name : {"#N_INSET_INFO", "#N_TOKEN"}) script += std::string("\n[") + name + "]\nUseTo=Dryer:PUZZLE_COMPLETE\n";
    for (int i = 1; i <= 30; ++i) script += "\n[TOKEN" + std::to_string(i) + "]\nUseTo=Dryer:PUZZLE_COMPLETE\n";
    ok = ok && out.text(inv + "Detective.ai", "; The detective in the laundry.\n" + script) &&
         out.text(inv + "Quenna.ai", "; Quenna in the laundry.\n" + script) &&
         out.text(inv + "room_ext.ini", "; The laundry's hints come from the room itself.\n");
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
    ok = ok && sortBalls(data, out);
    ok = ok && ivyWallRoom(data, out);
    ok = ok && unlockingTrunk(data, out);
    ok = ok && blueBombardier(data, out);
    ok = ok && shredderSwap(data, out);
    ok = ok && pickingLock(data, out);
    ok = ok && presidioBarrack(data, out);
    ok = ok && spiderSpray(data, out);
    ok = ok && commanderOffice(data, out);
    ok = ok && generateMicrofiche(data, out);
    ok = ok && jigsawBluePaper(data, out);
    ok = ok && bloodTyping(data, out);
    ok = ok && videoPuzzle(data, out);
    ok = ok && dormHallway(data, out);
    ok = ok && restoreName(data, out);
    ok = ok && dryerRoom(data, out);
    return ok;
}

}  // namespace demogen
