#pragma once

#include "gui_widget.h"

namespace GUI {

// A thumb child that maps a visible length (the view) onto a content length (the total); the
// position is the scroll offset, 0 .. total - view (script class "scrollbar"). Its owner (a static
// text, a scroll container, a memo) listens to "PositionChanged" and moves it through
// SetScrollPosition; the buttons do nothing of their own.
class Scrollbar : public Widget {
public:
    explicit Scrollbar(std::string_view name);
    ~Scrollbar() override;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "Scrollbar"; }
    bool IsKindOf(std::string_view className) const override { return className == "Scrollbar"; }
    void Initialize() override;

    virtual bool OnThumbMouseDown(const EventArgs& args);
    virtual bool OnThumbMouseUp(const EventArgs& args);
    virtual bool OnThumbMouseMove(const EventArgs& args);
    virtual bool OnIncrementClick(const EventArgs& args);
    virtual bool OnDecrementClick(const EventArgs& args);
    virtual void OnThumbTrackStarted(WidgetEventArgs& args);
    virtual void OnThumbTrackFinished(WidgetEventArgs& args);
    virtual void OnPositionChanged(WidgetEventArgs& args);

    void SetViewSize(float size);
    void SetTotalSize(float size);
    // Clamps to 0 .. max(0, total - view); a change moves the thumb and fires "PositionChanged".
    void SetScrollPosition(float position);
    // Sizes the thumb to view / total, shows, hides or disables the parts, and places the thumb for
    // the current position. The position itself is left to the owner (SetScrollPosition).
    void UpdateThumb();

    float GetViewSize() const { return m_viewSize; }
    float GetTotalSize() const { return m_totalSize; }
    float GetPosition() const { return m_position; }
    float GetStep() const { return m_step; }
    bool IsVertical() const { return m_vertical; }
    void SetVertical(bool vertical) { m_vertical = vertical; }
    bool GetAutoHide() const { return m_autoHide; }
    void SetAutoHide(bool value) { m_autoHide = value; }
    bool GetStretch() const { return m_stretch; }
    void SetStretch(bool value) { m_stretch = value; }
    bool IsDragging() const { return m_dragging; }
    Widget* GetThumb() const { return m_thumb; }
    Widget* GetIncrementButton() const { return m_incButton; }
    Widget* GetDecrementButton() const { return m_decButton; }

private:
    float MaxPosition() const;
    void PlaceThumb();

    Widget* m_incButton = nullptr;
    Widget* m_decButton = nullptr;
    Widget* m_thumb = nullptr;
    float m_viewSize = 0.0f;
    float m_totalSize = 0.0f;
    float m_position = 0.0f;
    float m_step = 0.0f;
    bool m_vertical = false;
    bool m_autoHide = false;
    bool m_stretch = true;
    bool m_dragging = false;
    int32_t m_grabOffset = 0;
    // Set while the thumb is hidden and the buttons disabled because the content fits.
    bool m_partsOff = false;
    PropertyValue m_pVertical, m_pStepValue, m_pStretch, m_pAutoHide;

    _memberBinder<Scrollbar> m_thumbDown{this, &Scrollbar::OnThumbMouseDown};
    _memberBinder<Scrollbar> m_thumbUp{this, &Scrollbar::OnThumbMouseUp};
    _memberBinder<Scrollbar> m_thumbMove{this, &Scrollbar::OnThumbMouseMove};
    _memberBinder<Scrollbar> m_incClick{this, &Scrollbar::OnIncrementClick};
    _memberBinder<Scrollbar> m_decClick{this, &Scrollbar::OnDecrementClick};
};

}  // namespace GUI
