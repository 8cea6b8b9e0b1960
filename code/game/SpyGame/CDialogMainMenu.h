#pragma once

#include "CDialogBase.h"

struct ProfileRecord;

// The main menu. Its button results: 4 "Play", 5 "Options", 6 "Help", 7 "Credits", 8 "Exit",
// 9 "ChangeProfile". So far it has no window of its own and no living background: the shell's
// states run over it all the same.
class CDialogMainMenu : public CDialogBase {
public:
    enum : int32_t {
        RESULT_PLAY = 4,
        RESULT_OPTIONS = 5,
        RESULT_HELP = 6,
        RESULT_CREDITS = 7,
        RESULT_EXIT = 8,
        RESULT_CHANGE_PROFILE = 9,
    };

    CDialogMainMenu() { m_state = 3; }

    virtual void ShowButtons(bool /*visible*/) {}
    virtual void ShowWelcome(bool /*visible*/) {}
    // Queues the menu's own resources (its ambience) with the shared ones.
    virtual void QueueResources() { m_state = STATE_NONE; }
    virtual void Update(float /*seconds*/) {}
    virtual void SetUserName(const ProfileRecord& /*profile*/) {}
};
