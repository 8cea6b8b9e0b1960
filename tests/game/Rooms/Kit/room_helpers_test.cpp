// Transform, rectangle helpers, the item fader, the strip scroller, floating labels and the
// item-reference records.
#include <algorithm>

#include "Rooms/Kit/cItemFader.h"
#include "Rooms/Kit/cRoomTransform.h"
#include "items/CSpyItem.h"
#include "../helpers_fixture.h"

using namespace helpertest;

namespace {

class RoomHelpersTest : public HelpersTest {
protected:
    // Items A and B over 10 x 10 objects, and the belt BELT over a 100 x 10 one.
    void buildRoom() {
        // BELT's object at (0, 20), 100 wide, sets the lap length the scroller cases wrap at and
        // the rectangle ItemRectangles expects.
        build(plainObjects({"a", "b"}) + "[belt]\nClass = object\nX = 0\nY = 20\nWidth = 100\nHeight = 10\n", "",
              "[A]\nObject = a\n[B]\nObject = b\n[BELT]\nObject = belt\n");
        items->Reset();
    }
};

}  // namespace

TEST(RoomTransformTest, RoundTripFollowsTheRoom) {
    aVector2 pos{100.0f, 50.0f}, scale{0.5f, 2.0f};
    cRoomTransform t(&pos, &scale);
    // Screen = position + room * scale: 100 + 40 * 0.5 = 120 and 50 + (-10) * 2 = 30. ToRoom
    // inverts this.
    const aVector2 s = t.ToScreen(40.0f, -10.0f);
    EXPECT_FLOAT_EQ(s.x, 120.0f);
    EXPECT_FLOAT_EQ(s.y, 30.0f);
    const aVector2 r = t.ToRoom(s);
    EXPECT_FLOAT_EQ(r.x, 40.0f);
    EXPECT_FLOAT_EQ(r.y, -10.0f);
    EXPECT_FLOAT_EQ(t.SizeToRoom(t.SizeToScreen(8.0f, 3.0f)).x, 8.0f);
    // Sizes are only scaled, not moved: 3 * 2 = 6.
    EXPECT_FLOAT_EQ(t.SizeToScreen(8.0f, 3.0f).y, 6.0f);
    pos = {0.0f, 10.0f};  // the room moves: the transform follows
    // The transform keeps pointers to pos and scale and reads them on each call: 0 + 20 = 20 and
    // 10 - 20 = -10.
    EXPECT_FLOAT_EQ(t.ToScreen(40.0f, -10.0f).x, 20.0f);
    EXPECT_FLOAT_EQ(t.ToScreen(40.0f, -10.0f).y, -10.0f);
    // Only the top byte changes: 0x12 becomes 0x9A and the low three bytes stay.
    EXPECT_EQ(ColorWithAlpha(0x12345678u, 0x9A), 0x9A345678u);
}

TEST_F(RoomHelpersTest, ItemRectangles) {
    buildRoom();
    CSpyItem bare;
    // An item without an object, or no item at all, gives the empty rectangle rather than failing.
    EXPECT_EQ(GetItemObjectRect(&bare), aRect{});
    EXPECT_EQ(GetItemObjectRect(nullptr), aRect{});
    aRect belt;
    belt.Set(0, 20, 100, 10);
    EXPECT_EQ(GetItemObjectRect(&item("BELT")), belt);
    item("B").SetPos({-20.7f, 3.9f}, true);
    // The position is truncated toward zero: -20.7 gives -20, not -21, and 3.9 gives 3. The size
    // comes from B's 10 x 10 object.
    const aRect r = GetItemRect16(&item("B"));
    EXPECT_EQ(r.x, -20);
    EXPECT_EQ(r.y, 3);
    EXPECT_EQ(r.width, 10);
    EXPECT_EQ(r.height, 10);
}

TEST_F(RoomHelpersTest, FaderStartsAndSteps) {
    // direction 1 fades out, 0 fades in, and -1 takes m_defaultFadeOut. time is the fade's length
    // in seconds, so the speed is 1 / time; a time of 0 or less takes the default speed 2.
    struct Row {
        const char* what;
        bool visible;
        float alpha;
        bool defaultOut;
        int32_t direction;
        float time;
        float dt;
        float alphaAfter;
        bool visibleAfter;
        std::size_t fading;
    };
    // Default speed 2 per second.
    const Row rows[] = {
        {"time 0 takes the default speed", true, 0.5f, false, 0, 0.0f, 0.1f, 0.7f, true, 1},
        {"negative time takes the default speed", true, 0.5f, false, 0, -3.0f, 0.1f, 0.7f, true, 1},
        {"own time", true, 0.5f, false, 0, 0.25f, 0.1f, 0.9f, true, 1},
        {"direction -1 takes the default (out)", true, 1.0f, true, -1, 0.0f, 0.1f, 0.8f, true, 1},
        {"direction -1 takes the default (in)", true, 0.2f, false, -1, 0.0f, 0.1f, 0.4f, true, 1},
        {"a hidden item fades in from 0", false, 0.8f, false, 0, 0.0f, 0.1f, 0.2f, true, 1},
        {"a fade-out ends hidden at alpha 1", true, 0.1f, false, 1, 0.0f, 0.1f, 1.0f, false, 0},
        {"a fade-in ends at 1", true, 0.9f, true, 0, 0.0f, 0.1f, 1.0f, true, 0},
    };
    buildRoom();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CSpyItem& a = item("A");
        a.SetVisible(r.visible);
        a.SetAlpha(r.alpha, true);
        cItemFader fader;
        fader.m_defaultSpeed = 2.0f;
        fader.m_defaultFadeOut = r.defaultOut;
        // Worked: an own time of 0.25 gives 4 per second, so 0.5 + 4 * 0.1 = 0.9. A hidden item
        // starts at 0 and reaches 0.2. A fade-out from 0.1 passes 0, so the item ends hidden, its
        // alpha is put back to 1 and its entry is removed.
        ASSERT_TRUE(fader.StartFade(&a, r.direction, r.time));
        // Starting any fade shows the item at once, even one that was hidden.
        EXPECT_TRUE(a.IsVisible());
        fader.Update(r.dt);
        EXPECT_NEAR(a.GetAlpha(), r.alphaAfter, 1e-5);
        EXPECT_EQ(a.IsVisible(), r.visibleAfter);
        // A finished fade leaves the list, so the count drops to 0.
        EXPECT_EQ(fader.GetCount(), r.fading);
    }
    cItemFader fader;
    // A null item is refused.
    EXPECT_FALSE(fader.StartFade(nullptr));
}

TEST_F(RoomHelpersTest, FaderRestartReplacesAndRecordsKeepStartOrder) {
    buildRoom();
    cItemFader fader;
    fader.m_defaultSpeed = 0.5f;
    CSpyItem& a = item("A");
    CSpyItem& b = item("B");
    // B first: entries are stepped and saved in the order their fades were started.
    fader.StartFade(&b, 1, 4.0f);
    // A's second start replaces its entry in place, so A stays after B.
    fader.StartFade(&a, 1, 0.0f);
    fader.StartFade(&a, 0, 2.0f);  // replaces A's entry
    ASSERT_EQ(fader.GetCount(), 2u);
    EXPECT_EQ(fader.GetEntries()[0].item, &b);
    EXPECT_FALSE(fader.GetEntries()[1].fadeOut);
    // The speed is 1 / 2.0 = 0.5; B's is 1 / 4.0 = 0.25, as the expected bytes show.
    EXPECT_FLOAT_EQ(fader.GetEntries()[1].speed, 0.5f);

    const std::vector<uint8_t> bytes = saved(fader);
    // Saving twice gives the same bytes, so saving does not change the fader.
    EXPECT_EQ(saved(fader), bytes);
    // Layout: the default speed, the default fade-out flag, the count, then for each entry the
    // item's name and room, its speed and its fade-out flag.
    const std::vector<uint8_t> expected = Bytes()
                                              .f32(0.5f)
                                              .u8(0)
                                              .u32(2)
                                              .str("B")
                                              .str(kRoom)
                                              .f32(0.25f)
                                              .u8(1)
                                              .str("A")
                                              .str(kRoom)
                                              .f32(0.5f)
                                              .u8(0)
                                              .v;
    EXPECT_EQ(bytes, expected);

    cItemFader copy;
    ASSERT_TRUE(loadInto(copy, bytes, refs()));
    EXPECT_EQ(saved(copy), bytes);

    // A room whose B is gone: B's fade is dropped, A's kept.
    auto room = std::make_unique<CSpyItemManager>();
    {
        aOptionsFile o, i, e;
        const std::string objects = plainObjects({"a"});
        const std::string ext = "[A]\nObject = a\n";
        o.loadFromMemory(objects.data(), objects.size(), "objects.ini");
        e.loadFromMemory(ext.data(), ext.size(), "items_ext.ini");
        room->CreateItems(nullptr, kRoom, kDataFolder, o, i, e);
    }
    cItemFader partial;
    // Loading into a room without B drops B's entry with a log line and binds A to the new room's
    // item.
    ASSERT_TRUE(loadInto(partial, bytes, cItemRefReader(*room)));
    ASSERT_EQ(partial.GetCount(), 1u);
    EXPECT_EQ(partial.GetEntries()[0].item, room->FindItem("A"));
    EXPECT_TRUE(logged("fading item no longer exists"));
    // Stepping after the partial load runs over the one entry left.
    partial.Update(0.1f);

    // A count the record cannot hold ends it and changes nothing.
    std::vector<uint8_t> cut = Bytes().f32(3.0f).u8(1).u32(1000).str("A").str(kRoom).v;
    // A count of 1000 with one entry's bytes fails the load, and copy keeps its previous entries:
    // nothing is applied unless the whole record reads.
    EXPECT_FALSE(loadInto(copy, cut, refs()));
    EXPECT_EQ(saved(copy), bytes);
    EXPECT_TRUE(logged("cItemFader::Load(). Record cut short"));
}

TEST_F(RoomHelpersTest, ScrollerWrapsBothWaysAndApproachesItsTarget) {
    buildRoom();
    struct Row {
        float position, speed, dt, expected;
    };
    // position + speed * dt wraps into [0, 100): 10 - 30 = -20 becomes 80, 50 + 1050 = 1100
    // becomes 0, and 0 - 250 = -250 becomes 50.
    const Row rows[] = {
        {120.0f, 10.0f, 1.0f, 30.0f},     // 130 on a 100-wide belt
        {10.0f, -30.0f, 1.0f, 80.0f},     // run backwards past 0
        {50.0f, 1050.0f, 1.0f, 0.0f},     // more than a lap in one frame
        {99.0f, 1.0f, 1.0f, 0.0f},        // the width itself is 0
        {0.0f, -250.0f, 1.0f, 50.0f},
    };
    for (const Row& r : rows) {
        cItemScroller s;
        s.Init(false, r.speed, &item("BELT"), 0.0f);
        s.SetPosition(r.position);
        s.Update(r.dt);
        EXPECT_NEAR(s.GetPosition(), r.expected, 1e-3) << r.position << " " << r.speed;
        EXPECT_GE(s.GetPosition(), 0.0f);
        EXPECT_LT(s.GetPosition(), 100.0f);
    }
    // The speed passes the target by less than one step and comes back.
    cItemScroller s;
    // The speed moves toward the target by 4 each second: 10 to 14, then 18, which passes 15 by 3
    // (less than one step), then back to 14.
    s.Init(true, 10.0f, &item("BELT"), 4.0f);
    s.SetTarget(15.0f);
    std::vector<float> speeds;
    for (int i = 0; i < 3; ++i) {
        s.Update(1.0f);
        speeds.push_back(s.GetSpeed());
    }
    EXPECT_EQ(speeds, (std::vector<float>{14.0f, 18.0f, 14.0f}));
    // The offset is the belt's width of 100 minus the position.
    EXPECT_FLOAT_EQ(s.GetOffset(), 100.0f - s.GetPosition());

    // Without an owner nothing moves.
    cItemScroller idle;
    idle.Init(false, 10.0f, nullptr, 1.0f);
    // With no owner there is no width to wrap at and no movement.
    idle.Update(1.0f);
    EXPECT_EQ(idle.GetPosition(), 0.0f);

    const std::vector<uint8_t> bytes = saved(s);
    cItemScroller copy;
    // The loaded scroller finds BELT again through the reference, keeps the mirrored flag and
    // saves the same bytes.
    ASSERT_TRUE(loadInto(copy, bytes, refs()));
    EXPECT_EQ(copy.GetOwner(), &item("BELT"));
    EXPECT_TRUE(copy.IsMirrored());
    EXPECT_EQ(saved(copy), bytes);
}

TEST_F(RoomHelpersTest, ScrollerDrawsTheOwnersPictureWrapped) {
    buildRoom();
    addPicture("BELT", box(50, 10, 0, 0, 50, 10));
    cItemScroller s;
    s.Init(false, 0.0f, &item("BELT"), 0.0f);
    s.SetPosition(30.0f);
    rec->calls.clear();
    // Every draw call must carry the color passed in, recorded as "80ffffff".
    s.Draw(hub.get(), kRoom, 0x80FFFFFFu);
    const std::vector<std::string> strip = draws();
    ASSERT_FALSE(strip.empty());
    for (const std::string& line : strip) EXPECT_NE(line.find("80ffffff"), std::string::npos) << line;
    rec->calls.clear();
    s.DrawStrip(hub.get(), kRoom, 0x80FFFFFFu);
    // For this scroller, DrawStrip issues exactly the same calls as Draw.
    EXPECT_EQ(draws(), strip);
    rec->calls.clear();
    cItemScroller other;
    other.Init(false, 0.0f, &item("A"), 0.0f);  // no picture named A: one line, not one a frame
    log.clear();
    // Three frames with no picture for A draw nothing and log once, naming the item.
    for (int f = 0; f < 3; ++f) other.Draw(hub.get(), kRoom, 0xFFFFFFFFu);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(logged("'A'")) << log;
}

TEST_F(RoomHelpersTest, LabelsAgeGrowAndGo) {
    addSignsFont();
    cTextLabels labels;
    // The last argument sets how the label ages: as the checks below show, "1" is gone at 1 s,
    // "10" grows and is gone at 2 s, and "0" stays.
    labels.Add("signs", u"1", 0, 0, 1);
    labels.Add("signs", u"10", 0, 0, 0);
    labels.Add("signs", u"0", 0, 0, 7);
    labels.Add("nofont", u"11", 0, 0, 1);  // no such font: not added
    ASSERT_EQ(labels.GetLabels().size(), 3u);
    // A new label starts at alpha 1 and scale 1.
    EXPECT_EQ(labels.GetLabels()[2].alpha, 1.0f);
    EXPECT_EQ(labels.GetLabels()[2].scale, 1.0f);
    for (int i = 0; i < 3; ++i) labels.Update(0.25f);
    EXPECT_TRUE(labels.Has(u"1"));
    labels.Update(0.25f);  // 1 s: the fast label goes
    EXPECT_FALSE(labels.Has(u"1"));
    EXPECT_TRUE(labels.Has(u"10"));
    // The scale of "10" follows 1 + t / 2: 1.5 at 1 s, 1.875 at 1.75 s, and 2 when it goes at 2 s.
    EXPECT_FLOAT_EQ(labels.GetLabels()[0].scale, 1.5f);
    for (int i = 0; i < 3; ++i) labels.Update(0.25f);
    EXPECT_FLOAT_EQ(labels.GetLabels()[0].scale, 1.875f);
    labels.Update(0.25f);  // 2 s: the slow one goes at scale 2
    EXPECT_FALSE(labels.Has(u"10"));
    ASSERT_EQ(labels.GetLabels().size(), 1u);  // the still label stays
    EXPECT_EQ(labels.GetLabels()[0].alpha, 1.0f);
    // Has matches the whole text, so "00" and "" match nothing.
    EXPECT_FALSE(labels.Has(u"00"));
    EXPECT_FALSE(labels.Has(u""));
    labels.Clear();
    EXPECT_TRUE(labels.GetLabels().empty());
}

TEST_F(RoomHelpersTest, LabelTextIsDrawnAsItIs) {
    addSignsFont();
    cTextLabels labels;
    labels.Add("signs", u"100%", 10, 20, 1);
    labels.Add("signs", u"%s%n%d", 10, 40, 5);
    labels.Update(0.5f);
    EXPECT_TRUE(labels.Has(u"100%"));
    // Has needs the exact text: "100" does not match "100%".
    EXPECT_FALSE(labels.Has(u"100"));
    rec->calls.clear();
    labels.Draw();
    const std::vector<std::string> lines = draws();
    // 7 = 4 draws for "100%" plus the three '%' of the second label, so the '%' sequences are
    // drawn as characters, not used as a format.
    ASSERT_EQ(lines.size(), 4u + 3u);  // the second label: its three '%' only
    // After 0.5 s the first label's draws carry alpha 0x80, half faded.
    for (int i = 0; i < 4; ++i) EXPECT_NE(lines[i].find("80ffffff"), std::string::npos) << lines[i];
}

TEST_F(RoomHelpersTest, LabelWhoseFontIsGoneAgesUndrawn) {
    addSignsFont();
    cTextLabels labels;
    labels.Add("signs", u"10", 5, 6, 0, 4);
    const std::vector<uint8_t> bytes = saved(labels);
    // A label record: the count, the font by name, the text as 16-bit units ending in 0, then 4,
    // the position 5 and 6, 0, and alpha and scale, both 1.
    const std::vector<uint8_t> expected = Bytes().u32(1).str("signs").u16(u'1').u16(u'0').u16(0).u32(4).f32(5).f32(6).u32(0).f32(1).f32(1).v;
    EXPECT_EQ(bytes, expected);

    // The font "gone" does not exist, so the label loads with a null font instead of failing the
    // record.
    std::vector<uint8_t> gone = Bytes().u32(1).str("gone").u16(u'1').u16(0).u32(0).f32(5).f32(6).u32(1).f32(1).f32(1).v;
    cTextLabels loaded;
    // The load replaces the labels that were there before.
    loaded.Add("signs", u"0", 0, 0, 1);  // emptied by the load
    ASSERT_TRUE(loadInto(loaded, gone, refs()));
    ASSERT_EQ(loaded.GetLabels().size(), 1u);
    EXPECT_EQ(loaded.GetLabels()[0].font, nullptr);
    rec->calls.clear();
    loaded.Draw();
    // A label without a font draws nothing but still ages: alpha 0.5 after 0.5 s, gone after 1 s.
    EXPECT_TRUE(draws().empty());
    loaded.Update(0.5f);
    EXPECT_FLOAT_EQ(loaded.GetLabels()[0].alpha, 0.5f);
    // Saving it gives a record as long as the one loaded, so nothing is dropped from it.
    EXPECT_EQ(saved(loaded).size(), gone.size());
    loaded.Update(0.5f);
    EXPECT_TRUE(loaded.GetLabels().empty());

    cTextLabels round;
    ASSERT_TRUE(loadInto(round, bytes, refs()));
    // With an existing font the label resolves it again and round-trips byte for byte.
    EXPECT_NE(round.GetLabels()[0].font, nullptr);
    EXPECT_EQ(saved(round), bytes);
}

TEST_F(RoomHelpersTest, ItemListAndMapRecords) {
    buildRoom();
    CSpyItem* a = &item("A");
    CSpyItem* b = &item("B");
    aPayloadWriter out;
    // A null entry is written as two empty strings in place of the name and the room.
    itemrefs::WriteItemList(out, std::vector<CSpyItem*>{a, nullptr, b});
    // Maps are written in key order, "a" before "k1" and "x" before "y", as std::map iterates.
    itemrefs::WriteNameMap(out, {{"k1", "v1"}, {"a", ""}});
    itemrefs::WriteItemMap(out, {{"y", nullptr}, {"x", b}});
    const std::vector<uint8_t> bytes(out.data(), out.data() + out.position());
    const std::vector<uint8_t> expected = Bytes()
                                              .u32(3)
                                              .str("A")
                                              .str(kRoom)
                                              .str("")
                                              .str("")
                                              .str("B")
                                              .str(kRoom)
                                              .u32(2)
                                              .str("a")
                                              .str("")
                                              .str("k1")
                                              .str("v1")
                                              .u32(2)
                                              .str("x")
                                              .str("B")
                                              .str(kRoom)
                                              .str("y")
                                              .str("")
                                              .str("")
                                              .v;
    EXPECT_EQ(bytes, expected);

    const cItemRefReader reader = refs();
    aPayloadReader in(bytes.data(), bytes.size());
    // list and names start non-empty, so reading must replace their contents, not append to them.
    std::vector<CSpyItem*> list{b};
    std::map<std::string, std::string> names{{"old", "x"}};
    std::map<std::string, CSpyItem*> map;
    reader.ReadItemList(in, list);
    reader.ReadNameMap(in, names);
    reader.ReadItemMap(in, map);
    EXPECT_TRUE(in.ok() && in.atEnd());
    EXPECT_EQ(list, (std::vector<CSpyItem*>{a, nullptr, b}));
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"a", ""}, {"k1", "v1"}}));
    EXPECT_EQ(map, (std::map<std::string, CSpyItem*>{{"x", b}, {"y", nullptr}}));

    // A reference to an item the room does not have reads as null; a count the data cannot hold
    // empties the container and ends the record.
    const std::vector<uint8_t> other = Bytes().u32(1).str("GHOST").str(kRoom).u32(500).str("A").v;
    aPayloadReader in2(other.data(), other.size());
    reader.ReadItemList(in2, list);
    // GHOST resolves to null, and the list keeps its length of one.
    EXPECT_EQ(list, (std::vector<CSpyItem*>{nullptr}));
    reader.ReadItemList(in2, list);
    // The impossible count empties the list, fails the reader and writes a log line.
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(in2.ok());
    EXPECT_TRUE(logged("ReadItemList(). Record cut short"));
}
