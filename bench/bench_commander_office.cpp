// The commander's office while its papers fly: 100 paper bits, each on a curve of 50 control points
// (twelve curves shared in turn), 1,000 frames of the room's paper update, against a loop written
// here that advances copies of the same curves with the same speed, boost, spin and angle arithmetic
// and sets the items' positions and angles directly. Both sides alternate in blocks in one run, each
// timed by its thread's CPU time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Rooms/Puzzles/CommanderOffice.h"
#include "bench_blocks.h"
#include "bench_room_fixture.h"
#include "bench_scene_world.h"
#include "items/CSpyItem.h"
#include "util/a_random.h"

using namespace benchworld;

namespace {

constexpr int kPapers = 100;
constexpr int kCurves = 12;
constexpr int kPointsPerCurve = 50;
constexpr int kFrames = 1000;
constexpr float kStep = 1.0f / 60.0f;

// A closed spline of 50 points wandering over the room.
aTrajectory makeTrajectory(uint32_t seed) {
    Seeded rnd(seed);
    aTrajectory t;
    t.SetType(aTrajectory::TYPE_SPLINE);
    for (int i = 0; i < kPointsPerCurve; ++i) {
        t.AddPoint(static_cast<float>(40 + rnd.next() % 940), static_cast<float>(40 + rnd.next() % 680));
    }
    t.SetClosed(true);
    return t;
}

// The paper bits "PAPER_BIT_<i>" over image objects.
benchroom::RoomTexts paperTexts() {
    benchroom::RoomTexts t;
    for (int i = 0; i < kPapers; ++i) {
        const std::string n = std::to_string(i);
        t.objects += "[o" + n + "]\nClass = image\nImage = pic" + std::to_string(i % 20) + "\nX = " +
                     std::to_string(10 * (i % 90)) + "\nY = 700\n";
        t.items += "[PAPER_BIT_" + n + "]\nObject = o" + n + "\n";
    }
    return t;
}

class BenchOffice : public benchroom::MemoryRoomOf<CCommanderOffice> {};

// The reference: the same motion written out over copies of the curves.
class PlainPapers {
public:
    struct Paper {
        aCurve path;
        CSpyItem* item = nullptr;
        float boost = 12.0f;
        float speed = 100.0f;
        float spin = 2.0f;
    };

    void add(const aCurve& path, CSpyItem* item) { m_papers.push_back(Paper{path, item}); }

    void update(float dt) {
        for (Paper& p : m_papers) {
            if (p.boost != 0.0f) {
                p.speed = std::min(p.speed + p.boost * 100.0f * dt, 200.0f);
                p.boost = std::max(p.boost - 100.0f * dt, 0.0f);
            }
            if (p.speed > 100.0f) p.speed = std::max(p.speed - 50.0f * dt, 100.0f);
            p.spin = std::max(p.spin + 5.0f * p.boost * dt - dt, 2.0f);
            float angle = p.item->GetAngle() + p.spin * dt;
            if (angle >= 6.2831855f) angle = 0.0f;
            p.item->SetAngle(angle, false);
            if (p.path.Update(p.speed * dt) == aCurve::REACHED_END) {
                p.path.Start();
                p.boost = 12.0f;
            }
            aVector2 at;
            p.path.GetPosition(at.x, at.y, nullptr);
            p.item->SetPos(at, true);
        }
    }

private:
    std::vector<Paper> m_papers;
};

struct World {
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    Folder folder;
    std::unique_ptr<CResManager> hub;
    BenchOffice room;
    PlainPapers plain;

    World() {
        server = std::make_unique<aGraphServer>(1024, 768, false, true, "bench", 0, false, false);
        hub = std::make_unique<CResManager>();
        loadPictures(*hub, folder, 20, 0, 0);
        room.BuildItems(paperTexts());
        room.CollectPaperBits();
        for (int c = 0; c < kCurves; ++c) {
            const std::string path = folder.path() + "trajectory_" + std::to_string(c) + ".data";
            makeTrajectory(2026u + static_cast<uint32_t>(c)).SaveFile(path.c_str());
            room.GetEditor().LoadCurve(path.c_str());
        }
        a_srand(7);
        room.RestartFlyPapers();
        // The reference's papers on their own copies, started at the same points.
        for (const auto& paper : room.GetFlyPapers()) plain.add(paper->GetFlyingPath(), paper->GetItem());
    }
};

World& world() {
    static World w;
    return w;
}

void BM_AlternatingRatio(benchmark::State& state) {
    World& w = world();
    auto office = [&] {
        for (int f = 0; f < kFrames; ++f) w.room.UpdateFlyPapers(kStep);
        benchmark::ClobberMemory();
    };
    auto plain = [&] {
        for (int f = 0; f < kFrames; ++f) w.plain.update(kStep);
        benchmark::ClobberMemory();
    };
    // Each side's own thread CPU time: the machine these run on is often shared.
    const auto cpuTimed = [](auto& work) {
        return [&work] {
            const double start = benchblocks::threadSeconds();
            work();
            return benchblocks::threadSeconds() - start;
        };
    };
    office();
    plain();
    for (auto _ : state) {
        const benchblocks::Result r = benchblocks::alternate(41, cpuTimed(office), cpuTimed(plain));
        benchblocks::report(state, r, "office", "plain", kFrames);
    }
    state.counters["papers"] = static_cast<double>(w.room.GetFlyPapers().size());
}
BENCHMARK(BM_AlternatingRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
