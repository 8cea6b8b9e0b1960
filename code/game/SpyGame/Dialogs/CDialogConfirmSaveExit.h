#pragma once

#include <cstdint>

#include "CDialogBase.h"

// The question whether to save the game before leaving it. Window "ConfirmSaveExit"; results: "btn_yes" 3, "btn_no" 4.
class CDialogConfirmSaveExit : public CDialogBase {
public:
    enum : int32_t { RESULT_YES = 3, RESULT_NO = 4 };

    void Init() override;
};
