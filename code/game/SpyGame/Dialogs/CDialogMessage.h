#pragma once

#include <cstdint>
#include <string>

#include "../CDialogBase.h"
#include "util/a_rect.h"
#include "util/a_timer.h"

// The message dialog that speaks to the player over the room. Rooms ask whether it is visible and
// whether a click lies in its window before they take the click.
class CDialogMessage : public CDialogBase {
public:
    // Shows a localised text; a text id already shown is not restarted.
    void ShowText(const std::string& textId, const std::string& group);
    // As ShowText; the message closes itself after `seconds`.
    void ShowTextTimed(const std::string& textId, const std::string& group, float seconds);
    void Close();
    // Closes a timed message whose time is up.
    void Update();

    void SetRect(const aRect& rect) { m_rect = rect; }
    const aRect& GetRect() const { return m_rect; }
    bool IsPointInside(int32_t x, int32_t y) const {
        return IsVisible() && m_rect.Contains(static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
    const std::string& GetTextId() const { return m_textId; }
    const std::string& GetTextGroup() const { return m_textGroup; }
    // Seconds left before a timed message closes; 0 for a message that stays.
    float GetTimeLeft() const;

private:
    aRect m_rect;
    std::string m_textId;
    std::string m_textGroup;
    float m_closeAfter = 0.0f;
    aTimer m_shown;
};
