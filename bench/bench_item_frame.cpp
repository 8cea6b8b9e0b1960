// One frame of a room's items: 200 items over image objects (50 with item and group dependencies,
// 30 flashing, 20 with hover objects, the mouse over one of those), CSpyItemManager::FrameMove (1/60)
// and Render (1), against moving and drawing the shown objects directly with CSpyObject::FrameMove
// and Render, with the same additive highlight draws for the flashing objects (each keeping its own
// phase). Both frames end with the present and a one-pixel read-back, on the OpenGL device (off screen
// with SDL_VIDEODRIVER=offscreen); the time is the drawing thread's CPU time.
#include <benchmark/benchmark.h>

#include <sstream>

#include "bench_blocks.h"
#include "bench_scene_world.h"
#include "gfx/a_graphserver.h"
#include "items/CSpyItemManager.h"
#include "items/objects/CSpyObject.h"
#include "platform/pf_render_device.h"

using namespace benchworld;

namespace {

constexpr int kItems = 200;
constexpr float kStep = 1.0f / 60.0f;
// Item 85 lies in 80 to 99, the range given hover objects below.
constexpr int kMouseItem = 85;  // one with a hover object

// Holds one graphics server, resources and item manager shared by both sides, plus the per-item
// copies that the direct side drives itself.
struct World {
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    Folder folder;
    std::unique_ptr<CResManager> hub;
    CSpyItemManager items;
    aVector2 mouse;
    // The direct side: the objects the items show, with a flash phase of their own.
    struct Direct {
        CSpyObject* object = nullptr;
        CSpyObject* hover = nullptr;
        // The item's flash mode: 1 makes `phase` rise and wrap, 2 makes it bounce between 0 and 1,
        // and any other value means no highlight.
        int flash = 0;
        float phase = 0.0f;
        // Used only by mode 2, for the direction of the next step.
        bool rising = true;
    };
    std::vector<Direct> direct;

    World() {
        // Created before the resource hub and the pictures that are loaded into it.
        server = std::make_unique<aGraphServer>(1024, 768, false, true, "bench", 0, false, false);
        hub = std::make_unique<CResManager>();
        // Twenty pictures are loaded; the objects pick among them by the indices i % 20 and (i +
        // 1) % 20.
        loadPictures(*hub, folder, 20, 0, 0);
        Seeded rnd(2025);
        std::ostringstream objectsText, extText;
        for (int i = 0; i < kItems; ++i) {
            // Keeps x below 960 and y below 704 on the 1024 by 768 screen.
            const int x = static_cast<int>(rnd.next() % 960), y = static_cast<int>(rnd.next() % 704);
            objectsText << "[o" << i << "]\nClass = image\nImage = pic" << i % 20 << "\nX = " << x << "\nY = " << y << "\n";
            extText << "[I" << i << "]\nObject = o" << i << "\nGroup = G" << i % 8 << "\n";
            // Items 0 to 49 depend on items I100 to I149, which all exist, and on group (i + 3) %
            // 8. I5, for example, depends on I105 and G0.
            if (i < 50) {
                extText << "DepFromAccessItem = I" << 100 + i << "\nDepFromVisibleGroup = G" << (i + 3) % 8 << "\n";
            } else if (i < 80) {
                extText << "Flash = " << (i % 2 != 0 ? "Rapid" : "Smooth") << "\n";
            } else if (i < 100) {
                objectsText << "[h" << i << "]\nClass = image\nImage = pic" << (i + 1) % 20 << "\nX = " << x << "\nY = " << y
                            << "\n";
                extText << "ObjectOnMouseHover = h" << i << "\nHighlightOnMouseHover = 1\n";
            }
            // The mouse point sits 32 pixels right of and below item 85's object position.
            if (i == kMouseItem) mouse = aVector2{static_cast<float>(x + 32), static_cast<float>(y + 32)};
        }
        const std::string objects = objectsText.str(), ext = extText.str();
        // `a` is passed without loading anything into it, so every item section comes from `b`.
        aOptionsFile o, a, b;
        o.loadFromMemory(objects.data(), objects.size(), "objects.ini");
        b.loadFromMemory(ext.data(), ext.size(), "items_ext.ini");
        items.CreateItems(nullptr, kRoom, "", o, a, b);
        // Reset runs before the copies are taken, so the direct side starts from the same item
        // state.
        items.Reset();
        // Copied in item order, so direct[kMouseItem] mirrors GetItemAt(kMouseItem).
        for (std::size_t i = 0; i < items.GetItemCount(); ++i) {
            CSpyItem* it = items.GetItemAt(i);
            Direct d;
            d.object = it->GetObject();
            d.hover = it->GetHoverObject();
            d.flash = it->GetFlashMode();
            direct.push_back(d);
        }
    }
};

World& world() {
    static World w;
    return w;
}

// Keeps the colour's RGB and scales only its alpha. For an alpha of 0xFF and a factor of 0.5, the
// alpha becomes 127 after truncation.
uint32_t halfAlpha(uint32_t c, float factor) {
    return (c & 0x00FFFFFFu) | (static_cast<uint32_t>(static_cast<float>(c >> 24) * factor) << 24);
}

void Items(benchmark::State& state) {
    World& w = world();
    CSpyItem* mouseItem = w.items.GetItemAt(kMouseItem);
    timeFrames(
        state, *w.server,
        [&] {
            // Only the mouse item is hit-tested, before the frame move. The result is left to the
            // manager.
            mouseItem->HitTest(static_cast<int32_t>(w.mouse.x), static_cast<int32_t>(w.mouse.y));
            w.items.FrameMove(kStep);
        },
        [&] { w.items.Render(1.0f); });
}

void Direct(benchmark::State& state) {
    World& w = world();
    World::Direct& mouseItem = w.direct[kMouseItem];
    bool over = false;
    timeFrames(
        state, *w.server,
        [&] {
            // The hit is kept in `over` so the render pass can choose between the hover object and
            // the normal one.
            over = mouseItem.object->HitTest(static_cast<int32_t>(w.mouse.x), static_cast<int32_t>(w.mouse.y));
            for (World::Direct& d : w.direct) {
                d.object->FrameMove(kStep);
                if (d.hover != nullptr) d.hover->FrameMove(kStep);
                // Mode 1 rises by 1/60 each frame and wraps at 1, a one-second cycle. Mode 2
                // climbs for 60 frames and then falls for 60.
                if (d.flash == 1) {
                    d.phase += kStep;
                    if (d.phase >= 1.0f) d.phase -= 1.0f;
                } else if (d.flash == 2) {
                    d.phase += d.rising ? kStep : -kStep;
                    if (d.phase >= 1.0f) d.phase = 1.0f, d.rising = false;
                    if (d.phase <= 0.0f) d.phase = 0.0f, d.rising = true;
                }
            }
        },
        [&] {
            for (World::Direct& d : w.direct) {
                // The hover object replaces the normal one only for the mouse item, only while it
                // is hit, and only when it has a hover object.
                CSpyObject* shown = (&d == &mouseItem && over && d.hover != nullptr) ? d.hover : d.object;
                shown->Render();
                // At phase 0.6, for example, mode 1 gives 0.5 (second half of its cycle) and mode
                // 2 gives 0.3. Mode 1 gives 0 through the first half.
                const float factor =
                    d.flash == 1 ? (d.phase > 0.5f ? 0.5f : 0.0f) : d.flash == 2 ? d.phase * 0.5f : 0.0f;
                if (factor > 0.0f) {
                    // The extra draw uses blend mode 1, and blend mode 0 is restored afterwards
                    // for the next object.
                    w.server->setBlendMode(1);
                    const uint32_t c = shown->GetColor();
                    shown->SetColor(halfAlpha(c, factor));
                    shown->Render();
                    // Restoring the colour keeps the next frame's first draw at the object's own
                    // colour.
                    shown->SetColor(c);
                    w.server->setBlendMode(0);
                }
            }
        });
}

}  // namespace

int main(int argc, char** argv) {
    std::string log;
    log_setCapture(&log);
    // Builds the world before the benchmarks run, so setup is outside every timed frame.
    world();
    const int result = benchblocks::run(argc, argv, {{"frame_200_items", Direct, Items, 1.25}});
    log_setCapture(nullptr);
    return result;
}
