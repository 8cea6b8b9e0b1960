#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class aPathfindMap;

// The cells of a found path: the plain points run from the goal to the start, the straightened ones
// from the start to the goal. x is the column, y the row.
class aPathfindPath {
public:
    struct Point {
        int32_t x = 0;
        int32_t y = 0;
    };

    void AddPoint(int32_t row, int32_t column) { m_points.push_back(Point{column, row}); }
    void Clear();

    const std::vector<Point>& GetPoints() const { return m_points; }
    const std::vector<Point>& GetStraightPoints() const { return m_straight; }
    // Reads the straightened points in order; false at their end.
    bool GetNextStraightPoint(int32_t& x, int32_t& y);
    bool GetNextPoint(int32_t& x, int32_t& y);

    // Line-of-sight smoothing of the plain points over the map's cells: a straight line replaces a
    // stretch of the path when it crosses no blocked cell and costs no more than the stretch.
    void Straighten(const aPathfindMap& map);

private:
    bool LineFits(const Point& from, const Point& to, uint64_t budget, const aPathfindMap& map) const;

    std::vector<Point> m_points;
    std::size_t m_read = 0;
    std::vector<Point> m_straight;
    std::size_t m_straightRead = 0;
    std::vector<uint64_t> m_costs;  // kept between searches for its capacity
};

// A grid of cell codes and its connected free regions. Each map keeps its own bits per cell and its
// own blocked code (the code of a wall).
class aPathfindMap {
public:
    static constexpr uint8_t GROUP_BLOCKED = 0;
    static constexpr uint8_t GROUP_MAX = 253;
    static constexpr uint8_t GROUP_UNLABELLED = 255;

    // Neighbour steps as (row delta, column delta): four straight ones, then the four diagonals.
    static constexpr int16_t STEPS[9][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 1},
                                            {1, 1},  {-1, -1}, {1, -1}, {0, 0}};

    aPathfindMap() = default;

    // Nothing for an empty size or bits outside 1..8; else all cells free (code 0), blocked code
    // 2^bits - 1, not ready until Presearch.
    void Create(uint16_t width, uint16_t height, int bits);
    void SetCell(int row, int column, uint8_t code);
    uint8_t GetCell(int row, int column) const;
    uint8_t GetGroup(int row, int column) const;

    // Reads a packed map file through the file layer; false (logged) with the map as it was when the
    // file is missing or malformed. Runs Presearch.
    bool Load(const char* path);
    // The same over a whole file already in memory.
    bool LoadFromMemory(const uint8_t* data, std::size_t size);

    // Run-length decoding of a packed map; false (logged) for a malformed file.
    static bool DecodeData(const uint8_t* packed, std::size_t size, std::vector<uint8_t>& out);
    // 64 values of `bits` bits each, most significant bit first, from 8 * bits bytes, plus `add`.
    static void UnpackBits(const uint8_t* in, int bits, uint8_t add, uint8_t* out);
    // Reads decoded data (size, bits, blocked code, packed cells); false (logged) for bad data.
    bool ParseData(const uint8_t* data, std::size_t size);

    // Blocks the border and numbers the connected free regions; afterwards the map is ready.
    void Presearch();

    uint16_t GetWidth() const { return m_width; }
    uint16_t GetHeight() const { return m_height; }
    int GetBits() const { return m_bits; }
    uint8_t GetBlockedCode() const { return m_blockedCode; }
    bool IsReady() const { return m_ready; }
    // Row-major cell codes, width per row.
    const uint8_t* GetCells() const { return m_cells.data(); }

private:
    bool InRange(int row, int column) const { return row >= 0 && column >= 0 && row < m_height && column < m_width; }

    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint32_t m_count = 0;
    std::vector<uint8_t> m_cells;
    std::vector<uint8_t> m_groups;
    struct StackEntry {
        uint16_t row;
        uint16_t column;
    };
    std::vector<StackEntry> m_stack;
    bool m_ready = false;
    int m_bits = 0;
    uint8_t m_blockedCode = 0;
};

// A* on a path map in 4 or 8 directions. Init allocates everything a search needs; a search
// allocates nothing.
class aPathfinder {
public:
    aPathfinder() = default;

    // maskMode: a cell's step weight is its code masked by the blocked code, else every free cell
    // weighs 0 and the search follows the distance alone. weight scales the diagonal step cost.
    void Init(aPathfindMap* map, int directions, bool maskMode, bool straighten, uint16_t weight);
    // Copies the map's cells into the search state again (after the room changed cells).
    void RefreshFromMap();
    // Columns are x, rows y. footprint > 1 asks for a free square of that side around every cell.
    bool FindPath(aPathfindPath* path, int x0, int y0, int x1, int y1, int footprint, int limit);

    int GetShift() const { return m_shift; }

private:
    struct Direction {
        uint8_t code = 0;        // (2k + 1) * 16: the upper three bits give k
        uint32_t cost = 0;       // step cost
        int32_t offset = 0;      // added to a cell code
        int32_t opposite = 0;
        int32_t side[2] = {0, 0};  // diagonal steps: the two cells passed, relative to the current cell
        int16_t dRow = 0;
        int16_t dColumn = 0;
    };
    // g is not stored: it is f less the distance of the cell from the goal.
    struct HeapEntry {
        uint32_t f;
        uint32_t code;
    };

    uint8_t& State(uint32_t code) { return m_state[code + m_stateBase]; }
    bool SquareFree(uint32_t code, int footprint) const;
    void Push(uint32_t code, uint32_t g);
    HeapEntry Pop();
    uint32_t Distance(uint32_t code) const;

    Direction m_dirs[8];
    uint16_t m_weight = 1;
    bool m_straighten = false;
    bool m_maskMode = false;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    int m_shift = 0;
    uint32_t m_mask = 0;
    // One byte per cell code, with a frame of wall cells around the grid: columns width .. 2^shift - 1
    // of every row, one row above and one below. Low nibble: weight or wall; upper nibble: the
    // direction by which the search reached the cell.
    std::vector<uint8_t> m_state;
    uint32_t m_stateBase = 0;
    std::vector<HeapEntry> m_heap;  // 1-based, one entry per cell at most
    std::size_t m_heapSize = 0;
    aPathfindMap* m_map = nullptr;
    aPathfindPath* m_path = nullptr;
    int32_t m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
    int m_dirCount = 8;
    int m_footprint = 1;
    uint32_t m_startCode = 0, m_goalCode = 0, m_current = 0;
    bool m_found = false;
    uint8_t m_blockedCode = 0;
    uint8_t m_wall = 0;  // the low-nibble value of a wall: the blocked code, at most 15
    bool m_usable = false;
};
