// Particle systems on the recording device: the ".psys" reader, emission, fixed-step simulation,
// vertex filling and the draw through the shared quad buffers; the particle manager.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "a_application.h"
#include "gfx/a_bmp_writer.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particle.h"
#include "gfx/a_particlemanager.h"
#include "platform/pf_recording_device.h"
#include "temp_dir.h"
#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_random.h"

namespace {

// The recording device is handed to the server, which owns it; the raw `device` pointer is kept
// only to inspect the recorded calls. The fixed seed for `a_srand` makes the random draws the same
// on every run.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        auto owned = std::make_unique<platform::RecordingDevice>(1024, 768);
        device = owned.get();
        server = std::make_unique<aGraphServer>(std::move(owned), 1024, 768, false, true, true);
        a_srand(12345);
    }
    // The server is destroyed while the log is still captured, so messages from its teardown land
    // in `log`. The disk cache is forgotten so that files read in one test are not carried into
    // the next.
    void TearDown() override {
        server.reset();
        log_setCapture(nullptr);
        file_forgetDiskCache();
    }

    // Loads settings from text alone, with no texture, which suits tests that never draw.
    std::unique_ptr<aParticleSystem> make(const std::string& text) {
        auto ps = std::make_unique<aParticleSystem>();
        ps->LoadFromMemory(text.data(), text.size(), nullptr, "");
        return ps;
    }
    bool logged(const std::string& text) const { return log.find(text) != std::string::npos; }

    aApplication app;
    std::string log;
    platform::RecordingDevice* device = nullptr;
    std::unique_ptr<aGraphServer> server;
};

// An empty text gives the defaults, among them a spread upper bound of 2π as a float. In the
// second text, a repeated key keeps the last value (20), and "Fps" is ignored because keys are
// case-sensitive. The first word that is not a number stops a line, so "nan" leaves velocity[0] at
// 30 and "4 x" sets only emitterSize[0]. In the colour "ff804020" the bytes read as alpha, red,
// green, blue, giving red 0x80 = 128/255 and alpha 1.
TEST_F(ParticleTest, ReaderDefaultsLastKeyCaseAndPartialLines) {
    const aParticleSettings defaults;
    auto ps = make("");
    const aParticleSettings& d = ps->GetSettings();
    EXPECT_EQ(d.maxParticles, 100);
    EXPECT_EQ(d.emitPerSec, 30);
    EXPECT_EQ(d.fps, 0);
    EXPECT_EQ(d.emitterLife, -1.0f);
    EXPECT_EQ(d.velocity[0], 30.0f);
    EXPECT_EQ(d.velocity[1], 50.0f);
    EXPECT_EQ(d.spread[1], 6.2831855f);
    EXPECT_EQ(d.colorEnd[3], 0.0f);
    EXPECT_EQ(d.size[0], 1.0f);
    EXPECT_TRUE(d.textureName.empty());

    ps = make(
        "max_particles 10\r\n"
        "max_particles 20\n"
        "Fps 50\n"                    // keys are case-sensitive
        "  emit_per_sec   7  \n"      // blanks around
        "particle_life 1.5\n"         // the second value keeps its default
        "velocity nan 5\n"            // no number: the line ends there
        "spread_relative 2\n"
        "color ff804020 00000000 0.5\n"
        "unknown 1 2 3\n"
        "emitter_size 4 x\n");
    const aParticleSettings& s = ps->GetSettings();
    EXPECT_EQ(s.maxParticles, 20);
    EXPECT_EQ(s.fps, 0);
    EXPECT_EQ(s.emitPerSec, 7);
    EXPECT_EQ(s.particleLife[0], 1.5f);
    EXPECT_EQ(s.particleLife[1], 3.0f);
    EXPECT_EQ(s.velocity[0], 30.0f);
    EXPECT_TRUE(s.spreadRelative);
    EXPECT_FLOAT_EQ(s.colorStart[0], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(s.colorStart[1], 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(s.colorStart[2], 32.0f / 255.0f);
    EXPECT_FLOAT_EQ(s.colorStart[3], 1.0f);
    EXPECT_EQ(s.colorEnd[3], 0.0f);
    EXPECT_EQ(s.colorVariation, 0.5f);
    EXPECT_EQ(s.alphaVariation, 0.0f);
    EXPECT_EQ(s.emitterSize[0], 4.0f);
    EXPECT_EQ(s.emitterSize[1], 0.0f);

    // A texture word of 120 letters is cut to 100, and the words after it are dropped.
    const std::string word(120, 'w');
    ps = make("texture " + word + " trailing\n");
    EXPECT_EQ(ps->GetSettings().textureName, std::string(100, 'w'));
}

// `max_particles` is held to 0..1000: 5000 and -1 give 1000, 0 gives 0, and 7 gives 7. A second
// burst never goes past the cap.
TEST_F(ParticleTest, CapHoldsAtAThousand) {
    struct Case {
        const char* max;
        uint32_t live;
    };
    for (const Case& c : {Case{"5000", 1000}, Case{"-1", 1000}, Case{"0", 0}, Case{"7", 7}}) {
        auto ps = make(std::string("max_particles ") + c.max + "\nemitter_life 0\nemit_per_sec 3000\n");
        ps->Fire();
        EXPECT_EQ(ps->GetLiveCount(), c.live) << c.max;
        ps->Fire();
        EXPECT_EQ(ps->GetLiveCount(), c.live) << c.max;
    }
}

// A negative fps is logged and set to 0, and with 0 the clock does not move. A huge fps is held to
// 1000, so a 5 s update takes at most 5000 steps and the clock reaches about 5 s.
TEST_F(ParticleTest, StepRatesThatWouldHangAreHeldAtLoad) {
    auto negative = make("fps -5\nemitter_life 0\n");
    EXPECT_TRUE(logged("fps -5 is negative")) << log;
    EXPECT_EQ(negative->GetSettings().fps, 0);
    negative->Fire();
    negative->Update(5.0f);
    EXPECT_EQ(negative->GetClock(), 0.0f);

    auto huge = make("fps 1000000000\nemitter_life 0\nemit_per_sec 5\nparticle_life 100 100\n");
    EXPECT_TRUE(logged("fps 1000000000 is too large, 1000 used")) << log;
    EXPECT_EQ(huge->GetSettings().fps, 1000);
    huge->Fire();
    huge->Update(5.0f);  // 5000 steps at most
    EXPECT_NEAR(huge->GetClock(), 5.0f, 0.01f);
}

// At 30 per second and 50 steps per second each step owes 0.6 of a particle, and carrying the
// fraction gives 0 or 1 per step and about 30 after 50 steps. The difference is unsigned, so a
// drop in the count would wrap to a huge value and fail the check. After 500 steps (10 s) about
// 300 are alive, since none reaches its life of 100.
TEST_F(ParticleTest, ContinuousEmissionCarriesTheFraction) {
    auto ps = make("fps 50\nemit_per_sec 30\nparticle_life 100 100\nmax_particles 1000\n");
    ps->Fire();
    uint32_t last = 0;
    for (int i = 0; i < 50; ++i) {
        ps->Update(0.02f);
        const uint32_t now = ps->GetLiveCount();
        EXPECT_LE(now - last, 1u);  // 0 or 1 per step
        last = now;
    }
    EXPECT_NEAR(static_cast<double>(ps->GetLiveCount()), 30.0, 1.0);
    for (int i = 0; i < 450; ++i) ps->Update(0.02f);
    EXPECT_NEAR(static_cast<double>(ps->GetLiveCount()), 300.0, 1.0);
}

// With `emitter_life 0` each `Fire` emits `emit_per_sec` particles at once, leaves the emitter
// stopped, and `Update` adds none.
TEST_F(ParticleTest, BurstsEmitOnFireOnly) {
    auto ps = make("fps 50\nemitter_life 0\nemit_per_sec 25\nparticle_life 10 10\n");
    ps->Fire();
    EXPECT_EQ(ps->GetLiveCount(), 25u);
    EXPECT_FALSE(ps->IsRunning());
    ps->Update(1.0f);
    EXPECT_EQ(ps->GetLiveCount(), 25u);
    ps->Fire();
    EXPECT_EQ(ps->GetLiveCount(), 50u);
}

// The emitter stops once the clock passes 2 s (after 1.0 plus 1.1 s). Particles living 0.5 s are
// all gone one second later.
TEST_F(ParticleTest, EmitterLifeStopsByItself) {
    auto ps = make("fps 50\nemitter_life 2\nemit_per_sec 10\nparticle_life 0.5 0.5\n");
    ps->Fire();
    ps->Update(1.0f);
    EXPECT_TRUE(ps->IsRunning());
    EXPECT_GT(ps->GetLiveCount(), 0u);
    ps->Update(1.1f);
    EXPECT_FALSE(ps->IsRunning());
    ps->Update(1.0f);
    EXPECT_EQ(ps->GetLiveCount(), 0u);
}

// With fps 0 no steps run: a running emitter emits nothing, and burst particles keep their place
// and outlive their 0.1 s life.
TEST_F(ParticleTest, WithoutFpsNothingMoves) {
    auto running = make("emitter_life 3\nvelocity 100 100\n");
    running->Fire();
    running->Update(10.0f);
    EXPECT_EQ(running->GetLiveCount(), 0u);

    auto burst = make("emitter_life 0\nemit_per_sec 4\nvelocity 100 100\nparticle_life 0.1 0.1\n");
    burst->FireAt({20.0f, 30.0f});
    burst->Update(10.0f);
    ASSERT_EQ(burst->GetLiveCount(), 4u);
    for (const aParticle* p = burst->GetFirstParticle(); p != nullptr; p = p->next) {
        EXPECT_EQ(p->position.x, 20.0f);
        EXPECT_EQ(p->position.y, 30.0f);
    }
}

// Fired at 0.25, the particle is 0.25 s old at 0.5 and stays. At 0.75 it is 0.5 s old, equal to
// its life, and is removed at that step.
TEST_F(ParticleTest, ParticleGoesAtTheFirstStepAfterItsLife) {
    // Steps of 0.25 s: exact in binary.
    auto ps = make("fps 4\nemitter_life 0\nemit_per_sec 1\nparticle_life 0.5 0.5\n");
    ps->Update(0.25f);
    ps->Fire();  // born at 0.25
    ps->Update(0.25f);
    EXPECT_EQ(ps->GetLiveCount(), 1u);
    ps->Update(0.25f);  // clock 0.75: 0.5 s old
    EXPECT_EQ(ps->GetLiveCount(), 0u);

    // A life of 0 gives a `sizeDelta` of 0 and removal at the first step.
    auto none = make("fps 4\nemitter_life 0\nemit_per_sec 3\nparticle_life 0 0\n");
    none->Fire();
    EXPECT_EQ(none->GetLiveCount(), 3u);
    EXPECT_EQ(none->GetFirstParticle()->sizeDelta, 0.0f);
    none->Update(0.25f);
    EXPECT_EQ(none->GetLiveCount(), 0u);
}

// The addresses of the live records are kept so that the test can check that particles emitted
// after `KillAll` reuse them.
TEST_F(ParticleTest, KillAllResetsTheClockAndRecyclesRecords) {
    auto ps = make("fps 10\nemit_per_sec 10\nparticle_life 100 100\n");
    ps->Fire();
    ps->Update(1.0f);
    ASSERT_GT(ps->GetLiveCount(), 0u);
    std::set<const aParticle*> before;
    for (const aParticle* p = ps->GetFirstParticle(); p != nullptr; p = p->next) before.insert(p);

    ps->KillAll();
    EXPECT_EQ(ps->GetLiveCount(), 0u);
    EXPECT_EQ(ps->GetClock(), 0.0f);
    EXPECT_FALSE(ps->IsRunning());

    // A `birthTime` of at most 0.5 after a 0.5 s update holds only if `KillAll` restarted the
    // clock at 0.
    ps->Fire();
    ps->Update(0.5f);
    EXPECT_NEAR(static_cast<double>(ps->GetLiveCount()), 5.0, 1.0);
    for (const aParticle* p = ps->GetFirstParticle(); p != nullptr; p = p->next) {
        EXPECT_EQ(before.count(p), 1u);  // the same records again
        EXPECT_LE(p->birthTime, 0.5f);
    }
}

// The emitter moves from x 100 to x 110 between two updates. With spread 0 made relative, every
// particle is sent at -100 in x, against the movement, and so ends left of 110.
TEST_F(ParticleTest, RelativeSpreadSendsParticlesAgainstTheMovement) {
    auto ps = make("fps 10\nemitter_life 0\nemit_per_sec 20\nspread 0 0\nspread_relative 1\nvelocity 100 100\n");
    ps->SetPosition({100.0f, 50.0f});
    ps->Update(0.1f);
    ps->SetPosition({110.0f, 50.0f});  // moving right
    ps->Fire();
    ps->Update(0.1f);
    ASSERT_EQ(ps->GetLiveCount(), 20u);
    for (const aParticle* p = ps->GetFirstParticle(); p != nullptr; p = p->next) {
        EXPECT_NEAR(p->velocity.x, -100.0f, 0.01f);
        EXPECT_LT(p->position.x, 110.0f);
    }
}

// The speed must lie in 30..50 and the life in 2..3, and `emitter_type 1` with size 10 x 5 keeps
// positions within ±10 and ±5 of the fire point. Small tolerances absorb float rounding.
TEST_F(ParticleTest, RandomValuesStayInTheirRanges) {
    // 15-bit draws: a 31-bit generator would fling particles far outside the ranges.
    auto ps = make(
        "max_particles 1000\nemitter_life 0\nemit_per_sec 1000\nvelocity 30 50\nparticle_life 2 3\n"
        "emitter_type 1\nemitter_size 10 5\n");
    ps->FireAt({0.0f, 0.0f});
    ASSERT_EQ(ps->GetLiveCount(), 1000u);
    for (const aParticle* p = ps->GetFirstParticle(); p != nullptr; p = p->next) {
        const float speed = std::hypot(p->velocity.x, p->velocity.y);
        EXPECT_GE(speed, 29.99f);
        EXPECT_LE(speed, 50.01f);
        EXPECT_GE(p->life, 2.0f);
        EXPECT_LE(p->life, 3.0f);
        EXPECT_LE(std::fabs(p->position.x), 10.01f);
        EXPECT_LE(std::fabs(p->position.y), 5.01f);
    }
}

// The particles sit at x -50 and x -10, yet the bounds run from -50 with width 50, reaching 0.
// Both have y 5, so the height is 0.
TEST_F(ParticleTest, BoundsOfNegativeCoordinatesReachZero) {
    auto ps = make("fps 10\nemitter_life 0\nemit_per_sec 1\nvelocity 0 0\nparticle_life 10 10\n");
    ps->SetBoundsWanted(true);
    ps->FireAt({-50.0f, 5.0f});
    ps->FireAt({-10.0f, 5.0f});
    ps->Update(0.1f);
    const aRect b = ps->GetBounds();
    EXPECT_EQ(b.x, -50);
    EXPECT_EQ(b.width, 50);
    EXPECT_EQ(b.y, 5);
    EXPECT_EQ(b.height, 0);

    // With bounds no longer wanted, the next update leaves the default rectangle.
    ps->SetBoundsWanted(false);
    ps->Update(0.1f);
    EXPECT_EQ(ps->GetBounds(), aRect());
}

// `SetPosition` moves the emitter only. `MoveAll` then shifts each particle and its origin by the
// move from (20, 10) to (25, 0), that is (+5, -10), taking x 10 to 15 and y 10 to 0.
TEST_F(ParticleTest, MoveAllCarriesParticlesSetPositionDoesNot) {
    auto ps = make("emitter_life 0\nemit_per_sec 3\nvelocity 0 0\n");
    ps->FireAt({10.0f, 10.0f});
    ps->SetPosition({20.0f, 10.0f});
    for (const aParticle* p = ps->GetFirstParticle(); p != nullptr; p = p->next) EXPECT_EQ(p->position.x, 10.0f);
    ps->MoveAll({25.0f, 0.0f});
    for (const aParticle* p = ps->GetFirstParticle(); p != nullptr; p = p->next) {
        EXPECT_EQ(p->position.x, 15.0f);
        EXPECT_EQ(p->position.y, 0.0f);
        EXPECT_EQ(p->origin.x, 15.0f);
    }
}

// Corners are centre ± extent × size: x = 100 ± 8·2 and y = 50 ± 4·2. They come in the order
// top-left, top-right, bottom-left, bottom-right. `tex` holds u0, v0, u1, v1.
TEST(ParticleVertices, QuadCornersColoursAndByteOrder) {
    aParticle p;
    p.position = {100.0f, 50.0f};
    p.size = 2.0f;
    p.rotation = 0.0f;
    p.color[0] = 1.5f;
    p.color[1] = 0.2f;
    p.color[2] = -0.1f;
    p.color[3] = 1.0f;
    const float tex[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    platform::QuadVertex v[4];
    aParticleSystem::FillQuad(p, 8.0f, 4.0f, tex, 0.5f, v);  // a 16 x 8 rectangle
    const float xs[4] = {84.0f, 116.0f, 84.0f, 116.0f}, ys[4] = {42.0f, 42.0f, 58.0f, 58.0f};
    const float us[4] = {0.25f, 0.75f, 0.25f, 0.75f}, vs[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(v[i].y, ys[i]) << i;
        EXPECT_EQ(v[i].u, us[i]);
        EXPECT_EQ(v[i].v, vs[i]);
        // The colour is the four bytes at offset 8, in the order blue, green, red, alpha.
        // Components are clamped, so 1.5 gives 255 and -0.1 gives 0, and alpha is scaled by the
        // system alpha: 1 × 0.5 × 255 + 0.5 truncates to 128.
        uint8_t bytes[4];
        std::memcpy(bytes, reinterpret_cast<const uint8_t*>(&v[i]) + 8, 4);
        EXPECT_EQ(bytes[0], 0);    // blue
        EXPECT_EQ(bytes[1], 51);   // green: trunc(0.2 * 255 + 0.5)
        EXPECT_EQ(bytes[2], 255);  // red
        EXPECT_EQ(bytes[3], 128);  // alpha 1 x 0.5
    }

    // A quarter turn swaps the extents.
    p.rotation = 1.5707964f;
    // After a quarter turn the first corner's offset (-16, -8) becomes (+8, -16), which puts it at
    // (108, 34).
    aParticleSystem::FillQuad(p, 8.0f, 4.0f, tex, 1.0f, v);
    EXPECT_NEAR(v[0].x, 108.0f, 1e-3f);
    EXPECT_NEAR(v[0].y, 34.0f, 1e-3f);
    EXPECT_NEAR(v[3].x, 92.0f, 1e-3f);
    EXPECT_NEAR(v[3].y, 66.0f, 1e-3f);

    struct Byte {
        float value;
        uint8_t byte;
    };
    // Each value becomes trunc(v × 255 + 0.5), clamped to 0..255: 0.003 gives 1.265, so 1, and
    // 0.001 gives 0.755, so 0. NaN gives 0.
    for (const Byte& b : {Byte{1.0f, 255}, Byte{2.0f, 255}, Byte{0.0f, 0}, Byte{-1.0f, 0}, Byte{0.5f, 128},
                          Byte{0.999f, 255}, Byte{0.001f, 0}, Byte{0.003f, 1}, Byte{NAN, 0}}) {
        EXPECT_EQ(aParticleSystem::ColorByte(b.value), b.byte) << b.value;
    }
}

class ParticleRenderTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        image = std::make_unique<aImage>();
        // A 16 x 8 texture makes the drawn extents 8 and 4, as in the `FillQuad` test, so the
        // first vertex lands at x 84.
        image->CreateEmpty(16, 8);
    }
    void TearDown() override {
        image.reset();
        ParticleTest::TearDown();
    }
    std::unique_ptr<aImage> image;
};

// Three particles take one lock of 3 quads and one draw with blend 1. The blend word set to 0x200
// beforehand must be back afterwards. The 12 vertices are 3 quads of 4.
TEST_F(ParticleRenderTest, OneLockOneDrawAndTheBlendWordRestored) {
    auto ps = make("emitter_life 0\nemit_per_sec 3\nblend_mode 1\nvelocity 0 0\nsize 2 2 0\n");
    ps->SetTexture(image.get());
    ps->FireAt({100.0f, 50.0f});
    ASSERT_TRUE(server->beginScene());
    server->setBlendMode(0x200);
    device->calls.clear();
    ps->Render();
    server->endScene();

    const uint32_t handle = image->GetCurrentSlot()->texture->handle;
    EXPECT_EQ(device->count("lock quads 3"), 1);
    EXPECT_EQ(device->count("unlock quads"), 1);
    EXPECT_EQ(device->count("quads " + std::to_string(handle) + " 3 blend 1 op 0"), 1) << ::testing::PrintToString(device->calls);
    EXPECT_EQ(server->getBlendMode(), 0x200u);
    EXPECT_EQ(device->blend(), 0);
    EXPECT_EQ(device->colorOp(), 2);
    ASSERT_EQ(device->quadVertices.size(), 12u);
    EXPECT_FLOAT_EQ(device->quadVertices[0].x, 84.0f);
    EXPECT_FLOAT_EQ(device->quadVertices[3].y, 58.0f);
    EXPECT_EQ(device->quadVertices[3].u, 1.0f);

    // A copy draws with the prototype's texture; nothing without particles or texture.
    aParticleSystem copy(*ps);
    EXPECT_EQ(copy.GetLiveCount(), 0u);
    EXPECT_TRUE(copy.GetSettings().textureName.empty());
    device->calls.clear();
    copy.Render();
    ps->SetTexture(nullptr);
    ps->Render();
    EXPECT_EQ(device->count("lock quads"), 0);
    copy.FireAt({0.0f, 0.0f});
    copy.Render();
    EXPECT_EQ(device->count("quads " + std::to_string(handle) + " 3"), 1);
}

// Particles of no opacity (the system's alpha 0, or their own colour's alpha) are left out of the
// draw; a system with none to show locks and draws nothing.
TEST_F(ParticleRenderTest, ParticlesOfNoOpacityAreLeftOut) {
    struct Case {
        const char* colour;
        float alpha;
        int drawn;
    };
    // The particle is left out when the system alpha is 0 in the second case, and when the
    // colour's own alpha byte is 00 in the third.
    const Case cases[] = {{"ffffffff ffffffff", 1.0f, 3}, {"ffffffff ffffffff", 0.0f, 0}, {"00ffffff 00ffffff", 1.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.colour << " alpha " << c.alpha);
        auto ps = make(std::string("emitter_life 0\nemit_per_sec 3\nvelocity 0 0\nsize 2 2 0\ncolor ") + c.colour +
                       " 0 0\n");
        ps->SetTexture(image.get());
        ps->FireAt({100.0f, 50.0f});
        ps->SetAlpha(c.alpha);
        ASSERT_TRUE(server->beginScene());
        device->calls.clear();
        ps->Render();
        server->endScene();
        EXPECT_EQ(device->count("lock quads"), c.drawn > 0 ? 1 : 0);
        EXPECT_EQ(device->count("quads "), c.drawn > 0 ? 1 : 0) << ::testing::PrintToString(device->calls);
        if (c.drawn > 0) EXPECT_EQ(device->count("lock quads " + std::to_string(c.drawn)), 1);
    }
}

TEST_F(ParticleRenderTest, FailuresAreLoggedAndNothingMissingIsMapped) {
    {
        // A failure to create the index buffer is logged when the system is built, and a render
        // afterwards locks nothing.
        device->failQuadBuffers = platform::QuadBufferError::IndexCreate;
        auto ps = make("emitter_life 0\nemit_per_sec 2\n");
        EXPECT_TRUE(logged("aParticleSystem. Index buffer creation failed (quad buffers refused)")) << log;
        ps->SetTexture(image.get());
        ps->Fire();
        ps->Render();
        EXPECT_EQ(device->count("lock quads"), 0);
    }
    device->failQuadBuffers = platform::QuadBufferError::None;
    auto ps = make("emitter_life 0\nemit_per_sec 2\nblend_mode 1\n");
    ps->SetTexture(image.get());
    ps->Fire();
    // A refused lock is logged and nothing is drawn. A refused draw is logged too, and the blend
    // state still returns to 0.
    device->failQuadLock = true;
    ps->Render();
    EXPECT_TRUE(logged("aParticleSystem. Vertex buffer lock failed on render (quad lock refused)")) << log;
    EXPECT_EQ(device->count("quads "), 0);
    device->failQuadLock = false;
    device->failQuadDraw = true;
    ps->Render();
    EXPECT_TRUE(logged("aParticleSystem. Render error (quad draw refused)")) << log;
    EXPECT_EQ(server->getBlendMode(), 0u);
    EXPECT_EQ(device->blend(), 0);
}

// The first system creates the shared quad buffers and a copy does not create them again (one
// "quadbuffers" call). They last until the last system is destroyed.
TEST_F(ParticleRenderTest, SharedBuffersLiveFromTheFirstSystemToTheLast) {
    EXPECT_FALSE(device->quadBuffers);
    {
        aParticleSystem a;
        EXPECT_TRUE(device->quadBuffers);
        {
            aParticleSystem b(a);
            EXPECT_EQ(device->count("quadbuffers"), 1);
        }
        EXPECT_TRUE(device->quadBuffers);
    }
    EXPECT_FALSE(device->quadBuffers);
}

// ---- particle manager ----

class ParticleManagerTest : public ParticleTest {
protected:
    // A 4 x 4 white BMP is written and loaded under the list "particles", which is where "texture
    // spark" is looked up. The cache is forgotten after each write, so later loads read the new
    // files.
    void SetUp() override {
        ParticleTest::SetUp();
        const std::vector<uint32_t> pixels(4 * 4, 0xFFFFFFFFu);
        ASSERT_TRUE(bmp_write24((dir.folder() + "spark.bmp").c_str(), 4, 4, pixels.data()));
        images = std::make_unique<aImageManager>();
        images->LoadFile(dir.folder().c_str(), "spark.bmp 8888 8888", "particles");
        write("Sparkle.psys", "texture spark\nemitter_life 0\nemit_per_sec 5\nfps 10\nparticle_life 9 9\n");
        write("fire.psys", "emit_per_sec 12\n");
    }
    void TearDown() override {
        // The particles are destroyed first, so no system outlives the image manager it took its
        // texture from.
        particles.reset();
        images.reset();
        ParticleTest::TearDown();
    }
    void write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(file_writeFull((dir.folder() + name).c_str(), text.data(), static_cast<uint32_t>(text.size())));
        file_forgetDiskCache();
    }

    TempDir dir;
    std::unique_ptr<aImageManager> images;
    std::unique_ptr<CParticleManager> particles = std::make_unique<CParticleManager>();
};

// `LoadFile` before `SetImageManager` logs the message and loads nothing. Once set, names are
// matched without regard to case, and the texture comes from the image list. A burst prototype is
// loaded with no live particles.
TEST_F(ParticleManagerTest, KeysLookupsAndMessages) {
    particles->LoadFile(dir.folder().c_str(), "Sparkle", "Room3");
    EXPECT_TRUE(logged("CParticleManager. Class Not Initialized!"));
    EXPECT_EQ(particles->GetCount(), 0u);

    particles->SetImageManager(images.get(), "particles");
    particles->LoadFile(dir.folder().c_str(), "Sparkle", "Room3");
    aParticleSystem* sparkle = particles->GetParticle("sparkle", "Room3");
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->GetSettings().emitPerSec, 5);
    EXPECT_NE(sparkle->GetTexture(), nullptr);
    EXPECT_EQ(sparkle->GetLiveCount(), 0u);

    log.clear();
    // A lookup with an empty list logs the bare name followed by a newline, and one with a list
    // logs "name : list".
    EXPECT_EQ(particles->GetParticle("sparkle", ""), nullptr);
    EXPECT_TRUE(logged("CParticleManager. Cannot find particle: sparkle\n")) << log;
    EXPECT_EQ(particles->GetParticle("fire", "Room3"), nullptr);
    EXPECT_TRUE(logged("CParticleManager. Cannot find particle: fire : Room3")) << log;

    // "SPARKLE" under "room3" is the same key, so it is refused, and the message names the file
    // with ".psys" added.
    particles->LoadFile(dir.folder().c_str(), "SPARKLE", "room3");
    EXPECT_TRUE(logged("CParticleManager. Particle with name \"SPARKLE.psys\" already loaded!")) << log;

    // A file that is not there gives the defaults.
    particles->LoadFile(dir.folder().c_str(), "missing", "Room3");
    ASSERT_NE(particles->GetParticle("missing", "Room3"), nullptr);
    EXPECT_EQ(particles->GetParticle("missing", "Room3")->GetSettings().emitPerSec, 30);
}

// Only the first word of the line names the file, both when loading and when unloading, so a
// second unload of "fire" finds nothing.
TEST_F(ParticleManagerTest, LinesWithTrailingWordsLoadAndUnloadByTheirFirstWord) {
    particles->SetImageManager(images.get(), "particles");
    particles->LoadFile(dir.folder().c_str(), "fire  extra words", "Room1");
    ASSERT_NE(particles->GetParticle("fire", "Room1"), nullptr);
    EXPECT_EQ(particles->GetParticle("fire", "Room1")->GetSettings().emitPerSec, 12);
    EXPECT_TRUE(particles->UnloadFile("fire  extra words", "Room1"));
    EXPECT_EQ(particles->GetCount(), 0u);
    EXPECT_FALSE(particles->UnloadFile("fire", "Room1"));
}

// The copy outlives both the unloaded prototype and the manager. With fps 10 and life 9 its 5
// particles remain after 0.5 s, and it still draws with a texture whose handle is not 0.
TEST_F(ParticleManagerTest, CopyOutlivesItsUnloadedPrototype) {
    particles->SetImageManager(images.get(), "particles");
    particles->LoadFile(dir.folder().c_str(), "Sparkle", "Room3");
    auto copy = std::make_unique<aParticleSystem>(*particles->GetParticle("Sparkle", "Room3"));
    EXPECT_TRUE(particles->UnloadFile("Sparkle", "Room3"));
    particles.reset();
    copy->FireAt({50.0f, 50.0f});
    copy->Update(0.5f);
    EXPECT_EQ(copy->GetLiveCount(), 5u);
    ASSERT_TRUE(server->beginScene());
    device->calls.clear();
    copy->Render();
    server->endScene();
    EXPECT_EQ(device->count("quads "), 1);
    EXPECT_EQ(device->count("quads 0"), 0);
}

}  // namespace
