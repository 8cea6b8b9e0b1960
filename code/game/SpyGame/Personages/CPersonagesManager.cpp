/*
 * Builds an investigation's personages from its settings file and loads each personage's task
 * scripts room by room. The names those scripts mention are collected in m_scriptNames until
 * CheckNames compares them with the rooms, items, hidden-object groups, personages and texts,
 * logging one line per fault. The manager also keeps the start, active and current personage,
 * keeps each room's pool of hidden-object levels, and saves and loads that state. CreatePersonages
 * must run first: it stores the rooms view that the checks and pools read, and it creates the
 * personages that loading and saving then walk in list order.
 */
#include "CPersonagesManager.h"

#include <algorithm>

#include "Investigation/cStoryValues.h"
#include "items/CSpyItemManager.h"
#include "util/a_locale_server.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_payload.h"
#include "util/a_string_list.h"

namespace {

// A linear search, which keeps the vectors in first-seen order; that order decides the personage
// order and the fallback start personage.
bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// An empty name, a level count and one level (its number and an empty list).
constexpr size_t kMinName = 1;
constexpr size_t kMinRoomPool = 1 + 4;
constexpr size_t kMinLevel = 4 + 4;

}  // namespace

CPersonagesManager::CPersonagesManager() : SaveLoadEntity("<PersonagesManager>") {}
CPersonagesManager::~CPersonagesManager() = default;

void CPersonagesManager::CreatePersonages(const aOptionsFile& settings, CInGameInterface* gameInterface,
                                          CRoomsView* rooms) {
    m_rooms = rooms;
    m_interface = gameInterface;
    const std::string& path = settings.path();
    const std::size_t slash = path.find_last_of('/');
    // The investigation is the name of the folder that holds the settings file. For
    // "data/inv1/s.ini", slash is 9 and before is 4, so substr(5, 4) gives "inv1". For
    // "inv1/s.ini", before is npos and the name starts at 0. A path with no slash, or one whose
    // only slash comes first, gives an empty name.
    const std::size_t before = slash == std::string::npos || slash == 0 ? std::string::npos : path.find_last_of('/', slash - 1);
    const std::string investigation =
        slash == std::string::npos ? std::string() : path.substr(before == std::string::npos ? 0 : before + 1,
                                                                 slash - (before == std::string::npos ? 0 : before + 1));
    cStoryValues values("CPersonagesManager", path);
    values.SetSection("Personages");
    // Keeps the raw read next to the parsed names, so that messages can quote the raw text and
    // tell a missing key from one given empty.
    const auto read = [&](const char* key) {
        const cStoryValues::Raw raw = values.Read(settings, key, ValueKind::Personage, true, true);
        std::vector<std::string> names;
        aOptionsFile::parseList(raw.value, names);
        return std::make_pair(raw, names);
    };
    const auto tell = [&](const char* key, const std::string& value, const std::string& told) {
        values.Tell("CreatePersonages", investigation, key, value, told);
    };
    const auto notGiven = [&](const std::pair<cStoryValues::Raw, std::vector<std::string>>& read) {
        return std::string(!read.first.given ? "is not given" : "is given empty");
    };
    // Every listed name is a personage: one without a task script of its own still has its
    // inventory, and events give it items and tasks.
    const auto list = read("PersonagesList");
    const auto start = read("StartPersonages");
    std::vector<std::string> names;
    if (list.second.empty()) {
        tell("PersonagesList", list.first.value,
             notGiven(list) + ": the personages are those of StartPersonages");
    }
    // Duplicate list entries are dropped, and the first occurrence keeps its place.
    for (const std::string& name : list.second) {
        if (!contains(names, name)) names.push_back(name);
    }
    // Set only when the list yields no names; the start names then become the personages
    // themselves.
    const bool fromStart = names.empty();

    m_startNames.clear();
    std::vector<std::string> leftOut;
    // In list mode a start name that is not listed is collected for the log. In start mode every
    // start name is added to both lists. Repeats are dropped either way.
    for (const std::string& name : start.second) {
        if (!fromStart && !contains(names, name)) {
            leftOut.push_back(name);
            continue;
        }
        if (fromStart && !contains(names, name)) names.push_back(name);
        if (!contains(m_startNames, name)) m_startNames.push_back(name);
    }
    // Without a start personage: the first personage, as the last line says.
    const std::string neutral = !m_startNames.empty() ? std::string()
                                : names.empty()       ? std::string("the investigation has no personage")
                                                      : "starts with '" + names.front() + "'";
    if (start.second.empty()) tell("StartPersonages", start.first.value, notGiven(start) + ": " + neutral);
    for (std::size_t i = 0; i < leftOut.size(); ++i) {
        tell("StartPersonages", leftOut[i],
             "names no personage of PersonagesList: left out" +
                 (i + 1 == leftOut.size() && !neutral.empty() ? "; " + neutral : std::string()));
    }
    if (m_startNames.empty() && !names.empty()) m_startNames.push_back(names.front());

    // Each inventory is initialised with the interface and rooms given here, in list order.
    for (const std::string& name : names) {
        CPersonage& p = AddPersonage(name);
        p.GetInventory().Init(name, gameInterface, rooms);
    }
}

// Returning the existing personage keeps m_names free of duplicates and parallel to m_personages.
// The manager becomes each new personage's owner.
CPersonage& CPersonagesManager::AddPersonage(const std::string& name) {
    if (CPersonage* existing = GetPersonage(name)) return *existing;
    auto personage = std::make_shared<CPersonage>(name);
    personage->SetOwner(this);
    m_personages.push_back(personage);
    m_names.push_back(name);
    return *personage;
}

// The first personage whose name matches exactly, or null.
CPersonage* CPersonagesManager::GetPersonage(const std::string& name) const {
    for (const auto& p : m_personages) {
        if (p->GetNameRef() == name) return p.get();
    }
    return nullptr;
}

void CPersonagesManager::LoadGlobalMapAi(const std::string& folder, const std::string& roomName) {
    // The result of each load is ignored, so a personage with no script for this room is skipped
    // silently.
    for (const std::string& name : m_names) LoadScript(name, folder, roomName);
}

bool CPersonagesManager::LoadScript(const std::string& personage, const std::string& folder,
                                    const std::string& roomName) {
    CPersonage* p = GetPersonage(personage);
    // Passing m_scriptNames lets every load add its names to the set that the next CheckNames call
    // consumes.
    return p != nullptr && p->LoadRoomAiData(folder, roomName, &m_scriptNames);
}

void CPersonagesManager::LoadPersonagesAi(const std::string& folder, const std::string& investigationName) {
    aStringList roomList;
    // Each line of the list file is a room; that room's scripts are read from the subfolder folder
    // + room + "/".
    roomList.LoadFile((folder + "_rooms.list").c_str());
    for (const std::string& name : m_names) {
        CPersonage* p = GetPersonage(name);
        if (p == nullptr) continue;
        for (const std::string& room : roomList.lines()) LoadScript(name, folder + room + "/", room);
        // The investigation-wide script is read after all the room scripts, from the folder
        // itself.
        LoadScript(name, folder, investigationName);
    }
}

namespace {

// Supplies the noun for "names no ..." in CheckNames' log line. A value outside the enum gives an
// empty word.
const char* kindWord(CScriptNames::Name::Kind kind) {
    switch (kind) {
        case CScriptNames::Name::ROOM:
            return "room";
        case CScriptNames::Name::ITEM:
            return "item";
        case CScriptNames::Name::ITEM_ANY:
            return "item of any room";
        case CScriptNames::Name::GROUP:
            return "hidden-object group";
        case CScriptNames::Name::PERSONAGE:
            return "personage";
        case CScriptNames::Name::TEXT:
            return "text";
        case CScriptNames::Name::CLICK_USE:
            return "text (nor EVIDENCE, EVIDENCE_WT, INVCARD)";
        case CScriptNames::Name::REFUSED:
            return "value";
    }
    return "";
}

// True as soon as any room in the view holds the item.
bool hasItemAnyRoom(const CRoomsView& rooms, const std::string& item) {
    for (size_t i = 0, n = rooms.GetRoomCount(); i < n; ++i) {
        const CSpyItemManager* items = rooms.GetRoomItems(rooms.GetRoomNameAt(i));
        if (items != nullptr && items->FindItem(item) != nullptr) return true;
    }
    return false;
}

}  // namespace

int32_t CPersonagesManager::CheckNames(const std::string& investigationName, const std::string& folder,
                                       const aLocaleServer* texts) {
    // The collected names are taken out and reset before the rooms check, so even a call without
    // rooms discards them. Each check then covers only scripts read since the previous one.
    const CScriptNames names = std::move(m_scriptNames);
    m_scriptNames = CScriptNames();
    if (m_rooms == nullptr) return 0;
    const CRoomsView& rooms = *m_rooms;
    int32_t faults = 0;
    for (const CScriptNames::Name& n : names.names) {
        CScriptNames::Name::Kind kind = n.kind;
        // Null both for a name without a room and for a room the view does not know.
        const CSpyItemManager* roomItems = n.room.empty() ? nullptr : rooms.GetRoomItems(n.room);
        // An item of the script's own room, when the script has no room: what any room has.
        if (kind == CScriptNames::Name::ITEM && n.ownRoom && roomItems == nullptr) kind = CScriptNames::Name::ITEM_ANY;
        // What the name stands for, as the line shows it: a counted line's first missing item.
        std::string missing;
        // Captures kind by reference, so it applies the ITEM to ITEM_ANY switch made just above.
        const auto hasItem = [&](const std::string& item) {
            return kind == CScriptNames::Name::ITEM ? roomItems != nullptr && roomItems->FindItem(item) != nullptr
                                                    : hasItemAnyRoom(rooms, item);
        };
        // Every key of a script may be left out: one given empty keeps the key's default.
        if (n.name.empty() && kind != CScriptNames::Name::REFUSED) continue;
        // Lets a REFUSED entry be counted even when its name, and so missing, is empty.
        bool fault = false;
        {
            if (kind == CScriptNames::Name::CLICK_USE) {
                // These three click-use values need no text and are skipped entirely, as
                // kindWord's wording for CLICK_USE says.
                if (n.name == "EVIDENCE" || n.name == "EVIDENCE_WT" || n.name == "INVCARD") continue;
            }
            switch (kind) {
                case CScriptNames::Name::REFUSED:
                    fault = true;
                    missing = n.name;
                    break;
                case CScriptNames::Name::CLICK_USE:
                case CScriptNames::Name::TEXT: {
                    // A room's text shows in that room; one of the investigation's own script's items
                    // shows in whichever room has the item, so only its own texts are told.
                    if (texts == nullptr) break;
                    // A text counts as shown only when it exists in the group and is non-empty.
                    const auto shows = [&](const std::string& group) {
                        const std::u16string* text = texts->findString(n.name.c_str(), group.c_str());
                        return text != nullptr && !text->empty();
                    };
                    // The text group is first taken to be the name's own room.
                    if (shows(n.room)) break;
                    // One of the investigation's own script's items shows its texts in whichever room
                    // has the item.
                    bool shown = false;
                    // The fallback applies only to own-room names whose room is not a known room.
                    // It looks for a room that holds the item named by the section and checks that
                    // room's text group, stopping at the first hit.
                    if (n.ownRoom && rooms.GetRoomItems(n.room) == nullptr) {
                        for (size_t i = 0, count = rooms.GetRoomCount(); i < count && !shown; ++i) {
                            const std::string& room = rooms.GetRoomNameAt(i);
                            const CSpyItemManager* items = rooms.GetRoomItems(room);
                            shown = items != nullptr && items->FindItem(n.section) != nullptr && shows(room);
                        }
                    }
                    if (!shown) missing = n.name;
                    break;
                }
                case CScriptNames::Name::ROOM:
                    // A room counts as present when the view returns an item manager for it.
                    if (rooms.GetRoomItems(n.name) == nullptr) missing = n.name;
                    break;
                case CScriptNames::Name::PERSONAGE:
                    if (GetPersonage(n.name) == nullptr) missing = n.name;
                    break;
                case CScriptNames::Name::GROUP:
                    // An unknown room also makes the group missing, and the log then shows it as
                    // "room:group".
                    if (roomItems == nullptr || roomItems->GetISpyGroups().count(n.name) == 0) {
                        missing = n.room + ":" + n.name;
                    }
                    break;
                case CScriptNames::Name::ITEM:
                case CScriptNames::Name::ITEM_ANY: {
                    // Only room-bound items are reported with their room prefix; ITEM_ANY names
                    // are reported bare.
                    const std::string prefix = kind == CScriptNames::Name::ITEM ? n.room + ":" : std::string();
                    if (n.count == 0) {
                        if (!hasItem(n.name)) missing = prefix + n.name;
                        break;
                    }
                    // A counted name stands for name_1 through name_count, and the check stops at
                    // the first gap. For "key" with count 3, where key_2 is absent, missing
                    // becomes "room:key_2" and key_3 is not checked.
                    for (int32_t i = 1; i <= n.count && missing.empty(); ++i) {
                        const std::string item = n.name + "_" + std::to_string(i);
                        if (!hasItem(item)) missing = prefix + item;
                    }
                    break;
                }
            }
        }
        if (!fault && missing.empty()) continue;
        ++faults;
        // An out-of-range file index gives an empty script name rather than failing.
        std::string file = n.file < names.files.size() ? names.files[n.file] : std::string();
        // Reports the script relative to the folder. With folder "data/inv1/", "data/inv1/a/b.ai"
        // is shown as "a/b.ai".
        if (file.compare(0, folder.size(), folder) == 0) file.erase(0, folder.size());
        // REFUSED entries carry their own message; the other kinds get "names no <kind word>".
        const std::string told = kind == CScriptNames::Name::REFUSED ? n.told : std::string("names no ") + kindWord(kind);
        // A null key means the name came from the section itself.
        const std::string line = "CPersonagesManager::CheckNames(). Investigation '" + investigationName + "', script '" +
                                 file + "' [" + n.section + "]: " + (n.key != nullptr ? n.key : "section") + " '" +
                                 missing + "' " + told + ".";
        log_printf("%s", line.c_str());
    }
    return faults;
}

namespace {

bool hasLine(const std::vector<CFindItemsGroup>& lines, const std::string& name) {
    return std::any_of(lines.begin(), lines.end(), [&](const CFindItemsGroup& g) { return g.GetName() == name; });
}

}  // namespace

// An empty or unknown name leaves only null, so every personage is searched.
bool CPersonagesManager::HasInvTaskLine(const std::string& personage, const std::string& line) const {
    CPersonage* only = GetPersonage(personage);
    for (const auto& p : m_personages) {
        if ((only == nullptr || p.get() == only) && hasLine(p->GetInvestigationInfo().taskLines, line)) return true;
    }
    return false;
}

bool CPersonagesManager::HasRoomTaskLine(const std::string& personage, const std::string& roomName,
                                         const std::string& line) const {
    // Same filter as HasInvTaskLine, but the line is looked up only in each personage's record for
    // that room.
    CPersonage* only = GetPersonage(personage);
    for (const auto& p : m_personages) {
        if (only != nullptr && p.get() != only) continue;
        const auto& records = p->GetRoomInfos();
        const auto it = records.find(roomName);
        if (it != records.end() && hasLine(it->second.taskLines, line)) return true;
    }
    return false;
}

void CPersonagesManager::SetCurrentPersonage(const std::string& name) {
    // Only an active personage that still exists can become current. The inventory is laid out
    // after the switch.
    if (!contains(m_activeNames, name)) return;
    CPersonage* p = GetPersonage(name);
    if (p == nullptr) return;
    m_current = p;
    p->GetInventory().Layout();
}

bool CPersonagesManager::ActivatePersonage(const std::string& name) {
    // Unknown names are refused. Activating a name twice returns true without adding it again.
    if (!contains(m_names, name)) return false;
    if (!contains(m_activeNames, name)) m_activeNames.push_back(name);
    return true;
}

bool CPersonagesManager::DeactivatePersonage(const std::string& name) {
    auto it = std::find(m_activeNames.begin(), m_activeNames.end(), name);
    // Returns false when the name was not active. The current personage is left as it is even when
    // it is the one removed.
    if (it == m_activeNames.end()) return false;
    m_activeNames.erase(it);
    return true;
}

CPersonage* CPersonagesManager::ResetPersonages(bool keepPools) {
    // keepPools false clears and rebuilds every pool; true rebuilds only the pools
    // RebuildISpyPools chooses.
    RebuildISpyPools(!keepPools);
    for (const auto& p : m_personages) p->Reset(true);
    // Active names go back to the start names, and the first of them becomes current.
    m_activeNames = m_startNames;
    m_current = m_activeNames.empty() ? nullptr : GetPersonage(m_activeNames.front());
    return m_current;
}

// The rooms view and the hidden-object pool survive; only personage state is forgotten.
void CPersonagesManager::Clear() {
    m_scriptNames = CScriptNames();
    m_personages.clear();
    m_names.clear();
    m_startNames.clear();
    m_activeNames.clear();
    m_current = nullptr;
}

void CPersonagesManager::BuildISpyPool(const std::string& roomName) {
    CSpyItemManager* items = m_rooms != nullptr ? m_rooms->GetRoomItems(roomName) : nullptr;
    if (items == nullptr) return;
    // operator[] creates the entry, so it is erased again when no levels result; this path never
    // leaves an empty room pool behind.
    CISpyLevels& levels = m_pool[roomName];
    BuildISpyLevels(*items, levels);
    if (levels.empty()) m_pool.erase(roomName);
}

void CPersonagesManager::RebuildISpyPools(bool all) {
    if (all) {
        m_pool.clear();
    } else if (m_rooms != nullptr) {
        for (auto it = m_pool.begin(); it != m_pool.end();) {
            // Drops a room's pool only when the view knows the room and it is an every-full-reset
            // room. Pools of rooms the view does not know are kept.
            const bool drop = m_rooms->GetRoomItems(it->first) != nullptr && m_rooms->IsEveryFullReset(it->first);
            it = drop ? m_pool.erase(it) : std::next(it);
        }
    }
    // Without a rooms view nothing is rebuilt, so a full rebuild leaves the pool empty.
    if (m_rooms == nullptr) return;
    for (size_t i = 0; i < m_rooms->GetRoomCount(); ++i) {
        const std::string& room = m_rooms->GetRoomNameAt(i);
        auto it = m_pool.find(room);
        // Builds every room on a full rebuild, and otherwise only rooms with no pool or an empty
        // one.
        if (all || it == m_pool.end() || it->second.empty()) BuildISpyPool(room);
    }
}

// Writes the current name (empty for none), the active names, then each room with its levels and
// each level's groups. LoadBlock reads the same fields in the same order.
void CPersonagesManager::SaveBlock(aPayloadWriter& out) const {
    out.writeString(m_current != nullptr ? m_current->GetNameRef() : std::string());
    out.writeCount(m_activeNames.size());
    for (const std::string& name : m_activeNames) out.writeString(name);
    out.writeCount(m_pool.size());
    for (const auto& [room, levels] : m_pool) {
        out.writeString(room);
        out.writeCount(levels.size());
        for (const auto& [level, lines] : levels) {
            out.writeInt(level);
            SaveFindGroups(out, lines);
        }
    }
}

// Everything is read into locals and committed only when the reader is still ok at the end, so a
// damaged record leaves the manager unchanged.
bool CPersonagesManager::LoadBlock(aPayloadReader& in) {
    const std::string current = in.readString();
    std::vector<std::string> active(in.readCount(kMinName));
    for (std::string& name : active) name = in.readString();
    // Starts from a copy of the live pool, so rooms absent from the record keep their levels while
    // rooms in it are replaced.
    CISpyPool pool = m_pool;
    for (uint32_t rooms = in.readCount(kMinRoomPool); rooms > 0 && in.ok(); --rooms) {
        const std::string room = in.readString();
        CISpyLevels& levels = pool[room];
        levels.clear();
        // Both loops stop early once the reader fails, so a bad count cannot drive further reads.
        for (uint32_t n = in.readCount(kMinLevel); n > 0 && in.ok(); --n) {
            const int32_t level = in.readInt();
            LoadFindGroups(in, levels[level]);
        }
    }
    if (!in.ok()) return false;
    // The current personage is resolved by name; a name that matches no personage leaves none
    // current. It is not checked against the active list.
    m_current = current.empty() ? nullptr : GetPersonage(current);
    m_activeNames = std::move(active);
    m_pool = std::move(pool);
    return true;
}

aPayloadWriter& CPersonagesManager::SaveSelf(SaveLoadSystem&, aPayloadWriter& out) {
    SaveBlock(out);
    return out;
}

aPayloadReader& CPersonagesManager::LoadSelf(SaveLoadSystem&, aPayloadReader& in) {
    // The stream is returned even after a failed block, so the save system goes on to the next
    // entity.
    if (!LoadBlock(in)) log_puts("CPersonagesManager::LoadSelf(). Damaged record, kept as it was");
    return in;
}

void CPersonagesManager::SaveChildren(SaveLoadSystem& system) {
    // Personages are saved in list order.
    for (const auto& p : m_personages) system.SaveEntity(p.get());
}

void CPersonagesManager::LoadChildren(SaveLoadSystem& system) {
    // Loads into the personages that already exist, in list order, so they must have been created
    // the same way before loading.
    for (const auto& p : m_personages) system.LoadEntity(p.get());
}
