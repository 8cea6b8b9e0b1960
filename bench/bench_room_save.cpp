// Saving and restoring a room of 200 items over image objects (the objects', the items' and the
// room's records, the room in play: a hint running, hinted names, two picks pending) through the
// save system in memory, against a tree of as many plain entities whose records hold the same
// number of bytes, written and read field by field with the payload cursors (per entry a name, then
// reals and flags). Saving and loading are compared separately, for the whole tree and for the
// room's own record alone.
#include <benchmark/benchmark.h>

#include "Rooms/Base/CRoomBase.h"
#include "bench_blocks.h"
#include "bench_room_fixture.h"
#include "bench_scene_world.h"
#include "util/a_save_load.h"

using namespace benchworld;

namespace {

// 200 items, used for the room's texts and as the entry count of the per-item plain records.
constexpr int kItems = 200;

class BenchRoom : public benchroom::MemoryRoom {
public:
    // In play: a hint running, hinted names, two picks pending.
    void Build(const benchroom::RoomTexts& texts) {
        BuildItems(texts);
        // Items are taken by index from the built manager, so Build needs at least 41 items; with
        // 200 it has them.
        m_activeHints[m_items.GetItemAt(40)] = 1.0f;
        m_hintedNames = {"I40", "I41", "I42"};
        m_pendingPicks.push_back(PendingPick{m_items.GetItemAt(7), 0.5f});
        m_pendingPicks.push_back(PendingPick{m_items.GetItemAt(8), 1.5f});
        m_solveCount = 1;
    }
};

// A plain record: entries of a name, reals and flags, sized to a given number of bytes.
class Plain : public SaveLoadEntity {
public:
    // Each entry is written as its name, then every real, then every flag. The constructor counts
    // a real as 4 bytes, a flag as 1 and the name as its length plus 1.
    struct Entry {
        std::string name;
        std::vector<float> reals;
        std::vector<uint8_t> flags;
    };
    // The bytes are spread over the entries, each taking an equal share of what is left. With
    // 10,004 bytes and 200 entries, 10,000 are shared. Entry I0 gets 50, its body 50 - 2 - 1 = 47
    // makes 9 reals and 47 - 36 = 11 flags, and 9,950 bytes remain.
    Plain(std::string name, std::size_t bytes, int entries, Plain* child) : SaveLoadEntity(std::move(name)), m_child(child) {
        // 4 bytes are set aside for the entry count, which is written first.
        std::size_t left = bytes > 4 ? bytes - 4 : 0;
        for (int i = 0; i < entries; ++i) {
            Entry e;
            e.name = std::to_string(i);
            // The names run I0, I1, and so on.
            e.name.insert(e.name.begin(), 'I');
            const std::size_t share = left / static_cast<std::size_t>(entries - i);
            const std::size_t body = share > e.name.size() + 1 ? share - e.name.size() - 1 : 0;
            // A fifth of the body goes to reals at 4 bytes each and the rest to flags, so an entry
            // fills its share exactly whenever the share exceeds the name plus one.
            e.reals.assign(body / 5, 0.5f);
            e.flags.assign(body - e.reals.size() * 4, 1);
            // The remainder is recomputed from what was used, so rounding in one entry carries
            // into the shares of the rest.
            left -= e.name.size() + 1 + e.reals.size() * 4 + e.flags.size();
            m_entries.push_back(std::move(e));
        }
    }
    aPayloadWriter& SaveSelf(SaveLoadSystem&, aPayloadWriter& out) override {
        out.writeCount(m_entries.size());
        for (const Entry& e : m_entries) {
            out.writeString(e.name);
            for (float r : e.reals) out.writeFloat(r);
            for (uint8_t f : e.flags) out.writeFlag(f != 0);
        }
        return out;
    }
    aPayloadReader& LoadSelf(SaveLoadSystem&, aPayloadReader& in) override {
        // A count that differs from the number of built entries fails the reader and leaves every
        // entry untouched.
        const uint32_t n = in.readCount(1);
        if (n != m_entries.size()) {
            in.fail();
            return in;
        }
        // Entries are overwritten in place; the reals and flags keep the lengths they were built
        // with.
        for (Entry& e : m_entries) {
            e.name = in.readString();
            for (float& r : e.reals) r = in.readFloat();
            for (uint8_t& f : e.flags) f = in.readFlag() ? 1 : 0;
        }
        return in;
    }
    void SaveChildren(SaveLoadSystem& system) override {
        // Each plain record saves at most one child, so the tree is a chain: room, then items,
        // then objects.
        if (m_child != nullptr) system.SaveEntity(m_child);
    }
    void LoadChildren(SaveLoadSystem& system) override {
        if (m_child != nullptr) system.LoadEntity(m_child);
    }

private:
    std::vector<Entry> m_entries;
    Plain* m_child;
};

// The size of one entity's own record, without its children: SaveSelf into a fresh writer, then
// the writer's position.
std::size_t recordSize(SaveLoadEntity& entity) {
    SaveLoadSystem system;
    aPayloadWriter out;
    entity.SaveSelf(system, out);
    return out.position();
}

struct World {
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    Folder folder;
    std::unique_ptr<CResManager> hub;
    BenchRoom room;
    // objects, items and top form the chain compared with the whole room. roomOnly mirrors only
    // the room's own record and has no child.
    std::unique_ptr<Plain> objects, items, top, roomOnly;
    // Whole save images, made once, that the load benchmarks restore from.
    std::vector<uint8_t> roomImage, plainImage;
    std::vector<uint8_t> roomRecord, plainRecord;  // the room's own record and its plain twin

    World() {
        server = std::make_unique<aGraphServer>(1024, 768, false, true, "bench", 0, false, false);
        hub = std::make_unique<CResManager>();
        loadPictures(*hub, folder, 20, 0, 0);
        // Each item's extra text is UserData = note<i>, e.g. UserData = note7 for item 7.
        room.Build(benchroom::makeRoomTexts(kItems, 20, 2027,
                                            [](int i) { return "UserData = note" + std::to_string(i) + "\n"; }));
        // Each plain record is sized after Build, so the in-play state is counted. Objects and
        // items take their sizes from the object manager and the item manager, with 200 entries
        // each; the room's record has a single entry.
        objects = std::make_unique<Plain>("objects", recordSize(room.GetItemManager().GetObjManager()), kItems, nullptr);
        items = std::make_unique<Plain>("items", recordSize(room.GetItemManager()), kItems, objects.get());
        top = std::make_unique<Plain>("room", recordSize(room), 1, items.get());
        roomOnly = std::make_unique<Plain>("room", recordSize(room), 1, nullptr);
        // The images and the records are taken once, after every entity exists.
        roomImage = save(room);
        plainImage = save(*top);
        roomRecord = payload(room);
        plainRecord = payload(*roomOnly);
    }
    // A whole save into memory: BeginSave, one SaveEntity covering the entity and whatever its
    // SaveChildren adds, then End into a byte vector.
    static std::vector<uint8_t> save(SaveLoadEntity& entity) {
        SaveLoadSystem system;
        system.BeginSave("bench.sav", 1);
        system.SaveEntity(&entity);
        std::vector<uint8_t> image;
        system.End(image);
        return image;
    }
    static std::vector<uint8_t> payload(SaveLoadEntity& entity) {
        SaveLoadSystem system;
        aPayloadWriter out;
        entity.SaveSelf(system, out);
        return std::vector<uint8_t>(out.data(), out.data() + out.position());
    }
    // Reads one record with no saved image around it; success is the reader's state after
    // LoadSelf.
    static bool loadPayload(SaveLoadEntity& entity, const std::vector<uint8_t>& bytes) {
        SaveLoadSystem system;
        aPayloadReader in(bytes.data(), bytes.size());
        entity.LoadSelf(system, in);
        return in.ok();
    }
    // Restores from a memory image; the result is LoadEntity's, and End runs either way.
    static bool load(SaveLoadEntity& entity, const std::vector<uint8_t>& image) {
        SaveLoadSystem system;
        system.BeginLoad(image.data(), image.size(), 1, "bench.sav");
        const bool ok = system.LoadEntity(&entity);
        system.End();
        return ok;
    }
};

World& world() {
    static World w;
    return w;
}

using benchblocks::timeEach;

void RoomSave(benchmark::State& state) {
    World& w = world();
    // timeEach times one whole save per pass; DoNotOptimize on the image size keeps the work.
    timeEach(state, [&] { benchmark::DoNotOptimize(World::save(w.room).size()); });
}
void PlainSave(benchmark::State& state) {
    World& w = world();
    timeEach(state, [&] { benchmark::DoNotOptimize(World::save(*w.top).size()); });
}
void RoomLoad(benchmark::State& state) {
    World& w = world();
    // Loading over the room restores the state it was saved with, so every pass reads the same
    // data.
    timeEach(state, [&] { benchmark::DoNotOptimize(World::load(w.room, w.roomImage)); });
}
void PlainLoad(benchmark::State& state) {
    World& w = world();
    timeEach(state, [&] { benchmark::DoNotOptimize(World::load(*w.top, w.plainImage)); });
}

// The room's own record alone, written and read without the save system.
void RoomRecordSave(benchmark::State& state) {
    World& w = world();
    // Only SaveSelf runs into a fresh writer; the children and the save system's image are left
    // out.
    timeEach(state, [&] { benchmark::DoNotOptimize(World::payload(w.room).size()); });
}
void PlainRecordSave(benchmark::State& state) {
    World& w = world();
    timeEach(state, [&] { benchmark::DoNotOptimize(World::payload(*w.roomOnly).size()); });
}
void RoomRecordLoad(benchmark::State& state) {
    World& w = world();
    // Reads the room's own record back into the room itself, returning whether the reader stayed
    // ok.
    timeEach(state, [&] { benchmark::DoNotOptimize(World::loadPayload(w.room, w.roomRecord)); });
}
void PlainRecordLoad(benchmark::State& state) {
    World& w = world();
    timeEach(state, [&] { benchmark::DoNotOptimize(World::loadPayload(*w.roomOnly, w.plainRecord)); });
}

}  // namespace

int main(int argc, char** argv) {
    std::string log;
    log_setCapture(&log);
    World& w = world();
    // Printed before timing, so the sizes of the two whole images can be set side by side.
    std::printf("images: room %zu bytes, plain %zu bytes\n", w.roomImage.size(), w.plainImage.size());
    // Four pairs, each with the plain side first: the whole save, the whole load, the room's
    // record written, and the room's record read.
    const int result = benchblocks::run(argc, argv,
                                        {{"room_save_200_items", PlainSave, RoomSave, 1.5},
                                         {"room_load_200_items", PlainLoad, RoomLoad, 1.5},
                                         {"room_record_save", PlainRecordSave, RoomRecordSave, 1.5},
                                         {"room_record_load", PlainRecordLoad, RoomRecordLoad, 1.5}});
    // Capture ends before the local string it writes into is destroyed.
    log_setCapture(nullptr);
    return result;
}
