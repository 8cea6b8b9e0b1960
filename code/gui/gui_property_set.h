#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui_names.h"
#include "util/a_log.h"
#include "geom/a_rect.h"

namespace GUI {

// Orders names without regard to ASCII case.
int CompareNames(std::string_view a, std::string_view b);
// Whether two names are equal without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b);
// A small key that equal names (case ignored) share: tables compare it before the names.
inline uint32_t NameKey(std::string_view name) {
    if (name.empty()) return 0;
    const auto lower = [](char c) { return static_cast<uint32_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); };
    return static_cast<uint32_t>(name.size()) << 16 | lower(name.front()) << 8 | lower(name.back());
}

// One property slot: the raw text last stored and whether it was stored since the last
// PropertySet::BeginFillProperties. The readers turn the text into values the same way for every
// class; they never fail and return the stated defaults for text without a number.
struct PropertyValue {
    std::string value;
    bool set = false;

    // Decimal, "0x" hexadecimal or octal after a leading 0, optional sign; 0 without a number.
    // Values beyond 32 bits are held at the nearest limit.
    int32_t AsInt() const;
    // A decimal float; 0 without a number.
    float AsFloat() const;
    // The words true and false (any case, blanks around them left out), else true when the number
    // is not 0; false for any other text.
    bool AsBool() const;
    // Whether the text reads as a bool: true, false (any case) or a number.
    bool IsBool() const;
    // Up to four integers: x, y, width, height as signed 16-bit values. The rectangle is cleared
    // first, so missing numbers are 0.
    void AsRect(aRect& rect) const;
    aRect AsRect() const {
        aRect r;
        AsRect(r);
        return r;
    }
    // Two floats; a missing number keeps the point's previous value.
    void AsPoint(aVector2& point) const;
    // Hexadecimal ARGB (alpha in the top byte); 0 without a number.
    uint32_t AsColor() const;
    // Four hexadecimal values, cleared first.
    void AsColor4(uint32_t (&colors)[4]) const;
};

// Reads a hotkey value such as "ctrl|s" or "Shift|Alt|F1": the key's scan code (0 for none) and the
// modifier flags (1 shift, 2 ctrl, 4 alt).
void ParseHotkey(std::string_view text, int32_t& key, int32_t& modifiers);

// Named properties whose raw text comes from layout scripts and is converted into typed fields in
// one EndFillProperties step per class. The table points at slots inside the owning object; names
// must be constants that live as long as the program (see gui_names.h).
class PropertySet {
public:
    PropertySet() = default;
    virtual ~PropertySet();
    PropertySet(const PropertySet&) = delete;
    PropertySet& operator=(const PropertySet&) = delete;

    // Registers a slot under a name; a null slot is ignored and a name already present keeps its
    // first slot.
    void AddProperty(const char* name, PropertyValue* slot);
    // The same for a slot read with AsBool: Set takes only text that reads as a bool for it.
    void AddBoolProperty(const char* name, PropertyValue* slot);
    // Stores the raw text and flags the slot; true when it did. An unknown name is logged. A bool
    // slot refuses text that reads as no bool (PropertyValue::IsBool): the slot keeps its text and
    // flag, so the property keeps its value, and one line is logged naming `where` (the file and
    // the widget the text comes from), the property and the text.
    bool Set(std::string_view name, std::string_view value, std::string_view where = {});
    // A copy of the raw text, flagged or not; empty for an unknown name.
    std::string Get(std::string_view name) const;
    // The slot of a name, or null (no message).
    PropertyValue* FindProperty(std::string_view name) const;

    // Clears every slot's flag; the texts stay.
    virtual void BeginFillProperties();
    // Converts the flagged slots. Every class with properties overrides it and calls its base first.
    virtual void EndFillProperties() {}

private:
    struct Entry {
        const char* name;
        uint32_t length;
        uint32_t key;
        PropertyValue* slot;
        bool isBool;
    };
    const Entry* findEntry(std::string_view name) const;
    void addEntry(const char* name, PropertyValue* slot, bool isBool);
    // In registration order: a few dozen names, found by key first.
    std::vector<Entry> m_properties;
    uint64_t m_keyBits = 0;  // one bit per key seen: most registrations need no search
};

}  // namespace GUI
