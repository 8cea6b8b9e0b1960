/*
 * Keeps the canvas as a flat RGBA byte vector and draws on it. set replaces a pixel, while blend
 * lays a colour over it with the over rule, its alpha scaled by a coverage from 0 to 1. The cover
 * functions turn a pixel centre's distance to a shape's edge into such a coverage, ramping over
 * one pixel. The header's paint ties these together, blending each pixel of a box by what a
 * coverage function gives. rimmedBox is built from two paints, and writePng hands finished pixels
 * to libspng and writes the file.
 */
#include "demogen_canvas.h"

#include <spng.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace demogen {

namespace {

uint8_t toByte(float v) {
    // lround rounds halves away from zero and the clamp holds the result in 0 to 255, e.g. 255.6
    // gives 255 and -0.4 gives 0.
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

Rgba mix(Rgba a, Rgba b, float t) {
    return {toByte(a.r + (b.r - a.r) * t), toByte(a.g + (b.g - a.g) * t), toByte(a.b + (b.b - a.b) * t),
            toByte(a.a + (b.a - a.a) * t)};
}

Rgba darker(Rgba c, float k) {
    // Truncates rather than rounds: 200 × 0.55 gives 110.
    return {static_cast<uint8_t>(c.r * k), static_cast<uint8_t>(c.g * k), static_cast<uint8_t>(c.b * k), c.a};
}

Canvas::Canvas(int width, int height, Rgba fill)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height * 4) {
    for (std::size_t i = 0; i < m_pixels.size(); i += 4) {
        m_pixels[i] = fill.r;
        m_pixels[i + 1] = fill.g;
        m_pixels[i + 2] = fill.b;
        m_pixels[i + 3] = fill.a;
    }
}

Rgba Canvas::get(int x, int y) const {
    // Reads outside the canvas give the default Rgba with every channel 0.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
    // Rows are stored one after another at 4 bytes per pixel; widening to size_t before
    // multiplying keeps large canvases from overflowing int.
    const std::size_t at = (static_cast<std::size_t>(y) * m_width + x) * 4;
    return {m_pixels[at], m_pixels[at + 1], m_pixels[at + 2], m_pixels[at + 3]};
}

void Canvas::set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    const std::size_t at = (static_cast<std::size_t>(y) * m_width + x) * 4;
    m_pixels[at] = c.r;
    m_pixels[at + 1] = c.g;
    m_pixels[at + 2] = c.b;
    m_pixels[at + 3] = c.a;
}

void Canvas::blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    // Straight-alpha source over: oa is the combined alpha, and each channel is the alpha-weighted
    // sum divided by oa.
    const float sa = c.a / 255.0f * clamp01(coverage);
    if (sa <= 0.0f) return;
    const Rgba d = get(x, y);
    const float da = d.a / 255.0f;
    const float oa = sa + da * (1.0f - sa);
    // Half-covered opaque red over opaque blue: sa 0.5, da 1, oa 1, red (255 × 0.5 + 0) / 1 =
    // 127.5, rounded to 128.
    const auto channel = [&](uint8_t s, uint8_t t) { return toByte((s * sa + t * da * (1.0f - sa)) / oa); };
    set(x, y, {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), toByte(oa * 255.0f)});
}

void Canvas::fillRect(int x, int y, int w, int h, Rgba c) {
    for (int yy = y; yy < y + h; ++yy) {
        for (int xx = x; xx < x + w; ++xx) set(xx, yy, c);
    }
}

void Canvas::verticalGradient(int x, int y, int w, int h, Rgba top, Rgba bottom) {
    for (int row = 0; row < h; ++row) {
        // The last row gets exactly bottom, since (h − 1) / (h − 1) = 1; a single row takes top.
        const Rgba c = mix(top, bottom, h > 1 ? static_cast<float>(row) / (h - 1) : 0.0f);
        for (int xx = x; xx < x + w; ++xx) set(xx, y + row, c);
    }
}

void Canvas::copyFrom(const Canvas& other, int x, int y) {
    for (int yy = 0; yy < other.height(); ++yy) {
        for (int xx = 0; xx < other.width(); ++xx) set(x + xx, y + yy, other.get(xx, yy));
    }
}

Canvas Canvas::mirrored() const {
    Canvas out(m_width, m_height);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) out.set(m_width - 1 - x, y, get(x, y));
    }
    return out;
}

float coverDisc(float px, float py, float cx, float cy, float radius) {
    // Coverage is 1 once the centre lies half a pixel inside the radius and 0 half a pixel
    // outside, e.g. radius 3 at distance 3 gives 0.5.
    return clamp01(radius - std::hypot(px - cx, py - cy) + 0.5f);
}

float coverRing(float px, float py, float cx, float cy, float inner, float outer) {
    const float d = std::hypot(px - cx, py - cy);
    // Both ramps must cover, so the ring is the outer disc minus the inner one.
    return std::min(clamp01(outer - d + 0.5f), clamp01(d - inner + 0.5f));
}

float coverRoundedBox(float px, float py, float x, float y, float w, float h, float radius) {
    const float hx = w * 0.5f, hy = h * 0.5f;
    // qx and qy measure how far the point lies past a rectangle shrunk by radius on each side;
    // outside adds as a distance, inside is negative.
    const float qx = std::fabs(px - (x + hx)) - (hx - radius);
    const float qy = std::fabs(py - (y + hy)) - (hy - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    const float inside = std::min(std::max(qx, qy), 0.0f);
    // Box 0, 0, 10, 10 with radius 2 at (5, 0.5): qx −3, qy 1.5, distance 1.5 − 2 = −0.5, coverage
    // 1.
    return clamp01(0.5f - (outside + inside - radius));
}

float coverSegment(float px, float py, float ax, float ay, float bx, float by, float halfWidth) {
    const float vx = bx - ax, vy = by - ay;
    const float len2 = vx * vx + vy * vy;
    // Clamping the projection to 0 to 1 gives round ends; a zero-length segment becomes a disc at
    // a.
    const float t = len2 > 0.0f ? std::clamp(((px - ax) * vx + (py - ay) * vy) / len2, 0.0f, 1.0f) : 0.0f;
    return clamp01(halfWidth - std::hypot(px - (ax + t * vx), py - (ay + t * vy)) + 0.5f);
}

bool writePng(const std::string& path, const Canvas& canvas, bool withAlpha, std::string& error) {
    struct Free {
        void operator()(spng_ctx* c) const { spng_ctx_free(c); }
    };
    std::unique_ptr<spng_ctx, Free> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) {
        error = "cannot create the PNG encoder";
        return false;
    }
    std::vector<uint8_t> rgb;
    const std::vector<uint8_t>* data = &canvas.pixels();
    // The RGB colour type expects 3 bytes per pixel, so the alpha byte of each pixel is dropped
    // into a packed copy.
    if (!withAlpha) {
        rgb.reserve(canvas.pixels().size() / 4 * 3);
        for (std::size_t i = 0; i < canvas.pixels().size(); i += 4) {
            rgb.insert(rgb.end(), canvas.pixels().begin() + static_cast<std::ptrdiff_t>(i),
                       canvas.pixels().begin() + static_cast<std::ptrdiff_t>(i + 3));
        }
        data = &rgb;
    }
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(canvas.width());
    ihdr.height = static_cast<uint32_t>(canvas.height());
    ihdr.bit_depth = 8;
    ihdr.color_type = withAlpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    // Each step runs only while rc is 0, so rc keeps the first failure; encoding to memory means
    // the file is opened only after encoding succeeded.
    int rc = spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    if (rc == 0) rc = spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 9);
    if (rc == 0) rc = spng_set_ihdr(ctx.get(), &ihdr);
    if (rc == 0) rc = spng_encode_image(ctx.get(), data->data(), data->size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (rc != 0) {
        error = path + ": " + spng_strerror(rc);
        return false;
    }
    std::size_t size = 0;
    // The PNG buffer is handed over to the caller and released with std::free.
    std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(ctx.get(), &size, &rc), &std::free);
    if (!png || rc != 0) {
        error = path + ": " + spng_strerror(rc);
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot write " + path;
        return false;
    }
    const bool ok = std::fwrite(png.get(), 1, size, f) == size;
    // fclose runs in every case, and its failure counts too, since buffered bytes may not have
    // reached the file.
    if (std::fclose(f) != 0 || !ok) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

Canvas rimmedBox(int w, int h, Rgba colour, float radius, float rim) {
    Canvas c(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // The darker full box goes first, then the inner box inset by rim with its radius shrunk by
    // rim so the corners stay concentric, e.g. w 40 and rim 3 give a 34-wide inner box.
    c.paint(0, 0, w, h, darker(colour, 0.55f),
            [=](float px, float py) { return coverRoundedBox(px, py, 0, 0, fw, fh, radius); });
    c.paint(0, 0, w, h, colour, [=](float px, float py) {
        return coverRoundedBox(px, py, rim, rim, fw - 2 * rim, fh - 2 * rim, std::max(0.0f, radius - rim));
    });
    return c;
}

}  // namespace demogen
