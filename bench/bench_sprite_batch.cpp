// Textured 32x32 quads per frame through the graphics server's sprite path, against SDL2's own
// "opengl" renderer with its batching on (SDL_HINT_RENDER_BATCHING "1"), one SDL_RenderCopyF per
// quad: the same textures, the same source rectangles, windows of the same size. A frame is the
// clear, the draws, the present and a one-pixel read-back of the window, so that the work is done
// when the clock stops. Cases: 0, 1,000, 10,000 and 50,000 quads, in runs of 25 quads per texture
// (8 textures) and with a texture for every quad different from its neighbour's (1,000 textures in
// turn). Both sides alternate in short blocks (bench_paired_blocks.h); the wall clock is compared, and
// the whole process's CPU time is reported beside it (llvmpipe shades on worker threads).
//
// Run with SDL_VIDEODRIVER=offscreen for the headless (llvmpipe) figures.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "a_application.h"
#include "bench_blocks.h"
#include "gfx/a_graphserver.h"

namespace {

constexpr int kMaxQuads = 50000;
constexpr int kRunTextures = 8;
constexpr int kRun = 25;
constexpr int kOwnTextures = 1000;  // a texture per quad: neighbours never share one
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSide = 32;
constexpr int kBlocks = 9;

// Fixed pseudo-random positions and texture pictures, the same for both sides.
struct Scene {
    std::vector<float> x, y;
    std::vector<std::vector<uint32_t>> pixels;
    Scene() {
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7FFF;
        };
        for (int i = 0; i < kMaxQuads; ++i) {
            x.push_back(static_cast<float>(next() % (kWidth - kSide)));
            y.push_back(static_cast<float>(next() % (kHeight - kSide)));
        }
        pixels.resize(kOwnTextures);
        for (int t = 0; t < kOwnTextures; ++t) {
            pixels[static_cast<std::size_t>(t)].resize(kSide * kSide);
            for (int p = 0; p < kSide * kSide; ++p) {
                pixels[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)] =
                    0xFF000000u | (static_cast<uint32_t>(t * 31 % 256) << 16) |
                    (static_cast<uint32_t>(p % kSide) * 8u << 8) | static_cast<uint32_t>(p / kSide) * 8u;
            }
        }
    }
    // The texture of quad i: runs of 25 over 8 textures, or its own among 1,000.
    static int texture(int i, bool perQuad) { return perQuad ? i % kOwnTextures : (i / kRun) % kRunTextures; }
};

const Scene& scene() {
    static Scene s;
    return s;
}

struct Engine {
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    std::vector<platform::Texture*> textures;
    Engine() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        server = std::make_unique<aGraphServer>(kWidth, kHeight, false, true, "engine", 0, true, false);
        platform::RenderDevice* device = server->getDevice();
        for (int t = 0; t < kOwnTextures; ++t) {
            platform::Texture* texture = device->createTexture(kSide, kSide, platform::FORMAT_A8R8G8B8);
            std::memcpy(texture->pixels.data(), scene().pixels[static_cast<std::size_t>(t)].data(), kSide * kSide * 4);
            device->uploadTexture(texture, 0, 0, kSide, kSide);
            textures.push_back(texture);
        }
    }
    void frame(int quads, bool perQuad) {
        const Scene& s = scene();
        platform::RenderDevice* device = server->getDevice();
        platform::SpriteDraw sprite;
        sprite.srcWidth = sprite.srcHeight = static_cast<float>(kSide);
        server->beginScene();
        server->setBlendMode(0);
        for (int i = 0; i < quads; ++i) {
            sprite.x = s.x[static_cast<std::size_t>(i)];
            sprite.y = s.y[static_cast<std::size_t>(i)];
            device->drawSprite(textures[static_cast<std::size_t>(Scene::texture(i, perQuad))], sprite);
        }
        server->endScene();
        device->readWindowPixels(0, 0, 1, 1, &pixel);
    }
    uint32_t pixel = 0;
};

Engine& engine() {
    static Engine e;
    return e;
}

struct Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> textures;
    Sdl() {
        engine();  // video started, the engine's window and context first
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        window = SDL_CreateWindow("sdl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window == nullptr) return;
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (renderer == nullptr) return;
        for (int t = 0; t < kOwnTextures; ++t) {
            SDL_Texture* texture =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
            SDL_UpdateTexture(texture, nullptr, scene().pixels[static_cast<std::size_t>(t)].data(), kSide * 4);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            textures.push_back(texture);
        }
    }
    void frame(int quads, bool perQuad) {
        const Scene& s = scene();
        const SDL_Rect src{0, 0, kSide, kSide};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < quads; ++i) {
            const SDL_FRect dst{s.x[static_cast<std::size_t>(i)], s.y[static_cast<std::size_t>(i)],
                                static_cast<float>(kSide), static_cast<float>(kSide)};
            SDL_RenderCopyF(renderer, textures[static_cast<std::size_t>(Scene::texture(i, perQuad))], &src, &dst);
        }
        SDL_RenderPresent(renderer);
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
    uint32_t pixel = 0;
};

Sdl& sdl() {
    static Sdl s;
    return s;
}

// range(0): quads; range(1): 1 for a texture per quad.
void BM_SpritesAgainstSdl(benchmark::State& state) {
    const int quads = static_cast<int>(state.range(0));
    const bool perQuad = state.range(1) != 0;
    Engine& e = engine();
    Sdl& s = sdl();
    if (s.renderer == nullptr) {
        state.SkipWithError("no SDL opengl renderer");
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s.renderer, &info);
    for (auto _ : state) {
        const benchblocks::Pairs r = benchblocks::alternateFrames(
            kBlocks, [&] { e.frame(quads, perQuad); }, [&] { s.frame(quads, perQuad); });
        state.SetIterationTime(r.aWall.median);
        const std::string name = std::to_string(quads) + (perQuad ? " quads, texture per quad" : " quads, runs of 25");
        benchblocks::reportPairs(state, name.c_str(), r, 1, "frame");
    }
    benchmark::DoNotOptimize(e.pixel);
    benchmark::DoNotOptimize(s.pixel);
    state.counters["draw_calls"] = e.server->getDevice()->frameDrawCalls();
    state.SetLabel(std::string(info.name) + (perQuad ? ", texture per quad" : ", runs of 25"));
}
BENCHMARK(BM_SpritesAgainstSdl)
    ->ArgsProduct({{0, 1000, 10000, 50000}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
