/*
 * Holds a personage's knowledge of items and rooms in two maps, keyed by item key and by room
 * name, plus a focused item and the current room. Most getters look the key up and give an empty
 * string, zero, false or a default key when it is unknown. The focused-item methods act on
 * whatever SetFocusedItem last chose, and the room texts follow the room OnEnterRoom recorded.
 * ChangeItemInfo creates item entries on demand, OnEnterRoom room entries.
 */
#include "CPersonage.h"

const CPersonage::CItemInfo* CPersonage::FindItem(const CItemKey& key) const {
    auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : &it->second;
}

CPersonage::CItemInfo* CPersonage::FindItem(const CItemKey& key) {
    auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : &it->second;
}

const CPersonage::CRoomInfo* CPersonage::FindRoom(const std::string& roomName) const {
    auto it = m_rooms.find(roomName);
    return it == m_rooms.end() ? nullptr : &it->second;
}

bool CPersonage::FirstUseTargetIs(const CItemKey& key, const char* itemName) const {
    const CItemInfo* info = FindItem(key);
    // Only the first use target is compared, and by item name alone, not room.
    return info != nullptr && !info->useTo.empty() && info->useTo.front().GetItemName() == itemName;
}

bool CPersonage::SetFocusedItem(const std::string& itemName) {
    // The focus moves even when the name has no info; the result only says whether it has.
    m_focused = KeyOf(itemName);
    return HasItemInfo(m_focused);
}

void CPersonage::OnEnterRoom(const std::string& roomName) {
    m_currentRoom = roomName;
    // An empty name still becomes current but counts no entry; otherwise the entry is created on
    // demand, so enterCount is 1 after the first visit.
    if (!roomName.empty()) ++m_rooms[roomName].enterCount;
}

bool CPersonage::IsItemActive(const CItemKey& key) const {
    if (const CItemInfo* info = FindItem(key)) {
        for (const CItemKey& target : info->useTo) {
            // Any use target other than ONESELF makes the item active; otherwise it must appear in
            // a find line of its key's room, or of the current room when the key names none.
            if (target.GetItemName() != "ONESELF") return true;
        }
    }
    const CRoomInfo* room = FindRoom(key.GetRoomName().empty() ? m_currentRoom : key.GetRoomName());
    if (room == nullptr) return false;
    for (const CFindItemsGroup& group : room->findList) {
        for (const CFindItem& item : group.items) {
            if (item.name == key.GetItemName()) return true;
        }
    }
    return false;
}

bool CPersonage::CanUseItemOn(const std::string& heldItemName, const CItemKey& target) const {
    const CItemInfo* info = FindItem(KeyOf(heldItemName));
    if (info == nullptr) return false;
    for (const CItemKey& use : info->useTo) {
        // A use target without a room matches the target item in any room; one with a room needs
        // the same room.
        if (use.GetItemName() == target.GetItemName() &&
            (use.GetRoomName().empty() || use.GetRoomName() == target.GetRoomName())) {
            return true;
        }
    }
    return false;
}

void CPersonage::OnItemExamine() {
    if (CItemInfo* info = FindItem(m_focused)) ++info->clicks;
}

std::string CPersonage::GetFocusedItemAbout() {
    // Reading the about text counts as an examine, so each call adds one click.
    OnItemExamine();
    const CItemInfo* info = FindItem(m_focused);
    return info != nullptr ? info->about : std::string();
}

std::string CPersonage::GetItemClickUseText(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->clickUse : std::string();
}

void CPersonage::OnClickAtFocusedItem() {
    if (CItemInfo* info = FindItem(m_focused)) ++info->uses;
}

void CPersonage::OnApplyItemToFocusedItem(const std::string& heldItemName) {
    // Only a use that CanUseItemOn allows is counted, and it is counted on the held item, not the
    // focused one.
    if (CanUseItemOn(heldItemName, m_focused)) {
        if (CItemInfo* info = FindItem(KeyOf(heldItemName))) ++info->uses;
    }
}

std::string CPersonage::OnItemBadUse(const std::string& itemName) {
    CItemInfo* info = FindItem(KeyOf(itemName));
    if (info == nullptr) return std::string();
    // A bad use still adds to the item's use count.
    ++info->uses;
    return info->badUse;
}

std::string CPersonage::GetItemBadUseText(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->badUse : std::string();
}

std::string CPersonage::GetItemSuccessApplyText(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->successApply : std::string();
}

int32_t CPersonage::GetItemAddScoreOnPick(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->addScoreOnPick : 0;
}

int32_t CPersonage::GetItemAddScoreOnApply(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->addScoreOnApplyItem : 0;
}

CItemKey CPersonage::GetItemCursorBigItem(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->cursorBigItem : CItemKey();
}

bool CPersonage::GetItemHideCursorInRoom(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr && info->hideCursorInRoom;
}

int32_t CPersonage::GetItemUseCount(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->uses : 0;
}

int32_t CPersonage::GetItemClickCount(const CItemKey& key) const {
    const CItemInfo* info = FindItem(key);
    return info != nullptr ? info->clicks : 0;
}

std::string CPersonage::GetEnterRoomText() const {
    const CRoomInfo* room = FindRoom(m_currentRoom);
    if (room == nullptr) return std::string();
    // The first-enter text appears only while enterCount is 1 and only when non-empty; otherwise
    // enterToRoom is returned.
    if (room->enterCount == 1 && !room->firstEnter.empty()) return room->firstEnter;
    return room->enterToRoom;
}

std::string CPersonage::GetRoomTask() const {
    const CRoomInfo* room = FindRoom(m_currentRoom);
    return room != nullptr ? room->roomTask : std::string();
}

void CPersonage::ChangeItemInfo(const CItemKey& key, const std::string& part, const std::string& value) {
    // Unknown parts return before m_items[key] could create an empty entry for the key.
    if (part != "About" && part != "ClickUse" && part != "BadUse" && part != "SuccessApply" && part != "UseTo") return;
    CItemInfo& info = m_items[key];
    if (part == "About") {
        info.about = value;
    } else if (part == "ClickUse") {
        info.clickUse = value;
    } else if (part == "BadUse") {
        info.badUse = value;
    } else if (part == "SuccessApply") {
        info.successApply = value;
    } else if (part == "UseTo") {
        // UseTo replaces the whole list with at most one target built from value; an empty value
        // just clears it.
        info.useTo.clear();
        if (!value.empty()) info.useTo.emplace_back(value);
    }
}
