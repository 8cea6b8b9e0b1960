// The personage's task scripts: ".ai" files in the sectioned settings format.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "CPersonage.h"
#include "Investigation/cStoryValues.h"
#include "util/a_file.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_string.h"
#include "util/a_string_list.h"

using namespace std::string_view_literals;

namespace {

// Calls f for every entry of a list value: entries are separated by commas and spaces, and empty
// ones are dropped.
template <class F>
void forEachEntry(std::string_view value, F&& f) {
    size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && (value[i] == ',' || value[i] == ' ')) ++i;
        size_t j = i;
        while (j < value.size() && value[j] != ',' && value[j] != ' ') ++j;
        if (j > i) f(value.substr(i, j - i));
        i = j;
    }
}

// An item key from its text: the room before the first colon, the item after it.
CItemKey keyOf(std::string_view text) {
    // Only the first colon splits: "Hall:Key" gives room "Hall" and item "Key", "Key" gives an
    // empty room, and "A:B:C" gives room "A" and item "B:C".
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return CItemKey(std::string(), std::string(text));
    return CItemKey(std::string(text.substr(0, colon)), std::string(text.substr(colon + 1)));
}

// Counts entries by the same splitting rule, so the reserve calls below match what forEachEntry
// will hand out.
size_t countEntries(std::string_view value) {
    size_t n = 0;
    forEachEntry(value, [&n](std::string_view) { ++n; });
    return n;
}

// Reads a "sign text :" part at `pos` of the entry; false when the entry has no such part there.
// `ok` turns false when the sign stands without its closing colon.
bool readPart(std::string_view entry, size_t& pos, char sign, std::string_view& out, bool& ok) {
    // A part once failed (`ok` false) stops every later readPart on the entry, so the parsers can
    // call it for '@', '#' and '$' in turn without checking between calls; parts must come in that
    // order.
    if (!ok || pos >= entry.size() || entry[pos] != sign) return false;
    // Trace for "@Bob:$Key:About:X" with sign '@' at 0: the colon at 4 gives out "Bob" and pos 5;
    // then '#' finds '$' and returns false without moving; '$' gives "Key" and pos 10.
    const size_t colon = entry.find(':', pos + 1);
    if (colon == std::string_view::npos) {
        ok = false;
        return false;
    }
    out = entry.substr(pos + 1, colon - pos - 1);
    pos = colon + 1;
    return true;
}

// How each key a script's section is read for is taken; false for a key the section does not read.
bool keyKind(std::string_view key, bool item, bool room, ValueKind& kind, bool& list) {
    // Item sections refuse the four task-list keys, MustPickGroups is read only in the room
    // section, and any other section (the investigation) takes InvTask and the three Must*Items
    // keys with items of any room.
    list = false;
    if (key == "MustClickItems"sv || key == "MustUseItems"sv || key == "MustPickItems"sv) {
        kind = room ? ValueKind::Item : ValueKind::ItemOfAnyRoom;
        list = true;
        return !item;
    }
    if (key == "MustPickGroups"sv) {
        kind = ValueKind::ItemGroup;
        list = true;
        return room;
    }
    if (room) {
        if (key == "FirstEnter"sv || key == "EnterToRoom"sv || key == "RoomTask"sv) {
            kind = ValueKind::Text;
            return true;
        }
        // `kind` is set before the name check, so for a refused key it holds a value no caller
        // uses.
        kind = key == "ShuffleTasks"sv ? ValueKind::Flag : ValueKind::Number;
        return key == "ISpyItemsCount"sv || key == "ISpyDiffLevel"sv || key == "ShuffleTasks"sv;
    }
    if (!item) {
        kind = ValueKind::Text;
        return key == "InvTask"sv;
    }
    if (key == "About"sv || key == "ClickUse"sv || key == "SuccessApply"sv || key == "BadUse"sv) {
        kind = ValueKind::Text;
        return true;
    }
    if (key == "UseTo"sv || key == "ChangeItemInfoAtUse"sv || key == "ChangeItemInfoAtPick"sv ||
        key == "ChangeStateAtUse"sv) {
        kind = key == "UseTo"sv ? ValueKind::ItemOfAnyRoom : ValueKind::Other;
        list = true;
        return true;
    }
    if (key == "CursorBigItem"sv) {
        kind = ValueKind::ItemOfAnyRoom;
        return true;
    }
    // In an item section the remaining keys are taken only when they are one of these three; all
    // others return false and are never handed to the story values.
    kind = key == "HideCursorInRoom"sv ? ValueKind::Flag : ValueKind::Number;
    return key == "HideCursorInRoom"sv || key == "AddScoreOnPick"sv || key == "AddScoreOnApplyItem"sv;
}

// The range of a script's scores and counts.
constexpr int32_t kMaxScore = 1000000;
constexpr int32_t kMaxISpyCount = 1000;
constexpr int32_t kMaxISpyLevel = 5;

// The key's own spelling, kept by the names a script gives; null for a key that is no task list.
const char* taskListKey(std::string_view key) {
    // Returns a pointer to a string literal, so the caller's view of the key need not outlive the
    // returned name.
    for (const char* name : {"MustClickItems", "MustUseItems", "MustPickItems", "MustPickGroups"}) {
        if (key == name) return name;
    }
    return nullptr;
}

}  // namespace

// Receives sections and keys in file order from aOptionsFile and writes them straight into the
// personage: "INVESTIGATION" and "ROOM" are fixed sections, every other section name is an item of
// the script's room.
class CPersonage::ScriptReader final : public aOptionsFile::Reader {
public:
    ScriptReader(CPersonage& personage, const std::string& roomName, size_t scriptSize, CScriptNames* names = nullptr,
                 uint32_t file = 0, const std::string& path = std::string())
        : m_personage(personage), m_roomName(roomName), m_names(names), m_file(file),
          m_values("CPersonagesManager", path) {
        // The count budget caps the counted task items one script may create in total; it is the
        // larger of kMaxCountedTotal and the script's size in bytes.
        m_budget.left = std::max(kMaxCountedTotal, scriptSize);
    }

    void onSection(std::string_view name) override {
        // All section state is cleared first, so keys after an unknown or item section never leak
        // into the previous section's record.
        m_investigation = false;
        m_room = nullptr;
        m_item = nullptr;
        m_section.assign(name);  // the view holds only during the call
        m_values.SetSection(m_section);
        if (name == "INVESTIGATION"sv) {
            m_investigation = true;
        } else if (name == "ROOM"sv) {
            // The room record is keyed by the script's room name, not by the section name; several
            // ROOM sections fill the same record.
            m_room = &m_personage.m_rooms[m_roomName];
        } else {
            // A fresh record, replacing an earlier one as a whole.
            auto [it, fresh] = m_personage.m_items.try_emplace(CItemKey(m_roomName, std::string(name)));
            // An item section repeated in the same or a later script starts from a default
            // CItemInfo, dropping everything the earlier section set.
            if (!fresh) it->second = CItemInfo();
            m_item = &it->second;
            // Resets the first-key bits so each item section takes the first occurrence of each of
            // its keys afresh.
            m_seen = 0;
            note(nullptr, CScriptNames::Name::ITEM, m_roomName, name, true);
        }
    }

    void onKey(std::string_view key, std::string_view fileValue) override {
        // Every key the section reads goes through the story's reader: the probe hears it and may
        // hand another value.
        ValueKind kind = ValueKind::Other;
        bool list = false;
        // Keys the current section does not read stop here, before the story reader sees them.
        if (!keyKind(key, m_item != nullptr, m_room != nullptr, kind, list)) return;
        // The key is copied so Read gets a NUL-terminated name; the view from the parser is not.
        m_key.assign(key);
        // The value used from here on is the one Read returns, which may differ from the file's
        // text.
        const cStoryValues::Raw raw = m_values.Read(m_key.c_str(), kind, list, false, true, fileValue);
        const std::string_view value = raw.value;
        if (m_item != nullptr) {
            itemKey(*m_item, key, value);
        } else if (m_room != nullptr) {
            roomKey(*m_room, key, value);
        } else if (m_investigation) {
            if (key == "InvTask"sv) {
                // A repeated InvTask overwrites, so the last one counts here, unlike item keys.
                m_personage.m_investigation.invTask.assign(value);
                // The heading shows from the investigation's own texts.
                noteText("InvTask", value, false);
            } else {
                std::vector<CFindItemsGroup>& lines = m_personage.m_investigation.taskLines;
                const size_t before = lines.size();
                // Investigation task lines refuse group form (allowGroups false), so
                // MustPickGroups could not add lines here even if it got through keyKind.
                m_personage.ReadTaskKey(key, value, lines, false, m_budget);
                // Only the lines this key appended (from `before`) are noted; a key that is no
                // task list yields a null name and notes nothing.
                noteLines(taskListKey(key), lines, before, CScriptNames::Name::ITEM_ANY);
            }
        }
    }

private:
    // Room keys have no first-key guard: a repeated text or number key overwrites, and a repeated
    // task key appends more lines.
    void roomKey(CRoomInfo& room, std::string_view key, std::string_view value) {
        if (key == "FirstEnter"sv) {
            room.firstEnterLoaded.assign(value);
            noteText("FirstEnter", value, true);
        } else if (key == "EnterToRoom"sv) {
            room.enterToRoomLoaded.assign(value);
            noteText("EnterToRoom", value, true);
        } else if (key == "RoomTask"sv) {
            room.roomTaskLoaded.assign(value);
            noteText("RoomTask", value, true);
        } else if (key == "ISpyItemsCount"sv) {
            // More lines than any room draws: as many as it has.
            room.iSpyItemsCount = std::min(number("ISpyItemsCount", value, room.iSpyItemsCount, 0, INT32_MAX),
                                           kMaxISpyCount);
        } else if (key == "ISpyDiffLevel"sv) {
            // Above the hardest level: the hardest.
            room.iSpyDiffLevel = static_cast<uint32_t>(std::min(
                number("ISpyDiffLevel", value, static_cast<int32_t>(room.iSpyDiffLevel), 0, INT32_MAX), kMaxISpyLevel));
        } else if (key == "ShuffleTasks"sv) {
            room.shuffleTasks = flag("ShuffleTasks", value, room.shuffleTasks);
        } else {
            const size_t before = room.taskLines.size();
            // Groups are allowed here, so MustPickGroups lines are only built for rooms; they
            // share the script-wide budget with the investigation's lines.
            m_personage.ReadTaskKey(key, value, room.taskLines, true, m_budget);
            noteLines(taskListKey(key), room.taskLines, before, CScriptNames::Name::ITEM);
        }
    }

    // A number in [min, max]; another value keeps `def`, told.
    int32_t number(const char* key, std::string_view value, int32_t def, int32_t min, int32_t max) {
        // A value in range is returned as is; the refusal is noted only when names are kept,
        // otherwise the fallback is silent.
        if (const std::optional<int32_t> v = cStoryValues::Int(value, min, max)) return *v;
        refuse(key, value, cStoryValues::NumberFault(def, min, max));
        return def;
    }
    bool flag(const char* key, std::string_view value, bool def) {
        if (const std::optional<bool> v = cStoryValues::Flag(value)) return *v;
        refuse(key, value, cStoryValues::FlagFault(def));
        return def;
    }
    // Keeps a value the script could not take, told by the check.
    void refuse(const char* key, std::string_view value, std::string told) {
        // Without a name list nothing is told; the caller still falls back to its default.
        if (m_names == nullptr) return;
        note(key, CScriptNames::Name::REFUSED, m_roomName, value, true);
        // The refusal reason goes onto the record note just appended, which is why note must run
        // first.
        m_names->names.back().told = std::move(told);
    }
    // A text id the item shows; given empty it shows none, which is told.
    void noteItemText(const char* key, std::string_view value, CScriptNames::Name::Kind kind = CScriptNames::Name::TEXT) {
        note(key, kind, m_roomName, value, true);
    }
    // Keeps a name the script gives, when names are kept.
    void note(const char* key, CScriptNames::Name::Kind kind, std::string_view room, std::string_view name,
              bool ownRoom, int32_t count = 0) {
        // Every note helper funnels here, so a null name list turns all of them into no-ops.
        if (m_names == nullptr) return;
        CScriptNames::Name& n = m_names->names.emplace_back();
        n.file = m_file;
        n.section.assign(m_section);
        // `key` may be null (item section names); it is stored as given.
        n.key = key;
        n.kind = kind;
        n.room.assign(room);
        n.name.assign(name);
        n.count = count;
        n.ownRoom = ownRoom;
    }
    // An item key as a value gives it: an item of the room it names, else of the script's room.
    void noteItemIn(const char* key, const CItemKey& item) {
        // An empty room in the key means the script's own room, marked ownRoom; a named room is
        // recorded as written and not as own.
        const bool own = item.GetRoomName().empty();
        note(key, CScriptNames::Name::ITEM, own ? m_roomName : item.GetRoomName(), item.GetItemName(), own);
    }
    // A text id the script's room shows (`ownRoom`), or the investigation; a key given empty names
    // no text.
    void noteText(const char* key, std::string_view value, bool ownRoom) {
        note(key, CScriptNames::Name::TEXT, m_roomName, value, ownRoom);
    }
    // The items of the task lines appended from `before` on (a group line names a hidden-object
    // group of the script's room).
    void noteLines(const char* key, const std::vector<CFindItemsGroup>& lines, size_t before,
                   CScriptNames::Name::Kind kind) {
        if (m_names == nullptr || key == nullptr) return;
        // Lines are classified by shape: no items is a group line, one item named like the line is
        // a plain item, and anything else is a counted line whose item count is recorded.
        for (size_t i = before; i < lines.size(); ++i) {
            const CFindItemsGroup& line = lines[i];
            if (line.items.empty()) {
                note(key, CScriptNames::Name::GROUP, m_roomName, line.name, true);
            } else if (line.items.size() == 1 && line.items.front().name == line.name) {
                note(key, kind, m_roomName, line.name, true);
            } else {
                note(key, kind, m_roomName, line.name, true, static_cast<int32_t>(line.items.size()));
            }
        }
    }
    // The names of item-info changes: the personage, the item (of the room the entry names, else
    // of the script's room; a room alone when the entry changes the room itself or a pattern of
    // items) and a new use target.
    void noteChanges(const char* key, const std::vector<CItemInfoChange>& changes) {
        if (m_names == nullptr) return;
        for (const CItemInfoChange& c : changes) {
            // "ALL" and an empty personage name no personage, so neither is noted.
            if (!c.personage.empty() && c.personage != "ALL"sv) {
                note(key, CScriptNames::Name::PERSONAGE, {}, c.personage, false);
            }
            const std::string& item = c.target.GetItemName();
            // An item of "ROOM" or one containing '?' names no single item; then only its room is
            // noted, and nothing when the room is empty too.
            if (!item.empty() && item != "ROOM"sv && item.find('?') == std::string::npos) {
                noteItemIn(key, c.target);
            } else if (!c.target.GetRoomName().empty()) {
                note(key, CScriptNames::Name::ROOM, {}, c.target.GetRoomName(), false);
            }
            if (c.type == "UseTo"sv && !c.value.empty()) {
                // A UseTo change's value is read as one item key by the same colon rule as the
                // UseTo key.
                const CItemKey target = keyOf(c.value);
                if (target.GetItemName() != "ONESELF"sv && target.GetItemName() != "NONE"sv) {
                    note(key, CScriptNames::Name::ITEM, target.GetRoomName(), target.GetItemName(), false);
                }
            }
        }
    }

    // Absent keys keep their defaults; for a repeated key the first one counts.
    bool first(uint32_t bit) {
        // Example: About sets bit 0; a second About sees the bit set, returns false and is
        // skipped, so the first About counts.
        const bool isFirst = (m_seen & bit) == 0;
        m_seen |= bit;
        return isFirst;
    }

    void itemKey(CItemInfo& info, std::string_view key, std::string_view value) {
        if (key == "About"sv) {
            if (!first(1u << 0)) return;
            info.aboutLoaded.assign(value);
            noteText("About", value, true);
        } else if (key == "ClickUse"sv) {
            if (!first(1u << 1)) return;
            info.clickUseLoaded.assign(value);
            noteItemText("ClickUse", value, CScriptNames::Name::CLICK_USE);
        } else if (key == "SuccessApply"sv) {
            if (!first(1u << 2)) return;
            info.successApplyLoaded.assign(value);
            noteItemText("SuccessApply", value);
        } else if (key == "BadUse"sv) {
            if (!first(1u << 3)) return;
            info.badUseLoaded.assign(value);
            noteItemText("BadUse", value);
        } else if (key == "UseTo"sv) {
            if (!first(1u << 4)) return;
            bool special = false;
            // Reserves for every entry up front, since each entry becomes exactly one target.
            info.useToLoaded.reserve(countEntries(value));
            forEachEntry(value, [&info, &special](std::string_view e) {
                info.useToLoaded.push_back(keyOf(e));
                const std::string& item = info.useToLoaded.back().GetItemName();
                // ONESELF and NONE anywhere in the list mark it special; alone they are a valid
                // single target.
                special = special || item == "ONESELF" || item == "NONE";
            });
            // The mix is reported either to the check or to the log, never both, and the list is
            // kept as parsed.
            if (special && info.useToLoaded.size() > 1) {
                if (m_names != nullptr) {
                    refuse("UseTo", value, "mixes ONESELF or NONE with items: the item is used on ONESELF or NONE");
                } else {
                    m_personage.LogExpressionError(value);
                }
            }
            // A use target names its room: the personage matches the target's key whole.
            for (const CItemKey& target : info.useToLoaded) {
                // The special targets name no item, so they are not noted.
                if (target.GetItemName() == "ONESELF"sv || target.GetItemName() == "NONE"sv) continue;
                note("UseTo", CScriptNames::Name::ITEM, target.GetRoomName(), target.GetItemName(), false);
            }
        } else if (key == "ChangeItemInfoAtUse"sv) {
            if (!first(1u << 5)) return;
            // malformed() is called first in the argument list and clears the buffer, so
            // noteMalformed afterwards sees only this key's bad entries.
            m_personage.ParseKey_ChangeItemInfo(value, info.changesAtUse, malformed());
            noteMalformed("ChangeItemInfoAtUse");
            noteChanges("ChangeItemInfoAtUse", info.changesAtUse);
        } else if (key == "ChangeItemInfoAtPick"sv) {
            if (!first(1u << 6)) return;
            m_personage.ParseKey_ChangeItemInfo(value, info.changesAtPick, malformed());
            noteMalformed("ChangeItemInfoAtPick");
            noteChanges("ChangeItemInfoAtPick", info.changesAtPick);
        } else if (key == "ChangeStateAtUse"sv) {
            if (!first(1u << 7)) return;
            // Only the records this key appended are scanned for personage names.
            const size_t before = info.stateChangesAtUse.size();
            m_personage.ChangeState(value, info.stateChangesAtUse, malformed());
            noteMalformed("ChangeStateAtUse");
            // The "@" part names a personage, as in the item-info changes.
            for (size_t i = before; i < info.stateChangesAtUse.size(); ++i) {
                const std::string& who = info.stateChangesAtUse[i].target;
                if (who.empty() || who == "ALL"sv) continue;
                note("ChangeStateAtUse", CScriptNames::Name::PERSONAGE, {}, who, false);
            }
        } else if (key == "CursorBigItem"sv) {
            if (!first(1u << 8)) return;
            // An empty value gives an empty key, which still replaces the default.
            info.cursorBigItem = keyOf(value);
            // Without a room it is an item of the held item's room.
            if (!info.cursorBigItem.GetItemName().empty()) {
                noteItemIn("CursorBigItem", info.cursorBigItem);
            } else {
                // With no item name the note records the script's room and an empty name.
                note("CursorBigItem", CScriptNames::Name::ITEM, m_roomName, {}, true);
            }
        } else if (key == "HideCursorInRoom"sv) {
            // The guard and the read share one line: a repeated key is skipped without being
            // parsed or refused.
            if (first(1u << 9)) info.hideCursorInRoom = flag("HideCursorInRoom", value, info.hideCursorInRoom);
        } else if (key == "AddScoreOnPick"sv) {
            if (first(1u << 10)) {
                info.addScoreOnPick = number("AddScoreOnPick", value, info.addScoreOnPick, -kMaxScore, kMaxScore);
            }
        } else if (key == "AddScoreOnApplyItem"sv) {
            if (first(1u << 11)) {
                info.addScoreOnApplyItem =
                    number("AddScoreOnApplyItem", value, info.addScoreOnApplyItem, -kMaxScore, kMaxScore);
            }
        }
    }

    // Where the entries of a change list without their type go: told by the check where names are
    // kept, else logged by the personage.
    std::vector<std::string>* malformed() {
        // Cleared on every call so entries from an earlier key never reach the next noteMalformed.
        m_malformed.clear();
        // A null return tells the parsers to log each bad entry themselves.
        return m_names != nullptr ? &m_malformed : nullptr;
    }
    void noteMalformed(const char* key) {
        for (const std::string& entry : m_malformed) {
            // Each collected entry becomes its own refused note under the key that held it.
            refuse(key, entry, "is no change '[@personage:][#room:][$item:]type:value': the entry is left out");
        }
        m_malformed.clear();
    }

    CPersonage& m_personage;
    // A reference to the caller's string; the reader must not outlive the room name it was built
    // with.
    const std::string& m_roomName;
    CScriptNames* m_names;
    uint32_t m_file;
    // Owns the section name, since the parser's view dies after onSection returns.
    std::string m_section;
    bool m_investigation = false;
    CRoomInfo* m_room = nullptr;
    CItemInfo* m_item = nullptr;
    // One bit per item key, bits 0 to 11 as set in itemKey; reset for each item section.
    uint32_t m_seen = 0;
    CountBudget m_budget;
    cStoryValues m_values;
    std::string m_key;
    // Filled by the change parsers through malformed() and emptied by noteMalformed.
    std::vector<std::string> m_malformed;
};

bool CPersonage::LoadRoomAiData(const std::string& folder, const std::string& roomName, CScriptNames* names) {
    // A personage without a name has no script file.
    if (m_personageName.empty()) return false;
    // The folder is joined as is, so it must end with a path separator.
    const std::string path = folder + m_personageName + ".ai";
    // One open both tells whether the file exists and reads it.
    aFilePtr file = file_open(file_realPath(path.c_str()).c_str(), 0, FILE_MODE_CASELESS);
    if (file == nullptr) return false;
    std::string text(static_cast<size_t>(file->size()), '\0');
    // An empty file skips the read; a failed read (negative result) leaves the text empty.
    const int64_t got = text.empty() ? 0 : file->read(text.data(), text.size());
    // Shrinks to the bytes actually read, which may be fewer than the reported size.
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    file.reset();
    // A mark and nothing after it: a script saved without its text, told as a UTF-16 one is.
    const std::string_view body = aStringList::WithoutSignature(text);
    // Logs only when a mark was stripped and only whitespace follows it; the whole text, mark
    // included, still goes to the parser.
    if (body.size() != text.size() && body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        log_printf("%s: the file holds nothing but a UTF-8 mark; save its text again", path.c_str());
    }
    // The records are filled straight from the text; no settings object is kept.
    uint32_t fileIndex = 0;
    if (names != nullptr) {
        // The file's index is its position in names->files, which every note of this read records.
        fileIndex = static_cast<uint32_t>(names->files.size());
        names->files.push_back(path);
    }
    ScriptReader reader(*this, roomName, text.size(), names, fileIndex, path);
    // Returns true once the file opened, however the parse went.
    aOptionsFile::read(text.data(), text.size(), path.c_str(), reader);
    return true;
}

void CPersonage::LoadRoomAiData(const aOptionsFile& script, const std::string& roomName) {
    // The budget is sized like the file path would size it: the bytes of all section names, keys
    // and values.
    size_t size = 0;
    for (const aOptionsFile::Section& section : script.sections()) {
        size += section.name.size();
        for (const auto& [key, value] : section.keys) size += key.size() + value.size();
    }
    // No name list is passed, so refusals fall back silently and bad change entries are logged.
    ScriptReader reader(*this, roomName, size);
    for (const aOptionsFile::Section& section : script.sections()) {
        reader.onSection(section.name);
        // Sections and keys are replayed in stored order, so first-key and overwrite rules work as
        // for a file.
        for (const auto& [key, value] : section.keys) reader.onKey(key, value);
    }
}

void CPersonage::ReadTaskKey(std::string_view key, std::string_view value, std::vector<CFindItemsGroup>& lines,
                             bool allowGroups, CountBudget& budget) {
    // Any other key adds nothing, and MustPickGroups is ignored when groups are not allowed.
    if (key == "MustClickItems"sv) {
        ParseTaskList(value, lines, CFindItem::TYPE_CLICK, false, budget);
    } else if (key == "MustUseItems"sv) {
        ParseTaskList(value, lines, CFindItem::TYPE_USE, false, budget);
    } else if (key == "MustPickItems"sv) {
        ParseTaskList(value, lines, CFindItem::TYPE_PICK, false, budget);
    } else if (allowGroups && key == "MustPickGroups"sv) {
        ParseTaskList(value, lines, CFindItem::TYPE_PICK, true, budget);
    }
}

void CPersonage::LogExpressionError(std::string_view value) const {
    log_printf("CPersonage::LoadRoomAiData(). Error in expression: %s", std::string(value).c_str());
}

void CPersonage::ParseTaskList(std::string_view value, std::vector<CFindItemsGroup>& target, int32_t type,
                               bool groupForm, CountBudget& budget) {
    forEachEntry(value, [&](std::string_view entry) {
        bool visible = true;
        // Entries are never empty, so the first character exists; "*" alone becomes empty and is
        // dropped.
        if (entry[0] == '*') {
            visible = false;
            entry.remove_prefix(1);
            if (entry.empty()) return;
        }
        // The last '[' splits name and count, so "Box[2][3]" names line "Box[2]" with 3 items.
        const size_t open = entry.rfind('[');
        if (open != std::string_view::npos && entry.back() == ']') {
            const std::string number(entry.substr(open + 1));
            // The text after the bracket, closing bracket included, is what string_atol reads.
            int32_t count = string_atol(number.c_str());
            if (count < 0 || count > kMaxCountedItems) {
                LogExpressionError(entry);
                // An out-of-range count is logged and clamped to 0 or kMaxCountedItems.
                count = count < 0 ? 0 : kMaxCountedItems;
            }
            if (static_cast<size_t>(count) > budget.left) {
                // The budget logs once per script however many entries it cuts.
                if (!budget.logged) {
                    budget.logged = true;
                    log_printf("CPersonage::LoadRoomAiData(). [%s] Too many counted task items in one script, left "
                               "out from: %s",
                               m_personageName.c_str(), std::string(entry).c_str());
                }
                // The count shrinks to what is left, so once the budget is spent later counted
                // entries add nothing.
                count = static_cast<int32_t>(budget.left);
            }
            // A count of zero, given or clamped, adds no line and spends no budget.
            if (count == 0) return;
            budget.left -= static_cast<size_t>(count);
            CFindItemsGroup line;
            line.name.assign(entry.substr(0, open));
            line.initiallyVisible = line.visible = visible ? 1 : 0;
            line.items.reserve(static_cast<size_t>(count));
            // Example: "*Coin[3]" gives a hidden line "Coin" with items Coin_1, Coin_2, Coin_3 and
            // spends 3 of the budget.
            std::string item = line.name + "_";
            const size_t stem = item.size();
            for (int32_t i = 1; i <= count; ++i) {
                item.resize(stem);
                item += std::to_string(i);
                line.AddItem(item, type);
            }
            target.push_back(std::move(line));
        } else if (groupForm) {
            CFindItemsGroup line;
            // A group line is only a name without items; noteLines tells it apart by its empty
            // item list.
            line.name.assign(entry);
            line.initiallyVisible = line.visible = visible ? 1 : 0;
            target.push_back(std::move(line));
        } else {
            // A plain entry is one line with one item of the same name.
            target.emplace_back(std::string(entry), type, visible);
        }
    });
}

void CPersonage::ParseKey_ChangeItemInfo(std::string_view value, std::vector<CItemInfoChange>& target,
                                         std::vector<std::string>* malformed) {
    target.reserve(target.size() + countEntries(value));
    forEachEntry(value, [&](std::string_view entry) {
        std::string_view personage, room, item;
        size_t pos = 0;
        bool ok = true;
        readPart(entry, pos, '@', personage, ok);
        readPart(entry, pos, '#', room, ok);
        readPart(entry, pos, '$', item, ok);
        // The record is appended before the type is looked for, with personage, room and item as
        // read.
        CItemInfoChange& change = target.emplace_back(
            CItemInfoChange{std::string(personage), CItemKey(std::string(room), std::string(item)), {}, {}});
        // A failed part forces the malformed path even when a later colon exists.
        const size_t colon = ok ? entry.find(':', pos) : std::string_view::npos;
        if (colon == std::string_view::npos) {
            if (malformed != nullptr) {
                malformed->emplace_back(entry);
            } else {
                log_printf("CPersonage::ParseKey_ChangeItemInfo(). [%s] Not found type in script '%s'",
                           m_personageName.c_str(), std::string(entry).c_str());
            }
            // With no type, the text from the current position becomes the value and the type
            // stays empty.
            change.value.assign(entry.substr(pos));
        } else {
            // Example: "@Bob:$Key:About:T1" gives personage Bob, an empty room, item Key, type
            // About and value T1.
            change.type.assign(entry.substr(pos, colon - pos));
            const std::string_view rest = entry.substr(colon + 1);
            // "CLS" stores an empty value.
            if (rest != "CLS") change.value.assign(rest);
        }
    });
}

void CPersonage::ChangeState(std::string_view value, std::vector<CStateChange>& target,
                             std::vector<std::string>* malformed) {
    target.reserve(target.size() + countEntries(value));
    forEachEntry(value, [&](std::string_view entry) {
        CStateChange change;
        std::string_view who;
        size_t pos = 0;
        bool ok = true;
        // Only the '@' part exists here; a '#' or '$' is read as part of the type.
        readPart(entry, pos, '@', who, ok);
        change.target.assign(who);
        // Same rule as item-info changes: the first colon after the parts ends the type, and
        // everything after it is the value, later colons included.
        const size_t colon = ok ? entry.find(':', pos) : std::string_view::npos;
        if (colon == std::string_view::npos) {
            if (malformed != nullptr) {
                malformed->emplace_back(entry);
            } else {
                log_printf("CPersonage::ChangeState(). [%s] Not found type in script '%s'", m_personageName.c_str(),
                           std::string(entry).c_str());
            }
            change.value.assign(entry.substr(pos));
        } else {
            change.type.assign(entry.substr(pos, colon - pos));
            change.value.assign(entry.substr(colon + 1));
        }
        // Each entry yields one record, malformed ones included.
        target.push_back(std::move(change));
    });
}
