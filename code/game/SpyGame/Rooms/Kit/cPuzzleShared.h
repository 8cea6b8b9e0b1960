#pragma once

// What the puzzle rooms share: the vector records of their save blocks, the settings readers for a
// rectangle and a point, two rectangle tests, the record of two wide texts, the one shuffle, the
// one-flag record and the checks that end the reading of a puzzle room's block.
//
// Rules every puzzle room follows
//
// - Settings: a room reads its sections from "room.ini" or "room_ext.ini"; where nothing names the
//   file of a section, the room reads it from "room.ini".
// - Randomness: a_rand / a_srand only (never the C library's generator, never std::shuffle, whose
//   order differs between libraries). A reseed "from the tick count" is a_srand(platform::tickMs())
//   (tests drive it with their TestClock). A random shuffle of a list is RandomShuffle below.
// - Saves: the room's own block follows the base room's record. LoadSelf runs the base first and
//   returns at once when the base part was refused. It then takes the rest of the record as the
//   block (TakePuzzleBlock) and reads all of it into a temporary state: counts by readCount
//   (the vector loaders below do), indices checked against the lists Reset built, names compared
//   with the rebuilt records' names, enumerations in range, floats finite. Records that Reset
//   rebuilds from the settings are saved with a count (or with their names) so that a save from
//   other data is refused instead of shifting every later field. AcceptPuzzleBlock then says
//   whether to apply the state: a block that is cut, too long or holds a value out of range is
//   refused with the log line "<Class>::LoadSelf(). Room '<name>', bad save block" and the room
//   runs its own Reset; the rest of the saved game still loads (the record's reader stays good).
// - Items: looked up once (after loading, or at Reset for clones), never by name in a frame; a
//   missing item is logged once (by the lookup) and every step that uses it is skipped.
// - Drawing: an item hidden or shown only to be drawn once is drawn with CSpyItem::RenderAsVisible
//   or left out with CSpyItemManager::RenderExcept; one drawn elsewhere or in another colour goes
//   through CSpyItem::RenderAt. Neither toggles visibility (which pauses and replays sounds) nor
//   moves the item (which also moves its magic stars).
// - Sounds: looked up once with CRoomBase::GetSound; a null sound is never played. Sounds play
//   without loop at their stored volume and pan (play(false, -1, -2)).
// - Hints: a room whose hints are switched off answers false from IsHintAvailable while they are
//   off. A room that gives the hint back shows its text with CRoomBase::ShowHintText.
// - The end of the puzzle: the room clears its solve switch where it says so, hides the panel's
//   "SolveBtnPanel" (CRoomServices) and shows its completion item.
// - Slots a room does not change are not overridden: an override that only calls the base is the
//   same as none.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sound/a_sound.h"
#include "util/a_log.h"
#include "util/a_payload.h"
#include "util/a_random.h"
#include "geom/a_rect.h"

class aOptionsFile;
class CRoomBase;

// ---- vector records of a save block: a 32-bit count, then the elements
//
// point: x, y floats; integer: 32 bits; string: its bytes and a zero byte (wide string: below); flag: one byte (any
// non-zero byte loads as set). A loader reads the count with readCount, so a count larger than the
// bytes left could hold fails the reader at once; the vector then holds what was read before (empty
// for a bad count). A loader returns the reader's state.

void SavePointVector(aPayloadWriter& out, const std::vector<aVector2>& points);
bool LoadPointVector(aPayloadReader& in, std::vector<aVector2>& points);
void SaveIntVector(aPayloadWriter& out, const std::vector<int32_t>& values);
bool LoadIntVector(aPayloadReader& in, std::vector<int32_t>& values);
void SaveStringVector(aPayloadWriter& out, const std::vector<std::string>& strings);
bool LoadStringVector(aPayloadReader& in, std::vector<std::string>& strings);
void SaveBoolVector(aPayloadWriter& out, const std::vector<bool>& flags);
// wide text: its UTF-16 code units (little-endian) and a 16-bit zero.
void SaveWStringVector(aPayloadWriter& out, const std::vector<std::u16string>& strings);
bool LoadWStringVector(aPayloadReader& in, std::vector<std::u16string>& strings);
bool LoadBoolVector(aPayloadReader& in, std::vector<bool>& flags);

// ---- settings readers (the options file's current section)
//
// The key's value read as "x y width height" (x and y signed 16-bit, width and height unsigned
// 16-bit, each clamped to its range) or as "x y" floats; numbers are read in the "C" locale
// whatever the user's locale. Without the key the default comes back and nothing is logged. Fields
// the value holds no number for keep the default's values; a value without any number is logged
// with its key.
aRect ReadOptionRect(const aOptionsFile& settings, const char* key, const aRect& def);
aVector2 ReadOptionPoint(const aOptionsFile& settings, const char* key, const aVector2& def);

// ---- a number a room needs within a range: a speed, a duration, a count
//
// The key's whole value read as a number in the "C" locale (blanks around it allowed): a decimal or
// hexadecimal float for ReadRoomFloat, a decimal integer for ReadRoomInt. Without the key the default
// comes back and nothing is logged. A value that is no number ("abc", "nan", "inf", "12 px") or lies
// outside [min, max] gives the default and logs one line naming the room, the key and the value:
// "<Class>. Room '<name>', key '<key>' = '<value>' kept its default <def>". A room passes the range
// in which it stays winnable: a speed or a duration above 0, a count from 1 up to what it can hold.
// A room whose integers are written as C's "%i" reads them (a leading "0x" hexadecimal, a leading 0
// octal) passes IntNotation::C.
enum class IntNotation : uint8_t { DECIMAL, C };
float ReadRoomFloat(const CRoomBase& room, const aOptionsFile& settings, const char* key, float def, float min,
                    float max);
int32_t ReadRoomInt(const CRoomBase& room, const aOptionsFile& settings, const char* key, int32_t def, int32_t min,
                    int32_t max, IntNotation notation = IntNotation::DECIMAL);
// A value's whole text as a decimal integer (or as C's "%i" reads it), blanks after it allowed;
// nothing when it holds no number or more than one.
std::optional<long long> ParseRoomInt(const std::string& value, IntNotation notation);
// The smallest float above 0, for a range "anything above 0".
inline constexpr float kAboveZero = 1e-6f;
// As ReadRoomFloat, for a room whose default without the key does not play: a value refused gives
// `refused` (a value the room plays with) instead of `def`, in the line
// "<Class>. Room '<name>', key '<key>' = '<value>' kept its default <refused> for a refused value".
float ReadRoomFloatOr(const CRoomBase& room, const aOptionsFile& settings, const char* key, float def, float refused,
                      float min, float max);

// ---- a section a room cannot play without
//
// Selects the section. Where the settings have none, one line
// "<Class>. Room '<name>', no section [<section>]: the room plays on its defaults" and the section is
// added to the settings in memory (the file is left as it is) with the keys the room plays on, then
// selected: a room that reads it again finds it and says nothing more. Where the section is there
// without one of these keys (left out, misspelt), the key is added the same way, with one line
// "<Class>. Room '<name>', section [<section>] has no key '<key>': the room plays on its default
// '<value>'". `defaults` holds every key of the section the room plays on.
void SelectRoomSection(const CRoomBase& room, aOptionsFile& settings, const char* section,
                       std::vector<std::pair<std::string, std::string>> defaults);
// The same for a section that is what the room is played with (its tapes, its solutions, the names of
// its board), which no default stands in for: selects it and gives true; where the settings have none,
// one line "<Class>. Room '<name>', no section [<section>]: the room cannot be played" and false. Such
// a room reads it once, at its load, and then stays as it is drawn: it takes no move and gives no win,
// and the panel's Back leaves it.
bool SelectRoomContent(const CRoomBase& room, aOptionsFile& settings, const char* section);
// For the keys of the current section that are what the room is played with: true when it holds them
// all; otherwise one line "<Class>. Room '<name>', section [<section>] has no key '<key>': the room
// cannot be played" for the first one missing, and false.
bool HasRoomContentKeys(const CRoomBase& room, const aOptionsFile& settings, const char* section,
                        std::initializer_list<const char*> keys);

// ---- the tails of the lines the room's reader (cRoomValues) tells of a name of nothing
inline constexpr const char* kCannotBePlayed = "the room cannot be played";
// "the room plays on its default '<value>'"
std::string PlaysOnDefault(const std::string& value);
// The tail of a line for a name a room plays without (an item it only shows, a list's item left out).
inline constexpr const char* kPlaysWithoutIt = "the room plays without it";

// The key's value of the current section read as the name of an item (ReadRoomItemName) or of an item
// group (ReadRoomItemGroup). A value given empty is one left out: the default, and the line
// "... has no value for key '<key>'" (or "has no key '<key>'") ": the room plays on its default '<def>'"
// (none where SelectRoomSection put the default there already). A value that names nothing is told by the room's reader and gives the
// default, told in the line's tail, where the default names something; otherwise the room has none: an
// empty name comes back, told "the room cannot be played" where the room `needs` it, else "the room
// plays without it".
std::string ReadRoomItemName(const CRoomBase& room, const aOptionsFile& settings, const char* section,
                             const char* key, const std::string& def, bool needs = true);
std::string ReadRoomItemGroup(const CRoomBase& room, const aOptionsFile& settings, const char* section,
                              const char* key, const std::string& def, bool needs = true);

// ---- rectangles (right = x + width, bottom = y + height, computed in 32 bits)

// True when they overlap; rectangles that only touch along an edge do not.
bool RectIntersects(const aRect& a, const aRect& b);
// The smallest rectangle holding both (its fields cut to 16 bits).
aRect RectUnion(const aRect& a, const aRect& b);

// ---- two wide texts kept together (a caption and its variant); destroying one frees both.
struct WideStringPair {
    std::u16string first;
    std::u16string second;
};
// Frees both texts and leaves them empty (the destructor does the same).
void DestroyWideStringPair(WideStringPair& pair);

// ---- the shuffle: Fisher-Yates from the last element, j = a_rand() % (i + 1) for i from the last
// index down to 1, so one seed gives one order everywhere.
template <class T>
void RandomShuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
        const std::size_t j = static_cast<std::size_t>(a_rand()) % i;
        using std::swap;
        swap(items[i - 1], items[j]);
    }
}

// ---- the one-flag record some rooms append after the base record (a new-evidence mark, a lock
// that is open): one byte. The loader applies it only when it was read.
void SaveRoomFlag(aPayloadWriter& out, bool flag);
bool LoadRoomFlag(aPayloadReader& in, bool& flag);

// ---- reading a puzzle room's block

// The rest of the room's record as a cursor of its own; `in` passes over it and stays good.
inline aPayloadReader TakePuzzleBlock(aPayloadReader& in) { return in.readBlock(in.remaining()); }
// Whether an index read from a block names an element of a list of `size`.
inline bool IndexIn(int32_t index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) < size;
}
inline bool AllFinite(std::initializer_list<float> values) {
    for (float v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}
// True when the block was read whole (nothing cut, nothing left over) and the room found its values
// `valid`. Otherwise logs "<method>(). Room '<name>', bad save block" and runs the room's Reset, the
// room kept at its place and view (the investigation enters its current room again after a load).
bool AcceptPuzzleBlock(CRoomBase& room, const char* method, const aPayloadReader& block, bool valid);

// ---- a sound's saved state (SaveSoundState's record) read into a temporary, applied only once the
// whole block was accepted.
struct SoundBlock {
    bool present = false;
    aSoundState state;
};
SoundBlock ReadSoundBlock(aPayloadReader& in);
// True for an absent record or one whose numbers are all finite.
bool SoundBlockFinite(const SoundBlock& block);

// ---- 16-bit fields of a save block (little-endian), and a rectangle as four of them.
void WriteInt16(aPayloadWriter& out, int32_t value);
uint16_t ReadUInt16(aPayloadReader& in);
void WriteRect16(aPayloadWriter& out, const aRect& r);
// x and y read back signed, width and height unsigned.
aRect ReadRect16(aPayloadReader& in);
