// Ambient descriptions: the input is the description "Ambients/room.ini" (one section per sound:
// volume, pan, pause, delay, loop, playtime, fade); the part after a "\n====\n" line is the sound
// list "Sounds/_ambient.list" beside "a.wav" and "b.ogg". The system is built, its sounds loaded,
// played for a while, stopped and released.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sound/a_ambient_sound.h"
#include "sound/a_sound_manager.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initSound();
    fuzz::clearLog();
    const std::vector<std::string_view> parts = fuzz::splitParts(data, size, 2);
    fuzz::putFile("Ambients/room.ini", parts[0]);
    fuzz::putParts(parts, {"Sounds/_ambient.list"});

    aSoundManager manager;
    {
        aAmbientSoundSystem ambient;
        ambient.CreateResLoadingLists("home:Ambients/room.ini", "home:Sounds/_ambient.list", &manager);
        manager.ExecuteTask();
        ambient.CreateSounds();
        ambient.Play();
        for (int i = 0; i < 20; ++i) ambient.Update(0.37f);
        ambient.Stop();
        ambient.Release();
    }
    aAmbientSoundSystem::UnloadUnusedSounds(&manager);
    return 0;
}
