/*
 * Keeps one flag for the lock-picking close-up: whether its lock is open. FrameMove sets the flag
 * once the window item stops being visible. AfterLoadInit looks the window up once the room is
 * inited, and ReleaseResources drops that pointer. The flag is saved as one room flag in a puzzle
 * block, and on load that block is checked before its value replaces the current one.
 */
#include "Rooms/Puzzles/PickingLock.h"

#include "Rooms/Kit/cPuzzleShared.h"
#include "items/CSpyItem.h"

namespace {
constexpr const char* kLockWindow = "#N_LOCK_WINDOW";
}

aPayloadReader& CPickingLock::LoadSelf(SaveLoadSystem& system, aPayloadReader& in) {
    CRoomBase::LoadSelf(system, in);
    if (!in.ok()) return in;
    // The flag is read into a local, and m_lockOpened is set only after AcceptPuzzleBlock agrees,
    // so a refused block never writes it.
    aPayloadReader block = TakePuzzleBlock(in);
    bool opened = false;
    const bool read = LoadRoomFlag(block, opened);
    if (!AcceptPuzzleBlock(*this, "CPickingLock::LoadSelf", block, read)) return in;
    m_lockOpened = opened;
    return in;
}

aPayloadWriter& CPickingLock::SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) {
    CRoomBase::SaveSelf(system, out);
    SaveRoomFlag(out, m_lockOpened);
    return out;
}

void CPickingLock::AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) {
    CRoomBase::AfterLoadInit(evidenceBox, invCards);
    // The lookup happens only from the inited state on, and only while no window is held, so a
    // later call keeps the pointer it already has.
    if (m_state >= ROOM_INITED && m_window == nullptr) m_window = m_items.GetItem(kLockWindow);
}

void CPickingLock::ReleaseResources() {
    m_window = nullptr;
    CRoomBase::ReleaseResources();
}

void CPickingLock::Reset() {
    CRoomBase::Reset();
    m_lockOpened = false;
}

int32_t CPickingLock::FrameMove(float dt, bool frozen) {
    // Once true the flag is latched: the window is no longer read, so making it visible again does
    // not close the lock.
    if (!m_lockOpened && m_window != nullptr) m_lockOpened = !m_window->IsVisible();
    return CRoomBase::FrameMove(dt, frozen);
}

void CPickingLock::ShowHint() { ShowHintText(); }
