#pragma once

#include <map>
#include <memory>
#include <string>

#include "../CISpyPool.h"
#include "util/a_save_load.h"
#include "util/a_string_list.h"

class CInGameInterface;
class CPersonagesManager;
class CRoomBase;
class CSpyItem;

// Every room of the running game by name. The manager is one owner of each room; it saves nothing
// itself but registers every room, in name order, for saving and loading. It is also the view of
// the rooms that personages and inventories work on. Main thread only.
class CRoomsManager : public SaveLoadEntity, public CRoomsView {
public:
    // Names compare byte for byte.
    using RoomMap = std::map<std::string, std::shared_ptr<CRoomBase>>;

    CRoomsManager();
    ~CRoomsManager() override;
    CRoomsManager(const CRoomsManager&) = delete;
    CRoomsManager& operator=(const CRoomsManager&) = delete;

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override { (void)system; return in; }
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override { (void)system; return out; }
    void SaveChildren(SaveLoadSystem& system) override;
    void LoadChildren(SaveLoadSystem& system) override;

    // The two objects every room is attached to.
    void Init(CPersonagesManager* personages, CInGameInterface* interface);
    void SetOwners(CPersonagesManager* personages, CInGameInterface* interface) { Init(personages, interface); }
    CPersonagesManager* GetPersonagesManager() const { return m_personages; }
    CInGameInterface* GetInterface() const { return m_interface; }

    // The rooms in name order: visited, filled and emptied through this.
    RoomMap& GetRooms() { return m_rooms; }
    const RoomMap& GetRooms() const { return m_rooms; }
    // Drops every room (a room goes when no other owner holds it).
    void ClearRooms() { m_rooms.clear(); }

    // Silent test.
    bool HasRoom(const std::string& name) const { return m_rooms.count(name) != 0; }
    // The room, or null (logged).
    CRoomBase* GetRoom(const std::string& name) const;
    // False without a log when there is no such room, else the room's items' answer.
    bool HasItem(const std::string& roomName, const std::string& itemName) const;
    // The item, or null (a missing room or item is logged).
    CSpyItem* GetItem(const std::string& roomName, const std::string& itemName) const;
    // The item of a key text "room:item", or null (logged as GetItem logs).
    CSpyItem* GetItemByKey(const std::string& keyText) const;

    // The view personages work on: rooms in name order (a room by index walks the map: rooms are
    // few and these calls come at resets, not per frame).
    size_t GetRoomCount() const override { return m_rooms.size(); }
    const std::string& GetRoomNameAt(size_t index) const override;
    CSpyItemManager* GetRoomItems(const std::string& roomName) const override;
    bool IsEveryFullReset(const std::string& roomName) const override;
    CSpyItem* GetItemByKey(const CItemKey& key) const override;

private:
    CPersonagesManager* m_personages = nullptr;
    CInGameInterface* m_interface = nullptr;
    aStringList m_roomsList;
    std::string m_listPath;
    RoomMap m_rooms;
};
