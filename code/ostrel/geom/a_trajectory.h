#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One control point; also the 16-byte record of the trajectory file (x, y, kind, pinned byte and
// three padding bytes, little-endian).
struct aTrajectoryPoint {
    float x = 0.0f;
    float y = 0.0f;
    int32_t kind = 0;    // 3 handle of a Bezier segment; anything else an anchor (node kinds 0, 1, 2)
    uint8_t pinned = 0;  // a pinned point stays put in an unforced Move
};

// An editable path of control points in screen pixels: a Catmull-Rom spline through its points
// (type 0), a chain of cubic Bezier segments with explicit handles (type 1: anchor, handle, handle,
// anchor, ...; a closed chain ends with two handles leading back to the first anchor) or a polyline
// (type 2), open or closed.
class aTrajectory {
public:
    static constexpr int32_t TYPE_SPLINE = 0;
    static constexpr int32_t TYPE_BEZIER = 1;
    static constexpr int32_t TYPE_POLYLINE = 2;
    static constexpr int32_t KIND_HANDLE = 3;
    static constexpr uint32_t FILE_VERSION = 2;
    static constexpr uint32_t HEADER_SIZE = 8;
    static constexpr uint32_t POINT_SIZE = 16;
    static constexpr uint32_t FILE_HEAD_SIZE = 20;

    aTrajectory() = default;
    virtual ~aTrajectory() = default;
    aTrajectory(const aTrajectory&) = default;
    aTrajectory& operator=(const aTrajectory&) = default;

    int32_t GetType() const { return m_type; }
    bool IsClosed() const { return m_closed != 0; }
    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    const std::vector<aTrajectoryPoint>& GetPoints() const { return m_points; }
    // The record of a point, or null out of range.
    const aTrajectoryPoint* GetPointData(int index) const;
    bool IsHandle(int index) const;

    bool GetPoint(int index, float& x, float& y) const;
    // Only while there are no points.
    void SetType(int32_t type);
    void AddPoint(float x, float y);
    bool InsertPoint(int index, float x, float y);
    bool DeletePoint(int index);
    // Takes the last point off an open path (for a Bezier chain the last anchor with its two
    // handles); false when there is none or the path is closed.
    bool RemoveLastPoint();
    bool SetPoint(int index, float x, float y, bool relative, bool moveHandles);
    bool SetHandlePoint(int index, float x, float y, bool relative);
    bool SmoothPoint(int index);
    void SetClosed(bool closed);
    void Clear();
    void Move(float dx, float dy, bool forced);
    // The node kind of an anchor (0, 1, 2) and the pinned flag, as the curve editor sets them.
    bool SetPointKind(int index, int32_t kind);
    bool SetPinned(int index, bool pinned);

    // With null only the size (20 + 16 per point); otherwise the file layout is written into buffer,
    // which must hold that many bytes.
    uint32_t WriteData(uint8_t* buffer) const;
    // True when the data was read and its size matches its header. A buffer too short for the fixed
    // fields leaves the trajectory unchanged and gives false.
    bool ParseData(const uint8_t* buffer, std::size_t size);

    // The trajectory file "Curves/trajectory_%u.data" and the like, through the file layer.
    bool SaveFile(const char* path) const;
    // False when the file cannot be read or holds no usable trajectory (then nothing changes); a
    // size that does not match the header alone still loads.
    bool LoadFile(const char* path);

    // Failed: nothing read (too short for its fixed fields); SizeMismatch: read, but the size differs
    // from what the header announces.
    enum class ParseResult { Failed, SizeMismatch, Ok };
    ParseResult ParseDataEx(const uint8_t* buffer, std::size_t size);

protected:
    bool ValidIndex(int index) const { return index >= 0 && index < GetPointCount(); }
    // Adds (dx, dy) to a point known to exist.
    void MoveBy(int index, float dx, float dy);

    int32_t m_type = TYPE_SPLINE;
    int32_t m_closed = 0;
    std::vector<aTrajectoryPoint> m_points;
};
