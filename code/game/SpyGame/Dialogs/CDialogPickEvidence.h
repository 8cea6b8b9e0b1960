#pragma once

#include <cstdint>

#include "../CDialogBase.h"

namespace GUI {
class Widget;
}

// A picked evidence with its description. Window "PickEvidence"; results: "Continue" 3.
class CDialogPickEvidence : public CDialogBase {
public:
    enum : int32_t { RESULT_CONTINUE = 3 };

    void Init() override;

protected:
    GUI::Widget* m_panel = nullptr;  // "panel"
    GUI::Widget* m_itemBox = nullptr;  // "item_box"
    GUI::Widget* m_overStyle = nullptr;  // "over_style"
    GUI::Widget* m_textWindow = nullptr;  // "text_window"
    GUI::Widget* m_textWindowOverStyle = nullptr;  // "text_window_over_style"
    GUI::Widget* m_text = nullptr;  // "text"
};
