#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/pf_input.h"
#include "util/a_timer.h"

class aAnim;

// Input states of keys and mouse buttons.
enum : int {
    A_INPUT_UP = 0,
    A_INPUT_RELEASED = 1,  // released this frame
    A_INPUT_PRESSED = 2,   // pressed this frame
    A_INPUT_HELD = 3,
};

// Input log modes.
enum : int {
    A_INPUT_LOG_OFF = 0,
    A_INPUT_LOG_RECORD = 1,
    A_INPUT_LOG_REPLAY = 2,
};

// Reads the keyboard and the mouse once per frame and turns them into edge-aware states: every key
// (by DirectInput scan code, 0..255) and the three mouse buttons (state indices 292..294: left,
// right, middle) are 0 up, 1 released this frame, 2 pressed this frame or 3 held. It also gives
// the cursor in back-buffer pixels, the wheel, double clicks, manages the mouse cursor, and can
// record the input of a session and play it back.
class aInputServer {
public:
    static constexpr int KEY_COUNT = 256;
    static constexpr int BUTTON_BASE = 292;
    static constexpr int BUTTON_COUNT = 3;
    static constexpr int STATE_COUNT = BUTTON_BASE + BUTTON_COUNT;

    using ReplayEndCallback = void (*)();

    // Reads the SDL keyboard and mouse of the application's window.
    aInputServer();
    // Reads the given source (not owned; it must outlive the server).
    explicit aInputServer(platform::InputSource& source);
    virtual ~aInputServer();
    aInputServer(const aInputServer&) = delete;
    aInputServer& operator=(const aInputServer&) = delete;

    // Once per frame.
    virtual void update();

    // State of a key (0..255) or a button (292..294); 0 for any other index.
    int getState(int index) const { return index >= 0 && index < STATE_COUNT ? m_states[index] : 0; }
    int getKeyState(int scanCode) const { return scanCode >= 0 && scanCode < KEY_COUNT ? m_states[scanCode] : 0; }
    int getButtonState(int n) const { return n >= 0 && n < BUTTON_COUNT ? m_states[BUTTON_BASE + n] : 0; }
    // Pressed this frame or held.
    bool isMouseButtonDown(int n) const;
    // Any button pressed this frame.
    bool isMouseClicked() const;
    // Any key pressed this frame.
    bool isKeyPressed() const;
    // True in the one update in which the button's double click completes.
    bool isDoubleClicked(int n) const { return n >= 0 && n < BUTTON_COUNT && m_clicks[n].doubleClicked; }

    // The cursor in back-buffer pixels.
    void getMousePos(int& x, int& y) const {
        x = m_x;
        y = m_y;
    }
    // Moves the cursor there; it reads back as that point until the pointer really moves.
    void setMousePos(int x, int y);
    // The mouse's movement in the last update (device counts, before any clamping to the window).
    void getMouseMove(int& dx, int& dy) const {
        dx = m_raw.dx;
        dy = m_raw.dy;
    }
    // Wheel movement of the last update, 120 per notch, positive away from the user.
    int getWheel() const { return m_raw.wheel; }

    // How many updates have run: a reader that skipped some sees it.
    uint32_t getUpdateCount() const { return m_updates; }

    // Whether characters come from the system's text input (a live window; not in a replay).
    bool hasTextInput() const;
    // The characters the text input typed this frame, each with the key that typed it.
    int getTypedCount() const { return m_raw.typedCount; }
    const platform::TypedChar* getTyped() const { return m_raw.typed; }

    // The three button states to 0 and every click sequence cancelled.
    void resetMouseButtons();
    // Non-exclusive: the system cursor rules and the engine cursor is drawn; exclusive: neither
    // shows, the position keeps tracking. Clear zeroes the buttons.
    void initMouse(bool nonExclusive, bool clear);
    bool isNonExclusive() const { return m_nonExclusive; }
    bool hasMouse() const { return m_hasMouse; }
    bool hasKeyboard() const { return m_hasKeyboard; }

    // The engine-drawn cursor (null: the system cursor) and its hot spot.
    void setCursorImage(aAnim* anim, int hotX, int hotY);
    void setSystemCursor(int id);
    aAnim* getCursorImage() const { return m_lastAnim; }
    int getHotSpotX() const { return m_hotX; }
    int getHotSpotY() const { return m_hotY; }
    int getSystemCursor() const { return m_systemCursor; }
    // The window's cursor rule: shows the system cursor or hides it.
    void showSystemCursor(bool show);
    // Whether the cursor lies inside the window's client area.
    bool isCursorInClient() const;

    // Input log.
    int getLogMode() const { return m_logMode; }
    void setLogMode(int mode);
    // Copies a recording for replay and rewinds it.
    bool setLog(const void* data, std::size_t size);
    // Reads a recording from a file (real path) for replay.
    bool loadLog(const char* path);
    const uint8_t* getLogData() const { return m_log.get(); }
    std::size_t getLogSize() const { return m_logSize; }
    void setReplayEndCallback(ReplayEndCallback callback) { m_replayEnd = callback; }
    // Writes the recording into the program's folder as <suffix><nnn>.input; record mode only.
    bool saveLog(const char* suffix);
    void logWrite(const void* bytes, std::size_t count);
    // False, with the bytes zeroed, when fewer than count bytes are left.
    bool logRead(void* bytes, std::size_t count);

    // Size the cursor is scaled to when there is no graphics server (0, 0: the picture's size).
    void setBackBufferSize(int width, int height) {
        m_bbWidth = width;
        m_bbHeight = height;
    }

    // Next to the input server: the system double-click time and the lock keys.
    static uint32_t getDoubleClickTime();
    static bool isCapsLockOn();
    static bool isNumLockOn();
    static bool isScrollLockOn();

protected:
    int32_t m_states[STATE_COUNT] = {};

private:
    struct ClickSequence {
        bool doubleClicked = false;
        bool waiting = false;  // for the second press
        int32_t elapsed = -1;  // ms; -1: no sequence runs
        int32_t x = 0;
        int32_t y = 0;
    };

    void construct();
    bool isActive() const;
    void backBufferSize(int& width, int& height) const;
    void sendSetCursor();
    void readKeyboardAndMouse();
    bool readLogRecord();
    void writeLogRecordInput();
    void logWriteInt(int32_t value);
    bool logReadInt(int32_t& value);
    void endReplay();
    void updateClicks(uint32_t ms);
    void updateCursor();
    static int nextState(int state, bool down);

    std::unique_ptr<platform::InputSource> m_ownSource;
    platform::InputSource* m_source = nullptr;
    bool m_hasKeyboard = false;
    bool m_hasMouse = false;

    ClickSequence m_clicks[BUTTON_COUNT];
    platform::InputSnapshot m_raw;  // this frame's device state
    uint8_t m_loggedKeys[KEY_COUNT] = {};
    uint8_t m_loggedButtons[BUTTON_COUNT] = {};
    bool m_nonExclusive = true;
    int16_t m_hotX = 0;
    int16_t m_hotY = 0;
    aAnim* m_lastAnim = nullptr;
    int m_systemCursor = platform::CURSOR_ARROW;
    bool m_cursorWasInClient = false;

    int m_logMode = A_INPUT_LOG_OFF;
    int32_t m_x = 0;
    int32_t m_y = 0;
    // The client point setMousePos warped to, while the pointer stays there.
    bool m_pinned = false;
    int m_pinX = 0;
    int m_pinY = 0;
    uint32_t m_updates = 0;
    int32_t m_replayX = 0;  // the cursor of the record just read
    int32_t m_replayY = 0;
    ReplayEndCallback m_replayEnd = nullptr;
    std::unique_ptr<uint8_t[]> m_log;
    std::size_t m_logCapacity = 0;
    std::size_t m_logSize = 0;
    std::size_t m_logPos = 0;

    int m_bbWidth = 0;
    int m_bbHeight = 0;
    aTimer m_timer{true};
};
