/*
 * Paints a picture onto a layer with a brush. Stroke turns mouse movement with the button held
 * into dabs along the path, in room coordinates. Each dab from Paint raises the layer's alpha by
 * the brush's alpha times strength times dt, takes the colour from the source picture, and adds
 * the alpha gained to m_painted. Draw puts the layer on screen at the room's position and scale,
 * which default to the origin and 1 when their pointers are null. Init, or SetBrush, must give the
 * brush, and SetLayerRect must create the layer, before a stroke paints anything. Save and Load
 * keep the fields and the layer's alpha.
 */
#include "Rooms/Kit/cBlockPictureRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "a_application.h"
#include "a_input_server.h"
#include "util/a_random.h"

namespace {

// Toward zero, held inside the 32-bit range (NaN gives 0).
int32_t truncate32(float v) {
    // v == v is false only for NaN. Values from 2147483520 up, +infinity included, give
    // 2147483520; -infinity gives INT32_MIN.
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return 2147483520;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int16_t truncate16(float v) {
    // Example: 40000.7 becomes 32767.
    return static_cast<int16_t>(std::clamp(truncate32(v), -32768, 32767));
}

// A value drawn uniformly from [-range, range], truncated toward zero.
int32_t jitter(float range) {
    // a_rand() / A_RAND_MAX lies in [0, 1], which maps to [-range, range]. With range 4, a result
    // of A_RAND_MAX gives 4, and half of it gives 0.
    const float v = static_cast<float>(a_rand()) * (1.0f / static_cast<float>(A_RAND_MAX)) * 2.0f * range - range;
    return truncate32(v);
}

void writeU16(aPayloadWriter& out, uint16_t v) {
    // Low byte first, the order readI16 expects.
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    out.writeBytes(b, 2);
}

int16_t readI16(aPayloadReader& in) {
    uint8_t b[2] = {};
    in.readBytes(b, 2);
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
}

}  // namespace

void cBlockPictureRenderer::Init(aImage* source, aImage* brush, float sourceX, float sourceY, int32_t value,
                                 uint8_t maxAlpha, float strength) {
    m_source = source;
    // The source picture's place is held in 16 bits, the width it is saved with.
    m_sourceX = truncate16(sourceX);
    m_sourceY = truncate16(sourceY);
    m_value = value;
    m_maxAlpha = maxAlpha;
    m_strength = strength;
    SetBrush(brush);
}

void cBlockPictureRenderer::SetBrush(aImage* brush) {
    m_brush = brush;
    m_brushW = brush != nullptr ? static_cast<uint16_t>(std::clamp(brush->GetWidth(), 0, 0xFFFF)) : 0;
    m_brushH = brush != nullptr ? static_cast<uint16_t>(std::clamp(brush->GetHeight(), 0, 0xFFFF)) : 0;
    // The jitter is a sixth of the brush: a 48 x 30 brush gives 8 and 5 pixels.
    m_jitterX = static_cast<float>(m_brushW) / 6.0f;
    m_jitterY = static_cast<float>(m_brushH) / 6.0f;
}

void cBlockPictureRenderer::SetLayerRect(const aRect& rect) {
    m_layerRect = rect;
    // The layer is made again, empty, so anything painted before is gone.
    m_layer.CreateEmpty(rect.width, rect.height);
}

bool cBlockPictureRenderer::Stroke(float dt) {
    const aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    if (input == nullptr) return false;
    bool painted = false;
    const int left = input->getButtonState(0);
    int dx = 0, dy = 0;
    input->getMouseMove(dx, dy);
    // Painting needs the button held (state 2 or 3) and mouse movement this frame; a mouse held
    // still paints nothing.
    if ((left == 2 || left == 3) && (dx != 0 || dy != 0)) {
        int mx = 0, my = 0;
        input->getMousePos(mx, my);
        const aVector2 pos = m_roomPos != nullptr ? *m_roomPos : aVector2{};
        const aVector2 scale = m_roomScale != nullptr ? *m_roomScale : aVector2{1.0f, 1.0f};
        // Screen to room coordinates. Example: mouse x 300, room x 100, scale 2 gives 100.
        const int32_t px = truncate32((static_cast<float>(mx) - pos.x) / scale.x);
        const int32_t py = truncate32((static_cast<float>(my) - pos.y) / scale.y);
        // -1, -1 means no stroke point yet, and the first dab of a stroke gets twice the frame's
        // time.
        if (m_strokeX == -1 && m_strokeY == -1) {
            Paint(px, py, dt * 2.0f);
            painted = true;
        } else {
            const float ex = static_cast<float>(px) - static_cast<float>(m_strokeX);
            const float ey = static_cast<float>(py) - static_cast<float>(m_strokeY);
            const float length = std::sqrt(ex * ex + ey * ey);
            if (length != 0.0f) {
                // Each step is a third of the jitter along the direction of movement, taken for
                // each axis on its own.
                const float stepX = m_jitterX / 3.0f * (ex / length);
                const float stepY = m_jitterY / 3.0f * (ey / length);
                float cx = static_cast<float>(m_strokeX) + stepX;
                float cy = static_cast<float>(m_strokeY) + stepY;
                float previous = length;
                for (;;) {
                    const float rx = static_cast<float>(px) - cx;
                    const float ry = static_cast<float>(py) - cy;
                    const float distance = std::sqrt(rx * rx + ry * ry);
                    // Stops once a step no longer comes closer to the target. Example: from 0 to
                    // 10 with steps of 2, dabs fall at 2, 4, 6, 8 and 10; the step to 12 is 2
                    // away, which is not closer than 0, so the loop ends.
                    if (!(distance < previous)) break;
                    previous = distance;
                    Paint(truncate32(cx), truncate32(cy), dt);
                    cx += stepX;
                    cy += stepY;
                }
                painted = true;
            }
        }
        // The point is stored even when the mouse came back to the same room pixel, so the next
        // stroke starts from here.
        m_strokeX = px;
        m_strokeY = py;
    }
    if (left == 1) EndStroke();
    return painted;
}

void cBlockPictureRenderer::Paint(int32_t atX, int32_t atY, float dt) {
    // In 64 bits: the point may lie anywhere in the 32-bit range.
    const int64_t x = int64_t{atX} + jitter(m_jitterX);
    const int64_t y = int64_t{atY} + jitter(m_jitterY);
    if (m_brush == nullptr) return;
    aImage::LockInfo brush;
    if (!m_brush->Lock(brush, nullptr, true)) return;
    const float k = m_strength * dt;

    // Rows from the top while the row's first point lies inside the layer; columns clipped to the
    // layer and to the source picture. One lock of each picture covers all rows of the dab.
    const int64_t lx = m_layerRect.x, ly = m_layerRect.y;
    const int64_t lw = std::min<int64_t>(m_layerRect.width, m_layer.GetWidth());
    const int64_t lh = std::min<int64_t>(m_layerRect.height, m_layer.GetHeight());
    const int64_t bw = std::min<int64_t>(m_brushW, brush.rect.width);
    const int64_t bh = std::min<int64_t>(m_brushH, brush.rect.height);
    int64_t rows = 0;
    if (x >= lx && x < lx + lw) {
        while (rows < bh && y + rows >= ly && y + rows < ly + lh) ++rows;
    }
    // The dab starts at x and is cut at the layer's right edge.
    const int64_t x0 = x, x1 = std::min<int64_t>(x + bw, lx + lw);
    if (rows == 0 || x1 <= x0) {
        m_brush->Unlock();
        return;
    }
    aImage::LockInfo layer;
    aRect layerArea;
    // The locked area is given relative to the layer's own rectangle.
    layerArea.Set(static_cast<int16_t>(x0 - lx), static_cast<int16_t>(y - ly), static_cast<uint16_t>(x1 - x0),
                  static_cast<uint16_t>(rows));
    if (!m_layer.Lock(layer, &layerArea, false)) {
        m_brush->Unlock();
        return;
    }
    // The source rows and columns the dab covers.
    const int64_t sx = m_sourceX, sy = m_sourceY;
    const int64_t sw = m_source != nullptr ? m_source->GetWidth() : 0;
    const int64_t sh = m_source != nullptr ? m_source->GetHeight() : 0;
    const bool startsInSource = x >= sx && x < sx + sw;
    // r0 and r1 are the rows of the dab that also lie in the source, and cols is cut at the
    // source's right edge. Example: source y 10 with height 20, dab at y 5 with 12 rows gives r0 =
    // 5 and r1 = min(12, 25) = 12.
    const int64_t r0 = std::max<int64_t>(0, sy - y), r1 = std::min<int64_t>(rows, sy + sh - y);
    const int64_t cols = std::min<int64_t>(x1, sx + sw) - x0;
    aImage::LockInfo source;
    bool sourceLocked = false;
    if (startsInSource && r1 > r0 && cols > 0) {
        aRect sourceArea;
        sourceArea.Set(static_cast<int16_t>(x0 - sx), static_cast<int16_t>(y + r0 - sy), static_cast<uint16_t>(cols),
                       static_cast<uint16_t>(r1 - r0));
        sourceLocked = m_source->Lock(source, &sourceArea, true);
    }
    if (sourceLocked) {
        const float maxAlpha = std::min(255.0f, static_cast<float>(m_maxAlpha));
        float painted = 0.0f;
        for (int64_t r = r0; r < r1; ++r) {
            const uint32_t* b = brush.data + r * brush.pitch;
            const uint32_t* s = source.data + (r - r0) * source.pitch;
            // Layer and brush rows are counted from the dab's top, while source rows are counted
            // from r0, where the source lock begins.
            uint32_t* d = layer.data + r * layer.pitch;
            for (int64_t c = 0; c < cols; ++c) {
                const uint32_t old = d[c] >> 24;
                // Example: brush alpha 200, strength 0.5, dt 0.02 gives k = 0.01 and 2 more per
                // dab, so 100 becomes 102. A gain below 1 is lost to truncation.
                const float v = std::min(static_cast<float>(b[c] >> 24) * k + static_cast<float>(old), maxAlpha);
                const uint32_t alpha = v > 0.0f ? static_cast<uint32_t>(v) : 0u;
                // Can be negative: a pixel already above maxAlpha is brought down to it.
                painted += static_cast<float>(static_cast<int32_t>(alpha) - static_cast<int32_t>(old));
                // The alpha is the new one; the colour always comes from the source picture.
                d[c] = (alpha << 24) | (s[c] & 0x00FFFFFFu);
            }
        }
        m_painted += painted;
        m_source->Unlock();
    }
    m_layer.Unlock();
    m_brush->Unlock();
}

void cBlockPictureRenderer::Draw(float alpha) const {
    if (m_layer.GetWidth() <= 0 || m_layer.GetHeight() <= 0) return;
    const aVector2 pos = m_roomPos != nullptr ? *m_roomPos : aVector2{};
    const aVector2 scale = m_roomScale != nullptr ? *m_roomScale : aVector2{1.0f, 1.0f};
    aRect source;
    source.Set(0, 0, static_cast<uint16_t>(m_layer.GetWidth()), static_cast<uint16_t>(m_layer.GetHeight()));
    // Rounded to a byte: 0.5 gives 127.5 + 0.5, which is 128.
    const uint32_t a = alpha >= 1.0f ? 255u : alpha > 0.0f ? static_cast<uint32_t>(alpha * 255.0f + 0.5f) : 0u;
    // Only the layer's position is scaled, from its rectangle in room pixels.
    m_layer.Draw({scale.x * m_layerRect.x + pos.x, scale.y * m_layerRect.y + pos.y}, source, (a << 24) | 0x00FFFFFFu);
}

void cBlockPictureRenderer::Save(aPayloadWriter& out, const CRoomBase*) const {
    // The field order here is the order Load reads in; each 16-bit field is written low byte
    // first.
    out.writeInt(m_strokeX);
    out.writeInt(m_strokeY);
    writeU16(out, static_cast<uint16_t>(m_sourceX));
    writeU16(out, static_cast<uint16_t>(m_sourceY));
    writeU16(out, m_brushW);
    writeU16(out, m_brushH);
    writeU16(out, static_cast<uint16_t>(m_layerRect.x));
    writeU16(out, static_cast<uint16_t>(m_layerRect.y));
    writeU16(out, m_layerRect.width);
    writeU16(out, m_layerRect.height);
    out.writeInt(m_value);
    out.writeFloat(m_strength);
    out.writeFloat(m_painted);
    out.writeByte(m_maxAlpha);
    // The rectangle's size as saved; pixels the layer does not have are written as 0.
    const int w = static_cast<int16_t>(m_layerRect.width), h = static_cast<int16_t>(m_layerRect.height);
    if (w <= 0 || h <= 0) return;
    // One alpha byte per pixel, row by row, w * h bytes in all: exactly the count Load expects.
    std::vector<uint8_t> row(static_cast<std::size_t>(w), 0);
    aImage& layer = const_cast<aImage&>(m_layer);
    aImage::LockInfo info;
    const bool locked = layer.GetWidth() > 0 && layer.GetHeight() > 0 && layer.Lock(info, nullptr, true);
    const int cw = locked ? std::min(w, static_cast<int>(info.rect.width)) : 0;
    const int ch = locked ? std::min(h, static_cast<int>(info.rect.height)) : 0;
    for (int r = 0; r < h; ++r) {
        std::fill(row.begin(), row.end(), 0);
        if (r < ch) {
            const uint32_t* p = info.data + static_cast<std::ptrdiff_t>(r) * info.pitch;
            for (int c = 0; c < cw; ++c) row[static_cast<std::size_t>(c)] = static_cast<uint8_t>(p[c] >> 24);
        }
        out.writeBytes(row.data(), row.size());
    }
    if (locked) layer.Unlock();
}

void cBlockPictureRenderer::Load(aPayloadReader& in, const cItemRefReader&) {
    // Every field is read into locals first, so a record that fails leaves the renderer unchanged.
    const int32_t strokeX = in.readInt();
    const int32_t strokeY = in.readInt();
    const int16_t sourceX = readI16(in);
    const int16_t sourceY = readI16(in);
    const uint16_t brushW = static_cast<uint16_t>(readI16(in));
    const uint16_t brushH = static_cast<uint16_t>(readI16(in));
    const int16_t rx = readI16(in), ry = readI16(in), rw = readI16(in), rh = readI16(in);
    const int32_t value = in.readInt();
    const float strength = in.readFloat();
    const float painted = in.readFloat();
    const uint8_t maxAlpha = in.readByte();
    const std::size_t count = rw > 0 && rh > 0 ? static_cast<std::size_t>(rw) * static_cast<std::size_t>(rh) : 0;
    // The buffer is allocated only after its size has been checked against the bytes left.
    if (in.ok() && count > in.remaining()) {
        log_puts("cBlockPictureRenderer::Load(). Record cut short, the layer holds more pixels than the data left");
        in.fail();
    }
    if (!in.ok()) return;
    std::vector<uint8_t> alpha(count);
    in.readBytes(alpha.data(), count);

    // A record is held to the pictures: a stroke point (none is -1, -1) to the layer's rectangle and
    // the brush size to the brush picture's, so that the next stroke stays short and its dabs near.
    const bool stroking = strokeX != -1 || strokeY != -1;
    // Example: rectangle 10, 20 of size 100 x 50 and a saved point 500, -3 give 110, 20.
    const int32_t right = rx + std::max<int32_t>(rw, 0), bottom = ry + std::max<int32_t>(rh, 0);
    m_strokeX = stroking ? std::clamp<int32_t>(strokeX, rx, right) : strokeX;
    m_strokeY = stroking ? std::clamp<int32_t>(strokeY, ry, bottom) : strokeY;
    m_sourceX = sourceX;
    m_sourceY = sourceY;
    // Without a brush, 0xFFFF lets the saved brush size stand.
    const int32_t brushPictureW = m_brush != nullptr ? std::clamp(m_brush->GetWidth(), 0, 0xFFFF) : 0xFFFF;
    const int32_t brushPictureH = m_brush != nullptr ? std::clamp(m_brush->GetHeight(), 0, 0xFFFF) : 0xFFFF;
    m_brushW = static_cast<uint16_t>(std::min<int32_t>(brushW, brushPictureW));
    m_brushH = static_cast<uint16_t>(std::min<int32_t>(brushH, brushPictureH));
    m_jitterX = static_cast<float>(m_brushW) / 6.0f;
    m_jitterY = static_cast<float>(m_brushH) / 6.0f;
    // Only the rectangle is set; the layer image is not made again, so pixels are restored into
    // the layer that exists, up to its size.
    m_layerRect.Set(rx, ry, static_cast<uint16_t>(std::max<int16_t>(rw, 0)), static_cast<uint16_t>(std::max<int16_t>(rh, 0)));
    m_value = value;
    m_strength = strength;
    m_painted = painted;
    m_maxAlpha = maxAlpha;

    if (count == 0 || m_layer.GetWidth() <= 0 || m_layer.GetHeight() <= 0) return;
    aImage::LockInfo info;
    if (!m_layer.Lock(info, nullptr, false)) return;
    const int cw = std::min<int>(rw, info.rect.width), ch = std::min<int>(rh, info.rect.height);
    for (int r = 0; r < ch; ++r) {
        uint32_t* p = info.data + static_cast<std::ptrdiff_t>(r) * info.pitch;
        // The saved rows are rw bytes apart, whatever part of them fits the layer.
        const uint8_t* a = alpha.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(rw);
        for (int c = 0; c < cw; ++c) p[c] = (static_cast<uint32_t>(a[c]) << 24) | (p[c] & 0x00FFFFFFu);
    }
    m_layer.Unlock();
}
