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
    void clientSize(int& width, int& height) const;
    // Where the back buffer's picture lies in the client area (all of it unless scaled with bars).
    void pictureRect(int& x, int& y, int& width, int& height) const;
    uint32_t id() const;

    SDL_Window* sdlWindow() const { return m_window; }

private:
    SDL_Window* m_window = nullptr;
};

// Brings up SDL's video subsystem (once); false when no display can be had.
bool initVideo();

}  // namespace platform

namespace platform {
// The desktop's usable area (without panels); false when no display is known.
bool workArea(int& x, int& y, int& width, int& height);
}  // namespace platform
