/*
 * Turns the keyboard and mouse snapshot read each frame from a platform::InputSource into per-key
 * and per-button states (up, pressed, held, released), double clicks, and a pointer position in
 * back-buffer pixels. It also keeps the cursor look in step with the application, through
 * WM_SETCURSOR or the system cursor. update() is the per-frame entry: it reads the device, takes
 * raw input from the device or from a replayed log, and writes that input to the log when
 * recording. It then advances the states, the clicks and the position, in that order. The log is a
 * growable byte buffer of records that can be loaded from a file, replayed, and saved under the
 * first free numbered name.
 */
#include "a_input_server.h"

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "a_application.h"
#include "gfx/a_anim.h"
#include "gfx/a_graphserver.h"
#include "platform/pf_events.h"
#include "util/a_file_server.h"
#include "util/a_log.h"
#include "util/a_payload.h"

namespace {

// Ends the key changes of a log record; readLogRecord tests for it before rejecting codes outside
// 0..KEY_COUNT-1.
constexpr int32_t kKeyListEnd = 256;
// Ends the button changes of a record, tested the same way before the button range check.
constexpr int32_t kButtonListEnd = 3;
// Size of the first log buffer; logWrite doubles the capacity from here.
constexpr std::size_t kLogFirstCapacity = 64 * 1024;

// Rounds toward minus infinity, so that a point left of or above the picture stays outside.
int32_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // Example: for floorDiv(-1, 2), C++ division gives 0 with remainder -1, and the signs differ,
    // so the result is -1; floorDiv(3, 2) stays 1.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<int32_t>(q);
}

// The application owns the engine-drawn cursor animation.
void deleteCursorAnim() {
    if (g_application != nullptr && g_application->getCursorAnim() != nullptr) {
        delete g_application->getCursorAnim();
        g_application->setCursorAnim(nullptr);
    }
}

bool fileExists(const std::string& path) {
    // A file counts as present when it opens for reading.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

}  // namespace

aInputServer::aInputServer() {
    // Without an application the source gets null events and a null window; the dynamic_cast also
    // gives null when the event source is not an SDL one.
    platform::SdlEventSource* events = nullptr;
    platform::Window* window = nullptr;
    if (g_application != nullptr) {
        events = dynamic_cast<platform::SdlEventSource*>(&g_application->getEventSource());
        window = &g_application->getWindow();
    }
    m_ownSource = std::make_unique<platform::SdlInputSource>(events, window);
    m_source = m_ownSource.get();
    construct();
}

// The given source is not owned; it must outlive the server, which keeps only a pointer to it.
aInputServer::aInputServer(platform::InputSource& source) : m_source(&source) {
    construct();
}

void aInputServer::construct() {
    // Registering first lets sendSetCursor below go through the application's WM_SETCURSOR
    // handling.
    if (g_application == nullptr) {
        log_puts("aInputServer. aApplication object not created!");
    } else {
        g_application->setInputServer(this);
    }
    // openKeyboard and openMouse return an error text or null. A failed device leaves its flag
    // false, and update then feeds zeros for that device.
    if (const char* error = m_source->openKeyboard()) {
        log_printf("aInputServer. Keyboard CreateDevice failed (%s)", error);
    } else {
        m_hasKeyboard = true;
    }
    if (const char* error = m_source->openMouse()) {
        log_printf("aInputServer. Mouse CreateDevice failed (%s)", error);
    } else {
        m_hasMouse = true;
    }
    initMouse(true, true);
    // The arrow, keeping the stored id.
    deleteCursorAnim();
    m_lastAnim = nullptr;
    sendSetCursor();
    m_hotX = 0;
    m_hotY = 0;
    m_timer.Reset();
}

aInputServer::~aInputServer() {
    // Only the registered server unregisters and frees the cursor animation, so destroying any
    // other server leaves the application's cursor alone.
    if (g_application != nullptr && g_application->getInputServer() == this) {
        g_application->setInputServer(nullptr);
        deleteCursorAnim();
    }
    // A recording still running is saved with the suffix "error" rather than lost.
    if (m_logMode == A_INPUT_LOG_RECORD) {
        log_puts("~aInputServer. Input log not saved. A error occured???");
        saveLog("error");
    }
}

bool aInputServer::isActive() const {
    return g_application == nullptr || g_application->isActive();
}

// The size comes from the graph server; failing that, from m_bbWidth and m_bbHeight when both are
// positive; failing that, from the source's picture rectangle.
void aInputServer::backBufferSize(int& width, int& height) const {
    if (g_application != nullptr && g_application->getGraphServer() != nullptr) {
        width = g_application->getGraphServer()->getWidth();
        height = g_application->getGraphServer()->getHeight();
        return;
    }
    if (m_bbWidth > 0 && m_bbHeight > 0) {
        width = m_bbWidth;
        height = m_bbHeight;
        return;
    }
    int x = 0, y = 0;
    m_source->pictureRect(x, y, width, height);
}

bool aInputServer::hasTextInput() const {
    // False during replay, because typed text is not logged and replayed frames carry none.
    return m_source != nullptr && m_source->hasTextInput() && m_logMode != A_INPUT_LOG_REPLAY;
}

bool aInputServer::isMouseButtonDown(int n) const {
    const int s = getButtonState(n);
    return s == A_INPUT_PRESSED || s == A_INPUT_HELD;
}

bool aInputServer::isMouseClicked() const {
    for (int n = 0; n < BUTTON_COUNT; ++n) {
        if (m_states[BUTTON_BASE + n] == A_INPUT_PRESSED) return true;
    }
    return false;
}

bool aInputServer::isKeyPressed() const {
    for (int k = 0; k < KEY_COUNT; ++k) {
        if (m_states[k] == A_INPUT_PRESSED) return true;
    }
    return false;
}

// Down and already down gives HELD; newly down gives PRESSED; up after down gives RELEASED;
// otherwise UP. PRESSED and RELEASED therefore last one update each.
int aInputServer::nextState(int state, bool down) {
    const bool wasDown = state == A_INPUT_PRESSED || state == A_INPUT_HELD;
    if (down) return wasDown ? A_INPUT_HELD : A_INPUT_PRESSED;
    return wasDown ? A_INPUT_RELEASED : A_INPUT_UP;
}

void aInputServer::update() {
    // Milliseconds since the last update, used for the double-click timing.
    const uint32_t ms = m_timer.GetElapsedMs();
    m_timer.Reset();
    ++m_updates;
    const bool active = isActive();

    // The device is drained every frame, so nothing piles up while it is not used.
    platform::InputSnapshot device;
    m_source->read(device);

    bool haveReplayPos = false;
    int32_t replayX = 0, replayY = 0;
    // Typed characters count only in the frame they arrive in.
    m_raw.typedCount = 0;
    if (m_logMode == A_INPUT_LOG_REPLAY) {
        // Motion is zeroed first, so a record that cannot be read leaves no motion; keys and
        // buttons keep their last values.
        m_raw.dx = m_raw.dy = m_raw.wheel = 0;
        if (readLogRecord()) {
            haveReplayPos = true;
            replayX = m_replayX;
            replayY = m_replayY;
        }
    } else {
        if (active) {
            if (m_hasKeyboard) {
                std::memcpy(m_raw.keys, device.keys, sizeof m_raw.keys);
                m_raw.typedCount = std::min<int32_t>(std::max<int32_t>(device.typedCount, 0),
                                                     platform::InputSnapshot::MAX_TYPED);
                std::copy(device.typed, device.typed + m_raw.typedCount, m_raw.typed);
            } else {
                std::memset(m_raw.keys, 0, sizeof m_raw.keys);
            }
            if (m_hasMouse) {
                std::memcpy(m_raw.buttons, device.buttons, sizeof m_raw.buttons);
                m_raw.dx = device.dx;
                m_raw.dy = device.dy;
                m_raw.wheel = device.wheel;
            } else {
                std::memset(m_raw.buttons, 0, sizeof m_raw.buttons);
                m_raw.dx = m_raw.dy = m_raw.wheel = 0;
            }
        } else {
            // While inactive, motion is dropped but keys and buttons keep their last raw values,
            // and the states below are not advanced.
            m_raw.dx = m_raw.dy = m_raw.wheel = 0;
        }
        // Only the raw input is written here; the position follows after the cursor update, in the
        // order readLogRecord reads it.
        if (m_logMode == A_INPUT_LOG_RECORD) {
            writeLogRecordInput();
        }
    }

    if (active) {
        for (int k = 0; k < KEY_COUNT; ++k) {
            // Bit 0x80 of a raw byte means the key or button is down.
            m_states[k] = nextState(m_states[k], (m_raw.keys[k] & 0x80) != 0);
        }
        int width = 0, height = 0;
        backBufferSize(width, height);
        // This is the position from the last update; the pointer is moved further below.
        const bool outside = m_x < 0 || m_y < 0 || m_x >= width || m_y >= height;
        for (int n = 0; n < BUTTON_COUNT; ++n) {
            const bool down = (m_raw.buttons[n] & 0x80) != 0;
            // A press off the picture is no click; a button already down keeps its state there.
            if (down && outside) continue;
            m_states[BUTTON_BASE + n] = nextState(m_states[BUTTON_BASE + n], down);
        }
    }

    updateClicks(ms);

    // A replayed position is applied and the real cursor is warped there, so the screen follows
    // the log.
    if (haveReplayPos) {
        m_x = replayX;
        m_y = replayY;
        setMousePos(replayX, replayY);
    } else if (m_logMode != A_INPUT_LOG_REPLAY) {
        updateCursor();
    }
    if (m_logMode == A_INPUT_LOG_RECORD) {
        logWriteInt(m_x);
        logWriteInt(m_y);
    }
    // The replay ends once the frame that used the last record is done.
    if (m_logMode == A_INPUT_LOG_REPLAY && m_logPos >= m_logSize) {
        endReplay();
    }

    // The cursor rule is applied again whenever the pointer comes over the window.
    const bool inClient = active && isCursorInClient();
    if (inClient && !m_cursorWasInClient) {
        sendSetCursor();
    }
    m_cursorWasInClient = inClient;
}

void aInputServer::updateClicks(uint32_t ms) {
    // Each button runs a sequence: c.elapsed is -1 when idle; otherwise it counts ms since the
    // first press or, once waiting, since its release.
    const int64_t limit = getDoubleClickTime();
    for (int n = 0; n < BUTTON_COUNT; ++n) {
        ClickSequence& c = m_clicks[n];
        const int state = m_states[BUTTON_BASE + n];
        c.doubleClicked = false;
        if (c.elapsed >= 0) {
            const int64_t elapsed = static_cast<int64_t>(c.elapsed) + ms;
            // Stored clamped to the limit, so the int32 does not keep growing while a sequence
            // waits.
            c.elapsed = static_cast<int32_t>(elapsed < limit ? elapsed : limit);
            // Example with a 500 ms limit: a press, then a release 100 ms later starts waiting at
            // 0; a press 150 ms after that at the same pixel is a double click. Reaching 500 ms or
            // any pointer move ends the sequence.
            if (elapsed >= limit || m_x != c.x || m_y != c.y) {
                c.elapsed = -1;
                c.waiting = false;
            } else if (c.waiting && state == A_INPUT_PRESSED) {
                c.doubleClicked = true;
                c.elapsed = -1;
                c.waiting = false;
                continue;  // the second press starts nothing new
            } else if (!c.waiting && state == A_INPUT_RELEASED) {
                c.waiting = true;
                c.elapsed = 0;
            }
        }
        // A press that ended a sequence in this same update starts a new one at once.
        if (c.elapsed < 0 && state == A_INPUT_PRESSED) {
            c.elapsed = 0;
            c.waiting = false;
            c.x = m_x;
            c.y = m_y;
        }
    }
}

void aInputServer::updateCursor() {
    if (!m_hasMouse) {
        m_x = 0;
        m_y = 0;
        return;
    }
    int cx = 0, cy = 0, px = 0, py = 0, pw = 0, ph = 0;
    m_source->cursor(cx, cy);
    m_source->pictureRect(px, py, pw, ph);
    if (pw <= 0 || ph <= 0) {
        return;  // minimised or not shown yet: the last position holds
    }
    if (m_pinned) {
        // Where setMousePos put it: scaling back could land a pixel off.
        if (cx == m_pinX && cy == m_pinY) return;
        m_pinned = false;
    }
    int width = 0, height = 0;
    backBufferSize(width, height);
    // Example: a back buffer 800 wide and a picture at x 100, 1600 wide: OS x 101 gives 0, x 99
    // gives -1 (floor), and x 1699 gives 799.
    m_x = floorDiv(static_cast<int64_t>(width) * (cx - px), pw);
    m_y = floorDiv(static_cast<int64_t>(height) * (cy - py), ph);
}

void aInputServer::setMousePos(int x, int y) {
    if (!m_hasMouse) return;
    m_x = x;
    m_y = y;
    int px = 0, py = 0, pw = 0, ph = 0;
    m_source->pictureRect(px, py, pw, ph);
    int width = 0, height = 0;
    backBufferSize(width, height);
    m_pinned = false;
    if (width <= 0 || height <= 0 || pw <= 0 || ph <= 0) return;  // nothing shown to move over
    // The inverse of updateCursor: with the same numbers, x 400 maps to 100 + 400×1600/800 = 900.
    m_pinX = px + floorDiv(static_cast<int64_t>(x) * pw, width);
    m_pinY = py + floorDiv(static_cast<int64_t>(y) * ph, height);
    m_source->warp(m_pinX, m_pinY);
    int cx = 0, cy = 0;
    m_source->cursor(cx, cy);
    // The cursor is pinned only when the warp landed exactly, so updateCursor keeps x and y until
    // the OS pointer leaves that pixel.
    m_pinned = cx == m_pinX && cy == m_pinY;
}

void aInputServer::resetMouseButtons() {
    for (int n = 0; n < BUTTON_COUNT; ++n) {
        m_states[BUTTON_BASE + n] = A_INPUT_UP;
        // Clicks are cleared too, so no double click can join a press from before the reset.
        m_clicks[n] = ClickSequence{};
    }
}

void aInputServer::initMouse(bool nonExclusive, bool clear) {
    // Clearing also zeroes the last logged buttons, so the next recorded record lists every button
    // that is not 0.
    if (clear) {
        std::memset(m_raw.buttons, 0, sizeof m_raw.buttons);
        m_raw.dx = m_raw.dy = m_raw.wheel = 0;
        std::memset(m_loggedButtons, 0, sizeof m_loggedButtons);
        resetMouseButtons();
    }
    // sendSetCursor reads this flag: the system cursor is shown only when non-exclusive and no
    // animation is set.
    m_nonExclusive = nonExclusive;
    sendSetCursor();
}

void aInputServer::setCursorImage(aAnim* anim, int hotX, int hotY) {
    // A new animation is copied into the application's cursor and starts playing; the one given
    // last keeps its copy as it is.
    if (anim == nullptr) {
        deleteCursorAnim();
    } else if (anim != m_lastAnim && g_application != nullptr) {
        if (aAnim* cursor = g_application->getCursorAnim()) {
            *cursor = *anim;
        } else {
            g_application->setCursorAnim(new aAnim(*anim));
        }
        g_application->getCursorAnim()->play();
    }
    m_lastAnim = anim;
    sendSetCursor();
    m_hotX = static_cast<int16_t>(hotX);
    m_hotY = static_cast<int16_t>(hotY);
}

void aInputServer::setSystemCursor(int id) {
    deleteCursorAnim();
    m_lastAnim = nullptr;
    // The id goes to showSystemCursor; dropping the animation lets the system cursor be shown.
    m_systemCursor = id;
    sendSetCursor();
}

void aInputServer::showSystemCursor(bool show) {
    m_source->showCursor(show, m_systemCursor);
}

bool aInputServer::isCursorInClient() const {
    int x = 0, y = 0, w = 0, h = 0;
    m_source->cursor(x, y);
    m_source->clientSize(w, h);
    // Client coordinates, so the test is against the window's client size, not the picture
    // rectangle.
    return x >= 0 && y >= 0 && x < w && y < h;
}

void aInputServer::sendSetCursor() {
    // The registered server lets the application's message handler pick the cursor; any other
    // server shows or hides the system cursor itself.
    if (g_application != nullptr && g_application->getInputServer() == this) {
        g_application->msgProc(&g_application->getWindow(), platform::WM_SETCURSOR, 0, 0);
    } else {
        showSystemCursor(m_nonExclusive && m_lastAnim == nullptr);
    }
}

uint32_t aInputServer::getDoubleClickTime() {
    return platform::doubleClickTimeMs();
}

bool aInputServer::isCapsLockOn() {
    return platform::capsLockOn();
}

bool aInputServer::isNumLockOn() {
    return platform::numLockOn();
}

bool aInputServer::isScrollLockOn() {
    return platform::scrollLockOn();
}

// ---- input log ----

void aInputServer::setLogMode(int mode) {
    // Entering recording empties the log and the logged key and button copies, so the first record
    // lists every key and button that is not 0. Entering replay keeps the read position, which
    // setLog and loadLog put at 0. Unknown modes mean off.
    if (mode == A_INPUT_LOG_RECORD && m_logMode != A_INPUT_LOG_RECORD) {
        // A new recording starts from a server that has seen nothing yet.
        m_logSize = 0;
        m_logPos = 0;
        std::memset(m_loggedKeys, 0, sizeof m_loggedKeys);
        std::memset(m_loggedButtons, 0, sizeof m_loggedButtons);
    }
    m_logMode = mode == A_INPUT_LOG_RECORD || mode == A_INPUT_LOG_REPLAY ? mode : A_INPUT_LOG_OFF;
}

bool aInputServer::setLog(const void* data, std::size_t size) {
    m_logSize = 0;
    m_logPos = 0;
    if (size > 0) {
        logWrite(data, size);
        // logWrite drops every byte when it cannot grow the buffer, so a short size means failure
        // with the log left empty.
        if (m_logSize != size) return false;
    }
    return true;
}

bool aInputServer::loadLog(const char* path) {
    std::FILE* f = std::fopen(path ? path : "", "rb");
    if (f == nullptr) {
        log_printf("aInputServer. Cannot open input log: %s", path ? path : "");
        return false;
    }
    m_logSize = 0;
    m_logPos = 0;
    uint8_t chunk[4096];
    std::size_t n = 0;
    // The file is read in 4096-byte chunks, each appended to the log.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        logWrite(chunk, n);
    }
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    if (!ok) {
        log_printf("aInputServer. Cannot read input log: %s", path);
        // A read error leaves the log empty.
        m_logSize = 0;
    }
    return ok;
}

void aInputServer::logWrite(const void* bytes, std::size_t count) {
    if (count == 0 || bytes == nullptr) return;
    const std::size_t needed = m_logSize + count;
    // The sum wrapped around size_t.
    if (needed < m_logSize) return;
    if (needed > m_logCapacity) {
        // Capacity doubles from 64 KiB until it fits; for example, needing 100 KiB gives 128 KiB.
        // On failure nothing is written and the size is unchanged.
        std::size_t capacity = m_logCapacity > 0 ? m_logCapacity : kLogFirstCapacity;
        while (capacity < needed) {
            if (capacity > SIZE_MAX / 2) return;
            capacity *= 2;
        }
        std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
        if (!grown) {
            log_puts("aInputServer. Out of memory for the input log");
            return;
        }
        if (m_logSize > 0) std::memcpy(grown.get(), m_log.get(), m_logSize);
        m_log = std::move(grown);
        m_logCapacity = capacity;
    }
    std::memcpy(m_log.get() + m_logSize, bytes, count);
    m_logSize = needed;
}

bool aInputServer::logRead(void* bytes, std::size_t count) {
    // m_logPos never passes m_logSize, so the subtraction cannot wrap. A short read zeroes the
    // output and leaves the position where it was.
    if (count > m_logSize - m_logPos) {
        std::memset(bytes, 0, count);
        return false;
    }
    if (count > 0) std::memcpy(bytes, m_log.get() + m_logPos, count);
    m_logPos += count;
    return true;
}

void aInputServer::logWriteInt(int32_t value) {
    uint8_t b[4];
    // Four bytes through payload_putU32, read back by payload_getU32 in logReadInt.
    payload_putU32(b, static_cast<uint32_t>(value));
    logWrite(b, sizeof b);
}

bool aInputServer::logReadInt(int32_t& value) {
    uint8_t b[4];
    const bool ok = logRead(b, sizeof b);
    value = static_cast<int32_t>(payload_getU32(b));
    return ok;
}

void aInputServer::writeLogRecordInput() {
    // Only keys whose byte differs from the last logged one are written, as code then byte;
    // m_loggedKeys mirrors what a replay will hold. Record layout: key changes, 256, button
    // changes, 3, dx, dy, wheel, then x and y written by update.
    for (int k = 0; k < KEY_COUNT; ++k) {
        if (m_raw.keys[k] != m_loggedKeys[k]) {
            logWriteInt(k);
            logWrite(&m_raw.keys[k], 1);
            m_loggedKeys[k] = m_raw.keys[k];
        }
    }
    logWriteInt(kKeyListEnd);
    for (int n = 0; n < BUTTON_COUNT; ++n) {
        if (m_raw.buttons[n] != m_loggedButtons[n]) {
            logWriteInt(n);
            logWrite(&m_raw.buttons[n], 1);
            m_loggedButtons[n] = m_raw.buttons[n];
        }
    }
    logWriteInt(kButtonListEnd);
    logWriteInt(m_raw.dx);
    logWriteInt(m_raw.dy);
    logWriteInt(m_raw.wheel);
}

bool aInputServer::readLogRecord() {
    if (m_logPos >= m_logSize) {
        endReplay();  // nothing left to play
        return false;
    }
    // Kept for the damage message.
    const std::size_t start = m_logPos;
    // Changes go to copies first, so a damaged record changes nothing.
    uint8_t keys[KEY_COUNT];
    uint8_t buttons[BUTTON_COUNT];
    std::memcpy(keys, m_raw.keys, sizeof keys);
    std::memcpy(buttons, m_raw.buttons, sizeof buttons);
    bool ok = true;
    for (;;) {
        int32_t code = 0;
        uint8_t value = 0;
        if (!logReadInt(code)) { ok = false; break; }
        if (code == kKeyListEnd) break;
        if (code < 0 || code >= KEY_COUNT || !logRead(&value, 1)) { ok = false; break; }
        keys[code] = value;
    }
    while (ok) {
        int32_t n = 0;
        uint8_t value = 0;
        if (!logReadInt(n)) { ok = false; break; }
        if (n == kButtonListEnd) break;
        if (n < 0 || n >= BUTTON_COUNT || !logRead(&value, 1)) { ok = false; break; }
        buttons[n] = value;
    }
    int32_t dx = 0, dy = 0, wheel = 0, x = 0, y = 0;
    // The x and y were written by update after that frame's cursor update.
    ok = ok && logReadInt(dx) && logReadInt(dy) && logReadInt(wheel) && logReadInt(x) && logReadInt(y);
    if (!ok) {
        log_printf("aInputServer. Input log damaged in the record at byte %zu; replay stopped", start);
        // The rest of the log is skipped, so nothing more is read.
        m_logPos = m_logSize;
        endReplay();
        return false;
    }
    std::memcpy(m_raw.keys, keys, sizeof keys);
    std::memcpy(m_raw.buttons, buttons, sizeof buttons);
    m_raw.dx = dx;
    m_raw.dy = dy;
    m_raw.wheel = wheel;
    m_replayX = x;
    m_replayY = y;
    return true;
}

void aInputServer::endReplay() {
    // Only a running replay ends, so the callback fires once per replay.
    if (m_logMode != A_INPUT_LOG_REPLAY) return;
    m_logMode = A_INPUT_LOG_OFF;
    if (m_replayEnd != nullptr) m_replayEnd();
}

bool aInputServer::saveLog(const char* suffix) {
    if (m_logMode != A_INPUT_LOG_RECORD) return false;
    // Recording stops first, so the destructor does not save the log again.
    m_logMode = A_INPUT_LOG_OFF;
    const std::string folder = g_application != nullptr ? g_application->getProgramFolder() : aFileServer::getExePath();
    std::string path;
    bool found = false;
    char number[16];
    for (int n = 0; n < 100000 && !found; ++n) {
        // Names are folder, suffix, a number of at least three digits, and ".input"; with suffix
        // "error", the first free one of error000.input, error001.input and so on is used.
        std::snprintf(number, sizeof number, "%03d", n);
        path = folder + (suffix ? suffix : "") + number + ".input";
        found = !fileExists(path);
    }
    bool ok = false;
    if (found) {
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            const bool written = m_logSize == 0 || std::fwrite(m_log.get(), 1, m_logSize, f) == m_logSize;
            const bool flushed = std::fflush(f) == 0;
            ok = std::fclose(f) == 0 && written && flushed;
            // A partly written file is removed.
            if (!ok) std::remove(path.c_str());
        }
    }
    if (ok) {
        log_printf("Input log saved: %s", path.c_str());
    } else {
        log_printf("aInputServer. Cannot write input log: %s", path.c_str());
    }
    return ok;
}
