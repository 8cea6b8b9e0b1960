#pragma once

#include <memory>

#include "gui_widget.h"

class aImage;

namespace GUI {

// One image, or a rectangle of it, scaled into the widget, tinted (red, green and blue only; the
// widget's alpha fades it), optionally turned, with a second image for the disabled state (script
// class "staticimage"). A widget of no width or height takes the image rectangle's size.
class StaticImage : public Widget {
public:
    explicit StaticImage(std::string_view name);
    ~StaticImage() override;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "StaticImage"; }
    bool IsKindOf(std::string_view className) const override { return className == "StaticImage"; }
    void Draw() override;

    // Keeps a copy of the image; without a rectangle the whole image is shown.
    void SetImage(const aImage* image, const aRect* source = nullptr);
    void SetDisabledImage(const aImage* image, const aRect* source = nullptr);
    void SetColor(uint32_t argb);
    void SetRotation(float degrees) { m_angle = degrees; }
    void SetRotationCenter(const aVector2& center) {
        m_center = center;
        m_hasCenter = true;
    }
    const aImage* GetImage() const { return m_image.get(); }
    const aRect& GetImageRect() const { return m_rect; }
    const aImage* GetDisabledImage() const { return m_disabledImage.get(); }
    const aRect& GetDisabledRect() const { return m_disabledRect; }

private:
    std::unique_ptr<aImage> m_image;
    std::unique_ptr<aImage> m_disabledImage;
    aRect m_rect;
    aRect m_disabledRect;
    float m_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_angle = 0.0f;
    aVector2 m_center{};
    bool m_hasCenter = false;
    PropertyValue m_pNormalImage, m_pNormalRect, m_pDisabledImage, m_pDisabledRect, m_pColor, m_pRotAngle,
        m_pRotCenter;
};

}  // namespace GUI
