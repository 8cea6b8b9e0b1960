#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CFindItemsGroup.h"
#include "CInventory.h"
#include "CStableSortedMap.h"
#include "items/CItemKey.h"
#include "util/a_options_file.h"
#include "util/a_save_load.h"

class CPersonagesManager;

// The names the task scripts give to rooms, items, hidden-object groups and personages, kept as
// the scripts are read, so that they can be checked once the investigation is read
// (CPersonagesManager::CheckNames).
struct CScriptNames {
    struct Name {
        enum Kind : uint8_t {
            ROOM,       // a room
            ITEM,       // an item of `room`
            ITEM_ANY,   // an item's name in any room: what an inventory holds
            GROUP,      // a hidden-object group of `room`
            PERSONAGE,  // a personage
            TEXT,       // a text id, looked up in the texts of `room` (their group)
            CLICK_USE,  // EVIDENCE, EVIDENCE_WT, INVCARD, or a text id as TEXT
            REFUSED     // a value the script could not take (a number, a flag, an entry): `told` says so
        };
        uint32_t file = 0;        // index into `files`
        std::string section;
        const char* key = nullptr;  // the key that gives the name; null: the section's own name
        Kind kind = ROOM;
        std::string room;         // ITEM and GROUP
        // The item (a counted line's stem), group, room, personage or text id; empty for a key that
        // is there with nothing after it, which keeps the key's default (not told).
        std::string name;
        int32_t count = 0;        // a counted line: the items name_1 ... name_count
        // The room is the script's own, not written: for the investigation's own script, whose room
        // is none, the item is looked for in every room.
        bool ownRoom = false;
        std::string told;  // REFUSED: what is told after the value
    };
    std::vector<std::string> files;  // the scripts read, as opened
    std::vector<Name> names;
};

// One entry of an item script: which personage (empty: the one running it, "ALL": everyone),
// which item (an empty item part is the focused item, an empty room part the current room), and
// what to change to what.
struct CItemInfoChange {
    std::string personage;
    CItemKey target;
    std::string type;
    std::string value;
};

// A state change listed with an item; kept with the record.
struct CStateChange {
    std::string target;
    std::string type;
    std::string value;
};

// Orders item keys by room, then item, and finds them also from two name views, so lookups need
// no key to be built.
struct CItemKeyLess {
    using is_transparent = void;
    struct Ref {
        std::string_view room;
        std::string_view item;
    };
    static bool less(std::string_view ra, std::string_view ia, std::string_view rb, std::string_view ib) {
        if (ra != rb) return ra < rb;
        return ia < ib;
    }
    bool operator()(const CItemKey& a, const CItemKey& b) const {
        return less(a.GetRoomName(), a.GetItemName(), b.GetRoomName(), b.GetItemName());
    }
    bool operator()(const CItemKey& a, const Ref& b) const { return less(a.GetRoomName(), a.GetItemName(), b.room, b.item); }
    bool operator()(const Ref& a, const CItemKey& b) const { return less(a.room, a.item, b.GetRoomName(), b.GetItemName()); }
};

// A character of the investigation with its own view of it: per item and per room what the items
// mean to it, its task lines and its inventory. Rooms ask it about items and report what the
// player did. Item names given without a room resolve in the personage's current room.
class CPersonage : public SaveLoadEntity {
public:
    // What one item means to the personage. The plain fields are the current values; the
    // "Loaded" ones come from the task scripts and return on a reset. The played fields (the ones
    // a save holds) come first and the record carries nothing before them, so that reading a
    // save touches the key and the next few cache lines of each entry, not the script's part.
    class CItemInfo {
    public:
        // The block inside the personage's record; a damaged block fails the reader and leaves
        // the record as it was.
        void SaveBlock(aPayloadWriter& out) const;
        void LoadBlock(aPayloadReader& in);
        // Counters to 0, current texts and uses from the loaded ones.
        void Reset();

        int32_t uses = 0;
        int32_t clicks = 0;
        std::string about;
        std::string clickUse;
        std::vector<CItemKey> useTo;
        std::string successApply;
        std::string badUse;

        CItemKey cursorBigItem;
        bool hideCursorInRoom = false;
        int32_t addScoreOnPick = 0;
        int32_t addScoreOnApplyItem = 0;
        std::string aboutLoaded;
        std::string clickUseLoaded;
        std::vector<CItemKey> useToLoaded;
        std::string successApplyLoaded;
        std::string badUseLoaded;
        std::vector<CStateChange> stateChangesAtUse;
        std::vector<CItemInfoChange> changesAtUse;
        std::vector<CItemInfoChange> changesAtPick;
    };
    // The personage's view of one room. The plain texts are the current ones.
    class CRoomInfo : public SaveLoadEntity {
    public:
        aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
        aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
        void SaveChildren(SaveLoadSystem&) override {}
        void LoadChildren(SaveLoadSystem&) override {}
        // The block inside the personage's record; a damaged block fails the reader and leaves
        // the record as it was.
        void SaveBlock(aPayloadWriter& out) const;
        void LoadBlock(aPayloadReader& in);
        // No entries yet, current texts from the loaded ones, every line outstanding.
        void Reset();

        std::string firstEnter;
        std::string enterToRoom;
        std::string roomTask;
        int32_t enterCount = 0;
        // The task lines followed by the drawn hidden-object lines.
        std::vector<CFindItemsGroup> findList;

        std::string firstEnterLoaded;
        std::string enterToRoomLoaded;
        std::string roomTaskLoaded;
        std::vector<CFindItemsGroup> taskLines;
        int32_t iSpyItemsCount = 0;
        uint32_t iSpyDiffLevel = 2;
        bool shuffleTasks = false;
        std::vector<CFindItemsGroup> iSpyList;
    };
    // The investigation-wide task lines.
    class CInvestigationInfo : public SaveLoadEntity {
    public:
        aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
        aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
        void SaveChildren(SaveLoadSystem&) override {}
        void LoadChildren(SaveLoadSystem&) override {}
        // The block inside the personage's record; a damaged block fails the reader and leaves
        // the record as it was.
        void SaveBlock(aPayloadWriter& out) const;
        void LoadBlock(aPayloadReader& in);

        std::string invTask;
        std::vector<CFindItemsGroup> taskLines;
    };
    // Kept in key order; an entry stays where it is while the personage lives.
    using ItemInfoMap = CStableSortedMap<CItemKey, CItemInfo, CItemKeyLess>;
    using RoomInfoMap = std::map<std::string, CRoomInfo, std::less<>>;

    // Most lines one counted task entry may make.
    static constexpr int32_t kMaxCountedItems = 1000;
    // Most lines all counted entries of one script may make together: this many, or one per byte of
    // the script when it is longer.
    static constexpr size_t kMaxCountedTotal = 10 * kMaxCountedItems;
    // Draw start levels by "ISpyDiffLevel".
    static constexpr int32_t kStartLevels[6] = {0, 1, 1, 2, 2, 2};

    explicit CPersonage(const std::string& name);
    ~CPersonage() override;
    CPersonage(const CPersonage&) = delete;
    CPersonage& operator=(const CPersonage&) = delete;

    // Every live personage, in creation order.
    static const std::vector<CPersonage*>& GetRegistry();

    std::string GetName() const { return m_personageName; }
    const std::string& GetNameRef() const { return m_personageName; }
    void SetOwner(CPersonagesManager* owner) { m_owner = owner; }
    CPersonagesManager* GetOwner() const { return m_owner; }
    const std::string& GetCurrentRoomName() const { return m_focused.GetRoomName(); }
    std::string GetCurrentRoom() const { return m_focused.GetRoomName(); }
    const CItemKey& GetFocusedItemKey() const { return m_focused; }
    CInventory& GetInventory() { return m_inventory; }
    ItemInfoMap& GetItemInfos() { return m_items; }
    RoomInfoMap& GetRoomInfos() { return m_rooms; }
    CInvestigationInfo& GetInvestigationInfo() { return m_investigation; }
    std::map<std::string, std::string>& GetProperties() { return m_properties; }
    bool HasItemInfo(const CItemKey& key) const { return FindItem(key) != nullptr; }
    // The room's record, made with defaults when absent.
    CRoomInfo& GetRoomInfo(const std::string& roomName) { return m_rooms[roomName]; }

    // Focuses an item of the current room; true when the personage has a record for it.
    bool SetFocusedItem(const std::string& itemName);
    // Sets the current room (empty when the personage leaves) and counts the entry when the
    // room has a record.
    void OnEnterRoom(const std::string& roomName);
    int32_t GetRoomEnterCount(const std::string& roomName) const;

    bool IsUseOnSelf(const std::string& itemName) const { return FirstUseTargetIs(Ref(itemName), "ONESELF"); }
    bool IsUseOnSelf(const CItemKey& key) const { return FirstUseTargetIs(Ref(key), "ONESELF"); }
    bool IsUseNone(const CItemKey& key) const { return FirstUseTargetIs(Ref(key), "NONE"); }
    // True when the item may be used on something other than itself, or is an unpicked item of a
    // hidden-object line of its room.
    bool IsItemActive(const std::string& itemName) const { return IsItemActive(Ref(itemName)); }
    bool IsItemActive(const CItemKey& key) const { return IsItemActive(Ref(key)); }
    // True when the first record of the held item (any room) lists the target among its uses.
    bool CanUseItemOn(const std::string& heldItemName, const CItemKey& target) const;

    // The focused item was picked: noted in the find lists, then its pick scripts run.
    void ApplyFocusedItemScripts();
    // The focused item's "About" text; counts the examination.
    std::string GetFocusedItemAbout();
    // Counts an examination of the focused item.
    void OnItemExamine() { OnItemExamine(m_focused); }
    // Counts an examination of the item and notes the click; its current "About" text.
    std::string OnItemExamine(const CItemKey& key);
    std::string GetFocusedItemClickUse() const { return GetItemClickUseText(m_focused); }
    std::string GetItemClickUseText(const CItemKey& key) const;
    // Click-use of the focused item.
    void OnClickAtFocusedItem() { OnClickAtFocusedItem(m_focused); }
    void OnClickAtFocusedItem(const CItemKey& key);
    void OnApplyItemToFocusedItem(const std::string& heldItemName);
    // Counts a bad use; the item's "BadUse" text.
    std::string OnItemBadUse(const std::string& itemName) { return OnItemBadUse(CItemKey(GetCurrentRoomName(), itemName)); }
    std::string OnItemBadUse(const CItemKey& key);
    std::string GetItemBadUseText(const CItemKey& key) const;
    std::string GetItemSuccessApplyText(const CItemKey& key) const;
    int32_t GetItemAddScoreOnPick(const CItemKey& key) const;
    int32_t GetItemAddScoreOnApply(const CItemKey& key) const;
    CItemKey GetItemCursorBigItem(const CItemKey& key) const;
    bool GetItemHideCursorInRoom(const CItemKey& key) const;
    int32_t GetItemUseCount(const CItemKey& key) const;
    int32_t GetItemClickCount(const CItemKey& key) const;

    // "FirstEnter" on the first entry into the current room when it has one, else "EnterToRoom".
    std::string GetEnterRoomText();
    std::string GetRoomTask();
    std::string GetInvTask() const { return m_investigation.invTask; }

    // The find lists: every pass over lines goes from the last line to the first and stops at
    // the first line the action completes an item of.
    void NotePickInFindLists(const CItemKey& key);
    void NoteItemInFindLists(const CItemKey& key);
    void NoteUseInFindLists(const CItemKey& key);
    // Completes the last investigation line named as the key's item; false when there is none.
    bool CompleteInvTask(const CItemKey& key);
    void SetInvTaskVisible(const std::string& lineName, bool visible);
    void SetRoomTaskVisible(const std::string& roomName, const std::string& lineName, bool visible);
    bool IsRoomISpyListDone(const std::string& roomName) const;
    bool IsRoomFindListDone(const std::string& roomName) const;

    // Sets the current "FirstEnter", "EnterToRoom" or "RoomTask" of a room.
    void ChangeRoomInfo(const std::string& roomName, const std::string& type, const std::string& value);
    // Replaces the "About", "ClickUse", "BadUse" or "SuccessApply" text of an item's record, or
    // makes the value the only entry of its "UseTo" list (an empty value empties the list).
    void ChangeItemInfo(const CItemKey& key, const std::string& part, const std::string& value);
    // One script entry on this personage: "ROOM" changes the room, "?" in the item name matches
    // any one character over the records of the room.
    void ApplyScriptEntry(const CItemKey& key, const std::string& type, const std::string& value);
    void ApplyItemScripts(const std::vector<CItemInfoChange>& entries);

    // A fresh start: lines and counters reset, find lists drawn when `generate` is set, the
    // inventory emptied.
    void Reset(bool generate);
    // Fills the room record's hidden-object list and find list.
    void GenItemsListToFind(const std::string& roomName, CRoomInfo& record);

    // Reads folder + name + ".ai" into the records of the room; false when there is no such file
    // or the personage has no name.
    // With `names`, the names the script gives are appended to it.
    bool LoadRoomAiData(const std::string& folder, const std::string& roomName, CScriptNames* names = nullptr);
    // The same from a script already read.
    void LoadRoomAiData(const aOptionsFile& script, const std::string& roomName);
    // What the counted entries of one script may still make.
    struct CountBudget {
        size_t left = 0;
        bool logged = false;
    };
    // Appends the lines of a task list; counted entries draw on the script's budget.
    void ParseTaskList(std::string_view value, std::vector<CFindItemsGroup>& target, int32_t type, bool groupForm,
                       CountBudget& budget);
    // An entry without its type is logged, or, with `malformed`, kept there for the caller to tell.
    void ParseKey_ChangeItemInfo(std::string_view value, std::vector<CItemInfoChange>& target,
                                 std::vector<std::string>* malformed = nullptr);
    void ChangeState(std::string_view value, std::vector<CStateChange>& target,
                     std::vector<std::string>* malformed = nullptr);

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    // The inventory is a record of its own, written before the personage's.
    void SaveChildren(SaveLoadSystem& system) override;
    void LoadChildren(SaveLoadSystem& system) override;
    // The block alone (tests, tools); a damaged block leaves the personage as it was.
    void SaveBlock(aPayloadWriter& out) const;
    bool LoadBlock(aPayloadReader& in);

private:
    CItemKeyLess::Ref Ref(const std::string& itemName) const { return {GetCurrentRoomName(), itemName}; }
    CItemKeyLess::Ref Ref(const CItemKey& key) const {
        return {key.GetRoomName().empty() ? std::string_view(GetCurrentRoomName()) : std::string_view(key.GetRoomName()),
                key.GetItemName()};
    }
    const CItemInfo* FindItem(CItemKeyLess::Ref key) const;
    CItemInfo* FindItem(CItemKeyLess::Ref key);
    const CItemInfo* FindItem(const CItemKey& key) const { return FindItem(Ref(key)); }
    CItemInfo* FindItem(const CItemKey& key) { return FindItem(Ref(key)); }
    CItemInfo& ItemRecord(const CItemKey& key);
    // The first record (map order) of an item name in any room.
    CItemInfo* FindItemAnyRoom(std::string_view itemName);
    const CRoomInfo* FindRoom(std::string_view roomName) const;
    bool FirstUseTargetIs(CItemKeyLess::Ref key, std::string_view itemName) const;
    bool IsItemActive(CItemKeyLess::Ref key) const;
    const std::string& RoomOf(const CItemKey& key) const {
        return key.GetRoomName().empty() ? GetCurrentRoomName() : key.GetRoomName();
    }
    // Fills the records from a script's sections and keys.
    class ScriptReader;
    void ReadTaskKey(std::string_view key, std::string_view value, std::vector<CFindItemsGroup>& lines,
                     bool allowGroups, CountBudget& budget);
    void LogExpressionError(std::string_view value) const;

    CPersonagesManager* m_owner = nullptr;
    std::string m_personageName;
    CItemKey m_focused;
    std::map<std::string, std::string> m_properties;
    std::map<std::string, std::string> m_propertyTemplate;
    ItemInfoMap m_items;
    CInventory m_inventory;
    CInvestigationInfo m_investigation;
    RoomInfoMap m_rooms;
};
