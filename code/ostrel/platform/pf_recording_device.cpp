/*
 * Implements the recording device. Each call appends one text line to `calls` and updates the
 * small state it mirrors: blend, colour operation, filter and clip. Clears fill an ARGB back
 * buffer of its own, which readPixels copies back. Textures are made through the base class's
 * newTexture and adoptTexture, with handles counted up from 1. Failures are chosen by the caller's
 * public flags (failReset, failFonts, failQuadBuffers, failQuadLock, failQuadDraw) and leave a
 * reason in lastError, while quad locks and draws succeed only after createQuadBuffers.
 */
#include "platform/pf_recording_device.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

// Eight lowercase, zero-padded hex digits, so that colours read at one width in the call lines:
// 0xFF00 gives "0000ff00".
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// Stands in for a face: every character is 8 pixels wide, lines 16 high.
class RecordingFont : public TextFont {
public:
    // The font holds the device by reference and counts itself in liveFonts while alive, so a test
    // can see that every font was freed; the device must outlive its fonts.
    RecordingFont(RecordingDevice& device, std::string name) : m_device(device), m_name(std::move(name)) {
        ++m_device.liveFonts;
    }
    ~RecordingFont() override { --m_device.liveFonts; }

    void draw(const char16_t* text, std::size_t length, int x, int y, int width, int height, uint32_t argb,
              bool centred) override {
        std::string narrow;
        for (std::size_t i = 0; i < length; ++i) {
            // Characters at or above 0x80 become '?' so that the line stays plain ASCII: u"é!"
            // records as "?!".
            narrow.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
        }
        m_device.calls.push_back("text " + m_name + " '" + narrow + "' " + std::to_string(x) + "," +
                                 std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height) +
                                 " " + hex(argb) + (centred ? " centred" : " left"));
    }
    // Every UTF-16 code unit is 8 pixels, whatever the character: a length of 5 measures 40.
    int measure(const char16_t*, std::size_t length) const override { return static_cast<int>(length) * 8; }
    int lineHeight() const override { return 16; }

private:
    RecordingDevice& m_device;
    std::string m_name;
};

}  // namespace

// The back buffer starts opaque black and is empty for a negative size. The clip starts as the
// whole buffer, and two modes of the buffer's size at 60 Hz are offered, one 16-bit and one
// 32-bit.
RecordingDevice::RecordingDevice(int width, int height)
    : m_width(width), m_height(height), m_clip{0, 0, width, height},
      m_pixels(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)),
               0xFF000000u) {
    modes.push_back({width, height, 60, FORMAT_R5G6B5});
    modes.push_back({width, height, 60, FORMAT_X8R8G8B8});
}

RecordingDevice::~RecordingDevice() = default;

void RecordingDevice::driverVersion(unsigned (&parts)[4]) const {
    parts[0] = 1;
    parts[1] = 0;
    parts[2] = 0;
    parts[3] = 0;
}

DeviceCaps RecordingDevice::caps() const {
    DeviceCaps caps;
    caps.maxTextureSize = maxTextureSize;
    caps.maxPrimitiveCount = 65535;
    return caps;
}

bool RecordingDevice::desktopMode(DisplayMode& mode) const {
    if (hasDesktop) mode = desktop;
    return hasDesktop;
}

bool RecordingDevice::currentMode(DisplayMode& mode) const {
    mode = current;
    return true;
}

bool RecordingDevice::reset(const PresentParams& p) {
    calls.push_back(std::string("reset ") + (p.fullScreen ? "fullscreen" : "window") + " interval " +
                    std::to_string(p.swapInterval));
    // The parameters are stored even when the reset is refused, so a test sees what was asked.
    params = p;
    if (failReset) {
        m_lastError = "reset refused";
        return false;
    }
    // Only a reset that succeeds changes swapRefusal; a refused reset keeps the earlier reason.
    m_swapRefusal = refuseSwapInterval ? "no swap control" : "";
    return true;
}

void RecordingDevice::beginFrame() {
    calls.push_back("begin");
}

void RecordingDevice::present() {
    calls.push_back("present");
}

void RecordingDevice::finish() {
    calls.push_back("finish");
}

void RecordingDevice::setBlend(int blend) {
    calls.push_back("blend " + std::to_string(blend));
    m_blend = blend;
}

void RecordingDevice::setColorOp(int op) {
    calls.push_back("colorop " + std::to_string(op));
    m_colorOp = op;
}

void RecordingDevice::setFilter(bool linear) {
    calls.push_back(std::string("filter ") + (linear ? "linear" : "point"));
    m_filter = linear;
}

void RecordingDevice::setClip(int x, int y, int width, int height) {
    calls.push_back("clip " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                    std::to_string(height));
    m_clip[0] = x;
    m_clip[1] = y;
    m_clip[2] = width;
    m_clip[3] = height;
}

void RecordingDevice::clear(uint32_t argb) {
    calls.push_back("clear " + hex(argb));
    // The clip is clamped to the buffer: a clip of -10,0 50x20 on a 40x30 buffer fills x 0..39 and
    // y 0..19.
    const int x0 = std::max(m_clip[0], 0), y0 = std::max(m_clip[1], 0);
    const int x1 = std::min(m_clip[0] + m_clip[2], m_width), y1 = std::min(m_clip[1] + m_clip[3], m_height);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)] =
                argb;
        }
    }
}

void RecordingDevice::drawSprite(const Texture* texture, const SpriteDraw& sprite) {
    calls.push_back("sprite " + std::to_string(texture ? texture->handle : 0) + " " + hex(sprite.color));
}

void RecordingDevice::drawPrimitive(Primitive type, const PrimVertex* vertices, int primitiveCount) {
    static const char* const names[] = {"lines", "linestrip", "tristrip", "trifan"};
    // The names are indexed in the enum's order, and the copied vertex count follows
    // primitiveVertexCount: a strip of 3 triangles copies 5 vertices.
    const int n = primitiveVertexCount(type, primitiveCount);
    calls.push_back(std::string("primitive ") + names[static_cast<int>(type)] + " " + std::to_string(primitiveCount));
    lastPrimitive.assign(vertices, vertices + n);
}

bool RecordingDevice::readPixels(int x, int y, int width, int height, uint32_t* argb) {
    calls.push_back("read");
    // Only a rectangle wholly inside the buffer is read; otherwise nothing is copied. Rows go out
    // packed, width pixels apart.
    if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > m_width || y + height > m_height) {
        m_lastError = "outside the back buffer";
        return false;
    }
    for (int row = 0; row < height; ++row) {
        const uint32_t* src = &m_pixels[static_cast<std::size_t>(y + row) * static_cast<std::size_t>(m_width) +
                                        static_cast<std::size_t>(x)];
        std::copy(src, src + width, argb + static_cast<std::size_t>(row) * static_cast<std::size_t>(width));
    }
    return true;
}

Texture* RecordingDevice::createTexture(int width, int height, int format, TextureFill fill) {
    // The size is checked before anything is allocated, so a refused texture leaves no call line
    // and takes no handle.
    if (width <= 0 || height <= 0 || width > maxTextureSize || height > maxTextureSize) {
        m_lastError = "texture size not supported";
        return nullptr;
    }
    Texture* texture = newTexture(width, height, format, fill);
    texture->handle = m_nextHandle++;
    adoptTexture(texture);
    ++liveTextures;
    calls.push_back("texture " + std::to_string(texture->handle) + " " + std::to_string(width) + "x" +
                    std::to_string(height) + " " + std::to_string(format));
    return texture;
}

bool RecordingDevice::uploadTexture(Texture* texture, int x, int y, int width, int height) {
    if (texture == nullptr || x < 0 || y < 0 || width < 0 || height < 0 || x + width > texture->width ||
        y + height > texture->height) {
        m_lastError = "rectangle outside the texture";
        return false;
    }
    calls.push_back("upload " + std::to_string(texture->handle));
    return true;
}

void RecordingDevice::releaseTexture(Texture* texture) {
    if (texture == nullptr) return;
    // A texture of another device, or one whose device is gone, goes to disposeTexture, which
    // releases it through its own owner or deletes it.
    if (texture->owner != this) {
        disposeTexture(texture);
        return;
    }
    forgetTexture(texture);
    calls.push_back("release " + std::to_string(texture->handle));
    --liveTextures;
    delete texture;
}

std::unique_ptr<TextFont> RecordingDevice::createFont(const FontDesc& desc) {
    // The call is recorded before failFonts is checked, so a refused font still counts.
    calls.push_back("font " + desc.faceName + " " + std::to_string(desc.height));
    if (failFonts) {
        m_lastError = "no face";
        return nullptr;
    }
    return std::make_unique<RecordingFont>(*this, desc.faceName);
}

QuadBufferError RecordingDevice::createQuadBuffers() {
    calls.push_back("quadbuffers");
    if (failQuadBuffers != QuadBufferError::None) {
        m_lastError = "quad buffers refused";
        return failQuadBuffers;
    }
    quadBuffers = true;
    return QuadBufferError::None;
}

void RecordingDevice::releaseQuadBuffers() {
    // Without buffers nothing is recorded, so releasing twice leaves one line.
    if (!quadBuffers) return;
    calls.push_back("release quadbuffers");
    quadBuffers = false;
}

QuadVertex* RecordingDevice::lockQuadVertices(int quadCount) {
    calls.push_back("lock quads " + std::to_string(quadCount));
    if (!quadBuffers || quadCount < 1 || quadCount > MAX_INDEXED_QUADS || failQuadLock) {
        m_lastError = "quad lock refused";
        return nullptr;
    }
    // Each lock replaces the vertices with quadCount x 4 default (opaque white) ones. A draw is
    // therefore checked against the last lock: after locking 10 quads, a draw of 11 fails because
    // 44 > 40.
    quadVertices.assign(static_cast<std::size_t>(quadCount) * 4, QuadVertex{});
    return quadVertices.data();
}

bool RecordingDevice::unlockQuadVertices() {
    calls.push_back("unlock quads");
    // The unlock succeeds exactly when the buffers exist.
    return quadBuffers;
}

bool RecordingDevice::drawIndexedQuads(const Texture* texture, int quadCount) {
    // The line carries the blend and colour operation current at the draw, and it is written
    // before the checks, so a refused draw is still recorded.
    calls.push_back("quads " + std::to_string(texture ? texture->handle : 0) + " " + std::to_string(quadCount) +
                    " blend " + std::to_string(m_blend) + " op " + std::to_string(m_colorOp));
    if (!quadBuffers || failQuadDraw || quadCount < 1 || static_cast<std::size_t>(quadCount) * 4 > quadVertices.size()) {
        m_lastError = "quad draw refused";
        return false;
    }
    return true;
}

int RecordingDevice::count(const std::string& prefix) const {
    // rfind(prefix, 0) == 0 is a prefix test: "release" counts both "release 3" and "release
    // quadbuffers".
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

}  // namespace platform
