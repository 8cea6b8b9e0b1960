#pragma once

// The trunk close-up: opening it is the work of its items and their scripts (the key parts, the
// lock, the contents). The room watches two things: a click on "LOCK" before any key part
// ("KEYPART_1" to "KEYPART_5") has been in the inventory shows "FIND_KEY" instead of the lock's own
// reaction, and the hints are rebuilt once when the contents ("#N_OBJECTS") show.
//
// Block after the base record: contents seen, key part seen (a byte each).

#include <cstdint>

#include "Rooms/Base/CRoomBase.h"

class CUnlockingTrunk : public CRoomBase {
public:
    static constexpr int32_t kKeyParts = 5;

    static const char* GetClassStaticName() { return "UnlockingTrunk"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    int32_t FrameMove(float dt, bool frozen) override;
    void OnClick(float dt) override;

    // What the tests read.
    bool IsContentsSeen() const { return m_contentsSeen; }
    bool IsKeyPartSeen() const { return m_keyPartSeen; }

private:
    bool m_contentsSeen = false;
    bool m_keyPartSeen = false;
    // "#N_OBJECTS", looked up once after loading (its absence logged then).
    CSpyItem* m_contents = nullptr;
};
