// The grid search against a textbook A* on the same 512 x 512 map: same neighbours, corner rule, step
// costs and heuristic (f = g + unscaled Manhattan distance), over a plain byte array of the cells,
// with a std::priority_queue, a g array and improved cells opened again. The two alternate in blocks
// of all 24 searches (BM_AlternatingRatio); the single runs show each side alone.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <queue>
#include <random>
#include <vector>

#include "bench_alloc_count.h"
#include "bench_blocks.h"
#include "geom/a_pathfind.h"

namespace {

// The map is square, and every flat index used below is row * kSide + column.
constexpr int kSide = 512;
// The textbook search treats a cell as a wall when its low four bits equal this value. The engine
// map is built from the same cells.
constexpr uint8_t kWall = 15;

// One search task, from (x0, y0) to (x1, y1). x is the column and y is the row, so cell lookups
// pass y first and flat indices are y * kSide + x.
struct Pair {
    int x0, y0, x1, y1;
};

struct World {
    aPathfindMap map;
    std::vector<Pair> pairs;
    uint32_t straightCost = 0;
    uint32_t diagonalCost = 0;

    // The fixed seed makes the walls, blocks and pairs the same on every run, so both searches
    // always face the same work.
    World() {
        std::mt19937 rng(512);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        map.Create(kSide, kSide, 4);
        for (int r = 0; r < kSide; ++r) {
            for (int c = 0; c < kSide; ++c) {
                // Every cell starts as floor with value 1. That value is also the multiplier the
                // textbook search applies to the step cost when it enters the cell.
                map.SetCell(r, c, 1);
            }
        }
        // Walls: long straight pieces with gaps.
        for (int i = 0; i < 140; ++i) {
            const int r = pick(1, kSide - 2);
            const int c = pick(1, kSide - 2);
            const int len = pick(20, 160);
            const bool horizontal = pick(0, 1) == 1;
            // A piece runs along one row or one column. The bounds test drops the part that runs
            // past the edge. Every 37th cell (k % 37 == 36) stays open as a gap, so a piece of
            // length 100 has gaps at k = 36 and k = 72.
            for (int k = 0; k < len; ++k) {
                const int rr = horizontal ? r : r + k;
                const int cc = horizontal ? c + k : c;
                if (rr < kSide && cc < kSide && k % 37 != 36) {
                    map.SetCell(rr, cc, kWall);
                }
            }
        }
        // Scattered blocks.
        for (int i = 0; i < 2500; ++i) {
            // Starting at most kSide - 6 with a side of at most 4 keeps each block clear of the
            // last rows and columns.
            const int r = pick(1, kSide - 6);
            const int c = pick(1, kSide - 6);
            const int s = pick(1, 4);
            for (int dr = 0; dr < s; ++dr) {
                for (int dc = 0; dc < s; ++dc) {
                    map.SetCell(r + dr, c + dc, kWall);
                }
            }
        }
        // Called once every cell is final. The group lookups below come after it.
        map.Presearch();
        // The pairs: far apart, in the region of the map's centre.
        int cr = kSide / 2;
        int cc = kSide / 2;
        // The exact centre may be a wall, so the walk moves right until it reaches an open cell
        // and uses that cell's group.
        while (map.GetCell(cr, cc) == kWall) {
            ++cc;
        }
        const uint8_t region = map.GetGroup(cr, cc);
        // Draws stop at 24 pairs. A pair is kept only when both ends share the centre's group and
        // their Manhattan distance exceeds 256, so short or cross-region searches never enter the
        // set.
        while (pairs.size() < 24) {
            const Pair p{pick(1, kSide - 2), pick(1, kSide - 2), pick(1, kSide - 2), pick(1, kSide - 2)};
            if (map.GetGroup(p.y0, p.x0) == region && map.GetGroup(p.y1, p.x1) == region &&
                std::abs(p.x1 - p.x0) + std::abs(p.y1 - p.y0) > kSide / 2) {
                pairs.push_back(p);
            }
        }
        uint64_t sum = 0;
        for (int r = 0; r < kSide; ++r) {
            for (int c = 0; c < kSide; ++c) {
                sum += map.GetCell(r, c);
            }
        }
        // The step cost is the integer mean of all cell values. For example, if 10% of cells were
        // walls, the mean would be 0.9 * 1 + 0.1 * 15 = 2.4, which gives a cost of 2.
        straightCost = static_cast<uint32_t>(sum / (kSide * kSide));
        diagonalCost = straightCost;  // weight 1
    }
};

// Built once, on first use, and shared by all three benchmarks so they search the same map and
// pairs.
World& world() {
    static World w;
    return w;
}

// The textbook search, over its own copy of the cells (row-major bytes, the blocked border included).
class TextbookAStar {
public:
    // Copies kSide * kSide bytes starting at GetCells() and reads them row-major. m_g holds one
    // best-cost slot per cell.
    explicit TextbookAStar(const World& w)
        : m_world(w), m_cells(w.map.GetCells(), w.map.GetCells() + kSide * kSide), m_g(kSide * kSide) {}

    bool find(const Pair& p) {
        struct Entry {
            uint32_t f, g;
            int32_t cell;
            // Ordering by f alone, together with std::greater, turns the priority_queue into a
            // min-heap on f.
            bool operator>(const Entry& o) const { return f > o.f; }
        };
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        // UINT32_MAX marks a cell not reached yet. The reset on each call keeps one search from
        // seeing costs left by the previous one.
        std::fill(m_g.begin(), m_g.end(), UINT32_MAX);
        const uint8_t* cells = m_cells.data();
        auto wall = [cells](int r, int c) { return (cells[r * kSide + c] & 15) == kWall; };
        const int start = p.y0 * kSide + p.x0;
        const int goal = p.y1 * kSide + p.x1;
        m_g[static_cast<std::size_t>(start)] = 0;
        open.push({0, 0, start});
        // The four straight moves come first and the four diagonal ones last. The k >= 4 and k < 4
        // tests below depend on this order.
        static const int steps[8][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        while (!open.empty()) {
            const Entry e = open.top();
            open.pop();
            // A cell can be pushed again each time its cost improves. Only the entry whose g still
            // equals the recorded best is expanded.
            if (e.g != m_g[static_cast<std::size_t>(e.cell)]) {
                continue;  // a stale entry of a cell improved since
            }
            if (e.cell == goal) {
                return true;
            }
            const int r = e.cell / kSide;
            const int c = e.cell % kSide;
            for (int k = 0; k < 8; ++k) {
                const int nr = r + steps[k][0];
                const int nc = c + steps[k][1];
                if (nr < 0 || nc < 0 || nr >= kSide || nc >= kSide || wall(nr, nc)) {
                    continue;
                }
                // A diagonal step is refused only when both cells beside the corner are walls. A
                // single wall still lets it pass.
                if (k >= 4 && wall(r, nc) && wall(nr, c)) {
                    continue;
                }
                const int n = nr * kSide + nc;
                const uint32_t cost = k < 4 ? m_world.straightCost : m_world.diagonalCost;
                // Entering n costs its cell value times the step cost. With floor value 1 and
                // straightCost 2, one step adds 2.
                const uint32_t g = e.g + (cells[n] & 15u) * cost;
                if (g < m_g[static_cast<std::size_t>(n)]) {
                    m_g[static_cast<std::size_t>(n)] = g;
                    // The heuristic is the plain Manhattan distance to the goal, not multiplied by
                    // the step cost.
                    const uint32_t h = static_cast<uint32_t>(std::abs(p.x1 - nc) + std::abs(p.y1 - nr));
                    open.push({g + h, g, n});
                }
            }
        }
        // The queue ran dry, so the goal is not reachable from the start.
        return false;
    }

private:
    const World& m_world;
    std::vector<uint8_t> m_cells;
    std::vector<uint32_t> m_g;
};

void BM_FindPath(benchmark::State& state) {
    World& w = world();
    aPathfinder finder;
    finder.Init(&w.map, 8, true, false, 1);
    aPathfindPath path;
    for (const Pair& p : w.pairs) {
        // Every pair is checked once before timing. If any pair fails, the benchmark is skipped
        // rather than timing searches that end early.
        if (!finder.FindPath(&path, p.x0, p.y0, p.x1, p.y1, 1, 1 << 30)) {
            state.SkipWithError("no path");
            return;
        }
    }
    long allocations = 0;
    for (auto _ : state) {
        // The counter comes from bench_alloc_count. Only the difference across each timed pass is
        // added, so setup allocations are excluded.
        const long before = benchalloc::g_allocations.load();
        for (const Pair& p : w.pairs) {
            benchmark::DoNotOptimize(finder.FindPath(&path, p.x0, p.y0, p.x1, p.y1, 1, 1 << 30));
        }
        allocations += benchalloc::g_allocations.load() - before;
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["pairs"] = static_cast<double>(w.pairs.size());
}
BENCHMARK(BM_FindPath)->Unit(benchmark::kMillisecond);

void BM_TextbookAStar(benchmark::State& state) {
    World& w = world();
    TextbookAStar astar(w);
    for (const Pair& p : w.pairs) {
        if (!astar.find(p)) {
            state.SkipWithError("no path");
            return;
        }
    }
    for (auto _ : state) {
        for (const Pair& p : w.pairs) {
            benchmark::DoNotOptimize(astar.find(p));
        }
    }
}
BENCHMARK(BM_TextbookAStar)->Unit(benchmark::kMillisecond);

// Both sides in 11 alternating blocks each, a block being all 24 searches.
void BM_AlternatingRatio(benchmark::State& state) {
    World& w = world();
    aPathfinder finder;
    finder.Init(&w.map, 8, true, false, 1);
    aPathfindPath path;
    TextbookAStar astar(w);
    auto engine = [&] {
        for (const Pair& p : w.pairs) {
            benchmark::DoNotOptimize(finder.FindPath(&path, p.x0, p.y0, p.x1, p.y1, 1, 1 << 30));
        }
    };
    auto textbook = [&] {
        for (const Pair& p : w.pairs) {
            benchmark::DoNotOptimize(astar.find(p));
        }
    };
    // One untimed pass of each side runs first, so no block pays for first use.
    engine();  // warm both
    textbook();
    for (auto _ : state) {
        const benchblocks::Result r = benchblocks::alternateWork(11, engine, textbook);
        benchblocks::report(state, r, "engine", "textbook");
    }
}
// A single iteration is enough because alternateWork already repeats the blocks.
BENCHMARK(BM_AlternatingRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
