// The game's start on the demo data (with the demo's Game.ini, but splash screens, music and ambience
// off, so that the start loads what the peer loads and waits for no splash screen): from
// cMain::init to the first main-menu frame presented on the off-screen device, shutdown outside the
// time. Against it, the resource hub loading the same files the start queues, as a program that only
// wants them loaded does: queue, StartLoading, LoadStep until IsDone, then wait for the device. What
// the start queues (the loading screen's lists, the shared ones with their language twins, the main
// menu's own and the common rooms') is taken from the managers' tasks during one start before the
// timing, so that the peer follows the data as it is. The peer's graphics server and hub are made
// outside its time; their making is reported beside it ("peer_start_ms"), and the ratio is also given
// against the peer with that making counted, as the start counts its window and device
// ("ratio_with_peer_device", median and range over the same pairs).
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "gfx/a_advanimmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particlemanager.h"
#include "platform/pf_render_device.h"
#include "sound/a_music_manager.h"
#include "sound/a_sound_manager.h"
#include "util/a_file.h"
#include "util/a_log.h"

namespace {

namespace fs = std::filesystem;

const std::string kDemo = std::string(ZENTHA_SOURCE_DIR) + "demo/";

// The hub's managers that take lists, in one order.
constexpr int kManagers = 5;

aBaseManager* managerOf(const CResManager& hub, int kind) {
    switch (kind) {
    case 0: return hub.GetImageManager();
    case 1: return hub.GetSoundManager();
    case 2: return hub.GetMusicManager();
    case 3: return hub.GetParticleManager();
    default: return hub.GetAdvAnimManager();
    }
}

struct Queued {
    int manager;
    aBaseManager::TaskEntry entry;
};

// What the start queued, in its order: the managers' tasks when they held the most.
std::vector<Queued> g_queued;

void noteQueued() {
    const CResManager* hub = CResManager::getSingletonPtr();
    if (hub == nullptr) return;
    std::vector<Queued> now;
    for (int m = 0; m < kManagers; ++m) {
        if (const aBaseManager* manager = managerOf(*hub, m)) {
            for (const aBaseManager::TaskEntry& e : manager->GetTask()) now.push_back({m, e});
        }
    }
    if (now.size() > g_queued.size()) g_queued = std::move(now);
}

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

// Seconds from init to the first main-menu frame presented; -1 when the menu is not reached. With
// `capture`, what the start queues is noted (g_queued) after every frame.
double startGame(bool capture = false) {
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
            if (capture) noteQueued();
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
std::vector<double> g_startTook;  // each start's seconds, in the order of the pairs
std::vector<double> g_hubTook;    // each hub load's seconds, likewise

// Seconds the hub takes to load the same files.
double loadWithHub() {
    const double made = benchblocks::wallSeconds();
    auto app = std::make_unique<aApplication>();
    app->getFileServer().setHome(kDemo);
    auto graphics = std::make_unique<aGraphServer>(1024, 768, false, true, nullptr, 101, true, false);
    auto hub = std::make_unique<CResManager>();
    const double start = benchblocks::wallSeconds();
    g_peerStart.push_back(start - made);
    for (const Queued& q : g_queued) {
        managerOf(*hub, q.manager)->AddFileToTask(q.entry.folder.c_str(), q.entry.line.c_str(), q.entry.group.c_str());
    }
    hub->StartLoading();
    while (!hub->IsDone()) hub->LoadStep();
    graphics->getDevice()->finish();
    const double took = benchblocks::wallSeconds() - start;
    g_hubTook.push_back(took);
    hub.reset();
    graphics.reset();
    app.reset();
    g_log.clear();
    return took;
}

void BM_GameStartToMainMenu(benchmark::State& state) {
    environment();
    if (startGame(true) < 0.0 || g_queued.empty()) {
        state.SkipWithError("the start did not reach the main menu or queued nothing");
        log_setCapture(nullptr);
        return;
    }
    g_initTimes.clear();
    g_frameCounts.clear();
    state.counters["files"] = static_cast<double>(g_queued.size());
    benchblocks::Result result;
    for (auto _ : state) {
        g_peerStart.clear();
        g_startTook.clear();
        g_hubTook.clear();
        result = benchblocks::alternate(
            static_cast<int>(state.range(0)),
            [] {
                const double took = startGame();
                g_startTook.push_back(took);
                return took;
            },
            loadWithHub);
    }
    if (g_frameCounts.size() != g_initTimes.size() || g_initTimes.empty()) {
        state.SkipWithError("a start did not reach the main menu");
        log_setCapture(nullptr);
        return;
    }
    benchblocks::report(state, result, "start", "hub");
    state.counters["peer_start_ms"] = benchblocks::median(g_peerStart) * 1e3;
    if (g_startTook.size() == g_hubTook.size() && g_hubTook.size() == g_peerStart.size()) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < g_startTook.size(); ++i) {
            ratios.push_back(g_startTook[i] / (g_hubTook[i] + g_peerStart[i]));
        }
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        state.counters["ratio_with_peer_device"] = benchblocks::median(ratios);
        state.counters["ratio_with_peer_device_low"] = *low;
        state.counters["ratio_with_peer_device_high"] = *high;
    }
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
