// Finding a file through a virtual path whose case differs from the disk at every level (warm),
// against stat of the exact real path.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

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

void BM_ExistsOnDiskCaseless(benchmark::State& state) {
    fixture();
    const char* path = "data:gAMEdATA\\lOCATIONS\\rOOMS\\hALL_rOOM\\oBJECTS.INI";
    if (!file_existsOnDisk(path)) {
        state.SkipWithError("not found");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(file_existsOnDisk(path));
    }
}

void BM_StatExactPath(benchmark::State& state) {
    const std::string& real = fixture().real;
    for (auto _ : state) {
        struct stat st {};
        benchmark::DoNotOptimize(::stat(real.c_str(), &st));
    }
}

}  // namespace

BENCHMARK(BM_ExistsOnDiskCaseless);
BENCHMARK(BM_StatExactPath);
BENCHMARK(BM_ExistsOnDiskCaseless);
BENCHMARK(BM_StatExactPath);
BENCHMARK_MAIN();
