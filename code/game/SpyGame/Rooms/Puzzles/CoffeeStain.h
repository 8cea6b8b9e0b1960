#pragma once

// The recipe puzzle: the player drops the recipe's ingredients into a bowl, each one showing its
// done item; a quarter in the soda machine's slot releases a can that falls to its tray and is
// then an ingredient too. Every ingredient (and the quarter) can be put back on its place, a faint
// copy showing where while it hovers there. The drop-back test and the faint copy are shared with
// the stained table (CoffeeStainTable).
//
// room.ini:
//   [OPTIONS] mix = the ingredients in order; sound = one sound per ingredient, in the same order;
//             fallspeed = the can's fall in room units per second (100; above 0, at most 10000)
//   [Pair]    <ingredient> = its pair item; the pair's name + "DONE" names its done item
// Items: the ingredients and their done items, "BOWL", "BLACKBOARD", "SODA_MACHINE", "QUARTER",
// "HOLE_FOR_COIN", "7UP" (the can), "END_7UP_MOVE" (where it lands), "VASE", "#H_PAPER"; drop places
// "PLACE_" + an ingredient's name or "PLACE_QUARTER" (optional). Sounds: the ingredients',
// "recipe_done", "cs_coin_put", "quarter_put". Texts: "MSG_RECIPE_DONE", "HINT_MSG".
//
// Block after the base record: recipe done (flag), remaining (int32), hint stage (int32), can
// falling (flag), can landed (flag).

#include <cstdint>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cRoomTransform.h"

class aSound;
class CSpyItem;

class CoffeeStain : public CRoomBase {
public:
    // One ingredient of the recipe, its parts looked up together so that a missing one leaves the
    // others on their own ingredient.
    struct Ingredient {
        CSpyItem* item = nullptr;
        CSpyItem* pair = nullptr;
        CSpyItem* done = nullptr;
        aSound* sound = nullptr;
        CSpyItem* place = nullptr;  // "PLACE_" + its name, when the room has one
    };

    CoffeeStain();
    ~CoffeeStain() override = default;

    static const char* GetClassStaticName() { return "CoffeeStain"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Solve() override;
    void ShowHint() override;
    void OnClickWithCursorItem(float dt) override;
    void RenderItems() override;

    // Whether the mouse is over the place the held item goes back to: the rectangle of its drop
    // place item when it has one, else its own object's rectangle at its start place on the screen.
    // Left and top edges are inside, right and bottom edges outside.
    static bool IsOverDropPlace(const CSpyItem* held, const CSpyItem* place, const cRoomTransform& transform);
    // Draws the held item once more at its start place on the screen, its alpha times the room's
    // alpha times the factor (truncated); the item itself is left as it is.
    static void DrawDropGhost(CSpyItem* held, const cRoomTransform& transform, float roomAlpha, float factor);
    // The held item put back at its start place on the screen and shown; the cursor cleared.
    void ReturnToStart(CSpyItem* held);

    // Read-only views for the tests.
    const std::vector<Ingredient>& GetIngredients() const { return m_ingredients; }
    bool IsRecipeDone() const { return m_recipeDone; }
    int32_t GetRemaining() const { return m_remaining; }
    int32_t GetHintStage() const { return m_hintStage; }
    bool IsCanFalling() const { return m_canFalling; }
    bool IsCanLanded() const { return m_canLanded; }
    float GetFallSpeed() const { return m_fallSpeed; }

private:
    const Ingredient* FindIngredient(const CSpyItem* item) const;
    void CompleteRecipe();
    static void Play(aSound* sound);

    cRoomTransform m_transform;
    bool m_canFalling = false;
    bool m_canLanded = false;
    float m_fallSpeed = 100.0f;
    bool m_recipeDone = false;
    int32_t m_remaining = 0;
    std::vector<Ingredient> m_ingredients;
    aSound* m_doneSound = nullptr;
    aSound* m_coinSound = nullptr;
    int32_t m_hintStage = 1;
    bool m_inited = false;

    // Looked up once after loading.
    CSpyItem* m_bowl = nullptr;
    CSpyItem* m_blackboard = nullptr;
    CSpyItem* m_machine = nullptr;
    CSpyItem* m_quarter = nullptr;
    CSpyItem* m_quarterPlace = nullptr;
    CSpyItem* m_slot = nullptr;
    CSpyItem* m_can = nullptr;
    CSpyItem* m_canEnd = nullptr;
    CSpyItem* m_vase = nullptr;
    CSpyItem* m_paper = nullptr;
};
