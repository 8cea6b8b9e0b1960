/*
 * Implements the save-block records, settings readers and room checks that the puzzle rooms share.
 * The vector loaders size their vector with readCount and a per-element minimum size, then read
 * element by element and return the reader's state. The number readers parse the current section
 * of an options file; the room-value readers pass their work to cRoomValues. SelectRoomSection and
 * tellLeftOut log keys that fall back to defaults. AcceptPuzzleBlock judges a room's block after
 * the room has read it, and the 16-bit helpers write and read little-endian fields byte by byte.
 */
#include "Rooms/Kit/cPuzzleShared.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cRoomValues.h"
#include "util/a_options_file.h"
#include "util/a_string.h"

namespace {

// The fewest bytes one element of each vector record takes.
constexpr std::size_t kPointSize = 8;
// Two floats make a point, so kPointSize is 8. An integer is 32 bits.
constexpr std::size_t kIntSize = 4;
// An empty string still takes its zero byte, and an empty wide string its 16-bit zero, so these
// are the lower bounds readCount checks a count against.
constexpr std::size_t kStringSize = 1;
constexpr std::size_t kWStringSize = 2;
constexpr std::size_t kFlagSize = 1;

// Reads integers from `text` on into the fields until one holds no number (each clamped to its
// field's range); moves `text` past them and gives the count read.
template <class Field>
std::size_t readIntegers(const char*& text, std::initializer_list<Field*> fields) {
    std::size_t read = 0;
    for (Field* field : fields) {
        long long value = 0;
        // Reading stops at the first field without a number, and later fields keep their values.
        const std::size_t used = string_readLong(text, value);
        if (used == 0) break;
        text += used;
        *field = static_cast<Field>(std::clamp<long long>(value, std::numeric_limits<Field>::min(),
                                                          std::numeric_limits<Field>::max()));
        ++read;
    }
    return read;
}

void logNoNumber(const char* reader, const char* key, const std::string& value) {
    log_printf("%s(). Key '%s' holds no number: '%s'", reader, key, value.c_str());
}

}  // namespace

void SavePointVector(aPayloadWriter& out, const std::vector<aVector2>& points) {
    out.writeCount(points.size());
    for (const aVector2& p : points) {
        out.writeFloat(p.x);
        out.writeFloat(p.y);
    }
}

bool LoadPointVector(aPayloadReader& in, std::vector<aVector2>& points) {
    points.resize(in.readCount(kPointSize));
    for (aVector2& p : points) {
        p.x = in.readFloat();
        p.y = in.readFloat();
    }
    return in.ok();
}

void SaveIntVector(aPayloadWriter& out, const std::vector<int32_t>& values) {
    out.writeCount(values.size());
    for (int32_t v : values) out.writeInt(v);
}

bool LoadIntVector(aPayloadReader& in, std::vector<int32_t>& values) {
    values.resize(in.readCount(kIntSize));
    for (int32_t& v : values) v = in.readInt();
    return in.ok();
}

void SaveStringVector(aPayloadWriter& out, const std::vector<std::string>& strings) {
    out.writeCount(strings.size());
    for (const std::string& s : strings) out.writeString(s);
}

bool LoadStringVector(aPayloadReader& in, std::vector<std::string>& strings) {
    strings.resize(in.readCount(kStringSize));
    for (std::string& s : strings) s = in.readString();
    return in.ok();
}

void SaveWStringVector(aPayloadWriter& out, const std::vector<std::u16string>& strings) {
    out.writeCount(strings.size());
    for (const std::u16string& s : strings) out.writeWString(s);
}

bool LoadWStringVector(aPayloadReader& in, std::vector<std::u16string>& strings) {
    strings.resize(in.readCount(kWStringSize));
    for (std::u16string& s : strings) s = in.readWString();
    return in.ok();
}

void SaveBoolVector(aPayloadWriter& out, const std::vector<bool>& flags) {
    out.writeCount(flags.size());
    for (bool f : flags) out.writeByte(f ? 1 : 0);
}

bool LoadBoolVector(aPayloadReader& in, std::vector<bool>& flags) {
    flags.assign(in.readCount(kFlagSize), false);
    for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = in.readByte() != 0;
    return in.ok();
}

aRect ReadOptionRect(const aOptionsFile& settings, const char* key, const aRect& def) {
    if (!settings.hasKey(key)) return def;
    const std::string value = settings.getKey(key);
    aRect r = def;
    const char* text = value.c_str();
    // Width and height are read only when both x and y were read. For "10 20 abc", x and y become
    // 10 and 20, and width and height keep the default's values.
    std::size_t read = readIntegers<int16_t>(text, {&r.x, &r.y});
    if (read == 2) read += readIntegers<uint16_t>(text, {&r.width, &r.height});
    // Only a value with no number at all is logged; a partly read value is not.
    if (read == 0) logNoNumber("ReadOptionRect", key, value);
    return r;
}

aVector2 ReadOptionPoint(const aOptionsFile& settings, const char* key, const aVector2& def) {
    if (!settings.hasKey(key)) return def;
    const std::string value = settings.getKey(key);
    aVector2 p = def;
    const char* text = value.c_str();
    std::size_t read = 0;
    // Each coordinate that is read overwrites the default's value. Reading stops at the first one
    // that holds no number.
    for (float* field : {&p.x, &p.y}) {
        const std::size_t used = string_readFloat(text, *field);
        if (used == 0) break;
        text += used;
        ++read;
    }
    if (read == 0) logNoNumber("ReadOptionPoint", key, value);
    return p;
}

namespace {

// Only blanks and tabs after the number.
bool restIsBlank(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    // An empty string counts as blank.
    return *text == '\0';
}

// Nothing but blanks and tabs.
bool isBlank(const std::string& value) {
    return restIsBlank(value.c_str());
}


}  // namespace

float ReadRoomFloat(const CRoomBase& room, const aOptionsFile& settings, const char* key, float def, float min,
                    float max) {
    return cRoomValues(room, const_cast<aOptionsFile&>(settings)).Float(key, def, min, max);
}

float ReadRoomFloatOr(const CRoomBase& room, const aOptionsFile& settings, const char* key, float def, float refused,
                      float min, float max) {
    return cRoomValues(room, const_cast<aOptionsFile&>(settings)).FloatOr(key, def, refused, min, max);
}

void SelectRoomSection(const CRoomBase& room, aOptionsFile& settings, const char* section,
                       std::vector<std::pair<std::string, std::string>> defaults) {
    if (settings.selectSection(section)) {
        // A key left out, misspelt or given no value is played on as if the section had no word of it.
        for (const auto& [key, value] : defaults) {
            if (settings.hasKey(key)) {
                if (!isBlank(settings.getKey(key)) || isBlank(value)) continue;
                log_printf("%s. Room '%s', section [%s] has no value for key '%s': the room plays on its default '%s'",
                           room.GetClassName(), room.GetName().c_str(), section, key.c_str(), value.c_str());
            } else {
                log_printf("%s. Room '%s', section [%s] has no key '%s': the room plays on its default '%s'",
                           room.GetClassName(), room.GetName().c_str(), section, key.c_str(), value.c_str());
            }
            settings.setKey(key, value);
        }
        return;
    }
    log_printf("%s. Room '%s', no section [%s]: the room plays on its defaults", room.GetClassName(),
               room.GetName().c_str(), section);
    // The defaults are moved into the new section, and then the section is selected so that later
    // reads find it.
    settings.addSection(section, std::move(defaults));
    settings.selectSection(section);
}

bool SelectRoomContent(const CRoomBase& room, aOptionsFile& settings, const char* section) {
    if (settings.selectSection(section)) return true;
    log_printf("%s. Room '%s', no section [%s]: the room cannot be played", room.GetClassName(),
               room.GetName().c_str(), section);
    return false;
}

bool HasRoomContentKeys(const CRoomBase& room, const aOptionsFile& settings, const char* section,
                        std::initializer_list<const char*> keys) {
    // Checking stops at the first key that is missing or blank, so at most one line is logged.
    for (const char* key : keys) {
        if (!settings.hasKey(key)) {
            log_printf("%s. Room '%s', section [%s] has no key '%s': the room cannot be played", room.GetClassName(),
                       room.GetName().c_str(), section, key);
            return false;
        }
        if (isBlank(settings.getKey(key))) {
            log_printf("%s. Room '%s', section [%s] has no value for key '%s': the room cannot be played",
                       room.GetClassName(), room.GetName().c_str(), section, key);
            return false;
        }
    }
    return true;
}

std::string PlaysOnDefault(const std::string& value) { return "the room plays on its default '" + value + "'"; }

namespace {

// A key left out of a section the room did not fill with its defaults is told here; the value then
// goes through the room's reader.
void tellLeftOut(const CRoomBase& room, const aOptionsFile& settings, const char* section, const char* key,
                 const std::string& def) {
    // Nothing is logged when the key is present, when the default is blank, or while
    // GetValueProbe() gives a non-null value.
    if (settings.hasKey(key) || isBlank(def) || GetValueProbe() != nullptr) return;
    log_printf("%s. Room '%s', section [%s] has no key '%s': the room plays on its default '%s'", room.GetClassName(),
               room.GetName().c_str(), section, key, def.c_str());
}

}  // namespace

std::string ReadRoomItemName(const CRoomBase& room, const aOptionsFile& settings, const char* section,
                             const char* key, const std::string& def, bool needs) {
    tellLeftOut(room, settings, section, key, def);
    return cRoomValues(room, const_cast<aOptionsFile&>(settings)).Item(key, def, needs ? Need::Content : Need::Optional);
}

std::string ReadRoomItemGroup(const CRoomBase& room, const aOptionsFile& settings, const char* section,
                              const char* key, const std::string& def, bool needs) {
    tellLeftOut(room, settings, section, key, def);
    return cRoomValues(room, const_cast<aOptionsFile&>(settings))
        .ItemGroup(key, def, needs ? Need::Content : Need::Optional);
}

std::optional<long long> ParseRoomInt(const std::string& value, IntNotation notation) {
    long long read = 0;
    std::size_t used = 0;
    if (notation == IntNotation::C) {
        char* end = nullptr;
        // With base 0, strtoll takes a leading "0x" as hexadecimal and a leading 0 as octal, and
        // it skips leading whitespace. On overflow it saturates to LLONG_MIN or LLONG_MAX, and
        // that value comes back here.
        read = std::strtoll(value.c_str(), &end, 0);
        used = static_cast<std::size_t>(end - value.c_str());
    } else {
        used = string_readLong(value.c_str(), read);
    }
    // The text after the number must be blank. For "12 px" this gives nothing, and for " 0x1F " in
    // C notation it gives 31.
    if (used == 0 || !restIsBlank(value.c_str() + used)) return std::nullopt;
    return read;
}

int32_t ReadRoomInt(const CRoomBase& room, const aOptionsFile& settings, const char* key, int32_t def, int32_t min,
                    int32_t max, IntNotation notation) {
    return cRoomValues(room, const_cast<aOptionsFile&>(settings)).Int(key, def, min, max, notation);
}

bool RectIntersects(const aRect& a, const aRect& b) {
    // The sums are done in 32 bits so that they cannot wrap: x = 32000 with width = 1000 gives a
    // right edge of 33000.
    const int32_t aRight = int32_t{a.x} + a.width, aBottom = int32_t{a.y} + a.height;
    const int32_t bRight = int32_t{b.x} + b.width, bBottom = int32_t{b.y} + b.height;
    // The comparisons are strict. A rectangle at x = 0 with width 10 does not intersect one at x =
    // 10.
    return a.x < bRight && b.x < aRight && a.y < bBottom && b.y < aBottom;
}

aRect RectUnion(const aRect& a, const aRect& b) {
    // Example: (0, 0, 10, 10) and (20, 5, 5, 10) give x = 0, y = 0, a right edge of 25 and a
    // bottom edge of 15, so the union is (0, 0, 25, 15).
    const int32_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    const int32_t right = std::max(int32_t{a.x} + a.width, int32_t{b.x} + b.width);
    const int32_t bottom = std::max(int32_t{a.y} + a.height, int32_t{b.y} + b.height);
    aRect r;
    r.Set(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(right - x),
          static_cast<uint16_t>(bottom - y));
    return r;
}

void DestroyWideStringPair(WideStringPair& pair) {
    // Swapping with an empty temporary hands over the buffer, which the temporary frees. clear()
    // would keep the capacity.
    std::u16string().swap(pair.first);
    std::u16string().swap(pair.second);
}

void SaveRoomFlag(aPayloadWriter& out, bool flag) { out.writeFlag(flag); }

bool LoadRoomFlag(aPayloadReader& in, bool& flag) {
    const bool read = in.readFlag();
    // On a failed read the caller's flag is left unchanged.
    if (!in.ok()) return false;
    flag = read;
    return true;
}

bool AcceptPuzzleBlock(CRoomBase& room, const char* method, const aPayloadReader& block, bool valid) {
    // The block must be valid, its reader in a good state and fully consumed. Bytes left over
    // count as a bad block, just like a cut one.
    if (valid && block.ok() && block.remaining() == 0) return true;
    log_printf("%s(). Room '%s', %s", method, room.GetName().c_str(), "bad save block");
    // Reset puts the room at (0, 0), as before the investigation places it: the room starts afresh
    // where it stands in play.
    const aVector2 pos = room.GetPos();
    // The position and view are captured before Reset moves the room to (0, 0). They are restored
    // only when the saved coordinates are finite.
    const aRect view = room.GetViewRect();
    room.Reset();
    if (AllFinite({pos.x, pos.y})) room.SetPos(pos, &view);
    return false;
}

SoundBlock ReadSoundBlock(aPayloadReader& in) {
    SoundBlock b;
    // An absent record takes only this one byte, and the state keeps its defaults.
    b.present = in.readByte() != 0;
    if (!b.present) return b;
    // The fields come in the order of the saved record. Any non-zero byte reads as true. A failed
    // read is left in the reader's state for the caller to check.
    b.state.playing = in.readByte() != 0;
    b.state.paused = in.readByte() != 0;
    b.state.muted = in.readByte() != 0;
    b.state.looped = in.readByte() != 0;
    b.state.position = in.readFloat();
    b.state.pan = in.readFloat();
    b.state.groupVolume = in.readFloat();
    b.state.volume = in.readFloat();
    return b;
}

bool SoundBlockFinite(const SoundBlock& block) {
    return !block.present ||
           AllFinite({block.state.position, block.state.pan, block.state.groupVolume, block.state.volume});
}

void WriteInt16(aPayloadWriter& out, int32_t value) {
    // The value is cut to its low 16 bits. -1 is written as FF FF, and 70000 (0x11170) as 70 11.
    const auto bits = static_cast<uint16_t>(value);
    out.writeByte(static_cast<uint8_t>(bits & 0xFFu));
    out.writeByte(static_cast<uint8_t>(bits >> 8));
}

uint16_t ReadUInt16(aPayloadReader& in) {
    const uint16_t lo = in.readByte();
    const uint16_t hi = in.readByte();
    // The low byte comes first. Bytes 70 11 give 0x1170.
    return static_cast<uint16_t>(lo | (hi << 8));
}

void WriteRect16(aPayloadWriter& out, const aRect& r) {
    WriteInt16(out, r.x);
    WriteInt16(out, r.y);
    WriteInt16(out, r.width);
    WriteInt16(out, r.height);
}

aRect ReadRect16(aPayloadReader& in) {
    aRect r;
    // x and y are turned back into signed values, so 0xFFFF reads as -1.
    r.x = static_cast<int16_t>(ReadUInt16(in));
    r.y = static_cast<int16_t>(ReadUInt16(in));
    r.width = ReadUInt16(in);
    r.height = ReadUInt16(in);
    return r;
}
