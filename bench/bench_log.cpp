// The log's cost per line against plain stdio writing the same lines with a flush each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "util/a_log.h"

namespace {

constexpr int kLines = 100000;

std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void BM_LogPrintf(benchmark::State& state) {
    const std::string path = tempPath("zentha-bench-ostrel.log");
    for (auto _ : state) {
        std::filesystem::remove(path);
        log_open(path.c_str());
        for (int i = 0; i < kLines; ++i) {
            log_printf("aImageManager. Cannot find image: %s (%d)", "menu/background.png", i);
        }
        log_close();
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_LogPrintf)->Unit(benchmark::kMillisecond);

void BM_StdioFprintf(benchmark::State& state) {
    const std::string path = tempPath("zentha-bench-stdio.log");
    for (auto _ : state) {
        std::filesystem::remove(path);
        FILE* f = std::fopen(path.c_str(), "a+");
        for (int i = 0; i < kLines; ++i) {
            std::fprintf(f, "%.2i:%.2i:%.2i.%.3i\taImageManager. Cannot find image: %s (%d)\n", 0, 0, 1, 250,
                         "menu/background.png", i);
            std::fflush(f);
        }
        std::fclose(f);
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_StdioFprintf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
