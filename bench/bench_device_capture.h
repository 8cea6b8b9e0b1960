#pragma once

// What a render device is given, kept call by call with its data from a run on a recording device,
// and played again on another device: the peer of the benchmarks that time the game's frames
// against their own draw calls.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/pf_recording_device.h"
#include "platform/pf_render_device.h"
#include "platform/pf_text_font.h"

namespace devicecapture {

constexpr uint32_t kNone = ~0u;

// ---- what the device was given ----

enum class Op : uint8_t {
    KeepPicture,
    Begin,
    Present,
    Finish,
    Reset,
    Blend,
    ColorOp,
    Filter,
    Clip,
    Clear,
    Sprite,
    Primitive,
    QuadBuffers,
    ReleaseQuadBuffers,
    LockQuads,
    UnlockQuads,
    DrawQuads,
    Create,
    Upload,
    Release,
    Read,
};

struct Call {
    Op op;
    uint32_t texture = 0;  // the recording device's handle
    int32_t a = 0, b = 0, c = 0, d = 0;
    uint32_t data = kNone;  // index into the sprites, vertices, quads or pixels
    uint32_t fill = kNone;  // the pixels a draw sends first, for a texture the device has not had yet
};

struct Capture {
    std::vector<Call> calls;
    std::vector<platform::SpriteDraw> sprites;
    std::vector<platform::PrimVertex> vertices;
    std::vector<platform::QuadVertex> quads;
    std::vector<platform::PixelBytes> pixels;  // a texture's whole copy, as each upload or first draw sent it
    std::size_t pixelBytes = 0;
    std::vector<std::size_t> frameStarts;  // where each frame's calls begin; the last entry ends the frames
    uint32_t mostHandle = 0;
    int mostRead = 0;

    int frames() const { return frameStarts.empty() ? 0 : static_cast<int>(frameStarts.size()) - 1; }
};

// A recording device that also keeps every call with its data, and makes real text fonts (their
// atlas and glyph sprites go through the device as on the OpenGL device).
class CaptureDevice : public platform::RecordingDevice {
public:
    CaptureDevice(Capture& capture, int width, int height)
        : RecordingDevice(width, height), m_capture(capture), m_screenWidth(width), m_screenHeight(height),
          m_clipWidth(width), m_clipHeight(height) {
        maxTextureSize = 16384;  // the game's textures are not limited below what the OpenGL device takes
    }

    void keepPictureBetweenFrames(bool keep) override { add({.op = Op::KeepPicture, .a = keep ? 1 : 0}); }
    bool reset(const platform::PresentParams& p) override {
        add({.op = Op::Reset, .a = p.fullScreen ? 1 : 0, .b = p.swapInterval});
        return RecordingDevice::reset(p);
    }
    void beginFrame() override {
        calls.clear();  // the lines are not needed here
        add({.op = Op::Begin});
    }
    void present() override { add({.op = Op::Present}); }
    void finish() override { add({.op = Op::Finish}); }
    void setBlend(int blend) override {
        add({.op = Op::Blend, .a = blend});
        RecordingDevice::setBlend(blend);
    }
    void setColorOp(int op) override {
        add({.op = Op::ColorOp, .a = op});
        RecordingDevice::setColorOp(op);
    }
    void setFilter(bool linear) override {
        add({.op = Op::Filter, .a = linear ? 1 : 0});
        RecordingDevice::setFilter(linear);
    }
    void setClip(int x, int y, int width, int height) override {
        add({.op = Op::Clip, .a = x, .b = y, .c = width, .d = height});
        RecordingDevice::setClip(x, y, width, height);
        // As the OpenGL device keeps it: only what lies on the back buffer.
        m_clipWidth = std::clamp(x + std::max(width, 0), 0, m_screenWidth) - std::clamp(x, 0, m_screenWidth);
        m_clipHeight = std::clamp(y + std::max(height, 0), 0, m_screenHeight) - std::clamp(y, 0, m_screenHeight);
    }
    void clear(uint32_t argb) override { add({.op = Op::Clear, .data = argb}); }
    void drawSprite(const platform::Texture* texture, const platform::SpriteDraw& sprite) override {
        if (texture == nullptr) return;
        Call call{.op = Op::Sprite, .texture = texture->handle, .data = static_cast<uint32_t>(m_capture.sprites.size())};
        call.fill = fillOnDraw(texture);
        m_capture.sprites.push_back(sprite);
        add(call);
    }
    void drawPrimitive(platform::Primitive type, const platform::PrimVertex* vertices, int primitiveCount) override {
        const int n = platform::primitiveVertexCount(type, primitiveCount);
        if (vertices == nullptr || n <= 0 || n > platform::MAX_PRIMITIVE_VERTICES) return;
        add({.op = Op::Primitive,
             .a = static_cast<int32_t>(type),
             .b = primitiveCount,
             .data = static_cast<uint32_t>(m_capture.vertices.size())});
        m_capture.vertices.insert(m_capture.vertices.end(), vertices, vertices + n);
    }
    bool readPixels(int x, int y, int width, int height, uint32_t* argb) override {
        add({.op = Op::Read, .a = x, .b = y, .c = width, .d = height});
        m_capture.mostRead = std::max(m_capture.mostRead, width * height);
        return RecordingDevice::readPixels(x, y, width, height, argb);
    }

    using RecordingDevice::createTexture;
    platform::Texture* createTexture(int width, int height, int format, platform::TextureFill fill) override {
        platform::Texture* texture = RecordingDevice::createTexture(width, height, format, fill);
        if (texture != nullptr) {
            add({.op = Op::Create, .texture = texture->handle, .a = width, .b = height, .c = format});
            m_capture.mostHandle = std::max(m_capture.mostHandle, texture->handle);
        }
        return texture;
    }
    bool uploadTexture(platform::Texture* texture, int x, int y, int width, int height) override {
        if (!RecordingDevice::uploadTexture(texture, x, y, width, height)) return false;
        if (width == 0 || height == 0) return true;
        add({.op = Op::Upload, .texture = texture->handle, .a = x, .b = y, .c = width, .d = height, .data = keep(texture)});
        texture->deviceFilled = true;
        return true;
    }
    void releaseTexture(platform::Texture* texture) override {
        if (texture != nullptr && texture->owner == this) add({.op = Op::Release, .texture = texture->handle});
        RecordingDevice::releaseTexture(texture);
    }
    std::unique_ptr<platform::TextFont> createFont(const platform::FontDesc& desc) override {
        return platform::createTextFont(*this, desc, m_lastError);
    }

    platform::QuadBufferError createQuadBuffers() override {
        add({.op = Op::QuadBuffers});
        return RecordingDevice::createQuadBuffers();
    }
    void releaseQuadBuffers() override {
        if (quadBuffers) add({.op = Op::ReleaseQuadBuffers});
        RecordingDevice::releaseQuadBuffers();
    }
    platform::QuadVertex* lockQuadVertices(int quadCount) override {
        platform::QuadVertex* vertices = RecordingDevice::lockQuadVertices(quadCount);
        if (vertices != nullptr) add({.op = Op::LockQuads, .a = quadCount});
        return vertices;
    }
    bool unlockQuadVertices() override {
        if (quadBuffers) {
            add({.op = Op::UnlockQuads,
                 .a = static_cast<int32_t>(quadVertices.size()),
                 .data = static_cast<uint32_t>(m_capture.quads.size())});
            m_capture.quads.insert(m_capture.quads.end(), quadVertices.begin(), quadVertices.end());
        }
        return RecordingDevice::unlockQuadVertices();
    }
    bool drawIndexedQuads(const platform::Texture* texture, int quadCount) override {
        if (!RecordingDevice::drawIndexedQuads(texture, quadCount) || texture == nullptr) return false;
        Call call{.op = Op::DrawQuads, .texture = texture->handle, .a = quadCount};
        call.fill = fillOnDraw(texture);
        add(call);
        return true;
    }

private:
    void add(const Call& call) { m_capture.calls.push_back(call); }
    uint32_t keep(const platform::Texture* texture) {
        m_capture.pixels.push_back(texture->pixels);
        m_capture.pixelBytes += texture->pixels.size();
        return static_cast<uint32_t>(m_capture.pixels.size() - 1);
    }
    // The OpenGL device sends a texture it has not had yet with its first draw that shows.
    uint32_t fillOnDraw(const platform::Texture* texture) {
        if (texture->deviceFilled || m_clipWidth <= 0 || m_clipHeight <= 0) return kNone;
        texture->deviceFilled = true;
        return keep(texture);
    }

    Capture& m_capture;
    int m_screenWidth;
    int m_screenHeight;
    int m_clipWidth;
    int m_clipHeight;
};

// ---- the replay ----

// How the replay gives the calls to the device.
enum class Drawing {
    // As the game gives them: the device queues, gathers runs of one texture and state across draws
    // that do not overlap, and leaves out what does not show. Game / this replay is the game's own
    // work over its drawing.
    Queued,
    // Batched as a plain sprite renderer batches: the calls in their order, each run of one texture
    // and state sent as one buffer upload and one draw call, nothing reordered, hidden or cut (a
    // draw of no opacity is drawn too). The peer the frames are measured against first.
    Runs,
    // Each call drawn as it comes, alone, nothing merged or left out: the frame's draw calls replayed
    // bare, the floor a frame that issues them one by one cannot go below.
    EachAlone,
};

inline const char* drawingName(Drawing drawing) {
    switch (drawing) {
        case Drawing::Runs:
            return "batched replay (a draw call per run of one texture and state)";
        case Drawing::EachAlone:
            return "bare replay (each call drawn alone)";
        case Drawing::Queued:
            break;
    }
    return "queued replay (merged as the game's)";
}

inline platform::RenderDevice::DrawPlan planOf(Drawing drawing) {
    using Plan = platform::RenderDevice::DrawPlan;
    return drawing == Drawing::Runs ? Plan::Runs : drawing == Drawing::EachAlone ? Plan::EachAlone : Plan::Best;
}

class Replay {
public:
    Replay(platform::RenderDevice& device, Capture& capture, Drawing drawing = Drawing::Queued)
        : m_device(device), m_capture(capture), m_textures(capture.mostHandle + 1, nullptr),
          m_read(static_cast<std::size_t>(std::max(capture.mostRead, 1))) {
        m_device.setDrawPlan(planOf(drawing));
    }
    ~Replay() {
        for (platform::Texture*& texture : m_textures) {
            if (texture != nullptr) m_device.releaseTexture(texture);
            texture = nullptr;
        }
        if (m_quadBuffers) m_device.releaseQuadBuffers();
        m_device.setDrawPlan(platform::RenderDevice::DrawPlan::Best);
    }
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    void run(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) play(m_capture.calls[i]);
    }

private:
    // The recorded pixels stand in the texture's copy while the device takes them.
    template <class Send>
    void withPixels(platform::Texture* texture, uint32_t pixels, Send&& send) {
        if (pixels == kNone) {
            send();
            return;
        }
        std::swap(texture->pixels, m_capture.pixels[pixels]);
        send();
        std::swap(texture->pixels, m_capture.pixels[pixels]);
    }

    void play(const Call& c) {
        platform::RenderDevice& d = m_device;
        platform::Texture* texture = c.texture < m_textures.size() ? m_textures[c.texture] : nullptr;
        switch (c.op) {
            case Op::KeepPicture:
                d.keepPictureBetweenFrames(c.a != 0);
                break;
            case Op::Begin:
                d.beginFrame();
                break;
            case Op::Present:
                d.present();
                break;
            case Op::Finish:
                d.finish();
                break;
            case Op::Reset:
                d.reset({.fullScreen = c.a != 0, .swapInterval = c.b});
                break;
            case Op::Blend:
                d.setBlend(c.a);
                break;
            case Op::ColorOp:
                d.setColorOp(c.a);
                break;
            case Op::Filter:
                d.setFilter(c.a != 0);
                break;
            case Op::Clip:
                d.setClip(c.a, c.b, c.c, c.d);
                break;
            case Op::Clear:
                d.clear(c.data);
                break;
            case Op::Sprite:
                if (texture != nullptr) {
                    withPixels(texture, c.fill, [&] { d.drawSprite(texture, m_capture.sprites[c.data]); });
                }
                break;
            case Op::Primitive:
                d.drawPrimitive(static_cast<platform::Primitive>(c.a), &m_capture.vertices[c.data], c.b);
                break;
            case Op::QuadBuffers:
                m_quadBuffers = d.createQuadBuffers() == platform::QuadBufferError::None;
                break;
            case Op::ReleaseQuadBuffers:
                d.releaseQuadBuffers();
                m_quadBuffers = false;
                break;
            case Op::LockQuads:
                m_locked = d.lockQuadVertices(c.a);
                break;
            case Op::UnlockQuads:
                if (m_locked != nullptr) {
                    std::memcpy(static_cast<void*>(m_locked), &m_capture.quads[c.data],
                                static_cast<std::size_t>(c.a) * sizeof(platform::QuadVertex));
                    d.unlockQuadVertices();
                    m_locked = nullptr;
                }
                break;
            case Op::DrawQuads:
                if (texture != nullptr) withPixels(texture, c.fill, [&] { d.drawIndexedQuads(texture, c.a); });
                break;
            case Op::Create:
                m_textures[c.texture] = d.createTexture(c.a, c.b, c.c, platform::TextureFill::Uninitialised);
                break;
            case Op::Upload:
                if (texture != nullptr) withPixels(texture, c.data, [&] { d.uploadTexture(texture, c.a, c.b, c.c, c.d); });
                break;
            case Op::Release:
                if (texture != nullptr) d.releaseTexture(texture);
                m_textures[c.texture] = nullptr;
                break;
            case Op::Read:
                d.readPixels(c.a, c.b, c.c, c.d, m_read.data());
                break;
        }
    }

    platform::RenderDevice& m_device;
    Capture& m_capture;
    std::vector<platform::Texture*> m_textures;
    std::vector<uint32_t> m_read;
    platform::QuadVertex* m_locked = nullptr;
    bool m_quadBuffers = false;
};

// Prints what one frame gave the device: each draw with the pixels it covers (before clipping),
// and the sum; to see where a frame's fill goes.
inline void printFrame(const Capture& capture, int frame) {
    if (frame < 0 || frame >= capture.frames()) return;
    static const char* const names[] = {"keep", "begin", "present", "finish", "reset", "blend", "colorop",
                                        "filter", "clip", "clear", "sprite", "primitive", "quadbuffers",
                                        "release quadbuffers", "lock", "unlock", "quads", "create", "upload",
                                        "release", "read"};
    double total = 0.0;
    uint32_t lastUnlock = kNone;
    std::printf("frame %d:\n", frame + 1);
    for (std::size_t i = capture.frameStarts[static_cast<std::size_t>(frame)];
         i < capture.frameStarts[static_cast<std::size_t>(frame) + 1]; ++i) {
        const Call& c = capture.calls[i];
        double area = 0.0;
        std::printf("  %-10s", names[static_cast<int>(c.op)]);
        switch (c.op) {
            case Op::Sprite: {
                const platform::SpriteDraw& s = capture.sprites[c.data];
                area = std::fabs(s.srcWidth * s.scaleX * s.srcHeight * s.scaleY);
                std::printf(" tex %u at %.0f,%.0f %.0fx%.0f alpha %u%s", c.texture, s.x, s.y, s.srcWidth * s.scaleX,
                            s.srcHeight * s.scaleY, s.color >> 24, s.angle != 0.0f ? " turned" : "");
                break;
            }
            case Op::UnlockQuads:
                lastUnlock = c.data;
                std::printf(" %d vertices", c.a);
                break;
            case Op::DrawQuads:
                for (int q = 0; q < c.a && lastUnlock != kNone; ++q) {
                    const platform::QuadVertex* v = &capture.quads[lastUnlock + static_cast<uint32_t>(q) * 4];
                    const double w = std::hypot(v[1].x - v[0].x, v[1].y - v[0].y);
                    const double h = std::hypot(v[2].x - v[0].x, v[2].y - v[0].y);
                    area += w * h;
                }
                std::printf(" tex %u, %d quads", c.texture, c.a);
                break;
            case Op::Clear:
                std::printf(" %08x", c.data);
                break;
            case Op::Clip:
            case Op::Upload:
                std::printf(" %d,%d %dx%d", c.a, c.b, c.c, c.d);
                if (c.op == Op::Upload) area = 0.0;
                break;
            case Op::Blend:
            case Op::ColorOp:
            case Op::Filter:
                std::printf(" %d", c.a);
                break;
            case Op::Primitive:
                std::printf(" type %d, %d primitives", c.a, c.b);
                break;
            default:
                break;
        }
        if (area > 0.0) std::printf("  [%.0f px]", area);
        std::printf("\n");
        total += area;
    }
    std::printf("  sum of the drawn areas %.0f px (%.2f screens of 1024x768)\n", total, total / (1024.0 * 768.0));
}

// ZENTHA_BENCH_PRINT_FRAMES="n,m": prints those frames (numbered from 1).
inline void printFramesAsked(const Capture& capture) {
    const char* list = std::getenv("ZENTHA_BENCH_PRINT_FRAMES");
    if (list == nullptr) return;
    for (const char* at = list; *at != '\0';) {
        printFrame(capture, std::atoi(at) - 1);
        at = std::strchr(at, ',');
        if (at == nullptr) break;
        ++at;
    }
}

}  // namespace devicecapture
