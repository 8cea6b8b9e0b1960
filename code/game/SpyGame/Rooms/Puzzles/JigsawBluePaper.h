#pragma once

// The torn paper: every piece is an inventory item and a screen piece of this room, paired by name.
// An inventory piece taken onto the cursor hangs there as its screen piece; a right click turns it a
// quarter turn (over the panel's strip too), a left click puts it down, and put down upright and
// close to its place it locks.
// Some pieces lie locked at the first entry; when every piece is locked the paper is complete.
//
// room.ini:
//   [OPTIONS]             count = pieces (prefix + n or prefix + "0" + n, n = 1 .. count);
//                         mPiecesToLock = pieces locked at the first entry; prefix (optional).
//                         Without the section (or a key of it, said with the key): prefix
//                         "PIECE_", every piece, none locked.
//   [ScreenInventaryPair] <screen piece> = <inventory item>. Without it the room cannot be played:
//                         no scrap carried becomes a piece, no hint, no Solve, no completion.
// Items: the pieces (start position = place in the whole paper), "ASSEMBLE_COMPLETE" (shown at the
// end). Sounds: "letter_assemble_grab", "letter_assemble_placeback", "letter_assemble_lock",
// "letter_assemble_rotate", "letter_assemble_completed".
//
// Block after the base record: fresh (flag); when not fresh, the pulse group's record, the pair
// table's record, assembled (flag), re-sort (flag).

#include <cstdint>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cEditBox.h"
#include "Rooms/Kit/cItemsAsOne.h"
#include "Rooms/Kit/cRoomTransform.h"

class aSound;
class CSpyItem;

class JigsawBluePaper : public CRoomBase {
public:
    enum Sound { SoundGrab, SoundPlaceBack, SoundLock, SoundRotate, SoundCompleted, SoundCount };

    // Locks when both offsets from the target are below this (pixels) and the piece is upright.
    static constexpr float kLockDistance = 15.0f;
    static constexpr uint32_t kLockedColour = 0xFFC0C0C0u;

    JigsawBluePaper();
    ~JigsawBluePaper() override = default;

    static const char* GetClassStaticName() { return "JigsawBluePaper"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    int32_t FrameMove(float dt, bool frozen) override;
    void SetCursorItem(CSpyItem* item, CSpyItem* cursorImage, std::shared_ptr<aVector2> hotspot) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void OnClickWithCursorItem(float dt) override;
    void OnClick(float dt) override;

    // Every piece locked, white, at its target, upright, visible.
    void SnapAll();
    // The completion: its sound, "ASSEMBLE_COMPLETE" shown, the solve switch and button off.
    void Complete();
    // SnapAll and Complete once every piece is locked.
    void CheckComplete();

    // The piece's place on the screen.
    aVector2 Target(const CSpyItem* piece) const;

    // Read-only views for the tests.
    const std::vector<CSpyItem*>& GetPieces() const { return m_pieces; }
    const cScreenInventaryPair& GetPairs() const { return m_pairs; }
    const cAnimateItems& GetPulse() const { return m_pulse; }
    bool IsFresh() const { return m_fresh; }
    bool IsAssembled() const { return m_assembled; }
    bool IsResort() const { return m_resort; }
    int32_t GetPiecesToLock() const { return m_piecesToLock; }
    aSound* GetRoomSound(Sound s) const { return m_sounds[s]; }

private:
    void Layout();
    // Whether the pairs name a scrap for every piece; the first piece without one (or pairs without
    // any) is told "the room cannot be played".
    bool EveryPiecePaired() const;
    void LockPiece(CSpyItem* piece);
    // The screen piece of the scrap on the cursor a quarter turn on, with its sound.
    void TurnHeldPiece();
    void RemoveFromInventory(const CSpyItem* piece);
    std::shared_ptr<aVector2> CentredHotspot(const CSpyItem* image) const;
    static void Play(aSound* sound);

    cRoomTransform m_transform;
    cAnimateItems m_pulse;
    cScreenInventaryPair m_pairs;
    bool m_fresh = true;
    bool m_assembled = false;
    bool m_resort = false;
    std::string m_prefix;
    // In number order, so that one seed locks the same pieces in every run.
    std::vector<CSpyItem*> m_pieces;
    int32_t m_piecesToLock = 0;
    aSound* m_sounds[SoundCount] = {};
    CSpyItem* m_completeItem = nullptr;
    bool m_inited = false;
    // The settings have the pairs: without them no piece can be laid.
    bool m_hasPairs = false;
};
