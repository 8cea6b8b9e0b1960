#include "Rooms/Generic/cRoomClickCounter.h"

#include <set>

#include "Rooms/Generic/cGenericRooms.h"
#include "Rooms/Kit/cRoomValues.h"
#include "a_resmanager.h"

aPayloadReader& cRoomClickCounter::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    for (Counter& counter : m_counters) counter.count = 0;
    return in;
}

void cRoomClickCounter::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    m_counters.clear();
    // Without its counters the room plays as any room: no click reveals more. A clicker or an item of
    // its list that is no item of the room is told once and left out; a clicker named again is the
    // record named first (only it is ever played).
    cRoomValues values(*this, m_roomExtIni);
    values.Section("Counter");
    std::set<std::string> read;
    for (const std::string& key : values.Keys()) {
        if (!read.insert(key).second) continue;
        if (!values.KeyName(key, Need::Optional, "item of the room",
                            [&values](const std::string& name) { return values.HasItem(name, false); })) {
            continue;
        }
        Counter counter;
        counter.clicker = m_items.FindItem(key);
        for (const std::string& name : values.Items(key.c_str(), {})) counter.revealed.push_back(m_items.FindItem(name));
        m_counters.push_back(std::move(counter));
    }
}

void cRoomClickCounter::Reset() {
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    for (Counter& counter : m_counters) counter.count = 0;
}

bool cRoomClickCounter::ClickFocusedItem() {
    if (m_focusedItem != nullptr) {
        for (Counter& counter : m_counters) {
            if (counter.clicker != m_focusedItem) continue;
            if (counter.count < counter.revealed.size()) {
                if (CSpyItem* item = counter.revealed[counter.count]) item->SetVisible(true);
                ++counter.count;
            }
            break;
        }
    }
    return CRoomBase::ClickFocusedItem();
}
