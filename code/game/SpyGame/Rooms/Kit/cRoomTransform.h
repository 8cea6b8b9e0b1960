#pragma once

#include <cstdint>

#include "util/a_log.h"
#include "geom/a_rect.h"

class CSpyItem;

// Converts between a room's own units and screen pixels through the room's position and scale
// fields (not owned), so it follows every later move or scaling of the room. An unset transform is
// the identity.
class cRoomTransform {
public:
    cRoomTransform() = default;
    cRoomTransform(const aVector2* position, const aVector2* scale) : m_pos(position), m_scale(scale) {}
    void Set(const aVector2* position, const aVector2* scale) {
        m_pos = position;
        m_scale = scale;
    }

    aVector2 ToScreen(float x, float y) const { return {Pos().x + Scale().x * x, Pos().y + Scale().y * y}; }
    aVector2 ToScreen(const aVector2& p) const { return ToScreen(p.x, p.y); }
    aVector2 ToRoom(float x, float y) const { return {(x - Pos().x) / Scale().x, (y - Pos().y) / Scale().y}; }
    aVector2 ToRoom(const aVector2& p) const { return ToRoom(p.x, p.y); }
    aVector2 SizeToScreen(float w, float h) const { return {Scale().x * w, Scale().y * h}; }
    aVector2 SizeToScreen(const aVector2& s) const { return SizeToScreen(s.x, s.y); }
    aVector2 SizeToRoom(float w, float h) const { return {w / Scale().x, h / Scale().y}; }
    aVector2 SizeToRoom(const aVector2& s) const { return SizeToRoom(s.x, s.y); }

    aVector2 Pos() const { return m_pos != nullptr ? *m_pos : aVector2{0.0f, 0.0f}; }
    aVector2 Scale() const { return m_scale != nullptr ? *m_scale : aVector2{1.0f, 1.0f}; }

private:
    const aVector2* m_pos = nullptr;
    const aVector2* m_scale = nullptr;
};

// The rectangle of the item's main scene object; all zeros without an item or an object.
aRect GetItemObjectRect(const CSpyItem* item);
// The item's position truncated toward zero, with its rounded width and height.
aRect GetItemRect16(const CSpyItem* item);

// The colour with its alpha byte replaced.
constexpr uint32_t ColorWithAlpha(uint32_t color, uint32_t alpha) {
    return (alpha << 24) | (color & 0x00FFFFFFu);
}
