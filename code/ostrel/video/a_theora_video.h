#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "gfx/a_image.h"
#include "util/a_critical_section.h"
#include "util/a_log.h"
#include "geom/a_rect.h"
#include "video/a_byte_source.h"

// Plays an Ogg Theora video (".ogv") into a frame image: the Ogg stream is read in 8192-byte chunks,
// one Theora frame is decoded per frame time, converted to BGRA and copied into the image, which callers
// draw like any other (the image is made with the first picture). At most one frame is decoded per
// update, so a slow game slows the video down instead of skipping frames. Videos may loop; other
// streams in the file (sound) are ignored.
// Main thread only.
class aTheoraVideo : public aCriticalSection {
public:
    aTheoraVideo();
    virtual ~aTheoraVideo();
    aTheoraVideo(const aTheoraVideo&) = delete;
    aTheoraVideo& operator=(const aTheoraVideo&) = delete;

    // Opens a virtual path; false (logged) when the file is missing or holds no playable Theora stream.
    bool Open(const char* path, bool loop);
    // The same over a video in memory (copied); `name` is only for the log.
    bool OpenMemory(const void* data, std::size_t size, bool loop, const char* name = "");
    void Close();
    bool IsOpen() const { return m_source != nullptr; }
    // The picture's size.
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;

    void Update(float dt);
    void Draw(float x, float y, uint32_t color = 0xFFFFFFFF, const aRect* rect = nullptr,
              const aVector2* scale = nullptr, float angle = 0.0f, const aVector2* centre = nullptr);

    // Restarts the demuxer and decoder and reads the three Theora headers from the source.
    bool ReadHeaders();
    // Decodes the next frame; at the end of the stream loops or closes. True when a picture is ready.
    bool DecodeFrame();

    // Frames decoded since the last open.
    int GetFramesDecoded() const { return m_framesDecoded; }
    // The image the frames are copied into; empty until the first picture after an open.
    const aImage& GetImage() const { return m_image; }

private:
    struct Decoder;

    bool openSource(std::unique_ptr<aByteSource> source, bool loop, const char* name);
    // Clears the demuxer and decoder; with `reinit` makes them ready for a new stream.
    void resetDecoder(bool reinit);
    // Reads one chunk into the demuxer: bytes read, 0 at the end.
    int64_t bufferData();
    // Converts the decoded picture into rows `pitch` bytes apart; false when there is nothing to convert.
    bool convertPicture(uint8_t* dst, std::ptrdiff_t pitch);

    std::unique_ptr<Decoder> m_decoder;
    std::unique_ptr<aByteSource> m_source;
    bool m_loop = false;
    aImage m_image;
    bool m_imageMade = false;  // m_image has been made for the stream opened last
    uint32_t m_pictureWidth = 0;
    uint32_t m_pictureHeight = 0;
    float m_frameTime = 0.0f;
    float m_time = 0.0f;
    int m_framesDecoded = 0;
    bool m_warnedPicture = false;
    bool m_sizeRefused = false;  // the last ReadHeaders found a picture or coded frame too large
};
