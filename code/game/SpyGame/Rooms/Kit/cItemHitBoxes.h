#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "items/objects/CSpyObject.h"

class CSpyItem;
class CSpyItemManager;

// A room's items as hit boxes side by side in draw order, so that finding the item under the mouse
// reads one small array instead of every item and its objects: only the items whose box holds the
// point are asked. Each box holds every point its item's HitTest can accept (an item that cannot
// say gets a box of every point). The boxes are made again whenever the hit layout generation or
// the pictures' size generation has moved on since they were made, or the item count differs.
// Main thread only.
class cItemHitBoxes {
public:
    // The top-most item at the point, exactly as asking HitTest of each item from the top (passing
    // over `skip` and the invisible ones) answers, mouse-over flags included: an item passed over
    // by its box that would have been asked has its flag cleared as its HitTest would.
    CSpyItem* Pick(const CSpyItemManager& items, int32_t x, int32_t y, const CSpyItem* skip);
    // Makes the boxes now (a room being entered), so that the frames that pick find them made.
    void Prepare(const CSpyItemManager& items) { Refresh(items); }

private:
    void Refresh(const CSpyItemManager& items);
    // The item's slot, or the item count when it is not among the boxes.
    std::size_t SlotOf(const CSpyItem* item) const;

    std::vector<CSpyObject::HitBox> m_boxes;
    std::vector<CSpyItem*> m_items;
    const CSpyItemManager* m_source = nullptr;
    uint64_t m_layoutGeneration = 0;
    uint64_t m_sizeGeneration = 0;
};
