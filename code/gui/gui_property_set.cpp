/*
 * Converts property text into values and keeps each object's table of named property slots. Set
 * stores raw text in a slot found by a case-blind name, and BeginFillProperties clears the flags.
 * Each class's EndFillProperties then reads the flagged slots through the PropertyValue readers,
 * which are built on the local strtoll and from_chars scanners. ParseHotkey turns hotkey text into
 * a code from a fixed name table plus modifier flags.
 */
#include "gui_property_set.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace GUI {

namespace {

unsigned char lower(unsigned char c) {
    // ASCII only: bytes from 128 up are returned unchanged, so names with other letters compare
    // exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

template <class T>
T clampTo(long long v) {
    // Used after strtoll, whose result is already held at the 64-bit limits: "5000000000" read as
    // int32_t gives 2147483647.
    if (v < static_cast<long long>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v > static_cast<long long>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// One number as strtoll reads it in the base after leading blanks: a sign, then digits (base 0:
// decimal, "0x" hexadecimal or octal after a leading 0; base 16: an optional "0x" and hexadecimal
// digits), up to the first character that is no digit. Out-of-range values are held at the 64-bit
// limits. False, with p left where it was, when there is no number.
bool readLong(const char*& p, int base, long long& out) {
    const char* start = p;
    while (isBlank(*p)) ++p;
    if (*p == '\0') {
        p = start;
        return false;
    }
    char* end = nullptr;
    const long long v = std::strtoll(p, &end, base);
    if (end == p) {
        p = start;
        return false;
    }
    out = v;
    // The next read starts at end and skips only blanks, so "1 2" yields two numbers and "1,2"
    // only one.
    p = end;
    return true;
}

// One integer as "%i" reads it. The value saturates far beyond 32 bits.
bool readInt(const char*& p, long long& out) {
    return readLong(p, 0, out);
}

// One value as "%x" reads it. A negative value wraps as the unsigned conversion does; a value
// beyond 32 bits is held at 0xFFFFFFFF.
bool readHex(const char*& p, uint32_t& out) {
    long long v = 0;
    if (!readLong(p, 16, v)) return false;
    if (v < 0) {
        out = v < -static_cast<long long>(0xFFFFFFFFll) ? 1u : static_cast<uint32_t>(v);
    } else {
        out = v > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
    }
    return true;
}

// One float as "%f" reads it, in the "C" notation whatever the user's locale.
bool readFloat(const char*& p, float& out) {
    const char* start = p;
    while (isBlank(*p)) ++p;
    bool negative = false;
    // from_chars accepts no leading '+', so the sign is taken here and applied after conversion.
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char* first = p;
    // The token ends at the first blank, so from_chars never reads past it, and the next read
    // resumes at result.ptr.
    const char* last = first;
    while (*last != '\0' && !isBlank(*last)) ++last;
    double v = 0.0;
    auto format = std::chars_format::general;
    // In hex format from_chars expects digits without the "0x" prefix, so the prefix is skipped:
    // "0x1p4" reads as 16.
    if (first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        first += 2;
        format = std::chars_format::hex;
    }
    const auto result = std::from_chars(first, last, v, format);
    if (result.ptr == first) {
        if (format == std::chars_format::hex) {
            // "0x" without hexadecimal digits: the 0 alone.
            out = negative ? -0.0f : 0.0f;
            p = first - 1;
            return true;
        }
        p = start;
        return false;
    }
    // On this error from_chars leaves v unchanged, so the value is rebuilt from the exponent's
    // sign: "1e-400" gives 0 and "1e400" gives infinity.
    if (result.ec == std::errc::result_out_of_range) {
        // Too small becomes 0, too large infinity.
        bool tiny = false;
        for (const char* q = first; q < result.ptr; ++q) {
            if ((*q == 'e' || *q == 'E' || *q == 'p' || *q == 'P') && q + 1 < result.ptr && q[1] == '-') tiny = true;
        }
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    float f;
    // A double above the float maximum, such as 1e39, becomes infinity; smaller values narrow by
    // cast, so 1e-50 becomes 0.
    if (std::isnan(v)) {
        f = std::numeric_limits<float>::quiet_NaN();
    } else if (v > static_cast<double>(std::numeric_limits<float>::max())) {
        f = std::numeric_limits<float>::infinity();
    } else {
        f = static_cast<float>(v);
    }
    out = negative ? -f : f;
    p = result.ptr;
    return true;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

int CompareNames(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = lower(static_cast<unsigned char>(a[i]));
        const unsigned char cb = lower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // On a common prefix the shorter name sorts first: CompareNames("Tab", "tabs") is -1.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// ---- readers ----

int32_t PropertyValue::AsInt() const {
    const char* p = value.c_str();
    long long v = 0;
    // Text without a number, such as "" or "abc", gives 0; "0x10" gives 16 and "010" gives 8.
    return readInt(p, v) ? clampTo<int32_t>(v) : 0;
}

float PropertyValue::AsFloat() const {
    const char* p = value.c_str();
    float v = 0.0f;
    return readFloat(p, v) ? v : 0.0f;
}

namespace {

// The word of a bool value, blanks around it left out: 1 for true, 0 for false, -1 for none.
int boolWord(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (SameName(text, "true")) return 1;
    if (SameName(text, "false")) return 0;
    return -1;
}

}  // namespace

bool PropertyValue::AsBool() const {
    // The words are tried before numbers. Failing both, "yes" gives false and "2" gives true;
    // leading digits are enough, so "1abc" reads as true.
    if (const int word = boolWord(value); word >= 0) return word == 1;
    const char* p = value.c_str();
    long long v = 0;
    return readInt(p, v) && v != 0;
}

bool PropertyValue::IsBool() const {
    // Accepts exactly the texts AsBool reads by word or number: "yes" is refused, while " 7 " and
    // "0x1" pass.
    if (boolWord(value) >= 0) return true;
    const char* p = value.c_str();
    long long v = 0;
    return readInt(p, v);
}

void PropertyValue::AsRect(aRect& rect) const {
    rect = aRect{};
    const char* p = value.c_str();
    long long v = 0;
    // Each read starts where the last one stopped, and the first text that is no number ends the
    // parse: "10 20" gives x 10, y 20, and width and height 0.
    if (!readInt(p, v)) return;
    rect.x = clampTo<int16_t>(v);
    if (!readInt(p, v)) return;
    rect.y = clampTo<int16_t>(v);
    // Width and height are read as signed 16-bit numbers and kept in the same 16 bits.
    if (!readInt(p, v)) return;
    rect.width = static_cast<uint16_t>(clampTo<int16_t>(v));
    if (!readInt(p, v)) return;
    rect.height = static_cast<uint16_t>(clampTo<int16_t>(v));
}

void PropertyValue::AsPoint(aVector2& point) const {
    const char* p = value.c_str();
    float v = 0.0f;
    if (!readFloat(p, v)) return;
    point.x = v;
    if (!readFloat(p, v)) return;
    point.y = v;
}

uint32_t PropertyValue::AsColor() const {
    const char* p = value.c_str();
    uint32_t v = 0;
    return readHex(p, v) ? v : 0;
}

void PropertyValue::AsColor4(uint32_t (&colors)[4]) const {
    colors[0] = colors[1] = colors[2] = colors[3] = 0;
    const char* p = value.c_str();
    for (uint32_t& c : colors) {
        // A failed read writes nothing, so that entry and those after it keep the 0 set above.
        if (!readHex(p, c)) return;
    }
}

// ---- hotkeys ----

namespace {

struct KeyName {
    const char* name;
    int32_t code;
};

// Key names in lower case, each mapped to the code ParseHotkey stores; lookups ignore case, so
// "F1" and "NumEnter" find their entries.
constexpr KeyName kKeyNames[] = {
    {"0", 11},         {"1", 2},           {"2", 3},          {"3", 4},         {"4", 5},        {"5", 6},
    {"6", 7},          {"7", 8},           {"8", 9},          {"9", 10},        {"a", 30},       {"b", 48},
    {"c", 46},         {"d", 32},          {"e", 18},         {"f", 33},        {"g", 34},       {"h", 35},
    {"i", 23},         {"j", 36},          {"k", 37},         {"l", 38},        {"m", 50},       {"n", 49},
    {"o", 24},         {"p", 25},          {"q", 16},         {"r", 19},        {"s", 31},       {"t", 20},
    {"u", 22},         {"v", 47},          {"w", 17},         {"x", 45},        {"y", 21},       {"z", 44},
    {"f1", 59},        {"f2", 60},         {"f3", 61},        {"f4", 62},       {"f5", 63},      {"f6", 64},
    {"f7", 65},        {"f8", 66},         {"f9", 67},        {"f10", 68},      {"f11", 87},     {"f12", 88},
    {"num0", 82},      {"num1", 79},       {"num2", 80},      {"num3", 81},     {"num4", 75},    {"num5", 76},
    {"num6", 77},      {"num7", 71},       {"num8", 72},      {"num9", 73},     {"numenter", 156}, {"num+", 78},
    {"num/", 181},     {"num.", 83},       {"num*", 55},      {"num-", 74},     {"'", 40},       {"`", 41},
    {"/", 53},         {"\\", 43},         {".", 52},         {"-", 12},        {"=", 13},       {"[", 26},
    {"]", 27},         {";", 39},          {"backspace", 14}, {"capslock", 58}, {"scrolllock", 70}, {"numlock", 69},
    {"insert", 210},   {"delete", 211},    {"left", 203},     {"right", 205},   {"up", 200},     {"down", 208},
    {"end", 207},      {"esc", 1},         {"home", 199},     {"enter", 28},    {"pageup", 201}, {"pagedown", 209},
    {"pause", 197},    {"lctrl", 29},      {"rctrl", 157},    {"lalt", 56},     {"ralt", 184},   {"lshift", 42},
    {"rshift", 54},    {"tab", 15},        {"space", 57},
};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == 99, "99 key names");

bool isSeparator(char c) {
    return c == '|' || c == ' ' || c == '\t';
}

// Whether token is a prefix of word, case ignored (an empty token is a prefix of every word).
bool isPrefixOf(std::string_view token, std::string_view word) {
    // Lets a shortened word stand for a modifier: "sh" or "s" means shift and "c" means ctrl.
    return token.size() <= word.size() && CompareNames(token, word.substr(0, token.size())) == 0;
}

}  // namespace

void ParseHotkey(std::string_view text, int32_t& key, int32_t& modifiers) {
    // Both outputs are reset first, so empty or blank text gives key 0 and no modifiers.
    key = 0;
    modifiers = 0;
    size_t i = 0;
    for (;;) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) return;
        size_t sep = i;
        while (sep < text.size() && !isSeparator(text[sep])) ++sep;
        // A separator after the token makes it a modifier; only the text after the last separator
        // is looked up as the key.
        if (sep < text.size()) {
            const std::string_view token = text.substr(i, sep - i);
            // Tried in the order shift, alt, ctrl; a token that prefixes none of the three is
            // ignored, so "ctrl|x|s" sets only ctrl.
            if (isPrefixOf(token, "shift")) {
                modifiers |= 1;
            } else if (isPrefixOf(token, "alt")) {
                modifiers |= 4;
            } else if (isPrefixOf(token, "ctrl")) {
                modifiers |= 2;
            }
            i = sep + 1;
            continue;
        }
        const std::string_view name = text.substr(i);
        // The last token must match a name in full, case ignored: "Ctrl|F1" gives the code listed
        // for "f1" with modifiers 2, while "ctrl|f13" leaves key 0.
        for (const KeyName& k : kKeyNames) {
            if (CompareNames(name, k.name) == 0) {
                key = k.code;
                return;
            }
        }
        return;
    }
}

// ---- property set ----

PropertySet::~PropertySet() = default;

void PropertySet::AddProperty(const char* name, PropertyValue* slot) {
    addEntry(name, slot, false);
}

void PropertySet::AddBoolProperty(const char* name, PropertyValue* slot) {
    addEntry(name, slot, true);
}

void PropertySet::addEntry(const char* name, PropertyValue* slot, bool isBool) {
    if (slot == nullptr || name == nullptr) return;
    const std::string_view n(name);
    const uint32_t key = NameKey(n);
    // The product of the key and the constant, kept as a 32-bit unsigned value, gives its top 6
    // bits, which pick one of the 64 bits of m_keyBits.
    const uint64_t bit = uint64_t{1} << (key * 2654435761u >> 26);
    // A clear bit proves no earlier name had this key, so no search is needed. A set bit may come
    // from another name with the same key or bit, such as "FontSize" and "FillType", so the names
    // are compared.
    if ((m_keyBits & bit) != 0 && FindProperty(n) != nullptr) {
        log_printf("PropertySet::AddProperty - property '%s' already exists", name);
        return;
    }
    m_keyBits |= bit;
    if (m_properties.empty()) m_properties.reserve(36);
    m_properties.push_back(Entry{name, static_cast<uint32_t>(n.size()), key, slot, isBool});
}

const PropertySet::Entry* PropertySet::findEntry(std::string_view name) const {
    const uint32_t key = NameKey(name);
    for (const Entry& e : m_properties) {
        // Equal names, case ignored, always have equal keys because NameKey lowers the first and
        // last letters, so comparing keys first skips most entries without a string compare.
        if (e.key == key && SameName(std::string_view(e.name, e.length), name)) return &e;
    }
    return nullptr;
}

PropertyValue* PropertySet::FindProperty(std::string_view name) const {
    const Entry* e = findEntry(name);
    return e != nullptr ? e->slot : nullptr;
}

bool PropertySet::Set(std::string_view name, std::string_view value, std::string_view where) {
    const Entry* e = findEntry(name);
    if (e == nullptr) {
        log_printf("PropertySet::Set - property '%.*s' not found", static_cast<int>(name.size()), name.data());
        return false;
    }
    // The text is copied into a temporary PropertyValue only to reuse IsBool's rules.
    if (e->isBool && !PropertyValue{std::string(value)}.IsBool()) {
        log_printf("%.*s%sproperty '%s' = '%.*s' is no bool (true, false, 1 or 0): it keeps its value",
                   static_cast<int>(where.size()), where.data(), where.empty() ? "PropertySet::Set - " : ": ", e->name,
                   static_cast<int>(value.size()), value.data());
        return false;
    }
    e->slot->value.assign(value);
    e->slot->set = true;
    return true;
}

std::string PropertySet::Get(std::string_view name) const {
    const PropertyValue* slot = FindProperty(name);
    if (slot == nullptr) {
        log_printf("PropertySet::Get - property '%.*s' not found", static_cast<int>(name.size()), name.data());
        return std::string();
    }
    return slot->value;
}

void PropertySet::BeginFillProperties() {
    // Only the flags are cleared: an EndFillProperties that checks `set` converts just the
    // properties written after this call, while Get still returns the old text.
    for (Entry& e : m_properties) e.slot->set = false;
}

}  // namespace GUI
