/*
 * Builds the yes/no question from the "DialogYesNo" window, fills its text from a text id and
 * places the window centred in a given rectangle or on the screen. Buttons "Yes" and "No" end it
 * with RESULT_YES or RESULT_NO through CDialogBase.
 */
#include "CDialogYesNo.h"

#include "DialogHelpers.h"
#include "gui_widget.h"

void CDialogYesNo::Init() {
    if (!BeginInit("DialogYesNo")) {
        return;
    }
    m_text = Find("text");
    // The laid-out size is kept here, so CenterIn always centres by this size rather than by the
    // window's current rectangle.
    m_home = m_window->GetAreaRect();
    SubscribeButtons({{"Yes", RESULT_YES}, {"No", RESULT_NO}});
    CDialogBase::Init();
}

void CDialogYesNo::SetText(const std::string& textId, const std::string& group) {
    // The id is stored even when the "text" widget was not found, so GetTextId still answers.
    m_textId = textId;
    if (m_text != nullptr) {
        m_text->SetText(dialogs::LocalText(textId, group));
    }
}

void CDialogYesNo::Ask(const std::string& textId, const std::string& group) {
    SetText(textId, group);
    Show();
}

void CDialogYesNo::CenterIn(const aRect* rect) {
    if (m_window == nullptr) {
        return;
    }
    aRect area;
    if (rect != nullptr) {
        area = *rect;
    } else {
        area.Set(0, 0, static_cast<uint16_t>(dialogs::ScreenWidth()), static_cast<uint16_t>(dialogs::ScreenHeight()));
    }
    // The difference is signed, so a window wider than the area starts left of it. Example: area
    // at x 0 with width 1024 and window width 400 gives x = 312.
    const int32_t x = area.x + (static_cast<int32_t>(area.width) - m_home.width) / 2;
    const int32_t y = area.y + (static_cast<int32_t>(area.height) - m_home.height) / 2;
    m_window->SetPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
}
