// Sound list files through the sound manager: the input is "Sounds/_sounds.list"; the folder holds "a.wav"
// and "b.ogg" (WAV data) for its lines ("file.ext volume") to name. The list is loaded at once, queued and
// run as a task, its sounds found, cloned and played, and unloaded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sound/a_sound.h"
#include "sound/a_sound_manager.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initSound(false);
    fuzz::clearLog();
    fuzz::putFile("Sounds/_sounds.list", std::string_view(reinterpret_cast<const char*>(data), size));
    const char* list = "home:Sounds/_sounds.list";

    aSoundManager manager;
    std::vector<std::string> files;
    manager.GetListFiles(list, files);
    manager.LoadList(list, "list");
    for (const char* name : {"a", "b"}) {
        if (aSound* sound = manager.GetSound(name, "list")) {
            aSound* clone = manager.CloneSound(sound, 1);
            if (clone != nullptr) clone->play(false);
            manager.SetListVolume(0.5f, "list");
            manager.DeleteClone(clone);
        }
    }
    manager.StopAll();
    manager.UnloadList(list, "list");
    manager.AddListToTask(list, "");
    manager.ExecuteTask();
    (void)manager.HasSound("a", "");
    return 0;
}
