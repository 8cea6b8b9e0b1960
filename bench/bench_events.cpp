// The per-frame event scan: 500 pending events of mixed classes, each with "Location", two
// "AfterEvents", three win-item entries ("@P:R:TASK", "!R:item", "R:item") and "ItemInInventory",
// none startable (the last win item is never met), so every frame tests them all. The engine runs
// CSpyEventsManager::GetNextEvent once per frame; the peer is a plain loop over structs holding the
// same conditions already resolved (event pointers, item pointers, personage pointer), tested in the
// same order through the same personage and item calls. Both alternate in blocks of 200 frames.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Personages/CPersonagesManager.h"
#include "Investigation/CSpyEventBase.h"
#include "Investigation/CSpyEventsHost.h"
#include "Investigation/CSpyEventsManager.h"
#include "bench_alloc_count.h"
#include "bench_blocks.h"
#include "items/CSpyItem.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

namespace {

constexpr int kEvents = 500;
constexpr int kRooms = 40;
constexpr int kItemsPerRoom = 25;
constexpr int kPersonages = 6;
constexpr int kFramesPerBlock = 200;

// Every item the world creates is of this type, so each one reports itself as an inventory item.
// SetInInventory does nothing, so putting an item into an inventory does not change the item
// itself.
class Item : public CSpyItem {
public:
    explicit Item(const CItemKey& key) { Init(key, nullptr, nullptr, nullptr); }
    bool IsInventoryItem() const override { return true; }
    void SetInInventory(bool) override {}
};

std::string roomName(int r) { return "Room" + std::to_string(r); }
std::string itemName(int i) { return "item_" + std::to_string(i); }

// The host the events manager queries while it scans. It also holds the peer's resolved copy of
// the same events, so both sides read one room, one personage set and one item map.
struct World : CSpyEventsHost {
    const std::string& GetInvestigationName() const override { return name; }
    uint32_t GetWorldVersion() const override { return 1; }
    const std::string& GetCurrentRoomName() const override { return room; }
    bool IsCloseUpOpen() const override { return false; }
    bool IsMessageVisible() const override { return false; }
    CPersonage* GetCurrentPersonage() const override { return personages.GetCurrentPersonage(); }
    CPersonage* GetPersonage(const std::string& n) const override { return personages.GetPersonage(n); }
    // An item exists when the map holds its room-and-name key, so this answers without creating
    // anything.
    bool HasItem(const CItemKey& key) const override { return items.count(key) != 0; }
    CSpyItem* GetItem(const CItemKey& key) const override {
        auto it = items.find(key);
        return it == items.end() ? nullptr : it->second.get();
    }

    // The peer's events.
    struct Plain {
        bool completed = false;
        std::string location;
        // Both pointers go into this world's plain vector. It is sized once before any address is
        // taken, and any later growth would leave them dangling.
        const Plain* after[2] = {nullptr, nullptr};
        CPersonage* taskPersonage = nullptr;
        std::string taskRoom;
        CSpyItem* notMet = nullptr;
        CSpyItem* met = nullptr;
        std::string inventoryItem;
    };

    World() {
        for (int p = 0; p < kPersonages; ++p) {
            // Each of the six personages gets four "line" groups in each of the 40 rooms, every
            // group with remaining set to 0.
            CPersonage& person = personages.AddPersonage("P" + std::to_string(p));
            for (int r = 0; r < kRooms; ++r) {
                CFindItemsGroup line;
                line.name = "line";
                line.remaining = 0;
                person.GetRoomInfo(roomName(r)).findList.assign(4, line);
            }
        }
        for (int r = 0; r < kRooms; ++r) {
            for (int i = 0; i < kItemsPerRoom; ++i) {
                CItemKey key(roomName(r), itemName(i));
                items[key] = std::make_unique<Item>(key);
            }
        }
        CPersonage* current = personages.GetPersonage("P0");
        personages.SetCurrentPersonage(current);
        // P0 becomes the current personage and holds item_0 of Room0 through item_5 of Room5. So
        // item_5, the name every event's ItemInInventory asks for, is in the inventory.
        for (int i = 0; i < 6; ++i) current->GetInventory().AddItem(items[CItemKey(roomName(i), itemName(i))].get());

        const char* classes[] = {"ShowMessage", "AddScore", "EventForItem", "JumpToRoom", "SetTaskCompleted",
                                 "ChangeVisibleTasks", "EventBase", "DelFromInventory"};
        std::ostringstream text;
        // These two events load first, at indices 0 and 1, matching plain[0] and plain[1]. Each
        // generated event lists both of them in AfterEvents.
        text << "[EventBase]\nEventName = done_a\n[EventBase]\nEventName = done_b\n";
        plain.resize(kEvents + 2);
        plain[0].completed = plain[1].completed = true;
        for (int e = 0; e < kEvents; ++e) {
            // For example, e = 41 gives r = 1, p = 5, i = 16 and j = 48 % 25 = 23. Its conditions
            // are then: the task of P5 in Room1, item_16 of Room1 not met, and item_23 of Room2
            // met.
            const int r = e % kRooms, p = e % kPersonages, i = e % kItemsPerRoom, j = (e + 7) % kItemsPerRoom;
            // The class repeats every 8 events, so each of the 8 classes gets 62 or 63 of the 500.
            const std::string cls = classes[e % 8];
            // Location is the current room, Room0, for every event, so the location test always
            // passes and the scan goes on to the later conditions.
            text << "[" << cls << "]\nEventName = ev" << e << "\nLocation = " << room << "\nAfterEvents = done_a, done_b\n"
                 << "WinItemsList = @P" << p << ":" << roomName(r) << ":TASK, !" << roomName(r) << ":" << itemName(i)
                 << ", " << roomName((r + 1) % kRooms) << ":" << itemName(j) << "\nItemInInventory = " << itemName(5)
                 << "\n";
            // Only the extra keys each class needs are added. The condition keys above are the
            // same for every class.
            if (cls == "ShowMessage") text << "TextId = m" << e << "\n";
            if (cls == "AddScore") text << "AddScore = 10\n";
            if (cls == "JumpToRoom") text << "JumpRoomName = " << roomName(r) << "\n";
            if (cls == "SetTaskCompleted") text << "TaskItem = x\nActionType = Pick\n";
            if (cls == "DelFromInventory") text << "DelItems = " << itemName(3) << "\n";
            // The offset of 2 keeps plain[k] lined up with the manager's event k, after the two
            // base events.
            Plain& q = plain[e + 2];
            q.location = room;
            q.after[0] = &plain[0];
            q.after[1] = &plain[1];
            q.taskPersonage = personages.GetPersonage("P" + std::to_string(p));
            q.taskRoom = roomName(r);
            q.notMet = items[CItemKey(roomName(r), itemName(i))].get();
            q.met = items[CItemKey(roomName((r + 1) % kRooms), itemName(j))].get();
            q.inventoryItem = itemName(5);
        }
        const std::string s = text.str();
        aOptionsFile settings;
        settings.loadFromMemory(s.data(), s.size(), "_events.ini");
        manager.SetInvestigation(this);
        manager.AddEvents(settings);
        // This marks the same two base events done in the engine as plain[0] and plain[1] are in
        // the peer.
        manager.GetEventAt(0)->SetCompleted();
        manager.GetEventAt(1)->SetCompleted();
    }

    // The peer's frame: the first pending event whose conditions hold, in the engine's order.
    const Plain* plainNext() const {
        CPersonage* current = personages.GetCurrentPersonage();
        for (const Plain& e : plain) {
            if (e.completed) continue;
            // An empty location matches any room.
            if (!e.location.empty() && room != e.location) continue;
            if (!e.after[0]->completed || !e.after[1]->completed) continue;
            // With no current personage, no event can start.
            if (current == nullptr || !current->GetInventory().HasItem(e.inventoryItem)) continue;
            if (!e.taskPersonage->IsRoomFindListDone(e.taskRoom)) continue;
            // The "!" item must not be met.
            if (e.notMet->IsWinConditionMet()) continue;
            // The plain item must be met.
            if (!e.met->IsWinConditionMet()) continue;
            return &e;
        }
        return nullptr;
    }

    std::string name = "bench";
    std::string room = "Room0";
    CPersonagesManager personages;
    std::map<CItemKey, std::unique_ptr<Item>> items;
    CSpyEventsManager manager;
    std::vector<Plain> plain;
};

// The world is built on the first call and never deleted, so all three benchmarks share one world.
// The capture is set before the constructor runs, so it covers the event loading.
World& world() {
    static std::string log;
    static World* w = [] {
        log_setCapture(&log);
        return new World();
    }();
    return *w;
}

void BM_GetNextEvent(benchmark::State& state) {
    World& w = world();
    // One untimed call before the loop, so any work done on the first call is not counted.
    benchmark::DoNotOptimize(w.manager.GetNextEvent());
    long allocations = 0;
    for (auto _ : state) {
        // Only the change in the counter across the timed call is added, so allocations outside
        // the loop are left out.
        const long before = benchalloc::g_allocations.load();
        benchmark::DoNotOptimize(w.manager.GetNextEvent());
        allocations += benchalloc::g_allocations.load() - before;
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    // This counter reports 502, the 500 generated events plus the two completed base events.
    state.counters["events"] = static_cast<double>(w.manager.GetEventCount());
}
BENCHMARK(BM_GetNextEvent)->Unit(benchmark::kMicrosecond);

void BM_PlainScan(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) benchmark::DoNotOptimize(w.plainNext());
}
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMicrosecond);

// Both sides in 15 alternating blocks of 200 frames each.
void BM_AlternatingRatio(benchmark::State& state) {
    World& w = world();
    // If either side could start an event, its scan would stop early and skip the rest. The run is
    // refused rather than timing less than every event.
    if (w.manager.GetNextEvent() != nullptr || w.plainNext() != nullptr) {
        state.SkipWithError("an event can start");
        return;
    }
    long allocations = 0;
    auto engine = [&] {
        const long before = benchalloc::g_allocations.load();
        for (int f = 0; f < kFramesPerBlock; ++f) benchmark::DoNotOptimize(w.manager.GetNextEvent());
        allocations += benchalloc::g_allocations.load() - before;
    };
    auto peer = [&] {
        for (int f = 0; f < kFramesPerBlock; ++f) benchmark::DoNotOptimize(w.plainNext());
    };
    for (auto _ : state) {
        // 15 blocks of the engine take turns with 15 blocks of the peer, each block 200 frames.
        const benchblocks::Result r = benchblocks::alternateWork(15, engine, peer);
        benchblocks::report(state, r, "engine", "peer", kFramesPerBlock);
        // Block medians are in seconds for 200 frames. For example, a 0.01 s block gives 0.01 ×
        // 1e6 / 200 = 50 µs per frame.
        std::printf("event scan (500 events): engine / peer per frame: median %.3f (%.3f .. %.3f over 15 blocks "
                    "each); engine %.2f us, peer %.2f us per frame; %ld allocations in the engine's frames\n",
                    r.ratioMedian, r.ratioLow, r.ratioHigh, r.engineMedian * 1e6 / kFramesPerBlock,
                    r.peerMedian * 1e6 / kFramesPerBlock, allocations);
    }
    state.counters["allocations"] = static_cast<double>(allocations);
}
// A single iteration, so the alternating blocks and the printed line happen once.
BENCHMARK(BM_AlternatingRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
