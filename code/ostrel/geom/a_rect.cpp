/*
 * Computes the overlap of two engine rectangles from their edges, in 16-bit arithmetic.
 */
#include "a_rect.h"

#include <algorithm>

aRect aRect::Intersect(const aRect& other) const {
    const int16_t left = std::max(x, other.x);
    const int16_t top = std::max(y, other.y);
    const int16_t right = std::min(static_cast<int16_t>(x + width), static_cast<int16_t>(other.x + other.width));
    const int16_t bottom = std::min(static_cast<int16_t>(y + height), static_cast<int16_t>(other.y + other.height));
    aRect r;
    // Equal edges pass: (0,0,10,10) and (10,0,5,5) give (10,0,0,5), not all zeros.
    if (right < left || bottom < top) {
        return r;
    }
    r.Set(left, top, static_cast<uint16_t>(right - left), static_cast<uint16_t>(bottom - top));
    return r;
}
