/*
 * Drives the room manager through files it writes itself: each test writes room folders, with
 * their "room.ini" and background, and an investigation's "_rooms.list" under the fixture's
 * `root`, then calls Load, AddRoom, AfterLoadInitRooms, ResetRooms, RemoveRooms or the save system
 * and checks the rooms kept and the lines in `log`. Every write is followed by
 * file_forgetDiskCache before anything reads the files. The state numbers checked follow the
 * rooms' life as the code shows it: 0 when created by the factory, 2 once added and loaded, 3
 * after the after-load initialisation, 4 after a reset. `rooms`, `log`, `app` and `personages`
 * come from the shared RoomTest fixture.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "../../ostrel/util/zip_writer.h"
#include "Rooms/Common/CGlobalMap.h"
#include "Rooms/CRoomFactory.h"
#include "alloc_counter.h"
#include "room_fixture.h"

using namespace roomtest;

namespace {

// The investigation folder the tests load. A room's investigation folder is this plus its name,
// e.g. "gamedata:Inv1/plain/" for the room "plain".
constexpr const char* kInvFolder = "gamedata:Inv1/";

class RoomsFactoryTest : public RoomTest {
protected:
    // A room folder "_Locations/<kind><name>/" with its "room.ini" and a background.
    void roomFolder(const std::string& kind, const std::string& name, const std::string& roomIni) {
        // For kind "Rooms/" and name "plain", this is root + "_Locations/Rooms/plain/". The
        // manager later reports it as data folder "gamedata:_Locations/Rooms/plain/".
        const std::string folder = root + "_Locations/" + kind + name + "/";
        writeText(folder + "room.ini", roomIni);
        imageList(folder + "Images/", {"background"});
        file_forgetDiskCache();
    }
    // ofClass("GlobalMap") gives "[Room]\nClass = GlobalMap\n", the smallest "room.ini" that names
    // a class.
    static std::string ofClass(const std::string& cls) { return "[Room]\nClass = " + cls + "\n"; }
    // One room name per line. rooms.Load(kInvFolder, …) reads this file to learn which rooms to
    // add.
    void roomsList(const std::string& lines) {
        writeText(root + "Inv1/_rooms.list", lines);
        file_forgetDiskCache();
    }
};

// A room that writes one byte of its own and notes the order of its saves and loads.
struct NotingRoom : CRoomBase {
    // Holds `order` by reference, so the vector must outlive every call to SaveSelf or LoadSelf on
    // this room.
    NotingRoom(std::vector<std::string>& order, uint8_t mark) : order(order), mark(mark) {}
    // The base record goes first and this room's byte after it, so a load must read them in the
    // same order.
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override {
        CRoomBase::SaveSelf(system, out);
        out.writeByte(mark);
        order.push_back("save " + m_name);
        return out;
    }
    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override {
        CRoomBase::LoadSelf(system, in);
        // The mark changes only on a good read. A room with no record in the image keeps the mark
        // it was made with.
        const uint8_t m = in.readByte();
        if (in.ok()) mark = m;
        order.push_back("load " + m_name);
        return in;
    }
    std::vector<std::string>& order;
    uint8_t mark;
};

}  // namespace

// The table holds exactly the program's room classes; every class written so far is made under its
// own name.
TEST(RoomFactory, TableKnowsEveryRoomClassOnce) {
    // Exactly the names the class table must hold, no more and no fewer.
    const std::set<std::string> expected = {
        "RoomBase", "GlobalMap", "EvidenceBox", "InvCards", "IvyWall", "BlueBombardier", "LockerNumber",
        "PutItemsRoom", "RoomClickCounter", "RestoreName", "CommanderOffice", "BloodTyping", "PresidioBarrack4",
        "PresidioBarrack4_Bunks", "TheQuestionsGame", "VideoPuzzle", "ClimbIvyWall", "SpiderSpray", "SortBalls",
        "FlowerNameMatch", "Microfiche", "JigsawBluePaper", "ShredderSwap", "LetterBoxSlider", "CoffeeStain",
        "CoffeeStainTable", "MorseQuestionAnagram", "LaundrySortPuzzle", "FixingIntercom", "MakeCaseSheriff",
        "MakeCaseTarrow", "MorseCode", "DormHallway", "SecretDrawer", "AtticPuzzle", "Decipher", "HonorsBoard",
        "BowlOfBatter", "SelectNames", "Dryer", "UtilityAlarm", "CoffeRoom", "HintReplacerRoom", "PickingLock",
        "UnlockingTrunk"};
    ASSERT_EQ(expected.size(), 45u);
    std::set<std::string> seen;
    for (const RoomClassRow& row : GetRoomClassTable()) {
        SCOPED_TRACE(row.name);
        // insert returns false for a name already seen, so a duplicate row fails here.
        EXPECT_TRUE(seen.insert(row.name).second) << "twice";
        EXPECT_EQ(FindRoomClass(row.name), &row);
        // A row is either built, with both a maker and a static name, or known only by name, with
        // neither.
        EXPECT_EQ(row.create == nullptr, row.staticName == nullptr);
        if (row.create == nullptr) continue;
        EXPECT_STREQ(row.staticName(), row.name);
        std::unique_ptr<CRoomBase> room = row.create();
        ASSERT_NE(room, nullptr);
        EXPECT_STREQ(room->GetClassName(), row.name);
        // A room just made by the factory has not been added or loaded, and is at state 0.
        EXPECT_EQ(room->GetState(), 0);
    }
    // With `seen` equal to `expected`, the table has exactly these 45 rows.
    EXPECT_EQ(seen, expected);
    // These are the same 45 names as `expected`, so every row of the table must have a maker.
    for (const char* built : {"RoomBase", "GlobalMap", "EvidenceBox", "InvCards", "RoomClickCounter", "UtilityAlarm",
                              "PutItemsRoom", "CoffeRoom", "HintReplacerRoom",
                              // The puzzle rooms built so far.
                              "AtticPuzzle", "BlueBombardier", "BowlOfBatter", "ClimbIvyWall", "CoffeeStain", "CoffeeStainTable",
                              "Decipher", "FixingIntercom", "FlowerNameMatch", "LaundrySortPuzzle", "LetterBoxSlider",
                              "LockerNumber", "MakeCaseSheriff", "MakeCaseTarrow", "MorseCode", "MorseQuestionAnagram",
                              "SecretDrawer", "SelectNames", "TheQuestionsGame", "HonorsBoard",
                              "IvyWall", "SortBalls", "UnlockingTrunk",
                              "ShredderSwap", "PickingLock", "PresidioBarrack4", "PresidioBarrack4_Bunks",
                              "SpiderSpray", "CommanderOffice",
                              "Microfiche", "JigsawBluePaper", "VideoPuzzle", "BloodTyping", "DormHallway",
                              "RestoreName", "Dryer"}) {
        EXPECT_NE(FindRoomClass(built)->create, nullptr) << built;
    }
}

// The class named in "room.ini" decides: a room of a built class is added, attached and loading; a
// name of the table not built yet, a name in another case, an unknown or a missing one adds nothing,
// and the other rooms are still added.
TEST_F(RoomsFactoryTest, AddRoomMakesTheClassItsRoomIniNames) {
    // className null means the room must be added. Otherwise it is the name expected in the "Not
    // find class" line, and "" when the Class key or the whole section is missing.
    struct Case {
        const char* room;
        const char* roomIni;
        const char* className;  // in the lines; null: added
        bool notBuilt;
    };
    std::vector<Case> cases = {
        {"plain", "[Room]\nClass = RoomBase\n", nullptr, false},
        {"map", "[Room]\nClass = GlobalMap\n", nullptr, false},
        {"box", "[Room]\nClass = EvidenceBox\n", nullptr, false},
        {"cards", "[Room]\nClass = InvCards\n", nullptr, false},
        {"lower", "[Room]\nClass = roombase\n", "roombase", false},
        {"foo", "[Room]\nClass = Foo\n", "Foo", false},
        {"noclass", "[Room]\nEveryFullReset = 1\n", "", false},
        {"nosection", "", "", false},
    };
    // A class of the table not built yet, while there is one.
    std::string unbuiltIni;
    // Adds the first row without a maker as one more case. While every row is built, as the
    // previous test requires, no case is added.
    for (const RoomClassRow& row : GetRoomClassTable()) {
        if (row.create != nullptr) continue;
        unbuiltIni = std::string("[Room]\nClass = ") + row.name + "\n";
        // c.roomIni points into `unbuiltIni`, which is declared outside the loop so that it lives
        // as long as `cases`.
        cases.push_back({"unbuilt", unbuiltIni.c_str(), row.name, true});
        break;
    }
    std::string list;
    for (const Case& c : cases) {
        roomFolder("Rooms/", c.room, c.roomIni);
        list += std::string(c.room) + "\n";
    }
    roomsList(list);
    // Cleared so that the counts below see only the lines of this one Load.
    log.clear();
    rooms.Load(kInvFolder, "Inv1");
    EXPECT_EQ(rooms.GetName(), "RoomsManager : Inv1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        // The manager's lines for a refused room. An unbuilt class logs both lines, the "not built
        // yet" line first (checked below); an unknown class logs only "Not find class".
        const std::string notFind = std::string("CRoomsManager::AddRoom(). Not find class '") +
                                    (c.className != nullptr ? c.className : "") + "' for room '" + c.room + "'";
        const std::string notBuilt = std::string("CRoomsManager::CreateRoom(). Room class '") +
                                     (c.className != nullptr ? c.className : "") + "' is known but not built yet";
        // Names in another case, such as "roombase", are refused like unknown ones, so the lookup
        // is case-sensitive.
        EXPECT_EQ(rooms.HasRoom(c.room), c.className == nullptr);
        EXPECT_EQ(countLogged(notFind), c.className != nullptr ? 1 : 0);
        EXPECT_EQ(countLogged(notBuilt), c.notBuilt ? 1 : 0);
        if (c.notBuilt) {
            EXPECT_LT(log.find(notBuilt), log.find(notFind));
        }
        if (c.className != nullptr) continue;
        CRoomBase* room = rooms.GetRoom(c.room);
        // Load leaves each added room at state 2, attached to this manager and with its folders
        // set.
        EXPECT_EQ(room->GetState(), 2);
        EXPECT_EQ(room->GetRoomsManager(), &rooms);
        EXPECT_EQ(room->GetName(), c.room);
        // The save name is "<class> : <room>", e.g. "GlobalMap : map".
        EXPECT_EQ(room->SaveLoadEntity::GetName(), std::string(room->GetClassName()) + " : " + c.room);
        EXPECT_EQ(room->GetInvestigationName(), "Inv1");
        EXPECT_EQ(room->GetInvestigationRoomFolder(), std::string(kInvFolder) + c.room + "/");
        EXPECT_EQ(rooms.GetAddedFolder(c.room), std::string(kInvFolder) + c.room + "/");
    }
    EXPECT_FALSE(logged("Warning, class")) << log;
    EXPECT_FALSE(logged("not built yet' for")) << log;
    // The factory itself is silent about names it does not know.
    log.clear();
    // The log lines above come from AddRoom and CreateRoom's "not built" check. The factory lookup
    // returns null for these names without writing anything.
    EXPECT_EQ(CRoomsManager::CreateRoom("roombase"), nullptr);
    EXPECT_EQ(CRoomsManager::CreateRoom("Foo"), nullptr);
    EXPECT_EQ(log, "");
}

// The location kinds are tried in order, folders in archives count, and a room without any folder
// is logged and left out.
TEST_F(RoomsFactoryTest, AddRoomFindsTheFolderOfTheFirstKind) {
    // "both" exists under Rooms/ and Puzzles/, and the Puzzles/ copy names the unknown class Foo.
    // Finding it with no "Not find class" line shows Rooms/ is tried first.
    roomFolder("Rooms/", "both", ofClass("RoomBase"));
    roomFolder("Puzzles/", "both", ofClass("Foo"));
    roomFolder("Global/", "far", ofClass("RoomBase"));
    roomFolder("CloseUps/", "near", ofClass("RoomBase"));
    app.getFileServer().setHome(root);  // archives stand for folders of the game's own folder
    // The archive's "packed/" entries count as the folder "_Locations/InvDockets/packed/", as the
    // data folder checked below shows.
    ziptest::write(root + "_Locations/InvDockets.pak",
                   {{"packed/room.ini", ofClass("RoomBase"), true}, {"packed/Images/_images.list", "", false}});
    file_forgetDiskCache();
    struct Case {
        const char* room;
        const char* kind;  // null: not found
    };
    const Case cases[] = {
        {"both", "Rooms/"}, {"near", "CloseUps/"}, {"packed", "InvDockets/"}, {"far", "Global/"}, {"nowhere", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        log.clear();
        // AddRoom returns true exactly when some kind has a folder for the room.
        EXPECT_EQ(rooms.AddRoom(c.room, "Inv1", std::string(kInvFolder) + c.room + "/"), c.kind != nullptr);
        const std::string missing = std::string("CRoomsManager::AddRoom(). Not found resources for room '") + c.room + "'!";
        EXPECT_EQ(countLogged(missing), c.kind != nullptr ? 0 : 1);
        if (c.kind == nullptr) continue;
        EXPECT_FALSE(logged("Not find class")) << log;
        const CRoomBase* room = rooms.GetRoom(c.room);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->GetDataFolder(), std::string("gamedata:_Locations/") + c.kind + c.room + "/");
        EXPECT_EQ(room->GetLocalisedFolder(), std::string("language:_Locations/") + c.kind + c.room + "/");
    }
    // Four rooms: both, near, packed and far. "nowhere" was left out.
    EXPECT_EQ(rooms.GetRooms().size(), 4u);
}

// A name already stored is refused: the first room stays, untouched and working, whether the second
// comes from a list naming it twice or from an investigation listing a common room.
TEST_F(RoomsFactoryTest, AStoredRoomIsNeverReplaced) {
    loadGlobals();
    writeRoom();  // "hall" with its two items
    roomFolder("Global/", "GlobalMap", ofClass("GlobalMap"));
    // The common map is added first, with no investigation and its own folder "GlobalMap/".
    ASSERT_TRUE(rooms.AddRoom("GlobalMap", "", "GlobalMap/"));
    CRoomBase* map = rooms.GetRoom("GlobalMap");
    // The list names "hall" twice and the common map once. Both repeats must be refused.
    roomsList("hall\nGlobalMap\nhall\n");
    log.clear();
    rooms.Load(kInvFolder, "Inv1");
    EXPECT_EQ(countLogged("CRoomsManager::AddRoom(). Room 'hall' is already added"), 1) << log;
    EXPECT_EQ(countLogged("CRoomsManager::AddRoom(). Room 'GlobalMap' is already added"), 1) << log;
    EXPECT_EQ(rooms.GetRoom("GlobalMap"), map);
    // The refused second entry would have given the map the folder "gamedata:Inv1/GlobalMap/". The
    // first folder stays.
    EXPECT_EQ(rooms.GetAddedFolder("GlobalMap"), "GlobalMap/");
    EXPECT_EQ(rooms.GetRooms().size(), 2u);

    CRoomBase* hall = rooms.GetRoom(kRoom);
    // A second investigation cannot take over the room: AddRoom returns false, and the room keeps
    // its state and "Inv1".
    EXPECT_FALSE(rooms.AddRoom(kRoom, "Inv2", "gamedata:Inv2/hall/"));
    EXPECT_EQ(rooms.GetRoom(kRoom), hall);
    EXPECT_EQ(hall->GetState(), 2);
    EXPECT_EQ(hall->GetInvestigationName(), "Inv1");
    loadAll();
    // Initialising after the refusals shows the first room still works: state 3, both items, and
    // its key resolves.
    rooms.AfterLoadInitRooms(kInvFolder, nullptr, nullptr);
    EXPECT_EQ(hall->GetState(), 3);
    EXPECT_EQ(hall->GetItemManager().GetItemCount(), 2u);
    EXPECT_NE(rooms.GetItemByKey("hall:CUP"), nullptr);
}

// The list is read once per path; removing takes only the rooms the list added, and a room held
// elsewhere outlives its removal.
TEST_F(RoomsFactoryTest, TheListIsReadOnceAndRemovingSparesTheCommonRooms) {
    loadGlobals();
    writeRoom();
    roomFolder("Rooms/", "attic", ofClass("RoomBase"));
    roomFolder("Global/", "GlobalMap", ofClass("GlobalMap"));
    roomFolder("Global/", "InvCards", ofClass("InvCards"));
    ASSERT_TRUE(rooms.AddRoom("GlobalMap", "", "GlobalMap/"));
    ASSERT_TRUE(rooms.AddRoom("InvCards", "", "InvCards/"));
    roomsList("hall\nattic\nGlobalMap\nInvCards\n");
    rooms.Load(kInvFolder, "Inv1");
    ASSERT_EQ(rooms.GetRooms().size(), 4u);

    // A changed file is not read again for the same folder.
    roomsList("hall\nattic\ncellar\n");
    // The list on disk now names "cellar", but the manager keeps the four lines it read first for
    // kInvFolder.
    loadAll();
    log.clear();
    rooms.AfterLoadInitRooms(kInvFolder, nullptr, nullptr);
    EXPECT_EQ(rooms.GetRoom("attic")->GetState(), 3);
    rooms.ResetRooms(kInvFolder);
    EXPECT_EQ(rooms.GetRoom("attic")->GetState(), 4);
    EXPECT_FALSE(logged("cellar")) << log;
    EXPECT_EQ(rooms.GetRoomsList().lines().size(), 4u);
    EXPECT_TRUE(rooms.AfterLoadInitRoom("attic", nullptr, nullptr));
    // An unlisted room gets false and one line from the room lookup.
    EXPECT_FALSE(rooms.AfterLoadInitRoom("cellar", nullptr, nullptr));
    EXPECT_EQ(countLogged("CRoomManager::GetRoom(). Cannot find room: cellar"), 1);

    // The weak pointer lets the test see whether "attic" is destroyed. The shared pointer keeps
    // "hall" alive past its removal.
    std::weak_ptr<CRoomBase> attic = rooms.GetRooms().at("attic");
    std::shared_ptr<CRoomBase> held = rooms.GetRooms().at(kRoom);
    // Loading a list from another path replaces the cached list with one of no lines. The list is
    // then written again so that RemoveRooms reads it anew.
    rooms.LoadRoomsList("gamedata:elsewhere/_rooms.list");  // forgets the cached list
    EXPECT_EQ(rooms.GetRoomsList().lines().size(), 0u);
    roomsList("hall\nattic\nGlobalMap\nInvCards\n");
    // The list still names GlobalMap and InvCards, but they were added before the list with their
    // own folders, and they stay.
    rooms.RemoveRooms(kInvFolder);
    EXPECT_FALSE(rooms.HasRoom(kRoom));
    EXPECT_FALSE(rooms.HasRoom("attic"));
    EXPECT_TRUE(rooms.HasRoom("GlobalMap"));
    EXPECT_TRUE(rooms.HasRoom("InvCards"));
    // The manager was the only owner of "attic", so removing it destroys it.
    EXPECT_TRUE(attic.expired());
    // The held room still works until its last owner lets go.
    EXPECT_GE(held->GetState(), 3);
    EXPECT_EQ(held->GetItemManager().GetItemCount(), 2u);
    std::weak_ptr<CRoomBase> watch = held;
    held.reset();
    // The held pointer was the last owner, so releasing it destroys the room.
    EXPECT_TRUE(watch.expired());
    // The room can be added again afterwards.
    EXPECT_TRUE(rooms.AddRoom(kRoom, "Inv1", "gamedata:Inv1/hall/"));
}

// The manager writes nothing itself; every room's record goes in name order, and a room without a
// record keeps its state.
TEST_F(RoomsFactoryTest, SavesAndLoadsEveryRoomInNameOrder) {
    std::vector<std::string> order;
    // Attaches, loads and stores a NotingRoom directly in the rooms map, without AddRoom and its
    // "room.ini" lookup. All of them share `order`.
    auto make = [&](CRoomsManager& m, const std::string& name, int mark) {
        auto room = std::make_shared<NotingRoom>(order, static_cast<uint8_t>(mark));
        room->AttachToManager(&m, &personages, &ui);
        room->LoadResources(name, "Inv1", kDataFolder, kInvRoomFolder, kLangFolder, aOptionsFile());
        m.GetRooms()[name] = room;
        return room;
    };
    writeRoom();
    // The rooms are made in the order cellar, attic, bath, so the save order below comes from the
    // names and not from insertion.
    for (const auto& [name, mark] : {std::pair{"cellar", 3}, std::pair{"attic", 1}, std::pair{"bath", 2}}) {
        make(rooms, name, mark);
    }
    rooms.SetName("RoomsManager : Inv1");
    SaveLoadSystem sls;
    sls.BeginSave("memory", 1);
    sls.SaveEntity(&rooms);
    std::vector<uint8_t> image;
    ASSERT_TRUE(sls.End(image));
    // Only the three rooms' saves appear, in name order, with marks attic 1, bath 2, cellar 3.
    EXPECT_EQ(order, (std::vector<std::string>{"save attic", "save bath", "save cellar"}));

    order.clear();
    CRoomsManager other;
    // The loading manager gets the same name as the saving one.
    other.SetName("RoomsManager : Inv1");
    std::vector<std::shared_ptr<NotingRoom>> loaded;
    // "annex" has no record in the image. It must be skipped without upsetting the other rooms.
    for (const char* name : {"bath", "attic", "annex", "cellar"}) loaded.push_back(make(other, name, 0));
    ASSERT_TRUE(sls.BeginLoad(image.data(), image.size(), SaveLoadSystem::ANY_VERSION));
    EXPECT_TRUE(sls.LoadEntity(&other));
    // No "load annex" entry: a room missing from the image is not asked to load.
    EXPECT_EQ(order, (std::vector<std::string>{"load attic", "load bath", "load cellar"}));
    EXPECT_EQ(loaded[0]->mark, 2);
    EXPECT_EQ(loaded[1]->mark, 1);
    EXPECT_EQ(loaded[2]->mark, 0);
    // "annex" keeps mark 0 and the state 2 it reached when it was made.
    EXPECT_EQ(loaded[2]->GetState(), 2);
    EXPECT_EQ(loaded[3]->mark, 3);
    other.ClearRooms();
}

// Items and events resolve keys every frame: a key that names an item costs no allocation.
TEST_F(RoomsFactoryTest, ResolvingAKeyAllocatesNothing) {
    // A name this long does not fit a typical short-string buffer, so building any string from the
    // key would allocate.
    const std::string roomName = "kitchen_of_the_old_house";
    auto room = std::make_shared<CRoomBase>();
    aOptionsFile o, a, b;
    const std::string objects = plainObjects({"knife"});
    const std::string items = "[KNIFE_WITH_A_LONG_NAME]\nObject = knife\n";
    o.loadFromMemory(objects.data(), objects.size(), "objects.ini");
    a.loadFromMemory(items.data(), items.size(), "items.ini");
    // Makes one item, "KNIFE_WITH_A_LONG_NAME", from the object "knife". The third options file is
    // left empty.
    room->GetItemManager().CreateItems(&rooms, roomName, kDataFolder, o, a, b);
    rooms.GetRooms()[roomName] = room;
    const std::string key = roomName + ":KNIFE_WITH_A_LONG_NAME";
    // All setup allocations happen before this point, so the scope below counts only the lookup.
    if (!alloc_counter::available()) GTEST_SKIP() << "no allocator to listen to";
    CSpyItem* item = nullptr;
    {
        alloc_counter::Scope scope;
        item = rooms.GetItemByKey(key);
        // The lookup must split "room:item" and find both without building a string.
        EXPECT_EQ(scope.count(), 0u);
    }
    EXPECT_EQ(item, room->GetItemManager().FindItem("KNIFE_WITH_A_LONG_NAME"));
    log.clear();
    // A known room with an unknown item gives null and one line from the item lookup.
    EXPECT_EQ(rooms.GetItemByKey(roomName + ":FORK"), nullptr);
    EXPECT_EQ(countLogged("CSpyItemManager::GetItem(). Cannot find item: FORK"), 1) << log;
    // A key with no colon gives null and one line for a room with an empty name.
    EXPECT_EQ(rooms.GetItemByKey("KNIFE_WITH_A_LONG_NAME"), nullptr);
    EXPECT_EQ(countLogged("CRoomManager::GetRoom(). Cannot find room: \n"), 1) << log;
}
