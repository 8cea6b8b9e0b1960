#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CFindItem.h"

// One line of a find list: its items and how many of them are still to do. A line takes part in
// the tasks only while both the remaining count and the visible flag are non-zero.
class CFindItemsGroup {
public:
    CFindItemsGroup() = default;
    // A line of one item named as the line.
    CFindItemsGroup(const std::string& itemName, int32_t itemType, bool initiallyVisibleFlag);

    std::string name;
    std::vector<CFindItem> items;
    int16_t remaining = 0;
    uint8_t initiallyVisible = 1;
    uint8_t visible = 1;
};
