#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CFindItemsGroup.h"
#include "CInventory.h"
#include "items/CItemKey.h"

// A character of the investigation with its own view of it: per item and per room what the items
// mean to it, its task lines and its inventory. Rooms ask it about items and report what the
// player did. Item names given without a room resolve in the personage's current room.
class CPersonage {
public:
    // What one item means to the personage.
    struct CItemInfo {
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
    };
    // The personage's view of one room.
    struct CRoomInfo {
        std::string firstEnter;
        std::string enterToRoom;
        std::string roomTask;
        int32_t enterCount = 0;
        std::vector<CFindItemsGroup> findList;
    };
    // The investigation-wide task lines.
    struct CInvestigationInfo {
        std::vector<CFindItemsGroup> taskLines;
    };

    explicit CPersonage(const std::string& name) : m_name(name) {}

    std::string GetName() const { return m_name; }
    const std::string& GetCurrentRoomName() const { return m_currentRoom; }
    const CItemKey& GetFocusedItemKey() const { return m_focused; }
    CInventory& GetInventory() { return m_inventory; }
    std::map<CItemKey, CItemInfo>& GetItemInfos() { return m_items; }
    std::map<std::string, CRoomInfo>& GetRoomInfos() { return m_rooms; }
    CInvestigationInfo& GetInvestigationInfo() { return m_investigation; }
    bool HasItemInfo(const CItemKey& key) const { return FindItem(key) != nullptr; }

    // Focuses an item of the current room; true when the personage has a record for it.
    bool SetFocusedItem(const std::string& itemName);
    // Sets the current room (empty when the personage leaves) and counts the entry.
    void OnEnterRoom(const std::string& roomName);

    bool IsUseOnSelf(const std::string& itemName) const { return IsUseOnSelf(KeyOf(itemName)); }
    bool IsUseOnSelf(const CItemKey& key) const { return FirstUseTargetIs(key, "ONESELF"); }
    bool IsUseNone(const CItemKey& key) const { return FirstUseTargetIs(key, "NONE"); }
    // True when the item has a use other than on itself, or is on a line of its room's find list.
    bool IsItemActive(const std::string& itemName) const { return IsItemActive(KeyOf(itemName)); }
    bool IsItemActive(const CItemKey& key) const;
    // True when the held item's record lists the target among its uses; a use without a room
    // matches the target item in any room.
    bool CanUseItemOn(const std::string& heldItemName, const CItemKey& target) const;

    void ApplyFocusedItemScripts() {}
    // The focused item's "About" text; counts the examination.
    std::string GetFocusedItemAbout();
    void OnItemExamine();
    std::string GetFocusedItemClickUse() const { return GetItemClickUseText(m_focused); }
    std::string GetItemClickUseText(const CItemKey& key) const;
    // Counts a use of the focused item.
    void OnClickAtFocusedItem();
    void OnApplyItemToFocusedItem(const std::string& heldItemName);
    // Counts a bad use; the item's "BadUse" text.
    std::string OnItemBadUse(const std::string& itemName);
    std::string GetItemBadUseText(const CItemKey& key) const;
    std::string GetItemSuccessApplyText(const CItemKey& key) const;
    int32_t GetItemAddScoreOnPick(const CItemKey& key) const;
    int32_t GetItemAddScoreOnApply(const CItemKey& key) const;
    CItemKey GetItemCursorBigItem(const CItemKey& key) const;
    bool GetItemHideCursorInRoom(const CItemKey& key) const;
    int32_t GetItemUseCount(const CItemKey& key) const;
    int32_t GetItemClickCount(const CItemKey& key) const;

    // "FirstEnter" on the first entry into the current room when it has one, else "EnterToRoom".
    std::string GetEnterRoomText() const;
    std::string GetRoomTask() const;

    // Replaces the "About", "ClickUse", "BadUse" or "SuccessApply" text of an item's record, or
    // makes the value the only entry of its "UseTo" list (an empty value empties the list).
    void ChangeItemInfo(const CItemKey& key, const std::string& part, const std::string& value);

private:
    CItemKey KeyOf(const std::string& itemName) const { return CItemKey(m_currentRoom, itemName); }
    const CItemInfo* FindItem(const CItemKey& key) const;
    CItemInfo* FindItem(const CItemKey& key);
    const CRoomInfo* FindRoom(const std::string& roomName) const;
    bool FirstUseTargetIs(const CItemKey& key, const char* itemName) const;

    std::string m_name;
    std::string m_currentRoom;
    CItemKey m_focused;
    CInventory m_inventory;
    std::map<CItemKey, CItemInfo> m_items;
    std::map<std::string, CRoomInfo> m_rooms;
    CInvestigationInfo m_investigation;
};
