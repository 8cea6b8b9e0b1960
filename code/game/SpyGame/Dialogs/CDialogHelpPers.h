#pragma once

#include <cstdint>

#include "CDialogBase.h"

// The help page on the personages. Window "PersonagesHelp"; results: "Continue" 3.
class CDialogHelpPers : public CDialogBase {
public:
    enum : int32_t { RESULT_CONTINUE = 3 };

    void Init() override;
};
