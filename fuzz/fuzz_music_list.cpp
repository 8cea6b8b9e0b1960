// Music list files through the music manager (fades driven by hand, no thread): the input is
// "Music/_music.list"; the folder holds "a.wav" and "b.ogg" (WAV data) for its lines to name. The list is
// loaded, a track played, changed and faded, and the list unloaded.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "util/a_file.h"
#include "sound/a_music_manager.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initSound(false);
    static bool copied = false;
    if (!copied) {
        copied = true;
        uint32_t n = 0;
        for (const char* name : {"a.wav", "b.ogg"}) {
            unsigned char* bytes = file_readFullAndMalloc((std::string("home:Sounds/") + name).c_str(), n);
            fuzz::putFile(std::string("Music/") + name, {reinterpret_cast<const char*>(bytes), n});
            delete[] bytes;
        }
    }
    fuzz::clearLog();
    fuzz::putFile("Music/_music.list", std::string_view(reinterpret_cast<const char*>(data), size));
    const char* list = "home:Music/_music.list";

    aMusicManager manager(false);
    manager.LoadList(list, "list");
    manager.Play("a", "list", true);
    manager.Update(0.5f);
    manager.ChangeMusic("b", 0.7f, true, true, "list");
    manager.Update(2.0f);
    std::string current;
    (void)manager.GetCurrentMusic(current);
    manager.Stop(false);
    manager.UnloadList(list, "list");
    return 0;
}
