#pragma once

#include <string>

#include "Rooms/Base/CRoomBase.h"

// The evidence box: one item per evidence the player can collect, hidden until the evidence is
// picked somewhere. Every room reveals the box's item of the picked name; the panel's "Evidences"
// button glows until the box is opened. Otherwise a plain room.
class CInvDockets : public CRoomBase {
public:
    CInvDockets();
    ~CInvDockets() override;

    // The room block, then the new-evidence flag as one byte.
    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    static const char* GetClassStaticName() { return "EvidenceBox"; }
    const char* GetClassName() const override { return GetClassStaticName(); }
    // Only when active or idle; clears both new-evidence flags.
    void Enter(CSpyItem* entryItem) override;
    // Only when active; the panel's "Evidences" button works again.
    void Leave() override;

    // Shows the box's item of that name and sets both new-evidence flags; false (nothing changed)
    // when the box is neither active nor idle or has no such item.
    bool RevealEvidence(const std::string& itemName);
    bool HasNewEvidence() const { return m_newEvidence; }

private:
    bool m_newEvidence = false;
};
