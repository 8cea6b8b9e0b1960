#pragma once

#include <cstdint>

#include "gfx/a_anim.h"
#include "gui_property_set.h"

namespace GUI {

// A named, possibly animated mouse cursor from a "cursor" section. Shown, it hands its frames and
// hot spot to the input server, which draws it; without frames the system arrow shows instead.
class MouseCursor : public PropertySet {
public:
    static constexpr float DEFAULT_FPS = 40.0f;

    MouseCursor();
    ~MouseCursor() override;

    void EndFillProperties() override;
    void Show(bool show);
    bool IsShown() const { return m_shown; }
    void SetHotSpot(int32_t x, int32_t y);
    int32_t GetHotSpotX() const { return m_hotX; }
    int32_t GetHotSpotY() const { return m_hotY; }
    int GetFrameCount() const;
    aAnim& GetFrames() { return m_frames; }
    const aAnim& GetFrames() const { return m_frames; }

private:
    void HandOver();

    bool m_shown = false;
    aAnim m_frames;
    int32_t m_hotX = 0;
    int32_t m_hotY = 0;
    PropertyValue m_pImage, m_pImageRect, m_pNumFrames, m_pFrameSize, m_pFPS, m_pHotSpot;
};

}  // namespace GUI
