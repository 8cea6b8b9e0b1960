/*
 * Checks the pixel codecs, the row converters, the blur and grey filters and the wrapped-tile fill
 * from the gfx image headers against expectations computed here. The pixel tests fix how each
 * packed format reads, writes and round-trips a word, and the row tests require the row functions
 * to match the single-pixel ones. The blur test compares image_stackBlur with referenceBlur, a
 * plain two-pass triangle blur, so both must truncate in the same way. The tile tests collect
 * image_wrapTiles callbacks through the tiles helper and check positions, source rectangles,
 * coverage and that the fill ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/a_image_effects.h"
#include "gfx/a_image_pixels.h"

namespace {

// Packs four channels with alpha in the top byte; each argument must be at most 255 or it spills
// into the channel above.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

// The expected words show how 16-bit fields widen: each field moves to the top of its byte with
// zero low bits and is not repeated, so 0xFFFF in R5G6B5 reads as F8, FC, F8.
TEST(ImagePixels, SixteenBitReadRules) {
    struct Case {
        int format;
        uint16_t stored;
        uint32_t read;
    };
    // For 0x8410 the R5G6B5 fields are red 16, green 32 and blue 16, which shifted left by 3, 2
    // and 3 each give 0x80.
    const Case cases[] = {
        {A_FORMAT_R5G6B5, 0xFFFF, argb(255, 0xF8, 0xFC, 0xF8)},
        {A_FORMAT_R5G6B5, 0x0000, argb(255, 0, 0, 0)},  // no alpha field: opaque
        {A_FORMAT_R5G6B5, 0x8410, argb(255, 0x80, 0x80, 0x80)},
        {A_FORMAT_A1R5G5B5, 0x7FFF, argb(0, 0xF8, 0xF8, 0xF8)},  // top bit clear: transparent
        {A_FORMAT_A1R5G5B5, 0x8000 | (3 << 10) | (5 << 5) | 7, argb(255, 3 << 3, 5 << 3, 7 << 3)},
        {A_FORMAT_A4R4G4B4, 0x1234, argb(0x10, 0x20, 0x30, 0x40)},  // the high nibbles
        {A_FORMAT_A4R4G4B4, 0xF0F0, argb(0xF0, 0, 0xF0, 0)},
    };
    for (const Case& c : cases) {
        // Labels any failure with the format number so the failing row of the table can be told
        // apart.
        SCOPED_TRACE(c.format);
        EXPECT_EQ(image_readColor(&c.stored, 0, c.format), c.read);
    }
    const uint32_t word = 0x12345678;
    // The 32-bit format reads the word unchanged; the formats in the loop below have no per-pixel
    // rule here and read as 0.
    EXPECT_EQ(image_readColor(&word, 0, A_FORMAT_A8R8G8B8), word);
    for (int other : {A_FORMAT_NONE, A_FORMAT_R8G8B8, A_FORMAT_DXT1, A_FORMAT_DXT5}) {
        EXPECT_EQ(image_readColor(&word, 0, other), 0u) << other;
    }
}

// Writing a colour and reading it back keeps the bits each format has: the top bits of every
// channel, alpha as one bit (128 or more) in 1555, none in 565.
TEST(ImagePixels, WriteThenReadRoundTrips) {
    // Alphas 0x80 and 0x7F sit on either side of the 128 threshold of the one-bit alpha in 1555.
    const uint32_t colours[] = {argb(0xFF, 0xFF, 0xFF, 0xFF), argb(0, 0, 0, 0), argb(0x80, 0x7F, 0x81, 0x3C),
                                argb(0x7F, 0x12, 0xED, 0x9A), argb(0xC3, 0x08, 0x04, 0xF7)};
    struct Format {
        int id;
        uint32_t keep;  // the bits that survive
        bool alphaOneBit;
    };
    const Format formats[] = {
        {A_FORMAT_A8R8G8B8, 0xFFFFFFFF, false},
        {A_FORMAT_R5G6B5, 0x00F8FCF8, false},
        {A_FORMAT_A1R5G5B5, 0x00F8F8F8, true},
        {A_FORMAT_A4R4G4B4, 0xF0F0F0F0, false},
    };
    for (const Format& f : formats) {
        for (uint32_t c : colours) {
            // The sentinel fills both words so that any byte written outside the addressed pixel
            // shows up.
            static const uint32_t kSentinel = 0xDEADBEEF;
            uint32_t storage[2] = {kSentinel, kSentinel};
            // Pixel index 1 is written so that there are bytes both before and after it to check.
            image_writeColor(storage, 1, f.id, c);
            // For A4R4G4B4, argb(0x80, 0x7F, 0x81, 0x3C) masked with 0xF0F0F0F0 gives argb(0x80,
            // 0x70, 0x80, 0x30).
            uint32_t want = c & f.keep;
            // R5G6B5 has no alpha field and reads opaque; 1555 turns alpha 128 or more into 255
            // and anything less into 0.
            if (f.id == A_FORMAT_R5G6B5) {
                want |= 0xFF000000u;
            } else if (f.alphaOneBit) {
                want |= (c >> 24) >= 128 ? 0xFF000000u : 0u;
            }
            EXPECT_EQ(image_readColor(storage, 1, f.id), want) << f.id << " " << std::hex << c;
            // Only the addressed pixel changed.
            const int bpp = image_bytesPerPixel(f.id);
            // Pixel 1 covers bytes bpp to 2 * bpp - 1, which leaves bytes 0, 1 and 4 to 7 to
            // compare for a 16-bit format and bytes 0 to 3 for 32-bit. The sentinel byte is read
            // at i % 4 from its own memory, so the check holds on either byte order.
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(storage);
            for (int i = 0; i < 8; ++i) {
                if (i < bpp || i >= 2 * bpp) {
                    EXPECT_EQ(bytes[i], reinterpret_cast<const uint8_t*>(&kSentinel)[i % 4]) << i;
                }
            }
        }
    }
    uint32_t untouched = 0xCAFEF00D;
    // Writing a DXT1 pixel must leave the memory as it was.
    image_writeColor(&untouched, 0, A_FORMAT_DXT1, 0xFFFFFFFF);
    EXPECT_EQ(untouched, 0xCAFEF00Du);
}

// Converts a 37-pixel row to each 16-bit format and back, and requires every packed value and
// every read-back word to equal what image_writeColor and image_readColor give for that pixel
// alone.
TEST(ImagePixels, RowConversionMatchesThePixelRules) {
    std::vector<uint32_t> row;
    for (uint32_t i = 0; i < 37; ++i) {
        // The different multipliers spread each channel over 0 to 255 so that neighbouring pixels
        // differ.
        row.push_back(argb((i * 71) & 0xFF, (i * 13) & 0xFF, (i * 29) & 0xFF, (i * 47) & 0xFF));
    }
    for (int format : {A_FORMAT_R5G6B5, A_FORMAT_A1R5G5B5, A_FORMAT_A4R4G4B4}) {
        std::vector<uint16_t> packed(row.size());
        image_convertRow16(row.data(), packed.data(), row.size(), format);
        std::vector<uint32_t> back(row.size());
        image_readRow(packed.data(), back.data(), row.size(), format);
        for (std::size_t i = 0; i < row.size(); ++i) {
            uint16_t one = 0;
            image_writeColor(&one, 0, format, row[i]);
            EXPECT_EQ(packed[i], one);
            EXPECT_EQ(back[i], image_readColor(&one, 0, format));
        }
    }
}

// ---- blur and gray ----

namespace {

// The blur written out the long way: every output channel is the triangle-weighted sum over the
// window (edge pixels repeated) divided by (radius + 1)^2, rows first, then columns.
std::vector<uint32_t> referenceBlur(const std::vector<uint32_t>& in, int w, int h, int radius) {
    // One pass weights the sample at distance i by radius + 1 - |i|. These weights sum to (radius
    // + 1)^2, for radius 2 1 + 2 + 3 + 2 + 1 = 9, so a flat region keeps its value. Each channel
    // is divided and truncated at the end of each pass, and the column pass works on the truncated
    // output of the row pass.
    auto pass = [radius](const std::vector<uint32_t>& src, int w, int h, bool rows) {
        std::vector<uint32_t> out(src.size());
        const uint32_t divisor = static_cast<uint32_t>((radius + 1) * (radius + 1));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint32_t result = 0;
                for (int c = 0; c < 4; ++c) {
                    uint32_t sum = 0;
                    for (int i = -radius; i <= radius; ++i) {
                        // Reads past an edge are clamped to the first or last pixel, which is how
                        // a radius wider than the picture still reads valid samples.
                        const int sx = rows ? std::clamp(x + i, 0, w - 1) : x;
                        const int sy = rows ? y : std::clamp(y + i, 0, h - 1);
                        const uint32_t v = (src[static_cast<std::size_t>(sy * w + sx)] >> (8 * c)) & 0xFF;
                        // The largest sum, 255 * 36^2 = 330480 for radius 35, fits easily in 32
                        // bits.
                        sum += v * static_cast<uint32_t>(radius + 1 - std::abs(i));
                    }
                    result |= (sum / divisor) << (8 * c);
                }
                out[static_cast<std::size_t>(y * w + x)] = result;
            }
        }
        return out;
    };
    return pass(pass(in, w, h, true), w, h, false);
}

}  // namespace

TEST(ImageEffects, StackBlurMatchesThePlainBlur) {
    const int w = 5, h = 5;
    std::vector<uint32_t> image;
    for (int i = 0; i < w * h; ++i) {
        // Green is 255 only at pixel 12, the centre of the 5 x 5 picture, so the green channel
        // shows how far the blur spreads a single point.
        image.push_back(argb((i * 53) & 0xFF, (i * 97) & 0xFF, i == 12 ? 255 : 0, (i * 11) & 0xFF));
    }
    for (int radius : {1, 2, 3, 7}) {  // 7 is wider than the picture
        SCOPED_TRACE(radius);
        std::vector<uint32_t> blurred = image;
        // The pitch equals the width here, so the rows are packed.
        image_stackBlur(blurred.data(), w, h, w, radius);
        // The comparison is exact, so any rounding that differs from the reference fails.
        EXPECT_EQ(blurred, referenceBlur(image, w, h, radius));
    }
    // A radius past the division table takes plain division to the same values.
    std::vector<uint32_t> big(40 * 3);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = argb(static_cast<uint32_t>(i * 7 % 256), 255, static_cast<uint32_t>(i % 256), 9);
    std::vector<uint32_t> blurred = big;
    // 40 x 3 pixels blurred with radius 35, under the same exact comparison.
    image_stackBlur(blurred.data(), 40, 3, 40, 35);
    EXPECT_EQ(blurred, referenceBlur(big, 40, 3, 35));
}

TEST(ImageEffects, StackBlurKeepsThePitchAndRadiusZero) {
    // Rows 6 pixels apart, picture 4 wide: the two pixels between rows are never touched.
    std::vector<uint32_t> buffer(6 * 3, 0x11111111u);
    // Every pixel starts as 0x11111111, so the two pixels past each row's width keep a known
    // value.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) buffer[static_cast<std::size_t>(y * 6 + x)] = argb(255, static_cast<uint32_t>(x * 60), static_cast<uint32_t>(y * 100), 0);
    std::vector<uint32_t> packed;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) packed.push_back(buffer[static_cast<std::size_t>(y * 6 + x)]);
    std::vector<uint32_t> before = buffer;
    // Radius 0 must leave the picture exactly as it was.
    image_stackBlur(buffer.data(), 4, 3, 0 + 6, 0);
    EXPECT_EQ(buffer, before);
    image_stackBlur(buffer.data(), 4, 3, 6, 2);
    // The reference blurs a packed copy of the 4 x 3 picture, and its results are compared pixel
    // by pixel with the pitched buffer.
    const std::vector<uint32_t> want = referenceBlur(packed, 4, 3, 2);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(buffer[static_cast<std::size_t>(y * 6 + x)], want[static_cast<std::size_t>(y * 4 + x)]);
        EXPECT_EQ(buffer[static_cast<std::size_t>(y * 6 + 4)], 0x11111111u);
        EXPECT_EQ(buffer[static_cast<std::size_t>(y * 6 + 5)], 0x11111111u);
    }
}

// Grey is the truncated mean of red, green and blue, with alpha copied through: (10 + 20 + 31) / 3
// = 20, (255 + 255 + 254) / 3 = 254 and (0 + 0 + 2) / 3 = 0.
TEST(ImageEffects, GrayAveragesTheColourAndKeepsAlpha) {
    const std::vector<uint32_t> src = {argb(0x80, 10, 20, 31), argb(0, 255, 255, 254), argb(255, 0, 0, 2)};
    const std::vector<uint32_t> want = {argb(0x80, 20, 20, 20), argb(0, 254, 254, 254), argb(255, 0, 0, 0)};
    std::vector<uint32_t> out(src.size());
    image_grayRow(src.data(), out.data(), src.size());
    EXPECT_EQ(out, want);
    std::vector<uint32_t> inPlace = src;
    // The same call with source and destination equal must give the same result.
    image_grayRow(inPlace.data(), inPlace.data(), inPlace.size());
    EXPECT_EQ(inPlace, want);
}

// ---- wrapped tiles ----

namespace {

// Runs image_wrapTiles and returns its tiles in the order the callback received them. The cap of
// 100000 stops a fill that never ends from growing the vector without bound, and the tests treat
// reaching it as failure. The vertical offset comes before the horizontal one.
std::vector<aImageTile> tiles(const aRect& source, const aRect& target, float oy, float ox, bool overlap) {
    std::vector<aImageTile> out;
    image_wrapTiles(source, target, oy, ox, overlap,
                    [](void* user, const aImageTile& t) {
                        auto* list = static_cast<std::vector<aImageTile>*>(user);
                        if (list->size() < 100000) list->push_back(t);
                    },
                    &out);
    return out;
}

// Builds an aRect through Set, narrowing x and y to int16_t and width and height to uint16_t.
aRect rect(int x, int y, int w, int h) {
    aRect r;
    r.Set(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h));
    return r;
}

}  // namespace

TEST(ImageWrappedTiles, OrdinaryScrollTilesTheTarget) {
    // Source 10 x 8 at (2, 3) of the picture, target 25 x 12 at (100, 50), scrolled by (4, 3).
    const std::vector<aImageTile> got = tiles(rect(2, 3, 10, 8), rect(100, 50, 25, 12), 3.0f, 4.0f, false);
    // Traced: ox 4 starts the first column at source x 2 + 4 = 6 with width 10 - 4 = 6, drawn at
    // 100. Full 10-wide tiles follow at 106, and the one at 116 is cut to 125 - 116 = 9.
    // Vertically, oy 3 gives source y 6 and height 5, then a row of height 7 (62 - 55) from y 55.
    // Tiles come row by row, left to right.
    struct Want {
        float x, y;
        aRect src;
    };
    const Want want[] = {
        {100, 50, rect(6, 6, 6, 5)},  {106, 50, rect(2, 6, 10, 5)},  {116, 50, rect(2, 6, 9, 5)},
        {100, 55, rect(6, 3, 6, 7)},  {106, 55, rect(2, 3, 10, 7)},  {116, 55, rect(2, 3, 9, 7)},
    };
    ASSERT_EQ(got.size(), std::size(want));
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].x, want[i].x);
        EXPECT_EQ(got[i].y, want[i].y);
        EXPECT_EQ(got[i].source, want[i].src);
    }
    // With overlap every following tile steps one pixel back.
    const std::vector<aImageTile> lapped = tiles(rect(0, 0, 10, 8), rect(0, 0, 20, 8), 0.0f, 0.0f, true);
    // Tiles step by 9 instead of 10: they sit at 0, 9 and 18, and the last is cut to 20 - 18 = 2.
    ASSERT_EQ(lapped.size(), 3u);
    EXPECT_EQ(lapped[1].x, 9.0f);
    EXPECT_EQ(lapped[2].x, 18.0f);
    EXPECT_EQ(lapped[2].source.width, 2);
}

// Offsets the scroller produces (wrapped against another width, negative, huge) and one-pixel
// tiles with overlap: the fill ends, covers the target and every tile lies inside it.
TEST(ImageWrappedTiles, AnyOffsetEndsWithTilesInsideTheTarget) {
    struct Case {
        aRect source, target;
        float oy, ox;
        bool overlap;
    };
    // Each case must give at least one tile and fewer than the cap, which shows that the fill
    // ended.
    const Case cases[] = {
        {rect(0, 0, 10, 8), rect(0, 0, 30, 20), 0.0f, 25.0f, false},       // ox beyond the source width
        {rect(0, 0, 10, 8), rect(0, 0, 30, 20), 17.0f, 10.0f, true},        // exactly the width
        {rect(0, 0, 10, 8), rect(5, 5, 30, 20), -3.0f, -14.0f, false},      // negative offsets
        {rect(0, 0, 10, 8), rect(5, 5, 30, 20), -0.25f, -13.75f, true},     // negative with fractions
        {rect(3, 3, 1, 1), rect(0, 0, 7, 5), 0.0f, 0.0f, true},             // 1-pixel tiles with overlap
        {rect(0, 0, 1, 9), rect(0, 0, 6, 20), 4.0f, 3.0f, true},
        {rect(0, 0, 2, 2), rect(0, 0, 9, 9), 0.0f, 0.0f, true},             // 2-pixel tiles advance by 1
        {rect(0, 0, 10, 8), rect(-40, -30, 20, 10), 1e9f, -1e9f, false},    // huge offsets, target off screen
        {rect(0, 0, 64, 64), rect(0, 0, 10, 10), 0.5f, 0.5f, false},        // target smaller than a tile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ox << "," << c.oy << " overlap " << c.overlap);
        const std::vector<aImageTile> got = tiles(c.source, c.target, c.oy, c.ox, c.overlap);
        ASSERT_FALSE(got.empty());
        ASSERT_LT(got.size(), 100000u);
        // Float bounds of the target, checked with one pixel of slack for fractional offsets.
        const float left = c.target.x, top = c.target.y;
        const float right = left + c.target.width, bottom = top + c.target.height;
        // Marks each target pixel whose centre lies inside some tile; at the end every pixel must
        // be marked.
        std::vector<int> covered(static_cast<std::size_t>(c.target.width) * c.target.height, 0);
        for (const aImageTile& t : got) {
            ASSERT_GT(t.source.width, 0);
            ASSERT_GT(t.source.height, 0);
            // Inside the source rectangle.
            EXPECT_GE(t.source.x, c.source.x);
            EXPECT_LE(t.source.x + t.source.width, c.source.x + c.source.width);
            EXPECT_GE(t.source.y, c.source.y);
            EXPECT_LE(t.source.y + t.source.height, c.source.y + c.source.height);
            // Inside the target, up to the offsets' fraction.
            EXPECT_GT(t.x, left - 1.0f);
            EXPECT_GT(t.y, top - 1.0f);
            EXPECT_LT(t.x + t.source.width, right + 1.0f);
            EXPECT_LT(t.y + t.source.height, bottom + 1.0f);
            // Pixels whose centre the tile covers.
            for (int y = c.target.y; y < bottom; ++y)
                for (int x = c.target.x; x < right; ++x)
                    if (x + 0.5f >= t.x && x + 0.5f < t.x + t.source.width && y + 0.5f >= t.y && y + 0.5f < t.y + t.source.height)
                        covered[static_cast<std::size_t>((y - c.target.y) * c.target.width + (x - c.target.x))] = 1;
        }
        // A zero count means every pixel centre of the target lies in some tile.
        EXPECT_EQ(std::count(covered.begin(), covered.end(), 0), 0);
    }
}

// A zero width or height in the source, or a zero width in the target, must produce no callback.
TEST(ImageWrappedTiles, EmptySourceOrTargetDrawsNothing) {
    EXPECT_TRUE(tiles(rect(0, 0, 0, 8), rect(0, 0, 30, 20), 0, 0, true).empty());
    EXPECT_TRUE(tiles(rect(0, 0, 8, 0), rect(0, 0, 30, 20), 0, 0, true).empty());
    EXPECT_TRUE(tiles(rect(0, 0, 8, 8), rect(0, 0, 0, 20), 0, 0, true).empty());
}
