// Parsing a 1 MB settings file: aOptionsFile::load against inih's ini_parse, both filling the same
// kind of containers, in alternating blocks.

#include <benchmark/benchmark.h>
#include <ini.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_blocks.h"
#include "platform/pf_disk.h"
#include "util/a_options_file.h"
#include "util/a_random.h"

namespace {

// Writes a file of just over 1 MB once, into a private temporary folder that the destructor
// deletes.
struct Fixture {
    std::string folder;
    std::string path;
    Fixture() {
        folder = platform::diskMakePrivateDir(std::filesystem::temp_directory_path().string() + "/bench-ini-");
        path = folder + "big.ini";
        std::string text;
        int section = 0;
        // Whole sections are appended until the text reaches 1 MB, so it ends a little past that
        // size.
        while (text.size() < 1024 * 1024) {
            text += "[Section_" + std::to_string(section++) + "]\n";
            // section has already been incremented here, so the first section gets 5 keys; the
            // counts run from 4 to 12.
            const int keys = 4 + section % 9;
            for (int k = 0; k < keys; ++k) {
                text += "Key" + std::to_string(k) + " = ";
                // Values of 4 to 123 characters, derived from section and key, so the file is the
                // same on every run.
                const int length = 4 + (section * 31 + k * 17) % 120;  // lines stay under 200 characters
                for (int c = 0; c < length; ++c) {
                    text.push_back(static_cast<char>('a' + (section + c * 7 + k) % 26));
                }
                text += "\n";
            }
            // Every fifth section is followed by a comment line and a blank line, which both
            // parsers must skip.
            if (section % 5 == 0) {
                text += "; a comment line between sections\n\n";
            }
        }
        std::ofstream(path, std::ios::binary) << text;
    }
    ~Fixture() { platform::diskRemoveTree(folder.c_str()); }
};

// Built on first use and destroyed at exit, which removes the folder.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// inih calls this once per key; a key whose section differs from the last one starts a new
// Section, so a section name that comes back later becomes a second entry.
int inihHandler(void* user, const char* section, const char* name, const char* value) {
    auto& sections = *static_cast<std::vector<aOptionsFile::Section>*>(user);
    if (sections.empty() || sections.back().name != section) {
        sections.push_back(aOptionsFile::Section{section, {}});
    }
    sections.back().keys.emplace_back(name, value);
    // Nonzero tells inih to go on parsing.
    return 1;
}

// One load per block and side, the two sides taking turns.
void BM_OptionsFileAgainstInih(benchmark::State& state) {
    const std::string& path = fixture().path;
    for (auto _ : state) {
        const benchblocks::Result r = benchblocks::alternate(
            15,
            benchblocks::timed(1,
                               [&path] {
                                   aOptionsFile file;
                                   file.load(path.c_str());
                                   // The section count goes to DoNotOptimize, so the load is kept.
                                   benchmark::DoNotOptimize(file.sections().size());
                               }),
            benchblocks::timed(1, [&path] {
                std::vector<aOptionsFile::Section> sections;
                ini_parse(path.c_str(), inihHandler, &sections);
                benchmark::DoNotOptimize(sections.size());
            }));
        benchblocks::report(state, r, "options_file", "inih");
    }
}

}  // namespace

BENCHMARK(BM_OptionsFileAgainstInih)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
