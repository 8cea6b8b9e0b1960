/*
 * Answers the rooms view over the manager's map: room names by index in name order, a room's item
 * manager, its full-reset flag and items by key. An unknown room or an out-of-range index gives
 * null, false or an empty name.
 */
#include <iterator>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "items/CItemKey.h"

const std::string& CRoomsManager::GetRoomNameAt(size_t index) const {
    static const std::string none;
    if (index >= m_rooms.size()) {
        return none;
    }
    return std::next(m_rooms.begin(), static_cast<std::ptrdiff_t>(index))->first;
}

CSpyItemManager* CRoomsManager::GetRoomItems(const std::string& roomName) const {
    auto found = m_rooms.find(roomName);
    return found != m_rooms.end() && found->second != nullptr ? &found->second->GetItemManager() : nullptr;
}

bool CRoomsManager::IsEveryFullReset(const std::string& roomName) const {
    auto found = m_rooms.find(roomName);
    return found != m_rooms.end() && found->second != nullptr && found->second->IsEveryFullReset();
}

CSpyItem* CRoomsManager::GetItemByKey(const CItemKey& key) const {
    // The silent test first means a missing room returns null without GetItem's log.
    if (!HasItem(key.GetRoomName(), key.GetItemName())) {
        return nullptr;
    }
    return GetItem(key.GetRoomName(), key.GetItemName());
}
