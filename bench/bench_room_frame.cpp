// One frame of a room: 200 items over image objects on a 1024 x 768 background, the mouse moving,
// one hint's ring running and five bad-click signs; CRoomBase::FrameMove (1/60) and Render, against
// drawing the same pictures directly through the sprite path in the same order (clip, background,
// the items' objects, the ring's stars, the signs, clip back), with the same input update. Both
// frames end with the present and a one-pixel read-back, on the OpenGL device (off screen with
// SDL_VIDEODRIVER=offscreen); the time is the drawing thread's CPU time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "Rooms/Base/CRoomBase.h"
#include "a_input_server.h"
#include "bench_blocks.h"
#include "bench_room_fixture.h"
#include "bench_scene_world.h"
#include "items/objects/CSpyObject.h"
#include "platform/pf_input.h"

using namespace benchworld;

namespace {

constexpr int kItems = 200;
constexpr float kStep = 1.0f / 60.0f;
constexpr int kHintItem = 40;
constexpr int kSigns = 5;

// The room with its pictures taken as loading would take them.
class BenchRoom : public benchroom::MemoryRoom {
public:
    void Build(aImageManager& images, const benchroom::RoomTexts& texts) {
        BuildItems(texts);
        m_background = *images.GetImage("background", kRoom);
        m_hasBackground = true;
        m_badClickImage = *images.GetImage("bad_use_item", "");
        Keep();
    }
    // The hint stays at one second and the signs stay (play would age and end them).
    void Keep() {
        m_activeHints[m_items.GetItemAt(kHintItem)] = 1.0f;
        m_badClickSigns.clear();
        for (int i = 0; i < kSigns; ++i) {
            m_badClickSigns.push_back(BadClickSign{100.0f + 150.0f * static_cast<float>(i), 300.0f, 0.2f * static_cast<float>(i + 1)});
        }
    }
    const aImage& Background() const { return m_background; }
    const std::deque<BadClickSign>& Signs() const { return m_badClickSigns; }
};

struct World {
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    benchroom::ScriptedMouse mouse;
    std::unique_ptr<aInputServer> input;
    Folder folder;
    std::unique_ptr<CResManager> hub;
    BenchRoom room;

    World() {
        server = std::make_unique<aGraphServer>(1024, 768, false, true, "bench", 0, false, false);
        input = std::make_unique<aInputServer>(mouse);
        hub = std::make_unique<CResManager>();
        loadPictures(*hub, folder, 20, 0, 0);
        folder.write("background.png", fixtures::pngRGBA(disc(1, 1024, 768)));
        hub->GetImageManager()->LoadFile(folder.path().c_str(), "background.png 8888 8888", kRoom);
        folder.write("star.png", fixtures::pngRGBA(disc(2, 32, 32)));
        folder.write("bad_use_item.png", fixtures::pngRGBA(disc(3, 48, 48)));
        hub->GetImageManager()->LoadFile(folder.path().c_str(), "star.png 8888 8888", "");
        hub->GetImageManager()->LoadFile(folder.path().c_str(), "bad_use_item.png 8888 8888", "");
        room.Build(*hub->GetImageManager(), benchroom::makeRoomTexts(kItems, 20, 2026));
    }
    // The mouse moves along a fixed path.
    void moveMouse() {
        mouse.x = (mouse.x + 7) % 1024;
        mouse.y = (mouse.y + 3) % 768;
    }
};

World& world() {
    static World w;
    return w;
}

void Room(benchmark::State& state) {
    World& w = world();
    timeFrames(
        state, *w.server,
        [&] {
            w.moveMouse();
            w.input->update();
            w.room.Keep();
            w.room.FrameMove(kStep, false);
        },
        [&] { w.room.Render(); });
}

void Direct(benchmark::State& state) {
    World& w = world();
    CSpyItemManager& items = w.room.GetItemManager();
    aImageManager* images = w.hub->GetImageManager();
    const aImage& background = w.room.Background();
    const aImage& sign = w.room.GetBadClickImage();
    const aImage* star = images->GetImage("star");
    aRect screen;
    screen.Set(0, 0, 1024, 768);
    aRect source;
    timeFrames(
        state, *w.server,
        [&] {
            w.moveMouse();
            w.input->update();
        },
        [&] {
            w.server->setViewport(screen);
            source.Set(0, 0, static_cast<uint16_t>(background.GetWidth()), static_cast<uint16_t>(background.GetHeight()));
            background.Draw(aVector2{0.0f, 0.0f}, source, 0xFFFFFFFFu);
            for (std::size_t i = 0; i < items.GetItemCount(); ++i) items.GetItemAt(i)->GetObject()->Render();
            // The ring: the smallest radius around the hinted item, nine stars turned by one second.
            const CSpyItem* hinted = items.GetItemAt(kHintItem);
            const aVector2 p = hinted->GetPos();
            const float cx = p.x + static_cast<float>(hinted->GetRoundedWidth() / 2) - static_cast<float>(star->GetWidth() / 2);
            const float cy = p.y + static_cast<float>(hinted->GetRoundedHeight() / 2) - static_cast<float>(star->GetHeight() / 2);
            source.Set(0, 0, static_cast<uint16_t>(star->GetWidth()), static_cast<uint16_t>(star->GetHeight()));
            const float step = 2.0f * std::numbers::pi_v<float> / 9.0f;
            for (int i = 0; i < 9; ++i) {
                const float angle = 1.0f + static_cast<float>(i) * step;
                star->Draw(aVector2{cx + std::cos(angle) * 60.0f, cy + std::sin(angle) * 60.0f}, source, 0xFFFFFFFFu,
                           nullptr, std::numbers::pi_v<float> - angle);
            }
            source.Set(0, 0, static_cast<uint16_t>(sign.GetWidth()), static_cast<uint16_t>(sign.GetHeight()));
            for (const CRoomBase::BadClickSign& s : w.room.Signs()) {
                sign.Draw(aVector2{s.x, s.y}, source, (static_cast<uint32_t>(s.life * 255.0f) << 24) | 0x00FFFFFFu);
            }
            w.server->setViewport(screen);
        });
}

}  // namespace

int main(int argc, char** argv) {
    std::string log;
    log_setCapture(&log);
    world();
    const int result = benchblocks::run(argc, argv, {{"room_frame_200_items", Direct, Room, 1.3}});
    log_setCapture(nullptr);
    return result;
}
