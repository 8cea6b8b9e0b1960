// Particle list files through the particle manager: the input is "Particles/_particles.list"
// (first word: a ".psys" file of the folder, without extension); the folder holds "fire.psys" and
// "smoke.psys". The list is loaded, its prototypes found and copied, and unloaded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gfx/a_particle.h"
#include "gfx/a_particlemanager.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initGraphics();
    aImageManager& pictures = fuzz::pictures();
    static const bool files = [] {
        fuzz::putFile("Particles/fire.psys", "fps 50\nemit_per_sec 30\ntexture a\nparticle_life 1 2\nvelocity 10 20\n");
        fuzz::putFile("Particles/smoke.psys", "emitter_life 0\nemit_per_sec 5\ntexture b\nblend_mode 1\n");
        return true;
    }();
    (void)files;
    fuzz::clearLog();
    fuzz::putFile("Particles/_particles.list", std::string_view(reinterpret_cast<const char*>(data), size));
    const char* list = "home:Particles/_particles.list";

    CParticleManager manager;
    manager.SetImageManager(&pictures, "list");
    manager.LoadList(list, "fx");
    for (const char* name : {"fire", "smoke"}) {
        if (aParticleSystem* prototype = manager.GetParticle(name, "fx")) {
            aParticleSystem system(*prototype);
            system.Fire();
            system.Update(0.1f);
        }
    }
    manager.UnloadList(list, "fx");
    manager.AddListToTask(list, "");
    manager.ExecuteTask();
    manager.UnloadList(list, "");
    return 0;
}
