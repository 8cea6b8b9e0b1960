#include "CTipManager.h"

#include "../CDialogBase.h"
#include "gui_widget.h"

void CTipManager::Init(const char* tipsFile) {
    m_window = CDialogBase::FindWidget(CDialogBase::GetRoot(), "ToolTip", "ToolTip");
    m_tipsFile = tipsFile != nullptr ? tipsFile : "";
    m_tipShown = false;
}

void CTipManager::Update(float /*seconds*/) {}

void CTipManager::Hide() {
    if (!m_tipShown) {
        return;
    }
    if (m_window != nullptr) {
        m_window->SetVisible(false);
    }
    m_tipShown = false;
}
