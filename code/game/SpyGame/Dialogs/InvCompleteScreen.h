#pragma once

#include <cstdint>

// The short finale shown when an investigation is solved or the game ends: the screen darkens, a
// picture grows out of the middle, holds and fades out. Not a dialog: the in-game interface
// updates it and draws it after the GUI.
class InvCompleteScreen {
public:
    enum : int32_t { STATE_NONE = 0, STATE_GROWING = 1, STATE_HOLDING = 2, STATE_FADING = 3, STATE_FINISHED = 4 };
    // Seconds the sequence is timed on without its jingle.
    static constexpr float kDefaultDuration = 7.0f;

    void Init();
    // Starts the sequence (does nothing before Init).
    void Show(bool endOfGame);
    // Moves at most one step on per call.
    void Update(float seconds);
    void Render();
    bool IsRunning() const { return m_state >= STATE_GROWING && m_state <= STATE_FADING; }
    // Ends a running sequence at once, without its fade.
    void Stop();

    int32_t GetState() const { return m_state; }
    bool IsEndOfGame() const { return m_endOfGame; }

private:
    int32_t m_state = STATE_NONE;
    bool m_endOfGame = false;
    float m_duration = kDefaultDuration;
    float m_elapsed = 0.0f;
};
