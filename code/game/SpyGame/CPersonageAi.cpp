// The personage's task scripts: ".ai" files in the sectioned settings format.

#include <algorithm>
#include <cstdlib>

#include "CPersonage.h"
#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_string.h"

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// Scans in order, so with duplicate keys the first one wins. Null when the key is absent.
const std::string* findKey(const Keys& keys, std::string_view name) {
    for (const auto& [key, value] : keys) {
        if (key == name) return &value;
    }
    return nullptr;
}

// An absent key reads as an empty text.
std::string keyText(const Keys& keys, std::string_view name) {
    const std::string* value = findKey(keys, name);
    return value != nullptr ? *value : std::string();
}

// An absent key reads as 0.
int32_t keyInt(const Keys& keys, std::string_view name) {
    const std::string* value = findKey(keys, name);
    return value != nullptr ? string_atol(value->c_str()) : 0;
}

// Parses in base 10 and keeps the low 32 bits of the result.
uint32_t toUnsigned(const std::string& value) {
    return static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
}

// Reads a "sign text :" part at `pos` of the entry; false when the entry has no such part there.
// `ok` turns false when the sign stands without its closing colon.
bool readPart(const std::string& entry, size_t& pos, char sign, std::string& out, bool& ok) {
    // Once ok is false, later calls read nothing. A broken part thus stops the reading of every
    // part after it in the entry.
    if (!ok || pos >= entry.size() || entry[pos] != sign) return false;
    const size_t colon = entry.find(':', pos + 1);
    if (colon == std::string::npos) {
        ok = false;
        return false;
    }
    // out gets the text between the sign and the colon, and pos moves past the colon. For example,
    // "@Bob:#Hall:..." at 0 reads "Bob" and leaves pos at 5.
    out.assign(entry, pos + 1, colon - pos - 1);
    pos = colon + 1;
    return true;
}

}  // namespace

// The path is the folder and name joined as they are, so the folder needs its own trailing
// separator. The call fails only without a name or without the file.
bool CPersonage::LoadRoomAiData(const std::string& folder, const std::string& roomName) {
    if (m_personageName.empty()) return false;
    const std::string path = folder + m_personageName + ".ai";
    if (!file_exists(path.c_str())) return false;
    aOptionsFile script;
    script.load(path.c_str());
    LoadRoomAiData(script, roomName);
    return true;
}

// Sections are read in file order. "INVESTIGATION" and "ROOM" are known by name, and every other
// section is taken as an item of this room, named by the section.
void CPersonage::LoadRoomAiData(const aOptionsFile& script, const std::string& roomName) {
    const auto& sections = script.sections();
    for (size_t s = 0; s < sections.size(); ++s) {
        const aOptionsFile::Section& section = sections[s];
        if (section.name == "INVESTIGATION") {
            for (const auto& [key, value] : section.keys) {
                if (key == "InvTask") {
                    m_investigation.invTask = value;
                } else {
                    // The investigation's other task keys never take the group form.
                    ReadTaskKey(key, value, m_investigation.taskLines, false);
                }
            }
        } else if (section.name == "ROOM") {
            // The room's record is created on first use and filled key by key, so repeated loads
            // overwrite only the keys they contain.
            CRoomInfo& room = m_rooms[roomName];
            for (const auto& [key, value] : section.keys) {
                if (key == "FirstEnter") {
                    room.firstEnterLoaded = value;
                } else if (key == "EnterToRoom") {
                    room.enterToRoomLoaded = value;
                } else if (key == "RoomTask") {
                    room.roomTaskLoaded = value;
                } else if (key == "ISpyItemsCount") {
                    room.iSpyItemsCount = static_cast<int32_t>(toUnsigned(value));
                } else if (key == "ISpyDiffLevel") {
                    // The difficulty level is capped at 5.
                    room.iSpyDiffLevel = std::min<uint32_t>(toUnsigned(value), 5);
                } else if (key == "ShuffleTasks") {
                    room.shuffleTasks = string_atol(value.c_str()) != 0;
                } else {
                    ReadTaskKey(key, value, room.taskLines, true);
                }
            }
        } else {
            ReadItemSection(script, s, roomName);
        }
    }
}

// Keys other than the task keys are ignored. "MustPickGroups" counts only where groups are
// allowed, which is in rooms.
void CPersonage::ReadTaskKey(const std::string& key, const std::string& value, std::vector<CFindItemsGroup>& lines,
                             bool allowGroups) {
    if (key == "MustClickItems") {
        ParseTaskList(value, lines, CFindItem::TYPE_CLICK, false);
    } else if (key == "MustUseItems") {
        ParseTaskList(value, lines, CFindItem::TYPE_USE, false);
    } else if (key == "MustPickItems") {
        ParseTaskList(value, lines, CFindItem::TYPE_PICK, false);
    } else if (allowGroups && key == "MustPickGroups") {
        ParseTaskList(value, lines, CFindItem::TYPE_PICK, true);
    }
}

// The item's record is built afresh and replaces any earlier one for the same room and item,
// counters included.
void CPersonage::ReadItemSection(const aOptionsFile& script, size_t section, const std::string& roomName) {
    const aOptionsFile::Section& s = script.sections()[section];
    const Keys& keys = s.keys;
    CItemInfo info;
    info.aboutLoaded = keyText(keys, "About");
    info.clickUseLoaded = keyText(keys, "ClickUse");
    info.successApplyLoaded = keyText(keys, "SuccessApply");
    info.badUseLoaded = keyText(keys, "BadUse");
    if (const std::string* useTo = findKey(keys, "UseTo")) {
        std::vector<std::string> entries;
        aOptionsFile::parseList(*useTo, entries);
        bool special = false;
        for (const std::string& e : entries) {
            info.useToLoaded.emplace_back(e);
            const std::string& item = info.useToLoaded.back().GetItemName();
            // A "ONESELF" or "NONE" target is meant to stand alone. When it shares the list, the
            // error is logged but every entry is still kept.
            special = special || item == "ONESELF" || item == "NONE";
        }
        if (special && entries.size() > 1) LogExpressionError(*useTo);
    }
    if (const std::string* v = findKey(keys, "ChangeItemInfoAtUse")) ParseKey_ChangeItemInfo(*v, info.changesAtUse);
    if (const std::string* v = findKey(keys, "ChangeItemInfoAtPick")) ParseKey_ChangeItemInfo(*v, info.changesAtPick);
    if (const std::string* v = findKey(keys, "ChangeStateAtUse")) ChangeState(*v, info.stateChangesAtUse);
    if (const std::string* v = findKey(keys, "CursorBigItem")) info.cursorBigItem = CItemKey(*v);
    // Any non-zero value hides the cursor.
    info.hideCursorInRoom = keyInt(keys, "HideCursorInRoom") != 0;
    info.addScoreOnPick = keyInt(keys, "AddScoreOnPick");
    info.addScoreOnApplyItem = keyInt(keys, "AddScoreOnApplyItem");
    m_items[CItemKey(roomName, s.name)] = std::move(info);
}

void CPersonage::LogExpressionError(const std::string& value) const {
    log_printf("CPersonage::LoadRoomAiData(). Error in expression: %s", value.c_str());
}

// An entry starting with "*" makes a hidden line. An entry "name[n]" expands into n items name_1
// to name_n; "*Coin[3]" gives a hidden line "Coin" with Coin_1, Coin_2 and Coin_3. Otherwise the
// entry is a group line with no items or a line of one item.
void CPersonage::ParseTaskList(const std::string& value, std::vector<CFindItemsGroup>& target, int32_t type,
                               bool groupForm) {
    std::vector<std::string> entries;
    aOptionsFile::parseList(value, entries);
    for (std::string& entry : entries) {
        bool visible = true;
        if (entry[0] == '*') {
            visible = false;
            entry.erase(0, 1);
            if (entry.empty()) continue;
        }
        const size_t open = entry.rfind('[');
        if (open != std::string::npos && entry.back() == ']') {
            int32_t count = string_atol(entry.c_str() + open + 1);
            // A count outside 0 to kMaxCountedItems is logged and clamped to the nearer end.
            if (count < 0 || count > kMaxCountedItems) {
                LogExpressionError(entry);
                count = count < 0 ? 0 : kMaxCountedItems;
            }
            // A zero count adds no line.
            if (count == 0) continue;
            CFindItemsGroup line;
            line.name.assign(entry, 0, open);
            line.initiallyVisible = line.visible = visible ? 1 : 0;
            line.items.reserve(static_cast<size_t>(count));
            for (int32_t i = 1; i <= count; ++i) line.AddItem(line.name + "_" + std::to_string(i), type);
            target.push_back(std::move(line));
        } else if (groupForm) {
            CFindItemsGroup line;
            line.name = entry;
            line.initiallyVisible = line.visible = visible ? 1 : 0;
            target.push_back(std::move(line));
        } else {
            target.emplace_back(entry, type, visible);
        }
    }
}

// Each entry reads "@personage:#room:$item:Type:value", and each of the first three parts may be
// left out as long as the order holds. For example, "#Hall:$Lamp:About:Lit" targets Lamp in Hall
// with type "About" and value "Lit".
void CPersonage::ParseKey_ChangeItemInfo(const std::string& value, std::vector<CItemInfoChange>& target) {
    std::vector<std::string> entries;
    aOptionsFile::parseList(value, entries);
    for (const std::string& entry : entries) {
        CItemInfoChange change;
        std::string room, item;
        size_t pos = 0;
        bool ok = true;
        readPart(entry, pos, '@', change.personage, ok);
        readPart(entry, pos, '#', room, ok);
        readPart(entry, pos, '$', item, ok);
        change.target = CItemKey(room, item);
        // A broken part also counts as a missing type.
        const size_t colon = ok ? entry.find(':', pos) : std::string::npos;
        if (colon == std::string::npos) {
            log_printf("CPersonage::ParseKey_ChangeItemInfo(). [%s] Not found type in script '%s'",
                       m_personageName.c_str(), entry.c_str());
            // Without a type, the rest of the entry becomes the value and the type stays empty.
            change.value.assign(entry, pos);
        } else {
            change.type.assign(entry, pos, colon - pos);
            change.value.assign(entry, colon + 1);
            // "CLS" is the way to write an empty value.
            if (change.value == "CLS") change.value.clear();
        }
        target.push_back(std::move(change));
    }
}

// Entries read "@target:Type:value" and follow the same rules for a missing type as the item-info
// changes, with no "CLS" rule.
void CPersonage::ChangeState(const std::string& value, std::vector<CStateChange>& target) {
    std::vector<std::string> entries;
    aOptionsFile::parseList(value, entries);
    for (const std::string& entry : entries) {
        CStateChange change;
        size_t pos = 0;
        bool ok = true;
        readPart(entry, pos, '@', change.target, ok);
        const size_t colon = ok ? entry.find(':', pos) : std::string::npos;
        if (colon == std::string::npos) {
            log_printf("CPersonage::ChangeState(). [%s] Not found type in script '%s'", m_personageName.c_str(),
                       entry.c_str());
            change.value.assign(entry, pos);
        } else {
            change.type.assign(entry, pos, colon - pos);
            change.value.assign(entry, colon + 1);
        }
        target.push_back(std::move(change));
    }
}
