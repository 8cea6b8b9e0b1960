// Bitmap fonts.
//
// Drawing: 10,000 glyphs per frame (100 lines of 100 characters, one texture of 95 glyphs, angle 0,
// white) through aFont::drawText, against the same glyphs drawn as a user of SDL2's renderer draws
// them: the "opengl" renderer with batching on, one SDL_RenderCopyF per glyph from the same texture
// and source rectangles (positions from a plain loop over an array of advances), in a window of the
// same size. A frame is the clear, the draws, the present and a one-pixel read-back (so the work is
// done); the two sides take turns in blocks of frames, timed by the wall clock, with the process's
// CPU time beside it (the GL driver may shade on threads of its own).
//
// Measuring: aFont::getTextSize of a 1,000-character text of mixed words in a font with 20 kerning
// pairs that occur in the text, against a plain loop summing a 65536-entry array of advances, taking
// turns in the same way.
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
#include "bench_blocks.h"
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
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // No vertical sync on either side.
        server = std::make_unique<aGraphServer>(kWidth, kHeight, false, true, "engine", 0, false, false);
        font = std::make_unique<aFont>(fixture().drawFont.c_str());
    }
};

Engine& engine() {
    static Engine e;
    return e;
}

void drawEngineFrame(Engine& e, uint32_t& pixel) {
    const Fixture& f = fixture();
    e.server->beginScene();
    for (int l = 0; l < kLines; ++l) {
        e.font->drawText(4.0f, static_cast<float>(l * 7), f.lines[static_cast<std::size_t>(l)]);
    }
    e.server->endScene();
    e.server->getDevice()->readPixels(0, 0, 1, 1, &pixel);
}

struct SdlSide {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<SDL_Rect> sources;  // per glyph
    SdlSide() {
        engine();  // the engine's window and context first
        window = SDL_CreateWindow("sdl", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        // Naming a driver turns batching off unless it is asked for.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (renderer == nullptr) return;
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kTexWidth,
                                    kTexHeight);
        SDL_UpdateTexture(texture, nullptr, fixture().pixels.data(), kTexWidth * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        for (int i = 0; i < kGlyphCount; ++i) sources.push_back(SDL_Rect{glyphX(i), glyphY(i), glyphWidth(i), kCell});
    }
    void frame(uint32_t& pixel) {
        const Fixture& f = fixture();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int l = 0; l < kLines; ++l) {
            const std::u16string& line = f.lines[static_cast<std::size_t>(l)];
            float x = 4.0f;
            const float y = static_cast<float>(l * 7);
            for (char16_t c : line) {
                const int i = c - kFirst;
                const SDL_Rect& source = sources[static_cast<std::size_t>(i)];
                const SDL_FRect target{x, y, static_cast<float>(source.w), static_cast<float>(source.h)};
                SDL_RenderCopyF(renderer, texture, &source, &target);
                x += f.advance[i];
            }
        }
        SDL_RenderPresent(renderer);
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
};

SdlSide& sdlSide() {
    static SdlSide s;
    return s;
}

constexpr int kFramesPerBlock = 10;
constexpr int kBlocks = 11;

// 10,000 glyphs a frame: the engine against SDL's batched renderer.
void BM_TextFrameAgainstSdl(benchmark::State& state) {
    Engine& e = engine();
    SdlSide& sdl = sdlSide();
    if (sdl.renderer == nullptr) {
        state.SkipWithError("no SDL \"opengl\" renderer");
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl.renderer, &info);
    uint32_t pixel = 0;
    const auto engineBlock = [&] {
        return benchblocks::timeBlock([&] {
            for (int i = 0; i < kFramesPerBlock; ++i) drawEngineFrame(e, pixel);
        });
    };
    const auto sdlBlock = [&] {
        return benchblocks::timeBlock([&] {
            for (int i = 0; i < kFramesPerBlock; ++i) sdl.frame(pixel);
        });
    };
    engineBlock();  // both warm
    sdlBlock();
    for (auto _ : state) {
        benchblocks::reportPairs(state, "10,000 glyphs", benchblocks::runPairs(kBlocks, engineBlock, sdlBlock), kFramesPerBlock,
                            "frame");
    }
    benchmark::DoNotOptimize(pixel);
    state.counters["engine_draw_calls"] = e.server->getDevice()->frameDrawCalls();
    state.SetLabel(std::string("SDL renderer ") + (info.name != nullptr ? info.name : "?"));
}
BENCHMARK(BM_TextFrameAgainstSdl)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- measuring ----

constexpr int kCallsPerBlock = 2000;

void BM_TextSizeAgainstAdvanceSum(benchmark::State& state) {
    const Fixture& f = fixture();
    aFont font(f.measureFont.c_str());
    std::vector<float> advances(65536, 0.0f);
    for (int i = 0; i < kGlyphCount; ++i) advances[static_cast<std::size_t>(kFirst + i)] = f.advance[i];
    float width = 0.0f;
    const auto engineBlock = [&] {
        return benchblocks::timeBlock([&] {
            for (int i = 0; i < kCallsPerBlock; ++i) {
                width += font.getTextSize(f.words).x;
                benchmark::ClobberMemory();
            }
        });
    };
    const auto plainBlock = [&] {
        return benchblocks::timeBlock([&] {
            for (int i = 0; i < kCallsPerBlock; ++i) {
                float sum = 0.0f;
                for (char16_t c : f.words) sum += advances[c];
                width += sum;
                benchmark::ClobberMemory();
            }
        });
    };
    engineBlock();
    plainBlock();
    for (auto _ : state) {
        benchblocks::reportPairs(state, "getTextSize of 1,000 characters",
                            benchblocks::runPairs(kBlocks, engineBlock, plainBlock), kCallsPerBlock, "call");
    }
    benchmark::DoNotOptimize(width);
}
BENCHMARK(BM_TextSizeAgainstAdvanceSum)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
