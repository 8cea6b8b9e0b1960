#pragma once

#include <memory>
#include <span>
#include <string_view>

class CRoomBase;

// One class a "room.ini" may name with its "Class" key. A class that is not written yet keeps its
// row with no creator: the name is known, but no room is made for it (a puzzle played as a plain
// room could never be solved).
struct RoomClassRow {
    const char* name;
    std::unique_ptr<CRoomBase> (*create)();  // null: not built yet
    const char* (*staticName)();             // the class's GetClassStaticName; null with create
};

// Every room class of the program, in a fixed order.
std::span<const RoomClassRow> GetRoomClassTable();
// The row of the name (exact, case included), or null.
const RoomClassRow* FindRoomClass(std::string_view name);
