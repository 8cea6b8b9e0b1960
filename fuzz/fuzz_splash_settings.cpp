// The splash settings: the input is "Images/settings.ini", read from memory, so its entries name the
// test pictures ("a.png" ... "d.jng") beside it; the sequence runs and draws for up to 400 frames.

#include <cstddef>
#include <cstdint>

#include "Shell/SplashManager.h"
#include "fuzz_support.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initGraphics();
    fuzz::pictures();
    fuzz::clearLog();
    SplashManager splash(reinterpret_cast<const char*>(data), size, "home:Images/settings.ini");
    splash.SetVolume(0.5f);
    splash.Start();
    for (int frame = 0; frame < 400 && splash.Update(0.05f); ++frame) splash.Render();
    splash.Render();
    splash.Start(false);
    return 0;
}
