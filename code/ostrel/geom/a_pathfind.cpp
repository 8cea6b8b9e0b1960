/*
 * Turns a packed map file into a grid of cell codes, finds its connected free regions, runs A*
 * over the grid and can straighten the path it finds. Load and LoadFromMemory run DecodeData
 * (run-length blocks), then ParseData (bit-packed cells), then Presearch, which blocks the border,
 * numbers the regions and marks the map ready. aPathfinder::Init sizes a padded state array and a
 * heap to one map, and RefreshFromMap copies the cell weights into that array. FindPath refuses
 * maps that are not ready or not of the Init size, searches, walks back from the goal along stored
 * directions and fills an aPathfindPath, optionally calling Straighten. After cells change,
 * Presearch and RefreshFromMap have to run again before the next search.
 */
#include "a_pathfind.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_payload.h"

namespace {

// Larger grids are refused: no room needs them, and a damaged file must not claim gigabytes.
constexpr uint64_t kMaxCells = 1u << 24;
// Bound on the state array of aPathfinder::Init, whose size is a power of two at least one above
// the larger side, times the height plus two rows.
constexpr uint64_t kMaxState = 1u << 26;

// Reads fields of `bits` bits, most significant bit first.
class BitReader {
public:
    explicit BitReader(const uint8_t* data) : m_data(data) {}
    // The position carries over between calls. For example, with 3 bits over the byte 0xB0
    // (10110000) the first read gives 5 and the next one starts at bit 3.
    uint32_t read(int bits) {
        uint32_t v = 0;
        for (int i = 0; i < bits; ++i) {
            const uint8_t byte = m_data[m_pos >> 3];
            v = v << 1 | ((byte >> (7 - (m_pos & 7))) & 1u);
            ++m_pos;
        }
        return v;
    }

private:
    const uint8_t* m_data;
    // In bits, so that a map of up to 2^24 cells at 8 bits cannot overflow it.
    uint64_t m_pos = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// aPathfindPath

void aPathfindPath::Clear() {
    // Also rewinds both read cursors, so the next GetNext calls start from the first point.
    m_points.clear();
    m_read = 0;
    m_straight.clear();
    m_straightRead = 0;
}

// Gives the plain points from the goal back to the start, in the order FindPath added them.
bool aPathfindPath::GetNextPoint(int32_t& x, int32_t& y) {
    if (m_read >= m_points.size()) {
        return false;
    }
    x = m_points[m_read].x;
    y = m_points[m_read].y;
    ++m_read;
    return true;
}

bool aPathfindPath::GetNextStraightPoint(int32_t& x, int32_t& y) {
    if (m_straightRead >= m_straight.size()) {
        return false;
    }
    x = m_straight[m_straightRead].x;
    y = m_straight[m_straightRead].y;
    ++m_straightRead;
    return true;
}

// Walks the cells from `from` to `to`, both included, and fails on a cell outside the grid, a
// blocked cell, or a running sum of codes above budget. For example, (0,0) to (4,2) gives dx 4, dy
// 2 and err 0, and visits (0,0), (1,0), (2,1), (3,1), (4,2).
bool aPathfindPath::LineFits(const Point& from, const Point& to, uint64_t budget, const aPathfindMap& map) const {
    // Bresenham with doubled deltas, stepping along the longer axis.
    const uint8_t blocked = map.GetBlockedCode();
    int x = from.x;
    int y = from.y;
    const int dx = std::abs(to.x - from.x);
    const int dy = std::abs(to.y - from.y);
    const int sx = to.x > from.x ? 1 : -1;
    const int sy = to.y > from.y ? 1 : -1;
    uint64_t sum = 0;
    auto visit = [&](int cx, int cy) {
        if (cx < 0 || cy < 0 || cx >= map.GetWidth() || cy >= map.GetHeight()) {
            return false;
        }
        const uint8_t code = map.GetCell(cy, cx);
        sum += code;
        return code != blocked && sum <= budget;
    };
    // The first cell counts as well, matching the stretch cost in Straighten, which includes both
    // ends.
    if (!visit(x, y)) {
        return false;
    }
    if (dx >= dy) {
        int err = 2 * dy - dx;
        for (int i = 0; i < dx; ++i) {
            if (err > 0) {
                y += sy;
                err -= 2 * dx;
            }
            err += 2 * dy;
            x += sx;
            if (!visit(x, y)) {
                return false;
            }
        }
    } else {
        int err = 2 * dx - dy;
        for (int i = 0; i < dy; ++i) {
            if (err > 0) {
                x += sx;
                err -= 2 * dy;
            }
            err += 2 * dx;
            y += sy;
            if (!visit(x, y)) {
                return false;
            }
        }
    }
    return true;
}

void aPathfindPath::Straighten(const aPathfindMap& map) {
    m_straight.clear();
    m_straightRead = 0;
    const std::size_t n = m_points.size();
    if (n == 0) {
        return;
    }
    // costs[i] = the summed cell codes of points 0 .. i - 1, so a stretch from a to b (a <= b, both
    // included) costs costs[b + 1] - costs[a].
    m_costs.resize(n + 1);
    m_costs[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        m_costs[i + 1] = m_costs[i] + map.GetCell(m_points[i].y, m_points[i].x);
    }
    // Tests a line from point cur to point cur - span against the cost of the plain points between
    // them, both included.
    auto fits = [&](std::size_t cur, std::size_t span) {
        const std::size_t target = cur - span;
        return LineFits(m_points[cur], m_points[target], m_costs[cur + 1] - m_costs[target], map);
    };
    // From the start (the last point) towards the goal (the first).
    std::size_t cur = n - 1;
    // m_points[n - 1] is the start, so the straightened points come out from the start to the
    // goal. With a single point the loop is skipped and only that point is kept.
    while (cur > 0) {
        m_straight.push_back(m_points[cur]);
        std::size_t best = 1;
        std::size_t failed = cur + 1;
        // Halves the span from the whole rest of the path (cur, cur/2, cur/4, ... down to 2),
        // stopping at the first line that fits. failed keeps the smallest span above it that did
        // not fit. When nothing fits, best stays 1 and the path goes on point by point.
        for (std::size_t span = cur; span >= 2; span /= 2) {
            if (fits(cur, span)) {
                best = span;
                break;
            }
            failed = span;
        }
        // Between the longest line found and the shortest that failed, look for a longer one.
        while (best > 1 && failed - best > 1) {
            const std::size_t mid = best + (failed - best) / 2;
            if (fits(cur, mid)) {
                best = mid;
            } else {
                failed = mid;
            }
        }
        // Jumps to the farthest point reached, which the next pass stores.
        cur -= best;
    }
    // The goal always ends the list.
    m_straight.push_back(m_points[0]);
}

// ---------------------------------------------------------------------------------------------------
// aPathfindMap

void aPathfindMap::Create(uint16_t width, uint16_t height, int bits) {
    // A width and height of up to 65535 each still give a product within uint32.
    if (width == 0 || height == 0 || bits < 1 || bits > 8) {
        return;
    }
    const uint32_t count = static_cast<uint32_t>(width) * height;
    if (count > kMaxCells) {
        log_printf("aPathfindMap: Create() - map %ux%u is too large", width, height);
        return;
    }
    m_width = width;
    m_height = height;
    m_count = count;
    m_bits = bits;
    // For example, 4 bits give blocked code 15, the only code a free cell cannot have.
    m_blockedCode = static_cast<uint8_t>((1u << bits) - 1);
    m_cells.assign(count, 0);
    m_groups.assign(count, GROUP_UNLABELLED);
    m_stack.resize(count);
    m_ready = false;
}

void aPathfindMap::SetCell(int row, int column, uint8_t code) {
    if (InRange(row, column)) {
        m_cells[static_cast<std::size_t>(row) * m_width + column] = code;
    }
}

// Outside the grid a cell reads as blocked and its group as GROUP_BLOCKED.
uint8_t aPathfindMap::GetCell(int row, int column) const {
    return InRange(row, column) ? m_cells[static_cast<std::size_t>(row) * m_width + column] : m_blockedCode;
}

uint8_t aPathfindMap::GetGroup(int row, int column) const {
    return InRange(row, column) ? m_groups[static_cast<std::size_t>(row) * m_width + column] : GROUP_BLOCKED;
}

void aPathfindMap::UnpackBits(const uint8_t* in, int bits, uint8_t add, uint8_t* out) {
    BitReader reader(in);
    for (int i = 0; i < 64; ++i) {
        out[i] = static_cast<uint8_t>(reader.read(bits) + add);
    }
}

// The header holds two U32 values: the packed length (header included, so at least 8, and bytes
// past it are ignored) and the expected unpacked length.
bool aPathfindMap::DecodeData(const uint8_t* packed, std::size_t size, std::vector<uint8_t>& out) {
    out.clear();
    if (packed == nullptr || size < 8) {
        log_printf("aPathfindMap: map data too short (%zu bytes)", size);
        return false;
    }
    const uint32_t packedLength = payload_getU32(packed);
    const uint32_t unpackedLength = payload_getU32(packed + 4);
    if (packedLength > size || packedLength < 8) {
        log_printf("aPathfindMap: packed length %u does not fit the file of %zu bytes", packedLength, size);
        return false;
    }
    // No control byte gives more than 64 bytes.
    out.reserve(std::min<uint64_t>(unpackedLength, 64ull * (packedLength - 8)));
    std::size_t pos = 8;
    while (pos < packedLength) {
        const uint8_t control = packed[pos++];
        const std::size_t n = (control & 0x3Fu) + 1;
        std::size_t produced = n;
        std::size_t data = 0;
        // The top two bits choose the block, and the low six bits give n - 1. Block 0 gives n
        // zeros from no data, 1 gives n copies of the next byte, 2 gives n literal bytes. 3 gives
        // 64 values of 4 + bits 4..5 bits each from 8 * bits bytes, with (low nibble) * 16 added.
        // For example, 0xD3 means 5-bit values from 40 bytes plus 48.
        switch (control >> 6) {
            case 0:
                break;
            case 1:
                data = 1;
                break;
            case 2:
                data = n;
                break;
            default:
                produced = 64;
                data = 8 * static_cast<std::size_t>(4 + ((control >> 4) & 3));
                break;
        }
        // Checked before anything is read, so a block never reads past the packed length or writes
        // beyond the unpacked length.
        if (pos + data > packedLength || out.size() + produced > unpackedLength) {
            log_printf("aPathfindMap: bad block 0x%02X at byte %zu of the packed map", control, pos - 1);
            out.clear();
            return false;
        }
        switch (control >> 6) {
            case 0:
                out.insert(out.end(), n, 0);
                break;
            case 1:
                out.insert(out.end(), n, packed[pos]);
                break;
            case 2:
                out.insert(out.end(), packed + pos, packed + pos + n);
                break;
            default: {
                uint8_t values[64];
                UnpackBits(packed + pos, 4 + ((control >> 4) & 3), static_cast<uint8_t>((control & 0x0Fu) * 16),
                           values);
                out.insert(out.end(), values, values + 64);
                break;
            }
        }
        pos += data;
    }
    // Shorter output is only logged and still returned, so ParseData's size check decides.
    if (out.size() < unpackedLength) {
        log_printf("aPathfindMap: packed map gives %zu of %u bytes", out.size(), unpackedLength);
    }
    return true;
}

// Layout: U16 width, U16 height, bits per cell, blocked code, then the cells row-major, bits each,
// most significant bit first.
bool aPathfindMap::ParseData(const uint8_t* data, std::size_t size) {
    if (data == nullptr || size < 6) {
        log_printf("aPathfindMap: map header missing (%zu bytes)", size);
        return false;
    }
    const uint16_t width = payload_getU16(data);
    const uint16_t height = payload_getU16(data + 2);
    const int bits = data[4];
    const uint8_t blocked = data[5];
    if (width == 0 || height == 0 || bits < 1 || bits > 8) {
        log_printf("aPathfindMap: bad map header (%ux%u, %d bits per cell)", width, height, bits);
        return false;
    }
    const uint64_t count = static_cast<uint64_t>(width) * height;
    const uint64_t cellBytes = (count * static_cast<uint64_t>(bits) + 7) / 8;
    // For example, 10x10 cells at 3 bits need 300 bits, rounded up to 38 bytes, plus the 6-byte
    // header: 44.
    if (count > kMaxCells || 6 + cellBytes > size) {
        log_printf("aPathfindMap: map of %ux%u cells needs %llu bytes, has %zu", width, height,
                   static_cast<unsigned long long>(6 + cellBytes), size);
        return false;
    }
    m_width = width;
    m_height = height;
    m_count = static_cast<uint32_t>(count);
    m_bits = bits;
    m_blockedCode = blocked;
    m_cells.resize(m_count);
    BitReader reader(data + 6);
    for (uint32_t i = 0; i < m_count; ++i) {
        const uint32_t v = reader.read(bits);
        // In a 1-bit map a set bit becomes the header's blocked code. Wider maps keep the raw
        // value.
        m_cells[i] = bits == 1 ? (v != 0 ? blocked : 0) : static_cast<uint8_t>(v);
    }
    m_groups.assign(m_count, GROUP_UNLABELLED);
    m_stack.resize(m_count);
    m_ready = false;
    return true;
}

// A null path, a missing file or a failed read is logged and returns false, leaving the map as it
// was.
bool aPathfindMap::Load(const char* path) {
    uint32_t size = 0;
    unsigned char* data = path != nullptr && file_exists(path) ? file_readFullAndMalloc(path, size) : nullptr;
    if (data == nullptr) {
        log_printf("aPathfindMap: Map with name \"%s\" not find", path != nullptr ? path : "");
        return false;
    }
    const bool loaded = LoadFromMemory(data, size);
    delete[] data;
    return loaded;
}

bool aPathfindMap::LoadFromMemory(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> decoded;
    if (!DecodeData(data, size, decoded)) {
        return false;
    }
    // Parsed into a temporary so that a failure leaves this map untouched.
    aPathfindMap loaded;
    if (!loaded.ParseData(decoded.data(), decoded.size())) {
        return false;
    }
    *this = std::move(loaded);
    Presearch();
    return true;
}

void aPathfindMap::Presearch() {
    if (m_count == 0) {
        log_puts("a_PathfindMap: Presearch() - map is empty");
        m_ready = false;
        return;
    }
    const int w = m_width;
    const int h = m_height;
    // Overwrites the outermost rows and columns with the blocked code, so no group and no path
    // reaches the edge.
    for (int c = 0; c < w; ++c) {
        m_cells[static_cast<std::size_t>(c)] = m_blockedCode;
        m_cells[static_cast<std::size_t>(h - 1) * w + c] = m_blockedCode;
    }
    for (int r = 0; r < h; ++r) {
        m_cells[static_cast<std::size_t>(r) * w] = m_blockedCode;
        m_cells[static_cast<std::size_t>(r) * w + (w - 1)] = m_blockedCode;
    }
    // Every free cell is set back to unlabelled, so Presearch can run again after SetCell edits.
    for (uint32_t i = 0; i < m_count; ++i) {
        m_groups[i] = m_cells[i] != m_blockedCode ? GROUP_UNLABELLED : GROUP_BLOCKED;
    }
    // Regions are numbered from 1 in the row-major order of their first cell. All regions beyond
    // GROUP_MAX share GROUP_MAX.
    int next = 1;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            if (m_groups[static_cast<std::size_t>(r) * w + c] != GROUP_UNLABELLED) {
                continue;
            }
            uint8_t group;
            if (next > GROUP_MAX) {
                log_puts("a_PathfindMap: Presearch() - group > MAX_GROUP");
                group = GROUP_MAX;
            } else {
                group = static_cast<uint8_t>(next++);
            }
            // Every cell is marked when pushed, so the stack never holds more than all cells.
            std::size_t top = 0;
            m_groups[static_cast<std::size_t>(r) * w + c] = group;
            m_stack[top++] = StackEntry{static_cast<uint16_t>(r), static_cast<uint16_t>(c)};
            while (top > 0) {
                const StackEntry e = m_stack[--top];
                // Diagonal neighbours join a group even between two blocked cells, which FindPath
                // does not pass, so a shared group does not prove that a path exists.
                for (int k = 0; k < 8; ++k) {
                    const int nr = e.row + STEPS[k][0];
                    const int nc = e.column + STEPS[k][1];
                    if (!InRange(nr, nc)) {
                        continue;
                    }
                    uint8_t& g = m_groups[static_cast<std::size_t>(nr) * w + nc];
                    if (g == GROUP_UNLABELLED) {
                        g = group;
                        m_stack[top++] = StackEntry{static_cast<uint16_t>(nr), static_cast<uint16_t>(nc)};
                    }
                }
            }
        }
    }
    m_ready = true;
}

// ---------------------------------------------------------------------------------------------------
// aPathfinder

void aPathfinder::Init(aPathfindMap* map, int directions, bool maskMode, bool straighten, uint16_t weight) {
    m_map = map;
    // The first four directions are the straight ones, so 4 allows no diagonals and anything above
    // 8 counts as 8.
    m_dirCount = std::clamp(directions, 0, 8);
    m_maskMode = maskMode;
    m_straighten = straighten;
    m_weight = weight;
    m_usable = false;
    m_heapSize = 0;
    if (map == nullptr || map->GetWidth() == 0 || map->GetHeight() == 0) {
        log_puts("aPathfinder: Init() - the map is empty, every search is refused");
        m_width = m_height = 0;
        m_state.clear();
        m_heap.clear();
        return;
    }
    m_width = map->GetWidth();
    m_height = map->GetHeight();
    m_blockedCode = map->GetBlockedCode();
    m_wall = std::min<uint8_t>(m_blockedCode, 15);
    const int larger = std::max(m_width, m_height);
    m_shift = 0;
    // Picks the smallest shift with 2^shift - 1 >= the larger side. For example, 100 gives shift 7
    // and rows of 128 codes, which leaves at least one padding column.
    while ((1 << m_shift) - 1 < larger) {
        ++m_shift;
    }
    const uint32_t n = 1u << m_shift;
    m_mask = n - 1;
    // A cell code is row << shift | column. A step left from column 0 lands in the last padding
    // column of the row above, and the row above and below the grid plus the two spare entries
    // catch the diagonal steps off the corners. All of these stay wall.
    const uint64_t stateSize = static_cast<uint64_t>(n) * (m_height + 2u) + 2;
    if (stateSize > kMaxState) {
        log_printf("aPathfinder: Init() - map %ux%u is too large", m_width, m_height);
        m_state.clear();
        m_heap.clear();
        return;
    }
    m_stateBase = n + 1;
    m_state.assign(static_cast<std::size_t>(stateSize), m_wall);
    const uint32_t count = static_cast<uint32_t>(m_width) * m_height;
    m_heap.assign(count + 2, HeapEntry{0, 0});

    uint64_t sum = 0;
    const uint8_t* cells = map->GetCells();
    for (uint32_t i = 0; i < count; ++i) {
        sum += cells[i];
    }
    // The mean cell code, blocked cells included, serves as the unit step cost, and diagonals are
    // scaled by m_weight.
    const uint32_t average = static_cast<uint32_t>(sum / count);

    // The searcher's own order: the diagonals run (-1, 1), (1, 1), (1, -1), (-1, -1), so that each
    // direction's opposite is two records on.
    static const int16_t steps[8][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    static const int32_t opposite[8] = {2, 3, 0, 1, 6, 7, 4, 5};
    for (int k = 0; k < 8; ++k) {
        Direction& d = m_dirs[k];
        d.dRow = steps[k][0];
        d.dColumn = steps[k][1];
        // Bit 4 is always set, so a reached cell's state is at least 16, above any wall value. For
        // example, k 5 gives 0xB0, and 0xB0 >> 5 is 5.
        d.code = static_cast<uint8_t>((2 * k + 1) * 16);
        d.cost = k < 4 ? average : average * m_weight;
        d.offset = d.dRow * static_cast<int32_t>(n) + d.dColumn;
        d.opposite = opposite[k];
        // The two cells a diagonal step passes between: one row over, and one column over.
        d.side[0] = d.dRow * static_cast<int32_t>(n);
        d.side[1] = d.dColumn;
    }
    m_usable = true;
    RefreshFromMap();
}

void aPathfinder::RefreshFromMap() {
    // Does nothing after the map changed size, because the state layout still follows the size
    // Init saw.
    if (!m_usable || m_map == nullptr || m_map->GetWidth() != m_width || m_map->GetHeight() != m_height) {
        return;
    }
    // Branch-free per cell so that the loop vectorises (a walk in a room refreshes on every click).
    const uint8_t blocked = m_blockedCode, wall = m_wall;
    const uint8_t mask = m_maskMode ? static_cast<uint8_t>(m_blockedCode & 15) : uint8_t{0};
    const uint8_t* cells = m_map->GetCells();
    const std::size_t width = m_width;
    for (uint32_t r = 0; r < m_height; ++r) {
        uint8_t* __restrict s = &State(r << m_shift);
        const uint8_t* __restrict row = cells + r * width;
        for (std::size_t c = 0; c < width; ++c) {
            const uint8_t cell = row[c];
            // The upper nibble keeps the direction bits. For example, with blocked code 15 in mask
            // mode a cell of code 6 weighs 6, and without mask mode it weighs 0.
            const uint8_t low = cell == blocked ? wall : static_cast<uint8_t>(cell & mask);
            s[c] = static_cast<uint8_t>((s[c] & 0xF0) | low);
        }
    }
}

// For footprints of 3 or more the square is centred on the cell (3 at (5,5) covers rows and
// columns 4..6), while a footprint of 2 has the cell at its top-left. The square must lie wholly
// inside the grid.
bool aPathfinder::SquareFree(uint32_t code, int footprint) const {
    const int row = static_cast<int>(code >> m_shift);
    const int column = static_cast<int>(code & m_mask);
    const int back = footprint >= 3 ? footprint / 2 : 0;
    const int r0 = row - back;
    const int c0 = column - back;
    if (r0 < 0 || c0 < 0 || r0 + footprint > m_height || c0 + footprint > m_width) {
        return false;
    }
    for (int r = r0; r < r0 + footprint; ++r) {
        const uint8_t* s = &m_state[(static_cast<uint32_t>(r) << m_shift) + static_cast<uint32_t>(c0) + m_stateBase];
        for (int c = 0; c < footprint; ++c) {
            if ((s[c] & 15) == m_wall) {
                return false;
            }
        }
    }
    return true;
}

// Manhattan distance to the goal in cells, not scaled by step cost.
uint32_t aPathfinder::Distance(uint32_t code) const {
    const int32_t row = static_cast<int32_t>(code >> m_shift);
    const int32_t column = static_cast<int32_t>(code & m_mask);
    return static_cast<uint32_t>(std::abs(m_x1 - column) + std::abs(m_y1 - row));
}

// Sifts up only while strictly smaller than the parent, so an entry of equal f stays below the
// older one.
void aPathfinder::Push(uint32_t code, uint32_t g) {
    const uint32_t f = Distance(code) + g;
    // Every cell is pushed once at most, so the heap sized to the cells never overflows.
    HeapEntry* heap = m_heap.data();
    std::size_t i = ++m_heapSize;
    while (i > 1 && f < heap[i / 2].f) {
        heap[i] = heap[i / 2];
        i /= 2;
    }
    heap[i] = HeapEntry{f, code};
}

aPathfinder::HeapEntry aPathfinder::Pop() {
    HeapEntry* heap = m_heap.data();
    const HeapEntry top = heap[1];
    const HeapEntry last = heap[m_heapSize];
    // The slot after the last entry holds the largest f, so a lone left child needs no test.
    heap[m_heapSize].f = UINT32_MAX;
    const std::size_t size = --m_heapSize;
    // The last entry takes the top and sinks only while a child is strictly smaller (the right one
    // when both are equal). Entries of equal f keep this order, and the order decides which of
    // several equally good paths is found, so rooms that replay a walk get the same path again.
    std::size_t i = 1;
    for (std::size_t child = 2; child <= size; child = 2 * i) {
        child += heap[child + 1].f <= heap[child].f ? 1 : 0;
        if (heap[child].f >= last.f) {
            break;
        }
        heap[i] = heap[child];
        i = child;
    }
    heap[i] = last;
    return top;
}

// Returns false, without a search, for a null path, an unusable finder, coordinates off the grid,
// a map that is not ready or not of the Init size, different groups, a blocked endpoint, equal
// endpoints, a Chebyshev distance above limit, or a footprint larger than the larger side.
bool aPathfinder::FindPath(aPathfindPath* path, int x0, int y0, int x1, int y1, int footprint, int limit) {
    if (path == nullptr || !m_usable || m_map == nullptr) {
        return false;
    }
    // Coordinates first: nothing is read at a cell outside the grid.
    if (x0 < 0 || y0 < 0 || x1 < 0 || y1 < 0 || x0 >= m_width || x1 >= m_width || y0 >= m_height ||
        y1 >= m_height) {
        return false;
    }
    if (!m_map->IsReady() || m_map->GetWidth() != m_width || m_map->GetHeight() != m_height) {
        return false;
    }
    if (m_map->GetGroup(y0, x0) != m_map->GetGroup(y1, x1)) {
        return false;
    }
    if (m_map->GetCell(y0, x0) == m_blockedCode || m_map->GetCell(y1, x1) == m_blockedCode) {
        return false;
    }
    if (x0 == x1 && y0 == y1) {
        return false;
    }
    if (std::max(std::abs(x1 - x0), std::abs(y1 - y0)) > limit) {
        return false;
    }
    if (footprint > std::max(m_width, m_height)) {
        return false;
    }

    m_path = path;
    m_x0 = x0;
    m_y0 = y0;
    m_x1 = x1;
    m_y1 = y1;
    m_footprint = footprint;
    m_startCode = static_cast<uint32_t>(x0) | static_cast<uint32_t>(y0) << m_shift;
    m_goalCode = static_cast<uint32_t>(x1) | static_cast<uint32_t>(y1) << m_shift;
    m_found = false;
    path->Clear();

    // Clears the direction bits of the last search and keeps the weights and walls.
    for (uint8_t& s : m_state) {
        s &= 0x0F;
    }
    // The start is reached before anything else: marked so that no step leads back into it.
    State(m_startCode) |= 0x10;
    m_heapSize = 0;
    {
        // The start's f is not distance + g, which is why g is taken as 0 for it below instead of
        // being derived.
        const uint32_t f = static_cast<uint32_t>(std::abs(y1 - y0) + std::abs(x1 - x0)) * m_dirs[0].cost;
        m_heapSize = 1;
        m_heap[1] = HeapEntry{f, m_startCode};
    }

    while (m_heapSize > 0) {
        const HeapEntry e = Pop();
        m_current = e.code;
        // For any other cell, g comes back as f minus its distance, as pushed.
        const uint32_t g = m_current == m_startCode ? 0 : e.f - Distance(m_current);
        if (m_current == m_goalCode) {
            m_found = true;
            break;
        }
        for (int k = 0; k < m_dirCount; ++k) {
            const Direction& d = m_dirs[k];
            const uint32_t next = m_current + static_cast<uint32_t>(d.offset);
            uint8_t& s = State(next);
            // Turns away from walls and from any cell already reached.
            if (s >= m_wall) {
                continue;  // a wall, or reached already
            }
            // A diagonal step is refused only when both cells beside it are walls; one wall is
            // allowed.
            if (k >= 4 && (State(m_current + static_cast<uint32_t>(d.side[0])) & 15) == m_wall &&
                (State(m_current + static_cast<uint32_t>(d.side[1])) & 15) == m_wall) {
                continue;  // no squeezing between two walls
            }
            if (footprint > 1 && !SquareFree(next, footprint)) {
                continue;
            }
            // The step costs the entered cell's weight times the direction cost. Without mask mode
            // this is 0, so the heap orders by distance alone.
            const uint32_t weight = s & 15u;
            // The cell is marked when pushed, so its first discovery fixes its direction and g
            // even if a cheaper route to it appears later.
            s = static_cast<uint8_t>(s | d.code);
            Push(next, g + weight * d.cost);
        }
    }
    if (!m_found) {
        return false;
    }

    // From the goal back to the start along the stored directions.
    uint32_t code = m_goalCode;
    // A path of more than limit points, or than the grid has cells, returns false.
    const uint64_t maxPoints = std::min<uint64_t>(static_cast<uint64_t>(limit), static_cast<uint64_t>(m_width) * m_height);
    for (uint64_t count = 1;; ++count) {
        if (count > maxPoints) {
            return false;
        }
        path->AddPoint(static_cast<int32_t>(code >> m_shift), static_cast<int32_t>(code & m_mask));
        if (code == m_startCode) {
            break;
        }
        // The upper three bits give the direction that entered the cell. For example, a state of
        // 48 gives 1, a step (0,1), whose opposite, 3, leads one column back.
        const int dir = State(code) >> 5;
        code += static_cast<uint32_t>(m_dirs[m_dirs[dir].opposite].offset);
    }
    if (m_straighten) {
        path->Straighten(*m_map);
    }
    return true;
}
