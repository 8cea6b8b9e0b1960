/*
 * Runs a phone call with the caller on the left and another participant on the right.
 * StartPhoneSpeak picks the right-hand personage and turns to page 1; each Continue click settles
 * running cross-fades and turns the next page, hiding the dialog after the last. Update raises the
 * dim and steps the fades only once the render handler has set the shown state.
 */
#include "CDialogPhoneRing.h"

#include <cstdint>

#include "DialogHelpers.h"
#include "DialogPages.h"
#include "a_resmanager.h"
#include "gui_names.h"
#include "gui_static_text.h"
#include "gui_widget.h"
#include "util/a_log.h"

// Widgets are "<prefix>PersBig", "<prefix>PersSmall" and "<prefix>PersName"; any of them may be
// null.
void CDialogPhoneRing::findSide(Side& side, const char* prefix, const char* lowerPrefix) {
    side.prefix = prefix;
    side.lowerPrefix = lowerPrefix;
    const std::string p = prefix;
    side.big = Find((p + "PersBig").c_str());
    side.small = Find((p + "PersSmall").c_str());
    side.name = Find((p + "PersName").c_str());
    side.fadingIn = nullptr;
}

void CDialogPhoneRing::Init() {
    if (!BeginInit("PhoneRing", false)) {
        return;
    }
    findSide(m_left, "Left", "left");
    findSide(m_right, "Right", "right");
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

bool CDialogPhoneRing::StartPhoneSpeak(const std::string& name, const std::string& group, const std::string& caller,
                                       const std::vector<std::string>& participants) {
    if (m_state == STATE_NONE) {
        return false;
    }
    if (participants.empty()) {
        // A call with nobody on the other side is bad data: logged, not opened; the caller goes on.
        log_printf("%s: %s %s", "CDialogPhoneRing::StartPhoneSpeak", "!dialogWithPersonages.empty()",
                   log_fileLine("game/SpyGame/Dialogs/CDialogPhoneRing.cpp", __LINE__));
        return false;
    }
    m_name = name;
    m_group = group;
    m_leftPersonage = caller;
    m_participants = participants;
    // The caller joins the searched list, so the caller's own pages are found too.
    m_participants.push_back(caller);
    m_page = 0;
    for (Side* side : {&m_left, &m_right}) {
        dialogs::SetWidgetImage(side->big, nullptr);
        dialogs::SetWidgetImage(side->small, nullptr);
        side->fadingIn = nullptr;
    }
    // The right side starts as the first participant, then becomes the owner of the first page, up
    // to page 99, not spoken by the caller; a missing page ends the scan.
    m_rightPersonage = participants.front();
    std::string key;
    for (int32_t page = 1; page < 100; ++page) {
        const std::string* owner = dialogs::FindPageOwner(m_name, m_group, m_participants, page, key);
        if (owner == nullptr) {
            break;
        }
        if (*owner != caller) {
            m_rightPersonage = *owner;
            break;
        }
    }
    // The fields above are already replaced even when false comes back here.
    if (!turnPage(false)) {
        return false;
    }
    Show();
    return true;
}

void CDialogPhoneRing::endFade(Side& side) {
    if (side.fadingIn == nullptr) {
        return;
    }
    side.fadingIn->SetAlpha(1.0f);
    // Only the incoming portrait stays visible.
    if (GUI::Widget* other = side.fadingIn == side.big ? side.small : side.big) {
        other->SetAlpha(0.0f);
    }
    side.fadingIn = nullptr;
}

void CDialogPhoneRing::fadeStep(Side& side, float seconds) {
    if (side.fadingIn == nullptr) {
        return;
    }
    // Alpha rises 3 per second; e.g. 0.4 after 0.1 s becomes 0.7, and the other portrait goes to
    // 0.3.
    float alpha = side.fadingIn->GetAlpha(true) + 3.0f * seconds;
    if (alpha > 1.0f) {
        alpha = 1.0f;
    }
    side.fadingIn->SetAlpha(alpha);
    if (GUI::Widget* other = side.fadingIn == side.big ? side.small : side.big) {
        other->SetAlpha(1.0f - alpha);
    }
    if (alpha >= 1.0f) {
        side.fadingIn = nullptr;
    }
}

void CDialogPhoneRing::setSpeaker(Side& side, const std::string& personage, bool speaks, bool animate) {
    GUI::Widget* portrait = speaks ? side.big : side.small;
    // E.g. "<personage>_left_1" for a speaker and "<personage>_left_0" for a silent one; only the
    // chosen portrait gets a new image.
    const std::string image = personage + "_" + side.lowerPrefix + (speaks ? "_1" : "_0");
    dialogs::SetWidgetImage(portrait, dialogs::FindImage(image.c_str(), kImageList));
    dialogs::SetWidgetImage(side.name, dialogs::FindImage((personage + "_name").c_str(), kImageList));
    side.fadingIn = portrait;
    if (!animate) {
        endFade(side);
    }
}

bool CDialogPhoneRing::turnPage(bool animate) {
    // The counter moves before the lookup, so after the last page it points one past it.
    m_page += 1;
    std::string key;
    const std::string* owner = dialogs::FindPageOwner(m_name, m_group, m_participants, m_page, key);
    if (owner == nullptr) {
        return false;
    }
    // While the caller speaks, the right side keeps its last speaker, shown small.
    const bool rightSpeaks = *owner != m_leftPersonage;
    if (rightSpeaks) {
        m_rightPersonage = *owner;
    }
    setSpeaker(m_left, m_leftPersonage, !rightSpeaks, animate);
    setSpeaker(m_right, m_rightPersonage, rightSpeaks, animate);
    if (m_pageText != nullptr) {
        dialogs::SetHorzFormatting(m_pageText, rightSpeaks ? 2 : 1);
        std::u16string text;
        // Without the resource manager the page shows an empty text.
        if (CResManager* hub = CResManager::getSingletonPtr()) {
            text = hub->GetString(key.c_str(), m_group.c_str());
        }
        m_pageText->SetText(text);
    }
    return true;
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
    fadeStep(m_left, seconds);
    fadeStep(m_right, seconds);
}

bool CDialogPhoneRing::OnBeginRender(const GUI::EventArgs& /*args*/) {
    m_state = STATE_SHOWN;
    if (CResManager* hub = CResManager::getSingletonPtr()) {
        // At full dim, reached after half a second, the alpha is 0.5 × 255 = 127.5, truncated to
        // 127, in the top byte of an otherwise zero colour.
        const auto alpha = static_cast<uint32_t>(m_dim * 0.5f * 255.0f);
        hub->DrawFilledRect(aVector2{0.0f, 0.0f}, static_cast<float>(dialogs::ScreenWidth()),
                            static_cast<float>(dialogs::ScreenHeight()), alpha << 24);
    }
    return true;
}

bool CDialogPhoneRing::OnContinue(const GUI::EventArgs& /*args*/) {
    // Running fades end first, so the new page starts from settled portraits.
    endFade(m_left);
    endFade(m_right);
    if (!turnPage(true)) {
        Hide();
    }
    return true;
}
