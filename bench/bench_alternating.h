// Two ways of doing the same work, timed in alternating blocks inside one process, so that a change in
// the machine's load falls on both alike. Which side runs first swaps from block to block.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

struct Alternating {
    std::vector<double> first;   // seconds per block of the first side
    std::vector<double> second;  // of the second side
};

// blocks blocks of each side; each call of a side is one block.
template <typename First, typename Second>
Alternating runAlternating(int blocks, First&& first, Second&& second) {
    using Clock = std::chrono::steady_clock;
    Alternating out;
    auto time = [](auto& side) {
        const Clock::time_point t0 = Clock::now();
        side();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (int i = 0; i < blocks; ++i) {
        if (i % 2 == 0) {
            out.first.push_back(time(first));
            out.second.push_back(time(second));
        } else {
            out.second.push_back(time(second));
            out.first.push_back(time(first));
        }
    }
    return out;
}

inline double median(std::vector<double> v) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Counters: the median block time of each side in milliseconds, or in microseconds per unit of work
// when a block does perBlock units; and the ratio first / second of each pair of blocks: its median,
// lowest and highest.
inline void reportAlternating(benchmark::State& state, const Alternating& r, const std::string& firstName,
                              const std::string& secondName, double perBlock = 0.0) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < r.first.size() && i < r.second.size(); ++i) {
        if (r.second[i] > 0.0) {
            ratios.push_back(r.first[i] / r.second[i]);
        }
    }
    const bool perUnit = perBlock > 0.0;
    const double scale = perUnit ? 1e6 / perBlock : 1e3;
    const std::string unit = perUnit ? "_us" : "_ms";
    state.counters[firstName + unit] = median(r.first) * scale;
    state.counters[secondName + unit] = median(r.second) * scale;
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_min"] = ratios.empty() ? 0.0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = ratios.empty() ? 0.0 : *std::max_element(ratios.begin(), ratios.end());
    state.counters["blocks"] = static_cast<double>(ratios.size());
}

}  // namespace bench
