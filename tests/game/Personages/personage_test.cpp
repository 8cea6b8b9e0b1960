/*
 * Tests CPersonage's state and queries: CFindItem's done rule, which items are active or usable on
 * a target, room entry texts, and how clicks, uses and picks move counters, task lines and change
 * scripts. They also cover the SaveBlock and LoadBlock record. PersonageActions loads one script
 * into Anna and Bob, resets both and enters hall, so a change sent to ALL can be seen on both. The
 * PersonageBlock tests pin the record's bytes and show a load is all or nothing. A damaged or cut
 * record returns false and leaves the personage byte for byte as it was, while a whole one merges
 * into existing entries by key.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "Personages/CFindItem.h"
#include "Personages/CPersonagesManager.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace {

// Builds a key from one text as scripts write it, such as room:name, ONESELF or NONE.
CItemKey key(const char* text) { return CItemKey(std::string(text)); }

std::vector<CItemKey> keys(std::initializer_list<const char*> texts) {
    std::vector<CItemKey> out;
    for (const char* t : texts) out.push_back(key(t));
    return out;
}

}  // namespace

TEST(FindItem, DoneByTheFlagOfItsOwnType) {
    struct Case {
        int32_t type;
        uint8_t picked, clicked, used;
        bool done;
    };
    const Case cases[] = {
        {1, 1, 0, 0, true}, {1, 0, 1, 1, false}, {2, 0, 1, 0, true}, {2, 1, 0, 1, false},
        {4, 0, 0, 1, true}, {4, 1, 1, 0, false}, {3, 1, 1, 1, false},
    };
    // Types 1, 2 and 4 are done by the picked, clicked or used flag alone; type 3 is no single
    // flag and is never done, even with all three set.
    for (const Case& c : cases) {
        CFindItem item("CUP", c.type);
        item.picked = c.picked;
        item.clicked = c.clicked;
        item.used = c.used;
        EXPECT_EQ(item.IsDone(), c.done) << c.type << " " << int(c.picked) << int(c.clicked) << int(c.used);
    }
}

TEST(Personage, ItemQueriesFollowTheRecords) {
    CPersonagesManager manager;
    CPersonage& p = manager.AddPersonage("Anna");
    manager.SetCurrentPersonage(&p);
    // Entering hall makes it the room that bare item names resolve in.
    p.OnEnterRoom("hall");
    auto& items = p.GetItemInfos();
    items[key("hall:CUP")].useTo = keys({"ONESELF"});
    items[key("hall:KNIFE")].useTo = keys({"ONESELF", "hall:ROPE"});
    items[key("hall:NOTE")].useTo = keys({"NONE"});
    items[key("hall:KEY")].useTo = keys({"cellar:DOOR"});
    items[key("hall:ROPE")];
    items[key("attic:BOX")].useTo = keys({"ONESELF"});
    // Only unpicked items of the hidden-object lines make an item without uses active.
    p.GetRoomInfos()["hall"].iSpyList.emplace_back("GHOST", CFindItem::TYPE_PICK, true);
    p.GetRoomInfos()["hall"].iSpyList.emplace_back("BONE", CFindItem::TYPE_PICK, true);
    // BONE's one item is marked picked, so BONE no longer makes itself active.
    p.GetRoomInfos()["hall"].iSpyList.back().items[0].picked = 1;
    // TASK sits only in the room's find list, which does not make an item active.
    p.GetRoomInfos()["hall"].findList.emplace_back("TASK", CFindItem::TYPE_PICK, true);

    struct Case {
        const char* item;
        bool onSelf, none, active;
        const char* target;
        bool canUse;
    };
    // CUP is used only on itself and is not active; NOTE, whose use is NONE, and KEY, with a real
    // target, are active; ROPE has a record with no uses and is not.
    const Case cases[] = {
        {"CUP", true, false, false, "hall:CUP", false},
        // Used on itself first: not active, although it has further uses.
        {"KNIFE", true, false, false, "hall:ROPE", true},
        // A use names the target in both parts.
        {"KNIFE", true, false, false, "attic:ROPE", false},
        {"KNIFE", true, false, false, "ROPE", false},
        {"NOTE", false, true, true, "hall:CUP", false},
        {"KEY", false, false, true, "cellar:DOOR", true},
        {"KEY", false, false, true, "hall:DOOR", false},
        {"ROPE", false, false, false, "hall:KNIFE", false},
        // No record: only the hidden-object lines of the room make it active.
        {"GHOST", false, false, true, "hall:CUP", false},
        {"BONE", false, false, false, "hall:CUP", false},
        {"TASK", false, false, false, "hall:CUP", false},
        {"LAMP", false, false, false, ":", false},
        {"", false, false, false, ":", false},
        // Names resolve in the current room only.
        {"BOX", false, false, false, "hall:CUP", false},
    };
    for (const Case& c : cases) {
        // Each query is asked by bare name and by hall key, and both must agree.
        const CItemKey k("hall", c.item);
        EXPECT_EQ(p.IsUseOnSelf(c.item), c.onSelf) << c.item;
        EXPECT_EQ(p.IsUseOnSelf(k), c.onSelf) << c.item;
        EXPECT_EQ(p.IsUseNone(k), c.none) << c.item;
        EXPECT_EQ(p.IsItemActive(c.item), c.active) << c.item;
        // A target matches only when both room and name equal one of the item's use targets.
        EXPECT_EQ(p.CanUseItemOn(c.item, key(c.target)), c.canUse) << c.item << " on " << c.target;
    }
    // Keys into another room use that room's record.
    EXPECT_TRUE(p.IsUseOnSelf(key("attic:BOX")));
    EXPECT_FALSE(p.IsItemActive(key("attic:BOX")));
    // Lookups by name return the added personage, or null for a name never added.
    EXPECT_EQ(manager.GetPersonage("Anna"), &p);
    EXPECT_EQ(manager.GetPersonage("Bob"), nullptr);
    EXPECT_EQ(manager.GetPersonageNames(), std::vector<std::string>{"Anna"});
}

// A held item's record is searched by its name room by room, the first room in name order
// winning, with one record or 25,000 records in each of four rooms around it.
TEST(Personage, HeldItemRecordsAreSearchedByName) {
    // Each room gets perRoom filler records named I000000 onward, which sort before KEY and LAMP,
    // so the records under test come after all of them.
    auto build = [](CPersonage& p, int perRoom) {
        char name[16];
        for (const char* room : {"a", "b", "c", "d"}) {
            for (int i = 0; i < perRoom; ++i) {
                std::snprintf(name, sizeof name, "I%06d", i);
                p.GetItemInfos()[CItemKey(room, name)];
            }
        }
        // LAMP has records in b and c; b comes first by name, so its target d:DOOR answers and
        // c:SAFE does not.
        p.GetItemInfos()[key("b:LAMP")].useTo = keys({"d:DOOR"});
        p.GetItemInfos()[key("c:LAMP")].useTo = keys({"c:SAFE"});
        p.GetItemInfos()[key("d:KEY")].useTo = keys({"d:DOOR"});
    };
    CPersonage small("Anna"), large("Anna");
    build(small, 1);
    build(large, 25000);
    for (CPersonage* p : {&small, &large}) {
        EXPECT_TRUE(p->CanUseItemOn("LAMP", key("d:DOOR")));
        EXPECT_FALSE(p->CanUseItemOn("LAMP", key("c:SAFE")));
        EXPECT_TRUE(p->CanUseItemOn("KEY", key("d:DOOR")));
        // NONE and GHOST have no record in any room, so no target answers for them.
        EXPECT_FALSE(p->CanUseItemOn("NONE", key("d:DOOR")));
        EXPECT_FALSE(p->CanUseItemOn("GHOST", key("d:DOOR")));
    }
}

TEST(Personage, FirstEnterTextOnlyOnTheFirstEntry) {
    CPersonage p("Anna");
    p.GetRoomInfos()["hall"].firstEnter = "T_FIRST";
    p.GetRoomInfos()["hall"].enterToRoom = "T_AGAIN";
    p.GetRoomInfos()["attic"].enterToRoom = "T_ATTIC";
    std::vector<std::string> seen;
    // The empty name and cellar, which has no record, give no text; attic has no first-entry text
    // and gives its ordinary one on its first entry.
    for (const char* room : {"hall", "", "hall", "hall", "attic", "cellar"}) {
        p.OnEnterRoom(room);
        seen.push_back(p.GetEnterRoomText());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"T_FIRST", "", "T_AGAIN", "T_AGAIN", "T_ATTIC", ""}));
    // All three entries into hall are counted, the first included.
    EXPECT_EQ(p.GetRoomInfos()["hall"].enterCount, 3);
}

namespace {

class PersonageActions : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        const std::string text =
            "[ROOM]\nFirstEnter = T_FIRST\nEnterToRoom = T_AGAIN\nRoomTask = T_TASK\n"
            "MustClickItems = LAMP\nMustUseItems = SAFE\nMustPickItems = KEY\n"
            "[CUP]\nUseTo = ONESELF\nAbout = A_CUP\nChangeItemInfoAtUse = $LAMP:About:A_LAMP2\n"
            "[KEY]\nUseTo = hall:SAFE\nBadUse = B_KEY\nChangeItemInfoAtUse = @ALL:$SAFE:About:A_OPEN\n"
            "ChangeItemInfoAtPick = $KEY??:About:A_WILD #hall:$ROOM:RoomTask:T_NEXT @Nobody:$X:About:Y\n"
            "[SAFE]\nAbout = A_SAFE\n[LAMP]\nAbout = A_LAMP\n"
            "[KEY12]\nAbout = k\n[KEYAB]\nAbout = k\n[KEY1]\nAbout = k\n[KEY123]\nAbout = k\n";
        aOptionsFile script;
        script.loadFromMemory(text.data(), text.size(), "Anna.ai");
        anna.LoadRoomAiData(script, "hall");
        // Bob reads the same script, so a change sent to ALL can be seen reaching him.
        bob.LoadRoomAiData(script, "hall");
        // Two investigation lines for the same item, one to go each, let the order in which they
        // complete be checked.
        anna.GetInvestigationInfo().taskLines = {CFindItemsGroup("KEY", 1, true), CFindItemsGroup("KEY", 1, true)};
        // Resetting makes the loaded texts and task lines current before the room is entered.
        anna.Reset(true);
        bob.Reset(true);
        anna.OnEnterRoom("hall");
        bob.OnEnterRoom("hall");
    }
    void TearDown() override { log_setCapture(nullptr); }
    // Reads an item record of hall through GetItemInfos, which makes an empty one where none
    // exists.
    const CPersonage::CItemInfo& info(CPersonage& p, const char* item) { return p.GetItemInfos()[CItemKey("hall", item)]; }
    const CFindItemsGroup& roomLine(size_t i) { return anna.GetRoomInfos()["hall"].findList.at(i); }

    std::string log;
    CPersonage anna{"Anna"};
    CPersonage bob{"Bob"};
};

}  // namespace

TEST_F(PersonageActions, ActionsCountAndNote) {
    struct Case {
        const char* what;
        std::function<std::string(CPersonage&)> act;
        const char* result;
        const char* counted;  // item whose counters are checked
        int uses, clicks;
        const char* logLine;
    };
    // Each case builds a fresh personage from its own smaller script and checks one result, then
    // the use and click counters of one item; SetFocusedItem alone moves no counter.
    const Case cases[] = {
        {"first entry", [](CPersonage& p) { return p.GetEnterRoomText(); }, "T_FIRST", "CUP", 0, 0, nullptr},
        {"second entry",
         [](CPersonage& p) {
             p.OnEnterRoom("hall");
             return p.GetEnterRoomText();
         },
         "T_AGAIN", "CUP", 0, 0, nullptr},
        {"room without record",
         [](CPersonage& p) {
             // attic has no record, so its count stays 0 and it has no text.
             p.OnEnterRoom("attic");
             return std::to_string(p.GetRoomEnterCount("attic")) + p.GetEnterRoomText();
         },
         "0", "CUP", 0, 0, nullptr},
        {"examine",
         [](CPersonage& p) {
             // Reading the focused item's About counts one click on it and no use.
             p.SetFocusedItem("LAMP");
             return p.GetFocusedItemAbout();
         },
         "A_LAMP", "LAMP", 0, 1, nullptr},
        {"click-use of ONESELF",
         [](CPersonage& p) {
             // A click on an item whose use is ONESELF counts a click and a use and runs its
             // ChangeItemInfoAtUse, which rewrites LAMP's About.
             p.SetFocusedItem("CUP");
             p.OnClickAtFocusedItem();
             return p.GetItemInfos()[CItemKey("hall", "LAMP")].about;
         },
         "A_LAMP2", "CUP", 1, 1, nullptr},
        {"click-use of an item not used on itself",
         [](CPersonage& p) {
             // LAMP has no ONESELF use, so the click is logged and neither counter moves.
             p.SetFocusedItem("LAMP");
             p.OnClickAtFocusedItem();
             return std::string();
         },
         "", "LAMP", 0, 0, "CPersonage::OnClickAtFocusedItem(). [Anna] Not specification use item 'hall:LAMP'"},
        {"apply a held item",
         [](CPersonage& p) {
             // SAFE is in KEY's UseTo, so the apply counts a use and a click on SAFE and runs
             // KEY's change script on SAFE's About.
             p.SetFocusedItem("SAFE");
             p.OnApplyItemToFocusedItem("KEY");
             return p.GetItemInfos()[CItemKey("hall", "SAFE")].about;
         },
         "A_OPEN", "SAFE", 1, 1, nullptr},
        {"apply a held item without a record",
         [](CPersonage& p) {
             // ROPE has no record, so the apply is logged and SAFE's counters stay at 0.
             p.SetFocusedItem("SAFE");
             p.OnApplyItemToFocusedItem("ROPE");
             return std::string();
         },
         "", "SAFE", 0, 0, "CPersonage::OnApplyItemToFocusedItem(). [Anna] Not specification use item 'ROPE' to 'SAFE'"},
        {"bad use", [](CPersonage& p) { return p.OnItemBadUse("KEY"); }, "B_KEY", "KEY", 0, 1, nullptr},
    };
    // The bad-use case returns KEY's BadUse text and counts one click on KEY and no use.
    for (const Case& c : cases) {
        log.clear();
        CPersonage p("Anna");
        const std::string text = std::string("[ROOM]\nFirstEnter = T_FIRST\nEnterToRoom = T_AGAIN\n") +
                                 "[CUP]\nUseTo = ONESELF\nChangeItemInfoAtUse = $LAMP:About:A_LAMP2\n"
                                 "[KEY]\nUseTo = hall:SAFE\nBadUse = B_KEY\nChangeItemInfoAtUse = $SAFE:About:A_OPEN\n"
                                 "[SAFE]\n[LAMP]\nAbout = A_LAMP\n";
        aOptionsFile script;
        script.loadFromMemory(text.data(), text.size(), "Anna.ai");
        p.LoadRoomAiData(script, "hall");
        p.Reset(false);
        p.OnEnterRoom("hall");
        EXPECT_EQ(c.act(p), c.result) << c.what;
        EXPECT_EQ(p.GetItemUseCount(CItemKey("hall", c.counted)), c.uses) << c.what;
        EXPECT_EQ(p.GetItemClickCount(CItemKey("hall", c.counted)), c.clicks) << c.what;
        if (c.logLine != nullptr) {
            EXPECT_NE(log.find(c.logLine), std::string::npos) << c.what << "\n" << log;
        }
    }
}

TEST_F(PersonageActions, ScriptsReachPersonagesWildcardsAndRooms) {
    anna.SetFocusedItem("SAFE");
    anna.OnApplyItemToFocusedItem("KEY");
    // "ALL" reaches every personage, the one running the script included.
    EXPECT_EQ(info(anna, "SAFE").about, "A_OPEN");
    EXPECT_EQ(info(bob, "SAFE").about, "A_OPEN");
    // The held KEY gets a click of its own from the apply.
    EXPECT_EQ(info(anna, "KEY").clicks, 1);

    anna.SetFocusedItem("KEY");
    anna.ApplyFocusedItemScripts();
    EXPECT_EQ(info(anna, "KEY12").about, "A_WILD");
    EXPECT_EQ(info(anna, "KEYAB").about, "A_WILD");
    EXPECT_EQ(info(anna, "KEY1").about, "k");
    EXPECT_EQ(info(anna, "KEY123").about, "k");
    EXPECT_EQ(info(bob, "KEY12").about, "k");
    // The change naming hall's ROOM record sets the room task for Anna alone.
    EXPECT_EQ(anna.GetRoomTask(), "T_NEXT");
    EXPECT_EQ(bob.GetRoomTask(), "T_TASK");
    EXPECT_NE(log.find("CPersonage::ApplyItemScripts(). [Anna] Not found dest item 'X' for personage 'Nobody'"),
              std::string::npos);
    // The pattern itself is never stored as an item record.
    EXPECT_EQ(anna.GetItemInfos().count(CItemKey("hall", "KEY??")), 0u);
}

TEST_F(PersonageActions, PickIsNotedInEachListOnce) {
    auto& room = anna.GetRoomInfos()["hall"];
    room.iSpyList = {CFindItemsGroup("KEY", 1, true)};
    anna.SetFocusedItem("KEY");
    // Running KEY's scripts counts as a pick in every list that holds KEY.
    anna.ApplyFocusedItemScripts();
    // The last investigation line takes it, the first stays; the hidden-object line and the task
    // line of the room each complete too.
    EXPECT_EQ(anna.GetInvestigationInfo().taskLines[0].remaining, 1);
    EXPECT_EQ(anna.GetInvestigationInfo().taskLines[1].remaining, 0);
    EXPECT_EQ(room.iSpyList[0].remaining, 0);
    EXPECT_EQ(roomLine(2).GetName(), "KEY");
    EXPECT_EQ(roomLine(2).remaining, 0);
    // hall's find list still waits on LAMP and SAFE, while its hidden-object list is done; a room
    // with no record counts as done.
    EXPECT_FALSE(anna.IsRoomFindListDone("hall"));
    EXPECT_TRUE(anna.IsRoomISpyListDone("hall"));
    EXPECT_TRUE(anna.IsRoomFindListDone("nowhere"));

    // Clicking the lamp and using the safe complete the other two room lines.
    anna.SetFocusedItem("LAMP");
    anna.GetFocusedItemAbout();
    anna.SetFocusedItem("SAFE");
    anna.OnApplyItemToFocusedItem("KEY");
    EXPECT_TRUE(anna.IsRoomFindListDone("hall"));
}

TEST_F(PersonageActions, InvestigationLinesCompleteLastFirst) {
    auto& lines = anna.GetInvestigationInfo().taskLines;
    // Of the two KEY lines, the later one is completed first.
    EXPECT_TRUE(anna.CompleteInvTask(CItemKey("Anna", "KEY")));
    EXPECT_EQ(lines[0].remaining, 1);
    EXPECT_EQ(lines[1].remaining, 0);
    EXPECT_TRUE(anna.CompleteInvTask(CItemKey("Anna", "KEY")));  // the last one again
    EXPECT_EQ(lines[0].remaining, 1);
    // An item in no investigation line gives false.
    EXPECT_FALSE(anna.CompleteInvTask(CItemKey("Anna", "NOPE")));
    // Hiding by name reaches every investigation line of that item.
    anna.SetInvTaskVisible("KEY", false);
    EXPECT_EQ(lines[0].visible + lines[1].visible, 0);
    // An empty room name is logged.
    anna.SetRoomTaskVisible("", "LAMP", false);
    EXPECT_NE(log.find("CPersonage::SetRoomTaskVisible(). Room name is empty!"), std::string::npos);
    anna.SetRoomTaskVisible("hall", "LAMP", false);
    // LAMP's line is the first of hall's find list, so hiding it clears roomLine(0).
    EXPECT_EQ(roomLine(0).visible, 0);
}

// One item record and one room record, with no properties or investigation lines, keep each part
// of the golden bytes to one small known value.
TEST(PersonageBlock, GoldenBytesAndDamagedCounts) {
    CPersonage p("Anna");
    auto& item = p.GetItemInfos()[CItemKey("r", "I")];
    item.uses = 2;
    item.about = "A";
    item.useTo = {CItemKey("r", "T")};
    p.GetRoomInfos()["r"].enterCount = 1;
    p.GetRoomInfos()["r"].findList = {CFindItemsGroup("I", 1, true)};
    // Entering r makes it the current room and raises its enter count from 1 to 2, the 2 in the
    // room record.
    p.OnEnterRoom("r");
    aPayloadWriter out;
    p.SaveBlock(out);
    const std::vector<uint8_t> bytes(out.data(), out.data() + out.position());
    const std::vector<uint8_t> golden = {
        0, 'r', 0,                          // focused item, current room
        0, 0, 0, 0,                         // properties
        1, 0, 0, 0, 'I', 0, 'r', 0,         // one item record
        2, 0, 0, 0, 0, 0, 0, 0, 'A', 0, 0,  // uses, clicks, About, ClickUse
        1, 0, 0, 0, 'T', 0, 'r', 0, 0, 0,   // UseTo, SuccessApply, BadUse
        1, 0, 0, 0, 'r', 0,                 // one room record
        2, 0, 0, 0, 0, 0, 0,                // enter count, three texts
        0, 0, 0, 0,                         // hidden-object list
        1, 0, 0, 0, 'I', 0, 1, 0, 1,        // find list: one line, remaining 1, visible
        1, 0, 0, 0, 'I', 0, 1, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0,                         // investigation lines
    };
    EXPECT_EQ(bytes, golden);

    // Three records loaded over five leave the other two.
    CPersonage q("Anna");
    // q has records A to E with old texts, while the saved personage has only A, C and E.
    for (const char* name : {"A", "B", "C", "D", "E"}) q.GetItemInfos()[CItemKey("r", name)].about = "old";
    CPersonage three("Anna");
    for (const char* name : {"A", "C", "E"}) three.GetItemInfos()[CItemKey("r", name)].about = "new";
    aPayloadWriter w;
    three.SaveBlock(w);
    aPayloadReader in(w.data(), w.position());
    EXPECT_TRUE(q.LoadBlock(in));
    std::string abouts;
    for (auto& [key, info] : q.GetItemInfos()) abouts += info.about + " ";
    // Records are listed in key order, so A, C and E read new, and B and D keep old.
    EXPECT_EQ(abouts, "new old new old new ");

    // A room count no data could hold is refused and nothing changes.
    std::vector<uint8_t> damaged = golden;
    // Byte 36 is the first byte of the room count: the rows before it take 3 + 4 + 8 + 11 + 10 =
    // 36 bytes.
    const size_t roomCount = 36;
    ASSERT_EQ(damaged[roomCount], 1);
    damaged[roomCount] = damaged[roomCount + 1] = damaged[roomCount + 2] = damaged[roomCount + 3] = 0xFF;
    aPayloadReader bad(damaged.data(), damaged.size());
    EXPECT_FALSE(q.LoadBlock(bad));
    abouts.clear();
    for (auto& [key, info] : q.GetItemInfos()) abouts += info.about + " ";
    EXPECT_EQ(abouts, "new old new old new ");
    // q never entered a room, and the refused load leaves its current room empty.
    EXPECT_EQ(q.GetCurrentRoomName(), "");
}

// A record read over a personage that already has entries: the saved ones are read into the
// entries of their keys (created where missing, whatever order the records come in), the others
// stay; a record cut anywhere is refused and changes nothing.
TEST(PersonageBlock, RecordsMergeIntoEntriesAndCutRecordsChangeNothing) {
    CPersonage source("Anna");
    source.GetProperties()["mood"] = "calm";
    // Four keys across three rooms; s:B is not the target's r:B, so r:B must survive the merge.
    const char* keys[][2] = {{"s", "B"}, {"r", "A"}, {"r", "C"}, {"t", "Z"}};
    int n = 0;
    for (const auto& key : keys) {
        auto& info = source.GetItemInfos()[CItemKey(key[0], key[1])];
        info.uses = ++n;
        info.clicks = 10 + n;
        info.about = std::string("about a text long enough to live on the heap ") + key[1];
        info.clickUse = key[1];
        // Each record has two use targets, one of them with an empty room.
        info.useTo = {CItemKey(key[0], "T"), CItemKey("", key[1])};
        info.successApply = "ok";
        info.badUse = "no";
    }
    source.GetRoomInfos()["r"].findList = {CFindItemsGroup("A", 1, true)};
    source.GetInvestigationInfo().taskLines = {CFindItemsGroup("C", 2, true)};
    source.OnEnterRoom("r");
    aPayloadWriter w;
    source.SaveBlock(w);

    CPersonage target("Anna");
    target.GetProperties()["old"] = "x";
    target.GetItemInfos()[CItemKey("r", "B")].about = "kept";
    // r:C starts with three targets, so the load must replace the whole list, not just its first
    // two.
    target.GetItemInfos()[CItemKey("r", "C")].useTo = {CItemKey("q", "Q"), CItemKey("q", "R"), CItemKey("q", "S")};
    target.GetItemInfos()[CItemKey("t", "Z")].about = "replaced";
    // hall is not in the saved record, so its enter count must survive.
    target.GetRoomInfos()["hall"].enterCount = 3;
    const auto image = [&target] {
        aPayloadWriter out;
        target.SaveBlock(out);
        return std::vector<uint8_t>(out.data(), out.data() + out.position());
    };
    const std::vector<uint8_t> before = image();
    // Each shorter prefix of the saved bytes is refused, and saving again shows target unchanged
    // byte for byte.
    for (size_t cut = 0; cut < w.position(); ++cut) {
        aPayloadReader in(w.data(), cut);
        EXPECT_FALSE(target.LoadBlock(in)) << cut;
        ASSERT_EQ(image(), before) << "cut at " << cut;
    }

    aPayloadReader whole(w.data(), w.position());
    ASSERT_TRUE(target.LoadBlock(whole));
    // A whole record is read to its last byte.
    EXPECT_TRUE(whole.atEnd());
    // Properties are replaced as a whole, so the target's old entry is gone.
    EXPECT_EQ(target.GetProperties(), source.GetProperties());
    EXPECT_EQ(target.GetCurrentRoomName(), "r");
    // The four loaded keys plus the kept r:B make five.
    ASSERT_EQ(target.GetItemInfos().size(), 5u);
    EXPECT_EQ(target.GetItemInfos()[CItemKey("r", "B")].about, "kept");
    for (const auto& [key, want] : source.GetItemInfos()) {
        const auto& got = target.GetItemInfos()[key];
        EXPECT_EQ(got.uses, want.uses);
        EXPECT_EQ(got.clicks, want.clicks);
        EXPECT_EQ(got.about, want.about);
        EXPECT_EQ(got.clickUse, want.clickUse);
        EXPECT_EQ(got.useTo, want.useTo);
        EXPECT_EQ(got.successApply, want.successApply);
        EXPECT_EQ(got.badUse, want.badUse);
    }
    EXPECT_EQ(target.GetRoomInfos()["hall"].enterCount, 3);
    EXPECT_EQ(target.GetRoomInfos()["r"].findList.size(), 1u);
    // Room r's find list and the investigation lines come back as saved, one line each.
    EXPECT_EQ(target.GetInvestigationInfo().taskLines.size(), 1u);
}

// Saved names and texts that differ from an entry's in one byte anywhere, or only in length, are
// read as saved: the key finds (or makes) its own entry and every text of the record is replaced.
TEST(PersonageBlock, NamesAndTextsDifferingInOneByteAreReadAsSaved) {
    // For each length from 1 to 20, the variants are one byte longer, one byte shorter and each
    // one-byte change, none equal to plain.
    for (size_t length = 1; length <= 20; ++length) {
        const std::string plain(length, 'a');
        std::vector<std::string> variants = {plain + "a"};
        if (length > 1) variants.push_back(plain.substr(1));
        for (size_t at = 0; at < length; ++at) {
            variants.push_back(plain);
            variants.back()[at] = 'b';
        }
        for (const std::string& text : variants) {
            CPersonage source("Anna");
            // One record sits under the variant key and one under plain with variant texts, so one
            // load both makes an entry and overwrites one.
            auto& saved = source.GetItemInfos()[CItemKey(plain, text)];
            saved.about = saved.clickUse = saved.successApply = saved.badUse = text;
            saved.useTo = {CItemKey(text, plain)};
            auto& same = source.GetItemInfos()[CItemKey(plain, plain)];
            same.about = same.clickUse = same.successApply = same.badUse = text;
            same.useTo = {CItemKey(plain, text)};
            aPayloadWriter w;
            source.SaveBlock(w);

            CPersonage target("Anna");
            // The target's plain entry starts with plain texts, which every field must lose.
            auto& old = target.GetItemInfos()[CItemKey(plain, plain)];
            old.about = old.clickUse = old.successApply = old.badUse = plain;
            old.useTo = {CItemKey(plain, plain)};
            aPayloadReader in(w.data(), w.position());
            ASSERT_TRUE(target.LoadBlock(in)) << text;
            // Two entries remain: the overwritten plain one and the one made for the variant key.
            ASSERT_EQ(target.GetItemInfos().size(), 2u) << text;
            for (const auto& [k, want] : source.GetItemInfos()) {
                const auto& got = target.GetItemInfos()[k];
                const std::vector<std::string> gotTexts = {got.about, got.clickUse, got.successApply, got.badUse};
                EXPECT_EQ(gotTexts, std::vector<std::string>(4, text)) << k.ToString();
                EXPECT_EQ(got.useTo, want.useTo) << k.ToString();
            }
        }
    }
}

// An item record's counts that no data could hold are refused and nothing changes.
TEST(PersonageBlock, DamagedItemCountsChangeNothing) {
    CPersonage p("Anna");
    auto& item = p.GetItemInfos()[CItemKey("r", "I")];
    item.about = "A";
    item.useTo = {CItemKey("r", "T")};
    p.OnEnterRoom("r");
    aPayloadWriter out;
    p.SaveBlock(out);
    const std::vector<uint8_t> good(out.data(), out.data() + out.position());
    struct Case {
        const char* what;
        size_t at;  // the count's first byte
        uint8_t expected;
    };
    // Following the golden layout, offset 7 is the item record count (3 + 4) and 26 the record's
    // use-target count (7 + 8 + 11).
    const Case cases[] = {{"item records", 7, 1}, {"use targets", 26, 1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = good;
        ASSERT_EQ(damaged[c.at], c.expected) << c.what;
        for (size_t i = 0; i < 4; ++i) damaged[c.at + i] = 0xFF;
        CPersonage target("Anna");
        // On refusal, the target's own entry must keep its About and gain no targets.
        target.GetItemInfos()[CItemKey("r", "I")].about = "kept";
        aPayloadReader in(damaged.data(), damaged.size());
        EXPECT_FALSE(target.LoadBlock(in)) << c.what;
        EXPECT_EQ(target.GetItemInfos()[CItemKey("r", "I")].about, "kept") << c.what;
        EXPECT_TRUE(target.GetItemInfos()[CItemKey("r", "I")].useTo.empty()) << c.what;
    }
}

// A record read over the personage it came from after one change to it: every entry ends as saved
// and a new save gives the same bytes, whichever entry and field the change was in; a cut record
// still changes nothing.
TEST(PersonageBlock, RecordReadOverItsOwnPersonageAfterOneChange) {
    const auto bytesOf = [](const CPersonage& p) {
        aPayloadWriter out;
        p.SaveBlock(out);
        return std::vector<uint8_t>(out.data(), out.data() + out.position());
    };
    CPersonage source("Anna");
    // Twelve rooms of 25 items make 300 records whose counters, text lengths and target counts
    // (item % 3, so 0 to 2) vary by item.
    for (int room = 0; room < 12; ++room) {
        for (int item = 0; item < 25; ++item) {
            const std::string r = "room" + std::to_string(room), i = "I" + std::to_string(item);
            auto& info = source.GetItemInfos()[CItemKey(r, i)];
            info.uses = item % 3;
            info.clicks = room;
            // Every fourth About is long enough to live on the heap, and every fifth ClickUse is
            // empty.
            info.about = item % 4 == 0 ? "a text long enough to be kept on the heap, " + i : "about " + i;
            info.clickUse = item % 5 == 0 ? "" : "click";
            for (int t = 0; t < item % 3; ++t) info.useTo.push_back(CItemKey(r, "T" + std::to_string(t)));
            info.successApply = "ok";
            info.badUse = i;
        }
    }
    const std::vector<uint8_t> saved = bytesOf(source);

    using Change = std::function<void(CPersonage&)>;
    const auto entry = [](CPersonage& p, const char* room, const char* item) -> CPersonage::CItemInfo& {
        return p.GetItemInfos()[CItemKey(room, item)];
    };
    // About is a record's first text and BadUse its last. The long-text case keeps the length and
    // changes one byte, and the last-text case shortens I24 to I2. I2's second target is replaced,
    // I4's one target gains another and I5's two are cleared.
    const struct Case {
        const char* what;
        Change change;
    } cases[] = {
        {"nothing", [](CPersonage&) {}},
        {"counters", [&](CPersonage& p) { entry(p, "room3", "I7").uses = 9; entry(p, "room3", "I7").clicks = 8; }},
        {"first text", [&](CPersonage& p) { entry(p, "room0", "I0").about = "x"; }},
        {"long text", [&](CPersonage& p) { entry(p, "room5", "I8").about = "a text long enough to be kept on the heap, I9"; }},
        {"empty text", [&](CPersonage& p) { entry(p, "room5", "I5").clickUse = "c"; }},
        {"last text", [&](CPersonage& p) { entry(p, "room9", "I24").badUse = "I2"; }},
        {"use target", [&](CPersonage& p) { entry(p, "room2", "I2").useTo[1] = CItemKey("room2", "T9"); }},
        {"more targets", [&](CPersonage& p) { entry(p, "room2", "I4").useTo.push_back(CItemKey("x", "y")); }},
        {"fewer targets", [&](CPersonage& p) { entry(p, "room2", "I5").useTo.clear(); }},
        {"unsaved entries", [&](CPersonage& p) { entry(p, "room1", "I10a"); entry(p, "room99", "Z"); entry(p, "a", "A"); }},
    };
    for (const Case& c : cases) {
        CPersonage target("Anna");
        aPayloadReader first(saved.data(), saved.size());
        // The first load fills a fresh personage, which the case then changes.
        ASSERT_TRUE(target.LoadBlock(first)) << c.what;
        c.change(target);
        const std::vector<uint8_t> changed = bytesOf(target);
        // Cuts every 97 bytes across the record, each refused without touching the changed state.
        for (size_t cut = 0; cut < saved.size(); cut += 97) {
            aPayloadReader in(saved.data(), cut);
            EXPECT_FALSE(target.LoadBlock(in)) << c.what << " cut at " << cut;
            ASSERT_EQ(bytesOf(target), changed) << c.what << " cut at " << cut;
        }
        aPayloadReader whole(saved.data(), saved.size());
        ASSERT_TRUE(target.LoadBlock(whole)) << c.what;
        EXPECT_TRUE(whole.atEnd()) << c.what;
        // Every saved entry ends as saved, whichever change was made.
        for (const auto& [key, want] : source.GetItemInfos()) {
            const auto& got = target.GetItemInfos()[key];
            EXPECT_EQ(std::tie(got.uses, got.clicks, got.about, got.clickUse, got.useTo, got.successApply, got.badUse),
                      std::tie(want.uses, want.clicks, want.about, want.clickUse, want.useTo, want.successApply,
                               want.badUse))
                << c.what << " " << key.ToString();
        }
        // Entries the record does not hold stay after a load, so only the unsaved-entries case
        // saves different bytes.
        if (std::string(c.what) != "unsaved entries") EXPECT_EQ(bytesOf(target), saved) << c.what;
    }
}
