#pragma once

#include <memory>

#include "gui_widget.h"

class aImage;

namespace GUI {

class Style;

// The push button's common part: pushed while the left button is held on it, four text colours
// (normal blended to hover by the hover level, pushed, disabled) and the widget's text drawn in
// lines with its own alignment, margins and push offset. Never made by name.
class ButtonBase : public Widget {
public:
    explicit ButtonBase(std::string_view name);
    ~ButtonBase() override = 0;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "ButtonBase"; }
    bool IsKindOf(std::string_view className) const override { return className == "ButtonBase"; }
    // Pictures and texts laid on the button only draw it: the hit test passes over them.
    void Initialize() override;
    void Draw() override;
    void OnMouseDown(MouseEventArgs& args) override;
    void OnMouseUp(MouseEventArgs& args) override;

    // Normal, hover, pushed, disabled.
    void SetTextColors(uint32_t normal, uint32_t hover, uint32_t pushed, uint32_t disabled);
    void SetTextNormalColor(uint32_t argb);
    void SetTextDisabledColor(uint32_t argb);
    void SetTextHoverColor(uint32_t argb);
    void SetTextPushedColor(uint32_t argb);
    // The text colour of the present state as ARGB (the widget alpha is not applied to text).
    uint32_t GetStateTextColor() const;

    bool IsPushed() const { return m_pushed; }
    int32_t GetTextHorzAlign() const { return m_horzAlign; }
    int32_t GetTextVertAlign() const { return m_vertAlign; }
    void SetTextHorzAlign(int32_t align) { m_horzAlign = align; }
    void SetTextVertAlign(int32_t align) { m_vertAlign = align; }
    void SetTextExtent(float x, float y) { m_extent = aVector2{x, y}; }
    void SetTextPushOffset(float x, float y) { m_pushOffset = aVector2{x, y}; }
    void SetLineSpacing(float spacing) { m_lineSpacing = spacing; }
    void SetForceIntXY(bool value) { m_drawFlags = value ? 16u : 0u; }

protected:
    // The widget's text in lines inside the rectangle (screen pixels).
    void DrawText(const aRect& area) const;
    const aVector2& GetTextExtent() const { return m_extent; }
    const aVector2& GetTextPushOffset() const { return m_pushOffset; }
    uint32_t GetDrawFlags() const { return m_drawFlags; }

private:
    float m_normalColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_disabledColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_hoverColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_pushedColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    aVector2 m_pushOffset{};
    aVector2 m_extent{};
    int32_t m_horzAlign = 1;
    int32_t m_vertAlign = 1;
    float m_lineSpacing = 0.0f;
    bool m_pushed = false;
    uint32_t m_drawFlags = 16;
    PropertyValue m_pTextHorzAlign, m_pTextVertAlign, m_pTextPushOffset, m_pTextExtent, m_pTextColor,
        m_pTextNormalColor, m_pTextDisabledColor, m_pTextHoverColor, m_pTextPushedColor, m_pLineSpacing,
        m_pForceIntXY;
};

// A button drawn with one image per state, cut from a glyph strip or given one by one, under its
// text (script class "imagebutton"). With fade times the hover image cross-fades over the normal
// one. Clicks fall through pixels whose alpha is below "TransparentAlpha".
class ImageButton : public ButtonBase {
public:
    enum State : int { NORMAL = 0, DISABLED, HOVER, PUSHED, STATE_COUNT };

    explicit ImageButton(std::string_view name);
    ~ImageButton() override;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "ImageButton"; }
    bool IsKindOf(std::string_view className) const override {
        return className == "ImageButton" || className == "ButtonBase";
    }
    void Draw() override;
    bool IsTransparentAt(int x, int y) const override;

    // Keeps a copy of the image; without a rectangle the whole image is used.
    void SetStateImage(State state, const aImage* image, const aRect* source = nullptr);
    const aImage* GetStateImage(State state) const { return m_images[state].get(); }
    const aRect& GetStateRect(State state) const { return m_rects[state]; }
    void SetRotation(float degrees) { m_angle = degrees; }
    float GetRotation() const { return m_angle; }
    void SetTransparentAlpha(int32_t alpha) { m_transparentAlpha = alpha; }
    int32_t GetTransparentAlpha() const { return m_transparentAlpha; }

protected:
    // The state's image into the rectangle (screen pixels), without the text.
    void DrawImages(const aRect& target) const;

private:
    std::unique_ptr<aImage> m_images[STATE_COUNT];
    float m_angle = 0.0f;
    aVector2 m_center{};
    bool m_hasCenter = false;
    aRect m_rects[STATE_COUNT];
    int32_t m_transparentAlpha = 0;
    PropertyValue m_pImage, m_pImageRect, m_pLayout, m_pGlyphCount, m_pNormalImage, m_pDisabledImage, m_pHoverImage,
        m_pPushedImage, m_pNormalRect, m_pDisabledRect, m_pHoverRect, m_pPushedRect, m_pRotAngle, m_pRotCenter,
        m_pTransparentAlpha;
};

// A button drawn with one style frame per state under its text (script class "stylebutton").
class StyleButton : public ButtonBase {
public:
    explicit StyleButton(std::string_view name);
    ~StyleButton() override;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "StyleButton"; }
    bool IsKindOf(std::string_view className) const override {
        return className == "StyleButton" || className == "ButtonBase";
    }
    void Draw() override;

    void SetStyles(Style* normal, Style* disabled, Style* hover, Style* pushed) {
        m_normal = normal;
        m_disabled = disabled;
        m_hover = hover;
        m_pushedStyle = pushed;
    }

private:
    Style* m_normal = nullptr;
    Style* m_disabled = nullptr;
    Style* m_hover = nullptr;
    Style* m_pushedStyle = nullptr;
    PropertyValue m_pNormalStyle, m_pDisabledStyle, m_pHoverStyle, m_pPushedStyle;
};

}  // namespace GUI
