#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Personages/CISpyPool.h"
#include "util/a_save_load.h"
#include "util/a_string_list.h"

class CInGameInterface;
class CInvCards;
class CInvDockets;
class CPersonagesManager;
class CRoomBase;
class CSpyItem;

// Every room of the running game by name. The manager is one owner of each room; it saves nothing
// itself but registers every room, in name order, for saving and loading. It is also the view of
// the rooms that personages and inventories work on. Main thread only.
//
// Rooms are found by name in the location folders "gamedata:_Locations/" + kind + name + "/" (kinds
// tried in the order of kLocationKinds, archives included) and made by the class their "room.ini"
// names. Rooms keep plain pointers to each other, so a stored room is never replaced: a second room
// of a stored name is refused. Each room remembers the investigation room folder it was added with,
// and an investigation removes only the rooms its own list added; the common rooms it may list by
// mistake stay.
class CRoomsManager : public SaveLoadEntity, public CRoomsView {
public:
    // Names compare byte for byte.
    using RoomMap = std::map<std::string, std::shared_ptr<CRoomBase>, std::less<>>;

    static constexpr const char* kLocationKinds[] = {"Rooms/", "CloseUps/", "Puzzles/", "InvDockets/", "Global/"};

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

    // A new room of the class (exact, case included), or null: unknown names silently, known
    // classes that are not built yet with a log line.
    static std::unique_ptr<CRoomBase> CreateRoom(const std::string& className);
    // Finds the room's folder, makes the room of its class, attaches it, starts loading its files
    // and stores it. False (logged) when no folder or class fits or the name is already stored.
    bool AddRoom(const std::string& roomName, const std::string& investigationName,
                 const std::string& investigationRoomFolder);
    // Names the manager after the investigation and adds every room of its "_rooms.list".
    void Load(const std::string& investigationFolder, const std::string& investigationName);
    // Reads the list unless it is the one read last.
    void LoadRoomsList(const std::string& path);
    const aStringList& GetRoomsList() const { return m_roomsList; }
    // The room's after-load initialisation; false when there is no such room (logged).
    bool AfterLoadInitRoom(const std::string& roomName, CInvDockets* evidenceBox, CInvCards* invCards);
    // The after-load initialisation, reset and removal of every room the investigation lists.
    void AfterLoadInitRooms(const std::string& investigationFolder, CInvDockets* evidenceBox, CInvCards* invCards);
    void ResetRooms(const std::string& investigationFolder);
    void RemoveRooms(const std::string& investigationFolder);
    // The investigation room folder a room was added with; empty for rooms stored otherwise.
    std::string GetAddedFolder(const std::string& roomName) const;

    // The rooms in name order: visited, filled and emptied through this.
    RoomMap& GetRooms() { return m_rooms; }
    const RoomMap& GetRooms() const { return m_rooms; }
    // Drops every room (a room goes when no other owner holds it).
    void ClearRooms() {
        m_rooms.clear();
        m_addedFolders.clear();
    }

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
    // The room of the name, or null; silent.
    CRoomBase* FindRoom(std::string_view name) const;

    CPersonagesManager* m_personages = nullptr;
    CInGameInterface* m_interface = nullptr;
    aStringList m_roomsList;
    std::string m_listPath;
    RoomMap m_rooms;
    // Room name to the investigation room folder AddRoom was given.
    std::map<std::string, std::string, std::less<>> m_addedFolders;
};
