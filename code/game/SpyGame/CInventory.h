#pragma once

#include <string>
#include <vector>

class CSpyItem;

// A personage's picked quest items, in strip order. The items stay owned by their rooms.
class CInventory {
public:
    // Shows or hides the strip.
    void Show(bool visible) { m_shown = visible; }
    bool IsShown() const { return m_shown; }

    bool HasItem(const std::string& name) const { return GetItem(name) != nullptr; }
    // The first item of that name, or null.
    CSpyItem* GetItem(const std::string& name) const;
    // Appends an inventory item and marks it as held; any other item is logged and left out.
    void AddItem(CSpyItem* item);
    // Takes the first item of that name out of the strip; null when there is none.
    CSpyItem* RemoveItem(const std::string& name);

    const std::vector<CSpyItem*>& GetItems() const { return m_items; }

private:
    std::vector<CSpyItem*> m_items;
    bool m_shown = false;
};
