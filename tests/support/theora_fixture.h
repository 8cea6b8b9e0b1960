#pragma once

// Small Ogg Theora clips made at run time for tests and benchmarks: the generator's encoder, and
// the clips and damaged files the tests build from it.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../../tools/demogen/demogen_theora.h"

namespace theora_fixture {

using demogen::theora::appendPage;
using demogen::theora::Clip;
using demogen::theora::encode;
using demogen::theora::Fill;
using demogen::theora::Format;
using demogen::theora::Planes;
using demogen::theora::Yuv;

// An Ogg file of the given packets: the first header on a page of its own, one page per frame.
inline std::vector<uint8_t> mux(const std::vector<std::vector<uint8_t>>& headers,
                                const std::vector<std::vector<uint8_t>>& frames) {
    std::vector<uint8_t> out;
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5A3E);
    ogg_page page;
    long number = 0;
    auto add = [&](const std::vector<uint8_t>& bytes, bool last) {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(bytes.data());
        packet.bytes = static_cast<long>(bytes.size());
        packet.b_o_s = number == 0;
        packet.e_o_s = last;
        packet.granulepos = number < 3 ? 0 : number - 2;
        packet.packetno = number++;
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_flush(&stream, &page) > 0) appendPage(out, page);
    };
    for (std::size_t i = 0; i < headers.size(); ++i) add(headers[i], frames.empty() && i + 1 == headers.size());
    for (std::size_t i = 0; i < frames.size(); ++i) add(frames[i], i + 1 == frames.size());
    ogg_stream_clear(&stream);
    return out;
}

// One flat colour per frame.
inline Clip flatColours(const Format& format, const std::vector<Yuv>& colours) {
    return encode(format, static_cast<int>(colours.size()), [&](int frame, Planes& planes) {
        for (int y = 0; y < format.frameHeight; ++y) {
            for (int x = 0; x < format.frameWidth; ++x) {
                planes.set(x, y, colours[static_cast<std::size_t>(frame)]);
            }
        }
    });
}

// Where the file's last page begins.
inline std::size_t lastPageStart(const std::vector<uint8_t>& ogg) {
    std::size_t last = 0;
    for (std::size_t i = 0; i + 4 <= ogg.size(); ++i) {
        if (std::memcmp(ogg.data() + i, "OggS", 4) == 0) last = i;
    }
    return last;
}

// The file with `count` bytes that are no page inserted at `at`.
inline std::vector<uint8_t> withJunk(std::vector<uint8_t> ogg, std::size_t at, std::size_t count) {
    std::vector<uint8_t> junk(count);
    for (std::size_t i = 0; i < count; ++i) junk[i] = static_cast<uint8_t>(0x5A + i * 7);
    ogg.insert(ogg.begin() + static_cast<long>(at), junk.begin(), junk.end());
    return ogg;
}

// The file cut in the middle of its last page.
inline std::vector<uint8_t> cutInLastPage(const std::vector<uint8_t>& ogg) {
    const std::size_t last = lastPageStart(ogg);
    return std::vector<uint8_t>(ogg.begin(), ogg.begin() + static_cast<long>(last + (ogg.size() - last) / 2));
}

// Smooth gradients that move a few pixels per frame, for timing.
inline Clip movingGradients(int width, int height, int frames, int fps) {
    Format format;
    format.frameWidth = (width + 15) & ~15;
    format.frameHeight = (height + 15) & ~15;
    format.pictureWidth = width;
    format.pictureHeight = height;
    format.fpsNumerator = fps;
    format.fpsDenominator = 1;
    format.pagePerFrame = false;
    return encode(format, frames, [&](int frame, Planes& planes) {
        const int shift = frame * 4;
        for (int y = 0; y < format.frameHeight; ++y) {
            uint8_t* row = planes.buffer[0].data + y * planes.buffer[0].stride;
            for (int x = 0; x < format.frameWidth; ++x) {
                row[x] = static_cast<uint8_t>(16 + ((x + y + shift) * 219 / (format.frameWidth + format.frameHeight)) % 220);
            }
        }
        for (int p = 1; p < 3; ++p) {
            const th_img_plane& plane = planes.buffer[p];
            for (int y = 0; y < plane.height; ++y) {
                uint8_t* row = plane.data + y * plane.stride;
                for (int x = 0; x < plane.width; ++x) {
                    const int v = p == 1 ? (x * 2 + shift) : (y * 2 + shift);
                    row[x] = static_cast<uint8_t>(64 + (v % 128));
                }
            }
        }
    });
}

}  // namespace theora_fixture
