// Streaming under load: three looping Ogg Vorbis music streams (44.1 kHz stereo) played on OpenAL
// Soft's real-time mixer without output, while busy threads load the machine (one for every other
// core, at most kBusyThreads, so that the benchmark never takes a shared machine whole). Reports the
// underruns and the refill thread's CPU time against libsndfile decoding the same frames alone, in
// alternating blocks.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "bench_blocks.h"
#include "bench_sndfile_memory.h"
#include "platform/pf_audio.h"
#include "sound/a_music.h"

namespace {

constexpr int kRate = 44100;
constexpr double kFileSeconds = 12.0;
constexpr unsigned kBusyThreads = 3;  // the most busy threads, however many cores there are

using benchsound::MemFile;
SF_VIRTUAL_IO g_io = benchsound::memoryIo();

// A stereo piece with some movement in it, so the encoder has work to do.
std::vector<uint8_t> makeOgg() {
    const size_t frames = static_cast<size_t>(kFileSeconds * kRate);
    std::vector<int16_t> pcm(frames * 2);
    uint32_t noise = 12345;
    for (size_t i = 0; i < frames; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double t = static_cast<double>(i) / kRate;
        const double tone = std::sin(2 * M_PI * (220.0 + 110.0 * std::sin(t)) * t) * 6000.0;
        const double hiss = static_cast<double>((noise >> 16) & 0x7FF) - 1024.0;
        pcm[i * 2] = static_cast<int16_t>(tone + hiss);
        pcm[i * 2 + 1] = static_cast<int16_t>(std::sin(2 * M_PI * 330.0 * t) * 5000.0 + hiss);
    }
    MemFile file;
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = kRate;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* sf = sf_open_virtual(&g_io, SFM_WRITE, &info, &file);
    sf_writef_short(sf, pcm.data(), static_cast<sf_count_t>(frames));
    sf_close(sf);
    return file.bytes;
}

double threadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// libsndfile alone: `frames` frames decoded in the refill's pieces (a quarter second), on the
// calling thread; its CPU seconds.
double decodeAloneCpu(const std::vector<uint8_t>& ogg, uint64_t frames) {
    MemFile file;
    file.bytes = ogg;
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&g_io, SFM_READ, &info, &file);
    std::vector<int16_t> pcm(static_cast<size_t>(kRate / 4) * 2);
    const double start = threadCpu();
    sf_count_t left = static_cast<sf_count_t>(frames);
    while (left > 0) {
        const sf_count_t n = sf_readf_short(sf, pcm.data(), std::min<sf_count_t>(left, kRate / 4));
        if (n <= 0) {
            sf_seek(sf, 0, SEEK_SET);
            continue;
        }
        left -= n;
        benchmark::DoNotOptimize(pcm.data());
    }
    const double used = threadCpu() - start;
    sf_close(sf);
    return used;
}

// Blocks of `seconds` of play each (ZENTHA_BENCH_MUSIC_SECONDS, 2 by default), each followed or
// preceded by libsndfile decoding exactly the frames the refill thread decoded in it. Ratio = refill
// CPU / decoding CPU per block; median and spread over the blocks.
void BM_ThreeMusicStreamsUnderLoad(benchmark::State& state) {
    double seconds = 2.0;
    if (const char* s = std::getenv("ZENTHA_BENCH_MUSIC_SECONDS")) {
        seconds = std::max(0.5, std::atof(s));
    }
    constexpr int kBlocks = 5;
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::vector<uint8_t> ogg = makeOgg();
    for (auto _ : state) {
        platform::Audio::setOutput(platform::AudioOutput::Device);
        std::vector<std::unique_ptr<aMusic>> tracks;
        for (int i = 0; i < 3; ++i) {
            tracks.push_back(std::make_unique<aMusic>(ogg.data(), ogg.size(), "bench.ogg", 1.0f));
        }
        if (platform::Audio::output() != platform::AudioOutput::Device) {
            state.SkipWithError("OpenAL Soft's null device did not open");
            return;
        }
        std::atomic<bool> stop{false};
        std::vector<std::thread> load;
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        const unsigned busy = std::min(cores - 1, kBusyThreads);
        state.counters["busy_threads"] = busy;
        for (unsigned i = 0; i < busy; ++i) {
            load.emplace_back([&stop] {
                volatile uint64_t x = 0;
                while (!stop.load(std::memory_order_relaxed)) {
                    x = x + 1;
                }
            });
        }
        const uint32_t underrunsBefore = platform::Audio::underruns();
        for (auto& t : tracks) {
            t->Play();
        }
        uint64_t blockFrames = 0;
        double refillTotal = 0.0;
        const benchblocks::Result r = benchblocks::alternate(
            2 * kBlocks - 1,  // odd, so the median is one block's
            [&] {
                const double cpu = platform::Audio::refillCpuSeconds();
                const uint64_t frames = platform::Audio::refillFrames();
                std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 2));
                const double used = platform::Audio::refillCpuSeconds() - cpu;
                blockFrames = platform::Audio::refillFrames() - frames;
                refillTotal += used;
                return used;
            },
            [&] {
                // The frames of the block just timed, or of the one before when this side goes first.
                return decodeAloneCpu(ogg, blockFrames > 0 ? blockFrames : static_cast<uint64_t>(1.5 * seconds * kRate));
            });
        const uint32_t underruns = platform::Audio::underruns() - underrunsBefore;
        tracks.clear();
        stop = true;
        for (auto& t : load) {
            t.join();
        }
        state.counters["underruns"] = underruns;
        state.counters["refill_cpu_s"] = refillTotal;
        benchblocks::report(state, r, "refill_cpu", "decode_alone_cpu");
    }
}
BENCHMARK(BM_ThreeMusicStreamsUnderLoad)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
