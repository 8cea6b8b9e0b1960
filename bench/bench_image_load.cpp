// Loading 100 PNG pictures (1024 x 768 and smaller, photo-like) through an "_images.list" with the
// image manager in 32-bit mode on the off-screen OpenGL device (decode and texture upload, with a
// finish at the end), against reading the same files into memory and decoding them to RGBA8 with
// libpng's simplified API. Both sides run in the same process, interleaved, on a warm page cache.
//
// Single pictures, each side timed in blocks taken turn about (median and spread of the per-block
// ratio): 2048 x 2048 PNGs, opaque and with alpha (above 4 MiB), loaded as an image (read, decode,
// upload, finish) against libpng's low-level fast path (rows decoded straight into the caller's
// pixels as B, G, R, A with png_set_bgr and png_set_filler, the Adler-32 check skipped with
// png_set_option) and the pixels made into a texture on the same OpenGL context in one
// glTexImage2D, then glFinish; and 1024 x 1024 pictures of the engine's own readers (BMP RLE8, TGA
// RLE, DXT5 DDS) loaded the same way against reading them and decoding with a plain loop written here.
//
// The pictures are written into a private folder made for the run and removed with it.
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>

#include <csetjmp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_blocks.h"

#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_image_decoders.h"
#include "gfx/a_image_pixels.h"
#include "gfx/a_imagemanager.h"
#include "platform/pf_disk.h"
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
        folder = platform::diskMakePrivateDir(fs::temp_directory_path().string() + "/zentha-bench-images-");
        if (folder.empty()) {
            std::fprintf(stderr, "cannot make a private folder\n");
            std::exit(1);
        }
        list = folder + "_images.list";
        std::string lines;
        uint32_t seed = 1;
        for (const Size& s : kSizes) {
            for (int i = 0; i < s.count; ++i, ++seed) {
                const std::string name = "photo" + std::to_string(seed) + ".png";
                const std::string path = folder + name;
                if (!writePng(path, s.width, s.height, seed % 4 == 0, seed)) {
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


// ---- Single pictures, in blocks ----

std::vector<uint8_t> readBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    return bytes;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A drawing-like picture: flat areas with edges and some dither, so that runs are of mixed lengths.
uint32_t artAt(int x, int y, uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    const int band = ((x / 37) + (y / 23) + ((x * y) >> 14)) % 11;
    const bool dither = (seed >> 28) == 0;
    return 0xFF000000u | static_cast<uint32_t>(band * 23 + (dither ? 1 : 0)) << 16 |
           static_cast<uint32_t>((y / 64) * 15) << 8 | static_cast<uint32_t>((x / 64) * 15);
}

// 8-bit BMP with RLE8: runs of equal indexes, absolute runs between them, an end of row per row.
std::vector<uint8_t> makeRle8(int size) {
    std::vector<uint8_t> data;
    uint32_t seed = 7;
    std::vector<uint8_t> row(static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) row[static_cast<std::size_t>(x)] = static_cast<uint8_t>((artAt(x, y, seed) >> 16) & 0xFF);
        std::size_t x = 0;
        while (x < row.size()) {
            std::size_t same = 1;
            while (x + same < row.size() && same < 255 && row[x + same] == row[x]) ++same;
            if (same >= 3 || row.size() - x < 3) {
                data.push_back(static_cast<uint8_t>(same));
                data.push_back(row[x]);
                x += same;
                continue;
            }
            std::size_t n = 0;
            while (x + n < row.size() && n < 255 &&
                   !(x + n + 2 < row.size() && row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2])) ++n;
            if (n < 3) {  // too short for an absolute run: runs of one
                for (std::size_t i = 0; i < n; ++i) {
                    data.push_back(1);
                    data.push_back(row[x + i]);
                }
            } else {
                data.push_back(0);
                data.push_back(static_cast<uint8_t>(n));
                data.insert(data.end(), row.begin() + static_cast<std::ptrdiff_t>(x), row.begin() + static_cast<std::ptrdiff_t>(x + n));
                if (n & 1) data.push_back(0);
            }
            x += n;
        }
        data.push_back(0);
        data.push_back(0);
    }
    data.push_back(0);
    data.push_back(1);
    std::vector<uint8_t> out = {'B', 'M'};
    const uint32_t offset = 14 + 40 + 1024;
    put32(out, offset + static_cast<uint32_t>(data.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(size));
    put32(out, static_cast<uint32_t>(size));
    put16(out, 1);
    put16(out, 8);
    put32(out, 1);
    put32(out, static_cast<uint32_t>(data.size()));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 256);
    put32(out, 0);
    for (uint32_t i = 0; i < 256; ++i) put32(out, (i * 0x010203u) & 0x00FFFFFFu);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// 24-bit TGA with RLE packets, top-left origin.
std::vector<uint8_t> makeTgaRle(int size) {
    std::vector<uint8_t> out = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(out, static_cast<uint32_t>(size));
    put16(out, static_cast<uint32_t>(size));
    out.push_back(24);
    out.push_back(0x20);
    uint32_t seed = 9;
    std::vector<uint32_t> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) pixels.push_back(artAt(x, y, seed) & 0x00FFFFFFu);
    auto pixel = [&out](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v >> 16));
    };
    std::size_t i = 0;
    while (i < pixels.size()) {
        std::size_t same = 1;
        while (i + same < pixels.size() && same < 128 && pixels[i + same] == pixels[i]) ++same;
        if (same > 1) {
            out.push_back(static_cast<uint8_t>(0x80 | (same - 1)));
            pixel(pixels[i]);
            i += same;
            continue;
        }
        std::size_t n = 1;
        while (i + n < pixels.size() && n < 128 && !(i + n + 1 < pixels.size() && pixels[i + n] == pixels[i + n + 1])) ++n;
        out.push_back(static_cast<uint8_t>(n - 1));
        for (std::size_t k = 0; k < n; ++k) pixel(pixels[i + k]);
        i += n;
    }
    return out;
}

// DXT5 blocks of varied end points and indexes, one level.
std::vector<uint8_t> makeDxt5(int size) {
    std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
    put32(out, 124);
    put32(out, 0x81007);
    put32(out, static_cast<uint32_t>(size));
    put32(out, static_cast<uint32_t>(size));
    put32(out, static_cast<uint32_t>(size * size));
    put32(out, 0);
    put32(out, 1);
    for (int i = 0; i < 11; ++i) put32(out, 0);
    put32(out, 32);
    put32(out, 4);
    out.insert(out.end(), {'D', 'X', 'T', '5'});
    for (int i = 0; i < 5; ++i) put32(out, 0);
    put32(out, 0x1000);
    for (int i = 0; i < 4; ++i) put32(out, 0);
    uint32_t seed = 3;
    const int blocks = (size / 4) * (size / 4);
    for (int b = 0; b < blocks; ++b) {
        for (int k = 0; k < 16; ++k) {
            seed = seed * 1664525u + 1013904223u;
            out.push_back(static_cast<uint8_t>(seed >> 24));
        }
    }
    return out;
}

// ---- Plain reference decoders: what a program that reads only this one kind would write ----

// Where a reference decoder puts its pixels: a new picture for every load (as a loader hands out),
// or one buffer kept between decodes (as the engine's decoder is measured alone).
struct Output {
    std::unique_ptr<uint32_t[]> pixels;
    std::size_t count = 0;
    bool fresh = true;
    int width = 0, height = 0;  // set by the PNG readers

    uint32_t* get(std::size_t n) {
        if (fresh || n != count) {
            pixels.reset(new uint32_t[n]);
            count = n;
        }
        return pixels.get();
    }
};

void plainRle8(const std::vector<uint8_t>& file, Output& output) {
    const uint32_t offset = file[10] | (file[11] << 8) | (file[12] << 16) | (static_cast<uint32_t>(file[13]) << 24);
    const int width = file[18] | (file[19] << 8), height = file[22] | (file[23] << 8);
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i) {
        const uint8_t* p = &file[54 + i * 4];
        palette[i] = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
    }
    uint32_t* out = output.get(static_cast<std::size_t>(width) * height);
    std::fill(out, out + static_cast<std::size_t>(width) * height, 0u);  // pixels no run covers
    const uint8_t* src = file.data() + offset;
    const uint8_t* end = file.data() + file.size();
    int x = 0, y = 0;
    while (src + 1 < end && y < height) {
        const uint8_t count = src[0], value = src[1];
        src += 2;
        uint32_t* row = out + static_cast<std::size_t>(height - 1 - y) * width;
        if (count > 0) {
            std::fill(row + x, row + std::min(width, x + count), palette[value]);
            x += count;
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            x += src[0];
            y += src[1];
            src += 2;
        } else {
            for (int i = 0; i < value && x + i < width; ++i) row[x + i] = palette[src[i]];
            x += value;
            src += value + (value & 1);
        }
    }
}

void plainTgaRle(const std::vector<uint8_t>& file, Output& output) {
    const int width = file[12] | (file[13] << 8), height = file[14] | (file[15] << 8);
    const std::size_t count = static_cast<std::size_t>(width) * height;
    uint32_t* out = output.get(count);
    const uint8_t* src = file.data() + 18 + file[0];
    const uint8_t* end = file.data() + file.size();
    std::size_t i = 0;
    while (i < count && src < end) {
        const uint8_t packet = *src++;
        const std::size_t n = std::min<std::size_t>((packet & 0x7F) + 1u, count - i);
        if (packet & 0x80) {
            const uint32_t c = 0xFF000000u | (src[2] << 16) | (src[1] << 8) | src[0];
            std::fill(out + i, out + i + n, c);
            src += 3;
        } else {
            for (std::size_t k = 0; k < n; ++k, src += 3) out[i + k] = 0xFF000000u | (src[2] << 16) | (src[1] << 8) | src[0];
        }
        i += n;
    }
}

void plainDxt5(const std::vector<uint8_t>& file, Output& output) {
    const int height = file[12] | (file[13] << 8), width = file[16] | (file[17] << 8);
    uint32_t* out = output.get(static_cast<std::size_t>(width) * height);
    const uint8_t* block = file.data() + 128;
    for (int by = 0; by < height; by += 4) {
        for (int bx = 0; bx < width; bx += 4, block += 16) {
            uint32_t alpha[8] = {block[0], block[1]};
            if (alpha[0] > alpha[1]) {
                for (int i = 1; i < 7; ++i) alpha[i + 1] = ((7 - i) * alpha[0] + i * alpha[1]) / 7;
            } else {
                for (int i = 1; i < 5; ++i) alpha[i + 1] = ((5 - i) * alpha[0] + i * alpha[1]) / 5;
                alpha[6] = 0;
                alpha[7] = 255;
            }
            uint64_t abits = 0;
            for (int i = 0; i < 6; ++i) abits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
            const uint32_t c0 = block[8] | (block[9] << 8), c1 = block[10] | (block[11] << 8);
            uint32_t r[4], g[4], b[4];
            r[0] = ((c0 >> 11) << 3) | ((c0 >> 11) >> 2);
            g[0] = (((c0 >> 5) & 63) << 2) | (((c0 >> 5) & 63) >> 4);
            b[0] = ((c0 & 31) << 3) | ((c0 & 31) >> 2);
            r[1] = ((c1 >> 11) << 3) | ((c1 >> 11) >> 2);
            g[1] = (((c1 >> 5) & 63) << 2) | (((c1 >> 5) & 63) >> 4);
            b[1] = ((c1 & 31) << 3) | ((c1 & 31) >> 2);
            r[2] = (2 * r[0] + r[1]) / 3, g[2] = (2 * g[0] + g[1]) / 3, b[2] = (2 * b[0] + b[1]) / 3;
            r[3] = (r[0] + 2 * r[1]) / 3, g[3] = (g[0] + 2 * g[1]) / 3, b[3] = (b[0] + 2 * b[1]) / 3;
            const uint32_t indexes = block[12] | (block[13] << 8) | (block[14] << 16) | (static_cast<uint32_t>(block[15]) << 24);
            for (int i = 0; i < 16; ++i) {
                const uint32_t c = (indexes >> (2 * i)) & 3;
                out[static_cast<std::size_t>(by + i / 4) * width + bx + i % 4] =
                    (alpha[(abits >> (3 * i)) & 7] << 24) | (r[c] << 16) | (g[c] << 8) | b[c];
            }
        }
    }
}

// libpng's low-level fast path, from bytes in memory: 8-bit RGB or RGBA rows straight into the
// caller's pixels as B, G, R, A (a filler for opaque pictures), the Adler-32 check skipped.
void fastLibpng(const std::vector<uint8_t>& file, Output& output) {
    struct Reader {
        const uint8_t* at;
        std::size_t left;
    } reader{file.data(), file.size()};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "libpng could not read the picture\n");
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t n) {
        auto* r = static_cast<Reader*>(png_get_io_ptr(p));
        if (n > r->left) png_error(p, "cut short");
        std::memcpy(out, r->at, n);
        r->at += n;
        r->left -= n;
    });
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    png_set_bgr(png);
    if ((png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) == 0) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    uint32_t* out = output.get(static_cast<std::size_t>(width) * height);
    output.width = static_cast<int>(width);
    output.height = static_cast<int>(height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(out + static_cast<std::size_t>(y) * width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
}

// The decoded pixels made into a texture of the current OpenGL context (the engine's, whose bound
// texture is put back), in one glTexImage2D: the bytes go in as RGBA and the texture swaps red and
// blue back, the driver's plain-copy path; then glFinish. The texture's name, to be deleted later.
GLuint uploadToGl(const Output& pixels) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_BLUE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width, pixels.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.pixels.get());
    glFinish();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return name;
}

struct SingleCase {
    const char* name;
    std::string path;
    void (*reference)(const std::vector<uint8_t>&, Output&);
    bool upload = false;  // the reference's load makes a texture of its pixels (uploadToGl)
};

std::vector<SingleCase>& singleCases() {
    static std::vector<SingleCase> cases = [] {
        Setup& s = setup();
        std::vector<SingleCase> list;
        const std::string png = s.folder + "photo2048.png";
        writePng(png, 2048, 2048, false, 4242);
        list.push_back({"png_2048", png, fastLibpng, true});
        const std::string rgba = s.folder + "alpha2048.png";
        writePng(rgba, 2048, 2048, true, 4243);
        list.push_back({"png_rgba_2048", rgba, fastLibpng, true});
        const struct {
            const char* name;
            const char* file;
            std::vector<uint8_t> (*make)(int);
            void (*reference)(const std::vector<uint8_t>&, Output&);
        } own[] = {{"bmp_rle8_1024", "art.bmp", makeRle8, plainRle8},
                   {"tga_rle_1024", "art.tga", makeTgaRle, plainTgaRle},
                   {"dds_dxt5_1024", "blocks.dds", makeDxt5, plainDxt5}};
        for (const auto& o : own) {
            const std::string path = s.folder + o.file;
            writeBytes(path, o.make(1024));
            list.push_back({o.name, path, o.reference});
        }
        return list;
    }();
    return cases;
}

// One image load through the engine: read, decode, upload, finish; released outside the time.
benchblocks::Cost loadOne(const std::string& path) {
    Setup& s = setup();
    std::unique_ptr<aImage> image;
    const benchblocks::Cost took = benchblocks::timeBlock([&] {
        image = std::make_unique<aImage>(path.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
        s.server->getDevice()->finish();
    });
    if (image->GetWidth() == 0 || !s.log.empty()) {
        std::fprintf(stderr, "%s did not load\n%s", path.c_str(), s.log.c_str());
        s.log.clear();
    }
    return took;
}

benchblocks::Cost referenceOne(const SingleCase& c, Output& pixels) {
    GLuint texture = 0;
    const benchblocks::Cost took = benchblocks::timeBlock([&] {
        const std::vector<uint8_t> bytes = readBytes(c.path);
        c.reference(bytes, pixels);
        texture = c.upload ? uploadToGl(pixels) : 0;
        benchmark::DoNotOptimize(pixels.pixels[0]);
    });
    if (texture != 0) glDeleteTextures(1, &texture);
    return took;
}

// The decoders alone: the engine's from bytes in memory into a kept buffer, against the reference
// from the same bytes.
benchblocks::Cost decodeOne(const std::vector<uint8_t>& bytes, aImageBuffer& buffer) {
    return benchblocks::timeBlock([&] {
        if (image_decode(bytes.data(), bytes.size(), 4096, buffer) != aImageError::None) {
            std::fprintf(stderr, "decode failed\n");
        }
        benchmark::DoNotOptimize(buffer.pixels.data());
    });
}

benchblocks::Cost referenceDecodeOne(const SingleCase& c, const std::vector<uint8_t>& bytes, Output& pixels) {
    return benchblocks::timeBlock([&] {
        c.reference(bytes, pixels);
        benchmark::DoNotOptimize(pixels.pixels[0]);
    });
}

// Blocks of `reps` loads, engine and reference taken turn about; the ratio of each pair of blocks, by
// wall clock and by the process's CPU time (the driver's threads included).
void BM_SinglePicture(benchmark::State& state) {
    if (!setup().server) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const SingleCase& c = singleCases()[static_cast<std::size_t>(state.range(0))];
    const bool decodeOnly = state.range(1) != 0;
    const std::string label = std::string(c.name) + (decodeOnly ? " decode only" : " load");
    state.SetLabel(label);
    const int blocks = 15;
    const int reps = 3;
    Output pixels;
    pixels.fresh = !decodeOnly;
    const std::vector<uint8_t> bytes = readBytes(c.path);
    aImageBuffer buffer;
    auto engineSide = [&] { return decodeOnly ? decodeOne(bytes, buffer) : loadOne(c.path); };
    auto referenceSide = [&] { return decodeOnly ? referenceDecodeOne(c, bytes, pixels) : referenceOne(c, pixels); };
    engineSide();
    referenceSide();
    auto block = [&](auto& side) {
        return [&] {
            benchblocks::Cost sum;
            for (int i = 0; i < reps; ++i) {
                const benchblocks::Cost c = side();
                sum.wall += c.wall / reps;
                sum.cpu += c.cpu / reps;
            }
            return sum;
        };
    };
    for (auto _ : state) {
        benchblocks::reportPairs(state, label.c_str(), benchblocks::runPairs(blocks, block(engineSide), block(referenceSide)),
                                 1, decodeOnly ? "decode" : "load");
    }
    state.counters["file_kb"] = static_cast<double>(fs::file_size(c.path)) / 1024.0;
}
BENCHMARK(BM_SinglePicture)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return benchblocks::runAndTearDown(argc, argv, [] {
        // Images and the server go before the application.
        setup().server.reset();
        setup().app.reset();
        log_setCapture(nullptr);
        std::error_code ec;
        fs::remove_all(setup().folder, ec);
    });
}
