#pragma once

#include <cstdint>
#include <string>

#include "CDialogBase.h"

namespace GUI {
class Widget;
}

// A question answered with yes or no. Window "DialogYesNo"; results: "Yes" 3, "No" 4.
class CDialogYesNo : public CDialogBase {
public:
    enum : int32_t { RESULT_YES = 3, RESULT_NO = 4 };
    ~CDialogYesNo() override = default;
    void Init() override;
    // The localised text of the id ("String '<id>' not found!" when missing) in "text".
    void SetText(const std::string& textId, const std::string& group);
    const std::string& GetTextId() const { return m_textId; }
    // Sets the question and shows it.
    void Ask(const std::string& textId, const std::string& group);
    // Centres the window in the rectangle, or on the screen without one.
    void CenterIn(const aRect* rect);

protected:
    GUI::Widget* m_text = nullptr;  // "text"
    std::string m_textId;
    aRect m_home;  // the window as laid out
};
