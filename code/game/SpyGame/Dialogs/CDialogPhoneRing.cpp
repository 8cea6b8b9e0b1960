#include "CDialogPhoneRing.h"

#include <string>

#include "gui_names.h"
#include "gui_widget.h"

void CDialogPhoneRing::findSide(Side& side, const char* prefix) {
    side.prefix = prefix;
    const std::string p = prefix;
    side.big = Find((p + "PersBig").c_str());
    side.small = Find((p + "PersSmall").c_str());
    side.name = Find((p + "PersName").c_str());
}

void CDialogPhoneRing::Init() {
    if (!BeginInit("PhoneRing", false)) {
        return;
    }
    findSide(m_left, "Left");
    findSide(m_right, "Right");
    m_pageText = Find("PhoneDialogText");
    SubscribeHandler(m_window, GUI::EventName::BeginRender, &CDialogPhoneRing::OnBeginRender);
    if (GUI::Widget* next = Find("Continue")) {
        SubscribeHandler(next, GUI::EventName::Click, &CDialogPhoneRing::OnContinue);
    }
    CDialogBase::Init();
}

void CDialogPhoneRing::Show() {
    m_dim = 0.0f;
    CDialogBase::Show();
}

void CDialogPhoneRing::Update(float seconds) {
    if (m_state != STATE_SHOWN) {
        return;
    }
    if (m_dim < 1.0f) {
        m_dim += 2.0f * seconds;
        if (m_dim > 1.0f) {
            m_dim = 1.0f;
        }
    }
}

bool CDialogPhoneRing::OnBeginRender(const GUI::EventArgs& /*args*/) {
    m_state = STATE_SHOWN;
    return true;
}

bool CDialogPhoneRing::OnContinue(const GUI::EventArgs& /*args*/) {
    // No page follows yet: the call ends.
    Hide();
    return true;
}
