// The puzzle gallery's rooms against their own draw calls, room by room. The game side plays the
// recorded gallery walk (a new game into the hub, then each of the 38 rooms entered from its plaque,
// 120 frames of pointer moves over it and Back) on the OpenGL device, off screen with
// SDL_VIDEODRIVER=offscreen; each frame is the input server's update, the game's update and render,
// closed with the device's finish. The peers replay what the device was given in the same frames,
// captured once from a run of the same recording on a recording device, each frame closed with the
// finish too, in three ways: batched, as a plain sprite renderer batches (each run of one texture and
// state one buffer upload and one draw call, in the calls' order, nothing hidden or cut), which is
// the peer; bare, each call drawn alone as it comes (the floor of issuing them one by one); and
// queued as the game's calls are (the device gathers and leaves out alike), whose ratio is the
// game's own work over its drawing.
// Only the frames that play in one of the rooms or in the hub are timed (their wall and process CPU
// time, frame by frame); the others run untimed on every side, so that the rooms find what comes
// before them. The four sides alternate in blocks (bench_blocks.h), each block from a fresh start,
// the order turning every block. The figures: per room the median ratio game / batched replay over
// the blocks with its range (then against the bare and queued replays), the room's median frame
// against the hub's median frame (the gallery's room the rooms are entered from) and its draw calls
// per frame; and the whole walk's wall and CPU ratios against each replay, with the draw calls each
// side sent. The driver does not observe the game's state during the timed frames (it would
// allocate).
//
// The recording is bench/data/gallery_walk.input, written by the game tests:
//   export ZENTHA_GALLERY_WALK_RECORDING=$PWD/bench/data/gallery_walk.input
//   build/test/tests/game_tests --gtest_filter=GalleryFrames.RecordedWalkForTheFrameBenchmark
// ZENTHA_BENCH_BLOCKS sets the number of blocks (5 without it); ZENTHA_BENCH_ROOMS=n times only the
// first n rooms, the walk ending where the next one begins (a shorter run, for a quick look).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Shell/cMain.h"
#include "a_application.h"
#include "a_input_server.h"
#include "bench_blocks.h"
#include "bench_device_capture.h"
#include "gfx/a_graphserver.h"
#include "playthrough_driver.h"

namespace {

using devicecapture::Capture;
using devicecapture::CaptureDevice;
using devicecapture::Replay;

const std::string kRecording = std::string(ZENTHA_SOURCE_DIR) + "bench/data/gallery_walk.input";

const char* const kRooms[] = {
    "BowlOfBatter",     "ClimbIvyWall",     "CoffeeStain",     "CoffeeStainTable",     "LetterBoxSlider",
    "LaundrySortPuzzle", "MorseCode",       "FlowerNameMatch", "FixingIntercom",       "AtticPuzzle",
    "Decipher",         "LockerNumber",     "MakeCaseSheriff", "MakeCaseTarrow",       "SelectNames",
    "SecretDrawer",     "TheQuestionsGame", "MorseQuestionAnagram", "HonorsBoard",     "SortBalls",
    "IvyWall",          "UnlockingTrunk",   "BlueBombardier",  "ShredderSwap",         "PickingLock",
    "PresidioBarrack4", "SpiderSpray",      "CommanderOffice", "Microfiche",           "MicroficheNotes",
    "JigsawBluePaper",  "BloodTyping",      "BloodTypingInv3", "VideoPuzzle",          "DormHallway",
    "DormHallwayNight", "RestoreName",      "Dryer",
};
constexpr int kRoomCount = static_cast<int>(std::size(kRooms));
// The hub the rooms are entered from, timed beside them (at this index).
const char* const kHub = "PuzzleGallery";
constexpr int kHubIndex = kRoomCount;
constexpr std::size_t kTimed = kRoomCount + 1;

int roomLimit();

// The gallery room the game plays in after the frame, kHubIndex in the hub, or -1.
int roomIndex(const playthrough::PlaythroughDriver& run) {
    const CRoomBase* room = run.currentRoom();
    if (room == nullptr) return -1;
    const std::string& name = room->GetName();
    for (int i = 0; i < kRoomCount; ++i) {
        if (name == kRooms[i]) return i;
    }
    return name == kHub ? kHubIndex : -1;
}

struct Screen {
    uint16_t width = 1024;
    uint16_t height = 768;
    bool fullScreen = false;
    bool hiColour = true;
    bool vSync = false;
};

// One side's time per room (and the hub) in one block, each timed frame's wall time, and the draw
// calls it sent the driver in those frames. The walk's sums are the rooms' frames only.
struct RoomTimes {
    std::vector<double> wall = std::vector<double>(kTimed, 0.0);
    std::vector<double> cpu = std::vector<double>(kTimed, 0.0);
    std::vector<long> calls = std::vector<long>(kTimed, 0);
    std::vector<double> frameWall;  // by frame, 0 for those not timed
    std::vector<double> frameCpu;
    double allWall = 0.0;
    double allCpu = 0.0;
    long drawCalls = 0;
    explicit RoomTimes(int frames = 0)
        : frameWall(static_cast<std::size_t>(frames), 0.0), frameCpu(static_cast<std::size_t>(frames), 0.0) {}
    void add(int frame, int room, double wallSeconds, double cpuSeconds, int frameCalls) {
        const auto r = static_cast<std::size_t>(room);
        wall[r] += wallSeconds;
        cpu[r] += cpuSeconds;
        calls[r] += frameCalls;
        if (static_cast<std::size_t>(frame) < frameWall.size()) {
            frameWall[static_cast<std::size_t>(frame)] = wallSeconds;
            frameCpu[static_cast<std::size_t>(frame)] = cpuSeconds;
        }
        if (room == kHubIndex) return;
        allWall += wallSeconds;
        allCpu += cpuSeconds;
        drawCalls += frameCalls;
    }
};

struct Walk {
    std::vector<uint8_t> recording;
    int frames = 0;
    Screen screen;
    Capture capture;
    std::vector<int> roomOf;  // per frame
    std::vector<int> timedFrames = std::vector<int>(kTimed, 0);
    std::string error;

    bool load() {
        std::ifstream in(kRecording, std::ios::binary);
        recording.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (recording.empty()) {
            error = "no recording at " + kRecording;
            return false;
        }
        // Once on the OpenGL device: the frames, the room of each, the screen.
        {
            playthrough::PlaythroughWorld world;
            playthrough::PlaythroughDriver run(world, {.replay = &recording, .finishFrames = true});
            if (auto started = run.start(); !started) {
                error = started.message();
                return false;
            }
            run.setObserving(false);
            // The walk does not end the program: it ends where the recording does.
            const aInputServer* input = run.game().getInputServer();
            const int last = roomLimit();
            while (input->getLogMode() == A_INPUT_LOG_REPLAY && run.frame()) {
                const int room = roomIndex(run);
                if (room >= last && room != kHubIndex) break;
                roomOf.push_back(room);
            }
            frames = static_cast<int>(roomOf.size());
            const aGraphServer* server = run.game().getGraphServer();
            screen = {static_cast<uint16_t>(server->getWidth()), static_cast<uint16_t>(server->getHeight()),
                      server->isFullScreen(), server->isHiColour(), server->isVSync()};
            run.finish();
        }
        roomOf.resize(static_cast<std::size_t>(frames), -1);
        for (int room : roomOf) {
            if (room >= 0) ++timedFrames[static_cast<std::size_t>(room)];
        }
        // The same frames on the recording device, kept call by call.
        std::vector<int> capturedRooms;
        {
            playthrough::PlaythroughWorld world;
            playthrough::PlaythroughDriver run(
                world, {.replay = &recording,
                        .device = [this] { return std::make_unique<CaptureDevice>(capture, screen.width, screen.height); }});
            if (auto started = run.start(); !started) {
                error = started.message();
                return false;
            }
            run.setObserving(false);
            for (int i = 0; i < frames; ++i) {
                capture.frameStarts.push_back(capture.calls.size());
                run.frame();
                capturedRooms.push_back(roomIndex(run));
            }
            capture.frameStarts.push_back(capture.calls.size());
            run.finish();
        }
        capture.calls.resize(capture.frameStarts.back());
        if (capturedRooms != roomOf) {
            error = "the run on the recording device went another way than on the OpenGL device";
            return false;
        }
        int timed = 0, missing = 0;
        for (int r = 0; r < kRoomCount; ++r) {
            timed += timedFrames[static_cast<std::size_t>(r)];
            missing += timedFrames[static_cast<std::size_t>(r)] == 0;
        }
        std::printf("The gallery walk: %d frames, %d of them in the %d rooms (%d rooms never reached); %zu device "
                    "calls, %.1f MB of texture sends\n",
                    frames, timed, kRoomCount, missing, capture.calls.size(),
                    static_cast<double>(capture.pixelBytes) / (1024.0 * 1024.0));
        // ZENTHA_BENCH_PRINT_FRAMES="n,m": those frames' calls, to see where their fill goes.
        devicecapture::printFramesAsked(capture);
        return true;
    }

    RoomTimes gameBlock() {
        RoomTimes times(frames);
        playthrough::PlaythroughWorld world;
        playthrough::PlaythroughDriver run(world, {.replay = &recording, .finishFrames = true});
        if (!run.start()) return times;
        run.setObserving(false);
        const platform::RenderDevice& device = *run.game().getGraphServer()->getDevice();
        for (int i = 0; i < frames; ++i) {
            const double wall0 = run.wallMs(), cpu0 = run.cpuMs();
            if (!run.frame()) break;
            const int room = roomOf[static_cast<std::size_t>(i)];
            if (room >= 0) {
                times.add(i, room, (run.wallMs() - wall0) / 1000.0, (run.cpuMs() - cpu0) / 1000.0,
                          device.frameDrawCalls());
            }
        }
        run.finish();
        return times;
    }

    RoomTimes replayBlock(devicecapture::Drawing drawing) {
        RoomTimes times(frames);
        aApplication app;
        aGraphServer server(screen.width, screen.height, screen.fullScreen, screen.hiColour, "gallery walk", 0,
                            screen.vSync, false);
        platform::RenderDevice& device = *server.getDevice();
        Replay replay(device, capture, drawing);
        replay.run(0, capture.frameStarts.front());
        device.finish();
        for (int f = 0; f < capture.frames(); ++f) {
            const int room = roomOf[static_cast<std::size_t>(f)];
            // The frames not timed only lead to the rooms: queued, they get there sooner.
            device.setDrawPlan(devicecapture::planOf(room >= 0 ? drawing : devicecapture::Drawing::Queued));
            const double cpu0 = benchblocks::processCpuSeconds();
            const double wall0 = benchblocks::wallSeconds();
            replay.run(capture.frameStarts[static_cast<std::size_t>(f)], capture.frameStarts[static_cast<std::size_t>(f) + 1]);
            device.finish();
            if (room >= 0) {
                times.add(f, room, benchblocks::wallSeconds() - wall0, benchblocks::processCpuSeconds() - cpu0,
                          device.frameDrawCalls());
            }
        }
        return times;
    }
};

int roomLimit() {
    const char* text = std::getenv("ZENTHA_BENCH_ROOMS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 && n < kRoomCount ? n : kRoomCount;
}

int blocks() {
    const char* text = std::getenv("ZENTHA_BENCH_BLOCKS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 5;
}

void BM_GalleryRoomsAgainstTheirDrawCalls(benchmark::State& state) {
    Walk walk;
    if (!walk.load()) {
        state.SkipWithError(walk.error.c_str());
        std::fprintf(stderr, "%s\n", walk.error.c_str());
        return;
    }
    if (std::getenv("ZENTHA_BENCH_PRINT_FRAMES") != nullptr) {
        state.SkipWithError("frames printed, nothing timed");
        return;
    }
    using devicecapture::Drawing;
    constexpr Drawing kPeers[] = {Drawing::Runs, Drawing::EachAlone, Drawing::Queued};
    constexpr int kSides = 1 + static_cast<int>(std::size(kPeers));
    for (auto _ : state) {
        std::vector<RoomTimes> game;
        std::vector<RoomTimes> peers[std::size(kPeers)];
        std::function<void()> sides[kSides] = {[&] { game.push_back(walk.gameBlock()); }};
        for (std::size_t p = 0; p < std::size(kPeers); ++p) {
            sides[p + 1] = [&, p] { peers[p].push_back(walk.replayBlock(kPeers[p])); };
        }
        for (int b = 0; b < blocks(); ++b) {
            // Which side goes first turns every block.
            for (int k = 0; k < kSides; ++k) sides[(b + k) % kSides]();
        }
        // A room's median frame (wall or process CPU time) in each block, and their median over the blocks.
        const auto medianFrame = [&](const std::vector<RoomTimes>& side, int room, bool cpu = false) {
            std::vector<double> perBlock, frames;
            for (const RoomTimes& t : side) {
                frames.clear();
                const std::vector<double>& times = cpu ? t.frameCpu : t.frameWall;
                for (std::size_t f = 0; f < times.size(); ++f) {
                    if (walk.roomOf[f] == room && times[f] > 0.0) frames.push_back(times[f]);
                }
                perBlock.push_back(benchblocks::median(frames));
            }
            return benchblocks::median(perBlock) * 1000.0;
        };
        // Game / peer over the blocks, for one room or (room < 0) the whole walk.
        const auto ratios = [&](const std::vector<RoomTimes>& peer, int room, bool cpu) {
            std::vector<double> values;
            for (std::size_t b = 0; b < game.size() && b < peer.size(); ++b) {
                const auto r = static_cast<std::size_t>(room);
                const double g = room < 0 ? (cpu ? game[b].allCpu : game[b].allWall) : (cpu ? game[b].cpu : game[b].wall)[r];
                const double p = room < 0 ? (cpu ? peer[b].allCpu : peer[b].allWall) : (cpu ? peer[b].cpu : peer[b].wall)[r];
                if (p > 0.0) values.push_back(g / p);
            }
            return benchblocks::summarise(values);
        };
        const double hubFrame = walk.timedFrames[kHubIndex] > 0 ? medianFrame(game, kHubIndex) : 0.0;
        const double hubCpu = walk.timedFrames[kHubIndex] > 0 ? medianFrame(game, kHubIndex, true) : 0.0;
        const long hubCalls = game.empty() || walk.timedFrames[kHubIndex] == 0
                                  ? 0L
                                  : game.front().calls[kHubIndex] / walk.timedFrames[kHubIndex];
        std::printf("Per room: game / batched replay by wall time (median over the blocks, range) and by CPU time, "
                    "the room's median frame and its draw calls per frame, the frame against the hub's by wall and "
                    "by CPU time (%s: %.2f ms, %.2f ms of CPU, %ld calls), then game / bare and game / queued "
                    "replay\n",
                    kHub, hubFrame, hubCpu, hubCalls);
        std::printf("%-22s %6s %8s %8s %17s %5s %8s %6s %6s %6s %6s %6s\n", "room", "frames", "game ms", "batched",
                    "ratio (range)", "cpu", "frame ms", "calls", "x hub", "cpu", "bare", "queued");
        std::vector<double> roomMedians;
        double worstHub = 0.0, worstCpuHub = 0.0;
        const char* worstHubRoom = "";
        const char* worstCpuHubRoom = "";
        for (int r = 0; r < kRoomCount; ++r) {
            const int frames = walk.timedFrames[static_cast<std::size_t>(r)];
            if (frames == 0) continue;
            std::vector<double> gameMs, batchedMs;
            for (std::size_t b = 0; b < game.size(); ++b) {
                gameMs.push_back(game[b].wall[static_cast<std::size_t>(r)] * 1000.0);
                batchedMs.push_back(peers[0][b].wall[static_cast<std::size_t>(r)] * 1000.0);
            }
            const benchblocks::Summary batched = ratios(peers[0], r, false);
            const double frame = medianFrame(game, r);
            const double overHub = hubFrame > 0.0 ? frame / hubFrame : 0.0;
            const double cpuOverHub = hubCpu > 0.0 ? medianFrame(game, r, true) / hubCpu : 0.0;
            if (overHub > worstHub) worstHub = overHub, worstHubRoom = kRooms[r];
            if (cpuOverHub > worstCpuHub) worstCpuHub = cpuOverHub, worstCpuHubRoom = kRooms[r];
            roomMedians.push_back(batched.median);
            std::printf("%-22s %6d %8.1f %8.1f %5.2f (%.2f-%.2f) %5.2f %8.2f %6ld %6.2f %6.2f %6.2f %6.2f\n", kRooms[r],
                        frames, benchblocks::median(gameMs), benchblocks::median(batchedMs), batched.median, batched.low,
                        batched.high, ratios(peers[0], r, true).median, frame,
                        game.front().calls[static_cast<std::size_t>(r)] / frames, overHub, cpuOverHub,
                        ratios(peers[1], r, false).median, ratios(peers[2], r, false).median);
        }
        const benchblocks::Summary rooms = benchblocks::summarise(roomMedians);
        for (std::size_t p = 0; p < std::size(kPeers); ++p) {
            const benchblocks::Summary wall = ratios(peers[p], -1, false), cpu = ratios(peers[p], -1, true);
            std::printf("All the rooms' frames against the %s: wall ratio %.2f (%.2f-%.2f), CPU ratio %.2f (%.2f-%.2f)",
                        devicecapture::drawingName(kPeers[p]), wall.median, wall.low, wall.high, cpu.median, cpu.low,
                        cpu.high);
            if (p == 0) {
                std::printf("; the rooms' medians run %.2f-%.2f (median %.2f)", rooms.low, rooms.high, rooms.median);
                state.counters["wall_ratio"] = wall.median;
                state.counters["cpu_ratio"] = cpu.median;
            }
            std::printf(", over %zu blocks\n", game.size());
        }
        std::printf("The slowest room's median frame against the hub's: %.2f by wall time (%s), %.2f by CPU time (%s)\n",
                    worstHub, worstHubRoom, worstCpuHub, worstCpuHubRoom);
        std::printf("Draw calls sent to the driver over the rooms' timed frames: game %ld, batched replay %ld, bare "
                    "replay %ld, queued replay %ld\n",
                    game.empty() ? 0L : game.front().drawCalls, peers[0].empty() ? 0L : peers[0].front().drawCalls,
                    peers[1].empty() ? 0L : peers[1].front().drawCalls,
                    peers[2].empty() ? 0L : peers[2].front().drawCalls);
        std::fflush(stdout);
        state.counters["worst_room_ratio"] = rooms.high;
        state.counters["worst_room_over_hub"] = worstHub;
    }
}
BENCHMARK(BM_GalleryRoomsAgainstTheirDrawCalls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
