/*
 * Implements the thumb dragging shared by sliders and scroll bars. Initialize finds the thumb and
 * the optional buttons among the widget's named parts and subscribes member binders to their mouse
 * and click events; the destructor unsubscribes them. A left press on the thumb starts a drag and
 * records where the thumb was grabbed. Each move runs DragThumb for the new place, moves the thumb
 * there, and turns that place into a position through the subclass's DraggedPosition. The left
 * release ends the drag, and each phase fires its own event.
 */
#include "gui_thumb_track.h"

#include <algorithm>

#include "gui_control_names.h"
#include "gui_part_link.h"
#include "util/a_log.h"

namespace GUI {

bool DragThumb(int t, int freeLength, int d, int c, int grabOffset, int& moved) {
    if (freeLength <= 0) return false;
    // Moving back, the thumb follows only while the cursor is at or before the grab point and the
    // thumb is not at 0. For example, t = 10 with d = -15 gives max(-5, 0) = 0. Later rightward
    // moves with c = 2 and a grab offset of 5 then fail until the cursor reaches 5 again.
    if (d < 0) {
        if (c > grabOffset || t < 1) return false;
        moved = std::max(t + d, 0);
    } else {
        // d = 0 never moves. Moving forward mirrors the backward rule, stopping at freeLength.
        if (d < 1 || c < grabOffset || t >= freeLength) return false;
        moved = std::min(t + d, freeLength);
    }
    return true;
}

ThumbTrack::ThumbTrack(std::string_view name, const char* kind, const char* noun, float step, bool clipParts)
    : Widget(name), m_step(step), m_kind(kind), m_noun(noun), m_clipParts(clipParts) {
    AddBoolProperty(ControlProperty::Vertical, &m_pVertical);
    AddProperty(ControlProperty::StepValue, &m_pStepValue);
    AddEvent(EventName::ThumbTrackStarted);
    AddEvent(EventName::ThumbTrackFinished);
    AddEvent(EventName::PositionChanged);
}

ThumbTrack::~ThumbTrack() {
    UnsubscribePart(this, m_thumb, EventName::MouseDown, &m_thumbDown);
    UnsubscribePart(this, m_thumb, EventName::MouseUp, &m_thumbUp);
    UnsubscribePart(this, m_thumb, EventName::MouseMove, &m_thumbMove);
    UnsubscribePart(this, m_incButton, EventName::Click, &m_incClick);
    UnsubscribePart(this, m_decButton, EventName::Click, &m_decClick);
}

void ThumbTrack::EndFillProperties() {
    Widget::EndFillProperties();
    // Only properties given in the script replace the values from the constructor.
    if (m_pVertical.set) m_vertical = m_pVertical.AsBool();
    if (m_pStepValue.set) m_step = m_pStepValue.AsFloat();
}

void ThumbTrack::Hook(Widget* part, const char* event, SubscriberInterface* binder) {
    if (part == nullptr) return;
    part->SubscribeEvent(event, binder);
    // An unclipped part is drawn and hit-tested beyond the track's own rectangle.
    if (!m_clipParts) part->SetClipByParent(false);
}

void ThumbTrack::Initialize() {
    Widget::Initialize();
    m_thumb = FindPart(this, "_auto_thumb");
    // Only a missing thumb is logged; the buttons are optional because Hook returns on null.
    if (m_thumb == nullptr) {
        log_printf("%s::Initialize - Thumb for %s '%s' not found", m_kind, m_noun, GetName().c_str());
    } else {
        Hook(m_thumb, EventName::MouseDown, &m_thumbDown);
        Hook(m_thumb, EventName::MouseUp, &m_thumbUp);
        Hook(m_thumb, EventName::MouseMove, &m_thumbMove);
    }
    m_incButton = FindPart(this, "_auto_incbtn");
    Hook(m_incButton, EventName::Click, &m_incClick);
    m_decButton = FindPart(this, "_auto_decbtn");
    Hook(m_decButton, EventName::Click, &m_decClick);
}

int ThumbTrack::FreeLength() const {
    if (m_thumb == nullptr) return 0;
    // For example, a track 200 high with a 40-high thumb gives 160.
    return m_vertical ? GetHeight() - m_thumb->GetHeight() : GetWidth() - m_thumb->GetWidth();
}

void ThumbTrack::MoveThumbTo(int16_t at) {
    if (m_thumb == nullptr) return;
    if (m_vertical) {
        m_thumb->SetPosition(static_cast<int16_t>(m_thumb->GetX()), at);
    } else {
        m_thumb->SetPosition(at, static_cast<int16_t>(m_thumb->GetY()));
    }
}

bool ThumbTrack::OnThumbMouseDown(const EventArgs& args) {
    const auto* m = dynamic_cast<const MouseEventArgs*>(&args);
    // Other buttons return without starting a drag.
    if (m == nullptr || m->button != MOUSE_LEFT) return true;
    m_dragging = true;
    // The grab offset is in the thumb's own coordinates; DragThumb compares later cursor positions
    // with it.
    m_grabOffset = m_vertical ? m->y : m->x;
    WidgetEventArgs a(this);
    OnThumbTrackStarted(a);
    return true;
}

bool ThumbTrack::OnThumbMouseUp(const EventArgs& args) {
    const auto* m = dynamic_cast<const MouseEventArgs*>(&args);
    if (m == nullptr || m->button != MOUSE_LEFT) return true;
    m_dragging = false;
    WidgetEventArgs a(this);
    OnThumbTrackFinished(a);
    return true;
}

bool ThumbTrack::OnThumbMouseMove(const EventArgs& args) {
    const auto* m = dynamic_cast<const MouseEventArgs*>(&args);
    // Moves outside a drag, or with no thumb, change nothing.
    if (m == nullptr || !m_dragging || m_thumb == nullptr) return true;
    const int free = FreeLength();
    const int t = m_vertical ? m_thumb->GetY() : m_thumb->GetX();
    int moved = 0;
    if (!DragThumb(t, free, m_vertical ? m->dy : m->dx, m_vertical ? m->y : m->x, m_grabOffset, moved)) return true;
    // The thumb's "Moved" handlers may delete the track.
    const WidgetGuard alive(this);
    // MoveThumbTo goes through SetPosition, which fires the thumb's Moved event.
    MoveThumbTo(static_cast<int16_t>(moved));
    if (!alive) return true;
    // free is above 0 here, because DragThumb returns false otherwise.
    m_position = DraggedPosition(moved, free);
    WidgetEventArgs a(this);
    OnPositionChanged(a);
    return true;
}

bool ThumbTrack::OnIncrementClick(const EventArgs&) {
    return true;
}

bool ThumbTrack::OnDecrementClick(const EventArgs&) {
    return true;
}

void ThumbTrack::OnThumbTrackStarted(WidgetEventArgs& args) {
    LaunchEvent(EventName::ThumbTrackStarted, args);
}

void ThumbTrack::OnThumbTrackFinished(WidgetEventArgs& args) {
    LaunchEvent(EventName::ThumbTrackFinished, args);
}

void ThumbTrack::OnPositionChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::PositionChanged, args);
}

}  // namespace GUI
