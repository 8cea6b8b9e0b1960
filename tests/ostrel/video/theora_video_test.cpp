/*
 * Tests the YUV-to-BGRA conversion and aTheoraVideo, which decodes Ogg Theora frames into an image
 * on the graphics server. The conversion tests compare every table entry and converted pixel with
 * referenceTerm and reference, which restate the fixed-point formula in 64-bit integers. The
 * player tests decode clips made by theora_fixture and compare sampled pixels, with a tolerance,
 * against the same reference colours. TheoraVideoTest encodes its clips once per suite and puts a
 * RecordingDevice behind an aGraphServer for each test, so uploads, textures and sprites can be
 * counted; it also captures the log. Tests that could hang run their body under withinTimeLimit.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_recording_device.h"
#include "temp_dir.h"
#include "theora_fixture.h"
#include "util/a_log.h"
#include "video/a_theora_video.h"
#include "video/a_yuv_convert.h"

namespace {

using theora_fixture::Yuv;

constexpr Yuv kRed{81, 90, 240};
constexpr Yuv kGreen{145, 54, 34};
constexpr Yuv kBlue{41, 240, 110};
constexpr Yuv kYellow{210, 16, 146};

// The converter's formula written out on its own, in wide integers.
int32_t referenceTerm(int64_t k, int i) {
    // Adding 32768, half of 65536, rounds the 16.16 product to the nearest integer. C++ division
    // truncates toward zero, so a negative n takes the other branch to round down. For k 113508
    // and i 200: 113508 × 72 + 32768 = 8205344, and 8205344 / 65536 = 125.2, so the term is 125.
    // For k 45744 and i 0: n = −5822464, and −((5822464 + 65535) / 65536) = −89, the floor of
    // −88.84.
    const int64_t n = k * (i - 128) + 32768;
    return static_cast<int32_t>(n >= 0 ? n / 65536 : -((-n + 65535) / 65536));  // floor division
}

struct Bgra {
    int b, g, r, a;
};

Bgra reference(int y, int u, int v) {
    // Clamps each channel to 0..255 in 64 bits, and alpha is always 255. Take y 100, u 200, v 128:
    // blue is 100 + 125 = 225, green is 100 − 24 − 0 = 76, and red is 100 + 0 = 100, the last case
    // of GreyClampAndByteOrder.
    auto clamp = [](int64_t x) { return static_cast<int>(x < 0 ? 0 : (x > 255 ? 255 : x)); };
    return {clamp(y + referenceTerm(113508, u)), clamp(y - referenceTerm(22020, u) - referenceTerm(45744, v)),
            clamp(y + referenceTerm(113443, v)), 255};
}

Bgra reference(Yuv c) {
    return reference(c.y, c.u, c.v);
}

Bgra pixelAt(const aTheoraVideo& video, int x, int y) {
    // GetPixel gives an ARGB word: blue is its low byte and alpha its top byte.
    const uint32_t argb = video.GetImage().GetPixel(x, y);
    return {static_cast<int>(argb & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>((argb >> 16) & 0xFF),
            static_cast<int>(argb >> 24)};
}

// The codec is lossy: colours are compared with a tolerance.
::testing::AssertionResult near(const Bgra& got, const Bgra& want, int tolerance = 12) {
    // Only the three colour channels get the tolerance; alpha must match exactly.
    if (std::abs(got.b - want.b) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.r - want.r) <= tolerance && got.a == want.a) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << got.b << ", " << got.g << ", " << got.r << ", " << got.a
                                         << ") want (" << want.b << ", " << want.g << ", " << want.r << ", "
                                         << want.a << ")";
}

// Runs body on another thread and fails (ending the program) when it does not finish in time, so that
// a decoder that never returns cannot hang the test run.
void withinTimeLimit(const std::function<void()>& body) {
    // launch::async forces a new thread. A future from std::async blocks in its destructor until
    // its task ends, so on a timeout the program leaves through _Exit, which runs no destructors.
    // get rethrows any exception thrown by body. An ASSERT inside body returns only from body.
    auto done = std::async(std::launch::async, body);
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        std::fputs("video test did not finish in time\n", stderr);
        std::_Exit(1);
    }
    done.get();
}

// Four colours in the quadrants of the picture (10 × 10 each for a 20 × 20 picture).
theora_fixture::Clip quadrantClip(const theora_fixture::Format& format) {
    // Encodes one frame. The callback places every picture pixel at pictureX + x and pictureY + y
    // in the coded frame, so the player has to cut the picture out of the frame.
    return theora_fixture::encode(format, 1, [&](int, theora_fixture::Planes& planes) {
        for (int y = 0; y < format.pictureHeight; ++y) {
            for (int x = 0; x < format.pictureWidth; ++x) {
                const bool right = x >= format.pictureWidth / 2;
                const bool bottom = y >= format.pictureHeight / 2;
                const Yuv c = bottom ? (right ? kYellow : kBlue) : (right ? kGreen : kRed);
                planes.set(format.pictureX + x, format.pictureY + y, c);
            }
        }
    });
}

void expectQuadrants(const aTheoraVideo& video) {
    const int w = static_cast<int>(video.GetWidth());
    const int h = static_cast<int>(video.GetHeight());
    // Samples each quadrant a quarter of the way in from its outer edges, away from the middle
    // lines where the lossy codec blends neighbouring colours. For 20 × 20 that means pixels 5 and
    // 14.
    const int qx = w / 4;
    const int qy = h / 4;
    EXPECT_TRUE(near(pixelAt(video, qx, qy), reference(kRed)));
    EXPECT_TRUE(near(pixelAt(video, w - 1 - qx, qy), reference(kGreen)));
    EXPECT_TRUE(near(pixelAt(video, qx, h - 1 - qy), reference(kBlue)));
    EXPECT_TRUE(near(pixelAt(video, w - 1 - qx, h - 1 - qy), reference(kYellow)));
}

std::string writeFile(const TempDir& dir, const char* name, const std::vector<uint8_t>& data) {
    const std::string path = dir.folder() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // Empty data skips fwrite and leaves an empty file. The path is returned even when the file
    // could not be made.
    if (f != nullptr) {
        if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    return path;
}

// A short Ogg Vorbis file: Ogg, but no Theora in it.
std::string writeVorbis(const TempDir& dir) {
    const std::string path = dir.folder() + "sound.ogg";
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    // Writes one second of mono 22050 Hz sawtooth running from −0.5 to 0.48 through libsndfile. If
    // sf_open fails, the path is still returned.
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file != nullptr) {
        std::vector<float> samples(22050);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<float>((i % 50) / 50.0 - 0.5);
        }
        sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(file);
    }
    return path;
}

// Sets an environment variable for its lifetime (child processes started meanwhile inherit it).
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the callers pass
    // string literals.
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    // Puts back the value seen at construction, or removes the variable if there was none. Copying
    // is deleted so that this happens once.
    ~ScopedEnv() {
        if (m_had) {
            setenv(m_name, m_old.c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

TEST(YuvConvert, TablesMatchTheFixedPointFormulaForEveryIndex) {
    const aYuvTables& t = yuv_tables();
    // All 256 indices are checked, so one mistaken entry shows at its own index.
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(t.greenFromU[i], referenceTerm(22020, i)) << i;
        ASSERT_EQ(t.greenFromV[i], referenceTerm(45744, i)) << i;
        ASSERT_EQ(t.redFromV[i], referenceTerm(113443, i)) << i;
        ASSERT_EQ(t.blueFromU[i], referenceTerm(113508, i)) << i;
    }
}

TEST(YuvConvert, GreyClampAndByteOrder) {
    struct Case {
        uint8_t y, u, v;
        uint8_t bgra[4];
    };
    const Case cases[] = {
        {128, 128, 128, {128, 128, 128, 255}},
        {255, 128, 255, {255, 166, 255, 255}},  // red clamps to 255
        {0, 128, 0, {0, 89, 0, 255}},            // red clamps to 0
        {100, 200, 128, {225, 76, 100, 255}},    // blue comes first
    };
    for (const Case& c : cases) {
        // yuv_pixel packs alpha, red, green and blue from the top byte down. yuv_toBgra writes
        // blue, green, red and alpha in memory order. Both are checked against the same four
        // bytes, which also match reference.
        const uint32_t word = yuv_pixel(c.y, c.u, c.v);
        const Bgra want = reference(c.y, c.u, c.v);
        EXPECT_EQ(c.bgra[0], want.b);
        EXPECT_EQ(c.bgra[1], want.g);
        EXPECT_EQ(c.bgra[2], want.r);
        EXPECT_EQ(word, 0xFF000000u | (uint32_t(c.bgra[2]) << 16) | (uint32_t(c.bgra[1]) << 8) | c.bgra[0]);

        uint8_t out[4] = {};
        aYuvPlanes one;
        one.y = &c.y;
        one.u = &c.u;
        one.v = &c.v;
        // Converts the single pixel at 0, 0 into a 4-byte row.
        yuv_toBgra(one, 0, 0, 1, 1, out, 4);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(c.bgra, c.bgra + 4));
    }
}

TEST(YuvConvert, PictureRectangleOfEverySubsamplingWithBottomUpRows) {
    constexpr int W = 48, H = 18;
    uint32_t seed = 12345;
    // A linear congruential generator fills the planes from the upper half of its state. The fixed
    // seed makes every run, and every failure, the same.
    auto next = [&] { return static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16); };
    // Shifts (1, 1), (1, 0) and (0, 0) halve the chroma planes both ways, across only, and not at
    // all.
    for (const auto& [sx, sy] : {std::pair{1, 1}, std::pair{1, 0}, std::pair{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "chroma shift " << sx << ", " << sy);
        // With W 48, H 18 and both shifts 1, the chroma planes are 24 × 9.
        const int cw = W >> sx, ch = H >> sy;
        std::vector<uint8_t> y(W * H), u(cw * ch), v(cw * ch);
        for (auto* plane : {&y, &u, &v}) {
            for (uint8_t& s : *plane) s = next();
        }
        // Rows stored bottom-up: the first row is the last in memory and the strides are negative.
        aYuvPlanes planes;
        // Each plane pointer starts at its last row in memory, which is the picture's first row;
        // the negative strides then step upward.
        planes.y = y.data() + (H - 1) * W;
        planes.u = u.data() + (ch - 1) * cw;
        planes.v = v.data() + (ch - 1) * cw;
        planes.yStride = -W;
        planes.uvStride = -cw;
        planes.chromaShiftX = sx;
        planes.chromaShiftY = sy;
        const int px = 3, py = 5, pw = 37, ph = 11;  // odd position and size
        // Each output row gets 8 spare bytes after its 37 pixels. All bytes start as 0xAB, so a
        // write past pw pixels shows.
        const int pitch = pw * 4 + 8;
        std::vector<uint8_t> out(static_cast<std::size_t>(pitch) * ph, 0xAB);
        yuv_toBgra(planes, px, py, pw, ph, out.data(), pitch);
        for (int r = 0; r < ph; ++r) {
            for (int c = 0; c < pw; ++c) {
                const int fy = py + r, fx = px + c;
                // Picture row fy sits at memory row H − 1 − fy. Its chroma is row fy >> sy from
                // the top, at memory row ch − 1 − (fy >> sy). For fy 5 and sy 1 that is chroma row
                // 2, memory row 6 of 9.
                const Bgra want = reference(y[(H - 1 - fy) * W + fx], u[(ch - 1 - (fy >> sy)) * cw + (fx >> sx)],
                                            v[(ch - 1 - (fy >> sy)) * cw + (fx >> sx)]);
                const uint8_t* p = out.data() + r * pitch + c * 4;
                ASSERT_EQ(p[0], want.b) << c << "," << r;
                ASSERT_EQ(p[1], want.g) << c << "," << r;
                ASSERT_EQ(p[2], want.r) << c << "," << r;
                ASSERT_EQ(p[3], 255);
            }
            EXPECT_EQ(out[r * pitch + pw * 4], 0xAB);  // nothing beyond the row
        }
    }
}

class TheoraVideoTest : public ::testing::Test {
protected:
    // The clips are encoded once for the suite, shared by its tests and deleted after the last
    // one. s_three holds three frames (red, green, blue); s_headersOnly holds stream headers and
    // no frame.
    static void SetUpTestSuite() {
        s_three = new theora_fixture::Clip(theora_fixture::flatColours({}, {kRed, kGreen, kBlue}));
        s_headersOnly = new theora_fixture::Clip(theora_fixture::flatColours({}, {}));
    }
    static void TearDownTestSuite() {
        delete s_three;
        delete s_headersOnly;
    }
    // Frame images live on a device without a display, their pixels on the CPU.
    TheoraVideoTest() {
        // The graph server takes ownership of the device. m_device keeps a raw pointer to it, used
        // to count calls and set maxTextureSize, which stays valid while m_graphServer lives.
        auto device = std::make_unique<platform::RecordingDevice>(1024, 768);
        m_device = device.get();
        m_graphServer = std::make_unique<aGraphServer>(std::move(device), 1024, 768, false, false, true);
        m_app.setGraphServer(m_graphServer.get());
    }
    // Members are destroyed in reverse order, so m_graphServer goes before m_app. Clearing the
    // application's pointer first means it never holds one to a freed server.
    ~TheoraVideoTest() override { m_app.setGraphServer(nullptr); }
    void SetUp() override { log_setCapture(&m_log); }
    void TearDown() override { log_setCapture(nullptr); }

    static bool open(aTheoraVideo& video, const std::vector<uint8_t>& data, bool loop) {
        // The fixed name "clip.ogv" is passed along with the bytes.
        return video.OpenMemory(data.data(), data.size(), loop, "clip.ogv");
    }

    // Files whose frame packets are not frames: garbage, cut in half (after a garbage first one), empty.
    static std::vector<std::vector<uint8_t>> damagedClips() {
        // All three files keep the real header packets. garbage holds noise of each frame's
        // length. halves holds the first garbage packet, then the first half of every frame: four
        // packets. empty holds zero-length packets.
        std::vector<std::vector<uint8_t>> garbage, halves, empty;
        uint32_t seed = 99;
        for (const std::vector<uint8_t>& frame : s_three->framePackets) {
            std::vector<uint8_t> noise(frame.size());
            // The same seed on every call makes identical noise each time the clips are built.
            for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
            noise[0] &= 0x7F;  // a data packet, not a header
            garbage.push_back(noise);
            halves.emplace_back(frame.begin(), frame.begin() + static_cast<long>(frame.size() / 2));
            empty.emplace_back();
        }
        halves.insert(halves.begin(), garbage.front());
        std::vector<std::vector<uint8_t>> files;
        for (const auto* frames : {&garbage, &halves, &empty}) {
            files.push_back(theora_fixture::mux(s_three->headerPackets, *frames));
        }
        return files;
    }
    // Opens the file and updates it until it ends, as a player would watch it.
    static void expectPlaysToTheEnd(const std::vector<uint8_t>& file) {
        aTheoraVideo video;
        ASSERT_TRUE(open(video, file, false));
        // Ten updates of 0.1 s give the three-frame clip time to end; the loop stops early once
        // the video closes.
        for (int i = 0; i < 10 && video.IsOpen(); ++i) {
            video.Update(0.1f);
        }
        EXPECT_FALSE(video.IsOpen());
    }

    static theora_fixture::Clip* s_three;
    static theora_fixture::Clip* s_headersOnly;
    aApplication m_app;
    platform::RecordingDevice* m_device = nullptr;
    std::unique_ptr<aGraphServer> m_graphServer;
    std::string m_log;
};
theora_fixture::Clip* TheoraVideoTest::s_three = nullptr;
theora_fixture::Clip* TheoraVideoTest::s_headersOnly = nullptr;

TEST_F(TheoraVideoTest, PlaysOneFramePerFrameTimeAndAtMostOnePerUpdate) {
    aTheoraVideo video;
    ASSERT_TRUE(open(video, s_three->ogg, false));
    EXPECT_TRUE(video.IsOpen());
    EXPECT_EQ(video.GetWidth(), 32u);
    EXPECT_EQ(video.GetHeight(), 32u);
    EXPECT_EQ(video.GetFramesDecoded(), 0);

    struct Step {
        float dt;
        int frames;  // decoded so far
        const Yuv* colour;
    };
    // Frames are 0.1 s apart, so the second 0.05 s update reaches 0.1 s and decodes frame 2. The
    // 0.3 s update covers three frame times but decodes only one frame.
    const Step steps[] = {
        {0.0f, 1, &kRed},     // the first update shows the first frame at once
        {0.0f, 1, &kRed},     // no time: the frame stays
        {0.05f, 1, &kRed},    //
        {0.05f, 2, &kGreen},  // 0.1 s after the first
        {0.3f, 3, &kBlue},    // a long update still decodes one frame
        {0.0f, 3, &kBlue},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        video.Update(steps[i].dt);
        EXPECT_EQ(video.GetFramesDecoded(), steps[i].frames) << "step " << i;
        // Uploads must equal the frames decoded, so an update that decodes nothing sends nothing
        // to the device.
        EXPECT_EQ(m_device->count("upload"), steps[i].frames) << "step " << i;  // only new frames are sent
        EXPECT_TRUE(near(pixelAt(video, 16, 16), reference(*steps[i].colour))) << "step " << i;
    }
    EXPECT_TRUE(video.IsOpen());
    // The end without loop: closed, the last frame stays.
    video.Update(0.1f);
    EXPECT_FALSE(video.IsOpen());
    EXPECT_TRUE(near(pixelAt(video, 16, 16), reference(kBlue)));
    video.Update(1.0f);
    EXPECT_EQ(video.GetFramesDecoded(), 3);
    EXPECT_EQ(m_device->count("upload"), 3);
    // A closed video still draws its last frame, whole or a part of it.
    video.Draw(10.0f, 20.0f, 0xFF808080);
    aRect part;
    part.Set(0, 0, 16, 16);
    video.Draw(0.0f, 0.0f, 0xFFFFFFFF, &part);
    // Each Draw issues one sprite, the one with a part rectangle too.
    EXPECT_EQ(m_device->count("sprite"), 2);
    EXPECT_TRUE(near(pixelAt(video, 5, 5), reference(kBlue)));
}

TEST_F(TheoraVideoTest, LoopingStartsAgainWithTheFirstFrame) {
    aTheoraVideo video;
    ASSERT_TRUE(open(video, s_three->ogg, true));
    // Seven updates of 0.1 s wrap round twice, with red following blue. GetFramesDecoded keeps
    // counting across loops, which gives 7.
    const Yuv* expected[] = {&kRed, &kGreen, &kBlue, &kRed, &kGreen, &kBlue, &kRed};
    for (const Yuv* colour : expected) {
        video.Update(0.1f);
        EXPECT_TRUE(near(pixelAt(video, 16, 16), reference(*colour)));
    }
    EXPECT_TRUE(video.IsOpen());
    EXPECT_EQ(video.GetFramesDecoded(), 7);

    // Re-opening starts over.
    ASSERT_TRUE(open(video, s_three->ogg, true));
    video.Update(0.0f);
    EXPECT_TRUE(near(pixelAt(video, 16, 16), reference(kRed)));
}

// The frame image is made with the first picture: an opened video that never plays costs no
// texture, and a video opened again shows nothing of the stream before until its own first picture.
TEST_F(TheoraVideoTest, FrameImageIsMadeWithTheFirstPicture) {
    aTheoraVideo video;
    ASSERT_TRUE(open(video, s_three->ogg, true));
    // Opening alone makes no texture and leaves an image of width 0, so Draw issues no sprite.
    EXPECT_EQ(m_device->count("texture"), 0);
    EXPECT_EQ(video.GetImage().GetWidth(), 0);
    video.Draw(0.0f, 0.0f);
    EXPECT_EQ(m_device->count("sprite"), 0);

    video.Update(0.0f);
    video.Update(0.1f);
    // Two pictures have been shown but only one texture exists: the image made with the first
    // picture is reused.
    EXPECT_EQ(m_device->count("texture"), 1);  // one image for every frame
    EXPECT_EQ(video.GetImage().GetWidth(), 32);
    EXPECT_TRUE(near(pixelAt(video, 16, 16), reference(kGreen)));

    ASSERT_TRUE(open(video, s_three->ogg, true));
    // Opening again clears the image, so a pixel reads 0 until the new stream's first picture.
    EXPECT_EQ(video.GetImage().GetPixel(16, 16), 0u);  // the green frame is gone
    video.Draw(0.0f, 0.0f);
    EXPECT_EQ(m_device->count("sprite"), 0);
    video.Update(0.0f);
    EXPECT_TRUE(near(pixelAt(video, 16, 16), reference(kRed)));
    video.Draw(0.0f, 0.0f);
    EXPECT_EQ(m_device->count("sprite"), 1);

    // A stream without frames never makes one.
    aTheoraVideo empty;
    const int textures = m_device->count("texture");
    ASSERT_TRUE(open(empty, s_headersOnly->ogg, false));
    empty.Update(0.1f);
    EXPECT_EQ(m_device->count("texture"), textures);
}

TEST_F(TheoraVideoTest, HeadersWithoutFramesEndWithoutShowingAnything) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looped" : "once");
        m_log.clear();
        // If a looped stream without frames kept the update from returning, the time limit ends
        // the run.
        withinTimeLimit([&] {
            aTheoraVideo video;
            ASSERT_TRUE(open(video, s_headersOnly->ogg, loop));
            for (int i = 0; i < 3; ++i) {
                video.Update(0.1f);
            }
            EXPECT_FALSE(video.IsOpen());
            EXPECT_EQ(video.GetFramesDecoded(), 0);
            EXPECT_EQ(m_device->count("upload"), 0);
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    ASSERT_EQ(video.GetImage().GetPixel(x, y), 0u) << x << "," << y;  // the image is untouched
                }
            }
        });
        if (loop) {
            // Only the looped run is required to log "no frame".
            EXPECT_NE(m_log.find("no frame"), std::string::npos) << m_log;
        }
    }
}

TEST_F(TheoraVideoTest, CutFilePlaysWhatItHoldsThenEnds) {
    // The file is cut inside its last page, so two whole frames remain, as GetFramesDecoded shows
    // below; the size check only confirms a cut was made.
    const std::vector<uint8_t> cut = theora_fixture::cutInLastPage(s_three->ogg);
    ASSERT_LT(cut.size(), s_three->ogg.size());
    withinTimeLimit([&] {
        aTheoraVideo video;
        ASSERT_TRUE(open(video, cut, false));
        for (int i = 0; i < 5; ++i) {
            video.Update(0.1f);
        }
        EXPECT_FALSE(video.IsOpen());
        EXPECT_EQ(video.GetFramesDecoded(), 2);
        EXPECT_TRUE(near(pixelAt(video, 16, 16), reference(kGreen)));
    });
    // Looped, it goes round the frames it has.
    withinTimeLimit([&] {
        aTheoraVideo video;
        ASSERT_TRUE(open(video, cut, true));
        for (int i = 0; i < 3; ++i) {
            video.Update(0.1f);
        }
        EXPECT_TRUE(video.IsOpen());
        // The third update shows red again: the loop goes back to the start after the two frames
        // the file holds.
        EXPECT_TRUE(near(pixelAt(video, 16, 16), reference(kRed)));
    });
}

TEST_F(TheoraVideoTest, BytesBetweenPagesAreSkippedWithoutLosingPages) {
    struct Case {
        const char* name;
        std::size_t at;
    };
    const Case cases[] = {
        {"before the first page", 0},
        {"before the last page", theora_fixture::lastPageStart(s_three->ogg)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 20 junk bytes go in at the given offset. The player must find the next page and still
        // decode all three frames.
        const std::vector<uint8_t> file = theora_fixture::withJunk(s_three->ogg, c.at, 20);
        withinTimeLimit([&] {
            aTheoraVideo video;
            ASSERT_TRUE(open(video, file, false));
            const Yuv* expected[] = {&kRed, &kGreen, &kBlue};
            for (const Yuv* colour : expected) {
                video.Update(0.1f);
                EXPECT_TRUE(near(pixelAt(video, 16, 16), reference(*colour)));
            }
            EXPECT_EQ(video.GetFramesDecoded(), 3);
            video.Update(0.1f);
            EXPECT_FALSE(video.IsOpen());
        });
    }
}

TEST_F(TheoraVideoTest, DamagedFramePacketsNeverStopPlayback) {
    for (const std::vector<uint8_t>& file : damagedClips()) {
        // Each damaged file must close within ten updates, whatever its packets decode to.
        withinTimeLimit([&] { expectPlaysToTheEnd(file); });
    }
    // The same packets unharmed play as before.
    aTheoraVideo video;
    // Muxing the untouched packets again shows that the damage, and not the muxing, is what the
    // files above exercise.
    ASSERT_TRUE(open(video, theora_fixture::mux(s_three->headerPackets, s_three->framePackets), false));
    video.Update(0.0f);
    video.Update(0.1f);
    EXPECT_TRUE(near(pixelAt(video, 16, 16), reference(kGreen)));
}

// A program that has run for a while is handed memory that still holds what was there before, and
// the decoder leaves its picture planes unset until a frame packet has decoded: planes asked for
// after a damaged first frame point wherever that memory says. The damaged clips play here in a
// process of their own in which every allocation starts filled with a pattern, as used memory might.
TEST_F(TheoraVideoTest, DamagedFirstFramesInUsedMemoryNeverStopPlayback) {
    // The fill settings are appended to any ASAN_OPTIONS already set, so earlier sanitizer
    // settings still apply. The size limit lets whole allocations be filled.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string fill = "malloc_fill_byte=90:max_malloc_fill_size=2147483647";
    const ScopedEnv asanFill("ASAN_OPTIONS", asan != nullptr && *asan != 0 ? std::string(asan) + ":" + fill : fill);
    const ScopedEnv libcFill("MALLOC_PERTURB_", "165");  // the C library's malloc fills with 165 ^ 255 = 90
    // The current style is saved and put back after the check, so later death tests keep theirs.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a new process, started with the settings above
    // The child writes "played" and exits with 0 only when none of its assertions failed.
    // EXPECT_EXIT checks both the exit code and that stderr matches "played". _Exit leaves without
    // running any more of the child's test code.
    EXPECT_EXIT(
        {
            for (const std::vector<uint8_t>& file : damagedClips()) {
                withinTimeLimit([&] { expectPlaysToTheEnd(file); });
            }
            const bool passed = !::testing::Test::HasFailure();
            std::fputs(passed ? "played\n" : "failed\n", stderr);
            std::_Exit(passed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "played");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(TheoraVideoTest, PicturesTheDeviceCannotHoldAndStreamsWithoutRateAreRefused) {
    // The identification header: frame height in 16-pixel blocks (16 bits, big-endian) at byte 12,
    // picture width (24 bits) at byte 14, frame-rate numerator (32 bits) at byte 22.
    auto withHeader = [&](std::size_t at, std::size_t size, uint8_t value = 0) {
        std::vector<std::vector<uint8_t>> headers = s_three->headerPackets;
        for (std::size_t i = 0; i < size; ++i) headers[0][at + i] = value;
        return theora_fixture::mux(headers, s_three->framePackets);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int maxTextureSize;
    };
    const Case cases[] = {
        {"picture width 0", withHeader(14, 3), 4096},
        {"frame rate 0", withHeader(22, 4), 4096},
        {"larger than the largest texture", s_three->ogg, 31},
        // Refused before the decoder allocates a frame of a million rows.
        {"coded frame far larger than its picture", withHeader(12, 2, 0xF0), 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 31 is one less than the clip's 32-pixel picture.
        m_device->maxTextureSize = c.maxTextureSize;
        m_log.clear();
        aTheoraVideo video;
        EXPECT_FALSE(open(video, c.file, true));
        EXPECT_FALSE(video.IsOpen());
        // Each refusal logs a line naming aTheoraVideo::Open(), and an update after a refused open
        // decodes nothing.
        EXPECT_NE(m_log.find("aTheoraVideo::Open()"), std::string::npos);
        video.Update(0.1f);
        EXPECT_EQ(video.GetFramesDecoded(), 0);
    }
    // Set back to 4096, so the last open below must fit.
    m_device->maxTextureSize = 4096;
    aTheoraVideo video;
    EXPECT_TRUE(open(video, s_three->ogg, true));  // 32 fits
}

TEST_F(TheoraVideoTest, FilesWithoutTheoraAreRefused) {
    TempDir dir;
    // 20000 bytes of one 19-character phrase, repeated.
    std::vector<uint8_t> text(20000);
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<uint8_t>("not a video at all "[i % 19]);
    }
    struct Case {
        const char* what;
        std::string path;
        const char* log;
    };
    const Case cases[] = {
        {"vorbis", writeVorbis(dir), "No Theora video"},
        {"text", writeFile(dir, "text.ogv", text), "No Theora video"},
        {"empty", writeFile(dir, "empty.ogv", {}), "No Theora video"},
        {"missing", dir.folder() + "missing.ogv", "Cannot find video"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_log.clear();
        withinTimeLimit([&] {
            aTheoraVideo video;
            // Opens from a path. A missing file and a file with no Theora stream log different
            // lines, checked after the run.
            EXPECT_FALSE(video.Open(c.path.c_str(), true));
            EXPECT_FALSE(video.IsOpen());
            video.Update(1.0f);
            EXPECT_EQ(video.GetFramesDecoded(), 0);
        });
        EXPECT_NE(m_log.find(c.log), std::string::npos) << m_log;
    }
    // A good file on disk plays.
    aTheoraVideo video;
    ASSERT_TRUE(video.Open(writeFile(dir, "good.ogv", s_three->ogg).c_str(), false));
    video.Update(0.0f);
    EXPECT_TRUE(near(pixelAt(video, 16, 16), reference(kRed)));
}

TEST_F(TheoraVideoTest, PictureIsTakenFromItsPlaceInTheFrameForEverySubsampling) {
    struct Case {
        const char* what;
        th_pixel_fmt format;
        int x, y, w, h;
    };
    const Case cases[] = {
        {"4:2:0 at an offset", TH_PF_420, 4, 6, 20, 20},
        {"4:2:0 whole frame", TH_PF_420, 0, 0, 32, 32},
        {"4:2:2", TH_PF_422, 0, 0, 32, 32},
        {"4:4:4", TH_PF_444, 0, 0, 32, 32},
        {"4:4:4 at an offset", TH_PF_444, 6, 2, 20, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        theora_fixture::Format format;
        format.pixelFormat = c.format;
        format.pictureX = c.x;
        format.pictureY = c.y;
        format.pictureWidth = c.w;
        format.pictureHeight = c.h;
        format.quality = 63;
        // Quality 63 keeps the flat colours close to their reference values.
        const theora_fixture::Clip clip = quadrantClip(format);
        aTheoraVideo video;
        ASSERT_TRUE(open(video, clip.ogg, false));
        // Width and height are those of the picture rectangle, not of the coded frame around it.
        EXPECT_EQ(video.GetWidth(), static_cast<uint32_t>(c.w));
        EXPECT_EQ(video.GetHeight(), static_cast<uint32_t>(c.h));
        video.Update(0.0f);
        ASSERT_EQ(video.GetFramesDecoded(), 1);
        expectQuadrants(video);
    }
}

}  // namespace
