/*
 * Tests for loading packed pathfinding maps into aPathfindMap and for aPathfinder searches over
 * them. The helpers build a packed file from two little-endian header words and a body of control
 * bytes, build decoded map data, or wrap data in literal blocks; the OpenMap fixture builds maps
 * cell by cell instead. Every search follows the same order: set the cells, call Presearch, Init
 * or RefreshFromMap the finder, then FindPath. Two searches written out in the tests, a
 * heap-ordered best-first search and a breadth-first search, check the exact route chosen and
 * whether a goal can be reached on generated grids. log_setCapture collects log output so the
 * tests can check which failures are reported.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "util/a_log.h"
#include "geom/a_pathfind.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the least significant byte first; for example 0x11 becomes 11 00 00 00.
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// A packed file: the header, then the given control bytes and data.
Bytes packedFile(uint32_t unpacked, const Bytes& body, int64_t packedLength = -1) {
    Bytes b;
    // By default the packed length counts the 8 header bytes plus the body, so it equals the file
    // size; an explicit packedLength writes any value, which lets a test build a header that
    // disagrees with the file.
    put32(b, packedLength < 0 ? static_cast<uint32_t>(8 + body.size()) : static_cast<uint32_t>(packedLength));
    put32(b, unpacked);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Decoded map data: size, bits, blocked code and the cells packed most significant bit first.
Bytes mapData(uint16_t w, uint16_t h, int bits, uint8_t blocked, const std::vector<uint8_t>& cells) {
    // Six header bytes: width and height as little-endian 16-bit values, then the bit count and
    // the blocked code.
    Bytes b = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
               static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(bits), blocked};
    uint32_t acc = 0;
    int n = 0;
    for (uint8_t c : cells) {
        // Only the low `bits` bits of each cell are taken, highest first; higher bits of the cell
        // value are dropped.
        for (int i = bits - 1; i >= 0; --i) {
            acc = acc << 1 | ((c >> i) & 1u);
            if (++n == 8) {
                b.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                n = 0;
            }
        }
    }
    // The last partial byte is filled with zero bits at its low end; for example, nine 1-bit cells
    // give one full byte and a second byte holding one bit shifted left by 7.
    if (n > 0) {
        b.push_back(static_cast<uint8_t>(acc << (8 - n)));
    }
    return b;
}

// Packs data as literal blocks.
Bytes packLiterally(const Bytes& data) {
    Bytes body;
    // The low six bits of a control byte hold the count minus one, so a block holds at most 64
    // bytes; 100 bytes become 0xBF with 64 bytes, then 0xA3 with 36 bytes.
    for (std::size_t i = 0; i < data.size(); i += 64) {
        const std::size_t n = std::min<std::size_t>(64, data.size() - i);
        body.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
        body.insert(body.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    return packedFile(static_cast<uint32_t>(data.size()), body);
}

TEST(PathfindMap, ControlBytes) {
    Bytes sixBit;  // 64 values 0..63 at 6 bits: 48 bytes
    {
        // Each value is shifted in as 6 bits, and a byte is sent out whenever 8 or more bits are
        // pending; 64 × 6 = 384 bits fill exactly 48 bytes, so no bits are left over.
        uint64_t acc = 0;
        int n = 0;
        for (int v = 0; v < 64; ++v) {
            acc = acc << 6 | static_cast<uint64_t>(v);
            n += 6;
            while (n >= 8) {
                sixBit.push_back(static_cast<uint8_t>(acc >> (n - 8)));
                n -= 8;
            }
        }
    }
    Bytes sixBitExpected;
    for (int v = 0; v < 64; ++v) {
        sixBitExpected.push_back(static_cast<uint8_t>(v + 0x30));
    }
    // Each 0x1F byte holds the nibbles 1 and then 15, so 32 bytes give the 64 expected values.
    Bytes fourBit(32, 0x1F);  // values 1, 15, 1, 15 ... plus 0xF0 (bytes wrap)
    Bytes fourBitExpected;
    for (int v = 0; v < 64; ++v) {
        fourBitExpected.push_back(static_cast<uint8_t>((v % 2 == 0 ? 1 : 15) + 0xF0));
    }
    struct Case {
        const char* name;
        Bytes body;
        Bytes expected;
    };
    Bytes e3 = {0xE3};
    e3.insert(e3.end(), sixBit.begin(), sixBit.end());
    Bytes cf = {0xCF};
    cf.insert(cf.end(), fourBit.begin(), fourBit.end());
    // The low bits give the count minus one: 0x05 gives 6 zeros, 0x42 gives 3 copies of the next
    // byte, 0x83 gives 4 literal bytes. In the last case, 0x00 gives one zero, 0x41 gives two
    // copies of 9, and 0x80 gives the single literal 5, so the output is 0, 9, 9, 5.
    const Case cases[] = {
        {"0x05: six zeros", {0x05}, Bytes(6, 0)},
        {"0x42: three copies", {0x42, 0x7E}, Bytes(3, 0x7E)},
        {"0x83: four literals", {0x83, 1, 2, 3, 4}, {1, 2, 3, 4}},
        {"0xE3: 6-bit values + 0x30", e3, sixBitExpected},
        {"0xCF: 4-bit values + 0xF0", cf, fourBitExpected},
        {"a sequence", {0x00, 0x41, 9, 0x80, 5}, {0, 9, 9, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The header's unpacked length is set to the expected size, so each decode must produce
        // exactly that many bytes.
        const Bytes file = packedFile(static_cast<uint32_t>(c.expected.size()), c.body);
        Bytes out;
        ASSERT_TRUE(aPathfindMap::DecodeData(file.data(), file.size(), out));
        EXPECT_EQ(out, c.expected);
    }
}

TEST(PathfindMap, SmallMapFileAndSearch) {
    // A whole packed file, header included, whose decoded map the assertions below describe: 4 by
    // 4 cells with blocked code 15.
    const Bytes file = {0x11, 0, 0, 0, 0x08, 0, 0, 0, 0x87, 0x04, 0x00, 0x04, 0x00, 0x01, 0x0F, 0x00, 0x00};
    aPathfindMap map;
    ASSERT_TRUE(map.LoadFromMemory(file.data(), file.size()));
    EXPECT_EQ(map.GetWidth(), 4);
    EXPECT_EQ(map.GetHeight(), 4);
    EXPECT_EQ(map.GetBlockedCode(), 15);
    EXPECT_TRUE(map.IsReady());
    // The 2 by 2 free interior forms group 1, and the blocked border is group 0.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const bool inside = r >= 1 && r <= 2 && c >= 1 && c <= 2;
            EXPECT_EQ(map.GetCell(r, c), inside ? 0 : 15) << r << "," << c;
            EXPECT_EQ(map.GetGroup(r, c), inside ? 1 : 0);
        }
    }
    aPathfinder finder;
    // Init comes after the map is loaded; LoadFromMemory leaves the map ready, as IsReady shows
    // above.
    finder.Init(&map, 8, true, true, 1);
    aPathfindPath path;
    // Coordinates are given as x then y; (1,1) to (2,2) is one diagonal step, so the path has two
    // points.
    ASSERT_TRUE(finder.FindPath(&path, 1, 1, 2, 2, 1, 8000));
    ASSERT_EQ(path.GetPoints().size(), 2u);
    // GetPoints lists the goal first, while the straightened points begin at the start.
    EXPECT_EQ(path.GetPoints()[0].x, 2);  // goal first
    EXPECT_EQ(path.GetStraightPoints().front().x, 1);
    // Column 3 is on the border, which reads as the blocked code, so no path ends there.
    EXPECT_FALSE(finder.FindPath(&path, 1, 1, 3, 2, 1, 8000));  // the border
}

TEST(PathfindMap, OneBitMapsUseTheBlockedCode) {
    // The cells are given row by row; a 1 bit reads back as the blocked code 9 and a 0 bit reads
    // back as 0.
    const Bytes data = mapData(3, 3, 1, 9, {1, 0, 1, 0, 0, 0, 1, 1, 0});
    aPathfindMap map;
    ASSERT_TRUE(map.ParseData(data.data(), data.size()));
    EXPECT_EQ(map.GetCell(0, 0), 9);
    EXPECT_EQ(map.GetCell(0, 1), 0);
    EXPECT_EQ(map.GetCell(2, 1), 9);
    EXPECT_EQ(map.GetBits(), 1);
}

// A malformed file is refused as a whole and the map stays as it was.
TEST(PathfindMap, MalformedMapsAreRefused) {
    // 12 cells at 4 bits take 48 bits, which is 6 bytes after the 6-byte header: 12 bytes in all,
    // small enough for one literal block.
    const Bytes good = mapData(4, 3, 4, 15, std::vector<uint8_t>(12, 2));  // 6 + 6 bytes
    // Builds a single literal block from the first `take` bytes, so take must be between 1 and 64.
    auto literal = [](const Bytes& data, std::size_t take) {
        Bytes body = {static_cast<uint8_t>(0x80 | (take - 1))};
        body.insert(body.end(), data.begin(), data.begin() + static_cast<long>(take));
        return body;
    };
    struct Case {
        const char* name;
        Bytes file;
    };
    // Worked counts: 0x0F asks for 16 zeros where 12 bytes are declared, 0x47 asks for 8 copies
    // where 3 bytes are declared, 0x8F asks for 16 literals where only 3 bytes follow, 11 bytes
    // are one short of the 12 the cells need, and 100 × 100 eight-bit cells need 10000 bytes where
    // 3 are given.
    const Case cases[] = {
        {"shorter than its header", {0x11, 0, 0, 0, 8}},
        {"packed length past the file", packedFile(12, literal(good, 12), 200)},
        {"packed length below the header", packedFile(12, literal(good, 12), 4)},
        {"literal block past the file's end", packedFile(16, {0x8F, 1, 2, 3})},
        {"run past the unpacked length", packedFile(12, {0x0F, 0x10})},
        {"copies past the unpacked length", packedFile(3, {0x47, 1})},
        {"copy byte missing", packedFile(3, {0x42})},
        {"packed block past the unpacked length", packedFile(20, Bytes(1 + 32, 0xC0))},
        {"packed block past the file", packedFile(64, Bytes(1 + 20, 0xC0))},
        {"unpacked length too small for the cells", packedFile(11, literal(good, 11))},
        {"width 0", packLiterally(mapData(0, 3, 4, 15, {}))},
        {"height 0", packLiterally(mapData(4, 0, 4, 15, {}))},
        {"0 bits", packLiterally(mapData(4, 3, 0, 15, {}))},
        {"9 bits", packLiterally(mapData(4, 3, 9, 15, {}))},
        {"cells missing", packLiterally(mapData(100, 100, 8, 255, {1, 2, 3}))},
    };
    // The state every refused load must leave untouched: a presearched 5 by 5 map at 2 bits, whose
    // blocked code the checks below expect to be 3, with cell (2,2) set to 1.
    aPathfindMap map;
    map.Create(5, 5, 2);
    map.SetCell(2, 2, 1);
    map.Presearch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        log_setCapture(&log);
        EXPECT_FALSE(map.LoadFromMemory(c.file.data(), c.file.size()));
        log_setCapture(nullptr);
        EXPECT_FALSE(log.empty());
        EXPECT_EQ(map.GetWidth(), 5);
        EXPECT_EQ(map.GetBits(), 2);
        EXPECT_EQ(map.GetBlockedCode(), 3);
        EXPECT_EQ(map.GetCell(2, 2), 1);
        EXPECT_TRUE(map.IsReady());
    }
    // After all the refusals, the same map still accepts a good file and takes its size and cells.
    const Bytes file = packLiterally(good);
    ASSERT_TRUE(map.LoadFromMemory(file.data(), file.size()));
    EXPECT_EQ(map.GetWidth(), 4);
    EXPECT_EQ(map.GetCell(1, 1), 2);
}

TEST(PathfindMap, NeverSizedMapRefusesEverything) {
    std::string log;
    log_setCapture(&log);
    aPathfindMap map;
    // Presearch on a map that was never created only logs; the map stays not ready.
    map.Presearch();
    EXPECT_FALSE(map.IsReady());
    aPathfinder finder;
    finder.Init(&map, 8, true, true, 1);
    aPathfindPath path;
    // Even a start that equals its goal is refused here, along with an ordinary search.
    EXPECT_FALSE(finder.FindPath(&path, 0, 0, 0, 0, 1, 8000));
    EXPECT_FALSE(finder.FindPath(&path, 1, 1, 2, 2, 1, 8000));
    finder.RefreshFromMap();
    log_setCapture(nullptr);
    EXPECT_NE(log.find("Presearch"), std::string::npos);

    // A zero width and a 9-bit depth are both refused, so the map keeps width 0.
    map.Create(0, 4, 4);  // ignored
    map.Create(4, 4, 9);
    EXPECT_EQ(map.GetWidth(), 0);
}

class OpenMap : public ::testing::Test {
protected:
    // Every cell, the border included, is set to `free`; the checks in EachMapKeepsItsOwnWallCode
    // show that border cells still read as the blocked code after Presearch.
    void make(uint16_t w, uint16_t h, int bits = 4, uint8_t free = 1) {
        map.Create(w, h, bits);
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                map.SetCell(r, c, free);
            }
        }
    }
    void wall(int r, int c) { map.SetCell(r, c, map.GetBlockedCode()); }
    // Presearch has to run after every change to the cells and before the finder is initialised,
    // so the tests call ready() again after adding walls; the search weight is 1.
    void ready(int dirs = 8, bool mask = true, bool straighten = false) {
        map.Presearch();
        finder.Init(&map, dirs, mask, straighten, 1);
    }
    aPathfindMap map;
    aPathfinder finder;
    aPathfindPath path;
};

TEST_F(OpenMap, RefusalsOutsideTheGridReadNothing) {
    make(6, 5);
    ready();
    struct Case {
        int x0, y0, x1, y1;
    };
    // In each case exactly one coordinate lies outside the 6 by 5 grid, that is, outside x 0..5 or
    // y 0..4.
    const Case cases[] = {
        {-1, 2, 2, 2}, {2, -1, 2, 2}, {2, 2, -7, 2}, {2, 2, 2, -1},       {6, 2, 2, 2},
        {2, 5, 2, 2},  {2, 2, 6, 2},  {2, 2, 2, 5},  {1000000, 2, 2, 2}, {2, 2, 2, -1000000},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(finder.FindPath(&path, c.x0, c.y0, c.x1, c.y1, 1, 8000));
    }
    EXPECT_FALSE(finder.FindPath(&path, 2, 2, 2, 2, 1, 8000));   // start is goal
    // From (1,1) to (4,3), dx is 3 and dy is 2, so eight directions need three steps and four
    // points; the last argument limits the number of points, so a limit of 2 or 3 fails and a
    // limit of 4 succeeds.
    EXPECT_FALSE(finder.FindPath(&path, 1, 1, 4, 3, 1, 2));      // farther than the limit
    EXPECT_FALSE(finder.FindPath(&path, 1, 1, 4, 3, 1, 3));      // a path of 4 points
    EXPECT_TRUE(finder.FindPath(&path, 1, 1, 4, 3, 1, 4));
    EXPECT_FALSE(finder.FindPath(nullptr, 1, 1, 4, 3, 1, 4));
}

TEST_F(OpenMap, DiagonalBetweenTwoWallsIsRefused) {
    make(6, 6);
    // Two regions touching only at a corner: (2,2) and (3,3) free, (2,3) and (3,2) walls.
    for (int r = 1; r < 5; ++r) {
        for (int c = 1; c < 5; ++c) {
            // Within rows and columns 1..4, a wall goes wherever exactly one of r <= 2 and c <= 2
            // holds, which leaves two free squares touching only at the corner between (2,2) and
            // (3,3).
            if ((r <= 2) != (c <= 2)) {
                wall(r, c);
            }
        }
    }
    ready();
    // The groups treat the two squares as joined through the diagonal, but the search refuses a
    // diagonal step when both side cells are walls.
    EXPECT_EQ(map.GetGroup(2, 2), map.GetGroup(3, 3));  // regions join diagonally
    EXPECT_FALSE(finder.FindPath(&path, 2, 2, 3, 3, 1, 8000));
    // Cell (row 2, column 3) is one side of the diagonal; once it is free, the direct step is
    // allowed.
    map.SetCell(2, 3, 1);  // one side open: the diagonal is allowed
    map.Presearch();
    finder.RefreshFromMap();
    ASSERT_TRUE(finder.FindPath(&path, 2, 2, 3, 3, 1, 8000));
    EXPECT_EQ(path.GetPoints().size(), 2u);
}

// 8-bit maps block with 255: walls and border hold though a state byte keeps only four bits.
TEST_F(OpenMap, EightBitWallsHold) {
    // The wall fills column 5 from row 1 to row 6, so a path from x 2 to x 9 has to go round
    // through row 7.
    make(12, 9, 8, 1);
    for (int r = 1; r < 7; ++r) {
        wall(r, 5);
    }
    for (bool mask : {true, false}) {
        SCOPED_TRACE(mask);
        ready(8, mask);
        EXPECT_EQ(map.GetBlockedCode(), 255);
        ASSERT_TRUE(finder.FindPath(&path, 2, 2, 9, 2, 1, 8000));
        // Every point must stay inside the border and off the wall, with and without the mask.
        for (const aPathfindPath::Point& p : path.GetPoints()) {
            ASSERT_GE(p.x, 1);
            ASSERT_LE(p.x, 10);
            ASSERT_GE(p.y, 1);
            ASSERT_LE(p.y, 7);
            ASSERT_NE(map.GetCell(p.y, p.x), 255) << p.x << "," << p.y;
        }
    }
}

TEST_F(OpenMap, EachMapKeepsItsOwnWallCode) {
    make(8, 8, 8, 1);
    // A second map at 4 bits carries the same wall in column 4, rows 1 to 5; each map must keep
    // its own blocked code, 255 for the 8-bit map and 15 for this one.
    aPathfindMap small;
    small.Create(8, 8, 4);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            small.SetCell(r, c, 1);
        }
    }
    for (int r = 1; r < 6; ++r) {
        small.SetCell(r, 4, 15);
        wall(r, 4);
    }
    ready();
    small.Presearch();
    EXPECT_EQ(small.GetBlockedCode(), 15);
    EXPECT_EQ(map.GetBlockedCode(), 255);
    // make set cell (0,0) free, yet it reads as each map's own blocked code after Presearch.
    EXPECT_EQ(small.GetCell(0, 0), 15);
    EXPECT_EQ(map.GetCell(0, 0), 255);
    aPathfinder other;
    other.Init(&small, 8, true, false, 1);
    // Both finders write into the same path object, and each search replaces the points of the
    // previous one.
    for (aPathfinder* f : {&finder, &other}) {
        ASSERT_TRUE(f->FindPath(&path, 2, 2, 6, 2, 1, 8000));
        for (const aPathfindPath::Point& p : path.GetPoints()) {
            EXPECT_FALSE(p.x == 4 && p.y < 6) << p.y;
        }
    }
}

TEST_F(OpenMap, RegionsBeyondTheLastNumberShareIt) {
    // Free cells at odd rows and columns, walls between: 16 x 16 = 256 single-cell regions.
    make(33, 33, 4, 15);
    for (int r = 1; r < 33; r += 2) {
        for (int c = 1; c < 33; c += 2) {
            map.SetCell(r, c, 1);
        }
    }
    std::string log;
    log_setCapture(&log);
    map.Presearch();
    log_setCapture(nullptr);
    // Regions are numbered row by row from 1: cell (31,23) lies in region row 15, region column
    // 11, so its number is 15 × 16 + 11 + 1 = 252. 253 is the last number, and every region after
    // that shares it.
    EXPECT_EQ(map.GetGroup(1, 1), 1);
    EXPECT_EQ(map.GetGroup(31, 23), 252);
    EXPECT_EQ(map.GetGroup(31, 25), 253);
    EXPECT_EQ(map.GetGroup(31, 27), 253);
    EXPECT_EQ(map.GetGroup(31, 31), 253);
    std::size_t count = 0;
    const std::string message = "a_PathfindMap: Presearch() - group > MAX_GROUP";
    for (std::size_t at = log.find(message); at != std::string::npos; at = log.find(message, at + 1)) {
        ++count;
    }
    // The three regions past number 253, at columns 27, 29 and 31 of the last row, each log the
    // message once.
    EXPECT_EQ(count, 3u);
}

TEST_F(OpenMap, FootprintNeedsRoom) {
    make(20, 12);
    // A corridor two cells high (rows 5 and 6) through a wall block.
    for (int r = 1; r < 11; ++r) {
        for (int c = 7; c < 13; ++c) {
            if (r != 5 && r != 6) {
                wall(r, c);
            }
        }
    }
    ready();
    // The fifth argument is the size of the moving footprint: sizes 1 and 2 fit the corridor,
    // which is two rows high, but size 3 does not.
    EXPECT_TRUE(finder.FindPath(&path, 3, 5, 16, 5, 1, 8000));
    EXPECT_TRUE(finder.FindPath(&path, 3, 5, 16, 5, 2, 8000));
    EXPECT_FALSE(finder.FindPath(&path, 3, 5, 16, 5, 3, 8000));
    // Walling one corridor cell at row 6, column 10 leaves a gap one cell high, which only size 1
    // gets through.
    wall(6, 10);
    ready();
    EXPECT_FALSE(finder.FindPath(&path, 3, 5, 16, 5, 2, 8000));
    EXPECT_TRUE(finder.FindPath(&path, 3, 5, 16, 5, 1, 8000));
}

TEST_F(OpenMap, StraightenCorridorAndCorner) {
    make(14, 14);
    // Everything walled but a corridor along row 2 and down column 10.
    for (int r = 1; r < 13; ++r) {
        for (int c = 1; c < 13; ++c) {
            // The only free cells are row 2 up to column 10 and column 10 from row 2 down to the
            // border.
            if (!(r == 2 && c <= 10) && !(c == 10 && r >= 2)) {
                wall(r, c);
            }
        }
    }
    for (int dirs : {4, 8}) {
        SCOPED_TRACE(dirs);
        ready(dirs, true, true);
        // A path straight along the row straightens to just its start and its goal.
        ASSERT_TRUE(finder.FindPath(&path, 1, 2, 9, 2, 1, 8000));
        ASSERT_EQ(path.GetStraightPoints().size(), 2u);
        EXPECT_EQ(path.GetStraightPoints()[0].x, 1);
        EXPECT_EQ(path.GetStraightPoints()[1].x, 9);

        ASSERT_TRUE(finder.FindPath(&path, 1, 2, 10, 12, 1, 8000));
        const auto& s = path.GetStraightPoints();
        // With four directions the straight points are the start, the corner (10,2) and the goal.
        ASSERT_EQ(s.size(), dirs == 4 ? 3u : 4u);  // eight directions cut the corner by one cell
        EXPECT_EQ(s.front().x, 1);
        EXPECT_EQ(s.front().y, 2);
        EXPECT_EQ(s.back().x, 10);
        EXPECT_EQ(s.back().y, 12);
        if (dirs == 4) {
            EXPECT_EQ(s[1].x, 10);
            EXPECT_EQ(s[1].y, 2);
        }
        int32_t x, y;
        // The first straight point handed out is the start.
        ASSERT_TRUE(path.GetNextStraightPoint(x, y));
        EXPECT_EQ(x, 1);
    }
}

// The search written out from its rules, as a reference for the order in which it meets cells of equal
// cost: a 1-based binary heap on f = Manhattan distance + g, a push rises while strictly smaller than
// its parent, a pop moves the last entry to the top and sinks it while a child is strictly smaller
// (the right child when both are equal); directions in the order N, E, S, W, NE, SE, SW, NW; a cell
// is taken by the first step that reaches it. Returns the plain path, goal first, or nothing.
std::vector<aPathfindPath::Point> referencePath(const aPathfindMap& map, int dirs, bool mask, uint16_t weight, int x0,
                                                int y0, int x1, int y1) {
    // Step deltas as (row, column); a step's index k is also what the state byte records.
    static const int steps[8][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const int w = map.GetWidth();
    const int h = map.GetHeight();
    const uint8_t blocked = map.GetBlockedCode();
    // Walls keep the blocked code, and other cells keep a cost nibble. With the mask off, every
    // cost is 0, so g stays 0 and f is the Manhattan distance alone.
    std::vector<uint8_t> state(static_cast<std::size_t>(w * h));
    uint64_t sum = 0;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const uint8_t cell = map.GetCell(r, c);
            sum += cell;
            state[static_cast<std::size_t>(r * w + c)] =
                cell == blocked ? blocked : (mask ? static_cast<uint8_t>(cell & blocked & 15) : 0);
        }
    }
    // The average of all cells, walls and border included, rounded down by integer division. An
    // orthogonal step costs average and a diagonal costs average × weight, each multiplied by the
    // cost nibble of the cell being entered.
    const uint32_t average = static_cast<uint32_t>(sum / static_cast<uint64_t>(w * h));
    auto at = [&](int r, int c) -> uint8_t& { return state[static_cast<std::size_t>(r * w + c)]; };
    struct Entry {
        uint32_t f, g;
        int r, c;
    };
    // Slot 0 is left unused so that the parent of slot i is i / 2.
    std::vector<Entry> heap(1);
    auto push = [&](int r, int c, uint32_t g) {
        const Entry e{static_cast<uint32_t>(std::abs(x1 - c) + std::abs(y1 - r)) + g, g, r, c};
        heap.push_back(e);
        std::size_t i = heap.size() - 1;
        // The comparison is strict, so an entry whose f equals its parent's stays below the entry
        // pushed earlier.
        while (i > 1 && e.f < heap[i / 2].f) {
            heap[i] = heap[i / 2];
            i /= 2;
        }
        heap[i] = e;
    };
    auto pop = [&] {
        const Entry top = heap[1];
        const Entry last = heap.back();
        heap.pop_back();
        const std::size_t n = heap.size() - 1;
        // The popped entry was the only one left, so there is nothing to sink.
        if (n == 0) {
            return top;
        }
        std::size_t i = 1;
        for (;;) {
            std::size_t child = 2 * i;
            if (child > n) {
                break;
            }
            // Using <= means the right child wins when both children have the same f.
            if (child + 1 <= n && heap[child + 1].f <= heap[child].f) {
                ++child;
            }
            if (!(heap[child].f < last.f)) {
                break;
            }
            heap[i] = heap[child];
            i = child;
        }
        heap[i] = last;
        return top;
    };
    // Marking the start stops any later step from reaching it again; its direction bits stay 0,
    // but the walk back stops at the start before reading them.
    at(y0, x0) |= 0x10;  // reached, by no step
    heap.push_back(Entry{0, 0, y0, x0});
    bool found = false;
    while (heap.size() > 1) {
        const Entry e = pop();
        // The goal is tested when it is popped, not when it is pushed.
        if (e.r == y1 && e.c == x1) {
            found = true;
            break;
        }
        for (int k = 0; k < dirs; ++k) {
            const int r = e.r + steps[k][0];
            const int c = e.c + steps[k][1];
            uint8_t& s = at(r, c);
            // The test only uses this with 4-bit maps, where the blocked code is 15, so a reached
            // cell (16 or more) is skipped just like a wall. Because start and goal are interior
            // and the border is blocked, no step leaves the grid.
            if (s >= blocked) {
                continue;
            }
            // The corner rule: a diagonal is refused when both side cells carry the blocked
            // nibble.
            if (k >= 4 && (at(e.r + steps[k][0], e.c) & 15) == blocked && (at(e.r, e.c + steps[k][1]) & 15) == blocked) {
                continue;
            }
            const uint32_t cost = k < 4 ? average : average * weight;
            const uint32_t g = e.g + (s & 15u) * cost;
            // Adding (2k+1) × 16 sets bit 4 (reached) and stores k in bits 5 to 7; for k = 3 this
            // adds 0x70, and 0x70 >> 5 gives back 3.
            s = static_cast<uint8_t>(s | (2 * k + 1) * 16);
            push(r, c, g);
        }
    }
    std::vector<aPathfindPath::Point> path;
    if (!found) {
        return path;
    }
    int r = y1;
    int c = x1;
    for (;;) {
        path.push_back(aPathfindPath::Point{c, r});
        if (r == y0 && c == x0) {
            break;
        }
        // Steps back against the recorded step until the start is reached.
        const int k = at(r, c) >> 5;
        r -= steps[k][0];
        c -= steps[k][1];
    }
    return path;
}

// Open floors and floors with pillars, all of one weight: many routes cost the same, and the search
// must pick the one its heap order gives, cell for cell.
TEST(Pathfinder, EqualCostRoutesFollowTheHeapOrder) {
    struct Floor {
        uint16_t w, h;
        int dirs;
        bool mask;
        uint16_t weight;
        int pillarEvery;  // 0: none
    };
    const Floor floors[] = {
        {24, 18, 8, true, 1, 0}, {24, 18, 4, true, 1, 0}, {31, 23, 8, false, 1, 0},
        {40, 30, 8, true, 2, 3}, {40, 30, 4, true, 1, 4}, {33, 33, 8, true, 1, 5},
    };
    std::mt19937 rng(31);
    int withChoice = 0;
    for (const Floor& f : floors) {
        SCOPED_TRACE(::testing::Message() << f.w << "x" << f.h << " dirs " << f.dirs << " mask " << f.mask
                                          << " pillars " << f.pillarEvery);
        aPathfindMap map;
        map.Create(f.w, f.h, 4);
        for (int r = 0; r < f.h; ++r) {
            for (int c = 0; c < f.w; ++c) {
                // Pillars stand where both the row and the column leave remainder 2; with a
                // spacing of 3 that is rows and columns 2, 5, 8 and so on.
                const bool pillar = f.pillarEvery > 0 && r % f.pillarEvery == 2 && c % f.pillarEvery == 2;
                map.SetCell(r, c, pillar ? map.GetBlockedCode() : 1);
            }
        }
        map.Presearch();
        aPathfinder finder;
        finder.Init(&map, f.dirs, f.mask, false, f.weight);
        aPathfindPath path;
        // Draws interior cells only, skipping the border and any pillar, until it finds a free
        // one.
        auto freeCell = [&](int& x, int& y) {
            do {
                x = std::uniform_int_distribution<int>(1, f.w - 2)(rng);
                y = std::uniform_int_distribution<int>(1, f.h - 2)(rng);
            } while (map.GetCell(y, x) == map.GetBlockedCode());
        };
        for (int i = 0; i < 60; ++i) {
            int x0, y0, x1, y1;
            freeCell(x0, y0);
            freeCell(x1, y1);
            const std::vector<aPathfindPath::Point> expected = referencePath(map, f.dirs, f.mask, f.weight, x0, y0, x1, y1);
            const bool ok = finder.FindPath(&path, x0, y0, x1, y1, 1, 8000);
            // When start equals goal, the reference search returns the start alone while the
            // finder refuses, so that case is expected to fail.
            ASSERT_EQ(ok, !expected.empty() && (x0 != x1 || y0 != y1)) << x0 << "," << y0 << " -> " << x1 << "," << y1;
            if (!ok) {
                continue;
            }
            const auto& got = path.GetPoints();
            ASSERT_EQ(got.size(), expected.size()) << x0 << "," << y0 << " -> " << x1 << "," << y1;
            for (std::size_t k = 0; k < got.size(); ++k) {
                ASSERT_EQ(got[k].x, expected[k].x) << x0 << "," << y0 << " -> " << x1 << "," << y1 << " point " << k;
                ASSERT_EQ(got[k].y, expected[k].y) << x0 << "," << y0 << " -> " << x1 << "," << y1 << " point " << k;
            }
            // Start and goal in neither one row, one column nor one diagonal: several routes cost the same.
            const int dx = std::abs(x1 - x0);
            const int dy = std::abs(y1 - y0);
            // Ties between routes exist with four directions whenever both dx and dy are non-zero;
            // with eight directions they also need dx ≠ dy.
            withChoice += dx != 0 && dy != 0 && (f.dirs == 4 || dx != dy) ? 1 : 0;
        }
    }
    EXPECT_GT(withChoice, 250);
}

// A reference search: breadth-first over the same steps, walls and corner rule.
bool reachable(const aPathfindMap& map, int dirs, int x0, int y0, int x1, int y1) {
    const int w = map.GetWidth();
    const int h = map.GetHeight();
    // The blocked code's low nibble, capped at 15, is what the state byte can hold for a wall.
    const uint8_t wallNibble = std::min<uint8_t>(map.GetBlockedCode(), 15);
    auto isWall = [&](int r, int c) {
        const uint8_t code = map.GetCell(r, c);
        // A cell counts as a wall if it holds the blocked code, or if its code masked by the
        // blocked code's low nibble equals that wall nibble.
        return code == map.GetBlockedCode() || (code & map.GetBlockedCode() & 15) == wallNibble;
    };
    std::vector<char> seen(static_cast<std::size_t>(w * h), 0);
    std::deque<std::pair<int, int>> queue;
    queue.emplace_back(y0, x0);
    // Cells are marked as seen when they are queued, so each cell is queued at most once.
    seen[static_cast<std::size_t>(y0 * w + x0)] = 1;
    while (!queue.empty()) {
        const auto [r, c] = queue.front();
        queue.pop_front();
        if (r == y1 && c == x1) {
            return true;
        }
        for (int k = 0; k < dirs; ++k) {
            const int nr = r + aPathfindMap::STEPS[k][0];
            const int nc = c + aPathfindMap::STEPS[k][1];
            if (nr < 0 || nc < 0 || nr >= h || nc >= w || isWall(nr, nc) || seen[static_cast<std::size_t>(nr * w + nc)]) {
                continue;
            }
            // The same corner rule as the search: a diagonal is refused when both side cells are
            // walls.
            if (k >= 4 && isWall(r, nc) && isWall(nr, c)) {
                continue;
            }
            seen[static_cast<std::size_t>(nr * w + nc)] = 1;
            queue.emplace_back(nr, nc);
        }
    }
    return false;
}

// On random grids whose sides are no powers of two, a search succeeds exactly when the goal can be
// reached, and its path is a chain of allowed steps on free cells from the goal to the start.
TEST(Pathfinder, RandomGridsAgreeWithBreadthFirstSearch) {
    std::mt19937 rng(2024);
    struct Grid {
        uint16_t w, h;
        int bits;
        int dirs;
        bool mask;
        int wallPercent;
    };
    const Grid grids[] = {
        {100, 37, 4, 8, true, 30}, {100, 37, 4, 4, true, 25},  {37, 100, 3, 8, false, 35},
        {61, 61, 8, 8, true, 30},  {300, 200, 4, 8, true, 20}, {129, 3, 4, 8, true, 10},
    };
    int found = 0;
    int refused = 0;
    for (const Grid& g : grids) {
        SCOPED_TRACE(::testing::Message() << g.w << "x" << g.h << " dirs " << g.dirs << " mask " << g.mask);
        aPathfindMap map;
        map.Create(g.w, g.h, g.bits);
        const uint8_t blocked = map.GetBlockedCode();
        // Free codes run from 0 to at most 14 and stay below the blocked code, so neither wall
        // test in reachable matches a free cell.
        const int maxWeight = std::min(14, blocked - 1);
        for (int r = 0; r < g.h; ++r) {
            for (int c = 0; c < g.w; ++c) {
                const bool isWall = std::uniform_int_distribution<int>(0, 99)(rng) < g.wallPercent;
                map.SetCell(r, c, isWall ? blocked : static_cast<uint8_t>(std::uniform_int_distribution<int>(0, maxWeight)(rng)));
            }
        }
        map.Presearch();
        aPathfinder finder;
        finder.Init(&map, g.dirs, g.mask, true, 2);
        aPathfindPath path;
        // 300 × 200 = 60000 cells, more than 20000, so that grid gets only 12 pairs.
        const int pairs = g.w * g.h > 20000 ? 12 : 60;
        for (int i = 0; i < pairs; ++i) {
            const int x0 = std::uniform_int_distribution<int>(0, g.w - 1)(rng);
            const int y0 = std::uniform_int_distribution<int>(0, g.h - 1)(rng);
            const int x1 = std::uniform_int_distribution<int>(0, g.w - 1)(rng);
            const int y1 = std::uniform_int_distribution<int>(0, g.h - 1)(rng);
            const bool ok = finder.FindPath(&path, x0, y0, x1, y1, 1, 1000000);
            const bool startFree = map.GetCell(y0, x0) != blocked;
            // A walled start is expected to fail; a walled goal fails in reachable because it is
            // never queued.
            const bool expected = startFree && (x0 != x1 || y0 != y1) && reachable(map, g.dirs, x0, y0, x1, y1);
            ASSERT_EQ(ok, expected) << x0 << "," << y0 << " -> " << x1 << "," << y1;
            if (!ok) {
                ++refused;
                continue;
            }
            ++found;
            const auto& pts = path.GetPoints();
            ASSERT_GE(pts.size(), 2u);
            EXPECT_EQ(pts.front().x, x1);
            EXPECT_EQ(pts.front().y, y1);
            EXPECT_EQ(pts.back().x, x0);
            EXPECT_EQ(pts.back().y, y0);
            for (std::size_t k = 0; k < pts.size(); ++k) {
                ASSERT_NE(map.GetCell(pts[k].y, pts[k].x), blocked);
                if (k == 0) {
                    continue;
                }
                const int dr = pts[k].y - pts[k - 1].y;
                const int dc = pts[k].x - pts[k - 1].x;
                // Neighbouring points on the path must be exactly one step apart.
                ASSERT_TRUE(std::abs(dr) <= 1 && std::abs(dc) <= 1 && (dr != 0 || dc != 0));
                if (g.dirs == 4) {
                    ASSERT_TRUE(dr == 0 || dc == 0);
                }
                if (dr != 0 && dc != 0) {
                    // A diagonal step must not pass between two walls.
                    const bool sideA = map.GetCell(pts[k - 1].y + dr, pts[k - 1].x) == blocked;
                    const bool sideB = map.GetCell(pts[k - 1].y, pts[k - 1].x + dc) == blocked;
                    ASSERT_FALSE(sideA && sideB);
                }
            }
            const auto& straight = path.GetStraightPoints();
            ASSERT_GE(straight.size(), 2u);
            // The straight points run from the start to the goal.
            EXPECT_EQ(straight.front().x, x0);
            EXPECT_EQ(straight.back().y, y1);
        }
    }
    // Both outcomes must occur often enough for the comparison to mean something.
    EXPECT_GT(found, 50);
    EXPECT_GT(refused, 20);
}

}  // namespace
