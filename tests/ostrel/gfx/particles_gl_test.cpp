// Particle systems drawn on the OpenGL device (off-screen with SDL_VIDEODRIVER=offscreen), checked
// by reading the back buffer back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_particle.h"
#include "util/a_log.h"

namespace {

constexpr int W = 128;
constexpr int H = 64;

class ParticleGl : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        try {
            server = std::make_unique<aGraphServer>(W, H, false, true, "tests", 101, true, false);
        } catch (uint32_t code) {
            FAIL() << "no OpenGL device: " << std::hex << code << "\n" << log;
        }
        white = std::make_unique<aImage>();
        white->CreateEmpty(4, 4);
        aImage::LockInfo info;
        ASSERT_TRUE(white->Lock(info));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) info.SetColorAt(x, y, 0xFFFFFFFFu);
        white->Unlock();
    }
    void TearDown() override {
        white.reset();
        server.reset();
        log_setCapture(nullptr);
    }

    std::unique_ptr<aParticleSystem> make(const std::string& text) {
        auto ps = std::make_unique<aParticleSystem>();
        ps->LoadFromMemory(text.data(), text.size(), nullptr, "");
        ps->SetTexture(white.get());
        return ps;
    }
    void sprite(float x, float y, uint32_t color) {
        aRect whole;
        whole.Set(0, 0, 4, 4);
        const aVector2 scale{4.0f, 4.0f};
        white->Draw({x, y}, whole, color, &scale);
    }
    uint32_t rgb(int x, int y) {
        uint32_t pixel = 0;
        EXPECT_TRUE(server->getDevice()->readPixels(x, y, 1, 1, &pixel));
        return pixel & 0xFFFFFFu;
    }

    aApplication app;
    std::string log;
    std::unique_ptr<aGraphServer> server;
    std::unique_ptr<aImage> white;
};

TEST_F(ParticleGl, DrawOrderPixelMappingAndBlendWordKept) {
    // One additive 16 x 16 particle centred on (26, 26) between two 16 x 16 sprites.
    auto ps = make(
        "emitter_life 0\nemit_per_sec 1\nvelocity 0 0\nparticle_life 100 100\nsize 4 4 0\n"
        "color ff004000 ff004000 0 0\nblend_mode 1\n");
    ps->FireAt({26.0f, 26.0f});
    ASSERT_TRUE(server->beginScene());
    sprite(10.0f, 10.0f, 0xFF400000);  // 10..26
    ps->Render();                      // 18..34
    sprite(30.0f, 30.0f, 0xFF000040);  // 30..46
    EXPECT_EQ(server->getBlendMode(), 0u);
    server->endScene();

    EXPECT_EQ(rgb(12, 12), 0x400000u);  // the first sprite
    EXPECT_EQ(rgb(22, 22), 0x404000u);  // the particle added to it
    EXPECT_EQ(rgb(20, 32), 0x004000u);  // the particle alone
    EXPECT_EQ(rgb(32, 32), 0x000040u);  // the second sprite over the particle, blended normally
    EXPECT_EQ(rgb(40, 40), 0x000040u);
    EXPECT_EQ(rgb(5, 5), 0u);
    // The edges: a particle and a sprite at one point line up.
    EXPECT_EQ(rgb(17, 30), 0u);
    EXPECT_EQ(rgb(18, 30), 0x004000u);
    EXPECT_EQ(rgb(33, 20), 0x004000u);
    EXPECT_EQ(rgb(34, 20), 0u);
    EXPECT_EQ(server->getDevice()->frameDrawCalls(), 4);  // sprite, particles, sprite, presentation
    EXPECT_EQ(log.find("aParticleSystem."), std::string::npos) << log;
}

TEST_F(ParticleGl, ManyFullSystemsInOneFrame) {
    // More full draws than the vertex ring holds: the buffer is renewed on the way.
    auto ps = make(
        "max_particles 1000\nemitter_life 0\nemit_per_sec 1000\nvelocity 0 0\nparticle_life 100 100\n"
        "size 1 1 0\ncolor ff00ff00 ff00ff00 0 0\n");
    ps->FireAt({60.0f, 30.0f});
    ASSERT_EQ(ps->GetLiveCount(), 1000u);
    ASSERT_TRUE(server->beginScene());
    for (int i = 0; i < 17; ++i) {
        ps->MoveAll({60.0f + static_cast<float>(i), 30.0f});
        ps->Render();
    }
    server->endScene();
    // The systems join into runs as far as the ring holds them: more than one run (the buffer was
    // renewed on the way), fewer calls than one a system, and the presentation.
    EXPECT_GE(server->getDevice()->frameDrawCalls(), 3);
    EXPECT_LT(server->getDevice()->frameDrawCalls(), 18);
    EXPECT_EQ(rgb(59, 30), 0x00FF00u);
    EXPECT_EQ(rgb(77, 30), 0x00FF00u);
    EXPECT_EQ(rgb(79, 30), 0u);
    EXPECT_EQ(log.find("aParticleSystem."), std::string::npos) << log;
}

}  // namespace
