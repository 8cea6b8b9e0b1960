#include <cstdio>
#include <string>

#include "Shell/cMain.h"
#include "platform/pf_time.h"
#include "util/a_random.h"

namespace {

cMain g_main;

// The command line as the platform hands it over: arguments after the program name, those with
// blanks (or empty ones) in double quotes.
std::string commandLineText(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!text.empty()) text.push_back(' ');
        if (arg.empty() || arg.find_first_of(" \t") != std::string::npos) {
            text += '"' + arg + '"';
        } else {
            text += arg;
        }
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    a_srand(platform::tickMs());
    const std::string commandLine = commandLineText(argc, argv);
    const int started = g_main.init("Zentha", nullptr, commandLine.c_str(), "Brackenfold");
    int result = 1;
    if (started < 0) {
        // A failed start (no window or graphics device) is never reported as success; init has
        // shown the error box of its code.
        std::fprintf(stderr, "Zentha could not start (error 0x%08X). See %s%s\n", static_cast<unsigned>(started),
                     g_main.getFileServer().manglePath(g_main.getUserDataFolder().c_str()).c_str(),
                     g_main.getLogFileName());
    } else if (started == 0) {
        result = g_main.run();
        if (g_main.isDeviceLost()) {
            // The window closed because the graphics device stopped drawing.
            std::fprintf(stderr, "Zentha stopped: the graphics device no longer draws. See %s%s\n",
                         g_main.getFileServer().manglePath(g_main.getUserDataFolder().c_str()).c_str(),
                         g_main.getLogFileName());
            result = 1;
        }
    } else if (g_main.isLanguageMissing()) {
        // The start stopped before the first frame; the log and the box name the missing language.
        std::fprintf(stderr, "Zentha could not find its texts. See %s%s\n",
                     g_main.getFileServer().manglePath(g_main.getUserDataFolder().c_str()).c_str(),
                     g_main.getLogFileName());
    } else {
        std::fprintf(stderr, "Zentha is already running.\n");
    }
    g_main.shutdown();
    return result;
}
