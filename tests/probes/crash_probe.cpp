// Starts the engine's application and crashes on purpose in the way its first argument names, for
// the crash report tests (ostrel_tests runs it in a child process, with the user folders set).
//   log-lock     a bad pointer for a "%s" argument: the crash comes inside a log call, which holds
//                the log's lock
//   double-free  heap corruption found by the C library, which aborts holding the heap's lock in a
//                process with several threads
//   throw        an exception nobody catches
// The process must end with the crash signal; exit code 3 means the start failed, 4 no crash came.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "a_application.h"
#include "util/a_log.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    aApplication app;
    if (app.init("ZenthaCrash", nullptr, "", "") != 0) {
        return 3;
    }
    if (std::strcmp(argv[1], "log-lock") == 0) {
        const char* volatile bad = reinterpret_cast<const char*>(16);
        log_printf("Opening %s", bad);
    } else if (std::strcmp(argv[1], "double-free") == 0) {
        // Other threads make the C library take the heap's lock on every call.
        for (int i = 0; i < 3; ++i) {
            std::thread([] { pause(); }).detach();
        }
        // Blocks too large for the per-thread caches, freed twice: the second free finds the
        // corruption with the heap locked.
        void* volatile block = std::malloc(4096);
        void* volatile neighbour = std::malloc(4096);
        std::free(block);
        std::free(block);
        std::free(neighbour);
    } else if (std::strcmp(argv[1], "throw") == 0) {
        throw std::runtime_error("the probe's own exception");
    }
    return 4;
}
