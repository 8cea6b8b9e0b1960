// The game panel's task lists: 20 visible task lines of a personage's notepad (12 of the
// investigation, 8 of the room, five of them finished and struck through) drawn per frame by the
// panel's render handler on the offscreen OpenGL device, against the same strings drawn with
// aFont::drawText at the same positions and colours, and the same strokes, in the same run. Both
// frames begin the scene, end it and read one pixel back; the sides alternate in blocks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Personages/CFindItemsGroup.h"
#include "Dialogs/CDialogSpyGamePanel.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "bench_alloc_count.h"
#include "bench_blocks.h"
#include "bench_gui_common.h"
#include "gfx/a_font.h"
#include "gfx/a_gdi.h"
#include "gfx/a_graphserver.h"
#include "gui_server.h"
#include "gui_static_text.h"
#include "platform/pf_audio.h"
#include "bench_font_files.h"
#include "util/a_file.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_string.h"

namespace {

using benchfonts::writeFont;

// The line spacing of both notepad text widgets in the script below; also used for the peer's line
// step and line height.
constexpr float kSpacing = 2.0f;
// The same colour as TextNormalColor FF203040 in the script.
constexpr uint32_t kColor = 0xFF203040u;

struct Setup {
    std::unique_ptr<aApplication> app;
    guibench::Folder folder;
    guibench::ScriptedInput source;
    std::unique_ptr<aGraphServer> graphics;
    std::unique_ptr<aInputServer> input;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<aImageManager> images;
    std::unique_ptr<GUI::Server> gui;
    std::unique_ptr<CDialogSpyGamePanel> panel;
    // The panel is handed pointers to these vectors, so they must live as long as Setup.
    std::vector<CFindItemsGroup> invTasks, roomTasks;
    std::string log;
    // The peer's drawing: every line's dash, text and strokes.
    struct Line {
        float x, y;
        std::u16string text;
        bool struck;
    };
    std::vector<Line> lines;
    aFont* font = nullptr;
    GUI::Widget* notepadText = nullptr;
    // Stays false when the OpenGL device or the font cannot be made; every benchmark then skips.
    bool ok = false;

    Setup() {
        log_setCapture(&log);
        platform::Audio::setOutput(platform::AudioOutput::None);
        app = std::make_unique<aApplication>();
        app->getFileServer().setHome(folder.path());
        try {
            // A failure to open the device throws; it is caught here and ok stays false.
            graphics = std::make_unique<aGraphServer>(1024, 768, false, true, "tasks", 0, false, false);
        } catch (...) {
            return;
        }
        input = std::make_unique<aInputServer>(source);
        hub = std::make_unique<CResManager>();
        images = std::make_unique<aImageManager>();
        gui = std::make_unique<GUI::Server>(images.get(), nullptr);
        writeFont(folder.path(), "sans");
        // Called after the font file is written and before the script that names home:sans.ini is
        // loaded.
        file_forgetDiskCache();
        const std::string script =
            "fontlist\n{\n  sans home:sans.ini\n}\n"
            "window SpyGameInterface\n{\n  AreaRect 0 0 1024 768\n"
            "  widget PersonagesNotepads\n  {\n    AreaRect 600 40 400 700\n"
            "    widget Quenna\n    {\n      AreaRect 0 0 400 700\n"
            "      statictext text\n      {\n        AreaRect 10 20 380 600\n        Font sans\n"
            "        TextNormalColor FF203040\n        LineSpacing 2\n      }\n"
            "      statictext text2\n      {\n        AreaRect 10 20 380 600\n        Font sans\n"
            "        TextNormalColor FF203040\n        LineSpacing 2\n      }\n    }\n  }\n}\n";
        gui->LoadText(script.c_str(), script.size(), "panel.agui");
        gui->InitializeWidgets();
        font = gui->GetFont("sans");
        if (font == nullptr) {
            std::fputs(log.c_str(), stderr);
            return;
        }

        std::string texts;
        for (int i = 0; i < 20; ++i) {
            CFindItemsGroup g;
            g.name = "task" + std::to_string(i);
            // Tasks 1, 5, 9, 13 and 17 have none remaining: these five are the finished,
            // struck-through lines.
            g.remaining = static_cast<int16_t>(i % 4 == 1 ? 0 : 2);
            // One locale line per task, keyed by name, an underscore and the count (1 for finished
            // tasks), for example task3_2 "Find the 3 things".
            texts += g.name + "_" + std::to_string(g.remaining == 0 ? 1 : g.remaining) + " \"Find the " +
                     std::to_string(i) + " things\"\n";
            (i < 12 ? invTasks : roomTasks).push_back(g);
        }
        hub->GetLocaleServer()->parseText(texts.data(), texts.size(), "tasks.txt", "case");

        panel = std::make_unique<CDialogSpyGamePanel>();
        panel->Init();
        panel->Show();
        panel->SetPersonage("Quenna");
        panel->SetInvTasks("", &invTasks, "case");
        panel->SetRoomTasks("", &roomTasks, "case");
        notepadText = gui->GetRoot()->FindChild("text", true);

        // The peer's lines where the panel puts them.
        font->setSize(notepadText->GetFontSize(true));
        const float dash = std::trunc(font->getTextSize(u"- ").x);
        // The notepad's top of 40 plus the text widget's top of 20; x 610 below is likewise the
        // notepad's left of 600 plus 10.
        float y = 40.0f + 20.0f;
        int i = 0;
        for (const auto* list : {&invTasks, &roomTasks}) {
            for (const CFindItemsGroup& g : *list) {
                lines.push_back({610.0f, y, u"Find the " + string_fromIntW(i) + u" things", g.remaining == 0});
                // 20 plus trunc(2 + 1) gives a step of 23, so the 20 lines start at y 60, 83, and
                // so on up to 497.
                y += 20.0f + std::trunc(kSpacing + 1.0f);
                ++i;
            }
        }
        (void)dash;
        ok = true;
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

long g_panelAllocations = 0;

void panelFrame() {
    Setup& s = setup();
    s.graphics->beginScene();
    // Allocations are counted only around the render event, not around the scene begin or the
    // frame end.
    const long before = benchalloc::g_allocations.load();
    GUI::WidgetEventArgs args(s.gui->GetRoot()->FindChild("SpyGameInterface", false));
    // Runs the EndRender event of the interface window, whose handler draws the panel and its task
    // lists.
    args.widget->LaunchEvent("EndRender", args);
    g_panelAllocations += benchalloc::g_allocations.load() - before;
    benchmark::DoNotOptimize(guibench::endFrame(*s.graphics));
}

void directFrame() {
    Setup& s = setup();
    s.graphics->beginScene();
    aFont* font = s.font;
    const float size = s.notepadText->GetFontSize(true);
    const float dash = std::trunc(font->getTextSize(u"- ").x);
    // Truncated to whole pixels; for example, a scaled height of 17.6 plus 2 gives 19.
    const int lineHeight = static_cast<int>(font->getNativeHeight() * font->getScale() + kSpacing);
    aGDI* gdi = s.hub->GetGDI();
    for (const Setup::Line& l : s.lines) {
        // Size and colour are set again for each line, before both of its strings.
        font->setSize(size);
        font->setColor(kColor);
        font->drawText(l.x, l.y, u"- ", aFont::SNAP);
        // The text starts the dash's truncated width past the line's x.
        font->drawText(std::trunc(l.x + dash), l.y, l.text, aFont::SNAP);
        if (l.struck) {
            const uint32_t saved = gdi->m_color;
            gdi->m_color = 0xFF000000u;
            // Integer halving: a line height of 19 puts the stroke 9 + 3 = 12 pixels below the
            // line's y.
            const float y = l.y + static_cast<float>(lineHeight / 2 + 3);
            // The stroke runs from the line's start for the text widget's full width.
            gdi->drawLine(l.x, y, l.x + static_cast<float>(s.notepadText->GetWidth()), y);
            // Restoring the GDI colour keeps any later drawing in its previous colour.
            gdi->m_color = saved;
        }
    }
    benchmark::DoNotOptimize(guibench::endFrame(*s.graphics));
}

void BM_PanelTaskLists(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state) panelFrame();
}
BENCHMARK(BM_PanelTaskLists)->Unit(benchmark::kMicrosecond);

void BM_DirectDrawText(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state) directFrame();
}
BENCHMARK(BM_DirectDrawText)->Unit(benchmark::kMicrosecond);

// Both sides in 11 alternating blocks of whole frames; wall and process CPU time per frame.
void BM_AlternatingRatio(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    // One untimed panel frame runs first, then the counter is cleared, so the reported figure
    // covers only the alternating blocks.
    panelFrame();
    g_panelAllocations = 0;
    for (auto _ : state) {
        const benchblocks::Pairs r = benchblocks::alternateFrames(11, panelFrame, directFrame);
        benchblocks::reportPairs(state, "panel task lists (20 lines)", r, 1.0, "frame");
    }
    // This is the total over every panel frame of the run, not a figure per frame.
    state.counters["panel_allocations"] = static_cast<double>(g_panelAllocations);
    std::printf("allocations in the panel's render handler over all frames: %ld\n", g_panelAllocations);
}
BENCHMARK(BM_AlternatingRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // The teardown releases the setup's members in the reverse of the order they were made, then
    // stops the log capture.
    return benchblocks::runAndTearDown(argc, argv, [] {
        Setup& s = setup();
        s.panel.reset();
        s.gui.reset();
        s.images.reset();
        s.hub.reset();
        s.input.reset();
        s.graphics.reset();
        s.app.reset();
        log_setCapture(nullptr);
    });
}
