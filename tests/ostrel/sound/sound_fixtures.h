/*
 * Builds in-memory audio files for the sound tests, decodes them back, and sets the audio output
 * for one test. MemoryFile is libsndfile's virtual I/O target. encode writes interleaved 16-bit
 * PCM into it through sf_open_virtual, and decode reads a byte vector back through the same five
 * callbacks. wavRamp, wavSilence and oggTone fill sample buffers and pass them to encode.
 * OutputScope picks an output and device when built and sets the output back to Device when
 * destroyed. Its TestClock member is moved only by advance.
 */
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pf_audio.h"
#include "platform/pf_time.h"
#include "test_clock.h"

namespace soundtest {

// A growable memory file for libsndfile's writer.
struct MemoryFile {
    // The whole file. Writes past the end grow it, so its size is the largest offset written so
    // far.
    std::vector<uint8_t> bytes;
    // Offset shared by seek, read, write and tell. It starts at 0 for both writing and reading.
    sf_count_t pos = 0;

    static sf_count_t length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* user) {
        auto* f = static_cast<MemoryFile*>(user);
        // SEEK_SET counts from 0, SEEK_CUR from pos, and any other whence from the end. For
        // example, with 100 bytes, seek(-4, SEEK_END) puts pos at 96.
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : static_cast<sf_count_t>(f->bytes.size());
        f->pos = base + offset;
        return f->pos;
    }
    static sf_count_t read(void* out, sf_count_t count, void* user) {
        auto* f = static_cast<MemoryFile*>(user);
        const sf_count_t left = static_cast<sf_count_t>(f->bytes.size()) - f->pos;
        // Clamps the read to what lies after pos. With 10 bytes left and count 64 it reads 10;
        // with pos at or past the end it reads 0.
        const sf_count_t n = count < left ? count : (left > 0 ? left : 0);
        std::memcpy(out, f->bytes.data() + f->pos, static_cast<size_t>(n));
        f->pos += n;
        return n;
    }
    static sf_count_t write(const void* in, sf_count_t count, void* user) {
        auto* f = static_cast<MemoryFile*>(user);
        // Grows the vector before copying so the copy fits. A write inside existing bytes, after a
        // seek back, overwrites them in place and leaves the size alone.
        if (f->pos + count > static_cast<sf_count_t>(f->bytes.size())) {
            f->bytes.resize(static_cast<size_t>(f->pos + count));
        }
        std::memcpy(f->bytes.data() + f->pos, in, static_cast<size_t>(count));
        f->pos += count;
        return count;
    }
    static sf_count_t tell(void* user) { return static_cast<MemoryFile*>(user)->pos; }
};

// Returns the finished file bytes, or an empty vector when sf_open_virtual refuses the format,
// channel count or rate. pcm is interleaved, one sample per channel per frame.
inline std::vector<uint8_t> encode(int format, int channels, int rate, const std::vector<int16_t>& pcm) {
    SF_VIRTUAL_IO io = {MemoryFile::length, MemoryFile::seek, MemoryFile::read, MemoryFile::write, MemoryFile::tell};
    MemoryFile file;
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (sf == nullptr) {
        return {};
    }
    // Integer division gives the frame count. Trailing samples that do not fill a whole frame are
    // not written.
    sf_writef_short(sf, pcm.data(), static_cast<sf_count_t>(pcm.size() / channels));
    // Closing comes before the bytes are returned so libsndfile has finished writing the file into
    // MemoryFile.
    sf_close(sf);
    return file.bytes;
}

// A mono 16-bit WAV whose sample i has the value i.
inline std::vector<uint8_t> wavRamp(int frames, int rate = 44100) {
    // Sample i holds i, so decode returns i / 32768 for it. With 30000 frames the last sample is
    // 29999.
    std::vector<int16_t> pcm(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        pcm[static_cast<size_t>(i)] = static_cast<int16_t>(i);
    }
    return encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, rate, pcm);
}

// A silent WAV of the given length.
inline std::vector<uint8_t> wavSilence(double seconds, int channels = 1, int rate = 44100) {
    // The frame count is seconds × rate with the fraction dropped, times channels samples. For
    // example, 0.5 s at 44100 Hz mono is 22050 zeros.
    std::vector<int16_t> pcm(static_cast<size_t>(seconds * rate) * channels, 0);
    return encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate, pcm);
}

// An Ogg Vorbis sine tone.
inline std::vector<uint8_t> oggTone(double seconds, int channels = 1, int rate = 44100, double hz = 441.0) {
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> pcm(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        // With hz 441 and rate 44100, one period is exactly 100 frames. Amplitude 12000 keeps
        // peaks well inside the 16-bit range.
        const double v = std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate) * 12000.0;
        for (int c = 0; c < channels; ++c) {
            // Every channel of a frame gets the same value.
            pcm[i * channels + c] = static_cast<int16_t>(v);
        }
    }
    return encode(SF_FORMAT_OGG | SF_FORMAT_VORBIS, channels, rate, pcm);
}

// The file decoded by libsndfile alone, as floats (-1..1), interleaved.
inline std::vector<float> decode(const std::vector<uint8_t>& bytes, int* channels = nullptr) {
    MemoryFile file;
    file.bytes = bytes;
    SF_VIRTUAL_IO io = {MemoryFile::length, MemoryFile::seek, MemoryFile::read, MemoryFile::write, MemoryFile::tell};
    SF_INFO info{};
    // Read mode with a zeroed SF_INFO lets libsndfile detect the format from the bytes and fill in
    // frames, channels and rate.
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    std::vector<float> out;
    if (sf == nullptr) {
        return out;
    }
    std::vector<int16_t> pcm(static_cast<size_t>(info.frames) * info.channels);
    const sf_count_t n = sf_readf_short(sf, pcm.data(), info.frames);
    sf_close(sf);
    // Sized by the frames actually read, which can be fewer than info.frames.
    out.resize(static_cast<size_t>(n) * info.channels);
    for (size_t i = 0; i < out.size(); ++i) {
        // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
        out[i] = pcm[i] / 32768.0f;
    }
    // Set only after a successful open. On failure the result is empty and the caller's value is
    // left as it was.
    if (channels) {
        *channels = info.channels;
    }
    return out;
}

// Installs a hand-driven clock and the given output for one test; puts both back after.
class OutputScope {
public:
    // The device string goes to the layer with the output. Tests read Audio::output() afterwards
    // to see which output the layer actually took.
    explicit OutputScope(platform::AudioOutput output, const std::string& device = {}) {
        platform::Audio::setOutput(output, device);
    }
    // Restores Device output with no device name, whatever the constructor set.
    ~OutputScope() { platform::Audio::setOutput(platform::AudioOutput::Device); }
    // TestClock counts milliseconds, so 0.249 s becomes 249 ms.
    void advance(double seconds) { clock.advanceMs(seconds * 1000.0); }
    TestClock clock;
};

}  // namespace soundtest
