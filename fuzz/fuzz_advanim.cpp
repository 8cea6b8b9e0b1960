// Layered animations (".ini": _General_, _Play_ and block sections): the input is the file's text,
// read from memory with its textures from the image list "list"; a copy plays for a few updates,
// jumps between frames, is hit-tested and drawn on the recording device.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "gfx/a_advanim.h"
#include "util/a_log.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initGraphics();
    aImageManager& pictures = fuzz::pictures();
    fuzz::clearLog();
    aAdvAnim loaded;
    if (!loaded.LoadFromMemory(reinterpret_cast<const char*>(data), size, "home:Anims/fuzz.ini", &pictures, "list")) {
        return 0;
    }
    aAdvAnim anim(loaded);
    anim.Play();
    const aVector2 position{100.0f, 100.0f};
    for (int i = 0; i < 16; ++i) {
        anim.Update(0.07f);
        anim.Draw(&position, 0xFFFFFFFF, nullptr);
        (void)anim.HitTest(1, 1);
    }
    aRect rect{};
    (void)anim.GetFrameRect(rect);
    for (int32_t frame : {0, 1, 7, -1, 1000000}) (void)anim.SetFrame(frame);
    anim.SetReverse(true);
    anim.Update(0.5f);
    (void)anim.HitTest(-3, 30000);
    return 0;
}
