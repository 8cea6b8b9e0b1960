#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform {

// Pixel format tags of textures and display modes, numbered as the engine's image code numbers them.
enum : int {
    FORMAT_UNKNOWN = 0,
    FORMAT_R8G8B8 = 20,
    FORMAT_A8R8G8B8 = 21,
    FORMAT_X8R8G8B8 = 22,
    FORMAT_R5G6B5 = 23,
    FORMAT_X1R5G5B5 = 24,
    FORMAT_A1R5G5B5 = 25,
    FORMAT_A4R4G4B4 = 26,
};

// Bytes per pixel of a texture in the format: 2 for the three packed 16-bit tags, else 4 (8888).
int textureBytesPerPixel(int format);

// An allocator that leaves new elements uninitialised, so that a buffer about to be written in
// full is not cleared first.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using PixelBytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

class RenderDevice;

// A texture: its size, format tag and the CPU copy of its pixels (rows top-down, `pitch` bytes
// each, little-endian pixels of the tag's layout). Changing the copy shows nothing until the
// rectangle is uploaded (RenderDevice::uploadTexture).
struct Texture {
    int width = 0;
    int height = 0;
    int format = FORMAT_UNKNOWN;
    int bytesPerPixel = 4;
    int pitch = 0;
    PixelBytes pixels;
    uint32_t handle = 0;  // the device's own name for it
    // The device that made it; null once that device is gone (the copy is then all that is left).
    RenderDevice* owner = nullptr;
    // False until the device holds the pixels: the first upload (or draw) sends the whole copy,
    // so a texture that is filled at once is never sent twice.
    mutable bool deviceFilled = false;

    uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch); }
};

// One sprite: the source rectangle of the texture, scaled, turned about the centre (in scaled
// pixels) by angle radians (positive turns counter-clockwise on screen) and moved by (x, y).
struct SpriteDraw {
    float srcX = 0.0f, srcY = 0.0f, srcWidth = 0.0f, srcHeight = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float centerX = 0.0f, centerY = 0.0f;
    float angle = 0.0f;
    float x = 0.0f, y = 0.0f;
    uint32_t color = 0xFFFFFFFF;  // ARGB
};

// The vertex of untextured primitives: position, z and rhw (unused), ARGB colour, u and v (unused).
struct PrimVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f, rhw = 1.0f;
    uint32_t color = 0xFFFFFFFF;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(PrimVertex) == 28, "primitive vertices are 28 bytes");

// The vertex of indexed quads: position in back-buffer pixels, colour bytes in the order blue,
// green, red, alpha, texture coordinates.
struct QuadVertex {
    float x = 0.0f, y = 0.0f;
    uint8_t b = 255, g = 255, r = 255, a = 255;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(QuadVertex) == 20, "quad vertices are 20 bytes");

// Most quads of one indexed-quad draw: the shared buffers hold 4 vertices and 6 indices for each.
inline constexpr int MAX_INDEXED_QUADS = 1000;

// Which step of making the shared quad buffers failed.
enum class QuadBufferError { None, VertexCreate, VertexLock, VertexUnlock, IndexCreate, IndexLock, IndexUnlock };

enum class Primitive : uint8_t { LineList, LineStrip, TriangleStrip, TriangleFan };

// Most vertices of one primitive draw.
inline constexpr int MAX_PRIMITIVE_VERTICES = 400;

struct DisplayMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;  // Hz, 0 when unknown
    int format = FORMAT_UNKNOWN;
};

struct DeviceCaps {
    int maxTextureSize = 0;
    int maxPrimitiveCount = 0;
    bool swapControl = true;  // the swap interval can be chosen
};

// Whether a new texture's copy is cleared: Uninitialised for a caller that writes every pixel.
enum class TextureFill : uint8_t { Zero, Uninitialised };

// How frames are shown: in the window or over the whole desktop, and the swap interval.
struct PresentParams {
    bool fullScreen = false;
    int swapInterval = 0;
};

enum class DeviceState { Usable, Lost, NotReset, DriverInternalError };

// A font face at one size: draws one UTF-16 line through the device's sprite path.
struct FontDesc {
    int height = 0;  // negative: character height in pixels, positive: cell height
    int weight = 400;
    bool italic = false;
    int charSet = 0;
    std::string faceName;
};

class TextFont {
public:
    virtual ~TextFont() = default;
    // Draws the line at the top of the rectangle, left-aligned or centred; the device's blend,
    // colour operation and filter are kept as they were.
    virtual void draw(const char16_t* text, std::size_t length, int x, int y, int width, int height, uint32_t argb,
                      bool centred) = 0;
    virtual int measure(const char16_t* text, std::size_t length) const = 0;
    virtual int lineHeight() const = 0;
};

// The drawing device the graphics server works on. Everything is drawn into a back buffer at the
// logical size, in its pixels (origin top left, y down); present shows it in the window.
class RenderDevice {
public:
    RenderDevice() = default;
    // Textures still alive lose their owner and their device name; their copies stay with their
    // holders (disposeTexture frees them).
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // Adapter identity and what it can do.
    virtual std::string adapterName() const = 0;
    virtual std::string driverName() const = 0;
    virtual void driverVersion(unsigned (&parts)[4]) const = 0;
    virtual int videoMemoryMB() const = 0;
    virtual DeviceCaps caps() const = 0;

    // Display modes of the main display.
    virtual bool desktopMode(DisplayMode& mode) const = 0;
    virtual void displayModes(std::vector<DisplayMode>& modes) const = 0;
    virtual bool currentMode(DisplayMode& mode) const = 0;

    virtual DeviceState testState() = 0;
    // Applies new present parameters; false (with lastError) when refused. A swap interval the
    // driver refuses does not fail the reset: the frames are then shown with the interval the
    // driver keeps, and swapRefusal tells why.
    virtual bool reset(const PresentParams& params) = 0;
    // The driver's reason when it refused the last reset's swap interval; empty when it took it.
    const std::string& swapRefusal() const { return m_swapRefusal; }

    // Frame: beginFrame before the first draw, present at the end.
    virtual void beginFrame() = 0;
    // On: what a frame drew is still there when the next begins (frames that are not cleared
    // draw over the last one). Off, the device may draw straight into the window.
    virtual void keepPictureBetweenFrames(bool keep) { (void)keep; }
    virtual void present() = 0;
    // Waits until the device has done every queued command.
    virtual void finish() = 0;

    // State. Blend 0 normal, 1 additive; colour operation 0..4; clip in back-buffer pixels.
    virtual void setBlend(int blend) = 0;
    virtual void setColorOp(int op) = 0;
    virtual void setFilter(bool linear) = 0;
    virtual void setClip(int x, int y, int width, int height) = 0;
    virtual int blend() const = 0;
    virtual int colorOp() const = 0;
    virtual bool filter() const = 0;

    // How the device may draw what it is given; every plan draws the same picture.
    enum class DrawPlan : uint8_t {
        // The default: the device merges, reorders draws that do not overlap and leaves out what
        // does not show, as it likes.
        Best,
        // Only a draw of the same texture and state as the one before it is merged with it (a run,
        // one draw call); nothing is reordered or left out (neither a draw of no opacity nor what a
        // later draw covers). What a plain batching renderer sends, for a benchmark to set beside
        // the frame.
        Runs,
        // Every clear, sprite and primitive is drawn at once, alone, as it comes: what replaying a
        // frame's calls one by one costs.
        EachAlone,
    };
    virtual void setDrawPlan(DrawPlan plan) { (void)plan; }
    void setDrawEachCallAlone(bool alone) { setDrawPlan(alone ? DrawPlan::EachAlone : DrawPlan::Best); }

    // Fills the clip rectangle with the colour (ARGB).
    virtual void clear(uint32_t argb) = 0;
    virtual void drawSprite(const Texture* texture, const SpriteDraw& sprite) = 0;
    // primitiveCount lines or triangles of the given kind from the vertices (at most 400 vertices).
    virtual void drawPrimitive(Primitive type, const PrimVertex* vertices, int primitiveCount) = 0;

    // Indexed quads, for many small textured quads in one draw call. The shared buffers: one
    // streaming vertex buffer of 4 x MAX_INDEXED_QUADS vertices and a static 16-bit index buffer in
    // which quad k reads the vertices 4k, 4k+1, 4k+2 and 4k+1, 4k+2, 4k+3, filled once. Their user
    // makes them once (the failing step with lastError otherwise) and releases them when done;
    // the device releases them with itself too.
    virtual QuadBufferError createQuadBuffers() {
        m_lastError = "not supported";
        return QuadBufferError::VertexCreate;
    }
    virtual void releaseQuadBuffers() {}
    // Room for quadCount quads (4 vertices each, corners top-left, top-right, bottom-left,
    // bottom-right) in the vertex buffer, to be filled and then unlocked; null (with lastError)
    // without buffers, for a count outside 1..MAX_INDEXED_QUADS, or when the buffer cannot be mapped.
    virtual QuadVertex* lockQuadVertices(int quadCount) {
        (void)quadCount;
        m_lastError = "no quad buffers";
        return nullptr;
    }
    virtual bool unlockQuadVertices() { return false; }
    // Draws the quadCount quads last unlocked, textured, with the current blend, colour operation,
    // filter and clip, after everything drawn before (the sprite batch is sent first). The vertex
    // colour multiplies as the sprite colour does. False with lastError on failure.
    virtual bool drawIndexedQuads(const Texture* texture, int quadCount) {
        (void)texture;
        (void)quadCount;
        m_lastError = "no quad buffers";
        return false;
    }

    // Reads back a rectangle of the back buffer as ARGB pixels, rows top-down.
    virtual bool readPixels(int x, int y, int width, int height, uint32_t* argb) = 0;
    // Reads back a rectangle of the window's own pixels as the last present left them (where the
    // window keeps them, as off-screen windows do), rows top-down; false when it cannot.
    virtual bool readWindowPixels(int x, int y, int width, int height, uint32_t* argb) {
        (void)x, (void)y, (void)width, (void)height, (void)argb;
        m_lastError = "not supported";
        return false;
    }

    // Textures: created with a zero-filled copy, or one left as it comes for a caller that
    // writes every pixel (null when the size or format is refused); a rectangle of the copy
    // sent to the device; released (a texture of another device goes to disposeTexture).
    Texture* createTexture(int width, int height, int format) {
        return createTexture(width, height, format, TextureFill::Zero);
    }
    virtual Texture* createTexture(int width, int height, int format, TextureFill fill) = 0;
    virtual bool uploadTexture(Texture* texture, int x, int y, int width, int height) = 0;
    virtual void releaseTexture(Texture* texture) = 0;

    // A text font for the description; null with lastError when none can be made.
    virtual std::unique_ptr<TextFont> createFont(const FontDesc& desc) = 0;

    // Draw calls sent to the device for the last presented frame (0 when the device does not count).
    virtual int frameDrawCalls() const { return 0; }

    // The reason of the last failure.
    const char* lastError() const { return m_lastError.c_str(); }

protected:
    // A new texture becomes this device's, a released one stops being it.
    void adoptTexture(Texture* texture);
    void forgetTexture(Texture* texture);
    // Texture bookkeeping shared by the devices: size, format, pitch and the copy of the pixels.
    static Texture* newTexture(int width, int height, int format, TextureFill fill);

    std::string m_lastError;
    std::string m_swapRefusal;

private:
    std::unordered_set<Texture*> m_textures;
};

// Releases a texture through the device that made it, or frees its copy when that device is
// gone. Null does nothing.
void disposeTexture(Texture* texture);

// Number of lines or triangles of a primitive draw: vertices it reads.
int primitiveVertexCount(Primitive type, int primitiveCount);

}  // namespace platform
