#pragma once

// The stained table: the player moistens a towel in a bowl of water and dabs each coffee stain
// until it is gone, the stain fading with every dab and the towel drying dab by dab. When every
// stain is gone the towel is put away and the win item shows. Entering takes a note out of the
// player's inventory. The towel goes back to its place as the recipe room's ingredients do
// (CoffeeStain::IsOverDropPlace), its faint copy drawn at 0.3.
//
// room.ini:
//   [OPTIONS] staincount = the stains "STAIN1" ... ; dabtowel = dabs a moistening is good for (the
//             wet stages "TOWEL_WET1" ... from the least to the most wet, then "TOWEL_DRY");
//             dabstain = dabs each stain needs (0: one dab takes it); winitem = the item shown when
//             the table is clean. The counts lie in 1 .. kMaxCount (dabstain from 0); without one,
//             or with one outside, the room counts its items "STAIN<n>" and "TOWEL_WET<n>" (dabstain 0)
//   [Pair]    NOTE = the inventory item taken away on entering
// Items: the stains, the towel stages, "BOWL", the win item; optional "ANIM" and "#H_BUBBLES1" (the
// bubbles are moved onto "ANIM" on entering) and "PLACE_" + a towel stage's name. Sounds:
// "cs_rag_moisten", "cs_rag_work". Texts: "MSG_TOWEL_DRY", "HINT_MSG".
//
// Block after the base record: clean (flag), the dabs left of every stain (int32 each, as many as
// the stain count, no count written), wet dabs (int32).

#include <cstdint>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cRoomTransform.h"

class aSound;
class CSpyItem;

class CoffeeStainTable : public CRoomBase {
public:
    // The largest stain count and dabs per moistening taken from the settings.
    static constexpr int32_t kMaxCount = 256;

    CoffeeStainTable();
    ~CoffeeStainTable() override = default;

    static const char* GetClassStaticName() { return "CoffeeStainTable"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    void Enter(CSpyItem* entryItem) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override { return !m_clean; }
    void OnClickWithCursorItem(float dt) override;
    void RenderItems() override;

    // When every stain is hidden: the table is clean, the towel put away, the win item shown.
    void CheckClean();

    // Read-only views for the tests.
    bool IsClean() const { return m_clean; }
    int32_t GetStainCount() const { return m_stainCount; }
    int32_t GetDabsPerStain() const { return m_dabsPerStain; }
    int32_t GetDabsPerMoistening() const { return m_dabsPerMoistening; }
    int32_t GetWetDabs() const { return m_wetDabs; }
    const std::vector<int32_t>& GetDabsLeft() const { return m_dabsLeft; }
    // The stains by number (index 0 is "STAIN1") and the towel stages by wetness (index 0 is
    // "TOWEL_WET1", the last "TOWEL_DRY"); a missing one is null.
    const std::vector<CSpyItem*>& GetStains() const { return m_stains; }
    const std::vector<CSpyItem*>& GetTowels() const { return m_towels; }
    int32_t GetHintStage() const { return m_hintStage; }

private:
    // The stage of the towel item (an index of m_towels), -1 for any other item.
    int32_t TowelStage(const CSpyItem* item) const;
    // The towel of the stage put on the cursor in place of the held one; a missing stage leaves the
    // held towel on the cursor as it is.
    void SwapTowel(CSpyItem* held, int32_t stage);
    static void Play(aSound* sound);

    cRoomTransform m_transform;
    bool m_clean = false;
    CSpyItem* m_win = nullptr;
    int32_t m_stainCount = 0;
    int32_t m_dabsPerStain = 0;
    std::vector<CSpyItem*> m_stains;
    std::vector<int32_t> m_dabsLeft;
    int32_t m_dabsPerMoistening = 0;
    int32_t m_wetDabs = 0;
    std::vector<CSpyItem*> m_towels;
    std::vector<CSpyItem*> m_towelPlaces;
    aSound* m_moistenSound = nullptr;
    aSound* m_workSound = nullptr;
    int32_t m_hintStage = 1;
    std::string m_note;
    bool m_hasPair = false;
    bool m_inited = false;
    CSpyItem* m_bowl = nullptr;
    CSpyItem* m_anim = nullptr;
    CSpyItem* m_bubbles = nullptr;
};
