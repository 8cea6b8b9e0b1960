// The checks of the names a room's settings give (an item, a prefix of items, a room, a text): one
// line naming the room, the section, the key and the value for a name that is not there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Rooms/Kit/cPuzzleShared.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "../room_fixture.h"

using namespace roomtest;

namespace {

// Each LogCapture sends the log into its own `text` from construction until its destructor, so a
// capture made inside a loop holds only that pass's lines.
struct LogCapture {
    LogCapture() { log_setCapture(&text); }
    ~LogCapture() { log_setCapture(nullptr); }
    std::string text;
};

}  // namespace

// Every case runs one check on room 'hall' with section "Settings" and key "Win". It expects the
// returned bool and either an empty log or exactly one line ending in a newline.
TEST_F(RoomTest, NameChecksTellANameThatIsNotThereInOneLine) {
    writeRoom();
    writeText(data + "items.ini", "[CUP]\nObject = cup\nGroup = pots\n[LAMP]\nObject = lamp\n");
    file_forgetDiskCache();
    CRoomBase& room = readyRoom();
    // A second room lets "cellar" pass as a room. "cellar:CUP" still fails because the CUP written
    // above belongs to hall.
    makeRoom("cellar");
    // `sizeof texts - 1` leaves out the terminating NUL, so the parser gets the 17 characters of
    // the one text "greeting". That text is the only one the Text cases can find.
    const char texts[] = "greeting \"Hello\"\n";
    hub->GetLocaleServer()->parseText(texts, sizeof texts - 1, "texts.txt", kRoom);

    // SCOPED_TRACE prints a kind as its number, from Item = 0 to Group = 4.
    enum Kind { Item, Prefix, Room, Text, Group };
    // Each expected line is this head, then the value and its closing quote, then the reason.
    const std::string head = "RoomBase. Room 'hall', section [Settings] key 'Win' = '";
    // `tail` is handed to the check as its last argument, and in the cases that give one it ends
    // the line after a colon. A `found` case has an empty `line`. Note that ":CUP" passes like
    // "CUP", while "  " is kept unstripped in its line.
    const struct {
        Kind kind;
        const char* value;
        std::string tail;
        bool found;
        std::string line;
    } cases[] = {
        {Item, "CUP", "", true, ""},
        {Item, "hall:LAMP", "", true, ""},
        {Item, ":CUP", "", true, ""},
        {Item, "MUG", "", false, head + "MUG' names no item"},
        {Item, "", kCannotBePlayed, false, head + "' names no item: the room cannot be played"},
        {Item, "  ", "", false, head + "  ' names no item"},
        {Item, "cellar:CUP", "", false, head + "cellar:CUP' names no item"},
        {Item, "attic:CUP", "", false, head + "attic:CUP' names no item"},
        {Prefix, "LA", "", true, ""},
        {Prefix, "LAMPS", "", false, head + "LAMPS' names no item starting so"},
        {Prefix, "", "", false, head + "' names no item starting so"},
        {Room, "cellar", "", true, ""},
        {Room, "hall", "", true, ""},
        {Room, "attic", "", false, head + "attic' names no room"},
        {Room, "", "", false, head + "' names no room"},
        {Text, "greeting", "", true, ""},
        {Text, "farewell", PlaysOnDefault("greeting"), false, head + "farewell' names no text: the room plays on its default 'greeting'"},
        {Text, "", "", false, head + "' names no text"},
        {Group, "pots", "", true, ""},
        {Group, "pot", "", false, head + "pot' names no item group"},
        {Group, "CUP", "", false, head + "CUP' names no item group"},
    };
    for (const auto& c : cases) {
        // An empty value traces as " of kind 0", so the kind tells such cases apart.
        SCOPED_TRACE(std::string(c.value) + " of kind " + std::to_string(c.kind));
        // The capture is made after the room and texts are set up, so their lines are not counted.
        LogCapture log;
        bool found = false;
        // All five checks take the room, section, key, value and tail. Text also takes kRoom, the
        // set the greeting was parsed into.
        switch (c.kind) {
            case Item: found = CheckRoomItem(room, "Settings", "Win", c.value, c.tail); break;
            case Prefix: found = CheckRoomItemPrefix(room, "Settings", "Win", c.value, c.tail); break;
            case Room: found = CheckRoomRoom(room, "Settings", "Win", c.value, c.tail); break;
            case Text: found = CheckRoomText(room, "Settings", "Win", kRoom, c.value, c.tail); break;
            case Group: found = CheckRoomItemGroup(room, "Settings", "Win", c.value, c.tail); break;
        }
        EXPECT_EQ(found, c.found);
        if (c.found) {
            EXPECT_TRUE(log.text.empty()) << log.text;
        } else {
            // Searching for the line plus "\n" lets text come before it in the log but nothing
            // after it on the same line.
            EXPECT_NE(log.text.find(c.line + "\n"), std::string::npos) << log.text;
            // Exactly one newline in the whole capture means the failure is told once, in one
            // line.
            EXPECT_EQ(std::count(log.text.begin(), log.text.end(), '\n'), 1) << log.text;
        }
    }
}

// A name read from the settings: a value given empty is one left out (the default, told), a name of
// nothing plays on the default where that names something, and otherwise gives none.
TEST_F(RoomTest, NamesReadFromTheSettingsFallBackOnTheirDefaultWithALine) {
    // The same room and items as the test above, but with no second room and no texts.
    writeRoom();
    writeText(data + "items.ini", "[CUP]\nObject = cup\nGroup = pots\n[LAMP]\nObject = lamp\n");
    file_forgetDiskCache();
    CRoomBase& room = readyRoom();
    const std::string head = "RoomBase. Room 'hall', section [Settings] ";
    // `text` is the whole key line under [Settings]. `group` picks the group reader, and `needs`
    // says whether a missing name stops the room. A default is only played when it names
    // something: with default "MUG" the result is empty even when the value is "MUG" itself.
    const struct {
        const char* text;
        bool group;
        const char* def;
        bool needs;
        const char* read;
        std::string line;
    } cases[] = {
        {"Win = LAMP", false, "CUP", true, "LAMP", ""},
        {"Win =", false, "CUP", true, "CUP", head + "has no value for key 'Win': the room plays on its default 'CUP'"},
        {"Other = LAMP", false, "CUP", true, "CUP", head + "has no key 'Win': the room plays on its default 'CUP'"},
        {"Win = LMAP", false, "CUP", true, "CUP", head + "key 'Win' = 'LMAP' names no item of the room: the room plays on its default 'CUP'"},
        {"Win = LMAP", false, "MUG", true, "", head + "key 'Win' = 'LMAP' names no item of the room: the room cannot be played"},
        {"Win = LMAP", false, "MUG", false, "", head + "key 'Win' = 'LMAP' names no item of the room: the room plays without it"},
        {"Win = MUG", false, "MUG", true, "", head + "key 'Win' = 'MUG' names no item of the room: the room cannot be played"},
        {"Win = pots", true, "mugs", true, "pots", ""},
        {"Win = pot", true, "pots", true, "pots", head + "key 'Win' = 'pot' names no item group: the room plays on its default 'pots'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // For example, "Win =" gives "[Settings]\nWin =\n": the key is there but empty, which is
        // told as "has no value" rather than "has no key".
        const std::string text = std::string("[Settings]\n") + c.text + "\n";
        aOptionsFile ini;
        ini.loadFromMemory(text.c_str(), text.size(), "room.ini");
        // ASSERT ends the whole test if the section is not found, since every read below depends
        // on it.
        ASSERT_TRUE(ini.selectSection("Settings"));
        // The capture starts after the file is loaded, so only the read's own lines are checked.
        LogCapture log;
        const std::string read = c.group ? ReadRoomItemGroup(room, ini, "Settings", "Win", c.def, c.needs)
                                         : ReadRoomItemName(room, ini, "Settings", "Win", c.def, c.needs);
        EXPECT_EQ(read, c.read);
        // Here an empty `line` means silence even when the default was used quietly.
        if (c.line.empty()) {
            EXPECT_TRUE(log.text.empty()) << log.text;
        } else {
            EXPECT_NE(log.text.find(c.line + "\n"), std::string::npos) << log.text;
            EXPECT_EQ(std::count(log.text.begin(), log.text.end(), '\n'), 1) << log.text;
        }
    }
}
