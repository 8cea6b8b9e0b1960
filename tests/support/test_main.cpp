#include <gtest/gtest.h>

#include <cstdlib>

// Every test runs headless: SDL's off-screen video, no sound device, and Mesa's software renderer
// drawing on the calling thread (no driver threads are alive when the leak checker stops the world
// at exit, where their thread-local data trips it). A report names ten frames of where a block was
// allocated or freed (the sanitizer's own default walks thirty at every allocation, about a
// twentieth of a playthrough's time). Values set by the caller win.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:intercept_tls_get_addr=0:malloc_context_size=10";
}

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
