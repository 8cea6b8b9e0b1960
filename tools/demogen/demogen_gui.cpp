#include "demogen_gui.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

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
    for (int i = 0; i < 12; ++i) c.fillRect(18, 226 + 24 * i, 143, 1, {196, 184, 160, 255});
    c.paint(0, 680, w, 764, {12, 8, 6, 255}, [](float px, float py) { return coverRoundedBox(px, py, 6, 682, 167, 80, 6); });
    return c;
}

// A rounded box with an edge, for the 3 x 3 slices of a style: 48 x 48, corners of 16.
// The sign drawn where a click found nothing: a red cross with a dark rim; alpha carries the shape.
Canvas badClick() {
    constexpr int kSize = 40;
    Canvas c(kSize, kSize);
    const double centre = (kSize - 1) / 2.0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double dx = x - centre, dy = y - centre;
            const double off = std::min(std::fabs(dx - dy), std::fabs(dx + dy)) / std::sqrt(2.0);
            if (std::max(std::fabs(dx), std::fabs(dy)) > centre - 3) continue;
            if (off <= 3.5) {
                c.set(x, y, {220, 40, 30, 255});
            } else if (off <= 5.0) {
                c.set(x, y, {70, 10, 10, 200});
            }
        }
    }
    return c;
}

Canvas frame(Rgba fill, Rgba edge) {
    Canvas c(48, 48);
    c.paint(0, 0, 48, 48, fill, [](float px, float py) { return coverRoundedBox(px, py, 1, 1, 46, 46, 10); });
    c.paint(0, 0, 48, 48, edge, [](float px, float py) {
        return std::max(0.0f, coverRoundedBox(px, py, 1, 1, 46, 46, 10) - coverRoundedBox(px, py, 4, 4, 40, 40, 7));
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

bool generateGui(const std::string& data, const std::string& fontFolder, std::vector<std::string>& written,
                 std::string& error) {
    namespace fs = std::filesystem;
    const std::string images = data + "Images/";
    const std::string panel = images + "GamePanel/";
    const std::string fonts = data + "Language/English/Fonts/";
    for (const std::string& folder : {images, panel, fonts}) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            error = "cannot make the folder " + folder;
            return false;
        }
    }
    const auto png = [&](const std::string& path, const Canvas& canvas, bool alpha) {
        if (!writePng(path, canvas, alpha, error)) return false;
        written.push_back(path);
        return true;
    };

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
                          png(images + "dialog_button.png", buttonStrip(100), true) &&
                          png(images + "Investigation_complete.png", complete, true) &&
                          png(images + "The_end.png", theEnd, true) &&
                          png(images + "bad_use_item.png", badClick(), true);
    if (!pictures) return false;

    BitmapFontRecipe sys;
    sys.fontFile = fontFolder + "DejaVuSans.ttf";
    sys.pixelSize = 12;
    sys.characters = printable();
    sys.textureWidth = 256;
    sys.name = "SysS";
    return writeBitmapFont(fonts, sys, written, error);
}

}  // namespace demogen
