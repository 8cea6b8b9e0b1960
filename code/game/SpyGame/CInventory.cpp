/*
 * Keeps a personage's quest items as a vector of non-owning pointers, searched linearly by name;
 * lookup and removal act on the first match only.
 */
#include "CInventory.h"

#include "items/CSpyItem.h"
#include "util/a_log.h"

CSpyItem* CInventory::GetItem(const std::string& name) const {
    for (CSpyItem* item : m_items) {
        if (item->IsNamed(name)) return item;
    }
    return nullptr;
}

void CInventory::AddItem(CSpyItem* item) {
    if (item == nullptr) return;
    if (!item->IsInventoryItem()) {
        log_printf("CInventory::AddItem(). Error, item '%s' is not quest!", item->GetKeyRef().ToString().c_str());
        return;
    }
    item->SetInInventory(true);
    m_items.push_back(item);
}

CSpyItem* CInventory::RemoveItem(const std::string& name) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->IsNamed(name)) {
            CSpyItem* item = *it;
            // erase shifts later items forward, so strip order is kept; returning at once avoids
            // touching the now invalid iterator.
            m_items.erase(it);
            return item;
        }
    }
    return nullptr;
}
