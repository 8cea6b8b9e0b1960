/*
 * Keeps one hit box and one item pointer per slot, in the item manager's list order, so that Pick
 * tests boxes first and calls HitTest only where a box holds the point. Refresh rebuilds both
 * arrays and stamps each item with its slot, which lets SlotOf find it quickly. Pick rebuilds
 * whenever the source, either generation or the count has changed. It then scans from the last
 * slot down and afterwards clears the mouse-over flags of the skipped items above the result.
 */
#include "Rooms/Kit/cItemHitBoxes.h"

#include "gfx/a_image.h"
#include "items/CSpyItem.h"
#include "items/CSpyItemManager.h"

void cItemHitBoxes::Refresh(const CSpyItemManager& items) {
    const auto& list = items.GetItems();
    m_boxes.resize(list.size());
    m_items.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        CSpyItem* item = list[i].get();
        m_items[i] = item;
        item->SetHitSlot(static_cast<uint32_t>(i));
        // An item that cannot give bounds gets a box that holds every point, so its HitTest is
        // always called.
        if (!item->GetHitBounds(m_boxes[i])) m_boxes[i] = CSpyObject::HitBox::Everywhere();
    }
    m_source = &items;
    m_layoutGeneration = CSpyObject::GetHitLayoutGeneration();
    m_sizeGeneration = aImage::GetSizeGeneration();
}

std::size_t cItemHitBoxes::SlotOf(const CSpyItem* item) const {
    const std::size_t hint = item->GetHitSlot();
    // The stored slot is checked first; a stale slot falls back to a linear search.
    if (hint < m_items.size() && m_items[hint] == item) return hint;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == item) return i;
    }
    return m_items.size();
}

CSpyItem* cItemHitBoxes::Pick(const CSpyItemManager& items, int32_t x, int32_t y, const CSpyItem* skip) {
    if (m_source != &items || m_layoutGeneration != CSpyObject::GetHitLayoutGeneration() ||
        m_sizeGeneration != aImage::GetSizeGeneration() || m_items.size() != items.GetItemCount()) {
        Refresh(items);
    }
    const CSpyObject::HitBox* boxes = m_boxes.data();
    CSpyItem* found = nullptr;
    std::size_t slot = m_boxes.size();
    // The scan runs from the last slot down, so the first item that accepts the point is the
    // top-most one.
    while (slot > 0) {
        --slot;
        if (!boxes[slot].Holds(x, y)) continue;
        CSpyItem* item = m_items[slot];
        if (item == skip || !item->IsVisible()) continue;
        if (item->HitTest(x, y)) {
            found = item;
            break;
        }
    }
    // Every item above the one found (every item when none was) that would have been asked turned
    // the point away; those passed over by their boxes clear their flags here. Only items whose flag
    // is set need it, and they are few.
    const std::size_t firstAbove = found != nullptr ? slot + 1 : 0;
    for (CSpyItem* over = CSpyItem::FirstMouseOverItem(); over != nullptr;) {
        // The next item is read before NoteMissedHitTest, so the walk does not rely on this item's
        // link after the call.
        CSpyItem* next = over->NextMouseOverItem();
        if (over != found && over != skip) {
            const std::size_t at = SlotOf(over);
            // Items outside the boxes, or below the item found, keep their flags.
            if (at >= firstAbove && at < m_items.size() && over->IsVisible()) over->NoteMissedHitTest();
        }
        over = next;
    }
    return found;
}
