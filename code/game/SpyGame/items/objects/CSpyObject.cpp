#include "items/objects/CSpyObject.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "cConvert.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

CSpyObject::CSpyObject() = default;
CSpyObject::~CSpyObject() = default;

bool CSpyObject::ParseDecimal(const std::string& text, float& out) {
    // Digits with at most one point and an optional sign and exponent: no "nan", "inf" or
    // hexadecimal, which the C library's conversion would take.
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t end = n;
    while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    std::size_t p = i;
    if (p < end && (text[p] == '+' || text[p] == '-')) ++p;
    bool digits = false;
    bool point = false;
    for (; p < end; ++p) {
        const char c = text[p];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (p < end && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        if (p < end && (text[p] == '+' || text[p] == '-')) ++p;
        bool expDigits = false;
        while (p < end && text[p] >= '0' && text[p] <= '9') {
            expDigits = true;
            ++p;
        }
        if (!expDigits) return false;
    }
    if (p != end) return false;
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const std::string number = text.substr(i, end - i);
    const double v = strtod_l(number.c_str(), nullptr, cLocale);
    const float f = static_cast<float>(v);
    if (!std::isfinite(v) || !std::isfinite(f)) return false;
    out = f;
    return true;
}

float CSpyObject::ReadDecimalKey(const aOptionsFile& reader, const char* key, float def) const {
    if (!reader.hasKey(key)) return def;
    const std::string text = reader.getKey(key);
    float value = def;
    if (!ParseDecimal(text, value)) {
        log_printf("CSpyObject::Init(). Object '%s': '%s' is not a decimal number: '%s'", GetName().c_str(), key,
                   text.c_str());
        return def;
    }
    return value;
}

void CSpyObject::Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
                      const std::string& dataFolder) {
    m_name = name;
    m_roomName = roomName;
    m_dataFolder = dataFolder;
    m_startPos.x = static_cast<float>(reader.getKeyInt("X"));
    m_startPos.y = static_cast<float>(reader.getKeyInt("Y"));
    m_width = static_cast<uint32_t>(reader.getKeyIntDef("Width", 0));
    m_height = static_cast<uint32_t>(reader.getKeyIntDef("Height", 0));
    m_alphaClick = reader.hasKey("AlphaClick") ? static_cast<uint8_t>(reader.getKeyInt("AlphaClick")) : 1;
    m_startZoom.x = ReadDecimalKey(reader, "ZoomX", 1.0f);
    m_startZoom.y = ReadDecimalKey(reader, "ZoomY", 1.0f);
    m_startColor = 0xFFFFFFFF;
    if (reader.hasKey("Color")) {
        const std::string text = reader.getKey("Color");
        m_startColor = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
    }
    m_blendMode = reader.hasKey("BlendMode") ? static_cast<uint32_t>(reader.getKeyInt("BlendMode")) : 0;
}

void CSpyObject::Reset() {
    SetPos(m_startPos);
    SetColor(m_startColor);
    SetAlpha(1.0f);
    SetZoom(m_startZoom, false);
    SetIconMode(false);
    SetAngle(0.0f);
    SetPivot(aVector2{GetWidth() * 0.5f, GetHeight() * 0.5f});
    PlayAnim();
    SetPaused(false);
}

void CSpyObject::SetZoom(const aVector2& zoom, bool keepCentre) {
    const aVector2 old = m_zoom;
    // Written so that NaN becomes 0 as well.
    m_zoom.x = zoom.x > 0.0f ? zoom.x : 0.0f;
    m_zoom.y = zoom.y > 0.0f ? zoom.y : 0.0f;
    if (!keepCentre) return;
    const float w = m_zoom.x != 0.0f ? GetWidth() / m_zoom.x : static_cast<float>(m_width);
    const float h = m_zoom.y != 0.0f ? GetHeight() / m_zoom.y : static_cast<float>(m_height);
    aVector2 pos = GetPos();
    pos.x -= w * 0.5f * (m_zoom.x - old.x);
    pos.y -= h * 0.5f * (m_zoom.y - old.y);
    SetPos(pos);
}

void CSpyObject::SetAlpha(float alpha) {
    if (!(alpha >= 0.0f && alpha <= 1.0f)) {
        log_printf("%s: %s %s", "CSpyObject::SetAlpha", "newAlpha >= 0 && newAlpha <= 1.f",
                   log_fileLine("SpyObject", 89));
    }
    m_alpha = alpha;
}

int16_t CSpyObject::RectCoord(float v) { return c_truncSat<int16_t>(v + 0.55f); }

aRect CSpyObject::GetRect() const {
    aRect r;
    r.Set(RectCoord(m_pos.x), RectCoord(m_pos.y),
          c_truncSat<uint16_t>(GetWidth() + 0.55f), c_truncSat<uint16_t>(GetHeight() + 0.55f));
    return r;
}

void CSpyObject::RotatePoint(aPointL& out, const aRect& rect, int32_t x, int32_t y) const {
    if (m_angle == 0.0f) {
        out.x = x;
        out.y = y;
        return;
    }
    const float cx = m_pivot.x * m_zoom.x + static_cast<float>(rect.x);
    const float cy = m_pivot.y * m_zoom.y + static_cast<float>(rect.y);
    const float dx = static_cast<float>(x) - cx;
    const float dy = static_cast<float>(y) - cy;
    if (m_angle != m_trigAngle) {
        m_trigAngle = m_angle;
        m_cos = std::cos(m_angle);
        m_sin = std::sin(m_angle);
    }
    const float c = m_cos;
    const float s = m_sin;
    out.x = c_truncSat<int32_t>(cx + c * dx - s * dy);
    out.y = c_truncSat<int32_t>(cy + s * dx + c * dy);
}

bool CSpyObject::InsideRect(const aRect& r, int32_t x, int32_t y, aPointL& local) const {
    RotatePoint(local, r, x, y);
    // One unsigned comparison per axis: below the left edge wraps to a large value (the
    // subtraction itself is unsigned, so far points cannot overflow).
    return static_cast<uint32_t>(local.x) - static_cast<uint32_t>(int32_t{r.x}) < r.width &&
           static_cast<uint32_t>(local.y) - static_cast<uint32_t>(int32_t{r.y}) < r.height;
}

bool CSpyObject::HitTest(int32_t x, int32_t y) {
    if (m_alphaClick == 255 || MissesCorner(x, y)) return false;
    aPointL p;
    return InsideRect(GetRect(), x, y, p);
}

uint32_t CSpyObject::DrawColor(uint32_t color) const { return c_colorWithAlpha(color, m_alpha); }

void CSpyObject::CopyFrom(const CSpyObject& other) {
    if (&other == this) return;
    m_name = other.m_name;
    m_roomName = other.m_roomName;
    m_startPos = other.m_startPos;
    m_width = other.m_width;
    m_height = other.m_height;
    m_startZoom = other.m_startZoom;
    m_startColor = other.m_startColor;
    m_alphaClick = other.m_alphaClick;
    m_blendMode = other.m_blendMode;
    m_pos = other.m_pos;
    m_zoom = other.m_zoom;
    m_color = other.m_color;
    m_alpha = other.m_alpha;
    m_angle = other.m_angle;
    m_pivot = other.m_pivot;
    m_iconMode = other.m_iconMode;
}

CSpyObject::BaseBlock CSpyObject::ReadBaseBlock(aPayloadReader& in) {
    BaseBlock b;
    b.pos.x = in.readFloat();
    b.pos.y = in.readFloat();
    b.zoom.x = in.readFloat();
    b.zoom.y = in.readFloat();
    b.color = in.readUInt();
    b.alpha = in.readFloat();
    b.angle = in.readFloat();
    b.pivot.x = in.readFloat();
    b.pivot.y = in.readFloat();
    b.iconMode = in.readByte() != 0;
    b.paused = in.readByte() != 0;
    return b;
}

void CSpyObject::ApplyBaseBlock(const BaseBlock& b) {
    m_pos = b.pos;
    m_zoom = b.zoom;
    m_color = b.color;
    m_alpha = b.alpha;
    m_angle = b.angle;
    m_pivot = b.pivot;
    m_iconMode = b.iconMode;
    m_paused = b.paused;
}

void CSpyObject::WriteBaseBlock(aPayloadWriter& out) const {
    out.writeFloat(m_pos.x);
    out.writeFloat(m_pos.y);
    out.writeFloat(m_zoom.x);
    out.writeFloat(m_zoom.y);
    out.writeUInt(m_color);
    out.writeFloat(m_alpha);
    out.writeFloat(m_angle);
    out.writeFloat(m_pivot.x);
    out.writeFloat(m_pivot.y);
    out.writeByte(m_iconMode ? 1 : 0);
    out.writeByte(m_paused ? 1 : 0);
}

aPayloadReader& CSpyObject::LoadSelf(SaveLoadSystem& /*system*/, aPayloadReader& in) {
    const BaseBlock b = ReadBaseBlock(in);
    if (in.ok()) ApplyBaseBlock(b);
    return in;
}

aPayloadWriter& CSpyObject::SaveSelf(SaveLoadSystem& /*system*/, aPayloadWriter& out) {
    WriteBaseBlock(out);
    return out;
}
