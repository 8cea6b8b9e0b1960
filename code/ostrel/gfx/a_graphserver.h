#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/pf_render_device.h"
#include "platform/pf_window.h"
#include "geom/a_rect.h"
#include "util/a_timer.h"

// What a font is made from: height (negative = character height in pixels), weight (400 normal,
// 700 bold), italic, character set and face name.
using aFontDesc = platform::FontDesc;

// The graphics server: the game window, the render device with its sprite path, the shared render
// state (blend word, filtering, viewport, global colour), frames with their frame-rate counter,
// mode switches, fonts and screenshots. One instance, made by the game at start-up.
//
// Blend word: bits 0-3 select the framebuffer blend (0 normal alpha blending, 1 additive), bits
// 8-11 the texture colour operation (0 modulate, 1 add, 2 texture - colour, 3 colour - texture,
// 4 the colour in the texture's shape). Every frame starts with word 0 and linear filtering.
class aGraphServer {
public:
    // Texture owners that keep device textures: on a colour-depth change every texture is
    // released before the reset and made again after it, one per call of recreateNext (false when
    // all are done), while a "LOADING" frame is shown when that takes more than a second.
    struct TextureHooks {
        void (*release)(void* user) = nullptr;
        bool (*recreateNext)(void* user) = nullptr;
        void* user = nullptr;
    };

    // A server without a window on a recording device (1024 x 768, in a window, vsync on).
    aGraphServer();
    // The game's server: opens the window and the OpenGL device. Throws the error code
    // (0x8A760001 no video or window, 0x8A760003 no device, 0x88760827 the drawing program
    // failed); nothing made is left behind. multithreaded is accepted and ignored.
    aGraphServer(uint16_t width, uint16_t height, bool fullScreen, bool hiColour, const char* title, int iconId,
                 bool vsync, bool multithreaded);
    // A server on the given device without a window (tests, tools).
    aGraphServer(std::unique_ptr<platform::RenderDevice> device, uint16_t width, uint16_t height, bool fullScreen,
                 bool hiColour, bool vsync);
    virtual ~aGraphServer();
    aGraphServer(const aGraphServer&) = delete;
    aGraphServer& operator=(const aGraphServer&) = delete;

    // True when a frame may be drawn; endScene finishes and presents it.
    virtual bool beginScene();
    virtual void endScene();

    void setBlendMode(uint32_t word);
    void setFiltering(bool linear);
    void setViewport(const aRect& rect);
    // Channels 0..1, stored as (int)(value * 255).
    void setColor(float red, float green, float blue, float alpha);

    virtual void setFullScreen(bool fullScreen);
    virtual void setVideoMode(bool fullScreen, bool hiColour, bool vsync);
    // The current mode again (changes nothing unless the flags differ).
    virtual void setVideoMode() { setVideoMode(m_fullScreen, m_hiColour, m_vSync); }
    void resetDevice();

    // The font is made now and again after every reset; *target receives it (null while it
    // cannot be made) and is nulled when the font is deleted.
    void createFont(const char* name, const aFontDesc& desc, platform::TextFont** target);
    void deleteFont(const char* name);

    // Writes the last finished frame as "<folder>/<prefix>NNN.bmp" (the first free number).
    virtual bool saveScreenshot(const char* folder, const char* prefix);
    // Asks for a screenshot of the frame being drawn: endScene writes it before the present,
    // while the back buffer still holds the picture. takePendingScreenshot writes one still
    // asked for (no frame was drawn) from what the device holds; dropPendingScreenshot forgets it.
    void requestScreenshot(const char* folder, const char* prefix);
    void takePendingScreenshot();
    void dropPendingScreenshot() { m_screenshotPending = false; }
    bool isScreenshotPending() const { return m_screenshotPending; }

    void logCaps();
    // The window rectangle (frames included) for a client of width x height in the desktop work
    // area; the client size fields take the result.
    aRect getWindowRect(int width, int height);
    // The same from given values: the client keeps width x height when it fits, else shrinks by
    // one factor on both axes; the window is centred in the work area.
    static aRect computeWindowRect(const aRect& workArea, int frameLeft, int frameTop, int frameRight,
                                   int frameBottom, int width, int height, int& clientWidth, int& clientHeight);
    // One frame with "LOADING" centred, presented at once.
    void drawLoadingFrame();

    void setTextureHooks(const TextureHooks& hooks) { m_textureHooks = hooks; }

    platform::RenderDevice* getDevice() const { return m_device.get(); }
    platform::Window* getWindow() const { return m_window; }
    // The back buffer's (the game's logical screen's) size.
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // The window's client size.
    int getWindowWidth() const { return m_clientWidth; }
    int getWindowHeight() const { return m_clientHeight; }
    bool isFullScreen() const { return m_fullScreen; }
    bool isHiColour() const { return m_hiColour; }
    bool isVSync() const { return m_vSync; }
    // True when the frame loop sleeps to the refresh rate itself: wherever the device was asked to
    // present at once (a window with vertical sync, full screen without it), wherever it was asked
    // to wait for the display but its driver refused the swap interval, and where it took the
    // interval but its presents were measured not to wait.
    bool framesPacedByLoop() const { return m_vSync != m_fullScreen || m_displayWaitRefused || m_presentsDoNotWait; }
    // True when the display cannot be counted on to hold frames back: the driver refused the last
    // reset's swap interval (whichever was asked), presents were measured not to wait, or full
    // screen without vertical sync presents at once.
    bool displayGivesNoWait() const { return m_swapIntervalRefused || m_presentsDoNotWait || (m_fullScreen && !m_vSync); }
    // Consecutive presents this much shorter than the display's period show that they do not wait.
    static constexpr int kShortPresentsToPace = 30;
    bool isInScene() const { return m_inScene; }
    // The display's refresh rate in Hz (0 when unknown).
    uint32_t getRefreshRate() const { return m_refreshRate; }
    uint32_t getBlendMode() const { return m_blendMode; }
    bool getFiltering() const { return m_filtering; }
    const aRect& getViewport() const { return m_viewport; }
    int getGlobalAlpha() const { return m_globalAlpha; }
    int getGlobalRed() const { return m_globalRed; }
    int getGlobalGreen() const { return m_globalGreen; }
    int getGlobalBlue() const { return m_globalBlue; }
    float getFps() const { return m_fps; }
    float getAverageFps() const { return m_fpsSum / static_cast<float>(m_fpsSamples != 0 ? m_fpsSamples : 1); }
    int getFpsSamples() const { return m_fpsSamples; }
    platform::TextFont* getSystemFont() const { return m_systemFont; }

    void setFpsPosition(int16_t x, int16_t y) {
        m_fpsX = x;
        m_fpsY = y;
    }
    void setFpsCap(int16_t cap) { m_fpsCap = cap; }
    void setShowFps(bool show) { m_showFps = show; }
    bool isShowFps() const { return m_showFps; }
    // 0: the back buffer is not cleared when a frame begins.
    void setClearColor(uint32_t argb) { m_clearColor = argb; }
    uint32_t getClearColor() const { return m_clearColor; }
    // On: every frame waits for the device to finish before it is presented.
    void setBackBufferLock(bool on) { m_lockBackBuffer = on; }

    // Selected full-screen modes (-1 = none) and the desktop mode.
    int getMode16() const { return m_mode16; }
    int getMode32() const { return m_mode32; }
    const platform::DisplayMode& getDesktopMode() const { return m_desktopMode; }

protected:
    struct FontRecord {
        aFontDesc desc;
        platform::TextFont** target = nullptr;
        std::unique_ptr<platform::TextFont> font;
    };

    // Registers with the application and clears the fields.
    void registerServer();
    // Window and device for the game's server; throws on failure.
    void openWindowAndDevice(const char* title, int iconId);
    // Logs adapter, modes and capabilities, applies the present parameters, makes the fonts.
    void startDevice();
    void fillPresentParams();
    void logMode(const char* label, const platform::DisplayMode& mode);
    void makeFont(const std::string& name, FontRecord& record);
    void releaseFonts();
    void createSpriteAndFonts();
    void releaseAll();
    [[noreturn]] void fail(uint32_t code);
    void readRefreshRate();
    // After a device reset: notes whether the device waits for the display as asked; a refused
    // swap interval is logged the first time only.
    void checkSwapInterval();
    // After each present asked to wait for the display: does it?
    void measurePresentWait();

    int16_t m_fpsX = 0;
    int16_t m_fpsY = 0;
    int16_t m_fpsCap = 0;
    bool m_showFps = false;
    bool m_inScene = false;
    platform::Window* m_window = nullptr;
    std::unique_ptr<platform::Window> m_ownWindow;
    platform::WindowClass m_ownWindowClass;
    platform::WindowClass* m_windowClass = nullptr;
    std::unique_ptr<platform::RenderDevice> m_device;
    platform::PresentParams m_presentParams;
    platform::DisplayMode m_desktopMode;
    uint32_t m_blendMode = 0;
    platform::TextFont* m_systemFont = nullptr;
    uint32_t m_clearColor = 0xFF000000;
    uint32_t m_refreshRate = 0;
    std::map<std::string, FontRecord> m_fonts;
    aRect m_viewport;
    int m_width = 1024;
    int m_height = 768;
    int m_clientWidth = 1024;
    int m_clientHeight = 768;
    bool m_fullScreen = false;
    bool m_hiColour = true;
    bool m_vSync = true;
    bool m_lockBackBuffer = false;
    bool m_recreateTextures = false;
    bool m_displayWaitRefused = false;
    bool m_swapIntervalRefused = false;
    bool m_swapRefusalLogged = false;
    bool m_screenshotPending = false;
    std::string m_screenshotFolder;
    std::string m_screenshotPrefix;
    // Presents asked to wait for the display that came back well within its period, in a row.
    bool m_presentsDoNotWait = false;
    int m_shortPresents = 0;
    uint64_t m_lastPresentCount = 0;
    bool m_filtering = true;
    int m_mode16 = -1;
    int m_mode32 = -1;
    int m_globalAlpha = 255;
    int m_globalRed = 255;
    int m_globalGreen = 255;
    int m_globalBlue = 255;
    aTimer m_fpsTimer{false};
    float m_fps = 0.0f;
    float m_fpsSum = 0.0f;
    int m_fpsSamples = 0;
    TextureHooks m_textureHooks;

    // Frame statistics.
    bool m_firstFrame = true;
    int m_framesCounted = 0;
    float m_timeAccumulated = 0.0f;
    float m_lastSampleTime = 0.0f;
    float m_prevFrameTime = 0.0f;
};

// Total video memory in MB as the device reports it (0 when it tells none).
int graph_getVideoMemoryMB();
// Kept for the application's shutdown; there is nothing to release.
void graph_releaseDirectDraw();
