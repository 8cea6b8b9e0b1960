#pragma once

#include <cstdint>

#include "platform/pf_render_device.h"
#include "geom/a_rect.h"

class aGraphServer;

// Untextured lines, rectangles, quadrilaterals, ellipses and rings in one colour, drawn from the
// object's own vertex array in back-buffer pixels under the server's current blend mode. Drawing
// belongs between aGraphServer::beginScene and endScene.
class aGDI {
public:
    static constexpr int VERTEX_COUNT = platform::MAX_PRIMITIVE_VERTICES;
    static constexpr uint16_t MAX_ELLIPSE_SEGMENTS = VERTEX_COUNT - 1;
    static constexpr uint16_t MAX_RING_SEGMENTS = (VERTEX_COUNT - 2) / 2;

    aGDI();

    void drawLine(float x1, float y1, float x2, float y2);
    void drawRect(float x, float y, float width, float height, bool filled);
    void drawRectangle(const aRect& rect, bool filled);
    // Corners in perimeter order.
    void drawQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, bool filled);
    void drawEllipse(float centerX, float centerY, float radiusX, float radiusY, bool filled);
    // The band between two ellipses, always filled.
    void drawRing(float innerX, float innerY, float innerRadiusX, float innerRadiusY, float outerX, float outerY,
                  float outerRadiusX, float outerRadiusY);

    aGraphServer* getGraphServer() const { return m_graphServer; }
    float getLineEndX() const { return m_lineEndX; }
    float getLineEndY() const { return m_lineEndY; }

    // ARGB colour of everything drawn from now on.
    uint32_t m_color = 0xFFFFFFFF;
    // Rim points of ellipses and rings (kept within the vertex array when drawn).
    uint16_t m_ellipseSegments = 50;

private:
    void draw(platform::Primitive type, int primitiveCount);
    void setVertex(int index, float x, float y) {
        m_vertices[index].x = x;
        m_vertices[index].y = y;
    }

    aGraphServer* m_graphServer = nullptr;
    platform::PrimVertex m_vertices[VERTEX_COUNT];
    float m_lineEndX = 0.0f;
    float m_lineEndY = 0.0f;
};
