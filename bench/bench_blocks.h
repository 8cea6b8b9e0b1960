#pragma once

// Two sides of a comparison timed in short alternating blocks inside one process, so that whatever
// load the machine carries falls on both alike. Each block runs one side and then the other (which
// goes first changes every block); the ratio of the pair is kept per block, and the benchmark reports
// its median with the lowest and highest (the spread), beside each side's median block time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace benchblocks {

struct Result {
    double engineMedian = 0.0;  // seconds per block
    double peerMedian = 0.0;
    double ratioMedian = 0.0;   // engine / peer
    double ratioLow = 0.0;
    double ratioHigh = 0.0;
};

inline double median(std::vector<double> v) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

inline double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Each side is called once per block and returns the seconds it measured (wall time of its own work
// by default: see timed()).
template <class Engine, class Peer>
Result alternate(int blocks, Engine&& engine, Peer&& peer) {
    std::vector<double> e, p, r;
    for (int b = 0; b < blocks; ++b) {
        double te = 0.0, tp = 0.0;
        if (b % 2 == 0) {
            te = engine();
            tp = peer();
        } else {
            tp = peer();
            te = engine();
        }
        e.push_back(te);
        p.push_back(tp);
        r.push_back(tp > 0.0 ? te / tp : 0.0);
    }
    Result out;
    out.engineMedian = median(e);
    out.peerMedian = median(p);
    out.ratioMedian = median(r);
    out.ratioLow = r.empty() ? 0.0 : *std::min_element(r.begin(), r.end());
    out.ratioHigh = r.empty() ? 0.0 : *std::max_element(r.begin(), r.end());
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

// Both sides are plain work of one block each, timed on the wall clock.
template <class Engine, class Peer>
Result alternateWork(int blocks, Engine&& engine, Peer&& peer) {
    auto time = [](auto& work) {
        const double start = wallSeconds();
        work();
        return wallSeconds() - start;
    };
    return alternate(blocks, [&] { return time(engine); }, [&] { return time(peer); });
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

}  // namespace benchblocks
