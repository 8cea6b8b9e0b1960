/*
 * Keeps the control points of an editable trajectory and edits them according to its type. A
 * spline or polyline is a plain list of anchors. A Bezier chain keeps each anchor between its
 * handles, so adding, inserting, deleting and closing work in groups of three points to hold the
 * anchor, handle, handle order. Handles are told apart by their kind, and SetClosed adds or drops
 * the two handles of the closing segment. WriteData and ParseDataEx turn the points into the file
 * layout and back, and SaveFile and LoadFile move that layout through the file layer.
 */
#include "a_trajectory.h"

#include <cmath>
#include <cstring>

#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_payload.h"

namespace {

// Moves a point to (x, y), or by (x, y) when relative.
void placePoint(aTrajectoryPoint& p, float x, float y, bool relative) {
    if (relative) {
        p.x += x;
        p.y += y;
    } else {
        p.x = x;
        p.y = y;
    }
}

// Kind 0 makes an anchor, KIND_HANDLE a handle.
aTrajectoryPoint makePoint(float x, float y, int32_t kind) {
    aTrajectoryPoint p;
    p.x = x;
    p.y = y;
    p.kind = kind;
    return p;
}

// A Bezier chain whose count and kinds fit the anchor-handle-handle order.
bool bezierCountFits(std::size_t count, bool closed) {
    // Zero or one point counts as complete. Otherwise an open chain holds 3k+1 points, with
    // anchors at 0, 3, 6 and so on, and a closed one holds 3k, its last two being the closing
    // handles. Example: 7 points fit open and 6 fit closed.
    if (count <= 1) {
        return true;
    }
    return closed ? count % 3 == 0 : count % 3 == 1;
}

}  // namespace

const aTrajectoryPoint* aTrajectory::GetPointData(int index) const {
    return ValidIndex(index) ? &m_points[static_cast<std::size_t>(index)] : nullptr;
}

bool aTrajectory::IsHandle(int index) const {
    return ValidIndex(index) && m_points[static_cast<std::size_t>(index)].kind == KIND_HANDLE;
}

bool aTrajectory::GetPoint(int index, float& x, float& y) const {
    if (!ValidIndex(index)) {
        return false;
    }
    x = m_points[static_cast<std::size_t>(index)].x;
    y = m_points[static_cast<std::size_t>(index)].y;
    return true;
}

// The point layout depends on the type, so a change once points exist is ignored.
void aTrajectory::SetType(int32_t type) {
    if (m_points.empty()) {
        m_type = type;
    }
}

void aTrajectory::MoveBy(int index, float dx, float dy) {
    aTrajectoryPoint& p = m_points[static_cast<std::size_t>(index)];
    p.x += dx;
    p.y += dy;
}

// The anchor goes straight in for a spline or polyline, and as the first point of a Bezier chain,
// which has no handle before its first anchor. Later Bezier anchors bring two handles placed on
// the new anchor itself, so all four control points of the new segment lie on one line and it
// starts out straight.
void aTrajectory::AddPoint(float x, float y) {
    const aTrajectoryPoint anchor = makePoint(x, y, 0);
    if (m_type != TYPE_BEZIER || m_points.empty()) {
        m_points.push_back(anchor);
        return;
    }
    const aTrajectoryPoint handle = makePoint(x, y, KIND_HANDLE);
    const std::size_t count = m_points.size();
    // Example: closed [A0,H,H,A3,H,H] (6 points) becomes [A0,H,H,A3,h,h,new,H,H], and the closing
    // handles stay last.
    if (IsClosed() && count >= 3 && count % 3 == 0) {
        // The new anchor goes in front of the two handles that lead back to the first anchor.
        const aTrajectoryPoint added[3] = {handle, handle, anchor};
        m_points.insert(m_points.end() - 2, added, added + 3);
        return;
    }
    m_points.push_back(handle);
    m_points.push_back(handle);
    m_points.push_back(anchor);
    if (IsClosed() && count == 1) {
        // A closed single anchor had no closing handles yet.
        m_closed = 0;
        SetClosed(true);
    }
}

// An index equal to the count appends, for a spline or polyline.
bool aTrajectory::InsertPoint(int index, float x, float y) {
    const int count = GetPointCount();
    if (index < 0 || index > count) {
        return false;
    }
    if (m_type != TYPE_BEZIER) {
        m_points.insert(m_points.begin() + index, makePoint(x, y, 0));
        return true;
    }
    // The new anchor takes the place of the anchor at index (or of the closing segment's end, index ==
    // count), between two new handles.
    if (index < 1) {
        return false;
    }
    // Below the count the index must name an anchor. At the count, only a closed chain with its
    // closing handles can take the new anchor.
    if (index < count ? IsHandle(index) : !(IsClosed() && count >= 3)) {
        return false;
    }
    const aTrajectoryPoint added[3] = {makePoint(x, y, KIND_HANDLE), makePoint(x, y, 0), makePoint(x, y, KIND_HANDLE)};
    // Example: open [A0,H1,H2,A3] with index 3 becomes [A0,H1,h,a,h,H2,A3]. A0 keeps its leaving
    // handle, the new anchor a lands at index 3 with its own two handles, and H2 still arrives at
    // A3.
    m_points.insert(m_points.begin() + (index - 1), added, added + 3);
    return true;
}

bool aTrajectory::DeletePoint(int index) {
    if (!ValidIndex(index)) {
        return false;
    }
    const int count = GetPointCount();
    if (m_type != TYPE_BEZIER) {
        // A spline or polyline left with fewer than two points is emptied altogether: deleting
        // from two points clears both.
        if (count >= 3) {
            m_points.erase(m_points.begin() + index);
        } else {
            m_points.clear();
        }
        return true;
    }
    if (IsHandle(index)) {
        return false;
    }
    // Seven or fewer points means an open chain of at most three anchors or a closed one of at
    // most two. Deleting any anchor of such a chain clears the whole chain.
    if (count <= 7) {
        m_points.clear();
        return true;
    }
    if (index == 0 && IsClosed()) {
        // The closing segment and the first one become one segment from the last anchor to the
        // second: it keeps the handle leaving the last anchor and the one arriving at the second.
        const aTrajectoryPoint arriving = m_points[2];
        m_points.pop_back();
        m_points.erase(m_points.begin(), m_points.begin() + 3);
        m_points.push_back(arriving);
    } else if (index == 0) {
        // An open chain loses its first anchor and the two handles of the first segment.
        m_points.erase(m_points.begin(), m_points.begin() + 3);
    } else if (index == count - 1) {
        m_points.erase(m_points.end() - 3, m_points.end());
    } else {
        // A middle anchor goes with the handle arriving at it and the one leaving it. The leaving
        // handle of the anchor before and the arriving handle of the anchor after then form one
        // segment.
        m_points.erase(m_points.begin() + (index - 1), m_points.begin() + (index + 2));
    }
    return true;
}

bool aTrajectory::RemoveLastPoint() {
    if (m_points.empty() || IsClosed()) {
        return false;
    }
    // A Bezier chain of one anchor has no handles, so only that point goes. Four or more points
    // lose the last segment's two handles and its anchor.
    const std::size_t take = m_type == TYPE_BEZIER && m_points.size() >= 4 ? 3 : 1;
    m_points.resize(m_points.size() - take);
    return true;
}

bool aTrajectory::SetPoint(int index, float x, float y, bool relative, bool moveHandles) {
    if (!ValidIndex(index)) {
        return false;
    }
    aTrajectoryPoint& p = m_points[static_cast<std::size_t>(index)];
    // The offset is taken before the point moves, so the handles follow by the same amount in
    // absolute mode too.
    const float dx = relative ? x : x - p.x;
    const float dy = relative ? y : y - p.y;
    placePoint(p, x, y, relative);
    if (m_type == TYPE_BEZIER && moveHandles && !IsHandle(index)) {
        const int count = GetPointCount();
        // index - 1 may be -1 and index + 1 may equal the count; IsHandle checks the range, so no
        // neighbour is read out of bounds.
        if (IsHandle(index - 1)) {
            MoveBy(index - 1, dx, dy);
        }
        if (IsHandle(index + 1)) {
            MoveBy(index + 1, dx, dy);
        }
        // The first anchor of a closed chain also owns the last point, the handle arriving at it
        // along the closing segment.
        if (index == 0 && IsClosed() && count >= 3 && IsHandle(count - 1)) {
            MoveBy(count - 1, dx, dy);
        }
    }
    return true;
}

bool aTrajectory::SetHandlePoint(int index, float x, float y, bool relative) {
    if (m_type != TYPE_BEZIER || !IsHandle(index)) {
        return false;
    }
    aTrajectoryPoint& p = m_points[static_cast<std::size_t>(index)];
    placePoint(p, x, y, relative);
    return true;
}

bool aTrajectory::SmoothPoint(int index) {
    const int count = GetPointCount();
    // Fewer than four points hold no full segment. A handle index succeeds without any change.
    if (m_type != TYPE_BEZIER || !ValidIndex(index) || count < 4) {
        return false;
    }
    if (IsHandle(index)) {
        return true;
    }
    auto at = [this](int i) -> aTrajectoryPoint& { return m_points[static_cast<std::size_t>(i)]; };
    auto midpoint = [&](int target, int a, int b) {
        at(target).x = (at(a).x + at(b).x) * 0.5f;
        at(target).y = (at(a).y + at(b).y) * 0.5f;
    };
    if (index == 0) {
        // The first anchor's leaving handle goes halfway to the next point along: the next anchor
        // when the chain has only 4 points, otherwise that segment's arriving handle. Example:
        // anchor (0,0) and point 2 at (10,0) put handle 1 at (5,0).
        midpoint(1, 0, count == 4 ? 3 : 2);
        return true;
    }
    if (index == count - 1) {
        if (index < 2) {
            return false;
        }
        // The last anchor's arriving handle goes halfway toward the leaving handle of the anchor
        // before it, or toward the first anchor when the chain has 4 points.
        midpoint(index - 1, index, count == 4 ? 0 : index - 2);
        return true;
    }
    const int prev = index - 3;
    // Anchors sit three apart; in a closed chain the anchor after the last one is the first.
    const int next = index + 3 == count ? 0 : index + 3;
    if (prev < 0 || next >= count) {
        return false;
    }
    // Both handles lie on a line parallel to the one from the previous anchor to the next, each a
    // sixth of that distance from this anchor, which comes to (ddx/6, ddy/6). Example: previous
    // (0,0), next (60,0) and anchor (30,10) give handles (20,10) and (40,10). When both anchors
    // coincide, the handles land on the anchor.
    const float ddx = at(next).x - at(prev).x;
    const float ddy = at(next).y - at(prev).y;
    const float d = std::sqrt(ddx * ddx + ddy * ddy);
    const float a = std::atan2(ddy, ddx);
    const float vx = d / 6.0f * std::cos(a);
    const float vy = d / 6.0f * std::sin(a);
    at(index + 1).x = at(index).x + vx;
    at(index + 1).y = at(index).y + vy;
    at(index - 1).x = at(index).x - vx;
    at(index - 1).y = at(index).y - vy;
    return true;
}

void aTrajectory::SetClosed(bool closed) {
    if (m_points.empty() || closed == IsClosed()) {
        return;
    }
    if (m_type == TYPE_BEZIER) {
        const std::size_t count = m_points.size();
        // Closing needs a whole open chain of 3k+1 points with at least two anchors. Each new
        // handle mirrors a handle through its anchor: the last anchor's arriving handle and the
        // first anchor's leaving handle. Example: [A0(0,0),H(10,0),H(10,0),A3(10,0)] gets (10,0)
        // and then (-10,0).
        if (closed && count >= 4 && count % 3 == 1) {
            const aTrajectoryPoint& lastAnchor = m_points[count - 1];
            const aTrajectoryPoint& lastHandle = m_points[count - 2];
            const aTrajectoryPoint out = makePoint(2.0f * lastAnchor.x - lastHandle.x,
                                                   2.0f * lastAnchor.y - lastHandle.y, KIND_HANDLE);
            const aTrajectoryPoint in = makePoint(2.0f * m_points[0].x - m_points[1].x,
                                                  2.0f * m_points[0].y - m_points[1].y, KIND_HANDLE);
            m_points.push_back(out);
            m_points.push_back(in);
        } else if (!closed && count >= 3 && count % 3 == 0) {
            m_points.resize(count - 2);
        }
    }
    // For other counts and other types only the flag changes. The early return keeps an empty
    // trajectory from ever being closed.
    m_closed = closed ? 1 : 0;
}

void aTrajectory::Clear() {
    m_points.clear();
    m_closed = 0;
}

void aTrajectory::Move(float dx, float dy, bool forced) {
    for (aTrajectoryPoint& p : m_points) {
        if (forced || p.pinned == 0) {
            p.x += dx;
            p.y += dy;
        }
    }
}

bool aTrajectory::SetPointKind(int index, int32_t kind) {
    if (!ValidIndex(index)) {
        return false;
    }
    m_points[static_cast<std::size_t>(index)].kind = kind;
    return true;
}

bool aTrajectory::SetPinned(int index, bool pinned) {
    if (!ValidIndex(index)) {
        return false;
    }
    m_points[static_cast<std::size_t>(index)].pinned = pinned ? 1 : 0;
    return true;
}

// Five 32-bit fields (version, header size, point bytes, type, closed flag) come before the
// 16-byte point records. Example: 3 points give 20 + 48 = 68 bytes.
uint32_t aTrajectory::WriteData(uint8_t* buffer) const {
    const uint32_t pointBytes = static_cast<uint32_t>(m_points.size()) * POINT_SIZE;
    const uint32_t size = FILE_HEAD_SIZE + pointBytes;
    if (buffer == nullptr) {
        return size;
    }
    payload_putU32(buffer, FILE_VERSION);
    payload_putU32(buffer + 4, HEADER_SIZE);
    payload_putU32(buffer + 8, pointBytes);
    payload_putU32(buffer + 12, static_cast<uint32_t>(m_type));
    payload_putU32(buffer + 16, static_cast<uint32_t>(m_closed));
    uint8_t* p = buffer + FILE_HEAD_SIZE;
    for (const aTrajectoryPoint& point : m_points) {
        payload_putF32(p, point.x);
        payload_putF32(p + 4, point.y);
        payload_putU32(p + 8, static_cast<uint32_t>(point.kind));
        // The three padding bytes are written as zeros.
        p[12] = point.pinned;
        p[13] = p[14] = p[15] = 0;
        p += POINT_SIZE;
    }
    return size;
}

aTrajectory::ParseResult aTrajectory::ParseDataEx(const uint8_t* buffer, std::size_t size) {
    // The first 12 bytes hold the version, the header size and the point byte count. Anything
    // shorter fails before any member changes.
    if (buffer == nullptr || size < 12) {
        log_printf("aTrajectory. Data too short (%zu bytes)", size);
        return ParseResult::Failed;
    }
    const uint32_t version = payload_getU32(buffer);
    const uint32_t headerSize = payload_getU32(buffer + 4);
    const uint32_t pointBytes = payload_getU32(buffer + 8);
    if (version != FILE_VERSION) {
        log_puts("aTrajectory. Possibly incorrect file, try converting...");
    }
    if (headerSize != HEADER_SIZE) {
        log_puts("aTrajectory. Incorrect structure size, try converting...");
    }
    // Offsets computed from the file's own fields, wide enough that no value wraps.
    const uint64_t headerStart = 4 + 4 * static_cast<uint64_t>(version);
    // Eight header bytes must lie inside the data, whatever header size the file claims; otherwise
    // the trajectory stays as it was.
    if (headerStart + HEADER_SIZE > size) {
        log_printf("aTrajectory. Header lies outside the data (version %u, %zu bytes)", version, size);
        return ParseResult::Failed;
    }
    // The points follow the header size the file gives. Example: a 68-byte version-2 file with 48
    // point bytes has its points at 20, with 3 wanted and 3 present. Cut to 60 bytes, it has 2
    // present, so 2 points are read and the result is SizeMismatch.
    const uint64_t pointsStart = headerStart + headerSize;
    const uint64_t wanted = pointBytes / POINT_SIZE;
    const uint64_t present = pointsStart <= size ? (size - pointsStart) / POINT_SIZE : 0;
    const uint64_t count = wanted < present ? wanted : present;

    const uint8_t* head = buffer + headerStart;
    // A header shorter than 8 bytes keeps the previous type and closed flag.
    if (headerSize >= 4) {
        m_type = static_cast<int32_t>(payload_getU32(head));
    }
    if (headerSize >= 8) {
        m_closed = payload_getU32(head + 4) != 0 ? 1 : 0;
    }
    // From here the old points are replaced, even when the result will be SizeMismatch.
    m_points.clear();
    m_points.reserve(static_cast<std::size_t>(count));
    const uint8_t* p = buffer + pointsStart;
    for (uint64_t i = 0; i < count; ++i, p += POINT_SIZE) {
        aTrajectoryPoint point;
        point.x = payload_getF32(p);
        point.y = payload_getF32(p + 4);
        point.kind = static_cast<int32_t>(payload_getU32(p + 8));
        point.pinned = p[12];
        m_points.push_back(point);
    }
    // A chain whose count breaks the anchor-handle order is only logged and is kept as read.
    if (m_type == TYPE_BEZIER && !bezierCountFits(m_points.size(), IsClosed())) {
        log_printf("aTrajectory. Incomplete Bezier chain of %zu points", m_points.size());
    }
    // Only an exact size gives Ok. A longer or shorter buffer gives SizeMismatch, with the points
    // still read.
    return pointsStart + pointBytes == size ? ParseResult::Ok : ParseResult::SizeMismatch;
}

bool aTrajectory::ParseData(const uint8_t* buffer, std::size_t size) {
    return ParseDataEx(buffer, size) == ParseResult::Ok;
}

bool aTrajectory::SaveFile(const char* path) const {
    // Two passes: the first gets the size, the second writes the bytes into a buffer of exactly
    // that size.
    std::vector<uint8_t> data(WriteData(nullptr));
    WriteData(data.data());
    return file_writeFull(path, data.data(), static_cast<uint32_t>(data.size()));
}

bool aTrajectory::LoadFile(const char* path) {
    uint32_t size = 0;
    unsigned char* data = file_readFullAndMalloc(path, size);
    if (data == nullptr) {
        return false;
    }
    // The buffer is released before the result is checked; a SizeMismatch still counts as loaded.
    const ParseResult result = ParseDataEx(data, size);
    delete[] data;
    if (result == ParseResult::Failed) {
        log_printf("aTrajectory. Cannot read trajectory file: %s", path);
        return false;
    }
    return true;
}
