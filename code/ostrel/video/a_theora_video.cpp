#include "video/a_theora_video.h"

#include <ogg/ogg.h>
#include <theora/theora.h>

#include <cmath>
#include <cstring>
#include <string>

#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "util/a_file.h"
#include "video/a_yuv_convert.h"

namespace {

constexpr std::size_t kChunkSize = 8192;
constexpr int kBadPacket = -24;
constexpr uint32_t kDefaultMaxTextureSize = 8192;  // when no render device is there to ask

// The largest picture side the frame image can hold: the render device's largest texture.
uint32_t maxPictureSide() {
    const aGraphServer* server = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    const platform::RenderDevice* device = server != nullptr ? server->getDevice() : nullptr;
    if (device != nullptr) {
        const int size = device->caps().maxTextureSize;
        return size > 0 ? static_cast<uint32_t>(size) : 0;
    }
    return kDefaultMaxTextureSize;
}

void logWithName(const char* text, const char* name) {
    std::string line = text;
    line += name ? name : "";
    log_puts(line.c_str());
}

}  // namespace

// libogg and libtheora state of one stream. Every field is plain C data, zeroed on reset.
struct aTheoraVideo::Decoder {
    ogg_sync_state sync;
    ogg_stream_state stream;
    ogg_page page;
    ogg_packet packet;
    theora_info info;
    theora_comment comment;
    theora_state state;
    yuv_buffer yuv;
    bool syncReady;
    bool streamReady;
    bool infoReady;
    bool commentReady;
    bool stateReady;
    bool pictureReady;  // a frame packet has decoded since the state was made
    int headers;
};

aTheoraVideo::aTheoraVideo() : m_decoder(std::make_unique<Decoder>()) {
    std::memset(m_decoder.get(), 0, sizeof(Decoder));
}

aTheoraVideo::~aTheoraVideo() {
    Close();
    resetDecoder(false);
}

void aTheoraVideo::resetDecoder(bool reinit) {
    Decoder& d = *m_decoder;
    if (d.stateReady) {
        theora_clear(&d.state);
    }
    if (d.commentReady) {
        theora_comment_clear(&d.comment);
    }
    if (d.infoReady) {
        theora_info_clear(&d.info);
    }
    if (d.streamReady) {
        ogg_stream_clear(&d.stream);
    }
    if (d.syncReady) {
        ogg_sync_clear(&d.sync);
    }
    std::memset(&d, 0, sizeof(Decoder));
    if (reinit) {
        ogg_sync_init(&d.sync);
        d.syncReady = true;
        theora_info_init(&d.info);
        d.infoReady = true;
        theora_comment_init(&d.comment);
        d.commentReady = true;
    }
}

int64_t aTheoraVideo::bufferData() {
    Decoder& d = *m_decoder;
    if (m_source == nullptr) {
        return 0;
    }
    char* buffer = ogg_sync_buffer(&d.sync, static_cast<long>(kChunkSize));
    if (buffer == nullptr) {
        return 0;
    }
    const int64_t got = m_source->read(buffer, kChunkSize);
    if (got <= 0) {
        return 0;
    }
    ogg_sync_wrote(&d.sync, static_cast<long>(got));
    return got;
}

bool aTheoraVideo::ReadHeaders() {
    m_sizeRefused = false;
    resetDecoder(true);
    Decoder& d = *m_decoder;
    bool streamStarts = true;  // the pages that begin logical streams come first in an Ogg file
    for (;;) {
        // Header packets already in the Theora stream.
        while (d.headers > 0 && d.headers < 3) {
            const int result = ogg_stream_packetout(&d.stream, &d.packet);
            if (result == 0) {
                break;
            }
            if (result < 0 || theora_decode_header(&d.info, &d.comment, &d.packet) != 0) {
                log_puts("aTheoraVideo::ReadHeaders(). Error parsing Theora stream headers");
                return false;
            }
            ++d.headers;
        }
        if (d.headers == 3) {
            break;
        }
        const int pageResult = ogg_sync_pageout(&d.sync, &d.page);
        if (pageResult < 0) {
            continue;  // bytes before a page were skipped; the page may already be buffered
        }
        if (pageResult > 0) {
            if (streamStarts && ogg_page_bos(&d.page)) {
                if (d.headers == 0) {
                    ogg_stream_state test;
                    ogg_stream_init(&test, ogg_page_serialno(&d.page));
                    ogg_stream_pagein(&test, &d.page);
                    if (ogg_stream_packetout(&test, &d.packet) == 1 &&
                        theora_decode_header(&d.info, &d.comment, &d.packet) == 0) {
                        std::memcpy(&d.stream, &test, sizeof(test));
                        d.streamReady = true;
                        d.headers = 1;
                    } else {
                        ogg_stream_clear(&test);
                    }
                }
                continue;
            }
            streamStarts = false;
            if (d.headers == 0) {
                return false;  // every stream has begun and none is Theora
            }
            ogg_stream_pagein(&d.stream, &d.page);  // pages of other streams are refused here
            continue;
        }
        if (bufferData() == 0) {
            return false;
        }
    }
    // Sizes are checked before the decoder allocates its frames.
    const theora_info& info = d.info;
    const uint32_t limit = maxPictureSide();
    if (info.frame_width == 0 || info.frame_height == 0 || info.frame_width > limit || info.frame_height > limit) {
        log_printf("aTheoraVideo::Open(). Picture size %ux%u is not supported (largest side %u)",
                   static_cast<unsigned>(info.frame_width), static_cast<unsigned>(info.frame_height),
                   static_cast<unsigned>(limit));
        m_sizeRefused = true;
        return false;
    }
    // The coded frame is whole 16-pixel blocks around the picture, which starts at most 255 pixels
    // in. A larger one would only cost memory and decoding time for pixels that are never shown.
    const auto codedMax = [](uint32_t picture) { return (picture + 255 + 15) / 16 * 16 + 16; };
    if (info.width > codedMax(info.frame_width) || info.height > codedMax(info.frame_height)) {
        log_printf("aTheoraVideo::Open(). Coded frame size %ux%u is too large for the picture %ux%u",
                   static_cast<unsigned>(info.width), static_cast<unsigned>(info.height),
                   static_cast<unsigned>(info.frame_width), static_cast<unsigned>(info.frame_height));
        m_sizeRefused = true;
        return false;
    }
    if (theora_decode_init(&d.state, &d.info) != 0) {
        log_puts("aTheoraVideo::ReadHeaders(). Error theora_decode_init");
        return false;
    }
    d.stateReady = true;
    d.pictureReady = false;
    return true;
}

bool aTheoraVideo::Open(const char* path, bool loop) {
    Close();
    if (path == nullptr) {
        path = "";
    }
    // A file on disk is read where it lies; a member of an archive through a temporary copy.
    std::string real;
    if (file_existsOnDisk(path)) {
        real = file_resolvePath(path);
    } else if (g_fileServer != nullptr) {
        real = g_fileServer->getRealPath(path);
    }
    if (real.empty()) {
        logWithName("aTheoraVideo::Open(). Cannot find video: ", path);
        return false;
    }
    std::unique_ptr<aFileByteSource> file = aFileByteSource::open(real.c_str());
    if (file == nullptr) {
        log_puts("File open error!");
        return false;
    }
    return openSource(std::move(file), loop, path);
}

bool aTheoraVideo::OpenMemory(const void* data, std::size_t size, bool loop, const char* name) {
    Close();
    return openSource(std::make_unique<aMemoryByteSource>(data, size), loop, name);
}

bool aTheoraVideo::openSource(std::unique_ptr<aByteSource> source, bool loop, const char* name) {
    m_source = std::move(source);
    if (!ReadHeaders()) {
        if (!m_sizeRefused) {
            logWithName("aTheoraVideo::Open(). No Theora video in ", name);
        }
        Close();
        return false;
    }
    const theora_info& info = m_decoder->info;
    if (info.fps_numerator == 0 || info.fps_denominator == 0) {
        logWithName("aTheoraVideo::Open(). No frame rate in ", name);
        Close();
        return false;
    }
    if (info.pixelformat != OC_PF_420 && info.pixelformat != OC_PF_422 && info.pixelformat != OC_PF_444) {
        logWithName("aTheoraVideo::Open(). Unknown chroma subsampling in ", name);
        Close();
        return false;
    }
    m_pictureWidth = info.frame_width;
    m_pictureHeight = info.frame_height;
    // The frame image is made with the first picture (a video opened and never played costs no
    // texture); until then nothing is drawn, as an image still empty would show nothing either.
    m_image = aImage();
    m_imageMade = false;
    m_loop = loop;
    m_frameTime = static_cast<float>(info.fps_denominator) / static_cast<float>(info.fps_numerator);
    m_time = m_frameTime;  // the first update shows the first frame at once
    m_framesDecoded = 0;
    m_warnedPicture = false;
    return true;
}

void aTheoraVideo::Close() {
    if (m_source != nullptr) {
        resetDecoder(false);
        m_source.reset();
    }
}

uint32_t aTheoraVideo::GetWidth() const {
    return m_pictureWidth;
}

uint32_t aTheoraVideo::GetHeight() const {
    return m_pictureHeight;
}

bool aTheoraVideo::DecodeFrame() {
    if (m_source == nullptr) {
        return false;
    }
    Decoder& d = *m_decoder;
    bool restarted = false;
    for (;;) {
        const int result = ogg_stream_packetout(&d.stream, &d.packet);
        if (result > 0) {
            break;
        }
        if (result < 0) {
            continue;  // a gap in the stream; go on with the next packet
        }
        // Pages already buffered first, then more of the file.
        const int pageResult = ogg_sync_pageout(&d.sync, &d.page);
        if (pageResult < 0) {
            continue;  // bytes before a page were skipped; the page may already be buffered
        }
        if (pageResult > 0) {
            ogg_stream_pagein(&d.stream, &d.page);
            continue;
        }
        if (bufferData() > 0) {
            continue;
        }
        // The end of the file.
        resetDecoder(false);
        if (!m_loop) {
            m_source.reset();  // the last frame stays in the image
            return false;
        }
        if (restarted) {
            log_puts("aTheoraVideo::DecodeFrame(). The video holds no frame; closed");
            Close();
            return false;
        }
        if (!m_source->rewind() || !ReadHeaders()) {
            log_puts("aTheoraVideo::DecodeFrame(). Cannot restart the video; closed");
            Close();
            return false;
        }
        restarted = true;
    }
    const int decoded = theora_decode_packetin(&d.state, &d.packet);
    if (decoded == kBadPacket) {
        log_puts("ERROR theora_decode_packetin");
    }
    // Until a frame packet (or an empty one, a dropped frame) has decoded, the decoder's picture
    // planes are whatever its freshly allocated memory held, in a long run often the planes of a
    // decoder freed before: they are never asked for.
    d.pictureReady = d.pictureReady || decoded >= 0;
    if (!d.pictureReady) {
        return false;
    }
    if (theora_decode_YUVout(&d.state, &d.yuv) != 0) {
        log_puts("ERROR theora_decode_YUVout");
    }
    if (d.yuv.y == nullptr || d.yuv.u == nullptr || d.yuv.v == nullptr) {
        return false;  // no picture yet
    }
    ++m_framesDecoded;
    return true;
}

bool aTheoraVideo::convertPicture(uint8_t* dst, std::ptrdiff_t pitch) {
    const Decoder& d = *m_decoder;
    const yuv_buffer& yuv = d.yuv;
    aYuvPlanes planes;
    planes.y = yuv.y;
    planes.u = yuv.u;
    planes.v = yuv.v;
    planes.yStride = yuv.y_stride;
    planes.uvStride = yuv.uv_stride;
    planes.chromaShiftX = yuv.uv_width < yuv.y_width ? 1 : 0;
    planes.chromaShiftY = yuv.uv_height < yuv.y_height ? 1 : 0;
    const int64_t x = d.info.offset_x;
    const int64_t y = d.info.offset_y;
    const int64_t w = m_pictureWidth;
    const int64_t h = m_pictureHeight;
    // The picture and the chroma samples it needs must lie inside the decoded planes.
    const bool inside = yuv.y != nullptr && x + w <= yuv.y_width && y + h <= yuv.y_height &&
                        ((x + w - 1) >> planes.chromaShiftX) < yuv.uv_width &&
                        ((y + h - 1) >> planes.chromaShiftY) < yuv.uv_height;
    if (!inside) {
        if (!m_warnedPicture) {
            log_puts("aTheoraVideo::Update(). The picture lies outside the decoded frame");
            m_warnedPicture = true;
        }
        return false;
    }
    yuv_toBgra(planes, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h), dst,
               pitch);
    return true;
}

void aTheoraVideo::Update(float dt) {
    if (m_source == nullptr) {
        return;
    }
    m_time += dt;
    if (m_time < m_frameTime) {
        return;
    }
    m_time = std::fmod(m_time, m_frameTime);
    if (!DecodeFrame()) {
        return;  // nothing new: the image keeps its frame
    }
    const bool firstPicture = !m_imageMade;
    if (firstPicture) {
        m_imageMade = true;
        // Not cleared: the conversion below writes every pixel (a failed first one clears them).
        m_image.CreateEmpty(static_cast<int>(m_pictureWidth), static_cast<int>(m_pictureHeight), false);
    }
    // Converted straight into the image's pixels; the unlock sends the rectangle to the device.
    aRect rect;
    rect.Set(0, 0, static_cast<uint16_t>(m_pictureWidth), static_cast<uint16_t>(m_pictureHeight));
    aImage::LockInfo lock;
    if (!m_image.Lock(lock, &rect)) {
        return;  // this frame is not shown; playback goes on
    }
    uint8_t* const pixels = reinterpret_cast<uint8_t*>(lock.data);
    const std::ptrdiff_t pitch = static_cast<std::ptrdiff_t>(lock.pitch) * 4;
    if (!convertPicture(pixels, pitch) && firstPicture) {
        for (uint32_t y = 0; y < m_pictureHeight; ++y) {
            std::memset(pixels + static_cast<std::ptrdiff_t>(y) * pitch, 0,
                        static_cast<std::size_t>(m_pictureWidth) * 4u);
        }
    }
    m_image.Unlock();
}

void aTheoraVideo::Draw(float x, float y, uint32_t color, const aRect* rect, const aVector2* scale, float angle,
                        const aVector2* centre) {
    const aVector2 position{x, y};
    if (rect != nullptr) {
        m_image.Draw(position, *rect, color, scale, angle, centre);
    } else {
        m_image.DrawWhole(position, color, scale, angle, centre);
    }
}
