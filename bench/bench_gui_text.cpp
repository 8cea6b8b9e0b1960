// A static text of 2,000 characters with colour, size and font tags, word wrap and justified lines,
// laid out once: per frame Widget::Update plus StaticText::Draw on the offscreen OpenGL device,
// against drawing the same glyph runs (captured once from the layout: strings, positions, colours,
// sizes and fonts) with aFont::drawText through the same device. Both sides begin the scene, end
// it and read one pixel back. BM_Layout gives the one-time layout cost.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "a_application.h"
#include "a_input_server.h"
#include "bench_blocks.h"
#include "bench_gui_common.h"
#include "gfx/a_font.h"
#include "gfx/a_graphserver.h"
#include "gui_server.h"
#include "gui_static_text.h"
#include "bench_font_files.h"
#include "util/a_file.h"

namespace {

// Thread CPU time leaves out other threads and time spent off the CPU, and is returned as seconds;
// for example 2 s plus 5,000,000 ns gives 2.005.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// This benchmark's glyphs sit at half-pixel offsets.
void writeFont(const std::string& folder, const std::string& name) { benchfonts::writeFont(folder, name, "0.5 0.5"); }

// About 2,000 visible and blank characters of words, with a tag every few words.
std::u16string makeText() {
    static const char* const words[] = {"detective", "clue", "the",    "harbour", "lamp",  "of",   "a",
                                        "whisper",   "map",  "silent", "door",    "ledger", "ink", "and"};
    static const char* const tags[] = {"<#color=ffff8040#>", "<#size=1.25#>", "<#font=serif#>", "<#color=default#>",
                                       "<#size=default#>",   "<#font=default#>", "<#color=ff80c0ff#>"};
    std::string s;
    int visible = 0;
    // Only word letters and their trailing space count toward the 2,000; tags and line feeds do
    // not. A tag comes before every fifth word (i = 4, 9, 14, ...) and steps through the seven
    // tags by i / 5. A line feed follows every fortieth word.
    for (int i = 0; visible < 2000; ++i) {
        if (i % 5 == 4) s += tags[(i / 5) % 7];
        const std::string w = words[(i * 7) % 14];
        s += w;
        s += ' ';
        visible += static_cast<int>(w.size()) + 1;
        if (i % 40 == 39) s += '\n';
    }
    // The string is widened byte by byte, which holds because every byte written above is ASCII.
    return std::u16string(s.begin(), s.end());
}

// One glyph run as it is drawn: its font, its absolute size, its ARGB colour, its screen position
// and its characters.
struct Run {
    aFont* font;
    float size;
    uint32_t color;
    float x, y;
    std::u16string text;
};

struct Setup {
    std::unique_ptr<aApplication> app;
    guibench::Folder folder;
    guibench::ScriptedInput source;
    std::unique_ptr<aGraphServer> graphics;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<aImageManager> images;
    std::unique_ptr<GUI::Server> gui;
    std::unique_ptr<GUI::StaticText> text;
    std::u16string content;
    std::vector<Run> runs;
    // This is set only at the end of a full construction that produced at least one line, and
    // every benchmark checks it before using the other members.
    bool ok = false;

    Setup() {
        app = std::make_unique<aApplication>();
        // If no graphics server can be made, the constructor returns with `ok` still false and
        // every later member still null.
        try {
            graphics = std::make_unique<aGraphServer>(1024, 768, false, true, "text", 0, false, false);
        } catch (...) {
            return;
        }
        input = std::make_unique<aInputServer>(source);
        images = std::make_unique<aImageManager>();
        gui = std::make_unique<GUI::Server>(images.get(), nullptr);
        writeFont(folder.path(), "sans");
        writeFont(folder.path(), "serif");
        file_forgetDiskCache();
        // The GUI takes font files through a named root only.
        app->getFileServer().setAssign("benchfonts", folder.path().c_str());
        // The font list names its files through the "benchfonts" root, so the assign above must be
        // in place before this script is loaded.
        const std::string script = "fontlist\n{\n  sans benchfonts:sans.ini\n  serif benchfonts:serif.ini\n}\n";
        gui->LoadText(script.c_str(), script.size(), "fonts.agui");
        text = std::make_unique<GUI::StaticText>("text");
        aRect r;
        r.Set(12, 8, 1000, 760);
        text->SetAreaRect(r);
        text->SetFont(gui->GetFont("sans"));
        text->SetFontSize(0.75f);
        // Word wrap with lines justified to the area's width, at three quarters of the font's
        // size.
        text->SetHorzFormatting(GUI::FORMAT_WIDTH);
        content = makeText();
        text->SetText(content);
        // One update at time zero lays the text out, so capture() has lines and segments to read.
        text->Update(0.0f);
        capture();
        ok = text->GetLineCount() > 0;
    }

    // The glyph runs as StaticText::Draw sends them (top formatting, no scrolling).
    void capture() {
        // The text's own font, size and white are the starting state of every segment; a segment
        // that belongs to a run takes that run's font and colour where they are set.
        aFont* own = text->GetFont(true);
        const float s0 = text->GetFontSize(true);
        const aRect screen = text->GetScreenRect();
        float offset = 0.0f;
        for (const GUI::StaticText::Line& line : text->GetLines()) {
            // Lines that start at or below the widget's height are not drawn, so their segments
            // are not captured.
            if (offset >= static_cast<float>(text->GetHeight())) break;
            for (int i = 0; i < line.segmentCount; ++i) {
                const GUI::StaticText::Segment& seg = text->GetSegment(line.firstSegment + static_cast<std::size_t>(i));
                Run run{own, s0, 0xFFFFFFFFu, static_cast<float>(screen.x) + seg.x, static_cast<float>(screen.y) + offset,
                        seg.text};
                if (seg.run >= 0) {
                    const GUI::StaticText::Run& r = text->GetRuns()[static_cast<std::size_t>(seg.run)];
                    if (r.font != nullptr) run.font = r.font;
                    if (r.color != 1) run.color = r.color;
                    // A run's size is a factor applied to the text's base size s0, not an absolute
                    // size.
                    run.size = r.size * s0;
                }
                runs.push_back(run);
            }
            // Offsets are truncated after each line; with offset 0, height 13.5 and spacing 2, the
            // next line starts at 15, not 15.5.
            offset = std::trunc(offset + line.height + text->GetLineSpacing());
        }
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// Both sides are timed from before beginScene to after endFrame, and only this side includes
// Widget::Update.
double textFrame() {
    Setup& s = setup();
    const double start = threadSeconds();
    s.text->Update(0.016f);
    s.graphics->beginScene();
    s.text->Draw();
    benchmark::DoNotOptimize(guibench::endFrame(*s.graphics));
    return threadSeconds() - start;
}

double directFrame() {
    Setup& s = setup();
    const double start = threadSeconds();
    s.graphics->beginScene();
    // The sentinel values make the first run set its font state; after that, the setters are
    // called only when a run's font, size or colour differs from the previous run's.
    const aFont* last = nullptr;
    float lastSize = -1.0f;
    uint32_t lastColor = 0;
    for (const Run& r : s.runs) {
        if (r.font != last || r.size != lastSize || r.color != lastColor) {
            r.font->setSize(r.size);
            r.font->setAngle(0.0f);
            r.font->setColor(r.color);
            last = r.font;
            lastSize = r.size;
            lastColor = r.color;
        }
        r.font->drawText(r.x, r.y, r.text, aFont::SNAP);
    }
    benchmark::DoNotOptimize(guibench::endFrame(*s.graphics));
    return threadSeconds() - start;
}

void BM_StaticTextFrame(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    // Each iteration reports its own thread CPU time as manual time.
    for (auto _ : state) state.SetIterationTime(textFrame());
    state.counters["runs"] = static_cast<double>(setup().runs.size());
}
BENCHMARK(BM_StaticTextFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_DirectGlyphRuns(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state) state.SetIterationTime(directFrame());
}
BENCHMARK(BM_DirectGlyphRuns)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Both sides taken turn about; ratio = static text frame / direct glyph runs, by thread CPU time.
void BM_InterleavedRatio(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    // One untimed frame of each side warms the caches and the driver before the timed loop.
    textFrame();
    directFrame();
    double text = 0.0, direct = 0.0;
    for (auto _ : state) {
        text += textFrame();
        direct += directFrame();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["text_us"] = text * 1e6 / n;
    state.counters["direct_us"] = direct * 1e6 / n;
    // The ratio is taken from the totals; the per-side counters are means in microseconds.
    state.counters["ratio"] = text / direct;
}
BENCHMARK(BM_InterleavedRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The one-time layout of the same text (a new text each time, so the layout runs).
void BM_Layout(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    Setup& s = setup();
    for (auto _ : state) {
        s.text->SetText(s.content);
        // The layout is rebuilt from the text just set, and the line count is kept alive so the
        // work cannot be dropped.
        s.text->UpdateLayout();
        benchmark::DoNotOptimize(s.text->GetLineCount());
    }
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Members are reset here, before the static Setup is destroyed at exit, in reverse order of
    // creation: the text before the GUI, and the GUI, images, input and graphics all before the
    // application.
    return benchblocks::runAndTearDown(argc, argv, [] {
        Setup& s = setup();
        s.text.reset();
        s.gui.reset();
        s.images.reset();
        s.input.reset();
        s.graphics.reset();
        s.app.reset();
    });
}
