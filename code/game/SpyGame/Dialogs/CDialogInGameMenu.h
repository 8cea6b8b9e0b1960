#pragma once

#include <cstdint>

#include "CDialogBase.h"

// The menu opened during play. Window "InGameMenu"; results: "resume" 3, "options" 4, "exit" 5, "help" 6.
class CDialogInGameMenu : public CDialogBase {
public:
    enum : int32_t { RESULT_RESUME = 3, RESULT_OPTIONS = 4, RESULT_EXIT = 5, RESULT_HELP = 6 };

    void Init() override;
};
