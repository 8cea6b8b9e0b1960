#include "gui_slider.h"

#include <algorithm>

namespace GUI {

namespace {

// The value clamped to 0..1; a value that is no number becomes 0.
float unitClamp(float v) {
    return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f);
}

}  // namespace

// A slider's parts are clipped by it, as any child is.
Slider::Slider(std::string_view name) : ThumbTrack(name, "Slider", "slider", 0.1f, true) {}

float Slider::DraggedPosition(int moved, int free) const {
    return unitClamp(static_cast<float>(moved) / static_cast<float>(free));
}

bool Slider::OnIncrementClick(const EventArgs&) {
    SetSliderPosition(m_position + m_step);
    return true;
}

bool Slider::OnDecrementClick(const EventArgs&) {
    SetSliderPosition(m_position - m_step);
    return true;
}

void Slider::SetSliderPosition(float position) {
    const WidgetGuard alive(this);
    if (position != m_position) {
        m_position = unitClamp(position);
        if (m_thumb != nullptr) {
            const int free = std::max(FreeLength(), 0);
            MoveThumbTo(static_cast<int16_t>(static_cast<float>(free) * m_position));
        }
    }
    if (!alive) return;
    WidgetEventArgs a(this);
    OnPositionChanged(a);
}

}  // namespace GUI
