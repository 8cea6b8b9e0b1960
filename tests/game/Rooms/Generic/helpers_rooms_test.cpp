// The helpers' records inside rooms: the room's list and map writers, and references read back
// through the rooms manager, across rooms.
#include "Rooms/Kit/cItemFader.h"
#include "../room_fixture.h"

using namespace roomtest;

namespace {

class HelpersInRoomsTest : public RoomTest {
protected:
    // Creates a room, attaches it to the fixture's managers and registers it under the name, so
    // rooms.GetItem(name, ...) finds its items. It then builds the items from the two in-memory
    // texts; the third text is passed in empty.
    CRoomBase& room(const std::string& name, const std::string& objects, const std::string& ext) {
        auto r = std::make_shared<CRoomBase>();
        r->AttachToManager(&rooms, &personages, &ui);
        rooms.GetRooms()[name] = r;
        aOptionsFile o, a, b;
        o.loadFromMemory(objects.data(), objects.size(), "objects.ini");
        b.loadFromMemory(ext.data(), ext.size(), "items_ext.ini");
        r->GetItemManager().CreateItems(&rooms, name, kDataFolder, o, a, b);
        return *r;
    }
};

}  // namespace

TEST_F(HelpersInRoomsTest, RoomRecordsReadBackThroughTheRoomsManager) {
    room("kitchen", plainObjects({"knife"}), "[KNIFE]\nObject = knife\n");
    room(kRoom, plainObjects({"cup"}), "[CUP]\nObject = cup\n");
    CSpyItem* knife = rooms.GetItem("kitchen", "KNIFE");
    CSpyItem* cup = rooms.GetItem(kRoom, "CUP");
    ASSERT_NE(knife, nullptr);
    ASSERT_NE(cup, nullptr);

    aPayloadWriter out;
    // Each list entry is written as its item name then its room name, and a null entry as two
    // empty strings. The list {cup, null, knife} therefore becomes count 3 followed by CUP/kRoom,
    // ""/"" and KNIFE/kitchen.
    CRoomBase::SaveItemList(out, {cup, nullptr, knife});
    // The name map comes out sorted by key, "a" before "b", whatever order it was given in.
    CRoomBase::SaveNameMap(out, {{"b", "2"}, {"a", "1"}});
    CRoomBase::SaveItemMap(out, {{"k", knife}, {"n", nullptr}});
    const std::vector<uint8_t> bytes(out.data(), out.data() + out.position());
    const std::vector<uint8_t> expected = Bytes()
                                              .u32(3)
                                              .str("CUP")
                                              .str(kRoom)
                                              .str("")
                                              .str("")
                                              .str("KNIFE")
                                              .str("kitchen")
                                              .u32(2)
                                              .str("a")
                                              .str("1")
                                              .str("b")
                                              .str("2")
                                              .u32(2)
                                              .str("k")
                                              .str("KNIFE")
                                              .str("kitchen")
                                              .str("n")
                                              .str("")
                                              .str("")
                                              .v;
    EXPECT_EQ(bytes, expected);

    // The reader turns each name pair back into an item through the rooms manager. The three reads
    // must come in the same order as the three writes, since the stream carries no section tags.
    const cItemRefReader reader(&rooms);
    aPayloadReader in(bytes.data(), bytes.size());
    std::vector<CSpyItem*> list;
    std::map<std::string, std::string> names;
    std::map<std::string, CSpyItem*> map;
    reader.ReadItemList(in, list);
    reader.ReadNameMap(in, names);
    reader.ReadItemMap(in, map);
    // atEnd shows the three reads used every byte the writers produced, with nothing left over.
    EXPECT_TRUE(in.ok() && in.atEnd());
    EXPECT_EQ(list, (std::vector<CSpyItem*>{cup, nullptr, knife}));
    EXPECT_EQ(names.at("b"), "2");
    EXPECT_EQ(map, (std::map<std::string, CSpyItem*>{{"k", knife}, {"n", nullptr}}));

    // A fade of an item of a room that is gone is dropped; the manager logs the missing room.
    cItemFader fader;
    fader.StartFade(knife, 1, 2.0f);
    fader.StartFade(cup, 1, 2.0f);
    aPayloadWriter faded;
    fader.Save(faded);
    // The kitchen room is removed only after the fades are saved, so on load the knife's saved
    // pair names a room that is gone.
    rooms.GetRooms().erase("kitchen");
    cItemFader loaded;
    aPayloadReader fin(faded.data(), faded.position());
    loaded.Load(fin, reader);
    EXPECT_TRUE(fin.ok());
    // Of the two saved fades only the cup's survives loading; the knife's is dropped.
    ASSERT_EQ(loaded.GetCount(), 1u);
    EXPECT_EQ(loaded.GetEntries()[0].item, cup);
    EXPECT_TRUE(logged("kitchen"));
}
