/*
 * Runs the evidence box room. RevealEvidence shows one of the box's items, makes the panel's
 * "Evidences" button glow and sets the box's own new-evidence flag. Entering the box clears both.
 * Only that flag is saved, right after the base room block, so the mark outlasts a saved game
 * while the glow itself is not stored here.
 */
#include "Rooms/Common/CInvDockets.h"

#include "Dialogs/CInGameInterface.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "util/a_payload.h"

CInvDockets::CInvDockets() { m_propertys.showInventory = false; }

CInvDockets::~CInvDockets() = default;

aPayloadReader& CInvDockets::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    // Read at the same point where SaveSelf writes it, right after the base block; the two must
    // stay in step or later fields shift.
    LoadRoomFlag(in, m_newEvidence);
    return in;
}

aPayloadWriter& CInvDockets::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    SaveRoomFlag(out, m_newEvidence);
    return out;
}

void CInvDockets::Enter(CSpyItem* entryItem) {
    if (!IsActive() && m_state != ROOM_IDLE) return;
    CRoomBase::Enter(entryItem);
    if (m_interface != nullptr) m_interface->panel.evidencesGlow = false;
    m_newEvidence = false;
}

void CInvDockets::Leave() {
    if (!IsActive()) return;
    CRoomBase::Leave();
    Services().EnableWidget(CRoomServices::PanelWidget::Evidences, true);
}

bool CInvDockets::RevealEvidence(const std::string& itemName) {
    if (!IsActive() && m_state != ROOM_IDLE) return false;
    CSpyItem* item = m_items.FindItem(itemName);
    if (item == nullptr) return false;
    item->SetVisible(true);
    if (m_interface != nullptr) m_interface->panel.evidencesGlow = true;
    m_newEvidence = true;
    return true;
}
