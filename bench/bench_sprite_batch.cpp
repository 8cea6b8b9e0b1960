// 10,000 textured 32x32 quads per frame from 8 textures (runs of 25 quads per texture) through the
// graphics server's sprite path, against SDL2's own renderer drawing the same quads with
// SDL_RenderGeometry, one call per quad. Each frame ends with its present and a one-pixel
// read-back; the time measured is the drawing thread's CPU time.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/a_graphserver.h"

namespace {

constexpr int kQuads = 10000;
constexpr int kTextures = 8;
constexpr int kRun = 25;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Fixed pseudo-random positions, the same for both sides.
struct Scene {
    std::vector<float> x, y;
    std::vector<uint32_t> pixels[kTextures];
    Scene() {
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7FFF;
        };
        for (int i = 0; i < kQuads; ++i) {
            x.push_back(static_cast<float>(next() % (kWidth - 32)));
            y.push_back(static_cast<float>(next() % (kHeight - 32)));
        }
        for (int t = 0; t < kTextures; ++t) {
            pixels[t].resize(32 * 32);
            for (int p = 0; p < 32 * 32; ++p) {
                pixels[t][static_cast<std::size_t>(p)] =
                    0xFF000000u | (static_cast<uint32_t>(t * 31) << 16) | (static_cast<uint32_t>(p % 32) * 8u << 8) |
                    static_cast<uint32_t>(p / 32) * 8u;
            }
        }
    }
};

const Scene& scene() {
    static Scene s;
    return s;
}

struct Engine {
    std::unique_ptr<aGraphServer> server;
    platform::Texture* textures[kTextures] = {};
    Engine() {
        server = std::make_unique<aGraphServer>(kWidth, kHeight, false, true, "engine", 0, true, false);
        for (int t = 0; t < kTextures; ++t) {
            textures[t] = server->getDevice()->createTexture(32, 32, platform::FORMAT_A8R8G8B8);
            std::memcpy(textures[t]->pixels.data(), scene().pixels[t].data(), 32 * 32 * 4);
            server->getDevice()->uploadTexture(textures[t], 0, 0, 32, 32);
        }
    }
};

Engine& engine() {
    static Engine e;
    return e;
}

void BM_EngineSpriteBatch(benchmark::State& state) {
    Engine& e = engine();
    const Scene& s = scene();
    platform::RenderDevice* device = e.server->getDevice();
    platform::SpriteDraw sprite;
    sprite.srcWidth = sprite.srcHeight = 32.0f;
    uint32_t pixel = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        e.server->beginScene();
        e.server->setBlendMode(0);
        for (int i = 0; i < kQuads; ++i) {
            sprite.x = s.x[static_cast<std::size_t>(i)];
            sprite.y = s.y[static_cast<std::size_t>(i)];
            device->drawSprite(e.textures[(i / kRun) % kTextures], sprite);
        }
        e.server->endScene();
        device->readPixels(0, 0, 1, 1, &pixel);
        state.SetIterationTime(threadSeconds() - start);
    }
    benchmark::DoNotOptimize(pixel);
    state.counters["draw_calls"] = device->frameDrawCalls();
}
BENCHMARK(BM_EngineSpriteBatch)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct SdlSide {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* textures[kTextures] = {};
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
        for (int t = 0; t < kTextures; ++t) {
            textures[t] = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 32, 32);
            SDL_UpdateTexture(textures[t], nullptr, scene().pixels[t].data(), 32 * 4);
            SDL_SetTextureBlendMode(textures[t], SDL_BLENDMODE_BLEND);
        }
    }
};

SdlSide& sdlSide() {
    static SdlSide s;
    return s;
}

void BM_SdlRenderGeometry(benchmark::State& state) {
    SdlSide& sdl = sdlSide();
    if (sdl.renderer == nullptr) {
        state.SkipWithError("no SDL renderer");
        return;
    }
    const Scene& s = scene();
    const int indices[6] = {0, 1, 2, 2, 1, 3};
    SDL_Vertex v[4];
    const float u[4] = {0, 1, 0, 1}, w[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        v[k].color = SDL_Color{255, 255, 255, 255};
        v[k].tex_coord = SDL_FPoint{u[k], w[k]};
    }
    uint32_t pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    for (auto _ : state) {
        const double start = threadSeconds();
        SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
        SDL_RenderClear(sdl.renderer);
        for (int i = 0; i < kQuads; ++i) {
            const float x = s.x[static_cast<std::size_t>(i)], y = s.y[static_cast<std::size_t>(i)];
            for (int k = 0; k < 4; ++k) v[k].position = SDL_FPoint{x + u[k] * 32.0f, y + w[k] * 32.0f};
            SDL_RenderGeometry(sdl.renderer, sdl.textures[(i / kRun) % kTextures], v, 4, indices, 6);
        }
        SDL_RenderReadPixels(sdl.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        SDL_RenderPresent(sdl.renderer);
        state.SetIterationTime(threadSeconds() - start);
    }
    benchmark::DoNotOptimize(pixel);
    state.SetLabel(sdl.driver);
}
BENCHMARK(BM_SdlRenderGeometry)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
