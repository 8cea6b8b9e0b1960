/*
 * Hover hint balloon. ShowAt sizes the window to its text and places it near a point. Update runs
 * every frame: it times how long the mouse has rested, fades the balloon in, and hides it on
 * movement, a press, or after kShowTime. CanShowAt uses that rest time to decide whether a new
 * balloon may open. m_open stands in for the window's visibility before the window is found. The
 * destructor restores the home size that ShowAt changes.
 */
#include "CDialogHint.h"

#include "DialogHelpers.h"
#include "a_application.h"
#include "a_input_server.h"
#include "gui_widget.h"

CDialogHint::~CDialogHint() {
    if (m_state != STATE_NONE && WidgetAlive(m_window)) {
        m_window->SetSize(static_cast<int16_t>(m_homeWidth), static_cast<int16_t>(m_homeHeight));
    }
}

void CDialogHint::Init() {
    if (!BeginInit("Hint")) {
        return;
    }
    m_text = Find("text");
    // The home size is taken before any ShowAt resizes the window, and it sets the balloon's
    // smallest width.
    m_homeWidth = m_window->GetWidth();
    m_homeHeight = m_window->GetHeight();
    m_sound = dialogs::FindSound("show_hint");
    // The base Init calls Hide, which clears m_open, so a balloon opened before the window was
    // found is shown again afterwards.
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
    m_stillTime = 0.0f;
}

void CDialogHint::Update(float seconds) {
    const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    int x = m_mouseX;
    int y = m_mouseY;
    if (input != nullptr) {
        input->getMousePos(x, y);
    }
    if (x == m_mouseX && y == m_mouseY) {
        m_stillTime += seconds;
    } else {
        m_stillTime = 0.0f;
        m_mouseX = x;
        m_mouseY = y;
    }
    if (!IsVisible()) {
        return;
    }
    const int left = input != nullptr ? input->getButtonState(0) : 0;
    const int right = input != nullptr ? input->getButtonState(1) : 0;
    const bool pressed = left == A_INPUT_PRESSED || left == A_INPUT_HELD || right == A_INPUT_PRESSED ||
                         right == A_INPUT_HELD;
    // A still time of 0 means the mouse moved during this very frame.
    if (m_stillTime == 0.0f || pressed) {
        Hide();
        return;
    }
    if (m_alpha < 1.0f) {
        // Opaque after 0.2 seconds; for example, at 60 frames a second alpha rises by 1/12 per
        // frame.
        m_alpha += 5.0f * seconds;
        if (m_alpha >= 1.0f) {
            m_alpha = 1.0f;
        }
        if (m_window != nullptr) {
            m_window->SetAlpha(m_alpha);
        }
    }
    m_timeShown += seconds;
    if (m_timeShown >= kShowTime) {
        Hide();
    }
}

bool CDialogHint::CanShowAt(int32_t x, int32_t y) const {
    if (IsVisible() || m_stillTime < kMinInterval) {
        return false;
    }
    // Once a balloon has been shown, its point is refused, so resting over the same spot does not
    // reopen it after it timed out.
    return !m_everShown || x != m_x || y != m_y;
}

void CDialogHint::ShowAt(int32_t x, int32_t y, int32_t minWidth, const std::string& textId, const std::string& group) {
    m_everShown = true;
    m_x = x;
    m_y = y;
    m_minWidth = minWidth;
    m_textId = textId;
    m_textGroup = group;
    if (m_window != nullptr) {
        // For example, home width 200 with a text x of 10 gives a window 200 wide, a text 180
        // wide, and a margin of 10 on every side.
        const int32_t width = minWidth > m_homeWidth ? minWidth : m_homeWidth;
        const int32_t margin = m_text != nullptr ? m_text->GetX() : 0;
        m_window->SetWidth(static_cast<int16_t>(width));
        int32_t height = 2 * margin;
        if (m_text != nullptr) {
            m_text->SetWidth(static_cast<int16_t>(width - 2 * margin));
            // A tall box first, so the whole text lays out before it is measured. A measured 43.6
            // rounds to 44, making the window 64 high.
            m_text->SetHeight(1000);
            m_text->SetText(dialogs::LocalText(textId, group));
            const auto h = static_cast<int32_t>(dialogs::TextHeight(m_text) + 0.5f);
            m_text->SetHeight(static_cast<int16_t>(h));
            height += h;
        }
        m_window->SetHeight(static_cast<int16_t>(height));
        const int32_t screenW = dialogs::ScreenWidth();
        const int32_t screenH = dialogs::ScreenHeight();
        // Two pixels above the point. For example, y 50 with height 64 gives -16, so the balloon
        // drops to 74, below the point, and is then kept on screen.
        int32_t top = y - height - 2;
        if (top < 0) {
            top = y + kBelowOffset;
        }
        if (top + height > screenH) {
            top = screenH - height;
        }
        // Centred on x, then kept inside the screen; for example, x 30 with width 200 gives -70,
        // which becomes 0.
        int32_t left = x - width / 2;
        if (left < 0) {
            left = 0;
        }
        if (left + width > screenW) {
            left = screenW - width;
        }
        m_window->SetPosition(static_cast<int16_t>(left), static_cast<int16_t>(top));
        m_window->SetAlpha(0.0f);
    }
    m_alpha = 0.0f;
    m_timeShown = 0.0f;
    dialogs::PlayOnce(m_sound);
    Show();
}
