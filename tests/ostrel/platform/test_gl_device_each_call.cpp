// The OpenGL device drawing every call alone as it comes (what a bare replay of a frame's calls
// costs): the same picture as the queued frame, with one draw call for each call given.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_render_device.h"
#include "util/a_log.h"

namespace {

constexpr int W = 128;
constexpr int H = 64;

class GlDeviceEachCall : public ::testing::Test {
protected:
    void SetUp() override {
        log_setCapture(&log);
        try {
            server = std::make_unique<aGraphServer>(W, H, false, true, "tests", 101, true, false);
        } catch (uint32_t code) {
            FAIL() << "no OpenGL device: " << std::hex << code << "\n" << log;
        }
        device = server->getDevice();
    }
    void TearDown() override {
        for (platform::Texture* t : textures) device->releaseTexture(t);
        server.reset();
        log_setCapture(nullptr);
    }

    platform::Texture* texture(int w, int h, uint32_t argb) {
        platform::Texture* t = device->createTexture(w, h, platform::FORMAT_A8R8G8B8);
        EXPECT_NE(t, nullptr);
        if (t == nullptr) return nullptr;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) reinterpret_cast<uint32_t*>(t->row(y))[x] = argb;
        }
        EXPECT_TRUE(device->uploadTexture(t, 0, 0, w, h));
        textures.push_back(t);
        return t;
    }

    void sprite(const platform::Texture* t, float x, float y, uint32_t color = 0xFFFFFFFF) {
        platform::SpriteDraw s;
        s.srcWidth = static_cast<float>(t->width);
        s.srcHeight = static_cast<float>(t->height);
        s.x = x;
        s.y = y;
        s.color = color;
        device->drawSprite(t, s);
    }

    // A frame the queue shortens: a sprite and one of no opacity under a whole-screen opaque cover,
    // then three sprites of one texture over it, half see-through, and a line.
    std::vector<uint32_t> drawFrame() {
        std::vector<uint32_t> pixels(static_cast<std::size_t>(W * H));
        if (!server->beginScene()) return {};
        sprite(under, 4.0f, 4.0f);
        sprite(under, 20.0f, 4.0f, 0x00FFFFFFu);
        sprite(cover, 0.0f, 0.0f);
        for (int i = 0; i < 3; ++i) sprite(top, 10.0f + 20.0f * static_cast<float>(i), 30.0f, 0x80FFFFFFu);
        platform::PrimVertex line[2];
        line[0].x = 2.0f, line[0].y = 60.0f, line[0].color = 0xFF0000FFu;
        line[1].x = 120.0f, line[1].y = 60.0f, line[1].color = 0xFF0000FFu;
        device->drawPrimitive(platform::Primitive::LineList, line, 1);
        server->endScene();
        EXPECT_TRUE(device->readPixels(0, 0, W, H, pixels.data()));
        return pixels;
    }

    aApplication app;
    std::string log;
    std::unique_ptr<aGraphServer> server;
    platform::RenderDevice* device = nullptr;
    std::vector<platform::Texture*> textures;
    platform::Texture* under = nullptr;
    platform::Texture* cover = nullptr;
    platform::Texture* top = nullptr;
};

TEST_F(GlDeviceEachCall, DrawsTheSamePictureWithADrawCallForEveryCall) {
    server->setClearColor(0xFF102030);
    under = texture(8, 8, 0xFF00FF00u);
    cover = texture(W, H, 0xFF3060A0u);
    top = texture(8, 8, 0xFFFFFFFFu);
    struct Case {
        const char* name;
        bool alone;
        int drawCalls;  // the frame's, its presentation included
    };
    // Queued: the cover hides the two below it, the three tops are one run, then the line.
    // Alone: six sprites and the line, each a call of its own.
    const Case cases[] = {{"queued", false, 4}, {"each alone", true, 8}, {"queued again", false, 4}};
    std::vector<uint32_t> first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->setDrawEachCallAlone(c.alone);
        const std::vector<uint32_t> pixels = drawFrame();
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(W * H));
        EXPECT_EQ(device->frameDrawCalls(), c.drawCalls);
        if (first.empty()) {
            first = pixels;
            EXPECT_EQ(pixels[static_cast<std::size_t>(6 * W + 6)], 0xFF3060A0u);  // the cover, not the green below
            EXPECT_EQ(pixels[static_cast<std::size_t>(60 * W + 60)], 0xFF0000FFu);  // the line
            EXPECT_NE(pixels[static_cast<std::size_t>(32 * W + 12)], 0xFF3060A0u);  // a top over the cover
        } else {
            std::size_t differ = 0;
            for (std::size_t i = 0; i < pixels.size(); ++i) differ += pixels[i] != first[i];
            EXPECT_EQ(differ, 0u);
        }
    }
    device->setDrawEachCallAlone(false);
}

}  // namespace
