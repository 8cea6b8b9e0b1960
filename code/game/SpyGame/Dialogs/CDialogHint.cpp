#include "CDialogHint.h"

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
