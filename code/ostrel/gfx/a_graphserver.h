#pragma once

#include <cstdint>

namespace platform {
class Window;
}

// The graphics server: window, render device and frame drawing.
class aGraphServer {
public:
    aGraphServer() = default;
    virtual ~aGraphServer() = default;

    bool isFullScreen() const { return m_fullScreen; }
    bool isVSync() const { return m_vSync; }
    // The display's refresh rate in Hz (0 when unknown).
    uint32_t getRefreshRate() const { return m_refreshRate; }
    platform::Window* getWindow() const { return m_window; }
    // The back buffer's (the game's logical screen's) size.
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

    virtual void setFullScreen(bool fullScreen) { m_fullScreen = fullScreen; }
    virtual bool beginScene() { return true; }
    virtual void endScene() {}
    virtual void setVideoMode() {}
    virtual bool saveScreenshot(const char* folder, const char* name) {
        (void)folder;
        (void)name;
        return false;
    }

protected:
    platform::Window* m_window = nullptr;
    bool m_fullScreen = false;
    bool m_vSync = true;
    uint32_t m_refreshRate = 0;
    int m_width = 1024;
    int m_height = 768;
};
