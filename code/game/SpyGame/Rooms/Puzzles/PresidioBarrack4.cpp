/*
 * Tracks which bunk item of the barrack the player last pressed, as an index into a bunk list read
 * from room settings, and saves that index so the bunks close-up can open on it. AfterLoadInit
 * builds the list from the settings and the room's items. On each entry the room fetches the
 * close-up from the rooms manager, checking its class name before the cast, and turns the bunks'
 * sparkles off once that room reports it is done. FetchRoomOfClass is a static helper that other
 * rooms use to reach a peer room by name and class.
 */
#include "Rooms/Puzzles/PresidioBarrack4.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Rooms/CRoomsManager.h"
#include "Rooms/Puzzles/PresidioBarrack4_Bunks.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "items/CSpyItem.h"
#include "util/a_log.h"
#include "util/a_options_file.h"
#include "util/a_string.h"

CRoomBase* CPresidioBarrack4::FetchRoomOfClass(const CRoomsManager* rooms, const char* name, const char* className,
                                               const char* reader) {
    if (rooms == nullptr) return nullptr;
    CRoomBase* room = rooms->GetRoom(name);
    if (room == nullptr) return nullptr;
    // The class is compared by its name string, so the dynamic_cast in FetchRoom is only tried on
    // a room that claims the class asked for. A room the manager lacks returns null without a log
    // line here.
    if (std::strcmp(room->GetClassName(), className) != 0) {
        log_printf("%s(). Room '%s' is of class '%s', not '%s': left alone", reader, name, room->GetClassName(),
                   className);
        return nullptr;
    }
    return room;
}

aPayloadReader& CPresidioBarrack4::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    const int32_t selected = block.readInt();
    // -1 means no bunk. Any other value must index the bunk list as it stands while loading; with
    // four bunks, 0 to 3 are kept and 4 is refused.
    const bool valid = selected == -1 || IndexIn(selected, m_bunkItems.size());
    if (!AcceptPuzzleBlock(*this, "CPresidioBarrack4::LoadSelf", block, valid)) return in;
    m_selectedBunk = selected;
    return in;
}

aPayloadWriter& CPresidioBarrack4::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    out.writeInt(m_selectedBunk);
    return out;
}

void CPresidioBarrack4::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    // The list is rebuilt only in the inited state; in every other state the current list is kept.
    if (m_state != ROOM_INITED) return;
    // The barrack's four bunks, as its picture has them, where the settings do not name them. The
    // close-up opens on a bunk by its place in the list, so a list with a name of no item is told once
    // and the barrack's own bunks are played on.
    cRoomValues values(*this, m_roomIni);
    const char* const own = "BUNK_1, BUNK_2, BUNK_3, BUNK_4";
    values.Section("Settings", {{"BunkItems", own}});
    const std::vector<std::string> names = values.ItemPlaces("BunkItems", own, Need::Optional, "item of the room");
    m_bunkItems.clear();
    for (const std::string& name : names) {
        // A name that finds no item is dropped, so later bunks move up. With BUNK_2 missing,
        // BUNK_3 would sit at index 1.
        if (CSpyItem* item = m_items.FindItem(name)) m_bunkItems.push_back(item);
    }
}

void CPresidioBarrack4::Reset() {
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    m_selectedBunk = -1;
}

void CPresidioBarrack4::Enter(CSpyItem* entryItem) {
    CRoomBase::Enter(entryItem);
    const auto* bunks = FetchRoom<CPresidioBarrack4_Bunks>(m_roomsManager, "PresidioBarrack4_Bunks",
                                                           "CPresidioBarrack4::Enter");
    // Sparkles are cleared only after the close-up is done; before that, entering leaves them as
    // they are.
    if (bunks == nullptr || !bunks->IsDone()) return;
    for (CSpyItem* item : m_bunkItems) item->SetMagicStars(false);
}

void CPresidioBarrack4::OnClick(float dt) {
    if (m_focusedItem != nullptr && m_mouseClicked) {
        const auto it = std::find(m_bunkItems.begin(), m_bunkItems.end(), m_focusedItem);
        // The stored value is the bunk's position in m_bunkItems, the value the close-up reads
        // through GetSelectedBunk. The base click runs afterwards in every case.
        if (it != m_bunkItems.end()) m_selectedBunk = static_cast<int32_t>(it - m_bunkItems.begin());
    }
    CRoomBase::OnClick(dt);
}
