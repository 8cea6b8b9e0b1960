/*
 * Shows the search-finished notice with one localised text and an "Ok" button; SetText looks the
 * text up by id and group.
 */
#include "CDialogSearchFinish.h"

#include "DialogHelpers.h"
#include "gui_widget.h"

void CDialogSearchFinish::Init() {
    if (!BeginInit("SearchFinish")) {
        return;
    }
    m_text = Find("text");
    SubscribeButtons({{"Ok", RESULT_OK}});
    CDialogBase::Init();
}

void CDialogSearchFinish::SetText(const std::string& textId, const std::string& group) {
    SetDialogText(dialogs::LocalText(textId, group));
}
