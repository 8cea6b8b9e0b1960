#pragma once

#include <cstdint>
#include <string>

#include "items/CItemKey.h"

namespace GUI {
class Widget;
}
class CInGameInterface;
class CPersonage;
class CPersonagesManager;
class CSpyItem;

// The one way a room reaches the investigation's current personage and the game panel's widgets.
// Either may be missing (no personages manager, no current personage, a panel layout without one of
// its widgets): then every question is answered as for an item without a record (false, an empty
// text, 0), every report is dropped, and a missing widget is skipped. A missing personage is logged
// once per entry of the room. Nothing here allocates beyond the texts it returns.
class CRoomServices {
public:
    // The panel widgets rooms touch.
    enum class PanelWidget : uint8_t { BlockWidget, Evidences, Map, BackBtnPanel, Clues, SolveBtnPanel };

    CRoomServices() = default;
    CRoomServices(const CRoomServices&) = delete;
    CRoomServices& operator=(const CRoomServices&) = delete;

    void Attach(CPersonagesManager* personages, CInGameInterface* interface, const std::string* roomName) {
        m_personages = personages;
        m_interface = interface;
        m_roomName = roomName;
    }
    // A new entry of the room: a missing personage is logged again.
    void NewEntry() { m_missingLogged = false; }

    CPersonagesManager* GetPersonagesManager() const { return m_personages; }
    CInGameInterface* GetInterface() const { return m_interface; }
    // The current personage, or null (logged once per entry).
    CPersonage* Personage();
    // The panel's widget, or null when there is no interface or the layout lacks it.
    GUI::Widget* Widget(PanelWidget which) const;
    void ShowWidget(PanelWidget which, bool visible) const;
    void EnableWidget(PanelWidget which, bool enabled) const;

    // The personage's answers (neutral without one).
    std::string PersonageName();
    bool SetFocusedItem(const std::string& itemName);
    bool IsUseOnSelf(const std::string& itemName);
    bool IsUseNone(const CItemKey& key);
    bool IsItemActive(const std::string& itemName);
    bool CanUseItemOn(const std::string& heldItemName, const CItemKey& target);
    std::string GetFocusedItemAbout();
    std::string GetFocusedItemClickUse();
    std::string GetItemClickUseText(const CItemKey& key);
    std::string OnItemBadUse(const std::string& itemName);
    std::string GetItemBadUseText(const CItemKey& key);
    std::string GetItemSuccessApplyText(const CItemKey& key);
    int32_t GetItemAddScoreOnPick(const CItemKey& key);
    int32_t GetItemAddScoreOnApply(const CItemKey& key);
    CItemKey GetItemCursorBigItem(const CItemKey& key);
    bool GetItemHideCursorInRoom(const CItemKey& key);
    int32_t GetItemUseCount(const CItemKey& key);
    int32_t GetItemClickCount(const CItemKey& key);
    std::string GetEnterRoomText();
    std::string GetRoomTask();
    // The personage's reports (dropped without one).
    void OnEnterRoom(const std::string& roomName);
    void ApplyFocusedItemScripts();
    void OnClickAtFocusedItem();
    void OnApplyItemToFocusedItem(const std::string& heldItemName);
    void ChangeItemInfo(const CItemKey& key, const std::string& part, const std::string& value);
    // The personage's inventory (neutral without one).
    void ShowInventory(bool visible);
    bool InventoryHasItem(const std::string& itemName);
    void AddToInventory(CSpyItem* item);
    CSpyItem* RemoveFromInventory(const std::string& itemName);

    bool IsMissingLogged() const { return m_missingLogged; }

private:
    CPersonagesManager* m_personages = nullptr;
    CInGameInterface* m_interface = nullptr;
    const std::string* m_roomName = nullptr;
    bool m_missingLogged = false;
};
