// A turned image object drawn on the OpenGL device (off-screen): its hit test agrees with where
// the sprite path put its pixels.
#include <cmath>
#include <vector>

#include "a_application.h"
#include "a_resmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "objects_fixture.h"
#include "platform/pf_render_device.h"

using namespace objtest;

namespace {

constexpr int W = 160;
constexpr int H = 120;
constexpr uint32_t kBackground = 0xFF203040;

}  // namespace

TEST(ObjectRotationGl, HitTestFollowsTheDrawnPicture) {
    std::string log;
    log_setCapture(&log);
    aApplication app;
    TempDir dir;
    std::unique_ptr<aGraphServer> server;
    try {
        server = std::make_unique<aGraphServer>(W, H, false, true, "tests", 101, true, false);
    } catch (uint32_t code) {
        log_setCapture(nullptr);
        FAIL() << "no OpenGL device: " << std::hex << code << "\n" << log;
    }
    server->setClearColor(kBackground);
    {
        CResManager hub;
        writeBytes(dir.folder() + "bar.png", fixtures::pngRGBA(box(40, 20, 0, 0, 40, 20)));
        file_forgetDiskCache();
        hub.GetImageManager()->LoadFile(dir.folder().c_str(), "bar.png 8888 8888", kRoom);
        CSpyObjManager m;
        const std::string ini = "[turn]\nClass = image\nX = 60\nY = 40\nImage = bar\nColor = ffff0000\n";
        aOptionsFile reader;
        reader.loadFromMemory(ini.data(), ini.size(), "objects.ini");
        m.CreateObjects(reader, kRoom, kDataFolder);
        CSpyObject* obj = m.GetObject("turn");
        ASSERT_NE(obj, nullptr);
        obj->Reset();
        obj->SetAngle(static_cast<float>(M_PI / 6.0));

        ASSERT_TRUE(server->beginScene());
        obj->Render();
        server->endScene();
        std::vector<uint32_t> pixels(static_cast<std::size_t>(W * H));
        ASSERT_TRUE(server->getDevice()->readPixels(0, 0, W, H, pixels.data()));
        const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * W + x)] | 0xFF000000u; };

        // Pixels two or more away from anything drawn.
        std::vector<bool> near(pixels.size(), false);
        int red = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (at(x, y) == kBackground) continue;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < W && ny < H) near[static_cast<std::size_t>(ny * W + nx)] = true;
                    }
                }
            }
        }
        // The device fills the pixels whose centres the picture covers, while the hit test takes the
        // pixel's corner: along an edge the two may disagree by a pixel. Every pixel inside the
        // drawn picture (with its eight neighbours drawn) hits.
        const auto opaqueAt = [&](int x, int y) { return x >= 0 && y >= 0 && x < W && y < H && at(x, y) == 0xFFFF0000u; };
        int wrong = 0;
        int edgeMisses = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                bool opaque = opaqueAt(x, y);
                red += opaque ? 1 : 0;
                bool inner = opaque;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) inner = inner && opaqueAt(x + dx, y + dy);
                }
                if (opaque && !inner) {
                    edgeMisses += obj->HitTest(x, y) ? 0 : 1;
                    opaque = false;
                }
                const bool far = !near[static_cast<std::size_t>(y * W + x)];
                const bool hit = obj->HitTest(x, y);
                if ((opaque && !hit) || (far && hit)) {
                    if (++wrong < 10) ADD_FAILURE() << x << "," << y << (opaque ? " drawn, not hit" : " far, hit");
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "of " << red;
        // Turned the other way, whole corners would miss; at most one edge's row may.
        EXPECT_LT(edgeMisses, 45) << "of " << red;
        // Most of the 40 x 20 picture landed whole.
        EXPECT_GT(red, 600);
    }
    server.reset();
    log_setCapture(nullptr);
    file_forgetDiskCache();
}
