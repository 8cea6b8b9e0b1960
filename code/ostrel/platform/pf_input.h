#pragma once

#include <cstdint>

namespace platform {

class SdlEventSource;
class Window;

// A key press or a character the system's text input typed, in the order they came: a press
// carries its key and the first character it typed (0 when it typed none); a further character
// carries the key of the press before it (0 when unknown). Every press of a key is one entry, also
// when the key went down several times between two reads.
struct TypedChar {
    uint8_t key = 0;  // DirectInput scan code
    char16_t character = 0;
    bool press = false;  // a key press (else a further character)
};

// What the keyboard and the mouse did since the last read.
struct InputSnapshot {
    static constexpr int MAX_TYPED = 64;
    // By DirectInput scan code, high bit = down. A key or button changes at most once per read: a
    // press released before the read reads down once and up at the next read, so no press or
    // release is lost however short it was.
    uint8_t keys[256] = {};
    uint8_t buttons[3] = {};   // left, right, middle; high bit = down
    int32_t dx = 0;            // movement since the last read
    int32_t dy = 0;
    int32_t wheel = 0;         // 120 per notch, positive away from the user
    // Key presses and UTF-16 characters since the last read, in order (the rest of a longer burst
    // is dropped).
    TypedChar typed[MAX_TYPED] = {};
    int32_t typedCount = 0;
};

// System cursor ids, numbered as the engine has always numbered them.
enum : int {
    CURSOR_ARROW = 32512,
    CURSOR_IBEAM = 32513,
    CURSOR_WAIT = 32514,
    CURSOR_CROSS = 32515,
    CURSOR_UPARROW = 32516,
    CURSOR_SIZENWSE = 32642,
    CURSOR_SIZENESW = 32643,
    CURSOR_SIZEWE = 32644,
    CURSOR_SIZENS = 32645,
    CURSOR_SIZEALL = 32646,
    CURSOR_NO = 32648,
    CURSOR_HAND = 32649,
    CURSOR_APPSTARTING = 32650,
};

// The keyboard and mouse as the input server sees them. The game reads the SDL one; tests give a
// scripted one.
class InputSource {
public:
    virtual ~InputSource() = default;

    // Null on success, else why the device cannot be used.
    virtual const char* openKeyboard() = 0;
    virtual const char* openMouse() = 0;

    // Fills the snapshot and starts the next period of movement.
    virtual void read(InputSnapshot& out) = 0;
    // The cursor in client coordinates (it may lie outside the client).
    virtual void cursor(int& x, int& y) = 0;
    virtual void clientSize(int& width, int& height) = 0;
    // Where the back buffer's picture lies in the client area.
    virtual void pictureRect(int& x, int& y, int& width, int& height) = 0;
    // Moves the system cursor to a client point.
    virtual void warp(int x, int y) = 0;

    // The system cursor over the window: shown with the given id, or hidden.
    virtual void showCursor(bool show, int id) = 0;
    // Whether the snapshots carry the characters of the system's text input.
    virtual bool hasTextInput() const { return false; }
};

// Keys, buttons, motion and wheel from the SDL events the pump reads; cursor and warps on the window.
// Builds nothing on the heap once constructed.
class SdlInputSource : public InputSource {
public:
    // Both may be null: there is then no device to read.
    SdlInputSource(SdlEventSource* events, Window* window);
    ~SdlInputSource() override;
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

    const char* openKeyboard() override;
    const char* openMouse() override;
    void read(InputSnapshot& out) override;
    void cursor(int& x, int& y) override;
    void clientSize(int& width, int& height) override;
    void pictureRect(int& x, int& y, int& width, int& height) override;
    void warp(int x, int y) override;
    void showCursor(bool show, int id) override;
    bool hasTextInput() const override { return m_events != nullptr; }

    // One SDL event (an SDL_Event); the pump's hook calls it for every event.
    void handleEvent(const void* sdlEvent);

    // Tests: whether the system cursor was last shown or hidden, and with which id.
    bool cursorShown() const { return m_cursorShown; }
    int cursorId() const { return m_cursorId; }

private:
    static void hook(const void* sdlEvent, void* user);
    void* systemCursor(int id);
    static void change(uint8_t& actual, uint8_t& queued, bool down);
    static void release(uint8_t& shown, uint8_t& actual, uint8_t& queued);

    SdlEventSource* m_events;
    Window* m_window;
    InputSnapshot m_pending;  // keys and buttons as the next read shows them
    // The real state of each key and button, and how many changes wait to be shown, one per read.
    uint8_t m_keyDown[256] = {};
    uint8_t m_keyQueued[256] = {};
    uint8_t m_buttonDown[3] = {};
    uint8_t m_buttonQueued[3] = {};
    int m_pressEntry = -1;  // the typed entry of the last key press, while its character may follow
    // The client point of the last warp, whose motion is no movement of the pointer.
    bool m_warpPending = false;
    int m_warpReads = 0;
    int m_warpX = 0;
    int m_warpY = 0;
    double m_wheel = 0.0;  // 120 per notch, fraction kept
    int m_x = 0;
    int m_y = 0;
    bool m_left = false;  // the pointer left the window
    int m_lastKey = 0;            // the scan code of the last key press that was no repeat
    bool m_lastKeyRepeat = false;  // the last key press was the system's repeat
    bool m_cursorShown = true;
    int m_cursorId = CURSOR_ARROW;
    void* m_cursors[16] = {};
};

// The DirectInput scan code of an SDL scancode, or -1 when the key has none.
int dikFromScancode(int sdlScancode);

// Milliseconds within which a second click makes a double click.
uint32_t doubleClickTimeMs();

// The lock keys' toggle states.
bool capsLockOn();
bool numLockOn();
bool scrollLockOn();

}  // namespace platform
