#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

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
    const Bytes cmyk = jpeg(p, JpegKind::CMYK);
    EXPECT_EQ(image_decode(cmyk.data(), cmyk.size(), kMaxSize, out), aImageError::Unsupported);

    Picture e;
    Bytes rle = bmp(p, BmpKind::Palette8, false, &e);
    set32le(rle, 14 + 16, 1);  // BI_RLE8
    EXPECT_EQ(image_decode(rle.data(), rle.size(), kMaxSize, out), aImageError::Unsupported);
    Bytes bits16 = bmp(p, BmpKind::Rgb24, false, &e);
    bits16[14 + 14] = 16;
    EXPECT_EQ(image_decode(bits16.data(), bits16.size(), kMaxSize, out), aImageError::Unsupported);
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
