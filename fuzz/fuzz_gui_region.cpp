// GUI regions: the input is a 1-bit bitmap read from memory into a hit-test mask, which is then
// sampled inside and outside its bounds.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "gui_region.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::clearLog();
    GUI::Region region;
    if (region.LoadFromMemory(data, size, "fuzz.bmp")) {
        const int w = region.GetWidth();
        const int h = region.GetHeight();
        for (int y = -1; y <= h; y += (h > 8 ? h / 8 : 1)) {
            for (int x = -1; x <= w; x += (w > 8 ? w / 8 : 1)) (void)region.Contains(x, y);
        }
        (void)region.Contains(w - 1, h - 1);
    }
    return 0;
}
