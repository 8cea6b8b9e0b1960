#pragma once

// Ogg Theora clips encoded in memory with libtheoraenc and libogg: the demo data generator writes
// its videos with it, and the tests and benchmarks make their small clips with it. Header only, so
// that a program that does not link the generator can use it too.

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace demogen::theora {

struct Format {
    int frameWidth = 32;  // the coded frame, a multiple of 16
    int frameHeight = 32;
    int pictureWidth = 32;
    int pictureHeight = 32;
    int pictureX = 0;  // from the top left
    int pictureY = 0;
    int fpsNumerator = 10;
    int fpsDenominator = 1;
    th_pixel_fmt pixelFormat = TH_PF_420;
    int quality = 48;
    bool pagePerFrame = true;  // each frame packet ends its page
};

struct Yuv {
    uint8_t y, u, v;
};

// The planes of one input frame, each plane sized for the whole coded frame.
struct Planes {
    th_ycbcr_buffer buffer;
    int chromaShiftX = 1;
    int chromaShiftY = 1;

    uint8_t& at(int plane, int x, int y) { return buffer[plane].data[y * buffer[plane].stride + x]; }
    // Sets the sample of every plane for the luma position (x, y).
    void set(int x, int y, Yuv c) {
        at(0, x, y) = c.y;
        at(1, x >> chromaShiftX, y >> chromaShiftY) = c.u;
        at(2, x >> chromaShiftX, y >> chromaShiftY) = c.v;
    }
};

using Fill = std::function<void(int frame, Planes& planes)>;

struct Clip {
    std::vector<uint8_t> ogg;                         // the whole file
    std::vector<std::vector<uint8_t>> headerPackets;  // the three header packets
    std::vector<std::vector<uint8_t>> framePackets;   // one per frame, in order
};

inline void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Encodes `frames` frames, each filled by `fill`. Zero frames gives a file with the headers only.
inline Clip encode(const Format& format, int frames, const Fill& fill) {
    Clip clip;
    th_info info;
    th_info_init(&info);
    info.frame_width = static_cast<ogg_uint32_t>(format.frameWidth);
    info.frame_height = static_cast<ogg_uint32_t>(format.frameHeight);
    info.pic_width = static_cast<ogg_uint32_t>(format.pictureWidth);
    info.pic_height = static_cast<ogg_uint32_t>(format.pictureHeight);
    info.pic_x = static_cast<ogg_uint32_t>(format.pictureX);
    info.pic_y = static_cast<ogg_uint32_t>(format.pictureY);
    info.fps_numerator = static_cast<ogg_uint32_t>(format.fpsNumerator);
    info.fps_denominator = static_cast<ogg_uint32_t>(format.fpsDenominator);
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = format.pixelFormat;
    info.target_bitrate = 0;
    info.quality = format.quality;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (encoder == nullptr) {
        return clip;
    }

    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5A3D);
    ogg_page page;
    ogg_packet packet;
    th_comment comment;
    th_comment_init(&comment);
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        clip.headerPackets.emplace_back(packet.packet, packet.packet + packet.bytes);
        ogg_stream_packetin(&stream, &packet);
        if (first) {  // the first header has a page of its own
            while (ogg_stream_flush(&stream, &page) > 0) appendPage(clip.ogg, page);
            first = false;
        }
    }
    while (ogg_stream_flush(&stream, &page) > 0) appendPage(clip.ogg, page);
    th_comment_clear(&comment);

    Planes planes;
    const int shiftX = format.pixelFormat == TH_PF_444 ? 0 : 1;
    const int shiftY = format.pixelFormat == TH_PF_420 ? 1 : 0;
    planes.chromaShiftX = shiftX;
    planes.chromaShiftY = shiftY;
    std::vector<uint8_t> storage[3];
    for (int p = 0; p < 3; ++p) {
        const int w = p == 0 ? format.frameWidth : format.frameWidth >> shiftX;
        const int h = p == 0 ? format.frameHeight : format.frameHeight >> shiftY;
        storage[p].assign(static_cast<std::size_t>(w) * h, p == 0 ? 16 : 128);
        planes.buffer[p].width = w;
        planes.buffer[p].height = h;
        planes.buffer[p].stride = w;
        planes.buffer[p].data = storage[p].data();
    }
    for (int f = 0; f < frames; ++f) {
        fill(f, planes);
        th_encode_ycbcr_in(encoder, planes.buffer);
        while (th_encode_packetout(encoder, f == frames - 1, &packet) > 0) {
            clip.framePackets.emplace_back(packet.packet, packet.packet + packet.bytes);
            ogg_stream_packetin(&stream, &packet);
            if (format.pagePerFrame) {
                while (ogg_stream_flush(&stream, &page) > 0) appendPage(clip.ogg, page);
            } else {
                while (ogg_stream_pageout(&stream, &page) > 0) appendPage(clip.ogg, page);
            }
        }
    }
    while (ogg_stream_flush(&stream, &page) > 0) appendPage(clip.ogg, page);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    return clip;
}

}  // namespace demogen::theora
