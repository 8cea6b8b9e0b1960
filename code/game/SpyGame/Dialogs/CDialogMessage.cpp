#include "CDialogMessage.h"

#include "gui_names.h"
#include "gui_widget.h"

void CDialogMessage::Init() {
    if (!BeginInit("Message")) {
        return;
    }
    m_textWidget = Find("text");
    if (GUI::Widget* close = Find("Close")) {
        SubscribeHandler(close, GUI::EventName::Click, &CDialogMessage::OnCloseClick);
    }
    SubscribeHandler(m_window, GUI::EventName::Click, &CDialogMessage::OnCloseClick);
    const bool open = m_open;
    CDialogBase::Init();
    if (open) {
        Show();
    }
}

void CDialogMessage::Show() {
    m_open = true;
    CDialogBase::Show();
}

bool CDialogMessage::IsVisible() const {
    return m_window != nullptr ? CDialogBase::IsVisible() : m_open;
}

void CDialogMessage::Hide() {
    m_open = false;
    CDialogBase::Hide();
}

aRect CDialogMessage::GetRect() const {
    return m_window != nullptr ? CDialogBase::GetRect() : m_rect;
}

void CDialogMessage::SetRect(const aRect& rect) {
    m_rect = rect;
    if (m_window != nullptr) {
        m_window->SetAreaRect(rect);
    }
}

bool CDialogMessage::OnCloseClick(const GUI::EventArgs& /*args*/) {
    Hide();
    return true;
}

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
