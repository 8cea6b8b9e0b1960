#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A decoded sample, shared by a sound and its copies: the loading owner frees it, every copy holds a
// reference of its own. Freeing stops every channel playing it; a copy of a freed sample plays nothing.
struct AudioSample;
// A stream decoded while it plays from a memory block owned by the caller (the block must live as
// long as the stream).
struct AudioStream;

// Where the mixed sound goes.
enum class AudioOutput {
    Device,    // the default device, or the one named in setOutput
    Loopback,  // rendered on demand by renderLoopback (float stereo at the init rate)
    None,      // no output: a clock that moves positions on, ends one-shots and wraps loops
};

// The sound layer: mixing, decoding and channels behind the calls the engine's sound classes make.
// Channel handles carry a generation: a handle whose channel was reused is stale, every call with it
// does nothing and every query gives 0 or false; -1 is no channel. A channel that was started paused,
// or paused later, counts as playing. Volume and pan are bytes (pan 0 left, 128 centre, 255 right).
// All calls may come from any thread; one lock guards the channel table and nothing calls out of the
// layer while holding it. Streams decode without it, into their own memory, and hand the sound over
// under it, so no call waits while a stream decodes (but a stream's own play and close wait for its
// decoder).
class Audio {
public:
    // The output the next init opens; a device name (Device only) picks that device.
    static void setOutput(AudioOutput output, const std::string& deviceName = {});

    // Opens the configured output. False (and nothing running) when the device does not open;
    // initNoOutput then runs the layer on its clock.
    static bool init(int rate, int maxChannels);
    static void initNoOutput(int rate, int maxChannels);
    static void close();
    static bool isOpen();
    static AudioOutput output();

    // Samples, decoded whole from a memory block that the sample does not keep (mono stays mono).
    static AudioSample* sampleLoad(const void* data, size_t size);
    static void sampleRetain(AudioSample* sample);
    // The owner's free: stops every channel playing the sample and drops the owner's reference.
    static void sampleFree(AudioSample* sample);
    // A copy's release.
    static void sampleRelease(AudioSample* sample);
    static uint32_t sampleLength(const AudioSample* sample);  // frames
    static int sampleDefaultRate(const AudioSample* sample);  // 0 when unknown

    // A new channel playing the sample from its start, paused; -1 when none is free.
    static int32_t play(AudioSample* sample);
    static void stop(int32_t channel);
    static void setLoopMode(int32_t channel, int mode);  // 1 once, 2 normal loop
    static int getLoopMode(int32_t channel);             // 0 for no channel
    static void setPaused(int32_t channel, bool paused);
    static bool getPaused(int32_t channel);
    static void setVolume(int32_t channel, int volume);
    static int getVolume(int32_t channel);
    static void setPan(int32_t channel, int pan);
    static int getPan(int32_t channel);
    static void setMute(int32_t channel, bool mute);
    static bool getMute(int32_t channel);
    static bool isPlaying(int32_t channel);
    static uint32_t getPosition(int32_t channel);  // frames
    static void setPosition(int32_t channel, uint32_t frame);
    static int channelsPlaying();
    static int maxChannels();

    // Streams: the block is read in place while the stream lives.
    static AudioStream* streamOpen(const void* data, size_t size, bool loop);
    // A new channel playing the stream from its start, paused; -1 when none is free.
    static int32_t streamPlay(AudioStream* stream);
    static void streamStop(AudioStream* stream);
    static void streamClose(AudioStream* stream);

    // The whole output, leaving every channel's own pause flag alone.
    static void pauseAll(bool paused);
    static bool isAllPaused();

    // Loopback output: mixes `frames` stereo float frames into out (silence while paused).
    static bool renderLoopback(float* out, int frames);

    // Streams that ran dry while they should play and were restarted.
    static uint32_t underruns();
    // CPU seconds the refill thread has used since init, and the frames it has decoded.
    static double refillCpuSeconds();
    static uint64_t refillFrames();
    // Tests: called on the refill thread each time it is about to decode, without the layer's lock.
    static void setRefillHook(void (*hook)());
};

}  // namespace platform
