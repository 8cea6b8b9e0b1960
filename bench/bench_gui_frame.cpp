// One GUI frame of 500 visible windows (50 windows with stretched nine-part frames, each holding
// nine windows with tiled frames): Server::Update with a moving cursor plus Server::Render on the
// offscreen OpenGL device, against drawing the same quads and clip changes (captured once from a
// recording device) straight through the device's sprite path. Both sides begin the scene, end it
// (present) and read one pixel back. The time measured is the drawing thread's CPU time; the wall
// time is reported beside it.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "a_input_server.h"
#include "bench_blocks.h"
#include "bench_gui_common.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gui_server.h"
#include "platform/pf_recording_device.h"
#include "util/a_log.h"

namespace {

using guibench::Clock;

// Returns the calling thread's CPU time, so time this thread spends blocked, such as waiting on
// the device, is not counted.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Builds 50 outer 140 x 100 windows on a grid seven wide, each holding a 3 x 3 grid of 40 x 30
// children, 500 windows in all; for example, window 9 sits at (9 % 7 * 145 + 2, 9 / 7 * 105 + 2) =
// (292, 107), and its child 8 sits at (93, 67) inside it.
std::string makeScript() {
    std::string s = guibench::styles();
    s += "style small\n{\n  Image small\n  AutoSlice all\n  EdgeGlobal tile\n  FillType tile\n}\n";
    for (int i = 0; i < 50; ++i) {
        std::string n = "w";
        n += std::to_string(i);
        s.append("window ").append(n).append("\n{\n  AreaRect ");
        s.append(std::to_string(i % 7 * 145 + 2)).append(" ").append(std::to_string(i / 7 * 105 + 2));
        s.append(" 140 100\n  NormalStyle stretched\n  FadeInTime 0.2\n  FadeOutTime 0.2\n");
        for (int k = 0; k < 9; ++k) {
            s.append("  window\n  {\n    AreaRect ").append(std::to_string(5 + k % 3 * 44)).append(" ");
            s.append(std::to_string(5 + k / 3 * 31)).append(" 40 30\n    NormalStyle small\n  }\n");
        }
        s.append("}\n");
    }
    return s;
}

// What the GUI sends to the device in one frame: sprites and clip changes.
struct Op {
    // When clip is set, only x, y, w and h are meaningful; otherwise the op is a sprite, and the
    // texture is kept by image name.
    bool clip = false;
    std::string image;  // the texture's image name
    platform::SpriteDraw sprite;
    int x = 0, y = 0, w = 0, h = 0;
};

// Records only while recording is set, so only the draws made inside one Render are captured;
// setClip still passes to the base device either way. Textures are stored by name because the
// recorder's textures belong to this device, and the replay has to find the same images on the
// OpenGL device.
class CaptureDevice : public platform::RecordingDevice {
public:
    CaptureDevice() : RecordingDevice(1024, 768) {}
    void drawSprite(const platform::Texture* texture, const platform::SpriteDraw& s) override {
        if (!recording) return;
        Op op;
        op.sprite = s;
        op.image = names.count(texture) != 0 ? names[texture] : "?";
        ops.push_back(op);
    }
    void setClip(int x, int y, int w, int h) override {
        RecordingDevice::setClip(x, y, w, h);
        if (!recording) return;
        Op op;
        op.clip = true;
        op.x = x;
        op.y = y;
        op.w = w;
        op.h = h;
        ops.push_back(op);
    }
    bool recording = false;
    std::map<const platform::Texture*, std::string> names;
    std::vector<Op> ops;
};

// Yields null when the image is not loaded or has no current slot.
const platform::Texture* textureOf(aImageManager& images, const char* name) {
    const aImage* image = images.GetImage(name);
    return image != nullptr && image->GetCurrentSlot() != nullptr ? image->GetCurrentSlot()->texture : nullptr;
}

// The application, input, images and the GUI on one graphics server.
struct World {
    guibench::ScriptedInput source;
    std::unique_ptr<aGraphServer> graphics;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<aImageManager> images;
    std::unique_ptr<GUI::Server> gui;
    int frame = 0;

    // The images are loaded before the GUI server is made, because the server is given the image
    // manager; widgets are initialised only after the script is loaded.
    void build(std::unique_ptr<aGraphServer> server, const std::string& folder) {
        graphics = std::move(server);
        input = std::make_unique<aInputServer>(source);
        images = std::make_unique<aImageManager>();
        guibench::addImage(*images, folder, "skin", 90, 60);
        guibench::addImage(*images, folder, "small", 24, 24);
        gui = std::make_unique<GUI::Server>(images.get(), nullptr);
        const std::string script = makeScript();
        gui->LoadText(script.c_str(), script.size(), "frame.agui");
        gui->InitializeWidgets();
    }
    // Releases in reverse order of build, so the GUI goes before the images it points to and the
    // graphics server goes last.
    void tearDown() {
        gui.reset();
        images.reset();
        input.reset();
        graphics.reset();
    }
    // Moves the cursor across the windows and runs one GUI update.
    void update() {
        // The cursor advances by (7, 3) each frame and wraps at the screen's size; frame 200, for
        // example, puts it at (376, 600).
        ++frame;
        source.cursorX = frame * 7 % 1024;
        source.cursorY = frame * 3 % 768;
        input->update();
        gui->Update(0.016f);
    }
};

struct Setup {
    std::unique_ptr<aApplication> app;
    guibench::Folder folder;
    World world;
    std::vector<Op> ops;
    std::vector<const platform::Texture*> textures;  // per op, on the OpenGL device
    int sprites = 0;
    bool ok = false;

    // The recorder world runs one update and one Render on a capturing device, then it is torn
    // down before the world on the OpenGL device is built, so the two never exist together.
    Setup() {
        app = std::make_unique<aApplication>();
        // The quads, captured once.
        {
            auto device = std::make_unique<CaptureDevice>();
            CaptureDevice* capture = device.get();
            World recorder;
            recorder.build(std::make_unique<aGraphServer>(std::move(device), 1024, 768, false, true, false),
                           folder.path());
            capture->names[textureOf(*recorder.images, "skin")] = "skin";
            capture->names[textureOf(*recorder.images, "small")] = "small";
            recorder.update();
            recorder.graphics->beginScene();
            capture->recording = true;
            recorder.gui->Render();
            capture->recording = false;
            recorder.graphics->endScene();
            ops = capture->ops;
            recorder.tearDown();
        }
        // If the OpenGL graphics server cannot be made, ok stays false and every benchmark skips
        // itself.
        try {
            world.build(std::make_unique<aGraphServer>(1024, 768, false, true, "gui", 0, false, false), folder.path());
        } catch (...) {
            return;
        }
        // Textures are kept parallel to ops under the same index, with null in the slots that hold
        // clip changes, so the replay needs no name lookup while it is timed.
        for (const Op& op : ops) {
            textures.push_back(op.clip ? nullptr : textureOf(*world.images, op.image.c_str()));
            if (!op.clip) ++sprites;
        }
        ok = true;
    }
};

// Built on first use and shared by all three benchmarks, so they all draw with the same world,
// device and captured ops.
Setup& setup() {
    static Setup s;
    return s;
}

struct Times {
    double cpu = 0.0;
    Clock::duration wall{};
};

// The GUI side also pays for input and Server::Update, which the replay does not have.
Times guiFrame() {
    Setup& s = setup();
    const Clock::time_point wall = Clock::now();
    const double start = threadSeconds();
    s.world.update();
    s.world.graphics->beginScene();
    s.world.gui->Render();
    benchmark::DoNotOptimize(guibench::endFrame(*s.world.graphics));
    return Times{threadSeconds() - start, Clock::now() - wall};
}

Times replayFrame() {
    Setup& s = setup();
    const Clock::time_point wall = Clock::now();
    const double start = threadSeconds();
    aGraphServer& graphics = *s.world.graphics;
    platform::RenderDevice* device = graphics.getDevice();
    graphics.beginScene();
    // Clip changes go through the graphics server's viewport, not straight to the device, and
    // their values are narrowed to aRect's 16-bit fields.
    for (std::size_t i = 0; i < s.ops.size(); ++i) {
        const Op& op = s.ops[i];
        if (op.clip) {
            aRect r;
            r.Set(static_cast<int16_t>(op.x), static_cast<int16_t>(op.y), static_cast<uint16_t>(op.w),
                  static_cast<uint16_t>(op.h));
            graphics.setViewport(r);
        } else {
            device->drawSprite(s.textures[i], op.sprite);
        }
    }
    benchmark::DoNotOptimize(guibench::endFrame(graphics));
    return Times{threadSeconds() - start, Clock::now() - wall};
}

void BM_GuiFrame(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    // The manual time is the thread CPU time, and the wall time is not reported here.
    for (auto _ : state) state.SetIterationTime(guiFrame().cpu);
    state.counters["sprites"] = setup().sprites;
}
BENCHMARK(BM_GuiFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReplayedQuads(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state) state.SetIterationTime(replayFrame().cpu);
    state.counters["ops"] = static_cast<double>(setup().ops.size());
}
BENCHMARK(BM_ReplayedQuads)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both sides taken turn about; ratio = GUI frame / replayed quads, by thread CPU time and by wall time.
void BM_InterleavedRatio(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    // One untimed pair warms both paths before the measured turns begin.
    guiFrame();
    replayFrame();
    Times gui, replay;
    for (auto _ : state) {
        const Times g = guiFrame();
        const Times r = replayFrame();
        gui.cpu += g.cpu;
        gui.wall += g.wall;
        replay.cpu += r.cpu;
        replay.wall += r.wall;
    }
    // The totals divided by the iteration count give the per-frame averages; for example, 1.2 s of
    // GUI CPU time over 600 iterations gives 2 ms.
    const double n = static_cast<double>(state.iterations());
    state.counters["gui_cpu_ms"] = gui.cpu * 1000.0 / n;
    state.counters["quads_cpu_ms"] = replay.cpu * 1000.0 / n;
    // A value above 1 means the GUI frame costs more than drawing the same quads directly.
    state.counters["ratio_cpu"] = gui.cpu / replay.cpu;
    state.counters["ratio_wall"] =
        std::chrono::duration<double>(gui.wall).count() / std::chrono::duration<double>(replay.wall).count();
}
BENCHMARK(BM_InterleavedRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

// The teardown runs after the benchmarks and releases the world's GUI, images and graphics server
// before the application, instead of leaving them to static destruction.
int main(int argc, char** argv) {
    return benchblocks::runAndTearDown(argc, argv, [] {
        setup().world.tearDown();
        setup().app.reset();
    });
}
