#include "platform/pf_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/pf_gl_device.h"

namespace platform {

bool registerWindowClass(WindowClass& windowClass) {
    windowClass.registered = true;
    return true;
}

void unregisterWindowClass(WindowClass& windowClass) {
    windowClass.registered = false;
}

bool isVideoUp() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

const uint32_t* builtinIcon() {
    // A magnifying glass: a brass ring around pale glass, a dark handle to the lower right.
    static uint32_t pixels[32 * 32];
    static bool made = false;
    if (!made) {
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - 13.0f, dy = static_cast<float>(y) + 0.5f - 13.0f;
                const float r = std::sqrt(dx * dx + dy * dy);
                uint32_t c = 0;
                if (r < 8.0f) {
                    c = 0xC0B8D8F0u;
                } else if (r < 11.0f) {
                    c = 0xFFC89B3Cu;
                } else {
                    const float along = (static_cast<float>(x) + static_cast<float>(y) + 1.0f) * 0.5f;
                    const float across = std::fabs(static_cast<float>(x) - static_cast<float>(y));
                    if (along > 20.0f && along < 30.0f && across < 3.0f) c = 0xFF3A2A1Eu;
                }
                pixels[y * 32 + x] = c;
            }
        }
        made = true;
    }
    return pixels;
}

void fitPicture(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight, int& x, int& y, int& width,
                int& height) {
    x = 0;
    y = 0;
    width = clientWidth;
    height = clientHeight;
    if (clientWidth <= 0 || clientHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return;
    // Whichever side fills the client decides the scale; integer products keep it exact.
    if (static_cast<long long>(clientWidth) * pictureHeight <= static_cast<long long>(clientHeight) * pictureWidth) {
        width = clientWidth;
        height = static_cast<int>(static_cast<long long>(clientWidth) * pictureHeight / pictureWidth);
    } else {
        height = clientHeight;
        width = static_cast<int>(static_cast<long long>(clientHeight) * pictureWidth / pictureHeight);
    }
    x = (clientWidth - width) / 2;
    y = (clientHeight - height) / 2;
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
    if (flags & OpenGL) {
        sdlFlags |= SDL_WINDOW_OPENGL;
        prepareGlWindow();
    }
    m_window = SDL_CreateWindow(title ? title : "", x, y, width, height, sdlFlags);
    if (m_window == nullptr) return false;
    m_fullScreen = (flags & FullScreen) != 0;
    m_pictureWidth = width;
    m_pictureHeight = height;
    if (windowClass.icon == 101) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(builtinIcon()), 32, 32, 32,
                                                               32 * 4, SDL_PIXELFORMAT_ARGB8888);
        if (icon != nullptr) {
            SDL_SetWindowIcon(m_window, icon);
            SDL_FreeSurface(icon);
        }
    }
    return true;
}

void Window::destroy() {
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    m_fullScreen = false;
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

void Window::drawableSize(int& width, int& height) const {
    width = 0;
    height = 0;
    if (m_window) SDL_GL_GetDrawableSize(m_window, &width, &height);
}

void Window::frameSizes(int& left, int& top, int& right, int& bottom) const {
    left = top = right = bottom = 0;
    if (m_window == nullptr || SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0) {
        left = top = right = bottom = 0;
    }
}

void Window::setClientRect(int x, int y, int width, int height) {
    if (m_window == nullptr) return;
    SDL_SetWindowSize(m_window, width, height);
    SDL_SetWindowPosition(m_window, x, y);
}

void Window::setFullScreen(bool fullScreen) {
    if (m_window == nullptr) return;
    SDL_SetWindowFullscreen(m_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    m_fullScreen = fullScreen;
}

void Window::setPictureSize(int width, int height) {
    m_pictureWidth = width;
    m_pictureHeight = height;
}

void Window::pictureRect(int& x, int& y, int& width, int& height) const {
    int cw = 0, ch = 0;
    clientSize(cw, ch);
    if (m_fullScreen) {
        fitPicture(cw, ch, m_pictureWidth, m_pictureHeight, x, y, width, height);
    } else {
        x = 0;
        y = 0;
        width = cw;
        height = ch;
    }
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
