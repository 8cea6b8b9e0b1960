// Loading 100 PNG pictures (1024 x 768 and smaller, photo-like) through an "_images.list" with the
// image manager in 32-bit mode on the off-screen OpenGL device (decode and texture upload, with a
// finish at the end), against reading the same files into memory and decoding them to RGBA8 with
// libpng's simplified API. Both sides run in the same process, interleaved, on a warm page cache.
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "util/a_log.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Size {
    int width, height, count;
};
constexpr Size kSizes[] = {{1024, 768, 40}, {800, 600, 30}, {512, 512, 20}, {256, 192, 10}};

// Smooth shapes with sensor-like noise: compresses about as well as a photograph does.
std::vector<uint8_t> photo(int width, int height, int channels, uint32_t seed) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * channels);
    const double fx = 0.004 + (seed % 7) * 0.001, fy = 0.006 + (seed % 5) * 0.001;
    std::size_t i = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                seed = seed * 1664525u + 1013904223u;
                const double base = 128 + 60 * std::sin(x * fx * (c + 1) + seed % 3 * 0.0) +
                                    50 * std::cos(y * fy * (3 - c % 3) + x * 0.002);
                const int noise = static_cast<int>((seed >> 24) % 13) - 6;
                int v = static_cast<int>(base) + noise;
                if (c == 3) v = 255 - (x * 255 / width) / 2 + noise;
                pixels[i++] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    }
    return pixels;
}

bool writePng(const std::string& path, int width, int height, bool alpha, uint32_t seed) {
    const int channels = alpha ? 4 : 3;
    const std::vector<uint8_t> pixels = photo(width, height, channels, seed);
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(width);
    ihdr.height = static_cast<uint32_t>(height);
    ihdr.bit_depth = 8;
    ihdr.color_type = alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx, &ihdr);
    bool ok = spng_encode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0;
    if (ok) {
        size_t length = 0;
        int error = 0;
        void* data = spng_get_png_buffer(ctx, &length, &error);
        FILE* f = std::fopen(path.c_str(), "wb");
        ok = data != nullptr && f != nullptr && std::fwrite(data, 1, length, f) == length;
        if (f != nullptr) std::fclose(f);
        std::free(data);
    }
    spng_ctx_free(ctx);
    return ok;
}

// The pictures, their list and the program's graphics server, made once.
struct Setup {
    std::string folder;
    std::string list;
    std::vector<std::string> files;
    std::unique_ptr<aApplication> app;
    std::unique_ptr<aGraphServer> server;
    std::string log;

    Setup() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        folder = (fs::temp_directory_path() / "zentha-bench-images").string() + "/";
        fs::create_directories(folder);
        list = folder + "_images.list";
        std::string lines;
        uint32_t seed = 1;
        for (const Size& s : kSizes) {
            for (int i = 0; i < s.count; ++i, ++seed) {
                const std::string name = "photo" + std::to_string(seed) + ".png";
                const std::string path = folder + name;
                if (!fs::exists(path) && !writePng(path, s.width, s.height, seed % 4 == 0, seed)) {
                    std::fprintf(stderr, "cannot write %s\n", path.c_str());
                }
                files.push_back(path);
                lines += name + " 8888 8888\n";
            }
        }
        FILE* f = std::fopen(list.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(lines.data(), 1, lines.size(), f);
            std::fclose(f);
        }
        log_setCapture(&log);
        app = std::make_unique<aApplication>();
        try {
            server = std::make_unique<aGraphServer>(1024, 768, false, true, "bench", 101, false, false);
        } catch (uint32_t code) {
            std::fprintf(stderr, "no OpenGL device (%x)\n%s", code, log.c_str());
        }
        log.clear();
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// One load of the whole list; the manager is dropped (its textures released) outside the time.
Clock::duration loadWithManager() {
    Setup& s = setup();
    auto manager = std::make_unique<aImageManager>();
    const Clock::time_point start = Clock::now();
    manager->LoadList(s.list.c_str(), "Bench");
    s.server->getDevice()->finish();
    const Clock::duration took = Clock::now() - start;
    if (manager->GetImageCount() != s.files.size() || !s.log.empty()) {
        std::fprintf(stderr, "image manager: %zu images\n%s", manager->GetImageCount(), s.log.c_str());
        s.log.clear();
    }
    return took;
}

Clock::duration loadWithLibpng() {
    Setup& s = setup();
    const Clock::time_point start = Clock::now();
    for (const std::string& path : s.files) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) continue;
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), got)) continue;
        image.format = PNG_FORMAT_RGBA;
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[PNG_IMAGE_SIZE(image)]);
        if (!png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr)) {
            std::fprintf(stderr, "libpng: %s\n", image.message);
        }
        benchmark::DoNotOptimize(pixels[0]);
    }
    return Clock::now() - start;
}

void BM_ImageManagerList(benchmark::State& state) {
    if (!setup().server) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    loadWithManager();  // warm the page cache
    Clock::duration total{};
    for (auto _ : state) {
        total += loadWithManager();
    }
    state.counters["ms"] = std::chrono::duration<double, std::milli>(total).count() / state.iterations();
}
BENCHMARK(BM_ImageManagerList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibpngDecode(benchmark::State& state) {
    loadWithLibpng();
    Clock::duration total{};
    for (auto _ : state) {
        total += loadWithLibpng();
    }
    state.counters["ms"] = std::chrono::duration<double, std::milli>(total).count() / state.iterations();
}
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both sides taken turn about, so that both see the same machine state; ratio = manager / libpng.
void BM_InterleavedRatio(benchmark::State& state) {
    if (!setup().server) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    loadWithManager();
    loadWithLibpng();
    Clock::duration manager{}, libpng{};
    for (auto _ : state) {
        manager += loadWithManager();
        libpng += loadWithLibpng();
    }
    state.counters["manager_ms"] = std::chrono::duration<double, std::milli>(manager).count() / state.iterations();
    state.counters["libpng_ms"] = std::chrono::duration<double, std::milli>(libpng).count() / state.iterations();
    state.counters["ratio"] = std::chrono::duration<double>(manager).count() / std::chrono::duration<double>(libpng).count();
}
BENCHMARK(BM_InterleavedRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Images and the server go before the application.
    setup().server.reset();
    setup().app.reset();
    log_setCapture(nullptr);
    return 0;
}
