#include <gtest/gtest.h>

#include <set>

#include "../room_play_fixture.h"

using namespace roomtest;

namespace {

// A room whose hint lists a test fills itself, as rooms of their own do.
class ListRoom : public CRoomBase {
public:
    void put(int list, const std::string& name) { HintLists()[static_cast<std::size_t>(list)].push_back(name); }
    void UpdateHints() override {}
};

// A room that points its hint at an item of its own choosing and lets the room's ShowHint start
// it, as puzzle rooms do.
class OwnHintRoom : public CRoomBase {
public:
    void ShowHint() override {
        for (auto& list : HintLists()) list.clear();
        HintLists()[0].push_back("BELL");
        CRoomBase::ShowHint();
    }
};

std::string hinted(const CRoomBase& room) {
    return room.GetActiveHints().empty() ? "" : room.GetActiveHints().begin()->first->GetKeyRef().GetItemName();
}

// Starts a hint and stops it again; the item it pointed at.
std::string nextHint(CRoomBase& room) {
    room.ShowHint();
    const std::string name = hinted(room);
    if (!name.empty()) room.StopHintForItem(room.GetItem(name));
    return name;
}

using Lists = std::array<std::vector<std::string>, 3>;

}  // namespace

TEST_F(PlayTest, HintsCycleThroughTheCandidatesBeforeRepeating) {
    hero().room(kRoom).findLine("line", {{"CUP", 1}, {"PEN", 1}, {"BOOK", 1}});
    CRoomBase& room = playRoom(row({"CUP", "PEN", "BOOK"}),
                               itemsIni({{"CUP", "IsISpyItem = 1\n"}, {"PEN", "IsISpyItem = 1\n"}, {"BOOK", "IsISpyItem = 1\n"}}));
    std::set<std::string> first;
    for (int i = 0; i < 3; ++i) first.insert(nextHint(room));
    EXPECT_EQ(first, (std::set<std::string>{"CUP", "PEN", "BOOK"}));
    EXPECT_FALSE(nextHint(room).empty());
    EXPECT_EQ(room.GetHintedNames().size(), 1u);
}

// What is left to find comes first, also once it has been hinted: a lower list waits until the
// higher ones are empty (the door of a close-up is not hinted while the thing drawn in front of it is
// still to find).
TEST_F(PlayTest, LowerListWaitsWhileAHigherOneHasAnItemLeft) {
    hero().room(kRoom).findLine("line", {{"CUP", 1}, {"PEN", 1}});
    hero("BELL").useTo({"ONESELF"});
    CRoomBase& room = playRoom(row({"CUP", "PEN", "BELL"}),
                               itemsIni({{"CUP", "IsISpyItem = 1\n"}, {"PEN", "IsISpyItem = 1\n"}, {"BELL", ""}}));
    ASSERT_EQ(room.GetHintLists(), (Lists{{{"CUP", "PEN"}, {"BELL"}, {}}}));
    std::set<std::string> round;
    for (int i = 0; i < 2; ++i) round.insert(nextHint(room));
    EXPECT_EQ(round, (std::set<std::string>{"CUP", "PEN"}));
    for (int i = 0; i < 4; ++i) EXPECT_NE(nextHint(room), "BELL") << i;
    // Both found: the lower list's turn.
    ASSERT_TRUE(room.PickItem(room.GetItem("CUP"), true));
    ASSERT_TRUE(room.PickItem(room.GetItem("PEN"), true));
    for (int f = 0; f < 20; ++f) frame(room, 300, 200, false, 0.1f);
    ASSERT_EQ(room.GetHintLists(), (Lists{{{}, {"BELL"}, {}}}));
    EXPECT_EQ(nextHint(room), "BELL");
    EXPECT_EQ(nextHint(room), "BELL");
}

TEST_F(PlayTest, NoHintWhileOneRuns) {
    hero().room(kRoom).findLine("line", {{"CUP", 1}});
    CRoomBase& room = playRoom(row({"CUP"}), itemsIni({{"CUP", "IsISpyItem = 1\n"}}));
    ASSERT_TRUE(room.IsHintAvailable());
    room.ShowHint();
    EXPECT_TRUE(playing(room.GetSound("show_hint")));
    EXPECT_EQ(room.GetItem("CUP")->GetFlashMode(), 1);
    int frames = 0;
    while (!room.IsHintAvailable() && frames < 200) {
        frame(room, 300, 200, false, 0.25f);
        ++frames;
    }
    EXPECT_EQ(frames, 16);  // 4 seconds
    EXPECT_EQ(room.GetItem("CUP")->GetFlashMode(), 0);
}

TEST_F(PlayTest, RoomTaskSwitchesSelectTheTaskTypes) {
    struct Case {
        const char* name;
        int pick, click, use;
        Lists lists;
    };
    const Case cases[] = {
        {"r0", 0, 0, 0, {}},
        {"r1", 0, 0, 1, {{{}, {"LOCK"}, {}}}},
        {"r2", 1, 1, 0, {{{"CUP"}, {"BELL"}, {}}}},
        {"r3", 1, 1, 1, {{{"CUP"}, {"BELL", "LOCK"}, {}}}},
    };
    globals();
    for (const Case& c : cases) {
        hero()
            .room(c.name)
            .findLine("pick", {{"CUP", 1}})
            .findLine("click", {{"BELL", 2}})
            .findLine("use", {{"LOCK", 4}});
        writePlayRoom(c.name, row({"CUP", "BELL", "LOCK"}),
                      itemsIni({{"CUP", "IsISpyItem = 1\n"}, {"BELL", ""}, {"LOCK", ""}}),
                      "[Hints]\nHintsForQuestItems = 0\nHintsForClickUseItems = 0\nHintsForRoomTaskQuestItems = " +
                          std::to_string(c.pick) + "\nHintsForRoomTaskClickItems = " + std::to_string(c.click) +
                          "\nHintsForRoomTaskUseItems = " + std::to_string(c.use) + "\n");
        CRoomBase& room = initRoom(c.name);
        room.Reset();
        room.Enter(nullptr);
        EXPECT_EQ(room.GetHintLists(), c.lists) << c.name;
    }
}

TEST_F(PlayTest, ExcludedItemsForOnePersonageOnly) {
    for (const char* who : {kHero, "Other"}) game.personage(who).room(kRoom).findLine("line", {{"CUP", 1}, {"PEN", 1}});
    CRoomBase& room = playRoom(row({"CUP", "PEN"}),
                               itemsIni({{"CUP", "IsISpyItem = 1\n"}, {"PEN", "IsISpyItem = 1\n"}}),
                               "[Hints]\nHintsForQuestItems = 0\nExcludeItems = Hero:CUP\n");
    EXPECT_EQ(room.GetHintLists()[0], (std::vector<std::string>{"PEN"}));
    personages.SetCurrentPersonage(personages.GetPersonage("Other"));
    frame(room, 300, 200);
    EXPECT_EQ(room.GetHintLists()[0], (std::vector<std::string>{"CUP", "PEN"}));
}

TEST_F(PlayTest, LockedItemIsHintedOnlyWhileItsKeyIsCarried) {
    hero("KEY").useTo({"hall:LOCK"});
    CRoomBase& room = playRoom(row({"LOCK", "KEY"}),
                               itemsIni({{"LOCK", "UsedItem = KEY\n"}, {"KEY", "IsQuestItem = Inventory\n"}}),
                               "[Hints]\nHintsForQuestItems = 0\n");
    room.UpdateHints();
    EXPECT_EQ(room.GetHintLists(), Lists{});
    hero().carry(room.GetItem("KEY"));
    room.UpdateHints();
    EXPECT_EQ(room.GetHintLists(), (Lists{{{}, {"LOCK"}, {}}}));
}

TEST_F(PlayTest, HintListsOfUnknownNamesEnd) {
    ListRoom& room = playRoom<ListRoom>(row({"CUP"}), itemsIni({{"CUP", ""}}));
    room.put(0, "NOBODY");
    room.put(0, "NOTHING");
    EXPECT_EQ(nextHint(room), "");
    room.put(1, "CUP");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(nextHint(room), "CUP") << i;
}

// An item drawn narrower than half a pixel joins no list, whichever list it would join; as wide as
// half a pixel it joins it again.
TEST_F(PlayTest, ItemsNarrowerThanHalfAPixelGetNoHint) {
    hero("PEN").useTo({"hall:BOOK"});
    hero("BELL").useTo({"ONESELF"});
    hero("KEY").useTo({"hall:LOCK"});
    CRoomBase& room = playRoom(row({"PEN", "BELL", "LOCK", "KEY"}),
                               itemsIni({{"PEN", ""}, {"BELL", ""}, {"LOCK", "UsedItem = KEY\n"},
                                         {"KEY", "IsQuestItem = Inventory\n"}}));
    hero().carry(room.GetItem("KEY"));
    room.UpdateHints();
    const Lists all{{{"PEN"}, {"BELL", "LOCK"}, {}}};
    ASSERT_EQ(room.GetHintLists(), all);
    for (const char* name : {"PEN", "BELL", "LOCK"}) {
        CSpyObject* box = room.GetItem(name)->GetObject();
        box->SetZoom({0.02f, 1.0f}, false);  // 0.4 pixels wide
        room.UpdateHints();
        Lists without = all;
        for (auto& list : without) list.erase(std::remove(list.begin(), list.end(), name), list.end());
        EXPECT_EQ(room.GetHintLists(), without) << name;
        box->SetZoom({0.025f, 1.0f}, false);
        room.UpdateHints();
        EXPECT_EQ(room.GetHintLists(), all) << name;
    }
}

// A room in play loaded from its record offers the hints a refresh gives, though nothing refreshed
// it after the load; a room that fills the lists itself before the room's ShowHint keeps its own.
TEST_F(PlayTest, LoadedRoomInPlayHintsAsRefreshed) {
    hero().room(kRoom).findLine("line", {{"CUP", 1}});
    const std::vector<uint8_t> record =
        save(playRoom(row({"CUP", "BELL"}), itemsIni({{"CUP", "IsISpyItem = 1\n"}, {"BELL", ""}})));

    CRoomBase& plain = initRoom(kRoom);
    ASSERT_TRUE(ObjectsTest::load(plain, record));
    EXPECT_TRUE(plain.IsHintAvailable());
    const Lists loaded = plain.GetHintLists();
    EXPECT_EQ(loaded[0], std::vector<std::string>{"CUP"});
    plain.UpdateHints();
    EXPECT_EQ(loaded, plain.GetHintLists());

    OwnHintRoom& own = initRoom<OwnHintRoom>(kRoom);
    ASSERT_TRUE(ObjectsTest::load(own, record));
    EXPECT_EQ(nextHint(own), "BELL");
}
