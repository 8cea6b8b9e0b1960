#pragma once

#include <cstdint>

#include "platform/pf_window.h"

class CDialogOptions;

// The game's main object: chooses, loads, plays and saves the investigations. So far there is no
// investigation to play: continuing play ends the game at once (state 6), and the shell goes back
// to the main menu.
class CSpyMain {
public:
    // States the shell reads: 6 the player left the game, 7 the last investigation ended.
    enum : int32_t { STATE_NONE = 0, STATE_READY = 1, STATE_PLAYING = 4, STATE_LEFT = 6, STATE_FINISHED = 7 };

    CSpyMain() = default;
    virtual ~CSpyMain() = default;
    CSpyMain(const CSpyMain&) = delete;
    CSpyMain& operator=(const CSpyMain&) = delete;

    virtual void Init(CDialogOptions* options);
    virtual int32_t LoadCommonRooms() { return 0; }
    virtual void InitInterface() {}
    virtual void PlaceCommonRooms() {}
    virtual void ContinuePlay();
    virtual int32_t Update(float seconds);
    virtual void Render() {}
    virtual void CloseInvestigation();
    // Developer commands sent to the game window.
    virtual void OnDebugCommand(platform::Window* /*window*/, uint32_t /*message*/, uintptr_t /*wParam*/,
                                intptr_t /*lParam*/) {}
    int32_t GetState() const { return m_state; }

protected:
    int32_t m_state = STATE_NONE;
    CDialogOptions* m_options = nullptr;
};
