#include "items/cItemValues.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Investigation/cStoryValues.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/CRoomsManager.h"
#include "items/CItemKey.h"
#include "items/CSpyItem.h"
#include "items/CSpyItemManager.h"
#include "a_resmanager.h"
#include "items/objects/CSpyObjManager.h"
#include "items/objects/CSpyObject.h"
#include "sound/a_sound_manager.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_string.h"

namespace {

std::string_view fileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/:\\");
    return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

// A number as a line shows it: "0.3", "100".
std::string shortNumber(double value) { return string_format("%g", value); }

}  // namespace

cItemValues::cItemValues(const char* owner, const char* method, const std::string& room, const aOptionsFile& file)
    : m_owner(owner), m_method(method), m_room(room), m_file(file), m_section(file.getSectionName()) {}

cItemValues::Raw cItemValues::Read(const char* key, ValueKind kind, bool list, bool needed) const {
    Raw raw;
    const ValueRead what{m_owner, m_file.path(), m_section, key, kind, list, needed};
    if (ProbeValueRead(what, raw.value)) {
        raw.given = true;
        return raw;
    }
    raw.given = m_file.hasKey(key);
    if (raw.given) raw.value = m_file.getKey(key);
    return raw;
}

std::string cItemValues::Line(const char* key, std::string_view value, const std::string& told) const {
    std::string line = std::string(m_owner) + "::" + m_method + "(). Room '" + m_room + "', file '" +
                       std::string(fileName(m_file.path())) + "' [" + m_section + "]: " + key;
    line += " '";
    line += value;
    line += "' " + told + ".";
    return line;
}

void cItemValues::Tell(const char* key, std::string_view value, const std::string& told) const {
    const std::string line = Line(key, value, told);
    log_printf("%s", line.c_str());
}

void cItemValues::TellMissing(const char* key, const std::string& outcome) const {
    log_printf("%s::%s(). Room '%s', file '%s' [%s]: %s is missing: %s.", m_owner, m_method, m_room.c_str(),
               std::string(fileName(m_file.path())).c_str(), m_section.c_str(), key, outcome.c_str());
}

int32_t cItemValues::Int(const char* key, int32_t def, int32_t min, int32_t max, bool needed) const {
    const Raw raw = Read(key, ValueKind::Number, false, needed);
    if (!raw.given) {
        if (needed) TellMissing(key, "kept its default " + std::to_string(def));
        return def;
    }
    if (const std::optional<int32_t> v = cStoryValues::Int(raw.value, min, max)) return *v;
    Tell(key, raw.value, cStoryValues::NumberFault(def, min, max));
    return def;
}

float cItemValues::Decimal(const char* key, float def, float min, float max, bool aboveMin) const {
    const Raw raw = Read(key, ValueKind::Number, false, false);
    if (!raw.given) return def;
    float v = 0.0f;
    if (CSpyObject::ParseDecimal(raw.value, v) && (aboveMin ? v > min : v >= min) && v <= max) return v;
    const std::string range = aboveMin ? "above " + shortNumber(min) + " and at most " + shortNumber(max)
                                       : "in [" + shortNumber(min) + ", " + shortNumber(max) + "]";
    Tell(key, raw.value, "is no number " + range + ": kept its default " + shortNumber(def));
    return def;
}

bool cItemValues::Flag(const char* key, bool def) const {
    const Raw raw = Read(key, ValueKind::Flag, false, false);
    if (!raw.given) return def;
    if (const std::optional<bool> f = cStoryValues::Flag(raw.value)) return *f;
    // An integer flag: any number but 0 is true.
    if (const std::optional<int32_t> n = cStoryValues::Int(raw.value, INT32_MIN, INT32_MAX)) return *n != 0;
    Tell(key, raw.value, cStoryValues::FlagFault(def));
    return def;
}

uint32_t cItemValues::Colour(const char* key, uint32_t def) const {
    const Raw raw = Read(key, ValueKind::Colour, false, false);
    if (!raw.given) return def;
    std::size_t digits = 0;
    const std::optional<uint32_t> c = cStoryValues::Colour(raw.value, &digits);
    if (!c) {
        Tell(key, raw.value, string_format("is no colour (hexadecimal AARRGGBB): kept its default %08X", def));
        return def;
    }
    if (digits <= 6) {
        Tell(key, raw.value,
             string_format("has no alpha (hexadecimal AARRGGBB): read as %08X, what is drawn in it is not seen", *c));
    }
    return *c;
}

int32_t cItemValues::OneOf(const char* key, std::initializer_list<std::pair<const char*, int32_t>> words,
                           int32_t def) const {
    const Raw raw = Read(key, ValueKind::Other, false, false);
    if (!raw.given) return def;
    std::string list;
    const char* defWord = nullptr;
    for (const auto& [word, value] : words) {
        if (raw.value == word) return value;
        list += (list.empty() ? "" : ", ") + std::string(word);
        if (value == def && defWord == nullptr) defWord = word;
    }
    Tell(key, raw.value, "is none of " + list + ": kept its default " + (defWord != nullptr ? defWord : "(none)"));
    return def;
}

std::string cItemValues::Name(const char* key, ValueKind kind, const char* what,
                              const std::function<bool(const std::string&)>& exists, const char* outcome,
                              bool needed, bool* given) const {
    const Raw raw = Read(key, kind, false, needed);
    if (given != nullptr) *given = raw.given;
    if (!raw.given) {
        if (needed) TellMissing(key, outcome);
        return {};
    }
    const std::string value(cStoryValues::Trimmed(raw.value));
    if (!value.empty() && exists(value)) return value;
    Tell(key, raw.value, (value.empty() ? std::string("has no value: ") : "names no " + std::string(what) + ": ") + outcome);
    return {};
}

// ---- the items' files

namespace {

enum class Check : uint8_t {
    Class,      // the item's class
    Objects,    // "Object": a list of the room's objects
    Object,     // one object of the room
    Level,      // the difficulty level
    Flag,       // an integer flag or true/false
    Word,       // any text but none
    WordList,   // a list of any texts
    QuestKind,  // one of the quest kinds
    Flash,      // one of the flash modes
    Win,        // one of the win conditions
    Restart,    // "min/max" seconds
    HotSpot,    // a list of integers
    Sound,      // a sound of the room or of the game
    // The names below are checked once every room of the investigation is made (CheckItemNames).
    ItemByName,     // an item of any room by its name alone: the one applied to the item
    ItemOfAnyRoom,  // an item of the room, or "room:item"
    ItemList,       // a list of those
    ItemGroup,      // a group the room's items make ("Group")
    Room,           // a room of the investigation
};

// A name read, to be looked up once the rooms it may name are made.
struct PendingName {
    const CRoomsManager* rooms;  // whose rooms the name is looked up in
    std::string room, file, section, key, value;
    Check check;
};
std::vector<PendingName> s_pendingNames;

struct ItemKey {
    const char* name;
    Check check;
    bool flagDefault = false;
};

// Every key an item reads, with its check; the classes' own keys after.
constexpr ItemKey kItemKeys[] = {
    {"Class", Check::Class},
    {"Object", Check::Objects},
    {"DiffLevel", Check::Level},
    {"IsISpyItem", Check::Flag},
    {"ISpyGroup", Check::Word},
    {"Group", Check::Word},
    {"Visible", Check::Flag, true},
    {"IsQuestItem", Check::QuestKind},
    {"NotVanishOnApply", Check::Flag},
    {"HighlightOnMouseHover", Check::Flag},
    {"Flash", Check::Flash},
    {"MagicStars", Check::Flag},
    {"HighlightForLocked", Check::Flag},
    {"AutoLockAfterOneUse", Check::Flag},
    {"AutoActivateOnUnlock", Check::Flag},
    {"AutoActivateOnAnimFinish", Check::Flag},
    {"AutoPickItem", Check::Flag},
    {"ObjectOnMouseHover", Check::Object},
    {"ObjectOnItemLocked", Check::Object},
    {"UsedItem", Check::ItemByName},
    {"IsWinItem", Check::Win},
    {"DepFromAccessItem", Check::ItemOfAnyRoom},
    {"DepFromAccessGroup", Check::ItemGroup},
    {"DepFromVisibleItem", Check::ItemOfAnyRoom},
    {"DepFromVisibleGroup", Check::ItemGroup},
    {"DepFromInvisibleItem", Check::ItemOfAnyRoom},
    {"DepFromInvisibleGroup", Check::ItemGroup},
    {"AutoRestartAnim", Check::Restart},
    {"StartAnimOnUnlock", Check::Flag},
    {"CursorHotSpot", Check::HotSpot},
    {"DisableCheat", Check::Flag},
    {"UserData", Check::Word},
    {"SoundOnClickUse", Check::Sound},
    {"SoundOnBadClickUse", Check::Sound},
    {"SoundOnApplyItem", Check::Sound},
    {"SoundOnBadApplyItem", Check::Sound},
    {"SoundOnUnlock", Check::Sound},
    {"SoundOnPick", Check::Sound},
    {"SoundOnPlayAnim", Check::Sound},
    {"LoopAnimSound", Check::Flag},
};
constexpr ItemKey kContainerKeys[] = {{"ContainerShow", Check::ItemList}, {"ContainerHide", Check::ItemList}};
// The rooms a room leads to may be made after it: looked up with the other names.
constexpr ItemKey kUseRoomKey[] = {{"UseRoom", Check::Room}};

const char* const kItemClasses[] = {"Item", "Container", "ZoomRoom", "Door"};

const std::string* keyOf(const aOptionsFile::Section& s, std::string_view key) {
    for (const auto& kv : s.keys) {
        if (kv.first == key) return &kv.second;
    }
    return nullptr;
}

void eraseKey(aOptionsFile::Section& s, std::string_view key) {
    std::erase_if(s.keys, [key](const auto& kv) { return kv.first == key; });
}

void writeKey(aOptionsFile::Section& s, std::string_view key, const std::string& value) {
    for (auto& kv : s.keys) {
        if (kv.first == key) {
            kv.second = value;
            return;
        }
    }
    s.keys.emplace_back(std::string(key), value);
}

bool isClass(const std::string& name) {
    return std::find_if(std::begin(kItemClasses), std::end(kItemClasses),
                        [&name](const char* c) { return name == c; }) != std::end(kItemClasses);
}

// "min/max" or "min", each a decimal number of at least 0: 2 when both are, 1 when only the
// minimum is (the maximum is then the minimum), 0 when the minimum is not.
int restartNumbers(const std::string& text) {
    const std::size_t slash = text.find('/');
    float v = 0.0f;
    if (!CSpyObject::ParseDecimal(text.substr(0, slash), v) || !(v >= 0.0f)) return 0;
    return slash == std::string::npos || (CSpyObject::ParseDecimal(text.substr(slash + 1), v) && v >= 0.0f) ? 2 : 1;
}

struct Checker {
    const std::string& room;
    const CSpyObjManager& objects;
    const CRoomsManager* rooms;
    aSoundManager* sounds;

    bool hasSound(const std::string& n) const {
        return sounds == nullptr || sounds->HasSound(n, room) || sounds->HasSound(n, std::string());
    }

    // Reads one key of the file's current section `s` with its check: a value given by the probe is
    // written into the section, a refused one told (and taken out where the item has a default).
    void check(const cItemValues& values, aOptionsFile::Section& s, const ItemKey& k) const {
        const bool list = k.check == Check::Objects || k.check == Check::WordList || k.check == Check::HotSpot ||
                          k.check == Check::ItemList;
        ValueKind kind = ValueKind::Other;
        switch (k.check) {
            case Check::Level:
            case Check::Restart:
            case Check::HotSpot: kind = ValueKind::Number; break;
            case Check::Flag: kind = ValueKind::Flag; break;
            case Check::Word:
            case Check::WordList: kind = ValueKind::Word; break;
            case Check::Sound: kind = ValueKind::Sound; break;
            case Check::ItemByName: kind = ValueKind::ItemByName; break;
            case Check::ItemOfAnyRoom:
            case Check::ItemList: kind = ValueKind::ItemOfAnyRoom; break;
            case Check::ItemGroup: kind = ValueKind::ItemGroup; break;
            case Check::Room: kind = ValueKind::Room; break;
            default: break;
        }
        const cItemValues::Raw raw = values.Read(k.name, kind, list, false);
        if (!raw.given) return;
        const std::string* held = keyOf(s, k.name);
        if (held == nullptr || *held != raw.value) writeKey(s, k.name, raw.value);
        const std::string value(cStoryValues::Trimmed(raw.value));
        const auto refuse = [&](const std::string& told, bool erase) {
            values.Tell(k.name, raw.value, told);
            if (erase) eraseKey(s, k.name);
        };
        switch (k.check) {
            case Check::Class:
                if (!isClass(value)) refuse("is no item class (Item, Container, ZoomRoom or Door): the item is left out", false);
                return;
            case Check::Objects: {
                std::vector<std::string> names;
                aOptionsFile::parseList(raw.value, names);
                if (names.empty()) {
                    // The default: the object named as the item (any case), whose item it would be.
                    const std::string lower = string_toLower(s.name);
                    std::string named;
                    for (const auto& o : objects.GetObjects()) {
                        if (string_toLower(o->GetName()) == lower) {
                            named = o->GetName();
                            break;
                        }
                    }
                    if (!named.empty()) {
                        values.Tell(k.name, raw.value, "has no value: kept its default " + named);
                        writeKey(s, k.name, named);
                        return;
                    }
                    return refuse("has no value: the item has no object", true);
                }
                // A name of no object of the room makes no item of it, and that is no fault: the
                // files may describe items of objects a room does not have.
                return;
            }
            case Check::Object:
                if (value.empty()) return refuse("has no value: the item shows none", true);
                if (!objects.HasObject(value)) refuse("names no object of the room: the item shows none", true);
                return;
            case Check::Level:
                // Any whole number, kept in 8 bits.
                if (!cStoryValues::Int(raw.value, INT32_MIN, INT32_MAX)) refuse("is no whole number: kept its default 1", true);
                return;
            case Check::Flag: {
                std::optional<bool> f = cStoryValues::Flag(raw.value);
                if (!f) {
                    if (const std::optional<int32_t> n = cStoryValues::Int(raw.value, INT32_MIN, INT32_MAX)) f = *n != 0;
                }
                if (!f) return refuse(cStoryValues::FlagFault(k.flagDefault), true);
                // The item reads the flag as a number.
                if (value != (*f ? "1" : "0")) writeKey(s, k.name, *f ? "1" : "0");
                return;
            }
            case Check::Word:
            case Check::WordList:
                if (value.empty()) refuse("has no value: taken as none", false);
                return;
            case Check::QuestKind:
                if (value != "Inventory" && value != "Cursor" && value != "OnlyCursor") {
                    refuse("is none of Inventory, Cursor, OnlyCursor: the item is no quest item", false);
                }
                return;
            case Check::Flash:
                if (value != "Rapid" && value != "Smooth") refuse("is none of Rapid, Smooth: the item does not flash", false);
                return;
            case Check::Win:
                if (value != "CLICKUSE" && value != "InInventory" && value != "Examine" && value != "Unlocked") {
                    refuse("is none of CLICKUSE, InInventory, Examine, Unlocked: the item wins nothing", false);
                }
                return;
            case Check::Restart:
                switch (restartNumbers(value)) {
                    case 0: return refuse("is no number of seconds (min/max) of at least 0: kept its default 0", true);
                    case 1: return refuse("has no maximum of seconds (min/max): the maximum is the minimum", false);
                    default: return;
                }
            case Check::HotSpot: {
                std::vector<std::string> parts;
                aOptionsFile::parseList(raw.value, parts);
                const bool numbers = !parts.empty() && std::all_of(parts.begin(), parts.end(), [](const std::string& p) {
                    return cStoryValues::Int(p, INT32_MIN, INT32_MAX).has_value();
                });
                if (!numbers) refuse("is no list of integers: kept its default 0, 0", true);
                return;
            }
            case Check::Sound:
                if (value.empty()) return refuse("has no value: the item plays none", true);
                if (!hasSound(value)) refuse("names no sound: the item plays none", true);
                return;
            case Check::ItemByName:
            case Check::ItemOfAnyRoom:
            case Check::ItemList:
            case Check::ItemGroup:
            case Check::Room:
                if (value.empty()) return refuse("has no value: taken as none", false);
                // Without a rooms manager there is no investigation to look the name up in.
                if (rooms != nullptr) {
                    s_pendingNames.push_back(
                        {rooms, room, std::string(fileName(values.File().path())), values.Section(), k.name,
                         raw.value, k.check});
                }
                return;
        }
    }
};

}  // namespace

void cItemValues::CheckItemFiles(const std::string& room, aOptionsFile& items, aOptionsFile& itemsExt,
                                 const CSpyObjManager& objects, const CRoomsManager* rooms) {
    CResManager* hub = CResManager::getSingletonPtr();
    const Checker checker{room, objects, rooms, hub != nullptr ? hub->GetSoundManager() : nullptr};
    // The room's names read before are read again now.
    std::erase_if(s_pendingNames, [&room, rooms](const PendingName& p) { return p.rooms == rooms && p.room == room; });
    // The first section of each name in the items file: the one the extension file merges into.
    std::unordered_map<std::string_view, std::size_t> firstOfName;
    for (std::size_t i = 0; i < items.sections().size(); ++i) firstOfName.emplace(items.sections()[i].name, i);
    std::unordered_map<std::string_view, std::size_t> extOfName;
    for (std::size_t i = 0; i < itemsExt.sections().size(); ++i) extOfName.emplace(itemsExt.sections()[i].name, i);

    // A section's class as the merged section has it.
    const auto classOf = [&](const aOptionsFile::Section* ext, const aOptionsFile::Section* own) -> std::string {
        if (ext != nullptr) {
            if (const std::string* c = keyOf(*ext, "Class")) return *c;
        }
        if (own != nullptr) {
            if (const std::string* c = keyOf(*own, "Class")) return *c;
        }
        return "Item";
    };
    // Reads the keys of the file's section at `index`, all but those `skip` holds.
    const auto readSection = [&](aOptionsFile& file, std::size_t index, const aOptionsFile::Section* skip,
                                 const std::string& itemClass) {
        file.selectSectionAt(index);
        aOptionsFile::Section& s = file.sections()[index];
        const cItemValues values("CSpyItemManager", "CreateItems", room, file);
        const auto readKeys = [&](const auto& keys) {
            for (const ItemKey& k : keys) {
                // The keys the section has (a key left out is the item's default), but those the
                // extension file gives instead.
                if (keyOf(s, k.name) == nullptr || (skip != nullptr && keyOf(*skip, k.name) != nullptr)) continue;
                checker.check(values, s, k);
            }
        };
        readKeys(kItemKeys);
        if (itemClass == "Container") readKeys(kContainerKeys);
        if (itemClass == "Door" || itemClass == "ZoomRoom") readKeys(kUseRoomKey);
    };
    // The extension file first: its values replace the items file's.
    for (std::size_t i = 0; i < itemsExt.sections().size(); ++i) {
        const aOptionsFile::Section& e = itemsExt.sections()[i];
        if (e.keys.empty()) continue;
        const auto own = firstOfName.find(e.name);
        const aOptionsFile::Section* ownSection = own != firstOfName.end() ? &items.sections()[own->second] : nullptr;
        readSection(itemsExt, i, nullptr, classOf(&e, ownSection));
    }
    for (std::size_t i = 0; i < items.sections().size(); ++i) {
        const std::string& name = items.sections()[i].name;
        const auto first = firstOfName.find(name);
        const bool isFirst = first != firstOfName.end() && first->second == i;
        const auto ext = isFirst ? extOfName.find(name) : extOfName.end();
        const aOptionsFile::Section* extSection = ext != extOfName.end() ? &itemsExt.sections()[ext->second] : nullptr;
        const std::string itemClass = classOf(extSection, &items.sections()[i]);
        readSection(items, i, extSection, itemClass);
        // A door or a close-up leads to the room its files name: told once where neither names one,
        // in the file that gives the class.
        if (itemClass != "Door" && itemClass != "ZoomRoom") continue;
        if (keyOf(items.sections()[i], "UseRoom") != nullptr || (extSection != nullptr && keyOf(*extSection, "UseRoom") != nullptr)) {
            continue;
        }
        const bool inExt = extSection != nullptr && keyOf(*extSection, "Class") != nullptr;
        aOptionsFile& file = inExt ? itemsExt : items;
        file.selectSectionAt(inExt ? ext->second : i);
        cItemValues("CSpyItemManager", "CreateItems", room, file).TellMissing("UseRoom", "the item leads nowhere");
    }
    // The sections only the extension file has.
    for (std::size_t i = 0; i < itemsExt.sections().size(); ++i) {
        const aOptionsFile::Section& e = itemsExt.sections()[i];
        if (e.keys.empty() || firstOfName.count(e.name) != 0) continue;
        const std::string itemClass = classOf(&e, nullptr);
        if ((itemClass != "Door" && itemClass != "ZoomRoom") || keyOf(e, "UseRoom") != nullptr) continue;
        itemsExt.selectSectionAt(i);
        cItemValues("CSpyItemManager", "CreateItems", room, itemsExt).TellMissing("UseRoom", "the item leads nowhere");
    }
    items.firstSection();
    itemsExt.firstSection();
}

void cItemValues::CheckItemNames(const CRoomsManager& rooms) {
    if (s_pendingNames.empty()) return;
    std::vector<PendingName> pending;
    pending.swap(s_pendingNames);
    // The names of all items of all rooms, made once for the item applied by its name alone.
    std::unordered_set<std::string> allNames;
    bool allMade = false;
    const auto itemOfAnyName = [&](const std::string& name) {
        if (!allMade) {
            allMade = true;
            for (const auto& [roomName, room] : rooms.GetRooms()) {
                CSpyItemManager& items = room->GetItemManager();
                for (items.FirstItem(); !items.IsItemsEnd(); items.NextItem()) {
                    allNames.insert(items.GetCurrentItem()->GetKeyRef().GetItemName());
                }
            }
        }
        return allNames.count(name) != 0;
    };
    const auto roomOf = [&rooms](const std::string& name) -> CRoomBase* {
        const auto it = rooms.GetRooms().find(name);
        return it != rooms.GetRooms().end() ? it->second.get() : nullptr;
    };
    // As the item resolves it: its own room's item, or "room:item".
    const auto itemOfKey = [&](const std::string& room, const std::string& text) {
        const CItemKey key(text);
        const std::string& inRoom = key.GetRoomName().empty() ? room : key.GetRoomName();
        CRoomBase* r = roomOf(inRoom);
        return r != nullptr && r->GetItemManager().FindItem(key.GetItemName()) != nullptr;
    };
    for (const PendingName& p : pending) {
        // Names read for another rooms manager are let go: its load ended with no look-up.
        if (p.rooms != &rooms) continue;
        const auto tell = [&p](const std::string& told) {
            log_printf("CRoomsManager::AfterLoadInitRooms(). Room '%s', file '%s' [%s]: %s '%s' %s.", p.room.c_str(),
                       p.file.c_str(), p.section.c_str(), p.key.c_str(), p.value.c_str(), told.c_str());
        };
        const std::string value(cStoryValues::Trimmed(p.value));
        switch (p.check) {
            case Check::ItemByName:
                if (!itemOfAnyName(value)) {
                    tell("names no item of any room: nothing can be applied to the item, it stays locked");
                }
                break;
            case Check::ItemOfAnyRoom:
                if (!itemOfKey(p.room, value)) tell("names no item: the item does not wait on it");
                break;
            case Check::ItemList: {
                std::vector<std::string> names;
                aOptionsFile::parseList(p.value, names);
                const char* does = p.key == "ContainerShow" ? "shows" : "hides";
                for (const std::string& n : names) {
                    if (!itemOfKey(p.room, n)) {
                        tell("names no item '" + n + "': the container " + does + " nothing of it");
                    }
                }
                break;
            }
            case Check::ItemGroup: {
                CRoomBase* r = roomOf(p.room);
                if (r == nullptr || std::as_const(r->GetItemManager()).GetGroup(value) == nullptr) {
                    tell("names no group of the room's items: the item does not wait on it");
                }
                break;
            }
            case Check::Room:
                if (!rooms.HasRoom(value)) tell("names no room of the investigation: the item leads nowhere");
                break;
            default: break;
        }
    }
}
