#pragma once

#include <cstddef>
#include <cstdint>

#include "geom/a_rect.h"

// Effects on 32-bit ARGB pixels in memory, rows `pitch` pixels apart.

// Stack blur of all four channels with the given radius (window 2 * radius + 1, triangular
// weights): first along every row, then along every column. Pixels outside the picture repeat the
// edge pixel. A radius below 1 changes nothing.
void image_stackBlur(uint32_t* pixels, int width, int height, std::size_t pitch, int radius);

// Gray of `count` pixels: every colour channel becomes (red + green + blue) / 3, alpha stays.
// src and dst may be the same row.
void image_grayRow(const uint32_t* src, uint32_t* dst, std::size_t count);

// One tile of a wrapped fill: where it is drawn and which part of the picture it shows.
struct aImageTile {
    float x = 0.0f;
    float y = 0.0f;
    aRect source;
};

using aImageTileVisitor = void (*)(void* user, const aImageTile& tile);

// Fills `target` with tiles of `source`, scrolled by the offsets (pixels; any value, wrapped into the
// source's size): the first row and column show the source moved by the offsets' whole parts, the
// fractions shift every tile up and left. With `overlap` each tile of more than one pixel starts one
// pixel back over its neighbour. Tiles at the right and bottom edges are cut to the room left, so no
// tile reaches more than the fraction past the target; a source or target without area draws nothing.
void image_wrapTiles(const aRect& source, const aRect& target, float offsetY, float offsetX, bool overlap,
                     aImageTileVisitor visit, void* user);
