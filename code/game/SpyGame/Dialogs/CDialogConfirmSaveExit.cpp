/*
 * Confirm-save-on-exit dialog: window and two buttons, then the base Init.
 */
#include "CDialogConfirmSaveExit.h"

void CDialogConfirmSaveExit::Init() {
    if (!BeginInit("ConfirmSaveExit")) {
        return;
    }
    SubscribeButtons({{"btn_yes", RESULT_YES}, {"btn_no", RESULT_NO}});
    CDialogBase::Init();
}
