#include "CDialogMessage.h"

void CDialogMessage::ShowText(const std::string& textId, const std::string& group) {
    ShowTextTimed(textId, group, 0.0f);
}

void CDialogMessage::ShowTextTimed(const std::string& textId, const std::string& group, float seconds) {
    if (IsVisible() && textId == m_textId) {
        return;
    }
    m_textId = textId;
    m_textGroup = group;
    m_closeAfter = seconds > 0.0f ? seconds : 0.0f;
    m_shown.Reset();
    Show();
}

void CDialogMessage::Close() {
    m_textId.clear();
    m_textGroup.clear();
    m_closeAfter = 0.0f;
    Hide();
}

void CDialogMessage::Update() {
    if (IsVisible() && m_closeAfter > 0.0f && m_shown.GetElapsedSec() >= m_closeAfter) {
        Close();
    }
}

float CDialogMessage::GetTimeLeft() const {
    if (!IsVisible() || m_closeAfter <= 0.0f) {
        return 0.0f;
    }
    float left = m_closeAfter - m_shown.GetElapsedSec();
    return left > 0.0f ? left : 0.0f;
}
