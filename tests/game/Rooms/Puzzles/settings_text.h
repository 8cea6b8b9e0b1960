#pragma once

// Changes to a copied room's settings file, for the tests that load a gallery room with data the
// demo does not ship: a section left out, a key given another value.

#include <fstream>
#include <sstream>
#include <string>

#include "util/a_file.h"

namespace roomtest {

inline std::string readSettingsText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file without the section `[name]`: its header and every line up to the next header. False
// when the file has no such section.
inline bool dropSection(const std::string& path, const std::string& name) {
    std::istringstream in(readSettingsText(path));
    std::string out;
    std::string line;
    bool inside = false;
    bool found = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inside = line == "[" + name + "]";
            found = found || inside;
        }
        if (!inside) out += line + "\n";
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
    file_forgetDiskCache();
    return found;
}

// How often `text` occurs in `log`.
inline std::size_t countIn(const std::string& log, const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

}  // namespace roomtest
