#include "gui_slider.h"

#include <algorithm>
#include <cmath>

#include "gui_control_names.h"
#include "gui_part_link.h"

namespace GUI {

bool DragThumb(int t, int freeLength, int d, int c, int grabOffset, int& moved) {
    if (freeLength <= 0) return false;
    if (d < 0) {
        if (c > grabOffset || t < 1) return false;
        moved = std::max(t + d, 0);
    } else {
        if (d < 1 || c < grabOffset || t >= freeLength) return false;
        moved = std::min(t + d, freeLength);
    }
    return true;
}

int ThumbFreeLength(const Widget& track, const Widget* thumb, bool vertical) {
    if (thumb == nullptr) return 0;
    return vertical ? track.GetHeight() - thumb->GetHeight() : track.GetWidth() - thumb->GetWidth();
}

void MoveThumbTo(Widget& thumb, bool vertical, int16_t at) {
    if (vertical) {
        thumb.SetPosition(static_cast<int16_t>(thumb.GetX()), at);
    } else {
        thumb.SetPosition(at, static_cast<int16_t>(thumb.GetY()));
    }
}

bool DragThumbAlong(Widget& track, Widget& thumb, bool vertical, const MouseEventArgs& m, int grabOffset, int& moved,
                    int& free) {
    free = ThumbFreeLength(track, &thumb, vertical);
    const int t = vertical ? thumb.GetY() : thumb.GetX();
    if (!DragThumb(t, free, vertical ? m.dy : m.dx, vertical ? m.y : m.x, grabOffset, moved)) return false;
    const WidgetGuard alive(&track);
    MoveThumbTo(thumb, vertical, static_cast<int16_t>(moved));
    return static_cast<bool>(alive);
}

namespace {

// Subscribes the binder to the part's event when the part exists.
void hook(Widget* part, const char* event, SubscriberInterface* binder) {
    if (part != nullptr) part->SubscribeEvent(event, binder);
}

// The value clamped to 0..1; a value that is no number becomes 0.
float unitClamp(float v) {
    return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f);
}

}  // namespace

Slider::Slider(std::string_view name) : Widget(name) {
    AddProperty(ControlProperty::Vertical, &m_pVertical);
    AddProperty(ControlProperty::StepValue, &m_pStepValue);
    AddEvent(EventName::ThumbTrackStarted);
    AddEvent(EventName::ThumbTrackFinished);
    AddEvent(EventName::PositionChanged);
}

Slider::~Slider() {
    UnsubscribePart(this, m_thumb, EventName::MouseDown, &m_thumbDown);
    UnsubscribePart(this, m_thumb, EventName::MouseUp, &m_thumbUp);
    UnsubscribePart(this, m_thumb, EventName::MouseMove, &m_thumbMove);
    UnsubscribePart(this, m_incButton, EventName::Click, &m_incClick);
    UnsubscribePart(this, m_decButton, EventName::Click, &m_decClick);
}

void Slider::EndFillProperties() {
    Widget::EndFillProperties();
    if (m_pVertical.set) m_vertical = m_pVertical.AsBool();
    if (m_pStepValue.set) m_step = m_pStepValue.AsFloat();
}

void Slider::Initialize() {
    Widget::Initialize();
    m_thumb = FindPart(this, "_auto_thumb");
    if (m_thumb == nullptr) {
        log_printf("Slider::Initialize - Thumb for slider '%s' not found", GetName().c_str());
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

bool Slider::OnThumbMouseDown(const EventArgs& args) {
    const auto* m = dynamic_cast<const MouseEventArgs*>(&args);
    if (m == nullptr || m->button != MOUSE_LEFT) return true;
    m_dragging = true;
    m_grabOffset = m_vertical ? m->y : m->x;
    WidgetEventArgs a(this);
    OnThumbTrackStarted(a);
    return true;
}

bool Slider::OnThumbMouseUp(const EventArgs& args) {
    const auto* m = dynamic_cast<const MouseEventArgs*>(&args);
    if (m == nullptr || m->button != MOUSE_LEFT) return true;
    m_dragging = false;
    WidgetEventArgs a(this);
    OnThumbTrackFinished(a);
    return true;
}

bool Slider::OnThumbMouseMove(const EventArgs& args) {
    const auto* m = dynamic_cast<const MouseEventArgs*>(&args);
    if (m == nullptr || !m_dragging || m_thumb == nullptr) return true;
    int moved = 0;
    int free = 0;
    // The thumb's "Moved" handlers may delete the slider.
    if (!DragThumbAlong(*this, *m_thumb, m_vertical, *m, m_grabOffset, moved, free)) return true;
    m_position = unitClamp(static_cast<float>(moved) / static_cast<float>(free));
    WidgetEventArgs a(this);
    OnPositionChanged(a);
    return true;
}

bool Slider::OnIncrementClick(const EventArgs&) {
    SetSliderPosition(m_position + m_step);
    return true;
}

bool Slider::OnDecrementClick(const EventArgs&) {
    SetSliderPosition(m_position - m_step);
    return true;
}

void Slider::OnThumbTrackStarted(WidgetEventArgs& args) {
    LaunchEvent(EventName::ThumbTrackStarted, args);
}

void Slider::OnThumbTrackFinished(WidgetEventArgs& args) {
    LaunchEvent(EventName::ThumbTrackFinished, args);
}

void Slider::OnPositionChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::PositionChanged, args);
}

void Slider::SetSliderPosition(float position) {
    const WidgetGuard alive(this);
    if (position != m_position) {
        m_position = unitClamp(position);
        if (m_thumb != nullptr) {
            const int free = std::max(ThumbFreeLength(*this, m_thumb, m_vertical), 0);
            MoveThumbTo(*m_thumb, m_vertical, static_cast<int16_t>(static_cast<float>(free) * m_position));
        }
    }
    if (!alive) return;
    WidgetEventArgs a(this);
    OnPositionChanged(a);
}

}  // namespace GUI
