// The generated walking figures: the items come in the walker's animation-index order, each item's
// animation shows its own row of the sheet, and the figure in that row faces the way its index says
// (the eyes sit to the right for the right-facing poses, to the left for the left-facing ones, and
// are hidden seen from behind); walking rows move, standing rows only breathe.
#include <gtest/gtest.h>

#include <spng.h>

#include <map>
#include <string>
#include <vector>

#include "demogen_parts.h"
#include "temp_dir.h"
#include "util/a_options_file.h"

namespace {

// Holds a decoded picture as rows of RGBA bytes, four per pixel. Width and height stay 0 when
// reading failed.
struct Sheet {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Pixel (x, y) starts at byte (y·width + x)·4, so (3, 2) in a 64-wide sheet is byte 524. The
    // size_t cast keeps a large sheet from wrapping at 32 bits. x must be below width and y below
    // height, since nothing checks the bounds.
    const uint8_t* at(uint32_t x, uint32_t y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Decodes with libspng to 8-bit RGBA, whatever the file's own format. A missing file or a failed
// decode gives an empty Sheet, which the test's height assertion then reports.
Sheet readPng(const std::string& path) {
    Sheet s;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return s;
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_file(ctx, f);
    spng_ihdr ihdr{};
    std::size_t size = 0;
    if (spng_get_ihdr(ctx, &ihdr) == 0 && spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        s.rgba.resize(size);
        if (spng_decode_image(ctx, s.rgba.data(), size, SPNG_FMT_RGBA8, 0) == 0) {
            // The size is set only after a successful decode, so a half-read sheet still reads as
            // empty.
            s.width = ihdr.width;
            s.height = ihdr.height;
        }
    }
    spng_ctx_free(ctx);
    std::fclose(f);
    return s;
}

// -1 eyes left of the head's middle, 1 right, 0 centred, 2 none seen.
int eyesSide(const Sheet& s, uint32_t x0, uint32_t y0, const demogen::FigureLook& look) {
    // Dark, opaque pixels in the top half of the cell count as eye: alpha above 200, red and green
    // below 40, blue below 50. Their mean column is compared with the cell's middle, and a
    // one-pixel margin on either side counts as centred. With width 32, a mean of 20 gives 20 − 16
    // + 0.5 = 4.5, which is 1; a mean of 15.5 gives 0.
    long sum = 0, n = 0;
    for (uint32_t y = y0; y < y0 + static_cast<uint32_t>(look.height) / 2; ++y) {
        for (uint32_t x = x0; x < x0 + static_cast<uint32_t>(look.width); ++x) {
            const uint8_t* p = s.at(x, y);
            if (p[3] > 200 && p[0] < 40 && p[1] < 40 && p[2] < 50) {
                sum += static_cast<long>(x - x0);
                ++n;
            }
        }
    }
    if (n == 0) return 2;
    const double mid = (static_cast<double>(sum) / static_cast<double>(n)) - look.width / 2.0 + 0.5;
    return mid > 1.0 ? 1 : mid < -1.0 ? -1 : 0;
}

// Compares every byte of two cells of one row, the cells starting at columns ax and bx.
bool sameCell(const Sheet& s, uint32_t ax, uint32_t bx, uint32_t y0, const demogen::FigureLook& look) {
    for (uint32_t y = y0; y < y0 + static_cast<uint32_t>(look.height); ++y) {
        for (uint32_t x = 0; x < static_cast<uint32_t>(look.width); ++x) {
            for (int c = 0; c < 4; ++c) {
                if (s.at(ax + x, y)[c] != s.at(bx + x, y)[c]) return false;
            }
        }
    }
    return true;
}

TEST(DemoFigures, ItemsFollowTheWalkerIndicesAndFaceTheirWay) {
    // Eyes per animation index: up 2, right 1, down 0, left -1; diagonals by their side.
    const int expectedEyes[16] = {2, 1, 0, -1, 2, 1, 0, -1, 1, 1, -1, -1, 1, 1, -1, -1};
    // One folder serves both pose counts, and the 8-pose run writes over the 16-pose files.
    TempDir dir;
    for (int poses : {16, 8}) {
        SCOPED_TRACE(poses);
        std::vector<std::string> written;
        std::string error;
        demogen::Output out{dir.path() + "/", "", written, error};
        const demogen::FigureLook look;
        demogen::FigureSet set;
        ASSERT_TRUE(demogen::writeWalkerFigures(out, dir.path() + "/room/", "pers", "PERS", look, poses, 40, 50, set))
            << error;
        const Sheet sheet = readPng(dir.path() + "/room/Images/pers_figure.png");
        // The sheet holds one row of cells per pose.
        ASSERT_EQ(sheet.height, static_cast<uint32_t>(look.height * poses));

        std::vector<std::string> items;
        aOptionsFile::parseList(set.itemList, items);
        ASSERT_EQ(items.size(), static_cast<std::size_t>(poses));
        aOptionsFile itemsIni, objectsIni, anims;
        itemsIni.loadFromMemory(set.items.data(), set.items.size(), "items");
        objectsIni.loadFromMemory(set.objects.data(), set.objects.size(), "objects");
        anims.loadFromMemory(set.animations.data(), set.animations.size(), "animations");
        for (int k = 0; k < poses; ++k) {
            SCOPED_TRACE(items[static_cast<std::size_t>(k)]);
            ASSERT_TRUE(itemsIni.selectSection(items[static_cast<std::size_t>(k)]));
            EXPECT_FALSE(itemsIni.getKeyBoolDef("Visible", true));
            const std::string object = itemsIni.getKey("Object");
            ASSERT_TRUE(objectsIni.selectSection(object));
            EXPECT_EQ(objectsIni.getKey("Class"), "animation");
            EXPECT_EQ(objectsIni.getKeyInt("X"), 40);
            ASSERT_TRUE(anims.selectSection(object));
            EXPECT_EQ(anims.getKey("TextureName"), "pers_figure");
            // Item k shows row k, and its first sprite starts at x 0 on that row.
            const uint32_t row = static_cast<uint32_t>(look.height * k);
            EXPECT_EQ(anims.getKey("RectFirstSprite"),
                      "0 " + std::to_string(row) + " " + std::to_string(look.width) + " " + std::to_string(look.height));
            // k & 4 is clear for indices 0–3 and 8–11, the walking rows with 4 frames. It is set
            // for 4–7 and 12–15, the standing rows with 2 frames.
            const bool walking = (k & 4) == 0;
            EXPECT_EQ(anims.getKeyInt("FramesCount"), walking ? 4 : 2);
            // With 8 poses, only the first eight expected values are used.
            EXPECT_EQ(eyesSide(sheet, 0, row, look), expectedEyes[k]);
            // Compares the row's first frame with its second, one cell width to the right.
            // Standing rows must differ as well, since they breathe.
            EXPECT_FALSE(sameCell(sheet, 0, static_cast<uint32_t>(look.width), row, look)) << "the figure moves";
        }
    }
}

}  // namespace
