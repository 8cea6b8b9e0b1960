// Path maps: the input is a packed map file, loaded from memory; the first bytes of the input also
// choose a search (directions, weights, footprint) that then runs between a few cells, in range and
// out of it.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "geom/a_pathfind.h"

int fuzz::testOne(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::clearLog();
    aPathfindMap map;
    if (!map.LoadFromMemory(data, size)) return 0;
    const uint8_t choice = size > 8 ? data[8] : 0;
    aPathfinder finder;
    finder.Init(&map, (choice & 1) != 0 ? 8 : 4, (choice & 2) != 0, (choice & 4) != 0,
                static_cast<uint16_t>(1 + (choice >> 4)));
    aPathfindPath path;
    const int w = map.GetWidth();
    const int h = map.GetHeight();
    const int footprint = 1 + ((choice >> 3) & 1);
    (void)finder.FindPath(&path, 1, 1, w - 2, h - 2, footprint, 100000);
    int32_t x = 0, y = 0;
    for (int i = 0; i < 10000 && path.GetNextStraightPoint(x, y); ++i) {
    }
    (void)finder.FindPath(&path, w - 2, 1, 1, h - 2, 1, 50);
    (void)finder.FindPath(&path, -1, 0, w, h, 1, 100);
    (void)finder.FindPath(&path, 0, 0, 0, 0, 3, 100);
    (void)map.GetGroup(h / 2, w / 2);
    (void)map.GetCell(h, w);
    return 0;
}
