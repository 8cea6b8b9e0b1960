// The game's start on the demo data (with the demo's Game.ini, but splash screens, music and ambience
// off, so that the start loads what the peer loads and waits for no splash screen): from
// cMain::init to the first main-menu frame presented on the off-screen device, shutdown outside the
// time. Against it, the resource hub loading the same lists the start queues (the loading screen's
// and the shared ones), as a program that only wants them loaded does: queue, StartLoading, LoadStep
// until IsDone, then wait for the device. The peer's graphics server and hub are made outside its
// time; their making is reported beside it ("peer_start_ms").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "bench_blocks.h"
#include "Shell/cMain.h"
#include "Shell/cMainShell.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particlemanager.h"
#include "platform/pf_render_device.h"
#include "sound/a_sound_manager.h"
#include "util/a_file.h"
#include "util/a_log.h"

namespace {

namespace fs = std::filesystem;

const std::string kDemo = std::string(ZENTHA_SOURCE_DIR) + "demo/";

struct Queued {
    enum { Images, Sounds, Particles } kind;
    const char* path;  // below GameData
    const char* name;
};

// What the start queues on the demo data, in its order (lists the demo does not have are left out
// by the start as well).
const Queued kQueued[] = {
    {Queued::Images, "Images/LoadingScreen/_images.list", "LoadingScreen"},
    {Queued::Images, "Language/English/Images/LoadingScreen/_images.list", "LoadingScreen"},
    {Queued::Images, "Images/Particles/_images.list", "Particles"},
    {Queued::Images, "Images/_images.list", ""},
    {Queued::Particles, "Particles/_particles.list", ""},
    {Queued::Sounds, "Sounds/_sounds.list", ""},
};

std::string g_log;
std::string g_userFolder;
std::string g_home;  // the demo's GameData under a Game.ini without splash screens, music and ambience
std::vector<double> g_initTimes;
std::vector<double> g_frameCounts;

void environment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (g_userFolder.empty()) {
        // A private user folder: no profile, so every start is a first start (the name dialog over
        // the main menu).
        std::string pattern = (fs::temp_directory_path() / "zentha-bench-start-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        g_userFolder = pattern + "/";
        setenv("XDG_DATA_HOME", g_userFolder.c_str(), 1);
        g_home = g_userFolder + "home/";
        fs::create_directories(g_home);
        std::error_code ec;
        fs::remove(g_home + "GameData", ec);
        fs::create_directory_symlink(fs::absolute(kDemo + "GameData"), g_home + "GameData", ec);
        std::ifstream in(kDemo + "Game.ini");
        std::ofstream out(g_home + "Game.ini", std::ios::trunc);
        for (std::string line; std::getline(in, line);) {
            for (const char* key : {"SplashScrEnabled=", "Music=", "Ambient="}) {
                if (line.rfind(key, 0) == 0) line = std::string(key) + "0";
            }
            out << line << "\n";
        }
    }
    log_setCapture(&g_log);
}

// Seconds from init to the first main-menu frame presented; -1 when the menu is not reached.
double startGame() {
    auto game = std::make_unique<cMain>();
    game->setLockFolder(g_userFolder + "run/");
    game->getFileServer().setHome(g_home);
    const double start = benchblocks::wallSeconds();
    double took = -1.0;
    if (game->init("ZenthaBench", nullptr, "", "") == 0) {
        g_initTimes.push_back(benchblocks::wallSeconds() - start);
        for (int frame = 0; frame < 10000; ++frame) {
            game->getInputServer()->update();
            if (game->update() != 0) break;
            const int32_t shell = game->getShell()->GetState();
            const bool menu = shell == cMainShell::STATE_MAIN_MENU || shell == cMainShell::STATE_PROFILES;
            if (game->render() != 0) break;
            if (menu) {
                game->getGraphServer()->getDevice()->finish();
                took = benchblocks::wallSeconds() - start;
                g_frameCounts.push_back(frame + 1);
                break;
            }
        }
    }
    game->shutdown();
    g_log.clear();
    return took;
}

std::vector<double> g_peerStart;

// Seconds the hub takes to load the same lists.
double loadWithHub() {
    const double made = benchblocks::wallSeconds();
    auto app = std::make_unique<aApplication>();
    app->getFileServer().setHome(kDemo);
    auto graphics = std::make_unique<aGraphServer>(1024, 768, false, true, nullptr, 101, true, false);
    auto hub = std::make_unique<CResManager>();
    const double start = benchblocks::wallSeconds();
    g_peerStart.push_back(start - made);
    for (const Queued& q : kQueued) {
        const std::string path = kDemo + "GameData/" + q.path;
        switch (q.kind) {
        case Queued::Images: hub->GetImageManager()->AddListToTask(path.c_str(), q.name); break;
        case Queued::Sounds: hub->GetSoundManager()->AddListToTask(path.c_str(), q.name); break;
        case Queued::Particles: hub->GetParticleManager()->AddListToTask(path.c_str(), q.name); break;
        }
    }
    hub->StartLoading();
    while (!hub->IsDone()) hub->LoadStep();
    graphics->getDevice()->finish();
    const double took = benchblocks::wallSeconds() - start;
    hub.reset();
    graphics.reset();
    app.reset();
    g_log.clear();
    return took;
}

void BM_GameStartToMainMenu(benchmark::State& state) {
    environment();
    benchblocks::Result result;
    for (auto _ : state) {
        g_peerStart.clear();
        result = benchblocks::alternate(static_cast<int>(state.range(0)), startGame, loadWithHub);
    }
    if (g_frameCounts.size() != g_initTimes.size() || g_initTimes.empty()) {
        state.SkipWithError("a start did not reach the main menu");
        log_setCapture(nullptr);
        return;
    }
    benchblocks::report(state, result, "start", "hub");
    state.counters["peer_start_ms"] = benchblocks::median(g_peerStart) * 1e3;
    // Of the start: init alone, and the frames it took to reach the menu.
    state.counters["init_ms"] = benchblocks::median(g_initTimes) * 1e3;
    state.counters["frames"] = benchblocks::median(g_frameCounts);
    log_setCapture(nullptr);
    std::error_code ec;
    fs::remove_all(g_userFolder, ec);
}

BENCHMARK(BM_GameStartToMainMenu)->Arg(11)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
