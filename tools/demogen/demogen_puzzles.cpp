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
    ok = ok && decipherRoom(data, out);
    return ok;
}

}  // namespace demogen
