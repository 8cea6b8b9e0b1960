/*
 * Personages help page: its window and one "Continue" button.
 */
#include "CDialogHelpPers.h"

void CDialogHelpPers::Init() {
    if (!BeginInit("PersonagesHelp")) {
        return;
    }
    SubscribeButtons({{"Continue", RESULT_CONTINUE}});
    CDialogBase::Init();
}
