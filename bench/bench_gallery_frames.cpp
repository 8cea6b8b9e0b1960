// The puzzle gallery's rooms against their own draw calls, room by room. The game side plays the
// recorded gallery walk (a new game into the hub, then each of the 38 rooms entered from its plaque,
// 120 frames of pointer moves over it and Back) on the OpenGL device, off screen with
// SDL_VIDEODRIVER=offscreen; each frame is the input server's update, the game's update and render,
// closed with the device's finish. The peer replays what the device was given in the same frames,
// captured once from a run of the same recording on a recording device, each frame closed with the
// finish too, in two ways: bare, each call drawn alone as it comes (nothing merged, nothing left
// out: the frame's own draw calls replayed), which is the peer; and queued as the game's calls are
// (the device merges and leaves out alike), whose ratio is the game's own work over its drawing.
// Only the frames that play in one of the rooms are timed (their wall and process CPU time, frame
// by frame); the others run untimed on every side, so that the rooms find what comes before them.
// The three sides alternate in blocks (bench_blocks.h), each block from a fresh start, the order
// turning every block. The figures: per room the median ratio game / bare replay over the blocks
// with its range, and the whole walk's wall and CPU ratios against both replays, with the draw
// calls each side sent. The driver does not observe the game's state during the timed frames (it
// would allocate).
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

int roomLimit();

// The gallery room the game plays in after the frame, or -1.
int roomIndex(const playthrough::PlaythroughDriver& run) {
    const CRoomBase* room = run.currentRoom();
    if (room == nullptr) return -1;
    const std::string& name = room->GetName();
    for (int i = 0; i < kRoomCount; ++i) {
        if (name == kRooms[i]) return i;
    }
    return -1;
}

struct Screen {
    uint16_t width = 1024;
    uint16_t height = 768;
    bool fullScreen = false;
    bool hiColour = true;
    bool vSync = false;
};

// One side's time per room in one block, and the draw calls it sent the driver in those frames.
struct RoomTimes {
    std::vector<double> wall = std::vector<double>(kRoomCount, 0.0);
    std::vector<double> cpu = std::vector<double>(kRoomCount, 0.0);
    double allWall = 0.0;
    double allCpu = 0.0;
    long drawCalls = 0;
    void add(int room, double wallSeconds, double cpuSeconds, int calls) {
        wall[static_cast<std::size_t>(room)] += wallSeconds;
        cpu[static_cast<std::size_t>(room)] += cpuSeconds;
        allWall += wallSeconds;
        allCpu += cpuSeconds;
        drawCalls += calls;
    }
};

struct Walk {
    std::vector<uint8_t> recording;
    int frames = 0;
    Screen screen;
    Capture capture;
    std::vector<int> roomOf;  // per frame
    std::vector<int> timedFrames = std::vector<int>(kRoomCount, 0);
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
                if (room >= last) break;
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
        int timed = 0;
        for (int n : timedFrames) timed += n;
        int missing = 0;
        for (int n : timedFrames) missing += n == 0;
        std::printf("The gallery walk: %d frames, %d of them in the %d rooms (%d rooms never reached); %zu device "
                    "calls, %.1f MB of texture sends\n",
                    frames, timed, kRoomCount, missing, capture.calls.size(),
                    static_cast<double>(capture.pixelBytes) / (1024.0 * 1024.0));
        // ZENTHA_BENCH_PRINT_FRAMES="n,m": those frames' calls, to see where their fill goes.
        devicecapture::printFramesAsked(capture);
        return true;
    }

    RoomTimes gameBlock() {
        RoomTimes times;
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
                times.add(room, (run.wallMs() - wall0) / 1000.0, (run.cpuMs() - cpu0) / 1000.0, device.frameDrawCalls());
            }
        }
        run.finish();
        return times;
    }

    RoomTimes replayBlock(devicecapture::Drawing drawing) {
        RoomTimes times;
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
            device.setDrawEachCallAlone(drawing == devicecapture::Drawing::EachAlone && room >= 0);
            const double cpu0 = benchblocks::processCpuSeconds();
            const double wall0 = benchblocks::wallSeconds();
            replay.run(capture.frameStarts[static_cast<std::size_t>(f)], capture.frameStarts[static_cast<std::size_t>(f) + 1]);
            device.finish();
            if (room >= 0) {
                times.add(room, benchblocks::wallSeconds() - wall0, benchblocks::processCpuSeconds() - cpu0,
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
    for (auto _ : state) {
        std::vector<RoomTimes> game, bare, queued;
        const std::function<void()> sides[3] = {
            [&] { game.push_back(walk.gameBlock()); },
            [&] { bare.push_back(walk.replayBlock(Drawing::EachAlone)); },
            [&] { queued.push_back(walk.replayBlock(Drawing::Queued)); },
        };
        for (int b = 0; b < blocks(); ++b) {
            // Which side goes first turns every block.
            for (int k = 0; k < 3; ++k) sides[(b + k) % 3]();
        }
        std::printf("%-22s %6s %8s %8s %16s %8s %16s\n", "room", "frames", "game ms", "bare", "ratio (range)",
                    "queued", "ratio (range)");
        std::vector<double> roomMedians;
        for (int r = 0; r < kRoomCount; ++r) {
            if (walk.timedFrames[static_cast<std::size_t>(r)] == 0) continue;
            std::vector<double> bareRatios, queuedRatios, gameMs, bareMs, queuedMs;
            for (std::size_t b = 0; b < game.size(); ++b) {
                const double g = game[b].wall[static_cast<std::size_t>(r)];
                const double p = bare[b].wall[static_cast<std::size_t>(r)];
                const double q = queued[b].wall[static_cast<std::size_t>(r)];
                if (p > 0.0) bareRatios.push_back(g / p);
                if (q > 0.0) queuedRatios.push_back(g / q);
                gameMs.push_back(g * 1000.0);
                bareMs.push_back(p * 1000.0);
                queuedMs.push_back(q * 1000.0);
            }
            const benchblocks::Summary ratio = benchblocks::summarise(bareRatios);
            const benchblocks::Summary own = benchblocks::summarise(queuedRatios);
            roomMedians.push_back(ratio.median);
            std::printf("%-22s %6d %8.1f %8.1f %6.2f (%.2f-%.2f) %8.1f %6.2f (%.2f-%.2f)\n", kRooms[r],
                        walk.timedFrames[static_cast<std::size_t>(r)], benchblocks::median(gameMs),
                        benchblocks::median(bareMs), ratio.median, ratio.low, ratio.high, benchblocks::median(queuedMs),
                        own.median, own.low, own.high);
        }
        const auto ratios = [&](const std::vector<RoomTimes>& peer, bool cpu) {
            std::vector<double> values;
            for (std::size_t b = 0; b < game.size(); ++b) {
                const double p = cpu ? peer[b].allCpu : peer[b].allWall;
                if (p > 0.0) values.push_back((cpu ? game[b].allCpu : game[b].allWall) / p);
            }
            return benchblocks::summarise(values);
        };
        const benchblocks::Summary wall = ratios(bare, false), cpu = ratios(bare, true);
        const benchblocks::Summary ownWall = ratios(queued, false), ownCpu = ratios(queued, true);
        const benchblocks::Summary rooms = benchblocks::summarise(roomMedians);
        std::printf("All the rooms' frames against the %s: wall ratio %.2f (%.2f-%.2f), CPU ratio %.2f (%.2f-%.2f); "
                    "the rooms' medians run %.2f-%.2f (median %.2f), over %zu blocks\n",
                    devicecapture::drawingName(Drawing::EachAlone), wall.median, wall.low, wall.high, cpu.median,
                    cpu.low, cpu.high, rooms.low, rooms.high, rooms.median, game.size());
        std::printf("All the rooms' frames against the %s (the game's own work over its drawing): wall ratio %.2f "
                    "(%.2f-%.2f), CPU ratio %.2f (%.2f-%.2f)\n",
                    devicecapture::drawingName(Drawing::Queued), ownWall.median, ownWall.low, ownWall.high,
                    ownCpu.median, ownCpu.low, ownCpu.high);
        std::printf("Draw calls sent to the driver over the timed frames: game %ld, bare replay %ld, queued replay %ld\n",
                    game.empty() ? 0L : game.front().drawCalls, bare.empty() ? 0L : bare.front().drawCalls,
                    queued.empty() ? 0L : queued.front().drawCalls);
        std::fflush(stdout);
        state.counters["wall_ratio"] = wall.median;
        state.counters["cpu_ratio"] = cpu.median;
        state.counters["worst_room_ratio"] = rooms.high;
        state.counters["own_wall_ratio"] = ownWall.median;
        state.counters["own_cpu_ratio"] = ownCpu.median;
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
