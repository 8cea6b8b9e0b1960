// One frame of a room: 200 scene objects (150 image objects over 20 pictures of 64 x 64 and 50
// frame animations of 8 frames), each moved by 1/60 s and drawn, against the same pictures drawn
// in the same order directly with aImage::Draw and aSprite::draw (after aAnim::update). Both
// frames end with the present and a one-pixel read-back, on the OpenGL device (off screen with
// SDL_VIDEODRIVER=offscreen); the time is the drawing thread's CPU time.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_blocks.h"
#include "bench_scene_world.h"
#include "gfx/a_anim.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "items/objects/CSpyObjAnimation.h"
#include "items/objects/CSpyObjImage.h"
#include "platform/pf_render_device.h"

using namespace benchworld;

namespace {

constexpr int kObjects = 200;
constexpr float kStep = 1.0f / 60.0f;

struct World {
    aApplication app;
    std::unique_ptr<aGraphServer> server;
    Folder folder;
    std::unique_ptr<CResManager> hub;
    CSpyObjManager objects;
    // The direct side: the same pictures, positions and order.
    struct Direct {
        const aImage* image = nullptr;
        aRect source;
        std::unique_ptr<aAnim> anim;
        aVector2 pos;
    };
    std::vector<Direct> direct;

    World() {
        server = std::make_unique<aGraphServer>(1024, 768, false, true, "bench", 0, false, false);
        hub = std::make_unique<CResManager>();
        loadPictures(*hub, folder, 20, 5, 50);
        Seeded rnd(2024);
        std::string ini;
        int images = 0, anims = 0;
        for (int i = 0; i < kObjects; ++i) {
            const int x = static_cast<int>(rnd.next() % 960), y = static_cast<int>(rnd.next() % 704);
            const std::string where = "X = " + std::to_string(x) + "\nY = " + std::to_string(y) + "\n";
            if (i % 4 == 3) {
                ini += "[anim" + std::to_string(anims++) + "]\nClass = animation\n" + where;
            } else {
                ini += "[img" + std::to_string(images) + "]\nClass = image\nImage = pic" + std::to_string(images % 20) +
                       "\n" + where;
                ++images;
            }
        }
        createObjects(objects, ini);
        for (const auto& o : objects.GetObjects()) {
            Direct d;
            d.pos = o->GetPos();
            if (auto* img = dynamic_cast<CSpyObjImage*>(o.get())) {
                d.image = img->GetImage();
                d.source.Set(0, 0, static_cast<uint16_t>(d.image->GetWidth()), static_cast<uint16_t>(d.image->GetHeight()));
            } else if (auto* anim = dynamic_cast<CSpyObjAnimation*>(o.get())) {
                d.anim = std::make_unique<aAnim>(*anim->GetAnim());
                d.anim->firstFrame();
                d.anim->play();
            }
            direct.push_back(std::move(d));
        }
    }
};

World& world() {
    static World w;
    return w;
}

void Objects(benchmark::State& state) {
    World& w = world();
    benchworld::timeFrames(
        state, *w.server, [&] {
            for (const auto& o : w.objects.GetObjects()) o->FrameMove(kStep);
        },
        [&] {
            for (const auto& o : w.objects.GetObjects()) o->Render();
        });
}

void Direct(benchmark::State& state) {
    World& w = world();
    benchworld::timeFrames(
        state, *w.server,
        [&] {
            for (World::Direct& d : w.direct) {
                if (d.anim) d.anim->update(kStep);
            }
        },
        [&] {
            for (const World::Direct& d : w.direct) {
                if (d.image != nullptr) {
                    d.image->Draw(d.pos, d.source);
                } else {
                    d.anim->draw(d.pos);
                }
            }
        });
}

}  // namespace

int main(int argc, char** argv) {
    std::string log;
    log_setCapture(&log);  // the device's start-up lines stay out of the figures
    world();
    const int result = benchblocks::run(argc, argv, {{"frame_200_objects", Direct, Objects, 1.1}});
    log_setCapture(nullptr);  // the world outlives main
    return result;
}
