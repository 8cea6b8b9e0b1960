// Writes the main menu's four time-of-day videos of the demo: 1024 x 768 Ogg Theora clips of four
// frames at two frames a second, a sky gradient over a dark ground with a slow ripple, each in the
// colours of its time of day. The output is fixed by these parameters.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "../../tests/support/theora_fixture.h"

using theora_fixture::Yuv;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder of the videos, with its separator>\n", argv[0]);
        return 2;
    }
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
        theora_fixture::Format f;
        f.frameWidth = f.pictureWidth = 1024;
        f.frameHeight = f.pictureHeight = 768;
        f.fpsNumerator = 2;
        f.quality = 10;
        const theora_fixture::Clip clip = theora_fixture::encode(f, 4, [&](int frame, theora_fixture::Planes& p) {
            for (int y = 0; y < 768; ++y) {
                if (y >= 480) {  // the dark ground below the horizon
                    for (int x = 0; x < 1024; ++x) p.set(x, y, {22, 128, 130});
                    continue;
                }
                const float t = static_cast<float>(y) / 479.0f;
                const float ripple = 4.0f * std::sin((static_cast<float>(frame) + static_cast<float>(y) / 96.0f) * 1.5708f);
                const Yuv c{static_cast<uint8_t>(s.top.y + (s.horizon.y - s.top.y) * t + ripple),
                            static_cast<uint8_t>(s.top.u + (s.horizon.u - s.top.u) * t),
                            static_cast<uint8_t>(s.top.v + (s.horizon.v - s.top.v) * t)};
                for (int x = 0; x < 1024; ++x) p.set(x, y, c);
            }
        });
        const std::string path = std::string(argv[1]) + s.name + ".ogv";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(clip.ogg.data()), static_cast<std::streamsize>(clip.ogg.size()));
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}
