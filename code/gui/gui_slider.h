#pragma once

#include "gui_thumb_track.h"

namespace GUI {

// A thumb child moved along a track to a position from 0 to 1, with optional increment and
// decrement buttons (script class "slider"). Draws nothing itself; its parts are children named
// after it ("_auto_thumb", "_auto_incbtn", "_auto_decbtn").
class Slider : public ThumbTrack {
public:
    explicit Slider(std::string_view name);

    const char* GetTypeName() const override { return "Slider"; }
    bool IsKindOf(std::string_view className) const override { return className == "Slider"; }

    bool OnIncrementClick(const EventArgs& args) override;
    bool OnDecrementClick(const EventArgs& args) override;

    // Clamped to 0..1; moves the thumb when the value differs and fires "PositionChanged" always.
    void SetSliderPosition(float position);
    float GetSliderPosition() const { return m_position; }
    void SetStep(float step) { m_step = step; }

protected:
    float DraggedPosition(int moved, int free) const override;
};

}  // namespace GUI
