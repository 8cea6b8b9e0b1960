// Drawing on the OpenGL device (off-screen with SDL_VIDEODRIVER=offscreen), checked by reading
// the back buffer back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "gfx/a_gdi.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_gl_device.h"
#include "platform/pf_window.h"
#include "util/a_log.h"

namespace {

// Tests drawing through aGraphServer and the platform::RenderDevice it hands out, rendering into a
// 256 by 128 OpenGL back buffer. Each test reads the pixels back and compares them with colours
// worked out in the test. The GlServer fixture captures the log into a string, builds the server,
// uploads textures that it tracks and releases in TearDown, and draws sprites straight through the
// device. Most tests run beginScene, then draws, then endScene, then grab, so each check sees one
// finished frame as ARGB words in row-major order. The free tests at the end cover a failed start
// and platform::fitPicture.
constexpr int W = 256;
constexpr int H = 128;
constexpr float kPi = 3.14159265f;

// Picks one 8-bit channel out of a packed ARGB word. A shift of 16 gives red, 8 gives green and 0
// gives blue, so channel(0xFFC86432, 16) is 200.
int channel(uint32_t argb, int shift) {
    return static_cast<int>((argb >> shift) & 0xFF);
}

class GlServer : public ::testing::Test {
protected:
    // The log is captured before construction so that a thrown start-up code is reported with the
    // messages that led to it. FAIL() returns from SetUp before device is set, and gtest then
    // skips the test body; TearDown still runs, with no textures and an empty server.
    void SetUp() override {
        log_setCapture(&log);
        try {
            server = std::make_unique<aGraphServer>(W, H, false, true, "tests", 101, true, false);
        } catch (uint32_t code) {
            FAIL() << "no OpenGL device: " << std::hex << code << "\n" << log;
        }
        device = server->getDevice();
    }
    // Textures are released through the device while the server it came from still exists, and
    // only then is the server destroyed. Capture is switched off last so that nothing writes into
    // the log member after the test.
    void TearDown() override {
        for (platform::Texture* t : textures) device->releaseTexture(t);
        server.reset();
        log_setCapture(nullptr);
    }

    // Fills the texture by cycling through argb with a modulo on the row-major index, so a
    // one-element vector paints every texel. For a 2 by 2 texture with {a, b}, the texels are a, b
    // on both rows. Four-byte formats store the whole word and the others store its low 16 bits.
    // The whole rectangle is uploaded, and the texture is recorded for release in TearDown. On a
    // failed create it records a failure and returns null.
    platform::Texture* texture(int w, int h, const std::vector<uint32_t>& argb, int format = platform::FORMAT_A8R8G8B8) {
        platform::Texture* t = device->createTexture(w, h, format);
        EXPECT_NE(t, nullptr);
        if (t == nullptr) return nullptr;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t v = argb[static_cast<std::size_t>(y * w + x) % argb.size()];
                if (t->bytesPerPixel == 4) {
                    reinterpret_cast<uint32_t*>(t->row(y))[x] = v;
                } else {
                    reinterpret_cast<uint16_t*>(t->row(y))[x] = static_cast<uint16_t>(v);
                }
            }
        }
        EXPECT_TRUE(device->uploadTexture(t, 0, 0, w, h));
        textures.push_back(t);
        return t;
    }

    // Draws the whole texture at (x, y) with one scale on both axes, a rotation angle, and a
    // centre (cx, cy) for that rotation. The colour's alpha and RGB are what the blend tests vary;
    // srcX and srcY keep the SpriteDraw defaults.
    void sprite(platform::Texture* t, float x, float y, uint32_t color = 0xFFFFFFFF, float scale = 1.0f,
                float angle = 0.0f, float cx = 0.0f, float cy = 0.0f) {
        platform::SpriteDraw s;
        s.srcWidth = static_cast<float>(t->width);
        s.srcHeight = static_cast<float>(t->height);
        s.scaleX = s.scaleY = scale;
        s.angle = angle;
        s.centerX = cx;
        s.centerY = cy;
        s.x = x;
        s.y = y;
        s.color = color;
        device->drawSprite(t, s);
    }

    // Reads the entire back buffer, so pixel (x, y) is at index y * W + x.
    std::vector<uint32_t> grab() {
        std::vector<uint32_t> pixels(static_cast<std::size_t>(W * H));
        EXPECT_TRUE(device->readPixels(0, 0, W, H, pixels.data()));
        return pixels;
    }

    // Declared before server, so it is constructed first and destroyed after it.
    aApplication app;
    std::string log;
    std::unique_ptr<aGraphServer> server;
    platform::RenderDevice* device = nullptr;
    std::vector<platform::Texture*> textures;
};

// Covers 20 cases: five colour operations, two blend modes and two alphas. Each case is a 2 by 2
// texture scaled to 4 by 4, placed on an 8-pixel grid with 16 cases per row.
TEST_F(GlServer, BlendAndColourOperations) {
    const uint32_t background = 0xFF204060;
    server->setClearColor(background);
    platform::Texture* t = texture(2, 2, {0xFFC86432});  // texel (200, 100, 50)
    ASSERT_TRUE(server->beginScene());

    struct Case {
        int op, blend, alpha;
    };
    std::vector<Case> cases;
    for (int op = 0; op <= 4; ++op)
        for (int blend = 0; blend <= 1; ++blend)
            for (int alpha : {255, 128}) cases.push_back({op, blend, alpha});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // The blend mode sits in the low byte (0 normal, 1 added) and the colour operation from
        // bit 8 upward, so operation 3 with the added blend is 0x301.
        server->setBlendMode(static_cast<uint32_t>(c.blend | (c.op << 8)));
        sprite(t, static_cast<float>(8 * (i % 16)), static_cast<float>(8 * (i / 16)),
               (static_cast<uint32_t>(c.alpha) << 24) | 0x64C832u, 2.0f);  // colour (100, 200, 50)
    }
    server->endScene();
    const std::vector<uint32_t> pixels = grab();

    const int tex[3] = {200, 100, 50}, col[3] = {100, 200, 50}, bg[3] = {0x20, 0x40, 0x60};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Samples 2 pixels into the 4-pixel sprite so that the edges, where filtering could mix in
        // the background, are not read.
        const uint32_t got = pixels[(8 * (i / 16) + 2) * W + 8 * (i % 16) + 2];
        for (int k = 0; k < 3; ++k) {
            int src = 0;
            // Expected source colour per operation: 0 multiplies texel by colour over 255, 1 adds
            // with saturation at 255, 2 and 3 subtract either way with a floor at 0, and 4 takes
            // the colour alone.
            switch (c.op) {
                case 0: src = tex[k] * col[k] / 255; break;
                case 1: src = std::min(tex[k] + col[k], 255); break;
                case 2: src = std::max(tex[k] - col[k], 0); break;
                case 3: src = std::max(col[k] - tex[k], 0); break;
                case 4: src = col[k]; break;
            }
            const double a = c.alpha / 255.0;
            // Normal blend mixes the source with the background by alpha; the added blend adds the
            // alpha-scaled source and clamps at 255. Worked example for red, operation 0, alpha
            // 128, normal blend: src = 200 * 100 / 255 = 78, and 78 * 0.502 + 32 * 0.498 ≈ 55.1.
            const double expected = c.blend == 0 ? src * a + bg[k] * (1.0 - a) : std::min(src * a + bg[k], 255.0);
            // k = 0, 1, 2 maps to shifts 16, 8, 0, which are red, green and blue, matching the
            // order of the tex, col and bg arrays.
            EXPECT_NEAR(channel(got, 16 - 8 * k), expected, 1.5)
                << "op " << c.op << " blend " << c.blend << " alpha " << c.alpha << " channel " << k;
        }
    }
}

// A draw that covers the whole back buffer with opaque pixels (an opaque texture at full alpha,
// blended normally) hides what was drawn before it in the frame: that is not drawn at all, and the
// picture is the same. A cover with a see-through texel, drawn below full alpha or added does not
// hide anything.
TEST_F(GlServer, WhatAWholeScreenOpaqueDrawHidesIsNotDrawn) {
    struct Case {
        const char* name;
        uint32_t coverTexel;  // the cover's texels, one of them see-through when asked
        bool seeThroughTexel;
        uint32_t coverColour;
        uint32_t blend;
        int drawCalls;  // the frame's, its presentation included
    };
    // Three calls are the cover, the top sprite and the presentation, with the green sprite
    // underneath dropped. Four means that sprite was drawn as well.
    const Case cases[] = {
        {"opaque cover", 0xFF3060A0u, false, 0xFFFFFFFFu, 0, 3},
        {"a see-through texel", 0xFF3060A0u, true, 0xFFFFFFFFu, 0, 4},
        {"below full alpha", 0xFF3060A0u, false, 0xFEFFFFFFu, 0, 4},
        {"added", 0xFF3060A0u, false, 0xFFFFFFFFu, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->setClearColor(0xFFFF0000);
        // New textures are made on every pass; all of them stay in the fixture's list until
        // TearDown.
        platform::Texture* under = texture(8, 8, {0xFF00FF00});
        std::vector<uint32_t> coverTexels(static_cast<std::size_t>(W * H), c.coverTexel);
        // Makes only the bottom-right texel fully transparent, which is enough to stop the cover
        // from hiding anything.
        if (c.seeThroughTexel) coverTexels[static_cast<std::size_t>(W * H - 1)] = 0x00000000u;
        platform::Texture* cover = texture(W, H, coverTexels);
        platform::Texture* top = texture(8, 8, {0xFFFFFFFF});
        ASSERT_TRUE(server->beginScene());
        sprite(under, 10.0f, 10.0f);
        server->setBlendMode(c.blend);
        sprite(cover, 0.0f, 0.0f, c.coverColour);
        // Resets to the normal blend so that the top sprite is blended over the cover at half
        // alpha in every case.
        server->setBlendMode(0);
        sprite(top, 100.0f, 50.0f, 0x80FFFFFFu);
        server->endScene();
        EXPECT_EQ(device->frameDrawCalls(), c.drawCalls);
        if (c.drawCalls == 3) {
            const std::vector<uint32_t> pixels = grab();
            // (12, 12) lies inside the green sprite drawn at (10, 10), so seeing the cover's texel
            // there shows the cover won.
            EXPECT_EQ(pixels[static_cast<std::size_t>(12 * W + 12)], c.coverTexel);  // the cover, not the green below
            const uint32_t blended = pixels[static_cast<std::size_t>(52 * W + 102)];
            // The top sprite is at alpha 0x80 over the cover, so red becomes (48 + 255) / 2 = 151
            // and blue (160 + 255) / 2 = 207, each within 1.5.
            EXPECT_NEAR(channel(blended, 16), (0x30 + 255) / 2, 1.5);
            EXPECT_NEAR(channel(blended, 0), (0xA0 + 255) / 2, 1.5);
        }
    }
}

// A sprite of no opacity is not drawn at all: under either blend mode it would change no pixel.
TEST_F(GlServer, SpritesOfNoOpacityAreNotDrawn) {
    // Colour alpha 0 under both blend modes must leave only the presentation call. Pixel (11, 11),
    // inside the 4 by 4 sprite's area, must keep the clear colour.
    server->setClearColor(0xFF204060);
    platform::Texture* t = texture(4, 4, {0xFFC86432});
    for (uint32_t blend : {0u, 1u}) {
        SCOPED_TRACE(blend);
        ASSERT_TRUE(server->beginScene());
        server->setBlendMode(blend);
        sprite(t, 10.0f, 10.0f, 0x00FFFFFFu);
        server->endScene();
        EXPECT_EQ(device->frameDrawCalls(), 1);  // the presentation alone
        EXPECT_EQ(grab()[static_cast<std::size_t>(11 * W + 11)], 0xFF204060u);
    }
}

// Reading Set as x, y, width, height (matching the inside test below), the first viewport has zero
// width and must draw nothing. The second must light exactly its 30 by 15 pixels, even though the
// 4 by 4 sprite scaled by 32 covers 128 by 128 pixels from the origin.
TEST_F(GlServer, ViewportClipsExactly) {
    platform::Texture* white = texture(4, 4, {0xFFFFFFFF});
    ASSERT_TRUE(server->beginScene());
    aRect none;
    none.Set(10, 10, 0, 50);
    server->setViewport(none);
    sprite(white, 0, 0, 0xFFFFFFFF, 32.0f);
    aRect clip;
    clip.Set(10, 20, 30, 15);
    server->setViewport(clip);
    sprite(white, 0, 0, 0xFFFFFFFF, 32.0f);
    server->endScene();
    const std::vector<uint32_t> pixels = grab();
    int inside = 0, outside = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const bool lit = pixels[y * W + x] == 0xFFFFFFFF;
            const bool in = x >= 10 && x < 40 && y >= 20 && y < 35;
            if (in && lit) ++inside;
            // Outside the clip every pixel must stay opaque black, which is the clear colour when
            // none has been set.
            if (!in && pixels[y * W + x] != 0xFF000000) ++outside;
        }
    }
    EXPECT_EQ(inside, 30 * 15);
    EXPECT_EQ(outside, 0);
}

TEST_F(GlServer, SpriteTransformsAndFiltering) {
    platform::Texture* bar = texture(8, 32, {0xFFFFFFFF});
    platform::Texture* pair = texture(2, 1, {0xFFFF0000, 0xFF0000FF});  // red, blue
    std::vector<uint32_t> checker(64);
    for (int i = 0; i < 64; ++i) checker[static_cast<std::size_t>(i)] = ((i % 8) + (i / 8)) % 2 ? 0xFF00FF00 : 0xFF800080;
    platform::Texture* board = texture(8, 8, checker);
    platform::Texture* quad = texture(2, 2, {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF});
    ASSERT_TRUE(server->beginScene());
    // The 8 by 32 bar, turned a quarter turn about its top left at (40, 50), should cover about x
    // 40 to 72 and y 42 to 50. The checks below count only the pixels above y 50.
    sprite(bar, 40, 50, 0xFFFFFFFF, 1.0f, kPi / 2.0f);            // turned about its top left
    // (4, 2) is the middle of the 8 by 4 result, so half a turn leaves the sprite on x 100 to 108
    // and y 10 to 14 with its halves swapped.
    sprite(pair, 100, 10, 0xFFFFFFFF, 4.0f, kPi, 4.0f, 2.0f);     // 8 x 4, half a turn about its middle
    sprite(board, 5, 90);                                          // linear filtering, integer position
    // Filtering stays off for the rest of the frame, but only the quad is drawn after this call.
    server->setFiltering(false);
    sprite(quad, 150, 60, 0xFFFFFFFF, 16.0f);                      // 32 x 32, point filtering
    server->endScene();
    const std::vector<uint32_t> p = grab();
    auto at = [&](int x, int y) { return p[static_cast<std::size_t>(y * W + x)]; };

    // A positive angle turns counter-clockwise on screen: the bar lies above its position.
    int above = 0, below = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (x < 90 && y < 90 && at(x, y) != 0xFF000000) (y < 50 ? above : below)++;
    EXPECT_EQ(below, 0);
    // 32 * 8 = 256 pixels, with 16 allowed for edge pixels of the turned shape.
    EXPECT_NEAR(above, 32 * 8, 16);
    EXPECT_EQ(at(56, 46), 0xFFFFFFFFu);

    // Scaled by four and turned about its middle: in place, the blue half now on the left.
    EXPECT_EQ(at(101, 11), 0xFF0000FFu);
    EXPECT_EQ(at(106, 12), 0xFFFF0000u);
    EXPECT_EQ(at(99, 11), 0xFF000000u);
    EXPECT_EQ(at(108, 11), 0xFF000000u);

    // Unscaled at a whole-pixel position, linear filtering must reproduce every texel of the
    // checker exactly.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(at(5 + x, 90 + y), checker[static_cast<std::size_t>(y * 8 + x)]) << x << "," << y;

    // The 2 by 2 quad scaled by 16 with point filtering gives four 16-pixel blocks with no mixed
    // pixels where they meet.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t expected = ((x < 16) == (y < 16)) ? 0xFFFFFFFF : 0xFF000000;
            ASSERT_EQ(at(150 + x, 60 + y), expected) << x << "," << y;
        }
}

// Sprites that need no filtering (unscaled, unturned, whole pixels and texels) are drawn with the
// nearest texel; every row must look as it does drawn with linear filtering, which it gets when a
// sprite that does need it shares its run (the first, drawn off the screen).
TEST_F(GlServer, SpritesLookTheSameWhicheverSamplerTheyGet) {
    std::vector<uint32_t> pixels(16 * 16);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The multiplication spreads the index bits into varied RGB values. Alpha is 40 + (i * 13)
        // % 216, which lies between 40 and 255, so every texel is partly visible and blending is
        // exercised.
        const uint32_t v = static_cast<uint32_t>(i) * 2654435761u;
        pixels[i] = (static_cast<uint32_t>(40 + (i * 13) % 216) << 24) | (v >> 8 & 0xFFFFFF);
    }
    platform::Texture* t = texture(16, 16, pixels);
    struct Row {
        const char* name;
        float x, y, srcX, srcY, srcW, srcH, scale, angle;
        uint32_t color;
        uint32_t blend;
    };
    const Row rows[] = {
        {"whole texture", 20, 30, 0, 0, 16, 16, 1, 0, 0xFFFFFFFF, 0},
        {"part of it", 41, 7, 3, 2, 5, 9, 1, 0, 0xFFFFFFFF, 0},
        {"tinted and faded", 60, 60, 0, 0, 16, 16, 1, 0, 0x80FF8040, 0},
        {"added", 80, 20, 1, 1, 14, 14, 1, 0, 0xFFFFFFFF, 1},
        {"colour operation", 30, 80, 0, 0, 16, 16, 1, 0, 0xC0408020, 0x300},
        {"partly off the screen", -5, -7, 0, 0, 16, 16, 1, 0, 0xFFFFFFFF, 0},
        {"at the far corner", 247, 121, 0, 0, 16, 16, 1, 0, 0xFFFFFFFF, 0},
        {"half a pixel across", 100.5f, 30, 0, 0, 16, 16, 1, 0, 0xFFFFFFFF, 0},
        {"a quarter down", 120, 30.25f, 0, 0, 16, 16, 1, 0, 0xFFFFFFFF, 0},
        {"half a texel in", 140, 30, 0.5f, 0, 15, 16, 1, 0, 0xFFFFFFFF, 0},
        {"half a texel wide", 160, 30, 0, 0, 15.5f, 16, 1, 0, 0xFFFFFFFF, 0},
        {"doubled", 180, 60, 0, 0, 16, 16, 2, 0, 0xFFFFFFFF, 0},
        {"halved", 220, 60, 0, 0, 16, 16, 0.5f, 0, 0xFFFFFFFF, 0},
        {"turned", 60, 90, 0, 0, 16, 16, 1, 0.3f, 0xFFFFFFFF, 0},
    };
    // Draws one frame from a cleared background. The optional neighbour, drawn first at x =
    // -1000.5 before scale and angle are set, shares the sprite's run but lands off screen.
    auto draw = [&](const Row& r, bool withFilteredNeighbour) {
        server->setClearColor(0xFF204060);
        EXPECT_TRUE(server->beginScene());
        server->setBlendMode(r.blend);
        platform::SpriteDraw s;
        s.srcX = r.srcX;
        s.srcY = r.srcY;
        s.srcWidth = r.srcW;
        s.srcHeight = r.srcH;
        s.color = r.color;
        if (withFilteredNeighbour) {
            s.x = -1000.5f;
            device->drawSprite(t, s);
        }
        s.scaleX = s.scaleY = r.scale;
        s.angle = r.angle;
        s.x = r.x;
        s.y = r.y;
        device->drawSprite(t, s);
        server->endScene();
        return grab();
    };
    for (const Row& r : rows) {
        // The same row is drawn with and without the neighbour; the two frames must match pixel
        // for pixel.
        const std::vector<uint32_t> filtered = draw(r, true);
        const std::vector<uint32_t> alone = draw(r, false);
        EXPECT_EQ(alone, filtered) << r.name;
        // Guards against a row that draws nothing, which would let two empty frames compare equal.
        EXPECT_NE(std::count(alone.begin(), alone.end(), 0xFF204060u), W * H) << r.name;  // drawn at all
    }
}

TEST_F(GlServer, TextureFormatsAndRectangleUploads) {
    struct Case {
        int format;
        uint32_t pixel;
        uint32_t shown;  // over black, normal blend
    };
    // The 16-bit cases follow the layouts named by their formats: 0xF800 is full red in R5G6B5,
    // 0x83E0 is alpha plus full green, 0x03E0 is the same green with its alpha bit clear, so it
    // shows the black behind it, and 0xF00F is full alpha and blue.
    const Case cases[] = {
        {platform::FORMAT_A8R8G8B8, 0xFF336699, 0xFF336699},
        {platform::FORMAT_X8R8G8B8, 0x00336699, 0xFF336699},  // the fourth byte is not alpha
        {platform::FORMAT_R5G6B5, 0xF800, 0xFFFF0000},
        {platform::FORMAT_A1R5G5B5, 0x83E0, 0xFF00FF00},
        {platform::FORMAT_A1R5G5B5, 0x03E0, 0xFF000000},     // alpha bit off
        {platform::FORMAT_A4R4G4B4, 0xF00F, 0xFF0000FF},
    };
    std::vector<platform::Texture*> made;
    for (const Case& c : cases) made.push_back(texture(2, 2, {c.pixel}, c.format));
    platform::Texture* patched = texture(4, 4, {0xFF000000 | 0x404040});
    reinterpret_cast<uint32_t*>(patched->row(2))[1] = 0xFFFF00FF;
    reinterpret_cast<uint32_t*>(patched->row(0))[0] = 0xFF00FFFF;  // changed, but not uploaded
    // Uploads only texel (1, 2). Texel (0, 0), changed in memory just above, must still show its
    // old grey.
    ASSERT_TRUE(device->uploadTexture(patched, 1, 2, 1, 1));
    // A 2-wide rectangle starting at x 3 runs past the 4-texel width, so the upload is refused.
    EXPECT_FALSE(device->uploadTexture(patched, 3, 3, 2, 1));
    // An oversized texture is refused with null; it is never added to the fixture's list.
    EXPECT_EQ(device->createTexture(100000, 4, platform::FORMAT_A8R8G8B8), nullptr);

    ASSERT_TRUE(server->beginScene());
    // Each 2 by 2 texture is drawn at x = 4i on row 0, so p[4 * i] is its top-left pixel.
    for (std::size_t i = 0; i < made.size(); ++i) sprite(made[i], static_cast<float>(4 * i), 0);
    sprite(patched, 0, 10);
    server->endScene();
    const std::vector<uint32_t> p = grab();
    for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(p[4 * i], cases[i].shown) << "format " << cases[i].format;
    // The patched texture is drawn at (0, 10), so texel (1, 2) lands on (1, 12) and texel (0, 0)
    // on (0, 10).
    EXPECT_EQ(p[12 * W + 1], 0xFFFF00FFu);
    EXPECT_EQ(p[10 * W + 0], 0xFF404040u);
}

TEST_F(GlServer, ClearColourZeroKeepsTheLastFrame) {
    platform::Texture* white = texture(4, 4, {0xFFFFFFFF});
    server->setClearColor(0xFF102030);
    ASSERT_TRUE(server->beginScene());
    sprite(white, 10, 10);
    server->endScene();
    // With clear colour 0 the next frame is not cleared, so both the white square and the old
    // background must still be in the buffer. Setting a colour again clears it.
    server->setClearColor(0);
    ASSERT_TRUE(server->beginScene());
    server->endScene();
    std::vector<uint32_t> p = grab();
    EXPECT_EQ(p[11 * W + 11], 0xFFFFFFFFu);
    EXPECT_EQ(p[50 * W + 50], 0xFF102030u);
    server->setClearColor(0xFF102030);
    ASSERT_TRUE(server->beginScene());
    server->endScene();
    p = grab();
    EXPECT_EQ(p[11 * W + 11], 0xFF102030u);
}

TEST_F(GlServer, Primitives) {
    aGDI gdi;
    // aGDI draws through the server found in this check, so its primitives land in this back
    // buffer.
    ASSERT_EQ(gdi.getGraphServer(), server.get());
    ASSERT_TRUE(server->beginScene());
    gdi.drawRect(10, 10, 7, 5, true);
    gdi.m_color = 0x80FFFFFF;
    gdi.drawRect(30, 10, 7, 5, false);   // every border pixel once, at half strength
    gdi.drawRect(50, 10, 1, 1, false);   // four lines of no length on one pixel
    gdi.m_color = 0xFFFFFFFF;
    gdi.drawEllipse(100, 60, 30, 20, true);
    gdi.drawRing(200, 60, 10, 8, 200, 60, 20, 16);
    gdi.m_ellipseSegments = 500;
    gdi.drawEllipse(200, 110, 10, 10, true);
    gdi.drawEllipse(200, 110, 12, 12, false);
    gdi.drawRing(200, 110, 5, 5, 200, 110, 8, 8);
    server->endScene();
    const std::vector<uint32_t> p = grab();
    auto at = [&](int x, int y) { return p[static_cast<std::size_t>(y * W + x)]; };
    auto count = [&](int x0, int y0, int x1, int y1, auto&& pred) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pred(at(x, y)) ? 1 : 0;
        return n;
    };
    const auto lit = [](uint32_t v) { return v != 0xFF000000; };
    // The filled 7 by 5 rectangle lights exactly 35 pixels, all opaque white, which shows that the
    // default colour is opaque white.
    EXPECT_EQ(count(0, 0, 25, 25, lit), 35);
    EXPECT_EQ(count(10, 10, 17, 15, [](uint32_t v) { return v == 0xFFFFFFFF; }), 35);

    // The border is 2 * 7 + 2 * 3 = 20 pixels. The blue level near 128 shows each was blended
    // once, because a second pass at alpha 0x80 would give about 191.
    EXPECT_EQ(count(25, 0, 45, 25, lit), 2 * 7 + 2 * 3);
    for (int x = 30; x < 37; ++x)
        for (int y = 10; y < 15; ++y) {
            const bool border = x == 30 || x == 36 || y == 10 || y == 14;
            EXPECT_NEAR(channel(at(x, y), 0), border ? 128 : 0, 1) << x << "," << y;
        }
    // A 1 by 1 outline must light only its own pixel.
    EXPECT_EQ(count(45, 5, 55, 15, lit), 1);
    EXPECT_TRUE(lit(at(50, 10)));

    const int ellipse = count(60, 30, 140, 90, lit);
    // A filled ellipse with radii 30 and 20 should cover π * 600 ≈ 1885 pixels, within 5%.
    EXPECT_NEAR(ellipse, kPi * 30 * 20, kPi * 30 * 20 * 0.05);
    // The checks read drawRing as an inner ellipse of 10 by 8 and an outer of 20 by 16 around
    // (200, 60). (207, 60) is inside the inner one, while (215, 60) and (200, 47) lie in the band
    // between them.
    EXPECT_FALSE(lit(at(200, 60)));   // inside the inner ellipse
    EXPECT_FALSE(lit(at(207, 60)));
    EXPECT_TRUE(lit(at(215, 60)));    // in the band
    EXPECT_TRUE(lit(at(200, 47)));
}

TEST_F(GlServer, ScreenshotAndFpsText) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zentha_gl_shots_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    platform::Texture* red = texture(4, 4, {0xFFFF0000});
    platform::Texture* blue = texture(4, 4, {0xFF0000FF});
    server->setFpsPosition(10, 10);
    server->setShowFps(true);
    ASSERT_TRUE(server->beginScene());
    sprite(red, 0, 0);
    sprite(blue, W - 4, H - 4);
    server->endScene();
    ASSERT_NE(server->getSystemFont(), nullptr) << log;

    // The fps text is white and stays in its rectangle.
    const std::vector<uint32_t> p = grab();
    int inside = 0, outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t v = p[static_cast<std::size_t>(y * W + x)];
            // Only pixels with every channel at 200 or more count as text, which leaves out the
            // red and blue sprites.
            if (channel(v, 16) < 200 || channel(v, 8) < 200 || channel(v, 0) < 200) continue;
            (x >= 10 && x < 130 && y >= 10 && y < 30 ? inside : outside)++;
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);

    // The test expects the file to be named with the given prefix followed by 000.
    ASSERT_TRUE(server->saveScreenshot(folder.c_str(), "ScreenShot"));
    std::ifstream file(folder / "ScreenShot000.bmp", std::ios::binary);
    std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // 54 header bytes plus 3 bytes per pixel. 256 * 3 = 768 is a multiple of 4, so BMP row padding
    // adds nothing.
    ASSERT_EQ(bmp.size(), 54u + static_cast<std::size_t>(W * 3 * H));
    auto u32 = [&](std::size_t at) {
        return static_cast<uint32_t>(bmp[at] | (bmp[at + 1] << 8) | (bmp[at + 2] << 16) | (bmp[at + 3] << 24));
    };
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // Offsets 18 and 22 hold width and height and offset 28 the bit count, all little-endian as
    // read by u32; a positive height marks a bottom-up file.
    EXPECT_EQ(u32(18), static_cast<uint32_t>(W));
    EXPECT_EQ(u32(22), static_cast<uint32_t>(H));  // bottom-up
    EXPECT_EQ(bmp[28], 24);
    // Bottom-up: the first stored row is the bottom of the picture (blue on the right), the last
    // row the top (red on the left). Pixels are stored blue, green, red.
    const std::size_t firstRow = 54, lastRow = 54 + static_cast<std::size_t>((H - 1) * W * 3);
    EXPECT_EQ(bmp[firstRow + (W - 1) * 3 + 0], 0xFF);
    EXPECT_EQ(bmp[firstRow + (W - 1) * 3 + 2], 0x00);
    EXPECT_EQ(bmp[lastRow + 0], 0x00);
    EXPECT_EQ(bmp[lastRow + 2], 0xFF);
    std::filesystem::remove_all(folder);
}

TEST_F(GlServer, FullScreenKeepsTheBackBufferAndTextures) {
    platform::Texture* white = texture(4, 4, {0xFFFFFFFF});
    server->setFullScreen(true);
    EXPECT_TRUE(server->getWindow()->isFullScreen());
    int x = 0, y = 0, w = 0, h = 0;
    server->getWindow()->pictureRect(x, y, w, h);
    int cw = 0, ch = 0;
    server->getWindow()->clientSize(cw, ch);
    // Scaled uniformly and centred in the client.
    EXPECT_EQ(w * H, h * W);
    EXPECT_EQ(x, (cw - w) / 2);
    EXPECT_EQ(y, (ch - h) / 2);
    server->setFullScreen(false);
    EXPECT_FALSE(server->getWindow()->isFullScreen());
    // The texture made before both switches still draws, into a back buffer of the same size.
    ASSERT_TRUE(server->beginScene());
    sprite(white, W - 4, H - 4);
    server->endScene();
    std::vector<uint32_t> p = grab();
    // The white sprite at (W - 4, H - 4) reaches the last pixel, while (W - 5, H - 5), just
    // outside it, stays black; this shows the back buffer is still W by H.
    EXPECT_EQ(p[(H - 1) * W + W - 1], 0xFFFFFFFFu);
    EXPECT_EQ(p[(H - 5) * W + W - 5], 0xFF000000u);
}

TEST_F(GlServer, PresentShowsThePictureAtOneToOneAndScaled) {
    // A one-pixel checkerboard (any filtering of it shows as grey), 16-pixel cells and a red corner
    // on a blue clear.
    const auto drawFrame = [&] {
        // drawFrame makes new textures on each call; all of them are tracked and released.
        platform::Texture* checks = texture(2, 2, {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF});
        platform::Texture* red = texture(4, 4, {0xFFFF0000});
        server->setClearColor(0xFF0000FF);
        ASSERT_TRUE(server->beginScene());
        server->setFiltering(false);
        sprite(checks, 0, 0, 0xFFFFFFFF, 16.0f);
        for (int y = 40; y < 72; y += 2)
            for (int x = 0; x < 32; x += 2) sprite(checks, static_cast<float>(x), static_cast<float>(y));
        sprite(red, W - 4, H - 4);
        server->endScene();
    };

    // 1:1: the window shows the back buffer pixel for pixel.
    drawFrame();
    const std::vector<uint32_t> picture = grab();
    // Row 41 is the second row of the tile at y 40, which holds black then white.
    EXPECT_EQ(picture[41 * W + 0], 0xFF000000u);
    EXPECT_EQ(picture[41 * W + 1], 0xFFFFFFFFu);
    std::vector<uint32_t> shown(static_cast<std::size_t>(W * H));
    ASSERT_TRUE(device->readWindowPixels(0, 0, W, H, shown.data())) << device->lastError();
    EXPECT_EQ(shown, picture);

    // Scaled (a server made full screen, so that the window's pixels are the display's size):
    // the picture fills its rectangle, filtered; the bars around it are black; the screenshot
    // still reads the picture at its own size.
    for (platform::Texture* t : textures) device->releaseTexture(t);
    textures.clear();
    server.reset();
    server = std::make_unique<aGraphServer>(W, H, true, true, "tests", 101, true, false);
    device = server->getDevice();
    int px = 0, py = 0, pw = 0, ph = 0, cw = 0, ch = 0;
    server->getWindow()->pictureRect(px, py, pw, ph);
    server->getWindow()->clientSize(cw, ch);
    // An integer scale of at least 2 is needed for the one-pixel checker to produce grey when the
    // picture is scaled up.
    ASSERT_GE(pw, 2 * W) << "the display is no larger than the picture";
    ASSERT_TRUE(pw < cw || ph < ch) << "no bars at this display's shape";
    drawFrame();
    // Even though the window is larger, the back buffer must hold the same W by H picture.
    EXPECT_EQ(grab(), picture);
    std::vector<uint32_t> window(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch));
    ASSERT_TRUE(device->readWindowPixels(0, 0, cw, ch, window.data())) << device->lastError();
    const auto at = [&](int x, int y) {
        return window[static_cast<std::size_t>(y) * static_cast<std::size_t>(cw) + static_cast<std::size_t>(x)];
    };
    const int scale = pw / W;
    EXPECT_EQ(at(px + pw - 1, py + ph - 1), 0xFFFF0000u);        // the red corner
    EXPECT_EQ(at(px + pw / 2, py + ph / 2), 0xFF0000FFu);        // the clear colour
    // 4 * scale is inside the top-left 16-pixel cell, and that cell is white because texel (0, 0)
    // is white.
    EXPECT_EQ(at(px + 4 * scale, py + 4 * scale), 0xFFFFFFFFu);  // inside a white cell
    int grey = 0;
    for (int x = px; x < px + 32 * scale; ++x) {
        // Row 41 * scale runs through the one-pixel checker. Green values strictly between 8 and
        // 247 can only come from filtering, even though drawFrame turns sprite filtering off.
        const int g = channel(at(x, py + 41 * scale), 8);
        grey += g > 8 && g < 247;
    }
    EXPECT_GT(grey, 0) << "scaled without filtering";
    int litBars = 0;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            if (x >= px && x < px + pw && y >= py && y < py + ph) continue;
            litBars += at(x, y) != 0xFF000000u;
        }
    EXPECT_EQ(litBars, 0);
}

TEST_F(GlServer, RefusedSwapIntervalStillSwitchesToFullScreen) {
    // The hook is switched back off before any assertion, so a failed check cannot leave it on for
    // later tests.
    platform::refuseSwapIntervalsForTests(true);
    server->setFullScreen(true);
    server->setFullScreen(false);
    server->setFullScreen(true);
    platform::refuseSwapIntervalsForTests(false);
    EXPECT_TRUE(server->isFullScreen());
    EXPECT_TRUE(server->getWindow()->isFullScreen());
    EXPECT_TRUE(server->framesPacedByLoop());
    EXPECT_EQ(log.find("Device reset failed"), std::string::npos) << log;
    const std::string line = "aGraphServer. Swap interval 1 refused (no swap control)";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // No later "Swap interval" message may follow the first refusal, so three switches produce
    // that log line only once.
    EXPECT_EQ(log.find("Swap interval", log.find(line) + line.size()), std::string::npos) << log;
    ASSERT_TRUE(server->beginScene());
    server->endScene();
}

// The windowing system's own size of the window decides: where full screen did not give the
// window the display's size (no window manager to grant it), the game stays in a window; the
// mouse's picture rectangle and the drawable the picture is shown in come from that same size.
TEST_F(GlServer, FullScreenNotGrantedStaysInAWindowAndTheRealSizeMapsThePicture) {
    // The lambda captures nothing, so it reads the sizes it reports through these statics.
    static int realWidth = 0, realHeight = 0;
    platform::setWindowSizeReaderForTests([](SDL_Window*, int& width, int& height) {
        width = realWidth;
        height = realHeight;
        return true;
    });
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
    // If the display were W by H, a granted full screen and a refused one would report the same
    // size.
    ASSERT_TRUE(display.w != W || display.h != H);

    // The reader reports the picture's own size, so full screen counts as not granted.
    realWidth = W, realHeight = H;  // the window kept its size
    server->setFullScreen(true);
    EXPECT_FALSE(server->isFullScreen());
    EXPECT_FALSE(server->getWindow()->isFullScreen());
    EXPECT_NE(log.find("aGraphServer. Full screen not granted: the game stays in a window"), std::string::npos) << log;
    ASSERT_TRUE(server->beginScene());
    server->endScene();

    realWidth = display.w, realHeight = display.h;  // granted
    server->setFullScreen(true);
    EXPECT_TRUE(server->isFullScreen());
    EXPECT_TRUE(server->getWindow()->isFullScreen());

    // The system reports a size other than SDL's: picture and mouse both use it.
    realWidth = 3 * W, realHeight = 2 * H;
    int x = 0, y = 0, w = 0, h = 0, dw = 0, dh = 0;
    server->getWindow()->pictureRect(x, y, w, h);
    // A 2 to 1 picture fitted into 768 by 256 is limited by height: scale 2 gives 512 by 256, and
    // x = (768 - 512) / 2 = 128 = W / 2.
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({W / 2, 0, 2 * W, 2 * H}));
    server->getWindow()->drawableSize(dw, dh);
    EXPECT_EQ(std::vector<int>({dw, dh}), std::vector<int>({3 * W, 2 * H}));
    // The hook is cleared before leaving full screen, so that last switch sees the real size.
    platform::setWindowSizeReaderForTests(nullptr);
    server->setFullScreen(false);
}

TEST(GlServerStart, NoVideoDriverThrowsAndLeavesNoWindow) {
    // Skipped once video is up, because a failed start can then no longer be produced.
    if (platform::isVideoUp()) GTEST_SKIP() << "video already started in this process";
    const char* saved = std::getenv("SDL_VIDEODRIVER");
    // The value is copied because the pointer from getenv may be invalidated by the setenv below.
    const std::string previous = saved ? saved : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string log;
    log_setCapture(&log);
    aApplication app;
    uint32_t code = 0;
    try {
        aGraphServer server(1024, 768, false, true, nullptr, 101, true, false);
    } catch (uint32_t thrown) {
        code = thrown;
    }
    log_setCapture(nullptr);
    // The variable is restored to its earlier value, or removed if it had none, before any check
    // can stop the test.
    if (saved) setenv("SDL_VIDEODRIVER", previous.c_str(), 1); else unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(code, 0x8A760001u);
    EXPECT_NE(log.find("aGraphServer. Error create D3D object"), std::string::npos);
    EXPECT_FALSE(app.getWindow().isOpen());
    EXPECT_EQ(app.getGraphServer(), nullptr);
}

TEST(WindowPicture, FitsUniformlyAndCentred) {
    struct Case {
        int cw, ch, x, y, w, h;
    };
    // 1024 by 768 fitted uniformly: 1920 by 1080 is limited by height, 1080 / 768 = 1.40625,
    // giving width 1440 and x = (1920 - 1440) / 2 = 240. 1280 by 1024 is limited by width, 1.25,
    // giving height 960 and y = 32. 800 by 600 has the same shape, so the picture fills it, scaled
    // down.
    const Case cases[] = {
        {1024, 768, 0, 0, 1024, 768},
        {1920, 1080, 240, 0, 1440, 1080},
        {1280, 1024, 0, 32, 1280, 960},
        {800, 600, 0, 0, 800, 600},
    };
    for (const Case& c : cases) {
        int x, y, w, h;
        platform::fitPicture(c.cw, c.ch, 1024, 768, x, y, w, h);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

}  // namespace
