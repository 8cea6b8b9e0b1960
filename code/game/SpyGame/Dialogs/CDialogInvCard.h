#pragma once

#include <cstdint>

#include "../CDialogBase.h"

namespace GUI {
class Widget;
}

// An investigation card opened in full. Window "InvCard"; results: "Continue" 3.
class CDialogInvCard : public CDialogBase {
public:
    enum : int32_t { RESULT_CONTINUE = 3 };

    void Init() override;
    void Hide() override;

protected:
    GUI::Widget* m_cardArea = nullptr;  // "InvCardArea"
};
