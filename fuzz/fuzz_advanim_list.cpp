// Layered animation list files through their manager: the input is "Anims/_advanims.list" (each
// line a file of the folder, without ".ini"); the folder holds "walk.ini" and "door.ini". The list is loaded, its
// animations found and copied, and unloaded.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "gfx/a_advanim.h"
#include "gfx/a_advanimmanager.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initGraphics();
    aImageManager& pictures = fuzz::pictures();
    static const bool files = [] {
        fuzz::putFile("Anims/walk.ini",
                      "[_General_]\nWidth = 1\nHeight = 1\nSpeed = 10\n[_Play_]\nstep = (Fps=12)(NLoops=2)\n"
                      "[step]\nTexture = a\nAutoFrames = 2\n");
        fuzz::putFile("Anims/door.ini",
                      "[_General_]\nWidth = 2\nHeight = 2\n[_Play_]\nopen = (Fps=5)(PingPong=1)\n"
                      "[open]\nTexture = b\nFrame = (Rect=0 0 2 2)(Disp=1 1)\n");
        return true;
    }();
    (void)files;
    fuzz::clearLog();
    fuzz::putFile("Anims/_advanims.list", std::string_view(reinterpret_cast<const char*>(data), size));
    const char* list = "home:Anims/_advanims.list";

    aAdvAnimManager manager;
    manager.SetImageManager(&pictures);
    manager.LoadList(list, "list");
    for (const char* name : {"walk.ini", "door.ini", "walk", "door"}) {
        if (manager.IsAnimLoaded(name, "list")) {
            aAdvAnim copy(*manager.GetAnim(name, "list"));
            copy.Play();
            copy.Update(0.2f);
        }
    }
    manager.UnloadList(list, "list");
    return 0;
}
