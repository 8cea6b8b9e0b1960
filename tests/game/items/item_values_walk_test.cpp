// Every value of the items' own files (each room's "objects.ini", "items.ini" and "items_ext.ini")
// goes through the items' reader, which tells a value it cannot use in one line. The walk starts a
// new game (every room loaded as the game loads it), then makes each room's items again from its
// files while recording every key read; on the shipped files nothing is told. Then each key is
// given, in turn, no value and a value of no use (no number for a number, a name of nothing for a
// name), and the object (its section alone) or the room's items are made again: exactly one line
// names that file, section and key, and no other line comes. The names of items, item groups and
// rooms are looked up after each making, as when all rooms are made: a name of nothing is told then.
//
// The hostile values of the study's key, the story's first find, are told each in one line, and
// where the default is kept the key still lies on the canvas, drawn and hit at its middle.

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../playthrough/playthrough_driver.h"
#include "../playthrough/playthrough_steps.h"
#include "Investigation/CSpyMain.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "cValueProbe.h"
#include "source_text.h"
#include "items/CSpyItem.h"
#include "items/CSpyItemDoor.h"
#include "items/CSpyItemManager.h"
#include "items/cItemValues.h"
#include "items/objects/CSpyObjManager.h"
#include "items/objects/CSpyObject.h"
#include "util/a_file.h"
#include "util/a_options_file.h"

namespace {

using namespace playthrough;

struct ValueKey {
    std::string file, section, key;
    auto tie() const { return std::tie(file, section, key); }
    bool operator<(const ValueKey& o) const { return tie() < o.tie(); }
};

struct Read {
    ValueKey key;
    ValueKind kind = ValueKind::Word;
    std::size_t room = 0;  // the room whose files hold it
};

// Records every read (while `recording`); hands `value` for the one key `target` names.
class Probe final : public cValueProbe {
public:
    void OnRead(const ValueRead& r) override {
        if (!recording) return;
        ValueKey k{std::string(r.file), std::string(r.section), std::string(r.key)};
        if (seen.insert(k).second) reads.push_back(Read{k, r.kind, room});
    }
    const std::string* Replace(const ValueRead& r) override {
        if (target == nullptr || r.file != target->file || r.section != target->section || r.key != target->key) {
            return nullptr;
        }
        ++replaced;
        return &value;
    }
    bool recording = false;
    std::size_t room = 0;
    std::set<ValueKey> seen;
    std::vector<Read> reads;
    const ValueKey* target = nullptr;
    std::string value;
    int replaced = 0;
};

struct ScopedProbe {
    explicit ScopedProbe(cValueProbe* probe) { SetValueProbe(probe); }
    ~ScopedProbe() { SetValueProbe(nullptr); }
    ScopedProbe(const ScopedProbe&) = delete;
    ScopedProbe& operator=(const ScopedProbe&) = delete;
};

// A room's item files, read once, and its objects as plain rectangles of the same names: what the
// items' own values are checked against, made at a fraction of the cost of the objects themselves.
struct RoomFiles {
    std::string name, dataFolder;
    aOptionsFile objects, items, itemsExt, plainObjects;
};

RoomFiles filesOf(const CRoomBase& room) {
    RoomFiles f;
    f.name = room.GetName();
    f.dataFolder = room.GetDataFolder();
    const auto load = [](aOptionsFile& file, const std::string& path) {
        if (file_exists(path.c_str())) {
            file.load(path.c_str());
        } else {
            file.loadFromMemory("", 0, path.c_str());
        }
    };
    load(f.objects, room.GetLocalisedFolder() + "objects.ini");
    load(f.items, room.GetDataFolder() + "items.ini");
    load(f.itemsExt, room.GetInvestigationRoomFolder() + "items_ext.ini");
    std::string plain;
    for (const aOptionsFile::Section& s : f.objects.sections()) plain += "[" + s.name + "]\nClass=object\nX=0\nY=0\n";
    f.plainObjects.loadFromMemory(plain.data(), plain.size(), "plain objects");
    return f;
}

// The room's items made again from its files (as the room makes them at load); `plain`: over the
// plain objects. `late`: then the names of items, groups and rooms they read are looked up, as when
// the investigation's rooms are all made.
void makeItems(CRoomsManager& rooms, const RoomFiles& f, bool plain = false, bool late = true) {
    CSpyItemManager items;
    aOptionsFile objects = plain ? f.plainObjects : f.objects;
    aOptionsFile a = f.items;
    items.CreateItems(&rooms, f.name, f.dataFolder, objects, a, f.itemsExt);
    if (late) cItemValues::CheckItemNames(rooms);
}

// One object made again from its section alone.
void makeObject(const RoomFiles& f, const std::string& section) {
    aOptionsFile one = f.objects;
    std::erase_if(one.sections(), [&section](const aOptionsFile::Section& s) { return s.name != section; });
    CSpyObjManager objects;
    objects.CreateObjects(one, f.name.c_str(), f.dataFolder.c_str());
}

std::vector<std::string> faultsOf(ValueKind kind) {
    switch (kind) {
        case ValueKind::Word: return {""};
        case ValueKind::Number:
        case ValueKind::Flag:
        case ValueKind::Colour: return {"", "NoNumber%"};
        default: return {"", "NoSuchName_42"};
    }
}

std::string fileNameOf(const std::string& path) { return path.substr(path.find_last_of("/:") + 1); }

// The study's items made again into `items` over `objectsFile`, the probe reading `key` as `value`:
// it replaces that one read.
void makeStudyItemsWith(CSpyItemManager& items, Probe& probe, const ValueKey& key, const char* value,
                        CRoomsManager& rooms, const RoomFiles& study, const aOptionsFile& objectsFile) {
    probe.target = &key;
    probe.value = value;
    probe.replaced = 0;
    aOptionsFile objects = objectsFile;
    aOptionsFile a = study.items;
    items.CreateItems(&rooms, study.name, study.dataFolder, objects, a, study.itemsExt);
    probe.target = nullptr;
    EXPECT_EQ(probe.replaced, 1);
}

}  // namespace

// One new game for the suite: every room loaded as the game loads it.
class ItemValuesWalk : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_world = std::make_unique<PlaythroughWorld>();
        s_run = std::make_unique<PlaythroughDriver>(*s_world);
        startANewGame(*s_run);
        s_started = !HasFatalFailure();
        if (!s_started) printLogTail(*s_world);
    }
    static void TearDownTestSuite() {
        s_run.reset();
        s_world.reset();
    }
    static inline std::unique_ptr<PlaythroughWorld> s_world;
    static inline std::unique_ptr<PlaythroughDriver> s_run;
    static inline bool s_started = false;
};

TEST_F(ItemValuesWalk, EachValueOfTheShippedItemFilesToldOnceAtLoad) {
    using Clock = std::chrono::steady_clock;
    ASSERT_TRUE(s_started);
    PlaythroughWorld& world = *s_world;
    PlaythroughDriver& run = *s_run;
    const Clock::time_point start = Clock::now();
    CRoomsManager& rooms = spyMain(run).GetRoomsManager();
    std::vector<RoomFiles> files;
    for (const auto& [name, room] : rooms.GetRooms()) files.push_back(filesOf(*room));

    Probe probe;
    ScopedProbe scoped(&probe);
    const std::size_t before = world.log().size();
    probe.recording = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        probe.room = i;
        makeItems(rooms, files[i], false, false);
    }
    probe.recording = false;
    // The names every room's items read, looked up at once as at the end of the load.
    cItemValues::CheckItemNames(rooms);
    // The shipped files read clean.
    EXPECT_EQ(linesOf(world.log().substr(before)), std::vector<std::string>{});

    std::set<std::string> fileNames, items;
    std::map<std::string, int> rowsByKind;
    // A key an object's section does not have is walked once for each kind of object: the same read
    // of the same code in every other section.
    std::set<std::string> absentWalked;
    int rows = 0;
    std::size_t absentLeft = 0;
    for (const Read& read : probe.reads) {
        RoomFiles& f = files[read.room];
        const bool isObject = read.key.file == f.objects.path();
        if (isObject && !f.objects.hasSectionKey(read.key.section, read.key.key)) {
            f.objects.selectSection(read.key.section);
            const std::string kind = f.objects.hasKey("Class") ? f.objects.getKey("Class") : "";
            if (!absentWalked.insert(kind + "\n" + read.key.key).second) {
                ++absentLeft;
                continue;
            }
        }
        fileNames.insert(read.key.file);
        items.insert(read.key.file + "\n" + read.key.section);
        const std::string at = "file '" + fileNameOf(read.key.file) + "' [" + read.key.section + "]: " + read.key.key + " ";
        for (const std::string& fault : faultsOf(read.kind)) {
            SCOPED_TRACE(read.key.file + " [" + read.key.section + "] " + read.key.key + " = '" + fault + "' (" +
                         ValueKindName(read.kind) + ")");
            ++rows;
            ++rowsByKind[ValueKindName(read.kind)];
            probe.target = &read.key;
            probe.value = fault;
            probe.replaced = 0;
            const std::size_t from = world.log().size();
            if (isObject) {
                makeObject(f, read.key.section);
            } else {
                makeItems(rooms, f, true);
            }
            probe.target = nullptr;
            EXPECT_EQ(probe.replaced, 1);
            int told = 0;
            std::vector<std::string> others;
            for (const std::string& line : linesOf(world.log().substr(from))) {
                if (line.find(at) != std::string::npos) {
                    ++told;
                } else {
                    others.push_back(line);
                }
            }
            // An item whose object the room does not have is made of none, and that is told in no line.
            const bool silent = !isObject && read.key.key == "Object" && !fault.empty();
            EXPECT_EQ(told, silent ? 0 : 1) << at << "\n" << world.log().substr(from);
            EXPECT_EQ(others, std::vector<std::string>{});
        }
    }
    EXPECT_GT(rows, 1000);
    std::string kinds;
    for (const auto& [kind, count] : rowsByKind) kinds += (kinds.empty() ? "" : ", ") + kind + " " + std::to_string(count);
    std::cout << "[ ItemValuesWalk ] rooms " << files.size() << ", files " << fileNames.size() << ", objects and items "
              << items.size() << ", keys " << probe.reads.size() << " (" << absentLeft
              << " keys an object does not have left to the first object of its kind), rows " << rows << " (" << kinds
              << "); walked in "
              << std::chrono::duration<double>(Clock::now() - start).count() << " s\n";
}

// The names the study's items are applied with, show or lead to, given names of nothing:
// each told once every room is made, in one line naming the file, the item, the key and the value,
// with what comes of it, and that is what the item then does.
TEST_F(ItemValuesWalk, TheStudysNamesOfNothingToldWithWhatComesOfThem) {
    ASSERT_TRUE(s_started);
    PlaythroughWorld& world = *s_world;
    CRoomsManager& rooms = spyMain(*s_run).GetRoomsManager();
    ASSERT_TRUE(rooms.HasRoom("Study"));
    const RoomFiles study = filesOf(*rooms.GetRoom("Study"));
    using Holds = bool (*)(CSpyItemManager&, const CRoomsManager&);
    const struct {
        const char* section;
        const char* key;
        const char* value;
        const char* told;
        Holds holds;  // what the line says comes of it, on the items made and reset
    } cases[] = {
        {"HallDoor", "UseRoom", "Nowhere", "names no room of the investigation: the item leads nowhere",
         [](CSpyItemManager& items, const CRoomsManager& r) {
             const auto* door = dynamic_cast<const CSpyItemDoor*>(items.FindItem("HallDoor"));
             return door != nullptr && door->GetUseRoom() == "Nowhere" && !r.HasRoom("Nowhere");
         }},
        {"HallDoor", "UsedItem", "NoKey",
         "names no item of any room: nothing can be applied to the item, it stays locked",
         [](CSpyItemManager& items, const CRoomsManager&) {
             CSpyItem* door = items.FindItem("HallDoor");
             return door != nullptr && !door->ApplyItem("Key") && !door->CanUnlock();
         }},
        {"Drawer", "ContainerShow", "Letter, Nothing", "names no item 'Nothing': the container shows nothing of it",
         nullptr},
    };
    Probe probe;
    ScopedProbe scoped(&probe);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key + " = " + c.value);
        const ValueKey k{study.itemsExt.path(), c.section, c.key};
        const std::size_t from = world.log().size();
        CSpyItemManager items;
        makeStudyItemsWith(items, probe, k, c.value, rooms, study, study.plainObjects);
        EXPECT_EQ(linesOf(world.log().substr(from)), std::vector<std::string>{}) << "told before all rooms are made";
        cItemValues::CheckItemNames(rooms);
        const std::vector<std::string> lines = linesOf(world.log().substr(from));
        const std::string told = "CRoomsManager::AfterLoadInitRooms(). Room 'Study', file 'items_ext.ini' [" +
                                 std::string(c.section) + "]: " + c.key + " '" + c.value + "' " + c.told + ".";
        ASSERT_EQ(lines.size(), 1u) << world.log().substr(from);
        EXPECT_TRUE(lines[0].ends_with("\t" + told)) << lines[0];
        items.Reset();
        if (c.holds != nullptr) EXPECT_TRUE(c.holds(items, rooms));
    }
}

// The study's key, the story's first find, given what its objects.ini section must not hold: each
// value told in one line naming the file, the object, the key and the value; where the default is
// kept the key lies whole on the canvas, drawn opaque and hit at its middle. A colour of six digits
// reads with alpha 0 (the colour is AARRGGBB) and a picture of nothing leaves the key without one:
// both told, the key then neither seen nor hit.
TEST_F(ItemValuesWalk, TheStudyKeysHostileValuesToldEachInOneLine) {
    ASSERT_TRUE(s_started);
    PlaythroughWorld& world = *s_world;
    PlaythroughDriver& run = *s_run;
    CRoomsManager& rooms = spyMain(run).GetRoomsManager();
    ASSERT_TRUE(rooms.HasRoom("Study"));
    const RoomFiles study = filesOf(*rooms.GetRoom("Study"));
    const ValueKey target{study.objects.path(), "key", ""};
    const struct {
        const char* key;
        const char* value;
        bool found;  // the default kept: the key is still there to find
    } cases[] = {
        {"Color", "zz", true}, {"X", "99999", true},    {"Y", "-5000", true},
        {"ZoomX", "0", true},  {"Color", "FFFFFF", false}, {"Image", "nokey", false},
    };
    Probe probe;
    ScopedProbe scoped(&probe);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        ValueKey k = target;
        k.key = c.key;
        const std::size_t from = world.log().size();
        CSpyItemManager items;
        makeStudyItemsWith(items, probe, k, c.value, rooms, study, study.objects);
        const std::vector<std::string> lines = linesOf(world.log().substr(from));
        ASSERT_EQ(lines.size(), 1u) << world.log().substr(from);
        EXPECT_NE(lines[0].find("Room 'Study', file 'objects.ini' [key]: " + std::string(c.key) + " '" + c.value + "' "),
                  std::string::npos)
            << lines[0];
        items.Reset();
        CSpyItem* key = items.FindItem("Key");
        ASSERT_NE(key, nullptr);
        const aRect r = drawnRect(*key);
        const bool onCanvas = r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= 1024 &&
                              r.y + r.height <= 768;
        const bool seen = (key->GetColor() >> 24) == 0xFF;
        const bool hit = key->HitTest(r.x + r.width / 2, r.y + r.height / 2);
        EXPECT_EQ(onCanvas && seen && hit, c.found) << "at " << r.x << ", " << r.y << " size " << r.width << " x "
                                                     << r.height << ", colour " << std::hex << key->GetColor();
    }
}
