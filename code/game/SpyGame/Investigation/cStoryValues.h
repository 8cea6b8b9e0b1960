#pragma once

// The one reader of the story's files: the investigation's own file ("_investigation.ini"), its
// events ("_events.ini"), the personages' task scripts (".ai") and the tips of play ("tips.ini"). Every value a story reader takes from them is read here, by
// the kind it is (a number in its range, a flag, a word, one of a set of words, or a name: an
// item, a text, a prefix of texts, a sound, a picture, a room, a personage, a task line, or a list
// of these). Each read is reported to the value probe (cValueProbe.h) before it is taken, with the
// reader's class as owner, the file, the section (for events "#<n> (<Class>)", the n-th section of
// the file) and the key.
//
// A number, a flag or a word of a set that the reader cannot use is refused here: the reader keeps
// its default. A name is checked once the whole story is read (the events' and the scripts'
// CheckNames), against what the investigation has. Either way the fault is told in one line naming
// the class, the file (the investigation's events, or the script), the section, the key and the
// value, and play goes on without it or on its default.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cValueProbe.h"

class aOptionsFile;

class cStoryValues {
public:
    // `owner`: the class that reads the file, as the lines name it.
    cStoryValues(const char* owner, std::string file) : m_owner(owner), m_file(std::move(file)) {}

    void SetSection(std::string section) { m_section = std::move(section); }
    const char* Owner() const { return m_owner; }
    const std::string& File() const { return m_file; }
    const std::string& Section() const { return m_section; }

    // A value as the reader takes it: whether the key is there and its text.
    struct Raw {
        bool given = false;
        std::string value;
    };
    // The file's value (`given`, `value`), or the probe's where it hands another.
    Raw Read(const char* key, ValueKind kind, bool list, bool needed, bool given, std::string_view value) const;
    // The same for the key of the reader's section in `settings` (given where the section holds it).
    Raw Read(const aOptionsFile& settings, const char* key, ValueKind kind, bool list, bool needed) const;

    // An integer in [min, max] (blanks around it allowed); none for any other text.
    static std::optional<int32_t> Int(std::string_view value, int32_t min, int32_t max);
    // A decimal number in [min, max] (blanks around it allowed); none for any other text.
    static std::optional<float> Float(std::string_view value, float min, float max);
    // A whole number (any but 0 on) or "true"/"false" (any case); none for any other text.
    static std::optional<bool> Flag(std::string_view value);
    // A hexadecimal colour AARRGGBB (a leading "0x" or "#" allowed, blanks around it), one to eight
    // digits; none for any other text. `digits` gets how many digits it had: six or fewer leave the
    // alpha byte 0.
    static std::optional<uint32_t> Colour(std::string_view value, std::size_t* digits = nullptr);
    // The value without the blanks around it.
    static std::string_view Trimmed(std::string_view value);

    // How a number's fault is told after "<key> '<value>' ": "is no number in [min, max]: kept its
    // default <def>", or "is no flag (a number, 0 for off): kept its default <def>".
    static std::string NumberFault(int32_t def, int32_t min, int32_t max);
    static std::string FlagFault(bool def);
    static std::string FloatFault(float def, float min, float max);

    // The line that tells a value of a file read whole (the investigation's own file, the tips):
    // "<Owner>::<method>(). [Investigation '<name>', ]file '<file's name>' [<section>]: <key> '<value>'
    // <told>."
    std::string Line(const char* method, const std::string& investigation, const char* key, std::string_view value,
                     const std::string& told) const;
    // Logs that line.
    void Tell(const char* method, const std::string& investigation, const char* key, std::string_view value,
              const std::string& told) const;

private:
    const char* m_owner;
    std::string m_file;
    std::string m_section;
};
