#pragma once

#include <cstdint>

#include "util/a_singleton.h"

class aImage;
class CResManager;

namespace GUI {
class Server;
class Widget;
}

// The loading screen: builds its widgets from the layout "gui:LoadingScreen.agui", shows it, runs
// one loading step of the resource hub per frame and draws the progress bar, which grows from its
// centre to both sides and brightens as it fills.
//
// States: 0 not built, 1 ready, 2 shown, 3 loading, 4 finished. Init (0 -> 1), ShowScreen (1 or
// 4 -> 2), StartLoading (2 -> 3), Update (3 -> 4 when the hub is done, 4 -> 1 returning 1).
class CResLoader : public aSingleton<CResLoader> {
public:
    enum : int32_t {
        STATE_NONE = 0,
        STATE_READY = 1,
        STATE_SHOWN = 2,
        STATE_LOADING = 3,
        STATE_FINISHED = 4,
    };

    // Where the progress bar sits: its left edge on the screen's left margin of the bar slot.
    static constexpr int BAR_LEFT = 67;
    static constexpr int BAR_TOP = 571;

    CResLoader();
    ~CResLoader();
    CResLoader(const CResLoader&) = delete;
    CResLoader& operator=(const CResLoader&) = delete;

    // Loads the loading screen's images and layout and finds its widgets; only in state 0.
    void Init();

    // Loads a layout script into the GUI server. A file of it that cannot be read (UTF-16, or
    // nothing but a UTF-8 mark) is told in the log and in the error box, as a missing language
    // is, naming the file; false then.
    static bool LoadLayout(GUI::Server& gui, const char* path);
    // Shows the screen with the investigation's number (-1: none); only in states 1 and 4.
    void ShowScreen(int32_t number);
    // Starts the hub's loading; only in state 2.
    void StartLoading();
    // One frame: a loading step and the fades in state 3. Returns the state, and 1 once in the
    // frame after the one in which loading ended.
    int32_t Update(float seconds);
    void Render();

    int32_t GetState() const { return m_state; }
    GUI::Widget* GetScreen() const { return m_screen; }

private:
    void SetAlpha(GUI::Widget* widget, float alpha);
    void SetVisible(GUI::Widget* widget, bool visible);
    float GetProgress() const;

    int32_t m_state = STATE_NONE;
    CResManager* m_hub = nullptr;
    GUI::Widget* m_screen = nullptr;
    aImage* m_progressBar = nullptr;
    GUI::Widget* m_coloredInlay = nullptr;
    GUI::Widget* m_borderLeft = nullptr;
    GUI::Widget* m_borderRight = nullptr;
    GUI::Widget* m_invNumber = nullptr;
    GUI::Widget* m_invText = nullptr;
    GUI::Widget* m_invBack = nullptr;
    float m_fade = 0.0f;
    int16_t m_barCenterX = 0;
    int16_t m_barTop = 0;
    uint16_t m_barWidth = 0;
    uint16_t m_barHeight = 0;
};
