#pragma once

#include "CDialogBase.h"

// The options dialog: results 3 cancel and 4 apply. So far it has no window of its own.
class CDialogOptions : public CDialogBase {
public:
    enum : int32_t { RESULT_CANCEL = 3, RESULT_APPLY = 4 };

    // The current player's volumes and display mode take effect.
    virtual void ApplyOptions() {}
    // Checks again whether the full-screen box may be used.
    virtual void UpdateFullScreenBox() {}
};
