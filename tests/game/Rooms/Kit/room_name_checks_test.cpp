// The checks of the names a room's settings give (an item, a prefix of items, a room, a text): one
// line naming the room, the section, the key and the value for a name that is not there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Rooms/Kit/cPuzzleShared.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "../room_fixture.h"

using namespace roomtest;

namespace {

struct LogCapture {
    LogCapture() { log_setCapture(&text); }
    ~LogCapture() { log_setCapture(nullptr); }
    std::string text;
};

}  // namespace

TEST_F(RoomTest, NameChecksTellANameThatIsNotThereInOneLine) {
    writeRoom();
    CRoomBase& room = readyRoom();
    makeRoom("cellar");
    const char texts[] = "greeting \"Hello\"\n";
    hub->GetLocaleServer()->parseText(texts, sizeof texts - 1, "texts.txt", kRoom);

    enum Kind { Item, Prefix, Room, Text };
    const std::string head = "RoomBase. Room 'hall', section [Settings] key 'Win' = '";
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " of kind " + std::to_string(c.kind));
        LogCapture log;
        bool found = false;
        switch (c.kind) {
            case Item: found = CheckRoomItem(room, "Settings", "Win", c.value, c.tail); break;
            case Prefix: found = CheckRoomItemPrefix(room, "Settings", "Win", c.value, c.tail); break;
            case Room: found = CheckRoomRoom(room, "Settings", "Win", c.value, c.tail); break;
            case Text: found = CheckRoomText(room, "Settings", "Win", kRoom, c.value, c.tail); break;
        }
        EXPECT_EQ(found, c.found);
        if (c.found) {
            EXPECT_TRUE(log.text.empty()) << log.text;
        } else {
            EXPECT_NE(log.text.find(c.line + "\n"), std::string::npos) << log.text;
            EXPECT_EQ(std::count(log.text.begin(), log.text.end(), '\n'), 1) << log.text;
        }
    }
}
