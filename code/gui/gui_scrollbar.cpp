#include "gui_scrollbar.h"

#include <algorithm>
#include <cmath>

#include "gui_control_names.h"

namespace GUI {

namespace {

// A length in whole pixels for the 16-bit widget fields; values that are no number give 0.
int16_t pixels(float v) {
    if (!(v > 0.0f)) return 0;
    return static_cast<int16_t>(std::min(v, 32767.0f));
}

}  // namespace

// Unlike a slider's, a scroll bar's parts are not clipped by the bar.
Scrollbar::Scrollbar(std::string_view name) : ThumbTrack(name, "Scrollbar", "scrollbar", 0.0f, false) {
    namespace P = ControlProperty;
    AddBoolProperty(P::Stretch, &m_pStretch);
    AddBoolProperty(P::AutoHide, &m_pAutoHide);
}

void Scrollbar::EndFillProperties() {
    ThumbTrack::EndFillProperties();
    if (m_pStretch.set) m_stretch = m_pStretch.AsBool();
    if (m_pAutoHide.set) m_autoHide = m_pAutoHide.AsBool();
}

float Scrollbar::MaxPosition() const {
    const float max = m_totalSize - m_viewSize;
    return max > 0.0f ? max : 0.0f;  // also 0 for sizes that are no number
}

void Scrollbar::PlaceThumb() {
    if (m_thumb == nullptr) return;
    const float max = MaxPosition();
    const int free = FreeLength();
    int16_t at = 0;
    if (max > 0.0f && free > 0) {
        const float p = std::min(m_position, max) / max;
        at = pixels(p * static_cast<float>(free));
    }
    MoveThumbTo(at);
}

float Scrollbar::DraggedPosition(int moved, int free) const {
    return std::clamp(MaxPosition() * static_cast<float>(moved) / static_cast<float>(free), 0.0f, MaxPosition());
}

void Scrollbar::SizeThumbAlong(int16_t length) {
    if (m_vertical) {
        m_thumb->SetSize(static_cast<int16_t>(m_thumb->GetWidth()), length);
    } else {
        m_thumb->SetSize(length, static_cast<int16_t>(m_thumb->GetHeight()));
    }
}

void Scrollbar::SetViewSize(float size) {
    m_viewSize = size;
    UpdateThumb();
}

void Scrollbar::SetTotalSize(float size) {
    m_totalSize = size;
    UpdateThumb();
}

void Scrollbar::SetScrollPosition(float position) {
    // Content that fits gives a maximum of 0: the position never goes below 0 nor becomes no number.
    const float p = position > 0.0f ? std::min(position, MaxPosition()) : 0.0f;
    if (p == m_position) return;
    m_position = p;
    const WidgetGuard alive(this);
    PlaceThumb();
    if (!alive) return;
    WidgetEventArgs a(this);
    OnPositionChanged(a);
}

void Scrollbar::UpdateThumb() {
    // The parts' events (sized, shown, enabled, moved) may delete the bar.
    const WidgetGuard alive(this);
    const int own = m_vertical ? GetHeight() : GetWidth();
    const float ratio = m_viewSize > 0.0f ? m_totalSize / m_viewSize : (m_totalSize > 0.0f ? INFINITY : 0.0f);
    if (ratio > 1.0f) {
        if (m_thumb != nullptr && m_stretch) {
            SizeThumbAlong(pixels(static_cast<float>(own) / ratio));
        }
        // Content that grows past the view again gets back the parts that were turned off.
        if (m_partsOff) {
            m_partsOff = false;
            if (m_thumb != nullptr) m_thumb->SetVisible(true);
            if (m_incButton != nullptr) m_incButton->SetEnabled(true);
            if (m_decButton != nullptr) m_decButton->SetEnabled(true);
        }
        if (!alive) return;
        SetVisible(true);
    } else if (m_autoHide) {
        SetVisible(false);
        return;
    } else if (m_thumb != nullptr) {
        if (m_stretch) {
            SizeThumbAlong(static_cast<int16_t>(std::max(own, 0)));
        } else {
            m_partsOff = true;
            m_thumb->SetVisible(false);
            if (m_incButton != nullptr) m_incButton->SetEnabled(false);
            if (m_decButton != nullptr) m_decButton->SetEnabled(false);
        }
    }
    if (alive) PlaceThumb();
}

}  // namespace GUI
