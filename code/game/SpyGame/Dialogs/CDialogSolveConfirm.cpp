/*
 * Binds "Yes" and "No" to their results once the window is found.
 */
#include "CDialogSolveConfirm.h"

void CDialogSolveConfirm::Init() {
    if (!BeginInit("SolveConfirm")) {
        return;
    }
    SubscribeButtons({{"Yes", RESULT_YES}, {"No", RESULT_NO}});
    CDialogBase::Init();
}
