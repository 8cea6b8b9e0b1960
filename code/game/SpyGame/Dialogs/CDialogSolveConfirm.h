#pragma once

#include <cstdint>

#include "CDialogBase.h"

// The question whether to name the culprit now. Window "SolveConfirm"; results: "Yes" 3, "No" 4.
class CDialogSolveConfirm : public CDialogBase {
public:
    enum : int32_t { RESULT_YES = 3, RESULT_NO = 4 };

    ~CDialogSolveConfirm() override = default;

    void Init() override;
};
