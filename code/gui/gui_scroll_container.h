#pragma once

#include "gui_widget.h"

namespace GUI {

class Scrollbar;

// The base of widgets whose content is larger than the widget and scrolls with the bars
// "<name>_auto_hscroll" and "<name>_auto_vscroll" among its descendants. Keeps the content size and
// the offset (0 .. content - widget on each axis) in step with the bars and fires
// "PositionChanged" for every change of the offset. Subclasses draw the content.
class ScrollContainer : public Widget {
public:
    explicit ScrollContainer(std::string_view name);
    ~ScrollContainer() override;

    const char* GetTypeName() const override { return "ScrollContainer"; }
    bool IsKindOf(std::string_view className) const override { return className == "ScrollContainer"; }
    void Initialize() override;
    void Draw() override = 0;
    void OnSized(WidgetEventArgs& args) override;
    virtual bool OnHScroll(const EventArgs& args);
    virtual bool OnVScroll(const EventArgs& args);
    virtual void OnPositionChanged(WidgetEventArgs& args);

    // Clamps the offset into the content; a change moves the bars and fires "PositionChanged" once.
    void SetScrollPosition(float x, float y);
    // Stores the content size, hands it to the bars as their totals and clamps the offset again.
    void SetContentSize(float width, float height);

    float GetScrollX() const { return m_scrollX; }
    float GetScrollY() const { return m_scrollY; }
    float GetContentWidth() const { return m_contentWidth; }
    float GetContentHeight() const { return m_contentHeight; }
    Scrollbar* GetHorzScrollbar() const { return m_hScroll; }
    Scrollbar* GetVertScrollbar() const { return m_vScroll; }

protected:
    Scrollbar* m_hScroll = nullptr;
    Scrollbar* m_vScroll = nullptr;
    float m_contentWidth = 0.0f;
    float m_contentHeight = 0.0f;
    float m_scrollX = 0.0f;
    float m_scrollY = 0.0f;
    bool m_updating = false;

private:
    _memberBinder<ScrollContainer> m_hHook{this, &ScrollContainer::OnHScroll};
    _memberBinder<ScrollContainer> m_vHook{this, &ScrollContainer::OnVScroll};
};

}  // namespace GUI
