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

    // Without it no item goes home by a right click, and solving shows and hides nothing of its own.
    SelectRoomSection(*this, m_roomExtIni, "ItemsToPut", {});
    if (m_roomExtIni.hasKey("items")) {
        std::vector<std::string> names;
        m_roomExtIni.getKeyList("items", names);
        for (const std::string& name : names) {
            CSpyItem* item = GetItem(name);
            if (item == nullptr) continue;
            const aVector2 at = item->GetPos();
            m_returnList.push_back(ReturnEntry{item, at.x, at.y});
        }
    }
    if (m_roomExtIni.hasKey("WinShowItems")) m_roomExtIni.getKeyList("WinShowItems", m_winShowNames);
    if (m_roomExtIni.hasKey("WinHideItems")) m_roomExtIni.getKeyList("WinHideItems", m_winHideNames);

    // What is put where is what the room is played with: without it nothing can be put (a carried
    // item stays on the mouse and goes home by a right click).
    const bool canPut = SelectRoomContent(*this, m_roomExtIni, "ApplyItems");
    if (const aOptionsFile::Section* apply = canPut ? genericrooms::FindSection(m_roomExtIni, "ApplyItems") : nullptr) {
        std::vector<std::string> parts;
        for (const auto& [key, value] : apply->keys) {
            parts.clear();
            string_split(value, ", ", parts);
            CSpyItem* item = GetItem(key);
            CSpyItem* target = parts.empty() ? nullptr : GetItem(parts[0]);
            if (item == nullptr || target == nullptr) continue;
            CSpyItem* shown = parts.size() > 1 ? GetItem(parts[1]) : nullptr;
            m_putList.push_back(PutEntry{item, target, shown});
        }
    }

    // Without it each hint shows its own item only.
    SelectRoomSection(*this, m_roomExtIni, "DoubleHints", {});
    if (const aOptionsFile::Section* hints = genericrooms::FindSection(m_roomExtIni, "DoubleHints")) {
        for (const auto& [key, value] : hints->keys) {
            if (!key.empty()) m_doubleHints.emplace(key, value);
        }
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
