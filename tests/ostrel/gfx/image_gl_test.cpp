// Images on the OpenGL device (off-screen with SDL_VIDEODRIVER=offscreen), checked by reading the
// back buffer back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "image_fixtures.h"
#include "platform/pf_render_device.h"
#include "temp_dir.h"
#include "test_clock.h"
#include "util/a_file.h"
#include "util/a_log.h"

using namespace fixtures;

namespace {

constexpr int W = 128;
constexpr int H = 96;
// Opaque clear colour; pixels that no image covers are expected to read back as exactly this
// value.
constexpr uint32_t kBackground = 0xFF203040;

class ImageGl : public ::testing::Test {
protected:
    // Log capture starts before the server is built, so a failed construction can print everything
    // the server logged.
    void SetUp() override {
        log_setCapture(&log);
        try {
            server = std::make_unique<aGraphServer>(W, H, false, true, "tests", 101, true, false);
        } catch (uint32_t code) {
            FAIL() << "no OpenGL device: " << std::hex << code << "\n" << log;
        }
        server->setClearColor(kBackground);
    }
    // The server is released while capture is still on, so messages logged during shutdown go into
    // a string that still exists.
    void TearDown() override {
        server.reset();
        log_setCapture(nullptr);
        file_forgetDiskCache();
    }

    // Reads the whole back buffer, 128 × 96 = 12288 pixels. A failed read is recorded as a test
    // failure but still returns the zero-filled vector.
    std::vector<uint32_t> grab() {
        std::vector<uint32_t> pixels(static_cast<std::size_t>(W * H));
        EXPECT_TRUE(server->getDevice()->readPixels(0, 0, W, H, pixels.data()));
        return pixels;
    }
    // Row-major index, for example (11, 11) gives 11·128 + 11 = 1419. Alpha is forced to FF so
    // comparisons ignore the alpha that is read back.
    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>(y * W + x)] | 0xFF000000u;
    }

    aApplication app;
    TempDir dir;
    std::string log;
    std::unique_ptr<aGraphServer> server;
};

}  // namespace

TEST_F(ImageGl, LockedRectangleShowsAfterUnlock) {
    aImage image(4, 4);
    ASSERT_EQ(image.GetWidth(), 4);
    // Drawn once before the change, so the device holds the old pixels.
    ASSERT_TRUE(server->beginScene());
    image.DrawAt(10, 10);
    server->endScene();

    aImage::LockInfo info;
    aRect r;
    r.Set(1, 1, 2, 2);
    // Inside the lock, SetColorAt coordinates are relative to the rectangle, so the 2×2 loop fills
    // image texels 1..2, which land at screen 11..12 when the image is drawn at (10, 10).
    ASSERT_TRUE(image.Lock(info, &r));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) info.SetColorAt(x, y, 0xFFFF0000u);
    image.Unlock();

    ASSERT_TRUE(server->beginScene());
    image.DrawAt(10, 10);
    server->endScene();
    const std::vector<uint32_t> pixels = grab();
    EXPECT_EQ(at(pixels, 11, 11), 0xFFFF0000u);
    EXPECT_EQ(at(pixels, 12, 12), 0xFFFF0000u);
    EXPECT_EQ(at(pixels, 10, 10), kBackground);  // transparent texels
    EXPECT_EQ(at(pixels, 13, 12), kBackground);
}

TEST_F(ImageGl, ColourDepthSwitchRemakesFileTextures) {
    struct SlowClock : TestClock {
        // Each tickMs call first moves the test clock forward 600 ms, so elapsed time grows
        // quickly on every read.
        uint32_t tickMs() override {
            advanceMs(600);
            return TestClock::tickMs();
        }
    } clock;
    Picture p{4, 4, std::vector<uint32_t>(16, 0xFF8AC2F7u)};
    const std::string path = dir.folder() + "a.png";
    ASSERT_TRUE(writeFile(path, pngRGBA(p)));
    aImage file(path.c_str(), A_FORMAT_A4R4G4B4, A_FORMAT_A8R8G8B8);
    aImage gray(path.c_str(), A_FORMAT_R5G6B5, A_FORMAT_A8R8G8B8);
    ASSERT_TRUE(gray.SetEffect(aImage::EFFECT_GRAY, nullptr));
    aImage painted(2, 2);
    aImage::LockInfo info;
    ASSERT_TRUE(painted.Lock(info));
    for (int i = 0; i < 4; ++i) info.SetColorAt(i % 2, i / 2, 0xFF10E020u);
    painted.Unlock();

    server->setVideoMode(false, false, true);
    // The one "LOADING" frame is still in the back buffer: white text across the middle.
    const std::vector<uint32_t> loading = grab();
    int white = 0;
    // Counts white pixels in the 20 rows from y = 48 to 67, across the full width.
    for (int y = H / 2; y < H / 2 + 20; ++y)
        for (int x = 0; x < W; ++x) white += at(loading, x, y) == 0xFFFFFFFFu;
    EXPECT_GT(white, 10);

    // After the switch, the file texture must be rebuilt in the first format that was passed, not
    // the second.
    ASSERT_EQ(file.GetTextureData()->slots[aImage::SLOT_PLAIN]->texture->format, A_FORMAT_A4R4G4B4);
    ASSERT_NE(gray.GetTextureData()->slots[aImage::SLOT_GRAY]->texture, nullptr);
    EXPECT_EQ(gray.GetTextureData()->slots[aImage::SLOT_GRAY]->texture->format, A_FORMAT_R5G6B5);
    ASSERT_TRUE(server->beginScene());
    file.DrawAt(0, 0);
    gray.DrawAt(10, 0);
    painted.DrawAt(20, 0);
    server->endScene();
    const std::vector<uint32_t> pixels = grab();
    EXPECT_EQ(at(pixels, 1, 1), 0xFF88CCFFu);  // the high nibbles of 8A C2 F7, each doubled
    // Truncating 8A C2 F7 to 5/6/5 bits gives 88 C0 F0. Their sum is 568, and 568 / 3 = 189 = BD,
    // which becomes B8 after masking.
    const uint32_t g = ((0x88u + 0xC0u + 0xF0u) / 3u) & 0xF8u;  // gray of the 565 pixel, 5 bits of red
    const uint32_t grayPixel = at(pixels, 11, 1);
    // Widening the 5-bit value back to 8 bits gives B8 | 05 = BD, and a difference of one is
    // tolerated.
    EXPECT_NEAR(static_cast<int>((grayPixel >> 16) & 0xFF), static_cast<int>(g | (g >> 5)), 1);
    // Equal red and blue show that the gray effect survived the rebuild.
    EXPECT_EQ((grayPixel >> 16) & 0xFF, grayPixel & 0xFF);
    // A painted image has no file to reload, yet it must keep its exact colour.
    EXPECT_EQ(at(pixels, 21, 1), 0xFF10E020u);
}
