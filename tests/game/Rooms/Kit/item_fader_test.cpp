// The item fader's saved speeds and the strip scroller's picture, found once and not in every frame.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Rooms/Kit/cItemFader.h"
#include "a_resmanager.h"
#include "alloc_counter.h"
#include "gfx/a_imagemanager.h"
#include "items/CSpyItem.h"
#include "../helpers_fixture.h"

using namespace helpertest;

namespace {

class ItemFaderTest : public HelpersTest {
protected:
    // A and B over 10 x 10 objects; the belt's item has a name too long for a short string.
    void buildRoom() {
        build(plainObjects({"a", "b"}) + "[belt]\nClass = object\nX = 0\nY = 20\nWidth = 100\nHeight = 10\n", "",
              std::string("[A]\nObject = a\n[B]\nObject = b\n[") + kBelt + "]\nObject = belt\n");
        items->Reset();
    }
    static constexpr const char* kBelt = "CONVEYOR_BELT_OF_THE_LABORATORY";
};

}  // namespace

// A saved fade whose speed would never end it (0, negative, far too slow, not a number) ends at the
// default speed; a default speed like that leaves the fader's own. Both are logged.
TEST_F(ItemFaderTest, SavedSpeedsThatEndNoFadeAreReplaced) {
    buildRoom();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float defaultSpeed, speed;
        float wantDefault, wantSpeed;
    };
    const Row rows[] = {
        {2.0f, 0.0f, 2.0f, 2.0f},   {2.0f, -1.0f, 2.0f, 2.0f}, {2.0f, 1e-30f, 2.0f, 2.0f},
        {2.0f, nan, 2.0f, 2.0f},    {0.0f, 0.0f, 0.5f, 0.5f},  {-3.0f, 4.0f, 0.5f, 4.0f},
        {nan, 0.25f, 0.5f, 0.25f},  {2.0f, 0.25f, 2.0f, 0.25f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.defaultSpeed << " " << r.speed);
        CSpyItem& a = item("A");
        a.SetVisible(true);
        a.SetAlpha(1.0f, true);
        const std::vector<uint8_t> bytes = Bytes().f32(r.defaultSpeed).u8(1).u32(1).str("A").str(kRoom).f32(r.speed).u8(1).v;
        cItemFader fader;
        fader.m_defaultSpeed = 0.5f;
        log.clear();
        ASSERT_TRUE(loadInto(fader, bytes, refs()));
        EXPECT_FLOAT_EQ(fader.m_defaultSpeed, r.wantDefault);
        ASSERT_EQ(fader.GetCount(), 1u);
        EXPECT_FLOAT_EQ(fader.GetEntries()[0].speed, r.wantSpeed);
        EXPECT_EQ(logged("cItemFader::Load()"), r.wantSpeed != r.speed || r.wantDefault != r.defaultSpeed) << log;
        for (int f = 0; f < 10 && fader.GetCount() != 0; ++f) fader.Update(1.0f);
        EXPECT_EQ(fader.GetCount(), 0u) << "the fade ends";
        EXPECT_FALSE(a.IsVisible());
    }
}

// Frames of a scroller look nothing up by name: no allocation, whatever the lengths of the names.
TEST_F(ItemFaderTest, AScrollersFramesAllocateNothing) {
    ZENTHA_NEEDS_ALLOC_COUNTER();
    QuietDevice* quiet = useQuietDevice();
    buildRoom();
    addPicture(kBelt, box(50, 10, 0, 0, 50, 10));
    cItemScroller s;
    s.Init(false, 37.0f, &item(kBelt), 0.0f);
    s.Update(0.1f);
    s.Draw(hub.get(), kRoom, 0xFFFFFFFFu);
    const int sprites = quiet->sprites;
    alloc_counter::Scope scope;
    for (int f = 0; f < 100; ++f) {
        s.Update(0.01f);
        s.Draw(hub.get(), kRoom, 0xFFFFFFFFu);
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_GT(quiet->sprites, sprites + 100);
}

// The picture found once is looked up again when it is unloaded and loaded: never drawn from a
// picture that is gone, drawn again once it is back.
TEST_F(ItemFaderTest, AScrollerFollowsItsPictureUnloadedAndLoadedAgain) {
    QuietDevice* quiet = useQuietDevice();
    buildRoom();
    addPicture(kBelt, box(50, 10, 0, 0, 50, 10));
    cItemScroller s;
    s.Init(false, 0.0f, &item(kBelt), 0.0f);
    int sprites = quiet->sprites;
    s.Draw(hub.get(), kRoom, 0xFFFFFFFFu);
    EXPECT_GT(quiet->sprites, sprites);
    ASSERT_TRUE(hub->GetImageManager()->UnloadFile((std::string(kBelt) + ".png").c_str(), kRoom));
    sprites = quiet->sprites;
    log.clear();
    for (int f = 0; f < 3; ++f) s.Draw(hub.get(), kRoom, 0xFFFFFFFFu);
    EXPECT_EQ(quiet->sprites, sprites);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    addPicture(kBelt, box(50, 10, 0, 0, 50, 10));
    s.Draw(hub.get(), kRoom, 0xFFFFFFFFu);
    EXPECT_GT(quiet->sprites, sprites);
    // Another list: that list's picture (none here).
    sprites = quiet->sprites;
    s.Draw(hub.get(), "another list", 0xFFFFFFFFu);
    EXPECT_EQ(quiet->sprites, sprites);
}
