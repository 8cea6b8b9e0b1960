#pragma once

#include <cstdint>
#include <string>

#include "CDialogBase.h"

namespace GUI {
class Widget;
}

// A picked evidence with its description. Window "PickEvidence"; results: "Continue" 3. The dialog
// grows around its centre to hold the item and its text; the rectangles laid out in the GUI script
// come back when it is destroyed.
class CDialogPickEvidence : public CDialogBase {
public:
    enum : int32_t { RESULT_CONTINUE = 3 };
    ~CDialogPickEvidence() override;
    void Init() override;
    // Fits the item box to the item, the text window to the text (hidden without one), the panel
    // and the window around both.
    void Layout(int32_t itemWidth, int32_t itemHeight, const std::u16string& text);
    // Where the evidence is drawn: "item_box" moved by the window's position.
    aRect GetItemBoxPos() const;

protected:
    enum { R_WINDOW, R_ITEM_BOX, R_PANEL, R_OVER_STYLE, R_TEXT_WINDOW, R_TEXT_WINDOW_OVER_STYLE, R_TEXT, R_COUNT };
    GUI::Widget* m_panel = nullptr;  // "panel"
    GUI::Widget* m_itemBox = nullptr;  // "item_box"
    GUI::Widget* m_overStyle = nullptr;  // "over_style"
    GUI::Widget* m_textWindow = nullptr;  // "text_window"
    GUI::Widget* m_textWindowOverStyle = nullptr;  // "text_window_over_style"
    GUI::Widget* m_text = nullptr;  // "text"
    aRect m_home[R_COUNT];  // the rectangles as laid out, in the order above
};
