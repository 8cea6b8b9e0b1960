// The log's cost per line against plain stdio writing the same lines with a flush each, in
// alternating blocks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_blocks.h"
#include "util/a_log.h"

namespace {

// Lines written per block, on each side.
constexpr int kLines = 100000;

std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Deleting the file first makes every block start from an empty file. The timed span includes
// opening and closing the log.
double logBlock(const std::string& path) {
    std::filesystem::remove(path);
    const double start = benchblocks::wallSeconds();
    log_open(path.c_str());
    for (int i = 0; i < kLines; ++i) {
        // The message has no newline of its own, whereas the stdio side writes a fixed time field,
        // a tab and a newline itself.
        log_printf("aImageManager. Cannot find image: %s (%d)", "menu/background.png", i);
    }
    log_close();
    return benchblocks::wallSeconds() - start;
}

double stdioBlock(const std::string& path) {
    std::filesystem::remove(path);
    const double start = benchblocks::wallSeconds();
    // The file was just removed, so the "a+" append mode starts writing into an empty file.
    FILE* f = std::fopen(path.c_str(), "a+");
    for (int i = 0; i < kLines; ++i) {
        std::fprintf(f, "%.2i:%.2i:%.2i.%.3i\taImageManager. Cannot find image: %s (%d)\n", 0, 0, 1, 250,
                     "menu/background.png", i);
        // Flushing after every line matches the comparison the benchmark states.
        std::fflush(f);
    }
    std::fclose(f);
    return benchblocks::wallSeconds() - start;
}

// Blocks of 100,000 lines each, the two sides taking turns.
void BM_LogAgainstStdio(benchmark::State& state) {
    // Each side writes to its own file, so neither side appends to the other's output.
    const std::string logPath = tempPath("zentha-bench-ostrel.log");
    const std::string stdioPath = tempPath("zentha-bench-stdio.log");
    for (auto _ : state) {
        // Nine blocks in turns between log and stdio; the shared result is reported under those
        // two names.
        const benchblocks::Result r =
            benchblocks::alternate(9, [&] { return logBlock(logPath); }, [&] { return stdioBlock(stdioPath); });
        benchblocks::report(state, r, "log", "stdio");
    }
    std::filesystem::remove(logPath);
    std::filesystem::remove(stdioPath);
}
// A single iteration on real time; the timing comes from the blocks inside it.
BENCHMARK(BM_LogAgainstStdio)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
