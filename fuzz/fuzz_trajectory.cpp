// Trajectory files: the input is a trajectory ("Curves/trajectory_1.data"), parsed from memory and
// loaded through the file layer as a curve, which is then tessellated and moved along for at most 64
// steps; a trajectory that reads back is written and read again.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "geom/a_curve.h"
#include "geom/a_trajectory.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::clearLog();
    aTrajectory trajectory;
    if (trajectory.ParseDataEx(data, size) != aTrajectory::ParseResult::Failed) {
        std::vector<uint8_t> written(trajectory.WriteData(nullptr));
        trajectory.WriteData(written.data());
        aTrajectory again;
        if (again.ParseDataEx(written.data(), written.size()) != aTrajectory::ParseResult::Ok) __builtin_trap();
        if (again.GetPointCount() != trajectory.GetPointCount()) __builtin_trap();
    }

    fuzz::putFile("Curves/trajectory_1.data", std::string_view(reinterpret_cast<const char*>(data), size));
    aCurve curve;
    if (curve.LoadFile("home:Curves/trajectory_1.data")) {
        (void)curve.GetLength();
        curve.SetStopPoint(1, 2.0f);
        curve.Start();
        float x = 0, y = 0, angle = 0;
        for (int i = 0; i < 64 && curve.Update(7.5f) != aCurve::REACHED_END; ++i) {
            curve.GetPosition(x, y, &angle);
        }
        (void)curve.GetSegmentOfEdge(static_cast<int>(curve.GetTessellation().size()) - 2);
        curve.Move(3.0f, -2.0f, false);
    }
    return 0;
}
