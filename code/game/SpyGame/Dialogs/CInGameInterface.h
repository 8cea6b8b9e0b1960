#pragma once

#include <string>

#include "CDialogHint.h"
#include "CDialogMessage.h"
#include "CDialogSpyGamePanel.h"

// Holds what is shown over the rooms during play; every room receives it when it is attached.
class CInGameInterface {
public:
    // Seconds an automatically closing message stays up.
    static constexpr float kMessageAutoClose = 30.0f;

    // Shows a text in the message dialog; a message with the same text already shown is not
    // restarted.
    void ShowMessage(const std::string& textId, const std::string& group, bool autoClose);

    CDialogSpyGamePanel panel;
    CDialogMessage message;
    CDialogHint hint;
};
