/*
 * Draws one line of text with a font that Init takes once from the GUI server by name. The line
 * sits over the image or a filled box that CSpyObjImage and the size keys give. Reset restores the
 * start text colour and takes the text from the resource manager's string table by id. RenderText
 * places the line by the alignment flags inside the zoomed box less its borders. SetText only
 * stores and measures. A missing font leaves the text stored but never drawn.
 */
#include "items/objects/CSpyObjStrLine.h"

#include "a_resmanager.h"
#include "cConvert.h"
#include "gfx/a_font.h"
#include "gfx/a_image.h"
#include "gui_server.h"
#include "items/objects/cTextKeys.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

CSpyObjStrLine::CSpyObjStrLine() = default;
CSpyObjStrLine::~CSpyObjStrLine() = default;

void CSpyObjStrLine::Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
                          const std::string& dataFolder) {
    CSpyObject::InitCommon(name, roomName, reader, dataFolder, false);
    const cItemValues values("CSpyObjStrLine", "Init", m_roomName, reader);
    bool imageGiven = false;
    FindImages(ReadImageName(values, false, &imageGiven), true);
    text_keys::ReadSize(values, m_image, imageGiven, m_width, m_height);
    m_horzBorder = values.Int("HorzBorders", 0, 0, kMaxSide);
    m_vertBorder = values.Int("VertBorders", 0, 0, kMaxSide);
    m_fontName = text_keys::ReadFont(values);
    m_fontSize = values.Decimal("FontSize", 1.0f, 0.0f, kMaxZoom, true);
    m_horzFormat = values.OneOf("HorzFormat", {{"left", HORZ_LEFT}, {"center", HORZ_CENTER}, {"right", HORZ_RIGHT}}, HORZ_LEFT);
    m_vertFormat = values.OneOf("VertFormat", {{"top", VERT_TOP}, {"center", VERT_CENTER}, {"bottom", VERT_BOTTOM}}, VERT_TOP);
    m_stringId = text_keys::ReadText(values);
    m_startTextColor = values.Colour("TextColor", 0xFFFFFFFF);
    GUI::Server* gui = GUI::Server::getSingletonPtr();
    // An empty font name or no GUI server leaves the font null.
    m_font = gui != nullptr && !m_fontName.empty() ? gui->GetFont(m_fontName) : nullptr;
}

void CSpyObjStrLine::Reset() {
    CSpyObjImage::Reset();
    SetTextColor(m_startTextColor);
    CResManager* hub = CResManager::getSingletonPtr();
    // An empty id, or no resource manager, gives an empty text.
    if (!m_stringId.empty() && hub != nullptr) {
        SetText(hub->GetString(m_stringId.c_str(), ""));
    } else {
        SetText(std::u16string());
    }
}

float CSpyObjStrLine::GetWidth() const {
    // The icon size is not zoomed. The image or box size is, e.g. a 100-wide box at zoom 1.5 is
    // 150.
    if (m_iconMode && m_icon != nullptr) return static_cast<float>(m_icon->GetWidth());
    const float w = m_image != nullptr ? static_cast<float>(m_image->GetWidth()) : static_cast<float>(m_width);
    return w * m_zoom.x;
}

float CSpyObjStrLine::GetHeight() const {
    if (m_iconMode && m_icon != nullptr) return static_cast<float>(m_icon->GetHeight());
    const float h = m_image != nullptr ? static_cast<float>(m_image->GetHeight()) : static_cast<float>(m_height);
    return h * m_zoom.y;
}

bool CSpyObjStrLine::HitTest(int32_t x, int32_t y) { return ImageOrBoxHitTest(x, y); }

void CSpyObjStrLine::SetText(const std::u16string& text) {
    m_text = text;
    if (m_font == nullptr) return;
    // The text is measured at the unzoomed font size, and it is compared with the zoomed box.
    m_font->setSize(m_fontSize);
    m_font->setAngle(m_angle);
    const aVector2 size = m_font->getTextSize(m_text);
    // The room left inside both borders, rounded by +0.55 and saturated, e.g. width 150, border
    // 10, zoom 1.5: 150 - 30 + 0.55 = 120.55 gives 120.
    const int32_t width = c_truncSat<int32_t>(GetWidth() - static_cast<float>(m_horzBorder) * 2.0f * m_zoom.x + 0.55f);
    const int32_t height =
        c_truncSat<int32_t>(GetHeight() - static_cast<float>(m_vertBorder) * 2.0f * m_zoom.y + 0.55f);
    if (size.x > static_cast<float>(width) || size.y > static_cast<float>(height)) {
        log_printf("CSpyObjStrLine::SetText(). Warning, set text for object '%s' is too big!", m_name.c_str());
    }
}

void CSpyObjStrLine::RenderText() {
    if (m_font == nullptr) return;
    m_font->setColor(DrawColor(m_textColor));
    m_font->setAngle(m_angle);
    // The size follows the mean of the two zooms, e.g. zoom 1 in both axes gives 2 × 0.5555555 ≈
    // 1.11 × FontSize.
    m_font->setSize((m_zoom.y + m_zoom.x) * 0.5555555f * m_fontSize);
    const float hb = static_cast<float>(m_horzBorder) * m_zoom.x;
    const float vb = static_cast<float>(m_vertBorder) * m_zoom.y;
    // Left and right anchors stand inside the borders; a centre anchor is the box's middle and
    // ignores them. The flags are OR-ed, e.g. centre and bottom give 1 | 8 = 9.
    float x = m_pos.x + hb;
    if (m_horzFormat == HORZ_CENTER) x = m_pos.x + GetWidth() * 0.5f;
    if (m_horzFormat == HORZ_RIGHT) x = m_pos.x + GetWidth() - hb;
    float y = m_pos.y + vb;
    if (m_vertFormat == VERT_CENTER) y = m_pos.y + GetHeight() * 0.5f;
    if (m_vertFormat == VERT_BOTTOM) y = m_pos.y + GetHeight() - vb;
    m_font->drawText(x, y, m_text, static_cast<uint32_t>(m_horzFormat | m_vertFormat));
}

void CSpyObjStrLine::Render() {
    // When RenderTextBackdrop returns true, nothing else is drawn. Otherwise the box is filled
    // with the object's colour and turned by its angle.
    if (RenderTextBackdrop()) return;
    if (CResManager* hub = CResManager::getSingletonPtr()) {
        hub->DrawFilledRect(m_pos, GetWidth(), GetHeight(), DrawColor(m_color), m_angle);
    }
}

// The text kinds show no stand-in without an icon.
void CSpyObjStrLine::RenderIcon() { RenderIconImage(); }

void CSpyObjStrLine::CopyFrom(const CSpyObject& other) {
    if (&other == this) return;
    CSpyObjImage::CopyFrom(other);
    const auto* o = dynamic_cast<const CSpyObjStrLine*>(&other);
    if (o == nullptr) return;
    m_fontName = o->m_fontName;
    // The font pointer is shared with the source, not copied.
    m_font = o->m_font;
    m_fontSize = o->m_fontSize;
    m_horzFormat = o->m_horzFormat;
    m_vertFormat = o->m_vertFormat;
    m_stringId = o->m_stringId;
    m_startTextColor = o->m_startTextColor;
    m_horzBorder = o->m_horzBorder;
    m_vertBorder = o->m_vertBorder;
    m_text = o->m_text;
    m_textColor = o->m_textColor;
}

// Layout: base block, then the text, then the text colour.
aPayloadWriter& CSpyObjStrLine::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CSpyObject::SaveSelf(system, out);
    out.writeWString(m_text);
    out.writeUInt(m_textColor);
    return out;
}

aPayloadReader& CSpyObjStrLine::LoadSelf(SaveLoadSystem& /*system*/, aPayloadReader& in) {
    const BaseBlock base = ReadBaseBlock(in);
    std::u16string text = in.readWString();
    const uint32_t color = in.readUInt();
    // Every field is read before any is applied, so a failed read leaves the object as it was.
    if (!in.ok()) return in;
    ApplyBaseBlock(base);
    m_text = std::move(text);
    m_textColor = color;
    return in;
}
