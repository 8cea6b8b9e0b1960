// A walker's click against the bare search: 1,000 scripted clicks at seeded free cells of the
// hallway's path map, each starting a walk (the searcher refreshed from the map, the search from the
// target to the walker, the curve through the cell centres), against FindPath on the same start and
// goal cells plus a plain vector filled with the same points. Each click starts where the previous
// one ended. The two sides alternate in blocks of all 1,000 clicks (BM_WalkerClickRatio).
//
// The map is the demo's "_Locations/Puzzles/DormHallway/PathMap/dormhallway.map"; without it a
// generated map of rooms and corridors of similar size stands in (logged).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Rooms/Kit/cPathWalker.h"
#include "bench_blocks.h"
#include "geom/a_pathfind.h"

namespace {

constexpr int kClicks = 1000;
constexpr float kCellSize = 10.0f;
const aVector2 kRoomPos{180.0f, 40.0f};

struct Click {
    int32_t x0, y0, x1, y1;
};

struct World {
    cPathMap paths;
    std::vector<Click> clicks;
    std::string source;
};

// Rooms of 12 x 10 cells along a corridor, doors in their walls: 60 x 44 cells.
void generatedMap(aPathfindMap& map) {
    constexpr int w = 60, h = 44;
    map.Create(w, h, 4);
    const uint8_t wall = map.GetBlockedCode();
    for (int c = 0; c < w; ++c) {
        for (int r : {18, 26}) map.SetCell(r, c, wall);
    }
    for (int c = 0; c < w; c += 12) {
        for (int r = 0; r < h; ++r) {
            if (r != 18 && r != 26) map.SetCell(r, c, wall);
        }
    }
    for (int c = 6; c < w; c += 12) {
        map.SetCell(18, c, 0);
        map.SetCell(26, c, 0);
        map.SetCell(18, c + 1, 0);
        map.SetCell(26, c + 1, 0);
    }
    for (int r = 4; r < h; r += 10) {
        for (int c = 1; c < w; c += 12) map.SetCell(r, c + 4, wall);  // furniture
    }
    map.Presearch();
}

void setUp(World& made) {
    const std::string path =
        std::string(ZENTHA_SOURCE_DIR) + "demo/GameData/_Locations/Puzzles/DormHallway/PathMap/dormhallway.map";
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!bytes.empty() && made.paths.map.LoadFromMemory(bytes.data(), bytes.size())) {
        made.source = "the hallway's map";
    } else {
        std::printf("bench_walker: %s missing or unreadable, using a generated 60 x 44 map\n", path.c_str());
        generatedMap(made.paths.map);
        made.source = "a generated map";
    }
    cPathMap& p = made.paths;
    p.finder.Init(&p.map, 8, true, true, 1);
    p.cellSize = kCellSize;
    p.bound = true;

    // Free cells of the largest region, drawn with a fixed seed; each click goes from the last
    // target to the next one (pairs without a path are drawn again).
    const int w = p.map.GetWidth(), h = p.map.GetHeight();
    std::vector<int> count(256, 0);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            if (p.map.GetCell(r, c) != p.map.GetBlockedCode()) ++count[p.map.GetGroup(r, c)];
        }
    }
    int region = 1;
    for (int g = 1; g < 254; ++g) {
        if (count[g] > count[region]) region = g;
    }
    std::mt19937 rng(24);
    auto draw = [&](int32_t& x, int32_t& y) {
        do {
            x = static_cast<int32_t>(rng() % static_cast<uint32_t>(w));
            y = static_cast<int32_t>(rng() % static_cast<uint32_t>(h));
        } while (p.map.GetCell(y, x) == p.map.GetBlockedCode() || p.map.GetGroup(y, x) != region);
    };
    int32_t x = 0, y = 0;
    draw(x, y);
    aPathfindPath probe;
    while (static_cast<int>(made.clicks.size()) < kClicks) {
        Click c{x, y, 0, 0};
        draw(c.x1, c.y1);
        if (!p.finder.FindPath(&probe, c.x1, c.y1, c.x0, c.y0, 1, 8000)) continue;
        made.clicks.push_back(c);
        x = c.x1;
        y = c.y1;
    }
}

World& world() {
    static World w;
    static const bool ready = (setUp(w), true);
    (void)ready;
    return w;
}

// The engine's side: a walker placed on each click's start, then the walk.
struct EngineSide {
    World& w;
    cPathWalker walker{cPathWalker::Variant::HALLWAY};
    long started = 0;

    explicit EngineSide(World& world) : w(world) {
        walker.SetCellSize(kCellSize);
        walker.OnRoomPos(kRoomPos);
    }
    void operator()() {
        for (const Click& c : w.clicks) {
            walker.SetCell(c.x0, c.y0);
            started += walker.WalkToCell(w.paths, c.x1, c.y1, kRoomPos, 1) ? 1 : 0;
        }
    }
};

// The peer: the search alone and the same points into a plain vector.
struct PeerSide {
    World& w;
    aPathfinder finder;
    aPathfindPath path;
    std::vector<aVector2> points;
    long found = 0;

    explicit PeerSide(World& world) : w(world) { finder.Init(&w.paths.map, 8, true, true, 1); }
    void operator()() {
        for (const Click& c : w.clicks) {
            if (!finder.FindPath(&path, c.x1, c.y1, c.x0, c.y0, 1, 8000)) continue;
            ++found;
            points.clear();
            points.push_back(aVector2{c.x0 * kCellSize + kCellSize * 0.5f + kRoomPos.x,
                                      c.y0 * kCellSize + kCellSize * 0.5f + kRoomPos.y});
            const auto& straight = path.GetStraightPoints();
            for (std::size_t i = straight.size() - 1; i-- > 0;) {
                points.push_back(aVector2{static_cast<float>(static_cast<int>(straight[i].x * kCellSize + kRoomPos.x +
                                                                              kCellSize * 0.5f)),
                                          static_cast<float>(static_cast<int>(straight[i].y * kCellSize + kRoomPos.y +
                                                                              kCellSize * 0.5f))});
            }
            benchmark::DoNotOptimize(points.data());
        }
    }
};

void BM_WalkerClicks(benchmark::State& state) {
    EngineSide engine(world());
    for (auto _ : state) engine();
    state.counters["walks_per_block"] = static_cast<double>(engine.started) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WalkerClicks)->Unit(benchmark::kMillisecond);

void BM_SearchAndPoints(benchmark::State& state) {
    PeerSide peer(world());
    for (auto _ : state) peer();
    state.counters["found_per_block"] = static_cast<double>(peer.found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SearchAndPoints)->Unit(benchmark::kMillisecond);

// Both sides in 15 alternating blocks of all 1,000 clicks.
void BM_WalkerClickRatio(benchmark::State& state) {
    World& w = world();
    EngineSide engine(w);
    PeerSide peer(w);
    engine();  // warm both
    peer();
    for (auto _ : state) {
        const benchblocks::Result r = benchblocks::alternateWork(15, engine, peer);
        benchblocks::report(state, r, "walker", "search", kClicks);
        std::printf("bench_walker (%s, %zu clicks): walker / search per block: median %.3f, spread %.3f .. %.3f "
                    "(goal <= 2); walker %.2f us, search %.2f us a click\n",
                    w.source.c_str(), w.clicks.size(), r.ratioMedian, r.ratioLow, r.ratioHigh,
                    r.engineMedian * 1e6 / kClicks, r.peerMedian * 1e6 / kClicks);
    }
}
BENCHMARK(BM_WalkerClickRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
