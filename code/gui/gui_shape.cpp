/*
 * Draws a rectangle or ellipse widget whose look comes from script properties. The constructor
 * registers four properties, and EndFillProperties turns the ones a script set into the style, pen
 * width and unpacked colours. Draw then paints the fill, inset by the pen width, and after it the
 * outline band in the pen colour.
 */
#include "gui_shape.h"

#include "gfx/a_gdi.h"
#include "gui_color.h"
#include "gui_style.h"
#include "util/a_string_less.h"

namespace GUI {

Shape::Shape(std::string_view name) : Widget(name) {
    AddProperty(PropertyName::ShapeStyle, &m_pShapeStyle);
    AddProperty(PropertyName::PenWidth, &m_pPenWidth);
    AddProperty(PropertyName::PenColor, &m_pPenColor);
    AddProperty(PropertyName::FillColor, &m_pFillColor);
}

Shape::~Shape() = default;

void Shape::EndFillProperties() {
    Widget::EndFillProperties();
    // Any shape style other than "ellipse", in any letter case, selects the rectangle.
    if (m_pShapeStyle.set) m_style = a_equalsNoCase(m_pShapeStyle.value, "ellipse") ? STYLE_ELLIPSE : STYLE_RECTANGLE;
    if (m_pPenWidth.set) m_penWidth = m_pPenWidth.AsFloat();
    if (m_pPenColor.set) SetPenColor(m_pPenColor.AsColor());
    if (m_pFillColor.set) SetFillColor(m_pFillColor.AsColor());
}

void Shape::SetPenColor(uint32_t argb) {
    UnpackColor(argb, m_penColor);
}

void Shape::SetFillColor(uint32_t argb) {
    UnpackColor(argb, m_fillColor);
}

void Shape::Draw() {
    // The drawing object is made on the first draw and kept for every later one.
    if (!m_gdi) m_gdi = std::make_unique<aGDI>();
    aGDI& gdi = *m_gdi;
    const aRect r = GetScreenRect();
    const float x = r.x, y = r.y, w = r.width, h = r.height, p = m_penWidth;
    const float cx = x + w / 2.0f, cy = y + h / 2.0f;
    // The fill is skipped when its fourth channel reads as zero; the outline is drawn in every
    // case.
    if (ColorByte(m_fillColor[3]) != 0) {
        gdi.m_color = PackColor(m_fillColor);
        if (m_style == STYLE_ELLIPSE) {
            gdi.drawEllipse(cx, cy, w / 2.0f - p, h / 2.0f - p, true);
        } else {
            // Inset by the pen on every side: with x=10, w=100 and p=2 the fill starts at 12 and
            // is 96 wide.
            gdi.drawRect(x + p, y + p, w - 2.0f * p, h - 2.0f * p, true);
        }
    }
    gdi.m_color = PackColor(m_penColor);
    if (m_style == STYLE_ELLIPSE) {
        gdi.drawRing(cx, cy, w / 2.0f - p, h / 2.0f - p, cx, cy, w / 2.0f, h / 2.0f);
    } else {
        // The outline is four bands (left, top, right, bottom), so each corner is painted twice.
        gdi.drawRect(x, y, p, h, true);
        gdi.drawRect(x, y, w, p, true);
        gdi.drawRect(x + w - p, y, p, h, true);
        gdi.drawRect(x, y + h - p, w, p, true);
    }
}

}  // namespace GUI
