#pragma once

// Two sides of a comparison timed in short alternating blocks inside one process, so that whatever
// load the machine carries falls on both alike; which side goes first changes every block. The ratio
// of each pair of blocks is kept, and the benchmark reports its median with the lowest and highest
// (the spread), beside each side's median block time.
//
// Three ways in, one set of clocks and statistics:
// - alternate / alternateWork: sides that give (or are timed for) seconds of wall clock;
// - runPairs / alternateFrames: sides that give a Cost, wall clock and the whole process's CPU time
//   (for work that other threads finish, such as a software GL driver's shading threads);
// - run: sides that are Google Benchmark functions with manual timing, registered block by block.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchblocks {

inline double clockSeconds(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

inline double wallSeconds() { return clockSeconds(CLOCK_MONOTONIC); }

// The calling thread's CPU time.
inline double threadSeconds() { return clockSeconds(CLOCK_THREAD_CPUTIME_ID); }

// CPU time of every thread of the process (a driver's worker threads included).
inline double processCpuSeconds() { return clockSeconds(CLOCK_PROCESS_CPUTIME_ID); }

struct Summary {
    double median = 0.0;
    double low = 0.0;
    double high = 0.0;
};

inline Summary summarise(std::vector<double> values) {
    Summary s;
    if (values.empty()) {
        return s;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.median = n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    s.low = values.front();
    s.high = values.back();
    return s;
}

inline double median(std::vector<double> v) { return summarise(std::move(v)).median; }

// One block's figures: its wall time and the process's CPU time over it.
struct Cost {
    double wall = 0.0;
    double cpu = 0.0;
};

// Times `work` (one block) by wall clock and process CPU time.
template <class Work>
Cost timeBlock(Work&& work) {
    const double cpu0 = processCpuSeconds();
    const double wall0 = wallSeconds();
    work();
    Cost c;
    c.wall = wallSeconds() - wall0;
    c.cpu = processCpuSeconds() - cpu0;
    return c;
}

struct Pairs {
    std::vector<Cost> a, b;  // per block, in turn order
    Summary wallRatio;       // a / b per pair of blocks
    Summary cpuRatio;
    Summary aWall, bWall, aCpu, bCpu;  // per block
};

// `blocks` blocks of each side; a side runs one block and gives its Cost.
template <class SideA, class SideB>
Pairs runPairs(int blocks, SideA&& sideA, SideB&& sideB) {
    Pairs r;
    std::vector<double> wallRatios, cpuRatios, aw, bw, ac, bc;
    for (int i = 0; i < blocks; ++i) {
        Cost x, y;
        if (i % 2 == 0) {
            x = sideA();
            y = sideB();
        } else {
            y = sideB();
            x = sideA();
        }
        r.a.push_back(x);
        r.b.push_back(y);
        if (y.wall > 0) wallRatios.push_back(x.wall / y.wall);
        if (y.cpu > 0) cpuRatios.push_back(x.cpu / y.cpu);
        aw.push_back(x.wall);
        bw.push_back(y.wall);
        ac.push_back(x.cpu);
        bc.push_back(y.cpu);
    }
    r.wallRatio = summarise(wallRatios);
    r.cpuRatio = summarise(cpuRatios);
    r.aWall = summarise(aw);
    r.bWall = summarise(bw);
    r.aCpu = summarise(ac);
    r.bCpu = summarise(bc);
    return r;
}

// Frames per block so that a block lasts about `blockSeconds`, from one timed frame of each side
// (after one untimed frame each, which pays a driver's first-use costs).
template <class Engine, class Peer>
int framesPerBlock(Engine& engine, Peer& peer, double blockSeconds) {
    engine();
    peer();
    const double slower = std::max({timeBlock(engine).wall, timeBlock(peer).wall, 1e-6});
    return std::clamp(static_cast<int>(blockSeconds / slower), 2, 200);
}

// runPairs over whole frames: each block runs as many frames as last about `blockSeconds`, and the
// costs are per frame.
template <class Engine, class Peer>
Pairs alternateFrames(int blocks, Engine engine, Peer peer, double blockSeconds = 0.15) {
    const int frames = framesPerBlock(engine, peer, blockSeconds);
    auto side = [frames](auto& frame) {
        return [frames, &frame] {
            Cost c = timeBlock([&] {
                for (int i = 0; i < frames; ++i) frame();
            });
            c.wall /= frames;
            c.cpu /= frames;
            return c;
        };
    };
    return runPairs(blocks, side(engine), side(peer));
}

// The figures of runPairs as counters (per unit: each block's time divided by `units`) and as one
// printed line.
inline void reportPairs(benchmark::State& state, const char* name, const Pairs& r, double units,
                        const char* unitName) {
    state.counters["ratio_wall_median"] = r.wallRatio.median;
    state.counters["ratio_wall_min"] = r.wallRatio.low;
    state.counters["ratio_wall_max"] = r.wallRatio.high;
    state.counters["ratio_cpu_median"] = r.cpuRatio.median;
    state.counters["engine_ms"] = r.aWall.median * 1e3 / units;
    state.counters["peer_ms"] = r.bWall.median * 1e3 / units;
    state.counters["engine_cpu_ms"] = r.aCpu.median * 1e3 / units;
    state.counters["peer_cpu_ms"] = r.bCpu.median * 1e3 / units;
    std::printf(
        "%s: engine / peer wall time per %s: median %.3f (%.3f .. %.3f over %zu blocks each); process CPU "
        "median %.3f (%.3f .. %.3f); engine %.3f ms wall, %.3f ms CPU; peer %.3f ms wall, %.3f ms CPU\n",
        name, unitName, r.wallRatio.median, r.wallRatio.low, r.wallRatio.high, r.a.size(), r.cpuRatio.median,
        r.cpuRatio.low, r.cpuRatio.high, r.aWall.median * 1e3 / units, r.aCpu.median * 1e3 / units,
        r.bWall.median * 1e3 / units, r.bCpu.median * 1e3 / units);
    std::fflush(stdout);
}

struct Result {
    double engineMedian = 0.0;  // seconds per block
    double peerMedian = 0.0;
    double ratioMedian = 0.0;  // engine / peer
    double ratioLow = 0.0;
    double ratioHigh = 0.0;
};

// Each side is called once per block and returns the seconds it measured (wall time of its own work
// by default: see timed()).
template <class Engine, class Peer>
Result alternate(int blocks, Engine&& engine, Peer&& peer) {
    const Pairs p = runPairs(
        blocks, [&] { return Cost{engine(), 0.0}; }, [&] { return Cost{peer(), 0.0}; });
    Result out;
    out.engineMedian = p.aWall.median;
    out.peerMedian = p.bWall.median;
    out.ratioMedian = p.wallRatio.median;
    out.ratioLow = p.wallRatio.low;
    out.ratioHigh = p.wallRatio.high;
    return out;
}

// A side that runs `work` `reps` times and gives the wall time taken.
template <class Work>
auto timed(int reps, Work work) {
    return [reps, work]() mutable {
        const double start = wallSeconds();
        for (int i = 0; i < reps; ++i) {
            work();
        }
        return wallSeconds() - start;
    };
}

// A Google Benchmark function's loop with manual timing: each iteration runs `work` and reports the
// time `clock` measured over it (the wall clock unless told).
template <class Work>
void timeEach(benchmark::State& state, Work&& work, double (*clock)() = wallSeconds) {
    for (auto _ : state) {
        const double start = clock();
        work();
        state.SetIterationTime(clock() - start);
    }
}

// Both sides are plain work of one block each, timed on the wall clock.
template <class Engine, class Peer>
Result alternateWork(int blocks, Engine&& engine, Peer&& peer) {
    return alternate(blocks, timed(1, std::ref(engine)), timed(1, std::ref(peer)));
}

// Puts the result on the benchmark's counters: the sides' median block times in milliseconds, or in
// microseconds per unit of work when a block does perBlock units.
inline void report(benchmark::State& state, const Result& r, const std::string& engine = "engine",
                   const std::string& peer = "peer", double perBlock = 0.0) {
    const bool perUnit = perBlock > 0.0;
    const double scale = perUnit ? 1e6 / perBlock : 1e3;
    const std::string unit = perUnit ? "_us" : "_ms";
    state.counters[engine + unit] = r.engineMedian * scale;
    state.counters[peer + unit] = r.peerMedian * scale;
    state.counters["ratio"] = r.ratioMedian;
    state.counters["ratio_low"] = r.ratioLow;
    state.counters["ratio_high"] = r.ratioHigh;
}

// A comparison of two Google Benchmark functions that time themselves (UseManualTime).
struct Comparison {
    std::string name;
    std::function<void(benchmark::State&)> baseline;
    std::function<void(benchmark::State&)> ours;
    double goal = 1.0;  // the ratio ours / baseline aimed at
};

// Keeps every run's time per iteration by name, besides printing as usual.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Registers each comparison's sides as `blocks` alternating blocks, runs them and prints the ratio
// ours / baseline of each block: median and spread.
inline int run(int argc, char** argv, const std::vector<Comparison>& comparisons, int blocks = 7,
               double minTime = 0.3) {
    benchmark::Initialize(&argc, argv);
    for (const Comparison& c : comparisons) {
        for (int b = 0; b < blocks; ++b) {
            const std::string base = c.name + "/baseline/block:" + std::to_string(b);
            const std::string ours = c.name + "/objects/block:" + std::to_string(b);
            auto add = [&](const std::string& n, const std::function<void(benchmark::State&)>& f) {
                benchmark::RegisterBenchmark(n.c_str(), f)->UseManualTime()->MinTime(minTime)->Unit(
                    benchmark::kMillisecond);
            };
            if (b % 2 == 0) {
                add(base, c.baseline);
                add(ours, c.ours);
            } else {
                add(ours, c.ours);
                add(base, c.baseline);
            }
        }
    }
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    for (const Comparison& c : comparisons) {
        std::vector<double> ratios;
        for (int b = 0; b < blocks; ++b) {
            const auto base = collector.times.find(c.name + "/baseline/block:" + std::to_string(b));
            const auto ours = collector.times.find(c.name + "/objects/block:" + std::to_string(b));
            if (base == collector.times.end() || ours == collector.times.end() || base->second <= 0.0) continue;
            ratios.push_back(ours->second / base->second);
        }
        if (ratios.empty()) continue;
        const Summary s = summarise(ratios);
        std::printf("%s: ratio objects / baseline over %zu blocks: median %.3f, spread %.3f .. %.3f (goal <= %.2f)\n",
                    c.name.c_str(), ratios.size(), s.median, s.low, s.high, c.goal);
        std::fflush(stdout);
    }
    benchmark::Shutdown();
    return 0;
}

// The usual benchmark program: runs what the command line selects, then `tearDown`, which releases
// the fixtures that must go before the application (and the GL context) while it still exists.
template <typename TearDown>
int runAndTearDown(int argc, char** argv, TearDown&& tearDown) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tearDown();
    return 0;
}

}  // namespace benchblocks
