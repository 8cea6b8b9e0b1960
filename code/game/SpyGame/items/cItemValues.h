#pragma once

// The one reader of the items' own files: a room's "objects.ini" (its scene objects, read by the
// object kinds' Init) and its "items.ini" and "items_ext.ini" (its items, read by the item manager
// before it makes the items). Every value is read here by the kind it is: a number in its range, a
// position on the room's canvas, a zoom above 0, a flag, a colour, one of a set of words, or a name
// checked at load against what the room has (a picture, a font, a text, a sound, an object). The
// names of items, item groups and rooms an item leads to or waits on (given empty is told here) are
// checked by CheckItemNames once every room is made: the rooms and items they name may be made after
// it. The groups an item joins ("Group", "ISpyGroup") are names the files define: words. Each
// read is reported to the value probe (cValueProbe.h) first, with the reading class as
// owner, the file, the section (the object or the item) and the key.
//
// A value the reader cannot use is told in one line naming the room, the file, the object or item,
// the key and the value, and the default is kept (or the object goes without it, or the item is
// left out, as the line says):
//   "<Class>::<method>(). Room '<room>', file '<file>' [<section>]: <key> '<value>' <told>."
//   "<Class>::<method>(). Room '<room>', file '<file>' [<section>]: <key> is missing: <outcome>."
// The checks are lookups; nothing is built for a value that is fine.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "cValueProbe.h"

class aOptionsFile;
class CRoomsManager;
class CSpyObjManager;

class cItemValues {
public:
    // The canvas the rooms are drawn on: a position read for an object lies on it.
    static constexpr int32_t kCanvasWidth = 1024;
    static constexpr int32_t kCanvasHeight = 768;

    // Reads the current section of `file` for the class `owner`, whose `method` tells the lines, in
    // the room `room`.
    cItemValues(const char* owner, const char* method, const std::string& room, const aOptionsFile& file);

    struct Raw {
        bool given = false;
        std::string value;
    };
    // The file's value, or the probe's where it hands another.
    Raw Read(const char* key, ValueKind kind, bool list = false, bool needed = false) const;

    // An integer in [min, max]; `needed`: a missing key is told too.
    int32_t Int(const char* key, int32_t def, int32_t min, int32_t max, bool needed = false) const;
    // A decimal number in [min, max] ("C" notation as a whole); `aboveMin`: greater than min.
    float Decimal(const char* key, float def, float min, float max, bool aboveMin = false) const;
    // An integer flag (any integer, not 0 is true) or "true"/"false".
    bool Flag(const char* key, bool def) const;
    // A colour AARRGGBB. Six digits or fewer give alpha 0: kept, and told, for what is drawn in it is
    // not seen.
    uint32_t Colour(const char* key, uint32_t def) const;
    // One of the words (exact, with case); told and the default for any other.
    int32_t OneOf(const char* key, std::initializer_list<std::pair<const char*, int32_t>> words, int32_t def) const;
    // A name `exists` takes, or "" (told with `outcome`) for a name of nothing or no value; a missing
    // key gives "" silently unless `needed`.
    // `given` (when not null) tells whether the key was there.
    std::string Name(const char* key, ValueKind kind, const char* what, const std::function<bool(const std::string&)>& exists,
                     const char* outcome, bool needed = false, bool* given = nullptr) const;

    // The line for the key and its value; Tell logs it.
    std::string Line(const char* key, std::string_view value, const std::string& told) const;
    void Tell(const char* key, std::string_view value, const std::string& told) const;
    void TellMissing(const char* key, const std::string& outcome) const;

    const std::string& Section() const { return m_section; }
    const aOptionsFile& File() const { return m_file; }

    // The items' files of a room, read before its items are made: every key of every section of
    // "items.ini" that "items_ext.ini" does not replace, and every key of "items_ext.ini". A value
    // given by the probe is written into its file; a value refused is taken out of it (the item
    // then has that key's default), except a class of no item, an object of nothing (the item is left
    // out) and a word of a set (which the item reads as its default).
    static void CheckItemFiles(const std::string& room, aOptionsFile& items, aOptionsFile& itemsExt,
                               const CSpyObjManager& objects, const CRoomsManager* rooms);
    // The names of items, item groups and rooms the items' files read since (with a rooms manager):
    // each looked up as the item looks it up, once every room of the investigation is made. A name
    // of nothing is told in one line naming the room, the file, the item, the key and the value,
    // with what comes of it (the item does not wait on it, the container shows or hides nothing of
    // it, the door leads nowhere, nothing can be applied to the item). The names are let go after,
    // with those read for another rooms manager.
    static void CheckItemNames(const CRoomsManager& rooms);

private:
    const char* m_owner;
    const char* m_method;
    const std::string& m_room;
    const aOptionsFile& m_file;
    std::string m_section;
};
