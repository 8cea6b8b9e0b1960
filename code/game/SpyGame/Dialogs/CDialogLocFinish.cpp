#include "CDialogLocFinish.h"

#include "gui_widget.h"

void CDialogLocFinish::Init() {
    if (!BeginInit("LocFinish")) {
        return;
    }
    m_text = Find("text");
    SubscribeButtons({{"Ok", RESULT_OK}});
    CDialogBase::Init();
}
