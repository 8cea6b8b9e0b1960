/*
 * Finds the user's and the program's standard folders from XDG environment variables, the
 * user-dirs.dirs file, the password database and /proc, returning each with a trailing '/'.
 * Environment values count only when absolute, and most lookups fall back to a folder built on
 * homeFolder().
 */
#include "platform/pf_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

namespace platform {

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder.push_back('/');
    }
    return folder;
}

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    // Unset, empty or relative values all come back empty, so callers fall back to their defaults.
    return v != nullptr && v[0] == '/' ? std::string(v) : std::string();
}

}  // namespace

std::string homeFolder() {
    std::string home = env("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
            home = pw->pw_dir;
        }
    }
    // Falls back to "/" rather than empty, so paths built on it stay absolute.
    return home.empty() ? std::string("/") : withSlash(home);
}

std::string exeFolder() {
    static const std::string folder = [] {
        char buf[PATH_MAX];
        // readlink does not end the text with a NUL; n is used as the length. The result is
        // computed once and kept in the function-local static.
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
        if (n <= 0) {
            return std::string("./");
        }
        std::string path(buf, static_cast<size_t>(n));
        // Keeps the slash: "/opt/g/bin/game" gives "/opt/g/bin/".
        return path.substr(0, path.rfind('/') + 1);
    }();
    return folder;
}

std::string dataHome() {
    const std::string xdg = env("XDG_DATA_HOME");
    return withSlash(xdg.empty() ? homeFolder() + ".local/share" : xdg);
}

std::string userDir(const char* name) {
    const std::string config = env("XDG_CONFIG_HOME");
    std::ifstream in((config.empty() ? homeFolder() + ".config" : config) + "/user-dirs.dirs");
    const std::string key = std::string("XDG_") + name + "_DIR=";
    std::string line;
    // The first line starting with the key wins; a missing file reads no lines and gives empty.
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // Example: XDG_MUSIC_DIR="$HOME/Music" becomes homeFolder() + "Music"; homeFolder already
        // ends in '/', so the 6 characters "$HOME/" are dropped whole.
        if (value.compare(0, 6, "$HOME/") == 0) {
            value = homeFolder() + value.substr(6);
        }
        return value.empty() || value[0] != '/' ? std::string() : withSlash(value);
    }
    return {};
}

std::string sharedDataFolder() {
    // The system's data folders ($XDG_DATA_DIRS) are read-only for a game: what Windows shares
    // between users stays with the user here.
    return dataHome() + "Shared/";
}

std::string runtimeFolder() {
    const std::string run = env("XDG_RUNTIME_DIR");
    return run.empty() ? dataHome() : withSlash(run);
}

std::string tempFolder() {
    const std::string tmp = env("TMPDIR");
    return withSlash(tmp.empty() ? std::string("/tmp") : tmp);
}

}  // namespace platform
