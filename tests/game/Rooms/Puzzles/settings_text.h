#pragma once

// Changes to a copied room's settings file, for the tests that load a gallery room with data the
// demo does not ship: a section left out, a key given another value.

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// The section `[name]` kept with its header, each of its key lines changed by `change` (which gives
// the line to write, or nothing to leave the line out). Its keys as the file had them, in file order;
// none when the file has no such section.
template <typename Change>
std::vector<std::string> changeSectionKeys(const std::string& path, const std::string& name, Change change) {
    std::istringstream in(readSettingsText(path));
    std::string out;
    std::string line;
    std::vector<std::string> keys;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') inside = line == "[" + name + "]";
        const std::size_t first = line.find_first_not_of(" \t");
        const std::size_t equals = line.find('=');
        if (!inside || first == std::string::npos || line[first] == ';' || line[first] == '[' ||
            equals == std::string::npos) {
            out += line + "\n";
            continue;
        }
        std::string key = line.substr(first, equals - first);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        keys.push_back(key);
        std::optional<std::string> changed = change(key, line.substr(equals));
        if (changed) out += *changed + "\n";
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
    file_forgetDiskCache();
    return keys;
}

// The section `[name]` left with its header alone (a section emptied); its keys as it had them.
inline std::vector<std::string> emptySection(const std::string& path, const std::string& name) {
    return changeSectionKeys(path, name, [](const std::string&, const std::string&) {
        return std::optional<std::string>();
    });
}

// The keys of the section `[name]` misspelt as a hurried hand does: the last two letters swapped (or
// the last one doubled where they are the same); its keys as it had them.
inline std::string misspelt(std::string key) {
    const std::size_t n = key.size();
    if (n >= 2 && key[n - 1] != key[n - 2]) {
        std::swap(key[n - 1], key[n - 2]);
    } else if (n > 0) {
        key += key.back();
    }
    return key;
}
inline std::vector<std::string> misspellSectionKeys(const std::string& path, const std::string& name) {
    return changeSectionKeys(path, name, [](const std::string& key, const std::string& rest) {
        return std::optional<std::string>(misspelt(key) + " " + rest);
    });
}

// How often `text` occurs in `log`.
inline std::size_t countIn(const std::string& log, const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

}  // namespace roomtest
