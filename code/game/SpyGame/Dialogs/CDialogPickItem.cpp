#include "CDialogPickItem.h"

#include "gui_widget.h"

void CDialogPickItem::Init() {
    if (!BeginInit("PickItem")) {
        return;
    }
    m_itemArea = Find("ItemArea");
    m_text = Find("text");
    SubscribeButtons({{"Continue", RESULT_CONTINUE}});
    CDialogBase::Init();
}
