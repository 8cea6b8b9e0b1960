// The credits script: the input is "credits.ini", read from memory with the pictures of the test
// folder and a font in "Fonts/f.ini"; the scene then runs and draws for up to 300 frames, starts
// again and runs a few frames more.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Credits/UCServer.h"
#include "a_resmanager.h"
#include "fuzz_support.h"

namespace {

struct World {
    World() {
        fuzz::init();
        fuzz::initGraphics();
        fuzz::pictures();
        hub = std::make_unique<CResManager>();
        fuzz::putFile("Fonts/f.ini",
                      "[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = g.png\n[Charlist]\n41 = 0 0 8 10 0 0\n");
        fuzz::putFile("Texts/credits.txt", "a \"A\"\nb \"AA\"\n");
        fuzz::clearLog();
    }
    std::unique_ptr<CResManager> hub;
};

}  // namespace

int fuzz::testOne(const uint8_t* data, size_t size) {
    static World world;
    fuzz::clearLog();
    UCServer scene(reinterpret_cast<const char*>(data), size, "credits.ini", &fuzz::pictures());
    bool ended = false;
    for (int frame = 0; frame < 300 && !ended; ++frame) {
        ended = scene.Update(0.05f);
        if (frame % 10 == 0) scene.Render();
    }
    scene.Start();
    for (int frame = 0; frame < 5; ++frame) scene.Update(0.5f);
    scene.Render();
    return 0;
}
