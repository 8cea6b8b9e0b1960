#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Every text the player reads: UTF-8 text files turned into one table of UTF-16 texts by key,
// optionally qualified by a group (a room's texts live under the room's name).
//
// Text file lines (empty lines do not count):
//   ; comment
//   key "text"                 everything between the first and the last double quote; "\n" breaks
//   key file,"name.txt"        the whole file is the text (beside this file when the name has no
//                              folder); its signature and carriage returns go, no escapes
// The key runs from the first character that is not a blank or tab up to a blank, '=' or tab.
class aLocaleServer {
public:
    aLocaleServer();
    ~aLocaleServer();
    aLocaleServer(const aLocaleServer&) = delete;
    aLocaleServer& operator=(const aLocaleServer&) = delete;

    // Reads a text file into the table, unless this (file, group) pair is loaded already. A missing
    // file reads as empty, and still counts as loaded.
    void loadFile(const char* file, const char* group = "");
    // Erases every key the file defines (read again now) from the group; false when the pair was
    // not loaded.
    bool unloadFile(const char* file, const char* group = "");

    // The stored text, or null (no message).
    const std::u16string* findString(const char* key, const char* group = "") const;
    // Whether some text of the group has an id starting with `prefix` (a non-empty one).
    bool hasPrefix(std::string_view prefix, std::string_view group = "") const;
    // A copy of the text; an empty text and a log line when the key is missing.
    std::u16string getString(const char* key, const char* group = "") const;

    // Parses a text held in memory as the content of `file` (which names it in messages and is the
    // folder for file values). It does not count as a loaded file.
    void parseText(const char* text, std::size_t length, const char* file, const char* group = "");

    // The full key: group + ":" + key, or the key alone for an empty group.
    static std::string fullKey(std::string_view key, std::string_view group);

private:
    void parseFile(const char* file, const char* group);
    void parseLines(const std::vector<std::string>& lines, const char* file, const char* group);
    std::u16string readFileValue(const std::string& name, const char* textFile) const;

    std::map<std::string, std::u16string, std::less<>> m_texts;
    std::vector<std::pair<std::string, std::string>> m_loaded;  // (file, group) in loading order
};

extern aLocaleServer* g_localeServer;
