#pragma once

#include <cstdint>

// What every dialog shares: one state that game code polls each frame. 0 not initialised,
// 1 hidden, 2 shown, 3 and above the result of the last button pressed.
class CDialogBase {
public:
    enum : int32_t { STATE_NONE = 0, STATE_HIDDEN = 1, STATE_SHOWN = 2 };

    CDialogBase() = default;
    virtual ~CDialogBase() = default;
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    virtual void Init() { m_state = STATE_HIDDEN; }
    virtual void Show() { m_state = STATE_SHOWN; }
    virtual bool IsVisible() const { return m_state >= STATE_SHOWN; }
    virtual void Hide() { m_state = STATE_HIDDEN; }
    virtual int32_t GetState() const { return m_state; }
    // What a button of the dialog does: its result becomes the state.
    void SetState(int32_t state) { m_state = state; }

protected:
    int32_t m_state = STATE_NONE;
};
