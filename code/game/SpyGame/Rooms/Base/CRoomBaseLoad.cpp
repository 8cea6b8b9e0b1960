// A room's life before play: attaching, naming and queueing its files, building its items once the
// loading screen is done, and giving everything back.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <utility>

#include "Shell/CGameIni.h"
#include "Personages/CPersonagesManager.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_application.h"
#include "a_resmanager.h"
#include "gfx/a_advanimmanager.h"
#include "gfx/a_animmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "gfx/a_particlemanager.h"
#include "sound/a_sound_manager.h"
#include "util/a_file.h"
#include "util/a_locale_server.h"

namespace {

bool exists(const std::string& path) { return file_exists(path.c_str()); }

// The parts of an entry "personage:item" (no colon: the whole entry is the item).
void splitEntry(const std::string& entry, std::string& personage, std::string& item) {
    const CItemKey key(entry);
    personage = key.GetRoomName();
    item = key.GetItemName();
}

}  // namespace

void CRoomBase::AttachToManager(CRoomsManager* rooms, CPersonagesManager* personages, CInGameInterface* interface) {
    if (m_state != ROOM_CREATED) return;
    m_roomsManager = rooms;
    m_personagesManager = personages;
    m_interface = interface;
    m_resManager = CResManager::getSingleton();
    m_services.Attach(personages, interface, &m_name);
    m_state = ROOM_ATTACHED;
}

void CRoomBase::LoadResources(const std::string& roomName, const std::string& investigationName,
                              const std::string& dataFolder, const std::string& investigationRoomFolder,
                              const std::string& languageFolder, const aOptionsFile& roomIni) {
    if (m_state == ROOM_CREATED) return;
    ReleaseResources();

    m_name = roomName;
    SetName(std::string(GetClassName()) + " : " + roomName);
    m_investigationName = investigationName;
    m_roomIni = roomIni;
    m_dataFolder = dataFolder;
    m_investigationRoomFolder = investigationRoomFolder;
    m_roomExtIni.clear();
    const std::string extPath = investigationRoomFolder + "room_ext.ini";
    if (exists(extPath)) m_roomExtIni.load(extPath.c_str());

    // Rooms drawn in the game's own language keep their localised files beside their data.
    const CGameIni* ini = CGameIni::getSingleton();
    cRoomValues values(*this, m_roomIni);
    const bool internal = ini != nullptr && values.Optional("Room") && values.Word("InternalLanguage", "") == ini->language;
    m_localisedFolder = internal ? dataFolder + "Locale/" : languageFolder;
    m_objectsPath = m_localisedFolder + "objects.ini";
    m_roomTextsPath = m_localisedFolder + "room.txt";
    m_itemTextsPath = m_localisedFolder + "items.txt";
    m_imagesList = dataFolder + "Images/_images.list";
    m_localisedImagesList = m_localisedFolder + "Images/_images.list";
    m_extImagesList = dataFolder + "ImagesExt/_images.list";
    m_localisedExtImagesList = m_localisedFolder + "ImagesExt/_images.list";
    m_particlesList = dataFolder + "Particles/_particles.list";
    m_soundsList = dataFolder + "Sounds/_sounds.list";
    m_ambientFile = dataFolder + "Sounds/ambient.ini";
    m_animationsFile = dataFolder + "animations.ini";
    m_advAnimsList = dataFolder + "AdvAnims/_animations.list";

    if (m_resManager != nullptr) {
        const char* group = m_name.c_str();
        aImageManager* images = m_resManager->GetImageManager();
        images->AddListToTask(m_imagesList.c_str(), group);
        for (const std::string* list : {&m_localisedImagesList, &m_extImagesList, &m_localisedExtImagesList}) {
            if (exists(*list)) images->AddListToTask(list->c_str(), group);
        }
        if (exists(m_animationsFile)) m_resManager->GetAnimManager()->AddFileToTask(m_animationsFile.c_str(), group);
        if (exists(m_advAnimsList)) m_resManager->GetAdvAnimManager()->AddListToTask(m_advAnimsList.c_str(), group);
        if (exists(m_particlesList)) m_resManager->GetParticleManager()->AddListToTask(m_particlesList.c_str(), group);
        if (exists(m_soundsList)) m_resManager->GetSoundManager()->AddListToTask(m_soundsList.c_str(), group);
        if (ini != nullptr && ini->ambient && exists(m_ambientFile)) {
            m_ambient.CreateResLoadingLists(m_ambientFile.c_str(), "ambients:_sounds.list",
                                            m_resManager->GetSoundManager());
        }
        aLocaleServer* texts = m_resManager->GetLocaleServer();
        for (const char* path : {"language:Text/Room_common.txt", m_roomTextsPath.c_str(), m_itemTextsPath.c_str()}) {
            if (file_exists(path)) texts->loadFile(path, group);
        }
    }
    m_state = ROOM_LOADING;
}

void CRoomBase::LogInit(const char* text) const {
    log_printf("%s(). Room '%s', %s", "CRoomBase::AfterLoadInit", m_name.c_str(), text);
}

void CRoomBase::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    m_evidenceBox = evidenceBox;
    m_invCards = invCards;
    aImageManager* images = Images();
    if (const aImage* bad = images->GetImage("bad_use_item", "")) m_badClickImage = *bad;

    m_items.CreateItems(m_roomsManager, m_name, m_dataFolder, m_investigationRoomFolder, m_objectsPath);

    // The background gives the room its size; a room without one covers the back buffer.
    const aImage* background = images->GetImage("background", m_name.c_str());
    m_hasBackground = background != nullptr && background->GetWidth() > 0 && background->GetHeight() > 0;
    if (m_hasBackground) {
        m_background = *background;
        m_view.width = static_cast<uint16_t>(background->GetWidth());
        m_view.height = static_cast<uint16_t>(background->GetHeight());
    } else {
        const aGraphServer* gs = g_application != nullptr ? g_application->getGraphServer() : nullptr;
        m_view.width = static_cast<uint16_t>(gs != nullptr ? gs->getWidth() : 1024);
        m_view.height = static_cast<uint16_t>(gs != nullptr ? gs->getHeight() : 768);
        LogInit("no \"background\" image: the room takes the back buffer's size and draws no background");
    }

    m_doorItems.clear();
    for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
        CSpyItem* item = m_items.GetItemAt(i);
        const std::string_view cls = item->GetClassName();
        if (cls == "ZoomRoom" || cls == "Door") m_doorItems.push_back(item);
    }

    aSoundManager* sounds = Sounds();
    const std::string global;
    m_sounds[SOUND_GOOD_CLICK] = sounds->GetSound("object_click_good", global);
    m_sounds[SOUND_QUEST_PICK] = sounds->GetSound("pick_quest_item", global);
    m_sounds[SOUND_CURSOR_PICK] = sounds->GetSound("pick_item_on_cursor", global);
    m_sounds[SOUND_CLUE] = sounds->GetSound("found_clue", global);
    m_sounds[SOUND_CARD] = sounds->GetSound("found_inv_card", global);
    m_sounds[SOUND_BAD_CLICK] = sounds->GetSound("object_click_bad", global);
    m_sounds[SOUND_MESSAGE] = sounds->GetSound("message_appear", global);

    m_ambient.CreateSounds();
    ReadRoomSettings();
    ReadRoomExtSettings();
    m_state = ROOM_INITED;
}


// The base room's sections are choices: every key has its default, so a missing one is no fault
// and is not logged; a value the room cannot use is told once by the reader and the room plays on
// its default, or without it. The "room.ini" [Room] section also holds the class, without which the
// rooms manager makes no room at all (and says so); most "room_ext.ini" files have no [Room] and no
// [Hints].
void CRoomBase::ReadRoomSettings() {
    cRoomValues values(*this, m_roomIni);
    if (!values.Optional("Room")) return;
    // Any number but 0 asks for it.
    m_everyFullReset = values.Int("EveryFullReset", 0, 0, std::numeric_limits<int32_t>::max()) != 0;
    m_sounds[SOUND_ENTRY] = values.Sound("SoundOnEntry", "");
    m_sounds[SOUND_BACK] = values.Sound("SoundOnBack", "");
    if (aSound* bad = values.Sound("SoundOnBadClick", "")) m_sounds[SOUND_BAD_CLICK] = bad;
}

void CRoomBase::ReadRoomExtSettings() {
    cRoomValues values(*this, m_roomExtIni);
    if (values.Optional("Room")) {
        // A group of no item of the room, or an entry "personage:item" without both parts or naming no
        // item of the room, is told and left out of its list.
        m_shuffleGroups = values.Names("ShuffleGroups", {}, Need::Optional, ValueKind::ItemGroup, "item group",
                                    [this](const std::string& group) { return std::as_const(m_items).GetGroup(group) != nullptr; });
        for (const std::string& entry :
             values.Names("AutoPickItems", {}, Need::Optional, ValueKind::Item, "personage's item of the room", [this](const std::string& e) {
                 std::string personage, item;
                 splitEntry(e, personage, item);
                 return !personage.empty() && !item.empty() && m_items.HasItem(item);
             })) {
            std::string personage, item;
            splitEntry(entry, personage, item);
            m_autoPickItems[personage].push_back(item);
        }
    }
    // A switch is on unless it is given off ("0" or "false").
    const bool hints = values.Optional("Hints");
    for (int i = 0; i < HINT_FLAG_COUNT; ++i) m_hintFlags[i] = !hints || values.Flag(kHintFlagKeys[i], true);
    m_oneClickItems.clear();
    if (!hints) return;
    // An entry is "item" or "personage:item", of a personage of the investigation and an item of the room.
    const auto hintEntry = [this](const std::string& entry) { return IsHintEntry(entry); };
    m_oneClickItems = values.Names("OneClickItems", {}, Need::Optional, ValueKind::Item, "item of the room", hintEntry);
    if (std::vector<std::string> excluded =
            values.Names("ExcludeItems", {}, Need::Optional, ValueKind::Item, "item of the room", hintEntry);
        !excluded.empty()) {
        m_excludeItems = std::move(excluded);
    }
}

bool CRoomBase::IsHintEntry(const std::string& entry) const {
    std::string personage, item;
    splitEntry(entry, personage, item);
    if (!personage.empty() && (m_personagesManager == nullptr || m_personagesManager->GetPersonage(personage) == nullptr)) {
        return false;
    }
    return m_items.HasItem(item);
}

void CRoomBase::ReleaseResources() {
    if (m_state == ROOM_CREATED || m_state == ROOM_ATTACHED) return;
    m_items.DeleteItems();
    m_cursorItem = nullptr;
    m_cursorImage = nullptr;
    m_cursorHotspot.reset();
    m_pickedItem = nullptr;
    m_focusedItem = nullptr;
    m_entryItem = nullptr;
    m_doorItems.clear();
    m_activeHints.clear();
    m_shuffleGroups.clear();
    m_autoPickItems.clear();
    m_hintedNames.clear();
    m_pendingPicks.clear();
    m_oneClickItems.clear();
    m_excludeItems.clear();
    m_everyFullReset = false;
    m_sounds.fill(nullptr);
    m_roomSounds.clear();
    // A hub that has gone away (the game tears the hub down after the rooms) is not asked.
    if (m_resManager != nullptr && m_resManager == CResManager::getSingletonPtr()) {
        const char* group = m_name.c_str();
        if (exists(m_animationsFile)) m_resManager->GetAnimManager()->UnloadFile(m_animationsFile.c_str(), group);
        if (exists(m_advAnimsList)) m_resManager->GetAdvAnimManager()->UnloadList(m_advAnimsList.c_str(), group);
        if (exists(m_particlesList)) m_resManager->GetParticleManager()->UnloadList(m_particlesList.c_str(), group);
        if (exists(m_soundsList)) m_resManager->GetSoundManager()->UnloadList(m_soundsList.c_str(), group);
        m_ambient.Release();
        aLocaleServer* texts = m_resManager->GetLocaleServer();
        for (const char* path : {"language:Text/Room_common.txt", m_roomTextsPath.c_str(), m_itemTextsPath.c_str()}) {
            if (file_exists(path)) texts->unloadFile(path, group);
        }
        aImageManager* images = m_resManager->GetImageManager();
        images->UnloadList(m_imagesList.c_str(), group);
        for (const std::string* list : {&m_localisedImagesList, &m_extImagesList, &m_localisedExtImagesList}) {
            if (exists(*list)) images->UnloadList(list->c_str(), group);
        }
    } else {
        m_ambient.Release();
    }
    m_background = aImage();
    m_badClickImage = aImage();
    m_hasBackground = false;
    m_state = ROOM_ATTACHED;
}
