// 300 frames of the main menu during a cross-fade: two 1024 x 768 scenes (the morning video under the
// day video at a growing blend) with all their particle systems and the ravens, each frame the menu's
// update and the GUI server's render of its window on the OpenGL device, closed with glFinish. The
// peer is the same two video streams and the same particle systems, updated and drawn directly in
// the same order. Both sides alternate in short blocks (bench_blocks.h); the ratio is menu / peer.
//
// Run with SDL_VIDEODRIVER=offscreen for the headless (llvmpipe) figures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/theora_fixture.h"
#include "Shell/CDialogMainMenu.h"
#include "a_application.h"
#include "a_resmanager.h"
#include "bench_blocks.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_image.h"
#include "gfx/a_particle.h"
#include "gfx/a_particlemanager.h"
#include "gui_server.h"
#include "platform/pf_audio.h"
#include "platform/pf_render_device.h"
#include "util/a_file.h"
#include "util/a_random.h"

namespace {

constexpr int kFrames = 300;
constexpr int kBlocks = 7;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kStartHour = 10.4f;  // the day scene fades in over the morning

const char kParticle[] =
    "max_particles 200\nemit_per_sec 60\nfps 60\nemitter_type 1\nemitter_size 200 60\nparticle_life 2 3\n"
    "velocity 10 30\nspin 0 2 0.5\nsize 1 2 0.5\ncolor ffffe0a0 00ffc060 0.2 0.1\nblend_mode 1\n";
const char kRavens[] =
    "max_particles 40\nemit_per_sec 20\nemitter_life 0\nfps 60\nparticle_life 8 9\nvelocity 80 120\n"
    "spread 0 0.5\nsize 1 1 0\ncolor ff202020 ff202020 0 0\n";
const char kLayout[] =
    "widget MainMenu\n{\n  AreaRect 0 0 1024 768\n  widget Background\n  {\n    AreaRect 0 0 1024 768\n  }\n"
    "  widget Play\n  {\n    AreaRect 800 400 100 20\n  }\n  widget Options\n  {\n    AreaRect 800 430 100 20\n  }\n"
    "  widget Help\n  {\n    AreaRect 800 460 100 20\n  }\n  widget Credits\n  {\n    AreaRect 800 490 100 20\n  }\n"
    "  widget ChangeProfile\n  {\n    AreaRect 800 520 100 20\n  }\n  widget Exit\n  {\n    AreaRect 800 550 100 20\n"
    "  }\n  widget UserName\n  {\n    AreaRect 20 50 200 20\n  }\n}\n";

std::string writeFile(const std::string& path, const void* data, std::size_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// A slowly changing 1024 x 768 picture, tinted per scene.
theora_fixture::Clip sceneClip(int tint) {
    theora_fixture::Format f;
    f.frameWidth = f.pictureWidth = 1024;
    f.frameHeight = f.pictureHeight = 768;
    f.fpsNumerator = 30;
    return theora_fixture::encode(f, 60, [tint](int frame, theora_fixture::Planes& p) {
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                p.set(x, y,
                      {static_cast<uint8_t>((x / 4 + y / 3 + frame * 2) & 0xFF), static_cast<uint8_t>(100 + tint),
                       static_cast<uint8_t>(140 - tint)});
    });
}

struct World {
    aApplication app;
    std::string folder;
    std::unique_ptr<aGraphServer> server;
    std::unique_ptr<CResManager> hub;
    std::unique_ptr<aImage> texture;
    std::unique_ptr<GUI::Server> gui;
    std::unique_ptr<CDialogMainMenu> menu;

    // The peer: the same videos and particle systems, driven directly.
    aTheoraVideo videos[2];
    std::vector<std::unique_ptr<aParticleSystem>> particles[2];
    std::unique_ptr<aParticleSystem> ravens;
    float hour = kStartHour;

    World() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::Audio::setOutput(platform::AudioOutput::None);
        folder = (std::filesystem::temp_directory_path() / ("zentha_bench_menu_" + std::to_string(getpid()))).string() + "/";
        app.getFileServer().setAssign("video", (folder + "video/").c_str());
        server = std::make_unique<aGraphServer>(1024, 768, false, true, "main menu", 0, false, false);
        hub = std::make_unique<CResManager>();
        gui = std::make_unique<GUI::Server>(hub->GetImageManager(), hub->GetSoundManager());
        texture = std::make_unique<aImage>();
        texture->CreateEmpty(8, 8);
        aImage::LockInfo info;
        if (texture->Lock(info)) {
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) info.SetColorAt(x, y, 0x80FFFFFFu);
            texture->Unlock();
        }
        const auto loadParticle = [this](const char* name, const char* settings, std::size_t size) {
            writeFile(folder + "particles/" + name + ".psys", settings, size);
            hub->GetParticleManager()->LoadFile((folder + "particles/").c_str(), name, "");
            if (aParticleSystem* prototype = hub->GetParticle(name, "")) prototype->SetTexture(texture.get());
        };
        for (int i = 0; i < CDialogMainMenu::kScenes; ++i) {
            const CDialogMainMenu::PresetInfo& p = CDialogMainMenu::kPresets[i];
            const theora_fixture::Clip clip = sceneClip(i * 10);
            writeFile(folder + "video/" + p.video + ".ogv", clip.ogg.data(), clip.ogg.size());
            for (const auto& particle : p.particles) {
                if (particle.name == nullptr) continue;
                loadParticle(particle.name, kParticle, sizeof kParticle - 1);
            }
        }
        loadParticle("menu_ravens", kRavens, sizeof kRavens - 1);
        file_forgetDiskCache();
        gui->LoadText(kLayout, sizeof kLayout - 1, "menu.agui");
        gui->InitializeWidgets();
        a_srand(4242);
        menu = std::make_unique<CDialogMainMenu>();
        menu->QueueResources();
        menu->Init();
        menu->Show();

        restart();
    }
    // Both sides begin each block alike: the menu shown afresh (its videos from the first frame, its
    // particles fired, the ravens' first flight due) and the peer's copies the same.
    void restart() {
        menu->Show();
        menu->SetHour(kStartHour);
        hour = kStartHour;
        for (int s = 0; s < 2; ++s) {
            particles[s].clear();
            const CDialogMainMenu::PresetInfo& p = CDialogMainMenu::kPresets[s + 1];
            videos[s].Open((std::string("video:") + p.video + ".ogv").c_str(), true);
            videos[s].Update(0.0f);
            for (const auto& particle : p.particles) {
                if (particle.name == nullptr) continue;
                auto ps = std::make_unique<aParticleSystem>(*hub->GetParticle(particle.name, ""));
                ps->KillAll();
                ps->FireAt({particle.x, particle.y});
                particles[s].push_back(std::move(ps));
            }
        }
        ravens = std::make_unique<aParticleSystem>(*hub->GetParticle("menu_ravens", ""));
        ravens->KillAll();
        ravens->FireAt({450.0f, 130.0f});
    }
    ~World() {
        menu.reset();
        for (auto& list : particles) list.clear();
        ravens.reset();
        gui.reset();
        hub.reset();
        server.reset();
        std::filesystem::remove_all(folder);
    }

    void menuFrame() {
        platform::RenderDevice* device = server->getDevice();
        menu->Update(kDt);
        device->beginFrame();
        device->clear(0xFF000000);
        gui->Render();
        device->finish();
    }
    void peerFrame() {
        platform::RenderDevice* device = server->getDevice();
        hour += kDt * 0.2f;
        const float blend = (hour - 10.0f) * 0.5f;
        for (int s = 0; s < 2; ++s) {
            videos[s].Update(kDt);
            for (auto& ps : particles[s]) ps->Update(kDt);
        }
        ravens->Update(kDt);
        device->beginFrame();
        device->clear(0xFF000000);
        videos[0].Draw(0.0f, 0.0f, 0xFFFFFFFF);
        for (auto& ps : particles[0]) ps->Render();
        videos[1].Draw(0.0f, 0.0f, static_cast<uint32_t>(blend * 255.0f) << 24 | 0xFFFFFFu);
        for (auto& ps : particles[1]) {
            ps->SetAlpha(blend);
            ps->Render();
        }
        ravens->Render();
        device->finish();
    }
};

World& world() {
    static World w;
    return w;
}

void BM_MainMenuAgainstItsParts(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        auto menuSide = [&w] {
            w.restart();
            benchblocks::Cost c = benchblocks::timeBlock([&w] {
                for (int i = 0; i < kFrames; ++i) w.menuFrame();
            });
            return c;
        };
        auto peerSide = [&w] {
            w.restart();
            return benchblocks::timeBlock([&w] {
                for (int i = 0; i < kFrames; ++i) w.peerFrame();
            });
        };
        menuSide();  // first-use costs of the driver, not measured
        peerSide();
        const benchblocks::Pairs r = benchblocks::runPairs(kBlocks, menuSide, peerSide);
        benchblocks::reportPairs(state, "Main menu cross-fade, 300 frames", r, kFrames, "frame");
    }
}
BENCHMARK(BM_MainMenuAgainstItsParts)->Iterations(1)->Unit(benchmark::kMillisecond);

// The idle menu as the frame loop runs it: 600 frames (10 s) of the cross-fade, each started on
// the next tick of 60 per second and closed with the present (the device's finish after it, so
// that the frame's work is done within its tick). The figure is the cores it keeps busy: the
// whole process's CPU time over the wall time.
void BM_IdleMenuCoresAt60(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        std::vector<double> cores;
        for (int block = 0; block < 3; ++block) {
            w.restart();
            platform::RenderDevice* device = w.server->getDevice();
            const double cpu0 = benchblocks::processCpuSeconds();
            const double wall0 = benchblocks::wallSeconds();
            for (int i = 0; i < 600; ++i) {
                w.menu->Update(kDt);
                device->beginFrame();
                device->clear(0xFF000000);
                w.gui->Render();
                device->present();
                device->finish();
                const double due = wall0 + (i + 1) * kDt;
                while (benchblocks::wallSeconds() < due) {
                    const double left = due - benchblocks::wallSeconds();
                    if (left > 0.0) usleep(static_cast<useconds_t>(left * 1e6));
                }
            }
            cores.push_back((benchblocks::processCpuSeconds() - cpu0) / (benchblocks::wallSeconds() - wall0));
        }
        const benchblocks::Summary c = benchblocks::summarise(cores);
        std::printf("Idle menu (cross-fade) at 60 frames per second: %.2f cores (%.2f-%.2f) over 3 blocks of 10 s\n",
                    c.median, c.low, c.high);
        state.counters["cores"] = c.median;
    }
}
BENCHMARK(BM_IdleMenuCoresAt60)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    world();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
