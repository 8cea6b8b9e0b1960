#pragma once

#include "gui_thumb_track.h"

namespace GUI {

// A thumb child that maps a visible length (the view) onto a content length (the total); the
// position is the scroll offset, 0 .. total - view (script class "scrollbar"). Its owner (a static
// text, a scroll container, a memo) listens to "PositionChanged" and moves it through
// SetScrollPosition; the buttons do nothing of their own.
class Scrollbar : public ThumbTrack {
public:
    explicit Scrollbar(std::string_view name);

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "Scrollbar"; }
    bool IsKindOf(std::string_view className) const override { return className == "Scrollbar"; }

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
    bool GetAutoHide() const { return m_autoHide; }
    void SetAutoHide(bool value) { m_autoHide = value; }
    bool GetStretch() const { return m_stretch; }
    void SetStretch(bool value) { m_stretch = value; }

protected:
    float DraggedPosition(int moved, int free) const override;

private:
    float MaxPosition() const;
    // Gives the thumb the length along the axis; the other side stays.
    void SizeThumbAlong(int16_t length);
    void PlaceThumb();

    float m_viewSize = 0.0f;
    float m_totalSize = 0.0f;
    bool m_autoHide = false;
    bool m_stretch = true;
    // Set while the thumb is hidden and the buttons disabled because the content fits.
    bool m_partsOff = false;
    PropertyValue m_pStretch, m_pAutoHide;
};

}  // namespace GUI
