// The item under the mouse: a playing room answers GetItemUnderCursor exactly as asking HitTest of
// every item from the top would, with the same mouse-over flags left on the items, before and after
// any change of what places the items' tests.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../../items/items_fixture.h"
#include "Rooms/Base/CRoomBase.h"
#include "gfx/a_image.h"
#include "items/objects/CSpyObjAnimation.h"
#include "items/objects/CSpyObjImage.h"

using namespace itemtest;

namespace {

// A playing room made in memory over the pictures already in the hub, the view the whole screen.
class PickRoom : public CRoomBase {
public:
    void Build(const std::string& objects, const std::string& items) {
        AttachToManager(nullptr, nullptr, nullptr);
        m_name = kRoom;
        MakeItems(objects, items);
        m_view.Set(0, 0, 1024, 768);
        m_state = ROOM_ACTIVE;
    }
    // The items thrown away and made again from the texts (over the objects already made and those
    // of the objects text).
    void MakeItems(const std::string& objects, const std::string& items) {
        m_items.DeleteItems();
        aOptionsFile o, none, ext;
        o.loadFromMemory(objects.data(), objects.size(), "objects.ini");
        ext.loadFromMemory(items.data(), items.size(), "items_ext.ini");
        m_items.CreateItems(nullptr, kRoom, "", o, none, ext);
        m_items.Reset();
    }
    void Carry(CSpyItem* item) { m_cursorItem = item; }
    CSpyItem& Item(const std::string& name) { return *m_items.GetItem(name); }
};

const std::string kObjects =
    "[p1]\nClass = image\nImage = dot\nX = 4\nY = 4\n"
    "[p2]\nClass = image\nImage = dot\nX = 10\nY = 8\n"
    "[p3]\nClass = image\nImage = grow\nX = 30\nY = 4\nAlphaClick = 0\n"
    "[r1]\nClass = object\nX = 16\nY = 20\nWidth = 20\nHeight = 10\n"
    "[walk]\nClass = animation\nX = 40\nY = 20\n"
    "[lk]\nClass = image\nImage = dot\nX = 44\nY = 30\n"
    "[sh]\nClass = image\nImage = dot\nX = 6\nY = 6\n"
    "[ic]\nClass = image\nImage = iconed\nX = 50\nY = 4\n"
    "[bl]\nClass = image\nImage = soft\nX = 20\nY = 40\nAlphaClick = 0\n"
    "[far]\nClass = image\nImage = dot\nX = 40\nY = 50\n";
// Items over the objects (the draw order is the order here); I2 shows "lk" while locked, and
// "#S_I1" is I1's shadow.
const std::string kItems =
    "[I1]\nObject = p1\n"
    "[#S_I1]\nObject = sh\n"
    "[I2]\nObject = p2\nObjectOnItemLocked = lk\n"
    "[I3]\nObject = p3\n"
    "[I4]\nObject = r1\n"
    "[I5]\nObject = walk\n"
    "[I6]\nObject = ic\n"
    "[I7]\nObject = bl\n";

class RoomPickTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        addPicture("dot", box(12, 12, 2, 2, 10, 10));
        addPicture("grow", box(6, 6, 0, 0, 6, 6));
        addPicture("iconed", box(8, 8, 0, 0, 8, 8));
        addPicture("iconed_icon", box(20, 14, 0, 0, 20, 14));
        addPicture("soft", box(10, 10, 3, 3, 7, 7));
        addPicture("strip", box(16, 8, 0, 0, 4, 8));
        addAnim("walk", "strip", 8, 2, 1);
    }

    void pointAt(int x, int y) {
        source.cursorX = x;
        source.cursorY = y;
        input->update();
    }
    // The item the plain walk answers: nothing outside the room's view; else each item from the
    // top, the carried and the invisible ones passed over, asked by its HitTest; a disabled item
    // that is hit is passed over too (it takes no click), unless it is a door.
    static CSpyItem* plainPick(PickRoom& room, int x, int y) {
        if (!room.GetViewRect().Contains(static_cast<int16_t>(x), static_cast<int16_t>(y))) return nullptr;
        const auto& items = room.GetItemManager().GetItems();
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            CSpyItem* item = it->get();
            if (item == room.GetCursorItem() || !item->IsVisible()) continue;
            if (item->HitTest(x, y) && (!item->IsDisabled() || item->LeadsToRoom())) return item;
        }
        return nullptr;
    }
    static int slotOf(PickRoom& room, const CSpyItem* item) {
        const auto& items = room.GetItemManager().GetItems();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].get() == item) return static_cast<int>(i);
        }
        return -1;
    }
    // The point picked in both rooms, the first through GetItemUnderCursor, its twin by the plain
    // walk: the same item, and the same mouse-over flags on every item afterwards (the first few
    // differences fail the test). The twin's answer.
    int pickBoth(PickRoom& room, PickRoom& twin, int x, int y, const std::string& what, int& wrong) {
        pointAt(x, y);
        const int got = slotOf(room, room.GetItemUnderCursor());
        const int expected = slotOf(twin, plainPick(twin, x, y));
        bool flagsAgree = true;
        const auto& a = room.GetItemManager().GetItems();
        const auto& b = twin.GetItemManager().GetItems();
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            flagsAgree = flagsAgree && a[i]->IsMouseOver() == b[i]->IsMouseOver();
        }
        if ((got != expected || !flagsAgree) && ++wrong < 5) {
            ADD_FAILURE() << what << " at " << x << "," << y << ": item " << got << ", expected " << expected
                          << (flagsAgree ? "" : "; mouse-over flags differ");
        }
        return expected;
    }
    // Every point of the area picked in both rooms; the twin's answers.
    std::vector<int> compare(PickRoom& room, PickRoom& twin, const std::string& what) {
        std::vector<int> answers;
        int wrong = 0;
        for (int y = -4; y < 72; ++y) {
            for (int x = -4; x < 76; ++x) answers.push_back(pickBoth(room, twin, x, y, what, wrong));
        }
        return answers;
    }
};

TEST_F(RoomPickTest, PickFollowsEveryChangeOfTheItemsTests) {
    // A block of p1 saved where it stands elsewhere, made apart from the rooms.
    std::vector<uint8_t> movedBlock;
    {
        CSpyObject& m = *make("[m]\nClass = image\nImage = dot\nX = 0\nY = 0\n").GetObject("m");
        m.Reset();
        m.SetPos({24.0f, 30.0f});
        m.SetZoom({1.5f, 1.5f}, false);
        movedBlock = save(m);
    }
    using Change = std::function<void(PickRoom&)>;
    struct Case {
        const char* what;
        Change before;
        Change change;
    };
    const Change none = [](PickRoom&) {};
    const auto obj = [](PickRoom& r, const char* item) { return r.Item(item).GetObject(); };
    const Case cases[] = {
        {"moved", none, [](PickRoom& r) { r.Item("I1").SetPos({20.0f, 14.0f}, false); }},
        {"zoomed", none, [](PickRoom& r) { r.Item("I1").SetZoom({2.5f, 2.0f}, false, false); }},
        {"zoomed about its centre", none, [](PickRoom& r) { r.Item("I4").SetZoom({0.5f, 3.0f}, true, false); }},
        {"turned", none, [](PickRoom& r) { r.Item("I4").SetAngle(0.6f, false); }},
        {"turned further", [](PickRoom& r) { r.Item("I4").SetAngle(0.3f, false); },
         [](PickRoom& r) { r.Item("I4").SetAngle(1.9f, false); }},
        {"pivot moved while turned", [](PickRoom& r) { r.Item("I4").SetAngle(1.0f, false); },
         [](PickRoom& r) { r.Item("I4").SetPivot({-6.0f, 10.0f}, false); }},
        {"icon mode", none, [&](PickRoom& r) { obj(r, "I6")->SetIconMode(true); }},
        {"put into the inventory", none, [](PickRoom& r) { r.Item("I1").SetInInventory(true); }},
        {"hidden", none, [](PickRoom& r) { r.Item("I2").SetVisible(false); }},
        {"shown", [](PickRoom& r) { r.Item("I2").SetVisible(false); },
         [](PickRoom& r) { r.Item("I2").SetVisible(true); }},
        {"locked", none, [](PickRoom& r) { r.Item("I2").Lock(); }},
        {"unlocked", [](PickRoom& r) { r.Item("I2").Lock(); }, [](PickRoom& r) { r.Item("I2").Unlock(false); }},
        {"disabled", none, [](PickRoom& r) { r.Item("I2").SetDisabled(true); }},
        {"carried", none, [](PickRoom& r) { r.Carry(&r.Item("I4")); }},
        {"animation frame", none, [&](PickRoom& r) { static_cast<CSpyObjAnimation*>(obj(r, "I5"))->SetFrame(1); }},
        {"moved to the top", none, [](PickRoom& r) { r.GetItemManager().MoveItemToTop("I1"); }},
        {"clone added", none,
         [](PickRoom& r) {
             CSpyItem* clone = r.GetItemManager().CloneItem("I4", "I4b", nullptr, nullptr);
             ASSERT_NE(clone, nullptr);
         }},
        {"items deleted", none, [](PickRoom& r) { r.GetItemManager().DeleteItems(); }},
        // The locked object becomes an item of its own.
        {"items made again", none, [](PickRoom& r) { r.MakeItems("", "[I2]\nObject = p2\n"); }},
        {"loaded", none, [&](PickRoom& r) { ASSERT_TRUE(load(*obj(r, "I1"), movedBlock)); }},
        {"another object copied", none,
         [](PickRoom& r) {
             CSpyObjManager& objects = r.GetItemManager().GetObjManager();
             objects.GetObject("far")->Reset();
             objects.GetObject("p1")->CopyFrom(*objects.GetObject("far"));
         }},
        // Last: they change pictures the rooms share.
        {"picture blurred", none,
         [&](PickRoom& r) {
             aImage::BloomParam blur;
             blur.radius = 4;
             static_cast<CSpyObjImage*>(obj(r, "I7"))->GetImage()->SetEffect(aImage::EFFECT_BLUR, &blur);
         }},
        {"picture made again larger", none,
         [&](PickRoom& r) { static_cast<CSpyObjImage*>(obj(r, "I3"))->GetImage()->CreateEmpty(30, 20); }},
    };
    for (const Case& c : cases) {
        PickRoom room, twin;
        room.Build(kObjects, kItems);
        twin.Build(kObjects, kItems);
        c.before(room);
        c.before(twin);
        const std::vector<int> first = compare(room, twin, std::string(c.what) + " (before)");
        c.change(room);
        c.change(twin);
        const std::vector<int> second = compare(room, twin, c.what);
        // The change must move some answer, or it proves nothing.
        EXPECT_NE(first, second) << c.what;
    }
}

// Many changes of many overlapping items, each followed by picks at scattered points: the rooms
// never part, whatever the order of changes and of the points.
TEST_F(RoomPickTest, RandomChangesBetweenPicks) {
    std::mt19937 rnd(7);
    const auto coord = [&](int n) { return static_cast<int>(rnd() % static_cast<uint32_t>(n)); };
    std::string objects, items;
    for (int i = 0; i < 30; ++i) {
        const std::string n = std::to_string(i);
        objects += "[o" + n + "]\nClass = " + (i % 5 == 4 ? "object\nWidth = 9\nHeight = 7" : "image\nImage = dot") +
                   "\nX = " + std::to_string(coord(60)) + "\nY = " + std::to_string(coord(60)) + "\n";
        items += "[I" + n + "]\nObject = o" + n + "\n";
        // Every third item shows the next object while locked.
        if (i % 3 == 0 && i + 1 < 30) items += "ObjectOnItemLocked = o" + std::to_string(i + 1) + "\n";
    }
    PickRoom room, twin;
    room.Build(objects, items);
    twin.Build(objects, items);
    using Change = std::function<void(PickRoom&, CSpyItem&)>;
    int hits = 0;
    for (int step = 0; step < 300; ++step) {
        const std::size_t count = room.GetItemManager().GetItemCount();
        const std::size_t which = rnd() % count;
        const float u = static_cast<float>(coord(1000)) / 1000.0f;
        const float v = static_cast<float>(coord(1000)) / 1000.0f;
        const int kind = coord(9);
        const Change change = [&](PickRoom& r, CSpyItem& item) {
            switch (kind) {
                case 0: item.SetPos({u * 70.0f - 5.0f, v * 70.0f - 5.0f}, false); break;
                case 1: item.SetZoom({u * 3.0f, v * 3.0f}, (step & 1) != 0, false); break;
                case 2: item.SetAngle(u * 7.0f - 3.5f, false); break;
                case 3: item.SetPivot({u * 20.0f - 5.0f, v * 20.0f - 5.0f}, false); break;
                case 4: item.SetVisible(!item.IsVisible()); break;
                case 5:
                    if (item.IsLocked()) {
                        item.Unlock(false);
                    } else {
                        item.Lock();
                    }
                    break;
                case 6: r.GetItemManager().MoveItemToTop(item.GetKeyRef().GetItemName()); break;
                case 7: item.GetObject()->SetIconMode(!item.GetObject()->IsIconMode()); break;
                default: r.Carry(r.GetCursorItem() == &item ? nullptr : &item); break;
            }
        };
        change(room, *room.GetItemManager().GetItemAt(which));
        change(twin, *twin.GetItemManager().GetItemAt(which));
        int wrong = 0;
        for (int p = 0; p < 40; ++p) {
            const int x = coord(84) - 6;
            const int y = coord(84) - 6;
            hits += pickBoth(room, twin, x, y, "step " + std::to_string(step), wrong) >= 0;
        }
        if (wrong != 0) break;
    }
    // Enough of the points land on items for the comparison to mean something.
    EXPECT_GT(hits, 1500);
}

}  // namespace
