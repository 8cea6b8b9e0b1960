/*
 * Investigation card dialog. SetCard puts a card image into the card area and sizes the area to
 * it; Hide clears the image again.
 */
#include "CDialogInvCard.h"

#include "DialogHelpers.h"
#include "gfx/a_image.h"
#include "gui_widget.h"

void CDialogInvCard::Init() {
    if (!BeginInit("InvCard")) {
        return;
    }
    m_cardArea = Find("InvCardArea");
    SubscribeButtons({{"Continue", RESULT_CONTINUE}});
    CDialogBase::Init();
}

void CDialogInvCard::Hide() {
    if (m_state != STATE_NONE) {
        // An uninitialised dialog has no card area to clear.
        dialogs::SetWidgetImage(m_cardArea, nullptr);
    }
    CDialogBase::Hide();
}

void CDialogInvCard::SetCard(const aImage* card) {
    if (m_cardArea == nullptr) {
        return;
    }
    dialogs::SetWidgetImage(m_cardArea, card);
    // A null card clears the image and keeps the area's last size.
    if (card != nullptr) {
        m_cardArea->SetSize(static_cast<int16_t>(card->GetWidth()), static_cast<int16_t>(card->GetHeight()));
    }
}
