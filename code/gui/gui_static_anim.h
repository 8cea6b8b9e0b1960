#pragma once

#include "gfx/a_anim.h"
#include "gui_edit_names.h"
#include "gui_widget.h"

namespace GUI {

// A frame animation cut from one image (and another for the disabled state), stretched into the
// widget, tinted and turned (script class "staticanim"). Both animations run from the end of the
// property conversion for as long as the widget lives.
class StaticAnim : public Widget {
public:
    explicit StaticAnim(std::string_view name);
    ~StaticAnim() override;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "StaticAnim"; }
    bool IsKindOf(std::string_view className) const override { return className == "StaticAnim"; }
    void Draw() override;
    void UpdateSelf(float seconds) override;

    void SetColor(uint32_t argb);
    const aAnim& GetNormalAnim() const { return m_normal; }
    const aAnim& GetDisabledAnim() const { return m_disabled; }
    float GetRotAngle() const { return m_angle; }

private:
    aAnim m_normal;
    aAnim m_disabled;
    float m_color[4] = {1, 1, 1, 1};
    float m_angle = 0.0f;
    aVector2 m_center{0.0f, 0.0f};
    bool m_hasCenter = false;
    PropertyValue m_pAnimType, m_pNumFrames, m_pFrameSize, m_pFPS, m_pStartFrame, m_pNormalImage, m_pNormalRect,
        m_pDisabledImage, m_pDisabledRect, m_pColor, m_pRotAngle, m_pRotCenter;
};

}  // namespace GUI
