// Counts of the ivy wall's and the hallway's settings far beyond what their data describes: the
// gallery rooms with one value changed load in bounded time and memory, say so once in the log and
// still hold (and play) what their data describes.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "Rooms/Puzzles/ClimbIvyWall.h"
#include "Rooms/Puzzles/DormHallway.h"
#include "alloc_counter.h"
#include "gallery_puzzle.h"

namespace {

using namespace roomtest;

using WallHallwayCountsTest = GalleryPuzzleTest;

TEST_F(WallHallwayCountsTest, LargeCountsLoadInBoundedTimeAndMemory) {
    const auto wallHolds = [](CRoomBase& room) {
        auto& r = dynamic_cast<CClimbIvyWall&>(room);
        return r.GetCells().size() == 8u;
    };
    const auto hallwayHolds = [](CRoomBase& room) {
        auto& r = dynamic_cast<CDormHallway&>(room);
        return r.GetWaypoints().size() == 17u;
    };
    struct Row {
        const char* room;
        std::string from, to;
        const char* logged;  // the log line's key, logged once
        std::function<bool(CRoomBase&)> holds;
    };
    const Row rows[] = {
        {"ClimbIvyWall", "CellCount=8", "CellCount=2147483647", "key 'CellCount'", wallHolds},
        {"DormHallway", "WayPoints=17", "WayPoints=2147483647", "\"WayPoints\"", hallwayHolds},
        {"DormHallwayNight", "WayPoints=17", "WayPoints=1000000", "\"WayPoints\"", hallwayHolds},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.to);
        rooms.ClearRooms();
        copyGalleryRoom(row.room);
        changeSetting("_Locations/Puzzles/" + std::string(row.room) + "/room.ini", row.from, row.to);
        log.clear();
        const auto start = std::chrono::steady_clock::now();
        std::size_t bytes = 0;
        CRoomBase* room = nullptr;
        {
            alloc_counter::Scope scope;
            room = row.room == std::string("ClimbIvyWall")
                       ? static_cast<CRoomBase*>(&openGallery<CClimbIvyWall>(row.room, false))
                       : &openGallery<CDormHallway>(row.room, false);
            bytes = scope.bytes();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 20.0);
        if (alloc_counter::available()) {
            EXPECT_LT(bytes, 256u << 20);
        }
        EXPECT_EQ(countLogged(row.logged), 1) << log;
        EXPECT_TRUE(row.holds(*room));
        for (int i = 0; i < 100; ++i) frame(*room, 0, 0);
    }
}

}  // namespace
