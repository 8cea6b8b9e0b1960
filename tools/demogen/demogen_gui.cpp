#include "demogen_gui.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "demogen_canvas.h"
#include "demogen_font.h"

namespace demogen {

namespace {

const Rgba kGold{214, 170, 84, 255};
const Rgba kDarkGold{120, 88, 40, 255};

// The game panel on the left of the rooms: dark leather with a gold edge, a lighter notepad
// sheet where the tasks are written and a sunk slot for the inventory strip.
Canvas panelBack() {
    const int w = 179, h = 768;
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, h, {58, 36, 26, 255}, {30, 18, 14, 255});
    // A faint grain: rows a shade lighter or darker, fixed by their number.
    for (int y = 0; y < h; ++y) {
        if ((y * 7) % 11 < 2) c.fillRect(0, y, w, 1, mix(c.get(0, y), {0, 0, 0, 255}, 0.15f));
    }
    c.paint(0, 0, w, h, kGold, [w, h](float px, float py) {
        return std::max(0.0f, coverRoundedBox(px, py, 2, 2, w - 4.0f, h - 4.0f, 8) -
                                  coverRoundedBox(px, py, 5, 5, w - 10.0f, h - 10.0f, 6));
    });
    // The photo frame, the notepad and the inventory slot.
    c.paint(10, 10, 169, 169, kDarkGold, [](float px, float py) { return coverRoundedBox(px, py, 10, 10, 158, 158, 6); });
    c.paint(0, 196, w, 506, {232, 220, 188, 255},
            [](float px, float py) { return coverRoundedBox(px, py, 12, 198, 155, 306, 4); });
    // Under the room's task at the top a double rule; then a rule under each line of the column
    // from y 250 (the notepad's font: lines of 18 pixels and a gap of 1, the baseline 14 below a
    // line's top).
    c.fillRect(18, 245, 143, 1, {150, 110, 70, 255});
    c.fillRect(18, 247, 143, 1, {150, 110, 70, 255});
    for (int i = 0; i < 13; ++i) c.fillRect(18, 266 + 19 * i, 143, 1, {196, 184, 160, 255});
    c.paint(0, 680, w, 764, {12, 8, 6, 255}, [](float px, float py) { return coverRoundedBox(px, py, 6, 682, 167, 80, 6); });
    return c;
}

// The sign a click that does nothing leaves on the room: a red ring with a bar across it.
Canvas badClickSign() {
    Canvas c(40, 40);
    const Rgba red{200, 40, 32, 230};
    c.paint(0, 0, 40, 40, red, [](float px, float py) {
        return std::max(coverRing(px, py, 20, 20, 13, 18), coverSegment(px, py, 9, 31, 31, 9, 2.5f));
    });
    return c;
}

// A rounded box with an edge, for the 3 x 3 slices of a style: 48 x 48, corners of 16.
Canvas frame(Rgba fill, Rgba edge) {
    Canvas c(48, 48);
    c.paint(0, 0, 48, 48, fill, [](float px, float py) { return coverRoundedBox(px, py, 1, 1, 46, 46, 10); });
    c.paint(0, 0, 48, 48, edge, [](float px, float py) {
        return std::max(0.0f, coverRoundedBox(px, py, 1, 1, 46, 46, 10) - coverRoundedBox(px, py, 4, 4, 40, 40, 7));
    });
    return c;
}

// The frame drawn around a close-up: a gold rim of 5 pixels on each side of the room and nothing
// inside, so the close-up shows whole. 15 x 15: slices of 5, the margin the frame is laid out with.
Canvas roomFrame() {
    Canvas c(15, 15);
    c.paint(0, 0, 15, 15, kDarkGold, [](float px, float py) {
        return std::max(0.0f, coverRoundedBox(px, py, 0, 0, 15, 15, 4) - coverRoundedBox(px, py, 5, 5, 5, 5, 0));
    });
    c.paint(0, 0, 15, 15, kGold, [](float px, float py) {
        return std::max(0.0f, coverRoundedBox(px, py, 1, 1, 13, 13, 3) - coverRoundedBox(px, py, 4, 4, 7, 7, 0));
    });
    return c;
}

// A check box of four frames of 24 x 24, top to bottom: normal, pushed, hover and disabled.
Canvas checkBoxStrip() {
    Canvas c(24, 96);
    const Rgba faces[4] = {{40, 34, 52, 255}, {24, 20, 32, 255}, {64, 54, 80, 255}, {60, 60, 60, 255}};
    const Rgba edges[4] = {kGold, kDarkGold, {255, 222, 140, 255}, {120, 120, 120, 255}};
    for (int k = 0; k < 4; ++k) {
        const float top = static_cast<float>(k * 24);
        c.paint(0, k * 24, 24, (k + 1) * 24, edges[k],
                [top](float px, float py) { return coverRoundedBox(px, py, 1, top + 1, 22, 22, 5); });
        c.paint(0, k * 24, 24, (k + 1) * 24, faces[k],
                [top](float px, float py) { return coverRoundedBox(px, py, 3, top + 3, 18, 18, 3); });
    }
    return c;
}

// The tick shown over a ticked box.
Canvas checkMark() {
    Canvas c(24, 24);
    c.paint(0, 0, 24, 24, {250, 226, 150, 255}, [](float px, float py) {
        return std::max(coverSegment(px, py, 6, 12, 10, 17, 2), coverSegment(px, py, 10, 17, 18, 6, 2));
    });
    return c;
}

// The groove a volume slider runs in: a dark rounded bar with a gold edge.
Canvas sliderTrack() {
    Canvas c(260, 20);
    c.paint(0, 0, 260, 20, kDarkGold, [](float px, float py) { return coverRoundedBox(px, py, 1, 5, 258, 10, 5); });
    c.paint(0, 0, 260, 20, {24, 20, 32, 255}, [](float px, float py) { return coverRoundedBox(px, py, 3, 7, 254, 6, 3); });
    return c;
}

// The slider's knob, four frames of 20 x 20 top to bottom: normal, pushed, hover and disabled.
Canvas sliderThumb() {
    Canvas c(20, 80);
    const Rgba faces[4] = {kGold, kDarkGold, {255, 222, 140, 255}, {120, 120, 120, 255}};
    for (int k = 0; k < 4; ++k) {
        const float cy = k * 20 + 10.0f;
        c.paint(0, k * 20, 20, (k + 1) * 20, {40, 26, 12, 255},
                [cy](float px, float py) { return coverDisc(px, py, 10, cy, 9.5f); });
        c.paint(0, k * 20, 20, (k + 1) * 20, faces[k], [cy](float px, float py) { return coverDisc(px, py, 10, cy, 7.5f); });
    }
    return c;
}

// The star the hint ring is made of: a gold five-pointed star with a soft glow.
Canvas hintStar() {
    const int size = 24;
    const float cx = 12, cy = 12, outer = 11, inner = 4.6f;
    Canvas c(size, size);
    float vx[10], vy[10];
    for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 5.0f - 3.14159265f / 2.0f;
        const float r = i % 2 == 0 ? outer : inner;
        vx[i] = cx + std::cos(a) * r;
        vy[i] = cy + std::sin(a) * r;
    }
    // Inside the polygon, by crossings, sampled 4 x 4 per pixel.
    const auto inside = [&](float x, float y) {
        bool in = false;
        for (int i = 0, j = 9; i < 10; j = i++) {
            if ((vy[i] > y) != (vy[j] > y) && x < (vx[j] - vx[i]) * (y - vy[i]) / (vy[j] - vy[i]) + vx[i]) in = !in;
        }
        return in;
    };
    c.paint(0, 0, size, size, {255, 236, 150, 120}, [cx, cy](float px, float py) {
        return std::max(0.0f, 1.0f - std::hypot(px - cx, py - cy) / 12.0f);
    });
    c.paint(0, 0, size, size, {255, 206, 60, 255}, [&](float px, float py) {
        int n = 0;
        for (int sy = 0; sy < 4; ++sy) {
            for (int sx = 0; sx < 4; ++sx) n += inside(px - 0.5f + (sx + 0.5f) / 4, py - 0.5f + (sy + 0.5f) / 4);
        }
        return static_cast<float>(n) / 16.0f;
    });
    return c;
}

// A button strip of five frames of w x 30, top to bottom: normal, pushed, hover, disabled and
// the glow that the panel pulses over a button (only that bottom frame is drawn for it).
Canvas buttonStrip(int w) {
    const int h = 30;
    Canvas c(w, 5 * h);
    const Rgba faces[4] = {{96, 70, 36, 255}, {64, 46, 24, 255}, {132, 98, 50, 255}, {70, 70, 70, 255}};
    const Rgba edges[4] = {kGold, kDarkGold, {255, 222, 140, 255}, {120, 120, 120, 255}};
    const float fw = static_cast<float>(w);
    for (int k = 0; k < 4; ++k) {
        const float top = static_cast<float>(k * h);
        c.paint(0, k * h, w, (k + 1) * h, edges[k],
                [fw, top](float px, float py) { return coverRoundedBox(px, py, 1, top + 1, fw - 2, 28, 7); });
        c.paint(0, k * h, w, (k + 1) * h, faces[k],
                [fw, top](float px, float py) { return coverRoundedBox(px, py, 3, top + 3, fw - 6, 24, 5); });
    }
    c.paint(0, 4 * h, w, 5 * h, {255, 220, 120, 200},
            [fw](float px, float py) { return coverRoundedBox(px, py, 1, 121, fw - 2, 28, 10) * 0.8f; });
    c.paint(0, 4 * h, w, 5 * h, {255, 244, 200, 160},
            [fw](float px, float py) { return coverRoundedBox(px, py, 10, 128, fw - 20, 14, 6); });
    return c;
}

// A banner for the end screen: a dark ribbon with a gold edge and the words centred on it.
bool banner(Canvas& c, const std::string& fonts, const std::u32string& words, int size, std::string& error) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    c.paint(0, 0, c.width(), c.height(), {30, 24, 44, 230},
            [w, h](float px, float py) { return coverRoundedBox(px, py, 2, 2, w - 4, h - 4, 24); });
    c.paint(0, 0, c.width(), c.height(), kGold, [w, h](float px, float py) {
        return std::max(0.0f, coverRoundedBox(px, py, 2, 2, w - 4, h - 4, 24) -
                                  coverRoundedBox(px, py, 7, 7, w - 14, h - 14, 20));
    });
    FaceRenderer face;
    if (!face.open(fonts + "DejaVuSerif-Bold.ttf", size, error)) return false;
    const int baseline = (c.height() + face.ascender() - face.descender()) / 2;
    const int x = (c.width() - textWidth(face, words)) / 2;
    // A dark shadow one step down and right, then the gold letters.
    return drawText(c, face, words, x + 3, baseline + 3, {0, 0, 0, 200}, error) &&
           drawText(c, face, words, x, baseline, {244, 204, 112, 255}, error);
}

std::vector<char32_t> printable() {
    std::vector<char32_t> out;
    for (char32_t ch = 0x20; ch <= 0x7E; ++ch) out.push_back(ch);
    return out;
}

}  // namespace

bool generateGui(const std::string& data, Output& out) {
    const std::string images = data + "Images/";
    const std::string panel = images + "GamePanel/";
    const std::string fonts = data + "Language/English/Fonts/";
    const std::string& fontFolder = out.fontFolder;
    std::string& error = out.error;
    const auto png = [&out](const std::string& path, const Canvas& canvas, bool alpha) {
        return out.png(path, canvas, alpha);
    };
    if (!out.makeFolderOf(fonts)) return false;

    Canvas complete(640, 160);
    Canvas theEnd(480, 160);
    if (!banner(complete, fontFolder, U"Investigation complete", 44, error) ||
        !banner(theEnd, fontFolder, U"The End", 64, error)) {
        return false;
    }
    const bool pictures = png(panel + "panel_bg.png", panelBack(), false) &&
                          png(images + "dialog_frame.png", frame({22, 26, 52, 235}, kGold), true) &&
                          png(images + "tip_balloon.png", frame({246, 236, 206, 250}, {120, 84, 44, 255}), true) &&
                          png(images + "panel_button.png", buttonStrip(80), true) &&
                          png(images + "menu_button.png", buttonStrip(200), true) &&
                          png(images + "dialog_button.png", buttonStrip(100), true) &&
                          png(images + "Investigation_complete.png", complete, true) &&
                          png(images + "The_end.png", theEnd, true) &&
                          png(images + "bad_use_item.png", badClickSign(), true) &&
                          png(images + "room_frame.png", roomFrame(), true) &&
                          png(images + "check_box.png", checkBoxStrip(), true) &&
                          png(images + "check_mark.png", checkMark(), true) &&
                          png(images + "slider_track.png", sliderTrack(), true) &&
                          png(images + "slider_thumb.png", sliderThumb(), true) &&
                          png(images + "star.png", hintStar(), true);
    if (!pictures) return false;

    BitmapFontRecipe sys;
    sys.fontFile = fontFolder + "DejaVuSans.ttf";
    sys.pixelSize = 12;
    sys.characters = printable();
    sys.textureWidth = 256;
    sys.name = "SysS";
    return writeBitmapFont(fonts, sys, out.written, error);
}

}  // namespace demogen
