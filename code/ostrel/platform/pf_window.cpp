#include "platform/pf_window.h"

#include <SDL.h>

namespace platform {

bool registerWindowClass(WindowClass& windowClass) {
    windowClass.registered = true;
    return true;
}

void unregisterWindowClass(WindowClass& windowClass) {
    windowClass.registered = false;
}

bool initVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return true;
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

Window::~Window() {
    destroy();
}

bool Window::create(const WindowClass& windowClass, const char* title, int x, int y, int width, int height,
                    uint32_t flags) {
    destroy();
    if (!windowClass.registered || !initVideo()) {
        return false;
    }
    Uint32 sdlFlags = 0;
    if (flags & FullScreen) sdlFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (flags & Hidden) sdlFlags |= SDL_WINDOW_HIDDEN;
    if (flags & OpenGL) sdlFlags |= SDL_WINDOW_OPENGL;
    m_window = SDL_CreateWindow(title, x, y, width, height, sdlFlags);
    return m_window != nullptr;
}

void Window::destroy() {
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
}

void Window::setTitle(const char* title) {
    if (m_window) SDL_SetWindowTitle(m_window, title);
}

void Window::show() {
    if (m_window) SDL_ShowWindow(m_window);
}

void Window::raise() {
    if (m_window) {
        SDL_RestoreWindow(m_window);
        SDL_ShowWindow(m_window);
        SDL_RaiseWindow(m_window);
    }
}

void Window::minimize() {
    if (m_window) SDL_MinimizeWindow(m_window);
}

void Window::restore() {
    if (m_window) SDL_RestoreWindow(m_window);
}

bool Window::isMinimized() const {
    return m_window != nullptr && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::clientSize(int& width, int& height) const {
    width = 0;
    height = 0;
    if (m_window) SDL_GetWindowSize(m_window, &width, &height);
}

void Window::pictureRect(int& x, int& y, int& width, int& height) const {
    x = 0;
    y = 0;
    clientSize(width, height);
}

uint32_t Window::id() const {
    return m_window ? SDL_GetWindowID(m_window) : 0;
}

}  // namespace platform

namespace platform {

bool workArea(int& x, int& y, int& width, int& height) {
    if (!initVideo()) {
        return false;
    }
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) {
        return false;
    }
    x = r.x;
    y = r.y;
    width = r.w;
    height = r.h;
    return true;
}

}  // namespace platform
