#pragma once

// The lock-picking close-up: its play lives in its items' scripts. The room only watches the item
// "#N_LOCK_WINDOW": once that item is hidden the lock counts as opened, and from then on the room
// offers no hint. A hint asked for before that gives the hint back and shows "HINT_TEXT".
//
// Block after the base record: lock opened (one byte). A block cut or longer than that byte is refused
// (the room starts over); the rest of the saved game loads.

#include "Rooms/Base/CRoomBase.h"

class CPickingLock : public CRoomBase {
public:
    static const char* GetClassStaticName() { return "PickingLock"; }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    const char* GetClassName() const override { return GetClassStaticName(); }
    // The window is looked up once the items exist (a missing one is logged then, once).
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void ReleaseResources() override;
    void Reset() override;
    // Watches the window in every frame until the lock is open, whatever the state and the frozen flag.
    int32_t FrameMove(float dt, bool frozen) override;
    void ShowHint() override;
    bool IsHintAvailable() override { return !m_lockOpened; }

    bool IsLockOpened() const { return m_lockOpened; }

private:
    bool m_lockOpened = false;
    CSpyItem* m_window = nullptr;  // "#N_LOCK_WINDOW", null when the room has none
};
