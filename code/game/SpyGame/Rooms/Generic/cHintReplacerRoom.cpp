#include "Rooms/Generic/cHintReplacerRoom.h"

#include <set>

#include "Rooms/Generic/cGenericRooms.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "a_resmanager.h"

cHintReplacerRoom::cHintReplacerRoom() { m_propertys.showBadClickSigns = false; }

void cHintReplacerRoom::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    m_replacements.clear();
    // Without its list the room plays as any room: its hints name its own items.
    SelectRoomSection(*this, m_roomExtIni, "HintsReplaceList", {});
    const aOptionsFile::Section* section = genericrooms::FindSection(m_roomExtIni, "HintsReplaceList");
    if (section == nullptr) return;
    for (const auto& [key, value] : section->keys) {
        if (key.empty()) continue;
        if (!m_items.HasItem(value)) {
            genericrooms::LogRoom("cHintReplacerRoom::AfterLoadInit", m_name,
                                  "error in room_ext.ini, [HintsReplaceList] '" + key + "': replacement '" + value +
                                      "' is no item of the room; the entry is dropped");
            continue;
        }
        m_replacements.emplace(key, value);
    }
}

void cHintReplacerRoom::UpdateHints() {
    CRoomBase::UpdateHints();
    if (m_replacements.empty()) return;
    std::vector<std::string>& quest = HintLists()[0];
    std::set<std::string> replaced;
    for (std::string& entry : quest) {
        const auto found = m_replacements.find(entry);
        if (found == m_replacements.end()) continue;
        replaced.insert(entry);
        entry = found->second;
    }
    for (const auto& [key, replacement] : m_replacements) {
        if (replaced.count(key) != 0) continue;
        const CSpyItem* item = m_items.FindItem(key);
        if (item != nullptr && !item->IsInInventory() && !item->IsLocked()) quest.push_back(replacement);
    }
}
