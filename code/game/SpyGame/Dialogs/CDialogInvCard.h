#pragma once

#include <cstdint>

#include "CDialogBase.h"

class aImage;
namespace GUI {
class Widget;
}

// An investigation card opened in full. Window "InvCard"; results: "Continue" 3.
class CDialogInvCard : public CDialogBase {
public:
    enum : int32_t { RESULT_CONTINUE = 3 };

    void Init() override;
    // Removes the card from "InvCardArea" first.
    void Hide() override;
    // "InvCardArea" shows the card at the card's size (its position kept).
    void SetCard(const aImage* card);

protected:
    GUI::Widget* m_cardArea = nullptr;  // "InvCardArea"
};
