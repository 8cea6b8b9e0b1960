#pragma once

// A bowl of batter with a whisk. Clicking the whisk stirs: whisk and batter turn round the batter's
// centre, speeding up, and each full turn of the whisk lets a few hidden ingredients fade in on the
// batter, to be picked as hidden objects. When every ingredient is picked the final item fades in;
// clicking it ends the puzzle and picks it. Without a final item the last ingredient picked ends it.
//
// room.ini [Settings]: BowlItems = number of ingredient groups; ItemsPrefix<i> / ItemsCount<i> = the
// items <prefix>1 .. <prefix><count> of group i (missing ones skipped); LifeTimeGen = "min max";
// ItemFinal = the final item; ItemGenCount = ingredients revealed per stir. The counts lie in 1 ..
// the room's item count; without one, or with one outside, the bowl takes the groups that have a
// prefix, the items <prefix>1, 2, ... that exist, and one ingredient a stir. Items: "#N_TESTO" (the
// batter), "#N_MESH" (the whisk), "#N_EGG1", "#N_EGG2" (optional). Sound: "cooking_mixing_paste".
//
// Block after the base record: start spin, spin (floats); the queue (count, indices); per ingredient
// in settings order its item reference, life time (float) and state (int32); stirring, half turn,
// can stir, done (bytes); the fader's record.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cItemFader.h"

class CBowlOfBatter : public CRoomBase {
public:
    struct TBowlItem {
        CSpyItem* item = nullptr;
        float lifeTime = 0.0f;  // drawn at the reveal and saved; nothing else reads it
        int32_t state = 0;      // 0 not shown yet, 2 shown (1 counts as shown too), 4 picked
    };

    CBowlOfBatter();

    static const char* GetClassStaticName() { return "BowlOfBatter"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    int32_t FrameMove(float dt, bool frozen) override;
    void SetPos(const aVector2& pos, const aRect* view = nullptr) override;
    void OnClick(float dt) override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void Solve() override;

    // One frame of stirring: the spin, the angles, a completed turn's reveals.
    void Spin(float dt);

    // What the tests read.
    float GetSpin() const { return m_spin; }
    bool IsStirring() const { return m_stirring; }
    bool IsHalfTurn() const { return m_halfTurn; }
    bool CanStir() const { return m_canStir; }
    bool IsDone() const { return m_done; }
    const std::vector<std::shared_ptr<TBowlItem>>& GetIngredients() const { return m_ingredients; }
    const std::vector<int32_t>& GetQueue() const { return m_queue; }
    const cItemFader& GetFader() const { return m_fader; }
    // How long an ingredient stays up, from and to (seconds).
    aVector2 GetLifeRange() const { return m_lifeRange; }
    CSpyItem* GetFinalItem() const { return m_finalItem; }
    int32_t GetRevealCount() const { return m_revealCount; }
    aVector2 GetCentre() const { return aVector2{m_centreX, m_centreY}; }

private:
    // The settings, read once after loading.
    void ReadSettings();
    // The items and the queue, built at every reset.
    void LoadBowl();
    // The puzzle ends: no more stirring, no Solve offered.
    void Finish();
    void Reveal(TBowlItem& ingredient);
    int32_t IndexOf(const CSpyItem* item) const;

    float m_startSpin = 0.0f;
    float m_spin = 0.0f;  // radians per second
    std::vector<std::shared_ptr<TBowlItem>> m_ingredients;
    // Indices of the ingredients not picked yet, in shuffled order (front first).
    std::vector<int32_t> m_queue;
    bool m_stirring = false;
    bool m_halfTurn = false;
    bool m_canStir = true;
    bool m_done = false;
    cItemFader m_fader;
    CSpyItem* m_batter = nullptr;
    CSpyItem* m_whisk = nullptr;
    CSpyItem* m_finalItem = nullptr;
    std::array<CSpyItem*, 2> m_eggs{};
    float m_centreX = 0.0f;
    float m_centreY = 0.0f;
    aVector2 m_lifeRange{0.0f, 0.0f};
    int32_t m_revealCount = 0;
    aSound* m_stirSound = nullptr;
    // What the settings give: each group's prefix and count, the final item's name, the reveal count.
    std::vector<std::pair<std::string, int32_t>> m_groups;
    std::string m_finalName;
    int32_t m_settingsRevealCount = 1;
    // The settings name the ingredients and the cake; without them the bowl has nothing to give.
    bool m_hasContent = false;
};
