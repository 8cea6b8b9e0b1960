#include "CDialogSpeakPersonages.h"

#include "CDialogMessage.h"
#include "a_application.h"
#include "a_input_server.h"
#include "gui_widget.h"

void CDialogSpeakPersonages::Init(CDialogMessage* message) {
    m_message = message;
    if (!BeginInit("PersDialog", false)) {
        return;
    }
    m_npcBox = Find("NpcBox2");
    m_photo = Find("DlgPersFoto");
    m_phrase = Find("DlgPersPhrase");
    m_text = Find("text");
    m_icon = Find("PersIcon");
    m_name = Find("PersName");
    m_currPers = FindWidget(GetRoot(), "CurrPers", "CurrPers");
    m_currIcon = FindWidget(m_currPers, "CurrPers", "PersIcon");
    m_currText = FindWidget(m_currPers, "CurrPers", "text");
    CDialogBase::Init();
}

void CDialogSpeakPersonages::Hide() {
    CDialogBase::Hide();
    if (m_currPers != nullptr) {
        m_currPers->SetVisible(false);
    }
}

bool CDialogSpeakPersonages::CheckClick() {
    if (!IsVisible()) {
        return false;
    }
    const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    if (input == nullptr || input->getButtonState(0) != A_INPUT_PRESSED) {
        return true;
    }
    // No phrase follows yet: the conversation ends with this click.
    if (m_message != nullptr && m_message->IsVisible()) {
        m_message->Hide();
    }
    Hide();
    return false;
}
