/*
 * Bottom-of-screen message. Show slides the window up from the screen's bottom edge while fading
 * it in. Close slides it back down, and Update drives both slides and a timed auto-close. Text,
 * icon and open state are remembered before the window is found and applied in Init. SaveSelf and
 * LoadSelf store the message's state in a fixed field order. The window's home position and alpha
 * are restored on destruction, since the slides move the window and change its alpha.
 */
#include "CDialogMessage.h"

#include <cmath>

#include "../cConvert.h"
#include "DialogHelpers.h"
#include "a_resmanager.h"
#include "gfx/a_imagemanager.h"
#include "gui_names.h"
#include "gui_widget.h"
#include "util/a_log.h"
#include "util/a_payload.h"

namespace {

int16_t clamp16(int32_t v) {
    // Saturates into the int16 range, so 40000 becomes 32767.
    return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : (v > INT16_MAX ? INT16_MAX : v));
}

}  // namespace

CDialogMessage::CDialogMessage() : SaveLoadEntity("<DialogMessage>") {}

CDialogMessage::~CDialogMessage() {
    // Only a window still in the server's tree is moved back.
    if (m_window != nullptr && WidgetAlive(m_window)) {
        m_window->SetPosition(clamp16(m_homeX), clamp16(m_homeY));
        m_window->SetAlpha(m_homeAlpha);
    }
}

void CDialogMessage::Init() {
    if (!BeginInit("Message")) {
        return;
    }
    m_textWidget = Find("text");
    m_icon = Find("PersIcon");
    // The home position and alpha are recorded before any slide moves the window; PlaceForFade
    // aims at this home position.
    m_homeX = m_window->GetX();
    m_homeY = m_window->GetY();
    m_homeAlpha = m_window->GetAlpha(true);
    m_screenHeight = dialogs::ScreenHeight();
    if (GUI::Widget* close = Find("Close")) {
        SubscribeHandler(close, GUI::EventName::Click, &CDialogMessage::OnCloseClick);
    }
    // Clicking the "Close" button or the window itself closes the message at once through Hide,
    // without the fade-out.
    SubscribeHandler(m_window, GUI::EventName::Click, &CDialogMessage::OnCloseClick);
    m_appearSound = dialogs::FindSound("message_appear");

    // A message shown before the window was found goes on where it was, without a second sound.
    const bool open = m_open;
    // The base Init calls the virtual Hide, which resets the open flag and the fade, so both are
    // saved first.
    const float fade = m_fade;
    const int32_t fadeState = m_fadeState;
    CDialogBase::Init();
    // Text and icon set before the window existed reach their widgets now.
    PutText();
    SetPersonageIcon(m_iconPersonage);
    if (open) {
        // ShowFlag rather than Show, so neither the sound nor a restarted slide follows.
        ShowFlag();
        m_fade = fade;
        m_fadeState = fadeState;
        PlaceForFade();
    }
}

void CDialogMessage::ShowFlag() {
    m_open = true;
    CDialogBase::Show();
}

void CDialogMessage::HideFlag() {
    m_open = false;
    CDialogBase::Hide();
}

void CDialogMessage::Show() {
    if (m_window != nullptr) {
        // The window starts at the screen's bottom edge, the point where a fade of 0 puts it.
        m_window->SetPosition(static_cast<int16_t>(m_window->GetX()), clamp16(m_screenHeight));
    }
    m_fadeState = FADE_APPEARING;
    m_fade = 0.0f;
    dialogs::PlayOnce(m_appearSound);
    ShowFlag();
}

bool CDialogMessage::IsVisible() const {
    const bool flag = m_window != nullptr ? m_window->IsVisible(true) : m_open;
    // A message still sliding in counts as visible.
    return flag || m_fadeState == FADE_APPEARING;
}

void CDialogMessage::Hide() {
    // Hidden at once: a slide under way stops too, so the message no longer counts as appearing.
    m_fadeState = FADE_STEADY;
    HideFlag();
}

aRect CDialogMessage::GetRect() const {
    return m_window != nullptr ? CDialogBase::GetRect() : m_rect;
}

void CDialogMessage::SetRect(const aRect& rect) {
    m_rect = rect;
    if (m_window != nullptr) {
        m_window->SetAreaRect(rect);
        // The slide then aims at the new position.
        m_homeX = rect.x;
        m_homeY = rect.y;
    }
}

bool CDialogMessage::OnCloseClick(const GUI::EventArgs& /*args*/) {
    Hide();
    return true;
}

void CDialogMessage::SetText(const std::string& textId, const std::string& group) {
    m_textId = textId;
    m_textGroup = group;
    m_text = dialogs::LocalText(textId, group);
    PutText();
}

void CDialogMessage::PutText() {
    if (m_textWidget != nullptr) {
        m_textWidget->SetText(m_text);
        m_textWidget->Update(0.0f);  // laid out at once
    }
}

void CDialogMessage::ShowText(const std::string& textId, const std::string& group) {
    // The same text while visible does nothing, so a call made every frame neither restarts the
    // slide nor replays the sound.
    if (IsVisible() && textId == m_textId) {
        return;
    }
    SetText(textId, group);
    Show();
}

void CDialogMessage::ShowTextNaming(const std::string& textId, const std::string& group,
                                    const std::u16string& name) {
    std::u16string text = dialogs::LocalText(textId, group);
    // Each "%s" is replaced with the name, and the search resumes after the inserted name, so a
    // name holding "%s" is not expanded again; for example, "Hi %s, %s" with "Bob" gives "Hi Bob,
    // Bob".
    for (std::size_t at = text.find(u"%s"); at != std::u16string::npos; at = text.find(u"%s", at + name.size())) {
        text.replace(at, 2, name);
    }
    // Skipped only when both the id and the final text match, so the same id with a new name is
    // shown again.
    if (IsVisible() && textId == m_textId && text == m_text) {
        return;
    }
    m_textId = textId;
    m_textGroup = group;
    m_text = std::move(text);
    PutText();
    Show();
}

void CDialogMessage::ShowTextTimed(const std::string& textId, const std::string& group, float seconds) {
    const float timeLeft = seconds > 0.0f ? seconds : 0.0f;  // NaN too
    // The same text while visible only restarts the countdown.
    if (IsVisible() && textId == m_textId) {
        m_timeLeft = timeLeft;
        m_autoClose = true;
        return;
    }
    SetText(textId, group);
    m_timeLeft = timeLeft;
    m_autoClose = true;
    Show();
}

void CDialogMessage::Close() {
    // Only a visible message that stands still starts sliding out, from full fade.
    if (IsVisible() && m_fadeState == FADE_STEADY) {
        m_fadeState = FADE_DISAPPEARING;
        m_fade = 1.0f;
    }
}

void CDialogMessage::SetPersonageIcon(const std::string& personage) {
    m_iconPersonage = personage;
    if (m_icon == nullptr) {
        return;
    }
    // For example, personage "agent" looks up the image "agent_icon"; a missing image passes null.
    const std::string name = personage + "_icon";
    CResManager* hub = CResManager::getSingletonPtr();
    aImageManager* images = hub != nullptr ? hub->GetImageManager() : nullptr;
    const aImage* image =
        images != nullptr && images->HasImage(name.c_str(), "") ? images->GetImage(name.c_str(), "") : nullptr;
    dialogs::SetWidgetImage(m_icon, image);
}

void CDialogMessage::Update(float dt) {
    // Zero, negative and NaN steps become 0.
    if (!(dt > 0.0f)) {
        dt = 0.0f;
    }
    if (IsVisible() && m_autoClose) {
        m_timeLeft -= dt;
        // A time that runs out while the message still rises closes it once it stands: Close
        // would do nothing before.
        if (m_timeLeft <= 0.0f && m_fadeState != FADE_APPEARING) {
            m_autoClose = false;
            Close();
        }
    }
    if (m_fadeState == FADE_APPEARING) {
        // Upward slide; on reaching 1 the message stands still.
        m_fade += kFadeSpeed * dt;
        if (m_fade >= 1.0f) {
            m_fade = 1.0f;
            m_fadeState = FADE_STEADY;
        }
    } else if (m_fadeState == FADE_DISAPPEARING) {
        m_fade -= kFadeSpeed * dt;
        if (m_fade <= 0.0f) {
            m_fade = 0.0f;
            m_fadeState = FADE_STEADY;
            // Hide runs once the fade-out ends, and it too leaves the fade state steady.
            Hide();
        }
    } else {
        // A message that stands still is not placed again each frame.
        return;
    }
    PlaceForFade();
}

void CDialogMessage::PlaceForFade() {
    if (m_window == nullptr) {
        return;
    }
    m_window->SetAlpha(m_fade);
    const float height = static_cast<float>(m_screenHeight);
    // The y position moves from the screen height at fade 0 to the home y at fade 1; for example,
    // a screen 768 high, home 600 and fade 0.5 give 684.
    const float y = height - (height - static_cast<float>(m_homeY)) * m_fade;
    m_window->SetPosition(static_cast<int16_t>(m_window->GetX()), c_truncSat<int16_t>(y));
}

aPayloadWriter& CDialogMessage::SaveSelf(SaveLoadSystem& /*system*/, aPayloadWriter& out) {
    // An open message is saved as state 2; otherwise m_state is written as it is, a button result
    // included.
    out.writeInt(m_open ? static_cast<int32_t>(STATE_SHOWN) : m_state);
    out.writeFloat(m_timeLeft);
    out.writeFlag(m_autoClose);
    out.writeFloat(m_fade);
    out.writeInt(m_fadeState);
    // LoadSelf reads the fields back in exactly this order. The text group is not saved.
    out.writeWString(m_text);
    out.writeString(m_textId);
    out.writeString(m_iconPersonage);
    out.writeInt(m_textWidget != nullptr ? m_textWidget->GetX() : 0);
    out.writeInt(m_textWidget != nullptr ? m_textWidget->GetY() : 0);
    return out;
}

aPayloadReader& CDialogMessage::LoadSelf(SaveLoadSystem& /*system*/, aPayloadReader& in) {
    const int32_t state = in.readInt();
    float timeLeft = in.readFloat();
    const bool autoClose = in.readFlag();
    float fade = in.readFloat();
    int32_t fadeState = in.readInt();
    std::u16string text = in.readWString();
    std::string textId = in.readString();
    std::string personage = in.readString();
    const int32_t textX = in.readInt();
    const int32_t textY = in.readInt();
    // Everything is read before anything changes, so a short block leaves the message as it was.
    if (!in.ok()) {
        log_puts("CDialogMessage::LoadSelf - the message block is cut short; message kept");
        return in;
    }
    // Values no game writes are brought back into range, so the fade ends and the timer runs out.
    if (!std::isfinite(timeLeft)) {
        timeLeft = 0.0f;
    }
    // The fade is clamped to [0, 1]; NaN fails both comparisons and becomes 0.
    fade = fade >= 0.0f ? (fade <= 1.0f ? fade : 1.0f) : 0.0f;
    if (fadeState < FADE_STEADY || fadeState > FADE_DISAPPEARING) {
        fadeState = FADE_STEADY;
    }
    // A shown message that stands still is placed at home, fully opaque.
    if (state == STATE_SHOWN && fadeState == FADE_STEADY) {
        fade = 1.0f;
    }

    m_timeLeft = timeLeft;
    m_autoClose = autoClose;
    m_text = std::move(text);
    m_textId = std::move(textId);
    // The text group was not saved, so it is emptied.
    m_textGroup.clear();
    PutText();
    if (m_textWidget != nullptr) {
        // Each call keeps the other coordinate as it currently stands.
        m_textWidget->SetPosition(clamp16(textX), static_cast<int16_t>(m_textWidget->GetY()));
        m_textWidget->SetPosition(static_cast<int16_t>(m_textWidget->GetX()), clamp16(textY));
    }
    SetPersonageIcon(personage);
    // Shown or hidden as saved, without the sound and the slide of Show.
    if (state == STATE_SHOWN) {
        ShowFlag();
    } else {
        HideFlag();
    }
    m_fade = fade;
    m_fadeState = fadeState;
    // The window stands where its fade puts it (a steady open message at home, opaque), whatever
    // an earlier fade left behind.
    PlaceForFade();
    return in;
}
