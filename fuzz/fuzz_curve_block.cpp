// Curve save blocks (a trajectory and the movement state after it): the input is the block, loaded
// into a curve that then moves on for at most 64 steps and is saved again. A curve that took the
// block stands at a finite point at every step (whoever saves that point must be able to load it).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "geom/a_curve.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::clearLog();
    aCurve curve;
    if (curve.Load(data, size)) {
        float x = 0, y = 0, angle = 0;
        for (int i = 0; i < 64 && curve.IsPlaying(); ++i) {
            (void)curve.Update(3.25f);
            curve.GetPosition(x, y, &angle);
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle)) __builtin_trap();
        }
        std::vector<uint8_t> saved(curve.Save(nullptr));
        curve.Save(saved.data());
        aCurve again;
        if (!again.Load(saved.data(), saved.size())) __builtin_trap();
    }
    return 0;
}
