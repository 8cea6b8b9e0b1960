#include "CDialogInvCard.h"

void CDialogInvCard::Init() {
    if (!BeginInit("InvCard")) {
        return;
    }
    m_cardArea = Find("InvCardArea");
    SubscribeButtons({{"Continue", RESULT_CONTINUE}});
    CDialogBase::Init();
}

void CDialogInvCard::Hide() {
    CDialogBase::Hide();
}
