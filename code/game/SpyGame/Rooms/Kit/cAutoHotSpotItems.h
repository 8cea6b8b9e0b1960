#pragma once

#include <cstdint>
#include <set>

class cRoomValues;
class CRoomBase;
class CSpyItem;

// Items that go back to their start place when they are carried on the mouse and dropped on it (the
// "home area": the item's start rectangle in the room). While such an item is carried over its home
// area, a half-transparent ghost of it is drawn there.
class cAutoHotSpotItems {
public:
    // The items named by the keys of the reader's current section (values are ignored); a key that
    // names no item of the room is told by the reader and left out.
    void Load(CRoomBase& room, cRoomValues& values);
    void Clear() { m_items.clear(); }
    // The mouse is over the item's home area; false for an item not in the set.
    bool IsOverHome(const CRoomBase& room, const CSpyItem* item) const;
    // A click this frame over the item's home area sends it home: true then.
    bool TryReturn(CRoomBase& room, CSpyItem* item) const;
    // The ghost of the item at home when the mouse is over its home area. The item is drawn as if
    // it were visible and is left exactly as it was: no sound, visibility or win state changes.
    void DrawHomePreview(const CRoomBase& room, CSpyItem* item) const;

    const std::set<CSpyItem*>& GetItems() const { return m_items; }

    // Takes the item off the room's mouse and puts it back at its start place, visible, with its
    // shadow.
    static void SendHome(CRoomBase& room, CSpyItem* item);

    static constexpr uint32_t kGhostColour = 0x80FFFFFFu;

private:
    std::set<CSpyItem*> m_items;
};
