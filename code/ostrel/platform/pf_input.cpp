/*
 * Turns SDL events into per-frame input snapshots for the GUI: key positions become dik numbers
 * through a scan-code table, and mouse buttons, motion, wheel and typed characters are gathered as
 * well. SdlInputSource gets events through a raw hook on the event source, and handleEvent gathers
 * them into m_pending and per-key and per-button counts of queued changes. read then shows at most
 * one change per key or button, copies m_pending out and clears the per-frame parts, so it is
 * meant to be called once per frame. The class also tracks the pointer across warps and window
 * exits and caches system cursors by kind, and free functions report lock keys and the
 * double-click time.
 */
#include "platform/pf_input.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/pf_clipboard.h"
#include "platform/pf_events.h"
#include "platform/pf_window.h"

namespace platform {
namespace {

// One pair of the key table; a uint8_t holds every dik value used, the largest being 221.
struct KeyEntry {
    SDL_Scancode scancode;
    uint8_t dik;
};

// Key positions, not characters: both numberings name the place of a key on the keyboard, so the
// table holds for every layout.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},  // the ISO key beside left Shift
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100},
    {SDL_SCANCODE_F14, 101},
    {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
};

// Dense lookup indexed by SDL scan code, with -1 for every code that has no entry; int16_t holds
// both -1 and values up to 221. If a scan code were listed twice, the later entry would win.
struct KeyTable {
    int16_t dik[SDL_NUM_SCANCODES];
    KeyTable() {
        for (int16_t& d : dik) d = -1;
        for (const KeyEntry& k : kKeys) dik[k.scancode] = k.dik;
    }
};

// Built on the first call as a function-local static, which C++ initialises once even if several
// threads call it.
const KeyTable& keyTable() {
    static const KeyTable table;
    return table;
}

// Any id that is not listed falls to the arrow, so systemCursor caches all such ids in the arrow's
// slot.
SDL_SystemCursor sdlCursorFor(int id) {
    switch (id) {
        case CURSOR_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
        case CURSOR_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
        case CURSOR_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case CURSOR_APPSTARTING: return SDL_SYSTEM_CURSOR_WAITARROW;
        case CURSOR_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case CURSOR_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
        case CURSOR_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
        case CURSOR_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
        case CURSOR_SIZEALL: return SDL_SYSTEM_CURSOR_SIZEALL;
        case CURSOR_NO: return SDL_SYSTEM_CURSOR_NO;
        case CURSOR_HAND: return SDL_SYSTEM_CURSOR_HAND;
        default: return SDL_SYSTEM_CURSOR_ARROW;  // the arrow, and any id we do not know
    }
}

// Whether the video driver reports the pointer outside our window.
bool globalMouseKnown() {
    // Null when video is not initialised. Only these three driver names count as able to report
    // the pointer outside the window; any other driver gives false.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr &&
           (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "windows") == 0 ||
            std::strcmp(driver, "cocoa") == 0);
}

// SDL_WasInit returns the mask of the asked-for subsystems that are initialised, so non-zero means
// video is up.
bool videoReady() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// SDL's last error text, or the fallback when SDL has none or it is empty.
const char* errorText(const char* fallback) {
    const char* e = SDL_GetError();
    return e != nullptr && e[0] != '\0' ? e : fallback;
}

}  // namespace

// systemCursor indexes m_cursors by SDL_SystemCursor, so every SDL cursor kind must fit within the
// 16 the message speaks of.
static_assert(SDL_NUM_SYSTEM_CURSORS <= 16, "cursor cache too small");

// For example SDL_SCANCODE_A gives 30; codes outside the table's range, or with no entry such as
// F16, give -1.
int dikFromScancode(int sdlScancode) {
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) {
        return -1;
    }
    return keyTable().dik[sdlScancode];
}

uint32_t doubleClickTimeMs() {
    // The hint is read as decimal milliseconds and is taken only when it lies between 1 and 59999.
    // Trailing text is allowed, so "300ms" gives 300, while "0", "abc" or no hint give 500.
    const char* hint = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME);
    if (hint != nullptr) {
        char* end = nullptr;
        const long ms = std::strtol(hint, &end, 10);
        if (end != hint && ms > 0 && ms < 60000) {
            return static_cast<uint32_t>(ms);
        }
    }
    return 500;
}

// Read from SDL's modifier state, which follows the key events SDL has already processed.
bool capsLockOn() {
    return (SDL_GetModState() & KMOD_CAPS) != 0;
}

bool numLockOn() {
    return (SDL_GetModState() & KMOD_NUM) != 0;
}

bool scrollLockOn() {
    return (SDL_GetModState() & KMOD_SCROLL) != 0;
}

// The hook is only added when there is an event source, and text input is only started when video
// is already initialised.
SdlInputSource::SdlInputSource(SdlEventSource* events, Window* window) : m_events(events), m_window(window) {
    keyTable();  // built now, not inside a frame
    if (m_events != nullptr) {
        m_events->addRawHook(&SdlInputSource::hook, this);
        // Typed characters come from the system's text input, which follows the keyboard layout.
        if (videoReady()) SDL_StartTextInput();
    }
}

// Restores a hidden cursor and frees the cached cursors only while video is still initialised.
SdlInputSource::~SdlInputSource() {
    if (m_events != nullptr) {
        m_events->removeRawHook(&SdlInputSource::hook, this);
    }
    // Quitting the video subsystem frees every cursor itself.
    if (videoReady()) {
        if (!m_cursorShown) SDL_ShowCursor(SDL_ENABLE);
        for (void* c : m_cursors) {
            if (c != nullptr) SDL_FreeCursor(static_cast<SDL_Cursor*>(c));
        }
    }
}

// Null means ready; otherwise the text gives the first missing requirement, checked in this order.
const char* SdlInputSource::openKeyboard() {
    if (m_events == nullptr) return "no event queue";
    if (!videoReady()) return errorText("no video");
    if (m_window == nullptr || !m_window->isOpen()) return "no window";
    return nullptr;
}

// The mouse has exactly the keyboard's requirements.
const char* SdlInputSource::openMouse() {
    return openKeyboard();
}

// Static trampoline for the hook; user is the this pointer that the constructor passed to
// addRawHook.
void SdlInputSource::hook(const void* sdlEvent, void* user) {
    static_cast<SdlInputSource*>(user)->handleEvent(sdlEvent);
}

void SdlInputSource::handleEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Read as a plain number: a value beyond the enumeration must not be trusted.
            int scancode = 0;
            static_assert(sizeof scancode == sizeof e.key.keysym.scancode);
            std::memcpy(&scancode, &e.key.keysym.scancode, sizeof scancode);
            // An unmapped key changes no key state, but it still updates the repeat flag and the
            // last key below.
            const int dik = dikFromScancode(scancode);
            if (dik >= 0) {
                change(m_keyDown[dik], m_keyQueued[dik], e.type == SDL_KEYDOWN);
            }
            if (e.type == SDL_KEYDOWN) {
                // The GUI repeats keys itself: the system's repeats and their text are dropped.
                m_lastKeyRepeat = e.key.repeat != 0;
                if (!m_lastKeyRepeat) {
                    // Text typed from an unmapped key is therefore tagged with key 0.
                    m_lastKey = dik >= 0 ? dik : 0;
                    m_pressEntry = -1;
                    // The press entry starts with character 0, and the next SDL_TEXTINPUT fills it
                    // in. When the typed buffer is full, no entry is made and m_pressEntry stays
                    // -1.
                    if (dik >= 0 && m_pending.typedCount < InputSnapshot::MAX_TYPED) {
                        m_pressEntry = m_pending.typedCount;
                        m_pending.typed[m_pending.typedCount++] = TypedChar{static_cast<uint8_t>(dik), 0, true};
                    }
                }
            } else {
                // A release ends the pairing, so text arriving after it becomes separate entries
                // that are not presses.
                m_lastKeyRepeat = false;
                m_pressEntry = -1;
            }
            break;
        }
        case SDL_TEXTINPUT: {
            // Text that belongs to a system repeat is dropped along with the repeat.
            if (m_lastKeyRepeat) break;
            char16_t units[SDL_TEXTINPUTEVENT_TEXT_SIZE];
            // strnlen stops at the end of the fixed buffer even without a terminator. A character
            // outside the BMP becomes two UTF-16 units: the first joins the press, the second
            // becomes its own entry with press false.
            const std::size_t n = utf8ToUtf16(std::string_view(e.text.text, strnlen(e.text.text, sizeof e.text.text)),
                                              units, SDL_TEXTINPUTEVENT_TEXT_SIZE);
            for (std::size_t i = 0; i < n; ++i) {
                if (m_pressEntry >= 0) {
                    // The first character of a press goes with the press.
                    m_pending.typed[m_pressEntry].character = units[i];
                    m_pressEntry = -1;
                    continue;
                }
                // Text beyond MAX_TYPED in one frame is dropped.
                if (m_pending.typedCount >= InputSnapshot::MAX_TYPED) break;
                TypedChar& t = m_pending.typed[m_pending.typedCount++];
                t.key = static_cast<uint8_t>(m_lastKey);
                t.character = units[i];
                t.press = false;
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL numbers the middle button 2 and the right one 3.
            int b = -1;
            // The GUI's order is left 0, right 1, middle 2; any other button only updates the
            // pointer position.
            if (e.button.button == SDL_BUTTON_LEFT) b = 0;
            else if (e.button.button == SDL_BUTTON_RIGHT) b = 1;
            else if (e.button.button == SDL_BUTTON_MIDDLE) b = 2;
            if (b >= 0) {
                change(m_buttonDown[b], m_buttonQueued[b], e.type == SDL_MOUSEBUTTONDOWN);
            }
            m_x = e.button.x;
            m_y = e.button.y;
            break;
        }
        case SDL_MOUSEMOTION:
            // While a warp is pending, motion that lands on the warp target is not counted. The
            // first motion anywhere else ends the pending state.
            if (m_warpPending && e.motion.x == m_warpX && e.motion.y == m_warpY) {
                // The warp's own motion (the system may report it more than once): the pointer was
                // moved, not the mouse.
            } else {
                m_warpPending = false;
                m_pending.dx += e.motion.xrel;
                m_pending.dy += e.motion.yrel;
            }
            m_x = e.motion.x;
            m_y = e.motion.y;
            break;
        case SDL_MOUSEWHEEL: {
            // preciseY can be fractional and is scaled to 120 per notch, so a quarter notch adds
            // 30.
            double notches = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            m_wheel += notches * 120.0;
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Losing focus releases everything, so the next read shows one release for
                    // each key or button still shown down. Motion and wheel gathered so far are
                    // dropped.
                    for (int k = 0; k < 256; ++k) release(m_pending.keys[k], m_keyDown[k], m_keyQueued[k]);
                    for (int b = 0; b < 3; ++b) release(m_pending.buttons[b], m_buttonDown[b], m_buttonQueued[b]);
                    m_pending.dx = m_pending.dy = 0;
                    m_wheel = 0.0;
                    break;
                case SDL_WINDOWEVENT_ENTER:
                    m_left = false;
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    m_left = true;
                    // On drivers that report the pointer globally, cursor() keeps following it
                    // outside the window instead.
                    if (!globalMouseKnown()) {
                        // No way to follow it outside: read as outside until it moves again.
                        m_x = -1;
                        m_y = -1;
                    }
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void SdlInputSource::change(uint8_t& actual, uint8_t& queued, bool down) {
    // Down is stored as 0x80 and up as 0.
    const uint8_t level = down ? 0x80 : 0;
    if (level == actual) return;  // the system's repeat, or a release never pressed here
    actual = level;
    // Changes alternate, so the count alone says where they lead. Each read shows one, so a burst
    // is shown over the frames that follow; only a burst of more than 16 clicks or presses before
    // they could be shown drops whole press-and-release pairs, which keeps the lag bounded.
    constexpr uint8_t kMostQueued = 32;
    // At 32 queued changes a new one gives 31 instead of 33. Both are odd, so the final state is
    // still right, and one press-and-release pair is lost.
    queued = queued < kMostQueued ? static_cast<uint8_t>(queued + 1) : static_cast<uint8_t>(queued - 1);
}

// Only a key shown as down gets one queued change, which shows its release. Setting actual to up
// makes change() ignore the release event that may come later.
void SdlInputSource::release(uint8_t& shown, uint8_t& actual, uint8_t& queued) {
    actual = 0;
    queued = shown != 0 ? 1 : 0;
}

// Copies the snapshot out after showing at most one change per key and button, then clears typed
// characters, whole wheel steps and motion for the next frame.
void SdlInputSource::read(InputSnapshot& out) {
    // One change of each key and button per read, so that a press shows before its release.
    for (int k = 0; k < 256; ++k) {
        if (m_keyQueued[k] != 0) {
            m_pending.keys[k] ^= 0x80;
            --m_keyQueued[k];
        }
    }
    for (int b = 0; b < 3; ++b) {
        if (m_buttonQueued[b] != 0) {
            m_pending.buttons[b] ^= 0x80;
            --m_buttonQueued[b];
        }
    }
    // The pending warp is dropped at the third read without its motion.
    if (m_warpPending && ++m_warpReads > 2) m_warpPending = false;  // its motion never came
    out = m_pending;
    m_pending.typedCount = 0;
    m_pressEntry = -1;
    // For example 29.7 gives 29 and keeps 0.7; -29.7 gives -29 and keeps -0.7.
    const int32_t whole = static_cast<int32_t>(m_wheel);  // toward zero; the fraction waits
    m_wheel -= whole;
    out.wheel = whole;
    m_pending.dx = 0;
    m_pending.dy = 0;
}

// Outside the window, on drivers that report it, the position is the global pointer minus the
// window position, so it may be negative or beyond the window size. Otherwise it is the last known
// position, which is -1,-1 after a leave those drivers cannot follow.
void SdlInputSource::cursor(int& x, int& y) {
    if (m_left && m_window != nullptr && m_window->isOpen() && globalMouseKnown()) {
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(m_window->sdlWindow(), &wx, &wy);
        m_x = gx - wx;
        m_y = gy - wy;
    }
    x = m_x;
    y = m_y;
}

// 0 x 0 when there is no window.
void SdlInputSource::clientSize(int& width, int& height) {
    width = 0;
    height = 0;
    if (m_window != nullptr) m_window->clientSize(width, height);
}

// All four are zero when there is no window.
void SdlInputSource::pictureRect(int& x, int& y, int& width, int& height) {
    x = y = width = height = 0;
    if (m_window != nullptr) m_window->pictureRect(x, y, width, height);
}

// The target is recorded so that handleEvent can skip the warp's own motion, and the position is
// updated at once, before that motion arrives.
void SdlInputSource::warp(int x, int y) {
    if (m_window == nullptr || !m_window->isOpen()) return;
    m_warpPending = true;
    m_warpReads = 0;
    m_warpX = x;
    m_warpY = y;
    SDL_WarpMouseInWindow(m_window->sdlWindow(), x, y);
    m_x = x;
    m_y = y;
    m_left = false;
}

// Created on first use for each kind. If SDL fails, the slot stays null, null is returned, and
// creation is tried again on the next call.
void* SdlInputSource::systemCursor(int id) {
    const SDL_SystemCursor which = sdlCursorFor(id);
    if (m_cursors[which] == nullptr) {
        m_cursors[which] = SDL_CreateSystemCursor(which);
    }
    return m_cursors[which];
}

// The requested state is stored even when video is down. If the cursor cannot be created, the
// current cursor is shown unchanged.
void SdlInputSource::showCursor(bool show, int id) {
    m_cursorShown = show;
    m_cursorId = id;
    if (!videoReady()) return;
    if (show) {
        if (void* c = systemCursor(id)) SDL_SetCursor(static_cast<SDL_Cursor*>(c));
        SDL_ShowCursor(SDL_ENABLE);
    } else {
        SDL_ShowCursor(SDL_DISABLE);
    }
}

}  // namespace platform
