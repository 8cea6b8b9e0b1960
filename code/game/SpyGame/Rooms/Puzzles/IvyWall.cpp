#include "Rooms/Puzzles/IvyWall.h"

#include "Rooms/CRoomsManager.h"
#include "Rooms/Kit/cPuzzleShared.h"
#include "Rooms/Kit/cRoomValues.h"
#include "items/CSpyItem.h"
#include "util/a_log.h"
#include "util/a_options_file.h"

namespace {

constexpr const char* kLeafGroup = "LEAFS";

}  // namespace

CIvyWall::CIvyWall() { m_propertys.canSolve = true; }

aPayloadReader& CIvyWall::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    // Nothing of the wall's own follows the base record: anything there is not a save of this room.
    const aPayloadReader block = TakePuzzleBlock(in);
    AcceptPuzzleBlock(*this, "CIvyWall::LoadSelf", block, true);
    return in;
}

void CIvyWall::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    if (m_state != ROOM_INITED) return;
    m_spitSound = GetSound("ivy_spit");
    m_pipeKey.clear();
    m_anyPipe = false;
    // Without the section (or its key) the wall waits for the gallery's pipe; where there is none,
    // any item held.
    cRoomValues values(*this, m_roomExtIni);
    values.Section("PIPE", {{"PipeName", "PuzzleGallery:PIPE"}});
    // A key that names no item would leave the leaves on the wall for good: whatever item the player
    // holds clears them then.
    m_pipeKey = values.Name("PipeName", "", Need::Optional, ValueKind::ItemOfAnyRoom, "item",
                            [this](const std::string& name) { return PipeExists(name); });
    m_anyPipe = m_pipeKey.empty();
    m_leafsAll = m_items.FindItem("LEAFS_ALL");
    m_completeItem = m_items.FindItem("PUZZLE_COMPLITE");
    for (const auto& [item, name] : {std::pair{m_leafsAll, "LEAFS_ALL"}, std::pair{m_completeItem, "PUZZLE_COMPLITE"}}) {
        if (item == nullptr) {
            log_printf("%s(). Room '%s', no item %s", "CIvyWall::AfterLoadInit", m_name.c_str(), name);
        }
    }
}

void CIvyWall::Reset() {
    if (m_state < ROOM_INITED) return;
    CRoomBase::Reset();
    m_complete = false;
    // The completion clears the solve switch; a new game offers Solve again.
    m_propertys.canSolve = true;
}

bool CIvyWall::PipeExists(const std::string& name) const {
    const CItemKey named(name);
    const CItemKey key = named.GetRoomName().empty() ? CItemKey(m_name, named.GetItemName()) : named;
    if (key.GetItemName().empty()) return false;
    if (m_roomsManager != nullptr && m_roomsManager->HasRoom(key.GetRoomName())) {
        return m_roomsManager->HasItem(key.GetRoomName(), key.GetItemName());
    }
    // A room the manager does not hold (or no manager): only this room's own items can be told.
    return key.GetRoomName() != m_name || m_items.HasItem(key.GetItemName());
}

bool CIvyWall::IsPipe(const CSpyItem& item) const {
    return m_anyPipe || (!m_pipeKey.empty() && item.GetKeyRef() == PipeKey());
}

CItemKey CIvyWall::PipeKey() const {
    CItemKey key(m_pipeKey);
    if (key.GetRoomName().empty()) return CItemKey(m_name, key.GetItemName());
    return key;
}

// ---- clicks

void CIvyWall::OnClickWithCursorItem(float dt) {
    CSpyItem* leaf = m_focusedItem;
    if (m_mouseClicked && m_cursorItem != nullptr && leaf != nullptr && IsPipe(*m_cursorItem) &&
        leaf->GetISpyGroupRef() == kLeafGroup && !leaf->IsDisabled()) {
        PickItem(leaf, true);
        PlayRoomSound(m_spitSound);
        return;
    }
    CRoomBase::OnClickWithCursorItem(dt);
}

void CIvyWall::OnClick(float dt) {
    if (m_mouseClicked && m_focusedItem != nullptr && m_focusedItem->GetISpyGroupRef() != kLeafGroup) CRoomBase::OnClick(dt);
}

// ---- completion

void CIvyWall::ShowComplete() {
    m_complete = true;
    if (m_completeItem != nullptr) m_completeItem->SetVisible(true);
    m_propertys.canSolve = false;
    Services().ShowWidget(CRoomServices::PanelWidget::SolveBtnPanel, false);
}

int32_t CIvyWall::FrameMove(float dt, bool frozen) {
    if (!m_complete && m_leafsAll != nullptr && m_leafsAll->IsVisible()) {
        const CItemKey key = PipeKey();
        const std::string& pipe = key.GetItemName();
        if (m_cursorItem != nullptr && (m_anyPipe || m_cursorItem->IsNamed(pipe))) {
            SetCursorItem(nullptr, nullptr, nullptr);
        } else if (!m_pipeKey.empty() && Services().InventoryHasItem(pipe)) {
            Services().RemoveFromInventory(pipe);
        }
        ShowComplete();
    }
    return CRoomBase::FrameMove(dt, frozen);
}

void CIvyWall::Solve() {
    CRoomBase::Solve();
    const CItemKey key = PipeKey();
    const std::string& pipe = key.GetItemName();
    if (!m_pipeKey.empty() && Services().InventoryHasItem(pipe)) {
        Services().RemoveFromInventory(pipe);
    } else if (m_cursorItem != nullptr && (m_anyPipe || (!m_pipeKey.empty() && m_cursorItem->IsNamed(pipe)))) {
        SetCursorItem(nullptr, nullptr, nullptr);
    }
    // The sign said to be clear shows clear: the leaves still on it go with the solve.
    if (CSpyItemManager::Group* leaves = m_items.GetISpyGroup(kLeafGroup)) {
        for (CSpyItem* leaf : *leaves) {
            if (leaf != nullptr && leaf->IsVisible()) leaf->SetVisible(false);
        }
    }
    if (m_leafsAll != nullptr) m_leafsAll->SetVisible(true);
    ShowComplete();
}
