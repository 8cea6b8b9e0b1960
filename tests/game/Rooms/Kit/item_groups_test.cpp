// Groups of items zoomed about their anchor, and the pulse that restores them exactly.
#include <cstring>
#include <limits>

#include "Rooms/Kit/cItemsAsOne.h"
#include "items/CSpyItem.h"
#include "../helpers_fixture.h"

using namespace helpertest;

namespace {

class ItemGroupsTest : public HelpersTest {
protected:
    // A at (0, 0) and B 40 units to its right, both 10 x 10 at zoom 1.
    void buildGroup() {
        addPicture("pic", box(10, 10, 0, 0, 10, 10));
        build("[a]\nClass = image\nImage = pic\nX = 0\nY = 0\n[b]\nClass = image\nImage = pic\nX = 40\nY = 0\n",
              "", "[A]\nObject = a\n[B]\nObject = b\n");
        items->Reset();
        a = &item("A");
        b = &item("B");
    }
    aVector2 roomPos{0.0f, 0.0f}, roomScale{1.0f, 1.0f};
    cRoomTransform transform{&roomPos, &roomScale};
    CSpyItem* a = nullptr;
    CSpyItem* b = nullptr;
};

}  // namespace

TEST_F(ItemGroupsTest, ZoomKeepsTheAnchorsCentreAndTheOthersPlaces) {
    buildGroup();
    cItemsAsOne group(&transform);
    group.AddItem(a);
    group.AddItem(b);
    group.SetZoom(2.0f, 2.0f);
    EXPECT_FLOAT_EQ(a->GetZoom().x, 2.0f);
    EXPECT_FLOAT_EQ(b->GetZoom().y, 2.0f);
    EXPECT_FLOAT_EQ(a->GetPos().x, -5.0f);  // centre stays at 5
    EXPECT_FLOAT_EQ(a->GetPos().y, -5.0f);
    EXPECT_FLOAT_EQ(b->GetPos().x - a->GetPos().x, 80.0f);
    EXPECT_FLOAT_EQ(b->GetPos().y, a->GetPos().y);

    group.SetZoom(0.0f, -1.0f);
    EXPECT_NEAR(a->GetZoom().x, 0.01f, 1e-6);
    EXPECT_NEAR(a->GetZoom().y, 0.01f, 1e-6);

    // An item in the inventory zooms but stays put.
    group.SetZoom(1.0f, 1.0f);
    b->SetInInventory(true);
    const aVector2 before = b->GetPos();
    group.SetZoom(3.0f, 3.0f);
    EXPECT_FLOAT_EQ(b->GetZoom().x, 3.0f);
    EXPECT_EQ(b->GetPos().x, before.x);
    EXPECT_EQ(b->GetPos().y, before.y);

    cItemsAsOne empty(&transform);
    empty.SetZoom(2.0f, 2.0f);  // nothing to do

    const std::vector<uint8_t> bytes = saved(group);
    cItemsAsOne copy(&transform);
    copy.AddItem(b);
    ASSERT_TRUE(loadInto(copy, bytes, refs()));
    EXPECT_EQ(copy.GetItems(), (std::vector<CSpyItem*>{a, b}));
}

TEST_F(ItemGroupsTest, PulseRisesFallsAndRestoresExactly) {
    buildGroup();
    roomPos = {100.0f, 50.0f};  // a moved room: positions are handled in room units
    a->SetPos({103.0f, 57.0f}, true);
    b->SetPos({143.0f, 57.0f}, true);
    cAnimateItems pulse(&transform);
    pulse.AddItem(a);
    pulse.AddItem(b);
    pulse.SetPulse(1.0f, 1.0f, 1.2f, 1.0f);
    const aVector2 aPos = a->GetPos(), bPos = b->GetPos(), aZoom = a->GetZoom(), bZoom = b->GetZoom();

    rec->calls.clear();
    pulse.Render();
    EXPECT_TRUE(draws().empty());

    pulse.Start();
    EXPECT_TRUE(pulse.IsRunning());
    const float expected[] = {1.1f, 1.2f, 1.1f};
    for (float z : expected) {
        pulse.Update(0.25f);
        EXPECT_NEAR(a->GetZoom().x, z, 1e-5);
        EXPECT_NEAR(b->GetZoom().y, z, 1e-5);
        EXPECT_NEAR(b->GetPos().x - a->GetPos().x, 40.0f * z, 1e-3);
    }
    rec->calls.clear();
    pulse.Render();
    EXPECT_EQ(draws().size(), 2u);
    const std::vector<uint8_t> running = saved(pulse);

    pulse.Update(0.25f);
    EXPECT_FALSE(pulse.IsRunning());
    EXPECT_EQ(a->GetPos().x, aPos.x);
    EXPECT_EQ(a->GetPos().y, aPos.y);
    EXPECT_EQ(b->GetPos().x, bPos.x);
    EXPECT_EQ(a->GetZoom().x, aZoom.x);
    EXPECT_EQ(b->GetZoom().y, bZoom.y);
    pulse.Update(0.25f);  // idle: nothing changes
    EXPECT_EQ(a->GetZoom().x, aZoom.x);

    // The running record, loaded elsewhere, finishes the same way.
    cAnimateItems copy(&transform);
    ASSERT_TRUE(loadInto(copy, running, refs()));
    EXPECT_EQ(saved(copy), running);
    EXPECT_TRUE(copy.IsRunning());
    copy.Update(0.25f);
    EXPECT_FALSE(copy.IsRunning());
    EXPECT_EQ(b->GetPos().x, bPos.x);

    // A pulse of no duration stops at once, with the items restored.
    pulse.SetPulse(0.0f, 2.0f, 3.0f, 1.0f);
    pulse.Start();
    EXPECT_FLOAT_EQ(a->GetZoom().x, 2.0f);
    pulse.Update(0.1f);
    EXPECT_FALSE(pulse.IsRunning());
    EXPECT_EQ(a->GetZoom().x, aZoom.x);
    EXPECT_EQ(a->GetPos().x, aPos.x);
}

// A pulse record holding a number that is not finite or too large for the zoom's arithmetic is
// refused whichever field holds it, and the pulse stays as it was (so its own next save loads).
TEST_F(ItemGroupsTest, PulseRecordWithANumberOutOfBoundsIsRefused) {
    buildGroup();
    cAnimateItems pulse(&transform);
    pulse.AddItem(a);
    pulse.SetPulse(1.0f, 1.0f, 1.2f, 1.0f);
    pulse.Start();
    pulse.Update(0.25f);
    const std::vector<uint8_t> good = saved(pulse);
    cItemsAsOne group(&transform);
    group.AddItem(a);
    const std::size_t floats = saved(group).size();  // duration, start, peak, end and time follow
    const std::size_t record = floats + 5 * 4 + 1 + 4;  // the first record's zoom x, zoom y, x, y
    const std::size_t fields[] = {floats, floats + 4, floats + 8, floats + 12, floats + 16,
                                  record, record + 4, record + 8, record + 12};
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1.0e30f, -2.0e6f};
    for (const std::size_t at : fields) {
        for (const float v : values) {
            std::vector<uint8_t> bad = good;
            std::memcpy(bad.data() + at, &v, sizeof v);
            cAnimateItems copy(&transform);
            copy.SetPulse(0.5f, 1.0f, 1.5f, 1.0f);
            const std::vector<uint8_t> before = saved(copy);
            EXPECT_FALSE(loadInto(copy, bad, refs())) << "field at " << at << ", value " << v;
            EXPECT_EQ(saved(copy), before) << "field at " << at << ", value " << v;
        }
    }
    cAnimateItems copy(&transform);
    EXPECT_TRUE(loadInto(copy, good, refs()));
}
