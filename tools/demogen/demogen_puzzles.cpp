#include "demogen_puzzles.h"

#include <algorithm>
#include <cmath>

#include "demogen_canvas.h"
#include "demogen_media.h"
#include "demogen_parts.h"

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
    ok = ok && morseCodeRoom(data, out);
    return ok;
}

}  // namespace demogen
