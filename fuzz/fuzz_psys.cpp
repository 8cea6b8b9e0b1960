// Particle systems (".psys" lines "key values"): the input is the file's text, read from memory with
// its texture from the image list "list"; a system made from it fires, moves through a fifth of a
// simulated second, is rendered on the recording device, moved and killed.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_particle.h"
#include "util/a_log.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initGraphics();
    aImageManager& pictures = fuzz::pictures();
    fuzz::clearLog();
    aParticleSystem prototype;
    prototype.LoadFromMemory(reinterpret_cast<const char*>(data), size, &pictures, "list");
    aParticleSystem system(prototype);
    system.SetBoundsWanted(true);
    system.SetPosition(aVector2{512.0f, 384.0f});
    system.Fire();
    for (int i = 0; i < 3; ++i) {
        system.Update(0.05f);
    }
    system.Render();
    system.FireAt(aVector2{-100.0f, 5000.0f});
    system.Update(0.05f);
    system.MoveAll(aVector2{10.0f, 10.0f});
    system.Render();
    system.KillAll();
    return 0;
}
