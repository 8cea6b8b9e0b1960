/*
 * Runs a conversation between the current personage and others, one phrase per page.
 * StartPersonagesDialog shows the first other speaker's icons and opens page 1; CheckClick turns
 * to the next phrase on a press and hides everything after the last. Another's phrase goes into
 * the dialog's text with their icon and hides the message dialog; the current personage's own
 * phrase goes into the separate "CurrPers" panel.
 */
#include "CDialogSpeakPersonages.h"

#include "CDialogMessage.h"
#include "DialogHelpers.h"
#include "DialogPages.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "gui_widget.h"
#include "util/a_log.h"

void CDialogSpeakPersonages::Init(CDialogMessage* message) {
    // The message is kept even when BeginInit fails.
    m_message = message;
    if (!BeginInit("PersDialog", false)) {
        return;
    }
    m_npcBox = Find("NpcBox2");
    m_photo = Find("DlgPersFoto");
    m_phrase = Find("DlgPersPhrase");
    m_text = Find("text");
    m_icon = Find("PersIcon");
    m_namePlate = Find("PersName");
    // "CurrPers" is looked up from the GUI root, not inside the dialog window, and its icon and
    // text inside it.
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

void CDialogSpeakPersonages::showIcons(const std::string& personage) {
    dialogs::SetWidgetImage(m_icon, dialogs::FindImage(personage.c_str(), kImageList));
    dialogs::SetWidgetImage(m_namePlate, dialogs::FindImage((personage + "_name").c_str(), kImageList));
}

bool CDialogSpeakPersonages::StartPersonagesDialog(const std::string& name, const std::string& group,
                                                   const std::string& current,
                                                   const std::vector<std::string>& participants) {
    if (m_state == STATE_NONE) {
        return false;
    }
    if (participants.empty()) {
        // A conversation with nobody is bad data: logged, not opened; the caller goes on.
        log_printf("%s: %s %s", "CDialogSpeakPersonages::StartPersonagesDialog", "!dialogWithPersonages.empty()",
                   log_fileLine("game/SpyGame/Dialogs/CDialogSpeakPersonages.cpp", __LINE__));
        return false;
    }
    m_name = name;
    m_group = group;
    m_current = current;
    m_participants = participants;
    // The current personage joins the searched list, so its own pages are found too.
    m_participants.push_back(current);
    m_page = 0;
    dialogs::SetWidgetImage(m_icon, nullptr);
    dialogs::SetWidgetImage(m_namePlate, nullptr);
    dialogs::SetWidgetImage(m_currIcon, dialogs::FindImage((current + "_dialog").c_str(), kImageList));
    showIcons(participants.front());
    std::string key;
    // Icons start as the first participant's, then switch to the owner of the first page, up to
    // page 99, not spoken by the current personage; a missing page 1 is logged.
    for (int32_t page = 1; page < 100; ++page) {
        const std::string* owner = dialogs::FindPageOwner(m_name, m_group, m_participants, page, key);
        if (owner == nullptr) {
            if (page == 1) {
                log_printf("CDialogSpeakPersonages::StartPersonagesDialog(). Not find dialog '%s' in locale server",
                           m_name.c_str());
            }
            break;
        }
        if (*owner != current) {
            showIcons(*owner);
            break;
        }
    }
    if (!nextPhrase()) {
        return false;
    }
    Show();
    if (m_photo != nullptr) {
        m_photo->SetVisible(true);
    }
    return true;
}

bool CDialogSpeakPersonages::nextPhrase() {
    m_page += 1;
    std::string key;
    const std::string* owner = dialogs::FindPageOwner(m_name, m_group, m_participants, m_page, key);
    if (owner == nullptr) {
        return false;
    }
    std::u16string text;
    if (CResManager* hub = CResManager::getSingletonPtr()) {
        text = hub->GetString(key.c_str(), m_group.c_str());
    }
    // Own phrases show CurrPers and NpcBox and hide the phrase widget; another's phrase does the
    // reverse.
    const bool own = *owner == m_current;
    if (!own) {
        if (m_text != nullptr) {
            m_text->SetText(text);
        }
        showIcons(*owner);
        if (m_message != nullptr) {
            // Each phrase by another personage hides the message dialog.
            m_message->Hide();
        }
    } else if (m_currText != nullptr) {
        m_currText->SetText(text);
    }
    if (m_phrase != nullptr) {
        m_phrase->SetVisible(!own);
    }
    if (m_npcBox != nullptr) {
        m_npcBox->SetVisible(own);
    }
    if (m_currPers != nullptr) {
        m_currPers->SetVisible(own);
    }
    return true;
}

bool CDialogSpeakPersonages::CheckClick() {
    // Returns false when hidden, true while the dialog stays open.
    if (!IsVisible()) {
        return false;
    }
    const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    // Only button 0 being pressed moves on; without input or a press nothing changes.
    if (input == nullptr || input->getButtonState(0) != A_INPUT_PRESSED) {
        return true;
    }
    if (nextPhrase()) {
        return true;
    }
    // After the last phrase the message and the dialog both hide.
    if (m_message != nullptr && m_message->IsVisible()) {
        m_message->Hide();
    }
    Hide();
    return false;
}
