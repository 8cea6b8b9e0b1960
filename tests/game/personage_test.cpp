/*
 * Table-driven unit tests for find-item completion and per-character item and room records. The
 * FindItem cases set the three flags and compare IsDone. The Personage tests fill a character's
 * item and room maps by hand and enter a room through OnEnterRoom. They then check the queries
 * that read those maps and the enter text chosen on each visit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFindItem.h"
#include "CPersonagesManager.h"

namespace {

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
    // Type 1 is done by picked, 2 by clicked and 4 by used. Type 3 stays undone even with all
    // three flags set, so a combined type never counts as done.
    const Case cases[] = {
        {1, 1, 0, 0, true}, {1, 0, 1, 1, false}, {2, 0, 1, 0, true}, {2, 1, 0, 1, false},
        {4, 0, 0, 1, true}, {4, 1, 1, 0, false}, {3, 1, 1, 1, false},
    };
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
    // Made current before the entry below, since plain-name queries look in the current room.
    manager.SetCurrentPersonage(&p);
    p.OnEnterRoom("hall");
    auto& items = p.GetItemInfos();
    items[key("hall:CUP")].useTo = keys({"ONESELF"});
    items[key("hall:KNIFE")].useTo = keys({"ONESELF", "ROPE"});
    items[key("hall:NOTE")].useTo = keys({"NONE"});
    items[key("hall:KEY")].useTo = keys({"cellar:DOOR"});
    // operator[] alone creates a record with no uses, and the table expects such an item to be
    // neither active nor usable.
    items[key("hall:ROPE")];
    items[key("attic:BOX")].useTo = keys({"ONESELF"});
    p.GetRoomInfos()["hall"].findList.emplace_back("GHOST", CFindItem::TYPE_CLICK, true);
    // BOX has both a record and a find-list entry in the attic, which plain-name queries cannot
    // reach while the room is the hall.
    p.GetRoomInfos()["attic"].findList.emplace_back("BOX", CFindItem::TYPE_PICK, true);

    struct Case {
        const char* item;
        bool onSelf, none, active;
        const char* target;
        bool canUse;
    };
    const Case cases[] = {
        {"CUP", true, false, false, "hall:CUP", false},
        {"KNIFE", true, false, true, "hall:ROPE", true},
        // A use without a room reaches the target item in any room.
        {"KNIFE", true, false, true, "attic:ROPE", true},
        {"NOTE", false, true, true, "hall:CUP", false},
        {"KEY", false, false, true, "cellar:DOOR", true},
        {"KEY", false, false, true, "hall:DOOR", false},
        {"ROPE", false, false, false, "hall:KNIFE", false},
        // No record: only the find list of the room makes it active.
        {"GHOST", false, false, true, "hall:CUP", false},
        {"LAMP", false, false, false, ":", false},
        {"", false, false, false, ":", false},
        // Names resolve in the current room only.
        {"BOX", false, false, false, "hall:CUP", false},
    };
    for (const Case& c : cases) {
        // The same name built as a hall key, so the key overloads must agree with the plain-name
        // ones. For example, KNIFE's uses ONESELF and ROPE give onSelf true and allow hall:ROPE.
        const CItemKey k("hall", c.item);
        EXPECT_EQ(p.IsUseOnSelf(c.item), c.onSelf) << c.item;
        EXPECT_EQ(p.IsUseOnSelf(k), c.onSelf) << c.item;
        EXPECT_EQ(p.IsUseNone(k), c.none) << c.item;
        EXPECT_EQ(p.IsItemActive(c.item), c.active) << c.item;
        EXPECT_EQ(p.CanUseItemOn(c.item, key(c.target)), c.canUse) << c.item << " on " << c.target;
    }
    // Keys into another room use that room's record and find list.
    EXPECT_TRUE(p.IsUseOnSelf(key("attic:BOX")));
    EXPECT_TRUE(p.IsItemActive(key("attic:BOX")));
    EXPECT_EQ(manager.GetPersonage("Anna"), &p);
    EXPECT_EQ(manager.GetPersonage("Bob"), nullptr);
    EXPECT_EQ(manager.GetPersonageNames(), std::vector<std::string>{"Anna"});
}

TEST(Personage, FirstEnterTextOnlyOnTheFirstEntry) {
    CPersonage p("Anna");
    p.GetRoomInfos()["hall"].firstEnter = "T_FIRST";
    p.GetRoomInfos()["hall"].enterToRoom = "T_AGAIN";
    p.GetRoomInfos()["attic"].enterToRoom = "T_ATTIC";
    std::vector<std::string> seen;
    // The empty room name and cellar, which has no record, both give empty text. The hall gives
    // its first-enter text once, then enterToRoom.
    for (const char* room : {"hall", "", "hall", "hall", "attic", "cellar"}) {
        p.OnEnterRoom(room);
        seen.push_back(p.GetEnterRoomText());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"T_FIRST", "", "T_AGAIN", "T_AGAIN", "T_ATTIC", ""}));
    // Three of the six entries were the hall, and the other entries leave its count alone.
    EXPECT_EQ(p.GetRoomInfos()["hall"].enterCount, 3);
}
