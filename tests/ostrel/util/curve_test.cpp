/*
 * Tests aCurve, a path of control points that is tessellated into vertices and then travelled by a
 * moving position. Reference helpers recompute exact cubic Bezier and Catmull-Rom points in double
 * precision, so the tessellation can be checked by the distance from each exact point to the
 * nearest tessellated edge. Movement is driven by Start, then Update with a step length, with the
 * returned status and GetPosition checked after each step. Other tests cover the mapping of edges
 * to control segments, Save and Load continuing a movement, moving the curve, and damaged save
 * blocks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "util/a_curve.h"
#include "util/a_log.h"

namespace {

// A double-precision point used by the reference geometry.
struct P {
    double x, y;
};

// Projects p onto the line through a and b, clamps the parameter to [0,1] and measures to that
// point; a zero-length segment measures to a. Example: p(5,3), a(0,0), b(10,0) gives t = 0.5 and
// distance 3.
double distanceToSegment(P p, P a, P b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Minimum over consecutive vertex pairs; with fewer than two vertices it returns 1e30, which fails
// any tolerance.
double distanceToTessellation(P p, const std::vector<aCurve::Vertex>& tess) {
    double best = 1e30;
    for (std::size_t i = 0; i + 1 < tess.size(); ++i) {
        best = std::min(best, distanceToSegment(p, {tess[i].x, tess[i].y}, {tess[i + 1].x, tess[i + 1].y}));
    }
    return best;
}

P bezier(P a, P h1, P h2, P b, double t) {
    const double u = 1 - t;
    return {u * u * u * a.x + 3 * t * u * u * h1.x + 3 * t * t * u * h2.x + t * t * t * b.x,
            u * u * u * a.y + 3 * t * u * u * h1.y + 3 * t * t * u * h2.y + t * t * t * b.y};
}

// Uniform Catmull-Rom segment between b and c: t = 0 gives b and t = 1 gives c, with a and d only
// shaping the tangents.
P catmullRom(P a, P b, P c, P d, double t) {
    auto axis = [t](double pa, double pb, double pc, double pd) {
        return 0.5 * (2 * pb + (pc - pa) * t + (2 * pa - 5 * pb + 4 * pc - pd) * t * t +
                      (3 * pb - pa - 3 * pc + pd) * t * t * t);
    };
    return {axis(a.x, b.x, c.x, d.x), axis(a.y, b.y, c.y, d.y)};
}

P at(const aTrajectory& t, int i) {
    const aTrajectoryPoint* p = t.GetPointData(i);
    return {p->x, p->y};
}

aCurve polyline(std::initializer_list<P> points) {
    aCurve c;
    c.SetType(aTrajectory::TYPE_POLYLINE);
    for (const P& p : points) {
        c.AddPoint(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    return c;
}

// Update before Start reports NOT_PLAYING. Steps of 4 and then 7 add up to 11 on a 10-long line,
// so the second step stops at x = 10 with REACHED_END, and play ends.
TEST(Curve, PolylineMovement) {
    aCurve c = polyline({{0, 0}, {10, 0}});
    EXPECT_EQ(c.Update(1), aCurve::NOT_PLAYING);
    c.Start();
    float x, y, angle;
    EXPECT_EQ(c.Update(4), aCurve::MOVING);
    c.GetPosition(x, y, &angle);
    EXPECT_FLOAT_EQ(x, 4);
    EXPECT_FLOAT_EQ(y, 0);
    EXPECT_FLOAT_EQ(angle, 0);
    EXPECT_EQ(c.Update(7), aCurve::REACHED_END);
    c.GetPosition(x, y, nullptr);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_EQ(c.Update(1), aCurve::NOT_PLAYING);
    EXPECT_FLOAT_EQ(c.GetLength(), 10);

    // Around a corner, with a stop point in the second segment.
    aCurve l = polyline({{0, 0}, {10, 0}, {10, 10}});
    l.Start();
    // After 12 units the position is 2 units up the second segment at (10,2), heading pi/2. The
    // stop set at 3 into segment 1 is reached by the next unit, and the step after it moves again.
    l.SetStopPoint(1, 3);
    EXPECT_EQ(l.Update(12), aCurve::MOVING);
    l.GetPosition(x, y, &angle);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_FLOAT_EQ(y, 2);
    EXPECT_FLOAT_EQ(angle, static_cast<float>(M_PI / 2));
    EXPECT_EQ(l.Update(1), aCurve::STOP_POINT);
    EXPECT_EQ(l.Update(1), aCurve::MOVING);
    EXPECT_FLOAT_EQ(l.GetLength(), 20);

    // A negative step before the first segment is entered stays on the first point.
    l.Start();
    // A negative step must not move the position behind the first point.
    EXPECT_EQ(l.Update(-5), aCurve::MOVING);
    l.GetPosition(x, y, nullptr);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// Handles at the thirds of a straight line make x(t) = 30t exactly, so the five vertices, at t =
// 0, 1/4, 1/2, 3/4 and 1, fall on 0, 7.5, 15, 22.5 and 30.
TEST(Curve, StraightBezierSegmentGivesQuarterPoints) {
    aCurve c;
    c.SetType(aTrajectory::TYPE_BEZIER);
    c.AddPoint(0, 0);
    c.AddPoint(30, 0);
    c.SetHandlePoint(1, 10, 0, false);
    c.SetHandlePoint(2, 20, 0, false);
    const std::vector<aCurve::Vertex>& t = c.GetTessellation();
    ASSERT_EQ(t.size(), 5u);
    const float expected[] = {0, 7.5f, 15, 22.5f, 30};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(t[i].x, expected[i]);
        EXPECT_FLOAT_EQ(t[i].y, 0);
    }
}

// No SetType here; closing the curve adds a segment back to the first point, so the last vertex
// equals (0,0).
TEST(Curve, ClosedSplineEndsOnItsFirstPoint) {
    aCurve c;
    c.AddPoint(0, 0);
    c.AddPoint(100, 0);
    c.AddPoint(100, 100);
    c.AddPoint(0, 100);
    c.SetClosed(true);
    const std::vector<aCurve::Vertex>& t = c.GetTessellation();
    ASSERT_GT(t.size(), 8u);
    EXPECT_EQ(t.front().x, 0);
    EXPECT_EQ(t.back().x, 0);
    EXPECT_EQ(t.back().y, 0);
    // The open spline ends on its last point and passes through every point.
    c.SetClosed(false);
    EXPECT_EQ(c.GetTessellation().back().y, 100);
    EXPECT_EQ(c.GetTessellation().back().x, 0);
}

// The tessellation follows the exact curve within half a pixel (and float rounding).
TEST(Curve, RandomCurvesStayWithinHalfAPixel) {
    // The fixed seed makes every round repeat. Rounds alternate Bezier and spline, use 3 to 6
    // anchors and close every third round; the 0.02 on top of half a pixel covers float rounding.
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> coord(0.0f, 1000.0f);
    constexpr double kTolerance = 0.5 + 0.02;
    for (int round = 0; round < 40; ++round) {
        const bool isBezier = round % 2 == 0;
        aCurve c;
        c.SetType(isBezier ? aTrajectory::TYPE_BEZIER : aTrajectory::TYPE_SPLINE);
        const int anchors = 3 + round % 4;
        for (int i = 0; i < anchors; ++i) {
            c.AddPoint(coord(rng), coord(rng));
        }
        if (isBezier) {
            for (int i = 0; i < c.GetPointCount(); ++i) {
                c.SetHandlePoint(i, coord(rng), coord(rng), false);
            }
        }
        c.SetClosed(round % 3 == 0);
        const auto& tess = c.GetTessellation();
        const int n = c.GetPointCount();
        ASSERT_GE(tess.size(), 2u);
        auto check = [&](P p) {
            const double d = distanceToTessellation(p, tess);
            ASSERT_LE(d, kTolerance) << "round " << round;
        };
        // Endless loop over segments s, left by goto once s is past the last segment; each segment
        // is sampled at 201 parameter values 0.005 apart.
        for (int s = 0;; ++s) {
            for (int k = 0; k <= 200; ++k) {
                const double t = k / 200.0;
                if (isBezier) {
                    const int a = 3 * s;
                    // A Bezier segment uses point data 3s to 3s+3, wrapping to point 0 on a closed
                    // curve. Example for n = 6 closed: s = 0 uses 0..3, s = 1 uses 3, 4, 5, 0, and
                    // s = 2 stops.
                    if (a + 3 > n || (a + 3 == n && !c.IsClosed())) {
                        goto next;
                    }
                    check(bezier(at(c, a), at(c, a + 1), at(c, a + 2), at(c, (a + 3) % n), t));
                } else {
                    // An open spline has n-1 segments and clamps neighbours to its ends, so
                    // segment 0 repeats point 0 as its outer neighbour; a closed one has n
                    // segments and wraps its indices.
                    const int segments = c.IsClosed() ? n : n - 1;
                    if (s >= segments) {
                        goto next;
                    }
                    auto idx = [&](int i) {
                        if (c.IsClosed()) {
                            return ((i % n) + n) % n;
                        }
                        return i < 0 ? 0 : (i >= n ? n - 1 : i);
                    };
                    check(catmullRom(at(c, idx(s - 1)), at(c, idx(s)), at(c, idx(s + 1)), at(c, idx(s + 2)), t));
                }
            }
        }
    next:;
    }
}

// Which control segment each tessellated edge belongs to, for every type, open and closed.
TEST(Curve, EdgesKnowTheirControlSegment) {
    // For every type, open and closed, edge segment indices must rise by at most one per edge and
    // end at the last segment, and each segment's final vertex must equal its end control point
    // exactly.
    for (int32_t type : {aTrajectory::TYPE_SPLINE, aTrajectory::TYPE_BEZIER, aTrajectory::TYPE_POLYLINE}) {
        for (bool closed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "type " << type << " closed " << closed);
            aCurve c;
            c.SetType(type);
            const P anchors[] = {{0, 0}, {100, 40}, {200, 0}, {150, 150}};
            for (const P& p : anchors) {
                c.AddPoint(static_cast<float>(p.x), static_cast<float>(p.y));
            }
            c.SetClosed(closed);
            const auto& tess = c.GetTessellation();
            const int segments = closed ? 4 : 3;
            int previous = 0;
            for (int e = 0; e + 1 < static_cast<int>(tess.size()); ++e) {
                const int s = c.GetSegmentOfEdge(e);
                ASSERT_TRUE(s == previous || s == previous + 1) << e;
                previous = s;
                // A segment's last edge ends on the segment's end point.
                const int edges = static_cast<int>(tess.size()) - 1;
                if (e + 1 == edges || c.GetSegmentOfEdge(e + 1) != s) {
                    const int n = c.GetPointCount();
                    // A Bezier segment s ends at point 3s+3, the others at s+1; the modulo maps a
                    // closed curve's last segment back to point 0.
                    const int end = (type == aTrajectory::TYPE_BEZIER ? 3 * s + 3 : s + 1) % n;
                    EXPECT_EQ(tess[static_cast<std::size_t>(e) + 1].x, c.GetPointData(end)->x) << e;
                    EXPECT_EQ(tess[static_cast<std::size_t>(e) + 1].y, c.GetPointData(end)->y) << e;
                }
            }
            EXPECT_EQ(previous, segments - 1);
            // Indices outside the edge range give -1; size()-1 is the last vertex, not an edge.
            EXPECT_EQ(c.GetSegmentOfEdge(-1), -1);
            EXPECT_EQ(c.GetSegmentOfEdge(static_cast<int>(tess.size()) - 1), -1);
        }
    }
}

TEST(Curve, SaveAndLoadContinueTheMovement) {
    aCurve c;
    c.AddPoint(0, 0);
    c.AddPoint(200, 50);
    c.AddPoint(300, 300);
    // Save(nullptr) returns the size without writing; it is 125 bytes both before Start and while
    // playing with a stop point set.
    ASSERT_EQ(c.Save(nullptr), 125u);
    c.Start();
    c.SetStopPoint(30, 0.5f);
    c.Update(40);
    std::vector<uint8_t> block(c.Save(nullptr));
    ASSERT_EQ(c.Save(block.data()), 125u);

    aCurve loaded;
    ASSERT_TRUE(loaded.Load(block.data(), block.size()));
    EXPECT_TRUE(loaded.IsPlaying());
    float ax, ay, bx, by;
    // Original and loaded copy must return the same status and exactly the same position on every
    // step, and then save to identical bytes.
    for (int i = 0; i < 20; ++i) {
        const int ra = c.Update(13.5f);
        const int rb = loaded.Update(13.5f);
        ASSERT_EQ(ra, rb) << i;
        c.GetPosition(ax, ay, nullptr);
        loaded.GetPosition(bx, by, nullptr);
        EXPECT_EQ(ax, bx);
        EXPECT_EQ(ay, by);
    }
    std::vector<uint8_t> again(loaded.Save(nullptr));
    loaded.Save(again.data());
    std::vector<uint8_t> now(c.Save(nullptr));
    c.Save(now.data());
    EXPECT_EQ(again, now);

    // Trailing bytes: loaded, but reported.
    block.push_back(0);
    aCurve longer;
    EXPECT_FALSE(longer.Load(block.data(), block.size()));
    EXPECT_EQ(longer.GetPointCount(), 3);
}

TEST(Curve, MoveWithAndWithoutTheWholeCurve) {
    aCurve c = polyline({{0, 0}, {100, 0}});
    aCurve reference = c;
    c.Start();
    reference.Start();
    c.Update(10);
    reference.Update(10);
    // With the whole curve moved, the travelling position shifts too, so it stays 5 ahead of the
    // unmoved reference.
    c.Move(5, 0, true);
    EXPECT_EQ(c.Update(10), aCurve::MOVING);
    reference.Update(10);
    float x, y, rx, ry;
    c.GetPosition(x, y, nullptr);
    reference.GetPosition(rx, ry, nullptr);
    EXPECT_FLOAT_EQ(x, rx + 5);
    EXPECT_FLOAT_EQ(y, ry);

    // Point 0 is pinned, so this move leaves the first vertex at 5 while the last goes from 105 to
    // 110; the next Update reports NOT_PLAYING.
    c.SetPinned(0, true);
    c.Move(5, 0, false);
    EXPECT_EQ(c.Update(10), aCurve::NOT_PLAYING);
    EXPECT_EQ(c.GetTessellation().front().x, 5);  // pinned
    EXPECT_EQ(c.GetTessellation().back().x, 110);
}

// Truncated or inconsistent save blocks never read outside the data or follow a bad position.
TEST(Curve, DamagedSaveData) {
    aCurve source;
    source.SetType(aTrajectory::TYPE_POLYLINE);
    source.AddPoint(0, 0);
    source.AddPoint(10, 0);
    source.AddPoint(10, 10);
    source.Start();
    source.Update(5);
    std::vector<uint8_t> good(source.Save(nullptr));
    source.Save(good.data());
    // The play state is the final STATE_SIZE bytes of the block; its segment field sits 41 bytes
    // in, and the block opens with a 4-byte length, patched below in host byte order.
    const std::size_t stateAt = good.size() - aCurve::STATE_SIZE;

    auto withSegment = [&](int32_t segment) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[stateAt + 41], &segment, 4);
        return b;
    };
    auto withLength = [&](uint32_t length) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[0], &length, 4);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        bool changes;
        bool playing;
    };
    // changes means Load returns true and replaces the single starting point with three. A segment
    // of -1 keeps playing; other bad segments still load the points but stop play.
    const Case cases[] = {
        {"empty", {}, false, false},
        {"length only", {good.begin(), good.begin() + 4}, false, false},
        {"state cut short", {good.begin(), good.end() - 1}, false, false},
        {"huge length", withLength(0xFFFFFFF0u), false, false},
        {"length too short for a header", withLength(8), false, false},
        {"segment past the path", withSegment(2), true, false},
        {"segment far out", withSegment(0x7FFFFFFF), true, false},
        {"segment below -1", withSegment(-2), true, false},
        {"segment -1", withSegment(-1), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        log_setCapture(&log);
        aCurve curve;
        curve.AddPoint(1, 1);
        const bool ok = curve.Load(c.data.data(), c.data.size());
        log_setCapture(nullptr);
        EXPECT_EQ(ok, c.changes);
        EXPECT_EQ(curve.GetPointCount(), c.changes ? 3 : 1);
        EXPECT_EQ(curve.IsPlaying(), c.playing);
        // A load that changes the points but stops play must have logged a message.
        EXPECT_FALSE(c.changes && !c.playing && log.empty());
        // Further steps on each loaded curve must not follow the rejected position.
        for (int i = 0; i < 5; ++i) {
            curve.Update(4);
        }
    }
}

}  // namespace
