#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demogen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Mixes two colours channel by channel: t = 0 gives a, t = 1 gives b.
Rgba mix(Rgba a, Rgba b, float t);

// Each colour channel times k (alpha kept).
Rgba darker(Rgba c, float k);

// An RGBA picture in memory, 8 bits per channel, straight (not premultiplied) alpha, rows from
// the top.
class Canvas {
public:
    Canvas(int width, int height, Rgba fill = {});

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }

    Rgba get(int x, int y) const;
    // Replaces a pixel; outside the canvas nothing happens.
    void set(int x, int y, Rgba c);
    // Lays the colour over a pixel with its alpha times the coverage (0 to 1).
    void blend(int x, int y, Rgba c, float coverage = 1.0f);

    void fillRect(int x, int y, int w, int h, Rgba c);
    // Rows from top to bottom run from one colour to the other (pixels replaced).
    void verticalGradient(int x, int y, int w, int h, Rgba top, Rgba bottom);

    // Lays the colour over every pixel of the box with the coverage the function gives for the
    // pixel's centre: coverage(px, py) with px, py in pixel units.
    template <class Coverage>
    void paint(int x0, int y0, int x1, int y1, Rgba c, Coverage coverage) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const float k = coverage(x + 0.5f, y + 0.5f);
                if (k > 0.0f) blend(x, y, c, k);
            }
        }
    }

    // Copies the other canvas into this one at (x, y), pixels replaced.
    void copyFrom(const Canvas& other, int x, int y);
    // The canvas mirrored left to right.
    Canvas mirrored() const;

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
};

// Coverage of a pixel centre by shapes with soft one-pixel edges.
float coverDisc(float px, float py, float cx, float cy, float radius);
float coverRing(float px, float py, float cx, float cy, float inner, float outer);
float coverRoundedBox(float px, float py, float x, float y, float w, float h, float radius);

// A rounded box filling a w × h picture, with a rim `rim` pixels wide in a darker tone.
Canvas rimmedBox(int w, int h, Rgba colour, float radius, float rim);
float coverSegment(float px, float py, float ax, float ay, float bx, float by, float halfWidth);

// Writes the canvas as an 8-bit PNG: RGBA with alpha, otherwise RGB (the alpha channel dropped).
bool writePng(const std::string& path, const Canvas& canvas, bool withAlpha, std::string& error);

}  // namespace demogen
