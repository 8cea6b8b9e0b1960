#pragma once

// Two sides of a comparison timed in short blocks that take turns inside one process, so that a change
// in the machine's load moves both. Each side's block function runs one block and returns what it
// measured (seconds of wall clock, or any other cost); the ratio of each pair of blocks is kept.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace alternating {

inline double wallSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU time of every thread of the process (a driver's worker threads included).
inline double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One block's figures: its wall time and the process's CPU time over it.
struct Block {
    double wall = 0.0;
    double cpu = 0.0;
};

// Times `run` (one block of work) by wall clock and process CPU time.
template <class Run>
Block timeBlock(Run&& run) {
    const double cpu0 = processCpuSeconds();
    const double wall0 = wallSeconds();
    run();
    Block b;
    b.wall = wallSeconds() - wall0;
    b.cpu = processCpuSeconds() - cpu0;
    return b;
}

struct Summary {
    double median = 0.0;
    double low = 0.0;
    double high = 0.0;
};

inline Summary summarise(std::vector<double> values) {
    Summary s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.median = n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    s.low = values.front();
    s.high = values.back();
    return s;
}

struct Result {
    std::vector<Block> a, b;  // per block, in turn order
    Summary wallRatio;        // a / b per pair of blocks
    Summary cpuRatio;
    Summary aWall, bWall, aCpu, bCpu;  // per block
};

// `blocks` blocks of each side, a first in odd pairs and b first in even ones.
inline Result run(int blocks, const std::function<Block()>& sideA, const std::function<Block()>& sideB) {
    Result r;
    std::vector<double> wallRatios, cpuRatios, aw, bw, ac, bc;
    for (int i = 0; i < blocks; ++i) {
        Block x, y;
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

// The figures as counters of the benchmark (per unit: each block's time divided by `units`) and as
// one printed line.
inline void report(benchmark::State& state, const char* name, const Result& r, double units, const char* unitName) {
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

}  // namespace alternating
