// Animation descriptions (one section per animation: TextureName, RectFirstSprite, FramesCount,
// AnimSpeed, AnimMode, PixelsStep): the input is "Anims/a.ini", read by the animation manager
// against pictures of the image list "list" ("a", "b", "c", "d"). Every animation is copied and
// played for a few updates, then the file is unloaded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_pictures.h"
#include "fuzz_support.h"
#include "gfx/a_anim.h"
#include "gfx/a_animmanager.h"
#include "gfx/a_imagemanager.h"
#include "util/a_options_file.h"

namespace {

aImageManager& images() {
    static aImageManager* manager = [] {
        auto put = [](const char* name, const unsigned char* bytes, size_t size) {
            fuzz::putFile(name, {reinterpret_cast<const char*>(bytes), size});
        };
        put("Images/a.png", fuzz::kPng, sizeof fuzz::kPng);
        put("Images/b.jpg", fuzz::kJpeg, sizeof fuzz::kJpeg);
        put("Images/c.bmp", fuzz::kBmp, sizeof fuzz::kBmp);
        put("Images/d.jng", fuzz::kJng, sizeof fuzz::kJng);
        fuzz::putFile("Images/_anim.list", "a.png 8888 8888\nb.jpg 8888 8888\nc.bmp 8888 8888\nd.jng 8888 8888\n");
        auto* m = new aImageManager;  // lives as long as the process
        m->LoadList("home:Images/_anim.list", "list");
        return m;
    }();
    return *manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initGraphics();
    aImageManager& pictures = images();
    fuzz::clearLog();
    fuzz::putFile("Anims/a.ini", std::string_view(reinterpret_cast<const char*>(data), size));

    CAnimManager manager;
    manager.SetImageManager(&pictures);
    manager.AddFileToTask("home:Anims/a.ini", "list");
    manager.LoadTasks();
    aOptionsFile sections;
    sections.loadFromMemory(reinterpret_cast<const char*>(data), size, "home:Anims/a.ini");
    for (const aOptionsFile::Section& section : sections.sections()) {
        if (aAnim* stored = manager.GetAnim(section.name.c_str(), "list")) {
            aAnim copy(*stored);
            copy.play();
            for (int i = 0; i < 8; ++i) copy.update(0.05f);
            copy.update(1000.0f);
        }
    }
    manager.UnloadFile("home:Anims/a.ini", "list");
    return 0;
}
