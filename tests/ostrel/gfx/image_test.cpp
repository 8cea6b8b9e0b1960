/*
 * Exercises aImage handles against a graphics server whose device records every sprite and
 * texture, using the ImageServerTest fixture for the server, device, temporary folder and captured
 * log. Pictures are written as file bytes with put(), which also forgets the disk cache, and are
 * read back through GetPixel or the records' slot textures. The tests cover how copies share one
 * TextureData record and its use count, and how loading works by content rather than file name.
 * They also cover failure logging, 16-bit format rules, locking bounds, drawing with the global
 * colour, blur, bloom and gray effects, and wrapped tiling. The rest checks rebuilding on a
 * colour-depth switch, release through the device that made a texture, and the global size
 * generation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gfx/a_image.h"
#include "gfx/a_image_effects.h"
#include "../util/zip_writer.h"
#include "image_test_support.h"
#include "util/a_file_server.h"
#include "test_clock.h"

using namespace fixtures;

namespace {

// Compares by pointer only against the global g_textureList, so it can be asked about a record
// after every handle on it is gone without touching that record's memory.
bool inTextureList(const aImage::TextureData* record) {
    return std::find(g_textureList.begin(), g_textureList.end(), record) != g_textureList.end();
}

// Narrows to the int16/uint16 fields that aRect::Set takes; every value used here fits, so
// rect(-1, 0, 2, 2) keeps its -1 x.
aRect rect(int x, int y, int w, int h) {
    aRect r;
    r.Set(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h));
    return r;
}

// Picture pixel (x, y) as the handle reads it, for a whole picture.
std::vector<uint32_t> readAll(const aImage& image) {
    // Row-major order, y outer and x inner, so index y * width + x lines up with Picture::argb and
    // the two vectors can be compared with ==; a 6x4 picture gives 24 values and pixel (2, 1)
    // lands at index 8.
    std::vector<uint32_t> out;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) out.push_back(image.GetPixel(x, y));
    return out;
}

using ImageTest = ImageServerTest;

}  // namespace

// A constructed handle, a copy-constructed one and a default one assigned from it must all point
// at one record with useCount 3 and one live texture. The record stays listed until the last
// handle is destroyed at the end of the block.
TEST_F(ImageTest, CopiesShareOneRecord) {
    const std::string path = put("a.png", pngRGBA(pattern(6, 4, true)));
    const int before = device->liveTextures;
    // Declared outside the block so it can still be compared against the texture list after all
    // three handles are destroyed; it is not dereferenced there.
    aImage::TextureData* record = nullptr;
    {
        auto* first = new aImage(path.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
        auto* second = new aImage(*first);
        // Default-constructed and then assigned, so the assignment operator is covered as well as
        // the copy constructor.
        aImage third;
        third = *second;
        record = first->GetTextureData();
        EXPECT_EQ(record->useCount, 3);
        EXPECT_TRUE(inTextureList(record));
        EXPECT_EQ(device->liveTextures, before + 1);  // copies never copy pixels

        delete first;
        delete second;
        EXPECT_TRUE(inTextureList(record));
        // Emptied so that index 0 below is the draw made by the one surviving handle.
        device->sprites.clear();
        third.DrawAt(10, 20);
        ASSERT_EQ(device->sprites.size(), 1u);
        // 6 is the width of the 6x4 pattern: the last handle still draws the whole plain picture
        // after the other two went away.
        EXPECT_EQ(device->sprites[0].draw.srcWidth, 6.0f);
        third = third;  // self-assignment changes nothing
        // Still 1 after self-assignment, so assigning a handle to itself neither drops nor adds a
        // reference.
        EXPECT_EQ(record->useCount, 1);
    }
    EXPECT_FALSE(inTextureList(record));
    EXPECT_EQ(device->liveTextures, before);
}

// The effect belongs to the handle, not the record: a copy of a blurred handle shares the record
// but starts at EFFECT_NONE and the plain slot.
TEST_F(ImageTest, CopyOfAnEffectHandleDrawsPlain) {
    const std::string path = put("a.png", pngRGBA(pattern(6, 4, false)));
    aImage blurred(path.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    aImage::BloomParam blur;
    blur.radius = 2;
    ASSERT_TRUE(blurred.SetEffect(aImage::EFFECT_BLUR, &blur));
    EXPECT_EQ(blurred.GetWidth(), 10);  // the blurred slot is padded by the radius
    const aImage copy(blurred);
    EXPECT_EQ(copy.GetEffect(), aImage::EFFECT_NONE);
    // 6 is the picture's own width, against 10 for the blurred slot (6 plus the radius 2 on each
    // side).
    EXPECT_EQ(copy.GetWidth(), 6);
    device->sprites.clear();
    copy.DrawAt(0, 0);
    blurred.DrawAt(0, 0);
    ASSERT_EQ(device->sprites.size(), 2u);
    // Both sprites use textures of the same record, the plain slot for the copy and the blurred
    // slot for the original, which shows the copy really shares the record.
    EXPECT_EQ(device->sprites[0].texture, blurred.GetTextureData()->slots[aImage::SLOT_PLAIN]->texture);
    EXPECT_EQ(device->sprites[1].texture, blurred.GetTextureData()->slots[aImage::SLOT_BLURRED]->texture);
}

// Load on a handle that shares its record gives it a record of its own, whether or not the shared
// record has a texture; only a handle alone on a record without texture keeps it.
TEST_F(ImageTest, LoadLeavesTheOtherHandlesPicture) {
    const Picture red = pattern(3, 3, false);
    Picture blue = red;
    // Every pixel gets the same opaque value, so the two files differ in every pixel.
    for (uint32_t& v : blue.argb) v = 0xFF0000FF;
    const std::string a = put("a.png", pngRGBA(red));
    const std::string b = put("b.png", pngRGBA(blue));

    aImage one(a.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    aImage two(one);
    // Loading into the handle that shares one's record must detach it first; otherwise one's
    // pixels would change too.
    two.Load(b.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    EXPECT_EQ(readAll(one), red.argb);
    EXPECT_EQ(readAll(two), blue.argb);
    EXPECT_NE(one.GetTextureData(), two.GetTextureData());

    // A missing file leaves a record with no texture and width 0.
    aImage failed((dir.folder() + "missing.png").c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    EXPECT_EQ(failed.GetWidth(), 0);
    aImage sharer(failed);
    sharer.Load(b.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    EXPECT_EQ(failed.GetWidth(), 0);
    EXPECT_EQ(failed.GetPixel(0, 0), 0u);
    EXPECT_EQ(readAll(sharer), blue.argb);
    // useCount 1 shows that the sharer left the textureless record instead of loading into it.
    EXPECT_EQ(failed.GetTextureData()->useCount, 1);

    aImage::TextureData* own = failed.GetTextureData();
    // failed is now alone on its textureless record, so Load reuses that record; the pointer must
    // not change.
    failed.Load(a.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    EXPECT_EQ(failed.GetTextureData(), own);
    EXPECT_EQ(readAll(failed), red.argb);

    // CreateEmpty on a handle that holds a loaded picture gives a 5x2 picture whose pixels read 0.
    sharer.CreateEmpty(5, 2);
    EXPECT_EQ(sharer.GetWidth(), 5);
    EXPECT_EQ(sharer.GetPixel(4, 1), 0u);
}

// Each file name's extension disagrees with its bytes or differs in kind, so the loader must pick
// the decoder from the content. Each channel is compared within a tolerance: 0 for the lossless
// cases and 10 where JPEG data is involved.
TEST_F(ImageTest, FilesLoadByTheirBytes) {
    const Picture p = pattern(12, 9, true);
    const Picture opaque = pattern(16, 8, false);
    Picture e24;
    // bmp() fills e24 with the pixels the 24-bit file actually carries, and that is what the load
    // must give back.
    const Bytes bmp24 = bmp(p, BmpKind::Rgb24, false, &e24);
    struct Case {
        std::string name;
        Bytes bytes;
        const Picture* expected;
        int tolerance;
    };
    const Case cases[] = {
        {"png.jpg", pngRGBA(p), &p, 0},  // a PNG named .jpg
        {"photo.jpg", jpeg(opaque), &opaque, 10},
        {"picture.bmp", bmp24, &e24, 0},
        {"jng.png", jng(jpeg(opaque), 16, 8, false), &opaque, 10},  // a JNG named .png
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = put(c.name, c.bytes);
        const aImage image(path.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
        ASSERT_EQ(image.GetWidth(), c.expected->width);
        ASSERT_EQ(image.GetHeight(), c.expected->height);
        const std::vector<uint32_t> got = readAll(image);
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Shifts 0, 8, 16 and 24 pick each 8-bit channel. For example, 0xFF102030 against
            // 0xFF10202A differs by 6 in the low byte: that passes with tolerance 10 and fails
            // with 0.
            for (int shift = 0; shift < 32; shift += 8) {
                EXPECT_LE(std::abs(static_cast<int>((got[i] >> shift) & 0xFF) -
                                   static_cast<int>((c.expected->argb[i] >> shift) & 0xFF)),
                          c.tolerance)
                    << "pixel " << i;
            }
        }
    }
}

// Every kind of the other formats loads by its bytes (the names say nothing) with its pixels, from
// a folder on disk and from an archive standing for a folder; a kind no format has is refused with
// the load's log line.
TEST_F(ImageTest, OtherFormatsLoadFromDiskAndFromArchives) {
    // Home is the test folder, so the "home:" paths below resolve inside it.
    aFileServer files;
    files.setHome(dir.folder());
    const std::vector<Kind> kinds = pictureKinds();
    std::vector<ziptest::Member> members;
    std::filesystem::create_directories(dir.folder() + "Disk");
    // Each kind is written twice, as a file under Disk and as a member of Packed.zip, always under
    // a .png name whatever its bytes. The third member field alternates between even and odd
    // indices so both of its settings are covered.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const std::string name = "pic" + std::to_string(i) + ".png";
        put("Disk/" + name, kinds[i].bytes);
        members.push_back({name, std::string(kinds[i].bytes.begin(), kinds[i].bytes.end()), i % 2 == 0});
    }
    ziptest::write(dir.folder() + "Packed.zip", members);
    // Forgotten again after writing the archive, so the loads below see the new files and
    // Packed.zip.
    file_forgetDiskCache();
    // No Packed folder exists on disk; the Packed.zip archive in the home folder is what answers
    // home:Packed/ paths.
    for (const char* folder : {"home:Disk/", "home:Packed/"}) {
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const Kind& k = kinds[i];
            SCOPED_TRACE(std::string(folder) + " " + k.name);
            const std::string path = folder + ("pic" + std::to_string(i) + ".png");
            const aImage image(path.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
            ASSERT_EQ(image.GetWidth(), k.expected.width) << log;
            ASSERT_EQ(image.GetHeight(), k.expected.height);
            const std::vector<uint32_t> got = readAll(image);
            // Keeps the largest channel difference over the whole picture and checks it once
            // against the kind's tolerance, so a failure reports one number per kind.
            int worst = 0;
            for (std::size_t p = 0; p < got.size(); ++p) {
                for (int shift = 0; shift < 32; shift += 8) {
                    worst = std::max(worst, std::abs(static_cast<int>((got[p] >> shift) & 0xFF) -
                                                     static_cast<int>((k.expected.argb[p] >> shift) & 0xFF)));
                }
            }
            EXPECT_LE(worst, k.tolerance);
        }
    }
    // A P7 header declaring 2x1 pixels of depth 6 followed by 12 payload bytes (2 pixels x 6
    // channels), stored under a .tga name; no format accepts six channels.
    const std::string sixChannels = "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 6\nMAXVAL 255\nENDHDR\n" + std::string(12, 'x');
    put("Disk/six.tga", Bytes(sixChannels.begin(), sixChannels.end()));
    log.clear();
    const aImage refused("home:Disk/six.tga", A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    EXPECT_EQ(refused.GetWidth(), 0);
    EXPECT_TRUE(logged("Texture \"home:Disk/six.tga\" load failed (unknown format)")) << log;
    // Clears the archive cache that the home:Packed/ loads filled.
    file_clearArchiveCache();
}

// A JNG in a format the pictures cannot be written in keeps a cleared texture of its size.
TEST_F(ImageTest, JngInAnUnwritableFormatIsCleared) {
    const Picture p = pattern(8, 4, false);
    const std::string path = put("a.jng", jng(jpeg(p), 8, 4, false));
    // DXT1 is given for both formats, so the picture is kept whichever depth the server runs at.
    const aImage image(path.c_str(), A_FORMAT_DXT1, A_FORMAT_DXT1);
    ASSERT_EQ(image.GetWidth(), 8);
    const platform::Texture* texture = image.GetTextureData()->slots[aImage::SLOT_PLAIN]->texture;
    // Every byte of the kept texture must be zero; the texture keeps the JNG's 8x4 size but none
    // of its pixels.
    EXPECT_EQ(std::count(texture->pixels.begin(), texture->pixels.end(), 0), static_cast<std::ptrdiff_t>(texture->pixels.size()));
    EXPECT_EQ(image.GetPixel(1, 1), 0u);
}

// Truncated, damaged and oversized files: the load fails with its log line, the handle stays
// empty, nothing crashes. Sizes past the device's largest texture are refused before allocation.
TEST_F(ImageTest, BadFilesLeaveAnEmptyImageAndALogLine) {
    // Each good file yields four bad ones: its first half, its first 5 bytes, a header claiming
    // 65536x65536, and one claiming 65x6, which is one pixel wider than the device limit of 64 set
    // just below.
    const Picture p = pattern(10, 6, true);
    Picture e;
    const std::vector<Bytes> files = {pngRGBA(p), jpeg(p), bmp(p, BmpKind::Rgb32, true, &e), jng(jpeg(p), 10, 6, false)};
    device->maxTextureSize = 64;
    int n = 0;
    for (const Bytes& good : files) {
        std::vector<Bytes> bad = {Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
                                  Bytes(good.begin(), good.begin() + 5), claimSize(good, 65536, 65536),
                                  claimSize(good, 65, 6)};
        for (const Bytes& b : bad) {
            SCOPED_TRACE(n);
            log.clear();
            const std::string path = put("bad" + std::to_string(n++) + ".png", b);
            // Each bad file is tried in a 32-bit and a 16-bit format, and both must leave an empty
            // handle.
            for (int format : {A_FORMAT_A8R8G8B8, A_FORMAT_R5G6B5}) {
                const aImage image(path.c_str(), format, format);
                EXPECT_EQ(image.GetWidth(), 0);
                EXPECT_EQ(image.GetPixel(0, 0), 0u);
            }
            // A first byte of 0x8B marks the JNG-based files, including their 5-byte prefix. Those
            // fail inside the MNG reader with its own log line; every other file logs the Texture
            // "path" load failed form.
            const bool jngFile = b.size() > 3 && b[0] == 0x8B;
            if (jngFile) {
                EXPECT_TRUE(logged("aImage::createFromMNG - mnglib init/read error!")) << log;
            } else {
                EXPECT_TRUE(logged("Texture \"" + path + "\" load failed (")) << log;
            }
        }
    }
    log.clear();
    const aImage missing((dir.folder() + "none.png").c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    EXPECT_TRUE(logged("load failed (cannot read file)")) << log;
    const std::string text = put("text.png", Bytes{'h', 'e', 'l', 'l', 'o'});
    const aImage unknown(text.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    EXPECT_TRUE(logged("Texture \"" + text + "\" load failed (unknown format)")) << log;
    // A valid PNG of width 65 exceeds the maximum of 64, so it is refused as too large rather than
    // damaged.
    const std::string big = put("big.png", pngRGBA(pattern(65, 2, false)));
    const aImage tooBig(big.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    EXPECT_TRUE(logged("Texture \"" + big + "\" load failed (too large)")) << log;
    // 0 shows that none of the failed loads left a texture behind on the device.
    EXPECT_EQ(device->liveTextures, 0);
}

// The formats a list names: 16-bit pixels follow the write rules, the read rules give them back;
// a format we cannot write keeps 8888 pixels and its tag, reads 0 and cannot be locked.
TEST_F(ImageTest, FormatsConvertAndReadByTheirRules) {
    // Restarts the server with hiColour false. At that depth each handle's first format argument
    // is the one its record uses, as the format check inside the loop shows.
    startServer(false);  // 16-bit display: the records use their 16-bit formats
    Picture p = pattern(7, 5, true);
    // Alpha 0x7F, just under half, must clear the 1-bit alpha in A1R5G5B5, while 0x80 in the next
    // pixel must set it.
    p.argb[0] = argb(0x7F, 0xFF, 0xFF, 0xFF);  // below half alpha: clear top bit in 1555
    p.argb[1] = argb(0x80, 0x12, 0x34, 0x56);
    const std::string path = put("p.png", pngRGBA(p));
    for (int format : {A_FORMAT_A8R8G8B8, A_FORMAT_R5G6B5, A_FORMAT_A1R5G5B5, A_FORMAT_A4R4G4B4}) {
        SCOPED_TRACE(format);
        aImage image(path.c_str(), format, A_FORMAT_A8R8G8B8);
        ASSERT_EQ(image.GetWidth(), 7);
        EXPECT_EQ(image.GetTextureData()->slots[aImage::SLOT_PLAIN]->texture->format, format);
        for (std::size_t i = 0; i < p.argb.size(); ++i) {
            uint32_t stored[1] = {0};
            // The expected value is made by writing the colour with image_writeColor and reading
            // it back with image_readColor, so the image must follow exactly those conversion
            // rules.
            image_writeColor(stored, 0, format, p.argb[i]);
            ASSERT_EQ(image.GetPixel(static_cast<int>(i % 7), static_cast<int>(i / 7)), image_readColor(stored, 0, format));
        }
        if (format == A_FORMAT_R5G6B5) {
            // R5G6B5 stores no alpha, so every pixel reads back fully opaque.
            EXPECT_EQ(image.GetPixel(3, 3) >> 24, 0xFFu);
        }
        if (format == A_FORMAT_A1R5G5B5) {
            EXPECT_EQ(image.GetPixel(0, 0) >> 24, 0u);
            EXPECT_EQ(image.GetPixel(1, 0) >> 24, 0xFFu);
        }
        if (format == A_FORMAT_A4R4G4B4) {
            // A4R4G4B4 keeps each channel's top four bits: 0x80, 0x12, 0x34 and 0x56 read back as
            // 0x80, 0x10, 0x30 and 0x50.
            EXPECT_EQ(image.GetPixel(1, 0), 0x80103050u);
        }
        log.clear();
        aImage::LockInfo info;
        // Only an A8R8G8B8 record can be locked; the 16-bit ones refuse with a log line.
        EXPECT_EQ(image.Lock(info), format == A_FORMAT_A8R8G8B8);
        if (format != A_FORMAT_A8R8G8B8) {
            EXPECT_TRUE(logged("Image format != A8R8G8B8, lock failed!"));
        }
        image.Unlock();
    }
    // For formats the pictures cannot be written in, the texture still holds the raw 8888 pixels,
    // as pixel 1 shows. GetPixel reads 0 and Lock fails.
    for (int format : {A_FORMAT_NONE, A_FORMAT_R8G8B8, A_FORMAT_DXT1}) {
        SCOPED_TRACE(format);
        aImage image(path.c_str(), format, format);
        ASSERT_EQ(image.GetWidth(), 7);
        EXPECT_EQ(image.GetTextureData()->slots[aImage::SLOT_PLAIN]->texture->format, A_FORMAT_A8R8G8B8);
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(image.GetTextureData()->slots[aImage::SLOT_PLAIN]->texture->pixels.data())[1],
                  p.argb[1]);
        EXPECT_EQ(image.GetPixel(1, 0), 0u);
        aImage::LockInfo info;
        EXPECT_FALSE(image.Lock(info));
    }
}

TEST_F(ImageTest, PixelsOutsideThePictureReadZeroAndCannotBeLocked) {
    // Creates a 4x3 picture. The whole-picture lock writes x * 16 + y into the low byte, so pixel
    // (3, 2) becomes 0xFF000032.
    aImage image(4, 3);
    ASSERT_EQ(image.GetWidth(), 4);
    aImage::LockInfo info;
    ASSERT_TRUE(image.Lock(info));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) info.SetColorAt(x, y, 0xFF000000u | static_cast<uint32_t>(x * 16 + y));
    // Coordinates outside the locked area throw aException and leave a log line, for writes and
    // reads alike.
    EXPECT_THROW(info.SetColorAt(4, 0, 0), aException);
    EXPECT_THROW(info.GetColorAt(0, -1), aException);
    EXPECT_TRUE(logged("aImage::LockInfo::SetColorAt: "));
    image.Unlock();

    struct Case {
        int x, y;
        uint32_t pixel;
    };
    // Reads with x outside 0..3 or y outside 0..2 give 0; the two pixels inside give the values
    // painted above.
    const Case reads[] = {{-1, 0, 0}, {0, -1, 0}, {4, 3, 0}, {4, 0, 0}, {0, 3, 0}, {3, 2, 0xFF000032u}, {0, 0, 0xFF000000u}};
    for (const Case& c : reads) EXPECT_EQ(image.GetPixel(c.x, c.y), c.pixel) << c.x << "," << c.y;

    // Refused rectangles: one with negative x, one past the right edge (3 + 2 > 4), one past the
    // bottom (2 + 2 > 3), one of zero width, and one starting at the corner just outside.
    const aRect refused[] = {rect(-1, 0, 2, 2), rect(3, 0, 2, 1), rect(0, 2, 1, 2), rect(0, 0, 0, 1), rect(4, 3, 1, 1)};
    for (const aRect& r : refused) {
        log.clear();
        EXPECT_FALSE(image.Lock(info, &r)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
        EXPECT_TRUE(logged("Image lock failed!"));
    }
    // A rectangle inside: the pointer stands on its top left, rows a picture's pitch apart.
    const aRect inside = rect(1, 1, 3, 2);
    // The third argument asks for a read-only lock. The pitch stays the picture's width of 4, not
    // the rectangle's 3. GetColorAt(2, 1) is measured from the rectangle's corner (1, 1), so it
    // reads picture pixel (3, 2).
    ASSERT_TRUE(image.Lock(info, &inside, true));
    EXPECT_EQ(info.pitch, 4);
    EXPECT_EQ(info.GetColorAt(2, 1), 0xFF000032u);
    EXPECT_FALSE(image.Lock(info));  // already locked
    // The device's upload count before unlocking; the read-only unlock must leave it unchanged and
    // the writable one must raise it by one.
    const std::size_t uploads = static_cast<std::size_t>(device->count("upload"));
    image.Unlock();  // read-only: nothing goes to the device
    EXPECT_EQ(static_cast<std::size_t>(device->count("upload")), uploads);
    ASSERT_TRUE(image.Lock(info, &inside));
    image.Unlock();
    EXPECT_EQ(static_cast<std::size_t>(device->count("upload")), uploads + 1);
}

TEST_F(ImageTest, DrawTakesTheGlobalColourAndBloomDrawsItsGlow) {
    const std::string path = put("a.png", pngRGBA(pattern(8, 6, false)));
    aImage image(path.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    // 0.502 x 255 rounds to 128.
    server->setColor(1.0f, 1.0f, 1.0f, 0.502f);  // global alpha 128
    device->sprites.clear();
    image.DrawAt(5, 7, 0x80FFFFFF);
    ASSERT_EQ(device->sprites.size(), 1u);
    EXPECT_EQ(device->sprites[0].draw.color, 0x40FFFFFFu);  // 128 * 128 / 255 = 64
    EXPECT_EQ(device->sprites[0].draw.x, 5.0f);
    // 4 is half the picture's width of 8, so the sprite is centred on the picture.
    EXPECT_EQ(device->sprites[0].draw.centerX, 4.0f);
    server->setColor(1.0f, 1.0f, 1.0f, 1.0f);

    device->sprites.clear();
    // A source rectangle of zero width or zero height draws nothing at all.
    image.Draw(aVector2{0, 0}, rect(0, 0, 0, 6));
    image.Draw(aVector2{0, 0}, rect(0, 0, 8, 0));
    EXPECT_TRUE(device->sprites.empty());

    aImage::BloomParam bloom;
    bloom.radius = 3;
    bloom.intensity = 0.5f;
    // A bloom draws three sprites: the glow with blend 0, the plain picture, and the glow again
    // with blend 1. Each glow carries alpha 0.5 x 255 truncated to 127.
    ASSERT_TRUE(image.SetEffect(aImage::EFFECT_BLOOM, &bloom));
    // A non-zero blend mode set beforehand must still be in place after the bloom draw, as checked
    // below.
    server->setBlendMode(0x200);
    const aVector2 scale{2.0f, 2.0f};
    device->sprites.clear();
    image.Draw(aVector2{100, 50}, rect(1, 1, 4, 4), 0xFF336699, &scale);
    ASSERT_EQ(device->sprites.size(), 3u);
    const aImage::TextureData* record = image.GetTextureData();
    const auto& glow = device->sprites[0];
    EXPECT_EQ(glow.texture, record->slots[aImage::SLOT_BLURRED]->texture);
    EXPECT_EQ(glow.draw.color, 0x7F336699u);  // (int)(0.5 * 255) = 127
    EXPECT_EQ(glow.blend, 0);
    // Without clip-glow the whole blurred picture, moved back by the radius.
    EXPECT_EQ(glow.draw.srcWidth, 14.0f);
    // 94 is 100 minus the radius 3 times the scale 2.
    EXPECT_EQ(glow.draw.x, 94.0f);
    EXPECT_EQ(glow.draw.centerX, 14.0f);  // half of 14, scaled
    EXPECT_EQ(device->sprites[1].texture, record->slots[aImage::SLOT_PLAIN]->texture);
    EXPECT_EQ(device->sprites[1].draw.color, 0xFF336699u);
    EXPECT_EQ(device->sprites[2].texture, glow.texture);
    EXPECT_EQ(device->sprites[2].blend, 1);
    EXPECT_EQ(device->sprites[2].draw.color, 0x7F336699u);
    EXPECT_EQ(server->getBlendMode(), 0x200u);
    // The device's colour operation and blend state after the draw must have these values.
    EXPECT_EQ(device->colorOp(), 2);
    EXPECT_EQ(device->blend(), 0);

    // Clip-glow: the source rectangle moved by the radius, at the picture's own position.
    device->sprites.clear();
    // DrawRectAt takes the clip-glow path. The glow's source x is 1 + 3 = 4, its width stays the
    // rectangle's 4, and it is drawn at the picture's own x of 100.
    image.DrawRectAt(100, 50, rect(1, 1, 4, 4));
    ASSERT_EQ(device->sprites.size(), 3u);
    EXPECT_EQ(device->sprites[0].draw.srcX, 4.0f);
    EXPECT_EQ(device->sprites[0].draw.srcWidth, 4.0f);
    EXPECT_EQ(device->sprites[0].draw.x, 100.0f);
    // Restored so later draws in this fixture start from blend mode 0.
    server->setBlendMode(0);
}

TEST_F(ImageTest, WrappedFillDrawsItsTiles) {
    const std::string path = put("a.png", pngRGBA(pattern(10, 8, false)));
    const aImage image(path.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    device->sprites.clear();
    // The 10x8 source tiles a 25x12 area starting at source offset (4, 3). The columns are 6, 10
    // and 9 wide (6 + 10 + 9 = 25) and the rows 5 and 7 high (5 + 7 = 12), which gives 6 sprites.
    // The third sprite is the 9-wide column.
    DrawImageWrapped(image, rect(0, 0, 10, 8), rect(100, 50, 25, 12), 0xFFFFFFFF, 3.0f, 4.0f, false);
    ASSERT_EQ(device->sprites.size(), 6u);
    EXPECT_EQ(device->sprites[0].draw.srcX, 4.0f);
    EXPECT_EQ(device->sprites[0].draw.srcY, 3.0f);
    EXPECT_EQ(device->sprites[2].draw.srcWidth, 9.0f);
    device->sprites.clear();
    const aImage empty;
    // An empty image draws no tiles, even with the last flag set.
    DrawImageWrapped(empty, rect(0, 0, 10, 8), rect(0, 0, 30, 30), 0xFFFFFFFF, 0, 0, true);
    EXPECT_TRUE(device->sprites.empty());
}

TEST_F(ImageTest, BlurAndGrayEffects) {
    Picture p = pattern(5, 5, false);
    const std::string path = put("a.png", pngRGBA(p));
    aImage image(path.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    aImage::BloomParam blur;
    blur.radius = 2;
    ASSERT_TRUE(image.SetEffect(aImage::EFFECT_BLUR, &blur));
    // The blurred slot: the picture on transparent gray, padded by the radius, stack-blurred.
    std::vector<uint32_t> padded(9 * 9, 0x00808080u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) padded[static_cast<std::size_t>((y + 2) * 9 + x + 2)] = p.at(x, y);
    // Blurs the hand-built buffer the same way, so the slot's first 81 pixels must match it
    // exactly.
    image_stackBlur(padded.data(), 9, 9, 9, 2);
    const platform::Texture* blurred = image.GetTextureData()->slots[aImage::SLOT_BLURRED]->texture;
    ASSERT_NE(blurred, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(reinterpret_cast<const uint32_t*>(blurred->pixels.data()),
                                    reinterpret_cast<const uint32_t*>(blurred->pixels.data()) + 81),
              padded);
    // The same radius again builds nothing.
    const int made = device->count("texture");
    ASSERT_TRUE(image.SetEffect(aImage::EFFECT_BLUR, &blur));
    EXPECT_EQ(device->count("texture"), made);

    std::vector<uint32_t> grayWant = p.argb;
    // The expected gray pixels come from image_grayRow applied to the plain pixels.
    image_grayRow(grayWant.data(), grayWant.data(), grayWant.size());
    aImage other(path.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    // Gray without a parameter builds a separate gray slot and makes it current, while the plain
    // slot keeps its pixels.
    ASSERT_TRUE(other.SetEffect(aImage::EFFECT_GRAY, nullptr));
    EXPECT_EQ(readAll(other), p.argb);  // the plain pixels stay; a gray copy is drawn
    const platform::Texture* gray = other.GetTextureData()->slots[aImage::SLOT_GRAY]->texture;
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(other.GetCurrentSlot()->texture, gray);
    EXPECT_EQ(std::vector<uint32_t>(reinterpret_cast<const uint32_t*>(gray->pixels.data()),
                                    reinterpret_cast<const uint32_t*>(gray->pixels.data()) + 25),
              grayWant);
    aImage::GrayScaleParam inPlace;
    inPlace.inPlace = true;
    // With inPlace set, the plain pixels themselves are grayed and the current slot returns to
    // plain.
    ASSERT_TRUE(other.SetEffect(aImage::EFFECT_GRAY, &inPlace));
    EXPECT_EQ(readAll(other), grayWant);
    EXPECT_EQ(other.GetCurrentSlot(), other.GetTextureData()->slots[aImage::SLOT_PLAIN].get());
    // An effect number with no named constant is still accepted and reported back by GetEffect.
    EXPECT_TRUE(other.SetEffect(7, nullptr));
    EXPECT_EQ(other.GetEffect(), 7);

    aImage empty;
    // A handle without a record or picture cannot take even EFFECT_NONE.
    EXPECT_FALSE(empty.SetEffect(aImage::EFFECT_NONE, nullptr));
}

// A colour-depth switch releases the file textures and makes them again in the new format, with
// their effects; empty textures keep theirs. Past a second of it, one "LOADING" frame is shown.
TEST_F(ImageTest, ColourDepthSwitchRemakesFileTextures) {
    // Each reading of the clock moves it on by 600 ms.
    struct SlowClock : TestClock {
        // Two readings taken around a switch are 1200 ms apart, which is past the one-second mark
        // that triggers the LOADING frame.
        uint32_t tickMs() override {
            advanceMs(600);
            return TestClock::tickMs();
        }
    } clock;
    const Picture p = pattern(6, 6, true);
    const std::string path = put("a.png", pngRGBA(p));
    // The server starts in hiColour mode, so both file images begin in 8888. After the switch to
    // the other depth they must use their first formats, A4R4G4B4 and R5G6B5.
    aImage file(path.c_str(), A_FORMAT_A4R4G4B4, A_FORMAT_A8R8G8B8);
    aImage second(path.c_str(), A_FORMAT_R5G6B5, A_FORMAT_A8R8G8B8);
    aImage::BloomParam blur;
    blur.radius = 1;
    ASSERT_TRUE(file.SetEffect(aImage::EFFECT_BLUR, &blur));
    // A texture made empty and painted by hand has no file to reload from; it must keep its
    // texture object and its painted pixel across the switch.
    aImage painted(2, 2);
    aImage::LockInfo info;
    ASSERT_TRUE(painted.Lock(info));
    info.SetColorAt(1, 1, 0xFF123456u);
    painted.Unlock();
    const platform::Texture* paintedTexture = painted.GetTextureData()->slots[aImage::SLOT_PLAIN]->texture;
    EXPECT_EQ(file.GetPixel(0, 0), p.argb[0]);

    const int presents = device->count("present");
    server->setVideoMode(false, false, true);
    // Exactly one extra present: the single LOADING frame.
    EXPECT_EQ(device->count("present"), presents + 1);
    const aImage::TextureData* record = file.GetTextureData();
    ASSERT_NE(record->slots[aImage::SLOT_PLAIN]->texture, nullptr);
    EXPECT_EQ(record->slots[aImage::SLOT_PLAIN]->texture->format, A_FORMAT_A4R4G4B4);
    ASSERT_NE(record->slots[aImage::SLOT_BLURRED]->texture, nullptr);
    EXPECT_EQ(record->slots[aImage::SLOT_BLURRED]->texture->format, A_FORMAT_A4R4G4B4);
    EXPECT_EQ(file.GetCurrentSlot(), record->slots[aImage::SLOT_BLURRED].get());
    // Width 8 is 6 + 2 x radius 1: the remade record keeps its blur, and the handle keeps drawing
    // the blurred slot.
    EXPECT_EQ(file.GetWidth(), 8);
    // The expected pixel is the original packed to A4R4G4B4 and unpacked again, which is what the
    // remade 16-bit texture holds.
    EXPECT_EQ(file.GetPixel(0, 0), image_unpack16(A_FORMAT_A4R4G4B4, image_pack16(A_FORMAT_A4R4G4B4, p.argb[0] >> 24,
                                                                                   (p.argb[0] >> 16) & 0xFF,
                                                                                   (p.argb[0] >> 8) & 0xFF,
                                                                                   p.argb[0] & 0xFF)));
    EXPECT_EQ(second.GetTextureData()->slots[aImage::SLOT_PLAIN]->texture->format, A_FORMAT_R5G6B5);
    EXPECT_EQ(painted.GetTextureData()->slots[aImage::SLOT_PLAIN]->texture, paintedTexture);
    EXPECT_EQ(painted.GetPixel(1, 1), 0xFF123456u);

    // And back, with the clock standing still: no "LOADING" frame.
    platform::setClock(nullptr);
    server->setVideoMode(false, true, true);
    // Still only the one present from the first switch, so switching back shows no LOADING frame.
    EXPECT_EQ(device->count("present"), presents + 1);
    EXPECT_EQ(file.GetTextureData()->slots[aImage::SLOT_PLAIN]->texture->format, A_FORMAT_A8R8G8B8);
    EXPECT_EQ(file.GetPixel(0, 0), p.argb[0]);
}

TEST_F(ImageTest, RecordsOutlivingTheirServerReleaseThroughTheirOwnDevice) {
    // A second server: the texture goes back to the device that made it, not to the current one.
    auto image = std::make_unique<aImage>(4, 4);
    ASSERT_EQ(image->GetWidth(), 4);
    const uint32_t handle = image->GetTextureData()->slots[aImage::SLOT_PLAIN]->texture->handle;
    auto secondDevice = std::make_unique<SpriteDevice>();
    SpriteDevice* second = secondDevice.get();
    auto secondServer = std::make_unique<aGraphServer>(std::move(secondDevice), 1024, 768, false, true, true);
    // Constructing the second server makes it the application's current graph server.
    ASSERT_EQ(app.getGraphServer(), secondServer.get());
    const int live = device->liveTextures;
    image.reset();
    EXPECT_EQ(device->liveTextures, live - 1);
    // The release carries the texture's own handle and goes to the first device only; the second
    // device sees no release.
    EXPECT_EQ(device->count("release " + std::to_string(handle)), 1);
    EXPECT_EQ(second->count("release"), 0);

    // No device left: the copy is freed with the record (the leak checker watches this).
    auto orphan = std::make_unique<aImage>(8, 8);
    platform::Texture* texture = orphan->GetTextureData()->slots[aImage::SLOT_PLAIN]->texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->owner, second);
    secondServer.reset();
    // Destroying the server detaches its textures: the owner becomes null and the handle 0, yet
    // the record still holds the texture until orphan is reset.
    EXPECT_EQ(texture->owner, nullptr);
    EXPECT_EQ(texture->handle, 0u);
    orphan.reset();
}

// Runs without the fixture. A load before any aApplication exists logs that the application is
// missing. With an application but no graph server, the creation logs that instead, the handle
// stays at width 0, and DrawAt is still called on it.
TEST(ImageNoServer, CreationLogsWhatIsMissing) {
    std::string log;
    // Log output goes into the local string so both messages can be searched for.
    log_setCapture(&log);
    {
        const aImage image("x.png", A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
        EXPECT_NE(log.find("aImage. Error, aApplication object not created!"), std::string::npos);
    }
    {
        aApplication app;
        const aImage image(4, 4);
        EXPECT_NE(log.find("aImage. Error, aGraphServer object not created!"), std::string::npos);
        EXPECT_EQ(image.GetWidth(), 0);
        image.DrawAt(0, 0);
    }
    log_setCapture(nullptr);
}

// Whatever may change the size a handle draws at moves the size generation on; what a frame does
// with a handle (drawing it, asking for the plain slot it already draws, painting pixels) does not.
TEST_F(ImageTest, SizeGenerationMovesWithEveryChangeOfTheDrawnSize) {
    // Each case reads the global size generation before and after its action and checks whether it
    // moved against the case's flag. The cases run in order on the same handle.
    const std::string a = put("a.png", pngRGBA(pattern(6, 4, true)));
    const std::string b = put("b.png", pngRGBA(pattern(9, 3, true)));
    aImage image(a.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    aImage other(b.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8);
    aImage::BloomParam blur;
    blur.radius = 2;
    struct Case {
        const char* what;
        std::function<void()> act;
        bool moves;
    };
    const Case cases[] = {
        {"drawn", [&] { image.DrawAt(0, 0); }, false},
        {"plain slot asked for again", [&] { ASSERT_TRUE(image.SetEffect(aImage::EFFECT_NONE, nullptr)); }, false},
        {"pixels painted",
         [&] {
             aImage::LockInfo info;
             ASSERT_TRUE(image.Lock(info));
             info.SetColorAt(0, 0, 0xFF102030u);
             image.Unlock();
         },
         false},
        {"blurred", [&] { ASSERT_TRUE(image.SetEffect(aImage::EFFECT_BLUR, &blur)); }, true},
        {"plain again", [&] { ASSERT_TRUE(image.SetEffect(aImage::EFFECT_NONE, nullptr)); }, true},
        {"loaded from another file", [&] { image.Load(b.c_str(), A_FORMAT_A8R8G8B8, A_FORMAT_A8R8G8B8); }, true},
        {"made empty", [&] { image.CreateEmpty(5, 2); }, true},
        {"assigned", [&] { image = other; }, true},
        {"colour depth switched", [&] { server->setVideoMode(false, false, true); }, true},
    };
    for (const Case& c : cases) {
        const uint64_t before = aImage::GetSizeGeneration();
        c.act();
        EXPECT_EQ(aImage::GetSizeGeneration() != before, c.moves) << c.what;
    }
}
