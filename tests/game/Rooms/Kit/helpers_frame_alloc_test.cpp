// A frame of every room helper, once warm, allocates nothing.
#include "Rooms/Kit/cBlockPictureRenderer.h"
#include "Rooms/Kit/cEditBox.h"
#include "Rooms/Kit/cItemFader.h"
#include "Rooms/Kit/cItemsAsOne.h"
#include "Rooms/Kit/cPuzzleHelpers.h"
#include "alloc_counter.h"
#include "items/CSpyItem.h"
#include "../helpers_fixture.h"

using namespace helpertest;

namespace {

// Adds nothing to HelpersTest; the test uses its build, frame, item and picture helpers.
class HelpersFrameTest : public HelpersTest {};

}  // namespace

TEST_F(HelpersFrameTest, EveryHelpersFrameAllocatesNothing) {
    // Allocations can only be counted under the sanitizer allocator, so without it the test is
    // skipped rather than passing vacuously.
    if (!alloc_counter::available()) GTEST_SKIP() << "needs the sanitizer allocator";
    // The quiet device counts sprites and texture uploads; the checks after the measured frames
    // compare against these counts.
    QuietDevice* quiet = useQuietDevice();
    gui = std::make_unique<guitest::TestServer>(hub->GetImageManager(), hub->GetSoundManager());
    addFont();
    addSignsFont();
    addPicture("pic", box(10, 10, 0, 0, 10, 10));
    addPicture("BELT", box(30, 10, 0, 0, 30, 10));
    addPicture("src", box(128, 128, 0, 0, 128, 128));
    addPicture("brush", box(12, 12, 0, 0, 12, 12, 3));
    addPicture("strip", box(80, 8, 0, 0, 80, 8));
    addAnim("spin", "strip", 8, 10, 1);  // loops
    build("[a]\nClass = image\nImage = pic\n[b]\nClass = image\nImage = pic\nX = 40\n"
          "[belt]\nClass = image\nImage = pic\nX = 0\nY = 100\nWidth = 100\nHeight = 10\n"
          "[field]\nClass = text\nX = 10\nY = 200\nWidth = 200\nHeight = 10\nFont = digits\n"
          "[spin]\nClass = animation\n",
          "", "[A]\nObject = a\n[B]\nObject = b\n[BELT]\nObject = belt\n[FIELD]\nObject = field\n[SPIN]\nObject = spin\n");
    items->Reset();

    aVector2 roomPos{0.0f, 0.0f}, roomScale{1.0f, 1.0f};
    cRoomTransform transform(&roomPos, &roomScale);
    cItemFader fader;
    fader.StartFade(&item("A"), 1, 1000.0f);
    item("B").SetAlpha(0.2f, true);
    fader.StartFade(&item("B"), 0, 1000.0f);
    cItemScroller scroller;
    scroller.Init(false, 37.0f, &item("BELT"), 5.0f);
    scroller.SetTarget(-20.0f);
    cTextLabels labels;
    labels.Add("signs", u"100% of 1010", 10, 10, 7);
    labels.Add("signs", u"10", 10, 30, 0);
    cEditBoxManager boxes;
    boxes.Add(&item("FIELD"), false).SetText("0101");
    boxes.SetCurrent(&item("FIELD"));
    cAnimateItems pulse(&transform);
    pulse.AddItem(&item("A"));
    pulse.AddItem(&item("B"));
    pulse.SetPulse(1000.0f, 1.0f, 1.5f, 1.0f);
    pulse.Start();
    cAutoAnimRunner runner;
    runner.m_entries = {{&item("SPIN"), nullptr, nullptr, false, -1.0f}};
    runner.Start();
    cBlockPictureRenderer painter(&roomPos, &roomScale);
    painter.Init(hub->GetImageManager()->GetImage("src", kRoom), hub->GetImageManager()->GetImage("brush", kRoom), 0, 0,
                 0, 255, 10.0f);
    aRect layer;
    layer.Set(0, 0, 128, 128);
    painter.SetLayerRect(layer);
    source.cursorX = 10;
    source.cursorY = 10;

    // Runs each helper once per frame in game-loop order. The cursor step is 7 for frames 0 to 9
    // and -7 for frames 10 to 19 of every 20, with step / 7 giving 1 or -1. This keeps the input
    // changing, so the measured frames are not all idle.
    auto run = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            const int step = f % 20 < 10 ? 7 : -7;
            frame({}, true, step, step / 7);
            // A fixed 60 fps step keeps the run the same on every machine.
            const float dt = 1.0f / 60.0f;
            fader.Update(dt);
            scroller.Update(dt);
            scroller.Draw(hub.get(), kRoom, 0xFFFFFFFFu);
            labels.Update(dt);
            labels.Draw();
            boxes.Update(dt);
            boxes.DrawCaret();
            pulse.Update(dt);
            pulse.Render();
            runner.Update(dt);
            items->FrameMove(dt);
            painter.Stroke(dt);
            painter.Draw(1.0f);
        }
    };
    // The 30 warm-up frames let first-use allocations happen before counting starts.
    run(30);
    const int sprites = quiet->sprites;
    const int uploads = quiet->uploads;
    // Counts every allocation made while this scope is alive.
    alloc_counter::Scope scope;
    run(600);
    EXPECT_EQ(scope.count(), 0u);
    // More than 3 sprites per frame and at least one upload per frame show the helpers really
    // drew. A count of zero therefore does not come from skipped work.
    EXPECT_GT(quiet->sprites, sprites + 600 * 3);
    EXPECT_GT(quiet->uploads, uploads + 600);
    // The pulse, runner and fader are still in their running state after all 630 frames, so the
    // measured frames went through their active paths.
    EXPECT_TRUE(pulse.IsRunning());
    EXPECT_EQ(runner.GetCurrent(), 1);
    EXPECT_EQ(fader.GetCount(), 2u);
}
