#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace platform {

// What the window is registered as: its class name (the application's name) and icon id.
struct WindowClass {
    std::string name;
    int icon = 0;  // 0: none
    bool registered = false;
};

bool registerWindowClass(WindowClass& windowClass);
void unregisterWindowClass(WindowClass& windowClass);

// A top-level window. The graphics server creates it and adds its drawing context.
class Window {
public:
    enum Flags : uint32_t { None = 0, FullScreen = 1, Hidden = 2, OpenGL = 4 };

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // x, y, width and height are the client area's; an OpenGL window gets the GL device's settings.
    // The icon of the class (101: the game's own picture) is set on the window.
    bool create(const WindowClass& windowClass, const char* title, int x, int y, int width, int height,
                uint32_t flags);
    void destroy();
    bool isOpen() const { return m_window != nullptr; }

    void setTitle(const char* title);
    void show();
    void raise();  // show normally and bring to the foreground
    void minimize();
    void restore();
    bool isMinimized() const;
    // The client size as the windowing system has it (where it tells one: SDL keeps the size it
    // asked for also where it was not granted), else as SDL has it.
    void clientSize(int& width, int& height) const;
    // The drawable size in pixels (the client size unless the display scales), read the same way.
    void drawableSize(int& width, int& height) const;
    // Frame thickness around the client area; zeros when the system does not tell.
    void frameSizes(int& left, int& top, int& right, int& bottom) const;
    // Client position and size.
    void setClientRect(int x, int y, int width, int height);
    // Over the whole desktop (the display mode is kept) or back in a window. False when full
    // screen was asked for and the window did not get the display's size (no window manager
    // granted it): the window is then put back as a window.
    bool setFullScreen(bool fullScreen);
    // True unless the windowing system tells a size of the window other than its display's.
    bool fullScreenGranted() const;
    bool isFullScreen() const { return m_fullScreen; }
    // The size of the picture shown in the window (the back buffer).
    void setPictureSize(int width, int height);
    // Where the back buffer's picture lies in the client area: in a window all of it; over the
    // whole desktop scaled uniformly and centred, with bars on two sides.
    void pictureRect(int& x, int& y, int& width, int& height) const;
    uint32_t id() const;

    SDL_Window* sdlWindow() const { return m_window; }

private:
    SDL_Window* m_window = nullptr;
    bool m_fullScreen = false;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
};

// The picture of pictureWidth x pictureHeight scaled uniformly into the client and centred.
void fitPicture(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight, int& x, int& y, int& width,
                int& height);

// Reads the size of a window as its windowing system has it; false when it tells none. The
// system's own reader asks X11; tests put one of their own in (null: the system's again).
using WindowSizeReader = bool (*)(SDL_Window* window, int& width, int& height);
void setWindowSizeReaderForTests(WindowSizeReader reader);

// Brings up SDL's video subsystem (once); false when no display can be had.
bool initVideo();
bool isVideoUp();

// The game's own 32x32 icon picture (ARGB, rows top-down) for icon id 101.
const uint32_t* builtinIcon();

}  // namespace platform

namespace platform {
// The desktop's usable area (without panels); false when no display is known.
bool workArea(int& x, int& y, int& width, int& height);
}  // namespace platform
