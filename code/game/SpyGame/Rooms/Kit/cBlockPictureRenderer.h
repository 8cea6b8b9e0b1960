#pragma once

#include <cstdint>

#include "Rooms/Kit/cItemRefs.h"
#include "gfx/a_image.h"
#include "util/a_log.h"
#include "geom/a_rect.h"

class CRoomBase;

// A brush that reveals a source picture into a layer of its own along the mouse path: each dab adds
// brush alpha x strength x time to the layer's alpha (up to a maximum) and gives the layer pixel the
// source pixel's colour. Positions are room units, turned into screen pixels by the room's position
// and scale (not owned).
//
// Record: stroke point x, y (32 bits each), source position x, y, brush width, height, layer
// rectangle x, y, w, h (16 bits each), the user integer (32 bits), strength, painted amount (floats),
// maximum alpha (byte), then the layer's alpha, one byte per pixel of the layer rectangle, row by row.
class cBlockPictureRenderer {
public:
    cBlockPictureRenderer() = default;
    cBlockPictureRenderer(const aVector2* roomPos, const aVector2* roomScale) : m_roomPos(roomPos), m_roomScale(roomScale) {}
    virtual ~cBlockPictureRenderer() = default;

    void SetRoom(const aVector2* roomPos, const aVector2* roomScale) {
        m_roomPos = roomPos;
        m_roomScale = roomScale;
    }
    void Init(aImage* source, aImage* brush, float sourceX, float sourceY, int32_t value, uint8_t maxAlpha,
              float strength);
    void SetBrush(aImage* brush);
    // Replaces the layer by an empty picture of the rectangle's size.
    void SetLayerRect(const aRect& rect);
    void EndStroke() {
        m_strokeX = -1;
        m_strokeY = -1;
    }
    // Follows the left mouse button; true when anything was painted.
    bool Stroke(float dt);
    // One dab of the brush with its top left at the room point (jittered).
    virtual void Paint(int32_t x, int32_t y, float dt);
    void Draw(float alpha) const;

    void Save(aPayloadWriter& out, const CRoomBase* room = nullptr) const;
    // The saved alpha values go to the part of the current layer they overlap; the rest of them are
    // read and dropped. A cut record changes nothing.
    void Load(aPayloadReader& in, const cItemRefReader& refs);

    const aImage& GetLayer() const { return m_layer; }
    aImage& GetLayer() { return m_layer; }
    const aRect& GetLayerRect() const { return m_layerRect; }
    float GetPaintedAmount() const { return m_painted; }
    void SetPaintedAmount(float amount) { m_painted = amount; }
    float GetStrength() const { return m_strength; }
    uint8_t GetMaxAlpha() const { return m_maxAlpha; }
    int32_t GetValue() const { return m_value; }
    aPointL GetStrokePoint() const { return {m_strokeX, m_strokeY}; }
    float GetJitterX() const { return m_jitterX; }
    float GetJitterY() const { return m_jitterY; }

protected:
    const aVector2* m_roomPos = nullptr;
    const aVector2* m_roomScale = nullptr;
    aImage* m_source = nullptr;
    aImage* m_brush = nullptr;
    aImage m_layer;
    int32_t m_strokeX = -1;
    int32_t m_strokeY = -1;
    int16_t m_sourceX = 0;
    int16_t m_sourceY = 0;
    uint16_t m_brushW = 0;
    uint16_t m_brushH = 0;
    float m_jitterX = 0.0f;
    float m_jitterY = 0.0f;
    aRect m_layerRect;  // width and height kept as the signed values they are saved as
    int32_t m_value = 0;
    float m_strength = 0.0f;
    float m_painted = 0.0f;
    uint8_t m_maxAlpha = 255;
};
