// The actions of the investigation's events.

#include <algorithm>

#include "CInvestigation.h"
#include "CPersonagesManager.h"
#include "Dialogs/CInGameInterface.h"
#include "util/a_log.h"

bool CInvestigation::OnEvent(CSpyEventBase* event) {
    (void)event;
    return false;
}

void CInvestigation::FrameMove() {}

void CInvestigation::ApplyEventForItem() {}

void CInvestigation::ShowMessage(const std::string& textId) {
    // An empty text id or no interface shows nothing; otherwise the message goes out under the
    // investigation's name.
    if (textId.empty() || m_interface == nullptr) return;
    m_interface->ShowMessage(textId, m_name, true);
}

void CInvestigation::SelectPersonage(const std::string& name) {
    if (m_personages == nullptr) return;
    const std::vector<std::string>& active = m_personages->GetActiveNames();
    // A name outside the active list is only logged, so the current personage stays as it was.
    if (std::find(active.begin(), active.end(), name) == active.end()) {
        log_printf("CInvestigation:SelectPersonage: not find '%s' in active personages list!", name.c_str());
        return;
    }
    m_personages->SetCurrentPersonage(name);
    CPersonage* personage = m_personages->GetCurrentPersonage();
    // When the manager yields no personage or there is no interface, the switch stands but the
    // panel is left untouched.
    if (personage == nullptr || m_interface == nullptr) return;
    CDialogSpyGamePanel& panel = m_interface->panel;
    panel.SetPersonage(name);
    // The panel gets pointers into the personage's own inventory and task lines, so they follow
    // that personage's later changes.
    panel.SetInventory(&personage->GetInventory());
    CPersonage::CInvestigationInfo& info = personage->GetInvestigationInfo();
    panel.SetInvTasks(info.invTask, &info.taskLines, m_name);
}

bool CInvestigation::ShowInvCard(const std::string& name) {
    (void)name;
    return false;
}
