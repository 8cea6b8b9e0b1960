// Resolving item keys "room:item": CRoomsManager::GetItemByKey over 40 rooms of 50 items against a
// two-level std::map with std::string keys that splits each text at its first colon, as a user of
// the standard library would write it (short names, so the peer's copies of the parts stay in their
// strings' own storage). 100,000 seeded keys per block, every one present; the two
// sides take turns in blocks.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "bench_blocks.h"
#include "bench_scene_world.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

using namespace benchworld;

namespace {

// Forty rooms of fifty items give 2,000 distinct keys, so the 100,000 keys repeat each one about
// fifty times.
constexpr int kRooms = 40;
constexpr int kItems = 50;
constexpr int kKeys = 100000;

// Builds both lookups over the same items once. The peer's inner maps hold the very pointers that
// each room's item manager returns, so both sides resolve to the same objects.
struct World {
    CRoomsManager rooms;
    std::map<std::string, std::map<std::string, CSpyItem*>> peer;
    std::vector<std::string> keys;

    World() {
        std::string objects, items;
        // Every room uses the same ini text. Object i sits at X = 12 * i with width 10, so
        // neighbours leave a two-unit gap: obj3 spans 36 to 45 and obj4 starts at 48. Section
        // ITEM_i names object obj i.
        for (int i = 0; i < kItems; ++i) {
            objects += "[obj" + std::to_string(i) + "]\nClass = object\nX = " + std::to_string(i * 12) +
                       "\nY = 0\nWidth = 10\nHeight = 10\n";
            items += "[ITEM_" + std::to_string(i) + "]\nObject = obj" + std::to_string(i) + "\n";
        }
        for (int r = 0; r < kRooms; ++r) {
            const std::string name = "room_" + std::to_string(r);
            auto room = std::make_shared<CRoomBase>();
            // b stays empty; only the objects and items texts are loaded into o and a.
            aOptionsFile o, a, b;
            o.loadFromMemory(objects.data(), objects.size(), "objects.ini");
            a.loadFromMemory(items.data(), items.size(), "items.ini");
            room->GetItemManager().CreateItems(&rooms, name, "", o, a, b);
            // The room is registered under the same name passed to CreateItems, which is the part
            // of each key before the colon.
            rooms.GetRooms()[name] = room;
            for (int i = 0; i < kItems; ++i) {
                const std::string item = "ITEM_" + std::to_string(i);
                // The peer is filled from FindItem rather than built apart. A null found here
                // counts as not found, because the peer side tests the pointer too.
                peer[name][item] = room->GetItemManager().FindItem(item);
            }
        }
        // The seed is fixed, so every run resolves the same keys. Two draws per key take
        // remainders modulo 40 and 50, so each key names a room and an item that exist. Remainders
        // 7 and 23 give room_7:ITEM_23.
        Seeded rnd(2024);
        keys.reserve(kKeys);
        for (int k = 0; k < kKeys; ++k) {
            keys.push_back("room_" + std::to_string(rnd.next() % kRooms) + ":ITEM_" +
                           std::to_string(rnd.next() % kItems));
        }
    }
};

// Built once, on first use. main calls it before the benchmark starts, so the set-up stays out of
// every timed block.
World& world() {
    static World w;
    return w;
}

void BM_ItemKeysAgainstNestedMaps(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        const benchblocks::Result r = benchblocks::alternate(
            15,
            benchblocks::timed(1,
                               [&w] {
                                   std::size_t found = 0;
                                   // Hits are summed so that DoNotOptimize keeps every lookup
                                   // alive.
                                   for (const std::string& key : w.keys) found += w.rooms.GetItemByKey(key) != nullptr;
                                   benchmark::DoNotOptimize(found);
                               }),
            benchblocks::timed(1, [&w] {
                std::size_t found = 0;
                for (const std::string& key : w.keys) {
                    // The key is split at its first colon. The two substr copies are part of the
                    // peer's cost, because a std::map with std::string keys searches with a whole
                    // std::string.
                    const std::size_t colon = key.find(':');
                    const std::string room = key.substr(0, colon);
                    const std::string item = key.substr(colon + 1);
                    const auto r = w.peer.find(room);
                    // A missing room skips the key, so it counts as not found.
                    if (r == w.peer.end()) continue;
                    const auto i = r->second.find(item);
                    found += i != r->second.end() && i->second != nullptr;
                }
                benchmark::DoNotOptimize(found);
            }));
        // Labels the two sides of the block result and passes the number of keys per block.
        benchblocks::report(state, r, "rooms_manager", "nested_maps", kKeys);
    }
}

}  // namespace

// One iteration only, because the turns between the two sides happen inside alternate.
BENCHMARK(BM_ItemKeysAgainstNestedMaps)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::string log;
    // Log output goes into this local string; capture is switched off before main returns, while
    // the string still exists.
    log_setCapture(&log);
    world();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    log_setCapture(nullptr);
    return 0;
}
