#pragma once

// The one reader of a room's settings. Every value a room takes from its settings files is read
// here, by the kind it is, and checked at the room's load against what exists: a number in the
// room's range, one of the room's items (or an item of any room, as the room looks it up), a prefix
// of its items (or of the items the player carries in), an item group, a text, a prefix of texts, a
// sound, a picture, a prefix of pictures, a font, a room, or a list of these. A prefix is checked
// against what the room looks up with it: the numbered names prefix + 1 .. prefix + count where the
// room numbers them. Each kind has one check here (Has...), which the readers and the rooms use. A value the room cannot use is told in one line naming the class, the room, the
// section, the key and the value, and the room plays on its default, or plays without it, or, where
// the value is what the room is played with, cannot be played: it stays as it is drawn, takes no
// move, gives no win, and the panel's Back leaves it (Playable() says so).
//
// The lines:
//   "<Class>. Room '<room>', section [<S>] key '<K>' = '<V>' kept its default <D>"        (a number)
//   "<Class>. Room '<room>', section [<S>] has no value for key '<K>': <outcome>"          (given empty)
//   "<Class>. Room '<room>', section [<S>] has no key '<K>': <outcome>"                     (a needed key left out)
//   "<Class>. Room '<room>', section [<S>] key '<K>' = '<V>' names no <what>: <outcome>"   (a name of nothing)
// where <outcome> is "the room plays on its default '<D>'", "the room plays without it" or "the room
// cannot be played". A key left out of its section gives the default without a line (a section read
// with SelectRoomSection's defaults tells those keys itself), unless the value is needed.
//
// Each read is reported to the value probe (cValueProbe.h) before it is checked.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cValueProbe.h"
#include "geom/a_rect.h"
#include "Rooms/Kit/cPuzzleShared.h"

class aOptionsFile;
class aSound;
class CRoomBase;

// What the room does without a usable value.
enum class Need : uint8_t {
    Optional,  // plays on the default, or without it where the default is none
    Content,   // the room cannot be played without it
};

class cRoomValues {
public:
    // Reads the room's settings `file` (its room.ini or room_ext.ini), from its current section on.
    cRoomValues(const CRoomBase& room, aOptionsFile& file);

    // ---- sections
    // A section the room plays on its defaults without (see SelectRoomSection); `defaults` lists the
    // keys whose absence is told.
    void Section(const char* section, std::vector<std::pair<std::string, std::string>> defaults = {});
    // A section that is what the room is played with; false (told, and the room cannot be played)
    // when the file has none.
    bool Content(const char* section);
    // A section the room may have: selects it and gives true when the file has it; false silently.
    bool Optional(const char* section);
    const std::string& SectionName() const { return m_section; }
    // The keys of the current section in file order (a section whose keys are names).
    std::vector<std::string> Keys() const;
    // What sections the file has (not reported to the probe: no value is read): how many, their names
    // in file order, whether one of that name is there and holds a key, and whether it holds `key`.
    std::size_t SectionCount() const;
    std::vector<std::string> SectionNames() const;
    bool HasSection(std::string_view section) const;
    bool HasKeys(std::string_view section) const;
    bool HasKeyIn(std::string_view section, std::string_view key) const;
    // For a reader of such a file that has no room to tell of: selects the section and gives its
    // keys and values as they stand; false (nothing read) where the file has none.
    static bool SectionAsItIs(aOptionsFile& file, std::string_view section,
                              std::vector<std::pair<std::string, std::string>>& keys);

    // False once a value the room is played with was refused.
    bool Playable() const { return m_playable; }
    // The room finds itself unplayable for a reason it told already.
    void Refuse() { m_playable = false; }

    // ---- numbers and other values
    int32_t Int(const char* key, int32_t def, int32_t min, int32_t max, IntNotation notation = IntNotation::DECIMAL);
    float Float(const char* key, float def, float min, float max);
    // As Float, for a room whose default without the key does not play: a value refused gives
    // `refused`, told as "kept its default <refused> for a refused value".
    float FloatOr(const char* key, float def, float refused, float min, float max);
    // A list of integers, each in [min, max], at least `minCount` of them; otherwise the default.
    std::vector<int32_t> Ints(const char* key, const std::vector<int32_t>& def, int32_t min, int32_t max,
                              std::size_t minCount = 0);
    // A list of floats, each in [min, max], exactly `count` of them where count > 0.
    std::vector<float> Floats(const char* key, const std::vector<float>& def, float min, float max,
                              std::size_t count = 0);
    // "1"/"0", "true"/"false" (any case).
    bool Flag(const char* key, bool def);
    // "x y width height" (x and y signed 16-bit, width and height unsigned 16-bit).
    aRect Rect(const char* key, const aRect& def);
    // "x y" floats.
    aVector2 Point(const char* key, const aVector2& def);
    // Hexadecimal AARRGGBB (a leading "0x" or "#" allowed).
    uint32_t Colour(const char* key, uint32_t def);
    // Text the room takes as it is; only a value given empty is refused.
    std::string Word(const char* key, const std::string& def, Need need = Need::Optional);

    // ---- names, each checked against what exists. The default is the room's own name for it
    // ("" for none).
    // One of the room's own items (a "room:item" of another room names none of them).
    std::string Item(const char* key, const std::string& def, Need need = Need::Optional);
    // One of the room's items, or "room:item" of any room of the investigation.
    std::string AnyItem(const char* key, const std::string& def, Need need = Need::Optional);
    // A list of the room's own items (`anyRoom`: or "room:item"): each name of nothing is told and
    // left out; a list given empty, or left with none, gives the default.
    std::vector<std::string> Items(const char* key, const std::vector<std::string>& def, Need need = Need::Optional,
                                   bool anyRoom = false);
    // A list of the room's own items that goes by its places: a name of nothing would move every
    // item after it, so a list naming any item the room has not is told once and the default list is
    // played on (needed: the room cannot be played).
    std::vector<std::string> ItemPlaces(const char* key, const std::string& def, Need need = Need::Optional,
                                        const char* what = "list of items of the room");
    // An item of any room by its name alone (one the player carries in from wherever it lies).
    std::string ItemByName(const char* key, const std::string& def, Need need = Need::Optional);
    // The start of the names of the room's items. Where the room numbers them (`count` > 0) it is
    // what the room looks up: the items prefix + 1 .. prefix + count, each of the room; otherwise one
    // of the room's items whose name starts with it.
    std::string ItemPrefix(const char* key, const std::string& def, Need need = Need::Optional, std::size_t count = 0);
    // The start of the names of items the player carries in (any room's, by name alone), numbered
    // prefix + 1 .. prefix + count.
    std::string CarriedItemPrefix(const char* key, const std::string& def, Need need = Need::Optional,
                                  std::size_t count = 1);
    std::string ItemGroup(const char* key, const std::string& def, Need need = Need::Optional);
    // A text id of `group` (the room's own texts: the room's name, the default).
    std::string Text(const char* key, const std::string& def, Need need = Need::Optional, const std::string* group = nullptr);
    // The start of numbered text ids of `group`: the texts prefix + 1 .. prefix + count, each there
    // (what the room looks up; where it reads on until one is missing, the first of them).
    std::string TextPrefix(const char* key, const std::string& def, Need need = Need::Optional,
                           const std::string* group = nullptr, std::size_t count = 1);
    // The start of numbered pictures of the room's lists (or the shared ones): the pictures
    // prefix + first .. prefix + (first + count - 1), each there.
    std::string PicturePrefix(const char* key, const std::string& def, Need need, int32_t first, std::size_t count);
    // A sound of the room's group, else of the global group: the sound (null: none), kept as one of
    // the room's where it is of the room's group.
    aSound* Sound(const char* key, const std::string& def, Need need = Need::Optional);
    std::string SoundName(const char* key, const std::string& def, Need need = Need::Optional);
    std::string Picture(const char* key, const std::string& def, Need need = Need::Optional);
    std::string Font(const char* key, const std::string& def, Need need = Need::Optional);
    std::string Room(const char* key, const std::string& def, Need need = Need::Optional);
    // A list of any other names, as Items: each entry `exists` does not take is told (in one line for
    // the list) and left out; a list given empty, or left with none, gives the default.
    std::vector<std::string> Names(const char* key, const std::vector<std::string>& def, Need need, ValueKind kind,
                                   const char* what, const std::function<bool(const std::string&)>& exists);
    // Any other name: `exists` says whether a name is there; `what` is how the line calls it.
    std::string Name(const char* key, const std::string& def, Need need, ValueKind kind, const char* what,
                     const std::function<bool(const std::string&)>& exists);
    // A key of the current section that is itself a name (a section whose keys name items): true
    // when `exists`; else told as "key '<K>' names no <what>: <outcome>".
    bool KeyName(const std::string& key, Need need, const char* what,
                 const std::function<bool(const std::string&)>& exists);

    // An integer as Int reads it, where it is one in [min, max]; nothing (and no line) otherwise: for
    // a room whose default for one key follows from another. Reported to the probe as a read.
    std::optional<int32_t> PeekInt(const char* key, int32_t min, int32_t max, IntNotation notation = IntNotation::DECIMAL);

    // The checks the readers use, one for each kind of name, for a room's own use on names it builds.
    bool HasItem(const std::string& name, bool anyRoom) const;
    // Any room's item by its name alone.
    bool HasItemByName(const std::string& name) const;
    bool HasItemPrefix(const std::string& prefix) const;
    // prefix + 1 .. prefix + count, each an item of the room (`anyRoom`: of any room, by name).
    bool HasNumberedItems(const std::string& prefix, std::size_t count, bool anyRoom = false) const;
    bool HasItemGroup(const std::string& group) const;
    bool HasText(const std::string& id, const std::string& group) const;
    bool HasTextPrefix(const std::string& prefix, const std::string& group) const;
    // prefix + 1 .. prefix + count, each a text of `group`.
    bool HasNumberedTexts(const std::string& prefix, const std::string& group, std::size_t count) const;
    bool HasSound(const std::string& name) const;
    bool HasPicture(const std::string& name) const;
    // prefix + first .. prefix + (first + count - 1), each a picture.
    bool HasNumberedPictures(const std::string& prefix, int32_t first, std::size_t count) const;
    bool HasFont(const std::string& name) const;
    bool HasRoom(const std::string& name) const;

private:
    struct Raw {
        bool given = false;
        std::string value;
    };
    Raw read(const char* key, ValueKind kind, bool list, Need need);
    void logKept(const char* key, const std::string& value, const std::string& def) const;
    void logNoValue(const char* key, bool given, const std::string& outcome) const;
    void logNamesNo(const char* key, const std::string& value, const char* what, const std::string& outcome) const;
    std::string outcome(Need need, const std::string& def, bool defExists);
    std::string name(const char* key, const std::string& def, Need need, ValueKind kind, bool list, const char* what,
                     const std::function<bool(const std::string&)>& exists);

    const CRoomBase& m_room;
    aOptionsFile& m_file;
    std::string m_section;
    bool m_playable = true;
};
