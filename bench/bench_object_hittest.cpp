// Hit tests of 200 image objects (seeded places; a quarter zoomed 1.5, a quarter turned) at 10,000
// seeded points, every object at every point, against a reference loop over the same rectangles
// with a plain alpha array per picture and the same rotation maths. Pictures live on the recording
// device (their pixels in memory, as the OpenGL device keeps them).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "bench_blocks.h"
#include "bench_scene_world.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "items/objects/CSpyObjImage.h"
#include "platform/pf_recording_device.h"

using namespace benchworld;

namespace {

// Every sweep calls each of the 200 objects at each of the 10,000 points, so one iteration makes
// 2,000,000 hit tests per side.
constexpr int kObjects = 200;
constexpr int kPoints = 10000;

// What the reference loop knows of an object.
struct Ref {
    // The corner is rounded from the object's position, and the size from picture size times zoom;
    // a point hits only inside x..x+width-1 and y..y+height-1.
    int32_t x, y, width, height;  // the rectangle
    // The pivot scaled by zoom and offset by the rectangle's corner; refHit turns the point about
    // this centre.
    float cx, cy;                 // the turning centre on the screen
    float cosA, sinA;
    // False for a zero angle, which lets refHit skip the rotation for objects that are not turned.
    bool turned;
    float zoomX, zoomY;
    // Borrowed from World::alphas, which must outlive every Ref; indexed as ly * pictureWidth +
    // lx.
    const uint8_t* alpha;  // the picture's alpha, row after row
    int pictureWidth, pictureHeight;
};

struct World {
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    Folder folder;
    std::unique_ptr<CResManager> hub;
    CSpyObjManager objects;
    std::vector<CSpyObject*> list;
    std::vector<std::vector<uint8_t>> alphas;  // per picture
    std::vector<Ref> refs;
    std::vector<std::pair<int32_t, int32_t>> points;

    World() {
        server = std::make_unique<aGraphServer>(std::make_unique<platform::RecordingDevice>(1024, 768), 1024, 768,
                                                false, true, false);
        hub = std::make_unique<CResManager>();
        loadPictures(*hub, folder, 20, 0, 0);
        // One seeded sequence feeds the positions, then the angles, then the points, so every run
        // builds the same scene.
        Seeded rnd(77);
        std::string ini;
        for (int i = 0; i < kObjects; ++i) {
            // Object i shows picture i % 20, the same index used below to pick its alpha array.
            ini += "[img" + std::to_string(i) + "]\nClass = image\nImage = pic" + std::to_string(i % 20) + "\nX = " +
                   std::to_string(rnd.next() % 960) + "\nY = " + std::to_string(rnd.next() % 704) + "\n";
        }
        createObjects(objects, ini);
        for (int k = 0; k < 20; ++k) {
            const aImage* image = hub->GetImageManager()->GetImage(("pic" + std::to_string(k)).c_str(), kRoom);
            std::vector<uint8_t> a;
            for (int y = 0; y < image->GetHeight(); ++y) {
                // The top byte of each pixel is taken as its alpha, one byte per pixel, row after
                // row.
                for (int x = 0; x < image->GetWidth(); ++x) a.push_back(static_cast<uint8_t>(image->GetPixel(x, y) >> 24));
            }
            alphas.push_back(std::move(a));
        }
        int i = 0;
        for (const auto& o : objects.GetObjects()) {
            // Objects with i % 4 == 1 are zoomed and those with i % 4 == 2 are turned by a seeded
            // fraction of a full turn; the other two quarters stay plain.
            if (i % 4 == 1) o->SetZoom({1.5f, 1.5f}, false);
            if (i % 4 == 2) o->SetAngle(rnd.unit() * 6.2831853f);
            list.push_back(o.get());
            const auto* img = static_cast<const CSpyObjImage*>(o.get());
            Ref r{};
            const aVector2 pos = o->GetPos(), zoom = o->GetZoom(), pivot = o->GetPivot();
            // Adding 0.55 before truncation rounds up from about .45: a position of 12.5 gives 13,
            // and 12.4 gives 12.
            r.x = static_cast<int16_t>(pos.x + 0.55f);
            r.y = static_cast<int16_t>(pos.y + 0.55f);
            r.pictureWidth = img->GetImage()->GetWidth();
            r.pictureHeight = img->GetImage()->GetHeight();
            // For a 64-pixel picture at zoom 1.5 this is 96.55, truncated to 96.
            r.width = static_cast<uint16_t>(static_cast<float>(r.pictureWidth) * zoom.x + 0.55f);
            r.height = static_cast<uint16_t>(static_cast<float>(r.pictureHeight) * zoom.y + 0.55f);
            r.turned = o->GetAngle() != 0.0f;
            r.cosA = std::cos(o->GetAngle());
            r.sinA = std::sin(o->GetAngle());
            r.cx = pivot.x * zoom.x + static_cast<float>(r.x);
            r.cy = pivot.y * zoom.y + static_cast<float>(r.y);
            r.zoomX = zoom.x;
            r.zoomY = zoom.y;
            r.alpha = alphas[static_cast<std::size_t>(i % 20)].data();
            refs.push_back(r);
            ++i;
        }
        for (int p = 0; p < kPoints; ++p) {
            points.emplace_back(static_cast<int32_t>(rnd.next() % 1024), static_cast<int32_t>(rnd.next() % 768));
        }
    }
};

World& world() {
    static World w;
    return w;
}

// Turns the point about the centre, tests the rectangle, scales back into picture pixels and
// accepts any alpha of 1 or more.
inline bool refHit(const Ref& r, int32_t x, int32_t y) {
    int32_t px = x, py = y;
    if (r.turned) {
        const float dx = static_cast<float>(x) - r.cx, dy = static_cast<float>(y) - r.cy;
        // Truncated toward zero; the turned point is then compared against the unturned rectangle.
        px = static_cast<int32_t>(r.cx + r.cosA * dx - r.sinA * dy);
        py = static_cast<int32_t>(r.cy + r.sinA * dx + r.cosA * dy);
    }
    if (px < r.x || px >= r.x + r.width || py < r.y || py >= r.y + r.height) return false;
    // Example: at zoom 1.5, a point 30 pixels into the rectangle reads picture column 20.
    const int lx = static_cast<int>(static_cast<float>(px - r.x) / r.zoomX);
    const int ly = static_cast<int>(static_cast<float>(py - r.y) / r.zoomY);
    // Keeps the index inside the picture whatever the rounding of width and height.
    if (lx >= r.pictureWidth || ly >= r.pictureHeight) return false;
    return r.alpha[ly * r.pictureWidth + lx] >= 1;
}

void Objects(benchmark::State& state) {
    World& w = world();
    int64_t hits = 0;
    for (auto _ : state) {
        // The timed span covers only the sweep, read from this thread's clock.
        const double start = benchblocks::threadSeconds();
        for (const auto& [x, y] : w.points) {
            // Hits are summed and handed to DoNotOptimize, so the calls cannot be dropped.
            for (CSpyObject* o : w.list) hits += o->HitTest(x, y) ? 1 : 0;
        }
        state.SetIterationTime(benchblocks::threadSeconds() - start);
    }
    benchmark::DoNotOptimize(hits);
}

void Reference(benchmark::State& state) {
    World& w = world();
    int64_t hits = 0;
    for (auto _ : state) {
        const double start = benchblocks::threadSeconds();
        for (const auto& [x, y] : w.points) {
            for (const Ref& r : w.refs) hits += refHit(r, x, y) ? 1 : 0;
        }
        state.SetIterationTime(benchblocks::threadSeconds() - start);
    }
    benchmark::DoNotOptimize(hits);
}

}  // namespace

int main(int argc, char** argv) {
    std::string log;
    log_setCapture(&log);
    // Built before any benchmark runs, so construction stays out of the timings.
    World& w = world();
    // Both sides answer alike.
    int64_t ours = 0, ref = 0, differ = 0;
    // An untimed check over every object at every point: it counts hits on each side and the pairs
    // where the two disagree, printed before the timed runs.
    for (const auto& [x, y] : w.points) {
        for (std::size_t i = 0; i < w.list.size(); ++i) {
            const bool a = w.list[i]->HitTest(x, y), b = refHit(w.refs[i], x, y);
            ours += a;
            ref += b;
            differ += a != b;
        }
    }
    std::printf("hits: objects %lld, reference %lld, differing %lld\n", static_cast<long long>(ours),
                static_cast<long long>(ref), static_cast<long long>(differ));
    const int result = benchblocks::run(argc, argv, {{"hittest_200_objects_10000_points", Reference, Objects, 1.5}});
    log_setCapture(nullptr);  // the world outlives main
    return result;
}
