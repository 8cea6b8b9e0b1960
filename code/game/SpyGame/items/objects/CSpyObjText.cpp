/*
 * Shows text that a GUI static-text widget owned by the object wraps, aligns and lays out, over
 * the image or a filled box. Init reads the keys and makes the widget. Reset sets the box back to
 * its configured size, gives the widget its font and formatting, and sets the text from the string
 * table. SetZoom scales the box, the font and the line spacing and resizes the widget to the box
 * less its zoomed borders. SetPos and PlaceWidget keep the widget at the position shifted by those
 * borders. An unturned object draws through the widget's own Draw, and a turned one draws the
 * widget's laid-out segments itself, turned about the pivot.
 */
#include "items/objects/CSpyObjText.h"

#include <cmath>
#include <vector>

#include "a_resmanager.h"
#include "cConvert.h"
#include "gfx/a_font.h"
#include "gfx/a_gdi.h"
#include "gfx/a_image.h"
#include "gui_color.h"
#include "gui_server.h"
#include "gui_static_text.h"
#include "items/objects/cTextKeys.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

namespace {
// Scales the summed zoom into a font factor, and is also added in SetZoom to round the widget's
// size.
constexpr float kFontZoom = 0.5555555f;
}

CSpyObjText::CSpyObjText() = default;
CSpyObjText::~CSpyObjText() = default;

void CSpyObjText::MakeWidget() {
    // Replaces any earlier widget. Init and CopyFrom both call it.
    m_widget = std::make_shared<GUI::StaticText>(m_name);
    m_widget->Initialize();
}

void CSpyObjText::Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
                       const std::string& dataFolder) {
    CSpyObject::InitCommon(name, roomName, reader, dataFolder, false);
    const cItemValues values("CSpyObjText", "Init", m_roomName, reader);
    CResManager* hub = CResManager::getSingletonPtr();
    // With no GDI, Render fills no box.
    m_gdi = hub != nullptr ? hub->GetGDI() : nullptr;
    bool imageGiven = false;
    FindImages(ReadImageName(values, false, &imageGiven), true);
    // The widget is only made here. Reset gives it its font and formatting.
    MakeWidget();
    text_keys::ReadSize(values, m_image, imageGiven, m_width, m_height);
    m_horzBorder = values.Int("HorzBorders", 0, 0, kMaxSide);
    m_vertBorder = values.Int("VertBorders", 0, 0, kMaxSide);
    m_fontName = text_keys::ReadFont(values);
    m_fontSize = values.Decimal("FontSize", 1.0f, 0.0f, kMaxZoom, true);
    m_lineSpacing = values.Decimal("LineSpacing", 0.0f, -kMaxSide, kMaxSide);
    m_horzFormat = values.OneOf(
        "HorzFormat",
        {{"left", GUI::FORMAT_LEFT}, {"center", GUI::FORMAT_CENTER}, {"right", GUI::FORMAT_RIGHT}, {"width", GUI::FORMAT_WIDTH}},
        GUI::FORMAT_LEFT);
    m_vertFormat = values.OneOf("VertFormat",
                                {{"top", GUI::FORMAT_TOP}, {"center", GUI::FORMAT_CENTER}, {"bottom", GUI::FORMAT_BOTTOM}},
                                GUI::FORMAT_TOP);
    m_wordWrap = values.Flag("WordWrap", true);
    m_stringId = text_keys::ReadText(values);
    m_startTextColor = values.Colour("TextColor", 0xFFFFFFFF);
}

void CSpyObjText::Reset() {
    // Without a zoom the box is the configured size. SetZoom measures its change from this, e.g.
    // width 100 at zoom 2 grows the box by 100.
    m_boxWidth = static_cast<float>(m_width);
    m_boxHeight = static_cast<float>(m_height);
    CSpyObjImage::Reset();
    SetTextColor(m_startTextColor);
    if (m_widget) {
        GUI::Server* gui = GUI::Server::getSingletonPtr();
        // The font is looked up by name at each reset, and is null when there is no GUI server.
        m_widget->SetFont(gui != nullptr ? gui->GetFont(m_fontName) : nullptr);
        m_widget->SetHorzFormatting(m_horzFormat);
        m_widget->SetVertFormatting(m_vertFormat);
        m_widget->SetForceIntXY(false);
        m_widget->SetWordWrap(m_wordWrap);
    }
    CResManager* hub = CResManager::getSingletonPtr();
    if (!m_stringId.empty() && hub != nullptr) {
        SetText(hub->GetString(m_stringId.c_str(), ""));
    } else {
        SetText(std::u16string());
    }
}

void CSpyObjText::SetZoom(const aVector2& zoom, bool keepCentre) {
    // The base never keeps the centre here. This method moves the position itself, because the box
    // grows by dw and dh rather than by the base size.
    CSpyObject::SetZoom(zoom, false);
    const float dw = static_cast<float>(m_width) * m_zoom.x - m_boxWidth;
    const float dh = static_cast<float>(m_height) * m_zoom.y - m_boxHeight;
    // Zoom 1 in both axes gives f ≈ 1.11 for the font size and the line spacing.
    const float f = (m_zoom.y + m_zoom.x) * kFontZoom;
    m_boxWidth += dw;
    m_boxHeight += dh;
    if (m_widget) {
        m_widget->SetFontSize(m_fontSize * f);
        m_widget->SetLineSpacing(m_lineSpacing * f);
        // The width is set first, keeping the height, and then the height, keeping the new width.
        // Each is the box less both zoomed borders, rounded and saturated to 16 bits, e.g. box
        // 200, border 10, zoom 2: 200 - 40 + 0.56 gives 160.
        m_widget->SetSize(
            c_truncSat<int16_t>(m_boxWidth - static_cast<float>(m_horzBorder) * 2.0f * m_zoom.x + kFontZoom),
            static_cast<int16_t>(m_widget->GetHeight()));
        m_widget->SetSize(
            static_cast<int16_t>(m_widget->GetWidth()),
            c_truncSat<int16_t>(m_boxHeight - static_cast<float>(m_vertBorder) * 2.0f * m_zoom.y + kFontZoom));
    }
    // Moving by half the growth keeps the centre. Otherwise the widget is placed again only when
    // there are borders, since their offset scales with the zoom.
    if (keepCentre) {
        SetPos(aVector2{m_pos.x - dw * 0.5f, m_pos.y - dh * 0.5f});
    } else if (m_horzBorder != 0 || m_vertBorder != 0) {
        SetPos(m_pos);
    }
}

void CSpyObjText::SetPos(const aVector2& pos) {
    SetHitField(m_pos, pos);
    PlaceWidget(pos);
}

void CSpyObjText::RenderAt(const aVector2& pos, uint32_t colour) {
    // The widget goes to the drawing position for the base draw, then back to the object's own
    // position.
    PlaceWidget(pos);
    CSpyObject::RenderAt(pos, colour);
    PlaceWidget(m_pos);
}

void CSpyObjText::PlaceWidget(const aVector2& pos) {
    if (!m_widget) return;
    // X and Y are set one at a time, each keeping the other, as the border times zoom plus the
    // position, saturated to 16 bits.
    m_widget->SetPosition(c_truncSat<int16_t>(static_cast<float>(m_horzBorder) * m_zoom.x + pos.x),
                          static_cast<int16_t>(m_widget->GetY()));
    m_widget->SetPosition(static_cast<int16_t>(m_widget->GetX()),
                          c_truncSat<int16_t>(static_cast<float>(m_vertBorder) * m_zoom.y + pos.y));
}

float CSpyObjText::GetWidth() const {
    if (m_iconMode && m_icon != nullptr) return static_cast<float>(m_icon->GetWidth());
    return m_boxWidth;
}

float CSpyObjText::GetHeight() const {
    if (m_iconMode && m_icon != nullptr) return static_cast<float>(m_icon->GetHeight());
    return m_boxHeight;
}

bool CSpyObjText::HitTest(int32_t x, int32_t y) { return ImageOrBoxHitTest(x, y); }

void CSpyObjText::SetText(const std::u16string& text) {
    if (!m_widget) return;
    m_widget->SetText(text);
    // Updating with 0 seconds lays out the new text at once without moving time on.
    m_widget->UpdateSelf(0.0f);
}

std::u16string CSpyObjText::GetText() const { return m_widget ? m_widget->GetText() : std::u16string(); }

aFont* CSpyObjText::GetFont() const { return m_widget ? m_widget->GetFont() : nullptr; }

void CSpyObjText::FrameMove(float seconds) {
    if (m_widget) m_widget->UpdateSelf(seconds);
}

void CSpyObjText::RenderText() {
    if (!m_widget) return;
    m_widget->SetNormalTextColor(DrawColor(m_textColor));
    // Only an unturned object uses the widget's own Draw.
    if (m_angle == 0.0f) {
        m_widget->Draw();
        return;
    }
    DrawTurnedText();
}

void CSpyObjText::DrawTurnedText() {
    GUI::StaticText& w = *m_widget;
    aFont* own = w.GetFont(true);
    w.UpdateLayout();
    const int lineCount = w.GetLineCount();
    // With no font or no lines, a turned object draws no text.
    if (own == nullptr || lineCount <= 0) return;
    float rgba[4];
    GUI::UnpackColor(DrawColor(m_textColor), rgba);
    // The text colour's alpha is multiplied by the widget's alpha.
    const uint32_t widgetColor = GUI::PackColor(rgba, rgba[3] * w.GetAlpha(false));
    const float s0 = w.GetFontSize(true);
    const aRect screen = w.GetScreenRect();
    const float height = static_cast<float>(w.GetHeight());
    const float textHeight = w.GetTextHeight();
    float top = static_cast<float>(screen.y);
    // The spare height shifts the first line, e.g. height 100 and text 40: centre +30, bottom +60.
    if (w.GetVertFormatting() == GUI::FORMAT_CENTER) {
        top += (height - textHeight) / 2.0f;
    } else if (w.GetVertFormatting() == GUI::FORMAT_BOTTOM) {
        top += height - textHeight;
    }
    const float left = static_cast<float>(screen.x);
    // The turning centre and direction of the image's draw (aImage::Draw): a point d from the
    // centre lands at (d.x cos a + d.y sin a, -d.x sin a + d.y cos a).
    const float cx = m_pos.x + m_pivot.x * m_zoom.x, cy = m_pos.y + m_pivot.y * m_zoom.y;
    const float c = std::cos(m_angle), s = std::sin(m_angle);
    const std::vector<GUI::StaticText::Line>& lines = w.GetLines();
    const std::vector<GUI::StaticText::Run>& runs = w.GetRuns();
    // -2 matches no run, so the first segment always sets the font. A run outside the list, e.g.
    // -1, uses the widget's font, colour and size.
    int current = -2;
    aFont* font = own;
    float offset = 0.0f;
    // Lines that start at or below the widget's height are not drawn.
    for (int li = 0; li < lineCount && li < static_cast<int>(lines.size()) && offset < height; ++li) {
        const GUI::StaticText::Line& line = lines[static_cast<std::size_t>(li)];
        for (int k = 0; k < line.segmentCount; ++k) {
            const GUI::StaticText::Segment& seg = w.GetSegment(line.firstSegment + static_cast<std::size_t>(k));
            if (seg.run != current) {
                current = seg.run;
                uint32_t color = widgetColor;
                float size = s0;
                font = own;
                if (current >= 0 && current < static_cast<int>(runs.size())) {
                    const GUI::StaticText::Run& r = runs[static_cast<std::size_t>(current)];
                    if (r.font != nullptr) font = r.font;
                    // A run colour of 1 keeps the widget's colour. The run size is relative to the
                    // widget's font size.
                    if (r.color != 1) color = r.color;
                    size = r.size * s0;
                }
                font->setSize(size);
                font->setColor(color);
            }
            // The segment's offset from the pivot is turned. At angle 0 (c = 1, s = 0) it lands
            // unmoved at left + seg.x, top + offset.
            const float dx = left + seg.x - cx, dy = top + offset - cy;
            font->setAngle(m_angle);
            font->drawText(cx + dx * c + dy * s, cy - dx * s + dy * c, seg.text, 0);
            // Fonts are shared, so each is set back to unturned after its segment.
            font->setAngle(0.0f);
        }
        // Each line moves on by its height plus the line spacing, cut to whole pixels.
        offset = std::trunc(offset + line.height + w.GetLineSpacing());
    }
}

void CSpyObjText::Render() {
    // When RenderTextBackdrop returns true, or there is no GDI, no box is filled.
    if (RenderTextBackdrop() || m_gdi == nullptr) return;
    m_gdi->m_color = DrawColor(m_color);
    m_gdi->drawRect(m_pos.x, m_pos.y, GetWidth(), GetHeight(), true);
}

// The text kinds show no stand-in without an icon.
void CSpyObjText::RenderIcon() { RenderIconImage(); }

void CSpyObjText::CopyFrom(const CSpyObject& other) {
    if (&other == this) return;
    CSpyObjImage::CopyFrom(other);
    const auto* o = dynamic_cast<const CSpyObjText*>(&other);
    if (o == nullptr) return;
    m_gdi = o->m_gdi;
    m_fontName = o->m_fontName;
    m_fontSize = o->m_fontSize;
    m_lineSpacing = o->m_lineSpacing;
    m_horzFormat = o->m_horzFormat;
    m_vertFormat = o->m_vertFormat;
    m_stringId = o->m_stringId;
    m_startTextColor = o->m_startTextColor;
    m_horzBorder = o->m_horzBorder;
    m_vertBorder = o->m_vertBorder;
    m_wordWrap = o->m_wordWrap;
    m_boxWidth = o->m_boxWidth;
    m_boxHeight = o->m_boxHeight;
    m_textColor = o->m_textColor;
    // The clone gets a fresh widget of its own, set like the source's. Without a source widget it
    // keeps the defaults.
    MakeWidget();
    if (o->m_widget) {
        const GUI::StaticText& w = *o->m_widget;
        m_widget->SetFont(w.GetFont(true));
        m_widget->SetFontSize(w.GetFontSize(true));
        m_widget->SetHorzFormatting(w.GetHorzFormatting());
        m_widget->SetVertFormatting(w.GetVertFormatting());
        m_widget->SetWordWrap(w.GetWordWrap());
        m_widget->SetLineSpacing(w.GetLineSpacing());
        m_widget->SetForceIntXY(false);
        m_widget->SetPosition(static_cast<int16_t>(w.GetX()), static_cast<int16_t>(w.GetY()));
        m_widget->SetSize(static_cast<int16_t>(w.GetWidth()), static_cast<int16_t>(w.GetHeight()));
        m_widget->SetText(w.GetText());
        m_widget->UpdateSelf(0.0f);
    }
}

aPayloadWriter& CSpyObjText::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CSpyObject::SaveSelf(system, out);
    // The text saved is the widget's current text.
    out.writeWString(GetText());
    out.writeFloat(m_boxWidth);
    out.writeFloat(m_boxHeight);
    out.writeUInt(m_textColor);
    return out;
}

aPayloadReader& CSpyObjText::LoadSelf(SaveLoadSystem& /*system*/, aPayloadReader& in) {
    const BaseBlock base = ReadBaseBlock(in);
    const std::u16string text = in.readWString();
    in.readFloat();  // the box size follows from the zoom
    in.readFloat();
    const uint32_t color = in.readUInt();
    // Nothing is applied when the read fails.
    if (!in.ok()) return in;
    ApplyBaseBlock(base);
    // SetZoom rebuilds the box from the configured size and the loaded zoom, and SetPos then
    // places the widget by the loaded borders and position.
    SetZoom(m_zoom, false);
    SetPos(m_pos);
    SetText(text);
    SetTextColor(color);
    return in;
}
