/*
 * Draws lines, rectangles, quads, ellipses and rings as coloured primitives through the
 * application's graph server device. Each shape fills a fixed vertex array with setVertex, then
 * draw paints every used vertex with the current colour and submits it. draw does nothing without
 * a server or device, or when the vertex count is out of range. The ellipse and ring methods take
 * their segment count from m_ellipseSegments, clamped to a maximum, and close the shape by
 * repeating the first vertices.
 */
#include "gfx/a_gdi.h"

#include <cmath>

#include "a_application.h"
#include "gfx/a_graphserver.h"
#include "util/a_log.h"

// Vertices are cleared once; the graph server comes from the global application, and when either
// is missing only a log line marks it.
aGDI::aGDI() {
    for (platform::PrimVertex& v : m_vertices) {
        v = platform::PrimVertex{};
    }
    if (g_application == nullptr) {
        log_puts("aGDI. Error, aApplication object not created!");
        return;
    }
    m_graphServer = g_application->getGraphServer();
    if (m_graphServer == nullptr) {
        log_puts("aGDI. Error, aGraphServer object not created!");
    }
}

// The vertex count comes from the primitive type, so a request the array cannot hold is dropped
// instead of drawn in part.
void aGDI::draw(platform::Primitive type, int primitiveCount) {
    // Built without a server: nothing to draw on.
    if (m_graphServer == nullptr || m_graphServer->getDevice() == nullptr) return;
    const int n = platform::primitiveVertexCount(type, primitiveCount);
    if (n <= 0 || n > VERTEX_COUNT) return;
    for (int i = 0; i < n; ++i) m_vertices[i].color = m_color;
    m_graphServer->getDevice()->drawPrimitive(type, m_vertices, primitiveCount);
}

void aGDI::drawLine(float x1, float y1, float x2, float y2) {
    // The end point is kept even when the line is drawn as a single pixel.
    m_lineEndX = x2;
    m_lineEndY = y2;
    if (x1 == x2 && y1 == y2) {
        // A line of no length still marks its pixel.
        drawRect(x1, y1, 1.0f, 1.0f, true);
        return;
    }
    setVertex(0, x1, y1);
    setVertex(1, x2, y2);
    draw(platform::Primitive::LineList, 1);
}

void aGDI::drawRect(float x, float y, float width, float height, bool filled) {
    const float right = x + width, bottom = y + height;
    // An outline at most two pixels across is all border: filled, each pixel is drawn once and a
    // 1 x 1 outline still marks its pixel.
    if (!filled && width > 0.0f && height > 0.0f && (width <= 2.0f || height <= 2.0f)) filled = true;
    if (filled) {
        // The strip order top-left, top-right, bottom-left, bottom-right gives two triangles that
        // cover the rectangle.
        setVertex(0, x, y);
        setVertex(1, right, y);
        setVertex(2, x, bottom);
        setVertex(3, right, bottom);
        draw(platform::Primitive::TriangleStrip, 2);
    } else {
        // The one-pixel frame as a band of triangles between the outer edge and the edge one
        // pixel in: it covers exactly the border of the width x height pixels, each pixel once,
        // whatever way the device rasterises lines.
        const float corners[5][4] = {{x, y, x + 1.0f, y + 1.0f},
                                     {right, y, right - 1.0f, y + 1.0f},
                                     {right, bottom, right - 1.0f, bottom - 1.0f},
                                     {x, bottom, x + 1.0f, bottom - 1.0f},
                                     {x, y, x + 1.0f, y + 1.0f}};
        // Ten vertices, an outer and an inner point per corner with the first corner repeated,
        // make 8 triangles. For example, a 10 x 5 frame at 0,0 starts (0,0),(1,1), then
        // (10,0),(9,1) and so on.
        for (int i = 0; i < 5; ++i) {
            setVertex(2 * i, corners[i][0], corners[i][1]);
            setVertex(2 * i + 1, corners[i][2], corners[i][3]);
        }
        draw(platform::Primitive::TriangleStrip, 8);
    }
}

void aGDI::drawRectangle(const aRect& rect, bool filled) {
    drawRect(static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
             static_cast<float>(rect.height), filled);
}

void aGDI::drawQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, bool filled) {
    if (filled) {
        // The strip order 1, 2, 4, 3 turns corners given in order round the quad into the two
        // triangles 1-2-4 and 2-4-3.
        setVertex(0, x1, y1);
        setVertex(1, x2, y2);
        setVertex(2, x4, y4);
        setVertex(3, x3, y3);
        draw(platform::Primitive::TriangleStrip, 2);
    } else {
        setVertex(0, x1, y1);
        setVertex(1, x2, y2);
        setVertex(2, x3, y3);
        setVertex(3, x4, y4);
        // Repeating the first corner closes the outline with four lines.
        setVertex(4, x1, y1);
        draw(platform::Primitive::LineStrip, 4);
    }
}

void aGDI::drawEllipse(float centerX, float centerY, float radiusX, float radiusY, bool filled) {
    const int n = m_ellipseSegments > MAX_ELLIPSE_SEGMENTS ? MAX_ELLIPSE_SEGMENTS : m_ellipseSegments;
    if (filled) {
        if (n < 2) return;
        // The fan uses the centre and n − 1 rim points, with the first rim point repeated to close
        // it, so n + 1 vertices. For example, n of 5 gives rim points at 0, 90, 180 and 270
        // degrees and 4 triangles.
        const float step = 6.2831855f / static_cast<float>(n - 1);
        setVertex(0, centerX, centerY);
        for (int i = 0; i < n - 1; ++i) {
            const float angle = static_cast<float>(i) * step;
            setVertex(i + 1, centerX + std::cos(angle) * radiusX, centerY + std::sin(angle) * radiusY);
        }
        m_vertices[n] = m_vertices[1];
        draw(platform::Primitive::TriangleFan, n - 1);
    } else {
        if (n < 1) return;
        // The outline uses n rim points plus the first one repeated, so n lines and n + 1
        // vertices.
        const float step = 6.2831855f / static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            const float angle = static_cast<float>(i) * step;
            setVertex(i, centerX + std::cos(angle) * radiusX, centerY + std::sin(angle) * radiusY);
        }
        m_vertices[n] = m_vertices[0];
        draw(platform::Primitive::LineStrip, n);
    }
}

void aGDI::drawRing(float innerX, float innerY, float innerRadiusX, float innerRadiusY, float outerX, float outerY,
                    float outerRadiusX, float outerRadiusY) {
    const int n = m_ellipseSegments > MAX_RING_SEGMENTS ? MAX_RING_SEGMENTS : m_ellipseSegments;
    if (n < 1) return;
    const float step = 6.2831855f / static_cast<float>(n);
    // Each angle adds an outer and an inner point, and the first pair repeated closes the strip,
    // so n segments give 2n + 2 vertices and 2n triangles (10 and 8 for n of 4). The inner and
    // outer ellipses may have different centres.
    for (int k = 0; k < n; ++k) {
        const float angle = static_cast<float>(k) * step;
        const float c = std::cos(angle), s = std::sin(angle);
        setVertex(2 * k, outerX + c * outerRadiusX, outerY + s * outerRadiusY);
        setVertex(2 * k + 1, innerX + c * innerRadiusX, innerY + s * innerRadiusY);
    }
    m_vertices[2 * n] = m_vertices[0];
    m_vertices[2 * n + 1] = m_vertices[1];
    draw(platform::Primitive::TriangleStrip, 2 * n);
}
