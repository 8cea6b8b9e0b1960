#pragma once

#include <cstdint>

#include "../CDialogBase.h"

namespace GUI {
class Widget;
}
class CDialogMessage;

// A conversation between the player's personage and others: the other personage speaks in the
// window "PersDialog", the player's own personage in the box "CurrPers". Any click turns the page.
// It has no render subscription: the state stays 2 while it is open and is 1 once it has ended.
class CDialogSpeakPersonages : public CDialogBase {
public:
    void Init() override { Init(nullptr); }
    // Remembers the message dialog, which is hidden while another personage speaks.
    void Init(CDialogMessage* message);
    // Hides the player's box as well.
    void Hide() override;
    // Called every frame: false when the conversation is not open or has just ended with this
    // frame's click (the message dialog is then hidden as well).
    bool CheckClick();

private:
    CDialogMessage* m_message = nullptr;
    GUI::Widget* m_npcBox = nullptr;
    GUI::Widget* m_photo = nullptr;
    GUI::Widget* m_phrase = nullptr;
    GUI::Widget* m_text = nullptr;
    GUI::Widget* m_icon = nullptr;
    GUI::Widget* m_name = nullptr;
    GUI::Widget* m_currPers = nullptr;
    GUI::Widget* m_currIcon = nullptr;
    GUI::Widget* m_currText = nullptr;
};
