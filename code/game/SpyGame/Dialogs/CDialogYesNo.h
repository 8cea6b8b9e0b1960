#pragma once

#include <cstdint>

#include "../CDialogBase.h"

namespace GUI {
class Widget;
}

// A question answered with yes or no. Window "DialogYesNo"; results: "Yes" 3, "No" 4.
class CDialogYesNo : public CDialogBase {
public:
    enum : int32_t { RESULT_YES = 3, RESULT_NO = 4 };

    ~CDialogYesNo() override = default;

    void Init() override;

protected:
    GUI::Widget* m_text = nullptr;  // "text"
};
