/*
 * Implements a window widget that draws itself from styles and can be dragged with the left
 * button. The constructor binds the script properties and drag events, and EndFillProperties then
 * turns style names into Style pointers through the server singleton. Mouse down records an anchor
 * point in the parent's coordinates, mouse moves shift the window by how far the pointer has
 * travelled, and mouse up ends the drag. Each of these steps raises its own event.
 */
#include "gui_window.h"

#include <algorithm>

#include "gui_color.h"
#include "gui_server.h"
#include "gui_style.h"

namespace GUI {

Window::Window(std::string_view name) : Widget(name) {
    AddBoolProperty(PropertyName::Drag, &m_pDrag);
    AddProperty(PropertyName::NormalStyle, &m_pNormalStyle);
    AddProperty(PropertyName::HoverStyle, &m_pHoverStyle);
    AddProperty(PropertyName::DisabledStyle, &m_pDisabledStyle);
    AddEvent(EventName::DragStarted);
    AddEvent(EventName::Dragging);
    AddEvent(EventName::DragFinished);
}

Window::~Window() = default;

void Window::EndFillProperties() {
    Widget::EndFillProperties();
    Server* server = Server::getSingletonPtr();
    // Only properties the script set replace the current values. With no server, a style name
    // yields null.
    auto style = [server](const PropertyValue& p) { return server != nullptr ? server->GetStyle(p.value) : nullptr; };
    if (m_pNormalStyle.set) m_normalStyle = style(m_pNormalStyle);
    if (m_pHoverStyle.set) m_hoverStyle = style(m_pHoverStyle);
    if (m_pDisabledStyle.set) m_disabledStyle = style(m_pDisabledStyle);
    if (m_pDrag.set) m_dragEnabled = m_pDrag.AsBool();
}

void Window::Draw() {
    const aRect r = GetScreenRect();
    const float a = GetAlpha(false);
    // The normal style is drawn while the window is enabled, or when it has no disabled style.
    // Hover is drawn over it, faded by the hover level.
    if (IsEnabled(false) || m_disabledStyle == nullptr) {
        if (m_normalStyle != nullptr) m_normalStyle->Draw(r.x, r.y, r.width, r.height, WhiteColor(a));
        if (m_hoverStyle != nullptr) {
            m_hoverStyle->Draw(r.x, r.y, r.width, r.height, WhiteColor(a * GetHoverLevel()));
        }
    } else {
        m_disabledStyle->Draw(r.x, r.y, r.width, r.height, WhiteColor(a));
    }
}

void Window::OnMouseDown(MouseEventArgs& args) {
    const WidgetGuard alive(this);
    Widget::OnMouseDown(args);
    // The base handler can run script events that destroy this window, so the guard is checked
    // before any member is used.
    if (!alive || !m_dragEnabled || args.button != MOUSE_LEFT) return;
    m_anchorX = GetRelativeX() + args.x;
    m_anchorY = GetRelativeY() + args.y;
    // The anchor is the pointer in the parent's coordinates, and a drag starts only if that point
    // lies inside the parent.
    if (GetParent() != nullptr && GetParent()->IsPointInside(m_anchorX, m_anchorY)) {
        m_dragging = true;
        WidgetEventArgs drag(this);
        OnDragStarted(drag);
    }
}

void Window::OnMouseMove(MouseEventArgs& args) {
    const WidgetGuard alive(this);
    Widget::OnMouseMove(args);
    if (!alive || !m_dragging || (args.dx == 0 && args.dy == 0) || GetParent() == nullptr) return;
    // The point is clamped into the parent, and max keeps the bound at least 0 for an empty
    // parent. For example, with a parent width of 40, a point of 55 becomes 39, so the window
    // moves by 39 minus the anchor.
    const int x = std::clamp(GetRelativeX() + args.x, 0, std::max(GetParent()->GetWidth() - 1, 0));
    const int y = std::clamp(GetRelativeY() + args.y, 0, std::max(GetParent()->GetHeight() - 1, 0));
    SetPosition(static_cast<int16_t>(GetX() + x - m_anchorX), static_cast<int16_t>(GetY() + y - m_anchorY));
    if (!alive) return;  // a "Moved" handler closed the window
    m_anchorX = x;
    m_anchorY = y;
    WidgetEventArgs drag(this);
    OnDragging(drag);
}

void Window::OnMouseUp(MouseEventArgs& args) {
    const WidgetGuard alive(this);
    Widget::OnMouseUp(args);
    if (!alive || !m_dragging || args.button != MOUSE_LEFT) return;
    m_dragging = false;
    WidgetEventArgs drag(this);
    OnDragFinished(drag);
}

void Window::OnDragStarted(WidgetEventArgs& args) {
    LaunchEvent(EventName::DragStarted, args);
}

void Window::OnDragging(WidgetEventArgs& args) {
    LaunchEvent(EventName::Dragging, args);
}

void Window::OnDragFinished(WidgetEventArgs& args) {
    LaunchEvent(EventName::DragFinished, args);
}

}  // namespace GUI
