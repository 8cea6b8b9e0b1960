// The brush that reveals a picture into a layer: the stroke's spacing, the alpha arithmetic and the
// layer's record loaded into layers of other sizes.
#include "Rooms/Kit/cBlockPictureRenderer.h"
#include "../helpers_fixture.h"

using namespace helpertest;

namespace {

// Remembers where each dab went instead of painting.
class DabRecorder : public cBlockPictureRenderer {
public:
    using cBlockPictureRenderer::cBlockPictureRenderer;
    void Paint(int32_t x, int32_t y, float dt) override { dabs.push_back({x, y, dt}); }
    struct Dab {
        int32_t x, y;
        float dt;
    };
    std::vector<Dab> dabs;
};

class PainterTest : public HelpersTest {
protected:
    aImage* picture(const std::string& name, const fixtures::Picture& p) {
        addPicture(name, p);
        return hub->GetImageManager()->GetImage(name.c_str(), kRoom);
    }
    // A 20 x 20 red source, a 5 x 5 brush of alpha 128 (jitter below one unit, so none).
    void setUpSmall(cBlockPictureRenderer& painter) {
        fixtures::Picture red{20, 20, std::vector<uint32_t>(400, 0xFFFF0000u)};
        sourcePicture = picture("red", red);
        brush = picture("brush", box(5, 5, 0, 0, 5, 5, 128));
        ASSERT_NE(sourcePicture, nullptr);
        ASSERT_NE(brush, nullptr);
        painter.Init(sourcePicture, brush, 0.0f, 0.0f, 7, 200, 100.0f);
        aRect layer;
        layer.Set(0, 0, 20, 20);
        painter.SetLayerRect(layer);
    }
    aImage* sourcePicture = nullptr;
    aImage* brush = nullptr;
    aVector2 roomPos{0.0f, 0.0f}, roomScale{1.0f, 1.0f};
};

}  // namespace

TEST_F(PainterTest, StrokeDabsEveryThirdOfTheJitter) {
    DabRecorder painter(&roomPos, &roomScale);
    aImage* b = picture("brush36", box(36, 36, 0, 0, 36, 36));
    painter.Init(nullptr, b, 0.0f, 0.0f, 0, 255, 1.0f);
    EXPECT_FLOAT_EQ(painter.GetJitterX(), 6.0f);
    // Held without moving: nothing. Pressed and moved: one dab of twice the time.
    frame({}, true, 0, 0);
    EXPECT_FALSE(painter.Stroke(0.1f));
    frame({}, true, 1, 0);
    frame({}, true, -1, 0);
    ASSERT_TRUE(painter.Stroke(0.1f));
    ASSERT_EQ(painter.dabs.size(), 1u);
    EXPECT_EQ(painter.dabs[0].x, 0);
    EXPECT_FLOAT_EQ(painter.dabs[0].dt, 0.2f);
    painter.dabs.clear();
    frame({}, true, 60, 0);
    ASSERT_TRUE(painter.Stroke(0.1f));
    ASSERT_EQ(painter.dabs.size(), 30u);
    for (std::size_t i = 0; i < painter.dabs.size(); ++i) {
        EXPECT_EQ(painter.dabs[i].x, static_cast<int32_t>(2 * (i + 1)));
        EXPECT_EQ(painter.dabs[i].y, 0);
        EXPECT_FLOAT_EQ(painter.dabs[i].dt, 0.1f);
    }
    EXPECT_EQ(painter.GetStrokePoint().x, 60);
    frame({}, false, 0, 0);  // released
    painter.Stroke(0.1f);
    EXPECT_EQ(painter.GetStrokePoint().x, -1);
    // In a moved and scaled room the mouse is read in room units.
    roomPos = {100.0f, 0.0f};
    roomScale = {2.0f, 2.0f};
    painter.dabs.clear();
    source.cursorX = 100;
    frame({}, true, 40, 20);
    painter.Stroke(0.1f);
    ASSERT_EQ(painter.dabs.size(), 1u);
    EXPECT_EQ(painter.dabs[0].x, 20);
    EXPECT_EQ(painter.dabs[0].y, 10);
}

TEST_F(PainterTest, AlphaGrowsUpToTheMaximumAndSumsTheGains) {
    cBlockPictureRenderer painter(&roomPos, &roomScale);
    setUpSmall(painter);
    painter.Paint(2, 3, 0.01f);  // k = 1: 128 per brush pixel
    EXPECT_EQ(painter.GetLayer().GetPixel(2, 3), 0x80FF0000u);
    EXPECT_EQ(painter.GetLayer().GetPixel(6, 7), 0x80FF0000u);
    EXPECT_EQ(painter.GetLayer().GetPixel(7, 3), 0u);
    EXPECT_EQ(painter.GetLayer().GetPixel(1, 3), 0u);
    EXPECT_FLOAT_EQ(painter.GetPaintedAmount(), 25.0f * 128.0f);
    painter.Paint(2, 3, 0.01f);  // 256 held at the maximum of 200
    EXPECT_EQ(painter.GetLayer().GetPixel(4, 5), 0xC8FF0000u);
    EXPECT_FLOAT_EQ(painter.GetPaintedAmount(), 25.0f * 200.0f);
    // Overlapping the layer's right and bottom edges: clipped, and rows below the layer end it.
    painter.Paint(17, 17, 0.005f);
    EXPECT_EQ(painter.GetLayer().GetPixel(19, 19), 0x40FF0000u);
    EXPECT_FLOAT_EQ(painter.GetPaintedAmount(), 25.0f * 200.0f + 9.0f * 64.0f);
    // A dab whose top-left lies outside the layer paints nothing.
    painter.Paint(-1, 5, 1.0f);
    painter.Paint(5, 25, 1.0f);
    EXPECT_FLOAT_EQ(painter.GetPaintedAmount(), 25.0f * 200.0f + 9.0f * 64.0f);

    rec->calls.clear();
    painter.Draw(0.5f);
    const std::vector<std::string> lines = draws();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("at 0,0 20x20 80ffffff"), std::string::npos) << lines[0];
}

TEST_F(PainterTest, LayerRecordLoadsIntoAnyLayer) {
    cBlockPictureRenderer painter(&roomPos, &roomScale);
    setUpSmall(painter);
    painter.Paint(0, 0, 0.01f);
    painter.Paint(15, 15, 0.01f);
    const std::vector<uint8_t> bytes = saved(painter);
    ASSERT_EQ(bytes.size(), 8u + 16u + 4u + 8u + 1u + 400u);

    struct Row {
        const char* what;
        int w, h;  // the layer loaded into; 0: none
    };
    const Row rows[] = {{"same", 20, 20}, {"smaller", 10, 12}, {"larger", 30, 30}, {"none", 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        cBlockPictureRenderer other(&roomPos, &roomScale);
        if (r.w > 0) {
            aRect layer;
            layer.Set(0, 0, static_cast<uint16_t>(r.w), static_cast<uint16_t>(r.h));
            other.SetLayerRect(layer);
        }
        ASSERT_TRUE(loadInto(other, bytes, refs()));
        EXPECT_FLOAT_EQ(other.GetPaintedAmount(), painter.GetPaintedAmount());
        EXPECT_EQ(other.GetMaxAlpha(), 200);
        EXPECT_EQ(other.GetValue(), 7);
        for (int y = 0; y < std::min(r.h, 20); ++y) {
            for (int x = 0; x < std::min(r.w, 20); ++x) {
                ASSERT_EQ(other.GetLayer().GetPixel(x, y) >> 24, painter.GetLayer().GetPixel(x, y) >> 24) << x << "," << y;
            }
        }
        if (r.w == 20) {
            EXPECT_EQ(saved(other), bytes);
        }
    }

    // Negative or zero saved sizes carry no alpha bytes: what follows the record stays readable.
    for (int16_t w : {int16_t(-5), int16_t(0), int16_t(4)}) {
        SCOPED_TRACE(w);
        Bytes b;
        b.u32(0xFFFFFFFFu).u32(0xFFFFFFFFu).u16(0).u16(0).u16(5).u16(5).u16(0).u16(0).u16(static_cast<uint16_t>(w)).u16(
            static_cast<uint16_t>(-3));
        b.u32(0).f32(1).f32(0).u8(255).u32(0xABCD);
        cBlockPictureRenderer other(&roomPos, &roomScale);
        aPayloadReader in(b.v.data(), b.v.size());
        other.Load(in, refs());
        EXPECT_TRUE(in.ok());
        EXPECT_EQ(in.readUInt(), 0xABCDu);
    }
    // A layer larger than the data left ends the record.
    Bytes big;
    big.u32(0).u32(0).u16(0).u16(0).u16(5).u16(5).u16(0).u16(0).u16(300).u16(300).u32(0).f32(1).f32(0).u8(255).u8(1);
    cBlockPictureRenderer other(&roomPos, &roomScale);
    EXPECT_FALSE(loadInto(other, big.v, refs()));
    EXPECT_TRUE(logged("cBlockPictureRenderer::Load(). Record cut short"));
}

// A damaged record's stroke point and brush size are held to the pictures: the point to the layer's
// rectangle, the size to the brush picture's; the stroke then goes on from there.
TEST_F(PainterTest, DamagedStrokeIsHeldToThePictures) {
    cBlockPictureRenderer painter(&roomPos, &roomScale);
    setUpSmall(painter);
    Bytes b;
    b.u32(0x7FFFFFFFu).u32(0x80000000u).u16(0).u16(0).u16(0xFFFF).u16(0xFFFF).u16(0).u16(0).u16(20).u16(20);
    b.u32(7).f32(100.0f).f32(0.0f).u8(200).bytes(std::vector<uint8_t>(400, 0));
    ASSERT_TRUE(loadInto(painter, b.v, refs()));
    EXPECT_EQ(painter.GetStrokePoint().x, 20);
    EXPECT_EQ(painter.GetStrokePoint().y, 0);
    EXPECT_FLOAT_EQ(painter.GetJitterX(), 5.0f / 6.0f);
    EXPECT_FLOAT_EQ(painter.GetJitterY(), 5.0f / 6.0f);
    source.cursorX = 0;
    source.cursorY = 0;
    frame({}, true, 4, 2);
    frame({}, true, 1, 1);
    EXPECT_TRUE(painter.Stroke(0.01f));
    EXPECT_GT(painter.GetPaintedAmount(), 0.0f);
}
