#include "CDialogItemIdent.h"

#include "gui_widget.h"

void CDialogItemIdent::Init() {
    if (!BeginInit("ItemIdent")) {
        return;
    }
    m_box = Find("DialogWindow");
    m_identItem = Find("IdentItem");
    m_npc = Find("NPC");
    SubscribeButtons({{"Continue", RESULT_CONTINUE}});
    CDialogBase::Init();
}
