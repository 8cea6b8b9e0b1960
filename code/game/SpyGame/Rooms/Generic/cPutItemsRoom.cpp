#include "Rooms/Generic/cPutItemsRoom.h"

#include <algorithm>
#include <set>

#include "Rooms/Kit/cAutoHotSpotItems.h"
#include "Rooms/Generic/cGenericRooms.h"
#include "Rooms/Kit/cRoomValues.h"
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
    // name of no item of the room is told once at load and left out.
    cRoomValues values(*this, m_roomExtIni);
    values.Section("ItemsToPut");
    for (const std::string& name : values.Items("items", {})) {
        CSpyItem* item = m_items.FindItem(name);
        const aVector2 at = item->GetPos();
        m_returnList.push_back(ReturnEntry{item, at.x, at.y});
    }
    m_winShowNames = values.Items("WinShowItems", {});
    m_winHideNames = values.Items("WinHideItems", {});

    // What is put where is what the room is played with: without it nothing can be put (a carried
    // item stays on the mouse and goes home by a right click).
    if (values.Content("ApplyItems")) LoadPutList(values);

    // Without it each hint shows its own item only.
    values.Section("DoubleHints");
    for (const std::string& key : values.Keys()) {
        if (m_doubleHints.count(key) != 0 || !values.KeyName(key, Need::Optional, "item of the room", [&values](const std::string& name) {
                return values.HasItem(name, false);
            })) {
            continue;
        }
        if (std::string partner = values.Item(key.c_str(), ""); !partner.empty()) m_doubleHints.emplace(key, std::move(partner));
    }
}

void cPutItemsRoom::LoadPutList(cRoomValues& values) {
    // Each record "carried = target[, shown]" names items of the room. A record that cannot be made is
    // told once and left out; the last one told says the room cannot be played where none is left.
    const std::vector<std::string> keys = values.Keys();
    const auto ownItem = [&values](const std::string& name) { return values.HasItem(name, false); };
    std::set<std::string> read;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& key = keys[i];
        if (!read.insert(key).second) continue;
        const bool last = std::none_of(keys.begin() + static_cast<std::ptrdiff_t>(i) + 1, keys.end(),
                                       [&read](const std::string& k) { return read.count(k) == 0; });
        const Need need = last && m_putList.empty() ? Need::Content : Need::Optional;
        if (!values.KeyName(key, need, "item of the room", ownItem)) continue;
        const std::string record =
            values.Name(key.c_str(), "", need, ValueKind::Item, "item of the room", [&ownItem](const std::string& v) {
                std::vector<std::string> parts;
                aOptionsFile::parseList(v, parts);
                return !parts.empty() && parts.size() <= 2 && std::all_of(parts.begin(), parts.end(), ownItem);
            });
        if (record.empty()) continue;
        std::vector<std::string> parts;
        aOptionsFile::parseList(record, parts);
        m_putList.push_back(PutEntry{m_items.FindItem(key), m_items.FindItem(parts[0]),
                                     parts.size() > 1 ? m_items.FindItem(parts[1]) : nullptr});
    }
    if (keys.empty()) {
        log_printf("%s. Room '%s', section [ApplyItems] has no keys: %s", GetClassName(), m_name.c_str(),
                   kCannotBePlayed);
    }
    if (m_putList.empty()) values.Refuse();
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
