/*
 * Builds an item-to-item map from [HintsReplaceList] once the room's resources are loaded, then
 * rewrites the quest hint list after each base hint update.
 */
#include "Rooms/Generic/cHintReplacerRoom.h"

#include <set>

#include "Rooms/Generic/cGenericRooms.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_resmanager.h"

cHintReplacerRoom::cHintReplacerRoom() { m_propertys.showBadClickSigns = false; }

void cHintReplacerRoom::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    m_replacements.clear();
    // Without its list the room plays as any room: its hints name its own items. An entry whose item
    // or replacement is no item of the room is told once and dropped.
    cRoomValues values(*this, m_roomExtIni);
    values.Section("HintsReplaceList");
    for (const std::string& key : values.Keys()) {
        // A key listed twice keeps its first value.
        if (m_replacements.count(key) != 0) continue;
        if (!values.KeyName(key, Need::Optional, "item of the room",
                            [&values](const std::string& name) { return values.HasItem(name, false); })) {
            continue;
        }
        if (std::string value = values.Item(key.c_str(), ""); !value.empty()) m_replacements.emplace(key, std::move(value));
    }
}

void cHintReplacerRoom::UpdateHints() {
    CRoomBase::UpdateHints();
    if (m_replacements.empty()) return;
    std::vector<std::string>& quest = HintLists()[0];
    std::set<std::string> replaced;
    // Each quest entry that names a mapped item is swapped in place for its replacement, and the
    // key is remembered.
    for (std::string& entry : quest) {
        const auto found = m_replacements.find(entry);
        if (found == m_replacements.end()) continue;
        replaced.insert(entry);
        entry = found->second;
    }
    // A mapped item that the base list did not mention still gets its replacement hinted when it
    // exists, is unlocked and is not in the inventory. For example, with the map {A: B} and no A
    // in the list, a free A adds B.
    for (const auto& [key, replacement] : m_replacements) {
        if (replaced.count(key) != 0) continue;
        const CSpyItem* item = m_items.FindItem(key);
        if (item != nullptr && !item->IsInInventory() && !item->IsLocked()) quest.push_back(replacement);
    }
}
