#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geom/a_rect.h"
#include "util/a_save_load.h"

namespace GUI {
class Widget;
}
class aSound;
class CInGameInterface;
class CRoomsView;
class CItemKey;
class CSpyItem;

// A personage's picked quest items, shown as a strip of icons in the game panel's inventory
// area and scrolled by the panel's two arrows. The items stay owned by their rooms; the strip
// saves them as item keys.
class CInventory : public SaveLoadEntity {
public:
    static constexpr int32_t kSlotPitch = 41;
    static constexpr int32_t kSlotClip = 39;
    static constexpr int32_t kDropMargin = 3;
    static constexpr float kScrollSpeed = 300.0f;
    // Panel states of the two arrow buttons.
    static constexpr int32_t kPanelArrowLeft = 6;
    static constexpr int32_t kPanelArrowRight = 7;

    CInventory() = default;
    CInventory(const CInventory&) = delete;
    CInventory& operator=(const CInventory&) = delete;

    // Names the record after the personage, keeps the interface (its panel's state drives the
    // arrows) and the rooms (they resolve saved keys), and looks the put and take sounds up.
    void Init(const std::string& personageName, CInGameInterface* gameInterface, CRoomsView* rooms);
    // The panel's inventory area: the slots and the first slot's x follow from it.
    void SetArea(const aRect& area);
    const aRect& GetArea() const { return m_area; }
    // The panel's arrow widgets (either may be null).
    void SetArrows(GUI::Widget* left, GUI::Widget* right);
    void SetSounds(aSound* put, aSound* take) {
        m_putSound = put;
        m_takeSound = take;
    }

    // Shows or hides the strip; a shown strip is laid out, a hidden one hides the arrows.
    void Show(bool visible);
    bool IsShown() const { return m_shown; }

    bool HasItem(const std::string& name) const { return GetItem(name) != nullptr; }
    // The first item of that name, or null.
    CSpyItem* GetItem(const std::string& name) const;
    // Appends an inventory item, marks it as held and scrolls it into view; any other item is
    // logged and left out.
    void AddItem(CSpyItem* item);
    // Drops an item at a point of the strip, before the item of that slot; false outside the area
    // or for an item that is not an inventory item.
    bool InsertItem(int32_t x, int32_t y, CSpyItem* item);
    // Takes the item under the point out of the strip, or null. The strip remembers the place it
    // was taken from, for PutBack.
    CSpyItem* TakeItemAt(int32_t x, int32_t y);
    // Puts an item carried out of the strip back where it was taken from (at the end when that
    // place is gone), plays the put sound and scrolls it into view; false for an item that is not
    // an inventory item.
    bool PutBack(CSpyItem* item);
    // The scale the strip draws the item's icon with: 1 for an icon that fits its slot (the slot's
    // clip width by the area's height), less for a larger picture, which is drawn scaled to fit at
    // the slot's left, centred in the area's height (the item's place and the clicks it takes stay
    // those of its own size).
    float GetIconScale(const CSpyItem* item) const;
    // Takes the first item of that name out of the strip; null when there is none.
    CSpyItem* RemoveItem(const std::string& name);
    // The same for the item of that key.
    CSpyItem* RemoveItem(const CItemKey& key);
    bool IsPointInArea(int32_t x, int32_t y) const;
    void Clear();
    // Places the drawn items and shows the arrows that can scroll.
    void Layout();
    // Animates the items, scrolls on the panel's arrows and slides toward rest.
    void Update(float dt);
    // Draws the placed items, each clipped to its slot.
    void Render();

    const std::vector<CSpyItem*>& GetItems() const { return m_items; }
    int32_t GetSlotCount() const { return m_slotCount; }
    int32_t GetLeft() const { return m_left; }
    int32_t GetFirstVisible() const { return m_firstVisible; }
    float GetScrollOffset() const { return m_scrollOffset; }
    int32_t GetFirstDrawn() const { return m_firstDrawn; }
    int32_t GetEndDrawn() const { return m_endDrawn; }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void SaveChildren(SaveLoadSystem&) override {}
    void LoadChildren(SaveLoadSystem&) override {}
    void SaveBlock(aPayloadWriter& out) const;
    bool LoadBlock(aPayloadReader& in);

private:
    int32_t ItemCount() const { return static_cast<int32_t>(m_items.size()); }
    void PlaySound(aSound* sound);

    CInGameInterface* m_interface = nullptr;
    CRoomsView* m_rooms = nullptr;
    aRect m_area;
    int32_t m_slotCount = 0;
    int32_t m_left = 0;
    aSound* m_putSound = nullptr;
    aSound* m_takeSound = nullptr;
    int32_t m_firstDrawn = 0;
    int32_t m_endDrawn = 0;
    std::vector<CSpyItem*> m_items;
    int32_t m_firstVisible = 0;
    float m_scrollOffset = 0.0f;
    GUI::Widget* m_arrowLeft = nullptr;
    GUI::Widget* m_arrowRight = nullptr;
    bool m_shown = false;
    // The item TakeItemAt took last and the index it had.
    const CSpyItem* m_taken = nullptr;
    int32_t m_takenIndex = -1;
};
