#include "CDialogYesNo.h"

#include "gui_widget.h"

void CDialogYesNo::Init() {
    if (!BeginInit("DialogYesNo")) {
        return;
    }
    m_text = Find("text");
    SubscribeButtons({{"Yes", RESULT_YES}, {"No", RESULT_NO}});
    CDialogBase::Init();
}
