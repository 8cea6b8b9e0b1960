/*
 * Room logic for the trunk close-up. After loading it finds the contents item. Each frame it
 * rebuilds the hints once, when that item first becomes visible, and checks whether any of the
 * five key parts is in the inventory. Until a key part has been seen, a click on the lock shows a
 * message instead of the base click. Both flags are saved after the base record and restored only
 * when the block is accepted.
 */
#include "Rooms/Puzzles/UnlockingTrunk.h"

#include <array>
#include <string>

#include "Rooms/Kit/cPuzzleShared.h"
#include "items/CSpyItem.h"
#include "util/a_log.h"

namespace {

const std::array<std::string, CUnlockingTrunk::kKeyParts> kKeyPartNames = {"KEYPART_1", "KEYPART_2", "KEYPART_3",
                                                                           "KEYPART_4", "KEYPART_5"};

}  // namespace

void CUnlockingTrunk::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    // The contents are looked up only when the room has reached ROOM_INITED. Otherwise the pointer
    // stays null and FrameMove never rebuilds the hints.
    if (m_state != ROOM_INITED) return;
    m_contents = m_items.FindItem("#N_OBJECTS");
    if (m_contents == nullptr) {
        log_printf("%s(). Room '%s', no item %s: the hints are not rebuilt when the trunk opens",
                   "CUnlockingTrunk::AfterLoadInit", m_name.c_str(), "#N_OBJECTS");
    }
}

void CUnlockingTrunk::Reset() {
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    m_contentsSeen = false;
    m_keyPartSeen = false;
}

int32_t CUnlockingTrunk::FrameMove(float dt, bool frozen) {
    // 1.
    if (!m_contentsSeen && m_contents != nullptr && m_contents->IsVisible()) {
        UpdateHints();
        m_contentsSeen = true;
    }
    // 2.
    if (!m_keyPartSeen) {
        // The inventory is polled each frame until one part is found. The flag then stays set
        // until Reset, even if the part later leaves the inventory.
        for (const std::string& part : kKeyPartNames) {
            if (Services().InventoryHasItem(part)) {
                m_keyPartSeen = true;
                break;
            }
        }
    }
    return CRoomBase::FrameMove(dt, frozen);
}

void CUnlockingTrunk::OnClick(float dt) {
    if (m_mouseClicked && m_focusedItem != nullptr && m_focusedItem->IsNamed("LOCK") && !m_keyPartSeen) {
        ShowMessage("FIND_KEY");
        return;
    }
    CRoomBase::OnClick(dt);
}

aPayloadWriter& CUnlockingTrunk::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    out.writeFlag(m_contentsSeen);
    out.writeFlag(m_keyPartSeen);
    return out;
}

aPayloadReader& CUnlockingTrunk::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    aPayloadReader block = TakePuzzleBlock(in);
    const bool contentsSeen = block.readFlag();
    const bool keyPartSeen = block.readFlag();
    // Both flags are read before the check, so a rejected block leaves the current values
    // untouched.
    if (!AcceptPuzzleBlock(*this, "CUnlockingTrunk::LoadSelf", block, true)) return in;
    m_contentsSeen = contentsSeen;
    m_keyPartSeen = keyPartSeen;
    return in;
}
