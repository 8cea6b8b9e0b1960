/*
 * Location finished notice: text and an "Ok" button.
 */
#include "CDialogLocFinish.h"

#include "DialogHelpers.h"
#include "gui_widget.h"

void CDialogLocFinish::Init() {
    if (!BeginInit("LocFinish")) {
        return;
    }
    m_text = Find("text");
    SubscribeButtons({{"Ok", RESULT_OK}});
    CDialogBase::Init();
}

void CDialogLocFinish::SetText(const std::string& textId, const std::string& group) {
    // Written through SetDialogText, which looks "text" up again recursively.
    SetDialogText(dialogs::LocalText(textId, group));
}
