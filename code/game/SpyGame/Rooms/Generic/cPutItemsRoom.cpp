#include "Rooms/Generic/cPutItemsRoom.h"

#include "Rooms/Kit/cAutoHotSpotItems.h"
#include "Rooms/Generic/cGenericRooms.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "a_resmanager.h"
#include "util/a_log.h"
#include "util/a_string.h"

void cPutItemsRoom::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    m_returnList.clear();
    m_putList.clear();
    m_winShowNames.clear();
    m_winHideNames.clear();
    m_doubleHints.clear();

    // Without it no item goes home by a right click, and solving shows and hides nothing of its own. A
    // name of no item is told at load (and, in a list solving goes through, again when it is solved).
    SelectRoomSection(*this, m_roomExtIni, "ItemsToPut", {});
    if (m_roomExtIni.hasKey("items")) {
        std::vector<std::string> names;
        m_roomExtIni.getKeyList("items", names);
        for (const std::string& name : names) {
            if (!CheckRoomItem(*this, "ItemsToPut", "items", name, kPlaysWithoutIt)) continue;
            CSpyItem* item = m_items.FindItem(name);
            const aVector2 at = item->GetPos();
            m_returnList.push_back(ReturnEntry{item, at.x, at.y});
        }
    }
    if (m_roomExtIni.hasKey("WinShowItems")) m_roomExtIni.getKeyList("WinShowItems", m_winShowNames);
    if (m_roomExtIni.hasKey("WinHideItems")) m_roomExtIni.getKeyList("WinHideItems", m_winHideNames);
    for (const std::string& name : m_winShowNames) CheckRoomItem(*this, "ItemsToPut", "WinShowItems", name);
    for (const std::string& name : m_winHideNames) CheckRoomItem(*this, "ItemsToPut", "WinHideItems", name);

    // What is put where is what the room is played with: without it nothing can be put (a carried
    // item stays on the mouse and goes home by a right click). A record that cannot be made (no value,
    // a carried item or a target of no item) is told at load; where none is made, the room cannot be
    // played.
    if (SelectRoomContent(*this, m_roomExtIni, "ApplyItems")) LoadPutList();

    // Without it each hint shows its own item only.
    SelectRoomSection(*this, m_roomExtIni, "DoubleHints", {});
    if (const aOptionsFile::Section* hints = genericrooms::FindSection(m_roomExtIni, "DoubleHints")) {
        for (const auto& [key, value] : hints->keys) {
            if (!key.empty()) m_doubleHints.emplace(key, value);
        }
    }
}

void cPutItemsRoom::LoadPutList() {
    const aOptionsFile::Section* apply = genericrooms::FindSection(m_roomExtIni, "ApplyItems");
    if (apply == nullptr) return;
    // The records first, then the lines: their tail says whether any record is left to play with.
    struct Fault {
        const std::string* key;
        std::string name;  // the name of no item; empty: the key's value is empty
        bool carried;      // the key names no item
    };
    std::vector<Fault> faults;
    std::vector<std::string> parts;
    for (const auto& [key, value] : apply->keys) {
        parts.clear();
        string_split(value, ", ", parts);
        CSpyItem* item = m_items.FindItem(key);
        CSpyItem* target = parts.empty() ? nullptr : m_items.FindItem(parts[0]);
        if (item == nullptr) {
            faults.push_back(Fault{&key, key, true});
        } else if (parts.empty()) {
            faults.push_back(Fault{&key, {}, false});
        } else if (target == nullptr) {
            faults.push_back(Fault{&key, parts[0], false});
        }
        if (item == nullptr || target == nullptr) continue;
        CSpyItem* shown = nullptr;
        if (parts.size() > 1) {
            shown = m_items.FindItem(parts[1]);
            // Put without it, the carried item shows nothing.
            if (shown == nullptr) CheckRoomItem(*this, "ApplyItems", key.c_str(), parts[1], kPlaysWithoutIt);
        }
        m_putList.push_back(PutEntry{item, target, shown});
    }
    const std::string tail = m_putList.empty() ? kCannotBePlayed : "that item cannot be put";
    for (const Fault& fault : faults) {
        if (fault.carried) {
            log_printf("%s. Room '%s', section [ApplyItems] key '%s' names no item: %s", GetClassName(),
                       m_name.c_str(), fault.key->c_str(), tail.c_str());
        } else if (fault.name.empty()) {
            log_printf("%s. Room '%s', section [ApplyItems] has no value for key '%s': %s", GetClassName(),
                       m_name.c_str(), fault.key->c_str(), tail.c_str());
        } else {
            CheckRoomItem(*this, "ApplyItems", fault.key->c_str(), fault.name, tail);
        }
    }
    if (apply->keys.empty()) {
        log_printf("%s. Room '%s', section [ApplyItems] has no keys: %s", GetClassName(), m_name.c_str(),
                   kCannotBePlayed);
    }
}

void cPutItemsRoom::SetItemsVisible(const std::vector<std::string>& names, bool visible) {
    for (const std::string& name : names) {
        if (CSpyItem* item = m_items.GetItem(name)) {
            item->SetVisible(visible);
        } else {
            log_printf("%s cannot find item '%s'", m_name.c_str(), name.c_str());
        }
    }
}

void cPutItemsRoom::Solve() {
    if (m_state != ROOM_ACTIVE) return;
    SetItemsVisible(m_winShowNames, true);
    SetItemsVisible(m_winHideNames, false);
    CRoomBase::Solve();
}

bool cPutItemsRoom::StartHintForItem(const std::string& itemName) {
    const bool started = CRoomBase::StartHintForItem(itemName);
    const auto partner = m_doubleHints.find(itemName);
    if (partner != m_doubleHints.end()) CRoomBase::StartHintForItem(partner->second);
    return started;
}

void cPutItemsRoom::OnClickWithCursorItem(float dt) {
    if (m_cursorItem == nullptr) return;
    // A right click sends a listed item home and takes the click.
    if (genericrooms::ButtonPressed(1)) {
        for (const ReturnEntry& entry : m_returnList) {
            if (entry.item == m_cursorItem) cAutoHotSpotItems::SendHome(*this, entry.item);
        }
    }
    if (genericrooms::ButtonPressed(0)) {
        CSpyItem* carried = m_cursorItem;
        CSpyItem* missed = nullptr;
        bool put = false;
        for (const PutEntry& entry : m_putList) {
            if (carried == nullptr || entry.item != carried) continue;
            if (m_cursorItem != nullptr) SetCursorItem(nullptr, nullptr, nullptr);
            if (m_focusedItem == entry.target) {
                if (entry.shown != nullptr && !entry.shown->IsInInventory()) entry.shown->SetVisible(true);
                put = true;
                break;
            }
            missed = carried;
        }
        if (!put && missed != nullptr) cAutoHotSpotItems::SendHome(*this, missed);
    }
    if (m_cursorItem != nullptr) CRoomBase::OnClickWithCursorItem(dt);
}
