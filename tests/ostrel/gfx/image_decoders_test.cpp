#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "gfx/a_image_decoders.h"
#include "image_fixtures.h"

using namespace fixtures;

namespace {

constexpr int kMaxSize = 4096;

// Largest difference of any channel between two pictures (sizes must agree).
int maxChannelError(const aImageBuffer& got, const Picture& want) {
    int worst = 0;
    for (int y = 0; y < want.height; ++y) {
        for (int x = 0; x < want.width; ++x) {
            const uint32_t a = got.at(x, y);
            const uint32_t b = want.at(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
            }
        }
    }
    return worst;
}

struct Fixture {
    std::string name;
    Bytes bytes;
    Picture expected;
    int tolerance;  // 0: exact
};

std::vector<Fixture> allFixtures() {
    std::vector<Fixture> list;
    const Picture rgba = pattern(13, 7, true);
    const Picture opaque = pattern(17, 11, false);
    list.push_back({"png rgba", pngRGBA(rgba), rgba, 0});
    list.push_back({"png rgba interlaced", pngRGBA(rgba, true), rgba, 0});
    list.push_back({"png 16-bit", png16(rgba), rgba, 0});
    Picture grey, palette;
    Bytes greyBytes = pngGrey(opaque, &grey);
    list.push_back({"png grey", greyBytes, grey, 0});
    Bytes paletteBytes = pngPalette(9, 5, 5, 3, &palette);
    list.push_back({"png palette with transparency", paletteBytes, palette, 0});

    const Picture photo = pattern(32, 24, false);
    list.push_back({"jpeg colour", jpeg(photo), photo, 10});
    Picture greyPhoto = photo;
    for (uint32_t& v : greyPhoto.argb) {
        const uint32_t g = (v >> 8) & 0xFF;
        v = argb(255, g, g, g);
    }
    list.push_back({"jpeg grey", jpeg(photo, JpegKind::Grey), greyPhoto, 4});
    list.push_back({"jng colour", jng(jpeg(photo), photo.width, photo.height, false), photo, 10});

    const Picture small = pattern(5, 3, true);  // odd width: rows are padded
    for (bool topDown : {false, true}) {
        const std::string order = topDown ? " top-down" : " bottom-up";
        Picture e8, e24, e32, eMask;
        Bytes b8 = bmp(small, BmpKind::Palette8, topDown, &e8);
        Bytes b24 = bmp(small, BmpKind::Rgb24, topDown, &e24);
        Bytes b32 = bmp(small, BmpKind::Rgb32, topDown, &e32);
        Bytes bMask = bmp(small, BmpKind::BitFields32Alpha, topDown, &eMask);
        list.push_back({"bmp 8-bit" + order, b8, e8, 0});
        list.push_back({"bmp 24-bit" + order, b24, e24, 0});
        list.push_back({"bmp 32-bit" + order, b32, e32, 0});
        list.push_back({"bmp 32-bit alpha mask" + order, bMask, eMask, 0});
    }
    for (Kind& k : pictureKinds()) {
        list.push_back({k.name, std::move(k.bytes), std::move(k.expected), k.tolerance});
    }
    return list;
}

}  // namespace

TEST(ImageDecoders, EveryFixtureDecodesToItsPixels) {
    for (const Fixture& f : allFixtures()) {
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.bytes.empty());
        aImageBuffer out;
        ASSERT_EQ(image_decode(f.bytes.data(), f.bytes.size(), kMaxSize, out), aImageError::None);
        ASSERT_EQ(out.width, f.expected.width);
        ASSERT_EQ(out.height, f.expected.height);
        if (f.tolerance == 0) {
            EXPECT_EQ(out.pixels, f.expected.argb);
        } else {
            EXPECT_LE(maxChannelError(out, f.expected), f.tolerance);
        }
    }
}

// TGA files written by the authoring tool (tools/tga-reference.sh): true colour of 15, 16, 24 and 32
// bits, colour-mapped with 24- and 16-bit maps, grey; plain and RLE; each of the four origins; and a
// 15-bit file and a 16-bit map under headers that name alpha bits. Each reads exactly as that tool
// reads it: rows in the order the file stores them, 5-bit channels scaled down without rounding,
// alpha from the top bit of 15- and 16-bit pixels when the header names alpha bits but never from
// 16-bit map entries.
TEST(ImageDecoders, TgaFilesReadAsTheAuthoringToolReadsThem) {
    const std::string folder = std::string(ZENTHA_TEST_DATA) + "/tga/";
    std::ifstream table(folder + "pixels.txt");
    ASSERT_TRUE(table.is_open());
    std::set<std::tuple<int, int, int, int>> kinds;  // image type, depth, map depth, descriptor
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string name;
        Picture want;
        fields >> name >> want.width >> want.height >> std::hex;
        for (uint32_t v; fields >> v;) want.argb.push_back(v);
        SCOPED_TRACE(name);
        std::ifstream file(folder + name, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 18u);
        kinds.insert({bytes[2], bytes[16], bytes[7], bytes[17]});
        aImageBuffer out;
        ASSERT_EQ(image_decode(bytes.data(), bytes.size(), kMaxSize, out), aImageError::None);
        ASSERT_EQ(out.width, want.width);
        ASSERT_EQ(out.height, want.height);
        EXPECT_EQ(out.pixels, want.argb);
    }
    EXPECT_EQ(kinds.size(), 7u * 2u * 4u + 2u);
}

TEST(ImageDecoders, FormatComesFromTheBytes) {
    const Picture p = pattern(4, 4, false);
    Picture unused;
    EXPECT_EQ(image_sniff(pngRGBA(p).data(), 8), aImageKind::PNG);
    EXPECT_EQ(image_sniff(jpeg(p).data(), 3), aImageKind::JPEG);
    EXPECT_EQ(image_sniff(bmp(p, BmpKind::Rgb24, false, &unused).data(), 2), aImageKind::BMP);
    EXPECT_EQ(image_sniff(jng(jpeg(p), 4, 4, false).data(), 4), aImageKind::JNG);
    const uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a'};
    aImageBuffer out;
    EXPECT_EQ(image_decode(gif, sizeof(gif), kMaxSize, out), aImageError::UnknownFormat);
    EXPECT_EQ(image_decode(nullptr, 0, kMaxSize, out), aImageError::UnknownFormat);
}

TEST(ImageDecoders, KindsWeDoNotReadAreRefused) {
    const Picture p = pattern(8, 8, false);
    aImageBuffer out;
    Picture e;
    // A BMP holding a JPEG or a PNG, and RLE8 on a 24-bit picture.
    for (uint32_t compression : {4u, 5u}) {
        Bytes packed = bmp(p, BmpKind::Rgb24, false, &e);
        set32le(packed, 14 + 16, compression);
        EXPECT_EQ(image_decode(packed.data(), packed.size(), kMaxSize, out), aImageError::Unsupported);
    }
    Bytes rle24 = bmp(p, BmpKind::Rgb24, false, &e);
    set32le(rle24, 14 + 16, 1);
    EXPECT_EQ(image_decode(rle24.data(), rle24.size(), kMaxSize, out), aImageError::Unsupported);
    // A DDS of another block kind, and one of 8 bits that are not luminance.
    Bytes bc5 = dds(Dxt::DXT5, 4, 4, &e);
    std::memcpy(bc5.data() + 84, "ATI2", 4);
    EXPECT_EQ(image_decode(bc5.data(), bc5.size(), kMaxSize, out), aImageError::Unsupported);
    Bytes dds8 = ddsMasked(p, 8, {0xE0, 0x1C, 0x03}, &e);
    EXPECT_EQ(image_decode(dds8.data(), dds8.size(), kMaxSize, out), aImageError::Unsupported);
    // A bitmap of the PPM family, a TGA of interleaved rows.
    const std::string pbm = "P4\n8 8\n" + std::string(8, '\x55');
    EXPECT_EQ(image_decode(reinterpret_cast<const uint8_t*>(pbm.data()), pbm.size(), kMaxSize, out), aImageError::Unsupported);
    Bytes interleaved = tga(p, TgaKind::Rgb24, false, false, &e);
    interleaved[17] |= 0x40;
    EXPECT_EQ(image_decode(interleaved.data(), interleaved.size(), kMaxSize, out), aImageError::UnknownFormat);
    // Six channels of a kind no format here has.
    const std::string pam = "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 6\nMAXVAL 255\nENDHDR\n" + std::string(6, 'x');
    EXPECT_EQ(image_decode(reinterpret_cast<const uint8_t*>(pam.data()), pam.size(), kMaxSize, out), aImageError::UnknownFormat);
}

// Runs and moves of RLE pictures stay inside the picture; a file that ends before its last row is
// corrupt.
TEST(ImageDecoders, RunsMustStayInsideThePicture) {
    Picture e;
    const Bytes good = bmpRle8(&e);
    const std::size_t data = good.size() - 22;  // where the runs start
    struct Case {
        const char* name;
        std::size_t at;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"run past the row", data, {7, 1}},
        {"absolute run past the row", data + 2, {0, 4}},
        {"move past the right edge", data + 14, {0, 2, 7, 0}},
        {"move past the last row", data + 14, {0, 2, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.at));
        aImageBuffer out;
        EXPECT_EQ(image_decode(bad.data(), bad.size(), kMaxSize, out), aImageError::CorruptData);
    }
    // The data ends after the move, in the last row.
    const Bytes cut(good.begin(), good.end() - 4);
    aImageBuffer out;
    EXPECT_EQ(image_decode(cut.data(), cut.size(), kMaxSize, out), aImageError::CorruptData);

    Bytes tgaRuns = tga(runs(7, 4), TgaKind::Rgb24, true, false, &e);
    tgaRuns[18 + 4] = 0xFF;  // the first packet claims 128 pixels of 28
    EXPECT_EQ(image_decode(tgaRuns.data(), tgaRuns.size(), kMaxSize, out), aImageError::CorruptData);
}

// A PNG above 4 MiB (a 1200 x 1200 picture of noise) loads.
TEST(ImageDecoders, LargePngLoads) {
    Picture noise{1200, 1200, {}};
    uint32_t seed = 12345;
    noise.argb.resize(static_cast<std::size_t>(noise.width) * noise.height);
    for (uint32_t& v : noise.argb) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        v = seed;
    }
    const Bytes file = pngRGBA(noise);
    ASSERT_GT(file.size(), 4u << 20);
    aImageBuffer out;
    ASSERT_EQ(image_decode(file.data(), file.size(), kMaxSize, out), aImageError::None);
    EXPECT_EQ(out.pixels, noise.argb);
}

TEST(ImageDecoders, SizeIsCheckedAgainstTheLargestTexture) {
    const Picture p = pattern(40, 30, false);
    Picture e;
    const std::vector<Bytes> files = {pngRGBA(p), jpeg(p), bmp(p, BmpKind::Rgb24, true, &e),
                                      jng(jpeg(p), 40, 30, false)};
    for (const Bytes& f : files) {
        aImageBuffer out;
        EXPECT_EQ(image_decode(f.data(), f.size(), 40, out), aImageError::None);
        EXPECT_EQ(image_decode(f.data(), f.size(), 39, out), aImageError::TooLarge);
        // Zero sizes are never a picture.
        const Bytes zero = claimSize(f, 0, 30);
        EXPECT_NE(image_decode(zero.data(), zero.size(), 4096, out), aImageError::None);
    }
}

// Every fixture cut short, with bytes flipped and claiming a huge size: nothing reads out of
// bounds (the sanitizers watch), cut and huge files fail.
TEST(ImageDecoders, BadInputFailsSafely) {
    for (const Fixture& f : allFixtures()) {
        SCOPED_TRACE(f.name);
        const Bytes& good = f.bytes;
        for (int part = 0; part < 8; ++part) {
            const std::size_t length = good.size() * static_cast<std::size_t>(part) / 10;
            Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
            aImageBuffer out;
            EXPECT_NE(image_decode(cut.data(), cut.size(), kMaxSize, out), aImageError::None) << "cut at " << length;
        }
        for (std::size_t at = 0; at < good.size(); at += 1 + good.size() / 24) {
            Bytes flipped = good;
            flipped[at] ^= 0xA5;
            aImageBuffer out;
            if (image_decode(flipped.data(), flipped.size(), kMaxSize, out) == aImageError::None) {
                EXPECT_GT(out.width, 0);
                EXPECT_LE(out.width, kMaxSize);
                EXPECT_EQ(out.pixels.size(), static_cast<std::size_t>(out.width) * out.height);
            }
        }
        const Bytes huge = claimSize(good, 65536, 65536);
        aImageBuffer out;
        const aImageError e = image_decode(huge.data(), huge.size(), kMaxSize, out);
        EXPECT_EQ(e, aImageError::TooLarge) << image_errorText(e);
        EXPECT_TRUE(out.pixels.empty());
    }
}

TEST(ImageDecoders, TargetThatCannotTakeThePictureFails) {
    struct NoRoom : aImageTarget {
        uint32_t* reserve(int, int, std::size_t&) override { return nullptr; }
    } target;
    for (const Fixture& f : allFixtures()) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(image_decode(f.bytes.data(), f.bytes.size(), kMaxSize, target), aImageError::NoMemory);
    }
}
