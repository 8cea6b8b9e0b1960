#include "CDialogHint.h"

void CDialogHint::Init() {
    if (!BeginInit("Hint")) {
        return;
    }
    m_text = Find("text");
    const bool open = m_open;
    CDialogBase::Init();
    if (open) {
        Show();
    }
}

void CDialogHint::Show() {
    m_open = true;
    CDialogBase::Show();
}

bool CDialogHint::IsVisible() const {
    return m_window != nullptr ? CDialogBase::IsVisible() : m_open;
}

void CDialogHint::Hide() {
    m_open = false;
    CDialogBase::Hide();
}

void CDialogHint::Update(float /*seconds*/) {}

bool CDialogHint::CanShowAt(int32_t x, int32_t y) const {
    if (IsVisible()) {
        return false;
    }
    if (!m_everShown) {
        return true;
    }
    return m_sinceShown.GetElapsedSec() >= kMinInterval && (x != m_x || y != m_y);
}

void CDialogHint::ShowAt(int32_t x, int32_t y, int32_t minWidth, const std::string& textId, const std::string& group) {
    m_everShown = true;
    m_x = x;
    m_y = y;
    m_minWidth = minWidth;
    m_textId = textId;
    m_textGroup = group;
    m_sinceShown.Reset();
    Show();
}
