// Counts of the locker room's and the video room's settings far beyond what their pictures can
// show: the gallery rooms with one value changed load in bounded time and memory, say so once in
// the log and still hold what their pictures show.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "Rooms/Puzzles/LockerNumber.h"
#include "Rooms/Puzzles/VideoPuzzle.h"
#include "alloc_counter.h"
#include "gallery_puzzle.h"

namespace {

using namespace roomtest;

using LargeCountsTest = GalleryPuzzleTest;

TEST_F(LargeCountsTest, LargeCountsLoadInBoundedTimeAndMemory) {
    const std::string locker = "Inv1/LockerNumber/room_ext.ini";
    const std::string video = "_Locations/Puzzles/VideoPuzzle/room.ini";
    // Checks that the locker room still has six numbers and four cadets whatever value was
    // changed; the reference dynamic_cast throws std::bad_cast if the room is not a CLockerNumber.
    const auto lockerHolds = [](CRoomBase& room) {
        auto& r = dynamic_cast<CLockerNumber&>(room);
        return r.GetNumbers().size() == 6u && r.GetCadets().size() == 4u;
    };
    // Tapes is only an upper bound while slots and frames must match exactly; the TapeCount row
    // allows up to 100 tapes, every other video row up to 10.
    const auto videoHolds = [](std::size_t tapes, std::size_t slots, std::size_t frames) {
        return [=](CRoomBase& room) {
            auto& r = dynamic_cast<CVideoPuzzle&>(room);
            return r.GetTapes().size() <= tapes && r.GetSlots().size() == slots && r.GetFrames().size() == frames;
        };
    };
    struct Row {
        const char* room;
        std::string file, from, to;
        const char* logged;  // the log line's key, logged once
        std::function<bool(CRoomBase&)> holds;
    };
    const Row rows[] = {
        {"LockerNumber", locker, "CountCadet=4", "CountCadet=2147483647", "'CountCadet'", lockerHolds},
        {"LockerNumber", locker, "LastNumSol=106", "LastNumSol=2147483647", "\"LastNumSol\"", lockerHolds},
        {"LockerNumber", locker, "FirstNumSol=101", "FirstNumSol=-2147483648", "\"LastNumSol\"", lockerHolds},
        {"VideoPuzzle", video, "TapeCount=10", "TapeCount=2147483647", "'TapeCount'", videoHolds(100, 12, 14)},
        {"VideoPuzzle", video, "SlotCount=12", "SlotCount=2147483647", "'SlotCount'", videoHolds(10, 12, 14)},
        {"VideoPuzzle", video, "FrameCount=14", "FrameCount=2147483647", "'FrameCount'", videoHolds(10, 12, 14)},
        {"VideoPuzzle", video, "TapesHGroups=1", "TapesHGroups=2147483647", "'TapesHGroups'", videoHolds(10, 12, 14)},
        // A list given no value is the room's own list, told once.
        {"VideoPuzzle", video, "MonthsLetter=M_L1,", "MonthsLetter=\nUnused=", "value for key 'MonthsLetter'",
         videoHolds(10, 12, 14)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.to);
        // Each row starts from a fresh copy of the gallery room, so only that row's one setting
        // differs from the gallery files.
        rooms.ClearRooms();
        copyGalleryRoom(row.room);
        changeSetting(row.file, row.from, row.to);
        // The log is cleared after setup so that countLogged sees only the lines written while the
        // room loads.
        log.clear();
        const auto start = std::chrono::steady_clock::now();
        std::size_t bytes = 0;
        CRoomBase* room = nullptr;
        {
            // The allocation scope covers only openGallery, and bytes is read before the scope
            // closes.
            alloc_counter::Scope scope;
            // The static_cast gives both branches of the conditional the common type CRoomBase*.
            room = row.room == std::string("LockerNumber") ? static_cast<CRoomBase*>(&openGallery<CLockerNumber>(row.room, false))
                                                          : &openGallery<CVideoPuzzle>(row.room, false);
            bytes = scope.bytes();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 20.0);
        // The limit is 256 MiB (256 << 20 bytes) and is checked only when the allocation counter
        // is available.
        if (alloc_counter::available()) EXPECT_LT(bytes, 256u << 20);
        EXPECT_EQ(countLogged(row.logged), 1) << log;
        EXPECT_TRUE(row.holds(*room));
        // Ten frames run the loaded room with the extreme value in place, so a crash or hang while
        // playing also fails the row.
        for (int i = 0; i < 10; ++i) frame(*room, 0, 0);
    }
}

}  // namespace
