/*
 * Builds and keeps the rooms of investigations. AddRoom searches the location folders for a room's
 * data, makes the room from the class its "room.ini" names, attaches it to the personages manager
 * and interface stored by Init, and records the investigation folder it came from. Load,
 * AfterLoadInitRooms, ResetRooms and RemoveRooms each read the investigation's "_rooms.list"
 * through LoadRoomsList and walk its names, so Init must come before Load for rooms to get their
 * owners. Lookups come in a silent form (FindRoom, HasItem) and a logging form (GetRoom, GetItem).
 * Saving and loading only register each stored room as a child.
 */
#include "Rooms/CRoomsManager.h"

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomFactory.h"
#include "a_application.h"
#include "items/CItemKey.h"
#include "items/cItemValues.h"
#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

namespace {

constexpr const char* kRoomsListName = "_rooms.list";

// With an application its file server answers, so the same path works for loose and packed
// folders; without one only the plain file system is asked.
bool folderExists(const std::string& path) {
    // Folders packed into archives count as well.
    if (g_application != nullptr) return g_application->getFileServer().dirExists(path.c_str(), true);
    return file_dirExists(path.c_str());
}

}  // namespace

CRoomsManager::CRoomsManager() = default;

// Clearing releases only this manager's share of each room; a room another owner still holds
// outlives the manager.
CRoomsManager::~CRoomsManager() { m_rooms.clear(); }

void CRoomsManager::SaveChildren(SaveLoadSystem& system) {
    // Rooms are registered in map order, so saving and loading visit the same sequence as long as
    // the same rooms are stored.
    for (auto& [name, room] : m_rooms) system.SaveEntity(room.get());
}

void CRoomsManager::LoadChildren(SaveLoadSystem& system) {
    for (auto& [name, room] : m_rooms) system.LoadEntity(room.get());
}

// Only rooms added after this call get these pointers, because AddRoom hands the current values to
// each room as it is added.
void CRoomsManager::Init(CPersonagesManager* personages, CInGameInterface* interface) {
    m_personages = personages;
    m_interface = interface;
}

// ---- the factory and the rooms of an investigation

std::unique_ptr<CRoomBase> CRoomsManager::CreateRoom(const std::string& className) {
    const RoomClassRow* row = FindRoomClass(className);
    if (row == nullptr) return nullptr;
    // A row with no create function marks a class that is known but cannot be made yet.
    if (row->create == nullptr) {
        log_printf("CRoomsManager::CreateRoom(). Room class '%s' is known but not built yet", className.c_str());
        return nullptr;
    }
    return row->create();
}

bool CRoomsManager::AddRoom(const std::string& roomName, const std::string& investigationName,
                            const std::string& investigationRoomFolder) {
    // Checked before any folder search, so a duplicate name costs no file access.
    if (m_rooms.find(roomName) != m_rooms.end()) {
        log_printf("CRoomsManager::AddRoom(). Room '%s' is already added; the stored room is kept",
                   roomName.c_str());
        return false;
    }
    std::string dataFolder;
    const char* kind = nullptr;
    // The first kind whose folder exists wins; for a room "Kitchen" present under both "Rooms/"
    // and "Global/", "gamedata:_Locations/Rooms/Kitchen/" is used.
    for (const char* k : kLocationKinds) {
        dataFolder = std::string("gamedata:_Locations/") + k + roomName + "/";
        if (folderExists(dataFolder)) {
            kind = k;
            break;
        }
    }
    if (kind == nullptr) {
        log_printf("CRoomsManager::AddRoom(). Not found resources for room '%s'!", roomName.c_str());
        return false;
    }
    // The texts folder uses the same kind and name, under "language:" instead of "gamedata:".
    const std::string languageFolder = std::string("language:_Locations/") + kind + roomName + "/";
    const aOptionsFile settings((dataFolder + "room.ini").c_str());
    // Without a Room/Class key the class name is empty and goes to CreateRoom as it is.
    const std::string className =
        settings.hasSectionKey("Room", "Class") ? settings.getSectionKey("Room", "Class") : std::string();

    std::shared_ptr<CRoomBase> room = CreateRoom(className);
    if (room == nullptr) {
        log_printf("CRoomsManager::AddRoom(). Not find class '%s' for room '%s'", className.c_str(), roomName.c_str());
        return false;
    }
    // Attaching comes before loading, so LoadResources runs with the manager, personages and
    // interface already given to the room.
    room->AttachToManager(this, m_personages, m_interface);
    room->LoadResources(roomName, investigationName, dataFolder, investigationRoomFolder, languageFolder, settings);
    m_rooms.emplace(roomName, room);
    // The folder is recorded for RemoveRooms to check who added the room.
    m_addedFolders[roomName] = investigationRoomFolder;

    // The name asked for is compared with the name the made room reports; a mismatch is only
    // logged and the room stays stored.
    if (className != room->GetClassName()) {
        log_printf("Warning, class '%s' return difference names in methods GetClassStaticName() and GetClassName().",
                   className.c_str());
    }
    return true;
}

void CRoomsManager::Load(const std::string& investigationFolder, const std::string& investigationName) {
    SetName("RoomsManager : " + investigationName);
    LoadRoomsList(investigationFolder + kRoomsListName);
    // AddRoom may not touch the list, but a copy keeps the walk safe whatever it does.
    const std::vector<std::string> names = m_roomsList.lines();
    // Each room's folder is the investigation folder plus its name, the same text RemoveRooms
    // later compares; a failed add is logged and the walk goes on.
    for (const std::string& name : names) AddRoom(name, investigationName, investigationFolder + name + "/");
}

void CRoomsManager::LoadRoomsList(const std::string& path) {
    // Caching by path means ResetRooms then RemoveRooms for one investigation read the file once,
    // but a file changed on disk under the same path is not reread.
    if (path == m_listPath) return;
    m_roomsList.Clear();
    m_roomsList.LoadFile(path.c_str());
    m_listPath = path;
}

bool CRoomsManager::AfterLoadInitRoom(const std::string& roomName, CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase* room = GetRoom(roomName);
    if (room == nullptr) return false;
    room->AfterLoadInit(evidenceBox, invCards);
    return true;
}

void CRoomsManager::AfterLoadInitRooms(const std::string& investigationFolder, CInvDockets* evidenceBox,
                                       CInvCards* invCards) {
    LoadRoomsList(investigationFolder + kRoomsListName);
    // Listed names that are not stored are logged by GetRoom and skipped.
    for (const std::string& name : m_roomsList.lines()) {
        if (CRoomBase* room = GetRoom(name)) room->AfterLoadInit(evidenceBox, invCards);
    }
    // Every room is made: the names of items, groups and rooms the items' files gave are looked up.
    cItemValues::CheckItemNames(*this);
}

void CRoomsManager::ResetRooms(const std::string& investigationFolder) {
    LoadRoomsList(investigationFolder + kRoomsListName);
    for (const std::string& name : m_roomsList.lines()) {
        if (CRoomBase* room = GetRoom(name)) room->Reset();
    }
}

void CRoomsManager::RemoveRooms(const std::string& investigationFolder) {
    LoadRoomsList(investigationFolder + kRoomsListName);
    for (const std::string& name : m_roomsList.lines()) {
        // Unlike the walks above, a listed room that is not stored is skipped without a log.
        const auto it = m_rooms.find(name);
        if (it == m_rooms.end()) continue;
        const auto added = m_addedFolders.find(name);
        // A common room "Map" added with "common/Map/" and also listed by "inv1/" is kept, since
        // "inv1/Map/" differs from the recorded folder.
        if (added == m_addedFolders.end() || added->second != investigationFolder + name + "/") {
            log_printf("CRoomsManager::RemoveRooms(). Room '%s' was not added by '%s', it is kept", name.c_str(),
                       investigationFolder.c_str());
            continue;
        }
        // The record goes with the room, so GetAddedFolder answers empty afterwards.
        m_addedFolders.erase(added);
        m_rooms.erase(it);
    }
}

std::string CRoomsManager::GetAddedFolder(const std::string& roomName) const {
    const auto it = m_addedFolders.find(roomName);
    return it != m_addedFolders.end() ? it->second : std::string();
}

// ---- lookups

CRoomBase* CRoomsManager::FindRoom(std::string_view name) const {
    // The transparent comparator lets a string_view search the map without building a string.
    const auto it = m_rooms.find(name);
    return it != m_rooms.end() ? it->second.get() : nullptr;
}

CRoomBase* CRoomsManager::GetRoom(const std::string& name) const {
    CRoomBase* room = FindRoom(name);
    if (room == nullptr) log_printf("CRoomManager::GetRoom(). Cannot find room: %s", name.c_str());
    return room;
}

bool CRoomsManager::HasItem(const std::string& roomName, const std::string& itemName) const {
    CRoomBase* room = FindRoom(roomName);
    return room != nullptr && room->GetItemManager().HasItem(itemName);
}

CSpyItem* CRoomsManager::GetItem(const std::string& roomName, const std::string& itemName) const {
    CRoomBase* room = GetRoom(roomName);
    return room != nullptr ? room->GetItemManager().GetItem(itemName) : nullptr;
}

CSpyItem* CRoomsManager::GetItemByKey(const std::string& keyText) const {
    // Split as CItemKey does, without copying the parts: items and events resolve keys every frame.
    const std::string_view text(keyText);
    // Splits at the first colon: "Office:Lamp" gives room "Office" and item "Lamp", "a:b:c" gives
    // room "a" and item "b:c", and "Lamp" gives an empty room name and item "Lamp".
    const std::size_t colon = text.find(':');
    const std::string_view roomName = colon == std::string_view::npos ? std::string_view() : text.substr(0, colon);
    const std::string_view itemName = colon == std::string_view::npos ? text : text.substr(colon + 1);
    CRoomBase* room = FindRoom(roomName);
    if (room != nullptr) {
        if (CSpyItem* item = room->GetItemManager().FindItem(itemName)) return item;
    }
    // A miss is logged in the words of the lookups it stands for.
    return GetItem(std::string(roomName), std::string(itemName));
}
