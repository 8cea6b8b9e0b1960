#pragma once

#include "gui_widget.h"

namespace GUI {

// The thumb drag rule shared by sliders and scroll bars. Given the thumb's position t along the
// axis, the free length, the movement d and the thumb-local cursor c, gives the thumb's new
// position, or false when the thumb stays: once it stops at an end it follows again only after the
// cursor came back to the point where it was grabbed. A free length of 0 or less never moves.
bool DragThumb(int t, int freeLength, int d, int c, int grabOffset, int& moved);
// The length the thumb can travel along the track's axis (track minus thumb); 0 without a thumb.
int ThumbFreeLength(const Widget& track, const Widget* thumb, bool vertical);
// Puts the thumb at the given place along the axis; the other coordinate stays.
void MoveThumbTo(Widget& thumb, bool vertical, int16_t at);
// Moves a dragged thumb for the mouse move by the drag rule, giving its new place and its free
// length. False when the thumb stays, or when the thumb's "Moved" handlers deleted the track.
bool DragThumbAlong(Widget& track, Widget& thumb, bool vertical, const MouseEventArgs& m, int grabOffset, int& moved,
                    int& free);

// A thumb child moved along a track to a position from 0 to 1, with optional increment and
// decrement buttons (script class "slider"). Draws nothing itself; its parts are children named
// after it ("_auto_thumb", "_auto_incbtn", "_auto_decbtn").
class Slider : public Widget {
public:
    explicit Slider(std::string_view name);
    ~Slider() override;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "Slider"; }
    bool IsKindOf(std::string_view className) const override { return className == "Slider"; }
    void Initialize() override;

    virtual bool OnThumbMouseDown(const EventArgs& args);
    virtual bool OnThumbMouseUp(const EventArgs& args);
    virtual bool OnThumbMouseMove(const EventArgs& args);
    virtual bool OnIncrementClick(const EventArgs& args);
    virtual bool OnDecrementClick(const EventArgs& args);
    virtual void OnThumbTrackStarted(WidgetEventArgs& args);
    virtual void OnThumbTrackFinished(WidgetEventArgs& args);
    virtual void OnPositionChanged(WidgetEventArgs& args);

    // Clamped to 0..1; moves the thumb when the value differs and fires "PositionChanged" always.
    void SetSliderPosition(float position);
    float GetSliderPosition() const { return m_position; }
    float GetStep() const { return m_step; }
    void SetStep(float step) { m_step = step; }
    bool IsVertical() const { return m_vertical; }
    void SetVertical(bool vertical) { m_vertical = vertical; }
    bool IsDragging() const { return m_dragging; }
    Widget* GetThumb() const { return m_thumb; }
    Widget* GetIncrementButton() const { return m_incButton; }
    Widget* GetDecrementButton() const { return m_decButton; }

private:
    Widget* m_incButton = nullptr;
    Widget* m_decButton = nullptr;
    Widget* m_thumb = nullptr;
    int32_t m_grabOffset = 0;
    bool m_dragging = false;
    bool m_vertical = false;
    float m_position = 0.0f;
    float m_step = 0.1f;
    PropertyValue m_pVertical, m_pStepValue;

    _memberBinder<Slider> m_thumbDown{this, &Slider::OnThumbMouseDown};
    _memberBinder<Slider> m_thumbUp{this, &Slider::OnThumbMouseUp};
    _memberBinder<Slider> m_thumbMove{this, &Slider::OnThumbMouseMove};
    _memberBinder<Slider> m_incClick{this, &Slider::OnIncrementClick};
    _memberBinder<Slider> m_decClick{this, &Slider::OnDecrementClick};
};

}  // namespace GUI
