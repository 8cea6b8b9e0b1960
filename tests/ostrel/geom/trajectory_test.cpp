/*
 * Tests aTrajectory and aCurve on buffers built byte by byte: the helpers lay out a 20-byte header
 * of five little-endian 32-bit words (version, header size, point bytes, type, closed), followed
 * by 16-byte point records, and written() serializes a trajectory back for byte comparison. The
 * Bezier tests edit chains through AddPoint, InsertPoint, DeletePoint, SetClosed, SmoothPoint and
 * the point setters, and bezierWellFormed checks that anchors and handles keep their three-point
 * rhythm. The malformed-data tests feed damaged buffers through ParseDataEx and then run every
 * edit at every index on what was read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "geom/a_curve.h"
#include "util/a_log.h"
#include "geom/a_trajectory.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Least significant byte first: 0x12345678 is written as 78 56 34 12.
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// memcpy takes the float's bit pattern without breaking aliasing rules, so the exact IEEE bits
// reach the file.
void putF(Bytes& b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(b, v);
}

// One 16-byte record: x at offset 0, y at 4, kind at 8, the pinned byte at 12 and three zero
// padding bytes at 13 to 15.
void putPoint(Bytes& b, float x, float y, int32_t kind, uint8_t pinned) {
    putF(b, x);
    putF(b, y);
    put32(b, static_cast<uint32_t>(kind));
    b.push_back(pinned);
    b.insert(b.end(), 3, 0);
}

Bytes fileHead(uint32_t version, uint32_t header, uint32_t pointBytes, int32_t type, int32_t closed) {
    Bytes b;
    put32(b, version);
    put32(b, header);
    put32(b, pointBytes);
    put32(b, static_cast<uint32_t>(type));
    put32(b, static_cast<uint32_t>(closed));
    return b;
}

Bytes written(const aTrajectory& t) {
    // The first call with a null buffer only reports the size; the second must write exactly that
    // many bytes.
    Bytes out(t.WriteData(nullptr));
    EXPECT_EQ(t.WriteData(out.data()), out.size());
    return out;
}

std::vector<int32_t> kinds(const aTrajectory& t) {
    std::vector<int32_t> k;
    for (const aTrajectoryPoint& p : t.GetPoints()) {
        k.push_back(p.kind);
    }
    return k;
}

// Anchor, handle, handle, anchor ...; a closed chain of two anchors or more ends with two handles.
::testing::AssertionResult bezierWellFormed(const aTrajectory& t) {
    // An empty chain and a single anchor pass the count check; otherwise an open chain needs 3k+1
    // points (7 for three anchors) and a closed one 3k (9).
    const std::size_t n = t.GetPoints().size();
    if (n == 0) {
        return ::testing::AssertionSuccess();
    }
    if (n > 1 && (t.IsClosed() ? n % 3 != 0 : n % 3 != 1)) {
        return ::testing::AssertionFailure() << n << " points, closed " << t.IsClosed();
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Indices that are multiples of 3 must be anything but a handle; every other index must be
        // a handle.
        if ((i % 3 == 0) != (t.GetPoints()[i].kind != aTrajectory::KIND_HANDLE)) {
            return ::testing::AssertionFailure() << "point " << i << " of " << n << " has kind "
                                                 << t.GetPoints()[i].kind;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Trajectory, ThreePointFileRoundTripsByteForByte) {
    // 48 bytes of points means three records, so the file is 20 + 3 * 16 = 68 bytes.
    Bytes file = fileHead(2, 8, 48, 0, 1);
    putPoint(file, 1.5f, -2.0f, 0, 0);
    putPoint(file, 100.25f, 7.0f, 1, 1);
    putPoint(file, -3.0f, 1e6f, 2, 0);
    ASSERT_EQ(file.size(), 68u);

    aTrajectory t;
    EXPECT_TRUE(t.ParseData(file.data(), file.size()));
    ASSERT_EQ(t.GetPointCount(), 3);
    EXPECT_TRUE(t.IsClosed());
    EXPECT_EQ(t.GetPointData(1)->pinned, 1);
    EXPECT_EQ(t.GetPointData(2)->kind, 2);
    // Byte equality also proves that the kinds, the pinned flag, the closed flag and the zero
    // padding are written back unchanged.
    EXPECT_EQ(written(t), file);
}

TEST(Trajectory, PolylineFileAndPaddingIgnored) {
    Bytes file = fileHead(2, 8, 32, 2, 0);
    putPoint(file, 0, 0, 0, 0);
    putPoint(file, 10, 0, 0, 0);
    ASSERT_EQ(file.size(), 52u);
    const Bytes expected = file;
    // The second record starts at 36, so 36 + 15 is its last padding byte; the written output
    // matching the clean copy shows that padding is neither kept nor checked.
    file[20 + 13] = 0xAB;  // padding of the first record
    file[36 + 15] = 0xCD;

    aTrajectory t;
    EXPECT_TRUE(t.ParseData(file.data(), file.size()));
    EXPECT_EQ(t.GetType(), aTrajectory::TYPE_POLYLINE);
    EXPECT_FALSE(t.IsClosed());
    float x = -1, y = -1;
    ASSERT_TRUE(t.GetPoint(1, x, y));
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 0.0f);
    // Only two points exist, so index 2 is out of range and reports false.
    EXPECT_FALSE(t.GetPoint(2, x, y));
    EXPECT_EQ(written(t), expected);
}

TEST(Trajectory, BezierChainAddCloseOpen) {
    aTrajectory t;
    t.SetType(aTrajectory::TYPE_BEZIER);
    t.AddPoint(0, 0);
    t.SetType(aTrajectory::TYPE_POLYLINE);  // ignored after the first point
    EXPECT_EQ(t.GetType(), aTrajectory::TYPE_BEZIER);
    t.AddPoint(30, 0);
    t.AddPoint(30, 30);
    // Each anchor after the first brings two handles of kind 3 ahead of it.
    EXPECT_EQ(kinds(t), (std::vector<int32_t>{0, 3, 3, 0, 3, 3, 0}));

    // The handles before the last anchor and after the first are moved, so the reflections show.
    ASSERT_TRUE(t.SetHandlePoint(5, 30, 20, false));
    ASSERT_TRUE(t.SetHandlePoint(1, 10, 0, false));
    // Closing appends two handles between the last anchor and the first, taking 7 points to 9.
    t.SetClosed(true);
    ASSERT_EQ(t.GetPointCount(), 9);
    EXPECT_TRUE(bezierWellFormed(t));
    float x, y;
    t.GetPoint(7, x, y);  // 2 * last anchor - last handle
    // The last anchor (30,30) and its moved handle (30,20) give 2 * (30,30) - (30,20) = (30,40).
    EXPECT_EQ(x, 30.0f);
    EXPECT_EQ(y, 40.0f);
    t.GetPoint(8, x, y);  // 2 * first anchor - its handle
    // The first anchor (0,0) and its handle (10,0) give (-10,0).
    EXPECT_EQ(x, -10.0f);
    EXPECT_EQ(y, 0.0f);

    t.SetClosed(true);  // already closed: nothing
    EXPECT_EQ(t.GetPointCount(), 9);
    // Opening drops the two closing handles again; a second open changes nothing.
    t.SetClosed(false);
    EXPECT_EQ(t.GetPointCount(), 7);
    t.SetClosed(false);
    EXPECT_EQ(t.GetPointCount(), 7);
    EXPECT_TRUE(bezierWellFormed(t));
}

TEST(Trajectory, PointEdits) {
    aTrajectory spline;
    spline.AddPoint(1, 1);
    spline.AddPoint(2, 2);
    // A spline takes any index from 0 to the count; index 4 is refused because only 3 points exist
    // after this insert.
    EXPECT_TRUE(spline.InsertPoint(0, 0, 0));
    EXPECT_FALSE(spline.InsertPoint(4, 0, 0));
    EXPECT_FALSE(spline.DeletePoint(3));
    EXPECT_TRUE(spline.DeletePoint(0));
    EXPECT_EQ(spline.GetPointCount(), 2);
    EXPECT_TRUE(spline.DeletePoint(1));  // two points: all go
    EXPECT_EQ(spline.GetPointCount(), 0);

    aTrajectory t;
    t.AddPoint(0, 0);
    t.AddPoint(10, 0);
    t.AddPoint(20, 0);
    t.SetPinned(1, true);
    // The pinned point stays at (10,0) while the others shift by (5,5); passing true moves pinned
    // points as well, so point 1 ends at x = 11.
    t.Move(5, 5, false);
    float x, y;
    t.GetPoint(1, x, y);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 0.0f);
    t.GetPoint(2, x, y);
    EXPECT_EQ(x, 25.0f);
    EXPECT_EQ(y, 5.0f);
    t.Move(1, 1, true);
    t.GetPoint(1, x, y);
    EXPECT_EQ(x, 11.0f);

    // Bezier: index 0 would insert in front of the first point.
    aTrajectory b;
    b.SetType(aTrajectory::TYPE_BEZIER);
    b.AddPoint(0, 0);
    b.AddPoint(30, 0);
    EXPECT_FALSE(b.InsertPoint(0, 5, 5));
    EXPECT_FALSE(b.InsertPoint(2, 5, 5));  // a handle
    EXPECT_FALSE(b.InsertPoint(4, 5, 5));  // open chain: no closing segment
    EXPECT_EQ(b.GetPointCount(), 4);
    // Inserting at anchor 3 places the new anchor there with handles on both sides, and the old
    // anchor moves to 6.
    ASSERT_TRUE(b.InsertPoint(3, 15, 5));
    EXPECT_EQ(kinds(b), (std::vector<int32_t>{0, 3, 3, 0, 3, 3, 0}));
    b.GetPoint(3, x, y);
    EXPECT_EQ(x, 15.0f);
    EXPECT_FALSE(b.DeletePoint(1));  // handles cannot be deleted
    EXPECT_TRUE(b.DeletePoint(3));   // 7 points: all go
    EXPECT_EQ(b.GetPointCount(), 0);
}

TEST(Trajectory, BezierDeleteKeepsNeighbouringHandles) {
    aTrajectory t;
    t.SetType(aTrajectory::TYPE_BEZIER);
    for (int i = 0; i < 4; ++i) {
        // Anchors at x = 0, 30, 60, 90 end up at indices 0, 3, 6 and 9 once the handles are added.
        t.AddPoint(static_cast<float>(i * 30), 0);
    }
    for (int i = 1; i < 10; i += 3) {
        // Each handle is marked with its own index as x (y = 1 for the leaving handle, 2 for the
        // arriving one), so the checks below can tell which handles survived.
        t.SetHandlePoint(i, static_cast<float>(i), 1, false);
        t.SetHandlePoint(i + 1, static_cast<float>(i + 1), 2, false);
    }
    t.SetClosed(true);  // 12 points
    const std::vector<aTrajectoryPoint> before = t.GetPoints();

    aTrajectory inner = t;
    // The arriving handle 5, anchor 6 and leaving handle 7 go together, so 12 - 3 = 9 points
    // remain.
    ASSERT_TRUE(inner.DeletePoint(6));
    ASSERT_EQ(inner.GetPointCount(), 9);
    EXPECT_TRUE(bezierWellFormed(inner));
    EXPECT_EQ(inner.GetPoints()[4].x, before[4].x);  // handle leaving anchor 3
    EXPECT_EQ(inner.GetPoints()[5].x, before[8].x);  // handle arriving at anchor 9

    aTrajectory first = t;
    // Deleting the first anchor removes handles 11 and 1 with it and turns the old anchor 3 into
    // index 0, so the closing handles become the old 10 and 2.
    ASSERT_TRUE(first.DeletePoint(0));
    ASSERT_EQ(first.GetPointCount(), 9);
    EXPECT_TRUE(bezierWellFormed(first));
    EXPECT_EQ(first.GetPoints()[0].x, before[3].x);
    EXPECT_EQ(first.GetPoints()[7].x, before[10].x);  // leaving the last anchor
    EXPECT_EQ(first.GetPoints()[8].x, before[2].x);   // arriving at the new first anchor
}

// Random edits of a Bezier chain, with indices anywhere (handles and out of range included): the
// chain keeps its anchor-handle order after every step.
TEST(Trajectory, RandomBezierEditsKeepTheChain) {
    // A fixed seed makes every run replay the same 600 edits, so a failing step number can be
    // reproduced.
    std::mt19937 rng(1234);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    aTrajectory t;
    t.SetType(aTrajectory::TYPE_BEZIER);
    for (int step = 0; step < 600; ++step) {
        const int count = t.GetPointCount();
        // The range runs from -1 to count + 1, which reaches one index past each end as well as
        // handles.
        const int index = pick(-1, count + 1);
        const float x = static_cast<float>(pick(0, 500));
        const float y = static_cast<float>(pick(0, 500));
        const int op = pick(0, 9);
        switch (op) {
            case 0:
            case 1:
                t.AddPoint(x, y);
                break;
            case 2:
                t.InsertPoint(index, x, y);
                break;
            case 3:
                t.DeletePoint(index);
                break;
            case 4:
                t.SetClosed(pick(0, 1) == 1);
                break;
            case 5:
                t.SmoothPoint(index);
                break;
            case 6:
                t.SetPoint(index, x, y, pick(0, 1) == 1, true);
                break;
            case 7:
                t.SetHandlePoint(index, x, y, false);
                break;
            case 8:
                t.Move(x, y, false);
                break;
            default:
                // Ops 0, 1 and most of 9 add points, so the chain keeps growing; a clear happens
                // on about one in 21 default steps.
                if (pick(0, 20) == 0) {
                    t.Clear();
                } else {
                    t.AddPoint(x, y);
                }
                break;
        }
        ASSERT_TRUE(bezierWellFormed(t)) << "step " << step << ", operation " << op << ", index " << index;
    }
}

TEST(Trajectory, SmoothPointPlacesHandlesAlongTheNeighbours) {
    aTrajectory t;
    t.SetType(aTrajectory::TYPE_BEZIER);
    t.AddPoint(0, 0);
    t.AddPoint(60, 30);
    t.AddPoint(120, 0);
    ASSERT_TRUE(t.SmoothPoint(3));
    float x, y;
    // With neighbours (0,0) and (120,0), (120,0) / 6 = (20,0) is added to the anchor (60,30),
    // giving (80,30).
    t.GetPoint(4, x, y);  // anchor + (next - previous) / 6
    EXPECT_FLOAT_EQ(x, 80.0f);
    EXPECT_NEAR(y, 30.0f, 1e-4);
    t.GetPoint(2, x, y);
    // The arriving handle mirrors it: (60,30) - (20,0) = (40,30).
    EXPECT_FLOAT_EQ(x, 40.0f);
    EXPECT_TRUE(t.SmoothPoint(1));  // a handle: left alone
    EXPECT_TRUE(t.SmoothPoint(0));
    t.GetPoint(1, x, y);  // midpoint of anchor 0 and point 2
    EXPECT_FLOAT_EQ(x, 20.0f);
    // With only 7 points, index 7 is out of range.
    EXPECT_FALSE(t.SmoothPoint(7));
}

// Damaged or foreign data never reads outside the buffer; what cannot be read leaves the
// trajectory as it was.
TEST(Trajectory, MalformedData) {
    struct Case {
        const char* name;
        Bytes data;
        bool loads;       // the trajectory takes the data
        bool sizeMatches;  // ParseData's result
        int points;
    };
    std::vector<Case> cases;
    {
        Bytes b = fileHead(0xFFFFFFFFu, 8, 16, 0, 0);
        putPoint(b, 1, 1, 0, 0);
        cases.push_back({"huge version", b, false, false, 0});
    }
    {
        Bytes b = fileHead(2, 0xFFFFFFF0u, 16, 2, 0);
        putPoint(b, 1, 1, 0, 0);
        // The header size pushes the point records past the buffer: the data loads, but no point
        // is read and the size check fails.
        cases.push_back({"huge header size", b, true, false, 0});
    }
    cases.push_back({"8 bytes", Bytes{2, 0, 0, 0, 8, 0, 0, 0}, false, false, 0});
    // 14 bytes hold only part of a header.
    cases.push_back({"no header", Bytes{2, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 2, 0}, false, false, 0});
    {
        Bytes b = fileHead(2, 8, 0xFFFFFFF0u, 2, 0);
        putPoint(b, 1, 1, 0, 0);
        putPoint(b, 2, 2, 0, 0);
        b.push_back(7);  // part of a record: not read
        cases.push_back({"points past the buffer", b, true, false, 2});
    }
    {
        Bytes b = fileHead(2, 8, 80, 1, 0);
        for (int i = 0; i < 5; ++i) {
            putPoint(b, static_cast<float>(i * 10), static_cast<float>(i), i % 3 == 0 ? 0 : 3, 0);
        }
        // 80 bytes is five whole records, so the size matches even though 5 points are no 3k+1
        // chain; the loop below runs edits on this loose chain.
        cases.push_back({"5-point Bezier chain", b, true, true, 5});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        log_setCapture(&log);
        aCurve curve;
        curve.SetType(aTrajectory::TYPE_POLYLINE);
        curve.AddPoint(-1, -1);
        const aTrajectory::ParseResult r = curve.ParseDataEx(c.data.data(), c.data.size());
        log_setCapture(nullptr);
        // Ok means the sizes agreed, and any result other than Failed means the data was taken, so
        // three outcomes are told apart.
        EXPECT_EQ(r == aTrajectory::ParseResult::Ok, c.sizeMatches);
        EXPECT_EQ(r != aTrajectory::ParseResult::Failed, c.loads);
        if (!c.loads) {
            EXPECT_EQ(curve.GetPointCount(), 1);
            EXPECT_EQ(curve.GetType(), aTrajectory::TYPE_POLYLINE);
            EXPECT_FALSE(log.empty());
            continue;
        }
        EXPECT_EQ(curve.GetPointCount(), c.points);
        // Every operation on what was read stays inside the points.
        curve.Rebuild();
        for (int i = -1; i <= curve.GetPointCount(); ++i) {
            // Every index works on a fresh copy, so the edits do not pile up from one index to the
            // next.
            aCurve copy = curve;
            copy.SmoothPoint(i);
            copy.SetPoint(i, 3, 3, true, true);
            copy.SetHandlePoint(i, 1, 1, false);
            copy.InsertPoint(i, 5, 5);
            copy.DeletePoint(i);
            copy.SetClosed(!copy.IsClosed());
            // Toggling twice returns the copy to its own closed flag after both SetClosed paths
            // have run.
            copy.SetClosed(!copy.IsClosed());
            copy.AddPoint(1, 2);
        }
    }
    EXPECT_FALSE(aTrajectory().ParseData(nullptr, 0));
}

TEST(Trajectory, IncompleteBezierChainBuildsWholeSegmentsOnly) {
    Bytes b = fileHead(2, 8, 80, 1, 0);
    for (int i = 0; i < 5; ++i) {
        // Kinds run anchor, handle, handle, anchor, handle at x = 0, 10, 20, 30 and 40, so the
        // last handle has no anchor after it.
        putPoint(b, static_cast<float>(i * 10), 0, i % 3 == 0 ? 0 : 3, 0);
    }
    std::string log;
    log_setCapture(&log);
    aCurve curve;
    EXPECT_TRUE(curve.Load(nullptr, 0) == false);
    curve.ParseData(b.data(), b.size());
    curve.Rebuild();
    log_setCapture(nullptr);
    // Rebuild logs something naming Bezier about the incomplete chain.
    EXPECT_NE(log.find("Bezier"), std::string::npos);
    ASSERT_FALSE(curve.GetTessellation().empty());
    EXPECT_EQ(curve.GetTessellation().back().x, 30.0f);  // the one whole segment ends at point 3

    curve.SetClosed(true);  // a closed chain would run back over the loose handle
    curve.Rebuild();
    for (const aCurve::Vertex& v : curve.GetTessellation()) {
        // 40 is the loose handle's x, so no tessellated vertex may go beyond it.
        EXPECT_LE(v.x, 40.0f);
    }
}

}  // namespace
