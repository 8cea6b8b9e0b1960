// Rebuilding an open 100-anchor Bezier curve against a plain loop that evaluates the cubic at as many
// points as the tessellation holds, into an array allocated beforehand (the two alternate in blocks in
// BM_AlternatingRatio; the single runs show each side alone); and following the curve.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "bench_alloc_count.h"
#include "bench_blocks.h"
#include "geom/a_curve.h"

namespace {

aCurve makeCurve() {
    std::mt19937 rng(100);
    std::uniform_real_distribution<float> x(0.0f, 1024.0f);
    std::uniform_real_distribution<float> y(0.0f, 768.0f);
    aCurve c;
    c.SetType(aTrajectory::TYPE_BEZIER);
    for (int i = 0; i < 100; ++i) {
        c.AddPoint(x(rng), y(rng));
    }
    for (int i = 0; i < c.GetPointCount(); i += 3) {
        c.SmoothPoint(i);
    }
    return c;
}

// The curve is rebuilt once before the loop, so the allocations that follow count only rebuilds of
// a curve that has already been built. Each iteration adds the change in the global allocation
// counter across its one Rebuild, so the "allocations" counter is the total over all iterations,
// not a per-rebuild figure.
void BM_CurveRebuild(benchmark::State& state) {
    aCurve c = makeCurve();
    c.Rebuild();
    long allocations = 0;
    for (auto _ : state) {
        const long before = benchalloc::g_allocations.load();
        c.Rebuild();
        allocations += benchalloc::g_allocations.load() - before;
        benchmark::DoNotOptimize(c.GetTessellation().data());
    }
    state.counters["points"] = static_cast<double>(c.GetTessellation().size());
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_CurveRebuild)->Unit(benchmark::kMicrosecond);

// The cubic at as many points as the curve's tessellation, spread evenly over the segments.
class PlainCubicLoop {
public:
    // The points are copied and m_out is sized once, to the curve's tessellation length at
    // construction, so run itself never allocates.
    explicit PlainCubicLoop(const aCurve& c) : m_points(c.GetPoints()), m_out(c.GetTessellation().size()) {}

    void run() {
        const std::vector<aTrajectoryPoint>& p = m_points;
        const std::size_t points = m_out.size();
        // Anchors sit every third point, so 100 points give 33 segments. At least four points are
        // needed for segments to be at least 1, since it is a divisor below.
        const std::size_t segments = (p.size() - 1) / 3;
        std::size_t n = 0;
        m_out[n++] = aCurve::Vertex{p[0].x, p[0].y};
        for (std::size_t s = 0; s < segments; ++s) {
            const aTrajectoryPoint& a = p[3 * s];
            const aTrajectoryPoint& h1 = p[3 * s + 1];
            const aTrajectoryPoint& h2 = p[3 * s + 2];
            const aTrajectoryPoint& b = p[3 * s + 3];
            // Splits the points-1 vertices after the first among the segments by difference of
            // floors, so the counts always sum to exactly points-1. For example, with 101 points
            // and 33 segments, segment 0 gets 100*1/33 - 0 = 3 and the last gets 100 - 100*32/33 =
            // 4.
            const std::size_t count = (points - 1) * (s + 1) / segments - (points - 1) * s / segments;
            for (std::size_t k = 1; k <= count; ++k) {
                // t starts at 1/count, not 0, because t = 0 is the previous segment's end (or the
                // vertex written before the loop). At k == count, t is exactly 1 and the vertex is
                // b.
                const float t = static_cast<float>(k) / static_cast<float>(count);
                const float u = 1.0f - t;
                // Cubic Bernstein weights; they sum to 1 for any t.
                const float c0 = u * u * u;
                const float c1 = 3.0f * t * u * u;
                const float c2 = 3.0f * t * t * u;
                const float c3 = t * t * t;
                m_out[n++] = aCurve::Vertex{c0 * a.x + c1 * h1.x + c2 * h2.x + c3 * b.x,
                                            c0 * a.y + c1 * h1.y + c2 * h2.y + c3 * b.y};
            }
        }
        // Keeps the stores into m_out from being dropped as unused.
        benchmark::DoNotOptimize(m_out.data());
        benchmark::ClobberMemory();
    }
    std::size_t size() const { return m_out.size(); }

private:
    std::vector<aTrajectoryPoint> m_points;
    std::vector<aCurve::Vertex> m_out;
};

void BM_PlainCubicLoop(benchmark::State& state) {
    PlainCubicLoop loop(makeCurve());
    for (auto _ : state) {
        loop.run();
    }
    state.counters["points"] = static_cast<double>(loop.size());
}
BENCHMARK(BM_PlainCubicLoop)->Unit(benchmark::kMicrosecond);

// Both sides in 11 alternating blocks each, a block being 500 rebuilds or 500 plain loops; the times
// are per rebuild.
void BM_AlternatingRatio(benchmark::State& state) {
    constexpr int kPerBlock = 500;
    aCurve c = makeCurve();
    // The loop takes its point copy and output length from c at this moment.
    PlainCubicLoop loop(c);
    auto rebuild = [&] {
        for (int i = 0; i < kPerBlock; ++i) {
            c.Rebuild();
            benchmark::DoNotOptimize(c.GetTessellation().data());
        }
    };
    auto plain = [&] {
        for (int i = 0; i < kPerBlock; ++i) {
            loop.run();
        }
    };
    // One untimed block of each side runs first, so neither side's first timed block carries
    // first-run costs.
    rebuild();
    plain();
    for (auto _ : state) {
        const benchblocks::Result r = benchblocks::alternateWork(11, rebuild, plain);
        benchblocks::report(state, r, "rebuild", "plain", kPerBlock);
    }
    state.counters["points"] = static_cast<double>(c.GetTessellation().size());
}
BENCHMARK(BM_AlternatingRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

// Following the whole curve in steps of 3 pixels.
void BM_CurveUpdate(benchmark::State& state) {
    aCurve c = makeCurve();
    long steps = 0;
    long allocations = 0;
    for (auto _ : state) {
        const long before = benchalloc::g_allocations.load();
        c.Start();
        // Update moves 3 pixels along the curve and keeps returning MOVING until the end is
        // reached. Start rewinds the curve, so every iteration walks the whole curve.
        while (c.Update(3.0f) == aCurve::MOVING) {
            ++steps;
        }
        float x, y, a;
        c.GetPosition(x, y, &a);
        allocations += benchalloc::g_allocations.load() - before;
        benchmark::DoNotOptimize(x);
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    // Steps are summed over all iterations; kIsRate reports them per second.
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CurveUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
