/*
 * Wraps an SDL window: creation, showing, sizes, full screen, and fitting a fixed-size picture
 * into the client area. On X11 it reads window sizes straight from the X server. It also tracks
 * the native window ID, so an X error on that window or its DestroyNotify event is treated as the
 * window closing rather than a fatal error. X functions are looked up with dlopen and RTLD_NOLOAD,
 * so they come only from a libX11 already loaded in the process. A test hook can replace the size
 * reader.
 */
#include "platform/pf_window.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/pf_gl_device.h"
#include "platform/pf_window_system.h"

// Last: the X headers it brings define short macros (None, Status, ...).
#include <SDL_syswm.h>

namespace platform {

namespace {

// X11's own word on the window's size, through the X library SDL has loaded.
bool x11WindowSize(SDL_Window* window, int& width, int& height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Fails unless the window really runs on X11, so callers fall back to SDL's own size.
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    using GetAttributes = int (*)(Display*, ::Window, XWindowAttributes*);
    // Resolved once per process, and null when libX11 is not already loaded.
    static const GetAttributes getAttributes = [] {
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        return library != nullptr ? reinterpret_cast<GetAttributes>(dlsym(library, "XGetWindowAttributes")) : nullptr;
    }();
    XWindowAttributes attributes{};
    if (getAttributes == nullptr || getAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    // A zero width or height counts as failure.
    return width > 0 && height > 0;
#else
    (void)window, (void)width, (void)height;
    return false;
#endif
}

// setWindowSizeReaderForTests(nullptr) puts this default back.
WindowSizeReader g_sizeReader = &x11WindowSize;

bool realSize(SDL_Window* window, int& width, int& height) {
    int w = 0, h = 0;
    // width and height are written only on success, so callers keep their own values otherwise.
    if (g_sizeReader == nullptr || !g_sizeReader(window, w, h) || w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    return true;
}

// The noted window, and the one found gone (its errors pass).
std::atomic<unsigned long> g_systemWindow{0};
// Once an ID is stored here, later BadWindow errors for it are swallowed without raising the lost
// flag again.
std::atomic<unsigned long> g_goneWindow{0};
// True when the window was found gone through an X error and this has not yet been reported by
// takeSystemWindowLost.
std::atomic<bool> g_lostUntold{false};

#if defined(SDL_VIDEO_DRIVER_X11)
using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);
XErrorHandlerFunction g_nextErrorHandler = nullptr;

// Swallows BadWindow and BadDrawable errors that name the noted or gone window. Every other error
// goes to the handler that was installed before this one, or is ignored if there was none.
int onXError(Display* display, XErrorEvent* error) {
    const unsigned long id = error->resourceid;
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && id != 0 &&
        (id == g_systemWindow.load() || id == g_goneWindow.load())) {
        // Destroyed from outside: a close, told through the event source, not the end.
        if (g_goneWindow.exchange(id) != id) g_lostUntold = true;
        return 0;
    }
    return g_nextErrorHandler != nullptr ? g_nextErrorHandler(display, error) : 0;
}

void installXErrorHandler() {
    // Installed at most once. If libX11 was not loaded yet, the next non-zero noteSystemWindow
    // tries again.
    static bool installed = false;
    if (installed) return;
    using SetHandler = XErrorHandlerFunction (*)(XErrorHandlerFunction);
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    const auto set = library != nullptr ? reinterpret_cast<SetHandler>(dlsym(library, "XSetErrorHandler")) : nullptr;
    if (set == nullptr) return;
    // The previous handler is kept so unrelated errors are passed along to it.
    g_nextErrorHandler = set(&onXError);
    installed = true;
}
#endif

// Notes ID 0 when there is no window or it is not on X11, which still clears the lost flag.
void noteWindowOf(SDL_Window* window) {
    unsigned long id = 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        id = info.info.x11.window;
    }
#else
    (void)window;
#endif
    noteSystemWindow(id);
}

}  // namespace

// A new ID clears the lost flag. g_goneWindow is left as it is, so errors about an earlier
// vanished window are still swallowed.
void noteSystemWindow(unsigned long id) {
    g_systemWindow = id;
    g_lostUntold = false;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (id != 0) installXErrorHandler();
#endif
}

// Takes an SDL_Event through a void pointer, which must not be null. Returns true only for a
// DestroyNotify of the noted window; it then marks the window gone and clears the lost flag, since
// this event already reports the close.
bool isSystemWindowDestroyed(const void* sdlEvent) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    if (e.type != SDL_SYSWMEVENT || e.syswm.msg == nullptr || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    const unsigned long id = g_systemWindow.load();
    if (x.type != DestroyNotify || id == 0 || x.xdestroywindow.window != id) return false;
    g_goneWindow = id;
    g_lostUntold = false;
    return true;
#else
    (void)sdlEvent;
    return false;
#endif
}

// Reports a loss found through X errors once, then clears it.
bool takeSystemWindowLost() {
    return g_lostUntold.exchange(false);
}

void setWindowSizeReaderForTests(WindowSizeReader reader) {
    g_sizeReader = reader != nullptr ? reader : &x11WindowSize;
}

// Only marks the class registered; nothing is registered with the system.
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

// Fills a shared static 32×32 ARGB buffer on the first call and returns the same buffer
// afterwards. Pixels within radius 8 of (13, 13) are glass and pixels within radius 11 are the
// ring. A band along the x = y diagonal beyond the ring is the handle, and everything else is
// transparent.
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
                    // along measures position down the diagonal and across measures distance from
                    // it; the handle is where along lies between 20 and 30 and across is under 3.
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

// Scales the picture to fit the client while keeping its aspect ratio, and centres it. For
// example, client 1920×1080 and picture 640×480 give height 1080, width 1080 × 640 / 480 = 1440, x
// = 240 and y = 0. Any non-positive size yields the whole client.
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

// Starts SDL's video subsystem only if it is not already running, and never shuts it down.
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
    // Any existing window is destroyed first, so a second create replaces the first.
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
    // Records the native ID, so X errors on this window are taken as a close.
    noteWindowOf(m_window);
    m_fullScreen = (flags & FullScreen) != 0;
    // The picture size starts as the requested window size until setPictureSize changes it.
    m_pictureWidth = width;
    m_pictureHeight = height;
    // The built-in icon is set only when the class's icon is 101. The surface borrows the static
    // pixels and is freed right after SDL_SetWindowIcon.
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

// Safe to call with no window. The noted system window ID is left unchanged.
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
        // Restores first, so a minimized window comes back before it is shown and raised.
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
    // Prefers the X server's size and falls back to SDL's; both values are 0 when there is no
    // window.
    if (m_window != nullptr && !realSize(m_window, width, height)) SDL_GetWindowSize(m_window, &width, &height);
}

void Window::drawableSize(int& width, int& height) const {
    width = 0;
    height = 0;
    if (m_window == nullptr) return;
    // Scales the GL drawable size by the ratio of the real size to SDL's size. For example,
    // drawable 2000×1000, SDL 1000×500 and real 1200×600 give 2400×1200; without a real size the
    // drawable size stands.
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    int sdlWidth = 0, sdlHeight = 0, realWidth = 0, realHeight = 0;
    SDL_GetWindowSize(m_window, &sdlWidth, &sdlHeight);
    if (sdlWidth > 0 && sdlHeight > 0 && realSize(m_window, realWidth, realHeight)) {
        // The display's scale over the size the window really has.
        width = static_cast<int>(static_cast<long long>(realWidth) * width / sdlWidth);
        height = static_cast<int>(static_cast<long long>(realHeight) * height / sdlHeight);
    }
}

void Window::frameSizes(int& left, int& top, int& right, int& bottom) const {
    left = top = right = bottom = 0;
    // SDL returns the borders in the order top, left, bottom, right, and all four are zeroed when
    // it cannot report them.
    if (m_window == nullptr || SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0) {
        left = top = right = bottom = 0;
    }
}

void Window::setClientRect(int x, int y, int width, int height) {
    if (m_window == nullptr) return;
    // The size is set before the position.
    SDL_SetWindowSize(m_window, width, height);
    SDL_SetWindowPosition(m_window, x, y);
}

bool Window::setFullScreen(bool fullScreen) {
    if (m_window == nullptr) return false;
    // Uses desktop full screen, then checks it took effect and goes back to windowed if it did
    // not.
    SDL_SetWindowFullscreen(m_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    m_fullScreen = fullScreen;
    if (fullScreen && !fullScreenGranted()) {
        SDL_SetWindowFullscreen(m_window, 0);
        m_fullScreen = false;
        return false;
    }
    return true;
}

bool Window::fullScreenGranted() const {
    if (m_window == nullptr || !m_fullScreen) return false;
    SDL_Rect display{};
    // When the display bounds are unknown, full screen is taken as granted.
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(m_window), 0), &display) != 0) return true;
    // A window manager may take a moment to lay the window over the display.
    for (int waited = 0;; waited += 10) {
        int width = 0, height = 0;
        if (!realSize(m_window, width, height)) return true;  // the system tells nothing: as asked
        if (width == display.w && height == display.h) return true;
        if (waited >= 250) return false;
        SDL_Delay(10);
    }
}

void Window::setPictureSize(int width, int height) {
    m_pictureWidth = width;
    m_pictureHeight = height;
}

// Only full screen fits the picture with borders; a windowed picture fills the whole client.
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

// Returns 0 when there is no window.
uint32_t Window::id() const {
    return m_window ? SDL_GetWindowID(m_window) : 0;
}

}  // namespace platform

namespace platform {

// Gives the usable bounds of display 0, starting video if needed. On failure it returns false and
// leaves the outputs untouched.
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
