// Reading members of archives through virtual paths (file_readFullAndMalloc) against zziplib, at 100
// and at 20,000 members, with two peers:
// - indexed: what a user with many members writes: the archive mapped with zziplib's disk interface,
//   its directory walked once into a hash map of case-folded names, each member opened by its entry;
// - caseless: a caseless zzip_file_open per member (zziplib scans the directory for every name).
// Both sides read the same slice of members in each block; the blocks together read every member once.

#include <benchmark/benchmark.h>
#define _ZZIP_DISK_FILE_STRUCT  // an open member's size: zzip_disk_file::avail
#include <zzip/mmapped.h>
#include <zzip/zzip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "../tests/ostrel/util/zip_writer.h"
#include "bench_blocks.h"
#include "platform/pf_disk.h"
#include "util/a_file.h"
#include "util/a_file_server.h"

namespace {

struct Archive {
    std::string path;
    std::vector<std::string> names;         // as stored
    std::vector<std::string> askedNames;    // as a game asks: another case
    std::vector<std::string> virtualPaths;  // the same through the layer
};

struct Fixture {
    std::string folder;
    aFileServer server;
    Archive small, large;

    Fixture() {
        folder = platform::diskMakePrivateDir(std::filesystem::temp_directory_path().string() + "/bench-zip-");
        std::filesystem::create_directories(folder + "GameData");
        server.setHome(folder);
        server.setAssign("gamedata", "home:GameData/");
        make(small, "Small", 100);
        make(large, "Large", 20000);
    }
    ~Fixture() { platform::diskRemoveTree(folder.c_str()); }

    void make(Archive& a, const char* base, int members) {
        a.path = folder + "GameData/" + base + ".pak";
        std::vector<ziptest::Member> list;
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 16;
        };
        size_t total = 0;
        for (int i = 0; i < members; ++i) {
            char name[64];
            std::snprintf(name, sizeof(name), "Dir%02d/Member%05d.bin", i % 40, i);
            const size_t size = 512 + next() % 3585;
            std::string data(size, '\0');
            for (char& c : data) {
                c = static_cast<char>("etaoin shrdlu\n"[next() % 14]);  // compresses as text does
            }
            total += size;
            std::string asked = name;
            for (char& c : asked) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            a.names.emplace_back(name);
            a.askedNames.push_back(asked);
            a.virtualPaths.push_back(std::string("gamedata:") + base + "/" + asked);
            list.push_back({name, std::move(data), true});
        }
        ziptest::write(a.path, list);
        std::printf("%s: %d members, %.1f MB unpacked, %.1f MB packed\n", base, members, total / 1048576.0,
                    std::filesystem::file_size(a.path) / 1048576.0);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

size_t readThroughLayer(const Archive& a, size_t from, size_t to) {
    size_t bytes = 0;
    for (size_t i = from; i < to; ++i) {
        uint32_t size = 0;
        unsigned char* data = file_readFullAndMalloc(a.virtualPaths[i].c_str(), size);
        bytes += size;
        delete[] data;
    }
    return bytes;
}

size_t readThroughZziplib(ZZIP_DIR* dir, const Archive& a, size_t from, size_t to) {
    size_t bytes = 0;
    for (size_t i = from; i < to; ++i) {
        ZZIP_FILE* fp = zzip_file_open(dir, a.askedNames[i].c_str(), ZZIP_CASELESS);
        if (fp == nullptr) {
            continue;
        }
        ZZIP_STAT st{};
        zzip_file_stat(fp, &st);
        auto* data = new unsigned char[static_cast<size_t>(st.st_size)];
        bytes += static_cast<size_t>(zzip_file_read(fp, data, static_cast<zzip_size_t>(st.st_size)));
        zzip_file_close(fp);
        delete[] data;
    }
    return bytes;
}

std::string caseFolded(const char* name, size_t length) {
    std::string key(name, length);
    for (char& c : key) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

// The archive mapped through zziplib's disk interface, its directory indexed by case-folded name.
struct IndexedZip {
    ZZIP_DISK* disk = nullptr;
    std::unordered_map<std::string, ZZIP_DISK_ENTRY*> entries;

    explicit IndexedZip(const std::string& path) {
        disk = zzip_disk_open(const_cast<char*>(path.c_str()));
        if (disk == nullptr) {
            return;
        }
        for (ZZIP_DISK_ENTRY* e = zzip_disk_findfirst(disk); e != nullptr; e = zzip_disk_findnext(disk, e)) {
            char* name = zzip_disk_entry_strdup_name(disk, e);
            if (name != nullptr) {
                entries.emplace(caseFolded(name, std::strlen(name)), e);
                std::free(name);
            }
        }
    }
    ~IndexedZip() {
        if (disk != nullptr) {
            zzip_disk_close(disk);
        }
    }
    IndexedZip(const IndexedZip&) = delete;
    IndexedZip& operator=(const IndexedZip&) = delete;
};

size_t readThroughIndexedZziplib(IndexedZip& zip, const Archive& a, size_t from, size_t to) {
    size_t bytes = 0;
    for (size_t i = from; i < to; ++i) {
        const std::string& asked = a.askedNames[i];
        const auto it = zip.entries.find(caseFolded(asked.data(), asked.size()));
        if (it == zip.entries.end()) {
            continue;
        }
        ZZIP_DISK_FILE* fp = zzip_disk_entry_fopen(zip.disk, it->second);
        if (fp == nullptr) {
            continue;
        }
        const size_t size = fp->avail;
        auto* data = new unsigned char[size];
        bytes += zzip_disk_fread(data, 1, size, fp);
        zzip_disk_fclose(fp);
        delete[] data;
    }
    return bytes;
}

// One archive: `blocks` blocks of each side, each block a slice of the members (repeated `reps`
// times where the archive is small, so that a block is long enough to time).
// Costs are per member: wall clock and the process's CPU time (one thread does the work, so the
// CPU time shows it apart from the machine's other load).
benchblocks::Pairs compare(const Archive& a, int blocks, int reps, bool indexedPeer, benchmark::State& state) {
    zzip_error_t error = ZZIP_NO_ERROR;
    ZZIP_DIR* dir = indexedPeer ? nullptr : zzip_dir_open(a.path.c_str(), &error);
    // The peer's index is built before timing, as the layer's is when its archive first opens.
    IndexedZip indexed(indexedPeer ? a.path : std::string());
    auto readThroughPeer = [&](size_t from, size_t to) {
        return indexedPeer ? readThroughIndexedZziplib(indexed, a, from, to) : readThroughZziplib(dir, a, from, to);
    };
    file_clearArchiveCache();
    // Both sides open their archive once before timing, and give the same bytes for a first slice.
    const size_t check = std::min<size_t>(a.names.size(), 100);
    size_t layerBytes = 0;
    if ((indexedPeer ? indexed.disk == nullptr : dir == nullptr) ||
        (layerBytes = readThroughLayer(a, 0, check)) == 0 || readThroughPeer(0, check) != layerBytes) {
        state.SkipWithError("archive not readable, or the sides read different bytes");
        if (dir != nullptr) {
            zzip_dir_close(dir);
        }
        return {};
    }
    const size_t slice = (a.names.size() + blocks - 1) / blocks;
    int block = 0, peerBlock = 0;
    auto sliceOf = [&](int b, size_t& from, size_t& to) {
        from = std::min(a.names.size(), static_cast<size_t>(b) * slice);
        to = std::min(a.names.size(), from + slice);
    };
    auto perMember = [&](benchblocks::Cost c, size_t from, size_t to) {
        const double n = static_cast<double>((to - from) * static_cast<size_t>(reps));
        c.wall /= n;
        c.cpu /= n;
        return c;
    };
    const benchblocks::Pairs r = benchblocks::runPairs(
        blocks,
        [&] {
            size_t from = 0, to = 0;
            sliceOf(block++, from, to);
            return perMember(benchblocks::timeBlock([&] {
                                 for (int k = 0; k < reps; ++k) benchmark::DoNotOptimize(readThroughLayer(a, from, to));
                             }),
                             from, to);
        },
        [&] {
            size_t from = 0, to = 0;
            sliceOf(peerBlock++, from, to);
            return perMember(benchblocks::timeBlock([&] {
                                 for (int k = 0; k < reps; ++k) benchmark::DoNotOptimize(readThroughPeer(from, to));
                             }),
                             from, to);
        });
    if (dir != nullptr) {
        zzip_dir_close(dir);
    }
    return r;
}

// Block times are per member, in microseconds on the counters. range(1): 1 for the indexed peer.
void BM_ArchiveAgainstZziplib(benchmark::State& state) {
    Fixture& f = fixture();
    const bool large = state.range(0) != 0;
    const bool indexed = state.range(1) != 0;
    for (auto _ : state) {
        const benchblocks::Pairs r =
            large ? compare(f.large, 10, 1, indexed, state) : compare(f.small, 10, 40, indexed, state);
        if (r.a.empty()) continue;
        const std::string name = std::string(large ? "20,000 members" : "100 members") +
                                 (indexed ? ", indexed zziplib" : ", caseless zzip_file_open");
        benchblocks::reportPairs(state, name.c_str(), r, 1, "member");
        state.counters["layer_us_per_member"] = r.aWall.median * 1e6;
        state.counters["zziplib_us_per_member"] = r.bWall.median * 1e6;
        state.counters["ratio"] = r.wallRatio.median;
        state.counters["ratio_low"] = r.wallRatio.low;
        state.counters["ratio_high"] = r.wallRatio.high;
    }
}
BENCHMARK(BM_ArchiveAgainstZziplib)
    ->ArgNames({"members_20000", "indexed"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The layer alone, per member, at 100 and 20,000 members in alternating blocks: the ratio is the
// per-member time at 20,000 against that at 100.
void BM_LayerPerMemberLargeAgainstSmall(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        file_clearArchiveCache();
        readThroughLayer(f.small, 0, 1);
        readThroughLayer(f.large, 0, 1);
        int b = 0, sb = 0;
        const benchblocks::Result r = benchblocks::alternate(
            10,
            [&] {
                const size_t slice = f.large.names.size() / 10;
                const size_t from = static_cast<size_t>(b++) * slice;
                const double start = benchblocks::wallSeconds();
                benchmark::DoNotOptimize(readThroughLayer(f.large, from, from + slice));
                return (benchblocks::wallSeconds() - start) / static_cast<double>(slice);
            },
            [&] {
                const double start = benchblocks::wallSeconds();
                (void)sb++;
                for (int k = 0; k < 20; ++k) {
                    benchmark::DoNotOptimize(readThroughLayer(f.small, 0, f.small.names.size()));
                }
                return (benchblocks::wallSeconds() - start) / static_cast<double>(20 * f.small.names.size());
            });
        state.counters["us_per_member_20000"] = r.engineMedian * 1e6;
        state.counters["us_per_member_100"] = r.peerMedian * 1e6;
        state.counters["ratio"] = r.ratioMedian;
        state.counters["ratio_low"] = r.ratioLow;
        state.counters["ratio_high"] = r.ratioHigh;
    }
}
BENCHMARK(BM_LayerPerMemberLargeAgainstSmall)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
