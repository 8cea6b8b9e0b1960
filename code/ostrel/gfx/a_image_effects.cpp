/*
 * Pixel effects on ARGB words. The stack blur slides a triangular window along every row, writing
 * each channel to its own byte plane. It then slides the window down every column of those planes
 * and writes packed words back through pitch; one Divider turns both passes' weighted sums into
 * means. image_grayRow averages the colour channels of each pixel. image_wrapTiles splits each
 * offset into a wrapped whole part and a fraction, and it hands tiles to a callback row by row,
 * left to right.
 */
#include "gfx/a_image_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Up to this radius the sums are divided through a table (256 * (radius + 1)^2 entries); past it
// the table would outgrow the picture and plain division gives the same values.
constexpr int kTableRadius = 32;

// The weights 1, 2, ..., radius+1, ..., 2, 1 add up to (radius+1)^2. The largest sum, 255 *
// (radius+1)^2, therefore stays below the table's 256 * divisor entries. With radius 2: divisor 9,
// 2304 entries, and a sum of 18 gives 2.
struct Divider {
    explicit Divider(int radius) : divisor(static_cast<uint32_t>(radius + 1) * static_cast<uint32_t>(radius + 1)) {
        if (radius <= kTableRadius) {
            table.resize(256u * divisor);
            for (uint32_t i = 0; i < table.size(); ++i) {
                table[i] = static_cast<uint8_t>(i / divisor);
            }
        }
    }
    // An empty table means a radius above kTableRadius, so plain division is used.
    uint32_t operator()(uint32_t sum) const { return table.empty() ? sum / divisor : table[sum]; }

    uint32_t divisor;
    std::vector<uint8_t> table;
};

// Channel 0 is blue and channel 3 is alpha.
inline uint32_t channel(uint32_t p, int c) {
    return (p >> (c * 8)) & 0xFFu;
}

}  // namespace

void image_stackBlur(uint32_t* pixels, int width, int height, std::size_t pitch, int radius) {
    if (pixels == nullptr || width <= 0 || height <= 0 || radius < 1) {
        return;
    }
    const int wm = width - 1;
    const int hm = height - 1;
    const int div = radius + radius + 1;
    const uint32_t r1 = static_cast<uint32_t>(radius) + 1u;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t count = w * static_cast<std::size_t>(height);
    const Divider divide(radius);

    // Channels after the row pass: blue, green, red, alpha (the byte order of an ARGB word).
    std::vector<uint8_t> planes[4];
    for (auto& plane : planes) {
        plane.resize(count);
    }
    // The stack is a ring of div slots, four channels each, holding the window's samples. vmin is
    // sized for the longer side because both passes use it.
    std::vector<uint32_t> stack(static_cast<std::size_t>(div) * 4u);
    std::vector<int> vmin(static_cast<std::size_t>(std::max(width, height)));

    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + static_cast<std::size_t>(y) * pitch;
        uint32_t sum[4] = {}, inSum[4] = {}, outSum[4] = {};
        // Clamping repeats the edge pixel. With radius 1 on a row a, b, ... the window holds a, a,
        // b with weights 1, 2, 1, so the sum is 3a + b. Samples right of centre go to inSum; the
        // centre and the left ones go to outSum.
        for (int i = -radius; i <= radius; ++i) {
            const uint32_t p = row[std::min(wm, std::max(i, 0))];
            uint32_t* s = &stack[static_cast<std::size_t>(i + radius) * 4u];
            const uint32_t weight = r1 - static_cast<uint32_t>(std::abs(i));
            for (int c = 0; c < 4; ++c) {
                s[c] = channel(p, c);
                sum[c] += s[c] * weight;
                (i > 0 ? inSum : outSum)[c] += s[c];
            }
        }
        int stackPointer = radius;
        std::size_t out = static_cast<std::size_t>(y) * w;
        for (int x = 0; x < width; ++x, ++out) {
            for (int c = 0; c < 4; ++c) {
                planes[c][out] = static_cast<uint8_t>(divide(sum[c]));
                // Subtracting outSum lowers every left-half weight by one as the window moves.
                sum[c] -= outSum[c];
            }
            // The slot radius behind the centre holds the sample that leaves the window. It is
            // refilled with the sample entering at x + radius + 1.
            uint32_t* s = &stack[static_cast<std::size_t>((stackPointer - radius + div) % div) * 4u];
            // The entering index depends only on x, so it is filled on the first row and reused by
            // the others.
            if (y == 0) {
                vmin[static_cast<std::size_t>(x)] = std::min(x + radius + 1, wm);
            }
            const uint32_t p = row[vmin[static_cast<std::size_t>(x)]];
            for (int c = 0; c < 4; ++c) {
                outSum[c] -= s[c];
                s[c] = channel(p, c);
                inSum[c] += s[c];
                sum[c] += inSum[c];
            }
            // The sample that becomes the centre moves from the incoming half to the outgoing
            // half.
            stackPointer = (stackPointer + 1) % div;
            s = &stack[static_cast<std::size_t>(stackPointer) * 4u];
            for (int c = 0; c < 4; ++c) {
                outSum[c] += s[c];
                inSum[c] -= s[c];
            }
        }
    }

    // The same walk down each column reads the byte planes, whose rows are width apart, not pitch
    // apart.
    for (int x = 0; x < width; ++x) {
        uint32_t sum[4] = {}, inSum[4] = {}, outSum[4] = {};
        for (int i = -radius; i <= radius; ++i) {
            const std::size_t at = static_cast<std::size_t>(std::min(hm, std::max(i, 0))) * w + static_cast<std::size_t>(x);
            uint32_t* s = &stack[static_cast<std::size_t>(i + radius) * 4u];
            const uint32_t weight = r1 - static_cast<uint32_t>(std::abs(i));
            for (int c = 0; c < 4; ++c) {
                s[c] = planes[c][at];
                sum[c] += s[c] * weight;
                (i > 0 ? inSum : outSum)[c] += s[c];
            }
        }
        int stackPointer = radius;
        for (int y = 0; y < height; ++y) {
            pixels[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x)] =
                (divide(sum[3]) << 24) | (divide(sum[2]) << 16) | (divide(sum[1]) << 8) | divide(sum[0]);
            for (int c = 0; c < 4; ++c) {
                sum[c] -= outSum[c];
            }
            uint32_t* s = &stack[static_cast<std::size_t>((stackPointer - radius + div) % div) * 4u];
            if (x == 0) {
                vmin[static_cast<std::size_t>(y)] = std::min(y + radius + 1, hm);
            }
            const std::size_t at = static_cast<std::size_t>(vmin[static_cast<std::size_t>(y)]) * w + static_cast<std::size_t>(x);
            for (int c = 0; c < 4; ++c) {
                outSum[c] -= s[c];
                s[c] = planes[c][at];
                inSum[c] += s[c];
                sum[c] += inSum[c];
            }
            stackPointer = (stackPointer + 1) % div;
            s = &stack[static_cast<std::size_t>(stackPointer) * 4u];
            for (int c = 0; c < 4; ++c) {
                outSum[c] += s[c];
                inSum[c] -= s[c];
            }
        }
    }
}

void image_grayRow(const uint32_t* src, uint32_t* dst, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t p = src[i];
        // The mean is truncated: red 10, green 20 and blue 31 give 61 / 3 = 20. Each word is read
        // before its slot is written, so src may equal dst.
        const uint32_t g = (((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu)) / 3u;
        dst[i] = (p & 0xFF000000u) | (g << 16) | (g << 8) | g;
    }
}

namespace {

// The whole part of an offset wrapped into 0..size-1, and its fraction in [0, 1).
void splitOffset(float offset, int size, int& whole, float& fraction) {
    // A NaN or infinite offset counts as no scroll.
    if (!std::isfinite(offset)) {
        offset = 0.0f;
    }
    const double down = std::floor(static_cast<double>(offset));
    fraction = static_cast<float>(static_cast<double>(offset) - down);
    // A tiny negative offset such as -1e-9 floors to -1, and its fraction rounds to 1.0f as a
    // float. It is kept as a whole step instead.
    if (fraction >= 1.0f) {
        fraction = 0.0f;
    }
    // fmod keeps the sign: -3.25 with size 10 floors to -4, wraps to 6, and keeps the fraction
    // 0.75.
    double wrapped = std::fmod(down, static_cast<double>(size));
    if (wrapped < 0.0) {
        wrapped += size;
    }
    whole = std::clamp(static_cast<int>(wrapped), 0, size - 1);
}

}  // namespace

void image_wrapTiles(const aRect& source, const aRect& target, float offsetY, float offsetX, bool overlap,
                     aImageTileVisitor visit, void* user) {
    if (visit == nullptr || source.width == 0 || source.height == 0 || target.width == 0 || target.height == 0) {
        return;
    }
    const int sw = source.width;
    const int sh = source.height;
    int ox = 0, oy = 0;
    float fx = 0.0f, fy = 0.0f;
    splitOffset(offsetX, sw, ox, fx);
    splitOffset(offsetY, sh, oy, fy);
    const int right = target.x + target.width;
    const int bottom = target.y + target.height;

    aImageTile tile;
    bool firstRow = true;
    // Starting a fraction above the target shifts every tile up. Every tile is at least one row
    // high and steps back only when taller than one, so each pass moves down at least one row.
    float y = static_cast<float>(target.y) - fy;
    while (y < static_cast<float>(bottom)) {
        // The first row shows source rows oy to sh-1 and later rows show the whole height; each is
        // cut to the rows left. For example, sh 4, oy 1 and 10 rows give heights 3, 4 and 3.
        int tileHeight = firstRow ? sh - oy : sh;
        const int rowsLeft = bottom - static_cast<int>(std::floor(y));
        tileHeight = std::min(tileHeight, rowsLeft);
        tile.source.y = static_cast<int16_t>(firstRow ? source.y + oy : source.y);
        tile.source.height = static_cast<uint16_t>(tileHeight);
        tile.y = y;

        bool firstColumn = true;
        float x = static_cast<float>(target.x) - fx;
        while (x < static_cast<float>(right)) {
            int tileWidth = firstColumn ? sw - ox : sw;
            const int columnsLeft = right - static_cast<int>(std::floor(x));
            tileWidth = std::min(tileWidth, columnsLeft);
            tile.source.x = static_cast<int16_t>(firstColumn ? source.x + ox : source.x);
            tile.source.width = static_cast<uint16_t>(tileWidth);
            tile.x = x;
            visit(user, tile);
            x += static_cast<float>(tileWidth);
            // A tile of one pixel never steps back: the next one would start where it did.
            if (overlap && tileWidth > 1 && x < static_cast<float>(right)) {
                x -= 1.0f;
            }
            firstColumn = false;
        }
        y += static_cast<float>(tileHeight);
        if (overlap && tileHeight > 1 && y < static_cast<float>(bottom)) {
            y -= 1.0f;
        }
        firstRow = false;
    }
}
