#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "a_trajectory.h"

// A trajectory with a tessellated copy of itself (straight segments, each interval halved until the
// curve's middle lies within half a pixel of its chord) and a point that moves along it at a given
// distance per step.
class aCurve : public aTrajectory {
public:
    struct Vertex {
        float x = 0.0f;
        float y = 0.0f;
    };

    // Update results.
    static constexpr int MOVING = 0;
    static constexpr int REACHED_END = 1;
    static constexpr int NOT_PLAYING = 2;
    static constexpr int STOP_POINT = 3;

    // Bytes of movement state after the trajectory block in the save data.
    static constexpr uint32_t STATE_SIZE = 53;

    aCurve() = default;
    ~aCurve() override = default;
    aCurve(const aCurve&) = default;
    aCurve& operator=(const aCurve&) = default;

    // Edits: the trajectory operation, then a rebuild (those returning bool rebuild on success only).
    void AddPoint(float x, float y);
    void AddIntPoint(int x, int y);
    bool InsertPoint(int index, float x, float y);
    bool DeletePoint(int index);
    bool RemoveLastPoint();
    bool SetPoint(int index, float x, float y, bool relative, bool moveHandles);
    bool SetHandlePoint(int index, float x, float y, bool relative);
    bool SmoothPoint(int index);
    void Clear();
    void SetType(int32_t type);
    void SetClosed(bool closed);
    void SetTrajectory(const aTrajectory& trajectory);
    // With all, every control point and the tessellation move and a movement in progress goes on;
    // without, pinned points stay and the curve is rebuilt (which stops the movement).
    void Move(float dx, float dy, bool all);

    bool LoadFile(const char* path);
    void Rebuild();

    void SetEditorFlag(int32_t value) { m_editorFlag = value; }
    int32_t GetEditorFlag() const { return m_editorFlag; }

    void Start();
    int Update(float distance);
    void GetPosition(float& x, float& y, float* angle) const;
    float GetLength();
    bool IsPlaying() const { return m_playing != 0; }
    // A point on the path (segment, distance into it) at which Update reports STOP_POINT once.
    void SetStopPoint(int32_t segment, float offset);

    // Room for a path of that many points of straight segments, made now, so that building such a
    // path again and again (a walker's next leg each time) allocates nothing.
    void Reserve(std::size_t points) {
        m_points.reserve(points);
        m_tess.reserve(points + 1);
        m_segmentEnds.reserve(points + 1);
    }

    const std::vector<Vertex>& GetTessellation() const { return m_tess; }
    // The control segment (0 from the first point; for a Bezier chain from anchor 3s) that the
    // tessellated edge from vertex edge to edge + 1 belongs to; -1 out of range.
    int GetSegmentOfEdge(int edge) const;
    int32_t GetSegmentIndex() const { return m_segment; }

    // With null only the size 4 + L + 53; otherwise the save layout is written into buffer.
    uint32_t Save(uint8_t* buffer) const;
    // False, with the curve unchanged, when the block does not fit into size, its trajectory
    // cannot be read, or its path or movement holds a value that is no finite number or places the
    // moving point beyond the float range (logged); otherwise loaded, and true when size is exactly
    // the block's.
    bool Load(const uint8_t* buffer, std::size_t size);

private:
    void Emit(float x, float y) { m_tess.push_back(Vertex{x, y}); }
    void EndSegment() { m_segmentEnds.push_back(static_cast<uint32_t>(m_tess.size() - 1)); }
    void BuildBezier();
    void BuildSpline();
    void StopIfStateInvalid();
    // Every point of the path, every number of the movement state and the point it stands on finite.
    bool StateIsFinite() const;

    std::vector<Vertex> m_tess;
    std::vector<uint32_t> m_segmentEnds;  // per control segment: the index of its last vertex
    float m_length = 0.0f;
    int32_t m_editorFlag = 1;
    int32_t m_reserved = 0;
    uint8_t m_playing = 0;
    float m_x = 0.0f;
    float m_y = 0.0f;
    double m_heading = 0.0;
    double m_segLength = 0.0;
    double m_segDistance = 0.0;
    int32_t m_segment = -1;
    int32_t m_stopSegment = -1;
    float m_stopOffset = 0.0f;
};
