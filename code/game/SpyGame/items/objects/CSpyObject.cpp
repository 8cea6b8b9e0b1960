#include "items/objects/CSpyObject.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <typeinfo>

#include "cConvert.h"
#include "items/cItemValues.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"

CSpyObject::CSpyObject() = default;
// A box cached for this object must not outlive it.
CSpyObject::~CSpyObject() { HitLayoutChanged(); }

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

void CSpyObject::Init(const std::string& name, const std::string& roomName, aOptionsFile& reader,
                      const std::string& dataFolder) {
    InitCommon(name, roomName, reader, dataFolder, true);
}

void CSpyObject::InitCommon(const std::string& name, const std::string& roomName, aOptionsFile& reader,
                            const std::string& dataFolder, bool readSize) {
    m_name = name;
    m_roomName = roomName;
    m_dataFolder = dataFolder;
    const cItemValues values("CSpyObject", "Init", m_roomName, reader);
    // The corner lies on the room's canvas, or within one canvas of it (a room may keep an object
    // aside and bring it in).
    constexpr int32_t w = cItemValues::kCanvasWidth, h = cItemValues::kCanvasHeight;
    m_startPos.x = static_cast<float>(values.Int("X", 0, -w, 2 * w - 1, true));
    m_startPos.y = static_cast<float>(values.Int("Y", 0, -h, 2 * h - 1, true));
    if (readSize) {
        m_width = static_cast<uint32_t>(values.Int("Width", 0, 0, kMaxSide));
        m_height = static_cast<uint32_t>(values.Int("Height", 0, 0, kMaxSide));
    }
    HitLayoutChanged();
    m_alphaClick = static_cast<uint8_t>(values.Int("AlphaClick", 1, 0, 255));
    m_startZoom.x = values.Decimal("ZoomX", 1.0f, 0.0f, kMaxZoom, true);
    m_startZoom.y = values.Decimal("ZoomY", 1.0f, 0.0f, kMaxZoom, true);
    m_startColor = values.Colour("Color", 0xFFFFFFFF);
    m_blendMode = static_cast<uint32_t>(values.Int("BlendMode", 0, 0, 0xFFFF));
}

void CSpyObject::RenderAt(const aVector2& pos, uint32_t colour) {
    // Drawing reads these two fields only; no hit test runs in between.
    const aVector2 pos0 = m_pos;
    const uint32_t colour0 = m_color;
    m_pos = pos;
    m_color = colour;
    Render();
    RenderText();
    m_pos = pos0;
    m_color = colour0;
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
    SetHitField(m_zoom, aVector2{zoom.x > 0.0f ? zoom.x : 0.0f, zoom.y > 0.0f ? zoom.y : 0.0f});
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

CSpyObject::HitBox CSpyObject::HitBox::Everywhere() {
    HitBox b;
    b.left = b.top = std::numeric_limits<int32_t>::min();
    b.spanX = b.spanY = std::numeric_limits<uint32_t>::max();
    return b;
}

CSpyObject::HitBox CSpyObject::HitBox::Joined(const HitBox& a, const HitBox& b) {
    const auto axis = [](int32_t lowA, uint32_t spanA, int32_t lowB, uint32_t spanB, int32_t& low, uint32_t& span) {
        const int64_t from = std::min<int64_t>(lowA, lowB);
        const int64_t to = std::max<int64_t>(int64_t{lowA} + spanA, int64_t{lowB} + spanB);
        low = static_cast<int32_t>(from);
        span = static_cast<uint32_t>(std::min<int64_t>(to - from, std::numeric_limits<uint32_t>::max()));
    };
    HitBox j;
    axis(a.left, a.spanX, b.left, b.spanX, j.left, j.spanX);
    axis(a.top, a.spanY, b.top, b.spanY, j.top, j.spanY);
    return j;
}

CSpyObject::HitBox CSpyObject::MakeHitBox() const {
    const aRect r = GetRect();
    HitBox b;
    if (m_angle == 0.0f) {
        // Exactly the rectangle InsideRect tests (an empty one lets its corner through, which the
        // full test then turns away).
        b.left = r.x;
        b.top = r.y;
        b.spanX = r.width > 0 ? r.width - 1u : 0u;
        b.spanY = r.height > 0 ? r.height - 1u : 0u;
        return b;
    }
    // Turned: the rectangle's points turned about the centre keep their distance from it, so a
    // point farther from the centre than every corner of the rectangle (widened by a pixel for the
    // truncation, and by a margin for the rounding of the float sums) cannot land inside.
    const double cx = static_cast<double>(m_pivot.x) * m_zoom.x + r.x;
    const double cy = static_cast<double>(m_pivot.y) * m_zoom.y + r.y;
    const double x0 = r.x - 1.0, y0 = r.y - 1.0;
    const double x1 = static_cast<double>(r.x) + r.width + 1.0, y1 = static_cast<double>(r.y) + r.height + 1.0;
    const double dx = std::max(std::abs(x0 - cx), std::abs(x1 - cx));
    const double dy = std::max(std::abs(y0 - cy), std::abs(y1 - cy));
    double radius = std::sqrt(dx * dx + dy * dy);
    radius += 2.0 + 1e-4 * (radius + std::abs(cx) + std::abs(cy));
    if (!(radius < 1e9) || !(std::abs(cx) < 1e9) || !(std::abs(cy) < 1e9)) {
        // Nothing sound to say: every point goes on to the full test.
        return HitBox::Everywhere();
    }
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    const double left = std::max(std::floor(cx - radius), kLow), right = std::min(std::ceil(cx + radius), kHigh);
    const double top = std::max(std::floor(cy - radius), kLow), bottom = std::min(std::ceil(cy + radius), kHigh);
    b.left = static_cast<int32_t>(left);
    b.top = static_cast<int32_t>(top);
    b.spanX = static_cast<uint32_t>(right - left);
    b.spanY = static_cast<uint32_t>(bottom - top);
    return b;
}

bool CSpyObject::GetHitBounds(HitBox& box) const {
    // Only the plain kind itself: a kind made from it may test otherwise.
    if (typeid(*this) != typeid(CSpyObject)) return false;
    box = MakeHitBox();
    return true;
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
    HitLayoutChanged();
}

CSpyObject::BaseBlock CSpyObject::ReadBaseBlock(aPayloadReader& in) {
    BaseBlock b;
    // Nine words and two flags. When the record holds them all they are taken in one read;
    // otherwise field by field, so that a short record fails at the field it runs out in.
    constexpr std::size_t kBaseBytes = 9 * 4 + 2;
    if (in.ok() && in.remaining() >= kBaseBytes) {
        uint8_t raw[kBaseBytes];
        in.readBytes(raw, kBaseBytes);
        const auto word = [&raw](std::size_t k) { return payload_getU32(raw + 4 * k); };
        b.pos = aVector2{std::bit_cast<float>(word(0)), std::bit_cast<float>(word(1))};
        b.zoom = aVector2{std::bit_cast<float>(word(2)), std::bit_cast<float>(word(3))};
        b.color = word(4);
        b.alpha = std::bit_cast<float>(word(5));
        b.angle = std::bit_cast<float>(word(6));
        b.pivot = aVector2{std::bit_cast<float>(word(7)), std::bit_cast<float>(word(8))};
        b.iconMode = raw[36] != 0;
        b.paused = raw[37] != 0;
        return b;
    }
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
    HitLayoutChanged();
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
