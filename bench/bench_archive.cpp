// Reading every member of a 60 MB archive through virtual paths (file_readFullAndMalloc) against
// direct zziplib calls on the same archive.

#include <benchmark/benchmark.h>
#include <zzip/zzip.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/ostrel/util/zip_writer.h"
#include "platform/pf_disk.h"
#include "util/a_file.h"
#include "util/a_file_server.h"

namespace {

constexpr int kMembers = 2000;

struct Fixture {
    std::string folder;
    std::string archive;
    std::vector<std::string> names;
    std::vector<std::string> virtualPaths;
    aFileServer server;
    Fixture() {
        folder = platform::diskMakePrivateDir(std::filesystem::temp_directory_path().string() + "/bench-zip-");
        std::filesystem::create_directories(folder + "GameData");
        archive = folder + "GameData/Pack.pak";
        std::vector<ziptest::Member> members;
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 16;
        };
        size_t total = 0;
        for (int i = 0; i < kMembers; ++i) {
            char name[64];
            std::snprintf(name, sizeof(name), "Dir%02d/Member%04d.bin", i % 40, i);
            const size_t size = 1024 + next() % (63 * 1024 + 1);
            std::string data(size, '\0');
            for (char& c : data) {
                c = static_cast<char>("etaoin shrdlu\n"[next() % 14]);  // compresses as text does
            }
            total += size;
            names.emplace_back(name);
            virtualPaths.emplace_back(std::string("pack:") + name);
            members.push_back({name, std::move(data), true});
        }
        ziptest::write(archive, members);
        server.setHome(folder);
        server.setAssign("gamedata", "home:GameData/");
        server.setAssign("pack", "gamedata:Pack/");
        std::printf("archive: %d members, %.1f MB unpacked, %.1f MB packed\n", kMembers, total / 1048576.0,
                    std::filesystem::file_size(archive) / 1048576.0);
    }
    ~Fixture() { platform::diskRemoveTree(folder.c_str()); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_FileLayerReadAll(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        size_t bytes = 0;
        for (const std::string& path : f.virtualPaths) {
            uint32_t size = 0;
            unsigned char* data = file_readFullAndMalloc(path.c_str(), size);
            if (data == nullptr) {
                state.SkipWithError("member not found");
                return;
            }
            bytes += size;
            delete[] data;
        }
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_ZziplibReadAll(benchmark::State& state) {
    Fixture& f = fixture();
    zzip_error_t error = ZZIP_NO_ERROR;
    ZZIP_DIR* dir = zzip_dir_open(f.archive.c_str(), &error);
    for (auto _ : state) {
        size_t bytes = 0;
        for (const std::string& name : f.names) {
            ZZIP_FILE* fp = zzip_file_open(dir, name.c_str(), ZZIP_CASELESS);
            ZZIP_STAT st{};
            zzip_file_stat(fp, &st);
            auto* data = new unsigned char[static_cast<size_t>(st.st_size)];
            bytes += static_cast<size_t>(zzip_file_read(fp, data, static_cast<zzip_size_t>(st.st_size)));
            zzip_file_close(fp);
            delete[] data;
        }
        benchmark::DoNotOptimize(bytes);
    }
    zzip_dir_close(dir);
}

// Both ways member by member, timed apart: the machine's load falls on both alike.
void BM_InterleavedRatio(benchmark::State& state) {
    Fixture& f = fixture();
    zzip_error_t error = ZZIP_NO_ERROR;
    ZZIP_DIR* dir = zzip_dir_open(f.archive.c_str(), &error);
    using Clock = std::chrono::steady_clock;
    Clock::duration layer{}, direct{};
    for (auto _ : state) {
        for (size_t i = 0; i < f.names.size(); ++i) {
            auto viaLayer = [&] {
                uint32_t size = 0;
                unsigned char* data = file_readFullAndMalloc(f.virtualPaths[i].c_str(), size);
                benchmark::DoNotOptimize(data);
                delete[] data;
            };
            auto viaZziplib = [&] {
                ZZIP_FILE* fp = zzip_file_open(dir, f.names[i].c_str(), ZZIP_CASELESS);
                ZZIP_STAT st{};
                zzip_file_stat(fp, &st);
                auto* raw = new unsigned char[static_cast<size_t>(st.st_size)];
                benchmark::DoNotOptimize(zzip_file_read(fp, raw, static_cast<zzip_size_t>(st.st_size)));
                zzip_file_close(fp);
                delete[] raw;
            };
            // Which goes first alternates, so neither gains from the other's warm caches.
            const Clock::time_point t0 = Clock::now();
            if (i % 2 == 0) viaLayer(); else viaZziplib();
            const Clock::time_point t1 = Clock::now();
            if (i % 2 == 0) viaZziplib(); else viaLayer();
            const Clock::time_point t2 = Clock::now();
            layer += i % 2 == 0 ? t1 - t0 : t2 - t1;
            direct += i % 2 == 0 ? t2 - t1 : t1 - t0;
        }
    }
    zzip_dir_close(dir);
    state.counters["layer_ms"] = std::chrono::duration<double, std::milli>(layer).count() / state.iterations();
    state.counters["zziplib_ms"] = std::chrono::duration<double, std::milli>(direct).count() / state.iterations();
    state.counters["ratio"] = std::chrono::duration<double>(layer).count() / std::chrono::duration<double>(direct).count();
}

}  // namespace

BENCHMARK(BM_InterleavedRatio)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_FileLayerReadAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ZziplibReadAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FileLayerReadAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ZziplibReadAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
