// Pasting mixed text (words, line feeds, some Cyrillic) into an empty memo with a history and word
// wrap, against one layout of the same text. Both sides are taken turn about in one run; the paste
// includes its own layout (the lines are asked for at the end). ratio = paste / layout.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <unistd.h>
#include <string>

#include "a_application.h"
#include "gfx/a_font.h"
#include "gui_clipboard.h"
#include "gui_memo.h"
#include "util/a_file.h"
#include "util/a_log.h"

namespace {

using Clock = std::chrono::steady_clock;

// Clipboard kept in memory and installed with GUI::SetClipboard in Setup; the benchmark writes
// `text` directly before its loop, so every paste reads the same string.
class BenchClipboard : public GUI::Clipboard {
public:
    void SetText(const std::u16string& t) override { text = t; }
    std::u16string GetText() override { return text; }
    std::u16string text;
};

struct Setup {
    // Log capture starts first so that messages from the application, the font and the clipboard
    // set-up go into `log` and not to the console.
    Setup() {
        log_setCapture(&log);
        app = std::make_unique<aApplication>();
        folder = std::filesystem::temp_directory_path() / ("bench_gui_paste_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Font description written on the fly: a header followed by one Charlist line per
        // character, built by `add` below.
        std::string ini = "[General]\nFormat16 = 4444\nFormat32 = 8888\nTexture = none.png\nCharSpacing = 1\n[Charlist]\n";
        char line[64];
        auto add = [&](unsigned code, int width) {
            // Each line is the code in hex and then the width; for 'A' (65) that gives "41 = 0 0 5
            // 16 0 0".
            std::snprintf(line, sizeof line, "%X = 0 0 %d 16 0 0\n", code, width);
            ini += line;
        };
        // Printable ASCII gets widths from 5 to 9 by code modulo 5: a space (32) is 7 wide and 'A'
        // (65) is 5 wide.
        for (unsigned c = 32; c <= 126; ++c) add(c, 5 + static_cast<int>(c % 5));
        // The 64 Cyrillic capitals and small letters from U+0410 to U+044F are all 8 wide, so the
        // mixed text has a glyph for every character.
        for (unsigned c = 0x410; c <= 0x44F; ++c) add(c, 8);
        const std::string path = (folder / "font.ini").string();
        std::ofstream(path, std::ios::binary) << ini;
        file_forgetDiskCache();
        font = std::make_unique<aFont>(path.c_str());
        GUI::SetClipboard(&clipboard);
    }
    // Teardown runs in reverse: the clipboard pointer is cleared before the member it points to is
    // destroyed, and the folder is removed with an error_code so a failure cannot throw from the
    // destructor.
    ~Setup() {
        GUI::SetClipboard(nullptr);
        font.reset();
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        log_setCapture(nullptr);
    }
    std::string log;
    std::unique_ptr<aApplication> app;
    std::filesystem::path folder;
    std::unique_ptr<aFont> font;
    BenchClipboard clipboard;
};

Setup& setup() {
    static Setup s;
    return s;
}

// The fixed seed gives the same text on every run. A word and then a separator (a line feed about
// one time in twelve, otherwise a space) are added until the size is reached, and the text is then
// cut to exactly `size` code units, which may split the last word.
std::u16string mixedText(std::size_t size) {
    static const char16_t* words[] = {u"the",    u"inspector", u"found", u"a",       u"letter", u"under",
                                      u"\u0434\u043e\u043c", u"lamp",  u"\u0441\u043b\u0435\u0434", u"and", u"left"};
    std::mt19937 rng(11);
    std::u16string text;
    while (text.size() < size) {
        text += words[rng() % (sizeof words / sizeof words[0])];
        text += rng() % 12 == 0 ? u'\n' : u' ';
    }
    text.resize(size);
    return text;
}

void BM_PasteAgainstLayout(benchmark::State& state) {
    Setup& s = setup();
    const std::u16string text = mixedText(static_cast<std::size_t>(state.range(0)));
    GUI::Memo memo("memo");
    memo.SetSize(600, 400);
    memo.SetFont(s.font.get());
    memo.SetHistorySize(64);
    memo.SetWordWrap(true);
    GUI::Memo laidOut("laid_out");
    laidOut.SetSize(600, 400);
    laidOut.SetFont(s.font.get());
    laidOut.SetText(text);
    laidOut.RebuildLayout();
    s.clipboard.text = text;

    Clock::duration paste{}, layout{};
    for (auto _ : state) {
        // Each iteration empties the memo and lays it out again outside the timed span, so every
        // paste starts from an empty memo.
        memo.SetText(u"");
        memo.RebuildLayout();
        const Clock::time_point a = Clock::now();
        memo.Paste();
        // Asking for the lines inside the timed span makes the paste's own layout count in the
        // paste time.
        benchmark::DoNotOptimize(memo.GetLines().size());
        const Clock::time_point b = Clock::now();
        laidOut.RebuildLayout();
        benchmark::DoNotOptimize(laidOut.GetLines().size());
        const Clock::time_point c = Clock::now();
        paste += b - a;
        layout += c - b;
    }
    // The texts are compared once, after the loop: if the paste did not reproduce the source, the
    // whole result is marked as an error.
    if (memo.GetText() != laidOut.GetText()) state.SkipWithError("the paste changed the text");
    const double n = static_cast<double>(state.iterations());
    state.counters["paste_ms"] = std::chrono::duration<double, std::milli>(paste).count() / n;
    state.counters["layout_ms"] = std::chrono::duration<double, std::milli>(layout).count() / n;
    // The ratio is taken from the two totals, not as a mean of per-iteration ratios.
    state.counters["ratio"] = std::chrono::duration<double>(paste).count() / std::chrono::duration<double>(layout).count();
}
// The sizes are 10 Ki and 100 Ki UTF-16 code units of mixed text.
BENCHMARK(BM_PasteAgainstLayout)->Arg(10 * 1024)->Arg(100 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
