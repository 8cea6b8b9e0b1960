/*
 * Builds one map of UTF-16 texts keyed by fullKey(key, group) from UTF-8 text lines. loadFile
 * records each (file, group) pair once and passes the file's lines to parseLines, which reads each
 * key line either as a quoted, unescaped value or as a file value read through readFileValue.
 * unloadFile reads the same file again and erases the keys it holds now, so a key the file no
 * longer lists stays in the table. Every lookup builds the same full key, so a text stored under a
 * group is found only through that group.
 */
#include "util/a_locale_server.h"

#include <algorithm>
#include <memory>

#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_string.h"
#include "util/a_string_list.h"

// The constructor sets this, and the destructor clears it only while it still points at that
// instance.
aLocaleServer* g_localeServer = nullptr;

namespace {

// The key of a text line: [keyStart, keyEnd). False for blank and comment lines and for a line
// whose key has no end; `isKeyLine` tells the last case apart.
bool findKey(std::string_view line, size_t& keyStart, size_t& keyEnd, bool& isKeyLine) {
    isKeyLine = false;
    // Only blanks and tabs are skipped. A line made of nothing else, or whose first other
    // character is ';', is not a key line.
    keyStart = line.find_first_not_of(" \t");
    if (keyStart == std::string_view::npos || line[keyStart] == ';') {
        return false;
    }
    isKeyLine = true;
    // The search starts one past keyStart, so a key has at least one character; for 'title "Hi"'
    // keyStart is 0 and keyEnd is 5. A key that runs to the end of the line has no end: the result
    // is false with isKeyLine true.
    keyEnd = line.find_first_of(" =\t", keyStart + 1);
    return keyEnd != std::string_view::npos;
}

// Every backslash-n pair becomes a line break.
std::string unescape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash followed by 'n' becomes one line break and both characters are consumed. Any
        // other backslash, including one at the very end, is copied unchanged.
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

}  // namespace

aLocaleServer::aLocaleServer() {
    g_localeServer = this;
}

aLocaleServer::~aLocaleServer() {
    if (g_localeServer == this) {
        g_localeServer = nullptr;
    }
}

// For example, key "ok" in group "room1" gives "room1:ok".
std::string aLocaleServer::fullKey(std::string_view key, std::string_view group) {
    if (group.empty()) {
        return std::string(key);
    }
    std::string full;
    full.reserve(group.size() + 1 + key.size());
    full.append(group).append(":").append(key);
    return full;
}

void aLocaleServer::loadFile(const char* file, const char* group) {
    const std::string f = file != nullptr ? file : "";
    const std::string g = group != nullptr ? group : "";
    // Every pair loaded so far is scanned. The same file under the same group returns here without
    // being parsed again.
    for (const auto& pair : m_loaded) {
        if (pair.first == f && pair.second == g) {
            return;
        }
    }
    m_loaded.emplace_back(f, g);
    parseFile(f.c_str(), g.c_str());
}

bool aLocaleServer::unloadFile(const char* file, const char* group) {
    const std::string f = file != nullptr ? file : "";
    const std::string g = group != nullptr ? group : "";
    const auto it = std::find_if(m_loaded.begin(), m_loaded.end(),
                                 [&](const auto& pair) { return pair.first == f && pair.second == g; });
    if (it == m_loaded.end()) {
        return false;
    }
    // The file is read again rather than remembered, so only the keys it holds now are erased. A
    // key another file also set in this group is erased too, since the table keeps one text per
    // full key.
    aStringList list;
    list.LoadFile(f.c_str());
    const std::vector<std::string>& lines = list.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        size_t keyStart = 0, keyEnd = 0;
        bool isKeyLine = false;
        if (findKey(line, keyStart, keyEnd, isKeyLine)) {
            const auto text = m_texts.find(fullKey(line.substr(keyStart, keyEnd - keyStart), g));
            if (text != m_texts.end()) {
                m_texts.erase(text);
            }
        }
    }
    // The pair is forgotten only after its keys are gone, so a later loadFile parses the file
    // again.
    m_loaded.erase(it);
    return true;
}

const std::u16string* aLocaleServer::findString(const char* key, const char* group) const {
    const auto it = m_texts.find(fullKey(key != nullptr ? key : "", group != nullptr ? group : ""));
    return it == m_texts.end() ? nullptr : &it->second;
}

bool aLocaleServer::hasPrefix(std::string_view prefix, std::string_view group) const {
    // An empty prefix is refused up front; otherwise every key would match.
    if (prefix.empty()) return false;
    const std::string full = fullKey(prefix, group);
    // lower_bound lands on the first key not less than the prefix, and keys sharing that prefix
    // follow it in map order, so the loop ends at the first key that does not start with it. With
    // an empty group, prefix "room" also matches "room1:x"; the colon check skips such keys
    // because they belong to a group.
    for (auto it = m_texts.lower_bound(full); it != m_texts.end() && it->first.starts_with(full); ++it) {
        // A text of the global group holds no group's ':' in its id.
        if (!group.empty() || it->first.find(':') == std::string::npos) return true;
    }
    return false;
}

std::u16string aLocaleServer::getString(const char* key, const char* group) const {
    const std::string full = fullKey(key != nullptr ? key : "", group != nullptr ? group : "");
    const auto it = m_texts.find(full);
    if (it == m_texts.end()) {
        // The message names the full key, group included.
        log_printf("aLocaleServer. String [%s] not found", full.c_str());
        return {};
    }
    return it->second;
}

void aLocaleServer::parseFile(const char* file, const char* group) {
    aStringList list;
    list.LoadFile(file);
    parseLines(list.lines(), file, group);
}

void aLocaleServer::parseText(const char* text, std::size_t length, const char* file, const char* group) {
    aStringList list;
    // A null text leaves the list empty, so nothing is added.
    if (text != nullptr) {
        list.ParseText(text, length, file);
    }
    parseLines(list.lines(), file != nullptr ? file : "", group != nullptr ? group : "");
}

void aLocaleServer::parseLines(const std::vector<std::string>& lines, const char* file, const char* group) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        size_t keyStart = 0, keyEnd = 0;
        bool isKeyLine = false;
        bool good = findKey(line, keyStart, keyEnd, isKeyLine);
        // findKey false with isKeyLine false means a blank or comment line. False with isKeyLine
        // true means a key with no end, which falls through to the error below.
        if (!good && !isKeyLine) {
            continue;  // blank or comment
        }
        size_t open = std::string_view::npos;
        size_t close = std::string_view::npos;
        if (good) {
            // open is the first quote at or after the key's end, and close is the last quote on
            // the line. A single quote gives close == open and makes the line an error. For the
            // line k "a" b "c", the value is everything between the outer quotes: a" b "c.
            open = line.find('"', keyEnd);
            close = line.rfind('"');
            good = open != std::string_view::npos && close != open;
        }
        if (!good) {
            log_printf("aLocaleServer. Error in file %s, line %i", file, static_cast<int>(i + 1));
            continue;
        }
        const std::string_view value = line.substr(open + 1, close - open - 1);
        // A file value is marked by "file," anywhere between the key's end and the opening quote,
        // as in: intro file,"intro.txt".
        const bool isFileValue = line.substr(keyEnd, open - keyEnd).find("file,") != std::string_view::npos;
        // A later line, or a later file, with the same full key overwrites the earlier text.
        m_texts[fullKey(line.substr(keyStart, keyEnd - keyStart), group)] =
            isFileValue ? readFileValue(std::string(value), file) : string_utf8ToWide(unescape(value));
    }
}

// The whole content of a file named in a text file: a bare name lies beside the text file. A name
// that would leave the game folders reads as a missing file.
std::u16string aLocaleServer::readFileValue(const std::string& name, const char* textFile) const {
    if (!file_isSafeDataPath(name.c_str())) {
        return {};
    }
    // A name containing either separator is used as a virtual path as it stands. A bare name is
    // joined to the folder that file_folderOf gives for the text file.
    const bool bare = name.find_first_of("/\\") == std::string::npos;
    const std::string path = bare ? file_folderOf(textFile != nullptr ? textFile : "") + name : name;
    uint32_t size = 0;
    // A null result, for a missing or unreadable file, gives an empty text with no log line.
    std::unique_ptr<unsigned char[]> data(file_readFullAndMalloc(path.c_str(), size));
    if (!data) {
        return {};
    }
    const std::string_view content =
        aStringList::WithoutSignature(std::string_view(reinterpret_cast<const char*>(data.get()), size));
    std::string text;
    text.reserve(content.size());
    // Every carriage return is dropped wherever it appears, so CRLF line ends come out as single
    // line breaks.
    for (const char c : content) {
        if (c != '\r') {
            text.push_back(c);
        }
    }
    return string_utf8ToWide(text);
}
