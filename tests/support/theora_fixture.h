#pragma once

// Small Ogg Theora clips made at run time with libtheoraenc and libogg, for tests and benchmarks.

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace theora_fixture {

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
