// The room's hints: three lists of item names by priority, rebuilt from the personage's tasks,
// the room's items and the [Hints] settings; a hint flashes one item for a few seconds.

#include <algorithm>

#include "Personages/CPersonage.h"
#include "Rooms/Base/CRoomBase.h"
#include "cConvert.h"
#include "util/a_exception.h"
#include "util/a_random.h"

namespace {

constexpr int kFlashOff = 0;
constexpr int kFlashRapid = 1;

}  // namespace

bool CRoomBase::EntryApplies(const std::string& entry, const std::string& personage, std::string& itemName) {
    const CItemKey key(entry);
    itemName = key.GetItemName();
    return key.GetRoomName().empty() || key.GetRoomName() == personage;
}

std::array<std::vector<std::string>, 3>& CRoomBase::HintLists() {
    if (m_hintsStale) {
        m_hintsStale = false;
        UpdateHints();
    }
    return m_hintLists;
}

bool CRoomBase::IsHintAvailable() {
    if (!m_activeHints.empty()) return false;
    for (const auto& list : HintLists()) {
        if (!list.empty()) return true;
    }
    return false;
}

void CRoomBase::ShowHint() {
    // The first list that names an item of the room is the one hinted: what is left to find comes
    // before what is left to use, and both before the doors and close-ups, also when each of its
    // items has been hinted already (the player has not found it yet). Within the list a name not
    // hinted yet comes first; once every one of them has been, the hinted names start over.
    const auto& lists = HintLists();
    for (const auto& list : lists) {
        int known = 0;
        int count = 0;
        for (const std::string& name : list) {
            if (!m_items.HasItem(name)) continue;
            ++known;
            if (m_hintedNames.count(name) == 0) ++count;
        }
        if (known == 0) continue;
        if (count == 0) {
            m_hintedNames.clear();
            count = known;
        }
        int chosen = a_rand() % count;
        for (const std::string& name : list) {
            if (m_hintedNames.count(name) != 0 || !m_items.HasItem(name)) continue;
            if (chosen-- == 0) {
                StartHintForItem(name);
                return;
            }
        }
        return;
    }
}

bool CRoomBase::StartHintForItem(const std::string& itemName) {
    if (m_state != ROOM_ACTIVE) return false;
    CSpyItem* item = m_items.FindItem(itemName);
    if (item == nullptr) return false;
    m_hintedNames.insert(itemName);
    m_activeHints[item] = 0.0f;
    item->SetFlashMode(kFlashRapid);
    PlayRoomSound(GetSound("show_hint"));
    return true;
}

void CRoomBase::StopHintForItem(CSpyItem* item) {
    if (item == nullptr) a_assertFailed("CRoomBase::StopHintForItem", "item", __FILE__, __LINE__);
    auto it = m_activeHints.find(item);
    if (it == m_activeHints.end()) return;
    item->SetFlashMode(kFlashOff);
    m_activeHints.erase(it);
}

void CRoomBase::CollectHintItems(const std::vector<CFindItemsGroup>& tasks, bool pick, bool use, bool click) {
    if (!pick && !use && !click) return;
    for (const CFindItemsGroup& task : tasks) {
        if (task.remaining == 0 || task.visible == 0 || task.items.empty()) continue;
        // The task's first entry decides for all of its entries.
        const int32_t type = task.items.front().type;
        for (const CFindItem& entry : task.items) {
            const CSpyItem* item = m_items.FindItem(entry.name);
            if (item == nullptr || entry.IsDone() || !item->IsVisible() || item->IsDisabled()) continue;
            if (type == CFindItem::TYPE_PICK && pick) {
                m_hintLists[0].push_back(entry.name);
            } else if ((type == CFindItem::TYPE_CLICK && click) || (type == CFindItem::TYPE_USE && use)) {
                m_hintLists[1].push_back(entry.name);
            }
        }
    }
}

void CRoomBase::UpdateHints() {
    m_hintsStale = false;
    for (auto& list : m_hintLists) list.clear();
    CPersonage* p = m_personage;
    if (p != nullptr) {
        auto& rooms = p->GetRoomInfos();
        auto room = rooms.find(p->GetCurrentRoomName());
        if (room != rooms.end()) {
            CollectHintItems(room->second.findList, m_hintFlags[HINTS_ROOM_TASK_QUEST], m_hintFlags[HINTS_ROOM_TASK_USE],
                             m_hintFlags[HINTS_ROOM_TASK_CLICK]);
        }
        CollectHintItems(p->GetInvestigationInfo().taskLines, m_hintFlags[HINTS_INV_TASK_QUEST],
                         m_hintFlags[HINTS_INV_TASK_USE], m_hintFlags[HINTS_INV_TASK_CLICK]);
    }

    // Items drawn narrower than half a pixel get no hint. Their width is worked out only for an item
    // that would join a list: most items join none, and the width is the dearest of the checks.
    const auto wide = [this](const CSpyItem* item) {
        return c_truncSat<int32_t>(item->GetWidth() / m_scale.x + 0.5f) != 0;
    };
    for (std::size_t i = 0; i < m_items.GetItemCount(); ++i) {
        CSpyItem* item = m_items.GetItemAt(i);
        if (!item->IsVisible()) continue;
        const std::string& name = item->GetKeyRef().GetItemName();
        if (item->IsLocked()) {
            if (!m_hintFlags[HINTS_LOCKED]) continue;
            const std::string used = item->GetUsedItem();
            if (!used.empty() && m_services.InventoryHasItem(used) && m_services.CanUseItemOn(used, item->GetKeyRef()) &&
                wide(item)) {
                m_hintLists[1].push_back(name);
            }
        } else if (m_hintFlags[HINTS_QUEST] && m_services.IsItemActive(name)) {
            if (wide(item)) m_hintLists[0].push_back(name);
        } else if (IsDoorItem(item)) {
            if (m_hintFlags[HINTS_MAGIC_STARS_DOORS] && item->IsMagicStars() && m_services.IsUseOnSelf(name) &&
                wide(item)) {
                m_hintLists[2].push_back(name);
            }
        } else if (m_hintFlags[HINTS_CLICK_USE] && m_services.GetItemUseCount(item->GetKeyRef()) == 0 &&
                   m_services.IsUseOnSelf(name) && wide(item)) {
            m_hintLists[1].push_back(name);
        }
    }

    const std::string personageName = p != nullptr ? p->GetName() : std::string();
    std::string itemName;
    for (const std::string& entry : m_oneClickItems) {
        if (!EntryApplies(entry, personageName, itemName) || p == nullptr || !m_items.HasItem(itemName)) continue;
        const CItemKey key(m_name, itemName);
        if (p->HasItemInfo(key) && p->GetItemClickCount(key) == 0) m_hintLists[1].push_back(itemName);
    }
    for (auto& list : m_hintLists) list.erase(std::unique(list.begin(), list.end()), list.end());
    for (const std::string& entry : m_excludeItems) {
        if (!EntryApplies(entry, personageName, itemName)) continue;
        for (auto& list : m_hintLists) list.erase(std::remove(list.begin(), list.end(), itemName), list.end());
    }
}
