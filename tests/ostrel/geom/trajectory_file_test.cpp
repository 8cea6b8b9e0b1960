// Trajectory files and path maps through the file layer.
#include <gtest/gtest.h>

#include <string>

#include "../util/file_fixture.h"
#include "geom/a_curve.h"
#include "geom/a_pathfind.h"

namespace {

using TrajectoryFile = FileFixture;

// Each int becomes one char, so the string can carry raw bytes, zeros included, that a text
// literal could not.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        s.push_back(static_cast<char>(v));
    }
    return s;
}

TEST_F(TrajectoryFile, SaveAndLoad) {
    // An empty file is put under Curves before the curve is saved into that folder.
    put("Curves/keep.txt", "");
    aCurve curve;
    curve.SetType(aTrajectory::TYPE_BEZIER);
    curve.AddPoint(1, 2);
    curve.AddPoint(30, 40);
    // Two Bezier anchors give four points (anchor, handle, handle, anchor), so index 3 is the
    // second anchor.
    curve.SetPinned(3, true);
    ASSERT_TRUE(curve.SaveFile("home:Curves/trajectory_0.data"));
    // A 20-byte header plus four 16-byte point records makes 84 bytes.
    EXPECT_EQ(read("home:Curves/trajectory_0.data").size(), 20u + 4 * 16);

    aCurve loaded;
    ASSERT_TRUE(loaded.LoadFile("home:Curves/trajectory_0.data"));
    EXPECT_EQ(loaded.GetType(), aTrajectory::TYPE_BEZIER);
    ASSERT_EQ(loaded.GetPointCount(), 4);
    EXPECT_EQ(loaded.GetPointData(3)->pinned, 1);
    EXPECT_EQ(loaded.GetTessellation().size(), curve.GetTessellation().size());
}

TEST_F(TrajectoryFile, UnreadableFilesLeaveTheCurve) {
    // 8 bytes: no header to read. A trailing byte alone is only a size mismatch.
    put("Curves/short.data", bytes({2, 0, 0, 0, 8, 0, 0, 0}));
    // The same five-word header the trajectory tests build: a polyline announcing 16 bytes of
    // points, followed by one all-zero record; the appended "x" only makes the size disagree.
    std::string polyline = bytes({2, 0, 0, 0, 8, 0, 0, 0, 16, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0});
    polyline += std::string(16, '\0');
    put("Curves/long.data", polyline + "x");

    aCurve curve;
    curve.AddPoint(5, 5);
    EXPECT_FALSE(curve.LoadFile("home:Curves/missing.data"));
    EXPECT_FALSE(curve.LoadFile("home:Curves/short.data"));
    // Both failed loads leave the earlier (5,5) point and the default spline type untouched.
    EXPECT_EQ(curve.GetPointCount(), 1);
    EXPECT_EQ(curve.GetType(), aTrajectory::TYPE_SPLINE);
    // A size mismatch still counts as loaded: the (5,5) point is replaced by the one zero record,
    // and the type becomes polyline.
    EXPECT_TRUE(curve.LoadFile("home:Curves/long.data"));
    EXPECT_EQ(curve.GetPointCount(), 1);
    EXPECT_EQ(curve.GetType(), aTrajectory::TYPE_POLYLINE);
}

TEST_F(TrajectoryFile, PathMapFiles) {
    put("PathMap/small.map", bytes({0x11, 0, 0, 0, 0x08, 0, 0, 0, 0x87, 4, 0, 4, 0, 1, 0x0F, 0, 0}));
    put("PathMap/bad.map", bytes({0x40, 0, 0, 0, 0x08, 0, 0, 0, 0x87}));
    aPathfindMap map;
    EXPECT_FALSE(map.Load("home:PathMap/none.map"));
    // A missing map is reported in the log under its full "home:" path.
    EXPECT_NE(m_log.find("aPathfindMap: Map with name \"home:PathMap/none.map\" not find"), std::string::npos);
    EXPECT_FALSE(map.IsReady());
    EXPECT_FALSE(map.Load("home:PathMap/bad.map"));
    // The rejected map leaves the width at 0.
    EXPECT_EQ(map.GetWidth(), 0);
    ASSERT_TRUE(map.Load("home:PathMap/small.map"));
    EXPECT_TRUE(map.IsReady());
    EXPECT_EQ(map.GetWidth(), 4);
}

}  // namespace
