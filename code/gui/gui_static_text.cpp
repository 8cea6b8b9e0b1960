/*
 * Lays out and draws text with inline color, size and font tags, word wrap, alignment and optional
 * scroll bars. OnTextChanged parses the tags into runs, each keyed by a count of visible
 * characters, and writes the plain text back through SetText. The setters, and any size or font
 * change, call MakeDirty. RebuildLayout then runs lazily from UpdateSelf, UpdateLayout,
 * GetTextHeight or Draw. It splits the text into lines of word segments, each segment tied to the
 * run in force where it starts. Draw walks the lines from the vertical scroll offset, and scroll
 * bars adopted in Initialize feed those offsets through their position events.
 */
#include "gui_static_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "a_application.h"
#include "gfx/a_font.h"
#include "gfx/a_graphserver.h"
#include "gui_color.h"
#include "gui_control_names.h"
#include "gui_part_link.h"
#include "gui_scrollbar.h"
#include "gui_server.h"
#include "util/a_string.h"
#include "util/a_string_less.h"

namespace GUI {

namespace {

bool isBlank(char16_t c) {
    return c == u' ';
}

bool isBreak(char16_t c) {
    return c == u'\n' || c == u'\r';
}

// Only a space is blank and only '\n' or '\r' breaks a line. Every other character, a tab
// included, is visible, and only visible characters advance the counts that runs start at.
bool isVisible(char16_t c) {
    return !isBlank(c) && !isBreak(c);
}

// "%x" of a tag value: 0 when it is no number.
uint32_t readHex(const std::u16string& value) {
    // The value is narrowed first and read as base 16, so "80ff0000" gives 0x80FF0000. A leading
    // "0x" is also accepted.
    const std::string text = string_wideToCp1251(value);
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

// "%f" of a tag value: 0 when it is no number.
float readFloat(const std::u16string& value) {
    const std::string text = string_wideToCp1251(value);
    // Reads a number such as "1.5" as 1.5, and stops at the first character that is not part of a
    // number.
    return std::strtof(text.c_str(), nullptr);
}

// Clips one axis of the rectangle o to the span b0 .. b0 + blen.
void clipAxis(int a0, int alen, int b0, int blen, int16_t& o0, uint16_t& olen) {
    const int lo = std::max(a0, b0);
    // Yields the overlap of the two spans. For example, 0..800 against 100..150 gives x 100 and
    // length 50. Disjoint spans give length 0, because hi never drops below lo.
    const int hi = std::max(lo, std::min(a0 + alen, b0 + blen));
    o0 = static_cast<int16_t>(lo);
    olen = static_cast<uint16_t>(hi - lo);
}

}  // namespace

StaticText::StaticText(std::string_view name) : Widget(name) {
    namespace P = ControlProperty;
    AddProperty(P::TextNormalColor, &m_pTextNormalColor);
    AddProperty(P::TextDisabledColor, &m_pTextDisabledColor);
    AddProperty(P::HorzFormatting, &m_pHorzFormatting);
    AddProperty(P::VertFormatting, &m_pVertFormatting);
    AddProperty(P::LineSpacing, &m_pLineSpacing);
    // Word wrap is read as a boolean, unlike the other properties.
    AddBoolProperty(P::WordWrap, &m_pWordWrap);
}

StaticText::~StaticText() {
    // Removes the position hooks from the adopted bars so that their events stop reaching this
    // text.
    UnsubscribePart(this, m_hScroll, EventName::PositionChanged, &m_hScrollHook);
    UnsubscribePart(this, m_vScroll, EventName::PositionChanged, &m_vScrollHook);
}

void StaticText::EndFillProperties() {
    Widget::EndFillProperties();
    if (m_pTextNormalColor.set) SetNormalTextColor(m_pTextNormalColor.AsColor());
    if (m_pTextDisabledColor.set) SetDisabledTextColor(m_pTextDisabledColor.AsColor());
    if (m_pHorzFormatting.set) {
        const std::string& v = m_pHorzFormatting.value;
        // Any unrecognised value falls back to left alignment.
        SetHorzFormatting(a_equalsNoCase(v, "center")  ? FORMAT_CENTER
                          : a_equalsNoCase(v, "right") ? FORMAT_RIGHT
                          : a_equalsNoCase(v, "width") ? FORMAT_WIDTH
                                                       : FORMAT_LEFT);
    }
    if (m_pVertFormatting.set) {
        const std::string& v = m_pVertFormatting.value;
        // Any unrecognised value falls back to top alignment.
        SetVertFormatting(a_equalsNoCase(v, "center")   ? FORMAT_CENTER
                          : a_equalsNoCase(v, "bottom") ? FORMAT_BOTTOM
                                                        : FORMAT_TOP);
    }
    if (m_pLineSpacing.set) SetLineSpacing(m_pLineSpacing.AsFloat());
    if (m_pWordWrap.set) SetWordWrap(m_pWordWrap.AsBool());
}

void StaticText::Initialize() {
    Widget::Initialize();
    Server* server = Server::getSingletonPtr();
    Widget* root = server != nullptr ? server->GetRoot() : nullptr;
    // Unlike a memo's or a scroll container's, a text's bars may stand anywhere under the root:
    // they are found there and adopted.
    auto attach = [this, root](const char* suffix, _memberBinder<StaticText>* hook, float view) -> Scrollbar* {
        if (root == nullptr) return nullptr;
        std::string name = GetName();
        name += suffix;
        auto* bar = dynamic_cast<Scrollbar*>(root->FindChild(name, true));
        if (bar == nullptr || bar == static_cast<Widget*>(this) || IsInside(bar)) return nullptr;
        bar->SetParent(this);
        bar->SubscribeEvent(EventName::PositionChanged, hook);
        bar->SetViewSize(view);
        return bar;
    };
    m_hScroll = attach("_auto_hscroll", &m_hScrollHook, static_cast<float>(GetWidth()));
    m_vScroll = attach("_auto_vscroll", &m_vScrollHook, static_cast<float>(GetHeight()));
    // Scrolling restarts at the origin, and the layout is rebuilt so the bars receive their total
    // sizes.
    m_horzScroll = m_vertScroll = 0.0f;
    MakeDirty();
}

bool StaticText::OnHorzScroll(const EventArgs&) {
    // The horizontal offset shifts every line left in Draw. The vertical offset picks the first
    // line drawn.
    if (m_hScroll != nullptr) m_horzScroll = m_hScroll->GetPosition();
    return true;
}

bool StaticText::OnVertScroll(const EventArgs&) {
    if (m_vScroll != nullptr) m_vertScroll = m_vScroll->GetPosition();
    return true;
}

void StaticText::OnSized(WidgetEventArgs& args) {
    // Lines depend on the width only.
    if (m_laidOutWidth != GetWidth()) MakeDirty();
    // The bars' own events may delete this text.
    const WidgetGuard alive(this);
    if (m_hScroll != nullptr) m_hScroll->SetViewSize(static_cast<float>(GetWidth()));
    // Each later step runs only while the guard reports the text still alive.
    if (alive && m_vScroll != nullptr) m_vScroll->SetViewSize(static_cast<float>(GetHeight()));
    if (alive) Widget::OnSized(args);
}

void StaticText::OnFontChanged(WidgetEventArgs& args) {
    MakeDirty();
    Widget::OnFontChanged(args);
}

void StaticText::UpdateSelf(float seconds) {
    if (m_dirty) RebuildLayout();
    Widget::UpdateSelf(seconds);
}

void StaticText::UpdateLayout() {
    if (m_dirty) RebuildLayout();
}

void StaticText::SetNormalTextColor(uint32_t argb) {
    UnpackColor(argb, m_normalColor);
}

uint32_t StaticText::GetNormalTextColor() const {
    return PackColor(m_normalColor);
}

void StaticText::SetDisabledTextColor(uint32_t argb) {
    UnpackColor(argb, m_disabledColor);
}

void StaticText::SetHorzFormatting(int32_t formatting) {
    if (formatting == m_horzFormatting) return;
    m_horzFormatting = formatting;
    MakeDirty();
}

void StaticText::SetVertFormatting(int32_t formatting) {
    if (formatting == m_vertFormatting) return;
    m_vertFormatting = formatting;
    MakeDirty();
}

void StaticText::SetWordWrap(bool wrap) {
    if (wrap == m_wordWrap) return;
    m_wordWrap = wrap;
    MakeDirty();
}

void StaticText::SetLineSpacing(float spacing) {
    if (spacing == m_lineSpacing) return;
    m_lineSpacing = spacing;
    MakeDirty();
}

float StaticText::GetTextHeight() {
    if (m_dirty) RebuildLayout();
    // With a vertical bar attached, a taller text reports only the widget's height.
    if (m_vScroll != nullptr && m_textHeight > static_cast<float>(GetHeight())) return static_cast<float>(GetHeight());
    return m_textHeight;
}

// ---- tags ----

void StaticText::OnTextChanged(WidgetEventArgs& args) {
    // The SetText call below re-enters this handler, and the flag makes that inner call return at
    // once. As a result, the base handlers fire once, after the text is plain.
    if (m_strippingTags) return;  // the text without tags being stored below
    m_tags.Parse(GetText());
    m_runs.clear();
    std::u16string plain;
    if (m_tags.IsPlainText()) {
        plain = m_tags.GetText();
    } else {
        Server* server = Server::getSingletonPtr();
        // A color of 1 marks "no tag color", and Draw then uses the widget's color. A size of 1.0
        // is a multiplier of the widget's font size, and a null font means the widget's own font.
        uint32_t color = 1;
        float size = 1.0f;
        aFont* font = nullptr;  // the widget's own font, whichever it is when the text is laid out
        bool textSinceRun = false;
        int visible = 0;
        for (m_tags.First(); !m_tags.IsEnd(); m_tags.Next()) {
            if (m_tags.IsText()) {
                const std::u16string& t = m_tags.GetText();
                visible += static_cast<int>(std::count_if(t.begin(), t.end(), isVisible));
                plain += t;
                textSinceRun = true;
                continue;
            }
            const std::u16string key = m_tags.GetKey();
            const std::u16string value = m_tags.GetValue();
            // An empty value or "default" restores the default for that key.
            const bool given = !value.empty() && value != u"default";
            if (key == u"color") {
                color = given ? readHex(value) : 1;
            } else if (key == u"size") {
                size = given ? readFloat(value) : 1.0f;
            } else if (key == u"font") {
                font = nullptr;
                if (given && server != nullptr) font = server->GetFont(string_wideToCp1251(value));
            } else {
                // Unknown keys are skipped without opening a run.
                continue;
            }
            // Tags with no text between them merge into one run. For example, a color tag followed
            // directly by a size tag yields a single run at that count carrying both. Plain text
            // leaves the run list empty.
            if (textSinceRun || m_runs.empty()) {
                m_runs.push_back(Run{visible, color, size, font});
                textSinceRun = false;
            } else {
                m_runs.back().color = color;
                m_runs.back().size = size;
                m_runs.back().font = font;
            }
        }
    }
    m_tags.Clear();
    m_strippingTags = true;
    // The stored text no longer holds tags, so runs are the only record of them.
    SetText(plain);
    m_strippingTags = false;
    MakeDirty();
    Widget::OnTextChanged(args);
}

// ---- layout ----

float StaticText::ScaleOf(const aFont* font, float size) {
    // A non-negative size is used directly as the scale. A negative size is a pixel height, so -24
    // with a native height of 32 gives 0.75. A null font gives 0.
    if (font == nullptr) return 0.0f;
    if (size >= 0.0f) return size;
    const float native = font->getNativeHeight();
    return native > 0.0f ? -size / native : 0.0f;
}

float StaticText::Advance(const aFont* font, float scale, char16_t c, bool firstOfLine) {
    const aFontGlyph* glyph = font->getGlyph(c);
    if (glyph == nullptr) return 0.0f;
    // A missing glyph adds nothing. For example, width 10, space after 1, spacing 1 and space
    // before 2 at scale 0.5 give 7, or 6 when the glyph is the first on its line.
    float a = static_cast<float>(glyph->width) + glyph->spaceAfter + font->getCharSpacing();
    if (!firstOfLine) a += glyph->spaceBefore;
    return a * scale;
}

void StaticText::RebuildLayout() {
    // The counter rises once per rebuild.
    ++m_layoutCount;
    m_dirty = false;
    // OnSized compares against this to decide whether the lines need rebuilding.
    m_laidOutWidth = GetWidth();
    m_lines.clear();
    // Segments are reused: the vector keeps its entries and their text buffers, and m_segmentsUsed
    // counts those in use.
    m_segmentsUsed = 0;
    m_lineCount = 0;
    m_textWidth = m_textHeight = 0.0f;
    aFont* own = GetFont(true);
    // Without a font the layout stays empty with zero sizes, but the bars below are still updated.
    if (own != nullptr) {
        const float s0 = GetFontSize(true);
        own->setSize(s0);
        own->setAngle(0.0f);
        const std::u16string& text = GetText();
        const std::size_t n = text.size();
        const float width = static_cast<float>(GetWidth());
        // Full-width justification always wraps.
        const bool wrap = m_wordWrap || m_horzFormatting == FORMAT_WIDTH;

        // The runs in force: the next one to come, the current one, its font and scale.
        struct State {
            std::size_t next = 0;
            int run = -1;
            const aFont* font = nullptr;
            float scale = 0.0f;
        };
        // Applies every run that has started by the given count, so the last one wins. Each run's
        // scale is its size times the widget's font size.
        auto apply = [&](State& st, int count) {
            while (st.next < m_runs.size() && m_runs[st.next].start <= count) {
                const Run& r = m_runs[st.next];
                st.run = static_cast<int>(st.next);
                st.font = r.font != nullptr ? r.font : own;
                st.scale = ScaleOf(st.font, r.size * s0);
                ++st.next;
            }
        };
        // Height is the font's native height times the scale, so 32 at scale 0.75 gives 24.
        auto heightOf = [](const State& st) { return st.font->getNativeHeight() * st.scale; };

        // Run -1 stands for the widget's own font, size and color before any tag applies.
        State cur{0, -1, own, ScaleOf(own, s0)};
        int count = 0;  // visible characters laid out so far
        std::size_t start = 0;
        while (start < n) {
            apply(cur, count);
            float lineHeight = heightOf(cur);

            // Measure up to the line's end. The measuring state runs ahead of the laid-out one.
            State m = cur;
            int measured = count;
            float lineWidth = 0.0f, wordEndWidth = 0.0f;
            int blanks = 0, wordBlanks = 0;
            bool hasBreak = false, seenWord = false;
            std::size_t breakAt = 0;
            float breakWidth = 0.0f, breakHeight = 0.0f;
            int breakBlanks = 0;
            std::size_t i = start;
            for (; i < n; ++i) {
                const char16_t c = text[i];
                if (isBreak(c)) break;
                const float adv = Advance(m.font, m.scale, c, i == start);
                // Wrapping waits for a break point, so a single word wider than the widget stays
                // on one line and overflows.
                if (wrap && hasBreak && lineWidth + adv > width) break;
                if (isBlank(c)) {
                    // A break point is the first blank after a visible character. It remembers the
                    // width, blank count and height up to that point.
                    if (i > start && !isBlank(text[i - 1])) {
                        hasBreak = true;
                        breakAt = i;
                        breakWidth = lineWidth;
                        breakBlanks = blanks;
                        breakHeight = lineHeight;
                    }
                    // Runs change only at blanks, and the layout pass does the same. A tag inside
                    // a word therefore takes effect from the next word.
                    apply(m, measured);
                    lineHeight = std::max(lineHeight, heightOf(m));
                    // Leading blanks are not counted, and wordBlanks excludes blanks after the
                    // last word, so only the gaps between words are justified.
                    if (seenWord) ++blanks;
                } else {
                    ++measured;
                    seenWord = true;
                    wordBlanks = blanks;
                }
                lineWidth += adv;
                if (!isBlank(c)) wordEndWidth = lineWidth;
            }
            std::size_t end = i;
            // When the line stopped at a visible character, it is rolled back to the last break
            // point. When it stopped at a blank, it ends there and the blanks are skipped below.
            if (i < n && isVisible(text[i]) && hasBreak) {
                // Stopped inside a word: the line ends before the word.
                end = breakAt;
                lineWidth = wordEndWidth = breakWidth;
                wordBlanks = breakBlanks;
                lineHeight = breakHeight;
            }

            float offset = 0.0f;
            if (m_horzFormatting == FORMAT_CENTER) {
                offset = (width - lineWidth) / 2.0f;
            } else if (m_horzFormatting == FORMAT_RIGHT) {
                offset = width - lineWidth;
            }
            float extra = 0.0f;
            // Only lines that wrapped are justified; the last line and lines ending at a hard
            // break keep their natural spacing. For example, width 200, words ending at 170 and 3
            // gaps give 10 extra per gap.
            if (m_horzFormatting == FORMAT_WIDTH && wordBlanks > 0 && wordEndWidth < width && end < n &&
                !isBreak(text[end])) {
                extra = (width - wordEndWidth) / static_cast<float>(wordBlanks);
            }

            // A line records its first segment, its segment count and its height, which is the
            // tallest run measured on it.
            m_lines.push_back(Line{m_segmentsUsed, 0, lineHeight});
            Line& line = m_lines.back();
            m_textHeight += lineHeight;

            // Segments: one per word, each with the run in force where it starts.
            float pen = offset;
            bool open = false, word = false;
            Segment* seg = nullptr;
            for (std::size_t k = start; k < end; ++k) {
                const char16_t c = text[k];
                const float adv = Advance(cur.font, cur.scale, c, k == start);
                if (isBlank(c)) {
                    open = false;
                    // Justification space goes after every blank that follows the line's first
                    // word.
                    if (word) pen += extra;
                    apply(cur, count);
                    pen += adv;
                    continue;
                }
                if (!open) {
                    // The pool grows only once every existing entry is in use.
                    if (m_segmentsUsed == m_segments.size()) m_segments.emplace_back();
                    seg = &m_segments[m_segmentsUsed++];
                    seg->text.clear();
                    seg->x = pen;
                    // Each segment takes the run in force at its start, meaning at the line start
                    // or the preceding blank.
                    seg->run = cur.run;
                    ++line.segmentCount;
                    open = true;
                }
                seg->text.push_back(c);
                // Only visible characters advance the count, matching the counts taken when the
                // runs were built.
                ++count;
                word = true;
                pen += adv;
            }
            m_textWidth = std::max(m_textWidth, lineWidth);

            // The next line.
            if (end < n && isBreak(text[end])) {
                // "\r\n" is consumed as one break, so "a\r\nb" gives two lines, not three.
                start = end + (text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n' ? 2 : 1);
            } else {
                // After a wrap, the blanks at the start of the next line are skipped.
                start = end;
                while (start < n && isBlank(text[start])) ++start;
                // A wrap in the blanks before a line break ends the line there: no empty line follows.
                if (start > end && start < n && isBreak(text[start])) {
                    start += text[start] == u'\r' && start + 1 < n && text[start + 1] == u'\n' ? 2 : 1;
                }
            }
        }
        m_lineCount = static_cast<int>(m_lines.size());
        // Spacing goes only between lines, so three lines with spacing 4 add 8.
        if (m_lineCount > 0) m_textHeight += m_lineSpacing * static_cast<float>(m_lineCount - 1);
    }
    // The bars take the new sizes; their positions are clamped to them, and the text follows.
    if (m_hScroll != nullptr) {
        m_hScroll->SetTotalSize(m_textWidth);
        m_hScroll->SetScrollPosition(m_horzScroll);
        // The offsets are read back so that they match the bars' clamped positions.
        m_horzScroll = m_hScroll->GetPosition();
    }
    if (m_vScroll != nullptr) {
        m_vScroll->SetTotalSize(m_textHeight);
        m_vScroll->SetScrollPosition(m_vertScroll);
        m_vertScroll = m_vScroll->GetPosition();
    }
}

// ---- drawing ----

void StaticText::Draw() {
    // A change since the last update (a size set just for this draw, as a zoomed object's text
    // gets) is laid out first: the words take the places of the size they are drawn at.
    if (m_dirty) RebuildLayout();
    aFont* own = GetFont(true);
    // Nothing is drawn without a font or without lines.
    if (own == nullptr || m_lineCount == 0) return;
    aGraphServer* graphics = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    const aRect screen = GetScreenRect();
    aRect saved{};
    // The viewport is narrowed to the widget, and only along the axes that have a bar. It is
    // restored once all lines are drawn.
    const bool clip = graphics != nullptr && (m_hScroll != nullptr || m_vScroll != nullptr);
    if (clip) {
        saved = graphics->getViewport();
        aRect r = saved;
        if (m_hScroll != nullptr) clipAxis(saved.x, saved.width, screen.x, screen.width, r.x, r.width);
        if (m_vScroll != nullptr) clipAxis(saved.y, saved.height, screen.y, screen.height, r.y, r.height);
        graphics->setViewport(r);
    }

    const float s0 = GetFontSize(true);
    const float* base = IsEnabled(false) ? m_normalColor : m_disabledColor;
    // The widget's alpha multiplies the text color's alpha.
    const float rgba[4] = {base[0], base[1], base[2], base[3] * GetAlpha(false)};
    const uint32_t widgetColor = PackColor(rgba);

    // The first line shown; a text without height (an empty font, no spacing) starts at the top.
    const float pitch = m_textHeight / static_cast<float>(m_lineCount) + m_lineSpacing;
    int first = 0;
    if (pitch > 0.0f && m_vertScroll > 0.0f) {
        const float f = m_vertScroll / pitch;
        first = f < static_cast<float>(m_lineCount) ? static_cast<int>(f) : m_lineCount;
    }
    float top = static_cast<float>(screen.y);
    const float height = static_cast<float>(GetHeight());
    // Vertical placement uses the whole text height, even while scrolled.
    if (m_vertFormatting == FORMAT_CENTER) {
        top += (height - m_textHeight) / 2.0f;
    } else if (m_vertFormatting == FORMAT_BOTTOM) {
        top += height - m_textHeight;
    }
    const float left = static_cast<float>(screen.x) - m_horzScroll;

    // The value -2 matches no run, because -1 is the widget's own, so the first segment always
    // sets up the font.
    int current = -2;
    aFont* font = own;
    float offset = 0.0f;
    for (int li = first; li < m_lineCount && offset < height; ++li) {
        const Line& line = m_lines[static_cast<std::size_t>(li)];
        for (int s = 0; s < line.segmentCount; ++s) {
            const Segment& seg = m_segments[line.firstSegment + static_cast<std::size_t>(s)];
            if (seg.run != current) {
                current = seg.run;
                uint32_t color = widgetColor;
                float size = s0;
                font = own;
                if (current >= 0) {
                    const Run& r = m_runs[static_cast<std::size_t>(current)];
                    if (r.font != nullptr) font = r.font;
                    // A run whose color is the sentinel 1 keeps the widget's color and alpha. Any
                    // other tag color is drawn as given.
                    if (r.color != 1) color = r.color;
                    size = r.size * s0;
                }
                // Fonts are shared objects, so size, angle and color are set again on every run
                // change.
                font->setSize(size);
                font->setAngle(0.0f);
                font->setColor(color);
            }
            font->drawText(left + seg.x, top + offset, seg.text, m_drawFlags);
        }
        // The offset is truncated to whole pixels after each line. For example, offset 0, line
        // height 15.6 and spacing 2 give 17. Drawing stops once the offset reaches the widget's
        // height.
        offset = std::trunc(offset + line.height + m_lineSpacing);
    }
    if (clip) graphics->setViewport(saved);
}

}  // namespace GUI
