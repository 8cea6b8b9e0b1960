#pragma once

#include "gui_widget.h"

namespace GUI {

// The thumb drag rule shared by sliders and scroll bars. Given the thumb's position t along the
// axis, the free length, the movement d and the thumb-local cursor c, gives the thumb's new
// position, or false when the thumb stays: once it stops at an end it follows again only after the
// cursor came back to the point where it was grabbed. A free length of 0 or less never moves.
bool DragThumb(int t, int freeLength, int d, int c, int grabOffset, int& moved);

// What sliders and scroll bars share: a thumb child dragged along one axis, with optional
// increment and decrement buttons. Draws nothing itself; its parts are children named after it
// ("_auto_thumb", "_auto_incbtn", "_auto_decbtn"). Fires "ThumbTrackStarted", "ThumbTrackFinished"
// and "PositionChanged"; what a position means is the kind's own.
class ThumbTrack : public Widget {
public:
    ~ThumbTrack() override;

    void EndFillProperties() override;
    void Initialize() override;

    virtual bool OnThumbMouseDown(const EventArgs& args);
    virtual bool OnThumbMouseUp(const EventArgs& args);
    virtual bool OnThumbMouseMove(const EventArgs& args);
    virtual bool OnIncrementClick(const EventArgs& args);
    virtual bool OnDecrementClick(const EventArgs& args);
    virtual void OnThumbTrackStarted(WidgetEventArgs& args);
    virtual void OnThumbTrackFinished(WidgetEventArgs& args);
    virtual void OnPositionChanged(WidgetEventArgs& args);

    float GetStep() const { return m_step; }
    bool IsVertical() const { return m_vertical; }
    void SetVertical(bool vertical) { m_vertical = vertical; }
    bool IsDragging() const { return m_dragging; }
    Widget* GetThumb() const { return m_thumb; }
    Widget* GetIncrementButton() const { return m_incButton; }
    Widget* GetDecrementButton() const { return m_decButton; }

protected:
    // kind and noun name the widget in the log line for a missing thumb ("Slider", "slider"); parts
    // that are not clipped by the track may stand outside it.
    ThumbTrack(std::string_view name, const char* kind, const char* noun, float step, bool clipParts);

    // The length the thumb can travel along the axis (track minus thumb); 0 without a thumb.
    int FreeLength() const;
    // Puts the thumb at the given place along the axis; the other coordinate stays.
    void MoveThumbTo(int16_t at);
    // The position for the thumb dragged to moved of free pixels (free > 0).
    virtual float DraggedPosition(int moved, int free) const = 0;

    Widget* m_incButton = nullptr;
    Widget* m_decButton = nullptr;
    Widget* m_thumb = nullptr;
    float m_position = 0.0f;
    float m_step;
    bool m_vertical = false;
    bool m_dragging = false;
    int32_t m_grabOffset = 0;

private:
    void Hook(Widget* part, const char* event, SubscriberInterface* binder);

    const char* m_kind;
    const char* m_noun;
    bool m_clipParts;
    PropertyValue m_pVertical, m_pStepValue;

    _memberBinder<ThumbTrack> m_thumbDown{this, &ThumbTrack::OnThumbMouseDown};
    _memberBinder<ThumbTrack> m_thumbUp{this, &ThumbTrack::OnThumbMouseUp};
    _memberBinder<ThumbTrack> m_thumbMove{this, &ThumbTrack::OnThumbMouseMove};
    _memberBinder<ThumbTrack> m_incClick{this, &ThumbTrack::OnIncrementClick};
    _memberBinder<ThumbTrack> m_decClick{this, &ThumbTrack::OnDecrementClick};
};

}  // namespace GUI
