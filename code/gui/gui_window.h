#pragma once

#include "gui_widget.h"

namespace GUI {

class Style;

// A container drawn with up to three styles (normal, hover faded in over it, disabled) that the
// player can drag with the left button inside its parent when "Drag" is on.
class Window : public Widget {
public:
    explicit Window(std::string_view name);
    ~Window() override;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "Window"; }
    bool IsKindOf(std::string_view className) const override { return className == "Window"; }
    void Draw() override;
    void OnMouseMove(MouseEventArgs& args) override;
    void OnMouseDown(MouseEventArgs& args) override;
    void OnMouseUp(MouseEventArgs& args) override;
    virtual void OnDragStarted(WidgetEventArgs& args);
    virtual void OnDragging(WidgetEventArgs& args);
    virtual void OnDragFinished(WidgetEventArgs& args);

    bool GetDragEnabled() const { return m_dragEnabled; }
    void SetDragEnabled(bool enabled) { m_dragEnabled = enabled; }
    bool IsDragging() const { return m_dragging; }
    Style* GetNormalStyle() const { return m_normalStyle; }
    Style* GetHoverStyle() const { return m_hoverStyle; }
    Style* GetDisabledStyle() const { return m_disabledStyle; }
    void SetNormalStyle(Style* style) { m_normalStyle = style; }
    void SetHoverStyle(Style* style) { m_hoverStyle = style; }
    void SetDisabledStyle(Style* style) { m_disabledStyle = style; }

private:
    bool m_dragEnabled = false;
    bool m_dragging = false;
    Style* m_normalStyle = nullptr;
    Style* m_hoverStyle = nullptr;
    Style* m_disabledStyle = nullptr;
    int32_t m_anchorX = 0;
    int32_t m_anchorY = 0;
    PropertyValue m_pDrag, m_pNormalStyle, m_pHoverStyle, m_pDisabledStyle;
};

}  // namespace GUI
