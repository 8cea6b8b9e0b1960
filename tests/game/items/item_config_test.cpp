// Items made from a room's files: the merge of the two item files over the objects, the keys of an
// item section, and the keys of containers, doors and close-up items.
#include <clocale>
#include <functional>

#include "Rooms/Kit/cRandomFloat.h"
#include "items/CSpyItemContainer.h"
#include "items/CSpyItemDoor.h"
#include "items/CSpyItemZoomRoom.h"
#include "items_fixture.h"

using namespace itemtest;

namespace {

// Walks the manager's own cursor from FirstItem until IsItemsEnd and writes one line per item in
// the manager's order. A single string comparison then checks which items exist, their order,
// class, object, hidden-object flag, group and quest kind all at once.
std::string dump(CSpyItemManager& m) {
    std::ostringstream out;
    for (m.FirstItem(); !m.IsItemsEnd(); m.NextItem()) {
        CSpyItem* i = m.GetCurrentItem();
        out << i->GetKey().ToString() << " " << i->GetClassName() << " obj=" << i->GetMainObjectName()
            << " ispy=" << i->IsISpyItem() << " isg=" << i->GetISpyGroup() << " quest=" << i->GetQuestKind() << "\n";
    }
    return out.str();
}

class ItemConfigTest : public ItemsTest {};

}  // namespace

TEST_F(ItemConfigTest, MergeOfTheTwoFilesOverTheObjects) {
    build(plainObjects({"lamp", "key1", "key2", "key3", "box", "cup", "glass", "mug", "tool"}),
          "[KEYS]\nObject = key1, key2, key3\n"
          "[GLASS]\nObject = glass\n"
          "[MUG]\nObject = mug\nObjectOnMouseHover = glass\n"
          "[GHOST]\nObject = nothing\n"
          "[NOTE]\nVisible = 0\n"
          "[SPOOK]\nClass = Robot\n"
          "[QUEST]\nObject = cup\nIsQuestItem = Inventory\n"
          "[TOOL]\nObject = tool\n",
          "[Box]\nVisible = 0\nUserData = lid\n"
          "[TOOL]\nIsQuestItem = Cursor\n");
    // The order follows the objects list, and items without an object come last: lamp, key1 to
    // key3 and box come first, cup gives QUEST, then MUG and TOOL follow, and NOTE has no object.
    // KEYS splits into one item per object, each named after its object upper-cased and each a
    // hidden object of group KEYS. Box keeps its section's casing because the extension's [Box]
    // found object box by its lower-cased name. TOOL's quest kind comes from the extension, so
    // TOOL is no hidden object.
    EXPECT_EQ(dump(*items),
              "hall:LAMP Item obj=lamp ispy=0 isg= quest=0\n"
              "hall:KEY1 Item obj=key1 ispy=1 isg=KEYS quest=0\n"
              "hall:KEY2 Item obj=key2 ispy=1 isg=KEYS quest=0\n"
              "hall:KEY3 Item obj=key3 ispy=1 isg=KEYS quest=0\n"
              "hall:Box Item obj=box ispy=0 isg= quest=0\n"
              "hall:QUEST Item obj=cup ispy=1 isg= quest=1\n"
              "hall:MUG Item obj=mug ispy=1 isg= quest=0\n"
              "hall:TOOL Item obj=tool ispy=0 isg= quest=2\n"
              "hall:NOTE Item obj= ispy=1 isg= quest=0\n");
    // A section that splits, a section whose object is missing, and an object named only as
    // another item's hover object leave no item under their own name.
    EXPECT_FALSE(items->HasItem("KEYS"));
    EXPECT_FALSE(items->HasItem("GLASS"));
    EXPECT_FALSE(items->HasItem("GHOST"));
    ASSERT_NE(items->GetISpyGroup("KEYS"), nullptr);
    EXPECT_EQ(items->GetISpyGroup("KEYS")->size(), 3u);
    // KEYS is the only group named in these files, so it comes first in GetISpyGroups.
    EXPECT_EQ(items->GetISpyGroups().begin()->first, "KEYS");
    // The extension's keys stay with the section it adds.
    items->Reset();
    EXPECT_FALSE(item("Box").IsVisible());
    EXPECT_EQ(item("Box").GetUserData(), "lid");
    // SPOOK's unknown class is logged with its room, file and section, and that section makes no
    // item. Streaming the log shows the whole log when the line is missing.
    EXPECT_TRUE(logged("CSpyItemManager::CreateItems(). Room 'hall', file 'items.ini' [SPOOK]: Class 'Robot' is no item "
                       "class (Item, Container, ZoomRoom or Door): the item is left out."))
        << log;
    // QUEST is a hidden object, being an items.ini section, and also a quest item, so it is logged
    // once. TOOL does not clash because its quest key comes from the extension.
    EXPECT_TRUE(logged("CSpyItem::OneTimeInit(). Error, item 'hall:QUEST' have two mutually exclusive flags - "
                       "IsISpyItem and IsQuestItem!"));
    EXPECT_EQ(countLogged("mutually exclusive"), 1);
    // A dangling object name is no error.
    EXPECT_FALSE(logged("nothing"));
}

TEST_F(ItemConfigTest, NamesAreCasedByAsciiLettersOnly) {
    // "é" is two bytes outside A-Z; they must come through untouched in both directions.
    build(plainObjects({"caf\xc3\xa9", "cup"}), "", "[CUP\xc3\x89]\nVisible = 1\n");
    // Only the ASCII letters of "caf" are upper-cased, giving "CAF" followed by the same two
    // bytes.
    EXPECT_TRUE(items->HasItem("CAF\xc3\xa9"));
    // The extension's section finds no object: the lower-cased name keeps its own bytes.
    EXPECT_EQ(item("CUP\xc3\x89").GetMainObjectName(), "");
    CSpyItem* clone = items->CloneItem("CUP", "Cup\xc3\x89" "Copy", nullptr, nullptr);
    ASSERT_NE(clone, nullptr);
    // The clone name is "Cup", the two bytes and "Copy". Lowering the ASCII letters only gives
    // "cup", the same bytes and "copy", so the clone's object name follows its new name.
    EXPECT_EQ(clone->GetMainObjectName(), "cup\xc3\x89" "copy");
}

// Each row builds a fresh room whose extension holds one THING section, resets it and reads one
// property through the row's lambda. Each row therefore pairs a section text with the value it
// must give.
TEST_F(ItemConfigTest, KeysOfAnItemSection) {
    struct Row {
        const char* keys;
        std::function<std::string(CSpyItem&)> read;
        const char* expected;
    };
    auto restart = [](CSpyItem& i) { return std::to_string(i.GetRestartMin()) + " " + std::to_string(i.GetRestartMax()); };
    auto quest = [](CSpyItem& i) { return std::to_string(i.GetQuestKind()); };
    auto flash = [](CSpyItem& i) { return std::to_string(i.GetFlashMode()); };
    auto spot = [](CSpyItem& i) {
        return std::to_string(static_cast<int>(i.GetCursorHotSpot().x)) + "," +
               std::to_string(static_cast<int>(i.GetCursorHotSpot().y));
    };
    auto flags = [](CSpyItem& i) {
        return std::to_string(i.IsVisible()) + std::to_string(i.IsMagicStars()) + std::to_string(i.IsISpyItem()) +
               std::to_string(static_cast<int>(i.GetDiffLevel()));
    };
    // A missing or unreadable maximum falls back to the minimum, and an unreadable minimum gives 0
    // for both. Enum values match case-sensitively, so lower-case spellings give 0. CursorHotSpot
    // takes its first and last numbers, and one number serves for both. DiffLevel 258 is 256 + 2,
    // so the level is 2. MagicStars 3 reads as on. The empty row shows the defaults: visible, no
    // stars, no hidden object, level 1.
    const Row rows[] = {
        {"AutoRestartAnim = 2", restart, "2.000000 2.000000"},
        {"AutoRestartAnim = 2/5", restart, "2.000000 5.000000"},
        {"AutoRestartAnim = 2.5/x", restart, "2.500000 2.500000"},
        {"AutoRestartAnim = x", restart, "0.000000 0.000000"},
        {"IsQuestItem = Inventory", quest, "1"},
        {"IsQuestItem = Cursor", quest, "2"},
        {"IsQuestItem = OnlyCursor", quest, "3"},
        {"IsQuestItem = cursor", quest, "0"},
        {"Flash = Rapid", flash, "1"},
        {"Flash = Smooth", flash, "2"},
        {"Flash = smooth", flash, "0"},
        {"CursorHotSpot = 5, 9, 12", spot, "5,12"},
        {"CursorHotSpot = 7", spot, "7,7"},
        // A level is kept in 8 bits.
        {"Visible = 0\nMagicStars = 3\nIsISpyItem = 1\nDiffLevel = 258", flags, "0112"},
        {"", flags, "1001"},
    };
    for (const Row& r : rows) {
        build(plainObjects({"thing"}), "", std::string("[THING]\n") + r.keys + "\n");
        items->Reset();
        EXPECT_EQ(r.read(item("THING")), r.expected) << r.keys;
    }
}

TEST_F(ItemConfigTest, RestartIntervalIsReadInTheCLocaleWhateverTheProcessLocale) {
    // A process locale with a decimal comma must not turn 2.5 into 2.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    // When the machine lacks this locale, the test still runs under the current one, and the
    // failure message says which case held.
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // The interval is checked without a Reset, so it is read while the room is built, under the
    // switched locale.
    build(plainObjects({"thing"}), "", "[THING]\nIsQuestItem = x\nAutoRestartAnim = 2.5/4.75\n");
    // The process locale is restored right after the build and before any expectation, so later
    // tests never run with a decimal comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(item("THING").GetRestartMin(), 2.5f) << (switched ? "under de_DE" : "no such locale here");
    EXPECT_EQ(item("THING").GetRestartMax(), 4.75f);
}

TEST_F(ItemConfigTest, ShadowNames) {
    const struct {
        const char* name;
        const char* shadow;
    } rows[] = {{"#N_BATT_SLOT", "#S_BATT_SLOT"}, {"KEY", "#S_KEY"}, {"#AB", "#S_#AB"}, {"#S_KEY", ""}};
    for (const auto& r : rows) {
        CSpyItem i;
        // Init with only a key and null collaborators is enough for naming.
        i.Init(CItemKey(kRoom, r.name), nullptr, nullptr, nullptr);
        EXPECT_EQ(i.ShadowName(), r.shadow) << r.name;
        EXPECT_EQ(i.IsShadow(), std::string(r.shadow).empty()) << r.name;
    }
    // The shadow follows its owner's configured visibility and is never hit.
    build(plainObjects({"key", "skey"}), "", "[KEY]\nObject = key\nVisible = 0\n[#S_KEY]\nObject = skey\n");
    items->Reset();
    // The owner finds its shadow under that derived name.
    EXPECT_EQ(item("KEY").GetShadowItem(), &item("#S_KEY"));
    EXPECT_FALSE(item("#S_KEY").IsVisible());
    item("KEY").SetVisible(true);
    EXPECT_TRUE(item("#S_KEY").IsVisible());
    EXPECT_FALSE(item("#S_KEY").HitTest(45, 5));
}

TEST_F(ItemConfigTest, DoorsCloseUpsAndContainers) {
    // Sparkles are made available first, so that ZOOM's star system can be checked further down.
    addMagicStars();
    build(plainObjects({"door", "zoom", "chest"}), "",
          "[DOOR]\nClass = Door\nObject = door\nHighlightOnMouseHover = 0\nFlash = Smooth\nUseRoom = cellar\n"
          "[ZOOM]\nClass = ZoomRoom\nObject = zoom\nMagicStars = 0\n"
          "[CHEST]\nClass = Container\nObject = chest\nContainerShow = a, b\nContainerHide = c\n");
    // Only the close-up that lacks UseRoom is logged, with the extension file and the section
    // named. The door has a UseRoom, so the count stays at 1.
    EXPECT_TRUE(logged("CSpyItemManager::CreateItems(). Room 'hall', file 'items_ext.ini' [ZOOM]: UseRoom is missing: the "
                       "item leads nowhere."))
        << log;
    EXPECT_EQ(countLogged("UseRoom"), 1);
    items->Reset();
    auto& door = static_cast<CSpyItemDoor&>(item("DOOR"));
    auto& zoom = static_cast<CSpyItemZoomRoom&>(item("ZOOM"));
    auto& chest = static_cast<CSpyItemContainer&>(item("CHEST"));
    EXPECT_EQ(door.GetUseRoom(), "cellar");
    EXPECT_EQ(zoom.GetUseRoom(), "");
    EXPECT_STREQ(chest.GetClassName(), "Container");
    // ContainerShow is split at commas and the spaces are dropped.
    EXPECT_EQ(chest.GetShowList(), (std::vector<std::string>{"a", "b"}));
    // The close-up shows stars even though its section sets MagicStars = 0.
    EXPECT_TRUE(zoom.IsMagicStars());
    EXPECT_NE(zoom.GetMagicStarsSystem(), nullptr);
    // The door highlights under the mouse whatever its section says: the flash holds at 0.
    EXPECT_TRUE(door.HitTest(5, 5));
    door.FrameMove(0.3f);
    EXPECT_EQ(door.GetFlashPhase(), 0.0f);
    door.FrameMove(0.3f);  // the mouse has gone
    // The hover lasts one frame. With no HitTest before it, this FrameMove counts the mouse as
    // gone, and the Smooth flash advances by the full 0.3.
    EXPECT_FLOAT_EQ(door.GetFlashPhase(), 0.3f);
}

TEST_F(ItemConfigTest, FactoryKnowsFourClasses) {
    // The factory matches the four class names exactly, case included, so lower-case, upper-case,
    // empty or differently cased names give nothing.
    for (const char* name : {"Item", "Container", "ZoomRoom", "Door"}) {
        auto i = CSpyItemManager::CreateItem(name);
        ASSERT_TRUE(i) << name;
        EXPECT_STREQ(i->GetClassName(), name);
    }
    for (const char* name : {"item", "DOOR", "", "Zoomroom"}) EXPECT_FALSE(CSpyItemManager::CreateItem(name)) << name;
    // Two sections of one name: the first makes the item, the second is refused.
    build(plainObjects({"x", "y"}), "[A]\nObject = x\n[A]\nObject = y\n");
    EXPECT_EQ(items->GetItemCount(), 1u);
    EXPECT_EQ(item("A").GetMainObjectName(), "x");
    EXPECT_TRUE(logged("CSpyItemManager::AddItem(). Error, item 'A' already exist!"));
}

TEST_F(ItemConfigTest, ExtensionKeysGoToTheFirstSectionOfTheirName) {
    const std::string objects = plainObjects({"x", "y", "z"});
    const std::string ext = "[B]\nUserData = first\n[B]\nIsQuestItem = Inventory\n";
    // Both [B] sections of the extension land on the first B item: UserData comes from one and the
    // quest kind from the other. The quest key from the extension makes B no hidden object, while
    // A, from items.ini, is one. The second [B] of items.ini is refused.
    build(objects, "[A]\nObject = x\n[B]\nObject = y\n[B]\nObject = z\n", ext);
    EXPECT_EQ(dump(*items),
              "hall:A Item obj=x ispy=1 isg= quest=0\n"
              "hall:B Item obj=y ispy=0 isg= quest=1\n");
    EXPECT_TRUE(logged("CSpyItemManager::AddItem(). Error, item 'B' already exist!"));
    items->Reset();
    EXPECT_EQ(item("B").GetUserData(), "first");
    // Items made together, a clone beside them, a new order, then the room made again over the same
    // manager: every item goes the way it came.
    ASSERT_NE(items->CloneItem("B", "B2", nullptr, nullptr), nullptr);
    items->MoveItemToTop("A");
    // After the clone there are three items. Moving A to the top puts it at index 2, so the top is
    // the end of the manager's order.
    EXPECT_EQ(items->GetItemAt(2)->GetKeyRef().GetItemName(), "A");
    // DeleteItems empties the manager so that CreateItems can build over it again. The new
    // items.ini names only z, so x and y come back as items of their own, and nothing of A, B or
    // B2 remains.
    items->DeleteItems();
    aOptionsFile o, a, b;
    o.loadFromMemory(objects.data(), objects.size(), "objects.ini");
    const std::string again = "[C]\nObject = z\n";
    a.loadFromMemory(again.data(), again.size(), "items.ini");
    items->CreateItems(nullptr, kRoom, kDataFolder, o, a, b);
    EXPECT_EQ(dump(*items),
              "hall:X Item obj=x ispy=0 isg= quest=0\n"
              "hall:Y Item obj=y ispy=0 isg= quest=0\n"
              "hall:C Item obj=z ispy=1 isg= quest=0\n");
}

TEST_F(ItemConfigTest, SectionsOfTheItemsFileAreHiddenObjectsUnlessTheExtensionSaysOtherwise) {
    struct Row {
        const char* itemsIni;
        const char* ext;
        // Whether LAMP, K1, K2 and NOTE are hidden objects, "-" where there is no such item (an
        // object no section names is an item of its own, never a hidden object).
        const char* expected;
    };
    // One IsISpyItem = 0 in items.ini leaves LAMP hidden, but the key written twice there clears
    // it. The extension clears it with IsISpyItem = 0 or with a quest kind. A split section's
    // items share its setting. NOTE, which has no object, is hidden when its section is in
    // items.ini and not when only the extension adds it.
    const Row rows[] = {
        {"[LAMP]\nObject = lamp\n", "", "100-"},
        {"[LAMP]\nObject = lamp\nIsISpyItem = 0\n", "", "100-"},
        {"[LAMP]\nObject = lamp\nIsISpyItem = 0\nIsISpyItem = 0\n", "", "000-"},
        {"[LAMP]\nObject = lamp\n", "[LAMP]\nIsISpyItem = 0\n", "000-"},
        {"[LAMP]\nObject = lamp\n", "[LAMP]\nIsQuestItem = Inventory\n", "000-"},
        {"[KEYS]\nObject = k1, k2\n[NOTE]\nGroup = a\n", "", "0111"},
        {"[KEYS]\nObject = k1, k2\n", "[KEYS]\nIsISpyItem = 0\n[NOTE]\nVisible = 1\n", "0000"},
        {"", "[LAMP]\nVisible = 1\n", "000-"},
    };
    for (const Row& r : rows) {
        build(plainObjects({"lamp", "k1", "k2"}), r.itemsIni, r.ext);
        std::string got;
        for (const char* name : {"LAMP", "K1", "K2", "NOTE"}) {
            const CSpyItem* i = items->FindItem(name);
            got += i == nullptr ? "-" : i->IsISpyItem() ? "1" : "0";
        }
        EXPECT_EQ(got, r.expected) << r.itemsIni << "|" << r.ext;
    }
}

TEST_F(ItemConfigTest, RepeatedKeysOfASectionMergeToTheLastValue) {
    // Through the merge a key named twice keeps its first place and its last value, whether its
    // section is taken whole, split over several objects or stands without an object; an item's
    // own reading then finds that one value.
    struct Row {
        const char* itemsIni;
        const char* item;
        const char* expected;  // group, user data, hidden-object group, object
    };
    // In the third row, the split keeps KEYS as the hidden-object group even though ISpyGroup =
    // mine is given, and the second Object key adds no lamp to the split.
    const Row rows[] = {
        {"[LAMP]\nObject = lamp\nGroup = a\nUserData = u1\nGroup = b\nUserData = u2\n", "LAMP", "b u2  lamp"},
        {"[KEYS]\nObject = k1, k2\nGroup = a\nGroup = b\nUserData = u1\nUserData = u2\n", "K2", "b u2 KEYS k2"},
        {"[KEYS]\nObject = k1, k2\nISpyGroup = mine\nObject = lamp\n", "K1", "  KEYS k1"},
        {"[NOTE]\nGroup = a\nGroup = b\nUserData = u1\nUserData = u2\n", "NOTE", "b u2  "},
    };
    for (const Row& r : rows) {
        build(plainObjects({"lamp", "k1", "k2"}), r.itemsIni);
        items->Reset();
        CSpyItem& i = item(r.item);
        EXPECT_EQ(i.GetGroupRef() + " " + i.GetUserData() + " " + i.GetISpyGroupRef() + " " + i.GetMainObjectName(),
                  r.expected)
            << r.itemsIni;
    }
    // Read straight from a reader, the first key of a name counts.
    aOptionsFile reader;
    const std::string text = "[THING]\nDiffLevel = 2\nGroup = a\nDiffLevel = 3\nGroup = b\n";
    reader.loadFromMemory(text.data(), text.size(), "items.ini");
    CSpyItem thing;
    thing.Init(CItemKey(kRoom, "THING"), nullptr, nullptr, nullptr);
    thing.OneTimeInit(reader);
    // Here DiffLevel 2 and Group a win, the opposite of the merge above.
    EXPECT_EQ(thing.GetDiffLevel(), 2);
    EXPECT_EQ(thing.GetGroupRef(), "a");
}

TEST_F(ItemConfigTest, RandomFloatSpansBothEnds) {
    for (int i = 0; i < 2000; ++i) {
        const float v = RandomFloat(2.0f, 5.0f);
        // Across 2000 draws each way, values stay within 2 and 5 inclusive. The bounds may come in
        // either order, and equal bounds return that value.
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 5.0f);
        const float w = RandomFloat(5.0f, 2.0f);
        ASSERT_GE(w, 2.0f);
        ASSERT_LE(w, 5.0f);
    }
    EXPECT_EQ(RandomFloat(3.0f, 3.0f), 3.0f);
    // The same seed gives the same draws.
    a_srand(7);
    const float a = RandomFloat(0.0f, 1.0f);
    a_srand(7);
    EXPECT_EQ(RandomFloat(0.0f, 1.0f), a);
}

TEST_F(ItemConfigTest, KeyTextsResolveRelativeToTheItemsRoom) {
    build(plainObjects({"cup", "knife"}), "", "");
    // Keys are resolved from the cup's side, and the cup lives in room hall.
    CSpyItem& cup = item("CUP");
    const struct {
        const char* text;
        CSpyItem* found;
        const char* logLine;  // of GetItemByKey; HasItemByKey logs nothing
    } rows[] = {
        {"", nullptr, nullptr},
        {"KNIFE", &item("KNIFE"), nullptr},
        {":KNIFE", nullptr, "CSpyItemManager::GetItem(). Cannot find item: :KNIFE"},
        {"kitchen:KNIFE", nullptr, nullptr},  // another room, and no rooms manager to ask
        {"SPOON", nullptr, "CSpyItemManager::GetItem(). Cannot find item: SPOON"},
    };
    // An empty text finds nothing and logs nothing, and a bare name is looked for in the cup's
    // room. An empty room before the colon is not taken as the cup's room, so ":KNIFE" fails and
    // is logged. Another room with no rooms manager gives null without a log. A missing name in
    // this room is logged.
    for (const auto& r : rows) {
        // Clearing the log before each row lets the empty-log checks and the counts see only that
        // row's calls.
        log.clear();
        EXPECT_EQ(cup.HasItemByKey(r.text), r.found != nullptr) << r.text;
        EXPECT_EQ(log, "") << r.text;
        EXPECT_EQ(cup.GetItemByKey(r.text), r.found) << r.text;
        if (r.logLine != nullptr) {
            EXPECT_EQ(countLogged(r.logLine), 1) << r.text;
        } else {
            EXPECT_EQ(log, "") << r.text;
        }
    }
    log.clear();
    // GetItemConst logs its misses under its own name.
    EXPECT_EQ(items->GetItemConst("SPOON"), nullptr);
    EXPECT_TRUE(logged("CSpyItemManager::GetItemConst(). Cannot find item: SPOON"));
}
