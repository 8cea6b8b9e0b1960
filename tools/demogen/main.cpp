// Writes the generated demo data: make_demo_data <folder that holds GameData/> [font folder]
#include <cstdio>
#include <string>
#include <vector>

#include "demogen.h"

int main(int argc, char** argv) {
    // Takes the output folder and an optional font folder; any other argument count prints the
    // usage and exits with 2.
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <output folder> [folder of the DejaVu fonts]\n", argv[0]);
        return 2;
    }
    std::string fonts = argc == 3 ? argv[2] : demogen::kDefaultFontFolder;
    // A font folder without a trailing '/' gets one; an empty one is left empty.
    if (!fonts.empty() && fonts.back() != '/') fonts += '/';
    std::vector<std::string> written;
    std::string error;
    // A failure prints the reason and exits with 1.
    if (!demogen::generate(argv[1], fonts, written, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    // On success, lists every written path, one per line.
    for (const std::string& path : written) std::printf("%s\n", path.c_str());
    return 0;
}
