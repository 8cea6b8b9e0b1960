#include "CDialogSearchFinish.h"

#include "gui_widget.h"

void CDialogSearchFinish::Init() {
    if (!BeginInit("SearchFinish")) {
        return;
    }
    m_text = Find("text");
    SubscribeButtons({{"Ok", RESULT_OK}});
    CDialogBase::Init();
}
