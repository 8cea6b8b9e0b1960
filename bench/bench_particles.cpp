// 10 particle systems of 1000 live particles each (one burst, long lives), each frame updated by
// 1/60 s and drawn, on the OpenGL device; every frame is closed with glFinish. The reference is
// what a batching renderer does: the same 10,000 particles updated with the same maths in a plain
// array of structures, then per system its quads written into one array, sent with one upload and
// drawn with one indexed draw, into a back buffer of the same size with the device's fragment
// program, also closed with glFinish. Both sides alternate in short blocks (bench_paired_blocks.h);
// wall-clock time per frame, the ratio is engine / reference.
//
// Run with SDL_VIDEODRIVER=offscreen for the headless (llvmpipe) figures.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "bench_blocks.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_particle.h"
#include "platform/pf_render_device.h"
#include "util/a_random.h"

namespace {

// Ten systems of up to 1000 particles give 10,000 particles per frame on each side.
constexpr int kSystems = 10;
constexpr int kParticles = 1000;
// Both the engine's graphics server and the reference's render target use this size.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// A fixed step per frame on both sides, so both simulations advance alike.
constexpr float kDt = 1.0f / 60.0f;

// Sparkles spread over the whole screen, each system filling a column of it from a rectangle
// emitter. They drift slowly, so that the picture stays the same however long the run.
const char kSettings[] =
    "max_particles 1000\nemit_per_sec 1000\nfps 60\nemitter_life 0\nparticle_life 100000 100000\n"
    "emitter_type 1\nemitter_size 45 350\nvelocity 0.5 3\ntangential_acc -0.2 0.2\nradial_acc -0.1 0.1\n"
    "spin 0 3 1\nsize 1 1.5 0.5\ncolor ffffcc80 80ff4000 0.5 0.5\nblend_mode 1\n";

// Built once through engine(); its systems also supply the starting state that the reference
// copies.
struct Engine {
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    std::unique_ptr<aImage> texture;
    std::vector<std::unique_ptr<aParticleSystem>> systems;

    Engine() {
        // The last argument 0 leaves an SDL_VIDEODRIVER that is already set in the environment in
        // place.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        server = std::make_unique<aGraphServer>(kWidth, kHeight, false, true, "particles", 0, false, false);
        texture = std::make_unique<aImage>();
        // An 8 x 8 white picture whose alpha falls off from the middle.
        texture->CreateEmpty(8, 8);
        aImage::LockInfo info;
        if (texture->Lock(info)) {
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // d runs from 2 at the four middle pixels to 14 at the corners, giving alpha
                    // 255 - 36 = 219 in the middle and 255 - 252 = 3 at the corners.
                    const int d = std::abs(2 * x - 7) + std::abs(2 * y - 7);
                    info.SetColorAt(x, y, static_cast<uint32_t>(std::max(0, 255 - d * 18)) << 24 | 0xFFFFFFu);
                }
            texture->Unlock();
        }
        // A fixed seed, so the particles, and with them both sides' work, are the same on each
        // run.
        a_srand(4242);
        for (int i = 0; i < kSystems; ++i) {
            auto ps = std::make_unique<aParticleSystem>();
            ps->LoadFromMemory(kSettings, sizeof kSettings - 1, nullptr, "");
            ps->SetTexture(texture.get());
            // Centres 102 pixels apart across the width, from 51 to 969, at the mid height of 384.
            ps->FireAt({51.0f + 102.0f * static_cast<float>(i), 384.0f});
            systems.push_back(std::move(ps));
        }
        // The driver builds its shaders for these states on the first draws: not measured.
        for (int frame = 0; frame < 3; ++frame) {
            platform::RenderDevice* device = server->getDevice();
            device->beginFrame();
            device->clear(0xFF000000);
            // The warm-up frames only render; Update is first called in the measured frames.
            for (auto& ps : systems) ps->Render();
            device->finish();
        }
    }
};

Engine& engine() {
    static Engine e;
    return e;
}

// Each system is updated and then drawn in turn, and finish closes the frame.
void engineFrame(Engine& e) {
    platform::RenderDevice* device = e.server->getDevice();
    device->beginFrame();
    device->clear(0xFF000000);
    for (auto& ps : e.systems) {
        ps->Update(kDt);
        ps->Render();
    }
    device->finish();
}

// ---- the reference ----

#define REF_GL_FUNCTIONS(F)                                                                                    \
    F(glGenBuffers) F(glBindBuffer) F(glBufferData) F(glBufferSubData) F(glGenVertexArrays)                  \
    F(glBindVertexArray) F(glVertexAttribPointer) F(glEnableVertexAttribArray) F(glCreateShader)             \
    F(glShaderSource) F(glCompileShader) F(glCreateProgram) F(glAttachShader) F(glLinkProgram)               \
    F(glUseProgram) F(glGetUniformLocation) F(glUniform2f) F(glUniform1i) F(glGenTextures) F(glBindTexture)  \
    F(glTexImage2D) F(glTexParameteri) F(glGenFramebuffers) F(glBindFramebuffer) F(glFramebufferTexture2D)   \
    F(glViewport) F(glEnable) F(glBlendFunc) F(glClearColor) F(glClear) F(glDrawElements) F(glFinish)        \
    F(glReadPixels) F(glActiveTexture)

// Holds one function pointer per name in REF_GL_FUNCTIONS, typed from the GL prototype of that
// name and fetched through SDL for the reference's own context.
struct RefGl {
#define REF_MEMBER(name) decltype(&::name) name = nullptr;
    REF_GL_FUNCTIONS(REF_MEMBER)
#undef REF_MEMBER
    bool load() {
#define REF_LOAD(name)                                                        \
    name = reinterpret_cast<decltype(name)>(SDL_GL_GetProcAddress(#name)); \
    if (name == nullptr) return false;
        // Stops at the first name the driver does not provide; the constructor then returns with
        // ready still false.
        REF_GL_FUNCTIONS(REF_LOAD)
#undef REF_LOAD
        return true;
    }
};

// A particle as a plain structure: the same fields and maths as the engine's.
struct RefParticle {
    // These two decide whether a particle is alive: step and draw skip it once clock - birth
    // reaches life.
    float life, birth;
    // The emission origin and the unit direction from it; step renormalises the direction after
    // every move.
    float ox, oy, dx, dy;
    float wind, gravity, tangential, radial;
    // Per-second rates for the four colour channels, the spin and the size.
    float dr, dg, db, da, spinSpeed, sizeSpeed;
    float vx, vy, x, y;
    float r, g, b, a, rotation, size;
};

// 20 bytes: position at offset 0, colour at 8 and texture coordinate at 12, matching the attribute
// pointers set in the constructor.
struct RefVertex {
    float x, y;
    // Stored blue first; the attribute with size GL_BGRA reorders it, so the shader's aColor is
    // red, green, blue, alpha.
    uint8_t b, g, r, a;
    float u, v;
};

// Maps pixel coordinates to clip space with y running down: x 0 gives -1, x 1024 gives 1, and y 0
// gives the top edge.
const char kRefVertex[] = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPos.x * 2.0 / uScreen.x - 1.0, 1.0 - aPos.y * 2.0 / uScreen.y, 0.0, 1.0);
    vUV = aUV;
    vColor = aColor;
}
)";
// The fragment program of the device's blend word (here always modulate), so that both sides
// shade the same pixels at the same cost and differ only in how they are sent.
const char kRefFragment[] = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uMode;
out vec4 outColor;
void main() {
    if (uMode == 5) {
        outColor = vColor;
        return;
    }
    vec4 t = texture(uTex, vUV);
    vec3 c;
    if (uMode == 1) c = t.rgb + vColor.rgb;
    else if (uMode == 2) c = t.rgb - vColor.rgb;
    else if (uMode == 3) c = vColor.rgb - t.rgb;
    else if (uMode == 4) c = vColor.rgb;
    else c = t.rgb * vColor.rgb;
    outColor = vec4(clamp(c, 0.0, 1.0), t.a * vColor.a);
}
)";

// Converts a colour channel to a byte: 1 or more gives 255; zero, negatives and NaN give 0; and
// 0.5 gives 127.5 + 0.5, so 128.
uint8_t refByte(float v) {
    if (v >= 1.0f) return 255;
    if (!(v > 0.0f)) return 0;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

struct Reference {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    RefGl gl;
    GLuint vbo = 0, ibo = 0;
    std::vector<RefParticle> particles;
    // Holds kSystems + 1 entries, so system s owns the particles from systemStart[s] up to
    // systemStart[s + 1].
    std::vector<std::size_t> systemStart;  // first particle of each system, and the end
    // Sized for the 1000 quads of one system, which draw fills and uploads one system at a time.
    std::vector<RefVertex> quads;           // one system's vertices, reused every frame
    // One clock for all systems, started from the first engine system's clock.
    float clock = 0.0f;
    // Half the quad's side before scaling; draw multiplies these corner offsets by each particle's
    // size.
    float halfW = 4.0f, halfH = 4.0f;
    // True only once the window, the context, the function pointers and the GL objects are all set
    // up; otherwise the benchmark skips.
    bool ready = false;

    Reference() {
        // Calling engine() first builds the engine, so its systems exist to copy from.
        Engine& e = engine();  // the same starting particles
        for (auto& ps : e.systems) {
            systemStart.push_back(particles.size());
            // Walks each system's list of live particles through next.
            for (const aParticle* p = ps->GetFirstParticle(); p != nullptr; p = p->next) {
                particles.push_back({p->life, p->birthTime, p->origin.x, p->origin.y, p->direction.x, p->direction.y,
                                     p->wind, p->gravity, p->tangentialAcc, p->radialAcc, p->colorDelta[0],
                                     p->colorDelta[1], p->colorDelta[2], p->colorDelta[3], p->rotationSpeed,
                                     p->sizeDelta, p->velocity.x, p->velocity.y, p->position.x, p->position.y,
                                     p->color[0], p->color[1], p->color[2], p->color[3], p->rotation, p->size});
            }
        }
        systemStart.push_back(particles.size());
        // Four vertices for each particle of one system.
        quads.resize(static_cast<std::size_t>(kParticles) * 4);
        clock = e.systems.front()->GetClock();
        window = SDL_CreateWindow("reference", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window == nullptr) return;
        context = SDL_GL_CreateContext(window);
        if (context == nullptr || !gl.load()) return;
        SDL_GL_MakeCurrent(window, context);

        // Draws into a screen-sized texture through a framebuffer rather than into the hidden
        // window, giving a target the same size as the engine's back buffer.
        GLuint target = 0, fbo = 0;
        gl.glGenTextures(1, &target);
        gl.glBindTexture(GL_TEXTURE_2D, target);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        gl.glGenFramebuffers(1, &fbo);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        gl.glViewport(0, 0, kWidth, kHeight);

        // Returns the shader object after compiling it from a single source string.
        const auto shader = [&](GLenum type, const char* source) {
            const GLuint s = gl.glCreateShader(type);
            gl.glShaderSource(s, 1, &source, nullptr);
            gl.glCompileShader(s);
            return s;
        };
        const GLuint program = gl.glCreateProgram();
        gl.glAttachShader(program, shader(GL_VERTEX_SHADER, kRefVertex));
        gl.glAttachShader(program, shader(GL_FRAGMENT_SHADER, kRefFragment));
        gl.glLinkProgram(program);
        gl.glUseProgram(program);
        gl.glUniform2f(gl.glGetUniformLocation(program, "uScreen"), kWidth, kHeight);
        gl.glUniform1i(gl.glGetUniformLocation(program, "uTex"), 0);
        // Mode 0 falls through to the last else of the fragment program.
        gl.glUniform1i(gl.glGetUniformLocation(program, "uMode"), 0);

        // The same picture as the engine's texture.
        std::vector<uint32_t> pixels(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int d = std::abs(2 * x - 7) + std::abs(2 * y - 7);
                pixels[static_cast<std::size_t>(y * 8 + x)] =
                    static_cast<uint32_t>(std::max(0, 255 - d * 18)) << 24 | 0xFFFFFFu;
            }
        GLuint tex = 0;
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glGenTextures(1, &tex);
        gl.glBindTexture(GL_TEXTURE_2D, tex);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());

        GLuint vao = 0;
        gl.glGenVertexArrays(1, &vao);
        gl.glBindVertexArray(vao);
        gl.glGenBuffers(1, &vbo);
        gl.glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Only the size is set here; draw supplies the data on every upload.
        gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(RefVertex)), nullptr,
                        GL_STREAM_DRAW);
        std::vector<uint16_t> indices;
        // Six indices per quad, 0 1 2 and 1 2 3, form two triangles over the corners top-left,
        // top-right, bottom-left and bottom-right; the largest index, 3999, fits in 16 bits.
        for (int q = 0; q < kParticles; ++q) {
            const auto v = static_cast<uint16_t>(4 * q);
            for (const int k : {0, 1, 2, 1, 2, 3}) indices.push_back(static_cast<uint16_t>(v + k));
        }
        gl.glGenBuffers(1, &ibo);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                        indices.data(), GL_STATIC_DRAW);
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(RefVertex), reinterpret_cast<void*>(0));
        // Attribute 2 is the colour, with size GL_BGRA and normalised to the range 0..1.
        gl.glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RefVertex), reinterpret_cast<void*>(8));
        gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(RefVertex), reinterpret_cast<void*>(12));
        for (GLuint i = 0; i < 3; ++i) gl.glEnableVertexAttribArray(i);
        gl.glEnable(GL_BLEND);
        // Additive blending, weighted by the source alpha.
        gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        for (int frame = 0; frame < 3; ++frame) draw();  // the driver's first-draw work, not measured
        ready = true;
    }

    void step(float dt) {
        clock += dt;
        for (RefParticle& p : particles) {
            // Dead particles are left unchanged, and draw skips them too.
            if (p.life <= clock - p.birth) continue;
            // Radial acceleration acts along the direction and tangential acceleration along the
            // direction turned by 90 degrees; wind then acts on x and gravity on y.
            p.vx += p.dx * p.radial * dt;
            p.vy += p.dy * p.radial * dt;
            p.vx += -p.dy * p.tangential * dt;
            p.vy += p.dx * p.tangential * dt;
            p.vx += p.wind * dt;
            p.vy += p.gravity * dt;
            p.r += p.dr * dt;
            p.g += p.dg * dt;
            p.b += p.db * dt;
            p.a += p.da * dt;
            p.size += p.sizeSpeed * dt;
            p.x += p.vx * dt;
            p.y += p.vy * dt;
            // The direction is recomputed from the origin to the new position; at zero distance
            // the old direction stays.
            const float ex = p.x - p.ox, ey = p.y - p.oy;
            const float length = std::sqrt(ex * ex + ey * ey);
            if (length != 0.0f) {
                p.dx = ex / length;
                p.dy = ey / length;
            }
            p.rotation += p.spinSpeed * dt;
        }
    }

    void draw() {
        gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        // Corner offsets in the order top-left, top-right, bottom-left, bottom-right, which is the
        // order the index buffer expects.
        const float cx[4] = {-halfW, halfW, -halfW, halfW}, cy[4] = {-halfH, -halfH, halfH, halfH};
        const float u[4] = {0.0f, 1.0f, 0.0f, 1.0f}, v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        // Stops one short, because the last entry of systemStart marks the end.
        for (std::size_t system = 0; system + 1 < systemStart.size(); ++system) {
            RefVertex* q = quads.data();
            int count = 0;
            for (std::size_t i = systemStart[system]; i < systemStart[system + 1]; ++i) {
                const RefParticle& p = particles[i];
                if (p.life <= clock - p.birth) continue;
                // Rotation and size combine into one turn-and-scale that is applied to each corner
                // offset below.
                const float c = std::cos(p.rotation) * p.size, s = std::sin(p.rotation) * p.size;
                const uint8_t r = refByte(p.r), g = refByte(p.g), b = refByte(p.b), a = refByte(p.a);
                // Corners top-left, top-right, bottom-left, bottom-right.
                for (int k = 0; k < 4; ++k, ++q) {
                    *q = {p.x + c * cx[k] - s * cy[k], p.y + s * cx[k] + c * cy[k], b, g, r, a, u[k], v[k]};
                }
                ++count;
            }
            // A system with no live particle sends nothing.
            if (count == 0) continue;
            // Fresh storage each time, so the upload never waits for the draw before it.
            gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(RefVertex)), nullptr,
                            GL_STREAM_DRAW);
            // Only the live quads are copied, and count * 6 indices draw them as two triangles per
            // particle.
            gl.glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count) * 4 * sizeof(RefVertex), quads.data());
            gl.glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, nullptr);
        }
        // Waits for the GPU, as the engine side does with finish.
        gl.glFinish();
    }
};

// Static and built on first call; its constructor calls engine() itself.
Reference& reference() {
    static Reference r;
    return r;
}

void BM_ParticlesAgainstBatchedReference(benchmark::State& state) {
    Engine& e = engine();
    Reference& ref = reference();
    if (!ref.ready) {
        state.SkipWithError("no OpenGL context for the reference");
        return;
    }
    for (auto _ : state) {
        const benchblocks::Pairs r = benchblocks::alternateFrames(7, [&] { engineFrame(e); },
                                                   [&] {
                                                       // The reference's context is made current before
                                                       // each of its frames, because the engine's frames
                                                       // run in between.
                                                       SDL_GL_MakeCurrent(ref.window, ref.context);
                                                       ref.step(kDt);
                                                       ref.draw();
                                                   });
        // The manual time reported is the median wall time of the engine side.
        state.SetIterationTime(r.aWall.median);
        benchblocks::reportPairs(state, "Particles against the batched reference", r, 1, "frame");
    }
    // Counts taken after the run: the engine's live particles, and every particle copied into the
    // reference, including any that have died.
    uint32_t live = 0;
    for (auto& ps : e.systems) live += ps->GetLiveCount();
    state.counters["particles"] = live;
    state.counters["ref_particles"] = static_cast<double>(ref.particles.size());
}
BENCHMARK(BM_ParticlesAgainstBatchedReference)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
