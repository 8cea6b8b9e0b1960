// Particle, video and text objects.
#include <cstdio>

#include "gfx/a_font.h"
#include "gfx/a_particle.h"
#include "gui_static_text.h"
#include "items/objects/CSpyObjParticles.h"
#include "items/objects/CSpyObjStrLine.h"
#include "items/objects/CSpyObjText.h"
#include "items/objects/CSpyObjVideo.h"
#include "objects_fixture.h"
#include "theora_fixture.h"
#include "util/a_random.h"
#include "video/a_theora_video.h"

using namespace objtest;

namespace {

// A burst that is over long before five seconds, and a steady cloud around its emitter.
const char* const kBurst = "fps 50\nemitter_life 0\nemit_per_sec 5\nparticle_life 1 1\n";
const char* const kCloud =
    "fps 50\nemit_per_sec 40\nparticle_life 3 4\nvelocity 5 10\nemitter_type 1\nemitter_size 20 10\nsize 1 2 0.5\n";

// Where a recorded draw landed; every field stays 0 when the line carries no place.
struct Drawn {
    float x = 0, y = 0, w = 0, h = 0;
};
// The place of a "draw" line of the recorder.
Drawn parse(const std::string& line) {
    // The recorder writes a draw's place as " at X,Y WxH". The scan starts at that text, so a line
    // with no " at ", or one whose fields do not parse, leaves the rest of the fields at 0. For
    // example, " at 100,100 200x20" gives x 100, y 100, w 200, h 20.
    Drawn d;
    const std::size_t at = line.find(" at ");
    if (at != std::string::npos) std::sscanf(line.c_str() + at, " at %g,%g %gx%g", &d.x, &d.y, &d.w, &d.h);
    return d;
}

}  // namespace

// The manager keeps the objects in the order of their sections, so index 2 is the second "cloud"
// section, the one with AlphaClick = 255. The test expects that object to hit nowhere. The cloud
// hits exactly its system's bounds, and the burst has no size and no hit.
TEST_F(ObjectsTest, ParticleObjectsHitTheirBoundsOnly) {
    addParticles("burst", kBurst);
    addParticles("cloud", kCloud);
    CSpyObjManager& m = make(
        "[burst]\nClass = particles\nX = 100\nY = 100\n"
        "[cloud]\nClass = particles\nX = 300\nY = 300\n"
        "[cloud]\nClass = particles\nX = 300\nY = 300\nAlphaClick = 255\n");
    // Sizes, bounds and playing are only settled by Reset, so every check below comes after it.
    for (const auto& o : m.GetObjects()) o->Reset();
    CSpyObject* burst = m.GetObjects()[0].get();
    CSpyObject* cloud = m.GetObjects()[1].get();
    CSpyObject* never = m.GetObjects()[2].get();
    EXPECT_EQ(burst->GetWidth(), 0.0f);
    EXPECT_EQ(burst->GetHeight(), 0.0f);
    EXPECT_FALSE(burst->IsPlaying());
    const aRect b = static_cast<CSpyObjParticles*>(cloud)->GetSystem()->GetBounds();
    ASSERT_GT(b.width, 0);
    EXPECT_EQ(cloud->GetWidth(), b.width);
    EXPECT_TRUE(cloud->IsPlaying());
    // Steps of 3 from 80 to 419 cross both emitters, at 100 and at 300. The inside test is
    // half-open: a point on the right or bottom edge of the bounds counts as outside.
    for (int y = 80; y < 420; y += 3) {
        for (int x = 80; x < 420; x += 3) {
            EXPECT_FALSE(burst->HitTest(x, y));
            EXPECT_FALSE(never->HitTest(x, y));
            const bool inside = x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
            EXPECT_EQ(cloud->HitTest(x, y), inside) << x << "," << y;
        }
    }
    // Never turned, never an icon.
    cloud->SetAngle(1.0f);
    cloud->SetIconMode(true);
    EXPECT_EQ(cloud->GetAngle(), 0.0f);
    EXPECT_FALSE(cloud->IsIconMode());
}

// A reset must equal a fresh copy of the prototype that has been moved to the object's place,
// emptied, fired there and run for five seconds.
TEST_F(ObjectsTest, ParticleResetIsFiveSecondsOfThePrototype) {
    addParticles("cloud", kCloud);
    CSpyObjManager& m = make("[cloud]\nClass = particles\nX = 300\nY = 200\n");
    auto* obj = static_cast<CSpyObjParticles*>(m.GetObject("cloud"));
    ASSERT_NE(obj->GetPrototype(), nullptr);
    // Disturb the object's system first: the reset starts from the prototype again.
    obj->Reset();
    // The zoom of 3 and the one-second step disturb the system. The size check further down shows
    // that the reset drops the zoom again.
    obj->SetZoom({3.0f, 3.0f}, false);
    obj->FrameMove(1.0f);
    // The same seed before the object's reset and before the reference run makes both draw the
    // same random values. If the reset drew its random values in any other order, the particle
    // positions would differ.
    a_srand(7);
    obj->Reset();
    a_srand(7);
    aParticleSystem ref(*obj->GetPrototype());
    ref.MoveTo({300.0f, 200.0f});
    ref.KillAll();
    ref.SetBoundsWanted(true);
    ref.FireAt({300.0f, 200.0f});
    ref.Update(5.0f);
    const aParticleSystem& sys = *obj->GetSystem();
    ASSERT_GT(ref.GetLiveCount(), 0u);
    EXPECT_EQ(sys.GetLiveCount(), ref.GetLiveCount());
    EXPECT_EQ(sys.GetBounds(), ref.GetBounds());
    EXPECT_EQ(sys.GetClock(), ref.GetClock());
    EXPECT_EQ(sys.GetSettings().size[0], obj->GetPrototype()->GetSettings().size[0]);
    // The walk stops at the end of the shorter list; the live counts have already been compared
    // above.
    for (const aParticle *p = sys.GetFirstParticle(), *q = ref.GetFirstParticle(); p != nullptr && q != nullptr;
         p = p->next, q = q->next) {
        EXPECT_EQ(p->position.x, q->position.x);
        EXPECT_EQ(p->position.y, q->position.y);
        EXPECT_EQ(p->size, q->size);
        EXPECT_EQ(p->life, q->life);
    }
    EXPECT_FALSE(obj->IsPaused());
}

// The zoom scales from the settings held after the reset, not from the current ones. Two passes
// with the same factor therefore give the same result: for example, an emitter width of 20 reads
// 40 after either pass, never 80 after the second. Velocity is not scaled at all.
TEST_F(ObjectsTest, ParticleZoomScalesOnce) {
    addParticles("cloud", kCloud);
    CSpyObjManager& m = make("[cloud]\nClass = particles\nX = 300\nY = 200\n");
    auto* obj = static_cast<CSpyObjParticles*>(m.GetObject("cloud"));
    obj->Reset();
    const aParticleSystem& sys = *obj->GetSystem();
    const aParticleSettings before = sys.GetSettings();
    // These are captured right after the reset and compared by index. This relies on the same
    // particles coming back in the same order, which holds because nothing moves the system
    // between passes.
    std::vector<std::pair<float, float>> particles;  // size, life
    for (const aParticle* p = sys.GetFirstParticle(); p != nullptr; p = p->next) particles.emplace_back(p->size, p->life);
    ASSERT_FALSE(particles.empty());
    for (int pass = 0; pass < 2; ++pass) {
        obj->SetZoom({2.0f, 2.0f}, false);
        const aParticleSettings& s = sys.GetSettings();
        EXPECT_EQ(s.emitterSize[0], before.emitterSize[0] * 2.0f);
        EXPECT_EQ(s.emitterSize[1], before.emitterSize[1] * 2.0f);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(s.size[i], before.size[i] * 2.0f);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(s.particleLife[i], before.particleLife[i] * 2.0f);
        EXPECT_EQ(s.velocity[0], before.velocity[0]);
        std::size_t i = 0;
        for (const aParticle* p = sys.GetFirstParticle(); p != nullptr; p = p->next, ++i) {
            EXPECT_EQ(p->size, particles[i].first * 2.0f);
            EXPECT_EQ(p->life, particles[i].second * 2.0f);
        }
    }
}

TEST_F(ObjectsTest, PausedMediaFreezeWhileDrawing) {
    addPicture("dot", box(4, 4, 0, 0, 4, 4));
    addParticles("cloud", std::string(kCloud) + "texture dot\n");
    theora_fixture::Format format;
    // The three flat frames are written into the room's video folder, and the disk cache is
    // forgotten so that the loader sees the new file.
    const auto clip = theora_fixture::flatColours(format, {{80, 128, 128}, {120, 128, 128}, {160, 128, 128}});
    writeBytes(root + "_Locations/Rooms/hall/Video/intro.ogv", clip.ogg);
    file_forgetDiskCache();
    CSpyObjManager& m = make("[cloud]\nClass = particles\nX = 300\nY = 200\n[intro]\nClass = video\nX = 10\nY = 20\n");
    auto* cloud = static_cast<CSpyObjParticles*>(m.GetObject("cloud"));
    auto* video = static_cast<CSpyObjVideo*>(m.GetObject("intro"));
    cloud->Reset();
    video->Reset();
    ASSERT_TRUE(video->IsPlaying()) << log;
    EXPECT_EQ(video->GetWidth(), 32.0f);
    // Three frames at 10 per second: two seconds loop through them.
    for (int i = 0; i < 20; ++i) video->FrameMove(0.1f);
    EXPECT_TRUE(video->IsPlaying());
    // More than three frames decoded means the clip has looped past its end.
    EXPECT_GT(video->GetPlayer()->GetFramesDecoded(), 3);

    cloud->SetPaused(true);
    video->SetPaused(true);
    const float clock = cloud->GetSystem()->GetClock();
    const int frames = video->GetPlayer()->GetFramesDecoded();
    // Only the five paused frames are counted from here.
    rec->calls.clear();
    graphics->beginScene();
    // While paused, FrameMove leaves the particle clock and the decoded frame count as they were,
    // yet every Render still draws. Five frames give five "quads" lines and five draws.
    for (int i = 0; i < 5; ++i) {
        cloud->FrameMove(0.1f);
        video->FrameMove(0.1f);
        cloud->Render();
        video->Render();
    }
    graphics->endScene();
    EXPECT_EQ(cloud->GetSystem()->GetClock(), clock);
    EXPECT_EQ(video->GetPlayer()->GetFramesDecoded(), frames);
    EXPECT_EQ(rec->lines({"quads"}).size(), 5u);
    EXPECT_EQ(draws().size(), 5u);
    // A copy gets a player of its own, not yet open.
    CSpyObject* copy = m.CloneObject("intro", "intro2", nullptr, nullptr);
    EXPECT_FALSE(copy->IsPlaying());
    EXPECT_NE(static_cast<CSpyObjVideo*>(copy)->GetPlayer(), video->GetPlayer());
}

// Every text test has the "digits" font and the picture "pic". The log is emptied so that messages
// from set-up do not count in later log checks.
class TextsTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        addFont();
        addPicture("pic", box(8, 8, 2, 2, 6, 6));
        log.clear();
    }
    // These tests count one such draw per character drawn, for example three for "123".
    std::vector<std::string> glyphs() const { return rec->lines({"draw 80x8"}); }
    // The calls are cleared first, so the recorder holds only this object's background draw and
    // its text draws.
    void drawText(CSpyObject* o) {
        rec->calls.clear();
        graphics->beginScene();
        o->Render();
        o->RenderText();
        graphics->endScene();
    }
};

// With colour 0 only the three glyphs are drawn. With colour 80000000 a background comes first: a
// 1x1 picture drawn in that colour and stretched to the 200x20 box, making four draws in all.
TEST_F(TextsTest, LineBackgroundsAndFontScale) {
    CSpyObjManager& m = make(
        "[plain]\nClass = strline\nX = 100\nY = 100\nWidth = 200\nHeight = 20\nFont = digits\nColor = 0\n"
        "[boxed]\nClass = strline\nX = 100\nY = 100\nWidth = 200\nHeight = 20\nFont = digits\nColor = 80000000\n");
    for (const auto& o : m.GetObjects()) {
        o->Reset();
        o->SetText(u"123");
    }
    drawText(m.GetObject("plain"));
    EXPECT_EQ(glyphs().size(), 3u);
    EXPECT_EQ(draws().size(), 3u);
    auto* font = static_cast<CSpyObjStrLine*>(m.GetObject("plain"))->GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->getSize(), 2.0f * 0.5555555f);

    drawText(m.GetObject("boxed"));
    const auto all = draws();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_NE(all[0].find("draw 1x1"), std::string::npos) << all[0];
    EXPECT_NE(all[0].find(" 80000000 "), std::string::npos) << all[0];
    const Drawn fill = parse(all[0]);
    EXPECT_EQ(fill.w, 200.0f);
    EXPECT_EQ(fill.h, 20.0f);
}

// Right alignment puts the last glyph's right edge at X + Width - HorzBorders, here 100 + 200 - 10
// = 290.
TEST_F(TextsTest, LineAlignmentAndTooBigWarning) {
    CSpyObjManager& m = make(
        "[r]\nClass = strline\nX = 100\nY = 100\nWidth = 200\nHeight = 20\nFont = digits\nColor = 0\n"
        "HorzFormat = right\nHorzBorders = 10\n"
        "[small]\nClass = strline\nX = 0\nY = 0\nWidth = 10\nHeight = 20\nFont = digits\nColor = 0\n");
    CSpyObject* r = m.GetObject("r");
    r->Reset();
    r->SetText(u"1");
    drawText(r);
    ASSERT_EQ(glyphs().size(), 1u);
    const Drawn g = parse(glyphs()[0]);
    EXPECT_NEAR(g.x + g.w, 290.0f, 0.01f) << glyphs()[0];

    // A 10-pixel-wide line is too narrow for these texts.
    CSpyObject* small = m.GetObject("small");
    small->Reset();
    log.clear();
    small->SetText(u"123");
    // The warning is logged on every SetText that is too big, not just once per object, and the
    // text is still drawn whole: four glyphs for "1234".
    EXPECT_EQ(countLogged("CSpyObjStrLine::SetText(). Warning, set text for object 'small' is too big!"), 1);
    small->SetText(u"1234");
    EXPECT_EQ(countLogged("is too big!"), 2);
    drawText(small);
    EXPECT_EQ(glyphs().size(), 4u);
}

TEST_F(TextsTest, TextObjectDefaultsZoomAndHitTest) {
    CSpyObjManager& m = make(
        "[note]\nClass = text\nX = 200\nY = 100\nWidth = 100\nHeight = 40\nFont = digits\n"
        "[boxed]\nClass = text\nX = 0\nY = 0\nWidth = 50\nHeight = 50\nFont = digits\nImage = pic\n"
        "[odd]\nClass = text\nX = 0\nY = 0\nWidth = 50\nHeight = 50\nFont = digits\nFontSize = 1e\nLineSpacing = nan\n");
    for (const auto& o : m.GetObjects()) o->Reset();
    auto* note = static_cast<CSpyObjText*>(m.GetObject("note"));
    GUI::StaticText* w = note->GetWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetHorzFormatting(), 1);
    EXPECT_EQ(w->GetVertFormatting(), 3);
    EXPECT_TRUE(w->GetWordWrap());
    EXPECT_NE(note->GetFont(), nullptr);

    // Zooming with centring keeps the middle of the box fixed at (250, 120). The 100x40 box
    // becomes 200x80, so its corner moves to 250 - 100 = 150 and 120 - 40 = 80, and the widget
    // follows it.
    note->SetZoom({2.0f, 2.0f}, true);
    EXPECT_EQ(note->GetWidth(), 200.0f);
    EXPECT_EQ(note->GetHeight(), 80.0f);
    EXPECT_EQ(note->GetPos().x, 150.0f);
    EXPECT_EQ(note->GetPos().y, 80.0f);
    EXPECT_FLOAT_EQ(w->GetFontSize(true), 4.0f * 0.5555555f);
    EXPECT_EQ(w->GetWidth(), 200);
    EXPECT_EQ(w->GetX(), 150);
    EXPECT_EQ(w->GetY(), 80);
    // Without an icon the box stays in icon mode.
    note->SetIconMode(true);
    EXPECT_EQ(note->GetWidth(), 200.0f);

    // The hits follow where the picture is drawn, not the whole 50x50 box: (3,3) hits, while (0,0)
    // and (30,30) do not.
    CSpyObject* boxed = m.GetObject("boxed");
    EXPECT_EQ(boxed->GetWidth(), 50.0f);
    EXPECT_TRUE(boxed->HitTest(3, 3));
    EXPECT_FALSE(boxed->HitTest(0, 0));
    EXPECT_FALSE(boxed->HitTest(30, 30));

    // Each unusable value is told in a single line, and the default is kept.
    auto* odd = static_cast<CSpyObjText*>(m.GetObject("odd"));
    EXPECT_EQ(odd->GetFontSize(), 1.0f);
    EXPECT_TRUE(logged("[odd]: FontSize '1e' is no number above 0 and at most 100: kept its default 1.")) << log;
    EXPECT_TRUE(logged("[odd]: LineSpacing 'nan' is no number in [-65535, 65535]: kept its default 0.")) << log;

    // The four digits give four glyph draws, and the space draws none.
    note->SetText(u"12 34");
    EXPECT_EQ(note->GetText(), u"12 34");
    rec->calls.clear();
    graphics->beginScene();
    note->RenderText();
    graphics->endScene();
    EXPECT_EQ(glyphs().size(), 4u);
}

// Rooms give a text item's object its colour and ask its font without knowing its kind: both text
// kinds answer through the scene object, other kinds have neither.
TEST_F(TextsTest, TextColourAndFontThroughAnyObject) {
    CSpyObjManager& m = make(
        "[line]\nClass = strline\nX = 0\nY = 0\nWidth = 100\nHeight = 20\nFont = digits\n"
        "[note]\nClass = text\nX = 0\nY = 0\nWidth = 100\nHeight = 40\nFont = digits\n"
        "[img]\nClass = image\nX = 0\nY = 0\nImage = pic\n");
    // Only the two text kinds keep a colour and a font. The image object answers with colour 0 and
    // no font, whatever colour it was given.
    for (const char* name : {"line", "note", "img"}) {
        SCOPED_TRACE(name);
        CSpyObject& o = *m.GetObject(name);
        o.Reset();
        o.SetTextColor(0x80123456u);
        const bool text = std::string(name) != "img";
        EXPECT_EQ(o.GetTextColor(), text ? 0x80123456u : 0u);
        EXPECT_EQ(o.GetFont() != nullptr, text);
    }
}
