#pragma once

#include <cstdint>

namespace GUI {
class Widget;
}

// The comics player: a scene of full-screen pages in the window "Comics", turned with its buttons.
// Not a dialog; the investigation waits while it plays.
class ScenePlayer {
public:
    // Finds the window and its buttons and hides it.
    void Init();
    // Called every frame by the in-game interface.
    void Update(float seconds);
    bool IsPlaying() const { return m_playing; }
    // Closes the scene (nothing when none plays).
    void Stop();

private:
    GUI::Widget* m_window = nullptr;
    GUI::Widget* m_skip = nullptr;
    GUI::Widget* m_prev = nullptr;
    GUI::Widget* m_next = nullptr;
    GUI::Widget* m_finish = nullptr;
    GUI::Widget* m_picture = nullptr;
    bool m_playing = false;
};
