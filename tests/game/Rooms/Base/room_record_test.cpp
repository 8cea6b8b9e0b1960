// The room's save record: its bytes, a round trip through the save system, missing items, stable
// bytes and damaged records.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "../helper_room.h"
#include "../room_open_fixture.h"

namespace roomtest {
namespace {

class RoomRecordTest : public OpenRoomTest {
protected:
    // The hall in the middle of play: a cursor item and cursor image of the study, a hotspot, an
    // entry item, two running hints, hinted names, two pending picks, a solve count and LAMP handed
    // over (state 8).
    void stir(OpenRoom& hall, OpenRoom& study) {
        hall.m_state = ROOM_PICKED;
        hall.m_propertys.canSolve = true;
        hall.m_propertys.hintsTip = false;
        hall.SetPos(aVector2{12.5f, -4.0f});
        hall.SetAlpha(0.75f);
        hall.m_systemCursorInView = false;
        hall.m_cursorItem = &itemOf(study, "PEN");
        hall.m_cursorImage = &itemOf(study, "PEN");
        hall.m_cursorHotspot = std::make_shared<aVector2>(aVector2{3.0f, -2.5f});
        hall.m_entryItem = &itemOf(hall, "BOX");
        hall.m_activeHints[&itemOf(hall, "BOX")] = 1.5f;
        hall.m_activeHints[&itemOf(hall, "CUP")] = 0.25f;
        hall.m_hintedNames = {"CUP", "BOX", "PEN"};
        hall.m_pendingPicks = {{&itemOf(hall, "CUP"), 0.5f}, {&itemOf(hall, "BOX"), 1.75f}};
        hall.m_solveCount = 2;
        hall.m_pickedItem = &itemOf(hall, "LAMP");
    }
    // Both rooms made again from their files.
    void freshRooms() {
        rooms.ClearRooms();
        openRoom();
        openRoom("study");
    }
    OpenRoom& room(const std::string& name = kRoom) { return static_cast<OpenRoom&>(*rooms.GetRooms().at(name)); }
    // The hall as a room that owns one of each helper, loaded and initialised like openRoom's rooms,
    // with the font "signs" ('0', '1' and '%') for its labels.
    HelperRoom& openHelperRoom() {
        writeBytes(root + "fonts/signs.png", fixtures::pngRGBA(box(24, 8, 0, 0, 24, 8)));
        writeText(root + "fonts/signs.ini",
                  "[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = signs.png\nCharSpacing = 0\n[Charlist]\n"
                  "30 = 0 0 8 8 0 0\n31 = 8 0 8 8 0 0\n25 = 16 0 8 8 0 0\n");
        file_forgetDiskCache();
        gui->load("fontlist\n{\n  signs gamedata:fonts/signs.ini\n}\n", "signs.agui");
        auto hall = std::make_shared<HelperRoom>();
        hall->AttachToManager(&rooms, &personages, &ui);
        rooms.GetRooms()[kRoom] = hall;
        load(*hall);
        loadAll();
        hall->AfterLoadInit(nullptr, nullptr);
        hall->GetItemManager().Reset();
        hall->m_state = ROOM_IDLE;
        return *hall;
    }
};

TEST_F(RoomRecordTest, FreshRoomBytes) {
    OpenRoom& hall = openRoom();
    Bytes expected;
    expected.u8(1).u8(1).u8(0).u8(1);  // hints tip, inventory, can solve, signs
    expected.u32(ROOM_IDLE);
    expected.f32(0).f32(0).f32(1).f32(1).f32(1);
    expected.u16(0).u16(0).u16(64).u16(48);
    expected.u8(1).u8(1);
    expected.u8(0).u8(0).u8(0).u8(0);  // cursor item and image: two empty strings each
    expected.u8(0);                    // no hotspot, no floats
    expected.u8(0).u8(0);              // entry item
    expected.u32(0).u32(0).u32(0);     // hints, hinted names, pending picks
    expected.u32(0);                   // solve count
    expected.u8(0);                    // no picked item
    EXPECT_EQ(save(hall), expected.v);
}

TEST_F(RoomRecordTest, ItemReferenceIsItemNameThenRoomName) {
    OpenRoom& hall = openRoom();
    OpenRoom& study = openRoom("study");
    aPayloadWriter out;
    CRoomBase::SaveItemRef(out, &itemOf(study, "PEN"));
    CRoomBase::SaveItemRef(out, nullptr);
    out.writeString("PEN");
    out.writeString("cellar");
    out.writeString("INK");
    out.writeString("study");
    const std::vector<uint8_t> bytes(out.data(), out.data() + out.position());
    EXPECT_EQ(bytes, Bytes().str("PEN").str("study").str("").str("").str("PEN").str("cellar").str("INK").str("study").v);
    aPayloadReader in(bytes.data(), bytes.size());
    CSpyItem* items[4] = {};
    for (CSpyItem*& item : items) hall.LoadItemRef(in, item);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(items[0], &itemOf(study, "PEN"));
    EXPECT_EQ(items[1], nullptr);
    EXPECT_EQ(items[2], nullptr);
    EXPECT_EQ(items[3], nullptr);
}

TEST_F(RoomRecordTest, RoundTripThroughTheSaveSystem) {
    stir(openRoom(), openRoom("study"));
    const std::vector<uint8_t> before = save(room());
    const std::vector<uint8_t> image = saveGame();

    freshRooms();
    ASSERT_TRUE(loadGame(image)) << log;
    OpenRoom& hall = room();
    OpenRoom& study = room("study");
    EXPECT_EQ(save(hall), before);
    EXPECT_EQ(hall.GetState(), ROOM_PICKED);
    EXPECT_EQ(hall.GetPickedItem(), &itemOf(hall, "LAMP"));
    EXPECT_TRUE(hall.GetPropertys().canSolve);
    EXPECT_FALSE(hall.GetPropertys().hintsTip);
    EXPECT_EQ(hall.GetPos().x, 12.5f);
    EXPECT_EQ(hall.GetViewRect(), (aRect{12, -4, 64, 48}));
    EXPECT_EQ(hall.m_alpha, 0.75f);
    EXPECT_FALSE(hall.m_systemCursorInView);
    EXPECT_EQ(hall.GetCursorItem(), &itemOf(study, "PEN"));
    EXPECT_EQ(hall.m_cursorImage, &itemOf(study, "PEN"));
    ASSERT_NE(hall.m_cursorHotspot, nullptr);
    EXPECT_EQ(hall.m_cursorHotspot->y, -2.5f);
    EXPECT_EQ(hall.m_entryItem, &itemOf(hall, "BOX"));
    EXPECT_EQ(hall.m_activeHints, (std::map<CSpyItem*, float>{{&itemOf(hall, "BOX"), 1.5f}, {&itemOf(hall, "CUP"), 0.25f}}));
    EXPECT_EQ(hall.m_hintedNames, (std::set<std::string>{"BOX", "CUP", "PEN"}));
    ASSERT_EQ(hall.m_pendingPicks.size(), 2u);
    EXPECT_EQ(hall.m_pendingPicks.back().item, &itemOf(hall, "BOX"));
    EXPECT_EQ(hall.m_pendingPicks.back().timer, 1.75f);
    EXPECT_EQ(hall.m_solveCount, 2);

    // The item being picked comes back in state 7 as well; in the other states there is none.
    for (int32_t state : {ROOM_PICKING, ROOM_ACTIVE}) {
        stir(room(), room("study"));
        room().m_state = state;
        const std::vector<uint8_t> record = save(room());
        freshRooms();
        ASSERT_TRUE(loadRecord(room(), record));
        EXPECT_EQ(room().m_pickedItem, state == ROOM_PICKING ? &itemOf(room(), "LAMP") : nullptr) << state;
        EXPECT_EQ(room().GetPickedItem(), nullptr) << state;
    }

    if (const char* folder = std::getenv("ZENTHA_RECORD_SEEDS")) {
        writeBytes(std::string(folder) + "/fresh", save(room("study")));
        writeBytes(std::string(folder) + "/stirred", before);
    }
}

// A room built on the helpers writes their records after its own and reads them back, item
// references of other rooms included; damaged helper records end the record where they go wrong.
TEST_F(RoomRecordTest, HelperRecordsFollowTheRoomsOwn) {
    HelperRoom& hall = openHelperRoom();
    OpenRoom& study = openRoom("study");
    CSpyItem* cup = hall.GetItem("CUP");
    CSpyItem* lamp = hall.GetItem("LAMP");
    CSpyItem* box = hall.GetItem("BOX");
    CSpyItem* pen = &itemOf(study, "PEN");
    hall.SetPos(aVector2{12.5f, -4.0f});
    hall.fader.StartFade(pen, 1, 2.0f);
    hall.fader.StartFade(cup, 1, 4.0f);
    hall.scroller.Init(false, 30.0f, box, 5.0f);
    hall.scroller.SetTarget(60.0f);
    hall.labels.Add("signs", u"10%", 5.0f, 6.0f, 1);
    hall.list = {cup, nullptr, pen};
    hall.names = {{"b", "2"}, {"a", "1"}};
    hall.map = {{"k", lamp}, {"n", nullptr}};
    hall.boxes.SetCurrent(lamp);
    hall.pairs.m_inventoryToScreen = {{"INV_CUP", "CUP"}};
    hall.pairs.m_screenToInventory = {{"CUP", "INV_CUP"}};
    hall.pairs.m_screenItems = {{"CUP", cup}};
    hall.pairs.m_inventoryItems = {{"INV_CUP", nullptr}};
    hall.painter.Paint(3, 4, 0.3f);
    hall.group.AddItem(cup);
    hall.group.AddItem(lamp);
    hall.pulse.AddItem(box);
    hall.pulse.SetPulse(1.0f, 1.0f, 1.2f, 1.0f);
    hall.pulse.Start();
    hall.runner.Start();
    hall.UpdateHelpers(0.25f);
    hall.boxes.GetBoxes().front().SetText("01");
    const std::vector<uint8_t> record = save(hall);
    const int32_t runnerAt = hall.runner.GetCurrent();

    rooms.ClearRooms();
    HelperRoom& again = openHelperRoom();
    OpenRoom& otherStudy = openRoom("study");
    ASSERT_TRUE(loadRecord(again, record)) << log;
    EXPECT_EQ(save(again), record);
    pen = &itemOf(otherStudy, "PEN");
    ASSERT_EQ(again.fader.GetCount(), 2u);
    EXPECT_EQ(again.fader.GetEntries()[0].item, pen);
    EXPECT_EQ(again.list, (std::vector<CSpyItem*>{again.GetItem("CUP"), nullptr, pen}));
    EXPECT_EQ(again.scroller.GetOwner(), again.GetItem("BOX"));
    ASSERT_EQ(again.labels.GetLabels().size(), 1u);
    EXPECT_NE(again.labels.GetLabels()[0].font, nullptr);
    ASSERT_NE(again.boxes.GetCurrent(), nullptr);
    EXPECT_EQ(again.boxes.GetCurrent()->GetItem(), again.GetItem("LAMP"));
    EXPECT_EQ(again.boxes.GetBoxes().front().GetText(), "01");
    EXPECT_EQ(again.runner.GetCurrent(), runnerAt);

    // Where the painter's and the runner's records start: the runner's is the last four bytes.
    const auto size = [](const auto& helper) {
        aPayloadWriter out;
        helper.Save(out);
        return static_cast<std::ptrdiff_t>(out.position());
    };
    const auto runnerPart = record.end() - 4;
    const auto painterPart = runnerPart - size(again.pulse) - size(again.group) - size(again.painter);
    constexpr std::ptrdiff_t kPainterHead = 37;  // the fields before the layer's alpha bytes
    ASSERT_EQ(size(again.painter), kPainterHead + 16 * 16);

    // A layer of negative width: no alpha bytes follow it, and the records after it still line up.
    std::vector<uint8_t> negative(record.begin(), painterPart + kPainterHead);
    negative.insert(negative.end(), painterPart + kPainterHead + 16 * 16, record.end());
    negative[static_cast<std::size_t>(painterPart - record.begin()) + 20] = 0xF0;
    negative[static_cast<std::size_t>(painterPart - record.begin()) + 21] = 0xFF;
    // An entry number the runner does not have.
    std::vector<uint8_t> badRunner(record.begin(), runnerPart);
    Bytes nine;
    nine.u32(9);
    badRunner.insert(badRunner.end(), nine.v.begin(), nine.v.end());
    // A stroke point at the end of the 32-bit range and the largest brush: held to the pictures.
    std::vector<uint8_t> farStroke = record;
    const std::size_t painterAt = static_cast<std::size_t>(painterPart - record.begin());
    for (std::size_t i : {0, 1, 2, 12, 13, 14, 15}) farStroke[painterAt + i] = 0xFF;
    farStroke[painterAt + 3] = 0x7F;
    // Cut inside the painter's alpha bytes.
    const std::vector<uint8_t> cut(record.begin(), painterPart + kPainterHead + 100);

    struct Case {
        const char* name;
        const std::vector<uint8_t>& bytes;
        bool loads;
        int32_t runner;
    };
    const Case cases[] = {
        {"helpers-negative-layer", negative, true, runnerAt},
        {"helpers-bad-runner", badRunner, true, 0},
        {"helpers-cut", cut, false, runnerAt},
        {"helpers-far-stroke", farStroke, true, runnerAt},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(loadRecord(again, record));
        EXPECT_EQ(loadRecord(again, c.bytes), c.loads) << c.name;
        EXPECT_EQ(again.runner.GetCurrent(), c.runner) << c.name;
        EXPECT_EQ(again.list.size(), 3u) << c.name;
        const aPointL stroke = again.painter.GetStrokePoint();
        again.painter.Paint(stroke.x, stroke.y, 0.3f);
    }

    if (const char* folder = std::getenv("ZENTHA_RECORD_SEEDS")) {
        writeBytes(std::string(folder) + "/helpers", record);
        for (const Case& c : cases) writeBytes(std::string(folder) + "/" + c.name, c.bytes);
    }
}

TEST_F(RoomRecordTest, MissingItemDropsOnlyItsEntry) {
    OpenRoom& hall = openRoom();
    stir(hall, openRoom("study"));
    hall.m_activeHints[&itemOf(hall, "LAMP")] = 3.0f;
    hall.m_pendingPicks.push_front(CRoomBase::PendingPick{&itemOf(hall, "LAMP"), 0.1f});
    const std::vector<uint8_t> record = save(hall);
    // LAMP is gone from the hall's files, and the study is gone altogether.
    writeText(data + "items.ini", "[CUP]\nObject = cup\n[BOX]\nObject = box\n");
    writeText(lang + "objects.ini",
              "[cup]\nClass = image\nImage = cup\nX = 10\nY = 20\n[box]\nClass = object\nWidth = 200\nHeight = 100\n");
    file_forgetDiskCache();
    rooms.ClearRooms();
    OpenRoom& again = openRoom();
    log.clear();
    ASSERT_TRUE(loadRecord(again, record));
    EXPECT_TRUE(logged("LAMP")) << log;
    EXPECT_EQ(again.GetCursorItem(), nullptr);
    EXPECT_EQ(again.m_activeHints.size(), 2u);
    ASSERT_EQ(again.m_pendingPicks.size(), 2u);
    EXPECT_EQ(again.m_pendingPicks.front().item, &itemOf(again, "CUP"));
    EXPECT_EQ(again.m_pendingPicks.back().item, &itemOf(again, "BOX"));
    EXPECT_EQ(again.m_solveCount, 2);
    EXPECT_EQ(again.m_pickedItem, nullptr);
}

// A running hint is one of the room's own items: a record naming an item of another room drops that
// hint with a line and keeps the rest.
TEST_F(RoomRecordTest, RunningHintsNameOnlyTheRoomsOwnItems) {
    OpenRoom& hall = openRoom();
    openRoom("study");
    const std::vector<uint8_t> reset = save(hall);
    std::vector<uint8_t> record(reset.begin(), reset.end() - 17);
    Bytes hints;
    hints.u32(2).str("PEN").str("study").f32(1.0f).str("CUP").str(kRoom).f32(2.0f);
    record.insert(record.end(), hints.v.begin(), hints.v.end());
    record.insert(record.end(), reset.end() - 13, reset.end());
    log.clear();
    ASSERT_TRUE(loadRecord(hall, record)) << log;
    EXPECT_EQ(hall.m_activeHints, (std::map<CSpyItem*, float>{{&itemOf(hall, "CUP"), 2.0f}}));
    EXPECT_EQ(countLogged("CRoomBase::LoadSelf(). Room 'hall', hint of item 'PEN' of room 'study' dropped"), 1) << log;
}

// A load replaces the running hints, hinted names and pending picks the room holds, whether it holds
// more entries than the record or fewer; of an item named twice among the running hints the later
// time holds.
TEST_F(RoomRecordTest, LoadReplacesTheListsTheRoomHolds) {
    OpenRoom& hall = openRoom();
    const std::vector<uint8_t> reset = save(hall);
    const auto withHints = [&](const Bytes& hints) {
        std::vector<uint8_t> record(reset.begin(), reset.end() - 17);
        record.insert(record.end(), hints.v.begin(), hints.v.end());
        record.insert(record.end(), reset.end() - 13, reset.end());
        return record;
    };
    const std::vector<uint8_t> twice =
        withHints(Bytes().u32(2).str("CUP").str(kRoom).f32(1.0f).str("CUP").str(kRoom).f32(2.0f));
    const std::vector<uint8_t> once = withHints(Bytes().u32(1).str("CUP").str(kRoom).f32(2.0f));
    stir(hall, openRoom("study"));
    const std::vector<uint8_t> stirred = save(hall);

    for (const std::vector<uint8_t>* before : {&stirred, &reset, &twice}) {
        for (const std::vector<uint8_t>* record : {&stirred, &reset, &twice}) {
            ASSERT_TRUE(loadRecord(hall, *before));
            ASSERT_TRUE(loadRecord(hall, *record)) << log;
            EXPECT_EQ(save(hall), record == &twice ? once : *record);
        }
    }
}

// An initialised room takes the states a saved room can be in (reset and after); a record that
// would send it back before its items were made is damaged.
TEST_F(RoomRecordTest, InitialisedRoomTakesOnlyTheStatesOfPlay) {
    OpenRoom& hall = openRoom();
    const std::vector<uint8_t> reset = save(hall);
    for (int32_t state = -1; state <= 10; ++state) {
        std::vector<uint8_t> record = reset;
        const Bytes bits = Bytes().u32(static_cast<uint32_t>(state));
        std::copy(bits.v.begin(), bits.v.end(), record.begin() + 4);
        const bool loads = state >= ROOM_IDLE && state <= ROOM_ACTIVE;
        EXPECT_EQ(loadRecord(hall, record), loads) << state;
        EXPECT_EQ(hall.GetState(), loads ? state : ROOM_IDLE) << state;
        ASSERT_TRUE(loadRecord(hall, reset));
    }
}

// A count is believed only as far as its entries are read: a damaged list whose count is as large as
// the bytes left allow asks for little memory.
TEST_F(RoomRecordTest, ListsGrowOnlyAsTheirEntriesAreRead) {
    if (!alloc_counter::available()) GTEST_SKIP() << "needs the sanitizer allocator";
    OpenRoom& hall = openRoom();
    const std::vector<uint8_t> reset = save(hall);
    for (int list = 0; list < 3; ++list) {  // running hints, hinted names, pending picks
        std::vector<uint8_t> record(reset.begin(), reset.end() - 17);
        Bytes counts;
        for (int k = 0; k < 3; ++k) counts.u32(k == list ? 30000u : 0u);
        record.insert(record.end(), counts.v.begin(), counts.v.end());
        record.insert(record.end(), 200000, 0xFF);  // no string ever ends
        std::size_t bytes = 0;
        log.clear();  // the line about the damage goes into room already there
        {
            alloc_counter::Scope scope;
            EXPECT_FALSE(loadRecord(hall, record)) << list;
            bytes = scope.bytes();
        }
        EXPECT_LT(bytes, 100000u) << list;
    }
}

TEST_F(RoomRecordTest, RunningHintsAreWrittenInItemOrder) {
    OpenRoom& hall = openRoom();
    // The draw order no longer follows the order the items were made in (nor their addresses).
    hall.GetItemManager().MoveItemToTop("CUP");
    for (const char* name : {"CUP", "LAMP", "BOX"}) hall.m_activeHints[&itemOf(hall, name)] = 1.0f;
    const std::vector<uint8_t> record = save(hall);
    Bytes hints;
    hints.u32(3);
    for (const char* name : {"LAMP", "BOX", "CUP"}) hints.str(name).str(kRoom).f32(1.0f);
    EXPECT_NE(std::search(record.begin(), record.end(), hints.v.begin(), hints.v.end()), record.end());

    // Two games played alike save alike.
    const std::vector<uint8_t> first = saveGame();
    rooms.ClearRooms();
    OpenRoom& other = openRoom();
    other.GetItemManager().MoveItemToTop("CUP");
    for (const char* name : {"BOX", "CUP", "LAMP"}) other.m_activeHints[&itemOf(other, name)] = 1.0f;
    EXPECT_EQ(saveGame(), first);
}

TEST_F(RoomRecordTest, DamagedRecordsLeaveTheRoomAsReset) {
    stir(openRoom(), openRoom("study"));
    const std::vector<uint8_t> record = save(room());
    freshRooms();
    OpenRoom& hall = room();
    const std::vector<uint8_t> reset = save(hall);
    for (std::size_t cut = 0; cut < record.size(); ++cut) {
        const std::vector<uint8_t> part(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(loadRecord(hall, part)) << cut;
        ASSERT_EQ(save(hall), reset) << cut;
    }
    for (std::size_t at = 0; at < record.size(); ++at) {
        for (uint8_t mask : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> flipped = record;
            flipped[at] ^= mask;
            if (!loadRecord(hall, flipped)) {
                ASSERT_EQ(save(hall), reset) << at;
            }
            ASSERT_TRUE(loadRecord(hall, reset));
        }
    }
    // A count larger than the bytes left.
    std::vector<uint8_t> huge = reset;
    const std::size_t hintsAt = reset.size() - 17;
    huge[hintsAt + 3] = 0x7F;
    log.clear();
    EXPECT_FALSE(loadRecord(hall, huge));
    EXPECT_TRUE(logged("damaged record")) << log;
    EXPECT_EQ(save(hall), reset);
}

}  // namespace
}  // namespace roomtest
