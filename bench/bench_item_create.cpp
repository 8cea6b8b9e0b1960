// Creating a room's items: CSpyItemManager::CreateItems for a generated room (300 objects of kind
// "object", 250 item sections, 60 extension sections) against reading the same three files with
// aOptionsFile and CSpyObjManager::CreateObjects alone. Files in a temporary folder; the time is the
// thread's CPU time.
#include <benchmark/benchmark.h>

#include "bench_blocks.h"
#include "bench_scene_world.h"
#include "items/CSpyItemManager.h"

using namespace benchworld;

namespace {

// Builds the room's three files once: objects.ini, items.ini and items_ext.ini in `folder`, with
// `objectsPath` holding the full path of the first.
struct Room {
    Folder folder;
    std::string objectsPath;

    Room() {
        Seeded rnd(77);
        std::string objects, items, ext;
        // Makes 300 sections obj0 to obj299, each 40 by 40, with X from rnd.next() % 900 (0 to
        // 899) and Y from rnd.next() % 700 (0 to 699).
        for (int i = 0; i < 300; ++i) {
            objects += "[obj" + std::to_string(i) + "]\nClass = object\nX = " + std::to_string(rnd.next() % 900) +
                       "\nY = " + std::to_string(rnd.next() % 700) + "\nWidth = 40\nHeight = 40\n";
        }
        for (int i = 0; i < 250; ++i) {
            items += "[ITEM" + std::to_string(i) + "]\n";
            // Every 25th item (ITEM0, ITEM25, up to ITEM225, so ten items) names three objects.
            // The largest name used is obj227, which still exists among the 300.
            if (i % 25 == 0) {
                items += "Object = obj" + std::to_string(i) + ", obj" + std::to_string(i + 1) + ", obj" +
                         std::to_string(i + 2) + "\n";
            } else {
                items += "Object = obj" + std::to_string(i) + "\n";
            }
            // Groups cycle G0 to G9 and DiffLevel cycles 1 to 3; ITEM14, for example, gets G4 and
            // DiffLevel 3.
            items += "Group = G" + std::to_string(i % 10) + "\nDiffLevel = " + std::to_string(1 + i % 3) +
                     "\nHighlightOnMouseHover = 1\n";
            // The % 250 keeps the used item's name within ITEM0 to ITEM249.
            if (i % 7 == 0) items += "UsedItem = ITEM" + std::to_string((i + 1) % 250) + "\n";
            // Every 11th item depends on the next group, wrapping within G0 to G9; ITEM99, for
            // example, depends on G0.
            if (i % 11 == 0) items += "DepFromVisibleGroup = G" + std::to_string((i + 1) % 10) + "\n";
        }
        for (int i = 0; i < 60; ++i) {
            // Sixty sections for every fourth item, ITEM0 to ITEM236, reusing section names
            // already in items.ini.
            ext += "[ITEM" + std::to_string(i * 4) + "]\nIsQuestItem = Inventory\nUserData = u" + std::to_string(i) +
                   "\nAutoRestartAnim = 2/5\n";
        }
        folder.write("objects.ini", objects);
        folder.write("items.ini", items);
        folder.write("items_ext.ini", ext);
        objectsPath = folder.path() + "objects.ini";
        // Called only after all three files are written.
        file_forgetDiskCache();
    }
};

// The room is a function-local static, so it is built on the first call and shared by both sides.
Room& room() {
    static Room r;
    return r;
}

// Each iteration's time is the thread's CPU seconds around the body, handed over with
// SetIterationTime, so other threads' work is not counted.
void Items(benchmark::State& state) {
    Room& r = room();
    for (auto _ : state) {
        const double start = benchblocks::threadSeconds();
        // Declared inside the loop so each pass creates into an empty manager. Its destructor runs
        // after SetIterationTime, so teardown is not timed.
        CSpyItemManager items;
        items.CreateItems(nullptr, kRoom, r.folder.path(), r.folder.path(), r.objectsPath);
        // Using the item count keeps the creation from being optimised away.
        benchmark::DoNotOptimize(items.GetItemCount());
        state.SetIterationTime(benchblocks::threadSeconds() - start);
    }
}

// The peer side: the same three files parsed, and the objects created, without building any items.
void Files(benchmark::State& state) {
    Room& r = room();
    for (auto _ : state) {
        const double start = benchblocks::threadSeconds();
        aOptionsFile items((r.folder.path() + "items.ini").c_str());
        aOptionsFile ext((r.folder.path() + "items_ext.ini").c_str());
        CSpyObjManager objects;
        objects.CreateObjects(r.objectsPath.c_str(), kRoom, r.folder.path().c_str());
        // The three sizes are summed so that none of the reads can be dropped.
        benchmark::DoNotOptimize(objects.GetObjects().size() + items.sections().size() + ext.sections().size());
        state.SetIterationTime(benchblocks::threadSeconds() - start);
    }
}

}  // namespace

// Log output is captured into `log` for the whole run. Capture is switched off before the string
// goes out of scope.
int main(int argc, char** argv) {
    std::string log;
    log_setCapture(&log);
    // Builds the room before any benchmark runs, so writing the files is never inside a timed
    // iteration.
    room();
    const int result = benchblocks::run(argc, argv, {{"create_items_room", Files, Items, 1.5}});
    log_setCapture(nullptr);
    return result;
}
