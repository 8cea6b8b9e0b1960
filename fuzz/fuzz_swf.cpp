// Flash movie headers: the input is a movie held in memory (plain, zlib or LZMA signature), read by
// the header reader and loaded by the player, whose timeline then runs for a few steps.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "video/a_flash_player.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::clearLog();
    aSwfHeader header;
    const char* error = nullptr;
    (void)swf_readHeader(data, size, header, &error);

    aFlashPlayer player;
    if (player.loadFromMemory(data, size, 640, 480, "fuzz.swf")) {
        player.setLoop(true);
        player.play();
        (void)player.getCurrentFrame();
        player.pause(true);
        player.pause(false);
        (void)player.isPlaying();
    }
    return 0;
}
