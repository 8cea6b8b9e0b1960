// The demo's moving pictures and paper: the main menu's time-of-day videos, the splash screens, the
// Flash movie, the comic's pages and the sample investigation card.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "demogen.h"
#include "demogen_font.h"
#include "demogen_media.h"
#include "demogen_parts.h"

namespace demogen {

namespace {

constexpr double kPi = 3.14159265358979323846;

using theora::Planes;
using theora::Yuv;

uint8_t toByte(double v) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
}

// ---- the main menu's scenes ----

// 1024 × 768 clips of four frames at two frames a second: a sky gradient with a slow ripple, each in
// the colours of its time of day, over the dark houses of a street with some windows lit and its
// paving stones.
bool menuVideos(Output& out) {
    struct Scene {
        const char* name;
        Yuv top, horizon;
    };
    const Scene scenes[] = {
        {"main_menu_night", {30, 150, 120}, {10, 130, 125}},
        {"main_menu_morning", {170, 110, 160}, {90, 120, 140}},
        {"main_menu_day", {200, 150, 110}, {120, 120, 120}},
        {"main_menu_evening", {110, 100, 170}, {40, 120, 150}},
    };
    for (const Scene& s : scenes) {
        theora::Format f;
        f.frameWidth = f.pictureWidth = 1024;
        f.frameHeight = f.pictureHeight = 768;
        f.fpsNumerator = 2;
        f.quality = 10;
        const std::string path = out.root + "GameData/Video/" + s.name + ".ogv";
        // The roofs of a street along the horizon: (left edge, roof line) of each house in turn.
        static constexpr int kRoofs[][2] = {{0, 380},   {90, 350},  {170, 400}, {260, 330}, {330, 372},
                                            {430, 300}, {520, 390}, {600, 342}, {700, 410}, {770, 320},
                                            {860, 366}, {950, 396}, {1024, 0}};
        const bool ok = out.makeFolderOf(path) && writeTheora(path, f, 4, [&](int frame, Planes& p) {
            for (int y = 0; y < 768; ++y) {
                if (y >= 480) {  // the street below the horizon: paving stones darkening towards us
                    const int depth = y - 480;
                    const uint8_t shade = static_cast<uint8_t>(62 - depth * 40 / 288);
                    const int course = 6 + depth / 8;  // the rows of stones widen towards us
                    for (int x = 0; x < 1024; ++x) {
                        const bool joint = depth % course == 0 || (x + (depth / course) * 17) % (course * 3) == 0;
                        p.set(x, y, {static_cast<uint8_t>(joint ? shade / 2 : shade), 126, 132});
                    }
                    continue;
                }
                const float t = static_cast<float>(y) / 479.0f;
                const float ripple =
                    4.0f * std::sin((static_cast<float>(frame) + static_cast<float>(y) / 96.0f) * 1.5708f);
                const Yuv c{static_cast<uint8_t>(s.top.y + (s.horizon.y - s.top.y) * t + ripple),
                            static_cast<uint8_t>(s.top.u + (s.horizon.u - s.top.u) * t),
                            static_cast<uint8_t>(s.top.v + (s.horizon.v - s.top.v) * t)};
                for (int x = 0; x < 1024; ++x) {
                    int house = 0;
                    while (kRoofs[house + 1][0] <= x) ++house;
                    if (y < kRoofs[house][1]) {
                        p.set(x, y, c);
                        continue;
                    }
                    // A house front; every third window of a grid is lit.
                    const int wx = (x - kRoofs[house][0]) % 30, wy = (y - kRoofs[house][1]) % 36;
                    const bool window = wx >= 10 && wx < 20 && wy >= 14 && wy < 28 && y < 466;
                    const bool lit = window && ((x / 30 + y / 36 + house) % 3 == 0);
                    p.set(x, y, lit ? Yuv{190, 100, 160} : Yuv{static_cast<uint8_t>(window ? 30 : 18), 130, 126});
                }
            }
        }, out.error);
        if (!ok) return false;
        out.done(path);
    }
    return true;
}

// ---- splash screens ----

// The studio's sign: the name in gold on a dark plate.
bool splashPicture(Canvas& c, const std::string& fonts, std::string& error) {
    c.verticalGradient(0, 0, c.width(), c.height(), {14, 16, 34, 255}, {4, 4, 10, 255});
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    c.paint(0, 0, c.width(), c.height(), {200, 160, 80, 255}, [w, h](float px, float py) {
        return std::max(0.0f, coverRoundedBox(px, py, 8, 8, w - 16, h - 16, 14) -
                                  coverRoundedBox(px, py, 11, 11, w - 22, h - 22, 11));
    });
    FaceRenderer face;
    if (!face.open(fonts + "DejaVuSerif-Bold.ttf", 56, error)) return false;
    const std::u32string name = U"Ostrel Works";
    if (!drawText(c, face, name, (c.width() - textWidth(face, name)) / 2, 130, {226, 182, 92, 255}, error)) return false;
    FaceRenderer small;
    if (!small.open(fonts + "DejaVuSans.ttf", 20, error)) return false;
    const std::u32string line = U"presents";
    return drawText(c, small, line, (c.width() - textWidth(small, line)) / 2, 180, {200, 190, 170, 255}, error);
}

// A ring of light that opens on black: 512 × 256, eight frames at four a second.
bool splashVideo(const std::string& path, std::string& error) {
    theora::Format f;
    f.frameWidth = f.pictureWidth = 512;
    f.frameHeight = f.pictureHeight = 256;
    f.fpsNumerator = 4;
    f.quality = 20;
    return writeTheora(path, f, 8, [](int frame, Planes& p) {
        const double radius = 20.0 + 13.0 * frame;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 512; ++x) {
                const double d = std::fabs(std::hypot(x - 255.5, y - 127.5) - radius);
                const double glow = std::exp(-d * d / 60.0);
                p.set(x, y, {toByte(16 + 200 * glow), toByte(128 - 30 * glow), toByte(128 + 25 * glow)});
            }
        }
    }, error);
}

// ---- paper: comic pages and the card ----

// A frame of the comic: a picture box with a dark border.
void panel(Canvas& c, int x, int y, int w, int h, Rgba top, Rgba bottom) {
    c.fillRect(x - 4, y - 4, w + 8, h + 8, {20, 18, 16, 255});
    c.verticalGradient(x, y, w, h, top, bottom);
}

// A caption box with a line of text, its top left at (x, y).
bool caption(Canvas& c, FaceRenderer& face, const std::u32string& text, int x, int y, std::string& error) {
    const int w = textWidth(face, text) + 24;
    c.fillRect(x - 2, y - 2, w + 4, 40, {40, 30, 20, 255});
    c.fillRect(x, y, w, 36, {246, 232, 190, 255});
    return drawText(c, face, text, x + 12, y + 25, {40, 30, 20, 255}, error);
}

// The night street with a lit window and a figure in a coat.
void streetPanel(Canvas& c, int x0, int y0, int w, int h) {
    panel(c, x0, y0, w, h, {12, 18, 48, 255}, {60, 54, 100, 255});
    const float fx = static_cast<float>(x0), fy = static_cast<float>(y0);
    for (int i = 0; i < 5; ++i) {
        const int bx = x0 + i * w / 5, top = y0 + h / 3 + (i * 37) % 70;
        c.fillRect(bx, top, w / 5 - 6, y0 + h - top, {24, 22, 36, 255});
        c.fillRect(bx + 20, top + 30, 18, 24, i == 2 ? Rgba{250, 210, 110, 255} : Rgba{40, 38, 60, 255});
    }
    c.paint(x0, y0, x0 + w, y0 + h, {236, 232, 200, 255},
            [fx, fy, w](float px, float py) { return coverDisc(px, py, fx + w - 70.0f, fy + 60.0f, 26.0f); });
    // The figure: a hat, a coat.
    const float cx = fx + w * 0.4f, base = fy + h - 10.0f;
    c.paint(x0, y0, x0 + w, y0 + h, {8, 8, 12, 255}, [cx, base](float px, float py) {
        return std::max({coverRoundedBox(px, py, cx - 22, base - 120, 44, 120, 10),
                         coverDisc(px, py, cx, base - 136, 14.0f),
                         coverRoundedBox(px, py, cx - 26, base - 152, 52, 8, 3)});
    });
}

// A desk seen from above: a lamp's pool of light, a letter and a key.
void deskPanel(Canvas& c, int x0, int y0, int w, int h) {
    panel(c, x0, y0, w, h, {92, 58, 30, 255}, {60, 36, 18, 255});
    const float fx = static_cast<float>(x0), fy = static_cast<float>(y0);
    c.paint(x0, y0, x0 + w, y0 + h, {255, 220, 150, 120}, [fx, fy, w, h](float px, float py) {
        return coverDisc(px, py, fx + w * 0.5f, fy + h * 0.45f, std::min(w, h) * 0.4f);
    });
    c.fillRect(x0 + w / 4, y0 + h / 4, w / 3, h / 2, {240, 236, 220, 255});
    for (int i = 0; i < 6; ++i) c.fillRect(x0 + w / 4 + 14, y0 + h / 4 + 24 + i * 18, w / 3 - 28, 2, {120, 110, 100, 255});
    const float kx = fx + w * 0.72f, ky = fy + h * 0.6f;
    c.paint(x0, y0, x0 + w, y0 + h, {210, 170, 60, 255}, [kx, ky](float px, float py) {
        return std::max({coverRing(px, py, kx, ky, 8, 14), coverSegment(px, py, kx + 12, ky, kx + 60, ky, 4),
                         coverSegment(px, py, kx + 48, ky, kx + 48, ky + 12, 3),
                         coverSegment(px, py, kx + 58, ky, kx + 58, ky + 10, 3)});
    });
}

// A telephone on a wall, ringing.
void phonePanel(Canvas& c, int x0, int y0, int w, int h) {
    panel(c, x0, y0, w, h, {120, 110, 90, 255}, {80, 70, 56, 255});
    const float cx = x0 + w * 0.5f, cy = y0 + h * 0.5f;
    c.paint(x0, y0, x0 + w, y0 + h, {30, 24, 20, 255}, [cx, cy](float px, float py) {
        return std::max({coverRoundedBox(px, py, cx - 50, cy - 70, 100, 140, 12), coverDisc(px, py, cx, cy - 90, 14.0f)});
    });
    c.paint(x0, y0, x0 + w, y0 + h, {200, 190, 160, 255},
            [cx, cy](float px, float py) { return coverRing(px, py, cx, cy, 18, 30); });
    for (int i = 1; i <= 3; ++i) {
        const float r = 80.0f + 20.0f * i;
        c.paint(x0, y0, x0 + w, y0 + h, {250, 240, 200, 200}, [cx, cy, r](float px, float py) {
            return px > cx + 60 ? coverRing(px, py, cx, cy - 20, r - 2, r + 2) : 0.0f;
        });
    }
}

bool comicPage(Canvas& c, int page, const std::string& fonts, std::string& error) {
    c.fillRect(0, 0, c.width(), c.height(), {226, 214, 186, 255});
    FaceRenderer face;
    if (!face.open(fonts + "DejaVuSerif-Bold.ttf", 20, error)) return false;
    if (page == 1) {
        streetPanel(c, 40, 40, 944, 380);
        deskPanel(c, 40, 460, 460, 268);
        phonePanel(c, 524, 460, 460, 268);
        return caption(c, face, U"Night fell over the town, and the Study stood locked.", 60, 60, error) &&
               caption(c, face, U"A letter on the desk...", 60, 480, error) &&
               caption(c, face, U"...and a call from Quenna.", 544, 480, error);
    }
    deskPanel(c, 40, 40, 600, 420);
    streetPanel(c, 664, 40, 320, 420);
    phonePanel(c, 40, 500, 944, 228);
    return caption(c, face, U"The key to the Hall must be near.", 60, 60, error) &&
           caption(c, face, U"Who is watching?", 684, 400, error) &&
           caption(c, face, U"Find what was hidden, Detective.", 60, 520, error);
}

}  // namespace

bool writeMovies(Output& out) {
    if (!menuVideos(out)) return false;

    const std::string splash = out.root + "SplashScr/";
    Canvas sign(512, 256);
    const std::string picture = splash + "splash_logo.png";
    const std::string video = splash + "splash_intro.ogv";
    if (!out.makeFolderOf(picture) || !splashPicture(sign, out.fontFolder, out.error) ||
        !writePng(picture, sign, false, out.error) || !out.done(picture) || !splashVideo(video, out.error) ||
        !out.done(video)) {
        return false;
    }

    // Two seconds: 24 frames at 12 a second, the size of the window.
    const std::string movie = out.root + "GameData/Language/English/Flash/intro.swf";
    return out.makeFolderOf(movie) && writeBytes(movie, encodeSwfHeaderOnly(1024, 768, 12, 24), out.error) &&
           out.done(movie);
}

bool writeComics(Output& out) {
    const std::string comics = out.root + "GameData/Language/English/Comics/";
    for (int page = 1; page <= 2; ++page) {
        Canvas c(1024, 768);
        const std::string path = comics + "demo_p" + std::to_string(page) + ".jpg";
        if (!out.makeFolderOf(path) || !comicPage(c, page, out.fontFolder, out.error) ||
            !writeJpeg(path, c, 85, out.error)) {
            return false;
        }
        out.done(path);
    }
    return true;
}

}  // namespace demogen
