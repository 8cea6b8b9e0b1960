// Loading a generated layout of 1,000 widgets (nested windows and plain widgets, two styles, two
// templates) into a fresh GUI server, against the engine's script loader reading the same text
// with hooks that do nothing. Both sides read the text from memory; the server's destruction is
// not timed. The C library is told to keep freed memory: otherwise, depending on the heap's
// history, it hands a destroyed server's megabytes back to the system and the next load spends
// most of its time in the page faults of taking them again.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "a_application.h"
#include "bench_gui_common.h"
#include "gfx/a_graphserver.h"
#include "gui_server.h"
#include "gui_widget.h"
#include "platform/pf_recording_device.h"
#include "util/a_log.h"
#include "util/a_script_loader.h"

namespace {

using guibench::Clock;

// 100 blocks of ten widgets: a window holding a window with three widgets, a widget and a window
// with three more.
template <class... Parts>
void add(std::string& s, const Parts&... parts) {
    (s.append(parts), ...);
}

std::string makeScript() {
    std::string s = guibench::styles();
    s += "template win\n{\n  AreaRect 0 0 200 100\n  NormalStyle stretched\n  Alpha 1\n  ClipByParent 1\n}\n";
    s += "template item\n{\n  AreaRect 5 5 40 20\n  Tag 3\n  HorizontalAlign left\n  Cursor default\n}\n";
    for (int i = 0; i < 100; ++i) {
        std::string n = "w";
        n += std::to_string(i);
        add(s, "window ", n, " <win>\n{\n");
        add(s, "  AreaRect ", std::to_string(i % 10 * 100), " ", std::to_string(i / 10 * 70), " 100 70\n");
        s += "  HoverStyle tiled\n  Drag 1\n  FadeInTime 0.2\n  FadeOutTime 0.3\n";
        add(s, "  window ", n, "_a <win>\n  {\n    AreaRect 10 10 80 40\n");
        add(s, "    widget ", n, "_a1 <item>\n    {\n      Tag 1\n    }\n");
        add(s, "    widget ", n, "_a2 <item>\n    {\n      AreaRect 50 5 20 20\n    }\n");
        s += "    widget <item>\n    {\n      Visible 1\n    }\n";
        s += "  }\n";
        add(s, "  widget ", n, "_b <item>\n  {\n    Text \"label ", std::to_string(i), "\"\n  }\n");
        add(s, "  window ", n, "_d <win>\n  {\n    AreaRect -60 -30 50 25\n    HorizontalAlign right\n");
        s += "    VerticalAlign bottom\n    NormalStyle tiled\n";
        for (int k = 1; k <= 3; ++k) add(s, "    widget ", n, "_d", std::to_string(k), " <item>\n    {\n    }\n");
        s += "  }\n";
        s += "}\n";
    }
    return s;
}

const std::string& script() {
    static const std::string s = makeScript();
    return s;
}

class NullLoader : public aScriptLoader {
protected:
    int32_t BeginSection(int32_t, const Tokens& tokens) override { return tokens.empty() ? 0 : 1; }
    void EndSection(int32_t) override {}
    void ParseLine(int32_t, const Tokens&) override {}
};

struct Setup {
    std::unique_ptr<aApplication> app;
    std::unique_ptr<aGraphServer> graphics;
    std::unique_ptr<aImageManager> images;
    guibench::Folder folder;
    Setup() {
        app = std::make_unique<aApplication>();
        graphics = std::make_unique<aGraphServer>(std::make_unique<platform::RecordingDevice>(1024, 768), 1024, 768,
                                                  false, true, true);
        images = std::make_unique<aImageManager>();
        guibench::addImage(*images, folder.path(), "skin", 90, 60);
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

Clock::duration loadIntoServer(std::size_t* widgets = nullptr) {
    const Clock::time_point start = Clock::now();
    auto server = std::make_unique<GUI::Server>(setup().images.get(), nullptr);
    server->LoadText(script().c_str(), script().size(), "bench.agui");
    const Clock::duration took = Clock::now() - start;
    if (widgets != nullptr) {
        std::size_t n = 0;
        std::vector<GUI::Widget*> stack{server->GetRoot()};
        while (!stack.empty()) {
            GUI::Widget* w = stack.back();
            stack.pop_back();
            ++n;
            stack.insert(stack.end(), w->GetChildren().begin(), w->GetChildren().end());
        }
        *widgets = n - 1;
    }
    server.reset();
    return took;
}

Clock::duration tokenise() {
    const Clock::time_point start = Clock::now();
    NullLoader loader;
    loader.LoadText(script().c_str(), script().size(), "bench.agui");
    return Clock::now() - start;
}

void BM_GuiServerLoad(benchmark::State& state) {
    std::size_t widgets = 0;
    loadIntoServer(&widgets);
    for (auto _ : state) state.SetIterationTime(std::chrono::duration<double>(loadIntoServer()).count());
    state.counters["widgets"] = static_cast<double>(widgets);
}
BENCHMARK(BM_GuiServerLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScriptLoaderOnly(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(std::chrono::duration<double>(tokenise()).count());
    state.counters["bytes"] = static_cast<double>(script().size());
}
BENCHMARK(BM_ScriptLoaderOnly)->UseManualTime()->Unit(benchmark::kMillisecond);

// Both sides taken turn about; ratio = server / loader alone.
void BM_InterleavedRatio(benchmark::State& state) {
    loadIntoServer();
    tokenise();
    Clock::duration gui{}, loader{};
    for (auto _ : state) {
        gui += loadIntoServer();
        loader += tokenise();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["server_ms"] = std::chrono::duration<double, std::milli>(gui).count() / n;
    state.counters["loader_ms"] = std::chrono::duration<double, std::milli>(loader).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(gui).count() / std::chrono::duration<double>(loader).count();
}
BENCHMARK(BM_InterleavedRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setup().images.reset();
    setup().graphics.reset();
    setup().app.reset();
    return 0;
}
