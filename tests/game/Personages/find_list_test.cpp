/*
 * Tests the personages' find lists: the lines a personage must complete in a room, and the pool of
 * hidden-object lines drawn lines come from. The FindLine tests work on lone CFindItemsGroup
 * lines: which note completes which item type, how items are found by name, and the saved block of
 * a list. FindListTest writes objects.ini and items.ini text for each room, hands the rooms to the
 * manager through FakeRooms, then builds pools, draws lists with GenItemsListToFind or
 * ResetPersonages, and reads back pools, lists and logged lines. Draws are seeded with a_srand so
 * each run draws the same.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "Personages/CPersonagesManager.h"
#include "../items/items_fixture.h"
#include "util/a_payload.h"
#include "util/a_random.h"

using namespace itemtest;

TEST(FindLine, NoteRule) {
    struct Case {
        int32_t type;
        char action;  // p, c, u
        bool result;
        int remaining;
        uint8_t picked, clicked, used;
    };
    // Type 1 is completed by a pick, 2 by a click, 4 by a use, and 3 by none of them; a note that
    // does not complete still counts on the item, as in {1, 'c'} leaving clicked at 1 and
    // remaining at 1.
    const Case cases[] = {
        {1, 'p', true, 0, 1, 0, 0},  {1, 'c', false, 1, 0, 1, 0}, {1, 'u', false, 1, 0, 0, 1},
        {2, 'c', true, 0, 0, 1, 0},  {2, 'p', false, 1, 1, 0, 0}, {4, 'u', true, 0, 0, 0, 1},
        {4, 'c', false, 1, 0, 1, 0}, {3, 'p', false, 1, 1, 0, 0},
    };
    auto note = [](CFindItemsGroup& g, char action) {
        return action == 'p' ? g.NotePicked("X") : action == 'c' ? g.NoteClicked("X") : g.NoteUsed("X");
    };
    for (const Case& c : cases) {
        CFindItemsGroup g("X", c.type, true);
        EXPECT_EQ(note(g, c.action), c.result) << c.type << c.action;
        EXPECT_EQ(g.remaining, c.remaining) << c.type << c.action;
        const CFindItem& i = g.items[0];
        EXPECT_EQ(std::vector<int>({i.picked, i.clicked, i.used}), std::vector<int>({c.picked, c.clicked, c.used}))
            << c.type << c.action;
    }
    // A click noted on a pick item, then the pick completes it; a clicked item once done takes
    // nothing more.
    CFindItemsGroup pick("X", 1, true);
    EXPECT_FALSE(pick.NoteClicked("X"));
    EXPECT_TRUE(pick.NotePicked("X"));
    CFindItemsGroup click("X", 2, true);
    EXPECT_TRUE(click.NoteClicked("X"));
    EXPECT_FALSE(click.NotePicked("X"));
    // The pick after completion is not even counted on the item.
    EXPECT_EQ(click.items[0].picked, 0);
}

TEST(FindLine, FindsFromTheLastSkippingPicked) {
    CFindItemsGroup g;
    g.AddItem("A", 1);
    g.AddItem("B", 2);
    g.AddItem("A", 2);
    // The line takes its first item's name, and remaining counts every item added, a repeated name
    // included.
    EXPECT_EQ(g.GetName(), "A");
    EXPECT_EQ(g.remaining, 3);
    // FindItem searches from the last item back: the third item is found first, then the first
    // once the third is picked, then none; names match only with the same case.
    EXPECT_EQ(g.FindItem("A"), &g.items[2]);
    g.items[2].picked = 1;
    EXPECT_EQ(g.FindItem("A"), &g.items[0]);
    g.items[0].picked = 1;
    EXPECT_EQ(g.FindItem("A"), nullptr);
    EXPECT_EQ(g.FindItem("a"), nullptr);
    EXPECT_EQ(CFindItemsGroup().GetName(), "");
}

TEST(FindLine, ListBlockRoundTripAndDamage) {
    std::vector<CFindItemsGroup> three = {CFindItemsGroup("A", 1, true), CFindItemsGroup("B", 2, false),
                                          CFindItemsGroup("C", 4, true)};
    // B is reset and then completed by a click, so its block holds remaining 0 and clicked 1.
    three[1].Reset();
    three[1].NoteClicked("B");
    aPayloadWriter out;
    SaveFindGroups(out, three);
    // Loading over five lines shows that the load sets the list to the block's count, 3 here.
    std::vector<CFindItemsGroup> five(5, CFindItemsGroup("Z", 1, false));
    aPayloadReader in(out.data(), out.position());
    ASSERT_TRUE(LoadFindGroups(in, five));
    EXPECT_TRUE(in.atEnd());
    ASSERT_EQ(five.size(), 3u);
    EXPECT_EQ(five[1].GetName(), "B");
    EXPECT_EQ(five[1].remaining, 0);
    EXPECT_EQ(five[1].visible, 0);
    EXPECT_EQ(five[1].items[0].clicked, 1);
    EXPECT_EQ(five[2].items[0].type, 4);
    EXPECT_EQ(five[0].initiallyVisible, 0);  // kept from the line loaded over

    // A count larger than the bytes could hold, and a block cut short, leave the list alone.
    std::vector<uint8_t> bytes(out.data(), out.data() + out.position());
    // The first byte is read as the line count: 255 lines cannot fit in the bytes that follow, so
    // the load fails.
    bytes[0] = 0xFF;
    aPayloadReader huge(bytes.data(), bytes.size());
    EXPECT_FALSE(LoadFindGroups(huge, five));
    bytes[0] = 3;
    // With the count back at 3 but the last byte dropped the load fails too, and the list keeps
    // the 3 lines it had.
    aPayloadReader cut(bytes.data(), bytes.size() - 1);
    EXPECT_FALSE(LoadFindGroups(cut, five));
    EXPECT_EQ(five.size(), 3u);
}

namespace {

// Rooms of item managers made from texts, for the pools and the generator.
class FakeRooms : public CRoomsView {
public:
    // Rooms count in the order addRoom added them, and GetRoomNameAt indexes that order.
    size_t GetRoomCount() const override { return order.size(); }
    const std::string& GetRoomNameAt(size_t index) const override { return order[index]; }
    // A room never added gives null.
    CSpyItemManager* GetRoomItems(const std::string& roomName) const override {
        auto it = rooms.find(roomName);
        return it == rooms.end() ? nullptr : it->second.get();
    }
    // Only rooms listed in fullReset report a full reset, which the restart test relies on.
    bool IsEveryFullReset(const std::string& roomName) const override { return fullReset.count(roomName) != 0; }
    // An item key is looked up through its room, so any item of an unknown room is null.
    CSpyItem* GetItemByKey(const CItemKey& key) const override {
        CSpyItemManager* items = GetRoomItems(key.GetRoomName());
        return items != nullptr ? items->FindItem(key.GetItemName()) : nullptr;
    }

    std::vector<std::string> order;
    std::map<std::string, std::unique_ptr<CSpyItemManager>> rooms;
    std::set<std::string> fullReset;
};

// A room's hidden-object set-up: groups by their items' levels, and lone items by level.
struct RoomSetup {
    // One entry per group, giving the DiffLevel of each of its items; group g becomes ISpyGroup
    // G<g>.
    std::vector<std::vector<int>> groups;
    // Level of each item in no group; item s<n> has level singles[n].
    std::vector<int> singles;
    std::string extra;  // more "items.ini" text
    std::string ext;    // "items_ext.ini"
    // Object names given an objects.ini entry but no items.ini section, for items written in
    // extra.
    std::vector<std::string> extraObjects;
};

class FindListTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        // The manager reads rooms and their items only through this view.
        manager.SetRoomsView(&rooms);
    }
    void TearDown() override {
        // The manager is cleared before the room managers FakeRooms owns are destroyed.
        manager.Clear();
        rooms.rooms.clear();
        ItemsTest::TearDown();
    }
    // For groups {{1, 2}} and singles {0} this writes objects g0_0, g0_1 and s0: the first two in
    // group G0 at levels 1 and 2, s0 alone at level 0.
    void addRoom(const std::string& room, const RoomSetup& setup) {
        std::string objects, itemsIni = setup.extra;
        int x = 0;
        auto object = [&](const std::string& name) {
            // Objects stand 20 apart and are 10 wide, so no two overlap.
            objects += "[" + name + "]\nClass = object\nX = " + std::to_string(x) + "\nY = 0\nWidth = 10\nHeight = 10\n";
            x += 20;
        };
        for (size_t g = 0; g < setup.groups.size(); ++g) {
            for (size_t i = 0; i < setup.groups[g].size(); ++i) {
                const std::string name = "g" + std::to_string(g) + "_" + std::to_string(i);
                object(name);
                itemsIni += "[" + name + "]\nObject = " + name + "\nISpyGroup = G" + std::to_string(g) +
                            "\nDiffLevel = " + std::to_string(setup.groups[g][i]) + "\n";
            }
        }
        for (size_t s = 0; s < setup.singles.size(); ++s) {
            const std::string name = "s" + std::to_string(s);
            object(name);
            itemsIni += "[" + name + "]\nObject = " + name + "\nDiffLevel = " + std::to_string(setup.singles[s]) + "\n";
        }
        for (const std::string& o : setup.extraObjects) object(o);
        auto m = std::make_unique<CSpyItemManager>();
        aOptionsFile o, a, b;
        o.loadFromMemory(objects.data(), objects.size(), "objects.ini");
        a.loadFromMemory(itemsIni.data(), itemsIni.size(), "items.ini");
        b.loadFromMemory(setup.ext.data(), setup.ext.size(), "items_ext.ini");
        m->CreateItems(nullptr, room, kDataFolder, o, a, b);
        rooms.order.push_back(room);
        rooms.rooms[room] = std::move(m);
    }
    // "level:name name" for the room's pool.
    std::string pool(const std::string& room) {
        std::string out;
        // Levels come in the pool's order, each line by name and followed by a space, as in "0:G3
        // s1 1:G0 ".
        for (const auto& [level, lines] : manager.GetISpyPool()[room]) {
            out += std::to_string(level) + ":";
            for (const auto& l : lines) out += l.GetName() + " ";
        }
        return out;
    }
    // Sets how many lines the personage's record of the room asks to draw and at which difficulty,
    // and returns the record for GenItemsListToFind.
    CPersonage::CRoomInfo& record(CPersonage& p, const std::string& room, int count, uint32_t diff) {
        auto& r = p.GetRoomInfos()[room];
        r.iSpyItemsCount = count;
        r.iSpyDiffLevel = diff;
        return r;
    }
    static std::vector<std::string> names(const std::vector<CFindItemsGroup>& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines) out.push_back(l.GetName());
        return out;
    }

    FakeRooms rooms;
    CPersonagesManager manager;
};

}  // namespace

TEST_F(FindListTest, PoolLevelsFromAverages) {
    // 51 items at level 1 and 49 at level 2 average 1.49, so G0 goes to level 1; {1, 2} averages
    // 1.5 and goes to 2, {2, 3} averages 2.5 and goes to 3, and {0, 0} stays at 0, while singles
    // keep their own level.
    std::vector<int> hundred(51, 1);
    hundred.resize(100, 2);  // average 1.49
    RoomSetup setup;
    setup.groups = {hundred, {1, 2}, {2, 3}, {0, 0}, {1, 1}};
    setup.singles = {3, 0, 2};
    // Group 4 is made of quest items only: no candidates.
    setup.ext = "[g4_0]\nIsQuestItem = Inventory\n[g4_1]\nIsQuestItem = Inventory\n";
    addRoom("hall", setup);
    manager.BuildISpyPool("hall");
    EXPECT_EQ(pool("hall"), "0:G3 s1 1:G0 2:G1 s2 3:G2 s0 ");
    // A line keeps every item of its group: G0, the only line at level 1, holds all 100.
    EXPECT_EQ(manager.GetISpyPool()["hall"][1][0].items.size(), 100u);

    // An unknown room leaves the pool; a room with no candidates has no entry.
    manager.BuildISpyPool("nowhere");
    EXPECT_EQ(manager.GetISpyPool().count("nowhere"), 0u);
    RoomSetup none;
    none.groups = {{1}};
    none.ext = "[g0_0]\nIsQuestItem = Inventory\n";
    addRoom("empty", none);
    manager.BuildISpyPool("empty");
    EXPECT_EQ(manager.GetISpyPool().count("empty"), 0u);

    // Levels 3 and above are never drawn, however many lines are asked for.
    CPersonage& p = manager.AddPersonage("Anna");
    a_srand(7);
    // Twenty lines asked at difficulty 5 give only the five lines at levels 0 to 2, and the
    // shortfall is logged once.
    p.GenItemsListToFind("hall", record(p, "hall", 20, 5));
    std::vector<std::string> drawn = names(p.GetRoomInfos()["hall"].iSpyList);
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<std::string>{"G0", "G1", "G3", "s1", "s2"}));
    EXPECT_EQ(countLogged("CPersonage::GenItemsListToFind(). Room: hall. Warning, scarce ISpy items!"), 1);
}

TEST_F(FindListTest, StartLevelsAndFallbackOrder) {
    RoomSetup setup;
    setup.singles = {0, 1, 2};
    addRoom("hall", setup);
    CPersonage& p = manager.AddPersonage("Anna");
    a_srand(1234);
    std::map<uint32_t, int> firstLevelZero;
    for (uint32_t diff : {0u, 2u}) {
        for (int i = 0; i < 3000; ++i) {
            // The pool is rebuilt before each draw because a draw takes its lines out of the pool.
            manager.RebuildISpyPools(true);
            p.GenItemsListToFind("hall", record(p, "hall", 1, diff));
            if (p.GetRoomInfos()["hall"].iSpyList.at(0).GetName() == "s0") ++firstLevelZero[diff];
        }
    }
    // At difficulty 0 the level-0 line s0 always comes first; at difficulty 2 it comes first in
    // about a third of 3000 draws.
    EXPECT_EQ(firstLevelZero[0], 3000);
    EXPECT_NEAR(firstLevelZero[2], 1000, 100);

    // Which level the first line comes from, by the levels present: down to 0 first, then up.
    struct Case {
        std::vector<int> singles;
        uint32_t diff;
        const char* first;
    };
    // For {0, 2} at difficulty 1 level 1 is missing and level 0 is taken before 2; for {2} at 0
    // nothing lies at or below 0, so 2 is taken; for {0, 1} at 5 either may come first.
    const Case cases[] = {
        {{1, 2}, 0, "1"}, {{2}, 0, "2"}, {{0, 2}, 1, "0"}, {{1, 2}, 2, "1"}, {{0, 1}, 5, "0|1"},
    };
    for (const Case& c : cases) {
        rooms.rooms.clear();
        rooms.order.clear();
        RoomSetup s;
        s.singles = c.singles;
        addRoom("r", s);
        std::set<std::string> seen;
        for (int i = 0; i < 50; ++i) {
            manager.RebuildISpyPools(true);
            p.GenItemsListToFind("r", record(p, "r", 1, c.diff));
            const std::string name = p.GetRoomInfos()["r"].iSpyList.at(0).GetName();
            // The number in s<n> indexes singles, which maps the drawn line back to its level.
            seen.insert(std::to_string(c.singles.at(std::stoul(name.substr(1)))));
        }
        std::string got;
        for (const auto& l : seen) got += (got.empty() ? "" : "|") + l;
        EXPECT_EQ(got, c.first) << c.diff;
    }
}

TEST_F(FindListTest, OneRefillThenScarce) {
    RoomSetup setup;
    setup.groups = {{1}, {1}, {1}};
    addRoom("hall", setup);
    CPersonage& a = manager.AddPersonage("Anna");
    CPersonage& b = manager.AddPersonage("Bob");
    manager.RebuildISpyPools(true);
    a_srand(3);
    // All three, as a permutation of the pool.
    a.GenItemsListToFind("hall", record(a, "hall", 3, 2));
    std::vector<std::string> drawn = names(a.GetRoomInfos()["hall"].iSpyList);
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<std::string>{"G0", "G1", "G2"}));
    EXPECT_EQ(pool("hall"), "1:");
    // The pool is empty: one refill serves the next personage.
    b.GenItemsListToFind("hall", record(b, "hall", 2, 2));
    // Bob's two lines come from a refill of the empty pool, with no warning.
    EXPECT_EQ(b.GetRoomInfos()["hall"].iSpyList.size(), 2u);
    EXPECT_EQ(countLogged("scarce"), 0);
    // Asking for five: the one left, the refill gives the other two back, then the warning once.
    a.GenItemsListToFind("hall", record(a, "hall", 5, 2));
    EXPECT_EQ(a.GetRoomInfos()["hall"].iSpyList.size(), 3u);
    // The warning is logged once, though two of the five lines asked for are missing.
    EXPECT_EQ(countLogged("CPersonage::GenItemsListToFind(). Room: hall. Warning, scarce ISpy items!"), 1);
}

TEST_F(FindListTest, TwoPersonagesDrawDisjointLines) {
    RoomSetup setup;
    setup.groups = {{1}, {1}, {0}, {2}, {1}, {0}, {2}, {1}};
    addRoom("hall", setup);
    CPersonage& a = manager.AddPersonage("Anna");
    CPersonage& b = manager.AddPersonage("Bob");
    record(a, "hall", 4, 5);
    record(b, "hall", 4, 5);
    a_srand(11);
    // Both personages draw four of the eight lines; the sorted union being exactly G0 to G7 shows
    // no line went to both.
    manager.ResetPersonages(false);
    std::vector<std::string> all = names(a.GetRoomInfos()["hall"].findList);
    const std::vector<std::string> second = names(b.GetRoomInfos()["hall"].findList);
    all.insert(all.end(), second.begin(), second.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"G0", "G1", "G2", "G3", "G4", "G5", "G6", "G7"}));
    // Each group here has one item, so each drawn line starts with one item left.
    for (const auto& line : a.GetRoomInfos()["hall"].findList) EXPECT_EQ(line.remaining, 1);
}

TEST_F(FindListTest, TaskGroupsShuffleAndUnknownRooms) {
    RoomSetup setup;
    setup.groups = {{1}};
    setup.extra = "[KEY]\nObject = key\nISpyGroup = TOOLS\n[MAP]\nObject = map\nISpyGroup = TOOLS\n"
                 "[PEN]\nObject = pen\nISpyGroup = TOOLS\n";
    setup.extraObjects = {"key", "map", "pen"};
    // PEN belongs to the group but is neither a candidate nor a quest item.
    setup.ext = "[KEY]\nIsQuestItem = Inventory\n[MAP]\nIsQuestItem = Cursor\n[PEN]\nIsISpyItem = 0\n";
    addRoom("hall", setup);
    CPersonage& p = manager.AddPersonage("Anna");
    const std::string script = "[ROOM]\nMustPickGroups = TOOLS NOTHERE\nMustClickItems = A B C D E F\n";
    aOptionsFile f;
    f.loadFromMemory(script.data(), script.size(), "Anna.ai");
    p.LoadRoomAiData(f, "hall");
    p.LoadRoomAiData(f, "nowhere");
    p.GetRoomInfos()["nowhere"].iSpyItemsCount = 3;
    manager.ResetPersonages(false);
    const auto& find = p.GetRoomInfos()["hall"].findList;
    // The eight lines are the script's two groups and six click items, in script order.
    ASSERT_EQ(find.size(), 8u);
    std::vector<std::string> tools;
    for (const auto& i : find[0].items) tools.push_back(i.name);
    // The TOOLS line holds only the quest items KEY and MAP.
    EXPECT_EQ(tools, (std::vector<std::string>{"KEY", "MAP"}));
    // A group the room lacks still gives a line, empty and already complete, and the miss is
    // logged.
    EXPECT_TRUE(find[1].items.empty());
    EXPECT_EQ(find[1].remaining, 0);
    EXPECT_TRUE(logged("CPersonage::GenItemsListToFind(). Not found ISpy group 'NOTHERE' in room 'hall'!"));

    // A room record of no known room keeps its task lines and draws nothing.
    const auto& outside = p.GetRoomInfos()["nowhere"];
    // Task lines are kept in script order even where no item of the room backs them.
    EXPECT_EQ(names(outside.findList), (std::vector<std::string>{"TOOLS", "NOTHERE", "A", "B", "C", "D", "E", "F"}));
    EXPECT_TRUE(outside.iSpyList.empty());
    // The unknown room is logged once, though its record asks for three drawn lines.
    EXPECT_EQ(countLogged("CPersonage::GenItemsListToFind(). Room 'nowhere'"), 1);

    // Shuffled tasks: always the same lines, and some seed changes their order.
    auto& r = p.GetRoomInfos()["hall"];
    r.shuffleTasks = true;
    r.iSpyItemsCount = 1;
    bool moved = false;
    for (uint32_t seed = 1; seed < 6; ++seed) {
        a_srand(seed);
        manager.RebuildISpyPools(true);
        p.GenItemsListToFind("hall", r);
        std::vector<std::string> got = names(r.findList);
        // Unshuffled, A stands third after the two groups and the drawn G0 ninth, so either one
        // moved shows the order changed.
        moved = moved || got[2] != "A" || got[8] != "G0";
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G0", "NOTHERE", "TOOLS"}));
    }
    EXPECT_TRUE(moved);
}

TEST_F(FindListTest, RestartKeepsPoolsOfRoomsWithoutFullReset) {
    RoomSetup setup;
    setup.groups = {{1}, {1}, {1}, {1}};
    addRoom("attic", setup);
    addRoom("cellar", setup);
    rooms.fullReset = {"attic"};
    CPersonage& p = manager.AddPersonage("Anna");
    record(p, "attic", 1, 2);
    record(p, "cellar", 1, 2);
    manager.ResetPersonages(false);
    // Each room's one drawn line leaves 3 of its 4 level-1 lines in its pool.
    EXPECT_EQ(manager.GetISpyPool()["attic"][1].size(), 3u);
    EXPECT_EQ(manager.GetISpyPool()["cellar"][1].size(), 3u);
    manager.ResetPersonages(true);
    EXPECT_EQ(manager.GetISpyPool()["attic"][1].size(), 3u);
    // A restart rebuilds only the attic, which draws from four again and keeps 3; the cellar's
    // pool is kept and loses one more line, down to 2.
    EXPECT_EQ(manager.GetISpyPool()["cellar"][1].size(), 2u);
    manager.ResetPersonages(false);
    // ResetPersonages(false) rebuilds the cellar's pool too, back to 3 after its draw.
    EXPECT_EQ(manager.GetISpyPool()["cellar"][1].size(), 3u);
}
