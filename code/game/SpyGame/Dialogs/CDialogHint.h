#pragma once

#include <cstdint>
#include <string>

#include "../CDialogBase.h"
#include "util/a_timer.h"

namespace GUI {
class Widget;
}

// The hint balloon (window "Hint"): a localised text above (or below) a point of the screen.
// Without its window it still keeps whether it is open and where it was shown.
class CDialogHint : public CDialogBase {
public:
    void Init() override;
    void Show() override;
    bool IsVisible() const override;
    void Hide() override;
    // Called every frame by the in-game interface.
    void Update(float seconds);

    // Seconds that must pass between two balloons.
    static constexpr float kMinInterval = 0.5f;

    // True when no balloon is visible, the last one was shown at least kMinInterval ago and the
    // point differs from the last balloon's point.
    bool CanShowAt(int32_t x, int32_t y) const;
    void ShowAt(int32_t x, int32_t y, int32_t minWidth, const std::string& textId, const std::string& group);

    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    int32_t GetMinWidth() const { return m_minWidth; }
    const std::string& GetTextId() const { return m_textId; }
    const std::string& GetTextGroup() const { return m_textGroup; }

private:
    bool m_open = false;
    GUI::Widget* m_text = nullptr;
    bool m_everShown = false;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_minWidth = 0;
    std::string m_textId;
    std::string m_textGroup;
    aTimer m_sinceShown;
};
