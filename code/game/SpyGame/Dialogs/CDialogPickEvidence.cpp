#include "CDialogPickEvidence.h"

#include "gui_widget.h"

void CDialogPickEvidence::Init() {
    if (!BeginInit("PickEvidence")) {
        return;
    }
    m_panel = Find("panel");
    m_itemBox = Find("item_box");
    m_overStyle = Find("over_style");
    m_textWindow = Find("text_window");
    m_textWindowOverStyle = Find("text_window_over_style");
    m_text = Find("text");
    SubscribeButtons({{"Continue", RESULT_CONTINUE}});
    CDialogBase::Init();
}
