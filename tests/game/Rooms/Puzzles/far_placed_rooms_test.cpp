// Gallery rooms of the demo whose parts move with the room in whole pixels (the recorder's slot,
// the board's gaps, the laundry's clip): a saved record that places the room far beyond any screen
// (a float's place past the range of an int) with its block refused leaves the room at its start
// there, and the next good record brings it back to its own place with every part where it was.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Rooms/Puzzles/HonorsBoard.h"
#include "Rooms/Puzzles/LaundrySortPuzzle.h"
#include "Rooms/Puzzles/VideoPuzzle.h"
#include "gallery_puzzle.h"
#include "util/a_payload.h"

namespace {

using namespace roomtest;

struct FarRoom {
    const char* name;
    std::function<CRoomBase&(GalleryPuzzleTest&)> open;
    // The part that moves with the room, as "x,y".
    std::function<std::string(CRoomBase&)> part;
};

std::string corner(const aRect& r) { return std::to_string(r.x) + "," + std::to_string(r.y); }

class FarPlacedRoomsTest : public GalleryPuzzleTest, public ::testing::WithParamInterface<FarRoom> {
public:
    using GalleryPuzzleTest::openGallery;

    // The room's base record with its place changed, and no block after it.
    static std::vector<uint8_t> placedAt(CRoomBase& room, float x, float y) {
        SaveLoadSystem system;
        aPayloadWriter out;
        room.CRoomBase::SaveSelf(system, out);
        std::vector<uint8_t> record(out.data(), out.data() + out.position());
        // Four flags and the state come before the place.
        payload_putF32(record.data() + 8, x);
        payload_putF32(record.data() + 12, y);
        return record;
    }
};

// Each load comes after the reset and placing every continue starts with.
TEST_P(FarPlacedRoomsTest, ARefusedBlockFarAwayAndTheNextGoodOneBringTheRoomBack) {
    CRoomBase& room = GetParam().open(*this);
    const std::vector<uint8_t> good = recordOf(room);
    const std::string home = GetParam().part(room);
    for (const float far : {3.0e9f, -3.0e9f, 1.0e30f, -1.0e30f}) {
        SCOPED_TRACE(far);
        restart(room);
        log.clear();
        loadRecord(room, placedAt(room, far, -far));
        EXPECT_NE(log.find("bad save block"), std::string::npos) << log;
        EXPECT_EQ(room.GetPos().x, far);
        room.FrameMove(0.04f, false);
        room.Render();
    }
    restart(room);
    EXPECT_TRUE(loadRecord(room, good)) << log;
    EXPECT_EQ(GetParam().part(room), home);
}

INSTANTIATE_TEST_SUITE_P(
    Gallery, FarPlacedRoomsTest,
    ::testing::Values(
        FarRoom{"VideoPuzzle",
                [](GalleryPuzzleTest& t) -> CRoomBase& {
                    return static_cast<FarPlacedRoomsTest&>(t).openGallery<CVideoPuzzle>("VideoPuzzle");
                },
                [](CRoomBase& r) { return corner(static_cast<CVideoPuzzle&>(r).GetInsertRect()); }},
        FarRoom{"HonorsBoard",
                [](GalleryPuzzleTest& t) -> CRoomBase& {
                    return static_cast<FarPlacedRoomsTest&>(t).openGallery<CHonorsBoard>("HonorsBoard");
                },
                [](CRoomBase& r) { return corner(static_cast<CHonorsBoard&>(r).GetBoardRect()); }},
        FarRoom{"LaundrySortPuzzle",
                [](GalleryPuzzleTest& t) -> CRoomBase& {
                    return static_cast<FarPlacedRoomsTest&>(t).openGallery<CLaundrySortPuzzle>("LaundrySortPuzzle");
                },
                [](CRoomBase& r) { return corner(static_cast<CLaundrySortPuzzle&>(r).GetClipRect()); }}),
    [](const ::testing::TestParamInfo<FarRoom>& info) { return std::string(info.param.name); });

}  // namespace
