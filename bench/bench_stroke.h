// The stamps a painter's stroke lays between two mouse positions, for the plain reference loops
// of the painting benchmarks.
#pragma once

#include <cmath>

namespace benchstroke {

// From (qx, qy) towards (px, py) in steps of `step` pixels, as long as each step comes closer to
// the end; each stamp point goes to stamp(x, y). A move of length 0 stamps nothing.
template <class Stamp>
void Steps(int qx, int qy, int px, int py, float step, Stamp&& stamp) {
    const float ex = static_cast<float>(px - qx), ey = static_cast<float>(py - qy);
    const float length = std::sqrt(ex * ex + ey * ey);
    if (length == 0.0f) return;
    const float sx = step * (ex / length), sy = step * (ey / length);
    float cx = static_cast<float>(qx) + sx, cy = static_cast<float>(qy) + sy;
    float previous = length;
    for (;;) {
        const float rx = static_cast<float>(px) - cx, ry = static_cast<float>(py) - cy;
        const float distance = std::sqrt(rx * rx + ry * ry);
        if (!(distance < previous)) break;
        previous = distance;
        stamp(static_cast<int>(cx), static_cast<int>(cy));
        cx += sx;
        cy += sy;
    }
}

}  // namespace benchstroke
