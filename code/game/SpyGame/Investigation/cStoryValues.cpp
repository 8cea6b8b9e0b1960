#include "cStoryValues.h"

#include <cctype>
#include <cstdlib>

cStoryValues::Raw cStoryValues::Read(const char* key, ValueKind kind, bool list, bool needed, bool given,
                                     std::string_view value) const {
    Raw raw;
    const ValueRead what{m_owner, m_file, m_section, key, kind, list, needed};
    if (ProbeValueRead(what, raw.value)) {
        raw.given = true;
        return raw;
    }
    raw.given = given;
    if (given) raw.value.assign(value);
    return raw;
}

std::string_view cStoryValues::Trimmed(std::string_view value) {
    const std::size_t first = value.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return value.substr(first, value.find_last_not_of(" \t\r") - first + 1);
}

std::optional<int32_t> cStoryValues::Int(std::string_view value, int32_t min, int32_t max) {
    const std::string text(Trimmed(value));
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long long read = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || read < min || read > max) return std::nullopt;
    return static_cast<int32_t>(read);
}

std::optional<bool> cStoryValues::Flag(std::string_view value) {
    std::string text(Trimmed(value));
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "1" || text == "true") return true;
    if (text == "0" || text == "false") return false;
    return std::nullopt;
}

std::string cStoryValues::NumberFault(int32_t def, int32_t min, int32_t max) {
    return "is no number in [" + std::to_string(min) + ", " + std::to_string(max) + "]: kept its default " +
           std::to_string(def);
}

std::string cStoryValues::FlagFault(bool def) {
    return std::string("is no flag (0 or 1): kept its default ") + (def ? "1" : "0");
}
