/*
 * Checks that once every path has run, sixty more frames of input, update and render allocate
 * nothing, while sprites are still drawn and subscribers still called. SetUp rebuilds the graphics
 * server on a QuietDevice, which counts sprites, and keeps a raw pointer to it. The test loads six
 * windows with an inner child each and subscribes one counter to twelve events of every top-level
 * window. It then warms up and counts allocations only over the second run.
 */
#include <string>

#include "alloc_counter.h"
#include "gui_test_support.h"
#include "quiet_device.h"

using namespace guitest;

namespace {

class SteadyFrameTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // The same world on the quiet device.
        server.reset();
        images.reset();
        graphics.reset();
        auto device = std::make_unique<QuietDevice>();
        quiet = device.get();
        graphics = std::make_unique<aGraphServer>(std::move(device), 1024, 768, false, true, true);
        images = std::make_unique<aImageManager>();
        server = std::make_unique<TestServer>(images.get(), nullptr);
    }
    QuietDevice* quiet = nullptr;
};

}  // namespace

TEST_F(SteadyFrameTest, UpdateAndRenderAllocateNothing) {
    if (!alloc_counter::available()) GTEST_SKIP() << "needs the sanitizer allocator";
    addImage("skin", 90, 60);
    std::string script =
        "style frame\n{\n  Image skin\n  AutoSlice all\n  EdgeGlobal tile\n  FillType stretch\n}\n";
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i);
        // Windows sit 150 apart, so the sweeping mouse enters and leaves each one and crosses the
        // gaps between them.
        script += "window win" + n + "\n{\n  AreaRect " + std::to_string(i * 150) +
                  " 100 140 200\n  NormalStyle frame\n  HoverStyle frame\n  FadeInTime 0.1\n  FadeOutTime 0.1\n"
                  "  MultiClick 1\n  NotifyRender 1\n"
                  "  window inner" + n + "\n  {\n    AreaRect 10 10 60 60\n    NormalStyle frame\n    Drag 1\n  }\n}\n";
    }
    server->load(script);
    server->InitializeWidgets();
    // Every event of the windows has a subscriber, so firing walks real tables.
    struct Counter : GUI::SubscriberInterface {
        bool invoke(const GUI::EventArgs&) override {
            ++calls;
            return false;
        }
        int calls = 0;
    } counter;
    // Only the root's direct children, the six windows, get subscribers; the inner windows get
    // none.
    for (GUI::Widget* w : server->GetRoot()->GetChildren()) {
        for (const char* e : {"MouseEnter", "MouseLeave", "MouseMove", "MouseDown", "MouseUp", "Click", "DoubleClick",
                              "MouseWheel", "BeginRender", "EndRender", "KeyDown", "Moved"}) {
            w->SubscribeEvent(e, &counter);
        }
    }
    auto run = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            // x steps by 37 and wraps within 0..999; y cycles through 150, 160 and 170.
            moveTo(f * 37 % 1000, 150 + f % 3 * 10);
            button(0, f % 5 == 1);
            key(30, f % 7 == 3);
            source.next.wheel = f % 4 == 0 ? 120 : 0;
            frame(0.02f);
            graphics->beginScene();
            server->Render();
            graphics->endScene();
        }
    };
    // Any table growth or first-use allocation happens here, outside the counted scope.
    run(60);  // warm up: every path once
    const int before = quiet->sprites;
    const int calls = counter.calls;
    alloc_counter::Scope scope;
    run(60);
    EXPECT_EQ(scope.count(), 0u);
    // These two checks prove the counted run still drew and fired events.
    EXPECT_GT(quiet->sprites, before);
    EXPECT_GT(counter.calls, calls);
    // The windows hold a pointer to the stack-local counter, so the server must be destroyed while
    // it still exists.
    server.reset();  // before the subscriber goes
}
