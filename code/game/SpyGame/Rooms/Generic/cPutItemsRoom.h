#pragma once

#include <map>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"

class cRoomValues;

// A room in which items carried on the mouse are put onto target items, which makes a third item
// appear; a right click sends listed items back to their start place; solving shows and hides fixed
// lists of items; a hint on some items also hints a partner item. Configured by [ItemsToPut],
// [ApplyItems] and [DoubleHints] of "room_ext.ini"; its state lives in the items.
class cPutItemsRoom : public CRoomBase {
public:
    struct ReturnEntry {
        CSpyItem* item = nullptr;
        float x = 0.0f;  // where the item was when the settings were read
        float y = 0.0f;
    };
    struct PutEntry {
        CSpyItem* item = nullptr;    // carried on the mouse
        CSpyItem* target = nullptr;  // where it is put
        CSpyItem* shown = nullptr;   // shown once it is put; may be null
    };

    cPutItemsRoom() = default;
    ~cPutItemsRoom() override = default;

    static const char* GetClassStaticName() { return "PutItemsRoom"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Solve() override;
    void OnClickWithCursorItem(float dt) override;
    bool StartHintForItem(const std::string& itemName) override;

    // Each named item is shown or hidden; a missing one is logged.
    void SetItemsVisible(const std::vector<std::string>& names, bool visible);

    const std::vector<ReturnEntry>& GetReturnList() const { return m_returnList; }
    const std::vector<PutEntry>& GetPutList() const { return m_putList; }
    const std::map<std::string, std::string>& GetDoubleHints() const { return m_doubleHints; }

private:
    // The put list from [ApplyItems] (selected); each record that cannot be made is told.
    void LoadPutList(cRoomValues& values);

    std::vector<ReturnEntry> m_returnList;
    std::vector<PutEntry> m_putList;
    std::vector<std::string> m_winShowNames;
    std::vector<std::string> m_winHideNames;
    std::map<std::string, std::string> m_doubleHints;
};
