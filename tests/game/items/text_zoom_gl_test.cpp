// A text object drawn larger or smaller for one draw, as a picked item pulses, on the OpenGL device
// (off-screen) with the demo's font: its words keep the gap they have at scale 1, scaled.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "a_application.h"
#include "a_resmanager.h"
#include "gfx/a_bmp_writer.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "items/objects/CSpyObjText.h"
#include "objects_fixture.h"
#include "platform/pf_render_device.h"

using namespace objtest;

namespace {

constexpr int W = 400;
constexpr int H = 160;

// The ink of a drawn line of white text on black, column by column: where it starts, where its first
// glyph ends, the blank columns after that glyph, and where the ink ends.
struct Ink {
    int first = -1, firstGlyphEnd = -1, gap = 0, last = -1;
};

Ink measure(const std::vector<uint32_t>& pixels) {
    std::vector<bool> inked(W, false);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (((pixels[static_cast<std::size_t>(y * W + x)] >> 8) & 0xFF) > 96) inked[static_cast<std::size_t>(x)] = true;
        }
    }
    Ink ink;
    for (int x = 0; x < W; ++x) {
        if (!inked[static_cast<std::size_t>(x)]) continue;
        if (ink.first < 0) ink.first = x;
        ink.last = x;
    }
    if (ink.first < 0) return ink;
    int x = ink.first;
    while (x < W && inked[static_cast<std::size_t>(x)]) ++x;
    ink.firstGlyphEnd = x;
    while (x < W && !inked[static_cast<std::size_t>(x)]) ++x;
    ink.gap = x - ink.firstGlyphEnd;
    return ink;
}

}  // namespace

TEST(TextZoomGl, WordsKeepTheirGapAtEveryScale) {
    std::string log;
    log_setCapture(&log);
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    try {
        server = std::make_unique<aGraphServer>(W, H, false, true, "tests", 101, true, false);
    } catch (uint32_t code) {
        log_setCapture(nullptr);
        FAIL() << "no OpenGL device: " << std::hex << code << "\n" << log;
    }
    server->setClearColor(0xFF000000);
    const std::filesystem::path demo = std::filesystem::path(ZENTHA_TEST_DATA) / ".." / ".." / "demo" / "GameData";
    app.getFileServer().setAssign("gamedata", (demo.string() + "/").c_str());
    {
        CResManager hub;
        guitest::TestServer gui(hub.GetImageManager(), hub.GetSoundManager());
        gui.load("fontlist\n{\n  main gamedata:Language/English/Fonts/Main.ini\n}\n", "fonts.agui");
        const std::string pictures = (demo / "_Locations" / "Puzzles" / "MakeCaseTarrow" / "Images").string() + "/";
        hub.GetImageManager()->LoadFile(pictures.c_str(), "bubble.png 8888 8888", kRoom);
        // The case room's balloon, and the same box without its picture in white for the measures.
        const std::string balloon =
            "Class=text\nFont=main\nFontSize=0.8\nHorzBorders=6\nHorzFormat=center\nVertFormat=center\nX=140\nY=62\n";
        const std::string ini = "[balloon]\n" + balloon + "Image=bubble\nTextColor=FF302010\n[plain]\n" + balloon +
                                "Width=120\nHeight=36\nColor=0\nTextColor=FFFFFFFF\n";
        CSpyObjManager m;
        aOptionsFile reader;
        reader.loadFromMemory(ini.data(), ini.size(), "objects.ini");
        m.CreateObjects(reader, kRoom, kDataFolder);
        CSpyObject* shown = m.GetObject("balloon");
        CSpyObject* plain = m.GetObject("plain");
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(plain, nullptr);
        for (CSpyObject* o : {shown, plain}) {
            o->Reset();
            o->SetText(u"A confession");
            o->FrameMove(0.0f);
        }
        ASSERT_NE(static_cast<CSpyObjText*>(plain)->GetFont(), nullptr) << log;

        // One frame: the object laid out at scale 1, drawn at `scale` about its centre, put back.
        std::vector<uint32_t> pixels(static_cast<std::size_t>(W * H));
        const auto drawAt = [&](CSpyObject* o, float scale) {
            o->FrameMove(0.01f);
            const aVector2 pos = o->GetPos();
            EXPECT_TRUE(server->beginScene());
            o->SetZoom(aVector2{scale, scale}, true);
            o->Render();
            o->RenderText();
            o->SetZoom(aVector2{1.0f, 1.0f}, false);
            o->SetPos(pos);
            server->endScene();
            EXPECT_TRUE(server->getDevice()->readPixels(0, 0, W, H, pixels.data()));
        };
        drawAt(plain, 1.0f);
        const Ink one = measure(pixels);
        ASSERT_GT(one.gap, 2) << "no gap between the words at scale 1";
        const float width = static_cast<float>(one.last - one.first + 1);
        for (const float scale : {0.75f, 1.0f, 1.25f, 1.5f, 1.66f, 2.0f}) {
            SCOPED_TRACE(scale);
            drawAt(plain, scale);
            const Ink ink = measure(pixels);
            ASSERT_GE(ink.first, 0);
            // The "A" alone before the gap, the gap and the whole line scaled as the font is.
            EXPECT_NEAR(static_cast<float>(ink.firstGlyphEnd - ink.first), static_cast<float>(one.firstGlyphEnd - one.first) * scale, 2.0f);
            EXPECT_NEAR(static_cast<float>(ink.gap), static_cast<float>(one.gap) * scale, 2.0f);
            EXPECT_NEAR(static_cast<float>(ink.last - ink.first + 1), width * scale, 2.5f);
        }

        // The balloon as the player sees it while its pick pulses.
        const char* folder = std::getenv("ZENTHA_PLAYTHROUGH_SHOTS");
        for (const float scale : {0.75f, 1.0f, 1.8f}) {
            drawAt(shown, scale);
            if (folder == nullptr || *folder == '\0') continue;
            const std::string path = std::string(folder) + "/balloon_x" + std::to_string(static_cast<int>(scale * 100)) + ".bmp";
            EXPECT_TRUE(bmp_write24(path.c_str(), W, H, pixels.data())) << path;
        }
    }
    server.reset();
    log_setCapture(nullptr);
}
