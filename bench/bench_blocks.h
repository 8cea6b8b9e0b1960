#pragma once

// Two sides of a comparison run alternately in short blocks in one process, so that both see the
// same machine load; afterwards the ratio of each block (ours / baseline, time per iteration) is
// printed with its median and spread.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchblocks {

// The calling thread's CPU time in seconds.
inline double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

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

inline int run(int argc, char** argv, const std::vector<Comparison>& comparisons, int blocks = 7,
               double minTime = 0.3) {
    benchmark::Initialize(&argc, argv);
    for (const Comparison& c : comparisons) {
        for (int b = 0; b < blocks; ++b) {
            // Which side goes first alternates too.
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
        std::sort(ratios.begin(), ratios.end());
        const double median = ratios.size() % 2 != 0 ? ratios[ratios.size() / 2]
                                                     : 0.5 * (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]);
        std::printf("%s: ratio objects / baseline over %zu blocks: median %.3f, spread %.3f .. %.3f (goal <= %.2f)\n",
                    c.name.c_str(), ratios.size(), median, ratios.front(), ratios.back(), c.goal);
        std::fflush(stdout);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchblocks
