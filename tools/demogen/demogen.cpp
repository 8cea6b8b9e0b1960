/*
 * Builds a demo game's data tree under a root folder: it draws pictures in code onto Canvas
 * objects and writes them as PNG files through an Output, then writes the sounds, music, movies,
 * comics, GUI, bitmap fonts, investigation and puzzles. generate is the only entry point here. It
 * normalises the root, makes the fonts folder, and draws the two pictures that need fonts. It then
 * writes every file through short-circuiting && chains, so the first failure stops everything
 * after it. The reason for that failure is left in the shared error string.
 */
#include "demogen.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <functional>

#include "demogen_canvas.h"
#include "demogen_font.h"
#include "demogen_gui.h"
#include "demogen_investigation.h"
#include "demogen_parts.h"
#include "demogen_puzzles.h"

namespace demogen {

namespace {

// Used by clockStrip: π/6 spaces the twelve ticks 30° apart, and π/4 turns the hand 45° per frame.
constexpr double kPi = 3.14159265358979323846;

// ---- the two first pictures: a street at night and a magnifying glass ----

// Channel mixing with truncation, as these two pictures were first drawn.
Rgba mixTruncated(Rgba a, Rgba b, double t) {
    // Interpolates p + (q − p)·t, clamps the result to 0..255 and truncates instead of rounding.
    // For example, p=12, q=70, t=0.3 gives 29.4, which becomes 29. The uint8_t values promote to
    // int, so q < p also works.
    const auto ch = [t](uint8_t p, uint8_t q) {
        const double v = p + (q - p) * t;
        return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), 255};
}

// Each pixel is built in layers, and each layer overwrites or blends the one before it: sky
// gradient, moon and halo, houses with windows, street, and last the lamp glow.
Canvas nightStreet() {
    const int w = 320, h = 240;
    Canvas c(w, h);
    struct Block {
        int start, top;
    };
    // Must stay sorted by start. The loop keeps the last block whose start is ≤ x, so x=120 takes
    // top 165 from the block starting at 110.
    const Block blocks[] = {{0, 150}, {55, 120}, {110, 165}, {160, 110}, {215, 140}, {270, 125}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgba colour = mixTruncated({12, 18, 48, 255}, {70, 60, 110, 255}, static_cast<double>(y) / h);
            // The moon with a soft halo.
            const double d = std::hypot(x - 250.0, y - 55.0);
            // The moon is solid inside radius 22. Between 22 and 45 the halo fades into the sky as
            // t=(d−22)/23 goes from 0 to 1; at d=33.5 it is an even mix.
            if (d < 22) {
                colour = {236, 232, 200, 255};
            } else if (d < 45) {
                colour = mixTruncated({120, 118, 150, 255}, colour, (d - 22) / 23);
            }
            // Roof line: houses of differing heights, windows in a grid, some lit.
            int top = 0;
            for (const Block& b : blocks) {
                if (x >= b.start) top = b.top;
            }
            if (y >= top) {
                colour = {24, 22, 30, 255};
                // Window cells are 18 wide and 22 tall, measured down from each roof. The pane
                // fills x 5..12 and y 6..15 of a cell, and y<215 keeps panes out of the street
                // band.
                const int wx = x % 18, wy = (y - top) % 22;
                if (wx >= 5 && wx < 13 && wy >= 6 && wy < 16 && y < 215) {
                    // About two cells in five are lit. For column 0, row 0 gives 0 (lit), while
                    // row 1 gives 3 (dark); the row index here comes from y, not from y−top.
                    const bool lit = ((x / 18) * 7 + (y / 22) * 3) % 5 < 2;
                    colour = lit ? Rgba{250, 210, 120, 255} : Rgba{40, 44, 60, 255};
                }
            }
            // The street and a lamp's glow.
            if (y >= 215) colour = mixTruncated({38, 36, 42, 255}, {20, 20, 24, 255}, (y - 215) / 25.0);
            // The glow is applied after the street, so it tints houses and street alike. Its
            // strength is 0.45 at (80,200) and falls linearly to 0 at 60 px, so at 30 px it is
            // 0.225.
            const double glow = std::hypot(x - 80.0, y - 200.0);
            if (glow < 60) colour = mixTruncated(colour, {255, 220, 140, 255}, 0.45 * (1 - glow / 60));
            c.set(x, y, colour);
        }
    }
    return c;
}

// A 64×64 icon with alpha. The rim is the band between radius 16 and 20 around (26,26), the lens
// lies inside it, and the handle lies outside.
Canvas magnifier() {
    Canvas c(64, 64);
    const double cx = 26, cy = 26, r = 20;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (d >= r - 4 && d <= r) {
                c.set(x, y, {150, 110, 50, 255});
            } else if (d < r - 4) {
                // shine is either 0 or 1, so the mix picks pale blue or pure white. The glass
                // alpha is 110, and 230 on the highlight disc of radius 5 at (19,19).
                const double shine = std::hypot(x - 19.0, y - 19.0) < 5 ? 1.0 : 0.0;
                Rgba glass = mixTruncated({170, 210, 230, 255}, {255, 255, 255, 255}, shine);
                glass.a = static_cast<uint8_t>(110 + static_cast<int>(120 * shine));
                c.set(x, y, glass);
            } else {
                // The handle along the diagonal.
                const double t = ((x - cx) + (y - cy)) / 2;
                // off is the distance from the diagonal through the centre. The handle covers t
                // 14..38 (r·0.7 = 14) within 4 px of that diagonal, which runs toward the
                // lower-right corner.
                const double off = std::fabs((x - cx) - (y - cy)) / std::sqrt(2.0);
                if (t >= r * 0.7 && t <= 38 && off <= 4) c.set(x, y, {70, 45, 25, 255});
            }
        }
    }
    return c;
}

// ---- the loading screen ----

// The slot of the progress bar on the background: x 67 .. 956, y 571 .. 586.
constexpr int kSlotX = 67, kSlotY = 571, kSlotW = 890, kSlotH = 16;

// Draws into the caller's canvas. The fixed coordinates assume a 1024×768 canvas. Returns false,
// with error set, if the font fails to open or the text fails to draw.
bool loadingBack(Canvas& c, const std::string& fonts, std::string& error) {
    c.verticalGradient(0, 0, c.width(), c.height(), {18, 22, 48, 255}, {6, 7, 16, 255});
    // The title and a rule under it that fades at both ends.
    FaceRenderer title;
    if (!title.open(fonts + "DejaVuSerif-Bold.ttf", 110, error)) return false;
    const std::u32string name = U"Zentha";
    if (!drawText(c, title, name, (c.width() - textWidth(title, name)) / 2, 250, {226, 182, 92, 255}, error)) {
        return false;
    }
    // A 320 px rule centred on 511.5. fade is 1 at the centre and about 0.003 at x=352, and it is
    // drawn as a light row over a darker row.
    for (int x = 352; x < 672; ++x) {
        const float fade = 1.0f - std::fabs(x - 511.5f) / 160.0f;
        c.blend(x, 282, {226, 182, 92, 255}, fade);
        c.blend(x, 283, {150, 110, 50, 255}, fade);
    }
    // A bronze frame around the slot, the slot itself sunk and dark.
    c.paint(55, 559, 969, 599, {96, 74, 38, 255}, [](float px, float py) {
        return coverRoundedBox(px, py, 59, 563, 906, 32, 6);
    });
    c.paint(55, 559, 969, 599, {40, 32, 20, 255}, [](float px, float py) {
        return coverRoundedBox(px, py, 63, 567, 898, 24, 4);
    });
    // The slot sits 4 px inside the inner box. It uses the kSlot constants, which also size the
    // bar and the inlay, so those line up with it. The top row is darkened and the bottom row
    // lightened.
    c.fillRect(kSlotX, kSlotY, kSlotW, kSlotH, {6, 6, 10, 255});
    c.fillRect(kSlotX, kSlotY, kSlotW, 1, {2, 2, 4, 255});
    c.fillRect(kSlotX, kSlotY + kSlotH - 1, kSlotW, 1, {20, 18, 24, 255});
    return true;
}

// The bar that fills the slot: golden, lit from above.
Canvas progressBar() {
    // Rows 0..4 run from light to mid, and rows 5..15 from mid to dark. At y=15, t=(15−5)/10=1, so
    // the last row is exactly dark.
    Canvas c(kSlotW, kSlotH);
    const Rgba light{255, 236, 170, 255}, mid{236, 178, 60, 255}, dark{160, 100, 24, 255};
    for (int y = 0; y < kSlotH; ++y) {
        const Rgba row = y < 5 ? mix(light, mid, y / 5.0f) : mix(mid, dark, (y - 5) / 10.0f);
        c.fillRect(0, y, kSlotW, 1, row);
    }
    return c;
}

// What covers the empty slot before the bar fills it: dark red slanted stripes.
Canvas progressInlay() {
    Canvas c(kSlotW, kSlotH);
    for (int y = 0; y < kSlotH; ++y) {
        for (int x = 0; x < kSlotW; ++x) {
            // The colour alternates every 8 steps of x+y, which gives slanted bands. (0,0)…(7,0)
            // take the first colour and (8,0) takes the second.
            c.set(x, y, ((x + y) / 8) % 2 == 0 ? Rgba{96, 36, 38, 255} : Rgba{70, 24, 28, 255});
        }
    }
    return c;
}

// The left cap of the bar: a glowing bracket; the right cap is its mirror.
Canvas progressCap() {
    // The bracket is a vertical stroke at x=10 from y 5 to 27 with arms out to x=20. A wide
    // translucent glow pass goes first, then thin gold strokes on the same lines. max joins the
    // segments so the corners are not covered twice. generate mirrors this canvas for the right
    // cap.
    Canvas c(24, 32);
    const Rgba glow{255, 200, 90, 110}, gold{255, 222, 140, 255};
    c.paint(0, 0, 24, 32, glow, [](float px, float py) {
        return std::max({coverSegment(px, py, 10, 5, 10, 27, 5), coverSegment(px, py, 10, 5, 20, 5, 4),
                         coverSegment(px, py, 10, 27, 20, 27, 4)});
    });
    c.paint(0, 0, 24, 32, gold, [](float px, float py) {
        return std::max({coverSegment(px, py, 10, 5, 10, 27, 2), coverSegment(px, py, 10, 5, 20, 5, 1.5f),
                         coverSegment(px, py, 10, 27, 20, 27, 1.5f)});
    });
    return c;
}

// The plate behind the investigation number: dark, half transparent, with a gold edge.
Canvas numberPlate() {
    // The fill uses only the inner box. The border's coverage is outer minus inner, clamped at 0,
    // so fill and edge meet without a gap.
    Canvas c(240, 150);
    const auto outer = [](float px, float py) { return coverRoundedBox(px, py, 1, 1, 238, 148, 14); };
    const auto inner = [](float px, float py) { return coverRoundedBox(px, py, 4, 4, 232, 142, 11); };
    c.paint(0, 0, 240, 150, {16, 20, 40, 220}, inner);
    c.paint(0, 0, 240, 150, {200, 160, 80, 255},
            [&](float px, float py) { return std::max(0.0f, outer(px, py) - inner(px, py)); });
    return c;
}

}  // namespace

// ---- shared pictures ----

const std::vector<std::u32string>& helpScreenLines() {
    // Built once on the first call and returned by reference, so every caller shares the same
    // lines. The empty entry becomes a ruled but blank row.
    static const std::vector<std::u32string> lines = {
        U"The notepad on the left lists what your personage must do.",
        U"Click things in the room to pick them or look at them.",
        U"Take an item from the strip at the bottom left and click",
        U"with it where it belongs.",
        U"Click a desk or a shelf to look closer; Back returns.",
        U"Hints makes a thing you still have to find sparkle.",
        U"Clues and Proofs open the cards and letters you found.",
        U"The map takes you to the places the story opens.",
        U"Menu saves the game; Play goes on where you left.",
        U"",
        U"Click anywhere to go back to the menu.",
    };
    return lines;
}

namespace {

// The help screen: a sheet of parchment over the whole screen that says how to play.
bool helpScreen(Canvas& c, const std::string& fonts, std::string& error) {
    // The geometry follows the canvas size. The sheet is inset 112 px horizontally and 84 px
    // vertically, and the brown border ring lies 10 px further in and is 3 px thick.
    c.verticalGradient(0, 0, c.width(), c.height(), {40, 28, 22, 255}, {22, 16, 14, 255});
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    const auto sheet = [w, h](float px, float py) { return coverRoundedBox(px, py, 112, 84, w - 224, h - 168, 20); };
    c.paint(0, 0, c.width(), c.height(), {238, 224, 190, 255}, sheet);
    c.paint(0, 0, c.width(), c.height(), {120, 84, 44, 255}, [w, h](float px, float py) {
        return std::max(0.0f, coverRoundedBox(px, py, 122, 94, w - 244, h - 188, 12) -
                                  coverRoundedBox(px, py, 125, 97, w - 250, h - 194, 9));
    });
    FaceRenderer title, body;
    // If the title font fails, the body font is never opened, and error holds the first failure.
    if (!title.open(fonts + "DejaVuSerif-Bold.ttf", 40, error) || !body.open(fonts + "DejaVuSans.ttf", 20, error)) {
        return false;
    }
    const std::u32string heading = U"How to play";
    if (!drawText(c, title, heading, (c.width() - textWidth(title, heading)) / 2, 170, {110, 72, 36, 255}, error)) {
        return false;
    }
    // Lines are 36 px apart with a rule 8 px below each baseline. Eleven lines starting at 240 put
    // the last one at 600. Empty lines keep their rule but skip drawText.
    int baseline = 240;
    for (const std::u32string& line : helpScreenLines()) {
        c.fillRect(170, baseline + 8, c.width() - 340, 1, {204, 182, 140, 255});
        if (!line.empty() && !drawText(c, body, line, 180, baseline, {60, 40, 20, 255}, error)) return false;
        baseline += 36;
    }
    return true;
}

// A night sky of fixed stars behind the credits.
Canvas creditsBack() {
    Canvas c(1024, 768);
    c.verticalGradient(0, 0, 1024, 768, {10, 12, 30, 255}, {36, 24, 52, 255});
    // A fixed seed and a linear congruential step make the stars land in the same places every
    // run. next returns 15 bits, 0..32767.
    uint32_t seed = 20261214u;
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFFu;
    };
    for (int i = 0; i < 160; ++i) {
        // Stars fall in x 0..1023 and y 0..559, with radius 0.4..1.6375 and brightness 150..255.
        // Blue is raised by 20, capped at 255. Each star is painted in a 7×7 box. Reordering the
        // next() calls would move the whole sky.
        const float x = static_cast<float>(next() % 1024), y = static_cast<float>(next() % 560);
        const float radius = 0.4f + static_cast<float>(next() % 100) / 80.0f;
        const uint8_t bright = static_cast<uint8_t>(150 + next() % 106);
        c.paint(static_cast<int>(x) - 3, static_cast<int>(y) - 3, static_cast<int>(x) + 4, static_cast<int>(y) + 4,
                {bright, bright, static_cast<uint8_t>(std::min(255, bright + 20)), 255},
                [x, y, radius](float px, float py) { return coverDisc(px, py, x + 0.5f, y + 0.5f, radius); });
    }
    return c;
}

// The particle texture: a white four-pointed star with a soft glow; alpha carries the shape.
Canvas sparkle() {
    Canvas c(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Samples at pixel centres around (16,16). A Gaussian core adds to two rays that decay
            // across their width and taper to 0 at 15 px along it. Near the centre the sum passes
            // 1 and is clamped, giving alpha 255.
            const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
            const double d = std::hypot(dx, dy);
            double k = std::exp(-(d / 5.0) * (d / 5.0));
            k += std::exp(-std::fabs(dy) * 1.3) * std::max(0.0, 1 - std::fabs(dx) / 15);
            k += std::exp(-std::fabs(dx) * 1.3) * std::max(0.0, 1 - std::fabs(dy) / 15);
            c.set(x, y, {255, 255, 255, static_cast<uint8_t>(std::lround(std::min(1.0, k) * 255))});
        }
    }
    return c;
}

// Eight frames of 64 × 64 in a row: a clock whose hand turns an eighth per frame.
Canvas clockStrip() {
    Canvas c(8 * 64, 64);
    for (int frame = 0; frame < 8; ++frame) {
        const float ox = frame * 64.0f;
        const float cx = ox + 32, cy = 32;
        // Paints only within the current frame's 64 px column. The order is face disc (radius 28),
        // rim (26..29), ticks (radius 20..24), hand, then hub.
        const auto box = [&](Rgba colour, const std::function<float(float, float)>& cover) {
            c.paint(frame * 64, 0, frame * 64 + 64, 64, colour, cover);
        };
        box({236, 228, 204, 255}, [&](float px, float py) { return coverDisc(px, py, cx, cy, 28); });
        box({120, 90, 40, 255}, [&](float px, float py) { return coverRing(px, py, cx, cy, 26, 29); });
        for (int tick = 0; tick < 12; ++tick) {
            const float a = static_cast<float>(tick * kPi / 6);
            // The direction (sin a, −cos a) makes angle 0 point up on screen and lets angles grow
            // clockwise. Frame 2 gives a=π/2, so the hand points right to (cx+19, cy).
            const float sx = std::sin(a), sy = -std::cos(a);
            box({70, 52, 30, 255}, [&](float px, float py) {
                return coverSegment(px, py, cx + sx * 20, cy + sy * 20, cx + sx * 24, cy + sy * 24, 1);
            });
        }
        const float a = static_cast<float>(frame * kPi / 4);
        const float hx = cx + std::sin(a) * 19, hy = cy - std::cos(a) * 19;
        box({40, 30, 20, 255}, [&](float px, float py) { return coverSegment(px, py, cx, cy, hx, hy, 2); });
        box({160, 40, 30, 255}, [&](float px, float py) { return coverDisc(px, py, cx, cy, 3); });
    }
    return c;
}

// ---- fonts ----

std::vector<char32_t> range(char32_t first, char32_t last) {
    std::vector<char32_t> out;
    // Both ends are included; first > last yields an empty vector.
    for (char32_t c = first; c <= last; ++c) out.push_back(c);
    return out;
}

std::vector<char32_t> join(std::initializer_list<std::vector<char32_t>> parts) {
    std::vector<char32_t> out;
    // Concatenates in argument order and keeps duplicates.
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

bool generate(const std::string& root, const std::string& fontFolder, std::vector<std::string>& written,
              std::string& error) {
    // A non-empty root gets a trailing '/' only if it lacks one, so "out" becomes "out/GameData/".
    // An empty root leaves every path relative.
    const std::string data = (root.empty() || root.back() == '/' ? root : root + "/") + "GameData/";
    const std::string images = data + "Images/";
    const std::string loading = images + "LoadingScreen/";
    const std::string fonts = data + "Language/English/Fonts/";
    const std::string room = data + "_Locations/Rooms/Study/Images/";
    Output out{root.empty() || root.back() == '/' ? root : root + "/", fontFolder, written, error};
    const auto png = [&out](const std::string& path, const Canvas& canvas, bool alpha) {
        return out.png(path, canvas, alpha);
    };
    // Fails before any picture is drawn if the folder for the fonts path cannot be made.
    if (!out.makeFolderOf(fonts)) return false;

    Canvas back(1024, 768);
    Canvas help(1024, 768);
    // These two are drawn first because they open fonts and can fail; the other pictures cannot.
    if (!loadingBack(back, fontFolder, error) || !helpScreen(help, fontFolder, error)) return false;
    // Kept in a variable because it is written twice: once as is and once mirrored for the right
    // end.
    const Canvas cap = progressCap();
    // The chain stops at the first failed write, and no later picture is written.
    const bool pictures = png(images + "night_street.png", nightStreet(), false) &&
                          png(images + "magnifier.png", magnifier(), true) &&
                          png(images + "Help_screen.png", help, true) &&
                          png(images + "credits_back.png", creditsBack(), false) &&
                          png(images + "Particles/sparkle.png", sparkle(), true) &&
                          png(loading + "loading_back.png", back, false) &&
                          png(loading + "progress_bar.png", progressBar(), true) &&
                          png(loading + "progress_inlay.png", progressInlay(), true) &&
                          png(loading + "progress_left.png", cap, true) &&
                          png(loading + "progress_right.png", cap.mirrored(), true) &&
                          png(loading + "number_plate.png", numberPlate(), true) &&
                          png(room + "clock_strip.png", clockStrip(), true);
    if (!pictures) return false;

    if (!writeSounds(out) || !writeMusic(out) || !writeMovies(out) || !writeComics(out)) return false;

    BitmapFontRecipe blair;
    blair.fontFile = fontFolder + "DejaVuSerif-Bold.ttf";
    blair.pixelSize = 40;
    // The title font has 63 characters: space, digits and both cases of the Latin letters.
    blair.characters = join({{U' '}, range(U'0', U'9'), range(U'A', U'Z'), range(U'a', U'z')});
    blair.textureWidth = 512;
    blair.name = "Blair";
    BitmapFontRecipe main;
    main.fontFile = fontFolder + "DejaVuSans.ttf";
    main.pixelSize = 18;
    // 223 characters in all: printable ASCII, the Latin-1 letters without × (0xD7) and ÷ (0xF7),
    // and Cyrillic А..я plus Ё and ё.
    main.characters = join({range(0x20, 0x7E), range(0xC0, 0xD6), range(0xD8, 0xF6), range(0xF8, 0xFF), {0x401},
                            range(0x410, 0x44F), {0x451}});
    main.textureWidth = 512;
    main.name = "Main";
    // The notepad's hand: the main font's letters a size smaller, so a room's long list fits.
    BitmapFontRecipe note = main;
    note.pixelSize = 15;
    note.name = "Note";
    // The GUI is written before the three fonts, and then investigation and puzzles follow them in
    // one && chain.
    if (!generateGui(data, out)) return false;
    return writeBitmapFont(fonts, blair, written, error) && writeBitmapFont(fonts, main, written, error) &&
           writeBitmapFont(fonts, note, written, error) && generateInvestigation(data, out) &&
           generatePuzzles(data, out);
}

}  // namespace demogen
