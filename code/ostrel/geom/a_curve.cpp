#include "a_curve.h"

#include <cmath>
#include <limits>
#include <cstring>

#include "util/a_log.h"
#include "util/a_payload.h"

namespace {

// Deepest halving of one interval (at most 1024 points for it): keeps data with enormous or broken
// coordinates (where the distance test never passes) from building millions of points; curves of
// screen size stop long before it.
constexpr int kMaxDepth = 10;

struct Vec {
    float x;
    float y;
};

// One cubic piece: a Bezier segment (anchor, handle, handle, anchor) or the Catmull-Rom piece from
// the second of four points to the third. Evaluated in the form each is defined in, single precision.
struct Cubic {
    Vec p0, p1, p2, p3;
    bool bezier;

    Vec at(float t) const {
        if (bezier) {
            const float u = 1.0f - t;
            const float c0 = u * u * u;
            const float c1 = 3.0f * t * u * u;
            const float c2 = 3.0f * t * t * u;
            const float c3 = t * t * t;
            return Vec{c0 * p0.x + c1 * p1.x + c2 * p2.x + c3 * p3.x, c0 * p0.y + c1 * p1.y + c2 * p2.y + c3 * p3.y};
        }
        const float t2 = t * t;
        const float t3 = t2 * t;
        auto axis = [&](float a, float b, float c, float d) {
            return 0.5f * (2.0f * b + (c - a) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * t2 +
                           (3.0f * b - a - 3.0f * c + d) * t3);
        };
        return Vec{axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y)};
    }
};

// Emits the points of [t0, t1] from s to e, e included: the interval is halved until the curve's
// point at its middle lies within half a pixel of the chord (or the chord has no length). The middle
// alone decides, so a piece that crosses its chord in the middle is not halved further; segment
// indices in saved movements and stop points count the points this rule gives.
template <typename Out>
void subdivide(const Cubic& seg, float t0, float t1, Vec s, Vec e, Out& out, int depth = 0) {
    const float tm = (t0 + t1) * 0.5f;
    const Vec m = seg.at(tm);
    const float dx = e.x - s.x;
    const float dy = e.y - s.y;
    const float len2 = dx * dx + dy * dy;
    const float cross = (m.x - s.x) * dy - (m.y - s.y) * dx;
    // A chord of no length (or of broken coordinates) ends the halving as well.
    if (depth >= kMaxDepth || !(len2 > 0.0f) || cross * cross / len2 < 0.25f) {
        out(e);
        return;
    }
    subdivide(seg, t0, tm, s, m, out, depth + 1);
    subdivide(seg, tm, t1, m, e, out, depth + 1);
}

Vec toVec(const aTrajectoryPoint& p) { return Vec{p.x, p.y}; }

}  // namespace

void aCurve::AddPoint(float x, float y) {
    aTrajectory::AddPoint(x, y);
    Rebuild();
}

void aCurve::AddIntPoint(int x, int y) { AddPoint(static_cast<float>(x), static_cast<float>(y)); }

bool aCurve::InsertPoint(int index, float x, float y) {
    if (!aTrajectory::InsertPoint(index, x, y)) {
        return false;
    }
    Rebuild();
    return true;
}

bool aCurve::DeletePoint(int index) {
    if (!aTrajectory::DeletePoint(index)) {
        return false;
    }
    Rebuild();
    return true;
}

bool aCurve::RemoveLastPoint() {
    if (!aTrajectory::RemoveLastPoint()) {
        return false;
    }
    Rebuild();
    return true;
}

bool aCurve::SetPoint(int index, float x, float y, bool relative, bool moveHandles) {
    if (!aTrajectory::SetPoint(index, x, y, relative, moveHandles)) {
        return false;
    }
    Rebuild();
    return true;
}

bool aCurve::SetHandlePoint(int index, float x, float y, bool relative) {
    if (!aTrajectory::SetHandlePoint(index, x, y, relative)) {
        return false;
    }
    Rebuild();
    return true;
}

bool aCurve::SmoothPoint(int index) {
    if (!aTrajectory::SmoothPoint(index)) {
        return false;
    }
    Rebuild();
    return true;
}

void aCurve::Clear() {
    aTrajectory::Clear();
    Rebuild();
}

void aCurve::SetType(int32_t type) {
    aTrajectory::SetType(type);
    Rebuild();
}

void aCurve::SetClosed(bool closed) {
    aTrajectory::SetClosed(closed);
    Rebuild();
}

void aCurve::SetTrajectory(const aTrajectory& trajectory) {
    aTrajectory::operator=(trajectory);
    Rebuild();
}

void aCurve::Move(float dx, float dy, bool all) {
    aTrajectory::Move(dx, dy, all);
    if (!all) {
        Rebuild();
        return;
    }
    for (Vertex& v : m_tess) {
        v.x += dx;
        v.y += dy;
    }
    // The point of a movement in progress moves with its path.
    m_x += dx;
    m_y += dy;
}

bool aCurve::LoadFile(const char* path) {
    if (!aTrajectory::LoadFile(path)) {
        return false;
    }
    Rebuild();
    return true;
}

void aCurve::Rebuild() {
    m_length = 0.0f;
    // Stopped, before the first segment: a rebuilt curve saves as it loads.
    m_playing = 0;
    m_segment = -1;
    m_tess.clear();
    m_segmentEnds.clear();
    if (m_points.size() < 2) {
        return;
    }
    switch (m_type) {
        case TYPE_POLYLINE:
            for (const aTrajectoryPoint& p : m_points) {
                Emit(p.x, p.y);
                if (m_tess.size() > 1) {
                    EndSegment();
                }
            }
            if (IsClosed()) {
                Emit(m_points[0].x, m_points[0].y);
                EndSegment();
            }
            break;
        case TYPE_BEZIER:
            BuildBezier();
            break;
        case TYPE_SPLINE:
            BuildSpline();
            break;
        default:
            break;
    }
}

void aCurve::BuildBezier() {
    // A closed chain runs back to its first anchor; only whole segments are built.
    const std::size_t count = m_points.size();
    const std::size_t total = count + (IsClosed() ? 1 : 0);
    auto point = [&](std::size_t i) { return toVec(m_points[i == count ? 0 : i]); };
    auto out = [this](Vec v) { Emit(v.x, v.y); };
    Emit(m_points[0].x, m_points[0].y);
    for (std::size_t a = 0; a + 3 < total; a += 3) {
        const Cubic seg{point(a), point(a + 1), point(a + 2), point(a + 3), true};
        // The quarter points always, then each quarter as far as it needs.
        Vec from = seg.p0;
        for (int q = 1; q <= 4; ++q) {
            const float t0 = static_cast<float>(q - 1) * 0.25f;
            const float t1 = static_cast<float>(q) * 0.25f;
            const Vec to = q == 4 ? seg.p3 : seg.at(t1);
            subdivide(seg, t0, t1, from, to, out);
            from = to;
        }
        EndSegment();
    }
}

void aCurve::BuildSpline() {
    // The points extended at both ends: open P0, P0 .. Pn-1, Pn-1; closed Pn-1, P0 .. Pn-1, P0, P1.
    const int n = static_cast<int>(m_points.size());
    const bool closed = IsClosed();
    const int extended = closed ? n + 3 : n + 2;
    auto point = [&](int i) {
        int k = i - 1;
        if (closed) {
            k = (k + n) % n;
        } else {
            k = k < 0 ? 0 : (k >= n ? n - 1 : k);
        }
        return toVec(m_points[static_cast<std::size_t>(k)]);
    };
    auto out = [this](Vec v) { Emit(v.x, v.y); };
    Emit(m_points[0].x, m_points[0].y);
    for (int w = 0; w + 3 < extended; ++w) {
        const Cubic seg{point(w), point(w + 1), point(w + 2), point(w + 3), false};
        const Vec mid = seg.at(0.5f);
        subdivide(seg, 0.0f, 0.5f, seg.p1, mid, out);
        subdivide(seg, 0.5f, 1.0f, mid, seg.p2, out);
        EndSegment();
    }
}

int aCurve::GetSegmentOfEdge(int edge) const {
    if (edge < 0 || edge + 1 >= static_cast<int>(m_tess.size())) {
        return -1;
    }
    // The first segment whose last vertex lies beyond the edge's start.
    int lo = 0;
    int hi = static_cast<int>(m_segmentEnds.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (static_cast<int>(m_segmentEnds[static_cast<std::size_t>(mid)]) <= edge) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo < static_cast<int>(m_segmentEnds.size()) ? lo : -1;
}

void aCurve::Start() {
    if (m_tess.size() < 2) {
        return;
    }
    m_segDistance = 0.0;
    m_stopSegment = -1;
    m_segment = -1;
    m_segLength = 0.0;
    m_playing = 1;
    m_x = m_tess[0].x;
    m_y = m_tess[0].y;
    m_heading = std::atan2(static_cast<double>(m_tess[1].y - m_tess[0].y), static_cast<double>(m_tess[1].x - m_tess[0].x));
}

int aCurve::Update(float distance) {
    if (m_playing == 0) {
        return NOT_PLAYING;
    }
    const int32_t last = static_cast<int32_t>(m_tess.size()) - 1;
    m_segDistance += distance;
    while (m_segDistance >= m_segLength) {
        ++m_segment;
        m_segDistance -= m_segLength;
        if (m_segment >= last) {
            m_segment = last;
            m_x = m_tess[static_cast<std::size_t>(last)].x;
            m_y = m_tess[static_cast<std::size_t>(last)].y;
            m_playing = 0;
            return REACHED_END;
        }
        const Vertex& a = m_tess[static_cast<std::size_t>(m_segment)];
        const Vertex& b = m_tess[static_cast<std::size_t>(m_segment) + 1];
        const double dx = static_cast<double>(b.x) - a.x;
        const double dy = static_cast<double>(b.y) - a.y;
        m_heading = std::atan2(dy, dx);
        m_segLength = std::sqrt(dx * dx + dy * dy);
    }
    if (m_segment < 0) {
        // Not a single step taken yet (a negative distance right after the start).
        m_x = m_tess[0].x;
        m_y = m_tess[0].y;
        return MOVING;
    }
    const Vertex& p = m_tess[static_cast<std::size_t>(m_segment)];
    m_x = static_cast<float>(p.x + std::cos(m_heading) * m_segDistance);
    m_y = static_cast<float>(p.y + std::sin(m_heading) * m_segDistance);
    if (m_stopSegment >= 0 &&
        (m_stopSegment < m_segment || (m_stopSegment == m_segment && m_segDistance >= m_stopOffset))) {
        m_stopSegment = -1;
        return STOP_POINT;
    }
    return MOVING;
}

void aCurve::GetPosition(float& x, float& y, float* angle) const {
    x = m_x;
    y = m_y;
    if (angle != nullptr) {
        *angle = static_cast<float>(m_heading);
    }
}

float aCurve::GetLength() {
    if (m_length == 0.0f && m_tess.size() >= 2) {
        double sum = 0.0;
        for (std::size_t i = m_tess.size() - 1; i > 0; --i) {
            const double dx = static_cast<double>(m_tess[i].x) - m_tess[i - 1].x;
            const double dy = static_cast<double>(m_tess[i].y) - m_tess[i - 1].y;
            sum += std::sqrt(dx * dx + dy * dy);
        }
        m_length = static_cast<float>(sum);
    }
    return m_length;
}

void aCurve::SetStopPoint(int32_t segment, float offset) {
    m_stopSegment = segment;
    m_stopOffset = offset;
}

namespace {

void putF64(uint8_t* p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    payload_putU32(p, static_cast<uint32_t>(bits));
    payload_putU32(p + 4, static_cast<uint32_t>(bits >> 32));
}

double getF64(const uint8_t* p) {
    const uint64_t bits = static_cast<uint64_t>(payload_getU32(p)) | static_cast<uint64_t>(payload_getU32(p + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

}  // namespace

uint32_t aCurve::Save(uint8_t* buffer) const {
    const uint32_t blockSize = WriteData(nullptr);
    const uint32_t size = 4 + blockSize + STATE_SIZE;
    if (buffer == nullptr) {
        return size;
    }
    payload_putU32(buffer, blockSize);
    WriteData(buffer + 4);
    uint8_t* p = buffer + 4 + blockSize;
    payload_putU32(p, static_cast<uint32_t>(m_editorFlag));
    payload_putU32(p + 4, static_cast<uint32_t>(m_reserved));
    p[8] = m_playing;
    payload_putF32(p + 9, m_x);
    payload_putF32(p + 13, m_y);
    putF64(p + 17, m_heading);
    putF64(p + 25, m_segLength);
    putF64(p + 33, m_segDistance);
    payload_putU32(p + 41, static_cast<uint32_t>(m_segment));
    payload_putU32(p + 45, static_cast<uint32_t>(m_stopSegment));
    payload_putF32(p + 49, m_stopOffset);
    return size;
}

bool aCurve::Load(const uint8_t* buffer, std::size_t size) {
    if (buffer == nullptr || size < 4) {
        log_printf("aCurve. Save data too short (%zu bytes)", size);
        return false;
    }
    const uint32_t blockSize = payload_getU32(buffer);
    const uint64_t total = 4 + static_cast<uint64_t>(blockSize) + STATE_SIZE;
    if (total > size) {
        log_printf("aCurve. Save data of %zu bytes cannot hold a trajectory of %u bytes", size, blockSize);
        return false;
    }
    aTrajectory trajectory;
    if (trajectory.ParseDataEx(buffer + 4, blockSize) == ParseResult::Failed) {
        return false;
    }
    aCurve loaded;
    loaded.aTrajectory::operator=(trajectory);
    loaded.Rebuild();
    const uint8_t* p = buffer + 4 + blockSize;
    loaded.m_editorFlag = static_cast<int32_t>(payload_getU32(p));
    loaded.m_reserved = static_cast<int32_t>(payload_getU32(p + 4));
    loaded.m_playing = p[8] != 0 ? 1 : 0;
    loaded.m_x = payload_getF32(p + 9);
    loaded.m_y = payload_getF32(p + 13);
    loaded.m_heading = getF64(p + 17);
    loaded.m_segLength = getF64(p + 25);
    loaded.m_segDistance = getF64(p + 33);
    loaded.m_segment = static_cast<int32_t>(payload_getU32(p + 41));
    loaded.m_stopSegment = static_cast<int32_t>(payload_getU32(p + 45));
    loaded.m_stopOffset = payload_getF32(p + 49);
    loaded.StopIfStateInvalid();
    if (!loaded.StateIsFinite()) {
        log_puts("aCurve. Saved path or movement holds a point no finite number gives, refused");
        return false;
    }
    *this = std::move(loaded);
    return total == size;
}

namespace {

// Beyond any angle atan2 gives (pi either way), with room for its rounding.
constexpr double kMostHeading = 4.0;

}  // namespace

bool aCurve::StateIsFinite() const {
    // The path itself: a point of no finite number would be a position of none.
    for (const Vertex& v : m_tess) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
    }
    const double values[] = {m_x, m_y, m_heading, m_segLength, m_segDistance, m_stopOffset};
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    // The heading is an angle atan2 gave (within pi either way), handed out as a float.
    if (!(std::fabs(m_heading) <= kMostHeading)) return false;
    // A movement on a segment is placed where Update places it: that point must be a float too
    // (a distance of 1e300 along the segment is finite, its point is not).
    if (m_playing != 0 && m_segment >= 0 && static_cast<std::size_t>(m_segment) < m_tess.size()) {
        const Vertex& v = m_tess[static_cast<std::size_t>(m_segment)];
        const double x = v.x + std::cos(m_heading) * m_segDistance;
        const double y = v.y + std::sin(m_heading) * m_segDistance;
        constexpr double kMost = std::numeric_limits<float>::max();
        if (!(std::fabs(x) <= kMost) || !(std::fabs(y) <= kMost)) return false;
    }
    return true;
}

void aCurve::StopIfStateInvalid() {
    const int64_t lastSegment = static_cast<int64_t>(m_tess.size()) - 2;
    if (m_tess.size() >= 2 && m_segment >= -1 && m_segment <= lastSegment) {
        return;
    }
    // A movement that reached the end stands on the last point (Update leaves it so).
    if (m_tess.size() >= 2 && m_playing == 0 && m_segment == lastSegment + 1) {
        return;
    }
    if (m_playing != 0) {
        log_printf("aCurve. Saved movement at segment %d does not fit a path of %zu points, stopped", m_segment,
                   m_tess.size());
    }
    m_playing = 0;
    m_segment = -1;
}
