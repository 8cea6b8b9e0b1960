// Finding a file through a virtual path whose case differs from the disk at every level (warm),
// against stat of the exact real path, in alternating blocks.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_blocks.h"
#include "platform/pf_disk.h"
#include "util/a_file.h"
#include "util/a_file_server.h"

namespace {

struct Fixture {
    std::string folder;
    std::string real;
    aFileServer server;
    Fixture() {
        folder = platform::diskMakePrivateDir(std::filesystem::temp_directory_path().string() + "/bench-path-");
        std::filesystem::create_directories(folder + "GameData/Locations/Rooms/Hall_Room");
        real = folder + "GameData/Locations/Rooms/Hall_Room/Objects.ini";
        std::ofstream(real) << "[Object]\n";
        for (int i = 0; i < 50; ++i) {  // neighbours, so the folders are not trivially small
            std::ofstream(folder + "GameData/Locations/Rooms/Hall_Room/other" + std::to_string(i) + ".ini") << "x";
        }
        server.setHome(folder);
        server.setAssign("data", "home:");
    }
    ~Fixture() { platform::diskRemoveTree(folder.c_str()); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Blocks of 20,000 look-ups each, the two sides taking turns.
void BM_CaselessAgainstStat(benchmark::State& state) {
    const std::string& real = fixture().real;
    const char* path = "data:gAMEdATA\\lOCATIONS\\rOOMS\\hALL_rOOM\\oBJECTS.INI";
    if (!file_existsOnDisk(path)) {
        state.SkipWithError("not found");
        return;
    }
    constexpr int kReps = 20000;
    for (auto _ : state) {
        const benchblocks::Result r = benchblocks::alternate(
            15, benchblocks::timed(kReps, [path] { benchmark::DoNotOptimize(file_existsOnDisk(path)); }),
            benchblocks::timed(kReps, [&real] {
                struct stat st {};
                benchmark::DoNotOptimize(::stat(real.c_str(), &st));
            }));
        benchblocks::report(state, r, "caseless", "stat");
        state.counters["caseless_ns"] = r.engineMedian / kReps * 1e9;
        state.counters["stat_ns"] = r.peerMedian / kReps * 1e9;
    }
}

}  // namespace

BENCHMARK(BM_CaselessAgainstStat)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
