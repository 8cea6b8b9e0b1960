#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "geom/a_curve.h"
#include "util/a_log.h"

namespace {

struct P {
    double x, y;
};

P bezier(P a, P h1, P h2, P b, double t) {
    const double u = 1 - t;
    return {u * u * u * a.x + 3 * t * u * u * h1.x + 3 * t * t * u * h2.x + t * t * t * b.x,
            u * u * u * a.y + 3 * t * u * u * h1.y + 3 * t * t * u * h2.y + t * t * t * b.y};
}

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
    EXPECT_EQ(l.Update(-5), aCurve::MOVING);
    l.GetPosition(x, y, nullptr);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// A straight segment whose handles lie on the chord, however unevenly: every middle lies on its chord,
// so the segment is its two anchors and the three quarter points, nothing more.
TEST(Curve, StraightBezierSegmentGivesQuarterPoints) {
    struct Case {
        P a, h1, h2, b;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, {20, 0}, {30, 0}},         // even handles
        {{0, 0}, {3, 0}, {25, 0}, {30, 0}},          // uneven
        {{0, 0}, {100, 0}, {550, 0}, {600, 0}},      // long and uneven
        {{40, 300}, {5, 300}, {38, 300}, {640, 300}},  // a handle behind the start anchor
        {{10, 20}, {40, 35}, {550, 290}, {610, 320}},  // slanted, uneven
        {{500, 90}, {500, 400}, {500, 110}, {500, 700}},  // vertical, handles crossed
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.h1.x << "," << k.h1.y << " " << k.h2.x << "," << k.h2.y);
        aCurve c;
        c.SetType(aTrajectory::TYPE_BEZIER);
        c.AddPoint(static_cast<float>(k.a.x), static_cast<float>(k.a.y));
        c.AddPoint(static_cast<float>(k.b.x), static_cast<float>(k.b.y));
        c.SetHandlePoint(1, static_cast<float>(k.h1.x), static_cast<float>(k.h1.y), false);
        c.SetHandlePoint(2, static_cast<float>(k.h2.x), static_cast<float>(k.h2.y), false);
        ASSERT_EQ(c.GetPointCount(), 4);
        ASSERT_EQ(at(c, 1).x, k.h1.x);
        ASSERT_EQ(at(c, 2).y, k.h2.y);
        const std::vector<aCurve::Vertex>& t = c.GetTessellation();
        ASSERT_EQ(t.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            const P expected = bezier(k.a, k.h1, k.h2, k.b, i * 0.25);
            EXPECT_NEAR(t[static_cast<std::size_t>(i)].x, expected.x, 1e-3) << i;
            EXPECT_NEAR(t[static_cast<std::size_t>(i)].y, expected.y, 1e-3) << i;
        }
    }
}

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

// The tessellation rule written out in double precision: [t0, t1] from s to e is halved until the
// curve's point at its middle lies within half a pixel of the line through s and e (or s equals e).
template <typename Curve>
void referenceSubdivide(const Curve& curve, double t0, double t1, P s, P e, std::vector<P>& out, int depth = 0) {
    const double tm = 0.5 * (t0 + t1);
    const P m = curve(tm);
    const double dx = e.x - s.x;
    const double dy = e.y - s.y;
    const double cross = (m.x - s.x) * dy - (m.y - s.y) * dx;
    if (depth >= 10 || (dx == 0 && dy == 0) || cross * cross / (dx * dx + dy * dy) < 0.25) {
        out.push_back(e);
        return;
    }
    referenceSubdivide(curve, t0, tm, s, m, out, depth + 1);
    referenceSubdivide(curve, tm, t1, m, e, out, depth + 1);
}

// Random curves get exactly the points of the rule: a Bezier segment its quarter points first, a
// spline piece its middle, then each interval halved as far as the rule asks. The number of points
// matters beyond drawing: saved movements and stop points count segments of the tessellation.
TEST(Curve, RandomCurvesHalveUntilTheMiddleIsNearTheChord) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> coord(0.0f, 1000.0f);
    std::size_t total = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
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
        const int n = c.GetPointCount();
        std::vector<P> expected{at(c, 0)};
        if (isBezier) {
            for (int a = 0; a + 3 < n || (a + 3 == n && c.IsClosed()); a += 3) {
                const P p0 = at(c, a), h1 = at(c, a + 1), h2 = at(c, a + 2), p3 = at(c, (a + 3) % n);
                auto curve = [&](double t) { return bezier(p0, h1, h2, p3, t); };
                for (int q = 0; q < 4; ++q) {
                    referenceSubdivide(curve, q * 0.25, (q + 1) * 0.25, curve(q * 0.25), curve((q + 1) * 0.25), expected);
                }
            }
        } else {
            auto idx = [&](int i) { return c.IsClosed() ? ((i % n) + n) % n : (i < 0 ? 0 : (i >= n ? n - 1 : i)); };
            const int segments = c.IsClosed() ? n : n - 1;
            for (int s = 0; s < segments; ++s) {
                const P pa = at(c, idx(s - 1)), pb = at(c, idx(s)), pc = at(c, idx(s + 1)), pd = at(c, idx(s + 2));
                auto curve = [&](double t) { return catmullRom(pa, pb, pc, pd, t); };
                referenceSubdivide(curve, 0.0, 0.5, pb, curve(0.5), expected);
                referenceSubdivide(curve, 0.5, 1.0, curve(0.5), pc, expected);
            }
        }
        const auto& tess = c.GetTessellation();
        ASSERT_EQ(tess.size(), expected.size());
        for (std::size_t i = 0; i < tess.size(); ++i) {
            ASSERT_NEAR(tess[i].x, expected[i].x, 2e-3) << i;
            ASSERT_NEAR(tess[i].y, expected[i].y, 2e-3) << i;
        }
        total += tess.size();
    }
    EXPECT_GT(total, 2000u);  // real curves, halved many times
}

// Which control segment each tessellated edge belongs to, for every type, open and closed.
TEST(Curve, EdgesKnowTheirControlSegment) {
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
                    const int end = (type == aTrajectory::TYPE_BEZIER ? 3 * s + 3 : s + 1) % n;
                    EXPECT_EQ(tess[static_cast<std::size_t>(e) + 1].x, c.GetPointData(end)->x) << e;
                    EXPECT_EQ(tess[static_cast<std::size_t>(e) + 1].y, c.GetPointData(end)->y) << e;
                }
            }
            EXPECT_EQ(previous, segments - 1);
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
    c.Move(5, 0, true);
    float x, y, rx, ry;
    // The point in progress moves at once, before the next step.
    c.GetPosition(x, y, nullptr);
    reference.GetPosition(rx, ry, nullptr);
    EXPECT_FLOAT_EQ(x, rx + 5);
    EXPECT_FLOAT_EQ(y, ry);
    EXPECT_EQ(c.Update(10), aCurve::MOVING);
    reference.Update(10);
    c.GetPosition(x, y, nullptr);
    reference.GetPosition(rx, ry, nullptr);
    EXPECT_FLOAT_EQ(x, rx + 5);
    EXPECT_FLOAT_EQ(y, ry);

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
        EXPECT_FALSE(c.changes && !c.playing && log.empty());
        for (int i = 0; i < 5; ++i) {
            curve.Update(4);
        }
    }
}

// A saved movement whose numbers are no finite numbers, or place the moving point beyond the float
// range, is refused with the curve unchanged: a curve never stands at a point it could not save.
TEST(Curve, SavedStatesOfNoFinitePointAreRefused) {
    aCurve source;
    source.SetType(aTrajectory::TYPE_POLYLINE);
    source.AddPoint(0, 0);
    source.AddPoint(10, -10);
    source.AddPoint(10, 10);
    source.Start();
    source.Update(5);
    std::vector<uint8_t> good(source.Save(nullptr));
    source.Save(good.data());
    const std::size_t stateAt = good.size() - aCurve::STATE_SIZE;
    const auto withFloat = [&](std::size_t at, float v) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[stateAt + at], &v, 4);
        return b;
    };
    const auto withDouble = [&](std::size_t at, double v) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[stateAt + at], &v, 8);
        return b;
    };
    const auto savedPath = [](std::initializer_list<P> points) {
        aCurve c = polyline(points);
        c.Start();
        c.Update(1);
        std::vector<uint8_t> b(c.Save(nullptr));
        c.Save(b.data());
        return b;
    };
    const float inf = INFINITY;
    const struct {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        {"x infinite", withFloat(9, inf)},
        {"y no number", withFloat(13, std::nanf(""))},
        {"heading infinite", withDouble(17, -INFINITY)},
        {"heading beyond the floats", withDouble(17, -1.5e144)},
        {"heading beyond a half turn", withDouble(17, 7.0)},
        {"segment length no number", withDouble(25, std::nan(""))},
        {"distance infinite", withDouble(33, INFINITY)},
        // Finite, but 1e300 along the segment heading down-right is the point (inf, -inf).
        {"distance beyond the floats", withDouble(33, 1e300)},
        {"distance just beyond the floats", withDouble(33, 5e38)},
        {"stop offset no number", withFloat(49, std::nanf(""))},
        {"a path point no number", savedPath({{0, 0}, {10, 0}, {std::nan(""), 10}})},
        {"a path point infinite", savedPath({{0, 0}, {-INFINITY, 0}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        log_setCapture(&log);
        aCurve curve;
        curve.AddPoint(1, 1);
        const bool ok = curve.Load(c.data.data(), c.data.size());
        log_setCapture(nullptr);
        EXPECT_FALSE(ok);
        EXPECT_EQ(curve.GetPointCount(), 1);
        EXPECT_FALSE(curve.IsPlaying());
        EXPECT_NE(log.find("aCurve. Saved path or movement holds a point no finite number gives, refused"),
                  std::string::npos)
            << log;
    }
    // The largest distance whose point is a float still loads, moves on and saves a block that loads.
    const std::vector<uint8_t> far = withDouble(33, 1e38);
    aCurve curve;
    ASSERT_TRUE(curve.Load(far.data(), far.size()));
    for (int i = 0; i < 5; ++i) curve.Update(3.25f);
    float x = 0, y = 0;
    curve.GetPosition(x, y, nullptr);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    std::vector<uint8_t> again(curve.Save(nullptr));
    curve.Save(again.data());
    aCurve reloaded;
    EXPECT_TRUE(reloaded.Load(again.data(), again.size()));
}

// A movement run to its end is saved standing on the last point and loads so: the save after a
// load gives the same bytes, and the curve stays at its end.
TEST(Curve, AFinishedMovementLoadsAtItsEnd) {
    aCurve source;
    source.SetType(aTrajectory::TYPE_POLYLINE);
    source.AddPoint(0, 0);
    source.AddPoint(10, 0);
    source.Start();
    ASSERT_EQ(source.Update(20), aCurve::REACHED_END);
    std::vector<uint8_t> saved(source.Save(nullptr));
    source.Save(saved.data());
    std::string log;
    log_setCapture(&log);
    aCurve loaded;
    ASSERT_TRUE(loaded.Load(saved.data(), saved.size()));
    log_setCapture(nullptr);
    EXPECT_EQ(log, "");
    std::vector<uint8_t> again(loaded.Save(nullptr));
    loaded.Save(again.data());
    EXPECT_EQ(again, saved);
    EXPECT_FALSE(loaded.IsPlaying());
    EXPECT_EQ(loaded.Update(5), aCurve::NOT_PLAYING);
}

}  // namespace
