// The OpenGL device's queue against drawing every call alone as it comes (what a bare replay of a
// frame's calls costs): the same picture either way, with one draw call for each call given when
// alone. Queued, a draw that a later, smaller opaque upright sprite hides entirely is left out and
// everything else is drawn: a hidden draw shows as one draw call fewer. A large one such a sprite
// hides in good part is drawn in the pieces around it, a draw call each.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_render_device.h"
#include "util/a_log.h"

namespace {

constexpr int W = 96;
constexpr int H = 64;

// What lies below the cover.
enum class Under { Sprite, Line, Fan, Clear, IndexedQuad };

struct Case {
    const char* name;
    Under under = Under::Sprite;
    float underX = 20.0f, underY = 20.0f;  // an 8 x 8 sprite, a line or fan inside that square, or a clear of it
    float coverX = 16.0f, coverY = 16.0f;  // a 16 x 16 sprite
    bool seeThroughCover = false;          // the cover's texture is half transparent
    uint32_t coverColor = 0xFFFFFFFFu;
    bool clipCover = false;  // the cover is drawn clipped to x < 24
    float coverAngle = 0.0f;
    bool coverFirst = false;  // the cover is drawn before the draw below it
    bool hidden = false;      // one draw call fewer than drawn call by call
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// How many pixels of two pictures of one size differ.
std::size_t pixelsThatDiffer(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) differ += a[i] != b[i];
    return differ;
}

// An off-screen OpenGL device, textures of one colour and sprites of them.
template <class Base>
class GlDeviceFrame : public Base {
protected:
    void SetUp() override {
        log_setCapture(&log);
        try {
            server = std::make_unique<aGraphServer>(width, height, false, true, "tests", 101, true, false);
        } catch (uint32_t code) {
            FAIL() << "no OpenGL device: " << std::hex << code << "\n" << log;
        }
        device = server->getDevice();
        server->setClearColor(0xFF102030);
    }
    void TearDown() override {
        if (device != nullptr) {
            device->setDrawPlan(platform::RenderDevice::DrawPlan::Best);
            for (platform::Texture* t : textures) device->releaseTexture(t);
        }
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

    void sprite(const platform::Texture* t, float x, float y, uint32_t color = 0xFFFFFFFF, float angle = 0.0f) {
        platform::SpriteDraw s;
        s.srcWidth = static_cast<float>(t->width);
        s.srcHeight = static_cast<float>(t->height);
        s.centerX = s.srcWidth / 2.0f;
        s.centerY = s.srcHeight / 2.0f;
        s.angle = angle;
        s.x = x;
        s.y = y;
        s.color = color;
        device->drawSprite(t, s);
    }

    int width = W, height = H;  // the screen's
    // One frame drawn call by call, then queued: both pictures and draw-call counts.
    struct BothWays {
        std::vector<uint32_t> alone, queued;
        int aloneCalls = 0, queuedCalls = 0;
    };
    template <class Draw>
    BothWays drawBothWays(Draw draw) {
        BothWays b;
        device->setDrawEachCallAlone(true);
        b.alone = draw();
        b.aloneCalls = device->frameDrawCalls();
        device->setDrawEachCallAlone(false);
        b.queued = draw();
        b.queuedCalls = device->frameDrawCalls();
        return b;
    }

    aApplication app;
    std::string log;
    std::unique_ptr<aGraphServer> server;
    platform::RenderDevice* device = nullptr;
    std::vector<platform::Texture*> textures;
};

class GlDeviceHiddenDraws : public GlDeviceFrame<::testing::TestWithParam<Case>> {
protected:
    void SetUp() override {
        GlDeviceFrame::SetUp();
        if (device == nullptr) return;
        under = texture(8, 8, 0xFF00FF00u);
        cover = texture(16, 16, 0xFF3060A0u);
        glass = texture(16, 16, 0x803060A0u);
        top = texture(4, 4, 0xFFFFFF00u);
    }

    void drawUnder(const Case& c) {
        platform::PrimVertex v[4];
        for (platform::PrimVertex& p : v) p.color = 0xFFFF0000u;
        switch (c.under) {
            case Under::Sprite:
                sprite(under, c.underX, c.underY);
                break;
            case Under::Line:
                v[0].x = c.underX, v[0].y = c.underY + 4.0f;
                v[1].x = c.underX + 7.0f, v[1].y = c.underY + 4.0f;
                device->drawPrimitive(platform::Primitive::LineList, v, 1);
                break;
            case Under::Fan:
                v[0].x = c.underX, v[0].y = c.underY;
                v[1].x = c.underX + 8.0f, v[1].y = c.underY;
                v[2].x = c.underX + 8.0f, v[2].y = c.underY + 8.0f;
                v[3].x = c.underX, v[3].y = c.underY + 8.0f;
                device->drawPrimitive(platform::Primitive::TriangleFan, v, 2);
                break;
            case Under::IndexedQuad: {
                ASSERT_EQ(device->createQuadBuffers(), platform::QuadBufferError::None);
                platform::QuadVertex* q = device->lockQuadVertices(1);
                ASSERT_NE(q, nullptr);
                for (int k = 0; k < 4; ++k) {
                    q[k].x = c.underX + 8.0f * static_cast<float>(k % 2);
                    q[k].y = c.underY + 8.0f * static_cast<float>(k / 2);
                    q[k].u = static_cast<float>(k % 2);
                    q[k].v = static_cast<float>(k / 2);
                }
                ASSERT_TRUE(device->unlockQuadVertices());
                EXPECT_TRUE(device->drawIndexedQuads(under, 1));
                break;
            }
            case Under::Clear:
                device->setClip(static_cast<int>(c.underX), static_cast<int>(c.underY), 8, 8);
                device->clear(0xFFFF00FFu);
                device->setClip(0, 0, W, H);
                break;
        }
    }

    void drawCover(const Case& c) {
        if (c.clipCover) device->setClip(0, 0, 24, H);
        sprite(c.seeThroughCover ? glass : cover, c.coverX, c.coverY, c.coverColor, c.coverAngle);
        device->setClip(0, 0, W, H);
    }

    // Background, the case's two draws in their order, then a sprite over them all.
    std::vector<uint32_t> drawFrame(const Case& c) {
        std::vector<uint32_t> pixels(static_cast<std::size_t>(W * H));
        if (!server->beginScene()) return {};
        if (c.coverFirst) drawCover(c);
        drawUnder(c);
        if (!c.coverFirst) drawCover(c);
        sprite(top, 22.0f, 22.0f);
        server->endScene();
        EXPECT_TRUE(device->readPixels(0, 0, W, H, pixels.data()));
        return pixels;
    }

    platform::Texture* under = nullptr;
    platform::Texture* cover = nullptr;
    platform::Texture* glass = nullptr;
    platform::Texture* top = nullptr;
};

TEST_P(GlDeviceHiddenDraws, DrawsTheSamePictureAsCallByCallLeavingOutOnlyWhatIsHidden) {
    const Case& c = GetParam();
    const BothWays b = drawBothWays([&] { return drawFrame(c); });
    ASSERT_EQ(b.alone.size(), static_cast<std::size_t>(W * H));
    ASSERT_EQ(b.queued.size(), b.alone.size());
    EXPECT_EQ(pixelsThatDiffer(b.queued, b.alone), 0u);
    EXPECT_EQ(b.queuedCalls, b.aloneCalls - (c.hidden && c.under != Under::Clear ? 1 : 0));
}

const Case kCases[] = {
    // Hidden: one draw call fewer.
    {.name = "SpriteInside", .hidden = true},
    // Its left and bottom edges on the cover's.
    {.name = "SpriteInTheCoversCorner", .underX = 16.0f, .underY = 24.0f, .hidden = true},
    {.name = "CoverAtHalfPixels", .coverX = 15.5f, .coverY = 15.5f, .hidden = true},
    {.name = "LineInside", .under = Under::Line, .hidden = true},
    {.name = "FanInside", .under = Under::Fan, .hidden = true},
    {.name = "IndexedQuadInside", .under = Under::IndexedQuad, .hidden = true},
    {.name = "ClearInside", .under = Under::Clear, .hidden = true},
    // Drawn.
    {.name = "IndexedQuadOutByAPixel", .under = Under::IndexedQuad, .underY = 25.0f},
    {.name = "SpriteOutByAPixel", .underX = 15.0f},       // the cover begins at x 16
    {.name = "SpriteOutByAPixelBelow", .underY = 25.0f},  // the cover ends at y 32
    // Column 16's centre is left of the cover.
    {.name = "CoverAtHalfPixelsOverTheEdge", .underX = 16.0f, .coverX = 16.75f},
    {.name = "SeeThroughCover", .seeThroughCover = true},
    {.name = "CoverWithColourAlpha", .coverColor = 0xF0FFFFFFu},
    {.name = "CoverClipped", .clipCover = true},
    {.name = "ClearUnderAClippedCover", .under = Under::Clear, .clipCover = true},
    {.name = "RotatedCover", .coverAngle = 0.05f},
    {.name = "CoverDrawnBefore", .coverFirst = true},
};

INSTANTIATE_TEST_SUITE_P(Cases, GlDeviceHiddenDraws, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

class GlDeviceEachCall : public GlDeviceFrame<::testing::Test> {
protected:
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
        line[1].x = 90.0f, line[1].y = 60.0f, line[1].color = 0xFF0000FFu;
        device->drawPrimitive(platform::Primitive::LineList, line, 1);
        server->endScene();
        EXPECT_TRUE(device->readPixels(0, 0, W, H, pixels.data()));
        return pixels;
    }

    platform::Texture* under = nullptr;
    platform::Texture* cover = nullptr;
    platform::Texture* top = nullptr;
};

TEST_F(GlDeviceEachCall, DrawsTheSamePictureWithADrawCallForEveryCall) {
    under = texture(8, 8, 0xFF00FF00u);
    cover = texture(W, H, 0xFF3060A0u);
    top = texture(8, 8, 0xFFFFFFFFu);
    struct Case {
        const char* name;
        platform::RenderDevice::DrawPlan plan;
        int drawCalls;  // the frame's, its presentation included
    };
    // Queued: the cover hides the two below it, the three tops are one run, then the line.
    // Alone: six sprites and the line, each a call of its own.
    // Plain runs: the two below (the one of no opacity drawn too) are one run, then the cover, the
    // three tops and the line.
    using Plan = platform::RenderDevice::DrawPlan;
    const Case cases[] = {{"queued", Plan::Best, 4},
                          {"each alone", Plan::EachAlone, 8},
                          {"plain runs", Plan::Runs, 5},
                          {"queued again", Plan::Best, 4}};
    std::vector<uint32_t> first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->setDrawPlan(c.plan);
        const std::vector<uint32_t> pixels = drawFrame();
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(W * H));
        EXPECT_EQ(device->frameDrawCalls(), c.drawCalls);
        if (first.empty()) {
            first = pixels;
            EXPECT_EQ(pixels[static_cast<std::size_t>(6 * W + 6)], 0xFF3060A0u);  // the cover, not the green below
            EXPECT_EQ(pixels[static_cast<std::size_t>(60 * W + 60)], 0xFF0000FFu);  // the line
            EXPECT_NE(pixels[static_cast<std::size_t>(32 * W + 12)], 0xFF3060A0u);  // a top over the cover
        } else {
            EXPECT_EQ(pixelsThatDiffer(pixels, first), 0u);
        }
    }
}

// A large background, a sprite over part of it and a small sprite over both.
struct CutCase {
    const char* name;
    float coverX = 100.0f, coverY = 80.0f;  // a window over the background's middle
    int coverW = 200, coverH = 150;
    bool seeThroughCover = false;
    bool coverFirst = false;
    bool clipBackground = false;  // the background is drawn clipped to y < 200
    int moreCalls = 0;            // queued, the frame's draw calls beyond those drawn call by call
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class GlDeviceCutDraws : public GlDeviceFrame<::testing::TestWithParam<CutCase>> {
protected:
    static constexpr int kW = 512, kH = 384;
    GlDeviceCutDraws() { width = kW, height = kH; }

    // Every pixel of the background differs from its neighbours, so a piece drawn from the wrong
    // part of it shows.
    platform::Texture* gradient(int w, int h) {
        platform::Texture* t = device->createTexture(w, h, platform::FORMAT_A8R8G8B8);
        EXPECT_NE(t, nullptr);
        if (t == nullptr) return nullptr;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                reinterpret_cast<uint32_t*>(t->row(y))[x] =
                    0xFF000000u | static_cast<uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF));
            }
        }
        EXPECT_TRUE(device->uploadTexture(t, 0, 0, w, h));
        textures.push_back(t);
        return t;
    }

    std::vector<uint32_t> drawFrame(const CutCase& c, platform::Texture* background, platform::Texture* cover) {
        std::vector<uint32_t> pixels(static_cast<std::size_t>(kW * kH));
        if (!server->beginScene()) return {};
        if (c.coverFirst) sprite(cover, c.coverX, c.coverY);
        if (c.clipBackground) device->setClip(0, 0, kW, 200);
        sprite(background, 20.5f, 10.0f);  // linear filtering between texels
        device->setClip(0, 0, kW, kH);
        if (!c.coverFirst) sprite(cover, c.coverX, c.coverY);
        sprite(top, 150.0f, 100.0f, 0x80FFFFFFu);
        server->endScene();
        EXPECT_TRUE(device->readPixels(0, 0, kW, kH, pixels.data()));
        return pixels;
    }

    platform::Texture* top = nullptr;
};

TEST_P(GlDeviceCutDraws, DrawsTheSamePictureAsCallByCallWithTheCoveredPartLeftOut) {
    const CutCase& c = GetParam();
    platform::Texture* background = gradient(440, 340);
    platform::Texture* cover = c.seeThroughCover ? texture(c.coverW, c.coverH, 0x80A06030u)
                                                 : texture(c.coverW, c.coverH, 0xFFA06030u);
    top = texture(64, 64, 0xFFFFFFFFu);
    const BothWays b = drawBothWays([&] { return drawFrame(c, background, cover); });
    ASSERT_EQ(b.alone.size(), static_cast<std::size_t>(kW * kH));
    ASSERT_EQ(b.queued.size(), b.alone.size());
    EXPECT_EQ(pixelsThatDiffer(b.queued, b.alone), 0u);
    EXPECT_EQ(b.queuedCalls, b.aloneCalls + c.moreCalls);
}

const CutCase kCutCases[] = {
    // Above, below, left and right of the window: three calls more.
    {.name = "WindowInTheMiddle", .moreCalls = 3},
    {.name = "WindowAtHalfPixels", .coverX = 100.5f, .coverY = 80.5f, .moreCalls = 3},
    // Only what lies below or left of the band: as many calls.
    {.name = "BandAcrossTheTop", .coverX = 0.0f, .coverY = 0.0f, .coverW = 512, .coverH = 100},
    {.name = "BandOverTheRightEdge", .coverX = 300.0f, .coverY = 0.0f, .coverW = 212, .coverH = 384},
    // The clip ends inside the window: nothing below it.
    {.name = "WindowOverTheClipsEdge", .coverY = 120.0f, .coverW = 300, .clipBackground = true, .moreCalls = 2},
    {.name = "TooSmallToPayForThePieces", .coverW = 120, .coverH = 120},
    {.name = "SeeThroughWindow", .seeThroughCover = true},
    // The background hides the window below it.
    {.name = "WindowDrawnBefore", .coverFirst = true, .moreCalls = -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, GlDeviceCutDraws, ::testing::ValuesIn(kCutCases),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// Half see-through cards of one texture with a letter of another on each, as a board of letter
// cards draws them: a card or letter joins the run of the last one of its texture and state when no
// draw between them overlaps it, so a board of cards apart takes two draw calls. Pictures as drawn
// call by call (the halves blend, so a draw moved under another shows).
struct GatherCase {
    const char* name;
    float step = 20.0f;           // from one card to the next, to the right
    bool additiveLetter = false;  // the second letter is drawn additive
    bool clipSecond = false;      // the second card and letter are drawn under a clip of their own
    bool lineBetween = false;     // after the first pair, a line across every card
    int drawCalls = 0;            // queued, the presentation included
};

void PrintTo(const GatherCase& c, std::ostream* os) {
    *os << c.name;
}

class GlDeviceGatheredRuns : public GlDeviceFrame<::testing::TestWithParam<GatherCase>> {};

TEST_P(GlDeviceGatheredRuns, JoinsRunsAcrossDrawsTheyDoNotOverlap) {
    const GatherCase& c = GetParam();
    platform::Texture* card = texture(16, 16, 0x80A06030u);
    platform::Texture* letter = texture(8, 8, 0x8020C0F0u);
    constexpr int kCards = 3;
    const BothWays b = drawBothWays([&] {
        std::vector<uint32_t> pixels(static_cast<std::size_t>(W * H));
        if (!server->beginScene()) return std::vector<uint32_t>{};
        for (int i = 0; i < kCards; ++i) {
            const float x = 4.0f + c.step * static_cast<float>(i);
            if (i == 1 && c.clipSecond) device->setClip(0, 0, W, H - 1);
            sprite(card, x, 8.0f);
            if (i == 1 && c.additiveLetter) device->setBlend(1);
            sprite(letter, x + 4.0f, 12.0f);
            device->setBlend(0);
            device->setClip(0, 0, W, H);
            if (i == 0 && c.lineBetween) {
                platform::PrimVertex line[2];
                line[0].x = 0.0f, line[0].y = 16.0f, line[0].color = 0xFF0000FFu;
                line[1].x = static_cast<float>(W), line[1].y = 16.0f, line[1].color = 0xFF0000FFu;
                device->drawPrimitive(platform::Primitive::LineList, line, 1);
            }
        }
        server->endScene();
        EXPECT_TRUE(device->readPixels(0, 0, W, H, pixels.data()));
        return pixels;
    });
    ASSERT_EQ(b.queued.size(), static_cast<std::size_t>(W * H));
    EXPECT_EQ(pixelsThatDiffer(b.queued, b.alone), 0u);
    EXPECT_EQ(b.aloneCalls, 2 * kCards + (c.lineBetween ? 1 : 0) + 1);
    EXPECT_EQ(b.queuedCalls, c.drawCalls);
}

const GatherCase kGatherCases[] = {
    // Apart: the cards one run, the letters another.
    {.name = "CardsApart", .drawCalls = 3},
    // Each card covers the letter before it: nothing moves.
    {.name = "EachCardOverTheLetterBefore", .step = 6.0f, .drawCalls = 7},
    // The additive letter is a run of its own, after the cards' run; the third letter joins the
    // first's.
    {.name = "AnAdditiveLetter", .additiveLetter = true, .drawCalls = 4},
    // Under another clip the second pair makes a card run and a letter run of its own; the third
    // pair joins the first's.
    {.name = "AnotherClip", .clipSecond = true, .drawCalls = 5},
    // The line crosses the later cards: they stay after it, and so do their letters.
    {.name = "ALineAcrossTheLaterCards", .lineBetween = true, .drawCalls = 6},
};

INSTANTIATE_TEST_SUITE_P(Cases, GlDeviceGatheredRuns, ::testing::ValuesIn(kGatherCases),
                         [](const ::testing::TestParamInfo<GatherCase>& info) { return std::string(info.param.name); });

// The frame's clear and a sprite across the middle, under two opaque halves of the screen: left out
// when the halves meet (a draw call fewer), seen in the column between them when they do not.
TEST_F(GlDeviceEachCall, DrawsAreLeftOutOnlyWhereTheSpritesAfterThemCoverThemTogether) {
    platform::Texture* half = texture(W / 2, H, 0xFF3060A0u);
    platform::Texture* white = texture(W, H, 0xFFFFFFFFu);
    platform::Texture* middle = texture(16, 16, 0xFF00FF00u);
    for (const float gap : {0.0f, 1.0f}) {
        SCOPED_TRACE(gap);
        const BothWays b = drawBothWays([&] {
            std::vector<uint32_t> pixels(static_cast<std::size_t>(W * H));
            // A white frame first: a clear left out wrongly would leave white in the gap.
            if (!server->beginScene()) return std::vector<uint32_t>{};
            sprite(white, 0.0f, 0.0f);
            server->endScene();
            if (!server->beginScene()) return std::vector<uint32_t>{};
            sprite(middle, static_cast<float>(W / 2 - 8), 4.0f);
            sprite(half, 0.0f, 0.0f);
            sprite(half, static_cast<float>(W / 2) + gap, 0.0f);
            server->endScene();
            EXPECT_TRUE(device->readPixels(0, 0, W, H, pixels.data()));
            return pixels;
        });
        ASSERT_EQ(b.queued.size(), static_cast<std::size_t>(W * H));
        EXPECT_EQ(pixelsThatDiffer(b.queued, b.alone), 0u);
        EXPECT_EQ(b.queued[static_cast<std::size_t>(8 * W + W / 2)], gap > 0.0f ? 0xFF00FF00u : 0xFF3060A0u);
        EXPECT_EQ(b.queued[static_cast<std::size_t>(30 * W + W / 2)], gap > 0.0f ? 0xFF102030u : 0xFF3060A0u);
        // Queued, the two halves are one run: a call fewer, and one more when the middle is left out.
        EXPECT_EQ(b.queuedCalls, b.aloneCalls - 1 - (gap > 0.0f ? 0 : 1));
    }
}

}  // namespace
