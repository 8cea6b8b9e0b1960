#pragma once

#include <cstdint>

// Key and mouse-button states: 0 up, 1 released this frame, 2 pressed this frame, 3 held.
// Keys by DirectInput scan code (0..255), mouse buttons at 292..294.
class aInputServer {
public:
    static constexpr int STATE_COUNT = 295;

    aInputServer() = default;
    virtual ~aInputServer() = default;

    virtual void update() {}
    uint8_t getState(int index) const { return index >= 0 && index < STATE_COUNT ? m_states[index] : 0; }
    // True while the system cursor is in use (non-exclusive mouse).
    bool isNonExclusive() const { return m_nonExclusive; }

protected:
    uint8_t m_states[STATE_COUNT] = {};
    bool m_nonExclusive = true;
};
