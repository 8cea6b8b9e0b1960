// The sound layer's cost: 64 looping voices of 8 samples rendered for 10 s of audio on a loopback
// device, every voice changing volume and pan every 20 ms of audio; against OpenAL Soft alone doing
// the same with the same buffers, in alternating blocks.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_blocks.h"
#include "bench_sndfile_memory.h"
#include "platform/pf_audio.h"
#include "sound/a_sound.h"

namespace {

constexpr int kRate = 44100;
constexpr int kVoices = 64;
constexpr int kSamples = 8;
// 44100 / 50 = 882 frames per step; with 500 steps that makes 441,000 frames, or 10 s.
constexpr int kStepFrames = kRate / 50;   // 20 ms
constexpr int kSteps = 10 * 50;           // 10 s

struct Pcm {
    std::vector<int16_t> values;
};

// Eight mono tones of different lengths and pitches.
std::vector<Pcm> makePcm() {
    std::vector<Pcm> out(kSamples);
    for (int s = 0; s < kSamples; ++s) {
        // Lengths run from 22050 frames (0.5 s) at s = 0 up to 22050 + 38587 = 60637 frames at s =
        // 7.
        const int frames = kRate / 2 + s * kRate / 8;
        out[s].values.resize(frames);
        for (int i = 0; i < frames; ++i) {
            // The phase step grows from 0.01 to 0.031 radians per frame, and the amplitude of 8000
            // stays well inside int16.
            out[s].values[i] = static_cast<int16_t>(std::sin(i * (0.01 + 0.003 * s)) * 8000.0);
        }
    }
    return out;
}

using benchsound::MemFile;

std::vector<uint8_t> wav(const Pcm& pcm) {
    SF_VIRTUAL_IO io = benchsound::memoryIo();
    MemFile file;
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = kRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    sf_writef_short(sf, pcm.values.data(), static_cast<sf_count_t>(pcm.values.size()));
    // sf_close finishes the WAV header in the MemFile, so the bytes must be taken only after it.
    sf_close(sf);
    return file.bytes;
}

// The changes of one voice at one step, the same in both runs.
float volumeAt(int voice, int step) { return 0.3f + 0.7f * static_cast<float>((voice * 7 + step * 3) % 100) / 100.0f; }
// Pan runs from -1 to 0.99 in steps of 0.01; voice 1 at step 0 gives 13 / 100 - 1 = -0.87.
float panAt(int voice, int step) { return static_cast<float>((voice * 13 + step * 5) % 200) / 100.0f - 1.0f; }

// One block of the layer: the voices set up (untimed), then `steps` steps; the seconds of the steps.
double layerBlock(const std::vector<std::vector<uint8_t>>& files, int steps) {
    // The buffer is interleaved stereo float, two values per frame.
    std::vector<float> out(kStepFrames * 2);
    platform::Audio::setOutput(platform::AudioOutput::Loopback);
    std::vector<std::unique_ptr<aSound>> sources;
    for (const auto& f : files) {
        sources.push_back(std::make_unique<aSound>(f.data(), f.size(), 1.0f, "bench"));
    }
    std::vector<std::unique_ptr<aSound>> voices;
    for (int v = 0; v < kVoices; ++v) {
        // Voice v copies source v % 8, so each of the eight sounds is shared by eight voices.
        voices.push_back(std::make_unique<aSound>(*sources[v % kSamples]));
        voices.back()->play(true);
    }
    // Only the steps are timed; setting up the voices and tearing them down afterwards stay
    // outside the clock.
    const double start = benchblocks::wallSeconds();
    for (int step = 0; step < steps; ++step) {
        for (int v = 0; v < kVoices; ++v) {
            voices[v]->setVolume(volumeAt(v, step));
            voices[v]->setPan(panAt(v, step));
        }
        platform::Audio::renderLoopback(out.data(), kStepFrames);
    }
    const double took = benchblocks::wallSeconds() - start;
    voices.clear();
    sources.clear();
    // The output goes back to the device so that each block starts from the same state.
    platform::Audio::setOutput(platform::AudioOutput::Device);
    return took;
}

// One block of OpenAL Soft alone, the same way.
double openAlBlock(const std::vector<Pcm>& pcm, int steps) {
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    // Without the loopback extension the block returns 0, which the benchmark reports as no
    // loopback device.
    if (!openLoopback || !render) {
        return 0.0;
    }
    std::vector<float> out(kStepFrames * 2);
    ALCdevice* device = openLoopback(nullptr);
    // Stereo float at 44100 Hz with HRTF and the limiter off, zero-terminated.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, kRate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    // With no distance model, only gain and direction change what is heard.
    alDistanceModel(AL_NONE);
    ALuint buffers[kSamples];
    alGenBuffers(kSamples, buffers);
    for (int s = 0; s < kSamples; ++s) {
        alBufferData(buffers[s], AL_FORMAT_MONO16, pcm[s].values.data(),
                     static_cast<ALsizei>(pcm[s].values.size() * sizeof(int16_t)), kRate);
    }
    ALuint sources[kVoices];
    alGenSources(kVoices, sources);
    for (int v = 0; v < kVoices; ++v) {
        alSourcei(sources[v], AL_BUFFER, static_cast<ALint>(buffers[v % kSamples]));
        alSourcei(sources[v], AL_LOOPING, AL_TRUE);
        alSourcei(sources[v], AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcePlay(sources[v]);
    }
    const double start = benchblocks::wallSeconds();
    for (int step = 0; step < steps; ++step) {
        for (int v = 0; v < kVoices; ++v) {
            // The values are quantised to 0–255 first; panAt = -1 gives 128 - 127 = 1, and 0.99
            // gives 128 + 125 = 253.
            const int volume = static_cast<int>(volumeAt(v, step) * 255.0f);
            const int pan = 128 - static_cast<int>(panAt(v, step) * -127.0f);
            alSourcef(sources[v], AL_GAIN, static_cast<float>(volume) / 255.0f);
            // Pan 1 maps to (1 - 128) / 127 = -1, an angle of -π/2 and a position of (-1, 0, 0),
            // which is hard left; pan 128 is straight ahead at (0, 0, -1).
            const float angle = std::clamp((pan - 128.0f) / 127.0f, -1.0f, 1.0f) * 1.57079633f;
            alSource3f(sources[v], AL_POSITION, std::sin(angle), 0.0f, -std::cos(angle));
        }
        render(device, out.data(), kStepFrames);
    }
    const double took = benchblocks::wallSeconds() - start;
    alDeleteSources(kVoices, sources);
    alDeleteBuffers(kSamples, buffers);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return took;
}

// Blocks of 2 s of audio each, the two sides taking turns.
void BM_SoundLayerAgainstOpenAl64Voices(benchmark::State& state) {
    // Each sound is encoded once, outside the loop: the layer decodes the WAV bytes, while OpenAL
    // gets the raw PCM.
    const std::vector<Pcm> pcm = makePcm();
    std::vector<std::vector<uint8_t>> files;
    for (const Pcm& p : pcm) {
        files.push_back(wav(p));
    }
    for (auto _ : state) {
        // There are nine blocks per side, each of kSteps / 5 = 100 steps, which is 2 s of audio.
        const benchblocks::Result r = benchblocks::alternate(
            9, [&] { return layerBlock(files, kSteps / 5); }, [&] { return openAlBlock(pcm, kSteps / 5); });
        if (r.peerMedian <= 0.0) {
            state.SkipWithError("no loopback device");
            return;
        }
        benchblocks::report(state, r, "layer", "openal");
        // This gives seconds of audio per second of wall time: 2 s divided by the layer's median
        // block time.
        state.counters["layer_audio_s_per_s"] = 2.0 / r.engineMedian;
    }
}
// A single iteration is enough, because it already holds nine alternating block pairs.
BENCHMARK(BM_SoundLayerAgainstOpenAl64Voices)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
