#pragma once

#include "items/objects/CSpyObjImage.h"

class aFont;

// One line of text in a bitmap font of the GUI server (kind "strline"), aligned inside its box,
// over its image or, without one, a box filled with its colour.
// Apart from CSpyObjText on purpose: drawn by the font itself, sized by its image or box keys.
class CSpyObjStrLine : public CSpyObjImage {
public:
    // Horizontal alignment 0 left, 1 centre, 2 right; vertical 0 top, 4 centre, 8 bottom (the
    // font's drawing flags).
    enum : int32_t { HORZ_LEFT = 0, HORZ_CENTER = 1, HORZ_RIGHT = 2, VERT_TOP = 0, VERT_CENTER = 4, VERT_BOTTOM = 8 };

    CSpyObjStrLine();
    ~CSpyObjStrLine() override;

    // After the base block: the text (UTF-16, closed by a 16-bit zero) and the text colour.
    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void CopyFrom(const CSpyObject& other) override;
    static const char* GetClassStaticName() { return "strline"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
              const std::string& dataFolder) override;
    void Render() override;
    void RenderText() override;
    void RenderIcon() override;
    bool HitTest(int32_t x, int32_t y) override;
    void Reset() override;
    float GetWidth() const override;
    float GetHeight() const override;
    // Stores the text and logs when it does not fit the box.
    void SetText(const std::u16string& text) override;
    std::u16string GetText() const override { return m_text; }

    void SetTextColor(uint32_t color) override { m_textColor = color; }
    uint32_t GetTextColor() const override { return m_textColor; }
    aFont* GetFont() const override { return m_font; }
    float GetFontSize() const { return m_fontSize; }
    int32_t GetHorzFormat() const { return m_horzFormat; }
    int32_t GetVertFormat() const { return m_vertFormat; }

private:
    std::string m_fontName;
    aFont* m_font = nullptr;
    float m_fontSize = 1.0f;
    int32_t m_horzFormat = HORZ_LEFT;
    int32_t m_vertFormat = VERT_TOP;
    std::string m_stringId;
    uint32_t m_startTextColor = 0xFFFFFFFF;
    int32_t m_horzBorder = 0;
    int32_t m_vertBorder = 0;
    std::u16string m_text;
    uint32_t m_textColor = 0xFFFFFFFF;
};
