// Layered animations: the ".ini" reader, automatic frames, play-list timing, hooks, frame jumps,
// drawing and hit tests on the recording device; the layered animation manager.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "gfx/a_advanim.h"
#include "gfx/a_advanimmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_imagemanager.h"
#include "platform/pf_recording_device.h"
#include "temp_dir.h"
#include "util/a_file.h"
#include "util/a_log.h"

namespace {

// Counts the hooks and notes the frame number at every frame change.
class CountingAnim : public aAdvAnim {
public:
    // Frame numbers in the order OnFrameChanged saw them.
    std::vector<int32_t> frames;
    // Counts OnPlayEntryStarted calls.
    int started = 0;
    // Counts OnPlayListEnd calls.
    int listEnds = 0;

protected:
    void OnFrameChanged() override { frames.push_back(GetFrameNumber()); }
    void OnPlayEntryStarted() override { ++started; }
    void OnPlayListEnd() override { ++listEnds; }
};

// Reset in SetUp and counted by countingReader, which SetUp installs as the pixel reader, so tests
// can see how many pixels a hit test read.
int g_pixelReads = 0;
uint32_t countingReader(const aImage& image, int x, int y) {
    ++g_pixelReads;
    return image.GetPixel(x, y);
}

// n frames of a 1 x 1 rectangle, without an image.
std::string frames(int n) {
    std::string out;
    // Each line is a tagged Frame value, so it adds exactly one frame to the section it follows.
    for (int i = 0; i < n; ++i) out += "Frame = (Rect=0 0 1 1)\n";
    return out;
}

class AdvAnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Capture starts first, so messages logged while the device and server are built land in
        // log too.
        log_setCapture(&log);
        auto owned = std::make_unique<platform::RecordingDevice>(1024, 768);
        // The raw pointer lets tests read the recorded calls after the server has taken ownership
        // of the device.
        device = owned.get();
        server = std::make_unique<aGraphServer>(std::move(owned), 1024, 768, false, true, true);
        g_pixelReads = 0;
        advAnim::SetPixelReader(countingReader);
    }
    void TearDown() override {
        // The reader is removed before the server goes and capture ends last, so shutdown messages
        // are still captured.
        advAnim::SetPixelReader(nullptr);
        server.reset();
        log_setCapture(nullptr);
        file_forgetDiskCache();
    }

    template <typename Anim = aAdvAnim>
    std::unique_ptr<Anim> load(const std::string& text) {
        auto anim = std::make_unique<Anim>();
        // The source is named "test.ini", which is why the animations report the name "test";
        // EXPECT rather than ASSERT still returns the animation when loading fails.
        EXPECT_TRUE(anim->LoadFromMemory(text.data(), text.size(), "test.ini", nullptr, ""));
        return anim;
    }
    bool logged(const std::string& text) const { return log.find(text) != std::string::npos; }

    aApplication app;
    std::string log;
    platform::RecordingDevice* device = nullptr;
    std::unique_ptr<aGraphServer> server;
};

TEST_F(AdvAnimTest, AutoFramesCutRowByRow) {
    struct Case {
        int imageWidth, imageHeight, width, height, indent, count;
        bool result;
        std::vector<std::pair<int, int>> cells;
    };
    const Case cases[] = {
        {200, 100, 64, 48, 0, 6, true, {{0, 0}, {64, 0}, {128, 0}, {192, 0}, {0, 48}, {64, 48}}},
        {200, 100, 64, 48, 1, 6, true, {{0, 0}, {65, 0}, {130, 0}, {195, 0}, {0, 49}, {65, 49}}},
        {128, 48, 64, 64, 0, 3, false, {}},                // lower than one cell
        {128, 48, 64, 48, 0, 3, false, {{0, 0}, {64, 0}}},  // runs out of image
        {128, 48, 64, 48, 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.imageWidth << "x" << c.imageHeight << " indent " << c.indent);
        aImage image;
        image.CreateEmpty(c.imageWidth, c.imageHeight);
        // The general section only sets the cell size and pixel indent passed to AddAutoFrames.
        auto anim = load("[_General_]\nWidth=" + std::to_string(c.width) + "\nHeight=" + std::to_string(c.height) +
                         "\nPixelIndent=" + std::to_string(c.indent) + "\n");
        advAnim::aAdvAnimBlock block(anim.get());
        // Cells step right by width + indent (65 with indent 1) while their left edge lies inside
        // the image, so x = 192 still starts a cell in a 200-wide image, then drop by height +
        // indent; a row must fit its whole height, so 64-high cells give none in a 48-high image,
        // and frames cut before the image runs out are kept even when the result is false.
        EXPECT_EQ(block.AddAutoFrames(&image, c.count, anim->GetPixelIndent()), c.result);
        ASSERT_EQ(block.GetFrames().size(), c.cells.size());
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            const aAdvAnimFrame& f = block.GetFrames()[i];
            EXPECT_EQ(f.rect.x, c.cells[i].first);
            EXPECT_EQ(f.rect.y, c.cells[i].second);
            EXPECT_EQ(f.rect.width, c.width);
            EXPECT_EQ(f.rect.height, c.height);
            EXPECT_EQ(f.image, &image);
        }
    }
    // No image: nothing.
    auto anim = load("[_General_]\nWidth=8\nHeight=8\n");
    advAnim::aAdvAnimBlock block(anim.get());
    // No image and no frames, whatever the count.
    EXPECT_FALSE(block.AddAutoFrames(nullptr, 3, false));
    EXPECT_TRUE(block.GetFrames().empty());
}

TEST_F(AdvAnimTest, ReaderSettingsPlayListAndFrames) {
    auto anim = load(
        "[_General_]\nWidth=64\nHeight=48\nSpeed=1.5\nReverse=0\nPingPong=1\nAutoStart=1\nShowStoped=1\nNLoops=0\n"
        "[_Play_]\nwalk = (Fps=12)(NLoops=0)\nturn = plain text\nturn = (Reverse=1)(PingPong=1)(NLoops=3)\n"
        "[walk]\nFrame = (Rect=-3 4 -5 70000)(Disp=-3000000000 5)\nFrame = no tags\nFrame = (Disp=7 8)\nColour = x\n"
        "[turn]\n" +
        frames(2));
    // The name comes from "test.ini" without its extension.
    EXPECT_EQ(anim->GetName(), "test");
    EXPECT_EQ(anim->GetWidth(), 64);
    EXPECT_EQ(anim->GetSpeed(), 1.5f);
    EXPECT_TRUE(anim->IsPingPong());
    EXPECT_TRUE(anim->IsShowStopped());
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_EQ(anim->GetLoops(), 0);
    const auto& list = anim->GetPlayList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].blockName, "walk");
    EXPECT_EQ(list[0].fps, 12);
    EXPECT_EQ(list[0].loops, 0);
    // "plain text" carries no tags, so that entry keeps the defaults of 30 fps, one loop and
    // forward play.
    EXPECT_EQ(list[1].fps, 30);
    EXPECT_EQ(list[1].loops, 1);
    EXPECT_FALSE(list[1].reverse);
    EXPECT_TRUE(list[2].reverse);
    EXPECT_TRUE(list[2].pingPong);
    EXPECT_EQ(list[2].loops, 3);

    const auto& walk = anim->GetBlocks().at("walk").GetFrames();
    // "Frame = no tags" is skipped, and the unknown Colour key adds nothing either.
    ASSERT_EQ(walk.size(), 2u);  // the untagged value adds none
    EXPECT_EQ(walk[0].rect.x, -3);
    EXPECT_EQ(walk[0].rect.y, 4);
    EXPECT_EQ(walk[0].rect.width, 65531);  // read as 16 bits
    // 70000 wraps to 70000 - 65536 = 4464.
    EXPECT_EQ(walk[0].rect.height, 70000 - 65536);
    EXPECT_EQ(walk[0].dispX, INT32_MIN);  // read wide, then held in 32 bits
    EXPECT_EQ(walk[0].dispY, 5);
    // A frame with only Disp keeps an empty rectangle.
    EXPECT_EQ(walk[1].rect, aRect());
    EXPECT_EQ(walk[1].dispX, 7);
    // walk loops for ever (-1), turn once (2), turn three times (6).
    EXPECT_EQ(anim->GetTotalFrames(), -1 + 2 + 6);
}

TEST_F(AdvAnimTest, MissingFileIsRefused) {
    aAdvAnim anim;
    EXPECT_FALSE(anim.Load("/nonexistent/Door.ini", nullptr, ""));
    EXPECT_TRUE(logged("aAdvAnim::Load(). File '/nonexistent/Door.ini' not exist!")) << log;
}

TEST_F(AdvAnimTest, ManyFramesInOneUpdateKeepTheRest) {
    auto anim = load("[_General_]\nAutoStart=1\n[_Play_]\na=(Fps=10)\n[a]\n" + frames(8));
    anim->Update(0.35f);
    // At 10 fps each frame lasts 0.1 s, so 0.35 s moves three frames and 0.05 s stays in the
    // block's time.
    EXPECT_EQ(anim->GetFrameNumber(), 3);
    EXPECT_EQ(anim->GetCurrentBlock()->GetFrameIndex(), 3);
    EXPECT_NEAR(anim->GetCurrentBlock()->GetTime(), 0.05f, 1e-5f);
}

TEST_F(AdvAnimTest, LoopsThenTheNextEntryStartsInTheSameUpdate) {
    for (const char* speed : {"1", "2"}) {
        SCOPED_TRACE(speed);
        // Speed scales time, so at speed 2 half the seconds give the same progress: 1.55 * 0.5 * 2
        // = 1.55.
        const float k = speed[0] == '2' ? 0.5f : 1.0f;
        auto anim = load<CountingAnim>(std::string("[_General_]\nAutoStart=1\nSpeed=") + speed +
                                       "\n[_Play_]\na=(Fps=10)(NLoops=2)\nb=(Fps=10)\n[a]\n" + frames(8) + "[b]\n" +
                                       frames(3));
        // Entry a is 8 frames looped twice, 16 frames or 1.6 s, so at 1.55 s it shows its last
        // frame, 15.
        anim->Update(1.55f * k);
        EXPECT_EQ(anim->GetCurrentEntry(), 0);
        EXPECT_EQ(anim->GetFrameNumber(), 15);
        anim->Update(0.1f * k);  // a ends at 1.6 s
        EXPECT_EQ(anim->GetCurrentEntry(), 1);
        // Frame numbers continue across entries, so b's first frame is 16, and the 0.05 s past a's
        // end is already spent in b.
        EXPECT_EQ(anim->GetFrameNumber(), 16);
        EXPECT_EQ(anim->started, 1);
        EXPECT_TRUE(anim->GetCurrentBlock()->IsPlaying());
        EXPECT_NEAR(anim->GetCurrentBlock()->GetTime(), 0.05f, 1e-4f);
        // Changes to frames 1 through 15 and then 16: sixteen in all.
        EXPECT_EQ(anim->frames.size(), 16u);
    }
}

// Ping-pong from the file, or set on an animation whose file does not ask for it.
TEST_F(AdvAnimTest, PingPongRunsUpDownUp) {
    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile);
        auto anim = load<CountingAnim>(std::string("[_General_]\nAutoStart=1\nNLoops=3\n") +
                                       (fromFile ? "PingPong=1\n" : "") + "[_Play_]\na=(Fps=10)\nb=(Fps=10)\n[a]\n" +
                                       frames(2) + "[b]\n" + frames(2));
        if (!fromFile) anim->SetPingPong(true);
        EXPECT_TRUE(anim->IsPingPong());
        // At most 20 updates, so an animation that never stops ends the loop anyway.
        for (int i = 0; i < 20 && anim->IsPlaying(); ++i) anim->Update(0.1f);
        EXPECT_FALSE(anim->IsPlaying());
        // a gives frames 0-1 and b gives 2-3; the list runs forward, back and forward again, one
        // loop per pass, three in all.
        EXPECT_EQ(anim->frames, (std::vector<int32_t>{1, 2, 3, 2, 1, 0, 1, 2, 3}));
        EXPECT_EQ(anim->listEnds, 3);
        EXPECT_EQ(anim->started, 5);
        anim->SetPingPong(false);
        EXPECT_FALSE(anim->IsPingPong());
    }
}

TEST_F(AdvAnimTest, SetFrameFindsTheEntryAndTheFrame) {
    auto anim = load("[_General_]\nAutoStart=1\n[_Play_]\na=(Fps=10)\nb=(Fps=10)\n[a]\n" + frames(10) + "[b]\n" +
                     frames(10));
    // a covers frames 0-9 and b covers 10-19, so 15 is b's frame 5.
    EXPECT_TRUE(anim->SetFrame(15));
    EXPECT_EQ(anim->GetCurrentEntry(), 1);
    EXPECT_EQ(anim->GetCurrentBlock()->GetFrameIndex(), 5);
    EXPECT_EQ(anim->GetFrameNumber(), 15);
    // 20 is one past the last frame.
    EXPECT_FALSE(anim->SetFrame(20));
    EXPECT_FALSE(anim->SetFrame(-1));
    anim->SetPlaying(false);
    // A stopped animation refuses frame jumps.
    EXPECT_FALSE(anim->SetFrame(3));
}

TEST_F(AdvAnimTest, PlayListsThatCannotUseTimeReturnAtOnce) {
    // Every entry empty (a missing texture, untagged frames, no section at all), looping for ever.
    auto empty = load(
        "[_General_]\nAutoStart=1\nNLoops=0\n[_Play_]\nghost=(Fps=10)\nshell=(Fps=10)\n"
        "[shell]\nTexture=missing\nAutoFrames=3\nFrame=plain\n");
    ASSERT_TRUE(empty->IsPlaying());
    empty->Update(0.1f);
    // No entry has a frame, so the first update stops the animation instead of spending time.
    EXPECT_FALSE(empty->IsPlaying());
    EXPECT_TRUE(logged("aAdvAnim::Update(). Animation 'test' has no frame to play, stopped")) << log;
    empty->Play();
    empty->SetPlaying(true);
    log.clear();
    // Restarting and updating again stops it again, and this time nothing is logged.
    empty->Update(0.1f);
    EXPECT_FALSE(empty->IsPlaying());
    EXPECT_FALSE(logged("no frame to play"));  // once

    // Frame rates that would never use up the time are replaced.
    struct Case {
        const char* fps;
        int32_t used;
        const char* message;
    };
    for (const Case& c : {Case{"-1", 30, "Fps -1 of block 'a' in 'test' is not positive, 30 used"},
                          Case{"0", 30, "Fps 0 of block 'a' in 'test' is not positive, 30 used"},
                          Case{"5000", 1000, "Fps 5000 of block 'a' in 'test' is too large, 1000 used"}}) {
        log.clear();
        auto anim = load(std::string("[_General_]\nAutoStart=1\nNLoops=0\n[_Play_]\na=(Fps=") + c.fps +
                         ")(NLoops=0)\n[a]\n" + frames(3));
        EXPECT_TRUE(logged(c.message)) << log;
        EXPECT_EQ(anim->GetPlayList()[0].fps, c.used);
        anim->Update(1.0f);
        EXPECT_TRUE(anim->IsPlaying());
        // After 1 s at c.used fps the frame number lands within one of c.used.
        EXPECT_NEAR(anim->GetFrameNumber(), c.used, 1);
    }

    // A speed too large to use up the time in frame steps is held.
    auto fast = load("[_General_]\nAutoStart=1\nNLoops=0\nSpeed=1e30\n[_Play_]\na=(NLoops=0)\n[a]\n" + frames(2));
    // 1e30 is clamped to MAX_SPEED, and the next update still leaves it playing.
    EXPECT_EQ(fast->GetSpeed(), aAdvAnim::MAX_SPEED);
    fast->Update(0.04f);
    EXPECT_TRUE(fast->IsPlaying());

    // A speed of 0 or less holds the animation where it is, also when a turn has left the current
    // frame's time used up.
    for (const char* speed : {"0", "-2"}) {
        SCOPED_TRACE(speed);
        auto still = load(std::string("[_General_]\nAutoStart=1\nNLoops=0\nReverse=1\nSpeed=") + speed +
                          "\n[_Play_]\na=(NLoops=0)\n[a]\n" + frames(3));
        // Switching direction here is the turn that can leave the current frame's time already
        // used up.
        still->SetReverse(false);
        const int32_t frame = still->GetFrameNumber();
        still->Update(0.5f);
        EXPECT_TRUE(still->IsPlaying());
        EXPECT_EQ(still->GetFrameNumber(), frame);
    }
}

class AdvAnimImageTest : public AdvAnimTest {
protected:
    void SetUp() override {
        AdvAnimTest::SetUp();
        image = std::make_unique<aImage>();
        // The 4 x 4 image holds distinct colours: pixel (x,y) is 0xFF000000 | (y * 16 + x + 1), so
        // (2,2) gives 35, (3,3) gives 52 and (1,1) gives 18.
        image->CreateEmpty(4, 4);
        aImage::LockInfo info;
        // The image must be locked while its pixels are written and unlocked before any drawing or
        // hit test.
        ASSERT_TRUE(image->Lock(info));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) info.SetColorAt(x, y, 0xFF000000u | static_cast<uint32_t>(y * 16 + x + 1));
        image->Unlock();
    }
    void TearDown() override {
        image.reset();
        AdvAnimTest::TearDown();
    }
    // An animation of one entry whose block gets the frames given.
    std::unique_ptr<aAdvAnim> withFrames(const std::string& general, const std::vector<aAdvAnimFrame>& list) {
        // The play list names block a but has no [a] section, so the block starts empty and
        // receives only the frames given.
        auto anim = load("[_General_]\n" + general + "[_Play_]\na=(Fps=10)\n");
        for (const aAdvAnimFrame& f : list) anim->GetCurrentBlock()->AddFrame(f.image, f.rect, f.dispX, f.dispY);
        // Play comes after the frames are added.
        anim->Play();
        return anim;
    }
    std::unique_ptr<aImage> image;
};

TEST_F(AdvAnimImageTest, HitTestReadsOnlyInsideTheFrameAndZeroOutsideTheImage) {
    aAdvAnimFrame frame;
    frame.image = image.get();
    // With the displacement of (5,5), the frame covers screen x and y from 5 to 14.
    frame.rect.Set(2, 2, 10, 10);  // reaches past the 4 x 4 image
    frame.dispX = 5;
    frame.dispY = 5;
    aAdvAnimFrame wide = frame;
    wide.rect.Set(0, 0, 65531, 3);  // a width of -5 read as 16 bits
    wide.dispX = wide.dispY = 0;
    auto anim = withFrames("", {frame});

    struct Case {
        int16_t x, y;
        uint32_t pixel;
        int reads;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{4, 5, 0, 0}, Case{15, 5, 0, 0}, Case{5, 5, 0xFF000000u | 35, 1},
                          Case{6, 6, 0xFF000000u | 52, 1}, Case{14, 14, 0, 1}, Case{7, 12, 0, 1}}) {
        g_pixelReads = 0;
        EXPECT_EQ(anim->HitTest(c.x, c.y), c.pixel) << c.x << "," << c.y;
        EXPECT_EQ(g_pixelReads, c.reads) << c.x << "," << c.y;
    }
    aRect rect;
    ASSERT_TRUE(anim->GetFrameRect(rect));
    // The frame rectangle is the displacement plus the frame's width and height.
    EXPECT_EQ(rect, (aRect{5, 5, 10, 10}));

    auto wideAnim = withFrames("", {wide});
    // Screen x = 1000 falls inside the wide frame and maps to image (1000,1), which lies outside
    // the image and reads 0.
    EXPECT_EQ(wideAnim->HitTest(1000, 1), 0u);
    EXPECT_EQ(wideAnim->HitTest(1, 1), 0xFF000000u | 18);
}

TEST_F(AdvAnimImageTest, StoppedAnimationsDrawOnlyWhenAskedTo) {
    aAdvAnimFrame frame;
    frame.image = image.get();
    frame.rect.Set(0, 0, 4, 4);
    frame.dispX = 3;
    for (bool show : {false, true}) {
        SCOPED_TRACE(show);
        // Two frames at 10 fps, so one second of updates plays them out and the animation stops.
        auto anim = withFrames(std::string("AutoStart=1\nShowStoped=") + (show ? "1" : "0") + "\n", {frame, frame});
        const aVector2 at{10.0f, 20.0f};
        device->calls.clear();
        anim->Draw(&at, 0xFFFFFFFF, nullptr);
        // A playing animation draws one sprite for its current frame.
        EXPECT_EQ(device->count("sprite"), 1);
        anim->Update(1.0f);
        ASSERT_FALSE(anim->IsPlaying());
        device->calls.clear();
        anim->Draw(&at, 0xFFFFFFFF, nullptr);
        // Once stopped, the animation draws only when ShowStoped is 1.
        EXPECT_EQ(device->count("sprite"), show ? 1 : 0);
    }
}

// ---- manager ----

class AdvAnimManagerTest : public AdvAnimTest {
protected:
    void SetUp() override {
        AdvAnimTest::SetUp();
        images = std::make_unique<aImageManager>();
        // Four frames looping forever at 10 fps.
        const std::string text = "[_General_]\nAutoStart=1\nNLoops=0\n[_Play_]\nopen=(Fps=10)(NLoops=0)\n[open]\n" + frames(4);
        // The file name is the animation name that LoadFile is asked for below.
        ASSERT_TRUE(file_writeFull((dir.folder() + "Door_Open.ini").c_str(), text.data(), static_cast<uint32_t>(text.size())));
        file_forgetDiskCache();
    }
    void TearDown() override {
        // The animation manager goes before the image manager it was given, and both go before the
        // base teardown.
        anims.reset();
        images.reset();
        AdvAnimTest::TearDown();
    }
    TempDir dir;
    std::unique_ptr<aImageManager> images;
    std::unique_ptr<aAdvAnimManager> anims = std::make_unique<aAdvAnimManager>();
};

TEST_F(AdvAnimManagerTest, KeysMessagesAndCopies) {
    anims->LoadFile(dir.folder().c_str(), "Door_Open", "Room5");
    // Without an image manager the load is refused and nothing is kept.
    EXPECT_TRUE(logged("aAdvAnimManager::LoadFile(). Class Not Initialized!"));
    EXPECT_EQ(anims->GetCount(), 0u);

    anims->SetImageManager(images.get());
    anims->LoadFile(dir.folder().c_str(), "Door_Open", "Room5");
    // The name is matched without regard to case, but GetName keeps the case of the file.
    ASSERT_NE(anims->GetAnim("door_open", "Room5"), nullptr);
    EXPECT_EQ(anims->GetAnim("door_open", "Room5")->GetName(), "Door_Open");
    anims->LoadFile(dir.folder().c_str(), "Door_Open", "ROOM5");
    // The group is matched without regard to case as well, so "ROOM5" finds the one already
    // loaded.
    EXPECT_TRUE(logged("aAdvAnimManager::LoadFile(). Animation with name \"Door_Open.ini\" already loaded!"));

    log.clear();
    // An empty group does not match Room5.
    EXPECT_FALSE(anims->IsAnimLoaded("door_open", ""));
    EXPECT_FALSE(anims->IsAnimLoaded("Window", "Room5"));
    EXPECT_TRUE(anims->IsAnimLoaded("DOOR_OPEN", "room5"));
    // IsAnimLoaded logs nothing on a miss; GetAnim logs the name it could not find.
    EXPECT_TRUE(log.empty()) << log;
    EXPECT_EQ(anims->GetAnim("Window", "Room5"), nullptr);
    EXPECT_TRUE(logged("aAdvAnimManager. Cannot find animation: Window\n")) << log;

    // A file that fails to load is not kept.
    anims->LoadFile(dir.folder().c_str(), "Window", "Room5");
    EXPECT_TRUE(logged("Window.ini' not exist!")) << log;
    EXPECT_FALSE(anims->IsAnimLoaded("Window", "Room5"));

    // The copy is taken before the unload and the manager's destruction, and keeps playing
    // afterwards.
    aAdvAnim copy(*anims->GetAnim("Door_Open", "Room5"));
    EXPECT_TRUE(anims->UnloadFile("Door_Open", "Room5"));
    // A second unload finds nothing and returns false.
    EXPECT_FALSE(anims->UnloadFile("Door_Open", "Room5"));
    anims.reset();
    copy.Update(0.25f);
    EXPECT_TRUE(copy.IsPlaying());
    // 0.25 s at 10 fps moves two frames and leaves 0.05 s in the block.
    EXPECT_EQ(copy.GetFrameNumber(), 2);
    ASSERT_NE(copy.GetCurrentBlock(), nullptr);
    EXPECT_EQ(copy.GetCurrentBlock()->GetFrameIndex(), 2);
}

}  // namespace
