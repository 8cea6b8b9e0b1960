#include "Rooms/Generic/cRoomClickCounter.h"

#include "Rooms/Generic/cGenericRooms.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "a_resmanager.h"
#include "util/a_string.h"

aPayloadReader& cRoomClickCounter::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    for (Counter& counter : m_counters) counter.count = 0;
    return in;
}

void cRoomClickCounter::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    if (m_state != ROOM_LOADING || m_resManager == nullptr || !m_resManager->IsDone()) return;
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    m_counters.clear();
    // Without its counters the room plays as any room: no click reveals more.
    SelectRoomSection(*this, m_roomExtIni, "Counter", {});
    const aOptionsFile::Section* section = genericrooms::FindSection(m_roomExtIni, "Counter");
    if (section == nullptr) return;
    std::vector<std::string> names;
    for (const auto& [key, value] : section->keys) {
        Counter counter;
        counter.clicker = GetItem(key);
        names.clear();
        string_split(value, ", ", names);
        counter.revealed.reserve(names.size());
        for (const std::string& name : names) counter.revealed.push_back(GetItem(name));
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
