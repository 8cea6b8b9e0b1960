/*
 * Turns the text of a story value into a number, a flag or a colour, and builds the lines that
 * tell a refused value. Read lets the value probe replace a value before the reader takes it. It
 * asks the probe first with the owner, file, section and key, and uses the file's text only when
 * the probe hands none. The parsers all trim blanks first and return no value rather than a
 * partial one.
 */
#include "cStoryValues.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "util/a_log.h"
#include "util/a_options_file.h"

cStoryValues::Raw cStoryValues::Read(const char* key, ValueKind kind, bool list, bool needed, bool given,
                                     std::string_view value) const {
    Raw raw;
    const ValueRead what{m_owner, m_file, m_section, key, kind, list, needed};
    // A value from the probe counts as given even when the file lacks the key.
    if (ProbeValueRead(what, raw.value)) {
        raw.given = true;
        return raw;
    }
    raw.given = given;
    if (given) raw.value.assign(value);
    return raw;
}

cStoryValues::Raw cStoryValues::Read(const aOptionsFile& settings, const char* key, ValueKind kind, bool list,
                                     bool needed) const {
    // An absent key is passed on as not given, with an empty text.
    const bool there = settings.hasSectionKey(m_section, key);
    return Read(key, kind, list, needed, there, there ? settings.getSectionKey(m_section, key) : std::string());
}

std::string_view cStoryValues::Trimmed(std::string_view value) {
    // Only spaces, tabs and carriage returns are trimmed, and an all-blank value becomes empty;
    // for example, "  12\r" gives "12".
    const std::size_t first = value.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return value.substr(first, value.find_last_not_of(" \t\r") - first + 1);
}

std::optional<int32_t> cStoryValues::Int(std::string_view value, int32_t min, int32_t max) {
    const std::string text(Trimmed(value));
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // The text is read as long long and range-checked before narrowing, so "3000000000" fails the
    // range test instead of wrapping. The whole text must be used, so "12abc" gives none, while a
    // sign, as in "-5", is accepted.
    const long long read = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || read < min || read > max) return std::nullopt;
    return static_cast<int32_t>(read);
}

std::optional<bool> cStoryValues::Flag(std::string_view value) {
    std::string text(Trimmed(value));
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "true") return true;
    if (text == "false") return false;
    // A number: any but 0 sets the flag.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // For example, "TRUE" gives true, "2" true, "0" false and "yes" none.
    const long long read = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0') return std::nullopt;
    return read != 0;
}

std::optional<uint32_t> cStoryValues::Colour(std::string_view value, std::size_t* digits) {
    std::string_view text = Trimmed(value);
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
    } else if (text.starts_with("#")) {
        text.remove_prefix(1);
    }
    // Only the prefix is dropped, so "0x" alone is empty and refused; nine or more digits would
    // not fit in 32 bits.
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t colour = 0;
    for (const char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
        const int v = c <= '9' ? c - '0' : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        // Each digit shifts in four bits, so "#FF0000" gives 0x00FF0000 with six digits.
        colour = (colour << 4) | static_cast<uint32_t>(v);
    }
    if (digits != nullptr) *digits = text.size();
    return colour;
}

std::string cStoryValues::NumberFault(int32_t def, int32_t min, int32_t max) {
    return "is no number in [" + std::to_string(min) + ", " + std::to_string(max) + "]: kept its default " +
           std::to_string(def);
}

std::string cStoryValues::FlagFault(bool def) {
    return std::string("is no flag (a number, 0 for off): kept its default ") + (def ? "1" : "0");
}

std::optional<float> cStoryValues::Float(std::string_view value, float min, float max) {
    const std::string text(Trimmed(value));
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double read = std::strtod(text.c_str(), &end);
    // strtod also takes forms such as "1e3"; isfinite refuses infinities and NaN.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(read) || read < min || read > max) return std::nullopt;
    return static_cast<float>(read);
}

namespace {

// A number as a line shows it: "0.3", "1000000".
std::string shortNumber(float value) {
    // std::to_string prints six decimals, such as "0.300000", which the loop cuts to "0.3";
    // "1000000.000000" becomes "1000000".
    std::string text = std::to_string(value);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

}  // namespace

std::string cStoryValues::FloatFault(float def, float min, float max) {
    return "is no number in [" + shortNumber(min) + ", " + shortNumber(max) + "]: kept its default " + shortNumber(def);
}

std::string cStoryValues::Line(const char* method, const std::string& investigation, const char* key,
                               std::string_view value, const std::string& told) const {
    // Only the text after the last '/' or ':' is named, so "data/inv1_events.ini" gives
    // "inv1_events.ini"; a backslash is not a separator here.
    const std::size_t slash = m_file.find_last_of("/:");
    const std::string file = slash == std::string::npos ? m_file : m_file.substr(slash + 1);
    std::string line = std::string(m_owner) + "::" + method + "(). ";
    // The investigation part is left out when its name is empty.
    if (!investigation.empty()) line += "Investigation '" + investigation + "', ";
    line += "file '" + file + "' [" + m_section + "]: " + key + " '" + std::string(value) + "' " + told + ".";
    return line;
}

void cStoryValues::Tell(const char* method, const std::string& investigation, const char* key, std::string_view value,
                        const std::string& told) const {
    const std::string line = Line(method, investigation, key, value, told);
    log_printf("%s", line.c_str());
}
