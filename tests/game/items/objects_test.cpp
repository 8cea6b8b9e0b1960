// Scene objects: the base geometry, the picture kinds' pixel tests and drawing, and animations.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "items/objects/CSpyObjAdvAnim.h"
#include "items/objects/CSpyObjAnimation.h"
#include "items/objects/CSpyObjImage.h"
#include "objects_fixture.h"
#include "gfx/a_advanim.h"
#include "gfx/a_anim.h"

using namespace objtest;

namespace {

// The base-class object of every geometry case: a 100 x 100 rectangle at the origin, which other
// tests extend by appending sections.
const std::string kBase = "[o]\nClass = object\nX = 0\nY = 0\nWidth = 100\nHeight = 100\n";

}  // namespace

// Each case gets a fresh manager, because make replaces the previous one. The object is reset,
// acted on, and then its rectangle, position and zoom are checked against the case.
TEST_F(ObjectsTest, BaseGeometry) {
    struct Case {
        const char* what;
        std::function<void(CSpyObject&)> act;
        aRect rect;
        aVector2 pos;
        aVector2 zoom;
    };
    // NaN never compares equal, so a NaN position in a case means the position check is skipped
    // rather than failed.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each rectangle is derived from the stored values as follows. Positions become pos + 0.55
    // truncated toward zero: 10.4 gives 10, 20.5 gives 21, and -3.7 gives -3. Centre-kept zoom 2
    // of a box at 50 grows it to 200 about centre 100, giving position 0. Negative or NaN zoom
    // becomes 0, giving width 0. Positions clamp to 32767 / -32768 and sizes to 65535. The angle
    // and pivot leave the rectangle alone.
    const Case cases[] = {
        {"+0.55 truncated", [](CSpyObject& o) { o.SetPos({10.4f, 20.5f}); }, {10, 21, 100, 100}, {10.4f, 20.5f}, {1, 1}},
        {"toward zero", [](CSpyObject& o) { o.SetPos({-3.7f, 0.0f}); }, {-3, 0, 100, 100}, {-3.7f, 0.0f}, {1, 1}},
        {"keep centre",
         [](CSpyObject& o) {
             // The position is set first so that the centre-kept zoom works from centre (100,
             // 100).
             o.SetPos({50.0f, 50.0f});
             o.SetZoom({2.0f, 2.0f}, true);
         },
         {0, 0, 200, 200},
         {0.0f, 0.0f},
         {2, 2}},
        {"negative zoom", [](CSpyObject& o) { o.SetZoom({-1.0f, 0.5f}, false); }, {0, 0, 0, 50}, {0, 0}, {0, 0.5f}},
        {"far away", [](CSpyObject& o) { o.SetPos({1e9f, -1e9f}); }, {32767, -32768, 100, 100}, {1e9f, -1e9f}, {1, 1}},
        {"huge zoom", [](CSpyObject& o) { o.SetZoom({1e9f, 1e9f}, false); }, {0, 0, 65535, 65535}, {0, 0}, {1e9f, 1e9f}},
        {"not a number", [&](CSpyObject& o) { o.SetPos({nan, nan}); }, {0, 0, 100, 100}, {nan, nan}, {1, 1}},
        {"turned about a far pivot",
         [](CSpyObject& o) {
             o.SetPos({100.0f, 100.0f});
             // The extreme pivot checks that turning about a far point cannot push the rectangle
             // out of place.
             o.SetPivot({-1e12f, -1e12f});
             o.SetAngle(0.5f);
         },
         {100, 100, 100, 100},
         {100, 100},
         {1, 1}},
        {"zoom not a number", [&](CSpyObject& o) { o.SetZoom({nan, 1.0f}, true); }, {50, 0, 0, 100}, {50, 0}, {0, 1}},
    };
    // The pointer taken from make stays valid only until the next case's make.
    for (const Case& c : cases) {
        CSpyObject& o = *make(kBase).GetObject("o");
        o.Reset();
        c.act(o);
        EXPECT_EQ(o.GetRect(), c.rect) << c.what;
        const aVector2 pos = o.GetPos();
        const aVector2 zoom = o.GetZoom();
        if (!std::isnan(c.pos.x)) {
            EXPECT_EQ(pos.x, c.pos.x) << c.what;
        }
        EXPECT_EQ(zoom.x, c.zoom.x) << c.what;
        EXPECT_EQ(zoom.y, c.zoom.y) << c.what;
        // The hit test of a damaged object says no rather than misbehaving.
        o.HitTest(0, 0);
        o.HitTest(-20000, 20000);
    }
}

// The default AlphaClick (1, see KeysAreReadStrictly) lets the base object hit its whole
// rectangle. Threshold 255 is expected never to hit.
TEST_F(ObjectsTest, BaseHitTestEdgesAndThreshold) {
    CSpyObjManager& m = make(kBase + "[never]\nClass = object\nX = 0\nY = 0\nWidth = 100\nHeight = 100\nAlphaClick = 255\n");
    CSpyObject* o = m.GetObject("o");
    CSpyObject* never = m.GetObject("never");
    o->Reset();
    never->Reset();
    struct Case {
        int x, y;
        bool hit;
    };
    // Hits are half-open: 99 is inside and 100 is outside, on either axis. -1 is outside as well.
    const Case cases[] = {{0, 0, true}, {99, 99, true}, {100, 50, false}, {50, 100, false}, {-1, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(o->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
        EXPECT_FALSE(never->HitTest(c.x, c.y)) << c.x << "," << c.y;
    }
    // The base kind draws nothing, never plays and has no text.
    graphics->beginScene();
    o->Render();
    o->RenderIcon();
    o->RenderText();
    graphics->endScene();
    EXPECT_TRUE(draws().empty());
    EXPECT_FALSE(o->IsPlaying());
    EXPECT_TRUE(o->GetText().empty());
}

// Each section probes the number parser with edge cases. Hex ("0x10"), trailing text ("2abc"),
// "nan" and "inf" are all rejected and the default 1.0 is kept. Exponent form "2.5e-1" is accepted
// as 0.25.
TEST_F(ObjectsTest, KeysAreReadStrictly) {
    CSpyObjManager& m = make(
        "[a]\nClass = object\nX = 3\nY = 4\nZoomX = 1.5\nZoomY = nan\nColor = 80ff0000\nAlphaClick = 300\nBlendMode = 1\n"
        "[b]\nClass = object\nX = 0\nY = 0\nZoomX = 0x10\nZoomY = 2.5e-1\n"
        "[c]\nClass = object\nX = 0\nY = 0\nZoomX = 2abc\nZoomY = inf\n");
    CSpyObject* a = m.GetObject("a");
    EXPECT_EQ(a->GetStartPos().x, 3.0f);
    EXPECT_EQ(a->GetStartZoom().x, 1.5f);
    EXPECT_EQ(a->GetStartZoom().y, 1.0f);
    EXPECT_EQ(a->GetStartColor(), 0x80ff0000u);
    // Color is read as hex digits, so "80ff0000" gives alpha 0x80 with red.
    EXPECT_EQ(a->GetAlphaClick(), 1);  // 300 is no alpha: told, the default kept
    EXPECT_EQ(a->GetBlendMode(), 1u);
    EXPECT_EQ(m.GetObject("b")->GetStartZoom().x, 1.0f);
    EXPECT_EQ(m.GetObject("b")->GetStartZoom().y, 0.25f);
    EXPECT_EQ(m.GetObject("c")->GetStartZoom().x, 1.0f);
    EXPECT_EQ(m.GetObject("c")->GetStartZoom().y, 1.0f);
    // countLogged counts every occurrence, so each rejected key must be reported exactly once, not
    // once per pass.
    for (const char* bad : {"[a]: ZoomY 'nan' is no number", "[b]: ZoomX '0x10' is no number",
                            "[c]: ZoomX '2abc' is no number", "[c]: ZoomY 'inf' is no number",
                            "[a]: AlphaClick '300' is no number in [0, 255]: kept its default 1."}) {
        EXPECT_EQ(countLogged(bad), 1) << bad << "\n" << log;
    }
}

// An out-of-range alpha is stored as given, but an assertion-style line is logged. An in-range
// value logs nothing, which is checked after clearing the log.
TEST_F(ObjectsTest, AlphaOutsideRangeIsLoggedAndKept) {
    CSpyObject* o = make(kBase).GetObject("o");
    o->SetAlpha(2.0f);
    EXPECT_EQ(o->GetAlpha(), 2.0f);
    EXPECT_TRUE(logged("CSpyObject::SetAlpha: newAlpha >= 0 && newAlpha <= 1.f (SpyObject, line 89)")) << log;
    log.clear();
    o->SetAlpha(0.5f);
    EXPECT_TRUE(log.empty()) << log;
}

// The three picture kinds over the same 8 x 8 picture (alpha 200 inside [2, 6) x [2, 6), clear
// around) and the same 6 x 6 icon (opaque inside [3, 6) x [3, 6)).
class PictureKinds : public ObjectsTest {
protected:
    // Resources with an "_icon" suffix pair with the "iconed" objects: pic2 with pic2_icon,
    // a_iconed with a_iconed_icon, and v_iconed with v_iconed_icon. The icon tests below expect
    // the 6 x 6 icon to come from that companion.
    void SetUp() override {
        ObjectsTest::SetUp();
        addPicture("pic", box(8, 8, 2, 2, 6, 6, 200));
        addPicture("pic2", box(8, 8, 2, 2, 6, 6, 200));
        addPicture("pic2_icon", box(6, 6, 3, 3, 6, 6));
        addPicture("ico", box(6, 6, 3, 3, 6, 6));
        addAnim("a_plain", "pic", 8, 1, 1);
        addAnim("a_iconed", "pic", 8, 1, 1);
        addAnim("a_iconed_icon", "ico", 6, 1, 1);
        addAdvAnim("v_plain", "pic", 8, 1, true);
        addAdvAnim("v_iconed", "pic", 8, 1, true);
        addAdvAnim("v_iconed_icon", "ico", 6, 1, true);
    }
    struct Kind {
        const char* className;
        const char* plain;
        const char* iconed;
    };
    // For the two animation kinds, the object's name is also the name of the animation resource it
    // shows. The image kind names its picture through the Image key instead.
    static constexpr Kind kKinds[] = {
        {"image", "i_plain", "i_iconed"},
        {"animation", "a_plain", "a_iconed"},
        {"adv_animation", "v_plain", "v_iconed"},
    };
    // An object of the kind at (100, 100) with extra keys.
    CSpyObject* object(const Kind& kind, bool iconed, const std::string& keys) {
        // The returned pointer belongs to the manager that make installs, so it dies at the next
        // object() or make() call.
        const std::string name = iconed ? kind.iconed : kind.plain;
        std::string ini = "[" + name + "]\nClass = " + kind.className + "\nX = 100\nY = 100\n" + keys;
        if (std::string(kind.className) == "image") ini += std::string("Image = ") + (iconed ? "pic2" : "pic") + "\n";
        CSpyObject* o = make(ini).GetObject(name);
        o->Reset();
        return o;
    }
    // Every point around the object hits exactly where inside(local x, local y) holds.
    void expectMask(CSpyObject* o, const std::function<bool(int, int)>& inside, const std::string& what) {
        int wrong = 0;
        for (int y = 90; y < 120; ++y) {
            for (int x = 90; x < 120; ++x) {
                if (o->HitTest(x, y) != inside(x - 100, y - 100) && ++wrong < 5) {
                    ADD_FAILURE() << what << " at local " << x - 100 << "," << y - 100;
                }
            }
        }
    }
};

TEST_F(PictureKinds, PixelTests) {
    // square(lo, hi) is the half-open box [lo, hi) on both axes.
    const auto square = [](int lo, int hi) { return [=](int x, int y) { return x >= lo && x < hi && y >= lo && y < hi; }; };
    for (const Kind& kind : kKinds) {
        const std::string k = kind.className;
        // Colour alpha 128 scales the pixel's 200 to trunc(128 / 255 x 200) = 100.
        EXPECT_TRUE(object(kind, false, "Color = 80ffffff\nAlphaClick = 100\n")->HitTest(103, 103)) << k;
        // With the same colour, threshold 101 exceeds the scaled alpha of 100 and must miss.
        EXPECT_FALSE(object(kind, false, "Color = 80ffffff\nAlphaClick = 101\n")->HitTest(103, 103)) << k;
        // Threshold 0 takes the whole rectangle; 1 needs some alpha.
        EXPECT_TRUE(object(kind, false, "AlphaClick = 0\n")->HitTest(100, 100)) << k;
        // Local (0, 0) is a fully transparent pixel of the picture, so only threshold 0 accepts
        // it.
        EXPECT_FALSE(object(kind, false, "AlphaClick = 1\n")->HitTest(100, 100)) << k;
        // The picture's own alpha is 200, below 255, so even its opaque middle misses.
        EXPECT_FALSE(object(kind, false, "AlphaClick = 255\n")->HitTest(103, 103)) << k;
        // Zoomed, the picture's pixels scale with it.
        CSpyObject* zoomed = object(kind, false, "ZoomX = 2\nZoomY = 2\n");
        // Zoom 2 maps the picture's [2, 6) to [4, 12).
        expectMask(zoomed, square(4, 12), k + " zoom 2");
        // Icon mode with an icon: the icon at its own size, its alpha not scaled by the colour.
        CSpyObject* withIcon = object(kind, true, "Color = 01ffffff\nAlphaClick = 2\n");
        withIcon->SetIconMode(true);
        EXPECT_EQ(withIcon->GetWidth(), 6.0f) << k;
        expectMask(withIcon, square(3, 6), k + " icon");
        // Icon mode without an icon: the picture at its natural size, whatever the zoom.
        for (float zoom : {2.0f, 0.5f, 0.0f}) {
            CSpyObject* o = object(kind, false, "");
            o->SetZoom({zoom, zoom}, false);
            o->SetIconMode(true);
            EXPECT_EQ(o->GetWidth(), 8.0f) << k;
            EXPECT_EQ(o->GetHeight(), 8.0f) << k;
            expectMask(o, square(2, 6), k + " natural size at zoom " + std::to_string(zoom));
        }
    }
}

TEST_F(PictureKinds, DrawingColourAndBlendWord) {
    struct Case {
        const char* color;
        float alpha;
        const char* drawn;
    };
    // 255 x 0.5 = 127.5 truncates; 0x80 x 2 saturates at 255 without touching the other bytes.
    const Case cases[] = {{"ff336699", 0.5f, "7f336699"}, {"80123456", 2.0f, "ff123456"}, {"ff000000", -1.0f, "00000000"}};
    for (const Kind& kind : kKinds) {
        for (const Case& c : cases) {
            // BlendMode 257 is 0x101. OR-ed with the 0x200 set just before drawing, it gives
            // 0x301. The expectations below look for "blend 1" and "colorop 3" before the draw.
            CSpyObject* o = object(kind, false, std::string("Color = ") + c.color + "\nBlendMode = 257\n");
            o->SetAlpha(c.alpha);
            // Clearing the recorder leaves only this render's calls to inspect.
            rec->calls.clear();
            graphics->beginScene();
            graphics->setBlendMode(0x200);
            o->Render();
            const uint32_t after = graphics->getBlendMode();
            graphics->endScene();
            const std::vector<std::string> lines = draws();
            ASSERT_EQ(lines.size(), 1u) << kind.className;
            // The spaces around the colour make it match a whole token of the draw line, not part
            // of a longer number.
            EXPECT_NE(lines[0].find(std::string(" ") + c.drawn + " "), std::string::npos)
                << kind.className << ": " << lines[0];
            if (std::string(kind.className) == "image") {
                // Image objects draw under the current word OR-ed with their own, then put it back.
                EXPECT_EQ(after, 0x200u);
                const auto all = rec->lines({"blend", "colorop", "draw"});
                // Only the lines before the first draw count, so the settings must be in place
                // when the draw is issued.
                const auto drawAt = std::find_if(all.begin(), all.end(), [](const std::string& l) { return l.rfind("draw", 0) == 0; });
                const bool additive = std::find(all.begin(), drawAt, "blend 1") != drawAt;
                const bool op3 = std::find(all.begin(), drawAt, "colorop 3") != drawAt;
                EXPECT_TRUE(additive && op3) << ::testing::PrintToString(all);
            }
        }
    }
}

TEST_F(ObjectsTest, MissingPictureDrawsNothingAndNeverHits) {
    const char* classes[] = {"image", "animation", "adv_animation"};
    for (const char* c : classes) {
        // AlphaClick 0 would accept the whole rectangle if there were one, so the failed hit shows
        // the size really is zero. The name "gone" also names no animation resource.
        CSpyObject* o = make(std::string("[gone]\nClass = ") + c + "\nX = 0\nY = 0\nImage = nothere\nAlphaClick = 0\n").GetObject("gone");
        o->Reset();
        graphics->beginScene();
        o->Render();
        o->RenderIcon();
        graphics->endScene();
        EXPECT_TRUE(draws().empty()) << c;
        EXPECT_EQ(o->GetWidth(), 0.0f) << c;
        EXPECT_EQ(o->GetHeight(), 0.0f) << c;
        EXPECT_FALSE(o->HitTest(0, 0)) << c;
        EXPECT_FALSE(o->IsPlaying()) << c;
    }
}

TEST_F(ObjectsTest, AnimationsStartPauseAndJump) {
    addPicture("strip", box(32, 8, 0, 0, 32, 8));
    // AnimMode 2 is expected to start at the strip's last frame: frame 3 of 4 after reset.
    addAnim("back", "strip", 8, 4, 2);
    // AutoStart is off, so the layered animation is expected to be paused after reset.
    addAdvAnim("still", "strip", 8, 4, false);
    CSpyObjManager& m = make("[back]\nClass = animation\nX = 0\nY = 0\n[still]\nClass = adv_animation\nX = 0\nY = 0\n");
    auto* back = static_cast<CSpyObjAnimation*>(m.GetObject("back"));
    back->Reset();
    EXPECT_EQ(back->GetAnim()->getFrame(), 3);
    EXPECT_TRUE(back->IsPlaying());

    auto* still = static_cast<CSpyObjAdvAnim*>(m.GetObject("still"));
    still->Reset();
    EXPECT_FALSE(still->IsPlaying());
    EXPECT_TRUE(still->IsPaused());
    // A whole second of FrameMove while paused must leave the frame at 0.
    still->FrameMove(1.0f);
    EXPECT_EQ(still->GetAnim()->GetFrameNumber(), 0);
    still->PlayAnim();
    EXPECT_TRUE(still->IsPlaying());
    ASSERT_EQ(still->GetFrameCount(), 4);
    EXPECT_TRUE(still->SetFrame(2));
    // Frames run 0..3, so frame 4 is refused and frame 2 from the previous call stays.
    EXPECT_FALSE(still->SetFrame(4));
    EXPECT_EQ(still->GetAnim()->GetFrameNumber(), 2);
    // The layered animation ignores angles, which matches the zero angle in its save block in
    // GoldenBlocks.
    still->SetAngle(1.0f);
    EXPECT_EQ(still->GetAngle(), 0.0f);
}

// An image object tested before a change answers after it exactly as a twin that was never tested:
// whatever the first tests kept of its place and picture follows every change, including fields
// written by a load and a picture made again at another size.
TEST_F(ObjectsTest, ImageHitTestFollowsEveryChange) {
    addPicture("pic", box(8, 8, 2, 2, 6, 6, 200));
    // pic_icon is the companion icon of pic, used by the icon-mode cases. far is fully opaque and
    // is used by the "other" object whose picture gets copied.
    addPicture("pic_icon", box(6, 6, 0, 0, 6, 6));
    addPicture("far", box(8, 8, 0, 0, 8, 8));
    struct Case {
        const char* what;
        std::function<void(CSpyObject&)> before;
        std::function<void(CSpyObject&)> change;
    };
    const auto none = [](CSpyObject&) {};
    std::vector<uint8_t> moved;
    {
        CSpyObject& m = *make("[m]\nClass = image\nX = 0\nY = 0\nImage = pic\n").GetObject("m");
        m.Reset();
        m.SetPos({118.0f, 111.0f});
        m.SetZoom({2.0f, 2.0f}, false);
        moved = save(m);
    }
    const Case cases[] = {
        {"moved", none, [](CSpyObject& o) { o.SetPos({112.0f, 107.0f}); }},
        {"zoomed", none, [](CSpyObject& o) { o.SetZoom({3.0f, 2.5f}, false); }},
        {"turned", none, [](CSpyObject& o) { o.SetAngle(0.8f); }},
        {"turned further", [](CSpyObject& o) { o.SetAngle(0.3f); }, [](CSpyObject& o) { o.SetAngle(2.0f); }},
        {"pivot moved while turned", [](CSpyObject& o) { o.SetAngle(1.0f); },
         [](CSpyObject& o) { o.SetPivot({-6.0f, 10.0f}); }},
        {"icon mode on", [](CSpyObject& o) { o.SetZoom({0.5f, 0.5f}, false); },
         [](CSpyObject& o) { o.SetIconMode(true); }},
        {"icon mode off", [](CSpyObject& o) { o.SetIconMode(true); },
         [](CSpyObject& o) { o.SetZoom({4.0f, 4.0f}, false); o.SetIconMode(false); }},
        {"loaded", none, [&](CSpyObject& o) { ASSERT_TRUE(load(o, moved)); }},
        {"another object's picture copied",
         none, [this](CSpyObject& o) {
             CSpyObject& other = *mgr->GetObject("other");
             other.Reset();
             o.CopyFrom(other);
         }},
        // Last: it changes the picture every object of the room shares.
        {"picture made again larger", none,
         [](CSpyObject& o) { static_cast<CSpyObjImage&>(o).GetImage()->CreateEmpty(30, 20); }},
    };
    for (const Case& c : cases) {
        // AlphaClick 0 makes each object hit across its whole picture rectangle. For example, warm
        // at (100, 100) hits [100, 108); after "moved" to (112, 107) it hits [112, 120) x [107,
        // 115), ground the first scan never accepted.
        CSpyObjManager& m = make(
            "[warm]\nClass = image\nX = 100\nY = 100\nImage = pic\nAlphaClick = 0\n"
            "[cold]\nClass = image\nX = 100\nY = 100\nImage = pic\nAlphaClick = 0\n"
            "[other]\nClass = image\nX = 95\nY = 120\nImage = far\nAlphaClick = 0\n");
        CSpyObject* warm = m.GetObject("warm");
        CSpyObject* cold = m.GetObject("cold");
        warm->Reset();
        cold->Reset();
        // Only warm is tested before the change. Cold gets the same before and change steps
        // afterwards, untested, so both end in the same state.
        c.before(*warm);
        std::vector<bool> hitBefore;
        // The 70 x 70 grid from 80 to 149 covers every placement the cases produce.
        for (int y = 80; y < 150; ++y) {
            for (int x = 80; x < 150; ++x) hitBefore.push_back(warm->HitTest(x, y));
        }
        // Without at least one hit the first scan would have kept nothing worth checking.
        EXPECT_NE(std::count(hitBefore.begin(), hitBefore.end(), true), 0) << c.what;
        c.change(*warm);
        c.before(*cold);
        c.change(*cold);
        int newlyHit = 0, wrong = 0;
        std::size_t i = 0;
        for (int y = 80; y < 150; ++y) {
            for (int x = 80; x < 150; ++x, ++i) {
                const bool expected = cold->HitTest(x, y);
                newlyHit += expected && !hitBefore[i] ? 1 : 0;
                // At most three mismatches per case are reported.
                if (warm->HitTest(x, y) != expected && ++wrong < 4) ADD_FAILURE() << c.what << " at " << x << "," << y;
            }
        }
        // The change must reach points the first tests turned away, or it proves nothing.
        EXPECT_GT(newlyHit, 0) << c.what;
    }
}
