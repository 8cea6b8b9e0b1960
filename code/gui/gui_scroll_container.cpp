/*
 * Keeps a scroll offset in step with up to two scroll bars, which Initialize looks up among the
 * parts and subscribes to. When a user drags a bar, OnHScroll or OnVScroll copies the bar's
 * position and fires PositionChanged. A move made in code goes through SetScrollPosition, which
 * clamps it, sets m_updating while it pushes the position to the bars so their echoes are dropped,
 * and then fires the event itself. Resizes and content-size changes pass on to the bars as their
 * view and total sizes. OnSized, SetScrollPosition and SetContentSize hold a WidgetGuard and stop
 * if a bar's events deleted the container.
 */
#include "gui_scroll_container.h"

#include <algorithm>

#include "gui_part_link.h"
#include "gui_scrollbar.h"

namespace GUI {

namespace {

// v clamped to 0 .. max(0, content - view); a value that is no number becomes 0.
float clampOffset(float v, float content, float view) {
    // Example: content 300 and view 100 give max 200, so v 250 becomes 200 and v -5 becomes 0.
    // Content 80 with view 100 gives max -20, so the offset is 0.
    const float max = content - view;
    // The negated comparisons are false for NaN, so a NaN max or v also returns 0.
    if (!(max > 0.0f) || !(v > 0.0f)) return 0.0f;
    return std::min(v, max);
}

}  // namespace

ScrollContainer::ScrollContainer(std::string_view name) : Widget(name) {
    AddEvent(EventName::PositionChanged);
}

ScrollContainer::~ScrollContainer() {
    // The hooks are members of this object, so the bars must drop their subscriptions to them
    // before the hooks are destroyed.
    UnsubscribePart(this, m_hScroll, EventName::PositionChanged, &m_hHook);
    UnsubscribePart(this, m_vScroll, EventName::PositionChanged, &m_vHook);
}

void ScrollContainer::Initialize() {
    Widget::Initialize();
    auto attach = [this](const char* suffix, _memberBinder<ScrollContainer>* hook) -> Scrollbar* {
        auto* bar = dynamic_cast<Scrollbar*>(FindPart(this, suffix));
        if (bar == nullptr) return nullptr;
        bar->SubscribeEvent(EventName::PositionChanged, hook);
        bar->SetClipByParent(false);
        return bar;
    };
    m_hScroll = attach("_auto_hscroll", &m_hHook);
    m_vScroll = attach("_auto_vscroll", &m_vHook);
}

void ScrollContainer::OnSized(WidgetEventArgs& args) {
    // The bars' own events may delete this container.
    const WidgetGuard alive(this);
    if (m_hScroll != nullptr) m_hScroll->SetViewSize(static_cast<float>(GetWidth()));
    if (alive && m_vScroll != nullptr) m_vScroll->SetViewSize(static_cast<float>(GetHeight()));
    if (alive) Widget::OnSized(args);
}

bool ScrollContainer::OnHScroll(const EventArgs&) {
    // m_updating is true while SetScrollPosition moves the bars. The PositionChanged that a bar
    // sends back lands here and is dropped, so the event fires once per change.
    if (m_updating || m_hScroll == nullptr) return false;
    m_scrollX = m_hScroll->GetPosition();
    WidgetEventArgs args(this);
    OnPositionChanged(args);
    return true;
}

bool ScrollContainer::OnVScroll(const EventArgs&) {
    if (m_updating || m_vScroll == nullptr) return false;
    m_scrollY = m_vScroll->GetPosition();
    WidgetEventArgs args(this);
    OnPositionChanged(args);
    return true;
}

void ScrollContainer::OnPositionChanged(WidgetEventArgs& args) {
    LaunchEvent(EventName::PositionChanged, args);
}

void ScrollContainer::SetScrollPosition(float x, float y) {
    const float nx = clampOffset(x, m_contentWidth, static_cast<float>(GetWidth()));
    const float ny = clampOffset(y, m_contentHeight, static_cast<float>(GetHeight()));
    if (nx == m_scrollX && ny == m_scrollY) return;
    m_updating = true;
    // The bars' other subscribers may delete this container.
    const WidgetGuard alive(this);
    if (m_hScroll != nullptr) m_hScroll->SetScrollPosition(nx);
    if (alive && m_vScroll != nullptr) m_vScroll->SetScrollPosition(ny);
    // The container is gone, so no member is touched.
    if (!alive) return;
    m_scrollX = nx;
    m_scrollY = ny;
    m_updating = false;
    WidgetEventArgs args(this);
    OnPositionChanged(args);
}

void ScrollContainer::SetContentSize(float width, float height) {
    m_contentWidth = width;
    m_contentHeight = height;
    const WidgetGuard alive(this);
    if (m_hScroll != nullptr) m_hScroll->SetTotalSize(width);
    if (alive && m_vScroll != nullptr) m_vScroll->SetTotalSize(height);
    // The existing offset is clamped again. Example: content shrinking to 150 with a 100-wide view
    // pulls an offset of 300 back to 50 and fires PositionChanged.
    if (alive) SetScrollPosition(m_scrollX, m_scrollY);
}

}  // namespace GUI
