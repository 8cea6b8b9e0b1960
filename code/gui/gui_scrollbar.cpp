#include "gui_scrollbar.h"

#include <algorithm>
#include <cmath>

#include "gui_control_names.h"
#include "gui_part_link.h"
#include "gui_slider.h"

namespace GUI {

namespace {

// Unlike a slider's, a scroll bar's parts are not clipped by the bar.
void hook(Widget* part, const char* event, SubscriberInterface* binder) {
    if (part == nullptr) return;
    part->SubscribeEvent(event, binder);
    part->SetClipByParent(false);
}

// A length in whole pixels for the 16-bit widget fields; values that are no number give 0.
int16_t pixels(float v) {
    if (!(v > 0.0f)) return 0;
    return static_cast<int16_t>(std::min(v, 32767.0f));
}

}  // namespace

Scrollbar::Scrollbar(std::string_view name) : Widget(name) {
    namespace P = ControlProperty;
    AddProperty(P::Vertical, &m_pVertical);
    AddProperty(P::StepValue, &m_pStepValue);
    AddProperty(P::Stretch, &m_pStretch);
    AddProperty(P::AutoHide, &m_pAutoHide);
    AddEvent(EventName::ThumbTrackStarted);
    AddEvent(EventName::ThumbTrackFinished);
    AddEvent(EventName::PositionChanged);
}

Scrollbar::~Scrollbar() {
    UnsubscribePart(this, m_thumb, EventName::MouseDown, &m_thumbDown);
    UnsubscribePart(this, m_thumb, EventName::MouseUp, &m_thumbUp);
    UnsubscribePart(this, m_thumb, EventName::MouseMove, &m_thumbMove);
    UnsubscribePart(this, m_incButton, EventName::Click, &m_incClick);
    UnsubscribePart(this, m_decButton, EventName::Click, &m_decClick);
}

void Scrollbar::EndFillProperties() {
    Widget::EndFillProperties();
    if (m_pVertical.set) m_vertical = m_pVertical.AsBool();
    if (m_pStepValue.set) m_step = m_pStepValue.AsFloat();
    if (m_pStretch.set) m_stretch = m_pStretch.AsBool();
    if (m_pAutoHide.set) m_autoHide = m_pAutoHide.AsBool();
}

void Scrollbar::Initialize() {
    Widget::Initialize();
    m_thumb = FindPart(this, "_auto_thumb");
    if (m_thumb == nullptr) {
        log_printf("Scrollbar::Initialize - Thumb for scrollbar '%s' not found", GetName().c_str());
    } else {
        hook(m_thumb, EventName::MouseDown, &m_thumbDown);
        hook(m_thumb, EventName::MouseUp, &m_thumbUp);
        hook(m_thumb, EventName::MouseMove, &m_thumbMove);
    }
    m_incButton = FindPart(this, "_auto_incbtn");
    hook(m_incButton, EventName::Click, &m_incClick);
    m_decButton = FindPart(this, "_auto_decbtn");
    hook(m_decButton, EventName::Click, &m_decClick);
}

float Scrollbar::MaxPosition() const {
    const float max = m_totalSize - m_viewSize;
    return max > 0.0f ? max : 0.0f;  // also 0 for sizes that are no number
}

void Scrollbar::PlaceThumb() {
    if (m_thumb == nullptr) return;
    const float max = MaxPosition();
    const int free = ThumbFreeLength(*this, m_thumb, m_vertical);
    int16_t at = 0;
    if (max > 0.0f && free > 0) {
        const float p = std::min(m_position, max) / max;
        at = pixels(p * static_cast<float>(free));
    }
    MoveThumbTo(*m_thumb, m_vertical, at);
}

bool Scrollbar::OnThumbMouseDown(const EventArgs& args) {
    const auto* m = dynamic_cast<const MouseEventArgs*>(&args);
    if (m == nullptr || m->button != MOUSE_LEFT) return true;
    m_dragging = true;
    m_grabOffset = m_vertical ? m->y : m->x;
    WidgetEventArgs a(this);
    OnThumbTrackStarted(a);
    return true;
}

bool Scrollbar::OnThumbMouseUp(const EventArgs& args) {
    const auto* m = dynamic_cast<const MouseEventArgs*>(&args);
    if (m == nullptr || m->button != MOUSE_LEFT) return true;
    m_dragging = false;
    WidgetEventArgs a(this);
    OnThumbTrackFinished(a);
    return true;
}

bool Scrollbar::OnThumbMouseMove(const EventArgs& args) {
    const auto* m = dynamic_cast<const MouseEventArgs*>(&args);
    if (m == nullptr || !m_dragging || m_thumb == nullptr) return true;
    int moved = 0;
    int free = 0;
    // The thumb's "Moved" handlers may delete the bar.
    if (!DragThumbAlong(*this, *m_thumb, m_vertical, *m, m_grabOffset, moved, free)) return true;
    m_position = std::clamp(MaxPosition() * static_cast<float>(moved) / static_cast<float>(free), 0.0f, MaxPosition());
    WidgetEventArgs a(this);
    OnPositionChanged(a);
    return true;
}

bool Scrollbar::OnIncrementClick(const EventArgs&) {
    return true;
}

bool Scrollbar::OnDecrementClick(const EventArgs&) {
    return true;
}

void Scrollbar::OnThumbTrackStarted(WidgetEventArgs& args) {
    LaunchEvent(EventName::ThumbTrackStarted, args);
}

void Scrollbar::OnThumbTrackFinished(WidgetEventArgs& args) {
    LaunchEvent(EventName::ThumbTrackFinished, args);
}

void Scrollbar::OnPositionChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::PositionChanged, args);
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
            const int16_t length = pixels(static_cast<float>(own) / ratio);
            if (m_vertical) {
                m_thumb->SetSize(static_cast<int16_t>(m_thumb->GetWidth()), length);
            } else {
                m_thumb->SetSize(length, static_cast<int16_t>(m_thumb->GetHeight()));
            }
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
            const auto length = static_cast<int16_t>(std::max(own, 0));
            if (m_vertical) {
                m_thumb->SetSize(static_cast<int16_t>(m_thumb->GetWidth()), length);
            } else {
                m_thumb->SetSize(length, static_cast<int16_t>(m_thumb->GetHeight()));
            }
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
