#pragma once

#include <cstdint>
#include <string>

#include "CDialogBase.h"

namespace GUI {
class Widget;
}
class aSound;

// The hint balloon (window "Hint"): a localised text above (or below) a point of the screen, as
// wide as asked and as high as its text. It appears only after the mouse has rested for
// kMinInterval seconds, goes as soon as the mouse moves or a button is pressed, and after
// kShowTime seconds at most. Without its window it still keeps whether it is open and where it
// was shown.
class CDialogHint : public CDialogBase {
public:
    // Seconds the mouse must rest before a balloon may appear.
    static constexpr float kMinInterval = 0.5f;
    // Seconds a balloon stays at most.
    static constexpr float kShowTime = 20.0f;
    // A balloon that does not fit above its point opens this far below it.
    static constexpr int32_t kBelowOffset = 24;

    CDialogHint() = default;
    ~CDialogHint() override;

    void Init() override;
    void Show() override;
    bool IsVisible() const override;
    void Hide() override;
    // Called every frame by the in-game interface: measures how long the mouse has rested, fades
    // the balloon in and takes it away.
    void Update(float seconds);

    // True when no balloon is visible, the mouse has rested kMinInterval seconds and the point
    // differs from the last balloon's point.
    bool CanShowAt(int32_t x, int32_t y) const;
    void ShowAt(int32_t x, int32_t y, int32_t minWidth, const std::string& textId, const std::string& group);

    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    int32_t GetMinWidth() const { return m_minWidth; }
    const std::string& GetTextId() const { return m_textId; }
    const std::string& GetTextGroup() const { return m_textGroup; }
    float GetStillTime() const { return m_stillTime; }
    float GetAlpha() const { return m_alpha; }

private:
    bool m_open = false;
    GUI::Widget* m_text = nullptr;
    int32_t m_homeWidth = 0;
    int32_t m_homeHeight = 0;
    float m_alpha = 0.0f;
    float m_timeShown = 0.0f;
    bool m_everShown = false;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
    float m_stillTime = 0.0f;
    aSound* m_sound = nullptr;
    int32_t m_minWidth = 0;
    std::string m_textId;
    std::string m_textGroup;
};
