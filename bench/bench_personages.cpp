// Personages' find lists and task scripts.
// - A full reset (pools rebuilt, every personage reset with its lines drawn) for 3 personages over
//   30 rooms of 120 hidden-object items in 40 groups, against the same draws written over plain
//   vectors (same level table, generator and seed, erasures, refill and shuffles).
// - Reading the ".ai" files of those rooms into the personages, against aOptionsFile::load of the
//   same files alone.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Personages/CPersonagesManager.h"
#include "bench_blocks.h"
#include "items/CSpyItemManager.h"
#include "platform/pf_disk.h"
#include "util/a_options_file.h"
#include "util/a_random.h"

namespace {

// Each room has 40 groups of 3 items, and each personage draws 15 lines per room.
constexpr int kRooms = 30;
constexpr int kGroups = 40;
constexpr int kPerGroup = 3;
constexpr int kDrawn = 15;
constexpr int kPersonages = 3;
// Indexed by a_rand() % (level + 1), this picks the highest level a draw starts from. Level 0
// always starts at 0, while level 5 picks evenly from 0, 1, 1, 2, 2, 2. Difficulties stay within
// 0..5, so the index always fits.
const int kStart[6] = {0, 1, 1, 2, 2, 2};

// Gives the names room100 to room129.
std::string roomName(int r) { return "room" + std::to_string(100 + r); }

// Hands the manager the room list and each room's item manager. The other two views answer with
// false and nullptr.
class Rooms : public CRoomsView {
public:
    size_t GetRoomCount() const override { return order.size(); }
    const std::string& GetRoomNameAt(size_t i) const override { return order[i]; }
    CSpyItemManager* GetRoomItems(const std::string& name) const override {
        auto it = items.find(name);
        // An unknown room name yields nullptr.
        return it == items.end() ? nullptr : it->second.get();
    }
    bool IsEveryFullReset(const std::string&) const override { return false; }
    CSpyItem* GetItemByKey(const CItemKey&) const override { return nullptr; }
    std::vector<std::string> order;
    std::map<std::string, std::unique_ptr<CSpyItemManager>> items;
};

struct World {
    Rooms rooms;
    CPersonagesManager manager;
    std::string folder;
    World() {
        manager.SetRoomsView(&rooms);
        folder = platform::diskMakePrivateDir(std::filesystem::temp_directory_path().string() + "/bench-ai-");
        for (int r = 0; r < kRooms; ++r) {
            std::string objects, ini;
            for (int g = 0; g < kGroups; ++g) {
                for (int i = 0; i < kPerGroup; ++i) {
                    // The DiffLevel formula keeps every item within 0..3. For example, g = 1, i =
                    // 2, r = 0 gives 13 % 4 = 1.
                    const std::string n = "item_" + std::to_string(g) + "_" + std::to_string(i);
                    objects += "[" + n + "]\nClass = object\nX = 0\nY = 0\nWidth = 10\nHeight = 10\n";
                    ini += "[" + n + "]\nObject = " + n + "\nISpyGroup = GROUP_" + std::to_string(g) +
                           "\nDiffLevel = " + std::to_string((g * 7 + i * 3 + r) % 4) + "\n";
                }
            }
            auto m = std::make_unique<CSpyItemManager>();
            aOptionsFile o, a, b;
            o.loadFromMemory(objects.data(), objects.size(), "objects.ini");
            a.loadFromMemory(ini.data(), ini.size(), "items.ini");
            m->CreateItems(nullptr, roomName(r), "", o, a, b);
            rooms.order.push_back(roomName(r));
            rooms.items[roomName(r)] = std::move(m);
        }
        // Each personage gets one <name>.ai file per room folder, holding that room's script.
        for (int p = 0; p < kPersonages; ++p) {
            const std::string name = "Personage" + std::to_string(p);
            manager.AddPersonage(name);
            for (int r = 0; r < kRooms; ++r) {
                const std::string dir = folder + roomName(r) + "/";
                std::filesystem::create_directories(dir);
                std::ofstream(dir + name + ".ai", std::ios::binary) << script(r, p);
            }
        }
    }
    ~World() { platform::diskRemoveTree(folder.c_str()); }

    // ISpyItemsCount 15 matches kDrawn. ISpyDiffLevel (r + p) % 6 is the same value the reference
    // uses for diff. UseTo is ONESELF for every third quest item and a room target otherwise.
    static std::string script(int r, int p) {
        std::string s = "[ROOM]\nFirstEnter = ROOM_" + std::to_string(r) + "_FIRST\nEnterToRoom = ROOM_ENTER\n"
                        "RoomTask = ROOM_TASK_" + std::to_string(p) + "\nISpyItemsCount = 15\nISpyDiffLevel = " +
                        std::to_string((r + p) % 6) + "\nMustPickItems = KEY_" + std::to_string(r) +
                        " *NOTE[3]\nMustClickItems = LAMP DOOR\nMustUseItems = SAFE\n";
        for (int i = 0; i < 20; ++i) {
            const std::string n = "QUEST_ITEM_" + std::to_string(i);
            s += "[" + n + "]\nAbout = " + n + "_ABOUT\nClickUse = " + n + "_CLICK\nUseTo = " +
                 (i % 3 == 0 ? std::string("ONESELF") : "room" + std::to_string(100 + r) + ":TARGET_" + std::to_string(i)) +
                 "\nBadUse = BAD_USE\nSuccessApply = " + n + "_DONE\nChangeItemInfoAtUse = @ALL:$TARGET_" +
                 std::to_string(i) + ":About:T_OPEN $" + n + ":UseTo:CLS\nAddScoreOnPick = 10\n";
        }
        return s;
    }
};

World& world() {
    static World w;
    return w;
}

// The same generation over plain vectors.
struct PlainLine {
    // picked holds one flag per item, and remaining counts the items not yet picked. draw() resets
    // both.
    std::string name;
    std::vector<std::string> items;
    std::vector<uint8_t> picked;
    int16_t remaining = 0;
};
using PlainLevels = std::vector<std::vector<PlainLine>>;  // level -> lines (levels 0..3+)

struct PlainReference {
    std::vector<std::string> rooms;
    std::vector<const CSpyItemManager*> items;
    std::vector<PlainLevels> pools;
    // Per personage and room: hidden-object lines, the difficulty and the count.
    std::vector<std::vector<std::vector<PlainLine>>> lists;
    // The find lists: the task lines (none here) followed by copies of the hidden-object lines.
    std::vector<std::vector<std::vector<PlainLine>>> finds;
    std::vector<std::vector<uint32_t>> diff;

    // Rebuilds one room's pool from scratch with levels 0..3, growing it only if a line's level is
    // higher.
    static void build(const CSpyItemManager& m, PlainLevels& levels) {
        levels.assign(4, {});
        for (const auto& [name, members] : m.GetISpyGroups()) {
            PlainLine line;
            line.name = name;
            int sum = 0;
            for (const CSpyItem* item : members) {
                if (!item->IsISpyItem()) continue;
                line.items.push_back(item->GetKeyRef().GetItemName());
                sum += item->GetDiffLevel();
            }
            if (line.items.empty()) continue;
            // A group's level is the rounded mean DiffLevel of its hidden-object members. Members
            // at 1, 2 and 2 give 5 / 3 + 0.5 = 2.17, which truncates to 2. Groups with no such
            // member are dropped just above.
            const int level = static_cast<int>(static_cast<double>(sum) / static_cast<double>(line.items.size()) + 0.5);
            if (static_cast<size_t>(level) >= levels.size()) levels.resize(static_cast<size_t>(level) + 1);
            levels[static_cast<size_t>(level)].push_back(std::move(line));
        }
        for (size_t i = 0; i < m.GetItemCount(); ++i) {
            const CSpyItem* item = m.GetItemAt(i);
            // Hidden-object items outside any group each become a one-item line at their own
            // level.
            if (!item->IsISpyItem() || !item->GetISpyGroupRef().empty()) continue;
            const size_t level = item->GetDiffLevel();
            if (level >= levels.size()) levels.resize(level + 1);
            PlainLine line;
            line.name = item->GetKeyRef().GetItemName();
            line.items.push_back(line.name);
            levels[level].push_back(std::move(line));
        }
    }
    template <class T>
    static void shuffle(std::vector<T>& v) {
        // Swaps from the back, with one a_rand() call per position. The number and order of these
        // calls decide later draws, so the final comparison only holds if the engine uses the
        // generator in the same way.
        for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(a_rand()) % i]);
    }
    void draw(size_t room, std::vector<PlainLine>& out, uint32_t level) {
        out.clear();
        bool refilled = false;
        PlainLevels& pool = pools[room];
        for (int drawn = 0; drawn < kDrawn;) {
            // The search order is start down to 0, then 0 up to 2. Start 2 gives 2, 1, 0, 0, 1, 2,
            // which is at most 6 entries, so order[7] is big enough. Only levels 0..2 are ever
            // drawn from.
            const int start = kStart[static_cast<uint32_t>(a_rand()) % (level + 1)];
            int order[7];
            int n = 0;
            for (int l = start; l >= 0; --l) order[n++] = l;
            for (int l = 0; l <= 2; ++l) order[n++] = l;
            std::vector<PlainLine>* list = nullptr;
            for (int i = 0; i < n && list == nullptr; ++i) {
                if (!pool[static_cast<size_t>(order[i])].empty()) list = &pool[static_cast<size_t>(order[i])];
            }
            if (list != nullptr) {
                // The chosen line is moved out and erased, so it cannot be drawn twice from this
                // pool.
                const size_t index = static_cast<size_t>(a_rand()) % list->size();
                out.push_back(std::move((*list)[index]));
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
                ++drawn;
                continue;
            }
            // When levels 0..2 are all empty, the pool is refilled once. A second empty pool ends
            // the draw with fewer than kDrawn lines.
            if (refilled) break;
            build(*items[room], pool);
            // After the refill, the first line with the same name in levels 0..2 is removed for
            // each line already drawn, so the refill does not repeat them.
            for (const PlainLine& taken : out) {
                for (int l = 0; l <= 2; ++l) {
                    auto& lines = pool[static_cast<size_t>(l)];
                    auto it = std::find_if(lines.begin(), lines.end(),
                                           [&](const PlainLine& x) { return x.name == taken.name; });
                    if (it != lines.end()) {
                        lines.erase(it);
                        break;
                    }
                }
            }
            refilled = true;
        }
        shuffle(out);
        for (PlainLine& line : out) {
            line.picked.assign(line.items.size(), 0);
            line.remaining = static_cast<int16_t>(line.items.size());
        }
    }
    // All pools are rebuilt before any draw. Personages then draw room by room in turn from those
    // shared pools, so later personages get what earlier ones left.
    void fullReset() {
        for (size_t r = 0; r < rooms.size(); ++r) build(*items[r], pools[r]);
        for (size_t p = 0; p < lists.size(); ++p) {
            for (size_t r = 0; r < rooms.size(); ++r) {
                draw(r, lists[p][r], diff[p][r]);
                finds[p][r] = lists[p][r];
            }
        }
    }
};

void BM_FindListReset(benchmark::State& state) {
    World& w = world();
    for (int p = 0; p < kPersonages; ++p) {
        CPersonage* personage = w.manager.GetPersonage("Personage" + std::to_string(p));
        for (int r = 0; r < kRooms; ++r) {
            // operator[] creates the room record if it does not exist yet. The count and
            // difficulty match what the reference is given.
            auto& rec = personage->GetRoomInfos()[roomName(r)];
            rec.iSpyItemsCount = kDrawn;
            rec.iSpyDiffLevel = static_cast<uint32_t>((r + p) % 6);
        }
    }
    PlainReference ref;
    for (int r = 0; r < kRooms; ++r) {
        ref.rooms.push_back(roomName(r));
        ref.items.push_back(w.rooms.items[roomName(r)].get());
    }
    ref.pools.resize(kRooms);
    ref.lists.assign(kPersonages, std::vector<std::vector<PlainLine>>(kRooms));
    ref.finds.assign(kPersonages, std::vector<std::vector<PlainLine>>(kRooms));
    ref.diff.assign(kPersonages, std::vector<uint32_t>(kRooms));
    for (int p = 0; p < kPersonages; ++p) {
        for (int r = 0; r < kRooms; ++r) ref.diff[static_cast<size_t>(p)][static_cast<size_t>(r)] = static_cast<uint32_t>((r + p) % 6);
    }
    for (auto _ : state) {
        const benchblocks::Result res = benchblocks::alternate(
            15,
            benchblocks::timed(20,
                               [&w] {
                                   // Both sides reseed with 5 before every reset, so each timed
                                   // run draws from the same generator state.
                                   a_srand(5);
                                   w.manager.RebuildISpyPools(true);
                                   for (const auto& p : w.manager.GetPersonages()) p->Reset(true);
                                   benchmark::DoNotOptimize(w.manager.GetISpyPool().size());
                               }),
            benchblocks::timed(20, [&ref] {
                a_srand(5);
                ref.fullReset();
                benchmark::DoNotOptimize(ref.lists.data());
            }));
        benchblocks::report(state, res, "personages", "plain_vectors");
        std::printf("find-list full reset: ratio median %.3f (%.3f .. %.3f)\n", res.ratioMedian, res.ratioLow,
                    res.ratioHigh);
    }
    // Both sides draw the same lines.
    a_srand(9);
    w.manager.RebuildISpyPools(true);
    for (const auto& p : w.manager.GetPersonages()) p->Reset(true);
    a_srand(9);
    ref.fullReset();
    bool same = true;
    for (int p = 0; p < kPersonages; ++p) {
        const auto& mine = w.manager.GetPersonage("Personage" + std::to_string(p))->GetRoomInfos()[roomName(0)].iSpyList;
        const auto& theirs = ref.lists[static_cast<size_t>(p)][0];
        same = same && mine.size() == theirs.size();
        for (size_t i = 0; same && i < mine.size(); ++i) same = mine[i].GetName() == theirs[i].name;
    }
    state.counters["same_lines"] = same ? 1 : 0;
}

void BM_ScriptLoad(benchmark::State& state) {
    World& w = world();
    std::vector<std::pair<std::string, std::string>> files;  // folder, room
    for (int r = 0; r < kRooms; ++r) files.emplace_back(w.folder + roomName(r) + "/", roomName(r));
    for (auto _ : state) {
        const benchblocks::Result res = benchblocks::alternate(
            15,
            benchblocks::timed(3,
                               [&] {
                                   for (const auto& p : w.manager.GetPersonages()) {
                                       // The maps are cleared so every pass reads the scripts into
                                       // empty records, not over data from the previous pass.
                                       p->GetItemInfos().clear();
                                       p->GetRoomInfos().clear();
                                       for (const auto& [folder, room] : files) p->LoadRoomAiData(folder, room);
                                   }
                               }),
            benchblocks::timed(3, [&] {
                // The reference only parses the same files, without turning them into personage
                // data.
                for (const auto& p : w.manager.GetPersonages()) {
                    for (const auto& [folder, room] : files) {
                        aOptionsFile file;
                        file.load((folder + p->GetNameRef() + ".ai").c_str());
                        benchmark::DoNotOptimize(file.sections().size());
                    }
                }
            }));
        benchblocks::report(state, res, "load_ai", "options_file");
        std::printf("task scripts: ratio median %.3f (%.3f .. %.3f)\n", res.ratioMedian, res.ratioLow, res.ratioHigh);
    }
}

}  // namespace

// One iteration is enough because each benchmark already runs 15 alternating blocks.
BENCHMARK(BM_FindListReset)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptLoad)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
