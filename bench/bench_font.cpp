// Bitmap fonts.
//
// Drawing: 10,000 glyphs per frame (100 lines of 100 characters, one texture of 95 glyphs, angle 0,
// white) through aFont::drawText, against the same glyph quads drawn through SDL2's own renderer
// (positions from a plain loop over an array of advances, one SDL_RenderGeometry call per glyph).
// Each frame ends with its present and a one-pixel read-back; the time measured is the drawing
// thread's CPU time.
//
// Measuring: aFont::getTextSize of a 1,000-character text of mixed words in a font with 20 kerning
// pairs that occur in the text, against a plain loop summing a 65536-entry array of advances.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <png.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "gfx/a_font.h"
#include "gfx/a_graphserver.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kLines = 100;
constexpr int kColumns = 100;
constexpr int kCell = 16;        // glyph cells of 16 x 16 in rows of 16
constexpr int kTexWidth = 256;
constexpr int kTexHeight = 128;
constexpr int kFirst = 32;       // the 95 printable characters 32..126
constexpr int kGlyphCount = 95;

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

uint32_t nextRandom(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
}

// Glyph i: the cell (i % 16, i / 16), 6 to 13 pixels wide.
int glyphWidth(int i) {
    return 6 + (i * 5) % 8;
}
int glyphX(int i) {
    return (i % 16) * kCell;
}
int glyphY(int i) {
    return (i / 16) * kCell;
}

// The font texture, its description and the text, in a folder of their own.
struct Fixture {
    std::string folder;
    std::string drawFont;
    std::string measureFont;
    std::vector<uint32_t> pixels;
    std::vector<std::u16string> lines;
    std::u16string words;  // 1,000 characters
    float advance[kGlyphCount] = {};

    Fixture() {
        char pattern[] = "/tmp/zentha-bench-font-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        folder = std::string(pattern) + "/";

        pixels.assign(static_cast<std::size_t>(kTexWidth) * kTexHeight, 0);
        for (int i = 0; i < kGlyphCount; ++i) {
            for (int y = 0; y < kCell; ++y) {
                for (int x = 0; x < glyphWidth(i); ++x) {
                    const uint32_t shade = static_cast<uint32_t>(96 + (x * 7 + y * 5 + i) % 160);
                    pixels[static_cast<std::size_t>(glyphY(i) + y) * kTexWidth + glyphX(i) + x] =
                        0xFF000000u | (shade << 16) | (shade << 8) | shade;
                }
            }
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kTexWidth;
        image.height = kTexHeight;
        image.format = PNG_FORMAT_BGRA;  // little-endian ARGB words
        if (!png_image_write_to_file(&image, (folder + "glyphs.png").c_str(), 0, pixels.data(), 0, nullptr)) {
            std::abort();
        }

        std::string charlist = "[Charlist]\n";
        for (int i = 0; i < kGlyphCount; ++i) {
            char line[96];
            std::snprintf(line, sizeof line, "%X = %d %d %d %d 0 1\n", kFirst + i, glyphX(i), glyphY(i),
                          glyphWidth(i), kCell);
            charlist += line;
            advance[i] = static_cast<float>(glyphWidth(i) + 1);
        }
        const std::string general =
            "[General]\nFormat16 = 8888\nFormat32 = 8888\nTexture = glyphs.png\nCharSpacing = 0\n";
        drawFont = folder + "draw.ini";
        write(drawFont, general + charlist);

        // 20 pairs of lower-case letters, all of which occur in the words below.
        static const char* const kPairs[20] = {"av", "we", "to", "ty", "yo", "ke", "ve", "wa", "ta", "te",
                                              "fo", "ro", "ra", "ly", "ay", "ov", "ew", "ck", "rt", "ff"};
        std::string kerning = "[KerningPairs]\n";
        for (int i = 0; i < 20; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "p%d = %X %X %d\n", i, kPairs[i][0], kPairs[i][1], -1 - i % 3);
            kerning += line;
        }
        measureFont = folder + "measure.ini";
        write(measureFont, general + charlist + kerning);

        uint32_t seed = 4242;
        for (int l = 0; l < kLines; ++l) {
            std::u16string line;
            for (int c = 0; c < kColumns; ++c) {
                line += static_cast<char16_t>(kFirst + static_cast<int>(nextRandom(seed) % kGlyphCount));
            }
            lines.push_back(line);
        }
        static const char* const kWords[] = {"wave", "today", "yoke", "over", "falter", "tracker", "ready",
                                             "Lately", "oval", "stew", "ruff", "avenue", "The", "fox,",
                                             "Rooftop", "away", "Vertex", "sky", "quiet", "jump"};
        while (words.size() < 1000) {
            for (const char* c = kWords[nextRandom(seed) % 20]; *c != '\0'; ++c) words += static_cast<char16_t>(*c);
            words += u' ';
        }
        words.resize(1000);
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static void write(const std::string& path, const std::string& text) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) std::abort();
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

struct Engine {
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    std::unique_ptr<aFont> font;
    Engine() {
        server = std::make_unique<aGraphServer>(kWidth, kHeight, false, true, "engine", 0, true, false);
        font = std::make_unique<aFont>(fixture().drawFont.c_str());
    }
};

Engine& engine() {
    static Engine e;
    return e;
}

void BM_FontDrawText(benchmark::State& state) {
    Engine& e = engine();
    const Fixture& f = fixture();
    platform::RenderDevice* device = e.server->getDevice();
    uint32_t pixel = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        e.server->beginScene();
        for (int l = 0; l < kLines; ++l) {
            e.font->drawText(4.0f, static_cast<float>(l * 7), f.lines[static_cast<std::size_t>(l)]);
        }
        e.server->endScene();
        device->readPixels(0, 0, 1, 1, &pixel);
        state.SetIterationTime(threadSeconds() - start);
    }
    benchmark::DoNotOptimize(pixel);
    state.counters["draw_calls"] = device->frameDrawCalls();
}
BENCHMARK(BM_FontDrawText)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct SdlSide {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    const char* driver = "";
    SdlSide() {
        engine();  // the engine's window and context first
        window = SDL_CreateWindow("sdl", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        for (const char* name : {"opengl", "opengles2"}) {
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, name);
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
            if (renderer != nullptr) {
                driver = name;
                break;
            }
        }
        if (renderer == nullptr) return;
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kTexWidth,
                                    kTexHeight);
        SDL_UpdateTexture(texture, nullptr, fixture().pixels.data(), kTexWidth * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
};

SdlSide& sdlSide() {
    static SdlSide s;
    return s;
}

void BM_SdlGlyphQuads(benchmark::State& state) {
    SdlSide& sdl = sdlSide();
    if (sdl.renderer == nullptr) {
        state.SkipWithError("no SDL renderer");
        return;
    }
    const Fixture& f = fixture();
    const int indices[6] = {0, 1, 2, 2, 1, 3};
    SDL_Vertex v[4];
    const float cu[4] = {0, 1, 0, 1}, cv[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) v[k].color = SDL_Color{255, 255, 255, 255};
    uint32_t pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    for (auto _ : state) {
        const double start = threadSeconds();
        SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
        SDL_RenderClear(sdl.renderer);
        for (int l = 0; l < kLines; ++l) {
            const std::u16string& line = f.lines[static_cast<std::size_t>(l)];
            float x = 4.0f;
            const float y = static_cast<float>(l * 7);
            for (char16_t c : line) {
                const int i = c - kFirst;
                const float w = static_cast<float>(glyphWidth(i));
                const float u0 = static_cast<float>(glyphX(i)) / kTexWidth, v0 = static_cast<float>(glyphY(i)) / kTexHeight;
                const float du = w / kTexWidth, dv = static_cast<float>(kCell) / kTexHeight;
                for (int k = 0; k < 4; ++k) {
                    v[k].position = SDL_FPoint{x + cu[k] * w, y + cv[k] * kCell};
                    v[k].tex_coord = SDL_FPoint{u0 + cu[k] * du, v0 + cv[k] * dv};
                }
                SDL_RenderGeometry(sdl.renderer, sdl.texture, v, 4, indices, 6);
                x += f.advance[i];
            }
        }
        SDL_RenderReadPixels(sdl.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        SDL_RenderPresent(sdl.renderer);
        state.SetIterationTime(threadSeconds() - start);
    }
    benchmark::DoNotOptimize(pixel);
    state.SetLabel(sdl.driver);
}
BENCHMARK(BM_SdlGlyphQuads)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- measuring ----

void BM_FontGetTextSize(benchmark::State& state) {
    const Fixture& f = fixture();
    aFont font(f.measureFont.c_str());
    float width = 0.0f;
    for (auto _ : state) {
        width += font.getTextSize(f.words).x;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(width);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.words.size()));
}
BENCHMARK(BM_FontGetTextSize);

void BM_AdvanceTableSum(benchmark::State& state) {
    const Fixture& f = fixture();
    std::vector<float> advances(65536, 0.0f);
    for (int i = 0; i < kGlyphCount; ++i) advances[static_cast<std::size_t>(kFirst + i)] = f.advance[i];
    float width = 0.0f;
    for (auto _ : state) {
        float sum = 0.0f;
        for (char16_t c : f.words) sum += advances[c];
        width += sum;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(width);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.words.size()));
}
BENCHMARK(BM_AdvanceTableSum);

}  // namespace

BENCHMARK_MAIN();
