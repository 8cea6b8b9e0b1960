#pragma once

// Every value a room or a story reader takes from its files goes through one typed reader of the
// kind it is (a number, an item, a text, a sound, ...). The reader checks the value against what
// exists and tells, in one log line, a value it cannot use. It also reports each read here: nothing
// listens in play; a test listens to learn every key the shipped data is read for, and may hand the
// reader another value for a key to see how it is told.

#include <cstdint>
#include <string>
#include <string_view>

enum class ValueKind : uint8_t {
    Number,         // an integer or a float in a range
    Flag,           // 0/1, true/false
    Word,           // free text the room takes as it is (an answer, a letter set); only empty is refused
    Colour,         // hexadecimal AARRGGBB
    Rect,           // "x y width height"
    Point,          // "x y"
    Item,           // one of the room's own items
    ItemOfAnyRoom,  // an item of the room, or "room:item" of the investigation
    ItemByName,     // an item of any room by its name alone (one the player carries in)
    ItemPrefix,     // the start of the names of some of the room's items
    ItemGroup,      // an item group of the room
    Text,           // a text id
    TextPrefix,     // the start of some text ids
    Sound,          // a sound of the room's group or the global one
    Picture,        // an image of the image lists
    Font,           // a font of the GUI
    Room,           // a room of the investigation
    Personage,      // a personage of the investigation
    Task,           // a task of a personage
    Other,          // any other name, checked by the reader's caller
    PicturePrefix,  // the start of the names of some numbered pictures
};

// The kind's name as a test prints it ("item", "text prefix", ...).
const char* ValueKindName(ValueKind kind);

// One read: who reads (a room's name, or a story file's reader), the file, section and key, and
// how the value is taken.
struct ValueRead {
    std::string_view owner;
    std::string_view file;
    std::string_view section;
    std::string_view key;
    ValueKind kind = ValueKind::Word;
    // A list of values of that kind (comma separated).
    bool list = false;
    // Without a usable value the owner cannot be played (else it plays on a default or without it).
    bool needed = false;
};

class cValueProbe {
public:
    // Told of every read, before the value is checked.
    virtual void OnRead(const ValueRead& read) = 0;
    // A value to read instead of the file's (an empty one reads as a key given no value); null: the
    // file's own.
    virtual const std::string* Replace(const ValueRead& /*read*/) { return nullptr; }

protected:
    ~cValueProbe() = default;
};

// Null: none listens (play).
void SetValueProbe(cValueProbe* probe);
cValueProbe* GetValueProbe();

// Reports the read to the probe, if any; true with `value` set where the probe replaces it.
bool ProbeValueRead(const ValueRead& read, std::string& value);
