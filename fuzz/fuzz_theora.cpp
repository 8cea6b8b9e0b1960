// Ogg Theora videos: the input is a video held in memory, opened into its frame image on the
// recording device and played for at most 24 frame updates (fewer for large pictures); then a copy whose Ogg pages have their
// checksums put right (so that changed bytes reach the decoder instead of failing the page check)
// is opened looping and decoded frame by frame, again at most 24 frames.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "video/a_theora_video.h"

namespace {

constexpr int kFrames = 24;

// At most 24 frames, fewer for large pictures: a few million decoded pixels per opening keep a
// video whose header asks for the largest picture within the time limit.
int framesFor(const aTheoraVideo& video) {
    constexpr uint64_t kPixels = 24ull * 320 * 240;
    const uint64_t area = static_cast<uint64_t>(video.GetWidth()) * video.GetHeight();
    return area == 0 ? kFrames : static_cast<int>(std::clamp<uint64_t>(kPixels / area, 1, kFrames));
}

uint32_t oggCrc(const uint8_t* data, size_t size) {
    static uint32_t table[256];
    if (table[1] == 0) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
            table[i] = r;
        }
    }
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

// Rewrites the checksum of every whole page found in order from the start.
void fixPageChecksums(std::vector<uint8_t>& bytes) {
    size_t at = 0;
    while (at + 27 <= bytes.size() && std::memcmp(bytes.data() + at, "OggS", 4) == 0) {
        const size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size()) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += bytes[at + 27 + i];
        const size_t length = 27 + segments + body;
        if (at + length > bytes.size()) break;
        std::memset(bytes.data() + at + 22, 0, 4);
        const uint32_t crc = oggCrc(bytes.data() + at, length);
        for (int i = 0; i < 4; ++i) bytes[at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
        at += length;
    }
}

}  // namespace

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::initGraphics();
    fuzz::clearLog();
    aTheoraVideo video;
    if (video.OpenMemory(data, size, false, "fuzz.ogv")) {
        (void)video.GetWidth();
        (void)video.GetHeight();
        const int frames = framesFor(video);
        for (int i = 0; i < frames && video.IsOpen(); ++i) {
            video.Update(0.1f);
        }
        video.Close();
    }
    std::vector<uint8_t> fixed(data, data + size);
    fixPageChecksums(fixed);
    if (video.OpenMemory(fixed.data(), fixed.size(), true, "loop.ogv")) {
        const int frames = framesFor(video);
        for (int i = 0; i < frames && video.IsOpen(); ++i) {
            (void)video.DecodeFrame();
        }
        if (video.GetFramesDecoded() > kFrames) __builtin_trap();
    }
    return 0;
}
