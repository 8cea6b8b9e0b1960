#pragma once

#include <string>
#include <vector>

#include "platform/pf_render_device.h"

namespace platform {

// A device without a display: keeps textures on the CPU, fills clears into a back buffer of its
// own and writes every call it receives into a list, so that the engine above can be checked
// without a window. Its display modes, state and failures are set by the caller.
class RecordingDevice : public RenderDevice {
public:
    RecordingDevice(int width, int height);
    ~RecordingDevice() override;

    std::string adapterName() const override { return adapter; }
    std::string driverName() const override { return "recording"; }
    void driverVersion(unsigned (&parts)[4]) const override;
    int videoMemoryMB() const override { return 0; }
    DeviceCaps caps() const override;

    bool desktopMode(DisplayMode& mode) const override;
    void displayModes(std::vector<DisplayMode>& modes) const override { modes = this->modes; }
    bool currentMode(DisplayMode& mode) const override;

    DeviceState testState() override { return state; }
    bool reset(const PresentParams& params) override;

    void beginFrame() override;
    void present() override;
    void finish() override;

    void setBlend(int blend) override;
    void setColorOp(int op) override;
    void setFilter(bool linear) override;
    void setClip(int x, int y, int width, int height) override;
    int blend() const override { return m_blend; }
    int colorOp() const override { return m_colorOp; }
    bool filter() const override { return m_filter; }

    void clear(uint32_t argb) override;
    void drawSprite(const Texture* texture, const SpriteDraw& sprite) override;
    void drawPrimitive(Primitive type, const PrimVertex* vertices, int primitiveCount) override;
    bool readPixels(int x, int y, int width, int height, uint32_t* argb) override;

    using RenderDevice::createTexture;
    Texture* createTexture(int width, int height, int format, TextureFill fill) override;
    bool uploadTexture(Texture* texture, int x, int y, int width, int height) override;
    void releaseTexture(Texture* texture) override;

    std::unique_ptr<TextFont> createFont(const FontDesc& desc) override;

    QuadBufferError createQuadBuffers() override;
    void releaseQuadBuffers() override;
    QuadVertex* lockQuadVertices(int quadCount) override;
    bool unlockQuadVertices() override;
    bool drawIndexedQuads(const Texture* texture, int quadCount) override;

    // What the device was told, one line per call ("blend 1", "colorop 0", "present", ...).
    std::vector<std::string> calls;
    // Lines of `calls` that start with prefix.
    int count(const std::string& prefix) const;

    std::string adapter = "Recording device";
    std::vector<DisplayMode> modes;
    DisplayMode desktop{1024, 768, 60, FORMAT_X8R8G8B8};
    bool hasDesktop = true;
    DisplayMode current{1024, 768, 60, FORMAT_X8R8G8B8};
    DeviceState state = DeviceState::Usable;
    bool failFonts = false;
    bool failReset = false;
    bool refuseSwapInterval = false;  // every reset's swap interval is refused, as without swap control
    int maxTextureSize = 4096;
    PresentParams params;
    int liveTextures = 0;
    int liveFonts = 0;
    std::vector<PrimVertex> lastPrimitive;  // vertices of the last primitive draw
    QuadBufferError failQuadBuffers = QuadBufferError::None;  // the step that fails
    bool failQuadLock = false;
    bool failQuadDraw = false;
    bool quadBuffers = false;              // made and not released
    std::vector<QuadVertex> quadVertices;  // the vertices last locked

private:
    int m_width;
    int m_height;
    int m_blend = 0;
    int m_colorOp = 0;
    bool m_filter = true;
    int m_clip[4];
    std::vector<uint32_t> m_pixels;
    uint32_t m_nextHandle = 1;
};

}  // namespace platform
