#pragma once

#include <cstdint>
#include <string>

#include "../CDialogBase.h"
#include "util/a_rect.h"
#include "util/a_timer.h"

namespace GUI {
class Widget;
}

// The message dialog that speaks to the player over the room (window "Message"). Rooms ask whether
// it is visible and whether a click lies in its window before they take the click. Without its
// window (a layout that lacks it, or no GUI at all) it still keeps its text, its timing and whether
// it is open, so the game runs the same.
class CDialogMessage : public CDialogBase {
public:
    void Init() override;
    void Show() override;
    bool IsVisible() const override;
    void Hide() override;
    aRect GetRect() const override;

    // Shows a localised text; a text id already shown is not restarted.
    void ShowText(const std::string& textId, const std::string& group);
    // As ShowText; the message closes itself after `seconds`.
    void ShowTextTimed(const std::string& textId, const std::string& group, float seconds);
    void Close();
    // Closes a timed message whose time is up.
    void Update();

    // Places the window (or, without one, the area clicks are tested against).
    void SetRect(const aRect& rect);
    bool IsPointInside(int32_t x, int32_t y) const {
        return IsVisible() && GetRect().Contains(static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
    const std::string& GetTextId() const { return m_textId; }
    const std::string& GetTextGroup() const { return m_textGroup; }
    // Seconds left before a timed message closes; 0 for a message that stays.
    float GetTimeLeft() const;

private:
    // Clicks on "Close" and on the window close the message at once.
    bool OnCloseClick(const GUI::EventArgs& args);

    bool m_open = false;
    GUI::Widget* m_textWidget = nullptr;
    aRect m_rect;
    std::string m_textId;
    std::string m_textGroup;
    float m_closeAfter = 0.0f;
    aTimer m_shown;
};
