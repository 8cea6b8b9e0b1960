#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CFindItemsGroup.h"

class CItemKey;
class CSpyItem;
class CSpyItemManager;

// What the personages and their inventories need of the investigation's rooms: the rooms in
// their order, each room's items, its full-reset flag, and items by key. The rooms manager
// implements it; tests give small fakes.
class CRoomsView {
public:
    virtual ~CRoomsView() = default;
    virtual size_t GetRoomCount() const = 0;
    virtual const std::string& GetRoomNameAt(size_t index) const = 0;
    // The room's item manager, or null when there is no such room.
    virtual CSpyItemManager* GetRoomItems(const std::string& roomName) const = 0;
    // The room's "EveryFullReset" flag (false for an unknown room).
    virtual bool IsEveryFullReset(const std::string& roomName) const = 0;
    // The item of a key "room:item", or null.
    virtual CSpyItem* GetItemByKey(const CItemKey& key) const = 0;
};

// Hidden-object candidate lines of one room by difficulty level.
using CISpyLevels = std::map<int32_t, std::vector<CFindItemsGroup>>;
// The candidates of every room, by room name.
using CISpyPool = std::map<std::string, CISpyLevels>;

// Fills `levels` (emptied first) from the room's hidden-object items: one line per group of
// candidate items at the rounded average of their levels, then one line per candidate item
// outside any group at its own level. Levels that get no line are absent.
void BuildISpyLevels(const CSpyItemManager& items, CISpyLevels& levels);
