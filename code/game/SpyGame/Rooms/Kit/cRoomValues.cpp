/*
 * Reads a room's settings from an options file, checks each value's form and range, and for names
 * checks that the thing named exists, falling back to a default and logging when a value is
 * refused. cRoomValues keeps the room, the file and the name of the section it reads from.
 * Section, Content and Optional choose that section, and every reader goes through read, which
 * first asks ProbeValueRead and otherwise reselects the section before looking up the key. Name
 * readers share name and Names, which take an existence test for each kind and use outcome to
 * choose the logged consequence. A missing or unusable value that content needs clears m_playable.
 */
#include "Rooms/Kit/cRoomValues.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <optional>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "gfx/a_imagemanager.h"
#include "gui_server.h"
#include "items/CItemKey.h"
#include "items/CSpyItem.h"
#include "items/CSpyItemManager.h"
#include "sound/a_sound_manager.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_string.h"

namespace {

// True when only spaces and tabs remain before the terminator. It is used after a parsed number to
// refuse trailing text, so "1.5 x" is refused while "1.5  " passes.
bool restIsBlank(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return *text == '\0';
}

// An empty value, or one made only of spaces and tabs, counts as blank.
bool isBlank(const std::string& value) { return restIsBlank(value.c_str()); }

// The value without the blanks around it.
std::string trimmed(const std::string& value) {
    const std::size_t first = value.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // The length runs from the first to the last non-blank character inclusive: for "  ab " first
    // is 2 and last is 3, giving substr(2, 2) = "ab".
    return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}


// Accepts only when string_readFloat consumed at least one character, only blanks follow, and the
// number lies in [min, max]. The negated comparison also refuses NaN, because every comparison
// with NaN is false.
std::optional<float> parseFloat(const std::string& value, float min, float max) {
    float read = 0.0f;
    const std::size_t used = string_readFloat(value.c_str(), read);
    if (used == 0 || !restIsBlank(value.c_str() + used) || !(read >= min && read <= max)) return std::nullopt;
    return read;
}

// Joins names with ", " for log lines, so {"a", "b"} gives "a, b".
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Space-separated %g forms, used to show a list default in log lines: {1, 2.5} gives "1 2.5".
template <class T>
std::string joinedNumbers(const std::vector<T>& values) {
    std::string out;
    for (const T v : values) {
        out += (out.empty() ? "" : " ") + string_format("%g", static_cast<double>(v));
    }
    return out;
}

// Reaches the item manager through a non-const room and hands it back read-only; every caller here
// only queries it.
const CSpyItemManager& itemsOf(const CRoomBase& room) { return const_cast<CRoomBase&>(room).GetItemManager(); }

}  // namespace

// Starts on whatever section the file already has selected, so reads made before any Section,
// Content or Optional call go to that section.
cRoomValues::cRoomValues(const CRoomBase& room, aOptionsFile& file)
    : m_room(room), m_file(file), m_section(file.getSectionName()) {}

// After the selection, the name is recorded so that later reads can reselect it.
void cRoomValues::Section(const char* section, std::vector<std::pair<std::string, std::string>> defaults) {
    SelectRoomSection(m_room, m_file, section, std::move(defaults));
    m_section = section;
}

// The name is recorded even when selection fails. A failed content section marks the room
// unplayable, and nothing here sets m_playable back to true.
bool cRoomValues::Content(const char* section) {
    m_section = section;
    if (SelectRoomContent(m_room, m_file, section)) return true;
    m_playable = false;
    return false;
}

// A missing optional section only returns false; the room stays playable.
bool cRoomValues::Optional(const char* section) {
    m_section = section;
    return m_file.selectSection(section);
}

// Lists keys only while the file's current section is the one this reader names. If another
// section is selected, the result is empty rather than that section's keys.
std::vector<std::string> cRoomValues::Keys() const {
    std::vector<std::string> keys;
    if (const aOptionsFile::Section* s = m_file.currentSection(); s != nullptr && s->name == m_section) {
        for (const auto& [key, value] : s->keys) keys.push_back(key);
    }
    return keys;
}

std::size_t cRoomValues::SectionCount() const { return m_file.sections().size(); }

std::vector<std::string> cRoomValues::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(m_file.sections().size());
    for (const aOptionsFile::Section& s : m_file.sections()) names.push_back(s.name);
    return names;
}

// True if any section of the file has that name.
bool cRoomValues::HasSection(std::string_view section) const {
    const auto& all = m_file.sections();
    return std::any_of(all.begin(), all.end(), [section](const aOptionsFile::Section& s) { return s.name == section; });
}

bool cRoomValues::HasKeys(std::string_view section) const {
    // The first section of the name, as the file selects it.
    for (const aOptionsFile::Section& s : m_file.sections()) {
        if (s.name == section) return !s.keys.empty();
    }
    return false;
}

bool cRoomValues::SectionAsItIs(aOptionsFile& file, std::string_view section,
                                std::vector<std::pair<std::string, std::string>>& keys) {
    // Cleared first, so a missing section returns false with an empty list.
    keys.clear();
    if (!file.selectSection(section)) return false;
    // A selected section without a current entry still returns true, with no keys.
    if (const aOptionsFile::Section* s = file.currentSection()) keys = s->keys;
    return true;
}

bool cRoomValues::HasKeyIn(std::string_view section, std::string_view key) const { return m_file.hasSectionKey(section, key); }

cRoomValues::Raw cRoomValues::read(const char* key, ValueKind kind, bool list, Need need) {
    Raw raw;
    const std::string file = m_file.path();
    // The request describes the room, file path, section, key, kind, whether it is a list, and
    // whether content needs it. A value the probe supplies counts as given, and the file is not
    // consulted.
    const ValueRead what{m_room.GetName(), file, m_section, key, kind, list, need == Need::Content};
    if (ProbeValueRead(what, raw.value)) {
        raw.given = true;
        return raw;
    }
    // The section may not be current where a room selected another in between.
    if (m_file.getSectionName() != m_section) m_file.selectSection(m_section);
    // Given means the key exists. A present key with an empty value still counts as given, and the
    // readers deal with the blank value themselves.
    raw.given = m_file.hasKey(key);
    if (raw.given) raw.value = m_file.getKey(key);
    return raw;
}

void cRoomValues::logKept(const char* key, const std::string& value, const std::string& def) const {
    log_printf("%s. Room '%s', section [%s] key '%s' = '%s' kept its default %s", m_room.GetClassName(),
               m_room.GetName().c_str(), m_section.c_str(), key, value.c_str(), def.c_str());
}

void cRoomValues::logNoValue(const char* key, bool given, const std::string& outcome) const {
    log_printf("%s. Room '%s', section [%s] has no %s '%s': %s", m_room.GetClassName(), m_room.GetName().c_str(),
               m_section.c_str(), given ? "value for key" : "key", key, outcome.c_str());
}

void cRoomValues::logNamesNo(const char* key, const std::string& value, const char* what,
                             const std::string& outcome) const {
    log_printf("%s. Room '%s', section [%s] key '%s' = '%s' names no %s: %s", m_room.GetClassName(),
               m_room.GetName().c_str(), m_section.c_str(), key, value.c_str(), what, outcome.c_str());
}

// Chooses the consequence text and applies it. An existing, non-blank default plays on; otherwise
// a content need clears m_playable; otherwise the room plays without the value. Call it only where
// that consequence really happens, since logging through it can make the room unplayable.
std::string cRoomValues::outcome(Need need, const std::string& def, bool defExists) {
    if (!isBlank(def) && defExists) return PlaysOnDefault(def);
    if (need == Need::Content) {
        m_playable = false;
        return kCannotBePlayed;
    }
    return kPlaysWithoutIt;
}

// ---- numbers and other values

int32_t cRoomValues::Int(const char* key, int32_t def, int32_t min, int32_t max, IntNotation notation) {
    // An absent key returns def silently; only a present value that fails to parse or lies out of
    // range is logged.
    const Raw raw = read(key, ValueKind::Number, false, Need::Optional);
    if (!raw.given) return def;
    const std::optional<long long> v = ParseRoomInt(raw.value, notation);
    // The range is checked on the 64-bit parse before narrowing, so "3000000000" is refused rather
    // than wrapped.
    if (!v || *v < min || *v > max) {
        logKept(key, raw.value, string_fromInt(def));
        return def;
    }
    return static_cast<int32_t>(*v);
}

// Makes the same checks as Int, but reports absence or refusal as nullopt and logs nothing, so a
// caller can test a key without a default.
std::optional<int32_t> cRoomValues::PeekInt(const char* key, int32_t min, int32_t max, IntNotation notation) {
    const Raw raw = read(key, ValueKind::Number, false, Need::Optional);
    if (!raw.given) return std::nullopt;
    const std::optional<long long> v = ParseRoomInt(raw.value, notation);
    if (!v || *v < min || *v > max) return std::nullopt;
    return static_cast<int32_t>(*v);
}

float cRoomValues::Float(const char* key, float def, float min, float max) {
    return FloatOr(key, def, def, min, max);
}

// refused lets a bad value fall to a different number than an absent key does. With def 1 and
// refused 0, the value "abc" returns 0 and logs it as kept for a refused value.
float cRoomValues::FloatOr(const char* key, float def, float refused, float min, float max) {
    const Raw raw = read(key, ValueKind::Number, false, Need::Optional);
    if (!raw.given) return def;
    const std::optional<float> v = parseFloat(raw.value, min, max);
    if (!v) {
        const std::string kept = string_format("%g", static_cast<double>(refused));
        logKept(key, raw.value, refused == def ? kept : kept + " for a refused value");
        return refused;
    }
    return *v;
}

std::vector<int32_t> cRoomValues::Ints(const char* key, const std::vector<int32_t>& def, int32_t min, int32_t max,
                                       std::size_t minCount) {
    const Raw raw = read(key, ValueKind::Number, true, Need::Optional);
    if (!raw.given) return def;
    std::vector<std::string> parts;
    aOptionsFile::parseList(raw.value, parts);
    std::vector<int32_t> out;
    // The list needs at least one element and at least minCount of them; a shorter list is refused
    // whole.
    bool ok = parts.size() >= std::max<std::size_t>(minCount, 1);
    for (const std::string& part : parts) {
        const std::optional<long long> v = ParseRoomInt(part, IntNotation::DECIMAL);
        // One bad element refuses the whole list and returns def, not the good elements read
        // before it. Each element is read as decimal only.
        if (!v || *v < min || *v > max) {
            ok = false;
            break;
        }
        out.push_back(static_cast<int32_t>(*v));
    }
    if (!ok) {
        logKept(key, raw.value, "'" + joinedNumbers(def) + "'");
        return def;
    }
    return out;
}

std::vector<float> cRoomValues::Floats(const char* key, const std::vector<float>& def, float min, float max,
                                       std::size_t count) {
    const Raw raw = read(key, ValueKind::Number, true, Need::Optional);
    if (!raw.given) return def;
    std::vector<float> out;
    const char* text = raw.value.c_str();
    bool ok = true;
    // Commas and blanks both separate values, and runs of them are skipped, so "1, 2,,3" gives 1 2
    // 3.
    while (ok && !restIsBlank(text)) {
        while (*text == ' ' || *text == '\t' || *text == ',') ++text;
        float v = 0.0f;
        const std::size_t used = string_readFloat(text, v);
        if (used == 0 || !(v >= min && v <= max)) {
            ok = false;
            break;
        }
        out.push_back(v);
        text += used;
        while (*text == ' ' || *text == '\t' || *text == ',') ++text;
    }
    // With count 0 any non-empty list is accepted; otherwise the length must match exactly, so
    // count 3 refuses "1 2".
    if (!ok || out.empty() || (count > 0 && out.size() != count)) {
        logKept(key, raw.value, "'" + joinedNumbers(def) + "'");
        return def;
    }
    return out;
}

bool cRoomValues::Flag(const char* key, bool def) {
    const Raw raw = read(key, ValueKind::Flag, false, Need::Optional);
    if (!raw.given) return def;
    std::string v = trimmed(raw.value);
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Matched case-insensitively after trimming, so " TRUE " is true. Anything else, such as
    // "yes", keeps def and logs it.
    if (v == "1" || v == "true") return true;
    if (v == "0" || v == "false") return false;
    logKept(key, raw.value, def ? "1" : "0");
    return def;
}

aRect cRoomValues::Rect(const char* key, const aRect& def) {
    const Raw raw = read(key, ValueKind::Rect, false, Need::Optional);
    if (!raw.given) return def;
    long long f[4] = {};
    const char* text = raw.value.c_str();
    std::size_t n = 0;
    // Reads up to four integers and skips commas before each. A fifth value leaves text behind
    // that fails restIsBlank, which refuses the whole rectangle.
    for (; n < 4; ++n) {
        while (*text == ',') ++text;
        const std::size_t used = string_readLong(text, f[n]);
        if (used == 0) break;
        text += used;
    }
    // x and y must fit int16, and width and height must fit uint16. These limits are checked on
    // the 64-bit reads before narrowing, so a width of -1 or 70000 is refused.
    const bool ok = n == 4 && restIsBlank(text) && f[0] >= std::numeric_limits<int16_t>::min() &&
                    f[0] <= std::numeric_limits<int16_t>::max() && f[1] >= std::numeric_limits<int16_t>::min() &&
                    f[1] <= std::numeric_limits<int16_t>::max() && f[2] >= 0 &&
                    f[2] <= std::numeric_limits<uint16_t>::max() && f[3] >= 0 &&
                    f[3] <= std::numeric_limits<uint16_t>::max();
    if (!ok) {
        logKept(key, raw.value, string_format("'%d %d %d %d'", def.x, def.y, def.width, def.height));
        return def;
    }
    aRect r;
    r.Set(static_cast<int16_t>(f[0]), static_cast<int16_t>(f[1]), static_cast<uint16_t>(f[2]),
          static_cast<uint16_t>(f[3]));
    return r;
}

aVector2 cRoomValues::Point(const char* key, const aVector2& def) {
    const Raw raw = read(key, ValueKind::Point, false, Need::Optional);
    if (!raw.given) return def;
    float v[2] = {};
    const char* text = raw.value.c_str();
    std::size_t n = 0;
    for (; n < 2; ++n) {
        while (*text == ',') ++text;
        const std::size_t used = string_readFloat(text, v[n]);
        if (used == 0) break;
        text += used;
    }
    // Needs exactly two numbers and no other text. Unlike Rect, the values have no range check.
    if (n != 2 || !restIsBlank(text)) {
        logKept(key, raw.value, string_format("'%g %g'", static_cast<double>(def.x), static_cast<double>(def.y)));
        return def;
    }
    return aVector2{v[0], v[1]};
}

uint32_t cRoomValues::Colour(const char* key, uint32_t def) {
    const Raw raw = read(key, ValueKind::Colour, false, Need::Optional);
    if (!raw.given) return def;
    std::string v = trimmed(raw.value);
    // An optional 0x, 0X or # prefix may precede 1 to 8 hex digits. Fewer digits leave the high
    // bytes zero, so "#FF0000" gives 0x00FF0000, with alpha 0.
    if (v.starts_with("0x") || v.starts_with("0X")) {
        v.erase(0, 2);
    } else if (v.starts_with("#")) {
        v.erase(0, 1);
    }
    // The limit of eight digits keeps the value within 32 bits before strtoul.
    const bool ok = !v.empty() && v.size() <= 8 &&
                    std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    if (!ok) {
        logKept(key, raw.value, string_format("%08X", def));
        return def;
    }
    return static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 16));
}

std::string cRoomValues::Word(const char* key, const std::string& def, Need need) {
    const Raw raw = read(key, ValueKind::Word, false, need);
    if (!raw.given) return def;
    // A non-blank value is returned trimmed, with no existence check.
    if (!isBlank(raw.value)) return trimmed(raw.value);
    // A blank value goes through outcome, which clears m_playable for content. The result is def,
    // or empty when def is blank.
    logNoValue(key, true, outcome(need, def, true));
    return isBlank(def) ? std::string() : def;
}

// ---- names

bool cRoomValues::HasItem(const std::string& name, bool anyRoom) const {
    if (isBlank(name)) return false;
    // The whole name is tried in this room first. Only names that contain ':' are then split into
    // room and item as CItemKey reads them, and an empty room part means this room.
    if (itemsOf(m_room).HasItem(name)) return true;
    if (!anyRoom || name.find(':') == std::string::npos) return false;
    const CItemKey named(name);
    const std::string& roomName = named.GetRoomName().empty() ? m_room.GetName() : named.GetRoomName();
    if (roomName == m_room.GetName()) return itemsOf(m_room).HasItem(named.GetItemName());
    const CRoomsManager* rooms = m_room.GetRoomsManager();
    return rooms != nullptr && rooms->HasItem(roomName, named.GetItemName());
}

bool cRoomValues::HasItemByName(const std::string& name) const {
    if (isBlank(name)) return false;
    // After this room, each room the manager lists is asked in turn, and the first that has the
    // name answers true. The name is not split on ':'.
    if (itemsOf(m_room).HasItem(name)) return true;
    const CRoomsManager* rooms = m_room.GetRoomsManager();
    if (rooms == nullptr) return false;
    for (const auto& [roomName, room] : rooms->GetRooms()) {
        if (rooms->HasItem(roomName, name)) return true;
    }
    return false;
}

bool cRoomValues::HasNumberedItems(const std::string& prefix, std::size_t count, bool anyRoom) const {
    if (isBlank(prefix) || count == 0) return false;
    // Every name from prefix1 to prefixN must exist: prefix "key" with count 3 needs key1, key2
    // and key3. With anyRoom, each name may be in a different room.
    for (std::size_t n = 1; n <= count; ++n) {
        const std::string name = prefix + std::to_string(n);
        if (!(anyRoom ? HasItemByName(name) : itemsOf(m_room).HasItem(name))) return false;
    }
    return true;
}

bool cRoomValues::HasItemPrefix(const std::string& prefix) const {
    if (isBlank(prefix)) return false;
    const CSpyItemManager& items = itemsOf(m_room);
    for (std::size_t i = 0; i < items.GetItemCount(); ++i) {
        // Matches on the item name's start, so an item named exactly the prefix also counts.
        if (items.GetItemAt(i)->GetKeyRef().GetItemName().starts_with(prefix)) return true;
    }
    return false;
}

bool cRoomValues::HasItemGroup(const std::string& group) const {
    if (isBlank(group)) return false;
    const CSpyItemManager& items = itemsOf(m_room);
    for (std::size_t i = 0; i < items.GetItemCount(); ++i) {
        // The group must match exactly; any single item of the room in that group is enough.
        if (items.GetItemAt(i)->GetGroupRef() == group) return true;
    }
    return false;
}

bool cRoomValues::HasText(const std::string& id, const std::string& group) const {
    // False without a locale server, whereas sounds, pictures and fonts accept any name when their
    // system is absent.
    return !isBlank(id) && g_localeServer != nullptr && g_localeServer->findString(id.c_str(), group.c_str()) != nullptr;
}

bool cRoomValues::HasTextPrefix(const std::string& prefix, const std::string& group) const {
    return !isBlank(prefix) && g_localeServer != nullptr && g_localeServer->hasPrefix(prefix, group);
}

bool cRoomValues::HasNumberedTexts(const std::string& prefix, const std::string& group, std::size_t count) const {
    if (isBlank(prefix) || count == 0) return false;
    for (std::size_t n = 1; n <= count; ++n) {
        if (!HasText(prefix + std::to_string(n), group)) return false;
    }
    return true;
}

bool cRoomValues::HasSound(const std::string& name) const {
    if (isBlank(name)) return false;
    // Without a sound system every name is taken: nothing is played anyway.
    aSoundManager* sounds = m_room.Sounds();
    // The room's own name is tried first, then an empty room name.
    return sounds == nullptr || sounds->HasSound(name, m_room.GetName()) || sounds->HasSound(name, std::string());
}

bool cRoomValues::HasPicture(const std::string& name) const {
    if (isBlank(name)) return false;
    aImageManager* images = m_room.Images();
    // Without an image manager any non-blank name is accepted. Otherwise the name is tried under
    // the room's name, then without one.
    return images == nullptr || images->HasImage(name.c_str(), m_room.GetName().c_str()) || images->HasImage(name.c_str());
}

bool cRoomValues::HasNumberedPictures(const std::string& prefix, int32_t first, std::size_t count) const {
    if (isBlank(prefix) || count == 0) return false;
    for (std::size_t i = 0; i < count; ++i) {
        // Numbering starts at first, so prefix "p" with first 0 and count 3 needs p0, p1 and p2.
        // The sum is taken in long long so that a first near the int32 limit cannot overflow.
        if (!HasPicture(prefix + std::to_string(static_cast<long long>(first) + static_cast<long long>(i)))) return false;
    }
    return true;
}

bool cRoomValues::HasFont(const std::string& name) const {
    const GUI::Server* gui = GUI::Server::getSingletonPtr();
    // Without a GUI server any non-blank name is accepted.
    return !isBlank(name) && (gui == nullptr || gui->GetFont(name) != nullptr);
}

bool cRoomValues::HasRoom(const std::string& name) const {
    const CRoomsManager* rooms = m_room.GetRoomsManager();
    // The room's own name is accepted even when there is no rooms manager.
    return !isBlank(name) && (name == m_room.GetName() || (rooms != nullptr && rooms->HasRoom(name)));
}

std::string cRoomValues::name(const char* key, const std::string& def, Need need, ValueKind kind, bool list,
                              const char* what, const std::function<bool(const std::string&)>& exists) {
    const Raw raw = read(key, kind, list, need);
    // The default is looked up only where it is played on, so a default the room has no use for
    // (its settings name another) is never asked for.
    const auto defExists = [&] { return !isBlank(def) && exists(def); };
    // For an absent key, a blank default returns empty and is logged only when content needs the
    // value. A non-blank default is returned if it exists; otherwise it is logged with its
    // consequence and empty is returned.
    if (!raw.given) {
        if (isBlank(def)) {
            if (need == Need::Content) logNoValue(key, false, outcome(need, def, false));
            return {};
        }
        if (defExists()) return def;
        logNamesNo(key, def, what, outcome(need, def, false));
        return {};
    }
    const std::string value = trimmed(raw.value);
    // A present value wins only if it is non-empty and exists. Otherwise def is used when it
    // exists, else empty, and the log says whether the value was blank or named nothing. For
    // example, key = "Door2" with no such item and an existing default "Door1" logs Door2 and
    // returns "Door1".
    if (!value.empty() && exists(value)) return value;
    const bool onDefault = defExists();
    if (value.empty()) {
        logNoValue(key, true, outcome(need, def, onDefault));
    } else {
        logNamesNo(key, value, what, outcome(need, def, onDefault));
    }
    return onDefault ? def : std::string();
}

std::string cRoomValues::Name(const char* key, const std::string& def, Need need, ValueKind kind, const char* what,
                              const std::function<bool(const std::string&)>& exists) {
    return name(key, def, need, kind, false, what, exists);
}

bool cRoomValues::KeyName(const std::string& key, Need need, const char* what,
                          const std::function<bool(const std::string&)>& exists) {
    // Tests a name handed in directly rather than one read from the file. A failure is logged with
    // no default, so for content it clears m_playable.
    if (exists(key)) return true;
    log_printf("%s. Room '%s', section [%s] key '%s' names no %s: %s", m_room.GetClassName(), m_room.GetName().c_str(),
               m_section.c_str(), key.c_str(), what, outcome(need, {}, false).c_str());
    return false;
}

std::string cRoomValues::Item(const char* key, const std::string& def, Need need) {
    // Accepts only items of this room, with no room:item split.
    return name(key, def, need, ValueKind::Item, false, "item of the room",
                [this](const std::string& n) { return HasItem(n, false); });
}

std::string cRoomValues::AnyItem(const char* key, const std::string& def, Need need) {
    // Also accepts "room:item" names that point into other rooms.
    return name(key, def, need, ValueKind::ItemOfAnyRoom, false, "item",
                [this](const std::string& n) { return HasItem(n, true); });
}

std::vector<std::string> cRoomValues::Items(const char* key, const std::vector<std::string>& def, Need need,
                                            bool anyRoom) {
    return Names(key, def, need, anyRoom ? ValueKind::ItemOfAnyRoom : ValueKind::Item,
                 anyRoom ? "item" : "item of the room",
                 [this, anyRoom](const std::string& n) { return HasItem(n, anyRoom); });
}

std::vector<std::string> cRoomValues::ItemPlaces(const char* key, const std::string& def, Need need, const char* what) {
    // The whole list is tested as one name value: every entry must be an item of this room, so one
    // unknown entry refuses the list and falls back to def. The accepted text is then split again
    // for the result.
    const auto whole = [this](const std::string& list) {
        std::vector<std::string> names;
        aOptionsFile::parseList(list, names);
        return !names.empty() &&
               std::all_of(names.begin(), names.end(), [this](const std::string& n) { return HasItem(n, false); });
    };
    std::vector<std::string> names;
    aOptionsFile::parseList(Name(key, def, need, ValueKind::Item, what, whole), names);
    return names;
}

std::vector<std::string> cRoomValues::Names(const char* key, const std::vector<std::string>& def, Need need,
                                            ValueKind kind, const char* what,
                                            const std::function<bool(const std::string&)>& exists) {
    const Raw raw = read(key, kind, true, need);
    const std::string defText = joined(def);
    // Any non-empty default counts as usable; its names are not tested.
    const bool defExists = !def.empty();
    if (!raw.given) {
        // An absent key returns def. It is logged only when content needs the value and there is
        // no default.
        if (def.empty() && need == Need::Content) logNoValue(key, false, outcome(need, defText, false));
        return def;
    }
    std::vector<std::string> names;
    aOptionsFile::parseList(raw.value, names);
    if (names.empty()) {
        logNoValue(key, true, outcome(need, defText, defExists));
        return def;
    }
    std::vector<std::string> kept;
    std::vector<std::string> refused;
    // Splits the names into known and unknown ones. With "a, x, b" where only x is unknown, the
    // result is {a, b}, and x is logged once as left out.
    for (const std::string& n : names) (exists(n) ? kept : refused).push_back(n);
    if (refused.empty()) return kept;
    if (kept.empty()) {
        // When no name is known, the result falls back to the default as a whole.
        logNamesNo(key, raw.value, what, outcome(need, defText, defExists));
        return def;
    }
    // Told once for the list, naming what is left out.
    logNamesNo(key, joined(refused), what, std::string(kPlaysWithoutIt));
    return kept;
}

std::string cRoomValues::ItemByName(const char* key, const std::string& def, Need need) {
    return name(key, def, need, ValueKind::ItemByName, false, "item",
                [this](const std::string& n) { return HasItemByName(n); });
}

std::string cRoomValues::ItemPrefix(const char* key, const std::string& def, Need need, std::size_t count) {
    // With a count, the names prefix1 to prefixN must all be in this room; with count 0, a single
    // item starting with the prefix is enough.
    if (count > 0) {
        return name(key, def, need, ValueKind::ItemPrefix, false, "item starting so",
                    [this, count](const std::string& n) { return HasNumberedItems(n, count); });
    }
    return name(key, def, need, ValueKind::ItemPrefix, false, "item starting so",
                [this](const std::string& n) { return HasItemPrefix(n); });
}

std::string cRoomValues::CarriedItemPrefix(const char* key, const std::string& def, Need need, std::size_t count) {
    // The numbered names are searched across all rooms; each may be found in a different room.
    return name(key, def, need, ValueKind::ItemPrefix, false, "item starting so",
                [this, count](const std::string& n) { return HasNumberedItems(n, count, true); });
}

std::string cRoomValues::ItemGroup(const char* key, const std::string& def, Need need) {
    return name(key, def, need, ValueKind::ItemGroup, false, "item group",
                [this](const std::string& n) { return HasItemGroup(n); });
}

std::string cRoomValues::Text(const char* key, const std::string& def, Need need, const std::string* group) {
    // The group defaults to the room's name. g is captured by reference, which holds because name
    // finishes before g goes out of scope.
    const std::string g = group != nullptr ? *group : m_room.GetName();
    return name(key, def, need, ValueKind::Text, false, "text", [this, &g](const std::string& n) { return HasText(n, g); });
}

std::string cRoomValues::TextPrefix(const char* key, const std::string& def, Need need, const std::string* group,
                                    std::size_t count) {
    const std::string g = group != nullptr ? *group : m_room.GetName();
    // Requires the numbered texts prefix1 to prefixN in the chosen group.
    return name(key, def, need, ValueKind::TextPrefix, false, "text starting so",
                [this, &g, count](const std::string& n) { return HasNumberedTexts(n, g, count); });
}

std::string cRoomValues::PicturePrefix(const char* key, const std::string& def, Need need, int32_t first,
                                       std::size_t count) {
    // Requires count pictures numbered upward from first.
    return name(key, def, need, ValueKind::PicturePrefix, false, "picture starting so",
                [this, first, count](const std::string& n) { return HasNumberedPictures(n, first, count); });
}

std::string cRoomValues::SoundName(const char* key, const std::string& def, Need need) {
    return name(key, def, need, ValueKind::Sound, false, "sound", [this](const std::string& n) { return HasSound(n); });
}

aSound* cRoomValues::Sound(const char* key, const std::string& def, Need need) {
    const std::string n = SoundName(key, def, need);
    // An empty name, whether from refusal or from having no default, gives nullptr without asking
    // the room.
    return n.empty() ? nullptr : m_room.GetSound(n);
}

std::string cRoomValues::Picture(const char* key, const std::string& def, Need need) {
    return name(key, def, need, ValueKind::Picture, false, "picture", [this](const std::string& n) { return HasPicture(n); });
}

std::string cRoomValues::Font(const char* key, const std::string& def, Need need) {
    return name(key, def, need, ValueKind::Font, false, "font", [this](const std::string& n) { return HasFont(n); });
}

std::string cRoomValues::Room(const char* key, const std::string& def, Need need) {
    // The room's own name counts as an existing room.
    return name(key, def, need, ValueKind::Room, false, "room", [this](const std::string& n) { return HasRoom(n); });
}
