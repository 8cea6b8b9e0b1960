/*
 * Tests styles built from script text: how their nine parts are cut from an image, how Draw tiles,
 * stretches or skips each part, and how bad words are logged. It also tests the free drawing
 * helpers and SetImageAndRect, then Region loading from 1-bit bitmaps built in memory. StyleTest
 * loads a one-style script and fetches the style by name, and draws clears the recorder and keeps
 * only its draw lines. Bitmap writes a file header, an info header, a two-entry palette and
 * bottom-up rows, so each region case can change one header field.
 */
#include <cstring>
#include <string>
#include <vector>

#include "gfx/a_image.h"
#include "gfx/a_sprite.h"
#include "gui_region.h"
#include "gui_style.h"
#include "gui_test_support.h"

using namespace guitest;
using GUI::Style;
using Lines = std::vector<std::string>;

namespace {

class StyleTest : public GuiFixture {
protected:
    // The result may be null when the script did not yield a style; callers that need it check
    // with ASSERT_NE.
    Style* style(const std::string& name, const std::string& body) {
        server->load("style " + name + "\n{\n" + body + "}\n");
        return server->GetStyle(name);
    }
    Lines draws(const Style* s, int x, int y, int w, int h, uint32_t color = 0xFFFFFFFF) {
        rec->calls.clear();
        s->Draw(x, y, w, h, color);
        return rec->lines({"draw"});
    }
};

// Formats a part as "x,y wxh" so expectations read as one string.
std::string part(const Style* s, Style::Part p) {
    const aRect& r = s->GetPart(p);
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

}  // namespace

TEST_F(StyleTest, AutoSliceCutsAThreeByThreeGrid) {
    addImage("skin", 90, 60);
    // A 90x60 image cut in three each way gives 30x20 cells, so the minimum size is two corners:
    // 60 wide and 40 high.
    const Style* s = style("auto", "  Image skin\n  AutoSlice ALL\n  EdgeGlobal Stretch\n  FillType tile\n");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(part(s, Style::TOP_LEFT), "0,0 30x20");
    EXPECT_EQ(part(s, Style::TOP), "30,0 30x20");
    EXPECT_EQ(part(s, Style::INTERIOR), "30,20 30x20");
    EXPECT_EQ(part(s, Style::RIGHT), "60,20 30x20");
    EXPECT_EQ(part(s, Style::BOTTOM_RIGHT), "60,40 30x20");
    EXPECT_EQ(s->GetMinWidth(), 60);
    EXPECT_EQ(s->GetMinHeight(), 40);
    // No "invalid" line: the global edge type stands for the four edges.
    EXPECT_FALSE(logged("invalid"));
    const Style* sliced = style("sliced", "  Image skin\n  AutoSlice 3 6 9 12\n  EdgeGlobal none\n  FillType none\n");
    EXPECT_EQ(part(sliced, Style::BOTTOM), "6,14 3x4");

    // The whole frame at 100 x 60: the interior stretched... tiled here, edges stretched, corners kept.
    EXPECT_EQ(draws(s, 10, 20, 100, 60),
              (Lines{"draw 90x60 src 30,20 30x20 at 40,40 30x20 ffffffff angle 0",   // interior tiles
                     "draw 90x60 src 30,20 10x20 at 70,40 10x20 ffffffff angle 0",
                     "draw 90x60 src 30,0 30x20 at 40,20 40x20 ffffffff angle 0",    // top, stretched
                     "draw 90x60 src 30,40 30x20 at 40,60 40x20 ffffffff angle 0",   // bottom
                     "draw 90x60 src 0,20 30x20 at 10,40 30x20 ffffffff angle 0",    // left
                     "draw 90x60 src 60,20 30x20 at 80,40 30x20 ffffffff angle 0",   // right
                     "draw 90x60 src 0,0 30x20 at 10,20 30x20 ffffffff angle 0",     // corners
                     "draw 90x60 src 60,0 30x20 at 80,20 30x20 ffffffff angle 0",
                     "draw 90x60 src 0,40 30x20 at 10,60 30x20 ffffffff angle 0",
                     "draw 90x60 src 60,40 30x20 at 80,60 30x20 ffffffff angle 0"}));
    // A colour with zero alpha draws nothing at all.
    EXPECT_TRUE(draws(s, 10, 20, 100, 60, 0x00FFFFFF).empty());
}

TEST_F(StyleTest, TiledEdgesCutTheirLastTile) {
    addImage("skin", 64, 64);
    const Style* s = style("tiled",
                           "  Image skin\n  TopLeft 0 0 16 16\n  TopRight 48 0 16 16\n  Top 16 0 10 16\n"
                           "  EdgeTop tile\n  EdgeLeft none\n  EdgeRight none\n  EdgeBottom none\n  FillType none\n");
    // The span between the 16-wide corners is 100-32 = 68. Six 10-wide tiles cover 16..76, and the
    // last one is cut to 68-60 = 8.
    Lines top = draws(s, 0, 0, 100, 40);
    ASSERT_EQ(top.size(), 9u);  // seven tiles and two corners
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(top[i], "draw 64x64 src 16,0 10x16 at " + std::to_string(16 + 10 * i) + ",0 10x16 ffffffff angle 0");
    }
    EXPECT_EQ(top[6], "draw 64x64 src 16,0 8x16 at 76,0 8x16 ffffffff angle 0");
}

TEST_F(StyleTest, InvalidWordsAreLoggedAndKeepTheOldType) {
    addImage("skin", 30, 30);
    const Style* s = style("words", "  Image skin\n  FillType stretch\n");
    // With no edge words at all, four empty-name lines are expected, and the edges fall back to
    // FILL_NONE.
    EXPECT_EQ(countLogged("Style::MakeFromScript - invalid NAME = ''"), 4);
    EXPECT_FALSE(logged("invalid FillType"));
    EXPECT_EQ(s->GetEdgeType(Style::EDGE_TOP), GUI::FILL_NONE);
    EXPECT_EQ(s->GetFillType(), GUI::FILL_STRETCH);
    log.clear();
    // A bad EdgeGlobal word is logged with its text, and a bare FillType is logged with an empty
    // word; no empty-name edge lines follow here.
    style("global", "  Image skin\n  EdgeGlobal wavy\n  FillType\n  EdgeTop tile\n");
    EXPECT_TRUE(logged("Style::MakeFromScript - invalid EdgeType = 'wavy'"));
    EXPECT_TRUE(logged("Style::MakeFromScript - invalid FillType = ''"));
    EXPECT_EQ(countLogged("invalid NAME"), 0);
    EXPECT_EQ(server->GetStyle("global")->GetEdgeType(Style::EDGE_TOP), GUI::FILL_NONE);
    // An unknown image is logged, and a style with no image draws nothing.
    style("noimage", "  Image ghost\n");
    EXPECT_TRUE(logged("GUI::Server::GetImage - image \"ghost\" not found!"));
    EXPECT_TRUE(draws(server->GetStyle("noimage"), 0, 0, 50, 50).empty());
}

TEST_F(StyleTest, PartsWithoutAreaDrawNothingAndFinish) {
    // AutoSlice of a 2 x 2 image gives cells of 0 x 0; a tiled edge without a rectangle reads zeros.
    addImage("tiny", 2, 2);
    // 2/3 is 0 in integer division, so every cell is 0x0, and tiling a zero-width tile must still
    // terminate.
    const Style* tiny = style("tiny", "  Image tiny\n  AutoSlice all\n  EdgeGlobal tile\n  FillType tile\n");
    EXPECT_TRUE(draws(tiny, 0, 0, 100, 100).empty());
    addImage("skin", 32, 32);
    // Only TopLeft has a rectangle; the other parts are zero-sized and draw nothing.
    const Style* bare = style("bare", "  Image skin\n  EdgeGlobal tile\n  FillType stretch\n  TopLeft 0 0 8 8\n");
    EXPECT_EQ(draws(bare, 0, 0, 100, 100), (Lines{"draw 32x32 src 0,0 8x8 at 0,0 8x8 ffffffff angle 0"}));
    // A target smaller than the corners: the corners overlap, nothing is stretched below zero.
    const Style* full = style("full", "  Image skin\n  AutoSlice all\n  EdgeGlobal stretch\n  FillType stretch\n");
    // 32/3 gives 10x10 corners, which overlap in a 12x12 target; edges and interior would get
    // negative sizes and are skipped, leaving only the four corners.
    EXPECT_EQ(draws(full, 0, 0, 12, 12).size(), 4u);

    const aImage* image = server->GetImage("skin");
    rec->calls.clear();
    // Each of these five calls has a zero-sized source or target or a null image, so none of them
    // may record a draw.
    GUI::DrawImageTiled(image, aRect{0, 0, 0, 10}, aRect{0, 0, 100, 100}, 0xFFFFFFFF);
    GUI::DrawImageTiled(image, aRect{0, 0, 10, 10}, aRect{0, 0, 100, 0}, 0xFFFFFFFF);
    GUI::DrawImageRect(image, aRect{0, 0, 0, 0}, aRect{0, 0, 10, 10}, 0xFFFFFFFF);
    GUI::DrawImageRect(image, aRect{0, 0, 8, 8}, aRect{0, 0, 0, 10}, 0xFFFFFFFF);
    GUI::DrawImageRect(nullptr, aRect{0, 0, 8, 8}, aRect{0, 0, 10, 10}, 0xFFFFFFFF);
    EXPECT_TRUE(rec->lines({"draw"}).empty());
    // Colour and angle pass through unchanged, and the 8x4 source is scaled to the 16x2 target.
    GUI::DrawImageRect(image, aRect{0, 0, 8, 4}, aRect{5, 6, 16, 2}, 0x80FFFFFF, 1.5f);
    EXPECT_EQ(rec->lines({"draw"}), (Lines{"draw 32x32 src 0,0 8x4 at 5,6 16x2 80ffffff angle 1.5"}));
}

TEST_F(StyleTest, SetImageAndRectKeepsItsOwnCopy) {
    addImage("skin", 32, 16);
    const aImage* image = server->GetImage("skin");
    std::unique_ptr<aImage> copy;
    aRect rect{9, 9, 9, 9};
    // With no source rectangle, rect becomes the whole image, and the copy is a new object rather
    // than the image itself.
    GUI::SetImageAndRect(image, nullptr, &copy, &rect);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), image);
    EXPECT_EQ(copy->GetWidth(), 32);
    EXPECT_EQ(rect, (aRect{0, 0, 32, 16}));
    const aRect source{1, 2, 3, 4};
    aImage* same = copy.get();
    // Passing the held copy back in keeps that object instead of copying it again.
    GUI::SetImageAndRect(same, &source, &copy, &rect);
    EXPECT_EQ(copy.get(), same);  // the same object is kept
    EXPECT_EQ(rect, source);
    // A null image clears the copy and moves rect to 0,0 while keeping the previous size, 3x4.
    GUI::SetImageAndRect(nullptr, nullptr, &copy, &rect);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(rect, (aRect{0, 0, 3, 4}));
    GUI::SetImageAndRect(image, nullptr, nullptr, &rect);  // nothing to fill: nothing happens
    EXPECT_EQ(rect, (aRect{0, 0, 3, 4}));
}

// ---- regions ----

namespace {

// A 1-bit bitmap in memory: rows bottom-up, each padded to 4 bytes.
struct Bitmap {
    int width = 0;
    int height = 0;
    // The info header size: 40 is the classic header, while 108 and 124 are the larger variants
    // used in the region cases.
    uint32_t infoSize = 40;
    uint32_t palette0 = 0;           // first palette entry
    uint32_t palette1 = 0x00FFFFFF;  // second
    uint16_t bits = 1;
    uint32_t compression = 0;
    std::vector<std::vector<bool>> pixels;  // [y][x], top row first: palette index 1 where set

    std::vector<uint8_t> bytes() const {
        // Each row is the width in bits rounded up to 32-bit words: width 100 gives 4 words, 16
        // bytes, and width 8 gives 4 bytes.
        const uint32_t row = (static_cast<uint32_t>(width) + 31) / 32 * 4;
        // Pixel data follows the 14-byte file header, the info header and two 4-byte palette
        // entries: 14+40+8 = 62.
        const uint32_t offset = 14 + infoSize + 8;
        // A negative height reserves no row bytes, so the refused cases still form a complete
        // header.
        std::vector<uint8_t> out(offset + row * static_cast<uint32_t>(height > 0 ? height : 0), 0);
        auto put32 = [&](std::size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        out[0] = 'B';
        out[1] = 'M';
        // The standard layout: file size at 2, pixel offset at 10, info header at 14, width and
        // height at 18 and 22, planes at 26, bits at 28 and compression at 30.
        put32(2, static_cast<uint32_t>(out.size()));
        put32(10, offset);
        put32(14, infoSize);
        put32(18, static_cast<uint32_t>(width));
        put32(22, static_cast<uint32_t>(height));
        out[26] = 1;
        out[28] = static_cast<uint8_t>(bits);
        put32(30, compression);
        put32(14 + infoSize, palette0);
        put32(14 + infoSize + 4, palette1);
        for (int y = 0; y < height && y < static_cast<int>(pixels.size()); ++y) {
            // The file stores rows bottom-up, so top row y lands in file row height-1-y.
            const std::size_t start = offset + row * static_cast<uint32_t>(height - 1 - y);
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel is the high bit: x 0 sets 0x80 and x 7 sets 0x01.
                if (pixels[y][x]) out[start + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
        return out;
    }
};

Bitmap checker(int width, int height) {
    Bitmap b;
    b.width = width;
    b.height = height;
    b.pixels.assign(height, std::vector<bool>(width, false));
    for (int y = 0; y < height; ++y) {
        // About two pixels in five are set, in a slanted pattern, so no two neighbouring rows or
        // columns are equal.
        for (int x = 0; x < width; ++x) b.pixels[y][x] = (x * 7 + y * 3) % 5 < 2;
    }
    return b;
}

}  // namespace

TEST(RegionTest, InsideIsWhereThePaletteColourIsNotBlack) {
    struct Case {
        const char* name;
        uint32_t infoSize;
        bool blackFirst;
    };
    const Case cases[] = {
        {"black first, padded rows", 40, true},
        {"white first", 40, false},
        {"124-byte header", 124, true},
        {"108-byte header, white first", 108, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b = checker(100, 50);
        b.infoSize = c.infoSize;
        // After the swap, index 1 is black, so the set pixels become outside; this is why the
        // expected value is pixels == blackFirst.
        if (!c.blackFirst) std::swap(b.palette0, b.palette1);
        const std::vector<uint8_t> file = b.bytes();
        GUI::Region region;
        ASSERT_TRUE(region.LoadFromMemory(file.data(), file.size(), "mem"));
        EXPECT_EQ(region.GetWidth(), 100);
        EXPECT_EQ(region.GetHeight(), 50);
        int mismatches = 0;
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 100; ++x) {
                if (region.Contains(x, y) != (b.pixels[y][x] == c.blackFirst)) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_FALSE(region.Contains(-1, 0));
        EXPECT_FALSE(region.Contains(100, 0));
        EXPECT_FALSE(region.Contains(0, 50));
        EXPECT_FALSE(region.Contains(0, -1));
    }
}

TEST(RegionTest, BadFilesAreRefusedAndLeaveTheRegionAsItWas) {
    std::string log;
    log_setCapture(&log);
    const Bitmap good = checker(8, 4);
    GUI::Region region;
    const std::vector<uint8_t> goodFile = good.bytes();
    // A good load first lets every refusal be checked for leaving the earlier 8x4 region intact.
    ASSERT_TRUE(region.LoadFromMemory(goodFile.data(), goodFile.size(), "good"));

    auto put32 = [](std::vector<uint8_t>& f, std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    Bitmap b = checker(8, 4);
    b.width = 0;
    cases.push_back({"width 0", b.bytes()});
    b = checker(8, 4);
    b.width = -8;
    cases.push_back({"negative width", b.bytes()});
    b = checker(8, 4);
    b.height = -4;
    cases.push_back({"negative height", b.bytes()});
    b = checker(8, 4);
    b.bits = 8;
    cases.push_back({"8 bits", b.bytes()});
    b = checker(8, 4);
    b.compression = 1;
    cases.push_back({"compressed", b.bytes()});
    std::vector<uint8_t> f = goodFile;
    put32(f, 18, 0x7FFFFFFF);  // rows of 2^26 bytes times 4 rows
    cases.push_back({"huge width", f});
    f = goodFile;
    put32(f, 18, 0x40000000);
    put32(f, 22, 0x40000000);  // the product overflows 32 bits
    cases.push_back({"overflowing size", f});
    f = goodFile;
    f.resize(f.size() - 1);
    cases.push_back({"truncated rows", f});
    f = goodFile;
    f.resize(30);
    cases.push_back({"truncated header", f});
    f = goodFile;
    put32(f, 14, 0xFFFFFFF0);  // the palette lies far beyond the end
    cases.push_back({"header size beyond the file", f});
    f = goodFile;
    // The pixel offset points past the end of the file.
    put32(f, 10, 0xFFFFFFFF);
    cases.push_back({"pixels beyond the file", f});
    f = goodFile;
    f[0] = 'P';
    cases.push_back({"not BM", f});
    f = goodFile;
    // A 12-byte info header, the oldest format, is expected to be refused.
    put32(f, 14, 12);
    cases.push_back({"core header", f});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        EXPECT_FALSE(region.LoadFromMemory(c.file.data(), c.file.size(), c.name));
        // Each refusal logs the name passed to LoadFromMemory.
        EXPECT_NE(log.find(std::string("Region::LoadFromBitmap - invalid bitmap file '") + c.name + "'"),
                  std::string::npos);
        EXPECT_EQ(region.GetWidth(), 8);
        EXPECT_EQ(region.Contains(0, 0), good.pixels[0][0]);
    }
    GUI::Region empty;
    // A null buffer of size zero is refused, and a region that never loaded contains no point.
    EXPECT_FALSE(empty.LoadFromMemory(nullptr, 0, "null"));
    EXPECT_FALSE(empty.Contains(0, 0));
    log_setCapture(nullptr);
}

TEST_F(StyleTest, StretchedSpritesFillTheTarget) {
    addImage("sheet", 64, 32);
    aSprite sprite;
    sprite.addFrame(1, server->GetImage("sheet"), aRect{32, 0, 32, 16});
    rec->calls.clear();
    // Only this first call draws, stretching the 32x16 frame into 64x8. The zero-width target,
    // zero alpha, null sprite and frameless sprite after it draw nothing.
    GUI::DrawImageStretched(&sprite, aRect{10, 20, 64, 8}, 0xFF00FF00);
    GUI::DrawImageStretched(&sprite, aRect{10, 20, 0, 8}, 0xFF00FF00);
    GUI::DrawImageStretched(&sprite, aRect{10, 20, 64, 8}, 0x00FFFFFF);
    GUI::DrawImageStretched(nullptr, aRect{10, 20, 64, 8}, 0xFFFFFFFF);
    aSprite empty;
    GUI::DrawImageStretched(&empty, aRect{10, 20, 64, 8}, 0xFFFFFFFF);
    EXPECT_EQ(rec->lines({"draw"}), (Lines{"draw 64x32 src 32,0 32x16 at 10,20 64x8 ff00ff00 angle 0"}));
}
