// Walking and standing figures for the rooms where personages walk over the floor.
//
// A room generator calls writeWalkerFigures once per figure:
//
//     FigureSet pers;
//     ok = ok && writeWalkerFigures(out, roomFolder, "pers", "PERS", FigureLook{}, 16, 100, 200, pers);
//
// It writes one picture, roomFolder + "Images/<name>_figure.png": one row of frames per pose, and
// gives back the texts the room's files need, which the generator adds to its own:
// - pers.animations: one section per pose for the room's "animations.ini",
// - pers.objects: one "Class=animation" object per pose (at x, y) for the language "objects.ini",
// - pers.items: one hidden item per pose ("Object=<object>", "Visible=0") for "items_ext.ini",
// - pers.itemList: the item names in the order of the walker's animation indices, comma separated,
//   for the room's settings key that lists a walker's animations.
// poses is 16 (walking up, right, down, left; standing the same four ways; walking up-right,
// down-right, down-left, up-left; standing those four ways) or 8 (the first eight: a walker that
// turns in four directions). Object and animation names are "<name>_<pose>", items
// "<ITEMPREFIX>_<POSE>", e.g. "pers_walk_up" and "PERS_WALK_UP".

#include <algorithm>
#include <cmath>
#include <string>

#include "demogen_parts.h"

namespace demogen {

namespace {

constexpr const char* kPoseNames[16] = {
    "walk_up",        "walk_right",      "walk_down",      "walk_left",     "stand_up",       "stand_right",
    "stand_down",     "stand_left",      "walk_upright",   "walk_downright", "walk_downleft", "walk_upleft",
    "stand_upright",  "stand_downright", "stand_downleft", "stand_upleft",
};

// The facing of each pose as a screen direction (y down).
constexpr float kFacing[16][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0},
                                  {0.7071f, -0.7071f}, {0.7071f, 0.7071f}, {-0.7071f, 0.7071f}, {-0.7071f, -0.7071f},
                                  {0.7071f, -0.7071f}, {0.7071f, 0.7071f}, {-0.7071f, 0.7071f}, {-0.7071f, -0.7071f}};

constexpr int kFrames = 4;  // columns of the sheet: walking uses all, standing the first two

bool isWalking(int pose) { return (pose & 4) == 0; }

std::string upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// One frame of a figure into the sheet's cell at (x0, y0): a shadow, two legs swinging with the
// step phase, a body, two arms, a head with the face (or the hair) turned the way it faces.
void drawFigure(Canvas& c, int x0, int y0, const FigureLook& look, float fx, float fy, bool walking, int frame) {
    const float w = static_cast<float>(look.width), h = static_cast<float>(look.height);
    const float cx = x0 + w * 0.5f, top = static_cast<float>(y0);
    const float phase = walking ? std::sin(static_cast<float>(frame) * 3.14159265f * 0.5f) : 0.0f;
    const float breathe = walking ? 0.0f : static_cast<float>(frame % 2);
    const float hipY = top + h * 0.62f, footY = top + h - 3.0f;
    const float bodyW = w * 0.56f;
    // A side view swings the feet forward and back; a view from the front or back lifts them.
    const float side = std::fabs(fx), swing = phase * w * 0.22f * side, lift = phase * 3.0f * (1.0f - side);
    const int x1 = x0 + look.width, y1 = y0 + look.height;
    c.paint(x0, y0, x1, y1, {0, 0, 0, 70}, [=](float px, float py) {
        return coverRoundedBox(px, py, cx - w * 0.36f, footY - 2.0f, w * 0.72f, 5.0f, 2.5f);
    });
    const Rgba legs = look.legs;
    c.paint(x0, y0, x1, y1, legs, [=](float px, float py) {
        return std::max(coverSegment(px, py, cx - w * 0.12f, hipY, cx - w * 0.12f + swing, footY - lift, 2.6f),
                        coverSegment(px, py, cx + w * 0.12f, hipY, cx + w * 0.12f - swing, footY + lift - 3.0f * (1.0f - side) * std::fabs(phase), 2.6f));
    });
    c.paint(x0, y0, x1, y1, look.body, [=](float px, float py) {
        return coverRoundedBox(px, py, cx - bodyW * 0.5f, top + h * 0.30f - breathe, bodyW, h * 0.38f + breathe, 4.0f);
    });
    const Rgba arms = darker(look.body, 0.8f);
    c.paint(x0, y0, x1, y1, arms, [=](float px, float py) {
        const float sy = top + h * 0.34f, hy = top + h * 0.58f;
        return std::max(coverSegment(px, py, cx - bodyW * 0.5f, sy, cx - bodyW * 0.5f - swing * 0.6f - 1.0f, hy, 2.0f),
                        coverSegment(px, py, cx + bodyW * 0.5f, sy, cx + bodyW * 0.5f + swing * 0.6f + 1.0f, hy, 2.0f));
    });
    const float headR = w * 0.22f, headY = top + h * 0.18f - breathe * 0.5f;
    c.paint(x0, y0, x1, y1, look.head, [=](float px, float py) { return coverDisc(px, py, cx, headY, headR); });
    // Hair over the back of the head: all of it seen from behind, a cap seen from the front.
    c.paint(x0, y0, x1, y1, look.hair, [=](float px, float py) {
        return coverDisc(px, py, cx - fx * headR * 0.45f, headY - headR * 0.25f - fy * headR * 0.45f, headR * 0.85f) *
               (py < headY + (fy < -0.5f ? headR : 0.0f) ? 1.0f : 0.0f);
    });
    if (fy > -0.9f) {
        // Eyes on the side the figure faces (none seen from straight behind).
        const float ex = cx + fx * headR * 0.5f, ey = headY + headR * 0.1f;
        const float gap = headR * 0.45f * (1.0f - std::fabs(fx) * 0.7f);
        c.paint(x0, y0, x1, y1, {20, 20, 28, 255}, [=](float px, float py) {
            return std::max(coverDisc(px, py, ex - gap, ey, 1.3f), coverDisc(px, py, ex + gap, ey, 1.3f));
        });
    }
}

}  // namespace

bool writeWalkerFigures(Output& out, const std::string& roomFolder, const std::string& name, const std::string& itemPrefix,
                        const FigureLook& look, int poses, int x, int y, FigureSet& set) {
    if (poses != 8 && poses != 16) {
        out.error = "writeWalkerFigures: poses must be 8 or 16";
        return false;
    }
    Canvas sheet(look.width * kFrames, look.height * poses);
    for (int pose = 0; pose < poses; ++pose) {
        const bool walking = isWalking(pose);
        for (int f = 0; f < (walking ? kFrames : 2); ++f) {
            drawFigure(sheet, f * look.width, pose * look.height, look, kFacing[pose][0], kFacing[pose][1], walking, f);
        }
    }
    const std::string texture = name + "_figure";
    if (!out.png(roomFolder + "Images/" + texture + ".png", sheet, true)) return false;

    set = FigureSet{};
    for (int pose = 0; pose < poses; ++pose) {
        const bool walking = isWalking(pose);
        const std::string object = name + "_" + kPoseNames[pose];
        const std::string item = itemPrefix + "_" + upper(kPoseNames[pose]);
        set.animations += "[" + object + "]\nTextureName=" + texture + "\nRectFirstSprite=0 " +
                          std::to_string(pose * look.height) + " " + std::to_string(look.width) + " " +
                          std::to_string(look.height) + "\nFramesCount=" + std::to_string(walking ? kFrames : 2) +
                          "\nAnimSpeed=" + (walking ? "0.14" : "0.6") + "\nAnimMode=1\n\n";
        set.objects += "[" + object + "]\nClass=animation\nX=" + std::to_string(x) + "\nY=" + std::to_string(y) + "\n\n";
        set.items += "[" + item + "]\nObject=" + object + "\nVisible=0\n\n";
        set.itemList += (pose == 0 ? "" : ", ") + item;
    }
    return true;
}

}  // namespace demogen
