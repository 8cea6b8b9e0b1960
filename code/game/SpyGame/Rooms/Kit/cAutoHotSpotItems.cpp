/*
 * Keeps a set of items that are sent back to their start place. Their home area is the item's
 * start rectangle moved by the room's position, in the same screen pixels as the mouse. IsOverHome
 * tests the mouse against that rectangle, and both TryReturn and DrawHomePreview go through it.
 * Load fills the set; until it runs, no item counts as having a home.
 */
#include "Rooms/Kit/cAutoHotSpotItems.h"

#include <cstdint>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Generic/cGenericRooms.h"
#include "Rooms/Kit/cRoomValues.h"
#include "cConvert.h"
#include "items/objects/CSpyObject.h"

namespace {

// Start positions are relative to the room, so the room's position is added to compare them with
// the mouse.
aVector2 homePos(const CRoomBase& room, const CSpyItem& item) {
    const aVector2 start = item.GetStartPos();
    const aVector2 at = room.GetPos();
    return aVector2{start.x + at.x, start.y + at.y};
}

}  // namespace

void cAutoHotSpotItems::Load(CRoomBase& room, cRoomValues& values) {
    m_items.clear();
    for (const std::string& key : values.Keys()) {
        // The check only asks whether an item of that name exists in the room; the key's value is
        // never read.
        if (!values.KeyName(key, Need::Optional, "item of the room",
                            [&values](const std::string& name) { return values.HasItem(name, false); })) {
            continue;
        }
        m_items.insert(room.GetItemManager().FindItem(key));
    }
}

bool cAutoHotSpotItems::IsOverHome(const CRoomBase& room, const CSpyItem* item) const {
    // const_cast is needed only to look the item up in the set, which holds pointers to non-const
    // items.
    if (item == nullptr || m_items.count(const_cast<CSpyItem*>(item)) == 0) return false;
    int mx = 0;
    int my = 0;
    if (!genericrooms::MousePos(mx, my)) return false;
    const aVector2 home = homePos(room, *item);
    // 64-bit, so adding the width cannot overflow. The test is half-open: a mouse exactly at x0 +
    // width is outside.
    const int64_t x0 = c_truncSat<int32_t>(home.x);
    const int64_t y0 = c_truncSat<int32_t>(home.y);
    return x0 <= mx && mx < x0 + item->GetRoundedWidth() && y0 <= my && my < y0 + item->GetRoundedHeight();
}

bool cAutoHotSpotItems::TryReturn(CRoomBase& room, CSpyItem* item) const {
    if (!genericrooms::ButtonPressed(0) || !IsOverHome(room, item)) return false;
    SendHome(room, item);
    return true;
}

void cAutoHotSpotItems::SendHome(CRoomBase& room, CSpyItem* item) {
    if (item == nullptr) return;
    // The item is taken off the mouse before it is moved, so it is no longer carried.
    room.SetCursorItem(nullptr, nullptr, nullptr);
    item->SetPos(homePos(room, *item), false);
    item->SetShadowVisible(true);
    item->SetVisible(true);
}

void cAutoHotSpotItems::DrawHomePreview(const CRoomBase& room, CSpyItem* item) const {
    if (!IsOverHome(room, item)) return;
    // The item's objects keep their own places and colours: they are put back one by one.
    CSpyObject* const objects[] = {item->GetObject(), item->GetHoverObject(), item->GetLockedObject()};
    aVector2 places[3];
    uint32_t colours[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (objects[i] == nullptr) continue;
        places[i] = objects[i]->GetPos();
        colours[i] = objects[i]->GetColor();
    }
    // The carried position is put back as soon as the ghost has been drawn.
    const aVector2 carried = item->GetPos();
    item->SetPos(homePos(room, *item), false);
    item->SetColor(kGhostColour, false);
    item->RenderAsVisible(false);
    item->SetPos(carried, false);
    for (int i = 0; i < 3; ++i) {
        if (objects[i] == nullptr) continue;
        objects[i]->SetPos(places[i]);
        objects[i]->SetColor(colours[i]);
    }
}
