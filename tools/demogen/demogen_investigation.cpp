/*
 * Draws the demo's room, close-up, map, card and conversation pictures from simple shapes and
 * letters name plates with a font. It also writes a card picture and a few synthesised tones into
 * the game data folder. pictures() only lists where each picture goes together with a function
 * that draws it. generateInvestigation draws and saves those one by one, then the plates, the card
 * and the sounds, and stops at the first step that fails. writeTone builds a whole WAV in memory
 * before writing it in one go.
 */
#include "demogen_investigation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "demogen.h"
#include "demogen_canvas.h"
#include "demogen_font.h"

namespace demogen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A room's backdrop: a wall from one colour to another, a skirting board, a floor and a row of
// panels in a lighter tone.
Canvas backdrop(int w, int h, Rgba top, Rgba bottom, Rgba floor) {
    Canvas c(w, h);
    // The floor takes the bottom quarter: for a height of 768 it starts at row 576, and the
    // skirting is the 6 rows just above it.
    const int floorY = h * 3 / 4;
    c.verticalGradient(0, 0, w, floorY, top, bottom);
    c.verticalGradient(0, floorY, w, h - floorY, floor, darker(floor, 0.6f));
    c.fillRect(0, floorY - 6, w, 6, darker(floor, 0.5f));
    const Rgba panel = mix(top, {255, 255, 255, 255}, 0.12f);
    // Panels are 90 wide every 130 pixels and drawn only while they fit; for a width of 845 they
    // start at 30, 160, 290, 420, 550 and 680.
    for (int x = 30; x + 90 < w; x += 130) {
        c.paint(x, 40, x + 90, floorY - 40, panel, [x, floorY](float px, float py) {
            // The outer box minus one inset by 3 leaves a 3-pixel frame with the wall showing
            // through. The max keeps the difference from going negative.
            return std::max(0.0f, coverRoundedBox(px, py, x, 40, 90, floorY - 80, 6) -
                                      coverRoundedBox(px, py, x + 3, 43, 84, floorY - 86, 4));
        });
    }
    return c;
}

// A thing with a dark rim: a rounded box filling the picture.
Canvas thing(int w, int h, Rgba colour, float radius) { return rimmedBox(w, h, colour, radius, 3); }

// A round thing: coins, cups seen from above, switches.
Canvas roundThing(int size, Rgba colour) {
    Canvas c(size, size);
    const float r = size * 0.5f;
    // Three layers: a dark disc, the colour 3 pixels inside it, which leaves a rim, and a small
    // light spot centred at 0.7 of the radius on both axes, up and left of the middle.
    c.paint(0, 0, size, size, darker(colour, 0.55f), [=](float px, float py) { return coverDisc(px, py, r, r, r - 0.5f); });
    c.paint(0, 0, size, size, colour, [=](float px, float py) { return coverDisc(px, py, r, r, r - 3.5f); });
    c.paint(0, 0, size, size, mix(colour, {255, 255, 255, 255}, 0.5f),
            [=](float px, float py) { return coverDisc(px, py, r * 0.7f, r * 0.7f, r * 0.18f); });
    return c;
}

// A door with panels and a knob.
Canvas door(int w, int h, Rgba wood) {
    Canvas c = thing(w, h, wood, 6);
    const Rgba inset = darker(wood, 0.8f);
    // For h 260 the two recessed panels span rows 14 to 119 and 134 to 243.
    c.fillRect(12, 14, w - 24, h / 2 - 24, inset);
    c.fillRect(12, h / 2 + 4, w - 24, h / 2 - 20, inset);
    const float kx = w - 16.0f, ky = h * 0.55f;
    c.paint(0, 0, w, h, {230, 190, 90, 255}, [=](float px, float py) { return coverDisc(px, py, kx, ky, 5); });
    return c;
}

// A key: a ring and a toothed shaft.
Canvas key(Rgba metal) {
    Canvas c(72, 32);
    c.paint(0, 0, 72, 32, metal, [](float px, float py) {
        // The max of four shapes: the bow's ring, the shaft from x 25 to 66, and two teeth hanging
        // below it at x 50 and 58.
        return std::max({coverRing(px, py, 14, 16, 6, 11), coverSegment(px, py, 25, 16, 66, 16, 3),
                         coverSegment(px, py, 58, 16, 58, 25, 2.5f), coverSegment(px, py, 50, 16, 50, 23, 2.5f)});
    });
    return c;
}

// A feather: a curved vane along a quill.
Canvas feather(Rgba colour) {
    Canvas c(40, 90);
    c.paint(0, 0, 40, 90, colour, [](float px, float py) {
        const float t = py / 90.0f;
        // Both the vane's centre and its half width follow sin(pi t), so the vane has no width at
        // top and bottom. Half way down it is widest, 12 to each side, and bowed 8 pixels right.
        const float centre = 20 + 8 * std::sin(static_cast<float>(t * kPi));
        const float half = 12 * std::sin(static_cast<float>(t * kPi));
        // Half width minus the distance from the centre, plus 0.5, clamped, gives full coverage
        // inside and a one-pixel soft edge.
        return std::clamp(half - std::fabs(px - centre) + 0.5f, 0.0f, 1.0f);
    });
    // The quill, a thin line over the vane from bottom left to top right.
    c.paint(0, 0, 40, 90, darker(colour, 0.5f), [](float px, float py) { return coverSegment(px, py, 14, 88, 28, 4, 1); });
    return c;
}

// A cup seen from the side, with a handle.
Canvas cup(Rgba colour) {
    Canvas c(64, 56);
    c.paint(0, 0, 64, 56, colour, [](float px, float py) {
        // The body and the handle's ring on its right are merged with max; the dark band over the
        // top reads as the opening.
        return std::max(coverRoundedBox(px, py, 4, 6, 42, 46, 10), coverRing(px, py, 48, 26, 6, 11));
    });
    c.paint(0, 0, 64, 56, darker(colour, 0.45f), [](float px, float py) { return coverRoundedBox(px, py, 8, 6, 34, 6, 3); });
    return c;
}

// A portrait: head and shoulders on a tinted ground, larger when the personage speaks.
Canvas portrait(int w, int h, Rgba ground, Rgba coat, Rgba hair, bool speaking) {
    Canvas c(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // A silent personage's ground is darkened to 0.7; the size is whatever the caller passes.
    c.paint(0, 0, w, h, speaking ? ground : darker(ground, 0.7f),
            [=](float px, float py) { return coverRoundedBox(px, py, 0, 0, fw, fh, 12); });
    const Rgba skin{232, 196, 160, 255};
    // The coat disc is centred below the bottom edge, at 1.05 h, so only its top shows, as
    // shoulders.
    c.paint(0, 0, w, h, coat, [=](float px, float py) { return coverDisc(px, py, fw / 2, fh * 1.05f, fw * 0.42f); });
    c.paint(0, 0, w, h, skin, [=](float px, float py) { return coverDisc(px, py, fw / 2, fh * 0.42f, fw * 0.2f); });
    c.paint(0, 0, w, h, hair, [=](float px, float py) {
        // Subtracting 1 below the disc's centre row cuts the hair to its upper half, a cap over
        // the head; the max keeps coverage from going negative.
        return std::max(0.0f, coverDisc(px, py, fw / 2, fh * 0.36f, fw * 0.22f) - (py > fh * 0.36f ? 1.0f : 0.0f));
    });
    return c;
}

// A name plate: a rounded bar in the personage's colour with the name lettered on it.
bool plate(Canvas& c, Rgba colour, FaceRenderer& face, const std::string& name, std::string& error) {
    // Replaces whatever canvas the caller passed with a 180 x 36 plate.
    c = thing(180, 36, colour, 10);
    // Each byte of the name becomes one code point, which keeps ASCII names as they are.
    const std::u32string words(name.begin(), name.end());
    // Centres the text between ascender and descender: height 36, ascender 19 and descender 5 put
    // the baseline at (36 + 14) / 2 = 25.
    const int baseline = (c.height() + face.ascender() - face.descender()) / 2;
    return drawText(c, face, words, (c.width() - textWidth(face, words)) / 2, baseline, {250, 240, 220, 255}, error);
}

// The map: land, water, roads between two places.
Canvas mapPicture(int w, int h) {
    Canvas c(w, h);
    c.verticalGradient(0, 0, w, h, {206, 190, 150, 255}, {180, 160, 118, 255});
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    c.paint(0, 0, w, h, {110, 150, 180, 255}, [=](float px, float py) {
        // The water is a disc centred near the bottom right corner, so only part of it shows.
        return coverDisc(px, py, fw * 0.85f, fh * 0.85f, fh * 0.35f);
    });
    c.paint(0, 0, w, h, {120, 90, 60, 255}, [](float px, float py) {
        // The road's two joined segments are in fixed pixels and are not scaled with w and h.
        return std::max(coverSegment(px, py, 200, 260, 420, 380, 4), coverSegment(px, py, 420, 380, 600, 300, 4));
    });
    return c;
}

// One entry of the list: where to save, the file name and how to draw it. draw runs only when
// generateInvestigation saves the picture, and alpha is handed with it to out.png.
struct Picture {
    const char* folder;  // below "GameData/"
    std::string name;
    std::function<Canvas()> draw;
    bool alpha;
};

// Hestry-Vane's vase, book and the empty place either stands on.
Canvas vase() { return thing(50, 90, {60, 100, 160, 255}, 20); }
Canvas book() { return thing(70, 24, {120, 30, 30, 255}, 3); }
Canvas spot() { return thing(80, 30, {50, 40, 36, 120}, 8); }

// A thing standing on its place: the place at the foot of the picture, `spotTop` down, the thing
// over it at (x, 0), so that its foot rests on the place.
Canvas onSpot(const Canvas& item, int x, int spotTop) {
    const Canvas place = spot();
    // As wide as the place and tall enough for both. For the vase (50 x 90) on a spot 30 high from
    // row 80 it is max(110, 90) = 110 rows, so the vase's last 10 rows overlap the spot.
    Canvas c(place.width(), std::max(spotTop + place.height(), item.height()));
    c.copyFrom(place, 0, spotTop);
    // The item is blended after the place is copied in, so it lies over the place.
    for (int y = 0; y < item.height(); ++y) {
        for (int xx = 0; xx < item.width(); ++xx) c.blend(x + xx, y, item.get(xx, y));
    }
    return c;
}

const Rgba kWood{130, 84, 46, 255}, kBrass{212, 170, 70, 255}, kPaper{238, 230, 206, 255};
const Rgba kDetectiveCoat{70, 76, 96, 255}, kQuennaCoat{128, 40, 60, 255};

std::vector<Picture> pictures() {
    const char* study = "_Locations/Rooms/Study/Images/";
    const char* hall = "_Locations/Rooms/Hall/Images/";
    const char* hestry = "_Locations/Rooms/Hestry-Vane/Images/";
    const char* desk = "_Locations/CloseUps/DeskCU/Images/";
    const char* shelf = "_Locations/CloseUps/ShelfCU/Images/";
    const char* box = "_Locations/InvDockets/EvidenceBox/Images/";
    const char* map = "_Locations/Global/GlobalMap/Images/";
    const char* cards = "_Locations/Global/InvCards/Images/";
    const char* phone = "Images/PhoneRings/";
    const char* npc = "Images/NpcDialogs/";
    const char* common = "Images/";
    std::vector<Picture> out = {
        {study, "background", [] { return backdrop(845, 768, {70, 50, 40, 255}, {110, 80, 60, 255}, {90, 60, 40, 255}); }, false},
        {study, "hall_door", [] { return door(110, 260, kWood); }, true},
        {study, "desk", [] { return thing(240, 110, darker(kWood, 0.8f), 8); }, true},
        {study, "drawer", [] { return thing(90, 40, kWood, 4); }, true},
        {study, "letter", [] { return thing(60, 40, kPaper, 2); }, true},
        {study, "key", [] { return key(kBrass); }, true},
        {study, "bell", [] { return roundThing(48, kBrass); }, true},
        {study, "title_plate", [] { return thing(300, 30, {40, 30, 24, 200}, 8); }, true},
        {study, "ledger", [] { return thing(70, 50, {60, 90, 70, 255}, 4); }, true},
        {hall, "background", [] { return backdrop(845, 768, {40, 52, 70, 255}, {70, 84, 100, 255}, {80, 70, 60, 255}); }, false},
        {hall, "feather", [] { return feather({236, 236, 240, 255}); }, true},
        {hall, "pipe", [] { return thing(80, 26, {90, 50, 30, 255}, 10); }, true},
        {hall, "glove", [] { return thing(44, 60, {150, 40, 40, 255}, 14); }, true},
        {hall, "umbrella", [] { return thing(24, 120, {30, 30, 36, 255}, 10); }, true},
        {hall, "spectacles", [] { return roundThing(30, {200, 220, 230, 255}); }, true},
        {hall, "coin", [] { return roundThing(26, {220, 190, 80, 255}); }, true},
        {hall, "photo", [] { return thing(70, 54, {200, 200, 190, 255}, 3); }, true},
        {hall, "shelf", [] { return thing(200, 140, kWood, 6); }, true},
        {hall, "study_door", [] { return door(110, 260, darker(kWood, 0.9f)); }, true},
        {hall, "fire_strip", [] {
             // Four frames of 48 x 64 side by side, each a flame from y 56 up to a tip that
             // alternates between y 12 and 16.
             Canvas c(4 * 48, 64);
             for (int f = 0; f < 4; ++f) {
                 const float cx = f * 48 + 24.0f, top = 12.0f + 4 * (f % 2);
                 c.paint(f * 48, 0, f * 48 + 48, 64, {250, 140, 30, 255}, [=](float px, float py) {
                     // The tip leans by (f - 1.5) * 2, that is -3, -1, 1 and 3 pixels, and 12 - 2
                     // (f % 3) makes the frames 12, 10, 8 and 12 thick. A thinner yellow core is
                     // painted over each.
                     return coverSegment(px, py, cx, 56, cx + (f - 1.5f) * 2, top, 12 - 2.0f * (f % 3));
                 });
                 c.paint(f * 48, 0, f * 48 + 48, 64, {255, 230, 120, 255},
                         [=](float px, float py) { return coverSegment(px, py, cx, 56, cx, top + 16, 5); });
             }
             return c;
         }, true},
        {hall, "notice_back", [] { return thing(220, 80, kPaper, 4); }, true},
        {hestry, "background", [] { return backdrop(845, 768, {60, 70, 50, 255}, {96, 110, 80, 255}, {70, 60, 50, 255}); }, false},
        {hestry, "vase", [] { return vase(); }, true},
        {hestry, "book", [] { return book(); }, true},
        {hestry, "spot", [] { return spot(); }, true},
        {hestry, "vase_placed", [] { return onSpot(vase(), 15, 80); }, true},
        {hestry, "book_placed", [] { return onSpot(book(), 5, 10); }, true},
        {hestry, "title_plate", [] { return thing(300, 30, {30, 40, 24, 200}, 8); }, true},
        {hestry, "portrait", [] { return portrait(140, 180, {90, 70, 50, 255}, {40, 60, 40, 255}, {60, 40, 20, 255}, true); }, true},
        {desk, "background", [] { return backdrop(480, 360, {100, 72, 48, 255}, {120, 88, 60, 255}, {80, 56, 36, 255}); }, false},
        {desk, "switch", [] { return roundThing(40, {180, 60, 50, 255}); }, true},
        {desk, "display_back", [] { return thing(200, 40, {20, 30, 24, 255}, 4); }, true},
        {desk, "lens", [] { return roundThing(44, {170, 210, 230, 255}); }, true},
        {shelf, "background", [] { return backdrop(600, 450, {80, 60, 44, 255}, {104, 80, 60, 255}, {70, 50, 36, 255}); }, false},
        {shelf, "cup", [] { return cup({236, 232, 220, 255}); }, true},
        {shelf, "mug", [] { return cup({70, 110, 150, 255}); }, true},
        {shelf, "mug_full", [] { return cup({110, 70, 40, 255}); }, true},
        {box, "background", [] { return backdrop(845, 768, {50, 44, 40, 255}, {70, 60, 52, 255}, {60, 50, 44, 255}); }, false},
        {box, "letter", [] { return thing(120, 80, kPaper, 2); }, true},
        {box, "photo", [] { return thing(120, 92, {200, 200, 190, 255}, 3); }, true},
        {map, "background", [] { return mapPicture(845, 768); }, false},
        {map, "loc_study", [] { return roundThing(56, {170, 60, 50, 255}); }, true},
        {map, "loc_hestry", [] { return roundThing(56, {60, 120, 60, 255}); }, true},
        {map, "map_overlay", [] { return thing(845, 60, {60, 44, 30, 160}, 0); }, true},
        {map, "back", [] { return thing(100, 40, {80, 60, 40, 255}, 10); }, true},
        {cards, "background", [] { return backdrop(845, 768, {40, 40, 56, 255}, {60, 60, 80, 255}, {50, 44, 40, 255}); }, false},
        {cards, "ico_ledger", [] { return thing(90, 64, {60, 90, 70, 255}, 4); }, true},
        {cards, "page_tab", [] { return thing(120, 40, kPaper, 8); }, true},
        {cards, "page_close", [] { return roundThing(32, {160, 50, 40, 255}); }, true},
        {cards, "page_opened", [] { return thing(600, 420, {226, 214, 186, 255}, 10); }, true},
        {common, "Detective_icon", [] { return portrait(48, 48, {60, 70, 90, 255}, kDetectiveCoat, {50, 40, 30, 255}, true); }, true},
        {common, "Quenna_icon", [] { return portrait(48, 48, {120, 70, 80, 255}, kQuennaCoat, {180, 120, 50, 255}, true); }, true},
        {common, "Quenna_npc", [] { return portrait(160, 200, {120, 70, 80, 255}, kQuennaCoat, {180, 120, 50, 255}, true); }, true},
    };
    // The portraits and name plates of the phone call and the conversation.
    struct Who {
        const char* name;
        Rgba ground, coat, hair;
    };
    const Who people[2] = {{"Detective", {60, 70, 90, 255}, kDetectiveCoat, {50, 40, 30, 255}},
                           {"Quenna", {120, 70, 80, 255}, kQuennaCoat, {180, 120, 50, 255}}};
    for (const Who& p : people) {
        // Each personage gets four phone pictures named like Detective_left_0. Both sides are
        // drawn alike, and speaking picks 220 x 280 over 140 x 180.
        for (const char* side : {"left", "right"}) {
            for (int speaking = 0; speaking < 2; ++speaking) {
                const int w = speaking ? 220 : 140, h = speaking ? 280 : 180;
                // The lambda captures by value because it runs after pictures() has returned, when
                // people, w, h and speaking are gone.
                out.push_back({phone, std::string(p.name) + "_" + side + "_" + std::to_string(speaking), [=] { return portrait(w, h, p.ground, p.coat, p.hair, speaking != 0); }, true});
            }
        }
        const std::string name = p.name;
        // Two conversation pictures per personage, 120 x 150 and 90 x 110, both drawn as speaking.
        out.push_back({npc, name, [=] { return portrait(120, 150, p.ground, p.coat, p.hair, true); }, true});
        out.push_back({npc, name + "_dialog", [=] { return portrait(90, 110, p.ground, p.coat, p.hair, true); }, true});
    }
    return out;
}

}  // namespace

// A mono 16-bit WAV of a tone with a decay, 22050 samples a second.
bool writeTone(const std::string& path, double seconds, double freq, double wobble, std::string& error) {
    constexpr uint32_t kRate = 22050;
    // The sample count truncates: 0.15 s gives 3307 samples, 6614 bytes of data.
    const uint32_t count = static_cast<uint32_t>(seconds * kRate);
    std::vector<uint8_t> bytes;
    const auto put32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const auto put16 = [&bytes](uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto tag = [&bytes](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size counts everything after these 8 bytes: the WAVE tag (4), the format chunk (24)
    // and the data header (8), 36 in all, plus the samples.
    put32(36 + count * 2);
    tag("WAVE");
    tag("fmt ");
    // A 16-byte PCM format block follows. Its fields are format 1, one channel, the rate, bytes a
    // second (rate x 2), 2 bytes a frame and 16 bits a sample, all little-endian through put16 and
    // put32.
    put32(16);
    put16(1);
    put16(1);
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(count * 2);
    for (uint32_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A 10 ms fade in and a 50 ms fade out: at t = 5 ms the envelope is 0.5, and it falls
        // towards 0 at the end.
        const double envelope = std::min(1.0, t / 0.01) * std::min(1.0, (seconds - t) / 0.05);
        // A 6 Hz vibrato, with wobble as a fraction of the frequency: the bell's 1560 with 0.02
        // swings between 1528.8 and 1591.2.
        const double f = freq * (1.0 + wobble * std::sin(2 * kPi * 6 * t));
        // Scaled to half of full range, so peaks stay near 16384 and the cast to int16_t cannot
        // overflow.
        const long s = std::lround(std::sin(2 * kPi * f * t) * envelope * 0.5 * 32767);
        put16(static_cast<uint16_t>(static_cast<int16_t>(s)));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path;
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even when the write fell short; either failure gives the same message.
    if (std::fclose(file) != 0 || !ok) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool generateInvestigation(const std::string& data, Output& out) {
    // Each picture is drawn just before it is saved, and the first failed save stops the run.
    for (const Picture& p : pictures()) {
        if (!out.png(data + p.folder + p.name + ".png", p.draw(), p.alpha)) return false;
    }
    // The name plates of the phone call and the conversation.
    FaceRenderer face;
    if (!face.open(out.fontFolder + "DejaVuSerif-Bold.ttf", 20, out.error)) return false;
    // Each pair gives the name, as a const char*, and the coat colour that tints its plate.
    for (const auto& [name, coat] : {std::pair{"Detective", kDetectiveCoat}, std::pair{"Quenna", kQuennaCoat}}) {
        // A placeholder that plate replaces with the finished plate.
        Canvas c(1, 1);
        if (!plate(c, coat, face, name, out.error)) return false;
        for (const char* folder : {"Images/PhoneRings/", "Images/NpcDialogs/"}) {
            // The same plate is saved in both folders as the name followed by _name.png.
            if (!out.png(data + folder + name + "_name.png", c, true)) return false;
        }
    }
    // The card's full picture, a JNG file as the board loads it.
    const std::string cardFolder = data + "_Locations/Global/InvCards/Images/InvCards/";
    Canvas card = thing(480, 340, {226, 214, 186, 255}, 12);
    for (int i = 0; i < 8; ++i) card.fillRect(40, 50 + 32 * i, 400, 2, {150, 130, 100, 255});
    const std::string cardPath = cardFolder + "Ledger.jng";
    // Written with writeJng and not out.png, so the folder is made first and out.done is called
    // only after a successful write.
    if (!out.makeFolderOf(cardPath) || !writeJng(cardPath, card, 88, out.error) || !out.done(cardPath)) return false;

    struct Sound {
        const char* folder;
        const char* name;
        double seconds, freq, wobble;
    };
    const Sound sounds[] = {
        {"_Locations/CloseUps/ShelfCU/Sounds/", "pour", 1.0, 300, 0.2},
        {"_Locations/Global/GlobalMap/Sounds/", "cursor_hover_icon", 0.15, 1200, 0.0},
        {"_Locations/Rooms/Study/Sounds/", "bell_ring", 0.6, 1560, 0.02},
        {"_Locations/Rooms/Hestry-Vane/Sounds/", "put_down", 0.25, 220, 0.0},
    };
    // Each tone goes to folder + name + .wav with its folder made first, and the first failure
    // stops the run.
    for (const Sound& s : sounds) {
        const std::string path = data + s.folder + s.name + ".wav";
        if (!out.makeFolderOf(path) || !writeTone(path, s.seconds, s.freq, s.wobble, out.error) || !out.done(path)) {
            return false;
        }
    }
    return true;
}

}  // namespace demogen
