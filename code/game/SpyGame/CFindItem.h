#pragma once

#include <cstdint>
#include <string>

// One item of a find line: the room item to find and what the player has to do with it.
class CFindItem {
public:
    enum : int32_t { TYPE_PICK = 1, TYPE_CLICK = 2, TYPE_USE = 4 };

    CFindItem() = default;
    CFindItem(const std::string& itemName, int32_t itemType) : name(itemName), type(itemType) {}

    // True when the flag of the item's own type is set; an unknown type is never done.
    bool IsDone() const;

    std::string name;
    int32_t type = TYPE_PICK;
    uint8_t picked = 0;
    uint8_t clicked = 0;
    uint8_t used = 0;
};
