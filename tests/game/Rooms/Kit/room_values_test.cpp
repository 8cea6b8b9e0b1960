// The room's reader (Rooms/Kit/cRoomValues): one check for each kind of name, each told in one line
// naming the room, the section, the key and the value where the value names nothing, and the reads
// it reports to a listening probe.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "cValueProbe.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "../room_fixture.h"

using namespace roomtest;

namespace {

struct LogCapture {
    LogCapture() { log_setCapture(&text); }
    ~LogCapture() { log_setCapture(nullptr); }
    std::string text;
};

// The keys a probe is told of, with their kinds.
struct ListeningProbe : cValueProbe {
    void OnRead(const ValueRead& r) override { reads.push_back(std::string(r.key) + " " + ValueKindName(r.kind)); }
    std::vector<std::string> reads;
};

}  // namespace

// Each kind of name, given a value that names something, one that names nothing and one that names
// something other than what the room looks up (a prefix that starts a name but not the room's
// numbered ones): what the reader gives back and the one line it tells.
TEST_F(RoomTest, TheReaderChecksEachKindOfNameAgainstWhatTheRoomLooksUp) {
    writeRoom();
    writeText(data + "items.ini",
              "[CUP]\nObject = cup\nGroup = pots\n[LAMP]\nObject = lamp\n[TILE1]\nObject = tile1\n[TILE2]\nObject = tile2\n"
              "[TILE_X]\nObject = tilex\n");
    std::string objects;
    for (const char* o : {"cup", "lamp", "tile1", "tile2", "tilex"}) objects += std::string("[") + o + "]\nClass = image\nImage = cup\n";
    writeText(lang + "objects.ini", objects);
    for (const char* n : {"num0", "num1", "num2"}) picture(data + "Images/" + n + ".png", 4, 4);
    writeText(data + "Images/_images.list",
              "background.png 8888 8888\ncup.png 8888 8888\nnum0.png 8888 8888\nnum1.png 8888 8888\nnum2.png 8888 8888\n");
    file_forgetDiskCache();
    loadGlobals();
    CRoomBase& room = readyRoom();
    makeRoom("cellar");
    const char texts[] = "greeting \"Hello\"\nL1 \"A\"\nL2 \"B\"\nC1 \".-\"\n";
    hub->GetLocaleServer()->parseText(texts, sizeof texts - 1, "texts.txt", kRoom);

    using Read = std::function<std::string(cRoomValues&)>;
    const std::string head = "RoomBase. Room 'hall', section [S] key 'K' = '";
    const std::string without = std::string(": ") + kPlaysWithoutIt;
    const std::string cannot = std::string(": ") + kCannotBePlayed;
    const struct {
        const char* value;
        Read read;
        std::string result;
        std::string line;  // empty: none
    } cases[] = {
        // an item of the room; of any room as "room:item"; of any room by its name alone
        {"CUP", [](cRoomValues& v) { return v.Item("K", ""); }, "CUP", ""},
        {"MUG", [](cRoomValues& v) { return v.Item("K", "LAMP"); }, "LAMP", head + "MUG' names no item of the room: the room plays on its default 'LAMP'"},
        {"MUG", [](cRoomValues& v) { return v.Item("K", "", Need::Content); }, "", head + "MUG' names no item of the room" + cannot},
        {"hall:LAMP", [](cRoomValues& v) { return v.AnyItem("K", ""); }, "hall:LAMP", ""},
        {"cellar:CUP", [](cRoomValues& v) { return v.AnyItem("K", ""); }, "", head + "cellar:CUP' names no item" + without},
        {"attic:CUP", [](cRoomValues& v) { return v.AnyItem("K", ""); }, "", head + "attic:CUP' names no item" + without},
        {"LAMP", [](cRoomValues& v) { return v.ItemByName("K", ""); }, "LAMP", ""},
        {"TORN_9", [](cRoomValues& v) { return v.ItemByName("K", "", Need::Content); }, "", head + "TORN_9' names no item" + cannot},
        // a prefix of the room's items: any of them, or the numbered ones the room looks up
        {"TI", [](cRoomValues& v) { return v.ItemPrefix("K", ""); }, "TI", ""},
        {"LAMPS", [](cRoomValues& v) { return v.ItemPrefix("K", ""); }, "", head + "LAMPS' names no item starting so" + without},
        {"TILE", [](cRoomValues& v) { return v.ItemPrefix("K", "", Need::Optional, 2); }, "TILE", ""},
        {"TILE", [](cRoomValues& v) { return v.ItemPrefix("K", "", Need::Content, 3); }, "", head + "TILE' names no item starting so" + cannot},
        {"TI", [](cRoomValues& v) { return v.ItemPrefix("K", "TILE", Need::Optional, 1); }, "TILE", head + "TI' names no item starting so: the room plays on its default 'TILE'"},
        {"TILE", [](cRoomValues& v) { return v.CarriedItemPrefix("K", ""); }, "TILE", ""},
        {"CU", [](cRoomValues& v) { return v.CarriedItemPrefix("K", ""); }, "", head + "CU' names no item starting so" + without},
        // an item group
        {"pots", [](cRoomValues& v) { return v.ItemGroup("K", ""); }, "pots", ""},
        {"CUP", [](cRoomValues& v) { return v.ItemGroup("K", ""); }, "", head + "CUP' names no item group" + without},
        // a text, and the numbered texts of a prefix: the cipher's codes for its two letters
        {"greeting", [](cRoomValues& v) { return v.Text("K", ""); }, "greeting", ""},
        {"farewell", [](cRoomValues& v) { return v.Text("K", "greeting"); }, "greeting", head + "farewell' names no text: the room plays on its default 'greeting'"},
        {"L", [](cRoomValues& v) { return v.TextPrefix("K", "", Need::Content, nullptr, 2); }, "L", ""},
        {"C", [](cRoomValues& v) { return v.TextPrefix("K", "", Need::Content, nullptr, 1); }, "C", ""},
        {"C", [](cRoomValues& v) { return v.TextPrefix("K", "", Need::Content, nullptr, 2); }, "", head + "C' names no text starting so" + cannot},
        {"gree", [](cRoomValues& v) { return v.TextPrefix("K", ""); }, "", head + "gree' names no text starting so" + without},
        // a sound (the room's or the global one), a picture, numbered pictures, a room
        {"found_clue", [](cRoomValues& v) { return v.SoundName("K", ""); }, "found_clue", ""},
        {"nothing", [](cRoomValues& v) { return v.SoundName("K", ""); }, "", head + "nothing' names no sound" + without},
        {"cup", [](cRoomValues& v) { return v.Picture("K", ""); }, "cup", ""},
        {"bad_use_item", [](cRoomValues& v) { return v.Picture("K", ""); }, "bad_use_item", ""},
        {"mug", [](cRoomValues& v) { return v.Picture("K", ""); }, "", head + "mug' names no picture" + without},
        {"num", [](cRoomValues& v) { return v.PicturePrefix("K", "", Need::Content, 0, 3); }, "num", ""},
        {"num", [](cRoomValues& v) { return v.PicturePrefix("K", "", Need::Content, 0, 10); }, "", head + "num' names no picture starting so" + cannot},
        {"nu", [](cRoomValues& v) { return v.PicturePrefix("K", "num", Need::Content, 1, 2); }, "num", head + "nu' names no picture starting so: the room plays on its default 'num'"},
        {"cellar", [](cRoomValues& v) { return v.Room("K", ""); }, "cellar", ""},
        {"hall", [](cRoomValues& v) { return v.Room("K", ""); }, "hall", ""},
        {"attic", [](cRoomValues& v) { return v.Room("K", ""); }, "", head + "attic' names no room" + without},
        // given empty: the default where it names something, else none
        {"", [](cRoomValues& v) { return v.Item("K", "CUP"); }, "CUP", "RoomBase. Room 'hall', section [S] has no value for key 'K': the room plays on its default 'CUP'"},
        {"", [](cRoomValues& v) { return v.TextPrefix("K", "", Need::Content); }, "", "RoomBase. Room 'hall', section [S] has no value for key 'K'" + cannot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("value '") + c.value + "', line: " + c.line);
        const std::string text = std::string("[S]\nK = ") + c.value + "\n";
        aOptionsFile ini;
        ini.loadFromMemory(text.c_str(), text.size(), "room.ini");
        ASSERT_TRUE(ini.selectSection("S"));
        cRoomValues values(room, ini);
        LogCapture log;
        EXPECT_EQ(c.read(values), c.result);
        EXPECT_EQ(values.Playable(), c.line.find(kCannotBePlayed) == std::string::npos);
        if (c.line.empty()) {
            EXPECT_TRUE(log.text.empty()) << log.text;
        } else {
            EXPECT_NE(log.text.find(c.line + "\n"), std::string::npos) << log.text;
            EXPECT_EQ(std::count(log.text.begin(), log.text.end(), '\n'), 1) << log.text;
        }
    }
}

// A peek at an integer is a read the probe is told of, and takes the value the probe hands over.
TEST_F(RoomTest, APeekAtANumberIsAReadThroughTheReader) {
    writeRoom();
    CRoomBase& room = readyRoom();
    const char text[] = "[S]\nHeight = 7\nWidth = wide\n";
    aOptionsFile ini;
    ini.loadFromMemory(text, sizeof text - 1, "room.ini");
    ASSERT_TRUE(ini.selectSection("S"));
    ListeningProbe probe;
    SetValueProbe(&probe);
    LogCapture log;
    cRoomValues values(room, ini);
    EXPECT_EQ(values.PeekInt("Height", 1, 10), std::optional<int32_t>(7));
    EXPECT_EQ(values.PeekInt("Height", 1, 5), std::nullopt);
    EXPECT_EQ(values.PeekInt("Width", 1, 10), std::nullopt);
    EXPECT_EQ(values.PeekInt("Depth", 1, 10), std::nullopt);
    SetValueProbe(nullptr);
    EXPECT_EQ(probe.reads, (std::vector<std::string>{"Height number", "Height number", "Width number", "Depth number"}));
    EXPECT_TRUE(log.text.empty()) << log.text;
}

// A name read from the settings: a value given empty is one left out (the default, told), a name of
// nothing plays on the default where that names something, and otherwise gives none.
TEST_F(RoomTest, NamesReadFromTheSettingsFallBackOnTheirDefaultWithALine) {
    writeRoom();
    writeText(data + "items.ini", "[CUP]\nObject = cup\nGroup = pots\n[LAMP]\nObject = lamp\n");
    file_forgetDiskCache();
    CRoomBase& room = readyRoom();
    const std::string head = "RoomBase. Room 'hall', section [Settings] ";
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
        const std::string text = std::string("[Settings]\n") + c.text + "\n";
        aOptionsFile ini;
        ini.loadFromMemory(text.c_str(), text.size(), "room.ini");
        ASSERT_TRUE(ini.selectSection("Settings"));
        LogCapture log;
        const std::string read = c.group ? ReadRoomItemGroup(room, ini, "Settings", "Win", c.def, c.needs)
                                         : ReadRoomItemName(room, ini, "Settings", "Win", c.def, c.needs);
        EXPECT_EQ(read, c.read);
        if (c.line.empty()) {
            EXPECT_TRUE(log.text.empty()) << log.text;
        } else {
            EXPECT_NE(log.text.find(c.line + "\n"), std::string::npos) << log.text;
            EXPECT_EQ(std::count(log.text.begin(), log.text.end(), '\n'), 1) << log.text;
        }
    }
}
