#include "CDialogEventForItem.h"

#include "gui_widget.h"

void CDialogEventForItem::Init() {
    if (!BeginInit("EventForItem")) {
        return;
    }
    m_text = Find("text");
    m_npc = Find("NPC");
    SubscribeButtons({{"Continue", RESULT_CONTINUE}});
    CDialogBase::Init();
}
