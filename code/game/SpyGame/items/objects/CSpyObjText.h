#pragma once

#include <memory>

#include "items/objects/CSpyObjImage.h"

class aFont;
class aGDI;

namespace GUI {
class StaticText;
}

// Wrapped, formatted text laid out by a static-text widget of its own (kind "text"), over its image
// or, without one, a box filled with its colour. A turned object draws its image and its text
// turned about its pivot, as an image object does.
class CSpyObjText : public CSpyObjImage {
public:
    CSpyObjText();
    ~CSpyObjText() override;

    // After the base block: the text (UTF-16, closed by a 16-bit zero), the box size (two floats,
    // recomputed from the zoom on load) and the text colour.
    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void CopyFrom(const CSpyObject& other) override;
    static const char* GetClassStaticName() { return "text"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
              const std::string& dataFolder) override;
    void Render() override;
    void RenderText() override;
    void RenderIcon() override;
    void FrameMove(float seconds) override;
    bool HitTest(int32_t x, int32_t y) override;
    void Reset() override;
    void SetPos(const aVector2& pos) override;
    void RenderAt(const aVector2& pos, uint32_t colour) override;
    // Scales the box, the font size and the line spacing; keepCentre keeps the box's centre.
    void SetZoom(const aVector2& zoom, bool keepCentre) override;
    float GetWidth() const override;
    float GetHeight() const override;
    void SetText(const std::u16string& text) override;
    std::u16string GetText() const override;

    void SetTextColor(uint32_t color) override { m_textColor = color; }
    uint32_t GetTextColor() const override { return m_textColor; }
    aFont* GetFont() const override;
    GUI::StaticText* GetWidget() const { return m_widget.get(); }
    float GetFontSize() const { return m_fontSize; }
    int32_t GetHorzFormat() const { return m_horzFormat; }
    int32_t GetVertFormat() const { return m_vertFormat; }
    bool GetWordWrap() const { return m_wordWrap; }

private:
    // The text widget's place for the object standing at `pos`.
    void PlaceWidget(const aVector2& pos);
    void MakeWidget();
    // The widget's lines as its own Draw places them, each turned by the object's angle about its
    // pivot.
    void DrawTurnedText();

    aGDI* m_gdi = nullptr;
    std::string m_fontName;
    float m_fontSize = 1.0f;
    float m_lineSpacing = 0.0f;
    int32_t m_horzFormat = 1;
    int32_t m_vertFormat = 3;
    std::string m_stringId;
    uint32_t m_startTextColor = 0xFFFFFFFF;
    int32_t m_horzBorder = 0;
    int32_t m_vertBorder = 0;
    bool m_wordWrap = true;
    std::shared_ptr<GUI::StaticText> m_widget;
    float m_boxWidth = 0.0f;
    float m_boxHeight = 0.0f;
    uint32_t m_textColor = 0xFFFFFFFF;
};
