// Animation descriptions (one section per animation: TextureName, RectFirstSprite, FramesCount,
// AnimSpeed, AnimMode, PixelsStep): the input is "Anims/a.ini", read by the animation manager
// against pictures of the image list "list" ("a", "b", "c", "d"). Every animation is copied and
// played for a few updates, then the file is unloaded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "gfx/a_anim.h"
#include "gfx/a_animmanager.h"
#include "gfx/a_imagemanager.h"
#include "util/a_options_file.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initGraphics();
    aImageManager& pictures = fuzz::pictures();
    fuzz::clearLog();
    fuzz::putFile("Anims/a.ini", std::string_view(reinterpret_cast<const char*>(data), size));

    CAnimManager manager;
    manager.SetImageManager(&pictures);
    manager.AddFileToTask("home:Anims/a.ini", "list");
    manager.LoadTasks();
    aOptionsFile sections;
    sections.loadFromMemory(reinterpret_cast<const char*>(data), size, "home:Anims/a.ini");
    bool longUpdate = true;
    for (const aOptionsFile::Section& section : sections.sections()) {
        if (aAnim* stored = manager.GetAnim(section.name.c_str(), "list")) {
            aAnim copy(*stored);
            copy.play();
            for (int i = 0; i < 8; ++i) copy.update(0.05f);
            // One long update reaches the cap on steps per update; it costs up to 10,000 steps, so
            // only the first animation takes it.
            if (longUpdate) copy.update(1000.0f);
            longUpdate = false;
        }
    }
    manager.UnloadFile("home:Anims/a.ini", "list");
    return 0;
}
