// Loading, starting, stopping and saving an investigation.

#include "CInvestigation.h"

#include <functional>

#include "cStoryValues.h"

#include "Shell/CGameIni.h"
#include "Personages/CPersonagesManager.h"
#include "Shell/ProfilesManager.h"
#include "Dialogs/CInGameInterface.h"
#include "Rooms/Common/CGlobalMap.h"
#include "Rooms/Common/CInvCards.h"
#include "Rooms/Common/CInvDockets.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "a_application.h"
#include "a_input_server.h"
#include "a_resmanager.h"
#include "gfx/a_graphserver.h"
#include "gfx/a_imagemanager.h"
#include "gui_server.h"
#include "gui_window.h"
#include "items/CSpyItemManager.h"
#include "sound/a_ambient_sound.h"
#include "sound/a_music_manager.h"
#include "sound/a_sound_manager.h"
#include "util/a_file.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_string_list.h"
#include "video/a_flash_player.h"

namespace {

// The common texts of all investigations, loaded by Load under the investigation's name as text
// group, and only when the file exists.
const char* const kInvCommonTexts = "language:Text/Inv_common.txt";

// Falls back to 1024 when there is no application or graph server; Create uses it to put the room
// area against the right edge, so at 1024 the area starts at x = 1024 - 845 = 179.
int32_t screenWidth() {
    const aGraphServer* gs = g_application != nullptr ? g_application->getGraphServer() : nullptr;
    return gs != nullptr ? gs->getWidth() : 1024;
}

// Null when there is no resource manager, no sound manager or no such sound in the default list;
// HasSound is asked first so GetSound is never called for a missing name.
aSound* findSound(CResManager* hub, const char* name) {
    aSoundManager* sounds = hub != nullptr ? hub->GetSoundManager() : nullptr;
    if (sounds == nullptr || !sounds->HasSound(name, "")) return nullptr;
    return sounds->GetSound(name, "");
}

// Half the difference of two sizes, as the 16-bit arithmetic shift gives it: a room larger than
// the area gets a negative offset rounded down.
int16_t centreOffset(uint16_t area, uint16_t size) {
    // Worked: area 768 and size 600 give 168 >> 1 = 84; area 845 and size 1000 give -155 >> 1 =
    // -78.
    const int16_t diff = static_cast<int16_t>(static_cast<int32_t>(area) - static_cast<int32_t>(size));
    return static_cast<int16_t>(diff >> 1);
}

}  // namespace

// The members take their in-class values: state STATE_NONE, no remembered state, fade 1 and the
// map allowed.
CInvestigation::CInvestigation() = default;

CInvestigation::~CInvestigation() {
    // Unload returns at once in STATE_NONE and STATE_CREATED, so destroying an investigation that
    // was never loaded releases nothing.
    Unload();
}

// ---------------------------------------------------------------------------------------------
// Saving

aPayloadWriter& CInvestigation::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    (void)system;
    // The fields are written in exactly the order LoadSelf reads them back; moving or adding one
    // must change both methods together.
    out.writeInt(static_cast<int32_t>(m_state));
    out.writeInt(static_cast<int32_t>(m_rememberedState));
    out.writeString(m_lastMapLocation);
    // With no current room an empty name is written, which LoadSelf reads as "no room" without
    // marking a load hole.
    out.writeString(m_currentRoom != nullptr ? m_currentRoom->GetName() : std::string());
    out.writeFloat(m_fade);
    out.writeFlag(m_mapAllowed);
    out.writeCount(m_history.size());
    // History rooms are written by name, oldest first, because the room objects are rebuilt on
    // load and found again through the rooms manager.
    for (const CRoomBase* room : m_history) out.writeString(room != nullptr ? room->GetName() : std::string());
    return out;
}

aPayloadReader& CInvestigation::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    (void)system;
    // Every field is read into locals first, so a short or broken record leaves all members
    // untouched through the check below.
    const int32_t state = in.readInt();
    const int32_t remembered = in.readInt();
    std::string lastMap = in.readString();
    const std::string current = in.readString();
    const float fade = in.readFloat();
    const bool mapAllowed = in.readFlag();
    const uint32_t count = in.readCount(1);
    std::vector<std::string> history;
    // The loop stops as soon as the reader fails, so a damaged count does not go on reading past
    // the record.
    for (uint32_t i = 0; i < count && in.ok(); ++i) history.push_back(in.readString());
    if (!in.ok()) return in;  // the record is refused; the investigation stays as it was

    m_state = static_cast<uint32_t>(state);
    m_rememberedState = static_cast<uint32_t>(remembered);
    m_lastMapLocation = std::move(lastMap);
    m_fade = fade;
    m_mapAllowed = mapAllowed;
    // Cleared on every load and set only when a non-empty saved room name is not found; an empty
    // name restores "no current room" without a hole.
    m_loadHole = false;
    CRoomBase* room = nullptr;
    if (!current.empty()) {
        room = m_rooms != nullptr ? m_rooms->GetRoom(current) : nullptr;
        if (room == nullptr) {
            log_printf("CInvestigation::LoadSelf(). Saved current room '%s' does not exist!", current.c_str());
            m_loadHole = true;
        }
    }
    // Goes through SetCurrentRoom so the cached room name the events read stays in step, also when
    // the room is null.
    SetCurrentRoom(room);
    m_history.clear();
    // A history room that is gone is dropped rather than refusing the whole record, so the history
    // can come back shorter, still oldest first.
    for (const std::string& name : history) {
        CRoomBase* h = m_rooms != nullptr ? m_rooms->GetRoom(name) : nullptr;
        if (h == nullptr) {
            log_printf("CInvestigation::LoadSelf(). Saved history room '%s' does not exist, dropped", name.c_str());
            continue;
        }
        m_history.push_back(h);
    }

    // Selecting the current personage again refreshes the interface from the loaded state, and the
    // current room's tasks and find list are handed to the panel; without a personage the panel is
    // left as it was.
    CPersonage* personage = GetCurrentPersonage();
    if (personage != nullptr) {
        SelectPersonage(personage->GetName());
        if (m_currentRoom != nullptr && m_interface != nullptr) {
            const std::string roomName = m_currentRoom->GetName();
            CPersonage::CRoomInfo& info = personage->GetRoomInfo(roomName);
            m_interface->panel.SetRoomTasks(info.roomTask, &info.findList, roomName);
        }
    }
    return in;
}

void CInvestigation::SaveChildren(SaveLoadSystem& system) {
    // The children are saved in the same order LoadChildren loads them; the interface's tips,
    // panel and message take part only when an interface is set, on both sides alike.
    system.SaveEntity(&m_tipEvents);
    if (m_interface != nullptr) {
        system.SaveEntity(&m_interface->tips);
        system.SaveEntity(&m_interface->panel);
        system.SaveEntity(&m_interface->message);
    }
    system.SaveEntity(m_personages);
    system.SaveEntity(m_rooms);
    system.SaveEntity(&m_events);
}

void CInvestigation::LoadChildren(SaveLoadSystem& system) {
    system.LoadEntity(&m_tipEvents);
    if (m_interface != nullptr) {
        system.LoadEntity(&m_interface->tips);
        system.LoadEntity(&m_interface->panel);
        system.LoadEntity(&m_interface->message);
    }
    system.LoadEntity(m_personages);
    system.LoadEntity(m_rooms);
    system.LoadEntity(&m_events);
    // Loaded children can change which items exist, so the version moves to make readers of
    // GetWorldVersion look again.
    ++m_worldVersion;  // items may have been shown, hidden or moved
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void CInvestigation::Create(CInGameInterface* gameInterface, CRoomsManager* rooms, CPersonagesManager* personages) {
    // Create works once, from STATE_NONE only; a second call is ignored and keeps the first
    // interface and managers.
    if (m_state != STATE_NONE) return;
    m_interface = gameInterface;
    m_rooms = rooms;
    m_personages = personages;
    m_resManager = CResManager::getSingletonPtr();
    m_events.SetInvestigation(this);
    m_tipEvents.Init(gameInterface, this);
    // The room area is 845 by 768 at the top right of the screen; Reset centres every room but the
    // global map inside it.
    m_roomArea = aRect{static_cast<int16_t>(screenWidth() - kRoomAreaWidth), 0, static_cast<uint16_t>(kRoomAreaWidth),
                       static_cast<uint16_t>(kRoomAreaHeight)};
    m_roomFrame = std::make_shared<GUI::Window>("");
    m_state = STATE_CREATED;
}

void CInvestigation::Load(const std::string& root, const std::string& name) {
    // Load needs Create first; Unload then drops any investigation loaded before, so one object
    // can be reused for the next investigation.
    if (m_state == STATE_NONE) return;
    Unload();
    m_name = name;
    log_printf("Load investigation: %s", m_name.c_str());
    SetName("Investigation : " + m_name);
    // The folder is root, name and a slash: root "gamedata:_Investigations/" with name "Case1"
    // gives "gamedata:_Investigations/Case1/", which every later path is built on.
    m_folder = root + m_name + "/";
    m_settings.clear();
    m_settings.load((m_folder + "_investigation.ini").c_str());
    // The rooms are loaded before ReadSettings because it checks the named start room and evidence
    // box against the rooms manager.
    if (m_rooms != nullptr) m_rooms->Load(m_folder, m_name);
    ++m_worldVersion;
    ReadSettings();

    aLocaleServer* texts = m_resManager != nullptr ? m_resManager->GetLocaleServer() : nullptr;
    m_commonTextsPath.clear();
    m_loadedTextsPath.clear();
    // The texts are loaded under the investigation's name as group, and each path is kept only
    // once loaded, so Unload unloads exactly what was loaded.
    if (texts != nullptr && file_exists(kInvCommonTexts)) {
        texts->loadFile(kInvCommonTexts, m_name.c_str());
        m_commonTextsPath = kInvCommonTexts;
    }
    // m_ownLanguage, set by ReadSettings just above, picks the file: the investigation's own
    // Locale folder, or its folder under the game language's texts.
    m_textsPath = m_ownLanguage ? m_folder + "Locale/" + "investigation.txt"
                                : "language:_Investigations/" + m_name + "/" + "investigation.txt";
    if (texts != nullptr && file_exists(m_textsPath.c_str())) {
        texts->loadFile(m_textsPath.c_str(), m_name.c_str());
        m_loadedTextsPath = m_textsPath;
    }
    // The state becomes loaded even when a text file is missing; the checks in Init are what
    // report texts the story names but lacks.
    m_state = STATE_LOADED;
}

int32_t CInvestigation::ReadSettings() {
    // Each value is read from the [Main] section and trimmed of surrounding blanks, so " Hall "
    // names the room "Hall".
    cStoryValues values("CInvestigation", m_settings.path());
    values.SetSection("Main");
    int32_t faults = 0;
    const auto read = [&](const char* key, ValueKind kind) {
        cStoryValues::Raw raw = values.Read(m_settings, key, kind, false, false);
        raw.value = std::string(cStoryValues::Trimmed(raw.value));
        return raw;
    };
    const auto tell = [&](const char* key, const std::string& value, const std::string& told) {
        // Every told fault is counted; the count is what ReadSettings returns.
        ++faults;
        values.Tell("ReadSettings", m_name, key, value, told);
    };
    const auto hasRoom = [&](const std::string& room) {
        // An empty name names no room without asking the rooms manager.
        return !room.empty() && m_rooms != nullptr && m_rooms->HasRoom(room);
    };

    // Where play starts without a start room: the global map, else the first room of the list.
    const auto neutralStart = [&]() -> std::string {
        // The start room is cleared before searching, so it stays empty when neither the map nor
        // any listed room exists; the returned words finish the fault's line. Worked: no global
        // map, _rooms.list lists "Lobby" then "Hall" and only "Hall" is loaded, so play starts in
        // "Hall".
        m_startRoom.clear();
        if (hasRoom(kGlobalMapName)) return "starts on the global map";
        aStringList list;
        list.LoadFile((m_folder + "_rooms.list").c_str());
        for (const std::string& room : list.lines()) {
            if (hasRoom(room)) {
                m_startRoom = room;
                return "starts in '" + room + "'";
            }
        }
        return "the investigation has no room to start in";
    };
    const cStoryValues::Raw start = read("StartRoom", ValueKind::Room);
    // The value read is kept as the start room; only the faulty cases below replace it through
    // neutralStart.
    m_startRoom = start.value;
    // Given empty it is as if not given: play starts on the global map.
    if (start.given && start.value.empty()) {
        if (!hasRoom(kGlobalMapName)) {
            tell("StartRoom", start.value, "is given empty and there is no global map: " + neutralStart());
        }
    } else if (start.given && !hasRoom(start.value)) {
        tell("StartRoom", start.value, "names no room: " + neutralStart());
    } else if (!start.given && !hasRoom(kGlobalMapName)) {
        tell("StartRoom", start.value, "is not given and there is no global map: " + neutralStart());
    }

    // A name the investigation can do without: one naming nothing is told and left out; given
    // empty it is told only where it must name something (`emptyTold`).
    const auto readName = [&](const char* key, ValueKind kind, const std::function<const char*(const std::string&)>& lacks,
                              bool emptyTold, const std::string& without, std::string& into) {
        const cStoryValues::Raw name = read(key, kind);
        // Cleared first, so any told fault leaves the name empty; `lacks` is asked only of a value
        // that was given.
        into.clear();
        if (name.given && name.value.empty()) {
            if (emptyTold) tell(key, name.value, "is given empty: " + without);
        } else if (const char* fault = name.given ? lacks(name.value) : nullptr) {
            tell(key, name.value, std::string(fault) + ": " + without);
        } else {
            // A value not given also ends here and is kept as read.
            into = name.value;
        }
    };
    // Music given empty is not told (emptyTold false): it simply means no music of the
    // investigation's own.
    readName("Music", ValueKind::Sound,
             [&](const std::string& music) { return HasMusic(music) ? nullptr : "names no music"; }, false,
             "plays no music of its own", m_music);
    // The evidence box is a room of its own kind: the Evidences button opens it.
    readName("InvDocketsRoom", ValueKind::Room,
             [&](const std::string& room) -> const char* {
                 if (!hasRoom(room)) return "names no room";
                 // The dynamic_cast checks the room's real type, so a room of any other class is
                 // refused as evidence box.
                 return dynamic_cast<CInvDockets*>(m_rooms->GetRoom(room)) == nullptr ? "names a room that is no evidence box"
                                                                                       : nullptr;
             },
             true, "the investigation has no evidence box", m_invDocketsName);

    const cStoryValues::Raw language = read("InternalLanguage", ValueKind::Word);
    const CGameIni* ini = CGameIni::getSingletonPtr();
    // Any value but the game's language, empty included, takes the texts of the game's language.
    m_ownLanguage = !language.value.empty() && ini != nullptr && language.value == ini->language;
    // Zero when every value could be used.
    return faults;
}

void CInvestigation::Init() {
    // Init needs a loaded investigation and finished resource loading; while resources are still
    // loading it returns with the state still loaded, so it can be called again until it goes
    // through.
    if (m_state != STATE_LOADED) return;
    if (m_resManager != nullptr && !m_resManager->IsDone()) return;

    if (GUI::Server* gui = GUI::Server::getSingletonPtr()) m_frameStyle = gui->GetStyle("rizor_style_gb");
    // The close-up frame takes the style only when the GUI server has one to give; otherwise the
    // frame keeps a null style.
    if (m_roomFrame) m_roomFrame->SetNormalStyle(m_frameStyle);

    // The global map and cards room are found by their fixed names, the evidence box by the name
    // read from the settings, checked for its type again; each stays null when absent.
    m_globalMap = m_rooms != nullptr && m_rooms->HasRoom(kGlobalMapName) ? m_rooms->GetRoom(kGlobalMapName) : nullptr;
    m_invDockets = nullptr;
    if (!m_invDocketsName.empty() && m_rooms != nullptr && m_rooms->HasRoom(m_invDocketsName)) {
        m_invDockets = dynamic_cast<CInvDockets*>(m_rooms->GetRoom(m_invDocketsName));
    }
    m_invCards = m_rooms != nullptr && m_rooms->HasRoom(kInvCardsName) ? m_rooms->GetRoom(kInvCardsName) : nullptr;

    if (m_personages != nullptr) {
        // Personages are made only now, once the rooms exist; the global map's AI is loaded before
        // the personages' own.
        m_personages->CreatePersonages(m_settings, m_interface, m_rooms);
        m_personages->LoadGlobalMapAi(m_folder + "GlobalMap.AI/", kGlobalMapName);
        m_personages->LoadPersonagesAi(m_folder, m_name);
    }
    if (m_rooms != nullptr) {
        // The typed casts hand the rooms null for a special room that is absent or of another
        // class.
        m_rooms->AfterLoadInitRooms(m_folder, dynamic_cast<CInvDockets*>(m_invDockets),
                                    dynamic_cast<CInvCards*>(m_invCards));
    }
    const std::string events = m_folder + "_events.ini";
    // The events file is optional; without it the investigation has no story events.
    if (file_exists(events.c_str())) m_events.AddEvents(events.c_str());
    // What the story names is there: each fault logged once, now, rather than a story that stops.
    if (m_personages != nullptr) {
        // The names the story uses are checked after rooms, personages and events all exist, so a
        // missing room, text or sound is logged here instead of stopping play later.
        m_personages->CheckNames(m_name, m_folder, m_resManager != nullptr ? m_resManager->GetLocaleServer() : nullptr);
    }
    m_events.CheckNames();
    ++m_worldVersion;

    aSoundManager* sounds = m_resManager != nullptr ? m_resManager->GetSoundManager() : nullptr;
    // The sound volume comes from the current player's profile before the fixed sounds are looked
    // up.
    if (sounds != nullptr) sounds->SetVolume(g_currentPlayer.soundVolume);
    // Each of these stays null when its sound is missing; playing code must expect that.
    m_dialogSound = findSound(m_resManager, "dialog_show");
    m_zoomInSound = findSound(m_resManager, "closeup_zoomin");
    m_zoomOutSound = findSound(m_resManager, "closeup_zoomout");
    if (sounds != nullptr) aAmbientSoundSystem::UnloadUnusedSounds(sounds);
    // Ready: Reset and then Entry, or Reset and the saved records, can start a game.
    m_state = STATE_READY;
}

void CInvestigation::Reset(bool keep) {
    // Reset needs Init done; `keep` keeps a run's progress (personages, cards, tip counters and
    // tip events), while false starts them afresh.
    if (m_state <= STATE_LOADED) return;
    m_blinkPhase = -1.0f;
    // The current room is dropped without Leave; Stop is where a room is left.
    SetCurrentRoom(nullptr);
    m_mapAllowed = true;
    m_fade = 1.0f;
    m_lastMapLocation.clear();
    m_history.clear();
    m_highlights.clear();
    m_pickedItem = nullptr;
    m_identItem = nullptr;

    if (m_interface != nullptr) m_interface->HideAll();
    if (m_personages != nullptr) m_personages->ResetPersonages(keep);
    if (m_rooms != nullptr) m_rooms->ResetRooms(m_folder);
    if (auto* cards = dynamic_cast<CInvCards*>(m_invCards)) cards->ResetCards(keep, m_name);
    // The map outlives the games of a run: a fresh game starts it afresh, where it is placed.
    if (!keep && m_globalMap != nullptr) {
        const aVector2 placed = m_globalMap->GetPos();
        m_globalMap->Reset();
        m_globalMap->SetPos(placed);
    }
    // The tip counters are cleared only for a fresh game, the tip events likewise below.
    if (m_interface != nullptr) m_interface->tips.ResetCounters(!keep);
    if (!keep) m_tipEvents.Reset();

    if (m_rooms != nullptr) {
        for (auto& [roomName, room] : m_rooms->GetRooms()) {
            // Rooms are matched to the global map by class name, so the map keeps the position
            // restored above; null entries are skipped.
            if (!room || std::string_view(room->GetClassName()) == CGlobalMap::GetClassStaticName()) continue;
            // Worked: with the area at x 179, width 845, a room 800 wide gets offset 22 and x 201;
            // a room 768 high in an area 768 high gets y 0.
            const int16_t x = static_cast<int16_t>(m_roomArea.x + centreOffset(m_roomArea.width, room->GetWidth()));
            const int16_t y = static_cast<int16_t>(m_roomArea.y + centreOffset(m_roomArea.height, room->GetHeight()));
            room->SetPos(aVector2{static_cast<float>(x), static_cast<float>(y)});
        }
    }
    m_events.ResetAll();
    ++m_worldVersion;

    if (m_interface != nullptr) {
        m_interface->HideAllDialogs();
        CDialogSpyGamePanel& panel = m_interface->panel;
        if (panel.pBlockWidget != nullptr) panel.pBlockWidget->SetVisible(false);
        // Five hints are added on every reset, with `keep` or not, so they add up over a run.
        panel.SetHintsCount(panel.GetHintsCount() + kHintsPerReset);
    }
    if (m_personages != nullptr && !m_personages->GetActiveNames().empty()) {
        // The first active personage becomes the selected one, so the panel always shows someone
        // when any are active.
        SelectPersonage(m_personages->GetActiveNames().front());
    }
    aInputServer* input = g_application != nullptr ? g_application->getInputServer() : nullptr;
    // The mouse is set up again unless the input runs non-exclusive.
    if (input != nullptr && !input->isNonExclusive()) input->initMouse(true, false);

    // No modal phase is open; STATE_RESET then waits for Entry or for loaded records.
    m_rememberedState = kNoState;
    m_state = STATE_RESET;
}

void CInvestigation::Entry() {
    // Entry works only straight after Reset; the history is emptied again because the loaded
    // records are not used on this path.
    if (m_state != STATE_RESET) return;
    m_history.clear();
    if (m_interface != nullptr) {
        m_interface->ShowPanel();
        CDialogSpyGamePanel& panel = m_interface->panel;
        // The Evidences, Clues and Map buttons are usable only when their rooms exist; the map
        // also needs m_mapAllowed.
        if (panel.pEvidences != nullptr) panel.pEvidences->SetEnabled(m_invDockets != nullptr);
        if (panel.pClues != nullptr) panel.pClues->SetEnabled(m_invCards != nullptr);
        if (panel.pMap != nullptr) panel.pMap->SetEnabled(m_mapAllowed && m_globalMap != nullptr);
    }
    if (!m_startRoom.empty()) {
        CRoomBase* start = m_rooms != nullptr && m_rooms->HasRoom(m_startRoom) ? m_rooms->GetRoom(m_startRoom) : nullptr;
        if (start != nullptr) {
            SetCurrentRoom(start);
            start->Enter(nullptr);
            auto* map = dynamic_cast<CGlobalMap*>(m_globalMap);
            // The last map location follows the start room only when the map has a location of
            // that name, else it is cleared.
            if (map != nullptr && map->HasLocation(m_startRoom)) {
                m_lastMapLocation = m_startRoom;
            } else {
                m_lastMapLocation.clear();
            }
            UpdatePanelButtons();
            m_state = STATE_PLAY;
        } else {
            // With a missing start room the state stays STATE_RESET, so the call below fires no
            // event.
            log_printf("CInvestigation::Entry(). Not find start room '%s'.", m_startRoom.c_str());
        }
    } else if (m_globalMap != nullptr) {
        // Without a start room play opens on the global map.
        OpenGlobalMap();
    } else {
        log_puts("CInvestigation::Entry(). Not exist map and not define start room!");
    }
    ChangeToOwnMusic();
    // The first events fire only when the state has left STATE_RESET, that is when a room or the
    // map was opened.
    if (m_state != STATE_RESET) FireNextEvent();
}

void CInvestigation::Stop() {
    // Stop needs Init done; the current room is told it is left before it is dropped.
    if (m_state <= STATE_LOADED) return;
    if (m_currentRoom != nullptr) {
        m_currentRoom->Leave();
        SetCurrentRoom(nullptr);
    }
    aMusicManager* music = m_resManager != nullptr ? m_resManager->GetMusicManager() : nullptr;
    if (music != nullptr && !m_music.empty()) {
        std::string list;
        // The music is stopped only while the investigation's own track plays, so other music
        // keeps playing.
        if (music->GetCurrentMusic(list) == m_music) music->Stop(true);
    }
    // Back to ready, so Reset and Entry can play the same investigation again without loading it.
    m_state = STATE_READY;
}

void CInvestigation::Unload() {
    // Stop runs first so the current room leaves before the rooms manager removes the
    // investigation's rooms.
    if (m_state <= STATE_CREATED) return;
    Stop();
    if (m_rooms != nullptr) m_rooms->RemoveRooms(m_folder);
    if (m_personages != nullptr) m_personages->Clear();
    if (m_interface != nullptr) {
        m_interface->panel.ClearTasks();
        // The panel's inventory is cleared together with the personages that owned it.
        m_interface->panel.SetInventory(nullptr);  // the personages' strips are gone
    }
    aLocaleServer* texts = m_resManager != nullptr ? m_resManager->GetLocaleServer() : nullptr;
    if (texts != nullptr) {
        // The texts are unloaded with the investigation's name as group, which is why m_name is
        // cleared only further down.
        if (!m_commonTextsPath.empty()) texts->unloadFile(m_commonTextsPath.c_str(), m_name.c_str());
        if (!m_loadedTextsPath.empty()) texts->unloadFile(m_loadedTextsPath.c_str(), m_name.c_str());
    }
    m_commonTextsPath.clear();
    m_loadedTextsPath.clear();
    m_events.Clear();
    m_history.clear();
    m_highlights.clear();
    m_pickedItem = nullptr;
    m_identItem = nullptr;
    m_globalMap = nullptr;
    m_invDockets = nullptr;
    m_invCards = nullptr;
    SetCurrentRoom(nullptr);
    m_name.clear();
    m_music.clear();
    m_invDocketsName.clear();
    ++m_worldVersion;
    // Back to created, so Load can take the next investigation.
    m_state = STATE_CREATED;
}

void CInvestigation::ChangeToOwnMusic() {
    aMusicManager* music = m_resManager != nullptr ? m_resManager->GetMusicManager() : nullptr;
    // Empty music is passed on as it stands; how the music manager treats it is its own rule.
    if (music != nullptr) music->ChangeMusic(m_music, g_currentPlayer.musicVolume, true, true, "");
}

void CInvestigation::OpenMenu() {
    // The menu opens only from the plain playing states; from a modal phase the call is ignored
    // and the state kept.
    if (m_state != STATE_PLAY && m_state != STATE_INV_DOCKETS && m_state != STATE_INV_CARDS &&
        m_state != STATE_GLOBAL_MAP) {
        return;
    }
    // The state is remembered so ResumeFromMenu can return to the same room view.
    m_rememberedState = m_state;
    m_state = STATE_MENU;
}

// ---------------------------------------------------------------------------------------------
// Accessors

void CInvestigation::SetCurrentRoom(CRoomBase* room) {
    m_currentRoom = room;
    // Every change of room should go through here, or the name the events read each frame falls
    // out of step.
    m_currentRoomName = room != nullptr ? room->GetName() : std::string();
}

bool CInvestigation::IsMessageVisible() const {
    return m_interface != nullptr && m_interface->message.IsVisible();
}

CPersonage* CInvestigation::GetCurrentPersonage() const {
    return m_personages != nullptr ? m_personages->GetCurrentPersonage() : nullptr;
}

CPersonage* CInvestigation::GetPersonage(const std::string& name) const {
    return m_personages != nullptr ? m_personages->GetPersonage(name) : nullptr;
}

// A move of either counter changes the sum, so readers only compare it for a change, never read
// its size.
uint32_t CInvestigation::GetWorldVersion() const { return m_worldVersion + CSpyItemManager::GetItemsGeneration(); }

// A key names its room: one without a room names no item, as the event actions read it too.
bool CInvestigation::HasItem(const CItemKey& key) const {
    return m_rooms != nullptr && m_rooms->HasItem(key.GetRoomName(), key.GetItemName());
}

CSpyItem* CInvestigation::GetItem(const CItemKey& key) const {
    return m_rooms != nullptr ? m_rooms->GetItem(key.GetRoomName(), key.GetItemName()) : nullptr;
}

bool CInvestigation::HasRoom(const std::string& name) const { return m_rooms != nullptr && m_rooms->HasRoom(name); }

bool CInvestigation::HasInvTaskLine(const std::string& personage, const std::string& line) const {
    return m_personages != nullptr && m_personages->HasInvTaskLine(personage, line);
}

bool CInvestigation::HasRoomTaskLine(const std::string& personage, const std::string& roomName,
                                     const std::string& line) const {
    return m_personages != nullptr && m_personages->HasRoomTaskLine(personage, roomName, line);
}

// A scene plays from its first page on: without it the comics player shows nothing.
bool CInvestigation::HasComics(const std::string& sceneName) const {
    // The scene "intro" needs "language:Comics/intro_p1.jpg"; an empty scene name is refused.
    const std::string firstPage = std::string(kComicsFolder) + sceneName + "_p1.jpg";
    return !sceneName.empty() && file_isSafeDataPath(firstPage.c_str()) && file_exists(firstPage.c_str());
}

// The texts the story's events show are the investigation's own group, as the dialogs look them up.
bool CInvestigation::HasText(const std::string& textId) const {
    const aLocaleServer* texts = m_resManager != nullptr ? m_resManager->GetLocaleServer() : nullptr;
    if (texts == nullptr) return true;  // nothing to tell against
    // Texts are searched in the investigation's own group; a text that exists but is empty counts
    // as missing.
    const std::u16string* text = texts->findString(textId.c_str(), m_name.c_str());
    return text != nullptr && !text->empty();
}

// The movie is opened as "flash:" + its name; one that leaves the game's folders is not played.
bool CInvestigation::HasFlashFile(const std::string& fileName) const {
    const std::string path = "flash:" + fileName;
    // The path must pass the data-path check before its existence is asked.
    return file_isSafeDataPath(path.c_str()) && file_exists(path.c_str());
}

bool CInvestigation::HasRoomText(const std::string& roomName, const std::string& textId) const {
    const aLocaleServer* texts = m_resManager != nullptr ? m_resManager->GetLocaleServer() : nullptr;
    if (texts == nullptr) return true;
    const std::u16string* text = texts->findString(textId.c_str(), roomName.c_str());
    // The room's own group is searched first, then the investigation's group, so either one is
    // enough.
    return (text != nullptr && !text->empty()) || HasText(textId);
}

// The pages of a conversation are "<prefix>_<who>_<page>" of the investigation's texts.
bool CInvestigation::HasTextPrefix(const std::string& prefix) const {
    const aLocaleServer* texts = m_resManager != nullptr ? m_resManager->GetLocaleServer() : nullptr;
    if (texts == nullptr) return true;
    // The prefix "talk" is found when any text of the investigation starts with "talk_"; an empty
    // prefix names nothing.
    return !prefix.empty() && texts->hasPrefix(prefix + "_", m_name);
}

// The events show pictures and play sounds of the global lists, as OnEvent looks them up.
bool CInvestigation::HasPicture(const std::string& name) const {
    aImageManager* images = m_resManager != nullptr ? m_resManager->GetImageManager() : nullptr;
    if (images == nullptr) return true;
    // Without an image manager every picture passes, as with texts; an empty name never does.
    return !name.empty() && images->HasImage(name.c_str(), "");
}

bool CInvestigation::HasSound(const std::string& name) const {
    aSoundManager* sounds = m_resManager != nullptr ? m_resManager->GetSoundManager() : nullptr;
    if (sounds == nullptr) return true;
    // Only the default sound list is searched; an empty name never passes.
    return !name.empty() && sounds->HasSound(name, "");
}

bool CInvestigation::HasMusic(const std::string& name) const {
    aMusicManager* music = m_resManager != nullptr ? m_resManager->GetMusicManager() : nullptr;
    if (music == nullptr) return true;
    // Worked: "menu:theme" looks for track "theme" in list "menu"; "theme" looks in list "";
    // "menu:" has an empty track and is refused.
    const std::size_t colon = name.find(':');
    const std::string list = colon == std::string::npos ? std::string() : name.substr(0, colon);
    const std::string track = colon == std::string::npos ? name : name.substr(colon + 1);
    return !track.empty() && music->FindTrack(track, list) >= 0;
}

bool CInvestigation::HasItemNamed(const std::string& itemName) const {
    if (m_rooms == nullptr) return false;
    for (const auto& [name, room] : m_rooms->GetRooms()) {
        // Every room is searched and the first one holding an item of that name is enough; null
        // rooms are skipped.
        if (room != nullptr && room->GetItemManager().FindItem(itemName) != nullptr) return true;
    }
    return false;
}
