/*
 * Shows one image, or a rectangle of it, scaled into the widget with a tint and a rotation, plus a
 * second image used while the widget is disabled. The constructor registers the script properties.
 * EndFillProperties converts them once, fetching images by name from the server and storing them
 * with their source rectangles through SetImageAndRect, the same path that SetImage and
 * SetDisabledImage take at run time. Draw reads the stored image, rectangle, tint and angle on
 * every call.
 */
#include "gui_static_image.h"

#include "gfx/a_image.h"
#include "gui_color.h"
#include "gui_control_names.h"
#include "gui_part_link.h"
#include "gui_server.h"
#include "gui_style.h"

namespace GUI {

StaticImage::StaticImage(std::string_view name) : Widget(name) {
    namespace P = ControlProperty;
    AddProperty(P::NormalImage, &m_pNormalImage);
    AddProperty(P::NormalRect, &m_pNormalRect);
    AddProperty(P::DisabledImage, &m_pDisabledImage);
    AddProperty(P::DisabledRect, &m_pDisabledRect);
    AddProperty(P::Color, &m_pColor);
    AddProperty(P::RotAngle, &m_pRotAngle);
    AddProperty(P::RotCenter, &m_pRotCenter);
}

StaticImage::~StaticImage() = default;

void StaticImage::EndFillProperties() {
    Widget::EndFillProperties();
    // With no server, every named image resolves to null.
    Server* server = Server::getSingletonPtr();
    if (m_pColor.set) SetColor(m_pColor.AsColor());
    if (m_pRotAngle.set) m_angle = m_pRotAngle.AsFloat();
    if (m_pRotCenter.set) {
        m_pRotCenter.AsPoint(m_center);
        m_hasCenter = true;
    }
    if (m_pNormalImage.set) {
        const aImage* image = server != nullptr ? server->GetImage(m_pNormalImage.value) : nullptr;
        const aRect rect = m_pNormalRect.AsRect();
        SetImageAndRect(image, m_pNormalRect.set ? &rect : nullptr, &m_image, &m_rect);
    }
    if (m_pDisabledImage.set) {
        const aImage* image = server != nullptr ? server->GetImage(m_pDisabledImage.value) : nullptr;
        const aRect rect = m_pDisabledRect.AsRect();
        SetImageAndRect(image, m_pDisabledRect.set ? &rect : nullptr, &m_disabledImage, &m_disabledRect);
    }
    // Only a missing dimension is filled in from the normal rectangle. For example, width 0 and
    // height 40 with a 64x32 rectangle give a 64x40 widget.
    if (GetWidth() == 0 || GetHeight() == 0) {
        aRect area = GetAreaRect();
        if (area.width == 0) area.width = m_rect.width;
        if (area.height == 0) area.height = m_rect.height;
        SetAreaRect(area);
    }
}

void StaticImage::SetImage(const aImage* image, const aRect* source) {
    SetImageAndRect(image, source, &m_image, &m_rect);
}

void StaticImage::SetDisabledImage(const aImage* image, const aRect* source) {
    SetImageAndRect(image, source, &m_disabledImage, &m_disabledRect);
}

void StaticImage::SetColor(uint32_t argb) {
    UnpackColor(argb, m_color);
}

void StaticImage::Draw() {
    const aRect target = GetScreenRect();
    // Converts degrees to radians, so 180 gives pi.
    const float angle = m_angle * 3.1415927f / 180.0f;
    const aVector2* center = m_hasCenter ? &m_center : nullptr;
    const float alpha = GetAlpha(false);
    // The disabled image is used only when one is stored. Otherwise a disabled widget still shows
    // the normal image with its tint.
    if (!IsEnabled(false) && m_disabledImage != nullptr) {
        DrawImageRect(m_disabledImage.get(), m_disabledRect, target, WhiteColor(alpha), angle, center);
        return;
    }
    // The tint's own alpha is not used: the widget's alpha fades the image.
    DrawImageRect(m_image.get(), m_rect, target, PackColor(m_color, alpha), angle, center);
}

}  // namespace GUI
