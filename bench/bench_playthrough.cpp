// The whole game against its own draw calls. The engine side is the demo's first start, played from
// the program's start-up by the recorded input of the game tests' playthrough (profile, menus,
// options, help, credits, a new game, the story in Study up to Hall, save and exit): each frame is
// the input server's update, the update and the render of a fresh `cMain` on a copy of `demo/`, on
// the OpenGL device (off screen with SDL_VIDEODRIVER=offscreen), closed with the device's finish. The
// peer replays what the device was given in the same frames, captured once from a run of the same
// recording on a recording device: states, clips, clears, sprites, primitives, indexed quads,
// texture making, uploads and releases, presents; each of its frames also ends with the finish.
// The replay runs batched, as a plain sprite renderer batches (each run of one texture and state one
// buffer upload and one draw call, in the calls' order, nothing hidden or cut): the peer, reported
// first; bare, each call drawn alone as it comes (nothing merged, nothing left out: the frames' own
// draw calls); and queued as the game's calls are (the device gathers and leaves out alike: game /
// that is the game's own work over its drawing).
// The first 600 frames are timed, or all of them when the recording has fewer. The four sides
// alternate in blocks (bench_blocks.h), each block from a fresh start, the order turning every
// block; what comes before the first frame (start-up) and after the last (shutdown) is not timed.
// The figures: game / replayed draw calls over all the frames (menus and loads included), and over
// the frames a room plays in, room by room: a frame that enters or leaves a room (its load) is
// not one of the room's frames, it is listed apart with its time on each side. Beside them: the
// game's wall time over the frames and its slowest frames, and the longest frame of a new game (from
// the main menu's Play to the first room in play, as the recording plays it) and of a continue (a
// second start in the same folders after the recording's save and exit: Play on the main menu, to
// the saved room in play), each the median over the blocks (the continue over runs of its own).
//
// The recording is bench/data/playthrough.input, written by the game tests' replay test. After a
// change to the demo's data or to the first start's script, refresh it from the source folder with
//   export ZENTHA_PLAYTHROUGH_RECORDING=$PWD/bench/data/playthrough.input
//   build/test/tests/game_tests --gtest_filter=Playthrough.RecordedFirstStartReplaysFrameForFrame
// A stale recording no longer plays the start to its end; the benchmark says so.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "a_application.h"
#include "a_resmanager.h"
#include "a_input_server.h"
#include "a_step_clock.h"
#include "bench_blocks.h"
#include "bench_device_capture.h"
#include "Rooms/Base/CRoomBase.h"
#include "Shell/cMain.h"
#include "Shell/cMainShell.h"
#include "gfx/a_bmp_writer.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_recording_device.h"
#include "platform/pf_render_device.h"
#include "platform/pf_text_font.h"
#include "playthrough_driver.h"

namespace {

using devicecapture::Capture;
using devicecapture::CaptureDevice;
using devicecapture::Replay;

constexpr int kMostFrames = 600;

// ZENTHA_BENCH_BLOCKS sets the number of blocks (7 without it).
int blocks() {
    const char* text = std::getenv("ZENTHA_BENCH_BLOCKS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 7;
}

const std::string kRecording = std::string(ZENTHA_SOURCE_DIR) + "bench/data/playthrough.input";

// A clock that runs within a frame, for the loading steps of the runs that time a new game's and a
// continue's loading frames: the playthrough's own clock stands still within a frame, so a step
// timed by it never reaches its budget and loads everything at once.
uint32_t wallClockMs() {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Each frame's wall time while `timing`, read by a probe after the frame (outside its time).
struct FrameWatch {
    bool timing = false;
    double before = 0.0;
    double worst = 0.0;
    int frames = 0;

    void watch(playthrough::PlaythroughDriver& run) {
        run.addProbe("frame time", [this, &run] {
            if (timing) worst = std::max(worst, run.wallMs() - before), ++frames;
            before = run.wallMs();
            return std::string();
        });
    }
};

// From the main menu: Play, then frames until a room is in play, the loading steps on a clock that
// runs within a frame. False when no room comes into play.
bool playFromTheMenu(playthrough::PlaythroughDriver& run, FrameWatch& watch) {
    watch.watch(run);
    watch.before = run.wallMs();
    watch.timing = true;
    step_clock::set(&wallClockMs);
    const bool reached =
        run.clickWidget("MainMenu/Play") &&
        run.waitUntil("a room in play",
                      [&] { return run.shellState() == cMainShell::STATE_GAME && run.currentRoom() != nullptr; }, 3000);
    step_clock::set(nullptr);
    watch.timing = false;
    return reached;
}

// ---- the two sides ----

struct Screen {
    uint16_t width = 1024;
    uint16_t height = 768;
    bool fullScreen = false;
    bool hiColour = true;
    bool vSync = false;
};

struct Bench {
    std::vector<uint8_t> recording;
    int frames = 0;  // timed per block
    Screen screen;
    Capture capture;
    std::vector<std::string> trace;  // of the game on the OpenGL device
    std::vector<int> checks;         // after these frames the replay's picture is compared with the game's
    // The game's figures, per block.
    std::vector<double> wallMs;
    double worstMs = 0.0;
    int worstFrame = 0;
    int worstBlock = 0;
    // Each frame's time in every block, on each side, and whether a room was in play after it.
    std::vector<std::vector<double>> frameMs;
    std::vector<std::vector<double>> batchedMs, bareMs, queuedMs;
    std::vector<bool> inPlay;
    // The new game's frames: from the one that leaves the main menu to the first with a room in play.
    int newGameFrom = -1, newGameTo = -1;
    // The longest frame of a continue and of a new game, per run, and the frames each took.
    std::vector<double> continueWorstMs, newGameWorstMs;
    int continueFrames = 0, newGameFrames = 0;
    // The room in play after each frame ("" for none), from the run on the OpenGL device.
    std::vector<std::string> roomAfter;
    std::string error;

    // One start of the game playing the recording; false with the error when it does not start.
    bool play(playthrough::PlaythroughDriver::Options options,
              const std::function<void(int, playthrough::PlaythroughDriver&)>& beforeFrame,
              const std::function<void(playthrough::PlaythroughDriver&)>& after) {
        playthrough::PlaythroughWorld world;
        options.replay = &recording;
        playthrough::PlaythroughDriver run(world, options);
        if (const auto started = run.start(); !started) {
            error = started.message();
            return false;
        }
        for (int i = 0; i < frames; ++i) {
            beforeFrame(i, run);
            if (!run.frame()) break;
        }
        after(run);
        run.finish();
        return true;
    }

    bool load() {
        std::ifstream in(kRecording, std::ios::binary);
        recording.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (recording.empty()) {
            error = "no recording at " + kRecording;
            return false;
        }
        // The whole recording once on the OpenGL device: its length, the screen, the trace.
        frames = 1 << 20;
        checks = {80, 100, 200, 300, 400, 500};
        std::vector<std::vector<uint32_t>> pictures;
        int32_t lastShell = -1;
        const auto keepRoom = [&](int done, playthrough::PlaythroughDriver& run) {
            if (done <= 0) return;
            roomAfter.resize(static_cast<std::size_t>(done));
            const CRoomBase* room = run.currentRoom();
            roomAfter[static_cast<std::size_t>(done - 1)] = room != nullptr ? room->GetName() : std::string();
            const int32_t shell = run.shellState();
            if (lastShell == cMainShell::STATE_MAIN_MENU && shell != lastShell && newGameTo < 0) newGameFrom = done - 1;
            if (newGameFrom >= 0 && newGameTo < 0 && room != nullptr && shell == cMainShell::STATE_GAME) {
                newGameTo = done - 1;
            }
            lastShell = shell;
        };
        const auto keepPictures = [&](int done, playthrough::PlaythroughDriver& run) {
            keepRoom(done, run);
            if (std::find(checks.begin(), checks.end(), done) != checks.end()) {
                pictures.push_back(picture(*run.game().getGraphServer()->getDevice()));
            }
        };
        if (!play({.finishFrames = true}, keepPictures, [&](playthrough::PlaythroughDriver& run) {
                keepRoom(run.frameCount(), run);
                frames = std::min(run.frameCount(), kMostFrames);
                const aGraphServer* server = run.game().getGraphServer();
                screen = {static_cast<uint16_t>(server->getWidth()), static_cast<uint16_t>(server->getHeight()),
                          server->isFullScreen(), server->isHiColour(), server->isVSync()};
                trace = run.trace();
                std::printf("The recorded first start: %d frames, %.0f ms of wall time; slowest frame %d, %.1f ms%s\n",
                            run.frameCount(), run.wallMs(), run.worstFrame(), run.worstFrameMs(),
                            run.ended() ? "" : " (the recording did not play it to its end: refresh it)");
            })) {
            return false;
        }
        // The same frames on the recording device, kept call by call.
        std::vector<std::string> captured;
        const bool played = play(
            {.device = [this] { return std::make_unique<CaptureDevice>(capture, screen.width, screen.height); }},
            [this](int, playthrough::PlaythroughDriver&) { capture.frameStarts.push_back(capture.calls.size()); },
            [&](playthrough::PlaythroughDriver& run) {
                capture.frameStarts.push_back(capture.calls.size());
                captured = run.trace();
            });
        if (!played) return false;
        // Shutdown's calls are not replayed.
        capture.calls.resize(capture.frameStarts.back());
        if (!sameFrames(captured)) {
            error = "the run on the recording device went another way than on the OpenGL device";
            return false;
        }
        std::printf("Captured %d frames: %zu device calls, %zu sprites, %zu primitive vertices, %zu quad vertices, "
                    "%zu texture sends (%.1f MB)\n",
                    capture.frames(), capture.frameStarts.back() - capture.frameStarts.front(), capture.sprites.size(),
                    capture.vertices.size(), capture.quads.size(), capture.pixels.size(),
                    static_cast<double>(capture.pixelBytes) / (1024.0 * 1024.0));
        // ZENTHA_BENCH_PRINT_FRAMES="n,m": those frames' calls, to see where their fill goes.
        devicecapture::printFramesAsked(capture);
        if (capture.frames() != frames) {
            error = "the capture has " + std::to_string(capture.frames()) + " frames, not " + std::to_string(frames);
            return false;
        }
        // The replay draws what the game drew.
        replayBlock(devicecapture::Drawing::EachAlone, [&](int done, platform::RenderDevice& device) {
            const auto at = std::find(checks.begin(), checks.end(), done);
            if (at == checks.end() || static_cast<std::size_t>(at - checks.begin()) >= pictures.size()) return;
            const std::vector<uint32_t>& game = pictures[static_cast<std::size_t>(at - checks.begin())];
            const std::vector<uint32_t> replayed = picture(device);
            std::size_t differ = 0, unlikeFirst = 0;
            for (std::size_t i = 0; i < game.size(); ++i) {
                differ += i >= replayed.size() || game[i] != replayed[i];
                unlikeFirst += game[i] != game[0];
            }
            std::printf("After frame %d the replay's picture differs from the game's in %zu of %zu pixels (%zu of the "
                        "game's are unlike its first)\n",
                        done, differ, game.size(), unlikeFirst);
            // ZENTHA_BENCH_SHOTS=<folder>: the game's picture kept as frame_<n>.bmp, to look at.
            if (const char* shots = std::getenv("ZENTHA_BENCH_SHOTS"); shots != nullptr && *shots != '\0') {
                const std::string path = std::string(shots) + "/frame_" + std::to_string(done) + ".bmp";
                bmp_write24(path.c_str(), screen.width, screen.height, game.data());
            }
        });
        return true;
    }

    // A second start in the folders the recorded first start left (it saves and exits): Play on the
    // main menu continues the saved game. The longest frame from the click to the saved room in play
    // goes to continueWorstMs; false when the run does not get there.
    bool continueRun() {
        playthrough::PlaythroughWorld world;
        {
            playthrough::PlaythroughDriver first(world, {.replay = &recording, .finishFrames = true});
            if (!first.start()) return false;
            first.setObserving(false);
            const aInputServer* input = first.game().getInputServer();
            while (input->getLogMode() == A_INPUT_LOG_REPLAY && first.frame()) {
            }
            first.finish();
        }
        FrameWatch watch;
        playthrough::PlaythroughDriver run(world, {.finishFrames = true});
        if (!run.start() || !run.skipSplash() || !run.waitForShellState(cMainShell::STATE_MAIN_MENU)) return false;
        const bool reached = playFromTheMenu(run, watch);
        run.finish();
        if (!reached) return false;
        continueWorstMs.push_back(watch.worst);
        continueFrames = watch.frames;
        return true;
    }

    // A first start to a new game: the splash skipped, the player made, Play. Its longest frame from
    // Play to the first room in play goes to newGameWorstMs.
    bool newGameRun() {
        playthrough::PlaythroughWorld world;
        FrameWatch watch;
        playthrough::PlaythroughDriver run(world, {.finishFrames = true});
        if (!run.start() || !run.skipSplash() || !run.waitForShellState(cMainShell::STATE_PROFILES) ||
            !run.typeText(u"Tester")) {
            return false;
        }
        run.pressKey(playthrough::kEnter);
        if (!run.waitForShellState(cMainShell::STATE_MAIN_MENU)) return false;
        const bool reached = playFromTheMenu(run, watch);
        run.finish();
        if (!reached) return false;
        newGameWorstMs.push_back(watch.worst);
        newGameFrames = watch.frames;
        return true;
    }

    // The longest frame of the new game's (from the main menu's Play to the first room in play), by
    // each frame's median over the blocks.
    void printLoadingFrames() const {
        double newGame = 0.0;
        int worstFrame = 0;
        for (int f = std::max(newGameFrom, 0); f <= newGameTo && f < static_cast<int>(frameMs.size()); ++f) {
            const double ms = benchblocks::median(frameMs[static_cast<std::size_t>(f)]);
            if (ms > newGame) newGame = ms, worstFrame = f + 1;
        }
        if (newGameTo >= 0 && newGameTo < frames) {
            std::printf("As the recording plays it (its clock stands still within a frame, so the loading is one step), "
                        "a new game's longest frame: %.1f ms (frame %d, median over the blocks), over its %d frames from "
                        "the main menu's Play to \"%s\" in play (%d-%d)\n",
                        newGame, worstFrame, newGameTo - newGameFrom + 1, roomAfter[static_cast<std::size_t>(newGameTo)].c_str(),
                        newGameFrom + 1, newGameTo + 1);
        } else {
            std::printf("A new game's loading does not end within the frames timed\n");
        }
        const auto print = [](const char* what, const std::vector<double>& worst, int count) {
            if (worst.empty()) {
                std::printf("%s did not reach a room in play\n", what);
                return;
            }
            const benchblocks::Summary w = benchblocks::summarise(worst);
            std::printf("%s, the loading steps timed as the game's (budget %u ms): longest frame %.1f ms (%.1f-%.1f over "
                        "%zu runs), over its %d frames from the main menu's Play to a room in play\n",
                        what, CResManager::STEP_BUDGET_MS, w.median, w.low, w.high, worst.size(), count);
        };
        print("A new game", newGameWorstMs, newGameFrames);
        print("A continue", continueWorstMs, continueFrames);
    }

    std::vector<uint32_t> picture(platform::RenderDevice& device) const {
        std::vector<uint32_t> pixels(static_cast<std::size_t>(screen.width) * screen.height);
        if (!device.readPixels(0, 0, screen.width, screen.height, pixels.data())) pixels.clear();
        return pixels;
    }

    // The two runs' traces agree over the frames timed (a trace line starts with its frame).
    bool sameFrames(const std::vector<std::string>& captured) const {
        auto upToFrames = [this](const std::vector<std::string>& lines) {
            std::vector<std::string> kept;
            for (const std::string& line : lines) {
                if (std::atoi(line.c_str() + std::strlen("frame ")) > frames) break;
                kept.push_back(line);
            }
            return kept;
        };
        return upToFrames(trace) == upToFrames(captured);
    }

    benchblocks::Cost gameBlock(int block) {
        benchblocks::Cost cost;
        frameMs.resize(static_cast<std::size_t>(frames));
        inPlay.resize(static_cast<std::size_t>(frames));
        double before = 0.0;
        const auto keepFrame = [&](int done, playthrough::PlaythroughDriver& run) {
            if (done > 0 && done <= frames) {
                frameMs[static_cast<std::size_t>(done - 1)].push_back(run.wallMs() - before);
                inPlay[static_cast<std::size_t>(done - 1)] = run.currentRoom() != nullptr;
            }
            before = run.wallMs();
        };
        play({.finishFrames = true}, keepFrame, [&](playthrough::PlaythroughDriver& run) {
            keepFrame(run.frameCount(), run);
            cost.wall = run.wallMs() / 1000.0;
            cost.cpu = run.cpuMs() / 1000.0;
            wallMs.push_back(run.wallMs());
            if (run.worstFrameMs() > worstMs) {
                worstMs = run.worstFrameMs();
                worstFrame = run.worstFrame();
                worstBlock = block;
            }
        });
        return cost;
    }

    // The slowest frames by their median over the blocks, of all and of those in play.
    void printSlowest() const {
        std::vector<std::pair<double, int>> slowest;
        std::pair<double, int> inPlayWorst{0.0, 0};
        for (std::size_t i = 0; i < frameMs.size(); ++i) {
            const double ms = benchblocks::median(frameMs[i]);
            slowest.emplace_back(ms, static_cast<int>(i) + 1);
            if (inPlay[i] && ms > inPlayWorst.first) inPlayWorst = {ms, static_cast<int>(i) + 1};
        }
        std::sort(slowest.begin(), slowest.end(), std::greater<>());
        std::printf("Slowest frames (median over the blocks):");
        for (std::size_t i = 0; i < slowest.size() && i < 5; ++i) {
            const auto f = static_cast<std::size_t>(slowest[i].second - 1);
            std::printf(" %d %.1f ms (batched replay %.1f ms, in \"%s\");", slowest[i].second, slowest[i].first,
                        f < batchedMs.size() ? benchblocks::median(batchedMs[f]) : 0.0,
                        f < roomAfter.size() ? roomAfter[f].c_str() : "");
        }
        std::printf(" in play (a room shown) the slowest is frame %d, %.1f ms\n", inPlayWorst.second, inPlayWorst.first);
    }

    // afterFrame, when given, is called untimed with the number of frames done. Each frame's wall
    // time goes to `perFrame` when given.
    benchblocks::Cost replayBlock(devicecapture::Drawing drawing,
                                  const std::function<void(int, platform::RenderDevice&)>& afterFrame = {},
                                  std::vector<std::vector<double>>* perFrame = nullptr) {
        aApplication app;
        aGraphServer server(screen.width, screen.height, screen.fullScreen, screen.hiColour, "playthrough", 0,
                            screen.vSync, false);
        platform::RenderDevice& device = *server.getDevice();
        benchblocks::Cost cost;
        if (perFrame != nullptr) perFrame->resize(static_cast<std::size_t>(capture.frames()));
        {
            Replay replay(device, capture, drawing);
            replay.run(0, capture.frameStarts.front());
            device.finish();
            for (int f = 0; f < capture.frames(); ++f) {
                const double cpu0 = benchblocks::processCpuSeconds();
                const double wall0 = benchblocks::wallSeconds();
                replay.run(capture.frameStarts[f], capture.frameStarts[f + 1]);
                device.finish();
                const double wall = benchblocks::wallSeconds() - wall0;
                cost.wall += wall;
                cost.cpu += benchblocks::processCpuSeconds() - cpu0;
                if (perFrame != nullptr) (*perFrame)[static_cast<std::size_t>(f)].push_back(wall * 1000.0);
                if (afterFrame) afterFrame(f + 1, device);
            }
        }
        return cost;
    }

    // The room frame f (0-based) plays in from its start to its end, or "" when it has none or
    // enters or leaves one.
    const std::string& roomThrough(int f) const {
        static const std::string none;
        const auto i = static_cast<std::size_t>(f);
        if (f <= 0 || i >= roomAfter.size() || roomAfter[i].empty() || roomAfter[i] != roomAfter[i - 1]) return none;
        return roomAfter[i];
    }
    bool changesRoom(int f) const {
        const auto i = static_cast<std::size_t>(f);
        return f > 0 && i < roomAfter.size() && roomAfter[i] != roomAfter[i - 1];
    }

    // Game / replay over the chosen frames, per block.
    benchblocks::Summary ratioOver(const std::vector<std::vector<double>>& peer,
                                   const std::function<bool(int)>& chosen, double* gameMs = nullptr,
                                   double* peerMs = nullptr) const {
        std::vector<double> ratios, games, peers;
        const std::size_t blocks = frameMs.empty() ? 0 : frameMs.front().size();
        for (std::size_t b = 0; b < blocks; ++b) {
            double g = 0.0, p = 0.0;
            for (int f = 0; f < frames; ++f) {
                const auto i = static_cast<std::size_t>(f);
                if (!chosen(f) || b >= frameMs[i].size() || b >= peer[i].size()) continue;
                g += frameMs[i][b];
                p += peer[i][b];
            }
            if (p > 0.0) ratios.push_back(g / p);
            games.push_back(g);
            peers.push_back(p);
        }
        if (gameMs != nullptr) *gameMs = benchblocks::median(games);
        if (peerMs != nullptr) *peerMs = benchblocks::median(peers);
        return benchblocks::summarise(ratios);
    }

    void printRooms() const {
        std::vector<std::string> rooms;
        for (int f = 0; f < frames; ++f) {
            const std::string& room = roomThrough(f);
            if (!room.empty() && std::find(rooms.begin(), rooms.end(), room) == rooms.end()) rooms.push_back(room);
        }
        for (const std::string& room : rooms) {
            const auto in = [&](int f) { return roomThrough(f) == room; };
            int count = 0;
            for (int f = 0; f < frames; ++f) count += in(f);
            double g = 0.0, r = 0.0, p = 0.0, q = 0.0;
            const benchblocks::Summary batched = ratioOver(batchedMs, in, &g, &r);
            const benchblocks::Summary bare = ratioOver(bareMs, in, nullptr, &p);
            const benchblocks::Summary queued = ratioOver(queuedMs, in, nullptr, &q);
            std::printf("%s's frames (%d, entering and leaving it not counted): game %.0f ms, batched replay %.0f ms, "
                        "ratio %.2f (%.2f-%.2f); bare replay %.0f ms, ratio %.2f (%.2f-%.2f); queued replay %.0f ms, "
                        "ratio %.2f (%.2f-%.2f)\n",
                        room.c_str(), count, g, r, batched.median, batched.low, batched.high, p, bare.median, bare.low,
                        bare.high, q, queued.median, queued.low, queued.high);
        }
        for (int f = 0; f < frames; ++f) {
            if (!changesRoom(f)) continue;
            const auto i = static_cast<std::size_t>(f);
            std::printf("Frame %d goes from \"%s\" to \"%s\": game %.1f ms, batched replay %.1f ms, bare replay %.1f ms, "
                        "queued replay %.1f ms\n",
                        f + 1, roomAfter[i - 1].c_str(), roomAfter[i].c_str(), benchblocks::median(frameMs[i]),
                        benchblocks::median(batchedMs[i]), benchblocks::median(bareMs[i]), benchblocks::median(queuedMs[i]));
        }
    }
};

void BM_PlaythroughAgainstItsDrawCalls(benchmark::State& state) {
    Bench bench;
    if (!bench.load()) {
        state.SkipWithError(bench.error.c_str());
        std::fprintf(stderr, "%s\n", bench.error.c_str());
        return;
    }
    if (std::getenv("ZENTHA_BENCH_PRINT_FRAMES") != nullptr) {
        state.SkipWithError("frames printed, nothing timed");
        return;
    }
    using devicecapture::Drawing;
    for (auto _ : state) {
        int block = 0;
        std::vector<benchblocks::Cost> game, batched, bare, queued;
        constexpr int kSides = 5;
        const std::function<void()> sides[kSides] = {
            [&] { game.push_back(bench.gameBlock(block++)); },
            [&] { batched.push_back(bench.replayBlock(Drawing::Runs, {}, &bench.batchedMs)); },
            [&] { bare.push_back(bench.replayBlock(Drawing::EachAlone, {}, &bench.bareMs)); },
            [&] { queued.push_back(bench.replayBlock(Drawing::Queued, {}, &bench.queuedMs)); },
            // Untimed against the others: only their own frames' longest are kept.
            [&] {
                bench.newGameRun();
                bench.continueRun();
            },
        };
        for (int b = 0; b < blocks(); ++b) {
            for (int k = 0; k < kSides; ++k) sides[(b + k) % kSides]();
        }
        const auto pairs = [&](const std::vector<benchblocks::Cost>& peer) {
            benchblocks::Pairs r;
            r.a = game;
            r.b = peer;
            std::vector<double> wr, cr, aw, bw, ac, bc;
            for (std::size_t i = 0; i < game.size() && i < peer.size(); ++i) {
                if (peer[i].wall > 0) wr.push_back(game[i].wall / peer[i].wall);
                if (peer[i].cpu > 0) cr.push_back(game[i].cpu / peer[i].cpu);
                aw.push_back(game[i].wall);
                bw.push_back(peer[i].wall);
                ac.push_back(game[i].cpu);
                bc.push_back(peer[i].cpu);
            }
            r.wallRatio = benchblocks::summarise(wr);
            r.cpuRatio = benchblocks::summarise(cr);
            r.aWall = benchblocks::summarise(aw);
            r.bWall = benchblocks::summarise(bw);
            r.aCpu = benchblocks::summarise(ac);
            r.bCpu = benchblocks::summarise(bc);
            return r;
        };
        const std::string name = "Demo first start, " + std::to_string(bench.frames) + " frames" +
                                 (bench.frames < kMostFrames ? " (all the recording has)" : "");
        benchblocks::reportPairs(state, (name + ", against the " + devicecapture::drawingName(Drawing::Runs)).c_str(),
                                 pairs(batched), bench.frames, "frame");
        benchblocks::reportPairs(state, (name + ", against the " + devicecapture::drawingName(Drawing::Queued)).c_str(),
                                 pairs(queued), bench.frames, "frame");
        benchblocks::reportPairs(state, (name + ", against the " + devicecapture::drawingName(Drawing::EachAlone)).c_str(),
                                 pairs(bare), bench.frames, "frame");
        bench.printRooms();
        const benchblocks::Summary wall = benchblocks::summarise(bench.wallMs);
        std::printf("The game over %d frames: wall time median %.0f ms (%.0f .. %.0f); slowest frame %.1f ms (frame %d, "
                    "block %d)\n",
                    bench.frames, wall.median, wall.low, wall.high, bench.worstMs, bench.worstFrame, bench.worstBlock);
        bench.printSlowest();
        bench.printLoadingFrames();
        std::fflush(stdout);
    }
}
BENCHMARK(BM_PlaythroughAgainstItsDrawCalls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
