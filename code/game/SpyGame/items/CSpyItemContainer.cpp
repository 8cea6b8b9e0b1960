/*
 * A container item reads two lists of item keys, shown and hidden, after the base configuration.
 * Reset logs the names that resolve to no item. A click-use that the base class accepts shows the
 * items of the first list and then hides those of the second, skipping items in the inventory.
 */
#include "items/CSpyItemContainer.h"

#include "util/a_options_file.h"

void CSpyItemContainer::OneTimeInit(aOptionsFile& reader) {
    CSpyItem::OneTimeInit(reader);
    if (reader.hasKey("ContainerShow")) reader.getKeyList("ContainerShow", m_show);
    if (reader.hasKey("ContainerHide")) reader.getKeyList("ContainerHide", m_hide);
}

void CSpyItemContainer::Reset() {
    CSpyItem::Reset();
    // Only logs. A missing name stays in the list and is skipped at each click.
    for (const std::string& name : m_show) {
        if (!HasItemByKey(name)) {
            log_printf("CSpyItemContainer. Item '%s' - not exist item '%s' in ContainerShow", m_key.ToString().c_str(),
                       name.c_str());
        }
    }
    for (const std::string& name : m_hide) {
        if (!HasItemByKey(name)) {
            log_printf("CSpyItemContainer. Item '%s' - not exist item '%s' in ContainerHide", m_key.ToString().c_str(),
                       name.c_str());
        }
    }
}

bool CSpyItemContainer::OnClickUse() {
    // A refused click changes no other item.
    if (!CSpyItem::OnClickUse()) return false;
    for (const std::string& name : m_show) {
        if (!HasItemByKey(name)) continue;
        CSpyItem* item = GetItemByKey(name);
        if (item != nullptr && !item->IsInInventory()) item->SetVisible(true);
    }
    // Hiding runs after showing, so a name in both lists ends up hidden.
    for (const std::string& name : m_hide) {
        if (!HasItemByKey(name)) continue;
        CSpyItem* item = GetItemByKey(name);
        if (item != nullptr && !item->IsInInventory()) item->SetVisible(false);
    }
    return true;
}
