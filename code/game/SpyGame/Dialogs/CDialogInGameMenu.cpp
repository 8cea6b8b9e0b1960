/*
 * In-game menu: its window and four buttons, then the base Init.
 */
#include "CDialogInGameMenu.h"

void CDialogInGameMenu::Init() {
    if (!BeginInit("InGameMenu")) {
        return;
    }
    SubscribeButtons({{"resume", RESULT_RESUME}, {"options", RESULT_OPTIONS}, {"exit", RESULT_EXIT}, {"help", RESULT_HELP}});
    CDialogBase::Init();
}
