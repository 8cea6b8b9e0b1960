#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "gfx/a_animmanager.h"
#include "gfx/a_imagemanager.h"
#include "image_fixtures.h"
#include "image_test_support.h"

namespace {

// A sheet of 256 x 256 in the lists "Room3" and "" (no list), and an animation file of several
// sections, some of them faulty.
const char* const kAnims =
    "[Walk]\n"
    "TextureName = sheet\n"
    "RectFirstSprite = 0 0 64 64\n"
    "FramesCount = 8\n"
    "PixelsStep = 2\n"
    "AnimSpeed = 0.1\n"
    "AnimMode = 5\n"
    "[Walk]\n"  // the same name again: skipped
    "TextureName = sheet\n"
    "RectFirstSprite = 0 0 8 8\n"
    "FramesCount = 1\n"
    "[Idle]\n"
    "TextureName = sheet\n"
    "RectFirstSprite = 10 20 30 40\n"
    "FramesCount = 2\n"
    "[Lost]\n"
    "TextureName = nothere\n"
    "RectFirstSprite = 0 0 8 8\n"
    "FramesCount = 1\n"
    "[Still]\n"
    "TextureName = sheet\n"
    "RectFirstSprite = 0 0 8 8\n"
    "FramesCount = 3\n"
    "AnimSpeed = 0\n"
    "[Huge]\n"
    "TextureName = sheet\n"
    "RectFirstSprite = 0 0 4 4\n"
    "FramesCount = 70000\n"
    "[Negative]\n"
    "TextureName = sheet\n"
    "RectFirstSprite = 0 0 4 4\n"
    "FramesCount = -5\n"
    "[BadRect]\n"
    "TextureName = sheet\n"
    "RectFirstSprite = 0 0 8\n"
    "FramesCount = 3\n";

class AnimManagerTest : public ImageServerTest {
protected:
    void SetUp() override {
        ImageServerTest::SetUp();
        put("sheet.png", fixtures::pngRGBA(fixtures::pattern(256, 256, false)));
        images = std::make_unique<aImageManager>();
        images->LoadFile(dir.folder().c_str(), "sheet.png 8888 8888", "Room3");
        images->LoadFile(dir.folder().c_str(), "sheet.png 8888 8888", "");
        ASSERT_EQ(images->GetImage("sheet", "Room3")->GetWidth(), 256);
        animFile = write("anims.ini", kAnims);
        anims.SetImageManager(images.get());
        log.clear();
    }
    void TearDown() override {
        owned.reset();  // the frames' images go before the device
        images.reset();
        ImageServerTest::TearDown();
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir.folder() + name;
        std::ofstream(path, std::ios::binary) << text;
        file_forgetDiskCache();
        return path;
    }
    int count(const std::string& text) const {
        int n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    static std::vector<aRect> cells(aAnim anim) {
        std::vector<aRect> rects;
        for (int i = 0; i < anim.getFrameCount(); ++i) {
            anim.setFrame(i);
            rects.push_back(anim.getCurrentFrame()->rect);
        }
        return rects;
    }

    std::unique_ptr<aImageManager> images;
    std::unique_ptr<CAnimManager> owned = std::make_unique<CAnimManager>();
    CAnimManager& anims = *owned;
    std::string animFile;
};

TEST_F(AnimManagerTest, CellsWrapWhereTheImageEnds) {
    anims.LoadFile(animFile.c_str(), "Room3");
    const aAnim* walk = anims.GetAnim("Walk", "Room3");
    ASSERT_NE(walk, nullptr);
    // 198 + 64 = 262 would pass the 256 pixels: the fourth cell starts the next row.
    const std::vector<aRect> expected = {{0, 0, 64, 64},   {66, 0, 64, 64},   {132, 0, 64, 64}, {0, 66, 64, 64},
                                         {66, 66, 64, 64}, {132, 66, 64, 64}, {0, 132, 64, 64}, {66, 132, 64, 64}};
    EXPECT_EQ(cells(*walk), expected);
    EXPECT_EQ(walk->getFrame(), 0);
    EXPECT_EQ(walk->getTicksLeft(), 1);
    EXPECT_FLOAT_EQ(walk->getFrameTime(), 0.1f);
    EXPECT_EQ(walk->getInitialFlags(), 5u);
    EXPECT_EQ(walk->getFlags(), 5u);
    EXPECT_FALSE(walk->isStopped());  // loaded animations are playing
    EXPECT_EQ(walk->getCurrentImage()->GetTextureData(), images->GetImage("sheet", "Room3")->GetTextureData());

    const aAnim* idle = anims.GetAnim("Idle", "Room3");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(cells(*idle), (std::vector<aRect>{{10, 20, 30, 40}, {40, 20, 30, 40}}));
    EXPECT_FLOAT_EQ(idle->getFrameTime(), 0.025f);
    EXPECT_EQ(idle->getInitialFlags(), 1u);

    // A copy shares the frames and plays at once.
    aAnim copy(*walk);
    EXPECT_TRUE(copy.sharesFramesWith(*walk));
    copy.update(0.25f);
    EXPECT_EQ(copy.getFrame(), 2);
    EXPECT_EQ(walk->getFrame(), 0);
}

TEST_F(AnimManagerTest, FaultySections) {
    anims.LoadFile(animFile.c_str(), "Room3");
    EXPECT_EQ(count("AnimManager. Animation with name \"Walk:Room3\" already exist!"), 1);
    EXPECT_EQ(anims.GetAnim("Walk", "Room3")->getFrameCount(), 8);  // the first section counts

    // A missing image skips its section (the image manager says so).
    EXPECT_FALSE(anims.HasAnim("Lost", "Room3"));
    EXPECT_NE(log.find("aImageManager. Cannot find image: nothere : Room3"), std::string::npos);

    // A frame time of 0 is a failed check: the default stays.
    const aAnim* still = anims.GetAnim("Still", "Room3");
    ASSERT_NE(still, nullptr);
    EXPECT_FLOAT_EQ(still->getFrameTime(), 0.025f);
    EXPECT_NE(log.find("aAnim::setFrameTime: t>0"), std::string::npos);

    // Frame counts beyond the 16-bit frame index, or below 0, are cut and logged.
    const aAnim* huge = anims.GetAnim("Huge", "Room3");
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->getFrameCount(), 65535);
    EXPECT_NE(log.find("FramesCount 70000"), std::string::npos);
    const aAnim* negative = anims.GetAnim("Negative", "Room3");
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(negative->getFrameCount(), 0);
    EXPECT_NE(log.find("FramesCount -5"), std::string::npos);

    // A rectangle of three numbers would leave the fourth undefined.
    EXPECT_FALSE(anims.HasAnim("BadRect", "Room3"));
    EXPECT_NE(log.find("RectFirstSprite of animation \"BadRect\""), std::string::npos);

    // Loading the file again for the same list adds nothing: one line per stored section.
    const std::size_t stored = anims.GetAnimCount();
    log.clear();
    anims.LoadFile(animFile.c_str(), "Room3");
    EXPECT_EQ(anims.GetAnimCount(), stored);
    EXPECT_EQ(count("already exist!"), 6);  // Walk twice, Idle, Still, Huge, Negative
    EXPECT_EQ(count("AnimManager. Animation with name \"Walk:Room3\" already exist!"), 2);
}

TEST_F(AnimManagerTest, FramesOfAnAnimationShareOneImage) {
    // 150 sections of the largest frame count: about 9.8 million frames.
    constexpr int kSections = 150;
    std::string text;
    for (int i = 0; i < kSections; ++i) {
        text += "[Many" + std::to_string(i) +
                "]\nTextureName = sheet\nRectFirstSprite = 0 0 4 4\nFramesCount = 65535\n";
    }
    const std::string path = write("many.ini", text);
    const aImage* sheet = images->GetImage("sheet", "Room3");
    const int32_t handlesBefore = sheet->GetTextureData()->useCount;
    std::size_t allocations = 0;
    std::size_t bytes = 0;
    {
        alloc_counter::Scope counting;
        anims.LoadFile(path.c_str(), "Room3");
        allocations = counting.count();
        bytes = counting.bytes();
    }
    ASSERT_EQ(anims.GetAnimCount(), static_cast<std::size_t>(kSections));
    // One image handle per animation, not one per frame.
    EXPECT_EQ(sheet->GetTextureData()->useCount, handlesBefore + kSections);
    if (alloc_counter::available()) {
        EXPECT_LT(allocations, static_cast<std::size_t>(kSections) * 50);
        // The frames themselves, reserved once per animation, and a little for each section.
        EXPECT_LT(bytes, static_cast<std::size_t>(kSections) * (65535 * sizeof(aSprite::Frame) + 16384));
    }
    aAnim last(*anims.GetAnim("Many149", "Room3"));
    ASSERT_EQ(last.getFrameCount(), 65535);
    const aImage* first = last.getCurrentImage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTextureData(), sheet->GetTextureData());
    last.lastFrame();
    EXPECT_EQ(last.getCurrentImage(), first);
    EXPECT_EQ(last.getCurrentFrame()->rect, (aRect{248, 4092, 4, 4}));  // 64 cells a row: 65534 is row 1023, column 62
    EXPECT_NE(last.getCurrentImage(), anims.GetAnim("Many0", "Room3")->getCurrentImage());
}

TEST_F(AnimManagerTest, KeysAndLists) {
    anims.LoadFile(animFile.c_str(), "Room3");
    EXPECT_NE(anims.GetAnim("walk", "room3"), nullptr);  // keys compare without case
    EXPECT_TRUE(anims.HasAnim("IDLE", "ROOM3"));
    log.clear();
    EXPECT_FALSE(anims.HasAnim("Walk", ""));  // only animations loaded without a list
    EXPECT_FALSE(anims.HasAnim("Walk", "Room4"));
    EXPECT_TRUE(log.empty());  // HasAnim is silent
    EXPECT_EQ(anims.GetAnim("Walk", ""), nullptr);
    EXPECT_NE(log.find("AnimManager. Cannot find animation: Walk\n"), std::string::npos);
    EXPECT_EQ(anims.GetAnim("Walk", "Room4"), nullptr);
    EXPECT_NE(log.find("AnimManager. Cannot find animation: Walk : Room4"), std::string::npos);

    anims.LoadFile(animFile.c_str(), "");
    aAnim* bare = anims.GetAnim("Walk");
    ASSERT_NE(bare, nullptr);
    EXPECT_NE(bare, anims.GetAnim("Walk", "Room3"));
    EXPECT_EQ(bare->getCurrentImage()->GetTextureData(), images->GetImage("sheet")->GetTextureData());
}

TEST_F(AnimManagerTest, UnloadKeepsCopiesAlive) {
    anims.LoadFile(animFile.c_str(), "Room3");
    anims.LoadFile(animFile.c_str(), "");
    const std::size_t both = anims.GetAnimCount();
    aAnim copy(*anims.GetAnim("Walk", "Room3"));
    anims.UnloadFile(animFile.c_str(), "Room3");
    EXPECT_EQ(anims.GetAnimCount(), both / 2);
    for (const char* name : {"Walk", "Idle", "Still", "Huge", "Negative"}) {
        EXPECT_FALSE(anims.HasAnim(name, "Room3")) << name;
        EXPECT_TRUE(anims.HasAnim(name, "")) << name;
    }
    // The copy keeps its frames and their images.
    images.reset();
    EXPECT_EQ(copy.getFrameCount(), 8);
    ASSERT_TRUE(server->beginScene());
    device->sprites.clear();
    copy.draw(aVector2{1.0f, 1.0f});
    EXPECT_EQ(device->sprites.size(), 1u);
    server->endScene();
}

TEST_F(AnimManagerTest, TasksAndInitialisation) {
    const std::string other = write("other.ini", "[Blink]\nTextureName = sheet\nRectFirstSprite = 0 0 2 2\n"
                                                 "FramesCount = 2\n");
    anims.AddFileToTask(animFile.c_str(), "Room3");
    anims.AddFileToTask(other.c_str(), "");
    EXPECT_EQ(anims.GetTasks().size(), 2u);
    anims.LoadTasks();
    EXPECT_TRUE(anims.GetTasks().empty());
    EXPECT_TRUE(anims.HasAnim("Walk", "Room3"));
    EXPECT_TRUE(anims.HasAnim("Blink", ""));

    anims.AddFileToTask(other.c_str(), "Room9");
    anims.ClearTasks();
    anims.LoadTasks();
    EXPECT_FALSE(anims.HasAnim("Blink", "Room9"));

    // Without an image manager nothing is loaded.
    CAnimManager bare;
    log.clear();
    bare.LoadFile(animFile.c_str(), "Room3");
    EXPECT_NE(log.find("CAnimManager. Class Not Initialized!"), std::string::npos);
    EXPECT_EQ(bare.GetAnimCount(), 0u);
}

}  // namespace
