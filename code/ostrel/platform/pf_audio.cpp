/*
 * A platform audio layer over OpenAL and libsndfile. Sound data is decoded from caller memory,
 * either whole into a sample's buffer or bit by bit into a stream's four queued buffers. Playback
 * goes through a fixed table of slots, each owning one source. Slots are addressed by channel
 * handles that pack the slot index with a generation, so an old handle stops matching once its
 * slot is reused. One mutex guards all shared state. While a stream holds a slot, a refill thread
 * unqueues the played buffers, decodes into them with the lock let go, and queues them again. With
 * no output, positions come from a clock on the platform counter. init or initNoOutput must come
 * before any playing, and close joins the thread before freeing the sources.
 */
#include "platform/pf_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <pthread.h>
#include <sndfile.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/pf_time.h"

namespace platform {

// ---------------------------------------------------------------------------------------------
// Decoding from memory

namespace {

// A read-only view of caller memory, given to libsndfile as its user data; the bytes must outlive
// any decoder opened on it.
struct MemoryCursor {
    const uint8_t* data = nullptr;
    sf_count_t size = 0;
    sf_count_t pos = 0;
};

sf_count_t memLength(void* user) {
    return static_cast<MemoryCursor*>(user)->size;
}

// An offset that would land before 0 or past size returns -1 and leaves pos as it was. For
// example, with size 100 and pos 40, SEEK_CUR +70 fails, while SEEK_END -100 gives 0.
sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* c = static_cast<MemoryCursor*>(user);
    sf_count_t base = 0;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = c->pos; break;
        case SEEK_END: base = c->size; break;
        default: return -1;
    }
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > c->size - base)) {
        return -1;
    }
    c->pos = base + offset;
    return c->pos;
}

sf_count_t memRead(void* out, sf_count_t count, void* user) {
    auto* c = static_cast<MemoryCursor*>(user);
    // At or past the end this returns 0, which libsndfile takes as the end of the data; otherwise
    // it copies as much as is left, up to count.
    if (count <= 0 || c->pos >= c->size) {
        return 0;
    }
    const sf_count_t n = std::min(count, c->size - c->pos);
    std::memcpy(out, c->data + c->pos, static_cast<size_t>(n));
    c->pos += n;
    return n;
}

// Writes are refused, since decoders are only opened with SFM_READ.
sf_count_t memWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t memTell(void* user) {
    return static_cast<MemoryCursor*>(user)->pos;
}

SF_VIRTUAL_IO g_memoryIo = {memLength, memSeek, memRead, memWrite, memTell};

// Opens a decoder over the cursor; null for anything but one or two channels at a sane rate.
SNDFILE* openDecoder(MemoryCursor& cursor, SF_INFO& info) {
    std::memset(&info, 0, sizeof(info));
    // info must be zeroed before a read-mode open, which the memset above does.
    SNDFILE* file = sf_open_virtual(&g_memoryIo, SFM_READ, &info, &cursor);
    if (file == nullptr) {
        return nullptr;
    }
    if (info.channels < 1 || info.channels > 2 || info.samplerate < 1000 || info.samplerate > 384000) {
        sf_close(file);
        return nullptr;
    }
    // Float data is scaled into the 16-bit range rather than clipped.
    sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    return file;
}

// Samples longer than this (about 25 minutes of stereo) are refused.
constexpr size_t kMaxSampleValues = size_t{1} << 27;
// kMaxChannels is a power of two. channel & 63 picks the slot, and the kSlotBits (6) bits above it
// hold the generation.
constexpr int kMaxChannels = 64;
constexpr int kSlotBits = 6;
// The generation keeps 24 bits, so a handle, generation << 6 | index, stays below 2^30 and is
// positive as an int32.
constexpr uint32_t kGenerationMask = (1u << 24) - 1;
constexpr int kStreamBuffers = 4;
// A stream queues about a second in its four buffers; a refill pass this often refills a played
// buffer while more than half a second is still queued. (Each pass costs a wake, so not more often.)
constexpr int kRefillPeriodMs = 100;

}  // namespace

// refs counts the caller's own handle plus each retain. alive turns false on the first sampleFree,
// which also frees the buffer; after that play refuses the sample, though other references may
// keep the struct.
struct AudioSample {
    int refs = 1;
    bool alive = true;
    ALuint buffer = 0;
    uint32_t frames = 0;
    int rate = 0;
    int channels = 1;
};

struct AudioStream {
    MemoryCursor cursor;
    SNDFILE* file = nullptr;
    SF_INFO info{};
    bool loop = true;
    ALenum format = AL_FORMAT_STEREO16;
    ALuint buffers[kStreamBuffers] = {};
    // Frames per buffer. Each buffer has its own region of pcm of framesPerBuffer * channels
    // values.
    int framesPerBuffer = 0;
    std::vector<int16_t> pcm;  // every buffer's worth, made at open: decoded here, then handed over
    // The handle of the slot playing this stream, or -1 when no slot plays it.
    int32_t channel = -1;
    bool drained = false;  // a stream that does not loop has run out and its source stopped
    bool ended = false;    // ... and has nothing more to decode
    // Buffers that no source holds: taken by whoever decodes, given back when handed over.
    ALuint freeBuffers[kStreamBuffers] = {};
    int freeCount = 0;
    // A thread decodes the stream outside the layer's lock; only that thread touches the decoder.
    bool decoding = false;
    uint32_t serial = 0;  // moves on with every play and stop: a decode for an earlier one is dropped
};

// ---------------------------------------------------------------------------------------------
// The layer's state

namespace {

struct Slot {
    bool used = false;
    uint32_t generation = 0;
    ALuint source = 0;
    AudioSample* sample = nullptr;
    AudioStream* stream = nullptr;
    // 1 plays once and 2 loops; setLoopMode stores no other value.
    int loopMode = 1;
    // A freshly allocated slot is paused, so play and streamPlay leave the source silent until
    // setPaused(false).
    bool paused = true;
    int volume = 255;
    int pan = 128;
    bool muted = false;
    // -1 matches no mode, so the first applyPan always sets the source's mode.
    ALint spatialize = -1;  // the mode last given to the source
    // Clock output: the position at startTime, moving on while not paused.
    double basePosition = 0.0;
    double startTime = 0.0;
};

using PauseDeviceFn = void(ALC_APIENTRY*)(ALCdevice*);
using LoopbackOpenFn = ALCdevice*(ALC_APIENTRY*)(const ALCchar*);
using RenderFormatFn = ALCboolean(ALC_APIENTRY*)(ALCdevice*, ALCsizei, ALCenum, ALCenum);
using RenderFn = void(ALC_APIENTRY*)(ALCdevice*, ALCvoid*, ALCsizei);

struct Layer {
    std::mutex mutex;
    bool open = false;
    AudioOutput output = AudioOutput::None;
    int rate = 44100;
    int maxChannels = 0;
    Slot slots[kMaxChannels];

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool spatialize = false;
    PauseDeviceFn devicePause = nullptr;
    PauseDeviceFn deviceResume = nullptr;
    RenderFn render = nullptr;

    bool allPaused = false;
    // Used only by Device output without a device-level pause: pauseAll(false) starts these
    // channels again.
    std::vector<int32_t> heldChannels;  // channels paused by pauseAll where the device cannot pause

    // Clock output.
    uint64_t clockOrigin = 0;
    uint64_t pausedAt = 0;
    uint64_t pausedTotal = 0;

    std::vector<AudioStream*> streams;
    std::thread refillThread;
    std::condition_variable refillWake;
    std::condition_variable decodeDone;  // a stream's decoding ended
    bool refillStop = false;
    // The statistics are atomics, so they can be read without the lock.
    std::atomic<uint32_t> underruns{0};
    std::atomic<double> refillCpu{0.0};
    std::atomic<uint64_t> refillFrames{0};
};

Layer g_layer;
AudioOutput g_configOutput = AudioOutput::Device;
std::atomic<void (*)()> g_refillHook{nullptr};
std::string g_configDevice;

bool usesAl() {
    return g_layer.open && g_layer.output != AudioOutput::None;
}

// Seconds since clockOrigin, less the time spent all paused. For example, with frequency 1000,
// origin 500, now 3500 and pausedTotal 1000, this gives 2.0 s. While all paused, now stays at
// pausedAt, so the clock stands still.
double clockNow() {
    const uint64_t now = g_layer.allPaused ? g_layer.pausedAt : platform::counter();
    const uint64_t elapsed = now - g_layer.clockOrigin - g_layer.pausedTotal;
    const uint64_t frequency = std::max<uint64_t>(platform::counterFrequency(), 1);
    return static_cast<double>(elapsed) / static_cast<double>(frequency);
}

// Decodes a handle. For 133, the index is 133 & 63 = 5 and the generation is 133 >> 6 = 2. The
// handle is valid only while slot 5 is used, below maxChannels, and still at generation 2.
Slot* slotOf(int32_t channel) {
    if (channel < 0 || !g_layer.open) {
        return nullptr;
    }
    const int index = channel & (kMaxChannels - 1);
    const uint32_t generation = static_cast<uint32_t>(channel) >> kSlotBits;
    if (index >= g_layer.maxChannels) {
        return nullptr;
    }
    Slot& slot = g_layer.slots[index];
    return slot.used && slot.generation == generation ? &slot : nullptr;
}

int32_t handleOf(const Slot& slot) {
    // The inverse of slotOf: the generation above kSlotBits, and the slot's place in the table
    // below.
    return static_cast<int32_t>((slot.generation << kSlotBits) | static_cast<uint32_t>(&slot - g_layer.slots));
}

int channelsOf(const Slot& slot) {
    if (slot.sample) {
        return slot.sample->channels;
    }
    // A slot that holds neither a sample nor a stream counts as 1 channel.
    return slot.stream ? slot.stream->info.channels : 1;
}

int rateOf(const Slot& slot) {
    if (slot.sample) {
        return slot.sample->rate;
    }
    return slot.stream ? slot.stream->info.samplerate : 0;
}

uint32_t lengthOf(const Slot& slot) {
    if (slot.sample) {
        return slot.sample->frames;
    }
    // A stream whose frame count is unknown or does not fit in 32 bits reports 0 as its length,
    // which clockEnded and clockWrapped treat as endless.
    if (slot.stream && slot.stream->info.frames > 0 && slot.stream->info.frames < 0xFFFFFFFFll) {
        return static_cast<uint32_t>(slot.stream->info.frames);
    }
    return 0;
}

// Clock output: the unwrapped position, in frames.
double clockPosition(const Slot& slot) {
    // For example, basePosition 1000 at rate 44100, and 0.5 s since startTime, gives 23050 frames.
    double position = slot.basePosition;
    if (!slot.paused) {
        position += (clockNow() - slot.startTime) * rateOf(slot);
    }
    return position;
}

bool clockEnded(const Slot& slot) {
    // Looping streams, and streams of unknown length, never end by the clock. A sample ends once
    // the position reaches its length, unless its loop mode is 2.
    if (slot.stream && (slot.stream->loop || lengthOf(slot) == 0)) {
        return false;
    }
    return slot.loopMode != 2 && clockPosition(slot) >= lengthOf(slot);
}

// Folds the clock position into the sound. For example, length 1000 and position 2500 give 500
// when looping, and 0 when not, since the sound has ended.
uint32_t clockWrapped(const Slot& slot) {
    const double position = clockPosition(slot);
    const uint32_t length = lengthOf(slot);
    if (length == 0) {
        return 0;
    }
    if (slot.loopMode == 2 || (slot.stream && slot.stream->loop)) {
        return static_cast<uint32_t>(std::fmod(position, static_cast<double>(length)));
    }
    return position >= length ? 0 : static_cast<uint32_t>(position);
}

// A used slot still sounds (or is held paused).
bool active(const Slot& slot) {
    if (!slot.used) {
        return false;
    }
    // A paused slot holds its channel even if its sound has played out, so allocateSlot will not
    // reuse it.
    if (slot.paused) {
        return true;
    }
    if (!usesAl()) {
        return !clockEnded(slot);
    }
    // A stream stays active until checkStreamSource marks it drained, even while its source is
    // stopped between refills.
    if (slot.stream) {
        return !slot.stream->drained;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

void applyGain(const Slot& slot) {
    if (usesAl()) {
        // Volume 0..255 maps to gain 0..1; muting sets the gain to 0 and keeps the volume.
        alSourcef(slot.source, AL_GAIN, slot.muted ? 0.0f : static_cast<float>(slot.volume) / 255.0f);
    }
}

// A mono source sits on a half circle in front of the listener; a stereo one is panned as a whole
// where the mixer can do it, and plays as it is at the centre.
void applyPan(Slot& slot) {
    if (!usesAl()) {
        return;
    }
    // Pan 0 gives x = -128/127, clamped to -1, so the angle is -π/2 and the position is (-1, 0,
    // 0), full left. Pan 128 gives (0, 0, -1), straight ahead, and 255 gives (1, 0, 0).
    const float x = std::clamp((static_cast<float>(slot.pan) - 128.0f) / 127.0f, -1.0f, 1.0f);
    const float angle = x * 1.57079633f;
    alSource3f(slot.source, AL_POSITION, std::sin(angle), 0.0f, -std::cos(angle));
    if (g_layer.spatialize) {
        const bool stereo = channelsOf(slot) == 2;
        // Mono is left to the mixer. Stereo at pan 128 plays unspatialized, as it is, and stereo
        // at any other pan is spatialized so the position moves it.
        const ALint mode = !stereo ? AL_AUTO_SOFT : (slot.pan == 128 ? AL_FALSE : AL_TRUE);
        if (mode != slot.spatialize) {
            alSourcei(slot.source, AL_SOURCE_SPATIALIZE_SOFT, mode);
            slot.spatialize = mode;
        }
    }
}

// Stops the source and detaches its buffer, but leaves the generation alone. The handle stops
// matching because used is false, and allocateSlot moves the generation on before reuse.
void releaseSlot(Slot& slot) {
    if (usesAl()) {
        alSourceStop(slot.source);
        alSourcei(slot.source, AL_BUFFER, 0);
    }
    // The stream forgets its channel only if it still names this slot's handle, not a newer
    // channel.
    if (slot.stream && slot.stream->channel == handleOf(slot)) {
        slot.stream->channel = -1;
    }
    slot.used = false;
    slot.sample = nullptr;
    slot.stream = nullptr;
}

// The first slot that is free or whose sound has ended; it gets the next generation.
Slot* allocateSlot() {
    for (int i = 0; i < g_layer.maxChannels; ++i) {
        Slot& slot = g_layer.slots[i];
        if (slot.used && active(slot)) {
            continue;
        }
        // A used slot whose sound has ended is released here before being reused.
        if (slot.used) {
            releaseSlot(slot);
        }
        // The generation wraps within 24 bits and skips 0. Since every used slot has generation 1
        // or more, no valid handle is below 64.
        slot.generation = (slot.generation + 1) & kGenerationMask;
        if (slot.generation == 0) {
            slot.generation = 1;
        }
        slot.used = true;
        slot.sample = nullptr;
        slot.stream = nullptr;
        slot.loopMode = 1;
        slot.paused = true;
        slot.volume = 255;
        slot.pan = 128;
        slot.muted = false;
        slot.basePosition = 0.0;
        slot.startTime = 0.0;
        return &slot;
    }
    return nullptr;
}

void setupSource(Slot& slot) {
    // Relative positions put the pan's position about the listener. Looping starts off, and only
    // setLoopMode turns it on, for samples.
    alSourcei(slot.source, AL_LOOPING, AL_FALSE);
    alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(slot.source, AL_PITCH, 1.0f);
    applyGain(slot);
    applyPan(slot);
}

// Decodes up to one buffer of the stream into `out`, wrapping at its end when it loops. Called by the
// thread that owns the stream's decoding, without the layer's lock.
int decodeStream(AudioStream& stream, int16_t* out) {
    const int channels = stream.info.channels;
    int got = 0;
    bool rewound = false;
    // Reads until the buffer is full. For a looping stream, a read of 0 seeks back to the start
    // and tries again. A second read of 0 straight after a rewind stops, so an empty file cannot
    // spin here.
    while (got < stream.framesPerBuffer) {
        const sf_count_t n = sf_readf_short(stream.file, out + static_cast<size_t>(got) * channels, stream.framesPerBuffer - got);
        if (n > 0) {
            got += static_cast<int>(n);
            rewound = false;
            continue;
        }
        if (!stream.loop || rewound || sf_seek(stream.file, 0, SEEK_SET) < 0) {
            break;
        }
        rewound = true;  // an empty pass after a rewind ends the stream
    }
    return got;
}

// Work for one stream decoded outside the lock: the buffers taken from its free list and the frames
// decoded for each.
struct DecodeJob {
    AudioStream* stream = nullptr;
    int32_t channel = -1;
    uint32_t serial = 0;
    // Set only by streamPlay, for the first decode after a play.
    bool rewind = false;
    int count = 0;
    ALuint buffers[kStreamBuffers] = {};
    int frames[kStreamBuffers] = {};
};

// Under the lock: takes every free buffer of the stream for a decode, marking it as decoding.
bool takeDecodeJob(AudioStream& stream, DecodeJob& job) {
    // Takes no job while another decode runs, once the decoder has run out, or when no buffer is
    // free.
    if (stream.decoding || stream.ended || stream.freeCount == 0) {
        return false;
    }
    job.stream = &stream;
    // The channel and serial are kept so handOver can tell if the stream was stopped, replayed or
    // moved while it decoded.
    job.channel = stream.channel;
    job.serial = stream.serial;
    job.count = stream.freeCount;
    for (int i = 0; i < job.count; ++i) {
        job.buffers[i] = stream.freeBuffers[i];
    }
    stream.freeCount = 0;
    // While decoding is set, collectRefills skips the stream, and streamPlay and streamClose wait
    // on decodeDone.
    stream.decoding = true;
    return true;
}

// Without the lock: decodes one buffer's worth for each taken buffer, into the stream's own memory.
void runDecodeJob(DecodeJob& job) {
    AudioStream& stream = *job.stream;
    if (job.rewind) {
        sf_seek(stream.file, 0, SEEK_SET);
    }
    // Buffer i is decoded into values * i onward. For example, at 44100 Hz stereo, framesPerBuffer
    // is 11025, so each region holds 22050 values.
    const size_t values = static_cast<size_t>(stream.framesPerBuffer) * stream.info.channels;
    for (int i = 0; i < job.count; ++i) {
        job.frames[i] = decodeStream(stream, stream.pcm.data() + values * i);
        // After the first empty decode, the remaining buffers are marked empty too, so handOver
        // gives them back unused.
        if (job.frames[i] <= 0) {
            for (int k = i; k < job.count; ++k) {
                job.frames[k] = 0;
            }
            break;
        }
    }
}

// Under the lock: queues what was decoded on the stream's source when the stream still plays on the
// channel it was decoded for, and gives every other buffer back.
void handOver(DecodeJob& job) {
    AudioStream& stream = *job.stream;
    stream.decoding = false;
    const int32_t channel = job.channel;
    Slot* slot = slotOf(channel);
    // The job is stale if the slot was released, now plays another stream, or the stream was
    // played or stopped again and its serial moved.
    const bool current = slot != nullptr && slot->stream == &stream && stream.serial == job.serial;
    const size_t values = static_cast<size_t>(stream.framesPerBuffer) * stream.info.channels;
    for (int i = 0; i < job.count; ++i) {
        if (current && job.frames[i] > 0) {
            // Bytes = frames * channels * 2, at the stream's own rate.
            alBufferData(job.buffers[i], stream.format, stream.pcm.data() + values * i,
                         static_cast<ALsizei>(job.frames[i] * stream.info.channels * static_cast<int>(sizeof(int16_t))),
                         stream.info.samplerate);
            alSourceQueueBuffers(slot->source, 1, &job.buffers[i]);
        } else {
            // Buffers that are not queued go back on the free list. Each was taken from it, so
            // freeCount cannot pass kStreamBuffers.
            stream.freeBuffers[stream.freeCount++] = job.buffers[i];
        }
    }
    // An empty last buffer means the decoder has nothing more to give: a stream that does not loop
    // has reached its end, or a looping one found nothing even after a rewind.
    if (current && job.count > 0 && job.frames[job.count - 1] <= 0) {
        stream.ended = true;
    }
    // Wakes any streamPlay or streamClose waiting for this decode to end.
    g_layer.decodeDone.notify_all();
}

// Under the lock: a stream whose source stopped while it should play is restarted (an underrun), or
// marked drained when nothing is left to play.
void checkStreamSource(Slot& slot) {
    AudioStream& stream = *slot.stream;
    ALint queued = 0;
    ALint state = AL_STOPPED;
    alGetSourcei(slot.source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
    // Only a source that stopped while its slot is not paused is acted on; a paused slot is left
    // as it is.
    if (state == AL_STOPPED && !slot.paused) {
        if (queued > 0) {
            // Stopped with buffers still queued means the source ran dry before a refill arrived,
            // so it is started again and counted as an underrun.
            alSourcePlay(slot.source);
            g_layer.underruns.fetch_add(1, std::memory_order_relaxed);
        } else {
            // With nothing queued, the stream counts as drained only once decoding has ended.
            // Otherwise the next pass queues buffers and restarts it.
            stream.drained = stream.ended;
        }
    }
}

// Under the lock: gives the processed buffers of every playing stream back and takes the decode
// jobs there are. Returns their number.
int collectRefills(DecodeJob* jobs) {
    int count = 0;
    if (!usesAl()) {
        return 0;
    }
    for (int i = 0; i < g_layer.maxChannels; ++i) {
        Slot& slot = g_layer.slots[i];
        // Skips slots with no stream, drained streams, streams being decoded, and slots whose
        // stream has since moved to another channel.
        if (!slot.used || slot.stream == nullptr || slot.stream->drained || slot.stream->decoding ||
            slot.stream->channel != handleOf(slot)) {
            continue;
        }
        AudioStream& stream = *slot.stream;
        ALint processed = 0;
        alGetSourcei(slot.source, AL_BUFFERS_PROCESSED, &processed);
        // Played buffers are unqueued onto the free list, never more than the four the stream
        // owns.
        while (processed-- > 0 && stream.freeCount < kStreamBuffers) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(slot.source, 1, &buffer);
            stream.freeBuffers[stream.freeCount++] = buffer;
        }
        // The job is cleared first, so a failed take leaves nothing behind.
        jobs[count] = DecodeJob{};
        if (takeDecodeJob(stream, jobs[count])) {
            ++count;
        } else {
            // A stream that got a job has its source checked in refillMain after the hand-over
            // instead.
            checkStreamSource(slot);
        }
    }
    // Clears the AL error state so the next checked call starts clean.
    alGetError();
    return count;
}

double threadCpuSeconds() {
    timespec ts{};
    // CPU time used by the calling thread; refillMain stores it in refillCpu after each pass.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool streamPlaying() {
    for (int i = 0; i < g_layer.maxChannels; ++i) {
        // A paused stream still counts, so the thread keeps its timed wake while a stream holds a
        // slot.
        if (g_layer.slots[i].used && g_layer.slots[i].stream) {
            return true;
        }
    }
    return false;
}

// Every kRefillPeriodMs while a stream has a channel, and after every loopback render; asleep until
// one starts otherwise. The lock is let go
// while the streams decode, so that no other call waits for a refill.
void refillMain() {
    pthread_setname_np(pthread_self(), "audio-refill");
    std::unique_lock<std::mutex> lock(g_layer.mutex);
    DecodeJob jobs[kMaxChannels];
    while (!g_layer.refillStop) {
        if (streamPlaying()) {
            // Timed wakes while a stream holds a slot; otherwise the thread sleeps until
            // streamPlay, renderLoopback or close notifies it.
            g_layer.refillWake.wait_for(lock, std::chrono::milliseconds(kRefillPeriodMs));
        } else {
            g_layer.refillWake.wait(lock);
        }
        if (g_layer.refillStop) {
            break;
        }
        const int count = collectRefills(jobs);
        if (count > 0) {
            // The lock is free while decoding. Other calls go on, and the decoding flag keeps the
            // jobs' streams from being replayed or closed.
            lock.unlock();
            // The hook runs on this thread, without the lock, before the jobs decode.
            if (void (*hook)() = g_refillHook.load()) {
                hook();
            }
            uint64_t frames = 0;
            for (int i = 0; i < count; ++i) {
                runDecodeJob(jobs[i]);
                for (int k = 0; k < jobs[i].count; ++k) {
                    frames += static_cast<uint64_t>(std::max(jobs[i].frames[k], 0));
                }
            }
            g_layer.refillFrames.fetch_add(frames, std::memory_order_relaxed);
            lock.lock();
            for (int i = 0; i < count; ++i) {
                handOver(jobs[i]);
                // The source is checked only if the slot still plays the stream the job was made
                // for.
                if (Slot* slot = slotOf(jobs[i].channel); slot && slot->stream == jobs[i].stream) {
                    checkStreamSource(*slot);
                }
            }
            alGetError();
        }
        g_layer.refillCpu.store(threadCpuSeconds(), std::memory_order_relaxed);
    }
}

bool openAl(AudioOutput output, const std::string& deviceName, int rate, int maxChannels) {
    ALCdevice* device = nullptr;
    std::vector<ALCint> attributes;
    // Loopback output needs the ALC_SOFT_loopback extension, its three entry points, and stereo
    // float rendering at the asked rate; otherwise the open fails.
    if (output == AudioOutput::Loopback) {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            return false;
        }
        auto openLoopback = reinterpret_cast<LoopbackOpenFn>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto formatSupported =
            reinterpret_cast<RenderFormatFn>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        g_layer.render = reinterpret_cast<RenderFn>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!openLoopback || !formatSupported || !g_layer.render) {
            return false;
        }
        device = openLoopback(nullptr);
        if (device == nullptr) {
            return false;
        }
        if (!formatSupported(device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            alcCloseDevice(device);
            return false;
        }
        attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT};
    } else {
        device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
        if (device == nullptr) {
            return false;
        }
    }
    // HRTF is turned off; for loopback, the output limiter is turned off as well.
    attributes.insert(attributes.end(), {ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE});
    if (output == AudioOutput::Loopback) {
        attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
    }
    // The attribute list must end with 0.
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (context == nullptr || !alcMakeContextCurrent(context)) {
        if (context) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return false;
    }
    g_layer.device = device;
    g_layer.context = context;
    g_layer.spatialize = alIsExtensionPresent("AL_SOFT_source_spatialize");
    g_layer.devicePause = nullptr;
    g_layer.deviceResume = nullptr;
    // Device-level pause is looked up only for Device output. Without it, pauseAll pauses the
    // sources one by one.
    if (output == AudioOutput::Device && alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
        g_layer.devicePause = reinterpret_cast<PauseDeviceFn>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
        g_layer.deviceResume = reinterpret_cast<PauseDeviceFn>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
    }
    // With AL_NONE there is no distance attenuation, so a source's position only sets its
    // direction, which is what applyPan relies on.
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, 1.0f);
    int sources = 0;
    // Makes up to min(maxChannels, 64) sources and stops at the first failure. maxChannels becomes
    // the number made, which may be 0 with the open still succeeding.
    for (; sources < std::min(maxChannels, kMaxChannels); ++sources) {
        ALuint source = 0;
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            break;
        }
        g_layer.slots[sources].source = source;
    }
    g_layer.maxChannels = sources;
    for (int i = 0; i < sources; ++i) {
        setupSource(g_layer.slots[i]);
    }
    return true;
}

void resetState(AudioOutput output, int rate) {
    g_layer.output = output;
    g_layer.rate = rate;
    g_layer.allPaused = false;
    g_layer.heldChannels.clear();
    g_layer.clockOrigin = platform::counter();
    g_layer.pausedAt = 0;
    g_layer.pausedTotal = 0;
    g_layer.underruns = 0;
    g_layer.refillCpu = 0.0;
    g_layer.refillFrames = 0;
    for (Slot& slot : g_layer.slots) {
        // This wipes the source ids too; openAl, which runs after, fills them again.
        slot = Slot{};
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life

void Audio::setOutput(AudioOutput output, const std::string& deviceName) {
    // Takes effect at the next init; an open layer keeps its output.
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    g_configOutput = output;
    g_configDevice = deviceName;
}

bool Audio::init(int rate, int maxChannels) {
    AudioOutput output;
    std::string deviceName;
    {
        std::lock_guard<std::mutex> lock(g_layer.mutex);
        if (g_layer.open) {
            // An open layer returns true without reopening, whatever the output settings.
            return true;
        }
        output = g_configOutput;
        deviceName = g_configDevice;
        // None output makes init fail; initNoOutput is the way to run without sound.
        if (output == AudioOutput::None) {
            return false;
        }
        resetState(output, rate);
        if (!openAl(output, deviceName, rate, maxChannels)) {
            return false;
        }
        g_layer.open = true;
        g_layer.refillStop = false;
    }
    // The thread starts after the lock is let go, and it takes the lock itself at once.
    g_layer.refillThread = std::thread(refillMain);
    return true;
}

void Audio::initNoOutput(int rate, int maxChannels) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    if (g_layer.open) {
        return;
    }
    resetState(AudioOutput::None, rate);
    // Clock-only channels: no device, no sources and no refill thread.
    g_layer.maxChannels = std::clamp(maxChannels, 0, kMaxChannels);
    g_layer.open = true;
}

void Audio::close() {
    {
        std::lock_guard<std::mutex> lock(g_layer.mutex);
        if (!g_layer.open) {
            return;
        }
        // The thread is joined without the lock, since refillMain needs the lock to see refillStop
        // and leave.
        g_layer.refillStop = true;
    }
    g_layer.refillWake.notify_all();
    if (g_layer.refillThread.joinable()) {
        g_layer.refillThread.join();
    }
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    for (int i = 0; i < g_layer.maxChannels; ++i) {
        Slot& slot = g_layer.slots[i];
        if (slot.used) {
            releaseSlot(slot);
        }
    }
    // Sources, context and device exist only when AL was opened.
    if (usesAl()) {
        for (int i = 0; i < g_layer.maxChannels; ++i) {
            alDeleteSources(1, &g_layer.slots[i].source);
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(g_layer.context);
        alcCloseDevice(g_layer.device);
    }
    g_layer.context = nullptr;
    g_layer.device = nullptr;
    g_layer.render = nullptr;
    g_layer.maxChannels = 0;
    g_layer.open = false;
}

bool Audio::isOpen() {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    return g_layer.open;
}

AudioOutput Audio::output() {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    return g_layer.output;
}

// ---------------------------------------------------------------------------------------------
// Samples

AudioSample* Audio::sampleLoad(const void* data, size_t size) {
    if (data == nullptr || size == 0 || size > static_cast<size_t>(INT64_MAX)) {
        return nullptr;
    }
    MemoryCursor cursor{static_cast<const uint8_t*>(data), static_cast<sf_count_t>(size), 0};
    SF_INFO info;
    SNDFILE* file = openDecoder(cursor, info);
    if (file == nullptr) {
        return nullptr;
    }
    // Decoded in pieces: a header's frame count is not trusted.
    std::vector<int16_t> pcm;
    // Decoded in chunks of 4096 frames. For stereo, each chunk adds 8192 values, and a chunk that
    // would pass kMaxSampleValues refuses the whole sample.
    const size_t chunkFrames = 4096;
    bool tooLong = false;
    for (;;) {
        const size_t at = pcm.size();
        if (at + chunkFrames * info.channels > kMaxSampleValues) {
            tooLong = true;
            break;
        }
        pcm.resize(at + chunkFrames * info.channels);
        const sf_count_t n = sf_readf_short(file, pcm.data() + at, static_cast<sf_count_t>(chunkFrames));
        pcm.resize(at + static_cast<size_t>(std::max<sf_count_t>(n, 0)) * info.channels);
        // A short read ends the data.
        if (n < static_cast<sf_count_t>(chunkFrames)) {
            break;
        }
    }
    sf_close(file);
    if (tooLong) {
        return nullptr;
    }
    auto* sample = new AudioSample;
    sample->frames = static_cast<uint32_t>(pcm.size() / info.channels);
    sample->rate = info.samplerate;
    sample->channels = info.channels;
    // The lock is taken only now, for the AL buffer, so decoding does not hold up other calls.
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    // Without AL, the sample keeps only its frames, rate and channels, which the clock needs.
    if (usesAl()) {
        alGetError();
        alGenBuffers(1, &sample->buffer);
        alBufferData(sample->buffer, info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), info.samplerate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &sample->buffer);
            alGetError();
            delete sample;
            return nullptr;
        }
    }
    return sample;
}

void Audio::sampleRetain(AudioSample* sample) {
    if (sample) {
        std::lock_guard<std::mutex> lock(g_layer.mutex);
        ++sample->refs;
    }
}

namespace {

// Callers hold the lock. The struct is deleted when its last reference goes.
void releaseLocked(AudioSample* sample) {
    if (--sample->refs <= 0) {
        delete sample;
    }
}

}  // namespace

void Audio::sampleFree(AudioSample* sample) {
    if (sample == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    // Only the first sampleFree releases the slots playing this sample and frees its buffer. Every
    // call drops one reference.
    if (sample->alive) {
        sample->alive = false;
        for (int i = 0; i < g_layer.maxChannels; ++i) {
            Slot& slot = g_layer.slots[i];
            if (slot.used && slot.sample == sample) {
                releaseSlot(slot);
            }
        }
        if (sample->buffer != 0 && usesAl()) {
            alDeleteBuffers(1, &sample->buffer);
        }
        sample->buffer = 0;
    }
    releaseLocked(sample);
}

void Audio::sampleRelease(AudioSample* sample) {
    // Drops one reference without touching the slots or the buffer.
    if (sample) {
        std::lock_guard<std::mutex> lock(g_layer.mutex);
        releaseLocked(sample);
    }
}

uint32_t Audio::sampleLength(const AudioSample* sample) {
    return sample ? sample->frames : 0;
}

int Audio::sampleDefaultRate(const AudioSample* sample) {
    return sample ? sample->rate : 0;
}

// ---------------------------------------------------------------------------------------------
// Channels

int32_t Audio::play(AudioSample* sample) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    if (!g_layer.open || sample == nullptr || !sample->alive) {
        return -1;
    }
    Slot* slot = allocateSlot();
    if (slot == nullptr) {
        return -1;
    }
    slot->sample = sample;
    if (usesAl()) {
        // The source is stopped, given the sample's buffer and rewound. It is not started, because
        // the slot is allocated paused.
        alSourceStop(slot->source);
        alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(sample->buffer));
        alSourceRewind(slot->source);
        setupSource(*slot);
        alGetError();
    }
    return handleOf(*slot);
}

void Audio::stop(int32_t channel) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    if (Slot* slot = slotOf(channel)) {
        releaseSlot(*slot);
    }
}

void Audio::setLoopMode(int32_t channel, int mode) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    Slot* slot = slotOf(channel);
    if (slot == nullptr || slot->stream) {
        return;
    }
    // Any mode but 2 is stored as 1.
    const int loop = mode == 2 ? 2 : 1;
    if (usesAl()) {
        alSourcei(slot->source, AL_LOOPING, loop == 2 ? AL_TRUE : AL_FALSE);
    } else {
        // Without AL, the clock is rebased on the wrapped position so the switch keeps the current
        // place. For example, a loop at 2500 of length 1000 goes on from 500.
        slot->basePosition = clockWrapped(*slot);
        slot->startTime = clockNow();
    }
    slot->loopMode = loop;
}

int Audio::getLoopMode(int32_t channel) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    const Slot* slot = slotOf(channel);
    return slot ? slot->loopMode : 0;
}

void Audio::setPaused(int32_t channel, bool paused) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    Slot* slot = slotOf(channel);
    // Nothing happens when the state is unchanged or the channel's sound has ended.
    if (slot == nullptr || slot->paused == paused || !active(*slot)) {
        return;
    }
    if (usesAl()) {
        if (paused) {
            alSourcePause(slot->source);
        } else {
            alSourcePlay(slot->source);
            // While the whole output is held without a device pause, a resumed channel stays
            // paused in AL. It is noted in heldChannels, so pauseAll(false) starts it.
            if (g_layer.allPaused && !g_layer.devicePause) {
                alSourcePause(slot->source);
                g_layer.heldChannels.push_back(channel);
            }
        }
    } else if (paused) {
        // Pausing freezes the clock position, and resuming restarts it from that position.
        slot->basePosition = clockPosition(*slot);
    } else {
        slot->startTime = clockNow();
    }
    slot->paused = paused;
}

bool Audio::getPaused(int32_t channel) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    const Slot* slot = slotOf(channel);
    return slot && slot->paused;
}

void Audio::setVolume(int32_t channel, int volume) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    if (Slot* slot = slotOf(channel)) {
        slot->volume = std::clamp(volume, 0, 255);
        applyGain(*slot);
    }
}

int Audio::getVolume(int32_t channel) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    const Slot* slot = slotOf(channel);
    return slot ? slot->volume : 0;
}

void Audio::setPan(int32_t channel, int pan) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    if (Slot* slot = slotOf(channel)) {
        slot->pan = std::clamp(pan, 0, 255);
        applyPan(*slot);
    }
}

int Audio::getPan(int32_t channel) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    const Slot* slot = slotOf(channel);
    return slot ? slot->pan : 0;
}

void Audio::setMute(int32_t channel, bool mute) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    if (Slot* slot = slotOf(channel)) {
        slot->muted = mute;
        applyGain(*slot);
    }
}

bool Audio::getMute(int32_t channel) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    const Slot* slot = slotOf(channel);
    return slot && slot->muted;
}

bool Audio::isPlaying(int32_t channel) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    const Slot* slot = slotOf(channel);
    return slot && active(*slot);
}

uint32_t Audio::getPosition(int32_t channel) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    const Slot* slot = slotOf(channel);
    if (slot == nullptr || !active(*slot)) {
        return 0;
    }
    if (!usesAl()) {
        return clockWrapped(*slot);
    }
    // With AL, streams report position 0, while samples report their source's sample offset.
    if (slot->stream) {
        return 0;
    }
    ALint offset = 0;
    alGetSourcei(slot->source, AL_SAMPLE_OFFSET, &offset);
    return static_cast<uint32_t>(std::max(offset, 0));
}

void Audio::setPosition(int32_t channel, uint32_t frame) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    Slot* slot = slotOf(channel);
    // Only samples can seek, and only to a frame before their length.
    if (slot == nullptr || slot->stream || frame >= lengthOf(*slot)) {
        return;
    }
    if (usesAl()) {
        alSourcei(slot->source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
        alGetError();
    } else {
        slot->basePosition = frame;
        slot->startTime = clockNow();
    }
}

int Audio::channelsPlaying() {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    int count = 0;
    for (int i = 0; i < g_layer.maxChannels; ++i) {
        count += active(g_layer.slots[i]) ? 1 : 0;
    }
    return count;
}

int Audio::maxChannels() {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    return g_layer.maxChannels;
}

// ---------------------------------------------------------------------------------------------
// Streams

AudioStream* Audio::streamOpen(const void* data, size_t size, bool loop) {
    if (data == nullptr || size == 0 || size > static_cast<size_t>(INT64_MAX)) {
        return nullptr;
    }
    // data must stay valid until streamClose, since the decoder reads from it while the stream
    // lives.
    auto* stream = new AudioStream;
    stream->cursor = MemoryCursor{static_cast<const uint8_t*>(data), static_cast<sf_count_t>(size), 0};
    stream->file = openDecoder(stream->cursor, stream->info);
    if (stream->file == nullptr) {
        delete stream;
        return nullptr;
    }
    stream->loop = loop;
    stream->format = stream->info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // About one second queued in four buffers.
    stream->framesPerBuffer = std::max(stream->info.samplerate / kStreamBuffers, 256);
    stream->pcm.resize(static_cast<size_t>(stream->framesPerBuffer) * stream->info.channels * kStreamBuffers);
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    if (usesAl()) {
        alGenBuffers(kStreamBuffers, stream->buffers);
    }
    g_layer.streams.push_back(stream);
    return stream;
}

int32_t Audio::streamPlay(AudioStream* stream) {
    std::unique_lock<std::mutex> lock(g_layer.mutex);
    if (!g_layer.open || stream == nullptr) {
        return -1;
    }
    // The refill thread may be decoding this very stream; its decoder is free once that ends.
    g_layer.decodeDone.wait(lock, [stream] { return !stream->decoding; });
    // Playing a stream again releases the slot it had before.
    if (Slot* old = slotOf(stream->channel)) {
        releaseSlot(*old);
    }
    Slot* slot = allocateSlot();
    if (slot == nullptr) {
        return -1;
    }
    slot->stream = stream;
    const int32_t channel = handleOf(*slot);
    stream->channel = channel;
    stream->drained = false;
    stream->ended = false;
    // Moving the serial makes any job made for an earlier play stale.
    ++stream->serial;
    if (!usesAl()) {
        // Without AL, only the decoder is rewound; the clock keeps the position.
        sf_seek(stream->file, 0, SEEK_SET);
        return channel;
    }
    alSourceStop(slot->source);
    alSourcei(slot->source, AL_BUFFER, 0);
    alSourceRewind(slot->source);
    setupSource(*slot);
    alGetError();
    // All four buffers start free and are decoded at once.
    for (int i = 0; i < kStreamBuffers; ++i) {
        stream->freeBuffers[i] = stream->buffers[i];
    }
    stream->freeCount = kStreamBuffers;
    // The first second is decoded here, without the lock, and queued when it is ready.
    DecodeJob job;
    takeDecodeJob(*stream, job);
    // The first decode seeks the decoder back to the start.
    job.rewind = true;
    lock.unlock();
    runDecodeJob(job);
    lock.lock();
    handOver(job);
    alGetError();
    // Wakes the refill thread, which sleeps without a timeout while no stream holds a slot.
    g_layer.refillWake.notify_all();
    return channel;
}

void Audio::streamStop(AudioStream* stream) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    if (stream == nullptr) {
        return;
    }
    if (Slot* slot = slotOf(stream->channel)) {
        releaseSlot(*slot);
    }
    stream->channel = -1;
    // Moving the serial makes a decode in flight for this stream give its buffers back instead of
    // queuing them.
    ++stream->serial;
}

void Audio::streamClose(AudioStream* stream) {
    if (stream == nullptr) {
        return;
    }
    std::unique_lock<std::mutex> lock(g_layer.mutex);
    // Waits for any decode of the stream to end before freeing its decoder and buffers.
    g_layer.decodeDone.wait(lock, [stream] { return !stream->decoding; });
    if (Slot* slot = slotOf(stream->channel)) {
        releaseSlot(*slot);
    }
    if (usesAl()) {
        alDeleteBuffers(kStreamBuffers, stream->buffers);
        alGetError();
    }
    std::erase(g_layer.streams, stream);
    sf_close(stream->file);
    delete stream;
}

void Audio::setRefillHook(void (*hook)()) {
    // The hook is read by the refill thread on each pass that has decode work; null turns it off.
    g_refillHook.store(hook);
}

// ---------------------------------------------------------------------------------------------
// Whole output

void Audio::pauseAll(bool paused) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    if (!g_layer.open || g_layer.allPaused == paused) {
        return;
    }
    g_layer.allPaused = paused;
    switch (g_layer.output) {
        case AudioOutput::None:
            if (paused) {
                // With no output, pausing freezes clockNow, and resuming adds the paused ticks to
                // pausedTotal.
                g_layer.pausedAt = platform::counter();
            } else {
                g_layer.pausedTotal += platform::counter() - g_layer.pausedAt;
            }
            break;
        case AudioOutput::Loopback:
            break;  // renderLoopback renders silence and moves nothing on
        case AudioOutput::Device:
            // With device pause and resume, the whole device stops, and each slot keeps its own
            // state.
            if (g_layer.devicePause && g_layer.deviceResume) {
                (paused ? g_layer.devicePause : g_layer.deviceResume)(g_layer.device);
            } else if (paused) {
                // No device-level pause: hold the sources that sound now, and only those.
                g_layer.heldChannels.clear();
                for (int i = 0; i < g_layer.maxChannels; ++i) {
                    const Slot& slot = g_layer.slots[i];
                    ALint state = AL_STOPPED;
                    alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
                    // Only sources playing now and not paused on their own are held, so a resume
                    // does not start channels their owners paused.
                    if (slot.used && !slot.paused && state == AL_PLAYING) {
                        alSourcePause(slot.source);
                        g_layer.heldChannels.push_back(handleOf(slot));
                    }
                }
            } else {
                // A channel stopped, reused or paused on its own meanwhile stays as it is.
                for (int32_t channel : g_layer.heldChannels) {
                    // Channels that were stopped, reused or paused on their own meanwhile are left
                    // as they are.
                    if (const Slot* slot = slotOf(channel); slot && !slot->paused) {
                        alSourcePlay(slot->source);
                    }
                }
                g_layer.heldChannels.clear();
            }
            break;
    }
}

bool Audio::isAllPaused() {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    return g_layer.allPaused;
}

bool Audio::renderLoopback(float* out, int frames) {
    std::lock_guard<std::mutex> lock(g_layer.mutex);
    // out must hold frames * 2 floats, interleaved stereo.
    if (out == nullptr || frames <= 0) {
        return false;
    }
    if (!g_layer.open || g_layer.output != AudioOutput::Loopback || g_layer.render == nullptr) {
        // When the layer is not a loopback output, the buffer is filled with silence and false is
        // returned.
        std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(float));
        return false;
    }
    if (g_layer.allPaused) {
        std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(float));
        return true;
    }
    g_layer.render(g_layer.device, out, frames);
    g_layer.refillWake.notify_all();  // rendering on demand may play buffers far faster than real time
    return true;
}

uint32_t Audio::underruns() {
    // The statistics are atomics and are read without the lock.
    return g_layer.underruns.load(std::memory_order_relaxed);
}

double Audio::refillCpuSeconds() {
    return g_layer.refillCpu.load(std::memory_order_relaxed);
}

uint64_t Audio::refillFrames() {
    return g_layer.refillFrames.load(std::memory_order_relaxed);
}

}  // namespace platform
