#include "Rooms/CRoomsManager.h"

#include "Rooms/CRoomBase.h"
#include "items/CItemKey.h"
#include "util/a_log.h"

CRoomsManager::CRoomsManager() = default;

CRoomsManager::~CRoomsManager() { m_rooms.clear(); }

void CRoomsManager::SaveChildren(SaveLoadSystem& system) {
    for (auto& [name, room] : m_rooms) system.SaveEntity(room.get());
}

void CRoomsManager::LoadChildren(SaveLoadSystem& system) {
    for (auto& [name, room] : m_rooms) system.LoadEntity(room.get());
}

void CRoomsManager::Init(CPersonagesManager* personages, CInGameInterface* interface) {
    m_personages = personages;
    m_interface = interface;
}

CRoomBase* CRoomsManager::GetRoom(const std::string& name) const {
    const auto it = m_rooms.find(name);
    if (it == m_rooms.end()) {
        log_printf("CRoomManager::GetRoom(). Cannot find room: %s", name.c_str());
        return nullptr;
    }
    return it->second.get();
}

bool CRoomsManager::HasItem(const std::string& roomName, const std::string& itemName) const {
    const auto it = m_rooms.find(roomName);
    return it != m_rooms.end() && it->second->GetItemManager().HasItem(itemName);
}

CSpyItem* CRoomsManager::GetItem(const std::string& roomName, const std::string& itemName) const {
    CRoomBase* room = GetRoom(roomName);
    return room != nullptr ? room->GetItemManager().GetItem(itemName) : nullptr;
}

CSpyItem* CRoomsManager::GetItemByKey(const std::string& keyText) const {
    const CItemKey key(keyText);
    return GetItem(key.GetRoomName(), key.GetItemName());
}
