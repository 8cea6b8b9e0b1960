#pragma once

#include <string>
#include <vector>

#include "gui_tag_tokenizer.h"
#include "gui_widget.h"

namespace GUI {

class Scrollbar;

// Horizontal and vertical formatting of static texts.
enum : int32_t { FORMAT_CENTER = 0, FORMAT_LEFT = 1, FORMAT_RIGHT = 2, FORMAT_TOP = 3, FORMAT_BOTTOM = 4, FORMAT_WIDTH = 5 };

// The widget's text in lines (script class "statictext"): word wrap, left, centred, right or
// justified lines, vertical placement, line spacing, a normal and a disabled colour, and inline tags
// "<#color=...#>", "<#size=...#>", "<#font=...#>" ("default" returns to the widget's own value) that
// take effect at the next word. Scroll bars named "<name>_auto_hscroll" and "<name>_auto_vscroll"
// anywhere in the tree become its children and scroll it. The layout is built lazily after a change
// and reuses its records.
class StaticText : public Widget {
public:
    explicit StaticText(std::string_view name);
    ~StaticText() override;

    void EndFillProperties() override;
    const char* GetTypeName() const override { return "StaticText"; }
    bool IsKindOf(std::string_view className) const override { return className == "StaticText"; }
    void Initialize() override;
    void Draw() override;
    void UpdateSelf(float seconds) override;
    void OnTextChanged(WidgetEventArgs& args) override;
    void OnFontChanged(WidgetEventArgs& args) override;
    void OnSized(WidgetEventArgs& args) override;
    virtual bool OnHorzScroll(const EventArgs& args);
    virtual bool OnVertScroll(const EventArgs& args);

    void SetNormalTextColor(uint32_t argb);
    uint32_t GetNormalTextColor() const;
    void SetDisabledTextColor(uint32_t argb);
    void SetHorzFormatting(int32_t formatting);
    void SetVertFormatting(int32_t formatting);
    void SetWordWrap(bool wrap);
    void SetLineSpacing(float spacing);
    void SetForceIntXY(bool value) { m_drawFlags = value ? 16u : 0u; }
    // The laid-out height; the widget height when a vertical bar scrolls a taller text.
    float GetTextHeight();

    int32_t GetHorzFormatting() const { return m_horzFormatting; }
    int32_t GetVertFormatting() const { return m_vertFormatting; }
    bool GetWordWrap() const { return m_wordWrap; }
    float GetLineSpacing() const { return m_lineSpacing; }
    float GetTextWidth() const { return m_textWidth; }
    int GetLineCount() const { return m_lineCount; }
    float GetHorzScrollPosition() const { return m_horzScroll; }
    float GetVertScrollPosition() const { return m_vertScroll; }
    Scrollbar* GetHorzScrollbar() const { return m_hScroll; }
    Scrollbar* GetVertScrollbar() const { return m_vScroll; }
    // How many times the layout was built (for checks that it is built only after a change).
    unsigned GetLayoutCount() const { return m_layoutCount; }

    // A change of colour, size or font from a tag: from the visible character `start` on.
    struct Run {
        int start = 0;
        uint32_t color = 1;  // 1: the widget's own text colour
        float size = 1.0f;   // factor of the widget's own font size
        aFont* font = nullptr;
    };
    // Part of a line's word run drawn in one go, at x pixels from the widget's left edge.
    struct Segment {
        std::u16string text;
        float x = 0.0f;
        int run = -1;  // the run in force for the whole segment; -1 for the widget's own settings
    };
    struct Line {
        std::size_t firstSegment = 0;
        int segmentCount = 0;
        float height = 0.0f;
    };
    const std::vector<Run>& GetRuns() const { return m_runs; }
    const std::vector<Line>& GetLines() const { return m_lines; }
    const Segment& GetSegment(std::size_t index) const { return m_segments[index]; }
    // Builds the layout now when it is out of date.
    void UpdateLayout();

private:
    void RebuildLayout();
    void MakeDirty() { m_dirty = true; }
    // The scale a font takes for a size value (aFont::setSize).
    static float ScaleOf(const aFont* font, float size);
    // The advance of c in the font at that scale.
    static float Advance(const aFont* font, float scale, char16_t c, bool firstOfLine);

    TagTokenizer m_tags{u"<#", u"#>", u"="};
    std::vector<Run> m_runs;
    std::vector<Segment> m_segments;  // the pool; only the first m_segmentsUsed are part of the layout
    std::size_t m_segmentsUsed = 0;
    std::vector<Line> m_lines;
    int m_lineCount = 0;
    float m_textHeight = 0.0f;
    float m_textWidth = 0.0f;
    bool m_dirty = false;
    float m_horzScroll = 0.0f;
    float m_vertScroll = 0.0f;
    Scrollbar* m_hScroll = nullptr;
    Scrollbar* m_vScroll = nullptr;
    int32_t m_horzFormatting = FORMAT_LEFT;
    int32_t m_vertFormatting = FORMAT_TOP;
    uint32_t m_drawFlags = 16;
    bool m_wordWrap = true;
    float m_lineSpacing = 0.0f;
    float m_normalColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_disabledColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool m_strippingTags = false;
    unsigned m_layoutCount = 0;
    int m_laidOutWidth = -1;
    PropertyValue m_pTextNormalColor, m_pTextDisabledColor, m_pHorzFormatting, m_pVertFormatting, m_pLineSpacing,
        m_pWordWrap;

    _memberBinder<StaticText> m_hScrollHook{this, &StaticText::OnHorzScroll};
    _memberBinder<StaticText> m_vScrollHook{this, &StaticText::OnVertScroll};
};

}  // namespace GUI
