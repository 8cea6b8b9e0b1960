#pragma once

// Two sides of a comparison measured in alternating short blocks in one process, so that a change
// of machine load moves both: block i of the engine and block i of the peer form one pair (which
// of them runs first alternates), and the ratio is taken per pair. Reported: the median time per
// frame of each side, the median ratio and its spread (lowest and highest pair), for the wall clock
// and for the whole process's CPU time (drivers that shade on worker threads count too).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace paired {

inline double seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

struct Result {
    std::vector<double> engineWall, peerWall, engineCpu, peerCpu;  // seconds per frame, per block
    std::vector<double> wallRatio, cpuRatio;                        // engine / peer, per pair
};

// One block: `frames` calls of frame(), timed as a whole.
template <class Frame>
void block(Frame& frame, int frames, std::vector<double>& wall, std::vector<double>& cpu) {
    const double w0 = seconds(CLOCK_MONOTONIC), c0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < frames; ++i) frame();
    wall.push_back((seconds(CLOCK_MONOTONIC) - w0) / frames);
    cpu.push_back((seconds(CLOCK_PROCESS_CPUTIME_ID) - c0) / frames);
}

// Frames per block so that a block lasts about `blockSeconds`, from one timed frame of each side
// (after one untimed frame each, which pays the driver's first-use costs).
template <class Engine, class Peer>
int framesPerBlock(Engine& engine, Peer& peer, double blockSeconds) {
    engine();
    peer();
    std::vector<double> w, c;
    block(engine, 1, w, c);
    block(peer, 1, w, c);
    const double slower = std::max({w[0], w[1], 1e-6});
    return std::clamp(static_cast<int>(blockSeconds / slower), 2, 200);
}

template <class Engine, class Peer>
Result alternate(Engine engine, Peer peer, int blocks, double blockSeconds = 0.15) {
    Result r;
    const int frames = framesPerBlock(engine, peer, blockSeconds);
    for (int i = 0; i < blocks; ++i) {
        if (i % 2 == 0) {
            block(engine, frames, r.engineWall, r.engineCpu);
            block(peer, frames, r.peerWall, r.peerCpu);
        } else {
            block(peer, frames, r.peerWall, r.peerCpu);
            block(engine, frames, r.engineWall, r.engineCpu);
        }
        r.wallRatio.push_back(r.engineWall.back() / r.peerWall.back());
        r.cpuRatio.push_back(r.engineCpu.back() / r.peerCpu.back());
    }
    return r;
}

// Counters of a result, milliseconds per frame; the benchmark's own time is the engine's median.
inline void report(benchmark::State& state, const Result& r) {
    const auto lo = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    const auto hi = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    state.counters["engine_ms"] = median(r.engineWall) * 1e3;
    state.counters["peer_ms"] = median(r.peerWall) * 1e3;
    state.counters["engine_cpu_ms"] = median(r.engineCpu) * 1e3;
    state.counters["peer_cpu_ms"] = median(r.peerCpu) * 1e3;
    state.counters["ratio"] = median(r.wallRatio);
    state.counters["ratio_lo"] = lo(r.wallRatio);
    state.counters["ratio_hi"] = hi(r.wallRatio);
    state.counters["cpu_ratio"] = median(r.cpuRatio);
    state.counters["blocks"] = static_cast<double>(r.wallRatio.size());
}

}  // namespace paired
