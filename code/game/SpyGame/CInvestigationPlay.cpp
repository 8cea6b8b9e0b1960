// The per-frame flow of the investigation, its modal phases and the room navigation.

#include "CInvestigation.h"
#include "CSpyEventBase.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/CRoomBase.h"
#include "gui_widget.h"

uint32_t CInvestigation::Update(float dt) {
    (void)dt;
    return m_state;
}

void CInvestigation::UpdatePlay(float dt) {
    (void)dt;
}

// Takes the next queued event, marks it completed before OnEvent sees it, and returns OnEvent's
// answer; an empty queue gives false.
bool CInvestigation::FireNextEvent() {
    CSpyEventBase* event = m_events.GetNextEvent();
    if (event == nullptr) return false;
    event->SetCompleted();
    return OnEvent(event);
}

void CInvestigation::ResumeFromMenu() {
    // Outside the menu state the call changes nothing.
    if (m_state == STATE_MENU) {
        m_state = m_rememberedState;
    }
}

void CInvestigation::GoBack() {}

void CInvestigation::OpenGlobalMap() {
    // Without a global map nothing changes, the state included.
    if (m_globalMap == nullptr) return;
    // Clearing the history means UpdatePanelButtons below hides the back button.
    m_history.clear();
    // The old room is left before the map becomes current, and the map is entered with no previous
    // room.
    if (m_currentRoom != nullptr) m_currentRoom->Leave();
    SetCurrentRoom(m_globalMap);
    m_globalMap->Enter(nullptr);
    UpdatePanelButtons();
    if (m_interface != nullptr) {
        m_interface->message.Hide();
        CDialogSpyGamePanel& panel = m_interface->panel;
        // On the map its own button is disabled; evidence and clue buttons are enabled only when
        // dockets or cards exist.
        if (panel.pMap != nullptr) panel.pMap->SetEnabled(false);
        if (panel.pEvidences != nullptr) panel.pEvidences->SetEnabled(m_invDockets != nullptr);
        if (panel.pClues != nullptr) panel.pClues->SetEnabled(m_invCards != nullptr);
    }
    m_state = STATE_GLOBAL_MAP;
}

bool CInvestigation::OpenInvDockets() {
    return false;
}

bool CInvestigation::OpenInvCards() {
    return false;
}

// Besides the buttons, this drops all highlights and resets the fade, putting the current room
// back to full opacity.
void CInvestigation::UpdatePanelButtons() {
    if (m_interface != nullptr) {
        CDialogSpyGamePanel& panel = m_interface->panel;
        if (panel.pBackBtnPanel != nullptr) panel.pBackBtnPanel->SetVisible(!m_history.empty());
        if (panel.pSolveBtnPanel != nullptr) {
            panel.pSolveBtnPanel->SetVisible(m_currentRoom != nullptr && m_currentRoom->GetPropertys().canSolve);
        }
    }
    m_highlights.clear();
    m_fade = 1.0f;
    if (m_currentRoom != nullptr) m_currentRoom->SetAlpha(1.0f);
}

int32_t CInvestigation::OnDebugCommand(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    (void)window;
    (void)message;
    (void)wParam;
    (void)lParam;
    return 0;
}
