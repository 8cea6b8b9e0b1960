#pragma once

#include <memory>

#include "gui_edit_names.h"
#include "gui_widget.h"

class aGDI;

namespace GUI {

// A filled rectangle or ellipse with an outline band of the pen width (script class "shape"). The
// widget alpha does not apply to shapes.
class Shape : public Widget {
public:
    enum : int32_t { STYLE_RECTANGLE = 0, STYLE_ELLIPSE = 1 };

    explicit Shape(std::string_view name);
    ~Shape() override;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "Shape"; }
    bool IsKindOf(std::string_view className) const override { return className == "Shape"; }
    void Draw() override;

    void SetPenColor(uint32_t argb);
    void SetFillColor(uint32_t argb);
    void SetShapeStyle(int32_t style) { m_style = style; }
    int32_t GetShapeStyle() const { return m_style; }
    void SetPenWidth(float width) { m_penWidth = width; }
    float GetPenWidth() const { return m_penWidth; }
    const float* GetPenColor() const { return m_penColor; }
    const float* GetFillColor() const { return m_fillColor; }

private:
    float m_penColor[4] = {1, 1, 1, 1};
    float m_fillColor[4] = {1, 1, 1, 1};
    int32_t m_style = STYLE_RECTANGLE;
    float m_penWidth = 1.0f;
    std::unique_ptr<aGDI> m_gdi;
    PropertyValue m_pShapeStyle, m_pPenWidth, m_pPenColor, m_pFillColor;
};

}  // namespace GUI
