#include "demogen_puzzles.h"

#include <algorithm>
#include <cmath>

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
    ok = ok && letterBoxSlider(data, out);
    return ok;
}

}  // namespace demogen
