#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/a_include_guard.h"

class aStringList;

// Sectioned key/value settings files:
//     ; comment
//     #include "gamedata:common.ini"
//     [Section]
//     key = value ; comment
// The whole file (with its includes) is read into memory; lookups work on a current section and take
// the first match, names compared exactly (a lookup of a key the section holds more than once logs
// that once, naming the file, the section and the key; walks with firstKey / nextKey see every line).
// A UTF-8 signature at the start of a file or text is no part of its first line.
// Nothing is ever written back: the setters change only the copy in memory.
class aOptionsFile {
public:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };

    // Receives a text's sections and keys in file order, includes expanded, as views that hold only
    // during the call. A key belongs to the section received last.
    class Reader {
    public:
        virtual void onSection(std::string_view name) = 0;
        virtual void onKey(std::string_view key, std::string_view value) = 0;

    protected:
        ~Reader() = default;
    };

    aOptionsFile() = default;
    explicit aOptionsFile(const char* path) { load(path); }
    ~aOptionsFile() = default;

    // Reads the file (virtual path) with its includes; the first section becomes current. A missing
    // file leaves the object empty.
    void load(const char* path);
    // The same for a text in memory; `name` stands for its path in messages. Includes come from files.
    void loadFromMemory(const char* text, std::size_t length, const char* name);
    // Walks a text in memory as loadFromMemory reads it (same includes and messages) without keeping
    // anything: every section and key goes to the reader.
    static void read(const char* text, std::size_t length, const char* name, Reader& reader);
    void clear();
    void addSection(std::string_view name);
    // A section with these keys, as they are (no key of a name is merged with another).
    void addSection(std::string name, std::vector<std::pair<std::string, std::string>> keys);

    // Sections.
    bool selectSection(std::string_view name);
    // The section at that place in file order (past the end: none).
    void selectSectionAt(std::size_t index);
    void firstSection();
    void nextSection();
    bool isSectionEnd() const { return m_section >= m_sections.size(); }
    std::string getSectionName() const;

    // Keys of the current section.
    bool firstKey();
    bool nextKey();
    bool isKeyEnd() const;
    std::string getKeyName() const;
    std::string getKeyValue() const;
    bool hasKey(std::string_view key) const;
    // Some section of that name (any of them) holds the key.
    bool hasSectionKey(std::string_view section, std::string_view key) const;

    // Typed getters of the current section. A number is the whole value (blanks around it allowed, a
    // comment is no part of the value): a decimal integer that fits in 32 bits (a boolean is one, not
    // 0), or a finite float ("nan" and "inf" are none). A value that is no such number gives what a
    // missing key gives (the default; 0 for getKeyInt) and logs one line naming the file, the
    // section, the key and the value; a missing key gives the default without a line.
    std::string getKey(std::string_view key) const;
    std::string getKeyDef(std::string_view key, std::string_view def) const;
    int32_t getKeyInt(std::string_view key) const;
    int32_t getKeyIntDef(std::string_view key, int32_t def) const;
    bool getKeyBoolDef(std::string_view key, bool def) const;
    float GetFloat(std::string_view key, float def) const;
    void getKeyList(std::string_view key, std::vector<std::string>& out) const;
    // A list holding an item that is no integer is logged (as above) and read as no items at all.
    void getKeyIntList(std::string_view key, std::vector<int32_t>& out) const;

    // Getters of the first section of a name; the current section stays.
    std::string getSectionKey(std::string_view section, std::string_view key) const;
    int32_t getSectionKeyInt(std::string_view section, std::string_view key) const;
    void getSectionKeyList(std::string_view section, std::string_view key, std::vector<std::string>& out) const;

    // The items of a value separated by commas and blanks (tabs are ordinary characters).
    static void parseList(const std::string& value, std::vector<std::string>& out);
    // The same as integers; a value with an item that is no integer adds nothing and logs a line.
    // False then.
    static bool parseIntList(const std::string& value, std::vector<int32_t>& out);

    // Memory only.
    void setKey(std::string_view key, std::string_view value);
    void setSectionKey(std::string_view section, std::string_view key, std::string_view value);

    // The file named at the last load (a text in memory: its name).
    const std::string& path() const { return m_path; }
    const std::vector<Section>& sections() const { return m_sections; }
    // For a reader that takes sections apart; the current section stays at its place.
    std::vector<Section>& sections() { return m_sections; }
    // The current section, or null when none is.
    const Section* currentSection() const { return current(); }

private:
    void parseFile(const char* path, bool topLevel);
    void parseLines(const aStringList& lines, const char* path);
    const Section* current() const { return m_section < m_sections.size() ? &m_sections[m_section] : nullptr; }
    const std::string* findKey(std::string_view key) const;
    // The first value of the key in a section; a key given more than once is logged once.
    const std::string* findIn(const Section& section, std::string_view key) const;
    bool readInt(const Section& section, std::string_view key, const std::string& value, int32_t def,
                 int32_t& out) const;
    void logUnreadable(const Section& section, std::string_view key, const std::string& value, const char* kind,
                       const std::string& def) const;

    std::string m_path;
    std::vector<Section> m_sections;
    // The repeated keys logged so far: the section's place and the key.
    mutable std::vector<std::pair<std::size_t, std::string>> m_repeatsLogged;
    std::size_t m_section = 0;  // == size: none
    std::size_t m_key = 0;
    bool m_inSection = false;
    aIncludeGuard m_guard{"aOptionsFile"};
};
